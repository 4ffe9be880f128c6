#pragma once
// The record report for the screen and for the printer. The screen report lays each section out on a
// page of its own sized to its content and hands out the pages; its live variant adds the buttons that
// add, edit and delete comments and opinions, check the outlying readings and set the interpretation as
// recommended. The printer report has black-and-white graphs and a printer drawer.

#include "uCreateSerixReport.h"
#include "vornreportengine.h"

#include <QPointer>

#include <functional>
#include <memory>

class QWidget;
class TCanvas;
class TPrintDialog;
class TVornReportPrinterDrawer;
class TVornReportScreenPage;

class TSerixScreenCombinedReportGenerator : public TSerixReportGenerator
{
public:
    TSerixScreenCombinedReportGenerator();
    ~TSerixScreenCombinedReportGenerator() override;

    // Builds for the screen on the canvas's device; the sink and the canvas are borrowed. The drawer
    // made afterwards has pages of 500 x 500 until the measuring pass sized them.
    void BuildForScreen(TSpirometryRecordContainer& container, const TCalculateSerix2bScore& score,
                        IProcessUserMessage* sink, const TCanvas& canvas, bool hideComplexScores);
    // The inherited build, then the page of each section that was added, in section order.
    void BuildReport(TSpirometryRecordContainer& container, const TCalculateSerix2bScore& score,
                     bool hideComplexScores, const TReferenceDevice& device, bool forPrinter) override;
    // The measuring and the final pass; a measuring pass that failed (its message shown) is not
    // repeated. The live controls of a read-only record are disabled afterwards.
    void DrawForScreen();
    // Where the drawer's layout errors go; by default a plain message.
    void SetDrawErrorSink(TVornReportErrorSink sink) { FDrawErrorSink = std::move(sink); }
    // True when the last DrawForScreen failed.
    bool GetDrawFailed() const { return FDrawFailed; }

    // None before the first build.
    TVornReportScreenDrawer* GetDrawer() const;

    // The handlers of the daily graph's cell, set by the window; the page passes its events on
    // relative to the cell.
    TMouseEvents& GetMouseEvents() { return *FMouseEvents; }

    // -1 when the section is absent.
    int GetGraphPageIndex() const { return FGraphPage; }
    int GetHourlyPageIndex() const { return FHourlyPage; }
    int GetHourlyFromWakePageIndex() const { return FHourlyFromWakePage; }
    int GetNthDayPageIndex() const { return FNthDayPage; }
    int GetConclusionsPageIndex() const { return FConclusionsPage; }

    // The section's page picture; none without a drawer, for an absent section or a page the drawer
    // does not have.
    std::shared_ptr<TMetafile> GetGraphPageMetafile() const { return PageMetafile(FGraphPage); }
    std::shared_ptr<TMetafile> GetHourlyPageMetafile() const { return PageMetafile(FHourlyPage); }
    std::shared_ptr<TMetafile> GetHourlyFromWakePageMetafile() const
    {
        return PageMetafile(FHourlyFromWakePage);
    }
    std::shared_ptr<TMetafile> GetNthDayPageMetafile() const { return PageMetafile(FNthDayPage); }
    std::shared_ptr<TMetafile> GetConclusionsPageMetafile() const { return PageMetafile(FConclusionsPage); }
    // The graph section's page, under the same conditions.
    TVornReportScreenPage* GetGraphPage() const { return ScreenPage(FGraphPage); }
    TVornReportScreenPage* GetConclusionsPage() const { return ScreenPage(FConclusionsPage); }

    // The live controls of the page go onto the parent at the offset; nothing for an absent page. The
    // parent also owns the dialogs the buttons open.
    void ShowGraphPageControls(int x, int y, QWidget* parent);
    void ShowConclusionsPageControls(int x, int y, QWidget* parent);

protected:
    void AddDailyGraph() override;
    // The inherited rows, then in Basic mode the paragraph on where help with the report is found.
    void AddScoreDetails() override;
    void HideLiveControls() override;
    void Reset() override;

    TVornReportScreenPage* ScreenPage(int index) const;
    std::shared_ptr<TMetafile> PageMetafile(int index) const;
    void ShowPageControls(int index, int x, int y, QWidget* parent);

    // The canvas given to the last BuildForScreen, or one of the generator's own on the build's device.
    const TCanvas& ReferenceCanvas();

    const TCanvas* FReferenceCanvas = nullptr;
    std::unique_ptr<TCanvas> FOwnCanvas;
    // The widget the live controls were last placed on.
    QPointer<QWidget> FControlParent;

private:
    std::unique_ptr<TMouseEvents> FMouseEvents;
    int FGraphPage = -1;
    int FHourlyPage = -1;
    int FHourlyFromWakePage = -1;
    int FNthDayPage = -1;
    int FConclusionsPage = -1;
    TVornReportErrorSink FDrawErrorSink;
    bool FDrawFailed = false;
};

// The record report window's generator: the comments and opinions with their buttons, the outlying
// readings with "Check All", the interpretation warning with "Set as recommended", and in Advanced mode
// the day interpretation's explanations. A button whose module is not there (the record dialogs, the
// main window) is disabled. A handler that changes the record only changes it: the record's listeners
// (the window) rebuild, and the clicked button lives on in the previous document until the next build.
class TSerixScreenReportGenerator : public TSerixScreenCombinedReportGenerator
{
public:
    // The texts of "Cannot set as recommended" for the record; empty when it can be set.
    QStringList CannotSetAsRecommendedReasons() const;
    // The record's settings become the recommended ones, or the reasons why not are shown.
    void SetAsRecommended();

    // What the buttons do, by the index of the comment or opinion in the record's lists.
    void AddCommentClick();
    void AddOpinionClick();
    void EditCommentClick(int index);
    void DeleteCommentClick(int index);
    void EditOpinionClick(int index);
    void DeleteOpinionClick(int index);
    void CheckAllClick();

protected:
    void AddOpinionsAndComments() override;
    void AddOpinionRow(int index, const QStringList& lines, TVornReportTableFormer& former) override;
    void AddCommentRow(int index, const QStringList& lines, TVornReportTableFormer& former) override;
    void AddQuality() override;
    void AddOutliers() override;
    void AddNotRecommendedWarning() override;

private:
    // A button cell that runs the handler with its tag, disabled when it cannot run.
    std::unique_ptr<TVornReportTableFormerCell>
    Button(const QString& caption, int tag, bool available, std::function<void(int tag)> onClick,
           int rowSpan = 1, std::unique_ptr<TVornReportCommandObject> command = nullptr);
    QWidget* Owner() const;
};

class TSerixPrinterReportGenerator : public TSerixReportGenerator
{
public:
    // Builds for the printer's device: that of the dialog's printer, or a 600 dpi one when there is
    // no printer to ask.
    void BuildForPrinter(TSpirometryRecordContainer& container, const TCalculateSerix2bScore& score,
                         bool hideComplexScores, TPrintDialog& printDialog);
    void BuildForPrinter(TSpirometryRecordContainer& container, const TCalculateSerix2bScore& score,
                         bool hideComplexScores, const TReferenceDevice& device);
    // The drawer of the last build, to be prepared with the page setup by the caller.
    TVornReportPrinterDrawer* GetDrawer() const;
};
