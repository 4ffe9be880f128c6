#pragma once
// Average by hour: the mean reading of rest days and of work days (all work, one shift kind or one
// work exposure) in the twelve two-hour curve of the clock, the modal working hours shaded behind them,
// and under the plot a table of slot times, reading counts and area differences with the ABC score and
// a coloured legend. The statistics are the score's; these graphs only draw them.

#include "uSerixGraphs.h"
#include "uaveragepefbyhour.h"

#include <array>

class TAveragePefByHourByShiftReadOnly;
class TAreaDifferences;
class TIntegerMaxMinModeTotalReadOnly;
class TWorkExposureReadOnly;

// The rest series of the print variants.
inline constexpr TColor BlackWhiteRestColour = RGBToColor(0x5A, 0x5A, 0x5A);

class TGraphAverageHourRestWork : public TPeakFlowPatientCategoryXValueYGraph
{
public:
    // For every graph but the exposure one. The uninterpreted score is only kept for the caller.
    void SetAverageHourData(const TSpirometryRecordReadOnly* record, const TCalculateSerix2bScore* score,
                            const QImage* watermark, const TCalculateSerix2bScore* uninterpretedScore);

    void PrepareMetrics() override;
    void Draw() override;

    virtual void SetupSeries();
    virtual void DrawShiftSpread();
    virtual void DrawWorkBand();
    virtual void DrawSeries(const TAveragePefByHourReadOnly& curve, TColor colour, bool isRest);
    // Each sets up the series first: whether a work (rest) slot holds MinimumSlotCount readings.
    virtual bool HasWorkData();
    virtual bool HasRestData();

    // A time of day (fraction of a day) on the axis that begins at SlotOrigin.
    int TimeToX(TDateTime time) const;
    // The modal hours from and to (hours / 24) shaded in the current pen and brush, in two rectangles
    // when the band wraps past the end of the axis; nothing when they differ by less than a minute.
    void Band(int inset, TDateTime from, TDateTime to);

    const TCalculateSerix2bScore* GetUninterpretedScore() const { return FUninterpretedScore; }
    const QString& GetTitle() const { return FTitle; }
    const QString& GetSeriesName() const { return FSeriesName; }
    TColor GetRestColour() const { return FRestColour; }
    TColor GetWorkColour() const { return FWorkColour; }
    TDateTime GetSlotOrigin() const { return FSlotOrigin; }
    bool GetCircleSignificantDrops() const { return FCircleSignificantDrops; }
    int GetMinimumSlotCount() const { return FMinimumSlotCount; }
    Single GetABCScore() const { return FABCScore; }
    const TAveragePefByHourReadOnly* GetRestSlots() const { return FRestSlots; }
    const TAverageWorkPefByHourReadOnly* GetWorkSlots() const { return FWorkSlots; }
    const TAverageWorkPefByHourReadOnly* GetWorkSlotsV2() const { return FWorkSlotsV2; }

protected:
    TReadingType ReadingType() const;
    // The shift's times, areas and curves of both analyses.
    void TakeShift(const TIntegerMaxMinModeTotalReadOnly* starts, const TIntegerMaxMinModeTotalReadOnly* ends,
                   const TAreaDifferences& areas, const TAverageWorkPefByHourReadOnly* work,
                   const TAverageWorkPefByHourReadOnly* workV2);
    void TakeAreas(const TAreaDifferences& areas);
    // The print variants' grey rest series and black work series (or the work colour kept).
    void UseBlackWhiteColours(bool keepWorkColour);
    bool AnySlotWithEnoughReadings(const TAveragePefByHourReadOnly* curve) const;
    bool SlotHasEnoughReadings(const TAveragePefByHourReadOnly& curve, int slot) const;
    TDateTime StartMode() const;
    TDateTime EndMode() const;
    TDateTime StartMin() const;
    TDateTime StartMax() const;
    TDateTime EndMin() const;
    TDateTime EndMax() const;

    const TCalculateSerix2bScore* FUninterpretedScore = nullptr;
    const TAveragePefByHourReadOnly* FRestSlots = nullptr;
    const TAverageWorkPefByHourReadOnly* FWorkSlots = nullptr;
    const TAverageWorkPefByHourReadOnly* FWorkSlotsV2 = nullptr;
    std::array<Single, SlotCount> FAreaDifferences{};
    std::array<bool, SlotCount> FAreaUsed{};
    Single FABCScore = 0;
    const TIntegerMaxMinModeTotalReadOnly* FStartTimes = nullptr;
    const TIntegerMaxMinModeTotalReadOnly* FEndTimes = nullptr;
    TColor FRestColour = 0;
    TColor FWorkColour = 0;
    QString FSeriesName;
    QString FTitle;
    TDateTime FSlotOrigin = 1.0 / 48;
    int FMinimumSlotCount = MinimumReadingsPerSlot;
    bool FCircleSignificantDrops = false;

private:
    void DrawSeriesStep();
    void DrawTimepointLines();
    void DrawAxes();
    void DrawSlotTable();
    void DrawLegend(int y);
};

// One shift kind: the spread of its starts and ends shaded around the modal band.
class TGraphAverageHourRestDay : public TGraphAverageHourRestWork
{
public:
    void SetupSeries() override;
    void DrawShiftSpread() override;
    void DrawWorkBand() override;

private:
    struct TWorkTimes WorkTimes() const;
};

class TGraphAverageHourRestAfternoon : public TGraphAverageHourRestDay
{
public:
    void SetupSeries() override;
};

// The axis begins at 12:30, so a night shift lies in one piece: the graph draws copies of the score's
// rest and night-shift curves turned by six curve.
class TGraphAverageHourRestNight : public TGraphAverageHourRestDay
{
public:
    TGraphAverageHourRestNight();
    ~TGraphAverageHourRestNight() override;
    void SetupSeries() override;

private:
    TAveragePefByHourContainer FRest;
    TAverageWorkPefByHourContainer FNight;
    TAveragePefByHourContainer FRestV2;
    TAverageWorkPefByHourContainer FNightV2;
};

// The work days of one work exposure, in its colour, against the record's rest days.
class TGraphAverageHourRestWE : public TGraphAverageHourRestDay
{
public:
    // The exposure's hourly averages of both analyses are borrowed, as are the scores.
    void SetExposureData(const TSpirometryRecordReadOnly* record, const TWorkExposureReadOnly* exposure,
                         const QImage* watermark, const TAveragePefByHourByShiftReadOnly* exposureSlotsV2,
                         const TAveragePefByHourByShiftReadOnly* exposureSlots,
                         const TCalculateSerix2bScore* exposureScore,
                         const TCalculateSerix2bScore* uninterpretedScore,
                         const TCalculateSerix2bScore* score);
    void SetupSeries() override;

    const TCalculateSerix2bScore* GetExposureScore() const { return FExposureScore; }
    const TWorkExposureReadOnly* GetExposure() const { return FExposure; }

protected:
    const TCalculateSerix2bScore* FExposureScore = nullptr;
    const TAveragePefByHourByShiftReadOnly* FExposureSlots = nullptr;
    const TAveragePefByHourByShiftReadOnly* FExposureSlotsV2 = nullptr;
    const TWorkExposureReadOnly* FExposure = nullptr;
    const TAreaDifferences* FExposureAreaDifferences = nullptr;
};

// For printing: grey rest and black work series.
class TGraphAverageHourRestWorkBW : public TGraphAverageHourRestWork
{
public:
    void SetupSeries() override;
};

class TGraphAverageHourRestDayBW : public TGraphAverageHourRestDay
{
public:
    void SetupSeries() override;
};

class TGraphAverageHourRestAfternoonBW : public TGraphAverageHourRestAfternoon
{
public:
    void SetupSeries() override;
};

class TGraphAverageHourRestNightBW : public TGraphAverageHourRestNight
{
public:
    void SetupSeries() override;
};

// Keeps the exposure's colour for the work series.
class TGraphAverageHourRestWEBW : public TGraphAverageHourRestWE
{
public:
    void SetupSeries() override;
};
