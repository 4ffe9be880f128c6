/*
 * Adds a file box and a browse button to the operation confirmation. Execute keeps the filter and
 * default extension for later use by FileClick and accept, then runs the base Confirm. OK arrives
 * in accept, which completes the name in the box, so GetFilename gives the final name once the
 * dialog is over.
 */
#include "uocfchoose.h"

#include "FileIO.h"
#include "SerixFileDialogs.h"
#include "sxmessagebox.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TOCFileChoose::TOCFileChoose()
    : PnlFileDescription(new QWidget(PnlMain)), LblFileDescription(new QLabel(PnlFileDescription)),
      BtnFile(new QPushButton(QStringLiteral("&File"), PnlMain)), EdtFile(new QLineEdit(PnlMain))
{
    setWindowTitle(QStringLiteral("Please choose file ..."));
    LblFileDescription->setWordWrap(true);
    LblFileDescription->setTextFormat(Qt::PlainText);
    connect(BtnFile, &QPushButton::clicked, this, &TOCFileChoose::FileClick);
}

int TOCFileChoose::MainPanelHeight() const
{
    return PnlFileDescription->height() + 40;
}

void TOCFileChoose::LayoutMainPanel()
{
    PnlFileDescription->setGeometry(0, 0, 451, PnlFileDescription->height());
    const int y = PnlFileDescription->height() + 6;
    BtnFile->setGeometry(8, y, 75, 25);
    EdtFile->setGeometry(90, y + 1, 451 - 98, 23);
}

int TOCFileChoose::Execute(int numberOfFiles, bool showNumber, const QString& operationDescription,
                           const QString& fileDescription, const QString& fileName, const QString& filter,
                           const QString& defaultExtension)
{
    FFilter = filter;
    FDefaultExtension = defaultExtension;
    // The description is sized before Confirm, because MainPanelHeight reads the panel's height
    // from there.
    SizeDescription(PnlFileDescription, LblFileDescription, fileDescription);
    SetFilename(fileName);
    return Confirm(numberOfFiles, showNumber, operationDescription);
}

QString TOCFileChoose::GetFilename() const
{
    return EdtFile->text();
}

void TOCFileChoose::SetFilename(const QString& value)
{
    EdtFile->setText(value);
}

void TOCFileChoose::FileClick()
{
    QFileDialog dialog(this);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // AnyFile also lets the user choose a name that does not exist yet.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(QtNameFilters(FFilter));
    // The extension may be given with or without its dot: ".txt" and "txt" both become "txt" here.
    dialog.setDefaultSuffix(FDefaultExtension.startsWith(QLatin1Char('.')) ? FDefaultExtension.mid(1)
                                                                           : FDefaultExtension);
    const QFileInfo typed(GetFilename());
    // With an empty box the dialog keeps its own starting folder. A relative name is resolved
    // against the current directory.
    if (!GetFilename().isEmpty()) {
        dialog.setDirectory(typed.absolutePath());
        dialog.selectFile(typed.fileName());
    }
    const int result = RunFileDialog ? RunFileDialog(dialog) : dialog.exec();
    if (result == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        SetFilename(dialog.selectedFiles().first());
}

void TOCFileChoose::accept()
{
    const QString name = GetFilename();
    if (name.isEmpty()) {
        ShowMessage(QStringLiteral("Please enter a filename"));
        // Leaving without the inherited accept keeps the dialog open for another try.
        return;
    }
    // The box is rewritten before the dialog closes, since callers read the result from it. The
    // extension is dealt with first, then the path.
    SetFilename(MakeAbsolutePath(ReplaceExtension(name, FDefaultExtension)));
    TOperationConfirm::accept();
}
