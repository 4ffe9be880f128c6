/*
 * Runs the log-on with its question about local backups, and the steps that follow the main
 * window's first show. TAfterShow filters the window's events, starts a single-shot timer on the
 * first show and calls its steps from there.
 */
#include "SerixServerStartUp.h"

#include "localbackups.h"
#include "services/ServerClientServices.h"
#include "services/ServiceRegistry.h"
#include "sxmessagebox.h"

#include <QEvent>

QString LocalBackupsQuestion()
{
    return QStringLiteral(
        "You have local backups that have not been saved on the internet. Do you want to save these now?");
}

bool RunServerLogOnCommand(QWidget* owner, QString& email, QString& password)
{
    Ifinternetdatabaselogin* login = GetService<Ifinternetdatabaselogin>();
    if (!login)
        return false;
    if (login->Execute(owner, email, password) != 1)
        return false;
    // The question is asked only when backup files exist. Refusing it, or having no upload
    // service, does not change the result, as the log-on itself has succeeded.
    if (!LocalBackupFiles().isEmpty() &&
        MessageBoxWithAppTitle(LocalBackupsQuestion(), MB_YESNO | MB_ICONQUESTION) == IDYES) {
        if (Ifsavelocalbackups* upload = GetService<Ifsavelocalbackups>())
            upload->Execute(owner);
    }
    return true;
}

// The window becomes the parent, so it frees this object along with itself.
TAfterShow::TAfterShow(QObject* window, TSteps steps) : QObject(window), FSteps(std::move(steps))
{
    FTimer.setSingleShot(true);
    FTimer.setInterval(50);
    connect(&FTimer, &QTimer::timeout, this, &TAfterShow::aftershow);
    window->installEventFilter(this);
}

bool TAfterShow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show) {
        // Removing the filter is what makes the steps run once; later shows are no longer seen.
        watched->removeEventFilter(this);
        FTimer.start();
    }
    // Returning false lets the window handle the event as usual.
    return false;
}

void TAfterShow::aftershow()
{
    FTimer.stop();
    if (FSteps.IdleUpdate)
        FSteps.IdleUpdate();
    if (FSteps.ConfigureServerChannels)
        FSteps.ConfigureServerChannels();
    if (FSteps.LogOn)
        FSteps.LogOn();
}
