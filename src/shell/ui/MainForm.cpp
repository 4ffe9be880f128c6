/*
 * Runs the main window: it builds the panels, progress bars and status bar, opens and finds the
 * child windows, and keeps one current record in step with the file controller. The controller
 * reports changes through RecordsChanged and RecordChanged; both check that the current record is
 * still open and pick a neighbour if not. SetCurrentRecord then passes the record on to the panel,
 * the record windows and the patient notifier. User input and changes of focus queue a single
 * UpdateActions for when the event loop is idle. While a worker uses records, commands are
 * disabled through a counted hold.
 */
#include "MainForm.h"

#include "Demographic.h"
#include "HelpPages.h"
#include "MRUFileList.h"
#include "MRUSettings.h"
#include "MainFormCloseQuery.h"
#include "MainWindowHandOuts.h"
#include "PatientChangeNotifier.h"
#include "SXCom.h"
#include "SerixConstants.h"
#include "SerixFileDialogs.h"
#include "SerixServerChannels.h"
#include "SerixServerStartUp.h"
#include "VornListBox.h"
#include "VornProgressBar.h"
#include "internetpersonaldetails.h"
#include "interpretation.h"
#include "personaldetailsfile.h"
#include "services/ServerClientServices.h"
#include "services/ServiceRegistry.h"
#include "sxmessagebox.h"
#include "sxstrings.h"
#include "uCurrentPatientKeepsInterpretationMDI.h"
#include "uCurrentPatientMDI.h"
#include "uTreeView.h"
#include "uusermessageshowstoredintreeview.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace
{
// Set by the first main window made and cleared by that same window, so a second one does not
// replace it.
TMainForm* TheMainForm = nullptr;

// -1 stands for no patient, which is also what the notifier is given when there is no current
// record.
qint32 PatientOf(const TSpirometryRecordContainer* record)
{
    return record ? record->GetRecordReadOnly()->GetDemographic()->GetInternetPatientID() : -1;
}

QFileDialog* MakeFileDialog(QWidget* parent, const QString& filter, const QString& extension, bool save)
{
    // The parent owns the dialog and frees it with the window.
    auto* dialog = new QFileDialog(parent);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setNameFilters(QtNameFilters(filter));
    dialog->setDefaultSuffix(extension);
    dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    return dialog;
}

// Where a printout goes when no printer is set up: the default directory, else the documents folder.
QString DefaultPdfFileName()
{
    QString folder = ProgramOptions().GetDefaultDirectory();
    // The empty test is needed because QDir takes an empty path as the current directory, which
    // exists; the printout would then land wherever the program was started.
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir(folder).filePath(QStringLiteral("Serix.pdf"));
}
} // namespace

TMainForm* MainForm()
{
    return TheMainForm;
}

// ---------------------------------------------------------------------------------------------------
// Panels

TMainFormPanel::TMainFormPanel(QWidget* parent) : QLabel(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setTextFormat(Qt::PlainText);
    setMargin(2);
}

// Turning it off lowers the frame at once, since the pointer may be over the panel and the raised
// frame would otherwise stay until it leaves.
void TMainFormPanel::SetClickable(bool value)
{
    FClickable = value;
    if (!value)
        setFrameShadow(QFrame::Sunken);
}

void TMainFormPanel::enterEvent(QEnterEvent* event)
{
    if (FClickable)
        setFrameShadow(QFrame::Raised);
    QLabel::enterEvent(event);
}

void TMainFormPanel::leaveEvent(QEvent* event)
{
    setFrameShadow(QFrame::Sunken);
    QLabel::leaveEvent(event);
}

void TMainFormPanel::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    // A press that is dragged off the panel before release does not count as a click. OnClick may
    // be unset.
    if (FClickable && rect().contains(event->position().toPoint()) && OnClick)
        OnClick();
}

// ---------------------------------------------------------------------------------------------------
// Texts

QString TMainFormTexts::RecordPrefix()
{
    return QStringLiteral(" Record: ");
}
QString TMainFormTexts::PatientPrefix()
{
    return QStringLiteral(" Patient: ");
}
QString TMainFormTexts::F1ForHelp()
{
    return QStringLiteral("F1 - Help");
}
QString TMainFormTexts::NoPrinter()
{
    return QStringLiteral("Print options not available - have you set up a default printer?");
}
QString TMainFormTexts::NoInterpretation()
{
    return QStringLiteral("No Interpretation");
}
QString TMainFormTexts::AsRecommended()
{
    return QStringLiteral("Interpretation as Recommended");
}
QString TMainFormTexts::CustomInterpretation()
{
    return QStringLiteral("Custom Interpretation");
}
// Gives "No records loaded." for 0, "1 record loaded." for 1 and "5 records loaded." for 5.
QString TMainFormTexts::RecordsLoaded(int count)
{
    if (count == 0)
        return QStringLiteral("No records loaded.");
    if (count == 1)
        return QStringLiteral("1 record loaded.");
    return QString::number(count) + QStringLiteral(" records loaded.");
}

// ---------------------------------------------------------------------------------------------------
// Creation

TMainForm::TMainForm(std::shared_ptr<TMRUSettings> recentFilesSettings, QWidget* parent)
    : TVornMDIFrame(parent), FUpdateTimer(new QTimer(this)),
      FServerChannels(std::make_unique<TSerixServerChannels>()),
      FAfterShow(new TAfterShow(this, {[this] { UpdateActions(); }, [this] { ConfigureServerChannels(); },
                                       [this] { actninternetloginExecute(); }}))
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(ApplicationTitle());
    SetHelpUrl(HelpPageLink(HelpPages::MainWindow));
    // BuildForm goes first because it makes the tool bar and panels that later steps and the first
    // update rely on.
    BuildForm();
    BuildActions();
    BuildMenus();
    BuildToolBar();

    // Settings passed in win; next come the program's own settings, and a default object serves
    // when there is no program information. FRecentFiles therefore has settings to work with in
    // each case.
    if (!recentFilesSettings)
        recentFilesSettings = ProgramInformation()
                                  ? std::make_shared<TMRUSettings>(ProgramInformation()->GetSettings())
                                  : std::make_shared<TMRUSettings>();
    FRecentFiles = std::make_unique<TMRUFileList>(std::move(recentFilesSettings));
    FRecentFiles->SetMenuItem(mnuReopen);
    FRecentFiles->OnOpenFile = [this](const QString& fileName) { OpenRecentFile(fileName); };
    FRecentFiles->OnOpenFiles = [this](const QStringList& fileNames) { OpenRecentFiles(fileNames); };
    // A starting value, so that leaving full screen has a height to restore even before one was
    // measured.
    FSavedStatusBarHeight = pStatusBar->sizeHint().height();

    FUpdateTimer->setSingleShot(true);
    // A zero interval fires as soon as pending events are handled. Many requests in a row thus
    // cost one update, after the input they came from has taken effect.
    FUpdateTimer->setInterval(0);
    connect(FUpdateTimer, &QTimer::timeout, this, &TMainForm::UpdateActions);
    // Installed on the application, so events of all its objects pass through eventFilter,
    // including those of dialogs and child windows. That method has to stay quick.
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, &TMainForm::QueueUpdate);
    connect(GetMdiArea(), &QMdiArea::subWindowActivated, this, &TMainForm::QueueUpdate);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, &TMainForm::ApplicationStateChanged);

    // Only the first window supplies the shared hint text and progress bar. The functions capture
    // this window and must be withdrawn before it goes, as the destructor does.
    if (!TheMainForm) {
        TheMainForm = this;
        SetMainWindowHandOuts([this](const QString& text) { pHint->setText(ShownText(text)); },
                              [this] { return GetFreeProgressBar(); });
    }
    if (!Patients().GetMainForm())
        Patients().SetMainForm(this);
    QueueUpdate();
}

// Cuts the ties from outside to this window before its parts go: application events first, then
// server channels, record list, notifier, controller and the program-wide pointers.
TMainForm::~TMainForm()
{
    qApp->removeEventFilter(this);
    // Children going after this body (a file dialog's focused box) still move the focus, and the idle
    // update's timer may already be gone by then.
    disconnect(qApp, nullptr, this, nullptr);
    disconnect(GetMdiArea(), nullptr, this, nullptr);
    // The server client must not keep the channels that go with the window.
    if (ISerixServerServiceLocator* locator = GetService<ISerixServerServiceLocator>())
        if (locator->GetChannel() == &FServerChannels->ROChannel)
            locator->SetServices(nullptr, nullptr, nullptr, nullptr);
    // Must run while pcurrentrecord exists, because the tag on that panel is reset.
    ReleaseRecordList();
    if (FPatientClientRegistered)
        if (std::shared_ptr<TPatientChangeNotifier> notifier = TPatientChangeNotifier::Instance())
            try {
                notifier->UnregisterClient(TPatientChangedEvent(this, &TMainForm::CurrentPatientChanged),
                                           this);
            } catch (const std::exception&) {
            }
    if (TFileController* controller = FileController())
        controller->RemoveListener(this);
    if (Patients().GetMainForm() == this)
        Patients().SetMainForm(nullptr);
    if (TheMainForm == this) {
        TheMainForm = nullptr;
        // Empty functions replace the two that captured this window, so a later caller does not
        // reach a destroyed object.
        SetMainWindowHandOuts({}, {});
    }
    ClearLogOnDetails();
    // Writes the recently used files to the settings.
    FRecentFiles.reset();
}

void TMainForm::BuildForm()
{
    resize(1024, 720);

    // The tool-bar row: the tool bar, then the record panel or the patient panel filling the rest.
    auto* row = new QToolBar(QStringLiteral("tvorn"), this);
    row->setObjectName(QStringLiteral("tvornBar"));
    row->setMovable(false);
    row->setFloatable(false);
    // Hides the bar's entry in the main window's context menu, through which the user could
    // otherwise switch the row off.
    row->toggleViewAction()->setVisible(false);
    tvorn = new QWidget(row);
    tvorn->setObjectName(QStringLiteral("tvorn"));
    tvorn->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* rowLayout = new QHBoxLayout(tvorn);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(2);
    tbMain = new QToolBar(QStringLiteral("tbMain"), tvorn);
    tbMain->setObjectName(QStringLiteral("tbMain"));
    tbMain->setToolButtonStyle(Qt::ToolButtonIconOnly);
    rowLayout->addWidget(tbMain);
    pcurrentrecord = new TMainFormPanel(tvorn);
    pcurrentrecord->setObjectName(QStringLiteral("pcurrentrecord"));
    // Ignored lets the layout shrink the panel below the width of its text, so a long record title
    // cannot force the window wider.
    pcurrentrecord->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    pcurrentrecord->OnClick = [this] {
        if (actnChoosepatient->isEnabled())
            actnChoosepatient->trigger();
    };
    rowLayout->addWidget(pcurrentrecord, 1);
    pCurrentPatient = new TMainFormPanel(tvorn);
    pCurrentPatient->setObjectName(QStringLiteral("pCurrentPatient"));
    pCurrentPatient->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    pCurrentPatient->OnClick = [this] { CurrentPatientClick(); };
    pCurrentPatient->SetClickable(false);
    // The two panels share one place in the row. The record panel is shown first; amMainUpdate
    // swaps them according to the active window.
    pCurrentPatient->hide();
    rowLayout->addWidget(pCurrentPatient, 1);
    row->addWidget(tvorn);
    addToolBar(Qt::TopToolBarArea, row);

    // The client area with the progress bars at its bottom.
    QMdiArea* area = GetMdiArea();
    // Takes the MDI area out without deleting it. Setting a new central widget while the area was
    // still in place would destroy the area.
    takeCentralWidget();
    // The progress bars sit beside the MDI area in this widget, not inside it. HoldCommands can
    // therefore disable the area while the bars and their Cancel links stay usable.
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    auto* clientLayout = new QVBoxLayout(client);
    clientLayout->setContentsMargins(0, 0, 0, 0);
    clientLayout->setSpacing(0);
    clientLayout->addWidget(area, 1);
    pbSecondary = new TVornProgressBar(client);
    pbSecondary->setObjectName(QStringLiteral("pbSecondary"));
    pbSecondaryRandom = new TVornRandomProgressBar(client);
    pbSecondaryRandom->setObjectName(QStringLiteral("pbSecondaryRandom"));
    pbPrimary = new TVornProgressBar(client);
    pbPrimary->setObjectName(QStringLiteral("pbPrimary"));
    pbPrimaryRandom = new TVornRandomProgressBar(client);
    pbPrimaryRandom->setObjectName(QStringLiteral("pbPrimaryRandom"));
    for (TVornProgressBar* bar : {pbSecondary, static_cast<TVornProgressBar*>(pbSecondaryRandom), pbPrimary,
                                  static_cast<TVornProgressBar*>(pbPrimaryRandom)}) {
        bar->setFixedHeight(22);
        // A hidden bar counts as free in GetFreeProgressBar, so all of them start hidden.
        bar->hide();
        clientLayout->addWidget(bar);
    }
    pbSecondary->SetDisableParent(false);
    pbSecondaryRandom->SetDisableParent(false);
    setCentralWidget(client);

    pStatusBar = new QStatusBar(this);
    pStatusBar->setObjectName(QStringLiteral("pStatusBar"));
    pStatusBar->setSizeGripEnabled(false);
    auto makeLabel = [this](const char* name) {
        auto* label = new QLabel(pStatusBar);
        label->setObjectName(QLatin1String(name));
        // Plain text keeps a record title or hint containing "<" from being read as markup.
        label->setTextFormat(Qt::PlainText);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setMargin(1);
        return label;
    };
    pInterpretation = makeLabel("pInterpretation");
    pInterpretation->setMinimumWidth(190);
    pReading = makeLabel("pReading");
    pReading->setMinimumWidth(60);
    pHint = makeLabel("pHint");
    pf1forhelp = new TMainFormPanel(pStatusBar);
    pf1forhelp->setObjectName(QStringLiteral("pf1forhelp"));
    pf1forhelp->setText(TMainFormTexts::F1ForHelp());
    pf1forhelp->OnClick = [this] { ShowContextHelp(); };
    pStatusBar->addWidget(pInterpretation);
    pStatusBar->addWidget(pReading);
    // The stretch gives the hint the width that the other labels leave.
    pStatusBar->addWidget(pHint, 1);
    pStatusBar->addPermanentWidget(pf1forhelp);
    setStatusBar(pStatusBar);

    CSVSave =
        MakeFileDialog(this, QStringLiteral("Comma Separated Variables|*.CSV"), QStringLiteral("CSV"), true);
    CSVSave->setObjectName(QStringLiteral("CSVSave"));
    odTestScript =
        MakeFileDialog(this, QStringLiteral("Serix Test Scripts|*.STS"), QStringLiteral("STS"), false);
    odTestScript->setObjectName(QStringLiteral("odTestScript"));
}

// ---------------------------------------------------------------------------------------------------
// The current record

int TMainForm::GetRecordCount() const
{
    TFileController* controller = FileController();
    return controller ? std::max(0, controller->GetAllRecords()->GetCount()) : 0;
}

// The index is passed on as it is; callers here keep it below GetRecordCount. The order is that of
// the controller's list of all records.
TSpirometryRecordContainer* TMainForm::GetRecord(int index) const
{
    TFileController* controller = FileController();
    return controller ? controller->getAllRecord(index) : nullptr;
}

// Compares pointers and does not look into the current record. This makes it usable right after a
// close, when FCurrentRecord may point to a container already freed.
int TMainForm::IndexOfCurrentRecord() const
{
    if (!FCurrentRecord)
        return -1;
    const int count = GetRecordCount();
    for (int i = 0; i < count; ++i)
        if (GetRecord(i) == FCurrentRecord)
            return i;
    return -1;
}

void TMainForm::SelectRecord(int index)
{
    SetCurrentRecord(GetRecord(index));
}

// Does not compare with the old value: setting the same record again refreshes the panel, windows
// and notifier.
void TMainForm::SetCurrentRecord(TSpirometryRecordContainer* record)
{
    FCurrentRecord = record;
    CurrentRecordChanged();
}

// Spreads the current record to all that show it: the panel, those child windows that display a
// record, and the notifier, which gets the patient ID or -1.
void TMainForm::CurrentRecordChanged()
{
    ShowCurrentRecordPanel();
    for (QMdiSubWindow* window : GetChildWindowOrder())
        if (auto* recordWindow = qobject_cast<TfCurrentSerialSpirometryRecordMDI*>(window->widget()))
            recordWindow->SetRecordContainer(FCurrentRecord);
    if (TFileController* controller = FileController())
        if (TPatientChangeNotifier* notifier = controller->GetPatientNotifier())
            notifier->SetPatient(PatientOf(FCurrentRecord));
    QueueUpdate();
}

void TMainForm::ShowCurrentRecordPanel()
{
    const QString text = FCurrentRecord ? TMainFormTexts::RecordPrefix() +
                                              FCurrentRecord->GetRecordReadOnly()->GetTitleWithDates()
                                        : QString();
    pcurrentrecord->setText(ShownText(text));
    pcurrentrecord->setToolTip(ShownText(text));
}

// Expects a name without folder and last extension: a record stored as data/visit.1.abc is found
// as "visit.1". If several match, the first in the list of all records is returned.
TSpirometryRecordContainer* TMainForm::FindRecordByFileName(const QString& fileName) const
{
    const int count = GetRecordCount();
    for (int i = 0; i < count; ++i) {
        TSpirometryRecordContainer* record = GetRecord(i);
        if (QFileInfo(record->GetRecordReadOnly()->GetFileName()).completeBaseName() == fileName)
            return record;
    }
    return nullptr;
}

// One record that is not read-only is enough.
bool TMainForm::HasEditableRecord() const
{
    const int count = GetRecordCount();
    for (int i = 0; i < count; ++i)
        if (!GetRecord(i)->GetRecordReadOnly()->GetIsReadOnly())
            return true;
    return false;
}

// The active window decides. A patient window gives its own patient and a record window that of
// its record; other windows give -1. With no window open the current record is used.
qint32 TMainForm::GetActivePatientID() const
{
    TVornMDIChild* child = GetActiveChild();
    if (!child)
        return PatientOf(FCurrentRecord);
    if (auto* patientWindow = dynamic_cast<ICurrentSerialSpirometryInternetPatientMDI*>(child))
        return patientWindow->GetInternetPatientID();
    if (auto* recordWindow = qobject_cast<TfCurrentSerialSpirometryRecordMDI*>(child))
        return PatientOf(recordWindow->GetRecordContainer());
    return -1;
}

// To be called before records are closed. Afterwards the index of a closed record can no longer be
// found, and CheckCurrentRecord needs it to choose the neighbour.
void TMainForm::RememberCurrentPosition()
{
    FRememberedPosition = IndexOfCurrentRecord();
}

// Makes sure the current record is still open. With index 2 of four records remembered and that
// record closed, three remain and the one now at 2, formerly the next, is taken. Had the last one,
// index 3, been closed, the new last one at 2 is taken.
void TMainForm::CheckCurrentRecord()
{
    if (IndexOfCurrentRecord() < 0) {
        // The old pointer may lead to a freed container, so it is dropped before anything else can
        // use it.
        FCurrentRecord = nullptr;
        if (FRememberedPosition < 0)
            FRememberedPosition = 0;
        const int count = GetRecordCount();
        if (FRememberedPosition < count)
            SetCurrentRecord(GetRecord(FRememberedPosition));
        else if (count > 0)
            SetCurrentRecord(GetRecord(count - 1));
    }
    // Runs even if the current record stayed, because its title or dates may have changed; it also
    // blanks the panel when no record is left.
    ShowCurrentRecordPanel();
    QueueUpdate();
}

void TMainForm::RecordsChanged()
{
    CheckCurrentRecord();
}

// Which record changed does not matter, since checking the current one and redrawing its title
// covers each case.
void TMainForm::RecordChanged(TSpirometryRecordContainer*, TRecordChangeCode)
{
    CheckCurrentRecord();
}

// ---------------------------------------------------------------------------------------------------
// What the loader uses

TVornProgressBar* TMainForm::GetFreeProgressBar()
{
    // isHidden tells whether the bar itself was hidden. isVisible would also be false for a bar in
    // use while the main window is not on screen.
    if (pbPrimaryRandom->isHidden() && pbPrimary->isHidden())
        return pbPrimary;
    if (pbSecondary->isHidden()) {
        pbSecondary->SetEnabled(true);
        return pbSecondary;
    }
    return nullptr;
}

bool TMainForm::ConfigureServerChannels()
{
    return FServerChannels->ConfigureServerChannels();
}

void TMainForm::actninternetloginExecute()
{
    // Local copies are needed: SetLogOnDetails clears the two members before it reads its
    // arguments, so passing the members themselves would store empty texts.
    QString email = FLogOnEmail;
    QString password = FLogOnPassword;
    RunServerLogOnCommand(this, email, password);
    SetLogOnDetails(email, password);
}

void TMainForm::AddRecentFile(const QString& fileName)
{
    if (!fileName.isEmpty())
        FRecentFiles->AddFile(fileName);
}

void TMainForm::BeginBusy()
{
    TVornMDIFrame::BeginBusy();
}

void TMainForm::EndBusy()
{
    TVornMDIFrame::EndBusy();
}

// A record used by a worker must not be closed or changed under it: nothing but the progress bars'
// Cancel links takes input until the last run lets its records go.
void TMainForm::BeginRecordsHeld()
{
    // Holds are counted. Two runs at once raise the count to 2, and the commands come back when
    // the second run ends, not the first.
    if (FRecordsHeld++ == 0)
        HoldCommands();
}

void TMainForm::EndRecordsHeld()
{
    // A call without a matching hold is ignored, and with other holds still open only the count
    // goes down.
    if (FRecordsHeld == 0 || --FRecordsHeld > 0)
        return;
    // Enables just what HoldCommands had disabled; a widget disabled for another reason was not
    // listed and stays so. QPointer turns null if a widget was deleted meanwhile.
    for (const QPointer<QWidget>& widget : FHeldWidgets)
        if (widget)
            widget->setEnabled(true);
    for (const QPointer<QAction>& action : FHeldActions)
        if (action)
            action->setEnabled(true);
    FHeldWidgets.clear();
    FHeldActions.clear();
    // The actions were enabled as a block, but the records may have changed during the run, so
    // their proper states are worked out again.
    UpdateActions();
}

// Can run several times during one hold. Widgets and actions already disabled are skipped, so
// those disabled earlier keep their single entry and newly enabled ones are added.
void TMainForm::HoldCommands()
{
    for (QWidget* widget : {static_cast<QWidget*>(mbMain), tvorn, static_cast<QWidget*>(GetMdiArea()),
                            static_cast<QWidget*>(pStatusBar)}) {
        if (widget && widget->isEnabled() && !widget->testAttribute(Qt::WA_Disabled)) {
            widget->setEnabled(false);
            FHeldWidgets.emplace_back(widget);
        }
    }
    // The idle update would give commands back: it runs this again while the hold lasts.
    for (QAction* action : findChildren<QAction*>()) {
        if (action->isEnabled()) {
            action->setEnabled(false);
            FHeldActions.emplace_back(action);
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Printing and help

TPrintDialog* TMainForm::GetPrintDialog()
{
    if (FPrintDialog)
        return FPrintDialog.get();
    const TDefaultPrinter printer = QueryDefaultPrinter();
    if (printer.State == TDefaultPrinterState::dpsUnavailable) {
        ShowMessage(TMainFormTexts::NoPrinter());
        return nullptr;
    }
    FPrintDialog = std::make_unique<TPrintDialog>();
    // A default printer supplies the name and copies. If there is none but printing is possible,
    // the output goes to a PDF file.
    if (printer.State == TDefaultPrinterState::dpsPrinter) {
        FPrintDialog->Choices.PrinterName = printer.Name;
        FPrintDialog->Choices.Copies = printer.Copies;
    } else {
        FPrintDialog->Choices.OutputFileName = DefaultPdfFileName();
    }
    return FPrintDialog.get();
}

// Null covers both cases, no active window and one that cannot print, so the callers need a single
// test.
TVornMDIChild* TMainForm::PrintableActiveChild() const
{
    TVornMDIChild* child = GetActiveChild();
    return child && child->GetCanPrint() ? child : nullptr;
}

void TMainForm::PrintActiveChild()
{
    // Asked first so that a missing printer is reported even if the active window has nothing to
    // print. The same holds for preview and setup.
    if (!GetPrintDialog())
        return;
    if (TVornMDIChild* child = PrintableActiveChild())
        child->Print();
}

void TMainForm::PrintPreviewActiveChild()
{
    if (!GetPrintDialog())
        return;
    if (TVornMDIChild* child = PrintableActiveChild())
        child->PrintPreview();
}

void TMainForm::PrintSetupActiveChild()
{
    if (!GetPrintDialog())
        return;
    if (TVornMDIChild* child = PrintableActiveChild())
        child->PrintSetup();
}

// The active window shows its own help page; the main window's page serves when none is open.
void TMainForm::ShowContextHelp()
{
    if (TVornMDIChild* child = GetActiveChild())
        child->HelpClick();
    else
        ShowOwnHelp();
}

void TMainForm::OptionsChanged()
{
    for (TVornMDIChild* child : GetOpenChildren())
        child->OptionsChanged();
}

// ---------------------------------------------------------------------------------------------------
// Windows

TVornMDIChild* TMainForm::FindChildOfKind(TViewWindowKind kind)
{
    for (QMdiSubWindow* window : GetChildWindowOrder())
        if (auto* child = qobject_cast<TVornMDIChild*>(window->widget());
            child && IsViewWindowOfKind(child, kind))
            return child;
    return nullptr;
}

// Keeps to one window per kind: an existing one is brought to the front and create is not called.
// Otherwise create makes it; null from create, or no create at all, gives null.
TVornMDIChild* TMainForm::ShowOrCreate(TViewWindowKind kind, const std::function<TVornMDIChild*()>& create)
{
    if (TVornMDIChild* child = FindChildOfKind(kind)) {
        if (QMdiSubWindow* window = child->GetSubWindow()) {
            window->show();
            GetMdiArea()->setActiveSubWindow(window);
        }
        child->show();
        return child;
    }
    TVornMDIChild* child = create ? create() : nullptr;
    if (!child)
        return nullptr;
    // A window opened during full screen did not get the SetFullScreen call that SetFullScreenMode
    // makes for open windows, so it gets it here.
    if (FFullScreen) {
        if (QMdiSubWindow* window = child->GetSubWindow())
            window->showMaximized();
        child->show();
        child->SetFullScreen();
    } else {
        child->show();
    }
    if (QMdiSubWindow* window = child->GetSubWindow())
        GetMdiArea()->setActiveSubWindow(window);
    QueueUpdate();
    return child;
}

// Shows the window of this kind, or has the maker create it. Without a maker an existing window
// can still be activated, but none is created.
TVornMDIChild* TMainForm::ShowViewWindowOfKind(TViewWindowKind kind, IViewWindowMaker* maker)
{
    return ShowOrCreate(kind, [this, kind, maker]() -> TVornMDIChild* {
        if (!maker)
            return nullptr;
        switch (kind) {
        case TViewWindowKind::ViewComments:
        case TViewWindowKind::ViewOpinions: {
            // These two kinds are made without a record and given the current one afterwards, if
            // they turn out to be record windows.
            TVornMDIChild* child = maker->Create(this, nullptr);
            if (auto* recordWindow = qobject_cast<TfCurrentSerialSpirometryRecordMDI*>(child))
                recordWindow->SetRecordContainer(FCurrentRecord);
            return child;
        }
        case TViewWindowKind::AverageWorkplace:
        case TViewWindowKind::InternetPatient:
            // These windows are not about one record, so none is passed.
            return maker->Create(this, nullptr);
        default:
            return maker->Create(this, FCurrentRecord);
        }
    });
}

TVornMDIChild* TMainForm::ShowDataSheet()
{
    return ShowViewWindow<IfMDE>();
}

// Adds a record, shows it in the data sheet and starts editing at the given date. Without a
// controller nothing is added, and the record is freed on return.
void TMainForm::AddNewRecord(std::unique_ptr<TSpirometryRecordContainer> record, TDateTime startDate)
{
    TFileController* controller = FileController();
    if (!controller || !record)
        return;
    // The pointer is noted before the move, after which the smart pointer is empty. It stays valid
    // because the controller keeps the record.
    TSpirometryRecordContainer* added = record.get();
    controller->AddRecord(std::move(record), true);
    // Puts the record into the controller's lists. Otherwise IndexOfCurrentRecord would not find
    // it, and the next check would replace it as the current record.
    controller->Changed();
    controller->ListenToAllRecords();
    TVornMDIChild* sheet = ShowDataSheet();
    // After the sheet is open, so that CurrentRecordChanged reaches the new window as well.
    SetCurrentRecord(added);
    if (sheet)
        if (IfMDE* sheets = GetService<IfMDE>()) {
            sheets->SetEditing(sheet);
            sheets->ShowWeek(sheet, startDate);
        }
}

// ---------------------------------------------------------------------------------------------------
// Recently used files

void TMainForm::OpenRecentFile(const QString& fileName)
{
    LoadRecentFiles(QStringList{fileName}, false);
}

void TMainForm::OpenRecentFiles(const QStringList& fileNames)
{
    LoadRecentFiles(fileNames, true);
}

void TMainForm::actnOpenEPRExecute()
{
    IfOpenEPRRecord* dialog = GetService<IfOpenEPRRecord>();
    QStringList files;
    QList<qint32> ids;
    // The chosen files and their IDs travel together to the loader; the option asks that these
    // files stay out of the recently used list.
    if (dialog && dialog->Execute(this, files, ids))
        LoadRecentFiles(files, true, &ids, loNotInRecentFiles);
}

// Loads files into the list of records in use and reports the outcome. Success puts the number of
// new records into the hint panel; failure shows the stored messages in the tree window.
void TMainForm::LoadRecentFiles(const QStringList& fileNames, bool several, const QList<qint32>* eprRecordIDs,
                                int loadingOptions)
{
    TFileController* controller = FileController();
    if (!controller || fileNames.isEmpty())
        return;
    // The tree window is borrowed from a cache. It is given back on the error path below as well
    // as at the end.
    TFrmTreeView* tree = TFrmTreeView::GetCachedInstance();
    const int before = controller->DstList->count();
    bool loaded = false;
    try {
        loaded =
            several
                ? Patients().LoadFiles(fileNames, nullptr, eprRecordIDs, loadingOptions, *controller->DstList)
                : Patients().LoadFile(fileNames.first(), nullptr, -1, loadingOptions, *controller->DstList);
    } catch (...) {
        tree->HideAndRelease();
        throw;
    }
    // The loader tells only success or failure, so the number comes from the list: 2 entries
    // before and 5 after make "3 records loaded."
    const int added = controller->DstList->count() - before;
    if (loaded) {
        pHint->setText(TMainFormTexts::RecordsLoaded(added));
    } else {
        // Clears messages of an earlier load from the cached window before the new ones go in.
        tree->GetNodes()->clear();
        if (IStoreUserMessagesPtr results = Patients().GetLastResults())
            ShowStoredMessagesInTree(tree->GetNodes(), nullptr, results);
        tree->ShowResults();
    }
    controller->SelectFirstUnused();
    raise();
    activateWindow();
    tree->HideAndRelease();
    // Whenever a record came, also when another file failed.
    if (several && added > 0)
        ShowViewWindow<IfSerixReport>();
}

// ---------------------------------------------------------------------------------------------------
// Status bar and full screen

void TMainForm::ShowInterpretationState(const TSpirometryRecordReadOnly* record,
                                        const TInterpretationReadOnly* settings)
{
    QPalette palette = pInterpretation->palette();
    if (!record || !settings) {
        pInterpretation->clear();
        pInterpretation->setToolTip(QString());
        pReading->clear();
        pReading->setToolTip(QString());
        palette.setColor(QPalette::WindowText, Qt::black);
        pInterpretation->setPalette(palette);
        return;
    }
    const TDemographicReadOnly* header = record->GetDemographic();
    const bool recommended = settings->IsAsRecommended();
    // Tested first, so a record with no interpretation is named as such even when its settings are
    // the recommended ones.
    if (header->IsNoInterpretation(*settings))
        pInterpretation->setText(TMainFormTexts::NoInterpretation());
    else if (recommended)
        pInterpretation->setText(TMainFormTexts::AsRecommended());
    else
        pInterpretation->setText(TMainFormTexts::CustomInterpretation());
    // Red marks settings that differ from the recommended ones. If the active window keeps its own
    // interpretation, that window decides the colour; the text still follows the settings passed
    // in.
    bool red;
    auto* keeps = qobject_cast<TfCurrentSerialSpirometryRecordKeepsInterpretationMDI*>(GetActiveChild());
    if (keeps && keeps->KeepsOwnInterpretation())
        red = keeps->IsInterpretationCustom();
    else
        red = !recommended;
    palette.setColor(QPalette::WindowText, red ? Qt::red : Qt::black);
    pInterpretation->setPalette(palette);
    pInterpretation->setToolTip(ShownText(settings->GetSummaryText()));
    pReading->setText(header->GetReadingTypeName());
    pReading->setToolTip(header->GetReadingTypeLongName());
}

// Switches full screen on or off and keeps what is needed to return. The window becomes frameless
// and covers the primary screen; child windows are told afterwards.
void TMainForm::SetFullScreenMode(bool on)
{
    // Set before the early return, so the action's check mark agrees with the mode even if nothing
    // has to change.
    actnMaxSpace->setChecked(on);
    if (on == FFullScreen)
        return;
    FFullScreen = on;
    // Read now because changing a window flag hides the window; without this it would stay hidden,
    // or a window not yet shown would appear.
    const bool visible = isVisible();
    if (on) {
        FSavedStatusBarHeight = pStatusBar->height();
        FWasMaximised = isMaximized();
        // For a maximised window geometry would give nearly the whole screen. normalGeometry gives
        // the size to go back to once it is no longer maximised.
        FNormalGeometry = FWasMaximised ? normalGeometry() : geometry();
        pStatusBar->hide();
        setWindowFlag(Qt::FramelessWindowHint, true);
        setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
        if (visible)
            show();
        // Lets the new frameless window settle before it is sized. Other events can run here too;
        // FFullScreen is already set, so a repeated request for the same mode returns early.
        QCoreApplication::processEvents();
        if (QScreen* screen = QGuiApplication::primaryScreen())
            setGeometry(screen->geometry());
        if (QMdiSubWindow* window = GetMdiArea()->currentSubWindow())
            window->showMaximized();
    } else {
        pStatusBar->show();
        if (FSavedStatusBarHeight > 0)
            pStatusBar->resize(pStatusBar->width(), FSavedStatusBarHeight);
        setWindowFlag(Qt::FramelessWindowHint, false);
        // Set before showing, so that a window shown maximised again still has its old normal size
        // underneath.
        setGeometry(FNormalGeometry);
        if (visible)
            FWasMaximised ? showMaximized() : show();
    }
    for (TVornMDIChild* child : GetOpenChildren())
        child->SetFullScreen();
    QueueUpdate();
}

// The status bar counts only while shown: a height of 720 with a menu bar of 22 and a status bar
// of 20 leaves 678, and 698 in full screen.
int TMainForm::UsableClientHeight() const
{
    return height() - mbMain->height() - (pStatusBar->isVisible() ? pStatusBar->height() : 0);
}

// ---------------------------------------------------------------------------------------------------
// Panels beside the tool bar

void TMainForm::RegisterPatientClient()
{
    if (FPatientClientRegistered)
        return;
    TFileController* controller = FileController();
    TPatientChangeNotifier* notifier = controller ? controller->GetPatientNotifier() : nullptr;
    // The flag is still false here, so the next idle update tries again once a notifier exists.
    if (!notifier)
        return;
    FPatientClientRegistered = true;
    notifier->RegisterClient(TPatientChangedEvent(this, &TMainForm::CurrentPatientChanged), this);
}

// Stops listening for patient changes. The flag is cleared even if the notifier is gone, since
// there is then nothing left to unregister from.
void TMainForm::UnregisterPatientClient()
{
    if (!FPatientClientRegistered)
        return;
    FPatientClientRegistered = false;
    TFileController* controller = FileController();
    TPatientChangeNotifier* notifier = controller ? controller->GetPatientNotifier() : nullptr;
    if (!notifier)
        return;
    notifier->UnregisterClient(TPatientChangedEvent(this, &TMainForm::CurrentPatientChanged), this);
    // Done after unregistering, so this window is not told of the change it makes. The notifier
    // then follows the window now active.
    notifier->SetPatient(GetActivePatientID());
}

// The arguments are not used; the description is read from the notifier, which holds the details
// of the current patient.
void TMainForm::CurrentPatientChanged(QWidget*, qint32)
{
    std::shared_ptr<TPatientChangeNotifier> notifier = TPatientChangeNotifier::Instance();
    if (!notifier)
        return;
    pCurrentPatient->setText(
        ShownText(TMainFormTexts::PatientPrefix() + notifier->GetPersonalDetails().GetDescription()));
}

// Lets the user choose another patient, starting from the present one. Only a result of 1 passes
// the choice to the notifier, which then tells its clients.
void TMainForm::CurrentPatientClick()
{
    Ifchooseinternetpatient* chooser = GetService<Ifchooseinternetpatient>();
    TFileController* controller = FileController();
    TPatientChangeNotifier* notifier = controller ? controller->GetPatientNotifier() : nullptr;
    if (!chooser || !notifier)
        return;
    qint32 patientID = notifier->GetCurrentPatientID();
    if (chooser->Execute(this, patientID) == 1)
        notifier->SetPatient(patientID);
}

// Shows the patient panel while a patient window is active and the record panel otherwise. It can
// run at each idle update, because registering and unregistering do nothing when already done.
void TMainForm::amMainUpdate()
{
    TVornMDIChild* child = GetActiveChild();
    if (child && dynamic_cast<ICurrentSerialSpirometryInternetPatientMDI*>(child)) {
        RegisterPatientClient();
        pcurrentrecord->hide();
        pCurrentPatient->show();
    } else {
        UnregisterPatientClient();
        pCurrentPatient->hide();
        pcurrentrecord->show();
    }
}

// ---------------------------------------------------------------------------------------------------
// The record drop-down

void TMainForm::ChooseRecordExecute()
{
    // A tag of 1 means the list is open, so the same command closes it again.
    if (pcurrentrecord->GetTag() == 1) {
        ReleaseRecordList();
        return;
    }
    // A list that closed itself has tag 0 but may still await its delayed release; it is given
    // back here before another one is taken.
    ReleaseRecordList();
    Ifrecordlist* lists = GetService<Ifrecordlist>();
    if (!lists)
        return;
    FRecordList = lists->Take();
    if (!FRecordList)
        return;
    FRecordList->SetRecordContainer(FCurrentRecord);
    FRecordList->SetOnChoose([this](TSpirometryRecordContainer* record) { SetCurrentRecord(record); });
    QWidget* widget = FRecordList->GetWidget();
    // Set before show, since changing the flags of a visible widget hides it.
    widget->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    // A click outside only closes it: a click on the panel must not open it again at once.
    widget->setAttribute(Qt::WA_NoMouseReplay);
    // As wide as the panel, and at least 120 high so that a list with few records stays usable.
    widget->resize(pcurrentrecord->width(), std::max(widget->sizeHint().height(), 120));
    // A popup is a top-level window and needs screen coordinates; this puts its top edge at the
    // panel's bottom edge.
    widget->move(pcurrentrecord->mapToGlobal(QPoint(0, pcurrentrecord->height())));
    widget->installEventFilter(this);
    widget->show();
    pcurrentrecord->SetTag(1);
}

// Closes the drop-down and returns it to the service that lent it; it is not deleted here. Without
// an open list only the tag is reset.
void TMainForm::ReleaseRecordList()
{
    pcurrentrecord->SetTag(0);
    // The member is emptied before the widget is hidden. Hiding sends an event that also reaches
    // eventFilter through the application, and with the member null no second release is queued.
    IRecordList* list = std::exchange(FRecordList, nullptr);
    if (!list)
        return;
    if (QWidget* widget = list->GetWidget()) {
        widget->removeEventFilter(this);
        widget->hide();
    }
    if (Ifrecordlist* lists = GetService<Ifrecordlist>())
        lists->Release(list);
}

// The popup would otherwise stay above other programs after the user switches away.
void TMainForm::ApplicationStateChanged(Qt::ApplicationState state)
{
    if (state != Qt::ApplicationActive)
        ReleaseRecordList();
}

// ---------------------------------------------------------------------------------------------------
// Log-on details

void TMainForm::SetLogOnDetails(const QString& email, const QString& password)
{
    // The old details go first, so the arguments must not be the two members themselves.
    ClearLogOnDetails();
    FLogOnEmail = email;
    FLogOnPassword = password;
}

void TMainForm::ClearLogOnDetails()
{
    // Overwrites the characters in place before letting them go.
    for (QString* text : {&FLogOnEmail, &FLogOnPassword}) {
        text->fill(QChar(0));
        text->clear();
    }
}

// ---------------------------------------------------------------------------------------------------
// Closing

bool TMainForm::CloseQuery()
{
    return RunCloseQuery(*this);
}

// Asks whether the window may close and, if so, lets go of everything that points to records
// before and after closing them.
void TMainForm::closeEvent(QCloseEvent* event)
{
    // Called directly instead of queued, so the action states are current before the question is
    // asked.
    UpdateActions();
    if (!CloseQuery()) {
        // Ignoring the event keeps the window open, with the records and registrations untouched.
        event->ignore();
        return;
    }
    // The drop-down refers to records, so it is returned before they are freed.
    ReleaseRecordList();
    if (TFileController* controller = FileController()) {
        // Closes without asking, since the query above has been answered. This window is still a
        // listener at that point, so it drops its pointer to the current record as the list
        // empties.
        controller->CloseAll();
        controller->RemoveListener(this);
    }
    UnregisterPatientClient();
    TVornMDIFrame::closeEvent(event);
}

// ---------------------------------------------------------------------------------------------------
// The idle update

void TMainForm::QueueUpdate()
{
    // A waiting timer is left alone. Restarting it at each request could put the update off during
    // a stream of events.
    if (!FUpdateTimer->isActive())
        FUpdateTimer->start();
}

// Keeps the pair for the idle update, in the order of registration.
void TMainForm::AddActionUpdate(QAction* action, std::function<void()> update)
{
    FActionUpdates.emplace_back(action, std::move(update));
}

bool TMainForm::event(QEvent* event)
{
    // Returning true keeps the hint away from the standard handling, which would show it as a
    // temporary message in the status bar and cover the labels there.
    if (event->type() == QEvent::StatusTip) {
        pHint->setText(ShownText(static_cast<QStatusTipEvent*>(event)->tip()));
        return true;
    }
    return TVornMDIFrame::event(event);
}

// Sees events of the whole application as well as those of the drop-down. It watches for the
// drop-down closing itself and for input that may change which commands apply.
bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    if (FRecordList && watched == FRecordList->GetWidget() && event->type() == QEvent::Hide) {
        // Closed by itself (a click outside, Esc, a choice): given back once the event is over.
        pcurrentrecord->SetTag(0);
        IRecordList* list = FRecordList;
        // Put off because the widget is still handling its own hide event. The filter is installed
        // on both the application and the widget, so two timers may be queued; the comparison
        // makes the later one do nothing once the list has been released.
        QTimer::singleShot(0, this, [this, list] {
            if (FRecordList == list)
                ReleaseRecordList();
        });
        return false;
    }
    switch (event->type()) {
    // The end of a key press or click and a turn of the wheel are when a selection or value may
    // have changed. Mouse moves are left out, as they would queue updates all the time.
    case QEvent::KeyRelease:
    case QEvent::MouseButtonRelease:
    case QEvent::Wheel:
        QueueUpdate();
        break;
    default:
        break;
    }
    return TVornMDIFrame::eventFilter(watched, event);
}
