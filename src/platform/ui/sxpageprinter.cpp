/*
 * Records each page of a document as a metafile, then replays those metafiles on screen or on a
 * print target. BeginDoc, NewPage and EndDoc frame the drawing, and a canvas exists only between
 * BeginDoc and EndDoc. The current page and the zoom settings feed LayOut, which works out the
 * scale and resizes the inner view; the view then paints the current page into whatever size it
 * was given. Print reads the same recorded pages, so it can run without drawing them again.
 */
#include "sxpageprinter.h"

#include "sxexceptions.h"

#include <QPainter>
#include <QResizeEvent>

#include <cmath>

// The widget inside the scroll box. It stores no page or scale: it reads the current page from the
// printer and stretches it over its own area less the margin.
class TPagePrinterView : public QWidget
{
public:
    explicit TPagePrinterView(TPagePrinter& printer) : FPrinter(printer) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Window));
        if (FPrinter.GetCurrentPage() < 1)
            return;
        const QRect sheet = rect().adjusted(Margin, Margin, -Margin, -Margin);
        painter.fillRect(sheet.translated(3, 3), palette().color(QPalette::Shadow));
        painter.fillRect(sheet, Qt::white);
        // Play may change the painter's state, so it is restored before the border is drawn over
        // the page.
        painter.save();
        FPrinter.GetPage(FPrinter.GetCurrentPage())->Play(painter, QRectF(sheet));
        painter.restore();
        painter.setPen(Qt::black);
        // drawRect with a one-pixel pen reaches one pixel past the rectangle's width and height,
        // so both are reduced to keep the border on the sheet.
        painter.drawRect(sheet.adjusted(0, 0, -1, -1));
    }

public:
    static constexpr int Margin = 10;

private:
    TPagePrinter& FPrinter;
};

TPagePrinter::TPagePrinter(QWidget* parent) : QScrollArea(parent), FView(new TPagePrinterView(*this))
{
    setAlignment(Qt::AlignCenter);
    setWidgetResizable(false);
    setWidget(FView);
}

TPagePrinter::~TPagePrinter() = default;

QSize TPagePrinter::GetPageSizePixels() const
{
    const QSize portrait = Setup.PortraitPaperPixels(Dpi);
    return Setup.Orientation == TPrinterOrientation::poLandscape ? portrait.transposed() : portrait;
}

void TPagePrinter::Clear()
{
    FCanvas.reset();
    FDrawing = false;
    FPages.clear();
    FCurrentPage = 0;
    LayOut();
}

void TPagePrinter::BeginDoc()
{
    // Clear sets the current page to 0, so the view shows no sheet until EndDoc or SetCurrentPage
    // chooses one.
    Clear();
    FDrawing = true;
    NewPage();
}

void TPagePrinter::NewPage()
{
    if (!FDrawing)
        throw EInOutError(QStringLiteral("The page printer is not drawing a document"));
    const QSize size = GetPageSizePixels();
    FPages.push_back(std::make_shared<TMetafile>(size.width(), size.height(), Dpi, Dpi));
    // The canvas is tied to the page just added; a reference obtained earlier from GetCanvas is no
    // longer valid after this.
    FCanvas = std::make_unique<TMetafileCanvas>(FPages.back(), PrinterReferenceDevice(Dpi));
}

void TPagePrinter::EndDoc()
{
    FCanvas.reset();
    FDrawing = false;
    // A new document opens at its first page; a page already chosen while drawing is kept, within
    // the page count.
    if (FCurrentPage < 1 && !FPages.empty())
        FCurrentPage = 1;
    FCurrentPage = std::min(FCurrentPage, GetPageCount());
    LayOut();
}

TCanvas& TPagePrinter::GetCanvas()
{
    if (!FCanvas)
        throw EInOutError(QStringLiteral("The page printer is not drawing a document"));
    return *FCanvas;
}

void TPagePrinter::SetCurrentPage(int number)
{
    // Without pages the upper bound would be 0, below the lower bound of 1, which std::clamp does
    // not allow.
    FCurrentPage = FPages.empty() ? 0 : std::clamp(number, 1, GetPageCount());
    LayOut();
}

void TPagePrinter::SetZoomPercent(int percent)
{
    FZoom = TPagePrinterZoom::pzPercentage;
    FZoomPercent = percent;
    LayOut();
}

void TPagePrinter::SetZoomType(TPagePrinterZoom zoom)
{
    FZoom = zoom;
    LayOut();
}

void TPagePrinter::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    LayOut();
}

void TPagePrinter::LayOut()
{
    // The page on screen at its physical size at the percentage.
    const QSize page = GetPageSizePixels();
    // Turns page pixels into screen pixels. At 50 percent, with a 96 dpi screen and pages at 300,
    // the scale is 0.5 * 0.32 = 0.16, so a page 2480 wide becomes 397, and the view 417 with its
    // margins.
    const double screen = logicalDpiX() / double(Dpi);
    const int chrome = 2 * TPagePrinterView::Margin;
    const QSize client = viewport()->size();
    const double width = double(client.width() - chrome) / page.width();
    const double height = double(client.height() - chrome) / page.height();
    switch (FZoom) {
    case TPagePrinterZoom::pzPercentage:
        FScale = FZoomPercent * 0.01 * screen;
        break;
    case TPagePrinterZoom::pzWidth:
        FScale = width;
        break;
    case TPagePrinterZoom::pzHeight:
        FScale = height;
        break;
    case TPagePrinterZoom::pzPage:
        FScale = std::min(width, height);
        break;
    }
    // A viewport narrower or lower than the margins gives a negative scale, so a small positive
    // one takes its place.
    FScale = std::max(FScale, 0.001);
    FView->resize(chrome + static_cast<int>(std::lround(page.width() * FScale)),
                  chrome + static_cast<int>(std::lround(page.height() * FScale)));
    FView->update();
}

void TPagePrinter::Print(const TPrintChoices& choices)
{
    TPrintChoices asked = choices;
    // Copies are made by repeating pages in the print order, so the device must print just one;
    // otherwise they would multiply.
    asked.Copies = 1;
    if (PrintToFile && !FileName.isEmpty())
        asked.OutputFileName = FileName;
    std::unique_ptr<TPrintTarget> target = CreatePrintTarget(asked, Setup);
    if (!target)
        throw EInOutError(
            QStringLiteral("There is no printer set up to print on. Choose to print to a file."));
    const int first = std::max(1, FromPage);
    // ToPage is cut to the pages that exist, and an empty order returns before a job is started.
    const int last = std::min(ToPage, GetPageCount());
    const std::vector<int> order = PrintOrder(first, last, Copies, Collate, false);
    if (order.empty())
        return;
    target->SetCopies(1);
    target->SetTitle(Title);
    target->BeginDoc();
    try {
        for (size_t i = 0; i < order.size(); ++i) {
            // BeginDoc has already started the first sheet, so a new page is asked for only
            // between pages.
            if (i > 0)
                target->NewPage();
            target->GetCanvas().DrawMetafile(QRect(QPoint(0, 0), target->GetPaperSize()), GetPage(order[i]));
        }
    } catch (...) {
        // The job is closed before the error goes on. An error from closing is dropped, so that
        // the caller gets the first one.
        try {
            target->EndDoc();
        } catch (...) {
        }
        throw;
    }
    target->EndDoc();
}
