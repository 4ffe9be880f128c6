#pragma once
// The main window's start-up with the records server: 50 ms after its first show, one idle update, the
// channels configured and the log-on command run; and the log-on command itself.

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class QWidget;

// The question after a log-on when local backups wait for the records server.
QString LocalBackupsQuestion();

// "Lo&g On to the Serix Server": the "Login" dialog (which logs on itself) from the server client; the
// e-mail address and password typed are given back whatever the answer. After OK, when the backup
// folder holds ".seb" files, one question; Yes runs the upload of local backups. A build without the
// server client acts as a cancelled log-on. True when the dialog answered OK.
bool RunServerLogOnCommand(QWidget* owner, QString& email, QString& password);

// Watches the window for its first show and then, 50 ms later and once, runs the three steps in order.
class TAfterShow : public QObject
{
    Q_OBJECT
public:
    struct TSteps {
        std::function<void()> IdleUpdate;
        std::function<void()> ConfigureServerChannels;
        std::function<void()> LogOn;
    };

    TAfterShow(QObject* window, TSteps steps);

    QTimer* taftershow() { return &FTimer; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void aftershow();

    TSteps FSteps;
    QTimer FTimer;
};
