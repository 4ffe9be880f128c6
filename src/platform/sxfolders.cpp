/*
 * Asks Qt for the standard folders and passes each path through Clean, so callers can append a
 * slash and a name.
 */
#include "sxfolders.h"

#include <QDir>
#include <QStandardPaths>

namespace {
QString Clean(QString path)
{
    path = QDir::cleanPath(path);
    // The length test keeps the root folder as "/".
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}
} // namespace

QString SpecialFolderDocuments()
{
    return Clean(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

QString SpecialFolderAppData()
{
    return Clean(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
}

QString SpecialFolderTemp() { return Clean(QDir::tempPath()); }
