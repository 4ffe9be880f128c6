/*
 * Switches the server client's services and windows on and off with one pair of calls.
 * Registration starts with the call services and the withdrawal takes them out last, so they are
 * there as long as the windows are registered. A window added to one function needs its
 * counterpart in the other.
 */
#include "SerixServerClient.h"

#include "SerixServerCallServices.h"
#include "ServiceRegistry.h"
#include "messageandurl.h"
#include "uanonymouspatientdetails.h"
#include "uchooseinternetpatient.h"
#include "udeleteinternetpatientsandrecords.h"
#include "ufinternetdatabaselogin.h"
#include "ufopeninternet.h"
#include "uimportexportpatientdetails.h"
#include "upersonaldetailsbackups.h"
#include "uroasyncwait.h"
#include "usaveall.h"
#include "usaveasdifferentinternetpatient.h"
#include "usaverecordbydestination.h"
#include "ushowmessageandurl.h"

void RegisterSerixServerClient()
{
    RegisterSerixServerCallServices();
    RegisterInternetDatabaseLogin();
    RegisterOpenInternet();
    RegisterPersonalDetailsBackupWindows();
    RegisterDeletePatientsAndRecordsWindow();
    RegisterImportExportPatientDetailsWindows();
    RegisterSaveRecordByDestination();
    RegisterChooseServerPatient();
    RegisterSaveUnderAnotherPatient();
    RegisterAnonymousDetailsWindows();
    RegisterSaveAllWindows();
    InstallAsyncWaitWindow();
    InstallShowMessageAndUrl();
}

void UnregisterSerixServerClient()
{
    // The waiter and the presenter are set to null first, so neither hook is left in place while
    // the windows are being withdrawn.
    SetAsyncReplyWaiter(nullptr);
    SetMessageAndUrlPresenter(nullptr);
    UnregisterAnonymousDetailsWindows();
    UnregisterSaveUnderAnotherPatient();
    UnregisterChooseServerPatient();
    UnregisterSaveAllWindows();
    UnregisterSaveRecordByDestination();
    UnregisterImportExportPatientDetailsWindows();
    UnregisterDeletePatientsAndRecordsWindow();
    UnregisterPersonalDetailsBackupWindows();
    Services().Unregister<Ifopeninternet>();
    Services().Unregister<Ifinternetdatabaselogin>();
    UnregisterSerixServerCallServices();
}
