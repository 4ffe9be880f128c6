#pragma once
// "Choose Patient": a server patient of the patient-details file, chosen from its list.

#include "uinternetlistframes.h"
#include "uvornform.h"

class QAction;
class QHBoxLayout;
class QPushButton;
class QTabWidget;
class QTreeWidgetItem;
class QVBoxLayout;

// Whether the patient-details file in use can be read and exists, told to the user in a pop-up when not.
bool PatientDetailsFileUsable();

// A dialog over the patients of the patient-details file: the page "Patients" with their list, "Ok"
// (the default) and "Cancel", 433 by 422. The list is emptied when it hides.
class TfInternetPatientDialog : public TVornForm
{
    Q_OBJECT
public:
    QTabWidget* pcPatients;
    QWidget* tsPatients;
    TfrInternetPatientList* frPatients;
    QAction* actnOk;
    QPushButton* bok;
    QPushButton* bcancel;

protected:
    explicit TfInternetPatientDialog(const QString& caption);
    void hideEvent(QHideEvent* event) override;
    // The list filled by the filter; when there is no patient-details file the dialog closes with Cancel
    // as soon as it is up.
    bool LoadOrCancel(const TInternetDetailsFilter& filter);

    // The page's layout, the list on top; the row of buttons under the page.
    QVBoxLayout* ppage;
    QHBoxLayout* pbuttons;
};

class Tfchooseinternetpatient : public TfInternetPatientDialog
{
    Q_OBJECT
public:
    Tfchooseinternetpatient();

    // Preset before showing; after OK the chosen patient. -1 for none.
    qint32 GetChosenID() const { return FChosenID; }
    void SetChosenID(qint32 value) { FChosenID = value; }

    // Closes with OK in the base.
    virtual void AcceptChoice();
    // Which patients the list offers; every one in the base.
    virtual bool AcceptsPatient(const TInternetPersonalDetails& details);

    void UpdateActions();
    // "Ok" and a double-click on a selected row: the selected patient is chosen.
    void OkExecute();

    QPushButton* bhelp;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Fills the list and places the selection; false when the patient-details file is missing.
    bool LoadList();

private:
    qint32 FChosenID = -1;
};

// The dialog over the owner, preset to the id, which becomes the chosen patient; the modal result, Cancel
// without showing when the patient-details file cannot be used.
int ChooseServerPatient(QWidget* owner, qint32& patientID);

void RegisterChooseServerPatient();
void UnregisterChooseServerPatient();
