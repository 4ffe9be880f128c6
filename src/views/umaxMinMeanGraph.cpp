/*
 * Shows one record's daily maximum, minimum and mean as a graph in an MDI window, with a text
 * panel of scores beside it and the record's comments below. A new or changed record comes in
 * through UpdateDisplay, which makes a second score, hands everything to FScreenGraph, resets the
 * day selection and fills the panels. Scrolling and resizing go through Redraw instead, which
 * settles width, first day and scroll bar before it draws. Clicks change FDaySelection, whose day
 * indexes must match the list returned by GraphDays, and both panels are then rebuilt for the
 * chosen days. Copy and printing draw from the same scores but build their own output, apart from
 * the screen graph.
 */
#include "umaxMinMeanGraph.h"

#include "Demographic.h"
#include "MainForm.h"
#include "ReportPagePanel.h"
#include "SerixComment.h"
#include "SerixConstants.h"
#include "VornMemo.h"
#include "VornPanel.h"
#include "dates.h"
#include "interpretation.h"
#include "processmessageinpopup.h"
#include "services/ViewServices.h"
#include "sxexceptions.h"
#include "sxformat.h"
#include "sxmessagebox.h"
#include "sxmetafile.h"
#include "sxprinting.h"
#include "uCalculateSerix2bScore.h"
#include "uCopyMetafile.h"
#include "uCreateSerixReport.h"
#include "uDrawMaxMinMeanGraph.h"
#include "uDrawMaxMinMeanGraphToScreen.h"
#include "uPseudoDays.h"
#include "vornreportprinterdrawer.h"

#include <QAction>
#include <QCursor>
#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextCursor>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

namespace
{

const QString Blank;

QString Score2(Extended value)
{
    return Format(QStringLiteral("%1.2f"), {value});
}

// A statistic's minimum, mean and maximum in the reading type's display format, two blanks apart.
QString MinMeanMax(TReadingType type, const TExtendedMaxMinMeanTotalSDReadOnly& values)
{
    return FormatReadingTypeValue(type, values.GetMin()) + QStringLiteral("  ") +
           FormatReadingTypeValue(type, values.GetMean()) + QStringLiteral("  ") +
           FormatReadingTypeValue(type, values.GetMax());
}

} // namespace

// Gives no lines at all when no digit passes the threshold, so a caller can append the result
// without leaving a lone heading. The comparison is strict: a share of exactly 0.25 is left out,
// while digit 5 with a share of 0.30 gives a line with 5 and 0.30.
QStringList DigitFrequencyLines(const QString& title, const TNumberFrequency& frequency)
{
    QStringList pieces;
    for (int digit = 0; digit <= 9; ++digit) {
        const Single share = frequency.GetFrequency(digit);
        if (share > 0.25f)
            pieces << Format(QStringLiteral(" %d      %1.2f"), {digit, share});
    }
    if (pieces.isEmpty())
        return {};
    return QStringList{title} + pieces + QStringList{Blank};
}

// The number of days only chooses the heading. Each figure comes from the score, so the caller
// must pass a score calculated over the same days that it counts, or 0 with the score of the whole
// record.
QStringList MaxMinMeanDataLines(const TCalculateSerix2bScore& score, int selectedDays)
{
    QStringList lines;
    if (selectedDays == 0)
        lines << QStringLiteral("Showing data for entire") << QStringLiteral("record");
    else
        lines << QStringLiteral("Showing data for ") + QString::number(selectedDays) +
                     QStringLiteral(" days");
    lines << Blank;

    const TSerixQuality& quality = score.GetQuality();
    // The two warning lists are shown only when they hold something, so a record without short
    // days or short work periods gets the quality text alone.
    if (quality.GetQualityCalculated()) {
        lines << quality.GetScoreQualityText() << Blank;
        if (!quality.GetDaysWithFewReadings().isEmpty()) {
            lines << QStringLiteral("Days with less than 4 readings");
            for (const QString& day : quality.GetDaysWithFewReadings())
                lines << QStringLiteral(" ") + day;
            lines << Blank;
        }
        if (!quality.GetShortWorkPeriods().isEmpty()) {
            lines << QStringLiteral("Working periods with less than 3 days");
            for (const QString& period : quality.GetShortWorkPeriods())
                lines << QStringLiteral(" ") + period;
            lines << Blank;
        }
    }

    lines << QStringLiteral("Selected Day Scores ");
    lines << QStringLiteral(" All complexes      ") + Score2(score.GetAllComplexesScore());
    lines << QStringLiteral(" Quality complexes  ") + Score2(score.GetQualityComplexesScore());
    lines << QStringLiteral(" Max 3 complex      ") + Score2(score.GetHighestThreeConsecutiveScore());
    lines << QStringLiteral(" Max 3 qual. comp.  ") + Score2(score.GetHighestThreeConsecutiveQualityScore());

    const TPseudoDayListReadOnly* days = score.GetPseudoDays();
    // A score without pseudo-days still needs a reading type to format its means, so rtPEF stands
    // in.
    const TReadingType type = days ? days->GetReadingType() : rtPEF;
    const Extended rest = score.GetShiftData().GetRestStatistics()->GetMean();
    const Extended work = score.GetShiftData().GetWorkStatistics()->GetMean();
    lines << QStringLiteral(" Mean rest reading  ") + FormatReadingTypeValue(type, rest);
    lines << QStringLiteral(" Mean work reading  ") + FormatReadingTypeValue(type, work);
    // The difference is taken from the unrounded means and only then formatted, so it need not
    // equal the difference of the two lines above. In a type shown as whole numbers, 450.4 and
    // 420.6 would read 450 and 421, yet their difference of 29.8 reads 30.
    lines << QStringLiteral(" Rest - work        ") + FormatReadingTypeValue(type, rest - work);
    lines << Blank;

    const TComplexListReadOnly* complexes = score.GetComplexes();
    if (complexes && complexes->GetCount() > 0) {
        lines << QStringLiteral("Period Scores");
        for (int i = 0; i < complexes->GetCount(); ++i)
            lines << Format(QStringLiteral("%2d      %1.2f"),
                            {i, static_cast<Extended>(complexes->GetItem(i)->GetComplexScore())});
        lines << Blank;
    }

    const TNumberFrequencies& digits = score.GetDigitFrequencies();
    lines << DigitFrequencyLines(QStringLiteral("Tens Number Frequency"), *digits.GetTens());
    lines << DigitFrequencyLines(QStringLiteral("Ones Number Frequency"), *digits.GetUnits());

    const TPeriodListReadOnly* periods = score.GetPeriods();
    if (periods && periods->GetCount() > 0) {
        lines << QStringLiteral("Period  Min,  Mean, Max");
        for (int i = 0; i < periods->GetCount(); ++i) {
            const TOnePeriod* period = periods->GetItem(i);
            // A period without daily means has no days to take statistics from, so it gets no
            // rows.
            if (period->GetDailyMeans()->GetCount() == 0)
                continue;
            // Each row summarises one daily statistic over the days of the period. Daily minima of
            // 300, 320 and 340 give a Min row of 300, 320 and 340: the lowest, the mean and the
            // highest of the minima.
            lines << QStringLiteral(" Min    ") + MinMeanMax(type, *period->GetDailyMinima());
            lines << QStringLiteral(" Mean   ") + MinMeanMax(type, *period->GetDailyMeans());
            lines << QStringLiteral(" Max    ") + MinMeanMax(type, *period->GetDailyMaxima());
        }
        lines << Blank;
    }
    return lines;
}

// ---------------------------------------------------------------------------------------------------

TMaxMinMeanGraph::TMaxMinMeanGraph(TVornMDIFrame* frame, TSpirometryRecordContainer* record)
    : TfCurrentSerialSpirometryRecordKeepsInterpretationMDI(frame),
      FCommentsShown(std::make_unique<TSerixCommentReadOnlyObjectListContainer>())
{
    setObjectName(QStringLiteral("MaxMinMeanGraph"));
    setWindowTitle(QStringLiteral("Max / Min / Mean Graph"));
    SetViewWindowKinds(*this, {TViewWindowKind::MaxMinMeanGraph});
    // The window has no help page.
    SetCanPrint(true);
    SetPageOrientation(TPrinterOrientation::poPortrait);
    dPageSetup.Units = TMarginUnits::muInches;
    dPageSetup.MarginLeft = dPageSetup.MarginTop = dPageSetup.MarginRight = dPageSetup.MarginBottom = 500;
    setMinimumSize(320, 240);

    pnlAll = new QWidget(this);
    pnlAll->setObjectName(QStringLiteral("pnlAll"));
    setCentralWidget(pnlAll);

    GraphAndScrollBarPanel = new QWidget(pnlAll);
    GraphAndScrollBarPanel->setObjectName(QStringLiteral("GraphAndScrollBarPanel"));
    GraphScroll = new QScrollArea(GraphAndScrollBarPanel);
    GraphScroll->setObjectName(QStringLiteral("GraphScroll"));
    // The panel's width is set by Redraw and LayoutGraphArea, so the scroll area must not stretch
    // it. Sideways movement goes by whole days through GraphScrollBar, which is why the area's own
    // horizontal bar is off.
    GraphScroll->setWidgetResizable(false);
    GraphScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    GraphScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    GraphPanel = new TVornPanel;
    GraphPanel->setObjectName(QStringLiteral("GraphPanel"));
    // Without tracking, Qt sends move events only while a button is held, and neither the day
    // hints nor the panels that open at the edges in full screen would work.
    GraphPanel->setMouseTracking(true);
    GraphPanel->OnPaint = [this](TVornPanel*) { PaintGraph(); };
    GraphScroll->setWidget(GraphPanel);
    GraphScroll->viewport()->setMouseTracking(true);
    GraphScroll->setMouseTracking(true);

    ScrollBarPanel = new QWidget(GraphAndScrollBarPanel);
    ScrollBarPanel->setObjectName(QStringLiteral("ScrollBarPanel"));
    auto* barLayout = new QHBoxLayout(ScrollBarPanel);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->setSpacing(0);
    GraphScrollBar = new QScrollBar(Qt::Horizontal, ScrollBarPanel);
    GraphScrollBar->setObjectName(QStringLiteral("GraphScrollBar"));
    // The bar's value is the index of the first day drawn, so a page moves seven days and an arrow
    // one day.
    GraphScrollBar->setPageStep(7);
    GraphScrollBar->setSingleStep(1);
    GraphScrollBar->setRange(0, 0);
    barLayout->addWidget(GraphScrollBar, 1);
    // The spacer keeps the bar clear of the area's vertical bar.
    barLayout->addSpacing(GraphScroll->verticalScrollBar()->sizeHint().width());
    FScrollBarHeight = GraphScrollBar->sizeHint().height();
    // Any change of value redraws at once. Code that sets the value or range itself blocks the
    // bar's signals first, as UpdateDisplay does.
    connect(GraphScrollBar, &QScrollBar::valueChanged, this, [this] { Redraw(); });

    CommentsPanel = new QWidget(pnlAll);
    CommentsPanel->setObjectName(QStringLiteral("CommentsPanel"));
    CommentsPanel->setAutoFillBackground(true);
    CommentsMemo = new TVornMemo(CommentsPanel);
    CommentsMemo->setObjectName(QStringLiteral("CommentsMemo"));
    CommentsMemo->setReadOnly(true);
    CommentsMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    pData = new QWidget(pnlAll);
    pData->setObjectName(QStringLiteral("pData"));
    pData->setAutoFillBackground(true);
    mData = new TVornMemo(pData);
    mData->setObjectName(QStringLiteral("mData"));
    mData->setReadOnly(true);
    mData->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The data lines are aligned with blanks, so they need a fixed-width font; the style hint gets
    // one where Courier New is absent. The font must be set before FDataWidth is measured from it.
    QFont courier(QStringLiteral("Courier New"));
    courier.setStyleHint(QFont::Monospace);
    courier.setFixedPitch(true);
    mData->setFont(courier);

    // The design sizes: the data panel wide enough for its longest heading.
    const QFontMetrics metrics(mData->font());
    FDataWidth = metrics.horizontalAdvance(QStringLiteral("Working periods with less than 3 days  ")) +
                 mData->verticalScrollBar()->sizeHint().width() + 2 * mData->frameWidth() + 8;
    FCommentsHeight = 100;

    actnFullScreen = new QAction(QStringLiteral("&Full Screen"), this);
    actnFullScreen->setObjectName(QStringLiteral("actnFullScreen"));
    actnFullScreen->setToolTip(QStringLiteral("Maximise the viewing area for the graph"));
    actnFullScreen->setStatusTip(QStringLiteral("Maximise the viewing area for the graph"));
    actnFullScreen->setCheckable(true);
    connect(actnFullScreen, &QAction::triggered, this, [this](bool on) { ShowFullScreen(on); });
    addAction(actnFullScreen);
    setContextMenuPolicy(Qt::ActionsContextMenu);

    // These four filters drive layout, redrawing and the mouse. The destructor removes each of
    // them, so a new one needs its counterpart there.
    pnlAll->installEventFilter(this);
    GraphAndScrollBarPanel->installEventFilter(this);
    GraphPanel->installEventFilter(this);
    GraphScroll->viewport()->installEventFilter(this);

    // UpdateDisplay uses FScreenGraph without a null check, so the graph must exist before a
    // record is set.
    FScreenGraph = CreateMaxMinMeanGraph<TDrawMaxMinMeanGraphToScreen>(GraphPanel, GraphScroll);
    FDaySelection.Reset(0);

    resize(900, 600);
    if (QMdiSubWindow* window = GetSubWindow()) {
        window->setMinimumSize(320, 240);
        window->resize(900, 600);
    }
    FormResize();
    if (record)
        SetRecordContainer(record);
}

// The child widgets are deleted by the base QWidget destructor, after this class's own members are
// gone. Every way back from them into this object is therefore cut first.
TMaxMinMeanGraph::~TMaxMinMeanGraph()
{
    // The panel's paint handler and the filters reach the graph.
    GraphPanel->OnPaint = nullptr;
    GraphPanel->removeEventFilter(this);
    GraphScroll->viewport()->removeEventFilter(this);
    pnlAll->removeEventFilter(this);
    GraphAndScrollBarPanel->removeEventFilter(this);
    // The graph goes while GraphPanel and GraphScroll, on which it was created, still exist.
    FScreenGraph.reset();
}

// FFailed keeps the window empty after the second score could not be made. It stays set until the
// next UpdateDisplay clears it and tries again.
bool TMaxMinMeanGraph::CanShow() const
{
    return !FFailed && GetRecord() && GetScore() && CanDisplay();
}

// Returns the days of the score the graph draws, not those of GetScore(). The indexes in
// FDaySelection and those from DayAtX refer to this list, so code that turns an index into a day
// must look it up here. Null when the graph has no score.
const TPseudoDayListReadOnly* TMaxMinMeanGraph::GraphDays() const
{
    const TCalculateSerix2bScore* score = FScreenGraph ? FScreenGraph->GetDrawScore() : nullptr;
    return score ? score->GetPseudoDays() : nullptr;
}

bool TMaxMinMeanGraph::IsInterpretationCustom() const
{
    const TInterpretationReadOnly* settings = GetInterpretation();
    return GetRecord() && settings && !settings->IsAsRecommended();
}

// FSecondScore is a plain pointer: it refers either to the window's own score or to the one held
// by FOwnSecondScore. Both are cleared first, so they stay null if the calculation throws. The
// graph was given the earlier pointer, so the caller must follow with SetData, as UpdateDisplay
// does on both of its paths.
void TMaxMinMeanGraph::MakeSecondScore()
{
    FSecondScore = nullptr;
    FOwnSecondScore.reset();
    const TSpirometryRecordReadOnly* record = GetRecord();
    const TCalculateSerix2bScore* score = GetScore();
    if (!record || !score)
        return;
    const TDemographicReadOnly& header = *record->GetDemographic();
    // When the current settings already amount to no interpretation, a second calculation would
    // add nothing, so the existing score is shared and not owned.
    if (header.IsNoInterpretation(*GetInterpretation())) {
        FSecondScore = score;
        return;
    }
    TProcessMessageInPopup popup;
    FOwnSecondScore = UninterpretedScore(*record, &popup);
    FSecondScore = FOwnSecondScore.get();
}

// Runs in two stages: the second score is made if there is something to show, then CanShow is
// asked again, because a failure in the first stage sets FFailed and sends the window down the
// same path as a missing record.
void TMaxMinMeanGraph::UpdateDisplay()
{
    TfCurrentSerialSpirometryRecordKeepsInterpretationMDI::UpdateDisplay();
    FDataGiven = false;
    FHintDay = -1;
    FFailed = false;
    QString failure;
    if (CanShow()) {
        try {
            MakeSecondScore();
        } catch (const Exception& error) {
            FFailed = true;
            failure = error.Message();
        }
    }
    if (!CanShow()) {
        FSecondScore = nullptr;
        FOwnSecondScore.reset();
        // The graph is given nulls so that it stops using the earlier record and the second score
        // just released.
        FScreenGraph->SetData(nullptr, nullptr, nullptr, false, nullptr);
        FDaySelection.Reset(0);
        CommentsMemo->clear();
        mData->clear();
        GraphScrollBar->blockSignals(true);
        GraphScrollBar->setRange(0, 0);
        GraphScrollBar->blockSignals(false);
        // With no height the panel cannot call for a vertical bar, since GraphWidth compares it
        // with the room available.
        GraphPanel->resize(GraphPanel->width(), 0);
        GraphPanel->update();
        // The message comes last, when the window is already emptied, so painting while it is open
        // finds no old data.
        if (FFailed)
            ShowMessage(failure);
        return;
    }
    TProcessMessageInPopup popup;
    FScreenGraph->SetData(GetRecord(), GetScore(), &popup, SerixOptions().GetHideComplexScores(),
                          FSecondScore);
    FDataGiven = true;
    ++FDataGivenCount;
    // Read after SetData, because GraphDays takes its list from the score held by the graph. The
    // selection is then sized to that list, which PaintGraph and ClickAt require before they use
    // it.
    const TPseudoDayListReadOnly* days = GraphDays();
    FDaySelection.Reset(days ? days->GetCount() : 0);
    UpdateDataPanel();
    // Signals are blocked so that moving the bar back to the first day does not start redraws of
    // its own; the one Redraw below covers both changes.
    GraphScrollBar->blockSignals(true);
    GraphScrollBar->setValue(0);
    GraphScrollBar->setMaximum(days ? days->GetCount() : 0);
    GraphScrollBar->blockSignals(false);
    Redraw();
}

// The order matters: the panel's width and the data must be set before FitsWidth can answer, that
// answer decides the scroll bar and so the layout, and the watermark is fetched for the panel's
// size after the layout. FInRedraw stops the resizes made here from coming back through the event
// filter as nested redraws.
void TMaxMinMeanGraph::Redraw()
{
    if (FInRedraw || !CanShow())
        return;
    FInRedraw = true;
    const TSpirometryRecordReadOnly* record = GetRecord();
    const bool hideComplexes = SerixOptions().GetHideComplexScores();
    GraphPanel->resize(GraphWidth(), GraphPanel->height());
    FScreenGraph->SetFirstDay(GraphScrollBar->value());
    // UpdateDisplay clears FDataGiven when it starts and sets it once the graph has its data. A
    // redraw that finds it still clear supplies the data itself, without a progress popup.
    if (!FDataGiven) {
        FScreenGraph->SetData(record, GetScore(), nullptr, hideComplexes, FSecondScore);
        FDataGiven = true;
        ++FDataGivenCount;
    }
    // When every day fits, drawing starts at day 0 but the bar keeps its value. If it stood at 10
    // and the window is widened until all fit, day 0 comes first; when the window is narrowed
    // again, the graph returns to day 10.
    const bool fits = FScreenGraph->FitsWidth();
    if (fits)
        FScreenGraph->SetFirstDay(0);
    const int barHeight = fits ? 0 : FScrollBarHeight;
    ScrollBarPanel->setVisible(barHeight > 0);
    LayoutGraphArea(barHeight);
    const bool halfScale = record->GetDemographic()->GetHalfScale() == T3SYes;
    const QImage* watermark = nullptr;
    if (halfScale && SerixOptions().GetWatermarkCount() > 0 && GraphPanel->width() > 0 &&
        GraphPanel->height() > 0) {
        try {
            // The watermark is only decoration: if it cannot be made, the graph is drawn without
            // it. The half scale itself still applies.
            watermark = &SerixOptions().GetHalfScaleBitmap(GraphPanel->width(), GraphPanel->height());
        } catch (const Exception&) {
            watermark = nullptr;
        }
    }
    FScreenGraph->ShowWithData(watermark, halfScale ? 0.5f : 1.0f, true, true);
    FInRedraw = false;
}

// The bar's strip is taken from the bottom: 600 high with a bar of 17 leaves 583 for the graph.
// The panel's width is worked out again for the new height, since a lower area may need a vertical
// bar.
void TMaxMinMeanGraph::LayoutGraphArea(int barHeight)
{
    const QRect area = GraphAndScrollBarPanel->rect();
    GraphScroll->setGeometry(0, 0, area.width(), std::max(0, area.height() - barHeight));
    ScrollBarPanel->setGeometry(0, area.height() - barHeight, area.width(), barHeight);
    GraphPanel->resize(GraphWidth(), GraphPanel->height());
}

// Starts from the viewport's size without scroll bars and takes off the vertical bar only if the
// panel is taller than that room. For a room of 640 by 400 and a bar of 17, a panel 500 high gets
// a width of 623, and one 400 high gets 640.
int TMaxMinMeanGraph::GraphWidth() const
{
    // The area's viewport is laid out only when the area gets its resize event, which a hidden
    // window has not had yet.
    const QSize room = GraphScroll->maximumViewportSize();
    const int bar =
        GraphPanel->height() > room.height() ? GraphScroll->verticalScrollBar()->sizeHint().width() : 0;
    return std::max(0, room.width() - bar);
}

void TMaxMinMeanGraph::PaintGraph()
{
    QPainter* painter = GraphPanel->GetCanvas();
    if (!painter)
        return;
    // Filled before the check, so a window with nothing to show is plain white.
    painter->fillRect(GraphPanel->rect(), Qt::white);
    if (!CanShow())
        return;
    FScreenGraph->PaintPanel(*painter);
    const TDrawMaxMinMeanGraph* graph = FScreenGraph.get();
    // The selection and the graph share day indexes, so the highlight is painted only while both
    // count the same number of days.
    if (!graph->GetValid() || FDaySelection.GetCount() != graph->GetDayCount())
        return;
    const int first = graph->GetFirstDay();
    const int last = first + graph->GetShownDayCount() - 1;
    FDaySelection.Paint(
        *painter,
        [graph, first, last](int from, int to) {
            // Clips a selected range to the days on screen. With days 5 to 14 shown, a range of 3
            // to 7 becomes 5 to 7, and a range of 0 to 4 becomes 5 to 4, which is empty and gives
            // an empty rectangle.
            from = std::max(from, first);
            to = std::min(to, last);
            return from <= to ? graph->DaysRect(from, to) : QRect();
        },
        QPoint(0, 0));
}

// ---------------------------------------------------------------------------------------------------
// The data and comments panels

void TMaxMinMeanGraph::UpdateDataPanel()
{
    // Without a selection the panel shows the record's own score. With one, a temporary score is
    // calculated over just the selected days, so the means, complexes and digit frequencies
    // describe that choice alone.
    mData->clear();
    CommentsMemo->clear();
    if (!CanShow())
        return;
    const TCalculateSerix2bScore* score = GetScore();
    const TCalculateSerix2bScore* graphScore = FScreenGraph->GetDrawScore();
    int selected = 0;
    for (int d = 0; d < FDaySelection.GetCount(); ++d)
        if (FDaySelection.IsSelected(d))
            ++selected;
    QStringList lines;
    if (selected == 0 || !graphScore) {
        lines = MaxMinMeanDataLines(*score, 0);
    } else {
        const TPseudoDayListReadOnly* days = GraphDays();
        TPseudoDayReadOnlyObjectListContainer chosen;
        chosen.GetEditable()->CopySettings(*days);
        for (int d = 0; d < days->GetCount(); ++d)
            if (FDaySelection.IsSelected(d))
                chosen.GetEditable()->Add(days->GetPseudoDay(d));
        TCalculateSerix2bScore selection;
        // The settings must be in place before the calculation. They are copied from the graph's
        // score, so the figures follow the same interpretation as the days that were clicked.
        selection.GetInterpreter().SetInterpretation(
            *graphScore->GetInterpreter().GetInterpretationReadOnly(), *GetRecord());
        TProcessMessageInPopup popup;
        selection.CalculateForPseudoDayReferences(*chosen.GetReadOnly(), &popup);
        lines = MaxMinMeanDataLines(selection, selected);
    }
    mData->setPlainText(lines.join(QStringLiteral("\n")));
    mData->moveCursor(QTextCursor::Start);
    UpdateCommentsMemo();
}

// With no day selected each comment of the record is listed; otherwise only those that overlap a
// selected day. The record is used without a check, so callers must first know that CanShow holds,
// as UpdateDataPanel does.
void TMaxMinMeanGraph::UpdateCommentsMemo()
{
    TSerixCommentReadOnlyObjectList* shown = FCommentsShown->GetList();
    shown->Clear();
    const TSerixCommentReadOnlyObjectListReadOnly* comments = GetRecord()->GetCommentsReadOnlyObjectList();
    const TPseudoDayListReadOnly* days = GraphDays();
    bool anySelected = false;
    for (int d = 0; d < FDaySelection.GetCount(); ++d)
        anySelected = anySelected || FDaySelection.IsSelected(d);
    for (int c = 0; comments && c < comments->GetCount(); ++c) {
        TSerixCommentReadOnly* comment = comments->GetItem(c);
        bool listed = !anySelected;
        // The search ends at the first match, so a comment is added once however many selected
        // days it covers. One running from Monday to Wednesday is listed even when only Tuesday is
        // selected.
        for (int d = 0; !listed && days && d < FDaySelection.GetCount() && d < days->GetCount(); ++d) {
            if (!FDaySelection.IsSelected(d))
                continue;
            const TPseudoDayReadOnly* day = days->GetPseudoDay(d);
            listed = IntervalsOverlap(comment->GetStartDate(), comment->GetEndDate(), day->GetStartTime(),
                                      day->GetEndTime());
        }
        if (listed)
            shown->Add(comment);
    }
    if (FCommentsShown->GetReadOnly()->GetCount() == 0)
        CommentsMemo->setPlainText(QStringLiteral("There are no comments for the selected days"));
    else
        CommentsMemo->setPlainText(FCommentsShown->GetReadOnly()->GetCommentsText());
    CommentsMemo->moveCursor(QTextCursor::Start);
}

// ---------------------------------------------------------------------------------------------------
// The mouse

void TMaxMinMeanGraph::ClickAt(int x, Qt::KeyboardModifiers modifiers)
{
    if (!CanShow() || !FScreenGraph->GetValid())
        return;
    if (FDaySelection.GetCount() != FScreenGraph->GetDayCount())
        return;
    // The panels are rebuilt only when Click returns true, which spares a new calculation
    // otherwise.
    if (FDaySelection.Click(FScreenGraph->DayAtX(x), modifiers)) {
        GraphPanel->update();
        UpdateDataPanel();
    }
}

void TMaxMinMeanGraph::GraphMouseMove(QPoint p)
{
    const TPseudoDayListReadOnly* days = CanShow() ? GraphDays() : nullptr;
    const int day = days ? FScreenGraph->DayAtX(p.x()) : -1;
    if (day != FHintDay) {
        FHintDay = day;
        // The list can be null only when the day is -1, and then the first comparison fails before
        // the list is used.
        const QString hint = day >= 0 && day < days->GetCount() ? days->GetDayExplanation(day) : QString();
        GraphPanel->setToolTip(hint);
        // A tool tip shows again only on a new hover: the day under the pointer changed.
        if (GraphPanel->isVisible())
            QToolTip::showText(QCursor::pos(), hint, GraphPanel);
    }
    // The panel may be scrolled or shorter than the area, so the point is converted: distances to
    // the edges are measured in GraphScroll's coordinates.
    GraphScrollMouseMove(GraphPanel->mapTo(GraphScroll, p));
}

// Works only in full screen, where both panels are hidden until the pointer nears an edge. The
// layout is done again only when a panel opens or closes, not on each move.
void TMaxMinMeanGraph::GraphScrollMouseMove(QPoint p)
{
    if (!actnFullScreen->isChecked())
        return;
    const int width = GraphScroll->width();
    const int height = GraphScroll->height();
    const bool nearBottom = height - p.y() <= EdgeDistance;
    const bool nearRight = width - p.x() <= EdgeDistance;
    bool changed = false;
    if (nearBottom != FCommentsOpen) {
        FCommentsOpen = nearBottom;
        changed = true;
    }
    // The data panel opens only along the right edge away from the top and bottom corners, and
    // closes only when the pointer leaves that edge. Moving down the edge into the bottom corner
    // therefore opens the comments and leaves the data panel open.
    if (nearRight && p.y() > EdgeDistance && height - p.y() > EdgeDistance) {
        changed = changed || !FDataOpen;
        FDataOpen = true;
    } else if (!nearRight && FDataOpen) {
        FDataOpen = false;
        changed = true;
    }
    if (changed)
        FormResize();
}

// The filter only watches: it returns false for the widgets handled here, so they still process
// their events. A resize of pnlAll leads to FormResize, which resizes GraphAndScrollBarPanel,
// whose own event then brings the redraw.
bool TMaxMinMeanGraph::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == pnlAll && event->type() == QEvent::Resize) {
        FormResize();
        return false;
    }
    if (watched == GraphAndScrollBarPanel && event->type() == QEvent::Resize) {
        // The bar's present state serves as a first estimate, which Redraw corrects. The call is
        // still needed by itself, because Redraw does nothing in a window without a record.
        LayoutGraphArea(ScrollBarPanel->isVisible() ? FScrollBarHeight : 0);
        Redraw();
        return false;
    }
    if (watched == GraphScroll->viewport() && event->type() == QEvent::Resize) {
        // The area lays its viewport out late: draw again for the room it really has.
        const QSize room = static_cast<QResizeEvent*>(event)->size();
        // The redraw waits for the event loop, so several resizes in a row lead to one. It is
        // skipped if the panel already has the right width and fills the height. With this window
        // as the timer's context, a queued redraw is dropped if the window is destroyed first.
        if (!FRedrawQueued && CanShow() &&
            (GraphPanel->width() != GraphWidth() || GraphPanel->height() < room.height())) {
            FRedrawQueued = true;
            QTimer::singleShot(0, this, [this] {
                FRedrawQueued = false;
                Redraw();
            });
        }
        return false;
    }
    if (watched == GraphScroll->viewport() && event->type() == QEvent::MouseMove) {
        GraphScrollMouseMove(GraphScroll->viewport()->mapTo(
            GraphScroll, static_cast<QMouseEvent*>(event)->position().toPoint()));
        return false;
    }
    if (watched != GraphPanel)
        return TfCurrentSerialSpirometryRecordKeepsInterpretationMDI::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The day and modifiers are taken at the press but applied at the release. Pressing on day
        // 4 with Shift and letting go over day 6 clicks day 4 with Shift; letting go outside the
        // panel does nothing.
        FPendingClick = mouse->position().toPoint();
        FPendingShift = mouse->modifiers();
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && GraphPanel->rect().contains(mouse->position().toPoint()))
            ClickAt(FPendingClick.x(), FPendingShift);
        break;
    }
    case QEvent::MouseMove:
        GraphMouseMove(static_cast<QMouseEvent*>(event)->position().toPoint());
        break;
    case QEvent::Leave:
        // Forgetting the day lets the hint appear again when the pointer comes back to the same
        // one.
        FHintDay = -1;
        GraphPanel->setToolTip(QString());
        break;
    default:
        break;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------------
// Layout and full screen

void TMaxMinMeanGraph::ShowFullScreen(bool on)
{
    // The action is connected through triggered, which setChecked does not emit, so this cannot
    // call itself. Both panels start closed in full screen.
    actnFullScreen->setChecked(on);
    FCommentsOpen = false;
    FDataOpen = false;
    FormResize();
}

void TMaxMinMeanGraph::SetFullScreen()
{
    // Here the main window's state leads and the action's check mark follows; without a main
    // window the mark stays as it was.
    if (TMainForm* form = MainForm())
        actnFullScreen->setChecked(form->IsFullScreen());
    FCommentsOpen = false;
    FDataOpen = false;
    FormResize();
    TfCurrentSerialSpirometryRecordKeepsInterpretationMDI::SetFullScreen();
}

// In the normal view the three parts sit side by side. With an area of 900 by 600, a data width of
// 300 and comments 100 high, the graph gets 600 by 500, the comments 600 by 100 below it, and the
// data 300 by 600 on the right. In full screen the graph takes the whole area and the panels lie
// over it, so opening one does not resize the graph.
void TMaxMinMeanGraph::FormResize()
{
    const bool full = actnFullScreen->isChecked();
    const int commentsHeight = !full || FCommentsOpen ? FCommentsHeight : 0;
    const int dataWidth = !full || FDataOpen ? FDataWidth : 0;
    const QRect all = pnlAll->rect();
    pnlAll->setUpdatesEnabled(false);
    if (full) {
        GraphAndScrollBarPanel->setGeometry(all);
        const QRect client = GraphScroll->viewport()->geometry();
        // The last term is the strip right of the viewport, with frame and vertical bar, which the
        // panel must leave free. For an area 800 wide and a viewport from 1 to 781 it is 800 - 781
        // - 1 = 18, so the panel ends at 782.
        pData->setGeometry(all.width() - dataWidth - (GraphScroll->width() - client.right() - 1), 1,
                           dataWidth, client.height());
        CommentsPanel->setGeometry(1, GraphScroll->height() - commentsHeight, client.width(), commentsHeight);
    } else {
        const int graphWidth = std::max(0, all.width() - dataWidth);
        pData->setGeometry(graphWidth, 0, dataWidth, all.height());
        GraphAndScrollBarPanel->setGeometry(0, 0, graphWidth, std::max(0, all.height() - commentsHeight));
        CommentsPanel->setGeometry(0, all.height() - commentsHeight, graphWidth, commentsHeight);
    }
    pData->setVisible(dataWidth > 0);
    CommentsPanel->setVisible(commentsHeight > 0);
    // In full screen the panels overlap the graph and would be hidden behind it unless raised.
    pData->raise();
    CommentsPanel->raise();
    CommentsMemo->setGeometry(CommentsMemo->x() > 0 ? CommentsMemo->x() : 0, 0,
                              CommentsPanel->width() - std::max(0, CommentsMemo->x()),
                              CommentsPanel->height());
    mData->setGeometry(2, 2, std::max(0, pData->width() - 2), std::max(0, pData->height() - 2));
    pnlAll->setUpdatesEnabled(true);
}

// ---------------------------------------------------------------------------------------------------
// Suggested ranges, Copy and printing

void TMaxMinMeanGraph::AddSuggestedDateRanges(TVornDateRangeList& list) const
{
    // Selected days are turned into ranges only while the selection matches the graph's list, and
    // they are offered before those of the base class.
    const TPseudoDayListReadOnly* days = GraphDays();
    if (days && FDaySelection.GetCount() == days->GetCount())
        FDaySelection.AddSuggestedDateRanges(list, *days);
    TfCurrentSerialSpirometryRecordKeepsInterpretationMDI::AddSuggestedDateRanges(list);
}

void TMaxMinMeanGraph::Copy()
{
    if (!GetRecord() || !GetScore())
        return;
    TProcessMessageInPopup popup;
    // A separate graph is drawn into a metafile, so the copy does not come from the screen graph
    // with its scroll position and selection.
    auto graph = CreateMaxMinMeanGraph<TDrawMaxMinMeanGraphToMetaFile>(
        ScreenReferenceDevice(), nullptr, &popup, SerixOptions().GetHideComplexScores(), FSecondScore,
        GetScore(), GetRecord());
    graph->Render();
    if (!graph->GetMetafile() || !PutMetafileOnClipboard(*graph->GetMetafile()))
        throw Exception(QStringLiteral("Cannot open clipboard"));
}

bool TMaxMinMeanGraph::UpdateAction(QAction* action)
{
    return UpdatePageCopyAction(action);
}

bool TMaxMinMeanGraph::ExecuteAction(QAction* action)
{
    // False tells the caller that the action was not handled here.
    if (!IsPageCopyAction(action))
        return false;
    Copy();
    return true;
}

// The three pointers refer to parts of FPrintout, so they hold only until its next Build or Clear.
// They are left untouched when the print dialog, record or score is missing, so the caller must
// set them beforehand.
void TMaxMinMeanGraph::BuildPrinterReport(TPageSetup& pageSetup, TVornReportDocument*& document,
                                          IVornReportPrinterDrawer*& drawer, TVornReportStyle*& style)
{
    if (!GetPrintDialog() || !GetRecord() || !GetScore())
        return;
    TProcessMessageInPopup popup;
    FPrintout.Build(*GetRecord(), *GetScore(), &popup, pageSetup, *GetPrintDialog(),
                    SerixOptions().GetHideComplexScores(), FSecondScore);
    document = &FPrintout.GetDocument();
    drawer = &FPrintout.GetDrawer();
    style = &FPrintout.GetStyle();
}

void TMaxMinMeanGraph::Print()
{
    TfCurrentSerialSpirometryRecordKeepsInterpretationMDI::Print();
    PrintWith(&TVornMDIChild::PrintReport);
}

void TMaxMinMeanGraph::PrintPreview()
{
    TfCurrentSerialSpirometryRecordKeepsInterpretationMDI::PrintPreview();
    PrintWith(&TVornMDIChild::PreviewReport);
}

// Printing and preview differ only in the member function passed in. The printout is cleared as
// soon as that call returns, so the output must not keep the drawer, document or style for later.
void TMaxMinMeanGraph::PrintWith(TPrinterReportOutput output)
{
    if (!GetPrintDialog() || !GetRecord() || !GetScore())
        return;
    TProcessMessageInPopup popup;
    FPrintout.Build(*GetRecord(), *GetScore(), &popup, dPageSetup, *GetPrintDialog(),
                    SerixOptions().GetHideComplexScores(), FSecondScore);
    (this->*output)(&FPrintout.GetDrawer(), &FPrintout.GetDocument(), &FPrintout.GetStyle());
    FPrintout.Clear();
}
