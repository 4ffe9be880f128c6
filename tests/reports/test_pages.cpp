/*
 * Works the report engine's pages directly, without a report: opening and closing, measuring,
 * edges, header and footer, the page cache, watermarks and mouse handling. A page gets its
 * metafile and canvas on Activate; Close gives up the canvas but keeps the metafile, so a later
 * Activate goes on with the same drawing. The cache relies on that to close pages not used lately
 * and reopen them on a touch. Everything is measured on a reference device of 96 dpi, so the
 * expected pixels can be worked out by hand.
 */
#include "vornreportengine.h"
#include "vornreportpages.h"

#include "reporttestcells.h"
#include "sxrendertools.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace
{
// With drawing false the page only measures. The defaults give a drawing page of 640 by 480
// without watermarks.
std::unique_ptr<TVornReportScreenPage> ScreenPage(int width = 640, int height = 480, bool drawing = true,
                                                  const TVornReportWatermarks& watermarks = {})
{
    return std::make_unique<TVornReportScreenPage>(watermarks, drawing, TestReferenceDevice(96), width,
                                                   height);
}

// A4 is 794 by 1123 pixels at 96 dpi. The body keeps 794 - 40 - 30 = 724 across and 1123 - 50 - 60
// - 20 - 10 = 983 down, since header and footer are taken off as well as the margins.
TVornReportPrinterPageGeometry A4At96()
{
    TVornReportPrinterPageGeometry g;
    g.PaperWidth = 794;
    g.PaperHeight = 1123;
    g.MarginLeft = 40;
    g.MarginRight = 30;
    g.MarginTop = 50;
    g.MarginBottom = 60;
    g.HeaderHeight = 20;
    g.FooterHeight = 10;
    return g;
}

// Turns the outcome of an action into one text to compare. E may be a base class, as ClassName
// names the class really raised. Its handler stands before the one for std::exception, which would
// otherwise take an E derived from it; an action that raises nothing gets a text of its own.
template <class E> QString MessageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const E& e) {
        return e.ClassName() + QStringLiteral(": ") + e.Message();
    } catch (const std::exception& e) {
        return QStringLiteral("other: ") + QString::fromUtf8(e.what());
    }
    return QStringLiteral("nothing raised");
}

// A page whose mode a test can force.
class TForcedModePage : public TVornReportScreenPage
{
public:
    TForcedModePage() : TVornReportScreenPage({}, true, TestReferenceDevice(96), 10, 10) {}
    // Sets the mode past Activate and Close, which is how a page can get a mode that neither of
    // them would give it.
    void ForceMode(int mode) { FMode = mode; }
};

// Keeps whatever the page hands over in public fields, so a test can read it without a real
// widget.
class TFakeControl : public IVornReportLiveControl
{
public:
    QSize GetSize() const override { return QSize(30, 12); }
    void SetParent(QWidget* parent) override { Parent = parent; }
    void SetPosition(int x, int y) override { Position = QPoint(x, y); }
    void SetVisible(bool visible) override { Visible = visible; }
    void SetEnabled(bool enabled) override { Enabled = enabled; }
    QWidget* Parent = nullptr;
    QPoint Position;
    // Both flags start true, so a false seen later can only come from the page's calls.
    bool Visible = true;
    bool Enabled = true;
};
} // namespace

TEST(ReportPages, OpenCloseAndReopenKeepTheDrawing)
{
    auto page = ScreenPage();
    EXPECT_EQ(page->GetMode(), pmNeverOpened);
    // The metafile is made by the first Activate, not by the constructor.
    EXPECT_EQ(page->GetMetafile(), nullptr);
    page->Activate();
    EXPECT_EQ(page->GetMode(), pmOpen);
    EXPECT_DOUBLE_EQ(page->GetPixelsPerCmX(), 96 / 2.54);
    EXPECT_TRUE(page->IsBlank());
    page->setBrush(QBrush(Qt::black));
    EXPECT_TRUE(page->IsBlank()); // choosing a brush draws nothing
    // Takes a corner and a size, but is recorded by its edges: 10, 10 with 100 by 50 becomes
    // "Rectangle 10 10 110 60".
    page->Rectangle(10, 10, 100, 50);
    EXPECT_FALSE(page->IsBlank());
    page->Close();
    EXPECT_EQ(page->GetMode(), pmClosed);
    EXPECT_EQ(page->GetCanvas(), nullptr);
    // Held across the reopening, so the comparison below can tell the same metafile from a new one
    // of equal content.
    const std::shared_ptr<TMetafile> metafile = page->GetMetafile();
    page->Activate();
    page->TextOut(0, 100, QStringLiteral("after reopening"));
    EXPECT_EQ(page->GetMetafile(), metafile); // the same list continues
    const QStringList dump = metafile->Dump();
    EXPECT_TRUE(dump.contains("Rectangle 10 10 110 60"));
    EXPECT_EQ(dump.last(), "Text 0 100 \"after reopening\"");
    // The point 50, 30 lies inside the rectangle, so it shows that the brush chosen before reached
    // the fill.
    EXPECT_EQ(metafile->ToImage().pixelColor(50, 30), QColor(Qt::black));
}

TEST(ReportPages, AMeasuringPageRecordsNothingButMeasures)
{
    auto page = ScreenPage(640, 480, false);
    page->Activate();
    page->Rectangle(0, 0, 10, 10);
    page->TextOut(0, 0, QStringLiteral("abc"));
    // The empty image raises nothing here, because a page that only measures does not try to draw
    // it.
    page->DrawBitmapPart(QRect(0, 0, 1, 1), QRect(0, 0, 5, 5), QImage());
    EXPECT_TRUE(page->IsBlank());
    EXPECT_FALSE(page->GetMetafile()->HasDrawing());
    EXPECT_EQ(page->TextExtent(QStringLiteral("abc")), QSize(15, 13)); // fake metrics of 8 points at 96 dpi
}

TEST(ReportPages, ScreenAndPrinterPagesAnswerForTheirEdges)
{
    auto screen = ScreenPage(640, 480);
    // A screen page has 640 - 600 = 40 left, and past its edge it answers 0 rather than a negative
    // number.
    EXPECT_EQ(screen->RemainingWidth(600), 40);
    EXPECT_EQ(screen->RemainingWidth(700), 0);
    EXPECT_EQ(screen->RemainingHeight(500), 0);
    // Screen pages are never broken, so nothing counts as beyond their edges, however large.
    EXPECT_FALSE(screen->IsBeyondRight(600, 5000));
    EXPECT_FALSE(screen->IsBeyondBottom(-5000, 1));
    EXPECT_EQ(screen->WidthFraction(0.5), 320);

    TVornReportPrinterPage printer({}, true, TestReferenceDevice(96), A4At96());
    EXPECT_EQ(printer.GetWidth(), 724);
    EXPECT_EQ(printer.GetHeight(), 983);
    // Unlike a screen page, a printer page is not held at 0: 983 - 1000 = -17.
    EXPECT_EQ(printer.RemainingHeight(1000), -17);
    // 700 + 25 = 725 passes the width of 724, while 24 ends exactly on the edge and still fits.
    EXPECT_TRUE(printer.IsBeyondRight(700, 25));
    EXPECT_FALSE(printer.IsBeyondRight(700, 24));
    // A negative width also counts as beyond: 20 - 30 ends at -10, left of the page.
    EXPECT_TRUE(printer.IsBeyondRight(20, -30));
    EXPECT_TRUE(printer.IsBeyondBottom(983, 1));
    printer.Activate();
    EXPECT_EQ(printer.GetCanvas()->GetClipRect(), QRect(0, 0, 724, 983));
}

TEST(ReportPages, TheHeaderAndFooterPhaseTakesTheBodyOutAndGrowsThePage)
{
    TVornReportPrinterPage page({}, true, TestReferenceDevice(96), A4At96());
    // The page was never activated, so there is no body to take out and the call is refused.
    EXPECT_EQ(MessageOf<EVornReportException>([&] { page.StartHeaderFooter(1); }),
              "EHeaderFooterError: Trying to draw header and footer for a page with no metafile.");
    page.Activate();
    page.TextOut(0, 0, QStringLiteral("body"));
    // Hands over the body drawn so far and puts a new metafile in its place. The body keeps its
    // 983 pixels of height; the page grows by header and footer to 983 + 20 + 10 = 1013.
    const std::shared_ptr<TMetafile> body = page.StartHeaderFooter(3);
    EXPECT_EQ(page.GetPageNumber(), 3);
    EXPECT_EQ(body->Texts(), QStringList{"body"});
    EXPECT_EQ(QSize(body->GetWidth(), body->GetHeight()), QSize(724, 983));
    EXPECT_EQ(page.GetMode(), pmOpen);
    EXPECT_NE(page.GetMetafile(), body);
    EXPECT_EQ(page.GetHeight(), 1013);
    EXPECT_EQ(QSize(page.GetMetafile()->GetWidth(), page.GetMetafile()->GetHeight()), QSize(724, 1013));
    page.TextOut(0, 0, QStringLiteral("Page 3"));
    // The body goes back in at 20, just below the header.
    page.DrawGraphic(0, 20, body);
    page.Close();
    // Texts also reaches into the drawn-in body and keeps the drawing order, so the header's text
    // comes first.
    EXPECT_EQ(page.GetMetafile()->Texts(), (QStringList{"Page 3", "body"}));
}

TEST(ReportPages, MisuseRaisesTheEnginesMessages)
{
    TForcedModePage page;
    TVornReportPageCacher cache;
    struct Case {
        std::function<void()> action;
        QString expected;
    };
    // The cases share one page and must run in this order: the first three need it not yet opened,
    // and each later one sets the mode it needs, because the one before leaves another.
    const Case cases[] = {
        {[&] { page.setBrush(QBrush()); }, "EPageNotActive: TVornReportPage.setBrush: Page not active."},
        {[&] { page.setPen(QPen()); }, "EPageNotActive: TVornReportPage.setPen: Page not active."},
        {[&] { page.setFont(TFont()); }, "EPageNotActive: TVornReportPage.setFont: Page not active."},
        {[&] { cache.Touch(&page, nullptr); }, "EPageCacheError: This page is not in the cache."},
        {[&] {
             page.ForceMode(5);
             page.Activate();
         },
         "EUnknownType: Unknown Page mode: 5"},
        {[&] {
             // The case before left mode 5 behind, which Activate would refuse again.
             page.ForceMode(pmNeverOpened);
             page.Activate();
             // The first rectangle starts at 50, 50 and has nothing in common with a bitmap of 10
             // by 10.
             page.DrawBitmapPart(QRect(50, 50, 5, 5), QRect(0, 0, 5, 5),
                                 QImage(10, 10, QImage::Format_RGB32));
         },
         "EOutOfMemory: Unable to draw bitmap - probably due to insufficient memory."},
        {[&] {
             // Only a closed page is reopened by Activate, and it is the reopening that this case
             // wants refused.
             page.Close();
             qint64 now = 0;
             // Each reading of the clock is 1001 later than the one before, so the page finds a
             // long time gone without the test waiting.
             TVornReportPage::SetClock([&now] { return now += 1001; });
             page.Activate();
         },
         "EOutOfMemory: This report contains something that is split across a very large number of pages. "
         "This is "
         "causing Serix problems so it is refusing to carry on."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MessageOf<EVornReportException>(c.action), c.expected);
    // The clock is shared by all pages and refers to a variable of the last case that is gone by
    // now, so it is put back before the page is activated again.
    TVornReportPage::SetClock({});
    EXPECT_EQ(page.GetMode(), pmClosed); // the refused reopening left it closed
    page.Activate();
    EXPECT_EQ(page.GetMode(), pmOpen);
}

TEST(ReportPages, TheCacheKeepsTheMostRecentlyUsedPagesOpen)
{
    TVornReportPages pages;
    TVornReportDrawerStyle style;
    style.TextStyle.Font = MakeFont("Arial", 12, 96, fsBold);
    // Puts 1025 pages, one more than the cache keeps open, into 40 columns. The last, i = 1024,
    // lands in column 24 of row 25, which makes 26 rows and leaves column 30 of that row empty.
    for (int i = 0; i <= 1024; ++i)
        pages.Put(i % 40, i / 40, ScreenPage(100, 100));
    EXPECT_EQ(pages.GetColumnCount(), 40);
    EXPECT_EQ(pages.GetRowCount(), 26);
    // A column outside the grid gives null just as an empty cell does, so callers need one check
    // for both.
    EXPECT_EQ(pages.Get(40, 0), nullptr);
    EXPECT_EQ(pages.Get(30, 25), nullptr); // an empty cell of the grid
    // The page stays owned by the grid, so this pointer is good only until Clear.
    TVornReportPage* first = pages.Get(0, 0);
    pages.Touch(0, 0, &style);
    first->TextOut(5, 5, QStringLiteral("first page"));
    // These 1024 touches all come after that of the first page and push it out. The page at 1, 0
    // is then the oldest still open.
    for (int i = 1; i <= 1024; ++i)
        pages.Touch(i % 40, i / 40, &style);
    EXPECT_EQ(first->GetMode(), pmClosed);
    EXPECT_EQ(pages.Get(1, 0)->GetMode(), pmOpen);
    pages.Touch(first, &style);
    EXPECT_EQ(first->GetMode(), pmOpen);
    // 12 points at 96 dpi are 12 * 96 / 72 = 16 pixels. The minus sign marks a character height
    // rather than a line height.
    EXPECT_EQ(first->GetCanvas()->GetFont().Height, -16); // the current style selected again
    EXPECT_EQ(first->GetMetafile()->Texts(), QStringList{"first page"});
    // The list runs from the most recently used page at 0 to the oldest.
    EXPECT_EQ(pages.GetCache().GetItem(0), first);

    TVornReportPageCacher& cache = pages.GetCache();
    // A size of 2 is refused and the old size stays; 3 is accepted.
    cache.SetCacheSize(2);
    EXPECT_EQ(cache.GetCacheSize(), 1024);
    cache.SetCacheSize(3);
    // With size 3 the places 0 to 2 stay open. Pages beyond are closed at once but keep their
    // places in the list, up to 1024.
    EXPECT_EQ(cache.GetItem(2)->GetMode(), pmOpen);
    EXPECT_EQ(cache.GetItem(3)->GetMode(), pmClosed);
    EXPECT_EQ(cache.GetItem(1024)->GetMode(), pmClosed);
    cache.CloseAll();
    EXPECT_EQ(first->GetMode(), pmClosed);
    // Destroys the pages and empties the cache along with the grid, so the first page's mode is
    // read before this.
    pages.Clear();
    EXPECT_EQ(pages.GetColumnCount(), 0);
    EXPECT_EQ(cache.GetCount(), 0);
}

TEST(ReportPages, AWatermarkOfTheNearestShapeIsAndedOverThePage)
{
    QImage wide(141, 100, QImage::Format_RGB32);
    wide.fill(Qt::black);
    QImage tall(71, 100, QImage::Format_RGB32);
    tall.fill(Qt::white);
    QImage empty;
    TVornReportWatermarks watermarks;
    // The null image is left out, so the tall one becomes item 1. Bitmap points to the caller's
    // image, which must therefore outlive the watermarks.
    watermarks.Assign({&wide, &empty, &tall});
    ASSERT_EQ(watermarks.GetCount(), 2);
    // Shape is 0 for a square and grows with the longer side: 141 / 100 - 1 = 0.41 for a wide
    // image, 1 - 100 / 71 = -0.408 for a tall one.
    EXPECT_NEAR(watermarks.GetItem(0).Shape, 0.41, 0.001);
    EXPECT_NEAR(watermarks.GetItem(1).Shape, -0.408, 0.001);
    EXPECT_EQ(watermarks.Nearest(71, 100)->Bitmap, &tall);
    EXPECT_EQ(watermarks.Nearest(141, 100)->Bitmap, &wide);
    // A page without width has no shape, so nothing is nearest to it.
    EXPECT_EQ(watermarks.Nearest(0, 100), nullptr);
    TVornReportWatermarks tie;
    tie.Assign({&wide, &wide});
    // Both are equally far from a square, and the later one wins the tie.
    EXPECT_EQ(tie.Nearest(100, 100), &tie.GetItem(1));

    // A portrait page takes a grey bitmap dark only in its middle; the text stays.
    QImage mark(60, 80, QImage::Format_RGB32);
    mark.fill(Qt::white);
    // The painter is a temporary that ends with this statement, so the bitmap is finished before
    // it is used.
    QPainter(&mark).fillRect(QRect(20, 30, 20, 20), QColor(128, 128, 128));
    TVornReportWatermarks portrait;
    // The mark has the shape of the page below, since 60 to 80 equals 300 to 400, and so it is
    // taken before the wide one.
    portrait.Assign({&wide, &mark});
    auto page = ScreenPage(300, 400, true, portrait);
    page->Activate();
    page->setFont(MakeFont("Arial", 14, 96));
    page->setBrush(QBrush(Qt::NoBrush));
    page->TextOut(10, 10, QStringLiteral("Watermarked"));
    // Drawn after the text and combined by AND: white leaves the page as it is, grey darkens white
    // to 128, and black text stays black.
    page->DrawWatermark();
    page->Close();
    const TMetafile& metafile = *page->GetMetafile();
    EXPECT_EQ(metafile.Dump().last(), "Image 0 0 300 400 from 0 0 60 80 of 60x80 SRCAND");

    const QImage raster = metafile.ToImage();
    raster.save(ArtifactPath("watermarked-page.png"));
    const QString pdf = ArtifactPath("watermarked-page.pdf");
    metafile.SaveToPdf(pdf);
    EXPECT_TRUE(PdfText(pdf).contains("Watermarked"));
    const QImage vector = PdfPageImage(pdf, 1, 96, "watermarked-page-pdf");
    ASSERT_EQ(vector.size(), raster.size());
    for (const QImage& image : {raster, vector}) {
        // The bitmap is stretched five times, so its grey square at 20, 30 covers 100 to 200
        // across and 150 to 250 down, with this point at its centre.
        EXPECT_NEAR(qGray(image.pixel(150, 200)), 128, 3); // under the grey
        EXPECT_GE(qGray(image.pixel(150, 100)), 250);      // white elsewhere
        EXPECT_GE(qGray(image.pixel(250, 350)), 250);
        int dark = 0;
        // Counts dark pixels along one row through the text. The row lies far above the grey
        // square, so only the text can be found.
        for (int x = 10; x < 150; ++x)
            dark += qGray(image.pixel(x, 20)) < 100;
        EXPECT_GT(dark, 5); // the text is still there
    }
}

TEST(ReportPages, ScreenPagesHitTestTheirCellsAndPlaceTheirControls)
{
    auto page = ScreenPage();
    QStringList events;
    TMouseEvents handlers;
    handlers.OnMouseEnter = [&](TVornReportCell* c) { events << QStringLiteral("enter %1").arg(c->GetX()); };
    handlers.OnMouseLeave = [&](TVornReportCell* c) { events << QStringLiteral("leave %1").arg(c->GetX()); };
    handlers.OnMouseMove = [&](TVornReportCell*, Qt::KeyboardModifiers, int x, int y) {
        events << QStringLiteral("move %1,%2").arg(x).arg(y);
    };
    handlers.OnMouseDown = [&](TVornReportCell*, Qt::MouseButton b, Qt::KeyboardModifiers, int x, int y) {
        events << QStringLiteral("down %1 %2,%3").arg(int(b)).arg(x).arg(y);
    };
    handlers.OnClick = [&](TVornReportCell* c) { events << QStringLiteral("click %1").arg(c->GetX()); };
    TTestCell a(0, 0), b(0, 0), silent(0, 0);
    // Covers 10 to 110 across and shares the edge at 110 with the next cell.
    a.SetDrawn(10, 10, 100, 20);
    a.SetMouseEvents(&handlers);
    b.SetDrawn(110, 10, 50, 20);
    b.SetMouseEvents(&handlers);
    silent.SetDrawn(0, 100, 50, 50);
    for (TVornReportCell* cell : {&a, &b, &silent})
        page->AddLiveCell(cell);

    page->MouseMove(Qt::NoModifier, 300, 300);
    page->Click();
    EXPECT_TRUE(events.isEmpty());            // nothing under the mouse: no handler
    // The far edges belong to a cell, so 110, 30 is its last corner. Handlers get positions
    // relative to the cell: 110 - 10 = 100 and 30 - 10 = 20.
    page->MouseMove(Qt::NoModifier, 110, 30); // on the shared edge: the first cell drawn
    // Crossing to the other cell reports the leave before the enter, and only then the move.
    page->MouseMove(Qt::NoModifier, 111, 15);
    page->MouseDown(Qt::LeftButton, Qt::NoModifier, 112, 16);
    page->Click();
    // This cell has no handlers, yet moving onto it still ends the stay in the one before. The
    // final MouseLeave then has nothing to report.
    page->MouseMove(Qt::NoModifier, 10, 120);
    page->Click(); // a cell without handlers
    page->MouseLeave();
    EXPECT_EQ(events, (QStringList{"enter 10", "move 100,20", "leave 10", "enter 110", "move 1,5",
                                   "down 1 2,6", "click 110", "leave 110"}));
    EXPECT_EQ(page->GetCurrentCell(), nullptr);

    auto control = std::make_unique<TFakeControl>();
    // Ownership moves into the cell on the next line; this pointer stays usable while the cell
    // lives.
    TFakeControl* fake = control.get();
    TVornReportWinControlScreenCell button(std::move(control));
    button.SetDrawn(200, 150, 30, 12);
    page->AddControl(&button);
    QWidget* parent = reinterpret_cast<QWidget*>(&events); // only passed through
    // The offset is added to the cell's own place: 200 + 20 and 150 + 20.
    page->PlaceControls(20, 20, parent);
    EXPECT_EQ(fake->Parent, parent);
    EXPECT_EQ(fake->Position, QPoint(220, 170));
    page->SetControlsEnabled(false);
    page->SetControlsVisible(false);
    EXPECT_FALSE(fake->Enabled);
    EXPECT_FALSE(fake->Visible);
}
