#pragma once
// The per-user audit report of a period: how many records and new patients the user's patient-details
// file holds for it, the workplaces that recur among the patients, and the audit figures the records
// server answered for those records and patients, one table per category.

#include "VornMath.h"
#include "ucreatesentrypatientreport.h"

#include <QImage>

#include <memory>

class TIntegerListReadOnly;
class TInternetPersonalDetailsList;
class TXmlDocument;
class TXmlNode;

class TSentryUserStyle : public TReportStyle
{
public:
    int GetStyleCount() const override { return TReportStyle::GetStyleCount() + 4; }
    void Setup(int dpi) override;
};

namespace SentryReport
{
// "Record Details" (any case) among the elements named "category" (any case), depth first from the
// root in document order; none when there is no such element.
TXmlNode* FindRecordDetailsCategory(const TXmlDocument& document);
// The value of a data item: "No data entered" without a denominator, a mean "%.1f" for the type
// "average", else "n of d (p%)".
QString DataItemValue(const TXmlNode& item);
// The workplaces that more than one patient's records of the period name, with the number of those
// patients, most first; the records are sorted by server patient id.
QList<QPair<QString, int>> CommonWorkplaces(TInternetPersonalDetailsList& records, TDateTime start,
                                            TDateTime end);
// Start <= date < end.
bool InPeriod(TDateTime date, TDateTime start, TDateTime end);
// The server record ids of the records that start in the period, in list order.
QList<qint32> RecordIDsInRange(const TInternetPersonalDetailsList& records, TDateTime start, TDateTime end);
// The server patient ids of the patients whose earliest record starts in the period, by id; the records
// are sorted by server patient id.
QList<qint32> NewPatientIDs(TInternetPersonalDetailsList& records, TDateTime start, TDateTime end);
} // namespace SentryReport

class TSentryUserReport
{
public:
    TSentryUserReport();
    virtual ~TSentryUserReport();
    TSentryUserReport(const TSentryUserReport&) = delete;
    TSentryUserReport& operator=(const TSentryUserReport&) = delete;

    virtual std::unique_ptr<TVornReportDrawer> CreateDrawer(const TReferenceDevice& device) = 0;
    // A new drawer and document. Everything is borrowed and must outlive the document; the records are
    // sorted. When not ok, only the portrait command and the message that nothing is available.
    virtual void Build(bool ok, const TXmlDocument* auditDocument, const TReferenceDevice& device,
                       TDateTime endDate, TDateTime startDate, TInternetPersonalDetailsList* records,
                       const TIntegerListReadOnly* newPatientIDs,
                       const TIntegerListReadOnly* recordIDsInRange);
    virtual void LayOut();
    void Clear();

    TVornReportDocument& GetDocument() { return FDocument; }
    TSentryUserStyle& GetStyle() { return FStyle; }
    TVornReportDrawer* GetDrawer() const { return FDrawer.get(); }
    // Records per new patient of the last build.
    const TIntegerMaxMinMeanTotalSDReadOnly& GetStatistics() const { return *FStatistics.GetReadOnly(); }

protected:
    QString PeriodText() const;
    void CountRecordsPerNewPatient();
    void AddRecordsDetails();
    void AddCommonWorkplaces();
    void AddCategories();

    TSentryUserStyle FStyle;
    TVornReportDocument FDocument;
    std::unique_ptr<TVornReportDrawer> FDrawer;
    QImage FLogo;
    TIntegerMaxMinMeanTotalSDContainer FStatistics;
    TDateTime FStartDate = 0;
    TDateTime FEndDate = 0;
    const TXmlDocument* FAuditDocument = nullptr;
    TInternetPersonalDetailsList* FRecords = nullptr;
    const TIntegerListReadOnly* FNewPatientIDs = nullptr;
    const TIntegerListReadOnly* FRecordIDsInRange = nullptr;
};

class TSentryUserScreenReport : public TSentryUserReport
{
public:
    // Screen pages of 700 x 700 until the measuring pass sizes them.
    std::unique_ptr<TVornReportDrawer> CreateDrawer(const TReferenceDevice& device) override;
    void Draw();
};

class TSentryUserPrinterReport : public TSentryUserReport
{
public:
    std::unique_ptr<TVornReportDrawer> CreateDrawer(const TReferenceDevice& device) override;
    TVornReportPrinterDrawer* GetPrinterDrawer() const;
};
