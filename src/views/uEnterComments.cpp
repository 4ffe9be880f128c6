/*
 * Provides a form for a name and a text, and the validation steps that other dialogs can share. OK
 * runs the virtual Validate, which collects messages and a result, and ConfirmValidation turns
 * these into a message, a question or a closed dialog. A derived dialog can therefore change one
 * check and keep the rest of the path. The checks append to the caller's message instead of
 * replacing it, so the user sees all complaints at once.
 */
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

// Refusal outweighs everything, and acceptance needs both sides. Accept with warn gives warn, and
// warn with refuse gives refuse. Chained calls can therefore add one check after another.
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
    // Without a record there is no patient to compare with, so the text passes and the message
    // stays untouched.
    if (!record || record->GetRecordReadOnly()->TextHasNoIdentifiers(text))
        return vrAccept;
    message = AppendWithSeparator(message, PersonalDetailsMessage, QStringLiteral("\r\n\r\n"));
    return vrRefuse;
}

void ConfirmValidation(TVornForm& dialog, TValidationResult result, const QString& message,
                       const QString& separator, const QString& question)
{
    if (result == vrRefuse) {
        ShowMessage(message);
        return;
    }
    // The question is asked only for a warning; any answer but Yes leaves the dialog open with its
    // text intact.
    if (result == vrWarn &&
        MessageBoxWithAppTitle(message + separator + question, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // Reached on acceptance or after a Yes, and the only way in this function to close the dialog.
    dialog.SetModalResult(mrOK);
}

TDialogButtons AddDialogButtons(TVornForm& dialog, QBoxLayout& row)
{
    TDialogButtons buttons;
    // Ok is left unconnected, since each dialog has its own validation; the caller has to connect
    // it. Cancel is wired below.
    buttons.Ok = new QPushButton(QStringLiteral("&Ok"), &dialog);
    buttons.Ok->setObjectName(QStringLiteral("btnOk"));
    buttons.Ok->setDefault(true);
    buttons.Cancel = new QPushButton(QStringLiteral("&Cancel"), &dialog);
    buttons.Cancel->setObjectName(QStringLiteral("btnCancel"));
    buttons.Help = dialog.CreateHelpButton(&dialog);
    QObject::connect(buttons.Cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    // The stretch pushes the buttons to the right, and anything the caller put in the row earlier
    // stays at the left.
    row.addStretch();
    row.addWidget(buttons.Ok);
    row.addWidget(buttons.Cancel);
    row.addWidget(buttons.Help);
    return buttons;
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
    // An empty layout takes no room, so the plain dialog looks complete without extras, and a
    // derived one can fill it after this constructor.
    FExtras = new QVBoxLayout;
    group->addLayout(FExtras);
    group->addWidget(lblComments);
    group->addWidget(mComments, 1);

    auto* buttons = new QHBoxLayout;
    const TDialogButtons made = AddDialogButtons(*this, *buttons);
    btnOk = made.Ok;
    btnCancel = made.Cancel;
    btnHelp = made.Help;
    connect(btnOk, &QPushButton::clicked, this, &TEnterComments::OKBtnClick);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(gbComments, 1);
    layout->addLayout(buttons);
}

TValidationResult TEnterComments::Validate(QString& message)
{
    // The name is checked in a statement of its own because the order in which C++ evaluates
    // function arguments is not fixed. This way the name's message comes before the comment's, and
    // both checks run even when the first refuses.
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

// Sets the wording and the name only; the text in the memo stays, so SetComment is a separate
// call.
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
    // Starts empty at each click, so complaints from an earlier attempt do not pile up.
    QString message;
    const TValidationResult result = Validate(message);
    ConfirmValidation(*this, result, message, QStringLiteral("\r\n\r\n"),
                      QStringLiteral("Do you wish to save anyway?"));
}

void TEnterComments::showEvent(QShowEvent* event)
{
    TVornForm::showEvent(event);
    // The focus goes to the text and not to the name, which Setup may already have filled in.
    mComments->setFocus();
}
