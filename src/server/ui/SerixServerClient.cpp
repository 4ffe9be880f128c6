#include "SerixServerClient.h"

#include "SerixServerCallServices.h"
#include "ServiceRegistry.h"
#include "messageandurl.h"
#include "ufinternetdatabaselogin.h"
#include "ufopeninternet.h"
#include "uroasyncwait.h"
#include "ushowmessageandurl.h"

void RegisterSerixServerClient()
{
    RegisterSerixServerCallServices();
    RegisterInternetDatabaseLogin();
    RegisterOpenInternet();
    InstallAsyncWaitWindow();
    InstallShowMessageAndUrl();
}

void UnregisterSerixServerClient()
{
    SetAsyncReplyWaiter(nullptr);
    SetMessageAndUrlPresenter(nullptr);
    Services().Unregister<Ifopeninternet>();
    Services().Unregister<Ifinternetdatabaselogin>();
    UnregisterSerixServerCallServices();
}
