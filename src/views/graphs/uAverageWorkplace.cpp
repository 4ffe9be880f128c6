/*
 * Averages the PEF day means of several workers over the calendar days of a survey. Calculate
 * drives the work in a fixed order: old results are emptied, each record widens the date range and
 * is scored, the day slots are opened, each used worker gets a baseline and a largest fall, and
 * the days are then spread over the measures and finalised. Scores, used records and the front of
 * the baseline and fall vectors share one index, the worker number, so an entry added to one
 * without the others would mix up workers.
 */
#include "uAverageWorkplace.h"

#include "Demographic.h"
#include "MainWindowHandOuts.h"
#include "SerixConstants.h"
#include "VornProgressBar.h"
#include "interpretation.h"
#include "sxexceptions.h"
#include "uspirometrytimeline.h"

#include <algorithm>

// ---------------------------------------------------------------------------------------------------
// TAverageWorkplaceMeasure

TAverageWorkplaceMeasure::TAverageWorkplaceMeasure(Single axisStep, QString caption, QString valueFormat,
                                                   Single multiplier)
    : FAxisStep(axisStep), FCaption(std::move(caption)), FValueFormat(std::move(valueFormat)),
      FMultiplier(multiplier)
{
}

TAverageWorkplaceMeasure::~TAverageWorkplaceMeasure() = default;

// The day lists drop to length zero, so AddDay has to run again before Add can find a day.
void TAverageWorkplaceMeasure::Clear()
{
    FDayValues.GetEditable()->Clear();
    FDayHours.GetEditable()->Clear();
    FOverall.GetEditable()->Reset();
}

// Both lists grow together, which lets a single day index address the values and the hours.
void TAverageWorkplaceMeasure::AddDay()
{
    FDayValues.GetEditable()->Add(std::make_unique<TExtendedMaxMinMeanTotalSDContainer>());
    FDayHours.GetEditable()->Add(std::make_unique<TExtendedMaxMinMeanTotalSDContainer>());
}

// Values are stored unscaled: a per-cent measure holds 0.95 here, and the graph applies the
// multiplier to show 95.
void TAverageWorkplaceMeasure::Add(int day, Extended hours, Extended value)
{
    FDayValues.GetEditable()->GetItem(day)->Add(value);
    FDayHours.GetEditable()->GetItem(day)->Add(hours);
}

// Call it once all values are in, because the means are read straight after each day is finalised.
// The overall figure is a mean of day means, so a day with ten workers weighs no more than a day
// with four.
void TAverageWorkplaceMeasure::Finish(int minimumWorkers)
{
    TExtendedMaxMinMeanTotalSD* overall = FOverall.GetEditable();
    for (int day = 0; day < GetDayCount(); ++day) {
        TExtendedMaxMinMeanTotalSD* values = FDayValues.GetEditable()->GetItem(day);
        values->Finalise();
        FDayHours.GetEditable()->GetItem(day)->Finalise();
        // With a minimum of 4, a day holding 3 values keeps its own statistics but adds nothing to
        // the overall ones. If two days qualify with means 400 and 420, the overall mean is 410.
        if (values->GetCount() >= minimumWorkers)
            overall->Add(values->GetMean());
    }
    overall->Finalise();
}

int TAverageWorkplaceMeasure::GetDayCount() const
{
    return FDayValues.GetCount();
}

const TExtendedMaxMinMeanTotalSDReadOnly* TAverageWorkplaceMeasure::GetDayValues(int day) const
{
    return FDayValues.GetReadOnly()->GetItem(day);
}

const TExtendedMaxMinMeanTotalSDReadOnly* TAverageWorkplaceMeasure::GetDayHours(int day) const
{
    return FDayHours.GetReadOnly()->GetItem(day);
}

// ---------------------------------------------------------------------------------------------------
// TAverageWorkplace

namespace
{
// These codes index both MeasureRows and FMeasures, so their values and the order of the table
// rows have to change together.
enum : int {
    mAbsolute = 0,
    mPercentPredicted = 1,
    mPercentBaseline = 2,
    mChange = 3,
    mChangePercentPredicted = 4,
    mChangePercentFall = 5,
    mChangePercentBaseline = 6,
};

// AxisStep is in multiplied units: a step of 5 with a multiplier of 100 spans 0.05 of the stored
// fraction.
struct TMeasureRow {
    const char* Name;
    const char* Caption;
    Single AxisStep;
    const char* ValueFormat;
    Single Multiplier;
};

const TMeasureRow MeasureRows[AverageWorkplaceMeasureCount] = {
    {"Absolute Value", "Absolute Value", 50, "%.0f", 1},
    {"Percent Predicted", "Percent of predicted", 5, "%.0f%", 100},
    {"Percent of Baseline", "Percent of baseline", 2, "%.0f%", 100},
    {"Absolute Change from baseline", "Absolute Change in Value", 10, "%.0f", 1},
    {"Change from baseline as percentage of predicted", "Change from baseline as percentage of predicted", 2,
     "%.0f%", 100},
    {"Change from baseline as percentage of maximum fall from baseline",
     "Change from baseline as percentage of maximum change from baseline", 25, "%.0f%", 100},
    {"Change from baseline as percentage of baseline", "Change from baseline as percentage of baseline", 2,
     "%.0f%", 100},
};

bool IsMeasureCode(int code)
{
    return code >= 0 && code < AverageWorkplaceMeasureCount;
}

// Starts the main window's progress bar when one is free, and finishes it however the work ends.
class TMainProgress
{
public:
    // Without a bar the object does nothing, so callers need no test of their own.
    explicit TMainProgress(int steps) : FBar(GetMainProgressBar())
    {
        if (FBar)
            FBar->Start(0, steps, false, false);
    }
    // Running in the destructor, this also finishes the bar when an exception leaves the
    // accumulation early.
    ~TMainProgress()
    {
        if (FBar)
            FBar->Finish();
    }
    // A copy would finish the same bar a second time.
    TMainProgress(const TMainProgress&) = delete;
    TMainProgress& operator=(const TMainProgress&) = delete;
    void Step()
    {
        if (FBar)
            FBar->StepIt();
    }

private:
    TVornProgressBar* FBar;
};

// Whether the worker's day has enough readings to count.
bool CountingDay(const TAverageEverythingByDay& day, int minimumReadings)
{
    return day.GetReadingStatistics()->GetCount() >= minimumReadings;
}
} // namespace

TAverageWorkplace::TAverageWorkplace()
{
    for (int code = 0; code < AverageWorkplaceMeasureCount; ++code) {
        const TMeasureRow& row = MeasureRows[code];
        FMeasures[size_t(code)] =
            std::make_unique<TAverageWorkplaceMeasure>(row.AxisStep, QString::fromLatin1(row.Caption),
                                                       QString::fromLatin1(row.ValueFormat), row.Multiplier);
    }
    // A measure is selected from the start, so GetSelectedMeasure has a result before
    // selectMeasure is first called.
    FSelectedMeasure = FMeasures[0].get();
}

TAverageWorkplace::~TAverageWorkplace() = default;

QString TAverageWorkplace::getMeasureName(int code)
{
    if (!IsMeasureCode(code))
        throw Exception(QStringLiteral("TAverageWorkplaceMeasure.getMeasureName: Unknown Measure Type"));
    return QString::fromLatin1(MeasureRows[code].Name);
}

void TAverageWorkplace::selectMeasure(int code)
{
    if (!IsMeasureCode(code))
        throw Exception(QStringLiteral("TAverageWorkplaceMeasure.selectMeasure: Unknown Measure Type"));
    FSelectedMeasure = FMeasures[size_t(code)].get();
}

// Finds the code by comparing addresses, as the selection is kept as a pointer into FMeasures.
int TAverageWorkplace::GetSelectedMeasureCode() const
{
    for (int code = 0; code < AverageWorkplaceMeasureCount; ++code) {
        if (FMeasures[size_t(code)].get() == FSelectedMeasure)
            return code;
    }
    return 0;
}

const TAverageWorkplaceMeasure* TAverageWorkplace::GetMeasure(int code) const
{
    if (!IsMeasureCode(code))
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(code));
    return FMeasures[size_t(code)].get();
}

void TAverageWorkplace::ClearRecords()
{
    FRecords.GetList()->Clear();
}

void TAverageWorkplace::AddRecord(TSpirometryRecordContainer* record)
{
    FRecords.GetList()->Add(record->GetRecordReadOnly());
}

const TCalculateSerix2bScore* TAverageWorkplace::GetScore(int index) const
{
    return FScores.GetListReadOnly()->GetItem(index);
}

// The measures are emptied in place rather than rebuilt, since FSelectedMeasure points at one of
// them and the user's selection has to survive a recalculation. FRecords is the input and stays as
// it is.
void TAverageWorkplace::Prepare()
{
    for (const auto& measure : FMeasures)
        measure->Clear();
    FBaselines.clear();
    FLargestFalls.clear();
    FScores.GetList()->Clear();
    FUsedRecords.GetList()->Clear();
    FFailedRecords.GetList()->Clear();
    // Starting values for the running minimum and maximum in Calculate; they remain if no record
    // has timeline items.
    FFirstDate = NoDate;
    FLastDate = 0;
    FSkippedDays = 0;
}

// Scores one record with the recommended settings and PEF as reading type, then files it as used
// or failed. A standard exception ends here, so one unreadable record does not stop the others.
void TAverageWorkplace::Interpret(TSpirometryRecordReadOnly& record)
{
    // Held locally until the end, so the half-finished score of a failed record is discarded and
    // does not reach FScores.
    auto score = std::make_unique<TCalculateSerix2bScore>();
    try {
        TInterpreter& interpreter = score->GetInterpreter();
        interpreter.SetInterpretation(*record.GetDemographic()->GetInterpretation(), record);
        interpreter.GetInterpretation()->SetRecommended();
        interpreter.GetInterpretation()->SetReadingType(rtPEF);
        score->CalculateForRecord(record, FUserMessages);
        // A step that failed was switched off: the record cannot be read the recommended way.
        if (!interpreter.GetInterpretationReadOnly()->IsAsRecommended())
            throw Exception(QStringLiteral("Cannot interpret ") + record.GetTitleWithDates());
    } catch (const std::exception&) {
        FFailedRecords.GetList()->Add(&record);
        return;
    }
    // Score and record are added side by side, which keeps GetScore(i) and used record i about the
    // same worker.
    FScores.GetList()->Add(std::move(score));
    FUsedRecords.GetList()->Add(&record);
}

// The first loop must see all records before any day slot is opened, because the last record may
// still move the first or last date. Failed records widen the date range too, as their dates are
// taken before they are interpreted.
void TAverageWorkplace::Calculate(IProcessUserMessage* userMessages)
{
    FUserMessages = userMessages;
    Prepare();
    const TSpirometryRecordReadOnlyObjectList& records = *FRecords.GetList();
    for (int i = 0; i < records.GetCount(); ++i) {
        TSpirometryRecordReadOnly& record = *records.GetRecord(i);
        const TSpirometryListReadOnly& timeline = *record.GetTimeline();
        // A record without items would date the survey from the epoch.
        if (timeline.GetCount() > 0) {
            FFirstDate = std::min(FFirstDate, timeline.GetFirstDateTime());
            FLastDate = std::max(FLastDate, timeline.GetLastDateTime());
        }
        // One zero per record, whether or not it can be used. CalculateBaselines overwrites the
        // front entries, one per used worker; with 5 records of which 2 failed, entries 3 and 4
        // stay zero.
        FBaselines.push_back(0);
        FLargestFalls.push_back(0);
        Interpret(record);
    }
    FFirstDay = static_cast<int>(Trunc(FFirstDate));
    FLastDay = static_cast<int>(Trunc(FLastDate));
    // Both ends count: days 100 to 102 open three slots with indexes 0 to 2. When the range is
    // empty no slot is opened.
    if (FLastDay >= FFirstDay) {
        for (const auto& measure : FMeasures) {
            for (int day = FFirstDay; day <= FLastDay; ++day)
                measure->AddDay();
        }
    }
    // Accumulate divides by the baselines and falls, so they have to be complete first.
    CalculateBaselines();
    Accumulate();
    for (const auto& measure : FMeasures)
        measure->Finish(MinimumWorkers);
}

// The baseline is the mean of the worker's counted day means, each day weighing the same however
// many readings it has. The largest fall is the distance from that baseline down to the lowest day
// mean.
void TAverageWorkplace::CalculateBaselines()
{
    for (int worker = 0; worker < GetUsedRecordCount(); ++worker) {
        const TAverageEverythingByDayListReadOnly& days = *GetScore(worker)->GetDaySummaries();
        Extended total = 0;
        Extended lowest = 0;
        int counted = 0;
        for (int i = 0; i < days.GetCount(); ++i) {
            const TAverageEverythingByDay& day = *days.GetItem(i);
            if (!CountingDay(day, MinimumReadings))
                continue;
            const Extended mean = day.GetReadingStatistics()->GetMean();
            // The first counted day sets the minimum; the initial zero would otherwise stay below
            // every positive mean.
            lowest = counted == 0 ? mean : std::min(lowest, mean);
            total += mean;
            ++counted;
        }
        // Day means of 400, 420 and 380 give a baseline of 400 and a largest fall of 20. A worker
        // without counted days gets zero for both, which later keeps the baseline measures out.
        const Extended baseline = counted == 0 ? 0 : total / counted;
        FBaselines[size_t(worker)] = baseline;
        FLargestFalls[size_t(worker)] = counted == 0 ? 0 : baseline - lowest;
    }
}

void TAverageWorkplace::Accumulate()
{
    TMainProgress progress(GetUsedRecordCount());
    for (int worker = 0; worker < GetUsedRecordCount(); ++worker) {
        AccumulateWorker(worker);
        progress.Step();
    }
}

// Places each counted day of one worker on a survey day and adds it to the measures whose divisor
// is usable. A worker may thus count in one measure and be absent from another on the same day,
// and MinimumWorkers is applied to each measure separately.
void TAverageWorkplace::AccumulateWorker(int worker)
{
    const TCalculateSerix2bScore& score = *GetScore(worker);
    const TAverageEverythingByDayListReadOnly& days = *score.GetDaySummaries();
    const TPseudoDayListReadOnly* pseudoDays = score.GetPseudoDays();
    const Extended b = FBaselines[size_t(worker)];
    const Extended f = FLargestFalls[size_t(worker)];
    const Extended p = FUsedRecords.GetRecord(worker)->GetDemographic()->GetPredicted(rtPEF);
    // Any measure would do, as Calculate gives them all the same number of days.
    const int dayCount = FMeasures[0]->GetDayCount();
    auto add = [&](int code, int day, Extended hours, Extended value) {
        FMeasures[size_t(code)]->Add(day, hours, value);
    };
    for (int i = 0; i < days.GetCount(); ++i) {
        const TAverageEverythingByDay& summary = *days.GetItem(i);
        if (!CountingDay(summary, MinimumReadings))
            continue;
        const TWorkExposureLengthListReadOnly& work = *summary.GetWorkExposureLengths();
        TDateTime middle;
        // The middle of the work decides the date. A shift from 22:00 on day 100 to 06:00 on day
        // 101 has its middle at 02:00 and counts for day 101; with a first day of 98 that is index
        // 3. Without work the middle of the pseudo day with the same index is used.
        if (work.GetCount() > 0) {
            middle = (work.GetItem(0)->Start + work.GetItem(work.GetCount() - 1)->End) / 2;
        } else {
            const TPseudoDayReadOnly& pseudoDay = *pseudoDays->GetPseudoDay(i);
            middle = (pseudoDay.GetStartTime() + pseudoDay.GetEndTime()) / 2;
        }
        // A pseudo day may reach past the items that date the survey.
        const int day = static_cast<int>(Trunc(middle)) - FFirstDay;
        // This test also keeps Add from raising EListError for a day outside the lists.
        if (day < 0 || day >= dayCount) {
            ++FSkippedDays;
            continue;
        }
        // Lengths are in days, so a third of a day becomes 8 hours.
        const Extended hours = work.GetTotalLength() * 24;
        const Extended m = summary.GetReadingStatistics()->GetMean();
        add(mAbsolute, day, hours, m);
        // With m = 380, b = 400, f = 20 and p = 500 the change is -20, which is -1 of the largest
        // fall, -0.05 of the baseline and -0.04 of predicted; m itself is 0.95 of the baseline.
        // The fall f is zero when the lowest day equals the baseline, as with a single counted
        // day.
        if (b != 0) {
            if (f != 0)
                add(mChangePercentFall, day, hours, (m - b) / f);
            add(mChange, day, hours, m - b);
            add(mPercentBaseline, day, hours, m / b);
            add(mChangePercentBaseline, day, hours, (m - b) / b);
            if (p > 0)
                add(mChangePercentPredicted, day, hours, (m - b) / p);
        }
        // Needs no baseline, so it stands outside the block above; here 380 / 500 gives 0.76.
        if (p > 0)
            add(mPercentPredicted, day, hours, m / p);
    }
}
