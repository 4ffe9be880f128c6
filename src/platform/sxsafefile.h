#pragma once
// Replacing a file whole: the new content goes into a temporary file beside the target, which is synced
// and then renamed over the target. Until the rename the old file is untouched, so a failed or interrupted
// save leaves it whole.

#include <QFileDevice>
#include <QString>

#include <functional>
#include <memory>

class QIODevice;
class QTemporaryFile;

class TSafeFileReplace
{
public:
    // A new file gets newFilePermissions; a replaced file keeps its own. Raises EInOutError when the
    // temporary file cannot be created.
    explicit TSafeFileReplace(const QString& target,
                              QFileDevice::Permissions newFilePermissions = QFileDevice::ReadOwner |
                                                                            QFileDevice::WriteOwner);
    ~TSafeFileReplace();
    TSafeFileReplace(const TSafeFileReplace&) = delete;
    TSafeFileReplace& operator=(const TSafeFileReplace&) = delete;

    QIODevice& Device();
    // Syncs and renames over the target; raises EInOutError on failure (the target is then unchanged).
    void Commit();

    // Tests stand in a failure between writing and renaming here.
    static void SetBeforeReplaceHook(std::function<void()> hook);

private:
    QString FTarget;
    std::unique_ptr<QTemporaryFile> FTemp;
    bool FCommitted = false;
};
