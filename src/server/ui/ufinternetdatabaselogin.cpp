/*
 * Asks for an e-mail address and password, logs on to the records server and closes with OK only
 * when that succeeds. Callers reach it through the registered service, whose Execute borrows the
 * cached dialog, runs it and reads the two boxes back. Because the dialog is used again, each
 * showing clears the password and takes the address from the options. LoginClick makes the call
 * while the dialog is still open, so a failed log-on leaves the user there to try again. The link
 * label leads to the records site's sign-in page.
 */
#include "ufinternetdatabaselogin.h"

#include "MainWindowHandOuts.h"
#include "SXCom.h"
#include "ServiceRegistry.h"
#include "personaldetailsfile.h"
#include "processmessageinpopup.h"
#include "sxurl.h"
#include "uSerixServerMessages.h"
#include "ushowmessageandurl.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace
{
constexpr int LoginHelpPage = 4488;
constexpr qint32 LoginVersion = 2;

class TInternetDatabaseLogin : public Ifinternetdatabaselogin
{
public:
    // Both texts are written back after a cancel too, so the caller must look at the result before
    // using them. After an exception they are left as they were.
    int Execute(QWidget* owner, QString& email, QString& password) override
    {
        Tfinternetdatabaselogin* dialog = Tfinternetdatabaselogin::GetCachedInstance();
        int result = mrCancel;
        try {
            CentreOnOwner(*dialog, owner);
            result = dialog->exec();
            // The boxes are read before the dialog goes back to the cache, where another caller
            // could take it.
            email = dialog->GetEmail();
            password = dialog->GetPassword();
        } catch (...) {
            dialog->HideAndRelease();
            throw;
        }
        dialog->HideAndRelease();
        // Narrows the answer to two values: whatever isn't mrOK is reported as mrCancel.
        return result == mrOK ? mrOK : mrCancel;
    }
};
} // namespace

QString RecordsSiteSignInUrl()
{
    QString site = ProgramOptions().GetRecordsSiteAddress();
    if (site.isEmpty()) {
        // The address the channel really talks to is preferred; the option serves when there is no
        // locator or no channel.
        QString address = ProgramOptions().Getwebserviceurl();
        if (ISerixServerServiceLocator* locator = GetService<ISerixServerServiceLocator>())
            if (ISerixServerChannel* channel = locator->GetChannel())
                address = channel->GetTargetUrl();
        site =
            QUrl(address)
                .adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo)
                .toString();
    }
    // A site set with a closing slash would otherwise give two slashes before the page name.
    while (site.endsWith(QLatin1Char('/')))
        site.chop(1);
    return site + QStringLiteral("/signin.aspx");
}

// The widgets are created with the form as parent, which owns them, and are placed by the layouts
// further down.
Tfinternetdatabaselogin::Tfinternetdatabaselogin()
    : Label1(new QLabel(QStringLiteral("Email Address"), this)), edtemail(new QLineEdit(this)),
      Label2(new QLabel(QStringLiteral("Password"), this)), edtpassword(new QLineEdit(this)),
      Label3(new QLabel(
          QStringLiteral("If you do not have an account, click here to register on the Serix records site."),
          this)),
      Login(new QPushButton(QStringLiteral("Login"), this)),
      bcancel(new QPushButton(QStringLiteral("Cancel"), this)), bhelp(CreateHelpButton(this))
{
    setWindowTitle(QStringLiteral("Login"));
    SetHelpUrl(HelpPageLink(LoginHelpPage));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSize(8);
    setFont(tahoma);

    edtpassword->setEchoMode(QLineEdit::Password);
    Label3->setWordWrap(true);
    StyleAsLink(*Label3);
    Label3->installEventFilter(this);
    // Enter in either box presses Login.
    Login->setDefault(true);
    Login->setAutoDefault(true);
    for (QPushButton* button : {Login, bcancel})
        button->setFixedSize(75, 25);
    bhelp->setFixedSize(65, 25);

    auto* form = new QVBoxLayout(this);
    form->setContentsMargins(16, 16, 25, 19);
    form->setSpacing(8);
    form->addWidget(Label1);
    form->addWidget(edtemail);
    form->addSpacing(8);
    form->addWidget(Label2);
    form->addWidget(edtpassword);
    form->addSpacing(4);
    form->addWidget(Label3);
    form->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(4, 0, 0, 0);
    buttons->setSpacing(6);
    buttons->addWidget(Login);
    buttons->addWidget(bcancel);
    buttons->addStretch(1);
    buttons->addWidget(bhelp);
    form->addLayout(buttons);
    resize(346, 228);
    setMinimumSize(346, 228);

    // The button doesn't close the dialog by itself; LoginClick sets the result when the log-on
    // has succeeded.
    connect(Login, &QPushButton::clicked, this, &Tfinternetdatabaselogin::LoginClick);
    connect(bcancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
}

QString Tfinternetdatabaselogin::GetEmail() const
{
    return edtemail->text();
}

QString Tfinternetdatabaselogin::GetPassword() const
{
    return edtpassword->text();
}

void Tfinternetdatabaselogin::showEvent(QShowEvent* event)
{
    TVornForm::showEvent(event);
    FormShow();
}

// Runs on every showing, since the constructor runs only once for a cached dialog. Focus goes to
// the first box still to be filled: the address if none is stored, else the password.
void Tfinternetdatabaselogin::FormShow()
{
    SetHelpUrl(HelpPageLink(LoginHelpPage));
    edtpassword->clear();
    edtemail->setText(ProgramOptions().GetUserEmail());
    if (edtemail->text().isEmpty())
        edtemail->setFocus();
    else
        edtpassword->setFocus();
}

// A label has no click signal, so a left button release over it opens the page and is consumed.
bool Tfinternetdatabaselogin::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Label3 && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        OpenWebUrl(RecordsSiteSignInUrl());
        return true;
    }
    return TVornForm::eventFilter(watched, event);
}

void Tfinternetdatabaselogin::LoginClick()
{
    // Stored before the attempt, so the address is offered again at the next showing even if the
    // log-on fails or the dialog is then cancelled.
    ProgramOptions().SetUserEmail(edtemail->text());
    auto processor = std::make_shared<TProcessMessageInPopup>();
    const QString email = edtemail->text();
    const QString password = edtpassword->text();
    ISerixServerServiceLocator* locator = GetService<ISerixServerServiceLocator>();
    ISerixServerAsyncCalls* runs = GetService<ISerixServerAsyncCalls>();
    bool succeeded = false;
    // Both services are needed for a call. If either is absent, the user is told through the same
    // popup processor, and the code below treats it as a failed log-on.
    if (!locator || !runs) {
        processor->ProcessMessage(TNoServerClient::Title(), TNoServerClient::Text(), QString());
    } else {
        std::unique_ptr<ISerixServerAsyncCall> run =
            runs->Create(processor, std::make_shared<TServiceAuthenticationProxy>(),
                         std::make_shared<TCallLogin>(email, password, LoginVersion), locator->GetChannel(),
                         locator->GetMessage());
        run->Execute(this);
        // Read straight after Execute, so this relies on the run being over when Execute returns.
        succeeded = run->GetSucceeded();
    }
    if (succeeded) {
        SetMainHint(QStringLiteral("Login Successful"));
        SetModalResult(mrOK);
    } else {
        // Drops the current log-in information. No modal result is set, which keeps the dialog
        // open with both boxes as typed.
        SetCurrentLoginInfo(nullptr);
    }
}

// Must run before anyone looks up the log-in service, as the class itself is hidden in this
// source.
void RegisterInternetDatabaseLogin()
{
    Services().Register<Ifinternetdatabaselogin>(std::make_shared<TInternetDatabaseLogin>());
}
