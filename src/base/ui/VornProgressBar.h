#pragma once
// The progress bar of long operations, with its time-left estimate and Cancel link, and the bar that
// moves by itself for operations of unknown length.

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <QRandomGenerator>
#include <functional>
#include <vector>

// The Cancel link: a static text that stays clickable while the rest of the window is disabled.
class TPopupStaticText : public QLabel
{
    Q_OBJECT
public:
    explicit TPopupStaticText(const QString& text, QWidget* parent = nullptr);
signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// The time left to show, in milliseconds, given the new estimate and what is shown now (0 for nothing):
// a multiple of 5 seconds, rounded up, changed only when the estimate moves by 5 seconds or more.
qint64 NextShownTimeLeft(qint64 estimateMSecs, qint64 shownMSecs);

class TVornProgressBar : public QWidget
{
    Q_OBJECT
public:
    explicit TVornProgressBar(QWidget* parent = nullptr);
    ~TVornProgressBar() override;

    virtual void Pause();
    virtual void Resume();
    virtual void Start(int min, int max, bool showCancel, bool showTimeLeft, QThread* thread = nullptr);
    virtual void Finish();

    void StepIt();
    void StepBy(int delta);
    bool GetCancelled() const { return FCancelled; }

    bool GetDisableParent() const { return FDisableParent; }
    void SetDisableParent(bool value) { FDisableParent = value; }
    QWidget* GetControlToReplace() const { return FControlToReplace; }
    void SetControlToReplace(QWidget* control) { FControlToReplace = control; }
    // Passes the state on to every control inside the bar.
    void SetEnabled(bool value);

    // What a click on the Cancel link does.
    void CancelClick();

    QProgressBar* PbWait;
    TPopupStaticText* BtnCancel;
    QLabel* LblTimeLeft;

    bool IsTimeLeftShown() const { return FShowTimeLeft; }
    bool IsCancelShown() const { return FShowCancel; }
    qint64 GetShownTimeLeft() const { return FShownEstimate; }

    // The clock in milliseconds (replaceable for tests).
    void SetClock(std::function<qint64()> clock) { FClock = std::move(clock); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void LayoutParts();
    void UpdateTimeLeft();
    qint64 NowMSecs() const;

private:
    void DisableParentWindow();
    void EnableParentWindow();

    bool FShowCancel = false;
    bool FShowTimeLeft = false;
    QPointer<QThread> FThread;
    bool FCancelled = false;
    qint64 FStartTime = 0; // 0 for none
    qint64 FShownEstimate = 0;
    bool FDisableParent = true;
    QPointer<QWidget> FControlToReplace;
    std::vector<QPointer<QWidget>> FDisabledWidgets;
    std::vector<QPointer<QAction>> FDisabledActions;
    std::function<qint64()> FClock;
};

class TVornRandomProgressBar : public TVornProgressBar
{
    Q_OBJECT
public:
    explicit TVornRandomProgressBar(QWidget* parent = nullptr);

    void Pause() override;
    void Resume() override;
    void Start(int min, int max, bool showCancel, bool showTimeLeft, QThread* thread = nullptr) override;
    void Finish() override;

    QTimer* GetTimer() const { return FTimer; }

private:
    void Tick();

    QTimer* FTimer;
    QRandomGenerator FRandom;
};
