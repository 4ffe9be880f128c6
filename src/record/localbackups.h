#pragma once
// Local encrypted backups of records that could not be saved to the records server: one file per record
// in the folder Serix of the user's application-data folder, named after the record's server record id,
// enciphered with the local backup pass phrase. The folder and the files are readable by their owner only.

#include <QString>
#include <QStringList>

#include <functional>

class QIODevice;

// Puts the record document into the stream.
using TWriteRecordDocument = std::function<void(QIODevice& stream)>;

// Without a trailing separator.
QString LocalBackupFolder();
QString LocalBackupFileName(qint32 internetRecordID);

// Creates or replaces the backup of the record with the given server record id. The message is the
// text for the user; a failure is reported there and not passed on.
void CreateLocalBackup(qint32 internetRecordID, const TWriteRecordDocument& writeDocument, QString& message);
// A missing file is no error.
void DeleteLocalBackup(qint32 internetRecordID);

// The backups waiting to be uploaded (names ending in ".seb" in either case), full paths, sorted.
QStringList LocalBackupFiles();
// Deciphers a backup into the stream; a wrong pass phrase gives bytes the document reader rejects.
void ReadLocalBackup(const QString& fileName, QIODevice& document);
