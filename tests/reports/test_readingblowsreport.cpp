/*
 * Checks the report that lists the blows of one spirometry reading: optional curve pictures first,
 * then a table with a column per blow. A reading is built from rows of ten values, Build turns it
 * into document objects, and Draw lays these out into pages whose texts are compared with an
 * expected list. Build adds to what the document already holds, so a caller who wants a fresh
 * report calls Clear first. The pages can be read only after Draw.
 */
#include "uReadingBlowsReport.h"

#include "sxmetafile.h"
#include "uspirometryblows.h"
#include "uspirometrytimeline.h"
#include "vornreportcommands.h"
#include "vornreporttables.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// The number of points comes from ys, so xs must be at least as long.
std::unique_ptr<TSpirometryGraphContainer> Curve(std::vector<Single> xs, std::vector<Single> ys)
{
    auto curve = std::make_unique<TSpirometryGraphXY>();
    curve->SetCount(int(ys.size()));
    for (int i = 0; i < int(ys.size()); ++i) {
        curve->SetX(i, xs[size_t(i)]);
        curve->SetY(i, ys[size_t(i)]);
    }
    return TSpirometryGraphContainer::CreateWithGraph(std::move(curve));
}

// A reading with a blow per row of values (PEF, FEV1, FEV3, FEV6, FVC, FEF25, FEF50, FEF75, FEF2575,
// PIF); with curves, every blow has a flow-volume loop and a volume-time curve.
struct TBlowsReading {
    TBlowsReading(const std::vector<std::vector<Single>>& blows, bool curves)
    {
        const std::vector<quint8> measureSlots = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
        for (const std::vector<Single>& values : blows) {
            // Value i is passed with slot i, so a row must keep the order of the ten measures. The
            // first curve rises to the blow's own PEF, values[0], and falls back to zero. Without
            // curves both graphs are null, which the report must take as no picture to draw.
            Container.GetReading()->AddBlow(T3SYes, values, measureSlots,
                                            curves ? Curve({0, 1, 3.2f}, {0, values[0], 0}) : nullptr,
                                            curves ? Curve({0, 0.02f, 0.1f}, {0, 2.5f, 3.2f}) : nullptr);
        }
    }
    const TSpirometryReadingReadOnly& Reading() const { return *Container.GetReading(); }
    TSpirometryReadingContainer Container;
};

// The canvas is built on the metafile and the report on the canvas, so the members must stay
// declared in this order. The 210 by 210 given to the report is the size expected of each curve
// picture.
struct TBlowsBox {
    TBlowsBox()
        : Metafile(std::make_shared<TMetafile>(10, 10)), Canvas(Metafile, TestReferenceDevice()),
          Report(&Canvas, 210, 210)
    {
    }
    // The texts of the laid-out pages, in order.
    QStringList DrawnTexts()
    {
        // Draw creates the drawer and its pages, so it must come before GetDrawer is used; after
        // Clear the drawer is null.
        Report.Draw();
        QStringList texts;
        for (int i = 0; i < Report.GetDrawer()->GetPageCount(); ++i)
            texts << Report.GetDrawer()->GetPage(i)->GetMetafile()->Texts();
        return texts;
    }
    int Tables()
    {
        int tables = 0;
        for (int i = 0; i < Report.GetDocument().GetCount(); ++i)
            tables += dynamic_cast<TVornReportTableObject*>(Report.GetDocument().GetItem(i)) != nullptr;
        return tables;
    }
    std::shared_ptr<TMetafile> Metafile;
    TMetafileCanvas Canvas;
    TReadingBlowsReport Report;
};

// The values test rounding as well: 4.125 and 250.5 are exact in binary and lie halfway, and are
// expected as 4.13 and 251, so halves go up and not to the even digit.
const std::vector<Single> FirstBlow = {420, 3.456f, 3.9f, 4.125f, 4.2f, 380.4f, 250.5f, 90, 210, 300};
const std::vector<Single> SecondBlow = {455, 3.5f, 4, 4.2f, 4.31f, 390, 260, 95, 215, 310};

// The values come blow by blow, ten to a blow, but the table is drawn row by row, so each row
// picks one value from every blow. For the second blow's FEV1, b is 1 and row is 1, which gives
// index 11, "3.50". Only the number of blows is used here, not their contents.
QStringList BlowsTable(const std::vector<std::vector<Single>>& blows, const QStringList& values)
{
    QStringList texts = {"Reading"};
    for (size_t b = 0; b < blows.size(); ++b)
        texts << QString::number(b + 1);
    const QStringList names = {"PEF",   "FEV1",  "FEV3",  "FEV6",    "FVC",
                               "FEF25", "FEF50", "FEF75", "FEF2575", "PIF"};
    for (int row = 0; row < 10; ++row) {
        texts << names[row];
        for (size_t b = 0; b < blows.size(); ++b)
            texts << values[int(b) * 10 + row];
    }
    return texts;
}
} // namespace

TEST(ReadingBlowsReport, TheTableHoldsEveryBlowsValuesInTheReadingTypesFormats)
{
    TBlowsBox box;
    const TBlowsReading reading({FirstBlow, SecondBlow}, false);
    box.Report.Build(reading.Reading());
    // Without curve data only the two spacing commands and the table.
    EXPECT_EQ(box.Report.GetDocument().GetCount(), 3);
    EXPECT_EQ(box.Tables(), 1);
    EXPECT_EQ(box.Report.GetFlowVolumeGraphs().GetCount(), 0);
    EXPECT_EQ(box.Report.GetVolumeTimeGraphs().GetCount(), 0);
    // The whole list is compared, so any extra text on the pages fails the test too.
    EXPECT_EQ(box.DrawnTexts(),
              BlowsTable({FirstBlow, SecondBlow},
                         {"420", "3.46", "3.90", "4.13", "4.20", "380", "251", "90", "210", "300", // first
                          "455", "3.50", "4.00", "4.20", "4.31", "390", "260", "95", "215", "310"}));
}

TEST(ReadingBlowsReport, CurvesComeBeforeTheTableWhenTheBlowsHaveThem)
{
    TBlowsBox box;
    const TBlowsReading reading({FirstBlow}, true);
    box.Report.Build(reading.Reading());
    ASSERT_EQ(box.Report.GetFlowVolumeGraphs().GetCount(), 1);
    ASSERT_EQ(box.Report.GetVolumeTimeGraphs().GetCount(), 1);
    for (const TMetafileGraphList* list :
         {&box.Report.GetFlowVolumeGraphs(), &box.Report.GetVolumeTimeGraphs()}) {
        const TMetafile& picture = *list->GetMetafileGraph(0)->GetMetafile();
        EXPECT_EQ(picture.GetWidth(), 210);
        EXPECT_EQ(picture.GetHeight(), 210);
    }
    const QStringList texts = box.DrawnTexts();
    ASSERT_GE(texts.size(), 4);
    EXPECT_EQ(texts.indexOf("Flow (litres / minute)") < texts.indexOf("Time (seconds)"), true);
    EXPECT_LT(texts.indexOf("Time (seconds)"), texts.indexOf("Reading"));
    EXPECT_EQ(
        texts.mid(texts.indexOf("Reading")),
        BlowsTable({FirstBlow}, {"420", "3.46", "3.90", "4.13", "4.20", "380", "251", "90", "210", "300"}));
}

TEST(ReadingBlowsReport, BuildAppendsUntilTheCallerClears)
{
    const TBlowsReading noBlows({}, false);
    const TBlowsReading first({FirstBlow}, false);
    const TBlowsReading second({SecondBlow}, true);
    const QStringList secondTable =
        BlowsTable({SecondBlow}, {"455", "3.50", "4.00", "4.20", "4.31", "390", "260", "95", "215", "310"});

    TBlowsBox box;
    // A reading without blows adds nothing at all, not even the spacing commands, and drawing the
    // empty document gives no pages.
    box.Report.Build(noBlows.Reading());
    EXPECT_EQ(box.Report.GetDocument().GetCount(), 0);
    box.Report.Draw();
    EXPECT_EQ(box.Report.GetDrawer()->GetPageCount(), 0);

    box.Report.Clear();
    box.Report.Build(first.Reading());
    box.Report.Build(second.Reading());
    EXPECT_EQ(box.Tables(), 2);
    const QStringList both = box.DrawnTexts();
    EXPECT_EQ(both.count("Reading"), 2);
    EXPECT_TRUE(both.contains("3.46"));
    // The second reading has curves, whose texts stand between the two tables, so the comparison
    // starts at the last "Reading".
    EXPECT_EQ(both.mid(both.lastIndexOf("Reading")), secondTable);

    // Clear must drop the drawer and the graph lists along with the document; otherwise pages or
    // pictures of the earlier readings would outlive it.
    box.Report.Clear();
    EXPECT_EQ(box.Report.GetDrawer(), nullptr);
    EXPECT_EQ(box.Report.GetFlowVolumeGraphs().GetCount(), 0);
    box.Report.Build(second.Reading());
    const QStringList only = box.DrawnTexts();
    EXPECT_EQ(only.count("Reading"), 1);
    EXPECT_EQ(only.mid(only.indexOf("Reading")), secondTable);
}
