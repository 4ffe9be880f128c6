/*
 * Holds a bounds-checked grid of integers, stored as one vector per row, and a few stateless
 * helpers for proportions, lengths and rectangles. The two setters keep FRowCount and FColCount
 * equal to the real size of FCells, so the index check can rely on the counts alone.
 */
#include "VornSysUtils.h"

#include "sxexceptions.h"

void TIntegerGrid::CheckIndex(int row, int column) const
{
    if (row < 0 || column < 0 || row >= FRowCount || column >= FColCount)
        throw ERangeError(QStringLiteral("TIntegerGrid: Out of bounds: %1, %2").arg(row).arg(column));
}

qint32 TIntegerGrid::GetValue(int row, int column) const
{
    CheckIndex(row, column);
    return FCells[row][column];
}

void TIntegerGrid::SetValue(int row, int column, qint32 value)
{
    CheckIndex(row, column);
    FCells[row][column] = value;
}

void TIntegerGrid::SetRowCount(int count)
{
    if (count < 0 || count == FRowCount)
        return;
    FRowCount = count;
    // New rows take the current FColCount, so rows and columns can be set in either order; a
    // column count set while there are no rows is remembered for later.
    FCells.resize(count, std::vector<qint32>(FColCount, 0));
}

void TIntegerGrid::SetColCount(int count)
{
    if (count < 0 || count == FColCount)
        return;
    FColCount = count;
    for (auto& row : FCells)
        row.resize(count, 0);
}

Single AspectRatioOffset(int width, int height)
{
    if (width == 0 || height == 0)
        throw Exception(QStringLiteral("Width or height 0 when trying to find aspect ratio."));
    const Single w = static_cast<Single>(width), h = static_cast<Single>(height);
    // For positive sizes the sign gives the orientation: 200 by 100 yields 1, 100 by 200 yields -1
    // and a square yields 0.
    if (width >= height)
        return w / h - 1.0f;
    return 1.0f - h / w;
}

Extended InchesToCm(Extended value)
{
    return value * 2.54L;
}
Extended CmToInches(Extended value)
{
    return value / 2.54L;
}

QRect MoveRectTo(const QRect& rect, int x, int y)
{
    QRect moved(rect);
    moved.moveTo(x, y);
    return moved;
}
