/*
 * Keeps a model of averages in step with the open records and draws it on screen or for the
 * printer. RebuildLists fills the filter lists, Recalculate feeds the model the records that pass
 * them, and Redraw lays out the chosen measure; each step relies on the one before. Edits on the
 * "Options" tab only set flags, and the work is done when the user leaves that tab. Changes to
 * records mark the window stale, and it rebuilds at once if active or else on its next activation.
 * FFilling marks changes made by the code itself, so that the signal handlers ignore them.
 */
#include "ufAverageWorkplace.h"

#include "Demographic.h"
#include "ReportPagePanel.h"
#include "ValueListEditor.h"
#include "VornListBox.h"
#include "VornPanel.h"
#include "VornSysUtilsWidgets.h"
#include "processmessageinpopup.h"
#include "services/ViewServices.h"
#include "sxcanvas.h"
#include "sxexceptions.h"
#include "sxmessagebox.h"
#include "sxmetafile.h"
#include "uAverageWorkplace.h"
#include "uCopyMetafile.h"
#include "uVornMDIFrame.h"
#include "vornreportpages.h"
#include "vornreportprinterdrawer.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPointer>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace
{

// The box takes over the content through its layout, so callers may pass widgets created without a
// parent. The default alignment lets the content fill the box; Qt::AlignLeft keeps it at its own
// width.
QGroupBox* Group(const QString& caption, QWidget* content, QWidget* parent,
                 Qt::Alignment alignment = Qt::Alignment())
{
    auto* box = new QGroupBox(caption, parent);
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(content, 0, alignment);
    return box;
}

// The frame's busy bracket, closed also when the calculation raises.
class TBusy
{
public:
    explicit TBusy(TVornMDIFrame* frame) : FFrame(frame)
    {
        if (FFrame)
            FFrame->BeginBusy();
    }
    ~TBusy()
    {
        if (FFrame)
            FFrame->EndBusy();
    }
    // A copy would call EndBusy a second time for a single BeginBusy.
    TBusy(const TBusy&) = delete;
    TBusy& operator=(const TBusy&) = delete;

private:
    // Becomes null if the frame is destroyed in the meantime, and the destructor then skips
    // EndBusy.
    QPointer<TVornMDIFrame> FFrame;
};

// Every row of the editor with a value must be a supplemental information of the record with a value
// equal to the row's, ignoring case.
bool PassesSupplementalFilter(const TSpirometryRecordReadOnly& record, const TValueListEditor& editor)
{
    const TVornStringListReadOnly& informations = *record.GetDemographic()->GetSupplementalInformations();
    for (int row = 0; row < editor.rowCount(); ++row) {
        const QTableWidgetItem* name = editor.item(row, 0);
        const QTableWidgetItem* value = editor.item(row, 1);
        // A row without a value sets no condition. With "Shift" = "night" and an empty "Room", a
        // record holding "Shift" = "Night" passes whatever its "Room", while a record without
        // "Shift" fails.
        if (!name || !value || value->text().isEmpty())
            continue;
        const int index = informations.IndexOfName(name->text());
        if (index < 0 ||
            informations.GetValueFromIndex(index).compare(value->text(), Qt::CaseInsensitive) != 0)
            return false;
    }
    return true;
}

} // namespace

// Builds both tabs and connects them, but leaves the lists empty: the measures come with the first
// show, the workplaces and supplemental names with RebuildLists.
TFAverageWorkplace::TFAverageWorkplace(TVornMDIFrame* frame)
    : TVornMDIChild(frame), FPopup(std::make_unique<TProcessMessageInPopup>()),
      FModel(std::make_unique<TAverageWorkplace>())
{
    setObjectName(QStringLiteral("FAverageWorkplace"));
    setWindowTitle(QStringLiteral("Average Workplace"));
    SetViewWindowKinds(*this, {TViewWindowKind::AverageWorkplace});
    SetCanPrint(true);
    SetPageOrientation(TPrinterOrientation::poLandscape);

    pgAll = new QTabWidget(this);
    pgAll->setObjectName(QStringLiteral("pgAll"));
    setCentralWidget(pgAll);

    tsDaily = new QWidget;
    tsDaily->setObjectName(QStringLiteral("tsDaily"));
    auto* dailyLayout = new QVBoxLayout(tsDaily);
    dailyLayout->setContentsMargins(0, 0, 0, 0);
    lblNoDays = new QLabel(tsDaily);
    lblNoDays->setObjectName(QStringLiteral("lblNoDays"));
    const int margin = TReportPagePanel::PageMargin;
    lblNoDays->setContentsMargins(margin, margin / 2, margin, margin / 2);
    lblNoDays->hide();
    dailyLayout->addWidget(lblNoDays);
    sbDaily = new TReportPagePanel(tsDaily);
    sbDaily->setObjectName(QStringLiteral("sbDaily"));
    dailyLayout->addWidget(sbDaily);
    pnlDaily = sbDaily->GetPanel();
    pnlDaily->setObjectName(QStringLiteral("pnlDaily"));
    pgAll->addTab(tsDaily, QStringLiteral("Graph"));

    tsOptions = new QWidget;
    tsOptions->setObjectName(QStringLiteral("tsOptions"));
    cbMeasure = new QComboBox;
    cbMeasure->setObjectName(QStringLiteral("cbMeasure"));
    cbMeasure->setEditable(false);
    cbMeasure->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    clbWorkplaces = new TVornCheckListBox;
    clbWorkplaces->setObjectName(QStringLiteral("clbWorkplaces"));
    vleSuppInfo = new TValueListEditor;
    vleSuppInfo->setObjectName(QStringLiteral("vleSuppInfo"));
    vleSuppInfo->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    vleSuppInfo->verticalHeader()->setDefaultSectionSize(vleSuppInfo->fontMetrics().height() + 6);
    lbexcludedrecords = new QListWidget;
    lbexcludedrecords->setObjectName(QStringLiteral("lbexcludedrecords"));
    auto* optionsLayout = new QGridLayout(tsOptions);
    optionsLayout->addWidget(Group(QStringLiteral("Measure"), cbMeasure, tsOptions, Qt::AlignLeft), 0, 0, 1,
                             2);
    optionsLayout->addWidget(Group(QStringLiteral("Filter by Workplace"), clbWorkplaces, tsOptions), 1, 0);
    optionsLayout->addWidget(
        Group(QStringLiteral("Filter by Supplemental Information"), vleSuppInfo, tsOptions), 1, 1);
    optionsLayout->addWidget(Group(QStringLiteral("Excluded Records"), lbexcludedrecords, tsOptions), 2, 0, 1,
                             2);
    optionsLayout->setRowStretch(1, 2);
    optionsLayout->setRowStretch(2, 1);
    pgAll->addTab(tsOptions, QStringLiteral("Options"));

    // A new measure needs only another drawing, so the filter flag stays as it is and the model is
    // not calculated again.
    connect(cbMeasure, &QComboBox::currentIndexChanged, this, [this] {
        if (!FFilling)
            FMeasureChanged = true;
    });
    connect(clbWorkplaces, &QListWidget::itemChanged, this, [this] { ListEntriesChanged(); });
    // Column 0 holds the names, which RebuildLists inserts; only a change in the value column
    // alters the filter.
    connect(vleSuppInfo, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (item && item->column() == 1)
            ListEntriesChanged();
    });
    connect(pgAll, &QTabWidget::currentChanged, this, [this](int index) { TabChanged(index); });

    resize(800, 600);
    if (QMdiSubWindow* window = GetSubWindow())
        window->resize(800, 600);
}

TFAverageWorkplace::~TFAverageWorkplace()
{
    // Listening stops first, so that no notification reaches a window being torn down. The reports
    // were built from the model and are emptied before it goes.
    StopListening();
    FPrinter.Clear();
    FScreen.Clear();
    FModel.reset();
}

void TFAverageWorkplace::showEvent(QShowEvent* event)
{
    TVornMDIChild::showEvent(event);
    // Qt sends a show event each time the window reappears; without the flag, a later one would
    // reset the chosen measure and the tab.
    if (FShown)
        return;
    FShown = true;
    FormShow();
}

void TFAverageWorkplace::FormShow()
{
    // Filling the combo box and switching the tab emit the same signals as the user's actions.
    // FShownTab is set here by hand, so that TabChanged starts from the right tab.
    FFilling = true;
    cbMeasure->clear();
    for (int code = 0; code < AverageWorkplaceMeasureCount; ++code)
        cbMeasure->addItem(TAverageWorkplace::getMeasureName(code));
    cbMeasure->setCurrentIndex(0);
    pgAll->setCurrentWidget(tsDaily);
    FShownTab = pgAll->currentIndex();
    FFilling = false;
    if (TFileController* controller = FileController(); controller && !FListening) {
        FListening = true;
        controller->AddListener(this);
    }
}

void TFAverageWorkplace::StopListening()
{
    // Called from RebuildLists as well as from the destructor; the flag makes the second call do
    // nothing.
    if (!FListening)
        return;
    FListening = false;
    if (TFileController* controller = FileController())
        controller->RemoveListener(this);
}

void TFAverageWorkplace::RecordsChanged()
{
    RebuildLists();
}

void TFAverageWorkplace::RecordChanged(TSpirometryRecordContainer*, TRecordChangeCode code)
{
    // While the window is stale a rebuild is already due, so further changes add nothing: five
    // changes in a row queue one call.
    if (code == rcDestroyed || FStale)
        return;
    FStale = true;
    // Once for a burst of changes, and only while the user looks at the window.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Checked again when the queued call runs, as a rebuild may have happened by then. If
            // the window is not active, FStale stays set and Activated does the rebuild.
            if (FStale && IsActiveChild() && !IsClosing())
                RebuildLists();
        },
        Qt::QueuedConnection);
}

void TFAverageWorkplace::Activated()
{
    TVornMDIChild::Activated();
    if (FStale && !IsClosing())
        RebuildLists();
}

void TFAverageWorkplace::RebuildLists()
{
    // Cleared before the work, so that a change arriving during the rebuild marks the window stale
    // again.
    FStale = false;
    TFileController* controller = FileController();
    const TSpirometryRecordListReadOnly* records = controller ? controller->GetAllRecords() : nullptr;
    if (!records || records->GetCount() == 0) {
        // The model's records are gone or going: nothing may reach them any more.
        StopListening();
        // Calculating over no records replaces the old results, and the screen report built from
        // them is emptied before the window closes.
        FModel->ClearRecords();
        FModel->Calculate(nullptr);
        FScreen.Clear();
        CloseWithoutQuery();
        return;
    }

    // Inserting and restoring entries emits itemChanged, which would otherwise count as a filter
    // change by the user.
    FFilling = true;
    // The states must be saved before the list is cleared, and can be restored only once the new
    // entries are in place.
    SaveCheckListStates(clbWorkplaces);
    clbWorkplaces->clear();
    QStringList workplaces;
    for (int i = 0; i < records->GetCount(); ++i) {
        const QString workplace = records->GetRecord(i)->GetDemographic()->GetWorkplace();
        // Workplaces are compared with case, so "Mill" and "mill" get a row each. Supplemental
        // names below are compared without case and share one row.
        if (!workplaces.contains(workplace)) {
            workplaces << workplace;
            clbWorkplaces->AddItem(workplace);
        }
    }
    RestoreCheckListStates(clbWorkplaces, Qt::Checked);

    SaveValueListStrings(vleSuppInfo);
    vleSuppInfo->setRowCount(0);
    for (int i = 0; i < records->GetCount(); ++i) {
        const TVornStringListReadOnly& informations =
            *records->GetRecord(i)->GetDemographic()->GetSupplementalInformations();
        for (int n = 0; n < informations.GetCount(); ++n) {
            const QString name = informations.GetName(n);
            if (!name.isEmpty() && !vleSuppInfo->GetKeys().contains(name, Qt::CaseInsensitive))
                vleSuppInfo->InsertRow(name, QString());
        }
    }
    RestoreValueListValues(vleSuppInfo);
    FFilling = false;

    Recalculate();
    Redraw();
}

// Starts from an empty model each time, so records that no longer pass the filters drop out.
// Without a controller the loop does not run and the model is calculated over nothing.
void TFAverageWorkplace::Recalculate()
{
    TBusy busy(GetFrame());
    FModel->ClearRecords();
    TFileController* controller = FileController();
    const TSpirometryRecordListReadOnly* records = controller ? controller->GetAllRecords() : nullptr;
    for (int i = 0; records && i < records->GetCount(); ++i) {
        TSpirometryRecordContainer* record = controller->getAllRecord(i);
        const TSpirometryRecordReadOnly& readOnly = *record->GetRecordReadOnly();
        const QList<QListWidgetItem*> entries =
            clbWorkplaces->findItems(readOnly.GetDemographic()->GetWorkplace(), Qt::MatchExactly);
        // Only a workplace that is listed and unchecked shuts a record out. One that is missing
        // from the list does not, and the record goes on to the supplemental filter.
        if (!entries.isEmpty() && entries.first()->checkState() != Qt::Checked)
            continue;
        if (PassesSupplementalFilter(readOnly, *vleSuppInfo))
            FModel->AddRecord(record);
    }
    FFilterChanged = false;
    FModel->Calculate(FPopup.get());
    // Has to follow Calculate, which decides the failed records.
    FillExcludedRecords();
}

void TFAverageWorkplace::FillExcludedRecords()
{
    // Shows the records the model failed on; those left out by the filters were never given to it
    // and do not appear here.
    lbexcludedrecords->clear();
    const TSpirometryRecordReadOnlyObjectListReadOnly& failed = *FModel->GetFailedRecords();
    for (int i = 0; i < failed.GetCount(); ++i)
        lbexcludedrecords->addItem(failed.GetRecord(i)->GetTitleWithDates());
}

void TFAverageWorkplace::Redraw()
{
    FMeasureChanged = false;
    // An empty combo box reports index -1, which becomes measure 0.
    FModel->selectMeasure(std::max(0, cbMeasure->currentIndex()));
    // Laid out for the screen; a widget has no canvas outside its paint.
    if (!FMeasuringCanvas)
        FMeasuringCanvas =
            std::make_unique<TMetafileCanvas>(std::make_shared<TMetafile>(0, 0), ScreenReferenceDevice());
    // The layout has to be built before it is drawn, and the page panel then takes its first page
    // from the finished drawer.
    FScreen.BuildForCanvas(*FMeasuringCanvas, *FModel);
    FScreen.Draw();
    sbDaily->ShowFirstPage(FScreen.GetDrawer());
    // The graph draws only the days with enough workers; without one it would be a blank page.
    bool anyDay = false;
    const TAverageWorkplaceMeasure& measure = *FModel->GetSelectedMeasure();
    // Stops at the first day that reaches the minimum. Were the minimum 3, days with 2, 1 and 4
    // values would settle it at the third.
    for (int day = 0; day < measure.GetDayCount() && !anyDay; ++day)
        anyDay = measure.GetDayValues(day)->GetCount() >= FModel->MinimumWorkers;
    lblNoDays->setText(
        QStringLiteral("No day has readings of at least %1 workers to show.").arg(FModel->MinimumWorkers));
    // Exactly one of the message and the graph panel is shown.
    lblNoDays->setVisible(!anyDay);
    pnlDaily->setVisible(anyDay);
}

std::shared_ptr<TMetafile> TFAverageWorkplace::GetPageMetafile() const
{
    return sbDaily->GetPage();
}

// ---------------------------------------------------------------------------------------------------
// Options

void TFAverageWorkplace::ListEntriesChanged()
{
    if (FFilling)
        return;
    // A different choice of records also needs a new drawing, so both flags are set. Recalculate
    // clears one and Redraw the other.
    FMeasureChanged = true;
    FFilterChanged = true;
}

void TFAverageWorkplace::TabChanged(int index)
{
    // The signal gives only the new tab, so the tab being left is remembered from the previous
    // call. It is updated before the early return, to stay right during changes made by the code.
    const int left = FShownTab;
    FShownTab = index;
    if (FFilling || left != pgAll->indexOf(tsOptions) || index == left)
        return;
    if (FFilterChanged)
        Recalculate();
    // With nothing to draw the user is sent back to the options. FFilling stops the nested
    // TabChanged from starting the work again, and FMeasureChanged stays set, so the graph is
    // redrawn once some records pass.
    if (FModel->GetRecords()->GetCount() == 0) {
        FFilling = true;
        pgAll->setCurrentWidget(tsOptions);
        FShownTab = pgAll->currentIndex();
        FFilling = false;
        ShowMessage(QStringLiteral("No records to show data for."));
        return;
    }
    if (FMeasureChanged)
        Redraw();
}

// ---------------------------------------------------------------------------------------------------
// Copy and printing

void TFAverageWorkplace::Copy()
{
    const std::shared_ptr<TMetafile> page = GetPageMetafile();
    if (!page)
        return;
    if (!PutMetafileOnClipboard(*page))
        throw Exception(QStringLiteral("Cannot open clipboard"));
    ShowMetafileSizeHint(*page);
}

bool TFAverageWorkplace::UpdateAction(QAction* action)
{
    return UpdatePageCopyAction(action);
}

bool TFAverageWorkplace::ExecuteAction(QAction* action)
{
    // False tells the caller that the action was not handled here.
    if (!IsPageCopyAction(action))
        return false;
    Copy();
    return true;
}

void TFAverageWorkplace::BuildForPrinter(const TPageSetup& pageSetup)
{
    // Dereferences the print dialog, so both callers check for it first.
    FPrinter.BuildForPrinter(pageSetup, *GetPrintDialog(), *FModel);
}

void TFAverageWorkplace::BuildPrinterReport(TPageSetup& pageSetup, TVornReportDocument*& document,
                                            IVornReportPrinterDrawer*& drawer, TVornReportStyle*& style)
{
    // Without a print dialog the caller's document, drawer and style are left untouched.
    if (!GetPrintDialog())
        return;
    BuildForPrinter(pageSetup);
    HandOverPrinterReport(FPrinter, document, drawer, style);
}

void TFAverageWorkplace::Print()
{
    TVornMDIChild::Print();
    PrintWith(&TVornMDIChild::PrintReport);
}

void TFAverageWorkplace::PrintPreview()
{
    TVornMDIChild::PrintPreview();
    PrintWith(&TVornMDIChild::PreviewReport);
}

// Printing and preview differ only in the member function passed in; both build the report afresh
// from the current model and the window's own page setup.
void TFAverageWorkplace::PrintWith(TPrinterReportOutput output)
{
    if (!GetPrintDialog())
        return;
    BuildForPrinter(dPageSetup);
    OutputPrinterReport(*this, FPrinter, output);
}
