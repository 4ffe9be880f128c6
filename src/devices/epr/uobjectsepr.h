#pragma once
// What the EPR and the demographic database know of a requested record, for the new-record wizard,
// and the exception of the EPR module.

#include "SerixAgent.h"
#include "SerixConstants.h"
#include "sxdatetime.h"
#include "sxexceptions.h"
#include "sxstringlist.h"
#include "vorntypes.h"

#include <QList>
#include <QString>

#include <memory>

SX_DECLARE_EXCEPTION(EEPR, Exception)

// One job of the patient, with whether the patient was exposed in it.
struct TNewRecordJob {
    QString Name;
    bool Exposed = false;
};
using TNewRecordJobs = QList<TNewRecordJob>;

class TNewRecordData
{
public:
    TNewRecordData();
    ~TNewRecordData();
    TNewRecordData(const TNewRecordData&) = delete;
    TNewRecordData& operator=(const TNewRecordData&) = delete;

    TDateTime DateOfBirth = 0;
    TDateTime StartDate = 0;
    QString FirstName;
    QString Surname;
    QString DemographicFirstName;
    QString DemographicSurname;
    QString EthnicGroupCode;
    QString SexCode;
    QString MeterName;
    QString RaceName;
    QString PatientID;
    QString CompanyName;
    QString ExposureName;
    float Height = 0; // metres
    TMeterType MeterType = TMeterType(0);
    TSex Sex = sexUnknown;
    TRace Race = TRace(0);
    qint32 RecordID = 0;
    QString RelativePath;
    QString FileName;

    // Read-only views; unsorted, duplicates kept.
    const TNewRecordJobs& GetJobs() const { return *FJobs; }
    const TStringList& GetDevSets() const { return *FDevSets; }
    const TStringList& GetTreatments() const { return *FTreatments; }
    const TSerixAgentListReadOnly& GetAgents() const { return *FAgents->GetListReadOnly(); }
    // Gold-standard reason names, lower case.
    const TStringList& GetGoldStandards() const { return *FGoldStandards; }

    // The lists as the filling fills them.
    TNewRecordJobs& Jobs() { return *FJobs; }
    TStringList& DevSets() { return *FDevSets; }
    TStringList& Treatments() { return *FTreatments; }
    TSerixAgentList& Agents() { return *FAgents->GetList(); }
    TStringList& GoldStandards() { return *FGoldStandards; }

    // The record's names equal the demographic ones, trimmed and without regard to case.
    bool NamesMatchDemographic() const;

private:
    std::unique_ptr<TNewRecordJobs> FJobs;
    std::unique_ptr<TStringList> FDevSets;
    std::unique_ptr<TStringList> FTreatments;
    std::unique_ptr<TSerixAgentListContainer> FAgents;
    std::unique_ptr<TStringList> FGoldStandards;
};
