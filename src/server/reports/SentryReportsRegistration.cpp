/*
 * Fills one registry slot for each audit report with a shared windows object and clears the slots
 * in the opposite order.
 */
#include "SentryReportsRegistration.h"

#include "ServiceRegistry.h"
#include "ufsentryreportpatient.h"
#include "ufsentryreportuser.h"

void RegisterSentryReports()
{
    Services().Register<IfSentryReportPatient>(std::make_shared<TSentryReportPatientWindows>());
    Services().Register<IfSentryReportUser>(std::make_shared<TSentryReportUserWindows>());
}

void UnregisterSentryReports()
{
    Services().Unregister<IfSentryReportUser>();
    Services().Unregister<IfSentryReportPatient>();
}
