/*
 * Checks a message window that lies over a panel, keeps earlier messages for paging, follows the
 * panel and fades away. The tests call FollowTick, StartFadeTick and FadeTick themselves rather
 * than wait, and look at the timers only to see which are running. Showing a hint starts the
 * following and the two-second wait, the end of the wait starts the fade, and the mouse entering
 * stops both wait and fade until it leaves.
 */
#include "uffadinghint.h"

#include <QApplication>
#include <QEnterEvent>
#include <gtest/gtest.h>

namespace
{
struct TPanelWindow {
    TPanelWindow()
    {
        window.setGeometry(100, 100, 400, 300);
        panel = new QWidget(&window);
        panel->setGeometry(20, 30, 300, 120);
        window.show();
    }
    QWidget window;
    QWidget* panel;
};
} // namespace

TEST(FadingHint, PreviousAndNextStepThroughTheMessages)
{
    TPanelWindow w;
    // Declared after w, so it is destroyed first and does not outlive the panel.
    Tffadinghint hint;
    for (const char* text : {"Patient also ticked", "Second", "Third"})
        hint.ShowHint(QString::fromLatin1(text), w.panel);
    EXPECT_TRUE(hint.isVisible());
    EXPECT_EQ(hint.GetMessageIndex(), 2);
    EXPECT_TRUE(hint.actnPrevious->isEnabled());
    EXPECT_FALSE(hint.actnNext->isEnabled());
    // The messages differ in length, so the window may change size while paging; its bottom edge
    // is the one that must stay put.
    const int bottom = hint.geometry().bottom();
    hint.actnPrevious->trigger();
    hint.actnPrevious->trigger();
    EXPECT_EQ(hint.GetMessageIndex(), 0);
    EXPECT_EQ(hint.LblMessage->text(), QStringLiteral("Patient also ticked"));
    EXPECT_FALSE(hint.actnPrevious->isEnabled());
    EXPECT_TRUE(hint.actnNext->isEnabled());
    EXPECT_EQ(hint.geometry().bottom(), bottom);
    // Triggering a disabled action does nothing, so the index stays 0 and cannot fall to -1.
    hint.actnPrevious->trigger();
    EXPECT_EQ(hint.GetMessageIndex(), 0);

    // Hiding keeps the history: three old messages and the new one make 4.
    hint.HideHint();
    hint.ShowHint(QStringLiteral("Fourth"), w.panel);
    EXPECT_EQ(hint.GetMessages().size(), 4);
    EXPECT_EQ(hint.actnPrevious->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
    EXPECT_EQ(hint.actnNext->shortcut(), QKeySequence(QStringLiteral("Ctrl+W")));
}

TEST(FadingHint, SitsCentredOnThePanelAndFollowsIt)
{
    TPanelWindow w;
    Tffadinghint hint;
    hint.ShowHint(QStringLiteral("Patient also ticked"), w.panel);
    const QPoint panelCentre = w.panel->mapToGlobal(w.panel->rect().center());
    // Leaves one pixel on each axis for the rounding of halved sizes.
    EXPECT_LE((hint.geometry().center() - panelCentre).manhattanLength(), 2);
    EXPECT_LE(hint.LblMessage->width(), w.panel->width() - 13);
    EXPECT_TRUE(hint.TmrFollow->isActive());
    EXPECT_EQ(hint.TmrFollow->interval(), 10);

    const QPoint before = hint.pos();
    w.window.move(w.window.pos() + QPoint(40, 25));
    // Lets the move be delivered before the tick reads where the panel is.
    QApplication::processEvents();
    hint.FollowTick();
    EXPECT_EQ(hint.pos() - before, QPoint(40, 25));
    EXPECT_TRUE(hint.isVisible());

    // A disabled window ends the hint at the next tick, and the follow timer with it.
    w.window.setEnabled(false);
    hint.FollowTick();
    EXPECT_FALSE(hint.isVisible());
    EXPECT_FALSE(hint.TmrFollow->isActive());
}

TEST(FadingHint, FadesAfterTwoSecondsUnlessTheMouseRestsOnIt)
{
    TPanelWindow w;
    Tffadinghint hint;
    hint.ShowHint(QStringLiteral("Saved"), w.panel);
    EXPECT_TRUE(hint.TmrStartFade->isActive());
    EXPECT_EQ(hint.TmrStartFade->interval(), 2000);
    EXPECT_EQ(hint.GetOpacity(), 255);
    hint.StartFadeTick();
    EXPECT_TRUE(hint.TmrFade->isActive());
    hint.FadeTick();
    EXPECT_EQ(hint.GetOpacity(), 252);

    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    // sendEvent returns after the handler has run, so the state can be checked at once.
    QApplication::sendEvent(&hint, &enter);
    EXPECT_EQ(hint.GetOpacity(), 255);
    EXPECT_FALSE(hint.TmrFade->isActive());
    EXPECT_FALSE(hint.TmrStartFade->isActive());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&hint, &leave);
    // The fade goes on directly after the mouse leaves, with no second wait.
    EXPECT_TRUE(hint.TmrFade->isActive());
    EXPECT_FALSE(hint.TmrStartFade->isActive());

    int ticks = 0;
    while (hint.isVisible() && ticks < 1000) {
        hint.FadeTick();
        ++ticks;
    }
    // Entering had put the opacity back to 255, and 255 / 3 per tick = 85. The limit of 1000 only
    // ends the loop if the hint never hides.
    EXPECT_EQ(ticks, 85);
    EXPECT_FALSE(hint.TmrFade->isActive());
}

TEST(FadingHint, OneSharedWindow)
{
    EXPECT_EQ(GetFadingHintForm(), GetFadingHintForm());
    EXPECT_EQ(GetFadingHintForm(), TFadingHintController::GetForm());
}
