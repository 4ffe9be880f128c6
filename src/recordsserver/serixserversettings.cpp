/*
 * Loads the server's settings from an INI file, first writing that file with the defaults when it
 * does not exist. LoadSerixServerSettings starts from a default-constructed TSerixServerSettings
 * and replaces each field whose key is present, so the struct's initialisers supply the defaults
 * for writing and reading alike. Texts are taken as they stand; numbers must fit a range, and one
 * that does not raises Exception.
 */
#include "serixserversettings.h"

#include "sxexceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace
{
// The same constants serve writing and reading. Renaming one makes the entry in existing files go
// unnoticed, and the default is used instead.
const char* const KListen = "listen";
const char* const KPort = "port";
const char* const KBase = "base";
const char* const KDatabase = "database";
const char* const KDatabasePassword = "database-password";
const char* const KTlsCert = "tls-cert";
const char* const KTlsKey = "tls-key";
const char* const KIdle = "idle";
const char* const KReadyFile = "ready-file";
const char* const KLoginMessage = "login-message";
const char* const KLoginUrl = "login-url";
const char* const KLoginKey = "login-key";
const char* const KRecordsKey = "records-key";
const char* const KAnonymousDetailsKey = "anonymous-details-key";

// The message names the key and the file but leaves the value out, since the value may be one of
// the pass phrases.
[[noreturn]] void Invalid(const QString& fileName, const char* key)
{
    throw Exception(QStringLiteral("serixserver: the setting %1 in %2 is not valid.")
                        .arg(QString::fromLatin1(key), fileName));
}

// A missing key gives the fallback unchecked, while a present one must be a whole number within
// low and high: a port of 70000 raises.
qint64 ReadNumber(const QSettings& settings, const QString& fileName, const char* key, qint64 fallback,
                  qint64 low, qint64 high)
{
    const QVariant value = settings.value(QString::fromLatin1(key));
    if (!value.isValid())
        return fallback;
    bool ok = false;
    const qint64 number = value.toString().trimmed().toLongLong(&ok);
    // For limits spanning all of qint64 the comparisons cannot fail; there ok alone catches
    // overflow.
    if (!ok || number < low || number > high)
        Invalid(fileName, key);
    return number;
}

// Only a missing key gives the fallback; a key present with nothing after it gives an empty text.
QString ReadText(const QSettings& settings, const char* key, const QString& fallback)
{
    const QVariant value = settings.value(QString::fromLatin1(key));
    return value.isValid() ? value.toString() : fallback;
}

void WriteDefaults(const QString& fileName)
{
    const TSerixServerSettings defaults;
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    {
        // Made empty first, so the pass phrases never sit in a file others can read.
        QFile file(fileName);
        // NewOnly fails if the file has appeared since the caller looked, so an existing one is
        // not overwritten.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            throw Exception(QStringLiteral("serixserver: cannot write the settings file %1.").arg(fileName));
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    QSettings settings(fileName, QSettings::IniFormat);
    settings.setValue(KListen, defaults.Listen);
    settings.setValue(KPort, defaults.Port);
    settings.setValue(KBase, defaults.Base);
    settings.setValue(KDatabase, QString());
    settings.setValue(KIdle, defaults.IdleSeconds);
    settings.setValue(KLoginMessage, defaults.LoginMessage);
    settings.setValue(KLoginUrl, defaults.LoginUrl);
    settings.setValue(KLoginKey, QString::number(defaults.Secrets.LoginKey));
    settings.setValue(KRecordsKey, QString::number(defaults.Secrets.RecordsKey));
    settings.setValue(KAnonymousDetailsKey, QString::number(defaults.Secrets.AnonymousDetailsKey));
    // Writes now rather than in the destructor, so that status can still report a failure.
    settings.sync();
    if (settings.status() != QSettings::NoError)
        throw Exception(QStringLiteral("serixserver: cannot write the settings file %1.").arg(fileName));
}
} // namespace

QString DefaultSerixServerSettingsFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/SERIX/serixserver.ini");
}

QString DefaultSerixServerDatabase()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/SERIX/serixserver/serixserver.sqlite");
}

TSerixServerSettings LoadSerixServerSettings(const QString& fileName)
{
    if (!QFileInfo::exists(fileName))
        WriteDefaults(fileName);
    // Repeated on each load, so a file copied in with wider permissions is narrowed before it is
    // read.
    QFile::setPermissions(fileName, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QSettings settings(fileName, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError)
        throw Exception(QStringLiteral("serixserver: cannot read the settings file %1.").arg(fileName));

    TSerixServerSettings result;
    result.Listen = ReadText(settings, KListen, result.Listen);
    result.Port = int(ReadNumber(settings, fileName, KPort, result.Port, 0, 65535));
    result.Base = ReadText(settings, KBase, result.Base);
    result.Database = ReadText(settings, KDatabase, result.Database);
    result.DatabasePassword = ReadText(settings, KDatabasePassword, result.DatabasePassword);
    result.TlsCert = ReadText(settings, KTlsCert, result.TlsCert);
    result.TlsKey = ReadText(settings, KTlsKey, result.TlsKey);
    // One second to one year, 31536000 seconds. The upper end fits an int, but in milliseconds it
    // would not, so widen before multiplying.
    result.IdleSeconds = int(ReadNumber(settings, fileName, KIdle, result.IdleSeconds, 1, 365 * 86400));
    result.ReadyFile = ReadText(settings, KReadyFile, result.ReadyFile);
    result.LoginMessage = ReadText(settings, KLoginMessage, result.LoginMessage);
    result.LoginUrl = ReadText(settings, KLoginUrl, result.LoginUrl);
    // The qint32 limits make a larger number raise instead of being cut short by the cast.
    result.Secrets.LoginKey =
        qint32(ReadNumber(settings, fileName, KLoginKey, result.Secrets.LoginKey,
                          std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
    result.Secrets.RecordsKey =
        ReadNumber(settings, fileName, KRecordsKey, result.Secrets.RecordsKey,
                   std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max());
    result.Secrets.AnonymousDetailsKey =
        ReadNumber(settings, fileName, KAnonymousDetailsKey, result.Secrets.AnonymousDetailsKey,
                   std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max());
    return result;
}
