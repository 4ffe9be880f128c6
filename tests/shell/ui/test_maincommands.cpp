/*
 * Drives the main window's commands through their actions and checks which are enabled and shown
 * in each state, and what they do to records, files, windows, the clipboard and the settings.
 * Dialogs and view windows are stubs registered as services: TAllSlots fills the slots for as long
 * as it lives, and without it the commands that depend on them are off. The fixture makes the file
 * controller, then the main form, and registers the form as a listener. Tests add records, call
 * UpdateActions so that the enabled states are current, and then trigger the actions.
 */
#include "Demographic.h"
#include "MRUSettings.h"
#include "MainForm.h"
#include "MainFormCloseQuery.h"
#include "SXCom.h"
#include "SerixConstants.h"
#include "answering.h"
#include "fakedeviceservices.h"
#include "filecontrollertestsupport.h"
#include "interpretation.h"
#include "services/DeviceServices.h"
#include "services/ServerClientServices.h"
#include "services/ViewServices.h"
#include "sxurl.h"
#include "uCurrentPatientKeepsInterpretationMDI.h"
#include "uCurrentPatientMDI.h"
#include "umemo.h"
#include "vorntypedlists.h"
#include "workexposures.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScreen>
#include <QSet>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace
{
using TNames = QSet<QString>;

// The commands by the rules of their tables.
const TNames Always{"actninternetlogin",
                    "actnExit",
                    "actnOptions",
                    "actnHelp",
                    "actnHelpAbout",
                    "actnWebsiteHome",
                    "actnWebsiteSerix",
                    "actnWebsiteOA",
                    "actnuiepr",
                    "actnCreateExceptionToTestEurekaLog",
                    "actnMinimiseApp",
                    "actnMaximiseApp",
                    "actnMaximiseAllScreens",
                    "actnRunTestScript",
                    "actnTansyResearch",
                    "actnImportSuppInfo",
                    "actnExportPatientDetails",
                    "actnImportPatientDetails",
                    "actnRemovePatientsAndRecords",
                    "actnSerixServerConnectionChecker",
                    "actnQueryServerAlive",
                    "actnMaxSpace",
                    "actnSaveSerix2BetaFiles"};
// Expected on top of Always in the states where the login stub reports a user.
const TNames LoggedOn{"actnNewInternetRecord",
                      "actnopeninternet",
                      "actnViewClinicalAuditData",
                      "actnPatientSentryReport",
                      "actnUserSentryReport",
                      "actnBackupPersonalDetails",
                      "actnRestorePersonalDetailsFile",
                      "actnSaveLocalBackups",
                      "actnTestOpenAndSaveAnonymousDetails",
                      "actnTestOpenAndSaveInternetRecords",
                      "actnLoadTestInternetDatabase"};
// Expected as soon as a record is current, even a read-only one. Commands that change the record
// are in the next two sets.
const TNames Current{"actnClose",
                     "actnCloseAll",
                     "actnHeaderData",
                     "actnNewDataSheet",
                     "actnReport",
                     "actnCombinedReport",
                     "actnDailyPef",
                     "actnInterpretationInfo",
                     "actnSerialPlot",
                     "actnViewComments",
                     "actnViewOpinions",
                     "actnInterpretAll",
                     "actnListDemographics",
                     "actnListBlowDataSequential2",
                     "actnListBlowDataSequential",
                     "actnListBlowDataTabulated",
                     "actn5370v2",
                     "actnPrePostShift",
                     "actnTorqwell",
                     "actnExportPatientDetailsOpenRecords",
                     "actnAddToDatabase",
                     "actnUpdateInDatabase"};
// These also need the current record to be editable. Choosing an interpretation is the exception:
// with a window that can keep its own interpretation active, that window decides, whatever the
// record allows.
const TNames CurrentEditable{"actnChooseInterpretation", "actnAddComment", "actnAddOpinion",
                             "actnSupplementalInfo"};
// One editable record among the open ones is enough for these. The states with a single read-only
// record expect them off.
const TNames SomeEditable{"actnSetEvents", "actnAnonymise", "actnTidyStartEnd"};
// Expected in the state with three records open and absent from those with a single one.
const TNames Several{"actnPreviousRecord", "actnNextRecord", "actnChoosepatient", "actnAverageWorkplace",
                     "actnManyRecordEntry"};
const TNames ChildActive{"actnCascade", "actnMinimise", "actnRestore", "actnMaximise", "actnCloseWindow"};
const TNames ChildExists{"actnMinimiseAll", "actnArrangeIcons"};
// These need more than one child window: the states with a single child expect them off, while
// ChildActive and ChildExists are on there.
const TNames Children{"actnTileVertical", "actnTileHorizontal", "actnPrevious", "actnNext"};
const TNames Printing{"actnPrintSetup", "actnPrintPreview", "actnPrint"};

// This set and the next decide by user level what is hidden, not what the state enables. Hiding
// wins: a command whose state would enable it is expected off when its level is too low.
const TNames Advanced{"actnAddComment", "actnAddOpinion", "actnDailyPef", "actnInterpretationInfo"};
const TNames Research{"actnSaveToInternet",
                      "actnsavealltointernet",
                      "actnSupplementalInfo",
                      "actnViewComments",
                      "actnViewOpinions",
                      "actnAverageWorkplace",
                      "actnMaxSpace",
                      "actnManyRecordEntry",
                      "actnInterpretAll",
                      "actnAnonymise",
                      "actnListDemographics",
                      "actnImportSuppInfo",
                      "actnTidyStartEnd",
                      "actnListBlowDataSequential2",
                      "actnListBlowDataSequential",
                      "actnListBlowDataTabulated",
                      "actn5370v2",
                      "actnRunTestScript",
                      "actnPrePostShift",
                      "actnTorqwell",
                      "actnTansyResearch",
                      "actnTestOpenAndSaveAnonymousDetails",
                      "actnTestOpenAndSaveInternetRecords",
                      "actnLoadTestInternetDatabase",
                      "actnQueryServerAlive",
                      "actnAddToDatabase",
                      "actnUpdateInDatabase",
                      "actnShutdownSerixServer"};
// Their enabled state depends on the active child and the focused edit, so the table test checks
// just their visibility.
const TNames EditCommands{"EditCut1", "EditCopy1", "EditPaste1", "EditDelete1"};

// ---------------------------------------------------------------------------------------------------
// Stubs of the fills

template <class I> struct TModal : I {
    int shown = 0;
    // The commands take 1 as accepted. The stubs below that return 2 stand for a dialog the user
    // cancelled.
    int Execute(QWidget*) override
    {
        ++shown;
        return 1;
    }
};
// A filled slot is enough for its command to be enabled. No window is made, so this stub suits
// tests that look at the state and do not run the command.
template <class I> struct TWindowSlot : I {
    QWidget* Create() override { return nullptr; }
};
// Makes a real child window of the kind the interface names, so that commands which look for a
// view by its kind can find it.
template <class I> struct TMaker : I {
    TVornMDIChild* Create(TVornMDIFrame* frame, TSpirometryRecordContainer* record) override
    {
        auto* window = new TfCurrentSerialSpirometryRecordMDI(frame);
        SetViewWindowKinds(*window, {I::Kind});
        // A null record is allowed and leaves the window without one.
        if (record)
            window->SetRecordContainer(record);
        return window;
    }
};
struct TSheets : TMaker<IfMDE> {
    void SetEditing(TVornMDIChild*) override {}
    void ShowWeek(TVornMDIChild*, TDateTime) override {}
};
// An empty result means that nobody is logged on. Tests switch the flag through the pointer kept
// in TAllSlots.
struct TLogin : ICurrentLoginInfo {
    bool on = false;
    std::optional<TSerixLoginInfo> Get() const override
    {
        return on ? std::optional<TSerixLoginInfo>(TSerixLoginInfo{"s", "anne", "user"}) : std::nullopt;
    }
};
struct TOpen : Ifopeninternet {
    int Execute(QWidget*, QList<qint32>&) override { return 2; }
};
struct TDifferent : IfSaveAsDifferentInternetPatient {
    int Execute(QWidget*, TSpirometryRecordSaveable&, qint32) override { return 2; }
};
// Shows nothing; answers as told after its change to the result.
struct TInterpretationDialog : IfInterpretationMode {
    int answer = 1;
    QStringList shownExposures;
    std::function<void(TInterpretation&)> change;
    // Notes the exposures offered in this call, then applies the change to the result whatever the
    // answer is, like a user who edits first and decides afterwards.
    int Execute(QWidget*, const TInterpretationReadOnly& shown, TInterpretationContainer& result) override
    {
        shownExposures.clear();
        for (int i = 0; i < shown.GetWorkExposures()->GetCount(); ++i)
            shownExposures << shown.GetWorkExposures()->GetItem(i)->GetName();
        if (change)
            change(*result.GetInterpretation());
        return answer;
    }
};
struct TCommentDialog : IfEnterCommentsForDateRange {
    int answer = 1;
    QString typedAuthor;
    QStringList ranges;
    TSpirometryRecordContainer* record = nullptr;
    // Fills in the entry before returning the answer, also for a cancel, so a test can tell
    // whether the command uses the values of a cancelled dialog.
    int Execute(QWidget*, TCommentEntry& entry) override
    {
        record = entry.Record;
        // The texts are appended and never cleared, so the number of ranges is meaningful after
        // the first call only.
        for (int i = 0; i < entry.SuggestedRanges->GetCount(); ++i)
            ranges << static_cast<TVornDateRangeReadOnly*>(entry.SuggestedRanges->GetItem(i))->GetText();
        entry.Author = typedAuthor;
        entry.Comment = QStringLiteral("Holiday");
        entry.Start = EncodeDate(2024, 1, 2);
        entry.End = EncodeDate(2024, 1, 3);
        return answer;
    }
};
struct TOpinionDialog : IfEnterOpinion {
    int answer = 1;
    QString typedAuthor;
    TOpinionEntry seen;
    int Execute(QWidget*, TOpinionEntry& entry) override
    {
        // Copied before the stub writes to the entry, so seen holds what the command offered, such
        // as the author taken from the settings.
        seen = entry;
        entry.Author = typedAuthor;
        entry.Opinion = QStringLiteral("Work related");
        return answer;
    }
};
struct TUserValues : IfUserValues {
    int Execute(QWidget*, TSpirometryRecord&) override { return 1; }
};
struct THeaderDialog : IfHeaderDataEntry {
    int shown = 0;
    int EditRecord(QWidget*, TSpirometryRecordContainer&, const QString&) override
    {
        ++shown;
        return 1;
    }
};
struct TAnonymous : Ifanonymouspatientdetails {
    int Execute(QWidget*, qint32) override { return 1; }
};
struct TChooseAnonymous : Ifchoosepatientanonymousdetails {
    int Execute(QWidget*, qint32) override { return 1; }
};
struct TRecordList : Ifrecordlist {
    IRecordList* Take() override { return nullptr; }
    void Release(IRecordList*) override {}
};
struct TEncrypt : Ifencryptdetails {
    int Execute(QWidget*, const QString&, QString&, QString&) override { return 2; }
};
struct TManyEntry : IfAllPatientHeaderDataEntry {
    int Execute(QWidget*) override { return 1; }
};
struct TImportSupp : IfImportSuppInfo {
    int Execute(QWidget*) override { return 1; }
};
struct TSerix2Setup : Ifsaveserix2filessetup {
    int Execute(QWidget*, QString&) override { return 2; }
};
struct TSerix2Files : Ifsaveserix2files {
    void Execute(QWidget*, const QString&) override {}
};

// Every slot the commands use, filled for the lifetime of the object.
struct TAllSlots {
    template <class I, class S = I> std::shared_ptr<S> Fill()
    {
        auto service = std::make_shared<S>();
        held.push_back(std::make_shared<TScopedService<I>>(service));
        return service;
    }
    TAllSlots()
    {
        login = Fill<ICurrentLoginInfo, TLogin>();
        interpretation = Fill<IfInterpretationMode, TInterpretationDialog>();
        comments = Fill<IfEnterCommentsForDateRange, TCommentDialog>();
        opinions = Fill<IfEnterOpinion, TOpinionDialog>();
        header = Fill<IfHeaderDataEntry, THeaderDialog>();
        Fill<Ifopeninternet, TOpen>();
        Fill<IfSaveAsDifferentInternetPatient, TDifferent>();
        Fill<IfUserValues, TUserValues>();
        Fill<IfMDE, TSheets>();
        Fill<IfSerixReport, TMaker<IfSerixReport>>();
        Fill<IfSerixReportCombined, TMaker<IfSerixReportCombined>>();
        Fill<IMaxMinMeanGraph, TMaker<IMaxMinMeanGraph>>();
        Fill<IfSerialPlot, TMaker<IfSerialPlot>>();
        Fill<IfViewComments, TMaker<IfViewComments>>();
        Fill<IfViewOpinions, TMaker<IfViewOpinions>>();
        Fill<IFAverageWorkplace, TMaker<IFAverageWorkplace>>();
        Fill<Ifanonymouspatientdetails, TAnonymous>();
        Fill<Ifchoosepatientanonymousdetails, TChooseAnonymous>();
        Fill<IfSentryReportPatient, TWindowSlot<IfSentryReportPatient>>();
        Fill<IfSentryReportUser, TWindowSlot<IfSentryReportUser>>();
        Fill<Iftestopenandsavemessages, TWindowSlot<Iftestopenandsavemessages>>();
        Fill<Iftestgetandsetanonymousdata, TWindowSlot<Iftestgetandsetanonymousdata>>();
        Fill<Ifrecordlist, TRecordList>();
        Fill<Ifencryptdetails, TEncrypt>();
        Fill<IfAllPatientHeaderDataEntry, TManyEntry>();
        Fill<IfImportSuppInfo, TImportSupp>();
        Fill<Ifsaveserix2filessetup, TSerix2Setup>();
        Fill<Ifsaveserix2files, TSerix2Files>();
        Fill<Ifrestorepersonaldetails, TModal<Ifrestorepersonaldetails>>();
        Fill<Ifsavelocalbackups, TModal<Ifsavelocalbackups>>();
        Fill<Iftestloadtest, TModal<Iftestloadtest>>();
        Fill<Ifexportpatientdetails, TModal<Ifexportpatientdetails>>();
        Fill<IfExportPatientDetailsOpenRecords, TModal<IfExportPatientDetailsOpenRecords>>();
        Fill<Ifimportpatientdetails, TModal<Ifimportpatientdetails>>();
        Fill<Ifdeleteinternetpatientsandrecords, TModal<Ifdeleteinternetpatientsandrecords>>();
        Fill<IfSerixServerConnectionChecker, TModal<IfSerixServerConnectionChecker>>();
        Fill<IfSetEventOptions, TFakeSetEventOptions>();
        Fill<IdmCorvaneDBv2, TFakeCorvaneDB>();
        Fill<ISerixServerCalls, ISerixServerCalls>();
    }
    std::vector<std::shared_ptr<void>> held;
    std::shared_ptr<TLogin> login;
    std::shared_ptr<TInterpretationDialog> interpretation;
    std::shared_ptr<TCommentDialog> comments;
    std::shared_ptr<TOpinionDialog> opinions;
    std::shared_ptr<THeaderDialog> header;
};

// ---------------------------------------------------------------------------------------------------
// Stub child windows

class TPrintableWindow : public TfCurrentSerialSpirometryRecordMDI
{
public:
    // The print commands are expected only with an active window that says it can print.
    explicit TPrintableWindow(TVornMDIFrame* frame) : TfCurrentSerialSpirometryRecordMDI(frame)
    {
        SetCanPrint(true);
    }
};

// A window of a server patient and not of an open record. While it is active the patient
// demographics command is expected off, although a record is current.
class TPatientWindow : public TVornMDIChild, public ICurrentSerialSpirometryInternetPatientMDI
{
public:
    explicit TPatientWindow(TVornMDIFrame* frame) : TVornMDIChild(frame) {}
    qint32 GetInternetPatientID() const override { return 7; }
};

// Its answer is fixed at construction, so one test state can have a window that keeps its own
// interpretation and another a window that could but does not.
class TKeepsWindow : public TfCurrentSerialSpirometryRecordKeepsInterpretationMDI
{
public:
    TKeepsWindow(TVornMDIFrame* frame, bool keeps)
        : TfCurrentSerialSpirometryRecordKeepsInterpretationMDI(frame), FKeeps(keeps)
    {
    }
    bool KeepsOwnInterpretation() const override { return FKeeps; }

private:
    bool FKeeps;
};

// Holds a line edit; takes the edit commands given, and notes every command it is told of with what the
// main window's state was at that moment.
class TEditingChild : public TVornMDIChild
{
public:
    TEditingChild(TVornMDIFrame* frame, TNames takes) : TVornMDIChild(frame), FTakes(std::move(takes))
    {
        edit = new QLineEdit(this);
        // The edit becomes the central widget if the child is a QMainWindow and goes into a layout
        // otherwise. Either way it fills the window and can take the focus.
        if (auto* window = qobject_cast<QMainWindow*>(this))
            window->setCentralWidget(edit);
        else
            (new QVBoxLayout(this))->addWidget(edit);
    }
    // True means that this child has settled the state itself, even when it switched the action
    // off. False passes the question on to the focused edit.
    bool UpdateAction(QAction* action) override
    {
        if (!FTakes.contains(action->objectName()))
            return false;
        action->setEnabled(answerEnabled);
        return true;
    }
    // The same rule for running: a command that is not taken is left to the focused edit and is
    // not noted in executed.
    bool ExecuteAction(QAction* action) override
    {
        if (!FTakes.contains(action->objectName()))
            return false;
        executed << action->objectName();
        return true;
    }
    // Calls noteState at this very moment, so the entry shows the state before the command has had
    // an effect. With no function set, just the name and a space are noted.
    void BeforeCommand(QAction* action) override
    {
        before << action->objectName() + " " + (noteState ? noteState() : QString());
    }
    QLineEdit* edit;
    bool answerEnabled = true;
    QStringList executed;
    QStringList before;
    std::function<QString()> noteState;

private:
    TNames FTakes;
};

class MainCommandsTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The options are shared by the whole process, and tests change the level and the user
        // name, so both are set to known values before every test.
        SerixOptions().SetUIMode(uimBasic);
        ProgramOptions().SetExcelVersion(1);
        ProgramOptions().SetUserName(QStringLiteral("Dr Old"));
        controller = std::make_unique<TFileController>();
        controller->SetRecordCloser(&closer);
        // The list of recent files lives in the temporary folder, which keeps the tests away from
        // the list of whoever runs them.
        form = std::make_unique<TMainForm>(std::make_shared<TMRUSettings>(dir.filePath("mru.ini")));
        controller->AddListener(form.get());
    }
    void TearDown() override
    {
        // Released in the reverse order of SetUp: the form first, while the controller it works
        // with still exists.
        form.reset();
        controller.reset();
        SerixOptions().SetUIMode(uimBasic);
    }

    TSpirometryRecordContainer* Add(const QString& name, bool inUse = true, bool onServer = false)
    {
        // A server record gets record id 11 and patient id 7, a local one -1 for both. The file
        // path lies in the temporary folder, but nothing is written there until a command saves.
        auto record = MakeRecord({.fileName = dir.filePath(name + ".SXF"),
                                  .patientID = QString(),
                                  .fullName = name,
                                  .onServer = onServer,
                                  .serverRecordID = onServer ? 11 : -1,
                                  .serverPatientID = onServer ? 7 : -1});
        TSpirometryRecordContainer* added = record.get();
        controller->AddRecord(std::move(record), inUse);
        controller->ListenToAllRecords();
        // Tells the form, as a listener, about the new record, so that its own list and the
        // current record follow.
        controller->Changed();
        return added;
    }
    // Searches by object name, which can differ from the member's name. An unknown name gives
    // null.
    QAction* Command(const QString& name) const { return form->findChild<QAction*>(name); }
    // Null is turned into "none", so a missing current record shows up as a failed comparison and
    // not as a crash.
    QString NameOf(const TSpirometryRecordContainer* record) const
    {
        return record ? record->GetRecordReadOnly()->GetDemographic()->GetFullName() : QStringLiteral("none");
    }
    // Focus and shortcuts need an active window, so tests that send keys or use the focused edit
    // call this first.
    void ShowActive()
    {
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    QTemporaryDir dir;
    TRecordingCloser closer;
    TAnsweringBoxes boxes;
    std::unique_ptr<TFileController> controller;
    std::unique_ptr<TMainForm> form;
};

TEST_F(MainCommandsTest, EveryCommandIsEnabledAndShownByItsRule)
{
    TAllSlots fills;
    // A row names the user level, builds its records and windows in make, and lists what should
    // then be enabled, before the hidden commands are taken away.
    struct TState {
        const char* name;
        TUserInterfaceMode level;
        std::function<void(MainCommandsTest&, TAllSlots&)> make;
        TNames enabled;
    };
    const TState states[] = {
        {"nothing open", uimBasic, [](MainCommandsTest&, TAllSlots&) {}, Always},
        {"one changed record", uimResearch,
         [](MainCommandsTest& t, TAllSlots&) { t.Add("A")->GetRecord()->SetNeedsSaving(true); },
         Always + Current + CurrentEditable + SomeEditable + TNames{"actnSave", "actnSaveAll"}},
        {"one read-only changed record, logged on", uimAdvanced,
         [](MainCommandsTest& t, TAllSlots& s) {
             s.login->on = true;
             TSpirometryRecord* record = t.Add("A")->GetRecord();
             record->SetNeedsSaving(true);
             // Read-only outweighs the pending change: the expected set has neither actnSave nor
             // actnSaveAll, nor the commands that edit.
             record->SetReadOnly(true);
         },
         Always + LoggedOn + Current + TNames{"actnsavealltointernet"}},
        {"three records, logged on, two windows, a printable record window active", uimResearch,
         [](MainCommandsTest& t, TAllSlots& s) {
             s.login->on = true;
             t.Add("A", true, true);
             t.Add("B")->GetRecord()->SetNeedsSaving(true);
             t.Add("C");
             // A becomes current and has no changes, while B has. That is why actnSaveAll is
             // expected here and actnSave is not.
             t.form->SelectRecord(0);
             (new TfCurrentSerialSpirometryRecordMDI(t.form.get()))->show();
             auto* active = new TPrintableWindow(t.form.get());
             active->show();
             // The active child is set explicitly, because the print commands depend on which of
             // the two windows it is.
             t.form->GetMdiArea()->setActiveSubWindow(active->GetSubWindow());
         },
         Always + LoggedOn + Current + CurrentEditable + SomeEditable + Several + ChildActive + ChildExists +
             Children + Printing +
             TNames{"actnSaveAll", "actnSaveToInternet", "actnsavealltointernet",
                    "actnSaveToDifferentInternetPatient"}},
        {"one record, a server-patient window active", uimBasic,
         [](MainCommandsTest& t, TAllSlots&) {
             // Sums and differences of sets are worked out from left to right, so the subtraction
             // at the end takes actnHeaderData out of the whole sum, where Current had brought it
             // in.
             t.Add("A");
             auto* window = new TPatientWindow(t.form.get());
             window->show();
             t.form->GetMdiArea()->setActiveSubWindow(window->GetSubWindow());
         },
         Always + Current + CurrentEditable + SomeEditable + ChildActive + ChildExists -
             TNames{"actnHeaderData"}},
        {"a read-only record, the active window keeps its own interpretation", uimResearch,
         [](MainCommandsTest& t, TAllSlots&) {
             // The record cannot be edited, yet choosing an interpretation is expected on, because
             // the choice would go to the window's own interpretation.
             t.Add("A")->GetRecord()->SetReadOnly(true);
             auto* window = new TKeepsWindow(t.form.get(), true);
             window->show();
             t.form->GetMdiArea()->setActiveSubWindow(window->GetSubWindow());
         },
         Always + Current + ChildActive + ChildExists + TNames{"actnChooseInterpretation"}},
        {"an editable record, the active window could keep its own but does not", uimAdvanced,
         [](MainCommandsTest& t, TAllSlots&) {
             t.Add("A");
             // The opposite of the state above: the record is editable, but the active window says
             // no, so choosing an interpretation is taken out of the set.
             auto* window = new TKeepsWindow(t.form.get(), false);
             window->show();
             t.form->GetMdiArea()->setActiveSubWindow(window->GetSubWindow());
         },
         Always + Current + CurrentEditable + SomeEditable + ChildActive + ChildExists -
             TNames{"actnChooseInterpretation"}},
    };
    for (const TState& state : states) {
        SCOPED_TRACE(state.name);
        fills.login->on = false;
        // A new form for each state means that no child window of the previous state is left. It
        // has to be registered again, since SetUp registered only the first form.
        form = std::make_unique<TMainForm>(std::make_shared<TMRUSettings>(dir.filePath("mru.ini")));
        controller->CloseAll();
        controller->AddListener(form.get());
        SerixOptions().SetUIMode(state.level);
        state.make(*this, fills);
        form->UpdateActions();

        // The EPR block shows in EPR mode only.
        TNames hidden{"actnShutdownSerixServer", "actnOpenEPR", "actnAddHistoricalRecordToEPR"};
        // The levels rise from basic through advanced to research. At basic both sets are hidden,
        // at advanced only Research, and at research neither.
        if (state.level < uimResearch)
            hidden += Research;
        if (state.level < uimAdvanced)
            hidden += Advanced;
        // This command is in Always, but it is hidden while nobody is logged on and is then
        // expected off as well.
        if (!fills.login->on)
            hidden += TNames{"actnSaveSerix2BetaFiles"};
        int checked = 0;
        for (QAction* action : form->findChildren<QAction*>()) {
            const QString name = action->objectName();
            // Takes the form's own actions whose names start with actn or Edit. The && binds
            // before the ||, so an action with another parent is skipped whatever its name. This
            // leaves out the actions that Qt makes for menus and submenus.
            if (action->parent() != form.get() || !name.startsWith("actn") && !name.startsWith("Edit"))
                continue;
            ++checked;
            EXPECT_EQ(action->isVisible(), !hidden.contains(name)) << name.toStdString();
            // A hidden action is off as well, so that its shortcut does nothing.
            if (!EditCommands.contains(name))
                EXPECT_EQ(action->isEnabled(), state.enabled.contains(name) && !hidden.contains(name))
                    << name.toStdString();
        }
        // Without this bound the loop would pass unnoticed if the filter matched nothing, for
        // instance after a change of the object names.
        EXPECT_GT(checked, 90);
        // What is hidden is not in the menus either.
        for (QMenu* menu : {form->mnuFile, form->mnuEdit, form->mnuView, form->mnuTools, form->mnuWindow})
            for (QAction* action : menu->actions()) {
                if (hidden.contains(action->objectName()))
                    EXPECT_FALSE(action->isVisible()) << action->objectName().toStdString();
            }
        controller->CloseAll();
    }
}

TEST_F(MainCommandsTest, WithoutTheirSlotsTheCommandsOfWindowsAndDialogsAreOff)
{
    // The highest level and two records are used so that neither hiding nor too few records can be
    // the reason for a command being off; what remains is the empty slot.
    SerixOptions().SetUIMode(uimResearch);
    Add("A");
    Add("B");
    form->UpdateActions();
    for (const char* name : {"actnopeninternet",
                             "actnChooseInterpretation",
                             "actnAddComment",
                             "actnAddOpinion",
                             "actnSupplementalInfo",
                             "actnHeaderData",
                             "actnNewDataSheet",
                             "actnReport",
                             "actnCombinedReport",
                             "actnDailyPef",
                             "actnSerialPlot",
                             "actnViewComments",
                             "actnViewOpinions",
                             "actnAverageWorkplace",
                             "actnChoosepatient",
                             "actnSetEvents",
                             "actnManyRecordEntry",
                             "actnInterpretAll",
                             "actnImportSuppInfo",
                             "actn5370v2",
                             "actnExportPatientDetails",
                             "actnImportPatientDetails",
                             "actnRemovePatientsAndRecords",
                             "actnSerixServerConnectionChecker",
                             "actnQueryServerAlive"})
        EXPECT_FALSE(Command(name)->isEnabled()) << name;
    // Without the server client nobody is logged on.
    for (const char* name : {"actnNewInternetRecord", "actnBackupPersonalDetails", "actnsavealltointernet"})
        EXPECT_FALSE(Command(name)->isEnabled()) << name;
    // What needs no slot stays on.
    for (const char* name :
         {"actnInterpretationInfo", "actnPreviousRecord", "actnAnonymise", "actnTidyStartEnd"})
        EXPECT_TRUE(Command(name)->isEnabled()) << name;
}

TEST_F(MainCommandsTest, TheMenusAndTheToolBarKeepTheirOrder)
{
    SerixOptions().SetUIMode(uimResearch);
    form->UpdateActions();
    // Separators become "-", so their places are compared too. Hidden entries are also in the
    // list, and the ampersands of the texts count in the comparison.
    auto texts = [](const QList<QAction*>& actions) {
        QStringList list;
        for (QAction* action : actions)
            list << (action->isSeparator() ? QStringLiteral("-") : action->text());
        return list;
    };
    EXPECT_EQ(texts(form->mnuFile->actions()), (QStringList{"N&ew Record",
                                                            "&Reopen",
                                                            "&Open",
                                                            "&Close",
                                                            "Clos&e All",
                                                            "&Save",
                                                            "Save A&ll",
                                                            "Save To Serix Server",
                                                            "Save All To Serix Server",
                                                            "Save to Different Patient",
                                                            "-",
                                                            "Open From EPR",
                                                            "Add Historical Record to EPR",
                                                            "-",
                                                            "Lo&g On to the Serix Server",
                                                            "-",
                                                            "Pr&int Setup",
                                                            "&Print PreView",
                                                            "Prin&t",
                                                            "-",
                                                            "E&xit"}));
    EXPECT_EQ(
        texts(form->mnuEdit->actions()),
        (QStringList{"Cu&t", "&Copy", "&Paste", "&Delete", "-", "C&hoose \"Interpretation\"",
                     "Add &Exclusion / Comment", "Add Op&inion", "&Supplemental Information", "&Options"}));
    EXPECT_EQ(
        texts(form->mnuView->actions()),
        (QStringList{"&Patient Demographics", "Data &Sheet", "Serix &Report", "Serix Combined Report", "-",
                     "Serix Audit Patient Data", "Serix A&udit Patient Report", "Serix Audi&t Center Report",
                     "-", "&Daily Graph", "&Interpretation Information", "S&erial Plot",
                     "Ex&clusions / Comments", "&Opinions", "Dai&ly Workplace Graph", "&Full Screen"}));
    const QStringList tools = texts(form->mnuTools->actions());
    // The list is checked in parts, with positions counted from 0 and separators included: mid(13,
    // 5) covers positions 13 to 17 and mid(25, 3) covers 25 to 27. The fixed size makes sure that
    // the last entry is at position 30.
    ASSERT_EQ(tools.size(), 31);
    EXPECT_EQ(tools.mid(13, 5),
              (QStringList{"Create Corvane 5370 v&2 Database", "Run &Test Script", "&Pre Post Shift Readings",
                           "Torqwell Spreadsheet", "C&ustom Research"}));
    EXPECT_EQ(tools.mid(25, 3),
              (QStringList{"Delete Patients / Records", "Add to &Database", "Update in &Database"}));
    EXPECT_EQ(tools.last(), "Shutdown Serix Server");
    EXPECT_EQ(texts(form->mnuHelp->actions()),
              (QStringList{"&Contents", "&About", "-", "Serix Website - &Home",
                           "Serix Website - &Serix program section",
                           "Serix Website - Occupational asthma section"}));
    EXPECT_EQ(texts(form->tbMain->actions()), (QStringList{"N&ew Record",
                                                           "&Open",
                                                           "&Save",
                                                           "-",
                                                           "Cu&t",
                                                           "&Copy",
                                                           "&Paste",
                                                           "-",
                                                           "&Patient Demographics",
                                                           "Data &Sheet",
                                                           "Serix &Report",
                                                           "C&hoose \"Interpretation\"",
                                                           "-",
                                                           "Serix Audit Patient Data",
                                                           "Serix A&udit Patient Report",
                                                           "Serix Audi&t Center Report",
                                                           "-",
                                                           "&Print PreView",
                                                           "Prin&t",
                                                           "-",
                                                           "&Contents",
                                                           "-",
                                                           "Previo&us Patient",
                                                           "Ne&xt Patient"}));
    // The tool bar shows icons without text, so an action without an icon would be a blank button.
    for (QAction* action : form->tbMain->actions())
        if (!action->isSeparator())
            EXPECT_FALSE(action->icon().isNull()) << action->objectName().toStdString();
    EXPECT_EQ(form->tbMain->toolButtonStyle(), Qt::ToolButtonIconOnly);
    // The two window commands in no menu are the window's own.
    EXPECT_TRUE(form->actions().contains(form->Action1));
    // The member and its object name differ, so a lookup by name has to use actnuiepr.
    EXPECT_EQ(form->Action1->objectName(), "actnuiepr");
    EXPECT_EQ(form->Action1->shortcut(), QKeySequence("Ctrl+Alt+E"));
    EXPECT_EQ(form->actnCreateExceptionToTestEurekaLog->shortcut(), QKeySequence("Ctrl+Alt+L"));
    EXPECT_EQ(form->actnRunTestScript->shortcut(), QKeySequence("Ctrl+Alt+T"));
}

// In EPR mode with the EPR connected: a record the EPR takes is closed; a refusal is shown and the record
// stays open.
TEST_F(MainCommandsTest, AddHistoricalRecordToEPRClosesWhatTheEPRTookAndShowsARefusal)
{
    auto epr = std::make_shared<TFakeEPR>();
    // The slot must be filled before ConnectEPR below, which connects through it.
    TScopedService<IdmEPR> slot(epr);
    ProgramOptions().SetUse(true);
    ProgramOptions().ConnectEPR();
    ASSERT_TRUE(ProgramOptions().GetEPRConnected());
    QAction* command = Command("actnAddHistoricalRecordToEPR");

    TSpirometryRecordContainer* readOnly = Add("R");
    // A read-only record leaves the command visible but off, so the two properties are checked
    // separately.
    readOnly->GetRecord()->SetReadOnly(true);
    form->UpdateActions();
    EXPECT_TRUE(command->isVisible());
    EXPECT_FALSE(command->isEnabled());
    controller->CloseAll();

    TSpirometryRecordContainer* record = Add("A");
    form->UpdateActions();
    ASSERT_TRUE(command->isEnabled());
    bool busy = false;
    // Runs in the middle of the command, which is the moment to see whether the form is disabled
    // or a wait cursor is set. For a wrong record it returns false, and the message expected below
    // would then be missing.
    epr->OnAddRecord = [&](TSpirometryRecordContainer& r) -> bool {
        busy = !form->isEnabled() || QApplication::overrideCursor() != nullptr;
        if (&r != record)
            return false;
        // The exception's text is expected in the box exactly as thrown, with nothing added.
        // Afterwards the record is still current and the form is enabled again.
        throw Exception(QStringLiteral("A record with this filename is already in the database"));
    };
    boxes.texts.clear();
    command->trigger();
    EXPECT_TRUE(busy);
    EXPECT_EQ(boxes.texts, QStringList{"A record with this filename is already in the database"});
    EXPECT_EQ(form->GetCurrentRecord(), record);
    EXPECT_TRUE(form->isEnabled());

    // Now the EPR takes the record, so the command closes it. The pointer record must not be used
    // after the trigger.
    epr->OnAddRecord = [&](TSpirometryRecordContainer&) { return true; };
    boxes.texts.clear();
    command->trigger();
    EXPECT_TRUE(boxes.texts.isEmpty());
    EXPECT_EQ(form->GetCurrentRecord(), nullptr);
    EXPECT_EQ(form->GetRecordCount(), 0);
    // The options outlive the test, so the use of the EPR is switched off again and ConnectEPR
    // brings the connection into line while the slot is still filled.
    ProgramOptions().SetUse(false);
    ProgramOptions().ConnectEPR();
}

TEST_F(MainCommandsTest, PreviousAndNextPatientGoRound)
{
    Add("A");
    Add("B");
    Add("C");
    // Starting from A, the first of three, the previous command wraps to C, and the next command
    // then wraps from C back to A.
    form->SelectRecord(0);
    form->UpdateActions();
    form->actnPreviousRecord->trigger();
    EXPECT_EQ(NameOf(form->GetCurrentRecord()), "C");
    form->actnNextRecord->trigger();
    EXPECT_EQ(NameOf(form->GetCurrentRecord()), "A");
    form->actnNextRecord->trigger();
    EXPECT_EQ(NameOf(form->GetCurrentRecord()), "B");
}

TEST_F(MainCommandsTest, TheAuthorIsKeptOnCancelOfAnOpinionButNotOfAComment)
{
    TAllSlots fills;
    SerixOptions().SetUIMode(uimAdvanced);
    TSpirometryRecordContainer* record = Add("A");
    form->UpdateActions();

    // The dialog is cancelled after a name was typed. No opinion is added, but the typed name
    // still replaces "Dr Old" in the settings.
    fills.opinions->answer = 2;
    fills.opinions->typedAuthor = "Dr Cancel";
    form->actnAddOpinion->trigger();
    EXPECT_EQ(fills.opinions->seen.Caption, "Add Opinion");
    EXPECT_EQ(fills.opinions->seen.Label, "Opinion:");
    EXPECT_EQ(fills.opinions->seen.Author, "Dr Old");
    EXPECT_EQ(fills.opinions->seen.Score, 6);
    EXPECT_EQ(record->GetRecordReadOnly()->GetOpinions()->GetCount(), 0);
    EXPECT_EQ(ProgramOptions().GetUserName(), "Dr Cancel");

    fills.opinions->answer = 1;
    fills.opinions->typedAuthor = "Dr Yes";
    form->actnAddOpinion->trigger();
    EXPECT_EQ(record->GetRecordReadOnly()->GetOpinions()->GetCount(), 1);
    EXPECT_EQ(ProgramOptions().GetUserName(), "Dr Yes");

    // The same cancel in the comment dialog leaves the settings alone: the name is still "Dr Yes"
    // from the accepted opinion.
    fills.comments->answer = 2;
    fills.comments->typedAuthor = "Dr Comment";
    form->actnAddComment->trigger();
    EXPECT_EQ(ProgramOptions().GetUserName(), "Dr Yes");
    EXPECT_EQ(record->GetRecordReadOnly()->GetComments()->GetCount(), 0);
    // One range is offered, the whole record. The test record runs from 1 to 10 January, which
    // gives the text below.
    ASSERT_EQ(fills.comments->ranges.size(), 1);
    EXPECT_EQ(fills.comments->ranges.first(), "Whole Record (1st to the 10th of January)");
    EXPECT_EQ(fills.comments->record, record);

    // The stub still types "Dr Comment" from the cancelled call. Accepted this time, the name is
    // stored and the comment added.
    fills.comments->answer = 1;
    form->actnAddComment->trigger();
    EXPECT_EQ(ProgramOptions().GetUserName(), "Dr Comment");
    EXPECT_EQ(record->GetRecordReadOnly()->GetComments()->GetCount(), 1);
}

TEST_F(MainCommandsTest, CloseAllWithNoClosesEveryRecordAndWindowUnsaved)
{
    // Answers No to the question about saving. Of the two records only A has changes, so the
    // question is expected once.
    boxes.answer = IDNO;
    Add("A")->GetRecord()->SetNeedsSaving(true);
    Add("B");
    (new TfCurrentSerialSpirometryRecordMDI(form.get()))->show();
    (new TPatientWindow(form.get()))->show();
    form->UpdateActions();
    form->actnCloseAll->trigger();
    // Lets the closing windows finish what they have queued before the open children are counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(controller->GetTotalCount(), 0);
    EXPECT_TRUE(form->GetOpenChildren().isEmpty());
    EXPECT_EQ(boxes.captions, QStringList{TCloseQueryTexts::SaveCaption()});
    EXPECT_FALSE(QFile::exists(dir.filePath("A.SXF")));
}

TEST_F(MainCommandsTest, PatientDemographicsWithNothingOpenShowsTheMessageAndNoDialog)
{
    TAllSlots fills;
    // Called directly and not through the action, because the action is off while nothing is open
    // and the message could not be reached that way.
    form->actnHeaderDataExecute();
    EXPECT_EQ(boxes.texts, QStringList{TFileController::NotLoadedText()});
    EXPECT_EQ(fills.header->shown, 0);
    Add("A");
    form->actnHeaderDataExecute();
    EXPECT_EQ(fills.header->shown, 1);
}

TEST_F(MainCommandsTest, InterpretAllSetsEveryEditableRecordAndSaysWhatItLeft)
{
    TAllSlots fills;
    SerixOptions().SetUIMode(uimResearch);
    TSpirometryRecordContainer* a = Add("A");
    TSpirometryRecordContainer* b = Add("B");
    TSpirometryRecordContainer* c = Add("C");
    auto exposures = [](TSpirometryRecordContainer* record) {
        return record->GetRecord()->GetDemographic()->GetInterpretation()->GetWorkExposures();
    };
    // "Bakery" and "bakery" are merged without regard to case and keep the spelling met first. The
    // dialog is therefore offered three names: the unknown exposure, Bakery and Office.
    exposures(a)->AddWorkExposure("Bakery", true, 0);
    exposures(b)->AddWorkExposure("bakery", true, 0);
    exposures(b)->AddWorkExposure("Office", true, 0);
    c->GetRecord()->SetReadOnly(true);
    const T3S before = c->GetRecordReadOnly()->GetDemographic()->GetInterpretation()->GetLinear();
    // Picks a value that C does not have: No if it was Yes, and Yes for any other value. Otherwise
    // C being left alone would look the same as C being set.
    const T3S chosen = before == T3SYes ? T3SNo : T3SYes;
    // The value is captured by copy. The stub applies it to the dialog's result, from which the
    // command has to carry it over to the records.
    fills.interpretation->change = [chosen](TInterpretation& settings) { settings.SetLinear(chosen); };
    form->UpdateActions();
    form->actnInterpretAll->trigger();
    EXPECT_EQ(fills.interpretation->shownExposures, (QStringList{"Unknown Exposure", "Bakery", "Office"}));
    EXPECT_EQ(a->GetRecordReadOnly()->GetDemographic()->GetInterpretation()->GetLinear(), chosen);
    EXPECT_EQ(b->GetRecordReadOnly()->GetDemographic()->GetInterpretation()->GetLinear(), chosen);
    EXPECT_EQ(c->GetRecordReadOnly()->GetDemographic()->GetInterpretation()->GetLinear(), before);
    // The count is back at zero, so a held update does not stay behind after the records have been
    // changed.
    EXPECT_EQ(controller->GetUpdateCount(), 0);
    EXPECT_EQ(boxes.texts,
              QStringList{"Interpretation set for all open files. Read-only records were left unchanged."});
}

TEST_F(MainCommandsTest, AnonymiseGivesEachPatientOneAliasAndLeavesReadOnlyRecords)
{
    SerixOptions().SetUIMode(uimResearch);
    // B is added first and in use, A second and not in use. A still gets 001, so the numbers
    // follow the sorted list of all records and neither the order of adding nor the list box.
    TSpirometryRecordContainer* b = Add("B", true);
    TSpirometryRecordContainer* a = Add("A", false);
    TSpirometryRecordContainer* c = Add("C", true);
    // C is passed over without using up a number, and the message afterwards says that it was
    // left.
    c->GetRecord()->SetReadOnly(true);
    form->UpdateActions();
    form->actnAnonymise->trigger();
    EXPECT_EQ(a->GetRecordReadOnly()->GetDemographic()->GetFirstName(), "Anom001");
    EXPECT_EQ(b->GetRecordReadOnly()->GetDemographic()->GetFirstName(), "Anom002");
    EXPECT_EQ(c->GetRecordReadOnly()->GetDemographic()->GetFullName(), "C");
    EXPECT_EQ(boxes.texts, QStringList{"Read-only records were left unchanged."});
}

TEST_F(MainCommandsTest, EditCommandsAskTheActiveChildFirstThenTheFocusedEdit)
{
    ShowActive();
    // This child takes Copy and nothing else, so Copy is answered by the child while Cut has to go
    // on to its line edit.
    auto* taking = new TEditingChild(form.get(), TNames{"EditCopy1"});
    taking->show();
    form->GetMdiArea()->setActiveSubWindow(taking->GetSubWindow());
    taking->edit->setText("abcdef");
    taking->edit->setFocus();
    taking->edit->setSelection(0, 3);
    // A marker: if Copy reached the line edit as well, the clipboard would hold "abc" afterwards
    // and not "clip".
    QGuiApplication::clipboard()->setText("clip");

    // The edit has a selection and could copy, but the child says no and its answer stands.
    // Opening the menu is what asks for the states again, so the signal is sent by hand.
    taking->answerEnabled = false;
    emit form->mnuEdit->aboutToShow();
    EXPECT_FALSE(form->EditCopy1->isEnabled());
    taking->answerEnabled = true;
    emit form->mnuEdit->aboutToShow();
    EXPECT_TRUE(form->EditCopy1->isEnabled());
    form->EditCopy1->trigger();
    EXPECT_EQ(taking->executed, QStringList{"EditCopy1"});
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "clip");
    // Cut it leaves to the line edit.
    EXPECT_TRUE(form->EditCut1->isEnabled());
    form->EditCut1->trigger();
    EXPECT_EQ(taking->edit->text(), "def");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "abc");

    // Takes no command, so from here on the focused line edit decides and carries out the work.
    auto* leaving = new TEditingChild(form.get(), TNames{});
    leaving->show();
    form->GetMdiArea()->setActiveSubWindow(leaving->GetSubWindow());
    leaving->edit->setText("12345");
    leaving->edit->setFocus();
    // Two characters from position 1 of "12345" are "23". Copy puts them on the clipboard, Delete
    // leaves "145", and Paste at position 1 restores "12345".
    leaving->edit->setSelection(1, 2);
    form->UpdateActions();
    for (const char* name : {"EditCut1", "EditCopy1", "EditPaste1", "EditDelete1"})
        EXPECT_TRUE(Command(name)->isEnabled()) << name;
    form->EditCopy1->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "23");
    form->EditDelete1->trigger();
    EXPECT_EQ(leaving->edit->text(), "145");
    leaving->edit->setCursorPosition(1);
    form->EditPaste1->trigger();
    EXPECT_EQ(leaving->edit->text(), "12345");
    // A read-only edit with a selection can still be copied from, but not cut, pasted into or
    // deleted from. Once the selection is dropped, Copy goes off too.
    leaving->edit->setReadOnly(true);
    leaving->edit->selectAll();
    form->UpdateActions();
    EXPECT_FALSE(form->EditCut1->isEnabled());
    EXPECT_TRUE(form->EditCopy1->isEnabled());
    EXPECT_FALSE(form->EditPaste1->isEnabled());
    EXPECT_FALSE(form->EditDelete1->isEnabled());
    leaving->edit->deselect();
    form->UpdateActions();
    EXPECT_FALSE(form->EditCopy1->isEnabled());
    EXPECT_TRUE(leaving->executed.isEmpty());
}

TEST_F(MainCommandsTest, EveryCommandIsToldToTheChildrenBeforeItRuns)
{
    ShowActive();
    Add("A");
    Add("B");
    auto* child = new TEditingChild(form.get(), TNames{});
    // Reports the current record and the switch when asked. If the child were told after the
    // command had run, the names and the switch below would be one step further on.
    child->noteState = [this] { return NameOf(form->GetCurrentRecord()) + (EPRSwitch() ? " on" : " off"); };
    child->show();
    child->setFocus();
    // EPRSwitch gives access to a value that outlasts the test, so the old value is remembered
    // here and written back at the end.
    const bool switchBefore = EPRSwitch();
    form->UpdateActions();
    // From the menu, by its shortcut, and a window command in no menu.
    form->mnuView->aboutToShow();
    // With two records, previous goes from A to B and next, by Ctrl+W, back to A. The notes
    // therefore read A, B and A, each taken before its command acted.
    form->actnPreviousRecord->trigger();
    QTest::keyClick(form.get(), Qt::Key_W, Qt::ControlModifier);
    QTest::keyClick(form.get(), Qt::Key_E, Qt::ControlModifier | Qt::AltModifier);
    const QString on = switchBefore ? " on" : " off";
    EXPECT_EQ(child->before,
              (QStringList{"actnPreviousRecord A" + on, "actnNextRecord B" + on, "actnuiepr A" + on}));
    EXPECT_EQ(EPRSwitch(), !switchBefore);
    EPRSwitch() = switchBefore;
}

TEST_F(MainCommandsTest, SaveAndSaveAllWriteTheChangedRecordsToTheirFiles)
{
    TSpirometryRecordContainer* a = Add("A");
    TSpirometryRecordContainer* b = Add("B");
    Add("C");
    a->GetRecord()->SetNeedsSaving(true);
    // A is made current because actnSave deals with the current record, while actnSaveAll covers
    // the changed ones.
    form->SelectRecord(0);
    form->UpdateActions();
    form->actnSave->trigger();
    EXPECT_TRUE(QFile::exists(dir.filePath("A.SXF")));
    EXPECT_FALSE(a->GetRecordReadOnly()->GetNeedsSaving());
    EXPECT_EQ(form->pHint->text(), "Record saved successfully");

    b->GetRecord()->SetNeedsSaving(true);
    form->UpdateActions();
    // The current record A was just saved, so Save is off although B has changes. Save All then
    // writes B and leaves C, which was never changed, without a file.
    EXPECT_FALSE(form->actnSave->isEnabled());
    ASSERT_TRUE(form->actnSaveAll->isEnabled());
    form->actnSaveAll->trigger();
    EXPECT_TRUE(QFile::exists(dir.filePath("B.SXF")));
    EXPECT_FALSE(QFile::exists(dir.filePath("C.SXF")));
    form->UpdateActions();
    EXPECT_FALSE(form->actnSaveAll->isEnabled());
}

TEST_F(MainCommandsTest, WindowCommandsTileMinimiseAndSpanTheScreen)
{
    ShowActive();
    auto* first = new TfCurrentSerialSpirometryRecordMDI(form.get());
    auto* second = new TfCurrentSerialSpirometryRecordMDI(form.get());
    first->show();
    second->show();
    form->UpdateActions();
    // Vertical tiling puts the windows side by side: the same top and height, different left
    // edges. Horizontal tiling stacks them, with the same left edge and width.
    form->actnTileVertical->trigger();
    QRect a = first->GetSubWindow()->geometry();
    QRect b = second->GetSubWindow()->geometry();
    EXPECT_EQ(a.top(), b.top());
    EXPECT_EQ(a.height(), b.height());
    EXPECT_NE(a.left(), b.left());
    EXPECT_FALSE(a.intersects(b));
    form->actnTileHorizontal->trigger();
    a = first->GetSubWindow()->geometry();
    b = second->GetSubWindow()->geometry();
    EXPECT_EQ(a.left(), b.left());
    EXPECT_EQ(a.width(), b.width());
    EXPECT_FALSE(a.intersects(b));
    form->actnMinimiseAll->trigger();
    EXPECT_TRUE(first->GetSubWindow()->isMinimized());
    EXPECT_TRUE(second->GetSubWindow()->isMinimized());

    form->actnMaximiseAllScreens->trigger();
    // The form is expected to start at the origin and to have the full size of the primary screen,
    // which is all there is when a single screen is attached.
    const QSize screen = QGuiApplication::primaryScreen()->size();
    EXPECT_EQ(form->geometry().topLeft(), QPoint(0, 0));
    EXPECT_EQ(form->geometry().size(), screen);
}

TEST_F(MainCommandsTest, TheWebSiteCommandsOpenTheirPagesOnly)
{
    QStringList opened;
    // Stands in for the system's browser and answers true, as if the page had opened. It refers to
    // a local list, so the previous opener has to be put back before the test returns.
    TUrlOpener previous = SetUrlOpener([&](const QUrl& url) {
        opened << url.toString();
        return true;
    });
    // The address is read from the options, so the test fixes the page names and not the site they
    // are on.
    const QString site = ProgramOptions().GetHelpSiteAddress();
    form->actnWebsiteHome->trigger();
    form->actnWebsiteSerix->trigger();
    form->actnWebsiteOA->trigger();
    SetUrlOpener(std::move(previous));
    EXPECT_EQ(opened, (QStringList{site + "/", site + "/serix.aspx", site + "/specialists.aspx"}));
}

TEST_F(MainCommandsTest, TheTestScriptRunsIntoTheMemoInResearchModeOnly)
{
    const QString script = QStringLiteral(SX_FIXTURES_DIR "/scripts/all.sts");
    ShowActive();
    int dialogs = 0;
    QStringList memoLines;
    QString memoCaption;
    // Must be called before the key is sent, because the file dialog runs its own event loop and
    // the key call returns only after it has closed. If no dialog is open when the timer fires,
    // nothing is counted.
    auto answerFileDialog = [&] {
        QTimer::singleShot(0, [&] {
            if (!form->odTestScript->isVisible())
                return;
            ++dialogs;
            form->odTestScript->selectFile(script);
            // The dialog's accept is not public in QFileDialog, so it is invoked by name.
            QMetaObject::invokeMethod(form->odTestScript, "accept");
        });
    };
    // The message box comes before the memo. The timer queued while the box is asking fires once
    // the memo is the active modal window, reads its lines and closes it, without which the
    // command would never return.
    boxes.onAsk = [&] {
        QTimer::singleShot(0, [&] {
            if (auto* memo = qobject_cast<TFrmMemo*>(QApplication::activeModalWidget())) {
                memoLines = memo->GetLines();
                memoCaption = memo->windowTitle();
                memo->accept();
            }
        });
    };

    form->UpdateActions();
    answerFileDialog();
    QTest::keyClick(form.get(), Qt::Key_T, Qt::ControlModifier | Qt::AltModifier);
    // Lets the queued timer run now, while there is no dialog. Left over, it would answer the
    // dialog of the second round.
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs, 0);

    SerixOptions().SetUIMode(uimResearch);
    form->UpdateActions();
    answerFileDialog();
    QTest::keyClick(form.get(), Qt::Key_T, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(boxes.texts, QStringList{"Tests run successfully."});
    EXPECT_EQ(memoCaption, "Results of running test script");

    // The command-line program runs the same script, and its output is the standard for the memo's
    // lines.
    QProcess sxscript;
    sxscript.start(QStringLiteral(SX_SXSCRIPT), {script});
    ASSERT_TRUE(sxscript.waitForFinished(60000));
    QStringList printed = QString::fromUtf8(sxscript.readAllStandardOutput()).split('\n');
    // Splitting at line breaks leaves an empty entry after the last one. It is removed so that
    // takeLast finds the success line, which the form shows in a box and not in the memo.
    while (!printed.isEmpty() && printed.last().isEmpty())
        printed.removeLast();
    ASSERT_FALSE(printed.isEmpty());
    EXPECT_EQ(printed.takeLast(), "Tests run successfully.");
    EXPECT_EQ(memoLines, printed);
}
} // namespace
