#pragma once
// The printed data sheet: one portrait page per week from Monday to Sunday, laid out as the paper sheet
// a patient fills in by hand, with the record's readings and event markers in their hour rows.

#include "sxdatetime.h"

#include <QString>

class TPagePrinter;
class TSpirometryRecordReadOnly;

// Where a time falls on a sheet of hour rows. Row r of a day holds the times from (r + 1):00 - 30
// minutes to (r + 1):00 + 30 minutes, so row 23 holds midnight at the end of the day and the first half
// hour after midnight belongs to the day before. Column and row both come from one hour, rounded to the
// nearest (halves to even, as the clock's hour rounds) to the millisecond, so 00:30 exactly stays with
// the day before like 00:10.
struct TDataSheetCell {
    qint64 Day = 0; // the day number (days since 1899-12-30) of the cell's column
    int Row = 0;    // 0 .. 23
};
TDataSheetCell DataSheetCellOf(TDateTime time);
// The day of the cell the time falls in, as a whole TDateTime.
TDateTime DataSheetDayOf(TDateTime time);
// "h am/pm" of the end of the row's hour: "1 am" for row 0 ... "11 pm", "12 am" for row 23.
QString DataSheetHourLabel(int row);

class TPrintMDE
{
public:
    // Prints every week of the record on the page printer, inside the printer's document bracket unless
    // the caller has opened one (the preview). A record without items prints one blank week from the
    // Monday of today's week.
    void Print(const TSpirometryRecordReadOnly& record, TPagePrinter& printer) const;

    static constexpr int RowCount = 31;
    static constexpr int ColumnCount = 8;
    // The first Monday and the number of pages of the record.
    static void Pages(const TSpirometryRecordReadOnly& record, TDateTime& firstMonday, int& pageCount);
};
