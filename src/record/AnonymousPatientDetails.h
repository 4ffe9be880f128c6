#pragma once
// A patient's anonymous clinical details, kept on the records server beside the patient's records and
// exchanged with it as the "anonymousdetails" document. They identify nobody; the identifying details
// live in the patient-details file.

#include "SerixAgent.h"
#include "SerixConstants.h"
#include "sxdatetime.h"
#include "vornlists.h"
#include "vorntypes.h"

#include <QString>
#include <QStringList>
#include <memory>

class TXmlDocument;
class TXmlNode;

// The visit by which an investigation was done or advice given.
enum TVisitStatus : quint8 { vsNotSure, vsByVisit1, vsByVisit2, vsByVisit3, vsAfterVisit3 };
inline constexpr int VisitStatusCount = 5;

// Raises ERangeError outside the statuses.
QString VisitStatusToString(TVisitStatus status);
// Compared in lower case; "Not sure" when no status matches. Never raises.
TVisitStatus StringToVisitStatus(const QString& text);
void VisitStatusesToStrings(QStringList& list);

class TBaseAnonymousPatientDetails : public TVornBaseListObject
{
    SX_VORN_CLASS(TBaseAnonymousPatientDetails)
public:
    TBaseAnonymousPatientDetails();

    // Everything back to a new patient's values except the subsequent history and the notification
    // region, which are kept.
    void Reset();

    TNotifier FNotifier;
    qint32 FDatabasePatientID = -1;
    TSmokingType FSmoking = stUnknown;
    T4S FAtopy = T4SNotSure;
    T4S FPreExistingAsthma = T4SNotSure;
    T4S FImprovingWeekends = T4SNotSure;
    T4S FImprovingHolidays = T4SNotSure;
    QString FSubsequentHistory;
    QString FPD20AtWork;
    QString FPD20AwayFromWork;
    TDateTime FFirstExposure = NoDate;
    QString FNotificationRegion;
    T4S FOAMoreLikelyThanNot = T4SNotSure;
    TVisitStatus FOccupationHistory = vsNotSure;
    TVisitStatus FFEV1FVC = vsNotSure;
    TVisitStatus FSerialPEFs = vsNotSure;
    TVisitStatus FSpecificIgE = vsNotSure;
    TVisitStatus FEmploymentAdvice = vsNotSure;
    TVisitStatus FCompensationAdvice = vsNotSure;
    QString FWorkplace;
    // Job names; an entry's object slot is its exposed flag.
    TVornStringListContainer FJobs;
    TSerixAgentListContainer FAgents;
    // What the patient's records say, each entry with an exposed flag.
    TVornStringListContainer FRecordWorkplaces;
    TVornStringListContainer FRecordJobs;
    TSerixAgentListContainer FRecordAgents;
};

class TAnonymousPatientDetailsReadOnly : public TVornAccessListObjectOf<TBaseAnonymousPatientDetails>
{
    SX_VORN_CLASS(TAnonymousPatientDetailsReadOnly)
public:
    using TVornAccessListObjectOf::TVornAccessListObjectOf;

    qint32 GetDatabasePatientID() const { return FData->FDatabasePatientID; }
    TSmokingType GetSmoking() const { return FData->FSmoking; }
    T4S GetAtopy() const { return FData->FAtopy; }
    T4S GetPreExistingAsthma() const { return FData->FPreExistingAsthma; }
    T4S GetImprovingWeekends() const { return FData->FImprovingWeekends; }
    T4S GetImprovingHolidays() const { return FData->FImprovingHolidays; }
    QString GetSubsequentHistory() const { return FData->FSubsequentHistory; }
    QString GetPD20AtWork() const { return FData->FPD20AtWork; }
    QString GetPD20AwayFromWork() const { return FData->FPD20AwayFromWork; }
    TDateTime GetFirstExposure() const { return FData->FFirstExposure; }
    QString GetNotificationRegion() const { return FData->FNotificationRegion; }
    T4S GetOAMoreLikelyThanNot() const { return FData->FOAMoreLikelyThanNot; }
    TVisitStatus GetOccupationHistory() const { return FData->FOccupationHistory; }
    TVisitStatus GetFEV1FVC() const { return FData->FFEV1FVC; }
    TVisitStatus GetSerialPEFs() const { return FData->FSerialPEFs; }
    TVisitStatus GetSpecificIgE() const { return FData->FSpecificIgE; }
    TVisitStatus GetEmploymentAdvice() const { return FData->FEmploymentAdvice; }
    TVisitStatus GetCompensationAdvice() const { return FData->FCompensationAdvice; }
    QString GetWorkplace() const { return FData->FWorkplace; }
    TVornStringListReadOnly* GetJobs() const { return FData->FJobs.GetReadOnly(); }
    TSerixAgentListReadOnly* GetAgents() const { return FData->FAgents.GetListReadOnly(); }
    TVornStringListReadOnly* GetRecordWorkplaces() const { return FData->FRecordWorkplaces.GetReadOnly(); }
    TVornStringListReadOnly* GetRecordJobs() const { return FData->FRecordJobs.GetReadOnly(); }
    TSerixAgentListReadOnly* GetRecordAgents() const { return FData->FRecordAgents.GetListReadOnly(); }
    TNotifier* GetNotifier() const { return &FData->FNotifier; }

    // Every field and all five lists, without announcing anything.
    void Assign(const TVornAccessListObject& source) override;
    // Assign inside one edit bracket, closed also when the copy raises.
    void AssignWithNotify(const TAnonymousPatientDetailsReadOnly& source);
    // The children of a "patient" element.
    void WriteToXML(TXmlNode& patient) const;
};

class TAnonymousPatientDetails : public TAnonymousPatientDetailsReadOnly
{
    SX_VORN_CLASS(TAnonymousPatientDetails)
public:
    using TAnonymousPatientDetailsReadOnly::TAnonymousPatientDetailsReadOnly;

    // Closing a bracket announces code 1.
    void EndEdit() override;

    void SetDatabasePatientID(qint32 value) { SetInEdit(FData->FDatabasePatientID, value); }
    void SetSmoking(TSmokingType value) { SetInEdit(FData->FSmoking, value); }
    void SetAtopy(T4S value) { SetInEdit(FData->FAtopy, value); }
    void SetPreExistingAsthma(T4S value) { SetInEdit(FData->FPreExistingAsthma, value); }
    void SetImprovingWeekends(T4S value) { SetInEdit(FData->FImprovingWeekends, value); }
    void SetImprovingHolidays(T4S value) { SetInEdit(FData->FImprovingHolidays, value); }
    void SetSubsequentHistory(const QString& value) { SetInEdit(FData->FSubsequentHistory, value); }
    void SetPD20AtWork(const QString& value) { SetInEdit(FData->FPD20AtWork, value); }
    void SetPD20AwayFromWork(const QString& value) { SetInEdit(FData->FPD20AwayFromWork, value); }
    void SetFirstExposure(TDateTime value) { SetInEdit(FData->FFirstExposure, value); }
    void SetNotificationRegion(const QString& value) { SetInEdit(FData->FNotificationRegion, value); }
    void SetOAMoreLikelyThanNot(T4S value) { SetInEdit(FData->FOAMoreLikelyThanNot, value); }
    void SetOccupationHistory(TVisitStatus value) { SetInEdit(FData->FOccupationHistory, value); }
    void SetFEV1FVC(TVisitStatus value) { SetInEdit(FData->FFEV1FVC, value); }
    void SetSerialPEFs(TVisitStatus value) { SetInEdit(FData->FSerialPEFs, value); }
    void SetSpecificIgE(TVisitStatus value) { SetInEdit(FData->FSpecificIgE, value); }
    void SetEmploymentAdvice(TVisitStatus value) { SetInEdit(FData->FEmploymentAdvice, value); }
    void SetCompensationAdvice(TVisitStatus value) { SetInEdit(FData->FCompensationAdvice, value); }
    void SetWorkplace(const QString& value) { SetInEdit(FData->FWorkplace, value); }

    // Edits of the jobs and of the agents are edits of these details.
    TVornStringList* GetJobs() const { return FData->FJobs.GetEditable(); }
    TSerixAgentList* GetAgents() const { return FData->FAgents.GetList(); }
    TVornStringList* GetRecordWorkplaces() const { return FData->FRecordWorkplaces.GetEditable(); }
    TVornStringList* GetRecordJobs() const { return FData->FRecordJobs.GetEditable(); }
    TSerixAgentList* GetRecordAgents() const { return FData->FRecordAgents.GetList(); }

    // A "patient" element: every field is set, to its new-patient value when its child is absent;
    // the lists are appended to. A wrongly named child in a list raises and ends the reading.
    void ReadFromXML(const TXmlNode& patient);
    // The reset inside one edit bracket, as before reading a document from the server.
    void ClearWithEdit();

    int RegisterClient(const TListChangeEvent& event) { return FData->FNotifier.RegisterClient(event); }
    void UnregisterClient(const TListChangeEvent& event) { FData->FNotifier.UnregisterClient(event); }
    void BeginUpdates() { FData->FNotifier.BeginUpdates(); }
    void EndUpdates() { FData->FNotifier.EndUpdates(); }
    void FreezeUpdates() { FData->FNotifier.FreezeUpdates(); }
    void UnFreezeUpdates() { FData->FNotifier.UnFreezeUpdates(); }
    void Notify(TListChange change) { FData->FNotifier.Notify(change); }
    void NotifyClients(TListChange change) { FData->FNotifier.NotifyClients(change); }
};

class TAnonymousPatientDetailsContainer
    : public TVornContainerListObjectOf<TBaseAnonymousPatientDetails, TAnonymousPatientDetailsReadOnly,
                                        TAnonymousPatientDetails>
{
    SX_VORN_CLASS(TAnonymousPatientDetailsContainer)
public:
    TAnonymousPatientDetailsContainer();
    ~TAnonymousPatientDetailsContainer() override;
};

// A new document: root "anonymousdetails" holding "version" 3 and an empty "patients".
std::unique_ptr<TXmlDocument> CreateAnonymousDetailsDocument();
