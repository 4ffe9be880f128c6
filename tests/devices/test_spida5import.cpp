/*
 * Checks the import of Spida5 tables into spirometry records, and the Jet helpers that compare,
 * key and format database values. The curve test calls ReadCurve on its own; the import tests fill
 * patient, examination and result rows, tied together by patient ID and test index, and pass them
 * through Spida5Tables to a TRun. A TRun holds the chooser, records and messages of one import, so
 * the chooser's answers (Keep, Confirm) must be set before Run and the results read after it.
 * Fields a test leaves alone keep the row's defaults, and many expected values come from those.
 */
#include "Demographic.h"
#include "accessimportfixtures.h"
#include "spida5import.h"
#include "uspirometryblows.h"

#include <gtest/gtest.h>

using namespace AccessImportFixtures;

namespace
{

using TRun = AccessImportFixtures::TImportRun<TSpida5Import>;

// Turns a curve into "x y" strings so that a whole graph is compared, and printed on failure, at
// once. The default formatting keeps six significant digits, which hides rounding: 3 * 0.1 reads
// as 0.3.
QStringList Points(const TSpirometryGraphReadOnly& graph)
{
    QStringList points;
    for (int i = 0; i < graph.GetCount(); ++i)
        points << QStringLiteral("%1 %2").arg(double(graph.GetX(i))).arg(double(graph.GetY(i)));
    return points;
}

} // namespace

TEST(Jet, TheDatabasesRulesForText)
{
    EXPECT_EQ(Jet::Compare(QStringLiteral("smith"), QStringLiteral("SMITH")), 0);
    EXPECT_LT(Jet::Compare(QStringLiteral("adams"), QStringLiteral("Baker")), 0);
    EXPECT_LT(Jet::Compare(QVariant(), QStringLiteral("a")), 0); // nulls first
    EXPECT_EQ(Jet::Compare(QVariant(), QString()), 0);
    EXPECT_LT(Jet::Compare(9, 10), 0); // numbers as numbers
    EXPECT_EQ(Jet::Compare(3, 3.0), 0);
    // Two nulls tie when ordered but are not equal, so Compare() == 0 cannot stand in for Equal.
    EXPECT_FALSE(Jet::Equal(QVariant(), QVariant()));
    EXPECT_TRUE(Jet::Equal(3, 3.0));
    EXPECT_EQ(Jet::Key(QStringLiteral("Ärzte")), Jet::Key(QStringLiteral("äRZTE")));
    // The parts of a key stay apart; simply joined, both would read "abc" and different rows would
    // share a key.
    EXPECT_NE(Jet::Key({QStringLiteral("a"), QStringLiteral("bc")}),
              Jet::Key({QStringLiteral("ab"), QStringLiteral("c")}));
    EXPECT_NE(Jet::Key(1), Jet::Key(QStringLiteral("1")));

    EXPECT_EQ(Jet::Concat({QStringLiteral("Smith"), QStringLiteral(", "), QStringLiteral("Jo")}),
              "Smith, Jo");
    // One null part makes the whole text null instead of leaving "Smith, ".
    EXPECT_FALSE(Jet::Concat({QStringLiteral("Smith"), QStringLiteral(", "), QVariant()}).isValid());
    const TDateTime dob = EncodeDate(1970, 6, 1);
    // A time of midnight is left out, any other time is appended; the chooser's lines in the
    // import test show the same two forms.
    EXPECT_EQ(Jet::CStr(dob, TFieldType::ftDateTime), "01/06/1970");
    EXPECT_EQ(Jet::CStr(dob + EncodeTime(8, 30, 5, 0), TFieldType::ftDateTime), "01/06/1970 08:30:05");
    EXPECT_FALSE(Jet::CStr(QVariant(), TFieldType::ftDateTime).isValid());
}

TEST(Spida5Import, CurveTexts)
{
    // Read with an x factor of 0.1 and a y factor of 6: 10,20 becomes 1 120, 30,-5 is dropped and
    // sets the invalid flag, and 40,50 becomes 4 300. With a count of 1 the negative pair is never
    // reached, so the flag stays clear.
    const char* const text = "10,20\r\n30,-5 40,50";
    const struct {
        const char* text;
        // Counts the pairs to take from the text, not the points: the curve also starts with an
        // origin point, which is all that remains for a count of zero or less.
        int count;
        QStringList points;
        bool invalid;
    } cases[] = {
        {text, 3, {"0 0", "1 120", "4 300"}, true},
        {text, 2, {"0 0", "1 120"}, true},
        {text, 1, {"0 0", "1 120"}, false},
        {text, 0, {"0 0"}, false},
        {"1, 2,,3\n\n4 ", 2, {"0 0", "0.1 12", "0.3 24"}, false},
        {"", -1, {"0 0"}, false},
    };
    for (const auto& c : cases) {
        bool invalid = false;
        auto curve = TSpida5Import::ReadCurve(QString::fromLatin1(c.text), c.count, 0.1, 6, invalid);
        EXPECT_EQ(Points(*curve->GetReadOnly()), c.points) << c.text << " " << c.count;
        EXPECT_EQ(invalid, c.invalid) << c.text << " " << c.count;
    }
    bool invalid = false;
    // Two pairs need four numbers and the text has three; running out raises instead of returning
    // a shorter curve.
    EXPECT_THROW(TSpida5Import::ReadCurve(QStringLiteral("1,2,3"), 2, 0.1, 6, invalid), EConvertError);
    // Only whole numbers are accepted.
    EXPECT_THROW(TSpida5Import::ReadCurve(QStringLiteral("1,2.5"), 1, 0.1, 6, invalid), EConvertError);
    // Here the factors give 600 * 0.0016666667 = 1 and 40 * 0.1 = 4.
    auto volume = TSpida5Import::ReadCurve(QStringLiteral("600,40"), 1, 0.0016666667, 0.1, invalid);
    EXPECT_FLOAT_EQ(volume->GetReadOnly()->GetX(1), 1.0f);
    EXPECT_FLOAT_EQ(volume->GetReadOnly()->GetY(1), 4.0f);
}

TEST(Spida5Import, OneReadingPerTestOfEachExamination)
{
    // The namesake shares the name Smith, Jo but not the date of birth, so the two must stay
    // separate records.
    TPatientRow jo, namesake, unchosen;
    namesake.ID = "P2";
    // The time of day becomes part of this patient's line in the chooser, so Keep has to spell it
    // out too.
    namesake.DOB = When(1980, 1, 2, 8, 30);
    namesake.Occupation = "";
    namesake.Medication = Null();
    namesake.Sex = 0;
    namesake.Race = 3;
    unchosen.ID = "P3";
    unchosen.LastName = "Zeta";
    TExamRow first, second, other, theirs;
    first.Tests = {2, 1};
    second.Date = When(2024, 3, 12, 9);
    second.Tests = {4};
    other.ID = "P2";
    other.Date = When(2024, 3, 6, 14);
    other.Tests = {3, 3};
    theirs.ID = "P3";
    theirs.Tests = {1};
    TResultRow one, two, three, four;
    one.FVL = "10,20\r\n30,-5 40,50";
    one.FVLCount = 3;
    one.VTL = "600,40";
    one.VTLCount = 1;
    two.Index = 2;
    // PEF is read back multiplied by 0.6: 800 gives 480, 700 gives 420 and 600 gives 360.
    two.PEF = 800;
    three.Index = 3;
    three.PEF = 700;
    four.Index = 4;
    four.PEF = 600;
    TRun run;
    run.Chooser.Keep = QStringList{"Smith, Jo, 01/06/1970", "Smith, Jo, 02/01/1980 08:30:00"};
    // Patients and examinations are passed out of order on purpose: the chooser's list and the
    // timeline must come out sorted all the same.
    run.Run(Spida5Tables({namesake, unchosen, jo}, {other, theirs, second, first}, {one, two, three, four}));
    EXPECT_EQ(run.Chooser.Shown, (QStringList{"Smith, Jo, 01/06/1970", "Smith, Jo, 02/01/1980 08:30:00",
                                              "Zeta, Jo, 01/06/1970"}));
    ASSERT_EQ(run.Records.Count(), 2);

    const TSpirometryRecord& record = run.Records.Record(0);
    const TDemographicReadOnly* d = record.GetDemographic();
    EXPECT_EQ(d->GetFullName(), "Jo Smith");
    EXPECT_EQ(d->GetPatientID(), "P1");
    EXPECT_EQ(d->GetJobs()->GetCount(), 1);
    EXPECT_EQ(d->GetJobs()->GetString(0), "baker");
    EXPECT_EQ(d->GetTreatments()->GetString(0), "inhaler");
    EXPECT_EQ(d->GetMeterType(), mtMicroMedicalSpida5);
    EXPECT_EQ(d->GetDOB(), EncodeDate(1970, 6, 1));
    // The age in March 2024, before the birthday on 1 June.
    EXPECT_EQ(d->GetAge(), 53);
    EXPECT_FLOAT_EQ(d->GetHeight(), 1.75f);
    EXPECT_EQ(d->GetSex(), sexFemale);
    EXPECT_EQ(d->GetRace(), raceCaucasian);
    EXPECT_GT(d->GetPredicted(rtPEF), 0);
    EXPECT_FLOAT_EQ(record.GetCorvaneHeader()->GetWeight(), 70.5f);
    EXPECT_FALSE(record.GetCorvaneHeader()->GetSmoker());
    EXPECT_EQ(record.GetCorvaneHeader()->GetSourceFile(), run.Path);
    EXPECT_TRUE(record.GetNeedsSaving());

    // Tests 1 and 2 at the first examination's time, in the order of the results table; test 4 later.
    const auto* timeline = record.GetTimeline();
    ASSERT_EQ(timeline->GetCount(), 3);
    const TSpirometryReadingReadOnly* reading = timeline->GetReading(0);
    EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn", reading->GetDateTime()), "05/03/2024 09:00");
    EXPECT_EQ(reading->GetValue(0), 510);
    EXPECT_FLOAT_EQ(reading->GetValue(1), 3.2f);
    EXPECT_EQ(reading->GetValue(5), 420);
    EXPECT_EQ(reading->GetStatus(), rsUnchecked);
    ASSERT_EQ(reading->GetBlows()->GetCount(), 1);
    const TSpirometryBlowReadOnly* blow = reading->GetBlows()->GetBlow(0);
    EXPECT_EQ(blow->GetQuality(), T3SNotSure);
    EXPECT_EQ(Points(*blow->GetFlowVolumeLoop()), (QStringList{"0 0", "1 120", "4 300"}));
    // One stored pair plus the origin point.
    EXPECT_EQ(blow->GetVolumeTimeGraph()->GetCount(), 2);
    EXPECT_EQ(timeline->GetReading(1)->GetValue(0), 480);
    EXPECT_EQ(timeline->GetReading(2)->GetValue(0), 360);

    const TSpirometryRecord& other2 = run.Records.Record(1);
    EXPECT_EQ(other2.GetDemographic()->GetPatientID(), "P2");
    // An empty occupation and a null medication both give an empty list, not a list with one blank
    // entry.
    EXPECT_EQ(other2.GetDemographic()->GetJobs()->GetCount(), 0);
    EXPECT_EQ(other2.GetDemographic()->GetTreatments()->GetCount(), 0);
    EXPECT_EQ(other2.GetDemographic()->GetSex(), sexMale);
    EXPECT_EQ(other2.GetDemographic()->GetRace(), raceHispanic);
    EXPECT_EQ(other2.GetDemographic()->GetAge(), 44);
    ASSERT_EQ(other2.GetTimeline()->GetCount(), 1); // test 3 named twice is one reading
    EXPECT_EQ(other2.GetTimeline()->GetReading(0)->GetValue(0), 420);
    EXPECT_EQ(other2.GetTimeline()->GetReading(0)->GetBlows()->GetCount(), 1);

    // The invalid-graph warning goes to its patient only.
    ASSERT_EQ(run.Messages->GetChildCount(), 2);
    ASSERT_EQ(run.Messages->GetStoreChild(0)->GetMessages().size(), 1u);
    EXPECT_EQ(run.Messages->GetStoreChild(0)->GetMessages()[0]->GetText(),
              TSpida5Import::InvalidGraphWarning);
    EXPECT_FALSE(run.Messages->GetStoreChild(1)->HasMessages());
    EXPECT_TRUE(run.Messages->GetMessages().empty());
    // Progress is counted in chosen patients, two of the three shown.
    EXPECT_EQ(run.Chooser.StartedAt, 2);
    EXPECT_EQ(run.Chooser.Steps, 2);
    EXPECT_EQ(run.Chooser.Finished, 1);
}

TEST(Spida5Import, FailuresAndCancel)
{
    TResultRow shortCurve;
    // Two pairs where the count promises three.
    shortCurve.FVL = "10,20 30,40";
    shortCurve.FVLCount = 3;
    TRun curve;
    EXPECT_THROW(curve.Run(Spida5Tables({TPatientRow{}}, {TExamRow{}}, {shortCurve})), EConvertError);
    // The failed patient leaves no half-filled record, and the progress is still finished once
    // although Run throws.
    EXPECT_EQ(curve.Records.Count(), 0);
    EXPECT_EQ(curve.Chooser.Finished, 1);

    TRun demographics;
    EXPECT_THROW(demographics.Run(Spida5Tables({TPatientRow{}}, {TExamRow{}}, {TResultRow{}}, false)),
                 EAccessError);
    ASSERT_EQ(demographics.Messages->GetMessages().size(), 1u);
    const QString text = demographics.Messages->GetMessages()[0]->GetText();
    EXPECT_TRUE(text.startsWith(TSpida5Import::DemographicsFailure) && text.contains("occupation"))
        << text.toStdString();
    // The failure comes before the progress is started, so the chooser still holds -1.
    EXPECT_EQ(demographics.Chooser.StartedAt, -1);

    TRun cancelled;
    cancelled.Chooser.Confirm = false;
    // Cancelling is not an exception: Run returns normally and leaves only a message.
    cancelled.Run(Spida5Tables({TPatientRow{}}, {TExamRow{}}, {TResultRow{}}));
    EXPECT_EQ(cancelled.Records.Count(), 0);
    EXPECT_EQ(cancelled.Messages->GetMessages()[0]->GetText(), "Cancelled by user");
    EXPECT_TRUE(cancelled.Messages->ContainsText("error"));

    TRun easyOne;
    EXPECT_THROW(easyOne.Run(EasyOneTables({TTestRow{}})), EAccessError);
}

// A patient entered twice under one name and date of birth is one record: the later row's details, the
// tests of both.
TEST(Spida5Import, OnePatientEnteredTwice)
{
    // Both rows keep the default name and date of birth and differ in ID, so only name and date
    // can bring them together.
    TPatientRow first, again;
    again.ID = "P9";
    again.Occupation = "nurse";
    TExamRow exam, later;
    // This examination hangs on the second ID; looking up examinations by one ID alone would lose
    // a reading.
    later.ID = "P9";
    later.Date = When(2024, 3, 7, 9);
    later.Tests = {2};
    TResultRow one, two;
    two.Index = 2;
    TRun run;
    run.Run(Spida5Tables({first, again}, {exam, later}, {one, two}));
    EXPECT_EQ(run.Chooser.Shown, QStringList{"Smith, Jo, 01/06/1970"});
    ASSERT_EQ(run.Records.Count(), 1);
    EXPECT_EQ(run.Records.Record(0).GetDemographic()->GetPatientID(), "P9");
    EXPECT_EQ(run.Records.Record(0).GetDemographic()->GetJobs()->GetString(0), "nurse");
    EXPECT_EQ(run.Records.Record(0).GetTimeline()->GetReadingCount(), 2);
}
