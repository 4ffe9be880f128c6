#pragma once
// The question asked before the main window closes, which "Clos&e All" asks too: unsaved records may be
// saved first; while a worker still uses records nothing closes.

#include <QString>

class TMainForm;

struct TCloseQueryTexts {
    static QString SaveCaption(); // "Save records before closing?"
    static QString SaveQuestion();
    static QString StillRunning();
};

// Whether a bulk run or a records-database thread is still alive.
bool OperationStillRunning();

// True when closing may go on; then every open record has been closed without a further question.
// Refuses while an operation runs, and keeps everything open when a record is left unsaved after Yes.
bool RunCloseQuery(TMainForm& form);
