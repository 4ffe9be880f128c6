/*
 * Checks the conversions between states, booleans and texts, then the integer grid and small
 * arithmetic helpers. Failing calls run through one helper that turns an exception into text, so
 * class and message are compared together. Many checks are tables of cases run by a loop. The grid
 * test is one sequence: its later expectations depend on the sizes and values left by earlier
 * steps.
 */
#include "VornSysUtils.h"
#include "vorntypes.h"

#include "sxexceptions.h"

#include <gtest/gtest.h>

namespace
{
// Returns the class name and message joined by a colon, or "no error" when f returns normally, so
// a missing exception shows up as a text mismatch. Anything not derived from Exception passes
// through to the test framework.
template <typename F> QString ErrorOf(F f)
{
    try {
        f();
    } catch (const Exception& e) {
        return e.ClassName() + ": " + e.Message();
    }
    return QStringLiteral("no error");
}

// Being at namespace scope, these can be used inside the lambdas below without a capture.
const QString NS = QStringLiteral("Not Sure"), Y = QStringLiteral("Yes"), N = QStringLiteral("No"),
              V = QStringLiteral("Various");
} // namespace

TEST(VornTypes, T3SBooleans)
{
    EXPECT_EQ(BooleanToT3S(true), T3SYes);
    EXPECT_EQ(BooleanToT3S(false), T3SNo);
    EXPECT_TRUE(T3SToBoolean(T3SYes));
    EXPECT_FALSE(T3SToBoolean(T3SNo));
    EXPECT_EQ(ErrorOf([] { T3SToBoolean(T3SNotSure); }),
              "Exception: Cannot convert a value of \"Not Sure\" to a boolean value");
}

TEST(VornTypes, CombineT3S)
{
    struct Case {
        T3S a, b, expected;
    };
    // All nine combinations: No beats Not Sure, and Not Sure beats Yes, whichever side it is on.
    // This is not the sort order of the values, so neither a plain minimum nor a maximum could
    // replace it.
    const Case cases[] = {{T3SYes, T3SYes, T3SYes},
                          {T3SYes, T3SNotSure, T3SNotSure},
                          {T3SNotSure, T3SYes, T3SNotSure},
                          {T3SNotSure, T3SNotSure, T3SNotSure},
                          {T3SNotSure, T3SNo, T3SNo},
                          {T3SNo, T3SNotSure, T3SNo},
                          {T3SYes, T3SNo, T3SNo},
                          {T3SNo, T3SYes, T3SNo},
                          {T3SNo, T3SNo, T3SNo}};
    for (const Case& c : cases)
        EXPECT_EQ(CombineT3S(c.a, c.b), c.expected) << int(c.a) << "," << int(c.b);
}

TEST(VornTypes, StateTextsBothWays)
{
    // Each value goes to text and back and must return unchanged: 0 to 2 for T3S, 0 to 3 for T4S
    // and TSex.
    for (quint8 v = 0; v < 3; ++v)
        EXPECT_EQ(TextToT3S(T3SToText(T3S(v), NS, Y, N), NS, Y, N), v);
    for (quint8 v = 0; v < 4; ++v) {
        EXPECT_EQ(TextToT4S(T4SToText(T4S(v), NS, Y, N, V), NS, Y, N, V), v);
        EXPECT_EQ(TextToSex(SexToText(TSex(v))), v);
    }
    EXPECT_EQ(SexToText(sexFemale), "Female");
    EXPECT_EQ(TextToSex("Various"), sexVarious);
    // Equal texts: the lowest value wins.
    EXPECT_EQ(TextToT3S("x", "a", "x", "x"), T3SYes);
}

TEST(VornTypes, ConversionErrors)
{
    // Texts must match in full and in case, so "yes" fails against "Yes", and an empty text
    // matches none of the names. The numeric cases cast values beyond the last valid one, such as
    // 3 for T3S. std::function gives the differently typed lambdas one element type.
    const std::pair<std::function<void()>, const char*> cases[] = {
        {[] { TextToT3S("yes", NS, Y, N); }, "Exception: Error in T3S value"},
        {[] { TextToT3S("", NS, Y, N); }, "Exception: Error in T3S value"},
        {[] { T3SToText(T3S(3), NS, Y, N); }, "Exception: Error in T3S value"},
        {[] { TextToT4S("various", NS, Y, N, V); }, "Exception: Error in T4S value"},
        {[] { T4SToText(T4S(4), NS, Y, N, V); }, "Exception: Error in T4S value"},
        {[] { TextToSex("male"); }, "Exception: Error in TSex value"},
        {[] { SexToText(TSex(255)); }, "Exception: Error in TSex value"},
    };
    for (const auto& [f, expected] : cases)
        EXPECT_EQ(ErrorOf(f), QString::fromLatin1(expected));
}

TEST(VornTypes, NameLists)
{
    // AddStateNames replaces what the list held: "old" is gone, and the second call leaves four
    // names, not seven.
    QStringList list{"old"};
    AddStateNames(list, NS, Y, N);
    EXPECT_EQ(list, QStringList({NS, Y, N}));
    AddStateNames(list, "a", "b", "c", "d");
    EXPECT_EQ(list, QStringList({"a", "b", "c", "d"}));

    // AddSexNames appends instead, so "kept" stays first. The second call adds four more names to
    // the four present, which makes 8, with "Various" last because of the true argument.
    QStringList sexes{"kept"};
    AddSexNames(sexes, false);
    EXPECT_EQ(sexes, QStringList({"kept", "Unknown", "Male", "Female"}));
    AddSexNames(sexes, true);
    EXPECT_EQ(sexes.size(), 8);
    EXPECT_EQ(sexes.last(), "Various");
}

TEST(VornSysUtils, IntegerGridBoundsAndGrowth)
{
    TIntegerGrid grid;
    EXPECT_EQ(grid.GetRowCount(), 0);
    EXPECT_EQ(grid.GetColCount(), 0);
    // A new grid has no cells, so any read is out of bounds; the message gives the row before the
    // column.
    EXPECT_EQ(ErrorOf([&] { grid.GetValue(2, 3); }), "ERangeError: TIntegerGrid: Out of bounds: 2, 3");

    grid.SetRowCount(2);
    grid.SetColCount(2);
    // Fills the cells with 1, 2 in row 0 and 11, 12 in row 1, so a swapped row and column would be
    // noticed.
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
            grid.SetValue(r, c, 10 * r + c + 1);
    grid.SetRowCount(3);
    // A negative count is ignored and does not raise or empty the grid; the three rows remain, the
    // new one filled with zeros.
    grid.SetRowCount(-1);
    EXPECT_EQ(grid.GetRowCount(), 3);
    const int expected[3][2] = {{1, 2}, {11, 12}, {0, 0}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ(grid.GetValue(r, c), expected[r][c]) << r << "," << c;

    grid.SetColCount(3);
    EXPECT_EQ(grid.GetValue(1, 2), 0);
    // Shrinking to one column discards the 12 at (1, 1).
    grid.SetColCount(1);
    grid.SetColCount(2);
    EXPECT_EQ(grid.GetValue(1, 1), 0); // a cell dropped and added again starts at 0

    // The grid is now 3 by 2, so these are one step outside on each side.
    const std::pair<int, int> outside[] = {{-1, 0}, {0, -1}, {3, 0}, {0, 2}};
    for (auto [r, c] : outside) {
        // The prefix "ERangeError:" is 12 characters long; comparing just that checks the class
        // without the rest of the message.
        EXPECT_EQ(ErrorOf([&] { grid.GetValue(r, c); }).left(12), "ERangeError:") << r << "," << c;
        EXPECT_EQ(ErrorOf([&] { grid.SetValue(r, c, 1); }).left(12), "ERangeError:") << r << "," << c;
    }
}

TEST(VornSysUtils, AspectRatioOffset)
{
    // The result is the longer side divided by the shorter, minus 1, negative when the height is
    // larger: 3 by 2 gives 1.5 - 1 = 0.5, and 50 by 150 gives -(3 - 1) = -2. A square gives 0.
    const std::tuple<int, int, float> cases[] = {
        {200, 100, 1.0f}, {100, 200, -1.0f}, {100, 100, 0.0f}, {3, 2, 0.5f}, {50, 150, -2.0f}};
    for (auto [w, h, expected] : cases)
        EXPECT_FLOAT_EQ(AspectRatioOffset(w, h), expected) << w << "x" << h;
    // Single precision: 1/3 is not the double quotient.
    EXPECT_EQ(AspectRatioOffset(4, 3), 4.0f / 3.0f - 1.0f);
    // Each side is zero in turn, since either one alone must raise the error.
    for (auto [w, h] : {std::pair{0, 5}, std::pair{5, 0}})
        EXPECT_EQ(ErrorOf([&] { AspectRatioOffset(w, h); }),
                  "Exception: Width or height 0 when trying to find aspect ratio.");
}

TEST(VornSysUtils, SmallConversions)
{
    EXPECT_EQ(BooleanToInt(true), 1);
    EXPECT_EQ(BooleanToInt(false), 0);
    // Any nonzero number counts as true, negative ones included.
    EXPECT_TRUE(IntToBoolean(-7));
    EXPECT_FALSE(IntToBoolean(0));
    EXPECT_DOUBLE_EQ(double(InchesToCm(2)), 5.08);
    EXPECT_DOUBLE_EQ(double(CmToInches(5.08L)), 2.0);
    // The whole rectangle moves and keeps its size; QRect::setTopLeft would instead hold the
    // opposite corner and resize it.
    const QRect moved = MoveRectTo(QRect(QPoint(10, 20), QSize(30, 40)), -5, 7);
    EXPECT_EQ(moved.topLeft(), QPoint(-5, 7));
    EXPECT_EQ(moved.size(), QSize(30, 40));
}
