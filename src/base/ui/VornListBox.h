#pragma once
// A list box with drag detection, item clicks, hints for cut-off items and an attached type-ahead
// edit; a check list box; both can wrap their items over several lines.

#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QVariant>

#include <functional>

class TEditForList;

// Wraps item texts at word boundaries within a width less 4 pixels; rows are the wrapped text + 2.
class TMultiLineItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    TMultiLineItemDelegate(std::function<int()> availableWidth, QObject* parent);
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    static int WrappedHeight(const QFontMetrics& metrics, const QString& text, int width);

private:
    std::function<int()> FAvailableWidth;
};

class TVornListBox : public QListWidget
{
    Q_OBJECT
public:
    explicit TVornListBox(QWidget* parent = nullptr);
    ~TVornListBox() override;

    // The data (Qt::UserRole) attached to the selected item; invalid when nothing is selected.
    QVariant GetSelectedObject() const;
    QString GetSelectedText() const;
    // The first selected row of a multi-selection list, -1 when none.
    int GetFirstSelected() const;

    bool GetMultiline() const { return FMultiline; }
    void SetMultiline(bool value);
    bool GetAutoChangeHint() const { return FAutoChangeHint; }
    void SetAutoChangeHint(bool value) { FAutoChangeHint = value; }
    int GetDragThreshold() const { return FDragThreshold; }
    void SetDragThreshold(int value) { FDragThreshold = value; }
    TEditForList* GetEditForList() const { return FEditForList; }
    void SetEditForList(TEditForList* edit);

    std::function<void(TVornListBox*)> OnDeletePressed;
    std::function<void(TVornListBox*)> OnStartLeftDrag;
    std::function<void(TVornListBox*)> OnStartRightDrag;
    std::function<void(TVornListBox*, int item)> OnLeftItemMouseClick;
    std::function<void(TVornListBox*, int item)> OnRightItemMouseClick;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    friend class TEditForList;
    int ItemAt(const QPoint& pos) const;

    bool FMultiline = false;
    bool FAutoChangeHint = false;
    int FDragThreshold = 5;
    QPointer<TEditForList> FEditForList;
    bool FLeftDown = false;
    bool FRightDown = false;
    QPoint FLeftDownAt;
    QPoint FRightDownAt;
    int FItemAtPress = -1;
};

class TEditForList : public QLineEdit
{
    Q_OBJECT
public:
    explicit TEditForList(QWidget* parent = nullptr);
    ~TEditForList() override;

    TVornListBox* GetListBox() const { return FListBox; }
    void SetListBox(TVornListBox* list);
    // Selects the first item that begins with the text, ignoring case, or clears the selection.
    void Search();
    bool GetIsTextInList() const;
    // Puts the list's selected text into the edit without searching.
    void WriteBack();

private:
    friend class TVornListBox;
    void CheckListBox() const;

    QPointer<TVornListBox> FListBox;
    bool FWriting = false;
};

class TVornCheckListBox : public QListWidget
{
    Q_OBJECT
public:
    explicit TVornCheckListBox(QWidget* parent = nullptr);

    QListWidgetItem* AddItem(const QString& text, Qt::CheckState state = Qt::Unchecked);
    // Whether any item is checked.
    bool AnySelected() const;
    bool GetMultiline() const { return FMultiline; }
    void SetMultiline(bool value);

private:
    bool FMultiline = false;
};
