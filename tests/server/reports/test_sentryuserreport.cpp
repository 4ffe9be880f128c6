// The per-user audit report drawn on the fake measurer: the counts of the period from the patient-details
// records, the workplaces that recur, and the server's audit categories.

#include "internetpersonaldetails.h"
#include "reporttestcells.h"
#include "sentrytesting.h"
#include "sxrendertools.h"
#include "ucreatesentryuserreport.h"
#include "vornreportpages.h"
#include "vorntypedlists.h"
#include "xmldocument.h"

#include <gtest/gtest.h>

namespace
{
// One record reduced to the four fields the period counts depend on. Workplace is a UTF-8 literal
// that Fill converts with fromUtf8, so an entry owns nothing and can be copied freely.
struct TRecordEntry {
    qint32 Patient;
    qint32 Record;
    TDateTime Start;
    const char* Workplace;
};

// The period is half-open: a record starting on Start2024 counts, one starting on End2024 does
// not. The end is therefore 1 January 2025 and not 31 December 2024, which would drop records
// starting on that last day. Record 31, starting exactly on End2024, guards this edge.
const TDateTime Start2024 = EncodeDate(2024, 1, 1);
const TDateTime End2024 = EncodeDate(2025, 1, 1);

// Patient 9 sorts last but comes first; 1 started before the period; 3 starts on its end date.
const TRecordEntry Entries[] = {
    {9, 91, EncodeDate(2024, 5, 5), "Docks"},   {1, 11, EncodeDate(2024, 1, 10), " Bakery "},
    {1, 12, EncodeDate(2022, 6, 10), "Mill"},   {2, 21, EncodeDate(2024, 1, 10), "bakery"},
    {2, 22, EncodeDate(2025, 6, 10), "Mill"},   {3, 31, EncodeDate(2025, 1, 1), "Mill"},
    {4, 41, EncodeDate(2024, 3, 1), "docks"},   {4, 42, EncodeDate(2024, 4, 1), "DOCKS"},
    {4, 43, EncodeDate(2024, 2, 1), "UNKNOWN"}, {5, 51, EncodeDate(2024, 7, 1), "Docks"},
    {5, 52, EncodeDate(2024, 8, 1), "Quarry"},  {5, 53, EncodeDate(2024, 9, 1), "  "},
};

// Appends one details object per entry, in the order given, and keeps what the list already holds.
// Each object is made on the heap and moved into the list, so the list takes ownership and details
// must not be used after Add.
void Fill(TInternetPersonalDetailsList& list, std::initializer_list<TRecordEntry> entries)
{
    for (const TRecordEntry& e : entries) {
        auto details = std::make_unique<TInternetPersonalDetails>();
        details->SetInternetPatientID(e.Patient);
        details->SetInternetRecordID(e.Record);
        details->SetStartDate(e.Start);
        details->SetWorkplace(QString::fromUtf8(e.Workplace));
        list.Add(std::move(details));
    }
}

// Loads the shared sample of twelve records. A plain array does not convert to an initializer
// list, so each entry is wrapped in a list of one. The tests below rely on this order and on these
// dates: changing one entry shifts the record ids, the new patients, the average and the workplace
// counts together.
void FillAll(TInternetPersonalDetailsList& list)
{
    for (const TRecordEntry& e : Entries)
        Fill(list, {e});
}

// The order of the categories matters. "record details" stands before "Record Details", so a
// search that ignores case stops at the lower-case one. "Nothing yet" has a denominator of 0,
// which must give a text and not a division, and "Empty" has neither datas nor hints.
const char* AuditXml = R"(<auditdata>
  <category name="record details">
    <datas>
      <data title="Records of four weeks or more" datatype="fraction" numerator="3" denominator="4"
            hint="Longer records are better."/>
      <data title="Readings per day" datatype="average" numerator="3" denominator="4"/>
    </datas>
    <hints><hint>Lower-case hint</hint></hints>
  </category>
  <category name="Clinical Details">
    <datas>
      <data title="Atopy entered" datatype="fraction" numerator="1" denominator="8"/>
      <data title="Nothing yet" datatype="fraction" numerator="2" denominator="0"/>
    </datas>
    <hints><hint>Clinical hint</hint></hints>
  </category>
  <category name="Record Details">
    <datas><data title="Exact name" datatype="fraction" numerator="1" denominator="1"/></datas>
  </category>
  <category name="Empty"/>
</auditdata>)";

// Copies the read-only list into a QList so that a failed EXPECT_EQ compares and prints whole
// lists at once.
QList<qint32> Values(const TIntegerListReadOnly& list)
{
    QList<qint32> values;
    for (int i = 0; i < list.GetCount(); ++i)
        values << list.GetValue(i);
    return values;
}

// Holds the inputs, the report built from them and the texts read back from its page. Members are
// destroyed in reverse order of declaration, so Report goes before the records, id lists and audit
// document whose addresses it was given; keep it declared after them.
struct TUserBuilt {
    TInternetPersonalDetailsList Records;
    TIntegerListContainer NewPatients;
    TIntegerListContainer InRange;
    TXmlDocument Audit;
    TSentryUserScreenReport Report;
    QList<TDrawnText> Texts;
    QStringList Plain;

    // Derives both id lists from Records, builds and draws the report, then collects the texts of
    // its page. A test must fill Records and load Audit first. Call it once per object, because
    // the id lists and Plain are appended to and never cleared.
    void Build(bool ok = true)
    {
        for (qint32 id : SentryReport::NewPatientIDs(Records, Start2024, End2024))
            NewPatients.GetEditable()->Add(id);
        for (qint32 id : SentryReport::RecordIDsInRange(Records, Start2024, End2024))
            InRange.GetEditable()->Add(id);
        // The end date is passed before the start date. Both have the same type, so swapping them
        // would still compile and give a period that is the wrong way round.
        Report.Build(ok, &Audit, TestReferenceDevice(96), End2024, Start2024, &Records,
                     NewPatients.GetReadOnly(), InRange.GetReadOnly());
        Report.Draw();
        // A failed ASSERT returns from Build only, not from the test that called it. Texts and
        // Plain then stay empty, so the checks after the call fail as well. It also keeps
        // GetPage(0) from being asked of a report without pages.
        ASSERT_EQ(Report.GetDrawer()->GetPageCount(), 1);
        Texts = DrawnTexts(*Report.GetDrawer()->GetPage(0)->GetMetafile());
        for (const TDrawnText& t : Texts)
            Plain << t.Text;
    }
};

TEST(SentryUserReport, ValueTextsOfDataItems)
{
    struct TCase {
        const char* attributes;
        const char* value;
    };
    // The type is compared with its case: "Average" falls back to the fraction text, as does a
    // missing type. Halves round up: 3/4 = 0.75 gives 0.8, 1/4 = 0.25 gives 0.3, and 1/8 = 12.5%
    // gives 13%. A numerator of 0 is valid data and gives 0%, whereas a missing or unreadable
    // numerator or a denominator of 0 gives the "No data entered" text.
    const TCase cases[] = {
        {R"(datatype="fraction" numerator="3" denominator="4")", "3 of 4 (75%)"},
        {R"(datatype="average" numerator="3" denominator="4")", "0.8"},
        {R"(datatype="Average" numerator="3" denominator="4")", "3 of 4 (75%)"},
        {R"(numerator="1" denominator="8")", "1 of 8 (13%)"},
        {R"(datatype="average" numerator="1" denominator="4")", "0.3"},
        {R"(datatype="fraction" numerator="2" denominator="0")", "No data entered"},
        {R"(datatype="fraction" numerator="x" denominator="4")", "No data entered"},
        {R"(datatype="fraction" denominator="4")", "No data entered"},
        {R"(datatype="fraction" numerator="0" denominator="5")", "0 of 5 (0%)"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.attributes);
        TXmlDocument document;
        document.LoadFromString(
            QStringLiteral("<data title=\"t\" %1/>").arg(QString::fromUtf8(c.attributes)));
        EXPECT_EQ(SentryReport::DataItemValue(*document.GetRoot()), QString::fromUtf8(c.value));
    }
}

// Records in range: start <= date < end. New patients: the earliest record in the period, the patient
// that sorts last included.
TEST(SentryUserReport, RecordsInRangeAndNewPatients)
{
    TInternetPersonalDetailsList records;
    FillAll(records);
    // The ids come in list order, so 91 stays first. Left out are 12 (2022), 22 (June 2025) and 31
    // (on the end date), which leaves nine of the twelve.
    EXPECT_EQ(SentryReport::RecordIDsInRange(records, Start2024, End2024),
              (QList<qint32>{91, 11, 21, 41, 42, 43, 51, 52, 53}));
    // These ids come sorted by patient, unlike the record ids above. Patient 1 has a record in
    // 2024 but began in 2022, so it is not new; patient 3 begins on the end date and falls
    // outside.
    EXPECT_EQ(SentryReport::NewPatientIDs(records, Start2024, End2024), (QList<qint32>{2, 4, 5, 9}));
}

// Trimmed, "unknown" in any case and blanks skipped, one patient counted once, the first spelling kept,
// a workplace of one patient dropped, most patients first.
TEST(SentryUserReport, CommonWorkplaces)
{
    TInternetPersonalDetailsList records;
    FillAll(records);
    // Patients 4, 5 and 9 share the docks. The spelling is that of patient 4, the lowest id,
    // although "Docks" of patient 9 stands first in the list. Patients 1 and 2 share the bakery;
    // patient 1 counts here without being new. Each "Mill" belongs to a record outside the period.
    const QList<QPair<QString, int>> expected{{QStringLiteral("docks"), 3}, {QStringLiteral("Bakery"), 2}};
    EXPECT_EQ(SentryReport::CommonWorkplaces(records, Start2024, End2024), expected);
    TInternetPersonalDetailsList two;
    Fill(two, {{1, 1, Start2024, "Zinc"},
               {2, 2, Start2024, "Acme"},
               {3, 3, Start2024, "acme"},
               {4, 4, Start2024, "zinc"}});
    // With equal counts the names decide: "Acme" precedes "Zinc" although patient 1 brings "Zinc"
    // first. Each name again has the spelling of its lowest patient id.
    const QList<QPair<QString, int>> tie{{QStringLiteral("Acme"), 2}, {QStringLiteral("Zinc"), 2}};
    EXPECT_EQ(SentryReport::CommonWorkplaces(two, Start2024, End2024), tie);
}

TEST(SentryUserReport, ThePageOfAPeriod)
{
    TUserBuilt built;
    FillAll(built.Records);
    built.Audit.LoadFromString(QString::fromUtf8(AuditXml));
    built.Build();
    EXPECT_EQ(Values(*built.NewPatients.GetReadOnly()), (QList<qint32>{2, 4, 5, 9}));
    const QStringList& texts = built.Plain;
    EXPECT_TRUE(texts.contains(QStringLiteral("Serix Audit Report for 01/01/2024 to 01/01/2025")))
        << texts.join(QLatin1Char('|')).toStdString();
    // RowOf looks a row up by its label, so these checks tie each value to its own label and not
    // merely to the page.
    EXPECT_EQ(RowOf(built.Texts, QStringLiteral("Number of Records")),
              (QStringList{"Number of Records", "9"}));
    EXPECT_EQ(RowOf(built.Texts, QStringLiteral("Number of New Patients")),
              (QStringList{"Number of New Patients", "4"}));
    // The average takes the records of the new patients whatever their date: patient 2 has 2,
    // patient 4 has 3, patient 5 has 3 and patient 9 has 1, so 9 / 4 = 2.25. Counting only those
    // within the period would drop record 22 and give 8 / 4 = 2.
    EXPECT_EQ(RowOf(built.Texts, QStringLiteral("Average Records per New Patient")),
              (QStringList{"Average Records per New Patient", "2.25 from 4 patients"}));
    // The lower-case category feeds the records details and has a table of its own; the exact name only
    // the records details (it is not the first found, so nothing of it shows); an empty category nothing.
    EXPECT_EQ(texts.count(QStringLiteral("Records of four weeks or more")), 2);
    EXPECT_EQ(RowOf(built.Texts, QStringLiteral("Records of four weeks or more")),
              (QStringList{"Records of four weeks or more", "3 of 4 (75%)"}));
    EXPECT_EQ(RowOf(built.Texts, QStringLiteral("Readings per day")),
              (QStringList{"Readings per day", "0.8"}));
    EXPECT_EQ(texts.count(QStringLiteral("Longer records are better.")), 2);
    EXPECT_TRUE(texts.contains(QStringLiteral("record details")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Lower-case hint")));
    EXPECT_FALSE(texts.contains(QStringLiteral("Exact name")));
    EXPECT_FALSE(texts.contains(QStringLiteral("Empty")));
    EXPECT_EQ(RowOf(built.Texts, QStringLiteral("Atopy entered")),
              (QStringList{"Atopy entered", "1 of 8 (13%)"}));
    EXPECT_EQ(RowOf(built.Texts, QStringLiteral("Nothing yet")),
              (QStringList{"Nothing yet", "No data entered"}));
    EXPECT_EQ(RowOf(built.Texts, QStringLiteral("docks")), (QStringList{"docks", "3"}));
    EXPECT_EQ(RowOf(built.Texts, QStringLiteral("Bakery")), (QStringList{"Bakery", "2"}));
    EXPECT_TRUE(texts.contains(QStringLiteral("Common Workplaces")));
    EXPECT_FALSE(texts.contains(QStringLiteral("Mill")));
    EXPECT_FALSE(texts.contains(QStringLiteral("Quarry")));
    // Hints are italic light blue on white.
    const TDrawnText* hint = FindText(built.Texts, QStringLiteral("Clinical hint"));
    // FindText answers a pointer that is null when the text is absent, so the test has to stop
    // here before reading the hint.
    ASSERT_NE(hint, nullptr);
    EXPECT_FALSE(hint->OnLightBlue);
    // The statistics hold one value per new patient, not one per record: 4, although nine records
    // lie in the period.
    EXPECT_EQ(built.Report.GetStatistics().GetCount(), 4);
}

TEST(SentryUserReport, NoSharedWorkplaceNoTable)
{
    TUserBuilt built;
    // Patient 1 names the bakery twice in different case and patient 2 names the docks once.
    // Neither workplace reaches two patients, so the heading must vanish along with the table,
    // while the record count still shows all 3.
    Fill(built.Records,
         {{1, 1, Start2024, "Bakery"}, {2, 2, Start2024, "Docks"}, {1, 3, Start2024, "bakery"}});
    built.Audit.LoadFromString(QStringLiteral("<auditdata/>"));
    built.Build();
    EXPECT_FALSE(built.Plain.contains(QStringLiteral("Common Workplaces")));
    EXPECT_EQ(RowOf(built.Texts, QStringLiteral("Number of Records")),
              (QStringList{"Number of Records", "3"}));
}

TEST(SentryUserReport, NotOkShowsOnlyTheMessage)
{
    TUserBuilt built;
    // The records are empty and no audit document is loaded; with ok false the page must hold its
    // single message and no headings or zero counts.
    built.Build(false);
    EXPECT_EQ(built.Plain, QStringList{"No audit details available at the moment."});
}

TEST(SentryUserReport, StylesAddFourToTheRecordReportStyles)
{
    TSentryUserStyle style;
    style.Setup(96);
    // The user report's own styles are the last four, 28 to 31. A style added to the record report
    // would shift these indexes, and this count fails first, before the lookups below read the
    // wrong entries.
    ASSERT_EQ(style.GetCount(), 32);
    const TVornReportDrawerStyle& hint = *style.GetDrawerStyle(28);
    EXPECT_EQ(hint.TextStyle.Font.Style, TFontStyles(fsItalic));
    EXPECT_EQ(hint.TextStyle.Font.Color, clSentryLightBlue);
    EXPECT_EQ(hint.Spacings.Left, 40);
    EXPECT_EQ(hint.CellFlags, 100);
    EXPECT_EQ(style.GetDrawerStyle(29)->TextStyle.Alignment, raCentre);
    EXPECT_EQ(style.GetDrawerStyle(30)->TextStyle.Alignment, raLeft);
    EXPECT_EQ(style.GetDrawerStyle(31)->CellFlags, 0);
}

} // namespace

namespace
{
// With real metrics, as the window shows it (the picture is left in the test artifacts for a look).
TEST(SentryUserReport, DrawsWithRealMetrics)
{
    TInternetPersonalDetailsList records;
    FillAll(records);
    TXmlDocument audit;
    audit.LoadFromString(QString::fromUtf8(AuditXml));
    // The id lists stay empty here, so the counts in the saved picture do not match the records.
    // The test checks only that the page fits on one sheet and carries its heading.
    TIntegerListContainer newPatients, inRange;
    TSentryUserScreenReport report;
    report.Build(true, &audit, ScreenReferenceDevice(), End2024, Start2024, &records,
                 newPatients.GetReadOnly(), inRange.GetReadOnly());
    report.Draw();
    ASSERT_EQ(report.GetDrawer()->GetPageCount(), 1);
    const TMetafile& page = *report.GetDrawer()->GetPage(0)->GetMetafile();
    EXPECT_TRUE(page.Texts().contains(QStringLiteral("Records Details")));
    page.SaveToPng(ArtifactPath(QStringLiteral("sentry-user-screen.png")));
}
} // namespace

namespace
{
// On a page of fixed width the notes across both columns take the room right of the table; the labels
// of the counts keep theirs.
TEST(SentryUserReport, LabelsOfTheCountsKeepTheirRoomOnFixedPages)
{
    TUserBuilt built;
    FillAll(built.Records);
    built.Audit.LoadFromString(QString::fromUtf8(AuditXml));
    built.Build();
    // The document and style built for the screen are drawn again by another drawer, so a
    // difference in layout comes from the fixed page and not from the contents. The measuring pass
    // comes before the final one, on the same drawer.
    TTestPrinterDrawer drawer(600, 3000);
    drawer.DrawMeasuring(built.Report.GetDocument(), built.Report.GetStyle());
    drawer.DrawFinal(built.Report.GetDocument(), built.Report.GetStyle());
    ASSERT_GT(drawer.GetPageCount(), 0);
    const QList<TDrawnText> texts = DrawnTexts(*drawer.GetPage(0)->GetMetafile());
    EXPECT_EQ(RowOf(texts, QStringLiteral("Number of Records")), (QStringList{"Number of Records", "9"}));
    EXPECT_EQ(RowOf(texts, QStringLiteral("Average Records per New Patient")),
              (QStringList{"Average Records per New Patient", "2.25 from 4 patients"}));
    // Only label and value are compared, since on a fixed page further text to the right of the
    // table may fall into the same row.
    EXPECT_EQ(RowOf(texts, QStringLiteral("Readings per day")).mid(0, 2),
              (QStringList{"Readings per day", "0.8"}));
}
} // namespace
