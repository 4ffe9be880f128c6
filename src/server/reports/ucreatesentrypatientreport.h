#pragma once
// The per-patient audit report: the patient's identifying details from the patient-details file and the
// clinical answers, audit visits, jobs and causative agents kept on the records server, as four framed
// tables on a screen page or printed pages. Also the table conventions and the logo that the per-user
// audit report shares.

#include "uCreateSerixReport.h"
#include "vornreportengine.h"
#include "vornreportprinterdrawer.h"
#include "vornreporttables.h"

#include <QImage>

#include <memory>

class TAnonymousPatientDetailsReadOnly;
class TInternetPersonalDetails;

// The light blue of the fields that mark a missing value: red 136, green 192, blue 255.
inline constexpr TColor clSentryLightBlue = RGBToColor(136, 192, 255);

// Style 17 and 18 with room around the cells, style 21 as black rules two tenths of a millimetre thick,
// and three styles from `first` on: a centred and a left light-blue field (an unanswered box, a missing
// value) and a plain centred box.
void SetupSentryStyles(TReportStyle& style, int dpi, int first);

class TSentryPatientStyle : public TReportStyle
{
public:
    int GetStyleCount() const override { return TReportStyle::GetStyleCount() + 3; }
    void Setup(int dpi) override;
};

namespace SentryReport
{
using TCell = std::unique_ptr<TVornReportTableFormerCell>;

template <class... Cells> std::vector<TCell> Row(Cells&&... cells)
{
    std::vector<TCell> row;
    (row.push_back(std::forward<Cells>(cells)), ...);
    return row;
}
// The room above every section but the first.
void AddSectionSpacing(TVornReportDocument& document);

// A single line of text; style -1 is unstyled (it draws in the style the cell before it left).
TCell Label(const QString& text, int style, int columnSpan = 1, int rowSpan = 1);
// A paragraph 100 wide of the size type.
TCell Paragraph(const QString& text, int style, quint8 widthType, int columnSpan = 1);
// Room and nothing in it.
TCell Spacer(qint32 width, quint8 widthType, qint32 height, quint8 heightType, int style = -1,
             bool rowSpanFollowsRows = false);
// "[X]" when the value is the column's code, else "[ ]".
QString Box(int value, int code);
// Rule row first, split as the former says.
void StartTable(TVornReportTableFormer& former, int columns, bool splitDown);
// A rule row under the last row and a rule column on each side.
void CloseTable(TVornReportTableFormer& former);
void SetColumnFlags(TVornReportTableFormer& former, std::initializer_list<int> columns);
// The program's logo and "Serix Audit Scheme" under it, as one table cell. The logo is borrowed.
std::unique_ptr<TVornReportCell> LogoTable(const QImage* logo);
// The logo of the program's resources; a null image when it cannot be read.
QImage LoadLogo();
// A date is missing when it is 0, 3000-01-01 or 1900-01-01.
bool IsMissingDate(TDateTime date);
} // namespace SentryReport

class TSentryPatientReport
{
public:
    TSentryPatientReport();
    virtual ~TSentryPatientReport();
    TSentryPatientReport(const TSentryPatientReport&) = delete;
    TSentryPatientReport& operator=(const TSentryPatientReport&) = delete;

    virtual std::unique_ptr<TVornReportDrawer> CreateDrawer(const TReferenceDevice& device) = 0;
    // A new drawer for the device and a new document of the details (both borrowed; when not loaded, only
    // the portrait command and the message that nothing is available).
    virtual void Build(bool loaded, const TInternetPersonalDetails* personal, const TReferenceDevice& device,
                       const TAnonymousPatientDetailsReadOnly* anonymous);
    // Empties the document.
    void Clear();

    TVornReportDocument& GetDocument() { return FDocument; }
    TSentryPatientStyle& GetStyle() { return FStyle; }
    // Null before the first build.
    TVornReportDrawer* GetDrawer() const { return FDrawer.get(); }
    const QImage& GetLogo() const { return FLogo; }

protected:
    void AddPatientDetails();
    void AddClinicalData();
    void AddAudit();
    void AddWorkplace();

    TSentryPatientStyle FStyle;
    TVornReportDocument FDocument;
    std::unique_ptr<TVornReportDrawer> FDrawer;
    QImage FLogo;
    const TInternetPersonalDetails* FPersonal = nullptr;
    const TAnonymousPatientDetailsReadOnly* FAnonymous = nullptr;
};

class TSentryPatientScreenReport : public TSentryPatientReport
{
public:
    // Screen pages of 500 x 500 until the measuring pass sizes them.
    std::unique_ptr<TVornReportDrawer> CreateDrawer(const TReferenceDevice& device) override;
    // The measuring pass, then the final one.
    void Draw();
};

class TSentryPatientPrinterReport : public TSentryPatientReport
{
public:
    // A printer drawer (the device is not used) that draws bitmaps at their size on the screen.
    std::unique_ptr<TVornReportDrawer> CreateDrawer(const TReferenceDevice& device) override;
    // Null before the first build.
    TVornReportPrinterDrawer* GetPrinterDrawer() const;
};

// Bitmaps keep their size on the screen when printed.
std::unique_ptr<TVornReportPrinterDrawer> MakeSentryPrinterDrawer();
