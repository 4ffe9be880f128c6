#pragma once
// The real records server for tests: `serixserver serve` on 127.0.0.1 port 0 over a temporary SQLite
// file and settings file, with a test account made through `user add --password-stdin`. Stopped when
// the object goes. Clients of the server find its address in BaseUrl(), BinUrl() and SoapUrl().
// With SX_TEST_DATABASE=postgres (the suites' second run) each server has a database of its own in the
// PostgreSQL test cluster instead of the SQLite file.

#include "pgtestcluster.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <QVariantList>
#include <csignal>
#include <memory>
#include <sys/prctl.h>

inline bool ServersOnPostgres()
{
    return qgetenv("SX_TEST_DATABASE") == "postgres";
}

struct TSerixServerOptions {
    int IdleSeconds = 1800;
    // The account made before the server starts; none when the e-mail address is empty.
    QString Email = QStringLiteral("clinician@centre-a.example");
    QString Password = QStringLiteral("Peak flow 7");
    QString Centre = QStringLiteral("Centre A");
    QString Roles = QStringLiteral("clinician");
    // Settings file lines added before the start ("login-message=...").
    QStringList SettingsLines;
};

class TSerixServerProcess
{
public:
    static QString Program() { return QStringLiteral(SX_BINARY_DIR "/src/app/serixserver"); }

    explicit TSerixServerProcess(TSerixServerOptions options = {}) : FOptions(std::move(options))
    {
        if (ServersOnPostgres())
            FPostgres = std::make_unique<pgtest::TDatabase>(QStringLiteral("template0"));
        if (!FDir.isValid()) {
            FError = QStringLiteral("no temporary folder");
            return;
        }
        if (!FOptions.SettingsLines.isEmpty()) {
            QFile settings(SettingsFile());
            if (settings.open(QIODevice::WriteOnly))
                settings.write(("[General]\n" + FOptions.SettingsLines.join('\n') + '\n').toUtf8());
        }
        if (!FOptions.Email.isEmpty() &&
            AddUser(FOptions.Email, FOptions.Password, FOptions.Centre, FOptions.Roles) != 0) {
            FError = QStringLiteral("user add failed: ") + FLastOutput;
            return;
        }
        Start();
    }
    ~TSerixServerProcess() { Stop(); }
    TSerixServerProcess(const TSerixServerProcess&) = delete;
    TSerixServerProcess& operator=(const TSerixServerProcess&) = delete;

    // Empty when the server runs.
    const QString& Error() const { return FError; }
    quint16 Port() const { return FPort; }
    QString BaseUrl() const { return FBaseUrl; }
    QString BinUrl() const { return FBaseUrl + QStringLiteral("/BIN"); }
    QString SoapUrl() const { return FBaseUrl + QStringLiteral("/SOAP"); }
    QByteArray BasePath() const { return "/cgi-bin/serixserver.exe"; }
    QString DatabaseFile() const { return FDir.filePath(QStringLiteral("serixserver.sqlite")); }
    // What --database names: the SQLite file or the PostgreSQL database.
    QString Database() const
    {
        return FPostgres ? QStringLiteral("postgresql://postgres@/%1?host=%2")
                               .arg(FPostgres->GetName(),
                                    QString::fromUtf8(QUrl::toPercentEncoding(pgtest::SocketFolder())))
                         : DatabaseFile();
    }
    // A connection of the test's own to the server's database (the caller removes it).
    QSqlDatabase OpenDatabase(const QString& connection) const
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(
            FPostgres ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"), connection);
        if (FPostgres) {
            db.setHostName(pgtest::SocketFolder());
            db.setDatabaseName(FPostgres->GetName());
            db.setUserName(QStringLiteral("postgres"));
        } else {
            db.setDatabaseName(DatabaseFile());
        }
        db.open();
        return db;
    }
    // The first column of each row a query of the database gives.
    QVariantList QueryColumn(const QString& sql) const
    {
        QVariantList values;
        {
            QSqlDatabase db = OpenDatabase(QStringLiteral("column"));
            QSqlQuery query(sql, db);
            while (query.next())
                values << query.value(0);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("column"));
        return values;
    }
    // Empties the database of a stopped server, as if it were new.
    void ResetDatabase()
    {
        if (!FPostgres) {
            for (const QString& suffix : {"", "-wal", "-shm"})
                QFile::remove(DatabaseFile() + suffix);
            return;
        }
        {
            QSqlDatabase db = OpenDatabase(QStringLiteral("reset"));
            QSqlQuery(db).exec(QStringLiteral("DROP SCHEMA public CASCADE"));
            QSqlQuery(db).exec(QStringLiteral("CREATE SCHEMA public"));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("reset"));
    }
    bool OnPostgres() const { return FPostgres != nullptr; }
    QString SettingsFile() const { return FDir.filePath(QStringLiteral("serixserver.ini")); }
    QString Folder() const { return FDir.path(); }
    const TSerixServerOptions& Options() const { return FOptions; }
    // What the server wrote to standard error so far (its request log, kept in a file so that a busy
    // server never waits on a full pipe).
    QString Log() const
    {
        QFile file(LogFile());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    QString LogFile() const { return FDir.filePath(QStringLiteral("serixserver.log")); }
    // The log line of a request may land just after its reply: waits up to the time-out for the text.
    bool LogContains(const QString& text, int timeoutMs = 5000) const
    {
        QElapsedTimer timer;
        timer.start();
        while (!Log().contains(text)) {
            if (timer.elapsed() > timeoutMs)
                return false;
            QThread::msleep(20);
        }
        return true;
    }

    // Runs `serixserver --settings ... --database ... ARGS` with the input; returns its exit status
    // (-1 when it did not end within 30 s). Its output is in LastOutput().
    int Run(const QStringList& args, const QByteArray& input = QByteArray())
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(Program(), QStringList{QStringLiteral("--settings"), SettingsFile(),
                                             QStringLiteral("--database"), Database()} +
                                     args);
        if (!process.waitForStarted(10000))
            return -1;
        process.write(input);
        process.closeWriteChannel();
        if (!process.waitForFinished(30000)) {
            process.kill();
            process.waitForFinished(5000);
            return -1;
        }
        FLastOutput = QString::fromUtf8(process.readAll());
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
    const QString& LastOutput() const { return FLastOutput; }

    // Few iterations keep the tests quick.
    int AddUser(const QString& email, const QString& password, const QString& centre,
                const QString& roles = QStringLiteral("clinician"))
    {
        return Run({QStringLiteral("user"), QStringLiteral("add"), email, QStringLiteral("--centre"), centre,
                    QStringLiteral("--roles"), roles, QStringLiteral("--password-stdin"),
                    QStringLiteral("--iterations"), QStringLiteral("1000")},
                   (password + '\n').toUtf8());
    }

    // Starts (again) on a new port; waits at most 15 s for the first line.
    bool Start(const QStringList& extraArgs = {})
    {
        Stop();
        FError.clear();
        FProcess = std::make_unique<QProcess>();
        FProcess->setStandardErrorFile(LogFile(), QIODevice::Append);
        // A test that dies takes its server with it.
        FProcess->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        FProcess->start(
            Program(), QStringList{QStringLiteral("--settings"), SettingsFile(), QStringLiteral("--database"),
                                   Database(), QStringLiteral("serve"), QStringLiteral("--listen"),
                                   QStringLiteral("127.0.0.1"), QStringLiteral("--port"), QStringLiteral("0"),
                                   QStringLiteral("--idle"), QString::number(FOptions.IdleSeconds),
                                   QStringLiteral("--ready-file"), FDir.filePath(QStringLiteral("ready"))} +
                           extraArgs);
        if (!FProcess->waitForStarted(10000)) {
            FError = QStringLiteral("serixserver did not start");
            return false;
        }
        QElapsedTimer timer;
        timer.start();
        QByteArray out;
        while (!out.contains('\n') && timer.elapsed() < 15000 && FProcess->state() == QProcess::Running) {
            FProcess->waitForReadyRead(100);
            out += FProcess->readAllStandardOutput();
        }
        const QRegularExpressionMatch match =
            QRegularExpression(
                QStringLiteral("^serixserver listening on (https?://127\\.0\\.0\\.1:(\\d+)\\S*)\n"))
                .match(QString::fromUtf8(out));
        if (!match.hasMatch()) {
            FProcess->waitForFinished(1000);
            FError = QStringLiteral("serixserver said: ") + QString::fromUtf8(out) + Log();
            Stop();
            return false;
        }
        FBaseUrl = match.captured(1);
        FPort = quint16(match.captured(2).toUInt());
        return true;
    }

    // Asks the server to stop (SIGTERM), kills it after 5 s.
    void Stop()
    {
        if (!FProcess)
            return;
        if (FProcess->state() != QProcess::NotRunning) {
            FProcess->terminate();
            if (!FProcess->waitForFinished(5000)) {
                FProcess->kill();
                FProcess->waitForFinished(5000);
            }
        }
        FProcess.reset();
        FPort = 0;
    }

private:
    std::unique_ptr<pgtest::TDatabase> FPostgres;
    TSerixServerOptions FOptions;
    QTemporaryDir FDir;
    std::unique_ptr<QProcess> FProcess;
    QString FError;
    QString FBaseUrl;
    quint16 FPort = 0;
    QString FLastOutput;
};
