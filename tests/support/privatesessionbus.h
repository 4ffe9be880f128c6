#pragma once
// A private session bus for tests: a dbus-daemon of its own on a socket in a temporary folder, with a
// folder of services it starts on demand. The program looks the session bus up once, so there is one
// per test process, made on first use and stopped when the application object goes.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <csignal>
#include <sys/prctl.h>

class TPrivateSessionBus
{
public:
    TPrivateSessionBus()
    {
        if (!FDir.isValid()) {
            FError = QStringLiteral("no temporary folder");
            return;
        }
        QDir(FDir.path()).mkdir(QStringLiteral("services"));
        FAddress = QStringLiteral("unix:path=") + FDir.filePath(QStringLiteral("bus"));
        QFile config(FDir.filePath(QStringLiteral("session.conf")));
        if (!config.open(QIODevice::WriteOnly)) {
            FError = QStringLiteral("no configuration");
            return;
        }
        config.write(
            QStringLiteral(
                "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                "<busconfig>\n"
                "  <type>session</type>\n"
                "  <listen>%1</listen>\n"
                "  <servicedir>%2</servicedir>\n"
                "  <policy context=\"default\">\n"
                "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                "    <allow eavesdrop=\"true\"/>\n"
                "    <allow own=\"*\"/>\n"
                "  </policy>\n"
                "</busconfig>\n")
                .arg(FAddress, ServiceFolder())
                .toUtf8());
        config.close();
        // Set before the daemon starts, so that the services it starts find it too.
        qputenv("DBUS_SESSION_BUS_ADDRESS", FAddress.toUtf8());
        FProcess.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        FProcess.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--nofork"), QStringLiteral("--config-file=") + config.fileName(),
                        QStringLiteral("--print-address=1")});
        QElapsedTimer timer;
        timer.start();
        while (!FProcess.canReadLine() && FProcess.state() != QProcess::NotRunning && timer.elapsed() < 10000)
            FProcess.waitForReadyRead(200);
        if (!FProcess.canReadLine())
            FError = QStringLiteral("dbus-daemon did not start: ") +
                     QString::fromLocal8Bit(FProcess.readAllStandardError());
    }
    ~TPrivateSessionBus()
    {
        if (FProcess.state() != QProcess::NotRunning) {
            FProcess.terminate();
            if (!FProcess.waitForFinished(5000))
                FProcess.kill();
            FProcess.waitForFinished(2000);
        }
    }

    // Empty when the bus runs.
    const QString& Error() const { return FError; }
    const QString& Address() const { return FAddress; }
    // Where a test installs a service for activation ("<name>.service").
    QString ServiceFolder() const { return FDir.filePath(QStringLiteral("services")); }

private:
    QTemporaryDir FDir;
    QString FAddress;
    QString FError;
    QProcess FProcess;
};

inline TPrivateSessionBus*& PrivateSessionBusInstance()
{
    static TPrivateSessionBus* bus = nullptr;
    return bus;
}

inline TPrivateSessionBus& PrivateSessionBus()
{
    TPrivateSessionBus*& bus = PrivateSessionBusInstance();
    if (!bus) {
        bus = new TPrivateSessionBus;
        qAddPostRoutine([] {
            delete PrivateSessionBusInstance();
            PrivateSessionBusInstance() = nullptr;
        });
    }
    return *bus;
}
