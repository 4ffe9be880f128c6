/*
 * Copies the rows of a dataset into a tree widget, one top-level item a row, until the dataset
 * ends or the view holds the maximum. FillListViewKeepingOrder wraps FillListView and puts the
 * view's sorting and updating back afterwards, also when an exception passes.
 */
#include "DBUtilsWidgets.h"

#include "sxdataset.h"
#include "sxmessagebox.h"

#include <QTreeWidget>

void FillListView(QTreeWidget* listView, TDataSet& dataSet, bool clear, int maximum, int imageField,
                  int imageBase, bool keyAsData, bool keyFirst, int key, const QList<QIcon>& images)
{
    if (!listView)
        return;
    if (clear)
        listView->clear();
    try {
        dataSet.Open();
    } catch (const Exception&) {
        ShowMessage(QStringLiteral("Cannot connect to the database"));
        return;
    }
    dataSet.First();
    const int fieldCount = dataSet.GetFieldCount();
    // The limit counts items already in the view: with maximum 100 and 98 items kept from before,
    // two rows are added.
    while (!dataSet.Eof() && (maximum <= 0 || listView->topLevelItemCount() < maximum)) {
        auto* item = new QTreeWidgetItem();
        const bool top = keyFirst && fieldCount > 0 && dataSet.Fields(0).AsInteger() == key;
        if (top)
            listView->insertTopLevelItem(0, item);
        else
            listView->addTopLevelItem(item);
        int field = 0;
        if (keyAsData && fieldCount > 0) {
            item->setData(0, ListViewKeyRole, dataSet.Fields(0).AsInteger());
            field = 1;
        }
        if (field < fieldCount)
            item->setText(0, dataSet.Fields(field).AsString());
        int column = 1;
        // Column 0 is filled already. With the key as data and imageField 2, fields 0 to 3 give
        // field 1 in column 0 and field 3 in column 1, as a skipped image leaves no gap.
        for (++field; field < fieldCount; ++field) {
            if (field == imageField)
                continue;
            item->setText(column++, dataSet.Fields(field).AsString());
        }
        if (imageField >= 0 && imageField < fieldCount) {
            const int image = dataSet.Fields(imageField).AsInteger() + imageBase;
            // The index is stored even when images has no icon for it.
            item->setData(0, ListViewImageIndexRole, image);
            if (image >= 0 && image < images.size())
                item->setIcon(0, images[image]);
        }
        dataSet.Next();
    }
}

void FillListViewKeepingOrder(QTreeWidget* listView, TDataSet& dataSet, bool clear, int maximum,
                              int imageField, int imageBase, bool keyAsData, bool keyFirst, int key,
                              const QList<QIcon>& images)
{
    if (!listView)
        return;
    const bool sorting = listView->isSortingEnabled();
    const bool updates = listView->updatesEnabled();
    listView->setUpdatesEnabled(false);
    // With sorting on, the tree would move items while their texts are set, undoing the place
    // given to the key's row.
    listView->setSortingEnabled(false);
    auto restore = [&] {
        listView->setSortingEnabled(sorting);
        listView->setUpdatesEnabled(updates);
    };
    try {
        FillListView(listView, dataSet, clear, maximum, imageField, imageBase, keyAsData, keyFirst, key,
                     images);
    } catch (...) {
        restore();
        throw;
    }
    restore();
}
