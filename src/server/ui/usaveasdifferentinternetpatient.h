#pragma once
// "Save to different patient": the user picks another server patient for a record and confirms; the
// record then takes that patient's details.

#include "uchooseinternetpatient.h"

class QCheckBox;
class QLabel;
class TSpirometryRecordSaveable;

class TfSaveAsDifferentInternetPatient : public TfInternetPatientDialog
{
    Q_OBJECT
public:
    TfSaveAsDifferentInternetPatient();

    // The record and the server patient it belongs to now; set before showing.
    void SetRecord(TSpirometryRecordSaveable* record, qint32 currentPatientID);
    qint32 GetChosenID() const { return FChosenID; }

    void UpdateActions();
    // The chosen patient's part goes into the record, which closes the dialog with OK.
    void OkExecute();

    static QString ConfirmCaption(const TInternetPersonalDetails& details);

    QLabel* lsamepatient;
    // The box's caption sits beside it in a label that wraps; a click on it ticks the box too.
    QCheckBox* cbconfirm;
    QLabel* lconfirm;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SelectionChanged();

    TSpirometryRecordSaveable* FRecord = nullptr;
    qint32 FCurrentPatientID = -1;
    qint32 FChosenID = -1;
};

// Cancel without showing when the patient-details file cannot be used; else the dialog's modal result.
int SaveUnderAnotherPatient(QWidget* owner, TSpirometryRecordSaveable& record, qint32 currentPatientID);

void RegisterSaveUnderAnotherPatient();
void UnregisterSaveUnderAnotherPatient();
