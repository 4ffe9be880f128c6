/*
 * Runs five connection checks in a fixed order and shows a line for each one passed, stopping at
 * the first failure with advice for that step. Check drives the run: for each step number it shows
 * StepText, calls RunStep, then shows StatusText, or FailureText once the run has ended, so these
 * four must agree on what a number means. The first three steps are plain web requests; the last
 * two send messages through the channels of the service locator. The form comes from a cache and
 * is used again, so its status is reset on each showing as well as at the start of each run.
 */
#include "ufSerixServerConnectionChecker.h"

#include "MainForm.h"
#include "SXCom.h"
#include "SerixServerChannels.h"
#include "ServiceRegistry.h"
#include "personaldetailsfile.h"
#include "sxmessagebox.h"
#include "sxurl.h"
#include "uSerixServerMessages.h"
#include "ushowmessageandurl.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>

namespace
{
constexpr int CheckerHelpPage = 4855;
constexpr int ServerUrlHelpPage = 4647;
constexpr qint32 LoginTestVersion = 2;
const QString Breaks = QStringLiteral("\r\n\r\n");

// Gives the host alone for use in messages. An address written without a scheme gives an empty
// text, because QUrl then reads the whole of it as a path.
QString HostOf(const QString& url)
{
    return QUrl(url).host();
}

// The name with its extension but without its folder, so that the user can find the program in the
// firewall's list.
QString ProgramFileName()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

// Lets a path that begins with a slash be appended without doubling it: "site//" becomes "site".
// An empty text stays empty.
QString WithoutTrailingSlashes(QString site)
{
    while (site.endsWith(QLatin1Char('/')))
        site.chop(1);
    return site;
}

// The time-out of the binary channel the program talks through.
int ChannelTimeOut()
{
    // Falls through to the default when there is no locator, when it has no channel, or when the
    // channel is of another class, since dynamic_cast gives null for the last two.
    if (ISerixServerServiceLocator* locator = GetService<ISerixServerServiceLocator>())
        if (auto* channel = dynamic_cast<TSerixServerHTTPChannel*>(locator->GetChannel()))
            return channel->GetTimeOut();
    return TSerixServerHTTPChannel::DefaultTimeOut;
}

// Text shown while a step runs. Steps count from 0, and the default branch serves step 4, the
// last; a new step needs a case here, in StatusText, in FailureText and in RunStep, and a larger
// lstatus array.
QString StepText(int step)
{
    switch (step) {
    case 0:
        return QStringLiteral("Checking internet connection ...");
    case 1:
        return QStringLiteral("Checking access to ") + HostOf(TfSerixServerConnectionChecker::MakersSite()) +
               QStringLiteral(" ...");
    case 2:
        return QStringLiteral("Checking access to Serix Server ...");
    case 3:
        return QStringLiteral("Checking sending a simple message to the Serix Server ...");
    default:
        return QStringLiteral("Checking sending an encrypted message to the Serix Server ...");
    }
}

// Text of the line that stays on the page once a step has passed. The hosts are read from the
// settings at the time of the call, through the same functions that RunStep takes its addresses
// from.
QString StatusText(int step)
{
    switch (step) {
    case 0:
        return QStringLiteral("Successfully connected to the internet (at ") +
               HostOf(TfSerixServerConnectionChecker::PublicTestSite()) + QLatin1Char(')');
    case 1:
        return QStringLiteral("Successfully connected to ") +
               HostOf(TfSerixServerConnectionChecker::MakersSite());
    case 2:
        return QStringLiteral("Successfully connected to Serix Server");
    case 3:
        return QStringLiteral("Successfully sent and received a simple message to the Serix Server");
    default:
        return QStringLiteral("Successfully sent and received an encrypted message to the Serix Server");
    }
}

// Advice for the one step that failed. Each text can take the earlier steps as passed, because
// Check stops at the first failure: step 1 blames the firewall for one site, since step 0 has
// already shown that the internet can be reached.
QString FailureText(int step)
{
    const QString program = ProgramFileName();
    switch (step) {
    case 0:
        return QStringLiteral("This program can't connect to ") +
               HostOf(TfSerixServerConnectionChecker::PublicTestSite()) +
               QStringLiteral(
                   ". This probably means that this program has been specifically disallowed access "
                   "to the internet by your firewall or that you do not have internet connection") +
               Breaks +
               QStringLiteral(
                   "Please check that you can connect to the internet and check that this program (") +
               program + QStringLiteral(") is allowed internet access in your firewall.");
    case 1: {
        const QString host = HostOf(TfSerixServerConnectionChecker::MakersSite());
        return QStringLiteral("This program can't connect to ") + host +
               QStringLiteral(
                   ". This probably means that your firewall is disallowing access to our website.") +
               Breaks + QStringLiteral("Please check that this program (") + program +
               QStringLiteral(") is allowed internet access to ") + host +
               QStringLiteral(" in your firewall.");
    }
    case 2: {
        // Drops the last four characters of the address, so one ending in "server.cgi" is shown
        // ending in "server". The minimum is needed because chopped must not be asked for more
        // than the text holds: an address of three characters gives an empty text.
        const QString address = ProgramOptions().Getwebserviceurl().chopped(
            std::min<qsizetype>(4, ProgramOptions().Getwebserviceurl().size()));
        return QStringLiteral(
                   "This program can't connect to the Serix Server at all. This probably means that "
                   "your firewall is disallowing access to CGI programs, that the Serix server is "
                   "not working, or that the \"URL of the Serix Server\" is wrong in the options.") +
               Breaks +
               QStringLiteral(
                   "Please click the \"Serix Server Test\" link on the Connection Checker to see if "
                   "the Serix Server is working.") +
               Breaks +
               QStringLiteral("Please click on \"URL of the Serix Server\" link on the Connection Checker to "
                              "make sure that it is set correctly in the options.") +
               Breaks + QStringLiteral("Please check that this program (") + program +
               QStringLiteral(") is allowed internet access to ") + address +
               QStringLiteral(" in your firewall.");
    }
    case 3:
        return QStringLiteral(
                   "This program can't send a simple message to the Serix Server. This probably means "
                   "that your firewall is disallowing SOAP access") +
               Breaks + QStringLiteral("Please check that this program (") + program +
               QStringLiteral(") is allowed SOAP access (Simple Object Access Protocol).");
    default:
        return QStringLiteral(
                   "This program can't send an encypted message to the Serix Server. This probably "
                   "means that your firewall is disallowing \"application/binary\" content. Serix "
                   "needs to encrypt data for data protection reasons.") +
               Breaks + QStringLiteral("Please check that this program (") + program +
               QStringLiteral(") is allowed to send and receive \"application/binary\" content.");
    }
}

QString AllPassedText()
{
    return QStringLiteral("All tests passed, you should be able to access the Serix Server");
}

// Runs a call of the log-in service whose messages nobody hears.
bool RunQuietLoginServiceCall(const std::shared_ptr<ISerixServerProcessMessage>& call,
                              ISerixServerMessage* message, ISerixServerChannel* channel, QWidget* owner)
{
    // The call object is shared with the caller, who can still read the reply from it after this
    // run is gone; the log-on step relies on that. The suppressing processor leaves the checker's
    // own message as the one that reports a failure.
    TSerixServerAsyncCall run(std::make_shared<TProcessMessageSupress>(), message, channel, call,
                              std::make_shared<TServiceAuthenticationProxy>());
    run.Execute(owner);
    return run.GetSucceeded();
}
} // namespace

// Builds the controls at fixed positions, which suits a window that can't be resized. All are
// children of the form or of its tab page, so Qt deletes them with it.
TfSerixServerConnectionChecker::TfSerixServerConnectionChecker()
{
    setWindowTitle(QStringLiteral("Connection Checker"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(457, 297);
    SetHelpUrl(HelpPageLink(CheckerHelpPage));

    pcstatus = new QTabWidget(this);
    pcstatus->setGeometry(8, 8, 441, 209);
    tsstatus = new QWidget;
    pcstatus->addTab(tsstatus, QStringLiteral("Status"));
    lcurrentoperation = new QLabel(tsstatus);
    lcurrentoperation->setGeometry(8, 8, 421, 32);
    lcurrentoperation->setWordWrap(true);
    // Plain text keeps Qt from reading a host name taken from the settings as markup.
    lcurrentoperation->setTextFormat(Qt::PlainText);
    QFont bold = lcurrentoperation->font();
    bold.setBold(true);
    lcurrentoperation->setFont(bold);
    for (int i = 0; i < int(lstatus.size()); ++i) {
        lstatus[size_t(i)] = new QLabel(tsstatus);
        lstatus[size_t(i)]->setObjectName(QStringLiteral("lstatus%1").arg(i + 1));
        lstatus[size_t(i)]->setTextFormat(Qt::PlainText);
        // One line for each step, 24 pixels apart: step 0 is at 48 and step 4 at 144, which ends
        // at 162 and so fits on the page.
        lstatus[size_t(i)]->setGeometry(8, 48 + 24 * i, 421, 18);
    }

    lserverurl = new QLabel(QStringLiteral("URL of the Serix Server"), this);
    lserverurl->setGeometry(8, 225, 200, 16);
    lservertest = new QLabel(QStringLiteral("Serix Server Test"), this);
    lservertest->setGeometry(240, 225, 209, 16);
    lservertest->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (QLabel* link : {lserverurl, lservertest}) {
        StyleAsLink(*link);
        // A QLabel has no clicked signal, so the form watches the mouse events of both labels in
        // eventFilter.
        link->installEventFilter(this);
    }

    bcheck = new QPushButton(QStringLiteral("Check Connection"), this);
    bcheck->setGeometry(8, 262, 121, 25);
    bcheck->setDefault(true);
    bcancel = new QPushButton(QStringLiteral("Cancel"), this);
    bcancel->setGeometry(293, 262, 75, 25);
    bhelp = CreateHelpButton(this);
    bhelp->setGeometry(374, 262, 75, 25);

    connect(bcheck, &QPushButton::clicked, this, [this] { Check(); });
    connect(bcancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    ResetStatus();
}

void TfSerixServerConnectionChecker::FormCreate()
{
    TVornForm::FormCreate();
    ResetStatus();
}

QString TfSerixServerConnectionChecker::PublicTestSite()
{
    const QString site = ProgramOptions().GetInternetTestSiteAddress();
    if (!site.isEmpty())
        return site;
    return QUrl(ProgramOptions().Getwebserviceurl())
        .adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo)
        .toString();
}

QString TfSerixServerConnectionChecker::MakersSite()
{
    return ProgramOptions().GetHelpSiteAddress();
}

// Waits in a local event loop, so the caller gets a plain yes or no while network events are still
// handled. Any network error, a time-out, or a final status other than 200 gives false; even 204
// counts as a failure.
bool TfSerixServerConnectionChecker::GetAnswersOK(const QString& url, int timeOutMs)
{
    if (!IsWebUrl(url))
        return false;
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(url)};
    // Redirects are followed from http to https but not from https back to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(timeOutMs);
    QNetworkReply* reply = manager.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The transfer time-out restarts with every byte; this bounds the whole exchange.
    QTimer limit;
    limit.setSingleShot(true);
    // Aborting makes the reply emit finished, which ends the loop below, and leaves an error set,
    // so a time-out comes out as false.
    QObject::connect(&limit, &QTimer::timeout, reply, &QNetworkReply::abort);
    limit.start(timeOutMs);
    // A reply that has already finished will not emit the signal again, and waiting for it would
    // then last until the timer's limit. User input is held back so that no click can start
    // something else during the wait.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    const bool ok = reply->error() == QNetworkReply::NoError &&
                    reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200;
    // The manager is the reply's parent and lives on this stack frame, so the reply is deleted
    // here, after its error and status have been read.
    delete reply;
    return ok;
}

// Hides the result lines but keeps their texts; Check sets a line's text again before showing it.
void TfSerixServerConnectionChecker::ResetStatus()
{
    for (QLabel* label : lstatus)
        label->hide();
    lcurrentoperation->setText(QStringLiteral("Please click on \"Check Connection\" to begin"));
}

void TfSerixServerConnectionChecker::showEvent(QShowEvent* event)
{
    TVornForm::showEvent(event);
    CentreOnOwner(*this, MainForm());
    ResetStatus();
}

// Repaints at once and lets pending events through, because a step then keeps the thread busy and
// the new text might not appear until it ended.
void TfSerixServerConnectionChecker::Progress(const QString& text)
{
    lcurrentoperation->setText(text);
    lcurrentoperation->repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Turns a step number into its test. Standard exceptions count as a failed step, so Check can
// still restore the cursor and the button and show the advice.
bool TfSerixServerConnectionChecker::RunStep(int step)
{
    try {
        switch (step) {
        case 0:
            return GetAnswersOK(PublicTestSite(), ChannelTimeOut());
        case 1:
            return GetAnswersOK(MakersSite(), ChannelTimeOut());
        case 2:
            return GetAnswersOK(ProgramOptions().Getwebserviceurl(), ChannelTimeOut());
        case 3: {
            // Goes through the SOAP message and channel, while the last step uses the locator's
            // ordinary ones. Success of the call itself is what counts here.
            ISerixServerServiceLocator* locator = GetService<ISerixServerServiceLocator>();
            return locator &&
                   RunQuietLoginServiceCall(std::make_shared<TCallCheckServerOnline>(),
                                            locator->GetSOAPMessage(), locator->GetSOAPChannel(), this);
        }
        default: {
            ISerixServerServiceLocator* locator = GetService<ISerixServerServiceLocator>();
            if (!locator)
                return false;
            // Without a main window the test is sent with an empty e-mail address and password;
            // since any reply passes, it can still succeed.
            const TMainForm* main = MainForm();
            auto call = std::make_shared<TCallLoginTest>(main ? main->GetLogOnEmail() : QString(),
                                                         main ? main->GetLogOnPassword() : QString(),
                                                         LoginTestVersion);
            RunQuietLoginServiceCall(call, locator->GetMessage(), locator->GetChannel(), this);
            // A refused log-on is an answer too.
            return call->GetReplied();
        }
        }
    } catch (const std::exception&) {
        return false;
    }
}

// FRunning refuses a second run while one is under way, which could otherwise begin from events
// handled during a step. Returns false for such a refused run as well as for a failed one.
bool TfSerixServerConnectionChecker::Check()
{
    if (FRunning)
        return false;
    FRunning = true;
    ResetStatus();
    bcheck->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // -1 means that no step has failed. If step 2 fails, the lines of steps 0 and 1 stay visible
    // and the heading still names the check that was being made.
    int failed = -1;
    for (int step = 0; step < int(lstatus.size()); ++step) {
        Progress(StepText(step));
        if (!RunStep(step)) {
            failed = step;
            break;
        }
        lstatus[size_t(step)]->setText(StatusText(step));
        lstatus[size_t(step)]->show();
    }
    // Cursor, button and flag are put back before any message is shown, so that the user doesn't
    // read it under a wait cursor.
    QApplication::restoreOverrideCursor();
    bcheck->setEnabled(true);
    FRunning = false;
    if (failed >= 0) {
        ShowMessage(FailureText(failed));
        return false;
    }
    lcurrentoperation->setText(AllPassedText());
    ShowMessage(AllPassedText());
    return true;
}

// Treats the release of the left button over a link label as a click and consumes it; everything
// else goes on to the base class.
bool TfSerixServerConnectionChecker::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == lserverurl || watched == lservertest) && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == lserverurl)
            OpenWebUrl(HelpPageLink(ServerUrlHelpPage));
        else
            OpenWebUrl(WithoutTrailingSlashes(MakersSite()) + QStringLiteral("/serix_server_test_cgi.aspx"));
        return true;
    }
    return TVornForm::eventFilter(watched, event);
}

// Gives the form back to the cache on both ways out, and passes an exception on after doing so.
// The result is mrCancel unless the form ends with another one.
int ShowConnectionChecker()
{
    auto* form = TVornForm::GetCachedInstance<TfSerixServerConnectionChecker>();
    int result = mrCancel;
    try {
        result = form->exec();
    } catch (...) {
        form->HideAndRelease();
        throw;
    }
    form->HideAndRelease();
    return result;
}

// The owner is not used: showEvent centres the form on the main window.
int TSerixServerConnectionChecker::Execute(QWidget*)
{
    return ShowConnectionChecker();
}
