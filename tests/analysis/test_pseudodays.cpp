/*
 * Checks how the events, readings and comments of a record become one day per calendar date, and
 * what can be read from those days afterwards. Most tests fill a TTestRecord, fit the settings to
 * it with SetInterpretation and then build; Built bundles these steps for the raw days, while
 * ExplainedDay runs a full Interpret for the text tests. A day keeps its recorded events apart
 * from the items left after exclusions, and several tests compare the two. The last test formats
 * dates and times without a record.
 */
#include "interpretedrecord.h"
#include "sdfexceptions.h"
#include "sxformat.h"
#include "uPseudoDays.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{

// A TDateTime is a floating-point count of days, so the same clock time has a different rounding
// error on different dates. Repeating the boundary cases on distant dates shows up a comparison
// that holds on one date by luck.
const TDateTime Dates[] = {EncodeDate(2007, 1, 1), EncodeDate(2014, 6, 15), EncodeDate(2023, 12, 31)};

// Builds the raw days of a record under plain settings, changed by `configure` after fitting.
struct Built {
    TInterpreter interpreter;
    TInterpretationContainer settings;
    TPseudoDayListReadOnly* days = nullptr;

    // The order matters: SetInterpretation must come first, because configure changes the settings
    // held by the interpreter, and BuildPseudoDays last, so that those changes affect the days. An
    // omitted configure is an empty function, which tests as false and is skipped.
    Built(const TTestRecord& record, const std::function<void(TInterpretation&)>& configure = {})
    {
        PlainSettings(*settings.GetInterpretation());
        interpreter.SetInterpretation(*settings.GetReadOnly(), record);
        if (configure)
            configure(*interpreter.GetInterpretation());
        interpreter.BuildPseudoDays(record);
        days = interpreter.GetRawDays();
    }
    const TPseudoDayReadOnly& Day(int i) const { return *days->GetPseudoDay(i); }
};

TEST(PseudoDayTypes, ShiftKindsByStartAndEndOnSeveralDates)
{
    struct Case {
        const char* start; // nullptr: none
        const char* end;   // nullptr: none
        int endDayOffset;  // the end's date after the start's
        TDayType expected;
    };
    // A start alone gives a day shift from 02:00 to 11:00, an afternoon from 11:01 to 18:00 and a
    // night otherwise. An end alone gives a day from 12:00 to 19:00, an afternoon for 19:30 and
    // 23:00, and a night for 23:30 and 11:59. With both, the start decides, except that an
    // afternoon start becomes a night when the end reaches 03:00 on the next date: 18:00 to 02:59
    // is an afternoon, 15:00 to 03:00 a night, yet 11:00 to 03:00 stays a day.
    const Case cases[] = {
        {"02:00", nullptr, 0, dtDay},       {"11:00", nullptr, 0, dtDay},
        {"11:01", nullptr, 0, dtAfternoon}, {"18:00", nullptr, 0, dtAfternoon},
        {"18:01", nullptr, 0, dtNight},     {"01:59", nullptr, 0, dtNight},
        {nullptr, "12:00", 0, dtDay},       {nullptr, "19:00", 0, dtDay},
        {nullptr, "19:30", 0, dtAfternoon}, {nullptr, "23:00", 0, dtAfternoon},
        {nullptr, "23:30", 0, dtNight},     {nullptr, "11:59", 0, dtNight},
        {"15:00", "01:30", 1, dtAfternoon}, {"15:00", "03:00", 1, dtNight},
        {"15:00", "23:30", 0, dtAfternoon}, {"18:00", "02:59", 1, dtAfternoon},
        {"11:00", "03:00", 1, dtDay},       {"18:01", "03:00", 1, dtNight},
        {"12:00", "11:00", 2, dtNight},
    };
    for (TDateTime date : Dates) {
        for (const Case& c : cases) {
            TTestRecord record;
            // -1 stands for a time that is absent.
            const TDateTime start = c.start ? At(date, c.start) : -1;
            const TDateTime end = c.end ? At(date + c.endDayOffset, c.end) : -1;
            EXPECT_EQ(DecideDayType(start, end, -1), c.expected)
                << DateToText(date).toStdString() << " " << (c.start ? c.start : "-") << " "
                << (c.end ? c.end : "-");
            // The same through a built day, where the events are the day's items.
            if (c.endDayOffset == 0) {
                // Rows that end on a later date are left out here, because the end would belong to
                // another built day and Day(0) would hold the start alone.
                if (c.start)
                    record.StartWork(start);
                if (c.end)
                    record.Event(etEndWork, end);
                Built built(record);
                EXPECT_EQ(built.Day(0).GetDayType(), c.expected)
                    << DateToText(date).toStdString() << " built";
            }
        }
    }
    // Without any times the result is Rest. A third time gives No Data even beside a complete
    // 08:00 to 16:00 shift.
    EXPECT_EQ(DecideDayType(-1, -1, -1), dtRest);
    EXPECT_EQ(DecideDayType(At(Dates[0], "08:00"), At(Dates[0], "16:00"), At(Dates[0], "20:00")), dtNoData);
}

TEST(PseudoDayBuild, EmptyRecordKeepsTheSettings)
{
    TTestRecord record;
    // The reading type and limits must reach the list itself, as there is no day from which they
    // could be read.
    Built built(record, [](TInterpretation& s) { s.SetReadingType(rtFEV1); });
    EXPECT_EQ(built.days->GetCount(), 0);
    EXPECT_EQ(built.days->GetReadingType(), rtFEV1);
    EXPECT_FLOAT_EQ(built.days->GetPredictedValue(), 4);
    EXPECT_FLOAT_EQ(built.days->GetLowerLimit(), 3);
    EXPECT_FLOAT_EQ(built.days->GetUpperLimit(), 5);
}

TEST(PseudoDayBuild, OneDayPerDateWithTypesAndTimes)
{
    const TDateTime first = EncodeDate(2014, 6, 1);
    TTestRecord record;
    record.Reading(At(first, "08:00"), 400);        // readings only: No Data
    record.Event(etWakeUp, At(first + 3, "07:00")); // a waking and readings: Rest
    record.Reading(At(first + 3, "10:00"), 410);
    record.Event(etGoToBed, At(first + 3, "23:00"));
    Built built(record);
    // Stops the test on a wrong count, so that the loop below does not ask for days that are not
    // there.
    ASSERT_EQ(built.days->GetCount(), 4);
    // The record has items on the first and fourth dates alone. The two dates between them still
    // become days, empty and typed No Data, so an index in the list equals the number of dates
    // since the first.
    const TDayType types[] = {dtNoData, dtNoData, dtNoData, dtRest};
    for (int d = 0; d < 4; ++d) {
        const TPseudoDayReadOnly& day = built.Day(d);
        EXPECT_EQ(day.GetDayType(), types[d]) << d;
        EXPECT_EQ(DateTimeToMSecs(day.GetStartTime()), DateTimeToMSecs(first + d)) << d;
        // A day ends one millisecond before the next begins. Comparing whole milliseconds avoids
        // the rounding errors of floating-point dates.
        EXPECT_EQ(DateTimeToMSecs(day.GetEndTime()), DateTimeToMSecs(first + d + 1) - 1) << d;
    }
    EXPECT_EQ(built.Day(1).GetItemCount(), 0);
    EXPECT_EQ(built.Day(1).GetWakings().GetCount(), 0);
    // The waking, the reading and going to bed are items in time order, which puts the reading at
    // index 1. It is not a recorded event, so that list holds two entries.
    EXPECT_EQ(built.Day(3).GetItemCount(), 3);
    EXPECT_EQ(built.Day(3).GetItems()->GetTimelineItem(1)->GetKind(), etInterpretedReading);
    EXPECT_EQ(built.Day(3).GetRecordEvents()->GetCount(), 2);
}

TEST(PseudoDayBuild, ExcludedExposureDropsItsShiftFromTheItemsOnly)
{
    const TDateTime date = Dates[1];
    TTestRecord record;
    record.Event(etWakeUp, At(date, "06:00"));
    record.StartWork(At(date, "08:00"), 1); // the excluded exposure
    record.Event(etEndWork, At(date, "16:00"));
    record.Event(etGoToBed, At(date, "23:00"));
    Built built(record);
    const TPseudoDayReadOnly& day = built.Day(0);
    // The recorded list keeps all four events, and with them the day shift. The items lose both
    // the start and its end; had the 16:00 end stayed behind, it would make this a day shift by
    // itself instead of Rest.
    EXPECT_EQ(day.GetRecordEvents()->GetCount(), 4);
    EXPECT_EQ(day.GetRecordedDayType(), dtDay);
    EXPECT_EQ(day.GetItemCount(), 2);
    EXPECT_EQ(day.GetDayType(), dtRest);
}

TEST(PseudoDayBuild, DroppedStartDropsTheNextEndAcrossDays)
{
    const TDateTime date = Dates[0];
    TTestRecord record;
    record.Event(etWakeUp, At(date, "06:00"));
    record.StartWork(At(date, "22:00"), 1);
    // This end carries no exposure of its own, so the build must remember over midnight that its
    // start was dropped. If it were kept, the second day would have two items and an end at 06:00
    // alone would type it as Night, which is what the recorded type still shows.
    record.Event(etEndWork, At(date + 1, "06:00"));
    record.Event(etGoToBed, At(date + 1, "09:00"));
    Built built(record);
    ASSERT_EQ(built.days->GetCount(), 2);
    EXPECT_EQ(built.Day(0).GetDayType(), dtRest);
    EXPECT_EQ(built.Day(0).GetRecordedDayType(), dtNight);
    EXPECT_EQ(built.Day(1).GetItemCount(), 1);
    EXPECT_EQ(built.Day(1).GetDayType(), dtRest);
    EXPECT_EQ(built.Day(1).GetRecordedDayType(), dtNight);
}

TEST(PseudoDayBuild, AStartWorkOutsideTheExposuresRaisesTheListError)
{
    TTestRecord record;
    record.StartWork(At(Dates[0], "08:00"), 7);
    TInterpreter interpreter;
    TInterpretationContainer settings;
    PlainSettings(*settings.GetInterpretation());
    // Fitting the settings stands outside the expectation: it must succeed with exposure 7 in the
    // record, and the error must come from the build.
    interpreter.SetInterpretation(*settings.GetReadOnly(), record);
    EXPECT_THROW(interpreter.BuildPseudoDays(record), EListError);
}

TEST(PseudoDayBuild, WakingReadingsAndWorkBeforeThem)
{
    struct Case {
        const char* name;
        const char* reading;
        const char* start; // a Start Work before the reading, or nullptr
        const char* end;   // an End Work between, or nullptr
        bool hasReading;
        T3S afterStart;
    };
    // A reading belongs to the waking if taken less than 90 minutes after it: from 06:00, 07:29
    // counts and 07:30 does not. It is marked as taken after starting work just when a shift is
    // open at that moment, so 06:30 to 07:20 gives yes, while a shift already ended at 06:40 gives
    // no.
    const Case cases[] = {
        {"89 minutes", "07:29", nullptr, nullptr, true, T3SNo},
        {"90 minutes", "07:30", nullptr, nullptr, false, T3SNo},
        {"after starting work", "07:20", "06:30", nullptr, true, T3SYes},
        {"after a whole shift", "07:20", "06:10", "06:40", true, T3SNo},
    };
    for (TDateTime date : Dates) {
        for (const Case& c : cases) {
            TTestRecord record;
            record.Event(etWakeUp, At(date, "06:00"));
            if (c.start)
                record.StartWork(At(date, c.start));
            if (c.end)
                record.Event(etEndWork, At(date, c.end));
            record.Reading(At(date, c.reading), 444);
            Built built(record);
            const TPseudoDayReadOnly& day = built.Day(0);
            ASSERT_EQ(day.GetWakings().GetCount(), 1) << c.name;
            const TWaking* waking = day.GetWakings().GetWaking(0);
            EXPECT_EQ(waking->GetHasWakingReading(), c.hasReading)
                << c.name << " " << DateToText(date).toStdString();
            EXPECT_EQ(waking->GetWakeUpIndex(), 0);
            if (c.hasReading) {
                // The reading is the latest entry in each case, so its index is 1 after the waking
                // alone, 2 after a start as well and 3 after a whole shift.
                EXPECT_EQ(waking->GetReadingIndex(), day.GetItemCount() - 1) << c.name;
                EXPECT_EQ(waking->GetHowObtained(), wsRecorded);
                EXPECT_FLOAT_EQ(waking->GetReadingValue(), 444);
                EXPECT_EQ(waking->GetTakenAfterStartWork(), c.afterStart) << c.name;
                EXPECT_TRUE(day.IsWakingReading(waking->GetReadingIndex()));
            } else {
                EXPECT_EQ(waking->GetReadingIndex(), -1);
                EXPECT_TRUE(day.HasWakingWithoutReading());
                // The waking itself stores -1 for no reading, so a plain comparison of indices
                // would wrongly match here.
                EXPECT_FALSE(day.IsWakingReading(-1));
            }
        }
    }
}

TEST(PseudoDayBuild, ExclusionsOfReadingsFollowTheSwitchesAndDeletedComments)
{
    const TDateTime date = Dates[1];
    struct Case {
        const char* name;
        bool ranges, marked;
        bool deletedComment;
        int readingsLeft;
    };
    // The 07:00 reading is marked bad and the 12:00 one lies within the comment from 11:00 to
    // 13:00, so each switch removes one of the three and both together leave 18:00 alone. A
    // deleted comment removes nothing, even with its switch on.
    const Case cases[] = {
        {"no switch", false, false, false, 3},
        {"marked readings", false, true, false, 2},
        {"marked ranges", true, false, false, 2},
        {"both", true, true, false, 1},
        {"deleted comment does not act", true, false, true, 3},
    };
    for (const Case& c : cases) {
        TTestRecord record;
        record.Event(etWakeUp, At(date, "06:00"));
        record.Reading(At(date, "07:00"), 400, 3, rsCheckedAndBad);
        record.Reading(At(date, "12:00"), 410);
        record.Reading(At(date, "18:00"), 420);
        record.Event(etGoToBed, At(date, "23:00"));
        // The last two arguments say whether the comment excludes readings and whether it has been
        // deleted.
        record.Comment(At(date, "11:00"), At(date, "13:00"), QStringLiteral("Away"), true, c.deletedComment);
        Built built(record, [&](TInterpretation& s) {
            s.SetExcludeMarkedRanges(c.ranges);
            s.SetExcludeMarkedReadings(c.marked);
        });
        const TPseudoDayReadOnly& day = built.Day(0);
        EXPECT_EQ(day.GetItems()->GetReadingCount(), c.readingsLeft) << c.name;
        EXPECT_EQ(day.GetReadingsExcluded(), c.readingsLeft < 3) << c.name;
    }
}

TEST(PseudoDayBuild, BuildingTwiceGivesEqualDaysAndCollectingIsAfresh)
{
    TTestRecord record;
    for (int d = 0; d < 3; ++d) {
        record.Event(etWakeUp, At(Dates[0] + d, "06:00"));
        record.Reading(At(Dates[0] + d, "06:30"), 400 + d);
        record.StartWork(At(Dates[0] + d, "08:00"));
        record.Event(etEndWork, At(Dates[0] + d, "16:00"));
        record.Event(etGoToBed, At(Dates[0] + d, "22:00"));
    }
    Built once(record);
    Built twice(record);
    EXPECT_TRUE(once.days->SameItems(*twice.days));
    // The days pointer taken before this rebuild is read again below, so the list must be refilled
    // in place and not added to or replaced by another object.
    once.interpreter.BuildPseudoDays(record);
    EXPECT_TRUE(once.days->SameItems(*twice.days));

    once.days->CollectItems();
    // Collecting again must start from empty lists. Three days of five items give 15, or 12
    // without the readings; appending would double both.
    once.days->CollectItems();
    EXPECT_EQ(once.days->GetAllItems()->GetCount(), 15);
    EXPECT_EQ(once.days->GetAllRecordEvents()->GetCount(), 12);
    EXPECT_EQ(once.days->GetAllItems()->GetTimelineItem(1)->GetKind(), etInterpretedReading);
    EXPECT_EQ(once.days->CountShiftKinds(), 1);

    // A day that differs in one field is no longer equal.
    TPseudoDayContainer copy(*once.days->GetPseudoDay(1));
    // The copy has to equal its source first, otherwise the inequality below would not prove that
    // the sequence is part of the comparison.
    EXPECT_TRUE(copy.GetReadOnly()->SameAs(*once.days->GetPseudoDay(1)));
    copy.GetDay()->SetSequence(4);
    EXPECT_FALSE(copy.GetReadOnly()->SameAs(*once.days->GetPseudoDay(1)));
}

TEST(PseudoDayBuild, ARecordOverAHundredYearsIsRefused)
{
    TTestRecord record;
    record.Reading(At(EncodeDate(1910, 1, 1), "08:00"), 400);
    // These dates lie 36,949 days apart, beyond the span that is accepted.
    record.Reading(At(EncodeDate(2011, 3, 1), "08:00"), 400);
    TInterpreter interpreter;
    try {
        interpreter.BuildPseudoDays(record);
        FAIL() << "no refusal";
    } catch (const EInterpretationError& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("TInterpreter.BuildPseudoDays: the record spans more than 100 years, "
                                 "from 01/01/1910 to 01/03/2011; check the dates of its first and "
                                 "last items"));
    }
    // 36,600 days apart is still a record.
    TTestRecord longest;
    longest.Reading(At(EncodeDate(1910, 1, 1), "08:00"), 400);
    longest.Reading(At(EncodeDate(1910, 1, 1) + 36600, "08:00"), 400);
    // Uses the interpreter that has just refused a record, so a refusal must leave it able to
    // build. Both end dates count, which makes 36,601 days from a distance of 36,600.
    interpreter.BuildPseudoDays(longest);
    EXPECT_EQ(interpreter.GetRawDays()->GetCount(), 36601);
}

TEST(PseudoDayLists, FindNextItemAcrossDays)
{
    TTestRecord record;
    record.StartWork(At(Dates[0], "08:00"));
    record.Event(etEndWork, At(Dates[0], "16:00"));
    record.Event(etWakeUp, At(Dates[0] + 2, "07:00"));
    record.StartWork(At(Dates[0] + 2, "09:00"));
    Built built(record);
    // The position is passed in and updated in place. Item -1 means before the first item, so the
    // search can find item 0 of day 0.
    int day = 0, item = -1;
    const TEventTypes starts{etStartWork};
    // The second call passes over the end of work and the empty middle day, and finds the start
    // behind the waking on day 2. With no further start, both numbers become -1.
    const std::pair<int, int> expected[] = {{0, 0}, {2, 1}, {-1, -1}};
    for (const auto& [d, i] : expected) {
        built.days->FindNextItemAcrossDays(starts, day, item);
        EXPECT_EQ(day, d);
        EXPECT_EQ(item, i);
    }
}

// A worked day for the explanation texts: wake-up, waking reading, a shift with one reading in it and
// one marked reading, bed; a comment over the day.
struct ExplainedDay : ::testing::Test {
    const TDateTime date = EncodeDate(2014, 6, 15);
    TTestRecord record;
    TInterpreter interpreter;
    TInterpretationContainer settings;

    void SetUp() override
    {
        record.Event(etWakeUp, At(date, "06:30"));
        record.Reading(At(date, "06:45"), 450);
        record.StartWork(At(date, "08:00"));
        // The reading is marked suspect, not bad, so it stays among the items when marked readings
        // are excluded; the 13:00 one does not. That leaves waking 0, reading 1, start 2, reading
        // 3, end 4 and bed 5, the indices used by the tests below.
        record.Reading(At(date, "12:00"), 480)
            ->SetComment(rsCheckedAndSuspect, QStringLiteral("u"), QStringLiteral("cough"));
        record.Reading(At(date, "13:00"), 470, 3, rsCheckedAndBad);
        record.Event(etEndWork, At(date, "16:00"));
        record.Event(etGoToBed, At(date, "23:00"));
        record.Comment(date, date + 1, QStringLiteral("Felt unwell"), false);
        record.Comment(date, date + 1, QStringLiteral("Gone"), true, true);
        PlainSettings(*settings.GetInterpretation());
        settings.GetInterpretation()->SetExcludeMarkedReadings(true);
        // The record must be complete by now, as the settings are fitted to it here and
        // interpreted with it on the next line.
        interpreter.SetInterpretation(*settings.GetReadOnly(), record);
        interpreter.Interpret(record, nullptr);
    }
    // Fetches the day anew on each call, so after another Interpret it gives the new first day.
    const TPseudoDayReadOnly& Day() const { return *interpreter.GetPseudoDays()->GetPseudoDay(0); }
};

TEST_F(ExplainedDay, DayExplanationTexts)
{
    // The sentence about exclusions comes from the 13:00 reading, which is marked bad. Paragraphs
    // are separated by two carriage returns.
    const QString body = QStringLiteral("Patient worked a day shift.\r\rSome / All readings excluded.\r\r");
    EXPECT_EQ(interpreter.GetPseudoDays()->GetDayExplanation(0),
              QStringLiteral("15 June 2014.\r\r") + body +
                  QStringLiteral("Wake up at 6:30 am, Recorded waking reading of 450 taken at 6:45 am."
                                 "\r\rFelt unwell"));
    // Compared with the list's text above, the flags put the date before each time, replace the
    // title with the day's bounds and add the sequence and 252 paragraphs. The upper bound reads
    // 11:59 pm because the day ends one millisecond before midnight.
    EXPECT_EQ(
        Day().GetExplanation(efDayInterpreted | efTwoFiveTwo, rtPEF),
        QStringLiteral("15 June 12:00 am - 15 June 11:59 pm.\r\r") + body +
            QStringLiteral("Wake up at 15 June 6:30 am, Recorded waking reading of 450 taken at 15 June "
                           "6:45 am.\r\rDay Interpreted using sequence 0.\r\r252 Manipulated from a 0 day "
                           "work period.\r\rFelt unwell"));
    // A day index outside the list gives an empty text, not an exception.
    EXPECT_EQ(interpreter.GetPseudoDays()->GetDayExplanation(1), QString());
    EXPECT_EQ(Day().GetComments()->GetCount(), 1) << "the deleted comment is not attached";
}

TEST_F(ExplainedDay, ExplanationsReadStaleIndicesThroughBoundsChecks)
{
    // Works on a copy, because the interpreted day can be reached for reading alone.
    TPseudoDayContainer copy(Day());
    TWaking* waking = copy.GetDay()->GetEditableWakings().GetWaking(0);
    // Neither 40 nor -7 is a valid item index. The text below still shows 6:30, 450 and 6:45, so
    // it must come from the values stored in the waking and not from a lookup by index.
    waking->SetWakeUpIndex(40);
    waking->SetReadingIndex(-7);
    waking->SetTakenAfterStartWork(T3SNotSure);
    waking->SetHowObtained(wsCreated);
    const QString text = copy.GetReadOnly()->GetExplanation(0, rtPEF);
    EXPECT_TRUE(text.contains(QStringLiteral("Wake up at 6:30 am, Created waking reading of 450 taken at "
                                             "6:45 am which might have been taken after "
                                             "starting work.")))
        << text.toStdString();
    // Reads the values again through the indices; one that points at no item gives 0 instead of
    // failing.
    copy.GetDay()->RefreshWakingValues();
    EXPECT_FLOAT_EQ(waking->GetReadingValue(), 0);

    // A reading without events does not count as recorded data, so the day is No Data despite its
    // 300, and the text says so.
    TTestRecord empty;
    empty.Reading(At(date, "09:00"), 300);
    interpreter.Interpret(empty, nullptr);
    EXPECT_EQ(Day().GetExplanation(0, rtPEF),
              QStringLiteral("15 June 2014.\r\rPatient recorded no data.\r\rPatient did not wake up today."));
}

TEST_F(ExplainedDay, ReadingExplanations)
{
    const TPseudoDayListReadOnly& days = *interpreter.GetPseudoDays();
    struct Case {
        int day, item;
        bool withTime;
        const char* text;
        bool notable;
    };
    // The 480 is at work because it falls between 08:00 and 16:00, and its own comment follows
    // after a full stop. The 450 was taken before the shift and is named as the waking reading
    // instead.
    const Case cases[] = {
        {0, 1, true, "450, 15 June 6:45 am, this is a waking reading", true},
        {0, 1, false, "450, this is a waking reading", true},
        {0, 3, true, "480, 15 June 12:00 pm, at work. cough", true},
        {0, 0, true, "", false}, // not a reading
        {0, 9, true, "", false}, // outside the items
        {3, 1, true, "", false}, // outside the days
        {-1, 1, true, "", false},
    };
    for (const Case& c : cases) {
        // A wrong day, a wrong item or an item that is not a reading gives an empty text that is
        // not notable, so callers can ask about a position without checking it first.
        const TReadingExplanation e = days.GetReadingExplanation(c.day, c.item, c.withTime);
        EXPECT_EQ(e.Text, QString::fromUtf8(c.text)) << c.day << " " << c.item;
        EXPECT_EQ(e.Notable, c.notable) << c.day << " " << c.item;
    }
}

TEST(PseudoDayComments, OverlapIncludesTheBoundsAndExcludingCommentsMarkTheDay)
{
    const TDateTime date = Dates[2];
    struct Case {
        TDateTime from, to;
        bool attached;
    };
    // The day runs from midnight to one millisecond before the next, and touching either bound is
    // enough to overlap. The last row begins one millisecond after the day's end and is therefore
    // not attached.
    const Case cases[] = {
        {date - 3, date - 1, false},
        {date - 3, date, true},                         // ends at the day's start
        {date + 1 - 1.0 / MSecsPerDay, date + 5, true}, // starts at the day's end
        {date + 0.4, date + 0.5, true},                 // inside
        {date - 2, date + 3, true},                     // around
        {date + 1, date + 2, false},
    };
    for (const Case& c : cases) {
        TTestRecord record;
        record.Reading(At(date, "12:00"), 400);
        record.Comment(c.from, c.to, QStringLiteral("c"), true);
        TPseudoDayListContainer list;
        // The day is added by hand, without an interpreter, and must be in the list before
        // AttachComments looks for days that overlap. Moving the unique_ptr hands its ownership to
        // the list.
        list.GetEditable()->AddDay(std::make_unique<TPseudoDayContainer>(date));
        list.GetEditable()->AttachComments(record.GetCommentItems());
        const TPseudoDayReadOnly& day = *list.GetReadOnly()->GetPseudoDay(0);
        EXPECT_EQ(day.GetComments()->GetCount(), c.attached ? 1 : 0) << DateTimeToText(c.from).toStdString();
        // The reading was never put into this day, so the flag comes from the attached excluding
        // comment itself and not from a removed item.
        EXPECT_EQ(day.GetReadingsExcluded(), c.attached);
    }
}

} // namespace

namespace
{

TEST(ExplanationFormats, EnglishTwelveHourTimesAndLongDatesOnSeveralDates)
{
    struct Case {
        const char* format;
        const char* clock;
        const char* text;
    };
    // Hour 0 is shown as 12 am and hour 12 as 12 pm; d and h drop a leading zero, while dd and nn
    // keep it. The time 23:59:59.9996 is 0.4 milliseconds short of midnight, so it rounds to 12:00
    // am, whereas .999 would be a whole millisecond and stay at 11:59 pm.
    const Case cases[] = {
        {"h:nn am/pm", "00:30", "12:30 am"},
        {"h:nn am/pm", "12:05", "12:05 pm"},
        {"h:nn am/pm", "23:59:59.9996", "12:00 am"}, // rounds to the next day's midnight
        {"d mmmm h:nn am/pm", "09:07", "5 May 9:07 am"},
        {"dd mmmm h:nn am/pm", "21:00", "05 May 9:00 pm"},
        {"d mmmm yyyy", "21:00", "5 May 2008"},
    };
    for (const Case& c : cases) {
        int h = 0, n = 0;
        double s = 0;
        // A clock text without seconds fills just two of the variables, so s keeps its initial 0.
        std::sscanf(c.clock, "%d:%d:%lf", &h, &n, &s);
        const TDateTime t = EncodeDate(2008, 5, 5) + (h * 3600 + n * 60 + s) / 86400.0;
        EXPECT_EQ(FormatDateTime(QString::fromLatin1(c.format), t), QString::fromLatin1(c.text)) << c.clock;
    }
}

} // namespace
