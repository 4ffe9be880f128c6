/*
 * Runs a modal folder dialog and copies its outcome back into the public fields. Execute builds
 * the dialog from those fields, adds the optional button, wires the callbacks, and writes
 * Directory and the check state back only when a folder was accepted. FSelection follows the
 * highlighted path meanwhile. RunDialog is virtual, so a subclass can supply the answer without
 * showing a window.
 */
#include "BrowseFolder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QPushButton>
#include <QStandardPaths>

QString ShortenPathForDisplay(const QString& path, int maxLength, QChar separator)
{
    if (path.size() <= maxLength)
        return path;
    QStringList parts = path.split(separator);
    if (parts.size() <= 2)
        return path;
    // With maxLength 16, /home/user/docs/work/a.txt first becomes /.../user/docs/work/a.txt (25
    // characters), then loses user and docs and ends as /.../work/a.txt (15). The leading slash
    // makes the first part empty, so it survives the join.
    parts[1] = QStringLiteral("...");
    QString result = parts.join(separator);
    while (result.size() > maxLength && parts.size() > 3) {
        parts.removeAt(2);
        result = parts.join(separator);
    }
    return result;
}

QString RootFolderPath(TSHFolders folder)
{
    auto location = [](QStandardPaths::StandardLocation l) { return QStandardPaths::writableLocation(l); };
    switch (folder) {
    case foDesktop:
    case foDesktopDirectory:
        return location(QStandardPaths::DesktopLocation);
    case foPersonal:
        return location(QStandardPaths::DocumentsLocation);
    case foFonts:
        return location(QStandardPaths::FontsLocation);
    case foPrograms:
    case foStartMenu:
        return location(QStandardPaths::ApplicationsLocation);
    case foMyComputer:
        return QDir::rootPath();
    default:
        return QDir::homePath();
    }
}

TBrowseFolder::TBrowseFolder(QObject* owner) : QObject(owner) {}

QWidget* TBrowseFolder::OwnerWindow() const
{
    // FOwnerWindow is a QPointer, so it turns null when that window is destroyed and the next
    // choice applies.
    if (FOwnerWindow)
        return FOwnerWindow;
    if (auto* w = qobject_cast<QWidget*>(parent()))
        return w;
    return QApplication::activeWindow();
}

int TBrowseFolder::RunDialog(QFileDialog& dialog)
{
    return dialog.exec();
}

bool TBrowseFolder::Execute()
{
    QFileDialog dialog(OwnerWindow(), Title);
    // The custom button is placed in the grid layout of Qt's own dialog, which a native dialog
    // does not offer.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    const QFileInfo start(Directory);
    dialog.setDirectory(!Directory.isEmpty() && start.isDir() ? start.absoluteFilePath()
                                                              : RootFolderPath(RootFolder));
    // Gives GetSelection a value before the first currentChanged signal arrives.
    FSelection = dialog.directory().absolutePath();

    QAbstractButton* custom = nullptr;
    if (CustomButtonVisible) {
        if (CustomButtonType == btCheckBox) {
            auto* box = new QCheckBox(CustomButtonCaption, &dialog);
            box->setChecked(CustomButtonChecked);
            custom = box;
        } else {
            custom = new QPushButton(CustomButtonCaption, &dialog);
        }
        custom->setFixedSize(FCustomButtonWidth, 23);
        custom->setEnabled(CustomButtonEnabled);
        if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
            grid->addWidget(custom, grid->rowCount(), 0);
        connect(custom, &QAbstractButton::clicked, this, [this, &dialog] {
            if (OnCustomButtonClick)
                OnCustomButtonClick(this, &dialog);
        });
    }
    connect(&dialog, &QFileDialog::currentChanged, this, [this, &dialog](const QString& path) {
        FSelection = path;
        if (OnSelectionChanged)
            OnSelectionChanged(this, &dialog, path);
    });
    if (OnInitialized)
        OnInitialized(this, &dialog);

    if (RunDialog(dialog) != QDialog::Accepted)
        return false;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return false;
    // The cast gives null for a push button and for no button, so CustomButtonChecked changes only
    // for a check box.
    if (auto* box = qobject_cast<QCheckBox*>(custom))
        CustomButtonChecked = box->isChecked();
    Directory = QDir::cleanPath(chosen.first());
    FSelection = Directory;
    return true;
}
