#pragma once
// The wait window of a server call: borderless, invisible for its first second, then a turning
// animation, after five seconds a progress line. It polls the proxy every 50 ms and, once the answer is
// there or can no longer come, hands it to the runner's callback and closes. The user cannot close it.

#include "userixservercallasync.h"
#include "uvornform.h"

#include <QCursor>
#include <optional>

class QLabel;
class QMovie;
class QTimer;

class Tfroasyncwait : public TVornForm
{
    Q_OBJECT
public:
    Tfroasyncwait();

    // The intervals of Timer1, Timer2 and Timer3 (50, 1000, 5000 ms); tests shorten them.
    static void SetIntervals(int pollMs, int animationMs, int progressMs);
    static bool CompositorRuns();

    void Prepare(const TSerixAsyncProxyPtr& proxy, const TAsyncReplyCallback& callback);
    // Whether the callback has run.
    bool CallbackRan() const { return FCallbackRan; }
    void ProgressHandler(TSerixProgressDirection direction, qint64 done, qint64 total);

    void reject() override;

    QWidget* sanimationbackground;
    QLabel* Image1;
    QWidget* sprogressbackground;
    QLabel* lprogress;
    QTimer* Timer1;
    QTimer* Timer2;
    QTimer* Timer3;
    QMovie* Animation;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Timer1Timer();
    void Timer2Timer();
    void Timer3Timer();
    void SetHeight(int height);

    TAsyncReplyCallback FCallback;
    TSerixAsyncProxyPtr FProxy;
    bool FClosingAllowed = false;
    bool FCallbackRan = false;
    bool FCursorSet = false;
};

// Shows the wait window over the form (which may be none) until the callback has run; the callback runs
// once, with nothing when the window could not open.
void WaitForAsyncReplyWindow(const TSerixAsyncProxyPtr& proxy, QWidget* form,
                             const TAsyncReplyCallback& callback);
// Makes WaitForAsyncReply use the window.
void InstallAsyncWaitWindow();
