/*
 * Checks how report tables and list containers are built, measured and drawn. Typically a test
 * gathers cells in a table former or a plain vector, turns them into an object in a document, and
 * lays that out on printer pages through TPrinted. Results are read from the measures kept by the
 * table or list, from the Parts strings in which test cells record where they were drawn, and from
 * the metafile dump of a page. Cells are handed over by unique_ptr, so a raw pointer kept for
 * inspection is good only while the new owner lives.
 */
#include "vornreportcommands.h"
#include "vornreportcontainers.h"
#include "vornreportdrawingobjects.h"
#include "vornreporttables.h"

#include "reporttestcells.h"
#include "sxrendertools.h"

#include <gtest/gtest.h>

namespace
{
using TFormerCell = std::unique_ptr<TVornReportTableFormerCell>;

// Wraps a test cell of fixed pixel size for use in a table. The raw pointer goes to made before
// the cell is moved away; it does not own the cell, so it must not be used after the table that
// received the cell is gone.
TFormerCell Box(int width, int height, int columnSpan = 1, int rowSpan = 1, TTestCell** made = nullptr,
                std::unique_ptr<TVornReportCommandObject> command = nullptr, quint8 flags = 0)
{
    auto cell = std::make_unique<TTestCell>(width, height);
    if (made)
        *made = cell.get();
    return MakeTableFormerCell(std::move(cell), -1, columnSpan, rowSpan, std::move(command), flags, false,
                               false);
}

// Makes a cell whose width is a value of the given size type, such as a percentage of its column,
// while its height is plain pixels. It lets a test see how the table resolves the width without
// any content of its own having a say.
TFormerCell Sized(quint8 widthType, qint32 widthValue, int height)
{
    return MakeTableFormerCell(
        std::make_unique<TVornReportNoNaturalSizeCell>(widthType, widthValue, cmtPixels, height), -1, 1, 1,
        nullptr, 0, false, false);
}

// Lays a document out on printer pages and reports the first error.
struct TPrinted {
    explicit TPrinted(int width = 1000, int height = 1000, int dpi = 96) : Drawer(width, height, dpi)
    {
        // The sink is set in the constructor body because Errors is declared after Drawer and does
        // not exist yet while Drawer is being initialised. It captures this, so a TPrinted must
        // stay where it was made: a copied or moved one would still report into the old object.
        // Every message is appended, and tests expect the list to stay empty.
        Drawer.SetErrorSink([this](const QString& m) { Errors << m; });
    }
    void Lay(TVornReportDocument& document, TVornReportStyle& style) { Drawer.DrawFinal(document, style); }
    void Lay(TVornReportDocument& document) { Lay(document, Plain); }
    QStringList Dump(int column, int row) const
    {
        // Asking for a page that was not made, or one without a metafile, gives an empty list
        // instead of a crash, so the comparison in the test fails with a readable message.
        TVornReportPage* page = Drawer.GetPageAt(column, row);
        return page && page->GetMetafile() ? page->GetMetafile()->Dump() : QStringList();
    }
    TTestPrinterDrawer Drawer;
    TVornReportStyle Plain;
    QStringList Errors;
};

// Keeps the lines that start with one of the prefixes, in their original order. Order matters to
// the callers, which compare drawing sequences or take the last line before a given one.
QStringList Only(const QStringList& lines, const QStringList& prefixes)
{
    QStringList kept;
    for (const QString& line : lines) {
        for (const QString& prefix : prefixes) {
            if (line.startsWith(prefix)) {
                kept << line;
                // Stops at the first match, so a line that fits two prefixes is kept once.
                break;
            }
        }
    }
    return kept;
}
} // namespace

TEST(ReportTableFormer, RefusalsLeaveThePositionAndTheCellAsTheyWere)
{
    TVornReportTableFormer former;
    EXPECT_EQ(
        RaisedMessage([&] {
            std::vector<TFormerCell> three;
            for (int i = 0; i < 3; ++i)
                three.push_back(Box(1, 1));
            // Four cells are needed for 2 by 2 and three are given. The row count checked below is
            // still 0, so the number is checked before the former is resized.
            former.setValues(2, 2, std::move(three));
        }),
        "Exception: TVornReportTableCells.setValues: Not enough table cells. Rows: 2, Columns: 2, Cells: 3");
    EXPECT_EQ(former.GetRowCount(), 0);

    former.SetRowCount(1);
    former.SetColumnCount(2);
    EXPECT_EQ(RaisedMessage([&] {
                  std::vector<TFormerCell> one;
                  one.push_back(Box(1, 1));
                  former.AddRow(std::move(one));
              }),
              "Exception: TVornReportTableCells.AddRow: Wrong number of cells, Columns 2, Cells 1");

    TFormerCell right = Box(1, 1);
    TVornReportTableFormerCell* kept = right.get();
    // Position 0,1 is filled before the cell with column span 2 goes to 0,0. In the other order
    // this call would be refused, because 0,1 would already be spanned.
    former.setCell(0, 1, right);
    former.setCell(0, 0, Box(2, 1, 2)); // allowed here; AddTable finds the clash
    TFormerCell other = Box(3, 3);
    // The wording depends on what the spanned position holds: "Cannot set" while a cell is there,
    // "Cannot add" once it is empty. In both cases the former and the caller's pointer stay
    // unchanged, so the caller can still place the cell elsewhere.
    EXPECT_EQ(RaisedMessage([&] { former.setCell(0, 1, other); }),
              "Exception: TVornReportTableCells.setCell: Cannot set the cell here, this position is spanned, "
              "Row 0, Column 1");
    EXPECT_EQ(former.GetCell(0, 1), kept);
    ASSERT_NE(other, nullptr); // still the caller's
    // Passing null clears a position, and this is accepted even where the position is spanned.
    former.setCell(0, 1, nullptr);
    EXPECT_EQ(RaisedMessage([&] { former.setCell(0, 1, other); }),
              "Exception: TVornReportTableCells.setCell: Cannot add a cell here, this position is spanned, "
              "Row 0, Column 1");
    EXPECT_EQ(former.GetCell(0, 1), nullptr);
    EXPECT_NE(other, nullptr);
    // Range errors name the column first and the row second, so row 5, column 1 reads "1, 5". The
    // span messages above give the row first.
    EXPECT_EQ(RaisedMessage([&] { former.GetCell(5, 1); }),
              "ERangeError: TVornReportTableCells: Out of bounds: 1, 5");
    EXPECT_EQ(RaisedMessage([&] { former.SetColumnFlag(2, true); }),
              "ERangeError: TVornReportTableCells: Out of bounds: 2, 0");
}

TEST(ReportTableFormer, SpansThatFollowGrowAndShrinkWithTheTable)
{
    TVornReportTableFormer former;
    former.SetColumnCount(2);
    std::vector<TFormerCell> first;
    first.push_back(Box(1, 1));
    first.push_back(Box(1, 1));
    former.AddRow(std::move(first));
    former.AppendRowCell(22, true); // row 1: a rule over both columns that follows them
    ASSERT_NE(former.GetCell(1, 0), nullptr);
    EXPECT_EQ(former.GetCell(1, 0)->ColSpan, 2);
    EXPECT_EQ(former.GetCell(1, 0)->CellFlags, 12);

    // Inserting at column 1 falls inside the span of the rule in row 1, so that rule grows from 2
    // to 3 columns. The new cell starts in row 0 and takes the current row count, 2, as its row
    // span.
    former.InsertColumnCell(23, 1, true); // the rule reaches over the new column and grows
    EXPECT_EQ(former.GetColumnCount(), 3);
    EXPECT_EQ(former.GetCell(1, 0)->ColSpan, 3);
    EXPECT_EQ(former.GetCell(0, 1)->RowSpan, 2);
    EXPECT_EQ(former.GetCell(0, 1)->CellFlags, 10);
    EXPECT_NE(former.GetCell(0, 2), nullptr); // the old second column moved right
    EXPECT_FALSE(former.GetColumnFlag(1));

    // The two rules differ in their last argument. The one in row 1 was added with true and
    // follows the column count; this one, in row 2, takes the 3 columns there are now and keeps
    // that span. The cell in column 1 was also added with true, so its row span goes from 2 to 3.
    former.AppendRowCell(22, false); // a new row: the rule down column 1 follows the rows
    EXPECT_EQ(former.GetCell(0, 1)->RowSpan, 3);
    former.SetColumnCount(1); // removed columns free their cells; following spans shrink
    EXPECT_EQ(former.GetCell(1, 0)->ColSpan, 1);
    EXPECT_EQ(former.GetCell(2, 0)->ColSpan, 3); // this one does not follow
    former.SetRowCount(-1);                      // ignored
    EXPECT_EQ(former.GetRowCount(), 3);
}

TEST(ReportTables, AddTableChecksPositionsInRowOrder)
{
    struct Case {
        const char* what;
        std::function<void(TVornReportTableFormer&)> build;
        QString expected;
    };
    // Returns a function that only sizes the former, so a case can use it whole or call it first
    // and then set cells. Rows and columns are captured by value because the returned function
    // outlives this call.
    auto grid = [](int rows, int columns) {
        return [=](TVornReportTableFormer& f) {
            f.SetRowCount(rows);
            f.SetColumnCount(columns);
        };
    };
    const Case cases[] = {
        {"no rows", grid(0, 2), "EBadlyFormedTable: AddTable: 0 rows specified"},
        {"no columns", grid(2, 0), "EBadlyFormedTable: AddTable: 0 columns specified"},
        {"spanned cell",
         [&](TVornReportTableFormer& f) {
             grid(2, 2)(f);
             // The covered cell has to be set first: once 0,0 spans two columns, setCell refuses
             // 0,1 and the clash could not be built. AddTable finds it at row 0, column 1 and
             // reports it counted from 1, as "Row 1, Column 2".
             f.setCell(0, 1, Box(1, 1));
             f.setCell(0, 0, Box(1, 1, 2));
             f.setCell(1, 0, Box(1, 1));
             f.setCell(1, 1, Box(1, 1));
         },
         "EBadlyFormedTable: Cell at spanned position in table. Row 1, Column 2 in table ."},
        {"row span",
         [&](TVornReportTableFormer& f) {
             grid(2, 1)(f);
             f.setCell(0, 0, Box(1, 1, 1, 3));
         },
         "EVornReportException: Invalid RowSpan value in table \"\" at row 0, column 0, of 3 which goes "
         "beyond "
         "the number of available rows (2)"},
        {"column span",
         [&](TVornReportTableFormer& f) {
             grid(2, 2)(f);
             f.setCell(0, 0, Box(1, 1));
             f.setCell(0, 1, Box(1, 1));
             // Position 1,1 is also left empty here, yet the span is what gets reported: the check
             // reaches 1,0 first and finds that 3 columns do not fit in 2. Unlike the messages for
             // spanned and missing cells, the span messages count rows and columns from 0.
             f.setCell(1, 0, Box(1, 1, 3));
         },
         "EVornReportException: Invalid ColSpan value in table \"\" at row 1, column 0, of 3 which goes "
         "beyond "
         "the number of available columns (2)"},
        {"hole",
         [&](TVornReportTableFormer& f) {
             grid(2, 2)(f);
             f.setCell(0, 0, Box(1, 1));
             f.setCell(0, 1, Box(1, 1));
             f.setCell(1, 0, Box(1, 1));
         },
         "EBadlyFormedTable: Cell not specified in table. Row 2, Column 2 in table ."},
    };
    for (const Case& c : cases) {
        TVornReportTableFormer former;
        c.build(former);
        EXPECT_EQ(RaisedMessage([&] { AddTable("Named", former); }), c.expected) << c.what;
        // A refused former keeps its cells (they are freed with it, once).
        if (former.GetRowCount() > 0 && former.GetColumnCount() > 0 && former.GetCell(0, 0))
            EXPECT_NE(former.GetCell(0, 0)->Cell, nullptr) << c.what;
    }

    TVornReportDocument document;
    std::vector<TFormerCell> three;
    for (int i = 0; i < 3; ++i)
        three.push_back(Box(1, 1));
    // Three cells cannot fill 2 by 2. The refusal has to come before anything is added, since a
    // half-built table left in the document would be laid out with it.
    EXPECT_EQ(RaisedMessage([&] {
                  AddTableFromCells("", document, 0, 0, 2, 2, 0, 0, {}, {}, false, false, std::move(three));
              }),
              "EBadlyFormedTable: Number of cells passed differs from number of cells in table.");
    EXPECT_EQ(document.GetCount(), 0);
}

TEST(ReportTables, LayoutPassesSpanningCellsAndPageGaps)
{
    {
        TPrinted printed;
        TVornReportDocument document;
        std::vector<TFormerCell> one;
        one.push_back(Box(50, 20));
        TVornReportTableObject* table =
            AddTableFromCells("", document, 0, 0, 1, 1, 0, 0, {}, {}, false, false, std::move(one));
        printed.Lay(document);
        // Even a single cell takes two passes before the table's measures are accepted.
        EXPECT_EQ(table->GetTableCell().GetPassCount(), 2);
        EXPECT_EQ(table->GetTableCell().GetContentWidth(printed.Drawer.StartPosition()), 50);
    }
    {
        TPrinted printed;
        TVornReportDocument document;
        TTestCell* third = nullptr;
        std::vector<TFormerCell> cells;
        cells.push_back(Box(20, 10));
        cells.push_back(Box(30, 10));
        cells.push_back(Box(40, 10, 1, 1, &third));
        // The spanning cell needs 150 pixels while the columns have 20 + 30 + 40 = 90. The missing
        // 60 goes to the last column, making it 100 wide; the third cell keeps its own 40 and
        // starts at 20 + 30 = 50.
        cells.push_back(Box(150, 10, 3));
        // Positions covered by the span still need an entry, so null cells bring the vector to the
        // 2 * 3 = 6 that AddTableFromCells requires.
        cells.push_back(nullptr);
        cells.push_back(nullptr);
        TVornReportTableObject* table =
            AddTableFromCells("", document, 0, 0, 2, 3, 0, 0, {}, {}, false, false, std::move(cells));
        printed.Lay(document);
        ASSERT_TRUE(printed.Errors.isEmpty()) << printed.Errors.join(";").toStdString();
        const TVornReportTableCell& t = table->GetTableCell();
        EXPECT_EQ(QList<int>({t.GetColumnWidth(0), t.GetColumnWidth(1), t.GetColumnWidth(2)}),
                  QList<int>({20, 30, 100}));
        EXPECT_EQ(third->Parts, QStringList{"0,0 50,0 40x10 +0,+0"});
    }
    // A row that does not fit below y > 0 starts on the next page unless it may split.
    for (const bool maySplit : {false, true}) {
        TPrinted printed;
        TVornReportDocument document;
        // Pushes the table down to y = 950 on a page 1000 high. Row 0 ends at 980, and the 20
        // pixels left cannot take the 40 of row 1. A row that may not split therefore gets a gap
        // of 20; one that may split gets none, and its cell moves by itself.
        document.Add(MakeDisplayObject(std::make_unique<TTestCell>(10, 950), 0, 0));
        TTestCell* second = nullptr;
        std::vector<TFormerCell> cells;
        cells.push_back(Box(50, 30));
        cells.push_back(Box(50, 40, 1, 1, &second));
        TVornReportTableObject* table = AddTableFromCells("", document, 0, 0, 2, 1, 0, 0, {false, maySplit},
                                                          {}, true, true, std::move(cells));
        printed.Lay(document);
        TVornReportTableCell& t = table->GetTableCell();
        EXPECT_EQ(t.GetRowGap(0), 0) << maySplit;
        EXPECT_EQ(t.GetRowGap(1), maySplit ? 0 : 20) << maySplit;
        // 30 + 20 + 41 (the cell, which cannot split, starts 1 pixel into the next page), or 30 + 61 when the
        // row may split and the cell jumps by itself.
        EXPECT_EQ(t.GetContentHeight(printed.Drawer.StartPosition().Moved(0, 950)), 91);
        EXPECT_TRUE(second->Parts.first().startsWith("0,1")) << second->Parts.first().toStdString();
    }
}

TEST(ReportTables, TableSizeTypesResolveAgainstTheTable)
{
    struct Case {
        const char* what;
        std::function<std::vector<TFormerCell>()> cells;
        int rows, columns;
        QList<int> widths;
    };
    // Cases hold functions rather than cells, because unique_ptr cells cannot be copied out of an
    // initializer list. For type 4, half of the 200 pixel column is 100, so the column stays at
    // 200. For type 5, the page is 1000 wide and the first column takes 100, which leaves 900.
    const Case cases[] = {
        {"type 4: half the column, not widening it",
         [] {
             std::vector<TFormerCell> c;
             c.push_back(Box(200, 10));
             c.push_back(Sized(cmtPercentOfColumnShare, 50, 10));
             return c;
         },
         2,
         1,
         {200}},
        {"type 5: the room right of the table",
         [] {
             std::vector<TFormerCell> c;
             c.push_back(Box(100, 10));
             c.push_back(Sized(cmtPercentOfRoomRightOfTable, 100, 10));
             return c;
         },
         1,
         2,
         {100, 900}},
    };
    for (const Case& c : cases) {
        TPrinted printed;
        TVornReportDocument document;
        TVornReportTableObject* table =
            AddTableFromCells("", document, 0, 0, c.rows, c.columns, 0, 0, {}, {}, false, false, c.cells());
        printed.Lay(document);
        ASSERT_TRUE(printed.Errors.isEmpty()) << c.what << printed.Errors.join(";").toStdString();
        QList<int> widths;
        for (int i = 0; i < c.columns; ++i)
            widths << table->GetTableCell().GetColumnWidth(i);
        EXPECT_EQ(widths, c.widths) << c.what;
    }
    // Type 7: the shortfall of the cell's row against the widest row, 200 - 100 (its row without it).
    TPrinted printed;
    TVornReportDocument document;
    std::vector<TFormerCell> cells;
    cells.push_back(Box(100, 10));
    cells.push_back(Box(100, 10));
    // This cell is narrower than its column, which row 0 makes 100 wide. The shortfall is counted
    // from column widths, not from the cell's own 60, so the last cell gets 200 - 100 = 100 and
    // not 140.
    cells.push_back(Box(60, 10));
    cells.push_back(Sized(cmtPercentOfRowShortfall, 100, 10));
    TVornReportTableObject* table =
        AddTableFromCells("", document, 0, 0, 2, 2, 0, 0, {}, {}, false, false, std::move(cells));
    printed.Lay(document);
    EXPECT_EQ(table->GetTableCell().GetData(1, 1).ContentWidth, 100);
}

TEST(ReportTables, CellFlagsFillAndStretch)
{
    struct Case {
        quint8 flags;
        QStringList drawn; // brushes and rectangles of the first cell, in order
    };
    // Cell A: 40 x 10 with 20 px left and 10 px top spacing in a 60 x 50 cell area (B makes the row 50 high).
    const Case cases[] = {
        {tcfFillCell, {"Rectangle 0 0 60 50", "Rectangle 20 10 60 20"}},
        {tcfFillContent, {"Rectangle 20 10 60 20", "Rectangle 20 10 60 20"}},
        {tcfFillSpacings, {"Rectangle 0 0 60 20", "Rectangle 20 10 60 20"}},
        {tcfStretchWidth | tcfStretchHeight, {"Rectangle 20 10 60 50"}},
        {tcfClearBrushContent, {"Brush clear", "Rectangle 20 10 60 20", "Brush solid $969696"}},
    };
    for (const Case& c : cases) {
        TPrinted printed;
        TVornReportStyleDefault style;
        TVornReportDocument document;
        std::vector<std::unique_ptr<TVornReportCommandObject>> commands;
        commands.push_back(MakeStyleCommand(21)); // solid grey, no spacings
        // Spacings are in tenths of a millimetre: at 96 dpi, 5.3 mm gives 20 pixels on the left
        // and 2.7 mm gives 10 on top. The command comes after the style command, whose style has
        // no spacings.
        commands.push_back(MakeSpacingsCommand(53, 0, 27, 0, true, true, false, false));
        std::vector<TFormerCell> cells;
        cells.push_back(Box(40, 10, 1, 1, nullptr, MakeListOfCommands(std::move(commands)), c.flags));
        // Cell B is 50 high and sets the row height, leaving room below cell A so that filling the
        // cell, its content and its spacings give different rectangles. It starts at x = 60, which
        // marks where the dump of cell A ends.
        cells.push_back(
            MakeTableFormerCell(std::make_unique<TTestCell>(10, 50), 21, 1, 1, nullptr, 0, false, false));
        AddTableFromCells("", document, 0, 0, 1, 2, 0, 0, {}, {}, false, false, std::move(cells));
        printed.Lay(document, style);
        ASSERT_TRUE(printed.Errors.isEmpty()) << printed.Errors.join(";").toStdString();
        QStringList drawn = Only(printed.Dump(0, 0), {"Rectangle", "Brush"});
        // Up to the second cell's own rectangle.
        drawn = drawn.mid(0, drawn.indexOf("Rectangle 60 0 70 50"));
        drawn.removeAll("Brush solid $969696"); // the style selected again before the cell
        if (c.flags & tcfClearBrushContent)
            drawn << "Brush solid $969696";
        EXPECT_EQ(drawn, c.drawn) << int(c.flags);
    }
}

TEST(ReportTables, ARuleRowIsAGreyBarAcrossTheTable)
{
    TPrinted printed(4000, 6000, 600);
    TVornReportStyleDefault style;
    TVornReportTableFormer former;
    former.SetColumnCount(2);
    std::vector<TFormerCell> row;
    row.push_back(Box(500, 100));
    row.push_back(Box(700, 100));
    former.AddRow(std::move(row));
    former.AppendRowCell(22, true);
    TVornReportDocument document;
    AddTableObject("", document, 0, 0, former);
    printed.Lay(document, style);
    ASSERT_TRUE(printed.Errors.isEmpty()) << printed.Errors.join(";").toStdString();
    const QStringList dump = printed.Dump(0, 0);
    const int bar = dump.indexOf("Rectangle 0 100 1200 107"); // 0.3 mm at 600 dpi: 7 pixels
    // Stops the test when the bar is missing: indexOf would give -1, and mid(0, -1) returns the
    // whole list, so the checks below would look at the wrong pen and brush.
    ASSERT_GE(bar, 0) << dump.join("\n").toStdString();
    // The last pen and brush lines before the bar are the ones in force when it is drawn, so
    // outline and fill are both checked to be the same grey.
    EXPECT_EQ(Only(dump.mid(0, bar), {"Pen"}).last(), "Pen solid 1 $969696");
    EXPECT_EQ(Only(dump.mid(0, bar), {"Brush"}).last(), "Brush solid $969696");
    printed.Drawer.GetPageAt(0, 0)->GetMetafile()->SaveToPng(ArtifactPath("table-rule-row.png"), 0.25);
}

TEST(ReportTables, AHeaderStaysWithTheFirstRows)
{
    // The header would start at 900 and needs 40, and three rows need 90 more: 1030 on a page 1000
    // high. With KeepWithRows at 3 the layout starts again once, with the header at the top of the
    // next page and the rows at 40, 70 and 100. With 0 the header stays at 900 and only the third
    // row is required to be on the next page.
    for (const int keepWithRows : {3, 0}) {
        TPrinted printed(700, 1000);
        TVornReportDocument document;
        document.Add(MakeDisplayObject(std::make_unique<TTestCell>(600, 900), 0, 0));
        TVornReportTableFormer former;
        former.SetColumnCount(3);
        std::vector<TTestCell*> first;
        for (int r = 0; r < 60; ++r) {
            std::vector<TFormerCell> row;
            for (int c = 0; c < 3; ++c) {
                TTestCell* made = nullptr;
                row.push_back(Box(150 + 50 * c, 30, 1, 1, &made));
                if (c == 0 && r < 3)
                    first.push_back(made);
            }
            former.AddRow(std::move(row));
        }
        former.KeepWithRows = keepWithRows;
        former.SplitAcross = former.SplitDown = true;
        TVornReportTableObject* table = AddTableObject("", document, 0, 0, former);
        auto heading = std::make_unique<TTestCell>(300, 40);
        TTestCell* header = heading.get();
        table->AddHeaderObject(std::move(heading), 0, 0);
        printed.Lay(document);
        ASSERT_TRUE(printed.Errors.isEmpty()) << printed.Errors.join(";").toStdString();
        if (keepWithRows == 3) {
            EXPECT_EQ(table->GetRestarts(), 1);
            EXPECT_EQ(header->Parts, QStringList{"0,1 0,0 300x40 +0,+0"});
            EXPECT_EQ(first[0]->Parts, QStringList{"0,1 0,40 150x30 +0,+0"});
            EXPECT_EQ(first[2]->Parts, QStringList{"0,1 0,100 150x30 +0,+0"});
            // The header and 60 rows take 40 + 60 * 30 = 1840 pixels, so starting at the top of
            // the second page they fill it and run on to a third.
            EXPECT_EQ(printed.Drawer.GetPageCount(), 3);
            for (int i = 0; i < printed.Drawer.GetPageCount(); ++i)
                printed.Drawer.GetPage(i)->GetMetafile()->SaveToPng(
                    ArtifactPath(QStringLiteral("table-header-page-%1.png").arg(i)), 0.5);
        } else {
            EXPECT_EQ(header->Parts, QStringList{"0,0 0,900 300x40 +0,+0"}); // left alone at the foot
            EXPECT_TRUE(first[2]->Parts.first().startsWith("0,1"));
        }
    }
}

TEST(ReportTables, AHeaderStaysWithTheFirstColumns)
{
    TPrinted printed(1000, 1000);
    TVornReportDocument document;
    document.Add(MakeDisplayObject(std::make_unique<TTestCell>(850, 50), 0, 0));
    TVornReportTableFormer former;
    former.SetColumnCount(4);
    std::vector<TFormerCell> row;
    TTestCell* second = nullptr;
    for (int c = 0; c < 4; ++c)
        row.push_back(Box(100, 20, 1, 1, c == 1 ? &second : nullptr));
    former.AddRow(std::move(row));
    // The header stands left of the columns, so it and two columns need 60 + 200 = 260 pixels
    // where only 150 are left. On the next page the columns start at 60 and 160, which is where
    // the second cell is expected.
    former.KeepWithColumns = 2;
    former.SplitAcross = true;
    TVornReportTableObject* table = AddTableObject("", document, 1, 0, former);
    auto heading = std::make_unique<TTestCell>(60, 30);
    TTestCell* header = heading.get();
    table->AddHeaderObject(std::move(heading), 1, 0);
    printed.Lay(document);
    ASSERT_TRUE(printed.Errors.isEmpty()) << printed.Errors.join(";").toStdString();
    // At x = 850 the first two columns would end on the next page: the header moves there with them.
    EXPECT_EQ(table->GetRestarts(), 1);
    EXPECT_EQ(header->Parts, QStringList{"1,0 0,0 60x30 +0,+0"});
    EXPECT_EQ(second->Parts, QStringList{"1,0 160,0 100x20 +0,+0"});
}

TEST(ReportContainers, ListsMeasureTheirContentsAtOffsets)
{
    struct Case {
        const char* what;
        std::function<std::unique_ptr<TVornReportCell>(TVornReportObjects)> make;
        QSize content;
        QString secondAt; // where the second object was drawn
    };
    // The two objects are 100 by 20 and 200 by 30. Side by side they take 300 by 30, stacked 200
    // by 50. An arranged list starts a new line when the next object does not fit: 300 exceeds
    // 250, so the second goes to y = 20. The content width is then the given one, even at 150,
    // where the second object is wider than the list.
    const Case cases[] = {
        {"horizontal", [](TVornReportObjects o) { return MakeHorizontalList(false, false, std::move(o)); },
         QSize(300, 30), "0,0 100,0"},
        {"vertical", [](TVornReportObjects o) { return MakeVerticalList(false, false, std::move(o)); },
         QSize(200, 50), "0,0 0,20"},
        {"arranged in 250",
         [](TVornReportObjects o) {
             return MakeArrangeHorizontal(cmtPixels, 250, false, false, std::move(o));
         },
         QSize(250, 50), "0,0 0,20"},
        {"arranged in 150: the wide one alone and whole",
         [](TVornReportObjects o) {
             return MakeArrangeHorizontal(cmtPixels, 150, false, false, std::move(o));
         },
         QSize(150, 50), "0,0 0,20"},
    };
    for (const Case& c : cases) {
        TPrinted printed;
        TVornReportObjects objects;
        objects.push_back(MakeDisplayObject(std::make_unique<TTestCell>(100, 20), 1, cpPageDown));
        auto second = std::make_unique<TTestCell>(200, 30);
        TTestCell* drawn = second.get();
        objects.push_back(MakeDisplayObject(std::move(second), 0, 0));
        auto display = MakeDisplayObject(c.make(std::move(objects)), 0, 0);
        TVornReportDisplayObject* list = display.get();
        TVornReportDocument document;
        document.Add(std::move(display));
        printed.Lay(document);
        ASSERT_TRUE(printed.Errors.isEmpty()) << printed.Errors.join(";").toStdString();
        EXPECT_EQ(QSize(list->GetMeasured().ContentWidth, list->GetMeasured().ContentHeight), c.content)
            << c.what;
        // Exactly one part means the object was drawn in one piece, which has to be known before
        // the first part is compared.
        ASSERT_EQ(drawn->Parts.size(), 1) << c.what;
        EXPECT_EQ(drawn->Parts.first(), c.secondAt + " 200x30 +0,+0") << c.what; // never cut
    }

    TPrinted printed;
    auto empty = MakeHorizontalList(false, false, {});
    TVornReportDrawer& d = printed.Drawer;
    // With no contents to object, each of the six size questions must answer true, and the list
    // measures 0 by 0. A false here would make an empty list hold up the layout of a table around
    // it.
    EXPECT_TRUE(empty->IsWidthResolvable(d) && empty->IsHeightResolvable(d) && empty->IsWidthTableFree(d) &&
                empty->IsHeightTableFree(d) && empty->IsWidthNotTableMinimum(d) &&
                empty->IsHeightNotTableMinimum(d));
    const TVornReportCellMeasure m = MeasureCell(*empty, printed.Drawer.StartPosition());
    EXPECT_EQ(QSize(m.ContentWidth, m.ContentHeight), QSize(0, 0));
}

// Paragraphs sized by their table (column share, room right of the table) are laid out again as they are
// drawn, within the table's final measures.
TEST(ReportTables, ParagraphsSizedByTheTableDrawTheirText)
{
    for (quint8 type : {quint8(cmtPercentOfColumnShare), quint8(cmtPercentOfRoomRightOfTable)}) {
        SCOPED_TRACE(int(type));
        TPrinted printed(600, 600);
        TVornReportDocument document;
        std::vector<TFormerCell> cells;
        // This cell alone sets the column to 200 pixels. The paragraph then gets all of that as
        // its column share, or the 600 - 200 = 400 pixels right of the table. Both are wide enough
        // for the text, so it is expected as one piece and not as two separate words.
        cells.push_back(Box(200, 10));
        cells.push_back(MakeParagraphFormerCell(QStringLiteral("two words"), 100, -1, type, 1, 1, true, true,
                                                nullptr, 0));
        AddTableFromCells("", document, 0, 0, 2, 1, 0, 0, {}, {}, false, false, std::move(cells));
        printed.Lay(document);
        ASSERT_TRUE(printed.Errors.isEmpty()) << printed.Errors.join(";").toStdString();
        EXPECT_EQ(printed.Drawer.GetPage(0)->GetMetafile()->Texts(), QStringList{"two words"});
    }
}
