#pragma once
// "Serix Audit Scheme": the audit details of one server patient, its identifying details kept in the
// patient-details file and the rest on the records server; and the chooser that opens it for any patient
// or a new one.

#include "uchooseinternetpatient.h"
#include "uvornform.h"
#include "vorntypes.h"

#include <memory>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TAnonymousPatientDetailsContainer;
class TInternetPersonalDetails;
class TNumericEdit;
class TfrAgents;
class TfrJobs;

// A four-state answer shown in a list of its first three texts: 0 to 2 select that entry, anything else
// selects nothing. Stored back by the same texts; a text that is none of them stores 0.
void ShowT4S(QComboBox& box, T4S value);
T4S StoredT4S(const QComboBox& box);

class Tfanonymouspatientdetails : public TVornForm
{
    Q_OBJECT
public:
    Tfanonymouspatientdetails();
    ~Tfanonymouspatientdetails() override;

    // The value lists that depend on the program's tables.
    void FillLists();
    // -1 clears everything for a new patient. An existing patient is read through the patient-change
    // notifier; false when its details could not be loaded.
    bool LoadPatient(qint32 patientID);
    void DetailsToControls();
    void ControlsToDetails();
    // Saves both kinds of details through the records server; closes with OK when that worked.
    void actnSaveExecute();
    void UpdateActions();
    void AddExistingAgents();
    void AddExistingJobs();

    qint32 GetPatientID() const { return FPatientID; }
    bool GetLoaded() const { return FLoaded; }
    bool GetReadOnly() const { return FReadOnly; }
    TAnonymousPatientDetailsContainer& GetAnonymous() const { return *FAnonymous; }
    TInternetPersonalDetails& GetPersonal() const { return *FPersonal; }

    QTabWidget* pcData;
    QWidget* tsPatient;
    QWidget* tsClinical;
    QWidget* tsAudit;
    QWidget* tsWorkplace;
    QLineEdit* PatientID;
    QLineEdit* edtFirstName;
    QLineEdit* edtMiddleNames;
    QLineEdit* edtFamilyName;
    QDateEdit* dtpDOB;
    TNumericEdit* neHeight;
    QComboBox* cbRace;
    QComboBox* cbSex;
    QComboBox* cbsmokinghistory;
    QComboBox* cbatopy;
    QComboBox* cbpreviousasthma;
    QLineEdit* edtpd20atwork;
    QLineEdit* edtpd20awayfromwork;
    QDateEdit* dtpfirstexposure;
    QComboBox* cbimprovingweekends;
    QComboBox* cbimprovingholidays;
    QComboBox* cboamorelikelythannot;
    QComboBox* cbregion;
    QComboBox* cboccupationalhistory;
    QComboBox* cbfev1fvc;
    QComboBox* cbserialpeakflows;
    QComboBox* cbspecificige;
    QComboBox* cbemploymentadvice;
    QComboBox* cbcompensationadvice;
    QComboBox* cbWorkplace;
    TfrAgents* frAgents;
    TfrJobs* frJobs;
    QPushButton* btnAddExistingAgents;
    QPushButton* btnAddExistingJobs;
    QLabel* lexistingagents;
    QLabel* lexistingjobs;
    QAction* actnSave;
    QPushButton* bok;
    QPushButton* bcancel;
    QPushButton* bhelp;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QList<QComboBox*> AuditBoxes() const;
    void ClearControls();

    std::unique_ptr<TAnonymousPatientDetailsContainer> FAnonymous;
    std::unique_ptr<TInternetPersonalDetails> FPersonal;
    qint32 FPatientID = -1;
    bool FLoaded = false;
    bool FReadOnly = false;
    TDateTime FShownDOB = 0;
};

// The chooser: "View Details" opens the editor for the chosen patient, "New Patient" for a new one, and
// "Done" closes it. It offers only patients that are not read only.
class Tfchoosepatientanonymousdetails : public Tfchooseinternetpatient
{
    Q_OBJECT
public:
    Tfchoosepatientanonymousdetails();

    void AcceptChoice() override;
    bool AcceptsPatient(const TInternetPersonalDetails& details) override;
    void NewPatientExecute();

    QPushButton* bnewpatient;

protected:
    void showEvent(QShowEvent* event) override;
};

// The editor from the form cache, shown over the owner only when the patient could be loaded; its modal
// result, else Cancel.
int EditAnonymousDetails(QWidget* owner, qint32 patientID);
// The chooser preset to the id, when the patient-details file can be read; its modal result, else Cancel.
int ChooseAnonymousDetailsPatient(QWidget* owner, qint32 patientID);

void RegisterAnonymousDetailsWindows();
void UnregisterAnonymousDetailsWindows();
