/*
 * Shows date-times as marks on a vertical scale between a start and an end, and lets the user drag
 * them. RecomputePositions derives each mark's pixel position from its date when the list, the
 * span or the geometry changes; painting and hit tests then read only the positions. A drag moves
 * the position alone and keeps the new date in FDragDateTime. The release passes that date to
 * OnDateChange and recomputes, so the mark jumps back unless the handler has stored the date.
 */
#include "datetimeindicator.h"

#include "sxformat.h"
#include "sxmath.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

// ---------------------------------------------------------------------------------------------------
// The marks

bool TVornDTMarkReadOnly::SameAs(const TVornDTMarkReadOnly& other) const
{
    // The objects are compared as pointers, not by their contents.
    return GetDateTime() == other.GetDateTime() && GetObject() == other.GetObject() &&
           GetPosition() == other.GetPosition();
}

void TVornDTMarkReadOnly::Assign(const TVornAccessListObject& source)
{
    const auto& from = VornCast<TVornDTMarkReadOnly>(&source);
    FData->FDateTime = from.GetDateTime();
    FData->FObject = from.GetObject();
    FData->FPosition = from.GetPosition();
}

namespace
{
// Lets the constructors below hand the base class finished data from their initialiser lists.
std::unique_ptr<TVornDTMarkBase> MakeMark(TVornContainerListObject* object, TDateTime dateTime, int position)
{
    auto base = std::make_unique<TVornDTMarkBase>();
    base->FObject = object;
    base->FDateTime = dateTime;
    base->FPosition = position;
    return base;
}
} // namespace

// The position starts at 0 and gets its real value when an indicator recomputes its marks.
TVornDTMarkContainer::TVornDTMarkContainer(TVornContainerListObject* object, TDateTime dateTime)
    : TVornContainerListObjectOf(MakeMark(object, dateTime, 0))
{
}

TVornDTMarkContainer::TVornDTMarkContainer(const TVornDTMarkReadOnly& source)
    : TVornContainerListObjectOf(MakeMark(source.GetObject(), source.GetDateTime(), source.GetPosition()))
{
}

TVornDTMarkReadOnly* TVornDTMarkListReadOnly::GetMark(int index) const
{
    return static_cast<TVornDTMarkReadOnly*>(GetItem(index));
}

TVornDTMarkReadOnly* TVornDTMarkList::GetMark(int index) const
{
    return static_cast<TVornDTMarkReadOnly*>(GetItem(index));
}

TVornDTMark* TVornDTMarkList::GetEditableMark(int index) const
{
    TVornContainerListObject* container = GetContainer(index);
    // Null when there is no container at the index; SetMarkPosition relies on this.
    return container ? static_cast<TVornDTMark*>(container->GetEditable()) : nullptr;
}

void TVornDTMarkList::AddMark(TVornContainerListObject* object, TDateTime dateTime)
{
    Add(std::make_unique<TVornDTMarkContainer>(object, dateTime));
}

void TVornDTMarkList::Sort()
{
    // Earliest first. Equal dates compare as 0, so their order is left to SortWith.
    SortWith([](TVornContainerListObject* a, TVornContainerListObject* b) {
        const TDateTime da = static_cast<TVornDTMarkReadOnly*>(a->GetReadOnly())->GetDateTime();
        const TDateTime db = static_cast<TVornDTMarkReadOnly*>(b->GetReadOnly())->GetDateTime();
        return da < db ? -1 : (da > db ? 1 : 0);
    });
}

// ---------------------------------------------------------------------------------------------------
// The control

TDateTimeIndicator::TDateTimeIndicator(QWidget* parent)
    : QWidget(parent), FMarks(std::make_unique<TVornDTMarkListContainer>()),
      FPen(palette().color(QPalette::ButtonText)), FBrush(palette().color(QPalette::Button)),
      FIndicatorPen(palette().color(QPalette::ButtonText)),
      FIndicatorBrush(palette().color(QPalette::Button)), FHint(new QLabel(this, Qt::ToolTip))
{
    // Qt no longer clears the background for an opaque widget, so paintEvent has to fill the whole
    // rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The hint is a window of its own and must not take the activation from the form during a
    // drag.
    FHint->setAttribute(Qt::WA_ShowWithoutActivating);
    FHint->setAutoFillBackground(true);
    FHint->setBackgroundRole(QPalette::ToolTipBase);
    FHint->setForegroundRole(QPalette::ToolTipText);
    FHint->setMargin(2);
    FHint->hide();
    FMarks->RegisterClient(TListChangeEvent(this, &TDateTimeIndicator::ListChanged));
    UpdateGeometry();
}

TDateTimeIndicator::~TDateTimeIndicator()
{
    // The control can be destroyed in the middle of a drag, with the filter still installed.
    // Exceptions are stopped below because one that leaves a destructor ends the program.
    qApp->removeEventFilter(this);
    try {
        FMarks->GetEditable()->UnregisterClient(TListChangeEvent(this, &TDateTimeIndicator::ListChanged));
    } catch (...) {
    }
}

void TDateTimeIndicator::ListChanged(TListChange change)
{
    // A list being destroyed must not be read again. Changes the control makes to positions itself
    // are skipped too, or each would start another recomputation.
    if (change != lcDestroyed && !FRecomputing)
        RecomputePositions();
}

void TDateTimeIndicator::SetStartDT(TDateTime value)
{
    FStartDT = value;
    RecomputePositions();
}

void TDateTimeIndicator::SetEndDT(TDateTime value)
{
    FEndDT = value;
    RecomputePositions();
}

void TDateTimeIndicator::SetPen(const QPen& pen)
{
    FPen = pen;
    update();
}

void TDateTimeIndicator::SetBrush(const QBrush& brush)
{
    FBrush = brush;
    update();
}

void TDateTimeIndicator::SetIndicatorPen(const QPen& pen)
{
    FIndicatorPen = pen;
    update();
}

void TDateTimeIndicator::SetIndicatorBrush(const QBrush& brush)
{
    FIndicatorBrush = brush;
    update();
}

void TDateTimeIndicator::SetIndicatorHeight(int value)
{
    FIndicatorHeight = qMax(0, value);
    UpdateGeometry();
}

void TDateTimeIndicator::SetIndicatorDirection(TIndicatorDirection value)
{
    FDirection = value;
    update();
}

void TDateTimeIndicator::SetScaleTop(int value)
{
    FScaleTop = value;
    UpdateGeometry();
}

void TDateTimeIndicator::SetScaleHeight(int value)
{
    FScaleHeight = qMax(0, value);
    UpdateGeometry();
}

void TDateTimeIndicator::UpdateGeometry()
{
    // Leaves room above and below the scale so that marks at its ends are drawn whole. A scale top
    // of 20, a scale height of 100 and an indicator height of 5 give a control at y 15 that is 111
    // high.
    setGeometry(x(), FScaleTop - FIndicatorHeight, width(), FScaleHeight + 2 * FIndicatorHeight + 1);
    RecomputePositions();
}

void TDateTimeIndicator::SetMarkPosition(int index, int position)
{
    TVornDTMarkList* list = FMarks->GetEditable();
    TVornDTMark* mark = list->GetEditableMark(index);
    // An unchanged position is not written, which spares the list's other clients a notification.
    if (!mark || mark->GetPosition() == position)
        return;
    FRecomputing = true;
    list->GetNotifier()->FreezeUpdates();
    try {
        mark->SetPosition(position);
    } catch (...) {
        list->GetNotifier()->UnFreezeUpdates();
        FRecomputing = false;
        throw;
    }
    // The flag is lowered only after the unfreeze, so a notification sent by the unfreeze is still
    // ignored by ListChanged. The error path above keeps the same order.
    list->GetNotifier()->UnFreezeUpdates();
    FRecomputing = false;
}

void TDateTimeIndicator::RecomputePositions()
{
    TVornDTMarkList* list = FMarks->GetEditable();
    const TDateTime span = FEndDT - FStartDT;
    for (int i = 0; i < list->GetCount(); ++i) {
        // The top serves for every mark when the span or the scale is empty, where the division
        // below would fail or mean nothing.
        int position = SpanTop();
        if (span != 0 && FScaleHeight > 0) {
            // With a start of 10, an end of 20 and a scale height of 100, the date 12.5 gives 2.5
            // / 10 * 100 = 25 pixels below the top.
            const Extended offset =
                Extended(list->GetMark(i)->GetDateTime() - FStartDT) / span * FScaleHeight;
            // A date far outside the span could exceed the range of int when rounded, so the
            // offset is limited first; the next line then brings it onto the scale.
            const Extended bounded = qBound<Extended>(-1e9L, offset, 1e9L);
            position = qBound(SpanTop(), SpanTop() + int(Round(bounded)), SpanBottom());
        }
        SetMarkPosition(i, position);
    }
    update();
}

void TDateTimeIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), FBrush);
    const int mid = width() / 2;
    const int edge = FDirection == idRight ? width() - 1 : 0;
    painter.setPen(FPen);
    painter.drawPolyline(QPolygon({QPoint(mid, SpanTop()), QPoint(edge, SpanTop()),
                                   QPoint(edge, SpanBottom()), QPoint(mid, SpanBottom())}));
    // An empty span shows the outline without marks.
    if (FEndDT == FStartDT)
        return;
    painter.setPen(FIndicatorPen);
    painter.setBrush(FIndicatorBrush);
    const TVornDTMarkList* list = FMarks->GetEditable();
    const int h = FIndicatorHeight;
    // Each triangle points at the edge that carries the scale and has its base, 2 * h high, on the
    // opposite edge. A height of 0 gives a plain line instead.
    const int tip = FDirection == idRight ? width() - 1 : 0;
    const int base = FDirection == idRight ? 0 : width() - 1;
    for (int i = 0; i < list->GetCount(); ++i) {
        const int y = list->GetMark(i)->GetPosition();
        if (h > 0)
            painter.drawPolygon(QPolygon({QPoint(tip, y), QPoint(base, y - h), QPoint(base, y + h)}));
        else
            painter.drawLine(0, y, width() - 1, y);
    }
}

void TDateTimeIndicator::mousePressEvent(QMouseEvent* event)
{
    const int y = event->position().toPoint().y();
    // Without a handler for the new date, marks cannot be dragged.
    if (event->button() == Qt::LeftButton && OnDateChange) {
        const TVornDTMarkList* list = FMarks->GetEditable();
        for (int i = 0; i < list->GetCount(); ++i) {
            // The first match in list order wins where marks overlap. With an indicator height of
            // 5, a mark at 40 is caught from 35 to 45.
            if (qAbs(list->GetMark(i)->GetPosition() - y) <= FIndicatorHeight) {
                FDragIndex = i;
                FDragDateTime = list->GetMark(i)->GetDateTime();
                qApp->installEventFilter(this);
                return;
            }
        }
    }
    QWidget::mousePressEvent(event);
}

void TDateTimeIndicator::mouseMoveEvent(QMouseEvent* event)
{
    if (!IsDragging()) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const int position = qBound(SpanTop(), event->position().toPoint().y(), SpanBottom());
    // The reverse of RecomputePositions: 25 pixels down a scale of 100 from 10 to 20 gives 12.5. A
    // date picked this way is no finer than one pixel of the scale.
    FDragDateTime = FScaleHeight > 0
                        ? (FEndDT - FStartDT) * (double(position - SpanTop()) / FScaleHeight) + FStartDT
                        : FStartDT;
    SetMarkPosition(FDragIndex, position);
    FHint->setText(DateTimeToStr(FDragDateTime));
    FHint->show();
    // The hint takes the size of its new text before that size is used to place it.
    FHint->adjustSize();
    const QPoint origin = mapToGlobal(QPoint(0, position));
    const int hintY = origin.y() - FHint->height() / 2;
    // The hint stands beside the control, on the side the triangles point away from.
    if (FDirection == idRight)
        FHint->move(origin.x() - 10 - FHint->frameGeometry().width(), hintY);
    else
        FHint->move(origin.x() + width() + 20, hintY);
    update();
}

void TDateTimeIndicator::mouseReleaseEvent(QMouseEvent* event)
{
    if (!IsDragging() || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // Read while FDragIndex is still valid. The drag is then ended before the handler runs, so a
    // handler that opens a dialog or changes the list does not do so in mid-drag.
    TVornContainerListObject* object = FMarks->GetEditable()->GetMark(FDragIndex)->GetObject();
    FDragIndex = -1;
    FHint->hide();
    qApp->removeEventFilter(this);
    if (OnDateChange)
        OnDateChange(this, object, FDragDateTime);
    RecomputePositions();
}

// The application's hints are off while a marker is dragged.
bool TDateTimeIndicator::eventFilter(QObject* watched, QEvent* event)
{
    // True ends the event here, so no widget of the application receives it.
    if (event->type() == QEvent::ToolTip)
        return true;
    return QWidget::eventFilter(watched, event);
}
