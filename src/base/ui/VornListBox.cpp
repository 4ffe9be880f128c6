/*
 * Provides two list widgets, a line edit that searches one of them, and a delegate that wraps long
 * item texts. In TVornListBox a press records the position and the row, a move beyond the
 * threshold turns it into a drag, and a release on the same row counts as a click. The list and
 * its edit point at each other, and either setter updates both sides. Typing in the edit moves the
 * list's selection, and releasing the left button over the list writes the selected text back.
 */
#include "VornListBox.h"

#include "sxexceptions.h"
#include "sxstrings.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

TMultiLineItemDelegate::TMultiLineItemDelegate(std::function<int()> availableWidth, QObject* parent)
    : QStyledItemDelegate(parent), FAvailableWidth(std::move(availableWidth))
{
}

int TMultiLineItemDelegate::WrappedHeight(const QFontMetrics& metrics, const QString& text, int width)
{
    // The rectangle is 1048576 pixels high, so that height does not limit the text, and at least 1
    // wide however narrow the box. At a width of 100 the text wraps within 96; if it then stands
    // 45 pixels high, the row gets 47.
    return metrics.boundingRect(QRect(0, 0, qMax(1, width - 4), 1 << 20), Qt::TextWordWrap, text).height() +
           2;
}

QSize TMultiLineItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Asked for at each call, so the wrapping follows the present width of the widget.
    const int width = FAvailableWidth();
    return {width, WrappedHeight(option.fontMetrics, index.data(Qt::DisplayRole).toString(), width)};
}

void TMultiLineItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QString text = opt.text;
    const QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    // Worked out while opt still holds the text, since a style may lay out the text area by it.
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget);
    // The style draws the check box, selection and focus only: the base paint would fill the text in
    // again from the index and it would show twice, a pixel apart.
    opt.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
    // Saving and restoring keeps this item's font and pen from carrying over to whatever is
    // painted next.
    painter->save();
    painter->setFont(opt.font);
    if (opt.state & QStyle::State_Selected)
        painter->setPen(opt.palette.color(QPalette::HighlightedText));
    painter->drawText(textRect.adjusted(2, 1, 0, 0), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
    painter->restore();
}

namespace
{
// Wraps each item's text to the width of the box, or shows it on one line.
void ShowMultiline(QListWidget& box, bool multiline)
{
    if (multiline) {
        box.setWordWrap(true);
        // A view does not own its delegate, so the box is made its parent. That also keeps the
        // captured reference to the box valid for as long as the delegate lives.
        box.setItemDelegate(new TMultiLineItemDelegate([&box] { return box.viewport()->width(); }, &box));
    } else {
        box.setItemDelegate(new QStyledItemDelegate(&box));
    }
}
} // namespace

TVornListBox::TVornListBox(QWidget* parent) : QListWidget(parent)
{
    // Without tracking, moves arrive only while a button is held, and the hints need them while
    // the pointer just hovers.
    setMouseTracking(true);
}

TVornListBox::~TVornListBox()
{
    // Clears the edit's pointer directly; going through SetListBox would call back into this list
    // while it is being destroyed.
    if (FEditForList)
        FEditForList->FListBox = nullptr;
}

QVariant TVornListBox::GetSelectedObject() const
{
    // The current item need not be selected, for instance after Ctrl+click has deselected it, so
    // both are checked. With several items selected, only the current one counts.
    const QListWidgetItem* item = currentItem();
    return item && item->isSelected() ? item->data(Qt::UserRole) : QVariant();
}

QString TVornListBox::GetSelectedText() const
{
    const QListWidgetItem* item = currentItem();
    return item && item->isSelected() ? item->text() : QString();
}

int TVornListBox::GetFirstSelected() const
{
    for (int i = 0; i < count(); ++i)
        if (item(i)->isSelected())
            return i;
    return -1;
}

void TVornListBox::SetMultiline(bool value)
{
    // Stopping at an unchanged value keeps repeated calls from creating further delegates, which
    // live as long as the box.
    if (value == FMultiline)
        return;
    FMultiline = value;
    ShowMultiline(*this, value);
}

void TVornListBox::SetEditForList(TEditForList* edit)
{
    if (edit == FEditForList)
        return;
    TEditForList* old = FEditForList;
    // Stored before the other side is called: when edit->SetListBox calls or checks back, it finds
    // the link already made and the mutual calls end. The old edit is released first, and the new
    // one leaves any list it had.
    FEditForList = edit;
    if (old && old->GetListBox() == this)
        old->SetListBox(nullptr);
    if (edit && edit->GetListBox() != this)
        edit->SetListBox(this);
}

int TVornListBox::ItemAt(const QPoint& pos) const
{
    const QModelIndex index = indexAt(pos);
    return index.isValid() ? index.row() : -1;
}

void TVornListBox::mousePressEvent(QMouseEvent* event)
{
    QListWidget::mousePressEvent(event);
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        FLeftDown = true;
        FLeftDownAt = pos;
    } else if (event->button() == Qt::RightButton) {
        FRightDown = true;
        FRightDownAt = pos;
    } else {
        return;
    }
    // Either button overwrites this row; it is -1 when the press hit no item.
    FItemAtPress = ItemAt(pos);
}

void TVornListBox::mouseMoveEvent(QMouseEvent* event)
{
    QListWidget::mouseMoveEvent(event);
    const QPoint pos = event->position().toPoint();
    if (FAutoChangeHint) {
        const int row = ItemAt(pos);
        // Stays empty when the pointer is over no item or when the text fits the row's width.
        QString hint;
        if (row >= 0) {
            const QRect r = visualItemRect(item(row));
            if (fontMetrics().horizontalAdvance(item(row)->text()) > r.width())
                hint = item(row)->text();
        }
        setToolTip(ShownText(hint));
    }
    // Adds the horizontal and vertical distances: 3 right and 3 down make 6 and pass the default
    // threshold of 5, while 5 straight to the side does not.
    auto moved = [&](const QPoint& from) { return qAbs(pos.x() - from.x()) + qAbs(pos.y() - from.y()); };
    if (FLeftDown && moved(FLeftDownAt) > FDragThreshold) {
        // Cleared before the handler runs, so that one press starts no more than one drag, even if
        // moves arrive during the handler.
        FLeftDown = false;
        if (OnStartLeftDrag)
            OnStartLeftDrag(this);
        // Matches no row, so the release that ends the drag is not taken for a click.
        FItemAtPress = -1;
    }
    if (FRightDown && moved(FRightDownAt) > FDragThreshold) {
        FRightDown = false;
        if (OnStartRightDrag)
            OnStartRightDrag(this);
        FItemAtPress = -1;
    }
}

void TVornListBox::mouseReleaseEvent(QMouseEvent* event)
{
    QListWidget::mouseReleaseEvent(event);
    const int row = ItemAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton) {
        FLeftDown = false;
        if (row >= 0 && row == FItemAtPress && OnLeftItemMouseClick)
            OnLeftItemMouseClick(this, row);
        // Happens at each left release, click or not, after the base class and the click handler
        // have had their turn at the selection.
        if (FEditForList)
            FEditForList->WriteBack();
    } else if (event->button() == Qt::RightButton) {
        FRightDown = false;
        if (row >= 0 && row == FItemAtPress && OnRightItemMouseClick)
            OnRightItemMouseClick(this, row);
    }
}

void TVornListBox::keyReleaseEvent(QKeyEvent* event)
{
    QListWidget::keyReleaseEvent(event);
    if (event->key() == Qt::Key_Delete && OnDeletePressed)
        OnDeletePressed(this);
}

TEditForList::TEditForList(QWidget* parent) : QLineEdit(parent)
{
    // textEdited reports the user's typing but not setText, so WriteBack starts no search. Testing
    // FListBox keeps an edit without a list usable, as Search would throw.
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (FListBox && !FWriting)
            Search();
    });
}

TEditForList::~TEditForList()
{
    if (FListBox)
        FListBox->FEditForList = nullptr;
}

void TEditForList::SetListBox(TVornListBox* list)
{
    if (list == FListBox)
        return;
    TVornListBox* old = FListBox;
    // The counterpart of SetEditForList, with the same order: store first, then tell the others.
    // Attaching to a list that already has an edit detaches that edit.
    FListBox = list;
    if (old && old->GetEditForList() == this)
        old->SetEditForList(nullptr);
    if (list && list->GetEditForList() != this)
        list->SetEditForList(this);
}

// Turns a call to Search, GetIsTextInList or WriteBack on an unattached edit into an exception.
void TEditForList::CheckListBox() const
{
    if (!FListBox)
        throw Exception(QStringLiteral("ListBox has not been assigned"));
}

void TEditForList::Search()
{
    CheckListBox();
    const QString typed = text();
    for (int i = 0; i < FListBox->count(); ++i) {
        // With Bert, Anna and Andy in the list, "an" selects Anna, the first match in list order.
        // An emptied edit lands on the first item.
        if (FListBox->item(i)->text().startsWith(typed, Qt::CaseInsensitive)) {
            FListBox->setCurrentRow(i);
            return;
        }
    }
    FListBox->clearSelection();
    FListBox->setCurrentRow(-1);
}

bool TEditForList::GetIsTextInList() const
{
    CheckListBox();
    const QString t = text();
    // Compares whole texts with case, unlike Search: "anna" can select Anna and still give false
    // here.
    for (int i = 0; i < FListBox->count(); ++i)
        if (FListBox->item(i)->text() == t)
            return true;
    return false;
}

void TEditForList::WriteBack()
{
    CheckListBox();
    FWriting = true;
    // With nothing selected this empties the edit.
    setText(FListBox->GetSelectedText());
    FWriting = false;
}

TVornCheckListBox::TVornCheckListBox(QWidget* parent) : QListWidget(parent) {}

QListWidgetItem* TVornCheckListBox::AddItem(const QString& text, Qt::CheckState state)
{
    // Passing the list as parent appends the item and makes the list its owner.
    auto* item = new QListWidgetItem(text, this);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(state);
    return item;
}

bool TVornCheckListBox::AnySelected() const
{
    // A partially checked item counts too.
    for (int i = 0; i < count(); ++i)
        if (item(i)->checkState() != Qt::Unchecked)
            return true;
    return false;
}

void TVornCheckListBox::SetMultiline(bool value)
{
    if (value == FMultiline)
        return;
    FMultiline = value;
    ShowMultiline(*this, value);
}
