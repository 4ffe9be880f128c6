#pragma once
// The "Print Preview" window of a report: page buttons, the zoom list, page setup and print. Its
// service (IfCRPreview) takes it from the form cache for one modal preview.

#include "services/ReportServices.h"
#include "uvornform.h"
#include "vornreportpreviewcomponent.h"

#include <QComboBox>
#include <QToolButton>

class TVornReportDrawer;

// The zoom list's items.
QStringList PreviewZoomItems();
// "Whole Page", "Page Width", "Page Height", else the number before the last character as a percentage.
void ApplyPreviewZoom(TVornReportPrintPreview& preview, const QString& item);

// The window both previews share: a tool bar with "Print", "Setup ...", the page buttons, the zoom list
// and "&Close" above the content.
class TPreviewForm : public TVornForm
{
    Q_OBJECT
public:
    explicit TPreviewForm(QWidget* parent = nullptr);

    QComboBox* ZoomCombo;
    QToolButton* btnPrint;
    QToolButton* btnSetup;
    QToolButton* btnFirst;
    QToolButton* btnPrevious;
    QToolButton* btnNext;
    QToolButton* btnLast;
    QToolButton* btnClose;

    virtual void FirstClick() = 0;
    virtual void PreviousClick() = 0;
    virtual void NextClick() = 0;
    virtual void LastClick() = 0;
    virtual void SetupClick() = 0;
    virtual void PrintClick() = 0;
    // An item of the zoom list was chosen.
    virtual void ZoomChosen(const QString& item) = 0;

protected:
    // The content below the tool bar, filling the window.
    void SetContent(QWidget* content);
};

class TfCRPreview : public TPreviewForm
{
    Q_OBJECT
public:
    explicit TfCRPreview(QWidget* parent = nullptr);

    // Set by the opener before ShowPreview.
    QWidget* Owner = nullptr;
    bool ReversePrinting = false;
    TBuildPrinterReport Rebuild;

    // Shows the drawer's first page as a whole page, modally; answers the modal result.
    int ShowPreview(IVornReportPrinterDrawer& drawer, TVornReportDocument& document, bool printCompatibility,
                    TPageSetup& pageSetup, TVornReportStyle& style, TPrintDialog& printDialog);

    TCRPreview* Previewer;

    void FirstClick() override;
    void PreviousClick() override;
    void NextClick() override;
    void LastClick() override;
    // Runs the page-setup dialog and builds the report again when confirmed.
    void SetupClick() override;
    void PrintClick() override;
    void ZoomChosen(const QString& item) override { ApplyPreviewZoom(Preview(), item); }
    // Lets the owner build its report again, lays it out for the page setup and shows it.
    void RebuildReport();

private:
    TVornReportPrintPreview& Preview() const { return *Previewer->GetPreview(); }
    // The engine's drawer behind the interface; none for another.
    static TVornReportDrawer* EngineDrawer(IVornReportPrinterDrawer* drawer);

    IVornReportPrinterDrawer* FDrawer = nullptr;
    TVornReportDocument* FDocument = nullptr;
    TVornReportStyle* FStyle = nullptr;
    TPageSetup* FPageSetup = nullptr;
    TPrintDialog* FPrintDialog = nullptr;
    bool FPrintCompatibility = false;
};

// The service the record windows preview through.
class TCRPreviewService : public IfCRPreview
{
public:
    int ShowPreview(QWidget* owner, bool reversePrinting, const TBuildPrinterReport& rebuild,
                    IVornReportPrinterDrawer& drawer, TVornReportDocument& document, bool printCompatibility,
                    TPageSetup& pageSetup, TVornReportStyle& style, TPrintDialog& printDialog) override;
};

// Puts the preview service in the registry.
void RegisterReportPreviewServices();
