// The Mini Wright Digital export files and the meter program's exchange file, read without windows.

#include "Demographic.h"
#include "SerixConstants.h"
#include "miniwrightdigitalfiles.h"
#include "mwdexchange.h"
#include "sxstringlist.h"
#include "uspirometryrecord.h"
#include "uspirometrytimeline.h"
#include "uusermessagestoreinmemory.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{

// These column names open the files. The fields of the lines below follow this order, and the
// header itself must not turn into a patient or a reading.
const QString DemographicHeader = QStringLiteral("Patient ID,Last Name,First Name,DOB,Sex,Height");
const QString SessionsHeader = QStringLiteral("Patient ID,Date,Time,FEV1,PEF");

// The tests write the two files with WritePair, call Import and then look at records, store and
// offered. Record 0 is the first one handed out, and the children of the store hold the messages
// of single patients.
class MiniWrightDigitalFiles : public ::testing::Test
{
protected:
    ~MiniWrightDigitalFiles() override
    {
        for (int i = 0; i < records.GetCount(); ++i)
            delete Container(i);
    }

    // The lines with CR LF, in Windows-1252.
    QString Write(const QString& name, const QStringList& lines)
    {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // For letters such as ü and ö Latin-1 and Windows-1252 have the same bytes, so toLatin1
        // serves here; a euro sign would not come through.
        QByteArray bytes;
        for (const QString& line : lines)
            bytes += line.toLatin1() + "\r\n";
        file.write(bytes);
        // The name is copied into the result before the QFile goes out of scope, which closes the
        // file and flushes the bytes for the import to read.
        return file.fileName();
    }
    void WritePair(const QStringList& patients, const QStringList& readings)
    {
        demographic = Write(QStringLiteral("Demographic.csv"), QStringList{DemographicHeader} + patients);
        sessions = Write(QStringLiteral("Sessions.csv"), QStringList{SessionsHeader} + readings);
    }
    // Imports with every patient chosen unless a choice is given.
    void Import(const TChooseMiniWrightPatients& choose = {})
    {
        TMiniWrightDigitalFiles files;
        // Without a choice given, the lambda notes the names and returns true without touching the
        // flags. They arrive all true, so every patient is taken.
        files.Import(
            demographic, sessions, records, store,
            choose ? choose : [this](const QStringList& names, QList<bool>&) {
                offered = names;
                return true;
            });
    }
    TSpirometryRecordContainer* Container(int i) const
    {
        return static_cast<TSpirometryRecordContainer*>(records.GetObject(i));
    }
    const TSpirometryRecordReadOnly& Record(int i) const { return *Container(i)->GetRecordReadOnly(); }
    const TDemographicReadOnly& Header(int i) const { return *Record(i).GetDemographic(); }
    QStringList Texts(const IStoreUserMessages& messages) const
    {
        QStringList texts;
        for (const auto& message : messages.GetMessages())
            texts << message->GetText();
        return texts;
    }
    QStringList ChildTitles() const
    {
        QStringList titles;
        for (int i = 0; i < store->GetChildCount(); ++i)
            titles << store->GetStoreChild(i)->GetTitle();
        return titles;
    }

    QTemporaryDir dir;
    QString demographic, sessions;
    TStringList records;
    QStringList offered;
    std::shared_ptr<TProcessUserMessagesStoreInMemory> store =
        std::make_shared<TProcessUserMessagesStoreInMemory>(QStringLiteral("load"));
};

TEST_F(MiniWrightDigitalFiles, ThePatientsLinesAndTheirFields)
{
    struct Case {
        const char* line;
        const char* id;
        const char* name;
        TDateTime dob; // 0: left as a new record has it
        TSex sex;
        Single height;
    };
    // In the first case 02/03/1960 is 2 March and 165 cm becomes 1.65 m. Sex 1 is female and 0
    // male; F and a missing field are unknown. A quoted field may hold a comma, so "O'Neil, Jr" is
    // one family name. The full name puts the first name in front although the file gives the last
    // name first.
    const Case cases[] = {
        {"P1,Smith,Anne,02/03/1960,1,165", "P1", "Anne Smith", EncodeDate(1960, 3, 2), sexFemale, 1.65f},
        {"P2,Jones,Bob,31/12/1955,0,180", "P2", "Bob Jones", EncodeDate(1955, 12, 31), sexMale, 1.8f},
        {"P3,Brown,Cy,01/01/1970,F,170", "P3", "Cy Brown", EncodeDate(1970, 1, 1), sexUnknown, 1.7f},
        // Unreadable dates of birth and heights stay unset, silently.
        {"P4,Green,Di,31/02/1970,1,tall", "P4", "Di Green", 0, sexFemale, 0},
        {"P5,Grey,Ed,1970-01-01,0,", "P5", "Ed Grey", 0, sexMale, 0},
        // Missing fields leave the rest unset.
        {"P6,White,Gil", "P6", "Gil White", 0, sexUnknown, 0},
        {"\"P7\",\"O'Neil, Jr\",Fay", "P7", "Fay O'Neil, Jr", 0, sexUnknown, 0},
        {"P8,M\xfcller,J\xf6rg,05/06/1980,0,175", "P8", "J\xc3\xb6rg M\xc3\xbcller", EncodeDate(1980, 6, 5),
         sexMale, 1.75f},
    };
    // The lines are read as Latin-1 because Write turns them back into single bytes, while the
    // expected names are UTF-8; \xfc and \xc3\xbc are both ü.
    QStringList lines;
    for (const Case& c : cases)
        lines << QString::fromLatin1(c.line);
    WritePair(lines, {});
    Import();
    // The unset date is asked of a new record, so the test does not depend on which value that is.
    const TDateTime unsetDOB = TSpirometryRecordContainer().GetRecordReadOnly()->GetDemographic()->GetDOB();
    const int n = int(std::size(cases));
    ASSERT_EQ(records.GetCount(), n);
    for (int i = 0; i < n; ++i) {
        const Case& c = cases[i];
        // Handed out from the last line to the first.
        const TDemographicReadOnly& header = Header(n - 1 - i);
        EXPECT_EQ(header.GetPatientID(), QString::fromUtf8(c.id)) << c.line;
        EXPECT_EQ(header.GetFullName(), QString::fromUtf8(c.name)) << c.line;
        EXPECT_EQ(header.GetDOB(), c.dob ? c.dob : unsetDOB) << c.line;
        EXPECT_EQ(header.GetDOBEntered(), c.dob != 0) << c.line;
        EXPECT_EQ(header.GetSex(), c.sex) << c.line;
        EXPECT_FLOAT_EQ(header.GetHeight(), c.height) << c.line;
        EXPECT_EQ(header.GetMeterType(), mtMiniWrightDigital) << c.line;
        EXPECT_EQ(header.GetMeterTypeText(), QStringLiteral("Mini-Wright Digital")) << c.line;
        EXPECT_EQ(Record(n - 1 - i).GetUpdateCount(), 0) << c.line;
        EXPECT_TRUE(Record(n - 1 - i).GetData()->FNeedsSaving) << c.line;
    }
    // Names are offered in the order of the lines, the reverse of the hand-out.
    EXPECT_EQ(offered.size(), n);
    EXPECT_EQ(offered.first(), QStringLiteral("Anne Smith"));
}

TEST_F(MiniWrightDigitalFiles, ReadingsGoToTheFirstPatientOfTheirIdInReverseHandOut)
{
    // P1 stands twice, for Anne and for Other. Of the seven reading lines two go to Anne and one
    // to Bob. P9 matches no patient, "three" is no number, 30 February is no date, and the empty
    // line is skipped without a message.
    WritePair({"P1,Smith,Anne,02/03/1960,1,165", "P2,Jones,Bob,31/12/1955,0,180", "P1,Twin,Other,,,"},
              {"P1,01/02/2024,08:30,2.75,410", "P2,01/02/2024,09:05,3.5,520", "P1,02/02/2024,20:00,2.5,390",
               "P9,01/02/2024,08:30,3,400", "P2,01/02/2024,9:10,three,500", "", "P2,30/02/2024,10:00,3,500"});
    Import();
    ASSERT_EQ(records.GetCount(), 3);
    EXPECT_EQ(Header(0).GetFullName(), QStringLiteral("Other Twin"));
    EXPECT_EQ(Header(1).GetFullName(), QStringLiteral("Bob Jones"));
    EXPECT_EQ(Header(2).GetFullName(), QStringLiteral("Anne Smith"));
    EXPECT_EQ(records.GetString(2), Record(2).GetTitleWithDates());

    // The duplicated id's readings are the first patient's.
    EXPECT_EQ(Record(0).GetTimeline()->GetCount(), 0);
    const TSpirometryListReadOnly& anne = *Record(2).GetTimeline();
    ASSERT_EQ(anne.GetCount(), 2);
    EXPECT_EQ(anne.GetTimelineItem(0)->GetDateTime(), EncodeDate(2024, 2, 1) + EncodeTime(8, 30, 0, 0));
    EXPECT_FLOAT_EQ(anne.GetReading(0)->GetValue(rtPEF), 410);
    EXPECT_FLOAT_EQ(anne.GetReading(0)->GetValue(rtFEV1), 2.75f);
    // Bob's three lines leave one reading, as the other two are refused whole, even though their
    // PEF of 500 is readable.
    EXPECT_EQ(Record(1).GetTimeline()->GetCount(), 1);
    // Age at the first reading, and the predicted values from age, height and sex.
    EXPECT_EQ(Header(2).GetAge(), 63);
    // The age of 63 above is that at the first reading: on 1 February 2024 the birthday of 2 March
    // is still ahead. Taken from today's date it would change from year to year.
    EXPECT_GT(Header(2).GetPredicted(rtPEF), 0);

    // Unknown ids go to the processor, unreadable lines to their patient's own child; children stand in
    // the order of the records handed out.
    EXPECT_EQ(Texts(*store), QStringList{"Reading found for unknown patient with ID: P9"});
    EXPECT_EQ(ChildTitles(), (QStringList{"Other Twin", "Bob Jones", "Anne Smith"}));
    EXPECT_EQ(Texts(*store->GetStoreChild(1)),
              (QStringList{"Invalid reading found: P2,01/02/2024,9:10,three,500",
                           "Invalid reading found: P2,30/02/2024,10:00,3,500"}));
    EXPECT_TRUE(Texts(*store->GetStoreChild(2)).isEmpty());
    EXPECT_FALSE(store->ContainsRecursive(QStringLiteral("error")));
}

TEST_F(MiniWrightDigitalFiles, OnlyTheChosenPatientsAreHandedOut)
{
    WritePair({"P1,Smith,Anne,02/03/1960,1,165", "P2,Jones,Bob,31/12/1955,0,180", "P3,Smith,Anne,,,"},
              {"P1,01/02/2024,08:30,2.75,410", "P2,01/02/2024,09:05,x,520", "P3,01/02/2024,09:05,3,500"});
    // The chooser gets one flag per name, already true, and answers through the reference. The
    // position of the flag picks the patient, not the name, which is how P1 can be taken and P3,
    // also Anne Smith, left.
    Import([](const QStringList& names, QList<bool>& chosen) {
        EXPECT_EQ(chosen, (QList<bool>{true, true, true}));
        EXPECT_EQ(names, (QStringList{"Anne Smith", "Bob Jones", "Anne Smith"}));
        chosen = {true, false, false};
        return true;
    });
    // One of two patients of the same name stays behind when only the other is chosen.
    ASSERT_EQ(records.GetCount(), 1);
    EXPECT_EQ(Header(0).GetPatientID(), QStringLiteral("P1"));
    EXPECT_EQ(Record(0).GetTimeline()->GetCount(), 1);
    EXPECT_EQ(ChildTitles(), QStringList{"Anne Smith"});
    // The readings of patients not chosen are passed over without a word.
    EXPECT_TRUE(Texts(*store).isEmpty());
    EXPECT_TRUE(Texts(*store->GetStoreChild(0)).isEmpty());
}

TEST_F(MiniWrightDigitalFiles, WithoutADateOfBirthTheAgeStaysUnset)
{
    WritePair({"P1,Smith,Anne,,1,165"}, {"P1,01/02/2024,08:30,2.75,410"});
    Import();
    ASSERT_EQ(records.GetCount(), 1);
    // The age needs a birth date as well as a reading; with the date missing the record keeps the
    // value of a new one, and the reading is imported all the same.
    EXPECT_EQ(Header(0).GetAge(),
              TSpirometryRecordContainer().GetRecordReadOnly()->GetDemographic()->GetAge());
    EXPECT_EQ(Record(0).GetTimeline()->GetCount(), 1);
}

TEST_F(MiniWrightDigitalFiles, CancelHandsOutNothing)
{
    WritePair({"P1,Smith,Anne,02/03/1960,1,165", "P2,Jones,Bob,31/12/1955,0,180"},
              {"P1,01/02/2024,08:30,2.75,410"});
    Import([](const QStringList&, QList<bool>&) { return false; });
    EXPECT_EQ(records.GetCount(), 0);
    EXPECT_EQ(Texts(*store), QStringList{"Cancelled by user"});
    // "Cancelled by user" does not contain the word, so the match rests on more than the text of
    // the message.
    EXPECT_TRUE(store->ContainsText(QStringLiteral("error")));
    EXPECT_EQ(store->GetChildCount(), 0);
}

TEST_F(MiniWrightDigitalFiles, AFileThatCannotBeReadIsAnUnexpectedErrorThatRaises)
{
    WritePair({"P1,Smith,Anne,02/03/1960,1,165"}, {});
    // Each path in turn points into a folder that does not exist while the other file stays
    // readable. A failure in the second file, too, must leave no records from the first.
    for (QString* missing : {&demographic, &sessions}) {
        const QString kept = *missing;
        *missing = dir.filePath(QStringLiteral("gone/") + QFileInfo(kept).fileName());
        store = std::make_shared<TProcessUserMessagesStoreInMemory>(QStringLiteral("load"));
        EXPECT_THROW(Import(), Exception);
        EXPECT_EQ(records.GetCount(), 0);
        const QStringList texts = Texts(*store);
        ASSERT_EQ(texts.size(), 1);
        EXPECT_TRUE(texts.first().startsWith(QStringLiteral("Unexpected Error: ")))
            << texts.first().toStdString();
        EXPECT_GT(texts.first().size(), QStringLiteral("Unexpected Error: ").size());
        *missing = kept;
    }
}

TEST(MiniWrightDigitalTexts, DatesTimesAndValues)
{
    struct Case {
        const char* text;
        bool ok;
        TDateTime value;
    };
    // The three readers share one signature, so a plain function pointer serves; what a refused
    // text leaves in the value is not looked at.
    auto check = [](bool (*read)(const QString&, TDateTime&), const auto& cases) {
        for (const Case& c : cases) {
            TDateTime value = 0;
            EXPECT_EQ(read(QString::fromLatin1(c.text), value), c.ok) << c.text;
            if (c.ok)
                EXPECT_EQ(value, c.value) << c.text;
        }
    };
    // Day and month may have one digit, and spaces around the text are ignored. 2024 is a leap
    // year and 2023 is not, which settles the two dates of 29 February; the year 1899 is refused
    // though the date exists.
    const Case dates[] = {{"01/02/2024", true, EncodeDate(2024, 2, 1)},
                          {"1/2/2024", true, EncodeDate(2024, 2, 1)},
                          {" 29/02/2024 ", true, EncodeDate(2024, 2, 29)},
                          {"29/02/2023", false, 0},
                          {"01/02/1899", false, 0},
                          {"01-02-2024", false, 0},
                          {"01/02", false, 0},
                          {"a1/02/2024", false, 0},
                          {"", false, 0}};
    check(TryReadDayMonthYear, dates);
    // Seconds are optional, the colon is not. 24:00 is refused instead of being taken as midnight
    // of the next day.
    const Case times[] = {{"08:30", true, EncodeTime(8, 30, 0, 0)},
                          {"8:05:09", true, EncodeTime(8, 5, 9, 0)},
                          {"24:00", false, 0},
                          {"08:60", false, 0},
                          {"0830", false, 0},
                          {"08:30 PM", false, 0}};
    check(TryReadTimeOfDay, times);
    // A date alone is taken as midnight of that day, but anything after the time makes the whole
    // text unreadable.
    const Case both[] = {{"01/02/2024 08:30:15", true, EncodeDate(2024, 2, 1) + EncodeTime(8, 30, 15, 0)},
                         {"01/02/2024", true, EncodeDate(2024, 2, 1)},
                         {"01/02/2024 08:30:15 x", false, 0},
                         {"yesterday", false, 0}};
    check(TryReadDateAndTime, both);
    float value = 0;
    EXPECT_TRUE(TryReadMeterValue(QStringLiteral("3.25"), value));
    EXPECT_FLOAT_EQ(value, 3.25f);
    // 1e39 is a valid double but lies beyond the largest float, about 3.4e38, so it is refused
    // instead of becoming infinite. A decimal comma is refused as well.
    for (const char* bad : {"3,25", "1e39", "-1e39", "nan", "inf", ""})
        EXPECT_FALSE(TryReadMeterValue(QString::fromLatin1(bad), value)) << bad;
}

// The container outlives a single Read, so a second Read meets the readings of the first. Read
// itself empties results and shown but does not reset state, which carries EarliestTime.
class MwdExchangeFile : public ::testing::Test
{
protected:
    QString Write(const QByteArray& bytes)
    {
        QFile file(fileName);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return fileName;
    }
    void Read()
    {
        results.clear();
        shown.clear();
        ReadMeterProgramReadings(fileName, *container.GetRecord(), state);
    }

    QTemporaryDir dir;
    // The name is built from dir, and members are initialised in the order they are declared, so
    // dir has to stay above it.
    QString fileName = dir.filePath(QStringLiteral("mwd.xml"));
    TSpirometryRecordContainer container;
    QStringList results, shown;
    TMwdReadState state{0, [this](const QString& line) { results << line; },
                        [this](const QString& text) { shown << text; }};
};

TEST_F(MwdExchangeFile, ReadingsAlreadyThereAndReadingsWithoutValuesAreNotImported)
{
    // This stands half a second past 08:00:00, while the file gives whole seconds. The reading in
    // the file has to count as the same one in spite of the difference.
    container.GetRecord()->AddReading(EncodeDate(2024, 3, 1) + EncodeTime(8, 0, 0, 500), {rtPEF}, {400});
    // Five Reading elements follow; Other is passed over and not numbered, so the reading of 2
    // March is number 3, and its pef alone is enough to import it. The fourth is reported for its
    // date although its pef is unreadable too. The fifth has no date, which leaves the end of its
    // message empty.
    Write(R"(<?xml version="1.0"?>
<MemoryDownload>
  <Reading><pef>450</pef><fev1>3.1</fev1><dateandtime>01/03/2024 08:00:00</dateandtime></Reading>
  <Reading><pef>0</pef><fev1>0</fev1><dateandtime>01/03/2024 09:00:00</dateandtime></Reading>
  <Other/>
  <Reading><pef>500</pef><dateandtime>02/03/2024 07:45:30</dateandtime></Reading>
  <Reading><pef>x</pef><fev1>3</fev1><dateandtime>31/02/2024 07:45:30</dateandtime></Reading>
  <Reading><pef>480</pef></Reading>
</MemoryDownload>)");
    Read();
    EXPECT_EQ(results,
              (QStringList{"Reading 1 already exists at 01/03/2024 08:00:00, skipping this reading.",
                           "No values found, cannot not import reading", "Loaded Spirometry Reading: 3",
                           "Invalid date time found, cannot import reading: 31/02/2024 07:45:30",
                           "Invalid date time found, cannot import reading: "}));
    EXPECT_EQ(shown, QStringList{"1 records converted out of 5"});
    const TSpirometryListReadOnly& timeline = *container.GetRecordReadOnly()->GetTimeline();
    ASSERT_EQ(timeline.GetCount(), 2);
    EXPECT_EQ(timeline.GetTimelineItem(1)->GetDateTime(), EncodeDate(2024, 3, 2) + EncodeTime(7, 45, 30, 0));
    EXPECT_FLOAT_EQ(timeline.GetReading(1)->GetValue(rtPEF), 500);
    EXPECT_FLOAT_EQ(timeline.GetReading(1)->GetValue(rtFEV1), 0);
    // The earliest of the readings found, the one already present included.
    EXPECT_EQ(state.EarliestTime, EncodeDate(2024, 3, 1) + EncodeTime(8, 0, 0, 0));

    // A second download adds nothing.
    Read();
    EXPECT_EQ(results.first(), "Reading 1 already exists at 01/03/2024 08:00:00, skipping this reading.");
    EXPECT_EQ(results.at(2), "Reading 3 already exists at 02/03/2024 07:45:30, skipping this reading.");
    EXPECT_EQ(shown, QStringList{"0 records converted out of 5"});
    EXPECT_EQ(timeline.GetCount(), 2);
}

TEST_F(MwdExchangeFile, ErrorsMessagesAndFilesThatDoNotRead)
{
    // A null shownAfterDownload marks a document that cannot be read; a null shownAfterClearing
    // for a readable one means that nothing is shown.
    struct Case {
        const char* document; // nullptr: no file
        const char* shownAfterDownload;
        const char* shownAfterClearing;
    };
    const QString cannotRead =
        "Cannot communiate with Mini Wright Digital: Unable to read file \"" + fileName + "\"";
    // An Error is shown in both passes and takes the place of the count. A Message is shown after
    // clearing but not after a download. The document with an external entity counts as
    // unreadable, like the unclosed one.
    const Case cases[] = {
        {"<Error>Meter not found</Error>", "Meter not found", "Meter not found"},
        {"<Message>Memory cleared</Message>", "0 records converted out of 0", "Memory cleared"},
        {"<Download/>", "0 records converted out of 0", nullptr},
        {"<Error>unclosed", nullptr, nullptr},
        {"<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><Error>&e;</Error>", nullptr, nullptr},
        {nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        // The name is the same in every round, so the file of the round before has to go for the
        // case without a file.
        QFile::remove(fileName);
        if (c.document)
            Write(c.document);
        const bool readable = c.shownAfterDownload != nullptr;
        Read();
        // An unreadable file gives the failure first and then a count of 0 out of 0, as the
        // download still ends with its summary; the clearing pass below has no summary.
        QStringList expected;
        if (readable)
            expected << QString::fromUtf8(c.shownAfterDownload);
        else
            expected << cannotRead << "0 records converted out of 0";
        EXPECT_EQ(shown, expected) << (c.document ? c.document : "no file");
        EXPECT_TRUE(results.isEmpty());

        // Cleared by hand, as ReadMeterProgramMessages is called directly and not through Read.
        shown.clear();
        ReadMeterProgramMessages(fileName, state);
        expected.clear();
        if (!readable)
            expected << cannotRead;
        else if (c.shownAfterClearing)
            expected << QString::fromUtf8(c.shownAfterClearing);
        EXPECT_EQ(shown, expected) << (c.document ? c.document : "no file");
    }
    EXPECT_EQ(container.GetRecordReadOnly()->GetTimeline()->GetCount(), 0);
}

} // namespace
