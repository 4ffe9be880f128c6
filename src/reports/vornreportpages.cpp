/*
 * Records report pages as metafiles and keeps just the recently used ones open for drawing. A page
 * must be activated before use: the first activation makes its metafile, while a later one puts a
 * fresh canvas on the recording that closing left behind. The grid owns the pages and passes plain
 * pointers to the cacher, whose list runs from the most to the least recently touched and decides
 * which page closes next. Screen pages also turn mouse positions into cell events, and printer
 * pages work out their drawable area from paper, margins and header and footer heights. The
 * spacing functions ask a page whether a gap still fits.
 */
#include "vornreportpages.h"

#include "vornreportengine.h"

#include <chrono>
#include <cmath>

// Puts wide and tall shapes on one symmetric scale around zero, so that distances between them
// compare fairly: 200x100 gives 1, 100x200 gives -1 and a square gives 0. Both sizes must be
// non-zero, which the callers check first.
float WatermarkShapeMeasure(int width, int height)
{
    const float ratio = float(width) / float(height) - 1.0f;
    if (ratio >= 0)
        return ratio;
    return 1.0f - float(height) / float(width);
}

void TVornReportWatermarks::Add(const QImage* bitmap)
{
    // A bitmap without width or height has no shape measure and would divide by zero. The list
    // stores the pointer and not a copy, so the image has to outlive its entry.
    if (!bitmap || bitmap->width() == 0 || bitmap->height() == 0)
        return;
    FItems.push_back({bitmap, WatermarkShapeMeasure(bitmap->width(), bitmap->height())});
}

void TVornReportWatermarks::Assign(const std::vector<const QImage*>& bitmaps)
{
    FItems.clear();
    for (const QImage* bitmap : bitmaps)
        Add(bitmap);
}

// Picks the watermark whose shape differs least from the page's, which keeps distortion low when
// DrawWatermark stretches it. Returns null for an empty page or an empty list.
const TVornReportWatermark* TVornReportWatermarks::Nearest(int width, int height) const
{
    if (width == 0 || height == 0)
        return nullptr;
    const float target = WatermarkShapeMeasure(width, height);
    float best = 1000;
    const TVornReportWatermark* chosen = nullptr;
    for (const TVornReportWatermark& item : FItems) {
        const float distance = std::fabs(item.Shape - target);
        // On a tie the later entry wins: for a square page, 200x100 and 100x200 are both at
        // distance 1, so whichever was added last is chosen. A shape more than 1000 away from the
        // target is not chosen at all.
        if (distance <= best) {
            best = distance;
            chosen = &item;
        }
    }
    return chosen;
}

// ---------------------------------------------------------------------------------------------------

namespace
{
// One clock shared by all pages, held in a function so that it exists before its first use.
std::function<qint64()>& Clock()
{
    static std::function<qint64()> clock;
    return clock;
}

qint64 NowMilliseconds()
{
    if (Clock())
        return Clock()();
    // The steady clock does not jump when the system time is changed, so differences between two
    // readings stay meaningful.
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

// Replaces the clock that Reopen measures with, for all pages at once; an empty function brings
// back the steady clock.
void TVornReportPage::SetClock(std::function<qint64()> clock)
{
    Clock() = std::move(clock);
}

TVornReportPage::TVornReportPage(const TVornReportWatermarks& watermarks, bool drawing,
                                 TReferenceDevice device)
    : FDevice(std::move(device)), FWatermarks(watermarks), FDrawing(drawing)
{
    // Known before the first opening, so a page can be measured against as soon as it is made.
    FDpiX = FDevice.DpiX;
    FDpiY = FDevice.DpiY;
    // An inch is 2.54 cm, so 96 dpi gives about 37.8 pixels per centimetre.
    FPixelsPerCmX = FDpiX / 2.54;
    FPixelsPerCmY = FDpiY / 2.54;
}

TVornReportPage::~TVornReportPage() = default;

void TVornReportPage::MakeCanvas(std::shared_ptr<TMetafile> metafile)
{
    FMetafile = std::move(metafile);
    FCanvas = std::make_unique<TMetafileCanvas>(FMetafile, FDevice);
    // The page counts as blank until the canvas reports its first drawing. The callback holds a
    // plain pointer to this page, which owns the canvas.
    FCanvas->SetOnFirstDrawing([this] { FBlank = false; });
    // Runs last because an override may use FCanvas, as the printer page does to set its clip
    // rectangle.
    CanvasMade();
}

// Starts an empty recording at the page's present size, replacing any metafile the page held.
// Running out of memory drops the canvas and surfaces as the engine's own error.
void TVornReportPage::CreateCanvas()
{
    try {
        MakeCanvas(std::make_shared<TMetafile>(GetWidth(), GetHeight(), FDevice.DpiX, FDevice.DpiY));
    } catch (const std::bad_alloc&) {
        FCanvas.reset();
        throw EVornReportOutOfMemory(QStringLiteral("Not enough memory to Create this page"));
    }
}

void TVornReportPage::Open()
{
    FDpiX = GetReferenceDevice().DpiX;
    FDpiY = GetReferenceDevice().DpiY;
    FPixelsPerCmX = FDpiX / 2.54;
    FPixelsPerCmY = FDpiY / 2.54;
    CreateCanvas();
    // Set last, so that a failed opening leaves the page never opened and the next Activate tries
    // the whole opening again.
    FMode = pmOpen;
}

// The display list stays; a new canvas continues it.
void TVornReportPage::Reopen()
{
    const qint64 start = NowMilliseconds();
    try {
        // The page's size may have changed since the metafile was made, so it is brought up to
        // date before recording goes on.
        FMetafile->SetSize(GetWidth(), GetHeight());
        MakeCanvas(FMetafile);
    } catch (const std::bad_alloc&) {
        FCanvas.reset();
        throw EVornReportOutOfMemory(QStringLiteral("Not enough memory to Create this page"));
    }
    // A reopening that takes more than a second is treated as running out of memory; exactly 1000
    // ms still passes. The page stays closed in that case, with its metafile kept.
    if (NowMilliseconds() - start > 1000) {
        FCanvas.reset();
        throw EVornReportOutOfMemory(QStringLiteral(
            "This report contains something that is split across a very large number of pages. This is "
            "causing Serix problems so it is refusing to carry on."));
    }
    FMode = pmOpen;
}

// Brings the page to the open state from whichever state it is in; an open page is left alone, so
// repeated calls cost nothing.
void TVornReportPage::Activate()
{
    switch (FMode) {
    case pmNeverOpened:
        Open();
        return;
    case pmClosed:
        Reopen();
        return;
    case pmOpen:
        return;
    default:
        throw EUnknownType(QStringLiteral("Unknown Page mode: %1").arg(FMode));
    }
}

void TVornReportPage::Close()
{
    // A page never opened must keep that mode: marked as closed, it would go to Reopen, which
    // needs an existing metafile.
    if (FMode != pmOpen)
        return;
    FCanvas.reset();
    FMode = pmClosed;
}

int TVornReportPage::HeightFraction(double f) const
{
    // Halves round to the even neighbour in the default rounding mode: half of 101 gives 50 and
    // half of 103 gives 52.
    return static_cast<int>(std::nearbyint(GetHeight() * f));
}

int TVornReportPage::WidthFraction(double f) const
{
    return static_cast<int>(std::nearbyint(GetWidth() * f));
}

// The common gate to the canvas: throws EPageNotActive, naming the operation, unless the page is
// open. Measuring text passes through it too, so it needs an active page just as drawing does.
TMetafileCanvas& TVornReportPage::ActiveCanvas(const char* operation) const
{
    if (FMode != pmOpen || !FCanvas)
        throw EPageNotActive(
            QStringLiteral("TVornReportPage.%1: Page not active.").arg(QLatin1String(operation)));
    return *FCanvas;
}

void TVornReportPage::SelectDrawerStyle(const TVornReportDrawerStyle& style)
{
    setBrush(style.Brush);
    setPen(style.Pen);
    setFont(style.TextStyle.Font);
}

void TVornReportPage::setBrush(const QBrush& brush)
{
    ActiveCanvas("setBrush").SetBrush(brush);
}

void TVornReportPage::setPen(const QPen& pen)
{
    ActiveCanvas("setPen").SetPen(pen);
}

void TVornReportPage::setFont(const TFont& font)
{
    TMetafileCanvas& canvas = ActiveCanvas("setFont");
    // The caller's font stays unchanged; the copy takes this page's vertical resolution, rounded
    // to a whole number.
    TFont copy = font;
    copy.SetPixelsPerInch(static_cast<int>(std::lround(FDpiY)));
    canvas.SetFont(copy);
}

void TVornReportPage::Rectangle(int x, int y, int width, int height)
{
    // On a page made without drawing, the drawing methods return before the canvas check, so they
    // do nothing there even when the page is closed. The canvas takes edges rather than sizes: x
    // 10 with width 30 ends at 40.
    if (FDrawing)
        ActiveCanvas("Rectangle").Rectangle(x, y, x + width, y + height);
}

void TVornReportPage::DrawGraphic(int x, int y, std::shared_ptr<const TMetafile> graphic)
{
    if (FDrawing)
        ActiveCanvas("DrawGraphic").Draw(x, y, std::move(graphic));
}

void TVornReportPage::DrawGraphic(int x, int y, const QImage& graphic)
{
    if (FDrawing)
        ActiveCanvas("DrawGraphic").StretchDraw(QRect(QPoint(x, y), graphic.size()), graphic);
}

void TVornReportPage::DrawBitmapPart(const QRect& source, const QRect& dest, const QImage& bitmap)
{
    if (!FDrawing)
        return;
    TMetafileCanvas& canvas = ActiveCanvas("DrawBitmapPart");
    // A null bitmap, a source that misses the bitmap or an empty destination is reported as a
    // memory failure before anything is drawn. A source that lies partly inside the bitmap is
    // accepted.
    if (bitmap.isNull() || (source & bitmap.rect()).isEmpty() || dest.isEmpty())
        throw EVornReportOutOfMemory(
            QStringLiteral("Unable to draw bitmap - probably due to insufficient memory."));
    canvas.StretchDrawRect(source, dest, bitmap, SRCCOPY);
    FBlank = false;
}

void TVornReportPage::TextOut(int x, int y, const QString& text)
{
    if (FDrawing)
        ActiveCanvas("TextOut").TextOut(x, y, text);
}

QSize TVornReportPage::TextExtent(const QString& text) const
{
    return ActiveCanvas("TextExtent").TextExtent(text);
}

int TVornReportPage::FontHeight() const
{
    // Font heights may be negative under the Windows convention, so the sign is dropped.
    return std::abs(ActiveCanvas("FontHeight").GetFont().Height);
}

void TVornReportPage::DrawWatermark()
{
    if (!FDrawing || GetWidth() == 0 || GetHeight() == 0)
        return;
    const TVornReportWatermark* watermark = FWatermarks.Nearest(GetWidth(), GetHeight());
    if (!watermark)
        return;
    // The image is stretched over the whole page and combined by AND, so its white areas leave
    // what is already drawn visible.
    ActiveCanvas("DrawWatermark")
        .StretchDraw(QRect(0, 0, GetWidth(), GetHeight()), *watermark->Bitmap, SRCAND);
}

// ---------------------------------------------------------------------------------------------------

TVornReportScreenPage::TVornReportScreenPage(const TVornReportWatermarks& watermarks, bool drawing,
                                             TReferenceDevice device, int width, int height)
    : TVornReportPage(watermarks, drawing, std::move(device)), FWidth(width), FHeight(height)
{
}

void TVornReportScreenPage::SetSize(int width, int height)
{
    FWidth = width;
    FHeight = height;
    if (FMetafile)
        FMetafile->SetSize(width, height);
}

void TVornReportScreenPage::PlaceControls(int x, int y, QWidget* parent)
{
    for (TVornReportWinControlScreenCell* cell : FControls) {
        cell->GetControl().SetParent(parent);
        // Cell positions are relative to the page, so the page's own place in the parent is added.
        cell->GetControl().SetPosition(x + cell->GetX(), y + cell->GetY());
    }
}

void TVornReportScreenPage::SetControlsVisible(bool visible)
{
    for (TVornReportWinControlScreenCell* cell : FControls)
        cell->GetControl().SetVisible(visible);
}

void TVornReportScreenPage::SetControlsEnabled(bool enabled)
{
    for (TVornReportWinControlScreenCell* cell : FControls)
        cell->GetControl().SetEnabled(enabled);
}

// Finds the cell under the point and, when it differs from the current one, sends leave to the old
// cell and then enter to the new one. A point outside all cells makes the current cell null.
void TVornReportScreenPage::HitTest(int x, int y)
{
    TVornReportCell* found = nullptr;
    for (TVornReportCell* cell : FDrawnCells) {
        // Both edges count as inside: a cell at 10 with width 20 takes x from 10 to 30. Where
        // cells touch or overlap, the one earlier in FDrawnCells wins.
        if (cell->GetX() <= x && x <= cell->GetX() + cell->GetWidth() && cell->GetY() <= y &&
            y <= cell->GetY() + cell->GetHeight()) {
            found = cell;
            break;
        }
    }
    if (found == FCurrentCell)
        return;
    TVornReportCell* previous = FCurrentCell;
    // Changed before the handlers run, so that they already see the new current cell.
    FCurrentCell = found;
    if (previous && previous->GetMouseEvents() && previous->GetMouseEvents()->OnMouseLeave)
        previous->GetMouseEvents()->OnMouseLeave(previous);
    if (found && found->GetMouseEvents() && found->GetMouseEvents()->OnMouseEnter)
        found->GetMouseEvents()->OnMouseEnter(found);
}

// Updates the current cell first, so enter and leave events come before the event itself. The
// handler receives positions relative to its cell: the point (110, 55) over a cell at (100, 50)
// arrives as (10, 5).
template <class Handler, class... Arguments>
void TVornReportScreenPage::Dispatch(int x, int y, Handler TMouseEvents::*handler, Arguments... arguments)
{
    HitTest(x, y);
    if (FCurrentCell && FCurrentCell->GetMouseEvents() && (FCurrentCell->GetMouseEvents()->*handler))
        (FCurrentCell->GetMouseEvents()->*handler)(FCurrentCell, arguments..., x - FCurrentCell->GetX(),
                                                   y - FCurrentCell->GetY());
}

void TVornReportScreenPage::MouseMove(Qt::KeyboardModifiers shift, int x, int y)
{
    Dispatch(x, y, &TMouseEvents::OnMouseMove, shift);
}

void TVornReportScreenPage::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)
{
    Dispatch(x, y, &TMouseEvents::OnMouseDown, button, shift);
}

void TVornReportScreenPage::MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)
{
    Dispatch(x, y, &TMouseEvents::OnMouseUp, button, shift);
}

// A click carries no position, so it goes to the cell found by the last mouse move or button
// event.
void TVornReportScreenPage::Click()
{
    if (FCurrentCell && FCurrentCell->GetMouseEvents() && FCurrentCell->GetMouseEvents()->OnClick)
        FCurrentCell->GetMouseEvents()->OnClick(FCurrentCell);
}

void TVornReportScreenPage::DblClick()
{
    if (FCurrentCell && FCurrentCell->GetMouseEvents() && FCurrentCell->GetMouseEvents()->OnDblClick)
        FCurrentCell->GetMouseEvents()->OnDblClick(FCurrentCell);
}

void TVornReportScreenPage::MouseLeave()
{
    // Cleared before the handler runs; a click that follows reaches no cell until the mouse is
    // over one again.
    TVornReportCell* cell = std::exchange(FCurrentCell, nullptr);
    if (cell && cell->GetMouseEvents() && cell->GetMouseEvents()->OnMouseLeave)
        cell->GetMouseEvents()->OnMouseLeave(cell);
}

// ---------------------------------------------------------------------------------------------------

TVornReportPrinterPage::TVornReportPrinterPage(const TVornReportWatermarks& watermarks, bool drawing,
                                               TReferenceDevice device,
                                               const TVornReportPrinterPageGeometry& geometry)
    : TVornReportPage(watermarks, drawing, std::move(device)), FGeometry(geometry)
{
}

int TVornReportPrinterPage::GetWidth() const
{
    return FGeometry.PaperWidth - FGeometry.MarginLeft - FGeometry.MarginRight;
}

int TVornReportPrinterPage::GetHeight() const
{
    const int between = FGeometry.PaperHeight - FGeometry.MarginTop - FGeometry.MarginBottom;
    // The body leaves room for the header and footer, whose own pass uses the full height between
    // the margins. With 1000 of paper, margins of 50, a header of 60 and a footer of 40, the body
    // gets 800 and the header and footer pass 900.
    return FHeaderFooter ? between : between - FGeometry.HeaderHeight - FGeometry.FooterHeight;
}

bool TVornReportPrinterPage::IsBeyondRight(int x, int width) const
{
    // Added in 64 bits so that a huge width cannot wrap round. Ending exactly on the edge still
    // fits: on a page 800 wide, 700 plus 100 is inside and 701 plus 100 is beyond. An end left of
    // zero also counts as beyond.
    const qint64 end = qint64(x) + width;
    return end > GetWidth() || end < 0;
}

bool TVornReportPrinterPage::IsBeyondBottom(int y, int height) const
{
    const qint64 end = qint64(y) + height;
    return end > GetHeight() || end < 0;
}

void TVornReportPrinterPage::CanvasMade()
{
    // Needed for each new canvas, so it is set again after a reopening and takes the taller area
    // once the header and footer pass has begun.
    FCanvas->SetClipRect(QRect(0, 0, GetWidth(), GetHeight()));
}

// Ends the body and starts a separate recording for the header and footer. The body's metafile is
// handed to the caller, since the page no longer refers to it afterwards.
std::shared_ptr<TMetafile> TVornReportPrinterPage::StartHeaderFooter(int pageNumber)
{
    FPageNumber = pageNumber;
    if (FMode == pmNeverOpened)
        throw EHeaderFooterError(
            QStringLiteral("Trying to draw header and footer for a page with no metafile."));
    Close();
    // Must come before CreateCanvas, which sizes the new metafile by GetHeight.
    FHeaderFooter = true;
    // Taken before CreateCanvas overwrites FMetafile.
    std::shared_ptr<TMetafile> body = FMetafile;
    CreateCanvas();
    FMode = pmOpen;
    return body;
}

// ---------------------------------------------------------------------------------------------------

void TVornReportPageCacher::SetCacheSize(int n)
{
    // Sizes of two or less are ignored and leave the present size in force.
    if (n == FCacheSize || n <= 2)
        return;
    FCacheSize = n;
    // Pages from index n on are the least recently used; closing them keeps their recordings.
    for (size_t i = static_cast<size_t>(n); i < FPages.size(); ++i)
        FPages[i]->Close();
}

// Opens the page and moves it to the front of the list, closing the page that this pushes out of
// the open range. A null or unknown page throws EPageCacheError.
void TVornReportPageCacher::Touch(TVornReportPage* page, const TVornReportDrawerStyle* style)
{
    const auto found = std::find(FPages.begin(), FPages.end(), page);
    if (!page || found == FPages.end())
        throw EPageCacheError(QStringLiteral("This page is not in the cache."));
    // Comes before the check for the front place, because CloseAll may have closed the front page
    // without moving it.
    page->Activate();
    if (found == FPages.begin())
        return;
    if (style)
        page->SelectDrawerStyle(*style);
    // Moves one page and keeps the order of the rest: touching C in A, B, C, D gives C, A, B, D.
    std::rotate(FPages.begin(), found, found + 1);
    // A single move pushes at most one page past the limit, so closing that one is enough. With a
    // size of 3, touching D in A, B, C, D closes C.
    if (GetCount() > FCacheSize)
        FPages[static_cast<size_t>(FCacheSize)]->Close();
}

void TVornReportPageCacher::CloseAll()
{
    // Pages further back were closed when they left the open range, so the front part is enough.
    // The order of use is kept.
    const int n = std::min(FCacheSize, GetCount());
    for (int i = 0; i < n; ++i)
        FPages[static_cast<size_t>(i)]->Close();
}

// ---------------------------------------------------------------------------------------------------

TVornReportPages::TVornReportPages() = default;

TVornReportPages::~TVornReportPages()
{
    Clear();
}

void TVornReportPages::Clear()
{
    // The cache holds plain pointers to pages that the grid owns, so it is emptied before they are
    // destroyed.
    FCache.Clear();
    FGrid.clear();
    FRowCount = 0;
}

// Stores the page and grows the grid to reach its place, leaving new places empty: putting a page
// at column 2, row 1 of an empty grid makes 3 columns of 2 rows. Negative positions throw
// ERangeError.
void TVornReportPages::Put(int column, int row, std::unique_ptr<TVornReportPage> page)
{
    if (column < 0 || row < 0)
        throw ERangeError(SxMessages::RangeError);
    if (column >= GetColumnCount())
        FGrid.resize(static_cast<size_t>(column) + 1);
    FRowCount = std::max(FRowCount, row + 1);
    // All columns are kept at the same length, which lets Get check the row against FRowCount
    // alone.
    for (auto& pages : FGrid)
        pages.resize(static_cast<size_t>(FRowCount));
    TVornReportPage* added = page.get();
    auto& cell = FGrid[static_cast<size_t>(column)][static_cast<size_t>(row)];
    // A replaced page must leave the cache before the assignment below destroys it.
    if (cell)
        FCache.Remove(cell.get());
    cell = std::move(page);
    FCache.Add(added);
}

// Returns null both outside the grid and for a place that has no page yet.
TVornReportPage* TVornReportPages::Get(int column, int row) const
{
    if (column < 0 || row < 0 || column >= GetColumnCount() || row >= FRowCount)
        return nullptr;
    return FGrid[static_cast<size_t>(column)][static_cast<size_t>(row)].get();
}

void TVornReportPages::Touch(int column, int row, const TVornReportDrawerStyle* style)
{
    // An empty place gives null here, which the cache refuses with EPageCacheError.
    FCache.Touch(Get(column, row), style);
}

// ---------------------------------------------------------------------------------------------------

namespace
{
// Turns a spacing into pixels and cuts it to the remaining width when it would pass the right edge
// and overflow is not allowed. On a printer page 800 wide, 30 pixels from x 780 would end at 810
// and are cut.
int Across(qint32 spacing, bool overflow, const TVornReportPage& page, int x)
{
    const int pixels = TenthsOfMillimetreToPixels(spacing, page.GetPixelsPerCmX());
    if (overflow || !page.IsBeyondRight(x, pixels))
        return pixels;
    return page.RemainingWidth(x);
}

int Down(qint32 spacing, bool overflow, const TVornReportPage& page, int y)
{
    const int pixels = TenthsOfMillimetreToPixels(spacing, page.GetPixelsPerCmY());
    if (overflow || !page.IsBeyondBottom(y, pixels))
        return pixels;
    return page.RemainingHeight(y);
}
} // namespace

int LeftSpacingAt(const TVornReportSpacings& spacings, const TVornReportPage& page, int x)
{
    // At the page's left edge the spacing is dropped unless the style keeps it there; the top
    // spacing follows the same rule at y 0.
    if (x == 0 && !spacings.KeepLeftAtEdge)
        return 0;
    return Across(spacings.Left, spacings.OverflowAcross, page, x);
}

// Here x is where the spacing begins. Right and bottom spacings have no rule for the edge and are
// limited just by the room left.
int RightSpacingAt(const TVornReportSpacings& spacings, const TVornReportPage& page, int x)
{
    return Across(spacings.Right, spacings.OverflowAcross, page, x);
}

int TopSpacingAt(const TVornReportSpacings& spacings, const TVornReportPage& page, int y)
{
    if (y == 0 && !spacings.KeepTopAtEdge)
        return 0;
    return Down(spacings.Top, spacings.OverflowDown, page, y);
}

int BottomSpacingAt(const TVornReportSpacings& spacings, const TVornReportPage& page, int y)
{
    return Down(spacings.Bottom, spacings.OverflowDown, page, y);
}
