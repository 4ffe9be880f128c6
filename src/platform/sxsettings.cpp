/*
 * Locates the INI file in the user's configuration folder and saves settings to it, creating the
 * folder and an empty file first when needed.
 */
#include "sxsettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

QString SettingsFileName()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/SERIX/SXutil.ini");
}

bool SyncSettingsOwnerOnly(QSettings& settings)
{
    const QString file = settings.fileName();
    QDir().mkpath(QFileInfo(file).absolutePath());
    if (!QFile::exists(file)) {
        QFile create(file);
        if (create.open(QIODevice::WriteOnly))
            create.close();
    }
    // Access is narrowed before sync, so the values are not written while the file has wider
    // permissions.
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    settings.sync();
    return settings.status() == QSettings::NoError;
}
