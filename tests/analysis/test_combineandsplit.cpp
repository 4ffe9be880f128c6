/*
 * Checks joining several spirometry records into one and cutting the joined record into parts by
 * time range. MakeRecord builds regular day-worker records from a TRecordSpec, and a combiner
 * takes them through View, joins them with Combine and may then split the result with
 * SplitIntoRanges or score it. Permissions have to be set before Combine, and a split needs a
 * combined record. The combiner works with the source records themselves, so their containers stay
 * alive in each test for as long as it is used. Many counts rest on the fixed pattern of seven
 * items a day.
 */
#include "Demographic.h"
#include "SerixComment.h"
#include "SerixOpinion.h"
#include "interpretation.h"
#include "sdfexceptions.h"
#include "uCalculateSerix2bScore.h"
#include "uCombineAndSplit.h"
#include "uiusermessageprocessor.h"
#include "uspirometryrecord.h"
#include "workexposures.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace
{

// Times count in days, so an hour is a twenty-fourth. Sums with it are not exact, which is why
// CountKind compares times with a tolerance.
constexpr TDateTime Hour = 1.0 / 24.0;

// Collects the message texts in a list and returns at once, so combining can report something
// without waiting for a user.
class TQuietProcessor : public TProcessUserMessage
{
public:
    QStringList Texts;
    void ProcessMessage(const QString&, const QString& text, const QString&) override { Texts << text; }
};

TDateTime Day(int year, int month, int day)
{
    return EncodeDate(year, month, day);
}
TDateTime At(TDateTime day, int hour, int minute = 0)
{
    return day + EncodeTime(hour, minute, 0, 0);
}

// The defaults describe three days from 4 March 2024, each with seven items, so a default record
// has 21. Exposures must hold at least one name, as MakeRecord takes the day number modulo its
// size.
struct TRecordSpec {
    TDateTime FirstDay = Day(2024, 3, 4);
    int Days = 3;
    TMeterType Meter = mtEasyOne;
    QStringList Exposures{QStringLiteral("Dust")};
    QString Workplace;
    QString Exposure;
    Single Pef = 400;
};

// A day worker: wake, reading, start work, reading, end work, reading, bed on every day; exposure of a
// day's start work cycles through the exposures.
std::unique_ptr<TSpirometryRecordContainer> MakeRecord(const TRecordSpec& spec)
{
    auto container = std::make_unique<TSpirometryRecordContainer>();
    TSpirometryRecord* record = container->GetRecord();
    TDemographic* header = record->GetDemographic();
    header->SetFirstName(QStringLiteral("Ann"));
    header->SetFamilyName(QStringLiteral("Smith"));
    header->SetPatientID(QStringLiteral("H123"));
    header->SetDOB(Day(1970, 5, 6));
    header->SetSex(sexFemale);
    header->SetHeight(1.65f);
    header->SetMeterType(spec.Meter);
    header->SetWorkplace(spec.Workplace);
    header->SetExposure(spec.Exposure);
    TWorkExposureList* exposures = header->GetInterpretation()->GetWorkExposures();
    // The list is emptied first so that the index of each exposure equals its position in the
    // spec, which is the index the start works below refer to.
    exposures->Clear();
    for (int i = 0; i < spec.Exposures.size(); ++i)
        exposures->AddWorkExposure(spec.Exposures[i], true, 255);
    TSpirometryList* timeline = record->GetTimeline();
    timeline->BeginUpdates();
    for (int d = 0; d < spec.Days; ++d) {
        const TDateTime day = spec.FirstDay + d;
        timeline->AddEvent(etWakeUp, At(day, 7));
        // Only the morning reading has an FEV1 value beside the PEF. The noon and evening readings
        // have PEF alone, 20 lower and 10 higher than the spec's value.
        timeline->AddReading(At(day, 7, 30), 1, {quint8(rtPEF), quint8(rtFEV1)}, {spec.Pef, 3.25f},
                             {T3SYes, T3SYes});
        // With two exposures and three days the indexes run 0, 1, 0.
        timeline->AddStartWork(d % int(spec.Exposures.size()), At(day, 9));
        timeline->AddReading(At(day, 12), 1, {quint8(rtPEF)}, {spec.Pef - 20}, {T3SYes});
        timeline->AddEvent(etEndWork, At(day, 17));
        timeline->AddReading(At(day, 21), 1, {quint8(rtPEF)}, {spec.Pef + 10}, {T3SYes});
        timeline->AddEvent(etGoToBed, At(day, 22));
    }
    timeline->EndUpdates();
    return container;
}

// This refers to the container's own record and is no copy, so the container must outlive every
// use of it.
const TSpirometryRecordReadOnly& View(const std::unique_ptr<TSpirometryRecordContainer>& c)
{
    return *c->GetRecordReadOnly();
}

QString ExposureNameOf(const TSpirometryRecordReadOnly& record, int index)
{
    return record.GetDemographic()->GetInterpretation()->GetWorkExposures()->GetItem(index)->GetName();
}

// Items equal in kind, time and data, start works by the name of their exposure.
void ExpectSameTimeline(const TSpirometryRecordReadOnly& actual, const TSpirometryRecordReadOnly& expected)
{
    // Indexes of exposures can differ between two records holding the same names, because
    // combining builds a new list; hence the comparison by name. The ASSERTs leave this function
    // only, so a caller goes on with its other checks after a mismatch.
    const TSpirometryListReadOnly* a = actual.GetTimeline();
    const TSpirometryListReadOnly* e = expected.GetTimeline();
    ASSERT_EQ(a->GetCount(), e->GetCount());
    for (int i = 0; i < a->GetCount(); ++i) {
        const TSpirometryItemReadOnly* x = a->GetTimelineItem(i);
        const TSpirometryItemReadOnly* y = e->GetTimelineItem(i);
        ASSERT_EQ(x->GetKind(), y->GetKind()) << i;
        if (x->GetKind() == etStartWork)
            EXPECT_EQ(ExposureNameOf(actual, a->GetStartWork(i)->GetWorkExposureIndex()),
                      ExposureNameOf(expected, e->GetStartWork(i)->GetWorkExposureIndex()))
                << i;
        else
            EXPECT_TRUE(x->SameData(*y)) << i;
    }
}

// The tolerance of 1e-6 days is about 0.09 seconds, enough for rounding in times made by adding
// hours, and far less than the distance between any two items of the test records.
int CountKind(const TSpirometryListReadOnly& timeline, TEventType kind, TDateTime time)
{
    int n = 0;
    for (int i = 0; i < timeline.GetCount(); ++i)
        if (timeline.GetTimelineItem(i)->GetKind() == kind &&
            std::abs(timeline.GetTimelineItem(i)->GetDateTime() - time) < 1e-6)
            ++n;
    return n;
}

// The order of the conditions shows where several could apply. Two equal non-linear meters are the
// same meter before they are non-linear, but unknown meters do not count as the same even when
// equal. A Mini-Wright non-linear meter goes with linear ones as linear, because its readings can
// be converted, while mtOtherNonLinear cannot join them that way.
TEST(MeterCombination, FirstConditionThatHoldsDecides)
{
    struct Case {
        std::vector<TMeterType> Types;
        quint8 Expected;
    };
    const Case cases[] = {
        {{mtEasyOne, mtEasyOne}, mcSameMeter},
        {{mtMiniWrightNonLinear, mtMiniWrightNonLinear}, mcSameMeter},
        {{mtOtherNonLinear}, mcSameMeter},
        {{mtUnknown}, mcLinearAndNonLinear},
        {{mtUnknown, mtUnknown}, mcLinearAndNonLinear},
        {{mtEasyOne, mtUnknown}, mcLinearAndNonLinear},
        {{mtMiniWrightLinear, mtMiniWrightNonLinear}, mcLinear},
        {{mtMiniWrightNonLinear, mtEasyOne, mtBrevo1}, mcLinear},
        {{mtEasyOne, mtOtherLinear}, mcLinear},
        {{mtOtherNonLinear, mtMiniWrightLinear}, mcLinearAndNonLinear},
        {{mtVarious, mtEasyOne}, mcLinearAndNonLinear},
        {{mtOtherNonLinear, mtVarious}, mcNonLinear},
        {{mtMiniWrightNonLinear, mtOtherNonLinear}, mcNonLinear},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MeterCombination(c.Types), c.Expected) << int(c.Types.front()) << " x" << c.Types.size();
}

// The records cover 4 to 6 March and 13 to 15 March and are added in reverse order, so the date
// order of items and opinions in the result has to come from the combiner.
TEST(CombineRecords, TwoEasyOneRecordsAWeekApart)
{
    auto first = MakeRecord({});
    TRecordSpec laterSpec;
    laterSpec.FirstDay = Day(2024, 3, 13);
    auto later = MakeRecord(laterSpec);
    later->GetRecord()->AddOpinion(QStringLiteral("dr"), QStringLiteral("Work related"), Day(2024, 4, 1),
                                   esProbable);
    first->GetRecord()->AddOpinion(QStringLiteral("dr"), QStringLiteral("Early"), Day(2024, 3, 10),
                                   esUnlikely);

    TQuietProcessor messages;
    TCombineAndSplitRecords combiner(&messages);
    combiner.AddRecord(View(later)); // sources are put in date order
    combiner.AddRecord(View(first));
    combiner.Combine();

    const TSpirometryRecordReadOnly& combined = *combiner.GetCombinedRecordReadOnly();
    EXPECT_EQ(combiner.GetMeterCombination(), mcSameMeter);
    EXPECT_TRUE(combiner.GetLinearityConsistent());
    EXPECT_FALSE(combiner.GetDatesOverlapped());
    EXPECT_TRUE(combiner.GetEventsInOrder());
    EXPECT_EQ(combined.GetDemographic()->GetMeterType(), mtEasyOne);
    // The result is a new record that has not been stored: it takes no file name from its sources
    // and is marked as needing to be saved.
    EXPECT_EQ(combined.GetFileName(), QString());
    EXPECT_TRUE(combined.GetNeedsSaving());
    EXPECT_TRUE(combined.GetFileNameChanged());
    EXPECT_TRUE(combined.GetDemographic()->GetInterpretation()->IsAsRecommended());

    const TDateTime lastOfFirst = At(Day(2024, 3, 6), 22);
    const TDateTime firstOfLater = At(Day(2024, 3, 13), 7);
    const TSpirometryListReadOnly& timeline = *combined.GetTimeline();
    // Two records of 21 items and three events that bridge the gap. After the last item at 22:00
    // on 6 March come a discontinuity at 23:00 and a waking at 06:00 on 7 March, and a going to
    // bed at 23:00 on 12 March stands 8 hours before the later record begins. These keep wakings
    // and bedtimes alternating across the join.
    EXPECT_EQ(timeline.GetCount(), 2 * 21 + 3);
    EXPECT_EQ(CountKind(timeline, etDiscontinuity, lastOfFirst + Hour), 1);
    EXPECT_EQ(CountKind(timeline, etWakeUp, lastOfFirst + 8 * Hour), 1);
    EXPECT_EQ(CountKind(timeline, etGoToBed, firstOfLater - 8 * Hour), 1);

    const TSerixOpinionListReadOnly* opinions = combined.GetOpinions();
    ASSERT_EQ(opinions->GetCount(), 2);
    EXPECT_EQ(opinions->GetItem(0)->GetOpinion(), QStringLiteral("Early"));
    // The later record's opinion gets the dates of its own record in front, so a reader of the
    // joined record can tell which stretch it judged. Its score and date stay as they were.
    EXPECT_EQ(opinions->GetItem(1)->GetOpinion(), QStringLiteral("13/03/2024 - 15/03/2024 - Work related"));
    EXPECT_EQ(opinions->GetItem(1)->GetScore(), esProbable);
    EXPECT_EQ(opinions->GetItem(1)->GetDate(), Day(2024, 4, 1));

    // The sources are not changed.
    EXPECT_EQ(View(later).GetTimeline()->GetCount(), 21);
    EXPECT_EQ(View(later).GetOpinions()->GetItem(0)->GetOpinion(), QStringLiteral("Work related"));
}

TEST(CombineRecords, MiniWrightNonLinearReadingsAreLinearisedWhicheverComesFirst)
{
    // The linear record is added first in both rounds; only the dates change which of the two
    // comes first in time. Conversion must follow the meter of the source and not its position.
    for (bool nonLinearFirst : {false, true}) {
        TRecordSpec linear;
        linear.Meter = mtMiniWrightLinear;
        TRecordSpec nonLinear;
        nonLinear.Meter = mtMiniWrightNonLinear;
        nonLinear.Pef = 300;
        (nonLinearFirst ? linear : nonLinear).FirstDay = Day(2024, 3, 11);
        auto a = MakeRecord(linear);
        auto b = MakeRecord(nonLinear);

        TCombineAndSplitRecords combiner(nullptr);
        combiner.AddRecord(View(a));
        combiner.AddRecord(View(b));
        combiner.Combine();
        EXPECT_EQ(combiner.GetMeterCombination(), mcLinear);
        const TSpirometryRecordReadOnly& combined = *combiner.GetCombinedRecordReadOnly();
        EXPECT_EQ(combined.GetDemographic()->GetMeterType(), mtOtherLinear);
        // Once the readings are converted no single meter describes the record, so it becomes a
        // linear meter of the general type with a descriptive name.
        EXPECT_EQ(combined.GetDemographic()->GetMeterName(), QStringLiteral("Various linear meters"));

        const TSpirometryListReadOnly& timeline = *combined.GetTimeline();
        const TDateTime nonLinearReading = At(nonLinearFirst ? Day(2024, 3, 4) : Day(2024, 3, 11), 7, 30);
        const TDateTime linearReading = At(nonLinearFirst ? Day(2024, 3, 11) : Day(2024, 3, 4), 7, 30);
        const auto* converted = timeline.GetReading(timeline.IndexOfDateTime(nonLinearReading));
        // The PEF of 300 becomes 228.7776 on the linear scale. FEV1 is not carried over for a
        // converted reading, so its 3.25 becomes 0, while the linear record's reading below keeps
        // both values unchanged.
        EXPECT_FLOAT_EQ(converted->GetValue(rtPEF), 228.7776f) << nonLinearFirst;
        EXPECT_FLOAT_EQ(converted->GetValue(rtFEV1), 0) << nonLinearFirst;
        const auto* kept = timeline.GetReading(timeline.IndexOfDateTime(linearReading));
        EXPECT_FLOAT_EQ(kept->GetValue(rtPEF), 400) << nonLinearFirst;
        EXPECT_FLOAT_EQ(kept->GetValue(rtFEV1), 3.25f) << nonLinearFirst;
    }
}

// Each rule is tried once without permission, where Combine must throw, and where a permission
// exists once with exactly that one, where it must succeed. A permission silences the refusal but
// not the finding: the flags read after Combine must still report the condition.
TEST(CombineRecords, RefusalsAndPermissions)
{
    enum Permission { None, LinearWithNonLinear, Overlap, OutOfOrder };
    struct Case {
        const char* Name;
        TMeterType FirstMeter;
        TMeterType SecondMeter;
        TDateTime SecondDay;
        bool SecondOutOfOrder;
        Permission Allowed;
        const char* Message; // null: combined
    };
    const TDateTime apart = Day(2024, 3, 20);
    const TDateTime sameDay = Day(2024, 3, 6); // the first record's last day
    const Case cases[] = {
        {"fixed non-linear with linear", mtOtherNonLinear, mtMiniWrightLinear, apart, false, None,
         "Cannot combine linear and non linear readings"},
        {"unknown meter", mtUnknown, mtUnknown, apart, false, None,
         "Cannot combine linear and non linear readings"},
        {"fixed non-linear with linear, permitted", mtOtherNonLinear, mtMiniWrightLinear, apart, false,
         LinearWithNonLinear, nullptr},
        {"same day", mtEasyOne, mtEasyOne, sameDay, false, None,
         "Dates of files to combine are not allowed to overlap."},
        {"same day, permitted", mtEasyOne, mtEasyOne, sameDay, false, Overlap, nullptr},
        {"events out of order", mtEasyOne, mtEasyOne, apart, true, None,
         "Event markers (Wake Up, Start Work etc) are not in the correct order."},
        {"events out of order, permitted", mtEasyOne, mtEasyOne, apart, true, OutOfOrder, nullptr},
    };
    for (const Case& c : cases) {
        TRecordSpec firstSpec;
        firstSpec.Meter = c.FirstMeter;
        TRecordSpec secondSpec;
        secondSpec.Meter = c.SecondMeter;
        secondSpec.FirstDay = c.SecondDay;
        auto first = MakeRecord(firstSpec);
        auto second = MakeRecord(secondSpec);
        // The second record is cut down to three items from 23:00 to 23:45, after the first one's
        // last item at 22:00. The times therefore do not cross, and the refusal comes from the
        // shared date alone.
        if (c.SecondDay == sameDay) {
            // Same date, later times: only the date counts.
            TSpirometryList* t = second->GetRecord()->GetTimeline();
            t->Clear();
            t->AddEvent(etWakeUp, At(sameDay, 23));
            t->AddReading(At(sameDay, 23, 30), 1, {quint8(rtPEF)}, {400}, {T3SYes});
            t->AddEvent(etGoToBed, At(sameDay, 23, 45));
        }
        // An end of work at 07:10 comes before that day's start of work at 09:00, which breaks the
        // order of events.
        if (c.SecondOutOfOrder)
            second->GetRecord()->AddEvent(etEndWork, At(c.SecondDay, 7, 10));

        TCombineAndSplitRecords combiner(nullptr);
        combiner.SetAllowLinearWithNonLinear(c.Allowed == LinearWithNonLinear);
        combiner.SetAllowOverlappingDates(c.Allowed == Overlap);
        combiner.SetAllowEventsOutOfOrder(c.Allowed == OutOfOrder);
        combiner.AddRecord(View(first));
        combiner.AddRecord(View(second));
        // The exception is caught by hand because its text is compared too. If Combine returns
        // normally, the line after it records the failure.
        if (c.Message) {
            try {
                combiner.Combine();
                ADD_FAILURE() << c.Name;
            } catch (const ECombineAndSplitException& e) {
                EXPECT_EQ(e.Message(), QString::fromUtf8(c.Message)) << c.Name;
                EXPECT_EQ(e.ClassName(), QStringLiteral("ECombineAndSplitException"));
            }
        } else {
            EXPECT_NO_THROW(combiner.Combine()) << c.Name;
            // The three bridging events are added only where there is a gap. Records meeting on
            // the same day are joined as they are, so there 21 + 3 items remain 24.
            const int expected = first->GetRecordReadOnly()->GetTimeline()->GetCount() +
                                 second->GetRecordReadOnly()->GetTimeline()->GetCount() +
                                 (c.SecondDay == apart ? 3 : 0);
            EXPECT_EQ(combiner.GetCombinedRecordReadOnly()->GetTimeline()->GetCount(), expected) << c.Name;
        }
        // These flags are read after refusals as well, so Combine must have set them before it
        // throws.
        EXPECT_EQ(combiner.GetLinearityConsistent(),
                  c.FirstMeter == c.SecondMeter && c.FirstMeter != mtUnknown)
            << c.Name;
        EXPECT_EQ(combiner.GetDatesOverlapped(), c.SecondDay == sameDay) << c.Name;
        // The order of events is checked just for pairs with one known meter. For the other cases
        // this test makes no statement about the flag.
        if (c.FirstMeter == c.SecondMeter && c.FirstMeter != mtUnknown)
            EXPECT_EQ(combiner.GetEventsInOrder(), !c.SecondOutOfOrder) << c.Name;
    }

    // Combining with no source at all is refused with its own message and does not give an empty
    // record.
    TCombineAndSplitRecords empty(nullptr);
    try {
        empty.Combine();
        ADD_FAILURE();
    } catch (const ECombineAndSplitException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("No records to combine / split."));
    }
}

TEST(CombineRecords, PermittedMixOfMetersHasAnUnknownMeter)
{
    TRecordSpec a;
    a.Meter = mtOtherNonLinear;
    TRecordSpec b;
    b.Meter = mtMiniWrightLinear;
    b.FirstDay = Day(2024, 3, 20);
    auto first = MakeRecord(a);
    auto second = MakeRecord(b);
    TCombineAndSplitRecords combiner(nullptr);
    // The permission lets Combine go ahead, but the linearity is still reported as inconsistent
    // and the result claims no meter, since no single scale fits all its readings.
    combiner.SetAllowLinearWithNonLinear(true);
    combiner.AddRecord(View(first));
    combiner.AddRecord(View(second));
    combiner.Combine();
    EXPECT_EQ(combiner.GetMeterCombination(), mcLinearAndNonLinear);
    EXPECT_FALSE(combiner.GetLinearityConsistent());
    EXPECT_EQ(combiner.GetCombinedRecordReadOnly()->GetDemographic()->GetMeterType(), mtUnknown);
}

// Names are compared without regard to case, so DUST joins the existing Dust at index 0 and Paint
// is appended at index 1. Colours are handed out by position in the combined list and are not
// taken from the sources.
TEST(CombineRecords, WorkExposuresAreMatchedByNameAndNewOnesGetTheNextColour)
{
    TRecordSpec a;
    a.Exposures = {QStringLiteral("Dust")};
    TRecordSpec b;
    b.FirstDay = Day(2024, 3, 11);
    b.Exposures = {QStringLiteral("Paint"), QStringLiteral("DUST")};
    auto first = MakeRecord(a);
    auto second = MakeRecord(b);
    TCombineAndSplitRecords combiner(nullptr);
    combiner.AddRecord(View(first));
    combiner.AddRecord(View(second));
    combiner.Combine();

    const TSpirometryRecordReadOnly& combined = *combiner.GetCombinedRecordReadOnly();
    const TWorkExposureListReadOnly* exposures =
        combined.GetDemographic()->GetInterpretation()->GetWorkExposures();
    ASSERT_EQ(exposures->GetCount(), 2);
    EXPECT_EQ(exposures->GetItem(0)->GetName(), QStringLiteral("Dust"));
    EXPECT_EQ(exposures->GetItem(0)->GetColour(), WorkExposureColours[0]); // recoloured
    EXPECT_EQ(exposures->GetItem(1)->GetName(), QStringLiteral("Paint"));
    EXPECT_EQ(exposures->GetItem(1)->GetColour(), WorkExposureColours[1]);
    // The later record's start works: Paint, DUST, Paint on its three days.
    const TSpirometryListReadOnly& timeline = *combined.GetTimeline();
    // In its own list the later record has Paint at 0 and DUST at 1, and its start works use 0, 1,
    // 0. In the combined list these have to become 1, 0, 1, or the days would show the wrong
    // exposure.
    const int expected[] = {1, 0, 1};
    for (int d = 0; d < 3; ++d) {
        const int i = timeline.IndexOfDateTime(At(Day(2024, 3, 11) + d, 9));
        EXPECT_EQ(timeline.GetStartWork(i)->GetWorkExposureIndex(), expected[d]) << d;
    }
}

// Second changes the later record's header before combining and Check reads the combined one. The
// rule behind the cases is that a field keeps its value where the sources agree, and otherwise
// becomes empty, zero or the field's own value for various.
TEST(CombineRecords, HeaderMerge)
{
    struct Case {
        const char* Name;
        std::function<void(TDemographic&)> Second;
        std::function<void(const TDemographicReadOnly&)> Check;
    };
    const Case cases[] = {
        {"same patient keeps the identity", [](TDemographic&) {},
         [](const TDemographicReadOnly& h) {
             EXPECT_EQ(h.GetFullName(), QStringLiteral("Ann Smith"));
             EXPECT_EQ(h.GetPatientID(), QStringLiteral("H123"));
             EXPECT_EQ(h.GetDOB(), Day(1970, 5, 6));
             EXPECT_EQ(h.GetSex(), sexFemale);
             EXPECT_FLOAT_EQ(h.GetHeight(), 1.65f);
         }},
        {"other names, id, birth, sex, height",
         [](TDemographic& h) {
             h.SetFirstName(QStringLiteral("Anne"));
             h.SetPatientID(QStringLiteral("h999"));
             h.SetDOB(Day(1971, 5, 6));
             h.SetSex(sexMale);
             h.SetHeight(1.7f);
             h.SetRace(raceAsian);
         },
         [](const TDemographicReadOnly& h) {
             // Each name is judged by itself: Ann and Anne leave the first name empty while Smith
             // is kept. A date of birth in dispute becomes NoDate but still counts as entered.
             EXPECT_EQ(h.GetFirstName(), QString());
             EXPECT_EQ(h.GetFamilyName(), QStringLiteral("Smith"));
             EXPECT_EQ(h.GetPatientID(), QString());
             EXPECT_EQ(h.GetDOB(), NoDate);
             EXPECT_TRUE(h.GetDOBEntered());
             EXPECT_EQ(h.GetSex(), sexVarious);
             EXPECT_FLOAT_EQ(h.GetHeight(), 0);
             EXPECT_EQ(h.GetRace(), raceVarious);
         }},
        {"clinical codes",
         [](TDemographic& h) {
             h.SetConfoundingFactors(cfPresent);
             h.SetHalfScale(T3SYes);
             h.SetPosGS(pgsBronchialChallenge);
             h.SetNegGS(ngsRelocated);
             h.SetInstruction(itByNurse);
             h.SetPredicted(rtPEF, 500);
         },
         [](const TDemographicReadOnly& h) {
             EXPECT_EQ(h.GetConfoundingFactors(), cfVarious);
             // The three-state field has no value for various, so a disagreement becomes not sure.
             // Here one record says yes and the other keeps its default.
             EXPECT_EQ(h.GetHalfScale(), T3SNotSure);
             EXPECT_EQ(h.GetPosGS(), pgsVarious);
             EXPECT_EQ(h.GetNegGS(), ngsVarious);
             EXPECT_EQ(h.GetInstruction(), itVarious);
             EXPECT_FLOAT_EQ(h.GetPredicted(rtPEF), 0);
         }},
        {"lists are joined without repeats",
         [](TDemographic& h) {
             h.AddJob(QStringLiteral("Baker"));
             h.AddTreatment(QStringLiteral("Salbutamol"));
             h.AddDevSet(QStringLiteral("Set 1"));
             h.AddAgent(QStringLiteral("Flour"));
             h.AddSupplementalInformation(QStringLiteral("a=1"));
         },
         [](const TDemographicReadOnly& h) {
             EXPECT_EQ(h.GetJobs()->GetCount(), 1);
             EXPECT_EQ(h.GetTreatments()->GetCount(), 1);
             EXPECT_EQ(h.GetDevSets()->GetCount(), 1);
             EXPECT_EQ(h.GetAgents()->GetCount(), 1);
             EXPECT_EQ(h.GetSupplementalInformations()->GetCount(), 2); // appended, repeats and all
         }},
    };
    for (const Case& c : cases) {
        auto first = MakeRecord({});
        TRecordSpec laterSpec;
        laterSpec.FirstDay = Day(2024, 3, 11);
        auto later = MakeRecord(laterSpec);
        // Only this case needs the same entries in the first record as well, so that repeats can
        // occur. It is picked by its name, so renaming the case above means changing this text
        // too. Converting to std::string compares the characters, where comparing two char
        // pointers would compare addresses.
        if (std::string(c.Name) == "lists are joined without repeats") {
            TDemographic* h = first->GetRecord()->GetDemographic();
            h->AddJob(QStringLiteral("Baker"));
            h->AddTreatment(QStringLiteral("Salbutamol"));
            h->AddAgent(QStringLiteral("Flour"));
            h->AddSupplementalInformation(QStringLiteral("a=1"));
        }
        c.Second(*later->GetRecord()->GetDemographic());
        TCombineAndSplitRecords combiner(nullptr);
        combiner.AddRecord(View(first));
        combiner.AddRecord(View(later));
        combiner.Combine();
        // Check runs inside a lambda that does not know its case, so the trace adds the case's
        // name to any failure there.
        SCOPED_TRACE(c.Name);
        c.Check(*combiner.GetCombinedRecordReadOnly()->GetDemographic());
    }
}

TEST(CombineRecords, ExposureAndWorkplaceRules)
{
    struct Case {
        QString First, Second, Exposure, Workplace;
    };
    const QString none;
    const QString a = QStringLiteral("A");
    const QString b = QStringLiteral("B");
    // For the workplace the order matters: empty followed by A gives A, but A followed by empty
    // gives none. The exposure is A either way, and two different ones become the word Various
    // where the workplace becomes empty.
    const Case cases[] = {
        {none, a, a, a},
        {a, a, a, a},
        {a, b, QStringLiteral("Various"), none},
        {a, none, a, none}, // an empty workplace differs; an empty exposure does not
    };
    for (const Case& c : cases) {
        TRecordSpec s1;
        s1.Exposure = s1.Workplace = c.First;
        TRecordSpec s2;
        s2.FirstDay = Day(2024, 3, 11);
        s2.Exposure = s2.Workplace = c.Second;
        auto first = MakeRecord(s1);
        auto later = MakeRecord(s2);
        TCombineAndSplitRecords combiner(nullptr);
        combiner.AddRecord(View(first));
        combiner.AddRecord(View(later));
        combiner.Combine();
        const TDemographicReadOnly* h = combiner.GetCombinedRecordReadOnly()->GetDemographic();
        EXPECT_EQ(h->GetExposure(), c.Exposure) << c.First.toStdString() << "/" << c.Second.toStdString();
        EXPECT_EQ(h->GetWorkplace(), c.Workplace) << c.First.toStdString() << "/" << c.Second.toStdString();
    }
}

TEST(CombineRecords, CommentsKeepTheirExclusionAndDeletedOnesStayDeleted)
{
    auto first = MakeRecord({});
    TRecordSpec laterSpec;
    laterSpec.FirstDay = Day(2024, 3, 11);
    auto later = MakeRecord(laterSpec);
    TSerixCommentList* comments = later->GetRecord()->GetComments();
    // The last two arguments are the deleted and the exclusion flag. Cold is a live exclusion; Old
    // below has both set, so it shows that being deleted outweighs being an exclusion.
    comments->Add(std::make_unique<TSerixCommentContainer>(At(Day(2024, 3, 11), 11), At(Day(2024, 3, 11), 13),
                                                           QStringLiteral("u"), QStringLiteral("Cold"), false,
                                                           true));
    comments->Add(std::make_unique<TSerixCommentContainer>(At(Day(2024, 3, 12), 0), At(Day(2024, 3, 12), 23),
                                                           QStringLiteral("u"), QStringLiteral("Old"), true,
                                                           true));
    later->GetRecord()->AddOpinion(QStringLiteral("u"), QStringLiteral("gone"), Day(2024, 4, 1), esDefinite);
    later->GetRecord()->GetOpinions()->GetOpinion(0)->SetDeleted(true);

    TCombineAndSplitRecords combiner(nullptr);
    combiner.AddRecord(View(first));
    combiner.AddRecord(View(later));
    combiner.Combine();
    const TSpirometryRecordReadOnly& combined = *combiner.GetCombinedRecordReadOnly();
    const TSerixCommentListReadOnly* all = combined.GetComments();
    ASSERT_EQ(all->GetCount(), 2);
    EXPECT_TRUE(all->GetItem(0)->ActsAsExclusion());
    EXPECT_EQ(all->GetItem(0)->GetComment(), QStringLiteral("Cold"));
    EXPECT_TRUE(all->GetItem(1)->GetDeleted());
    EXPECT_FALSE(all->GetItem(1)->ActsAsExclusion());
    // The combined record keeps deleted entries in its full lists, so nothing is lost, but these
    // filtered lists leave them out: one comment of two, and no opinion.
    EXPECT_EQ(combined.GetCommentsReadOnlyObjectList()->GetCount(), 1);
    // The same cursor goes into both queries, which ask for times in ascending order. Noon on 12
    // March lies within the deleted comment and must not count as excluded.
    int cursor = 0;
    EXPECT_TRUE(all->IsInExcludedRange(cursor, At(Day(2024, 3, 11), 12)));
    EXPECT_FALSE(all->IsInExcludedRange(cursor, At(Day(2024, 3, 12), 12)));
    ASSERT_EQ(combined.GetOpinions()->GetCount(), 1);
    EXPECT_TRUE(combined.GetOpinions()->GetItem(0)->GetDeleted());
    EXPECT_EQ(combined.GetOpinionsReadOnlyObjectList()->GetCount(), 0);
}

TEST(CombineRecords, RecordsOfOnePatient)
{
    struct Case {
        const char* Name;
        QString FullName, PatientID;
        std::vector<int> Expected;
    };
    // Records: 0 "Ann Smith" H123, 1 "Ann Smith" without id, 2 "ann smith" without id, 3 "Bob Jones" h123.
    const Case cases[] = {
        {"by id, in upper case, trimmed", QStringLiteral("whoever"), QStringLiteral(" H123 "), {0, 3}},
        {"by name without id", QStringLiteral("ANN SMITH"), QString(), {1, 2}},
        {"blank id counts as none", QStringLiteral("Ann Smith"), QStringLiteral("  "), {1, 2}},
        {"nobody", QStringLiteral("Nobody"), QString(), {}},
    };
    std::vector<std::unique_ptr<TSpirometryRecordContainer>> records;
    TSpirometryRecordReadOnlyObjectListContainer list;
    for (int i = 0; i < 4; ++i) {
        TRecordSpec spec;
        spec.FirstDay = Day(2024, 3, 4) + 10 * i;
        records.push_back(MakeRecord(spec));
        TDemographic* h = records.back()->GetRecord()->GetDemographic();
        if (i == 1 || i == 2)
            h->SetPatientID(QString());
        if (i == 2)
            h->SetFullName(QStringLiteral("ann smith"));
        if (i == 3) {
            h->SetFullName(QStringLiteral("Bob Jones"));
            h->SetPatientID(QStringLiteral("h123"));
        }
        list.GetList()->Add(records.back()->GetRecordReadOnly());
    }
    for (const Case& c : cases) {
        TCombineAndSplitRecords combiner(nullptr);
        combiner.AddRecordsOfPatient(c.FullName, c.PatientID, *list.GetReadOnly());
        // Sources are traced back to their number by comparing addresses, which works because the
        // combiner refers to the given records and does not copy them. The vector above owns them
        // and must outlive the combiner.
        std::vector<int> found;
        for (int i = 0; i < combiner.GetSources()->GetCount(); ++i)
            for (int r = 0; r < 4; ++r)
                if (combiner.GetSources()->GetRecord(i) == records[r]->GetRecordReadOnly())
                    found.push_back(r);
        EXPECT_EQ(found, c.Expected) << c.Name;
    }
}

// Each test starts from a combined record made of First, 4 to 6 March at workplace A, and Second,
// 18 to 21 March at workplace B. The two share patient, meter and exposure Flour but differ in
// workplace, agents and treatments, and list their work exposures differently, so a part can be
// matched to the source it came from.
class CombineAndSplit : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TRecordSpec a;
        a.Workplace = QStringLiteral("A");
        a.Exposure = QStringLiteral("Flour");
        a.Exposures = {QStringLiteral("Dust")};
        TRecordSpec b;
        b.FirstDay = Day(2024, 3, 18);
        b.Days = 4;
        b.Workplace = QStringLiteral("B");
        b.Exposure = QStringLiteral("Flour");
        b.Exposures = {QStringLiteral("Paint"), QStringLiteral("Dust")};
        First = MakeRecord(a);
        Second = MakeRecord(b);
        TSpirometryRecord* r1 = First->GetRecord();
        r1->GetDemographic()->AddAgent(QStringLiteral("Flour"));
        r1->GetDemographic()->AddTreatment(QStringLiteral("Salbutamol"));
        r1->AddComment(QStringLiteral("u"), QStringLiteral("Cold"), true, At(Day(2024, 3, 5), 0),
                       At(Day(2024, 3, 5), 23));
        r1->AddOpinion(QStringLiteral("dr"), QStringLiteral("Unlikely"), Day(2024, 3, 10), esUnlikely);
        TSpirometryRecord* r2 = Second->GetRecord();
        r2->GetDemographic()->AddAgent(QStringLiteral("Isocyanate"));
        r2->AddComment(QStringLiteral("v"), QStringLiteral("Holiday"), false, At(Day(2024, 3, 19), 0),
                       At(Day(2024, 3, 20), 0));
        r2->AddOpinion(QStringLiteral("dr"), QStringLiteral("Probable"), Day(2024, 3, 25), esProbable);
        // The later record is added first, so what a split returns cannot depend on the order of
        // adding.
        Combiner.AddRecord(View(Second));
        Combiner.AddRecord(View(First));
        Combiner.Combine();
    }

    // The source's span of time.
    static std::pair<TDateTime, TDateTime> Span(const std::unique_ptr<TSpirometryRecordContainer>& r)
    {
        return {r->GetFirstDateTime(), r->GetLastDateTime()};
    }

    // The order of these members matters. Combiner is given the address of Messages and refers to
    // the two records, and as members are destroyed in reverse order it has to come last, so that
    // it goes before what it points to.
    std::unique_ptr<TSpirometryRecordContainer> First, Second;
    TQuietProcessor Messages;
    TCombineAndSplitRecords Combiner{&Messages};
};

TEST_F(CombineAndSplit, SplittingAtTheJoinGivesTheSourcesBack)
{
    // The combined header has lost the workplace because A and B disagree. The parts below get
    // theirs back, so a split has to go to the source headers and cannot just copy the combined
    // one.
    EXPECT_EQ(Combiner.GetCombinedRecordReadOnly()->GetDemographic()->GetWorkplace(), QString());
    const auto [s1, e1] = Span(First);
    const auto [s2, e2] = Span(Second);
    // Each range runs from a source's first item to its last. The bridging events, at 23:00 on 6
    // March, 06:00 on 7 March and 23:00 on 17 March, lie between the two ranges and so appear in
    // neither part.
    Combiner.SplitIntoRanges({s1, s2}, {e1, e2});

    const TSpirometryRecordReadOnlyObjectListReadOnly* parts = Combiner.GetSplitRecords();
    ASSERT_EQ(parts->GetCount(), 2);
    ASSERT_EQ(Combiner.GetSplitScores()->GetCount(), 2);
    const std::unique_ptr<TSpirometryRecordContainer>* sources[] = {&First, &Second};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const TSpirometryRecordReadOnly& part = *parts->GetRecord(i);
        const TSpirometryRecordReadOnly& source = View(*sources[i]);
        ExpectSameTimeline(part, source);
        EXPECT_TRUE(part.GetComments()->SameAs(*source.GetComments()));
        // The opinions must match the sources word for word, so the dates that combining puts in
        // front of a later record's opinion do not appear in the part.
        EXPECT_TRUE(part.GetOpinions()->SameAs(*source.GetOpinions()));
        const TDemographicReadOnly& h = *part.GetDemographic();
        const TDemographicReadOnly& sh = *source.GetDemographic();
        EXPECT_EQ(h.GetWorkplace(), sh.GetWorkplace());
        EXPECT_EQ(h.GetExposure(), sh.GetExposure());
        EXPECT_TRUE(h.GetAgents()->SameAs(*sh.GetAgents()));
        EXPECT_TRUE(h.GetTreatments()->SameAs(*sh.GetTreatments()));
        EXPECT_EQ(h.GetFullName(), sh.GetFullName());
        EXPECT_EQ(h.GetPatientID(), sh.GetPatientID());
        EXPECT_EQ(h.GetDOB(), sh.GetDOB());
        EXPECT_EQ(h.GetSex(), sh.GetSex());
        EXPECT_EQ(h.GetMeterType(), sh.GetMeterType());
        EXPECT_EQ(h.GetInstruction(), sh.GetInstruction());
        EXPECT_TRUE(Combiner.GetSplitScores()->GetItem(i)->GetIsCalculated());
        // Each part is scored on its own items: its pseudo days are as many as the days of its
        // source, three and four here, and not the days of the whole combined record.
        EXPECT_EQ(Combiner.GetSplitScores()->GetItem(i)->GetPseudoDays()->GetCount(),
                  source.GetTimeline()->GetDayCount());
    }
}

TEST_F(CombineAndSplit, ARangeOverBothSourcesJoinsTheirWorkplaces)
{
    const auto [s1, e1] = Span(First);
    const auto [s2, e2] = Span(Second);
    // One range covers both sources and the gap, so the bridging events are included and the part
    // has as many items as the combined record.
    Combiner.SplitIntoRanges({s1}, {e2});
    const TSpirometryRecordReadOnly& part = *Combiner.GetSplitRecords()->GetRecord(0);
    const TDemographicReadOnly& h = *part.GetDemographic();
    // A part spanning two workplaces lists both, whereas the combined record leaves the field
    // empty. The shared exposure appears once, and the agents of both sources are gathered: Flour
    // and Isocyanate.
    EXPECT_EQ(h.GetWorkplace(), QStringLiteral("A, B"));
    EXPECT_EQ(h.GetExposure(), QStringLiteral("Flour"));
    EXPECT_EQ(h.GetAgents()->GetCount(), 2);
    EXPECT_EQ(part.GetTimeline()->GetCount(),
              Combiner.GetCombinedRecordReadOnly()->GetTimeline()->GetCount());
    ASSERT_EQ(part.GetOpinions()->GetCount(), 2);
    EXPECT_EQ(part.GetOpinions()->GetItem(1)->GetOpinion(), QStringLiteral("Probable"));
}

TEST_F(CombineAndSplit, RangesOutsideTheSourcesAndPartRanges)
{
    const auto [s1, e1] = Span(First);
    const auto [s2, e2] = Span(Second);
    // Between the two sources; the last day of the first; the middle of the second.
    Combiner.SplitIntoRanges({Day(2024, 3, 10), Day(2024, 3, 6), Day(2024, 3, 19)},
                             {Day(2024, 3, 12), e1, At(Day(2024, 3, 20), 23, 59)});
    // The ranges are not in date order, and the parts come back in the order asked for, so index i
    // of the parts and of the scores belongs to range i.
    const TSpirometryRecordReadOnlyObjectListReadOnly* parts = Combiner.GetSplitRecords();
    ASSERT_EQ(parts->GetCount(), 3);
    ASSERT_EQ(Combiner.GetSplitScores()->GetCount(), 3);

    // No source touches 10 to 12 March, so the part has no items and a blank header. It still
    // takes its place in both lists and has a score object, which keeps the indexes of the later
    // parts right.
    const TSpirometryRecordReadOnly& between = *parts->GetRecord(0);
    EXPECT_EQ(between.GetTimeline()->GetCount(), 0);
    EXPECT_EQ(between.GetDemographic()->GetFullName(), QString());
    EXPECT_NE(Combiner.GetSplitScores()->GetItem(0), nullptr);

    const TSpirometryRecordReadOnly& lastDay = *parts->GetRecord(1);
    EXPECT_EQ(lastDay.GetTimeline()->GetCount(), 7);
    EXPECT_EQ(lastDay.GetComments()->GetCount(), 0); // the comment was on the day before
    EXPECT_EQ(lastDay.GetDemographic()->GetWorkplace(), QStringLiteral("A"));

    const TSpirometryRecordReadOnly& middle = *parts->GetRecord(2);
    // Two full days of seven items, 19 and 20 March. The end at 23:59 takes in the last bedtime at
    // 22:00.
    EXPECT_EQ(middle.GetTimeline()->GetCount(), 14);
    ASSERT_EQ(middle.GetComments()->GetCount(), 1);
    EXPECT_EQ(middle.GetComments()->GetItem(0)->GetComment(), QStringLiteral("Holiday"));
}

TEST_F(CombineAndSplit, MissingEndEventsAreAddedToAPart)
{
    // Start work and the noon reading of one work day.
    const TDateTime day = Day(2024, 3, 5);
    // The range holds only the start of work at 09:00 and the reading at 12:00; that day's own
    // waking at 07:00 and its end of work and bedtime lie outside. The part is completed with the
    // three missing events, so two items become five.
    Combiner.SplitIntoRanges({At(day, 8)}, {At(day, 13)});
    const TSpirometryListReadOnly& items = *Combiner.GetSplitRecords()->GetRecord(0)->GetTimeline();
    ASSERT_EQ(items.GetCount(), 5);
    EXPECT_EQ(items.GetTimelineItem(0)->GetKind(), etWakeUp);
    EXPECT_EQ(items.GetTimelineItem(1)->GetKind(), etStartWork);
    EXPECT_EQ(items.GetTimelineItem(2)->GetKind(), etReading);
    EXPECT_EQ(items.GetTimelineItem(3)->GetKind(), etEndWork);
    EXPECT_EQ(items.GetTimelineItem(4)->GetKind(), etGoToBed);
    // The waking goes two hours before the first item and the bedtime two hours after the last,
    // 12:00 becoming 14:00. The tolerance of 1e-7 days is about 9 milliseconds.
    EXPECT_NEAR(items.GetTimelineItem(0)->GetDateTime(), At(day, 7), 1e-7);
    EXPECT_NEAR(items.GetTimelineItem(4)->GetDateTime(), At(day, 14), 1e-7);
}

TEST_F(CombineAndSplit, SplittingAgainKeepsEarlierPartsAlive)
{
    const auto [s1, e1] = Span(First);
    Combiner.SplitIntoRanges({s1}, {e1});
    // These are plain pointers into the combiner, held across the next split. The list then shows
    // only the new part, but the combiner has to go on owning the earlier part and its score, or
    // the reads at the end would touch freed memory.
    const TSpirometryRecordReadOnly* earlier = Combiner.GetSplitRecords()->GetRecord(0);
    const TCalculateSerix2bScore* earlierScore = Combiner.GetSplitScores()->GetItem(0);
    Combiner.SplitIntoRanges({Day(2024, 3, 18)}, {Day(2024, 3, 30)});
    ASSERT_EQ(Combiner.GetSplitRecords()->GetCount(), 1);
    EXPECT_NE(Combiner.GetSplitRecords()->GetRecord(0), earlier);
    EXPECT_EQ(earlier->GetTimeline()->GetCount(), 21);
    EXPECT_TRUE(earlierScore->GetIsCalculated());
}

TEST_F(CombineAndSplit, SplitRefusals)
{
    // Starts and ends are paired by index, so lists of different length are an error in the call
    // and give ERangeError, unlike the refusals below that carry a message for the user.
    EXPECT_THROW(Combiner.SplitIntoRanges({1, 2}, {3}), ERangeError);
    try {
        // The first range is valid and the second ends a day before it starts; one bad range
        // refuses the whole call.
        Combiner.SplitIntoRanges({Day(2024, 3, 6), Day(2024, 3, 8)}, {Day(2024, 3, 7), Day(2024, 3, 7)});
        ADD_FAILURE();
    } catch (const ECombineAndSplitException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Invalid time span"));
    }

    // Permissions let a record without any items through Combine. Splitting then has nothing to
    // cut and is refused, although one source was added.
    auto empty = std::make_unique<TSpirometryRecordContainer>();
    TCombineAndSplitRecords combiner(nullptr);
    combiner.SetAllowEventsOutOfOrder(true);
    combiner.SetAllowLinearWithNonLinear(true); // the new record's meter is unknown
    combiner.AddRecord(View(empty));
    combiner.Combine();
    try {
        combiner.SplitIntoRanges({1}, {2});
        ADD_FAILURE();
    } catch (const ECombineAndSplitException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("No records to split."));
    }
}

TEST_F(CombineAndSplit, TheCombinedScoreIsMadeOnce)
{
    TCalculateSerix2bScore* score = Combiner.GetCombinedScore();
    ASSERT_NE(score, nullptr);
    EXPECT_TRUE(score->GetIsCalculated());
    EXPECT_TRUE(Combiner.GetScoreCalculated());
    // The second call returns the same object, so asking again costs no new calculation and
    // pointers already handed out stay good until the next Combine.
    EXPECT_EQ(Combiner.GetCombinedScore(), score);
    // Combining again discards it.
    Combiner.Combine();
    // Just the state of the new score is checked and not its address, since a new object may be
    // placed where the discarded one was.
    EXPECT_TRUE(Combiner.GetCombinedScore()->GetIsCalculated());
}

TEST(CombineRecords, AFailedCombinedScore)
{
    // More than a hundred years between the records: the interpreter refuses the combined record.
    auto first = MakeRecord({});
    TRecordSpec laterSpec;
    laterSpec.FirstDay = Day(2130, 3, 4);
    auto later = MakeRecord(laterSpec);
    // Combine itself succeeds in both rounds; the failure appears when the score is asked for. The
    // setting decides how the caller learns of it: a null pointer that has to be checked, or the
    // interpreter's exception.
    for (bool tolerate : {false, true}) {
        TCombineAndSplitRecords combiner(nullptr);
        combiner.SetTolerateScoreFailure(tolerate);
        combiner.AddRecord(View(first));
        combiner.AddRecord(View(later));
        combiner.Combine();
        // The flag is already true before a score has been requested and turns false after an
        // attempt has failed, so on its own it does not prove that a score exists.
        EXPECT_TRUE(combiner.GetScoreCalculated());
        if (tolerate)
            EXPECT_EQ(combiner.GetCombinedScore(), nullptr);
        else
            EXPECT_THROW(combiner.GetCombinedScore(), EInterpretationError);
        EXPECT_FALSE(combiner.GetScoreCalculated());
    }
}

} // namespace

namespace
{

// The added reading has FEV1 alone, so its PEF is absent and reads as 0. That 0 must not go
// through the conversion and come out as a measured value. The FEV1 of 3.5 is dropped as for the
// other readings of a converted record.
TEST(CombineRecords, AMissingValueIsNotLinearised)
{
    TRecordSpec linear;
    linear.Meter = mtMiniWrightLinear;
    TRecordSpec nonLinear;
    nonLinear.Meter = mtMiniWrightNonLinear;
    nonLinear.FirstDay = Day(2024, 3, 11);
    auto a = MakeRecord(linear);
    auto b = MakeRecord(nonLinear);
    const TDateTime fev1Only = At(Day(2024, 3, 11), 8);
    b->GetRecord()->GetTimeline()->AddReading(fev1Only, 1, {quint8(rtFEV1)}, {3.5f}, {T3SYes});

    TCombineAndSplitRecords combiner(nullptr);
    combiner.AddRecord(View(a));
    combiner.AddRecord(View(b));
    combiner.Combine();
    const TSpirometryListReadOnly& timeline = *combiner.GetCombinedRecordReadOnly()->GetTimeline();
    const auto* reading = timeline.GetReading(timeline.IndexOfDateTime(fev1Only));
    EXPECT_FLOAT_EQ(reading->GetValue(rtPEF), 0);
    EXPECT_FLOAT_EQ(reading->GetValue(rtFEV1), 0);
}

// An empty exposure agrees with any other, so the second case still gives X. Once two sources have
// disagreed the result must stay empty: in the third case Y clears X, and Z must not then fill the
// gap as if nothing had been entered before. A part is left blank here where the combined record
// would say Various.
TEST(SplitRecords, ExposuresThatDisagreeLeaveThePartWithoutOne)
{
    struct Case {
        QStringList Exposures;
        QString Expected;
    };
    const Case cases[] = {
        {{QStringLiteral("X"), QStringLiteral("X"), QStringLiteral("X")}, QStringLiteral("X")},
        {{QString(), QStringLiteral("X"), QStringLiteral("X")}, QStringLiteral("X")},
        {{QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")}, QString()},
        {{QStringLiteral("X"), QStringLiteral("X"), QStringLiteral("Z")}, QString()},
    };
    for (const Case& c : cases) {
        std::vector<std::unique_ptr<TSpirometryRecordContainer>> records;
        TCombineAndSplitRecords combiner(nullptr);
        for (int i = 0; i < 3; ++i) {
            TRecordSpec spec;
            // Records of three days start a week apart, on 4, 11 and 18 March, so their dates do
            // not overlap and the single range up to 25 March takes in all three.
            spec.FirstDay = Day(2024, 3, 4) + 7 * i;
            spec.Exposure = c.Exposures[i];
            records.push_back(MakeRecord(spec));
            combiner.AddRecord(View(records.back()));
        }
        combiner.Combine();
        combiner.SplitIntoRanges({Day(2024, 3, 4)}, {Day(2024, 3, 25)});
        EXPECT_EQ(combiner.GetSplitRecords()->GetRecord(0)->GetDemographic()->GetExposure(), c.Expected)
            << c.Exposures.join(QStringLiteral(",")).toStdString();
    }
}

} // namespace
