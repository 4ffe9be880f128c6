#pragma once
// Where the EPR keeps a record's files. The database holds folders with "\" (other clients read them);
// the file system here takes "/". A folder is only used inside the EPR root folder.

#include <QString>

// The relative folder of a record: groups of two characters of the PID, or "nopatientid\" and groups of
// the file key when the PID is shorter than 2 characters; with "\" and a trailing "\".
QString EPRRelativeFolder(const QString& pid, const QString& key);
// The root as this machine reaches it: the stored root, or the setting Options\EPR "LocalRootPath"
// when the stored one is a Windows path (a drive letter or a share); "/" separated, with a trailing "/".
QString EPRLocalRoot(const QString& storedRoot);
// A stored folder or file name with "/" for "\".
QString EPRFileSystemPath(const QString& stored);
// The root plus the relative folder, "/" separated with a trailing "/". Raises EEPR when a part of the
// relative folder is "." or "..", or the folder does not lie inside the root.
QString EPRFolderInsideRoot(const QString& localRoot, const QString& relativeFolder);
// The file of the folder whose name equals the name without regard to case (the exact one first);
// empty when there is none.
QString EPRFindFile(const QString& folder, const QString& name);

struct TEPRPathTexts {
    static QString OutsideRoot();
};
