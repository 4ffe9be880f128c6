/*
 * Edits one name and value pair, with suggestions from the caller's pick lists. The caller sets
 * the lists, the present names, the name and the value before showing the dialog; showing it loads
 * the names and applies the pick list that matches the current name. A restricted list turns the
 * value box into a pure selection, any other name leaves it free text. The form is reused, so each
 * way of closing it returns the value box to free text.
 */
#include "ufSupplementalInfo.h"

#include "SerixConstants.h"
#include "sxmessagebox.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

QString TSupplementalInfoTexts::Caption()
{
    return QStringLiteral("Supplemental Information");
}

QString TSupplementalInfoTexts::NoName()
{
    return QStringLiteral("Please enter the name of the information");
}

QString TSupplementalInfoTexts::NamePresent()
{
    return QStringLiteral("This name is already present, please enter a different one");
}

TfSupplementalInfo::TfSupplementalInfo(QWidget* parent) : TCachedForm(parent)
{
    setObjectName(QStringLiteral("fSupplementalInfo"));
    setWindowTitle(TSupplementalInfoTexts::Caption());
    cbName = new QComboBox(this);
    cbName->setObjectName(QStringLiteral("cbName"));
    cbName->setEditable(true);
    cbName->setInsertPolicy(QComboBox::NoInsert);
    cbValue = new QComboBox(this);
    cbValue->setObjectName(QStringLiteral("cbValue"));
    cbValue->setEditable(true);
    cbValue->setInsertPolicy(QComboBox::NoInsert);
    for (QComboBox* c : {cbName, cbValue})
        c->setMinimumWidth(260);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnOK, &QPushButton::clicked, this, &TfSupplementalInfo::OKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfSupplementalInfo::reject);
    // FFilling silences this while code fills the name box; otherwise clearing and refilling it
    // would run NameChanged on half-built contents.
    connect(cbName, &QComboBox::currentTextChanged, this, [this] {
        if (!FFilling)
            NameChanged();
    });

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Name of information"), this), 0, 0);
    grid->addWidget(cbName, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Value of Information"), this), 1, 0);
    grid->addWidget(cbValue, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(buttons);
}

void TfSupplementalInfo::SetName(const QString& name)
{
    // Kept so that OKClick can tell an unchanged name from a clash with another entry.
    FOpenedName = name;
    FFilling = true;
    cbName->setEditText(name);
    FFilling = false;
}

void TfSupplementalInfo::SetValue(const QString& value)
{
    // An edit text has no effect on a box that is not editable, so a restriction has to be lifted
    // first.
    MakeValueFree();
    cbValue->setEditText(value);
}

QString TfSupplementalInfo::GetName() const
{
    return cbName->currentText();
}

QString TfSupplementalInfo::GetValue() const
{
    return cbValue->currentText();
}

bool TfSupplementalInfo::IsValueRestricted() const
{
    return FRestricted;
}

void TfSupplementalInfo::showEvent(QShowEvent* event)
{
    TCachedForm::showEvent(event);
    FormShow();
}

void TfSupplementalInfo::hideEvent(QHideEvent* event)
{
    MakeValueFree();
    TCachedForm::hideEvent(event);
}

void TfSupplementalInfo::FormShow()
{
    cbName->setFocus();
    // Saved because clear drops the text and adding the first item can select it; the typed name
    // is put back after the list is filled.
    const QString name = cbName->currentText();
    FFilling = true;
    cbName->clear();
    // Without pick lists the loop does not run and the name box is left with no suggestions.
    for (int i = 0; FPickLists && i < FPickLists->GetCount(); ++i)
        cbName->addItem(FPickLists->GetItem(i)->GetName());
    cbName->setEditText(name);
    FFilling = false;
    // Called by hand, as the signals were silenced during the filling.
    NameChanged();
}

// Looks for the first pick list whose name equals the current text exactly, then rebuilds the
// value box for it. The value is remembered across the rebuild, so typing a name does not lose it
// unless a restricted list lacks it.
void TfSupplementalInfo::NameChanged()
{
    const QString name = cbName->currentText();
    const TKeyNameValues* list = nullptr;
    for (int i = 0; FPickLists && i < FPickLists->GetCount() && !list; ++i)
        if (FPickLists->GetItem(i)->GetName() == name)
            list = FPickLists->GetItem(i);
    const QString remembered = cbValue->currentText();
    cbValue->clear();
    if (!list) {
        MakeValueFree();
        cbValue->setEditText(remembered);
        return;
    }
    for (int v = 0; v < list->GetValueCount(); ++v)
        cbValue->addItem(list->GetValue(v));
    if (list->GetRestrict()) {
        FRestricted = true;
        cbValue->setEditable(false);
        // A remembered value outside the list gives index -1, so nothing is selected. With the
        // values Yes and No, an old "Maybe" becomes an empty value.
        cbValue->setCurrentIndex(cbValue->findText(remembered, Qt::MatchExactly));
    } else {
        MakeValueFree();
        cbValue->setEditText(remembered);
    }
}

void TfSupplementalInfo::MakeValueFree()
{
    FRestricted = false;
    if (!cbValue->isEditable()) {
        cbValue->setEditable(true);
        cbValue->setInsertPolicy(QComboBox::NoInsert);
    }
}

void TfSupplementalInfo::OKClick()
{
    const QString name = GetName();
    if (name.isEmpty()) {
        ShowMessage(TSupplementalInfoTexts::NoName());
        return;
    }
    // An entry may keep its own name. With Dose and Height present and Dose opened, Dose and
    // Weight are accepted and Height is refused. A new entry opens with an empty name, so every
    // present name is refused.
    if (name != FOpenedName && FPresentNames.contains(name)) {
        ShowMessage(TSupplementalInfoTexts::NamePresent());
        return;
    }
    // The caller reads the value after the dialog has closed, when the restriction is already
    // lifted. The choice is therefore read first and put back as free text, which the later
    // hideEvent leaves alone.
    const QString value = GetValue();
    MakeValueFree();
    cbValue->setEditText(value);
    SetModalResult(mrOK);
}

void TfSupplementalInfo::reject()
{
    MakeValueFree();
    TCachedForm::reject();
}
