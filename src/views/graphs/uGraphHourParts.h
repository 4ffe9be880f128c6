#pragma once
// What the average by hour and the average from waking graphs draw alike: the series of slot means,
// the bands of the working hours and the coloured legend.

#include "uSerixGraphs.h"

#include <functional>

class TExtendedMaxMinMeanTotalSDReadOnly;

inline constexpr TColor WorkBandColour = RGBToColor(0xDC, 0xDC, 0xDC);
inline constexpr TColor SpreadColour = RGBToColor(0xBE, 0xBE, 0xBE);
inline constexpr TColor TimepointColour = RGBToColor(0x80, 0x80, 0x80);
inline constexpr TColor TimepointV2Colour = RGBToColor(0xB0, 0xB0, 0xB0);

QBrush SolidBrush(TColor colour);
void SetSolidPen(QPen& pen, TColor colour, int width);

// The statistics of a slot that holds enough readings to be drawn, else null.
using TUsableSlot = std::function<const TExtendedMaxMinMeanTotalSDReadOnly*(int slot)>;

// Slots 0 to slotCount - 1 in the pen's width: rest squares or work crosses, error caps unless the
// options hide them, neighbours joined solid and gaps dotted. onCross runs after each cross.
void DrawSlotSeries(TCategoryXValueYGraph& graph, int slotCount, const TUsableSlot& usable, TColor colour,
                    bool isRest, const std::function<void(int slot, QPoint at)>& onCross = {});

// The bands of one shift kind: the spread of its starts and ends around the outlined modal band. band
// draws from one time to another with an inset in the current pen and brush.
struct TWorkTimes {
    Extended StartMin, StartMode, StartMax, EndMin, EndMode, EndMax;
};
using TBand = std::function<void(int inset, Extended from, Extended to)>;
void DrawShiftSpreadBands(TGraph& graph, const TBand& band, const TWorkTimes& times);
void DrawShiftWorkBands(TGraph& graph, const TBand& band, const TWorkTimes& times);

// opening + the series name in the work colour, a cross, ") (", "Rest" in the rest colour, a square and
// ")", centred between left and right as if it read opening + name + " X) (Rest X)".
void DrawSeriesLegend(TStandardGraph& graph, int left, int right, int y, const QString& opening,
                      const QString& seriesName, TColor workColour, TColor restColour);
