#pragma once
// A Brevo-1 meter simulator (brevo1meter.py) on one end of a socat pseudo-terminal pair; the product
// opens the other end, AppPort(). Both processes are started here and stopped with the object.

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QThread>
#include <functional>

#ifndef SX_FIXTURES_DIR
#error "the simulator is found beside the fixtures"
#endif

class TBrevo1MeterSimulator
{
public:
    // The script is the simulator's JSON (see brevo1meter.py).
    explicit TBrevo1MeterSimulator(const QByteArray& script = "{}")
    {
        // QSerialPort locks a port by its file name, so every pair gets names of its own.
        const QString tag = QFileInfo(FDir.path()).fileName();
        FMeterEnd = FDir.filePath(QStringLiteral("meter-") + tag);
        FAppEnd = FDir.filePath(QStringLiteral("sxutil-") + tag);
        FSocat.setProgram(QStringLiteral("socat"));
        FSocat.setArguments({QStringLiteral("-d"), QStringLiteral("-d"),
                             QStringLiteral("pty,raw,echo=0,link=") + FMeterEnd,
                             QStringLiteral("pty,raw,echo=0,link=") + FAppEnd});
        FSocat.setStandardOutputFile(FDir.filePath(QStringLiteral("socat.log")));
        FSocat.setStandardErrorFile(FDir.filePath(QStringLiteral("socat.log")));
        FSocat.start();
        FStarted =
            FSocat.waitForStarted(5000) &&
            WaitFor([this] { return QFileInfo::exists(FMeterEnd) && QFileInfo::exists(FAppEnd); }, 5000);
        if (FStarted)
            FStarted = StartMeter(script);
    }

    ~TBrevo1MeterSimulator()
    {
        Stop(FMeter);
        Stop(FSocat);
    }

    TBrevo1MeterSimulator(const TBrevo1MeterSimulator&) = delete;
    TBrevo1MeterSimulator& operator=(const TBrevo1MeterSimulator&) = delete;

    // Both processes run and the meter has opened its end.
    bool IsStarted() const { return FStarted; }
    bool PairIsUp() const { return FSocat.state() == QProcess::Running; }
    QString AppPort() const { return FAppEnd; }
    QString LogText() const
    {
        QFile f(FDir.filePath(QStringLiteral("socat.log")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // A new meter with another script on the same pair; what it received so far is forgotten.
    bool Restart(const QByteArray& script)
    {
        Stop(FMeter);
        QFile::remove(LogPath());
        FStarted = StartMeter(script);
        return FStarted;
    }

    // Every byte the meter received, in order.
    QByteArray Received() const
    {
        QFile f(LogPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Runs the event loop until the meter has received at least `count` bytes.
    bool WaitForReceived(qsizetype count, int ms = 3000) const
    {
        return WaitFor([&] { return Received().size() >= count; }, ms);
    }

    // Runs the event loop (the product's port works from it) until the condition holds.
    static bool WaitFor(const std::function<bool()>& condition, int ms)
    {
        QDeadlineTimer deadline(ms);
        while (!condition()) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(2);
        }
        return true;
    }

private:
    QString LogPath() const { return FDir.filePath(QStringLiteral("received.bin")); }

    bool StartMeter(const QByteArray& script)
    {
        const QString scriptPath = FDir.filePath(QStringLiteral("script.json"));
        const QString ready = FDir.filePath(QStringLiteral("ready"));
        QFile::remove(ready);
        QFile f(scriptPath);
        if (!f.open(QIODevice::WriteOnly) || f.write(script) != script.size())
            return false;
        f.close();
        FMeter.setProgram(QStringLiteral("python3"));
        FMeter.setArguments({QStringLiteral(SX_FIXTURES_DIR "/../support/brevo1meter/brevo1meter.py"),
                             QStringLiteral("--port"), FMeterEnd, QStringLiteral("--script"), scriptPath,
                             QStringLiteral("--log"), LogPath(), QStringLiteral("--ready"), ready});
        FMeter.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        FMeter.start();
        return FMeter.waitForStarted(5000) && WaitFor([&] { return QFileInfo::exists(ready); }, 5000);
    }

    static void Stop(QProcess& process)
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(2000)) {
            process.kill();
            process.waitForFinished(2000);
        }
    }

    QTemporaryDir FDir;
    QString FMeterEnd;
    QString FAppEnd;
    QProcess FSocat;
    QProcess FMeter;
    bool FStarted = false;
};
