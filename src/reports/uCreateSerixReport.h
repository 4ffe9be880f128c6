#pragma once
// The style classes of the system's reports and the footer that every printed page of a record carries.

#include "vornreportdrawingobjects.h"
#include "vornreportstyles.h"

class TSpirometryRecordReadOnly;

// The default table of 28 styles.
class TSerixStyle : public TVornReportStyleDefault
{
};

// The daily maximum/minimum/mean graph printout.
class TMaxMinMeanStyle : public TSerixStyle
{
};

// The average workplace report.
class TWorkplaceStyle : public TSerixStyle
{
};

// The serial plot report.
class TSerialStyle : public TSerixStyle
{
};

// The record report: the default table with tighter spacings, smaller headings and lighter grey value
// cells (styles 0, 1, 2, 7, 10, 11, 16, 17, 19 and 20); also the base of the audit report styles.
class TReportStyle : public TSerixStyle
{
public:
    void Setup(int dpi) override;

private:
    // The default's font with another size.
    void SetStyleFontSize(int number, int dpi, int size);
};

// The record's footer: the dates, name, id, meter type, exposure, jobs and workplace (each with its
// fall-back), the page number right-aligned and where questions are answered.
void AddRecordPageFooter(TVornReportHeaderFooter& footer, const TSpirometryRecordReadOnly& record);
// The summary line of the footer.
QString RecordFooterSummary(const TSpirometryRecordReadOnly& record);
