#include "Demographic.h"
#include "interpretedrecord.h"
#include "sdfexceptions.h"
#include "uInterpreter.h"
#include "uiusermessageprocessor.h"
#include "uspirometryrecord.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{

const TDateTime Monday = EncodeDate(2014, 6, 16);

// Days of a day worker whose diary is in order: wake, reading, work with readings, bed.
void WorkedDays(TTestRecord& record, int days, int readingsAtWork = 3)
{
    // Each day holds the waking as item 0 and the early reading as item 1, which the tests rely on
    // when they read InterpretedReadingAt(1).
    for (int d = 0; d < days; ++d) {
        const TDateTime date = Monday + d;
        record.Event(etWakeUp, At(date, "06:00"));
        // The value tells the days apart: 300 on the first, 301 on the second.
        record.Reading(At(date, "06:20"), 300 + d);
        record.StartWork(At(date, "08:00"));
        // Readings follow hourly from 09:00. Up to seven of them end by 15:00, before the End Work
        // at 16:00; more would break the order of the diary.
        for (int r = 0; r < readingsAtWork; ++r)
            record.Reading(At(date, "09:00") + r / 24.0, 400 + 10 * r);
        record.Event(etEndWork, At(date, "16:00"));
        record.Event(etGoToBed, At(date, "22:00"));
    }
}

// Keeps the settings a test asks for apart from the interpreter's own copy, so that a test can
// compare what was asked with what was made of it.
struct Interpreted {
    TInterpreter interpreter;
    TInterpretationContainer settings;

    Interpreted() { PlainSettings(*settings.GetInterpretation()); }
    TInterpretation& Settings() { return *settings.GetInterpretation(); }
    // Fits the settings anew on every call, so a change made through Settings() takes effect at
    // the next run. Tests that must alter the fitted settings call the two steps themselves.
    void Run(const TTestRecord& record)
    {
        interpreter.SetInterpretation(*settings.GetReadOnly(), record);
        interpreter.Interpret(record, nullptr);
    }
    // Needs a successful run first, as the pointer is null until then.
    const TPseudoDayListReadOnly& Result() const { return *interpreter.GetPseudoDays(); }
    // The fitted copy, which the interpreter changes when it switches steps off.
    const TInterpretationReadOnly& Own() const { return *interpreter.GetInterpretationReadOnly(); }
};

// An unsure answer stays unsure. Otherwise the meter decides: unknown and various meters give
// unsure, linear ones yes, other non-linear ones no. The non-linear Mini-Wright keeps the answer
// for PEF, but a yes for FEV1 becomes no.
TEST(InterpreterSettings, LinearityIsFittedToTheMeter)
{
    struct Case {
        TMeterType meter;
        TReadingType type;
        T3S asked, expected;
    };
    const Case cases[] = {
        {mtMiniWrightNonLinear, rtFEV1, T3SYes, T3SNo},
        {mtMiniWrightNonLinear, rtPEF, T3SYes, T3SYes},
        {mtMiniWrightNonLinear, rtPEF, T3SNo, T3SNo},
        {mtMiniWrightNonLinear, rtFEV1, T3SNotSure, T3SNotSure},
        {mtUnknown, rtPEF, T3SYes, T3SNotSure},
        {mtVarious, rtPEF, T3SNo, T3SNotSure},
        {mtOtherNonLinear, rtPEF, T3SYes, T3SNo},
        {mtMiniWrightLinear, rtPEF, T3SNo, T3SYes},
        {mtEasyOne, rtFEV1, T3SYes, T3SYes},
        {mtOtherLinear, rtPEF, T3SNotSure, T3SNotSure},
    };
    for (const Case& c : cases) {
        TTestRecord record;
        record.Meter = c.meter;
        Interpreted run;
        run.Settings().SetReadingType(c.type);
        run.Settings().SetLinear(c.asked);
        // The fitting happens here; nothing is interpreted in this test.
        run.interpreter.SetInterpretation(*run.settings.GetReadOnly(), record);
        EXPECT_EQ(run.Own().GetLinear(), c.expected)
            << int(c.meter) << " " << int(c.type) << " " << int(c.asked);
    }
}

// Six of the switches depend on a diary whose events follow each other properly. A record with
// readings but no events counts as out of order too.
TEST(InterpreterSettings, EventsOutOfOrderSwitchOffTheStepsThatNeedThem)
{
    auto switchEverythingOn = [](TInterpretation& s) {
        s.SetDayInterpretation(true);
        s.SetExcludeMarkedRanges(true);
        s.SetExcludeMarkedReadings(true);
        s.SetTwoFiveTwo(true);
        s.SetCurbLongRest(true);
        s.SetWakeBed(true);
        s.SetCurbLongWork(true);
    };
    struct Case {
        const char* name;
        std::function<void(TTestRecord&)> fill;
        bool inOrder;
    };
    const Case cases[] = {
        {"a diary in order", [](TTestRecord& r) { WorkedDays(r, 2); }, true},
        {"readings without a diary", [](TTestRecord& r) { r.Reading(At(Monday, "08:00"), 400); }, false},
        {"two beds",
         [](TTestRecord& r) {
             WorkedDays(r, 1);
             // The worked day already ends with a Go To Bed at 22:00, so this second one follows
             // without a waking between them.
             r.Event(etGoToBed, At(Monday, "23:00"));
         },
         false},
    };
    for (const Case& c : cases) {
        TTestRecord record;
        c.fill(record);
        Interpreted run;
        switchEverythingOn(run.Settings());
        run.interpreter.SetInterpretation(*run.settings.GetReadOnly(), record);
        const TInterpretationReadOnly& own = run.Own();
        for (bool on :
             {own.GetDayInterpretation(), own.GetExcludeMarkedRanges(), own.GetExcludeMarkedReadings(),
              own.GetTwoFiveTwo(), own.GetCurbLongRest(), own.GetWakeBed()})
            EXPECT_EQ(on, c.inOrder) << c.name;
        // Curbing long work stays on in all three cases, as it does not depend on the order of the
        // events.
        EXPECT_TRUE(own.GetCurbLongWork()) << c.name;
        EXPECT_TRUE(run.settings.GetReadOnly()->GetDayInterpretation())
            << "the given settings stay as they were";
    }
}

// The order of the steps is part of the result, since each works on the days the one before hands
// on. A new or moved step needs its name at the same place in this list, which must hold
// InterpretationStepCount names.
TEST(Interpreter, StepsInTheirOrder)
{
    const char* names[] = {"TRandomErrorAbsoluteInterpretation",
                           "TLineariseInterpretation",
                           "TMustHaveMeasuresInterpretation",
                           "TWakeBedInterpretation",
                           "TExcludeDaysWithFewReadingsInterpretation",
                           "TLeftTrimLongOffInterpretation",
                           "TCurbLongRestInterpretation",
                           "TCurbLongWorkInterpretation",
                           "TCurbLongDayShiftsInterpretation",
                           "TCurbLongAfternoonShiftsInterpretation",
                           "TCurbLongNightShiftsInterpretation",
                           "TLeftCurbLongRestInterpretation",
                           "TLeftCurbLongWorkInterpretation",
                           "TCurbWorkDaysInterpretation",
                           "TCurbRestDaysInterpretation",
                           "TCurbReadingsInterpretation",
                           "TDayInterpretation",
                           "T252Interpretation"};
    TInterpreter interpreter;
    // Steps are numbered from 1, so name 0 belongs to step 1 and step 0 does not exist.
    for (int order = 1; order <= InterpretationStepCount; ++order)
        EXPECT_EQ(interpreter.GetStep(order)->ClassName(), QString::fromLatin1(names[order - 1]));
    EXPECT_THROW(interpreter.GetStep(0), EListError);
    EXPECT_EQ(interpreter.GetPseudoDays(), nullptr);
}

TEST(Interpreter, WithEverySwitchOffTheResultIsACopyOfTheRawDays)
{
    TTestRecord record;
    WorkedDays(record, 3);
    // Runs from midnight to noon of the second day, so it must turn up on that day and not on the
    // first.
    record.Comment(Monday + 1, Monday + 1.5, QStringLiteral("note"), false);
    Interpreted run;
    run.Settings().SetNoInterpretation();
    run.Run(record);
    EXPECT_EQ(run.interpreter.GetErrorText(), QString());
    ASSERT_EQ(run.Result().GetCount(), 3);
    // Equal in content but not the same objects: a change to the result must not reach the raw
    // days.
    EXPECT_TRUE(run.Result().SameItems(*run.interpreter.GetRawDays()));
    EXPECT_NE(run.Result().GetPseudoDay(0), run.interpreter.GetRawDays()->GetPseudoDay(0)) << "copies";
    EXPECT_EQ(run.Result().GetPseudoDay(1)->GetComments()->GetCount(), 1);
    EXPECT_EQ(run.Result().GetPseudoDay(0)->GetComments()->GetCount(), 0);
    // A step that is switched off reports mode 0.
    for (int order = 1; order <= InterpretationStepCount; ++order)
        EXPECT_EQ(run.interpreter.GetStep(order)->GetMode(), 0) << order;

    // Again on the same record: an equal result.
    TPseudoDayListContainer first;
    // The copy is needed because the next Interpret replaces the result that the reference leads
    // to.
    first.GetEditable()->AssignWithSettings(run.Result());
    run.interpreter.Interpret(record, nullptr);
    EXPECT_TRUE(run.Result().SameItems(*first.GetReadOnly()));
}

// Failing steps: each is reported with its message, switched off as its own rule says, and hands on its
// input unchanged, so the later steps still run on whole days.
TEST(Interpreter, AFailingStepIsReportedSwitchedOffAndPassesItsInputOn)
{
    // Each case spoils the settings after they were fitted. Set before, some would be corrected by
    // the fitting, such as a yes to linearity for another non-linear meter, and the step would not
    // fail.
    struct Case {
        const char* name;
        TMeterType meter;
        std::function<void(TInterpretation&)> afterFitting;
        const char* errorText;
        std::function<bool(const TInterpretationReadOnly&)> switchedAsSpecified;
    };
    const Case cases[] = {
        {"random error with step 0", mtMiniWrightLinear,
         [](TInterpretation& s) {
             // Equal upper and lower ranges leave a span of 0, on which the calculation divides.
             // Unlike the other failing steps here, this one stays switched on.
             s.SetRandomErrorAbsolute(true);
             s.SetRandomErrorAbsoluteUpperRange(10);
             s.SetRandomErrorAbsoluteLowerRange(10);
         },
         "Error while adding a random absolute error to the readings: Floating point division by zero\r\n",
         [](const TInterpretationReadOnly& s) { return s.GetRandomErrorAbsolute(); }},
        {"linearise another reading type", mtMiniWrightNonLinear,
         [](TInterpretation& s) {
             s.SetReadingType(rtFEV1);
             s.SetLinear(T3SYes);
         },
         "TLineariseInterpretation.Manipulate: can not linearise for Reading Type: FEV1\r\n",
         [](const TInterpretationReadOnly& s) { return s.GetLinear() == T3SNo; }},
        {"linearise another meter", mtOtherNonLinear, [](TInterpretation& s) { s.SetLinear(T3SYes); },
         "TLineariseInterpretation.Manipulate: could not linearise meter type: Other Non Linear\r\n",
         [](const TInterpretationReadOnly& s) { return s.GetLinear() == T3SNo; }},
        {"curb to no readings", mtMiniWrightLinear,
         [](TInterpretation& s) {
             s.SetCurbReadings(true);
             s.SetCurbReadingsAt(0);
         },
         "TCurbReadingsInterpretation.Manipulate: the number of readings a day keeps must be at least 1, not "
         "0\r\n",
         [](const TInterpretationReadOnly& s) { return !s.GetCurbReadings(); }},
    };
    for (const Case& c : cases) {
        TTestRecord record;
        record.Meter = c.meter;
        WorkedDays(record, 2);
        Interpreted run;
        // With every other switch off, the error text can come from the step under test alone.
        run.Settings().SetNoInterpretation();
        run.interpreter.SetInterpretation(*run.settings.GetReadOnly(), record);
        // Works on the interpreter's own settings. A call of Run would fit them again and undo the
        // change.
        c.afterFitting(*run.interpreter.GetInterpretation());
        run.interpreter.Interpret(record, nullptr);
        EXPECT_EQ(run.interpreter.GetErrorText(), QString::fromUtf8(c.errorText)) << c.name;
        EXPECT_TRUE(c.switchedAsSpecified(run.Own())) << c.name;
        EXPECT_TRUE(run.Result().SameItems(*run.interpreter.GetRawDays())) << c.name;
    }
}

// The step meets the good days before the one that fails. What it did to them has to be dropped as
// well, so that the days handed on are all uncurbed.
TEST(Interpreter, ACurbThatFailsOnALaterDayLeavesNoDayHalfCurbed)
{
    TTestRecord record;
    // One early reading and five at work make the 6 readings a day expected below.
    WorkedDays(record, 2, 5);
    // A third day whose readings all share one time cannot be curbed.
    const TDateTime third = Monday + 2;
    record.Event(etWakeUp, At(third, "06:00"));
    // Four readings exceed the limit of 3, so the step has to curb this day, but their common time
    // gives it no span to work with.
    for (int r = 0; r < 4; ++r)
        record.Reading(At(third, "07:00"), 400 + r);
    record.Event(etGoToBed, At(third, "22:00"));
    Interpreted run;
    run.Settings().SetNoInterpretation();
    run.Settings().SetCurbReadings(true);
    run.Settings().SetCurbReadingsAt(3);
    run.Run(record);
    EXPECT_TRUE(
        run.interpreter.GetErrorText().startsWith(QStringLiteral("TCurbReadingsInterpretation.Manipulate: ")))
        << run.interpreter.GetErrorText().toStdString();
    EXPECT_TRUE(run.interpreter.GetErrorText().endsWith(QStringLiteral("\r\n")));
    EXPECT_FALSE(run.Own().GetCurbReadings());
    EXPECT_EQ(run.Result().GetPseudoDay(0)->GetItems()->GetReadingCount(), 6)
        << "the first day is not curbed";

    // Without the third day the same settings curb every day.
    TTestRecord curbable;
    WorkedDays(curbable, 2, 5);
    run.Settings().SetCurbReadings(true);
    run.Run(curbable);
    EXPECT_EQ(run.interpreter.GetErrorText(), QString());
    // The same kind of day now drops from 6 readings to the 3 asked for, which shows that the
    // third day alone caused the failure.
    EXPECT_EQ(run.Result().GetPseudoDay(0)->GetItems()->GetReadingCount(), 3);
    EXPECT_EQ(run.Result().GetPseudoDay(1)->GetItems()->GetReadingCount(), 3);
}

// The value of a reading is also kept with the waking of its day. Both must be converted, or the
// two would disagree after the step.
TEST(Interpreter, LinearisationRunsForANonLinearMeterAndCarriesTheWakings)
{
    TTestRecord record;
    record.Meter = mtMiniWrightNonLinear;
    record.Event(etWakeUp, At(Monday, "06:00"));
    record.Reading(At(Monday, "06:10"), 300);
    record.Event(etGoToBed, At(Monday, "22:00"));
    Interpreted run;
    run.Settings().SetNoInterpretation();
    run.Settings().SetLinear(T3SYes);
    run.Run(record);
    EXPECT_EQ(run.interpreter.GetErrorText(), QString());
    const TPseudoDayReadOnly& day = *run.Result().GetPseudoDay(0);
    // Item 1 is the reading, as item 0 is the waking. The meter's 300 becomes 228.7776.
    EXPECT_FLOAT_EQ(day.InterpretedReadingAt(1)->GetValue(), 228.7776f);
    EXPECT_FLOAT_EQ(day.GetWakings().GetWaking(0)->GetReadingValue(), 228.7776f);
    EXPECT_TRUE(
        static_cast<TLineariseInterpretation*>(run.interpreter.GetStep(isLinearise))->GetLinearised());
    // The raw days keep the meter's values.
    EXPECT_FLOAT_EQ(run.interpreter.GetRawDays()->GetPseudoDay(0)->InterpretedReadingAt(1)->GetValue(), 300);

    run.Settings().SetLinear(T3SNo);
    run.Run(record);
    // The same interpreter runs again, so the flag has to be cleared and not left over from the
    // first run.
    EXPECT_FALSE(
        static_cast<TLineariseInterpretation*>(run.interpreter.GetStep(isLinearise))->GetLinearised());
    EXPECT_FLOAT_EQ(run.Result().GetPseudoDay(0)->InterpretedReadingAt(1)->GetValue(), 300);
}

// Days that cannot be built are not reported through the error text; the exception reaches the
// caller. The result must be replaced only once the new days exist, so that the caller still has
// the earlier ones.
TEST(Interpreter, AFailedBuildKeepsThePreviousResult)
{
    TTestRecord record;
    WorkedDays(record, 2);
    Interpreted run;
    run.Run(record);
    ASSERT_EQ(run.Result().GetCount(), 2);

    TTestRecord spanning;
    spanning.Reading(At(EncodeDate(1901, 1, 1), "08:00"), 400);
    // The two readings lie 119 years apart, a span the interpreter refuses to turn into pseudo
    // days.
    spanning.Reading(At(EncodeDate(2020, 1, 1), "08:00"), 400);
    EXPECT_THROW(run.interpreter.Interpret(spanning, nullptr), EInterpretationError);
    EXPECT_EQ(run.Result().GetCount(), 2);
    // Item 1 of the second day still has 300 + 1 from the first record.
    EXPECT_FLOAT_EQ(run.Result().GetPseudoDay(1)->InterpretedReadingAt(1)->GetValue(), 301);
}

// Stand-ins for steps built elsewhere: one that copies its days and may say it did not interpret them,
// one that remembers the sink and refuses.
class TStandInDayInterpretation : public TPartialInterpretation
{
public:
    QString ClassName() const override { return QStringLiteral("TDayInterpretation"); }
    void Manipulate() override
    {
        CopyInput();
        // Leaves a mark on the days, by which the test sees that this step's output reached the
        // end of the series.
        OwnedDays()->SetExplanationFlags(efDayInterpreted);
    }
    // Lets the step say, without an error, that it did nothing; the interpreter then switches its
    // setting off.
    bool GetDidNotInterpret() const override { return didNotInterpret; }
    bool didNotInterpret = false;
};

class TStandInTwoFiveTwo : public TPartialInterpretation
{
public:
    QString ClassName() const override { return QStringLiteral("T252Interpretation"); }
    void SetMessageSink(IProcessUserMessage* s) override { sink = s; }
    void Manipulate() override
    {
        CopyInput();
        // Spoils the step's own copy before it throws. Had the interpreter passed that copy on,
        // the result would have one day and not two.
        OwnedDays()->Delete(0);
        throw EInterpretationError(QStringLiteral("Must have valid data to perform 252 interpretation"));
    }
    // Not owned; it is kept so that the test can compare the pointer.
    IProcessUserMessage* sink = nullptr;
};

// Does nothing with its messages, since the test asks just whether this very object reaches the
// step.
class TSilentSink : public IProcessUserMessage
{
public:
    void ProcessMessage(const QString&, const QString&, const QString&) override {}
    void AddRememberedText(const QString&) override {}
    bool ContainsText(const QString&) const override { return false; }
    int GetTextCount() const override { return 0; }
    QString GetText(int) const override { return QString(); }
};

TEST(Interpreter, StepsPutInPlaceRunByTheInterpretersRules)
{
    TTestRecord record;
    WorkedDays(record, 2);
    for (bool didNotInterpret : {false, true}) {
        Interpreted run;
        auto day = std::make_unique<TStandInDayInterpretation>();
        day->didNotInterpret = didNotInterpret;
        auto twoFiveTwo = std::make_unique<TStandInTwoFiveTwo>();
        // Taken before the step is moved into the interpreter, which owns it from then on. The
        // pointer is good for as long as run lives.
        TStandInTwoFiveTwo* last = twoFiveTwo.get();
        run.interpreter.ReplaceStep(isDayInterpretation, std::move(day));
        run.interpreter.ReplaceStep(isTwoFiveTwo, std::move(twoFiveTwo));
        run.Settings().SetDayInterpretation(true);
        run.Settings().SetTwoFiveTwo(true);
        run.interpreter.SetInterpretation(*run.settings.GetReadOnly(), record);
        TSilentSink sink;
        run.interpreter.Interpret(record, &sink);
        EXPECT_EQ(last->sink, &sink);
        EXPECT_EQ(run.interpreter.GetErrorText(),
                  QStringLiteral("Must have valid data to perform 252 interpretation\r\n"));
        EXPECT_FALSE(run.Own().GetTwoFiveTwo());
        // The switch follows the step's own answer, and the error text above holds no line for it.
        EXPECT_EQ(run.Own().GetDayInterpretation(), !didNotInterpret);
        EXPECT_EQ(run.Result().GetCount(), 2) << "the refusing step hands on its input";
        // The mark is there in both rounds, so the day step's output is passed on even when it
        // says that it did not interpret.
        EXPECT_EQ(run.Result().GetExplanationFlags(), efDayInterpreted);
    }
    TInterpreter interpreter;
    // One past the last of the 18 steps.
    EXPECT_THROW(interpreter.ReplaceStep(19, std::make_unique<TStandInTwoFiveTwo>()), EListError);
}

} // namespace

namespace
{

TEST(Interpreter, ReadsASerialRecordThroughItsHeader)
{
    TSpirometryRecordContainer container;
    TSpirometryRecord* record = container.GetRecord();
    record->GetDemographic()->SetMeterType(mtMiniWrightNonLinear);
    record->GetDemographic()->SetPredicted(rtPEF, 520);
    TSpirometryList* timeline = record->GetTimeline();
    timeline->AddEvent(etWakeUp, At(Monday, "06:00"));
    timeline->AddReading(At(Monday, "06:15"), 1, {quint8(rtPEF)}, {300}, {T3SYes});
    timeline->AddStartWork(0, At(Monday, "08:00"));
    timeline->AddReading(At(Monday, "12:00"), 1, {quint8(rtPEF)}, {400}, {T3SYes});
    timeline->AddEvent(etEndWork, At(Monday, "16:00"));
    timeline->AddEvent(etGoToBed, At(Monday, "22:00"));
    // Spans the reading at 12:00. If the comment took effect, one reading would be left and not
    // two.
    record->GetComments()->Add(std::make_unique<TSerixCommentContainer>(
        At(Monday, "11:00"), At(Monday, "13:00"), QStringLiteral("u"), QStringLiteral("Gone"), true, true));

    TInterpreter interpreter;
    const TSpirometryRecordReadOnly& view = *container.GetRecordReadOnly();
    interpreter.SetInterpretation(*view.GetDemographic()->GetInterpretation(), view);
    // Switched on in the interpreter's own settings after the fitting, so that the record's header
    // stays as it was.
    interpreter.GetInterpretation()->SetExcludeMarkedRanges(true);
    // For this meter and reading type both choices are open, so both flags are set.
    EXPECT_EQ(interpreter.GetLinearisationOptions(view), loNonLinear | loLinear);
    interpreter.Interpret(view, nullptr);
    EXPECT_EQ(interpreter.GetErrorText(), QString());
    const TPseudoDayListReadOnly& days = *interpreter.GetPseudoDays();
    ASSERT_EQ(days.GetCount(), 1);
    EXPECT_FLOAT_EQ(days.GetPredictedValue(), 520);
    const TPseudoDayReadOnly& day = *days.GetPseudoDay(0);
    EXPECT_EQ(day.GetDayType(), dtDay);
    EXPECT_EQ(day.GetItems()->GetReadingCount(), 2) << "a deleted comment excludes nothing";
    EXPECT_EQ(day.GetComments()->GetCount(), 0);
    EXPECT_FLOAT_EQ(day.InterpretedReadingAt(1)->GetValue(), 228.7776f) << "linearised";
    // The interpreted reading points back to the very reading in the timeline, not to a copy. The
    // record therefore has to outlive the result.
    EXPECT_EQ(day.InterpretedReadingAt(1)->GetReading(), view.GetTimeline()->GetReading(1));
}

} // namespace
