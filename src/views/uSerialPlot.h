#pragma once
// "Serial Plot": the recorded readings of the current record, uninterpreted and without the readings
// marked as bad, cut into graphs of the options' days per screen; Copy of the page and printing, fitted
// to the printed pages on request.

#include "PrinterReportHandOver.h"
#include "ReportPagePanel.h"
#include "uCurrentPatientKeepsInterpretationMDI.h"
#include "uGraphReports.h"

#include <memory>

class QLabel;
class TMetafile;
class TMetafileCanvas;
class TVornPanel;

class TfSerialPlot : public TfCurrentSerialSpirometryRecordKeepsInterpretationMDI
{
    Q_OBJECT
public:
    explicit TfSerialPlot(TVornMDIFrame* frame = nullptr, TSpirometryRecordContainer* record = nullptr);
    ~TfSerialPlot() override;

    void RefreshRecord() override;
    // A record that cannot be shown leaves the page box as it was, drawing nothing.
    void Recalculate() override;
    void MarkStale() override;
    // Day interpretation and the 2-rest-5-work conversion are switched off, with a message.
    void InterpretationChanged(TInterpretationContainer& interpretation) override;
    // Rebuilt for the chosen page setup only when the plot is fitted to the pages.
    void BuildPrinterReport(TPageSetup& pageSetup, TVornReportDocument*& document,
                            IVornReportPrinterDrawer*& drawer, TVornReportStyle*& style) override;
    void Print() override;
    void PrintPreview() override;
    // The main window's "&Copy".
    bool UpdateAction(QAction* action) override;
    bool ExecuteAction(QAction* action) override;

    // The shown page on the clipboard; nothing without one.
    void Copy();
    // Null while the record cannot be shown.
    std::shared_ptr<TMetafile> GetPageMetafile() const;
    TSerialPlotScreen& GetScreenReport() { return FScreen; }
    TSerialPlotPrinter& GetPrinterReport() { return FPrinter; }

    QLabel* lblNoData;
    TReportPagePanel* sbGraph;
    TVornPanel* pnlGraph;

private:
    void BuildForPrinter(const TPageSetup& pageSetup);
    void PrintWith(TPrinterReportOutput output);

    TSerialPlotScreen FScreen;
    TSerialPlotPrinter FPrinter;
    std::unique_ptr<TMetafileCanvas> FMeasuringCanvas;
};
