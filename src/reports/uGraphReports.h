#pragma once
// Reports of one kind of graph each, rebuilt from scratch on every use, for the windows to show on screen
// pages, preview and print: the daily maximum/minimum/mean graph in black and white, the average
// workplace graph, and the serial plot cut into runs of days (fitted to the printed pages on request).
// Printed graphs are drawn for the device of the printer the print dialog chose, so they print at the
// size they were laid out for.

#include "uCreateSerixReport.h"
#include "uMetafileGraphs.h"
#include "vornreportprinterdrawer.h"

#include <memory>

class IProcessUserMessage;
class TAverageWorkplace;
class TCalculateSerix2bScore;
class TCanvas;
class TDrawMaxMinMeanGraphToBlackWhiteMetaFile;
class TSpirometryRecordReadOnly;
class TPrintDialog;
struct TPageSetup;

// The printout of the daily graph window.
class TMaxMinMeanReport
{
public:
    TMaxMinMeanReport();
    ~TMaxMinMeanReport();
    TMaxMinMeanReport(const TMaxMinMeanReport&) = delete;
    TMaxMinMeanReport& operator=(const TMaxMinMeanReport&) = delete;

    // The black-and-white graph on the page's centre, the watermark of a half-scale record and the record's
    // footer. All borrowed; the sink and the uninterpreted score may be null.
    void Build(const TSpirometryRecordReadOnly& record, const TCalculateSerix2bScore& score,
               IProcessUserMessage* userMessages, const TPageSetup& pageSetup, TPrintDialog& printer,
               bool hideComplexes, const TCalculateSerix2bScore* uninterpretedScore);
    // Frees the graph and empties the document.
    void Clear();

    TVornReportDocument& GetDocument() { return FDocument; }
    TVornReportPrinterDrawer& GetDrawer() { return *FDrawer; }
    TMaxMinMeanStyle& GetStyle() { return FStyle; }
    // Null before a build and after Clear.
    TDrawMaxMinMeanGraphToBlackWhiteMetaFile* GetGraph() const { return FGraph.get(); }

private:
    TMaxMinMeanStyle FStyle;
    TVornReportDocument FDocument;
    std::unique_ptr<TVornReportPrinterDrawer> FDrawer;
    std::unique_ptr<TDrawMaxMinMeanGraphToBlackWhiteMetaFile> FGraph;
};

// The average workplace graph of the model's selected measure.
class TAverageWorkplaceReport
{
public:
    TAverageWorkplaceReport();
    virtual ~TAverageWorkplaceReport();
    TAverageWorkplaceReport(const TAverageWorkplaceReport&) = delete;
    TAverageWorkplaceReport& operator=(const TAverageWorkplaceReport&) = delete;

    virtual std::unique_ptr<TAverageWorkplaceGraph> CreateGraph() = 0;
    virtual std::unique_ptr<TVornReportDrawer> CreateDrawer(const TReferenceDevice& device) = 0;
    // Clears, makes a new drawer and the graph for the device (the model is borrowed).
    void Build(const TReferenceDevice& device, const TAverageWorkplace& workplace);
    // Frees the graph and empties the document; the drawer stays until the next build.
    void Clear();

    TVornReportDocument& GetDocument() { return FDocument; }
    TWorkplaceStyle& GetStyle() { return FStyle; }
    // Null before the first build.
    TVornReportDrawer* GetDrawer() const { return FDrawer.get(); }
    TMetafileGraphAverageWorkplace* GetGraph() const { return FGraph.get(); }

protected:
    TWorkplaceStyle FStyle;
    TVornReportDocument FDocument;
    std::unique_ptr<TVornReportDrawer> FDrawer;
    std::unique_ptr<TMetafileGraphAverageWorkplace> FGraph;
};

class TAverageWorkplaceScreenReport : public TAverageWorkplaceReport
{
public:
    ~TAverageWorkplaceScreenReport() override;
    std::unique_ptr<TAverageWorkplaceGraph> CreateGraph() override;
    // Screen pages of 500 x 500 until the measuring pass sizes them.
    std::unique_ptr<TVornReportDrawer> CreateDrawer(const TReferenceDevice& device) override;
    void BuildForCanvas(const TCanvas& canvas, const TAverageWorkplace& workplace);
    // The measuring pass, then the final one.
    void Draw();
};

class TAverageWorkplacePrinterReport : public TAverageWorkplaceReport
{
public:
    ~TAverageWorkplacePrinterReport() override;
    std::unique_ptr<TAverageWorkplaceGraph> CreateGraph() override;
    // A printer drawer; the device is not used.
    std::unique_ptr<TVornReportDrawer> CreateDrawer(const TReferenceDevice& device) override;
    // Built for the device of the dialog's printer.
    void BuildForPrinter(const TPageSetup& pageSetup, TPrintDialog& printer,
                         const TAverageWorkplace& workplace);
    // Null before the first build.
    TVornReportPrinterDrawer* GetPrinterDrawer() const;
};

// The serial plot in runs of days, one graph per run.
class TSerialPlotReport
{
public:
    TSerialPlotReport();
    virtual ~TSerialPlotReport();
    TSerialPlotReport(const TSerialPlotReport&) = delete;
    TSerialPlotReport& operator=(const TSerialPlotReport&) = delete;

    // The metafile cell of graph `index` of the list.
    virtual void AddGraphCell(int index) = 0;
    virtual std::unique_ptr<TGraphSerialPlot> CreateGraph() = 0;
    // One graph for every daysPerGraph days of the score's pseudo days (below 1 counts as 1), each 10 mm
    // below the one before; nothing for a score without pseudo days. All borrowed.
    void BuildGraphs(const TReferenceDevice& device, const TSpirometryRecordReadOnly& record, bool fitToPages,
                     int graphHeight, int daysPerGraph, Single cmPerGridStep, Single cmPerDay,
                     const TCalculateSerix2bScore& score);
    // Frees the drawer and empties the graph list and the document.
    void Clear();

    TVornReportDocument& GetDocument() { return FDocument; }
    TSerialStyle& GetStyle() { return FStyle; }
    TVornReportDrawer* GetDrawer() const { return FDrawer.get(); }
    const TMetafileGraphSerialPlotList& GetGraphs() const { return FGraphs; }

protected:
    TSerialStyle FStyle;
    TVornReportDocument FDocument;
    std::unique_ptr<TVornReportDrawer> FDrawer;
    TMetafileGraphSerialPlotList FGraphs;
};

class TSerialPlotScreen : public TSerialPlotReport
{
public:
    // Down, split across and down, no modifiers.
    void AddGraphCell(int index) override;
    std::unique_ptr<TGraphSerialPlot> CreateGraph() override;
    // The runs at the given scale on screen pages of the canvas's device.
    void BuildForCanvas(const TCanvas& canvas, const TSpirometryRecordReadOnly& record, int daysPerGraph,
                        Single cmPerGridStep, Single cmPerDay, const TCalculateSerix2bScore& score);
    // The measuring pass, then the final one.
    void Draw();
};

class TSerialPlotPrinter : public TSerialPlotReport
{
public:
    // As on screen, with a page break before every graphsPerPage-th graph when fitting to pages.
    void AddGraphCell(int index) override;
    // Black and white.
    std::unique_ptr<TGraphSerialPlot> CreateGraph() override;
    // Fitted, each graph covers daysPerPage days across the printable width and graphsPerPage graphs share
    // a page (both at least 1); otherwise each covers daysPerScreen days at cmPerDay and the pages break
    // where the room ends.
    void BuildForPrinter(const TPageSetup& pageSetup, TPrintDialog& printer, bool fitToPages,
                         int graphsPerPage, int daysPerPage, int daysPerScreen, Single cmPerGridStep,
                         Single cmPerDay, const TCalculateSerix2bScore& score,
                         const TSpirometryRecordReadOnly& record);
    // Null before the first build.
    TVornReportPrinterDrawer* GetPrinterDrawer() const;

    bool GetFitToPages() const { return FFitToPages; }
    int GetGraphsPerPage() const { return FGraphsPerPage; }

private:
    bool FFitToPages = false;
    int FGraphsPerPage = 0;
};
