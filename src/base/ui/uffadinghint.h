#pragma once
// A small note shown over a panel for two seconds that then fades away; it keeps the messages it has
// shown, follows its panel and disappears when the panel is disabled. One hint window serves the
// whole program.

#include <QAction>
#include <QLabel>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

class Tffadinghint : public QWidget
{
    Q_OBJECT
public:
    Tffadinghint();

    void ShowHint(const QString& text, QWidget* panel);
    // Stops the timers and hides the window without activating anything.
    void HideHint();

    QStringList GetMessages() const { return FMessages; }
    int GetMessageIndex() const { return FIndex; }
    int GetOpacity() const { return FOpacity; }

    // Timer handlers, also called by tests.
    void StartFadeTick();
    void FadeTick();
    void FollowTick();

    QLabel* LblMessage;
    QToolButton* BtnPrevious;
    QToolButton* BtnNext;
    QAction* actnPrevious;
    QAction* actnNext;
    QTimer* TmrStartFade;
    QTimer* TmrFade;
    QTimer* TmrFollow;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // The window's size for a shown message in the panel's width.
    QSize SizeFor(const QString& shown);
    void ShowMessageAt(int index);
    void UpdateActions();
    void SetOpacity(int value);

    QStringList FMessages;
    int FIndex = -1;
    QPointer<QWidget> FPanel;
    QPoint FPanelTopLeft;
    int FPanelWidth = 0;
    int FOpacity = 255;
};

// Owns the shared hint window from its first use to the end of the program.
class TFadingHintController
{
public:
    static Tffadinghint* GetForm();
};

Tffadinghint* GetFadingHintForm();
