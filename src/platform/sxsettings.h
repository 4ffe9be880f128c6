#pragma once
// The settings file: an INI file that only its owner may read, as it names the user's record files.

#include <QString>

class QSettings;

// The program's one settings file: the user's configuration folder + "/SERIX/SXutil.ini".
QString SettingsFileName();

// Creates the file's folder and the file (owner read and write only) if missing, then writes the
// settings out; QSettings replaces the file whole. False when the file could not be written.
bool SyncSettingsOwnerOnly(QSettings& settings);
