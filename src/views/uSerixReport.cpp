/*
 * A window that shows a record's report as five tabs, each painting one page of a screen report,
 * and prints it through a second generator. RefreshRecord builds the pages, then UpdateSections
 * sizes the panels and places the live controls; painting and copying fetch the pages through
 * PageOf. Mouse events on the daily graph go through eventFilter to the report page, whose cell
 * events come back to the maxMinMeanGraph handlers for hints and day selection. A refresh asked
 * for by a live button waits until its handler has ended, because rebuilding would free the
 * button.
 */
#include "uSerixReport.h"

#include "Demographic.h"
#include "HelpPages.h"
#include "ReportPagePanel.h"
#include "SerixConstants.h"
#include "VornPanel.h"
#include "interpretation.h"
#include "personaldetailsfile.h"
#include "processmessageinpopup.h"
#include "services/ViewServices.h"
#include "sxmetafile.h"
#include "uCalculateSerix2bScore.h"
#include "uCopyMetafile.h"
#include "uDrawMaxMinMeanGraph.h"
#include "vornreportpages.h"
#include "vornreportprinterdrawer.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

namespace
{
const QString DesignedWarning = QStringLiteral("Warning - The interpretation is not as reccomended");
} // namespace

TfSerixReport::TfSerixReport(TVornMDIFrame* frame, TSpirometryRecordContainer* record)
    : TfCurrentSerialSpirometryRecordMDI(frame)
{
    setObjectName(QStringLiteral("fSerixReport"));
    setWindowTitle(QStringLiteral("Serix Report"));
    SetViewWindowKinds(*this, {TViewWindowKind::SerixReport});
    SetHelpUrl(HelpPageLink(HelpPages::RecordReport));
    SetCanPrint(true);
    SetPageOrientation(TPrinterOrientation::poPortrait);

    auto* client = new QWidget(this);
    setCentralWidget(client);
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    lblNoData = new QLabel(QStringLiteral("No Data to show"), client);
    lblNoData->setObjectName(QStringLiteral("lblNoData"));
    lblNoData->setAlignment(Qt::AlignCenter);
    layout->addWidget(lblNoData);
    pgAll = new QTabWidget(client);
    pgAll->setObjectName(QStringLiteral("pgAll"));
    layout->addWidget(pgAll, 1);

    using S = TSerixScreenCombinedReportGenerator;
    // The order is the tab order, and section 0 has to stay the daily graph: eventFilter forwards
    // the mouse for that index alone. Each section also gets the generator method that returns its
    // page.
    MakeTab(FSections[0], "tsGraph", QStringLiteral("Daily"), "sbGraph", "lblGraphWarning", "pnlgraph",
            &S::GetGraphPageMetafile);
    MakeTab(FSections[1], "tsHourly", QStringLiteral("Time of Day"), "sbHourly", "lblHourlyWarning",
            "pnlHourly", &S::GetHourlyPageMetafile);
    MakeTab(FSections[2], "tsHourlyFromWake", QStringLiteral("Time From Waking"), "sbHourlyFromWake",
            "lblHourlyFWWarning", "pnlHourlyFromWake", &S::GetHourlyFromWakePageMetafile);
    MakeTab(FSections[3], "tsNth", QStringLiteral("Shift Trends"), "sbNth", "lblNthWarning", "pnlNth",
            &S::GetNthDayPageMetafile);
    MakeTab(FSections[4], "tsConclusions", QStringLiteral("Conclusions"), "sbConclusions",
            "lblConclusionsWarning", "pnlConclusions", &S::GetConclusionsPageMetafile);
    tsGraph = FSections[0].Tab;
    tsHourly = FSections[1].Tab;
    tsHourlyFromWake = FSections[2].Tab;
    tsNth = FSections[3].Tab;
    tsConclusions = FSections[4].Tab;
    sbGraph = FSections[0].Box;
    sbHourly = FSections[1].Box;
    sbHourlyFromWake = FSections[2].Box;
    sbNth = FSections[3].Box;
    sbConclusions = FSections[4].Box;
    lblGraphWarning = FSections[0].Warning;
    lblHourlyWarning = FSections[1].Warning;
    lblHourlyFWWarning = FSections[2].Warning;
    lblNthWarning = FSections[3].Warning;
    lblConclusionsWarning = FSections[4].Warning;
    pnlgraph = FSections[0].Panel;
    pnlHourly = FSections[1].Panel;
    pnlHourlyFromWake = FSections[2].Panel;
    pnlNth = FSections[3].Panel;
    pnlConclusions = FSections[4].Panel;
    // Without tracking Qt sends moves only while a button is down, and the day hints follow a bare
    // pointer.
    pnlgraph->setMouseTracking(true);
    resize(800, 600);
    if (QMdiSubWindow* window = GetSubWindow())
        window->resize(800, 600);

    FDaySelection.Reset(0);
    // The generators must exist before a record is set, since BuildScreenReport and UpdateSections
    // use the screen generator without a check.
    CreateGenerators();
    if (record)
        SetRecordContainer(record);
}

TfSerixReport::~TfSerixReport()
{
    // The generator's pages free their controls on the panels: the panels stop listening first.
    for (const TSection& section : FSections)
        section.Panel->removeEventFilter(this);
    // Freed in the destructor body, while the panels and the popup sinks still exist.
    FScreenGenerator.reset();
}

void TfSerixReport::MakeTab(TSection& section, const char* tab, const QString& caption, const char* box,
                            const char* warning, const char* panel,
                            std::shared_ptr<TMetafile> (TSerixScreenCombinedReportGenerator::*page)() const)
{
    section.Page = page;
    section.Tab = new QWidget;
    section.Tab->setObjectName(QString::fromLatin1(tab));
    section.Tab->setFocusPolicy(Qt::StrongFocus);
    auto* tabLayout = new QVBoxLayout(section.Tab);
    tabLayout->setContentsMargins(0, 0, 0, 0);
    section.Box = new QScrollArea(section.Tab);
    section.Box->setObjectName(QString::fromLatin1(box));
    section.Box->setWidgetResizable(true);
    tabLayout->addWidget(section.Box);
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    section.Warning = new QLabel(DesignedWarning, content);
    section.Warning->setObjectName(QString::fromLatin1(warning));
    section.Warning->setWordWrap(true);
    QPalette palette = section.Warning->palette();
    palette.setColor(QPalette::WindowText, Qt::red);
    section.Warning->setPalette(palette);
    layout->addWidget(section.Warning);
    section.Panel = new TVornPanel(content);
    section.Panel->setObjectName(QString::fromLatin1(panel));
    section.Panel->setAutoFillBackground(false);
    section.Panel->installEventFilter(this);
    // The alignment and the stretch keep the panel at its own fixed size in the top left corner,
    // however large the scroll area makes the content.
    layout->addWidget(section.Panel, 0, Qt::AlignLeft | Qt::AlignTop);
    layout->addStretch(1);
    section.Box->setWidget(content);
    // The paint handler keeps this address for the life of the panel, so FSections must not move
    // its elements.
    const TSection* self = &section;
    section.Panel->OnPaint = [this, self](TVornPanel*) { PaintPanel(*self); };
    pgAll->addTab(section.Tab, caption);
}

void TfSerixReport::CreateGenerators()
{
    FPrinterGenerator = std::make_unique<TSerixReportWindowPrinter>();
    FScreenGenerator = std::make_unique<TSerixScreenReportGenerator>();
}

// ---------------------------------------------------------------------------------------------------
// Refreshing

void TfSerixReport::RefreshRecord()
{
    if (FControlHandlers > 0) {
        // A live button's handler changed the record: its page must outlive the handler.
        if (!FRefreshQueued) {
            // Several requests during one handler lead to one refresh. The zero timer fires from
            // the event loop and is dropped if the window is destroyed first.
            FRefreshQueued = true;
            QTimer::singleShot(0, this, [this] {
                // Lowered before the call, so that a refresh that still finds a handler running,
                // for example inside a dialog it opened, can queue itself again.
                FRefreshQueued = false;
                if (!IsClosing())
                    RefreshRecord();
            });
        }
        return;
    }
    TfCurrentSerialSpirometryRecordMDI::RefreshRecord();
    if (CanDisplay()) {
        lblNoData->hide();
        // The pages are built first, because UpdateSections takes the panel sizes and the controls
        // from them.
        BuildScreenReport();
        UpdateSections();
        pgAll->show();
    } else {
        lblNoData->show();
        pgAll->hide();
    }
}

void TfSerixReport::UpdateDisplay()
{
    TfCurrentSerialSpirometryRecordMDI::UpdateDisplay();
    if (CanSelectDays()) {
        const TPseudoDayListReadOnly* days = GetScore() ? GetScore()->GetPseudoDays() : nullptr;
        FDaySelection.Reset(days ? days->GetCount() : 0);
    }
    // Forgetting the day makes the next mouse move set the hint anew, even over the same day
    // number.
    FHintDay = -1;
}

void TfSerixReport::BuildScreenReport()
{
    TSpirometryRecordContainer* record = GetRecordContainer();
    if (!record || !GetScore())
        return;
    // The report's pages are measured on the panel's screen; a widget has no canvas outside its paint.
    if (!FMeasuringCanvas)
        FMeasuringCanvas =
            std::make_unique<TMetafileCanvas>(std::make_shared<TMetafile>(0, 0), ScreenReferenceDevice());
    // A new sink per build; the last one stays alive with the previous document's live controls.
    FPreviousPopup = std::move(FPopup);
    FPopup = std::make_unique<TProcessMessageInPopup>();
    FScreenGenerator->BuildForScreen(*record, *GetScore(), FPopup.get(), *FMeasuringCanvas,
                                     SerixOptions().GetHideComplexScores());
    FScreenGenerator->DrawForScreen();
    // The address of this object also marks the daily graph's cell: GetDailyGraphOffset looks for
    // the cell that carries it.
    TMouseEvents& events = FScreenGenerator->GetMouseEvents();
    events.OnClick = [this](TVornReportCell* sender) { maxMinMeanGraphClick(sender); };
    events.OnMouseDown = [this](TVornReportCell* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift,
                                int x, int y) { maxMinMeanGraphMouseDown(sender, button, shift, x, y); };
    events.OnMouseMove = [this](TVornReportCell* sender, Qt::KeyboardModifiers shift, int x, int y) {
        maxMinMeanGraphMouseMove(sender, shift, x, y);
    };
    events.OnMouseLeave = [this](TVornReportCell* sender) { maxMinMeanGraphMouseLeave(sender); };
}

void TfSerixReport::UpdateSections()
{
    const bool display = CanDisplay();
    for (int i = 0; i < static_cast<int>(FSections.size()); ++i) {
        TSection& section = FSections[static_cast<size_t>(i)];
        const std::shared_ptr<TMetafile> page = display ? PageOf(section) : nullptr;
        pgAll->setTabVisible(pgAll->indexOf(section.Tab), page != nullptr);
        // The panel gets the margin on both sides, so the page painted at PageMargin has the same
        // border all round. A section without a page shrinks to nothing and its tab is hidden.
        if (page)
            section.Panel->setFixedSize(page->GetWidth() + 2 * PageMargin,
                                        page->GetHeight() + 2 * PageMargin);
        else
            section.Panel->setFixedSize(0, 0);
        section.Box->widget()->adjustSize();
    }
    // The live controls get the same margin as the painted page, so that they lie on their places
    // in it. They are watched once they are children of the panels.
    FScreenGenerator->ShowGraphPageControls(PageMargin, PageMargin, pnlgraph);
    FScreenGenerator->ShowConclusionsPageControls(PageMargin, PageMargin, pnlConclusions);
    WatchLiveControls(pnlgraph);
    WatchLiveControls(pnlConclusions);
    SetWarningText(SerixOptions().GetUIMode() == uimResearch ? QString() : GetGraphWarningText());
    for (const TSection& section : FSections)
        section.Panel->update();
}

QString TfSerixReport::GetGraphWarningText() const
{
    const TCalculateSerix2bScore* score = GetScore();
    if (!score)
        return QString();
    const TInterpretationReadOnly* settings = score->GetInterpreter().GetInterpretation();
    if (settings->IsResearchInterpretation())
        return QStringLiteral(
            "Research Interpretation Warning - This interpretation is for research purposes "
            "only and should not be used clinically.");
    // The research text above wins. After it, any reading type but rtPEF brings the warning, even
    // with settings that are otherwise as recommended.
    if (!settings->IsAsRecommended() || settings->GetReadingType() != rtPEF)
        return QStringLiteral("Warning - The Interpretation is not as reccomended. ");
    return QString();
}

void TfSerixReport::SetWarningText(const QString& text)
{
    for (const TSection& section : FSections) {
        section.Warning->setText(text);
        section.Warning->setVisible(!text.isEmpty());
    }
}

std::shared_ptr<TMetafile> TfSerixReport::PageOf(const TSection& section) const
{
    // Calls the generator method stored by MakeTab; null stands for a report without this section.
    return FScreenGenerator ? (FScreenGenerator.get()->*section.Page)() : nullptr;
}

bool TfSerixReport::IsInterpretationCustom() const
{
    const TSpirometryRecordReadOnly* record = GetRecord();
    if (!record)
        return false;
    const TInterpretationReadOnly* settings = record->GetDemographic()->GetInterpretation();
    // The research mode compares with the full recommendation and every other mode with the one
    // for basic mode, so the same settings can count as custom in one and not in the other.
    if (SerixOptions().GetUIMode() == uimResearch)
        return !settings->IsAsRecommended();
    return !settings->IsAsRecommendedForBasicMode();
}

void TfSerixReport::AddSuggestedDateRanges(TVornDateRangeList& list) const
{
    // The ranges from the day selection go in ahead of the base class's.
    const TPseudoDayListReadOnly* days = GetScore() ? GetScore()->GetPseudoDays() : nullptr;
    if (days)
        FDaySelection.AddSuggestedDateRanges(list, *days);
    TfCurrentSerialSpirometryRecordMDI::AddSuggestedDateRanges(list);
}

// ---------------------------------------------------------------------------------------------------
// Painting and the mouse

void TfSerixReport::PaintPanel(const TSection& section)
{
    QPainter* painter = section.Panel->GetCanvas();
    if (!painter)
        return;
    // The panel does not fill its own background, so it is done here. An empty clip rectangle
    // means that no clip is set, and the whole panel is filled.
    painter->fillRect(painter->clipBoundingRect().isEmpty() ? section.Panel->rect()
                                                            : painter->clipBoundingRect().toRect(),
                      section.Panel->palette().window());
    const std::shared_ptr<TMetafile> page = PageOf(section);
    if (!page)
        return;
    painter->save();
    page->Play(*painter, QRectF(PageMargin, PageMargin, page->GetWidth(), page->GetHeight()));
    painter->restore();
    // The selection is painted over the page, on the daily graph only. CanSelectNow has already
    // checked that the graph exists, so the lambda can use it.
    if (section.Panel == pnlgraph && CanSelectNow()) {
        const TDrawMaxMinMeanGraph* graph = FScreenGenerator->GetDailyGraph();
        FDaySelection.Paint(
            *painter, [graph](int first, int last) { return graph->DaysRect(first, last); },
            GetDailyGraphOffset());
    }
}

QPoint TfSerixReport::GetDailyGraphOffset() const
{
    QPoint offset(PageMargin, PageMargin);
    TVornReportScreenPage* page = FScreenGenerator ? FScreenGenerator->GetGraphPage() : nullptr;
    if (!page)
        return offset;
    // The graph draws in its cell's coordinates, so the overlay moves by the cell's position: a
    // cell at (40, 120) gives PageMargin + 40 and PageMargin + 120. Without such a cell only the
    // margin remains.
    for (const TVornReportCell* cell : page->GetDrawnCells())
        if (cell->GetMouseEvents() == &FScreenGenerator->GetMouseEvents())
            return offset + QPoint(cell->GetX(), cell->GetY());
    return offset;
}

bool TfSerixReport::CanSelectNow() const
{
    const TPseudoDayListReadOnly* days = GetScore() ? GetScore()->GetPseudoDays() : nullptr;
    // The selection and the score's days must agree in number. A selection of 10 days beside a new
    // score with 12 would point at the wrong days, so selecting stays off until UpdateDisplay
    // resets it.
    return CanSelectDays() && FScreenGenerator && FScreenGenerator->GetDailyGraph() && days &&
           days->GetCount() > 0 && FDaySelection.GetCount() == days->GetCount();
}

int TfSerixReport::DayAt(int x) const
{
    const TDrawMaxMinMeanGraph* graph = FScreenGenerator ? FScreenGenerator->GetDailyGraph() : nullptr;
    return graph ? graph->DayAtX(x) : -1;
}

bool TfSerixReport::eventFilter(QObject* watched, QEvent* event)
{
    // These are the events that make a button act. Buttons marked by WatchLiveControls take them
    // through RunControlEvent, so that their handlers run inside its count.
    if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::KeyPress ||
        event->type() == QEvent::KeyRelease) {
        if (auto* control = qobject_cast<QAbstractButton*>(watched);
            control && control->property("sxLive").toBool())
            return RunControlEvent(control, event);
    }
    int section = -1;
    for (int i = 0; i < static_cast<int>(FSections.size()); ++i)
        if (watched == FSections[static_cast<size_t>(i)].Panel)
            section = i;
    if (section < 0)
        return TfCurrentSerialSpirometryRecordMDI::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Leave:
        break;
    default:
        return false;
    }
    if (event->type() == QEvent::MouseButtonPress)
        FSections[static_cast<size_t>(section)].Tab->setFocus(Qt::MouseFocusReason);
    TVornReportScreenPage* page = FScreenGenerator ? FScreenGenerator->GetGraphPage() : nullptr;
    // Only the daily graph's page is sent the mouse events. Returning false lets the panel handle
    // the event as usual.
    if (section != 0 || !page)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint p = mouse->position().toPoint();
        // Page coordinates start inside the margin, so it is taken off: a press PageMargin + 5
        // from the left reaches the page as 5.
        page->MouseDown(mouse->button(), mouse->modifiers(), p.x() - PageMargin, p.y() - PageMargin);
        break;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint p = mouse->position().toPoint();
        page->MouseMove(mouse->modifiers(), p.x() - PageMargin, p.y() - PageMargin);
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint p = mouse->position().toPoint();
        page->MouseUp(mouse->button(), mouse->modifiers(), p.x() - PageMargin, p.y() - PageMargin);
        // A click is a left release inside the panel, sent after MouseUp. The page is fetched
        // again because a handler run by MouseUp may have replaced it.
        if (pnlgraph->rect().contains(p) && mouse->button() == Qt::LeftButton)
            if (TVornReportScreenPage* again = FScreenGenerator->GetGraphPage())
                again->Click();
        break;
    }
    case QEvent::MouseButtonDblClick:
        page->DblClick();
        break;
    case QEvent::Leave:
        page->MouseLeave();
        break;
    default:
        break;
    }
    return false;
}

void TfSerixReport::maxMinMeanGraphMouseDown(TVornReportCell*, Qt::MouseButton, Qt::KeyboardModifiers shift,
                                             int x, int y)
{
    // OnClick brings no position or keys, so the press leaves them here for maxMinMeanGraphClick.
    FPendingClick = QPoint(x, y);
    FPendingShift = shift;
}

void TfSerixReport::maxMinMeanGraphClick(TVornReportCell*)
{
    if (!CanSelectNow())
        return;
    if (FDaySelection.Click(DayAt(FPendingClick.x()), FPendingShift))
        pnlgraph->update();
}

void TfSerixReport::maxMinMeanGraphMouseMove(TVornReportCell*, Qt::KeyboardModifiers, int x, int)
{
    const TPseudoDayListReadOnly* days = GetScore() ? GetScore()->GetPseudoDays() : nullptr;
    const int day = days ? DayAt(x) : -1;
    // Moves within one day stop here, which keeps the tool tip from being shown again for each
    // pixel.
    if (day == FHintDay)
        return;
    FHintDay = day;
    const QString hint = day >= 0 && day < days->GetCount() ? days->GetDayExplanation(day) : QString();
    pnlgraph->setToolTip(hint);
    // A tool tip shows again only on a new hover: the day under the pointer changed.
    if (pnlgraph->isVisible())
        QToolTip::showText(QCursor::pos(), hint, pnlgraph);
}

void TfSerixReport::maxMinMeanGraphMouseLeave(TVornReportCell*)
{
    // Coming back to the same day then counts as a change and shows its hint again.
    FHintDay = -1;
    pnlgraph->setToolTip(QString());
}

void TfSerixReport::WatchLiveControls(QWidget* panel)
{
    for (QAbstractButton* control : panel->findChildren<QAbstractButton*>()) {
        // The mark outlives a refresh with the control, so a control that stays is not set up
        // twice. eventFilter also reads it to tell live buttons from others.
        if (control->property("sxLive").toBool())
            continue;
        control->setProperty("sxLive", true);
        control->installEventFilter(this);
    }
}

bool TfSerixReport::RunControlEvent(QObject* control, QEvent* event)
{
    ++FControlHandlers;
    // A guard object lowers the count on each way out, an exception included. While it is above
    // zero RefreshRecord only queues, so the control still exists after the handler.
    struct TLeave {
        int& Count;
        ~TLeave() { --Count; }
    } leave{FControlHandlers};
    // The control's own handling, with the handler it runs, inside the bracket.
    control->removeEventFilter(this);
    // The filter is off during the send, as the event would otherwise come straight back to
    // eventFilter and recurse. Returning true then stops Qt from delivering it a second time.
    QCoreApplication::sendEvent(control, event);
    control->installEventFilter(this);
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Copy and printing

std::shared_ptr<TMetafile> TfSerixReport::GetActivePageMetafile() const
{
    // isHidden looks at the tab widget's own state and not at its parents', so a page can be
    // copied while the window itself is not visible.
    if (!CanDisplay() || pgAll->isHidden())
        return nullptr;
    const int index = pgAll->currentIndex();
    if (index < 0 || !pgAll->isTabVisible(index))
        return nullptr;
    for (const TSection& section : FSections)
        if (section.Tab == pgAll->widget(index))
            return PageOf(section);
    return nullptr;
}

void TfSerixReport::Copy()
{
    CopyMetafileToClipboard(GetActivePageMetafile().get());
}

bool TfSerixReport::UpdateAction(QAction* action)
{
    return UpdatePageCopyAction(action);
}

bool TfSerixReport::ExecuteAction(QAction* action)
{
    return ExecutePageCopyAction(action, GetActivePageMetafile().get());
}

void TfSerixReport::BuildPrinterReport(TPageSetup& pageSetup, TVornReportDocument*& document,
                                       IVornReportPrinterDrawer*& drawer, TVornReportStyle*& style)
{
    TPrintDialog* dialog = GetPrintDialog();
    TSpirometryRecordContainer* record = GetRecordContainer();
    // An early return leaves the caller's pointers untouched; PrintWith starts them at null.
    if (!dialog || !record || !GetScore())
        return;
    // The page setup is applied when the drawer is prepared for the printer.
    (void)pageSetup;
    FPrinterGenerator->BuildForPrinter(*record, *GetScore(), SerixOptions().GetHideComplexScores(), *dialog);
    // The three results are reached through the printer generator, so they are to be used before
    // its Reset or next build.
    document = FPrinterGenerator->GetDocument();
    drawer = FPrinterGenerator->GetDrawer();
    style = &FPrinterGenerator->GetStyle();
}

void TfSerixReport::Print()
{
    TfCurrentSerialSpirometryRecordMDI::Print();
    PrintWith(&TVornMDIChild::PrintReport);
}

void TfSerixReport::PrintPreview()
{
    TfCurrentSerialSpirometryRecordMDI::PrintPreview();
    PrintWith(&TVornMDIChild::PreviewReport);
}

void TfSerixReport::PrintWith(TPrinterReportOutput output)
{
    if (!GetPrintDialog())
        return;
    TVornReportDocument* document = nullptr;
    IVornReportPrinterDrawer* drawer = nullptr;
    TVornReportStyle* style = nullptr;
    BuildPrinterReport(dPageSetup, document, drawer, style);
    (this->*output)(drawer, document, style);
    // Reset has to follow the output, which still uses the document, drawer and style.
    FPrinterGenerator->Reset();
}
