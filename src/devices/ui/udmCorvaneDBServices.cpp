/*
 * Registers factories for both Corvane database modules and gives each module made its own set of
 * progress callbacks.
 */
#include "udmCorvaneDBServices.h"

#include "MainWindowHandOuts.h"
#include "VornProgressBar.h"
#include "services/ServiceRegistry.h"
#include "udmCorvaneDBv2.h"

TCorvaneProgress MainWindowProgress()
{
    // The three callbacks share this holder, which outlives the function: the bar stored by Start
    // is the one Step and Finish use, and while it is null they do nothing.
    auto bar = std::make_shared<TVornProgressBar*>(nullptr);
    TCorvaneProgress progress;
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
    return progress;
}

namespace
{
template <class TModule> std::shared_ptr<TModule> MakeModule()
{
    auto module = std::make_shared<TModule>();
    module->SetProgress(MainWindowProgress());
    return module;
}
} // namespace

void RegisterCorvaneDatabases()
{
    Services().RegisterFactory<IdmCorvaneDB>([] { return MakeModule<TdmCorvaneDB>(); });
    Services().RegisterFactory<IdmCorvaneDBv2>([] { return MakeModule<TdmCorvaneDBv2>(); });
}
