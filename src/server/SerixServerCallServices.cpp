/*
 * Fills the service registry with the objects that server calls run through and empties it again
 * in the reverse order; the contract unit registers itself before it takes its slot and withdraws
 * itself before that slot is cleared.
 */
#include "SerixServerCallServices.h"

#include "ServiceRegistry.h"
#include "uSerixServerMessages.h"
#include "uSerixServerServiceLocator.h"

void RegisterSerixServerCallServices()
{
    auto unit = std::make_shared<Tserix_Intf>();
    unit->Register();
    Services().Register<Iserix_Intf>(unit);
    Services().Register<ISerixServerServiceLocator>(TSerixServerServiceLocator::NewInstance());
    Services().Register<ISerixServerAsyncCalls>(std::make_shared<TSerixServerAsyncCalls>());
    Services().Register<ISerixServerProxies>(std::make_shared<TSerixServerProxies>());
    Services().Register<ICurrentLoginInfo>(std::make_shared<TCurrentLoginInfo>());
    Services().Register<ISerixServerCalls>(std::make_shared<TSerixServerCalls>());
}

void UnregisterSerixServerCallServices()
{
    Services().Unregister<ISerixServerCalls>();
    Services().Unregister<ICurrentLoginInfo>();
    Services().Unregister<ISerixServerProxies>();
    Services().Unregister<ISerixServerAsyncCalls>();
    Services().Unregister<ISerixServerServiceLocator>();
    // The unit must withdraw itself while the registry can still hand it out; with none registered
    // this step is skipped.
    if (Iserix_Intf* unit = GetService<Iserix_Intf>())
        unit->Unregister();
    Services().Unregister<Iserix_Intf>();
    SetCurrentLoginInfo(nullptr);
}
