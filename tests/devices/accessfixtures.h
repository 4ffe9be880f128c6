#pragma once
// Access files for the tests, written by the Jet 4 test writer into a temporary folder.

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

inline QJsonObject AccessColumn(const QString& name, const QString& type, int size = 0)
{
    QJsonObject column{{QStringLiteral("name"), name}, {QStringLiteral("type"), type}};
    if (size > 0)
        column.insert(QStringLiteral("size"), size);
    return column;
}

inline QJsonObject AccessTable(const QString& name, const QJsonArray& columns, const QJsonArray& rows)
{
    return {
        {QStringLiteral("name"), name}, {QStringLiteral("columns"), columns}, {QStringLiteral("rows"), rows}};
}

// Runs a program and gives its standard output; a failure fails the test.
inline QByteArray RunProgram(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    const bool finished = process.waitForFinished(60000);
    EXPECT_TRUE(finished) << program.toStdString();
    EXPECT_EQ(process.exitCode(), 0) << program.toStdString() << ": "
                                     << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
}

// Writes the description (JSON text; the writer also takes NaN and Infinity) as dir/name and gives the
// file's path.
inline QString WriteAccessFile(const QTemporaryDir& dir, const QString& name, const QByteArray& description)
{
    const QString json = dir.filePath(name + QStringLiteral(".json"));
    QFile file(json);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(description);
    file.close();
    const QString path = dir.filePath(name);
    RunProgram(QStringLiteral(SX_PYTHON3), {QStringLiteral(SX_JET4WRITER), json, path});
    return path;
}

inline QString WriteAccessFile(const QTemporaryDir& dir, const QString& name, const QJsonArray& tables)
{
    return WriteAccessFile(dir, name,
                           QJsonDocument(QJsonObject{{QStringLiteral("tables"), tables}}).toJson());
}
