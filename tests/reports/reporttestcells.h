#pragma once
// Small cells and a drawer for engine tests: a fixed content size, drawn as a rectangle per part, with a
// log of the parts drawn; printer pages of a fixed body size with the fake text measurer.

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

// Printer pages of a fixed body size (no margins, header or footer), fake metrics.
class TTestPrinterDrawer : public TVornReportDrawer
{
public:
    explicit TTestPrinterDrawer(int width = 1000, int height = 1000, int dpi = 96)
        : FWidth(width), FHeight(height), FDevice(TestReferenceDevice(dpi))
    {
    }
    std::unique_ptr<TVornReportPage> CreatePage(int, int) override
    {
        TVornReportPrinterPageGeometry g;
        g.PaperWidth = FWidth;
        g.PaperHeight = FHeight;
        return std::make_unique<TVornReportPrinterPage>(GetWatermarks(), IsFinalPass(), FDevice, g);
    }
    const TReferenceDevice& GetReferenceDevice() const override { return FDevice; }
    bool PageGrowsAcross() const override { return false; }
    bool PageGrowsDown() const override { return false; }
    TVornReportPosition StartPosition()
    {
        TVornReportPosition p;
        p.Drawer = this;
        p.Page = GetActivePage(0, 0);
        return p;
    }

private:
    int FWidth;
    int FHeight;
    TReferenceDevice FDevice;
};

// "class: message" of what the action raises.
template <class F> QString RaisedMessage(F action)
{
    try {
        action();
    } catch (const Exception& e) {
        return e.ClassName() + ": " + e.Message();
    }
    return "nothing raised";
}
