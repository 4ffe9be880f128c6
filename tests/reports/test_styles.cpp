/*
 * Checks the report style table and how its styles take effect on a printer page: building for a
 * device resolution, spacings at page edges, indentations carried from one item to the next,
 * refused size types, and selection onto a canvas. The tests share no state; each makes its own
 * table, and those using the default table call Setup with a dpi before they read a drawer style.
 * Expected pixel values follow from that dpi or from the page's own resolution.
 */
#include "vornreportengine.h"
#include "vornreportpages.h"
#include "vornreportstyles.h"

#include <gtest/gtest.h>

namespace
{
std::unique_ptr<TVornReportPrinterPage> OpenPrinterPage(int dpi = 96)
{
    TVornReportPrinterPageGeometry geometry;
    geometry.PaperWidth = 800;
    geometry.PaperHeight = 1100;
    auto page = std::make_unique<TVornReportPrinterPage>(TVornReportWatermarks(), true,
                                                         TestReferenceDevice(dpi), geometry);
    page->Activate();
    return page;
}
} // namespace

TEST(ReportStyles, TheDefaultTableHas28StylesBuiltForTheDevice)
{
    TVornReportStyleDefault style;
    EXPECT_EQ(style.GetStyleCount(), 28);
    EXPECT_EQ(style.GetCount(), 0); // Create builds nothing
    style.Setup(96);
    EXPECT_EQ(style.GetStyleCount(), 28);
    EXPECT_EQ(style.GetCount(), 28);
    const TVornReportDrawerStyle& body = *style.GetDrawerStyle(0);
    EXPECT_EQ(body.TextStyle.Font.PixelsPerInch, 96);
    EXPECT_EQ(body.TextStyle.Font.GetSize(), 10);
    EXPECT_EQ(body.TextStyle.Alignment, raJustified);
    style.Setup(600); // rebuilt, not added to
    EXPECT_EQ(style.GetCount(), 28);
    EXPECT_EQ(style.GetDrawerStyle(1)->TextStyle.Font.Height, -133); // 16 points at 600 dpi
    // Valid indexes run from 0 to 27, so 28 is the first one past the end.
    EXPECT_THROW(style.GetDrawerStyle(28), EVornListException);
}

TEST(ReportStyles, SpacingsAtThePageTopFollowTheKeepAtEdgeFlag)
{
    TVornReportStyleDefault style;
    style.Setup(96);
    auto page = OpenPrinterPage();
    // 20 tenths are 2 mm; at 96 dpi, about 37.8 pixels per cm, that gives 7.56, which rounds to 8.
    const int twoMillimetres = TenthsOfMillimetreToPixels(20, page->GetPixelsPerCmY());
    EXPECT_EQ(twoMillimetres, 8);
    struct Case {
        int style;
        int y;
        int expected;
    };
    const Case cases[] = {
        {25, 0, twoMillimetres}, // kept at the top of a page
        {24, 0, 0},
        {0, 0, 0},                     // a top spacing dropped at the page top
        {0, 100, twoMillimetres},      // and kept below it
        {0, page->GetHeight() - 3, 3}, // shrunk to what remains
    };
    for (const Case& c : cases)
        EXPECT_EQ(TopSpacingAt(style.GetDrawerStyle(c.style)->Spacings, *page, c.y), c.expected) << c.style;
    EXPECT_EQ(LeftSpacingAt(style.GetDrawerStyle(0)->Spacings, *page, 0), 0);
    EXPECT_EQ(LeftSpacingAt(style.GetDrawerStyle(0)->Spacings, *page, 50), twoMillimetres);
    // Works on a copy, so the style in the table keeps its own flag. With OverflowDown set, the
    // spacing is no longer cut to the 3 pixels left on the page but keeps its full 8.
    TVornReportSpacings overflowing = style.GetDrawerStyle(0)->Spacings;
    overflowing.OverflowDown = true;
    EXPECT_EQ(TopSpacingAt(overflowing, *page, page->GetHeight() - 3), twoMillimetres);
}

TEST(ReportStyles, HeadingIndentationsApplyWhenPlacedDownAndStayInForce)
{
    TVornReportStyleDefault style;
    style.Setup(96);
    const double pixelsPerCm = 96 / 2.54;
    TVornReportDrawerState state;
    state.Style = *style.GetDrawerStyle(2);
    // The result is the change in pixels against the indentation in force, which the state itself
    // keeps in tenths of a millimetre: 120 tenths are 45.35 pixels, so 45.
    EXPECT_EQ(state.IndentWhenPlacedDown(pixelsPerCm), 45); // 12 mm
    EXPECT_EQ(state.CurrentIndentations.Left, 120);
    EXPECT_EQ(state.IndentWhenPlacedDown(pixelsPerCm), 0); // already in force
    state.Style = *style.GetDrawerStyle(7);
    EXPECT_EQ(state.IndentWhenPlacedDown(pixelsPerCm), 0);
    EXPECT_EQ(state.CurrentIndentations.Left, 120); // style 7 keeps the 12 mm
    state.Style = *style.GetDrawerStyle(3);
    EXPECT_EQ(state.IndentWhenPlacedDown(pixelsPerCm), 38); // 22 mm less the 12 in force
    EXPECT_EQ(state.IndentWhenPlacedRight(pixelsPerCm), 0);
    state.Style = *style.GetDrawerStyle(1);
    // Going back from 22 mm to no indentation gives a negative move: 83.1 pixels, rounded to -83.
    EXPECT_EQ(state.IndentWhenPlacedDown(pixelsPerCm), -83);

    TVornReportDrawerState copy;
    copy.Assign(state);
    EXPECT_EQ(copy.CurrentIndentations.Left, 0);
    copy.ClearIndentations();
    copy.Style.TextStyle.Font.Height = -99; // a working copy: the table is untouched
    EXPECT_EQ(style.GetDrawerStyle(1)->TextStyle.Font.Height, -21);
}

TEST(ReportStyles, SizesOfTheStyleTypeAreRefusedAndNothingIsStored)
{
    TVornReportStyle style;
    style.AddStyles(2);
    style.SetStyleSizes(1, 30, cmtTenthsOfMillimetre, 40, cmtPixels);
    // Each pair puts cmtStyle on one side only, so width and height are tested separately. The
    // second pair has a valid width, so finding 30 afterwards shows that nothing is stored until
    // both types have passed.
    for (auto [widthType, heightType] : {std::pair{cmtStyle, cmtPixels}, std::pair{cmtPixels, cmtStyle}}) {
        try {
            style.SetStyleSizes(1, 99, widthType, 99, heightType);
            ADD_FAILURE() << "accepted";
        } catch (const EBadMeasurementType& e) {
            EXPECT_EQ(e.Message(), "Cannot set size types of cmtStyle for the Style's size");
        }
    }
    const TVornReportSizes& sizes = style.GetDrawerStyle(1)->Sizes;
    EXPECT_EQ(sizes.WidthValue, 30);
    EXPECT_EQ(sizes.HeightType, cmtPixels);
}

TEST(ReportStyles, SelectingAStyleOnAPageGivesTheCanvasItsPartsAtThePageResolution)
{
    TVornReportStyleDefault style;
    style.Setup(96);
    // The table is set up for 96 dpi but the page has 600, so selecting the style has to rescale
    // the font: 10 * 600 / 72 = 83.3 pixels, held as the negative height -83.
    auto page = OpenPrinterPage(600);
    page->SelectDrawerStyle(*style.GetDrawerStyle(20));
    const TCanvas& canvas = *page->GetCanvas();
    EXPECT_EQ(canvas.GetFont().PixelsPerInch, 600);
    EXPECT_EQ(canvas.GetFont().Height, -83); // still 10 points
    EXPECT_EQ(canvas.GetFont().Style, TFontStyles(fsBold));
    EXPECT_EQ(QColorToColor(canvas.GetBrush().color()), clReportGrey);
    EXPECT_EQ(QColorToColor(canvas.GetPen().color()), 9868950);
    EXPECT_EQ(page->FontHeight(), 83);
}
