/*
 * Exercises the string list's duplicate modes, its case rules for text and names, and the errors
 * it raises for a bad index or an insert into a sorted list.
 */
#include "sxstringlist.h"

#include <gtest/gtest.h>

TEST(StringList, SortedDuplicatesModes)
{
    // "B" equals "b" here because case is ignored: dupIgnore drops it (2 left), dupAccept keeps it
    // (3), dupError throws and leaves 2.
    const std::tuple<TDuplicates, int, bool> cases[] = {
        {dupIgnore, 2, false}, {dupAccept, 3, false}, {dupError, 2, true}};
    for (const auto& [mode, count, raises] : cases) {
        TStringList list;
        list.SetSorted(true);
        list.SetDuplicates(mode);
        list.Add("b");
        list.Add("a");
        if (raises)
            EXPECT_THROW(list.Add("B"), EStringListError);
        else
            list.Add("B");
        EXPECT_EQ(list.GetCount(), count) << mode;
        EXPECT_EQ(list.GetString(0), "a") << mode;
    }
}

TEST(StringList, LookupsIgnoreCase)
{
    TStringList list;
    list.Add("Alpha=1");
    list.Add("beta");
    EXPECT_EQ(list.IndexOf("BETA"), 1);
    EXPECT_EQ(list.IndexOfName("alpha"), 0);
    EXPECT_EQ(list.GetValue("ALPHA"), "1");
    EXPECT_EQ(list.GetName(1), "");
    EXPECT_EQ(list.GetValueFromIndex(1), "");
    list.SetCaseSensitive(true);
    EXPECT_EQ(list.IndexOf("BETA"), -1);
    EXPECT_THROW(list.GetString(2), EStringListError);
    list.SetSorted(true);
    EXPECT_THROW(list.Insert(0, "x"), EStringListError);
}
