#pragma once
// The Corvane 5370 database modules as the program registers them: each made on first use, reading
// with a progress bar of the main window when one is free.

#include "udmCorvaneDB.h"

// A progress bar of the main window for the length of a read, taken when it starts when one is free.
TCorvaneProgress MainWindowProgress();

// Fills the slots IdmCorvaneDB and IdmCorvaneDBv2.
void RegisterCorvaneDatabases();
