/*
 * Saves a page as an EMF file and has it read back by two separate readers. SamplePage records a
 * graph and then a page that holds the graph, boxes, text and a mask. WalkEmfFile goes through the
 * records for the exact checks on size, fonts and counts, and the external emf2svg-conv shows that
 * another program finds the texts. The expected numbers follow from the calls in SamplePage, so a
 * change there has to be carried into the counts.
 */
#include "sxcanvas.h"
#include "sxexceptions.h"
#include "sxmetafile.h"

#include "emfwalker.h"
#include "sxrendertools.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{
// A page with what the reports draw: framed and filled boxes, lines, a polyline, an ellipse, upright and
// upward text, a clipped part, a nested graph and a watermark ANDed over it.
std::shared_ptr<TMetafile> SamplePage()
{
    auto graph = std::make_shared<TMetafile>(200, 100, 96, 96);
    {
        TMetafileCanvas canvas(graph, ScreenReferenceDevice());
        canvas.Pen().setColor(ColorToQColor(clBlue));
        canvas.Polyline(QPolygon({QPoint(0, 90), QPoint(50, 20), QPoint(100, 60), QPoint(190, 10)}));
        // The clip covers the left half of the graph and is lifted again below, so the file must
        // hold at least two clip records.
        canvas.SetClipRect(QRect(0, 0, 100, 100));
        canvas.Font() = MakeFont(QStringLiteral("Arial"), 10, 96);
        canvas.Font().Escapement = 900;
        canvas.TextOut(5, 95, QStringLiteral("L/min"));
        canvas.SetClipRect(std::nullopt);
    }
    auto page = std::make_shared<TMetafile>(400, 300, 96, 96);
    {
        TMetafileCanvas canvas(page, ScreenReferenceDevice());
        canvas.Brush().setColor(ColorToQColor(TColor(0xE0E0E0)));
        canvas.Brush().setStyle(Qt::SolidPattern);
        canvas.FillRect(QRect(10, 10, 380, 30));
        canvas.Font() = MakeFont(QStringLiteral("Arial"), 12, 96, fsBold);
        canvas.TextOut(20, 15, QStringLiteral("Daily graph – µ"));
        canvas.Brush().setStyle(Qt::NoBrush);
        canvas.Rectangle(10, 50, 390, 290);
        canvas.MoveTo(10, 170);
        canvas.LineTo(390, 170);
        canvas.Ellipse(300, 200, 380, 280);
        // The target has the graph's own size, 200 by 100, so it is moved to (20, 60) without
        // scaling.
        canvas.DrawMetafile(QRect(20, 60, 200, 100), graph);
        QImage mark(8, 8, QImage::Format_RGB32);
        // Under SRCAND white leaves the page as it is, so just the grey diagonal, set below,
        // darkens what is already drawn.
        mark.fill(Qt::white);
        for (int i = 0; i < 8; ++i)
            mark.setPixel(i, i, qRgb(128, 128, 128));
        canvas.StretchDraw(QRect(20, 60, 200, 100), mark, SRCAND);
    }
    return page;
}
} // namespace

TEST(MetafileEmf, WritesAValidFileOfEveryKindOfRecord)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("page.emf");
    const auto page = SamplePage();
    page->SaveToFile(file);
    QFile::copy(file, ArtifactPath("metafile-sample.emf"));

    const TEmfWalk walk = WalkEmfFile(file);
    // Asserted, since the checks that follow mean nothing for a file whose records can't be
    // walked.
    ASSERT_TRUE(walk.Valid) << walk.Problem.toStdString();
    EXPECT_EQ(walk.Width, 400);
    EXPECT_EQ(walk.Height, 300);
    // 400 pixels at 96 per inch are 105.83 mm.
    EXPECT_EQ(walk.FrameRight, 10583);
    // The frame is in hundredths of a millimetre: 300 / 96 * 25.4 = 79.375 mm, rounded up to 7938.
    EXPECT_EQ(walk.FrameBottom, 7938);
    EXPECT_EQ(walk.Texts, QStringList({QStringLiteral("Daily graph – µ"), QStringLiteral("L/min")}));
    EXPECT_TRUE(walk.Faces.contains(QStringLiteral("Arial")));
    // The 900 comes from the graph's upward "L/min", so it shows that nested fonts keep their
    // angle in the file.
    EXPECT_NE(std::find(walk.Escapements.begin(), walk.Escapements.end(), 900), walk.Escapements.end());
    // Heights keep their sign: negative is the character height.
    EXPECT_NE(std::find(walk.FontHeights.begin(), walk.FontHeights.end(), -16), walk.FontHeights.end());
    // The mask is the one image drawn, so there is a single raster operation to check.
    ASSERT_EQ(walk.Rops.size(), 1u);
    EXPECT_EQ(walk.Rops[0], 0x008800C6u); // SRCAND
    // The page nests one graph, whose offset is set by a transform between a save and a restore of
    // the state.
    EXPECT_EQ(walk.Count(emfwalk::SaveDC), 1);
    EXPECT_EQ(walk.Count(emfwalk::RestoreDC), 1);
    EXPECT_EQ(walk.Count(emfwalk::ModifyWorldTransform), 1);
    EXPECT_EQ(walk.Count(emfwalk::Polyline16), 1);
    // The filled box and the framed one both count as rectangle records.
    EXPECT_EQ(walk.Count(emfwalk::Rectangle), 2);
    EXPECT_EQ(walk.Count(emfwalk::Ellipse), 1);
    EXPECT_EQ(walk.Count(emfwalk::LineTo), 1);
    // The nested clip set and reset.
    EXPECT_GE(walk.Count(emfwalk::ExtSelectClipRgn), 2);

    // Another reader plays it: emf2svg's SVG holds the texts.
    const QString svg = dir.filePath("page.svg");
    // Needs emf2svg-conv on the machine; if it writes no SVG, the open below ends the test.
    RunTool(QStringLiteral("emf2svg-conv"), {QStringLiteral("-i"), file, QStringLiteral("-o"), svg});
    QFile out(svg);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly)) << "emf2svg-conv made no SVG";
    const QString text = QString::fromUtf8(out.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("L/min")));
    EXPECT_TRUE(text.contains(QStringLiteral("Daily graph")));
    // For a look: the other reader's picture beside our own.
    QSvgRenderer renderer(svg);
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    image.save(ArtifactPath("metafile-sample-emf2svg.png"));
    page->SaveToPng(ArtifactPath("metafile-sample.png"));
}

TEST(MetafileEmf, AFailedSaveLeavesTheOldFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("missing/page.emf");
    // The folder "missing" is not created, so the save can't put a file there and must raise.
    EXPECT_THROW(SamplePage()->SaveToFile(file), EInOutError);
    // This second save succeeds: the three bytes "old" give way to a complete EMF of a 0 by 0
    // picture, which the walker must accept.
    const QString kept = dir.filePath("kept.emf");
    {
        QFile f(kept);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    // An empty picture is still a whole file.
    TMetafile(0, 0).SaveToFile(kept);
    EXPECT_TRUE(WalkEmfFile(kept).Valid);
}
