#include "SXutilStart.h"

#include "FileController.h"
#include "MainForm.h"
#include "Patients.h"
#include "SXCom.h"
#include "SerixConstants.h"
#include "SerixServerClient.h"
#include "VornSysUtilsWidgets.h"
#include "WatermarkBitmaps.h"
#include "services/ServiceRegistry.h"
#include "sxprinterui.h"
#include "uMiniWrightDigital.h"
#include "udmCorvaneDBServices.h"
#include "udmNIOSH.h"
#include "udmspida5.h"
#include "ufCRPreview.h"
#include "ufConfirmNewValue.h"
#include "ufSetEventOptions.h"
#include "ufmwd.h"
#include "ufrecordlist.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QPixmap>
#include <QScreen>

namespace
{
// The modules above the shell that this build links put their services in the registry.
void RegisterLinkedModules()
{
    RegisterEPRServices();
    RegisterReportPreviewServices();
    RegisterCorvaneDatabases();
    Services().Register<Ifrecordlist>(std::make_shared<TRecordListForms>());
    Services().Register<IdmNIOSH>(std::make_shared<TdmNIOSHImport>());
    Services().Register<IdmSpida5>(std::make_shared<TdmSpida5Import>());
    RegisterSerixServerClient();
    Services().Register<Ifmwd>(std::make_shared<TMwdImport>());
    Services().Register<IfMiniWrightDigital>(std::make_shared<TMiniWrightDigitalImport>());
    Services().Register<IfSetEventOptions>(std::make_shared<TSetEventOptionsDialog>());
}
} // namespace

int RunSXutil(const TSXutilStart& start)
{
    // Before any window, so that no box goes to standard error.
    InstallBaseWindows();
    InstallPrintDialogs();
    QApplication::setStyle(QStringLiteral("Fusion"));

    RegisterLinkedModules();
    StartProgramSettings(start.SettingsFileName.isEmpty() ? TProgramInformation::DefaultFileName()
                                                          : start.SettingsFileName);
    LoadWatermarkBitmaps(SerixOptions());
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(ProgramIcon())));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Serix"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Serix Brevo-1 version"));

    int result = 0;
    {
        auto mainForm = std::make_unique<TMainForm>();
        auto fileController = std::make_unique<TFileController>();
        fileController->SetRecordCloser(&Patients());
        fileController->AddListener(mainForm.get());

        const QString folder = ProgramOptions().GetDefaultDirectory();
        if (!folder.isEmpty() && QDir(folder).exists())
            QDir::setCurrent(folder);

        if (EPRSwitch() && ProgramOptions().GetUse()) {
            ProgramOptions().OnBusy = [form = mainForm.get()](bool busy) {
                busy ? form->BeginBusy() : form->EndBusy();
            };
            ProgramOptions().ConnectEPR();
            ProgramOptions().OnBusy = nullptr;
        }

        // Maximised by the window manager; without one it still covers the screen's free area.
        if (QScreen* screen = QGuiApplication::primaryScreen())
            mainForm->setGeometry(screen->availableGeometry());
        mainForm->showMaximized();
        result = QApplication::exec();

        // The main window first (its recently used files are written), then the file controller.
        fileController->RemoveListener(mainForm.get());
        mainForm.reset();
        fileController.reset();
    }
    UnregisterSerixServerClient();
    EndProgramSettings();
    Services().Clear();
    return result;
}
