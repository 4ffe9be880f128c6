/*
 * Adds a folder box and a browse button to the operation confirmation. Execute fills the
 * description and the box, then runs the base Confirm, which calls back into MainPanelHeight and
 * LayoutMainPanel; afterwards the caller reads GetDirectory.
 */
#include "uocdchoose.h"

#include "FileIO.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TOCDirectoryChoose::TOCDirectoryChoose()
    : PnlFolderDescription(new QWidget(PnlMain)), LblFolderDescription(new QLabel(PnlFolderDescription)),
      BtnDirectory(new QPushButton(QStringLiteral("&Directory"), PnlMain)),
      EdtDirectory(new QLineEdit(PnlMain)), FBrowseFolder(std::make_unique<TBrowseFolder>())
{
    LblFolderDescription->setWordWrap(true);
    LblFolderDescription->setTextFormat(Qt::PlainText);
    FBrowseFolder->Flags = bfFileSysDirsOnly | bfStatusText;
    FBrowseFolder->ShowPathInStatusArea = false;
    connect(BtnDirectory, &QPushButton::clicked, this, &TOCDirectoryChoose::DirectoryClick);
}

void TOCDirectoryChoose::SetBrowseFolder(std::unique_ptr<TBrowseFolder> browser)
{
    // The Flags set in the constructor go with the old browser. The new one must not be null,
    // because DirectoryClick uses it without a test.
    FBrowseFolder = std::move(browser);
}

int TOCDirectoryChoose::MainPanelHeight() const
{
    // The 40 is the 6 pixel gap plus the 34 pixel row of LayoutMainPanel: a description 30 high
    // puts the button at 36 and the extra part at 70.
    return PnlFolderDescription->height() + 40 + ExtraHeight();
}

void TOCDirectoryChoose::LayoutMainPanel()
{
    PnlFolderDescription->setGeometry(0, 0, 451, PnlFolderDescription->height());
    const int y = PnlFolderDescription->height() + 6;
    BtnDirectory->setGeometry(8, y, 75, 25);
    EdtDirectory->setGeometry(90, y + 1, 451 - 98, 23);
    LayoutExtra(y + 34);
}

int TOCDirectoryChoose::Execute(int numberOfFiles, bool showNumber, const QString& folder,
                                const QString& folderDescription, const QString& operationDescription)
{
    SizeDescription(PnlFolderDescription, LblFolderDescription, folderDescription);
    EdtDirectory->setText(folder);
    return Confirm(numberOfFiles, showNumber, operationDescription);
}

QString TOCDirectoryChoose::GetDirectory() const
{
    return IncludeTrailingBackslashTrimmed(EdtDirectory->text());
}

void TOCDirectoryChoose::DirectoryClick()
{
    FBrowseFolder->SetOwnerWindow(this);
    FBrowseFolder->Directory = ExcludeTrailingBackslashTrimmed(EdtDirectory->text());
    FBrowseFolder->Execute();
    // Directory was preset from the box, so a browser that leaves it alone gives the typed folder
    // back, now with its trailing separator.
    EdtDirectory->setText(IncludeTrailingBackslashTrimmed(FBrowseFolder->Directory));
}
