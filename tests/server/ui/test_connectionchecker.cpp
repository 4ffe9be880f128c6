/*
 * Runs the connection checker's five steps against a real server and a canned peer, and breaks one
 * step at a time. Start writes the addresses into a settings file, loads them as the program's
 * options and then builds the client. A check is a click in the window, after which the visible
 * status labels count the steps passed and the recorded message box tells the result. The options
 * and the opened store are shared by the whole process, so TearDown resets them.
 */
#include "answering.h"
#include "cannedhttppeer.h"
#include "modalwindows.h"
#include "serverclientfixture.h"

#include "FormCaching.h"
#include "MRUSettings.h"
#include "MainForm.h"
#include "personaldetailsfile.h"
#include "ufSerixServerConnectionChecker.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace
{
// Port 0 lets the system pick a free port. The listening socket closes on return, so nothing is
// expected to answer at the address and a connection fails quickly instead of waiting for a
// timeout.
QString DeadUrl(const QString& path = QString())
{
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    return QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort()) + path;
}

// The failure messages name the running executable, which here is the test program, so the
// expected text is built from its real file name.
QString Program()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

// A real server and, as the maker's web site, a peer answering "/" and sending "/BIN" to a missing page.
class ConnectionChecker : public ::testing::Test
{
protected:
    // "/" lets the peer pass as a reachable host, while "/BIN" leads over a redirect to a 404. A
    // server address can thus be reachable and still not be a server.
    void SetUp() override
    {
        ASSERT_TRUE(FServer.Error().isEmpty()) << FServer.Error().toStdString();
        FPeer.Route("/", 200, {}, "<p>the maker</p>");
        FPeer.Route("/BIN", 302, "Location: /missing\r\n");
        FPeer.Route("/missing", 404, {}, "gone");
    }
    // The client goes first, while the store and the options it was built under are still in
    // place.
    void TearDown() override
    {
        FClient.reset();
        OpenProgramStore(nullptr);
        SetHelpSiteAddress(QString());
        SetPersonalDetailsFileName(QString());
    }
    // The order is fixed: the values are written before the store is opened, LoadProgramOptions
    // reads them from it, and the client is created last. Without a public site its key is left
    // unwritten.
    void Start(const QString& serverAddress, const QString& publicSite = QString())
    {
        auto store = std::make_unique<TProgramInformation>(FDir.filePath(QStringLiteral("settings.ini")));
        const QString internet = QStringLiteral("Options\\Internet");
        store->WriteString(internet, QStringLiteral("helpsiteaddress"), FPeer.BaseUrl());
        store->WriteString(internet, QStringLiteral("webserviceurl"), serverAddress);
        if (!publicSite.isEmpty())
            store->WriteString(internet, QStringLiteral("internettestsiteaddress"), publicSite);
        OpenProgramStore(std::move(store));
        LoadProgramOptions();
        FClient = std::make_unique<TClientFixture>(FServer);
    }
    // Runs a check in the cached window; the texts of the status labels shown.
    QStringList Check()
    {
        auto* form = TVornForm::GetCachedInstance<TfSerixServerConnectionChecker>();
        form->show();
        QTest::mouseClick(form->bcheck, Qt::LeftButton);
        QStringList shown;
        for (const QLabel* label : form->lstatus)
            if (label->isVisible())
                shown << label->text();
        FOperation = form->lcurrentoperation->text();
        form->HideAndRelease();
        return shown;
    }

    TSerixServerProcess FServer;
    TCannedHttpPeer FPeer;
    QTemporaryDir FDir;
    std::unique_ptr<TClientFixture> FClient;
    // Answers the message boxes and keeps their texts; a box waiting for a user would otherwise
    // hold up the click that runs the check.
    TAnsweringBoxes FBoxes;
    QString FOperation;
};

TEST_F(ConnectionChecker, AllFiveStepsPassAndAWrongPasswordIsStillAnAnswer)
{
    Start(FServer.BinUrl());
    TMainForm main(std::make_shared<TMRUSettings>(FDir.filePath(QStringLiteral("mru.ini"))));
    // The last step needs an answer from the server, not a log-on, so it passes although the
    // password is wrong.
    main.SetLogOnDetails(FServer.Options().Email, QStringLiteral("not the password"));

    // Filled from inside the window's callback and compared after it has closed. They are captured
    // by reference and so must be declared out here.
    QStringList shown;
    QString before, tab;
    bool bcheckDefault = false;
    // Registered before Execute, which does not return until the window closes. The callback does
    // all the clicking and must end with Cancel, or the test would hang in Execute.
    WhenOpen<TfSerixServerConnectionChecker>([&](TfSerixServerConnectionChecker* form) {
        EXPECT_EQ(form->windowTitle(), "Connection Checker");
        EXPECT_EQ(form->GetHelpUrl(), HelpPageLink(4855));
        tab = form->pcstatus->tabText(0);
        before = form->lcurrentoperation->text();
        bcheckDefault = form->bcheck->isDefault();
        for (const QLabel* label : form->lstatus)
            EXPECT_FALSE(label->isVisible());
        QTest::mouseClick(form->bcheck, Qt::LeftButton);
        for (const QLabel* label : form->lstatus)
            if (label->isVisible())
                shown << label->text();
        FOperation = form->lcurrentoperation->text();
        QTest::mouseClick(form->lserverurl, Qt::LeftButton);
        QTest::mouseClick(form->lservertest, Qt::LeftButton);
        form->bcancel->click();
    });
    EXPECT_EQ(TSerixServerConnectionChecker().Execute(&main), mrCancel);

    EXPECT_EQ(tab, "Status");
    EXPECT_EQ(before, "Please click on \"Check Connection\" to begin");
    EXPECT_TRUE(bcheckDefault);
    EXPECT_EQ(shown,
              (QStringList{"Successfully connected to the internet (at 127.0.0.1)",
                           "Successfully connected to 127.0.0.1", "Successfully connected to Serix Server",
                           "Successfully sent and received a simple message to the Serix Server",
                           "Successfully sent and received an encrypted message to the Serix Server"}));
    const QString passed = QStringLiteral("All tests passed, you should be able to access the Serix Server");
    EXPECT_EQ(FOperation, passed);
    EXPECT_EQ(FBoxes.texts, QStringList{passed});
    // In the order of the two clicks: the link on lserverurl, then the one on lservertest.
    EXPECT_EQ(
        FClient->Opened,
        (QStringList{HelpPageLink(4647), FPeer.BaseUrl() + QStringLiteral("/serix_server_test_cgi.aspx")}));
    // Both exchanges reached the server, the log-on one over the binary target.
    EXPECT_TRUE(FServer.LogContains(QStringLiteral("responding")));
    EXPECT_TRUE(FServer.LogContains(QStringLiteral("login")));
}

// The server itself can be reached, but the public site is dead. The first step fails, so no label
// shows, and the operation label still names the step that was running.
TEST_F(ConnectionChecker, WithoutTheInternetOnlyTheFirstFailureShows)
{
    Start(FServer.BinUrl(), DeadUrl(QStringLiteral("/")));
    EXPECT_EQ(Check(), QStringList());
    EXPECT_EQ(FOperation, "Checking internet connection ...");
    EXPECT_EQ(
        FBoxes.texts,
        QStringList{QStringLiteral("This program can't connect to 127.0.0.1. This probably means that this "
                                   "program has been specifically disallowed access to the internet by "
                                   "your firewall or that you do not have internet connection\r\n\r\n"
                                   "Please check that you can connect to the internet and check that this "
                                   "program (") +
                    Program() + QStringLiteral(") is allowed internet access in your firewall.")});
}

TEST_F(ConnectionChecker, AServerAddressRedirectedToAMissingPageFailsTheThirdStep)
{
    Start(FPeer.BaseUrl() + QStringLiteral("/BIN"));
    // Two labels: the peer answers as a host, so the first two steps pass, and the third ends at
    // the 404 behind the redirect.
    EXPECT_EQ(Check().size(), 2);
    ASSERT_EQ(FBoxes.texts.size(), 1);
    const QString text = FBoxes.texts[0];
    EXPECT_TRUE(text.startsWith("This program can't connect to the Serix Server at all. "))
        << text.toStdString();
    EXPECT_TRUE(
        text.contains("\r\n\r\nPlease click the \"Serix Server Test\" link on the Connection Checker"));
    EXPECT_TRUE(text.endsWith(QStringLiteral("Please check that this program (") + Program() +
                              QStringLiteral(") is allowed internet access to ") + FPeer.BaseUrl() +
                              QStringLiteral(" in your firewall.")))
        << text.toStdString();
}

TEST_F(ConnectionChecker, ADeadSoapTargetFailsTheFourthStep)
{
    Start(FServer.BinUrl());
    // Changed after Start, which creates the client and its channels. The binary target still
    // works, so three steps pass before the simple SOAP message fails.
    FClient->SoapChannel.SetTargetUrl(DeadUrl(QStringLiteral("/SOAP")));
    EXPECT_EQ(Check().size(), 3);
    ASSERT_EQ(FBoxes.texts.size(), 1);
    EXPECT_EQ(
        FBoxes.texts[0],
        QStringLiteral("This program can't send a simple message to the Serix Server. This probably means "
                       "that your firewall is disallowing SOAP access\r\n\r\nPlease check that this "
                       "program (") +
            Program() + QStringLiteral(") is allowed SOAP access (Simple Object Access Protocol)."));
    // A second run starts with every label hidden again.
    FClient->SoapChannel.SetTargetUrl(FServer.SoapUrl());
    EXPECT_EQ(Check().size(), 5);
}
} // namespace
