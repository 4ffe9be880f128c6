#pragma once
// What the new-record wizards over the header dialog share: the texts of their warnings page, the step
// strip beside the pages with Previous and Next before the finishing button, the warnings step passed
// over when it has nothing, and the check that every must-tick warning is ticked.

#include <QString>

#include <functional>

class QDateEdit;
class QLabel;
class QListWidget;
class QPushButton;
class QVBoxLayout;
class QWidget;
class TWizardStep;
class TfHeaderDataEntry;

struct TNewRecordWizardTexts {
    static QString BigDealCaption();
    static QString WarningsCaption();
    static QString TickTheBoxes();
};

// The strip at the left of the dialog's pages, as wide as its steps in bold; Previous and Next before
// the finishing button.
void PlaceWizardBesidePages(TfHeaderDataEntry& dialog, TWizardStep& steps, QPushButton& previous,
                            QPushButton& next);

// The foot of the Choose Patient page: the start date with its label, in the given display format and
// with a calendar, on a row of its own.
void AddStartDateRow(QVBoxLayout& page, QLabel& label, QDateEdit& date, const QString& displayFormat);

// The Warnings page: each caption above its list, the lists sharing the height.
void LayOutWarningsPage(QWidget& page, QWidget& bigDealCaption, QWidget& bigDealList, QWidget& caption,
                        QWidget& list);

// Goes to the step; arriving at the warnings step with nothing on it (asked once there, since arriving
// may make them) goes on the same way: to the step after it from below, back to the one before from above.
void GoToStepPassingOverWarnings(TWizardStep& steps, int step, int warningsStep,
                                 const std::function<bool()>& noWarnings);

// Whether every line of the check list is ticked.
bool AllTicked(const QListWidget& list);
