#include "udaysteps.h"

#include <gtest/gtest.h>

namespace
{

// R rest, D day, A afternoon, N night, W work, - no data.
std::vector<TDayType> Types(const char* letters)
{
    std::vector<TDayType> types;
    for (const char* c = letters; *c; ++c)
        switch (*c) {
        case 'R':
            types.push_back(dtRest);
            break;
        case 'D':
            types.push_back(dtDay);
            break;
        case 'A':
            types.push_back(dtAfternoon);
            break;
        case 'N':
            types.push_back(dtNight);
            break;
        case 'W':
            types.push_back(dtWork);
            break;
        default:
            types.push_back(dtNoData);
            break;
        }
    return types;
}

} // namespace

TEST(DaySteps, Curbs)
{
    struct Case {
        const char* days;
        TDayCurbTest test;
        TDayCurbDirection direction;
        int limit;
        std::vector<int> removed;
    };
    const Case cases[] = {
        {"RRRDRRRR", ctRest, cdForward, 2, {2, 6, 7}},  // leaves R R D R R
        {"RRRDRRRR", ctRest, cdBackward, 2, {0, 4, 5}}, // the last two of each run stay
        {"D-D", ctDayShift, cdForward, 1, {}},          // the no-data day ends the run
        {"DD-D", ctDayShift, cdForward, 1, {1}},
        {"DRDADNRW", ctWork, cdWhole, 3, {4, 5, 7}}, // the first three work days of the record
        {"RDRRR-R", ctRest, cdWhole, 2, {3, 4, 6}},
        {"DANWR", ctWork, cdForward, 0, {0, 1, 2, 3}}, // limit 0 removes every passing day
        {"DANWDAR", ctWork, cdBackward, 2, {0, 1, 2, 3}},
        {"AAADAA", ctAfternoonShift, cdForward, 2, {2}},
        {"NNNDNNN", ctNightShift, cdForward, 1, {1, 2, 5, 6}},
        {"", ctRest, cdForward, 1, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CurbDeletions(Types(c.days), c.test, c.direction, c.limit), c.removed) << c.days;
}

TEST(DaySteps, LeftTrimAndFewReadings)
{
    // A rest run of 9 loses its first 2, one of 6 is untouched, one of 7 (the long-off length) loses 2.
    EXPECT_EQ(LeftTrimDeletions(Types("RRRRRRRRRDRRRRRRDRRRRRRR"), 7, 2), (std::vector<int>{0, 1, 17, 18}));
    EXPECT_EQ(LeftTrimDeletions(Types("RRRD"), 2, 5), (std::vector<int>{0, 1, 2})); // whole run
    EXPECT_EQ(LeftTrimDeletions(Types("RRRRRRRRR"), 7, 0), std::vector<int>{});
    EXPECT_EQ(FewReadingsDeletions({3, 4, 0, 5}, 4), (std::vector<int>{0, 2}));
}

TEST(DaySteps, WakeBedSpans)
{
    using Spans = std::vector<std::pair<int, int>>;
    // Readings before the first waking and a last waking without bed are in no span.
    const std::vector<TEventType> kinds = {etInterpretedReading,
                                           etWakeUp,
                                           etInterpretedReading,
                                           etStartWork,
                                           etEndWork,
                                           etGoToBed,
                                           etInterpretedReading,
                                           etGoToBed,
                                           etWakeUp,
                                           etWakeUp,
                                           etGoToBed,
                                           etWakeUp,
                                           etInterpretedReading};
    EXPECT_EQ(WakeBedSpans(kinds), (Spans{{1, 5}, {8, 10}}));
    EXPECT_EQ(WakeBedSpans({etGoToBed, etWakeUp}), Spans{});
}
