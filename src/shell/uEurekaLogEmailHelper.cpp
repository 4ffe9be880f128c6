/*
 * Builds the text of a crash report and packs it into a zip in the temporary folder.
 * CaptureStackTrace gives the stack as text, which a caller can put into a TBugReport before
 * BugReportText lays it out and WriteBugReportZip stores it. A step of the writing that fails is
 * reported on standard error and yields an empty path.
 */
#include "uEurekaLogEmailHelper.h"

#include "SXCom.h"
#include "VersionInfo.h"
#include "sxfolders.h"

#include <QFile>
#include <QStringList>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <execinfo.h>
#include <zip.h>

namespace
{
void ReportFailure(const QString& text)
{
    std::fprintf(stderr, "Bug report: %s\n", text.toLocal8Bit().constData());
}
} // namespace

QString GetTempFolder()
{
    return SpecialFolderTemp();
}

QString GetBugReportZipPath()
{
    return GetTempFolder() + QStringLiteral("/BugReport.zip");
}

QString GetBugReportAddress()
{
    return ProgramOptions().GetBugReportAddress();
}

QString CaptureStackTrace()
{
    void* frames[64];
    // At most 64 frames are taken, starting with this function; the outermost ones of a deeper
    // stack are left out.
    const int count = backtrace(frames, 64);
    char** symbols = backtrace_symbols(frames, count);
    if (!symbols)
        return QString();
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << QString::fromLocal8Bit(symbols[i]);
    // backtrace_symbols allocates one block for the array and its strings, so a single free
    // releases both.
    std::free(symbols);
    return lines.join(QLatin1Char('\n'));
}

QString BugReportText(const TBugReport& report)
{
    QStringList lines;
    lines << QStringLiteral("Exception: ") + report.ExceptionClass;
    lines << QStringLiteral("Message: ") + report.Message;
    lines << QString();
    for (const auto& entry : VersionStrings())
        lines << entry.first + QStringLiteral(": ") + entry.second;
    lines << QStringLiteral("Qt: ") + QString::fromLatin1(qVersion());
    lines << QString();
    lines << QStringLiteral("Stack:");
    lines << report.StackTrace;
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString WriteBugReportZip(const TBugReport& report)
{
    // An empty folder would turn the path into "/BugReport.zip", in the root directory.
    if (GetTempFolder().isEmpty()) {
        ReportFailure(QStringLiteral("there is no folder for temporary files"));
        return QString();
    }
    const QString path = GetBugReportZipPath();
    const QByteArray text = BugReportText(report).toUtf8();
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) {
        zip_error_t detail;
        zip_error_init_with_code(&detail, error);
        ReportFailure(path + QStringLiteral(": ") + QString::fromLocal8Bit(zip_error_strerror(&detail)));
        zip_error_fini(&detail);
        return QString();
    }
    // The source only points into text, which libzip reads in zip_close, so text has to live until
    // then.
    zip_source_t* source = zip_source_buffer(archive, text.constData(), zip_uint64_t(text.size()), 0);
    if (!source || zip_file_add(archive, "BugReport.txt", source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
        // libzip takes over the source when zip_file_add succeeds; after a failure it is still
        // ours to free.
        if (source)
            zip_source_free(source);
        ReportFailure(path + QStringLiteral(": ") + QString::fromLocal8Bit(zip_strerror(archive)));
        zip_discard(archive);
        return QString();
    }
    if (zip_close(archive) < 0) {
        ReportFailure(path + QStringLiteral(": ") + QString::fromLocal8Bit(zip_strerror(archive)));
        zip_discard(archive);
        return QString();
    }
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return path;
}
