/*
 * Reports on the user's folders and account, the running processes and a tracer, using the
 * password database and /proc. IsProcessRunning searches the list that GetRunningProcesses builds.
 * Account, process and tracer lookups that fail give "/", a shorter list or false instead of an
 * exception.
 */
#include "WindowsAPI.h"

#include "sxfolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <pwd.h>
#include <unistd.h>

#include <climits>

QString GetMyDocumentsFolder()
{
    return SpecialFolderDocuments();
}

QString GetAppDataFolder()
{
    return SpecialFolderAppData();
}

QString GetCurrentUserAndDomain()
{
    const long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf returns -1 when it has no limit to suggest, hence the fallback size.
    QByteArray buffer(size > 0 ? int(size) : 16384, '\0');
    passwd entry{};
    passwd* found = nullptr;
    // A missing account is reported as success with a null result, so both are tested. The strings
    // of the entry lie in buffer, which must outlive their use.
    if (getpwuid_r(geteuid(), &entry, buffer.data(), size_t(buffer.size()), &found) != 0 || !found ||
        !found->pw_name || !*found->pw_name)
        return QStringLiteral("/");
    // The spare zero byte keeps the name terminated even if gethostname cuts it short.
    char host[HOST_NAME_MAX + 1] = {};
    if (gethostname(host, sizeof host - 1) != 0 || !*host)
        return QStringLiteral("/");
    return QString::fromLocal8Bit(host) + QLatin1Char('/') + QString::fromLocal8Bit(found->pw_name);
}

void GetRunningProcesses(QStringList& list)
{
    const QDir proc(QStringLiteral("/proc"));
    const QStringList entries = proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool isPid = false;
        // Entries such as "self" or "sys" are not numbers and so are no processes.
        entry.toLongLong(&isPid);
        if (!isPid)
            continue;
        // The link reads as empty for kernel threads and for processes this user may not inspect;
        // those are skipped.
        const QString exe = QFileInfo(proc.filePath(entry) + QStringLiteral("/exe")).symLinkTarget();
        if (!exe.isEmpty())
            list.append(exe);
    }
}

bool IsProcessRunning(const QString& programName, bool compareFullPaths)
{
    QStringList processes;
    GetRunningProcesses(processes);
    for (const QString& path : processes) {
        const QString candidate = compareFullPaths ? path : QFileInfo(path).fileName();
        if (candidate.compare(programName, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool IsDebuggerPresent()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    // The label is 10 characters long, so mid(10) leaves the tracer's process number, where 0
    // means none.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("TracerPid:"))
            return line.mid(10).trimmed().toLongLong() != 0;
    return false;
}
