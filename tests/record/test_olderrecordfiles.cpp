// Older text record files: item lines, the day file's special section and blocks, damaged input.
#include "olderrecordfiles.h"

#include "Demographic.h"
#include "FileIO.h"
#include "SerixAgent.h"
#include "SerixComment.h"
#include "SerixConstants.h"
#include "SerixOpinion.h"
#include "interpretation.h"
#include "recorders.h"
#include "sxcp1252.h"
#include "sxdatetime.h"
#include "uspirometryrecord.h"
#include "uspirometrytimeline.h"
#include "workexposures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace
{

// Seconds and milliseconds are zero, so a time with seconds needs them added by the caller.
TDateTime At(int year, int month, int day, int hour = 0, int minute = 0)
{
    return EncodeDate(year, month, day) + EncodeTime(hour, minute, 0, 0);
}

// A record's parts, filled as a load fills them.
struct TParts {
    // The four containers must stay declared ahead of "parts": members are initialised in order of
    // declaration, and "parts" binds references to objects that these containers own.
    TDemographicContainer header;
    TSpirometryListContainer timeline;
    TSerixCommentListContainer comments;
    TSerixOpinionListContainer opinions;
    TOlderFileRecordParts parts{*header.GetDemographic(), *timeline.GetEditable(), *comments.GetList(),
                                *opinions.GetList()};
    // Collects the messages of a load in Texts, in the order they were given, so a test can
    // compare the whole list.
    TRecordingProcessor messages;
    // Days that the day file excludes, counted from the day of the first timeline item: with items
    // from 3 March, 5 March is 2.
    std::vector<int> excludedDays;

    TDemographic& Header() { return *header.GetDemographic(); }
    TSpirometryList& Timeline() { return *timeline.GetEditable(); }
    TWorkExposureList& Exposures() { return *Header().GetInterpretation()->GetWorkExposures(); }
    TInterpretation& Interpretation() { return *Header().GetInterpretation(); }

    // Reads the record file together with the day file that lies beside it, if there is one. The
    // kind of file comes from the name alone, so a test picks SD1 or SDF by the extension it gives
    // to Write(). Exceptions of the load pass through to the test.
    void Load(const QString& name)
    {
        TTextFile file;
        OpenTextForReading(file, name);
        ReadOlderFiles(parts, file, name, IsSD1FileName(name), messages, excludedDays);
    }
};

class OlderRecordFiles : public ::testing::Test
{
protected:
    // The higher mode hands out the settings and limits as read.
    void SetUp() override
    {
        // The options object is shared by the whole process, so the mode found here is kept and
        // set again in TearDown().
        FMode = SerixOptions().GetUIMode();
        SerixOptions().SetUIMode(uimAdvanced);
    }
    void TearDown() override { SerixOptions().SetUIMode(FMode); }

    QTemporaryDir dir;
    TUserInterfaceMode FMode = uimBasic;

    // Lines written as Windows-1252 with CR LF (or LF) endings.
    QString Write(const QString& name, const QStringList& lines, bool crlf = true)
    {
        // The file lands in the fixture's temporary folder, so two calls with the same base name
        // and different extensions make a record file and its day file. A second call with the
        // same name replaces the content.
        const QString path = dir.filePath(name);
        QFile f(path);
        // EXPECT is used because the ASSERT macros return without a value and so cannot stand in a
        // function that returns a string.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // join() puts endings between the lines only; the last line gets its own ending here. The
        // file is complete on disk once "f" goes out of scope at the return.
        f.write(UnicodeToCp1252(lines.join(crlf ? "\r\n" : "\n") + (crlf ? "\r\n" : "\n")));
        return path;
    }

    // The load takes the id H123456, the predicted PEF 450 and the name from this line. Of the
    // three name words, the first becomes the first name and the last the family name.
    static QStringList Header() { return {"01/03/2008 14/03/2008 H123456        450 0 Jane Mary Doe"}; }

    // Wake up, a full reading, start work (exposure 1), end work, medication, go to bed, a PEF-only
    // reading the next day, an interpreted reading and a discontinuity: indexes 0..8 in the timeline.
    static QStringList Items()
    {
        // The number after the time is the item's code: 0 start work, 1 wake up, 2 go to bed, 3
        // end work, 4 medication, 5 reading, 6 interpreted reading, 7 discontinuity. Code 0 is
        // followed by the exposure index, and code 5 by one to ten values. Many tests rely on the
        // resulting positions, for instance index 1 for the full reading and index 6 for the
        // PEF-only one, so a line added in the middle would shift them.
        return Header() + QStringList{
                              "03 03 2008 06 00 00  1",
                              "03 03 2008 07 15 00  5 450.00000  3.25000  4.10000  4.20000  5.00000 "
                              " 6.00000  7.00000  8.00000  3.90000 300.00000",
                              "03 03 2008 08 00 00  0 1",
                              "03 03 2008 17 00 00  3",
                              "03 03 2008 18 00 00  4",
                              "03 03 2008 22 00 00  2",
                              "04 03 2008 07 15 00  5 460",
                              "04 03 2008 08 00 00  6",
                              "05 03 2008 09 00 00  7",
                          };
    }
};

// ---------------------------------------------------------------------------------------------------
// Record file

TEST_F(OlderRecordFiles, ItemLinesOfEveryKindInTimelineOrder)
{
    // The same nine items must come out whether the lines end in CR LF or in LF alone.
    for (bool crlf : {true, false}) {
        SCOPED_TRACE(crlf);
        TParts r;
        r.Load(Write("items.SDF", Items(), crlf));
        const TSpirometryList& t = r.Timeline();
        // An ASSERT, since the checks below go straight to items by index and would reach past the
        // end of a shorter list.
        ASSERT_EQ(t.GetCount(), 9);
        const TEventType kinds[] = {etWakeUp,  etReading, etStartWork,          etEndWork,      etMedication,
                                    etGoToBed, etReading, etInterpretedReading, etDiscontinuity};
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(t.GetItemContainer(i)->GetKind(), kinds[i]) << i;
        EXPECT_EQ(DateTimeToMSecs(t.GetTimelineItem(1)->GetDateTime()),
                  DateTimeToMSecs(At(2008, 3, 3, 7, 15)));
        // The index is kept as the file gives it, although this record ends up with one exposure,
        // at index 0. The check against the exposure list comes later, in ReadSDFFile().
        EXPECT_EQ(t.GetStartWork(2)->GetWorkExposureIndex(), 1);
        // The file's order of values: PEF, FEV1, FEV6, FVC, FEF25, FEF50, FEF75, FEF2575, FEV3, PIF.
        const TSpirometryReadingReadOnly& full = *t.GetReading(1);
        const struct {
            TReadingType type;
            Single value;
        } expected[] = {{rtPEF, 450}, {rtFEV1, 3.25f}, {rtFEV6, 4.1f}, {rtFVC, 4.2f},  {rtFEF25, 5},
                        {rtFEF50, 6}, {rtFEF75, 7},    {rtFEF2575, 8}, {rtFEV3, 3.9f}, {rtPIF, 300}};
        for (const auto& s : expected)
            EXPECT_FLOAT_EQ(full.GetValue(s.type), s.value) << int(s.type);
        const TSpirometryReadingReadOnly& pefOnly = *t.GetReading(6);
        EXPECT_FLOAT_EQ(pefOnly.GetValue(rtPEF), 460);
        // Slot 0 is the PEF; the nine other slots of a reading stay 0 when the line ends after its
        // first value.
        for (int slot = 1; slot <= 9; ++slot)
            EXPECT_EQ(pefOnly.GetValue(slot), 0) << slot;
        EXPECT_TRUE(r.messages.Texts.isEmpty()) << r.messages.Texts.join("|").toStdString();
    }
}

TEST_F(OlderRecordFiles, HeaderLineGivesIdPredictedPefAndName)
{
    TParts r;
    r.Load(Write("h.SDF", Header() + QStringList{"03 03 2008 07 15 00  5 450"}));
    EXPECT_EQ(r.Header().GetPatientID(), "H123456");
    EXPECT_FLOAT_EQ(r.Header().GetPredicted(rtPEF), 450);
    EXPECT_EQ(r.Header().GetFirstName(), "Jane");
    EXPECT_EQ(r.Header().GetFamilyName(), "Doe");
}

TEST_F(OlderRecordFiles, WindowsCodePageNames)
{
    TParts r;
    // The code page matters for the apostrophe: U+2019 is byte 0x92 in Windows-1252 and a control
    // character in Latin-1, while the two accented letters have the same byte in both.
    r.Load(Write("cp.SDF", {"01/03/2008 14/03/2008 H1             450 0 Zo\u00eb M\u00fcller-\u2019O"}));
    EXPECT_EQ(r.Header().GetFullName(), QString("Zo\u00eb M\u00fcller-\u2019O"));
}

TEST_F(OlderRecordFiles, DamagedItemLines)
{
    TParts r;
    // Four of these lines give an item: PEF 450, PEF 470 with a bad second value, the start work
    // without an index, and PEF 480. The others are dropped, be it for an unreadable or cut time,
    // a code of -1, a 31 February or a PEF that is no number, and reading goes on with the next
    // line each time.
    r.Load(Write("bad.SDF", Header() + QStringList{
                                           "not a date",
                                           "",
                                           "x",
                                           "03 03 2008 07 15 00  5 450",
                                           "03 03 2008 xx yy 00  5 451",
                                           "03 03 2008 08 00 00  -1",
                                           "31 02 2008 08 00 00  5 452",
                                           "03 03 2008 09 00 00  5 abc 3.1",
                                           "03 03 2008 10 00 00  5 470 x 4.0",
                                           "03 03 2008 11 00 00  0",
                                           "03 03 2008 12",
                                           "04 03 2008 07 15 00  5 480",
                                       }));
    const TSpirometryList& t = r.Timeline();
    ASSERT_EQ(t.GetCount(), 4);
    EXPECT_FLOAT_EQ(t.GetReading(0)->GetValue(rtPEF), 450);
    // A bad FEV1 keeps the PEF and leaves the rest 0.
    EXPECT_FLOAT_EQ(t.GetReading(1)->GetValue(rtPEF), 470);
    EXPECT_EQ(t.GetReading(1)->GetValue(rtFEV1), 0);
    // The 4.0 that follows the bad value is a good number, yet it is not taken: values are read up
    // to the first bad one.
    EXPECT_EQ(t.GetReading(1)->GetValue(rtFEV6), 0);
    // A start work without its index takes exposure 0.
    EXPECT_EQ(t.GetStartWork(2)->GetWorkExposureIndex(), 0);
    EXPECT_FLOAT_EQ(t.GetReading(3)->GetValue(rtPEF), 480);
    // The whole file gives one message, so most of the damaged lines disappear without a word to
    // the user.
    ASSERT_EQ(r.messages.Texts.size(), 1);
    EXPECT_EQ(r.messages.Texts[0], "Invalid numeric format. This occurred while reading an SDF/SD1 record.");
}

TEST_F(OlderRecordFiles, CodesWithoutKindAndEarlyTimesEndTheLoad)
{
    // Unlike the damaged lines of the test above, these end the load with an exception. A null
    // message means that the exception is expected but its text is left unchecked.
    const struct {
        const char* line;
        const char* message;
    } cases[] = {
        {"03 03 2008 07 15 00  8", nullptr},
        {"03 03 2008 07 15 00  9", nullptr},
        {"03 03 1899 07 15 00  5 450", "Dates before 1900 are not allowed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        TParts r;
        try {
            r.Load(Write("end.SDF", Header() + QStringList{c.line}));
            // Reached only when the load returns normally, which makes a missing exception a
            // failure of the test.
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            if (c.message)
                EXPECT_EQ(e.Message(), c.message);
        }
    }
}

TEST_F(OlderRecordFiles, TwoDigitYearsAreNineteenHundreds)
{
    TParts r;
    // The date is read day first, and the year 08 becomes 1908, not 2008: the result is 12 May
    // 1908. The slashes and colons are accepted in place of the blanks used in Items().
    r.Load(Write("yy.SDF", Header() + QStringList{"12/05/08 07:15:00  5 450"}));
    ASSERT_EQ(r.Timeline().GetCount(), 1);
    EXPECT_EQ(DateTimeToMSecs(r.Timeline().GetTimelineItem(0)->GetDateTime()),
              DateTimeToMSecs(At(1908, 5, 12, 7, 15)));
}

TEST_F(OlderRecordFiles, SD1AndSDFWithoutDayFile)
{
    // Without a day file the extension decides the meter type, in upper or lower case, and the
    // single exposure is the unknown one.
    const struct {
        const char* name;
        TMeterType meter;
    } cases[] = {{"a.SD1", mtOtherLinear}, {"b.sd1", mtOtherLinear}, {"c.SDF", mtUnknown}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TParts r;
        r.Load(Write(c.name, Items()));
        EXPECT_EQ(r.Header().GetMeterType(), c.meter);
        EXPECT_EQ(r.Header().GetVersion(), 0);
        ASSERT_EQ(r.Exposures().GetCount(), 1);
        EXPECT_EQ(r.Exposures().GetItem(0)->GetName(), UnknownExposureName);
        // Empty even though the start work in Items() names exposure 1, which this record lacks;
        // ReadOlderFiles() alone does not complain about that.
        EXPECT_TRUE(r.messages.Texts.isEmpty());
    }
}

TEST_F(OlderRecordFiles, TruncatedRecordFilesGiveTheLinesBeforeTheCut)
{
    const QByteArray bytes = UnicodeToCp1252(Items().join("\r\n") + "\r\n");
    const QString path = dir.filePath("cut.SDF");
    int previous = 0;
    // Tries each possible length of the file, from empty to complete, so a cut falls once at each
    // byte, between CR and LF too.
    for (qsizetype size = 0; size <= bytes.size(); ++size) {
        SCOPED_TRACE(size);
        QFile f(path);
        // The same path is written again on each round, so the old content must go before the new
        // bytes are written.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes.left(size));
        f.close();
        TParts r;
        r.Load(path);
        // A cut inside a line loses that line at most, or shortens its last number.
        const int count = r.Timeline().GetCount();
        // One more byte can complete at most one more item and must not lose an earlier one. The
        // count therefore stays or rises by one from each length to the next, and arrives at nine
        // with the whole file.
        EXPECT_GE(count, previous);
        EXPECT_LE(count, previous + 1);
        previous = count;
        // Even an empty file leaves the record with one exposure.
        EXPECT_EQ(r.Exposures().GetCount(), 1);
    }
    EXPECT_EQ(previous, 9);
}

// ---------------------------------------------------------------------------------------------------
// Day file

TEST_F(OlderRecordFiles, CompanionFilesWhateverTheCaseOfTheirExtension)
{
    const QString sdf = Write("mixed.sdf", Items());
    // The day file is found by its base name with any spelling of the extension; "other.DIF" is
    // there to show that a day file of another name is not picked up.
    Write("mixed.dIf", {"SPECIAL:", "FIRSTNAME: Ann", "ENDSPECIAL:"});
    Write("other.DIF", {"SPECIAL:", "FIRSTNAME: Wrong", "ENDSPECIAL:"});
    EXPECT_EQ(FindCompanionFile(sdf, {".DIF"}), dir.filePath("mixed.dIf"));
    // The name passed in need not exist: there is no "mixed.DIF" yet. Its base name is combined
    // with the wanted extensions, and the file found is returned with the spelling it has on disk.
    EXPECT_EQ(FindCompanionFile(dir.filePath("mixed.DIF"), {".SDF", ".SD1"}), sdf);
    EXPECT_EQ(FindCompanionFile(dir.filePath("none.SDF"), {".DIF"}), QString());
    // The exact case wins over another.
    Write("mixed.DIF", {"SPECIAL:", "FIRSTNAME: Exact", "ENDSPECIAL:"});
    EXPECT_EQ(FindCompanionFile(sdf, {".DIF"}), dir.filePath("mixed.DIF"));
    TParts r;
    r.Load(sdf);
    EXPECT_EQ(r.Header().GetFirstName(), "Exact");
}

TEST_F(OlderRecordFiles, SpecialSectionKeys)
{
    const QString sdf = Write("keys.SDF", Items());
    // The order of some keys matters. AGENTSCONFIRMED, JOBOA and WORKEXPOSURECOLOUR each belong to
    // the last agent, job or exposure given before them, so Wood is confirmed and Flour is not.
    // The second JOB and the second OPINION hold no text and add nothing, and the unknown key
    // SOMEKEY is passed over without a message.
    Write("keys.DIF", {
                          "SPECIAL:",
                          "SDFFILENAME: C:\\OLD\\KEYS.SDF",
                          "VERSION: 2.7",
                          "FIRSTNAME:  Anne ",
                          "MIDDLENAMES: Maria",
                          "FAMILYNAME: Smith",
                          "DOB: 12/05/08",
                          "DOBENTERED: Yes",
                          "AGE: 41 years",
                          "HEIGHT: 1.65",
                          "SEX: Female",
                          "RACE: Caucasian",
                          "CONFOUNDINGFACTORS: 1",
                          "POSGSREASON: 2",
                          "NEGGSREASON: 3",
                          "METERTYPE: 4",
                          "METERNAME: My meter",
                          "LINEAR: notsure",
                          "DAY: No",
                          "EXCLUDE: no",
                          "EXCLUDEREADINGS: No",
                          "TFT: Yes",
                          "READINGTYPE: 1",
                          "PREDICTEDFEV1: 3.5",
                          "PREDICTEDFEV3: 3.9",
                          "PREDICTEDFEF2575: 4.25",
                          "PREDICTEDPIF: 310",
                          "PEFLOWERRANGE: 400",
                          "FEF2575UPPERRANGE: 6.5",
                          "EXPOSURE: Flour dust",
                          "WORKPLACE: Bakery",
                          "HALFSCALE: YES",
                          "OPINION: Probable asthma: more",
                          "OPINION:   :",
                          "INDATABASE: Yes",
                          "EXTRACTEDFROMDATABASE: Yes",
                          "INEPRDATABASE: Yes",
                          "TREATMENTS: Salbutamol",
                          "DEVSET: Set A",
                          "AGENTS: Wood",
                          "AGENTSCONFIRMED: Yes",
                          "AGENTS: Flour",
                          "AGENTSCONFIRMED: No",
                          "JOB: Baker",
                          "JOBOA: Yes",
                          "JOB:",
                          "INSTRUCTION: Unknown",
                          "WORKEXPOSURE: Yes Day shift",
                          "WORKEXPOSURE: No Night shift",
                          "WORKEXPOSURECOLOUR: 255",
                          "SOMEKEY: ignored",
                          "ENDSPECIAL:",
                      });
    TParts r;
    r.Load(sdf);
    TDemographic& h = r.Header();
    // The decimals of the version are cut off: 2.7 gives 2.
    EXPECT_EQ(h.GetVersion(), 2);
    // The blanks around the name in the file are removed, and the name replaces the one from the
    // header line.
    EXPECT_EQ(h.GetFirstName(), "Anne");
    EXPECT_EQ(h.GetMiddleNames(), "Maria");
    EXPECT_EQ(h.GetFamilyName(), "Smith");
    // Two-digit years mean 19xx here as well, so 08 is 1908.
    EXPECT_EQ(h.GetDOB(), EncodeDate(1908, 5, 12));
    EXPECT_TRUE(h.GetDOBEntered());
    // The number at the start of "41 years" counts. The age is taken as written and is not worked
    // out from the date of birth at this stage.
    EXPECT_EQ(h.GetAge(), 41);
    EXPECT_FLOAT_EQ(h.GetHeight(), 1.65f);
    EXPECT_EQ(h.GetSex(), sexFemale);
    EXPECT_EQ(h.GetRace(), StringToRace("Caucasian"));
    EXPECT_EQ(h.GetConfoundingFactors(), SDFCodeToConfoundingFactor(1));
    EXPECT_EQ(h.GetPosGS(), SDFCodeToPositiveGoldStandardReason(2));
    EXPECT_EQ(h.GetNegGS(), SDFCodeToNegativeGoldStandardReason(3));
    // The file's meter code, not the one of the file's kind.
    EXPECT_EQ(h.GetMeterType(), SDFCodeToMeterType(4));
    const TInterpretation& i = r.Interpretation();
    // The value is written in lower case in the file; these words are matched without regard to
    // case.
    EXPECT_EQ(i.GetLinear(), T3SNotSure);
    EXPECT_FALSE(i.GetDayInterpretation());
    EXPECT_FALSE(i.GetExcludeMarkedRanges());
    EXPECT_FALSE(i.GetExcludeMarkedReadings());
    EXPECT_TRUE(i.GetTwoFiveTwo());
    EXPECT_EQ(i.GetReadingType(), rtFEV1);
    EXPECT_FLOAT_EQ(h.GetPredicted(rtFEV1), 3.5f);
    EXPECT_FLOAT_EQ(h.GetPredicted(rtFEV3), 3.9f);
    EXPECT_FLOAT_EQ(h.GetPredicted(rtFEF2575), 4.25f);
    EXPECT_FLOAT_EQ(h.GetPredicted(rtPIF), 310);
    EXPECT_FLOAT_EQ(h.GetPredicted(rtPEF), 450); // from the header line
    EXPECT_EQ(h.GetExposure(), "Flour dust");
    EXPECT_EQ(h.GetWorkplace(), "Bakery");
    EXPECT_EQ(h.GetHalfScale(), T3SYes);
    EXPECT_TRUE(h.GetInRecordsDatabase());
    EXPECT_TRUE(h.GetExtractedFromDatabase());
    EXPECT_TRUE(h.GetInEPRDatabase());
    ASSERT_EQ(h.GetTreatments()->GetCount(), 1);
    EXPECT_EQ(h.GetTreatments()->GetString(0), "Salbutamol");
    ASSERT_EQ(h.GetDevSets()->GetCount(), 1);
    EXPECT_EQ(h.GetDevSets()->GetString(0), "Set A");
    // The cast selects GetAgents() of the read-only class. The agents are then looked up by name,
    // so the test does not depend on their order in the list.
    const TSerixAgentListReadOnly& agents = *static_cast<const TDemographicReadOnly&>(h).GetAgents();
    ASSERT_EQ(agents.GetCount(), 2);
    EXPECT_TRUE(agents.GetAgent(agents.IndexOfName("Wood"))->GetConfirmed());
    EXPECT_FALSE(agents.GetAgent(agents.IndexOfName("Flour"))->GetConfirmed());
    ASSERT_EQ(h.GetJobs()->GetCount(), 1);
    EXPECT_EQ(h.GetJobs()->GetString(0), "Baker");
    EXPECT_TRUE(h.GetJobs()->GetBoolean(0));
    EXPECT_EQ(h.GetInstruction(), StringToInstructionType("Unknown"));
    const TWorkExposureList& e = r.Exposures();
    ASSERT_EQ(e.GetCount(), 2);
    EXPECT_EQ(e.GetItem(0)->GetName(), "Day shift");
    EXPECT_TRUE(e.GetItem(0)->GetIncluded());
    // No colour line follows the first exposure, so it has the table's colour for position 0; the
    // 255 goes to the second one alone.
    EXPECT_EQ(e.GetItem(0)->GetColour(), WorkExposureColours[0]);
    EXPECT_EQ(e.GetItem(1)->GetName(), "Night shift");
    EXPECT_FALSE(e.GetItem(1)->GetIncluded());
    EXPECT_EQ(e.GetItem(1)->GetColour(), 255);
    // Two OPINION lines were given and one opinion results.
    ASSERT_EQ(r.opinions.GetList()->GetCount(), 1);
    const TSerixOpinionReadOnly& o = *r.opinions.GetListReadOnly()->GetItem(0);
    // The text ends at the first colon, so "Probable asthma: more" loses its last word.
    EXPECT_EQ(o.GetOpinion(), "Probable asthma");
    EXPECT_EQ(o.GetUsername(), "");
    EXPECT_EQ(o.GetScore(), esNoScoreEntered);
    // This key gives neither a user, a score nor a date, so the date can only be checked to be a
    // recent one.
    EXPECT_GT(o.GetDate(), EncodeDate(2020, 1, 1));
    EXPECT_TRUE(r.messages.Texts.isEmpty()) << r.messages.Texts.join("|").toStdString();
}

TEST_F(OlderRecordFiles, PredictedAndLimitKeysOfEveryReadingType)
{
    QStringList lines{"SPECIAL:"};
    // Each type gets its own numbers: type 1 has 1.5 as predicted value, 11 as lower and 21 as
    // upper limit. A key that ended up at the wrong type, or limits that were swapped, would
    // therefore show.
    for (int t = 0; t < ReadingTypeCount; ++t) {
        const QString name = ReadingTypeShortName(TReadingType(t)).toUpper();
        // The predicted PEF has no line here because the record file's header supplies it, as 450.
        if (t != rtPEF)
            lines << QString("PREDICTED%1: %2").arg(name).arg(t + 0.5);
        lines << QString("%1LOWERRANGE: %2").arg(name).arg(t + 10)
              << QString("%1UPPERRANGE: %2").arg(name).arg(t + 20);
    }
    lines << "ENDSPECIAL:";
    // A header line without a single item is enough for a load, and its day file is still read.
    const QString sdf = Write("limits.SDF", Header());
    Write("limits.DIF", lines);
    TParts r;
    r.Load(sdf);
    for (int t = 0; t < ReadingTypeCount; ++t) {
        SCOPED_TRACE(t);
        const TReadingType type = TReadingType(t);
        EXPECT_FLOAT_EQ(r.Header().GetPredicted(type), t == rtPEF ? 450 : t + 0.5f);
        EXPECT_FLOAT_EQ(r.Header().GetLowerRange(type), t + 10);
        EXPECT_FLOAT_EQ(r.Header().GetUpperRange(type), t + 20);
    }
}

TEST_F(OlderRecordFiles, SpecialSectionMessagesForMissingOwners)
{
    const QString sdf = Write("own.SDF", Items());
    // Each of these keys comes before anything it could belong to. That costs one message per
    // line, but the section is read on to its end, so three messages come out in the order of the
    // lines.
    Write("own.DIF",
          {"SPECIAL:", "AGENTSCONFIRMED: Yes", "JOBOA: No", "WORKEXPOSURECOLOUR: 255", "ENDSPECIAL:"});
    TParts r;
    r.Load(sdf);
    EXPECT_EQ(r.messages.Texts, QStringList({"Agent Confirmated data found for an unknown agent",
                                             "Job exposed data found for an unknown job",
                                             "Work Exposure Colour found for an unknown Work Exposure"}));
    // No exposure in the section: the record keeps "Unknown Exposure".
    ASSERT_EQ(r.Exposures().GetCount(), 1);
    EXPECT_EQ(r.Exposures().GetItem(0)->GetName(), UnknownExposureName);
}

TEST_F(OlderRecordFiles, DayFileThatDoesNotOpenWithSpecialIsIgnored)
{
    const QString sdf = Write("nospecial.SDF", Items());
    // The first line decides. SPECIAL: in second place does not count, so neither name is taken
    // and the file is passed over without a message.
    Write("nospecial.DIF", {"FIRSTNAME: Ann", "SPECIAL:", "FAMILYNAME: Bee", "ENDSPECIAL:"});
    TParts r;
    r.Load(sdf);
    EXPECT_EQ(r.Header().GetFirstName(), "Jane");
    EXPECT_EQ(r.Exposures().GetItem(0)->GetName(), UnknownExposureName);
    EXPECT_TRUE(r.messages.Texts.isEmpty());
}

TEST_F(OlderRecordFiles, WrongWordEndsTheDayFileKeepingWhatWasRead)
{
    // The second member is the text of the error behind the message. The yes/no and three-way
    // errors quote the file's word in capitals, whatever its case in the file.
    const struct {
        const char* line;
        const char* error;
    } cases[] = {
        {"DAY: Maybe", "\"Yes\" or \"No\" expected, \"MAYBE\" found"},
        {"HALFSCALE: Perhaps", "'Yes' 'No' or 'NotSure' expected, PERHAPS found"},
        {"AGE: many", "Invalid numeric format"},
        {"SEX: Other", "Error in TSex value"},
        {"READINGTYPE: 12", "Range check error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const QString sdf = Write("word.SDF", Items());
        // A good key comes before the bad line, and a good key and a whole day block come after
        // it. The first must be kept and the others must never be reached.
        Write("word.DIF", {"SPECIAL:", "FIRSTNAME: Ann", c.line, "FAMILYNAME: Bee", "ENDSPECIAL:", "RECORD:",
                           "DATE: 03/03/2008", "COMMENTS: lost :ENDCOMMENTS:", "ENDRECORD:"});
        TParts r;
        r.Load(sdf);
        EXPECT_EQ(r.Header().GetFirstName(), "Ann");
        EXPECT_EQ(r.Header().GetFamilyName(), "Doe"); // from the record file; the day file's never came
        EXPECT_EQ(r.comments.GetList()->GetCount(), 0);
        // One message stands for all that was lost, since reading of the day file stops at the
        // first error. The record file's nine items were already in and stay.
        ASSERT_EQ(r.messages.Texts.size(), 1);
        EXPECT_EQ(r.messages.Texts[0],
                  QString("Unknown error when reading day data from .DIF file. Error reported was: ") +
                      c.error);
        // The record still has an exposure for its start-work events.
        ASSERT_EQ(r.Exposures().GetCount(), 1);
        EXPECT_EQ(r.Exposures().GetItem(0)->GetName(), UnknownExposureName);
        EXPECT_EQ(r.Timeline().GetCount(), 9);
    }
}

TEST_F(OlderRecordFiles, StatusAndCommentBlocks)
{
    const QString sdf = Write("rc.SDF", Items());
    // INDEX counts timeline items from 0, events included, so 1 and 6 are the two readings of
    // Items(). OTHER: is skipped, and the blanks around the second RECORDCOMMENT: do not keep it
    // from being recognised.
    Write("rc.DIF", {
                        "SPECIAL:",
                        "ENDSPECIAL:",
                        "RECORDCOMMENT:",
                        "INDEX: 1",
                        "STATUS: 2",
                        "OTHER: skipped",
                        "COMMENTS: first line",
                        "  second line  ",
                        "",
                        "last :ENDCOMMENTS:",
                        "ENDRECORDCOMMENT:",
                        "  RECORDCOMMENT:  ",
                        "INDEX: 6",
                        "STATUS: 9",
                        "COMMENTS: odd status:ENDCOMMENTS:",
                        "ENDRECORDCOMMENT:",
                        "RECORDCOMMENT:",
                        "INDEX: 2",
                        "STATUS: 1",
                        "ENDRECORDCOMMENT:",
                        "RECORDCOMMENT:",
                        "INDEX: 7",
                        "STATUS: 1",
                        "ENDRECORDCOMMENT:",
                        "RECORDCOMMENT:",
                        "INDEX: 12",
                        "ENDRECORDCOMMENT:",
                        "RECORDCOMMENT:",
                        "STATUS: 1",
                        "ENDRECORDCOMMENT:",
                    });
    TParts r;
    r.Load(sdf);
    const TSpirometryReadingReadOnly& first = *r.Timeline().GetReading(1);
    EXPECT_EQ(first.GetStatus(), rsCheckedAndSuspect);
    // Each line of a comment is trimmed, the empty one is dropped, and the rest are joined with CR
    // LF. The text ends where :ENDCOMMENTS: begins, on whatever line that is.
    EXPECT_EQ(first.GetComment(), "first line\r\nsecond line\r\nlast");
    EXPECT_EQ(first.GetUserName(), "");
    const TSpirometryReadingReadOnly& second = *r.Timeline().GetReading(6);
    // Status code 9 has no meaning in the file and falls back to unchecked, with no message and
    // with the comment kept.
    EXPECT_EQ(second.GetStatus(), rsUnchecked);
    EXPECT_EQ(second.GetComment(), "odd status");
    // An event, an interpreted reading, an index past the end and no index at all.
    EXPECT_EQ(r.messages.Texts, QStringList(4, "Invalid record status / comment in DIF file"));
}

TEST_F(OlderRecordFiles, CommentOpinionAndSupplementalBlocks)
{
    const QString sdf = Write("co.SDF", Items());
    // The texts may run over several lines and end at a marker in the middle of a line. The blank
    // ahead of the marker is not part of the text.
    Write("co.DIF", {
                        "SPECIAL:",
                        "ENDSPECIAL:",
                        "COMMENTREC:",
                        "STARTDATE: 03/03/2008 00:00:00",
                        "ENDDATE: 04/03/2008 12:00:00",
                        "DELETED: No",
                        "EXCLUDED: Yes",
                        "USERNAME: dr who",
                        "COMMENT: holiday",
                        "abroad ENDCOMMENT:",
                        "ENDCOMMENTREC:",
                        "OPINIONREC:",
                        "DELETED: No",
                        "USERNAME: expert",
                        "EXPERTSCORE: 1",
                        "DATE: 10/03/2008 09:00:00",
                        "OPINION: Occupational asthma ENDOPINION:",
                        "ENDOPINIONREC:",
                        "SUPPINFOSTART:",
                        "SUPPINFONAMESTART: Smoker SUPPINFONAMEEND:",
                        "SUPPINFOVALUESTART: ex",
                        "since 1990 SUPPINFOVALUEEND:",
                        "SUPPINFOEND:",
                    });
    TParts r;
    r.Load(sdf);
    ASSERT_EQ(r.comments.GetList()->GetCount(), 1);
    const TSerixCommentReadOnly& c = *r.comments.GetListReadOnly()->GetItem(0);
    EXPECT_EQ(c.GetComment(), "holiday\r\nabroad");
    EXPECT_EQ(c.GetUsername(), "dr who");
    EXPECT_TRUE(c.GetExcludeReadings());
    EXPECT_EQ(DateTimeToMSecs(c.GetEndDate()), DateTimeToMSecs(At(2008, 3, 4, 12)));
    ASSERT_EQ(r.opinions.GetList()->GetCount(), 1);
    const TSerixOpinionReadOnly& o = *r.opinions.GetListReadOnly()->GetItem(0);
    // In contrast to the OPINION key of the special section, an opinion block brings its own user,
    // score and date.
    EXPECT_EQ(o.GetUsername(), "expert");
    EXPECT_EQ(o.GetOpinion(), "Occupational asthma");
    EXPECT_EQ(o.GetScore(), SDFCodeToExpertScore(1));
    const TVornStringListReadOnly& supp = *r.Header().GetSupplementalInformations();
    ASSERT_EQ(supp.GetCount(), 1);
    EXPECT_EQ(supp.GetName(0), "Smoker");
    // The value keeps its line break as CR LF, in the same way as the comment above.
    EXPECT_EQ(supp.GetValueFromIndex(0), "ex\r\nsince 1990");
    EXPECT_TRUE(r.messages.Texts.isEmpty()) << r.messages.Texts.join("|").toStdString();
}

TEST_F(OlderRecordFiles, BlowDataWithCurves)
{
    const QString sdf = Write("bd.SDF", Items());
    // Three blocks: one for the full reading at index 1, one for index 2, which is the start work,
    // and one without an index. In the first, the unknown key SOMETHING and the word after the
    // index are ignored.
    Write("bd.DIF", {
                        "SPECIAL:",
                        "ENDSPECIAL:",
                        "BLOWDATA:",
                        "SOMETHING: 4",
                        "BLOWDATAINDEX: 1 trailing",
                        "BLOW:",
                        "BDPEF: 450",
                        "BDFEV1: 3.25",
                        "BDFEV3: 3.9",
                        "BDFEV6: 4.1",
                        "BDFVC: 4.2",
                        "BDFEF25: 5",
                        "BDFEF50: 6",
                        "BDFEF75: 7",
                        "BDFEF2575: 8",
                        "BDPIF: 300",
                        "FVLOOP:",
                        "FIXEDSPACEGRAPH:",
                        "FSGFIRSTX: 0.1",
                        "FSGSPACING: 0.05",
                        "FSGDATA:",
                        "0.5",
                        "1.25",
                        "2",
                        "FSGENDDATA:",
                        "ENDANYGRAPH:",
                        "ENDFVLOOP:",
                        "VTGRAPH:",
                        "XYGRAPH:",
                        "XYGDATA:",
                        "0",
                        "1",
                        "XYGENDDATA:",
                        "ENDANYGRAPH:",
                        "ENDVTGRAPH:",
                        "ENDBLOW:",
                        "BLOW:",
                        "BDPEF: 430",
                        "ENDBLOW:",
                        "ENDBLOWDATA:",
                        "BLOWDATA:",
                        "BLOWDATAINDEX: 2",
                        "BLOW:",
                        "BDPEF: 1",
                        "ENDBLOW:",
                        "ENDBLOWDATA:",
                        "BLOWDATA:",
                        "ENDBLOWDATA:",
                    });
    TParts r;
    r.Load(sdf);
    const TSpirometryReadingReadOnly& reading = *r.Timeline().GetReading(1);
    const TSpirometryBlowListReadOnly& blows = *reading.GetBlows();
    ASSERT_EQ(blows.GetCount(), 2);
    const TSpirometryBlowReadOnly& b = *blows.GetBlow(0);
    // The blow has no line for its quality, and what it then has is "not sure".
    EXPECT_EQ(b.GetQuality(), T3SNotSure);
    // Slot order, which is not the order of the record file's item lines: FEV3 comes third here
    // and ninth there.
    const Single values[] = {450, 3.25f, 3.9f, 4.1f, 4.2f, 5, 6, 7, 8, 300};
    for (int slot = 0; slot < 10; ++slot)
        EXPECT_FLOAT_EQ(b.GetValue(slot), values[slot]) << slot;
    ASSERT_TRUE(b.HasFlowVolumeLoop());
    const TSpirometryGraphReadOnly& loop = *b.GetFlowVolumeLoop();
    // The number of points follows from the lines between FSGDATA: and FSGENDDATA:; the file
    // states no count.
    ASSERT_EQ(loop.GetCount(), 3);
    EXPECT_FLOAT_EQ(loop.GetY(0), 0.5f);
    EXPECT_FLOAT_EQ(loop.GetY(1), 1.25f);
    EXPECT_FLOAT_EQ(loop.GetY(2), 2);
    EXPECT_FLOAT_EQ(loop.GetX(0), 0.1f);
    // The x values are worked out from the first one and the spacing: point 2 lies at 0.1 + 2 *
    // 0.05 = 0.2.
    EXPECT_FLOAT_EQ(loop.GetX(2), 0.2f);
    EXPECT_FALSE(b.HasVolumeTimeGraph()); // x-y curves are not read from day files
    // The second blow of the same block, added after the first one.
    EXPECT_FLOAT_EQ(blows.GetBlow(1)->GetValue(0), 430);
    // The reading's own values are left as the record file gave them.
    EXPECT_FLOAT_EQ(r.Timeline().GetReading(1)->GetValue(rtFEV1), 3.25f);
    // The first refused block sits between the others, and the one after it is still read. A block
    // without an index is reported as index -1.
    EXPECT_EQ(r.messages.Texts, QStringList({"Blow Data in DIF without corresponding reading: 2",
                                             "Blow Data in DIF without corresponding reading: -1"}));
}

TEST_F(OlderRecordFiles, DayRecords)
{
    // The items span 3 to 5 March 2008.
    const QString sdf = Write("day.SDF", Items());
    // The days are deliberately out of order, and two of them lie outside the items: 1 March
    // before the first and 6 March after the last. These two give a message each and exclude
    // nothing.
    Write("day.DIF", {
                         "SPECIAL:",
                         "ENDSPECIAL:",
                         "RECORD:",
                         "DATE: 05/03/2008",
                         "EXCLUDED: Yes",
                         "ENDRECORD:",
                         "RECORD:",
                         "DATE: 04/03/2008",
                         "EXCLUDED: No",
                         "COMMENTS: felt ill :ENDCOMMENTS:",
                         "ENDRECORD:",
                         "RECORD:",
                         "DATE: 01/03/2008",
                         "EXCLUDED: Yes",
                         "COMMENTS: before the record :ENDCOMMENTS:",
                         "ENDRECORD:",
                         "RECORD:",
                         "DATE: 06/03/2008",
                         "EXCLUDED: Yes",
                         "ENDRECORD:",
                         "RECORD:",
                         "DATE: 03/03/2008",
                         "EXCLUDED: Yes",
                         "ENDRECORD:",
                     });
    TParts r;
    r.Load(sdf);
    // Offsets from 3 March in the order of the file: 5 March gives 2 and 3 March gives 0. 4 March
    // has EXCLUDED: No and does not appear.
    EXPECT_EQ(r.excludedDays, std::vector<int>({2, 0}));
    // Each day's comment is kept, inside the record's dates or not.
    const TSerixCommentListReadOnly& comments = *r.comments.GetListReadOnly();
    ASSERT_EQ(comments.GetCount(), 2);
    QStringList texts;
    for (int i = 0; i < comments.GetCount(); ++i) {
        const TSerixCommentReadOnly& c = *comments.GetItem(i);
        texts << c.GetComment();
        // A day's comment does not itself exclude readings, even on 1 March, where the block says
        // EXCLUDED: Yes; exclusion travels through excludedDays instead.
        EXPECT_FALSE(c.GetExcludeReadings());
        // Dates count in days, so the comment spans exactly one day.
        EXPECT_EQ(c.GetEndDate() - c.GetStartDate(), 1);
    }
    // Sorted so that the comparison does not depend on the order in which the list holds the
    // comments.
    texts.sort();
    EXPECT_EQ(texts, QStringList({"before the record", "felt ill"}));
    EXPECT_EQ(r.messages.Texts, QStringList(2, "Invalid day information in DIF file"));
}

TEST_F(OlderRecordFiles, TruncatedDayFilesKeepWhatWasRead)
{
    const QStringList full{"SPECIAL:",
                           "FIRSTNAME: Ann",
                           "ENDSPECIAL:",
                           "RECORDCOMMENT:",
                           "INDEX: 1",
                           "STATUS: 1",
                           "COMMENTS: good :ENDCOMMENTS:",
                           "ENDRECORDCOMMENT:",
                           "BLOWDATA:",
                           "BLOWDATAINDEX: 1",
                           "BLOW:",
                           "BDPEF: 450",
                           "FVLOOP:",
                           "FIXEDSPACEGRAPH:",
                           "FSGDATA:",
                           "0.5",
                           "FSGENDDATA:",
                           "ENDANYGRAPH:",
                           "ENDFVLOOP:",
                           "ENDBLOW:",
                           "ENDBLOWDATA:",
                           "RECORD:",
                           "DATE: 04/03/2008",
                           "EXCLUDED: Yes",
                           "ENDRECORD:"};
    const QString sdf = Write("cut.SDF", Items());
    // Cuts the file after each line in turn, once cleanly and once three bytes earlier. The second
    // cut leaves half a marker or value, such as "ENDRECO" from the last line. Each block type of
    // the list is thus left open at some point.
    for (int keep = 1; keep <= full.size(); ++keep) {
        SCOPED_TRACE(keep);
        const QString path = dir.filePath("cut.DIF");
        QByteArray bytes = UnicodeToCp1252(full.mid(0, keep).join("\r\n"));
        for (int cut : {0, 3}) {
            QFile f(path);
            // WriteOnly alone also empties an existing file in Qt, so nothing of the longer text
            // from the round before remains behind the cut.
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes.left(std::max<int>(0, bytes.size() - cut)));
            f.close();
            TParts r;
            r.Load(sdf);
            // What matters is that the load returns without an exception at each cut, with the
            // record file's items untouched and an exposure for the start work to refer to.
            EXPECT_EQ(r.Timeline().GetCount(), 9);
            EXPECT_GE(r.Exposures().GetCount(), 1);
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// The record's load

struct TCodes : ISpirometryRecordListener {
    // Every notification is kept in order, so a test sees both which codes came and how often.
    std::vector<int> codes;
    void RecordNotification(TSpirometryRecordContainer*, TRecordChangeCode code) override
    {
        codes.push_back(code);
    }
};

TEST_F(OlderRecordFiles, RecordLoadNamesTheRecordSDFAndLeavesItUnchanged)
{
    const QString sd1 = Write("A.SD1", Items());
    Write("A.dif", {"SPECIAL:", "FIRSTNAME: Ann", "ENDSPECIAL:"});
    TSpirometryRecordContainer container;
    TCodes listener;
    TSpirometryRecord& record = *container.GetRecord();
    record.SetFileName(sd1);
    container.GetRecordReadOnly()->AddListener(&listener);
    // Start from an empty list, so that only what ReadSDFFile() sends is compared below.
    listener.codes.clear();
    TRecordingProcessor messages;
    record.ReadSDFFile(messages);
    const TSpirometryRecordReadOnly& r = *container.GetRecordReadOnly();
    // The record takes the name with .SDF although an SD1 file was read, but the meter type still
    // comes from the SD1 kind. The new name does not count as a change that needs saving.
    EXPECT_EQ(r.GetFileName(), dir.filePath("A.SDF"));
    EXPECT_FALSE(r.GetNeedsSaving());
    EXPECT_FALSE(r.GetFileNameChanged());
    EXPECT_FALSE(r.GetIsReadOnly());
    EXPECT_EQ(r.GetDemographic()->GetMeterType(), mtOtherLinear);
    EXPECT_EQ(r.GetDemographic()->GetFirstName(), "Ann");
    EXPECT_EQ(r.GetTimeline()->GetCount(), 9);
    // One single notification for the whole load, not one for each item or field that was filled.
    EXPECT_EQ(listener.codes, std::vector<int>({rcGeneral}));
    // Its start work names exposure 1, and the day file gives none.
    EXPECT_EQ(messages.Texts, QStringList({"Invalid work exposure found in file for work period starting at "
                                           "03/03/2008. Work Exposure reset to Unknown Exposure."}));
    // The listener is declared after the container and so is destroyed before it; it has to be
    // taken off the record while both still exist.
    container.GetRecordReadOnly()->RemoveListener(&listener);
}

TEST_F(OlderRecordFiles, RecordLoadSteps)
{
    // Start work with an exposure the record lacks, a date of birth, an excluded day and version 3.
    const QString sdf =
        Write("steps.SDF", Header() + QStringList{"03 03 2008 07 15 00  5 450", "03 03 2008 08 00 00  0 5",
                                                  "05 03 2008 07 15 00  5 460"});
    Write("steps.DIF", {"SPECIAL:", "VERSION: 3", "DOB: 12/05/1960", "WORKEXPOSURE: Yes Bakery",
                        "ENDSPECIAL:", "RECORD:", "DATE: 04/03/2008", "EXCLUDED: Yes", "ENDRECORD:"});
    TSpirometryRecordContainer container;
    container.GetRecord()->SetFileName(sdf);
    TRecordingProcessor messages;
    container.GetRecord()->ReadSDFFile(messages);
    const TSpirometryRecordReadOnly& r = *container.GetRecordReadOnly();
    // The order of the messages follows the steps of the load: exposures are checked first, the
    // version comes after that.
    EXPECT_EQ(
        messages.Texts,
        QStringList({"Invalid work exposure found in file for work period starting at 03/03/2008. Work "
                     "Exposure reset to Bakery.",
                     "This file was saved by a newer version of Serix so has been opened as read only to "
                     "avoid overwriting any extra information from the newer version."}));
    EXPECT_TRUE(r.GetIsReadOnly());
    // The editable record can no longer be had once the load has made it read-only, so the checks
    // here go through GetRecordReadOnly().
    EXPECT_THROW(container.GetRecord(), Exception);
    // The unknown index 5 was replaced by 0, the position of Bakery.
    EXPECT_EQ(r.GetTimeline()->GetStartWork(1)->GetWorkExposureIndex(), 0);
    // The day file has no AGE, so the age comes from the date of birth, 12 May 1960, at the time
    // of the record: 2008 - 1960 = 48, less one because March is before the birthday.
    EXPECT_EQ(r.GetDemographic()->GetAge(), 47);
    // The excluded day becomes a comment over the whole day.
    ASSERT_EQ(r.GetComments()->GetCount(), 1);
    const TSerixCommentReadOnly& c = *r.GetComments()->GetItem(0);
    EXPECT_TRUE(c.GetExcludeReadings());
    EXPECT_EQ(c.GetComment(), "");
    EXPECT_EQ(DateTimeToMSecs(c.GetStartDate()), DateTimeToMSecs(At(2008, 3, 4)));
    // The comment ends at 23:59:59 of the same day. At() stops at minutes, so the 59 seconds are
    // added to it.
    EXPECT_EQ(DateTimeToMSecs(c.GetEndDate()),
              DateTimeToMSecs(At(2008, 3, 4, 23, 59) + EncodeTime(0, 0, 59, 0)));
    EXPECT_FALSE(r.GetNeedsSaving());
}

TEST_F(OlderRecordFiles, RecordLoadOfAMissingFileRaises)
{
    TSpirometryRecordContainer container;
    // A missing record file is passed on to the caller as an exception, while a missing day file
    // is quite normal and changes nothing.
    container.GetRecord()->SetFileName(dir.filePath("none.SDF"));
    TRecordingProcessor messages;
    EXPECT_THROW(container.GetRecord()->ReadSDFFile(messages), EInOutError);
}

// A record read from older files saves as a record file and reads back equal, except for what the
// record file changes on the way: the header's file version 0 becomes 2, the file name is the new one,
// blow values are rounded to their reading types' steps, and the time of an opinion from the special
// section is kept to the millisecond. Comment texts keep their CR LF.
TEST_F(OlderRecordFiles, SavedAsRecordFileReadsBackEqual)
{
    const QString sdf = Write("trip.SDF", Items());
    // Every kind of block appears here except a volume-time curve. Two exposures are given so that
    // index 1 of the start work in Items() exists; otherwise the load would leave a message and
    // the check after it would fail.
    Write("trip.DIF", {"SPECIAL:",
                       "FIRSTNAME: Anne",
                       "FAMILYNAME: Smith",
                       "DOB: 12/05/1960",
                       "DOBENTERED: Yes",
                       "HEIGHT: 1.65",
                       "SEX: Female",
                       "RACE: Caucasian",
                       "CONFOUNDINGFACTORS: 1",
                       "POSGSREASON: 2",
                       "NEGGSREASON: 3",
                       "METERTYPE: 8",
                       "METERNAME: Old meter",
                       "LINEAR: Yes",
                       "DAY: Yes",
                       "EXCLUDE: Yes",
                       "EXCLUDEREADINGS: Yes",
                       "READINGTYPE: 0",
                       "PREDICTEDFEV1: 3.5",
                       "PEFLOWERRANGE: 400",
                       "PEFUPPERRANGE: 600",
                       "EXPOSURE: Flour",
                       "WORKPLACE: Bakery",
                       "HALFSCALE: NotSure",
                       "OPINION: Probable: x",
                       "INEPRDATABASE: Yes",
                       "TREATMENTS: Salbutamol",
                       "DEVSET: Set A",
                       "AGENTS: Flour",
                       "AGENTSCONFIRMED: Yes",
                       "JOB: Baker",
                       "JOBOA: Yes",
                       "INSTRUCTION: Unknown",
                       "WORKEXPOSURE: Yes Day shift",
                       "WORKEXPOSURE: No Night shift",
                       "WORKEXPOSURECOLOUR: 255",
                       "ENDSPECIAL:",
                       "RECORDCOMMENT:",
                       "INDEX: 1",
                       "STATUS: 2",
                       "COMMENTS: odd",
                       "blow :ENDCOMMENTS:",
                       "ENDRECORDCOMMENT:",
                       "COMMENTREC:",
                       "STARTDATE: 03/03/2008 00:00:00",
                       "ENDDATE: 04/03/2008 12:00:00",
                       "DELETED: No",
                       "EXCLUDED: Yes",
                       "USERNAME: dr who",
                       "COMMENT: holiday",
                       "abroad ENDCOMMENT:",
                       "ENDCOMMENTREC:",
                       "OPINIONREC:",
                       "USERNAME: expert",
                       "EXPERTSCORE: 1",
                       "DATE: 10/03/2008 09:00:00",
                       "OPINION: Occupational asthma ENDOPINION:",
                       "ENDOPINIONREC:",
                       "SUPPINFOSTART:",
                       "SUPPINFONAMESTART: Smoker SUPPINFONAMEEND:",
                       "SUPPINFOVALUESTART: ex SUPPINFOVALUEEND:",
                       "SUPPINFOEND:",
                       "BLOWDATA:",
                       "BLOWDATAINDEX: 1",
                       "BLOW:",
                       "BDPEF: 450.4",
                       "BDFEV1: 3.256",
                       "FVLOOP:",
                       "FIXEDSPACEGRAPH:",
                       "FSGFIRSTX: 0.1",
                       "FSGSPACING: 0.05",
                       "FSGDATA:",
                       "0.5",
                       "1.25",
                       "2",
                       "FSGENDDATA:",
                       "ENDANYGRAPH:",
                       "ENDFVLOOP:",
                       "ENDBLOW:",
                       "ENDBLOWDATA:",
                       "RECORD:",
                       "DATE: 04/03/2008",
                       "EXCLUDED: Yes",
                       "COMMENTS: ill :ENDCOMMENTS:",
                       "ENDRECORD:"});
    TSpirometryRecordContainer old;
    old.GetRecord()->SetFileName(sdf);
    TRecordingProcessor messages;
    old.GetRecord()->ReadSDFFile(messages);
    ASSERT_TRUE(messages.Texts.isEmpty()) << messages.Texts.join("|").toStdString();

    const QString sxf = dir.filePath("trip.SXF");
    // The new name must be set before saving, since SaveToFile() is given no path of its own. The
    // second container then reads that file with nothing carried over in memory.
    old.GetRecord()->SetFileName(sxf);
    ASSERT_TRUE(old.GetSaveable()->SaveToFile(&messages));
    TSpirometryRecordContainer back;
    back.GetRecord()->SetFileName(sxf);
    back.GetRecord()->LoadFromFile(messages);
    ASSERT_TRUE(messages.Texts.isEmpty()) << messages.Texts.join("|").toStdString();

    // The changes the record file makes.
    TSpirometryRecordContainer expected;
    // Works on a copy, so that the adjustments below leave the record that was loaded from the
    // older files as it is.
    expected.GetEditable()->AssignRecord(*old.GetRecordReadOnly(), false);
    TSpirometryRecord& e = *expected.GetRecord();
    // The day file has no VERSION key, hence 0.
    EXPECT_EQ(e.GetDemographic()->GetVersion(), 0);
    e.GetDemographic()->SetVersion(2);
    TSpirometryBlow& blow = *e.GetTimeline()->GetReading(1)->GetBlows()->GetEditableBlow(0);
    EXPECT_FLOAT_EQ(blow.GetValue(rtPEF), 450.4f);
    // The PEF is kept in whole numbers and the FEV1 to two decimals: 450.4 becomes 450, and 3.256
    // becomes 3.26.
    blow.SetValue(rtPEF, 450);
    blow.SetValue(rtFEV1, 3.26f);
    for (int i = 0; i < e.GetOpinions()->GetCount(); ++i) {
        TSerixOpinion& o = *e.GetOpinions()->GetContainer(i)->GetOpinion();
        // A date is a floating-point number of days and can hold fractions below a millisecond.
        // Going to milliseconds and back removes them, as the saved file does; without it the
        // opinion from the special section might compare unequal.
        o.SetDate(MSecsToDateTime(DateTimeToMSecs(o.GetDate())));
    }

    const TSpirometryRecordReadOnly& r = *back.GetRecordReadOnly();
    const TSpirometryRecordReadOnly& x = *expected.GetRecordReadOnly();
    // The parts are compared one by one ahead of the whole record, so a failure shows which part
    // differs.
    EXPECT_TRUE(r.GetDemographic()->EqualTo(*x.GetDemographic()));
    EXPECT_TRUE(r.GetTimeline()->SameItems(*x.GetTimeline()));
    EXPECT_TRUE(r.GetComments()->SameAs(*x.GetComments()));
    EXPECT_TRUE(r.GetOpinions()->SameAs(*x.GetOpinions()));
    EXPECT_TRUE(r.SameRecord(x));
    EXPECT_EQ(r.GetTimeline()->GetReading(1)->GetComment(), "odd\r\nblow");
    EXPECT_EQ(r.GetComments()->GetCount(), 3); // the block's, the day's and the excluded day's
    EXPECT_FALSE(r.GetTimeline()->GetReading(1)->GetBlows()->GetBlow(0)->HasVolumeTimeGraph());
}

} // namespace

TEST_F(OlderRecordFiles, AnExposureGivenTwiceKeepsItsOwnWorkPeriodsAcrossASave)
{
    // The second "dust" is excluded and holds the work period; the record file names exposures, so the
    // second gets a name of its own, and a save and reload leave the period with it.
    const QString sdf =
        Write("twice.SDF", Header() + QStringList{"03 03 2008 07 15 00  5 450", "03 03 2008 08 00 00  0 1"});
    // The two names differ only in case and count as the same name. The start work's index 1
    // points at the second one.
    Write("twice.DIF", {"SPECIAL:", "WORKEXPOSURE: Yes Dust", "WORKEXPOSURE: No dust", "ENDSPECIAL:"});
    TSpirometryRecordContainer container;
    container.GetRecord()->SetFileName(sdf);
    TRecordingProcessor messages;
    container.GetRecord()->ReadSDFFile(messages);
    const auto& exposures =
        *container.GetRecordReadOnly()->GetDemographic()->GetInterpretation()->GetWorkExposures();
    ASSERT_EQ(exposures.GetCount(), 2);
    EXPECT_EQ(exposures.GetItem(0)->GetName(), "Dust");
    // The first exposure keeps its name and the second keeps its own spelling with a number added.
    // The positions do not change, so the index in the timeline still points at the right one.
    EXPECT_EQ(exposures.GetItem(1)->GetName(), "dust (2)");
    EXPECT_TRUE(messages.Texts.contains(
        "The work exposure \"dust\" is given twice in the day file; the second is renamed \"dust (2)\"."));

    const QString saved = dir.filePath("twice.sxf");
    container.GetRecord()->SetFileName(saved);
    ASSERT_TRUE(container.GetSaveable()->SaveToFile(&messages));
    TSpirometryRecordContainer reloaded;
    reloaded.GetRecord()->SetFileName(saved);
    reloaded.GetRecord()->LoadFromFile(messages);
    // Item 0 is the reading and item 1 the start work.
    const auto* before = container.GetRecordReadOnly()->GetTimeline()->GetStartWork(1);
    const auto* after = reloaded.GetRecordReadOnly()->GetTimeline()->GetStartWork(1);
    // Both are checked for null first, because the comparison below goes through the pointers.
    ASSERT_NE(before, nullptr);
    ASSERT_NE(after, nullptr);
    // With two exposures of one name, the reload could have given the period to the first, at
    // index 0 instead of 1.
    EXPECT_EQ(after->GetWorkExposureIndex(), before->GetWorkExposureIndex());
}
