#pragma once
// "New Internet Record": the header dialog of a record going to the records server for the first time,
// with a wizard in front. The user tells whether the record belongs to a patient of the patient-details
// file; a chosen patient's details and latest record are applied, and what differs is listed as warnings,
// the very important ones to be ticked before the record may be saved.

#include "uHeaderDataEntry.h"

#include <QDateTime>
#include <QString>

#include <memory>

class QDateEdit;
class QLabel;
class QPushButton;
class QRadioButton;
class TInternetPersonalDetails;
class TSpirometryRecordReadOnly;
class TVornCheckListBox;
class TVornListBox;
class TWizardStep;
class TfrInternetPatientList;

// The wizard's own texts as the user reads them; those of its warnings page are the new-record
// wizards' (uHeaderDataEntryWizard.h).
struct TNewInternetRecordTexts {
    static QString JobsAdded();
    static QString TreatmentsAdded();
    // Put before the message of what failed while the patient's latest record was compared.
    static QString LatestRecordError();
    // The server's answer for a patient without records, which the wizard does not show.
    static QString NoRecords();
};

class TfNewInternetRecord : public TfHeaderDataEntry
{
    Q_OBJECT
public:
    explicit TfNewInternetRecord(QWidget* parent = nullptr);
    ~TfNewInternetRecord() override;

    // The slots this dialog adds, after the header dialog's. The record as the controls hold it is
    // compared with the chosen patient's details, then with the patient's latest record.
    virtual void CompareWithChosenPatient(const TInternetPersonalDetails& patient);
    virtual void CompareWithPreviousRecord(const TSpirometryRecordReadOnly& previous);

    void actnSaveExecute() override;
    bool CanSave() const override;

    bool GetAskForStartDate() const { return FAskForStartDate; }
    void SetAskForStartDate(bool value) { FAskForStartDate = value; }
    QDateTime GetStartDate() const;
    // The chosen patient's details, borrowed from the patient list; nil before one is applied.
    const TInternetPersonalDetails* GetChosenPatient() const { return FChosenPatient; }
    // The record as entered, before any patient was applied.
    const TSpirometryRecordContainer* GetEnteredRecord() const { return FEnteredRecord.get(); }

    // The entered record back in the controls, the warnings gone.
    void rbnewpatientClick();
    // The controls into the record, which is kept as entered; then the patient's details and latest
    // record compared with it.
    void ApplyChosenPatient(TInternetPersonalDetails& patient);
    bool BigDealWarningsTicked() const;

    QWidget* tsChoosePatient;
    QWidget* tsWarnings;
    QRadioButton* rbnewpatient;
    QRadioButton* rbexistingpatient;
    TfrInternetPatientList* frPatients;
    QLabel* lblStartDate;
    QDateEdit* dtpStartDate;
    QLabel* lblBigDealWarnings;
    TVornCheckListBox* clbBigDealWarnings;
    QLabel* lblWarnings;
    TVornListBox* clbWarnings;
    TWizardStep* wsNew;
    QPushButton* btnPrevious;
    QPushButton* btnNext;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Goes to the step, passing over the warnings when there are none.
    void GoToStep(int step);
    bool wsNewStepChanged(TWizardStep* sender);

private:
    void ClearWarnings();
    void RestoreEnteredRecord();
    void FetchPreviousRecord(const TInternetPersonalDetails& patient);
    void CalculatePredictedsWhenKnown();

    bool FAskForStartDate = false;
    TInternetPersonalDetails* FChosenPatient = nullptr;
    std::unique_ptr<TSpirometryRecordContainer> FEnteredRecord;
};
