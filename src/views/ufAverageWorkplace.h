#pragma once
// "Average Workplace": the average of a measure over the open records, filtered by workplace and by
// supplemental information, drawn on the "Graph" tab and printed. The window follows the open records
// and closes itself when the last one is closed.

#include "FileController.h"
#include "PrinterReportHandOver.h"
#include "uGraphReports.h"
#include "uVornMDIChild.h"

#include <memory>

class QComboBox;
class QLabel;
class QListWidget;
class QTabWidget;
class TAverageWorkplace;
class TMetafile;
class TMetafileCanvas;
class TProcessMessageInPopup;
class TReportPagePanel;
class TValueListEditor;
class TVornCheckListBox;
class TVornPanel;

class TFAverageWorkplace : public TVornMDIChild, public IFileControllerListener
{
    Q_OBJECT
public:
    explicit TFAverageWorkplace(TVornMDIFrame* frame = nullptr);
    ~TFAverageWorkplace() override;

    // The first show: the measures, the "Graph" tab, and the window listens to the file controller.
    void FormShow();
    // The lists of workplaces and supplemental names from the open records, keeping what the user
    // chose; then the model and the graph anew. Closes the window when no record is open.
    void RebuildLists();
    // The model over the open records that pass the filters, and the records it could not interpret.
    void Recalculate();
    // The graph of the chosen measure.
    void Redraw();

    void RecordsChanged() override;
    // A changed record is taken in when the window is (or becomes) the active one.
    void RecordChanged(TSpirometryRecordContainer* record, TRecordChangeCode code) override;

    void BuildPrinterReport(TPageSetup& pageSetup, TVornReportDocument*& document,
                            IVornReportPrinterDrawer*& drawer, TVornReportStyle*& style) override;
    void Print() override;
    void PrintPreview() override;
    // The main window's "&Copy".
    bool UpdateAction(QAction* action) override;
    bool ExecuteAction(QAction* action) override;

    // The shown page on the clipboard and its size told; nothing without one. A clipboard that cannot
    // be written raises.
    void Copy();
    // Null before the first graph.
    std::shared_ptr<TMetafile> GetPageMetafile() const;
    TAverageWorkplace& GetModel() { return *FModel; }
    TAverageWorkplaceScreenReport& GetScreenReport() { return FScreen; }
    TAverageWorkplacePrinterReport& GetPrinterReport() { return FPrinter; }
    bool GetMeasureChanged() const { return FMeasureChanged; }
    bool GetFilterChanged() const { return FFilterChanged; }

    QTabWidget* pgAll;
    QWidget* tsDaily;
    QWidget* tsOptions;
    // Shown while no day has enough workers for the graph to draw it.
    QLabel* lblNoDays;
    TReportPagePanel* sbDaily;
    TVornPanel* pnlDaily;
    QComboBox* cbMeasure;
    TVornCheckListBox* clbWorkplaces;
    TValueListEditor* vleSuppInfo;
    QListWidget* lbexcludedrecords;

protected:
    void showEvent(QShowEvent* event) override;
    void Activated() override;

private:
    void TabChanged(int index);
    void ListEntriesChanged();
    void FillExcludedRecords();
    void StopListening();
    void BuildForPrinter(const TPageSetup& pageSetup);
    void PrintWith(TPrinterReportOutput output);

    // The model's sink outlives the model, whose scores may keep it.
    std::unique_ptr<TProcessMessageInPopup> FPopup;
    std::unique_ptr<TAverageWorkplace> FModel;
    TAverageWorkplaceScreenReport FScreen;
    TAverageWorkplacePrinterReport FPrinter;
    std::unique_ptr<TMetafileCanvas> FMeasuringCanvas;
    bool FMeasureChanged = false;
    bool FFilterChanged = false;
    bool FShown = false;
    bool FListening = false;
    bool FFilling = false;
    bool FStale = false;
    int FShownTab = 0;
};
