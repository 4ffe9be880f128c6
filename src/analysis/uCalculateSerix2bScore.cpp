/*
 * Turns a list of pseudo days into the statistics and scores of one record. Each public entry
 * point ends in Calculate, which clears the old results, accumulates the days and then finishes
 * the statistics. Accumulation first goes through all readings for the record's mean and limits,
 * because the day by day pass that follows measures each day and reading against them. The
 * finishing steps build on one another, from periods to complexes to quality marks to scores, so
 * their order matters. A value of 0 counts as no reading in both passes.
 */
#include "uCalculateSerix2bScore.h"

#include "SerixConstants.h"
#include "sxdatetime.h"
#include "sxformat.h"
#include "uiusermessageprocessor.h"

#include <exception>

namespace
{

const qint64 AfterWakingWindowMSecs = qint64(AfterWakingWindow * MSecsPerDay + 0.5);

// Rest mean minus a compared mean, kept only when both are above 0; the percentage also needs a
// predicted value above 0.
void RestMinus(Extended rest, Extended compared, Single predicted, Single& difference, Single& percent)
{
    // When the test fails the outputs are left untouched, so the caller must have zeroed them.
    // Rest 420, compared 400 and predicted 500 give a difference of 20 and 4 percent; a rest mean
    // below the compared one gives negative results.
    if (rest > 0 && compared > 0) {
        difference = Single(rest - compared);
        if (predicted > 0)
            percent = Single((rest - compared) * 100 / predicted);
    }
}

} // namespace

TCalculateSerix2bScore::TCalculateSerix2bScore() = default;

TCalculateSerix2bScore::~TCalculateSerix2bScore() = default;

void TCalculateSerix2bScore::CalculateForRecord(const IInterpretedRecord& record, IProcessUserMessage* sink)
{
    FInterpreter.Interpret(record, sink);
    // The interpreter's days go through the same path as days handed in directly, so both kinds of
    // input are scored alike.
    CalculateForPseudoDays(*FInterpreter.GetPseudoDays(), sink);
}

void TCalculateSerix2bScore::CalculateForRecord(const TSpirometryRecordReadOnly& record,
                                                IProcessUserMessage* sink)
{
    // The wrapper is a temporary that lives until the call returns, long enough for the
    // interpretation.
    CalculateForRecord(TInterpretedSerialRecord(record), sink);
}

void TCalculateSerix2bScore::CalculateForPseudoDays(const TPseudoDayListReadOnly& days,
                                                    IProcessUserMessage* sink)
{
    // The settings have to come along with the days, because later steps read the limits, the
    // predicted value and the reading type from FPseudoDays.
    FPseudoDays.GetEditable()->AssignWithSettings(days);
    Calculate(sink);
}

void TCalculateSerix2bScore::CalculateForPseudoDayReferences(const TPseudoDayReadOnlyObjectListReadOnly& days,
                                                             IProcessUserMessage* sink)
{
    CalculateForPseudoDays(days, sink);
}

void ReportCalculationError(IProcessUserMessage* sink, const Exception& error)
{
    if (sink)
        sink->ProcessMessage(QStringLiteral("Unexpected Calculation Error"),
                             QStringLiteral("An unexpected error has occurred while analysing the spirometry "
                                            "data. The message returned is: ") +
                                 error.Message(),
                             QString());
}

void TCalculateSerix2bScore::Calculate(IProcessUserMessage* sink)
{
    // Cleared before anything can throw, so a failing reset cannot leave the flag of an earlier
    // calculation standing.
    FIsCalculated = false;
    std::exception_ptr failure;
    try {
        ResetAll();
        AccumulateDays();
        // Says only that the accumulation completed. A failure in the finishing steps does not
        // clear it, and a list without days also counts as calculated.
        FIsCalculated = true;
    } catch (...) {
        failure = std::current_exception();
    }
    // The finishing steps run whatever happened; a failure of theirs is the one reported.
    try {
        FinishCalculation();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        return;
    try {
        // Rethrown to recover the type: an Exception becomes a message to the sink, while anything
        // else leaves Calculate and reaches the caller.
        std::rethrow_exception(failure);
    } catch (const Exception& e) {
        ReportCalculationError(sink, e);
    }
}

// Brings results back to their empty state before each calculation, as one score object can be
// used repeatedly. The zeros also matter as results, since CalculateRestMinus leaves a difference
// alone when a mean is missing.
void TCalculateSerix2bScore::ResetAll()
{
    FIsCalculated = false;
    FRestMinusWorkPercentPredicted = 0;
    FRestMinusWork = 0;
    FRestMinusDayShiftPercentPredicted = 0;
    FRestMinusDayShift = 0;
    FRestMinusAfternoonShiftPercentPredicted = 0;
    FRestMinusAfternoonShift = 0;
    FRestMinusNightShiftPercentPredicted = 0;
    FRestMinusNightShift = 0;
    FAllComplexesScore = 0;
    FHighestThreeConsecutiveScore = 0;
    FHighestThreeConsecutiveQualityScore = 0;
    FQualityComplexesScore = 0;
    FShiftData.Reset();
    FExtremeReadings.Clear();
    // A later calculation without days would otherwise word the bounds of the earlier one.
    FExtremeReadings.SetBounds(0, 0);
    FDigitFrequencies.GetUnits()->Reset();
    FDigitFrequencies.GetTens()->Reset();
    FPeriods.GetEditable()->Init(this, GetPseudoDays());
    FDaySummaries.GetEditable()->Prepare(0);
    FAveragesByDayOfPeriod.Reset();
    FComplexes.GetEditable()->Clear();
    FHourlyByShift.GetEditable()->Reset();
    FHourlyByShiftV2.GetEditable()->Reset();
    FFromWakingByShift.GetEditable()->Reset();
    // Without days nothing refills the whole-record statistics.
    FXYAnalysis.GetEditable()->Reset();
}

// Runs after ResetAll. Without days it returns early and the cleared values stand, which also
// protects the access to day 0 further down.
void TCalculateSerix2bScore::AccumulateDays()
{
    const TPseudoDayListReadOnly& days = *GetPseudoDays();
    const int count = days.GetCount();
    if (count <= 0)
        return;

    // Creates one summary per day up front, because the events and readings below are added by day
    // index.
    FDaySummaries.GetEditable()->Prepare(count);

    TXYAnalysis& xy = *FXYAnalysis.GetEditable();
    xy.Reset();
    // GetAllItems is read only after this call has gathered the items of the days.
    days.CollectItems();
    const TSpirometryItemReadOnlyObjectListReadOnly& all = *days.GetAllItems();
    for (int i = 0; i < all.GetCount(); ++i) {
        const TSpirometryItemReadOnly* item = all.GetTimelineItem(i);
        if (item->GetKind() != etInterpretedReading)
            continue;
        const Single value = item->AsInterpretedReading()->GetValue();
        if (value != 0)
            xy.Add(item->GetDateTime(), value);
    }
    // The mean and limits must be final before the day loop: FinishDay divides by the mean, and
    // AddReading tests each reading against the bounds.
    xy.Finalise();
    // Each bound is chosen by itself: an entered limit wins and 0 means none was entered. A lower
    // limit of 0 with an upper limit of 600 takes the lower bound from the readings and 600 as the
    // upper one.
    FExtremeReadings.SetBounds(days.GetLowerLimit() != 0 ? days.GetLowerLimit() : Single(xy.GetLowerLimitY()),
                               days.GetUpperLimit() != 0 ? days.GetUpperLimit()
                                                         : Single(xy.GetUpperLimitY()));

    // Starting from day 0's own values makes the first comparison match, so no run of length 0 is
    // ever reported.
    TDayType previousType = days.GetPseudoDay(0)->GetDayType();
    TDayKind previousKind = days.GetPseudoDay(0)->GetDayKind();
    int typeRun = 0, kindRun = 0;
    for (int d = 0; d < count; ++d) {
        const TPseudoDayReadOnly& day = *days.GetPseudoDay(d);
        const TDayType type = day.GetDayType();
        const TDayKind kind = day.GetDayKind();
        const TSpirometryListReadOnly& items = *day.GetItems();
        for (int j = 0; j < items.GetCount(); ++j) {
            // Timeline order matters, because AddReading compares a reading with the latest waking
            // time known so far, so a waking event has to be added before the readings that follow
            // it.
            const TSpirometryItemReadOnly& item = *items.GetTimelineItem(j);
            FFromWakingByShift.GetEditable()->AddItem(type, kind, d, item);
            if (item.IsEvent())
                AddEvent(d, j, item, type);
            else if (item.GetKind() == etInterpretedReading)
                AddReading(d, item, type, kind);
        }
        // For types day, day, night the counter goes 1, 2, then the run of 2 is reported and the
        // counter restarts at 1 for the night.
        if (type == previousType) {
            ++typeRun;
        } else {
            TypeRunEnded(typeRun, previousType);
            typeRun = 1;
        }
        if (kind == previousKind) {
            ++kindRun;
        } else {
            KindRunEnded(kindRun, previousKind);
            kindRun = 1;
        }
        // Called after the counters are updated, so typeRun and kindRun are the day's own 1-based
        // positions in its runs.
        FinishDay(d, kind, typeRun, type, kindRun);
        previousKind = kind;
        previousType = type;
    }
    // A run is reported when a different day follows, so the last ones have to be closed here.
    KindRunEnded(kindRun, previousKind);
    TypeRunEnded(typeRun, previousType);
}

void TCalculateSerix2bScore::AddEvent(int dayIndex, int itemIndex, const TSpirometryItemReadOnly& event,
                                      TDayType type)
{
    // Both hourly sets receive all events; they differ only in the readings they accept.
    for (TAveragePefByHourByShiftContainer* set : {&FHourlyByShift, &FHourlyByShiftV2}) {
        set->GetEditable()->AddEvent(type, event.GetKind(), event.GetDateTime());
        set->GetEditable()->AddWakingTimeOfDay(type, event.GetKind(), event.GetDateTime());
    }
    // The last argument marks events of the record's first day.
    FDaySummaries.GetEditable()->AddEvent(dayIndex, event, itemIndex, dayIndex == 0);
}

void TCalculateSerix2bScore::AddReading(int dayIndex, const TSpirometryItemReadOnly& item, TDayType type,
                                        TDayKind kind)
{
    const Single value = item.AsInterpretedReading()->GetValue();
    // Skipped as in the whole-record pass, so a 0 cannot pull down the day and shift means either.
    if (value == 0)
        return;
    const TDateTime at = item.GetDateTime();
    const Single digits = DigitPreferenceValue(value, GetPseudoDays()->GetReadingType());
    FDigitFrequencies.GetUnits()->AddUnitsDigit(digits);
    FDigitFrequencies.GetTens()->AddTensDigit(digits);
    FDaySummaries.GetEditable()->AddValue(dayIndex, value);
    FShiftData.AddReading(kind, type, value);
    FHourlyByShift.GetEditable()->AddReading(dayIndex, type, kind, at, value);
    // The comparison is strict: after waking at 07:00 a reading at 08:30 reaches only the first
    // set, one at 08:31 reaches both.
    if (DurationMSecs(FHourlyByShiftV2.GetReadOnly()->GetLatestWakingTime(), at) > AfterWakingWindowMSecs)
        FHourlyByShiftV2.GetEditable()->AddReading(dayIndex, type, kind, at, value);
    FExtremeReadings.AddIfOutlying(*item.AsInterpretedReading());
}

void TCalculateSerix2bScore::TypeRunEnded(int length, TDayType type)
{
    TPeriodLengthsByShift& lengths = FShiftData.GetPeriodLengths();
    switch (type) {
    case dtDay:
        lengths.GetDayShiftRunsEditable()->Add(length);
        break;
    case dtAfternoon:
        lengths.GetAfternoonShiftRunsEditable()->Add(length);
        break;
    case dtNight:
        lengths.GetNightShiftRunsEditable()->Add(length);
        break;
    // Runs of the remaining types have no list here and are dropped.
    default:
        break;
    }
}

void TCalculateSerix2bScore::KindRunEnded(int length, TDayKind kind)
{
    TPeriodLengthsByShift& lengths = FShiftData.GetPeriodLengths();
    if (kind == dkWork)
        lengths.GetWorkRunsEditable()->Add(length);
    else if (kind == dkRest)
        lengths.GetRestRunsEditable()->Add(length);
}

void TCalculateSerix2bScore::FinishDay(int dayIndex, TDayKind kind, int typeRun, TDayType type, int kindRun)
{
    const TPseudoDayListReadOnly& days = *GetPseudoDays();
    TAverageEverythingByDayList& summaries = *FDaySummaries.GetEditable();
    // Must come first, as everything below reads the finished summary of this day.
    summaries.FinishDay(dayIndex, days);
    const TAverageEverythingByDay& summary = *summaries.GetItem(dayIndex);
    FShiftData.AddSleepingLength(summary, type);
    FShiftData.AddWorkingLength(summary, type);
    FPeriods.GetEditable()->AddDay(summary, dayIndex, kind);
    // Depends on the day's summary and on the whole-record mean, both ready by now.
    const TDiurnalVariationPair dv = GetDayDiurnalVariation(dayIndex);
    FAveragesByDayOfPeriod.AddDay(kind, kindRun, dv, summary.GetReadingStatistics()->GetMean(), typeRun,
                                  type);
    FShiftData.AddDiurnalVariation(dv, type, kind);
}

TDiurnalVariationPair TCalculateSerix2bScore::GetDayDiurnalVariation(int dayIndex) const
{
    TDiurnalVariationPair pair{0, 0};
    const TAverageEverythingByDayListReadOnly& summaries = *GetDaySummaries();
    if (dayIndex < 0 || dayIndex >= summaries.GetCount())
        return pair;
    const TExtendedMaxMinMeanTotalSDReadOnly& readings = *summaries.GetItem(dayIndex)->GetReadingStatistics();
    if (readings.GetCount() == 0)
        return pair;
    const Extended range = readings.GetMax() - readings.GetMin();
    const Extended mean = GetXYAnalysis()->GetMeanY();
    const Single predicted = GetPseudoDays()->GetPredictedValue();
    if (mean > 0)
        pair[0] = Single(range / mean * 100);
    if (predicted > 0)
        pair[1] = Single(range / predicted * 100);
    return pair;
}

// Also runs after a failed or empty accumulation, so each step has to cope with missing data. New
// steps belong after those whose results they read.
void TCalculateSerix2bScore::FinishCalculation()
{
    FDigitFrequencies.GetUnits()->Finalise();
    FDigitFrequencies.GetTens()->Finalise();

    for (TAveragePefByHourByShiftContainer* set : {&FHourlyByShift, &FHourlyByShiftV2}) {
        TAveragePefByHourByShift& hourly = *set->GetEditable();
        hourly.Finalise();
        // The rest curve is the common baseline for the four area differences, so the set is
        // finalised before they are calculated.
        const TAveragePefByHourReadOnly& rest = *hourly.GetRest();
        hourly.GetWorkAreaDifferences().Calculate(*hourly.GetWork(), rest);
        hourly.GetDayShiftAreaDifferences().Calculate(*hourly.GetDayShift(), rest);
        hourly.GetAfternoonShiftAreaDifferences().Calculate(*hourly.GetAfternoonShift(), rest);
        hourly.GetNightShiftAreaDifferences().CalculateNight(*hourly.GetNightShift(), rest);
    }

    FAveragesByDayOfPeriod.Finalise();
    FDaySummaries.GetEditable()->Finalise();
    FPeriods.GetEditable()->Finalise();
    // Complexes are built from the periods, which therefore have to be finalised first.
    FComplexes.GetEditable()->Build(this, *GetPeriods());
    FShiftData.Finalise(*GetPeriods());
    // Follows FShiftData.Finalise because it reads the shift means, and precedes the suspect
    // patterns because they take FRestMinusWork.
    CalculateRestMinus();

    const TPseudoDayListReadOnly& days = *GetPseudoDays();
    FHourlyByShift.GetEditable()->FillAnova(days);
    FHourlyByShift.GetEditable()->CalculateTimepoints();
    FHourlyByShiftV2.GetEditable()->FillAnovaV2(days);
    FHourlyByShiftV2.GetEditable()->CalculateTimepointsV2();

    TAveragePefByHourFromWakingByShift& fromWaking = *FFromWakingByShift.GetEditable();
    fromWaking.Finalise();
    fromWaking.FillAnova(days);
    fromWaking.FillAnovaV2(days);
    fromWaking.CalculateAreaDifferences();
    fromWaking.CalculateTimepoints();
    fromWaking.CalculateTimepointsV2();

    FSuspectPatterns.Calculate(this, days, *GetDaySummaries(), *GetXYAnalysis(), FRestMinusWork);
    // Marks the quality periods and complexes, so the scores limited to quality complexes can be
    // taken only afterwards.
    FQuality.CheckQuality(*this);

    const TComplexListReadOnly& complexes = *GetComplexes();
    const int n = complexes.GetCount();
    // The range is inclusive; without complexes it runs from 0 to -1 and so is empty.
    FAllComplexesScore = Single(complexes.MeanComplexScore(0, n - 1, false));
    FQualityComplexesScore = Single(complexes.MeanComplexScore(0, n - 1, true));
    // The field goes in as an argument as well as receiving the result, so it must still hold the
    // 0 from ResetAll.
    FHighestThreeConsecutiveScore =
        Single(complexes.HighestThreeConsecutive(false, FHighestThreeConsecutiveScore));
    FHighestThreeConsecutiveQualityScore =
        Single(complexes.HighestThreeConsecutive(true, FHighestThreeConsecutiveQualityScore));
}

void TCalculateSerix2bScore::CalculateRestMinus()
{
    // One rest mean and one predicted value serve all four comparisons, which keeps the
    // differences comparable with each other.
    const Extended rest = FShiftData.GetRestStatistics()->GetMean();
    const Single predicted = GetPseudoDays()->GetPredictedValue();
    RestMinus(rest, FShiftData.GetWorkStatistics()->GetMean(), predicted, FRestMinusWork,
              FRestMinusWorkPercentPredicted);
    RestMinus(rest, FShiftData.GetDayShiftStatistics()->GetMean(), predicted, FRestMinusDayShift,
              FRestMinusDayShiftPercentPredicted);
    RestMinus(rest, FShiftData.GetAfternoonShiftStatistics()->GetMean(), predicted, FRestMinusAfternoonShift,
              FRestMinusAfternoonShiftPercentPredicted);
    RestMinus(rest, FShiftData.GetNightShiftStatistics()->GetMean(), predicted, FRestMinusNightShift,
              FRestMinusNightShiftPercentPredicted);
}

QString TCalculateSerix2bScore::GetExtremeReadingsBoundsText() const
{
    const TPseudoDayListReadOnly& days = *GetPseudoDays();
    const TReadingType type = days.GetReadingType();
    const QString format = ReadingTypeFormat(type);
    const QString units = QStringLiteral(" ") + ReadingTypeUnits(type);
    auto f = [&](Extended value) { return Format(format, {value}) + units; };
    const TXYAnalysisReadOnly& xy = *GetXYAnalysis();
    // The same test against 0 as in AccumulateDays, so the wording matches the way each bound was
    // chosen. The bounds themselves come from the last calculation.
    const bool lowerEntered = days.GetLowerLimit() != 0;
    const bool upperEntered = days.GetUpperLimit() != 0;

    QString text = QStringLiteral("Outlying readings are lower than ") + f(FExtremeReadings.GetLowerBound()) +
                   QStringLiteral(" or higher than ") + f(FExtremeReadings.GetUpperBound());
    if (!lowerEntered && !upperEntered)
        text += QStringLiteral(", which is the 95% confidence interval for the readings.");
    else if (lowerEntered && upperEntered)
        text +=
            QStringLiteral(", which have been hand entered. The 95% confidence interval for the readings is "
                           "from ") +
            f(xy.GetLowerLimitY()) + QStringLiteral(" to ") + f(xy.GetUpperLimitY()) + QStringLiteral(".");
    else if (upperEntered)
        text +=
            QStringLiteral(", the lower bound is the 95% confidence limit for the readings. The upper bound "
                           "is hand entered against the 95% confidence limit of ") +
            f(xy.GetUpperLimitY()) + QStringLiteral(".");
    else
        text += QStringLiteral(", the lower bound is hand entered against the 95% confidence limit of ") +
                f(xy.GetLowerLimitY()) +
                QStringLiteral(". The upper bound is the 95% confidence limit for the readings.");
    return text;
}
