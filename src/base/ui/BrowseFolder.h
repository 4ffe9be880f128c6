#pragma once
// Chooses a folder in a folder dialog that starts at the current folder.

#include <QFileDialog>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

enum TBrowseInfoFlag : unsigned {
    bfFileSysDirsOnly = 1,
    bfDontGoBelowDomain = 2,
    bfStatusText = 4,
    bfFileSysAncestors = 8,
    bfBrowseForComputer = 4096,
    bfBrowseForPrinter = 8192,
};
using TBrowseInfoFlags = unsigned;

enum TSHFolders {
    foDesktop,
    foDesktopExpanded,
    foPrograms,
    foControlPanel,
    foPrinters,
    foPersonal,
    foFavorites,
    foStartup,
    foRecent,
    foSendto,
    foRecycleBin,
    foStartMenu,
    foDesktopDirectory,
    foMyComputer,
    foNetwork,
    foNetworkNeighborhood,
    foFonts,
    foTemplates,
};

enum TCustomButtonType { btPushButton, btCheckBox };

// Shortens a path to at most maxLength characters for display: the first part, "..." and as many of
// the last parts as fit; a path of two parts is shown whole.
QString ShortenPathForDisplay(const QString& path, int maxLength, QChar separator = QLatin1Char('/'));

// The folder where the dialog starts when the directory does not exist.
QString RootFolderPath(TSHFolders folder);

class TBrowseFolder : public QObject
{
    Q_OBJECT
public:
    explicit TBrowseFolder(QObject* owner = nullptr);

    // True when the user chose a folder, which is then in Directory.
    bool Execute();

    QString Directory;
    QString Title;
    TBrowseInfoFlags Flags = bfFileSysDirsOnly | bfStatusText;
    bool ShowPathInStatusArea = false;
    TSHFolders RootFolder = foDesktopExpanded;
    bool CustomButtonVisible = false;
    bool CustomButtonEnabled = true;
    QString CustomButtonCaption;
    TCustomButtonType CustomButtonType = btPushButton;
    bool CustomButtonChecked = false;
    bool SyncCustomButton = false;

    int GetCustomButtonWidth() const { return FCustomButtonWidth; }
    void SetCustomButtonWidth(int value) { FCustomButtonWidth = value < 1 ? 75 : value; }
    void SetOwnerWindow(QWidget* window) { FOwnerWindow = window; }
    // The path of the current selection while the dialog is open, and the chosen one after it.
    QString GetSelection() const { return FSelection; }

    std::function<void(TBrowseFolder*, QFileDialog*)> OnInitialized;
    std::function<void(TBrowseFolder*, QFileDialog*, const QString& path)> OnSelectionChanged;
    std::function<void(TBrowseFolder*, QFileDialog*)> OnCustomButtonClick;

protected:
    // Runs the dialog modally; tests answer it here.
    virtual int RunDialog(QFileDialog& dialog);

private:
    QWidget* OwnerWindow() const;

    int FCustomButtonWidth = 75;
    QPointer<QWidget> FOwnerWindow;
    QString FSelection;
};
