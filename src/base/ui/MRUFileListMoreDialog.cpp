/*
 * Lets the user pick files from a list and returns the picked ones. A caller fills the list with
 * SetFiles, runs the form and, once it is accepted, calls TakeSelectedFiles. That call strips the
 * list down to the picked rows, so SetFiles has to run again before the form is shown for another
 * choice.
 */
#include "MRUFileListMoreDialog.h"

#include "VornListBox.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

TfMRUFileListMoreDialog::TfMRUFileListMoreDialog()
    : LbFiles(new TVornListBox(this)), BtnOK(new QPushButton(QStringLiteral("OK"), this)),
      BtnCancel(new QPushButton(QStringLiteral("Cancel"), this))
{
    setWindowTitle(QStringLiteral("Please select the files you wish to open ..."));
    LbFiles->setSelectionMode(QAbstractItemView::ExtendedSelection);
    connect(LbFiles, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
    BtnOK->setDefault(true);
    connect(BtnOK, &QPushButton::clicked, this, &TfMRUFileListMoreDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &TfMRUFileListMoreDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(LbFiles);
    layout->addLayout(buttons);
    resize(480, 300);
}

void TfMRUFileListMoreDialog::SetFiles(const QStringList& files)
{
    LbFiles->clear();
    LbFiles->addItems(files);
    if (LbFiles->count() > 0) {
        LbFiles->setCurrentRow(0);
        LbFiles->item(0)->setSelected(true);
    }
}

QStringList TfMRUFileListMoreDialog::TakeSelectedFiles()
{
    // Runs from the last row down because taking a row out shifts the later ones up; going forward
    // would skip the row after each removed one. takeItem gives up ownership, so the unique_ptr
    // deletes the item.
    for (int i = LbFiles->count() - 1; i >= 0; --i)
        if (!LbFiles->item(i)->isSelected())
            std::unique_ptr<QListWidgetItem>(LbFiles->takeItem(i)).reset();
    QStringList files;
    for (int i = 0; i < LbFiles->count(); ++i)
        files.append(LbFiles->item(i)->text());
    return files;
}

void TfMRUFileListMoreDialog::showEvent(QShowEvent* event)
{
    TVornForm::showEvent(event);
    // Arrow keys work in the list at once, without a click or Tab first.
    LbFiles->setFocus(Qt::OtherFocusReason);
}
