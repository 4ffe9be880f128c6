#pragma once
// "Patient Demographics": the modal dialog in which the user edits the header of one record. It edits a
// working copy and copies it back on OK only when the copy gained changes. The many-record form and the
// new-record wizards derive from it and override its virtual operations.

#include "SerixConstants.h"
#include "uvornform.h"

#include <QString>

#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QToolButton;
class QWidget;
class TMultiLineComboBox;
class TNumericEdit;
class TSpirometryRecordContainer;
class TVornCheckListBox;
class TfrAgents;
class TfrJobs;
class TVornStringListReadOnly;

// The strings of a list, in order.
QStringList StringsOf(const TVornStringListReadOnly& list);

class TfHeaderDataEntry : public TVornForm
{
    Q_OBJECT
public:
    explicit TfHeaderDataEntry(QWidget* parent = nullptr);
    ~TfHeaderDataEntry() override;

    // The dialog from the form cache, given the user's name, edits the record and goes back to the cache:
    // 1 (OK) or 2 (Cancel).
    static int EditHeaderData(TSpirometryRecordContainer& record, const QString& userName);

    // Slots the derived dialogs override, in this order.
    virtual void actnSaveExecute();
    virtual bool CanSave() const;
    virtual void ControlsToRecord(TSpirometryRecordContainer* record);
    virtual void ReadingValuesToRecord();
    virtual void PersonToRecord();
    virtual void RecordToControls();
    virtual void DateOfBirthChanged();
    virtual void ShowWorkExposures();
    virtual void ShowTreatments();
    virtual void ShowAgents();
    virtual void ShowDevelopmentSets();
    virtual void ShowJobs();
    virtual void ShowReadingTypeValues();
    virtual void ShowConfidenceInterval();
    virtual int EditRecord(TSpirometryRecordContainer& record);

    // The form's handlers; derived dialogs call some of them directly.
    void FormShow();
    void CancelBtnClick();
    void dtpDOBChange();
    void btnCalculateClick();
    void cbMeterTypeClick();
    void cbReadingTypesSelect();
    void actnSaveUpdate();
    void actnAddWEExecute();
    void actnRenameWEExecute();
    void actnRenameWEUpdate();
    void actnRemoveWEExecute();
    void actnRemoveWEUpdate();
    void actnAddTExecute();
    void actnRenameTExecute();
    void actnRenameTUpdate();
    void actnRemoveTExecute();
    void actnRemoveTUpdate();
    void addTreatmentByCaption(const QString& caption);
    void actnDropDownTreatmentExecute();
    void sbAddDSClick();
    void sbEditDSClick();
    void actnRenameDSUpdate();
    void sbDeleteDSClick();
    void actnDeleteDSUpdate();
    void actnAddDevSetEPRExecute();
    void actnAddTreatmentEPRExecute();
    void actnChooseWorkplaceEPRExecute();
    // Every action's update handler, as the idle loop ran them.
    void UpdateActions();

    // A text not yet a line (ignoring case) is added; another is refused with the kind's message.
    void AddTreatment(const QString& text);
    void AddDevelopmentSet(const QString& text);

    TSpirometryRecordContainer* GetWorkingRecord() const { return FWorkingRecord.get(); }
    TSpirometryRecordContainer* GetSourceRecord() const { return FSourceRecord; }
    TReadingType GetShownReadingType() const { return FShownReadingType; }
    const QString& GetUserName() const { return FUserName; }
    void SetUserName(const QString& value) { FUserName = value; }

    // Pages.
    QTabWidget* pcMain;
    QWidget* tsPatient;
    QWidget* tsrecord;
    QWidget* tsWorkplace;
    QWidget* tsReadings;
    QWidget* tsFurtherUse;

    // Patient Info.
    QLabel* lblFirstName;
    QLineEdit* edtFirstName;
    QLabel* lblMiddleNames;
    QLineEdit* edtMiddleNames;
    QLabel* lblFamilyName;
    QLineEdit* edtFamilyName;
    QLabel* lblPatientID;
    QLineEdit* PatientID;
    QLabel* lblDOB;
    QDateEdit* dtpDOB;
    QLabel* lblAge;
    TNumericEdit* neAge;
    QLabel* lblHeight;
    TNumericEdit* neHeight;
    QLabel* lblRace;
    QComboBox* cbRace;
    QLabel* lblSex;
    QComboBox* cbSex;
    QPushButton* btnCalculate2;
    QLabel* lblPatientNote;

    // Record Info.
    QLabel* lblTreatments;
    TVornCheckListBox* clbTreatments;
    QToolButton* tbAddTreatment;
    QToolButton* sbaddtreatmentepr;
    QToolButton* sbRenameT;
    QToolButton* sbDeleteT;
    QMenu* pmTreatments;
    QLabel* lblMeterType;
    QComboBox* cbMeterType;
    QLabel* lblMeterName;
    QLineEdit* edtMeterName;
    QLabel* lblInstruction;
    QComboBox* cbInstruction;
    QCheckBox* cbHalfScale;
    QLabel* lblConfound;
    QComboBox* cbConfound;
    QLabel* lblExposures;
    QComboBox* cbExposures;

    // Workplace.
    QLabel* lblWorkplace;
    QLineEdit* edtWorkplace;
    QToolButton* sbchooseworkplace;
    QLabel* lblWorkExposures;
    TVornCheckListBox* clbWorkExposures;
    QToolButton* btnAdd;
    QToolButton* btnRename;
    QToolButton* btnremove;
    QLabel* lblAgents;
    TfrAgents* frAgents;
    TfrJobs* frJobs;
    QLabel* lblWorkplaceNote;

    // Readings.
    QFrame* pbasicmode;
    QLabel* lblPredicted;
    TNumericEdit* nePredicted;
    QPushButton* btnCalculate;
    QFrame* padvancedmode;
    QLabel* lblReadingTypes;
    QComboBox* cbReadingTypes;
    QFrame* padvancedmode2;
    QLabel* lblRange;
    TNumericEdit* neLowerRange;
    QLabel* lblRangeTo;
    TNumericEdit* neUpperRange;
    QLabel* lbl95;
    TNumericEdit* neLower95;
    QLabel* lbl95To;
    TNumericEdit* neUpper95;

    // Further Use.
    QLabel* lblPosGS;
    TMultiLineComboBox* cbPosGS;
    QLabel* lblNegGS;
    TMultiLineComboBox* cbNegGS;
    QLabel* lblDevSets;
    TVornCheckListBox* clbDevSets;
    QToolButton* sbAddDS;
    QToolButton* sbadddsepr;
    QToolButton* sbEditDS;
    QToolButton* sbDeleteDS;

    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    QPushButton* bhelp;

    QAction* actnSave;
    QAction* actnAddWE;
    QAction* actnRenameWE;
    QAction* actnRemoveWE;
    QAction* actnAddT;
    QAction* actnRenameT;
    QAction* actnRemoveT;
    QAction* actnDropDownTreatment;
    QAction* actnAddTreatmentEPR;
    QAction* actnDropDownDS;
    QAction* actnAddDevSetEPR;
    QAction* actnRenameDS;
    QAction* actnDeleteDS;
    QAction* actnChooseWorkplaceEPR;

    // The treatments the menu offers, each adding its own caption ("Other (please specify)" asks).
    static const QStringList TreatmentCaptions;

protected:
    void showEvent(QShowEvent* event) override;

    // The date the picker shows, as a date-time.
    TDateTime PickedDate() const;
    // A number box's text differs from what the dialog last showed in it.
    static bool Edited(const TNumericEdit* edit);
    static void ShowNumber(TNumericEdit* edit, const QString& text);

    std::unique_ptr<TSpirometryRecordContainer> FWorkingRecord;
    TSpirometryRecordContainer* FSourceRecord = nullptr;
    TReadingType FShownReadingType = rtPEF;
    QString FUserName;

private:
    void BuildPatientPage();
    void BuildRecordPage();
    void BuildWorkplacePage();
    void BuildReadingsPage();
    void BuildFurtherUsePage();
    void FillPickLists();
    void ShowEPRActions();
    void RefillList(TVornCheckListBox* list, const QStringList& lines);
    void AddToList(TVornCheckListBox* list, const QString& text, const QString& kind);
    void RenameInList(TVornCheckListBox* list, const QString& prompt, const QString& kind);
    void RemoveSelectedLine(TVornCheckListBox* list);
    void ReleaseWorkingRecord();
};
