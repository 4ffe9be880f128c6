/*
 * Keeps one enciphered file per record in the backup folder, as a stand-by for a save that did not
 * reach the server. Creating a backup builds the XML document in memory, writes it to bytes and
 * enciphers them into a replacement file that is committed last. Reading runs the same pass phrase
 * the other way. File names come from LocalBackupFileName, so creating and deleting meet on the
 * same path. The folder is worked out anew at each call, so a change through SetLocalBackupFolder
 * takes effect at once.
 */
#include "localbackups.h"
#include "Demographic.h"

#include "FileIO.h"
#include "WindowsAPI.h"
#include "serixsecrets.h"
#include "sxexceptions.h"
#include "sxsafefile.h"
#include "uspirometryrecord.h"
#include "vornencryption.h"
#include "xmldocument.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

#include <utility>

namespace
{
const QString kCreated = QStringLiteral(
    "A backup of the record has been created on your computer and can be saved next time you can connect "
    "to the Serix Server. If anyone else opens this file in the meantime they will not be able to see your "
    "changes. Any changes that others make will be overwritten when you save it. Please communicate this "
    "to any colleagues that have access to the file");
const QString kFailed =
    QStringLiteral("Could not create a backup of the record on your computer. Unexpected error: ");

void ForceFolder(const QString& folder)
{
    if (QDir(folder).exists())
        return;
    if (!QDir().mkpath(folder))
        throw EInOutError(QStringLiteral("Cannot create folder \"%1\"").arg(folder));
    // mkpath also creates missing parent folders, but only the last folder gets these permissions;
    // a folder that existed before keeps its own.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

QString& LocalBackupFolderSet()
{
    // Shared by LocalBackupFolder and SetLocalBackupFolder through the returned reference. Empty
    // means that no other folder was set.
    static QString folder;
    return folder;
}
} // namespace

QString LocalBackupFolder()
{
    if (!LocalBackupFolderSet().isEmpty())
        return LocalBackupFolderSet();
    return GetAppDataFolder() + QStringLiteral("/Serix");
}

QString SetLocalBackupFolder(const QString& folder)
{
    return std::exchange(LocalBackupFolderSet(), folder);
}

QString LocalBackupFileName(qint32 internetRecordID)
{
    return LocalBackupFolder() + QLatin1Char('/') + QString::number(internetRecordID) +
           QStringLiteral(".seb");
}

bool CreateLocalBackup(qint32 internetRecordID, const TWriteRecordXML& writeRecordXML, QString& message)
{
    try {
        const QString fileName = LocalBackupFileName(internetRecordID);
        ForceFolder(LocalBackupFolder());
        TXmlDocument document(QStringLiteral("serialspirometryrecords"));
        writeRecordXML(*document.GetRoot());
        document.GetRoot()->DeleteEmptyNodes();
        QByteArray plain = document.WriteToBytes(TXmlLayout::Readable);
        QBuffer source(&plain);
        source.open(QIODevice::ReadOnly);
        TSafeFileReplace file(fileName, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        EncryptStream(source, file.Device(), LocalBackupPassPhrase());
        // Reached only when the whole document has been enciphered; an exception in an earlier
        // step goes to the handler below without a commit.
        file.Commit();
        if (!plain.isEmpty())
            plain.fill('\0');
        message = kCreated;
        return true;
    } catch (const std::exception& e) {
        message = kFailed + QString::fromUtf8(e.what());
        return false;
    }
}

void DeleteLocalBackup(qint32 internetRecordID)
{
    const QString fileName = LocalBackupFileName(internetRecordID);
    if (QFile::exists(fileName))
        ForceDeleteFile(fileName);
}

bool CreateLocalBackup(const TSpirometryRecordReadOnly& record, QString& message)
{
    // The lambda may hold the record by reference because it is called before this call returns.
    return CreateLocalBackup(
        record.GetDemographic()->GetInternetRecordID(),
        [&record](TXmlNode& root) { record.WriteRecordXML(root); }, message);
}

void DeleteLocalBackup(const TSpirometryRecordReadOnly& record)
{
    DeleteLocalBackup(record.GetDemographic()->GetInternetRecordID());
}

QStringList LocalBackupFiles()
{
    QDir folder(LocalBackupFolder());
    // QDir matches name filters without regard to case unless told otherwise. The sorting is by
    // text, so "10.seb" comes before "9.seb".
    folder.setNameFilters({QStringLiteral("*.seb")});
    folder.setFilter(QDir::Files);
    folder.setSorting(QDir::Name);
    QStringList result;
    for (const QString& name : folder.entryList())
        result << folder.filePath(name);
    return result;
}

void ReadLocalBackup(const QString& fileName, QIODevice& document)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    DecryptStream(file, document, LocalBackupPassPhrase());
}
