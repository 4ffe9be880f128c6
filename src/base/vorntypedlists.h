#pragma once
// Typed lists: date ranges and points as full framework lists.

#include "sxdatetime.h"
#include "sxmath.h"
#include "vornlists.h"

#include <QString>

// ---------------------------------------------------------------------------------------------------
// Date ranges

class TVornDateRangeBase : public TVornBaseListObject
{
    SX_VORN_CLASS(TVornDateRangeBase)
public:
    TDateTime FStartDate = 0;
    TDateTime FEndDate = 0;
    QString FText;
};

class TVornDateRangeReadOnly : public TVornAccessListObjectOf<TVornDateRangeBase>
{
    SX_VORN_CLASS(TVornDateRangeReadOnly)
public:
    using TVornAccessListObjectOf::TVornAccessListObjectOf;

    TDateTime GetStartDate() const { return FData->FStartDate; }
    TDateTime GetEndDate() const { return FData->FEndDate; }
    QString GetText() const { return FData->FText; }
    // Start, end and text equal; the text compared exactly.
    bool SameAs(const TVornDateRangeReadOnly& other) const;
    void Assign(const TVornAccessListObject& source) override;
};

class TVornDateRange : public TVornDateRangeReadOnly
{
    SX_VORN_CLASS(TVornDateRange)
public:
    using TVornDateRangeReadOnly::TVornDateRangeReadOnly;

    void SetStartDate(TDateTime value) { SetInEdit(FData->FStartDate, value); }
    void SetEndDate(TDateTime value) { SetInEdit(FData->FEndDate, value); }
    void SetText(const QString& value) { SetInEdit(FData->FText, value); }
};

class TVornDateRangeContainer
    : public TVornContainerListObjectOf<TVornDateRangeBase, TVornDateRangeReadOnly, TVornDateRange>
{
    SX_VORN_CLASS(TVornDateRangeContainer)
public:
    TVornDateRangeContainer(const QString& text, TDateTime startDate, TDateTime endDate);
    explicit TVornDateRangeContainer(const TVornDateRangeReadOnly& source);
};

class TVornDateRangeListBaseReadOnly : public TVornListBaseReadOnlySameAs<TVornDateRangeReadOnly>
{
    SX_VORN_CLASS(TVornDateRangeListBaseReadOnly)
public:
    using TVornListBaseReadOnlySameAs::TVornListBaseReadOnlySameAs;
};

class TVornDateRangeListBase : public TVornListBaseCopying<TVornDateRangeContainer, TVornDateRangeReadOnly>
{
    SX_VORN_CLASS(TVornDateRangeListBase)
public:
    using TVornListBaseCopying::TVornListBaseCopying;
};

class TVornDateRangeListReadOnly : public TVornListReadOnly
{
    SX_VORN_CLASS(TVornDateRangeListReadOnly)
public:
    using TVornListReadOnly::TVornListReadOnly;
    TVornDateRangeReadOnly* GetDateRange(int index) const;
};

class TVornDateRangeList : public TVornList
{
    SX_VORN_CLASS(TVornDateRangeList)
public:
    using TVornList::TVornList;

    TVornDateRangeReadOnly* GetDateRange(int index) const;
    // The editable date range at an index.
    TVornDateRange* GetEditableDateRange(int index) const;
    // The framework's Add with its duplicate rule; a refused container stays the caller's.
    void AddContainer(TVornDateRangeContainer* container) { Add(container); }
    void AddContainer(std::unique_ptr<TVornDateRangeContainer> container) { Add(std::move(container)); }
    void AddDateRange(const QString& text, TDateTime startDate, TDateTime endDate);
    // By start ascending.
    void Sort() override;
};

class TVornDateRangeListContainer
    : public TVornListContainerOf<TVornDateRangeListBaseReadOnly, TVornDateRangeListBase,
                                  TVornDateRangeListReadOnly, TVornDateRangeList>
{
    SX_VORN_CLASS(TVornDateRangeListContainer)
};

// ---------------------------------------------------------------------------------------------------
// Points

class TVornFloatPointBase : public TVornBaseListObject
{
    SX_VORN_CLASS(TVornFloatPointBase)
public:
    Extended FX = 0;
    Extended FY = 0;
};

class TVornFloatPointReadOnly : public TVornAccessListObjectOf<TVornFloatPointBase>
{
    SX_VORN_CLASS(TVornFloatPointReadOnly)
public:
    using TVornAccessListObjectOf::TVornAccessListObjectOf;

    Extended GetX() const { return FData->FX; }
    Extended GetY() const { return FData->FY; }
    bool SameAs(const TVornFloatPointReadOnly& other) const;
    void Assign(const TVornAccessListObject& source) override;
};

class TVornFloatPoint : public TVornFloatPointReadOnly
{
    SX_VORN_CLASS(TVornFloatPoint)
public:
    using TVornFloatPointReadOnly::TVornFloatPointReadOnly;

    void SetX(Extended value) { SetInEdit(FData->FX, value); }
    void SetY(Extended value) { SetInEdit(FData->FY, value); }
};

class TVornFloatPointContainer
    : public TVornContainerListObjectOf<TVornFloatPointBase, TVornFloatPointReadOnly, TVornFloatPoint>
{
    SX_VORN_CLASS(TVornFloatPointContainer)
public:
    TVornFloatPointContainer(Extended x, Extended y);
    explicit TVornFloatPointContainer(const TVornFloatPointReadOnly& source);
};

class TVornFloatPointListBaseReadOnly : public TVornListBaseReadOnlySameAs<TVornFloatPointReadOnly>
{
    SX_VORN_CLASS(TVornFloatPointListBaseReadOnly)
public:
    using TVornListBaseReadOnlySameAs::TVornListBaseReadOnlySameAs;
};

class TVornFloatPointListBase : public TVornListBaseCopying<TVornFloatPointContainer, TVornFloatPointReadOnly>
{
    SX_VORN_CLASS(TVornFloatPointListBase)
public:
    using TVornListBaseCopying::TVornListBaseCopying;
};

class TVornFloatPointListReadOnly : public TVornListReadOnly
{
    SX_VORN_CLASS(TVornFloatPointListReadOnly)
public:
    using TVornListReadOnly::TVornListReadOnly;
    TVornFloatPointReadOnly* GetPoint(int index) const;
};

class TVornFloatPointList : public TVornList
{
    SX_VORN_CLASS(TVornFloatPointList)
public:
    using TVornList::TVornList;

    TVornFloatPointReadOnly* GetPoint(int index) const;
    void AddContainer(TVornFloatPointContainer* container) { Add(container); }
    void AddContainer(std::unique_ptr<TVornFloatPointContainer> container) { Add(std::move(container)); }
    // By distance from the origin, nearest first.
    void Sort() override;
};

class TVornFloatPointListContainer
    : public TVornListContainerOf<TVornFloatPointListBaseReadOnly, TVornFloatPointListBase,
                                  TVornFloatPointListReadOnly, TVornFloatPointList>
{
    SX_VORN_CLASS(TVornFloatPointListContainer)
};
