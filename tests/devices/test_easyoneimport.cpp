/*
 * Feeds the EasyOne import with tables built from test, trial and grading rows and checks the
 * spirometry records it hands out. EasyOneTables makes the tables, a run takes them through the
 * patient choice and the import, and afterwards holds the records, the messages and what the
 * chooser saw. Times packed into the patient id and graded tests become timeline events, while
 * trials become blows within one reading per test. Cancelling ends with a message and a failure
 * raises; neither leaves a record.
 */
#include "Demographic.h"
#include "accessimportfixtures.h"
#include "easyoneimport.h"
#include "uspirometryblows.h"

#include <gtest/gtest.h>

using namespace AccessImportFixtures;

namespace
{

using TRun = AccessImportFixtures::TImportRun<TEasyOneImport>;

} // namespace

TEST(EasyOneImport, HHMMGroups)
{
    // A group needs four ASCII digits with hours up to 23 and minutes up to 59; the digits of
    // another script in the last case are refused. 0 is the answer for none, so "0000" cannot mean
    // midnight.
    const struct {
        const char* text;
        int minutes; // -1: none
    } cases[] = {
        {"0730", 7 * 60 + 30}, {"2359", 23 * 60 + 59}, {"0001", 1},  {"0000", -1}, {"____", -1}, {"07__", -1},
        {"7:30", -1},          {"2400", -1},           {"0760", -1}, {"07", -1},   {"", -1},     {"+730", -1},
        {"٠٧٣٠", -1}};
    for (const auto& c : cases) {
        const TDateTime time = TEasyOneImport::HHMMToTime(QString::fromUtf8(c.text));
        if (c.minutes < 0)
            EXPECT_EQ(time, 0) << c.text;
        else
            EXPECT_EQ(TimeOfDayMSecs(time), c.minutes * MSecsPerMinute) << c.text;
    }
}

// Events of one patient from the HHMM groups of each test's patient id.
TEST(EasyOneImport, EventTimes)
{
    // The id holds three groups of four characters: waking, start of work and end of work, which
    // give events 1, 2 and 3. With "08000200____" the start 02:00 lies before waking at 08:00, so
    // twelve hours are added and event 2 stands at 14:00; the last group is none. In
    // "060008000400" the end 04:00 is before the start 08:00 and becomes 16:00.
    const struct {
        const char* what;
        std::vector<std::pair<QJsonValue, QString>> tests;
        QStringList events;
    } cases[] = {
        {"wake and end work, no start work",
         {{When(2024, 3, 5, 10), "0730____1700"}},
         {"1 05/03/2024 07:30", "3 05/03/2024 17:00"}},
        {"two tests that day add each once",
         {{When(2024, 3, 5, 10), "0730____1700"}, {When(2024, 3, 5, 16), "0730____1700"}},
         {"1 05/03/2024 07:30", "3 05/03/2024 17:00"}},
        {"a morning start before waking is of the afternoon",
         {{When(2024, 3, 5, 10), "08000200____"}},
         {"1 05/03/2024 08:00", "2 05/03/2024 14:00"}},
        {"the same times on the next day, tested later, are added again",
         {{When(2024, 3, 5, 10), "0730________"}, {When(2024, 3, 6, 10), "0730________"}},
         {"1 05/03/2024 07:30", "1 06/03/2024 07:30"}},
        {"the same time on the next day, tested before it, is not",
         {{When(2024, 3, 5, 10), "0730________"}, {When(2024, 3, 6, 6), "0730________"}},
         {"1 05/03/2024 07:30"}},
        {"a time within a minute of the last counts as the same",
         {{When(2024, 3, 5, 10), "0730________"},
          {When(2024, 3, 5, 11), "0731________"},
          {When(2024, 3, 5, 12), "0733________"}},
         {"1 05/03/2024 07:30", "1 05/03/2024 07:33"}},
        {"a group that means none forgets the last time",
         {{When(2024, 3, 5, 10), "0730________"},
          {When(2024, 3, 5, 11), "0000________"},
          {When(2024, 3, 5, 12), "0730________"}},
         {"1 05/03/2024 07:30", "1 05/03/2024 07:30"}},
        {"end work before start work moves to the afternoon",
         {{When(2024, 3, 5, 18), "060008000400"}},
         {"1 05/03/2024 06:00", "2 05/03/2024 08:00", "3 05/03/2024 16:00"}},
        {"a start later than the test and long after waking is of the evening before",
         {{When(2024, 3, 5, 10), "06002200____"}, {When(2024, 3, 7, 5), "06002300____"}},
         {"1 05/03/2024 06:00", "2 05/03/2024 22:00", "2 06/03/2024 23:00"}},
        {"unreadable groups and a short id mean none",
         {{When(2024, 3, 5, 10), "ab__99990715"}, {When(2024, 3, 6, 10), "07"}},
         {"3 05/03/2024 07:15"}},
    };
    // Repeats are judged against the last time of the same group: 07:31 is within a minute of
    // 07:30 and adds nothing, 07:33 does. A "0000" in between clears that memory, so an equal
    // 07:30 is added again.
    for (const auto& c : cases) {
        std::vector<TTestRow> tests;
        for (const auto& [date, patientID] : c.tests) {
            TTestRow row;
            row.Date = date;
            row.PatientID = patientID;
            row.RecNum = int(tests.size());
            tests.push_back(row);
        }
        TRun run;
        run.Run(EasyOneTables(tests));
        ASSERT_EQ(run.Records.Count(), 1) << c.what;
        EXPECT_EQ(Events(run.Records.Record(0)), c.events) << c.what;
    }
}

TEST(EasyOneImport, EachPatientStartsWithoutEarlierTimes)
{
    TTestRow a, b;
    a.Name = "Ann Lee";
    // Both have the same id and the same default date. If Ann's last times were carried over to
    // Bob, his 07:30 and 17:00 would count as repeats and his record would have no events.
    a.PatientID = b.PatientID = "0730____1700";
    b.Name = "Bob Ray";
    b.RecNum = 2;
    TRun run;
    run.Run(EasyOneTables({a, b}));
    ASSERT_EQ(run.Records.Count(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(Events(run.Records.Record(i)), (QStringList{"1 05/03/2024 07:30", "3 05/03/2024 17:00"}));
}

TEST(EasyOneImport, GradedTestsGoToBed)
{
    TTestRow first, second, third, other;
    first.RecNum = 1;
    second.RecNum = 2;
    second.Date = When(2024, 3, 6, 21, 15);
    third.RecNum = 3;
    third.Date = When(2024, 3, 7, 21);
    other.SerNr = 2; // the same record number on another meter
    other.RecNum = 3;
    other.Date = When(2024, 3, 8, 21);
    TRun run;
    // Grading rows are matched by record number and meter: {1, 1, 3} stands twice yet gives one
    // event, and {3, 7, 3} names a meter that no test has. The last value 2 leads to no event,
    // unlike 3 and 11.
    run.Run(EasyOneTables({first, second, third, other}, {},
                          {{1, 1, 3}, {2, 1, 11}, {3, 1, 2}, {1, 1, 3}, {3, 7, 3}}));
    ASSERT_EQ(run.Records.Count(), 1);
    EXPECT_EQ(Events(run.Records.Record(0)), (QStringList{"4 05/03/2024 10:00", "4 06/03/2024 21:15"}));
}

TEST(EasyOneImport, TrialsBecomeBlowsOfOneReadingPerTest)
{
    TTestRow test, qc;
    qc.RecNum = 2;
    qc.AutoQCOn = true;
    qc.Date = When(2024, 3, 6, 10);
    TTrialRow good, rejected, better, drug, second;
    good.PEF = -8.5;
    good.FEV1 = -3.2;
    good.FV = Samples({100, -200, 300});
    good.FVLength = 3;
    good.VT = Samples({1, 2, 3, 4});
    good.VTLength = 9; // beyond the bytes: only the four samples
    rejected.PEF = -9.5;
    rejected.FEV1 = -4.0;
    rejected.Accept = false;
    better.PEF = -8.0;
    better.FEV1 = -3.5;
    // A trial with PrePost set stays out altogether: its 12 L/s would otherwise make the reading's
    // PEF 720 and its blows four.
    drug.PrePost = 1;
    drug.PEF = -12;
    second.RecNum = 2;
    second.Date = When(2024, 3, 6, 10, 1);
    second.PEF = -7;
    TRun run;
    // The rows of the two tests are interleaved: better comes after second and still has to join
    // the first reading.
    run.Run(EasyOneTables({test, qc}, {good, rejected, drug, second, better}));
    ASSERT_EQ(run.Records.Count(), 1);
    const auto* timeline = run.Records.Record(0).GetTimeline();
    ASSERT_EQ(timeline->GetCount(), 2);

    const TSpirometryReadingReadOnly* reading = timeline->GetReading(0);
    EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn", reading->GetDateTime()), "05/03/2024 10:00");
    EXPECT_EQ(reading->GetStatus(), rsCheckedAndGood);
    ASSERT_EQ(reading->GetBlows()->GetCount(), 3);
    EXPECT_EQ(reading->GetValue(0), 510);        // -8.5 L/s
    EXPECT_FLOAT_EQ(reading->GetValue(1), 3.5f); // the rejected blow's 4.0 is left out
    EXPECT_FLOAT_EQ(reading->GetValue(4), 4.1f);
    EXPECT_EQ(reading->GetValue(9), 360);
    const TSpirometryBlowReadOnly* blow = reading->GetBlows()->GetBlow(0);
    EXPECT_EQ(blow->GetQuality(), T3SYes);
    // A rejected trial is kept as a blow with its own values, 9.5 * 60 = 570, but marked T3SNo and
    // left out of the reading's best ones.
    EXPECT_EQ(reading->GetBlows()->GetBlow(1)->GetQuality(), T3SNo);
    EXPECT_EQ(reading->GetBlows()->GetBlow(1)->GetValue(0), 570);
    EXPECT_FLOAT_EQ(blow->GetValue(5), 420);
    EXPECT_FLOAT_EQ(blow->GetValue(2), 3.9f);

    const TSpirometryGraphReadOnly* loop = blow->GetFlowVolumeLoop();
    ASSERT_EQ(loop->GetCount(), 3);
    // Points lie 0.03 apart from 0, so the third is at 0.06. A flow sample is scaled by -0.6: 100
    // gives -60 and -200 gives 120.
    EXPECT_FLOAT_EQ(loop->GetX(2), 0.06f);
    EXPECT_FLOAT_EQ(loop->GetY(0), -60);
    EXPECT_FLOAT_EQ(loop->GetY(1), 120);
    const TSpirometryGraphReadOnly* volume = blow->GetVolumeTimeGraph();
    ASSERT_EQ(volume->GetCount(), 4);
    EXPECT_FLOAT_EQ(volume->GetX(3), 0.003f);
    EXPECT_FLOAT_EQ(volume->GetY(3), -0.04f);
    EXPECT_EQ(reading->GetBlows()->GetBlow(1)->GetFlowVolumeLoop()->GetCount(), 0);

    const TSpirometryReadingReadOnly* checked = timeline->GetReading(1);
    // The AutoQCOn of the second test turns the status to bad, but its blow and its PEF of 7 * 60
    // = 420 are kept.
    EXPECT_EQ(checked->GetStatus(), rsCheckedAndBad);
    EXPECT_EQ(checked->GetBlows()->GetCount(), 1);
    EXPECT_EQ(checked->GetValue(0), 420);
}

TEST(EasyOneImport, CurveCountsAreBoundByTheBytes)
{
    const QByteArray three("\x01\x00\xff\xff\x00\x80", 6);
    // A sample takes two bytes. The points are the lesser of the count asked for and the whole
    // samples present: 1000 gives 3, five bytes give 2, and a negative count gives none.
    const struct {
        QByteArray bytes;
        int count;
        int points;
    } cases[] = {{three, 3, 3},         {three, 2, 2}, {three, 1000, 3},
                 {three.left(5), 3, 2}, {{}, 5, 0},    {three, -4, 0}};
    for (const auto& c : cases) {
        auto curve = TEasyOneImport::ReadCurve(c.bytes, c.count, 0.01, 0.001);
        EXPECT_EQ(curve->GetReadOnly()->GetCount(), c.points) << c.count;
    }
    auto curve = TEasyOneImport::ReadCurve(three, 3, 0.01, 0.001);
    EXPECT_FLOAT_EQ(curve->GetReadOnly()->GetY(1), 0.01f);
    // 327.68 at a scale of 0.01 is 32768, one more than a signed 16-bit number holds, so the sign
    // has to be turned in a wider type.
    EXPECT_FLOAT_EQ(curve->GetReadOnly()->GetY(2), 327.68f);
}

TEST(EasyOneImport, DemographicsFromEachNamesFirstTest)
{
    // The first row of a name settles the demographics, so the height 190 of the later row is not
    // used. Its id still counts for events, which is why 06/03 07:00 appears below.
    TTestRow first, later, other;
    first.Name = "Mary Ann de Vries";
    first.Gender = 1;
    first.Ethnic = 0;
    first.Smoker = 1;
    first.Height = 162;
    first.Weight = 61.5;
    later.Name = "MARY ANN DE VRIES"; // the same patient: names match without regard to case
    later.RecNum = 2;
    later.Height = 190;
    later.Date = When(2024, 3, 6, 10);
    later.PatientID = "0700________";
    other.Name = "Al Roe";
    other.BirthDate = Null();
    other.Ethnic = 9;
    other.RecNum = 3;
    TRun run;
    run.Run(EasyOneTables({first, later, other}));
    EXPECT_EQ(run.Chooser.Shown, (QStringList{"Al Roe", "Mary Ann de Vries"}));
    ASSERT_EQ(run.Records.Count(), 2);

    const TSpirometryRecord& mary = run.Records.Record(1);
    const TDemographicReadOnly* d = mary.GetDemographic();
    // The first word is the first name and the last word the family name; what lies between, "de"
    // included, goes to the middle names.
    EXPECT_EQ(d->GetFirstName(), "Mary");
    EXPECT_EQ(d->GetMiddleNames(), "Ann de");
    EXPECT_EQ(d->GetFamilyName(), "Vries");
    EXPECT_EQ(d->GetMeterType(), mtEasyOne);
    EXPECT_EQ(d->GetDOB(), EncodeDate(1970, 6, 1));
    EXPECT_FLOAT_EQ(d->GetHeight(), 1.62f);
    EXPECT_EQ(d->GetSex(), sexFemale);
    EXPECT_EQ(d->GetRace(), raceBlackAfrican);
    EXPECT_FLOAT_EQ(mary.GetCorvaneHeader()->GetWeight(), 61.5f);
    EXPECT_TRUE(mary.GetCorvaneHeader()->GetSmoker());
    EXPECT_EQ(Events(mary), QStringList{"1 06/03/2024 07:00"});
    EXPECT_TRUE(mary.GetNeedsSaving());
    EXPECT_EQ(mary.GetUpdateCount(), 0);
    EXPECT_EQ(run.Records.List.GetString(1), mary.GetTitleWithDates());

    const TDemographicReadOnly* al = run.Records.Record(0).GetDemographic();
    EXPECT_EQ(al->GetSex(), sexMale);
    EXPECT_EQ(al->GetRace(), raceUnknown);
    EXPECT_FALSE(al->GetDOBEntered());
    EXPECT_FALSE(run.Messages->HasMessages());
}

TEST(EasyOneImport, ChosenPatientsInListOrderEachWithItsMessages)
{
    TTestRow c, a, b;
    c.Name = "Cy Doe";
    a.Name = "Ann Lee";
    a.RecNum = 2;
    b.Name = "Bob Ray";
    b.RecNum = 3;
    TRun run;
    // The names are offered sorted, and the kept ones are handed out in that order whatever the
    // order of the rows: Cy stands first in the table and comes last.
    run.Chooser.Keep = QStringList{"Ann Lee", "Cy Doe"};
    run.Run(EasyOneTables({c, a, b}, {TTrialRow{}}));
    EXPECT_EQ(run.Chooser.Shown, (QStringList{"Ann Lee", "Bob Ray", "Cy Doe"}));
    ASSERT_EQ(run.Records.Count(), 2);
    EXPECT_EQ(run.Records.Record(0).GetDemographic()->GetFullName(), "Ann Lee");
    EXPECT_EQ(run.Records.Record(1).GetDemographic()->GetFullName(), "Cy Doe");
    EXPECT_EQ(run.Records.Record(1).GetTimeline()->GetReadingCount(), 1);
    ASSERT_EQ(run.Messages->GetChildCount(), 2);
    EXPECT_EQ(run.Messages->GetStoreChild(0)->GetTitle(), "Ann Lee");
    EXPECT_EQ(run.Messages->GetStoreChild(1)->GetTitle(), "Cy Doe");
    EXPECT_EQ(run.Chooser.StartedAt, 6);
    EXPECT_EQ(run.Chooser.Steps, 3); // two names' events, nobody's graded tests, Cy's trials
    EXPECT_EQ(run.Chooser.Finished, 1);
}

TEST(EasyOneImport, CancelHandsOutNothingAndSaysSo)
{
    TRun run;
    // Refusing the choice does not raise: Run returns, one message is left and the progress bar is
    // never started, which StartedAt -1 stands for.
    run.Chooser.Confirm = false;
    run.Run(EasyOneTables({TTestRow{}}));
    EXPECT_EQ(run.Records.Count(), 0);
    ASSERT_EQ(run.Messages->GetMessages().size(), 1u);
    EXPECT_EQ(run.Messages->GetMessages()[0]->GetText(), "Cancelled by user");
    EXPECT_TRUE(run.Messages->ContainsText("error"));
    EXPECT_EQ(run.Chooser.StartedAt, -1);
}

TEST(EasyOneImport, AFailureAfterTheChoiceRaisesAndKeepsNothing)
{
    TTrialRow undated;
    undated.Date = Null();
    TRun run;
    // The trial without a date is met after the patients were chosen. The exception passes on to
    // the caller, yet the progress bar is closed and no half-filled record reaches the list.
    EXPECT_THROW(run.Run(EasyOneTables({TTestRow{}}, {undated})), Exception);
    EXPECT_EQ(run.Records.Count(), 0);
    EXPECT_EQ(run.Chooser.Finished, 1);

    // Not an EasyOne database: the first query raises before anyone is asked.
    TRun spida;
    EXPECT_THROW(spida.Run(Spida5Tables({TPatientRow{}}, {TExamRow{}}, {TResultRow{}})), EAccessError);
    EXPECT_TRUE(spida.Chooser.Shown.isEmpty());
}
