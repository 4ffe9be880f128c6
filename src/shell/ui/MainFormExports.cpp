/*
 * Turns loaded spirometry records into CSV files and Excel sheets. The CSV paths take a vector of
 * record pointers, run a fresh score calculation for each record and append that record's rows
 * through a writer or through TLine; the Excel paths fill a hidden program cell by cell and show
 * it last. Headings and values are built in separate places and match by position alone, so a new
 * column has to go into both at the same spot. The main form's methods at the end get the file
 * name or the program, collect the records and, for CSV, show the outcome text.
 */
#include "MainFormExports.h"

#include "Demographic.h"
#include "FileIO.h"
#include "MainForm.h"
#include "SXCom.h"
#include "SerixAgent.h"
#include "SerixComment.h"
#include "SerixConstants.h"
#include "SerixOpinion.h"
#include "VornMath.h"
#include "VornProgressBar.h"
#include "interpretation.h"
#include "processmessageinpopup.h"
#include "services/DeviceServices.h"
#include "sxformat.h"
#include "sxmessagebox.h"
#include "sxstringlist.h"
#include "uCalculateSerix2bScore.h"
#include "uCombineAndSplit.h"
#include "uPseudoDays.h"
#include "uspirometryblows.h"
#include "uspirometryrecord.h"
#include "uspirometrytimeline.h"
#include "vorntypes.h"

#include <QFileDialog>

#include <algorithm>
#include <iterator>
#include <memory>

// These outcome texts are the return values of the CSV exports, and the main form shows them to
// the user as they stand.
QString TExportTexts::Success()
{
    return QStringLiteral("Success");
}

QString TExportTexts::Failure()
{
    return QStringLiteral("Failure");
}

// Returned by the demographics export alone, the one CSV path with a progress bar that can be
// cancelled.
QString TExportTexts::Cancelled()
{
    return QStringLiteral("Cancelled");
}

// The trailing space matters: StartSpreadsheetHidden appends the error's own message straight
// after it.
QString TExportTexts::ErrorOpeningExcel()
{
    return QStringLiteral("Error opening Excel ");
}

// Makes a field that can hold commas and line breaks. Inner double quotes become single quotes
// instead of being doubled, so the only double quotes left are the two at the ends: 5" pipe comes
// out as "5' pipe".
QString QuotedExportText(const QString& text)
{
    QString inner = text;
    inner.replace(QLatin1Char('"'), QLatin1Char('\''));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

// Quotes a field only when it needs it. One comma, double quote, carriage return or line feed is
// enough; other text, an empty one included, passes through unchanged, so Smith stays bare and
// Smith, J gets quotes.
QString ExportField(const QString& text)
{
    for (const QChar c : text)
        if (c == QLatin1Char(',') || c == QLatin1Char('"') || c == QLatin1Char('\r') ||
            c == QLatin1Char('\n'))
            return QuotedExportText(text);
    return text;
}

namespace
{

// Index of PEF in the values of a blow or of a reading; Fev1Slot is the index of FEV1. Both are
// passed straight to GetValue.
const int PefSlot = 0;
const int Fev1Slot = 1;

QString DateText(TDateTime value)
{
    return FormatDateTime(QStringLiteral("dd/mm/yyyy"), value);
}

// In these format strings nn stands for minutes, because mm already means the month, as in
// DateText.
QString TimeText(TDateTime value)
{
    return FormatDateTime(QStringLiteral("hh:nn:ss"), value);
}

// Drops the folder first and then the extension. The result is not quoted here, so callers pass it
// through ExportField.
QString BareFileName(const TSpirometryRecordReadOnly& record)
{
    return FileNameWithoutExtension(ExtractFileName(record.GetFileName()));
}

// Patient id, family name, first name, first and last date, each followed by ", ".
QString PatientAndDates(const TSpirometryRecordReadOnly& record)
{
    const TDemographicReadOnly* header = record.GetDemographic();
    const TSpirometryListReadOnly* timeline = record.GetTimeline();
    const QString separator = QStringLiteral(", ");
    return ExportField(header->GetPatientID()) + separator + ExportField(header->GetFamilyName()) +
           separator + ExportField(header->GetFirstName()) + separator + DateText(timeline->GetFirstDate()) +
           separator + DateText(timeline->GetLastDate()) + separator;
}

// The source reading of an interpreted reading of the days, or none.
const TSpirometryReadingReadOnly* SourceReading(const TSpirometryItemReadOnly* item)
{
    // A null item and an item of another kind both give null, which the callers take as a sign to
    // skip it. The kind test also guards the cast below, which checks nothing at run time.
    if (!item || item->GetKind() != etInterpretedReading)
        return nullptr;
    return static_cast<const TSpirometryInterpretedReadingReadOnly*>(item)->GetReading();
}

// Writes one row for each blow of each interpreted reading that has at least two blows. It walks
// the flat list of all items of the pseudo days, so it needs a score that has already been
// calculated for this record.
void WriteBlowLines(TTextFile& file, const TSpirometryRecordReadOnly& record,
                    const TCalculateSerix2bScore& score)
{
    // Without pseudo days the record adds no rows at all, not even an empty one.
    const TPseudoDayListReadOnly* days = score.GetPseudoDays();
    if (!days)
        return;
    const TSpirometryItemReadOnlyObjectListReadOnly* items = days->GetAllItems();
    // These cells are the same on all rows of the record, so they are joined once, outside the
    // loop.
    const QString lead = PatientAndDates(record) + ExportField(BareFileName(record)) + QLatin1Char(',');
    int counter = 0;
    for (int i = 0; i < items->GetCount(); ++i) {
        const TSpirometryReadingReadOnly* reading = SourceReading(items->GetTimelineItem(i));
        if (!reading)
            continue;
        // Counted before the test on the number of blows, so a skipped reading still uses up its
        // number. If the second of three readings has a single blow, the rows carry 1 and 3.
        ++counter;
        const TSpirometryBlowListReadOnly* blows = reading->GetBlows();
        if (blows->GetCount() <= 1)
            continue;
        const QString readingPart = DateText(reading->GetDateTime()) + QLatin1Char(',') +
                                    TimeText(reading->GetDateTime()) + QLatin1Char(',') +
                                    QString::number(counter) + QLatin1Char(',');
        // The blow number written is the index itself, so it starts at 0, while the reading
        // counter starts at 1.
        for (int b = 0; b < blows->GetCount(); ++b) {
            const TSpirometryBlowReadOnly* blow = blows->GetBlow(b);
            WriteText(file, lead + readingPart + QString::number(b) + QLatin1Char(',') +
                                DefaultRealText(blow->GetValue(PefSlot)) + QLatin1Char(',') +
                                DefaultRealText(blow->GetValue(Fev1Slot)));
            WriteLineBreak(file);
        }
    }
}

// Writes one row for each interpreted reading, with its blows side by side. Unlike WriteBlowLines
// it goes day by day, because the row needs the index of the pseudo day, and it keeps readings
// with one blow or none.
void WriteReadingLines(TTextFile& file, const TSpirometryRecordReadOnly& record,
                       const TCalculateSerix2bScore& score)
{
    const TPseudoDayListReadOnly* days = score.GetPseudoDays();
    if (!days)
        return;
    const QString lead = PatientAndDates(record) + ExportField(BareFileName(record)) + QLatin1Char(',');
    // Declared outside the day loop, so the number runs on through the whole record. With two
    // readings on each of two days, the second day's readings are 3 and 4. The day index d starts
    // at 0.
    int counter = 0;
    for (int d = 0; d < days->GetCount(); ++d) {
        const TSpirometryListReadOnly* items = days->GetPseudoDay(d)->GetItems();
        for (int i = 0; i < items->GetCount(); ++i) {
            const TSpirometryReadingReadOnly* reading = SourceReading(items->GetTimelineItem(i));
            if (!reading)
                continue;
            ++counter;
            QString line = lead + DateText(reading->GetDateTime()) + QLatin1Char(',') +
                           TimeText(reading->GetDateTime()) + QLatin1Char(',') + QString::number(d) +
                           QLatin1Char(',') + QString::number(counter) + QLatin1Char(',');
            const TSpirometryBlowListReadOnly* blows = reading->GetBlows();
            // All five PEF cells come first and then all five FEV1 cells, as in the heading.
            for (const int slot : {PefSlot, Fev1Slot})
                for (int b = 0; b < 5; ++b) {
                    // A missing blow leaves its cell empty, but the comma below is still added, so
                    // later columns keep their place. A reading with three blows gives three
                    // values and two empty cells for each slot; a sixth blow and those after it
                    // are not written.
                    if (b < blows->GetCount())
                        line += DefaultRealText(blows->GetBlow(b)->GetValue(slot));
                    line += QLatin1Char(',');
                }
            WriteText(file, line);
            WriteLineBreak(file);
        }
    }
}

// The largest of a reading's blow values above 0 and their coefficient of variation, into the two
// accumulators, when there are at least two such values.
void AddBlowVariability(const TSpirometryBlowListReadOnly& blows, int slot,
                        TExtendedMaxMinMeanTotalSD& largest, TExtendedMaxMinMeanTotalSD& variation)
{
    TExtendedMaxMinMeanTotalSDContainer values;
    for (int b = 0; b < blows.GetCount(); ++b) {
        const Single value = blows.GetBlow(b)->GetValue(slot);
        // A value of 0 or below counts as no measurement. Blows of 400, 380 and 0 leave two
        // values, so the largest is 400 and the variation comes from 400 and 380 alone.
        if (value > 0)
            values.GetEditable()->Add(value);
    }
    // Finalise has to follow the last Add and come before the statistics are read.
    values.GetEditable()->Finalise();
    // One value has no spread. Returning before either Add keeps both accumulators on the same set
    // of readings, so their statistics describe the same blows.
    if (values.GetReadOnly()->GetCount() < 2)
        return;
    largest.Add(values.GetReadOnly()->GetMax());
    variation.Add(values.GetReadOnly()->GetCoefficientOfVariation());
}

// Writes one row for the record. It works on the readings of the timeline itself, not on the
// interpreted ones, so it ignores the score; the parameter is there to fit the same Row signature
// as the other two writers.
void WriteSummaryLine(TTextFile& file, const TSpirometryRecordReadOnly& record, const TCalculateSerix2bScore&)
{
    TExtendedMaxMinMeanTotalSDContainer pefVariation, pefLargest, fev1Variation, fev1Largest;
    const TSpirometryListReadOnly* timeline = record.GetTimeline();
    for (int i = 0; i < timeline->GetCount(); ++i) {
        const TSpirometryItemReadOnly* item = timeline->GetTimelineItem(i);
        // Work, sleep and other events share the timeline with the readings. The cast below relies
        // on this test.
        if (item->GetKind() != etReading)
            continue;
        const TSpirometryBlowListReadOnly* blows =
            static_cast<const TSpirometryReadingReadOnly*>(item)->GetBlows();
        AddBlowVariability(*blows, PefSlot, *pefLargest.GetEditable(), *pefVariation.GetEditable());
        AddBlowVariability(*blows, Fev1Slot, *fev1Largest.GetEditable(), *fev1Variation.GetEditable());
    }
    // All four are closed here, after the last reading has been added and before the loop further
    // down reads any statistic.
    for (auto* accumulator : {&pefVariation, &pefLargest, &fev1Variation, &fev1Largest})
        accumulator->GetEditable()->Finalise();

    const TDemographicReadOnly* header = record.GetDemographic();
    QString line;
    for (const QString& text :
         {ExportField(BareFileName(record)), ExportField(header->GetFamilyName()),
          ExportField(header->GetFirstName()), ExportField(header->GetPatientID()),
          DateText(timeline->GetFirstDate()), DateText(timeline->GetLastDate()), DateText(header->GetDOB())})
        line += text + QLatin1Char(',');
    // Each number brings its own separator, so the row ends with a comma and a space.
    auto add = [&line](Extended value) { line += DefaultRealText(value) + QStringLiteral(", "); };
    // Six numbers for PEF and then six for FEV1: minimum, maximum and mean of the variation,
    // followed by mean, SD and coefficient of variation of the largest blows.
    for (const auto* pair : {&pefVariation, &fev1Variation}) {
        const TExtendedMaxMinMeanTotalSDReadOnly* variation = pair->GetReadOnly();
        // The loop holds the addresses of the variation containers, so comparing the address tells
        // which container of largest values belongs to this pass.
        const TExtendedMaxMinMeanTotalSDReadOnly* largest =
            (pair == &pefVariation ? pefLargest : fev1Largest).GetReadOnly();
        add(variation->GetMin());
        add(variation->GetMax());
        add(variation->GetMean());
        add(largest->GetMean());
        add(largest->GetSD());
        add(largest->GetCoefficientOfVariation());
    }
    WriteText(file, line);
    WriteLineBreak(file);
}

} // namespace

// Pairs a heading with the function that fills it. The twelve names here must stay in the order in
// which WriteBlowLines joins its cells.
TExportWriter BlowExportWriter()
{
    return {
        QStringLiteral("ID,Surname,First Name,Start Date,End Date,SXF,Session Date,Session Time,Day Number,"
                       "Blow Number,PEF,FEV1"),
        WriteBlowLines};
}

// Ten lead columns and ten blow columns. The five numbered names for each measure match the fixed
// five cells that WriteReadingLines writes, so a change to one number needs the other changed too.
TExportWriter ReadingExportWriter()
{
    return {
        QStringLiteral("ID,Surname,First Name,Start Date,End Date,SXF,Session Date,Session Time,Day Number,"
                       "Session Number,PEF1,PEF2,PEF3,PEF4,PEF5,FEV11,FEV12, FEV13, FEV14, FEV15"),
        WriteReadingLines};
}

// Seven identifying columns and then two groups of six statistics, in the order of the loop over
// the two pairs in WriteSummaryLine.
TExportWriter SummaryExportWriter()
{
    return {QStringLiteral("SXF,Surname,First Name,Patient ID,Start Date,End Date,DOB,COV Blows PEF min,"
                           "COV Blows PEF max,COV Blows PEF mean,Max Blow PEF mean,Max Blow PEF sd,"
                           "Max Blow PEF COV,COV Blows FEV1 min,COV Blows FEV1 max,COV Blows FEV1 mean,"
                           "Max Blow FEV1 mean,Max Blow FEV1 sd,Max Blow FEV1 COV"),
            WriteSummaryLine};
}

// Fills the score for one record before its row is written. An Exception raised on the way is
// reported to the sink and goes no further, so the caller carries on and writes the row from
// whatever the score then holds.
void AnalyseRecordForExport(const TSpirometryRecordReadOnly& record, TCalculateSerix2bScore& score,
                            IProcessUserMessage* sink)
{
    // Declared outside the try block so that it is still alive when the catch block reports
    // through the sink. Without a sink from the caller, each call makes a popup of its own and
    // destroys it on return.
    std::unique_ptr<TProcessMessageInPopup> popup;
    if (!sink) {
        popup = std::make_unique<TProcessMessageInPopup>();
        sink = popup.get();
    }
    try {
        // The interpreter gets the record's own interpretation first, so that the calculation on
        // the next line runs with it in place.
        score.GetInterpreter().SetInterpretation(*record.GetDemographic()->GetInterpretation(), record);
        score.CalculateForRecord(record, sink);
    } catch (const Exception& e) {
        ReportCalculationError(sink, e);
    }
}

// Writes the heading and then lets the writer add its rows for each record in turn. A standard
// exception from opening, from a row or from closing ends the whole export with the failure text;
// it does not skip to the next record.
QString ExportRecordsToFile(const QString& fileName,
                            const std::vector<const TSpirometryRecordReadOnly*>& records,
                            const TExportWriter& writer, IProcessUserMessage* sink)
{
    try {
        TTextFile file;
        OpenTextForWriting(file, fileName);
        WriteText(file, writer.Heading);
        WriteLineBreak(file);
        for (const TSpirometryRecordReadOnly* record : records) {
            // A new score for each record, freed at the end of the pass, so nothing from one
            // record can show up in the next one's row and only one calculation is held at a time.
            auto score = std::make_unique<TCalculateSerix2bScore>();
            AnalyseRecordForExport(*record, *score, sink);
            writer.Row(file, *record, *score);
        }
        // Reached only after all records have been written.
        CloseText(file);
    } catch (const std::exception&) {
        // The file goes unclosed, so an earlier file of the name stays whole.
        return TExportTexts::Failure();
    }
    return TExportTexts::Success();
}

// ---------------------------------------------------------------------------------------------------
// One line per record with demographics and scores

namespace
{

// These names are matched by position with the calls in AddRecordPart. To add, drop or move a
// column, change both places alike.
const char* const RecordColumns[] = {"SXF",
                                     "Surname",
                                     "First Name",
                                     "Patient ID",
                                     "Start Date",
                                     "End Date",
                                     "DOB",
                                     "Age",
                                     "Sex",
                                     "Height",
                                     "Race",
                                     "Meter",
                                     "Instruction",
                                     "Confounders",
                                     "Workplace",
                                     "Exposure",
                                     "# Rest Days",
                                     "Mean Rest Period Length",
                                     "# Work Days",
                                     "Mean Work Period Length",
                                     "Mean Work Shift Hours Worked",
                                     "# Day Days",
                                     "Mean Day Shift Period Length",
                                     "Mean Rest Days Preceding Day Shift",
                                     "Mean Day Shift Hours Worked",
                                     "# Afternoon Days",
                                     "Mean Afternoon Shift Period Length",
                                     "Mean Rest Days Preceding Afternoon Shift",
                                     "Mean Afternoon Shift Hours Worked",
                                     "# Night Days",
                                     "Mean Night Shift Period Length",
                                     "Mean Rest Days Preceding Night Shift",
                                     "Mean Night Shift Hours Worked",
                                     "Av Readings / Day",
                                     "Mode Readings / Day",
                                     "Predicted PEF",
                                     "Predicted FEV1",
                                     "Predicted FEV3",
                                     "Predicted FEV6",
                                     "Predicted FEF25",
                                     "Predicted FEF50",
                                     "Predicted FEF75",
                                     "Predicted FEF2575",
                                     "Predicted FVC",
                                     "Predicted PIF",
                                     "Pos GS",
                                     "Neg GS",
                                     "Treatments",
                                     "Agents",
                                     "Jobs",
                                     "Sets"};

// Matched by position with AddAnalysisPart. The order is not regular: two of the quality columns
// stand between shift columns, which is why some groups there are written call by call and not in
// one loop.
const char* const AnalysisColumns[] = {"Most Positive Opinion",
                                       "Serix 2",
                                       "Serix 2 Quality",
                                       "Orrin",
                                       "Orrin %Pred",
                                       "Orrin Day",
                                       "Orrin Day %Pred",
                                       "Orrin Afternoon",
                                       "Orrin Afternoon %Pred",
                                       "Orrin Night",
                                       "Orrin Night %Pred",
                                       "Work Significant Drops",
                                       "Work Drop",
                                       "Work Wake Drops Only",
                                       "Work Total Drops",
                                       "Day Significant Drops",
                                       "Day Drop",
                                       "Day Wake Drops Only",
                                       "Day Total Drops",
                                       "Timepoint Quality",
                                       "Afternoon Significant Drops",
                                       "Afternoon Drop",
                                       "Afternoon Wake Drops Only",
                                       "Afternoon Total Drops",
                                       "Night Significant Drops",
                                       "Night Drop",
                                       "Night Wake Drops Only",
                                       "Night Total Drops",
                                       "Work Significant Drops v2",
                                       "Work Total Drops v2",
                                       "Day Significant Drops v2",
                                       "Day Total Drops v2",
                                       "Afternoon Significant Drops v2",
                                       "Afternoon Total Drops v2",
                                       "Night Significant Drops v2",
                                       "Night Total Drops v2",
                                       "Day Hourly Total Area",
                                       "Day Hourly Area Per Hour",
                                       "Afternoon Hourly Total Area",
                                       "Afternoon Hourly Area Per Hour",
                                       "Night Hourly Total Area",
                                       "Night Hourly Area Per Hour",
                                       "Work FW Significant Drops",
                                       "Work FW waking drops only",
                                       "Work FW Total Drops",
                                       "Day FW Significant Drops",
                                       "Day FW waking drops only",
                                       "Day FW Total Drops",
                                       "Afternoon FW Significant Drops",
                                       "Afternoon FW waking drops only",
                                       "Afternoon FW Total Drops",
                                       "Night FW Significant Drops",
                                       "Night FW waking drops only",
                                       "Night FW Total Drops",
                                       "Work FW Significant Drops v2",
                                       "Work FW Total Drops v2",
                                       "Day FW Significant Drops v2",
                                       "Day FW Total Drops v2",
                                       "Afternoon FW Significant Drops v2",
                                       "Afternoon FW Total Drops v2",
                                       "Night FW Significant Drops v2",
                                       "Night FW Total Drops v2",
                                       "Day Hourly FW Total Area",
                                       "Day Hourly FW Area Per Hour",
                                       "ABC Quality",
                                       "Afternoon Hourly FW Total Area",
                                       "Afternoon Hourly FW Area Per Hour",
                                       "Night Hourly FW Total Area",
                                       "Night Hourly FW Area Per Hour",
                                       "Whole Record Mean",
                                       "Whole Record SEM",
                                       "Mean Rest",
                                       "Mean Work",
                                       "Mean DV WR",
                                       "Mean DV %Pred",
                                       "Mean Work DV WR",
                                       "Mean Work DV %Pred",
                                       "Mean Day DV WR",
                                       "Mean Day DV %Pred",
                                       "Mean Afternoon DV WR",
                                       "Mean Afternoon DV %Pred",
                                       "Mean Night DV WR",
                                       "Mean Night DV %Pred",
                                       "Mean Rest DV WR",
                                       "Mean Rest DV %Pred",
                                       "Slope",
                                       "Mean Rest Sleep",
                                       "Mean Work Sleep",
                                       "Mean Day Sleep",
                                       "Mean Afternoon Sleep",
                                       "Mean Night Sleep",
                                       "Mean Whole Record Wake",
                                       "Mean Rest Wake",
                                       "Mean Work Wake",
                                       "Mean Day Wake",
                                       "Mean Afternoon Wake",
                                       "Mean Night Wake",
                                       "Mode Rest Wake",
                                       "Mode Work Wake",
                                       "Mode Day Wake",
                                       "Mode Afternoon Wake",
                                       "Mode Night Wake",
                                       "Interpretation"};

// The sizes are checked at compile time, so a name lost or added by accident stops the build. Two
// swapped names still pass, and so does a change in the number of values a line writes.
static_assert(std::size(RecordColumns) == 51);
static_assert(std::size(AnalysisColumns) == 103);

// The values of a line, each followed by ",".
class TLine
{
public:
    // Adds the text without quoting. A caller whose text may contain a comma has to use Quoted or
    // ExportField, or the cells after it shift to the right.
    void Text(const QString& text) { FLine += text + QLatin1Char(','); }
    // Quotes in all cases, so even an empty text gives a pair of quotes in its cell.
    void Quoted(const QString& text) { Text(QuotedExportText(text)); }
    void Integer(qint64 value) { Text(QString::number(value)); }
    void Real(long double value) { Text(DefaultRealText(value)); }
    void Date(TDateTime value) { Text(DateText(value)); }
    // The location arrives as a plain byte and is read as a three-state value, which gives one of
    // three words. The capitals differ from those of Verdict.
    void Drop(quint8 location)
    {
        Text(T3SToText(T3S(location), QStringLiteral("Not Sure"), QStringLiteral("TRUE"),
                       QStringLiteral("FALSE")));
    }
    void Verdict(bool value) { Text(value ? QStringLiteral("True") : QStringLiteral("False")); }
    // Adds no comma, so the text has to bring its own separator.
    void Raw(const QString& text) { FLine += text; }
    const QString& Get() const { return FLine; }

private:
    QString FLine;
};

// The result has commas between the items, so it needs Quoted to stay within one cell. An empty
// list gives an empty text.
QString JoinedStrings(const TVornStringListReadOnly& list)
{
    QStringList parts;
    for (int i = 0; i < list.GetCount(); ++i)
        parts << list.GetString(i);
    return parts.join(QLatin1Char(','));
}

// Writes the 51 values under RecordColumns, first from the demographics and then from the shift
// data and day summaries of the score. It must run before AddAnalysisPart, because the heading
// puts these columns first.
void AddRecordPart(TLine& line, const TSpirometryRecordReadOnly& record, const TCalculateSerix2bScore& score)
{
    const TDemographicReadOnly* header = record.GetDemographic();
    const TSpirometryListReadOnly* timeline = record.GetTimeline();
    line.Text(ExportField(BareFileName(record)));
    line.Quoted(header->GetFamilyName());
    line.Quoted(header->GetFirstName());
    line.Quoted(header->GetPatientID());
    line.Date(timeline->GetFirstDate());
    line.Date(timeline->GetLastDate());
    line.Date(header->GetDOB());
    line.Integer(header->GetAge());
    line.Text(header->GetSexText());
    line.Real(header->GetHeight());
    line.Text(header->GetRaceText());
    line.Text(header->GetMeterTypeText());
    line.Text(InstructionTypeToString(header->GetInstruction()));
    line.Text(header->GetConfoundingFactorsText());
    line.Quoted(header->GetWorkplace());
    line.Text(ExportField(header->GetExposure()));

    const TShiftData& shifts = score.GetShiftData();
    const TPeriodLengthsByShift& lengths = shifts.GetPeriodLengths();
    line.Integer(lengths.GetRest()->GetTotal());
    line.Real(lengths.GetRest()->GetMean());
    line.Integer(lengths.GetWork()->GetTotal());
    line.Real(lengths.GetWork()->GetMean());
    // Times are held in days, so 24 turns the mean into hours: a mean of 0.375 is written as 9.
    line.Real(shifts.GetWorkWorking()->GetMean() * 24);
    // One row for each kind of shift, so that the loop below writes the same four cells for day,
    // afternoon and night in the order of the heading.
    const struct {
        const TIntegerMaxMinMeanTotalSDReadOnly* Runs;
        const TIntegerMaxMinMeanTotalSDReadOnly* RestBefore;
        const TExtendedMaxMinMeanTotalSDReadOnly* Working;
    } kinds[] = {
        {lengths.GetDayShift(), lengths.GetRestBeforeDayShift(), shifts.GetDayShiftWorking()},
        {lengths.GetAfternoonShift(), lengths.GetRestBeforeAfternoonShift(),
         shifts.GetAfternoonShiftWorking()},
        {lengths.GetNightShift(), lengths.GetRestBeforeNightShift(), shifts.GetNightShiftWorking()},
    };
    for (const auto& kind : kinds) {
        line.Integer(kind.Runs->GetTotal());
        line.Real(kind.Runs->GetMean());
        line.Real(kind.RestBefore->GetMean());
        line.Real(kind.Working->GetMean() * 24);
    }
    const TAverageEverythingByDayListReadOnly* days = score.GetDaySummaries();
    line.Real(days->GetReadingsPerDay()->GetMean());
    line.Integer(days->GetReadingsPerDayMode()->GetMode());
    // The order of the types is the order of the ten predicted columns, so it can't be sorted or
    // extended without changing RecordColumns.
    for (const TReadingType type :
         {rtPEF, rtFEV1, rtFEV3, rtFEV6, rtFEF25, rtFEF50, rtFEF75, rtFEF2575, rtFVC, rtPIF})
        line.Real(header->GetPredicted(type));
    line.Quoted(header->GetPosGSText());
    line.Quoted(header->GetNegGSText());
    line.Quoted(JoinedStrings(*header->GetTreatments()));
    // The agents are objects and not strings, so JoinedStrings does not serve here; their names
    // are joined in the same way.
    QStringList agents;
    for (int i = 0; i < header->GetAgents()->GetCount(); ++i)
        agents << header->GetAgents()->GetAgent(i)->GetName();
    line.Quoted(agents.join(QLatin1Char(',')));
    line.Quoted(JoinedStrings(*header->GetJobs()));
    line.Quoted(JoinedStrings(*header->GetDevSets()));
}

// Shared by the curves by hour of day and the curves by hour from waking; any type with these four
// getters fits.
template <class TCurve> void AddDrops(TLine& line, const TCurve& curve, bool withRequiredDrop)
{
    line.Integer(curve.GetSignificantDropCount());
    // The columns counted from waking have no cell for the required drop. Those curves therefore
    // give three cells and the hourly ones four.
    if (withRequiredDrop)
        line.Real(curve.GetRequiredDrop());
    line.Drop(curve.GetDropLocation());
    line.Integer(curve.GetComparisonCount());
}

// Writes the 103 values under AnalysisColumns. The order of the statements is the order of the
// columns, so statements can't be regrouped by topic.
void AddAnalysisPart(TLine& line, const TSpirometryRecordReadOnly& record,
                     const TCalculateSerix2bScore& score)
{
    // This text brings a comma and a space with it, so it goes in through Raw; Text would add a
    // second comma and shift the rest of the line.
    line.Raw(ExpertScoreText(record.GetOpinions()->GetHighestScore()) + QStringLiteral(", "));
    line.Real(score.GetAllComplexesScore());
    const TSerixQuality& quality = score.GetQuality();
    line.Verdict(quality.GetScoreQualityOptimal());
    // Pairs of a difference and its percentage of predicted, for work as a whole and then for day,
    // afternoon and night shifts.
    for (const Single value :
         {score.GetRestMinusWork(), score.GetRestMinusWorkPercentPredicted(), score.GetRestMinusDayShift(),
          score.GetRestMinusDayShiftPercentPredicted(), score.GetRestMinusAfternoonShift(),
          score.GetRestMinusAfternoonShiftPercentPredicted(), score.GetRestMinusNightShift(),
          score.GetRestMinusNightShiftPercentPredicted()})
        line.Real(value);

    const TAveragePefByHourByShiftReadOnly& hourly = *score.GetAveragePefByHourByShift();
    AddDrops(line, *hourly.GetWork(), true);
    AddDrops(line, *hourly.GetDayShift(), true);
    // This quality column stands between the day and afternoon drops, so the four calls around it
    // can't be folded into one loop.
    line.Verdict(quality.GetTimepointQualityOptimal());
    AddDrops(line, *hourly.GetAfternoonShift(), true);
    AddDrops(line, *hourly.GetNightShift(), true);
    // The second version of the hourly counts comes from a separate set of curves and is read with
    // the V2 getters. For the curves from waking, further down, both versions are read from the
    // same objects.
    const TAveragePefByHourByShiftReadOnly& hourlyV2 = *score.GetAveragePefByHourByShiftV2();
    for (const auto* curve : {hourlyV2.GetWork(), hourlyV2.GetDayShift(), hourlyV2.GetAfternoonShift(),
                              hourlyV2.GetNightShift()}) {
        line.Integer(curve->GetSignificantDropCountV2());
        line.Integer(curve->GetComparisonCountV2());
    }
    for (const TAreaDifferences* areas :
         {&hourly.GetDayShiftAreaDifferences(), &hourly.GetAfternoonShiftAreaDifferences(),
          &hourly.GetNightShiftAreaDifferences()}) {
        line.Real(areas->GetTotal());
        line.Real(areas->GetMeanPerHour());
    }

    const TAveragePefByHourFromWakingByShiftReadOnly& waking = *score.GetAveragePefByHourFromWakingByShift();
    // Kept in a variable because it is walked twice: the heading lists the first version's counts
    // for all four curves before it lists any of the second version's.
    const auto wakingCurves = {waking.GetWork(), waking.GetDayShift(), waking.GetAfternoonShift(),
                               waking.GetNightShift()};
    for (const auto* curve : wakingCurves)
        AddDrops(line, *curve, false);
    for (const auto* curve : wakingCurves) {
        line.Integer(curve->GetSignificantDropCountV2());
        line.Integer(curve->GetComparisonCountV2());
    }
    line.Real(waking.GetDayShiftAreaDifferences().GetTotal());
    line.Real(waking.GetDayShiftAreaDifferences().GetMeanPerHour());
    // As with the timepoint quality, this column falls between the day and afternoon areas, so the
    // day shift is written on its own above and the other two in the loop below.
    line.Verdict(quality.GetABCQualityOptimal());
    for (const TAreaDifferences* areas :
         {&waking.GetAfternoonShiftAreaDifferences(), &waking.GetNightShiftAreaDifferences()}) {
        line.Real(areas->GetTotal());
        line.Real(areas->GetMeanPerHour());
    }

    line.Real(score.GetXYAnalysis()->GetMeanY());
    line.Real(score.GetXYAnalysis()->GetSEY());
    const TShiftData& shifts = score.GetShiftData();
    line.Real(shifts.GetRestStatistics()->GetMean());
    line.Real(shifts.GetWorkStatistics()->GetMean());
    const TMeanExtendedByShiftReadOnly* byMean = shifts.GetDiurnalVariationByRecordMean();
    const TMeanExtendedByShiftReadOnly* byPredicted = shifts.GetDiurnalVariationByPredicted();
    line.Real(byMean->GetWholeRecord()->GetMean());
    line.Real(byPredicted->GetWholeRecord()->GetMean());
    using TPart = const TExtendedMaxMinMeanTotalSDReadOnly* (TMeanExtendedByShiftReadOnly::*)() const;
    // Pointers to the getters let each pass take the same part from both objects, which puts the
    // value by record mean next to the value by predicted. Rest comes last here, as in the
    // heading, although it leads in the sleep columns below.
    for (const TPart part :
         {&TMeanExtendedByShiftReadOnly::GetWork, &TMeanExtendedByShiftReadOnly::GetDayShift,
          &TMeanExtendedByShiftReadOnly::GetAfternoonShift, &TMeanExtendedByShiftReadOnly::GetNightShift,
          &TMeanExtendedByShiftReadOnly::GetRest}) {
        line.Real((byMean->*part)()->GetMean());
        line.Real((byPredicted->*part)()->GetMean());
    }
    line.Real(quality.GetSlope());
    // Days to hours again: a mean sleep of 0.25 is written as 6.
    for (const auto* sleeping :
         {shifts.GetRestSleeping(), shifts.GetWorkSleeping(), shifts.GetDayShiftSleeping(),
          shifts.GetAfternoonShiftSleeping(), shifts.GetNightShiftSleeping()})
        line.Real(sleeping->GetMean() * 24);
    // These means are times of day held as a fraction of a day, so they are formatted as clock
    // times: 0.25 becomes 06:00:00. The modes that follow are written as whole numbers instead.
    const TMeanExtendedByShiftReadOnly* wakings = hourly.GetWakingTimesOfDay();
    for (const auto* times : {wakings->GetWholeRecord(), wakings->GetRest(), wakings->GetWork(),
                              wakings->GetDayShift(), wakings->GetAfternoonShift(), wakings->GetNightShift()})
        line.Text(TimeText(times->GetMean()));
    const TModeWakingTimesByShift& modes = hourly.GetModeWakingTimes();
    for (const auto* mode : {modes.GetRest(0), modes.GetWork(0), modes.GetDayShift(0),
                             modes.GetAfternoonShift(0), modes.GetNightShift(0)})
        line.Integer(mode->GetMode());
    line.Quoted(record.GetDemographic()->GetInterpretation()->GetSummaryText());
}

// The names of the supplemental information of all the records, sorted, each once.
QStringList SupplementalNames(const std::vector<const TSpirometryRecordReadOnly*>& records)
{
    TStringList names;
    // Both settings are made before the first Add, so names are put in order and repeats are
    // dropped as they arrive.
    names.SetSorted(true);
    names.SetDuplicates(dupIgnore);
    for (const TSpirometryRecordReadOnly* record : records) {
        const TVornStringListReadOnly* entries = record->GetDemographic()->GetSupplementalInformations();
        for (int i = 0; i < entries->GetCount(); ++i)
            names.Add(entries->GetName(i));
    }
    QStringList result;
    for (int i = 0; i < names.GetCount(); ++i)
        result << names.GetString(i);
    return result;
}

} // namespace

// Takes the names gathered over all the records. The same list must go to DemographicsExportLine
// for each row, or the cells at the end no longer stand under their names.
QString DemographicsExportHeading(const QStringList& supplementalNames)
{
    QString heading;
    for (const char* name : RecordColumns)
        heading += QLatin1String(name) + QLatin1Char(',');
    for (const char* name : AnalysisColumns)
        heading += QLatin1String(name) + QLatin1Char(',');
    // These names come from the records and may contain commas, so they are quoted; the fixed
    // names above have none.
    for (const QString& name : supplementalNames)
        heading += QuotedExportText(name) + QLatin1Char(',');
    return heading;
}

QString DemographicsExportLine(const TSpirometryRecordReadOnly& record, const TCalculateSerix2bScore& score,
                               const QStringList& supplementalNames)
{
    TLine line;
    AddRecordPart(line, record, score);
    AddAnalysisPart(line, record, score);
    const TVornStringListReadOnly* entries = record.GetDemographic()->GetSupplementalInformations();
    // Goes by the shared list of names and not by the record's own entries, so each row gets the
    // same number of cells in the same order.
    for (const QString& name : supplementalNames)
        line.Quoted(entries->GetValue(name));
    return line.Get();
}

// Writes the heading and one line for each record, with a progress bar if one is given. Cancelling
// keeps the lines already written and closes the file in the normal way; only the returned text
// tells the difference.
QString ExportDemographicsToFile(const QString& fileName,
                                 const std::vector<const TSpirometryRecordReadOnly*>& records,
                                 TVornProgressBar* bar, IProcessUserMessage* sink)
{
    // The heading depends on all the records, so their names are gathered before the first line is
    // written. This stands outside the try block, so an error here goes to the caller and does not
    // become the failure text.
    const QStringList names = SupplementalNames(records);
    bool cancelled = false;
    // True while the bar is running, so that the catch block finishes a bar that was started and
    // leaves alone one that was not.
    bool started = false;
    try {
        TTextFile file;
        OpenTextForWriting(file, fileName);
        WriteText(file, DemographicsExportHeading(names));
        WriteLineBreak(file);
        if (bar) {
            // The range is the number of records, with one step after each line.
            bar->Start(0, int(records.size()), true, true);
            started = true;
        }
        for (const TSpirometryRecordReadOnly* record : records) {
            // Looked at before each record, so a calculation under way is completed first.
            // Cancelling while the third of five records is being worked on leaves three lines;
            // cancelling during the last one is not noticed, and the result is success.
            if (bar && bar->GetCancelled()) {
                cancelled = true;
                break;
            }
            auto score = std::make_unique<TCalculateSerix2bScore>();
            AnalyseRecordForExport(*record, *score, sink);
            WriteText(file, DemographicsExportLine(*record, *score, names));
            WriteLineBreak(file);
            if (bar)
                bar->StepIt();
        }
        if (started)
            bar->Finish();
        // Cleared before the file is closed: if closing throws, the catch block must not finish
        // the bar a second time.
        started = false;
        CloseText(file);
    } catch (const std::exception&) {
        if (started)
            bar->Finish();
        return TExportTexts::Failure();
    }
    return cancelled ? TExportTexts::Cancelled() : TExportTexts::Success();
}

// ---------------------------------------------------------------------------------------------------
// Pre/post-shift readings

void StartSpreadsheetHidden(TSpecificComObject& program)
{
    // Only the start is wrapped, so the user sees the Excel prefix just for a failure to start.
    // Errors from later calls go out as they are.
    try {
        program.Start();
    } catch (const std::exception& e) {
        throw Exception(TExportTexts::ErrorOpeningExcel() + QString::fromUtf8(e.what()));
    }
    // Hidden while the cells are filled; the export functions make the program visible as their
    // last step.
    program.SetVisible(false);
}

namespace
{

// Searches backwards from the item just before index and gives -1 if there is none. Both callers
// of the result compare indexes, so -1 also has to sort before any real item.
int LastBefore(const TSpirometryListReadOnly& timeline, int index, TEventType kind)
{
    for (int i = index - 1; i >= 0; --i)
        if (timeline.GetTimelineItem(i)->GetKind() == kind)
            return i;
    return -1;
}

// The item at index itself is not looked at, so an index of -1 searches the whole timeline.
int FirstAfter(const TSpirometryListReadOnly& timeline, int index, TEventType kind)
{
    for (int i = index + 1; i < timeline.GetCount(); ++i)
        if (timeline.GetTimelineItem(i)->GetKind() == kind)
            return i;
    return -1;
}

// Pairs each start of work with the next end of work and writes one row for each shift that has a
// suitable reading before and after. It returns the next free row, which is the row passed in if
// no shift qualifies.
int WritePrePostShiftRows(TSpecificComObject& sheet, const TSpirometryRecordReadOnly& record, int row)
{
    const TSpirometryListReadOnly& timeline = *record.GetTimeline();
    const TDemographicReadOnly* header = record.GetDemographic();
    int start = FirstAfter(timeline, -1, etStartWork);
    while (start >= 0) {
        // Another start of work before this end is passed over, because the search goes on from
        // the end. A last shift without an end stops the loop and gives no row.
        const int end = FirstAfter(timeline, start, etEndWork);
        if (end < 0)
            break;
        // Only the closest reading before the start is considered. With work starting at 08:00, a
        // last reading at 07:15 is accepted and one at 07:45 is not, even if there is an earlier
        // one that would do.
        const int pre = LastBefore(timeline, start, etReading);
        const int waking = LastBefore(timeline, start, etWakeUp);
        // The last reading before the end of work, which must also be at least four hours from the
        // start. In a shift from 08:00, a last reading at 11:30 is three and a half hours in, so
        // the shift is left out.
        const int post = LastBefore(timeline, end, etReading);
        const TDateTime startTime = timeline.GetTimelineItem(start)->GetDateTime();
        const TDateTime endTime = timeline.GetTimelineItem(end)->GetDateTime();
        // With no wake-up before the start of work the waking condition does not hold anything back.
        const bool written =
            pre >= 0 && pre > waking &&
            DurationMSecs(timeline.GetTimelineItem(pre)->GetDateTime(), startTime) >=
                HoursMinutesToMSecs(0, 30) &&
            post >= 0 &&
            DurationMSecs(startTime, timeline.GetTimelineItem(post)->GetDateTime()) >= HoursMinutesToMSecs(4);
        // The tests above run from left to right, so an index of -1 is ruled out before it is used
        // to fetch an item. Here both indexes point to readings.
        if (written) {
            const TSpirometryReadingReadOnly* preReading = timeline.GetReading(pre);
            const TSpirometryReadingReadOnly* postReading = timeline.GetReading(post);
            sheet.SetCellString(row, 1, header->GetFamilyName());
            sheet.SetCellString(row, 2, header->GetFirstName());
            sheet.SetCellString(row, 3, header->GetPatientID());
            sheet.SetCellString(row, 4, DayTypeName(ClassifyShiftKind(startTime, endTime)));
            sheet.SetCellDate(row, 5, startTime);
            sheet.SetCellDate(row, 6, preReading->GetDateTime());
            sheet.SetCellFloat(row, 7, preReading->GetValue(PefSlot));
            sheet.SetCellDate(row, 8, endTime);
            sheet.SetCellDate(row, 9, postReading->GetDateTime());
            sheet.SetCellFloat(row, 10, postReading->GetValue(PefSlot));
            // Moves on only when a row has been written, so shifts that are left out make no gaps
            // in the sheet.
            ++row;
        }
        start = FirstAfter(timeline, end, etStartWork);
    }
    return row;
}

} // namespace

// Puts the headings in row 1 and the shifts of all records below them. The ten headings match the
// column numbers used in WritePrePostShiftRows.
void WritePrePostShiftSheet(TSpecificComObject& sheet,
                            const std::vector<const TSpirometryRecordReadOnly*>& records)
{
    const QStringList headings{QStringLiteral("Surname"),
                               QStringLiteral("First name"),
                               QStringLiteral("Patient ID"),
                               QStringLiteral("Shift"),
                               QStringLiteral("Start work Time"),
                               QStringLiteral("Pre shift reading time"),
                               QStringLiteral("Pre shift PEF"),
                               QStringLiteral("End work Time"),
                               QStringLiteral("Post shift reading time"),
                               QStringLiteral("Post shift reading")};
    for (int c = 0; c < headings.size(); ++c)
        sheet.SetCellString(1, c + 1, headings[c]);
    // The next free row is handed from record to record, so each one continues where the last one
    // stopped.
    int row = 2;
    for (const TSpirometryRecordReadOnly* record : records)
        row = WritePrePostShiftRows(sheet, *record, row);
}

// The new workbook has to exist before the first cell is set, because the cells are written
// through the program object itself.
void ExportPrePostShiftTo(TSpecificComObject& program,
                          const std::vector<const TSpirometryRecordReadOnly*>& records)
{
    StartSpreadsheetHidden(program);
    program.NewWorkbookWithSheets({QStringLiteral("Pre Post Shift")});
    WritePrePostShiftSheet(program, records);
    program.SetVisible(true);
}

// ---------------------------------------------------------------------------------------------------
// The study sheet

namespace
{

const QString RecordScreen = QStringLiteral("q739 Record Screen");
// Width of one period's block. The three blocks start at columns 3, 26 and 49, and the next free
// column is 3 + 3 * 23 = 72, where the columns for the whole patient begin. A new width moves
// those as well, and their numbers are written out by hand.
const int PeriodColumns = 23;

// All opinion lines go into one cell, with line breaks between them.
QString OpinionTexts(const TSpirometryRecordReadOnly& record)
{
    const TStringList& lines = record.GetOpinionsText();
    QStringList texts;
    for (int i = 0; i < lines.GetCount(); ++i)
        texts << lines.GetString(i);
    return texts.join(QStringLiteral("\r\n"));
}

// The three fixed periods of the study, over the combined record's dates.
void SplitIntoStudyPeriods(TCombineAndSplitRecords& records)
{
    // One second as a fraction of a day, the unit of TDateTime.
    const TDateTime second = 1000.0 / MSecsPerDay;
    // The combined record is read here, so Combine has to have run.
    const TSpirometryListReadOnly* timeline = records.GetCombinedRecordReadOnly()->GetTimeline();
    const TDateTime firstDate = timeline->GetFirstDate();
    const TDateTime lastDate = timeline->GetLastDate();
    const TDateTime studyStart = EncodeDate(2004, 8, 23);
    const TDateTime thirdStart = EncodeDate(2004, 12, 8);
    // The last date is a midnight: the third period runs to the end of that day, so it keeps its last
    // day as the first period keeps its first.
    TDateTime thirdEnd = lastDate + 1 - second;
    // A record that ends before the third period begins would give a range running backwards. It
    // gets a range of one second instead.
    if (thirdEnd < thirdStart)
        thirdEnd = thirdStart + second;
    // Starts in the first list and ends in the second, matched by position. The periods do not
    // touch, so readings between them fall into none. Taking the earlier of the two dates keeps
    // the first range from running backwards when the record begins after the study start.
    records.SplitIntoRanges({std::min(firstDate, studyStart) - second, EncodeDate(2004, 9, 17), thirdStart},
                            {studyStart, EncodeDate(2004, 12, 1), thirdEnd});
    records.Split();
}

// Fills one block of 23 cells, from column d + 3 to d + 25. For the second period d is 23, so its
// cells run from column 26 to 48. The order must match the stems in WriteStudySheet.
void WritePeriod(TSpecificComObject& sheet, int row, int d, const TSpirometryRecordReadOnly& period,
                 const TCalculateSerix2bScore& score)
{
    const TSpirometryListReadOnly* timeline = period.GetTimeline();
    sheet.SetCellDate(row, d + 3, timeline->GetFirstDate());
    sheet.SetCellDate(row, d + 4, timeline->GetLastDate());
    const TExpertScore opinion = period.GetOpinions()->GetHighestScore();
    sheet.SetCellString(row, d + 5, ExpertScoreText(opinion));
    // Scores 3, 4 and 5 count as positive; scores below and above that range both give Negative.
    sheet.SetCellString(
        row, d + 6, opinion >= 3 && opinion <= 5 ? QStringLiteral("Positive") : QStringLiteral("Negative"));
    sheet.SetCellFloat(row, d + 7, score.GetAllComplexesScore());
    sheet.SetCellFloat(row, d + 8, score.GetRestMinusWork());
    sheet.SetCellFloat(row, d + 9, score.GetRestMinusWorkPercentPredicted());
    const TAveragePefByHourByShiftReadOnly& hourly = *score.GetAveragePefByHourByShift();
    sheet.SetCellFloat(row, d + 10, hourly.GetDayShiftAreaDifferences().GetTotal());
    sheet.SetCellFloat(row, d + 11, hourly.GetAfternoonShiftAreaDifferences().GetTotal());
    sheet.SetCellFloat(row, d + 12, hourly.GetNightShiftAreaDifferences().GetTotal());
    const TAveragePefByHourFromWakingByShiftReadOnly& waking = *score.GetAveragePefByHourFromWakingByShift();
    sheet.SetCellFloat(row, d + 13, waking.GetDayShiftAreaDifferences().GetTotal());
    sheet.SetCellFloat(row, d + 14, waking.GetAfternoonShiftAreaDifferences().GetTotal());
    sheet.SetCellFloat(row, d + 15, waking.GetNightShiftAreaDifferences().GetTotal());
    sheet.SetCellFloat(row, d + 16, double(score.GetXYAnalysis()->GetMeanY()));
    const TShiftData& shifts = score.GetShiftData();
    sheet.SetCellFloat(row, d + 17, double(shifts.GetRestStatistics()->GetMean()));
    sheet.SetCellFloat(row, d + 18, double(shifts.GetWorkStatistics()->GetMean()));
    // Six cells, d + 19 to d + 24: whole record, rest and work by record mean, then the same three
    // by predicted. The note that follows has a fixed place right after them.
    int column = d + 19;
    for (const TMeanExtendedByShiftReadOnly* dv :
         {shifts.GetDiurnalVariationByRecordMean(), shifts.GetDiurnalVariationByPredicted()})
        for (const auto* part : {dv->GetWholeRecord(), dv->GetRest(), dv->GetWork()})
            sheet.SetCellFloat(row, column++, double(part->GetMean()));
    if (period.GetOpinions()->GetCount() > 1)
        sheet.SetCellString(row, d + 25, QStringLiteral("Multiple Opinions"));
}

// Builds one patient's row from all the records that share the name and the id. Records with a
// screening text give only that text; the others are combined, split into the study periods and
// scored.
void WriteStudyRow(TSpecificComObject& sheet, int row, const QString& fullName, const QString& patientID,
                   const std::vector<const TSpirometryRecordReadOnly*>& records, IProcessUserMessage* sink)
{
    TCombineAndSplitRecords combined(sink);
    QString recordScreen;
    bool any = false;
    for (const TSpirometryRecordReadOnly* record : records) {
        const TDemographicReadOnly* header = record->GetDemographic();
        // Both must match, so two people with the same name stay apart, and so does one person
        // entered under two ids.
        if (header->GetFullName() != fullName || header->GetPatientID() != patientID)
            continue;
        const QString screen = header->GetSupplementalInformations()->GetValue(RecordScreen);
        // A record with this text stays out of the combined record and so out of all the figures
        // in the row. Its text is collected for the last column.
        if (!screen.isEmpty()) {
            recordScreen += screen + QStringLiteral(" | ");
        } else {
            combined.AddRecord(*record);
            any = true;
        }
    }
    sheet.SetCellString(row, 1, fullName);
    sheet.SetCellString(row, 2, patientID);
    // With nothing to combine, the row holds just the name, the id and the screening texts.
    if (any) {
        // The order is fixed: splitting needs the combined record, and the periods and scores read
        // below come from the split.
        combined.Combine();
        SplitIntoStudyPeriods(combined);
        const TSpirometryRecordReadOnlyObjectListReadOnly* periods = combined.GetSplitRecords();
        const TCalculateSerix2bScoreListReadOnly* scores = combined.GetSplitScores();
        // Periods and scores are matched by index. The loop stops at the shorter list and at
        // three, the number of blocks the sheet has room for.
        for (int i = 0; i < 3 && i < periods->GetCount() && i < scores->GetCount(); ++i) {
            // The block's position comes from i, so a period that is missing or empty leaves its
            // 23 cells blank and does not move the next one.
            const TSpirometryRecordReadOnly* period = periods->GetRecord(i);
            if (period && period->GetTimeline()->GetCount() > 0 && scores->GetItem(i))
                WritePeriod(sheet, row, PeriodColumns * i, *period, *scores->GetItem(i));
        }
        // The remaining cells describe the patient as a whole, so they are read from the combined
        // record and not from a period.
        const TSpirometryRecordReadOnly& whole = *combined.GetCombinedRecordReadOnly();
        const TVornStringListReadOnly* supplemental = whole.GetDemographic()->GetSupplementalInformations();
        sheet.SetCellString(row, 72, supplemental->GetValue(QStringLiteral("q739 Patient Screen")));
        sheet.SetCellString(row, 73, supplemental->GetValue(QStringLiteral("q739 Pre Post Cleaning")));
        sheet.SetCellString(row, 74, supplemental->GetValue(QStringLiteral("q739 Pre Post RPE")));
        // The same information may stand under either of two entry names; the second is tried only
        // if the first gives nothing.
        QString preCleaning = supplemental->GetValue(QStringLiteral("q739 Pre Cleaning / Post RPE"));
        if (preCleaning.isEmpty())
            preCleaning = supplemental->GetValue(QStringLiteral("q739 Pre Cleaning Post RPE"));
        sheet.SetCellString(row, 75, preCleaning);
        QString other;
        // Goes through the entries by index so that several with this name all end up in the cell,
        // each followed by a bar.
        for (int i = 0; i < supplemental->GetCount(); ++i)
            if (supplemental->GetName(i) == QStringLiteral("q739 Other"))
                other += supplemental->GetValueFromIndex(i) + QStringLiteral(" | ");
        sheet.SetCellString(row, 76, QLatin1Char('"') + other + QLatin1Char('"'));
        sheet.SetCellString(row, 77, QLatin1Char('"') + OpinionTexts(whole) + QLatin1Char('"'));
        sheet.SetCellString(row, 78,
                            QLatin1Char('"') + whole.GetComments()->GetCommentsText() + QLatin1Char('"'));
    }
    // Written for all patients, since it may be the only content of a row whose records were all
    // kept out of the combination.
    sheet.SetCellString(row, 79, recordScreen);
}

} // namespace

// Writes the heading row and then one row for each patient, not for each record.
void WriteStudySheet(TSpecificComObject& sheet, const std::vector<const TSpirometryRecordReadOnly*>& records,
                     IProcessUserMessage* sink)
{
    sheet.SetCellString(1, 1, QStringLiteral("Patient Name"));
    sheet.SetCellString(1, 2, QStringLiteral("PID"));
    // Sized by PeriodColumns, so too many names do not compile, while too few leave null pointers
    // that the loop below would still read.
    const char* const stems[PeriodColumns] = {
        "Start Date",  "End Date", "Opinion",      "Positive",     "Serix 2b", "Orrin Abs",
        "Orrin Pred",  "Day",      "Aft",          "Night",        "Day FW",   "Aft FW",
        "Night FW",    "All",      "Rest",         "Work",         "DV Abs",   "Rest DV Abs",
        "Work DV Abs", "DV Pred",  "Rest DV Pred", "Work DV Pred", "Notes"};
    // Repeats the names for each period with its number, so Start Date 1 is column 3, Start Date 2
    // is column 26 and Notes 3 is column 71.
    for (int block = 0; block < 3; ++block)
        for (int s = 0; s < PeriodColumns; ++s)
            sheet.SetCellString(1, 3 + PeriodColumns * block + s,
                                QLatin1String(stems[s]) + QLatin1Char(' ') + QString::number(block + 1));
    // The headings of columns 72 to 79, which WriteStudyRow addresses by number.
    const char* const tail[] = {"Patient Screen",        "Pre Post Cleaning", "Pre Post RPE",
                                "Pre Cleaning Post RPE", "Supp Comments",     "Opinions",
                                "Record Comments",       "Record Screen"};
    for (int i = 0; i < 8; ++i)
        sheet.SetCellString(1, 72 + i, QLatin1String(tail[i]));

    // One popup takes the messages of all patients. It is declared here so that it outlives the
    // row loop, in which each combination keeps using the sink.
    std::unique_ptr<TProcessMessageInPopup> popup;
    if (!sink) {
        popup = std::make_unique<TProcessMessageInPopup>();
        sink = popup.get();
    }
    // A plain vector keeps patients in the order in which their first record appears, which
    // becomes the order of the rows.
    std::vector<std::pair<QString, QString>> patients;
    for (const TSpirometryRecordReadOnly* record : records) {
        const TDemographicReadOnly* header = record->GetDemographic();
        const std::pair<QString, QString> patient{header->GetFullName(), header->GetPatientID()};
        if (std::find(patients.begin(), patients.end(), patient) == patients.end())
            patients.push_back(patient);
    }
    int row = 2;
    for (const auto& [fullName, patientID] : patients)
        WriteStudyRow(sheet, row++, fullName, patientID, records, sink);
}

// Shows the program only after the sheet is filled; an error on the way goes to the caller with
// that last step not done.
void ExportStudySheetTo(TSpecificComObject& program,
                        const std::vector<const TSpirometryRecordReadOnly*>& records,
                        IProcessUserMessage* sink)
{
    StartSpreadsheetHidden(program);
    program.NewWorkbookWithSheets({QStringLiteral("Data")});
    WriteStudySheet(program, records, sink);
    program.SetVisible(true);
}

// ---------------------------------------------------------------------------------------------------
// The main window's export operations

std::vector<const TSpirometryRecordReadOnly*> TMainForm::GetRecordsToExport() const
{
    // Positions without a record are skipped, so the result can be shorter than the record count.
    // The vector holds plain pointers and owns nothing; the records must stay loaded until the
    // export is done.
    std::vector<const TSpirometryRecordReadOnly*> records;
    const int count = GetRecordCount();
    for (int i = 0; i < count; ++i)
        if (const TSpirometryRecordContainer* record = GetRecord(i))
            records.push_back(record->GetRecordReadOnly());
    return records;
}

void TMainForm::ExportAllRecords(const TExportWriter& writer)
{
    // Leaving the dialog without choosing a file ends the operation with no message.
    if (CSVSave->exec() != QDialog::Accepted || CSVSave->selectedFiles().isEmpty())
        return;
    // Failures come back as text as well, so one call shows either outcome.
    ShowMessage(ExportRecordsToFile(CSVSave->selectedFiles().constFirst(), GetRecordsToExport(), writer));
}

void TMainForm::ExportDemographics()
{
    if (CSVSave->exec() != QDialog::Accepted || CSVSave->selectedFiles().isEmpty())
        return;
    const QString fileName = CSVSave->selectedFiles().constFirst();
    // Set after the dialog has closed and cleared before the result is shown, so the busy state
    // covers only the work itself.
    BeginBusy();
    QString result;
    try {
        // Catches what the export does not turn into a result text, such as an error while the
        // records or the supplemental names are gathered. Each way out calls EndBusy once.
        result = ExportDemographicsToFile(fileName, GetRecordsToExport(), GetFreeProgressBar());
    } catch (...) {
        EndBusy();
        throw;
    }
    EndBusy();
    ShowMessage(result);
}

void TMainForm::ExportTorqwellSpreadsheet()
{
    // The pointer belongs to this method and releases the program object on return, also when the
    // export throws.
    std::unique_ptr<TSpecificComObject> program = ProgramOptions().GetExcelProgram();
    ExportStudySheetTo(*program, GetRecordsToExport());
}

void TMainForm::ExportPrePostShift()
{
    // Released on both ways out; the workbook stays with the user.
    std::unique_ptr<TSpecificComObject> program = ProgramOptions().GetExcelProgram();
    ExportPrePostShiftTo(*program, GetRecordsToExport());
}
