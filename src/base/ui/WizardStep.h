#pragma once
// A painted column that lists the steps of a wizard from "Start" to "Finish", marks the current one,
// drives the Previous, Next and Finish buttons and switches the pages with the step.

#include <QAbstractButton>
#include <QBrush>
#include <QFont>
#include <QLine>
#include <QPen>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QTabWidget>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class TVornPageControl;

// What the column shows, in the control's coordinates.
struct TWizardStepText {
    QString Text;
    QPoint TopLeft;
    bool Bold = false;
};
struct TWizardStepPicture {
    QLine Line;
    std::vector<QLine> Ticks;
    std::optional<QRect> Highlight;
    std::vector<TWizardStepText> Texts;
};
// The picture for the steps in a control of the given height, t being the text height of "A".
TWizardStepPicture WizardStepPicture(const QStringList& steps, int activeStep, int height, int textHeight);

class TWizardStep : public QWidget
{
    Q_OBJECT
public:
    explicit TWizardStep(QWidget* parent = nullptr);

    QStringList GetSteps() const { return FSteps; }
    void SetSteps(const QStringList& steps);
    int GetActiveStep() const { return FActiveStep; }
    void SetActiveStep(int step);
    int GetLastStep() const { return FLastStep; }

    QFont GetStepFont() const { return FFont; }
    void SetStepFont(const QFont& font);
    void SetBackBrush(const QBrush& brush);
    void SetTextPen(const QPen& pen);
    void SetLinePen(const QPen& pen);
    void SetHighlightPen(const QPen& pen);
    void SetHighlightBrush(const QBrush& brush);
    QBrush GetBackBrush() const { return FBackBrush; }
    QPen GetTextPen() const { return FTextPen; }
    QPen GetLinePen() const { return FLinePen; }
    QPen GetHighlightPen() const { return FHighlightPen; }
    QBrush GetHighlightBrush() const { return FHighlightBrush; }

    TVornPageControl* GetPageControl() const { return FPageControl; }
    void SetPageControl(TVornPageControl* pages);
    QTabWidget* GetWinPageControl() const { return FWinPageControl; }
    void SetWinPageControl(QTabWidget* tabs);
    void SetPrevious(QAbstractButton* button);
    void SetNext(QAbstractButton* button);
    void SetFinish(QAbstractButton* button) { FFinish = button; }

    std::function<void(TWizardStep* sender)> OnValidate;
    // Asked before a step change is carried out; false refuses it.
    std::function<bool(TWizardStep* sender)> OnStepChanged;

    // What happens whenever the application is idle: the buttons follow the step.
    void DoIdle();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void ShowTab(int index);

    QStringList FSteps;
    int FActiveStep = 0;
    int FLastStep = 0;
    QFont FFont;
    QBrush FBackBrush;
    QPen FTextPen;
    QPen FLinePen;
    QPen FHighlightPen;
    QBrush FHighlightBrush;
    QPointer<TVornPageControl> FPageControl;
    QPointer<QTabWidget> FWinPageControl;
    QPointer<QAbstractButton> FPrevious;
    QPointer<QAbstractButton> FNext;
    QPointer<QAbstractButton> FFinish;
    QMetaObject::Connection FPreviousClick;
    QMetaObject::Connection FNextClick;
};
