#pragma once
// Tables: a grid of rows and columns whose cells may span several rows or columns. A former collects the
// cells; AddTable checks it and makes the table cell, whose column widths and row heights are found by
// repeated layout passes, with page breaks between rows and columns that may not split. The table object
// keeps a header with the table's first rows or columns.

#include "vornreportcontainers.h"

#include <memory>
#include <vector>

// The drawing flags of a table cell.
enum : quint8 {
    tcfOwnFlagsOnly = 1,       // the style's cell flags are not merged
    tcfStretchHeight = 2,      // content height = the rows' height less the top and bottom spacing
    tcfStretchWidth = 4,       // content width = the columns' width less the left and right spacing
    tcfFillCell = 8,           // a rectangle over the whole cell area
    tcfFillContent = 16,       // a rectangle over the content area
    tcfFillSpacings = 32,      // a rectangle over the content area and its spacings
    tcfClearBrushContent = 64, // the content drawn with a clear brush
};

// A cell of a table under construction.
class TVornReportTableFormerCell
{
public:
    virtual ~TVornReportTableFormerCell();

    std::unique_ptr<TVornReportCell> Cell;
    // Runs before the cell is measured and drawn; may be none.
    std::unique_ptr<TVornReportCommandObject> StyleCommand;
    int RowSpan = 1;
    int ColSpan = 1;
    bool RowSpanFollowsRows = false;
    bool ColSpanFollowsColumns = false;
    quint8 CellFlags = 0;
    int StyleNumber = -1;
};

class TVornReportTableFormer
{
public:
    TVornReportTableFormer();
    ~TVornReportTableFormer();
    TVornReportTableFormer(const TVornReportTableFormer&) = delete;
    TVornReportTableFormer& operator=(const TVornReportTableFormer&) = delete;

    int GetRowCount() const { return FRows; }
    int GetColumnCount() const { return FColumns; }
    // Ignored for the current count or below 0. Spans that follow change by the difference (one that
    // drops to 0 or below no longer follows); new rows may not split; removed rows free their cells.
    void SetRowCount(int n);
    void SetColumnCount(int n);
    // Both counts, then the grid row by row from the cells (empty entries leave a position empty).
    void setValues(int rows, int columns, std::vector<std::unique_ptr<TVornReportTableFormerCell>> cells);
    // A row of as many cells as there are columns.
    void AddRow(std::vector<std::unique_ptr<TVornReportTableFormerCell>> cells);
    // A row holding one horizontal rule across all columns.
    void AppendRowCell(int style, bool spanFollowsColumns);
    // A column holding one vertical rule down all rows.
    void AppendColumnCell(int style, bool spanFollowsRows);
    // A column at that index holding one vertical rule down all rows; cells whose span follows the
    // columns and reaches over the index grow by one.
    void InsertColumnCell(int style, int column, bool spanFollowsRows);
    // Puts a cell (or none) at a position, freeing the one there. A cell is refused where another cell
    // covers the position: the position is left as it was and the cell stays the caller's.
    void setCell(int row, int column, std::unique_ptr<TVornReportTableFormerCell>&& cell);
    void setCell(int row, int column, std::unique_ptr<TVornReportTableFormerCell>& cell)
    {
        setCell(row, column, std::move(cell));
    }
    TVornReportTableFormerCell* GetCell(int row, int column) const;
    // How many cells cover the position.
    int GetCoverage(int row, int column) const;
    bool GetRowFlag(int row) const;
    bool GetColumnFlag(int column) const;
    void SetRowFlag(int row, bool maySplit);
    void SetColumnFlag(int column, bool maySplit);

    int KeepWithRows = 0;
    int KeepWithColumns = 0;
    bool SplitAcross = false;
    bool SplitDown = false;

    // AddTable takes the cells.
    std::unique_ptr<TVornReportTableFormerCell> TakeCell(int row, int column);

private:
    void CheckBounds(int row, int column) const;
    void Recount();

    int FRows = 0;
    int FColumns = 0;
    std::vector<std::vector<std::unique_ptr<TVornReportTableFormerCell>>> FGrid; // [row][column]
    std::vector<std::vector<int>> FCoverage;
    std::vector<bool> FRowSplits;
    std::vector<bool> FColumnSplits;
};

// A cell of a table: the former cell's fields and what measuring it found.
class TVornReportTableCellData : public TVornReportTableFormerCell
{
public:
    int Row = 0;
    int Column = 0;
    TVornReportPosition CellOrigin;
    TVornReportPosition ContentOrigin;
    int ContentHeight = -1;
    int ContentWidth = -1;
    int TotalHeight = -1;
    int TotalWidth = -1;
    int JumpAcross = 0;
    int JumpDown = 0;
    int LeftSpacing = 0;
    int TopSpacing = 0;
    int RightSpacing = 0;
    int BottomSpacing = 0;
    bool HeightContributes = true;
    bool WidthContributes = true;

    void Reset();
};

class TVornReportTableCell : public TVornReportContainerOf<TVornReportCell>
{
public:
    TVornReportTableCell(int rows, int columns, bool splitAcross, bool splitDown);
    ~TVornReportTableCell() override;

    int GetRowCount() const { return FRows; }
    int GetColumnCount() const { return FColumns; }
    TVornReportTableCellData& GetData(int row, int column) const;
    bool IsAnchor(int row, int column) const;
    int GetRowHeight(int row) const { return FRowInfo.at(static_cast<size_t>(row)).Final; }
    int GetColumnWidth(int column) const { return FColumnInfo.at(static_cast<size_t>(column)).Final; }
    int GetRowGap(int row) const { return FRowInfo.at(static_cast<size_t>(row)).Gap; }
    int GetColumnGap(int column) const { return FColumnInfo.at(static_cast<size_t>(column)).Gap; }
    // Where a row and column start in the last arrangement (row and column counts give the table's end).
    TVornReportPosition GetLineOrigin(int row, int column) const;
    // Layout passes the last arranging ran.
    int GetPassCount() const { return FPasses; }

    void Prepare(TVornReportDrawer& drawer) override;
    // Two to ten layout passes, unless the table is already arranged at the position.
    void Arrange(const TVornReportPosition& position) override;
    int GetContentWidth(const TVornReportPosition& position) override;
    int GetContentHeight(const TVornReportPosition& position) override;
    void DrawAtPosition(TVornReportPosition& position, int width, int height) override;

    // The table size types of the cell being measured (4, 5 and 7).
    int TableSizeOfType(const TVornReportPosition& position, TVornReportCell& cell, quint8 type, double f,
                        bool width);

private:
    friend std::unique_ptr<TVornReportTableCell> AddTable(const QString& name,
                                                          TVornReportTableFormer& former);

    struct TLine {
        int Final = -1;
        int Pass = 0;
        int Gap = 0;
        int PassGap = 0;
        bool MaySplit = false;
        int Scratch = 0;
    };

    bool LayoutPass(const TVornReportPosition& position, int pass);
    void MeasureTableCell(TVornReportTableCellData& data, const TVornReportPosition& origin);
    // Raises the current pass's size of the last spanned row or column to what the cell needs beyond the
    // others it spans.
    void SpreadHeight(TVornReportTableCellData& data, bool subtractPass);
    void SpreadWidth(TVornReportTableCellData& data, bool subtractPass);
    int SpannedWidth(const TVornReportTableCellData& data) const;
    int SpannedHeight(const TVornReportTableCellData& data) const;
    int ColumnShare(const TVornReportTableCellData& data, double f) const;
    // Over the cells of the anchors.
    bool EveryPart(const std::function<bool(TVornReportCell&)>& test) const override;

    int FRows;
    int FColumns;
    std::vector<std::vector<std::unique_ptr<TVornReportTableCellData>>> FGrid; // [row][column]
    std::vector<std::vector<int>> FCoverage;
    std::vector<TLine> FRowInfo;
    std::vector<TLine> FColumnInfo;
    std::vector<TVornReportTableCellData*> FCells;
    int FCurrentRow = -1;
    int FCurrentColumn = -1;
    int FPass = 0;
    int FPasses = 0;
    TVornReportPosition FScratch;
    bool FArranged = false;
    TVornReportPosition FArrangedAt;
};

// An object of a table header or keep-together group and where its layout put it.
struct TVornReportKeepTogetherData {
    std::unique_ptr<TVornReportDocumentObject> Object;
    TVornReportPosition Start;
    TVornReportPosition End;
    int ContentWidth = 0;
    int ContentHeight = 0;
};

// A table in a display object with a header of objects drawn before it and kept on the page of its first
// KeepWithRows rows (KeepWithColumns columns); 0 means no such rule.
class TVornReportTableObject : public TVornReportDocumentObject
{
    SX_VORN_CLASS(TVornReportTableObject)
public:
    TVornReportTableObject(std::unique_ptr<TVornReportTableCell> table,
                           std::unique_ptr<TVornReportPositionerFromLastCell> positioner, int keepWithRows,
                           int keepWithColumns);
    ~TVornReportTableObject() override;

    int KeepWithRows;
    int KeepWithColumns;
    TVornReportTableCell& GetTableCell() const;
    TVornReportDisplayObject& GetTableObject() const { return *FTable; }
    void AddHeaderObject(std::unique_ptr<TVornReportCell> cell, int type, quint16 modifiers);
    // The header must begin with a display object.
    void AddHeaderCommand(std::unique_ptr<TVornReportCommandObject> command);
    int GetHeaderCount() const { return static_cast<int>(FHeader.size()); }
    const TVornReportKeepTogetherData& GetHeaderMember(int index) const
    {
        return FHeader.at(static_cast<size_t>(index));
    }
    // How often the last layout started again on the next page (0 or 1).
    int GetRestarts() const { return FRestarts; }

    bool IsWidthResolvable(TVornReportDrawer& drawer) override;
    bool IsHeightResolvable(TVornReportDrawer& drawer) override;
    bool IsWidthTableFree(TVornReportDrawer& drawer) override;
    bool IsHeightTableFree(TVornReportDrawer& drawer) override;
    bool IsWidthNotTableMinimum(TVornReportDrawer& drawer) override;
    bool IsHeightNotTableMinimum(TVornReportDrawer& drawer) override;
    void Position(TVornReportLayout& layout) override;
    void Measure(TVornReportLayout& layout) override;
    void Draw(TVornReportLayout& layout) override;

private:
    // Lays the header and the table out from the layout's position; true when the header must move
    // (headerStart is then moved).
    bool LayOut(TVornReportLayout& layout, TVornReportPosition& headerStart);
    template <class Test> bool Every(Test test) const;

    std::unique_ptr<TVornReportDisplayObject> FTable;
    std::vector<TVornReportKeepTogetherData> FHeader;
    TVornReportPosition FPositionStart;
    TVornReportPosition FHeaderStart;
    int FRestarts = 0;
    int FWidth = 0;
    int FHeight = 0;
};

// Former cells. With a style number other than -1 the cell's style command sets that style (the given
// command is then not used); with -1 the given command, which may be none.
std::unique_ptr<TVornReportTableFormerCell>
MakeTableFormerCell(std::unique_ptr<TVornReportCell> cell, int style, int columnSpan, int rowSpan,
                    std::unique_ptr<TVornReportCommandObject> styleCommand, quint8 cellFlags,
                    bool spanFollowsColumns, bool spanFollowsRows);
// A rule as thick as its style's size and as long as the row (flags 12: stretched, filled).
std::unique_ptr<TVornReportTableFormerCell>
MakeHorizontalRuleFormerCell(int style, int columnSpan, bool spanFollowsColumns, bool splitDown);
// A rule as wide as its style's size and as long as the column (flags 10).
std::unique_ptr<TVornReportTableFormerCell>
MakeVerticalRuleFormerCell(int style, int rowSpan, bool spanFollowsRows, bool splitAcross);

// The former's cells go to the table; on a refusal (EBadlyFormedTable, EVornReportException) the former
// keeps them. The name is only quoted in messages (cells keep no name, so the text quoted is empty).
std::unique_ptr<TVornReportTableCell> AddTable(const QString& name, TVornReportTableFormer& former);
std::unique_ptr<TVornReportTableObject> MakeTableObject(const QString& name, int type, quint16 modifiers,
                                                        TVornReportTableFormer& former);
TVornReportTableObject* AddTableObject(const QString& name, TVornReportDocumentObjectList& list, int type,
                                       quint16 modifiers, TVornReportTableFormer& former);
TVornReportTableObject* AddTableObject(const QString& name, TVornReportDocument& document, int type,
                                       quint16 modifiers, TVornReportTableFormer& former);
// Cells row by row, as many as rows x columns; as many row and column flags as the lists hold.
TVornReportTableObject* AddTableFromCells(const QString& name, TVornReportDocument& document, int type,
                                          quint16 modifiers, int rows, int columns, int keepWithRows,
                                          int keepWithColumns, const std::vector<bool>& rowFlags,
                                          const std::vector<bool>& columnFlags, bool splitAcross,
                                          bool splitDown,
                                          std::vector<std::unique_ptr<TVornReportTableFormerCell>> cells);
