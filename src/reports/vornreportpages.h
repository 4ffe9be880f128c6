#pragma once
// Report pages: each records what is drawn on it into a metafile. A page can be closed (its canvas
// freed, its metafile kept) and reopened (a new canvas continuing the same list); a most-recently-used
// cache closes pages that fall out of use. Screen pages keep their drawn cells for the mouse and place
// live controls; printer pages know the sheet, the margins and the header and footer.

#include "sxmetafile.h"
#include "vornreportpositioners.h"
#include "vornreportstyles.h"

#include <QImage>

#include <functional>
#include <memory>
#include <vector>

class QWidget;

// The shape of a width and height: w / h − 1 when that is at least 0, else 1 − h / w.
float WatermarkShapeMeasure(int width, int height);

struct TVornReportWatermark {
    const QImage* Bitmap = nullptr; // not owned
    float Shape = 0;
};

class TVornReportWatermarks
{
public:
    // A bitmap of no width or height makes no watermark.
    void Add(const QImage* bitmap);
    void Assign(const std::vector<const QImage*>& bitmaps);
    void Clear() { FItems.clear(); }
    int GetCount() const { return static_cast<int>(FItems.size()); }
    const TVornReportWatermark& GetItem(int index) const { return FItems.at(static_cast<size_t>(index)); }
    // The watermark whose shape is nearest to an area of that size (the later one on a tie); none when
    // the list is empty.
    const TVornReportWatermark* Nearest(int width, int height) const;

private:
    std::vector<TVornReportWatermark> FItems;
};

enum TVornReportPageMode { pmNeverOpened = 0, pmOpen = 1, pmClosed = 2 };

class TVornReportPage
{
public:
    virtual ~TVornReportPage();
    TVornReportPage(const TVornReportPage&) = delete;
    TVornReportPage& operator=(const TVornReportPage&) = delete;

    virtual void CreateCanvas();
    virtual void Open();
    virtual const TReferenceDevice& GetReferenceDevice() const { return FDevice; }
    virtual bool IsScreenPage() const = 0;
    virtual void AddLiveCell(TVornReportCell* cell) {}
    virtual int RemainingWidth(int x) const = 0;
    virtual int RemainingHeight(int y) const = 0;
    int HeightFraction(double f) const;
    int WidthFraction(double f) const;
    virtual bool IsBeyondRight(int x, int width) const = 0;
    virtual bool IsBeyondBottom(int y, int height) const = 0;
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;

    // Mode 0: open; 2: reopen; 1: nothing; any other: EUnknownType.
    void Activate();
    // In mode 1 frees the canvas and sets mode 2.
    void Close();

    TMetafileCanvas* GetCanvas() const { return FCanvas.get(); }
    // The page's metafile (none before the first opening); shared, so it may outlive the page.
    const std::shared_ptr<TMetafile>& GetMetafile() const { return FMetafile; }
    int GetMode() const { return FMode; }
    bool IsBlank() const { return FBlank; }
    bool GetDrawing() const { return FDrawing; }
    double GetPixelsPerCmX() const { return FPixelsPerCmX; }
    double GetPixelsPerCmY() const { return FPixelsPerCmY; }
    double GetDpiX() const { return FDpiX; }
    double GetDpiY() const { return FDpiY; }
    int GetMaxX() const { return FMaxX; }
    int GetMaxY() const { return FMaxY; }
    void SetMaxX(int value) { FMaxX = value; }
    void SetMaxY(int value) { FMaxY = value; }

    void SelectDrawerStyle(const TVornReportDrawerStyle& style);
    // Outside mode 1: EPageNotActive.
    void setBrush(const QBrush& brush);
    void setPen(const QPen& pen);
    // The font's pixels per inch becomes the page's vertical resolution first.
    void setFont(const TFont& font);

    // Drawing; only on a page of the final pass.
    void Rectangle(int x, int y, int width, int height);
    void DrawGraphic(int x, int y, std::shared_ptr<const TMetafile> graphic);
    void DrawGraphic(int x, int y, const QImage& graphic);
    void DrawBitmapPart(const QRect& source, const QRect& dest, const QImage& bitmap);
    void TextOut(int x, int y, const QString& text);
    // Measuring, always.
    QSize TextExtent(const QString& text) const;
    int FontHeight() const;

    TVornReportWatermarks& GetWatermarks() { return FWatermarks; }
    void SetWatermarks(const std::vector<const QImage*>& bitmaps) { FWatermarks.Assign(bitmaps); }
    // The watermark nearest to the page's shape, stretched over the whole page with AND.
    void DrawWatermark();

    // Milliseconds of a monotonic clock; tests put their own in to reach the refusal of slow reopening.
    static void SetClock(std::function<qint64()> clock);

protected:
    TVornReportPage(const TVornReportWatermarks& watermarks, bool drawing, TReferenceDevice device);
    // The canvas of the page, which must be open.
    TMetafileCanvas& ActiveCanvas(const char* operation) const;
    void MakeCanvas(std::shared_ptr<TMetafile> metafile);
    virtual void CanvasMade() {}

    TReferenceDevice FDevice;
    std::shared_ptr<TMetafile> FMetafile;
    std::unique_ptr<TMetafileCanvas> FCanvas;
    TVornReportWatermarks FWatermarks;
    bool FBlank = true;
    int FMode = pmNeverOpened;
    double FPixelsPerCmX = 0;
    double FPixelsPerCmY = 0;
    double FDpiX = 0;
    double FDpiY = 0;
    int FMaxX = 0;
    int FMaxY = 0;
    bool FDrawing;

private:
    void Reopen();
};

class TVornReportScreenPage : public TVornReportPage
{
public:
    TVornReportScreenPage(const TVornReportWatermarks& watermarks, bool drawing, TReferenceDevice device,
                          int width, int height);

    bool IsScreenPage() const override { return true; }
    void AddLiveCell(TVornReportCell* cell) override { FDrawnCells.push_back(cell); }
    int RemainingWidth(int x) const override { return std::max(0, FWidth - x); }
    int RemainingHeight(int y) const override { return std::max(0, FHeight - y); }
    bool IsBeyondRight(int, int) const override { return false; }
    bool IsBeyondBottom(int, int) const override { return false; }
    int GetWidth() const override { return FWidth; }
    int GetHeight() const override { return FHeight; }
    // The screen drawer gives the final pass the size the measuring pass reached.
    void SetSize(int width, int height);

    // The live-control cells drawn on the page (borrowed).
    void AddControl(TVornReportWinControlScreenCell* cell) { FControls.push_back(cell); }
    const std::vector<TVornReportWinControlScreenCell*>& GetControls() const { return FControls; }
    const std::vector<TVornReportCell*>& GetDrawnCells() const { return FDrawnCells; }
    TVornReportCell* GetCurrentCell() const { return FCurrentCell; }

    void PlaceControls(int x, int y, QWidget* parent);
    void SetControlsVisible(bool visible);
    void SetControlsEnabled(bool enabled);

    void MouseMove(Qt::KeyboardModifiers shift, int x, int y);
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void Click();
    void DblClick();
    void MouseLeave();

private:
    void HitTest(int x, int y);
    // Hit test, then the current cell's handler with the point made relative to the cell.
    template <class Handler, class... Arguments>
    void Dispatch(int x, int y, Handler TMouseEvents::*handler, Arguments... arguments);

    int FWidth;
    int FHeight;
    std::vector<TVornReportWinControlScreenCell*> FControls;
    std::vector<TVornReportCell*> FDrawnCells;
    TVornReportCell* FCurrentCell = nullptr;
};

struct TVornReportPrinterPageGeometry {
    bool Landscape = false;
    int PaperWidth = 0;
    int PaperHeight = 0;
    int MarginLeft = 0;
    int MarginTop = 0;
    int MarginRight = 0;
    int MarginBottom = 0;
    int HeaderHeight = 0;
    int FooterHeight = 0;
};

class TVornReportPrinterPage : public TVornReportPage
{
public:
    TVornReportPrinterPage(const TVornReportWatermarks& watermarks, bool drawing, TReferenceDevice device,
                           const TVornReportPrinterPageGeometry& geometry);

    bool IsScreenPage() const override { return false; }
    int RemainingWidth(int x) const override { return GetWidth() - x; }
    int RemainingHeight(int y) const override { return GetHeight() - y; }
    bool IsBeyondRight(int x, int width) const override;
    bool IsBeyondBottom(int y, int height) const override;
    // The usable area: between the margins, less the header and footer until StartHeaderFooter.
    int GetWidth() const override;
    int GetHeight() const override;

    const TVornReportPrinterPageGeometry& GetGeometry() const { return FGeometry; }
    bool IsLandscape() const { return FGeometry.Landscape; }
    int GetPageNumber() const { return FPageNumber; }

    // Closes the body, grows the usable area to the whole area between the margins, opens a new metafile
    // of that size for the header and footer and returns the body, which the caller owns from then on.
    std::shared_ptr<TMetafile> StartHeaderFooter(int pageNumber);

protected:
    void CanvasMade() override;

private:
    TVornReportPrinterPageGeometry FGeometry;
    int FPageNumber = 0;
    bool FHeaderFooter = false;
};

// The pages made, most recently used first (not owning).
class TVornReportPageCacher
{
public:
    int GetCacheSize() const { return FCacheSize; }
    // Ignored for the current size or n <= 2; otherwise closes every page from index n on.
    void SetCacheSize(int n);
    void Add(TVornReportPage* page) { FPages.push_back(page); }
    void Remove(TVornReportPage* page) { std::erase(FPages, page); }
    void Clear() { FPages.clear(); }
    int GetCount() const { return static_cast<int>(FPages.size()); }
    TVornReportPage* GetItem(int index) const { return FPages.at(static_cast<size_t>(index)); }
    // Activates the page and brings it to the front with the drawer style selected, closing the page
    // that falls out of the cache; a page not in the list raises EPageCacheError.
    void Touch(TVornReportPage* page, const TVornReportDrawerStyle* style);
    // Closes the first min(cache size, count) pages.
    void CloseAll();

private:
    int FCacheSize = 1024;
    std::vector<TVornReportPage*> FPages;
};

// The grid of pages [column][row], growing on demand; it owns the pages.
class TVornReportPages
{
public:
    TVornReportPages();
    ~TVornReportPages();
    TVornReportPages(const TVornReportPages&) = delete;
    TVornReportPages& operator=(const TVornReportPages&) = delete;

    void Clear();
    void Put(int column, int row, std::unique_ptr<TVornReportPage> page);
    // None outside the grid or in an empty cell.
    TVornReportPage* Get(int column, int row) const;
    int GetColumnCount() const { return static_cast<int>(FGrid.size()); }
    int GetRowCount() const { return FRowCount; }
    void Touch(int column, int row, const TVornReportDrawerStyle* style);
    void Touch(TVornReportPage* page, const TVornReportDrawerStyle* style) { FCache.Touch(page, style); }
    void CloseAll() { FCache.CloseAll(); }
    TVornReportPageCacher& GetCache() { return FCache; }

private:
    std::vector<std::vector<std::unique_ptr<TVornReportPage>>> FGrid;
    int FRowCount = 0;
    TVornReportPageCacher FCache;
};

// The space a style keeps around a cell at a position of a page, in pixels. Left: none at x = 0 unless
// the style keeps it at the edge; the whole spacing when it fits before the right edge or may overflow,
// else what remains of the width. Right: the same without the edge rule. Top and bottom likewise down.
int LeftSpacingAt(const TVornReportSpacings& spacings, const TVornReportPage& page, int x);
int RightSpacingAt(const TVornReportSpacings& spacings, const TVornReportPage& page, int x);
int TopSpacingAt(const TVornReportSpacings& spacings, const TVornReportPage& page, int y);
int BottomSpacingAt(const TVornReportSpacings& spacings, const TVornReportPage& page, int y);
