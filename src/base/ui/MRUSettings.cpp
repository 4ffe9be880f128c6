/*
 * Reads and writes integers and strings in a QSettings store, joining a key and a value name into
 * one path below a fixed prefix. The store is either an INI file this object opens and owns, or a
 * QSettings passed by reference, which must outlive the object.
 */
#include "MRUSettings.h"

#include "sxsettings.h"

QString TMRUSettings::DefaultFileName()
{
    return SettingsFileName();
}

TMRUSettings::TMRUSettings(const QString& fileName)
    : FOwnSettings(std::make_unique<QSettings>(fileName, QSettings::IniFormat)), FSettings(FOwnSettings.get())
{
}

TMRUSettings::TMRUSettings(QSettings& settings) : FSettings(&settings) {}

TMRUSettings::~TMRUSettings() = default;

QString TMRUSettings::Path(const QString& key, const QString& name)
{
    // QSettings separates groups with a slash, so the key "MRU\Files" with the name "1" becomes
    // "SOFTWARE/SERIX/MRU/Files/1". Without a name the result is the path of the group itself, as
    // DeleteKey needs.
    QString path =
        QStringLiteral("SOFTWARE/SERIX/") + QString(key).replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!name.isEmpty())
        path += QLatin1Char('/') + name;
    return path;
}

bool TMRUSettings::ReadInteger(const QString& key, const QString& name, int& value) const
{
    const QVariant stored = FSettings->value(Path(key, name));
    if (!stored.isValid())
        return false;
    bool ok = false;
    // An INI file gives its values back as text, so the number is parsed here: " 12 " reads as 12,
    // while "4x" fails.
    const int read = stored.toString().trimmed().toInt(&ok);
    if (ok)
        value = read;
    return ok;
}

QString TMRUSettings::ReadString(const QString& key, const QString& name) const
{
    return FSettings->value(Path(key, name)).toString();
}

void TMRUSettings::WriteInteger(const QString& key, const QString& name, int value)
{
    FSettings->setValue(Path(key, name), value);
}

void TMRUSettings::WriteString(const QString& key, const QString& name, const QString& value)
{
    FSettings->setValue(Path(key, name), value);
}

void TMRUSettings::DeleteKey(const QString& key)
{
    // Removing a group also removes what lies below it: deleting "MRU" takes "MRU\Files" along.
    FSettings->remove(Path(key));
}

void TMRUSettings::Flush()
{
    SyncSettingsOwnerOnly(*FSettings);
}
