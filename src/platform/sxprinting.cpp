/*
 * Turns page setup and dialog answers into print jobs, and records their pages as metafiles that
 * can be written to a PDF. Dialogs, printer query and target factory are replaceable function
 * objects, each with a fallback when unset. A recording target must run BeginDoc, then drawing and
 * page changes, then EndDoc or Abort; at EndDoc the PDF target plays all kept pages into its file.
 * Every target registers itself in a mutex-guarded set while it exists, so that running jobs can
 * be aborted from one place.
 */
#include "sxprinting.h"

#include "sxexceptions.h"
#include "sxmetafile.h"
#include "sxsafefile.h"

#include <QLocale>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <set>

double TPageSetup::UnitToInches() const
{
    switch (Units) {
    case TMarginUnits::muInches:
        return 0.001;
    case TMarginUnits::muMillimetres:
        // A hundredth of a millimetre is 0.01 / 25.4 inch, the same as 0.001 / 2.54.
        return 0.001 / 2.54;
    case TMarginUnits::muDefault:
        break;
    }
    // Only the metric system selects millimetres here; both imperial systems of QLocale give
    // thousandths of an inch.
    return QLocale().measurementSystem() == QLocale::MetricSystem ? 0.001 / 2.54 : 0.001;
}

int TPageSetup::MarginPixels(int margin, int dpi) const
{
    // The default margin of 2500 hundredths of a millimetre is 0.984 inch, which at 600 dpi gives
    // 590.55 and rounds to 591.
    return static_cast<int>(std::lround(margin * dpi * UnitToInches()));
}

QSize TPageSetup::PortraitPaperPixels(int dpi) const
{
    // From the size the paper is defined in, so A4 is 210 x 297 mm exactly.
    const QSizeF defined = Paper.definitionSize();
    // Units per inch in the paper's own definition. It stays 1 for sizes defined in inches, which
    // take the default case.
    double perInch = 1;
    switch (Paper.definitionUnits()) {
    case QPageSize::Millimeter:
        perInch = 25.4;
        break;
    case QPageSize::Point:
        perInch = 72;
        break;
    case QPageSize::Pica:
        perInch = 6;
        break;
    case QPageSize::Didot:
        perInch = 67.54;
        break;
    case QPageSize::Cicero:
        perInch = 5.628;
        break;
    default:
        break;
    }
    const QSizeF inches = defined / perInch;
    // A4 at 300 dpi: 210 / 25.4 * 300 = 2480.3 and 297 / 25.4 * 300 = 3507.9, so 2480 x 3508.
    QSize pixels(static_cast<int>(std::lround(inches.width() * dpi)),
                 static_cast<int>(std::lround(inches.height() * dpi)));
    // Papers defined wider than tall are turned, since SheetSize transposes this result for
    // landscape and relies on the short side coming first.
    if (pixels.width() > pixels.height())
        pixels.transpose();
    return pixels;
}

namespace
{
TPrintDialogPresenter& PrintPresenter()
{
    // A function-local static is built on first use, so a presenter can be installed even during
    // static initialisation of another source file.
    static TPrintDialogPresenter presenter;
    return presenter;
}
TPageSetupPresenter& SetupPresenter()
{
    static TPageSetupPresenter presenter;
    return presenter;
}
TPrintTargetFactory& TargetFactory()
{
    static TPrintTargetFactory factory;
    return factory;
}
TDefaultPrinterQuery& PrinterQuery()
{
    static TDefaultPrinterQuery query;
    return query;
}
} // namespace

TDefaultPrinterQuery SetDefaultPrinterQuery(TDefaultPrinterQuery query)
{
    return std::exchange(PrinterQuery(), std::move(query));
}

TDefaultPrinter QueryDefaultPrinter()
{
    return PrinterQuery() ? PrinterQuery()() : TDefaultPrinter();
}

TPrintDialogPresenter SetPrintDialogPresenter(TPrintDialogPresenter presenter)
{
    return std::exchange(PrintPresenter(), std::move(presenter));
}

TPageSetupPresenter SetPageSetupPresenter(TPageSetupPresenter presenter)
{
    return std::exchange(SetupPresenter(), std::move(presenter));
}

bool ExecutePrintDialog(TPrintChoices& choices, TPageSetup& setup)
{
    return PrintPresenter() ? PrintPresenter()(choices, setup) : false;
}

bool ExecutePageSetupDialog(TPageSetup& setup)
{
    return SetupPresenter() ? SetupPresenter()(setup) : false;
}

TPrintTargetFactory SetPrintTargetFactory(TPrintTargetFactory factory)
{
    return std::exchange(TargetFactory(), std::move(factory));
}

std::unique_ptr<TPrintTarget> CreatePrintTarget(const TPrintChoices& choices, const TPageSetup& setup)
{
    // An installed factory decides alone, even when an output file is named; its null result is
    // returned as it is.
    if (TargetFactory())
        return TargetFactory()(choices, setup);
    if (!choices.OutputFileName.isEmpty()) {
        auto target = std::make_unique<TPdfFilePrintTarget>(choices.OutputFileName, setup);
        target->SetOrientation(setup.Orientation);
        // The count is kept for GetCopies; writing the PDF does not repeat pages by it.
        target->SetCopies(choices.Copies);
        return target;
    }
    return nullptr;
}

// For pages 1 to 3 in 2 copies: collated 1 2 3 1 2 3, uncollated 1 1 2 2 3 3, uncollated in
// reverse 3 3 2 2 1 1. A first page above the last gives an empty order.
std::vector<int> PrintOrder(int first, int last, int copies, bool collate, bool reverse)
{
    std::vector<int> range;
    for (int page = first; page <= last; ++page)
        range.push_back(page);
    if (reverse)
        std::reverse(range.begin(), range.end());
    // Zero or negative counts print once. Without this a negative count would become a huge size_t
    // in the insert below.
    copies = std::max(1, copies);
    std::vector<int> order;
    if (collate) {
        for (int c = 0; c < copies; ++c)
            order.insert(order.end(), range.begin(), range.end());
    } else {
        for (int page : range)
            order.insert(order.end(), static_cast<size_t>(copies), page);
    }
    return order;
}

namespace
{
std::mutex& LiveTargetsMutex()
{
    static std::mutex mutex;
    return mutex;
}
std::set<TPrintTarget*>& LiveTargets()
{
    static std::set<TPrintTarget*> targets;
    return targets;
}
} // namespace

TPrintTarget::TPrintTarget()
{
    std::lock_guard lock(LiveTargetsMutex());
    LiveTargets().insert(this);
}

TPrintTarget::~TPrintTarget()
{
    std::lock_guard lock(LiveTargetsMutex());
    LiveTargets().erase(this);
}

int AbortRunningPrintJobs()
{
    // The lock is held across the Abort calls and is not recursive, so an Abort override must not
    // create or destroy a print target.
    std::lock_guard lock(LiveTargetsMutex());
    int aborted = 0;
    for (TPrintTarget* target : LiveTargets()) {
        if (!target->IsPrinting())
            continue;
        // A target that throws is left out of the count, and the remaining ones still get their
        // turn.
        try {
            target->Abort();
            ++aborted;
        } catch (...) {
        }
    }
    return aborted;
}

// ---------------------------------------------------------------------------------------------------

namespace
{
QString OrientationText(TPrinterOrientation orientation)
{
    return orientation == TPrinterOrientation::poLandscape ? QStringLiteral("landscape")
                                                           : QStringLiteral("portrait");
}

QSize SheetSize(QSize portrait, TPrinterOrientation orientation)
{
    return orientation == TPrinterOrientation::poLandscape ? portrait.transposed() : portrait;
}
} // namespace

TRecordingPrintTarget::TRecordingPrintTarget() : TRecordingPrintTarget(TOptions()) {}

TRecordingPrintTarget::TRecordingPrintTarget(TOptions options) : FOptions(std::move(options)) {}

TRecordingPrintTarget::~TRecordingPrintTarget() = default;

QSize TRecordingPrintTarget::GetPaperSize() const
{
    // During a job the current page's orientation counts, because ResetDeviceNewPage changes only
    // that one; between jobs it is the orientation the next job will take.
    return SheetSize(FOptions.PortraitPaper, FPrinting ? FPageOrientation : FOptions.Orientation);
}

void TRecordingPrintTarget::SetOrientation(TPrinterOrientation orientation)
{
    FOptions.Orientation = orientation;
}

void TRecordingPrintTarget::StartPage()
{
    const QSize sheet = SheetSize(FOptions.PortraitPaper, FPageOrientation);
    TPrintedPage page;
    page.Metafile = std::make_shared<TMetafile>(sheet.width(), sheet.height(), FOptions.Device.DpiX,
                                                FOptions.Device.DpiY);
    page.Orientation = FPageOrientation;
    page.Job = FJobs;
    page.Title = GetTitle();
    // The canvas and the stored page share the metafile, so drawing reaches the page already in
    // FPages. The canvas must be made before the page is moved from, which empties its pointer.
    FCanvas = std::make_unique<TMetafileCanvas>(page.Metafile, FOptions.Device);
    FPages.push_back(std::move(page));
}

void TRecordingPrintTarget::BeginDoc()
{
    if (FPrinting)
        throw EInOutError(QStringLiteral("Printing in progress"));
    FPrinting = true;
    // Abort does not take this number back: if job 2 is aborted, the next job's pages carry 3.
    ++FJobs;
    // Marks where this job's pages begin, so that Abort can cut them off and keep those of earlier
    // jobs.
    FJobStart = FPages.size();
    FPageOrientation = FOptions.Orientation;
    FLog.append(QStringLiteral("BeginDoc %1 %2").arg(GetTitle(), OrientationText(FPageOrientation)));
    StartPage();
}

void TRecordingPrintTarget::NewPage()
{
    if (!FPrinting)
        throw EInOutError(QStringLiteral("Printer is not currently printing"));
    FLog.append(QStringLiteral("NewPage %1").arg(OrientationText(FPageOrientation)));
    StartPage();
}

void TRecordingPrintTarget::ResetDeviceNewPage(TPrinterOrientation orientation)
{
    if (!FPrinting)
        throw EInOutError(QStringLiteral("Printer is not currently printing"));
    // Both checks come before any change, so a refused call leaves the page, orientation and log
    // as they were.
    if (!FOptions.CanReset)
        throw EInOutError(QStringLiteral("The printer cannot change orientation within a job"));
    FPageOrientation = orientation;
    FLog.append(QStringLiteral("ResetDevice %1").arg(OrientationText(orientation)));
    StartPage();
}

void TRecordingPrintTarget::EndDoc()
{
    if (!FPrinting)
        throw EInOutError(QStringLiteral("Printer is not currently printing"));
    FCanvas.reset();
    // The job is over before JobEnded runs. If that throws, as a failed PDF write does, the target
    // is no longer printing, a later Abort does nothing and the pages stay for the next write.
    FPrinting = false;
    FLog.append(QStringLiteral("EndDoc"));
    JobEnded();
}

void TRecordingPrintTarget::Abort()
{
    if (!FPrinting)
        return;
    FCanvas.reset();
    // With 2 pages from earlier jobs and 3 from this one, the list shrinks from 5 back to 2.
    FPages.resize(FJobStart);
    FPrinting = false;
    FLog.append(QStringLiteral("Abort"));
}

TCanvas& TRecordingPrintTarget::GetCanvas()
{
    if (!FCanvas)
        throw EInOutError(QStringLiteral("Printer is not currently printing"));
    return *FCanvas;
}

// ---------------------------------------------------------------------------------------------------

TPdfFilePrintTarget::TPdfFilePrintTarget(QString fileName, const TPageSetup& setup, int dpi)
    : TRecordingPrintTarget([&] {
          // The base is built before FPaper and FDpi, so the options come from the constructor's
          // parameters and not from those members.
          TOptions options;
          options.Device = PrinterReferenceDevice(dpi);
          options.PortraitPaper = setup.PortraitPaperPixels(dpi);
          options.Orientation = setup.Orientation;
          options.CanReset = true;
          return options;
      }()),
      FFileName(std::move(fileName)), FPaper(setup.Paper), FDpi(dpi)
{
}

void TPdfFilePrintTarget::JobEnded()
{
    // GetPages holds the earlier jobs too, so each ended job rewrites the whole file.
    WritePagesToPdf(FFileName, GetPages(), FPaper, FDpi);
}

void WritePagesToPdf(const QString& fileName, const std::vector<TPrintedPage>& pages, const QPageSize& paper,
                     int dpi)
{
    // Any exception before Commit destroys this object uncommitted and leaves the existing file in
    // place.
    TSafeFileReplace file(fileName);
    {
        QPdfWriter writer(&file.Device());
        // The writer uses the resolution the pages were recorded at, so a metafile pixel is one
        // PDF device pixel and Play need not scale.
        writer.setResolution(dpi);
        writer.setCreator(QStringLiteral("SXutil"));
        writer.setPageSize(paper);
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        if (!pages.empty()) {
            writer.setTitle(pages.front().Title);
            writer.setPageOrientation(pages.front().Orientation == TPrinterOrientation::poLandscape
                                          ? QPageLayout::Landscape
                                          : QPageLayout::Portrait);
        }
        QPainter painter;
        if (!painter.begin(&writer))
            throw EInOutError(QStringLiteral("Cannot write the printed pages to ") + fileName);
        for (size_t i = 0; i < pages.size(); ++i) {
            const TPrintedPage& page = pages[i];
            if (i > 0) {
                // The orientation must be set before newPage, as it applies to the page started
                // next. The first page got its own before painter.begin opened it.
                writer.setPageOrientation(page.Orientation == TPrinterOrientation::poLandscape
                                              ? QPageLayout::Landscape
                                              : QPageLayout::Portrait);
                writer.newPage();
            }
            page.Metafile->Play(painter, QRectF(0, 0, page.Metafile->GetWidth(), page.Metafile->GetHeight()));
        }
        // Ending the painter completes the PDF, and the scope then destroys the writer, so nothing
        // more is written to the device once Commit syncs it.
        painter.end();
    }
    file.Commit();
}
