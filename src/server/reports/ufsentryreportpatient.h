#pragma once
// "Sentry Report": the per-patient audit report of the patient-change notifier's current server patient,
// rebuilt whenever the patient or the patient's details change; Copy of the page, printing and preview.

#include "PrinterReportHandOver.h"
#include "services/ServerClientServices.h"
#include "ucreatesentrypatientreport.h"
#include "ucurrentserialspirometryinternetpatientmdi.h"

#include <memory>

class TMetafile;
class TReportPagePanel;
class TVornPanel;

class TfSentryReportPatient : public TfCurrentSerialSpirometryInternetPatientMDI
{
    Q_OBJECT
public:
    explicit TfSentryReportPatient(TVornMDIFrame* frame = nullptr);
    ~TfSentryReportPatient() override;

    void Refresh();
    void BuildPrinterReport(TPageSetup& pageSetup, TVornReportDocument*& document,
                            IVornReportPrinterDrawer*& drawer, TVornReportStyle*& style) override;
    void Print() override;
    void PrintPreview() override;
    bool UpdateAction(QAction* action) override;
    bool ExecuteAction(QAction* action) override;
    // The shown page on the clipboard; nothing without one.
    void Copy();

    std::shared_ptr<TMetafile> GetPageMetafile() const;
    TSentryPatientScreenReport& GetScreenReport() { return FScreen; }
    TSentryPatientPrinterReport& GetPrinterReport() { return FPrinter; }

    TReportPagePanel* sbGraph;
    TVornPanel* pnlGraph;

protected:
    void PatientSwitched() override;
    void PatientDetailsChanged() override;

private:
    void BuildForPrinter();

    TSentryPatientScreenReport FScreen;
    TSentryPatientPrinterReport FPrinter;
};

// The window slot of the main window's "Serix A&udit Patient Report".
class TSentryReportPatientWindows : public IfSentryReportPatient
{
public:
    QWidget* Create() override;
};
