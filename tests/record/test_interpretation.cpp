/*
 * Checks the interpretation settings of a record: their starting values, change notices, copying,
 * comparing, classification, summary text and XML form. A TInterpretationContainer owns one
 * settings object and hands it out for editing through GetInterpretation and for reading through
 * GetReadOnly, so a change made through the first shows at once in the second. Recorders
 * registered as clients collect the notification codes in order, and tests register them after the
 * set-up so that only the step under test is recorded. XML goes out under a parent node but is
 * read from the interpretation node itself.
 */
#include "recorders.h"

#include "interpretation.h"
#include "xmldocument.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{

// Settings as a new record header gives them: one exposure and the recommended values.
void MakeHeaderDefaults(TInterpretation& s)
{
    // SetRecommended leaves the exposures alone, so the header's one exposure has to be added
    // separately.
    s.GetWorkExposures()->AddWorkExposure(UnknownExposureName, true, WorkExposureColours[0]);
    s.SetRecommended();
}

// WriteToXML adds an interpretation element to the node it is given, hence the demographic root.
// The text is cut from that element's start tag, and the 14 characters of the closing root tag are
// chopped off. This relies on the compact layout writing nothing after the root's end tag.
QString WrittenCompact(const TInterpretationReadOnly& s)
{
    TXmlDocument doc("demographic");
    s.WriteToXML(*doc.GetRoot());
    const QByteArray bytes = doc.WriteToBytes(TXmlLayout::Compact);
    return QString::fromUtf8(bytes.mid(bytes.indexOf("<interpretation")))
        .chopped(QStringLiteral("</demographic>").size());
}

// The root of the XML must be the interpretation element itself, unlike the parent node that
// WriteToXML takes. Messages sent to the processor are dropped here, while exceptions pass through
// for ErrorOf to catch.
void ReadInto(TInterpretation& s, const QByteArray& xml)
{
    TXmlDocument doc;
    doc.LoadFromBytes(xml);
    TRecordingProcessor processor;
    s.ReadFromXML(*doc.GetRoot(), processor);
}

// Gives an empty string when nothing is thrown, so comparing the result with an expected message
// also fails if the error does not come. Exceptions not derived from Exception pass through.
template <typename F> QString ErrorOf(F f)
{
    try {
        f();
    } catch (const Exception& e) {
        return e.Message();
    }
    return QString();
}

} // namespace

TEST(Interpretation, NewSettingsHoldZeroEverywhere)
{
    TInterpretationContainer c;
    const TInterpretationReadOnly* s = c.GetReadOnly();
    EXPECT_EQ(s->GetLinear(), T3SNotSure);
    EXPECT_FALSE(s->GetDayInterpretation());
    EXPECT_EQ(s->GetReadingType(), rtPEF);
    EXPECT_EQ(s->GetLongOffLength(), 0);
    EXPECT_TRUE(s->GetMustHaveMeasures().IsEmpty());
    EXPECT_EQ(s->GetWorkExposures()->GetCount(), 0);
    EXPECT_EQ(s->GetRandomErrorAbsoluteSteps(), 0.0f);
    // Compares pointers: the list reached directly and the one reached through its container must
    // be one object, or edits made by one path would be missed by the other.
    EXPECT_EQ(c.GetInterpretation()->GetWorkExposures(),
              c.GetInterpretation()->GetWorkExposureListContainer()->GetList());
}

TEST(Interpretation, ASetterAnnouncesOnlyAChange)
{
    using Step = std::function<void(TInterpretation&)>;
    // Each value must differ from the one new settings hold, or the first call would announce
    // nothing. That is why the steps use T3SNo rather than T3SNotSure and rtFVC rather than rtPEF.
    const Step steps[] = {
        [](TInterpretation& s) { s.SetDayInterpretation(true); },
        [](TInterpretation& s) { s.SetCurbLongRestAt(3); },
        [](TInterpretation& s) { s.SetLinear(T3SNo); },
        [](TInterpretation& s) { s.SetReadingType(rtFVC); },
        [](TInterpretation& s) { s.SetRandomErrorAbsoluteLowerRange(0.1f); },
        [](TInterpretation& s) {
            s.SetMustHaveMeasures({rtPEF, rtFVC});
        },
        [](TInterpretation& s) { s.SetLongOffLength(7); },
    };
    for (const Step& step : steps) {
        // Declared before the container because locals are destroyed in reverse order: the dying
        // container still announces lcDestroyed, and the recorder must be alive to take it.
        TChangeRecorder recorder;
        TInterpretationContainer c;
        c.GetInterpretation()->RegisterClient(recorder.Event());
        step(*c.GetInterpretation());
        EXPECT_EQ(recorder.Codes, std::vector<int>({lcEdited}));
        // The same value a second time must add no code, so the list still holds the single edit
        // of the first call.
        step(*c.GetInterpretation());
        EXPECT_EQ(recorder.Codes, std::vector<int>({lcEdited}));
    }
    // singles are compared as singles
    TChangeRecorder recorder;
    TInterpretationContainer c;
    c.GetInterpretation()->SetRandomErrorAbsoluteUpperRange(0.2f);
    c.GetInterpretation()->RegisterClient(recorder.Event());
    // 0.2 rounded to a double and then to a single gives the same value as 0.2f, so this is no
    // change. The recorder was registered after the first call and must stay empty.
    c.GetInterpretation()->SetRandomErrorAbsoluteUpperRange(static_cast<float>(0.2));
    EXPECT_TRUE(recorder.Codes.empty());
}

TEST(Interpretation, NotificationsOfTheExposuresAndOfDestructionReachTheListeners)
{
    TChangeRecorder recorder;
    {
        TInterpretationContainer c;
        TInterpretation* s = c.GetInterpretation();
        s->RegisterClient(recorder.Event());
        s->GetWorkExposures()->AddWorkExposure("Welding", true, 1);
        // The exposure was added as included, yet this call still gives an lcEdited. An exposure
        // thus announces setting an unchanged value, where the setters of the settings themselves
        // stay silent.
        s->GetWorkExposures()->GetItem(0)->SetIncluded(true);
        s->GetWorkExposures()->Delete(0);
        s->GetWorkExposures()->Clear();
        // Neither change of WakeBed below appears as an lcEdited of its own, one being made inside
        // an update bracket and the other while the notifier is frozen.
        s->BeginUpdates();
        s->SetWakeBed(true);
        s->EndUpdates();
        s->GetNotifier()->FreezeUpdates();
        s->SetWakeBed(false);
        s->GetNotifier()->UnFreezeUpdates();
        EXPECT_EQ(recorder.Codes, std::vector<int>({lcAdded, lcEdited, lcDeleted, lcReset, lcReset}));
        recorder.Codes.clear();
    }
    // The codes were cleared inside the block, so this holds only what its end produced: one
    // lcDestroyed for the settings, with no further code for the exposures going away with them.
    EXPECT_EQ(recorder.Codes, std::vector<int>({lcDestroyed}));

    TChangeRecorder gone;
    TInterpretationContainer c;
    c.GetInterpretation()->RegisterClient(gone.Event());
    // Event is called afresh here, so unregistering works only if its result matches the one
    // registered a line earlier.
    c.GetInterpretation()->UnregisterClient(gone.Event());
    c.GetInterpretation()->SetTwoFiveTwo(true);
    EXPECT_TRUE(gone.Codes.empty());
}

TEST(Interpretation, SetRecommendedOnNewSettings)
{
    TChangeRecorder recorder;
    TInterpretationContainer c;
    TInterpretation* s = c.GetInterpretation();
    s->GetWorkExposures()->AddWorkExposure("Office", false, 5);
    s->SetMustHaveMeasures({rtFEV1});
    s->RegisterClient(recorder.Event());
    s->SetRecommended();
    // The five changes are Linear to T3SYes, the day interpretation, the two exclusions and
    // LongOffLength from 0 to 7. The reading type is already rtPEF and adds no code. The codes
    // arrive singly, which shows that SetRecommended does not gather them into one lcReset as
    // Assign does.
    EXPECT_EQ(recorder.Codes, std::vector<int>(6, lcEdited)); // five changes and the closing edit
    EXPECT_EQ(s->GetLinear(), T3SYes);
    EXPECT_TRUE(s->GetDayInterpretation() && s->GetExcludeMarkedRanges() && s->GetExcludeMarkedReadings());
    EXPECT_EQ(s->GetLongOffLength(), 7);
    EXPECT_EQ(s->GetReadingType(), rtPEF);
    EXPECT_EQ(s->GetMustHaveMeasures(), TReadingTypes({rtFEV1}));
    EXPECT_FALSE(s->GetWorkExposures()->GetItem(0)->GetIncluded());
    EXPECT_FALSE(s->IsAsRecommended()); // the must-have set is not touched
}

TEST(Interpretation, SetNoInterpretation)
{
    TInterpretationContainer c;
    TInterpretation* s = c.GetInterpretation();
    MakeHeaderDefaults(*s);
    s->SetLinear(T3SNo);
    s->SetCurbReadings(true);
    s->SetCurbReadingsAt(4);
    s->SetMustHaveMeasures({rtPEF});
    s->SetReadingType(rtFEV1);
    s->GetWorkExposures()->AddWorkExposure("Office", false, 5);
    s->SetNoInterpretation();
    EXPECT_FALSE(s->GetDayInterpretation() || s->GetExcludeMarkedRanges() || s->GetExcludeMarkedReadings());
    EXPECT_FALSE(s->GetCurbReadings());
    // Switching a curb off here also puts its number of days back to 0. Linear, the must-have set
    // and the reading type, checked below, keep what they were given.
    EXPECT_EQ(s->GetCurbReadingsAt(), 0);
    EXPECT_EQ(s->GetLinear(), T3SNo);
    EXPECT_EQ(s->GetMustHaveMeasures(), TReadingTypes({rtPEF}));
    EXPECT_EQ(s->GetReadingType(), rtFEV1);
    // Item 0 is the exposure from MakeHeaderDefaults, so item 1 is Office. It was added as not
    // included, and SetNoInterpretation has included it.
    EXPECT_TRUE(s->GetWorkExposures()->GetItem(1)->GetIncluded());
}

TEST(Interpretation, AssignCopiesEverythingWithOneReset)
{
    TInterpretationContainer from;
    TInterpretation* f = from.GetInterpretation();
    MakeHeaderDefaults(*f);
    f->SetReadingType(rtFEV1);
    f->SetLeftTrimLongOffs(true);
    f->SetLeftTrimLongOffsAt(2);
    f->SetRandomErrorAbsoluteSteps(0.05f);
    f->GetWorkExposures()->AddWorkExposure("Welding", false, 255);

    TChangeRecorder recorder;
    TInterpretationContainer to;
    to.GetInterpretation()->GetWorkExposures()->AddWorkExposure("Old", true, 1);
    to.GetInterpretation()->RegisterClient(recorder.Event());
    to.GetInterpretation()->Assign(*from.GetReadOnly());
    // Copying changes many settings and the exposure list, but listeners get one lcReset, so they
    // can refresh once after the whole copy.
    EXPECT_EQ(recorder.Codes, std::vector<int>({lcReset}));
    EXPECT_TRUE(to.GetReadOnly()->SameAs(*from.GetReadOnly()));
    // The list is replaced, not merged: the source has the unknown exposure and Welding, which
    // gives 2. Keeping Old as well would give 3.
    EXPECT_EQ(to.GetReadOnly()->GetWorkExposures()->GetCount(), 2);

    recorder.Codes.clear();
    // Source and target are the same object here. Emptying the exposure list before copying from
    // it would lose the exposures, so the count must stay 2, and the one lcReset still comes.
    to.GetInterpretation()->Assign(*to.GetReadOnly());
    EXPECT_EQ(recorder.Codes, std::vector<int>({lcReset}));
    EXPECT_EQ(to.GetReadOnly()->GetWorkExposures()->GetCount(), 2);
}

TEST(Interpretation, AFailingAssignLeavesNoBracketOpen)
{
    TInterpretationContainer from;
    from.GetInterpretation()->GetWorkExposures()->AddWorkExposure("A", true, 1);
    // With duplicates refused, the list treats A and a as the same name. The source accepts both,
    // so the copy into the stricter target throws at the second exposure, in the middle of the
    // assignment.
    from.GetInterpretation()->GetWorkExposures()->AddWorkExposure("a", true, 2);
    TChangeRecorder recorder;
    TInterpretationContainer to;
    to.GetInterpretation()->GetWorkExposures()->setDuplicates(false);
    to.GetInterpretation()->RegisterClient(recorder.Event());
    EXPECT_THROW(to.GetInterpretation()->Assign(*from.GetReadOnly()), EVornListDuplicateException);
    // The update bracket must be closed on the way out of the exception too. If the count stayed
    // above 0, later edits would be held back, which the SetWakeBed call below would show by
    // giving no lcEdited.
    EXPECT_EQ(to.GetInterpretation()->GetNotifier()->GetUpdateCount(), 0);
    EXPECT_EQ(recorder.Codes, std::vector<int>({lcReset}));
    recorder.Codes.clear();
    to.GetInterpretation()->SetWakeBed(true);
    EXPECT_EQ(recorder.Codes, std::vector<int>({lcEdited}));
}

TEST(Interpretation, AssignKeepingExposures)
{
    TInterpretationContainer from;
    TInterpretation* f = from.GetInterpretation();
    f->SetRecommended();
    f->SetCurbLongRest(true);
    f->SetCurbLongRestAt(3);
    f->SetMustHaveMeasures({rtFVC});
    f->GetWorkExposures()->AddWorkExposure("welding", false, 100);
    f->GetWorkExposures()->AddWorkExposure("Office", true, 200);

    TChangeRecorder recorder;
    TInterpretationContainer to;
    TInterpretation* t = to.GetInterpretation();
    t->GetWorkExposures()->AddWorkExposure("Welding", true, 1);
    t->GetWorkExposures()->AddWorkExposure("Paint", true, 2);
    t->RegisterClient(recorder.Event());
    // Takes over the settings, but of the exposures only the included flag, matched by name
    // without regard to case. Welding becomes not included through the source's welding and keeps
    // its own spelling and colour 1, not 100. Paint has no counterpart and stays as it was, and
    // Office is not added, so the count remains 2.
    t->AssignKeepingExposures(*from.GetReadOnly());
    EXPECT_EQ(recorder.Codes, std::vector<int>({lcReset}));
    const TWorkExposureListReadOnly* own = to.GetReadOnly()->GetWorkExposures();
    ASSERT_EQ(own->GetCount(), 2);
    EXPECT_EQ(own->GetItem(0)->GetName(), "Welding");
    EXPECT_FALSE(own->GetItem(0)->GetIncluded());
    EXPECT_EQ(own->GetItem(0)->GetColour(), 1);
    EXPECT_EQ(own->GetItem(1)->GetName(), "Paint");
    EXPECT_TRUE(own->GetItem(1)->GetIncluded());
    EXPECT_EQ(own->GetItem(1)->GetColour(), 2);
    EXPECT_TRUE(to.GetReadOnly()->GetCurbLongRest());
    EXPECT_EQ(to.GetReadOnly()->GetCurbLongRestAt(), 3);
    EXPECT_EQ(to.GetReadOnly()->GetMustHaveMeasures(), TReadingTypes({rtFVC}));
    EXPECT_EQ(to.GetReadOnly()->GetLinear(), T3SYes);
}

TEST(Interpretation, SameAsComparesExposuresExactlyAndInOrder)
{
    auto make = [](TInterpretationContainer& c, const char* first, const char* second) {
        c.GetInterpretation()->SetRecommended();
        c.GetInterpretation()->GetWorkExposures()->AddWorkExposure(first, true, 1);
        c.GetInterpretation()->GetWorkExposures()->AddWorkExposure(second, true, 1);
    };
    TInterpretationContainer a, b, c, d;
    make(a, "Welding", "Office");
    make(b, "Welding", "Office");
    make(c, "welding", "Office");
    make(d, "Office", "Welding");
    EXPECT_TRUE(a.GetReadOnly()->SameAs(*b.GetReadOnly()));
    // Differing only in case is enough to make the settings unequal, although
    // AssignKeepingExposures would match these two names.
    EXPECT_FALSE(a.GetReadOnly()->SameAs(*c.GetReadOnly()));
    EXPECT_FALSE(a.GetReadOnly()->SameAs(*d.GetReadOnly()));
    b.GetInterpretation()->SetRandomErrorAbsoluteSteps(0.5f);
    EXPECT_FALSE(a.GetReadOnly()->SameAs(*b.GetReadOnly()));
    // Put back to 0 so that the next comparison can fail only through LeftCurbLongWorkAt. That
    // number counts even though its switch is off.
    b.GetInterpretation()->SetRandomErrorAbsoluteSteps(0);
    b.GetInterpretation()->SetLeftCurbLongWorkAt(1);
    EXPECT_FALSE(a.GetReadOnly()->SameAs(*b.GetReadOnly()));
}

TEST(Interpretation, Predicates)
{
    TInterpretationContainer c;
    TInterpretation* s = c.GetInterpretation();
    EXPECT_FALSE(s->IsAsRecommended());
    s->SetRecommended();
    EXPECT_TRUE(s->IsAsRecommended());
    EXPECT_FALSE(s->IsResearchInterpretation());
    // A number of days whose switch is off does not count against the recommendation, and neither
    // does the choice of reading type.
    s->SetExcludeDaysWithFewReadingsAt(5);
    s->SetReadingType(rtFEV1);
    EXPECT_TRUE(s->IsAsRecommended());
    // This option sits between the classes: it ends both forms of the recommendation but does not
    // make the settings a research interpretation.
    s->SetTwoFiveTwo(true);
    EXPECT_FALSE(s->IsAsRecommended());
    EXPECT_FALSE(s->IsAsRecommendedForBasicMode());
    EXPECT_FALSE(s->IsResearchInterpretation());
    s->SetTwoFiveTwo(false);
    // The basic mode is more lenient than the full recommendation: it accepts T3SNo for Linear and
    // marked ranges that are not excluded.
    s->SetLinear(T3SNo);
    s->SetExcludeMarkedRanges(false);
    EXPECT_FALSE(s->IsAsRecommended());
    EXPECT_TRUE(s->IsAsRecommendedForBasicMode());

    using Step = std::function<void(TInterpretation&)>;
    const Step research[] = {
        [](TInterpretation& x) { x.SetWakeBed(true); },
        [](TInterpretation& x) { x.SetExcludeDaysWithFewReadings(true); },
        [](TInterpretation& x) { x.SetCurbLongRest(true); },
        [](TInterpretation& x) { x.SetCurbLongWork(true); },
        [](TInterpretation& x) { x.SetCurbLongDayShifts(true); },
        [](TInterpretation& x) { x.SetCurbLongAfternoonShifts(true); },
        [](TInterpretation& x) { x.SetCurbLongNightShifts(true); },
        [](TInterpretation& x) { x.SetLeftCurbLongRest(true); },
        [](TInterpretation& x) { x.SetLeftCurbLongWork(true); },
        [](TInterpretation& x) { x.SetCurbWorkDays(true); },
        [](TInterpretation& x) { x.SetCurbRestDays(true); },
        [](TInterpretation& x) { x.SetCurbReadings(true); },
        [](TInterpretation& x) { x.SetLeftTrimLongOffs(true); },
        [](TInterpretation& x) { x.SetRandomErrorAbsolute(true); },
        [](TInterpretation& x) { x.SetMustHaveMeasures({rtPIF}); },
    };
    for (const Step& step : research) {
        // Each step starts again from recommended settings, so it has to make them a research
        // interpretation by itself and no earlier step can hide one that fails to.
        TInterpretationContainer r;
        r.GetInterpretation()->SetRecommended();
        step(*r.GetInterpretation());
        EXPECT_TRUE(r.GetReadOnly()->IsResearchInterpretation());
        EXPECT_FALSE(r.GetReadOnly()->IsAsRecommended());
        EXPECT_FALSE(r.GetReadOnly()->IsAsRecommendedForBasicMode());
    }
}

TEST(Interpretation, SummaryTexts)
{
    using Step = std::function<void(TInterpretation&)>;
    const struct {
        Step setup;
        const char* text;
    } rows[] = {
        {[](TInterpretation& s) {
             // SetRecommended also sets LongOffLength to 7, but the text does not mention it.
             // Office is missing because it is not included.
             s.SetRecommended();
             s.GetWorkExposures()->AddWorkExposure("Welding", true, 1);
             s.GetWorkExposures()->AddWorkExposure("Office", false, 2);
         },
         "Linear, Welding, Pseudo Day, Days Excluded, Readings Excluded"},
        {[](TInterpretation& s) {
             // T3SNo puts nothing in the text, so the row shows the other parts alone. No comma
             // follows the wake and bed part here.
             s.SetLinear(T3SNo);
             s.SetWakeBed(true);
             s.SetCurbLongRest(true);
             s.SetCurbLongRestAt(3);
         },
         "Wake - Bed Curb long off at 3 days"},
        {[](TInterpretation& s) {
             // The order of the text is fixed, not that of the calls: 252 comes before the wake
             // and bed part although it is set after it. That part ends in a space, which stays at
             // the end of the text.
             s.SetLinear(T3SYes);
             s.SetWakeBed(true);
             s.SetTwoFiveTwo(true);
         },
         "Linear, 252, Wake - Bed "},
        {[](TInterpretation& s) {
             // Unlike the long off curb above, the readings curb brings a comma of its own after
             // the wake and bed part, which gives the space before the comma.
             s.SetLinear(T3SYes);
             s.SetWakeBed(true);
             s.SetCurbReadings(true);
             s.SetCurbReadingsAt(4);
         },
         "Linear, Wake - Bed , Curb readings at 4 days"},
        {[](TInterpretation& s) {
             // The length of the long offs is named only together with this trim.
             s.SetLinear(T3SNo);
             s.SetLeftTrimLongOffs(true);
             s.SetLeftTrimLongOffsAt(2);
             s.SetLongOffLength(7);
         },
         "Left trim long offs at 2 days, long offs are 7days long"},
        {[](TInterpretation& s) {
             s.SetLinear(T3SNo);
             s.SetRandomErrorAbsolute(true);
             // The lower range is held as a positive number and the text adds the minus sign, so
             // 10 reads as -10. With the default PEF the numbers appear whole. In the next row,
             // with FEV1, they have two decimals and 0.1 reads as 0.10.
             s.SetRandomErrorAbsoluteLowerRange(10);
             s.SetRandomErrorAbsoluteUpperRange(20);
             s.SetRandomErrorAbsoluteSteps(5);
         },
         "Adding Random Absolute Error between -10 and +20 in steps of 5"},
        {[](TInterpretation& s) {
             s.SetLinear(T3SNo);
             s.SetReadingType(rtFEV1);
             s.SetRandomErrorAbsolute(true);
             s.SetRandomErrorAbsoluteLowerRange(0.1f);
             s.SetRandomErrorAbsoluteUpperRange(0.2f);
             s.SetRandomErrorAbsoluteSteps(0.05f);
         },
         "Adding Random Absolute Error between -0.10 and +0.20 in steps of 0.05"},
        {[](TInterpretation& s) {
             s.SetLinear(T3SNo);
             // The measures are listed in the order of the reading types, not in the order given
             // here.
             s.SetMustHaveMeasures({rtFVC, rtPEF});
         },
         "Readings must have: PEF FVC"},
        {[](TInterpretation&) {}, "Unknown Lineararity"},
        {[](TInterpretation& s) {
             // Neighbouring entries have different numbers, so a number printed with the wrong
             // entry would show. The calls also follow the order in which the entries appear in
             // the text.
             s.SetLinear(T3SNo);
             s.SetExcludeDaysWithFewReadings(true);
             s.SetExcludeDaysWithFewReadingsAt(5);
             s.SetCurbWorkDays(true);
             s.SetCurbWorkDaysAt(1);
             s.SetCurbRestDays(true);
             s.SetCurbRestDaysAt(2);
             s.SetCurbLongRest(true);
             s.SetCurbLongRestAt(3);
             s.SetCurbLongWork(true);
             s.SetCurbLongWorkAt(4);
             s.SetCurbLongDayShifts(true);
             s.SetCurbLongDayShiftsAt(5);
             s.SetCurbLongAfternoonShifts(true);
             s.SetCurbLongAfternoonShiftsAt(6);
             s.SetCurbLongNightShifts(true);
             s.SetCurbLongNightShiftsAt(7);
             s.SetLeftCurbLongRest(true);
             s.SetLeftCurbLongRestAt(8);
             s.SetLeftCurbLongWork(true);
             s.SetLeftCurbLongWorkAt(9);
         },
         "Exclude days with few readings at 5 days, Curb work days at 1 days, Curb rest days at 2 days, "
         "Curb long off at 3 days, Curb long work at 4 days, Curb long day shifts at 5 days, "
         "Curb long afternoon shifts at 6 days, Curb long night shifts at 7 days, Left curb long off at 8 "
         "days, "
         "Left curb long work at 9 days"},
    };
    for (const auto& r : rows) {
        TInterpretationContainer c;
        r.setup(*c.GetInterpretation());
        EXPECT_EQ(c.GetReadOnly()->GetSummaryText(), r.text);
    }
}

TEST(Interpretation, WritesOnlyWhatARecordFileKeeps)
{
    TInterpretationContainer c;
    TInterpretation* s = c.GetInterpretation();
    MakeHeaderDefaults(*s);
    // From here to the must-have set, the values are ones a record file does not keep, and the
    // expected text has no trace of them. Linear and the reading type are missing for another
    // reason: T3SYes and rtPEF are left out when written.
    s->SetWakeBed(true);
    s->SetCurbLongRest(true);
    s->SetCurbLongRestAt(3);
    s->SetRandomErrorAbsolute(true);
    s->SetMustHaveMeasures({rtPEF});
    EXPECT_EQ(
        WrittenCompact(*c.GetReadOnly()),
        "<interpretation><dayinterpretation>true</dayinterpretation><excludemarkedranges>true"
        "</excludemarkedranges><excludemarkedreadings>true</excludemarkedreadings><twofivetwo>false"
        "</twofivetwo><workexposures><workexposure><name>Unknown Exposure</name><included>true</included>"
        "<colour>8421631</colour></workexposure></workexposures></interpretation>");
    s->SetLinear(T3SNo);
    s->SetReadingType(rtFEV1);
    // An empty list writes no workexposures element at all, rather than an empty one.
    s->GetWorkExposures()->Clear();
    EXPECT_EQ(
        WrittenCompact(*c.GetReadOnly()),
        "<interpretation><linear>No</linear><dayinterpretation>true</dayinterpretation><excludemarkedranges>"
        "true</excludemarkedranges><excludemarkedreadings>true</excludemarkedreadings><twofivetwo>false"
        "</twofivetwo><readingtype>fev1</readingtype></interpretation>");
    // T3SNotSure is written out although new settings start with it. Only values that differ from
    // those of a record header need an element.
    s->SetLinear(T3SNotSure);
    s->SetReadingType(rtFEF2575);
    EXPECT_TRUE(WrittenCompact(*c.GetReadOnly()).contains("<linear>Not Sure</linear>"));
    EXPECT_TRUE(WrittenCompact(*c.GetReadOnly()).contains("<readingtype>fef2575</readingtype>"));
}

TEST(Interpretation, WriteAndReadBack)
{
    TInterpretationContainer source;
    TInterpretation* s = source.GetInterpretation();
    MakeHeaderDefaults(*s);
    s->SetLinear(T3SNo);
    s->SetReadingType(rtFEV1);
    s->SetTwoFiveTwo(true);
    s->SetExcludeMarkedReadings(false);
    s->SetCurbLongRest(true);
    s->SetCurbLongRestAt(3);
    s->GetWorkExposures()->AddWorkExposure("Welding", false, 255);
    TXmlDocument doc("demographic");
    source.GetReadOnly()->WriteToXML(*doc.GetRoot());

    TXmlDocument back;
    back.LoadFromBytes(doc.WriteToBytes(TXmlLayout::Readable));
    TInterpretationContainer direct;
    // Elements missing from the file leave a setting unchanged, and T3SYes and rtPEF are not
    // written. The reader must therefore start from the header's defaults, since new settings
    // would keep T3SNotSure where the file meant T3SYes.
    MakeHeaderDefaults(*direct.GetInterpretation());
    TRecordingProcessor processor;
    direct.GetInterpretation()->ReadFromXML(*back.GetRoot()->FindNode("interpretation"), processor);
    const TInterpretationReadOnly* r = direct.GetReadOnly();
    EXPECT_EQ(r->GetLinear(), T3SNo);
    EXPECT_EQ(r->GetReadingType(), rtFEV1);
    EXPECT_TRUE(r->GetTwoFiveTwo());
    EXPECT_FALSE(r->GetExcludeMarkedReadings());
    EXPECT_FALSE(r->GetCurbLongRest()); // not stored
    // The target already held the unknown exposure and the file holds two. The result is 2 and not
    // 3 because reading empties the list first.
    EXPECT_EQ(r->GetWorkExposures()->GetCount(), 2);
    EXPECT_EQ(r->GetWorkExposures()->GetItem(1)->GetName(), "Welding");
    EXPECT_FALSE(r->GetWorkExposures()->GetItem(1)->GetIncluded());
    EXPECT_EQ(r->GetWorkExposures()->GetItem(1)->GetColour(), 255);
    // The curb and its days are not stored, so they are taken out of the source before the two are
    // compared. SameAs would otherwise fail on values the file could not carry.
    s->SetCurbLongRest(false);
    s->SetCurbLongRestAt(0);
    EXPECT_TRUE(r->SameAs(*source.GetReadOnly()));
    EXPECT_TRUE(processor.Texts.isEmpty());
}

TEST(Interpretation, ReadingWithoutExposuresGivesTheUnknownExposure)
{
    TChangeRecorder recorder;
    TInterpretationContainer c;
    TInterpretation* s = c.GetInterpretation();
    MakeHeaderDefaults(*s);
    s->GetWorkExposures()->AddWorkExposure("Welding", false, 255);
    s->RegisterClient(recorder.Event());
    TXmlDocument doc;
    // Element names are matched without regard to case, and F is accepted as false.
    doc.LoadFromBytes("<Interpretation><DayInterpretation>F</DayInterpretation></Interpretation>");
    TRecordingProcessor processor;
    s->ReadFromXML(*doc.GetRoot(), processor);
    const TWorkExposureListReadOnly* list = c.GetReadOnly()->GetWorkExposures();
    ASSERT_EQ(list->GetCount(), 1);
    EXPECT_EQ(list->GetItem(0)->GetName(), "Unknown Exposure");
    EXPECT_TRUE(list->GetItem(0)->GetIncluded());
    EXPECT_EQ(list->GetItem(0)->GetColour(), WorkExposureColours[0]);
    EXPECT_FALSE(s->GetDayInterpretation());
    EXPECT_EQ(s->GetLinear(), T3SYes); // absent children leave the settings as they were
    // Reading is not bracketed, so each step is announced: lcEdited for the day interpretation,
    // lcReset for emptying the list and lcAdded for the unknown exposure put in its place.
    EXPECT_EQ(recorder.Codes, std::vector<int>({lcEdited, lcReset, lcAdded}));
}

TEST(Interpretation, BadValuesEndTheRead)
{
    // Values are stricter than element names: lower-case yes and upper-case FEV1 are refused, and
    // an empty element is not taken as false.
    const struct {
        const char* xml;
        const char* message;
    } rows[] = {
        {"<interpretation><linear>yes</linear></interpretation>", "Error in T3S value"},
        {"<interpretation><readingtype>FEV1</readingtype></interpretation>",
         "Invalid type in LowerCaseStringToReadingType: FEV1"},
        {"<interpretation><twofivetwo></twofivetwo></interpretation>", "Cannot convert value to bool"},
    };
    for (const auto& r : rows) {
        TInterpretationContainer c;
        MakeHeaderDefaults(*c.GetInterpretation());
        EXPECT_EQ(ErrorOf([&] { ReadInto(*c.GetInterpretation(), r.xml); }), r.message);
        // A count of 0 would mean that the list had been emptied before the bad value was met.
        EXPECT_EQ(c.GetReadOnly()->GetWorkExposures()->GetCount(), 1); // stopped before the exposures
    }
}
