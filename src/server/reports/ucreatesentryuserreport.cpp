/*
 * Lays out one user's audit report for a period, combining figures counted from the local patient
 * records with figures read from the server's XML answer. Build empties the document, makes a new
 * drawer, stores the borrowed inputs and calls LayOut, which appends the records table, the
 * recurring workplaces and a table for each remaining category. The counting helpers that group by
 * server patient id sort the caller's list in place before walking it. Drawing is a separate,
 * later step: the screen report does it in Draw, while the printer report hands out its drawer.
 */
#include "ucreatesentryuserreport.h"

#include "SerixConstants.h"
#include "internetpersonaldetails.h"
#include "personaldetailsfile.h"
#include "sxformat.h"
#include "sxstrings.h"
#include "vornlists.h"
#include "vornreportcommands.h"
#include "vornreportdrawingobjects.h"
#include "vornreportprinterdrawer.h"
#include "vorntypedlists.h"
#include "xmldocument.h"

#include <algorithm>
#include <functional>

void TSentryUserStyle::Setup(int dpi)
{
    TReportStyle::Setup(dpi);
    // The new styles are numbered from the count of the base styles, so those must be set up
    // first. The first new index is the hint style, which Note requests as the fixed number 28; a
    // change in the number of base styles breaks that link. SetupSentryStyles fills the three
    // indices after it, 29 to 31 when the hint style is 28.
    const int hint = GetCount();
    AddStyles(4);
    SetupSentryStyles(*this, dpi, hint + 1);
    SetStyleFont(hint, dpi, QStringLiteral("Arial"), 10, fsItalic, 1, raLeft, clSentryLightBlue);
    // Spacings: top, bottom, left, right.
    SetStyleSpacings(hint, 9, 14, 40, 20, false, false, false, false);
    SetStylePen(hint, clWhite, 1, Qt::NoPen);
    SetStyleBrush(hint, nullptr, clWhite, Qt::NoBrush);
    SetStyleSizes(hint, 100, cmtPercentOfColumnShare, 100, cmtPercentOfColumnShare);
    SetStyleCellFlags(hint, tcfStretchWidth | tcfFillSpacings | tcfClearBrushContent);
}

namespace SentryReport
{
TXmlNode* FindRecordDetailsCategory(const TXmlDocument& document)
{
    // A node is tested before its children, so the root itself can match, and the search stops at
    // the first hit. The lambda is held in a std::function because it has to call itself by name.
    std::function<TXmlNode*(TXmlNode*)> search = [&](TXmlNode* node) -> TXmlNode* {
        if (node->GetName().compare(QLatin1String("category"), Qt::CaseInsensitive) == 0 &&
            node->GetAttribute(QStringLiteral("name"))
                    .compare(QLatin1String("Record Details"), Qt::CaseInsensitive) == 0)
            return node;
        for (int i = 0; i < node->GetNodeCount(); ++i)
            if (TXmlNode* found = search(node->GetNode(i)))
                return found;
        return nullptr;
    };
    return document.GetRoot() ? search(document.GetRoot()) : nullptr;
}

// Both attributes must parse as integers or both become 0, so a numerator that is not a number
// reports no data even beside a denominator of 5. With 7 and 9 the ratio is 0.778 and the text is
// "7 of 9 (78%)"; with 7 and 2 and the type "average" it is "3.5".
QString DataItemValue(const TXmlNode& item)
{
    bool numeratorOk = false;
    bool denominatorOk = false;
    qint64 numerator = item.GetAttribute(QStringLiteral("numerator")).trimmed().toInt(&numeratorOk);
    qint64 denominator = item.GetAttribute(QStringLiteral("denominator")).trimmed().toInt(&denominatorOk);
    if (!numeratorOk || !denominatorOk)
        numerator = denominator = 0;
    // This test also keeps a zero divisor out of the division below.
    if (denominator == 0)
        return QStringLiteral("No data entered");
    const double ratio = double(numerator) / double(denominator);
    if (item.GetAttribute(QStringLiteral("datatype")) == QLatin1String("average"))
        return Format(QStringLiteral("%.1f"), {ratio});
    return Format(QStringLiteral("%d of %d (%.0f%%)"), {numerator, denominator, 100 * ratio});
}

namespace
{
// Calls the step with the first index and the end of every run of one server patient.
template <class Step> void ForEachPatientRun(const TInternetPersonalDetailsList& records, Step step)
{
    // The list must already be sorted by patient id; otherwise one patient's records fall into
    // several runs and the patient is counted more than once. Ids 4, 4, 9 give the steps (0, 2)
    // and (2, 3), and an empty list gives none.
    const int count = records.GetCount();
    int first = 0;
    for (int i = 1; i <= count; ++i) {
        // The end of the list closes the last run, and testing it first keeps GetItem from being
        // asked for an index past the end.
        if (i == count ||
            records.GetItem(i)->GetInternetPatientID() != records.GetItem(first)->GetInternetPatientID()) {
            step(first, i);
            first = i;
        }
    }
}
} // namespace

// Each patient's run first gathers its distinct workplaces and then adds one to the tally of each,
// so a patient with five records from one mill counts once. Names are trimmed and compared without
// regard to case, and the spelling met first is kept. If patient 4 has "Mill" and "mill" and
// patient 9 has "MILL", the result is "Mill" with 2.
QList<QPair<QString, int>> CommonWorkplaces(TInternetPersonalDetailsList& records, TDateTime start,
                                            TDateTime end)
{
    records.Sort();
    TVornStringListContainer counted;
    TVornStringList& result = *counted.GetEditable();
    ForEachPatientRun(records, [&](int first, int last) {
        QStringList gathered;
        for (int i = first; i < last; ++i) {
            const TInternetPersonalDetails& record = *records.GetItem(i);
            if (!InPeriod(record.GetStartDate(), start, end))
                continue;
            const QString workplace = Trim(record.GetWorkplace());
            // Blank and "unknown" entries would otherwise group unrelated patients under one
            // workplace.
            if (workplace.isEmpty() || workplace.toLower() == QLatin1String("unknown"))
                continue;
            if (!gathered.contains(workplace, Qt::CaseInsensitive))
                gathered << workplace;
        }
        for (const QString& workplace : gathered) {
            int index = -1;
            for (int i = 0; i < result.GetCount(); ++i)
                if (result.GetString(i).compare(workplace, Qt::CaseInsensitive) == 0) {
                    index = i;
                    break;
                }
            // The tally lives in the entry's object slot, which is why the starting value of 1 is
            // cast to a pointer and afterwards read and raised as an integer.
            if (index >= 0)
                result.SetInteger(index, result.GetInteger(index) + 1);
            else
                result.AddObject(workplace, reinterpret_cast<void*>(qintptr(1)));
        }
    });
    // Workplaces of a single patient are dropped from the end backwards, so that a deletion does
    // not shift the entries still to be tested.
    for (int i = result.GetCount() - 1; i >= 0; --i)
        if (result.GetInteger(i) == 1)
            result.Delete(i);
    result.SortByObjectDescending();
    QList<QPair<QString, int>> common;
    for (int i = 0; i < result.GetCount(); ++i)
        common.append({result.GetString(i), result.GetInteger(i)});
    return common;
}

// The end is excluded so that a date on the boundary of two adjoining periods belongs to the later
// one alone. A start equal to or after the end matches nothing.
bool InPeriod(TDateTime date, TDateTime start, TDateTime end)
{
    return start <= date && date < end;
}

QList<qint32> RecordIDsInRange(const TInternetPersonalDetailsList& records, TDateTime start, TDateTime end)
{
    // Each record is judged by its own start date, so the list needs no sorting here and stays
    // const.
    QList<qint32> ids;
    for (int i = 0; i < records.GetCount(); ++i)
        if (InPeriod(records.GetItem(i)->GetStartDate(), start, end))
            ids.append(records.GetItem(i)->GetInternetRecordID());
    return ids;
}

QList<qint32> NewPatientIDs(TInternetPersonalDetailsList& records, TDateTime start, TDateTime end)
{
    records.Sort();
    QList<qint32> ids;
    ForEachPatientRun(records, [&](int first, int last) {
        // The minimum is taken over the patient's whole run, not just over the period: a patient
        // with records from December 2019 and March 2020 is not new in a period that starts in
        // January 2020. The starting value is a far future date, so that an ordinary date replaces
        // it.
        TDateTime earliest = EncodeDate(3000, 1, 1);
        for (int i = first; i < last; ++i)
            earliest = std::min(earliest, records.GetItem(i)->GetStartDate());
        if (InPeriod(earliest, start, end))
            ids.append(records.GetItem(first)->GetInternetPatientID());
    });
    return ids;
}
} // namespace SentryReport

using namespace SentryReport;

namespace
{
// A note in style 28 across the first two columns.
TCell Note(const QString& text, quint8 widthType)
{
    // The cell covers two columns, so the rest of the row is filled with nullptr up to the table's
    // column count.
    return Paragraph(text, 28, widthType, 2);
}

// The data items of a category's "datas": the title in the given cell, the value beside it, and a row of
// its hint when it has one.
void AddDataItems(TVornReportTableFormer& former, const TXmlNode* category,
                  const std::function<TCell(const QString&)>& title,
                  const std::function<TCell(const QString&)>& value)
{
    // A null category, or one without "datas", adds no rows, so the result of a search can be
    // passed in unchecked.
    const TXmlNode* datas = category ? category->FindNode("datas") : nullptr;
    if (!datas)
        return;
    const int columns = former.GetColumnCount();
    for (int i = 0; i < datas->GetNodeCount(); ++i) {
        const TXmlNode& item = *datas->GetNode(i);
        std::vector<TCell> row =
            Row(title(item.GetAttribute(QStringLiteral("title"))), value(DataItemValue(item)));
        // The records table has three columns and the category tables have two, so a title and a
        // value are followed by one nullptr in the first and by none in the second.
        while (int(row.size()) < columns)
            row.push_back(nullptr);
        former.AddRow(std::move(row));
        if (item.HasAttribute(QStringLiteral("hint"))) {
            std::vector<TCell> hint = Row(Note(item.GetAttribute(QStringLiteral("hint")), cmtStyle));
            while (int(hint.size()) < columns)
                hint.push_back(nullptr);
            former.AddRow(std::move(hint));
        }
    }
}
} // namespace

TSentryUserReport::TSentryUserReport() = default;

TSentryUserReport::~TSentryUserReport()
{
    // The drawer goes while the logo is still alive; by declaration order alone the logo would be
    // destroyed before it.
    FDrawer.reset();
}

void TSentryUserReport::Clear()
{
    FDocument.Clear();
}

QString TSentryUserReport::PeriodText() const
{
    return DateToText(FStartDate) + QStringLiteral(" to ") + DateToText(FEndDate);
}

// The end date comes before the start date, and both have the same type, so a swapped call
// compiles and gives an inverted period in which InPeriod finds no date.
void TSentryUserReport::Build(bool ok, const TXmlDocument* auditDocument, const TReferenceDevice& device,
                              TDateTime endDate, TDateTime startDate, TInternetPersonalDetailsList* records,
                              const TIntegerListReadOnly* newPatientIDs,
                              const TIntegerListReadOnly* recordIDsInRange)
{
    FDocument.Clear();
    // The old drawer is destroyed before CreateDrawer runs; the assignment alone would let both
    // exist for a moment.
    FDrawer.reset();
    FDrawer = CreateDrawer(device);
    if (!ok || !auditDocument || !records || !newPatientIDs || !recordIDsInRange) {
        AddOrientationCommand(FDocument, false);
        AddParagraph(FDocument, QStringLiteral("No audit details available at the moment."), 100,
                     cmtPercentOfRemainingWidth, 0, 0, true, true);
        return;
    }
    // LayOut and the methods under it take their inputs from these members, so they are set before
    // it is called.
    FAuditDocument = auditDocument;
    FEndDate = endDate;
    FStartDate = startDate;
    FRecords = records;
    FNewPatientIDs = newPatientIDs;
    FRecordIDsInRange = recordIDsInRange;
    LayOut();
}

void TSentryUserReport::LayOut()
{
    AddRecordsDetails();
    AddSectionSpacing(FDocument);
    AddCommonWorkplaces();
    AddCategories();
}

// Adds the length of the run of each patient in the new-patient list, so a run from index 3 up to
// 7 adds 4. The records are not filtered by date here. Reset drops the figures of an earlier
// build, and Finalise closes the series before the mean is read.
void TSentryUserReport::CountRecordsPerNewPatient()
{
    FRecords->Sort();
    TIntegerMaxMinMeanTotalSD& statistics = *FStatistics.GetEditable();
    statistics.Reset();
    ForEachPatientRun(*FRecords, [&](int first, int last) {
        if (FNewPatientIDs->IndexOfValue(FRecords->GetItem(first)->GetInternetPatientID()) >= 0)
            statistics.Add(last - first);
    });
    statistics.Finalise();
}

void TSentryUserReport::AddRecordsDetails()
{
    CountRecordsPerNewPatient();
    // The logo cell borrows the image, so it is kept in a member; a local image would be gone by
    // the time the document is drawn.
    FLogo = LoadLogo();
    const QString period = PeriodText();
    const TIntegerMaxMinMeanTotalSDReadOnly& statistics = GetStatistics();
    TVornReportTableFormer former;
    StartTable(former, 3, false);
    former.AddRow(Row(
        Paragraph(QStringLiteral("Serix Audit Report for ") + period, 18, cmtPercentOfRoomRightOfTable, 2),
        nullptr, MakeTableFormerCell(LogoTable(&FLogo), -1, 1, 0, nullptr, 0, false, true)));
    former.AddRow(Row(
        Label(QStringLiteral("No personal details are ever sent to, or stored on, the Serix Server."), 28, 2),
        nullptr, nullptr));
    former.AddRow(
        Row(Note(QStringLiteral("This report is showing details for all the records and patients in "
                                "your patient details file (") +
                     PersonalDetailsFileName() + QStringLiteral(")"),
                 cmtPercentOfRoomRightOfTable),
            nullptr, nullptr));
    former.AddRow(Row(Label(QStringLiteral("Records Details"), 18, 3), nullptr, nullptr));
    auto figure = [&](const QString& title, const QString& value, const QString& note) {
        // A single line: on a printed page the notes spanning both columns take all the room right of
        // the table, and a paragraph sized by that room would be squeezed to nothing in the first column.
        former.AddRow(Row(Label(title, 17), Label(value, -1), nullptr));
        former.AddRow(Row(Note(note, cmtPercentOfRoomRightOfTable), nullptr, nullptr));
    };
    figure(QStringLiteral("Number of Records"), QString::number(FRecordIDsInRange->GetCount()),
           QStringLiteral("This is the number of records that start from ") + period);
    // This count comes from the statistics, so an id in the new-patient list without any record in
    // the file adds nothing to it.
    figure(QStringLiteral("Number of New Patients"), QString::number(statistics.GetCount()),
           QStringLiteral("This is the number of patients whose earliest record starts from ") + period);
    // Three new patients with 2, 2 and 3 records give "2.33 from 3 patients".
    figure(QStringLiteral("Average Records per New Patient"),
           Format(QStringLiteral("%0.2f from %d patients"), {statistics.GetMean(), statistics.GetCount()}),
           QStringLiteral("This is the number of records (from ") + DateToText(FStartDate) +
               QStringLiteral(" onwards) for each new patient."));
    former.AddRow(
        Row(Note(QStringLiteral("You should generally have more than one record for each patient, to make "
                                "sure that at least one is good quality, to check the efficacy of "
                                "exposure control or relocation, for surveillance and to make marginal "
                                "diagnosis decisions easier."),
                 cmtStyle),
            nullptr, nullptr));
    // The server's own record figures join the local ones in this table. Their titles may wrap
    // within the column's share, while the values stay on a single line.
    AddDataItems(
        former, FindRecordDetailsCategory(*FAuditDocument),
        [](const QString& title) { return Paragraph(title, 17, cmtPercentOfColumnShare); },
        [](const QString& value) { return Label(value, -1); });
    CloseTable(former);
    // CloseTable has put a rule column on each side, so three columns have become five: 0 and 4
    // are the rules and 1 holds the titles. Before that call the same numbers would mean other
    // columns.
    SetColumnFlags(former, {0, 1, 4});
    AddTableObject(QStringLiteral("Records Details"), FDocument, 0, 0, former);
}

void TSentryUserReport::AddCommonWorkplaces()
{
    const QList<QPair<QString, int>> common = CommonWorkplaces(*FRecords, FStartDate, FEndDate);
    // Without a shared workplace the whole table is left out, heading included.
    if (common.isEmpty())
        return;
    TVornReportTableFormer former;
    StartTable(former, 2, true);
    former.AddRow(Row(Label(QStringLiteral("Common Workplaces"), 18, 2), nullptr));
    former.AddRow(Row(Note(QStringLiteral("If you have many patients with positive records from the same "
                                          "workplace it may be worth further investigation."),
                           cmtStyle),
                      nullptr));
    for (const auto& [workplace, count] : common)
        former.AddRow(
            Row(Label(workplace, 17), Paragraph(QString::number(count), 17, cmtPercentOfRoomRightOfTable)));
    CloseTable(former);
    // Here two columns have become four, so the right rule is column 3.
    SetColumnFlags(former, {0, 1, 3});
    AddTableObject(QStringLiteral("Common Workplaces"), FDocument, 0, 0, former);
}

void TSentryUserReport::AddCategories()
{
    const TXmlNode* root = FAuditDocument->GetRoot();
    if (!root)
        return;
    for (int c = 0; c < root->GetNodeCount(); ++c) {
        const TXmlNode* category = root->GetNode(c);
        const QString name = category->GetAttribute(QStringLiteral("name"));
        // The Record Details items already stand in the first table, and an element without
        // children would leave a table with nothing but its heading.
        if (category->GetNodeCount() == 0 || name == QLatin1String("Record Details"))
            continue;
        AddSectionSpacing(FDocument);
        TVornReportTableFormer former;
        StartTable(former, 2, false);
        former.AddRow(Row(Label(name, 18, 2), nullptr));
        if (const TXmlNode* hints = category->FindNode("hints"))
            for (int i = 0; i < hints->GetNodeCount(); ++i)
                former.AddRow(
                    Row(Note(hints->GetNode(i)->GetValue(), cmtPercentOfRoomRightOfTable), nullptr));
        // The reverse of the records table: the titles stay on a single line and the values wrap
        // in the room to the right.
        AddDataItems(
            former, category, [](const QString& title) { return Label(title, 17); },
            [](const QString& value) { return Paragraph(value, 17, cmtPercentOfRoomRightOfTable); });
        CloseTable(former);
        SetColumnFlags(former, {0, 1, 2, 3});
        AddTableObject(name, FDocument, 0, 0, former);
    }
}

std::unique_ptr<TVornReportDrawer> TSentryUserScreenReport::CreateDrawer(const TReferenceDevice& device)
{
    return std::make_unique<TVornReportScreenDrawer>(device, 700, 700);
}

void TSentryUserScreenReport::Draw()
{
    if (!FDrawer)
        return;
    // The measuring pass sizes the pages, so it has to come before the final pass.
    FDrawer->DrawMeasuring(FDocument, FStyle);
    FDrawer->DrawFinal(FDocument, FStyle);
}

std::unique_ptr<TVornReportDrawer> TSentryUserPrinterReport::CreateDrawer(const TReferenceDevice&)
{
    return MakeSentryPrinterDrawer();
}

TVornReportPrinterDrawer* TSentryUserPrinterReport::GetPrinterDrawer() const
{
    // The cast holds because Build fills FDrawer from CreateDrawer, which returns a printer drawer
    // in this class; an override that returns another kind would break it. Null stays null before
    // the first build.
    return static_cast<TVornReportPrinterDrawer*>(FDrawer.get());
}
