#pragma once
// Local encrypted backups of records that could not be saved to the records server: one file per record
// in the folder Serix of the user's application-data folder, named after the record's server record id,
// enciphered with the local backup pass phrase. The folder and the files are readable by their owner only.

#include <QString>
#include <QStringList>

#include <functional>

class QIODevice;

class TXmlNode;
class TSpirometryRecordReadOnly;

// Writes the record into the root of its document (the record's WriteRecordXML).
using TWriteRecordXML = std::function<void(TXmlNode& root)>;

// Without a trailing separator.
QString LocalBackupFolder();
// Puts the backups in another folder (a test script's own run); empty gives back the user's. Answers the
// folder set before (empty when none was).
QString SetLocalBackupFolder(const QString& folder);
QString LocalBackupFileName(qint32 internetRecordID);

// Creates or replaces the backup of the record with the given server record id: the record document as
// the record file has it (root "serialspirometryrecords", empty elements removed, readable layout),
// enciphered. The message is the text for the user; a failure is reported there and not passed on.
// True when the backup was written.
bool CreateLocalBackup(qint32 internetRecordID, const TWriteRecordXML& writeRecordXML, QString& message);
// A missing file is no error.
void DeleteLocalBackup(qint32 internetRecordID);
// The same for a record, under its server record id.
bool CreateLocalBackup(const TSpirometryRecordReadOnly& record, QString& message);
void DeleteLocalBackup(const TSpirometryRecordReadOnly& record);

// The backups waiting to be uploaded (names ending in ".seb" in either case), full paths, sorted.
QStringList LocalBackupFiles();
// Deciphers a backup into the stream; a wrong pass phrase gives bytes the document reader rejects.
void ReadLocalBackup(const QString& fileName, QIODevice& document);
