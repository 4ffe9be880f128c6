#pragma once
// "Serix Report": the record report of the current record on five tabs, one screen page per tab with
// its live buttons, days picked on the daily graph for the comment dialogs' suggested ranges, Copy of
// the shown page, and printing and preview of the printed report.

#include "PrinterReportHandOver.h"
#include "uCreateSerixScreenReport.h"
#include "uCurrentPatientMDI.h"
#include "uDaySelection.h"

#include <QPoint>

#include <array>
#include <memory>

class QLabel;
class QScrollArea;
class QTabWidget;
class TMetafile;
class TMetafileCanvas;
class TProcessMessageInPopup;
class TVornPanel;
class TVornReportCell;

// The printer generator with the Reset the window runs after printing.
class TSerixReportWindowPrinter : public TSerixPrinterReportGenerator
{
public:
    using TSerixPrinterReportGenerator::Reset;
};

class TfSerixReport : public TfCurrentSerialSpirometryRecordMDI
{
    Q_OBJECT
public:
    // With a record the window follows it at once.
    explicit TfSerixReport(TVornMDIFrame* frame = nullptr, TSpirometryRecordContainer* record = nullptr);
    ~TfSerixReport() override;

    virtual void BuildScreenReport();
    virtual void UpdateSections();
    virtual void CreateGenerators();
    virtual bool CanSelectDays() const { return true; }

    void BuildPrinterReport(TPageSetup& pageSetup, TVornReportDocument*& document,
                            IVornReportPrinterDrawer*& drawer, TVornReportStyle*& style) override;
    void Print() override;
    void PrintPreview() override;
    void RefreshRecord() override;
    void UpdateDisplay() override;
    bool IsInterpretationCustom() const override;
    void AddSuggestedDateRanges(TVornDateRangeList& list) const override;
    // The main window's "&Copy", enabled while the window is active; other actions are the main window's.
    bool UpdateAction(QAction* action) override;
    bool ExecuteAction(QAction* action) override;

    // The page of the active tab on the clipboard; nothing when that tab shows no page.
    void Copy();
    std::shared_ptr<TMetafile> GetActivePageMetafile() const;

    TSerixScreenCombinedReportGenerator* GetScreenGenerator() const { return FScreenGenerator.get(); }
    TSerixReportWindowPrinter* GetPrinterGenerator() const { return FPrinterGenerator.get(); }
    const TDaySelection& GetDaySelection() const { return FDaySelection; }
    // Where on pnlgraph the daily graph's days are drawn (the graph cell's place plus the margin).
    QPoint GetDailyGraphOffset() const;

    QLabel* lblNoData;
    QTabWidget* pgAll;
    QWidget* tsGraph;
    QWidget* tsHourly;
    QWidget* tsHourlyFromWake;
    QWidget* tsNth;
    QWidget* tsConclusions;
    QScrollArea* sbGraph;
    QScrollArea* sbHourly;
    QScrollArea* sbHourlyFromWake;
    QScrollArea* sbNth;
    QScrollArea* sbConclusions;
    QLabel* lblGraphWarning;
    QLabel* lblHourlyWarning;
    QLabel* lblHourlyFWWarning;
    QLabel* lblNthWarning;
    QLabel* lblConclusionsWarning;
    TVornPanel* pnlgraph;
    TVornPanel* pnlHourly;
    TVornPanel* pnlHourlyFromWake;
    TVornPanel* pnlNth;
    TVornPanel* pnlConclusions;

    // The margin around a page on its panel.
    static constexpr int PageMargin = 20;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The same text on the five warning labels.
    void SetWarningText(const QString& text);
    QString GetGraphWarningText() const;

    // The generators borrow the sinks: these go last.
    std::unique_ptr<TProcessMessageInPopup> FPopup;
    std::unique_ptr<TProcessMessageInPopup> FPreviousPopup;
    std::unique_ptr<TMetafileCanvas> FMeasuringCanvas;
    std::unique_ptr<TSerixReportWindowPrinter> FPrinterGenerator;
    std::unique_ptr<TSerixScreenCombinedReportGenerator> FScreenGenerator;

private:
    struct TSection {
        QWidget* Tab = nullptr;
        QScrollArea* Box = nullptr;
        QLabel* Warning = nullptr;
        TVornPanel* Panel = nullptr;
        std::shared_ptr<TMetafile> (TSerixScreenCombinedReportGenerator::*Page)() const = nullptr;
    };

    void MakeTab(TSection& section, const char* tab, const QString& caption, const char* box,
                 const char* warning, const char* panel,
                 std::shared_ptr<TMetafile> (TSerixScreenCombinedReportGenerator::*page)() const);
    std::shared_ptr<TMetafile> PageOf(const TSection& section) const;
    void PaintPanel(const TSection& section);
    // Builds the printed report and prints or previews it, when there is a print dialog.
    void PrintWith(TPrinterReportOutput output);
    bool CanSelectNow() const;
    int DayAt(int x) const;

    // The daily graph cell's events.
    void maxMinMeanGraphClick(TVornReportCell* sender);
    void maxMinMeanGraphMouseDown(TVornReportCell* sender, Qt::MouseButton button,
                                  Qt::KeyboardModifiers shift, int x, int y);
    void maxMinMeanGraphMouseMove(TVornReportCell* sender, Qt::KeyboardModifiers shift, int x, int y);
    void maxMinMeanGraphMouseLeave(TVornReportCell* sender);

    // The live controls on the panels run their handlers inside this, so that a rebuild they cause
    // waits until they have returned.
    bool RunControlEvent(QObject* control, QEvent* event);
    void WatchLiveControls(QWidget* panel);

    std::array<TSection, 5> FSections;
    TDaySelection FDaySelection;
    QPoint FPendingClick;
    Qt::KeyboardModifiers FPendingShift;
    int FHintDay = -1;
    int FControlHandlers = 0;
    bool FRefreshQueued = false;
};
