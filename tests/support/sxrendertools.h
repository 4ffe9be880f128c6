#pragma once
// Render tests: where they write their pictures and PDFs, and the poppler tools that read PDFs back.

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>

// A file in the build's test-artifacts folder (made on first use), for a person to look at.
inline QString ArtifactPath(const QString& name)
{
    const QString dir = QStringLiteral(SX_BINARY_DIR "/test-artifacts");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name;
}

// The tool's standard output; empty when it cannot run or fails.
inline QString RunTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

inline QString PdfText(const QString& pdf, int page = 0)
{
    QStringList arguments{QStringLiteral("-layout")};
    if (page > 0)
        arguments << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l")
                  << QString::number(page);
    return RunTool(QStringLiteral("pdftotext"), arguments << pdf << QStringLiteral("-"));
}

// pdfinfo's value of a key for the whole file ("Pages", "Title", ...) or of one page ("size", "rot").
inline QString PdfInfo(const QString& pdf, const QString& key, int page = 0)
{
    QStringList arguments;
    if (page > 0)
        arguments << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l")
                  << QString::number(page);
    const QString output = RunTool(QStringLiteral("pdfinfo"), arguments << pdf);
    const QString prefix =
        page > 0 ? QStringLiteral("Page %1 %2:").arg(page, 4).arg(key) : key + QLatin1Char(':');
    for (const QString& line : output.split(QLatin1Char('\n'))) {
        if (line.startsWith(prefix, Qt::CaseInsensitive))
            return line.mid(prefix.size()).trimmed();
    }
    return QString();
}

// A page of the PDF as a picture (pdftoppm at the resolution); null when it cannot be made.
inline QImage PdfPageImage(const QString& pdf, int page, int dpi, const QString& artifactBase)
{
    const QString base = ArtifactPath(artifactBase);
    RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
                                         QString::number(page), QStringLiteral("-l"), QString::number(page),
                                         QStringLiteral("-singlefile"), QStringLiteral("-png"), pdf, base});
    return QImage(base + QStringLiteral(".png"));
}
