// The record file: writing, reading with its messages, the newer-version rule, the server copy.
#include "uspirometryrecord.h"

#include "Demographic.h"
#include "SerixAgent.h"
#include "interpretation.h"
#include "recorders.h"
#include "sdfexceptions.h"
#include "sxformat.h"
#include "workexposures.h"
#include "xmldocument.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

// Gives a moment in March 2008 as a day number plus a fraction of a day, so At(4, 23, 59, 59) is
// one second before 5 March begins.
TDateTime At(int day, int hour, int minute = 0, int second = 0, int msec = 0)
{
    return EncodeDate(2008, 3, day) + EncodeTime(hour, minute, second, msec);
}

// Returns an empty array when the file cannot be opened, so a failed open looks like an empty
// file. A test that compares two reads should first check that one of them holds something, as the
// rich record test does.
QByteArray ReadAll(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// Must stay a void function: ASSERT_TRUE returns from it without a value. Such a failure ends this
// helper but not its caller. The local QFile closes on return, so the bytes are on disk before the
// test loads them.
void WriteAll(const QString& fileName, const QByteArray& bytes)
{
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A record document whose header and timeline are given as text.
QByteArray Document(const QString& timeline, const QString& header = QString(),
                    const QString& version = "<version>2</version>")
{
    // The parts are joined as they stand, without escaping, so callers can pass markup as well as
    // text. The version is a whole element rather than a number, which lets a test leave it out by
    // passing an empty string.
    return ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<serialspirometryrecords><serialspirometryrecord>" +
            version + "<demographic>" + header + "</demographic><timeline>" + timeline +
            "</timeline></serialspirometryrecord></serialspirometryrecords>\n")
        .toUtf8();
}

// The record element of a record's file, compact and without the declaration.
QString Written(const TSpirometryRecordReadOnly& record)
{
    // Compact layout puts no white space between elements, so tests can look for exact runs of
    // markup. The result starts at the record element but still ends with the closing tag of the
    // root, so callers use contains and startsWith instead of comparing the whole text.
    const QString text = record.CreateRecordDocument().WriteToString(TXmlLayout::Compact);
    return text.mid(text.indexOf("<serialspirometryrecord>"));
}

// The timeline element as written.
QString WrittenTimeline(const TSpirometryRecordReadOnly& record)
{
    const QString text = Written(record);
    const int start = text.indexOf("<timeline>");
    // The 11 is the length of "</timeline>", so the closing tag is part of the result. A record
    // without items has no timeline element, and then a null string comes back.
    return start < 0 ? QString() : text.mid(start, text.indexOf("</timeline>") + 11 - start);
}

// The test framework builds a new fixture for each test, so each starts with its own temporary
// folder and no messages. Within one test the messages add up over saves and loads, which is why
// loops that compare them clear the list first.
class RecordFile : public ::testing::Test
{
protected:
    QTemporaryDir Dir;
    TRecordingProcessor Messages;

    QString Path(const QString& name) const { return Dir.filePath(name); }

    // Writes the bytes to the temporary folder and loads them through the same route as a user's
    // file. LoadFromFile takes no name, so the record's file name has to be set first. The caller
    // gets the container, because the record belongs to it. An exception from the load passes
    // through to the test.
    std::unique_ptr<TSpirometryRecordContainer> Load(const QByteArray& bytes, const QString& name = "in.sxf")
    {
        WriteAll(Path(name), bytes);
        auto record = std::make_unique<TSpirometryRecordContainer>();
        record->GetRecord()->SetFileName(Path(name));
        record->GetRecord()->LoadFromFile(Messages);
        return record;
    }
};

// The x values are not given point by point: the curve holds the first x and the spacing. The
// count is set before the y values, which are stored by index. Ownership of the curve moves into
// the container that is returned.
std::unique_ptr<TSpirometryGraphContainer> FixedCurve(Single firstX, Single spacing, std::vector<Single> ys)
{
    auto curve = std::make_unique<TSpirometryGraphFixedSpacing>();
    curve->SetFirstX(firstX);
    curve->SetSpacing(spacing);
    curve->SetCount(int(ys.size()));
    for (int i = 0; i < int(ys.size()); ++i)
        curve->SetY(i, ys[i]);
    return TSpirometryGraphContainer::CreateWithGraph(std::move(curve));
}

// The length comes from ys alone, so xs must hold at least as many values; a shorter xs would be
// read past its end.
std::unique_ptr<TSpirometryGraphContainer> XYCurve(std::vector<Single> xs, std::vector<Single> ys)
{
    auto curve = std::make_unique<TSpirometryGraphXY>();
    curve->SetCount(int(ys.size()));
    for (int i = 0; i < int(ys.size()); ++i) {
        curve->SetX(i, xs[i]);
        curve->SetY(i, ys[i]);
    }
    return TSpirometryGraphContainer::CreateWithGraph(std::move(curve));
}

// A record with every header field, several exposures, comments and opinions (deleted ones too),
// readings with blows and curves and every kind of item. Its values encode exactly: flows whole, volumes
// to two decimals, curve points to four digits, times in whole milliseconds.
void FillRichRecord(TSpirometryRecord* record)
{
    // The family name holds an apostrophe, an ampersand and angle brackets, so a round trip also
    // shows that characters with a meaning in XML are escaped on writing and restored on reading.
    TDemographic* header = record->GetDemographic();
    header->SetPatientID("H123456");
    header->SetFirstName("Ann");
    header->SetMiddleNames("Marie Louise");
    header->SetFamilyName("O'Brien & Sons <Ltd>");
    header->SetDOB(EncodeDate(1961, 7, 14));
    header->SetSex(sexFemale);
    header->SetRace(raceAsian);
    header->SetHeight(1.62f);
    header->SetMeterType(mtOtherLinear);
    header->SetMeterName("Acme flow");
    header->SetMeterSerialNumber("SN-77");
    header->SetExposure("Isocyanates");
    header->SetWorkplace("Paint shop");
    header->SetInstruction(itByNurse);
    header->SetConfoundingFactors(cfProbablyNone);
    header->SetPosGS(pgsBronchialChallenge);
    header->SetNegGS(ngsRelocated);
    header->SetHalfScale(T3SYes);
    header->SetInEPRDatabase(true);
    header->SetEPRRecordID(12);
    header->SetInInternetDatabase(true);
    header->SetInternetRecordID(34);
    header->SetInternetPatientID(56);
    header->AddJob("Sprayer");
    header->AddJob("Cleaner");
    // Marks the first job, so the round trip covers a list in which one entry is flagged and the
    // other is not. The jobs must have been added before the index can be used.
    header->GetJobs()->SetBoolean(0, true);
    header->AddTreatment("Salbutamol");
    header->AddDevSet("Set A");
    header->AddAgent("Flour");
    header->AddSupplementalInformation("Smoker=No");
    header->SetPredicted(rtPEF, 450);
    header->SetPredicted(rtFEV1, 3.25f);
    header->SetLowerRange(rtPEF, 380);
    header->SetUpperRange(rtPEF, 520);
    header->AddWorkExposure("Welding", true, 255);
    header->AddWorkExposure("Office", false, 65535);
    // From 14 July 1961 to March 2008 is 46 full years, as the birthday in 2008 has not come yet.
    // Without this line the saved record and the loaded one would hold different ages and the
    // header comparison would fail.
    header->SetAge(46); // as the load works it out from the date of birth
    TInterpretation* settings = header->GetInterpretation();
    // Each setting is turned to the opposite of its default. A setting lost by the file would come
    // back as the default and show up as a difference, which a fixed value could hide.
    settings->SetDayInterpretation(!settings->GetDayInterpretation());
    settings->SetExcludeMarkedRanges(!settings->GetExcludeMarkedRanges());
    // Research settings, which the file does not keep.
    settings->SetWakeBed(!settings->GetWakeBed());
    settings->SetLongOffLength(settings->GetLongOffLength() + 3);

    record->AddComment("dr a", "Holiday\r\nback on Monday", true, At(3, 0), At(4, 23, 59, 59));
    record->AddComment("dr b", "Wrong meter", false, At(6, 0), At(6, 12));
    record->AddComment("dr c", "gone", true, At(7, 0), At(8, 0));
    // Marking as deleted leaves the comment in the list at index 2, so the record in memory still
    // has three. The save is what leaves it out.
    record->GetComments()->GetComment(2)->SetDeleted(true);
    record->AddOpinion("dr a", "Probable occupational asthma", At(20, 10), esProbable);
    record->AddOpinion("dr b", "No opinion yet", At(21, 10), esNoScoreEntered);
    record->AddOpinion("dr c", "withdrawn", At(22, 10), esDefinite);
    record->GetOpinions()->GetOpinion(2)->SetDeleted(true);

    // Seven days with the same pattern. The wake-up at 6:30 and the reading at 7:05 lie in
    // different hours, as do the last reading and the go-to-bed, so the timeline's own adjustment
    // of close items does not move them and the times stay as given here.
    for (int day = 3; day <= 9; ++day) {
        record->AddEvent(etWakeUp, At(day, 6, 30));
        TSpirometryContainer* start = record->AddEvent(etStartWork, At(day, 8));
        // Cycles through the exposure indexes 0, 1 and 2: day 3 gives 0, day 4 gives 1, day 5
        // gives 2 and day 6 starts again at 0.
        start->GetStartWork()->SetWorkExposureIndex(day % 3);
        record->AddEvent(etMedication, At(day, 12, 15));
        // The 30 seconds and 250 milliseconds make the round trip depend on the fraction of a
        // second in the written time.
        record->AddEvent(etEndWork, At(day, 16, 45, 30, 250));
        record->AddEvent(etGoToBed, At(day, 23));
        // The PEF differs from day to day, 403 on day 3 up to 409 on day 9, so readings put back
        // in the wrong order or on the wrong day would not compare equal.
        TSpirometryContainer* reading =
            record->AddReading(At(day, 7, 5), {0, 1, 4, 9}, {Single(400 + day), 3.25f, 0.85f, 512});
        reading->GetReading()->SetQuality(0, T3SYes);
        reading->GetReading()->SetQuality(4, T3SNo);
        reading->GetReading()->SetNBlows(2);
        // On day 4 the comment text is empty while the user name and status are set, so the file
        // must keep a comment element that has no text in it.
        reading->GetReading()->SetComment(rsCheckedAndSuspect, "nurse", day == 4 ? "" : "coughing");
        // The first blow has two values and a curve of both sorts; the second has one value and no
        // curves. Together they cover a blow with and without its optional parts. The reading's
        // own values are given separately and are not worked out from the blows here.
        reading->GetReading()->AddBlow(T3SYes, {Single(400 + day), 3.25f}, {0, 1},
                                       FixedCurve(0.5f, 0.01f, {1.235f, 2, 3.5f}),
                                       XYCurve({0.1f, 0.25f}, {3, 4.5f}));
        reading->GetReading()->AddBlow(T3SNo, {390}, {0}, nullptr, nullptr);
        record->AddReading(At(day, 18), {0}, {Single(380 + day)});
    }
    record->AddEvent(etDiscontinuity, At(10, 0));
    record->AddEvent(etInterpretedReading, At(10, 9));
}

} // namespace

// Saves the rich record, builds by hand what the file should give back, loads into another
// container and compares the two. The parts are compared before the whole record, so a failure
// shows which part differs. A second save then shows that loading loses nothing that the writer
// would write.
TEST_F(RecordFile, RichRecordSavesAndLoadsBackEqualAndSavesTheSameBytes)
{
    TSpirometryRecordContainer rich;
    FillRichRecord(rich.GetRecord());
    rich.GetRecord()->SetFileName(Path("rich.sxf"));
    EXPECT_TRUE(rich.GetSaveable()->SaveToFile(&Messages));
    // A successful save clears both flags: the record has no unsaved changes, and its new name
    // counts as used.
    EXPECT_FALSE(rich.GetRecordReadOnly()->GetNeedsSaving());
    EXPECT_FALSE(rich.GetRecordReadOnly()->GetFileNameChanged());
    const QByteArray saved = ReadAll(Path("rich.sxf"));
    ASSERT_FALSE(saved.isEmpty());
    EXPECT_TRUE(saved.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<serialspirometryrecords>\n  "
                                 "<serialspirometryrecord>\n    <version>2</version>"));
    // The deleted entries are looked for by their text in the raw bytes, so they must be absent
    // from the file itself and not just skipped when it is read.
    EXPECT_FALSE(saved.contains("gone"));
    EXPECT_FALSE(saved.contains("withdrawn"));
    // An XML reader turns a plain carriage return and line feed into a line feed. Writing the
    // carriage return as a character reference is what lets the two-character line break come back
    // unchanged further down.
    EXPECT_TRUE(saved.contains("Holiday&#13;"));

    // What comes back is the record without its deleted comments and opinions.
    TSpirometryRecordContainer expected;
    // The expected record is a copy, so the changes made to it below leave the rich record as it
    // was. The rich record is needed again for the comparison that must fail.
    expected.GetEditable()->AssignRecord(*rich.GetRecordReadOnly(), false);
    expected.GetRecord()->GetComments()->Delete(2);
    expected.GetRecord()->GetOpinions()->Delete(2);
    const TDemographicContainer fresh;
    TInterpretation* settings = expected.GetRecord()->GetDemographic()->GetInterpretation();
    // The rich record has these two research settings changed. The file does not hold them, so a
    // loaded record has the defaults, which are taken here from a new header instead of being
    // written out as numbers.
    settings->SetWakeBed(fresh.GetReadOnly()->GetInterpretation()->GetWakeBed());
    settings->SetLongOffLength(fresh.GetReadOnly()->GetInterpretation()->GetLongOffLength());

    TSpirometryRecordContainer loaded;
    loaded.GetRecord()->SetFileName(Path("rich.sxf"));
    loaded.GetRecord()->LoadFromFile(Messages);
    // The save above reported to the same object, so an empty list shows that neither the save nor
    // the load had anything to say. The texts are printed on failure.
    EXPECT_TRUE(Messages.Texts.isEmpty()) << Messages.Texts.join("\n").toStdString();
    const TSpirometryRecordReadOnly* back = loaded.GetRecordReadOnly();
    EXPECT_FALSE(back->GetNeedsSaving());
    EXPECT_FALSE(back->GetFileNameChanged());
    EXPECT_FALSE(back->GetIsReadOnly());
    EXPECT_TRUE(back->GetDemographic()->EqualTo(*expected.GetRecordReadOnly()->GetDemographic()));
    EXPECT_TRUE(back->GetTimeline()->SameItems(*expected.GetRecordReadOnly()->GetTimeline()));
    EXPECT_TRUE(back->GetComments()->SameAs(*expected.GetRecordReadOnly()->GetComments()));
    EXPECT_TRUE(back->GetOpinions()->SameAs(*expected.GetRecordReadOnly()->GetOpinions()));
    EXPECT_TRUE(back->SameRecord(*expected.GetRecordReadOnly()));
    // The rich header still has its changed research settings. EqualTo must notice them, or the
    // equal result above would prove little about the settings.
    EXPECT_FALSE(back->GetDemographic()->EqualTo(*rich.GetRecordReadOnly()->GetDemographic()));
    EXPECT_EQ(back->GetComments()->GetItem(0)->GetComment(), "Holiday\r\nback on Monday");

    // Load and save again: the same bytes.
    loaded.GetSaveable()->SaveToFile(&Messages);
    // Equal bytes mean that the writer depends on the record's contents alone, and that number and
    // date formats do not drift from one save to the next.
    EXPECT_EQ(ReadAll(Path("rich.sxf")), saved);
}

// A save writes the timeline's items one at a time: the bytes are those of the whole document.
TEST_F(RecordFile, ASaveWritesTheBytesOfTheWholeDocument)
{
    TSpirometryRecordContainer rich;
    FillRichRecord(rich.GetRecord());
    TSpirometryRecordContainer noTimeline;
    // Character 7 is a control character that XML 1.0 does not allow, so the writer must replace
    // it. This record has no timeline items either, and so covers both the message about
    // replacements and a save without a timeline.
    noTimeline.GetRecord()->AddComment("u", QString("bell") + QChar(7), false, At(3, 0), At(4, 0));
    for (TSpirometryRecordContainer* container : {&rich, &noTimeline}) {
        container->GetRecord()->SetFileName(Path("whole.sxf"));
        Messages.Texts.clear();
        container->GetSaveable()->SaveToFile(&Messages);
        TXmlReplacements replaced;
        // The whole document, written in one go, is the reference for the file. The same call
        // collects the replacements made, from which the expected message is built; a record
        // without replacements must give no message.
        EXPECT_EQ(ReadAll(Path("whole.sxf")),
                  container->GetRecordReadOnly()->CreateRecordDocument().WriteToBytes(TXmlLayout::Readable,
                                                                                      &replaced));
        EXPECT_EQ(Messages.Texts, replaced.IsEmpty() ? QStringList() : QStringList{replaced.Message()});
    }
    // The file holds the last record of the loop, the one without items. The search leaves out the
    // closing bracket of the tag, so an empty element such as "<timeline/>" would be found too.
    EXPECT_FALSE(ReadAll(Path("whole.sxf")).contains("<timeline"));
}

// Pins the exact text of a reading element: which children are left out, and how numbers are
// written. A change here changes files that users keep, so the expected strings should not be
// adjusted lightly.
TEST_F(RecordFile, ReadingElementRules)
{
    struct Case {
        const char* name;
        std::vector<quint8> measures;
        std::vector<Single> values;
        TReadingStatus status;
        QString comment;
        QString written;
    };
    // A PEF of 0 is written, since a measure that is present counts even when it is zero. A
    // comment of one blank is dropped. Values below one lose the leading zero, so 0.85 becomes
    // .85. A status alone is enough for a comment element, and slot 10 is left out of the values.
    const std::vector<Case> cases = {
        {"pef 0 alone",
         {0},
         {0},
         rsUnchecked,
         "",
         "<reading><datetime>2008-03-05T07:30:00.000Z</datetime>"
         "<values><pef>0</pef></values></reading>"},
        {"fev1 and pef",
         {0, 1},
         {450, 3.25f},
         rsUnchecked,
         " ",
         "<reading><datetime>2008-03-05T07:30:00.000Z</datetime><values><pef>450</pef><fev1>3.25</fev1>"
         "</values></reading>"},
        {"below one",
         {0, 1},
         {450, 0.85f},
         rsUnchecked,
         "",
         "<reading><datetime>2008-03-05T07:30:00.000Z</datetime><values><pef>450</pef><fev1>.85</fev1>"
         "</values></reading>"},
        {"status only",
         {0},
         {300},
         rsCheckedAndSuspect,
         "",
         "<reading><datetime>2008-03-05T07:30:00.000Z</datetime><values><pef>300</pef></values>"
         "<comment><status>Checked and Suspect</status></comment></reading>"},
        {"slot 10 never",
         {0, 10},
         {300, 7},
         rsUnchecked,
         "",
         "<reading><datetime>2008-03-05T07:30:00.000Z</datetime><values><pef>300</pef></values></reading>"},
    };
    for (const Case& c : cases) {
        // A new container for each case, because the timeline is compared as a whole and an
        // earlier reading would be part of it.
        TSpirometryRecordContainer container;
        TSpirometryReading* reading =
            container.GetRecord()->AddReading(At(5, 7, 30), c.measures, c.values)->GetReading();
        reading->SetComment(c.status, "", c.comment);
        EXPECT_EQ(WrittenTimeline(*container.GetRecordReadOnly()), "<timeline>" + c.written + "</timeline>")
            << c.name;
    }

    TSpirometryRecordContainer container;
    TSpirometryReading* reading =
        container.GetRecord()->AddReading(At(5, 7, 30), {0, 4}, {450, 4.1f})->GetReading();
    reading->SetQuality(0, T3SYes);
    reading->SetQuality(4, T3SNo);
    // "Not sure" is the state of a measure without a quality mark, so slot 1 adds no element. The
    // expected text has Yes for slot 0 and No for slot 4 and nothing between them.
    reading->SetQuality(1, T3SNotSure);
    reading->SetNBlows(3);
    reading->SetComment(rsCheckedAndBad, "nurse", "ok");
    // The order of the children is part of the format: date, number of blows, quality, values,
    // comment. The number of blows appears here because it was set; the cases above leave it alone
    // and have no such element.
    EXPECT_EQ(
        WrittenTimeline(*container.GetRecordReadOnly()),
        "<timeline><reading><datetime>2008-03-05T07:30:00.000Z</datetime><nblows>3</nblows>"
        "<qualitycriteria><pef>Yes</pef><fvc>No</fvc></qualitycriteria>"
        "<values><pef>450</pef><fvc>4.1</fvc></values>"
        "<comment><username>nurse</username><comment>ok</comment><status>Checked and Bad</status></comment>"
        "</reading></timeline>");
}

TEST_F(RecordFile, ReadingValuesDatesAndQualityReadBack)
{
    // Reading is more lenient than writing. A decimal comma and a missing leading zero are both
    // accepted, and the quality may follow the values although the writer puts it first. The three
    // dates have three lengths: without seconds, date alone, and complete with milliseconds.
    auto record = Load(Document("<reading><datetime>2008-03-05T07:30</datetime><values><pef>450</pef>"
                                "<fev1>3,25</fev1><fvc>.85</fvc></values><qualitycriteria><pef>Yes</pef>"
                                "<fvc>No</fvc></qualitycriteria></reading>"
                                "<wakeup><datetime>2008-03-05</datetime></wakeup>"
                                "<gotobed><datetime>2008-03-05T23:10:05.125Z</datetime></gotobed>"));
    EXPECT_TRUE(Messages.Texts.isEmpty()) << Messages.Texts.join("\n").toStdString();
    const TSpirometryListReadOnly* timeline = record->GetRecordReadOnly()->GetTimeline();
    ASSERT_EQ(timeline->GetCount(), 3);
    // 16 characters give midnight, so the reading sorts with the wake-up.
    EXPECT_EQ(timeline->GetTimelineItem(0)->GetDateTime(), EncodeDate(2008, 3, 5));
    EXPECT_EQ(timeline->GetTimelineItem(1)->GetDateTime(), EncodeDate(2008, 3, 5));
    // The reading comes first in the document but has index 1: at equal times a wake-up sorts
    // before a reading.
    const TSpirometryReadingReadOnly* reading = timeline->GetReading(1);
    EXPECT_EQ(reading->GetValue(1), 3.25f);
    EXPECT_EQ(reading->GetValue(4), 0.85f);
    EXPECT_EQ(reading->GetQuality(0), T3SYes);
    EXPECT_EQ(reading->GetQuality(4), T3SNo);
    // FEV1 has a value but no quality element, and reads back as "not sure", the counterpart of
    // leaving that state out on writing.
    EXPECT_EQ(reading->GetQuality(1), T3SNotSure);
    EXPECT_EQ(FormatDateTime("hh:nn:ss.zzz", timeline->GetTimelineItem(2)->GetDateTime()), "23:10:05.125");

    // At midnight the date is written without a time. The wake-up read above shows that a bare
    // date means midnight, so the moment survives a save.
    TSpirometryRecordContainer midnight;
    midnight.GetRecord()->AddEvent(etWakeUp, EncodeDate(2008, 3, 5));
    EXPECT_EQ(WrittenTimeline(*midnight.GetRecordReadOnly()),
              "<timeline><wakeup><datetime>2008-03-05</datetime></wakeup></timeline>");
}

TEST_F(RecordFile, VersionRules)
{
    struct Case {
        QString version;
        bool readOnly;
        QString message;
    };
    const QString newer =
        "This file was saved by a newer version of Serix so has been opened as read only to "
        "avoid overwriting any extra information from the newer version.";
    // Versions 1 and 2 load without a word. A missing version is reported, yet the record loads
    // and stays editable. Version 3 makes the record read-only. The wake-up arrives in all four
    // cases, so the version decides about saving and not about reading.
    for (const Case& c :
         {Case{"<version>2</version>", false, ""}, Case{"<version>1</version>", false, ""},
          Case{"", false, "Invalid XML: version node missing."}, Case{"<version>3</version>", true, newer}}) {
        Messages.Texts.clear();
        auto record =
            Load(Document("<wakeup><datetime>2008-03-05T07:00:00.000Z</datetime></wakeup>", "", c.version));
        EXPECT_EQ(record->GetRecordReadOnly()->GetIsReadOnly(), c.readOnly) << c.version.toStdString();
        EXPECT_EQ(Messages.Texts.join("|"), c.message);
        EXPECT_EQ(record->GetRecordReadOnly()->GetTimeline()->GetCount(), 1);
        if (c.readOnly) {
            // A read-only record refuses to hand out the object that saves it, so the newer file
            // cannot be overwritten by way of SaveToFile.
            EXPECT_THROW(record->GetSaveable(), Exception);
        }
    }

    // Through a stream with the report flag the caller learns it, and the record stays editable.
    for (bool report : {true, false}) {
        Messages.Texts.clear();
        QByteArray bytes = Document("", "", "<version>3</version>");
        // QBuffer works on the array it is given and does not copy it, so the bytes must be a
        // variable that lives as long as the buffer.
        QBuffer buffer(&bytes);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        TSpirometryRecordContainer record;
        // With the flag on, a newer version is returned as true and the record is left editable;
        // with it off, the result is false and the record becomes read-only. The message is given
        // both ways.
        EXPECT_EQ(record.GetRecord()->LoadFromStream(buffer, Messages, report), report);
        EXPECT_EQ(record.GetRecordReadOnly()->GetIsReadOnly(), !report);
        EXPECT_EQ(Messages.Texts, QStringList{newer});
    }
}

TEST_F(RecordFile, MissingRecordOrHeaderIsReported)
{
    struct Case {
        QByteArray text;
        QString message;
    };
    // Without a record or a header element, loading stops with one message and without an
    // exception, and the wake-up of the second case is not read. The third case has another root
    // name and capital letters, and is accepted: the names of the record, version and header
    // elements are matched without regard to case.
    for (const Case& c :
         {Case{"<serialspirometryrecords><other/></serialspirometryrecords>",
               "Invalid XML: serialspirometryrecord node missing."},
          Case{"<serialspirometryrecords><serialspirometryrecord><version>2</"
               "version><timeline><wakeup><datetime>"
               "2008-03-05</datetime></wakeup></timeline></serialspirometryrecord></serialspirometryrecords>",
               "Invalid XML: demographic node missing."},
          Case{"<anyroot><SerialSpirometryRecord><Version>2</Version><Demographic/></SerialSpirometryRecord>"
               "</anyroot>",
               ""}}) {
        Messages.Texts.clear();
        auto record = Load(c.text);
        EXPECT_EQ(Messages.Texts.join("|"), c.message);
        EXPECT_EQ(record->GetRecordReadOnly()->GetTimeline()->GetCount(), 0);
        EXPECT_FALSE(record->GetRecordReadOnly()->GetIsReadOnly());
    }
}

TEST_F(RecordFile, BadItemsAreDroppedAndTheRestLoads)
{
    const QString wake = "<wakeup><datetime>2008-03-05T06:00:00.000Z</datetime></wakeup>";
    // The messages count the items from 0 in document order, so the go-to-bed of 1899 is record 3
    // and the empty medication is record 6. The header lists no exposures, which makes Welding an
    // unknown name.
    auto record = Load(Document(
        wake +
        "<startwork><datetime>2008-03-05T08:00:00.000Z</datetime><exposure>Welding</exposure></startwork>"
        "<startwork><datetime>2008-03-06T08:00:00.000Z</datetime></startwork>"
        "<gotobed><datetime>1899-12-31T23:00:00.000Z</datetime></gotobed>"
        "<reading><datetime>2008-03-05T07:00:00.000Z</datetime></reading>"
        "<endwork><datetime>2008-13-05T07:00:00.000Z</datetime></endwork>"
        "<medication/>"
        "<gotobed><datetime>2008-03-05T22:00:00.000Z</datetime></gotobed>"));
    ASSERT_EQ(Messages.Texts.size(), 6);
    EXPECT_EQ(
        Messages.Texts.mid(0, 4),
        QStringList(
            {"Invalid XML: Invalid Exposure Node Welding in sxf file at 05/03/2008 08:00. The first "
             "work exposure will be used",
             "InvalidXML: Exposure node missing under startwork at 06/03/2008 08:00 in sxf file. The "
             "first work exposure will be used",
             "Invalid date (before 1900) in record 3",
             "Unknown error when reading record 4: TSDFReading.ReadDescendantFromXML: no values node"}));
    // The month of this item is 13. Just the start of the message is compared, as the rest comes
    // from the date conversion.
    EXPECT_TRUE(Messages.Texts[4].startsWith("Unknown error when reading record 5: "));
    EXPECT_EQ(Messages.Texts[5],
              "Unknown error when reading record 6: TReadOnlySDFRecord.ReadFromXML: No datetime node");
    const TSpirometryListReadOnly* timeline = record->GetRecordReadOnly()->GetTimeline();
    // Left are the wake-up, the start of work and the go-to-bed of 5 March and the start of work
    // of 6 March. The two starts of work keep their place with exposure 0, whereas items with a
    // bad date or no values are dropped.
    ASSERT_EQ(timeline->GetCount(), 4);
    EXPECT_EQ(timeline->GetStartWork(1)->GetWorkExposureIndex(), 0);
    EXPECT_EQ(timeline->GetTimelineItem(2)->GetKind(), etGoToBed);
    EXPECT_EQ(timeline->GetStartWork(3)->GetWorkExposureIndex(), 0);
}

// A load must either replace the contents completely or leave the record as it was. Each case
// fails at a different point, from text that is not XML to a bad header value after a good one, so
// a load that filled the record as it went along would be caught.
TEST_F(RecordFile, AFailedLoadChangesNoRecord)
{
    // An open record, and a record that is loaded again from a file that fails.
    TSpirometryRecordContainer open;
    FillRichRecord(open.GetRecord());
    open.GetRecord()->SetFileName(Path("open.sxf"));
    open.GetSaveable()->SaveToFile();
    const QByteArray good = ReadAll(Path("open.sxf"));

    struct Case {
        const char* name;
        QByteArray text;
        QString error;
    };
    const QString wake = "<wakeup><datetime>2008-03-05T06:00:00.000Z</datetime></wakeup>";
    // An empty error means that the load must fail but the wording is left open. Item names,
    // unlike the header element's, are matched with case, so "Reading" is an unknown item and ends
    // the load. The truncated case cuts a good file in half, which leaves its root element open.
    const std::vector<Case> cases = {
        {"unknown element", Document(wake + "<Reading><datetime>2008-03-05T07:00</datetime></Reading>"),
         "ESDFException: Unknown Event Type Reading in FactoryCreate."},
        {"bad header value", Document(wake, "<firstname>Bob</firstname><metertype>Bogus</metertype>"), ""},
        {"bad version", Document(wake, "", "<version>two</version>"), ""},
        {"truncated", good.left(good.size() / 2), ""},
        {"not xml", "this is no record", ""},
    };
    for (const Case& c : cases) {
        TSpirometryRecordContainer target;
        // The target starts as a full copy of the open record, so there is something to lose. Its
        // unsaved flag is cleared, as otherwise the check after the load could not tell whether
        // the failure had set it.
        target.GetEditable()->AssignRecord(*open.GetRecordReadOnly(), false);
        target.GetRecord()->SetFileName(Path("bad.sxf"));
        target.GetRecord()->SetNeedsSaving(false);
        TSpirometryRecordContainer before;
        before.GetEditable()->AssignRecord(*target.GetRecordReadOnly(), false);
        TRecordingProcessor messages;
        struct TCount : ISpirometryRecordListener {
            int Calls = 0;
            void RecordNotification(TSpirometryRecordContainer*, TRecordChangeCode) override { ++Calls; }
        } listener;
        // Adding a listener calls it once at once. A count still at 1 after the load therefore
        // means that the failed load told nobody of a change.
        target.GetRecordReadOnly()->AddListener(&listener);
        WriteAll(Path("bad.sxf"), c.text);
        QString error = "no error";
        try {
            target.GetRecord()->LoadFromFile(messages);
        } catch (const Exception& e) {
            error = e.ClassName() + ": " + e.Message();
        }
        EXPECT_NE(error, "no error") << c.name;
        if (!c.error.isEmpty()) {
            EXPECT_EQ(error, c.error) << c.name;
        }
        EXPECT_TRUE(target.GetRecordReadOnly()->SameRecord(*before.GetRecordReadOnly())) << c.name;
        EXPECT_FALSE(target.GetRecordReadOnly()->GetNeedsSaving()) << c.name;
        EXPECT_EQ(listener.Calls, 1) << c.name; // the registration only
        EXPECT_EQ(ReadAll(Path("open.sxf")), good);
        // The listener is declared after the record and so is destroyed before it. It has to be
        // taken off first, or the record would keep a pointer to an object that is gone.
        target.GetRecordReadOnly()->RemoveListener(&listener);
    }
}

TEST_F(RecordFile, ReloadKeepsWhatTheFileDoesNotHold)
{
    WriteAll(Path("again.sxf"), Document("<wakeup><datetime>2008-03-05T07:00:00.000Z</datetime></wakeup>",
                                         "<firstname>Bob</firstname>"));
    TSpirometryRecordContainer container;
    TSpirometryRecord* record = container.GetRecord();
    record->SetFileName(Path("again.sxf"));
    record->SetAddToRecentFiles(false);
    record->GetCorvaneHeader()->SetReferringPhysician("Dr Who");
    record->GetDemographic()->SetPatientDetailsFound(true);
    record->GetDemographic()->SetReadOnlyPatient(true);
    // This go-to-bed is not in the file. A count of 1 after the load shows that the old items were
    // replaced and not merged with those of the file.
    record->AddEvent(etGoToBed, At(9, 22));
    record->LoadFromFile(Messages);
    const TSpirometryRecordReadOnly* loaded = container.GetRecordReadOnly();
    EXPECT_EQ(loaded->GetDemographic()->GetFirstName(), "Bob");
    EXPECT_EQ(loaded->GetTimeline()->GetCount(), 1); // the contents are the file's
    EXPECT_EQ(loaded->GetFileName(), Path("again.sxf"));
    EXPECT_FALSE(loaded->GetAddToRecentFiles());
    EXPECT_EQ(loaded->GetCorvaneHeader()->GetReferringPhysician(), "Dr Who");
    EXPECT_TRUE(loaded->GetDemographic()->GetPatientDetailsFound());
    EXPECT_TRUE(loaded->GetDemographic()->GetReadOnlyPatient());
    EXPECT_FALSE(loaded->GetDemographic()->GetRecordDetailsFound());
}

TEST_F(RecordFile, LoadSetsTheAgeFromTheDateOfBirth)
{
    struct Case {
        QString dob;
        int age;
    };
    // The file says 33 each time. A birth date of 14 July 1961 and a reading of 5 March 2008 give
    // 46, which wins over the stored age; it is counted to the record's time, so the result does
    // not change as years pass. With no birth date, or one after the record, 33 is kept.
    for (const Case& c :
         {Case{"<dob>1961-07-14</dob>", 46}, Case{"", 33}, Case{"<dob>2999-01-01</dob>", 33}}) {
        Messages.Texts.clear();
        auto record =
            Load(Document("<reading><datetime>2008-03-05T07:00:00.000Z</datetime><values><pef>400</pef>"
                          "</values></reading>",
                          c.dob + "<age>33</age>"));
        EXPECT_EQ(record->GetRecordReadOnly()->GetDemographic()->GetAge(), c.age) << c.dob.toStdString();
        // Working out the age during a load must not count as an edit, or opening a record would
        // at once ask for it to be saved.
        EXPECT_FALSE(record->GetRecordReadOnly()->GetNeedsSaving());
    }
}

TEST_F(RecordFile, DeletedCommentsAreNotWrittenAndEmptyElementsGo)
{
    TSpirometryRecordContainer container;
    TSpirometryRecord* record = container.GetRecord();
    record->AddComment("u", "kept", false, At(3, 0), At(4, 0));
    record->AddComment("u", "dropped", true, At(5, 0), At(6, 0));
    record->GetComments()->GetComment(1)->SetDeleted(true);
    const QString written = Written(*container.GetRecordReadOnly());
    EXPECT_TRUE(written.contains("kept"));
    EXPECT_FALSE(written.contains("dropped"));
    // The opening bracket and name are searched for without the end of the tag, so an element left
    // in its empty form would also be found.
    EXPECT_FALSE(written.contains("<predicteds"));
    EXPECT_FALSE(written.contains("<timeline"));
    EXPECT_FALSE(written.contains("<opinions"));
    EXPECT_TRUE(written.startsWith("<serialspirometryrecord><version>2</version><demographic>"));
}

TEST_F(RecordFile, ReplacedCharactersAreReportedAndFailedSavesKeepTheFlags)
{
    TSpirometryRecordContainer container;
    TSpirometryRecord* record = container.GetRecord();
    record->AddComment("u", QString("bell") + QChar(7), false, At(3, 0), At(4, 0));
    record->SetFileName(Path("bell.sxf"));
    container.GetSaveable()->SaveToFile(&Messages);
    ASSERT_EQ(Messages.Texts.size(), 1);
    // A replaced character is reported with the element it was in, and a question mark takes its
    // place in the file. The save still counts as done and clears the unsaved flag.
    EXPECT_TRUE(Messages.Texts[0].contains("comment"));
    EXPECT_TRUE(ReadAll(Path("bell.sxf")).contains("bell?"));

    EXPECT_FALSE(container.GetRecordReadOnly()->GetNeedsSaving());

    // A new edit sets the unsaved flag that the good save cleared, so the last check can show that
    // the failed save left it set.
    record->AddComment("u", "more", false, At(5, 0), At(6, 0));
    // The folder does not exist in the temporary directory, so the file cannot be created and the
    // save throws. Both flags must survive, or the user could close the record and lose the
    // change.
    record->SetFileName(Path("no such folder/x.sxf"));
    EXPECT_THROW(container.GetSaveable()->SaveToFile(&Messages), Exception);
    EXPECT_TRUE(container.GetRecordReadOnly()->GetFileNameChanged());
    EXPECT_TRUE(container.GetRecordReadOnly()->GetNeedsSaving());
}

TEST(RecordFileServerCopy, StripIdentifyingFieldsRemovesTheIdentifyingHeaderChildren)
{
    TSpirometryRecordContainer container;
    FillRichRecord(container.GetRecord());
    TXmlDocument document = container.GetRecordReadOnly()->CreateRecordDocument();
    // Works on the document in place. The document was built for this call, so the record itself
    // keeps its fields.
    StripIdentifyingFields(document);
    const TXmlNode* header = document.GetRoot()->FindNode("serialspirometryrecord")->FindNode("demographic");
    for (const char* gone : {"patientid", "height", "firstname", "familyname", "middlenames", "dob"})
        EXPECT_EQ(header->FindNode(gone), nullptr) << gone;
    // The age stays although the date of birth goes. Comments and opinions are looked for under
    // the header element, as that is where the file keeps them, although in memory they belong to
    // the record.
    for (const char* kept : {"age", "sex", "race", "workplace", "internetrecordid", "internetpatientid",
                             "jobs", "comments", "opinions", "interpretation"})
        EXPECT_NE(header->FindNode(kept), nullptr) << kept;

    // The first text has no record element and the second has a record without a header. Both must
    // throw, as does a document with no root below: a document in which the fields cannot be
    // looked for must not pass as stripped.
    for (const char* text : {"<serialspirometryrecords/>", "<serialspirometryrecords><serialspirometryrecord>"
                                                           "<version>2</version></serialspirometryrecord>"
                                                           "</serialspirometryrecords>"}) {
        TXmlDocument bad;
        bad.LoadFromString(text);
        EXPECT_THROW(StripIdentifyingFields(bad), EInvalidXML);
    }
    TXmlDocument empty;
    EXPECT_THROW(StripIdentifyingFields(empty), EInvalidXML);
}
