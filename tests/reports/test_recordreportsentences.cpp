/*
 * Checks the sentence chosen for each score test, data quality and value. Every row of a table
 * names the test, the quality flag, the value and the expected text; Choose turns the row into a
 * call of the matching sentence function, and the one test loops over the rows and compares the
 * strings exactly. An empty expected string stands for a combination that yields no sentence.
 */
#include "uCreateSerixReport.h"

#include <gtest/gtest.h>

namespace
{
struct SentenceCase {
    const char* Test;
    // Passed on by the absolute, percent and Serix branches of Choose alone; the abc and timepoint
    // rows set it to true merely to fill the field.
    bool Optimal;
    // Holds the score of every test as a double, so the timepoint rows carry whole numbers here.
    double Value;
    QString Expected;
};

// Picks the function by the row's name. The Serix sentence is the fallback, so "serix" itself is
// not compared and any other unmatched name would end there as well.
QString Choose(const SentenceCase& c)
{
    const QString test = QString::fromLatin1(c.Test);
    if (test == QLatin1String("absolute"))
        return AbsoluteDifferenceSentence(c.Optimal, c.Value);
    if (test == QLatin1String("percent"))
        return PercentPredictedSentence(c.Optimal, c.Value);
    if (test == QLatin1String("abc"))
        return AbcScoreSentence(c.Value);
    // The cast drops a fraction, so 1 and 2 arrive unchanged as ints.
    if (test == QLatin1String("timepoint"))
        return TimepointSentence(static_cast<int>(c.Value));
    return SerixScoreSentence(c.Optimal, c.Value);
}
} // namespace

// Each threshold on both sides and on the threshold itself ("at least" includes it); the double blanks
// inside some sentences belong to the text.
TEST(RecordReportSentences, EachTestQualityAndValueChoosesItsSentenceCharacterForCharacter)
{
    // The expected texts are written out in full and not put together from parts, so a changed
    // blank or number in one sentence fails just the rows that use it.
    const QString abs98 =
        "98% of workers with optimal data and a score >= 15.7 will have occupational asthma.";
    const QString abs83 =
        "83% of workers with suboptimal data and a score >= 15.7 will have occupational asthma.";
    const QString abs48 =
        "48% of workers with a history suggestive of occupational asthma and suboptimal data "
        "and a score < 15.7 will have  occupational asthma.";
    const QString abs31 =
        "31% of workers with  a history suggestive of occupational asthma and optimal data and "
        "a score < 15.7 will have occupational asthma.";
    const QString pct86 =
        "86% of workers with optimal data and a score >= 3.3 will have occupational asthma.";
    const QString pct37 =
        "37% of workers with  a history suggestive of occupational asthma and suboptimal data "
        "and a score < 3.3 will have occupational asthma.";
    const QString pct18 =
        "18% of workers with  a history suggestive of occupational asthma and optimal data and "
        "a score < 3.3 will have  occupational asthma.";
    const QString abc91 = "91% of workers with optimal data and a score >= 15 will have occupational asthma.";
    const QString abc32 =
        "32% of workers with  a history suggestive of occupational asthma and optimal data and "
        "a score < 15 will have occupational asthma.";
    const QString tp93 = "93% of workers with analysable data and a positive timepoint score will have "
                         "occupational asthma.";
    const QString tp23 =
        "23% of workers with  a history suggestive of occupational asthma and analysable data "
        "and a negative timepoint score  will have occupational asthma.";
    const QString sx83 =
        "83% of workers with sub optimal data and a positive Serix score will have occupational "
        "asthma.";
    const QString sx92 = "92% of workers with optimal data and a positive Serix score will have occupational "
                         "asthma.";
    const QString sx36 =
        "36% of workers with  a history suggestive of occupational asthma and sub optimal data "
        "and a negative Serix score will have occupational asthma.";
    const QString sx26 =
        "26% of workers with  a history suggestive of occupational asthma and optimal data and "
        "a negative Serix score will have occupational asthma.";
    // Rows come in pairs around a threshold: 15.7 with optimal data expects the 98% text and 15.69
    // the 31% text. The Serix threshold of 2.5 is not named in its sentences and shows only here.
    const SentenceCase cases[] = {
        {"absolute", true, 15.7, abs98},   {"absolute", true, 40, abs98},
        {"absolute", false, 15.7, abs83},  {"absolute", false, 15.69, abs48},
        {"absolute", true, 15.69, abs31},  {"absolute", true, -3, abs31},
        {"percent", true, 3.3, pct86},     {"percent", true, 3.29, pct18},
        {"percent", false, 3.29, pct37},   {"percent", false, 3.3, QString()}, // no sentence
        {"percent", false, 12, QString()}, {"abc", true, 15, abc91},
        {"abc", true, 14.99, abc32},       {"timepoint", true, 1, tp93},
        {"timepoint", true, 2, tp23},      {"timepoint", true, 0, QString()},
        {"serix", false, 2.5, sx83},       {"serix", true, 2.5, sx92},
        {"serix", false, 2.49, sx36},      {"serix", true, 2.49, sx26},
    };
    // The name, flag and value go into the failure message because all rows fail on the same
    // source line.
    for (const SentenceCase& c : cases)
        EXPECT_EQ(Choose(c), c.Expected) << c.Test << " optimal " << c.Optimal << " value " << c.Value;
}
