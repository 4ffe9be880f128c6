#pragma once
// The "Login" dialog: the user's e-mail address and password, logged on over the binary channel when
// Login is pressed; OK only after a successful log-on.

#include "uvornform.h"

class QLabel;
class QLineEdit;
class QPushButton;

// The records site's sign-in page: the setting, else the scheme, host and port of the server address.
QString RecordsSiteSignInUrl();

class Tfinternetdatabaselogin : public TVornForm
{
    Q_OBJECT
public:
    Tfinternetdatabaselogin();
    static Tfinternetdatabaselogin* GetCachedInstance()
    {
        return TVornForm::GetCachedInstance<Tfinternetdatabaselogin>();
    }

    QString GetEmail() const;
    QString GetPassword() const;

    QLabel* Label1;
    QLineEdit* edtemail;
    QLabel* Label2;
    QLineEdit* edtpassword;
    QLabel* Label3;
    QPushButton* Login;
    QPushButton* bcancel;
    QPushButton* bhelp;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    void LoginClick();
};

// The dialog as the shell's log-on command runs it.
void RegisterInternetDatabaseLogin();
