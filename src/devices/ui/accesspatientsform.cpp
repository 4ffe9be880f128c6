/*
 * Lets the user choose patients from a checked list and lends an import the callbacks for that
 * choice and for its progress. An import calls ChoosePatients through the hooks with the names it
 * found, then starts, steps and finishes the progress bar held in FProgressBar.
 */
#include "accesspatientsform.h"

#include "MainWindowHandOuts.h"
#include "VornListBox.h"
#include "VornProgressBar.h"
#include "sxstrings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

const QString TAccessPatientsForm::TitleText =
    QStringLiteral("Please choose the patients to open from this database");

TAccessPatientsForm::TAccessPatientsForm(const QString& caption, QWidget* parent)
    : TVornForm(parent), lblTitle(new QLabel(TitleText, this)), clbPatientNames(new TVornCheckListBox(this)),
      btnOK(new QPushButton(QStringLiteral("OK"), this)),
      btnCancel(new QPushButton(QStringLiteral("Cancel"), this))
{
    setWindowTitle(caption);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setSizeGripEnabled(false);
    btnOK->setDefault(true);
    // ChoosePatients takes 1 alone as consent, so the two buttons must close with different codes.
    connect(btnOK, &QPushButton::clicked, this, [this] { done(1); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(2); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblTitle);
    layout->addWidget(clbPatientNames);
    layout->addLayout(buttons);
    clbPatientNames->setMinimumSize(fontMetrics().horizontalAdvance(QLatin1Char('x')) * 50,
                                    fontMetrics().lineSpacing() * 14);
}

bool TAccessPatientsForm::ChoosePatients(const QStringList& names, QStringList& chosen)
{
    clbPatientNames->clear();
    // The name itself is kept as the item's data, because the text on show has passed through
    // ShownText and may differ from what the import looks for.
    for (const QString& name : names)
        clbPatientNames->AddItem(ShownText(name), Qt::Checked)->setData(Qt::UserRole, name);
    if (clbPatientNames->count() > 0)
        clbPatientNames->setCurrentRow(0);
    btnOK->setFocus();
    if (exec() != 1)
        return false;
    // Names are appended: what chosen held before stays in front, and after a cancel it is
    // unchanged.
    for (int i = 0; i < clbPatientNames->count(); ++i)
        if (clbPatientNames->item(i)->checkState() == Qt::Checked)
            chosen << clbPatientNames->item(i)->data(Qt::UserRole).toString();
    return true;
}

// The hooks hold a pointer to this form, so the form must outlive the import that uses them.
TAccessImportHooks TAccessPatientsForm::Hooks()
{
    TAccessImportHooks hooks;
    hooks.ChoosePatients = [this](const QStringList& names, QStringList& chosen) {
        return ChoosePatients(names, chosen);
    };
    hooks.StartProgress = [this](int max) {
        FProgressBar = GetMainProgressBar();
        if (FProgressBar)
            FProgressBar->Start(0, max, false, false);
    };
    hooks.StepProgress = [this] {
        if (FProgressBar)
            FProgressBar->StepIt();
    };
    hooks.FinishProgress = [this] {
        if (FProgressBar)
            FProgressBar->Finish();
        // With the bar forgotten, a later step does nothing until StartProgress takes one again.
        FProgressBar = nullptr;
    };
    return hooks;
}
