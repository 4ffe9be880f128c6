// The pens, brushes and watermarks of SerixConstants.h, in an object of their own: a program that
// only reads and scores records links no Qt Gui.
#include "SerixConstants.h"

#include "VornSysUtils.h"
#include "sxexceptions.h"
#include "sxmath.h"

#include <QBrush>
#include <QImage>
#include <QPen>
#include <algorithm>
#include <cmath>

namespace
{
// The integer division drops the remainder, so scale 100 gives 5 and scale 39 gives 1. The floor
// of 1 matters because Qt takes width 0 as a cosmetic pen, one pixel wide whatever the painter's
// transform.
int PenWidthForScale(int scale)
{
    return std::max(1, scale / 20);
}
} // namespace

// Pens and brushes. QPen has no raster mode: painters draw source over, which is the copy mode.

void SetShiftKindPen(QPen& pen, int scale, TDayType dayType)
{
    pen.setWidth(PenWidthForScale(scale));
    pen.setStyle(Qt::SolidLine);
    switch (dayType) {
    case dtNoData:
        pen.setColor(QColor(128, 128, 0));
        break;
    case dtDay:
        pen.setColor(QColor(0, 255, 255));
        break;
    case dtAfternoon:
        pen.setColor(QColor(164, 164, 0));
        break;
    case dtNight:
        pen.setColor(QColor(128, 128, 128));
        break;
    case dtWork:
        pen.setColor(QColor(160, 160, 255));
        break;
    // dtRest also ends here: the pen gets the new width and style but keeps the colour it came
    // with.
    default:
        break;
    }
}

void SetBlackWhiteShiftPen(QPen& pen, int scale)
{
    pen.setWidth(PenWidthForScale(scale));
    pen.setStyle(Qt::SolidLine);
    pen.setColor(QColor(220, 220, 220));
}

void SetGraphLinePen(TAggregateType statistic, QPen& pen, bool highlight)
{
    // Highlighting wins over the statistic, so a highlighted line no longer shows which bound it
    // is.
    if (highlight) {
        pen.setColor(Qt::black);
        pen.setStyle(Qt::SolidLine);
        pen.setWidth(5);
        return;
    }
    switch (statistic) {
    case 0:  // Min
    case 8:  // Mean - 1.96 SD
    case 10: // Mean - 1.96 SE
        pen.setColor(Qt::red);
        pen.setStyle(Qt::DotLine);
        pen.setWidth(1);
        break;
    case 1: // Mean
        pen.setColor(Qt::black);
        pen.setStyle(Qt::SolidLine);
        pen.setWidth(1);
        break;
    case 2: // Max
    case 7: // Mean + 1.96 SD
    case 9: // Mean + 1.96 SE
        pen.setColor(Qt::blue);
        pen.setStyle(Qt::DotLine);
        pen.setWidth(1);
        break;
    // Other statistics change nothing, so a pen reused from an earlier line keeps that line's
    // colour, style and width.
    default:
        break;
    }
}

void SetBlackWhiteGraphLinePen(TAggregateType /*statistic*/, QPen& pen, int scale)
{
    pen.setColor(Qt::black);
    pen.setStyle(Qt::SolidLine);
    // Dividing as Extended keeps the fraction for Round: scale 100 gives 6.67 and so 7. Unlike the
    // shift pens, width 0 is allowed here, and a scale of 7 reaches it.
    pen.setWidth(std::max(0, static_cast<int>(Round(static_cast<Extended>(scale) / 15))));
}

void SetLightGreySolidBrush(QBrush& brush)
{
    brush.setColor(QColor(220, 220, 220));
    brush.setStyle(Qt::SolidPattern);
}

void SetMidGreySolidBrush(QBrush& brush)
{
    brush.setColor(QColor(200, 200, 200));
    brush.setStyle(Qt::SolidPattern);
}

void SetLightGreyBrushColour(QBrush& brush)
{
    // The style is left alone, so a hatched brush stays hatched and a brush with no style still
    // paints nothing.
    brush.setColor(QColor(220, 220, 220));
}

// Watermarks

void TSerixOptions::SetWatermarkCount(int count)
{
    if (count < 0)
        throw ERangeError(SxMessages::RangeError);
    // Shrinking destroys the pictures at the end, and pointers or references to them handed out
    // earlier become invalid. Pictures that remain keep their addresses, since only the owning
    // pointers move.
    FWatermarks.resize(static_cast<std::size_t>(count));
}

QImage* TSerixOptions::GetWatermark(int index) const
{
    if (index < 0 || index >= GetWatermarkCount())
        throw ERangeError(SxMessages::RangeError);
    // The array keeps ownership; the caller must not delete the picture.
    return FWatermarks[static_cast<std::size_t>(index)].get();
}

void TSerixOptions::SetWatermark(int index, std::unique_ptr<QImage> picture)
{
    if (index < 0 || index >= GetWatermarkCount())
        throw ERangeError(SxMessages::RangeError);
    // The picture held before is destroyed here, and passing null empties the entry.
    FWatermarks[static_cast<std::size_t>(index)] = std::move(picture);
}

const QImage& TSerixOptions::GetHalfScaleBitmap(int width, int height) const
{
    const Single target = AspectRatioOffset(width, height);
    Single best = 10000;
    const QImage* chosen = nullptr;
    for (const auto& picture : FWatermarks) {
        if (!picture)
            continue; // an entry the shell has not filled
        const Single distance = std::fabs(AspectRatioOffset(picture->width(), picture->height()) - target);
        // The strict comparison keeps the earlier of equals: distances 0.5, 0.2, 0.2 choose the
        // second picture. One at 10000 or more is never chosen.
        if (distance < best) {
            best = distance;
            chosen = picture.get();
        }
    }
    if (!chosen)
        throw Exception(QStringLiteral("No half scale bitmap could be found"));
    return *chosen;
}
