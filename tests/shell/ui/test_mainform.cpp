/*
 * Runs the main form against a real file controller, with stub child windows and stub services
 * standing in for the reports, sheets, dialogs and searches it would otherwise open. MainFormTest
 * wires the two together: records go into the controller, the form hears of them as its listener,
 * and the tests read the outcome from the form's panels, menus and child windows. Services are
 * supplied per test through TScopedService, and the stubs note what they were asked so that the
 * calls can be checked afterwards. Actions and panels are refreshed by calling UpdateActions()
 * directly before their state is read. Hooks and options shared by the whole program are put back
 * once the steps that need them have run.
 */
#include "MRUFileList.h"
#include "MRUSettings.h"
#include "MainForm.h"
#include "SXCom.h"
#include "PatientChangeNotifier.h"
#include "VornListBox.h"
#include "VornProgressBar.h"
#include "answering.h"
#include "filecontrollertestsupport.h"
#include "fixturerecords.h"
#include "interpretation.h"
#include "services/DeviceServices.h"
#include "services/ServerClientServices.h"
#include "services/ServiceRegistry.h"
#include "sxformat.h"
#include "sxmessagebox.h"
#include "sxstrings.h"
#include "sxurl.h"
#include "uCurrentPatientKeepsInterpretationMDI.h"
#include "uCurrentPatientMDI.h"
#include "uTreeView.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScreen>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace
{
// A record window that counts print requests instead of printing. Tests also use it wherever they
// just need a child window that can hold a record.
class TStubRecordWindow : public TfCurrentSerialSpirometryRecordMDI
{
public:
    explicit TStubRecordWindow(TVornMDIFrame* frame) : TfCurrentSerialSpirometryRecordMDI(frame) {}
    int prints = 0;
    void Print() override { ++prints; }
};

// Makes stub record windows of its kind (and the kinds given as their bases), remembering the records
// they were made with.
template <class I> class TStubMaker : public I
{
public:
    explicit TStubMaker(std::initializer_list<TViewWindowKind> bases = {}) : FBases(bases) {}
    TVornMDIChild* Create(TVornMDIFrame* frame, TSpirometryRecordContainer* record) override
    {
        // The window is built on the frame and handed back as a bare pointer. The maker keeps only
        // the record argument, so it has no say in how long the window lives.
        auto* window = new TStubRecordWindow(frame);
        // The window's own kind comes first, then the bases. A combined report made with the base
        // SerixReport therefore carries both kinds and can be found under either.
        SetViewWindowKinds(*window, QList<TViewWindowKind>{I::Kind} + FBases);
        window->setWindowTitle(QStringLiteral("stub %1").arg(int(I::Kind)));
        // Some windows are asked for without a record, so a null one is not passed on to the
        // window.
        if (record)
            window->SetRecordContainer(record);
        // Null is remembered too: the list shows how many windows were made and what each was
        // given at creation, not the record a window holds later.
        made.append(record);
        return window;
    }
    QList<TSpirometryRecordContainer*> made;

private:
    QList<TViewWindowKind> FBases;
};

// Writes down the calls made on a data sheet as text, in order, so that one list comparison checks
// the calls, their sequence and the date. ShowWeek puts the day first: 3 January 2024 becomes
// "ShowWeek 03/01/2024".
class TStubDataSheets : public TStubMaker<IfMDE>
{
public:
    void SetEditing(TVornMDIChild* sheet) override { calls << QStringLiteral("SetEditing"); }
    void ShowWeek(TVornMDIChild* sheet, TDateTime start) override
    {
        calls << QStringLiteral("ShowWeek %1").arg(FormatDateTime(QStringLiteral("dd/mm/yyyy"), start));
    }
    QStringList calls;
};

// A window with settings of its own that says whether they differ from the record's.
class TStubKeepsWindow : public TfCurrentSerialSpirometryRecordKeepsInterpretationMDI
{
public:
    TStubKeepsWindow(TVornMDIFrame* frame, bool differs)
        : TfCurrentSerialSpirometryRecordKeepsInterpretationMDI(frame), FDiffers(differs)
    {
    }
    // The answer is fixed when the window is made and ignores the settings on show. This lets a
    // test pair recommended settings with a window that differs, and custom settings with one that
    // does not.
    bool IsInterpretationCustom() const override { return FDiffers; }

private:
    bool FDiffers;
};

// A child window that reports a fixed patient ID through the patient interface and holds no record
// container of its own.
class TStubPatientWindow : public TVornMDIChild, public ICurrentSerialSpirometryInternetPatientMDI
{
public:
    TStubPatientWindow(TVornMDIFrame* frame, qint32 id) : TVornMDIChild(frame), FID(id) {}
    qint32 GetInternetPatientID() const override { return FID; }

private:
    qint32 FID;
};

// Plays both the service and the list it lends, so Take() returns the object itself. The widget is
// a plain member and stays valid after Release(), which lets tests look at its visibility once the
// list has been given back. The taken and released counts show whether each loan was returned.
class TStubRecordList : public Ifrecordlist, public IRecordList
{
public:
    QWidget widget;
    TSpirometryRecordContainer* shownFor = nullptr;
    // Holds the form's callback, so a test can call it to act as a user picking a record from the
    // list.
    std::function<void(TSpirometryRecordContainer*)> choose;
    int taken = 0;
    int released = 0;

    IRecordList* Take() override
    {
        ++taken;
        return this;
    }
    void Release(IRecordList*) override { ++released; }
    QWidget* GetWidget() override { return &widget; }
    void SetRecordContainer(TSpirometryRecordContainer* record) override { shownFor = record; }
    void SetOnChoose(std::function<void(TSpirometryRecordContainer*)> onChoose) override
    {
        choose = std::move(onChoose);
    }
};

// Each test gets a fresh temporary directory, controller and form. The controller is given plain
// pointers to the closer and the form, so their lifetimes matter: the closer is declared before
// the controller and outlives it, and the form goes first.
class MainFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
        // usable directory.
        ASSERT_TRUE(dir.isValid());
        controller = std::make_unique<TFileController>();
        controller->SetRecordCloser(&closer);
        // The recent files settings live in the temporary directory, so tests neither read nor
        // change those of the user.
        form = std::make_unique<TMainForm>(std::make_shared<TMRUSettings>(dir.filePath("mru.ini")));
        controller->AddListener(form.get());
    }
    void TearDown() override
    {
        // The form is a listener of the controller, so it is destroyed while the controller still
        // exists.
        form.reset();
        controller.reset();
    }

    // Records "A", "B", ... in use, which the list of all records keeps in that order.
    void AddRecords(int count)
    {
        // Names start again at "A" on every call, so a second call in the same test repeats
        // earlier names and file names. The names are single characters counted up from 'A', which
        // stay letters for up to 26 records.
        for (int i = 0; i < count; ++i)
            controller->AddRecord(
                MakeRecord({.fileName = dir.filePath(QStringLiteral("%1.SXF").arg(char('A' + i))),
                            .fullName = QString(char('A' + i))}));
        controller->ListenToAllRecords();
        controller->Changed();
    }
    QString NameOf(TSpirometryRecordContainer* record) const
    {
        // A null record gives "none", so a test can compare names without checking for null first
        // and can list "no current record" as an expected value.
        return record ? record->GetRecordReadOnly()->GetDemographic()->GetFullName() : QStringLiteral("none");
    }

    QTemporaryDir dir;
    TRecordingCloser closer;
    TAnsweringBoxes boxes;
    std::unique_ptr<TFileController> controller;
    std::unique_ptr<TMainForm> form;
};

TEST_F(MainFormTest, RecordsArrivingMakeTheFirstCurrentAndClosingFallsBackByPosition)
{
    struct TCase {
        int records;
        int closed; // the position of the current record when it is closed
        QString expected;
    };
    // With five records, A to E, closing C at position 2 leaves A, B, D, E, and position 2 is now
    // D. Closing E at position 4 leaves no such position, so the last one, D, is taken. Closing A
    // puts B at position 0.
    const TCase cases[] = {
        {5, 2, QStringLiteral("D")}, // the third of five: the record now third
        {5, 4, QStringLiteral("D")}, // the last of five: the new last
        {5, 0, QStringLiteral("B")},
        {1, 0, QStringLiteral("none")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 records, closing %2").arg(c.records).arg(c.closed).toStdString());
        controller->CloseAll();
        // Each case starts with a new form, so no current record or remembered position carries
        // over. The new form has to be registered again, because SetUp registered only the one it
        // replaces.
        form = std::make_unique<TMainForm>(std::make_shared<TMRUSettings>(dir.filePath("mru.ini")));
        controller->AddListener(form.get());
        AddRecords(c.records);
        // Nothing has been selected yet: the first record became current just by arriving.
        EXPECT_EQ(NameOf(form->GetCurrentRecord()), QStringLiteral("A"));
        form->SelectRecord(c.closed);
        // The position is noted while the record is still in the list, since after closing it
        // there is no place left to look up.
        form->RememberCurrentPosition();
        controller->CloseRecord(form->GetCurrentRecord());
        EXPECT_EQ(NameOf(form->GetCurrentRecord()), c.expected);
        if (c.expected == QStringLiteral("none"))
            EXPECT_EQ(form->pcurrentrecord->text(), QString());
        else
            EXPECT_TRUE(form->pcurrentrecord->text().startsWith(QStringLiteral(" Record: ") + c.expected));
    }
}

TEST_F(MainFormTest, TheCurrentRecordGoesToEveryRecordWindowAndPanel)
{
    // The windows are open before any record exists, so the record they hold afterwards can only
    // have come from the form passing it on.
    auto* first = new TStubRecordWindow(form.get());
    auto* second = new TStubRecordWindow(form.get());
    first->show();
    second->show();
    AddRecords(2);
    EXPECT_EQ(first->GetRecordContainer(), form->GetRecord(0));
    form->SelectRecord(1);
    EXPECT_EQ(first->GetRecordContainer(), form->GetRecord(1));
    EXPECT_EQ(second->GetRecordContainer(), form->GetRecord(1));
    EXPECT_EQ(form->pcurrentrecord->toolTip(), form->pcurrentrecord->text());
    EXPECT_EQ(form->IndexOfCurrentRecord(), 1);
    // The search key is the file name without directory or extension, and case counts: for B.SXF
    // only "B" matches, while "b" and "B.SXF" find nothing.
    EXPECT_EQ(form->FindRecordByFileName(QStringLiteral("B")), form->GetRecord(1));
    EXPECT_EQ(form->FindRecordByFileName(QStringLiteral("b")), nullptr);
    EXPECT_EQ(form->FindRecordByFileName(QStringLiteral("B.SXF")), nullptr);
}

TEST_F(MainFormTest, TheRecordDropDownOpensWithMoreThanOneRecordAndClosesAgain)
{
    auto list = std::make_shared<TStubRecordList>();
    // Fills the record list slot for this test. The next test leaves it empty and expects the drop
    // down to stay disabled even with three records.
    TScopedService<Ifrecordlist> slot(list);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));

    AddRecords(1);
    form->UpdateActions();
    EXPECT_FALSE(form->actnChoosepatient->isEnabled());
    EXPECT_FALSE(form->pcurrentrecord->GetClickable());
    // With a single record there is nothing to choose between, so the click must not even ask for
    // the list.
    QTest::mouseClick(form->pcurrentrecord, Qt::LeftButton);
    EXPECT_EQ(list->taken, 0);

    // These come on top of the record already there, which is why position 2 can be chosen further
    // down.
    AddRecords(2);
    form->UpdateActions();
    ASSERT_TRUE(form->actnChoosepatient->isEnabled());
    EXPECT_TRUE(form->pcurrentrecord->GetClickable());
    QTest::mouseClick(form->pcurrentrecord, Qt::LeftButton);
    ASSERT_EQ(list->taken, 1);
    EXPECT_TRUE(list->widget.isVisible());
    EXPECT_TRUE(list->widget.windowFlags().testFlag(Qt::Popup));
    EXPECT_EQ(list->widget.width(), form->pcurrentrecord->width());
    EXPECT_EQ(list->widget.geometry().topLeft(),
              form->pcurrentrecord->mapToGlobal(QPoint(0, form->pcurrentrecord->height())));
    EXPECT_EQ(list->shownFor, form->GetCurrentRecord());
    // The panel's tag is 1 while the list is open and 0 once it has closed.
    EXPECT_EQ(form->pcurrentrecord->GetTag(), 1);

    // A second click closes it.
    QTest::mouseClick(form->pcurrentrecord, Qt::LeftButton);
    // Pending events are run before the release is checked, so a close that finishes through the
    // event loop is counted as well.
    QCoreApplication::processEvents();
    EXPECT_EQ(list->released, 1);
    EXPECT_FALSE(list->widget.isVisible());
    EXPECT_EQ(form->pcurrentrecord->GetTag(), 0);
    EXPECT_EQ(form->GetRecordList(), nullptr);

    // So does another application becoming active, and a choice makes that record current.
    form->actnChoosepatient->trigger();
    ASSERT_EQ(list->taken, 2);
    list->choose(form->GetRecord(2));
    EXPECT_EQ(form->GetCurrentRecord(), form->GetRecord(2));
    // The signal is emitted by hand, as the test cannot make another application active. The
    // choice and this signal together add one release, so the two loans end with two releases.
    emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_EQ(list->released, 2);
    EXPECT_FALSE(list->widget.isVisible());
    EXPECT_EQ(form->pcurrentrecord->GetTag(), 0);
}

TEST_F(MainFormTest, WithoutTheRecordListTheDropDownIsDisabled)
{
    AddRecords(3);
    form->UpdateActions();
    EXPECT_FALSE(form->actnChoosepatient->isEnabled());
    EXPECT_FALSE(form->pcurrentrecord->GetClickable());
}

TEST_F(MainFormTest, WindowsAreFoundByKindBeforeOneIsMade)
{
    auto reports = std::make_shared<TStubMaker<IfSerixReport>>();
    // Given SerixReport as a base, so its windows count as both kinds. The plain report maker is
    // there only to show that it is never used.
    auto combined = std::make_shared<TStubMaker<IfSerixReportCombined>>(
        std::initializer_list<TViewWindowKind>{TViewWindowKind::SerixReport});
    auto comments = std::make_shared<TStubMaker<IfViewComments>>();
    auto workplace = std::make_shared<TStubMaker<IFAverageWorkplace>>();
    TScopedService<IfSerixReport> s1(reports);
    TScopedService<IfSerixReportCombined> s2(combined);
    TScopedService<IfViewComments> s3(comments);
    TScopedService<IFAverageWorkplace> s4(workplace);
    AddRecords(2);

    // A combined report is a report: it is found for "Serix Report" and none is made.
    TVornMDIChild* combinedWindow = form->ShowViewWindow<IfSerixReportCombined>();
    ASSERT_NE(combinedWindow, nullptr);
    EXPECT_EQ(form->ShowViewWindow<IfSerixReport>(), combinedWindow);
    EXPECT_TRUE(reports->made.isEmpty());
    // The report maker received the current record at creation. The comments and workplace makers
    // below each have one entry that is null, which tells the two ways of making a window apart.
    EXPECT_EQ(combined->made, QList<TSpirometryRecordContainer*>{form->GetRecord(0)});

    // Made without a record and then given it, or made without one at all.
    auto* commentsWindow = dynamic_cast<TStubRecordWindow*>(form->ShowViewWindow<IfViewComments>());
    ASSERT_NE(commentsWindow, nullptr);
    EXPECT_EQ(comments->made, QList<TSpirometryRecordContainer*>{nullptr});
    EXPECT_EQ(commentsWindow->GetRecordContainer(), form->GetRecord(0));
    form->ShowViewWindow<IFAverageWorkplace>();
    EXPECT_EQ(workplace->made, QList<TSpirometryRecordContainer*>{nullptr});
    EXPECT_EQ(form->GetMdiArea()->currentSubWindow()->widget()->windowTitle(),
              QStringLiteral("stub %1").arg(int(TViewWindowKind::AverageWorkplace)));
    // Asking again for a kind that is already open brings that window to the front, ahead of the
    // workplace window opened after it, and makes no second one.
    EXPECT_EQ(form->ShowViewWindow<IfViewComments>(), commentsWindow);
    EXPECT_EQ(form->GetActiveChild(), commentsWindow);
    EXPECT_EQ(comments->made.size(), 1);
    // With a slot empty nothing is made.
    EXPECT_EQ(form->ShowViewWindow<IfSerialPlot>(), nullptr);
}

TEST_F(MainFormTest, FullScreenCoversTheScreenAndNewWindowsOpenMaximised)
{
    auto reports = std::make_shared<TStubMaker<IfSerixReport>>();
    TScopedService<IfSerixReport> slot(reports);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    // Kept so that leaving full screen can be checked to restore the exact position and size.
    const QRect before = form->geometry();
    ASSERT_TRUE(form->pStatusBar->isVisible());

    form->actnMaxSpace->trigger();
    EXPECT_TRUE(form->IsFullScreen());
    EXPECT_TRUE(form->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_FALSE(form->pStatusBar->isVisible());
    // The whole screen is expected, including any part the desktop reserves for a task bar or
    // dock.
    EXPECT_EQ(form->geometry(), QGuiApplication::primaryScreen()->geometry());
    // Qt hides a widget when its window flags change, so the form has to be shown again after the
    // frameless hint is set, and again after it is removed.
    EXPECT_TRUE(form->isVisible());

    TVornMDIChild* report = form->ShowViewWindow<IfSerixReport>();
    ASSERT_NE(report, nullptr);
    EXPECT_TRUE(report->GetSubWindow()->isMaximized());

    form->actnMaxSpace->trigger();
    EXPECT_FALSE(form->IsFullScreen());
    EXPECT_FALSE(form->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(form->pStatusBar->isVisible());
    EXPECT_EQ(form->geometry(), before);
    EXPECT_TRUE(form->windowTitle().startsWith(ApplicationTitle()));
    EXPECT_TRUE(form->isVisible());
}

TEST_F(MainFormTest, AServerPatientWindowShowsThePatientPanel)
{
    form->show();
    AddRecords(1);
    TPatientChangeNotifier* notifier = controller->GetPatientNotifier();
    ASSERT_NE(notifier, nullptr);
    auto* records = new TStubRecordWindow(form.get());
    records->show();
    // An arbitrary ID, which the form must report for as long as this window is the active one.
    auto* patient = new TStubPatientWindow(form.get(), 42);
    patient->show();
    form->GetMdiArea()->setActiveSubWindow(patient->GetSubWindow());
    form->UpdateActions();
    // isVisibleTo() asks whether the panel would show inside the form, so the answer does not
    // depend on the state of the form itself.
    EXPECT_TRUE(form->pCurrentPatient->isVisibleTo(form.get()));
    EXPECT_FALSE(form->pcurrentrecord->isVisibleTo(form.get()));
    EXPECT_TRUE(form->pCurrentPatient->text().startsWith(QStringLiteral(" Patient: ")));
    EXPECT_EQ(notifier->GetClientCount(), 1);
    EXPECT_EQ(form->GetActivePatientID(), 42);
    // A second refresh with the same window active must not register with the notifier again, or
    // the count would reach 2 and one removal would not bring it back to 0.
    form->UpdateActions();
    EXPECT_EQ(notifier->GetClientCount(), 1);

    // Going back to a record window has to undo all of it: the panels swap back, and the form
    // leaves the notifier.
    form->GetMdiArea()->setActiveSubWindow(records->GetSubWindow());
    form->UpdateActions();
    EXPECT_FALSE(form->pCurrentPatient->isVisibleTo(form.get()));
    EXPECT_TRUE(form->pcurrentrecord->isVisibleTo(form.get()));
    EXPECT_EQ(notifier->GetClientCount(), 0);
    EXPECT_EQ(form->GetActivePatientID(), -1); // the record has no server patient
}

TEST_F(MainFormTest, TheInterpretationPanelSaysWhichSettingsAndMarksThoseThatDiffer)
{
    enum TWindow { wNone, wRecord, wKeepsSame, wKeepsDiffering };
    struct TCase {
        bool recommended;
        TWindow active;
        QString text;
        bool red;
    };
    // With no window or a plain record window, red follows the settings: custom is red,
    // recommended is not. With a window that keeps its own settings, red follows that window's
    // answer while the text still follows the settings. That is how recommended text can be red in
    // the fourth case and custom text black in the fifth.
    const TCase cases[] = {
        {true, wNone, QStringLiteral("Interpretation as Recommended"), false},
        {false, wNone, QStringLiteral("Custom Interpretation"), true},
        {false, wRecord, QStringLiteral("Custom Interpretation"), true},
        {true, wKeepsDiffering, QStringLiteral("Interpretation as Recommended"), true},
        {false, wKeepsSame, QStringLiteral("Custom Interpretation"), false},
    };
    AddRecords(1);
    const TSpirometryRecordReadOnly* record = form->GetCurrentRecord()->GetRecordReadOnly();
    for (const TCase& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.recommended).arg(int(c.active)).toStdString());
        TInterpretationContainer settings;
        settings.GetInterpretation()->SetRecommended();
        if (!c.recommended)
            settings.GetInterpretation()->SetTwoFiveTwo(!settings.GetReadOnly()->GetTwoFiveTwo());
        TVornMDIChild* window = nullptr;
        if (c.active == wRecord)
            window = new TStubRecordWindow(form.get());
        else if (c.active != wNone)
            window = new TStubKeepsWindow(form.get(), c.active == wKeepsDiffering);
        if (window) {
            window->show();
            form->GetMdiArea()->setActiveSubWindow(window->GetSubWindow());
        }
        form->ShowInterpretationState(record, settings.GetReadOnly());
        EXPECT_EQ(form->pInterpretation->text(), c.text);
        EXPECT_EQ(form->pInterpretation->palette().color(QPalette::WindowText),
                  c.red ? QColor(Qt::red) : QColor(Qt::black));
        EXPECT_EQ(form->pInterpretation->toolTip(), ShownText(settings.GetReadOnly()->GetSummaryText()));
        EXPECT_EQ(form->pReading->text(), record->GetDemographic()->GetReadingTypeName());
        EXPECT_FALSE(form->pReading->text().isEmpty());
        if (window)
            window->CloseWithoutQuery();
        QCoreApplication::processEvents();
    }
    // Without a record and settings the panels are emptied, and the red that an earlier case may
    // have left must go as well.
    form->ShowInterpretationState(nullptr, nullptr);
    EXPECT_TRUE(form->pInterpretation->text().isEmpty());
    EXPECT_TRUE(form->pInterpretation->toolTip().isEmpty());
    EXPECT_TRUE(form->pReading->text().isEmpty());
    EXPECT_EQ(form->pInterpretation->palette().color(QPalette::WindowText), QColor(Qt::black));
}

TEST_F(MainFormTest, ThePrintDialogFollowsWhatThePrintSystemSays)
{
    struct TCase {
        TDefaultPrinterState state;
        bool dialog;
        bool message;
    };
    const TCase cases[] = {
        {TDefaultPrinterState::dpsPrinter, true, false},
        {TDefaultPrinterState::dpsNoPrinter, true, false},
        {TDefaultPrinterState::dpsUnavailable, false, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(int(c.state));
        // A form of its own for each case, so a print dialog made under one printer state is not
        // found again under the next.
        TMainForm main(std::make_shared<TMRUSettings>(dir.filePath("other.ini")));
        // The query is shared by the whole program and refers to variables of this loop, so it is
        // put back before the case ends. No check that could leave the test early stands in
        // between.
        TDefaultPrinterQuery previous = SetDefaultPrinterQuery([&] {
            return TDefaultPrinter{c.state, QStringLiteral("Ward printer"), 2};
        });
        boxes.texts.clear();
        auto* window = new TStubRecordWindow(&main);
        window->SetCanPrint(true);
        window->show();
        for (int i = 0; i < 2; ++i)
            main.actnPrint->trigger();
        TPrintDialog* dialog = main.GetPrintDialog();
        SetDefaultPrinterQuery(previous);
        EXPECT_EQ(dialog != nullptr, c.dialog);
        EXPECT_EQ(window->prints, c.dialog ? 2 : 0);
        // Three messages: one for each of the two print attempts and one for the direct
        // GetPrintDialog() call. The message is thus shown on every attempt and not only on the
        // first.
        if (c.message)
            EXPECT_EQ(boxes.texts, QStringList(3, TMainFormTexts::NoPrinter()));
        else
            EXPECT_TRUE(boxes.texts.isEmpty());
        if (c.state == TDefaultPrinterState::dpsPrinter) {
            EXPECT_EQ(dialog->Choices.PrinterName, QStringLiteral("Ward printer"));
            EXPECT_EQ(dialog->Choices.Copies, 2);
            EXPECT_TRUE(dialog->Choices.OutputFileName.isEmpty());
        } else if (c.state == TDefaultPrinterState::dpsNoPrinter) {
            // With no printer installed the dialog is still offered, set to write a PDF file. That
            // separates this state from the unavailable one, which gives no dialog.
            EXPECT_TRUE(dialog->Choices.OutputFileName.endsWith(QStringLiteral(".pdf")));
        }
    }
}

TEST_F(MainFormTest, ANewRecordIsAddedShownOnTheDataSheetAndMadeCurrent)
{
    AddRecords(1);
    auto record = MakeRecord({.fileName = dir.filePath("N.SXF"), .fullName = QStringLiteral("N")});
    // The plain pointer is taken before the move, because the owning pointer is empty afterwards.
    TSpirometryRecordContainer* added = record.get();
    // Without the data sheet the record still comes and is current.
    form->AddNewRecord(std::move(record), EncodeDate(2024, 1, 3));
    EXPECT_EQ(form->GetCurrentRecord(), added);
    EXPECT_EQ(form->GetRecordCount(), 2);
    EXPECT_EQ(form->ShowDataSheet(), nullptr);

    auto sheets = std::make_shared<TStubDataSheets>();
    TScopedService<IfMDE> slot(sheets);
    auto second = MakeRecord({.fileName = dir.filePath("O.SXF"), .fullName = QStringLiteral("O")});
    TSpirometryRecordContainer* other = second.get();
    form->AddNewRecord(std::move(second), EncodeDate(2024, 1, 3));
    EXPECT_EQ(form->GetCurrentRecord(), other);
    // The sheet is already open, so this call only fetches it. The checks below confirm that it
    // made no second window and repeated neither call.
    auto* sheet = dynamic_cast<TStubRecordWindow*>(form->ShowDataSheet());
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->GetRecordContainer(), other);
    // Editing is switched on before the week is shown, and the week is that of the date given to
    // AddNewRecord().
    EXPECT_EQ(sheets->calls, (QStringList{"SetEditing", "ShowWeek 03/01/2024"}));
    EXPECT_EQ(sheets->made.size(), 1);
}

TEST_F(MainFormTest, ProgressBarsAreLentPrimaryFirst)
{
    form->show();
    TVornProgressBar* first = form->GetFreeProgressBar();
    ASSERT_EQ(first, form->pbPrimary);
    // While this bar runs the area holding the child windows is disabled, and it stays so until
    // the bar has finished.
    first->Start(0, 10, true, false);
    EXPECT_FALSE(form->GetMdiArea()->isEnabled());
    TVornProgressBar* second = form->GetFreeProgressBar();
    ASSERT_EQ(second, form->pbSecondary);
    second->Start(0, 10, false, false);
    // With both bars running there is none left to lend, so a caller has to be ready for null.
    EXPECT_EQ(form->GetFreeProgressBar(), nullptr);
    second->Finish();
    first->Finish();
    EXPECT_TRUE(form->GetMdiArea()->isEnabled());
    // The random bar takes the place of the primary one: while it runs, the primary bar is not
    // lent and the secondary is offered first.
    form->pbPrimaryRandom->Start(0, 10, false, false);
    EXPECT_EQ(form->GetFreeProgressBar(), form->pbSecondary);
    form->pbPrimaryRandom->Finish();
}

TEST_F(MainFormTest, TheFileDialogsAcceptBothCases)
{
    const QString csv = form->CSVSave->nameFilters().join(' ');
    // File patterns are case sensitive on some platforms, so both spellings have to be in the
    // filter for all such files to be listed.
    EXPECT_TRUE(csv.contains("*.CSV") && csv.contains("*.csv")) << csv.toStdString();
    EXPECT_EQ(form->CSVSave->defaultSuffix(), QStringLiteral("CSV"));
    const QString sts = form->odTestScript->nameFilters().join(' ');
    EXPECT_TRUE(sts.contains("*.STS") && sts.contains("*.sts")) << sts.toStdString();
    EXPECT_EQ(form->odTestScript->defaultSuffix(), QStringLiteral("STS"));
    // "&Reopen" is a menu of the File menu, "&Window" is the window menu.
    EXPECT_EQ(form->GetRecentFiles()->GetMenuItem(), form->mnuReopen);
    // Guards the access to the second entry below, which would be out of range in a shorter menu.
    ASSERT_GE(form->mnuFile->actions().size(), 2);
    EXPECT_EQ(form->mnuFile->actions().at(1), form->mnuReopen->menuAction());
    EXPECT_EQ(form->mnuReopen->title(), QStringLiteral("&Reopen"));
    EXPECT_EQ(form->mnuWindow->title(), QStringLiteral("&Window"));
    EXPECT_EQ(form->windowTitle(), ApplicationTitle());
}

TEST_F(MainFormTest, ARecentFileOpensAsTheCurrentRecord)
{
    const QString fileName = dir.filePath("dayworker.sxf");
    // Works on a copy, so the shared fixture file is not touched by opening it.
    ASSERT_TRUE(QFile::copy(QStringLiteral(SX_FIXTURES_DIR "/scripts/dayworker.sxf"), fileName));
    form->GetRecentFiles()->AddFile(fileName);
    std::vector<QAction*> entries = form->GetRecentFiles()->GetEntries();
    ASSERT_FALSE(entries.empty());
    // Goes through the menu entry and not through OpenRecentFile(), so the link between the entry
    // and the opening is tested as well.
    entries.front()->trigger();
    EXPECT_EQ(form->pHint->text(), QStringLiteral("1 record loaded."));
    ASSERT_EQ(form->GetRecordCount(), 1);
    ASSERT_NE(form->GetCurrentRecord(), nullptr);
    EXPECT_EQ(form->GetCurrentRecord()->GetRecordReadOnly()->GetFileName(), fileName);
    EXPECT_EQ(controller->GetDestCount(), 1);
}

TEST_F(MainFormTest, AMissingRecentFileShowsTheResultsAndAddsNothing)
{
    const QString fileName = dir.filePath("gone.sxf");
    form->GetRecentFiles()->AddFile(fileName);
    QStringList shown;
    QTimer answer;
    // The results come up in a modal window, which holds up OpenRecentFile() until it is answered.
    // The timer keeps firing inside that wait: ticks before the window appears do nothing, and the
    // first one after it reads the texts and accepts it.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* tree = qobject_cast<TFrmTreeView*>(QApplication::activeModalWidget())) {
            for (QTreeWidgetItemIterator it(tree->TreeView); *it; ++it)
                shown << (*it)->text(0);
            tree->accept();
        }
    });
    answer.start(10);
    form->OpenRecentFile(fileName);
    answer.stop();
    EXPECT_TRUE(shown.join('\n').contains(TPatientsTexts::FileMissing())) << shown.join('\n').toStdString();
    // A failed opening must leave no trace: no record, no current record and no "loaded" hint.
    EXPECT_EQ(form->GetRecordCount(), 0);
    EXPECT_EQ(form->GetCurrentRecord(), nullptr);
    EXPECT_EQ(form->pHint->text(), QString());
}

TEST_F(MainFormTest, HelpIsTheActiveWindowsOrTheMainWindowsOwn)
{
    QStringList opened;
    // The replacement notes each address and opens no browser. It refers to a local list, so the
    // previous opener is put back before the test ends.
    TUrlOpener previous = SetUrlOpener([&](const QUrl& url) {
        opened << url.toString();
        return true;
    });
    form->SetHelpUrl(QStringLiteral("https://help.example/main"));
    // No child window is open yet, so the form's own address is used. Once the record window is
    // active, its address wins, both for the action and for a click on the panel.
    form->actnHelp->trigger();
    auto* window = new TStubRecordWindow(form.get());
    window->SetHelpUrl(QStringLiteral("https://help.example/window"));
    window->show();
    form->GetMdiArea()->setActiveSubWindow(window->GetSubWindow());
    form->actnHelp->trigger();
    QTest::mouseClick(form->pf1forhelp, Qt::LeftButton);
    SetUrlOpener(previous);
    EXPECT_EQ(opened, (QStringList{"https://help.example/main", "https://help.example/window",
                                   "https://help.example/window"}));
}

TEST_F(MainFormTest, TheWindowMenuListsTheChildWindows)
{
    auto* first = new TStubRecordWindow(form.get());
    first->setWindowTitle(QStringLiteral("Data Sheet"));
    first->show();
    auto* second = new TStubRecordWindow(form.get());
    second->setWindowTitle(QStringLiteral("Serix Report"));
    second->show();
    form->GetMdiArea()->setActiveSubWindow(second->GetSubWindow());
    // Emitted twice on purpose: the entries are rebuilt whenever the menu opens, and a second
    // opening must not list the windows twice.
    emit form->mnuWindow->aboutToShow();
    emit form->mnuWindow->aboutToShow();
    QStringList entries;
    QAction* dataSheetEntry = nullptr;
    // The entries after the window commands.
    for (QAction* action : form->mnuWindow->actions())
        if (!action->isSeparator() && action->property("sxWindowEntry").toBool()) {
            // The " *" is added by the test to mark the checked entry, so one comparison covers
            // text, order and which window is active.
            entries << action->text() + (action->isChecked() ? " *" : "");
            if (action->text().endsWith(QStringLiteral("Data Sheet")))
                dataSheetEntry = action;
        }
    // In the frame's order: windows first seen together come topmost first.
    EXPECT_EQ(entries, (QStringList{"&1 Serix Report *", "&2 Data Sheet"}));
    ASSERT_NE(dataSheetEntry, nullptr);
    dataSheetEntry->trigger();
    EXPECT_EQ(form->GetActiveChild(), first);
}

TEST_F(MainFormTest, LogOnDetailsAreClearedWhenAsked)
{
    form->SetLogOnDetails(QStringLiteral("anne@clinic.example"), QStringLiteral("secret"));
    EXPECT_EQ(form->GetLogOnPassword(), QStringLiteral("secret"));
    // The password must not outlast this call, and the e-mail address goes with it.
    form->ClearLogOnDetails();
    EXPECT_TRUE(form->GetLogOnEmail().isEmpty());
    EXPECT_TRUE(form->GetLogOnPassword().isEmpty());
}
} // namespace

namespace
{
// "Open From EPR" with a stand-in search that hands back two records and their EPR ids.
class TChosenEPRRecords : public IfOpenEPRRecord
{
public:
    QStringList files;
    QList<qint32> ids;
    int asked = 0;
    // Fills both lists as if the user had confirmed a choice. The two run side by side, with the
    // ID at each position belonging to the file at the same position.
    bool Execute(QWidget*, QStringList& chosenFiles, QList<qint32>& recordIDs) override
    {
        ++asked;
        chosenFiles = files;
        recordIDs = ids;
        return true;
    }
};

TEST_F(MainFormTest, OpenFromEPROpensTheChosenRecordsWithTheirIDsOutOfTheRecentFiles)
{
    auto search = std::make_shared<TChosenEPRRecords>();
    TScopedService<IfOpenEPRRecord> slot(search);
    search->files = {dir.filePath("dayworker.sxf"), dir.filePath("nightworker.SXF")};
    search->ids = {41, 42};
    ASSERT_TRUE(QFile::copy(QStringLiteral(SX_FIXTURES_DIR "/scripts/dayworker.sxf"), search->files[0]));
    WriteRecordFile(search->files[1], [](TSpirometryRecord& r) { MakeNightWorkerRecord(r); });
    // The mode belongs to the whole program, so it is kept here and put back right after the
    // records are opened. No fatal check stands in between that could skip this.
    const bool mode = ProgramOptions().GetEPRMode();
    // Shown in EPR mode only.
    ProgramOptions().SetUse(false);
    form->UpdateActions();
    EXPECT_FALSE(form->actnOpenEPR->isVisible());
    ProgramOptions().SetUse(true);
    form->UpdateActions();
    EXPECT_TRUE(form->actnOpenEPR->isVisible());
    EXPECT_EQ(form->actnOpenEPR->text(), QStringLiteral("Open From EPR"));

    form->actnOpenEPRExecute();
    ProgramOptions().SetUse(mode);
    EXPECT_EQ(search->asked, 1);
    ASSERT_EQ(controller->GetDestCount(), 2);
    QList<qint32> ids;
    for (int i = 0; i < 2; ++i) {
        const TSpirometryRecordReadOnly* record = controller->getDestRecord(i)->GetRecordReadOnly();
        ids << record->GetDemographic()->GetEPRRecordID();
        // Records opened this way carry a flag that keeps them out of the recent files list.
        EXPECT_FALSE(record->GetAddToRecentFiles());
    }
    // Sorted first, because the order in which the controller holds the two records is not what is
    // being tested.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, QList<qint32>({41, 42}));
    EXPECT_EQ(form->pHint->text(), TMainFormTexts::RecordsLoaded(2));
}
} // namespace
