// The per-patient audit report drawn on the fake measurer: what its page shows for the edge cases of
// the details, how its tables are framed, and the printer variant's drawer.

#include "AnonymousPatientDetails.h"
#include "SerixAgent.h"
#include "internetpersonaldetails.h"
#include "reportdump.h"
#include "sentrytesting.h"
#include "sxrendertools.h"
#include "vornreportpages.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// A patient with every detail answered, four agents and every audit step done by visit 2.
struct TPatient {
    TInternetPersonalDetails Personal;
    TAnonymousPatientDetailsContainer Anonymous;

    // The baseline of the tests: every value counts as answered, so the page has no light-blue
    // field and a test that changes one detail sees only the effect of that change. A new detail
    // in the report needs an answer here too, or the expected counts shift.
    TPatient()
    {
        Personal.SetFamilyName(QStringLiteral("Smith"));
        Personal.SetFirstName(QStringLiteral("Ann"));
        Personal.SetPatientID(QStringLiteral("P0001"));
        Personal.SetDOB(EncodeDate(1970, 5, 6));
        Personal.SetSex(QStringLiteral("Female"));
        Personal.SetRace(QStringLiteral("White"));
        // Lies halfway between two hundredths, so the text "1.63" expected below also pins the
        // rounding to two decimals.
        Personal.SetPatientHeight(1.625f);
        Personal.SetAuditWorkplace(QStringLiteral("Bakery"));
        TAnonymousPatientDetails& a = *Anonymous.GetEditable();
        a.SetOAMoreLikelyThanNot(T4SYes);
        a.SetImprovingWeekends(T4SNo);
        a.SetImprovingHolidays(T4SYes);
        a.SetAtopy(T4SNo);
        a.SetPreExistingAsthma(T4SNo);
        a.SetSmoking(stExSmoker);
        a.SetPD20AtWork(QStringLiteral("0.5"));
        a.SetPD20AwayFromWork(QStringLiteral("2"));
        a.SetFirstExposure(EncodeDate(2001, 2, 3));
        using TSetter = void (TAnonymousPatientDetails::*)(TVisitStatus);
        // The six setters share one signature, so a list of member pointers can give them all the
        // same status.
        for (TSetter set :
             {&TAnonymousPatientDetails::SetOccupationHistory, &TAnonymousPatientDetails::SetFEV1FVC,
              &TAnonymousPatientDetails::SetSerialPEFs, &TAnonymousPatientDetails::SetSpecificIgE,
              &TAnonymousPatientDetails::SetEmploymentAdvice,
              &TAnonymousPatientDetails::SetCompensationAdvice})
            (a.*set)(vsByVisit2);
        a.GetJobs()->Add(QStringLiteral("Baker"));
        a.GetJobs()->Add(QStringLiteral("Cleaner"));
        // Four agents are just enough to leave no blank agent row, since the report fills the
        // table up to four. They are named "Agent 1" to "Agent 4", while their indexes in the list
        // run from 0 to 3.
        for (int i = 0; i < 4; ++i)
            AddAgent(QStringLiteral("Agent %1").arg(i + 1), T3SNo, crNegative);
    }
    // Appends at the end of the list, which takes over the agent; added to the full patient, it
    // becomes the fifth.
    void AddAgent(const QString& name, T3S ige, TChallengeResult challenge)
    {
        auto agent = std::make_unique<TSerixAgentContainer>();
        agent->GetAgent()->SetName(name);
        agent->GetAgent()->SetIgEResult(ige);
        agent->GetAgent()->SetChallengeResult(challenge);
        Anonymous.GetEditable()->GetAgents()->Add(std::move(agent));
    }
    TAnonymousPatientDetails& A() { return *Anonymous.GetEditable(); }
};

// What one drawing leaves for the checks. Page does not own the picture, so it is kept beside the
// Report it came from and must not be used after that is gone.
struct TBuilt {
    TSentryPatientScreenReport Report;
    QList<TDrawnText> Texts;
    int BlueFields = 0;
    const TMetafile* Page = nullptr;
};

// ASSERT_EQ leaves the function it stands in and so needs one that returns void; the results
// therefore go out through built.
void Build(TBuilt& built, TPatient& patient, bool loaded = true)
{
    // Build lays out the document from the details and Draw turns it into pages, so the patient
    // must have its final values before the first call, and the pages are read after the second.
    built.Report.Build(loaded, &patient.Personal, TestReferenceDevice(96), patient.Anonymous.GetReadOnly());
    built.Report.Draw();
    ASSERT_EQ(built.Report.GetDrawer()->GetPageCount(), 1);
    built.Page = built.Report.GetDrawer()->GetPage(0)->GetMetafile().get();
    built.Texts = DrawnTexts(*built.Page);
    built.BlueFields = LightBlueFields(*built.Page);
}

QStringList Repeat(const QString& text, int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << text;
    return list;
}

TEST(SentryPatientReport, AFullyAnsweredPatientHasNoLightBlueField)
{
    TPatient patient;
    TBuilt built;
    Build(built, patient);
    // The zero from which the counts of the edge cases start.
    EXPECT_EQ(built.BlueFields, 0);
    EXPECT_EQ(RowOf(built.Texts, QStringLiteral("Name")), (QStringList{"Name", "Smith, Ann"}));
    EXPECT_EQ(RowOf(built.Texts, QStringLiteral("Height")), (QStringList{"Height", "1.63"}));
    EXPECT_EQ(RowOf(built.Texts, QStringLiteral("Jobs")), (QStringList{"Jobs", "Baker, Cleaner"}));
    EXPECT_NE(FindText(built.Texts, QStringLiteral("Serix Audit Scheme")), nullptr);
    // Blank agent rows are labelled with a number and a colon; with four agents there are none.
    EXPECT_EQ(FindText(built.Texts, QStringLiteral("1:")), nullptr);
    // The logo is drawn.
    EXPECT_TRUE(std::any_of(built.Page->GetRecords().begin(), built.Page->GetRecords().end(),
                            [](const TMetafileRecord& r) { return r.Op == TMetafileOp::moImage; }));
}

// The edge cases: what a change of the full patient draws, row by row. An unstyled cell draws in the
// style of the cell before it, so a field marking a missing answer runs on to the end of its row.
TEST(SentryPatientReport, EdgeCasesOfTheDetails)
{
    // One change to the full patient and the row it should give. The texts in row carry "*" where
    // they stand on light blue, as RowOf writes them.
    struct TCase {
        const char* name;
        std::function<void(TPatient&)> change;
        QString rowOf;
        // Counts from 0 which of several equal texts marks the row.
        int occurrence;
        QStringList row;
        // Counted over the whole page, not just the row, so a change that turns some other field
        // blue fails the case as well.
        int blueFields;
    };
    // The nine boxes of an agent row, none ticked and all on light blue.
    const QStringList blank = Repeat(QStringLiteral("[ ]*"), 9);
    // Without agents the blue fields are four rows of a label and nine boxes, 4 * 10 = 40. In an
    // agent row the first three boxes are the IgE answer and the other six the challenge: Flour
    // with T3SYes and crLate ticks box 2 and box 8, the fifth of the six. For a missing answer the
    // blue covers everything after the row's label, so Atopy counts 4 (two words, two boxes) and
    // smoking 6. A missing text still counts 1, though RowOf shows no text for it.
    const TCase cases[] = {
        {"no agents: four blank rows on light blue", [](TPatient& p) { p.A().GetAgents()->Clear(); }, "3:", 0,
         QStringList{"3:*"} + blank, 40},
        {"five agents: no blank row",
         [](TPatient& p) { p.AddAgent(QStringLiteral("Flour"), T3SYes, crLate); },
         "Flour",
         0,
         {"Flour", "[ ]", "[X]", "[ ]", "[ ]", "[ ]", "[ ]", "[ ]", "[X]", "[ ]"},
         0},
        {"challenge 5 ticks the third challenge column",
         [](TPatient& p) { p.A().GetAgents()->GetAgent(1)->SetChallengeResult(crPositive); },
         "Agent 2",
         0,
         {"Agent 2", "[ ]", "[ ]", "[X]", "[ ]", "[ ]", "[X]", "[ ]", "[ ]", "[ ]"},
         0},
        {"sex Unknown on light blue",
         [](TPatient& p) { p.Personal.SetSex(QStringLiteral("Unknown")); },
         "Sex",
         0,
         {"Sex", "Unknown*"},
         1},
        {"sex unknown in lower case is a value",
         [](TPatient& p) { p.Personal.SetSex(QStringLiteral("unknown")); },
         "Sex",
         0,
         {"Sex", "unknown"},
         0},
        {"empty sex is not missing", [](TPatient& p) { p.Personal.SetSex(QString()); }, "Sex", 0, {"Sex"}, 0},
        {"race Unknown on light blue",
         [](TPatient& p) { p.Personal.SetRace(QStringLiteral("Unknown")); },
         "Race",
         0,
         {"Race", "Unknown*"},
         1},
        {"date of birth 1900-01-01",
         [](TPatient& p) { p.Personal.SetDOB(EncodeDate(1900, 1, 1)); },
         "DOB",
         0,
         {"DOB", "01/01/1900*"},
         1},
        {"date of birth 3000-01-01",
         [](TPatient& p) { p.Personal.SetDOB(EncodeDate(3000, 1, 1)); },
         "DOB",
         0,
         {"DOB", "01/01/3000*"},
         1},
        {"no family name",
         [](TPatient& p) { p.Personal.SetFamilyName(QString()); },
         "Name",
         0,
         {"Name", "Ann"},
         0},
        {"height 0",
         [](TPatient& p) { p.Personal.SetPatientHeight(0); },
         "Height",
         0,
         {"Height", "0.00*"},
         1},
        {"visit status 0: four boxes on light blue",
         [](TPatient& p) { p.A().SetFEV1FVC(vsNotSure); },
         "FEV1 / FVC completed:",
         0,
         {"FEV1 / FVC completed:", "[ ]*", "[ ]*", "[ ]*", "[ ]*"},
         4},
        {"visit status 4 ticks After Visit 3",
         [](TPatient& p) { p.A().SetFEV1FVC(vsAfterVisit3); },
         "FEV1 / FVC completed:",
         0,
         {"FEV1 / FVC completed:", "[ ]", "[ ]", "[ ]", "[X]"},
         0},
        {"a four-state answer not sure",
         [](TPatient& p) { p.A().SetAtopy(T4SNotSure); },
         "Atopy",
         0,
         {"Atopy", "Yes*", "[ ]*", "No*", "[ ]*"},
         4},
        {"smoking unknown",
         [](TPatient& p) { p.A().SetSmoking(stUnknown); },
         "History of smoking",
         0,
         {"History of smoking", "Current*", "[ ]*", "Ex*", "[ ]*", "Never*", "[ ]*"},
         6},
        {"no PD20 at work",
         [](TPatient& p) { p.A().SetPD20AtWork(QString()); },
         "PD20 at work",
         0,
         {"PD20 at work"},
         1},
        {"first exposure 0",
         [](TPatient& p) { p.A().SetFirstExposure(0); },
         "Date of first exposure to the causative agent",
         0,
         {"Date of first exposure to the causative agent", "30/12/1899*"},
         1},
        {"no jobs", [](TPatient& p) { p.A().GetJobs()->Clear(); }, "Jobs", 0, {"Jobs"}, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new patient for each case, so that changes do not add up; the change comes before
        // Build, which reads the details.
        TPatient patient;
        c.change(patient);
        TBuilt built;
        Build(built, patient);
        // The logo's caption stands beside the date of birth.
        EXPECT_EQ(RowOf(built.Texts, c.rowOf, c.occurrence).mid(0, c.row.size()), c.row);
        EXPECT_EQ(built.BlueFields, c.blueFields);
    }
}

TEST(SentryPatientReport, BlankAgentRowsAreNumberedOnFromTheAgents)
{
    TPatient patient;
    // Deleted from the end, so the first removal does not move the index of the second. Agents 1
    // and 2 remain, and the blank rows take the numbers 3 and 4.
    patient.A().GetAgents()->Delete(3);
    patient.A().GetAgents()->Delete(2);
    TBuilt built;
    Build(built, patient);
    EXPECT_EQ(FindText(built.Texts, QStringLiteral("1:")), nullptr);
    EXPECT_EQ(RowOf(built.Texts, QStringLiteral("3:")),
              QStringList{"3:*"} + Repeat(QStringLiteral("[ ]*"), 9));
    EXPECT_EQ(RowOf(built.Texts, QStringLiteral("4:")),
              QStringList{"4:*"} + Repeat(QStringLiteral("[ ]*"), 9));
    // Filling stops at four rows.
    EXPECT_EQ(FindText(built.Texts, QStringLiteral("5:")), nullptr);
}

TEST(SentryPatientReport, NotLoadedShowsOnlyTheMessage)
{
    // The patient is fully answered, so only the false passed to Build can be what keeps the
    // details off the page.
    TPatient patient;
    TSentryPatientScreenReport report;
    report.Build(false, &patient.Personal, TestReferenceDevice(96), patient.Anonymous.GetReadOnly());
    // Checked first in the document, which is complete before Draw, and then in the drawn page.
    EXPECT_EQ(TReportDumper().Document(report.GetDocument()),
              (QStringList{"Orientation portrait",
                           "down: Paragraph \"No patient details available at the moment.\""}));
    report.Draw();
    ASSERT_EQ(report.GetDrawer()->GetPageCount(), 1);
    // Joined with spaces, so the check holds even if the sentence is drawn as several texts broken
    // between words.
    EXPECT_EQ(report.GetDrawer()->GetPage(0)->GetMetafile()->Texts().join(QLatin1Char(' ')),
              QStringLiteral("No patient details available at the moment."));
}

// Four tables, each framed by rules, with the spacing between them; every row of the clinical data ends
// in its last column before the frame.
TEST(SentryPatientReport, TablesAreFramedAndClinicalValuesEndInTheLastColumn)
{
    TPatient patient;
    TSentryPatientScreenReport report;
    report.Build(true, &patient.Personal, TestReferenceDevice(96), patient.Anonymous.GetReadOnly());
    // Build is enough here: the test looks at the structure of the document and never draws it.
    TVornReportDocument& document = report.GetDocument();
    QList<TVornReportTableCell*> tables;
    QStringList kinds;
    for (int i = 0; i < document.GetCount(); ++i) {
        // Items that are neither tables nor spacings are passed over. The collected pointers lead
        // into the document, so the report must stay as built while they are used.
        if (auto* table = dynamic_cast<TVornReportTableObject*>(document.GetItem(i))) {
            tables << &table->GetTableCell();
            kinds << QStringLiteral("table");
        } else if (auto* spacings = dynamic_cast<TVornReportSetSpacings*>(document.GetItem(i))) {
            kinds << QStringLiteral("top %1").arg(spacings->Spacings.Top);
        }
    }
    // The spacing stands only between tables, with none before the first or after the last.
    EXPECT_EQ(kinds, (QStringList{"table", "top 30", "table", "top 30", "table", "top 30", "table"}));
    ASSERT_EQ(tables.size(), 4);
    // The counts include the two frame columns, one at each side.
    const int columns[] = {5, 10, 8, 12};
    for (int t = 0; t < 4; ++t) {
        TVornReportTableCell& table = *tables[t];
        SCOPED_TRACE(t);
        ASSERT_EQ(table.GetColumnCount(), columns[t]);
        const int rows = table.GetRowCount();
        // The top and bottom rules start at column 1 and leave out both frame columns: with 10
        // columns the span is 8, columns 1 to 8.
        for (int r : {0, rows - 1})
            EXPECT_EQ(table.GetData(r, 1).ColSpan, columns[t] - 2) << "rule row " << r;
        // The side rules start in row 0 and run through all rows, so the corners belong to them
        // and not to the top and bottom rules.
        for (int c : {0, columns[t] - 1})
            EXPECT_EQ(table.GetData(0, c).RowSpan, rows) << "rule column " << c;
    }
    TVornReportTableCell& clinical = *tables[1];
    // The first and last rows are the frame's rules and are skipped.
    for (int r = 1; r < clinical.GetRowCount() - 1; ++r) {
        bool ends = false;
        // Columns 1 to 8 lie inside the frame of this ten-column table. A cell reaches the last
        // one when its start plus its span less one is 8, for instance start 5 and span 4.
        for (int c = 1; c < 9; ++c)
            if (clinical.IsAnchor(r, c) && c + clinical.GetData(r, c).ColSpan - 1 == 8)
                ends = true;
        EXPECT_TRUE(ends) << "row " << r;
    }
}

TEST(SentryPatientReport, StylesAddThreeToTheRecordReportStyles)
{
    TSentryPatientStyle style;
    style.Setup(96);
    // The added styles are the last three, 28 to 30. Styles are fetched by position, so one
    // inserted earlier would move those after it; the assert stops the test before a wrong count
    // makes the indexes below invalid.
    ASSERT_EQ(style.GetCount(), 31);
    EXPECT_EQ(style.GetStyleCount(), 31);
    const TVornReportDrawerStyle& missing = *style.GetDrawerStyle(29);
    EXPECT_EQ(QColorToColor(missing.Brush.color()), 0xFFC088u);
    EXPECT_EQ(missing.CellFlags, 100);
    EXPECT_EQ(missing.TextStyle.Alignment, raLeft);
    EXPECT_EQ(missing.Spacings.Top, 9);
    EXPECT_EQ(missing.Spacings.Bottom, 14);
    EXPECT_EQ(missing.Pen.style(), Qt::NoPen);
    EXPECT_EQ(style.GetDrawerStyle(28)->TextStyle.Alignment, raCentre);
    const TVornReportDrawerStyle& box = *style.GetDrawerStyle(30);
    EXPECT_EQ(box.CellFlags, 0);
    EXPECT_EQ(box.Brush.style(), Qt::NoBrush);
    EXPECT_EQ(box.Pen.style(), Qt::SolidLine);
    // Indexes below 28 come before the added styles; these checks pin their values as Setup of
    // this class leaves them.
    EXPECT_EQ(style.GetDrawerStyle(17)->Spacings.Left, 20);
    EXPECT_EQ(style.GetDrawerStyle(18)->Spacings.Top, 15);
    EXPECT_EQ(style.GetDrawerStyle(21)->Sizes.WidthValue, 2);
    EXPECT_EQ(style.GetDrawerStyle(21)->Sizes.HeightType, cmtTenthsOfMillimetre);
}

TEST(SentryPatientReport, ThePrinterDrawerKeepsBitmapsAtTheirScreenSize)
{
    TPatient patient;
    TSentryPatientPrinterReport report;
    // The device has 300 dpi, yet the design resolution expected below is the screen's, so the
    // drawer must not take it from the device passed in.
    report.Build(true, &patient.Personal, TestReferenceDevice(300), patient.Anonymous.GetReadOnly());
    ASSERT_NE(report.GetPrinterDrawer(), nullptr);
    EXPECT_TRUE(report.GetPrinterDrawer()->ScaleToDesign);
    EXPECT_EQ(report.GetPrinterDrawer()->DesignDpiX, ScreenReferenceDevice().DpiX);
    EXPECT_EQ(report.GetPrinterDrawer()->DesignDpiY, ScreenReferenceDevice().DpiY);
    EXPECT_FALSE(report.GetLogo().isNull());
    // Comes last, as the checks above need the report still built.
    report.Clear();
    EXPECT_EQ(report.GetDocument().GetCount(), 0);
}

} // namespace

namespace
{
// With real metrics, as the window shows it (the picture is left in the test artifacts for a look).
TEST(SentryPatientReport, DrawsWithRealMetrics)
{
    TPatient patient;
    // Three gaps at once, so the picture shows a blank agent row, a row of boxes without an answer
    // and a single missing value.
    patient.A().GetAgents()->Delete(3);
    patient.A().SetFEV1FVC(vsNotSure);
    patient.Personal.SetSex(QStringLiteral("Unknown"));
    TSentryPatientScreenReport report;
    // The screen device replaces the fake measurer, so text sizes can differ between machines; the
    // checks therefore ask only for one page and one heading, not for places or rows.
    report.Build(true, &patient.Personal, ScreenReferenceDevice(), patient.Anonymous.GetReadOnly());
    report.Draw();
    ASSERT_EQ(report.GetDrawer()->GetPageCount(), 1);
    const TMetafile& page = *report.GetDrawer()->GetPage(0)->GetMetafile();
    EXPECT_TRUE(page.Texts().contains(QStringLiteral("Workplace / Job Details")));
    page.SaveToPng(ArtifactPath(QStringLiteral("sentry-patient-screen.png")));
}
} // namespace
