#pragma once
// The average workplace: the records of several workers of one workplace over the same weeks, each
// interpreted with the recommended settings, and for every day of the survey seven measures of the
// workers' day means (absolute, against each worker's own baseline or predicted value), averaged over the
// workers present that day together with the hours they were exposed.

#include "VornMath.h"
#include "sxdatetime.h"
#include "sxmath.h"
#include "uCalculateSerix2bScore.h"
#include "uspirometryrecord.h"

#include <QString>

#include <array>
#include <memory>
#include <vector>

class IProcessUserMessage;
class TSpirometryRecordContainer;

// One measure: per day of the survey the values of the workers counted that day and their hours exposed,
// and the mean of the day means over the days with enough workers.
class TAverageWorkplaceMeasure
{
public:
    TAverageWorkplaceMeasure(Single axisStep, QString caption, QString valueFormat, Single multiplier);
    ~TAverageWorkplaceMeasure();
    TAverageWorkplaceMeasure(const TAverageWorkplaceMeasure&) = delete;
    TAverageWorkplaceMeasure& operator=(const TAverageWorkplaceMeasure&) = delete;

    // Empties both day lists and resets the overall statistics.
    void Clear();
    // One more day at the end of both lists.
    void AddDay();
    // Raises EListError for a day outside the lists.
    void Add(int day, Extended hours, Extended value);
    // Finalises every day; the days holding at least minimumWorkers values add their mean to Overall.
    void Finish(int minimumWorkers);

    int GetDayCount() const;
    const TExtendedMaxMinMeanTotalSDReadOnly* GetDayValues(int day) const;
    const TExtendedMaxMinMeanTotalSDReadOnly* GetDayHours(int day) const;
    const TExtendedMaxMinMeanTotalSDReadOnly* GetOverall() const { return FOverall.GetReadOnly(); }

    // The graph's grid step, axis title and label format (of the multiplied value).
    Single GetAxisStep() const { return FAxisStep; }
    const QString& GetCaption() const { return FCaption; }
    const QString& GetValueFormat() const { return FValueFormat; }
    // 100 for the per-cent measures, whose values are fractions; 1 for the others.
    Single GetMultiplier() const { return FMultiplier; }

private:
    TExtendedMaxMinMeanTotalSDListContainer FDayValues;
    TExtendedMaxMinMeanTotalSDListContainer FDayHours;
    TExtendedMaxMinMeanTotalSDContainer FOverall;
    Single FAxisStep;
    QString FCaption;
    QString FValueFormat;
    Single FMultiplier;
};

inline constexpr int AverageWorkplaceMeasureCount = 7;

class TAverageWorkplace
{
public:
    TAverageWorkplace();
    ~TAverageWorkplace();
    TAverageWorkplace(const TAverageWorkplace&) = delete;
    TAverageWorkplace& operator=(const TAverageWorkplace&) = delete;

    // Codes 0 to 6; another code raises "TAverageWorkplaceMeasure.getMeasureName: Unknown Measure Type".
    static QString getMeasureName(int code);
    // Another code raises "TAverageWorkplaceMeasure.selectMeasure: Unknown Measure Type".
    void selectMeasure(int code);
    const TAverageWorkplaceMeasure* GetSelectedMeasure() const { return FSelectedMeasure; }
    int GetSelectedMeasureCode() const;
    // Raises EListError for a code outside 0 to 6.
    const TAverageWorkplaceMeasure* GetMeasure(int code) const;

    // The records are borrowed; they must outlive the next Calculate's results.
    void ClearRecords();
    void AddRecord(TSpirometryRecordContainer* record);
    const TSpirometryRecordReadOnlyObjectListReadOnly* GetRecords() const { return FRecords.GetReadOnly(); }

    // Recalculates everything, reporting the interpretations' messages to the sink (borrowed; may be
    // null). A record that cannot be interpreted with the recommended settings is listed as failed and
    // left out.
    void Calculate(IProcessUserMessage* userMessages);

    int GetUsedRecordCount() const { return FUsedRecords.GetCount(); }
    const TSpirometryRecordReadOnlyObjectListReadOnly* GetUsedRecords() const
    {
        return FUsedRecords.GetReadOnly();
    }
    const TSpirometryRecordReadOnlyObjectListReadOnly* GetFailedRecords() const
    {
        return FFailedRecords.GetReadOnly();
    }
    // The score of used record i.
    const TCalculateSerix2bScore* GetScore(int index) const;
    // One per record; a used worker's at its index among the used records.
    const std::vector<Extended>& GetBaselines() const { return FBaselines; }
    const std::vector<Extended>& GetLargestFalls() const { return FLargestFalls; }

    TDateTime GetFirstDate() const { return FFirstDate; }
    TDateTime GetLastDate() const { return FLastDate; }
    int GetFirstDay() const { return FFirstDay; }
    int GetLastDay() const { return FLastDay; }
    // Worker days left out because their date lies outside the survey's days.
    int GetSkippedDayCount() const { return FSkippedDays; }

    int MinimumReadings = 4;
    int MinimumWorkers = 4;

private:
    void Prepare();
    void Interpret(TSpirometryRecordReadOnly& record);
    void CalculateBaselines();
    void Accumulate();
    void AccumulateWorker(int worker);

    std::array<std::unique_ptr<TAverageWorkplaceMeasure>, AverageWorkplaceMeasureCount> FMeasures;
    const TAverageWorkplaceMeasure* FSelectedMeasure = nullptr;
    std::vector<Extended> FBaselines;
    std::vector<Extended> FLargestFalls;
    TSpirometryRecordReadOnlyObjectListContainer FRecords;
    TSpirometryRecordReadOnlyObjectListContainer FFailedRecords;
    TSpirometryRecordReadOnlyObjectListContainer FUsedRecords;
    TCalculateSerix2bScoreListContainer FScores;
    TDateTime FFirstDate = 0;
    TDateTime FLastDate = 0;
    int FFirstDay = 0;
    int FLastDay = 0;
    int FSkippedDays = 0;
    IProcessUserMessage* FUserMessages = nullptr;
};
