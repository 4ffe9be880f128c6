/*
 * Checks that a file is replaced as a whole or not at all. Replace writes through the object's
 * device and commits; Contents reads the result back from disk. The tests compare content,
 * permissions and the folder listing, which would show a leftover temporary file. The hook is
 * static, so a test that sets it must clear it before the next commit.
 */
#include "sxexceptions.h"
#include "sxsafefile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
QByteArray Contents(const QString& fileName)
{
    QFile f(fileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void Replace(const QString& fileName, const QByteArray& bytes)
{
    TSafeFileReplace file(fileName);
    file.Device().write(bytes);
    file.Commit();
}
} // namespace

TEST(SafeFileReplace, NewFilesAreOwnerOnlyAndReplacedFilesKeepTheirPermissions)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("a.spd");
    Replace(name, "one");
    EXPECT_EQ(Contents(name), "one");
    // The mask drops the 0x0F00 bits, in which Qt reports the current user's rights, and keeps
    // owner, group and other.
    EXPECT_EQ(QFile::permissions(name) & 0xF0FF, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    const auto shared = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    QFile::setPermissions(name, shared);
    Replace(name, "two, longer");
    EXPECT_EQ(Contents(name), "two, longer");
    EXPECT_EQ(QFile::permissions(name) & 0xF0FF, shared);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"a.spd"});
}

TEST(SafeFileReplace, FailureBeforeTheRenameLeavesTheOldFileWhole)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("a.spd");
    Replace(name, "old content");

    TSafeFileReplace::SetBeforeReplaceHook([] { throw EInOutError("disk gone"); });
    EXPECT_THROW(Replace(name, "new"), EInOutError);
    // Without this reset, later commits in the same process would throw too.
    TSafeFileReplace::SetBeforeReplaceHook({});
    EXPECT_EQ(Contents(name), "old content");

    { // given up without Commit
        TSafeFileReplace file(name);
        file.Device().write("abandoned");
    }
    EXPECT_EQ(Contents(name), "old content");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"a.spd"});
}

TEST(SafeFileReplace, MissingFolderRaises)
{
    QTemporaryDir dir;
    EXPECT_THROW(TSafeFileReplace(dir.filePath("none/a.spd")), EInOutError);
}
