#pragma once
// Two small bar graphs of the record report. The day-of-period graph shows the mean reading on the
// first, second, ... day of rest periods, then of work periods (all work or one shift kind), then the
// rest days again, under a band that traces the diurnal variation of those days against 20% and 50%.
// The digit-preference graphs show how often each last (or last but one) digit occurs in the readings.

#include "SerixConstants.h"
#include "uSerixGraphs.h"

#include <vector>

class TAverageDayOfPeriodListReadOnly;
class TAverageDayOfPeriodReadOnly;
class TNumberFrequency;

class TGraphNthDayOfPeriod : public TPeakFlowPatientCategoryXValueYGraph
{
public:
    // The band of diurnal variation sits between the title and the bars.
    int GetHeight() const override { return FTopArea + FDVBandHeight + FPlotHeight + FBottomArea; }
    int PlotTop() const override { return FTop + FTopArea + FDVBandHeight; }
    void PrepareMetrics() override;
    void Draw() override;

    // Rest run, work run, rest run: each run from day index 0 up to the first index averaged over
    // fewer than MinimumDayCount days.
    virtual void SetupSeries();
    // Sets up the series: whether there are days of both runs.
    bool HasPeriodData();
    // DVMin..DVMax onto the band's foot..top.
    int DVToY(Extended value) const;

    int GetRestDayCount() const { return FRestDayCount; }
    int GetWorkDayCount() const { return FWorkDayCount; }
    const std::vector<const TAverageDayOfPeriodReadOnly*>& GetDays() const { return FDays; }
    int GetDVBandHeight() const { return FDVBandHeight; }
    const QString& GetTitle() const { return FTitle; }
    const QString& GetSeriesName() const { return FSeriesName; }
    TColor GetRestColour() const { return FRestColour; }
    TColor GetWorkColour() const { return FWorkColour; }

protected:
    // The score's rest periods, and the work series of the subclass.
    virtual const TAverageDayOfPeriodListReadOnly* RestSeries() const;
    virtual const TAverageDayOfPeriodListReadOnly* WorkSeries() const = 0;
    TReadingType ReadingType() const;

    int FRestDayCount = 0;
    int FWorkDayCount = 0;
    const TAverageDayOfPeriodListReadOnly* FRestDays = nullptr;
    const TAverageDayOfPeriodListReadOnly* FWorkDays = nullptr;
    std::vector<const TAverageDayOfPeriodReadOnly*> FDays;
    int FMinimumDayCount = 2;
    TColor FRestColour = 0;
    TColor FWorkColour = 0;
    QString FSeriesName;
    QString FTitle;
    int FDVBandHeight = 0;
    Single FDVMin = 0;
    Single FDVMax = 50;

private:
    int AppendRun(const TAverageDayOfPeriodListReadOnly* list);
    void DrawBand();
    void DrawLabels();
    void DrawBars();
    void DrawDiurnalVariation();
};

class TGraphNthDayOfPeriodWork : public TGraphNthDayOfPeriod
{
public:
    void SetupSeries() override;

protected:
    const TAverageDayOfPeriodListReadOnly* WorkSeries() const override;
};

class TGraphNthDayOfPeriodDay : public TGraphNthDayOfPeriod
{
public:
    void SetupSeries() override;

protected:
    const TAverageDayOfPeriodListReadOnly* WorkSeries() const override;
};

class TGraphNthDayOfPeriodAfternoon : public TGraphNthDayOfPeriod
{
public:
    void SetupSeries() override;

protected:
    const TAverageDayOfPeriodListReadOnly* WorkSeries() const override;
};

class TGraphNthDayOfPeriodNight : public TGraphNthDayOfPeriod
{
public:
    void SetupSeries() override;

protected:
    const TAverageDayOfPeriodListReadOnly* WorkSeries() const override;
};

// Ten bars of per cent, 0 to 100 in steps of 20 whatever the reading type and the half scale; no
// title and no watermark.
class TGraphNumberPreference : public TPeakFlowPatientCategoryXValueYGraph
{
public:
    void PrepareMetrics() override;
    void Draw() override;
    virtual void SetupSeries() {}

    const QString& GetAxisTitle() const { return FAxisTitle; }
    const TNumberFrequency* GetFrequencies() const { return FFrequencies; }

protected:
    TReadingType ReadingType() const;

    QString FAxisTitle;
    const TNumberFrequency* FFrequencies = nullptr;
};

class TGraphOnesNumberPreference : public TGraphNumberPreference
{
public:
    void SetupSeries() override;
};

class TGraphTensNumberPreference : public TGraphNumberPreference
{
public:
    void SetupSeries() override;
};
