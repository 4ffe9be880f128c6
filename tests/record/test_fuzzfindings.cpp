// Inputs on which a fuzz target once found a fault, kept under fixtures/fuzz/<target>/: each must be
// refused with the reader's own message.

#include "FileIO.h"
#include "SerixConstants.h"
#include "internetpersonaldetails.h"
#include "olderrecordfiles.h"
#include "personaldetailsfile.h"
#include "uiusermessageprocessor.h"
#include "uspirometryrecord.h"
#include "uspirometrytimeline.h"
#include "xmldocument.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace
{

QString Fixture(const char* target, const char* name)
{
    return QStringLiteral(SX_FIXTURES_DIR "/fuzz/%1/%2").arg(QLatin1String(target), QLatin1String(name));
}

struct TXmlFinding {
    const char* File;
    const char* Message;
};

class XmlDocumentFindings : public ::testing::TestWithParam<TXmlFinding>
{
};

// The stream reader passed names that XML does not allow and the writer then refused to save.
TEST_P(XmlDocumentFindings, RefusedWithTheReadersMessage)
{
    TXmlDocument doc("previous");
    try {
        doc.LoadFromFile(Fixture("fuzz_xmldocument", GetParam().File));
        FAIL() << "read without an error";
    } catch (const EXmlError& e) {
        EXPECT_EQ(e.Message(), QString::fromUtf8(GetParam().Message));
    }
    EXPECT_EQ(doc.GetRoot()->GetName(), "previous");
}

INSTANTIATE_TEST_SUITE_P(Names, XmlDocumentFindings,
                         ::testing::Values(TXmlFinding{
                             "attribute-name.xml", "XML error at line 1, column 12: invalid name \"b`c\""}));

class TLastMessage : public TProcessUserMessage
{
public:
    void ProcessMessage(const QString& title, const QString& text, const QString&) override
    {
        Title = title;
        Text = text;
    }
    QString Title;
    QString Text;
};

struct TDetailsFinding {
    const char* File;
    bool Patients; // read as the patients' list, else as the records' list
    const char* Title;
};

class PersonalDetailsFindings : public ::testing::TestWithParam<TDetailsFinding>
{
};

// A height beyond the range of a single read as infinity, and the file could then not be saved.
TEST_P(PersonalDetailsFindings, RefusedWithTheReadersMessage)
{
    TLastMessage messages;
    std::unique_ptr<TXmlDocument> document =
        OpenPersonalDetailsFile(Fixture("fuzz_personaldetails", GetParam().File), messages);
    ASSERT_TRUE(document) << messages.Text.toStdString();
    const auto list = GetParam().Patients ? ReadPersonalDetailsPatients(*document, messages)
                                          : ReadPersonalDetailsRecords(*document, messages);
    EXPECT_FALSE(list);
    EXPECT_EQ(messages.Title, GetParam().Title);
    EXPECT_EQ(messages.Text,
              "Problem reading from the patient details file. Message returned: Floating point overflow");
}

INSTANTIATE_TEST_SUITE_P(Heights, PersonalDetailsFindings,
                         ::testing::Values(TDetailsFinding{"record-height-overflow.spd", false,
                                                           "Could not open the patient details"},
                                           TDetailsFinding{"patient-height-overflow.spd", true,
                                                           "Could not load the patient details"},
                                           TDetailsFinding{"patient-height-overflow.spd", false,
                                                           "Could not open the patient details"}));

// A second document hash was the one found first once a save had put the hash last, so the saved file
// no longer verified.
TEST(PersonalDetailsFindings, ASaveOfAFileWithTwoDocumentHashesVerifiesAgain)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("details.spd");
    ASSERT_TRUE(QFile::copy(Fixture("fuzz_personaldetails", "two-document-hashes.spd"), file));
    TLastMessage messages;
    ASSERT_TRUE(OpenPersonalDetailsFile(file, messages)) << messages.Text.toStdString();

    TInternetPersonalDetails details;
    details.SetInternetRecordID(13);
    details.SetInternetPatientID(3);
    details.SetFamilyName("Jones");
    ASSERT_TRUE(SavePersonalDetailsEntry(details, file, messages, "title", "text"))
        << messages.Text.toStdString();

    std::unique_ptr<TXmlDocument> saved = OpenPersonalDetailsFile(file, messages);
    ASSERT_TRUE(saved) << messages.Title.toStdString();
    EXPECT_EQ(saved->GetRoot()->FindNodes("hash").size(), 1u);
}

class TAllMessages : public TProcessUserMessage
{
public:
    void ProcessMessage(const QString&, const QString& text, const QString&) override { Texts << text; }
    QStringList Texts;
};

// The record as its file holds it.
QByteArray RecordFileBytes(const TSpirometryRecordContainer& record)
{
    return record.GetReadOnly()->CreateRecordDocument().WriteToBytes(TXmlLayout::Readable);
}

// Saves the record as a record file and loads that file again: it must load without a message and
// write the same file.
void ExpectSavedRecordLoadsAgain(const TSpirometryRecordContainer& record)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("saved.sxf");
    const QByteArray saved = RecordFileBytes(record);
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(saved);
    }
    TAllMessages messages;
    TSpirometryRecordContainer again;
    again.GetEditable()->SetFileName(file);
    again.GetEditable()->LoadFromFile(messages);
    EXPECT_EQ(messages.Texts, QStringList());
    ASSERT_EQ(again.GetReadOnly()->GetTimeline()->GetReadingCount(), 1);
    EXPECT_EQ(RecordFileBytes(again), saved);
}

// A blow whose values were all 0 lost its empty "values" in the file, and a curve without points its
// empty value lists; either way the reading was lost when the file was opened again.
class RecordFileFindings : public ::testing::TestWithParam<const char*>
{
};

TEST_P(RecordFileFindings, ASavedRecordLoadsAgainWithItsReading)
{
    TAllMessages messages;
    TSpirometryRecordContainer record;
    record.GetEditable()->SetFileName(Fixture("fuzz_recordfile", GetParam()));
    record.GetEditable()->LoadFromFile(messages);
    EXPECT_EQ(messages.Texts, QStringList());
    ASSERT_EQ(record.GetReadOnly()->GetTimeline()->GetReadingCount(), 1);
    ExpectSavedRecordLoadsAgain(record);
}

INSTANTIATE_TEST_SUITE_P(Blows, RecordFileFindings,
                         ::testing::Values("blow-without-values.sxf", "curves-without-points.sxf"));

TEST(OlderRecordFileFindings, ACurveWithoutPointsSavesAsARecordFileThatLoadsAgain)
{
    const QString name = Fixture("fuzz_olderrecordfiles", "curve-without-points.SDF");
    TAllMessages messages;
    TSpirometryRecordContainer record;
    TSpirometryRecord* r = record.GetEditable();
    TOlderFileRecordParts parts{*r->GetDemographic(), *r->GetTimeline(), *r->GetComments(),
                                *r->GetOpinions()};
    std::vector<int> excludedDays;
    TTextFile file;
    OpenTextForReading(file, name);
    ReadOlderFiles(parts, file, name, false, messages, excludedDays);
    EXPECT_EQ(messages.Texts, QStringList());
    ASSERT_EQ(record.GetReadOnly()->GetTimeline()->GetReadingCount(), 1);
    ExpectSavedRecordLoadsAgain(record);
}

// An input of the older-files target: the record file's bytes, then, after a NUL, the day file's.
struct TOlderFilesInput {
    std::unique_ptr<QTemporaryDir> Dir = std::make_unique<QTemporaryDir>();
    QString RecordFile;
};

TOlderFilesInput WriteOlderFiles(const char* fixture)
{
    QFile in(Fixture("fuzz_olderrecordfiles", fixture));
    EXPECT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray input = in.readAll();
    const qsizetype split = input.indexOf('\0');
    TOlderFilesInput files;
    files.RecordFile = files.Dir->filePath("input.SDF");
    auto write = [](const QString& name, const QByteArray& bytes) {
        QFile out(name);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    };
    write(files.RecordFile, split < 0 ? input : input.left(split));
    if (split >= 0)
        write(files.Dir->filePath("input.DIF"), input.mid(split + 1));
    return files;
}

// An older record saved as a record file read back as another record: two go-to-beds in the hour of
// one reading were left one on each side of it until the file was read again, and a work period of an
// exposure without a name went to the first exposure. A range limit beyond the range of a single was
// kept as infinity, and the record could not be saved at all; a version beyond the range of an integer
// was converted without a check.
class OlderRecordFileRoundTrips : public ::testing::TestWithParam<const char*>
{
};

TEST_P(OlderRecordFileRoundTrips, ASavedRecordReadsBackAsTheSameRecord)
{
    const TOlderFilesInput files = WriteOlderFiles(GetParam());
    TAllMessages messages;
    TSpirometryRecordContainer record;
    TSpirometryRecord* r = record.GetEditable();
    TOlderFileRecordParts parts{*r->GetDemographic(), *r->GetTimeline(), *r->GetComments(),
                                *r->GetOpinions()};
    std::vector<int> excludedDays;
    TTextFile file;
    OpenTextForReading(file, files.RecordFile);
    ReadOlderFiles(parts, file, files.RecordFile, false, messages, excludedDays);
    if (!excludedDays.empty())
        r->AddCommentsForExcludedDays(excludedDays);
    r->ValidateWorkExposures(messages);
    ASSERT_GT(record.GetReadOnly()->GetTimeline()->GetCount(), 0);

    const QByteArray saved = RecordFileBytes(record);
    TXmlDocument document;
    document.LoadFromBytes(saved);
    TSpirometryRecordContainer again;
    again.GetEditable()->ReadXMLDocument(document, messages, false);
    EXPECT_EQ(QString::fromUtf8(RecordFileBytes(again)), QString::fromUtf8(saved));
}

INSTANTIATE_TEST_SUITE_P(Findings, OlderRecordFileRoundTrips,
                         ::testing::Values("go-to-beds-around-a-reading", "exposure-without-a-name",
                                           "exposure-without-a-name-2", "range-limit-overflow",
                                           "version-overflow"));

} // namespace
