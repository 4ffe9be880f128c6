#pragma once
// Moving entries between patient-details files: the wizard that merges another file into the user's own,
// and the exports of chosen records and of the open records into a new file.

#include "uinternetlistframes.h"
#include "uvornform.h"

#include <memory>

class QAction;
class QCheckBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class TInternetPersonalDetailsList;
class TWizardStep;

// The conflict rows of an analysis: for each import entry whose id is among the existing entries and
// whose part differs, a row for the existing entry whose compared cells read "import (existing)".
void AddRecordConflicts(const TInternetPersonalDetailsList& imported,
                        const TInternetPersonalDetailsList& existing, TfrInternetRecordList& conflicts);
void AddPatientConflicts(const TInternetPersonalDetailsList& imported,
                         const TInternetPersonalDetailsList& existing, TfrInternetPatientList& conflicts);
// Appends to the existing list a copy of every import entry taken, in import order, and shows it in the
// results: a new id is always taken, a known one only when its conflict row is ticked, and is then
// read only when both were.
void MergePatients(const TInternetPersonalDetailsList& imported, TInternetPersonalDetailsList& existing,
                   const TfrInternetPatientList& conflicts, TfrInternetPatientList& results);
void MergeRecords(const TInternetPersonalDetailsList& imported, TInternetPersonalDetailsList& existing,
                  const TfrInternetRecordList& conflicts, TfrInternetRecordList& results);

class Tfimportpatientdetails : public TVornForm
{
    Q_OBJECT
public:
    Tfimportpatientdetails();
    ~Tfimportpatientdetails() override;

    bool Analyse();
    bool Import();
    void FreeLists();
    void UpdateButtons();
    void BrowseClick();
    void PreviousClick();

    TWizardStep* wizard;
    QTabWidget* pages;
    QWidget* tsChooseFile;
    QWidget* tsRecordConflicts;
    QWidget* tspatientconflicts;
    QWidget* tsResults;
    QLabel* lSharing;
    QLabel* lExistingPatientDetailsFilename;
    QLineEdit* edtpersonalfile;
    QToolButton* bbrowse;
    TfrInternetRecordList* frRecordConflicts;
    TfrInternetPatientList* frPatientConflicts;
    TfrInternetRecordList* frRecordsImported;
    TfrInternetPatientList* frPatientsImported;
    QPushButton* bprevious;
    QPushButton* bnext;
    QPushButton* bfinish;
    QPushButton* bcancel;
    QPushButton* bhelp;

    const TInternetPersonalDetailsList* GetImportPatients() const { return FImportPatients.get(); }
    const TInternetPersonalDetailsList* GetExistingRecords() const { return FExistingRecords.get(); }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool StepChanged();

    std::unique_ptr<TInternetPersonalDetailsList> FImportPatients;
    std::unique_ptr<TInternetPersonalDetailsList> FImportRecords;
    std::unique_ptr<TInternetPersonalDetailsList> FExistingPatients;
    std::unique_ptr<TInternetPersonalDetailsList> FExistingRecords;
};

// What both exports share: the target file, the two choices, the link and Ok.
class TfExportPatientDetailsBase : public TVornForm
{
    Q_OBJECT
public:
    // Builds the entries, applies the choices and writes the target; closes with OK once written.
    void ExportExecute();
    void BrowseClick();
    void UpdateActions();

    QLabel* lIntro;
    QLabel* lSharing;
    QLabel* lIfNot;
    QLabel* lTarget;
    QLineEdit* edtpersonalfile;
    QToolButton* bbrowse;
    QCheckBox* cbanonymous;
    QLabel* lAnonymous;
    QCheckBox* cbreadonly;
    QLabel* lReadOnly;
    QAction* actnExport;
    QPushButton* bok;
    QPushButton* bcancel;
    QPushButton* bhelp;

protected:
    TfExportPatientDetailsBase(const QString& caption, int helpPage);
    // Puts the part of the form above the choices in place.
    void SetListPart(QWidget* part);
    // The entries to write, with the read-only choice applied where this export applies it; none stops.
    virtual std::unique_ptr<TInternetPersonalDetailsList> BuildExport() = 0;
    // False when the entries were not written (the user was told why, or cancelled).
    bool WriteExport(TInternetPersonalDetailsList& list);

    QFileDialog* FSaveDialog;
};

class Tfexportpatientdetails : public TfExportPatientDetailsBase
{
    Q_OBJECT
public:
    Tfexportpatientdetails();

    QLabel* lChoose;
    TfrInternetRecordList* frRecords;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // Typing outside the file box searches the list; Escape cancels.
    void keyPressEvent(QKeyEvent* event) override;
    std::unique_ptr<TInternetPersonalDetailsList> BuildExport() override;
};

class TfExportPatientDetailsOpenRecords : public TfExportPatientDetailsBase
{
    Q_OBJECT
public:
    TfExportPatientDetailsOpenRecords();
    ~TfExportPatientDetailsOpenRecords() override;

    QLabel* lOpen;
    QLabel* lNumberToExport;
    const TInternetPersonalDetailsList& GetExportList() const { return *FExportList; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    std::unique_ptr<TInternetPersonalDetailsList> BuildExport() override;

private:
    std::unique_ptr<TInternetPersonalDetailsList> FExportList;
};

// Shows the dialogs modally, from the form cache.
int ImportPatientDetails(QWidget* owner);
int ExportPatientDetails(QWidget* owner);
int ExportOpenRecordsPatientDetails(QWidget* owner);

void RegisterImportExportPatientDetailsWindows();
void UnregisterImportExportPatientDetailsWindows();
