#pragma once
// Filling a list view (a QTreeWidget) from the rows of a dataset.

#include <QIcon>
#include <QList>

class QTreeWidget;
class TDataSet;

// The role of an item's image index (its icon is images[index] when the caller gave that many).
inline constexpr int ListViewImageIndexRole = Qt::UserRole + 1;
// The role of an item's key when the key is kept as data.
inline constexpr int ListViewKeyRole = Qt::UserRole;

// maximum 0: no limit on the items of the view. imageField < 0: no image. With keyAsData the first
// field's integer becomes the item's data and is not shown; with keyFirst the row whose first field
// equals key goes to the top. When the dataset cannot be opened, the user is told "Cannot connect to the
// database" and nothing is added.
void FillListView(QTreeWidget* listView, TDataSet& dataSet, bool clear, int maximum, int imageField,
                  int imageBase, bool keyAsData, bool keyFirst, int key, const QList<QIcon>& images = {});
// The same with the view's updates and sorting held off during the fill; nothing without a view.
void FillListViewKeepingOrder(QTreeWidget* listView, TDataSet& dataSet, bool clear, int maximum,
                              int imageField, int imageBase, bool keyAsData, bool keyFirst, int key,
                              const QList<QIcon>& images = {});
