/*
 * Shows one page of a borrowed drawer as a scaled sheet inside a scroll area. The setters store
 * their value and then call LayOut, which clamps the page number, works out FScale from the zoom
 * type and the viewport, resizes the widget and asks for a repaint. Painting then works from the
 * widget's size and FScale, so both have to come from the same LayOut. Until a drawer and a scroll
 * area are both set, LayOut does nothing.
 */
#include "vornreportpreviewcomponent.h"

#include "sxmetafile.h"
#include "vornreportengine.h"
#include "vornreportpages.h"

#include <QPainter>
#include <QScrollBar>

#include <cmath>

namespace
{
// A page that is not a printer page gets zero margins, so its sheet is exactly its picture.
QMargins PageMargins(const TVornReportPage& page)
{
    if (const auto* printer = dynamic_cast<const TVornReportPrinterPage*>(&page)) {
        const TVornReportPrinterPageGeometry& g = printer->GetGeometry();
        return QMargins(g.MarginLeft, g.MarginTop, g.MarginRight, g.MarginBottom);
    }
    return QMargins();
}

// In the default rounding mode a half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int RoundHalfEven(double value)
{
    return static_cast<int>(std::nearbyint(value));
}
} // namespace

TVornReportPrintPreview::TVornReportPrintPreview(QWidget* parent) : QWidget(parent)
{
    // Qt no longer erases the widget before painting, so paintEvent has to cover the whole
    // rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    BorderColor = palette().color(QPalette::Button);
    ShadowColor = palette().color(QPalette::Shadow);
}

void TVornReportPrintPreview::SetDrawer(TVornReportDrawer* drawer)
{
    FDrawer = drawer;
    LayOut();
}

// With 3 pages, 7 becomes 2 and -1 becomes 0. A drawer without pages also gives 0, which is no
// valid index, so CurrentPage checks the range again.
int TVornReportPrintPreview::ClampedPage(int value) const
{
    if (!FDrawer)
        return value;
    if (value >= FDrawer->GetPageCount())
        value = FDrawer->GetPageCount() - 1;
    return std::max(0, value);
}

void TVornReportPrintPreview::SetPageNumber(int value)
{
    if (!FDrawer)
        return;
    // Clamping comes before the comparison, so asking for a page past the end while on the last
    // one changes nothing and keeps the scroll position.
    value = ClampedPage(value);
    if (value == FPageNumber)
        return;
    if (FScrolling) {
        FScrolling->horizontalScrollBar()->setValue(0);
        FScrolling->verticalScrollBar()->setValue(0);
    }
    FPageNumber = value;
    LayOut();
}

void TVornReportPrintPreview::SetZoomPercent(int value)
{
    FZoomType = TVornReportZoomType::cztPercentage;
    FZoomPercent = value;
    LayOut();
}

void TVornReportPrintPreview::SetZoomType(TVornReportZoomType value)
{
    FZoomType = value;
    LayOut();
}

void TVornReportPrintPreview::SetScrollingWinControl(QAbstractScrollArea* control)
{
    FScrolling = control;
    LayOut();
}

TVornReportPage* TVornReportPrintPreview::CurrentPage() const
{
    if (!FDrawer || FPageNumber < 0 || FPageNumber >= FDrawer->GetPageCount())
        return nullptr;
    return FDrawer->GetPage(FPageNumber);
}

QSize TVornReportPrintPreview::PageSize() const
{
    const TVornReportPage* page = CurrentPage();
    // The 1 x 1 size keeps the divisions in LayOut away from zero.
    if (!page || !page->GetMetafile())
        return QSize(1, 1);
    const QMargins m = PageMargins(*page);
    return QSize(page->GetMetafile()->GetWidth() + m.left() + m.right(),
                 page->GetMetafile()->GetHeight() + m.top() + m.bottom());
}

void TVornReportPrintPreview::LayOut()
{
    if (!FDrawer || !FScrolling)
        return;
    FPageNumber = ClampedPage(FPageNumber);
    const QSize page = PageSize();
    const QSize client = FScrolling->viewport()->size();
    // The border, outline and shadow keep their pixel size at any zoom, so they are taken off
    // before dividing. With the default sizes they take 2 * (20 + 1) + 4 = 46: a viewport 546 wide
    // and a page 1000 wide give 0.5, and the widget becomes 46 + 500 = 546 wide.
    const double widthScale = double(client.width() - Chrome()) / page.width();
    const double heightScale = double(client.height() - Chrome()) / page.height();
    switch (FZoomType) {
    case TVornReportZoomType::cztPercentage:
        FScale = FZoomPercent * 0.01;
        break;
    case TVornReportZoomType::cztWidth:
        FScale = widthScale;
        break;
    case TVornReportZoomType::cztHeight:
        FScale = heightScale;
        break;
    case TVornReportZoomType::cztPage:
        FScale = std::min(widthScale, heightScale);
        break;
    }
    resize(std::max(1, Chrome() + RoundHalfEven(page.width() * FScale)),
           std::max(1, Chrome() + RoundHalfEven(page.height() * FScale)));
    // A new page of the same size leaves the widget's size unchanged, and resize alone would then
    // not repaint it.
    update();
}

void TVornReportPrintPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The control does not erase: what the page leaves uncovered is the scroll box's colour.
    painter.fillRect(rect(), palette().color(QPalette::Window));
    DrawPage(painter, 0, 0);
}

void TVornReportPrintPreview::DrawPage(QPainter& painter, int x, int y) const
{
    const TVornReportPage* page = CurrentPage();
    if (!page || !page->GetMetafile())
        return;
    const int W = width(), H = height(), B = BorderSize, O = OutlineSize, S = ShadowSize;
    const double k = FScale;
    // The right and bottom ends are exclusive, so strips that share a coordinate meet without
    // overlapping: 0 to 20 fills pixels 0 to 19.
    auto fill = [&](int x1, int y1, int x2, int y2, const QColor& colour) {
        painter.fillRect(QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1)), colour);
    };
    // The paper, the page's picture inside its margins, and the margins covered again.
    const QRect paper(QPoint(x + B + O, y + B + O), QPoint(x + W - B - O - S - 1, y + H - B - O - S - 1));
    // For a widget 546 wide at x 0, the paper covers pixels 21 to 520, the 500 that LayOut allowed
    // for the scaled page.
    painter.fillRect(paper, PaperColor);
    const QMargins m = PageMargins(*page);
    const QRect content(
        QPoint(paper.left() + RoundHalfEven(m.left() * k), paper.top() + RoundHalfEven(m.top() * k)),
        QPoint(paper.right() - RoundHalfEven(m.right() * k), paper.bottom() - RoundHalfEven(m.bottom() * k)));
    painter.save();
    page->GetMetafile()->Play(painter, QRectF(content));
    painter.restore();
    // These strips come after the picture because they hide whatever it drew beyond the content
    // rectangle.
    fill(paper.left(), paper.top(), paper.right() + 1, content.top(), PaperColor);
    fill(paper.left(), content.bottom() + 1, paper.right() + 1, paper.bottom() + 1, PaperColor);
    fill(content.right() + 1, content.top(), paper.right() + 1, content.bottom() + 1, PaperColor);
    fill(paper.left(), content.top(), content.left(), content.bottom() + 1, PaperColor);
    // The border: a frame of its width inside the control.
    if (B > 0) {
        fill(x, y, x + W, y + B, BorderColor);
        fill(x, y + H - B, x + W, y + H, BorderColor);
        fill(x, y + B, x + B, y + H - B, BorderColor);
        fill(x + W - B, y + B, x + W, y + H - B, BorderColor);
    }
    // The shadow starts lower and further right than the sheet, by the outline and shadow sizes.
    // The last two fills give the corners it leaves free the border's colour, or the window colour
    // would show there.
    if (S >= 1) {
        fill(x + W - B - S, y + B + O + S, x + W - B, y + H - B, ShadowColor);
        fill(x + B + O + S, y + H - B - S, x + W - B, y + H - B, ShadowColor);
        fill(x + W - B - S, y + B, x + W - B, y + B + O + S, BorderColor);
        fill(x + B, y + H - B - S, x + B + O + S, y + H - B, BorderColor);
    }
    // The outline: a frame of its width inside (x + B, y + B) to (x + W - S - B, y + H - S - B).
    if (O >= 1) {
        // In the 546 example r is 522, so the right edge is pixel 521, between the paper's last
        // pixel 520 and the shadow's first, 522.
        const int l = x + B, t = y + B, r = x + W - S - B, b = y + H - S - B;
        fill(l, t, r, t + O, OutlineColor);
        fill(l, b - O, r, b, OutlineColor);
        fill(l, t + O, l + O, b - O, OutlineColor);
        fill(r - O, t + O, r, b - O, OutlineColor);
    }
}

// ---------------------------------------------------------------------------------------------------

TCRPreview::TCRPreview(QWidget* parent) : QScrollArea(parent), FPreview(new TVornReportPrintPreview)
{
    setAlignment(Qt::AlignCenter);
    // LayOut sets the preview's size itself, so the scroll area must not stretch it to the
    // viewport.
    setWidgetResizable(false);
    // The scroll area takes ownership of the preview here, so FPreview is a plain pointer that is
    // not deleted by hand.
    setWidget(FPreview);
    FPreview->SetScrollingWinControl(this);
}

void TCRPreview::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    // The fitting zoom types depend on the viewport's size, so the scale is worked out again after
    // the base class has handled the resize.
    FPreview->LayOut();
}
