/*
 * Shows the patients of a Mini Wright Digital import for the user to choose from and hands the
 * choice back as flags. TMiniWrightDigitalImport makes the dialog over the active window and calls
 * its Import, which passes the work to TMiniWrightDigitalFiles with ChoosePatients as the
 * callback. The reader thus decides when the dialog appears, and the call returns when the import
 * is over.
 */
#include "uMiniWrightDigital.h"

#include "VornListBox.h"
#include "sxstrings.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfMiniWrightDigital::TfMiniWrightDigital(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(ShownText(QStringLiteral("Convert from Mini Wright Digital")));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* layout = new QVBoxLayout(this);
    lblTitle =
        new QLabel(ShownText(QStringLiteral("Please choose the patients to open from this File")), this);
    clbPatientNames = new TVornCheckListBox(this);
    clbPatientNames->setMinimumSize(fontMetrics().horizontalAdvance(QLatin1Char('x')) * 40,
                                    fontMetrics().lineSpacing() * 12);
    layout->addWidget(lblTitle);
    layout->addWidget(clbPatientNames, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOK = new QPushButton(ShownText(QStringLiteral("OK")), this);
    btnOK->setDefault(true);
    btnCancel = new QPushButton(ShownText(QStringLiteral("Cancel")), this);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool TfMiniWrightDigital::ChoosePatients(const QStringList& names, QList<bool>& chosen)
{
    clbPatientNames->clear();
    // The choice goes back by position and not by name, so the rows must stay in the order of
    // names. Two patients with the same name can then still be told apart.
    for (const QString& name : names)
        clbPatientNames->AddItem(ShownText(name), Qt::Checked);
    if (exec() != QDialog::Accepted)
        return false;
    // Cleared only after OK, so a cancel leaves the caller's flags as they were.
    chosen.clear();
    // One flag for each row: three names with the second unchecked give true, false, true.
    for (int i = 0; i < clbPatientNames->count(); ++i)
        chosen << (clbPatientNames->item(i)->checkState() == Qt::Checked);
    return true;
}

void TfMiniWrightDigital::Import(const QString& demographicFileName, const QString& sessionsFileName,
                                 TStringList& records,
                                 const std::shared_ptr<IProcessUserMessageNestable>& processor)
{
    TMiniWrightDigitalFiles files;
    files.Import(
        demographicFileName, sessionsFileName, records, processor,
        [this](const QStringList& names, QList<bool>& chosen) { return ChoosePatients(names, chosen); });
}

void TMiniWrightDigitalImport::Import(const QString& demographicFileName, const QString& sessionsFileName,
                                      TStringList& records,
                                      const std::shared_ptr<IProcessUserMessageNestable>& messages)
{
    // The dialog lives on the stack, so it lasts as long as the callback that points to it.
    TfMiniWrightDigital form(QApplication::activeWindow());
    form.Import(demographicFileName, sessionsFileName, records, messages);
}
