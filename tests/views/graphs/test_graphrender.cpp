#include "graphtesting.h"

#include "SerixConstants.h"
#include "sxrendertools.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>

namespace
{
// A graph of one record with one column per day type: a title, the value axis with its upward title,
// day-type numbers along the foot, each column framed and hatched for its type, and the watermark.
class TDayTypeGraph : public TPeakFlowPatientCategoryXValueYGraph
{
public:
    void PrepareMetrics() override
    {
        TPeakFlowPatientCategoryXValueYGraph::PrepareMetrics();
        FYMin = 400;
        FYMax = 520;
        FCategoryCount = 6;
        FPixelsPerCategory = PixelsPerCmX();
        FPlotWidth = FCategoryCount * FPixelsPerCategory;
        FTopArea = 2 * FLineHeight;
        StartRows(FLineHeight / 2, FLineHeight / 4); // tick, gap, numbers
        AddRows(FLineHeight / 2, 1);                 // gap, caption
        TakeBottomAreaFromRows();
        FRightArea = 2 * FDigitWidth;
        FitPlotHeight();
    }

    void Draw() override
    {
        TCanvas& canvas = Canvas();
        DrawTitle(0, QStringLiteral("Day types"));
        DrawValueAxisTitle(0, QStringLiteral("PEF"));
        const int foot = ValueToY(FYMin);
        for (int t = 0; t < FCategoryCount; ++t) {
            TKeepCanvasState keep(*this);
            const QRect cell = BarRect(t, FYMax);
            canvas.Brush().setStyle(Qt::NoBrush);
            canvas.Rectangle(cell);
            SetShiftKindPen(canvas.Pen(), FLineHeight, static_cast<TDayType>(t));
            DrawShiftPattern(canvas, cell.adjusted(1, 1, -1, -1), t, PixelsPerCmX() / 2);
        }
        DrawValueAxis(QStringLiteral("%-.0f"));
        DrawXAxisLabels(foot, foot + RowAt(0), QStringLiteral("%.0f"), CategoryCentre(0),
                        CategoryCentre(FCategoryCount - 1), foot + RowAt(1), 1, 0, FCategoryCount - 1);
        TextOutCentred(PlotLeft(), PlotRight(), QStringLiteral("Day type"), foot + RowAt(3));
        DrawWatermark();
    }
};

// A grey-lettered picture like the half-scale watermarks.
QImage HalfScaleBitmap(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(height / 4);
    painter.setFont(font);
    painter.setPen(QColor(200, 200, 200));
    painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("HALF SCALE"));
    return image;
}

double Centimetres(int pixels, int dpi)
{
    return pixels * 2.54 / dpi;
}

// Whether each coloured pen of the dump is followed, at the next pen, by the black pen the step began
// with; and whether every upward font is followed by an upright one.
void ExpectStateRestoredAfterEachStep(const QStringList& dump, const QString& blackPen)
{
    QStringList pens;
    QStringList fonts;
    for (const QString& line : dump) {
        if (line.startsWith(QLatin1String("Pen ")) && !line.startsWith(QLatin1String("Pen clear")))
            pens << line; // the background goes without outline
        else if (line.startsWith(QLatin1String("Font ")))
            fonts << line;
    }
    int coloured = 0;
    for (int i = 0; i < pens.size(); ++i) {
        if (pens[i] == blackPen)
            continue;
        ++coloured;
        ASSERT_LT(i + 1, pens.size()) << pens[i].toStdString();
        EXPECT_EQ(pens[i + 1], blackPen) << "after " << pens[i].toStdString();
    }
    EXPECT_EQ(coloured, 5)
        << pens.join('\n').toStdString(); // no data, day, afternoon, night and worked; rest hatches nothing
    int upward = 0;
    for (int i = 0; i < fonts.size(); ++i) {
        if (!fonts[i].endsWith(QLatin1String(" 900")))
            continue;
        ++upward;
        ASSERT_LT(i + 1, fonts.size());
        EXPECT_TRUE(fonts[i + 1].endsWith(QLatin1String(" 0"))) << fonts[i + 1].toStdString();
    }
    EXPECT_EQ(upward, 1);
}
} // namespace

TEST(GraphRender, ATestGraphHasTheSameSizeInCentimetresAt96And600Dpi)
{
    const TScoredRecord scored(T3SYes);
    const QImage watermark = HalfScaleBitmap(160, 90);
    struct Pass {
        int dpi;
        const char* png;
    };
    double widthCm[2] = {};
    double heightCm[2] = {};
    int passIndex = 0;
    for (const Pass pass : {Pass{96, "graph-daytypes-96.png"}, Pass{600, "graph-daytypes-600.png"}}) {
        SCOPED_TRACE(pass.dpi);
        auto graph = CreateGraph<TDayTypeGraph>();
        graph->SetRecord(scored.Record(), &scored.Score, &watermark);
        const TReferenceDevice device = PrinterReferenceDevice(pass.dpi);
        const std::shared_ptr<TMetafile> metafile = RenderGraph(*graph, device);
        EXPECT_EQ(metafile->GetWidth(), graph->GetWidth());
        EXPECT_EQ(metafile->GetHeight(), graph->GetHeight());
        EXPECT_EQ(metafile->GetDpiX(), pass.dpi);
        widthCm[passIndex] = Centimetres(metafile->GetWidth(), pass.dpi);
        heightCm[passIndex] = Centimetres(metafile->GetHeight(), pass.dpi);
        ++passIndex;
        // Six columns of one centimetre; a half-scale grid step of half a centimetre.
        EXPECT_EQ(graph->GetPlotWidth(), 6 * std::lround(pass.dpi / 2.54));
        EXPECT_EQ(graph->GetPixelsPerGridStep(), std::lround(pass.dpi / 2.54 / 2));
        EXPECT_EQ(graph->GetPlotHeight(), 6 * graph->GetPixelsPerGridStep());

        const QStringList texts = metafile->Texts();
        const QStringList expectedTexts = {"Day types", "PEF", "400", "420", "440", "460", "480", "500",
                                           "520",       "0",   "1",   "2",   "3",   "4",   "5",   "Day type"};
        EXPECT_EQ(texts, expectedTexts);

        const QStringList dump = metafile->Dump();
        ExpectStateRestoredAfterEachStep(dump, QStringLiteral("Pen solid 1 $000000"));
        // Watermark tiles from the corner, whole tiles only.
        const int tiles = (graph->GetWidth() / 160) * (graph->GetHeight() / 90);
        EXPECT_EQ(static_cast<int>(ImagesOf(*metafile, SRCAND).size()), tiles);
        metafile->SaveToPng(ArtifactPath(QString::fromUtf8(pass.png)));
        const QImage png(ArtifactPath(QString::fromUtf8(pass.png)));
        EXPECT_EQ(png.size(), QSize(metafile->GetWidth(), metafile->GetHeight()));
    }
    // Text widths do not scale exactly with the resolution; the centimetre layout does.
    EXPECT_NEAR(widthCm[0] / widthCm[1], 1, 0.02) << widthCm[0] << " " << widthCm[1];
    EXPECT_NEAR(heightCm[0] / heightCm[1], 1, 0.02) << heightCm[0] << " " << heightCm[1];
}
