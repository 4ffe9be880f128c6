#pragma once
// What the new-record wizards over the header dialog share: the texts of their warnings page, the step
// strip beside the pages with Previous and Next before the finishing button, the warnings step passed
// over when it has nothing, and the check that every must-tick warning is ticked.

#include <QString>

#include <functional>

class QListWidget;
class QPushButton;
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

// Goes to the step; arriving at the warnings step with nothing on it (asked once there, since arriving
// may make them) goes on the same way: to the step after it from below, back to the one before from above.
void GoToStepPassingOverWarnings(TWizardStep& steps, int step, int warningsStep,
                                 const std::function<bool()>& noWarnings);

// Whether every line of the check list is ticked.
bool AllTicked(const QListWidget& list);
