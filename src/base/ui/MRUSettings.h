#pragma once
// The part of the settings store that the recently used file list needs: an INI file holding the
// registry's keys ("MRU", "MRU\Files") under "SOFTWARE\SERIX". Readable by its owner only, as it holds
// the names of record files.

#include <QSettings>
#include <QString>

#include <memory>

class TMRUSettings
{
public:
    // The INI file in the user's configuration folder.
    static QString DefaultFileName();
    explicit TMRUSettings(const QString& fileName = DefaultFileName());
    // Over the program's settings store, which keeps the settings and writes them out.
    explicit TMRUSettings(QSettings& settings);
    virtual ~TMRUSettings();

    // False (and the value untouched) when the value is missing or not an integer.
    bool ReadInteger(const QString& key, const QString& name, int& value) const;
    // Empty when missing.
    QString ReadString(const QString& key, const QString& name) const;
    // A store that keeps the settings for the program may take the writes itself.
    virtual void WriteInteger(const QString& key, const QString& name, int value);
    virtual void WriteString(const QString& key, const QString& name, const QString& value);
    virtual void DeleteKey(const QString& key);
    // Writes the file out.
    virtual void Flush();

    QString GetFileName() const { return FSettings->fileName(); }

private:
    static QString Path(const QString& key, const QString& name = QString());
    std::unique_ptr<QSettings> FOwnSettings;
    QSettings* FSettings;
};
