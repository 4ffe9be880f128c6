#pragma once
// Running scripts in a folder of their own and collecting the lines the runner writes.

#include "uRunTestScript.h"
#include "uiusermessageprocessor.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

class TCollectLines : public TProcessUserMessage
{
public:
    void ProcessMessage(const QString& title, const QString& text, const QString&) override
    {
        Lines << (title.isEmpty() ? text : title + QStringLiteral(": ") + text);
    }
    QStringList Lines;
};

inline void WriteTextFile(const QString& fileName, const QByteArray& bytes)
{
    QFile file(fileName);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// A script with the given text run in the folder; the result and the lines written.
struct TScriptRun {
    bool Result = false;
    QStringList Lines;
};

inline TScriptRun RunScriptText(const QString& folder, const QByteArray& text)
{
    const QString name = folder + QStringLiteral("/script.sts");
    WriteTextFile(name, text);
    TCollectLines lines;
    TRunTestScript runner;
    TScriptRun run;
    run.Result = runner.Run(name, lines);
    run.Lines = lines.Lines;
    return run;
}
