/*
 * Builds tables from cells, finds the row heights and column widths, and draws them across pages.
 * Cells are gathered in a former, which tracks spans; AddTable checks it and moves the cells into
 * a table cell. That cell is arranged by repeated layout passes and drawn from the resulting
 * measures; cells sized by the table ask it back through TableSizeOfType, which relies on the
 * current row and column being set first. The table object lays it out with its header objects and
 * moves both to the next page when the first rows would be parted from them.
 */
#include "vornreporttables.h"

#include "sxformat.h"

#include <algorithm>
#include <cmath>

namespace
{
// In the default rounding mode ties go to the even number: 2.5 gives 2 and 3.5 gives 4.
int RoundHalfEven(double value)
{
    return static_cast<int>(std::nearbyint(value));
}

QString Num(int value)
{
    return QString::number(value);
}

// Each cell covers its own column from its row down over its row span and its own row from its column
// rightwards over its column span (its position counted once); beyond the grid nothing is counted.
template <class SpanAt> std::vector<std::vector<int>> CountCoverage(int rows, int columns, SpanAt spanAt)
{
    std::vector<std::vector<int>> coverage(static_cast<size_t>(rows), std::vector<int>(columns, 0));
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            int rowSpan = 0;
            int colSpan = 0;
            // A position for which spanAt returns false adds nothing, not even to its own count.
            // The former uses this for empty positions; AddTable does not.
            if (!spanAt(r, c, rowSpan, colSpan))
                continue;
            // A span of 0 or less counts as 1, and a span past the grid is cut at its edge. A cell
            // at row 0, column 0 spanning 2 by 2 adds one at (0,0), (1,0) and (0,1).
            const int lastRow = std::min(rows, r + std::max(1, rowSpan));
            for (int i = r; i < lastRow; ++i)
                ++coverage[i][c];
            // Starts one column to the right because the row loop has already counted the cell's
            // own position.
            const int lastColumn = std::min(columns, c + std::max(1, colSpan));
            for (int j = c + 1; j < lastColumn; ++j)
                ++coverage[r][j];
        }
    }
    return coverage;
}

// Keeps the drawer's table stack right while a cell of the table is measured.
class TTableOnStack
{
public:
    TTableOnStack(TVornReportDrawer& drawer, TVornReportTableCell* table) : FDrawer(drawer), FTable(table)
    {
        FDrawer.PushTableCell(FTable);
    }
    // Runs on an exception as well, so a cell that fails to measure does not leave its table on
    // the stack. The table is taken off only while it is still the current one.
    ~TTableOnStack()
    {
        if (FDrawer.getCurTableCell() == FTable)
            FDrawer.removeTableCell(FTable);
    }

private:
    TVornReportDrawer& FDrawer;
    TVornReportTableCell* FTable;
};

// Looks at the style in force at the moment of the call, so the cell's style command has to run
// before it.
bool BrushIsClear(TVornReportDrawer& drawer)
{
    return drawer.GetState().Style.Brush.style() == Qt::NoBrush;
}

void FillRectangle(const TVornReportPosition& position, int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    // A rectangle may cross page borders, so it is drawn piece by piece, each on its own page. The
    // callback receives the piece's height before its width, while Rectangle is given them the
    // other way round.
    DrawInParts(position, width, height, [](TVornReportPosition& at, int, int h, int w, int) {
        at.Page->Rectangle(at.X, at.Y, w, h);
    });
}
} // namespace

TVornReportTableFormerCell::~TVornReportTableFormerCell() = default;

// ---------------------------------------------------------------------------------------------------
// The former

TVornReportTableFormer::TVornReportTableFormer() = default;

TVornReportTableFormer::~TVornReportTableFormer() = default;

// The message names the column first and then the row, the reverse of the parameters.
void TVornReportTableFormer::CheckBounds(int row, int column) const
{
    if (row < 0 || row >= FRows || column < 0 || column >= FColumns)
        throw ERangeError(QStringLiteral("TVornReportTableCells: Out of bounds: ") + Num(column) +
                          QStringLiteral(", ") + Num(row));
}

// Must follow a change to the grid or to a span, since setCell decides from these counts whether a
// position is free. An empty position that no cell spans counts 0 here.
void TVornReportTableFormer::Recount()
{
    FCoverage = CountCoverage(FRows, FColumns, [this](int r, int c, int& rowSpan, int& colSpan) {
        const TVornReportTableFormerCell* cell = FGrid[r][c].get();
        if (!cell)
            return false;
        rowSpan = cell->RowSpan;
        colSpan = cell->ColSpan;
        return true;
    });
}

// A count that is negative or already in force is ignored. Cells in rows cut off at the end are
// destroyed.
void TVornReportTableFormer::SetRowCount(int n)
{
    if (n == FRows || n < 0)
        return;
    const int difference = n - FRows;
    for (auto& row : FGrid) {
        for (auto& cell : row) {
            if (cell && cell->RowSpanFollowsRows) {
                // A rule spanning all of 3 rows spans 5 after the count goes to 5, so it still
                // reaches the bottom of the table.
                cell->RowSpan += difference;
                // When rows are removed a following span can run out: a span of 2 loses 2 as 5
                // rows become 3. From then on it no longer follows the row count, and the coverage
                // treats it as a single row.
                if (cell->RowSpan <= 0)
                    cell->RowSpanFollowsRows = false;
            }
        }
    }
    FGrid.resize(static_cast<size_t>(n));
    // Rows just added are empty vectors and need the current number of columns before they can be
    // indexed.
    for (auto& row : FGrid)
        row.resize(static_cast<size_t>(FColumns));
    // New rows start as rows that may not split between pages.
    FRowSplits.resize(static_cast<size_t>(n), false);
    FRows = n;
    Recount();
}

// With no rows yet, only the count and the split flags change; SetRowCount later gives new rows
// this width.
void TVornReportTableFormer::SetColumnCount(int n)
{
    if (n == FColumns || n < 0)
        return;
    const int difference = n - FColumns;
    for (auto& row : FGrid) {
        for (auto& cell : row) {
            if (cell && cell->ColSpanFollowsColumns) {
                cell->ColSpan += difference;
                if (cell->ColSpan <= 0)
                    cell->ColSpanFollowsColumns = false;
            }
        }
        row.resize(static_cast<size_t>(n));
    }
    FColumnSplits.resize(static_cast<size_t>(n), false);
    FColumns = n;
    Recount();
}

void TVornReportTableFormer::setValues(int rows, int columns,
                                       std::vector<std::unique_ptr<TVornReportTableFormerCell>> cells)
{
    // Tested before the table is resized, so a short list leaves the former as it was. The product
    // is taken in 64 bits so that large counts cannot overflow. Surplus cells are accepted and
    // destroyed with the vector.
    if (qint64(cells.size()) < qint64(std::max(0, rows)) * std::max(0, columns))
        throw Exception(QStringLiteral("TVornReportTableCells.setValues: Not enough table cells. Rows: ") +
                        Num(rows) + QStringLiteral(", Columns: ") + Num(columns) +
                        QStringLiteral(", Cells: ") + Num(static_cast<int>(cells.size())));
    SetRowCount(rows);
    SetColumnCount(columns);
    // The list is read row by row: with 3 columns, cells[4] lands in row 1, column 1. Spanned
    // positions take up an entry too, which should be null.
    size_t next = 0;
    for (int r = 0; r < FRows; ++r) {
        for (int c = 0; c < FColumns; ++c)
            FGrid[r][c] = std::move(cells[next++]);
    }
    Recount();
}

// The list needs one entry per column, with null where a cell from above or from the left spans
// the position. Overlaps are not looked for here; AddTable refuses them.
void TVornReportTableFormer::AddRow(std::vector<std::unique_ptr<TVornReportTableFormerCell>> cells)
{
    if (static_cast<int>(cells.size()) != FColumns)
        throw Exception(QStringLiteral("TVornReportTableCells.AddRow: Wrong number of cells, Columns ") +
                        Num(FColumns) + QStringLiteral(", Cells ") + Num(static_cast<int>(cells.size())));
    SetRowCount(FRows + 1);
    for (int c = 0; c < FColumns; ++c)
        FGrid[FRows - 1][c] = std::move(cells[static_cast<size_t>(c)]);
    Recount();
}

// Adds a row filled by one horizontal rule. Only column 0 holds a cell, and its span covers the
// rest: with 4 columns it spans 4. Without columns the row is added empty.
void TVornReportTableFormer::AppendRowCell(int style, bool spanFollowsColumns)
{
    SetRowCount(FRows + 1);
    if (FColumns > 0)
        FGrid[FRows - 1][0] = MakeHorizontalRuleFormerCell(style, FColumns, spanFollowsColumns, false);
    Recount();
}

// Adds a column filled by one vertical rule, held in row 0 and spanning the rows present now; with
// spanFollowsRows it also grows over rows added later.
void TVornReportTableFormer::AppendColumnCell(int style, bool spanFollowsRows)
{
    SetColumnCount(FColumns + 1);
    if (FRows > 0)
        FGrid[0][FColumns - 1] = MakeVerticalRuleFormerCell(style, FRows, spanFollowsRows, false);
    Recount();
}

// The column may equal the column count, which appends. Cells from that column onwards move one to
// the right, and the rule takes the freed column from row 0 down.
void TVornReportTableFormer::InsertColumnCell(int style, int column, bool spanFollowsRows)
{
    if (column < 0 || column > FColumns)
        throw ERangeError(QStringLiteral("TVornReportTableCells: Out of bounds: ") + Num(column) +
                          QStringLiteral(", 0"));
    for (auto& row : FGrid) {
        for (int c = 0; c < column; ++c) {
            TVornReportTableFormerCell* cell = row[c].get();
            // Only a following span that crosses the insertion point grows. A cell in column 0
            // spanning 4 becomes 5 when column 2 is inserted, but stays at 4 when the new column
            // is column 4, just past its end. SetColumnCount, in contrast, widens followers
            // wherever they end.
            if (cell && cell->ColSpanFollowsColumns && c + cell->ColSpan > column)
                ++cell->ColSpan;
        }
        row.insert(row.begin() + column, nullptr);
    }
    FColumnSplits.insert(FColumnSplits.begin() + column, false);
    ++FColumns;
    if (FRows > 0)
        FGrid[0][column] = MakeVerticalRuleFormerCell(style, FRows, spanFollowsRows, false);
    Recount();
}

// A refused cell stays with the caller, because it is moved only after the checks. Passing null
// empties the position without the span checks.
void TVornReportTableFormer::setCell(int row, int column, std::unique_ptr<TVornReportTableFormerCell>&& cell)
{
    CheckBounds(row, column);
    if (cell) {
        // A held cell accounts for one count at its own position, so 2 or more means another cell
        // spans it. At an empty position a count of 1 already means that.
        const bool held = FGrid[row][column] != nullptr;
        const int coverage = FCoverage[row][column];
        if (!held && coverage >= 1)
            throw Exception(
                QStringLiteral("TVornReportTableCells.setCell: Cannot add a cell here, this position is "
                               "spanned, Row ") +
                Num(row) + QStringLiteral(", Column ") + Num(column));
        if (held && coverage >= 2)
            throw Exception(
                QStringLiteral("TVornReportTableCells.setCell: Cannot set the cell here, this position is "
                               "spanned, Row ") +
                Num(row) + QStringLiteral(", Column ") + Num(column));
    }
    FGrid[row][column] = std::move(cell);
    Recount();
}

// The former keeps ownership; the result is null where no cell was set, as at spanned positions.
TVornReportTableFormerCell* TVornReportTableFormer::GetCell(int row, int column) const
{
    CheckBounds(row, column);
    return FGrid[row][column].get();
}

int TVornReportTableFormer::GetCoverage(int row, int column) const
{
    CheckBounds(row, column);
    return FCoverage[row][column];
}

// Reading a row flag checks column 0 too, so it raises in a table without columns, while
// SetRowFlag checks the row alone. The column flags behave the same way with row 0.
bool TVornReportTableFormer::GetRowFlag(int row) const
{
    CheckBounds(row, 0);
    return FRowSplits[row];
}

bool TVornReportTableFormer::GetColumnFlag(int column) const
{
    CheckBounds(0, column);
    return FColumnSplits[column];
}

void TVornReportTableFormer::SetRowFlag(int row, bool maySplit)
{
    if (row < 0 || row >= FRows)
        throw ERangeError(QStringLiteral("TVornReportTableCells: Out of bounds: 0, ") + Num(row));
    FRowSplits[row] = maySplit;
}

void TVornReportTableFormer::SetColumnFlag(int column, bool maySplit)
{
    if (column < 0 || column >= FColumns)
        throw ERangeError(QStringLiteral("TVornReportTableCells: Out of bounds: ") + Num(column) +
                          QStringLiteral(", 0"));
    FColumnSplits[column] = maySplit;
}

// Ownership passes to the caller and the position is left null.
std::unique_ptr<TVornReportTableFormerCell> TVornReportTableFormer::TakeCell(int row, int column)
{
    CheckBounds(row, column);
    return std::move(FGrid[row][column]);
}

// ---------------------------------------------------------------------------------------------------
// Former cells

std::unique_ptr<TVornReportTableFormerCell>
MakeTableFormerCell(std::unique_ptr<TVornReportCell> cell, int style, int columnSpan, int rowSpan,
                    std::unique_ptr<TVornReportCommandObject> styleCommand, quint8 cellFlags,
                    bool spanFollowsColumns, bool spanFollowsRows)
{
    auto former = std::make_unique<TVornReportTableFormerCell>();
    former->Cell = std::move(cell);
    // A style of -1 means that no number is given and the passed command is used, which may be
    // null. With any other number a command is made for it and the one passed is dropped.
    former->StyleCommand = style != -1 ? MakeStyleCommand(style) : std::move(styleCommand);
    former->StyleNumber = style;
    // Spans below 1 are raised to 1, so a caller may pass 0 for a plain cell.
    former->ColSpan = std::max(1, columnSpan);
    former->RowSpan = std::max(1, rowSpan);
    former->CellFlags = cellFlags;
    former->ColSpanFollowsColumns = spanFollowsColumns;
    former->RowSpanFollowsRows = spanFollowsRows;
    return former;
}

std::unique_ptr<TVornReportTableFormerCell>
MakeHorizontalRuleFormerCell(int style, int columnSpan, bool spanFollowsColumns, bool splitDown)
{
    // The rule has no width of its own and takes its thickness from the style's height. It
    // therefore does not widen its columns; tcfStretchWidth draws it over the spanned width and
    // tcfFillCell paints it with the style's brush. It may split across so that it can follow a
    // table over several pages.
    auto rule = std::make_unique<TVornReportNoNaturalSizeSplitCell>(cmtTenthsOfMillimetre, 0, cmtStyle, 0);
    rule->SplitAcross = true;
    rule->SplitDown = splitDown;
    return MakeTableFormerCell(std::move(rule), style, columnSpan, 1, nullptr, tcfStretchWidth | tcfFillCell,
                               spanFollowsColumns, false);
}

std::unique_ptr<TVornReportTableFormerCell> MakeVerticalRuleFormerCell(int style, int rowSpan,
                                                                       bool spanFollowsRows, bool splitAcross)
{
    // The horizontal rule turned round: thickness from the style's width, no height of its own,
    // stretched over the spanned rows and able to split down.
    auto rule = std::make_unique<TVornReportNoNaturalSizeSplitCell>(cmtStyle, 0, cmtTenthsOfMillimetre, 0);
    rule->SplitAcross = splitAcross;
    rule->SplitDown = true;
    return MakeTableFormerCell(std::move(rule), style, 1, rowSpan, nullptr, tcfStretchHeight | tcfFillCell,
                               false, spanFollowsRows);
}

// ---------------------------------------------------------------------------------------------------
// The table cell

void TVornReportTableCellData::Reset()
{
    CellOrigin.Reset();
    ContentOrigin.Reset();
    // -1 marks a size as not measured; MeasureTableCell then measures it whatever the cell says
    // about itself.
    ContentHeight = ContentWidth = TotalHeight = TotalWidth = -1;
}

// Gives each position its own data, spanned ones included, so that the pointers kept in FCells
// stay valid. The cells, spans and coverage are filled in by AddTable.
TVornReportTableCell::TVornReportTableCell(int rows, int columns, bool splitAcross, bool splitDown)
    : TVornReportContainerOf(splitAcross, splitDown), FRows(rows), FColumns(columns)
{
    FGrid.resize(static_cast<size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        FGrid[r].resize(static_cast<size_t>(columns));
        for (int c = 0; c < columns; ++c) {
            FGrid[r][c] = std::make_unique<TVornReportTableCellData>();
            FGrid[r][c]->Row = r;
            FGrid[r][c]->Column = c;
        }
    }
    TLine zero;
    zero.Final = 0;
    FRowInfo.assign(static_cast<size_t>(rows), zero);
    FColumnInfo.assign(static_cast<size_t>(columns), zero);
}

TVornReportTableCell::~TVornReportTableCell() = default;

// The at() calls throw std::out_of_range for a position outside the grid.
TVornReportTableCellData& TVornReportTableCell::GetData(int row, int column) const
{
    return *FGrid.at(static_cast<size_t>(row)).at(static_cast<size_t>(column));
}

// True for a position that holds a cell and is not spanned by another. The table's coverage counts
// every position once for itself, so a spanned one has at least 2.
bool TVornReportTableCell::IsAnchor(int row, int column) const
{
    return FCoverage[row][column] == 1 && FGrid[row][column]->Cell != nullptr;
}

// Stops at the first cell that fails the test; a table without anchors passes.
bool TVornReportTableCell::EveryPart(const std::function<bool(TVornReportCell&)>& test) const
{
    for (int r = 0; r < FRows; ++r) {
        for (int c = 0; c < FColumns; ++c) {
            if (IsAnchor(r, c) && !test(*FGrid[r][c]->Cell))
                return false;
        }
    }
    return true;
}

// Discards the measures of an earlier layout. Without this, cells would keep content sizes found
// for another device or style, and Arrange could return early for an unchanged position.
void TVornReportTableCell::Prepare(TVornReportDrawer& drawer)
{
    for (TLine& line : FRowInfo)
        line.Final = -1;
    for (TLine& line : FColumnInfo)
        line.Final = -1;
    for (int r = 0; r < FRows; ++r) {
        for (int c = 0; c < FColumns; ++c) {
            if (!IsAnchor(r, c))
                continue;
            FGrid[r][c]->Cell->Prepare(drawer);
            FGrid[r][c]->Reset();
        }
    }
    FArranged = false;
}

// Runs layout passes until one changes nothing, at most ten (0 to 9). Several can be needed
// because a cell's place depends on rows and columns measured after it, and some cells take their
// size from the table itself.
void TVornReportTableCell::Arrange(const TVornReportPosition& position)
{
    TVornReportContainerCell::Arrange(position);
    // Width, height and drawing requests each call Arrange; for the same position the finished
    // layout is used again.
    if (FArranged && FArrangedAt == position)
        return;
    FPass = 0;
    FPasses = 1;
    bool changed = LayoutPass(position, FPass);
    for (;;) {
        // Raised before the test, so FPass is at least 1 after the loop. Sizes asked for while
        // drawing therefore come from the final measures and not from the pass values.
        ++FPass;
        if (FPass > 9 || !changed)
            break;
        changed = LayoutPass(position, FPass);
        ++FPasses;
    }
    FArranged = true;
    FArrangedAt = position;
}

// The last spanned row takes what the rows before it do not supply. A cell 100 high over three
// rows, the first two 30 and 40, needs 30 from the third. The maximum keeps a taller value already
// there, and a rest below 0 changes nothing.
void TVornReportTableCell::SpreadHeight(TVornReportTableCellData& data, bool subtractPass)
{
    const int last = std::min(FRows, data.Row + std::max(1, data.RowSpan)) - 1;
    int rest = data.TotalHeight;
    // An unmeasured row is -1 and counts as 0.
    for (int r = data.Row; r < last; ++r)
        rest -= std::max(0, subtractPass ? FRowInfo[r].Pass : FRowInfo[r].Final);
    FRowInfo[last].Pass = std::max(FRowInfo[last].Pass, rest);
}

// The same for widths, with the last spanned column taking the rest.
void TVornReportTableCell::SpreadWidth(TVornReportTableCellData& data, bool subtractPass)
{
    const int last = std::min(FColumns, data.Column + std::max(1, data.ColSpan)) - 1;
    int rest = data.TotalWidth;
    for (int c = data.Column; c < last; ++c)
        rest -= std::max(0, subtractPass ? FColumnInfo[c].Pass : FColumnInfo[c].Final);
    FColumnInfo[last].Pass = std::max(FColumnInfo[last].Pass, rest);
}

// Measures the cells at the places the previous pass gave them, derives new row and column sizes
// and page gaps, and returns whether any of these changed. The drawer's state is restored at the
// end, also after an exception.
bool TVornReportTableCell::LayoutPass(const TVornReportPosition& position, int pass)
{
    for (TLine& line : FRowInfo)
        line.Pass = line.PassGap = 0;
    for (TLine& line : FColumnInfo)
        line.Pass = line.PassGap = 0;
    TVornReportDrawer& drawer = *position.Drawer;
    drawer.PushState();
    try {
        int y = 0;
        for (int k = 0; k < FRows; ++k) {
            y += FRowInfo[k].Gap;
            int x = 0;
            for (int l = 0; l < FColumns; ++l) {
                x += FColumnInfo[l].Gap;
                if (IsAnchor(k, l)) {
                    TVornReportTableCellData& data = *FGrid[k][l];
                    FCurrentRow = k;
                    FCurrentColumn = l;
                    FScratch = position.Moved(x, y);
                    // The style stays in force for the cells that follow, so one without a command
                    // is measured in the style of the last cell that had one. DrawAtPosition walks
                    // the cells in the same order for the same reason.
                    if (data.StyleCommand)
                        GetInterpreter().Execute(*data.StyleCommand, FScratch);
                    // A cell at an unchanged place whose size does not depend on the table keeps
                    // its measures; this saves most of the work in later passes of a plain table.
                    if (FScratch != data.CellOrigin || !data.Cell->IsWidthTableFree(drawer) ||
                        !data.Cell->IsHeightTableFree(drawer)) {
                        TTableOnStack onStack(drawer, this);
                        MeasureTableCell(data, FScratch);
                    }
                    // The contribution flags are set while the cell is measured, so they can be
                    // read only after that.
                    if (data.HeightContributes)
                        SpreadHeight(data, false);
                    if (data.WidthContributes)
                        SpreadWidth(data, false);
                }
                // In pass 0 the final sizes are still -1, so the widths found so far in this pass
                // serve as the offset. Later passes use the previous pass's result.
                x += pass == 0 ? FColumnInfo[l].Pass : FColumnInfo[l].Final;
            }
            y += pass == 0 ? FRowInfo[k].Pass : FRowInfo[k].Final;
        }
        // From here on no cell is being measured, and TableSizeOfType answers 0.
        FCurrentRow = FCurrentColumn = -1;

        // Spread again, narrower spans first, so that a spanning cell only adds what the others lack.
        for (TLine& line : FRowInfo)
            line.Pass = 0;
        for (TLine& line : FColumnInfo)
            line.Pass = 0;
        std::vector<TVornReportTableCellData*> anchors;
        for (TVornReportTableCellData* data : FCells) {
            if (IsAnchor(data->Row, data->Column))
                anchors.push_back(data);
        }
        // The sort is stable, so cells with equal spans keep their order in the table.
        std::stable_sort(anchors.begin(), anchors.end(),
                         [](const auto* a, const auto* b) { return a->RowSpan < b->RowSpan; });
        for (TVornReportTableCellData* data : anchors) {
            if (data->HeightContributes)
                SpreadHeight(*data, false);
        }
        std::stable_sort(anchors.begin(), anchors.end(),
                         [](const auto* a, const auto* b) { return a->ColSpan < b->ColSpan; });
        for (TVornReportTableCellData* data : anchors) {
            if (data->WidthContributes)
                SpreadWidth(*data, true);
        }

        // Rows and columns that may not split start on the next page when they do not fit.
        TVornReportPosition at = position;
        for (TLine& row : FRowInfo) {
            // With 50 pixels left, a row 80 high gets a gap of 50 and starts on the next page. The
            // test for at.Y above 0 leaves a row already at the top of a page in place, since one
            // taller than a page would not fit further on either.
            if (!row.MaySplit && at.Page->IsBeyondBottom(at.Y, row.Pass) && at.Y > 0)
                row.PassGap = at.Page->RemainingHeight(at.Y);
            at.MoveBy(0, row.Pass + row.PassGap);
        }
        at = position;
        for (TLine& column : FColumnInfo) {
            if (!column.MaySplit && at.Page->IsBeyondRight(at.X, column.Pass) && at.X > 0)
                column.PassGap = at.Page->RemainingWidth(at.X);
            at.MoveBy(column.Pass + column.PassGap, 0);
        }
    } catch (...) {
        drawer.PopState();
        throw;
    }
    drawer.PopState();

    // The tenth pass does not store its result, so sizes that keep alternating cannot prolong the
    // loop.
    if (pass > 8)
        return false;
    bool changed = false;
    // Gaps and sizes become the basis of the next pass. Any difference asks for one, because it
    // may move the cells after it.
    for (auto* lines : {&FRowInfo, &FColumnInfo}) {
        for (TLine& line : *lines) {
            if (line.PassGap != line.Gap) {
                line.Gap = line.PassGap;
                changed = true;
            }
            if (line.Pass != line.Final) {
                line.Final = line.Pass;
                changed = true;
            }
        }
    }
    return changed;
}

// Fixes the content's place and the four spacings around it in order: leading spacings, content
// size, a jump to the next page where needed, then the trailing spacings, which depend on where
// the content ends.
void TVornReportTableCell::MeasureTableCell(TVornReportTableCellData& data, const TVornReportPosition& origin)
{
    TVornReportCell& cell = *data.Cell;
    TVornReportDrawer& drawer = *origin.Drawer;
    // Both are reset for every measurement, as TableSizeOfType may change the width's flag while
    // the content is measured.
    data.HeightContributes = true;
    data.WidthContributes = true;
    data.CellOrigin = origin;
    TVornReportPosition at = origin;
    data.LeftSpacing = at.LeftSpacing();
    data.TopSpacing = at.TopSpacing();
    data.JumpAcross = data.JumpDown = 0;
    at.MoveBy(data.LeftSpacing, data.TopSpacing);
    // An earlier width is kept only while the cell reports it both resolvable and free of the
    // table; the height follows the same rule.
    if (data.ContentWidth == -1 || !cell.IsWidthResolvable(drawer) || !cell.IsWidthTableFree(drawer))
        data.ContentWidth = cell.GetContentWidth(at);
    if (data.ContentHeight == -1 || !cell.IsHeightResolvable(drawer) || !cell.IsHeightTableFree(drawer))
        data.ContentHeight = cell.GetContentHeight(at);
    // Content that cannot split and does not fit moves past the rest of the page: with 30 pixels
    // left, content 50 wide jumps 31. Both jumps are worked out before either is applied.
    data.JumpAcross = cell.CanSplitAcross() || !at.Page->IsBeyondRight(at.X, data.ContentWidth)
                          ? 0
                          : at.Page->RemainingWidth(at.X) + 1;
    data.JumpDown = cell.CanSplitDown() || !at.Page->IsBeyondBottom(at.Y, data.ContentHeight)
                        ? 0
                        : at.Page->RemainingHeight(at.Y) + 1;
    // The jump changes the position, so a size that is not resolvable in advance is measured again
    // there.
    if (data.JumpAcross != 0 || data.JumpDown != 0) {
        at.MoveBy(data.JumpAcross, data.JumpDown);
        if (!cell.IsWidthResolvable(drawer))
            data.ContentWidth = cell.GetContentWidth(at);
        if (!cell.IsHeightResolvable(drawer))
            data.ContentHeight = cell.GetContentHeight(at);
    }
    data.ContentOrigin = at;
    const TVornReportPosition end = at.Moved(std::max(0, data.ContentWidth), std::max(0, data.ContentHeight));
    data.RightSpacing = end.RightSpacing();
    data.BottomSpacing = end.BottomSpacing();
    // ColumnShare takes the right spacing off the column width, and that spacing is known only
    // now, so cells depending on it are measured a second time.
    if (data.RightSpacing != 0 || data.BottomSpacing != 0) {
        if (!cell.IsWidthNotTableMinimum(drawer))
            data.ContentWidth = cell.GetContentWidth(at);
        if (!cell.IsHeightNotTableMinimum(drawer))
            data.ContentHeight = cell.GetContentHeight(at);
    }
    // The jump is part of the total, so the column and row grow enough to carry the content onto
    // the next page. An unmeasured content size of -1 counts as 0.
    data.TotalWidth =
        std::max(0, data.LeftSpacing + data.JumpAcross + std::max(0, data.ContentWidth) + data.RightSpacing);
    data.TotalHeight =
        std::max(0, data.TopSpacing + data.JumpDown + std::max(0, data.ContentHeight) + data.BottomSpacing);
}

// The given fraction of the spanned columns' width, less the cell's own spacings and jump. Two
// columns of 100 and 60 without a gap, spacings of 5 on both sides and f 0.5 give 75.
int TVornReportTableCell::ColumnShare(const TVornReportTableCellData& data, double f) const
{
    const int last = std::min(FColumns, data.Column + std::max(1, data.ColSpan));
    int width = 0;
    for (int c = data.Column; c < last; ++c) {
        const TLine& column = FColumnInfo[c];
        width += std::max(0, FPass == 0 ? column.Pass : column.Final);
        // A gap before the first spanned column lies outside the cell; gaps between spanned
        // columns lie inside it.
        if (c > data.Column)
            width += column.Gap;
    }
    return std::max(0, RoundHalfEven(f * (width - data.LeftSpacing - data.RightSpacing - data.JumpAcross)));
}

int TVornReportTableCell::TableSizeOfType(const TVornReportPosition& position, TVornReportCell&, quint8 type,
                                          double f, bool)
{
    // Without a current cell there is nothing to relate the size to.
    if (FCurrentRow < 0)
        return 0;
    TVornReportTableCellData& data = *FGrid[FCurrentRow][FCurrentColumn];
    switch (type) {
    case cmtPercentOfColumnShare:
        // The width comes from the column, so it must not widen that column in return; otherwise
        // the share could feed on itself from pass to pass.
        data.WidthContributes = false;
        return ColumnShare(data, f);
    case cmtPercentOfRoomRightOfTable: {
        int sum = 0;
        for (const TLine& column : FColumnInfo)
            sum += column.Final;
        // Before the first pass is stored the columns are all -1. Returning -1 leaves the width
        // marked as unmeasured, and it is found in the next pass.
        if (sum < 0)
            return -1;
        const TVornReportPosition& first = FGrid[0][0]->CellOrigin;
        const int remaining = first.Page ? first.Page->RemainingWidth(first.X) : 0;
        // The sum includes the cell's own column, which is added back. With 500 pixels right of
        // the table's left edge and columns of 100 and 200, a cell in the second one without
        // spacings has 500 + 200 - 300 = 400.
        const int room =
            remaining + FColumnInfo[FCurrentColumn].Final - data.LeftSpacing - data.RightSpacing - sum;
        const int share = ColumnShare(data, 1.0);
        // This width does push its column out, unlike a column share. It is at least the share, so
        // the content is not made narrower than the spanned columns allow.
        data.WidthContributes = true;
        return std::max(0, std::max(RoundHalfEven(f * room), share));
    }
    case cmtPercentOfRowShortfall: {
        // The other cells' widths are not all known in the first pass.
        if (FPass == 0)
            return 0;
        // The widest unspanned cell of each column stands for that column below. Spanning cells
        // are left out, as their width belongs to several columns.
        for (int c = 0; c < FColumns; ++c) {
            int widest = 0;
            for (int r = 0; r < FRows; ++r) {
                if (IsAnchor(r, c) && FGrid[r][c]->ColSpan <= 1)
                    widest = std::max(widest, FGrid[r][c]->TotalWidth);
            }
            FColumnInfo[c].Scratch = widest;
        }
        int widestRow = 0;
        int ownRow = 0;
        for (int r = 0; r < FRows; ++r) {
            int width = 0;
            for (int c = 0; c < FColumns; ++c) {
                // The asking cell is left out of both sums, so its present width does not
                // influence its next one.
                if (!IsAnchor(r, c) || (r == FCurrentRow && c == FCurrentColumn))
                    continue;
                const TVornReportTableCellData& other = *FGrid[r][c];
                width += other.ColSpan <= 1 ? FColumnInfo[c].Scratch : std::max(0, other.TotalWidth);
            }
            widestRow = std::max(widestRow, width);
            if (r == FCurrentRow)
                ownRow = width;
        }
        // If the widest row takes 300 and this one 220, f 1 gives 80, and spacings of 5 on each
        // side leave 70. Results below 1 become 0.
        const int result =
            RoundHalfEven(f * (widestRow - ownRow)) - position.LeftSpacing() - position.RightSpacing();
        return result < 1 ? 0 : result;
    }
    default:
        return 0;
    }
}

// Page gaps count towards the width, so the figure reaches from the table's start to its end
// across pages.
int TVornReportTableCell::GetContentWidth(const TVornReportPosition& position)
{
    Arrange(position);
    int width = 0;
    for (const TLine& column : FColumnInfo)
        width += std::max(0, column.Final) + column.Gap;
    return width;
}

int TVornReportTableCell::GetContentHeight(const TVornReportPosition& position)
{
    Arrange(position);
    int height = 0;
    for (const TLine& row : FRowInfo)
        height += std::max(0, row.Final) + row.Gap;
    return height;
}

// The place where a row and column begin, their own gaps included, measured from the last
// arrangement, so Arrange must have run. An index equal to the count gives the table's end.
// Columns 100 and 60 without gaps put column 2 at 160.
TVornReportPosition TVornReportTableCell::GetLineOrigin(int row, int column) const
{
    int x = 0;
    for (int c = 0; c < std::min(column, FColumns); ++c)
        x += FColumnInfo[c].Gap + std::max(0, FColumnInfo[c].Final);
    if (column < FColumns)
        x += FColumnInfo[column].Gap;
    int y = 0;
    for (int r = 0; r < std::min(row, FRows); ++r)
        y += FRowInfo[r].Gap + std::max(0, FRowInfo[r].Final);
    if (row < FRows)
        y += FRowInfo[row].Gap;
    return FArrangedAt.Moved(x, y);
}

// The area a cell may fill when drawn: the spanned columns with the gaps between them, but not the
// gap before the first.
int TVornReportTableCell::SpannedWidth(const TVornReportTableCellData& data) const
{
    const int last = std::min(FColumns, data.Column + std::max(1, data.ColSpan));
    int width = 0;
    for (int c = data.Column; c < last; ++c)
        width += std::max(0, FColumnInfo[c].Final) + (c > data.Column ? FColumnInfo[c].Gap : 0);
    return width;
}

int TVornReportTableCell::SpannedHeight(const TVornReportTableCellData& data) const
{
    const int last = std::min(FRows, data.Row + std::max(1, data.RowSpan));
    int height = 0;
    for (int r = data.Row; r < last; ++r)
        height += std::max(0, FRowInfo[r].Final) + (r > data.Row ? FRowInfo[r].Gap : 0);
    return height;
}

void TVornReportTableCell::DrawAtPosition(TVornReportPosition& position, int width, int height)
{
    Arrange(position);
    SetDrawn(position.X, position.Y, width, height);
    TVornReportDrawer& drawer = *position.Drawer;
    // Cells sized by the table (column share, room right of it, row shortfall) find their size again
    // as they are drawn, from the table's final measures.
    struct TCurrentCell {
        int& Row;
        int& Column;
        // Resets the position on every way out, including an exception, so that a later size
        // request is not answered for a cell that is no longer drawn.
        ~TCurrentCell() { Row = Column = -1; }
    } current{FCurrentRow, FCurrentColumn};
    for (int r = 0; r < FRows; ++r) {
        for (int c = 0; c < FColumns; ++c) {
            if (!IsAnchor(r, c))
                continue;
            TVornReportTableCellData& data = *FGrid[r][c];
            FCurrentRow = r;
            FCurrentColumn = c;
            TTableOnStack onStack(drawer, this);
            // A copy, because the command is handed a position it may change, and CellOrigin is
            // needed unchanged for the fill.
            TVornReportPosition origin = data.CellOrigin;
            if (data.StyleCommand)
                GetInterpreter().Execute(*data.StyleCommand, origin);
            quint8 flags = data.CellFlags;
            // The style's flags are added to the cell's own unless the cell insists on its own.
            // They can be read only after the style command has run.
            if (!(flags & tcfOwnFlagsOnly))
                flags |= drawer.GetState().Style.CellFlags;
            const int areaWidth = SpannedWidth(data);
            const int areaHeight = SpannedHeight(data);
            // Stretched content takes the whole spanned area less its spacings; otherwise it keeps
            // its measured size. The maximum guards against an unmeasured -1 and against spacings
            // wider than the area.
            const int contentWidth =
                std::max(0, flags & tcfStretchWidth ? areaWidth - data.LeftSpacing - data.RightSpacing
                                                    : data.ContentWidth);
            const int contentHeight =
                std::max(0, flags & tcfStretchHeight ? areaHeight - data.TopSpacing - data.BottomSpacing
                                                     : data.ContentHeight);
            // The fills come before the content, which would otherwise be painted over.
            if (!BrushIsClear(drawer)) {
                if (flags & tcfFillCell)
                    FillRectangle(data.CellOrigin, areaWidth, areaHeight);
                if (flags & tcfFillContent)
                    FillRectangle(data.ContentOrigin, contentWidth, contentHeight);
                // Starts from the content's origin and not from the cell's, so a jump to the next
                // page is not filled.
                if (flags & tcfFillSpacings)
                    FillRectangle(data.ContentOrigin.Moved(-data.LeftSpacing, -data.TopSpacing),
                                  contentWidth + data.LeftSpacing + data.RightSpacing,
                                  contentHeight + data.TopSpacing + data.BottomSpacing);
            }
            TVornReportPosition at = data.ContentOrigin;
            // The background is already painted as the flags ask; clearing the brush keeps the
            // content from filling it again. The changed style has to be selected on the page
            // explicitly, and the drawer's own copy is restored afterwards.
            if (flags & tcfClearBrushContent) {
                drawer.PushState();
                drawer.GetState().Style.Brush.setStyle(Qt::NoBrush);
                drawer.MakeCurrent(at.Page);
                at.Page->SelectDrawerStyle(drawer.GetState().Style);
                data.Cell->DrawAtPosition(at, contentWidth, contentHeight);
                drawer.PopState();
            } else {
                data.Cell->DrawAtPosition(at, contentWidth, contentHeight);
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Building tables

std::unique_ptr<TVornReportTableCell> AddTable(const QString&, TVornReportTableFormer& former)
{
    const int rows = former.GetRowCount();
    const int columns = former.GetColumnCount();
    if (rows == 0)
        throw EBadlyFormedTable(QStringLiteral("AddTable: 0 rows specified"));
    if (columns == 0)
        throw EBadlyFormedTable(QStringLiteral("AddTable: 0 columns specified"));
    // Cells keep no name, so the name quoted is empty.
    const QString quoted;
    auto table = std::make_unique<TVornReportTableCell>(rows, columns, former.SplitAcross, former.SplitDown);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            TVornReportTableCellData& data = table->GetData(r, c);
            const TVornReportTableFormerCell* cell = former.GetCell(r, c);
            // A position without a cell gets spans of 1, so it counts itself in the coverage
            // below.
            data.RowSpan = cell ? cell->RowSpan : 1;
            data.ColSpan = cell ? cell->ColSpan : 1;
            if (r + data.RowSpan > rows)
                throw EVornReportException(
                    Format(QStringLiteral("Invalid RowSpan value in table \"%s\" at row %d, column %d, of %d "
                                          "which goes beyond the number of available rows (%d)"),
                           {quoted, r, c, data.RowSpan, rows}));
            if (c + data.ColSpan > columns)
                throw EVornReportException(
                    Format(QStringLiteral("Invalid ColSpan value in table \"%s\" at row %d, column %d, of %d "
                                          "which goes beyond the number of available columns (%d)"),
                           {quoted, r, c, data.ColSpan, columns}));
        }
    }
    // Every position counts itself here, empty ones too. An empty position under a span thus
    // reaches at least 2, while one that nothing spans stays at 1, which is how the checks below
    // tell a spanned position from a forgotten one.
    table->FCoverage = CountCoverage(rows, columns, [&](int r, int c, int& rowSpan, int& colSpan) {
        rowSpan = table->GetData(r, c).RowSpan;
        colSpan = table->GetData(r, c).ColSpan;
        return true;
    });
    for (int r = 0; r < rows; ++r)
        table->FRowInfo[r].MaySplit = former.GetRowFlag(r);
    for (int c = 0; c < columns; ++c)
        table->FColumnInfo[c].MaySplit = former.GetColumnFlag(c);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const int coverage = table->FCoverage[r][c];
            const bool held = former.GetCell(r, c) != nullptr;
            // Rows and columns are counted from 1 in these messages, but from 0 in the span
            // messages above.
            const QString where = QStringLiteral("Row ") + Num(r + 1) + QStringLiteral(", Column ") +
                                  Num(c + 1) + QStringLiteral(" in table ") + quoted + QLatin1Char('.');
            if (coverage > 1 && held)
                throw EBadlyFormedTable(QStringLiteral("Cell at spanned position in table. ") + where);
            if (coverage == 1 && !held)
                throw EBadlyFormedTable(QStringLiteral("Cell not specified in table. ") + where);
        }
    }
    // Checked: the cells change hands only now, so a refused former keeps all of its own.
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            TVornReportTableCellData& data = table->GetData(r, c);
            if (TVornReportTableFormerCell* cell = former.GetCell(r, c)) {
                data.Cell = std::move(cell->Cell);
                data.StyleCommand = std::move(cell->StyleCommand);
                data.CellFlags = cell->CellFlags;
                data.StyleNumber = cell->StyleNumber;
                data.RowSpanFollowsRows = cell->RowSpanFollowsRows;
                data.ColSpanFollowsColumns = cell->ColSpanFollowsColumns;
            }
            // Row by row, which is the order the stable sorts in LayoutPass keep for equal spans.
            table->FCells.push_back(&data);
        }
    }
    return table;
}

std::unique_ptr<TVornReportTableObject> MakeTableObject(const QString& name, int type, quint16 modifiers,
                                                        TVornReportTableFormer& former)
{
    // Made before the table, so if this throws, the former still has its cells.
    auto positioner = CreatePositioner(type, modifiers);
    return std::make_unique<TVornReportTableObject>(AddTable(name, former), std::move(positioner),
                                                    former.KeepWithRows, former.KeepWithColumns);
}

// The list owns the object; the returned pointer is borrowed and is taken before the move empties
// the local one.
TVornReportTableObject* AddTableObject(const QString& name, TVornReportDocumentObjectList& list, int type,
                                       quint16 modifiers, TVornReportTableFormer& former)
{
    auto object = MakeTableObject(name, type, modifiers, former);
    TVornReportTableObject* added = object.get();
    list.Add(std::move(object));
    return added;
}

TVornReportTableObject* AddTableObject(const QString& name, TVornReportDocument& document, int type,
                                       quint16 modifiers, TVornReportTableFormer& former)
{
    // Held as the base type because the document's Add is given the pointer variable itself; the
    // derived pointer is read before that call.
    std::unique_ptr<TVornReportDocumentObject> object = MakeTableObject(name, type, modifiers, former);
    auto* added = static_cast<TVornReportTableObject*>(object.get());
    document.Add(object);
    return added;
}

TVornReportTableObject* AddTableFromCells(const QString& name, TVornReportDocument& document, int type,
                                          quint16 modifiers, int rows, int columns, int keepWithRows,
                                          int keepWithColumns, const std::vector<bool>& rowFlags,
                                          const std::vector<bool>& columnFlags, bool splitAcross,
                                          bool splitDown,
                                          std::vector<std::unique_ptr<TVornReportTableFormerCell>> cells)
{
    // Stricter than setValues, which lets surplus cells pass.
    if (qint64(cells.size()) != qint64(rows) * columns)
        throw EBadlyFormedTable(
            QStringLiteral("Number of cells passed differs from number of cells in table."));
    TVornReportTableFormer former;
    former.setValues(rows, columns, std::move(cells));
    former.KeepWithRows = keepWithRows;
    former.KeepWithColumns = keepWithColumns;
    former.SplitAcross = splitAcross;
    former.SplitDown = splitDown;
    // Rows or columns without an entry keep the default of not splitting, and surplus entries are
    // ignored.
    for (int r = 0; r < std::min<int>(rows, static_cast<int>(rowFlags.size())); ++r)
        former.SetRowFlag(r, rowFlags[static_cast<size_t>(r)]);
    for (int c = 0; c < std::min<int>(columns, static_cast<int>(columnFlags.size())); ++c)
        former.SetColumnFlag(c, columnFlags[static_cast<size_t>(c)]);
    return AddTableObject(name, document, type, modifiers, former);
}

// ---------------------------------------------------------------------------------------------------
// The table object

TVornReportTableObject::TVornReportTableObject(std::unique_ptr<TVornReportTableCell> table,
                                               std::unique_ptr<TVornReportPositionerFromLastCell> positioner,
                                               int keepWithRows, int keepWithColumns)
    : KeepWithRows(keepWithRows), KeepWithColumns(keepWithColumns),
      FTable(std::make_unique<TVornReportDisplayObject>(std::move(table), std::move(positioner)))
{
}

TVornReportTableObject::~TVornReportTableObject() = default;

// The cast holds because the constructor accepts only a table cell for this display object.
TVornReportTableCell& TVornReportTableObject::GetTableCell() const
{
    return static_cast<TVornReportTableCell&>(FTable->GetCell());
}

// Members are laid out and drawn in the order they are added, ahead of the table.
void TVornReportTableObject::AddHeaderObject(std::unique_ptr<TVornReportCell> cell, int type,
                                             quint16 modifiers)
{
    TVornReportKeepTogetherData member;
    member.Object = MakeDisplayObject(std::move(cell), type, modifiers);
    FHeader.push_back(std::move(member));
}

void TVornReportTableObject::AddHeaderCommand(std::unique_ptr<TVornReportCommandObject> command)
{
    // The layout takes the header's starting place from its first member, and a command has no
    // measured place of its own.
    if (FHeader.empty())
        throw EKeepTogetherError(QStringLiteral("First object in table header must be a display object."));
    TVornReportKeepTogetherData member;
    member.Object = std::move(command);
    FHeader.push_back(std::move(member));
}

// Asks the header members in order, commands included, and then the table, stopping at the first
// refusal.
template <class Test> bool TVornReportTableObject::Every(Test test) const
{
    for (const auto& member : FHeader) {
        if (!test(*member.Object))
            return false;
    }
    return test(*FTable);
}

bool TVornReportTableObject::IsWidthResolvable(TVornReportDrawer& drawer)
{
    // With a keep count the whole group may move to another page during layout, so its size is not
    // taken as settled beforehand.
    return KeepWithRows == 0 && KeepWithColumns == 0 &&
           Every([&](TVornReportDocumentObject& o) { return o.IsWidthResolvable(drawer); });
}

bool TVornReportTableObject::IsHeightResolvable(TVornReportDrawer& drawer)
{
    return KeepWithRows == 0 && KeepWithColumns == 0 &&
           Every([&](TVornReportDocumentObject& o) { return o.IsHeightResolvable(drawer); });
}

bool TVornReportTableObject::IsWidthTableFree(TVornReportDrawer& drawer)
{
    return Every([&](TVornReportDocumentObject& o) { return o.IsWidthTableFree(drawer); });
}

bool TVornReportTableObject::IsHeightTableFree(TVornReportDrawer& drawer)
{
    return Every([&](TVornReportDocumentObject& o) { return o.IsHeightTableFree(drawer); });
}

bool TVornReportTableObject::IsWidthNotTableMinimum(TVornReportDrawer& drawer)
{
    return Every([&](TVornReportDocumentObject& o) { return o.IsWidthNotTableMinimum(drawer); });
}

bool TVornReportTableObject::IsHeightNotTableMinimum(TVornReportDrawer& drawer)
{
    return Every([&](TVornReportDocumentObject& o) { return o.IsHeightNotTableMinimum(drawer); });
}

namespace
{
void Record(TVornReportKeepTogetherData& member, const TVornReportLayout& layout)
{
    member.Start = layout.Start;
    member.End = layout.EndCorner;
    if (auto* display = dynamic_cast<TVornReportDisplayObject*>(member.Object.get())) {
        member.ContentWidth = display->GetMeasured().ContentWidth;
        member.ContentHeight = display->GetMeasured().ContentHeight;
    } else {
        member.ContentWidth = member.ContentHeight = 0;
    }
}
} // namespace

// Lays out the header and the table from the place already chosen for the first member. It returns
// true when the kept rows or columns fall on another page than the header, with headerStart moved
// on; the caller then decides whether to lay out again.
bool TVornReportTableObject::LayOut(TVornReportLayout& layout, TVornReportPosition& headerStart)
{
    TVornReportDrawer& drawer = layout.GetDrawer();
    // Without a header there is nothing to keep the rows with, so the keep counts have no effect.
    if (FHeader.empty()) {
        FTable->Measure(layout);
        return false;
    }
    // The first member is only measured here, because the caller has positioned it.
    FHeader.front().Object->Measure(layout);
    Record(FHeader.front(), layout);
    for (size_t i = 1; i < FHeader.size(); ++i) {
        TVornReportDocumentObject& member = *FHeader[i].Object;
        member.Position(layout);
        member.Measure(layout);
        if (auto* command = dynamic_cast<TVornReportCommandObject*>(&member)) {
            // Commands run during the layout, so the members after them and the table are measured
            // in the style they set.
            command->Execute(layout.Current, drawer);
            FHeader[i].Start = FHeader[i].End = layout.Current;
        } else {
            Record(FHeader[i], layout);
        }
    }
    FTable->Position(layout);
    FTable->Measure(layout);

    TVornReportTableCell& table = GetTableCell();
    const TVornReportPosition& first = FHeader.front().Start;
    bool restart = false;
    if (KeepWithColumns > 0) {
        // Where the first rows' column of that number begins, or the table's end.
        const TVornReportPosition end = KeepWithColumns < table.GetColumnCount()
                                            ? table.GetLineOrigin(0, KeepWithColumns)
                                            : layout.EndRight;
        // Moving on helps only when the header does not already stand at the left edge of its
        // page.
        if (end.PageColumn != first.PageColumn && headerStart.X > 0) {
            headerStart.NextPageRight(false);
            restart = true;
        }
    }
    if (KeepWithRows > 0) {
        const TVornReportPosition end =
            KeepWithRows < table.GetRowCount() ? table.GetLineOrigin(KeepWithRows, 0) : layout.EndBelow;
        // With KeepWithRows 2 the start of row 2, its gap included, is compared with the header's
        // page. If it lies on a lower page and the header is not at the top, the header moves down
        // with the rows.
        if (end.PageRow != first.PageRow && headerStart.Y > 0) {
            headerStart.NextPageDown(false);
            restart = true;
        }
    }
    return restart;
}

// Does the full layout already, since only that shows whether the group must start on the next
// page, then puts the current place back. Two drawer states are saved: the outer one for the whole
// call, the inner one for a second attempt.
void TVornReportTableObject::Position(TVornReportLayout& layout)
{
    FRestarts = 0;
    if (!FHeader.empty() && !dynamic_cast<TVornReportDisplayObject*>(FHeader.front().Object.get()))
        throw EKeepTogetherError(
            QStringLiteral("First object in Table Header section must be a display object"));
    TVornReportDrawer& drawer = layout.GetDrawer();
    FPositionStart = layout.Current;
    drawer.PushState();
    if (FHeader.empty())
        FTable->Position(layout);
    else
        FHeader.front().Object->Position(layout);
    FHeaderStart = layout.Current;
    // Taken after the first member is positioned; the second attempt starts from this copy, as the
    // first one changes the layout.
    const TVornReportLayout placed = layout;
    drawer.PushState();
    TVornReportPosition headerStart = FHeaderStart;
    if (LayOut(layout, headerStart)) {
        drawer.PopState();
        FRestarts = 1;
        // Stored before the second attempt, so a further move requested there does not alter the
        // recorded start.
        FHeaderStart = headerStart;
        layout = placed;
        layout.Current = headerStart;
        LayOut(layout, headerStart); // a second overflow is accepted
    } else {
        // The first attempt stands, so the saved state is discarded without being put back.
        drawer.DropState();
    }
    drawer.PopStyle();
    layout.Current = FPositionStart;
}

void TVornReportTableObject::Measure(TVornReportLayout& layout)
{
    // Position has already laid the group out from this place and set the current place back to
    // it, so measuring again would repeat the work.
    if (layout.Current == FPositionStart)
        return;
    TVornReportDrawer& drawer = layout.GetDrawer();
    drawer.PushState();
    TVornReportPosition headerStart = layout.Current;
    FHeaderStart = headerStart;
    try {
        // The answer is ignored: the place was fixed by the caller, so the group is not moved from
        // here.
        LayOut(layout, headerStart);
    } catch (...) {
        drawer.PopState();
        throw;
    }
    drawer.PopState();
    // Header members stand above the table, so heights add up and the widest part sets the width:
    // a header of 300 by 40 over a table of 500 by 200 gives 500 by 240.
    FHeight = FTable->GetMeasured().ContentHeight;
    FWidth = FTable->GetMeasured().ContentWidth;
    for (const auto& member : FHeader) {
        FHeight += member.ContentHeight;
        FWidth = std::max(FWidth, member.ContentWidth);
    }
}

// Commands are drawn in their place among the members, so their styles apply to what follows, as
// they did in the layout.
void TVornReportTableObject::Draw(TVornReportLayout& layout)
{
    for (const auto& member : FHeader)
        member.Object->Draw(layout);
    FTable->Draw(layout);
}
