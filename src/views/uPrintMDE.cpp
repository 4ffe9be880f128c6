/*
 * Prints a spirometry record as weekly sheets of hour rows. Print asks Pages for the first Monday
 * and the page count, builds one grid of pixel edges for the whole job and lets a short-lived
 * TPageDrawer draw each week. One item index runs through all the pages: a page takes up the
 * timeline where the one before stopped, so the items must be in time order. Pages and the drawing
 * both place times through DataSheetCellOf, which keeps the page range and the columns in step.
 */
#include "uPrintMDE.h"

#include "Demographic.h"
#include "sxcanvas.h"
#include "sxformat.h"
#include "sxpageprinter.h"
#include "uspirometryrecord.h"
#include "uspirometrytimeline.h"

#include <array>
#include <optional>
#include <utility>

namespace
{
constexpr qint64 MSecsPerHour = 3600000;

qint64 FloorDiv(qint64 a, qint64 b)
{
    // C++ division truncates toward zero, so a quotient with mixed signs and a remainder is one
    // too high: -1 / 24 gives 0 here and is lowered to -1. Times before the epoch need this to
    // land in the right day and row.
    const qint64 q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Hours since the epoch, rounded to the nearest hour, halves to even.
qint64 RoundedHourNumber(TDateTime time)
{
    const qint64 ms = DateTimeToMSecs(time);
    qint64 hours = FloorDiv(ms, MSecsPerHour);
    const qint64 rest = ms - hours * MSecsPerHour;
    // The floor keeps the remainder from being negative. At exactly half an hour the odd hours go
    // up and the even ones stay: 00:30 gives 0, 01:30 gives 2.
    if (rest > MSecsPerHour / 2 || (rest == MSecsPerHour / 2 && (hours & 1)))
        ++hours;
    return hours;
}

// Row heights in units of a 38th of the printable height, column widths in 25ths of its width.
constexpr int RowUnits(int row)
{
    // Rows 0 to 3 take 4 units, row 4 takes 3, row 5 takes 6 and the 24 hour rows with the footer
    // take 25, 38 in all. A change here or in RowCount must change the divisor in MakeGrid too.
    return row == 4 ? 3 : row == 5 ? 6 : 1;
}
constexpr int ColumnUnits(int column)
{
    return column == 0 ? 4 : 3;
}

// Pixel positions of the grid lines, one more than the rows or columns, so row r lies between
// Rows[r] and Rows[r + 1].
struct TPageGrid {
    std::array<int, TPrintMDE::RowCount + 1> Rows{};
    std::array<int, TPrintMDE::ColumnCount + 1> Columns{};
    int RowHeight(int row) const { return Rows[row + 1] - Rows[row]; }
    int ColumnWidth(int column) const { return Columns[column + 1] - Columns[column]; }
};

TPageGrid MakeGrid(const TPagePrinter& printer)
{
    const QSize page = printer.GetPageSizePixels();
    const TPageSetup& setup = printer.Setup;
    const int left = setup.MarginPixels(setup.MarginLeft, printer.Dpi);
    const int top = setup.MarginPixels(setup.MarginTop, printer.Dpi);
    const int right = setup.MarginPixels(setup.MarginRight, printer.Dpi);
    const int bottom = setup.MarginPixels(setup.MarginBottom, printer.Dpi);
    // Whole pixels per unit leave the remainder blank at the bottom and right: 3000 printable
    // pixels give 78 a unit and a grid of 2964.
    const int heightUnit = (page.height() - top - bottom) / 38;
    const int widthUnit = (page.width() - left - right) / 25;
    TPageGrid grid;
    grid.Rows[0] = top;
    for (int r = 0; r < TPrintMDE::RowCount; ++r)
        grid.Rows[r + 1] = grid.Rows[r] + RowUnits(r) * heightUnit;
    grid.Columns[0] = left;
    for (int c = 0; c < TPrintMDE::ColumnCount; ++c)
        grid.Columns[c + 1] = grid.Columns[c] + ColumnUnits(c) * widthUnit;
    return grid;
}

class TPageDrawer
{
public:
    TPageDrawer(const TSpirometryRecordReadOnly& record, TPagePrinter& printer, const TPageGrid& grid)
        : FRecord(record), FCanvas(printer.GetCanvas()), FGrid(grid)
    {
    }

    void Draw(TDateTime monday, int page, int pageCount, int& itemIndex);

private:
    int TextTop(int row, int lineOffset = 0) const
    {
        return FGrid.Rows[row] + (FGrid.RowHeight(row) - FCanvas.TextHeight(QStringLiteral("A"))) / 2 +
               lineOffset;
    }
    void Text(int column, int row, const QString& text, int inset, int lineOffset = 0)
    {
        FCanvas.TextOut(FGrid.Columns[column] + inset, TextTop(row, lineOffset), text);
    }
    void DrawFooter(int page, int pageCount);
    void DrawLabels();
    void DrawItems(TDateTime monday, int& itemIndex);
    void DrawLines();

    const TSpirometryRecordReadOnly& FRecord;
    TCanvas& FCanvas;
    const TPageGrid& FGrid;
    int FInset = 0;
};

void TPageDrawer::Draw(TDateTime monday, int page, int pageCount, int& itemIndex)
{
    FCanvas.Pen() = QPen(QBrush(Qt::black), 6, Qt::SolidLine);
    FCanvas.Brush() = QBrush(Qt::white, Qt::SolidPattern);
    FCanvas.Font() = MakeFont(QStringLiteral("Times New Roman"), 12, FCanvas.GetDpiY());
    // The date with an "i" of space on each side must fit a day column, and that sets the sheet's
    // font. The inset is measured after the shrinking because it depends on the final font.
    ShrinkFontToFit(FCanvas, QStringLiteral("i99/99/9999i"), FGrid.ColumnWidth(1));
    FInset = FCanvas.TextWidth(QStringLiteral("i"));
    DrawFooter(page, pageCount);
    DrawLabels();
    for (int n = 0; n < 7; ++n) {
        Text(n + 1, 0, FormatDateTime(QStringLiteral("ddd"), monday + n), FInset);
        Text(n + 1, 1, FormatDateTime(QStringLiteral("dd/mm/yyyy"), monday + n), FInset);
    }
    DrawItems(monday, itemIndex);
    DrawLines();
}

void TPageDrawer::DrawFooter(int page, int pageCount)
{
    const QString text = FormatDateTime(QStringLiteral("dd/mm/yyyy"), Date()) + QStringLiteral(", Page ") +
                         QString::number(page) + QStringLiteral(" of ") + QString::number(pageCount) +
                         QStringLiteral(", ") + FRecord.GetDisplayName();
    // The footer shrinks the shared canvas font to fit its one long line, so the font is put back
    // afterwards for the labels and items.
    const TFont kept = FCanvas.GetFont();
    const int footer = TPrintMDE::RowCount - 1;
    ShrinkFontToFit(FCanvas, text, FGrid.Columns[TPrintMDE::ColumnCount] - FGrid.Columns[0] - FInset);
    FCanvas.SetClipRect(QRect(QPoint(FGrid.Columns[0], FGrid.Rows[footer]),
                              QPoint(FGrid.Columns[TPrintMDE::ColumnCount] - 1, FGrid.Rows[footer + 1] - 1)));
    Text(0, footer, text, FInset);
    FCanvas.SetClipRect(std::nullopt);
    FCanvas.SetFont(kept);
}

void TPageDrawer::DrawLabels()
{
    Text(0, 1, QStringLiteral("Date"), FInset);
    Text(0, 2, QStringLiteral("Start work time"), FInset);
    Text(0, 3, QStringLiteral("End work time"), FInset);
    Text(0, 4, QStringLiteral("Jobs done"), FInset);
    Text(0, 5, QStringLiteral("Treatment with"), FInset);
    Text(0, 5, QStringLiteral("times"), FInset, FCanvas.TextHeight(QStringLiteral("A")));
    for (int r = 6; r < TPrintMDE::RowCount - 1; ++r)
        Text(0, r, DataSheetHourLabel(r - 6), FInset);
}

void TPageDrawer::DrawItems(TDateTime monday, int& itemIndex)
{
    const TSpirometryListReadOnly* timeline = FRecord.GetTimeline();
    const TDemographicReadOnly* header = FRecord.GetDemographic();
    const TReadingType type = header->GetInterpretation()->GetReadingType();
    const TFont dateFont = FCanvas.GetFont();
    TFont eventFont = dateFont;
    eventFont.SetSize(dateFont.GetSize() - 1);
    // Markers start one "i" from the edge and readings after the room of a wide letter, so an
    // event and a reading of the same hour stand side by side.
    const int readingInset = FCanvas.TextWidth(QStringLiteral("iWi"));
    FCanvas.Font().Style |= fsBold;
    ShrinkFontToFit(FCanvas, QStringLiteral("iXXXi"), FGrid.ColumnWidth(1) - readingInset);
    const TFont readingFont = FCanvas.GetFont();
    const qint64 first = DayNumber(monday);
    // Only the latest cell of each kind is remembered, which is enough because items in time order
    // reach a cell one after the other.
    std::optional<std::pair<qint64, int>> lastEvent, lastReading;
    for (; itemIndex < timeline->GetCount(); ++itemIndex) {
        const TSpirometryItemReadOnly* item = timeline->GetTimelineItem(itemIndex);
        const TDataSheetCell cell = DataSheetCellOf(item->GetDateTime());
        // The index is left on the first item of a later week, where the next page goes on.
        if (cell.Day - first > 6)
            break;
        const int column = static_cast<int>(cell.Day - first) + 1;
        const int row = cell.Row + 6;
        const std::pair<qint64, int> at(cell.Day, cell.Row);
        if (item->IsEvent()) {
            FCanvas.SetFont(eventFont);
            Text(column, row, lastEvent == at ? QStringLiteral("X ") : item->GetMarker(), FInset);
            lastEvent = at;
        } else if (item->GetKind() == etReading) {
            FCanvas.SetFont(readingFont);
            Text(column, row,
                 lastReading == at ? QStringLiteral("Over")
                                   : header->FormatReadingOfType(type, item->AsReading()->GetValue(type)),
                 readingInset);
            lastReading = at;
        }
    }
    FCanvas.SetFont(dateFont);
}

void TPageDrawer::DrawLines()
{
    const int left = FGrid.Columns[0];
    const int right = FGrid.Columns[TPrintMDE::ColumnCount];
    const int top = FGrid.Rows[0];
    const int bottom = FGrid.Rows[TPrintMDE::RowCount];
    for (int r = 0; r <= TPrintMDE::RowCount; ++r) {
        FCanvas.MoveTo(left, FGrid.Rows[r]);
        FCanvas.LineTo(right, FGrid.Rows[r]);
    }
    for (int c = 0; c <= TPrintMDE::ColumnCount; ++c) {
        const bool outer = c == 0 || c == TPrintMDE::ColumnCount;
        FCanvas.MoveTo(FGrid.Columns[c], top);
        FCanvas.LineTo(FGrid.Columns[c], outer ? bottom : FGrid.Rows[TPrintMDE::RowCount - 1]);
    }
}

} // namespace

TDataSheetCell DataSheetCellOf(TDateTime time)
{
    // Taking one hour off makes 1:00 row 0 and sends midnight to row 23 of the day before. At
    // 00:30 of day 100 the rounded hour is 2400, less one 2399, which gives day 99 and row 23.
    const qint64 hour = RoundedHourNumber(time) - 1;
    TDataSheetCell cell;
    cell.Day = FloorDiv(hour, 24);
    cell.Row = static_cast<int>(hour - cell.Day * 24);
    return cell;
}

TDateTime DataSheetDayOf(TDateTime time)
{
    return static_cast<TDateTime>(DataSheetCellOf(time).Day);
}

QString DataSheetHourLabel(int row)
{
    return FormatDateTime(QStringLiteral("h am/pm"), (row + 1) / 24.0);
}

void TPrintMDE::Pages(const TSpirometryRecordReadOnly& record, TDateTime& firstMonday, int& pageCount)
{
    const TSpirometryListReadOnly* timeline = record.GetTimeline();
    TDateTime first, last;
    if (timeline->GetCount() == 0) {
        first = last = Date();
    } else {
        first = DataSheetDayOf(timeline->GetTimelineItem(0)->GetDateTime());
        last = DataSheetDayOf(timeline->GetTimelineItem(timeline->GetCount() - 1)->GetDateTime());
    }
    firstMonday = first;
    // DayOfWeek counts from Sunday as 1, so 2 is Monday. A first item at 00:10 on a Monday counts
    // as Sunday, and the sheets then start a week earlier.
    while (DayOfWeek(firstMonday) != 2)
        firstMonday -= 1;
    // Both ends count, and adding 6 rounds up to whole weeks: a last day 6 days after the Monday
    // gives 13 / 7 = 1 page, 7 days after gives 14 / 7 = 2.
    pageCount = static_cast<int>((DayNumber(last) - DayNumber(firstMonday) + 1 + 6) / 7);
}

void TPrintMDE::Print(const TSpirometryRecordReadOnly& record, TPagePrinter& printer) const
{
    // Asked before BeginDoc, so that a document opened by the caller is neither opened again nor
    // ended here.
    const bool ownBracket = !printer.IsDrawing();
    printer.Title = QStringLiteral("Data Sheet");
    if (ownBracket)
        printer.BeginDoc();
    TDateTime monday;
    int pageCount;
    Pages(record, monday, pageCount);
    const TPageGrid grid = MakeGrid(printer);
    int itemIndex = 0;
    for (int page = 1; page <= pageCount; ++page, monday += 7) {
        if (page > 1)
            printer.NewPage();
        TPageDrawer(record, printer, grid).Draw(monday, page, pageCount, itemIndex);
    }
    if (ownBracket)
        printer.EndDoc();
}
