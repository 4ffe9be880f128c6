#pragma once
// The Corvane 5370 database modules as the program registers them: each made on first use, reading
// with a progress bar of the main window when one is free.

// Fills the slots IdmCorvaneDB and IdmCorvaneDBv2.
void RegisterCorvaneDatabases();
