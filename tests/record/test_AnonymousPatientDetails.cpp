/*
 * Checks how patient details are written to XML, read back, reset, assigned and announced to
 * listeners. Most tests start from a container, whose editable side changes the details and whose
 * read-only side is used to inspect or write them. Fill gives them a full set of values, and
 * DocumentWith turns them into bytes, so two sets can be compared in one step. Reading replaces
 * single values but appends to lists, so details that are used again need clearing first.
 */
#include "AnonymousPatientDetails.h"

#include "xmldocument.h"

#include <gtest/gtest.h>

namespace
{

// The agent comes in its own container, and the list it is added to takes over the ownership.
std::unique_ptr<TSerixAgentContainer> Agent(const QString& name, bool confirmed = false)
{
    auto agent = std::make_unique<TSerixAgentContainer>();
    agent->GetAgent()->SetName(name);
    agent->GetAgent()->SetConfirmed(confirmed);
    return agent;
}

// Every field away from its new-patient value.
void Fill(TAnonymousPatientDetails& d)
{
    // Values that differ from the defaults are needed because unset fields are not written: a
    // field left alone here would be missing from the document and go untested.
    d.SetDatabasePatientID(42);
    d.SetSmoking(stExSmoker);
    d.SetAtopy(T4SYes);
    d.SetPreExistingAsthma(T4SNo);
    d.SetImprovingWeekends(T4SVarious);
    d.SetImprovingHolidays(T4SYes);
    // The line break and the ampersand further down need escaping in XML, so both directions of
    // that are covered.
    d.SetSubsequentHistory("moved job\r\nbetter");
    d.SetPD20AtWork("0.5");
    d.SetPD20AwayFromWork("2 & more");
    d.SetFirstExposure(EncodeDate(1999, 4, 1));
    d.SetNotificationRegion("West Midlands");
    d.SetOAMoreLikelyThanNot(T4SYes);
    d.SetOccupationHistory(vsByVisit1);
    d.SetFEV1FVC(vsByVisit2);
    d.SetSerialPEFs(vsByVisit3);
    d.SetSpecificIgE(vsAfterVisit3);
    d.SetEmploymentAdvice(vsByVisit1);
    d.SetCompensationAdvice(vsByVisit2);
    d.SetWorkplace("Bakery");
    d.GetJobs()->Add("Baker");
    // Add returns the index of the new entry, which SetBoolean then marks as exposed. "Baker"
    // stays unmarked, so both states are written.
    d.GetJobs()->SetBoolean(d.GetJobs()->Add("Cleaner"), true);
    d.GetAgents()->Add(Agent("Flour", true));
    d.GetRecordWorkplaces()->SetBoolean(d.GetRecordWorkplaces()->Add("Bakery"), true);
    d.GetRecordJobs()->Add("Baker");
    d.GetRecordAgents()->Add(Agent("Enzymes"));
}

QByteArray DocumentWith(const TAnonymousPatientDetailsReadOnly& details)
{
    // The new document already has its version and an empty patients node, to which this adds one
    // patient.
    auto document = CreateAnonymousDetailsDocument();
    details.WriteToXML(*document->GetRoot()->FindNode("patients")->NodeNew("patient"));
    return document->WriteToBytes(TXmlLayout::Readable);
}

// This is compared byte for byte, so indentation and the order of elements count. The carriage
// return is written as a character reference because an XML parser turns a plain CR LF into a
// single LF, and the text would come back changed.
const char* const kFullDocument = R"(<?xml version="1.0" encoding="UTF-8"?>
<anonymousdetails>
  <version>3</version>
  <patients>
    <patient>
      <databasepatientid>42</databasepatientid>
      <smoking>Ex-Smoker</smoking>
      <atopy>Yes</atopy>
      <preexistingasthma>No</preexistingasthma>
      <improvingweekends>Various</improvingweekends>
      <improvingholidays>Yes</improvingholidays>
      <subsequenthistory>moved job&#13;
better</subsequenthistory>
      <pd20atwork>0.5</pd20atwork>
      <pd20awayfromwork>2 &amp; more</pd20awayfromwork>
      <firstexposure>1999-04-01</firstexposure>
      <notificationregion>West Midlands</notificationregion>
      <oamorelikelythannot>Yes</oamorelikelythannot>
      <occupationhistory>By Visit 1</occupationhistory>
      <fev1fvc>By Visit 2</fev1fvc>
      <serialpefs>By Visit 3</serialpefs>
      <specificige>After Visit 3</specificige>
      <employmentadvice>By Visit 1</employmentadvice>
      <compensationadvice>By Visit 2</compensationadvice>
      <workplace>Bakery</workplace>
      <jobs>
        <job>
          <name>Baker</name>
          <exposed>false</exposed>
        </job>
        <job>
          <name>Cleaner</name>
          <exposed>true</exposed>
        </job>
      </jobs>
      <agents>
        <agent>
          <name>Flour</name>
          <confirmed>true</confirmed>
          <igeresult>Not Sure</igeresult>
          <challengeresult>Not done</challengeresult>
        </agent>
      </agents>
      <recordworkplaces>
        <workplace>
          <name>Bakery</name>
          <exposed>true</exposed>
        </workplace>
      </recordworkplaces>
      <recordjobs>
        <job>
          <name>Baker</name>
          <exposed>false</exposed>
        </job>
      </recordjobs>
      <recordagents>
        <agent>
          <name>Enzymes</name>
          <confirmed>false</confirmed>
          <igeresult>Not Sure</igeresult>
          <challengeresult>Not done</challengeresult>
        </agent>
      </recordagents>
    </patient>
  </patients>
</anonymousdetails>
)";

TXmlNode* FirstPatient(const TXmlDocument& document)
{
    // The node still belongs to the document, which must outlive the use of the pointer.
    return document.GetRoot()->FindNode("patients")->FindNode("patient");
}

std::unique_ptr<TXmlNode> Patient(const QString& children)
{
    TXmlDocument doc;
    doc.LoadFromString("<patient>" + children + "</patient>");
    // The parsed document ends with this function and takes its nodes with it, so the caller gets
    // a copy of its own.
    return doc.GetRoot()->Clone();
}

} // namespace

TEST(AnonymousPatientDetails, NewDetailsWriteOnlyTheFirstExposure)
{
    TAnonymousPatientDetailsContainer details;
    TXmlNode patient("patient");
    details.GetReadOnly()->WriteToXML(patient);
    ASSERT_EQ(patient.GetNodeCount(), 1);
    EXPECT_EQ(patient.GetNode(0)->GetName(), "firstexposure");
    EXPECT_EQ(patient.GetNode(0)->GetValue(), "3000-01-01");

    // A date of zero is left out, whereas the value of new details is an actual date and is
    // written. This is the only field that new details write.
    details.GetEditable()->SetFirstExposure(0);
    TXmlNode again("patient");
    details.GetReadOnly()->WriteToXML(again);
    EXPECT_EQ(again.GetNodeCount(), 0);

    EXPECT_EQ(DocumentWith(*details.GetReadOnly()),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<anonymousdetails>\n  <version>3</version>\n"
              "  <patients>\n    <patient/>\n  </patients>\n</anonymousdetails>\n");
}

TEST(AnonymousPatientDetails, DocumentRoundTripsByteForByte)
{
    TAnonymousPatientDetailsContainer details;
    Fill(*details.GetEditable());
    const QByteArray written = DocumentWith(*details.GetReadOnly());
    EXPECT_EQ(written, kFullDocument);

    TXmlDocument parsed;
    parsed.LoadFromBytes(written);
    // Parsing and writing again without the details in between shows that the XML layer itself
    // loses nothing, so a difference further down comes from reading the details.
    EXPECT_EQ(parsed.WriteToBytes(TXmlLayout::Readable), written);

    TAnonymousPatientDetailsContainer read;
    read.GetEditable()->ClearWithEdit();
    read.GetEditable()->ReadFromXML(*FirstPatient(parsed));
    EXPECT_EQ(DocumentWith(*read.GetReadOnly()), written);
    EXPECT_EQ(read.GetReadOnly()->GetSubsequentHistory(), "moved job\r\nbetter");
    // Index 1 is "Cleaner", the one job that Fill marks as exposed.
    EXPECT_TRUE(read.GetReadOnly()->GetJobs()->GetBoolean(1));
}

TEST(AnonymousPatientDetails, ReadingSetsAbsentFieldsAndResetKeepsTwo)
{
    TAnonymousPatientDetailsContainer details;
    Fill(*details.GetEditable());
    details.GetEditable()->ClearWithEdit();
    // The read-only view follows the same details, so it shows each later edit without being
    // fetched again.
    const TAnonymousPatientDetailsReadOnly* d = details.GetReadOnly();
    EXPECT_EQ(d->GetSubsequentHistory(), "moved job\r\nbetter") << "the reset keeps it";
    EXPECT_EQ(d->GetNotificationRegion(), "West Midlands");
    EXPECT_EQ(d->GetDatabasePatientID(), -1);
    EXPECT_EQ(d->GetFirstExposure(), NoDate);
    EXPECT_EQ(d->GetWorkplace(), "");
    // Counts are not negative, so a sum of zero means that all five lists are empty.
    EXPECT_EQ(d->GetJobs()->GetCount() + d->GetAgents()->GetCount() + d->GetRecordWorkplaces()->GetCount() +
                  d->GetRecordJobs()->GetCount() + d->GetRecordAgents()->GetCount(),
              0);

    Fill(*details.GetEditable());
    // Only atopy is present. The other single values go back to their defaults, including the
    // history and region that the reset above had kept.
    details.GetEditable()->ReadFromXML(*Patient("<atopy>No</atopy>"));
    EXPECT_EQ(d->GetDatabasePatientID(), -1);
    EXPECT_EQ(d->GetSubsequentHistory(), "") << "reading empties it";
    EXPECT_EQ(d->GetNotificationRegion(), "");
    EXPECT_EQ(d->GetSmoking(), stUnknown);
    EXPECT_EQ(d->GetAtopy(), T4SNo);
    EXPECT_EQ(d->GetFirstExposure(), NoDate);
    EXPECT_EQ(d->GetCompensationAdvice(), vsNotSure);
    EXPECT_EQ(d->GetJobs()->GetCount(), 2) << "lists are appended to";

    // Names of children match in any case.
    details.GetEditable()->ReadFromXML(*Patient("<DatabasePatientID>7</DatabasePatientID>"));
    EXPECT_EQ(d->GetDatabasePatientID(), 7);
}

TEST(AnonymousPatientDetails, VisitStatuses)
{
    // Case is ignored, but the words must be complete: "Visit 2" without "By" counts as not sure,
    // as does an empty text. Unknown texts raise no error.
    const struct {
        const char* text;
        TVisitStatus status;
    } cases[] = {{"by visit 2", vsByVisit2},
                 {"AFTER VISIT 3", vsAfterVisit3},
                 {"Not sure", vsNotSure},
                 {"Visit 2", vsNotSure},
                 {"", vsNotSure}};
    for (const auto& c : cases) {
        EXPECT_EQ(StringToVisitStatus(c.text), c.status) << c.text;
        TAnonymousPatientDetailsContainer details;
        details.GetEditable()->ReadFromXML(
            *Patient(QString("<occupationhistory>%1</occupationhistory>").arg(c.text)));
        EXPECT_EQ(details.GetReadOnly()->GetOccupationHistory(), c.status);
    }
    // The old entry must be gone afterwards, since the list is replaced and not added to.
    QStringList texts{"left over"};
    VisitStatusesToStrings(texts);
    EXPECT_EQ(texts, (QStringList{"Not sure", "By Visit 1", "By Visit 2", "By Visit 3", "After Visit 3"}));
    // The five statuses have the values 0 to 4, so 5 is the first one outside the range.
    EXPECT_THROW(VisitStatusToString(TVisitStatus(5)), ERangeError);
}

TEST(AnonymousPatientDetails, ReadingErrors)
{
    // Reading is stricter here than for visit statuses: "yes" in lower case is an error for atopy.
    // A list also refuses a foreign node that follows a valid one, as the role after the job
    // shows.
    const struct {
        const char* children;
        const char* message;
    } cases[] = {
        {"<atopy>yes</atopy>", "Error in T4S value"},
        {"<smoking>smoker</smoking>", "Cannot convert to a Smoking Type: smoker"},
        {"<jobs><job><name>a</name></job><role/></jobs>",
         "Invalid XML: Only \"job\" nodes allowed under \"jobs\""},
        {"<recordworkplaces><job/></recordworkplaces>",
         "Invalid XML: Only \"workplace\" nodes allowed under \"recordworkplaces\""},
        {"<recordjobs><workplace/></recordjobs>",
         "Invalid XML: Only \"job\" nodes allowed under \"recordjobs\""},
        {"<agents><job/></agents>", "Invalid XML: Invalid node found under \"agents\": job"},
        {"<recordagents><thing/></recordagents>", "Invalid XML: Invalid node found under \"agents\": thing"},
        {"<jobs><job><name>a</name><exposed>perhaps</exposed></job></jobs>", "Cannot convert value to bool"},
    };
    for (const auto& c : cases) {
        TAnonymousPatientDetailsContainer details;
        try {
            details.GetEditable()->ReadFromXML(*Patient(c.children));
            ADD_FAILURE() << c.children;
        } catch (const Exception& error) {
            EXPECT_EQ(error.Message(), c.message);
        }
    }
}

TEST(AnonymousPatientDetails, AssignReplacesListsWithoutAnnouncing)
{
    TAnonymousPatientDetailsContainer source;
    Fill(*source.GetEditable());
    // A second agent makes the source's list longer than the target's, so replacing entries one
    // for one would not be enough.
    source.GetEditable()->GetAgents()->Add(Agent("Latex"));

    int notified = 0;
    TAnonymousPatientDetailsContainer target;
    // These entries must disappear. If the lists were merged, there would be three agents and two
    // record jobs afterwards.
    target.GetEditable()->GetAgents()->Add(Agent("Own"));
    target.GetEditable()->GetRecordJobs()->Add("Own job");
    // The listener is tied to the address of the counter. The call that unregisters it repeats
    // that address with an empty lambda.
    target.GetEditable()->RegisterClient(
        TListChangeEvent(&notified, [&notified](TListChange) { ++notified; }));

    target.GetEditable()->Assign(*source.GetReadOnly());
    EXPECT_EQ(notified, 0);
    EXPECT_EQ(DocumentWith(*target.GetReadOnly()), DocumentWith(*source.GetReadOnly()));
    ASSERT_EQ(target.GetReadOnly()->GetAgents()->GetCount(), 2);
    EXPECT_EQ(target.GetReadOnly()->GetAgents()->GetAgent(1)->GetName(), "Latex");
    EXPECT_EQ(target.GetReadOnly()->GetRecordJobs()->GetCount(), 1);

    // The copies are the target's own: changing the source leaves them.
    source.GetEditable()->GetAgents()->GetAgent(0)->SetName("Changed");
    EXPECT_EQ(target.GetReadOnly()->GetAgents()->GetAgent(0)->GetName(), "Flour");

    target.GetEditable()->AssignWithNotify(*source.GetReadOnly());
    // The whole assignment is announced once, however many fields and lists it replaces.
    EXPECT_EQ(notified, 1);
    target.GetEditable()->UnregisterClient(TListChangeEvent(&notified, [](TListChange) {}));
}

TEST(AnonymousPatientDetails, EditsAnnounceAnEdit)
{
    TAnonymousPatientDetailsContainer details;
    TAnonymousPatientDetails* d = details.GetEditable();
    std::vector<TListChange> codes;
    d->RegisterClient(TListChangeEvent(&codes, [&codes](TListChange change) { codes.push_back(change); }));

    // The rows run in order on the same details and build on each other: "same value" needs the
    // "Mill" set before it, and "agent edited" needs the agent added just before. Jobs and agents
    // announce their changes through the details, while the record lists do not.
    const struct {
        const char* name;
        std::function<void()> edit;
        bool announced;
    } cases[] = {
        {"setter", [&] { d->SetWorkplace("Mill"); }, true},
        {"same value", [&] { d->SetWorkplace("Mill"); }, false},
        {"job added", [&] { d->GetJobs()->Add("Miller"); }, true},
        {"agent added", [&] { d->GetAgents()->Add(Agent("Dust")); }, true},
        {"agent edited", [&] { d->GetAgents()->GetAgent(0)->SetConfirmed(true); }, true},
        {"record job added", [&] { d->GetRecordJobs()->Add("Miller"); }, false},
        {"record agent added", [&] { d->GetRecordAgents()->Add(Agent("Dust")); }, false},
        {"frozen",
         [&] {
             // The value does change, from "Mill" to "Farm", but nothing is announced, not even
             // once updates are unfrozen.
             d->FreezeUpdates();
             d->SetWorkplace("Farm");
             d->UnFreezeUpdates();
         },
         false},
    };
    for (const auto& c : cases) {
        // Clearing first means that each row is judged by its own announcements alone.
        codes.clear();
        c.edit();
        EXPECT_EQ(!codes.empty(), c.announced) << c.name;
        // One edit may announce more than once, so each code is checked and their number is left
        // open.
        for (TListChange code : codes)
            EXPECT_EQ(code, lcEdited) << c.name;
    }
    // The codes are declared after the details and are destroyed before them, so the listener that
    // refers to them is removed first.
    d->UnregisterClient(TListChangeEvent(&codes, [](TListChange) {}));
}
