/*
 * Brings the program up, runs its event loop and takes it down. The widget hooks and the look are
 * set first; then TSerixProgram receives the settings file name and two callbacks, one that fills
 * the shared service registry and one that empties it. Initialise, Run and Finalise must follow in
 * that order, and the caller gets what Run answered.
 */
#include "SXutilStart.h"

#include "SentryReportsRegistration.h"
#include "SerixProgram.h"
#include "SerixServerClient.h"
#include "ViewsRegistration.h"
#include "VornSysUtilsWidgets.h"
#include "WatermarkBitmaps.h"
#include "services/ServiceRegistry.h"
#include "sxprinterui.h"
#include "uMiniWrightDigital.h"
#include "uSpreadsheetServices.h"
#include "udmCorvaneDBServices.h"
#include "udmNIOSH.h"
#include "udmspida5.h"
#include "ufCRPreview.h"
#include "ufConfirmNewValue.h"
#include "ufSerixServerConnectionChecker.h"
#include "ufSetEventOptions.h"
#include "ufmwd.h"
#include "ufrecordlist.h"
#include "uftestgetandsetanonymousdata.h"
#include "uftestloadtest.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>

namespace
{
// The modules above the shell that this build links put their services in the registry.
void RegisterLinkedModules()
{
    RegisterEPRServices();
    RegisterReportPreviewServices();
    RegisterViewServices();
    RegisterCorvaneDatabases();
    Services().Register<Ifrecordlist>(std::make_shared<TRecordListForms>());
    Services().Register<IdmNIOSH>(std::make_shared<TdmNIOSHImport>());
    Services().Register<IdmSpida5>(std::make_shared<TdmSpida5Import>());
    RegisterSerixServerClient();
    RegisterSentryReports();
    Services().Register<IfSerixServerConnectionChecker>(std::make_shared<TSerixServerConnectionChecker>());
    Services().Register<Iftestopenandsavemessages>(std::make_shared<TTestOpenAndSaveMessages>());
    Services().Register<Iftestgetandsetanonymousdata>(std::make_shared<TTestGetAndSetAnonymousData>());
    Services().Register<Iftestloadtest>(std::make_shared<TTestLoadTest>());
    Services().Register<Ifmwd>(std::make_shared<TMwdImport>());
    Services().Register<IfMiniWrightDigital>(std::make_shared<TMiniWrightDigitalImport>());
    Services().Register<IfSetEventOptions>(std::make_shared<TSetEventOptionsDialog>());
    RegisterSpreadsheetServices();
}
} // namespace

int RunSXutil(const TSXutilStart& start)
{
    // Before any window, so that no box goes to standard error.
    InstallBaseWindows();
    InstallPrintDialogs();
    QApplication::setStyle(QStringLiteral("Fusion"));
    // A QPixmap can only be made once the QApplication exists, so the caller must have created it
    // before this point.
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(ProgramIcon())));

    TSerixProgram::TSetup setup;
    setup.SettingsFileName = start.SettingsFileName;
    setup.RegisterServices = RegisterLinkedModules;
    // Mirrors the registration: RegisterSentryReports ran after RegisterSerixServerClient, so the
    // reports are unregistered first. The registry is cleared last, once both have been taken out.
    setup.UnregisterServices = [] {
        UnregisterSentryReports();
        UnregisterSerixServerClient();
        Services().Clear();
    };
    TSerixProgram program(std::move(setup));
    program.Initialise();
    // The result is kept across Finalise, which has to run after the event loop has ended and
    // before the answer is returned.
    const int result = program.Run();
    program.Finalise();
    return result;
}
