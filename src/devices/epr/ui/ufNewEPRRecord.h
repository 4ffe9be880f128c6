#pragma once
// "New EPR Record": the header dialog of a new record as a wizard. The user picks a received request of
// the EPR; the header is filled from what the EPR and the demographic database know of the patient, the
// warnings that must be ticked are listed, and saving marks the record as held in the EPR under the
// request's record id.

#include "DeviceServices.h"
#include "uHeaderDataEntry.h"
#include "uobjectsepr.h"
#include "vornlists.h"

#include <QString>

#include <exception>
#include <memory>

class QDateEdit;
class QPushButton;
class QTreeWidget;
class TWizardStep;
class TdmEPR;

// The texts of the wizards, as the user reads them ("\r" a carriage return).
struct TNewEPRRecordTexts {
    static QString BigDealCaption();
    static QString WarningsCaption();
    static QString TickTheBoxes();
    static QString FileNameNotPlain(const QString& name);
    // The gold-standard warning with its names, each cut to 50 characters.
    static QString GoldStandards(const TStringList& names);
    static QString NotUnknown(const QString& raceName);
};

class TfNewEPRRecord : public TfHeaderDataEntry
{
    Q_OBJECT
public:
    explicit TfNewEPRRecord(QWidget* parent = nullptr);
    ~TfNewEPRRecord() override;

    // The slots this dialog adds, after the header dialog's.
    virtual void FillFromNewRecordData();
    virtual void BuildWarnings();

    void actnSaveExecute() override;
    // Raises again what failed while the requests were listed.
    int EditRecord(TSpirometryRecordContainer& record) override;

    // The request's file on this machine: the EPR root, its folder, its file name and ".sxf". Raises
    // EEPR for a folder outside the root or a file name that is no plain name.
    QString GetRequestFilePath();
    TDateTime GetStartDate() const;
    qint32 GetRequestRecordID() const;
    bool GetRequestChosen() const { return FRequestChosen; }

    // The requests received and not yet plotted, by name; the dialog busy meanwhile.
    void FillRequests();
    // The chosen row's request: its data, then the two slots above.
    void lvPatientsSelectItem();
    // Whether every must-tick warning is ticked.
    bool BigDealWarningsTicked() const;

    TNewRecordData& GetNewRecordData() { return *FData; }
    // The module the dialog reads; the run's one unless set.
    TdmEPR* GetModule() const;

    QWidget* tsChoosePatient;
    QWidget* tsWarnings;
    QTabWidget* pcData; // the header dialog's pages, with the two above in front
    QTreeWidget* lvPatients;
    QLabel* lblStartDate;
    QDateEdit* dtpStartDate;
    QLabel* lblBigDealWarnings;
    TVornCheckListBox* clbBigDealWarnings;
    QLabel* lblWarnings;
    TVornCheckListBox* clbWarnings;
    TWizardStep* wsNew;
    QPushButton* btnPrevious;
    QPushButton* btnNext;

protected:
    void showEvent(QShowEvent* event) override;
    // Goes to the step, passing over the warnings when there are none.
    void GoToStep(int step);
    // The working copy made again from the record being edited, and shown.
    void RestartFromSource();
    void SetDateOfBirth(TDateTime value);
    void SetSex(TSex sex);
    void SetRace(TRace race);
    void SetMeterType(TMeterType type);
    void SetHeight(float height);
    void ReplaceJobs();

    std::unique_ptr<TNewRecordData> FData;
    bool FRequestChosen = false;
    std::exception_ptr FShowError;
};

// The wizard of the class from the form cache over the record, given back after; true with the request
// when the user finished.
template <class T> bool EditForRequest(TSpirometryRecordContainer& record, TEPRRequest& request)
{
    auto* dialog = TVornForm::GetCachedInstance<T>();
    bool done = false;
    RunThenClose(
        [&] {
            done = dialog->EditRecord(record) == mrOK;
            if (done)
                request = {dialog->GetRequestFilePath(), dialog->GetStartDate(),
                           dialog->GetRequestRecordID()};
        },
        [dialog] { dialog->HideAndRelease(); });
    return done;
}

// The dialog as the main window asks it: taken from the form cache and given back.
class TNewEPRRecordDialogs : public IfNewEPRRecord
{
public:
    bool EditRecord(TSpirometryRecordContainer& record, TEPRRequest& request) override;
};
