#include "recordreporttesting.h"

#include "SerixConstants.h"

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

void TwoExposureWeeks(TSpirometryRecord& record)
{
    SetFixturePatient(record, QStringLiteral("Test Baker"), QStringLiteral("T0009"), 500,
                      QStringLiteral("Bakery"), 255);
    record.GetDemographic()->AddWorkExposure(QStringLiteral("Flour"), true, 65280);
    MakeShiftRecord(record, 28, TwoExposures);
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
        for (int i = 0; i < 2; ++i)
            SerixOptions().SetWatermark(i, std::make_unique<QImage>(20 + 10 * i, 20, QImage::Format_RGB32));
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
// a landscape page centred without a page break of its own.
TEST(RecordReport, SectionsPlaceTheirGraphsForScreenAndPrinter)
{
    struct Case {
        bool ForPrinter;
        QStringList Skeleton;
    };
    const Case cases[] = {
        {false,
         {"down CenterWidth: Picture daily", "Orientation portrait",
          "down PageDown+LeftOfPage+TopOfPage: Picture hour day", "Orientation portrait",
          "down PageDown+LeftOfPage+TopOfPage+CenterWidth: Picture waking day", "Orientation landscape",
          "down PageDown+LeftOfPage+TopOfPage: Picture nth day", "Orientation portrait",
          "down PageDown+LeftOfReport+TopOfPage: Paragraph \"Patient Details\""}},
        {true,
         {"down CenterWidth: Picture daily", "Orientation portrait",
          "down PageDown+LeftOfPage+TopOfPage+CenterWidth: Picture hour day",
          "down LeftOfPage+CenterWidth: Picture waking day", "Orientation landscape",
          "down LeftOfPage+CenterWidth+LeftIfDown+CenterHeightIfDown: Picture nth day",
          "Orientation portrait", "down PageDown+LeftOfReport+TopOfPage: Paragraph \"Patient Details\""}},
    };
    for (const Case& c : cases) {
        TRecordReport report([](TSpirometryRecord& r) { FourWeeks(r); });
        TTestReportGenerator& generator = report.Build(c.ForPrinter);
        EXPECT_EQ(Skeleton(report.Dump()), c.Skeleton) << c.ForPrinter;
        EXPECT_TRUE(generator.GetGraphSectionAdded() && generator.GetHourSectionAdded() &&
                    generator.GetFromWakingSectionAdded() && generator.GetNthDaySectionAdded() &&
                    generator.GetConclusionsSectionAdded());
        EXPECT_TRUE(report.Messages.Texts.isEmpty()) << report.Messages.Texts.join('\n').toStdString();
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
    TRecordReport two(TwoExposureWeeks);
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
