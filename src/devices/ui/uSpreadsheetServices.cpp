/*
 * Registers the Micro Medical import, wired to the main window's progress bar callbacks, and the
 * spreadsheet programs as shared service objects.
 */
#include "uSpreadsheetServices.h"

#include "Com.h"
#include "services/ServiceRegistry.h"
#include "uMicroMedical.h"
#include "udmCorvaneDBServices.h"

void RegisterSpreadsheetServices()
{
    const TCorvaneProgress bar = MainWindowProgress();
    Services().Register<IMicroMedical>(
        std::make_shared<TMicroMedical>(TMicroMedical::TProgress{bar.Start, bar.Step, bar.Finish}));
    Services().Register<ISpreadsheetPrograms>(std::make_shared<TSpreadsheetPrograms>());
}
