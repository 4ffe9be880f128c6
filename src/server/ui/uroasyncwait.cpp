/*
 * Shows a small borderless window while a server call is under way and passes the answer on when
 * it comes. WaitForAsyncReplyWindow prepares the cached window, places it and blocks in exec;
 * inside that modal loop one timer polls the proxy while two others uncover the animation and then
 * the progress text by raising the fixed height. Prepare has to come before exec, because
 * showEvent starts the timers with what was set there. The callback runs inside the poll handler,
 * before the window ends its loop.
 */
#include "uroasyncwait.h"

#include "ServiceRegistry.h"
#include "sxmessagebox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMovie>
#include <QPainter>
#include <QTimer>

namespace
{
int& PollMs()
{
    static int ms = 50;
    return ms;
}
int& AnimationMs()
{
    static int ms = 1000;
    return ms;
}
int& ProgressMs()
{
    static int ms = 5000;
    return ms;
}

const QColor Cream(0xF0, 0xFB, 0xFF);

// A circle without outline.
class TCircle : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette().color(QPalette::Window));
        painter.drawEllipse(rect());
    }
};

// The binary channel of the locator, whose progress the window shows.
ISerixServerChannel* WatchedChannel()
{
    ISerixServerServiceLocator* locator = GetService<ISerixServerServiceLocator>();
    return locator ? locator->GetChannel() : nullptr;
}
} // namespace

// A window already waiting keeps its old intervals; the new ones reach it at the next Prepare.
void Tfroasyncwait::SetIntervals(int pollMs, int animationMs, int progressMs)
{
    PollMs() = pollMs;
    AnimationMs() = animationMs;
    ProgressMs() = progressMs;
}

bool Tfroasyncwait::CompositorRuns()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

Tfroasyncwait::Tfroasyncwait()
    : sanimationbackground(new TCircle(this)), Image1(new QLabel(this)),
      sprogressbackground(new QWidget(this)), lprogress(new QLabel(QStringLiteral("Uploading ..."), this)),
      Timer1(new QTimer(this)), Timer2(new QTimer(this)), Timer3(new QTimer(this)),
      Animation(new QMovie(QStringLiteral(":/roasyncwait.gif"), QByteArray(), this))
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSize(8);
    setFont(tahoma);
    setMinimumSize(0, 0);
    resize(294, 202);
    if (CompositorRuns()) {
        setAttribute(Qt::WA_TranslucentBackground);
    }
    sanimationbackground->setGeometry(109, 1, 62, 54);
    QPalette circle = sanimationbackground->palette();
    circle.setColor(QPalette::Window, Qt::white);
    sanimationbackground->setPalette(circle);
    Image1->setGeometry(112, 4, 56, 49);
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setAttribute(Qt::WA_TranslucentBackground);
    Image1->setMovie(Animation);
    sprogressbackground->setGeometry(0, 60, 294, 31);
    sprogressbackground->setAutoFillBackground(true);
    QPalette cream = sprogressbackground->palette();
    cream.setColor(QPalette::Window, Cream);
    sprogressbackground->setPalette(cream);
    lprogress->setGeometry(8, 68, 278, 13);
    lprogress->setAlignment(Qt::AlignCenter);
    lprogress->setTextFormat(Qt::PlainText);
    lprogress->setAutoFillBackground(true);
    lprogress->setPalette(cream);
    lprogress->raise();
    Timer1->setInterval(PollMs());
    Timer2->setInterval(AnimationMs());
    Timer2->setSingleShot(true);
    Timer3->setInterval(ProgressMs());
    Timer3->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &Tfroasyncwait::Timer1Timer);
    connect(Timer2, &QTimer::timeout, this, &Tfroasyncwait::Timer2Timer);
    connect(Timer3, &QTimer::timeout, this, &Tfroasyncwait::Timer3Timer);
}

// The window is cached and serves one call after another, so the text, callback flag and intervals
// left by an earlier wait are set anew here.
void Tfroasyncwait::Prepare(const TSerixAsyncProxyPtr& proxy, const TAsyncReplyCallback& callback)
{
    FProxy = proxy;
    FCallback = callback;
    FCallbackRan = false;
    lprogress->setText(QStringLiteral("Uploading ..."));
    Timer1->setInterval(PollMs());
    Timer2->setInterval(AnimationMs());
    Timer3->setInterval(ProgressMs());
}

// Runs pending events so that the new size shows at once; timers and other handlers can therefore
// fire inside this call.
void Tfroasyncwait::SetHeight(int height)
{
    setFixedHeight(height);
    QCoreApplication::processEvents();
}

void Tfroasyncwait::showEvent(QShowEvent* event)
{
    TVornForm::showEvent(event);
    FClosingAllowed = false;
    // Qt keeps override cursors on a stack, so the flag pairs one set with one restore even if
    // show events repeat.
    if (!FCursorSet) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        FCursorSet = true;
    }
    Timer1->start();
    Timer2->start();
    Timer3->start();
    setFixedHeight(1);
    setFixedHeight(0);
    Animation->stop();
    QCoreApplication::processEvents();
}

void Tfroasyncwait::hideEvent(QHideEvent* event)
{
    if (FCursorSet) {
        QApplication::restoreOverrideCursor();
        FCursorSet = false;
    }
    Timer1->stop();
    Timer2->stop();
    Timer3->stop();
    FProxy.reset();
    TVornForm::hideEvent(event);
}

void Tfroasyncwait::closeEvent(QCloseEvent* event)
{
    if (FClosingAllowed)
        TVornForm::closeEvent(event);
    else
        event->ignore();
}

void Tfroasyncwait::reject()
{
    if (FClosingAllowed)
        TVornForm::reject();
}

void Tfroasyncwait::Timer2Timer()
{
    Timer2->stop();
    // The height becomes 54, so the progress strip, which begins at y 60, stays cut off until
    // Timer3 raises it to 60 + 31 = 91.
    SetHeight(sanimationbackground->height());
    Animation->start();
}

void Tfroasyncwait::Timer3Timer()
{
    Timer3->stop();
    SetHeight(sprogressbackground->y() + sprogressbackground->height());
}

void Tfroasyncwait::Timer1Timer()
{
    if (!AsyncReplyWaitOver(FProxy.get()))
        return;
    // The timers stop before SetHeight, whose event processing could otherwise deliver another
    // tick and hand the same reply over twice.
    Timer1->stop();
    Timer2->stop();
    Timer3->stop();
    Animation->stop();
    SetHeight(1);
    // Moved into a local so that the proxy lives through the callback even if hideEvent clears the
    // field meanwhile.
    TSerixAsyncProxyPtr proxy = std::move(FProxy);
    // Set before the call: a callback that raises still counts as run, and WaitForAsyncReplyWindow
    // does not call it again.
    FCallbackRan = true;
    // An exception leaving here would pass into Qt's event loop and skip the lines that end the
    // modal wait, so it becomes a message instead.
    try {
        HandAsyncReply(proxy, FCallback);
    } catch (const Exception& e) {
        ShowMessage(e.Message());
    } catch (const std::exception& e) {
        ShowMessage(QString::fromUtf8(e.what()));
    }
    proxy.reset();
    FClosingAllowed = true;
    SetModalResult(mrOK);
}

void Tfroasyncwait::ProgressHandler(TSerixProgressDirection direction, qint64 done, qint64 total)
{
    // With a total of 2048, sending 1024 gives "Uploading message 1024 of 2048"; at 2048 nothing
    // is left to send, so the text turns to the server's work.
    if (direction == TSerixProgressDirection::Sending && done == total)
        lprogress->setText(QStringLiteral("Server processing message ..."));
    else
        lprogress->setText((direction == TSerixProgressDirection::Sending
                                ? QStringLiteral("Uploading message ")
                                : QStringLiteral("Downloading reply ")) +
                           QString::number(done) + QStringLiteral(" of ") + QString::number(total));
}

void WaitForAsyncReplyWindow(const TSerixAsyncProxyPtr& proxy, QWidget* form,
                             const TAsyncReplyCallback& callback)
{
    Tfroasyncwait* window = nullptr;
    try {
        window = TVornForm::GetCachedInstance<Tfroasyncwait>();
        window->Prepare(proxy, callback);
        // Height 0 comes before the move, so the top edge lands on the form's middle: a form at y
        // 50 and 600 high gives 50 + 300 - 0 = 350.
        window->setFixedHeight(0);
        if (ISerixServerChannel* channel = WatchedChannel())
            SetSerixServerProgressHandler(
                channel, [window](TSerixProgressDirection direction, qint64 done, qint64 total) {
                    window->ProgressHandler(direction, done, total);
                });
        if (!form)
            form = QApplication::activeWindow();
        if (form)
            window->move(form->x() + form->width() / 2 - window->width() / 2,
                         form->y() + form->height() / 2 - window->height() / 2);
        window->exec();
    } catch (...) {
        // The waiting caller still gets its one callback when the window failed to open or run; a
        // failure after the callback adds no second one.
        if (!window || !window->CallbackRan())
            callback(nullptr);
    }
    if (window) {
        // The progress lambda holds the raw window pointer, so the empty handler is set before the
        // window is released.
        SetSerixServerProgressHandler(nullptr, {});
        window->HideAndRelease();
    }
}

void InstallAsyncWaitWindow()
{
    SetAsyncReplyWaiter(WaitForAsyncReplyWindow);
}
