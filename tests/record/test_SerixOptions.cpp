/*
 * Checks the program options: their initial and default values, the user interface mode, the
 * choice of a watermark by shape, and the pick lists with their copying rules. Small helpers
 * convert between Qt and TStringList lists, build pick lists and fill the watermark slots. Most
 * tests create their own options or lists, so changes do not carry over; the last one looks at the
 * shared instance and leaves it unchanged. Errors are compared as text made of class name and
 * message.
 */
#include "SerixConstants.h"

#include "sxexceptions.h"

#include <QImage>
#include <gtest/gtest.h>

namespace
{
// Turns an exception into "class: message" and a normal return into "no error", so both outcomes
// can be compared as strings.
template <typename F> QString ErrorOf(F f)
{
    try {
        f();
    } catch (const Exception& e) {
        return e.ClassName() + ": " + e.Message();
    }
    return QStringLiteral("no error");
}

TStringList Strings(const QStringList& texts)
{
    TStringList list;
    for (const QString& t : texts)
        list.Add(t);
    return list;
}

QStringList Texts(const TStringList& list)
{
    QStringList texts;
    for (int i = 0; i < list.GetCount(); ++i)
        texts.append(list.GetString(i));
    return texts;
}

// The caller receives sole ownership and hands it on to the list by passing the result to Add.
std::unique_ptr<TKeyNameValues> PickList(const QString& name, bool restrict, const QStringList& values)
{
    auto list = std::make_unique<TKeyNameValues>();
    list->SetName(name);
    list->SetRestrict(restrict);
    list->SetValues(Strings(values));
    return list;
}

// Watermarks of the given sizes, in order.
void SetWatermarks(TSerixOptions& options, std::initializer_list<QSize> sizes)
{
    // The count comes first because it creates the slots that the indexes below refer to. The
    // pixels are left unset, as the tests look at size and identity alone.
    options.SetWatermarkCount(static_cast<int>(sizes.size()));
    int i = 0;
    for (const QSize& size : sizes)
        options.SetWatermark(i++, std::make_unique<QImage>(size, QImage::Format_RGB32));
}
} // namespace

// A new object holds zeros and false, so values such as the days per screen are of no use until
// SetDefaults has run.
TEST(SerixOptions, CreatedEmptyThenDefaults)
{
    TSerixOptions options;
    EXPECT_FALSE(options.GetHideComplexScores());
    EXPECT_FALSE(options.GetHideHourlyErrorBars());
    EXPECT_EQ(options.GetSerialPlotCentimetresPerDay(), 0);
    EXPECT_EQ(options.GetSerialPlotCentimetresPerReadingInterval(), 0);
    EXPECT_EQ(options.GetSerialPlotDaysPerScreen(), 0);
    EXPECT_EQ(options.GetSerialPlotDaysPerPage(), 0);
    EXPECT_EQ(options.GetSerialPlotGraphsPerPage(), 0);
    EXPECT_FALSE(options.GetSerialPlotUsePageScaling());
    EXPECT_EQ(options.GetUIMode(), uimBasic);
    EXPECT_EQ(options.GetKeyNameValues().GetCount(), 0);
    EXPECT_EQ(options.GetWatermarkCount(), 0);

    // These changes give SetDefaults something to undo. It empties the pick lists and returns the
    // mode to basic, but does not touch the watermarks.
    options.GetKeyNameValues().Add(PickList("Shift", true, {"Early", "Late"}));
    options.SetUIMode(uimResearch);
    SetWatermarks(options, {{10, 20}});
    options.SetDefaults();
    EXPECT_FALSE(options.GetHideComplexScores());
    EXPECT_TRUE(options.GetHideHourlyErrorBars());
    EXPECT_EQ(options.GetSerialPlotCentimetresPerDay(), 3.0f);
    EXPECT_EQ(options.GetSerialPlotCentimetresPerReadingInterval(), 1.0f);
    EXPECT_EQ(options.GetSerialPlotDaysPerScreen(), 7);
    EXPECT_EQ(options.GetSerialPlotDaysPerPage(), 14);
    EXPECT_EQ(options.GetSerialPlotGraphsPerPage(), 2);
    EXPECT_TRUE(options.GetSerialPlotUsePageScaling());
    EXPECT_EQ(options.GetUIMode(), uimBasic);
    EXPECT_EQ(options.GetKeyNameValues().GetCount(), 0);
    ASSERT_EQ(options.GetWatermarkCount(), 1); // left as they were
    EXPECT_EQ(options.GetWatermark(0)->size(), QSize(10, 20));
}

TEST(SerixOptions, StoredUserInterfaceModeTakesEffect)
{
    struct Case {
        TUserInterfaceMode stored;
        bool atLeast[3];
        bool atMost[3];
    };
    // The columns are basic, advanced and research, in rising order. With advanced stored, "at
    // least" holds for the first two and "at most" for the last two; both include the stored mode
    // itself.
    const Case cases[] = {
        {uimBasic, {true, false, false}, {true, true, true}},
        {uimAdvanced, {true, true, false}, {false, true, true}},
        {uimResearch, {true, true, true}, {false, false, true}},
    };
    for (const Case& c : cases) {
        TSerixOptions options;
        options.SetDefaults();
        options.SetUIMode(c.stored);
        EXPECT_EQ(options.GetUserInterfaceMode(), c.stored);
        for (int m = 0; m < UserInterfaceModeCount; ++m) {
            EXPECT_EQ(options.IsUserInterfaceModeAtLeast(TUserInterfaceMode(m)), c.atLeast[m])
                << c.stored << m;
            EXPECT_EQ(options.IsUserInterfaceModeAtMost(TUserInterfaceMode(m)), c.atMost[m]) << c.stored << m;
        }
    }
    TSerixOptions options;
    // 3 is one past the last mode. The check has to come before the assignment, since the mode
    // must still be basic after the error.
    EXPECT_EQ(ErrorOf([&] { options.SetUIMode(TUserInterfaceMode(3)); }), "ERangeError: Range check error");
    EXPECT_EQ(options.GetUIMode(), uimBasic);
}

TEST(SerixOptions, HalfScaleBitmap)
{
    TSerixOptions options;
    SetWatermarks(options, {{400, 200}, {200, 400}, {300, 300}});
    struct Case {
        int width, height, chosen;
    };
    // The picture with the nearest width to height ratio wins; the three have 2, 0.5 and 1. For
    // example, 500 / 260 is about 1.92 and picks the first, and 100 / 300 is about 0.33 and picks
    // the second. Size plays no part, so 1000 by 10 still gets the first.
    const Case cases[] = {{500, 260, 0}, {300, 300, 2}, {100, 300, 1}, {301, 300, 2}, {1000, 10, 0}};
    // Comparing addresses shows that the stored picture itself is returned, not a copy.
    for (const Case& c : cases)
        EXPECT_EQ(&options.GetHalfScaleBitmap(c.width, c.height), options.GetWatermark(c.chosen))
            << c.width << "x" << c.height;
    // A zero size is refused before a ratio is formed, which would otherwise divide by zero or
    // compare as 0.
    EXPECT_EQ(ErrorOf([&] { options.GetHalfScaleBitmap(0, 300); }),
              "Exception: Width or height 0 when trying to find aspect ratio.");

    // A tie keeps the earlier picture; empty entries are passed over.
    SetWatermarks(options, {{200, 100}, {400, 200}});
    // Raising the count from 2 to 3 adds an empty slot, which the search must skip.
    options.SetWatermarkCount(3);
    EXPECT_EQ(&options.GetHalfScaleBitmap(600, 300), options.GetWatermark(0));
    options.SetWatermark(0, nullptr);
    EXPECT_EQ(&options.GetHalfScaleBitmap(600, 300), options.GetWatermark(1));

    // Cutting the count to 1 drops the remaining picture and leaves the slot emptied above. Having
    // slots without pictures therefore gives the same error as having no slots.
    options.SetWatermarkCount(1);
    EXPECT_EQ(ErrorOf([&] { options.GetHalfScaleBitmap(300, 300); }),
              "Exception: No half scale bitmap could be found");
    options.SetWatermarkCount(0);
    EXPECT_EQ(ErrorOf([&] { options.GetHalfScaleBitmap(300, 300); }),
              "Exception: No half scale bitmap could be found");
    EXPECT_EQ(ErrorOf([&] { options.GetWatermark(0); }), "ERangeError: Range check error");
    EXPECT_EQ(ErrorOf([&] { options.SetWatermarkCount(-1); }), "ERangeError: Range check error");
}

TEST(SerixOptions, PickListValues)
{
    TKeyNameValues list;
    EXPECT_EQ(list.GetName(), "");
    EXPECT_FALSE(list.GetRestrict());
    list.AddValue("a");
    list.AddValue("b");
    list.AddValue("c");
    // The list goes from a, b, c to a, B, c, and deleting index 0 moves the rest down to B, c.
    // Index 2 is then out of range, and SetValue raises there instead of appending.
    list.SetValue(1, "B");
    list.DeleteValue(0);
    EXPECT_EQ(Texts(list.GetValues()), QStringList({"B", "c"}));
    EXPECT_EQ(list.GetValue(1), "c");
    for (int bad : {-1, 2})
        EXPECT_EQ(ErrorOf([&] { list.GetValue(bad); }),
                  "EStringListError: List index out of bounds (" + QString::number(bad) + ")");
    EXPECT_EQ(ErrorOf([&] { list.SetValue(2, "x"); }), "EStringListError: List index out of bounds (2)");
    EXPECT_EQ(ErrorOf([&] { list.DeleteValue(5); }), "EStringListError: List index out of bounds (5)");
}

TEST(SerixOptions, AssignListCopiesEveryPickList)
{
    TKeyNameValuesList source;
    source.Add(PickList("Shift", true, {"Early", "Late"}));
    source.Add(PickList("Site", false, {"North"}));

    TKeyNameValuesList target;
    target.Add(PickList("Old", false, {}));
    // Replaces the target's contents, so "Old" is gone and the count is 2 instead of 3.
    target.AssignList(source);
    ASSERT_EQ(target.GetCount(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NE(target.GetItem(i), source.GetItem(i));
        EXPECT_EQ(target.GetItem(i)->GetName(), source.GetItem(i)->GetName());
        EXPECT_EQ(target.GetItem(i)->GetRestrict(), source.GetItem(i)->GetRestrict());
        EXPECT_EQ(Texts(target.GetItem(i)->GetValues()), Texts(source.GetItem(i)->GetValues()));
    }
    // Changing name, restriction and values of the copy shows that nothing is shared, including
    // the inner list of values.
    target.GetItem(0)->SetName("Changed");
    target.GetItem(0)->SetRestrict(false);
    target.GetItem(0)->AddValue("Night");
    EXPECT_EQ(source.GetItem(0)->GetName(), "Shift");
    EXPECT_TRUE(source.GetItem(0)->GetRestrict());
    EXPECT_EQ(Texts(source.GetItem(0)->GetValues()), QStringList({"Early", "Late"}));

    // The list's own copying assignment copies as well.
    TKeyNameValuesList other;
    other.Assign(source);
    ASSERT_EQ(other.GetCount(), 2);
    // The copies are new objects that the source does not hold, so this list has to own them.
    EXPECT_TRUE(other.GetOwnsObjects());
    EXPECT_NE(other.GetItem(1), source.GetItem(1));
    EXPECT_EQ(other.GetItem(1)->GetName(), "Site");

    // Clearing the target before reading the source would lose the items here, as both are the
    // same list.
    target.AssignList(target); // onto itself keeps it
    EXPECT_EQ(target.GetCount(), 2);
    EXPECT_EQ(ErrorOf([&] { target.GetItem(2); }),
              "EVornListException: TKeyNameValuesList item 2 is not available, possible range is 0 to 1");
    target.Clear();
    // The upper limit in the message is the count less one, so an empty list reports 0 to -1.
    EXPECT_EQ(ErrorOf([&] { target.GetItem(0); }),
              "EVornListException: TKeyNameValuesList item 0 is not available, possible range is 0 to -1");
}

TEST(SerixOptions, GlobalInstance)
{
    // Both calls must give the same object, so a change made through one is seen through the
    // other.
    EXPECT_EQ(&SerixOptions(), &SerixOptions());
}
