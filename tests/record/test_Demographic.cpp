/*
 * Checks the demographic header of a record through TDemographicContainer, whose GetEditable and
 * GetReadOnly give two views of the same data. The tests fill a header, then copy it, compare it,
 * pass it through XML or read it from an older text file, and look at the resulting values. Side
 * effects are checked as well: change codes collect in a TChangeRecorder, reader messages in a
 * TRecordingProcessor and user messages in a TRecordingPrompts. The user interface mode and the
 * installed prompts are shared state outside the header, so guard objects replace them and put
 * them back. Recorders are registered just before the steps they watch and are unregistered before
 * they go out of scope.
 */
#include "recorders.h"

#include "Demographic.h"
#include "FileIO.h"
#include "sxstringlist.h"
#include "workexposures.h"
#include "xmldocument.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace
{

// Holds a user interface mode for one scope. The destructor also runs when an ASSERT leaves the
// test early, so the mode does not leak into the next test.
class TModeGuard
{
public:
    // FOld is set in the initialiser list, before the body changes the mode; reading it after
    // SetUIMode would save the new mode and restore nothing.
    explicit TModeGuard(TUserInterfaceMode mode) : FOld(SerixOptions().GetUIMode())
    {
        SerixOptions().SetUIMode(mode);
    }
    ~TModeGuard() { SerixOptions().SetUIMode(FOld); }

private:
    TUserInterfaceMode FOld;
};

// Stands in for the user dialogs and keeps the texts in the order they arrive, so tests can
// compare the whole sequence as well as the count.
class TRecordingPrompts : public IDemographicPrompts
{
public:
    QStringList Messages;
    void ShowMessage(const QString& text) override { Messages << text; }
};

// Installs recording prompts for one scope and gives back the earlier ones at the end.
class TPromptsGuard
{
public:
    // Members are initialised in order of declaration, so Prompts must stay declared above FOld:
    // the FOld initialiser passes Prompts on and keeps the previous prompts that
    // SetDemographicPrompts returns.
    TPromptsGuard() : Prompts(std::make_shared<TRecordingPrompts>()), FOld(SetDemographicPrompts(Prompts)) {}
    ~TPromptsGuard() { SetDemographicPrompts(FOld); }
    // Public so that a test can read and clear the messages while the same object is installed as
    // the active prompts.
    std::shared_ptr<TRecordingPrompts> Prompts;

private:
    IDemographicPromptsPtr FOld;
};

// Runs f and turns a thrown Exception into its message. An empty result stands for "nothing
// thrown", which is why callers test isEmpty; exceptions of types not derived from Exception pass
// through and fail the test.
template <typename F> QString ErrorOf(F f)
{
    try {
        f();
    } catch (const Exception& e) {
        return e.Message();
    }
    return QString();
}

// Lets loops over 0 to ReadingTypeCount - 1 address the per-type values. The cast checks no range,
// so the caller has to keep t within it.
TReadingType Type(int t)
{
    return static_cast<TReadingType>(t);
}

// Every field a distinct value that differs from the default.
void FillEveryField(TDemographic& h)
{
    // A new header has version 2, so 7 shows whether the version is really copied.
    h.SetVersion(7);
    h.SetPatientID("P-100");
    h.SetFirstName("Ann");
    h.SetMiddleNames("Bea");
    h.SetFamilyName("Cole");
    // No call here marks the date as entered. SetDOB does that itself, and the "date of birth
    // entered" change further down depends on it.
    h.SetDOB(EncodeDate(1970, 3, 4));
    h.SetAge(41);
    h.SetSex(sexFemale);
    h.SetRace(raceAsian);
    h.SetHeight(1.62f);
    // Some meter types hide the meter name. This one shows it, so the name set next takes part in
    // copies and comparisons.
    h.SetMeterType(mtOtherLinear);
    h.SetMeterName("Meter X");
    h.SetMeterSerialNumber("SN-1");
    h.SetExposure("Flour dust");
    h.SetWorkplace("Bakery");
    h.SetInstruction(itByNurse);
    h.SetHalfScale(T3SYes);
    h.SetConfoundingFactors(cfPresent);
    h.SetPosGS(pgsBronchialChallenge);
    h.SetNegGS(ngsNotAtWork);
    h.SetInRecordsDatabase(true);
    h.SetExtractedFromDatabase(true);
    h.SetInEPRDatabase(true);
    h.SetEPRRecordID(12);
    h.SetInInternetDatabase(true);
    h.SetInternetRecordID(34);
    h.SetInternetPatientID(56);
    h.SetReadOnlyRecord(true);
    h.SetReadOnlyPatient(true);
    h.SetPatientDetailsFound(true);
    h.SetPatientDetailsValid(true);
    h.SetRecordDetailsFound(true);
    h.SetRecordDetailsValid(true);
    // The factor t + 1 gives each reading type its own values, so mixed-up indexes are noticed: t
    // = 0 stores 10.5, 1.25 and 100.5, t = 2 stores 31.5, 3.75 and 301.5. All of these are exact
    // in binary, so they can be compared without a tolerance.
    for (int t = 0; t < ReadingTypeCount; ++t) {
        h.SetPredicted(Type(t), 10.5f * (t + 1));
        h.SetLowerRange(Type(t), 1.25f * (t + 1));
        h.SetUpperRange(Type(t), 100.5f * (t + 1));
    }
    h.AddJob("Baker");
    // The first job alone is flagged. The second stays false, which gives the "job exposed" change
    // something to alter.
    h.GetJobs()->SetBoolean(0, true);
    h.AddJob("Driver");
    h.AddTreatment("Inhaler");
    h.AddAgent("Flour");
    // A newly added agent is unconfirmed, so the flag has to be set here to differ from its
    // default.
    h.GetAgents()->GetAgent(0)->SetConfirmed(true);
    h.AddDevSet("Set A");
    h.AddSupplementalInformation("Smoker=No");
    // Becomes entry 1, because a new header already has the unknown exposure as entry 0. It is
    // added as not included, and later changes count on both facts.
    h.AddWorkExposure("Night shift", false, 255);
    h.GetInterpretation()->SetWakeBed(true);
    // Basic mode forces the reading type back to rtPEF, so tests that look at this value hold a
    // TModeGuard with uimAdvanced.
    h.GetInterpretation()->SetReadingType(rtFEV1);
}

// Puts back the fields a record file does not keep.
void ClearUnwrittenFields(TDemographic& h)
{
    // 2 is the version of a newly made header, which is what a header read from XML has, since no
    // version element is written.
    h.SetVersion(2);
    h.SetInRecordsDatabase(false);
    h.SetExtractedFromDatabase(false);
    h.SetReadOnlyRecord(false);
    h.SetReadOnlyPatient(false);
    h.SetPatientDetailsFound(false);
    h.SetPatientDetailsValid(false);
    h.SetRecordDetailsFound(false);
    h.SetRecordDetailsValid(false);
    h.GetInterpretation()->SetWakeBed(false); // research switches are not written
}

// Returns the document rather than its root because the document owns the nodes: pointers from
// FindNode are good only as long as the returned object lives.
std::unique_ptr<TXmlDocument> Written(const TDemographicReadOnly& h)
{
    auto doc = std::make_unique<TXmlDocument>("demographic");
    h.WriteToXML(*doc->GetRoot());
    return doc;
}

// Lists direct children in document order, so one comparison checks which elements are present,
// which are absent and how they are ordered.
QStringList ChildNames(const TXmlNode& node)
{
    QStringList names;
    for (int i = 0; i < node.GetNodeCount(); ++i)
        names << node.GetNode(i)->GetName();
    return names;
}

// Wraps the given elements in a root and reads them into h. The header is not reset first, so
// repeated calls on one header build on each other, and exceptions from the reader pass on to the
// caller.
void ReadInto(TDemographic& h, const QString& children, TRecordingProcessor& processor)
{
    TXmlDocument doc;
    doc.LoadFromString("<demographic>" + children + "</demographic>");
    h.ReadFromXML(*doc.GetRoot(), processor);
}

// For tests that do not look at the reader's messages; they are dropped with the local processor.
void ReadInto(TDemographic& h, const QString& children)
{
    TRecordingProcessor processor;
    ReadInto(h, children, processor);
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Data, copy and comparison

TEST(Demographic, NewHeaderDefaults)
{
    TDemographicContainer c;
    const TDemographicReadOnly* h = c.GetReadOnly();
    EXPECT_EQ(h->GetVersion(), 2);
    EXPECT_EQ(h->GetDOB(), NoDate);
    EXPECT_FALSE(h->GetDOBEntered());
    EXPECT_EQ(h->GetHalfScale(), T3SNo);
    EXPECT_EQ(h->GetEPRRecordID(), 0);
    // The two server ids start at -1, whereas the EPR record id above starts at 0, so one test for
    // "no id" does not fit all three.
    EXPECT_EQ(h->GetInternetRecordID(), -1);
    EXPECT_EQ(h->GetInternetPatientID(), -1);
    EXPECT_EQ(h->GetConfoundingFactors(), cfNotChecked);
    const TInterpretationReadOnly* s = h->GetInterpretation();
    EXPECT_TRUE(s->IsAsRecommended());
    // An ASSERT, because the lines below use item 0 and would be meaningless on an empty list.
    ASSERT_EQ(s->GetWorkExposures()->GetCount(), 1);
    EXPECT_EQ(s->GetWorkExposures()->GetItem(0)->GetName(), UnknownExposureName);
    EXPECT_TRUE(s->GetWorkExposures()->GetItem(0)->GetIncluded());
    EXPECT_EQ(s->GetWorkExposures()->GetItem(0)->GetColour(), WorkExposureColours[0]);
    EXPECT_TRUE(h->IsNoInterpretation(*h->GetNoInterpretation()));
    // A new header's settings are the recommended ones, which is not the same as settings that
    // interpret nothing.
    EXPECT_FALSE(h->IsNoInterpretation(*s));
}

TEST(Demographic, CopyAndEqualToSeeEveryField)
{
    // Without a mode above Basic the reading type would be shown as rtPEF, and changes to it would
    // go unseen.
    TModeGuard mode(uimAdvanced);
    TDemographicContainer source;
    FillEveryField(*source.GetEditable());
    TDemographicContainer copy;
    copy.GetEditable()->Assign(*source.GetReadOnly());
    // The baseline must be equal. If the plain copy already differed, the EXPECT_FALSE checks
    // below would pass whatever the change did.
    ASSERT_TRUE(copy.GetReadOnly()->EqualTo(*source.GetReadOnly()));
    EXPECT_EQ(copy.GetReadOnly()->GetMeterName(), "Meter X");
    EXPECT_EQ(copy.GetReadOnly()->GetInterpretation()->GetReadingType(), rtFEV1);
    // FillEveryField stores 1.25 * (t + 1), so rtFEV3 as the third type has 3.75.
    EXPECT_EQ(copy.GetReadOnly()->GetLowerRange(rtFEV3), 1.25f * 3);
    EXPECT_TRUE(copy.GetReadOnly()->GetJobs()->GetBoolean(0));

    using TChange = std::function<void(TDemographic&)>;
    // Each entry alters one thing that FillEveryField has set, to a value unlike the one it set.
    // The two belong together: a new header field needs a line in both, or nothing here shows that
    // EqualTo takes it into account.
    std::vector<std::pair<QString, TChange>> changes = {
        {"version", [](TDemographic& h) { h.SetVersion(3); }},
        {"patient id", [](TDemographic& h) { h.SetPatientID("P-101"); }},
        {"first name", [](TDemographic& h) { h.SetFirstName("Anna"); }},
        {"middle names", [](TDemographic& h) { h.SetMiddleNames("B"); }},
        {"family name", [](TDemographic& h) { h.SetFamilyName("Cole-Smith"); }},
        {"meter type", [](TDemographic& h) { h.SetMeterType(mtOtherNonLinear); }},
        {"date of birth", [](TDemographic& h) { h.SetDOB(EncodeDate(1970, 3, 5)); }},
        {"date of birth entered", [](TDemographic& h) { h.SetDOBEntered(false); }},
        {"age", [](TDemographic& h) { h.SetAge(42); }},
        {"height", [](TDemographic& h) { h.SetHeight(1.63f); }},
        {"sex", [](TDemographic& h) { h.SetSex(sexMale); }},
        {"race", [](TDemographic& h) { h.SetRace(raceHispanic); }},
        {"meter name", [](TDemographic& h) { h.SetMeterName("Meter Y"); }},
        {"meter serial number", [](TDemographic& h) { h.SetMeterSerialNumber("SN-2"); }},
        {"workplace", [](TDemographic& h) { h.SetWorkplace("Mill"); }},
        {"instruction", [](TDemographic& h) { h.SetInstruction(itByPost); }},
        {"exposure", [](TDemographic& h) { h.SetExposure("Grain"); }},
        {"in records database", [](TDemographic& h) { h.SetInRecordsDatabase(false); }},
        {"extracted from database", [](TDemographic& h) { h.SetExtractedFromDatabase(false); }},
        {"in EPR database", [](TDemographic& h) { h.SetInEPRDatabase(false); }},
        {"EPR record id", [](TDemographic& h) { h.SetEPRRecordID(13); }},
        {"on records server", [](TDemographic& h) { h.SetInInternetDatabase(false); }},
        {"server record id", [](TDemographic& h) { h.SetInternetRecordID(35); }},
        {"server patient id", [](TDemographic& h) { h.SetInternetPatientID(57); }},
        {"half scale", [](TDemographic& h) { h.SetHalfScale(T3SNotSure); }},
        {"confounding factors", [](TDemographic& h) { h.SetConfoundingFactors(cfNone); }},
        {"positive reason", [](TDemographic& h) { h.SetPosGS(pgsReasonUnknown); }},
        {"negative reason", [](TDemographic& h) { h.SetNegGS(ngsRelocated); }},
        {"read-only record", [](TDemographic& h) { h.SetReadOnlyRecord(false); }},
        {"read-only patient", [](TDemographic& h) { h.SetReadOnlyPatient(false); }},
        {"patient details found", [](TDemographic& h) { h.SetPatientDetailsFound(false); }},
        {"patient details valid", [](TDemographic& h) { h.SetPatientDetailsValid(false); }},
        {"record details found", [](TDemographic& h) { h.SetRecordDetailsFound(false); }},
        {"record details valid", [](TDemographic& h) { h.SetRecordDetailsValid(false); }},
        {"interpretation switch", [](TDemographic& h) { h.GetInterpretation()->SetCurbReadings(true); }},
        {"interpretation reading type",
         [](TDemographic& h) { h.GetInterpretation()->SetReadingType(rtPIF); }},
        {"interpretation exposure",
         [](TDemographic& h) { h.GetInterpretation()->GetWorkExposures()->GetItem(1)->SetIncluded(true); }},
        {"treatments", [](TDemographic& h) { h.SetTreatment(0, "Steroid"); }},
        {"agents", [](TDemographic& h) { h.GetAgents()->GetAgent(0)->SetConfirmed(false); }},
        {"dev sets", [](TDemographic& h) { h.SetDevSet(0, "Set B"); }},
        {"job name", [](TDemographic& h) { h.SetJob(1, "Pilot"); }},
        {"job exposed", [](TDemographic& h) { h.GetJobs()->SetBoolean(1, true); }},
        {"supplemental information",
         [](TDemographic& h) { h.GetSupplementalInformations()->SetString(0, "Smoker=Yes"); }},
    };
    // Adds three changes for each reading type. The new values 1, 0 and 0 cannot match the filled
    // ones, whose smallest are 10.5, 1.25 and 100.5.
    for (int t = 0; t < ReadingTypeCount; ++t) {
        const QString name = ReadingTypeShortName(Type(t));
        // t is captured by value because the lambdas run after this loop has ended, when a
        // reference to t would no longer be valid.
        changes.push_back({"predicted " + name, [t](TDemographic& h) { h.SetPredicted(Type(t), 1); }});
        changes.push_back({"lower " + name, [t](TDemographic& h) { h.SetLowerRange(Type(t), 0); }});
        changes.push_back({"upper " + name, [t](TDemographic& h) { h.SetUpperRange(Type(t), 0); }});
    }
    for (const auto& [name, change] : changes) {
        // A fresh copy for each change, so that a failure belongs to the one field named in the
        // message and not to an earlier change.
        TDemographicContainer changed;
        changed.GetEditable()->Assign(*source.GetReadOnly());
        change(*changed.GetEditable());
        EXPECT_FALSE(changed.GetReadOnly()->EqualTo(*source.GetReadOnly())) << name.toStdString();
        // Compared from the other side too, since EqualTo is a method of one header and has to
        // give the same answer whichever header it is called on.
        EXPECT_FALSE(source.GetReadOnly()->EqualTo(*changed.GetReadOnly())) << name.toStdString();
    }
}

// What EqualTo does not see, by design: a meter name stored under a type that hides it, the four
// settings Basic mode forces, and the device header, which the record keeps beside the header.
TEST(Demographic, EqualToLeavesOutHiddenValues)
{
    TDemographicContainer a, b;
    a.GetEditable()->SetMeterType(mtEasyOne);
    b.GetEditable()->SetMeterType(mtEasyOne);
    // Set on one header alone, so the stored texts differ while both headers show an empty name.
    a.GetEditable()->SetMeterName("Shown nowhere");
    EXPECT_TRUE(a.GetReadOnly()->EqualTo(*b.GetReadOnly()));

    {
        // The inner scope ends this guard before the Basic one is made. Within it the four
        // settings count, and the two headers differ.
        TModeGuard mode(uimAdvanced);
        a.GetEditable()->GetInterpretation()->SetReadingType(rtFEV1);
        a.GetEditable()->GetInterpretation()->SetLinear(T3SNo);
        a.GetEditable()->GetInterpretation()->SetExcludeMarkedReadings(false);
        a.GetEditable()->GetInterpretation()->SetTwoFiveTwo(true);
        EXPECT_FALSE(a.GetReadOnly()->EqualTo(*b.GetReadOnly()));
    }
    TModeGuard basic(uimBasic);
    // Neither header has been assigned to since the check above; the change of mode alone makes
    // them equal.
    EXPECT_TRUE(a.GetReadOnly()->EqualTo(*b.GetReadOnly()));
}

TEST(Demographic, CopyTakesTheMeterNameAsShown)
{
    TDemographicContainer a, b;
    a.GetEditable()->SetMeterName("Peak 1"); // stored although the type hides it
    EXPECT_EQ(a.GetReadOnly()->GetMeterName(), "");
    a.GetEditable()->SetMeterType(mtOtherLinear);
    EXPECT_EQ(a.GetReadOnly()->GetMeterName(), "Peak 1");
    // Hidden again before the copy, so Assign sees an empty name although "Peak 1" is still stored
    // in a.
    a.GetEditable()->SetMeterType(mtEasyOne);
    b.GetEditable()->Assign(*a.GetReadOnly());
    b.GetEditable()->SetMeterType(mtOtherLinear);
    // With a type that shows the name, b still has none. A copy therefore does not carry over a
    // hidden name, which matters to code that expects an exact duplicate.
    EXPECT_EQ(b.GetReadOnly()->GetMeterName(), "");
}

TEST(Demographic, CopyWithEditAnnouncesOnceAndPlainCopyOnlyThroughTheSettings)
{
    TDemographicContainer source, target;
    // Filled before the recorder exists, so the codes below come from the copying alone.
    FillEveryField(*source.GetEditable());
    TChangeRecorder recorder;
    target.GetEditable()->RegisterClient(recorder.Event());
    target.GetEditable()->Assign(*source.GetReadOnly());
    // All fields change here, yet a single code arrives: the header's own fields are copied
    // without a notification.
    EXPECT_EQ(recorder.Codes, std::vector<int>({lcReset})); // the settings' own copy
    recorder.Codes.clear();
    target.GetEditable()->AssignWithEdit(*source.GetReadOnly());
    // AssignWithEdit makes the same copy and then adds one lcEdited, in that order.
    EXPECT_EQ(recorder.Codes, std::vector<int>({lcReset, lcEdited}));
    // The recorder is declared after the target and so is destroyed first; unregistering keeps the
    // target from holding an event of a recorder that is gone.
    target.GetEditable()->UnregisterClient(recorder.Event());
}

TEST(Demographic, DeviceHeaderCopiesAllTenFields)
{
    // Each text and number differs from the others, so two fields swapped in Assign would show up.
    TCorvaneHeader a, b;
    a.SetSourceFile("c:/x.db");
    a.SetBronchialProvocation("bp");
    a.SetGeneralComments("gc");
    a.SetReferringPhysician("rp");
    a.SetWeight(71.5f);
    a.SetRace(3);
    a.SetSmoker(true);
    a.SetSmokeDay(10);
    a.SetSmokeYear(20);
    a.SetSmokeQuit(1999);
    b.Assign(a);
    EXPECT_EQ(b.GetSourceFile(), "c:/x.db");
    EXPECT_EQ(b.GetBronchialProvocation(), "bp");
    EXPECT_EQ(b.GetGeneralComments(), "gc");
    EXPECT_EQ(b.GetReferringPhysician(), "rp");
    EXPECT_EQ(b.GetWeight(), 71.5f);
    EXPECT_EQ(b.GetRace(), 3);
    EXPECT_TRUE(b.GetSmoker());
    EXPECT_EQ(b.GetSmokeDay(), 10);
    EXPECT_EQ(b.GetSmokeYear(), 20);
    EXPECT_EQ(b.GetSmokeQuit(), 1999);
    TXmlNode node("demographic");
    b.WriteToXML(node);
    // The device header adds no child elements even when all its fields are filled.
    EXPECT_EQ(node.GetNodeCount(), 0);
}

// ---------------------------------------------------------------------------------------------------
// Notification and the Basic mode

TEST(Demographic, SettersAnnounceOnlyChanges)
{
    TDemographicContainer c;
    TDemographic* h = c.GetEditable();
    TChangeRecorder recorder;
    h->RegisterClient(recorder.Event());
    // Each call that changes something counts once and the repeats count nothing: family name,
    // full name, job and meter type make the four codes expected below.
    h->SetFamilyName("Cole");
    h->SetFamilyName("Cole");
    h->SetFullName("Ann Bea Cole"); // three names in one bracket
    h->SetFullName("Ann Bea Cole");
    h->AddJob("Baker"); // a list edit is an edit of the header
    h->SetMeterType(mtMiniWrightNonLinear);
    // The round brackets matter: they build four copies of lcEdited, while braces would build a
    // list of the two numbers 4 and lcEdited.
    EXPECT_EQ(recorder.Codes, std::vector<int>(4, lcEdited));
    EXPECT_EQ(h->GetMiddleNames(), "Bea");
    // The linearity of the settings that interpret nothing follows the meter type, here a
    // non-linear one.
    EXPECT_EQ(h->GetNoInterpretation()->GetLinear(), T3SNo);

    recorder.Codes.clear();
    h->GetInterpretation()->SetWakeBed(true); // the settings' changes are passed on
    EXPECT_EQ(recorder.Codes, std::vector<int>({lcEdited}));
    // A switch set in the header's own settings does not reach the settings that interpret
    // nothing.
    EXPECT_FALSE(h->GetNoInterpretation()->GetWakeBed());

    recorder.Codes.clear();
    TInterpretationContainer other;
    // An equal copy, so that the SetInterpretation below has nothing to change and must stay
    // silent.
    other.GetEditable()->Assign(*h->GetInterpretation());
    h->SetInterpretation(*other.GetReadOnly());
    EXPECT_TRUE(recorder.Codes.empty());
    other.GetEditable()->SetCurbReadings(true);
    h->SetInterpretation(*other.GetReadOnly());
    // Replacing the settings announces lcReset, unlike a change to a single switch, which arrives
    // as lcEdited.
    EXPECT_EQ(recorder.Codes, std::vector<int>({lcReset}));
    EXPECT_TRUE(h->GetInterpretation()->GetCurbReadings());
    h->UnregisterClient(recorder.Event());
}

TEST(Demographic, BasicModeForcesFourSettingsSilently)
{
    TModeGuard basic(uimBasic);
    TDemographicContainer c;
    TDemographic* h = c.GetEditable();
    // Loads the settings through the reader, so that values other than the forced ones are in
    // storage before a getter has run.
    ReadInto(*h, "<interpretation><readingtype>fev1</readingtype><linear>No</linear>"
                 "<excludemarkedreadings>false</excludemarkedreadings><twofivetwo>true</twofivetwo>"
                 "<wakebed>true</wakebed></interpretation>");
    // Looks at the stored fields directly. Going through GetInterpretation would already replace
    // them, and the check that fev1 was stored could not be made.
    TInterpretationBase& stored = *c.GetData()->FInterpretation->GetData();
    ASSERT_EQ(stored.FReadingType, rtFEV1);
    TChangeRecorder recorder;
    h->RegisterClient(recorder.Event());
    const TInterpretationReadOnly* s = c.GetReadOnly()->GetInterpretation();
    EXPECT_EQ(s->GetReadingType(), rtPEF);
    EXPECT_EQ(s->GetLinear(), T3SYes);
    EXPECT_TRUE(s->GetExcludeMarkedReadings());
    EXPECT_FALSE(s->GetTwoFiveTwo());
    // Asking for the settings in Basic mode has changed the data itself. The loaded fev1 is lost,
    // and a later switch to a higher mode does not bring it back.
    EXPECT_EQ(stored.FReadingType, rtPEF); // rewritten, not only shown
    EXPECT_EQ(c.GetReadOnly()->GetNoInterpretation()->GetReadingType(), rtPEF);
    // The rewriting happens inside a getter, so clients are not told about it.
    EXPECT_TRUE(recorder.Codes.empty());
    h->UnregisterClient(recorder.Event());

    auto doc = Written(*c.GetReadOnly());
    const TXmlNode* written = doc->GetRoot()->FindNode("interpretation");
    ASSERT_NE(written, nullptr);
    // After the forcing, reading type and linearity have their usual values, and these are left
    // out of the written element.
    EXPECT_EQ(written->FindNode("readingtype"), nullptr);
    EXPECT_EQ(written->FindNode("linear"), nullptr);
}

TEST(Demographic, HigherModesKeepTheStoredSettingsAndLimits)
{
    TDemographicContainer c;
    TDemographic* h = c.GetEditable();
    {
        TModeGuard basic(uimBasic);
        // In Basic mode the limits are shown as 0 whatever is stored.
        h->SetLowerRange(rtPEF, 300); // compared with the 0 shown, so stored
        EXPECT_EQ(h->GetLowerRange(rtPEF), 0.0f);
        TChangeRecorder recorder;
        h->RegisterClient(recorder.Event());
        // The same value a second time is still announced, because the setter compares 300 with
        // the 0 that Basic mode shows and not with the stored 300.
        h->SetLowerRange(rtPEF, 300); // still differs from what is shown
        EXPECT_EQ(recorder.Codes, std::vector<int>({lcEdited}));
        h->UnregisterClient(recorder.Event());
    }
    // The limit stored under Basic becomes visible, and a reading type set in these modes is kept
    // rather than forced to rtPEF.
    for (TUserInterfaceMode mode : {uimAdvanced, uimResearch}) {
        TModeGuard higher(mode);
        EXPECT_EQ(h->GetLowerRange(rtPEF), 300.0f);
        h->GetInterpretation()->SetReadingType(rtFEV1);
        EXPECT_EQ(h->GetReadingTypeName(), "FEV1");
        EXPECT_EQ(c.GetReadOnly()->GetInterpretation()->GetReadingType(), rtFEV1);
    }
    // 10 lies outside the reading types. The getter and the setter both refuse it instead of
    // touching other data.
    EXPECT_EQ(ErrorOf([&] { h->GetUpperRange(static_cast<TReadingType>(10)); }), "Range check error");
    EXPECT_THROW(h->SetPredicted(static_cast<TReadingType>(10), 1), ERangeError);
}

// ---------------------------------------------------------------------------------------------------
// Record-file element

TEST(Demographic, NewHeaderWritesOnlyTheAlwaysElements)
{
    TDemographicContainer c;
    auto doc = Written(*c.GetReadOnly());
    const TXmlNode* root = doc->GetRoot();
    // These five are written even when there is nothing to tell; the other fields are left out as
    // long as they have their default.
    EXPECT_EQ(ChildNames(*root), QStringList({"ineprdatabase", "ininternetdatabase", "predicteds",
                                              "normalreadinglimits", "interpretation"}));
    EXPECT_EQ(root->FindNode("ineprdatabase")->GetValue(), "false");
    EXPECT_EQ(root->FindNode("ininternetdatabase")->GetValue(), "false");
    // The element itself is present but empty, since a predicted value of 0 gets no entry.
    EXPECT_EQ(root->FindNode("predicteds")->GetNodeCount(), 0);
    EXPECT_EQ(ChildNames(*root->FindNode("normalreadinglimits")), QStringList({"upper", "lower"}));
    const TXmlNode* exposures = root->FindNode("interpretation")->FindNode("workexposures");
    ASSERT_NE(exposures, nullptr);
    // The unknown exposure is part of a new header's settings and is written like any other
    // exposure.
    ASSERT_EQ(exposures->GetNodeCount(), 1);
    EXPECT_EQ(exposures->GetNode(0)->FindNode("name")->GetValue(), UnknownExposureName);
}

TEST(Demographic, FullHeaderWritesInOrderAndReadsBackEqual)
{
    TModeGuard mode(uimAdvanced);
    TDemographicContainer source;
    FillEveryField(*source.GetEditable());
    // Joined with "=", this entry reads "Code=x=1=2", and cutting at the first sign would give the
    // name "Code". The last check of this test requires "Code=x" to survive writing and reading.
    source.GetEditable()->GetSupplementalInformations()->AddNameValue("Code=x", "1=2"); // "=" inside
    auto doc = Written(*source.GetReadOnly());
    EXPECT_EQ(ChildNames(*doc->GetRoot()), QStringList({"patientid",
                                                        "firstname",
                                                        "middlenames",
                                                        "familyname",
                                                        "dob",
                                                        "age",
                                                        "sex",
                                                        "race",
                                                        "height",
                                                        "metertype",
                                                        "metername",
                                                        "meterserialnumber",
                                                        "exposure",
                                                        "workplace",
                                                        "instruction",
                                                        "confoundingfactors",
                                                        "posgs",
                                                        "neggs",
                                                        "halfscale",
                                                        "ineprdatabase",
                                                        "eprrecordid",
                                                        "ininternetdatabase",
                                                        "internetrecordid",
                                                        "internetpatientid",
                                                        "jobs",
                                                        "treatments",
                                                        "devsets",
                                                        "agents",
                                                        "supplementalinformations",
                                                        "predicteds",
                                                        "normalreadinglimits",
                                                        "interpretation"}));
    // FillEveryField set this flag, yet it is not written; the reader does accept the element.
    EXPECT_EQ(doc->GetRoot()->FindNode("extractedfromdatabase"), nullptr);
    EXPECT_EQ(doc->GetRoot()->FindNode("predicteds")->GetNodeCount(), ReadingTypeCount);
    EXPECT_EQ(doc->GetRoot()->FindNode("predicteds")->GetNode(8)->GetName(), "fef2575");

    TXmlDocument reread;
    // Goes through bytes in the readable layout, not the node tree, so the text forms of the
    // values and the added white space are covered too.
    reread.LoadFromBytes(doc->WriteToBytes(TXmlLayout::Readable));
    TDemographicContainer target;
    TRecordingProcessor processor;
    target.GetEditable()->ReadFromXML(*reread.GetRoot(), processor);
    // A document made by the writer must be read back without a single message.
    EXPECT_TRUE(processor.Texts.isEmpty());
    // Changes the source after it has been written, bringing it to what a reader can restore, so
    // that the comparison below covers the fields that are kept.
    ClearUnwrittenFields(*source.GetEditable());
    EXPECT_TRUE(target.GetReadOnly()->EqualTo(*source.GetReadOnly()));
    EXPECT_EQ(target.GetReadOnly()->GetSupplementalInformations()->GetName(1), "Code=x");
}

TEST(Demographic, WrittenValueForms)
{
    TDemographicContainer c;
    TDemographic* h = c.GetEditable();
    h->SetHalfScale(T3SNotSure);
    h->SetInstruction(itBySpecialist);
    h->SetDOB(EncodeDate(1960, 1, 2));
    h->SetHeight(1.75f);
    auto doc = Written(*c.GetReadOnly());
    // The value texts are part of the file format: a change to them would stop existing files from
    // being read.
    EXPECT_EQ(doc->GetRoot()->FindNode("halfscale")->GetValue(), "Not Sure");
    EXPECT_EQ(doc->GetRoot()->FindNode("instruction")->GetValue(), InstructionTypeToString(itBySpecialist));
    EXPECT_EQ(doc->GetRoot()->FindNode("dob")->GetValue(), "1960-01-02");
    EXPECT_EQ(doc->GetRoot()->FindNode("height")->GetValue(), "1.75");
    h->SetHalfScale(T3SNo);
    // T3SNo is the default, and setting it again makes the element disappear instead of writing a
    // "No".
    EXPECT_EQ(Written(*c.GetReadOnly())->GetRoot()->FindNode("halfscale"), nullptr);
}

TEST(Demographic, BooleansReadByTheirFirstCharacter)
{
    const std::pair<const char*, bool> cases[] = {{"yes", true}, {"T", true},  {"1", true},
                                                  {"no", false}, {"0", false}, {"False", false}};
    for (auto [text, expected] : cases) {
        TDemographicContainer c;
        // Starts from the opposite value, so a reader that ignored the element would fail in each
        // of the six cases.
        c.GetEditable()->SetInEPRDatabase(!expected);
        ReadInto(*c.GetEditable(), QString("<ineprdatabase>%1</ineprdatabase>").arg(text));
        EXPECT_EQ(c.GetReadOnly()->GetInEPRDatabase(), expected) << text;
    }
    TDemographicContainer c;
    // An empty element has no first character to judge, and that is an error, not false.
    EXPECT_EQ(ErrorOf([&] { ReadInto(*c.GetEditable(), "<ininternetdatabase></ininternetdatabase>"); }),
              "Cannot convert value to bool");
}

TEST(Demographic, ReaderRules)
{
    TDemographicContainer c;
    TDemographic* h = c.GetEditable();
    TChangeRecorder recorder;
    h->RegisterClient(recorder.Event());
    // The flag is read although the writer never produces it.
    ReadInto(*h, "<extractedfromdatabase>true</extractedfromdatabase>");
    EXPECT_TRUE(h->GetExtractedFromDatabase());
    EXPECT_TRUE(recorder.Codes.empty()); // stored without announcing
    h->UnregisterClient(recorder.Event());

    // An id of 0 is turned into -1, the value of a new header. "PosGS" and "DOB" also show that
    // the case of these element names does not matter.
    ReadInto(*h, "<internetrecordid>0</internetrecordid><internetpatientid>0</internetpatientid>"
                 "<PosGS>Positive Bronchial Challenge</PosGS><DOB>1970-03-04</DOB>");
    EXPECT_EQ(h->GetInternetRecordID(), -1);
    EXPECT_EQ(h->GetInternetPatientID(), -1);
    EXPECT_EQ(h->GetPosGS(), pgsBronchialChallenge);
    // Reading a date marks it as entered, just as SetDOB does.
    EXPECT_TRUE(h->GetDOBEntered());
    ReadInto(*h, "<internetrecordid>9</internetrecordid>");
    EXPECT_EQ(h->GetInternetRecordID(), 9);

    // An unknown text raises an error and is not replaced by a default.
    EXPECT_FALSE(ErrorOf([&] { ReadInto(*h, "<metertype>Wright</metertype>"); }).isEmpty());
    EXPECT_FALSE(ErrorOf([&] { ReadInto(*h, "<sex>male</sex>"); }).isEmpty()); // texts are exact
}

TEST(Demographic, WronglyNamedListEntriesAreReportedAndSkipped)
{
    // In each case a wrong element stands between two good ones, so finding the second good entry
    // proves that reading went on. "Treatment" with a capital T is refused as well: names of list
    // entries are case-sensitive, unlike the names of the header's own fields. The messages are
    // compared letter by letter, including the missing space in "InvalidXML".
    const char* cases[][3] = {
        {"<jobs><job><name>A</name></job><work/><job><name>B</name><exposed>Y</exposed></job></jobs>",
         "Invalid XML: Only \"job\" nodes allowed under \"jobs\"", "jobs"},
        {"<treatments><treatment><name>A</name></treatment><Treatment/><treatment><name>B</name></treatment>"
         "</treatments>",
         "InvalidXML: Only \"treatment\" nodes allowed under \"treatments\"", "treatments"},
        {"<devsets><devset><name>A</name></devset><set/><devset><name>B</name></devset></devsets>",
         "Invalid XML: Only \"devset\" nodes allowed under \"devsets\"", "devsets"},
        {"<supplementalinformations><supplementalinformation><name>A</name><value>1</value>"
         "</supplementalinformation><info/><supplementalinformation><name>B</name><value>2</value>"
         "</supplementalinformation></supplementalinformations>",
         "Invalid XML: Only \"supplementalinformation\" nodes allowed under \"supplementalinformations\"",
         "info"},
    };
    for (const auto& [xml, message, list] : cases) {
        TDemographicContainer c;
        TRecordingProcessor processor;
        ReadInto(*c.GetEditable(), xml, processor);
        EXPECT_EQ(processor.Texts, QStringList({message})) << list;
        const TDemographicReadOnly* h = c.GetReadOnly();
        const QString which = list;
        // Picks the list by the label in the third column; "info" has no branch of its own and
        // falls through to the supplemental information.
        const TVornStringListReadOnly* read = which == "jobs"         ? h->GetJobs()
                                              : which == "treatments" ? h->GetTreatments()
                                              : which == "devsets"    ? h->GetDevSets()
                                                                      : h->GetSupplementalInformations();
        ASSERT_EQ(read->GetCount(), 2) << list;
        // Supplemental information is kept as one text, so name B and value 2 come back as "B=2".
        EXPECT_EQ(read->GetString(1), which == "info" ? "B=2" : "B");
        if (which == "jobs") {
            // The "Y" in the exposed element counts as true, and the flag belongs to the second
            // job even though an element before it was skipped.
            EXPECT_TRUE(read->GetBoolean(1));
        }
    }
}

TEST(Demographic, LimitsReadLowerThenUpper)
{
    // Needed because Basic mode would show the limits as 0.
    TModeGuard mode(uimAdvanced);
    TDemographicContainer c;
    ReadInto(*c.GetEditable(), "<predicteds><pef>550.5</pef><FEV1>3.875</FEV1></predicteds>"
                               "<normalreadinglimits><upper><pef>600</pef></upper><lower><pef>400</pef>"
                               "<pif>2</pif></lower></normalreadinglimits>");
    const TDemographicReadOnly* h = c.GetReadOnly();
    // 550.5, 3.875 and the limits are exact in binary, so they can be compared for equality.
    EXPECT_EQ(h->GetPredicted(rtPEF), 550.5f);
    EXPECT_EQ(h->GetPredicted(rtFEV1), 3.875f);
    EXPECT_EQ(h->GetUpperRange(rtPEF), 600.0f);
    EXPECT_EQ(h->GetLowerRange(rtPEF), 400.0f);
    EXPECT_EQ(h->GetLowerRange(rtPIF), 2.0f);
    // The input has a lower limit for pif and no upper one; the absent limit stays 0 and is not
    // derived from the other.
    EXPECT_EQ(h->GetUpperRange(rtPIF), 0.0f);
    TDemographicContainer huge;
    // 1E300 is a valid double but far beyond the range of a Single, so reading must fail instead
    // of storing infinity.
    EXPECT_THROW(ReadInto(*huge.GetEditable(), "<height>1E300</height>"), EOverflow);
}

// ---------------------------------------------------------------------------------------------------
// Predicted values

TEST(Demographic, PredictedValues)
{
    struct TCase {
        const char* Name;
        TSex Sex;
        int Age;
        // Given in metres. Some equations below use metres and others centimetres, so the same man
        // appears as 1.75 in FVC and as 175 in FEV3.
        Single Height;
        // Asian and Other lower the volumes to 0.9 of their value, for example FEV1 3.875 * 0.9 =
        // 3.4875, and leave flows such as PEF at 550.5. Caucasian applies no factor.
        TRace Race;
        // Holds just the types of interest for the case; types not listed are not checked.
        std::vector<std::pair<TReadingType, double>> Expected;
    };
    // The formulas are written out with their inputs so that a failing case can be recalculated by
    // hand. For the man, FVC is 10.08 - 1.04 - 4.34 = 4.70. For the man of 90, PEF is (10.745 -
    // 3.87 + 0.15) * 60 = 421.5. The young man and the girl are there because FEF75 uses different
    // coefficients for the young, the woman of 75 because FEF75 and FEF2575 change for older
    // women.
    const TCase cases[] = {
        {"man",
         sexMale,
         40,
         1.75f,
         raceCaucasian,
         {{rtPEF, 550.5},
          {rtFEV1, 3.875},
          {rtFVC, 5.76 * 1.75 - 0.026 * 40 - 4.34},
          {rtFEV3, -5.245 - 0.031 * 40 + 0.063 * 175},
          {rtFEF50, (-5.5409 - 0.0366 * 40 + 0.0684 * 175) * 60},
          {rtFEF75, (-2.4827 - 0.023 * 40 + 0.031 * 175) * 60},
          {rtFEF2575, (-4.5175 - 0.0363 * 40 + 0.0579 * 175) * 60},
          {rtFEV6, 0},
          {rtFEF25, 0},
          {rtPIF, 0}}},
        {"Asian man: volumes only",
         sexMale,
         40,
         1.75f,
         raceAsian,
         {{rtPEF, 550.5},
          {rtFEV1, 3.4875},
          {rtFVC, (5.76 * 1.75 - 0.026 * 40 - 4.34) * 0.9},
          {rtFEV3, (-5.245 - 0.031 * 40 + 0.063 * 175) * 0.9},
          {rtFEF50, (-5.5409 - 0.0366 * 40 + 0.0684 * 175) * 60}}},
        {"young man",
         sexMale,
         20,
         1.80f,
         raceUnknown,
         {{rtFEF75, (-4.2421 - 0.0057 * 20 + 0.0397 * 180) * 60}}},
        {"woman of 75",
         sexFemale,
         75,
         1.60f,
         raceCaucasian,
         {{rtFEF75, 35.964},
          {rtPEF, (5.5 * 1.6 - 0.03 * 75 - 1.11) * 60},
          {rtFEF2575, (6.3706 - 0.0615 * 75) * 60}}},
        {"girl",
         sexFemale,
         18,
         1.60f,
         raceOther,
         {{rtFEF75, (0.2923 * 18 - 4.4009 + 0.0243 * 160 - 0.0075 * 18 * 18) * 60},
          {rtFEV3, (0.086 * 18 - 3.417 + 0.033 * 160) * 0.9}}},
        {"tall woman",
         sexFemale,
         40,
         1.90f,
         raceCaucasian,
         {{rtFEV3, 0},
          {rtFEF50, 0},
          {rtFEF75, 0},
          {rtFEF2575, 0},
          {rtPEF, (5.5 * 1.9 - 0.03 * 40 - 1.11) * 60},
          {rtFEV1, 3.95 * 1.9 - 0.025 * 40 - 2.6},
          {rtFVC, 4.43 * 1.9 - 0.026 * 40 - 2.89}}},
        {"man of 90",
         sexMale,
         90,
         1.75f,
         raceCaucasian,
         {{rtFEV3, 0}, {rtPEF, (6.14 * 1.75 - 0.043 * 90 + 0.15) * 60}}},
    };
    // An expected 0 means that no value is calculated for that type: either it has no equation,
    // such as rtPIF, or the person is outside the equation's range. The tall woman loses FEV3 and
    // three flows but keeps PEF, FEV1 and FVC, so the range is judged for each type separately.
    for (const TCase& c : cases) {
        TDemographicContainer header;
        TDemographic* h = header.GetEditable();
        h->SetSex(c.Sex);
        h->SetAge(c.Age);
        h->SetHeight(c.Height);
        h->SetRace(c.Race);
        h->CalculatePredicteds();
        // The expected values are doubles and the stored ones are Singles, hence the small
        // tolerance.
        for (auto [type, expected] : c.Expected)
            EXPECT_NEAR(h->GetPredicted(type), expected, 1e-3)
                << c.Name << " " << ReadingTypeShortName(type).toStdString();
    }
    // Predicted values do not appear by themselves; without a calculation they stay 0.
    EXPECT_EQ(TDemographicContainer().GetReadOnly()->GetPredicted(rtPEF), 0.0f);
}

TEST(Demographic, PredictedValuesNeedAgeSexAndHeight)
{
    // Each case spoils one of the three inputs. An age or height of 0 counts as missing, and
    // sexVarious is no more usable than sexUnknown.
    const std::tuple<TSex, int, Single> cases[] = {
        {sexMale, 0, 1.75f}, {sexMale, 40, 0}, {sexUnknown, 40, 1.75f}, {sexVarious, 40, 1.75f}};
    for (auto [sex, age, height] : cases) {
        TDemographicContainer header;
        TDemographic* h = header.GetEditable();
        h->SetSex(sex);
        h->SetAge(age);
        h->SetHeight(height);
        // Stored beforehand to show that a refused calculation neither clears nor partly
        // overwrites existing values.
        h->SetPredicted(rtFEV1, 2.5f);
        EXPECT_FALSE(h->CanCalculatePredicteds());
        EXPECT_EQ(ErrorOf([&] { h->CalculatePredicteds(); }),
                  "The Age, Sex and Height are required to calculate predicted values.");
        EXPECT_EQ(h->GetPredicted(rtFEV1), 2.5f);
        EXPECT_EQ(h->GetPredicted(rtPEF), 0.0f);
    }
}

// ---------------------------------------------------------------------------------------------------
// Names, lists and exposures

TEST(Demographic, NamesAndTexts)
{
    TDemographicContainer c;
    TDemographic* h = c.GetEditable();
    // The spaces are there on purpose: the full name trims its parts, and a missing part leaves no
    // double space behind.
    h->SetFirstName(" Ann ");
    EXPECT_EQ(h->GetFullName(), "Ann");
    h->SetFamilyName(" Cole");
    EXPECT_EQ(h->GetFullName(), "Ann Cole");
    h->SetMiddleNames("Bea ");
    EXPECT_EQ(h->GetFullName(), "Ann Bea Cole");
    h->SetSex(sexVarious);
    h->SetMeterType(mtMiniWrightNonLinear);
    EXPECT_EQ(h->GetSexText(), "Various");
    EXPECT_EQ(h->GetMeterTypeText(), MeterTypeToString(mtMiniWrightNonLinear));
    EXPECT_EQ(h->GetMeterLinearity(), T3SNo);
    h->SetMeterTypeText(MeterTypeToString(mtEasyOne));
    EXPECT_EQ(h->GetMeterLinearity(), T3SYes);
    // Setting the type by its text has the same effect as setting the value: the linearity follows
    // here too.
    EXPECT_EQ(h->GetNoInterpretation()->GetLinear(), T3SYes);
    h->SetRaceText(RaceToString(raceHispanic));
    EXPECT_EQ(h->GetRace(), raceHispanic);
    h->SetNegGSText(NegativeGoldStandardReasonToString(ngsRelocated));
    EXPECT_EQ(h->GetNegGSText(), NegativeGoldStandardReasonToString(ngsRelocated));
    // Texts that match no known value raise an error, as they do in the XML reader.
    EXPECT_FALSE(ErrorOf([&] { h->SetConfoundingFactorsText("Maybe"); }).isEmpty());
    h->SetPredicted(rtPEF, 450.4f);
    h->SetPredicted(rtFEV1, 3.256f);
    // The number of decimals depends on the reading type: 450.4 as PEF gives "450", while 3.256 as
    // FEV1 gives "3.26".
    EXPECT_EQ(h->GetPredictedText(), "450");
    EXPECT_EQ(h->FormatPredicted(rtFEV1), "3.26");
    EXPECT_EQ(h->GetReadingTypeUnits(), ReadingTypeUnits(rtPEF));
    h->AddAgent("Flour");
    h->AddAgent("Wood dust");
    EXPECT_EQ(h->GetAgentsText(), "Flour, Wood dust");
}

TEST(Demographic, NameListsRefuseNamesAlreadyEntered)
{
    TPromptsGuard prompts;
    using TList = TVornStringListReadOnly* (TDemographicReadOnly::*)() const;
    // The three lists follow the same rules, so the methods are passed in as data and one loop
    // body checks them all.
    struct TCase {
        const char* Name;
        // std::function accepts a pointer to a member function and takes the header as its first
        // argument.
        std::function<void(TDemographic&, const QString&)> Add;
        std::function<void(TDemographic&, int, const QString&)> Set;
        TList List;
    };
    const TCase cases[] = {
        {"jobs", &TDemographic::AddJob, &TDemographic::SetJob, &TDemographicReadOnly::GetJobs},
        {"treatments", &TDemographic::AddTreatment, &TDemographic::SetTreatment,
         &TDemographicReadOnly::GetTreatments},
        {"dev sets", &TDemographic::AddDevSet, &TDemographic::SetDevSet, &TDemographicReadOnly::GetDevSets},
    };
    for (const TCase& c : cases) {
        // The guard lives across all cases, so the messages of the previous list have to go before
        // counting again.
        prompts.Prompts->Messages.clear();
        TDemographicContainer header;
        TDemographic& h = *header.GetEditable();
        // Fetched once, before the first entry; the pointer shows later changes because it refers
        // to the header's own list.
        const TVornStringListReadOnly* list = (h.*c.List)();
        c.Add(h, "Baker");
        c.Add(h, "Baker");
        EXPECT_EQ(prompts.Prompts->Messages, QStringList({"\"Baker\" is already entered."})) << c.Name;
        EXPECT_EQ(list->GetCount(), 1) << c.Name;
        c.Add(h, "baker"); // exact comparison
        EXPECT_EQ(list->GetCount(), 2) << c.Name;
        // Renaming "baker" would clash with entry 0. The entry keeps its old name and a second
        // message is shown.
        c.Set(h, 1, "Baker");
        EXPECT_EQ(list->GetString(1), "baker") << c.Name;
        EXPECT_EQ(prompts.Prompts->Messages.size(), 2) << c.Name;
        c.Set(h, 0, "Baker"); // unchanged: nothing, no message
        c.Set(h, 1, "Cook");
        EXPECT_EQ(list->GetString(1), "Cook") << c.Name;
        EXPECT_EQ(prompts.Prompts->Messages.size(), 2) << c.Name;
    }
    TDemographicContainer header;
    TDemographic& h = *header.GetEditable();
    h.AddJob("Baker");
    h.DeleteJob(0);
    EXPECT_EQ(h.GetJobs()->GetCount(), 0);
    h.AddTreatment("A");
    h.AddTreatment("B");
    TChangeRecorder recorder;
    h.RegisterClient(recorder.Event());
    h.ClearTreatments();
    // Clearing an empty list changes nothing, so just one code is expected for the two calls.
    h.ClearTreatments();
    EXPECT_EQ(recorder.Codes, std::vector<int>({lcEdited}));
    h.UnregisterClient(recorder.Event());
    EXPECT_EQ(h.GetTreatments()->GetCount(), 0);
}

TEST(Demographic, AgentsAndExposuresRefuseNamesAlreadyEntered)
{
    TPromptsGuard prompts;
    TDemographicContainer header;
    TDemographic& h = *header.GetEditable();
    h.AddAgent("Flour");
    h.AddAgent("Flour");
    h.AddAgent("flour"); // agent names keep their case
    EXPECT_EQ(h.GetAgents()->GetCount(), 2);
    EXPECT_FALSE(h.GetAgents()->GetAgent(0)->GetConfirmed());
    // Deleting by index comes first, so that ClearAgents still has one agent to remove.
    h.DeleteAgent(1);
    h.ClearAgents();
    EXPECT_EQ(h.GetAgents()->GetCount(), 0);

    h.AddWorkExposure("Night shift", false, 255);
    h.AddWorkExposure("NIGHT SHIFT", true, 0); // exposure names ignore case
    const TWorkExposureListReadOnly* exposures =
        header.GetReadOnly()->GetInterpretation()->GetWorkExposures();
    ASSERT_EQ(exposures->GetCount(), 2);
    // Clashes with entry 0, the unknown exposure every new header has, even though the case is
    // different.
    h.SetWorkExposure(1, "unknown exposure", 7);
    EXPECT_EQ(exposures->GetItem(1)->GetName(), "Night shift");
    h.SetWorkExposure(1, "Night", 7);
    EXPECT_EQ(exposures->GetItem(1)->GetName(), "Night");
    EXPECT_EQ(exposures->GetItem(1)->GetColour(), 7u);
    h.EditWorkExposure(1, "night", 8); // its own name in other case is no clash
    EXPECT_EQ(exposures->GetItem(1)->GetName(), "night");
    EXPECT_EQ(prompts.Prompts->Messages,
              QStringList({"\"Flour\" is already entered.", "\"NIGHT SHIFT\" is already entered.",
                           "\"unknown exposure\" is already entered."}));
    // The settings that interpret nothing follow the header's exposures: the unknown one and the
    // one added here.
    EXPECT_EQ(h.GetNoInterpretation()->GetWorkExposures()->GetCount(), 2);
}

TEST(Demographic, SupplementalInformationReplacedWhole)
{
    TDemographicContainer header;
    TDemographic& h = *header.GetEditable();
    // Must be gone afterwards, which tells replacing from appending.
    h.AddSupplementalInformation("Old=1");
    TStringList values;
    values.Add("Smoker=No");
    values.Add("Pets=Cat");
    TChangeRecorder recorder;
    h.RegisterClient(recorder.Event());
    h.SetSupplementalInformations(values);
    // Removing one entry and adding two reaches clients as a single change.
    EXPECT_EQ(recorder.Codes, std::vector<int>({lcEdited}));
    h.UnregisterClient(recorder.Event());
    const TVornStringListReadOnly* list = h.GetSupplementalInformations();
    ASSERT_EQ(list->GetCount(), 2);
    EXPECT_EQ(list->GetValue("Pets"), "Cat");
    EXPECT_EQ(list->GetName(0), "Smoker");
}

TEST(Demographic, SettingsThatInterpretNothing)
{
    TDemographicContainer header;
    TDemographic& h = *header.GetEditable();
    h.AddWorkExposure("Night shift", false, 255);
    const TInterpretationReadOnly& none = *h.GetNoInterpretation();
    // The exposure was added as not included, yet it is included in these settings, which leave
    // nothing out.
    EXPECT_TRUE(none.GetWorkExposures()->GetItem(1)->GetIncluded());
    EXPECT_EQ(none.GetLongOffLength(), 7);

    using TChange = std::function<void(TInterpretation&)>;
    // Any one of these changes is enough for IsNoInterpretation to answer false, since each would
    // affect the result. "linearity" qualifies because the meter type set below implies T3SNo, so
    // T3SYes differs from it.
    const std::pair<const char*, TChange> refusing[] = {
        {"pseudo day", [](TInterpretation& s) { s.SetDayInterpretation(true); }},
        {"linearity", [](TInterpretation& s) { s.SetLinear(T3SYes); }},
        {"252", [](TInterpretation& s) { s.SetTwoFiveTwo(true); }},
        {"curb rest days", [](TInterpretation& s) { s.SetCurbRestDays(true); }},
        {"curb work days", [](TInterpretation& s) { s.SetCurbWorkDays(true); }},
        {"curb long rest", [](TInterpretation& s) { s.SetCurbLongRest(true); }},
        {"curb long work", [](TInterpretation& s) { s.SetCurbLongWork(true); }},
        {"curb long days", [](TInterpretation& s) { s.SetCurbLongDayShifts(true); }},
        {"curb long afternoons", [](TInterpretation& s) { s.SetCurbLongAfternoonShifts(true); }},
        {"curb long nights", [](TInterpretation& s) { s.SetCurbLongNightShifts(true); }},
        {"curb readings", [](TInterpretation& s) { s.SetCurbReadings(true); }},
        {"left trim", [](TInterpretation& s) { s.SetLeftTrimLongOffs(true); }},
        {"excluded exposure",
         [](TInterpretation& s) { s.GetWorkExposures()->GetItem(1)->SetIncluded(false); }},
        {"renamed exposure", [](TInterpretation& s) { s.GetWorkExposures()->GetItem(1)->SetName("Nights"); }},
        {"extra exposure",
         [](TInterpretation& s) { s.GetWorkExposures()->AddWorkExposure("Days", true, 1); }},
    };
    // These changes do not count as interpreting. Note the difference in the exposures: one that
    // is missing is accepted, while an extra, renamed or excluded one is not.
    const std::pair<const char*, TChange> ignored[] = {
        {"exclusions", [](TInterpretation& s) { s.SetExcludeMarkedReadings(true); }},
        {"wake-bed", [](TInterpretation& s) { s.SetWakeBed(true); }},
        {"left curb", [](TInterpretation& s) { s.SetLeftCurbLongRest(true); }},
        {"fewer exposures", [](TInterpretation& s) { s.GetWorkExposures()->Delete(1); }},
    };
    // Has to come before the copies below are taken, or their linearity would be that of the
    // earlier meter type.
    h.SetMeterType(mtOtherNonLinear); // linearity No
    for (const auto& [name, change] : refusing) {
        TInterpretationContainer s;
        s.GetEditable()->Assign(*h.GetNoInterpretation());
        // Makes sure that the untouched copy qualifies, so a false answer afterwards is due to the
        // change.
        ASSERT_TRUE(h.IsNoInterpretation(*s.GetReadOnly()));
        change(*s.GetEditable());
        EXPECT_FALSE(h.IsNoInterpretation(*s.GetReadOnly())) << name;
    }
    for (const auto& [name, change] : ignored) {
        TInterpretationContainer s;
        s.GetEditable()->Assign(*h.GetNoInterpretation());
        change(*s.GetEditable());
        EXPECT_TRUE(h.IsNoInterpretation(*s.GetReadOnly())) << name;
    }
}

TEST(Demographic, RefreshWorkExposuresKeepsKnownFlagsAndColours)
{
    TDemographicContainer header;
    TDemographic& h = *header.GetEditable();
    h.AddWorkExposure("Night shift", false, 255);
    h.AddWorkExposure("Days", true, 100);
    TWorkExposureListContainer list;
    // Matches the header's "Night shift" apart from case, but with another flag and colour, so the
    // checks can tell which side each value came from.
    list.GetList()->AddWorkExposure("NIGHT SHIFT", true, 5);
    list.GetList()->AddWorkExposure("Gone", true, 6);
    // The list takes its names and order from the header and keeps its own flag and colour where a
    // name matches. "Night shift" thus stays included with colour 5 instead of false and 255,
    // "Days" arrives with the header's 100, and "Gone" is dropped.
    h.RefreshWorkExposures(list);
    const TWorkExposureListReadOnly* got = list.GetListReadOnly();
    ASSERT_EQ(got->GetCount(), 3);
    EXPECT_EQ(got->GetItem(0)->GetName(), UnknownExposureName);
    EXPECT_EQ(got->GetItem(1)->GetName(), "Night shift");
    EXPECT_TRUE(got->GetItem(1)->GetIncluded());
    EXPECT_EQ(got->GetItem(1)->GetColour(), 5u);
    EXPECT_EQ(got->GetItem(2)->GetColour(), 100u);
}

// ---------------------------------------------------------------------------------------------------
// Older text files

class DemographicTextFile : public ::testing::Test
{
protected:
    // Writes the text to a file and opens it for reading, replacing any file opened before. An
    // ASSERT needs a function without a result and leaves this function alone, so the calling test
    // carries on after a failure.
    void Open(const QByteArray& text)
    {
        const QString name = dir.filePath("h.txt");
        QFile out(name);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(text);
        // Closing writes out the buffered text before the same file is opened for reading.
        out.close();
        file = std::make_unique<TTextFile>();
        OpenTextForReading(*file, name);
    }
    // Declared above the reader so that it is destroyed after it, and the directory is not removed
    // while the file is still open.
    QTemporaryDir dir;
    std::unique_ptr<TTextFile> file;
    TDemographicContainer header;
    TRecordingProcessor processor;
};

TEST_F(DemographicTextFile, HeaderLine)
{
    struct TCase {
        const char* Line;
        const char* PatientID;
        Single Predicted;
        const char* FullName;
        bool BadDates;
    };
    // In the first three lines the patient id takes up 14 characters, padded for "PAT123" and full
    // for "12345678901234", which must not run into the next column. An unreadable predicted value
    // such as "x50" gives 0 without a message, while unreadable dates are reported. The null
    // pointers in the last case mark values that are not checked.
    const TCase cases[] = {
        {"01/02/2008 15/02/2008 PAT123         450 7 John Q Smith\r\n", "PAT123", 450, "John Q Smith", false},
        {"01/02/2008 15/02/2008 PAT123         x50 7 John Smith\r\n", "PAT123", 0, "John Smith", false},
        {"01/02/2008 15/02/2008 12345678901234 0 x Ann\r\n", "12345678901234", 0, "Ann", false},
        {"xx/yy/zz/ww/vv/uu 15/02/2008 PAT\r\n", nullptr, 0, nullptr, true},
    };
    for (const TCase& c : cases) {
        // A new header and processor for each line, so that no value or message of the previous
        // line remains.
        TDemographicContainer h;
        TRecordingProcessor messages;
        Open(c.Line);
        h.GetEditable()->ReadHeaderLine(*file, messages);
        EXPECT_EQ(messages.Texts, c.BadDates ? QStringList({"Invalid dates in header"}) : QStringList())
            << c.Line;
        // Must stay ahead of the checks below, because the expected texts of this case are null
        // pointers.
        if (c.BadDates)
            continue;
        EXPECT_EQ(h.GetReadOnly()->GetPatientID(), c.PatientID) << c.Line;
        EXPECT_EQ(h.GetReadOnly()->GetPredicted(rtPEF), c.Predicted) << c.Line;
        EXPECT_EQ(h.GetReadOnly()->GetFullName(), c.FullName) << c.Line;
    }
}

TEST_F(DemographicTextFile, SupplementalInformationBlock)
{
    // The name and the value each span several lines. A line that belongs to neither, such as
    // "OTHER:", is ignored.
    Open("SUPPINFONAMESTART: Favourite\r\n  pet SUPPINFONAMEEND:\r\nOTHER: skipped\r\n"
         "SUPPINFOVALUESTART:\r\nBlack\r\n\r\ncat\r\nSUPPINFOVALUEEND:\r\nSUPPINFOEND:\r\nNEXT: line\r\n");
    header.GetEditable()->ReadSupplementalInformationBlock(*file);
    const TVornStringListReadOnly* list = header.GetReadOnly()->GetSupplementalInformations();
    ASSERT_EQ(list->GetCount(), 1);
    // The line break within the name is kept, but the spaces that indent its second line are not.
    EXPECT_EQ(list->GetName(0), "Favourite\r\npet");
    // The empty line between the two words is dropped, leaving one line break.
    EXPECT_EQ(list->GetValueFromIndex(0), "Black\r\ncat");
    // Reading stops right after the end mark, so the line that follows is still there for the next
    // reader.
    EXPECT_EQ(ReadRestOfLine(*file), "NEXT: line");

    Open("SUPPINFONAMESTART: Only a name SUPPINFONAMEEND:\r\n"); // the end of the file ends the block
    header.GetEditable()->ReadSupplementalInformationBlock(*file);
    // The same header is used again, and the second block is added to the first, not put in its
    // place.
    ASSERT_EQ(list->GetCount(), 2);
    // A name without a value is still stored, with nothing after the "=".
    EXPECT_EQ(list->GetString(1), "Only a name=");
}
