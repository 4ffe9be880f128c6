#pragma once
// Small routines shared by the user interface, reports and graphs (the parts that need no widgets).

#include "sxmath.h"

#include <QRect>
#include <QtGlobal>
#include <vector>

class TIntegerGrid
{
public:
    // Raise ERangeError for an index outside the grid.
    qint32 GetValue(int row, int column) const;
    void SetValue(int row, int column, qint32 value);

    int GetRowCount() const { return FRowCount; }
    int GetColCount() const { return FColCount; }
    // A negative or unchanged count is ignored; cells that remain keep their values, new cells are 0.
    void SetRowCount(int count);
    void SetColCount(int count);

private:
    void CheckIndex(int row, int column) const;

    std::vector<std::vector<qint32>> FCells; // [row][column]
    int FRowCount = 0;
    int FColCount = 0;
};

inline int BooleanToInt(bool value)
{
    return value ? 1 : 0;
}
inline bool IntToBoolean(int value)
{
    return value != 0;
}

// width / height - 1 when width >= height, else 1 - height / width, in single precision.
Single AspectRatioOffset(int width, int height);

Extended InchesToCm(Extended value);
Extended CmToInches(Extended value);

QRect MoveRectTo(const QRect& rect, int x, int y);
