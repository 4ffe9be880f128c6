#pragma once
// Average from waking: the mean reading of rest days and of the work series in two-hour slots counted
// from waking (00-02, 02-04, ...; at least ten), the modal start and end of work shaded behind them, and
// under the plot a table of slot labels, reading counts and area differences with the ABC score and a
// coloured legend. The statistics are the score's; these graphs only draw them.

#include "SerixConstants.h"
#include "uSerixGraphs.h"

class TAreaDifferences;
class TAveragePefByHourFromWakingReadOnly;
class TAverageWorkPefByHourFromWakingReadOnly;
class TAveragePefByHourFromWakingByShiftReadOnly;
class TIntegerMaxMinModeTotalReadOnly;
class TWorkExposureReadOnly;

class TGraphAverageHourFromWaking : public TPeakFlowPatientCategoryXValueYGraph
{
public:
    // For every graph but the exposure one. The uninterpreted score is only kept for the caller.
    void SetFromWakingData(const TSpirometryRecordReadOnly* record, const TCalculateSerix2bScore* score,
                           const QImage* watermark, const TCalculateSerix2bScore* uninterpretedScore);

    void PrepareMetrics() override;
    void Draw() override;

    virtual void SetupSeries();
    virtual void DrawShiftSpread();
    // The single grey band from the modal start to the modal end of work.
    virtual void DrawWorkBand();
    // Each sets up the series first: whether a slot holds MinimumSlotCount readings and a mean above 0.
    virtual bool HasWorkData();
    virtual bool HasRestData();

    // Hours since waking: slot I begins at 2I hours; never beyond the right edge of the last slot.
    int HoursToX(Extended hours) const;
    // The hours from and to, in the current pen and brush, inset on every side; no wrapping.
    void Band(int inset, Extended fromHours, Extended toHours);

    const TCalculateSerix2bScore* GetUninterpretedScore() const { return FUninterpretedScore; }
    const QString& GetTitle() const { return FTitle; }
    const QString& GetSeriesName() const { return FSeriesName; }
    TColor GetRestColour() const { return FRestColour; }
    TColor GetWorkColour() const { return FWorkColour; }
    int GetMinimumSlotCount() const { return FMinimumSlotCount; }
    int GetLastUsedSlot() const { return FLastUsedSlot; }
    int GetLastSlot() const { return FLastSlot; }
    const TAveragePefByHourFromWakingReadOnly* GetRestSlots() const { return FRestSlots; }
    const TAverageWorkPefByHourFromWakingReadOnly* GetWorkSlots() const { return FWorkSlots; }
    const TAreaDifferences* GetWakingAreaDifferences() const { return FWakingAreaDifferences; }

protected:
    TReadingType ReadingType() const;
    const TAveragePefByHourFromWakingByShiftReadOnly& FromWaking() const;
    // The print variants' grey rest series and black work series (or the work colour kept).
    void UseBlackWhiteColours(bool keepWorkColour);
    bool SlotHasEnoughReadings(const TAveragePefByHourFromWakingReadOnly& curve, int slot) const;
    bool AnyUsableSlot(const TAveragePefByHourFromWakingReadOnly* curve) const;
    // Modal, least and greatest hours from waking to the start and the end of work.
    Extended StartMode() const;
    Extended EndMode() const;
    Extended StartMin() const;
    Extended StartMax() const;
    Extended EndMin() const;
    Extended EndMax() const;
    const TIntegerMaxMinModeTotalReadOnly* StartTimes() const;
    const TIntegerMaxMinModeTotalReadOnly* EndTimes() const;

    const TCalculateSerix2bScore* FUninterpretedScore = nullptr;
    const TAveragePefByHourFromWakingReadOnly* FRestSlots = nullptr;
    const TAverageWorkPefByHourFromWakingReadOnly* FWorkSlots = nullptr;
    const TAreaDifferences* FWakingAreaDifferences = nullptr;
    TColor FRestColour = 0;
    TColor FWorkColour = 0;
    QString FSeriesName;
    QString FTitle;
    int FMinimumSlotCount = 3;
    int FLastUsedSlot = 0;
    int FLastSlot = 9;

private:
    void DrawSeriesStep();
    void DrawTimepointLines();
    void DrawSeries(const TAveragePefByHourFromWakingReadOnly& curve, TColor colour, bool isRest);
    void DrawAxes();
    void DrawSlotTable();
    void DrawLegend(int y);
};

class TGraphAverageHourFromWakingWork : public TGraphAverageHourFromWaking
{
public:
    void SetupSeries() override;
};

// One shift kind: the spread of its starts and ends shaded around the modal band.
class TGraphAverageHourFromWakingShift : public TGraphAverageHourFromWaking
{
public:
    void DrawShiftSpread() override;
    void DrawWorkBand() override;
};

class TGraphAverageHourFromWakingDay : public TGraphAverageHourFromWakingShift
{
public:
    void SetupSeries() override;
};

class TGraphAverageHourFromWakingAfternoon : public TGraphAverageHourFromWakingShift
{
public:
    void SetupSeries() override;
};

class TGraphAverageHourFromWakingNight : public TGraphAverageHourFromWakingShift
{
public:
    void SetupSeries() override;
};

// The work days of one work exposure, in its colour, against the record's rest days.
class TGraphAverageHourFromWakingRestWE : public TGraphAverageHourFromWakingDay
{
public:
    // The exposure's from-waking averages are borrowed, as are the scores (the exposure's are only kept).
    void SetFromWakingExposureData(const TSpirometryRecordReadOnly* record,
                                   const TWorkExposureReadOnly* exposure, const QImage* watermark,
                                   const TAveragePefByHourFromWakingByShiftReadOnly* exposureSlots,
                                   const TCalculateSerix2bScore* exposureScore,
                                   const TCalculateSerix2bScore* exposureUninterpretedScore,
                                   const TCalculateSerix2bScore* uninterpretedScore,
                                   const TCalculateSerix2bScore* score);
    void SetupSeries() override;

    const TCalculateSerix2bScore* GetExposureScore() const { return FExposureScore; }
    const TCalculateSerix2bScore* GetExposureUninterpretedScore() const
    {
        return FExposureUninterpretedScore;
    }
    const TWorkExposureReadOnly* GetExposure() const { return FExposure; }

protected:
    const TCalculateSerix2bScore* FExposureScore = nullptr;
    const TCalculateSerix2bScore* FExposureUninterpretedScore = nullptr;
    const TWorkExposureReadOnly* FExposure = nullptr;
    const TAveragePefByHourFromWakingByShiftReadOnly* FExposureSlots = nullptr;
};

// For printing: grey rest and black work series.
class TGraphAverageHourFromWakingWorkBW : public TGraphAverageHourFromWakingWork
{
public:
    void SetupSeries() override;
};

class TGraphAverageHourFromWakingDayBW : public TGraphAverageHourFromWakingDay
{
public:
    void SetupSeries() override;
};

class TGraphAverageHourFromWakingAfternoonBW : public TGraphAverageHourFromWakingAfternoon
{
public:
    void SetupSeries() override;
};

class TGraphAverageHourFromWakingNightBW : public TGraphAverageHourFromWakingNight
{
public:
    void SetupSeries() override;
};

// Keeps the exposure's colour for the work series.
class TGraphAverageHourFromWakingRestWEBW : public TGraphAverageHourFromWakingRestWE
{
public:
    void SetupSeries() override;
};
