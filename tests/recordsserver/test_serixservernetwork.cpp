// Several instances on one database, the refusal of a network address without TLS, and the local server
// that the start command sets up from SXutil's records-server address.

#include "serverrecords.h"

#include <QProcess>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
// Runs real server processes on one shared database, and runs the local-setup command in a
// throwaway home directory. The instance tests log on and save through one process and look
// through another, or start three processes together and then read the schema table directly. The
// setup tests go through TLocalSetup, where SetAddress writes the settings file before Run pipes
// in the answers and keeps the exit code and both output streams. A second Run on the same object
// meets whatever the first left in its home. FreePort releases the port as it returns, so the
// number is free but not reserved.
quint16 FreePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// The answer is read by position: 0 is the success flag and 2 the record id. EXPECT is used
// because gtest's ASSERT macros cannot stand in a function that returns a value.
qint32 SaveRecord(const TSerixRawClient& client, qint32 patient)
{
    const TSerixValues outs = client.Serix("saveserialspirometryrecord",
                                           {TSerixValue::Binary(ServerRecordUpload({.PatientId = patient}))});
    EXPECT_TRUE(outs.at(0).AsBoolean());
    return outs.at(2).AsInteger();
}

TEST(SerixServerInstances, TwoInstancesOnOneDatabaseShareSessionsAndIds)
{
    TSerixServerProcess first;
    ASSERT_TRUE(first.Error().isEmpty()) << first.Error().toStdString();
    TSerixServerOptions none;
    none.Email.clear();
    TSerixServerProcess second(none);
    ASSERT_TRUE(second.Start({"--database", first.Database()})) << second.Error().toStdString();

    // Logged on through the first, the same client id searches through the second.
    const TAccount account = LogOn(first, first.Options().Email, first.Options().Password);
    // This client takes its port from the second server but its client id from the logon at the
    // first, so the session has to be found in the shared database.
    const TSerixRawClient other(second.Port(), second.BasePath(), account.Client.ClientId);
    const TSerixValues found = other.Serix("searchbycurrentuser");
    EXPECT_TRUE(found.at(0).AsBoolean());

    // Records saved through both get ids of their own.
    QList<qint32> ids;
    // The saves alternate between the servers, so ids handed out by both are interleaved: six
    // records in three rounds.
    for (int i = 0; i < 3; ++i) {
        ids << SaveRecord(account.Client, -1);
        ids << SaveRecord(other, -1);
    }
    // adjacent_find sees only equal neighbours, so the sort has to come first. It also puts the
    // smallest id in front, where one comparison with 0 covers the whole list.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
    EXPECT_GT(ids.front(), 0);
    const TSerixValues mine = other.Serix("searchbycurrentuser");
    EXPECT_EQ(static_cast<const tserixopenfiles*>(mine.at(1).AsObject())->Count(), 6);
}

TEST(SerixServerInstances, InstancesStartingTogetherMakeTheSchemaOnce)
{
    TSerixServerOptions none;
    none.Email.clear();
    TSerixServerProcess server(none);
    // The processes below must meet a database that has no schema yet, so the fixture's own server
    // is stopped before the reset.
    server.Stop();
    server.ResetDatabase();
    std::vector<std::unique_ptr<QProcess>> starting;
    for (int i = 0; i < 3; ++i) {
        auto process = std::make_unique<QProcess>();
        // With the streams merged, the listening line is found whichever of the two it is written
        // to.
        process->setProcessChannelMode(QProcess::MergedChannels);
        // Port 0 lets the system pick a port for the process, so the three cannot collide. They
        // are all started before one is waited for, which lets their schema steps overlap.
        process->start(TSerixServerProcess::Program(), {"--settings", server.SettingsFile(), "--database",
                                                        server.Database(), "serve", "--port", "0"});
        starting.push_back(std::move(process));
    }
    for (auto& process : starting) {
        QByteArray out;
        // Up to 150 waits of 100 ms give a silent process about 15 seconds before the expectation
        // below fails.
        for (int i = 0; i < 150 && !out.contains("listening on"); ++i) {
            process->waitForReadyRead(100);
            out += process->readAll();
        }
        EXPECT_TRUE(out.contains("serixserver listening on")) << out.toStdString();
        process->terminate();
        process->waitForFinished(5000);
    }
    {
        // The connection and its query live in this block because Qt wants both gone before
        // removeDatabase is called on the name.
        QSqlDatabase db = server.OpenDatabase("versions");
        QSqlQuery query("SELECT version, COUNT(*) FROM schemaversion GROUP BY version ORDER BY version", db);
        QList<std::pair<int, int>> versions;
        while (query.next())
            versions << std::make_pair(query.value(0).toInt(), query.value(1).toInt());
        // One row for version 1 and one for version 2. Had two instances recorded the first
        // version, its pair would read {1, 2}.
        EXPECT_EQ(versions, (QList<std::pair<int, int>>{{1, 1}, {2, 1}}));
    }
    QSqlDatabase::removeDatabase("versions");
}

// serixserver local-setup with a home of its own; SXutil's settings name the address.
struct TLocalSetup {
    QTemporaryDir Home;
    // Stays -1 when Run gives up early on a first call: a failed ASSERT leaves only Run, and the
    // calling test goes on.
    int Status = -1;
    QString Out;
    QString Err;

    void SetAddress(const QString& url)
    {
        QDir().mkpath(Home.filePath("config/SERIX"));
        QFile ini(Home.filePath("config/SERIX/SXutil.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[SOFTWARE]\nSERIX\\Options\\Internet\\webserviceurl=" + url.toUtf8() + "\n");
    }
    void Run(const QByteArray& input)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // These three variables point the program at the temporary home. XDG_CONFIG_HOME has to
        // match the config folder that SetAddress writes to.
        environment.insert("HOME", Home.path());
        environment.insert("XDG_CONFIG_HOME", Home.filePath("config"));
        environment.insert("XDG_DATA_HOME", Home.filePath("data"));
        process.setProcessEnvironment(environment);
        process.start(TSerixServerProcess::Program(), {"local-setup"});
        ASSERT_TRUE(process.waitForStarted(10000));
        process.write(input);
        // Closing the channel gives the program an end of input, so a question without an answer
        // cannot wait for more.
        process.closeWriteChannel();
        ASSERT_TRUE(process.waitForFinished(60000));
        Status = process.exitCode();
        Out = QString::fromUtf8(process.readAllStandardOutput());
        Err = QString::fromUtf8(process.readAllStandardError());
    }
};

TEST(SerixServerLocalSetup, MakesTheAccountOnceAndGivesTheServeOptions)
{
    TLocalSetup setup;
    const quint16 port = FreePort();
    setup.SetAddress(QStringLiteral("http://127.0.0.1:%1/cgi-bin/serixserver.exe/BIN").arg(port));
    // The answers are the e-mail address, the password and the password again.
    setup.Run("anne@clinic.example\nPeak 7\nPeak 7\n");
    ASSERT_EQ(setup.Status, 0) << setup.Err.toStdString();
    // The options are the address taken apart: host, port and path, with the closing /BIN left out
    // of the base.
    const QString options =
        QStringLiteral("--listen 127.0.0.1 --port %1 --base /cgi-bin/serixserver.exe\n").arg(port);
    EXPECT_EQ(setup.Out, options);
    EXPECT_TRUE(setup.Err.contains("account 1 was made")) << setup.Err.toStdString();
    EXPECT_FALSE(setup.Err.contains("Peak 7"));
    const QString database = setup.Home.filePath("data/SERIX/serixserver/serixserver.sqlite");
    EXPECT_TRUE(QFile::exists(database));

    // The second time nothing is asked.
    setup.Run("");
    EXPECT_EQ(setup.Status, 0) << setup.Err.toStdString();
    EXPECT_EQ(setup.Out, options);
    EXPECT_EQ(setup.Err, "");

    // The account logs on to the server started with those options.
    TSerixServerOptions none;
    none.Email.clear();
    TSerixServerProcess server(none);
    ASSERT_TRUE(server.Start({"--database", database})) << server.Error().toStdString();
    EXPECT_TRUE(
        TSerixRawClient(server.Port(), server.BasePath()).Login("anne@clinic.example", "Peak 7").first);
}

TEST(SerixServerLocalSetup, RefusesWhatIsNotALocalServerOrAnAnswerWithoutAnAccount)
{
    struct Case {
        QString address;
        QByteArray input;
        int status;
    };
    // Keeps listening until the test ends, so its port is still occupied when the third case runs.
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress::LocalHost, 0));
    // Status 3 stands for an address that is not a local server, 4 for a port where something
    // answers, and 1 for answers that make no account, here two different passwords or no input.
    const std::vector<Case> cases = {
        {"https://records.clinic.example/cgi-bin/serixserver.exe/BIN", "", 3},
        {"http://192.0.2.7:8099/cgi-bin/serixserver.exe/BIN", "", 3},
        // Something answers there already: it is used as it is.
        {QStringLiteral("http://127.0.0.1:%1/cgi-bin/serixserver.exe/BIN").arg(taken.serverPort()), "", 4},
        {QStringLiteral("http://127.0.0.1:%1/cgi-bin/serixserver.exe/BIN").arg(FreePort()),
         "anne@clinic.example\nPeak 7\nPeak 8\n", 1},
        {QStringLiteral("http://127.0.0.1:%1/cgi-bin/serixserver.exe/BIN").arg(FreePort()), "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address.toStdString() + " " + c.input.toStdString());
        // A new home for the case, so an account or settings file from an earlier one cannot
        // change the result.
        TLocalSetup setup;
        setup.SetAddress(c.address);
        setup.Run(c.input);
        EXPECT_EQ(setup.Status, c.status) << setup.Err.toStdString();
        // Standard output carries the serve options on success, so a refusal has to leave it
        // empty.
        EXPECT_EQ(setup.Out, "");
    }
}
} // namespace
