/*
 * Sorts typed lists and checks their default items, typed reads and errors. Changes go through a
 * container's GetEditable() and reads through GetReadOnly(), so each check also shows that both
 * reach the same list. One helper covers the sorting of five item types; the second test works on
 * the containers directly.
 */
#include "vorntypedlists.h"

#include <gtest/gtest.h>

namespace
{
// TContainer appears in no parameter, so callers must name it; the nested braces of the pair case
// would not let TValue be deduced either.
template <class TContainer, class TValue> std::vector<TValue> Sorted(std::initializer_list<TValue> values)
{
    TContainer container;
    for (const TValue& v : values)
        container.GetEditable()->Add(v);
    container.GetEditable()->Sort();
    std::vector<TValue> result;
    for (int i = 0; i < container.GetCount(); ++i)
        result.push_back(container.GetReadOnly()->GetValue(i));
    return result;
}
} // namespace

TEST(TypedLists, SortOrders)
{
    // The inner parentheses keep the commas of the template arguments and braces from splitting
    // the macro's arguments.
    EXPECT_EQ((Sorted<TIntegerListContainer, qint32>({3, -1, 2, 0})), (std::vector<qint32>{-1, 0, 2, 3}));
    EXPECT_EQ((Sorted<TExtendedListContainer, Extended>({0.5L, -2.25L, 0.25L})),
              (std::vector<Extended>{-2.25L, 0.25L, 0.5L}));
    EXPECT_EQ((Sorted<TBooleanListContainer, bool>({true, false, true})),
              (std::vector<bool>{false, true, true}));
    EXPECT_EQ((Sorted<TT3SListContainer, T3S>({T3SNo, T3SYes, T3SNotSure})),
              (std::vector<T3S>{T3SNotSure, T3SYes, T3SNo}));
    // The first number decides and the second breaks ties, so {1, 4} comes before {1, 5} and both
    // before {2, 0}.
    const auto pairs = Sorted<TTwoIntegersListContainer, TTwoIntegers>({{2, 1}, {1, 5}, {2, 0}, {1, 4}});
    const std::vector<TTwoIntegers> expected = {{1, 4}, {1, 5}, {2, 0}, {2, 1}};
    EXPECT_TRUE(pairs == expected);
}

TEST(TypedLists, DefaultsAndTypedAccess)
{
    TTwoIntegersListContainer pairs;
    pairs.GetEditable()->Add(3, 4);
    // Growing from one item to two keeps {3, 4} and appends a zeroed pair.
    pairs.GetEditable()->SetCount(2);
    EXPECT_TRUE(pairs.GetReadOnly()->GetValue(0) == (TTwoIntegers{3, 4}));
    EXPECT_TRUE(pairs.GetReadOnly()->GetValue(1) == (TTwoIntegers{0, 0}));

    TT3SListContainer answers;
    answers.GetEditable()->SetCount(1);
    EXPECT_EQ(answers.GetReadOnly()->GetValue(0), T3SNotSure);
    answers.GetEditable()->SetValue(0, T3SYes);
    EXPECT_EQ(answers.GetReadOnly()->IndexOfValue(T3SYes), 0);

    TBooleanListContainer flags;
    flags.GetEditable()->SetCount(1);
    EXPECT_FALSE(flags.GetReadOnly()->GetValue(0));
    // With a count of 1, index 1 is the first one out of range.
    EXPECT_THROW(flags.GetReadOnly()->GetValue(1), EListError);

    // values of another family cannot be copied in
    TIntegerListContainer integers;
    integers.GetEditable()->Add(1);
    EXPECT_THROW(flags.GetEditable()->Assign(*integers.GetReadOnly()), EInvalidCast);
}
