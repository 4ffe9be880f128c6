/*
 * Carries patient and record details between three places: the entry object, the "patients" and
 * "records" groups of an XML tree, and the header of a spirometry record. A record element names
 * its patient by number, so loading one entry finds the record first and follows that number to
 * the patient. Patient and record halves are read and written separately, and a null node leaves
 * out its half. Each half stores a hash derived from its id, which is compared on reading to set
 * that half's valid flag. Saving one entry and saving a whole list both end in SaveEntry, which
 * updates or adds elements by id. The list class joins the two groups into entries, or loads
 * patients alone.
 */
#include "internetpersonaldetails.h"

#include "AnonymousPatientDetails.h"
#include "Demographic.h"
#include "SerixConstants.h"
#include "personaldetailsfile.h"
#include "sxexceptions.h"
#include "sxstrings.h"
#include "uspirometryrecord.h"
#include "vorntypes.h"
#include "xmldocument.h"
#include "xmlvalues.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
const QString kPatients = QStringLiteral("patients");
const QString kRecords = QStringLiteral("records");
const QString kPatient = QStringLiteral("patient");
const QString kRecord = QStringLiteral("record");
const QString kPatientIDAttribute = QStringLiteral("internetpatientid");
const QString kRecordIDAttribute = QStringLiteral("internetrecordid");
// The same text as the patient's attribute, but here it names a child element of a record, the
// link from the record to its patient.
const QString kInternetPatientID = QStringLiteral("internetpatientid");
const QString kHash = QStringLiteral("hash");
const QString kHeight = QStringLiteral("height");

// A missing child gives an empty string rather than an error, so optional texts need no check by
// the caller.
QString ChildText(const TXmlNode* node, const QString& name)
{
    const TXmlNode* child = node->FindNode(name);
    return child ? child->GetValue() : QString();
}

// A missing date becomes NoDate, not 0; DateOrStandIn has to accept both as "no date".
TDateTime ChildDate(const TXmlNode* node, const QString& name)
{
    const TXmlNode* child = node->FindNode(name);
    return child ? child->GetValueAsDateTime() : NoDate;
}

// A missing height reads as 0, which the saving and applying code takes as "no height" by testing
// for values above 0.
Single ChildHeight(const TXmlNode* node)
{
    const TXmlNode* child = node->FindNode(kHeight);
    if (!child)
        return 0;
    // Beyond the range of a single the height would become infinite, and no save could write it again.
    const Extended height = child->GetValueAsFloat();
    // The absolute value makes the check cover large negative numbers too. A height of 1e39, for
    // example, exceeds FLT_MAX (about 3.4e38) and raises, which ends the reading of the entry.
    if (std::fabs(height) > FLT_MAX)
        throw EOverflow(SxMessages::Overflow);
    return Single(height);
}

// Only a conversion error is turned into -1; other exceptions pass through to the caller.
qint32 IntegerOrNone(const QString& text)
{
    try {
        return XmlTextToInteger(text);
    } catch (const EConvertError&) {
        return -1;
    }
}

// A text that is no number equals no id.
bool SameInteger(const QString& text, qint32 id)
{
    // Falling back to -1 as IntegerOrNone does would let unreadable text match an entry whose own
    // id is -1, so the failure has to give false here.
    try {
        return XmlTextToInteger(text) == id;
    } catch (const EConvertError&) {
        return false;
    }
}

// An absent and an unreadable attribute both give -1. SaveEntry takes a negative id as "no element
// for this half".
qint32 IDAttribute(const TXmlNode* node, const QString& name)
{
    return node->HasAttribute(name) ? IntegerOrNone(node->GetAttribute(name)) : -1;
}

// The given flag tells whether the element was there at all.
void ReadFlag(const TXmlNode* node, const QString& name, bool& value, bool& given)
{
    // Both outputs are set even when the element is absent, so a flag left from an earlier read of
    // the same object does not survive.
    const TXmlNode* child = node->FindNode(name);
    given = child != nullptr;
    value = child ? child->GetValueAsBool() : false;
}

// The stored hash, moved to the end of the entry.
QString TakeStoredHash(TXmlNode* node)
{
    // The value must be taken before the node is deleted. Moving the node means that even reading
    // an entry changes the tree, which is why ReadEntry takes nodes that are not const.
    const QString stored = ChildText(node, kHash);
    node->DeleteNode(kHash);
    node->WriteString(kHash, stored);
    return stored;
}

// Returns the first match, or null. The id is compared as text with its plain decimal form: id 7
// finds "7" but not "07".
TXmlNode* FindEntry(const TXmlNode* parent, const QString& elementName, const QString& attribute, qint32 id)
{
    const QString idText = QString::number(id);
    for (int i = 0; i < parent->GetNodeCount(); ++i) {
        TXmlNode* child = parent->GetNode(i);
        if (SameText(child->GetName(), elementName) && child->HasAttribute(attribute) &&
            SameText(child->GetAttribute(attribute), idText))
            return child;
    }
    return nullptr;
}

// The id attribute is set here because WriteEntry writes child elements only; a new element has no
// other content until WriteEntry has run.
TXmlNode* FindOrAddEntry(TXmlNode* parent, const QString& elementName, const QString& attribute, qint32 id)
{
    TXmlNode* entry = FindEntry(parent, elementName, attribute, id);
    if (!entry) {
        entry = parent->NodeNew(elementName);
        entry->SetAttribute(attribute, QString::number(id));
    }
    return entry;
}

// Used on loading as well as saving, so ReadFromDocument can add empty groups to a tree that lacks
// them.
TXmlNode* FindOrAddNode(TXmlNode* parent, const QString& name)
{
    TXmlNode* node = parent->FindNode(name);
    return node ? node : parent->NodeNew(name);
}

QString DateOrStandIn(TDateTime date)
{
    return (date == 0 || date == NoDate) ? QStringLiteral("No DOB") : DateToText(date);
}

QString OrStandIn(const QString& text, const char* standIn)
{
    return text.isEmpty() ? QString::fromLatin1(standIn) : text;
}
} // namespace

QString TInternetPersonalDetails::GetDescription() const
{
    return OrStandIn(FFamilyName, "No surname") + QStringLiteral(", ") +
           OrStandIn(FFirstName, "No first name") + QStringLiteral(", ") + OrStandIn(FPatientID, "No ID") +
           QStringLiteral(", ") + DateOrStandIn(FDOB);
}

QString TInternetPersonalDetails::GetDescriptionWithDates() const
{
    return GetDescription() + QStringLiteral(", ") + DateToText(FStartDate) + QStringLiteral(", ") +
           DateToText(FEndDate);
}

// The internet patient id takes the place of the patient ID, so entries of different patients can
// still be told apart. Race, sex, the audit workplace, the record's dates and both internet ids
// are kept. Only this object changes; a document changes when the entry is saved.
void TInternetPersonalDetails::MakeAnonymous()
{
    FPatientID = QString::number(FInternetPatientID);
    FFirstName = FFamilyName = QStringLiteral("Anonymous");
    FMiddleNames.clear();
    FWorkplace.clear();
    FDOB = NoDate;
    FRecordHeight = FPatientHeight = 0;
}

// Either node may be null; the fields of that half then keep their values and only its found flag
// becomes false. When both are given, the record half is read last and its patient number is the
// one that stays.
void TInternetPersonalDetails::ReadEntry(TXmlNode* patient, TXmlNode* record)
{
    FPatientFound = patient != nullptr;
    if (patient) {
        FPatientID = ChildText(patient, QStringLiteral("patientid"));
        FInternetPatientID = IDAttribute(patient, kPatientIDAttribute);
        FFirstName = ChildText(patient, QStringLiteral("firstname"));
        FFamilyName = ChildText(patient, QStringLiteral("familyname"));
        FMiddleNames = ChildText(patient, QStringLiteral("middlenames"));
        FDOB = ChildDate(patient, QStringLiteral("dob"));
        FRace = ChildText(patient, QStringLiteral("race"));
        FSex = ChildText(patient, QStringLiteral("sex"));
        FAuditWorkplace = ChildText(patient, QStringLiteral("auditworkplace"));
        FPatientHeight = ChildHeight(patient);
        ReadFlag(patient, QStringLiteral("readonlypatient"), FReadOnlyPatient, FReadOnlyPatientGiven);
        // The hash is checked against the id from the patient's own attribute, so this has to come
        // before the record half below replaces FInternetPatientID.
        const QString stored = TakeStoredHash(patient);
        FPatientValid = PersonalDetailsEntryHash(FInternetPatientID) == stored;
    }

    FRecordFound = record != nullptr;
    if (record) {
        FInternetRecordID = IDAttribute(record, kRecordIDAttribute);
        const TXmlNode* patientID = record->FindNode(kInternetPatientID);
        // A record without this element gets -1, even if a patient node has just supplied an id.
        FInternetPatientID = patientID ? patientID->GetValueAsInteger() : -1;
        FWorkplace = ChildText(record, QStringLiteral("workplace"));
        FSaveTime = ChildDate(record, QStringLiteral("savedatetime"));
        FStartDate = ChildDate(record, QStringLiteral("startdate"));
        FEndDate = ChildDate(record, QStringLiteral("enddate"));
        FRecordHeight = ChildHeight(record);
        ReadFlag(record, QStringLiteral("readonlyrecord"), FReadOnlyRecord, FReadOnlyRecordGiven);
        const QString stored = TakeStoredHash(record);
        FRecordValid = PersonalDetailsEntryHash(FInternetRecordID) == stored;
    }
}

// Rewrites the children of each given node from the fields. The id attributes are not touched
// here; FindOrAddEntry has set them.
void TInternetPersonalDetails::WriteEntry(TXmlNode* patient, TXmlNode* record)
{
    if (patient) {
        FPatientFound = true;
        if (FAuditWorkplace.isEmpty())
            FAuditWorkplace = ChildText(patient, QStringLiteral("auditworkplace"));
        // The old children go first, so that a rewrite leaves no duplicates or outdated values.
        // The stored audit workplace must be read before this point, because an entry that has
        // none of its own takes over the one in the file.
        patient->NodesClear();
        patient->WriteString(QStringLiteral("patientid"), FPatientID);
        patient->WriteString(QStringLiteral("firstname"), FFirstName);
        patient->WriteString(QStringLiteral("familyname"), FFamilyName);
        patient->WriteString(QStringLiteral("middlenames"), FMiddleNames);
        patient->WriteDateTime(QStringLiteral("dob"), FDOB);
        patient->WriteString(QStringLiteral("race"), FRace);
        patient->WriteString(QStringLiteral("sex"), FSex);
        patient->WriteString(QStringLiteral("auditworkplace"), FAuditWorkplace);
        patient->WriteFloat(kHeight, FPatientHeight);
        patient->WriteBool(QStringLiteral("readonlypatient"), FReadOnlyPatient);
        // Written last, the same position in which TakeStoredHash leaves it after a read.
        patient->WriteString(kHash, PersonalDetailsEntryHash(FInternetPatientID));
    }
    if (record) {
        FRecordFound = true;
        record->NodesClear();
        // This child is what ReadFromDocument and SaveEntry follow to find the records of a
        // patient.
        record->WriteInteger(kInternetPatientID, FInternetPatientID);
        record->WriteString(QStringLiteral("workplace"), FWorkplace);
        record->WriteDateTime(QStringLiteral("savedatetime"), FSaveTime);
        record->WriteFloat(kHeight, FRecordHeight);
        record->WriteDateTime(QStringLiteral("startdate"), FStartDate);
        record->WriteDateTime(QStringLiteral("enddate"), FEndDate);
        record->WriteBool(QStringLiteral("readonlyrecord"), FReadOnlyRecord);
        record->WriteString(kHash, PersonalDetailsEntryHash(FInternetRecordID));
    }
}

// FInternetRecordID must be set beforehand, as it selects the record to load. A missing record, a
// record without a patient number and a missing patient each raise, before ReadEntry fills any
// field.
void TInternetPersonalDetails::ReadFromDocument(TXmlNode* root)
{
    TXmlNode* patients = FindOrAddNode(root, kPatients);
    TXmlNode* records = FindOrAddNode(root, kRecords);
    TXmlNode* record = FindEntry(records, kRecord, kRecordIDAttribute, FInternetRecordID);
    if (!record)
        throw Exception(QStringLiteral("This record does not exist in the patient details file."));
    const TXmlNode* patientID = record->FindNode(kInternetPatientID);
    if (!patientID)
        throw Exception(QStringLiteral("No \"internetpatientid\" node for this record."));
    // Changed before the patient is looked up: if that lookup raises, the object holds the new
    // patient id beside its earlier details.
    FInternetPatientID = patientID->GetValueAsInteger();
    TXmlNode* patient = FindEntry(patients, kPatient, kPatientIDAttribute, FInternetPatientID);
    if (!patient)
        throw Exception(QStringLiteral("This patient does not exist in the patient details file."));
    ReadEntry(patient, record);
}

// Updates the given tree in place and leaves elements of unrelated ids there, unlike
// WriteToDocument, which starts from a new root.
void TInternetPersonalDetails::SaveToDocument(TXmlNode* root)
{
    TXmlNode* patients = FindOrAddNode(root, kPatients);
    TXmlNode* records = FindOrAddNode(root, kRecords);
    SaveEntry(patients, records);
}

void TInternetPersonalDetails::SaveEntry(TXmlNode* patients, TXmlNode* records)
{
    // A height given with one record reaches the patient's other records that have none.
    if (FRecordHeight > 0) {
        // Say record 12 of patient 5 is saved with height 170. Record 9 of patient 5 with height 0
        // gets 170, record 8 with its own 165 keeps it, and records of other patients are passed
        // over.
        for (int i = 0; i < records->GetNodeCount(); ++i) {
            TXmlNode* record = records->GetNode(i);
            const TXmlNode* patientID = record->FindNode(kInternetPatientID);
            // The number is compared through SameInteger, so a record with an unreadable patient
            // number is skipped instead of stopping the save.
            if (!patientID || !SameInteger(patientID->GetValue(), FInternetPatientID))
                continue;
            // The record goes through a temporary entry because WriteEntry clears the node: the
            // workplace, dates and read-only flag have to be read first to be written back with
            // the new height.
            TInternetPersonalDetails other;
            other.ReadEntry(nullptr, record);
            if (other.GetRecordHeight() <= 0) {
                other.SetRecordHeight(FRecordHeight);
                other.WriteEntry(nullptr, record);
            }
        }
    }
    // A negative id gives a null node, which WriteEntry skips, so an entry may save only its
    // patient or only its record. Zero counts as an id here.
    TXmlNode* patient = FInternetPatientID >= 0
                            ? FindOrAddEntry(patients, kPatient, kPatientIDAttribute, FInternetPatientID)
                            : nullptr;
    TXmlNode* record = FInternetRecordID >= 0
                           ? FindOrAddEntry(records, kRecord, kRecordIDAttribute, FInternetRecordID)
                           : nullptr;
    WriteEntry(patient, record);
}

// Compares stored details only. The found, valid and read-only flags play no part, so entries that
// differ just in those are equal.
bool TInternetPersonalDetails::SamePatientPart(const TInternetPersonalDetails& o) const
{
    return FInternetPatientID == o.FInternetPatientID && FPatientID == o.FPatientID &&
           FFirstName == o.FFirstName && FFamilyName == o.FFamilyName && FMiddleNames == o.FMiddleNames &&
           FDOB == o.FDOB && FRace == o.FRace && FSex == o.FSex && FAuditWorkplace == o.FAuditWorkplace &&
           FPatientHeight == o.FPatientHeight;
}

// The patient id is compared here too, since the link is stored with the record. The save time and
// the flags are not, and race, sex and birth date belong to SamePatientPart.
bool TInternetPersonalDetails::SameRecordPart(const TInternetPersonalDetails& o) const
{
    return FInternetRecordID == o.FInternetRecordID && FInternetPatientID == o.FInternetPatientID &&
           FWorkplace == o.FWorkplace && FStartDate == o.FStartDate && FEndDate == o.FEndDate &&
           FRecordHeight == o.FRecordHeight;
}

// Copies the patient's flags along with the details, so the target takes over whether the patient
// was found and valid. ReadRecords uses this to complete a record entry while its workplace, dates
// and record height stay.
void TInternetPersonalDetails::AssignPatientPart(const TInternetPersonalDetails& o)
{
    FInternetPatientID = o.FInternetPatientID;
    FPatientID = o.FPatientID;
    FFirstName = o.FFirstName;
    FFamilyName = o.FFamilyName;
    FMiddleNames = o.FMiddleNames;
    FDOB = o.FDOB;
    FRace = o.FRace;
    FSex = o.FSex;
    FPatientValid = o.FPatientValid;
    FPatientFound = o.FPatientFound;
    FReadOnlyPatient = o.FReadOnlyPatient;
    FReadOnlyPatientGiven = o.FReadOnlyPatientGiven;
    FAuditWorkplace = o.FAuditWorkplace;
    FPatientHeight = o.FPatientHeight;
}

// Race, sex and birth date are copied here as well as in the patient part, so this call alone
// changes them. The internet patient id is not; it comes with AssignPatientPart.
void TInternetPersonalDetails::AssignRecordPart(const TInternetPersonalDetails& o)
{
    FInternetRecordID = o.FInternetRecordID;
    FWorkplace = o.FWorkplace;
    FRace = o.FRace;
    FSex = o.FSex;
    FDOB = o.FDOB;
    FStartDate = o.FStartDate;
    FEndDate = o.FEndDate;
    FReadOnlyRecord = o.FReadOnlyRecord;
    FReadOnlyRecordGiven = o.FReadOnlyRecordGiven;
    FRecordHeight = o.FRecordHeight;
    FRecordValid = o.FRecordValid;
    FRecordFound = o.FRecordFound;
}

void TInternetPersonalDetails::Assign(const TInternetPersonalDetails& other)
{
    AssignPatientPart(other);
    AssignRecordPart(other);
}

void TInternetPersonalDetails::CopyAuditWorkplaceTo(TAnonymousPatientDetails& details) const
{
    details.SetWorkplace(FAuditWorkplace);
}

// ---------------------------------------------------------------------------------------------------

TInternetPersonalDetails* TInternetPersonalDetailsList::GetItem(int index) const
{
    // The cast is unchecked, so the list must hold nothing but TInternetPersonalDetails objects.
    return static_cast<TInternetPersonalDetails*>(TVerySimpleList::GetItem(index));
}

// The list takes ownership, and the returned pointer is only for further use of the entry. A list
// that does not own its entries refuses with an exception, and the object is then destroyed with
// the parameter.
TInternetPersonalDetails* TInternetPersonalDetailsList::Add(std::unique_ptr<TInternetPersonalDetails> details)
{
    if (!FOwnsObjects)
        throw EVornListException(ClassName() + QStringLiteral(".Add: the list does not own its entries"));
    TInternetPersonalDetails* entry = details.release();
    TVerySimpleList::Add(entry);
    return entry;
}

// An owning list gets its own copies, so the two lists can be freed independently. Otherwise the
// pointers are shared, and the entries must outlive this list. Do not pass the list itself: the
// count is read again on each pass and would keep growing.
void TInternetPersonalDetailsList::AddList(const TInternetPersonalDetailsList& other)
{
    for (int i = 0; i < other.GetCount(); ++i) {
        TInternetPersonalDetails* entry = other.GetItem(i);
        if (FOwnsObjects) {
            auto copy = std::make_unique<TInternetPersonalDetails>();
            copy->Assign(*entry);
            Add(std::move(copy));
        } else {
            TVerySimpleList::Add(entry);
        }
    }
}

// Gives the first match only; a patient with several records has several entries. Looking for -1
// finds an entry without a patient id, if there is one.
int TInternetPersonalDetailsList::IndexOfInternetPatientID(qint32 id) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (GetItem(i)->GetInternetPatientID() == id)
            return i;
    return -1;
}

int TInternetPersonalDetailsList::IndexOfInternetRecordID(qint32 id) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (GetItem(i)->GetInternetRecordID() == id)
            return i;
    return -1;
}

// Orders by patient number. The stable sort keeps the records of one patient in the order they had
// before.
void TInternetPersonalDetailsList::Sort()
{
    std::stable_sort(FList->begin(), FList->end(), [](const TVornObject* a, const TVornObject* b) {
        return static_cast<const TInternetPersonalDetails*>(a)->GetInternetPatientID() <
               static_cast<const TInternetPersonalDetails*>(b)->GetInternetPatientID();
    });
}

void TInternetPersonalDetailsList::MakeAllAnonymous()
{
    for (int i = 0; i < GetCount(); ++i)
        GetItem(i)->MakeAnonymous();
}

void TInternetPersonalDetailsList::SetAllReadOnly()
{
    for (int i = 0; i < GetCount(); ++i) {
        GetItem(i)->SetReadOnlyRecord(true);
        GetItem(i)->SetReadOnlyPatient(true);
    }
}

// Appends to the given list without clearing it, and repeats a workplace that occurs in several
// records.
void TInternetPersonalDetailsList::GetWorkplacesOfPatient(qint32 internetPatientID,
                                                          QStringList& workplaces) const
{
    for (int i = 0; i < GetCount(); ++i) {
        const TInternetPersonalDetails* entry = GetItem(i);
        if (entry->GetInternetPatientID() == internetPatientID && !entry->GetWorkplace().isEmpty())
            workplaces.append(entry->GetWorkplace());
    }
}

namespace
{
// A missing group gives an empty vector and is not created, unlike in FindOrAddNode. The pointers
// belong to the tree.
std::vector<TXmlNode*> Entries(TXmlNode* root, const QString& groupName, const QString& entryName)
{
    const TXmlNode* group = root->FindNode(groupName);
    return group ? group->FindNodes(entryName) : std::vector<TXmlNode*>{};
}
} // namespace

// Joins the two groups: valid patients are collected first, then each record takes the details of
// its patient from that collection.
void TInternetPersonalDetailsList::ReadRecords(TXmlNode* root)
{
    // Clearing comes before the ownership change, so the old entries are released under the rule
    // they were held by.
    Clear();
    SetOwnsObjects(true);
    // Lives only for this call, so patient details are copied into the record entries rather than
    // referred to.
    TInternetPersonalDetailsList patients;
    for (TXmlNode* patient : Entries(root, kPatients, kPatient)) {
        auto details = std::make_unique<TInternetPersonalDetails>();
        details->ReadEntry(patient, nullptr);
        if (details->GetPatientValid())
            patients.Add(std::move(details));
    }
    for (TXmlNode* record : Entries(root, kRecords, kRecord)) {
        // A record is listed even when its hash does not match or its patient is missing; the test
        // below decides only whether patient details are added. Callers have to look at the valid
        // and found flags.
        TInternetPersonalDetails* entry = Add(std::make_unique<TInternetPersonalDetails>());
        entry->ReadEntry(nullptr, record);
        if (entry->GetRecordValid() && entry->GetRecordFound() && entry->GetInternetRecordID() > 0) {
            const int index = patients.IndexOfInternetPatientID(entry->GetInternetPatientID());
            if (index >= 0)
                entry->AssignPatientPart(*patients.GetItem(index));
        }
    }
}

// Here an entry that is not valid, or whose id is not above 0, is left out altogether, whereas
// ReadRecords keeps such records. The record halves of these entries are not read.
void TInternetPersonalDetailsList::ReadPatients(TXmlNode* root)
{
    Clear();
    SetOwnsObjects(true);
    for (TXmlNode* patient : Entries(root, kPatients, kPatient)) {
        auto details = std::make_unique<TInternetPersonalDetails>();
        details->ReadEntry(patient, nullptr);
        if (details->GetPatientValid() && details->GetInternetPatientID() > 0)
            Add(std::move(details));
    }
}

// Entries with the same patient id share one patient element and rewrite it in turn, so the last
// one in list order decides its content. An empty audit workplace is the exception: it keeps the
// one already written.
void TInternetPersonalDetailsList::SaveAllToDocument(TXmlNode* patients, TXmlNode* records)
{
    for (int i = 0; i < GetCount(); ++i)
        GetItem(i)->SaveEntry(patients, records);
}

void TInternetPersonalDetailsList::WriteToDocument(TXmlDocument& document)
{
    TXmlNode* root = document.NewRoot(QStringLiteral("personaldetails"));
    root->WriteInteger(QStringLiteral("version"), 2);
    TXmlNode* records = root->NodeNew(kRecords);
    TXmlNode* patients = root->NodeNew(kPatients);
    SaveAllToDocument(patients, records);
    // Empty nodes, such as a group without entries, must go before the hash is computed, so that
    // it is taken from the tree in its final form.
    root->DeleteEmptyNodes();
    // The argument is evaluated first, so the hash is computed while the root has no hash element
    // yet. Content must be added before this line.
    root->WriteString(kHash, PersonalDetailsDocumentHash(document));
}

// Fills the entry from a record in memory instead of a file, so it is marked found and valid
// without a hash check. The header has one height, which serves as both the record's and the
// patient's. FAuditWorkplace is left alone; if it is empty, WriteEntry keeps the one in the file.
void TInternetPersonalDetails::AssignFromRecord(const TSpirometryRecordReadOnly& record)
{
    const TDemographicReadOnly* header = record.GetDemographic();
    FInternetRecordID = header->GetInternetRecordID();
    FInternetPatientID = header->GetInternetPatientID();
    FPatientID = header->GetPatientID();
    FFirstName = header->GetFirstName();
    FMiddleNames = header->GetMiddleNames();
    FFamilyName = header->GetFamilyName();
    FWorkplace = header->GetWorkplace();
    FRace = header->GetRaceText();
    FSex = header->GetSexText();
    FRecordHeight = header->GetHeight();
    FPatientHeight = header->GetHeight();
    FDOB = header->GetDOB();
    FReadOnlyRecord = header->GetReadOnlyRecord();
    FReadOnlyPatient = header->GetReadOnlyPatient();
    FStartDate = record.GetTimeline()->GetFirstDate();
    FEndDate = record.GetTimeline()->GetLastDate();
    SetFoundAndValid();
}

// The patient part must run first, because the record part recognises a height that came from the
// patient. With a header height of 0, a patient height of 172 and a record height of 168, the
// first call sets 172 and the second replaces it with 168. A header that already has 165 keeps it
// through both.
void TInternetPersonalDetails::ApplyToRecord(TSpirometryRecord& record)
{
    ApplyPatientPart(record);
    ApplyRecordPart(record);
}

namespace
{
// Text that names no known race becomes raceUnknown, so one bad value does not stop the rest of
// the details from being applied.
TRace RaceOrUnknown(const QString& text)
{
    try {
        return StringToRace(text);
    } catch (const Exception&) {
        return raceUnknown;
    }
}

TSex SexOrUnknown(const QString& text)
{
    try {
        return TextToSex(text);
    } catch (const Exception&) {
        return sexUnknown;
    }
}
// "No date" written into a header that has none entered would enter 3000-01-01 and change the record.
void SetDOBUnlessNone(TDemographic* header, TDateTime dob)
{
    // Only a header without a birth date is spared; one that has a date entered is overwritten,
    // even with NoDate.
    if (dob == NoDate && !header->GetDOBEntered())
        return;
    header->SetDOB(dob);
}
} // namespace

void TInternetPersonalDetails::ApplyPatientPart(TSpirometryRecord& record)
{
    TDemographic* header = record.GetDemographic();
    header->SetInternetPatientID(FInternetPatientID);
    header->SetPatientID(FPatientID);
    header->SetFirstName(FFirstName);
    header->SetMiddleNames(FMiddleNames);
    header->SetFamilyName(FFamilyName);
    header->SetRace(RaceOrUnknown(FRace));
    header->SetSex(SexOrUnknown(FSex));
    SetDOBUnlessNone(header, FDOB);
    // The flag is copied to the header either way, but the record itself is only ever switched to
    // read-only here, not back. Either the patient's or the record's flag is therefore enough to
    // make it read-only.
    header->SetReadOnlyPatient(FReadOnlyPatient);
    if (FReadOnlyPatient)
        record.SetReadOnly(true);
    if (header->CanCalculatePredicteds())
        header->CalculatePredicteds();
    // The height is kept here only, never on the records server: a record read back from there has
    // none, and takes it from here. Set after the predicted values, which the record kept.
    if (header->GetHeight() == 0 && FPatientHeight > 0)
        header->SetHeight(FPatientHeight);
    header->SetPatientDetailsFound(FPatientFound);
    header->SetPatientDetailsValid(FPatientValid);
}

void TInternetPersonalDetails::ApplyRecordPart(TSpirometryRecord& record)
{
    // Race, sex and birth date are set again here, so this part also works without the patient
    // part. Names, patient ID and internet patient id are left as the header has them.
    TDemographic* header = record.GetDemographic();
    header->SetInternetRecordID(FInternetRecordID);
    header->SetWorkplace(FWorkplace);
    header->SetRace(RaceOrUnknown(FRace));
    header->SetSex(SexOrUnknown(FSex));
    SetDOBUnlessNone(header, FDOB);
    // This record's own height before the patient's latest.
    if (FRecordHeight > 0 && (header->GetHeight() == 0 || header->GetHeight() == FPatientHeight))
        header->SetHeight(FRecordHeight);
    header->SetReadOnlyRecord(FReadOnlyRecord);
    if (FReadOnlyRecord)
        record.SetReadOnly(true);
    header->SetRecordDetailsFound(FRecordFound);
    header->SetRecordDetailsValid(FRecordValid);
}
