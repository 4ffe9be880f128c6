#pragma once
// The program's main window: the current record and how it is handed to the record windows, finding or
// making the windows of each kind, the record and patient panels beside the tool bar, the status bar,
// full-screen mode, the progress bars lent to long operations, printing and help through the active
// child, and opening files from the recently used files. Main thread only.

#include "FileController.h"
#include "MainFormExports.h"
#include "Patients.h"
#include "SerixConstants.h"
#include "sxdatetime.h"
#include "uVornMDIFrame.h"

#include "services/ServiceRegistry.h"
#include "services/ViewServices.h"

#include <QKeySequence>
#include <QLabel>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class QFileDialog;
class TAfterShow;
class TSerixServerChannels;
class QMenu;
class QMenuBar;
class QStatusBar;
class QTimer;
class QToolBar;
class TInterpretationReadOnly;
class TMRUFileList;
class TMRUSettings;
class TVornRandomProgressBar;
class IRecordList;
class ISerixServerModalWindow;

// A panel of the tool-bar row: raised while the mouse is over it and it is clickable, lowered
// otherwise; a click on a clickable panel raises OnClick. A panel that cannot be clicked still shows its
// text as it is.
class TMainFormPanel : public QLabel
{
    Q_OBJECT
public:
    explicit TMainFormPanel(QWidget* parent = nullptr);
    int GetTag() const { return FTag; }
    void SetTag(int tag) { FTag = tag; }
    bool GetClickable() const { return FClickable; }
    void SetClickable(bool value);
    std::function<void()> OnClick;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int FTag = 0;
    bool FClickable = true;
};

struct TMainFormTexts {
    static QString RecordPrefix();  // " Record: "
    static QString PatientPrefix(); // " Patient: "
    static QString F1ForHelp();
    static QString NoPrinter();
    static QString NoInterpretation();
    static QString AsRecommended();
    static QString CustomInterpretation();
    // "No records loaded.", "1 record loaded." or the number and " records loaded."
    static QString RecordsLoaded(int count);
};

class TMainForm : public TVornMDIFrame, public IFileControllerListener, public IPatientsMainForm
{
    Q_OBJECT
public:
    // The recently used files live in the settings given (the program's store when none is given).
    explicit TMainForm(std::shared_ptr<TMRUSettings> recentFilesSettings = nullptr,
                       QWidget* parent = nullptr);
    ~TMainForm() override;

    // The current record, one of the file controller's open records (never the main window's own).
    TSpirometryRecordContainer* GetCurrentRecord() const { return FCurrentRecord; }
    bool HasCurrentRecord() const { return FCurrentRecord != nullptr; }
    int GetRecordCount() const;
    TSpirometryRecordContainer* GetRecord(int index) const;
    int IndexOfCurrentRecord() const;
    void SelectRecord(int index);
    void SetCurrentRecord(TSpirometryRecordContainer* record);
    // Compares the bare file name (no folder, no extension) exactly.
    TSpirometryRecordContainer* FindRecordByFileName(const QString& fileName) const;
    bool HasEditableRecord() const;
    qint32 GetActivePatientID() const;
    // Taken by "&Close" just before it closes the current record.
    void RememberCurrentPosition();
    int GetRememberedPosition() const { return FRememberedPosition; }
    // The answer to both file-controller notifications.
    void CheckCurrentRecord();

    // IFileControllerListener
    void RecordsChanged() override;
    void RecordChanged(TSpirometryRecordContainer* record, TRecordChangeCode code) override;
    // IPatientsMainForm
    TVornProgressBar* GetFreeProgressBar() override;
    void AddRecentFile(const QString& fileName) override;
    void BeginBusy() override;
    void EndBusy() override;
    void BeginRecordsHeld() override;
    void EndRecordsHeld() override;
    bool AreRecordsHeld() const { return FRecordsHeld > 0; }

    // With a printer: a dialog for it; with none set up: a dialog that prints to a PDF file; when the
    // print system cannot be asked: the message and none, trying again at the next call.
    TPrintDialog* GetPrintDialog() override;
    void OptionsChanged();

    // Window finding: the first child window (in the frame's order) of the kind or of one derived from it.
    TVornMDIChild* FindChildOfKind(TViewWindowKind kind);
    // Shows the first child of the kind, or makes one with the maker (maximised and in full-screen state
    // while full-screen mode is on) and shows it. None when neither exists.
    TVornMDIChild* ShowOrCreate(TViewWindowKind kind, const std::function<TVornMDIChild*()>& create);
    // The same for a window of a slot of ViewServices.h, made as its kind is made: with the current
    // record, given it afterwards, or without one. None when the slot is empty.
    template <class I> TVornMDIChild* ShowViewWindow()
    {
        return ShowViewWindowOfKind(I::Kind, GetViewMaker<I>());
    }
    TVornMDIChild* ShowDataSheet();
    // Puts the record among the records in use, shows the data sheet for it, makes it current and lets
    // the sheet edit the week that starts at the date.
    void AddNewRecord(std::unique_ptr<TSpirometryRecordContainer> record, TDateTime startDate);

    void OpenRecentFile(const QString& fileName);
    void OpenRecentFiles(const QStringList& fileNames);

    // The status-bar panels for the record and settings (both may be none).
    void ShowInterpretationState(const TSpirometryRecordReadOnly* record,
                                 const TInterpretationReadOnly* settings);

    bool IsFullScreen() const { return FFullScreen; }
    void SetFullScreenMode(bool on);

    // Printing and help through the active child.
    void PrintActiveChild();
    void PrintPreviewActiveChild();
    void PrintSetupActiveChild();
    void ShowContextHelp() override;

    // The record drop-down.
    void ChooseRecordExecute();
    IRecordList* GetRecordList() const { return FRecordList; }
    void ReleaseRecordList();

    // The transport to the records server. ConfigureServerChannels sets its targets from the
    // server-address option (at start-up and after the options dialog's OK) and hands it to the server
    // client; true when the address was taken.
    TSerixServerChannels& GetServerChannels() const { return *FServerChannels; }
    bool ConfigureServerChannels();
    // "Lo&g On to the Serix Server"; it also runs 50 ms after the window is first shown, after one idle
    // update and the channels' configuration.
    void actninternetloginExecute();
    TAfterShow* GetAfterShow() const { return FAfterShow; }

    // What the user last typed in the log-on dialog; kept in memory only, cleared at exit.
    void SetLogOnDetails(const QString& email, const QString& password);
    const QString& GetLogOnEmail() const { return FLogOnEmail; }
    const QString& GetLogOnPassword() const { return FLogOnPassword; }
    void ClearLogOnDetails();

    TMRUFileList* GetRecentFiles() const { return FRecentFiles.get(); }

    // The exports of the open records (MainFormExports.h), in the order of the list of all records.
    std::vector<const TSpirometryRecordReadOnly*> GetRecordsToExport() const;
    void ExportAllRecords(const TExportWriter& writer);
    void ExportDemographics();
    void ExportPrePostShift();
    void ExportTorqwellSpreadsheet();

    // The shared idle update: amMainUpdate, then every command's update. QueueUpdate coalesces requests
    // into one run at the next idle moment.
    void UpdateActions();
    void QueueUpdate();
    // Each command's update, run after amMainUpdate in the order added.
    void AddActionUpdate(QAction* action, std::function<void()> update);
    void amMainUpdate();

    QMenuBar* mbMain;
    QMenu* mnuFile;
    QMenu* mnuReopen;
    QMenu* mnuEdit;
    QMenu* mnuView;
    QMenu* mnuTools;
    QMenu* mnuWindow;
    QMenu* mnuHelp;
    QWidget* tvorn;
    QToolBar* tbMain;
    TMainFormPanel* pcurrentrecord;
    TMainFormPanel* pCurrentPatient;
    QStatusBar* pStatusBar;
    QLabel* pInterpretation;
    QLabel* pReading;
    QLabel* pHint;
    TMainFormPanel* pf1forhelp;
    TVornProgressBar* pbPrimary;
    TVornRandomProgressBar* pbPrimaryRandom;
    TVornProgressBar* pbSecondary;
    TVornRandomProgressBar* pbSecondaryRandom;
    QFileDialog* CSVSave;
    QFileDialog* odTestScript;

    // The commands (MainFormCommands.cpp). File menu.
    QAction *actnNewInternetRecord, *actnopeninternet, *actnClose, *actnCloseAll, *actnSave, *actnSaveAll,
        *actnSaveToInternet, *actnsavealltointernet, *actnSaveToDifferentInternetPatient, *actninternetlogin,
        *actnPrintSetup, *actnPrintPreview, *actnPrint, *actnExit;
    // The File menu's EPR block.
    QAction* actnAddHistoricalRecordToEPR;
    // Edit menu.
    QAction *EditCut1, *EditCopy1, *EditPaste1, *EditDelete1, *actnChooseInterpretation, *actnAddComment,
        *actnAddOpinion, *actnSupplementalInfo, *actnOptions, *actnOpenEPR = nullptr;
    // View menu and the tool bar's record commands.
    QAction *actnHeaderData, *actnNewDataSheet, *actnReport, *actnCombinedReport, *actnViewClinicalAuditData,
        *actnPatientSentryReport, *actnUserSentryReport, *actnDailyPef, *actnInterpretationInfo,
        *actnSerialPlot, *actnViewComments, *actnViewOpinions, *actnAverageWorkplace, *actnMaxSpace,
        *actnPreviousRecord, *actnNextRecord, *actnChoosepatient;
    // Tools menu.
    QAction *actnBackupPersonalDetails, *actnRestorePersonalDetailsFile, *actnSaveLocalBackups,
        *actnSetEvents, *actnManyRecordEntry, *actnInterpretAll, *actnAnonymise, *actnListDemographics,
        *actnImportSuppInfo, *actnTidyStartEnd, *actnListBlowDataSequential2, *actnListBlowDataSequential,
        *actnListBlowDataTabulated, *actn5370v2, *actnRunTestScript, *actnPrePostShift, *actnTorqwell,
        *actnTansyResearch, *actnTestOpenAndSaveAnonymousDetails, *actnTestOpenAndSaveInternetRecords,
        *actnLoadTestInternetDatabase, *actnSaveSerix2BetaFiles, *actnExportPatientDetails,
        *actnExportPatientDetailsOpenRecords, *actnImportPatientDetails, *actnRemovePatientsAndRecords,
        *actnAddToDatabase, *actnUpdateInDatabase, *actnSerixServerConnectionChecker, *actnQueryServerAlive,
        *actnShutdownSerixServer;
    // Window menu.
    QAction *actnCascade, *actnTileVertical, *actnTileHorizontal, *actnMinimiseAll, *actnArrangeIcons,
        *actnPrevious, *actnNext, *actnMinimise, *actnRestore, *actnMaximise, *actnCloseWindow,
        *actnMinimiseApp, *actnMaximiseApp, *actnMaximiseAllScreens;
    // Help menu.
    QAction *actnHelp, *actnHelpAbout, *actnWebsiteHome, *actnWebsiteSerix, *actnWebsiteOA;
    // In no menu, always active.
    QAction *Action1, *actnCreateExceptionToTestEurekaLog;

    // What the commands do, for the commands and for the report windows.
    bool SaveRecord(TSpirometryRecordContainer& record, bool newRecord);
    void AddComment();
    void AddOpinion();
    void ShareHeaderDataWithSamePatient();
    void actnNewInternetRecordExecute();
    void actnopeninternetExecute();
    void actnCloseExecute();
    void actnCloseAllExecute();
    void actnSaveAllExecute();
    void actnSaveToInternetExecute();
    void actnsavealltointernetExecute();
    void actnSaveToDifferentInternetPatientExecute();
    void actnAddHistoricalRecordToEPRExecute();
    void actnChooseInterpretationExecute();
    void actnSupplementalInfoExecute();
    // "Open From EPR": the chosen records, with their EPR record ids, kept out of the recent files.
    void actnOpenEPRExecute();
    void actnOptionsExecute();
    void actnHeaderDataExecute();
    // Runs a view command: needs records, then the window of the slot found or made.
    template <class I> void ShowRecordViewCommand()
    {
        if (TFileController* controller = FileController(); controller && controller->RequireLoadedRecords())
            ShowViewWindow<I>();
    }
    void actnInterpretationInfoExecute();
    void actnViewClinicalAuditDataExecute();
    void actnPatientSentryReportExecute();
    void actnUserSentryReportExecute();
    void StepRecord(int step);
    void actnBackupPersonalDetailsExecute();
    void actnSetEventsExecute();
    void actnInterpretAllExecute();
    void actnAnonymiseExecute();
    void actnTidyStartEndExecute();
    void actn5370v2Execute();
    void actnRunTestScriptExecute();
    void actnQueryServerAliveExecute();
    void actnSaveSerix2BetaFilesExecute();
    void TileChildren(Qt::Orientation orientation);
    void MinimiseAllChildren();
    void ArrangeIcons();
    void SetActiveChildState(Qt::WindowStates state);
    void MaximiseAcrossAllScreens();

protected:
    // Asked before the window closes: false keeps it open.
    virtual bool CloseQuery();
    void closeEvent(QCloseEvent* event) override;
    int UsableClientHeight() const override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    template <class I> IViewWindowMaker* GetViewMaker();
    TVornMDIChild* ShowViewWindowOfKind(TViewWindowKind kind, IViewWindowMaker* maker);
    void BuildForm();
    void BuildMenus();
    void BuildActions();
    void BuildToolBar();
    // Makes a command: each run first tells the children (BeforeCommand), then runs the handler. Shown
    // from the level; the rules are asked at every idle update (empty: always).
    QAction* AddCommand(const char* name, const QString& caption, const QKeySequence& shortcut,
                        TUserInterfaceMode level, std::function<bool()> enabled, std::function<void()> run,
                        std::function<bool()> visible = {});
    void UpdateCommands();
    void UpdateEditAction(QAction* action);
    void ExecuteEditAction(QAction* action);
    bool PatientDetailsCheck(bool exists, bool createIfMissing);
    bool RecordSaveableHere(const TSpirometryRecordReadOnly& record) const;
    void ShowModalSlot(ISerixServerModalWindow* window);
    void ShowCurrentRecordPanel();
    void CurrentRecordChanged();
    void RegisterPatientClient();
    void UnregisterPatientClient();
    void CurrentPatientChanged(QWidget* window, qint32 patientID);
    void CurrentPatientClick();
    void LoadRecentFiles(const QStringList& fileNames, bool several,
                         const QList<qint32>* eprRecordIDs = nullptr, int loadingOptions = 0);
    TVornMDIChild* PrintableActiveChild() const;
    void ApplicationStateChanged(Qt::ApplicationState state);

    // Held by the widgets and actions disabled while runs hold records.
    void HoldCommands();
    TSpirometryRecordContainer* FCurrentRecord = nullptr;
    int FRecordsHeld = 0;
    std::vector<QPointer<QWidget>> FHeldWidgets;
    std::vector<QPointer<QAction>> FHeldActions;
    int FRememberedPosition = 0;
    int FSavedStatusBarHeight = 0;
    bool FPatientClientRegistered = false;
    bool FFullScreen = false;
    bool FWasMaximised = false;
    QRect FNormalGeometry;
    std::unique_ptr<TPrintDialog> FPrintDialog;
    std::unique_ptr<TMRUFileList> FRecentFiles;
    QString FLogOnEmail;
    QString FLogOnPassword;
    IRecordList* FRecordList = nullptr;
    QTimer* FUpdateTimer;
    std::unique_ptr<TSerixServerChannels> FServerChannels;
    TAfterShow* FAfterShow;
    std::vector<std::pair<QPointer<QAction>, std::function<void()>>> FActionUpdates;
    struct TCommand {
        QAction* Action;
        TUserInterfaceMode Level;
        std::function<bool()> Enabled;
        std::function<bool()> Visible;
    };
    std::vector<TCommand> FCommands;
};

template <class I> IViewWindowMaker* TMainForm::GetViewMaker()
{
    return GetService<I>();
}

// The program's main window; null before it is made and after it is gone.
TMainForm* MainForm();
