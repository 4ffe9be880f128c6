#pragma once
// Small cells for engine tests: a fixed content size, drawn as a rectangle per part, and a log of the
// parts drawn.

#include "vornreportengine.h"
#include "vornreportpages.h"

#include <QStringList>

class TTestCell : public TVornReportSizeToStaticContentCell
{
public:
    TTestCell(int width, int height, bool splitAcross = false, bool splitDown = false)
        : FContentWidth(width), FContentHeight(height)
    {
        SplitAcross = splitAcross;
        SplitDown = splitDown;
    }
    int GetContentWidth(const TVornReportPosition&) override { return FContentWidth; }
    int GetContentHeight(const TVornReportPosition&) override { return FContentHeight; }
    // "column,row x,y widthxheight +xOffset,+yOffset" per part.
    void DrawPart(TVornReportPosition& at, int xOffset, int height, int width, int yOffset) override
    {
        Parts << QStringLiteral("%1,%2 %3,%4 %5x%6 +%7,+%8")
                     .arg(at.PageColumn)
                     .arg(at.PageRow)
                     .arg(at.X)
                     .arg(at.Y)
                     .arg(width)
                     .arg(height)
                     .arg(xOffset)
                     .arg(yOffset);
        if (width > 0 && height > 0)
            at.Page->Rectangle(at.X, at.Y, width, height);
    }
    QStringList Parts;

private:
    int FContentWidth;
    int FContentHeight;
};
