/*
 * Plots date-times as marks on a vertical span and lets the user drag them. A mark's fields sit in
 * one plain object; a read-only accessor reads them through FData, and an editable one adds
 * setters. TDateTimeIndicator owns a list container of such marks and lends it out, so the owner
 * fills the marks through that list, while RecomputePositions relates their date-times to pixels
 * between SpanTop and SpanBottom. A drag is tracked by index and date-time in the control, and
 * OnDateChange carries the result to the owner.
 */
#pragma once
// A narrow control beside a vertical time axis: a bracket for the span from StartDT to EndDT and one
// marker per date-time of its list. Markers can be dragged; the owner is told the new date-time and
// decides what it means.

#include "sxdatetime.h"
#include "vornlists.h"

#include <QBrush>
#include <QLabel>
#include <QPen>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

// ---------------------------------------------------------------------------------------------------
// The marks

class TVornDTMarkBase : public TVornBaseListObject
{
    SX_VORN_CLASS(TVornDTMarkBase)
public:
    TDateTime FDateTime = 0;
    TVornContainerListObject* FObject = nullptr; // not owned
    // Place of the mark in the control, stored beside the date-time rather than worked out on
    // reading. SetDateTime writes only FDateTime, so the position has to be brought up to date
    // separately.
    int FPosition = 0;
};

class TVornDTMarkReadOnly : public TVornAccessListObjectOf<TVornDTMarkBase>
{
    SX_VORN_CLASS(TVornDTMarkReadOnly)
public:
    using TVornAccessListObjectOf::TVornAccessListObjectOf;

    TDateTime GetDateTime() const { return FData->FDateTime; }
    TVornContainerListObject* GetObject() const { return FData->FObject; }
    int GetPosition() const { return FData->FPosition; }
    bool SameAs(const TVornDTMarkReadOnly& other) const;
    void Assign(const TVornAccessListObject& source) override;
};

class TVornDTMark : public TVornDTMarkReadOnly
{
    SX_VORN_CLASS(TVornDTMark)
public:
    using TVornDTMarkReadOnly::TVornDTMarkReadOnly;

    // The three setters go through SetInEdit instead of assigning to FData. A new setter should do
    // the same, or its change would bypass the edit handling of the list classes.
    void SetDateTime(TDateTime value) { SetInEdit(FData->FDateTime, value); }
    void SetObject(TVornContainerListObject* value) { SetInEdit(FData->FObject, value); }
    void SetPosition(int value) { SetInEdit(FData->FPosition, value); }
};

class TVornDTMarkContainer
    : public TVornContainerListObjectOf<TVornDTMarkBase, TVornDTMarkReadOnly, TVornDTMark>
{
    SX_VORN_CLASS(TVornDTMarkContainer)
public:
    TVornDTMarkContainer(TVornContainerListObject* object, TDateTime dateTime);
    // Explicit, so that a mark read from one list is not turned into a new container by a silent
    // conversion.
    explicit TVornDTMarkContainer(const TVornDTMarkReadOnly& source);
};

class TVornDTMarkListBaseReadOnly : public TVornListBaseReadOnlySameAs<TVornDTMarkReadOnly>
{
    SX_VORN_CLASS(TVornDTMarkListBaseReadOnly)
public:
    using TVornListBaseReadOnlySameAs::TVornListBaseReadOnlySameAs;
};

class TVornDTMarkListBase : public TVornListBaseCopying<TVornDTMarkContainer, TVornDTMarkReadOnly>
{
    SX_VORN_CLASS(TVornDTMarkListBase)
public:
    using TVornListBaseCopying::TVornListBaseCopying;
};

class TVornDTMarkListReadOnly : public TVornListReadOnly
{
    SX_VORN_CLASS(TVornDTMarkListReadOnly)
public:
    using TVornListReadOnly::TVornListReadOnly;
    TVornDTMarkReadOnly* GetMark(int index) const;
};

class TVornDTMarkList : public TVornList
{
    SX_VORN_CLASS(TVornDTMarkList)
public:
    using TVornList::TVornList;

    TVornDTMarkReadOnly* GetMark(int index) const;
    // GetMark gives a view without setters, so code that means to change a mark has to ask for it
    // here.
    TVornDTMark* GetEditableMark(int index) const;
    void AddMark(TVornContainerListObject* object, TDateTime dateTime);
    // Earliest first.
    void Sort() override;
};

// The template takes the two list bases first and the two list accessors second, read-only before
// editable in both pairs.
class TVornDTMarkListContainer : public TVornListContainerOf<TVornDTMarkListBaseReadOnly, TVornDTMarkListBase,
                                                             TVornDTMarkListReadOnly, TVornDTMarkList>
{
    SX_VORN_CLASS(TVornDTMarkListContainer)
};

// ---------------------------------------------------------------------------------------------------
// The control

enum TIndicatorDirection { idLeft, idRight };

class TDateTimeIndicator : public QWidget
{
    Q_OBJECT
public:
    explicit TDateTimeIndicator(QWidget* parent = nullptr);
    ~TDateTimeIndicator() override;

    TDateTime GetStartDT() const { return FStartDT; }
    // Start and end are set one at a time, so the span can be reversed in between. Moving 10 to 20
    // on to 30 to 40 by setting the start first leaves 30 to 20 until SetEndDT is called.
    void SetStartDT(TDateTime value);
    TDateTime GetEndDT() const { return FEndDT; }
    void SetEndDT(TDateTime value);
    // The pointer is borrowed: the control keeps ownership, and the list goes away with it.
    TVornDTMarkListContainer* GetIndicatedDateTimes() const { return FMarks.get(); }

    void SetPen(const QPen& pen);
    void SetBrush(const QBrush& brush);
    void SetIndicatorPen(const QPen& pen);
    void SetIndicatorBrush(const QBrush& brush);
    int GetIndicatorHeight() const { return FIndicatorHeight; }
    void SetIndicatorHeight(int value);
    TIndicatorDirection GetIndicatorDirection() const { return FDirection; }
    void SetIndicatorDirection(TIndicatorDirection value);
    int GetScaleTop() const { return FScaleTop; }
    void SetScaleTop(int value);
    int GetScaleHeight() const { return FScaleHeight; }
    void SetScaleHeight(int value);

    // May be left empty. Calling an empty std::function throws, so it has to be tested before a
    // call.
    std::function<void(TDateTimeIndicator* sender, TVornContainerListObject* object, TDateTime dateTime)>
        OnDateChange;

    // With an empty span or no height every mark sits at the top of the span.
    void RecomputePositions();
    bool IsDragging() const { return FDragIndex >= 0; }
    TDateTime GetDragDateTime() const { return FDragDateTime; }
    QLabel* GetHintWindow() const { return FHint; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ListChanged(TListChange change);
    // Differs only in case from QWidget::updateGeometry, which tells the parent layout that the
    // size hint changed. Mixing up the two still compiles.
    void UpdateGeometry();
    void SetMarkPosition(int index, int position);
    // The span is in the control's own coordinates and begins FIndicatorHeight below its top edge.
    // With an indicator height of 2 and a scale height of 100 it runs from 2 to 102; FScaleTop
    // plays no part in it.
    int SpanTop() const { return FIndicatorHeight; }
    int SpanBottom() const { return FIndicatorHeight + FScaleHeight; }

    // Start and end are equal at first, which counts as an empty span until the owner sets them.
    TDateTime FStartDT = 0;
    TDateTime FEndDT = 0;
    std::unique_ptr<TVornDTMarkListContainer> FMarks;
    QPen FPen;
    QBrush FBrush;
    QPen FIndicatorPen;
    QBrush FIndicatorBrush;
    int FIndicatorHeight = 2;
    TIndicatorDirection FDirection = idLeft;
    int FScaleTop = 0;
    int FScaleHeight = 0;
    // Index of the dragged mark, or -1 when there is no drag; 0 is already a valid mark.
    int FDragIndex = -1;
    // Has no value that means "none", so test IsDragging before relying on it.
    TDateTime FDragDateTime = 0;
    // Has no initialiser here, so the constructor must set it before GetHintWindow can be used.
    QLabel* FHint;
    bool FRecomputing = false;
};
