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

// The predictive sentences of the record report's scores. An empty text means no sentence.
// The rest-minus-work difference in the reading type's units, against 15.7.
QString AbsoluteDifferenceSentence(bool optimal, double difference);
// The rest-minus-work difference in percent of predicted, against 3.3.
QString PercentPredictedSentence(bool optimal, double percent);
// The area between the curves from waking, against 15; only shown for optimal ABC quality.
QString AbcScoreSentence(double abc);
// The timepoint result: 1 positive, 2 negative, anything else no sentence.
QString TimepointSentence(int result);
// The all-complexes score, against 2.5.
QString SerixScoreSentence(bool optimal, double score);
