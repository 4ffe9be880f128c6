#pragma once
// Confirmation of an operation with the choice of a folder.

#include "BrowseFolder.h"
#include "uoconfirm.h"

#include <memory>

class QLineEdit;

class TOCDirectoryChoose : public TOperationConfirm
{
    Q_OBJECT
public:
    TOCDirectoryChoose();

    int Execute(int numberOfFiles, bool showNumber, const QString& folder, const QString& folderDescription,
                const QString& operationDescription);

    // The box's text, right-trimmed, with a trailing separator.
    QString GetDirectory() const;
    // What "&Directory" does.
    void DirectoryClick();
    // Replaces the folder browser (tests answer it).
    void SetBrowseFolder(std::unique_ptr<TBrowseFolder> browser);

    QWidget* PnlFolderDescription;
    QLabel* LblFolderDescription;
    QPushButton* BtnDirectory;
    QLineEdit* EdtDirectory;

protected:
    int MainPanelHeight() const override;
    void LayoutMainPanel() override;
    // Room below the folder part for what a derived dialog adds.
    virtual int ExtraHeight() const { return 0; }
    virtual void LayoutExtra(int top) {}

private:
    std::unique_ptr<TBrowseFolder> FBrowseFolder;
};
