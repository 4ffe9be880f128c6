#pragma once
// The identifying details of server patients and records, which live only in the local patient-details
// file. The file is an XML document with a hash over the whole document and a hash in every entry.

#include "sxdatetime.h"
#include "sxmath.h"
#include "vornlists.h"

#include <QString>
#include <QStringList>

#include <memory>

class TAnonymousPatientDetails;
class TSpirometryRecord;
class TSpirometryRecordReadOnly;
class TXmlDocument;
class TXmlNode;

class TInternetPersonalDetails : public TVornObject
{
    SX_VORN_CLASS(TInternetPersonalDetails)
public:
    TInternetPersonalDetails() = default;
    ~TInternetPersonalDetails() override = default;
    TInternetPersonalDetails(const TInternetPersonalDetails&) = delete;
    TInternetPersonalDetails& operator=(const TInternetPersonalDetails&) = delete;

    qint32 GetInternetRecordID() const { return FInternetRecordID; }
    void SetInternetRecordID(qint32 value) { FInternetRecordID = value; }
    qint32 GetInternetPatientID() const { return FInternetPatientID; }
    void SetInternetPatientID(qint32 value) { FInternetPatientID = value; }
    const QString& GetPatientID() const { return FPatientID; }
    void SetPatientID(const QString& value) { FPatientID = value; }
    const QString& GetFirstName() const { return FFirstName; }
    void SetFirstName(const QString& value) { FFirstName = value; }
    const QString& GetMiddleNames() const { return FMiddleNames; }
    void SetMiddleNames(const QString& value) { FMiddleNames = value; }
    const QString& GetFamilyName() const { return FFamilyName; }
    void SetFamilyName(const QString& value) { FFamilyName = value; }
    const QString& GetWorkplace() const { return FWorkplace; }
    void SetWorkplace(const QString& value) { FWorkplace = value; }
    const QString& GetAuditWorkplace() const { return FAuditWorkplace; }
    void SetAuditWorkplace(const QString& value) { FAuditWorkplace = value; }
    // The race's and the sex's stored texts.
    const QString& GetRace() const { return FRace; }
    void SetRace(const QString& value) { FRace = value; }
    const QString& GetSex() const { return FSex; }
    void SetSex(const QString& value) { FSex = value; }
    Single GetRecordHeight() const { return FRecordHeight; }
    void SetRecordHeight(Single value) { FRecordHeight = value; }
    Single GetPatientHeight() const { return FPatientHeight; }
    void SetPatientHeight(Single value) { FPatientHeight = value; }
    TDateTime GetDOB() const { return FDOB; }
    void SetDOB(TDateTime value) { FDOB = value; }
    TDateTime GetStartDate() const { return FStartDate; }
    void SetStartDate(TDateTime value) { FStartDate = value; }
    TDateTime GetEndDate() const { return FEndDate; }
    void SetEndDate(TDateTime value) { FEndDate = value; }
    TDateTime GetSaveTime() const { return FSaveTime; }
    void SetSaveTime(TDateTime value) { FSaveTime = value; }
    bool GetReadOnlyRecord() const { return FReadOnlyRecord; }
    void SetReadOnlyRecord(bool value) { FReadOnlyRecord = value; }
    bool GetReadOnlyPatient() const { return FReadOnlyPatient; }
    void SetReadOnlyPatient(bool value) { FReadOnlyPatient = value; }
    bool GetReadOnlyRecordGiven() const { return FReadOnlyRecordGiven; }
    bool GetReadOnlyPatientGiven() const { return FReadOnlyPatientGiven; }
    bool GetPatientValid() const { return FPatientValid; }
    bool GetRecordValid() const { return FRecordValid; }
    bool GetPatientFound() const { return FPatientFound; }
    bool GetRecordFound() const { return FRecordFound; }

    // Family name, first name, patient id and date of birth joined by ", ", each with its stand-in
    // when empty.
    QString GetDescription() const;
    // The description, then the start and the end date.
    QString GetDescriptionWithDates() const;
    void MakeAnonymous();

    // Either element may be null; only the parts given are read or written.
    void ReadEntry(TXmlNode* patient, TXmlNode* record);
    void WriteEntry(TXmlNode* patient, TXmlNode* record);
    // Finds the entries by the server record id and reads them; raises Exception when they are missing.
    void ReadFromDocument(TXmlNode* root);
    // Finds or creates the entries and writes them.
    void SaveToDocument(TXmlNode* root);
    void SaveEntry(TXmlNode* patients, TXmlNode* records);

    bool SamePatientPart(const TInternetPersonalDetails& other) const;
    bool SameRecordPart(const TInternetPersonalDetails& other) const;
    void AssignPatientPart(const TInternetPersonalDetails& other);
    void AssignRecordPart(const TInternetPersonalDetails& other);
    void Assign(const TInternetPersonalDetails& other);
    // The anonymous details' workplace becomes the audit workplace; an equal one is no edit.
    void CopyAuditWorkplaceTo(TAnonymousPatientDetails& details) const;

    // Both parts from the record's header and its first and last dates; found and valid become true.
    void AssignFromRecord(const TSpirometryRecordReadOnly& record);
    // The patient part, then the record part, into the record's header.
    virtual void ApplyToRecord(TSpirometryRecord& record);
    // Race and sex texts that are not known give Unknown. A read-only patient or record entry makes
    // the record read only; nothing here makes it editable again.
    virtual void ApplyPatientPart(TSpirometryRecord& record);
    virtual void ApplyRecordPart(TSpirometryRecord& record);

protected:
    void SetFoundAndValid() { FPatientFound = FRecordFound = FPatientValid = FRecordValid = true; }

private:
    qint32 FInternetRecordID = -1;
    qint32 FInternetPatientID = -1;
    QString FPatientID;
    QString FFirstName;
    QString FMiddleNames;
    QString FFamilyName;
    QString FWorkplace;
    QString FAuditWorkplace;
    QString FRace;
    QString FSex;
    Single FRecordHeight = 0;
    Single FPatientHeight = 0;
    TDateTime FDOB = 0;
    TDateTime FStartDate = 0;
    TDateTime FEndDate = 0;
    TDateTime FSaveTime = 0;
    bool FReadOnlyRecord = false;
    bool FReadOnlyPatient = false;
    bool FReadOnlyRecordGiven = false;
    bool FReadOnlyPatientGiven = false;
    bool FPatientValid = false;
    bool FRecordValid = false;
    bool FPatientFound = false;
    bool FRecordFound = false;
};

class TRunTestScript;

// Only the test-script runner can make one.
class TTestScriptKey
{
    friend class TRunTestScript;
    TTestScriptKey() = default;
};

// Passes every check on found and valid entries.
class TInternetPersonalDetailsForTesting : public TInternetPersonalDetails
{
    SX_VORN_CLASS(TInternetPersonalDetailsForTesting)
public:
    explicit TInternetPersonalDetailsForTesting(TTestScriptKey) { SetFoundAndValid(); }
};

// Frees its entries when it owns them (the default); its reading operations clear it and make it own.
class TInternetPersonalDetailsList : public TVerySimpleList
{
    SX_VORN_CLASS(TInternetPersonalDetailsList)
public:
    // Raises EVornListException outside 0 .. count-1.
    TInternetPersonalDetails* GetItem(int index) const;
    using TVerySimpleList::Add;
    // The list must own its entries; one that does not raises EVornListException.
    TInternetPersonalDetails* Add(std::unique_ptr<TInternetPersonalDetails> details);
    // Copies of the other list's entries into an owning list, the same entries into one that does not own.
    void AddList(const TInternetPersonalDetailsList& other);

    int IndexOfInternetPatientID(qint32 id) const;
    int IndexOfInternetRecordID(qint32 id) const;
    // By server patient id, ascending; entries with the same id keep their order.
    void Sort() override;
    void MakeAllAnonymous();
    void SetAllReadOnly();
    void GetWorkplacesOfPatient(qint32 internetPatientID, QStringList& workplaces) const;

    void ReadRecords(TXmlNode* root);
    void ReadPatients(TXmlNode* root);
    void SaveAllToDocument(TXmlNode* patients, TXmlNode* records);
    // Fills a document without a root.
    void WriteToDocument(TXmlDocument& document);
};
