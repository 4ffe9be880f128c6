/*
 * Writes new content to a temporary file and puts it in the target's place with one rename. The
 * caller writes through Device and then calls Commit; destruction without Commit discards the
 * content. Commit syncs the data, renames, then syncs the folder, in that order.
 */
#include "sxsafefile.h"

#include "sxexceptions.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace
{
std::function<void()>& Hook()
{
    static std::function<void()> hook;
    return hook;
}

// The rename is an entry in the folder, so the folder needs its own sync to survive a power loss.
// Failures are ignored because the target is already replaced.
void SyncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}
} // namespace

TSafeFileReplace::TSafeFileReplace(const QString& target, QFileDevice::Permissions newFilePermissions)
    : FTarget(QFileInfo(target).absoluteFilePath())
{
    // Being in the target's folder keeps both names on one file system, which rename needs.
    FTemp = std::make_unique<QTemporaryFile>(FTarget + QStringLiteral(".XXXXXX"));
    if (!FTemp->open())
        throw EInOutError(QStringLiteral("Cannot create file \"%1\". %2").arg(target, FTemp->errorString()));
    const QFileInfo existing(FTarget);
    FTemp->setPermissions(existing.exists() ? existing.permissions() : newFilePermissions);
}

TSafeFileReplace::~TSafeFileReplace() = default; // an uncommitted temporary file removes itself

QIODevice& TSafeFileReplace::Device()
{
    return *FTemp;
}

void TSafeFileReplace::Commit()
{
    if (FCommitted)
        return;
    // Flush empties Qt's buffer into the system and fsync forces it to disk.
    if (!FTemp->flush() || ::fsync(FTemp->handle()) != 0)
        throw EInOutError(QStringLiteral("Cannot write file \"%1\". %2").arg(FTarget, FTemp->errorString()));
    if (Hook())
        Hook()();
    const QByteArray from = QFile::encodeName(FTemp->fileName());
    const QByteArray to = QFile::encodeName(FTarget);
    if (std::rename(from.constData(), to.constData()) != 0)
        throw EInOutError(QStringLiteral("Cannot replace file \"%1\". %2")
                              .arg(FTarget, QString::fromLocal8Bit(std::strerror(errno))));
    FTemp->setAutoRemove(false);
    FTemp->close();
    FCommitted = true;
    SyncFolder(QFileInfo(FTarget).absolutePath());
}

void TSafeFileReplace::SetBeforeReplaceHook(std::function<void()> hook)
{
    Hook() = std::move(hook);
}
