/*
 * Decides whether a file name may be written to when something already exists there, by a fixed
 * mode or by asking the user. Check returns 0 when the caller may go ahead and otherwise the
 * reason to keep the file. It consults CanReplaceFile only once overwriting has been chosen.
 */
#include "overwriting.h"

#include "sxmessagebox.h"
#include "uYesNoCancelAll.h"

#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

bool CanReplaceFile(const QString& fileName)
{
    const QFileInfo info(fileName);
    if (info.isDir())
        return false;
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    // Replacing a file changes its folder, so write and search permission are needed there.
    if (access(folder.constData(), W_OK | X_OK) != 0)
        return false;
    const QByteArray path = QFile::encodeName(info.absoluteFilePath());
    // O_NOFOLLOW makes a symbolic link fail with ELOOP, which counts as replaceable, like a
    // missing file. O_NONBLOCK stops a named pipe from holding up the open.
    const int fd = open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return errno == ENOENT || errno == ELOOP;
    // A trial lock fails at once if another holder has a flock lock on the file, which is then
    // taken to be in use.
    const bool locked = flock(fd, LOCK_EX | LOCK_NB) != 0;
    if (!locked)
        flock(fd, LOCK_UN);
    close(fd);
    return !locked;
}

int TOverwriteCheck::Check(int mode, const QString& fileName, bool reportKept, const QString& key)
{
    FMode = mode;
    FFileName = fileName;
    FReportKept = reportKept;
    FKey = key;
    // exists() follows links and is false for a dangling one, so links are tested separately.
    if (!QFileInfo::exists(fileName) && !QFileInfo(fileName).isSymLink()) {
        FAnswer = 0;
        return FAnswer;
    }
    // A mode that neither asks nor overwrites keeps the file and answers 1.
    int keepAnswer = 1;
    bool overwrite = mode == omAlwaysOverwrite;
    if (mode == omAsk) {
        const int answer = AskYesNoCancelAll(fileName + QStringLiteral(" already exists, Overwrite?"), ycaYes,
                                             key, QString(), true, false);
        overwrite = answer == ycaYes;
        // Passes on the user's own choice, so the caller can tell a refusal from a cancel.
        keepAnswer = answer;
    }

    if (overwrite) {
        if (CanReplaceFile(fileName)) {
            FAnswer = 0;
        } else {
            ShowMessage(fileName +
                        QStringLiteral(" could not be overwritten, check that it is not already open"));
            FAnswer = 1;
        }
        return FAnswer;
    }
    // After a question the user already knows the outcome, so no further message is shown.
    if (reportKept && mode != omAsk)
        ShowMessage(fileName + QStringLiteral(" already exists and will not be overwritten"));
    FAnswer = keepAnswer;
    return FAnswer;
}

TOverwriteCheck& OverwriteCheck()
{
    // One object serves all callers, and each Check replaces the stored request and answer.
    static TOverwriteCheck check;
    return check;
}
