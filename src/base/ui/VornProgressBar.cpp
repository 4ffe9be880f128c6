/*
 * Start sets the range and, if so set, disables the rest of the window; StepBy moves the bar,
 * refreshes the time left and pumps events so that a Cancel click can arrive; Finish enables the
 * window again. Cancelling only sets a flag, which the running operation has to poll through
 * GetCancelled. While the Cancel question is open, the hand-overs of the thread given to Start are
 * held. The random bar calls StepBy from a timer instead of waiting for the operation to report
 * progress.
 */
#include "VornProgressBar.h"

#include "ComponentUtils.h"
#include "dates.h"
#include "sxdatetime.h"
#include "sxhandover.h"
#include "sxmessagebox.h"

#include <QAction>
#include <QCoreApplication>
#include <QDateTime>
#include <QMouseEvent>

TPopupStaticText::TPopupStaticText(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, Qt::blue);
    setPalette(p);
    setCursor(Qt::PointingHandCursor);
}

void TPopupStaticText::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    // A press that is dragged off the text before the release does not count as a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

qint64 NextShownTimeLeft(qint64 estimateMSecs, qint64 shownMSecs)
{
    // With nothing shown, 12000 gives (2 + 1) * 5000 = 15000. That stays while the estimate is
    // from 10000 to 19999: at exactly 10000 the sum gives 15000 again, below it 10000, and at
    // 20000 it gives 25000.
    constexpr qint64 period = 5000;
    if (shownMSecs == 0 || qAbs(estimateMSecs - shownMSecs) >= period)
        return (estimateMSecs / period + 1) * period;
    return shownMSecs;
}

TVornProgressBar::TVornProgressBar(QWidget* parent)
    : QWidget(parent), PbWait(new QProgressBar(this)),
      BtnCancel(new TPopupStaticText(QStringLiteral("Cancel"), this)), LblTimeLeft(new QLabel(this))
{
    setFixedHeight(19);
    PbWait->setTextVisible(false);
    BtnCancel->hide();
    LblTimeLeft->hide();
    connect(BtnCancel, &TPopupStaticText::clicked, this, &TVornProgressBar::CancelClick);
    hide();
}

TVornProgressBar::~TVornProgressBar()
{
    // A bar destroyed while paused must let its thread go on. FThread is a QPointer, so a thread
    // object already deleted is skipped.
    if (FThread && AreHandOversHeld(FThread))
        ReleaseHandOvers(FThread);
}

qint64 TVornProgressBar::NowMSecs() const
{
    return FClock ? FClock() : QDateTime::currentMSecsSinceEpoch();
}

void TVornProgressBar::Pause()
{
    HoldHandOvers(FThread);
}

void TVornProgressBar::Resume()
{
    ReleaseHandOvers(FThread);
}

void TVornProgressBar::Start(int min, int max, bool showCancel, bool showTimeLeft, QThread* thread)
{
    FThread = thread;
    FShowCancel = showCancel;
    FShowTimeLeft = showTimeLeft;
    FCancelled = false;
    FStartTime = NowMSecs();
    if (FDisableParent)
        DisableParentWindow();
    PbWait->setRange(min, max);
    PbWait->setValue(min == 0 ? 0 : min);
    if (FControlToReplace)
        FControlToReplace->hide();
    show();
    BtnCancel->setVisible(FShowCancel);
    LblTimeLeft->setVisible(FShowTimeLeft);
    LayoutParts();
}

void TVornProgressBar::Finish()
{
    if (FDisableParent)
        EnableParentWindow();
    hide();
    if (FControlToReplace)
        FControlToReplace->show();
}

void TVornProgressBar::StepIt()
{
    StepBy(1);
}

void TVornProgressBar::StepBy(int delta)
{
    // A step taken on a full bar starts it over from the minimum. The range then no longer tells
    // how much is left, so the time left is hidden for the rest of the run.
    if (PbWait->value() >= PbWait->maximum()) {
        PbWait->setValue(PbWait->minimum());
        if (FShowTimeLeft) {
            FShowTimeLeft = false;
            LblTimeLeft->hide();
            LayoutParts();
        }
    }
    // QProgressBar ignores a value outside its range, so 95 + 10 on a range of 0 to 100 is cut to
    // 100 here instead of being lost.
    PbWait->setValue(qBound(PbWait->minimum(), PbWait->value() + delta, PbWait->maximum()));
    UpdateTimeLeft();
    // Cancel clicks and repaints get through here while the caller's loop keeps the thread busy,
    // so other handlers can run inside StepBy.
    QCoreApplication::processEvents();
}

void TVornProgressBar::UpdateTimeLeft()
{
    const int position = PbWait->value();
    const int min = PbWait->minimum();
    const int max = PbWait->maximum();
    if (FStartTime == 0 || position <= 0 || position >= max || position == min)
        return;
    const qint64 elapsed = NowMSecs() - FStartTime;
    // Assumes a steady pace: at 25 of 0 to 100 after 10000 ms, 75 / 25 * 10000 = 30000 is left.
    // The check above rules out a division by zero at the minimum.
    const qint64 estimate = qint64(double(max - position) / double(position - min) * double(elapsed));
    const qint64 shown = NextShownTimeLeft(estimate, FShownEstimate);
    if (shown == FShownEstimate)
        return;
    // TDateTime counts in days, hence the division.
    LblTimeLeft->setText(
        TimeSpanToWords(TDateTime(shown) / MSecsPerDay, true, true, true, true, true, true, false));
    LayoutParts();
    repaint();
    FShownEstimate = shown;
}

void TVornProgressBar::CancelClick()
{
    // The call is virtual, so on the random bar it also stops the timer while the box is open.
    Pause();
    const qint64 asked = NowMSecs();
    try {
        if (FCancelled)
            ShowMessage(QStringLiteral("The process will be cancelled at the next available opportunity."));
        else if (MessageBoxWithAppTitle(QStringLiteral("Are you sure you wish to cancel the operation"),
                                        MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES)
            FCancelled = true;
    } catch (...) {
        // The worker is released all the same.
    }
    // Takes the time spent in the box out of the estimate: a box open for 4000 ms moves the start
    // 4000 ms later.
    if (FStartTime != 0)
        FStartTime += NowMSecs() - asked;
    Resume();
}

void TVornProgressBar::SetEnabled(bool value)
{
    setEnabled(value);
    PropagateEnabled(this);
}

void TVornProgressBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutParts();
}

void TVornProgressBar::LayoutParts()
{
    const int h = height();
    int barLeft = 0;
    // The bar gets what the link and the label leave. With a width of 300, a Cancel text of 40 and
    // a time text of 60, the bar starts at 5 + 45 + 5 = 55 and ends at 300 - 65 - 5 = 230.
    if (FShowCancel) {
        const int w = BtnCancel->fontMetrics().horizontalAdvance(BtnCancel->text()) + 5;
        const int th = BtnCancel->sizeHint().height();
        BtnCancel->setGeometry(5, (h - th) / 2, w, th);
        barLeft = 5 + w + 5;
    }
    int barRight = width();
    if (FShowTimeLeft) {
        const int tw = LblTimeLeft->fontMetrics().horizontalAdvance(LblTimeLeft->text());
        const int th = LblTimeLeft->sizeHint().height();
        const int left = width() - tw - 5;
        LblTimeLeft->setGeometry(left, (h - th) / 2, tw + 10, th);
        barRight = left - 5;
    }
    PbWait->setGeometry(barLeft, 2, qMax(0, barRight - barLeft), qMax(0, h - 2));
    BtnCancel->setVisible(FShowCancel);
    LblTimeLeft->setVisible(FShowTimeLeft);
}

// Everything in the window that holds the bar except the path down to the bar is disabled, so that
// the Cancel link stays live.
void TVornProgressBar::DisableParentWindow()
{
    QWidget* root = parentWidget() ? window() : nullptr;
    if (!root)
        return;
    // A second Start without a Finish restores the window first, so the lists hold only what the
    // current run disables.
    EnableParentWindow();
    std::function<void(QWidget*)> disableAround = [&](QWidget* w) {
        for (QAction* a : w->actions()) {
            if (a->isEnabled()) {
                a->setEnabled(false);
                FDisabledActions.emplace_back(a);
            }
        }
        for (QObject* o : w->children()) {
            auto* child = qobject_cast<QWidget*>(o);
            // Child windows such as dialogs are left as they are.
            if (!child || child == this || child->isWindow())
                continue;
            // Disabling an ancestor would disable the bar with it, so the ancestor stays enabled
            // and its other children are dealt with one level down.
            if (child->isAncestorOf(this)) {
                disableAround(child);
            } else if (!child->testAttribute(Qt::WA_Disabled)) {
                // Only widgets found enabled are recorded, so Finish does not switch on what was
                // off before.
                child->setEnabled(false);
                FDisabledWidgets.emplace_back(child);
            }
        }
    };
    disableAround(root);
}

void TVornProgressBar::EnableParentWindow()
{
    for (const QPointer<QWidget>& w : FDisabledWidgets)
        if (w)
            w->setEnabled(true);
    for (const QPointer<QAction>& a : FDisabledActions)
        if (a)
            a->setEnabled(true);
    FDisabledWidgets.clear();
    FDisabledActions.clear();
}

TVornRandomProgressBar::TVornRandomProgressBar(QWidget* parent)
    : TVornProgressBar(parent), FTimer(new QTimer(this))
{
    FTimer->setInterval(250);
    connect(FTimer, &QTimer::timeout, this, &TVornRandomProgressBar::Tick);
}

void TVornRandomProgressBar::Pause()
{
    FTimer->stop();
    TVornProgressBar::Pause();
}

void TVornRandomProgressBar::Resume()
{
    TVornProgressBar::Resume();
    FTimer->start();
}

void TVornRandomProgressBar::Start(int min, int max, bool showCancel, bool showTimeLeft, QThread* thread)
{
    TVornProgressBar::Start(min, max, showCancel, showTimeLeft, thread);
    FRandom.seed(quint32(QDateTime::currentMSecsSinceEpoch()));
    FTimer->start();
}

void TVornRandomProgressBar::Tick()
{
    // Adds 0 to 9 per tick; StepBy starts the bar over once it is full.
    StepBy(int(FRandom.bounded(10)));
    QCoreApplication::processEvents();
}

void TVornRandomProgressBar::Finish()
{
    // The timer stops first so that no later tick can wrap the full bar. The repaint is immediate
    // because the base class hides the bar right after it.
    FTimer->stop();
    PbWait->setValue(PbWait->maximum());
    PbWait->repaint();
    TVornProgressBar::Finish();
}
