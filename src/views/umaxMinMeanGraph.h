#pragma once
// "Max / Min / Mean Graph": the daily graph of the current record with its own interpretation settings,
// days picked on it, a panel of scores and data checks for the whole record or the picked days, and the
// comments of those days below; the two panels fold away in full screen and open at the graph's edges.

#include "PrinterReportHandOver.h"
#include "uCurrentPatientKeepsInterpretationMDI.h"
#include "uDaySelection.h"
#include "uGraphReports.h"

#include <QPoint>
#include <QStringList>

#include <memory>

class QAction;
class QScrollArea;
class QScrollBar;
class TCalculateSerix2bScore;
class TDemographicReadOnly;
class TDrawMaxMinMeanGraphToScreen;
class TNumberFrequency;
class TPseudoDayListReadOnly;
class TSerixCommentReadOnlyObjectListContainer;
class TVornMemo;
class TVornPanel;

// The lines of the data panel for a calculated score; selectedDays 0 for the whole record.
QStringList MaxMinMeanDataLines(const TCalculateSerix2bScore& score, int selectedDays);
// "Tens Number Frequency" or "Ones Number Frequency" and one line per digit that ends more than a quarter
// of the readings in that place, then a blank line; nothing when no digit does.
QStringList DigitFrequencyLines(const QString& title, const TNumberFrequency& frequency);

class TMaxMinMeanGraph : public TfCurrentSerialSpirometryRecordKeepsInterpretationMDI
{
    Q_OBJECT
public:
    explicit TMaxMinMeanGraph(TVornMDIFrame* frame = nullptr, TSpirometryRecordContainer* record = nullptr);
    ~TMaxMinMeanGraph() override;

    // The second score, the graph's data, the selection cleared, the panels and the scroll bar at day 0.
    void UpdateDisplay() override;
    bool IsInterpretationCustom() const override;
    // The runs of picked days first, then the whole record.
    void AddSuggestedDateRanges(TVornDateRangeList& list) const override;
    void BuildPrinterReport(TPageSetup& pageSetup, TVornReportDocument*& document,
                            IVornReportPrinterDrawer*& drawer, TVornReportStyle*& style) override;
    void Print() override;
    void PrintPreview() override;
    // Follows the main window's full screen mode.
    void SetFullScreen() override;
    // The main window's "&Copy".
    bool UpdateAction(QAction* action) override;
    bool ExecuteAction(QAction* action) override;

    // Draws the days from the scroll bar's position (from day 0 when all fit) with the highlight.
    void Redraw();
    void UpdateDataPanel();
    // A colour picture of the whole graph on the clipboard; a clipboard failure is raised.
    void Copy();
    void FormResize();
    // A click on the graph panel at x with the modifiers, as the mouse gives it.
    void ClickAt(int x, Qt::KeyboardModifiers modifiers);
    // The full-screen edge test for a pointer at p in GraphScroll's coordinates.
    void GraphScrollMouseMove(QPoint p);

    TDrawMaxMinMeanGraphToScreen* GetScreenGraph() const { return FScreenGraph.get(); }
    const TCalculateSerix2bScore* GetSecondScore() const { return FSecondScore; }
    const TDaySelection& GetDaySelection() const { return FDaySelection; }
    TMaxMinMeanReport& GetPrintout() { return FPrintout; }
    // How often the graph was given its data since the window was made.
    int GetDataGivenCount() const { return FDataGivenCount; }
    int GetRememberedDataWidth() const { return FDataWidth; }
    int GetRememberedCommentsHeight() const { return FCommentsHeight; }
    int GetRememberedScrollBarHeight() const { return FScrollBarHeight; }

    QWidget* pnlAll;
    QWidget* GraphAndScrollBarPanel;
    QScrollArea* GraphScroll;
    TVornPanel* GraphPanel;
    QWidget* ScrollBarPanel;
    QScrollBar* GraphScrollBar;
    QWidget* CommentsPanel;
    TVornMemo* CommentsMemo;
    QWidget* pData;
    TVornMemo* mData;
    QAction* actnFullScreen;

    // How near an edge of the graph area the pointer opens a folded panel.
    static constexpr int EdgeDistance = 10;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool CanShow() const;
    // The days of the score the graph draws (its own one when comments exclude readings).
    const TPseudoDayListReadOnly* GraphDays() const;
    void MakeSecondScore();
    // The width the graph panel gets: the scroll area's visible width.
    int GraphWidth() const;
    // The scroll area above the bar's panel of the height.
    void LayoutGraphArea(int barHeight);
    void PaintGraph();
    void GraphMouseMove(QPoint p);
    void UpdateCommentsMemo();
    void ShowFullScreen(bool on);
    void PrintWith(TPrinterReportOutput output);

    std::unique_ptr<TCalculateSerix2bScore> FOwnSecondScore;
    const TCalculateSerix2bScore* FSecondScore = nullptr;
    TMaxMinMeanReport FPrintout;
    TDaySelection FDaySelection;
    std::unique_ptr<TSerixCommentReadOnlyObjectListContainer> FCommentsShown;
    std::unique_ptr<TDrawMaxMinMeanGraphToScreen> FScreenGraph;
    QPoint FPendingClick;
    Qt::KeyboardModifiers FPendingShift;
    int FHintDay = -1;
    int FDataWidth = 0;
    int FCommentsHeight = 0;
    int FScrollBarHeight = 0;
    // The graph holds the data of the last display update: a scroll step needs no new SetData.
    bool FDataGiven = false;
    int FDataGivenCount = 0;
    bool FCommentsOpen = false;
    bool FDataOpen = false;
    bool FInRedraw = false;
    bool FRedrawQueued = false;
    // The uninterpreted score could not be made: nothing is shown.
    bool FFailed = false;
};
