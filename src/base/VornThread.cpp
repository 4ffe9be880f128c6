/*
 * Gives a worker thread blocking calls into the main thread and optional self-deletion driven by
 * the finished signal.
 */
#include "VornThread.h"

#include "sxhandover.h"
#include "sxmessagebox.h"

TVornThread::TVornThread(QObject* parent) : QThread(parent) {}

void TVornThread::Synchronize(const std::function<void()>& call)
{
    RunInMainThread(call);
}

void TVornThread::ShowMessageInMainThread(const QString& text)
{
    FMessageText = text;
    Synchronize([this] { ShowMessage(FMessageText); });
}

void TVornThread::SetFreeOnTerminate(bool value)
{
    // An unchanged value returns early, so a repeated true adds no second connection. A connection
    // made after finished was emitted misses that signal.
    if (value == FFreeOnTerminate)
        return;
    FFreeOnTerminate = value;
    if (value)
        connect(this, &QThread::finished, this, &QObject::deleteLater);
    else
        disconnect(this, &QThread::finished, this, &QObject::deleteLater);
}
