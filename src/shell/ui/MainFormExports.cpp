#include "MainFormExports.h"

#include "Demographic.h"
#include "FileIO.h"
#include "MainForm.h"
#include "SXCom.h"
#include "VornMath.h"
#include "processmessageinpopup.h"
#include "services/DeviceServices.h"
#include "sxformat.h"
#include "sxmessagebox.h"
#include "uCalculateSerix2bScore.h"
#include "uPseudoDays.h"
#include "uspirometryblows.h"
#include "uspirometryrecord.h"
#include "uspirometrytimeline.h"

#include <QFileDialog>

#include <memory>

QString TExportTexts::Success()
{
    return QStringLiteral("Success");
}

QString TExportTexts::Failure()
{
    return QStringLiteral("Failure");
}

QString TExportTexts::Cancelled()
{
    return QStringLiteral("Cancelled");
}

QString TExportTexts::ErrorOpeningExcel()
{
    return QStringLiteral("Error opening Excel ");
}

QString QuotedExportText(const QString& text)
{
    QString inner = text;
    inner.replace(QLatin1Char('"'), QLatin1Char('\''));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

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

const int PefSlot = 0;
const int Fev1Slot = 1;

QString DateText(TDateTime value)
{
    return FormatDateTime(QStringLiteral("dd/mm/yyyy"), value);
}

QString TimeText(TDateTime value)
{
    return FormatDateTime(QStringLiteral("hh:nn:ss"), value);
}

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
    if (!item || item->GetKind() != etInterpretedReading)
        return nullptr;
    return static_cast<const TSpirometryInterpretedReadingReadOnly*>(item)->GetReading();
}

void WriteBlowLines(TTextFile& file, const TSpirometryRecordReadOnly& record,
                    const TCalculateSerix2bScore& score)
{
    const TPseudoDayListReadOnly* days = score.GetPseudoDays();
    if (!days)
        return;
    const TSpirometryItemReadOnlyObjectListReadOnly* items = days->GetAllItems();
    const QString lead = PatientAndDates(record) + ExportField(BareFileName(record)) + QLatin1Char(',');
    int counter = 0;
    for (int i = 0; i < items->GetCount(); ++i) {
        const TSpirometryReadingReadOnly* reading = SourceReading(items->GetTimelineItem(i));
        if (!reading)
            continue;
        ++counter;
        const TSpirometryBlowListReadOnly* blows = reading->GetBlows();
        if (blows->GetCount() <= 1)
            continue;
        const QString readingPart = DateText(reading->GetDateTime()) + QLatin1Char(',') +
                                    TimeText(reading->GetDateTime()) + QLatin1Char(',') +
                                    QString::number(counter) + QLatin1Char(',');
        for (int b = 0; b < blows->GetCount(); ++b) {
            const TSpirometryBlowReadOnly* blow = blows->GetBlow(b);
            WriteText(file, lead + readingPart + QString::number(b) + QLatin1Char(',') +
                                DefaultRealText(blow->GetValue(PefSlot)) + QLatin1Char(',') +
                                DefaultRealText(blow->GetValue(Fev1Slot)));
            WriteLineBreak(file);
        }
    }
}

void WriteReadingLines(TTextFile& file, const TSpirometryRecordReadOnly& record,
                       const TCalculateSerix2bScore& score)
{
    const TPseudoDayListReadOnly* days = score.GetPseudoDays();
    if (!days)
        return;
    const QString lead = PatientAndDates(record) + ExportField(BareFileName(record)) + QLatin1Char(',');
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
            for (const int slot : {PefSlot, Fev1Slot})
                for (int b = 0; b < 5; ++b) {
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
        if (value > 0)
            values.GetEditable()->Add(value);
    }
    values.GetEditable()->Finalise();
    if (values.GetReadOnly()->GetCount() < 2)
        return;
    largest.Add(values.GetReadOnly()->GetMax());
    variation.Add(values.GetReadOnly()->GetCoefficientOfVariation());
}

void WriteSummaryLine(TTextFile& file, const TSpirometryRecordReadOnly& record, const TCalculateSerix2bScore&)
{
    TExtendedMaxMinMeanTotalSDContainer pefVariation, pefLargest, fev1Variation, fev1Largest;
    const TSpirometryListReadOnly* timeline = record.GetTimeline();
    for (int i = 0; i < timeline->GetCount(); ++i) {
        const TSpirometryItemReadOnly* item = timeline->GetTimelineItem(i);
        if (item->GetKind() != etReading)
            continue;
        const TSpirometryBlowListReadOnly* blows =
            static_cast<const TSpirometryReadingReadOnly*>(item)->GetBlows();
        AddBlowVariability(*blows, PefSlot, *pefLargest.GetEditable(), *pefVariation.GetEditable());
        AddBlowVariability(*blows, Fev1Slot, *fev1Largest.GetEditable(), *fev1Variation.GetEditable());
    }
    for (auto* accumulator : {&pefVariation, &pefLargest, &fev1Variation, &fev1Largest})
        accumulator->GetEditable()->Finalise();

    const TDemographicReadOnly* header = record.GetDemographic();
    QString line;
    for (const QString& text :
         {ExportField(BareFileName(record)), ExportField(header->GetFamilyName()),
          ExportField(header->GetFirstName()), ExportField(header->GetPatientID()),
          DateText(timeline->GetFirstDate()), DateText(timeline->GetLastDate()), DateText(header->GetDOB())})
        line += text + QLatin1Char(',');
    auto add = [&line](Extended value) { line += DefaultRealText(value) + QStringLiteral(", "); };
    for (const auto* pair : {&pefVariation, &fev1Variation}) {
        const TExtendedMaxMinMeanTotalSDReadOnly* variation = pair->GetReadOnly();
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

TExportWriter BlowExportWriter()
{
    return {
        QStringLiteral("ID,Surname,First Name,Start Date,End Date,SXF,Session Date,Session Time,Day Number,"
                       "Blow Number,PEF,FEV1"),
        WriteBlowLines};
}

TExportWriter ReadingExportWriter()
{
    return {
        QStringLiteral("ID,Surname,First Name,Start Date,End Date,SXF,Session Date,Session Time,Day Number,"
                       "Session Number,PEF1,PEF2,PEF3,PEF4,PEF5,FEV11,FEV12, FEV13, FEV14, FEV15"),
        WriteReadingLines};
}

TExportWriter SummaryExportWriter()
{
    return {QStringLiteral("SXF,Surname,First Name,Patient ID,Start Date,End Date,DOB,COV Blows PEF min,"
                           "COV Blows PEF max,COV Blows PEF mean,Max Blow PEF mean,Max Blow PEF sd,"
                           "Max Blow PEF COV,COV Blows FEV1 min,COV Blows FEV1 max,COV Blows FEV1 mean,"
                           "Max Blow FEV1 mean,Max Blow FEV1 sd,Max Blow FEV1 COV"),
            WriteSummaryLine};
}

void AnalyseRecordForExport(const TSpirometryRecordReadOnly& record, TCalculateSerix2bScore& score,
                            IProcessUserMessage* sink)
{
    std::unique_ptr<TProcessMessageInPopup> popup;
    if (!sink) {
        popup = std::make_unique<TProcessMessageInPopup>();
        sink = popup.get();
    }
    try {
        score.GetInterpreter().SetInterpretation(*record.GetDemographic()->GetInterpretation(), record);
        score.CalculateForRecord(record, sink);
    } catch (const Exception& e) {
        ReportCalculationError(sink, e);
    }
}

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
            auto score = std::make_unique<TCalculateSerix2bScore>();
            AnalyseRecordForExport(*record, *score, sink);
            writer.Row(file, *record, *score);
        }
        CloseText(file);
    } catch (const std::exception&) {
        // The file goes unclosed, so an earlier file of the name stays whole.
        return TExportTexts::Failure();
    }
    return TExportTexts::Success();
}

// ---------------------------------------------------------------------------------------------------
// Pre/post-shift readings

void StartSpreadsheetHidden(TSpecificComObject& program)
{
    try {
        program.Start();
    } catch (const std::exception& e) {
        throw Exception(TExportTexts::ErrorOpeningExcel() + QString::fromUtf8(e.what()));
    }
    program.SetVisible(false);
}

namespace
{

int LastBefore(const TSpirometryListReadOnly& timeline, int index, TEventType kind)
{
    for (int i = index - 1; i >= 0; --i)
        if (timeline.GetTimelineItem(i)->GetKind() == kind)
            return i;
    return -1;
}

int FirstAfter(const TSpirometryListReadOnly& timeline, int index, TEventType kind)
{
    for (int i = index + 1; i < timeline.GetCount(); ++i)
        if (timeline.GetTimelineItem(i)->GetKind() == kind)
            return i;
    return -1;
}

int WritePrePostShiftRows(TSpecificComObject& sheet, const TSpirometryRecordReadOnly& record, int row)
{
    const TSpirometryListReadOnly& timeline = *record.GetTimeline();
    const TDemographicReadOnly* header = record.GetDemographic();
    int start = FirstAfter(timeline, -1, etStartWork);
    while (start >= 0) {
        const int end = FirstAfter(timeline, start, etEndWork);
        if (end < 0)
            break;
        const int pre = LastBefore(timeline, start, etReading);
        const int waking = LastBefore(timeline, start, etWakeUp);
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
            ++row;
        }
        start = FirstAfter(timeline, end, etStartWork);
    }
    return row;
}

} // namespace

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
    int row = 2;
    for (const TSpirometryRecordReadOnly* record : records)
        row = WritePrePostShiftRows(sheet, *record, row);
}

void ExportPrePostShiftTo(TSpecificComObject& program,
                          const std::vector<const TSpirometryRecordReadOnly*>& records)
{
    StartSpreadsheetHidden(program);
    program.NewWorkbookWithSheets({QStringLiteral("Pre Post Shift")});
    WritePrePostShiftSheet(program, records);
    program.SetVisible(true);
}

// ---------------------------------------------------------------------------------------------------
// The main window's export operations

std::vector<const TSpirometryRecordReadOnly*> TMainForm::GetRecordsToExport() const
{
    std::vector<const TSpirometryRecordReadOnly*> records;
    const int count = GetRecordCount();
    for (int i = 0; i < count; ++i)
        if (const TSpirometryRecordContainer* record = GetRecord(i))
            records.push_back(record->GetRecordReadOnly());
    return records;
}

void TMainForm::ExportAllRecords(const TExportWriter& writer)
{
    if (CSVSave->exec() != QDialog::Accepted || CSVSave->selectedFiles().isEmpty())
        return;
    ShowMessage(ExportRecordsToFile(CSVSave->selectedFiles().constFirst(), GetRecordsToExport(), writer));
}

void TMainForm::ExportPrePostShift()
{
    // Released on both ways out; the workbook stays with the user.
    std::unique_ptr<TSpecificComObject> program = ProgramOptions().GetExcelProgram();
    ExportPrePostShiftTo(*program, GetRecordsToExport());
}
