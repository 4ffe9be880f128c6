#pragma once
// The "Print Preview" window of a printout drawn on the page printer by its owner (the data sheet):
// the same buttons and zoom list as the report preview, print and printer setup.

#include "sxpageprinter.h"
#include "uvornform.h"

#include <QComboBox>
#include <QToolButton>

#include <functional>

class QObject;

// Draws the printout on the page printer, between its BeginDoc and EndDoc.
using TPagePrinterDrawing = std::function<void(QObject* data, TPagePrinter& printer)>;

class TPrintPreviewFrm : public TVornForm
{
    Q_OBJECT
public:
    explicit TPrintPreviewFrm(QWidget* parent = nullptr);

    // Renders the printout, shows page 1 as a whole page, modally; answers the modal result.
    int ShowPreview(TPagePrinterDrawing drawing, QObject* data);
    // Clears the page printer and draws the printout again.
    void Render();
    void ApplyZoom();

    void FirstClick();
    void PreviousClick();
    void NextClick();
    void LastClick();
    void PrintClick();
    void SetupClick();

    TPagePrinter* PagePrinter;
    QComboBox* ZoomCombo;
    QToolButton* btnPrint;
    QToolButton* btnSetup;
    QToolButton* btnFirst;
    QToolButton* btnPrevious;
    QToolButton* btnNext;
    QToolButton* btnLast;
    QToolButton* btnClose;
    // What the print dialog and the printer-setup dialog edit.
    TPrintChoices PrintDlg;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    TPagePrinterDrawing FDrawing;
    QObject* FData = nullptr;
};
