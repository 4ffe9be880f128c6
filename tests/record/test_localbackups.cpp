#include "localbackups.h"
#include "serixsecrets.h"
#include "sxexceptions.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
const QByteArray kDocument = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<serialspirometryrecords/>\r\n";
const QString kFailurePrefix =
    QStringLiteral("Could not create a backup of the record on your computer. Unexpected error: ");

TWriteRecordDocument Writes(const QByteArray& bytes)
{
    return [bytes](QIODevice& stream) { stream.write(bytes); };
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
    EXPECT_EQ(QFile(fileName).size(), 24 + 5);
    EXPECT_EQ(QFile::permissions(fileName) & 0xF0FF, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(QFile::permissions(FHome.path() + "/Serix") & 0xF0FF,
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(Read(fileName), "first");

    CreateLocalBackup(1234, Writes(kDocument), message);
    EXPECT_EQ(Read(fileName), kDocument);
    EXPECT_EQ(LocalBackupFiles(), QStringList{fileName});
}

TEST_F(LocalBackups, FailureIsReportedAndLeavesTheOldBackup)
{
    QString message;
    CreateLocalBackup(7, Writes(kDocument), message);
    CreateLocalBackup(
        7, [](QIODevice&) { throw EConvertError("bad record"); }, message);
    EXPECT_EQ(message, kFailurePrefix + "bad record");
    EXPECT_EQ(Read(LocalBackupFileName(7)), kDocument);
    EXPECT_EQ(QDir(LocalBackupFolder()).entryList(QDir::Files).size(), 1);

    // No folder can be made under a plain file.
    QFile blocker(FHome.path() + "/file");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    qputenv("XDG_DATA_HOME", blocker.fileName().toLocal8Bit());
    CreateLocalBackup(7, Writes(kDocument), message);
    EXPECT_TRUE(message.startsWith(kFailurePrefix)) << message.toStdString();
    EXPECT_GT(message.size(), kFailurePrefix.size());
}

TEST_F(LocalBackups, ReadableOnlyWithThePassPhraseThatWroteThem)
{
    QString message;
    CreateLocalBackup(5, Writes(kDocument), message);
    TSerixSecrets other;
    other.LocalBackupKey += 1;
    SetSerixSecrets(other);
    const QByteArray garbage = Read(LocalBackupFileName(5));
    EXPECT_EQ(garbage.size(), kDocument.size());
    EXPECT_NE(garbage, kDocument);
}

TEST_F(LocalBackups, DeleteRemovesReadOnlyFilesAndIgnoresMissingOnes)
{
    EXPECT_NO_THROW(DeleteLocalBackup(99));
    QString message;
    CreateLocalBackup(99, Writes(kDocument), message);
    QFile::setPermissions(LocalBackupFileName(99), QFileDevice::ReadOwner);
    DeleteLocalBackup(99);
    EXPECT_FALSE(QFile::exists(LocalBackupFileName(99)));
}

TEST_F(LocalBackups, ListedWhateverTheCaseOfTheExtension)
{
    QString message;
    CreateLocalBackup(2, Writes(kDocument), message);
    QFile::copy(LocalBackupFileName(2), LocalBackupFolder() + "/1.SEB");
    QFile other(LocalBackupFolder() + "/notes.txt");
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    EXPECT_EQ(LocalBackupFiles(), (QStringList{LocalBackupFolder() + "/1.SEB", LocalBackupFileName(2)}));
}
