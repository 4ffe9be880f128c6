/*
 * Every step change goes through SetActiveStep, whether it comes from code or from the Previous
 * and Next buttons: it asks OnStepChanged, then switches the pages and tabs and repaints.
 * WizardStepPicture works out the layout without drawing, and paintEvent draws the result. The
 * buttons are not updated by the step change itself but by DoIdle, which runs when the event loop
 * is about to wait.
 */
#include "WizardStep.h"

#include "VornPageControl.h"
#include "sxmath.h"

#include <QAbstractEventDispatcher>
#include <QPainter>

#include <cmath>

TWizardStepPicture WizardStepPicture(const QStringList& steps, int activeStep, int height, int textHeight)
{
    const int n = int(steps.size());
    const int t = textHeight;
    // One row each for Start, the steps and Finish. With a height of 250, three steps and a text
    // height of 16, r is 50, y0 is 17, the first step's text is at 67 and Finish at 217. No steps
    // still leave two rows, so the divisor is never zero.
    const double r = double(height) / double(n + 2);
    const int y0 = int(std::trunc((r - t) / 2));
    const int yb = int(std::trunc((n + 1) * r)) + y0;
    TWizardStepPicture picture;
    picture.Line = QLine(15, y0 + t + 2, 15, yb - 2);
    picture.Texts.push_back({QStringLiteral("Start"), QPoint(5, y0), false});
    for (int i = 0; i < n; ++i) {
        const int y = int(Round(Extended(y0 + (i + 1) * r)));
        picture.Ticks.emplace_back(15, y + t / 2, 33, y + t / 2);
        const bool active = i == activeStep;
        // A square as high as the text, centred on the vertical line; an active step outside the
        // list leaves it unset.
        if (active)
            picture.Highlight = QRect(15 - t / 2, y, t, t);
        picture.Texts.push_back({steps[i], QPoint(35, y), active});
    }
    picture.Texts.push_back({QStringLiteral("Finish"), QPoint(5, int(std::trunc(y0 + (n + 1) * r))), false});
    return picture;
}

TWizardStep::TWizardStep(QWidget* parent)
    : QWidget(parent), FBackBrush(palette().color(QPalette::Button)), FTextPen(QColor(0x80, 0, 0)),
      FLinePen(QColor(0, 0, 0x80)), FHighlightPen(Qt::black), FHighlightBrush(QColor(0, 0xFF, 0xFF))
{
    resize(130, 250);
    FFont = font();
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &TWizardStep::DoIdle);
}

void TWizardStep::SetSteps(const QStringList& steps)
{
    FSteps = steps;
    update();
}

void TWizardStep::SetStepFont(const QFont& font)
{
    FFont = font;
    update();
}

void TWizardStep::SetBackBrush(const QBrush& brush)
{
    FBackBrush = brush;
    update();
}

void TWizardStep::SetTextPen(const QPen& pen)
{
    FTextPen = pen;
    update();
}

void TWizardStep::SetLinePen(const QPen& pen)
{
    FLinePen = pen;
    update();
}

void TWizardStep::SetHighlightPen(const QPen& pen)
{
    FHighlightPen = pen;
    update();
}

void TWizardStep::SetHighlightBrush(const QBrush& brush)
{
    FHighlightBrush = brush;
    update();
}

void TWizardStep::SetActiveStep(int step)
{
    // Ignoring steps out of range lets the buttons ask for one less or one more without a check of
    // their own.
    if (step >= FSteps.size() || step < 0 || step == FActiveStep)
        return;
    FLastStep = FActiveStep;
    // Set before the question, so the handler sees the new step in GetActiveStep and the old one
    // in GetLastStep. A refusal puts the old step back.
    FActiveStep = step;
    if (OnStepChanged && !OnStepChanged(this)) {
        FActiveStep = FLastStep;
        return;
    }
    if (FPageControl)
        FPageControl->SetPageIndex(step);
    ShowTab(step);
    update();
}

void TWizardStep::SetPageControl(TVornPageControl* pages)
{
    FPageControl = pages;
    if (pages)
        pages->SetPageIndex(FActiveStep);
}

void TWizardStep::SetWinPageControl(QTabWidget* tabs)
{
    FWinPageControl = tabs;
    ShowTab(FActiveStep);
}

void TWizardStep::ShowTab(int index)
{
    if (!FWinPageControl)
        return;
    // With the other tabs hidden, the user cannot change the page from the tab bar and bypass
    // SetActiveStep.
    for (int i = 0; i < FWinPageControl->count(); ++i)
        FWinPageControl->setTabVisible(i, i == index);
    if (index >= 0 && index < FWinPageControl->count())
        FWinPageControl->setCurrentIndex(index);
}

void TWizardStep::SetPrevious(QAbstractButton* button)
{
    // Without this, a button that has been replaced would go on moving the step.
    disconnect(FPreviousClick);
    FPrevious = button;
    if (button)
        FPreviousClick =
            connect(button, &QAbstractButton::clicked, this, [this] { SetActiveStep(FActiveStep - 1); });
}

void TWizardStep::SetNext(QAbstractButton* button)
{
    disconnect(FNextClick);
    FNext = button;
    if (button)
        FNextClick =
            connect(button, &QAbstractButton::clicked, this, [this] { SetActiveStep(FActiveStep + 1); });
}

void TWizardStep::DoIdle()
{
    // Without steps this is -1, which leaves both Next and Finish disabled.
    const int last = int(FSteps.size()) - 1;
    if (FPrevious)
        FPrevious->setEnabled(FActiveStep > 0);
    if (FFinish)
        FFinish->setEnabled(FActiveStep == last);
    if (FNext)
        FNext->setEnabled(FActiveStep < last);
    // Comes after the buttons are set, so a handler can overrule them, for instance to keep Next
    // disabled.
    if (OnValidate)
        OnValidate(this);
}

void TWizardStep::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), FBackBrush);
    painter.setFont(FFont);
    const int t = QFontMetrics(FFont).height();
    const TWizardStepPicture picture = WizardStepPicture(FSteps, FActiveStep, height(), t);
    painter.setPen(FLinePen);
    painter.drawLine(picture.Line);
    for (const QLine& tick : picture.Ticks)
        painter.drawLine(tick);
    if (picture.Highlight) {
        painter.setPen(FHighlightPen);
        painter.setBrush(FHighlightBrush);
        painter.drawRect(*picture.Highlight);
    }
    for (const TWizardStepText& text : picture.Texts) {
        QFont f = FFont;
        f.setBold(text.Bold);
        painter.setFont(f);
        painter.setPen(FTextPen);
        // The active step is bold and thus usually wider, so each text is measured in the font it
        // is drawn with.
        const QFontMetrics metrics(f);
        painter.drawText(
            QRect(text.TopLeft, QSize(metrics.horizontalAdvance(text.Text) + 2, metrics.height())),
            Qt::AlignLeft | Qt::AlignTop, text.Text);
    }
}
