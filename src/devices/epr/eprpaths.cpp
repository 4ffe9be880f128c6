/*
 * Derives the folder of a record below the EPR root and maps stored backslash names onto this
 * machine's file system. EPRRelativeFolder builds the part the database holds, EPRLocalRoot gives
 * the root, and EPRFolderInsideRoot joins the two or raises EEPR. The joined folder ends in a
 * slash, which EPRFindFile needs because it appends the name directly.
 */
#include "eprpaths.h"

#include "SXCom.h"
#include "udmEPR.h"
#include "uobjectsepr.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

QString TEPRPathTexts::OutsideRoot()
{
    return QStringLiteral("The EPR folder of this record lies outside the EPR root folder.");
}

QString EPRRelativeFolder(const QString& pid, const QString& key)
{
    const QString bs = QStringLiteral("\\");
    QString folder;
    // PID "1234567" gives "12\34\56\" and "123" gives "12\3\"; characters past the sixth don't
    // count, so such PIDs can share a folder.
    if (pid.size() >= 2) {
        folder = pid.left(2) + bs;
        if (pid.size() > 2)
            folder += pid.mid(2, 2) + bs;
        if (pid.size() > 4)
            folder += pid.mid(4, 2) + bs;
        return folder;
    }
    folder = QStringLiteral("nopatientid\\");
    if (key.size() >= 2)
        folder += key.left(2) + bs;
    if (key.size() >= 4)
        folder += key.mid(2, 2) + bs;
    if (key.size() >= 6)
        folder += key.mid(4, 2) + bs;
    return folder;
}

QString EPRFileSystemPath(const QString& stored)
{
    QString path = stored;
    path.replace(u'\\', u'/');
    return path;
}

QString EPRLocalRoot(const QString& storedRoot)
{
    static const QRegularExpression windows(QStringLiteral("^([A-Za-z]:[\\\\/]|\\\\\\\\)"));
    QString root = storedRoot.trimmed();
    if (windows.match(root).hasMatch()) {
        root.clear();
        if (TProgramInformation* store = ProgramInformation())
            GuardedRead([&] {
                root = store->ReadString(TdmEPR::LoginKey, QStringLiteral("LocalRootPath"), QString());
            });
    }
    root = EPRFileSystemPath(root.trimmed());
    // An empty root stays empty instead of becoming "/", so EPRFolderInsideRoot refuses it.
    if (!root.isEmpty() && !root.endsWith(u'/'))
        root += u'/';
    return root;
}

QString EPRFolderInsideRoot(const QString& localRoot, const QString& relativeFolder)
{
    const QString relative = EPRFileSystemPath(relativeFolder);
    for (const QString& part : relative.split(u'/', Qt::SkipEmptyParts)) {
        if (part.trimmed() == QLatin1String(".") || part.trimmed() == QLatin1String(".."))
            throw EEPR(TEPRPathTexts::OutsideRoot());
    }
    if (localRoot.isEmpty() || relative.startsWith(u'/') || relative.contains(u':'))
        throw EEPR(TEPRPathTexts::OutsideRoot());
    const QString root = QDir::cleanPath(localRoot);
    const QString folder = QDir::cleanPath(localRoot + relative);
    // The added slash stops "/epr2" from passing as inside "/epr". An empty relative folder fails
    // here too, since the result is then the root itself.
    if (!folder.startsWith(root + u'/'))
        throw EEPR(TEPRPathTexts::OutsideRoot());
    return folder + u'/';
}

QString EPRFindFile(const QString& folder, const QString& name)
{
    if (QFileInfo::exists(folder + name))
        return folder + name;
    const QDir dir(folder);
    for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden)) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return folder + entry;
    }
    return QString();
}
