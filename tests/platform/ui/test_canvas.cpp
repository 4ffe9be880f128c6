/*
 * Records drawing calls into metafiles and checks the pixels, text and records that come back.
 * Replay is the common path for the canvas tests: a TMetafileCanvas records the steps, the
 * metafile plays them onto a grey image, and the test looks at single pixels or at the box around
 * the dark ones. The metafile tests go on to nesting, scaling and export, and read PDFs back
 * through helper tools. Reference devices set the resolution and the text metrics, so expected
 * font heights depend on which one a canvas is given.
 */
#include "sxcanvas.h"
#include "sxmetafile.h"

#include "sxrendertools.h"

#include <QFontInfo>
#include <QPainter>
#include <gtest/gtest.h>

namespace
{
// Grey 200 differs from white and lies well above the limit of 100 in IsDark, so untouched pixels
// can be told from both white fills and dark ink.
const QColor Background(200, 200, 200);

// A 1:1 replay of what the steps draw on a grey picture.
QImage Replay(const std::function<void(TCanvas&)>& steps, QSize size = QSize(120, 120))
{
    auto metafile = std::make_shared<TMetafile>(size.width(), size.height());
    {
        // The canvas lives in its own block, so recording has ended before the metafile is played.
        TMetafileCanvas canvas(metafile, ScreenReferenceDevice());
        steps(canvas);
    }
    QImage image(size, QImage::Format_RGB32);
    image.fill(Background);
    QPainter painter(&image);
    metafile->Play(painter, QRectF(QPointF(0, 0), QSizeF(size)));
    painter.end();
    return image;
}

bool IsDark(QRgb pixel)
{
    return qGray(pixel) < 100;
}

// The bounding box of the dark pixels.
QRect DarkArea(const QImage& image)
{
    // A default QRect is null, and uniting it with a pixel's rectangle gives just that pixel. With
    // no dark pixel it stays empty, which the callers assert against.
    QRect area;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (IsDark(image.pixel(x, y)))
                area |= QRect(x, y, 1, 1);
        }
    }
    return area;
}

void BluePenRedBrush(TCanvas& canvas)
{
    canvas.Pen().setColor(ColorToQColor(clBlue));
    canvas.Brush().setColor(ColorToQColor(clRed));
}
} // namespace

TEST(Canvas, DrawsByTheRulesOfTheOriginal)
{
    struct Case {
        const char* what;
        std::function<void(TCanvas&)> steps;
        QPoint pixel;
        QColor expected;
    };
    const QColor red(255, 0, 0), blue(0, 0, 255), black(0, 0, 0);
    auto rectangle = [](TCanvas& c) {
        BluePenRedBrush(c);
        // The right and bottom edges are exclusive: 10 to 20 covers pixels 10 to 19, with the
        // outline on 10 and 19.
        c.Rectangle(10, 10, 20, 20);
    };
    auto ellipse = [](TCanvas& c) {
        BluePenRedBrush(c);
        c.Ellipse(10, 10, 21, 21);
    };
    auto line = [](TCanvas& c) {
        c.MoveTo(5, 5);
        c.LineTo(15, 5);
        c.MoveTo(30, 30);
        c.LineTo(40, 40);
    };
    auto fill = [](TCanvas& c) {
        // A TColor holds red in its lowest byte, so 0x0000FF is red and not the blue it would be
        // in RGB notation.
        c.Brush().setColor(ColorToQColor(0x0000FF));
        // QRect built from two points includes both, so this is 10 by 10 pixels and column 60
        // stays grey.
        c.FillRect(QRect(QPoint(50, 50), QPoint(59, 59)));
    };
    auto clipped = [](TCanvas& c) {
        c.Brush().setColor(Qt::black);
        c.SetClipRect(QRect(0, 0, 10, 10));
        c.FillRect(QRect(0, 0, 40, 40));
        // std::nullopt lifts the clip; otherwise the fill at (60, 60) would fall outside the 10 by
        // 10 region and leave no mark.
        c.SetClipRect(std::nullopt);
        c.FillRect(QRect(60, 60, 10, 10));
    };
    auto clearPen = [](TCanvas& c) {
        // With no pen the fill has to reach the pixels the outline would have taken, so (19, 19)
        // is expected black.
        c.Pen().setStyle(Qt::NoPen);
        c.Brush().setColor(Qt::black);
        c.Rectangle(10, 10, 20, 20);
    };
    const Case cases[] = {
        {"rectangle outline at its left", rectangle, {10, 15}, blue},
        {"rectangle outline at its last column", rectangle, {19, 15}, blue},
        {"rectangle outline at its last row", rectangle, {15, 19}, blue},
        {"rectangle inside", rectangle, {15, 15}, red},
        {"rectangle leaves out its right edge", rectangle, {20, 15}, Background},
        {"rectangle leaves out its bottom edge", rectangle, {15, 20}, Background},
        {"rectangle starts at its left", rectangle, {9, 15}, Background},
        {"ellipse leaves out its right edge", ellipse, {21, 15}, Background},
        {"ellipse outline at its last column", ellipse, {20, 15}, blue},
        {"ellipse inside", ellipse, {15, 15}, red},
        {"line starts at its first pixel", line, {5, 5}, black},
        {"line draws the pixel before its end", line, {14, 5}, black},
        {"line leaves out its end pixel", line, {15, 5}, Background},
        {"diagonal line leaves out its end pixel", line, {40, 40}, Background},
        {"diagonal line before its end", line, {39, 39}, black},
        {"$0000FF is red", fill, {55, 55}, red},
        {"fill leaves out its right edge", fill, {60, 55}, Background},
        {"inside the clip", clipped, {5, 5}, black},
        {"outside the clip", clipped, {15, 15}, Background},
        {"clip back to none", clipped, {65, 65}, black},
        {"clear pen fills to the edges", clearPen, {19, 19}, black},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh recording and image, so pen, brush and clip settings can't leak
        // from one to the next.
        const QImage image = Replay(c.steps);
        EXPECT_EQ(image.pixelColor(c.pixel), c.expected) << c.what;
    }
}

TEST(Canvas, PlacesTextByTheTopLeftOfItsCellAndUpwardsFromItsStart)
{
    TFont font = MakeFont(QStringLiteral("Arial"), 20, 96);
    QSize extent;
    const QImage across = Replay([&](TCanvas& c) {
        c.SetFont(font);
        c.Brush().setStyle(Qt::NoBrush);
        c.TextOut(10, 30, QStringLiteral("Hj"));
        // Measured inside the recording, while the canvas has the font selected, and used below as
        // the size of the expected cell.
        extent = c.TextExtent(QStringLiteral("Hj"));
    });
    const QRect ink = DarkArea(across);
    ASSERT_FALSE(ink.isEmpty());
    const QRect cell(QPoint(10, 30), extent);
    EXPECT_TRUE(cell.contains(ink)) << "ink " << ink.x() << "," << ink.y() << " " << ink.width() << "x"
                                    << ink.height();
    // "H" shows where the top of the ink is and "j" has a descender, so the two limits fix the
    // text vertically. Text placed by its baseline would lie mostly above y = 30 and fail the cell
    // check.
    EXPECT_LE(ink.top() - cell.top(), extent.height() / 3);        // the capital's top is near the cell's top
    EXPECT_GE(ink.bottom(), cell.top() + extent.height() * 3 / 4); // the descender reaches down

    // Escapement counts tenths of a degree counterclockwise, so 900 turns the text to read
    // upwards.
    font.Escapement = 900;
    const QImage upwards = Replay([&](TCanvas& c) {
        c.SetFont(font);
        c.Brush().setStyle(Qt::NoBrush);
        c.TextOut(50, 100, QStringLiteral("Hj"));
    });
    const QRect up = DarkArea(upwards);
    ASSERT_FALSE(up.isEmpty());
    // Reading upwards from (50, 100): the cell lies right of x and above y, the glyphs' tops face left.
    EXPECT_TRUE(QRect(50, 100 - extent.width(), extent.height(), extent.width()).contains(up));
    // After the turn the cell's height runs along x, so the distance from x = 50 to the ink plays
    // the part that the gap above the capital played before.
    EXPECT_LE(up.left() - 50, extent.height() / 3);
}

TEST(Canvas, OpaqueTextFillsItsCellWithTheBrushColour)
{
    const QImage image = Replay([](TCanvas& c) {
        c.Brush().setColor(Qt::yellow);
        c.TextOut(10, 10, QStringLiteral("x"));
        c.Brush().setStyle(Qt::NoBrush);
        c.TextOut(10, 60, QStringLiteral("x"));
    });
    // The corner pixel of the cell is background, not glyph, so it shows whether the brush was
    // laid under the text. With the brush cleared, the same corner at y = 60 keeps the grey.
    EXPECT_EQ(image.pixelColor(10, 10), QColor(Qt::yellow));
    EXPECT_EQ(image.pixelColor(10, 60), Background);
}

TEST(Canvas, FontsAreSignedPixelHeightsOfTheirResolution)
{
    auto metafile = std::make_shared<TMetafile>(10, 10);
    TMetafileCanvas screen(metafile, ScreenReferenceDevice());
    // A height is points * dpi / 72, rounded and negated: 8 * 96 / 72 = 10.67 gives -11, and at
    // 600 dpi 66.67 gives -67.
    EXPECT_EQ(screen.GetFont().Height, -11);
    EXPECT_EQ(screen.GetFont().GetSize(), 8);
    TMetafileCanvas printer(metafile, PrinterReferenceDevice(600));
    EXPECT_EQ(printer.GetFont().Height, -67);

    TFont font = MakeFont(QStringLiteral("Arial"), 10, 96);
    EXPECT_EQ(font.Height, -13);
    font.SetPixelsPerInch(600);
    // The height comes from the 10 points again: 10 * 600 / 72 = 83.3. Scaling the rounded -13 by
    // 600 / 96 would give -81.
    EXPECT_EQ(font.Height, -83);
    // The test needs Liberation Sans installed, as the font that Arial resolves to.
    EXPECT_EQ(QFontInfo(ToQFont(font)).family(), QStringLiteral("Liberation Sans"));

    // A cell height is ascent + descent; a character height is the em size.
    const TQtTextMeasurer measurer;
    font.Height = 40;
    EXPECT_NEAR(measurer.TextExtent(font, QStringLiteral("Ag")).height(), 40, 1);
    font.Height = -40;
    // At -40 the 40 pixels are the em size alone, and the cell of ascent plus descent comes out
    // taller.
    EXPECT_GT(measurer.TextExtent(font, QStringLiteral("Ag")).height(), 40);
    // No kerning: a pair is as wide as its letters.
    EXPECT_EQ(measurer.TextExtent(font, QStringLiteral("AV")).width(),
              measurer.TextExtent(font, QStringLiteral("A")).width() +
                  measurer.TextExtent(font, QStringLiteral("V")).width());
}

TEST(Canvas, ShrinkFontToFitOnlyShrinksAndKeepsTheSign)
{
    auto metafile = std::make_shared<TMetafile>(10, 10);
    TMetafileCanvas canvas(metafile, TestReferenceDevice());
    const QString text = QStringLiteral("abcd");
    struct Case {
        int height;
        int width;
        int expected;
    };
    // Fake metrics: a character height H advances H / 2; a positive (cell) height h has H = h * 4 / 5.
    const Case cases[] = {{-40, 50, -25}, {-40, 80, -40}, {-40, 1000, -40},
                          {40, 50, 32},   {-40, 0, -1},   {-3, 1, -1}};
    // Four letters at height H are 2 * H wide, so -40 needs 80 pixels: 50 brings it down to -25,
    // while 80 and 1000 leave it alone. A cell height of 32 gives H = 25 and fits 50, where 33
    // gives 26 and needs 52. At width 0 the height stops at one pixel, as a height of 0 would lose
    // the sign.
    for (const Case& c : cases) {
        canvas.Font().Height = c.height;
        ShrinkFontToFit(canvas, text, c.width);
        EXPECT_EQ(canvas.GetFont().Height, c.expected) << c.height << " into " << c.width;
    }

    TMetafileCanvas real(metafile, ScreenReferenceDevice());
    real.Font().Height = -60;
    ShrinkFontToFit(real, QStringLiteral("Peak flow 550"), 150);
    const int fitted = real.GetFont().Height;
    EXPECT_LE(real.TextWidth(QStringLiteral("Peak flow 550")), 150);
    // One pixel taller (more negative) must overflow 150, which proves that the fitted height is
    // the largest that fits and not merely one that does.
    real.Font().Height = fitted - 1;
    EXPECT_GT(real.TextWidth(QStringLiteral("Peak flow 550")), 150);
}

TEST(Metafile, RecordsStateOnlyWhenItChangesAndTellsTheFirstDrawing)
{
    auto metafile = std::make_shared<TMetafile>(100, 50);
    TMetafileCanvas canvas(metafile, TestReferenceDevice());
    int firstDrawings = 0;
    // Pen and clip changes are state, not drawing: the callback waits for the first Rectangle and
    // is not repeated for later shapes.
    canvas.SetOnFirstDrawing([&] { ++firstDrawings; });
    canvas.Pen().setColor(Qt::red);
    canvas.SetClipRect(QRect(0, 0, 50, 50));
    EXPECT_EQ(firstDrawings, 0);
    EXPECT_FALSE(metafile->HasDrawing());
    canvas.Rectangle(1, 2, 11, 12);
    canvas.Rectangle(2, 3, 12, 13);
    canvas.Brush().setStyle(Qt::NoBrush);
    canvas.TextOut(5, 6, QStringLiteral("Hello"));
    EXPECT_EQ(firstDrawings, 1);
    EXPECT_EQ(canvas.GetClipRect(), QRect(0, 0, 50, 50));
    // State is written just before a drawing that follows a change, so the second rectangle adds
    // one line and clearing the brush adds two before the text. Colours are dumped blue first, so
    // Qt::red reads $0000FF.
    EXPECT_EQ(metafile->Dump(), (QStringList{
                                    "Pen solid 1 $0000FF",
                                    "Brush solid $FFFFFF",
                                    "Font \"Arial\" -11 [] $000000 0",
                                    "BkMode opaque",
                                    "Clip 0 0 50 50",
                                    "Rectangle 1 2 11 12",
                                    "Rectangle 2 3 12 13",
                                    "Brush clear",
                                    "BkMode transparent",
                                    "Text 5 6 \"Hello\"",
                                }));
}

TEST(Metafile, NestedMetafilesAreSharedAndOutliveTheirMaker)
{
    auto page = std::make_shared<TMetafile>(200, 100);
    {
        // Graph and canvas are local to this block; the page's shared pointer is what keeps the
        // recording alive for the checks below.
        auto graph = std::make_shared<TMetafile>(50, 20);
        TMetafileCanvas graphCanvas(graph, TestReferenceDevice());
        graphCanvas.Brush().setColor(Qt::black);
        graphCanvas.FillRect(QRect(0, 0, 50, 20));
        graphCanvas.TextOut(1, 1, QStringLiteral("inner"));
        TMetafileCanvas pageCanvas(page, TestReferenceDevice());
        pageCanvas.Draw(100, 50, graph);
        pageCanvas.TextOut(0, 0, QStringLiteral("outer"));
    } // the graph and its canvas are gone; the page keeps its share
    // Texts come in drawing order, with the nested ones at the place of their Draw call, hence
    // "inner" before "outer".
    EXPECT_EQ(page->Texts(), (QStringList{"inner", "outer"}));
    const QStringList dump = page->Dump();
    EXPECT_TRUE(dump.contains("Metafile 100 50 150 70 of 50x20"));
    EXPECT_TRUE(dump.contains("  FillRect 0 0 50 20"));
    const QImage image = page->ToImage();
    EXPECT_EQ(image.pixelColor(100, 50), QColor(Qt::black));
    // Drawn at (100, 50) with size 50 by 20, the graph ends before 150 and 70. Its last pixel is
    // (149, 69), and the one to the right keeps the white that ToImage starts from.
    EXPECT_EQ(image.pixelColor(149, 69), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(150, 69), QColor(Qt::white));
}

TEST(Metafile, ReplaysAtAnotherResolutionAsItsScaledRender)
{
    auto metafile = std::make_shared<TMetafile>(300, 150, 96, 96);
    {
        TMetafileCanvas canvas(metafile, ScreenReferenceDevice());
        canvas.Brush().setColor(ColorToQColor(RGBToColor(0, 0, 200)));
        canvas.Rectangle(10, 10, 110, 60);
        canvas.Pen().setWidth(3);
        canvas.MoveTo(150, 20);
        canvas.LineTo(280, 130);
        canvas.Brush().setStyle(Qt::NoBrush);
        canvas.Font() = MakeFont(QStringLiteral("Arial"), 14, 96, fsBold);
        canvas.TextOut(20, 90, QStringLiteral("Serial peak flow"));
        canvas.Ellipse(200, 80, 260, 140);
    }
    const QImage screen = metafile->ToImage(1.0);
    const QImage printer = metafile->ToImage(600.0 / 96.0);
    // The scale is 600 / 96 = 6.25: 300 becomes 1875, and 150 becomes 937.5, rounded up to 938.
    EXPECT_EQ(printer.size(), QSize(1875, 938));
    screen.save(ArtifactPath("metafile-96dpi.png"));
    printer.save(ArtifactPath("metafile-600dpi.png"));
    const QImage scaledDown = printer.scaled(screen.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Sums the grey differences over all pixels for a mean. Antialiasing and glyph shapes differ
    // between the two sizes, so an average below 6 of 255 is asked for and not equal pixels.
    qint64 difference = 0;
    for (int y = 0; y < screen.height(); ++y) {
        for (int x = 0; x < screen.width(); ++x)
            difference += std::abs(qGray(screen.pixel(x, y)) - qGray(scaledDown.pixel(x, y)));
    }
    const double mean = double(difference) / (screen.width() * screen.height());
    EXPECT_LT(mean, 6.0);
    // The rectangle's corners land on the scaled pixels.
    EXPECT_EQ(printer.pixelColor(64, 200), QColor(0, 0, 0));
    // Divided by 6.25, column 300 is 48, inside the box from 10 to 110; column 700 is 112, past
    // its right edge; column 64 is 10.24, on the outline.
    EXPECT_EQ(printer.pixelColor(300, 200), QColor(0, 0, 200));
    EXPECT_EQ(printer.pixelColor(700, 200), QColor(Qt::white));
}

TEST(Metafile, ExportsOpenInOtherPrograms)
{
    auto metafile = std::make_shared<TMetafile>(480, 240, 96, 96);
    {
        TMetafileCanvas canvas(metafile, ScreenReferenceDevice());
        canvas.Brush().setStyle(Qt::NoBrush);
        canvas.Font() = MakeFont(QStringLiteral("Arial"), 12, 96);
        canvas.TextOut(20, 20, QStringLiteral("Occupational asthma"));
        canvas.Rectangle(10, 10, 470, 230);
    }
    const QString pdf = ArtifactPath("metafile.pdf");
    const QString svg = ArtifactPath("metafile.svg");
    const QString png = ArtifactPath("metafile.png");
    metafile->SaveToPdf(pdf);
    metafile->SaveToSvg(svg);
    metafile->SaveToPng(png);
    EXPECT_TRUE(PdfText(pdf).contains("Occupational asthma"));
    EXPECT_EQ(PdfInfo(pdf, "Pages"), "1");
    // A PDF point is 1/72 inch, so 480 by 240 pixels at 96 per inch are 5 by 2.5 inches, or 360 by
    // 180 points.
    EXPECT_TRUE(PdfInfo(pdf, "Page size").startsWith("360 x 180 pts"))
        << PdfInfo(pdf, "Page size").toStdString();
    QFile svgFile(svg);
    ASSERT_TRUE(svgFile.open(QIODevice::ReadOnly));
    const QByteArray svgText = svgFile.readAll();
    EXPECT_TRUE(svgText.contains("<svg"));
    EXPECT_TRUE(svgText.contains("Occupational asthma"));
    // QImage equality takes the pixel format into account, so the loaded PNG is brought to RGB32
    // first.
    EXPECT_EQ(QImage(png).convertToFormat(QImage::Format_RGB32), metafile->ToImage());
}

TEST(StretchDrawImage, AndsOnImagesAndDarkensByGreyOnVectorDevices)
{
    QImage bitmap(2, 1, QImage::Format_RGB32);
    // One white and one grey pixel, stretched over a page whose upper half is blue, give four
    // quarters: each mask value over blue and over white.
    bitmap.setPixel(0, 0, qRgb(255, 255, 255));
    bitmap.setPixel(1, 0, qRgb(100, 100, 100));
    auto metafile = std::make_shared<TMetafile>(200, 100, 96, 96);
    {
        TMetafileCanvas canvas(metafile, ScreenReferenceDevice());
        canvas.Brush().setColor(QColor(0, 0, 200));
        canvas.FillRect(QRect(0, 0, 200, 50));
        canvas.StretchDraw(QRect(0, 0, 200, 100), bitmap, SRCAND);
    }
    const QImage raster = metafile->ToImage();
    EXPECT_EQ(raster.pixelColor(50, 25), QColor(0, 0, 200));
    EXPECT_EQ(raster.pixelColor(50, 75), QColor(Qt::white));
    // ANDing works bit by bit on each channel: 200 & 100 is 64, while the white mask pixel (255)
    // leaves 200 as it was.
    EXPECT_EQ(raster.pixelColor(150, 25), QColor(0, 0, 200 & 100));
    EXPECT_EQ(raster.pixelColor(150, 75), QColor(100, 100, 100));

    const QString pdf = ArtifactPath("stretch-and.pdf");
    metafile->SaveToPdf(pdf);
    // The PDF is turned back into an image at 96 dpi, so the same coordinates apply; the checks on
    // grey and blue allow 4 levels of deviation.
    const QImage vector = PdfPageImage(pdf, 1, 96, "stretch-and");
    ASSERT_FALSE(vector.isNull());
    EXPECT_LT(qGray(vector.pixel(50, 75)), 256);
    EXPECT_GE(qGray(vector.pixel(50, 75)), 250);
    EXPECT_NEAR(qGray(vector.pixel(150, 75)), 100, 4);
    EXPECT_NEAR(vector.pixelColor(50, 25).blue(), 200, 4);
}
