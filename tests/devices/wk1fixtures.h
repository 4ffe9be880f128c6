#pragma once
// Lotus .WK1 files for the tests, written by the WK1 test writer into a temporary folder.

#include "accessfixtures.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// One cell of the writer's description; rows and columns from 1.
inline QJsonObject Wk1Label(int row, int column, const QString& text,
                            const QString& prefix = QStringLiteral("'"))
{
    return {{"row", row}, {"column", column}, {"label", text}, {"prefix", prefix}};
}

inline QJsonObject Wk1Number(int row, int column, double value,
                             const QString& format = QStringLiteral("general"))
{
    return {{"row", row}, {"column", column}, {"number", value}, {"format", format}};
}

inline QJsonObject Wk1Integer(int row, int column, int value)
{
    return {{"row", row}, {"column", column}, {"integer", value}};
}

inline QJsonObject Wk1Formula(int row, int column, double value)
{
    return {{"row", row}, {"column", column}, {"formula", value}};
}

// Writes the cells as dir/name and gives the file's path.
inline QString WriteWk1File(const QTemporaryDir& dir, const QString& name, const QJsonArray& cells)
{
    const QString json = dir.filePath(name + QStringLiteral(".json"));
    QFile file(json);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(QJsonObject{{QStringLiteral("cells"), cells}}).toJson());
    file.close();
    const QString path = dir.filePath(name);
    RunProgram(QStringLiteral(SX_PYTHON3), {QStringLiteral(SX_WK1WRITER), json, path});
    return path;
}
