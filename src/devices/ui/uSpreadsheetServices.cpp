#include "uSpreadsheetServices.h"

#include "Com.h"
#include "MainWindowHandOuts.h"
#include "VornProgressBar.h"
#include "services/ServiceRegistry.h"
#include "uMicroMedical.h"

void RegisterSpreadsheetServices()
{
    // One import serves every call, so the bar taken is shared by the hooks of one call at a time.
    auto bar = std::make_shared<TVornProgressBar*>(nullptr);
    TMicroMedical::TProgress progress;
    progress.Start = [bar](int min, int max) {
        *bar = GetMainProgressBar();
        if (*bar)
            (*bar)->Start(min, max, false, false);
    };
    progress.Step = [bar] {
        if (*bar)
            (*bar)->StepIt();
    };
    progress.Finish = [bar] {
        if (*bar)
            (*bar)->Finish();
        *bar = nullptr;
    };
    Services().Register<IMicroMedical>(std::make_shared<TMicroMedical>(std::move(progress)));
    Services().Register<ISpreadsheetPrograms>(std::make_shared<TSpreadsheetPrograms>());
}
