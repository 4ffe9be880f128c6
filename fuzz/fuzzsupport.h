#pragma once
// Shared by the fuzz targets: what counts as a finding. A reader may refuse bad input only with one of
// the errors it documents, carrying a message; anything else (another exception, a broken promise of
// the reader, a sanitizer report) stops the run and keeps the input.

#include "sxexceptions.h"
#include "uiusermessageprocessor.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>

namespace SxFuzz
{

[[noreturn]] inline void Finding(const QString& what)
{
    std::fprintf(stderr, "\n*** FINDING: %s\n", what.toUtf8().constData());
    std::fflush(stderr);
    std::abort();
}

// SX_FUZZ_VERBOSE=1 shows the readers' messages when an input is replayed.
inline void Trace(const QString& text)
{
    static const bool verbose = qEnvironmentVariableIsSet("SX_FUZZ_VERBOSE");
    if (verbose)
        std::fprintf(stderr, "message: %s\n", text.toUtf8().constData());
}

inline void Check(bool ok, const char* what)
{
    if (!ok)
        Finding(QString::fromUtf8(what));
}

// Two texts that must be equal; a finding shows the first line where they differ.
inline void CheckSame(const QByteArray& expected, const QByteArray& actual, const char* what)
{
    if (expected == actual)
        return;
    Trace(QStringLiteral("expected:\n%1\nactual:\n%2")
              .arg(QString::fromUtf8(expected), QString::fromUtf8(actual)));
    const QList<QByteArray> a = expected.split('\n'), b = actual.split('\n');
    int line = 0;
    while (line < a.size() && line < b.size() && a[line] == b[line])
        ++line;
    Finding(QStringLiteral("%1\n    line %2 was: %3\n    and is: %4")
                .arg(QLatin1String(what))
                .arg(line + 1)
                .arg(QString::fromUtf8(line < a.size() ? a[line] : QByteArray("<end>")),
                     QString::fromUtf8(line < b.size() ? b[line] : QByteArray("<end>"))));
}

// A processor for the readers' messages: each must carry a text.
class TCheckMessages : public TProcessUserMessage
{
public:
    void ProcessMessage(const QString&, const QString& text, const QString&) override
    {
        Trace(text);
        Check(!text.isEmpty(), "a message without a text");
    }
};

inline QByteArray Bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// Writes the bytes as the file of that name in a folder of the run, for readers that open files; its path.
inline QString WriteInputFile(const QString& name, const QByteArray& bytes)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(name);
    QFile file(path);
    Check(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "cannot write a file for the reader");
    file.write(bytes);
    return path;
}

// Runs f; returns true when it completed, false when it raised one of the allowed error classes with a
// message. Any other outcome is a finding.
template <typename F> bool Refuses(std::initializer_list<const char*> allowed, F&& f, const char* where)
{
    try {
        f();
        return true;
    } catch (const Exception& e) {
        for (const char* name : allowed)
            if (e.ClassName() == QLatin1String(name)) {
                if (e.Message().isEmpty())
                    Finding(QStringLiteral("%1 raised %2 without a message").arg(where, e.ClassName()));
                return false;
            }
        Finding(QStringLiteral("%1 raised %2: %3").arg(where, e.ClassName(), e.Message()));
    } catch (const std::exception& e) {
        Finding(QStringLiteral("%1 raised std::exception: %2").arg(QLatin1String(where), e.what()));
    } catch (...) {
        Finding(QStringLiteral("%1 raised an unknown exception").arg(QLatin1String(where)));
    }
}

} // namespace SxFuzz
