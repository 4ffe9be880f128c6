#pragma once
// The recently used record files: numbered entries under the Reopen menu, the rest offered through
// "&More ....", kept in the settings store from one run to the next.

#include "MRUSettings.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

// Whether two names stand for the same file of the list: equal names, or names that differ only in case
// unless they name two different existing files, or two names of one existing file.
bool SameRecentFile(const QString& a, const QString& b);

class TMRUFileList : public QObject
{
    Q_OBJECT
public:
    // Reads the counts and the files from the store.
    explicit TMRUFileList(std::shared_ptr<TMRUSettings> settings, QObject* parent = nullptr);
    // Writes the counts and the files to the store and takes the entries out of the menu.
    ~TMRUFileList() override;

    void AddFile(const QString& fileName);
    QStringList GetFiles() const { return FFiles; }

    QMenu* GetMenuItem() const { return FMenuItem; }
    void SetMenuItem(QMenu* menu);
    int GetDisplayCount() const { return FDisplayCount; }
    void SetDisplayCount(int value);
    int GetStoreCount() const { return FStoreCount; }
    void SetStoreCount(int value);

    void BeginUpdate();
    void EndUpdate();

    // The entries now in the menu (file entries, then "&More ...." when there are more files).
    std::vector<QAction*> GetEntries() const;
    QAction* GetMoreAction() const { return FMoreAction.get(); }

    std::function<void(const QString& fileName)> OnOpenFile;
    std::function<void(const QStringList& fileNames)> OnOpenFiles;

    // What choosing "&More ...." does.
    void MoreClick();

private:
    void BuildMenu();
    void RemoveEntries();
    void Trim();

    std::shared_ptr<TMRUSettings> FSettings;
    int FDisplayCount = 4;
    int FStoreCount = 10;
    QStringList FFiles;
    QPointer<QMenu> FMenuItem;
    std::vector<std::unique_ptr<QAction>> FEntries;
    std::unique_ptr<QAction> FSeparator;
    std::unique_ptr<QAction> FMoreAction;
    bool FMoreShown = false;
    int FUpdateCount = 0;
};
