#pragma once
// Printing: the page-setup value, the print and page-setup dialogs behind presenters that the widget
// layer installs (src/platform/ui) and tests replace, and the print targets a report prints on: a
// printer (src/platform/ui), a PDF file, or a recording for tests.

#include "sxcanvas.h"

#include <QPageSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TMetafile;
class TMetafileCanvas;

enum class TPrinterOrientation { poPortrait, poLandscape };

// The units of the page-setup dialog's margins.
enum class TMarginUnits {
    muDefault,     // the user's locale: metric as millimetres, otherwise inches
    muInches,      // thousandths of an inch
    muMillimetres, // hundredths of a millimetre
};

struct TPageSetup {
    QPageSize Paper = QPageSize(QPageSize::A4);
    TPrinterOrientation Orientation = TPrinterOrientation::poPortrait;
    TMarginUnits Units = TMarginUnits::muMillimetres;
    // In the dialog's units.
    int MarginLeft = 2500;
    int MarginTop = 2500;
    int MarginRight = 2500;
    int MarginBottom = 2500;

    // Inches per dialog unit.
    double UnitToInches() const;
    // A margin in device pixels: margin x dpi x inches per unit, rounded.
    int MarginPixels(int margin, int dpi) const;
    // The paper in pixels of the resolution, portrait (the short side first).
    QSize PortraitPaperPixels(int dpi) const;
};

// What the print dialog asks and answers.
struct TPrintChoices {
    int MinPage = 1;
    int MaxPage = 1;
    bool PageRange = false; // false: all pages
    int FromPage = 1;
    int ToPage = 1;
    int Copies = 1;
    bool Collate = false;
    QString PrinterName;    // empty: the default printer
    QString OutputFileName; // set: print to this PDF file
};

// A presenter shows the dialog and returns true on OK, having changed the values; false leaves them.
using TPrintDialogPresenter = std::function<bool(TPrintChoices& choices, TPageSetup& setup)>;
using TPageSetupPresenter = std::function<bool(TPageSetup& setup)>;

// Each installs a presenter and returns the previous one. Without one, the dialogs answer Cancel.
TPrintDialogPresenter SetPrintDialogPresenter(TPrintDialogPresenter presenter);
TPageSetupPresenter SetPageSetupPresenter(TPageSetupPresenter presenter);
bool ExecutePrintDialog(TPrintChoices& choices, TPageSetup& setup);
bool ExecutePageSetupDialog(TPageSetup& setup);

// What the print system says of its default printer: one that is set up (its name and number of
// copies), none set up (a PDF file can still be printed), or no answer at all.
enum class TDefaultPrinterState { dpsPrinter, dpsNoPrinter, dpsUnavailable };
struct TDefaultPrinter {
    TDefaultPrinterState State = TDefaultPrinterState::dpsUnavailable;
    QString Name;
    int Copies = 1;
};
using TDefaultPrinterQuery = std::function<TDefaultPrinter()>;
// Installs the query (the widget layer installs the printer system's) and returns the previous one.
// Without one the print system gives no answer.
TDefaultPrinterQuery SetDefaultPrinterQuery(TDefaultPrinterQuery query);
TDefaultPrinter QueryDefaultPrinter();

class TPrintTarget;
using TPrintTargetFactory =
    std::function<std::unique_ptr<TPrintTarget>(const TPrintChoices& choices, const TPageSetup& setup)>;
// The factory that turns the dialog's answers into a target; the widget layer installs the printer's.
// Without one: a PDF file target when an output file is chosen, else none.
TPrintTargetFactory SetPrintTargetFactory(TPrintTargetFactory factory);
std::unique_ptr<TPrintTarget> CreatePrintTarget(const TPrintChoices& choices, const TPageSetup& setup);

// A device that prints jobs of pages.
class TPrintTarget
{
public:
    TPrintTarget();
    TPrintTarget(const TPrintTarget&) = delete;
    TPrintTarget& operator=(const TPrintTarget&) = delete;
    virtual ~TPrintTarget();

    virtual TReferenceDevice GetDevice() const = 0;
    // The whole sheet in device pixels, in the current orientation.
    virtual QSize GetPaperSize() const = 0;
    // Where the device's drawing origin lies on the sheet (0, 0 on a full-page device).
    virtual QPoint GetPhysicalOffset() const { return QPoint(); }

    virtual TPrinterOrientation GetOrientation() const = 0;
    // Between jobs; the next job's pages take it.
    virtual void SetOrientation(TPrinterOrientation orientation) = 0;
    QString GetTitle() const { return FTitle; }
    void SetTitle(const QString& title) { FTitle = title; }
    virtual int GetCopies() const = 0;
    virtual void SetCopies(int copies) = 0;
    // The collation the device states, if it states one.
    virtual std::optional<bool> GetDeviceCollate() const = 0;
    // Whether the orientation can change between pages of one job.
    virtual bool CanResetDevice() const = 0;

    // A job of pages under the title; the first page is begun.
    virtual void BeginDoc() = 0;
    virtual void NewPage() = 0;
    // Ends the page and begins one in the orientation (only where CanResetDevice).
    virtual void ResetDeviceNewPage(TPrinterOrientation orientation) = 0;
    virtual void EndDoc() = 0;
    // Drops the running job.
    virtual void Abort() = 0;
    virtual bool IsPrinting() const = 0;
    // The current page's canvas, while printing.
    virtual TCanvas& GetCanvas() = 0;

private:
    QString FTitle;
};

// The page numbers first to last in the order they go to the printer: each page copies times in a row,
// or with collation the whole range copies times; in reverse from the last page down.
std::vector<int> PrintOrder(int first, int last, int copies, bool collate, bool reverse);

// Drops the job of every target that is printing (an error escaped while it printed); answers how many.
int AbortRunningPrintJobs();

// A page a recording target received.
struct TPrintedPage {
    std::shared_ptr<TMetafile> Metafile;
    TPrinterOrientation Orientation = TPrinterOrientation::poPortrait;
    int Job = 0; // counted from 1
    QString Title;
};

// Records jobs and pages: each page is a metafile of the sheet, and every call leaves a line in the log
// ("BeginDoc Title portrait", "NewPage landscape", "ResetDevice landscape", "EndDoc", "Abort").
class TRecordingPrintTarget : public TPrintTarget
{
public:
    struct TOptions {
        TReferenceDevice Device = TestReferenceDevice(300);
        QSize PortraitPaper = QSize(2480, 3508); // A4 at 300 dpi
        TPrinterOrientation Orientation = TPrinterOrientation::poPortrait;
        bool CanReset = true;
        std::optional<bool> DeviceCollate;
        int Copies = 1;
    };
    TRecordingPrintTarget();
    explicit TRecordingPrintTarget(TOptions options);
    ~TRecordingPrintTarget() override;

    TReferenceDevice GetDevice() const override { return FOptions.Device; }
    QSize GetPaperSize() const override;
    TPrinterOrientation GetOrientation() const override { return FOptions.Orientation; }
    void SetOrientation(TPrinterOrientation orientation) override;
    int GetCopies() const override { return FOptions.Copies; }
    void SetCopies(int copies) override { FOptions.Copies = copies; }
    std::optional<bool> GetDeviceCollate() const override { return FOptions.DeviceCollate; }
    bool CanResetDevice() const override { return FOptions.CanReset; }

    void BeginDoc() override;
    void NewPage() override;
    void ResetDeviceNewPage(TPrinterOrientation orientation) override;
    void EndDoc() override;
    void Abort() override;
    bool IsPrinting() const override { return FPrinting; }
    TCanvas& GetCanvas() override;

    const QStringList& GetLog() const { return FLog; }
    // The pages of every ended job, in order.
    const std::vector<TPrintedPage>& GetPages() const { return FPages; }
    int GetJobCount() const { return FJobs; }

protected:
    // Called when a job ends with its pages kept.
    virtual void JobEnded() {}

private:
    void StartPage();

    TOptions FOptions;
    TPrinterOrientation FPageOrientation = TPrinterOrientation::poPortrait;
    bool FPrinting = false;
    int FJobs = 0;
    size_t FJobStart = 0;
    QStringList FLog;
    std::vector<TPrintedPage> FPages;
    std::unique_ptr<TMetafileCanvas> FCanvas;
};

// Prints into a PDF file. The file is written when a job ends, with the pages of every job so far, so
// jobs split by orientation still make one file; it replaces an earlier file whole or leaves it as it
// was (EInOutError). An aborted job writes nothing.
class TPdfFilePrintTarget : public TRecordingPrintTarget
{
public:
    TPdfFilePrintTarget(QString fileName, const TPageSetup& setup, int dpi = 600);
    const QString& GetFileName() const { return FFileName; }

protected:
    void JobEnded() override;

private:
    QString FFileName;
    QPageSize FPaper;
    int FDpi;
};

// Writes pages into a PDF file, each page its own size (pixels at the resolution).
void WritePagesToPdf(const QString& fileName, const std::vector<TPrintedPage>& pages, const QPageSize& paper,
                     int dpi);
