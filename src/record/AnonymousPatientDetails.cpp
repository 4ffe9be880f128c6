/*
 * Keeps one patient's anonymous clinical answers, copies them between holders and turns them into
 * XML and back. The values live in a single data object: the read-only view reads, copies and
 * writes it, while the editable view changes it inside edit brackets whose closing tells the
 * data's notifier. The container ties the jobs and agents lists to the editable view, so that a
 * change in either counts as an edit of the whole. Unknown values are left out on writing and put
 * back as defaults on reading, so both directions must agree on element names and defaults.
 * Reading sets every single value but only adds to the lists, so details that are used again have
 * to be cleared first.
 */
#include "AnonymousPatientDetails.h"

#include "sxexceptions.h"
#include "sxstringlist.h"
#include "sxstrings.h"
#include "xmldocument.h"
#include "xmlvalues.h"

namespace
{

// Indexed by TVisitStatus, so the order must follow the enum. The same texts are written to XML
// and matched on reading; after rewording one, documents holding the old wording would read as
// "Not sure".
const char* const VisitStatusTexts[VisitStatusCount] = {"Not sure", "By Visit 1", "By Visit 2", "By Visit 3",
                                                        "After Visit 3"};

// A string list copied whole on the platform list, so that its owner item's bracket is not opened.
// The lists hold flags in their object slots, never objects to free.
void AssignQuietly(TVornStringList& target, const TVornStringListReadOnly& source)
{
    TStringList& to = *target.GetStrings();
    const TStringList& from = *source.GetStrings();
    // Both arguments can be the same list. Without this return, Clear would empty the source
    // before the loop copied it.
    if (&to == &from)
        return;
    to.Clear();
    // Text and object slot travel together; copying the text alone would lose each entry's exposed
    // flag.
    for (const auto& item : from.GetItems())
        to.AddObject(item.FString, item.FObject);
}

// An empty list writes no element at all, which ReadStringList takes as nothing to add. A job
// "Welder" that is exposed becomes a "job" element under "jobs", with children "name" and
// "exposed".
void WriteStringList(TXmlNode& parent, const QString& listName, const QString& entryName,
                     const TVornStringListReadOnly& list)
{
    if (list.GetCount() == 0)
        return;
    TXmlNode* node = parent.NodeNew(listName);
    for (int i = 0; i < list.GetCount(); ++i) {
        TXmlNode* entry = node->NodeNew(entryName);
        entry->WriteString(QStringLiteral("name"), list.GetString(i));
        entry->WriteBool(QStringLiteral("exposed"), list.GetBoolean(i));
    }
}

// Adds to what the list already holds and does nothing when the list element is absent. A child
// with another name raises, and the entries read before it stay in the list.
void ReadStringList(const TXmlNode& patient, const QString& listName, const QString& entryName,
                    TVornStringList& list)
{
    const TXmlNode* node = patient.FindNode(listName);
    if (!node)
        return;
    for (int i = 0; i < node->GetNodeCount(); ++i) {
        const TXmlNode* entry = node->GetNode(i);
        if (entry->GetName() != entryName)
            throw Exception(QStringLiteral("Invalid XML: Only \"%1\" nodes allowed under \"%2\"")
                                .arg(entryName, listName));
        const TXmlNode* name = entry->FindNode(QStringLiteral("name"));
        // The flag below must go to the index that Add returns, not to i: i counts XML children,
        // while the list may have held entries before the reading began. An entry without a "name"
        // is added as an empty string.
        const int index = list.Add(name ? name->GetValue() : QString());
        // With no "exposed" child, the entry keeps the flag that Add gave it.
        if (const TXmlNode* exposed = entry->FindNode(QStringLiteral("exposed")))
            list.SetBoolean(index, exposed->GetValueAsBool());
    }
}

// Leaving out "not sure" loses nothing, because ReadFromXML sets T4SNotSure for a missing element.
void WriteT4SUnlessNotSure(TXmlNode& patient, const QString& name, T4S value)
{
    if (value != T4SNotSure)
        patient.WriteT4S(name, value);
}

// Writes the display text rather than the number, so the stored value does not depend on the
// enum's order. A missing element reads back as vsNotSure.
void WriteVisitStatusUnlessNotSure(TXmlNode& patient, const QString& name, TVisitStatus value)
{
    if (value != vsNotSure)
        patient.WriteString(name, VisitStatusToString(value));
}

// Empty text and a missing element are the same to the reader, which turns both into an empty
// string.
void WriteTextUnlessEmpty(TXmlNode& patient, const QString& name, const QString& value)
{
    if (!value.isEmpty())
        patient.WriteString(name, value);
}

} // namespace

QString VisitStatusToString(TVisitStatus status)
{
    // The enum's base type is unsigned, so only the upper end needs a test: 4 gives "After Visit
    // 3", while a cast value of 5 raises instead of reading past the table.
    if (int(status) >= VisitStatusCount)
        throw ERangeError(SxMessages::RangeError);
    return QLatin1String(VisitStatusTexts[status]);
}

// Searches the table in order and returns the position found: "by visit 2" matches entry 2 and
// gives vsByVisit2. Spaces are not trimmed, so " By Visit 2" matches nothing and gives vsNotSure.
TVisitStatus StringToVisitStatus(const QString& text)
{
    const QString lower = LowerCase(text);
    for (int i = 0; i < VisitStatusCount; ++i)
        if (lower == LowerCase(QLatin1String(VisitStatusTexts[i])))
            return static_cast<TVisitStatus>(i);
    return vsNotSure;
}

// Replaces the list's contents in enum order, so position i in the list is the text of status i.
void VisitStatusesToStrings(QStringList& list)
{
    list.clear();
    for (const char* text : VisitStatusTexts)
        list << QLatin1String(text);
}

// ---------------------------------------------------------------------------------------------------

TBaseAnonymousPatientDetails::TBaseAnonymousPatientDetails()
{
    // Set once for the life of the data: Reset empties these lists but does not repeat the
    // setting. The jobs list is not given it.
    FRecordWorkplaces.GetEditable()->SetDuplicates(dupIgnore);
    FRecordJobs.GetEditable()->SetDuplicates(dupIgnore);
    Reset();
}

// Stores the plain fields directly, without a bracket of its own. ClearWithEdit supplies one when
// listeners should hear of the change; the constructor needs none.
void TBaseAnonymousPatientDetails::Reset()
{
    // -1 stands for no database ID. WriteToXML leaves it out and ReadFromXML restores it when the
    // element is missing.
    FDatabasePatientID = -1;
    FSmoking = stUnknown;
    FAtopy = FPreExistingAsthma = FImprovingWeekends = FImprovingHolidays = T4SNotSure;
    FPD20AtWork.clear();
    FPD20AwayFromWork.clear();
    FFirstExposure = NoDate;
    FOAMoreLikelyThanNot = T4SNotSure;
    FOccupationHistory = FFEV1FVC = FSerialPEFs = FSpecificIgE = FEmploymentAdvice = FCompensationAdvice =
        vsNotSure;
    FWorkplace.clear();
    FJobs.GetEditable()->Clear();
    FAgents.GetList()->Clear();
    FRecordWorkplaces.GetEditable()->Clear();
    FRecordJobs.GetEditable()->Clear();
    FRecordAgents.GetList()->Clear();
}

// ---------------------------------------------------------------------------------------------------

void TAnonymousPatientDetailsReadOnly::Assign(const TVornAccessListObject& source)
{
    const auto& from = VornCast<TAnonymousPatientDetailsReadOnly>(&source);
    // Compares the data and not the views, since two views, such as the read-only and the editable
    // one, can share the same data.
    if (from.FData == FData)
        return;
    // The notifier is left out of the copy: listeners stay with the object they registered on. A
    // field added to the data class must be added here too, or copies will silently miss it.
    const TBaseAnonymousPatientDetails& s = *from.FData;
    TBaseAnonymousPatientDetails& d = *FData;
    d.FDatabasePatientID = s.FDatabasePatientID;
    d.FSmoking = s.FSmoking;
    d.FAtopy = s.FAtopy;
    d.FPreExistingAsthma = s.FPreExistingAsthma;
    d.FImprovingWeekends = s.FImprovingWeekends;
    d.FImprovingHolidays = s.FImprovingHolidays;
    d.FSubsequentHistory = s.FSubsequentHistory;
    d.FPD20AtWork = s.FPD20AtWork;
    d.FPD20AwayFromWork = s.FPD20AwayFromWork;
    d.FFirstExposure = s.FFirstExposure;
    d.FNotificationRegion = s.FNotificationRegion;
    d.FOAMoreLikelyThanNot = s.FOAMoreLikelyThanNot;
    d.FOccupationHistory = s.FOccupationHistory;
    d.FFEV1FVC = s.FFEV1FVC;
    d.FSerialPEFs = s.FSerialPEFs;
    d.FSpecificIgE = s.FSpecificIgE;
    d.FEmploymentAdvice = s.FEmploymentAdvice;
    d.FCompensationAdvice = s.FCompensationAdvice;
    d.FWorkplace = s.FWorkplace;
    // Only the entries are replaced; the target list object stays, and with it the owner item that
    // the container gave it.
    AssignQuietly(*d.FJobs.GetEditable(), *s.FJobs.GetReadOnly());
    d.FAgents.GetList()->AssignWithoutOwner(*s.FAgents.GetListReadOnly());
    AssignQuietly(*d.FRecordWorkplaces.GetEditable(), *s.FRecordWorkplaces.GetReadOnly());
    AssignQuietly(*d.FRecordJobs.GetEditable(), *s.FRecordJobs.GetReadOnly());
    d.FRecordAgents.GetList()->AssignWithoutOwner(*s.FRecordAgents.GetListReadOnly());
}

// Assign is silent by itself. On an editable view the closing bracket reaches EndEdit, which
// announces lcEdited once all the fields and lists are in place.
void TAnonymousPatientDetailsReadOnly::AssignWithNotify(const TAnonymousPatientDetailsReadOnly& source)
{
    InEditBracket([&] { Assign(source); });
}

// Each element name here has its counterpart in ReadFromXML; rename one side alone and the value
// is dropped on reading. Elements are added to the given node, which is expected to hold none of
// them yet.
void TAnonymousPatientDetailsReadOnly::WriteToXML(TXmlNode& patient) const
{
    if (GetDatabasePatientID() != -1)
        patient.WriteInteger(QStringLiteral("databasepatientid"), GetDatabasePatientID());
    if (GetSmoking() != stUnknown)
        patient.WriteString(QStringLiteral("smoking"), SmokingTypeToString(GetSmoking()));
    WriteT4SUnlessNotSure(patient, QStringLiteral("atopy"), GetAtopy());
    WriteT4SUnlessNotSure(patient, QStringLiteral("preexistingasthma"), GetPreExistingAsthma());
    WriteT4SUnlessNotSure(patient, QStringLiteral("improvingweekends"), GetImprovingWeekends());
    WriteT4SUnlessNotSure(patient, QStringLiteral("improvingholidays"), GetImprovingHolidays());
    WriteTextUnlessEmpty(patient, QStringLiteral("subsequenthistory"), GetSubsequentHistory());
    WriteTextUnlessEmpty(patient, QStringLiteral("pd20atwork"), GetPD20AtWork());
    WriteTextUnlessEmpty(patient, QStringLiteral("pd20awayfromwork"), GetPD20AwayFromWork());
    // A zero date means none was entered, so no element is written.
    if (GetFirstExposure() != 0)
        patient.WriteDateTime(QStringLiteral("firstexposure"), GetFirstExposure());
    WriteTextUnlessEmpty(patient, QStringLiteral("notificationregion"), GetNotificationRegion());
    WriteT4SUnlessNotSure(patient, QStringLiteral("oamorelikelythannot"), GetOAMoreLikelyThanNot());
    WriteVisitStatusUnlessNotSure(patient, QStringLiteral("occupationhistory"), GetOccupationHistory());
    WriteVisitStatusUnlessNotSure(patient, QStringLiteral("fev1fvc"), GetFEV1FVC());
    WriteVisitStatusUnlessNotSure(patient, QStringLiteral("serialpefs"), GetSerialPEFs());
    WriteVisitStatusUnlessNotSure(patient, QStringLiteral("specificige"), GetSpecificIgE());
    WriteVisitStatusUnlessNotSure(patient, QStringLiteral("employmentadvice"), GetEmploymentAdvice());
    WriteVisitStatusUnlessNotSure(patient, QStringLiteral("compensationadvice"), GetCompensationAdvice());
    WriteTextUnlessEmpty(patient, QStringLiteral("workplace"), GetWorkplace());
    WriteStringList(patient, QStringLiteral("jobs"), QStringLiteral("job"), *GetJobs());
    GetAgents()->WriteToXML(QStringLiteral("agents"), patient);
    WriteStringList(patient, QStringLiteral("recordworkplaces"), QStringLiteral("workplace"),
                    *GetRecordWorkplaces());
    WriteStringList(patient, QStringLiteral("recordjobs"), QStringLiteral("job"), *GetRecordJobs());
    GetRecordAgents()->WriteToXML(QStringLiteral("recordagents"), patient);
}

// ---------------------------------------------------------------------------------------------------

void TAnonymousPatientDetails::EndEdit()
{
    // The base class closes its part first, so listeners are called after that is done. No nesting
    // depth is kept here: an inner bracket that closes announces as well.
    TAnonymousPatientDetailsReadOnly::EndEdit();
    FData->FNotifier.Notify(lcEdited);
}

// Every setter opens its own bracket, so a caller that wants the whole reading as one edit has to
// put a bracket round it. If a list raises, the single values and the earlier lists are already
// changed.
void TAnonymousPatientDetails::ReadFromXML(const TXmlNode& patient)
{
    // The three helpers look up a child by name and fall back to the new-patient value, so a value
    // from an earlier reading cannot survive a missing element.
    const auto text = [&](const char* name) {
        const TXmlNode* n = patient.FindNode(QLatin1String(name));
        return n ? n->GetValue() : QString();
    };
    const auto t4s = [&](const char* name) {
        const TXmlNode* n = patient.FindNode(QLatin1String(name));
        return n ? n->GetValueAsT4S() : T4SNotSure;
    };
    const auto visit = [&](const char* name) {
        const TXmlNode* n = patient.FindNode(QLatin1String(name));
        return n ? StringToVisitStatus(n->GetValue()) : vsNotSure;
    };

    const TXmlNode* id = patient.FindNode(QStringLiteral("databasepatientid"));
    SetDatabasePatientID(id ? id->GetValueAsInteger() : -1);
    const TXmlNode* smoking = patient.FindNode(QStringLiteral("smoking"));
    SetSmoking(smoking ? StringToSmokingType(smoking->GetValue()) : stUnknown);
    SetAtopy(t4s("atopy"));
    SetPreExistingAsthma(t4s("preexistingasthma"));
    SetImprovingWeekends(t4s("improvingweekends"));
    SetImprovingHolidays(t4s("improvingholidays"));
    SetSubsequentHistory(text("subsequenthistory"));
    SetPD20AtWork(text("pd20atwork"));
    SetPD20AwayFromWork(text("pd20awayfromwork"));
    const TXmlNode* exposure = patient.FindNode(QStringLiteral("firstexposure"));
    SetFirstExposure(exposure ? exposure->GetValueAsDateTime() : NoDate);
    SetNotificationRegion(text("notificationregion"));
    SetOAMoreLikelyThanNot(t4s("oamorelikelythannot"));
    SetOccupationHistory(visit("occupationhistory"));
    SetFEV1FVC(visit("fev1fvc"));
    SetSerialPEFs(visit("serialpefs"));
    SetSpecificIgE(visit("specificige"));
    SetEmploymentAdvice(visit("employmentadvice"));
    SetCompensationAdvice(visit("compensationadvice"));
    SetWorkplace(text("workplace"));

    ReadStringList(patient, QStringLiteral("jobs"), QStringLiteral("job"), *GetJobs());
    if (const TXmlNode* agents = patient.FindNode(QStringLiteral("agents")))
        GetAgents()->ReadFromXML(*agents, nullptr);
    ReadStringList(patient, QStringLiteral("recordworkplaces"), QStringLiteral("workplace"),
                   *GetRecordWorkplaces());
    ReadStringList(patient, QStringLiteral("recordjobs"), QStringLiteral("job"), *GetRecordJobs());
    if (const TXmlNode* agents = patient.FindNode(QStringLiteral("recordagents")))
        GetRecordAgents()->ReadFromXML(*agents, nullptr);
}

// Reset keeps the subsequent history and the notification region. ReadFromXML sets both
// afterwards, so they too end up as the document has them.
void TAnonymousPatientDetails::ClearWithEdit()
{
    InEditBracket([&] { FData->Reset(); });
}

// ---------------------------------------------------------------------------------------------------

TAnonymousPatientDetailsContainer::TAnonymousPatientDetailsContainer()
    : TVornContainerListObjectOf(std::make_unique<TBaseAnonymousPatientDetails>())
{
    // Only the jobs and the agents get an owner. The three record lists have none, so changing
    // them does not count as an edit of these details.
    GetData()->FJobs.GetEditable()->SetOwnerItem(GetEditable());
    GetData()->FAgents.GetList()->SetOwnerItem(GetEditable());
}

TAnonymousPatientDetailsContainer::~TAnonymousPatientDetailsContainer()
{
    // The views go before the data; the lists must not call back into a freed view.
    GetData()->FJobs.GetEditable()->SetOwnerItem(nullptr);
    // The two lists given an owner in the constructor are the ones to release; an owner added
    // there needs its release here.
    GetData()->FAgents.GetList()->SetOwnerItem(nullptr);
}

std::unique_ptr<TXmlDocument> CreateAnonymousDetailsDocument()
{
    auto document = std::make_unique<TXmlDocument>(QStringLiteral("anonymousdetails"));
    document->GetRoot()->WriteInteger(QStringLiteral("version"), 3);
    document->GetRoot()->NodeNew(QStringLiteral("patients"));
    return document;
}
