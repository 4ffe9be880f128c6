#pragma once
// The printer side of printing: a print target on a QPrinter (the whole sheet, so the origin is the
// paper's corner) and the Qt print and page-setup dialogs behind the presenters of sxprinting.h.

#include "sxprinting.h"

#include <QPainter>

#include <memory>

class QPrinter;

class TPrinterPrintTarget : public TPrintTarget
{
public:
    // Takes the printer over and puts it in full-page mode.
    explicit TPrinterPrintTarget(std::unique_ptr<QPrinter> printer);
    ~TPrinterPrintTarget() override;

    QPrinter& GetPrinter() { return *FPrinter; }

    TReferenceDevice GetDevice() const override;
    QSize GetPaperSize() const override;
    TPrinterOrientation GetOrientation() const override;
    void SetOrientation(TPrinterOrientation orientation) override;
    int GetCopies() const override;
    void SetCopies(int copies) override;
    // None: the dialog's collation is the caller's to pass on.
    std::optional<bool> GetDeviceCollate() const override;
    // Qt's paged devices take a new layout at every new page.
    bool CanResetDevice() const override { return true; }

    void BeginDoc() override;
    void NewPage() override;
    void ResetDeviceNewPage(TPrinterOrientation orientation) override;
    void EndDoc() override;
    void Abort() override;
    bool IsPrinting() const override;
    TCanvas& GetCanvas() override;

private:
    std::unique_ptr<QPrinter> FPrinter;
    QPainter FPainter;
    std::unique_ptr<TPainterCanvas> FCanvas;
};

// A printer set up from the dialog's answers: printer or PDF file, copies, collation, paper and
// orientation, high resolution.
std::unique_ptr<QPrinter> MakePrinter(const TPrintChoices& choices, const TPageSetup& setup);

// Installs the Qt print dialog, page-setup dialog, default-printer query and the printer target factory.
// The program calls it once at start-up.
void InstallPrintDialogs();
