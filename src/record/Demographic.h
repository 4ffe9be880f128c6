#pragma once
// The record header: who the patient is, the meter, the clinical codes, jobs, treatments, agents, dev
// sets and supplemental information, predicted values and normal limits per reading type, and the
// interpretation settings of the record with a derived copy that interprets nothing. It belongs to no
// list: its editable view announces every closed edit bracket through the header's own notifier,
// which also passes on every change of the interpretation settings.
//
// Beside it, the device-database header a record keeps for data imported from device databases.

#include "SerixAgent.h"
#include "SerixConstants.h"
#include "interpretation.h"
#include "sxdatetime.h"
#include "sxmath.h"
#include "vornlists.h"
#include "vorntypes.h"

#include <QString>
#include <array>
#include <memory>

class IProcessUserMessage;
class TStringList;
class TTextFile;
class TWorkExposureListContainer;
class TXmlNode;

// What the header asks of the user. The windows install their own; by default the platform's plain
// message box is shown.
class IDemographicPrompts
{
public:
    virtual ~IDemographicPrompts() = default;
    // A plain message box, e.g. for a name that is already entered.
    virtual void ShowMessage(const QString& text) = 0;
};
using IDemographicPromptsPtr = std::shared_ptr<IDemographicPrompts>;

// Installs the prompts every header uses (null: the default) and returns the previous ones.
IDemographicPromptsPtr SetDemographicPrompts(IDemographicPromptsPtr prompts);
IDemographicPrompts& DemographicPrompts();

// The message for a name that a list already holds.
QString AlreadyEnteredMessage(const QString& name);

using TReadingTypeValues = std::array<Single, ReadingTypeCount>;

class TBaseDemographic : public TVornBaseListObject
{
    SX_VORN_CLASS(TBaseDemographic)
public:
    TBaseDemographic();
    ~TBaseDemographic() override;
    TBaseDemographic(const TBaseDemographic&) = delete;
    TBaseDemographic& operator=(const TBaseDemographic&) = delete;

    // The stored settings copied, with the meter's linearity and every manipulation off.
    void RebuildNoInterpretation();

    std::unique_ptr<TNotifier> FNotifier;
    qint32 FVersion = 2;
    QString FPatientID;
    QString FFirstName;
    QString FFamilyName;
    QString FMiddleNames;
    TDateTime FDOB = NoDate;
    bool FDOBEntered = false;
    qint32 FAge = 0;
    TSex FSex = sexUnknown;
    TRace FRace = raceUnknown;
    Single FHeight = 0; // metres
    TMeterType FMeterType = mtUnknown;
    QString FMeterName;
    QString FExposure;
    QString FWorkplace;
    T3S FHalfScale = T3SNo;
    bool FInRecordsDatabase = false;
    bool FExtractedFromDatabase = false;
    bool FInEPRDatabase = false;
    qint32 FEPRRecordID = 0;
    bool FInInternetDatabase = false;
    qint32 FInternetRecordID = -1;
    qint32 FInternetPatientID = -1;
    TReadingTypeValues FPredicted{};
    // Job names; an entry's object slot is its exposed flag.
    TVornStringListContainer FJobs;
    TVornStringListContainer FTreatments;
    TSerixAgentListContainer FAgents;
    TVornStringListContainer FDevSets;
    TInstructionType FInstruction = itUnknown;
    TConfoundingFactor FConfoundingFactors = cfNotChecked;
    TPositiveGoldStandardReason FPosGS = pgsNotPositive;
    TNegativeGoldStandardReason FNegGS = ngsNotNegative;
    QString FMeterSerialNumber;
    // name=value entries.
    TVornStringListContainer FSupplementalInformations;
    TReadingTypeValues FLowerRange{};
    TReadingTypeValues FUpperRange{};
    std::unique_ptr<TInterpretationContainer> FInterpretation;
    std::unique_ptr<TInterpretationContainer> FNoInterpretation;
    // From the patient-details file; never stored in the record file.
    bool FReadOnlyRecord = false;
    bool FReadOnlyPatient = false;
    bool FPatientDetailsFound = false;
    bool FPatientDetailsValid = false;
    bool FRecordDetailsFound = false;
    bool FRecordDetailsValid = false;
    // Nesting of the editable view's edit brackets: only the outermost announces.
    int FEditDepth = 0;

private:
    void InterpretationChanged(TListChange change);
};

class TDemographicReadOnly : public TVornAccessListObjectOf<TBaseDemographic>
{
    SX_VORN_CLASS(TDemographicReadOnly)
public:
    using TVornAccessListObjectOf::TVornAccessListObjectOf;

    qint32 GetVersion() const { return FData->FVersion; }
    QString GetPatientID() const { return FData->FPatientID; }
    QString GetFirstName() const { return FData->FFirstName; }
    QString GetFamilyName() const { return FData->FFamilyName; }
    QString GetMiddleNames() const { return FData->FMiddleNames; }
    TDateTime GetDOB() const { return FData->FDOB; }
    bool GetDOBEntered() const { return FData->FDOBEntered; }
    qint32 GetAge() const { return FData->FAge; }
    TSex GetSex() const { return FData->FSex; }
    TRace GetRace() const { return FData->FRace; }
    Single GetHeight() const { return FData->FHeight; }
    TMeterType GetMeterType() const { return FData->FMeterType; }
    // Empty unless the meter type is one of the two "Other" types.
    QString GetMeterName() const;
    QString GetExposure() const { return FData->FExposure; }
    QString GetWorkplace() const { return FData->FWorkplace; }
    T3S GetHalfScale() const { return FData->FHalfScale; }
    bool GetInRecordsDatabase() const { return FData->FInRecordsDatabase; }
    bool GetExtractedFromDatabase() const { return FData->FExtractedFromDatabase; }
    bool GetInEPRDatabase() const { return FData->FInEPRDatabase; }
    qint32 GetEPRRecordID() const { return FData->FEPRRecordID; }
    bool GetInInternetDatabase() const { return FData->FInInternetDatabase; }
    qint32 GetInternetRecordID() const { return FData->FInternetRecordID; }
    qint32 GetInternetPatientID() const { return FData->FInternetPatientID; }
    TInstructionType GetInstruction() const { return FData->FInstruction; }
    TConfoundingFactor GetConfoundingFactors() const { return FData->FConfoundingFactors; }
    TPositiveGoldStandardReason GetPosGS() const { return FData->FPosGS; }
    TNegativeGoldStandardReason GetNegGS() const { return FData->FNegGS; }
    QString GetMeterSerialNumber() const { return FData->FMeterSerialNumber; }
    bool GetReadOnlyRecord() const { return FData->FReadOnlyRecord; }
    bool GetReadOnlyPatient() const { return FData->FReadOnlyPatient; }
    bool GetPatientDetailsFound() const { return FData->FPatientDetailsFound; }
    bool GetPatientDetailsValid() const { return FData->FPatientDetailsValid; }
    bool GetRecordDetailsFound() const { return FData->FRecordDetailsFound; }
    bool GetRecordDetailsValid() const { return FData->FRecordDetailsValid; }

    QString GetSexText() const;
    QString GetRaceText() const;
    QString GetMeterTypeText() const;
    QString GetConfoundingFactorsText() const;
    QString GetPosGSText() const;
    QString GetNegGSText() const;
    // First, middle and family names, each trimmed, joined by blanks; no blank for an empty part.
    QString GetFullName() const;

    TVornStringListReadOnly* GetJobs() const { return FData->FJobs.GetReadOnly(); }
    TVornStringListReadOnly* GetTreatments() const { return FData->FTreatments.GetReadOnly(); }
    TSerixAgentListReadOnly* GetAgents() const { return FData->FAgents.GetListReadOnly(); }
    TVornStringListReadOnly* GetDevSets() const { return FData->FDevSets.GetReadOnly(); }
    TVornStringListReadOnly* GetSupplementalInformations() const
    {
        return FData->FSupplementalInformations.GetReadOnly();
    }
    // The agents' names joined with ", ".
    QString GetAgentsText() const;

    // In Basic mode the stored settings are first set to reading type PEF, linear Yes, marked readings
    // excluded and 252 off, without announcing it.
    TInterpretationReadOnly* GetInterpretation() const;
    TInterpretationReadOnly* GetNoInterpretation() const { return FData->FNoInterpretation->GetReadOnly(); }
    bool IsNoInterpretation(const TInterpretationReadOnly& settings) const;
    T3S GetMeterLinearity() const { return MeterTypeLinearity(FData->FMeterType); }

    // Reading-type lookups for a given type and, without one, for the interpretation's type.
    QString GetReadingTypeName(TReadingType type) const;
    QString GetReadingTypeName() const { return GetReadingTypeName(InterpretationReadingType()); }
    QString GetReadingTypeLongName(TReadingType type) const;
    QString GetReadingTypeLongName() const { return GetReadingTypeLongName(InterpretationReadingType()); }
    QString GetReadingTypeUnits(TReadingType type) const;
    QString GetReadingTypeUnits() const { return GetReadingTypeUnits(InterpretationReadingType()); }
    Extended GetReadingTypeStep(TReadingType type) const;
    Extended GetReadingTypeStep() const { return GetReadingTypeStep(InterpretationReadingType()); }
    QString GetReadingTypeFormat(TReadingType type) const;
    QString GetReadingTypeFormat() const { return GetReadingTypeFormat(InterpretationReadingType()); }
    QString GetReadingFormat() const { return GetReadingTypeFormat(); }
    QString FormatReading(Single value) const
    {
        return FormatReadingOfType(InterpretationReadingType(), value);
    }
    QString FormatReadingOfType(TReadingType type, Single value) const;

    // Codes above 9 raise ERangeError.
    Single GetPredicted(TReadingType type) const;
    Single GetPredictedForReadingType() const { return GetPredicted(InterpretationReadingType()); }
    QString FormatPredicted(TReadingType type) const;
    QString FormatPredictedForReadingType() const { return FormatPredicted(InterpretationReadingType()); }
    QString GetPredictedText() const { return FormatPredictedForReadingType(); }
    // The stored limits in Advanced and Research modes, 0 in Basic mode.
    Single GetLowerRange(TReadingType type) const;
    Single GetLowerRange() const { return GetLowerRange(InterpretationReadingType()); }
    Single GetUpperRange(TReadingType type) const;
    Single GetUpperRange() const { return GetUpperRange(InterpretationReadingType()); }

    bool CanCalculatePredicteds() const;

    // Every field of the other header, without a bracket; the meter name through its getter, the
    // interpretation through the other's GetInterpretation and the settings' announcing Assign.
    void Assign(const TVornAccessListObject& source) override;
    bool EqualTo(const TDemographicReadOnly& other) const;
    // The given list becomes a copy of the interpretation's exposures; an exposure it already held under
    // the same name (ignoring case) keeps its included flag and colour.
    void RefreshWorkExposures(TWorkExposureListContainer& exposures) const;
    // Fills a "demographic" element.
    void WriteToXML(TXmlNode& node) const;

protected:
    TReadingType InterpretationReadingType() const { return GetInterpretation()->GetReadingType(); }
    TInterpretation* StoredInterpretation() const { return FData->FInterpretation->GetInterpretation(); }
};

class TDemographic : public TDemographicReadOnly
{
    SX_VORN_CLASS(TDemographic)
public:
    using TDemographicReadOnly::TDemographicReadOnly;

    // Brackets nest; closing the outermost announces code 1 through the header's notifier.
    void StartEdit() override;
    void EndEdit() override;

    int RegisterClient(const TListChangeEvent& event) { return FData->FNotifier->RegisterClient(event); }
    void UnregisterClient(const TListChangeEvent& event) { FData->FNotifier->UnregisterClient(event); }
    void BeginUpdates() { FData->FNotifier->BeginUpdates(); }
    void EndUpdates() { FData->FNotifier->EndUpdates(); }
    TNotifier* GetNotifier() const { return FData->FNotifier.get(); }

    // Each does nothing when the value is the one held; otherwise one bracket around the store.
    void SetVersion(qint32 value) { SetInEdit(FData->FVersion, value); }
    void SetPatientID(const QString& value) { SetInEdit(FData->FPatientID, value); }
    void SetFirstName(const QString& value) { SetInEdit(FData->FFirstName, value); }
    void SetMiddleNames(const QString& value) { SetInEdit(FData->FMiddleNames, value); }
    void SetFamilyName(const QString& value) { SetInEdit(FData->FFamilyName, value); }
    // Also marks the date of birth as entered.
    void SetDOB(TDateTime value);
    void SetDOBEntered(bool value) { SetInEdit(FData->FDOBEntered, value); }
    void SetAge(qint32 value) { SetInEdit(FData->FAge, value); }
    void SetSex(TSex value) { SetInEdit(FData->FSex, value); }
    void SetRace(TRace value) { SetInEdit(FData->FRace, value); }
    void SetHeight(Single value) { SetInEdit(FData->FHeight, value); }
    // Also rebuilds the settings without interpretation, inside the same bracket.
    void SetMeterType(TMeterType value);
    // Compared with what GetMeterName gives.
    void SetMeterName(const QString& value);
    void SetMeterSerialNumber(const QString& value) { SetInEdit(FData->FMeterSerialNumber, value); }
    void SetExposure(const QString& value) { SetInEdit(FData->FExposure, value); }
    void SetWorkplace(const QString& value) { SetInEdit(FData->FWorkplace, value); }
    void SetInstruction(TInstructionType value) { SetInEdit(FData->FInstruction, value); }
    void SetHalfScale(T3S value) { SetInEdit(FData->FHalfScale, value); }
    void SetConfoundingFactors(TConfoundingFactor value) { SetInEdit(FData->FConfoundingFactors, value); }
    void SetConfoundingFactor(TConfoundingFactor value) { SetConfoundingFactors(value); }
    void SetPosGS(TPositiveGoldStandardReason value) { SetInEdit(FData->FPosGS, value); }
    void SetNegGS(TNegativeGoldStandardReason value) { SetInEdit(FData->FNegGS, value); }
    void SetInRecordsDatabase(bool value) { SetInEdit(FData->FInRecordsDatabase, value); }
    void SetExtractedFromDatabase(bool value) { SetInEdit(FData->FExtractedFromDatabase, value); }
    void SetInEPRDatabase(bool value) { SetInEdit(FData->FInEPRDatabase, value); }
    void SetEPRRecordID(qint32 value) { SetInEdit(FData->FEPRRecordID, value); }
    void SetInInternetDatabase(bool value) { SetInEdit(FData->FInInternetDatabase, value); }
    void SetInternetRecordID(qint32 value) { SetInEdit(FData->FInternetRecordID, value); }
    void SetInternetPatientID(qint32 value) { SetInEdit(FData->FInternetPatientID, value); }
    void SetReadOnlyRecord(bool value) { SetInEdit(FData->FReadOnlyRecord, value); }
    void SetReadOnlyPatient(bool value) { SetInEdit(FData->FReadOnlyPatient, value); }
    void SetPatientDetailsFound(bool value) { SetInEdit(FData->FPatientDetailsFound, value); }
    void SetPatientDetailsValid(bool value) { SetInEdit(FData->FPatientDetailsValid, value); }
    void SetRecordDetailsFound(bool value) { SetInEdit(FData->FRecordDetailsFound, value); }
    void SetRecordDetailsValid(bool value) { SetInEdit(FData->FRecordDetailsValid, value); }

    // Texts of the vocabulary; an unknown text raises the converter's exception.
    void SetMeterTypeText(const QString& text);
    void SetRaceText(const QString& text);
    void SetConfoundingFactorsText(const QString& text);
    void SetPosGSText(const QString& text);
    void SetNegGSText(const QString& text);
    // Split into first, family and middle names; all three stored in one bracket when any differs.
    void SetFullName(const QString& text);

    // Codes above 9 raise ERangeError. The limit setters compare with what the limit getters give.
    void SetPredicted(TReadingType type, Single value);
    void SetLowerRange(TReadingType type, Single value);
    void SetUpperRange(TReadingType type, Single value);
    // Raises when age, height or sex are missing, and then changes nothing.
    void CalculatePredicteds();

    TInterpretation* GetInterpretation() const;
    // Copies settings that are not the same in one bracket inside one update (listeners hear code 4).
    void SetInterpretation(const TInterpretationReadOnly& settings);
    void AssignInterpretationKeepingExposures(const TInterpretationReadOnly& settings);
    // Assign inside one bracket, closed also when the copy raises.
    void AssignWithEdit(const TDemographicReadOnly& source);

    TVornStringList* GetJobs() const { return FData->FJobs.GetEditable(); }
    TVornStringList* GetTreatments() const { return FData->FTreatments.GetEditable(); }
    TSerixAgentList* GetAgents() const { return FData->FAgents.GetList(); }
    TVornStringList* GetDevSets() const { return FData->FDevSets.GetEditable(); }
    TVornStringList* GetSupplementalInformations() const
    {
        return FData->FSupplementalInformations.GetEditable();
    }

    // A name the list already holds (exactly, with case) is refused with a message and nothing changes.
    void AddJob(const QString& name);
    void SetJob(int index, const QString& name);
    void DeleteJob(int index);
    void AddTreatment(const QString& name);
    void SetTreatment(int index, const QString& name);
    void DeleteTreatment(int index);
    void ClearTreatments();
    void AddDevSet(const QString& name);
    void SetDevSet(int index, const QString& name);
    void DeleteDevSet(int index);
    void AddAgent(const QString& name);
    void DeleteAgent(int index);
    void ClearAgents();
    void AddSupplementalInformation(const QString& nameValue);
    // Replaces the whole list; "=" inside names and values is escaped.
    void SetSupplementalInformations(const TStringList& nameValues);
    // Names compared ignoring case.
    void AddWorkExposure(const QString& name, bool included, TColor colour);
    void SetWorkExposure(int index, const QString& name, TColor colour);
    void EditWorkExposure(int index, const QString& name, TColor colour)
    {
        SetWorkExposure(index, name, colour);
    }

    // Reads a "demographic" element into a new header. Wrongly named list entries are reported and
    // skipped; converter errors reach the caller.
    void ReadFromXML(const TXmlNode& node, IProcessUserMessage& processor);
    // The first line of an older record file.
    void ReadHeaderLine(TTextFile& file, IProcessUserMessage& processor);
    // One supplemental information block of an older day file.
    void ReadSupplementalInformationBlock(TTextFile& file);

private:
    template <class F> void InBracket(F&& step);
    void AddName(TVornStringList& list, const QString& name);
    void SetName(TVornStringList& list, int index, const QString& name);
    void SetRangeValue(TReadingTypeValues& values, TReadingType type, Single value, Single shown);
};

class TDemographicContainer
    : public TVornContainerListObjectOf<TBaseDemographic, TDemographicReadOnly, TDemographic>
{
    SX_VORN_CLASS(TDemographicContainer)
public:
    TDemographicContainer();
    ~TDemographicContainer() override;

    TDemographic* GetDemographic() const { return GetEditable(); }
    TDemographicReadOnly* GetDemographicReadOnly() const { return GetReadOnly(); }
};

// ---------------------------------------------------------------------------------------------------
// The device-database header. Its setters store a value only when it differs and announce nothing.

class TReadOnlyCorvaneHeader
{
public:
    virtual ~TReadOnlyCorvaneHeader() = default;

    QString GetSourceFile() const { return FSourceFile; }
    QString GetBronchialProvocation() const { return FBronchialProvocation; }
    QString GetGeneralComments() const { return FGeneralComments; }
    QString GetReferringPhysician() const { return FReferringPhysician; }
    Single GetWeight() const { return FWeight; }
    qint32 GetRace() const { return FRace; }
    bool GetSmoker() const { return FSmoker; }
    qint32 GetSmokeDay() const { return FSmokeDay; }
    qint32 GetSmokeYear() const { return FSmokeYear; }
    qint32 GetSmokeQuit() const { return FSmokeQuit; }

    // The device header is not kept in record files: nothing is written.
    void WriteToXML(TXmlNode&) const {}

protected:
    QString FSourceFile;
    QString FBronchialProvocation;
    QString FGeneralComments;
    QString FReferringPhysician;
    Single FWeight = 0;
    qint32 FRace = 0;
    bool FSmoker = false;
    qint32 FSmokeDay = 0;
    qint32 FSmokeYear = 0;
    qint32 FSmokeQuit = 0;
};

class TCorvaneHeader : public TReadOnlyCorvaneHeader
{
public:
    void SetSourceFile(const QString& value) { FSourceFile = value; }
    void SetBronchialProvocation(const QString& value) { FBronchialProvocation = value; }
    void SetGeneralComments(const QString& value) { FGeneralComments = value; }
    void SetReferringPhysician(const QString& value) { FReferringPhysician = value; }
    void SetWeight(Single value) { FWeight = value; }
    void SetRace(qint32 value) { FRace = value; }
    void SetSmoker(bool value) { FSmoker = value; }
    void SetSmokeDay(qint32 value) { FSmokeDay = value; }
    void SetSmokeYear(qint32 value) { FSmokeYear = value; }
    void SetSmokeQuit(qint32 value) { FSmokeQuit = value; }

    // All ten fields.
    void Assign(const TReadOnlyCorvaneHeader& source);
};
