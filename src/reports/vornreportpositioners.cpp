#include "vornreportpositioners.h"

TVornReportCell::~TVornReportCell() = default;

void TVornReportCell::SetDrawn(int x, int y, int width, int height)
{
    FX = x;
    FY = y;
    FWidth = width;
    FHeight = height;
}

TVornReportWinControlScreenCell::TVornReportWinControlScreenCell(
    std::unique_ptr<IVornReportLiveControl> control)
    : FControl(std::move(control))
{
}

TVornReportWinControlScreenCell::~TVornReportWinControlScreenCell() = default;
