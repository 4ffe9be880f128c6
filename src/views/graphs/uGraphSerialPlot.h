#pragma once
// The serial plot: a run of consecutive pseudo days of one record, every reading a point joined by a
// line, work hatched by its shift kind, sleep shaded grey, the day of the month under every day and the
// month and year under the first. The vertical range is the whole record's, so every run of one record
// has the same scale.

#include "uSerixGraphs.h"

#include <QPen>

class TGraphSerialPlot : public TPeakFlowPatientCategoryXValueYGraph
{
public:
    void PrepareMetrics() override;
    void Draw() override;

    virtual void SetShiftPen(int dayType);
    virtual void SetReadingLinePen();
    virtual void SetMarkerPen();

    // Time runs linearly across the days from the start of the first day, one day per category.
    int DateToX(TDateTime time) const;

    // Indexes into the score's pseudo days; LastDay >= FirstDay.
    int GetFirstDay() const { return FFirstDay; }
    void SetFirstDay(int day) { FFirstDay = day; }
    int GetLastDay() const { return FLastDay; }
    void SetLastDay(int day) { FLastDay = day; }
    Single GetCmPerDay() const { return FCmPerDay; }
    void SetCmPerDay(Single cm) { FCmPerDay = cm; }
    Single GetCmPerGridStep() const { return FCmPerGridStep; }
    void SetCmPerGridStep(Single cm) { FCmPerGridStep = cm; }
    // With FitToHeight the vertical scale makes the whole graph fit TargetHeight pixels.
    int GetTargetHeight() const { return FTargetHeight; }
    void SetTargetHeight(int pixels) { FTargetHeight = pixels; }
    bool GetFitToHeight() const { return FFitToHeight; }
    void SetFitToHeight(bool fit) { FFitToHeight = fit; }
    // The grid step's multiplier the last measuring settled on.
    int GetGridMultiplier() const { return FGridMultiplier; }

protected:
    int FFirstDay = 0;
    int FLastDay = 0;
    Single FCmPerDay = 3.0f;
    Single FCmPerGridStep = 1.0f;
    int FTargetHeight = 0;
    bool FFitToHeight = false;
    int FGridMultiplier = 1;

private:
    TDateTime FirstDayStart() const;
    // The rectangle of a period from start to end, inside the frame's top and bottom.
    QRect PeriodRect(TDateTime start, TDateTime end) const;
    void DrawWork();
    void DrawSleep();
    void DrawReadings();
    void DrawMarker(const QPoint& p, int e);
};

// For printing: only the three pens differ.
class TGraphSerialPlotBlackWhite : public TGraphSerialPlot
{
public:
    void SetShiftPen(int dayType) override;
    void SetReadingLinePen() override;
    void SetMarkerPen() override;
};
