/*
 * Builds, copies, compares and sorts the element kinds that have several fields, date ranges and
 * points. A container's constructor takes its data from a factory function that fills a fresh base
 * object. The typed getters narrow what the framework returns with an unchecked static_cast, so a
 * list must hold only elements of its own kind. Sorting hands the framework a three-way comparison
 * that reads both containers through their read-only views.
 */
#include "vorntypedlists.h"

namespace
{
// Takes the sign before the result becomes an int: a difference of 0.25 gives 1, where a plain
// conversion to int would give 0 and make two different values look equal.
template <class T> int SignOf(T value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}
} // namespace

// ---------------------------------------------------------------------------------------------------
// Date ranges

bool TVornDateRangeReadOnly::SameAs(const TVornDateRangeReadOnly& other) const
{
    return GetStartDate() == other.GetStartDate() && GetEndDate() == other.GetEndDate() &&
           GetText() == other.GetText();
}

void TVornDateRangeReadOnly::Assign(const TVornAccessListObject& source)
{
    // The source has to be a date range view. Its values go straight into FData, without the
    // SetInEdit step used by the setters.
    const auto& from = VornCast<TVornDateRangeReadOnly>(&source);
    FData->FStartDate = from.GetStartDate();
    FData->FEndDate = from.GetEndDate();
    FData->FText = from.GetText();
}

namespace
{
// Filling happens in a function because the container passes its data on in the initializer list,
// before its own body could set a field.
std::unique_ptr<TVornDateRangeBase> MakeDateRange(const QString& text, TDateTime startDate, TDateTime endDate)
{
    auto base = std::make_unique<TVornDateRangeBase>();
    base->FStartDate = startDate;
    base->FEndDate = endDate;
    base->FText = text;
    return base;
}
} // namespace

TVornDateRangeContainer::TVornDateRangeContainer(const QString& text, TDateTime startDate, TDateTime endDate)
    : TVornContainerListObjectOf(MakeDateRange(text, startDate, endDate))
{
}

// The values are read out into a new base object, so later edits to the source do not reach this
// container.
TVornDateRangeContainer::TVornDateRangeContainer(const TVornDateRangeReadOnly& source)
    : TVornContainerListObjectOf(MakeDateRange(source.GetText(), source.GetStartDate(), source.GetEndDate()))
{
}

TVornDateRangeReadOnly* TVornDateRangeListReadOnly::GetDateRange(int index) const
{
    return static_cast<TVornDateRangeReadOnly*>(GetItem(index));
}

TVornDateRangeReadOnly* TVornDateRangeList::GetDateRange(int index) const
{
    return static_cast<TVornDateRangeReadOnly*>(GetItem(index));
}

TVornDateRange* TVornDateRangeList::GetEditableDateRange(int index) const
{
    TVornContainerListObject* container = GetContainer(index);
    // A null container gives a null result, so callers test the pointer before they edit.
    return container ? static_cast<TVornDateRange*>(container->GetEditable()) : nullptr;
}

void TVornDateRangeList::AddDateRange(const QString& text, TDateTime startDate, TDateTime endDate)
{
    Add(std::make_unique<TVornDateRangeContainer>(text, startDate, endDate));
}

void TVornDateRangeList::Sort()
{
    SortWith([](TVornContainerListObject* a, TVornContainerListObject* b) {
        const auto* ra = static_cast<TVornDateRangeReadOnly*>(a->GetReadOnly());
        const auto* rb = static_cast<TVornDateRangeReadOnly*>(b->GetReadOnly());
        // Only the start counts: two ranges with the same start compare as 0, whatever their ends
        // and texts.
        return SignOf(ra->GetStartDate() - rb->GetStartDate());
    });
}

// ---------------------------------------------------------------------------------------------------
// Points

bool TVornFloatPointReadOnly::SameAs(const TVornFloatPointReadOnly& other) const
{
    // Exact comparison without a tolerance, so coordinates that differ only by rounding make
    // different points.
    return GetX() == other.GetX() && GetY() == other.GetY();
}

void TVornFloatPointReadOnly::Assign(const TVornAccessListObject& source)
{
    const auto& from = VornCast<TVornFloatPointReadOnly>(&source);
    FData->FX = from.GetX();
    FData->FY = from.GetY();
}

namespace
{
std::unique_ptr<TVornFloatPointBase> MakePoint(Extended x, Extended y)
{
    auto base = std::make_unique<TVornFloatPointBase>();
    base->FX = x;
    base->FY = y;
    return base;
}
} // namespace

TVornFloatPointContainer::TVornFloatPointContainer(Extended x, Extended y)
    : TVornContainerListObjectOf(MakePoint(x, y))
{
}

TVornFloatPointContainer::TVornFloatPointContainer(const TVornFloatPointReadOnly& source)
    : TVornContainerListObjectOf(MakePoint(source.GetX(), source.GetY()))
{
}

TVornFloatPointReadOnly* TVornFloatPointListReadOnly::GetPoint(int index) const
{
    return static_cast<TVornFloatPointReadOnly*>(GetItem(index));
}

TVornFloatPointReadOnly* TVornFloatPointList::GetPoint(int index) const
{
    return static_cast<TVornFloatPointReadOnly*>(GetItem(index));
}

void TVornFloatPointList::Sort()
{
    SortWith([](TVornContainerListObject* a, TVornContainerListObject* b) {
        const auto* pa = static_cast<TVornFloatPointReadOnly*>(a->GetReadOnly());
        const auto* pb = static_cast<TVornFloatPointReadOnly*>(b->GetReadOnly());
        // Squared distances order the same way as distances, so no root is needed. (3, 4) gives 25
        // and (0, 6) gives 36; the difference of -11 becomes -1 and (3, 4) comes first. (3, 4) and
        // (5, 0) compare as 0, although SameAs tells them apart.
        return SignOf((pa->GetX() * pa->GetX() + pa->GetY() * pa->GetY()) -
                      (pb->GetX() * pb->GetX() + pb->GetY() * pb->GetY()));
    });
}
