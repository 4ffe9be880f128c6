#include "uEnterComments.h"

#include "Strings.h"
#include "sxmessagebox.h"
#include "uspirometryrecord.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

const QString PersonalDetailsMessage =
    QStringLiteral("The comment contains personal details for the patient (the patient's name or ID). Please "
                   "reword the comment without these details");

TValidationResult CombineValidation(TValidationResult a, TValidationResult b)
{
    if (a == vrRefuse || b == vrRefuse)
        return vrRefuse;
    if (a == vrAccept && b == vrAccept)
        return vrAccept;
    return vrWarn;
}

TValidationResult ValidatePersonalDetails(const TSpirometryRecordContainer* record, const QString& text,
                                          QString& message)
{
    if (!record || record->GetRecordReadOnly()->TextHasNoIdentifiers(text))
        return vrAccept;
    message = AppendWithSeparator(message, PersonalDetailsMessage, QStringLiteral("\r\n\r\n"));
    return vrRefuse;
}

TEnterComments::TEnterComments(QWidget* parent) : TVornForm(parent)
{
    setObjectName(QStringLiteral("EnterComments"));
    setWindowTitle(QStringLiteral("Enter Comments"));
    resize(480, 360);

    gbComments = new QGroupBox(QStringLiteral("Comments"), this);
    gbComments->setObjectName(QStringLiteral("gbComments"));
    lblName = new QLabel(QStringLiteral("Name: (Title, First Name, Middle Initials, Last Name)"), gbComments);
    edtName = new QLineEdit(gbComments);
    edtName->setObjectName(QStringLiteral("edtName"));
    lblName->setBuddy(edtName);
    lblComments = new QLabel(QStringLiteral("Comments"), gbComments);
    lblComments->setObjectName(QStringLiteral("lblComments"));
    mComments = new QPlainTextEdit(gbComments);
    mComments->setObjectName(QStringLiteral("mComments"));
    lblComments->setBuddy(mComments);

    auto* group = new QVBoxLayout(gbComments);
    group->addWidget(lblName);
    group->addWidget(edtName);
    FExtras = new QVBoxLayout;
    group->addLayout(FExtras);
    group->addWidget(lblComments);
    group->addWidget(mComments, 1);

    btnOk = new QPushButton(QStringLiteral("&Ok"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnHelp = CreateHelpButton(this);
    connect(btnOk, &QPushButton::clicked, this, &TEnterComments::OKBtnClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnHelp);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(gbComments, 1);
    layout->addLayout(buttons);
}

TValidationResult TEnterComments::Validate(QString& message)
{
    const TValidationResult name = ValidateName(message);
    return CombineValidation(name, ValidateComment(message));
}

TValidationResult TEnterComments::ValidateName(QString& message)
{
    if (!GetUserName().isEmpty())
        return vrAccept;
    message =
        AppendWithSeparator(message, QStringLiteral("Please enter your name"), QStringLiteral("\r\n\r\n"));
    return vrRefuse;
}

TValidationResult TEnterComments::ValidateComment(QString& message)
{
    if (!GetComment().isEmpty())
        return vrAccept;
    message =
        AppendWithSeparator(message, QStringLiteral("Please enter a comment"), QStringLiteral("\r\n\r\n"));
    return vrRefuse;
}

void TEnterComments::Setup(const QString& caption, const QString& memoLabel, const QString& userName)
{
    setWindowTitle(caption);
    lblComments->setText(memoLabel);
    edtName->setText(userName);
}

QString TEnterComments::GetComment() const
{
    return mComments->toPlainText();
}

void TEnterComments::SetComment(const QString& text)
{
    mComments->setPlainText(text);
}

QString TEnterComments::GetUserName() const
{
    return edtName->text();
}

void TEnterComments::OKBtnClick()
{
    QString message;
    switch (Validate(message)) {
    case vrRefuse:
        ShowMessage(message);
        return;
    case vrWarn:
        if (MessageBoxWithAppTitle(message + QStringLiteral("\r\n\r\n") +
                                       QStringLiteral("Do you wish to save anyway?"),
                                   MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        break;
    case vrAccept:
        break;
    }
    SetModalResult(mrOK);
}

void TEnterComments::showEvent(QShowEvent* event)
{
    TVornForm::showEvent(event);
    mComments->setFocus();
}
