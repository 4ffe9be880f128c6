/*
 * Runs the login window and two server calls against a server process started for each test. The
 * window is modal, so the user's part is handed to WhenOpen before Execute is called, and a helper
 * on a timer closes the message boxes that come up meanwhile. The checks then compare the return
 * value, the values passed back and what the client fixture gathered in Hints and Opened. The
 * other tests fetch the sign-in page and pass operations to RunSerixServerCall, whose messages
 * they read from a store.
 */
#include "modalwindows.h"
#include "serixserverprocess.h"
#include "serverclientfixture.h"

#include "FormCaching.h"
#include "MainWindowHandOuts.h"
#include "SXCom.h"
#include "SerixServerChannels.h"
#include "SerixServerClient.h"
#include "ServiceRegistry.h"
#include "personaldetailsfile.h"
#include "sxurl.h"
#include "ufinternetdatabaselogin.h"
#include "userixservercallasync.h"
#include "ushowmessageandurl.h"
#include "uusermessagestoreinmemory.h"

#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace
{
// Built from the port alone, so that it can be compared with the address the program works out for
// itself.
QString SignIn(const TSerixServerProcess& server)
{
    return QStringLiteral("http://127.0.0.1:%1/signin.aspx").arg(server.Port());
}

// Closes every message box with link that opens and keeps its caption and text.
class TBoxCatcher : public QObject
{
public:
    QList<std::pair<QString, QString>> Seen;
    TBoxCatcher()
    {
        // A modal box runs its own event loop, in which this timer goes on firing, so the box can
        // be closed while the code that opened it is still waiting. Other modal windows, such as
        // the login window, fail the cast and are left alone.
        FLook.setInterval(10);
        connect(&FLook, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<Tfshowmessageandurl*>(QApplication::activeModalWidget());
            if (box && box->isVisible()) {
                // Caption and text are read before the click, since the click closes the box.
                Seen << std::pair{box->windowTitle(), box->lmessage->text()};
                box->OK->click();
            }
        });
        FLook.start();
    }

private:
    QTimer FLook;
};

} // namespace

TEST(LoginWindow, LogsOnOnlyWithTheRightPasswordAndKeepsTheAddress)
{
    TSerixServerProcess server;
    ASSERT_TRUE(server.Error().isEmpty()) << server.Error().toStdString();
    TClientFixture f(server);
    const QString email = server.Options().Email;
    Ifinternetdatabaselogin* login = GetService<Ifinternetdatabaselogin>();
    ASSERT_NE(login, nullptr);

    TBoxCatcher boxes;
    // Both flags start with the value that fails the test, so a callback that never ran cannot
    // pass unnoticed.
    bool stayedAfterRefusal = false;
    bool refusalLoggedOn = true;
    WhenOpen<Tfinternetdatabaselogin>([&](Tfinternetdatabaselogin* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Login");
        EXPECT_EQ(dialog->GetHelpUrl(), HelpPageLink(4488));
        EXPECT_EQ(dialog->focusWidget(), dialog->edtemail);
        EXPECT_EQ(dialog->edtpassword->echoMode(), QLineEdit::Password);
        QTest::mouseClick(dialog->Label3, Qt::LeftButton);
        QTest::keyClicks(dialog->edtemail, email);
        QTest::keyClicks(dialog->edtpassword, QStringLiteral("wrong"));
        dialog->Login->click();
        stayedAfterRefusal = dialog->isVisible();
        refusalLoggedOn = CurrentLoginInfo() != nullptr;
        // keyClicks adds to the text already there, so without this the wrong password would stay
        // in front of the right one.
        dialog->edtpassword->clear();
        QTest::keyClicks(dialog->edtpassword, server.Options().Password);
        dialog->Login->click();
    });
    QString typedEmail, typedPassword;
    // Execute returns 1 after a successful login and 2, further down, after cancel. The wrong
    // password ends neither: the window stays open for a second try within the same call.
    EXPECT_EQ(login->Execute(nullptr, typedEmail, typedPassword), 1);
    EXPECT_TRUE(stayedAfterRefusal);
    EXPECT_FALSE(refusalLoggedOn);
    EXPECT_EQ(boxes.Seen, (QList<std::pair<QString, QString>>{
                              {"Could not log in", "The e-mail address or the password is not right."}}));
    EXPECT_EQ(f.Hints, QStringList{"Login Successful"});
    EXPECT_EQ(f.Opened, QStringList{SignIn(server)});
    ASSERT_NE(CurrentLoginInfo(), nullptr);
    EXPECT_FALSE(CurrentLoginInfo()->sessionid.isEmpty());
    EXPECT_EQ(typedEmail, email);
    EXPECT_EQ(typedPassword, server.Options().Password);
    EXPECT_EQ(ProgramOptions().GetUserEmail(), email);

    // Opened again over a window: the address is kept, the password is not, and the password has the
    // focus. The window may go before the form cache does.
    WhenOpen<Tfinternetdatabaselogin>([&](Tfinternetdatabaselogin* dialog) {
        EXPECT_EQ(dialog->edtemail->text(), email);
        EXPECT_EQ(dialog->edtpassword->text(), "");
        EXPECT_EQ(dialog->focusWidget(), dialog->edtpassword);
        dialog->bcancel->click();
    });
    auto owner = std::make_unique<QWidget>();
    // The same variables still hold the values of the first login. Cancel has to overwrite the
    // password with an empty text, which is checked after the owner is gone.
    EXPECT_EQ(login->Execute(owner.get(), typedEmail, typedPassword), 2);
    owner.reset();
    EXPECT_EQ(typedPassword, "");
    EXPECT_EQ(boxes.Seen.size(), 1);
}

TEST(LoginWindow, TheSignInPageIsOnTheServersHost)
{
    TSerixServerProcess server;
    ASSERT_TRUE(server.Error().isEmpty()) << server.Error().toStdString();
    TClientFixture f(server);
    EXPECT_EQ(RecordsSiteSignInUrl(), SignIn(server));
    // serixserver answers the page.
    QNetworkAccessManager manager;
    QNetworkReply* reply = manager.get(QNetworkRequest(QUrl(RecordsSiteSignInUrl())));
    // The reply finishes through the event loop, which first runs in wait below, so the signal
    // cannot be missed by connecting only now.
    QSignalSpy finished(reply, &QNetworkReply::finished);
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    reply->deleteLater();
}

TEST(LoginWindow, TheShellReachesTheOperationsThroughItsSlots)
{
    TSerixServerProcess server;
    ASSERT_TRUE(server.Error().isEmpty()) << server.Error().toStdString();
    TClientFixture f(server);
    auto store = std::make_shared<TProcessUserMessagesStoreInMemory>(QStringLiteral("t"));
    // The operation is a callback that receives the calls interface, and its result decides
    // Succeeded. This call names service and format itself, while the search below leaves both to
    // their defaults.
    const TSerixServerCallOutcome online = RunSerixServerCall(
        store, [](ISerixServerCalls& calls) { return calls.CallCheckServerOnline(); }, nullptr,
        TSerixServerService::Authentication, TSerixServerFormat::SOAP);
    EXPECT_TRUE(online.Succeeded);
    ASSERT_EQ(store->GetMessages().size(), 1u);
    EXPECT_EQ(store->GetMessages()[0]->GetTitle(), "Serix Server Online");
    EXPECT_EQ(store->GetMessages()[0]->GetText(), "The Serix Server is responding.");

    // Not logged on: the search is refused by the server and reported under the search's title.
    auto refused = std::make_shared<TProcessUserMessagesStoreInMemory>(QStringLiteral("t"));
    const TSerixServerCallOutcome search = RunSerixServerCall(
        refused,
        [](ISerixServerCalls& calls) {
            return calls.CallListRecordsByCurrentUser(
                GetService<ISerixServerProxies>()->CreateTransferTSerixOpenFilesDoNothing());
        },
        nullptr);
    EXPECT_FALSE(search.Succeeded);
    // Stops the test when the store is empty, as the next line reads its first message.
    ASSERT_FALSE(refused->GetMessages().empty());
    EXPECT_EQ(refused->GetMessages()[0]->GetTitle(), "Could not search for records");
}
