/*
 * Runs TInterpreter and single interpretation steps over small hand-built records and checks the
 * pseudo days that come out. Interpreted serves most of the tests: it starts from PlainSettings,
 * the test switches on what it examines, Run hands settings and record to the interpreter, and
 * Result reads the days back. The test of events out of order instead calls the steps directly on
 * the raw days. Records are laid out from one fixed Monday so that expected dates can be written
 * as text, and two tests run the same record twice to see that the result does not change.
 */
#include "interpretedrecord.h"
#include "sdfexceptions.h"
#include "sxformat.h"
#include "uDayInterpretations.h"
#include "uInterpreter.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{

const TDateTime Monday = EncodeDate(2014, 6, 16);

// Keeps an interpreter together with its own settings, so that a switch set for one table row does
// not carry over to the next. Settings have to be changed before Run to count, and the object must
// outlive the reference Result returns.
struct Interpreted {
    TInterpreter interpreter;
    TInterpretationContainer settings;

    Interpreted() { PlainSettings(*settings.GetInterpretation()); }
    TInterpretation& Settings() { return *settings.GetInterpretation(); }
    void Run(const TTestRecord& record)
    {
        // The settings go in first because Interpret receives the record but no settings.
        interpreter.SetInterpretation(*settings.GetReadOnly(), record);
        interpreter.Interpret(record, nullptr);
    }
    const TPseudoDayListReadOnly& Result() const { return *interpreter.GetPseudoDays(); }
};

// Lets dates be expected as text, which a failure then prints readably instead of as a number of
// days.
QString Text(TDateTime t)
{
    return FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), t);
}

// Two weeks of a shift worker from a Monday, as the event pattern tests describe them.
void Fortnight(TTestRecord& record, const char* start, double length, double bedAfter, double sleep)
{
    // TDateTime counts in days, so an hour is 1 / 24 and the 10.0 / 1440 below is ten minutes.
    const double h = 1.0 / 24;
    // Records a waking and then readings every four hours from ten minutes after it, stopping half
    // an hour before until. From 08:00 to 23:00 that gives 08:10, 12:10, 16:10 and 20:10; the
    // next, 00:10, is past the 22:30 bound.
    auto awake = [&](TDateTime wake, TDateTime until) {
        record.Event(etWakeUp, wake);
        for (TDateTime t = wake + 10.0 / 1440; t < until - 0.5 * h; t += 4 * h)
            record.Reading(t, 450);
    };
    // Carried from one day to the next, over the weekend and into the second week, so each stretch
    // awake begins where the last sleep ended.
    TDateTime wake = At(Monday, "08:00");
    for (int week = 0; week < 2; ++week) {
        for (int d = 0; d < 5; ++d) {
            const TDateTime s = At(Monday + 7 * week + d, start);
            // All readings of the stretch are added before the shift that lies within it, so the
            // record is not filled in time order. In the night row the shift runs from 22:00 to
            // 06:00, bed follows at 07:00 and the next waking at 14:00.
            awake(wake, s + (length + bedAfter) * h);
            record.StartWork(s);
            record.Event(etEndWork, s + length * h);
            record.Event(etGoToBed, s + (length + bedAfter) * h);
            wake = s + (length + bedAfter + sleep) * h;
        }
        // Saturday still begins with the waking computed from Friday's shift, 14:00 for the night
        // worker. The waking computed after the last Sunday is never recorded, so the record ends
        // with going to bed.
        for (int d = 5; d < 7; ++d) {
            const TDateTime bed = At(Monday + 7 * week + d, "23:00");
            awake(wake, bed);
            record.Event(etGoToBed, bed);
            wake = At(Monday + 7 * week + d + 1, "08:00");
        }
    }
}

void ExpectSameDays(const TPseudoDayListReadOnly& a, const TPseudoDayListReadOnly& b)
{
    // A failed ASSERT leaves this helper, not the calling test; it keeps the loop from asking b
    // for a day it does not have.
    ASSERT_EQ(a.GetCount(), b.GetCount());
    for (int i = 0; i < a.GetCount(); ++i)
        EXPECT_TRUE(a.GetPseudoDay(i)->SameAs(*b.GetPseudoDay(i))) << i;
}

} // namespace

TEST(WakeBedStep, DaysRunFromWakingToBed)
{
    TTestRecord record;
    record.Reading(At(Monday, "05:00"), 300); // before the first waking
    record.Event(etWakeUp, At(Monday, "07:00"));
    record.Reading(At(Monday, "07:20"), 410);
    record.StartWork(At(Monday, "08:00"));
    record.Reading(At(Monday, "12:00"), 420);
    record.Event(etEndWork, At(Monday, "16:00"));
    record.Event(etGoToBed, At(Monday, "23:00"));
    record.Event(etWakeUp, At(Monday + 1, "07:00"));
    record.Reading(At(Monday + 1, "07:10"), 430);
    record.Event(etGoToBed, At(Monday + 2, "00:30"));
    record.Reading(At(Monday + 2, "01:15"), 440); // after the last going to bed

    Interpreted run;
    run.Settings().SetWakeBed(true);
    run.Run(record);
    const TPseudoDayListReadOnly& days = run.Result();
    ASSERT_EQ(days.GetCount(), 2);
    struct Expect {
        const char *start, *end;
        TDayType type;
        int items;
        float waking;
    };
    // The six items of Monday are waking, 07:20 reading, start of work, 12:00 reading, end of work
    // and bed. Tuesday has three and runs past midnight to 00:30, because bed ends it and not the
    // date. The readings at 05:00 and 01:15 fall in neither, and the waking value is that of the
    // first reading after waking.
    const Expect expected[] = {{"16/06/2014 07:00:00", "16/06/2014 23:00:00", dtDay, 6, 410},
                               {"17/06/2014 07:00:00", "18/06/2014 00:30:00", dtRest, 3, 430}};
    for (int i = 0; i < 2; ++i) {
        const TPseudoDayReadOnly& day = *days.GetPseudoDay(i);
        EXPECT_EQ(Text(day.GetStartTime()), QString::fromLatin1(expected[i].start));
        EXPECT_EQ(Text(day.GetEndTime()), QString::fromLatin1(expected[i].end));
        EXPECT_EQ(day.GetDayType(), expected[i].type);
        EXPECT_EQ(day.GetRecordedDayType(), dtNoData);
        EXPECT_EQ(day.GetItemCount(), expected[i].items);
        ASSERT_EQ(day.GetWakings().GetCount(), 1);
        EXPECT_FLOAT_EQ(day.GetWakings().GetWaking(0)->GetReadingValue(), expected[i].waking);
    }
    EXPECT_FLOAT_EQ(days.GetPredictedValue(), 500);
    EXPECT_EQ(days.GetReadingType(), rtPEF);

    // A second run gives the same days, not twice as many.
    TPseudoDayListContainer first;
    // The days are copied because run.Result() refers to what the interpreter holds, and the
    // second Run works on that same interpreter.
    first.GetEditable()->AssignWithSettings(days);
    run.Run(record);
    ExpectSameDays(*first.GetReadOnly(), run.Result());
    EXPECT_TRUE(run.interpreter.GetErrorText().isEmpty());
}

TEST(DaySteps, EventsOutOfOrderAreRefused)
{
    TTestRecord record;
    record.Event(etWakeUp, At(Monday, "07:00"));
    record.Event(etEndWork, At(Monday, "08:00")); // an end of work without a start
    record.Event(etGoToBed, At(Monday, "23:00"));
    record.Event(etWakeUp, At(Monday + 1, "07:00"));
    TInterpreter interpreter;
    // Builds the raw days without interpreting them, which gives both steps below the same input.
    interpreter.BuildPseudoDays(record);

    struct Case {
        // A factory rather than a finished step, so each row creates its own object of the right
        // class behind the common base.
        std::function<std::unique_ptr<TPartialInterpretation>()> make;
        const char* message;
        int daysAfter;
    };
    const Case cases[] = {
        {[] { return std::make_unique<TWakeBedInterpretation>(); },
         "Events must be in the correct order to perform wake-bed interpretation", 0},
        {[] { return std::make_unique<TDayInterpretation>(); },
         "Events must be in the correct order to perform day interpretation", 2},
    };
    for (const Case& c : cases) {
        auto step = c.make();
        step->SetInput(interpreter.GetRawDays());
        try {
            step->Manipulate();
            ADD_FAILURE() << c.message;
        } catch (const EInterpretationError& e) {
            EXPECT_EQ(e.Message(), QString::fromLatin1(c.message));
        }
        // The output is examined after the exception too: the wake-bed step is left with no days,
        // the day step with two.
        EXPECT_EQ(step->GetOutput()->GetCount(), c.daysAfter) << c.message;
    }
}

TEST(DaySteps, ParametersReachTheSteps)
{
    // Monday to Wednesday rest with 3, 4 and 0 readings; Thursday and Friday day shifts; Saturday rest.
    TTestRecord record;
    // One count per day from Monday to Saturday. A day with no readings still has its waking and
    // bed.
    const int readings[] = {3, 4, 0, 2, 2, 2};
    for (int d = 0; d < 6; ++d) {
        const TDateTime date = Monday + d;
        record.Event(etWakeUp, At(date, "07:00"));
        for (int r = 0; r < readings[d]; ++r)
            record.Reading(At(date, "07:10") + r / 24.0, 400);
        if (d == 3 || d == 4) {
            record.StartWork(At(date, "08:00"));
            record.Event(etEndWork, At(date, "16:00"));
        }
        record.Event(etGoToBed, At(date, "23:00"));
    }
    struct Case {
        const char* name;
        std::function<void(TInterpretation&)> set;
        std::vector<TDayType> types;
    };
    // Each row switches on one step, and the days before it are rest, rest, rest, day, day, rest.
    // A threshold of 3 keeps the day with exactly 3 readings and drops those with 0 and 2. Curbing
    // rest at 2 removes Wednesday; the left curb at 1 leaves just the last of the three rest days.
    // The left trim takes 2 days from the run of 3, which reaches the long-off length, and leaves
    // the single Saturday alone.
    const Case cases[] = {
        {"few readings",
         [](TInterpretation& s) {
             s.SetExcludeDaysWithFewReadings(true);
             s.SetExcludeDaysWithFewReadingsAt(3);
         },
         {dtRest, dtRest}},
        {"curb long rest",
         [](TInterpretation& s) {
             s.SetCurbLongRest(true);
             s.SetCurbLongRestAt(2);
         },
         {dtRest, dtRest, dtDay, dtDay, dtRest}},
        {"left curb long rest",
         [](TInterpretation& s) {
             s.SetLeftCurbLongRest(true);
             s.SetLeftCurbLongRestAt(1);
         },
         {dtRest, dtDay, dtDay, dtRest}},
        {"curb work days",
         [](TInterpretation& s) {
             s.SetCurbWorkDays(true);
             s.SetCurbWorkDaysAt(1);
         },
         {dtRest, dtRest, dtRest, dtDay, dtRest}},
        {"left trim",
         [](TInterpretation& s) {
             s.SetLeftTrimLongOffs(true);
             s.SetLongOffLength(3);
             s.SetLeftTrimLongOffsAt(2);
         },
         {dtRest, dtDay, dtDay, dtRest}},
    };
    for (const Case& c : cases) {
        Interpreted run;
        c.set(run.Settings());
        run.Run(record);
        std::vector<TDayType> types;
        for (int i = 0; i < run.Result().GetCount(); ++i)
            types.push_back(run.Result().GetPseudoDay(i)->GetDayType());
        EXPECT_EQ(types, c.types) << c.name;
    }
}

TEST(DayInterpretationStep, ShiftWorkersFortnights)
{
    struct Case {
        const char* name;
        const char* start;
        double length, bedAfter, sleep;
        TDayType work;
        std::vector<int> sequences;
    };
    // Each row expects 14 days. Sequence numbers 4 and 7 mark the work days: four 4s and one 7 a
    // week, matching the five recorded shifts. In the night row the first of them comes second in
    // the list, after a rest day, because the first shift starts at 22:00 on Monday.
    const Case cases[] = {
        {"day", "08:00", 8, 7, 8, dtDay, {4, 4, 4, 4, 7, 8, 2, 4, 4, 4, 4, 7, 8, 2}},
        {"afternoon", "14:00", 8, 1.5, 8.5, dtAfternoon, {4, 4, 4, 4, 7, 8, 2, 4, 4, 4, 4, 7, 8, 2}},
        {"night", "22:00", 8, 1, 7, dtNight, {6, 4, 4, 4, 4, 7, 2, 1, 4, 4, 4, 4, 7, 2}},
    };
    for (const Case& c : cases) {
        TTestRecord record;
        Fortnight(record, c.start, c.length, c.bedAfter, c.sleep);
        Interpreted run;
        run.Settings().SetDayInterpretation(true);
        run.Run(record);
        const TPseudoDayListReadOnly& days = run.Result();
        EXPECT_TRUE(run.interpreter.GetErrorText().isEmpty()) << c.name;
        // The setting must still be on after the run; it is turned off when the step gives up, as
        // the last test below shows.
        EXPECT_TRUE(run.interpreter.GetInterpretationReadOnly()->GetDayInterpretation()) << c.name;
        EXPECT_EQ(days.GetExplanationFlags() & efDayInterpreted, efDayInterpreted) << c.name;
        std::vector<int> sequences;
        for (int i = 0; i < days.GetCount(); ++i) {
            const TPseudoDayReadOnly& day = *days.GetPseudoDay(i);
            sequences.push_back(day.GetSequence());
            // The recorded type is compared on work days alone, while the interpreted type is
            // checked on rest days as well.
            const bool work = day.GetSequence() == 4 || day.GetSequence() == 7;
            EXPECT_EQ(day.GetDayType(), work ? c.work : dtRest) << c.name << " " << i;
            if (work)
                EXPECT_EQ(day.GetRecordedDayType(), c.work) << c.name << " " << i;
        }
        EXPECT_EQ(sequences, c.sequences) << c.name;

        // Running again gives the same days.
        TPseudoDayListContainer first;
        first.GetEditable()->AssignWithSettings(days);
        run.Run(record);
        ExpectSameDays(*first.GetReadOnly(), run.Result());
    }
}

TEST(DayInterpretationStep, DayWorkerPeriodClosedByTheWakingReading)
{
    TTestRecord record;
    for (int d = 0; d < 4; ++d) {
        const TDateTime date = Monday + d;
        record.Event(etWakeUp, At(date, "07:00"));
        // The value encodes the day, so 402 further down can be traced to Wednesday's 07:15
        // reading.
        record.Reading(At(date, "07:15"), 400 + d);
        if (d > 0 && d < 3) {
            record.StartWork(At(date, "08:00"));
            record.Reading(At(date, "12:00"), 380);
            record.Event(etEndWork, At(date, "16:00"));
        }
        record.Event(etGoToBed, At(date, "23:00"));
    }
    Interpreted run;
    run.Settings().SetDayInterpretation(true);
    run.Run(record);
    const TPseudoDayListReadOnly& days = run.Result();
    const TPseudoDayReadOnly* work = nullptr;
    // Stops at the first day with sequence 4, which is Tuesday's; without one, work stays null and
    // the ASSERT ends the test before it is dereferenced.
    for (int i = 0; i < days.GetCount() && !work; ++i)
        if (days.GetPseudoDay(i)->GetSequence() == 4)
            work = days.GetPseudoDay(i);
    ASSERT_NE(work, nullptr);
    EXPECT_EQ(work->GetDayType(), dtDay);
    EXPECT_EQ(Text(work->GetStartTime()), QStringLiteral("17/06/2014 08:00:00"));
    // The period runs from one start of work to a second before the next, Tuesday 08:00 to
    // Wednesday 07:59:59. Its waking is therefore Wednesday's, with 402 at 07:15, while Tuesday's
    // own 401 was taken before the period began.
    EXPECT_EQ(Text(work->GetEndTime()), QStringLiteral("18/06/2014 07:59:59"));
    ASSERT_EQ(work->GetWakings().GetCount(), 1);
    const TWaking& waking = *work->GetWakings().GetWaking(0);
    EXPECT_TRUE(waking.GetHasWakingReading());
    EXPECT_EQ(waking.GetHowObtained(), wsRecorded);
    // The 07:15 reading precedes Wednesday's start of work at 08:00.
    EXPECT_EQ(waking.GetTakenAfterStartWork(), T3SNo);
    EXPECT_FLOAT_EQ(waking.GetReadingValue(), 402);
    // The waking's indices designate its Wake Up and its reading among the day's items.
    ASSERT_TRUE(work->IsValidItemIndex(waking.GetWakeUpIndex()));
    EXPECT_EQ(work->ItemAt(waking.GetWakeUpIndex())->GetKind(), etWakeUp);
    ASSERT_NE(work->InterpretedReadingAt(waking.GetReadingIndex()), nullptr);
    EXPECT_FLOAT_EQ(work->InterpretedReadingAt(waking.GetReadingIndex())->GetValue(), 402);
    // Items: S, 12:00 reading, E, B, W, 07:15 reading.
    std::vector<TEventType> kinds;
    for (int i = 0; i < work->GetItemCount(); ++i)
        kinds.push_back(work->ItemAt(i)->GetKind());
    EXPECT_EQ(kinds, (std::vector<TEventType>{etStartWork, etInterpretedReading, etEndWork, etGoToBed,
                                              etWakeUp, etInterpretedReading}));
    EXPECT_NE(run.interpreter.GetKestinInterpretation(), nullptr);
}

// The single reading of each day comes at 12:00, five hours after waking, and does not count as a
// waking reading. Day interpretation then gives up without an error: the raw days come back
// unchanged, the setting reads as off and the explanation flag stays clear.
TEST(DayInterpretationStep, WithoutAWakingReadingTheDaysPassThrough)
{
    TTestRecord record;
    for (int d = 0; d < 3; ++d) {
        record.Event(etWakeUp, At(Monday + d, "07:00"));
        record.Reading(At(Monday + d, "12:00"), 400);
        record.Event(etGoToBed, At(Monday + d, "23:00"));
    }
    Interpreted run;
    run.Settings().SetDayInterpretation(true);
    run.Run(record);
    const TKestinInterpretation* kestin = run.interpreter.GetKestinInterpretation();
    ASSERT_NE(kestin, nullptr);
    EXPECT_TRUE(kestin->GetDidNotInterpret());
    EXPECT_TRUE(kestin->GetRestWakingMissing());
    // The record holds no work at all, so just the rest waking is reported missing.
    EXPECT_FALSE(kestin->GetWorkWakingMissing());
    EXPECT_FALSE(run.interpreter.GetInterpretationReadOnly()->GetDayInterpretation());
    EXPECT_TRUE(run.interpreter.GetErrorText().isEmpty());
    ExpectSameDays(*run.interpreter.GetRawDays(), run.Result());
    EXPECT_EQ(run.Result().GetExplanationFlags() & efDayInterpreted, 0);
}
