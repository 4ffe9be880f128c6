/*
 * Checks writing, reading back, listing and deleting of local record backups, with the data folder
 * pointed at a new temporary folder for each test. A callback from Writes() fills the document
 * tree, CreateLocalBackup() stores it in a file named after the record id and reports through a
 * message, and Read() returns the stored text for comparison with Expected(). The data folder
 * variable and the backup secrets are shared by the whole process, so TearDown() has to set both
 * again before the next test runs.
 */
#include "localbackups.h"
#include "serixsecrets.h"
#include "sxexceptions.h"
#include "xmldocument.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
const QString kFailurePrefix =
    QStringLiteral("Could not create a backup of the record on your computer. Unexpected error: ");

// A record document with a patient id, an empty group and a reading.
TWriteRecordXML Writes(const QString& patientID)
{
    // The id is captured by value, because the callback runs after Writes() has returned.
    return [patientID](TXmlNode& root) {
        TXmlNode* record = root.NodeNew("serialspirometryrecord");
        record->NodeNew("demographic")->WriteString("patientid", patientID);
        record->NodeNew("comments");
        record->NodeNew("timeline")->WriteFloat("pef", 450);
    };
}

QByteArray Expected(const QString& patientID)
{
    // The "comments" group that Writes() adds is missing here: a group without content is left out
    // of the text. The reading 450 is written without decimals.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<serialspirometryrecords>\n  "
           "<serialspirometryrecord>\n"
           "    <demographic>\n      <patientid>" +
           patientID.toUtf8() +
           "</patientid>\n    </demographic>\n    <timeline>\n      <pef>450</pef>\n    </timeline>\n"
           "  </serialspirometryrecord>\n</serialspirometryrecords>\n";
}

class LocalBackups : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FOldDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", FHome.path().toLocal8Bit());
    }
    void TearDown() override
    {
        qputenv("XDG_DATA_HOME", FOldDataHome);
        // One test changes the secrets; without this reset, later tests would write and read with
        // the changed ones.
        SetSerixSecrets(TSerixSecrets{});
    }
    QByteArray Read(const QString& fileName)
    {
        QByteArray bytes;
        QBuffer out(&bytes);
        out.open(QIODevice::WriteOnly);
        ReadLocalBackup(fileName, out);
        return bytes;
    }
    QTemporaryDir FHome;
    QByteArray FOldDataHome;
};
} // namespace

TEST_F(LocalBackups, WrittenOwnerOnlyUnderItsRecordIdAndReplaced)
{
    QString message;
    CreateLocalBackup(1234, Writes("first"), message);
    EXPECT_TRUE(message.startsWith("A backup of the record has been created on your computer"));
    EXPECT_TRUE(message.endsWith("that have access to the file"));

    const QString fileName = FHome.path() + "/Serix/1234.seb";
    ASSERT_EQ(LocalBackupFileName(1234), fileName);
    ASSERT_TRUE(QFile::exists(fileName));
    // The file is 24 bytes longer than the text it holds, counted in UTF-8 bytes.
    EXPECT_EQ(QFile(fileName).size(), 24 + Expected("first").size());
    // The mask drops Qt's "User" bits (0x0F00), which repeat the current user's rights, and leaves
    // owner, group and others to compare.
    EXPECT_EQ(QFile::permissions(fileName) & 0xF0FF, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(QFile::permissions(FHome.path() + "/Serix") & 0xF0FF,
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(Read(fileName), Expected("first"));

    CreateLocalBackup(1234, Writes(QString::fromUtf8("Zoë")), message);
    EXPECT_EQ(Read(fileName), Expected(QString::fromUtf8("Zoë")));
    EXPECT_EQ(LocalBackupFiles(), QStringList{fileName});
}

TEST_F(LocalBackups, FailureIsReportedAndLeavesTheOldBackup)
{
    QString message;
    CreateLocalBackup(7, Writes("H1"), message);
    // The callback throws before it has built anything, and the backup of the same id from the
    // line above must survive.
    CreateLocalBackup(
        7, [](TXmlNode&) { throw EConvertError("bad record"); }, message);
    EXPECT_EQ(message, kFailurePrefix + "bad record");
    EXPECT_EQ(Read(LocalBackupFileName(7)), Expected("H1"));
    // A single file in the folder means that the failed attempt left no partial file beside the
    // old backup.
    EXPECT_EQ(QDir(LocalBackupFolder()).entryList(QDir::Files).size(), 1);

    // No folder can be made under a plain file.
    QFile blocker(FHome.path() + "/file");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    qputenv("XDG_DATA_HOME", blocker.fileName().toLocal8Bit());
    CreateLocalBackup(7, Writes("H1"), message);
    EXPECT_TRUE(message.startsWith(kFailurePrefix)) << message.toStdString();
    EXPECT_GT(message.size(), kFailurePrefix.size());
}

TEST_F(LocalBackups, ReadableOnlyWithThePassPhraseThatWroteThem)
{
    QString message;
    CreateLocalBackup(5, Writes("H1"), message);
    TSerixSecrets other;
    other.LocalBackupKey += 1;
    SetSerixSecrets(other);
    // Reading with other secrets raises nothing and keeps the length, so the content alone shows
    // the mismatch.
    const QByteArray garbage = Read(LocalBackupFileName(5));
    EXPECT_EQ(garbage.size(), Expected("H1").size());
    EXPECT_NE(garbage, Expected("H1"));
    // The document reader refuses what comes out.
    TXmlDocument document;
    EXPECT_THROW(document.LoadFromBytes(garbage), EXmlError);
    EXPECT_EQ(document.GetRoot(), nullptr);
}

TEST_F(LocalBackups, DeleteRemovesReadOnlyFilesAndIgnoresMissingOnes)
{
    EXPECT_NO_THROW(DeleteLocalBackup(99));
    QString message;
    CreateLocalBackup(99, Writes("H1"), message);
    // The owner's write permission is taken away first, so the delete has to cope with a read-only
    // file.
    QFile::setPermissions(LocalBackupFileName(99), QFileDevice::ReadOwner);
    DeleteLocalBackup(99);
    EXPECT_FALSE(QFile::exists(LocalBackupFileName(99)));
}

TEST_F(LocalBackups, ListedWhateverTheCaseOfTheExtension)
{
    QString message;
    CreateLocalBackup(2, Writes("H1"), message);
    QFile::copy(LocalBackupFileName(2), LocalBackupFolder() + "/1.SEB");
    QFile other(LocalBackupFolder() + "/notes.txt");
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    // Both spellings of the extension are listed, with 1.SEB ahead of 2.seb, and notes.txt is left
    // out.
    EXPECT_EQ(LocalBackupFiles(), (QStringList{LocalBackupFolder() + "/1.SEB", LocalBackupFileName(2)}));
}
