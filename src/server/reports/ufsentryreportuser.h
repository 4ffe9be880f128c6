#pragma once
// "Serix Audit Report": the per-user audit report of the period the two pickers give, from the local
// patient-details file and the audit figures of the records server; rebuilt on "Update" or Enter in a
// picker; Copy of the page, printing and preview.

#include "PrinterReportHandOver.h"
#include "services/ServerClientServices.h"
#include "uVornMDIChild.h"
#include "ucreatesentryuserreport.h"
#include "vorntypedlists.h"
#include "xmldocument.h"

#include <memory>

class QDateEdit;
class QPushButton;
class TInternetPersonalDetailsList;
class TMetafile;
class TReportPagePanel;
class TVornPanel;

class TfSentryReportUser : public TVornMDIChild
{
    Q_OBJECT
public:
    // The pickers open on 1 January of the year before today's and of today's year.
    explicit TfSentryReportUser(TVornMDIFrame* frame = nullptr, TDateTime today = Date());
    ~TfSentryReportUser() override;

    // Reads the patient-details file, asks the server for the audit figures of the period and rebuilds
    // the report; a file that is missing or cannot be read leaves the report as it was.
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
    TSentryUserScreenReport& GetScreenReport() { return FScreen; }
    TSentryUserPrinterReport& GetPrinterReport() { return FPrinter; }
    bool GetOk() const { return FOk; }
    const TXmlDocument& GetAuditDocument() const { return FAuditDocument; }
    TDateTime GetStartDate() const;
    TDateTime GetEndDate() const;

    QWidget* pButtons;
    QDateEdit* dtpStartDate;
    QDateEdit* dtpenddate;
    QPushButton* bupdate;
    TReportPagePanel* sbGraph;
    TVornPanel* pnlGraph;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildForPrinter();

    std::unique_ptr<TInternetPersonalDetailsList> FPatients;
    std::unique_ptr<TInternetPersonalDetailsList> FRecords;
    TIntegerListContainer FRecordIDsInRange;
    TIntegerListContainer FNewPatientIDs;
    TXmlDocument FAuditDocument;
    bool FOk = false;
    // After the state they borrow, so that they go first.
    TSentryUserScreenReport FScreen;
    TSentryUserPrinterReport FPrinter;
};

// The window slot of the main window's "Serix Audi&t Center Report".
class TSentryReportUserWindows : public IfSentryReportUser
{
public:
    QWidget* Create() override;
};
