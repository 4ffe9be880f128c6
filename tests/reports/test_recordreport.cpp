#include "recordreporttesting.h"

#include "SerixConstants.h"
#include "sxmetafile.h"
#include "sxprinting.h"
#include "vornreportprinterdrawer.h"

#include <QPainter>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace
{
// Rest every weekend, and with two exposures the first three weekdays in the first, the rest in the
// second.
int Weekdays(int d)
{
    return d % 7 < 5 ? 0 : -1;
}

int TwoExposures(int d)
{
    return d % 7 < 3 ? 0 : d % 7 < 5 ? 1 : -1;
}

void FourWeeks(TSpirometryRecord& record, Single predicted = 500)
{
    SetFixturePatient(record, QStringLiteral("Test Baker"), QStringLiteral("T0009"), predicted,
                      QStringLiteral("Bakery"), 255);
    MakeShiftRecord(record, 28, Weekdays);
}

void TwoExposureWeeks(TSpirometryRecord& record, std::vector<Single> drops)
{
    SetFixturePatient(record, QStringLiteral("Test Baker"), QStringLiteral("T0009"), 500,
                      QStringLiteral("Bakery"), 255);
    record.GetDemographic()->AddWorkExposure(QStringLiteral("Flour"), true, 65280);
    MakeShiftRecord(record, 28, TwoExposures, std::move(drops));
}

void TwoExposureWeeks(TSpirometryRecord& record)
{
    TwoExposureWeeks(record, {80, 80});
}

bool HasLine(const QStringList& lines, const QString& text)
{
    return lines.contains(text);
}

bool HasPart(const QStringList& lines, const QString& text)
{
    for (const QString& line : lines) {
        if (line.contains(text))
            return true;
    }
    return false;
}

// Watermark pictures in the options for a test, taken away after it.
struct TWatermarks {
    TWatermarks()
    {
        SerixOptions().SetWatermarkCount(2);
        for (int i = 0; i < 2; ++i) {
            auto image = std::make_unique<QImage>(20 + 10 * i, 20, QImage::Format_RGB32);
            image->fill(QColor(235, 235, 235));
            SerixOptions().SetWatermark(i, std::move(image));
        }
    }
    ~TWatermarks() { SerixOptions().SetWatermarkCount(0); }
};

struct TMode {
    explicit TMode(TUserInterfaceMode mode) { SerixOptions().SetUIMode(mode); }
    ~TMode() { SerixOptions().SetUIMode(uimBasic); }
};
} // namespace

// Where the sections start a page, turn it and place their graphs, on the screen and on paper: on paper
// a single clock-hour graph shares its page with the from-waking graph, and the Nth-day graph follows on
// a landscape page centred without a page break of its own. The night worker shows his night shifts.
TEST(RecordReport, SectionsPlaceTheirGraphsForScreenAndPrinter)
{
    struct Case {
        const char* Fixture;
        bool ForPrinter;
        QStringList Skeleton;
    };
    const Case cases[] = {
        {nullptr,
         false,
         {"down CenterWidth: Picture daily", "Orientation portrait",
          "down PageDown+LeftOfPage+TopOfPage: Picture hour day", "Orientation portrait",
          "down PageDown+LeftOfPage+TopOfPage+CenterWidth: Picture waking day", "Orientation landscape",
          "down PageDown+LeftOfPage+TopOfPage: Picture nth day", "Orientation portrait",
          "down PageDown+LeftOfReport+TopOfPage: Paragraph \"Patient Details\""}},
        {nullptr,
         true,
         {"down CenterWidth: Picture daily", "Orientation portrait",
          "down PageDown+LeftOfPage+TopOfPage+CenterWidth: Picture hour day",
          "down LeftOfPage+CenterWidth: Picture waking day", "Orientation landscape",
          "down LeftOfPage+CenterWidth+LeftIfDown+CenterHeightIfDown: Picture nth day",
          "Orientation portrait", "down PageDown+LeftOfReport+TopOfPage: Paragraph \"Patient Details\""}},
        {"nightworker.sxf",
         false,
         {"down CenterWidth: Picture daily", "Orientation portrait",
          "down PageDown+LeftOfPage+TopOfPage: Picture hour night", "Orientation portrait",
          "down PageDown+LeftOfPage+TopOfPage+CenterWidth: Picture waking night", "Orientation landscape",
          "down PageDown+LeftOfPage+TopOfPage: Picture nth night", "Orientation portrait",
          "down PageDown+LeftOfReport+TopOfPage: Paragraph \"Patient Details\""}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<TRecordReport> report =
            c.Fixture ? std::make_unique<TRecordReport>(c.Fixture)
                      : std::make_unique<TRecordReport>([](TSpirometryRecord& r) { FourWeeks(r); });
        TTestReportGenerator& generator = report->Build(c.ForPrinter);
        EXPECT_EQ(Skeleton(report->Dump()), c.Skeleton) << c.ForPrinter;
        EXPECT_TRUE(generator.GetGraphSectionAdded() && generator.GetHourSectionAdded() &&
                    generator.GetFromWakingSectionAdded() && generator.GetNthDaySectionAdded() &&
                    generator.GetConclusionsSectionAdded());
        EXPECT_TRUE(report->Messages.Texts.isEmpty()) << report->Messages.Texts.join('\n').toStdString();
    }
}

// A record score that did not calculate: no graph section and, with no graph at all, no orientation
// command, so the conclusions start on the first page in the printer's orientation and go on in it;
// "Scores" says there is not enough data, or lists the active opinions.
TEST(RecordReport, WithoutADailyScoreTheConclusionsStandAlone)
{
    for (bool opinion : {false, true}) {
        TRecordReport report([&](TSpirometryRecord& r) {
            FourWeeks(r);
            if (opinion) {
                AddOpinion(r, QStringLiteral("Looks occupational"));
                AddOpinion(r, QStringLiteral("Withdrawn"), true);
            }
        });
        TTestReportGenerator& generator = report.Build(true, TestReferenceDevice(96), false);
        const QStringList dump = report.Dump();
        EXPECT_EQ(Skeleton(dump), QStringList{"down: Paragraph \"Patient Details\""});
        EXPECT_FALSE(generator.GetGraphSectionAdded() || generator.GetHourSectionAdded() ||
                     generator.GetFromWakingSectionAdded() || generator.GetNthDaySectionAdded());
        EXPECT_FALSE(HasPart(dump, QStringLiteral("Orientation")));
        const QStringList scores = Block(dump, QStringLiteral("Scores"));
        ASSERT_FALSE(scores.isEmpty());
        EXPECT_EQ(scores.first(), QStringLiteral("KeepTogether"));
        const QString probable = ExpertScoreText(esProbable);
        if (opinion) {
            EXPECT_EQ(scores.last(), "down: Paragraph \"" + probable + ", Looks occupational (dr who)\"");
            EXPECT_FALSE(HasPart(dump, QStringLiteral("Withdrawn")));
        } else {
            EXPECT_EQ(scores.last(),
                      QStringLiteral("down: Paragraph \"Not enough data to calculate scores.\""));
        }
        EXPECT_TRUE(HasLine(dump, QStringLiteral("down: Paragraph \"Not enough data to calculate diurnal "
                                                 "variations.\"")));
    }
}

// Only rest days: the diurnal variation of the whole record and the rest days, no score details.
TEST(RecordReport, OnlyRestDataShowsRestDiurnalVariationAndNoScoreDetails)
{
    TRecordReport report([](TSpirometryRecord& r) {
        SetFixturePatient(r, QStringLiteral("Test Rest"), QStringLiteral("T0010"), 500,
                          QStringLiteral("Bakery"), 255);
        MakeShiftRecord(r, 14, [](int) { return -1; });
    });
    report.Build();
    const QStringList dump = report.Dump();
    const QStringList dv = Block(dump, QStringLiteral("Diurnal Variation"));
    QStringList rows;
    for (const QString& line : dv) {
        if (line.contains(QLatin1String(",0] {Style 17} Text \"")) && !line.contains(QLatin1String("\"\"")))
            rows << line.section(QLatin1Char('"'), 1, 1);
    }
    EXPECT_EQ(rows, QStringList({"Whole Record", "Rest Days"}));
    EXPECT_EQ(Block(dump, QStringLiteral("Scores")).first(), QStringLiteral("KeepTogether"));
    EXPECT_FALSE(HasPart(dump, QStringLiteral("Serix score")));
    EXPECT_FALSE(HasPart(dump, QStringLiteral("Warning")));
}

// One exposure: no exposure graphs and no "Work Exposures". Two: a graph of each in both hour
// sections, and the table with the larger top spacing on its first row and the larger bottom spacing
// on its last.
TEST(RecordReport, TwoExposuresGetTheirGraphsAndTable)
{
    {
        TRecordReport one([](TSpirometryRecord& r) { FourWeeks(r); });
        one.Build();
        const QStringList dump = one.Dump();
        EXPECT_FALSE(HasPart(dump, QStringLiteral("exposure")));
        EXPECT_TRUE(Block(dump, QStringLiteral("Work Exposures")).isEmpty());
    }
    TRecordReport two([](TSpirometryRecord& r) { TwoExposureWeeks(r); });
    two.Build();
    const QStringList dump = two.Dump();
    EXPECT_EQ(Skeleton(dump).mid(2, 6),
              QStringList({"down PageDown+LeftOfPage+TopOfPage: Picture hour day",
                           "down: Picture hour exposure Bakery", "down: Picture hour exposure Flour",
                           "Orientation portrait",
                           "down PageDown+LeftOfPage+TopOfPage+CenterWidth: Picture waking day",
                           "down LeftOfPage+CenterWidth: Picture waking exposure Bakery"}));
    const QStringList table = Block(dump, QStringLiteral("Work Exposures"));
    const QStringList expected = {"[2,0] {Style 17; Spacings 20,20,10,1} Shrinking \"Bakery (in)\"",
                                  "[2,2] {Brush 0000ff 1; Pen 0000ff 1; Spacings 10,10,10,5} Rectangle 50x50",
                                  "[2,4] {Style 17; Spacings 20,20,10,1} Text \"12.00%\"",
                                  "[2,6] {Style 17; Spacings 20,20,10,1} Text \"12\"",
                                  "[3,0] {Style 17; Spacings 20,20,1,10} Shrinking \"Flour (in)\"",
                                  "[3,2] {Brush 00ff00 1; Pen 00ff00 1; Spacings 10,10,5,10} Rectangle 50x50",
                                  "[3,4] {Style 17; Spacings 20,20,1,10} Text \"12.00%\"",
                                  "[3,6] {Style 17; Spacings 20,20,1,10} Text \"8\""};
    for (const QString& line : expected)
        EXPECT_TRUE(HasLine(table, line)) << line.toStdString() << "\n" << table.join('\n').toStdString();
}

// Half scale: the watermark before the daily graph, after the first graph of each graph section and on
// the patient details.
TEST(RecordReport, HalfScaleWatermarksEveryGraphSectionAndThePatientDetails)
{
    TWatermarks watermarks;
    TRecordReport report([](TSpirometryRecord& r) {
        TwoExposureWeeks(r);
        r.GetDemographic()->SetHalfScale(T3SYes);
    });
    report.Build(true);
    EXPECT_EQ(
        Skeleton(report.Dump()),
        QStringList({"Watermark 2", "down CenterWidth: Picture daily", "Orientation portrait",
                     "down PageDown+LeftOfPage+TopOfPage+CenterWidth: Picture hour day", "Watermark 2",
                     "down: Picture hour exposure Bakery", "down: Picture hour exposure Flour",
                     "Orientation portrait",
                     "down PageDown+LeftOfPage+TopOfPage+CenterWidth: Picture waking day", "Watermark 2",
                     "down LeftOfPage+CenterWidth: Picture waking exposure Bakery",
                     "down LeftOfPage+CenterWidth: Picture waking exposure Flour", "Orientation landscape",
                     "down PageDown+LeftOfPage+TopOfPage+CenterHeight: Picture nth day", "Watermark 2",
                     "Orientation portrait",
                     "down PageDown+LeftOfReport+TopOfPage: Paragraph \"Patient Details\"", "Watermark 2"}));
}

// Without a predicted value: the diurnal variation by the whole-record mean, the absolute difference
// with its sentence, and the sentence that there is no predicted value among the scores' header.
TEST(RecordReport, PredictedZeroGivesAbsoluteDifferencesAndSaysSo)
{
    TRecordReport report([](TSpirometryRecord& r) { FourWeeks(r, 0); });
    report.Build();
    const QStringList dump = report.Dump();
    EXPECT_TRUE(HasPart(Block(dump, QStringLiteral("Diurnal Variation")),
                        QStringLiteral("\"By Whole Record Mean\"")));
    const QStringList scores = Block(dump, QStringLiteral("Scores"));
    const QStringList expected = {
        "Style 16",
        "Style 7",
        "down: Paragraph \"92% of workers with optimal data and a positive Serix score will have "
        "occupational "
        "asthma.\"",
        "down: Paragraph \"There is no predicted PEF for this record.\"",
        "down: Table 9x2",
        "[2,0] {Style 17; Spacings 0,70,0,0} Paragraph \"Rest - Work PEF Difference Absolute\"",
        "[2,1] {Style 20; Spacings 20,70,0,0} Text \"60 l/min\"",
        "[3,0 1x2] {Style 0; Spacings 100,0,10,0 keep-left} Paragraph \"98% of workers with optimal data and "
        "a "
        "score >= 15.7 will have occupational asthma.\""};
    for (const QString& line : expected)
        EXPECT_TRUE(HasLine(scores, line)) << line.toStdString() << "\n" << scores.join('\n').toStdString();
    EXPECT_FALSE(HasPart(scores, QStringLiteral("Percent Predicted")));
    EXPECT_TRUE(HasLine(Block(dump, QStringLiteral("Patient Details")),
                        QStringLiteral("[4,1] {Style 17} Text \"0\"")));
}

// Deleted comments and opinions are left out; a comment's lines are rows of their own; when nothing is
// left (every entry deleted, or a comment without a line) there is no table and the report builds.
TEST(RecordReport, OpinionsAndCommentsLeaveOutDeletedOnesAndNeverMakeAnEmptyTable)
{
    TRecordReport report([](TSpirometryRecord& r) {
        FourWeeks(r);
        AddComment(r, QStringLiteral("Old comment"), true);
        AddComment(r, QStringLiteral("Cold on Monday\r\nBetter by Friday\r\n"));
        AddOpinion(r, QStringLiteral("Occupational\nat work"));
        AddOpinion(r, QStringLiteral("Withdrawn"), true);
    });
    report.Build(true);
    const QString probable = ExpertScoreText(esProbable);
    EXPECT_EQ(
        Block(report.Dump(), QStringLiteral("Opinions And Comments")),
        QStringList({"TableObject keep 1", "down LeftOfPage: Paragraph \"Opinions And Comments\"", "Style 10",
                     "down: Rectangle 100x0", "down: Table 3x1", "[0,0] {Style 0; Spacings 0,0,0,0} Vertical",
                     "down: Shrinking \"" + probable + "\"", "down: Shrinking \"Occupational\"",
                     "down: Shrinking \"at work\"", "[1,0] {Style 0} Paragraph \"Cold on Monday\"",
                     "[2,0] {Style 0} Paragraph \"Better by Friday\""}));

    using TMake = void (*)(TSpirometryRecord&);
    const TMake nothingLeft[] = {
        [](TSpirometryRecord& r) {
            FourWeeks(r);
            AddComment(r, QStringLiteral("Gone"), true);
            AddOpinion(r, QStringLiteral("Gone too"), true);
        },
        [](TSpirometryRecord& r) {
            FourWeeks(r);
            AddComment(r, QString());
        },
    };
    for (TMake make : nothingLeft) {
        TRecordReport empty(make);
        empty.Build(true);
        EXPECT_TRUE(Block(empty.Dump(), QStringLiteral("Opinions And Comments")).isEmpty());
        EXPECT_TRUE(empty.Generator.GetConclusionsSectionAdded());
    }
}

// The stored mode takes effect: Advanced adds the instruction and the interpretation's summary,
// Research the two research scores; only Basic mode has the predictive sentence rows, and Research
// not even the one on the Serix score.
TEST(RecordReport, AdvancedAndResearchModesAddTheirRows)
{
    struct Case {
        TUserInterfaceMode Mode;
        bool Instruction;
        bool ResearchRows;
        bool Sentences;
    };
    const Case cases[] = {
        {uimBasic, false, false, true},
        {uimAdvanced, true, false, false},
        {uimResearch, true, true, false},
    };
    for (const Case& c : cases) {
        TMode mode(c.Mode);
        TRecordReport report([](TSpirometryRecord& r) {
            FourWeeks(r);
            r.GetDemographic()->SetInstruction(itBySpecialist);
        });
        report.Build();
        const QStringList dump = report.Dump();
        const QStringList details = Block(dump, QStringLiteral("Patient Details"));
        EXPECT_EQ(HasPart(details, QStringLiteral("\"Instruction\"")), c.Instruction) << c.Mode;
        const QString interpretation = details.last();
        if (c.Mode == uimBasic)
            EXPECT_TRUE(interpretation.endsWith(QStringLiteral("Paragraph \"Pseudo Day \"Interpreted\"\"")));
        else
            EXPECT_TRUE(interpretation.contains(QStringLiteral("Paragraph \"PEF, ")))
                << interpretation.toStdString();
        const QStringList scores = Block(dump, QStringLiteral("Scores"));
        EXPECT_EQ(HasPart(scores, QStringLiteral("\"Serix score, Highest 3 consecutive quality complexes\"")),
                  c.ResearchRows);
        EXPECT_EQ(
            HasPart(scores, QStringLiteral("\"ABC (Area Between Curves) Clock Time (suboptimal data)\"")),
            c.ResearchRows);
        EXPECT_EQ(HasPart(scores, QStringLiteral("Spacings 100,0,10,0 keep-left")), c.Sentences) << c.Mode;
        EXPECT_EQ(HasPart(scores, QStringLiteral("positive Serix score")), c.Mode != uimResearch);
    }
}

// The document of a build lives through the next build as the previous one, and goes with the one
// after.
TEST(RecordReport, ThePreviousDocumentLivesUntilTheNextBuild)
{
    TRecordReport report([](TSpirometryRecord& r) { FourWeeks(r); });
    report.Build();
    TVornReportDocument* first = report.Generator.GetDocument();
    report.Build();
    EXPECT_EQ(report.Generator.GetPreviousDocument(), first);
    EXPECT_GT(first->GetCount(), 0);
    TVornReportDocument* second = report.Generator.GetDocument();
    report.Build();
    EXPECT_EQ(report.Generator.GetPreviousDocument(), second);
}

// Each exposure's curves are its own work days against the record's rest days: the exposure without a
// drop shows none, the one with a large drop shows drops by the clock and from waking, in both versions
// of the timepoint analysis.
TEST(RecordReport, EachExposureIsComparedWithTheRecordsRestDays)
{
    TRecordReport report([](TSpirometryRecord& r) { TwoExposureWeeks(r, {0, 120}); });
    TTestReportGenerator& generator = report.Build();
    ASSERT_EQ(generator.FHourExposureGraphs->GetCount(), 2);
    ASSERT_EQ(generator.FFromWakingExposureGraphs->GetCount(), 2);
    struct Expect {
        int Index;
        QString Name;
        bool Drops;
    };
    for (const Expect& e : {Expect{0, "Bakery", false}, Expect{1, "Flour", true}}) {
        TGraphAverageHourRestWE& hour = *generator.FHourExposureGraphs->GetMetafileGraph(e.Index)->GetGraph();
        EXPECT_EQ(hour.GetExposure()->GetName(), e.Name);
        EXPECT_EQ(hour.GetWorkSlots()->GetSignificantDropCount() > 0, e.Drops) << e.Name.toStdString();
        EXPECT_EQ(hour.GetWorkSlotsV2()->GetSignificantDropCountV2() > 0, e.Drops) << e.Name.toStdString();
        TGraphAverageHourFromWakingRestWE& waking =
            *generator.FFromWakingExposureGraphs->GetMetafileGraph(e.Index)->GetGraph();
        EXPECT_EQ(waking.GetWorkSlots()->GetSignificantDropCount() > 0, e.Drops) << e.Name.toStdString();
        EXPECT_EQ(waking.GetWorkSlots()->GetSignificantDropCountV2() > 0, e.Drops) << e.Name.toStdString();
    }
}

// The 28-day fixture on the screen: one page per section, each page drawn to a PNG file to look at.
TEST(RecordReport, TheDayWorkersScreenReportDrawsAPagePerSection)
{
    TRecordReport report("dayworker.sxf");
    ASSERT_EQ(report.Record().GetTimeline()->GetFirstDate(), EncodeDate(2007, 1, 1));
    const TReferenceDevice device = ScreenReferenceDevice();
    TTestReportGenerator& generator = report.Build(false, device);
    TVornReportScreenDrawer drawer(device, 500, 500);
    QStringList errors;
    drawer.SetErrorSink([&](const QString& m) { errors << m; });
    drawer.DrawMeasuring(*generator.GetDocument(), generator.GetStyle());
    drawer.DrawFinal(*generator.GetDocument(), generator.GetStyle());
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    ASSERT_EQ(drawer.GetPageCount(), 5);
    for (int i = 0; i < drawer.GetPageCount(); ++i) {
        const TMetafile& page = *drawer.GetPage(i)->GetMetafile();
        EXPECT_GT(page.GetWidth(), 200);
        EXPECT_GT(page.GetHeight(), 300);
        QImage image(page.GetWidth(), page.GetHeight(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        page.Play(painter, QRectF(0, 0, page.GetWidth(), page.GetHeight()));
        painter.end();
        EXPECT_TRUE(
            image.save(QStringLiteral(SX_BINARY_DIR "/tests/reports/dayworker-report-%1.png").arg(i + 1)));
    }
}

namespace
{
QString RunTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(20000))
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}
} // namespace

// The 28-day fixture's report built for the printer and printed through the printer drawer into a PDF
// file: four sheets (the daily graph, the clock-hour graph sharing its sheet with the from-waking one,
// the Nth-day graph on a landscape sheet, the conclusions), the record's footer with "Page n of N" on
// every one, and each sheet drawn to PNG to look at.
TEST(RecordReport, TheDayWorkersReportPrintsToAPdfFile)
{
    const QString file = QStringLiteral(SX_BINARY_DIR "/tests/reports/dayworker-report.pdf");
    TPageSetup setup;
    TPdfFilePrintTarget target(file, setup, 300);
    target.SetTitle(QStringLiteral("Serix report"));

    TRecordReport report("dayworker.sxf");
    TTestReportGenerator& generator = report.Build(true, target.GetDevice());
    TVornReportPrinterDrawer drawer;
    drawer.SetPrintTarget(&target);
    QStringList errors;
    drawer.SetErrorSink([&](const QString& m) { errors << m; });
    drawer.PrepareForPrinter(*generator.GetDocument(), generator.GetStyle(), setup);
    ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    const int pages = drawer.GetPageCount();
    ASSERT_EQ(pages, 4);
    drawer.Print(false, -1, -1, 1, false, false);

    const QString info =
        RunTool(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), "1", "-l", QString::number(pages), file});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(pages))))
        << info.toStdString();
    QStringList landscape;
    for (const QRegularExpressionMatch& m :
         QRegularExpression(QStringLiteral("Page\\s+(\\d+) size:\\s+842 x 595")).globalMatch(info))
        landscape << m.captured(1);
    EXPECT_EQ(landscape, QStringList{"3"}) << info.toStdString();

    const QStringList onPage = {"Bakery", "Average Hour for Rest and Day Shift days", "Mean day of period",
                                "Patient Details"};
    for (int page = 1; page <= pages; ++page) {
        const QString text =
            RunTool(QStringLiteral("pdftotext"),
                    {"-f", QString::number(page), "-l", QString::number(page), "-layout", file, "-"});
        EXPECT_TRUE(text.contains(QStringLiteral("Page %1 of %2").arg(page).arg(pages))) << page;
        EXPECT_TRUE(text.contains(QStringLiteral("01/01/2007 - 28/01/2007, Test Dayworker, T0001"))) << page;
        if (page <= onPage.size())
            EXPECT_TRUE(text.contains(onPage[page - 1])) << page << "\n" << text.toStdString();
    }
    const QString all = RunTool(QStringLiteral("pdftotext"), {file, "-"}).simplified();
    EXPECT_TRUE(all.contains(QStringLiteral("86% of workers with optimal data and a score >= 3.3 will have "
                                            "occupational asthma.")))
        << all.toStdString();
    RunTool(
        QStringLiteral("pdftoppm"),
        {"-r", "50", "-png", file, QStringLiteral(SX_BINARY_DIR "/tests/reports/dayworker-report-sheet")});
}
