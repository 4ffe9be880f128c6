/*
 * Decides whether the main window may close. It refuses while records are held or a worker is
 * alive, offers to save what is unsaved, and then closes the open records through the file
 * controller. Whether anything is unsaved is read from the enabled state of the Save All command,
 * so that command's rule also decides when the question appears.
 */
#include "MainFormCloseQuery.h"

#include "DoAll.h"
#include "FileController.h"
#include "MainForm.h"
#include "sxmessagebox.h"
#include "uDatabaseThreads.h"

#include <QAction>

QString TCloseQueryTexts::SaveCaption()
{
    return QStringLiteral("Save records before closing?");
}

QString TCloseQueryTexts::SaveQuestion()
{
    return QStringLiteral(
        "You have records open that have not been saved yet, do you  to save these before closing?");
}

QString TCloseQueryTexts::StillRunning()
{
    return QStringLiteral("An operation is still running. Please wait until it has finished, or cancel it, "
                          "before closing.");
}

bool OperationStillRunning()
{
    return TDoAll::GetLiveCount() > 0 || TDatabaseThread::GetLiveCount() > 0;
}

bool RunCloseQuery(TMainForm& form)
{
    // Records and module objects must outlive the workers that use them.
    if (form.AreRecordsHeld() || OperationStillRunning()) {
        MessageBoxWithAppTitle(TCloseQueryTexts::StillRunning(), MB_OK | MB_ICONWARNING);
        return false;
    }
    // The enabled state may date from the last idle update, so it is worked out again before it is
    // read, and once more after saving.
    form.UpdateActions();
    if (form.actnSaveAll->isEnabled()) {
        const int answer = MessageBoxWithCaption(TCloseQueryTexts::SaveCaption(),
                                                 TCloseQueryTexts::SaveQuestion(), MB_YESNO | MB_ICONWARNING);
        if (answer == IDYES) {
            form.actnSaveAllExecute();
            form.UpdateActions();
            // A record that failed to save keeps the program and every record open.
            if (form.actnSaveAll->isEnabled())
                return false;
        }
    }
    if (TFileController* controller = FileController())
        controller->CloseAll();
    return true;
}
