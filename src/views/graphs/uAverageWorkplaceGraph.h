#pragma once
// The graph of the average workplace: for every day with enough workers the mean of the selected measure
// as a step line between the dotted 95% range lines, days whose mean lies outside the whole survey's 95%
// range shaded, and under the plot a table of the weekday, date, month, workers and mean hours exposed of
// every day shown.

#include "uSerixGraphs.h"

class TAverageWorkplace;
class TAverageWorkplaceMeasure;

inline constexpr TColor BelowOverallRangeColour = RGBToColor(0xFF, 0x66, 0x66);
inline constexpr TColor AboveOverallRangeColour = RGBToColor(0x66, 0x99, 0x66);

class TAverageWorkplaceGraph : public TSerixCategoryXValueYGraph
{
public:
    // Borrowed; the workplace's selected measure is drawn.
    void SetWorkplace(const TAverageWorkplace* workplace) { FWorkplace = workplace; }
    const TAverageWorkplace* GetWorkplace() const { return FWorkplace; }

    void PrepareMetrics() override;
    // Nothing when no day qualifies.
    void Draw() override;

    // Whether the measure's day holds at least the workplace's minimum of workers.
    bool DayQualifies(int day) const;
    // Day indexes of the measure; -1 and -2 when no day qualifies.
    int GetFirstShownDay() const { return FFirstShownDay; }
    int GetLastShownDay() const { return FLastShownDay; }
    int GetTextGap() const { return FTextGap; }
    int GetRowGap() const { return FRowGap; }

private:
    const TAverageWorkplaceMeasure& Measure() const;
    void DrawShading();
    // Lower (upper false) or upper 95% range line of the days.
    void DrawRangeLine(bool upper);
    void DrawMeanLine();
    void DrawTable();

    const TAverageWorkplace* FWorkplace = nullptr;
    int FFirstShownDay = -1;
    int FLastShownDay = -2;
};
