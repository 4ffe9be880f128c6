/*
 * Shows a short message over a panel, moves along with the panel and fades away. ShowHint lays out
 * and places the window, then starts two timers: TmrStartFade waits before handing over to
 * TmrFade, and TmrFollow tracks the panel. Resting the mouse on the hint holds the fade, and
 * HideHint stops the three timers together. Shown texts stay in FMessages, with FIndex at the
 * current one, so the arrow buttons can page through them. One shared instance is created on
 * demand and freed with the application object.
 */
#include "uffadinghint.h"

#include "ComponentUtils.h"
#include "sxstrings.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>

#include <memory>

namespace
{
constexpr int MessageLeft = 13;
constexpr int MessageTop = 16;
constexpr int ButtonGap = 4;
constexpr int ButtonWidth = 23;
constexpr int ButtonHeight = 22;
constexpr int BottomMargin = 8;
constexpr int Border = 3;
} // namespace

Tffadinghint::Tffadinghint()
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
      LblMessage(new QLabel(this)), BtnPrevious(new QToolButton(this)), BtnNext(new QToolButton(this)),
      actnPrevious(new QAction(QStringLiteral("Previous"), this)),
      actnNext(new QAction(QStringLiteral("Next"), this)), TmrStartFade(new QTimer(this)),
      TmrFade(new QTimer(this)), TmrFollow(new QTimer(this))
{
    // Keeps the window the user is typing in active when the hint appears.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    LblMessage->setWordWrap(true);
    LblMessage->setTextFormat(Qt::PlainText);
    LblMessage->setAutoFillBackground(true);
    LblMessage->setBackgroundRole(QPalette::ToolTipBase);
    LblMessage->setForegroundRole(QPalette::ToolTipText);
    actnPrevious->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    actnNext->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    addAction(actnPrevious);
    addAction(actnNext);
    // The buttons take their enabled state from the actions, so UpdateActions need not touch them.
    BtnPrevious->setDefaultAction(actnPrevious);
    BtnNext->setDefaultAction(actnNext);
    BtnPrevious->setArrowType(Qt::LeftArrow);
    BtnNext->setArrowType(Qt::RightArrow);
    for (QToolButton* b : {BtnPrevious, BtnNext}) {
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setFixedSize(ButtonWidth, ButtonHeight);
    }
    connect(actnPrevious, &QAction::triggered, this, [this] {
        if (FIndex > 0)
            ShowMessageAt(FIndex - 1);
    });
    connect(actnNext, &QAction::triggered, this, [this] {
        if (FIndex < FMessages.size() - 1)
            ShowMessageAt(FIndex + 1);
    });
    TmrStartFade->setInterval(2000);
    TmrStartFade->setSingleShot(true);
    TmrFade->setInterval(20);
    TmrFollow->setInterval(10);
    connect(TmrStartFade, &QTimer::timeout, this, &Tffadinghint::StartFadeTick);
    connect(TmrFade, &QTimer::timeout, this, &Tffadinghint::FadeTick);
    connect(TmrFollow, &QTimer::timeout, this, &Tffadinghint::FollowTick);
    UpdateActions();
}

// Measures the text and also moves the label and buttons, so it must run again whenever the text
// changes. It reads FPanelWidth, which has to be set first. A text measured at 100 by 30 gives a
// label 32 high, buttons at 16 + 32 + 4 = 52 and a window of 126 by 82.
QSize Tffadinghint::SizeFor(const QString& shown)
{
    // Stays at least 1 even for a panel narrower than the left margin.
    const int available = qMax(1, FPanelWidth - MessageLeft);
    // The huge height leaves the width as the only limit on wrapping.
    const QRect measured =
        LblMessage->fontMetrics().boundingRect(QRect(0, 0, available, 1 << 20), Qt::TextWordWrap, shown);
    const int messageWidth = measured.width();
    const int messageHeight = measured.height() + 2;
    LblMessage->setGeometry(MessageLeft, MessageTop, messageWidth, messageHeight);
    const int buttonsTop = MessageTop + messageHeight + ButtonGap;
    BtnPrevious->move(MessageLeft, buttonsTop);
    BtnNext->move(MessageLeft + ButtonWidth, buttonsTop);
    return {qMax(messageWidth + 2 * MessageLeft, 2 * ButtonWidth + 2 * MessageLeft),
            buttonsTop + ButtonHeight + BottomMargin};
}

void Tffadinghint::ShowHint(const QString& text, QWidget* panel)
{
    if (panel)
        panel->repaint();
    // Stops the timers of the previous hint, so a fade under way can't dim the new one. The
    // message history is kept.
    if (isVisible())
        HideHint();
    FPanel = panel;
    FPanelTopLeft = panel ? panel->mapToGlobal(QPoint(0, 0)) : QPoint();
    FPanelWidth = panel ? panel->width() : 200;
    const QString shown = ShownText(text);
    const QSize size = SizeFor(shown);
    resize(size);
    if (panel)
        move(FPanelTopLeft +
             QPoint((panel->width() - size.width()) / 2, (panel->height() - size.height()) / 2));
    // Stores the text as given; ShownText is applied again each time it is displayed.
    FMessages.append(text);
    FIndex = int(FMessages.size()) - 1;
    LblMessage->setText(shown);
    SetOpacity(255);
    TmrStartFade->start();
    show();
    UpdateActions();
    TmrFollow->start();
}

void Tffadinghint::HideHint()
{
    TmrStartFade->stop();
    TmrFade->stop();
    TmrFollow->stop();
    hide();
}

void Tffadinghint::ShowMessageAt(int index)
{
    if (index < 0 || index >= FMessages.size())
        return;
    FIndex = index;
    // The bottom edge is taken before the resize and kept, so the arrow buttons stay at the same
    // height under the mouse. A hint at y 100 with height 82 ends at 182; a text needing 112 moves
    // its top to 70.
    const int bottom = y() + height();
    const QString shown = ShownText(FMessages[index]);
    const QSize size = SizeFor(shown);
    LblMessage->setText(shown);
    setGeometry(x(), bottom - size.height(), size.width(), size.height());
    UpdateActions();
}

void Tffadinghint::UpdateActions()
{
    actnPrevious->setEnabled(FIndex > 0);
    actnNext->setEnabled(FIndex >= 0 && FIndex < FMessages.size() - 1);
}

void Tffadinghint::SetOpacity(int value)
{
    // The clamp lets FadeTick test for exactly 0 whatever the step size.
    FOpacity = qBound(0, value, 255);
    setWindowOpacity(FOpacity / 255.0);
}

void Tffadinghint::StartFadeTick()
{
    TmrStartFade->stop();
    TmrFade->start();
}

void Tffadinghint::FadeTick()
{
    // From 255 in steps of 3 the hint is gone after 85 ticks, about 1.7 seconds at 20 ms each.
    SetOpacity(FOpacity - 3);
    if (FOpacity == 0)
        HideHint();
}

void Tffadinghint::FollowTick()
{
    // A panel that is gone or disabled takes the hint with it.
    if (!FPanel || !IsEffectivelyEnabled(FPanel)) {
        HideHint();
        return;
    }
    const QPoint now = FPanel->mapToGlobal(QPoint(0, 0));
    raise();
    // Adds the panel's movement since the last tick instead of centring again, which preserves the
    // position chosen by ShowMessageAt.
    move(pos() + (now - FPanelTopLeft));
    FPanelTopLeft = now;
}

void Tffadinghint::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    SetOpacity(255);
    TmrStartFade->stop();
    TmrFade->stop();
}

void Tffadinghint::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    // Fading starts at once, without the two-second wait. The check keeps a leave event that comes
    // with hiding from restarting the timer on a hidden window.
    if (isVisible())
        TmrFade->start();
}

void Tffadinghint::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // A pen is drawn centred on its path, so insetting by half its width, 1.5 pixels, keeps the
    // border inside the window.
    const QRectF r = QRectF(rect()).adjusted(Border / 2.0, Border / 2.0, -Border / 2.0, -Border / 2.0);
    path.addRoundedRect(r, 8, 8);
    painter.fillPath(path, palette().color(QPalette::ToolTipBase));
    painter.setPen(QPen(palette().color(QPalette::Highlight), Border));
    painter.drawPath(path);
}

namespace
{
std::unique_ptr<Tffadinghint>& SharedHint()
{
    static std::unique_ptr<Tffadinghint> hint;
    return hint;
}

void FreeHint()
{
    SharedHint().reset();
}
} // namespace

Tffadinghint* TFadingHintController::GetForm()
{
    if (!SharedHint()) {
        SharedHint() = std::make_unique<Tffadinghint>();
        // Qt runs this routine while the application object is being destroyed. Left to the static
        // pointer, the widget would be deleted at program exit, when a QApplication in main no
        // longer exists.
        qAddPostRoutine(FreeHint);
    }
    return SharedHint().get();
}

Tffadinghint* GetFadingHintForm()
{
    return TFadingHintController::GetForm();
}
