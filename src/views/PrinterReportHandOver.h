#pragma once
// How a report window hands its printed report over: to the page-setup hook; to the window's print or
// preview, emptied afterwards.

#include "uVornMDIChild.h"

using TPrinterReportOutput = void (TVornMDIChild::*)(IVornReportPrinterDrawer*, TVornReportDocument*,
                                                     TVornReportStyle*);

template <class TReport>
void HandOverPrinterReport(TReport& report, TVornReportDocument*& document, IVornReportPrinterDrawer*& drawer,
                           TVornReportStyle*& style)
{
    document = &report.GetDocument();
    drawer = report.GetPrinterDrawer();
    style = &report.GetStyle();
}

template <class TReport>
void OutputPrinterReport(TVornMDIChild& window, TReport& report, TPrinterReportOutput output)
{
    (window.*output)(report.GetPrinterDrawer(), &report.GetDocument(), &report.GetStyle());
    report.Clear();
}
