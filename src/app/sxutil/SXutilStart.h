#pragma once
// How SXutil comes up, runs and goes down. The QApplication exists already; everything else is made here
// in the program's order and released in reverse.

#include <QString>

struct TSXutilStart {
    // The settings file; empty for the user's own.
    QString SettingsFileName;
};

// Installs the widget boxes and dialogs, loads the settings, registers the modules linked in, makes the
// main window and the file controller, runs until the main window has closed and writes the settings.
// Answers the event loop's exit code.
int RunSXutil(const TSXutilStart& start = {});
