/*
 * Turns a spreadsheet export of spirometer blows into one record, with one reading for each run of
 * rows that share a date and time. Import owns the record container until ReadFile has filled it
 * and passed it to the list, and turns any std::exception into a message and a remembered text.
 * ReadFile opens the workbook, checks cell A1, then reads the header and after it the blows,
 * between BeginUpdate and EndUpdate. ReadBlowGroups feeds the rows into a single reused
 * TBlowGroup, which hands out the maxima of each group.
 */
#include "uMicroMedical.h"

#include "Demographic.h"
#include "FileIO.h"
#include "SerixConstants.h"
#include "VornMath.h"
#include "sxstringlist.h"
#include "sxstrings.h"
#include "uiusermessageprocessor.h"
#include "uspirometryrecord.h"
#include "uspirometrytimeline.h"
#include "vornlists.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

const QString TMicroMedical::NotAnExport = QStringLiteral("Cell 'A1' does not contain the text 'Unit ID:'");
const QString TMicroMedical::UnexpectedError = QStringLiteral("Unexpected Error: ");
const QString TMicroMedical::MeterName = QStringLiteral("Micro Medical");

namespace
{
const QString ErrorText = QStringLiteral("error");
const QString UnitId = QStringLiteral("Unit ID:");
const QString Timeout = QStringLiteral("Timeout");
// The number of groups is not known beforehand. ReadHeader makes 3 steps and each group 1, so 21
// groups come to 24.
constexpr int ProgressMax = 24;

// A cell that holds no number counts as 0.
double ValueOf(TSpecificComObject& spreadsheet, int row, int column)
{
    double number = 0;
    // The text is tested first, so that a blank cell or a word gives 0 and GetCellFloat is not
    // asked for it.
    if (!TryStrToFloat(spreadsheet.GetCellString(row, column), number))
        return 0;
    const double value = spreadsheet.GetCellFloat(row, column);
    // Checked after scaling because PEF and FEV1 are multiplied by 60 and end as Single: 1e37
    // would become 6e38, beyond FLT_MAX of about 3.4e38. The exception ends the whole import.
    if (!std::isfinite(value) || std::fabs(value) * 60 > FLT_MAX)
        throw Exception(
            QStringLiteral("The value in row %1, column %2 is out of range").arg(row).arg(column));
    return value;
}

// Times are compared in whole milliseconds, since sums of a date and a time fraction can differ in
// their last bits. 0.5 gives 43200000.
qint64 MSecsOf(TDateTime time)
{
    return std::llround(time * MSecsPerDay);
}

QString MessageOf(const std::exception& e)
{
    if (const auto* own = dynamic_cast<const Exception*>(&e))
        return own->Message();
    return QString::fromUtf8(e.what());
}

// The best values of one blow group: PEF, FEV1 and FVC.
class TBlowGroup
{
public:
    void Reset()
    {
        for (auto& a : FValues)
            a.GetEditable()->Reset();
    }
    void Add(double pef, double fev1, double fvc)
    {
        FValues[0].GetEditable()->Add(pef);
        FValues[1].GetEditable()->Add(fev1);
        FValues[2].GetEditable()->Add(fvc);
    }
    // Each maximum is taken by itself, so the values may come from different blows: PEF 300 with
    // FEV1 2.5 and PEF 320 with FEV1 2.4 give 320 and 2.5.
    std::unique_ptr<TSpirometryReadingContainer> Reading(TDateTime time)
    {
        static const quint8 measureSlots[3] = {0, 1, 4};
        auto item = std::make_unique<TSpirometryReadingContainer>();
        item->SetDateTime(time);
        TSpirometryReading* reading = item->GetReading();
        for (int i = 0; i < 3; ++i) {
            FValues[i].GetEditable()->Finalise();
            reading->SetValue(measureSlots[i], Single(FValues[i].GetReadOnly()->GetMax()));
        }
        // Capped because 256 blows would wrap to 0 in a quint8.
        reading->SetNBlows(quint8(std::min(FValues[0].GetReadOnly()->GetCount(), 255)));
        return item;
    }

private:
    TExtendedMaxMinMeanTotalSDContainer FValues[3];
};
} // namespace

TMicroMedical::TMicroMedical(TProgress progress) : FProgress(std::move(progress)) {}

void TMicroMedical::Step() const
{
    if (FProgress.Step)
        FProgress.Step();
}

void TMicroMedical::Import(const QString& fileName, TStringList& records, TSpecificComObject& spreadsheet,
                           const std::shared_ptr<IProcessUserMessage>& messages)
{
    // Still the owner when ReadFile throws, so a half-read record is freed here and does not reach
    // the list.
    auto container = std::make_unique<TSpirometryRecordContainer>();
    try {
        ReadFile(fileName, records, spreadsheet, *messages, container);
    } catch (const std::exception& e) {
        messages->ProcessMessage(QString(), UnexpectedError + MessageOf(e), QString());
        messages->AddRememberedText(ErrorText);
    }
}

void TMicroMedical::ReadFile(const QString& fileName, TStringList& records, TSpecificComObject& spreadsheet,
                             IProcessUserMessage& messages,
                             std::unique_ptr<TSpirometryRecordContainer>& container)
{
    spreadsheet.OpenWorkbook(fileName);
    if (!CheckUnitIdCell(spreadsheet, messages))
        return;
    TSpirometryRecord& record = *container->GetRecord();
    record.BeginUpdate();
    if (FProgress.Start)
        FProgress.Start(0, ProgressMax);
    RunThenClose(
        [&] {
            ReadHeader(fileName, record, spreadsheet);
            ReadBlowGroups(record, spreadsheet);
        },
        [&] {
            if (FProgress.Finish)
                FProgress.Finish();
            record.EndUpdate();
        });
    // The title is taken after EndUpdate, when all readings are in the record.
    record.SetNeedsSaving(true);
    const QString title = record.GetTitleWithDates();
    records.AddObject(title, container.release());
}

bool TMicroMedical::CheckUnitIdCell(TSpecificComObject& spreadsheet, IProcessUserMessage& messages)
{
    if (spreadsheet.GetCellString(1, 1).left(UnitId.size()) == UnitId)
        return true;
    messages.ProcessMessage(QString(), NotAnExport, QString());
    messages.AddRememberedText(ErrorText);
    return false;
}

void TMicroMedical::ReadHeader(const QString& fileName, TSpirometryRecord& record,
                               TSpecificComObject& spreadsheet)
{
    record.SetFileName(ReplaceExtension(fileName, QStringLiteral(".SD1")));
    record.GetCorvaneHeader()->SetSourceFile(fileName);
    Step();
    TDemographic* demographic = record.GetDemographic();
    // Skips the 8 characters of the label and the blank after it: "Unit ID: 1234" gives "1234".
    demographic->SetPatientID(spreadsheet.GetCellString(1, 1).mid(9));
    demographic->SetMeterType(mtOtherLinear);
    demographic->SetMeterName(MeterName);
    Step();
    demographic->SetFullName(Trim(spreadsheet.GetCellString(3, 1)));
    Step();
}

void TMicroMedical::ReadBlowGroups(TSpirometryRecord& record, TSpecificComObject& spreadsheet)
{
    TBlowGroup group;
    TDateTime groupTime = 0;
    bool open = false;
    auto addGroup = [&] {
        record.AddItem(group.Reading(groupTime));
        Step();
    };
    for (int row = FirstBlowRow;; ++row) {
        const TDateTime time = spreadsheet.GetCellDate(row, 1) + spreadsheet.GetCellDate(row, 2);
        const QString first = spreadsheet.GetCellString(row, 4);
        // The sheet ends at the first row with neither a time nor a value. A row without a time
        // but with a value is still read.
        if (MSecsOf(time) == 0 && first.isEmpty() && spreadsheet.GetCellString(row, 5).isEmpty() &&
            spreadsheet.GetCellString(row, 6).isEmpty())
            break;
        // Skipped before the time is looked at, so such a row neither opens a group nor adds a
        // blow.
        if (Trim(first) == Timeout)
            continue;
        // Compared with the current group only: rows at 08:00, 08:00 and 20:00 give two groups,
        // and a later 08:00 of the same day would open a third.
        if (MSecsOf(time) != 0 && (!open || MSecsOf(time) != MSecsOf(groupTime))) {
            if (open)
                addGroup();
            group.Reset();
            groupTime = time;
            open = true;
        }
        // A row of time 0 joins the group before it; before the first group it joins none.
        if (open)
            group.Add(ValueOf(spreadsheet, row, 6) * 60, ValueOf(spreadsheet, row, 4) * 60,
                      ValueOf(spreadsheet, row, 5));
    }
    // No later row closes the last group, so it is added here.
    if (open)
        addGroup();
}
