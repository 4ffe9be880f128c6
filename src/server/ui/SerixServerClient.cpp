#include "SerixServerClient.h"

#include "ServiceRegistry.h"
#include "messageandurl.h"
#include "uSerixServerMessages.h"
#include "uSerixServerServiceLocator.h"
#include "udeleteinternetpatientsandrecords.h"
#include "ufinternetdatabaselogin.h"
#include "ufopeninternet.h"
#include "uimportexportpatientdetails.h"
#include "upersonaldetailsbackups.h"
#include "uroasyncwait.h"
#include "ushowmessageandurl.h"

void RegisterSerixServerClient()
{
    auto unit = std::make_shared<Tserix_Intf>();
    unit->Register();
    Services().Register<Iserix_Intf>(unit);
    Services().Register<ISerixServerServiceLocator>(TSerixServerServiceLocator::NewInstance());
    Services().Register<ISerixServerAsyncCalls>(std::make_shared<TSerixServerAsyncCalls>());
    Services().Register<ISerixServerProxies>(std::make_shared<TSerixServerProxies>());
    Services().Register<ICurrentLoginInfo>(std::make_shared<TCurrentLoginInfo>());
    Services().Register<ISerixServerCalls>(std::make_shared<TSerixServerCalls>());
    RegisterInternetDatabaseLogin();
    RegisterOpenInternet();
    RegisterPersonalDetailsBackupWindows();
    RegisterDeletePatientsAndRecordsWindow();
    RegisterImportExportPatientDetailsWindows();
    InstallAsyncWaitWindow();
    InstallShowMessageAndUrl();
}

void UnregisterSerixServerClient()
{
    SetAsyncReplyWaiter(nullptr);
    SetMessageAndUrlPresenter(nullptr);
    UnregisterImportExportPatientDetailsWindows();
    UnregisterDeletePatientsAndRecordsWindow();
    UnregisterPersonalDetailsBackupWindows();
    Services().Unregister<Ifopeninternet>();
    Services().Unregister<Ifinternetdatabaselogin>();
    Services().Unregister<ISerixServerCalls>();
    Services().Unregister<ICurrentLoginInfo>();
    Services().Unregister<ISerixServerProxies>();
    Services().Unregister<ISerixServerAsyncCalls>();
    Services().Unregister<ISerixServerServiceLocator>();
    if (Iserix_Intf* unit = GetService<Iserix_Intf>())
        unit->Unregister();
    Services().Unregister<Iserix_Intf>();
    SetCurrentLoginInfo(nullptr);
}
