#pragma once
// Fakes of the report engine's services (src/shell/services/ReportServices.h): a printer drawer of a
// given number of pages and a preview window, both recording what they were asked. Documents and
// styles are opaque to the shell, so any address stands for one.

#include "services/ReportServices.h"
#include "services/ServiceRegistry.h"

#include <QStringList>
#include <QWidget>

inline QString OrientationName(TPrinterOrientation orientation)
{
    return orientation == TPrinterOrientation::poLandscape ? QStringLiteral("landscape")
                                                           : QStringLiteral("portrait");
}

template <class T> T* FakeReportObject(int& tag)
{
    return reinterpret_cast<T*>(&tag);
}

class TFakePrinterDrawer : public IVornReportPrinterDrawer
{
public:
    explicit TFakePrinterDrawer(int pages = 5) : Pages(pages) {}

    int Pages;
    bool Prepared = false;
    // "Prepare <orientation> <left margin>" and "Print <first>-<last> copies <n> collate <0/1> reverse <0/1>
    // separate <0/1>".
    QStringList Calls;
    TVornReportDocument* LastDocument = nullptr;

    int GetPageCount() const override { return Prepared ? Pages : 0; }
    void PrepareForPrinter(TVornReportDocument& document, TVornReportStyle&, const TPageSetup& pageSetup,
                           TPrintDialog& printer) override
    {
        Prepared = true;
        LastDocument = &document;
        Calls << QStringLiteral("Prepare %1 %2")
                     .arg(OrientationName(printer.GetOrientation()))
                     .arg(pageSetup.MarginLeft);
    }
    void Print(bool separateJobs, int firstPage, int lastPage, int copies, bool collate,
               bool reverse) override
    {
        Calls << QStringLiteral("Print %1-%2 copies %3 collate %4 reverse %5 separate %6")
                     .arg(firstPage)
                     .arg(lastPage)
                     .arg(copies)
                     .arg(int(collate))
                     .arg(int(reverse))
                     .arg(int(separateJobs));
    }
};

class TFakeCRPreview : public IfCRPreview
{
public:
    QStringList Calls;
    // Run while the preview is open, as the user would press "Setup ..." (the rebuild) or print.
    std::function<void(const TBuildPrinterReport& rebuild, TPageSetup& pageSetup)> OnShow;
    int Result = 2;

    int ShowPreview(QWidget* owner, bool reversePrinting, const TBuildPrinterReport& rebuild,
                    IVornReportPrinterDrawer& drawer, TVornReportDocument&, bool printCompatibility,
                    TPageSetup& pageSetup, TVornReportStyle&, TPrintDialog& printDialog) override
    {
        Calls << QStringLiteral("ShowPreview pages %1 reverse %2 compatibility %3 %4 owner %5")
                     .arg(drawer.GetPageCount())
                     .arg(int(reversePrinting))
                     .arg(int(printCompatibility))
                     .arg(OrientationName(printDialog.GetOrientation()))
                     .arg(owner ? owner->objectName() : QStringLiteral("none"));
        if (OnShow)
            OnShow(rebuild, pageSetup);
        return Result;
    }
};
