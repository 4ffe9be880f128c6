#pragma once
// "Connection Checker": five checks in order, from plain internet access to an enciphered log-on
// exchange with the records server, telling the user which link of the chain fails.

#include "ServerClientServices.h"
#include "uvornform.h"

#include <array>

class QLabel;
class QPushButton;
class QTabWidget;

class TfSerixServerConnectionChecker : public TVornForm
{
    Q_OBJECT
public:
    TfSerixServerConnectionChecker();
    void FormCreate() override;

    // The public page of step 1: the setting, else the scheme, host and port of the server address.
    static QString PublicTestSite();
    // The maker's web site of step 2 and of the "Serix Server Test" link.
    static QString MakersSite();
    // A plain GET, following redirects, that ends in status 200 within the time-out.
    static bool GetAnswersOK(const QString& url, int timeOutMs);

    // Runs the five steps; true when all passed.
    bool Check();

    QTabWidget* pcstatus;
    QWidget* tsstatus; // "Status"
    QLabel* lcurrentoperation;
    std::array<QLabel*, 5> lstatus;
    QLabel* lserverurl;  // "URL of the Serix Server"
    QLabel* lservertest; // "Serix Server Test"
    QPushButton* bcheck;
    QPushButton* bcancel;
    QPushButton* bhelp;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ResetStatus();
    void Progress(const QString& text);
    bool RunStep(int step);

    bool FRunning = false;
};

// Takes the checker from the form cache and shows it modally over the main window.
int ShowConnectionChecker();

// The checker in its slot; the message box's "Open Connection Checker" opens it there too.
class TSerixServerConnectionChecker : public IfSerixServerConnectionChecker
{
public:
    int Execute(QWidget* owner) override;
};
