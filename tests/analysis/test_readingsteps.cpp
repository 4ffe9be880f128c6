/*
 * Runs single interpretation steps over small records made in code and checks the days they give
 * back. A record is filled with events and readings, Days::Build interprets it into raw days, and
 * the step under test takes those through SetInput and does its work in Manipulate. Results are
 * read from GetOutput as the readings left, their values or the waking indices. Build has to come
 * after the record is filled and before the step runs.
 */
#include "interpretedrecord.h"
#include "sdfexceptions.h"
#include "sxformat.h"
#include "uReadingInterpretations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{

const TDateTime Date = EncodeDate(2023, 12, 31);

// The raw days of a record, in a list of their own that a step reads.
struct Days {
    TTestRecord record;
    TPseudoDayListContainer list;

    // The interpreter lives only inside this call, so its raw days are assigned to the list, which
    // lasts as long as the struct.
    void Build()
    {
        TInterpreter interpreter;
        TInterpretationContainer settings;
        PlainSettings(*settings.GetInterpretation());
        interpreter.SetInterpretation(*settings.GetReadOnly(), record);
        interpreter.BuildPseudoDays(record);
        list.GetEditable()->AssignWithSettings(*interpreter.GetRawDays());
    }
    // Hands out the list itself, so an edit made through it after SetInput reaches a step at its
    // next Manipulate; the linearising test counts on that.
    TPseudoDayListReadOnly* Input() const { return list.GetReadOnly(); }
};

// Events are skipped and times are cut to hours and minutes (nn is minutes in this format), so
// clock texts are enough to say which readings remain.
std::vector<QString> ReadingClocks(const TPseudoDayReadOnly& day)
{
    std::vector<QString> clocks;
    for (int i = 0; i < day.GetItemCount(); ++i)
        if (day.ItemAt(i)->IsReading())
            clocks.push_back(FormatDateTime(QStringLiteral("hh:nn"), day.ItemAt(i)->GetDateTime()));
    return clocks;
}

std::vector<QString> Clocks(std::initializer_list<const char*> texts)
{
    std::vector<QString> clocks;
    for (const char* t : texts)
        clocks.push_back(QString::fromLatin1(t));
    return clocks;
}

TEST(RandomErrorStep, EveryItemDrawsAndReadingsMoveByMultiplesOfTheStep)
{
    Days days;
    days.record.Event(etWakeUp, At(Date, "06:00"));
    // A day has 1440 minutes, so the readings are one minute apart, from 07:00 to 07:39.
    for (int r = 0; r < 40; ++r)
        days.record.Reading(At(Date, "07:00") + r / 1440.0, 400);
    days.record.Event(etGoToBed, At(Date, "22:00"));
    days.Build();

    TRandomErrorAbsoluteInterpretation step;
    std::mt19937 engine(7);
    int draws = 0;
    qint32 asked = -1;
    // The source must answer with a whole number from 0 to n, both ends included, which is the
    // range uniform_int_distribution gives.
    step.SetRandomSource([&](qint32 n) {
        ++draws;
        asked = n;
        return std::uniform_int_distribution<qint32>(0, n)(engine);
    });
    step.SetParameters(2.5f, 20, 10);
    step.SetInput(days.Input());
    step.Manipulate();
    // The 40 readings and the two events draw once each, though an event has no value to move. The
    // bound asked for is (20 + 10) / 2.5 = 12, which gives 13 possible errors from -10 to 20.
    EXPECT_EQ(draws, 42);
    EXPECT_EQ(asked, 12);
    const TPseudoDayReadOnly& day = *step.GetOutput()->GetPseudoDay(0);
    bool below = false, above = false;
    for (int i = 0; i < day.GetItemCount(); ++i) {
        if (const auto* reading = day.InterpretedReadingAt(i)) {
            const float error = reading->GetValue() - 400;
            EXPECT_GE(error, -10);
            EXPECT_LE(error, 20);
            // Steps are counted from the lower end: an error of 2.5 lies 12.5 above -10, which is
            // five whole steps and leaves no remainder.
            EXPECT_FLOAT_EQ(std::fmod(error + 10, 2.5f), 0) << error;
            below = below || error < 0;
            above = above || error > 0;
        }
    }
    EXPECT_TRUE(below && above);
    EXPECT_FLOAT_EQ(days.Input()->GetPseudoDay(0)->InterpretedReadingAt(1)->GetValue(), 400)
        << "input untouched";
}

TEST(RandomErrorStep, RefusesStepsItCannotCount)
{
    Days days;
    days.record.Reading(At(Date, "07:00"), 400);
    days.Build();
    struct Case {
        Single steps, upper, lower;
        QString message;
    };
    // The number of steps is (upper + lower) / steps: 20 / 0, 0 / 0, -15 / 1 and 3e9 / 0.5. The
    // two divisions by zero give different messages, as in floating-point arithmetic, where only 0
    // / 0 is an invalid operation.
    const Case cases[] = {
        {0, 10, 10, SxMessages::ZeroDivide},
        {0, 0, 0, SxMessages::InvalidOp},
        {1, -20, 5,
         QStringLiteral("TRandomErrorAbsoluteInterpretation.Manipulate: the ranges and the step size give "
                        "-15 steps, which is not a number of steps from 0 to 2147483647")},
        {0.5f, 3e9f, 0,
         QStringLiteral("TRandomErrorAbsoluteInterpretation.Manipulate: the ranges and the step "
                        "size give 6000000000 steps, which is not a number of steps from 0 to "
                        "2147483647")},
    };
    for (const Case& c : cases) {
        TRandomErrorAbsoluteInterpretation step;
        step.SetParameters(c.steps, c.upper, c.lower);
        step.SetInput(days.Input());
        try {
            step.Manipulate();
            ADD_FAILURE() << "no refusal";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
}

TEST(LineariseStep, ConvertsMiniWrightReadingsAndRefusesOthers)
{
    Days days;
    days.record.Event(etWakeUp, At(Date, "06:00"));
    days.record.Reading(At(Date, "06:30"), 300);
    days.Build();
    TLineariseInterpretation step;
    step.SetInput(days.Input());
    step.SetMeterType(mtMiniWrightNonLinear);
    step.Manipulate();
    EXPECT_TRUE(step.GetLinearised());
    EXPECT_FLOAT_EQ(step.GetOutput()->GetPseudoDay(0)->InterpretedReadingAt(1)->GetValue(), 228.7776f);
    EXPECT_FLOAT_EQ(step.GetOutput()->GetPseudoDay(0)->GetWakings().GetWaking(0)->GetReadingValue(),
                    228.7776f);
    step.PassThrough();
    EXPECT_FALSE(step.GetLinearised());
    EXPECT_EQ(step.GetOutput()->GetPseudoDay(0), days.Input()->GetPseudoDay(0)) << "references the input";

    // The type is changed in the list the step already has as its input, so the refusal shows that
    // the type is read when Manipulate runs.
    days.list.GetEditable()->SetReadingType(rtFEV1);
    try {
        step.Manipulate();
        FAIL();
    } catch (const EInterpretationError& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("TLineariseInterpretation.Manipulate: can not linearise for Reading "
                                 "Type: FEV1"));
    }
}

TEST(MustHaveMeasuresStep, DropsReadingsWhoseSourceLacksARequiredMeasure)
{
    Days days;
    days.record.Event(etWakeUp, At(Date, "06:00"));
    days.record.Reading(At(Date, "06:30"), 400, 0);   // FEV1 0
    days.record.Reading(At(Date, "09:00"), 410, 2.5); // FEV1 2.5
    days.record.Reading(At(Date, "12:00"), 0, 2.5);   // PEF 0
    days.Build();
    // A reading made by a step, with no source.
    auto created = std::make_unique<TSpirometryInterpretedReadingContainer>();
    created->SetDateTime(At(Date, "15:00"));
    days.list.GetEditable()->GetPseudoDay(0)->GetItems()->AddItem(std::move(created));

    struct Case {
        TReadingTypes measures;
        std::vector<QString> left;
    };
    // A measure of 0 counts as missing, so 06:30 falls to FEV1 and 12:00 to PEF. No reading is
    // given an FVC, so that case leaves just the one without a source, which no requirement
    // removes. An empty set removes nothing.
    const Case cases[] = {
        {{rtFEV1}, Clocks({"09:00", "12:00", "15:00"})},    {{rtPEF}, Clocks({"06:30", "09:00", "15:00"})},
        {{rtPEF, rtFEV1}, Clocks({"09:00", "15:00"})},      {{rtFVC}, Clocks({"15:00"})},
        {{}, Clocks({"06:30", "09:00", "12:00", "15:00"})},
    };
    for (const Case& c : cases) {
        TMustHaveMeasuresInterpretation step;
        step.SetMeasures(c.measures);
        step.SetInput(days.Input());
        step.Manipulate();
        const TPseudoDayReadOnly& day = *step.GetOutput()->GetPseudoDay(0);
        EXPECT_EQ(ReadingClocks(day), c.left) << c.measures.Bits();
        // The waking's reading went with FEV1 required: the waking keeps its time but no index.
        if (c.measures.Contains(rtFEV1)) {
            EXPECT_EQ(day.GetWakings().GetWaking(0)->GetReadingIndex(), -1);
        }
    }
}

TEST(CurbReadingsStep, KeepsTheChosenReadingsOfEachDay)
{
    struct Case {
        std::vector<const char*> readings;
        qint32 limit;
        std::vector<QString> left;
    };
    // From a limit of 2 the first and last readings stay, and those between are chosen for even
    // spacing. In the first case 13:30 splits the 15 hours into 6.5 and 8.5, nearer to halves than
    // 12:30 with 5.5 and 9.5. A limit above the number of readings removes none.
    const Case cases[] = {
        {{"07:00", "09:00", "12:30", "13:30", "22:00"}, 3, Clocks({"07:00", "13:30", "22:00"})},
        {{"07:00", "10:00", "14:00", "18:00", "21:00"}, 3, Clocks({"07:00", "14:00", "21:00"})},
        {{"07:00", "09:00", "12:30", "13:30", "22:00"}, 2, Clocks({"07:00", "22:00"})},
        {{"07:00", "09:00", "12:30", "13:30", "22:00"}, 1, Clocks({"07:00"})},
        {{"07:00", "09:00", "12:30"}, 5, Clocks({"07:00", "09:00", "12:30"})},
        // 08:00 with 12:00 and 12:00 with 16:00 give equal areas: the later choice stays.
        {{"07:00", "08:00", "12:00", "16:00", "17:00"}, 4, Clocks({"07:00", "12:00", "16:00", "17:00"})},
        {{}, 3, {}},
    };
    for (const Case& c : cases) {
        Days days;
        days.record.Event(etWakeUp, At(Date, "06:30"));
        for (const char* r : c.readings)
            days.record.Reading(At(Date, r), 400);
        days.record.Event(etGoToBed, At(Date, "23:00"));
        days.Build();
        TCurbReadingsInterpretation step;
        step.SetLimit(c.limit);
        step.SetInput(days.Input());
        step.Manipulate();
        const TPseudoDayReadOnly& day = *step.GetOutput()->GetPseudoDay(0);
        EXPECT_EQ(ReadingClocks(day), c.left) << c.limit;
        // The first reading stays, and the waking still points at it.
        if (!c.readings.empty()) {
            EXPECT_EQ(day.GetWakings().GetWaking(0)->GetReadingIndex(), 1);
        }
        // Events do not use up the limit: bedtime is still the last item.
        EXPECT_EQ(day.ItemAt(day.GetItemCount() - 1)->GetKind(), etGoToBed);
    }
}

TEST(CurbReadingsStep, WakingIndicesFollowTheRemovals)
{
    Days days;
    days.record.Event(etWakeUp, At(Date, "06:00"));
    days.record.Reading(At(Date, "06:30"), 400);
    days.record.Reading(At(Date, "09:00"), 401);
    days.record.Reading(At(Date, "10:00"), 402);
    days.record.Event(etGoToBed, At(Date, "12:00"));
    days.record.Event(etWakeUp, At(Date, "14:00"));
    days.record.Reading(At(Date, "14:30"), 403);
    days.record.Reading(At(Date, "22:00"), 404);
    days.Build();
    TCurbReadingsInterpretation step;
    step.SetLimit(3);
    step.SetInput(days.Input());
    step.Manipulate();
    const TPseudoDayReadOnly& day = *step.GetOutput()->GetPseudoDay(0);
    EXPECT_EQ(ReadingClocks(day), Clocks({"06:30", "14:30", "22:00"}));
    const TWaking* second = day.GetWakings().GetWaking(1);
    // Removing 09:00 and 10:00 takes two items from in front of the second waking, so its wake-up
    // moves from 5 to 3 and its reading from 6 to 4.
    EXPECT_EQ(second->GetWakeUpIndex(), 3);
    EXPECT_EQ(second->GetReadingIndex(), 4);
    // The readings have different values, so 403 shows that the moved index lands on the 14:30
    // reading.
    EXPECT_FLOAT_EQ(day.InterpretedReadingAt(second->GetReadingIndex())->GetValue(), 403);
}

} // namespace
