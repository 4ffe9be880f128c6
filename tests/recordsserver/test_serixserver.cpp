// The records server as a real process: log-on, sessions, accounts, the HTTP targets and pages.
#include "serixrawclient.h"
#include "serixserverprocess.h"
#include "serverrecords.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace
{

// One server process serves all the tests of this suite, so a test here must not stop it or change
// its first account. Tests keep apart by taking their own clients, and with them their own
// sessions.
class SerixServer : public ::testing::Test
{
protected:
    // Runs once, before the first test. The two settings lines come back in the reply to a
    // successful log-on, where the first test looks for them.
    static void SetUpTestSuite()
    {
        TSerixServerOptions options;
        options.SettingsLines = {QStringLiteral("login-message=Welcome to the test server."),
                                 QStringLiteral("login-url=https://serix.invalid/news")};
        Server = new TSerixServerProcess(options);
    }
    static void TearDownTestSuite()
    {
        delete Server;
        Server = nullptr;
    }
    // A failed start cannot be seen from the suite's set-up alone, so it is checked here and fails
    // each test with the server's own message.
    void SetUp() override { ASSERT_TRUE(Server->Error().isEmpty()) << Server->Error().toStdString(); }

    // Each call makes a new client, which has no session until it logs on itself.
    static TSerixRawClient Client() { return TSerixRawClient(Server->Port(), Server->BasePath()); }
    static const TSerixServerOptions& Options() { return Server->Options(); }

    static TSerixServerProcess* Server;
};
TSerixServerProcess* SerixServer::Server = nullptr;

// A call of the records service that needs a live session: the fault class it raised, or "ok".
QString SessionCall(const TSerixRawClient& client)
{
    // A fault arrives as an exception. Joining its class name and message lets a test check both
    // with one comparison, as in "ESessionNotFound: Session not found."
    try {
        client.Serix("searchbycurrentuser");
        return QStringLiteral("ok");
    } catch (const Exception& error) {
        return error.ClassName() + ": " + error.Message();
    }
}

// A wrong password, a missing one and an unknown address must all give the same message, so the
// reply does not tell which accounts exist. The version case uses the right address and password,
// so only the version can be what refuses it.
TEST_F(SerixServer, LogOnRightWrongUnknownAndOtherVersion)
{
    struct Case {
        QString email;
        QString password;
        qint32 version;
        bool result;
        QString message;
    };
    const QString wrong = QStringLiteral("The e-mail address or the password is not right.");
    // The upper-case row shows that the case of the address does not matter at log-on. The row
    // with quotes must be treated as plain text and end as an unknown address.
    const Case cases[] = {
        {Options().Email, Options().Password, 2, true, QStringLiteral("Welcome to the test server.")},
        {Options().Email.toUpper(), Options().Password, 2, true,
         QStringLiteral("Welcome to the test server.")},
        {Options().Email, Options().Password + "x", 2, false, wrong},
        {Options().Email, QString(), 2, false, wrong},
        {QStringLiteral("nobody@centre-a.example"), Options().Password, 2, false, wrong},
        {QStringLiteral("o'brien\"@x.example' OR '1'='1"), Options().Password, 2, false, wrong},
        {Options().Email, Options().Password, 3, false,
         QStringLiteral("This version of Serix is not supported by this server.")},
    };
    // A new client for each row, so a session from an earlier success cannot be mistaken for one
    // granted by a refused log-on.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.email.toStdString() + " " + std::to_string(c.version));
        const TSerixRawClient client = Client();
        const auto [result, info] = client.Login(c.email, c.password, c.version);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(info.messageforuser, c.message);
        if (c.result) {
            EXPECT_EQ(info.sessionid.size(), 32);
            EXPECT_GT(info.userid.toInt(), 0);
            EXPECT_EQ(info.roles, "clinician");
            EXPECT_EQ(info.urlforuser, "https://serix.invalid/news");
            EXPECT_EQ(SessionCall(client), "ok");
        } else {
            // A refusal must leave nothing behind: no ids in the reply, and no session that a
            // later call could use.
            EXPECT_TRUE(info.sessionid.isEmpty());
            EXPECT_TRUE(info.userid.isEmpty());
            EXPECT_EQ(SessionCall(client), "ESessionNotFound: Session not found.");
        }
    }
    // The log names operations and accounts, never addresses, passwords or payloads.
    EXPECT_TRUE(Server->LogContains(" servicelogin___login account 1 ok\n")) << Server->Log().toStdString();
    // Read after all the rows have run, so it covers refused attempts as well. The search ignores
    // case because one row sent the address in capitals.
    const QString log = Server->Log();
    EXPECT_FALSE(log.contains("centre-a.example", Qt::CaseInsensitive));
    EXPECT_FALSE(log.contains("o'brien"));
}

// A session belongs to a client id. The steps go from no id and an unknown id, through both ways
// of ending a session, to one session reached over two formats.
TEST_F(SerixServer, ClientIdsAndTheEndsOfASession)
{
    // No client id: not authenticated; an unknown one: no session.
    const TSerixRawClient anonymous(Server->Port(), Server->BasePath(), QUuid());
    EXPECT_EQ(SessionCall(anonymous), "enotauthenticated: Not logged in.");
    EXPECT_EQ(SessionCall(Client()), "ESessionNotFound: Session not found.");
    // The service of log-on needs none.
    EXPECT_EQ(anonymous.Call("servicelogin", "responding").at(0).AsAnsiString(),
              "The Serix Server is responding.");
    EXPECT_TRUE(anonymous.Call("servicelogin", "checkdatabase").at(0).AsBoolean());
    // A log-on without a client id has nothing to bind.
    const auto [bound, info] = anonymous.Login(Options().Email, Options().Password);
    EXPECT_FALSE(bound);
    EXPECT_EQ(info.messageforuser, "The request carries no client id.");

    for (const char* end : {"logout", "quit"}) {
        SCOPED_TRACE(end);
        const TSerixRawClient client = Client();
        ASSERT_TRUE(client.Login(Options().Email, Options().Password).first);
        // Shows that the session was live, so that the fault after the operation can only come
        // from the operation. The operations belong to different services: quit to serviceserix,
        // logout to servicelogin. The name is wrapped before comparing because == on two char
        // pointers would compare addresses.
        EXPECT_EQ(SessionCall(client), "ok");
        // The one-way operations are answered 200 with an empty body.
        const TRawHttpReply reply = client.Post(
            QLatin1String(end) == QLatin1String("quit") ? "serviceserix" : "servicelogin", end, {});
        EXPECT_EQ(reply.Status, 200);
        EXPECT_TRUE(reply.Body.isEmpty());
        EXPECT_EQ(SessionCall(client), "ESessionNotFound: Session not found.");
    }
    // quit never stops the server.
    EXPECT_EQ(Client().Call("servicelogin", "responding").at(0).AsAnsiString(),
              "The Serix Server is responding.");

    // A client id logged on over BIN reaches its session over SOAP too.
    const TSerixRawClient client = Client();
    ASSERT_TRUE(client.Login(Options().Email, Options().Password).first);
    EXPECT_TRUE(client.Call("serviceserix", "searchbycurrentuser", {}, TSerixFormat::Soap).at(0).AsBoolean());
}

// Sends stored bytes instead of encoding a request, so an error that the encoder and decoder share
// cannot cancel itself out. Both operations work without a session, which is why a fixed request
// can be replayed against a new server. Replies are compared byte for byte, so even a change of
// white space fails.
TEST_F(SerixServer, GoldenRequestBytesGetTheGoldenReplies)
{
    for (const char* name : {"servicelogin___checkdatabase", "servicelogin___responding"}) {
        SCOPED_TRACE(name);
        QFile request(QStringLiteral(SX_FIXTURES_DIR "/wire/%1.request.xml").arg(name));
        QFile reply(QStringLiteral(SX_FIXTURES_DIR "/wire/%1.reply.xml").arg(name));
        ASSERT_TRUE(request.open(QIODevice::ReadOnly));
        ASSERT_TRUE(reply.open(QIODevice::ReadOnly));
        const TRawHttpReply answer =
            RawHttpPost(Server->Port(), Server->BasePath() + "/BIN", "application/binary", request.readAll());
        EXPECT_EQ(answer.Status, 200);
        EXPECT_EQ(answer.Header("Content-Type"), "application/binary");
        EXPECT_EQ(answer.Body, reply.readAll());
    }
}

// A GET on a service target gives a page, while a POST to the same target is a call. Only the last
// segment is matched without regard to case: an unknown segment, an extra one in between or
// another program name gives 404.
TEST_F(SerixServer, PagesTargetsAndWhatIsNotThere)
{
    struct Case {
        QByteArray path;
        int status;
        QByteArray holds;
    };
    const Case cases[] = {
        {"/", 200, "Serix Server"},
        {Server->BasePath() + "/BIN", 200, "Serix Server"},
        {Server->BasePath() + "/Bin", 200, "Serix Server"},
        {Server->BasePath() + "/SOAP", 200, "Serix Server"},
        {"/signin.aspx", 200, "serixserver user add"},
        {"/cgi-bin/other.exe/BIN", 404, ""},
        {Server->BasePath() + "/XML", 404, ""},
        {Server->BasePath() + "/a/BIN", 404, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const TRawHttpReply reply = RawHttpGet(Server->Port(), c.path);
        EXPECT_EQ(reply.Status, c.status);
        // An empty text is contained in every body, so the 404 rows check the status alone.
        EXPECT_TRUE(reply.Body.contains(c.holds));
    }
    // The last segment in any case reaches the service.
    const TRawHttpReply reply =
        RawHttpPost(Server->Port(), Server->BasePath() + "/sOaP", "text/xml; charset=utf-8",
                    EncodeSerixRequest(SerixOperation("servicelogin", "responding"), QUuid(), {}));
    EXPECT_EQ(reply.Status, 200);
    EXPECT_TRUE(reply.Body.contains("The Serix Server is responding."));
}

TEST_F(SerixServer, WhatDoesNotDecodeIsAFaultAndTheNextRequestIsServed)
{
    // A request the server accepts. Most rows below alter it, or send it under the wrong content
    // type, so each fails for one known reason.
    const QByteArray responding =
        EncodeSerixRequest(SerixOperation("servicelogin", "responding"), QUuid(), {});
    struct Case {
        const char* name;
        QByteArray target;
        QByteArray contentType;
        QByteArray body;
        QByteArray fault;
    };
    // The garbage row gives its length, 13, because the text starts with a zero byte that would
    // otherwise end it. The unknown operation is made on a copy, since replace changes the array
    // it is called on. The doctype row cuts the good request at its soap element, so that only one
    // XML declaration remains.
    const Case cases[] = {
        {"garbage", "/BIN", "application/binary", QByteArray("\x00\xff garbage <<", 13),
         "Invalid serix message: "},
        {"empty", "/BIN", "application/binary", QByteArray(), "Invalid serix message: "},
        {"html", "/SOAP", "text/xml", "<HTML lang=\"en\"><body>hello</body></html>",
         "Invalid serix message: "},
        {"unknown operation", "/BIN", "application/binary",
         QByteArray(responding).replace("responding", "shutdown"), "Invalid serix message: "},
        {"doctype", "/BIN", "application/binary",
         "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY a \"b\">]>" +
             responding.mid(responding.indexOf("<soap")),
         "Invalid serix message: "},
        {"SOAP type on BIN", "/BIN", "text/xml; charset=utf-8", responding, "content type"},
        {"BIN type on SOAP", "/SOAP", "application/binary", responding, "content type"},
        {"no type", "/BIN", "", responding, "content type"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TRawHttpReply reply =
            RawHttpPost(Server->Port(), Server->BasePath() + c.target, c.contentType, c.body);
        // Undecodable input is answered as a SOAP fault with status 500, on both targets.
        EXPECT_EQ(reply.Status, 500);
        EXPECT_TRUE(reply.Body.contains("<soap:Fault>"));
        EXPECT_TRUE(reply.Body.contains(c.fault)) << reply.Body.toStdString();
        // Asked after every bad request, so that a row which harms the server is named by the
        // trace.
        EXPECT_EQ(Client().Call("servicelogin", "responding").at(0).AsAnsiString(),
                  "The Serix Server is responding.");
    }
}

TEST_F(SerixServer, ABodyBeyondTheLargestMessageIsRefusedUnread)
{
    // Declared too long: refused on the headers alone, the body never sent.
    const QByteArray head = "POST " + Server->BasePath() +
                            "/BIN HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/binary\r\n"
                            "Content-Length: " +
                            QByteArray::number(SerixWire::MaxMessageSize + 1) + "\r\n\r\n<?xml";
    // The declared length is one byte over the limit, yet only five bytes of body follow. A server
    // that waited for the rest would have nothing to answer, so a 413 shows that the headers
    // decided it.
    const TRawHttpReply reply = RawHttpExchange(Server->Port(), head, 5000);
    EXPECT_EQ(reply.Status, 413);
    EXPECT_TRUE(Server->LogContains("HTTP 413 refused unread"));
    EXPECT_EQ(Client().Call("servicelogin", "responding").at(0).AsAnsiString(),
              "The Serix Server is responding.");
}

// Needs its own server, because the idle limit is set for the whole process.
TEST(SerixServerSessions, AnIdleSessionEnds)
{
    TSerixServerOptions options;
    options.IdleSeconds = 1;
    TSerixServerProcess server(options);
    ASSERT_TRUE(server.Error().isEmpty()) << server.Error().toStdString();
    const TSerixRawClient client(server.Port(), server.BasePath());
    ASSERT_TRUE(client.Login(server.Options().Email, server.Options().Password).first);
    // Each call renews the session.
    for (int i = 0; i < 3; ++i) {
        QThread::msleep(600);
        EXPECT_EQ(SessionCall(client), "ok");
    }
    // Longer than the limit with no call in between, so the session must be gone.
    QThread::msleep(1500);
    EXPECT_EQ(SessionCall(client), "ESessionNotFound: Session not found.");
}

// Changes and removes the first account, so it cannot share the suite's server. The server runs
// throughout, which shows that account commands take effect without a restart.
TEST(SerixServerAccounts, PasswdAndRemove)
{
    TSerixServerProcess server;
    ASSERT_TRUE(server.Error().isEmpty()) << server.Error().toStdString();
    const QString email = server.Options().Email;
    const TSerixRawClient client(server.Port(), server.BasePath());
    ASSERT_TRUE(client.Login(email, server.Options().Password).first);

    // The password is read from standard input and its line end is not part of it: the log-on
    // below succeeds with "New one 8".
    EXPECT_EQ(
        server.Run({"user", "passwd", email, "--password-stdin", "--iterations", "1000"}, "New one 8\n"), 0);
    EXPECT_FALSE(client.Login(email, server.Options().Password).first);
    EXPECT_TRUE(client.Login(email, "New one 8").first);
    // Establishes a live session, so the next step can show that removing the account ends it at
    // once and does not merely block later log-ons.
    EXPECT_EQ(SessionCall(client), "ok");

    EXPECT_EQ(server.Run({"user", "remove", email}), 0);
    EXPECT_EQ(SessionCall(client), "ESessionNotFound: Session not found.");
    EXPECT_FALSE(client.Login(email, "New one 8").first);

    struct Case {
        QStringList args;
        QByteArray input;
        QString says;
    };
    // Each command must fail and say why. A bare line end is an empty password, while no input at
    // all is a missing one, and the messages differ. The first row repeats the removal just made.
    const Case refused[] = {
        {{"user", "remove", email}, "", "no account"},
        {{"user", "passwd", "nobody@x.example", "--password-stdin"}, "p\n", "no account"},
        {{"user", "add", "other@x.example", "--password-stdin"}, "\n", "empty password"},
        {{"user", "add", "other@x.example", "--password-stdin"}, "", "no password"},
        {{"user", "add", "not-an-address", "--password-stdin"}, "p\n", "not an e-mail address"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        EXPECT_NE(server.Run(c.args, c.input), 0);
        EXPECT_TRUE(server.LastOutput().contains(c.says)) << server.LastOutput().toStdString();
    }
    ASSERT_EQ(server.AddUser("second@x.example", "Second 2", "Centre A"), 0);
    // Addresses that differ only in case are the same account. The log-on after it shows that the
    // refused command left the first password in force.
    EXPECT_NE(server.AddUser("SECOND@x.example", "Other 3", "Centre A"), 0);
    EXPECT_TRUE(server.LastOutput().contains("exists already"));
    EXPECT_TRUE(client.Login("second@x.example", "Second 2").first);
}

TEST(SerixServerFiles, SettingsAndDatabaseAreTheOwnersAloneAndANewerSchemaIsRefused)
{
    TSerixServerProcess server;
    ASSERT_TRUE(server.Error().isEmpty()) << server.Error().toStdString();
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QStringList files{server.SettingsFile()};
    // With PostgreSQL there is no database file to check.
    if (!server.OnPostgres())
        files << server.DatabaseFile();
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        // Qt reports the rights of the current user in separate bits beside those of the owner.
        // They are masked out, so what remains is owner, group and others, and any right given to
        // the last two fails the comparison.
        const auto permissions = QFileInfo(file).permissions() &
                                 ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
        EXPECT_EQ(permissions, ownerOnly);
    }
    QFile settings(server.SettingsFile());
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    const QByteArray text = settings.readAll();
    EXPECT_TRUE(text.contains("records-key=" + QByteArray::number(TSerixSecrets().RecordsKey)));
    EXPECT_TRUE(text.contains("idle=1800"));
    server.Stop();

    // A database made by a newer server is refused with a message, and left as it is.
    ASSERT_EQ(server.Run({"user", "add", "x@x.example", "--password-stdin"}, "p\n"), 0);
    {
        // The block matters: the handle must be destroyed before removeDatabase is called, or Qt
        // warns that the connection is still in use.
        QSqlDatabase database = server.OpenDatabase("newer");
        ASSERT_TRUE(database.isOpen());
        ASSERT_TRUE(QSqlQuery(database).exec("INSERT INTO schemaversion (version) VALUES (99)"));
        database.close();
    }
    QSqlDatabase::removeDatabase("newer");
    // The start must fail and report the version found in the table, 99, not just a general error.
    EXPECT_FALSE(server.Start());
    EXPECT_TRUE(server.Error().contains("schema version 99, made by a newer serixserver"))
        << server.Error().toStdString();
}

// Runs the program directly, without naming a settings file or database, so that it has to choose
// the places itself. The XDG variables point into a temporary folder, which keeps the files of
// whoever runs the test out of it.
TEST(SerixServerFiles, TheDefaultsLiveInTheUsersFolders)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcess process;
    // Starts from the full system environment and replaces two entries, since the program may need
    // the rest in order to run.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_CONFIG_HOME", home.filePath("config"));
    environment.insert("XDG_DATA_HOME", home.filePath("data"));
    process.setProcessEnvironment(environment);
    // Error output joins standard output, so the failure message for the exit code below shows
    // both.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(TSerixServerProcess::Program(),
                  {"user", "add", "anne@clinic.example", "--password-stdin", "--iterations", "1000"});
    ASSERT_TRUE(process.waitForStarted(10000));
    process.write("Secret 1\n");
    // Closing the channel sends the end of input, so the program cannot go on waiting for more.
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAll().toStdString();

    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const auto user = QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
    const QFileInfo settings(home.filePath("config/SERIX/serixserver.ini"));
    const QFileInfo database(home.filePath("data/SERIX/serixserver/serixserver.sqlite"));
    const QFileInfo folder(database.absolutePath());
    ASSERT_TRUE(settings.exists());
    ASSERT_TRUE(database.exists());
    EXPECT_EQ(settings.permissions() & ~user, ownerOnly);
    EXPECT_EQ(database.permissions() & ~user, ownerOnly);
    // A folder also needs the execute right, without which its owner could not enter it.
    EXPECT_EQ(folder.permissions() & ~user, ownerOnly | QFileDevice::ExeOwner);
}

// Listening beyond loopback requires both a certificate and a key. A refusal has to show in three
// ways: exit code and message, no ready file, and no open port.
TEST(SerixServerListen, AnAddressOutsideLoopbackIsRefused)
{
    TSerixServerOptions options;
    options.Email.clear();
    TSerixServerProcess server(options);
    // From here the object supplies only its folder and a way to run commands.
    server.Stop();
    QTcpServer probe;
    // Port 0 lets the system choose a free port. It is closed again so that the port is free for
    // the commands below.
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    const QString ready = server.Folder() + "/ready-any";
    struct Case {
        QStringList args;
        QString says;
    };
    // A certificate without its key is refused with the same message as neither.
    const std::vector<Case> cases = {
        {{}, "serixserver: refusing to listen on 0.0.0.0 without TLS (give --tls-cert and --tls-key)."},
        {{"--tls-cert", server.Folder() + "/cert.pem"},
         "serixserver: refusing to listen on 0.0.0.0 without TLS (give --tls-cert and --tls-key)."},
    };
    for (const Case& c : cases) {
        EXPECT_NE(server.Run(QStringList{"serve", "--listen", "0.0.0.0", "--port", QString::number(port),
                                         "--ready-file", ready} +
                             c.args),
                  0);
        EXPECT_TRUE(server.LastOutput().contains(c.says)) << server.LastOutput().toStdString();
        EXPECT_FALSE(QFile::exists(ready));
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, port);
        EXPECT_FALSE(probe.waitForConnected(500));
    }
}

} // namespace
