/*
 * Free functions that arrange widgets the caller owns or creates and move a step strip, keeping no
 * state of their own. PlaceWizardBesidePages rebuilds the top of the header dialog's layout around
 * its page control, while the two page helpers fill single pages. GoToStepPassingOverWarnings
 * handles navigation, and AllTicked reads the check states of a list.
 */
#include "uHeaderDataEntryWizard.h"

#include "VornPageControl.h"
#include "WizardStep.h"
#include "uHeaderDataEntry.h"

#include <QDateEdit>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

QString TNewRecordWizardTexts::BigDealCaption()
{
    return QStringLiteral(
        "Very important warnings, please check these and then tick the boxes to confirm that "
        "you have done so.");
}

QString TNewRecordWizardTexts::WarningsCaption()
{
    return QStringLiteral("Please check the following");
}

QString TNewRecordWizardTexts::TickTheBoxes()
{
    return QStringLiteral("Please check the warnings and tick the boxes to indicate that you have done so.");
}

void PlaceWizardBesidePages(TfHeaderDataEntry& dialog, TWizardStep& steps, QPushButton& previous,
                            QPushButton& next)
{
    QFont bold = steps.GetStepFont();
    bold.setBold(true);
    int width = 130;
    // A step whose bold text measures 100 pixels needs 145; one of 80 needs 125, so the minimum of
    // 130 holds.
    for (const QString& step : steps.GetSteps())
        width = std::max(width, 45 + QFontMetrics(bold).horizontalAdvance(step));
    steps.setFixedWidth(width);
    auto* layout = qobject_cast<QVBoxLayout*>(dialog.layout());
    if (!layout)
        return;
    layout->removeWidget(dialog.pcMain);
    auto* body = new QHBoxLayout;
    body->addWidget(&steps);
    body->addWidget(dialog.pcMain, 1);
    layout->insertLayout(0, body, 1);
    // With the pages taken out and the body put in at 0, the button row must be the item at 1, so
    // this lookup has to follow the insertion.
    if (auto* buttons = qobject_cast<QHBoxLayout*>(layout->itemAt(1)->layout())) {
        const int at = buttons->indexOf(dialog.OKBtn);
        // Both go in at the same index, so Previous, inserted last, pushes Next right: Previous,
        // Next, OK.
        buttons->insertWidget(at, &next);
        buttons->insertWidget(at, &previous);
    }
}

void AddStartDateRow(QVBoxLayout& page, QLabel& label, QDateEdit& date, const QString& displayFormat)
{
    date.setDisplayFormat(displayFormat);
    date.setCalendarPopup(true);
    label.setBuddy(&date);
    auto* row = new QHBoxLayout;
    row->addWidget(&label);
    row->addWidget(&date);
    row->addStretch(1);
    page.addLayout(row);
}

void LayOutWarningsPage(QWidget& page, QWidget& bigDealCaption, QWidget& bigDealList, QWidget& caption,
                        QWidget& list)
{
    auto* layout = new QVBoxLayout(&page);
    layout->addWidget(&bigDealCaption);
    layout->addWidget(&bigDealList, 1);
    layout->addWidget(&caption);
    layout->addWidget(&list, 1);
}

void GoToStepPassingOverWarnings(TWizardStep& steps, int step, int warningsStep,
                                 const std::function<bool()>& noWarnings)
{
    const int from = steps.GetActiveStep();
    steps.SetActiveStep(step);
    // With the warnings at step 3, coming from 2 leads to 4 and coming from 4 leads to 2.
    if (steps.GetActiveStep() == warningsStep && noWarnings())
        steps.SetActiveStep(from < warningsStep ? warningsStep + 1 : warningsStep - 1);
    steps.DoIdle();
}

bool AllTicked(const QListWidget& list)
{
    // An empty list passes; a partially checked line counts as unticked.
    for (int i = 0; i < list.count(); ++i)
        if (list.item(i)->checkState() != Qt::Checked)
            return false;
    return true;
}
