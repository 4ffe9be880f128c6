/*
 * Keeps a list of recent files, newest first, loads it from settings on construction, saves it on
 * destruction and shows it at the end of a menu. Changes go to FFiles, then Trim cuts the list to
 * the store count and BuildMenu rebuilds the whole block of entries. Between BeginUpdate and
 * EndUpdate, Trim, RemoveEntries and BuildMenu do nothing; the last EndUpdate catches up. Files
 * beyond the display count are reached through the More entry and its dialog.
 */
#include "MRUFileList.h"

#include "MRUFileListMoreDialog.h"

#include <QFileInfo>

namespace
{
const QString KeyMRU = QStringLiteral("MRU");
const QString KeyFiles = QStringLiteral("MRU\\Files");
const QString NameDisplay = QStringLiteral("Number of files to display");
const QString NameStore = QStringLiteral("Number of files to store");
const QString MoreCaption = QStringLiteral("&More ....");

QString EscapeAmpersands(QString text)
{
    // A single & in a menu caption marks the shortcut letter, so a&b.txt must become a&&b.txt to
    // show as a&b.txt.
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}
} // namespace

bool SameRecentFile(const QString& a, const QString& b)
{
    if (a == b)
        return true;
    const QFileInfo fa(a);
    const QFileInfo fb(b);
    const QString ca = fa.exists() ? fa.canonicalFilePath() : QString();
    const QString cb = fb.exists() ? fb.canonicalFilePath() : QString();
    // Two existing files are compared by canonical path, so a link and its target match. If either
    // is missing it has no canonical path, and the names are compared without case.
    if (!ca.isEmpty() && !cb.isEmpty())
        return ca == cb;
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

TMRUFileList::TMRUFileList(std::shared_ptr<TMRUSettings> settings, QObject* parent)
    : QObject(parent), FSettings(std::move(settings)), FMoreAction(std::make_unique<QAction>(MoreCaption))
{
    connect(FMoreAction.get(), &QAction::triggered, this, &TMRUFileList::MoreClick);
    if (!FSettings)
        return;
    if (!FSettings->ReadInteger(KeyMRU, NameDisplay, FDisplayCount))
        FDisplayCount = 4;
    if (!FSettings->ReadInteger(KeyMRU, NameStore, FStoreCount))
        FStoreCount = 10;
    for (int i = 0;; ++i) {
        const QString file = FSettings->ReadString(KeyFiles, QString::number(i));
        // Reading stops at the first missing number, so files must be stored from 0 without gaps.
        if (file.isEmpty())
            break;
        FFiles.append(file);
    }
}

TMRUFileList::~TMRUFileList()
{
    // An exception leaving a destructor would end the program, so a failure to save is swallowed.
    try {
        if (FSettings) {
            FSettings->WriteInteger(KeyMRU, NameDisplay, FDisplayCount);
            FSettings->WriteInteger(KeyMRU, NameStore, FStoreCount);
            // Without this, after a cut from 10 files to 6, the old names 6 to 9 would be loaded
            // again.
            FSettings->DeleteKey(KeyFiles);
            for (int i = 0; i < FFiles.size(); ++i)
                FSettings->WriteString(KeyFiles, QString::number(i), FFiles[i]);
            FSettings->Flush();
        }
    } catch (...) {
    }
    // An open BeginUpdate would make RemoveEntries return without doing anything.
    FUpdateCount = 0;
    RemoveEntries();
}

void TMRUFileList::AddFile(const QString& fileName)
{
    if (fileName.isEmpty())
        return;
    for (int i = 0; i < FFiles.size(); ++i) {
        if (SameRecentFile(FFiles[i], fileName)) {
            FFiles.removeAt(i);
            break;
        }
    }
    FFiles.prepend(fileName);
    Trim();
    BuildMenu();
}

void TMRUFileList::SetMenuItem(QMenu* menu)
{
    if (menu == FMenuItem)
        return;
    // Must come before FMenuItem changes, because RemoveEntries works on the menu it points to.
    RemoveEntries();
    FMenuItem = menu;
    BuildMenu();
}

void TMRUFileList::SetDisplayCount(int value)
{
    FDisplayCount = value;
    BuildMenu();
}

void TMRUFileList::SetStoreCount(int value)
{
    FStoreCount = value;
    Trim();
    if (FDisplayCount > FStoreCount)
        FDisplayCount = FStoreCount;
    BuildMenu();
}

void TMRUFileList::BeginUpdate()
{
    ++FUpdateCount;
}

void TMRUFileList::EndUpdate()
{
    if (FUpdateCount <= 0)
        return;
    if (--FUpdateCount == 0) {
        Trim();
        BuildMenu();
    }
}

std::vector<QAction*> TMRUFileList::GetEntries() const
{
    std::vector<QAction*> entries;
    for (const auto& e : FEntries)
        entries.push_back(e.get());
    if (FMoreShown)
        entries.push_back(FMoreAction.get());
    return entries;
}

void TMRUFileList::Trim()
{
    if (FUpdateCount > 0)
        return;
    // qMax stops a negative count from calling removeLast on an empty list.
    while (FFiles.size() > qMax(0, FStoreCount))
        FFiles.removeLast();
}

void TMRUFileList::RemoveEntries()
{
    if (FUpdateCount > 0)
        return;
    if (FMenuItem) {
        for (const auto& e : FEntries)
            FMenuItem->removeAction(e.get());
        FMenuItem->removeAction(FMoreAction.get());
        if (FSeparator)
            FMenuItem->removeAction(FSeparator.get());
    }
    FEntries.clear();
    FSeparator.reset();
    FMoreShown = false;
}

void TMRUFileList::BuildMenu()
{
    if (FUpdateCount > 0)
        return;
    RemoveEntries();
    if (!FMenuItem)
        return;
    // A separator is needed only when the menu has items of its own above the entries.
    if (!FMenuItem->actions().isEmpty()) {
        FSeparator = std::make_unique<QAction>(QStringLiteral("-"));
        FSeparator->setSeparator(true);
        FMenuItem->addAction(FSeparator.get());
    }
    const int shown = qMin<int>(FFiles.size(), qMax(0, FDisplayCount));
    for (int i = 0; i < shown; ++i) {
        const QString file = FFiles[i];
        // The first ten entries get the digits 0 to 9 as shortcut keys: file a&b.txt at index 0
        // becomes &0 a&&b.txt.
        const QString caption =
            i <= 9 ? QStringLiteral("&%1 ").arg(i) + EscapeAmpersands(file) : EscapeAmpersands(file);
        auto action = std::make_unique<QAction>(caption);
        action->setData(file);
        connect(action.get(), &QAction::triggered, this, [this, file] {
            if (OnOpenFile)
                OnOpenFile(file);
        });
        FMenuItem->addAction(action.get());
        FEntries.push_back(std::move(action));
    }
    if (FFiles.size() > shown) {
        FMenuItem->addAction(FMoreAction.get());
        FMoreShown = true;
    }
}

void TMRUFileList::MoreClick()
{
    if (!OnOpenFiles)
        return;
    TfMRUFileListMoreDialog* dialog = TVornForm::GetCachedInstance<TfMRUFileListMoreDialog>();
    QStringList chosen;
    int result = mrCancel;
    try {
        dialog->SetFiles(FFiles);
        result = dialog->exec();
        if (result == mrOK)
            chosen = dialog->TakeSelectedFiles();
    } catch (...) {
        dialog->HideAndRelease();
        throw;
    }
    // The dialog goes back before OnOpenFiles runs, so chosen must already hold the files.
    dialog->HideAndRelease();
    if (result == mrOK)
        OnOpenFiles(chosen);
}
