#pragma once
// The "Print Preview" window of a printout drawn on the page printer by its owner (the data sheet):
// the same buttons and zoom list as the report preview, print and printer setup.

#include "sxpageprinter.h"
#include "ufCRPreview.h"

#include <functional>

class QObject;

// Draws the printout on the page printer, between its BeginDoc and EndDoc.
using TPagePrinterDrawing = std::function<void(QObject* data, TPagePrinter& printer)>;

class TPrintPreviewFrm : public TPreviewForm
{
    Q_OBJECT
public:
    explicit TPrintPreviewFrm(QWidget* parent = nullptr);

    // Renders the printout, shows page 1 as a whole page, modally; answers the modal result.
    int ShowPreview(TPagePrinterDrawing drawing, QObject* data);
    // Clears the page printer and draws the printout again.
    void Render();
    void ApplyZoom();

    void FirstClick() override;
    void PreviousClick() override;
    void NextClick() override;
    void LastClick() override;
    void PrintClick() override;
    // Runs the printer-setup dialog only.
    void SetupClick() override;
    void ZoomChosen(const QString&) override { ApplyZoom(); }

    TPagePrinter* PagePrinter;
    // What the print dialog and the printer-setup dialog edit.
    TPrintChoices PrintDlg;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    TPagePrinterDrawing FDrawing;
    QObject* FData = nullptr;
};
