/*
 * A worker packs its call into a shared record, queues it to the application's thread and sleeps
 * until the record is marked done. On arrival the call runs, or joins a waiting list while its
 * worker is held; the last release runs that worker's waiting calls in arrival order. The hold
 * counts and the list have no lock, so only the main thread may touch them.
 */
#include "sxhandover.h"

#include <QCoreApplication>
#include <QHash>
#include <QMetaObject>
#include <QMutex>
#include <QWaitCondition>

#include <deque>
#include <exception>
#include <memory>

namespace
{
// Both threads share ownership, so the mutex lives until the slower side has let go of it.
struct THandOver {
    std::function<void()> call;
    QThread* worker = nullptr;
    std::exception_ptr error;
    bool done = false;
    QMutex mutex;
    QWaitCondition finished;
};

struct TGate {
    QHash<QThread*, int> holds;
    std::deque<std::shared_ptr<THandOver>> waiting;
};

TGate& Gate()
{
    static TGate gate;
    return gate;
}

void Run(const std::shared_ptr<THandOver>& handOver)
{
    try {
        handOver->call();
    } catch (...) {
        // Kept for the worker to rethrow; escaping here would carry it into the main thread's
        // event loop.
        handOver->error = std::current_exception();
    }
    QMutexLocker lock(&handOver->mutex);
    handOver->done = true;
    handOver->finished.wakeAll();
}

// In the main thread: run now, or keep for later while the worker is held.
void Arrive(const std::shared_ptr<THandOver>& handOver)
{
    if (Gate().holds.value(handOver->worker) > 0)
        Gate().waiting.push_back(handOver);
    else
        Run(handOver);
}
} // namespace

void RunInMainThread(const std::function<void()>& call)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        call();
        return;
    }
    auto handOver = std::make_shared<THandOver>();
    handOver->call = call;
    handOver->worker = QThread::currentThread();
    QMetaObject::invokeMethod(
        app, [handOver] { Arrive(handOver); }, Qt::QueuedConnection);
    {
        QMutexLocker lock(&handOver->mutex);
        // The loop covers spurious wake-ups and a call that finished before the wait began.
        while (!handOver->done)
            handOver->finished.wait(&handOver->mutex);
    }
    if (handOver->error)
        std::rethrow_exception(handOver->error);
}

void HoldHandOvers(QThread* worker)
{
    if (worker)
        ++Gate().holds[worker];
}

void ReleaseHandOvers(QThread* worker)
{
    if (!worker)
        return;
    auto it = Gate().holds.find(worker);
    if (it == Gate().holds.end())
        return;
    // After two holds the first release leaves 1 and returns; the second reaches 0 and goes on.
    if (--it.value() > 0)
        return;
    Gate().holds.erase(it);
    // Taken off the list before any runs, because a call may itself change the list.
    std::deque<std::shared_ptr<THandOver>> ready;
    for (auto i = Gate().waiting.begin(); i != Gate().waiting.end();) {
        if ((*i)->worker == worker) {
            ready.push_back(*i);
            i = Gate().waiting.erase(i);
        } else {
            ++i;
        }
    }
    for (const auto& handOver : ready)
        Run(handOver);
}

bool AreHandOversHeld(QThread* worker)
{
    return Gate().holds.value(worker) > 0;
}
