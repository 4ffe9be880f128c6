/*
 * Splits each element kind into cooperating classes: a base object holds the fields, a read-only
 * view reads them through FData, an editable view derived from it adds setters, and a container
 * binds these together. The lists repeat that split, and a list container names its base and view
 * classes as template arguments. Single values take a shorter route, where one value object holds
 * the value and shared templates supply equality, copying, reads and editing. A macro then
 * declares the named classes of such a family from a value type and a traits struct, which decides
 * the default value and the sort order.
 */
#pragma once
// Typed lists: date ranges and points as full framework lists; integers, integer pairs, Extended
// values, Booleans and three-state answers as single-value lists.

#include "sxdatetime.h"
#include "sxmath.h"
#include "vornlists.h"
#include "vorntypes.h"

#include <QString>

// ---------------------------------------------------------------------------------------------------
// Date ranges

class TVornDateRangeBase : public TVornBaseListObject
{
    SX_VORN_CLASS(TVornDateRangeBase)
public:
    // The dates are independent fields: MakeDateRange stores them as given, without putting them
    // in order.
    TDateTime FStartDate = 0;
    TDateTime FEndDate = 0;
    QString FText;
};

// The view adds no fields of its own. Its getters read FData at each call, so views on the same
// base object see the same values.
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
    // Although declared on the read-only view, this overwrites the data behind it. The editable
    // view inherits it unchanged.
    void Assign(const TVornAccessListObject& source) override;
};

// Deriving from the read-only view lets an editable range go wherever a read-only one is expected,
// for example into SameAs or the copying constructor of the container.
class TVornDateRange : public TVornDateRangeReadOnly
{
    SX_VORN_CLASS(TVornDateRange)
public:
    using TVornDateRangeReadOnly::TVornDateRangeReadOnly;

    // The setters hand the field and the new value to SetInEdit instead of assigning directly, so
    // that edits run through one framework function. A new setter should take the same path.
    void SetStartDate(TDateTime value) { SetInEdit(FData->FStartDate, value); }
    void SetEndDate(TDateTime value) { SetInEdit(FData->FEndDate, value); }
    void SetText(const QString& value) { SetInEdit(FData->FText, value); }
};

// The template arguments name the data class, the read-only view and the editable view, in that
// order.
class TVornDateRangeContainer
    : public TVornContainerListObjectOf<TVornDateRangeBase, TVornDateRangeReadOnly, TVornDateRange>
{
    SX_VORN_CLASS(TVornDateRangeContainer)
public:
    TVornDateRangeContainer(const QString& text, TDateTime startDate, TDateTime endDate);
    // Being explicit, it keeps a view from turning silently into a new container where a container
    // is expected.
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
    // Gives the list's own item, not a copy of it. The index goes to GetItem as it is, and the
    // cast does not test the item's type.
    TVornDateRangeReadOnly* GetDateRange(int index) const;
};

class TVornDateRangeList : public TVornList
{
    SX_VORN_CLASS(TVornDateRangeList)
public:
    using TVornList::TVornList;

    // Declared again here because the read-only and the editable list derive from different
    // framework classes and share no typed parent.
    TVornDateRangeReadOnly* GetDateRange(int index) const;
    // The editable date range at an index.
    TVornDateRange* GetEditableDateRange(int index) const;
    // The framework's Add with its duplicate rule; a refused container stays the caller's.
    void AddContainer(TVornDateRangeContainer* container) { Add(container); }
    // The parameter is taken by value, so the caller has given up the container at the call,
    // whatever Add then does with it. The move is needed because a unique_ptr cannot be copied.
    void AddContainer(std::unique_ptr<TVornDateRangeContainer> container) { Add(std::move(container)); }
    void AddDateRange(const QString& text, TDateTime startDate, TDateTime endDate);
    // By start ascending.
    void Sort() override;
};

// The argument order is fixed: read-only base, editable base, read-only list, editable list. The
// single-value families below use the same order.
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
    // Both coordinates start at 0, so a point object that nobody has filled lies at the origin.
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

// Follows the same pattern as TVornDateRange: reads are inherited, and writes pass through
// SetInEdit.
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
    // Copies the two coordinates into a new base object, so the container does not share data with
    // the view it was built from.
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
    // The index and type conditions of GetDateRange hold here too.
    TVornFloatPointReadOnly* GetPoint(int index) const;
};

class TVornFloatPointList : public TVornList
{
    SX_VORN_CLASS(TVornFloatPointList)
public:
    using TVornList::TVornList;

    TVornFloatPointReadOnly* GetPoint(int index) const;
    // This class has no counterpart to AddDateRange, so a caller with two bare coordinates builds
    // the container first and passes it here.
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

// ---------------------------------------------------------------------------------------------------
// Single-value families

// A value object: created with its value, changed afterwards only through the list's SetValue.
template <class TValue> class TVornValueObjectOf : public TVornObject
{
public:
    // Explicit, so that a bare value is not turned into an object by accident.
    explicit TVornValueObjectOf(TValue value) : FValue(value) {}
    // Public because the list templates read it and SetValue writes it directly. They also derive
    // their value type from it with decltype, so changing its type changes the signatures of Add,
    // GetValue and IndexOfValue.
    TValue FValue;
};

// The result of the cast is dereferenced at once, so the pointer must not be null and must point
// to an object of the family.
template <class TObject> const TObject& VornValueCast(const TVornObject* value)
{
    return *CheckedCast<const TObject>(value);
}

template <class TObject> class TVornSingleValueBaseReadOnlyOf : public TVornListSingleValueBaseReadOnly
{
public:
    using TVornListSingleValueBaseReadOnly::TVornListSingleValueBaseReadOnly;
    // Uses the value type's own ==, which every family therefore needs. For Extended the match is
    // exact, and a NaN does not equal even itself.
    bool IsEqual(const TVornObject* probe, const TVornObject* value) const override
    {
        return VornValueCast<TObject>(probe).FValue == VornValueCast<TObject>(value).FValue;
    }
};

template <class TObject> class TVornSingleValueBaseOf : public TVornListSingleValueBase
{
public:
    using TVornListSingleValueBase::TVornListSingleValueBase;
    // Makes a separate object of the family's concrete class and passes its ownership to the
    // caller, so changing the copy leaves the source as it was.
    std::unique_ptr<TVornObject> CopyItem(const TVornObject* value) const override
    {
        return std::make_unique<TObject>(VornValueCast<TObject>(value).FValue);
    }
};

// Typed reads shared by the read-only and the editable view of a family.
template <class TObject, class TView> class TVornSingleValueReadsOf : public TView
{
public:
    using TView::TView;
    using TValue = decltype(TObject::FValue);

    // The explicit this-> is required: TView is a template parameter, and without it the compiler
    // would not look for GetValueObject in that base. The value is returned as a copy, so changing
    // it does not touch the list.
    TValue GetValue(int index) const { return static_cast<TObject*>(this->GetValueObject(index))->FValue; }
    // First index from start holding an equal value; -1 when none.
    int IndexOfValue(TValue value, int start = 0) const
    {
        // The search compares objects, not bare values, so the value is wrapped in a probe on the
        // stack. It exists only during this call.
        const TObject probe(value);
        return this->IndexOfObject(probe, start);
    }
};

// TTraits gives the family's default value and its compare function.
template <class TObject, class TTraits>
class TVornSingleValueListOf : public TVornSingleValueReadsOf<TObject, TVornListSingleValue>
{
public:
    using TVornSingleValueReadsOf<TObject, TVornListSingleValue>::TVornSingleValueReadsOf;
    using TValue = decltype(TObject::FValue);

    // Wraps the value in a new object and hands its ownership to AddObject. The overload for
    // several parts ends here as well: Add(3, 7) on a pair list first builds TTwoIntegers{3, 7},
    // then calls this one with a single argument, which the overload's constraint excludes.
    void Add(TValue value) { this->AddObject(std::make_unique<TObject>(value)); }
    // For values made of parts, such as a pair of integers.
    template <class... TPart>
    requires(sizeof...(TPart) > 1) void Add(TPart... parts) { Add(TValue{parts...}); }
    // Overwrites in place: no duplicate test, no re-sort, no notification.
    void SetValue(int index, TValue value)
    {
        // In a list sorted as 1, 2, 3, SetValue(0, 9) leaves 9, 2, 3 until Sort is called again.
        static_cast<TObject*>(this->GetValueObject(index))->FValue = value;
    }
    // Grows with the default value or deletes from the end.
    void SetCount(int count) override
    {
        // A negative count is treated as 0, so SetCount(-1) empties the list.
        const int target = std::max(count, 0);
        const int current = this->GetCount();
        if (target > current) {
            // The number of rounds is fixed beforehand: going from 2 to 5 calls Add three times.
            // The loop therefore ends even if an Add leaves the count unchanged.
            for (int i = current; i < target; ++i)
                Add(TTraits::Default());
        } else {
            // The count is read again in each round, so the index is that of the current last
            // item: going from 5 to 3 deletes index 4, then index 3. Items that stay keep their
            // indexes.
            while (this->GetCount() > target)
                this->Delete(this->GetCount() - 1);
        }
    }
    void Sort() override
    {
        // The order comes entirely from the traits struct. The casts are unchecked and rely on the
        // list holding only objects of its own family.
        this->SortWith([](const TVornObject* a, const TVornObject* b) {
            return TTraits::Compare(static_cast<const TObject*>(a)->FValue,
                                    static_cast<const TObject*>(b)->FValue);
        });
    }
};

// Serves value types that have < and a sensible empty value: numbers default to 0, and bool
// defaults to false, which sorts before true.
template <class TValue> struct TVornOrderedTraits {
    static TValue Default() { return TValue{}; }
    // Comparing avoids the overflow a subtraction could cause: for -2147483648 and 1 the
    // difference does not fit in qint32, while this gives -1. Values where neither is less than
    // the other give 0.
    static int Compare(TValue a, TValue b) { return a < b ? -1 : (b < a ? 1 : 0); }
};

// Has to stay an aggregate with its fields in this order, because the list's Add fills it by
// position from its arguments.
struct TTwoIntegers {
    qint32 First = 0;
    qint32 Second = 0;
    // The defaulted operator compares both fields, and IsEqual relies on it for pairs.
    bool operator==(const TTwoIntegers&) const = default;
};

struct TTwoIntegersTraits {
    static TTwoIntegers Default() { return {}; }
    static int Compare(TTwoIntegers a, TTwoIntegers b)
    {
        // The first number decides, and the second counts only on a tie: (1, 9) comes before (2,
        // 0) but after (1, 4).
        if (a.First != b.First)
            return a.First < b.First ? -1 : 1;
        return a.Second < b.Second ? -1 : (a.Second > b.Second ? 1 : 0);
    }
};

// A traits struct of its own lets SetCount fill new places with T3SNotSure, where the ordered
// traits would use the type's zero value instead.
struct TT3STraits {
    static T3S Default() { return T3SNotSure; }
    // The order follows the enumerators' integer values, so renumbering them would change how
    // these lists sort.
    static int Compare(T3S a, T3S b) { return int(a) < int(b) ? -1 : (int(a) > int(b) ? 1 : 0); }
};

// Declares the six classes of a single-value family.
#define SX_SINGLE_VALUE_FAMILY(Prefix, ValueType, Traits)                                                    \
    class Prefix##Object : public TVornValueObjectOf<ValueType>                                              \
    {                                                                                                        \
        SX_VORN_CLASS(Prefix##Object)                                                                        \
    public:                                                                                                  \
        using TVornValueObjectOf::TVornValueObjectOf;                                                        \
    };                                                                                                       \
    class Prefix##ListBaseReadOnly : public TVornSingleValueBaseReadOnlyOf<Prefix##Object>                   \
    {                                                                                                        \
        SX_VORN_CLASS(Prefix##ListBaseReadOnly)                                                              \
    public:                                                                                                  \
        using TVornSingleValueBaseReadOnlyOf::TVornSingleValueBaseReadOnlyOf;                                \
    };                                                                                                       \
    class Prefix##ListBase : public TVornSingleValueBaseOf<Prefix##Object>                                   \
    {                                                                                                        \
        SX_VORN_CLASS(Prefix##ListBase)                                                                      \
    public:                                                                                                  \
        using TVornSingleValueBaseOf::TVornSingleValueBaseOf;                                                \
    };                                                                                                       \
    class Prefix##ListReadOnly                                                                               \
        : public TVornSingleValueReadsOf<Prefix##Object, TVornListSingleValueReadOnly>                       \
    {                                                                                                        \
        SX_VORN_CLASS(Prefix##ListReadOnly)                                                                  \
    public:                                                                                                  \
        using TVornSingleValueReadsOf::TVornSingleValueReadsOf;                                              \
    };                                                                                                       \
    class Prefix##List : public TVornSingleValueListOf<Prefix##Object, Traits>                               \
    {                                                                                                        \
        SX_VORN_CLASS(Prefix##List)                                                                          \
    public:                                                                                                  \
        using TVornSingleValueListOf::TVornSingleValueListOf;                                                \
    };                                                                                                       \
    class Prefix##ListContainer                                                                              \
        : public TVornListSingleValueContainerOf<Prefix##ListBaseReadOnly, Prefix##ListBase,                 \
                                                 Prefix##ListReadOnly, Prefix##List>                         \
    {                                                                                                        \
        SX_VORN_CLASS(Prefix##ListContainer)                                                                 \
    };

// Each line declares one family, and the prefix becomes part of every class name: TInteger gives
// TIntegerObject, TIntegerList and so on. That is why TTwoIntegers can be both prefix and value
// type without a clash. A new family needs a value type with == and a traits struct with Default
// and Compare. A traits name containing a comma outside parentheses would be split into two macro
// arguments, so give it an alias first.
SX_SINGLE_VALUE_FAMILY(TInteger, qint32, TVornOrderedTraits<qint32>)
SX_SINGLE_VALUE_FAMILY(TTwoIntegers, TTwoIntegers, TTwoIntegersTraits)
SX_SINGLE_VALUE_FAMILY(TExtended, Extended, TVornOrderedTraits<Extended>)
SX_SINGLE_VALUE_FAMILY(TBoolean, bool, TVornOrderedTraits<bool>)
SX_SINGLE_VALUE_FAMILY(TT3S, T3S, TT3STraits)
