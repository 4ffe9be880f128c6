#pragma once
// The base of every worker thread. A worker reaches the main thread only through Synchronize, the
// blocking hand-over, which waits while the main thread holds the worker.

#include <QString>
#include <QThread>

#include <functional>

class TVornThread : public QThread
{
    Q_OBJECT
public:
    explicit TVornThread(QObject* parent = nullptr);

    // Runs the call in the main thread and waits for it.
    void Synchronize(const std::function<void()>& call);
    // Shows the text in the plain message box, from the main thread; returns once it is closed.
    void ShowMessageInMainThread(const QString& text);

    // A worker that frees itself deletes its object once it has finished.
    void SetFreeOnTerminate(bool value);
    bool GetFreeOnTerminate() const { return FFreeOnTerminate; }

private:
    QString FMessageText;
    bool FFreeOnTerminate = false;
};
