// A stand-in for the records-database program on the session bus, for tests: it answers every call as
// its arguments say and writes each call into a log file.
//
//   serixdbtestservice --answer true|false|error [--error-text TEXT] --log FILE
//
// Once it owns its name it writes "ready" to standard output.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusError>
#include <QFile>
#include <QObject>

#include <cstdio>

namespace
{
class TSerixDBTestServer : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.serix.SerixDB.TSerixDBComServer")
public:
    TSerixDBTestServer(QString answer, QString errorText, QString log)
        : FAnswer(std::move(answer)), FErrorText(std::move(errorText)), FLog(std::move(log))
    {
    }

public slots:
    bool AddSerixFile(const QString& fileName) { return Answer(QStringLiteral("AddSerixFile"), fileName); }
    bool UpdateSerixFile(const QString& fileName)
    {
        return Answer(QStringLiteral("UpdateSerixFile"), fileName);
    }

private:
    // Logs before answering, so a call that gets an error is in the file too. A log that can't be
    // opened does not change the answer.
    bool Answer(const QString& method, const QString& fileName)
    {
        QFile log(FLog);
        // Appending keeps the earlier calls, one line each, such as "AddSerixFile /tmp/a.srx".
        if (log.open(QIODevice::Append))
            log.write((method + QLatin1Char(' ') + fileName + QLatin1Char('\n')).toUtf8());
        log.close();
        if (FAnswer == QLatin1String("error")) {
            // Once the error reply is sent, Qt ignores the slot's return value, so the false below
            // does not reach the caller.
            sendErrorReply(QDBusError::Failed, FErrorText);
            return false;
        }
        // Any answer word other than "true" and "error" counts as false.
        return FAnswer == QLatin1String("true");
    }

    QString FAnswer;
    QString FErrorText;
    QString FLog;
};
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    // Without this option calls are answered with true.
    const QCommandLineOption answer(QStringLiteral("answer"), QStringLiteral("true, false or error"),
                                    QStringLiteral("answer"), QStringLiteral("true"));
    const QCommandLineOption errorText(QStringLiteral("error-text"), QStringLiteral("the error's message"),
                                       QStringLiteral("text"), QStringLiteral("failed"));
    const QCommandLineOption log(QStringLiteral("log"), QStringLiteral("the call log"),
                                 QStringLiteral("file"));
    parser.addOptions({answer, errorText, log});
    parser.process(app);

    TSerixDBTestServer server(parser.value(answer), parser.value(errorText), parser.value(log));
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The object is registered before the name, so that a caller who sees the name owned also
    // finds the object. If either fails, for instance because the name is taken, the program ends
    // with 1.
    if (!bus.registerObject(QStringLiteral("/TSerixDBComServer"), &server, QDBusConnection::ExportAllSlots) ||
        !bus.registerService(QStringLiteral("org.serix.SerixDB"))) {
        std::fprintf(stderr, "serixdbtestservice: %s\n", bus.lastError().message().toLocal8Bit().constData());
        return 1;
    }
    std::printf("ready\n");
    // Output to a pipe is buffered, and the event loop that follows would otherwise hold the line
    // back from a waiting test.
    std::fflush(stdout);
    return app.exec();
}

#include "serixdbtestservice.moc"
