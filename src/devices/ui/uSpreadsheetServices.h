#pragma once
// The spreadsheet client and the Micro Medical import in their slots, the import with a progress bar of
// the main window when one is free.

void RegisterSpreadsheetServices();
