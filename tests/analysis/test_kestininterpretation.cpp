/*
 * Feeds small hand-written diaries of wakings, work, bed times and readings to the interpretation
 * and checks the periods, waking readings and explanation texts that come out. Diary lines become
 * items, InterpretItems works on them with ByStart naming the shift type, and the results are then
 * looked up, mainly by sequence number. Two tests stand apart and call the pattern search and the
 * kind texts directly. The interpretation tests build a new TKestinInterpretation per diary, so no
 * result carries over from one case to the next. Dates hang on the one constant Base, which the
 * expected texts spell out.
 */
#include "sxformat.h"
#include "ukestininterpretation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <tuple>

namespace
{

// A Monday. The expected explanation texts contain 04/05/2009 to 06/05/2009 and Fortnight counts
// weekdays from here, so moving this date breaks both.
const TDateTime Base = EncodeDate(2009, 5, 4);

// Day 0 is Base itself, and the day number is simply added because a TDateTime counts in days.
// At(2, "07:00:01") is one second past seven on 06/05/2009.
TDateTime At(int day, const char* clock)
{
    // The zeros matter: with a clock such as "07:00" the scan stops after two fields and the
    // seconds keep their 0.
    int h = 0, n = 0, s = 0;
    std::sscanf(clock, "%d:%d:%d", &h, &n, &s);
    return Base + day + EncodeTime(h, n, s, 0);
}

// Lines "day hh:nn[:ss] K [value]": K is W S E B D M for the events, R for an interpreted reading.
std::vector<TKestinItem> Diary(std::initializer_list<const char*> lines)
{
    // Items keep the order of the lines, and nothing here sorts them, so a diary has to be written
    // in time order.
    std::vector<TKestinItem> items;
    for (const char* line : lines) {
        int day = 0;
        char clock[16] = {};
        char kind = 0;
        float value = 0;
        // The width 15 leaves room for the terminator in clock. The value is optional: "0 07:00 W"
        // yields 3 fields and keeps value 0, "0 07:10 R 380" yields 4.
        const int read = std::sscanf(line, "%d %15s %c %f", &day, clock, &kind, &value);
        // Not fatal: a line that cannot be read is reported with its text, and the loop still adds
        // an item for it.
        EXPECT_GE(read, 3) << line;
        TKestinItem item;
        item.Time = At(day, clock);
        item.Value = value;
        switch (kind) {
        case 'W':
            item.Kind = etWakeUp;
            break;
        case 'S':
            item.Kind = etStartWork;
            break;
        case 'E':
            item.Kind = etEndWork;
            break;
        case 'B':
            item.Kind = etGoToBed;
            break;
        case 'D':
            item.Kind = etDiscontinuity;
            break;
        case 'M':
            item.Kind = etMedication;
            break;
        // R has no case of its own and arrives here, as does a letter not listed above.
        default:
            item.Kind = etInterpretedReading;
            break;
        }
        items.push_back(item);
    }
    return items;
}

// Stands in for the caller's shift classifier and looks at the start alone; the end is ignored.
// Both upper bounds are inclusive: 11:00 is still a day shift, 11:01 an afternoon one, 18:00 still
// afternoon. What remains, from after 18:00 to before 02:00, is night. It does not return dtRest
// or dtNoData, so those types in the results come from the interpretation itself.
TDayType ByStart(TDateTime start, TDateTime)
{
    const int ms = TimeOfDayMSecs(start);
    if (ms >= HoursMinutesToMSecs(2) && ms <= HoursMinutesToMSecs(11))
        return dtDay;
    if (ms > HoursMinutesToMSecs(11) && ms <= HoursMinutesToMSecs(18))
        return dtAfternoon;
    return dtNight;
}

// Compares whole milliseconds, so rounding noise in the doubles does not decide the order, and
// items at the same time keep the order in which they were added. Fortnight needs this: its day
// worker wakes at 08:00 on Mondays and starts work at 08:00, and the waking must stay first.
void SortByTime(std::vector<TKestinItem>& items)
{
    std::stable_sort(items.begin(), items.end(), [](const TKestinItem& a, const TKestinItem& b) {
        return DateTimeToMSecs(a.Time) < DateTimeToMSecs(b.Time);
    });
}

// Times are compared as text down to the millisecond, because two computed doubles for the same
// moment can differ in their last bits. A failed check also prints a readable date.
QString Text(TDateTime t)
{
    return FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss.zzz"), t);
}

// Keeps the order in which the interpretation lists its explanations, which some tests check. The
// pointers are borrowed from k, so k must outlive the result.
std::vector<const TExplanationObject*> OfSequence(const TKestinInterpretation& k, int seq)
{
    std::vector<const TExplanationObject*> found;
    for (int i = 0; i < k.GetExplanations().GetCount(); ++i)
        if (k.GetExplanations().GetItem(i)->Sequence == seq)
            found.push_back(k.GetExplanations().GetItem(i));
    return found;
}

// Returns the first match, although a sequence number can occur several times, as 4 does in the
// fortnights. A null result is how the tests recognise a period that was left out. The pointer
// leads into k's own list and must not outlive it.
const TKestinDay* DayOfSequence(const TKestinInterpretation& k, int seq)
{
    for (const TKestinDay& d : k.GetDays())
        if (d.Sequence == seq)
            return &d;
    return nullptr;
}

} // namespace

TEST(EventPatterns, SearchOrderAndExpansion)
{
    using Call = std::tuple<int, int, int>;
    // The expected calls are (order, index, length) with the index counted from 0 in letters: (9,
    // 4, 6) in the first case covers BWSEBW, letters 4 to 9. A span may begin one place before the
    // string: (7, -1, 3) covers just the leading RW.
    struct Case {
        const char* letters;
        // Upper limit for the work letters between a waking and going to bed. With 2 a work
        // pattern is tried with one SE pair, with 4 also with two: RWSEBW has length 6, RWSESEBW
        // length 8.
        int max;
        std::vector<Call> calls;
    };
    // The calls come in rising order number. Within one order the shorter expansion goes first
    // even if it lies further back, which is why (5, 6, 6) precedes (5, 0, 8) in the second case.
    const Case cases[] = {
        // Two work days ending in bed, with the closing waking and bed.
        {"RWSEBWSEBWB", 2, {{5, 0, 6}, {6, 0, 6}, {7, -1, 3}, {9, 4, 6}}},
        // Each expansion is searched in full before the next; overlapping matches all count.
        {"RWSESEBWSEBWS", 4, {{5, 6, 6}, {5, 0, 8}, {6, 6, 6}, {6, 0, 8}, {7, -1, 3}}},
        // Without room for a pair, no work pattern is searched.
        {"RWSEBWS", 0, {{7, -1, 3}}},
        {"RWBWBWBWS", 0, {{1, 4, 4}, {2, 0, 5}, {2, 2, 5}, {3, -1, 4}}},
        {"RDBWBWDBWS", 0, {{4, 0, 5}, {8, 5, 4}, {13, 4, 4}}},
        {"RWDBWSEBWBWS", 2, {{1, 7, 4}, {8, 1, 4}, {9, 3, 6}, {11, 3, 7}, {12, 3, 8}, {13, 0, 4}}},
        {"RWSEBWD", 2, {{7, -1, 3}, {10, 0, 6}}},
    };
    for (const Case& c : cases) {
        std::vector<Call> calls;
        SearchEventPatterns(QString::fromLatin1(c.letters), c.max, [&](int order, int index, int length) {
            calls.emplace_back(order, index, length);
        });
        // Compares whole vectors, so a call that is missing, doubled or out of order fails, not
        // just a wrong one.
        EXPECT_EQ(calls, c.calls) << c.letters;
    }
}

TEST(EventPatterns, ExplanationKindTexts)
{
    // The position in this table is the kind's number, so the test pins the numbers themselves and
    // not the enum names. A new kind needs a new text here and a higher loop bound below.
    const char* texts[] = {"Complex Excluded", "Complex Created", "First day left out", "Left Out",
                           "Kept In",          "Unusually Short", "Unusually Long",     "Combination"};
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(ExplanationKindText(k), QString::fromLatin1(texts[k]));
    // 8 and -1 lie just outside the two ends of the range and must give the fallback text.
    EXPECT_EQ(ExplanationKindText(8), QStringLiteral("Type not known"));
    EXPECT_EQ(ExplanationKindText(-1), QStringLiteral("Type not known"));
}

TEST(KestinInterpretation, LettersClosingEventsAndMaxEventsToBed)
{
    TKestinInterpretation k;
    // Eight events give eleven letters: an R in front, the events themselves, and W and B for the
    // two closing events added at the end. Event i therefore stands at letter i + 1.
    k.InterpretItems(Diary({"0 07:00 W", "0 08:00 S", "0 16:00 E", "0 23:00 B", "1 07:00 W", "1 08:00 S",
                            "1 16:00 E", "1 23:00 B"}),
                     {}, ByStart);
    EXPECT_EQ(k.GetLetters(), QStringLiteral("RWSEBWSEBWB"));
    EXPECT_EQ(k.GetMaxEventsToBed(), 2);
    // The closing waking and bed come 8 and 16 hours after the last event.
    const TEventDataList& e = k.GetEventData();
    // The diary's own events have indexes 0 to 7, so 8 and 9 are the added ones. Counted from the
    // last event at 23:00 on day 1, 8 hours later is 07:00 and 16 hours later is 15:00 on day 2.
    EXPECT_EQ(Text(e.GetItem(8)->Time), Text(At(2, "07:00")));
    EXPECT_EQ(Text(e.GetItem(9)->Time), Text(At(2, "15:00")));

    // A diary without going to bed: no work pattern has room.
    TKestinInterpretation noBed;
    noBed.InterpretItems(
        Diary({"0 07:00 W", "0 08:00 S", "0 16:00 E", "1 07:00 W", "1 08:00 S", "1 16:00 E"}), {}, ByStart);
    // The closing bed is added here too, as the final B shows, but it does not raise the count.
    // The four work letters have no bed after them before the next waking.
    EXPECT_EQ(noBed.GetMaxEventsToBed(), 0);
    EXPECT_EQ(noBed.GetLetters(), QStringLiteral("RWSEWSEWB"));
}

TEST(KestinInterpretation, WakingReadingsFoundDroppedAndCreated)
{
    // Wakings after rest read at 400 (day 1) and 410 (day 5); the waking of day 4 follows work.
    TKestinInterpretation k;
    // A reading counts for a waking if it is taken within 90 minutes, the limit included, and
    // before work starts. On day 3 the 08:30 reading is 90 minutes after waking but follows the
    // 08:00 start of work, so it is passed over and a value is created instead.
    k.InterpretItems(Diary({
                         "0 07:00 W", "0 07:10 R 380", "0 23:00 B",                  // first waking
                         "1 07:00 W", "1 08:30 R 400", "1 23:00 B",                  // exactly 90 min
                         "2 07:00 W", "2 10:00 R 300", "2 23:00 B",                  // too late: none
                         "3 07:00 W", "3 08:00 S",     "3 08:30 R 200", "3 16:00 E", // after start work
                         "3 23:00 B", "4 07:00 W",     "4 07:05 R 420", "4 23:00 B", //
                         "5 07:00 W", "5 07:20 R 410", "5 23:00 B",                  //
                     }),
                     {}, ByStart);
    const TEventDataList& e = k.GetEventData();
    struct Expect {
        int day;
        bool has;
        bool created;
        float value;
    };
    // A created value is borrowed from a waking of the same kind. For day 3 the 420 of day 4 is
    // nearest in time, but that waking follows work, so the choice is between the 400 of day 1 and
    // the 410 of day 5, both two days away.
    const Expect expected[] = {
        {0, false, false, -1},                       // previous class 0: dropped, none created, no flag
        {1, true, false, 400}, {2, true, true, 400}, // nearer of 400 (1 day) and 410 (3 days)
        {3, true, true, 410},                        // equal distances to 400 and 410: the later one
        {4, true, false, 420}, {5, true, false, 410},
    };
    // Starting at -1 lets the first search find event 0; after that each search goes on behind the
    // waking just handled.
    int w = -1;
    for (const Expect& x : expected) {
        w = e.FindNextWaking(w);
        // Must be fatal, since w is used as an index on the next line.
        ASSERT_GE(w, 0);
        const TEventData& d = *e.GetItem(w);
        EXPECT_EQ(Text(d.Time), Text(At(x.day, "07:00")));
        EXPECT_EQ(d.HasWakingReading, x.has) << x.day;
        EXPECT_EQ(d.WakingReadingCreated, x.created) << x.day;
        EXPECT_FLOAT_EQ(d.WakingValue, x.value) << x.day;
        if (d.HasWakingReading) {
            ASSERT_GE(d.ReadingItemIndex, 0);
            // ReadingItemIndex counts in GetOwnItems, where created readings stand as well, so it
            // cannot be used on the diary that was passed in.
            EXPECT_EQ(k.GetOwnItems()[size_t(d.ReadingItemIndex)].Value, x.value) << x.day;
        }
    }
    EXPECT_FALSE(k.GetDidNotInterpret());
    // The created readings are interpreted readings 1 second after the waking, without source.
    const TEventData& created = *e.GetItem(e.FindNextWaking(e.FindNextWaking(e.FindNextWaking(-1))));
    const TKestinItem& item = k.GetOwnItems()[size_t(created.ReadingItemIndex)];
    EXPECT_EQ(item.Kind, etInterpretedReading);
    EXPECT_EQ(Text(item.Time), Text(At(2, "07:00:01")));
    EXPECT_EQ(item.Source, nullptr);
}

TEST(KestinInterpretation, MissingWakingAfterRestOrWork)
{
    struct Case {
        std::vector<TKestinItem> items;
        bool work, rest;
    };
    // Neither diary holds a reading, so there is no value to borrow. The flag follows the kind of
    // day before the waking: in the first diary the waking of day 1 comes after a rest day, in the
    // second after work. The very first waking has no day before it and sets neither flag.
    const Case cases[] = {
        {Diary({"0 07:00 W", "0 23:00 B", "1 07:00 W", "1 23:00 B"}), false, true},
        {Diary({"0 07:00 W", "0 08:00 S", "0 16:00 E", "0 23:00 B", "1 07:00 W"}), true, false},
    };
    for (const Case& c : cases) {
        TKestinInterpretation k;
        k.InterpretItems(c.items, {}, ByStart);
        EXPECT_TRUE(k.GetDidNotInterpret());
        EXPECT_EQ(k.GetWorkWakingMissing(), c.work);
        EXPECT_EQ(k.GetRestWakingMissing(), c.rest);
    }
}

TEST(KestinInterpretation, RestMorningAfterRestDay)
{
    struct Case {
        const char* start;
        bool day;
        int kind; // -1 none
        const char* text;
    };
    // The morning runs from the waking at 06:00 to just before work starts, so a start at 13:30
    // gives 7 hours and 29 minutes and is left out, while 13:31 gives 7 hours and 30 minutes and
    // is kept. Near this limit the decision is explained. The starts at 12:29 and 14:31 lie
    // outside that margin and are decided without a word.
    const Case cases[] = {
        {"13:31", true, ekKeptIn,
         "This period has been included in the interpretation but is only marginally long enough (7 hours "
         "and "
         "30 minutes). To be excluded it must be less than 7 hours and 30 minutes long."},
        {"13:30", false, ekLeftOut,
         "This period has NOT been included in the interpretation because it is marginally too short (7 "
         "hours "
         "and 29 minutes). To be included it must be 7 hours and 30 minutes long or more."},
        {"12:30", false, ekLeftOut,
         "This period has NOT been included in the interpretation because it is marginally too short (6 "
         "hours "
         "and 29 minutes). To be included it must be 7 hours and 30 minutes long or more."},
        {"12:29", false, -1, ""},
        {"14:31", true, -1, ""},
    };
    for (const Case& c : cases) {
        const QByteArray start = QByteArray("2 ") + c.start + " S";
        TKestinInterpretation k;
        k.InterpretItems(Diary({"0 07:00 W", "0 07:05 R 500", "0 23:00 B", "1 07:00 W", "1 07:10 R 450",
                                "1 23:00 B", "2 06:00 W", "2 06:10 R 440", start.constData(), "2 22:00 E",
                                "2 23:30 B", "3 06:00 W", "3 06:15 R 430"}),
                         {}, ByStart);
        const TKestinDay* day = DayOfSequence(k, 1);
        EXPECT_EQ(day != nullptr, c.day) << c.start;
        if (day) {
            EXPECT_EQ(day->DayType, dtRest);
            EXPECT_EQ(Text(day->StartTime), Text(At(2, "06:00")));
            EXPECT_TRUE(day->Waking.HasWakingReading);
            EXPECT_FLOAT_EQ(day->Waking.Value, 440);
        }
        const auto explanations = OfSequence(k, 1);
        if (c.kind < 0) {
            EXPECT_TRUE(explanations.empty()) << c.start;
        } else {
            // Guards the access to element 0. Being fatal, it ends the whole test and not just
            // this case.
            ASSERT_EQ(explanations.size(), 1u) << c.start;
            EXPECT_EQ(explanations[0]->Kind, c.kind);
            EXPECT_EQ(explanations[0]->Text, QString::fromLatin1(c.text));
        }
    }
}

TEST(KestinInterpretation, NoWakingReadingNamesTheStartOfWork)
{
    // The rest day of day 1 closes at a waking without reading; no rest waking can be interpolated.
    TKestinInterpretation k;
    // The reading of 400 cannot help: it belongs to a waking after work, while the waking of day 1
    // at 07:00 follows a rest day. The expected text names that waking and also the 08:00 start of
    // work, because a reading after it would not count.
    k.InterpretItems(Diary({"0 07:00 W", "0 23:00 B", "1 07:00 W", "1 08:00 S", "1 16:00 E", "1 23:00 B",
                            "2 07:00 W", "2 07:10 R 400"}),
                     {}, ByStart);
    const auto explanations = OfSequence(k, 3);
    ASSERT_EQ(explanations.size(), 1u);
    EXPECT_EQ(explanations[0]->Kind, ekLeftOut);
    EXPECT_EQ(
        explanations[0]->Text,
        QStringLiteral("This period has not been included because there is no waking reading and it was not "
                       "possible to Create one. To include this period please add a reading within 90 "
                       "minutes of 05/05/2009 07:00. This reading must be before starting work at "
                       "05/05/2009 08:00."));
    // The period is explained but not listed as a day, and the failed waking also marks the whole
    // interpretation.
    EXPECT_EQ(DayOfSequence(k, 3), nullptr);
    EXPECT_TRUE(k.GetDidNotInterpret());
}

TEST(KestinInterpretation, DayWorkerPeriod)
{
    TKestinInterpretation k;
    k.InterpretItems(
        Diary({"0 07:00 W", "0 07:10 R 500", "0 23:00 B", "1 07:00 W", "1 07:10 R 480", "1 08:00 S",
               "1 12:00 R 470", "1 16:00 E", "1 23:00 B", "2 07:00 W", "2 07:15 R 460", "2 08:00 S",
               "2 16:00 E", "2 23:00 B", "3 07:00 W", "3 07:10 R 490", "3 23:00 B"}),
        {}, ByStart);
    // The first shift's period reaches from its start of work to one second before 08:00 the next
    // day. Its waking is therefore the one that closes it, on day 2 with 460, and not the 480
    // taken before the shift began.
    const TKestinDay* work = DayOfSequence(k, 4);
    ASSERT_NE(work, nullptr);
    EXPECT_EQ(work->DayType, dtDay);
    EXPECT_EQ(Text(work->StartTime), Text(At(1, "08:00")));
    EXPECT_EQ(Text(work->EndTime), Text(At(2, "07:59:59")));
    EXPECT_TRUE(work->Waking.HasWakingReading);
    EXPECT_FALSE(work->Waking.Created);
    EXPECT_FLOAT_EQ(work->Waking.Value, 460);
    // The 470 at 12:00 and the closing 460. Readings and Events hold indexes into GetOwnItems, not
    // the items themselves.
    ASSERT_EQ(work->Readings.size(), 2u);
    EXPECT_FLOAT_EQ(k.GetOwnItems()[size_t(work->Readings.back())].Value, 460);
    // The events of the period: from its start of work to its closing waking.
    ASSERT_FALSE(work->Events.empty());
    EXPECT_EQ(k.GetOwnItems()[size_t(work->Events.front())].Kind, etStartWork);
    EXPECT_EQ(k.GetOwnItems()[size_t(work->Events.back())].Kind, etWakeUp);
}

TEST(KestinInterpretation, RestDayAfterWorkStartToBed)
{
    struct Case {
        const char* bed;
        bool day;
        int kind;
    };
    // The day boundary is day 2 08:00; the waking reading at 07:10 lies before it.
    const Case cases[] = {
        {"2 11:00 B", false, ekLeftOut}, {"2 11:29 B", false, ekLeftOut}, {"2 11:30 B", true, ekKeptIn},
        {"2 12:30 B", true, -1},         {"2 10:29 B", false, -1},
    };
    for (const Case& c : cases) {
        TKestinInterpretation k;
        k.InterpretItems(Diary({"0 07:00 W", "0 07:10 R 500", "0 23:00 B", "1 07:00 W", "1 07:10 R 480",
                                "1 08:00 S", "1 16:00 E", "1 23:00 B", "2 07:00 W", "2 07:10 R 470", c.bed,
                                "3 07:00 W", "3 07:10 R 490", "3 23:00 B", "4 07:00 W", "4 07:10 R 495"}),
                         {}, ByStart);
        EXPECT_EQ(DayOfSequence(k, 8) != nullptr, c.day) << c.bed;
        const auto explanations = OfSequence(k, 8);
        if (c.kind < 0) {
            EXPECT_TRUE(explanations.empty()) << c.bed;
            continue;
        }
        ASSERT_EQ(explanations.size(), 1u) << c.bed;
        EXPECT_EQ(explanations[0]->Kind, c.kind) << c.bed;
        // Only the phrase that says what was measured is checked here, not the durations in the
        // text.
        EXPECT_TRUE(explanations[0]->Text.contains(
            QStringLiteral("the time from the start of the period to going to bed")))
            << c.bed;
    }
}

TEST(KestinInterpretation, UnusuallyShortAtSixAndAHalfHours)
{
    // A rest period from 1 s after the 07:10 reading to the 13:40:01 reading: exactly 6.5 hours.
    TKestinInterpretation k;
    k.InterpretItems(
        Diary({"0 07:00 W", "0 07:10 R 500", "0 23:00 B", "1 07:00 W", "1 07:10 R 480", "1 10:00 B",
               "1 13:30 W", "1 13:40:01 R 470", "1 23:00 B", "2 07:00 W", "2 07:10 R 490"}),
        {}, ByStart);
    // Exactly 6 hours and 30 minutes still counts as unusually short. The test looks at the first
    // explanation and leaves room for others behind it.
    const auto explanations = OfSequence(k, 2);
    ASSERT_FALSE(explanations.empty());
    EXPECT_EQ(explanations[0]->Kind, ekUnusuallyShort);
    EXPECT_EQ(explanations[0]->Text, QStringLiteral("This period is only 6 hours and 30 minutes which is "
                                                    "unusually short."));
}

namespace
{

// The braces fill the item in field order: kind, time, value and a null source. Events take the
// default value 0.
void Add(std::vector<TKestinItem>& items, TEventType kind, TDateTime time, Single value = 0)
{
    items.push_back({kind, time, value, nullptr});
}

// Two weeks from a Monday: shifts on weekdays from `start` for `length` hours, going to bed `bedAfter`
// hours after the end of work and waking `sleep` hours later; weekend days wake at 08:00 and go to bed at
// 23:00. Readings are taken 10 minutes after waking and every 4 hours while awake.
std::vector<TKestinItem> Fortnight(double start, double length, double bedAfter, double sleep)
{
    std::vector<TKestinItem> items;
    // One hour as a fraction of a day, the unit of TDateTime.
    const double h = 1.0 / 24;
    // Adds the waking and then its readings, stopping half an hour before bed. A day worker awake
    // from 07:00 to 23:00 gets 07:10, 11:10, 15:10 and 19:10; the next step, 23:10, is past 22:30.
    auto awake = [&](TDateTime wake, TDateTime until) {
        Add(items, etWakeUp, wake);
        for (TDateTime t = wake + 10.0 / 1440; t < until - 0.5 * h; t += 4 * h)
            Add(items, etInterpretedReading, t, 450);
    };
    // Carries the next waking from one day to the following one and across the weeks, so the loops
    // must run in time order. The waking computed after the last Sunday is not added, and the
    // diary ends with going to bed.
    TDateTime wake = Base + 8 * h;
    for (int week = 0; week < 2; ++week) {
        for (int d = 0; d < 5; ++d) {
            const TDateTime s = Base + 7 * week + d + start * h;
            awake(wake, s + length * h + bedAfter * h);
            Add(items, etStartWork, s);
            Add(items, etEndWork, s + length * h);
            Add(items, etGoToBed, s + (length + bedAfter) * h);
            // For the night worker this is 22:00 plus 8, 1 and 7 hours, which is 14:00 on the next
            // day. After Friday's shift it becomes the waking of Saturday, in place of 08:00.
            wake = s + (length + bedAfter + sleep) * h;
        }
        for (int d = 5; d < 7; ++d) {
            const TDateTime bed = Base + 7 * week + d + 23 * h;
            awake(wake, bed);
            Add(items, etGoToBed, bed);
            wake = Base + 7 * week + d + 1 + 8 * h;
        }
    }
    // Needed because awake adds the readings of a whole waking time before the work events that
    // fall between them.
    SortByTime(items);
    return items;
}

} // namespace

TEST(KestinInterpretation, FortnightsOfShiftWorkers)
{
    struct Case {
        const char* name;
        double start, length, bedAfter, sleep;
        std::vector<std::pair<TDayType, int>> periods;
    };
    const auto D = dtDay, A = dtAfternoon, N = dtNight, R = dtRest;
    // Expected periods as type and sequence number, in order of time. Shifts followed by another
    // shift have 4, Friday's has 7. The night worker starts with a rest morning (6), as the first
    // shift begins at 22:00. That worker has no 8 at the weekend: 24 hours after Friday's start it
    // is 22:00 on Saturday, and bed follows after one hour, less than the 3 hours and 30 minutes
    // needed.
    const Case cases[] = {
        {"day",
         8,
         8,
         7,
         8,
         {{D, 4},
          {D, 4},
          {D, 4},
          {D, 4},
          {D, 7},
          {R, 8},
          {R, 2},
          {D, 4},
          {D, 4},
          {D, 4},
          {D, 4},
          {D, 7},
          {R, 8},
          {R, 2}}},
        {"afternoon",
         14,
         8,
         1.5,
         8.5,
         {{A, 4},
          {A, 4},
          {A, 4},
          {A, 4},
          {A, 7},
          {R, 8},
          {R, 2},
          {A, 4},
          {A, 4},
          {A, 4},
          {A, 4},
          {A, 7},
          {R, 8},
          {R, 2}}},
        {"night",
         22,
         8,
         1,
         7,
         {{R, 6},
          {N, 4},
          {N, 4},
          {N, 4},
          {N, 4},
          {N, 7},
          {R, 2},
          {R, 1},
          {N, 4},
          {N, 4},
          {N, 4},
          {N, 4},
          {N, 7},
          {R, 2}}},
    };
    for (const Case& c : cases) {
        TKestinInterpretation k;
        k.InterpretItems(Fortnight(c.start, c.length, c.bedAfter, c.sleep), {}, ByStart);
        std::vector<std::pair<TDayType, int>> periods;
        for (const TKestinDay& d : k.GetDays())
            periods.emplace_back(d.DayType, d.Sequence);
        EXPECT_EQ(periods, c.periods) << c.name;
        EXPECT_FALSE(k.GetDidNotInterpret()) << c.name;
        // Consecutive periods do not overlap once filled: each event lies in one day only.
        std::vector<int> events;
        for (const TKestinDay& d : k.GetDays())
            events.insert(events.end(), d.Events.begin(), d.Events.end());
        // Events holds item indexes. Joined over the days they must rise, and once they are sorted
        // equal indexes would be neighbours, so the two checks together show that no event is
        // shared.
        EXPECT_TRUE(std::is_sorted(events.begin(), events.end())) << c.name;
        EXPECT_EQ(std::adjacent_find(events.begin(), events.end()), events.end()) << c.name;
    }
}

TEST(KestinInterpretation, ShortRestBetweenWorkPeriods)
{
    struct Case {
        const char* start; // of the second work period, on 06/05
        bool day;
        std::vector<std::pair<int, QString>> explanations;
    };
    const QString tooShort = QStringLiteral("This period has NOT been included in the interpretation because "
                                            "it is marginally too short (%1). To be "
                                            "included it must be 9 hours and 30 minutes long or more.");
    // The suggested time lies on the other side of the limit: a start at 18:00 would make the rest
    // long enough to be included. The text for a kept rest below does the reverse with 17:00. The
    // %1 is the end of the rest, a minute before work in whole minutes.
    const QString removed = QStringLiteral(
        "This time span includes a short rest period which the interpretation has removed. If this had been "
        "included an extra complex would have resulted. To force the intepreter to Create a rest period move "
        "the "
        "start work marker and associated readings at 06/05/2009 %1 to 06/05/2009 18:00");
    const QString kept = QStringLiteral(
        "This time span includes a short rest period which the interpretation has included. If this had been "
        "excluded it would result in one less complex. To force the intepreter to exclude this rest period "
        "move "
        "the start work marker and associated readings at 06/05/2009 %1 to 06/05/2009 17:00");
    const QString marginal =
        QStringLiteral("This period has been included in the interpretation but is only marginally long "
                       "enough (9 hours and 30 "
                       "minutes). To be excluded it must be less than 9 hours and 30 minutes long.");
    // The rest is counted from 08:00, 24 hours after the first shift began, to just before the
    // next start of work. A start at 17:30 gives 9 hours and 29 minutes and is removed, 17:31
    // gives 9 hours and 30 minutes and is kept. At 19:00 the margin text is gone but the extra
    // complex is still explained; at 12:29 the rest is too short to be mentioned.
    const Case cases[] = {
        {"17:00",
         false,
         {{ekLeftOut, tooShort.arg(QStringLiteral("8 hours and 59 minutes"))},
          {ekComplexExcluded, removed.arg(QStringLiteral("16:59"))}}},
        {"17:30",
         false,
         {{ekLeftOut, tooShort.arg(QStringLiteral("9 hours and 29 minutes"))},
          {ekComplexExcluded, removed.arg(QStringLiteral("17:29"))}}},
        {"17:31", true, {{ekKeptIn, marginal}, {ekComplexCreated, kept.arg(QStringLiteral("17:30"))}}},
        {"19:00", true, {{ekComplexCreated, kept.arg(QStringLiteral("18:59"))}}},
        {"12:29", false, {}},
    };
    for (const Case& c : cases) {
        const QByteArray s = QByteArray("2 ") + c.start + " S";
        TKestinInterpretation k;
        k.InterpretItems(Diary({"0 07:00 W", "0 07:10 R 500", "0 23:00 B", "1 07:00 W", "1 07:10 R 480",
                                "1 08:00 S", "1 16:00 E", "1 23:00 B", "2 07:00 W", "2 07:10 R 470",
                                "2 12:00 R 460", s.constData(), "3 01:00 E", "3 02:00 B", "3 10:00 W",
                                "3 10:10 R 450", "3 23:00 B", "4 08:00 W", "4 08:10 R 455"}),
                         {}, ByStart);
        std::vector<std::pair<int, QString>> found;
        for (const TExplanationObject* e : OfSequence(k, 5))
            found.emplace_back(e->Kind, e->Text);
        // The order counts too: the text on the margin comes before the one on the complex.
        EXPECT_EQ(found, c.explanations) << c.start;
        const TKestinDay* day = DayOfSequence(k, 5);
        ASSERT_EQ(day != nullptr, c.day) << c.start;
        if (!day)
            continue;
        // The rest waking value of the waking after work, put 1 s after the period's first item.
        EXPECT_EQ(day->DayType, dtRest);
        EXPECT_EQ(Text(day->StartTime), Text(At(2, "08:00")));
        EXPECT_TRUE(day->HasCreatedReading);
        // The period begins after work, so it needs a rest waking value in place of the 470
        // measured that morning. 480 comes from the waking of day 1, which follows a rest day. The
        // period's first item is the 12:00 reading, hence 12:00:01 below.
        EXPECT_FLOAT_EQ(day->CreatedValue, 480);
        EXPECT_EQ(Text(day->CreatedTime), Text(At(2, "12:00:01")));
        EXPECT_TRUE(day->Waking.Created);
        EXPECT_FLOAT_EQ(day->Waking.Value, 480);
    }
}

TEST(KestinInterpretation, RestMorningBeforeTheFirstWork)
{
    const QString kept = QStringLiteral(
        "This time span includes a short rest period which the interpretation has included. If this had been "
        "excluded it would result in one less complex. To force the intepreter to exclude this rest period "
        "move "
        "the start work marker and associated readings at 04/05/2009 13:30 to 04/05/2009 13:00");
    const QString removed = QStringLiteral(
        "This time span includes a short rest period which the interpretation has removed. If this had been "
        "included an extra complex would have resulted. To force the intepreter to Create a rest period move "
        "the "
        "start work marker and associated readings at 04/05/2009 13:29 to 04/05/2009 14:00");
    struct Case {
        const char* start;
        bool day;
        std::vector<int> kinds;
        QString shortRest;
    };
    // From the waking at 06:00, a start at 13:31 leaves 7 hours and 30 minutes and the morning is
    // kept; 13:30 falls just short. At 12:00 the morning is under 6 hours and passes without an
    // explanation.
    const Case cases[] = {
        {"0 13:31 S", true, {ekKeptIn, ekComplexCreated}, kept},
        {"0 13:30 S", false, {ekLeftOut, ekComplexExcluded}, removed},
        {"0 12:00 S", false, {}, QString()},
    };
    for (const Case& c : cases) {
        TKestinInterpretation k;
        k.InterpretItems(Diary({"0 06:00 W", "0 06:05 R 500", "0 10:00 R 490", c.start, "0 21:00 E",
                                "0 23:30 B", "1 07:00 W", "1 07:10 R 470", "1 23:00 B", "2 07:00 W",
                                "2 07:10 R 480", "2 23:00 B", "3 07:00 W", "3 07:10 R 485"}),
                         {}, ByStart);
        std::vector<int> kinds;
        for (const TExplanationObject* e : OfSequence(k, 6)) {
            kinds.push_back(e->Kind);
            if (e->Kind == ekComplexCreated || e->Kind == ekComplexExcluded)
                EXPECT_EQ(e->Text, c.shortRest) << c.start;
        }
        EXPECT_EQ(kinds, c.kinds) << c.start;
        const TKestinDay* day = DayOfSequence(k, 6);
        ASSERT_EQ(day != nullptr, c.day) << c.start;
        if (day) {
            // The recorded reading of the first waking is dropped; the morning starts 1 s after the waking.
            EXPECT_EQ(Text(day->StartTime), Text(At(0, "06:00:01")));
            // The nearest waking after a rest day is that of day 2 with 480. The 470 of day 1 is
            // closer but follows work.
            EXPECT_FLOAT_EQ(day->CreatedValue, 480);
            EXPECT_EQ(Text(day->CreatedTime), Text(At(0, "10:00:01")));
        }
    }

    // No waking after a rest day anywhere: no rest waking value.
    TKestinInterpretation k;
    // The morning from 06:00 to 16:00 is long enough, so length is not the reason for leaving it
    // out. Both later wakings follow work, and the 470 and 480 read there cannot serve as rest
    // values.
    k.InterpretItems(Diary({"0 06:00 W", "0 16:00 S", "0 23:00 E", "0 23:30 B", "1 07:00 W", "1 07:10 R 470",
                            "1 16:00 S", "1 23:00 E", "1 23:30 B", "2 07:00 W", "2 07:10 R 480"}),
                     {}, ByStart);
    const auto explanations = OfSequence(k, 6);
    ASSERT_EQ(explanations.size(), 1u);
    EXPECT_EQ(explanations[0]->Kind, ekLeftOut);
    EXPECT_EQ(
        explanations[0]->Text,
        QStringLiteral("This period has been excluded because no rest waking reading could be Created. Make "
                       "sure there is at least one rest waking reading for the patient. This should be a "
                       "reading on the day after a rest day within 90 minutes of waking and before starting "
                       "work."));
}

TEST(KestinInterpretation, RestDayRemovedAndNoData)
{
    TKestinInterpretation k;
    k.InterpretItems(Diary({"0 07:00 W", "0 07:10 R 500", "0 23:00 B",     "1 07:00 W", "1 07:10 R 480",
                            "1 08:00 S", "1 16:00 E",     "1 23:00 B",     "2 07:00 W", "2 07:10 R 470",
                            "2 10:00 B", "2 14:00 W",     "2 14:10 R 460", "2 20:00 S", "3 04:00 E",
                            "3 05:00 B", "3 13:00 W",     "3 13:10 R 450", "3 15:00 D", "3 23:00 B",
                            "4 07:00 W", "4 07:10 R 455"}),
                     {}, ByStart);
    // The explanation for a removed rest day is filed under sequence 0, apart from the period
    // numbers used elsewhere in these tests.
    const auto removed = OfSequence(k, 0);
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0]->Kind, ekComplexExcluded);
    EXPECT_EQ(removed[0]->Text,
              QStringLiteral(
                  "This time span originally included a rest day which has been removed as it is "
                  "considered to be exposed from the previous day at work. This has resulted in one less "
                  "complex than might be expected. To force the intepreter to Create a rest period "
                  "either move bed marker at 06/05/2009 10:00 to 06/05/2009 12:00 or move the wake "
                  "marker and associated waking reading at 06/05/2009 14:00 to 06/05/2009 12:00"));
    EXPECT_EQ(DayOfSequence(k, 8), nullptr);
    EXPECT_TRUE(OfSequence(k, 8).empty()); // 2 hours to bed is below the margin

    // The discontinuity at 15:00 on day 3 turns the time between the two wakings into a period
    // without data. It is still listed as a day, unlike a period that is left out.
    const TKestinDay* none = DayOfSequence(k, 9);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->DayType, dtNoData);
    EXPECT_EQ(Text(none->StartTime), Text(At(3, "13:00")));
    EXPECT_EQ(Text(none->EndTime), Text(At(4, "07:00")));
    // Empty although the 13:10 reading lies inside the span. The closing waking is known as an
    // event, but its 07:10 reading is not handed on.
    EXPECT_TRUE(none->Readings.empty());
    EXPECT_TRUE(none->HasWaking);
    EXPECT_FALSE(none->Waking.HasWakingReading);
}

TEST(KestinInterpretation, UnusuallyLongPeriod)
{
    // A rest period from 1 s after the 07:10 reading to the next day's 13:10:01 reading: 30 hours.
    TKestinInterpretation k;
    // Between the wakings of day 1 and day 2 there is one bed time, at 02:00, so this stays a
    // single rest period although it covers parts of two dates. The text splits its 30 hours into
    // 1 day and 6 hours.
    k.InterpretItems(
        Diary({"0 07:00 W", "0 07:10 R 500", "0 23:00 B", "1 07:00 W", "1 07:10 R 480", "2 02:00 B",
               "2 13:00 W", "2 13:10:01 R 470", "2 23:00 B", "3 07:00 W", "3 07:10 R 490"}),
        {}, ByStart);
    const auto explanations = OfSequence(k, 2);
    ASSERT_EQ(explanations.size(), 1u);
    EXPECT_EQ(explanations[0]->Kind, ekUnusuallyLong);
    EXPECT_EQ(explanations[0]->Text, QStringLiteral("This period is encompasses 1 day and 6 hours which is "
                                                    "unusually long."));
}

TEST(KestinInterpretation, PeriodsAfterADiscontinuity)
{
    struct Case {
        std::vector<TKestinItem> items;
        int seq;
        TDateTime start, end;
    };
    // A rest day between two wakings runs from one second after the first waking reading up to the
    // second one, so neighbouring rest days do not share a reading. A morning before work ends one
    // millisecond before the start of work, which is why Text has to show milliseconds.
    const Case cases[] = {
        // D B W B W: the rest day between the two wakings after the discontinuity.
        {Diary({"0 07:00 W", "0 07:10 R 500", "0 08:00 S", "0 16:00 E", "0 18:00 D", "0 23:00 B", "1 07:00 W",
                "1 07:10 R 480", "1 23:00 B", "2 07:00 W", "2 07:10 R 470", "2 23:00 B"}),
         3, At(1, "07:10:01"), At(2, "07:10")},
        // D B W S: the morning before work; the waking follows no classified period, so its reading is
        // dropped and the morning starts 1 s after the waking.
        {Diary({"0 07:00 W", "0 07:10 R 500", "0 18:00 D", "0 23:00 B", "1 06:00 W", "1 06:10 R 480",
                "1 10:00 R 470", "1 15:00 S", "1 23:00 E", "1 23:30 B", "2 07:00 W", "2 07:10 R 470",
                "2 23:00 B", "3 07:00 W", "3 07:10 R 460", "3 23:00 B"}),
         6, At(1, "06:00:01"), At(1, "15:00") - 1.0 / MSecsPerDay},
    };
    for (const Case& c : cases) {
        TKestinInterpretation k;
        k.InterpretItems(c.items, {}, ByStart);
        const TKestinDay* day = DayOfSequence(k, c.seq);
        // Fatal because day is dereferenced below; the message names the sequence that was not
        // found.
        ASSERT_NE(day, nullptr) << c.seq;
        EXPECT_EQ(day->DayType, dtRest);
        EXPECT_EQ(Text(day->StartTime), Text(c.start)) << c.seq;
        EXPECT_EQ(Text(day->EndTime), Text(c.end)) << c.seq;
    }
}
