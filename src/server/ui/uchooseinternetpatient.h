#pragma once
// "Choose Patient": a server patient of the patient-details file, chosen from its list.

#include "uinternetlistframes.h"
#include "uvornform.h"

class QAction;
class QHBoxLayout;
class QPushButton;
class QTabWidget;
class QTreeWidgetItem;

class Tfchooseinternetpatient : public TVornForm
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

    QTabWidget* pcPatients;
    QWidget* tsPatients;
    TfrInternetPatientList* frPatients;
    QAction* actnOk;
    QPushButton* bok;
    QPushButton* bcancel;
    QPushButton* bhelp;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Fills the list and places the selection; false when the patient-details file is missing.
    bool LoadList();

    // The row of buttons under the page.
    QHBoxLayout* pbuttons;

private:
    qint32 FChosenID = -1;
};

// The dialog over the owner, preset to the id, which becomes the chosen patient; the modal result, Cancel
// without showing when the patient-details file cannot be used.
int ChooseServerPatient(QWidget* owner, qint32& patientID);

void RegisterChooseServerPatient();
void UnregisterChooseServerPatient();
