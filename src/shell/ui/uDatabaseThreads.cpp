/*
 * Runs one call to the database program on a worker thread while the window that started it is
 * disabled. The constructor copies the file name and unsaved flag, so run never reads the record
 * and only passes its pointer to the file controller. The subclass's DatabaseCall chooses between
 * adding and updating, and its result decides whether the record is closed.
 */
#include "uDatabaseThreads.h"

#include "FileController.h"
#include "SerixDBComServer.h"
#include "uspirometryrecord.h"

#include <QFileInfo>
#include <QWidget>

#include <atomic>

namespace
{
std::atomic<int> LiveThreads{0};
}

TDatabaseThread::TDatabaseThread(TSpirometryRecordContainer* record, QWidget* window)
    : FFileName(QFileInfo(record->GetRecordReadOnly()->GetFileName()).absoluteFilePath()),
      FUnsaved(record->GetRecordReadOnly()->GetNeedsSaving()), FRecord(record), FWindow(window)
{
    ++LiveThreads;
}

TDatabaseThread::~TDatabaseThread()
{
    --LiveThreads;
}

int TDatabaseThread::GetLiveCount()
{
    return LiveThreads;
}

void TDatabaseThread::run()
{
    // Returns before the window is disabled, so there is nothing to undo.
    if (FUnsaved) {
        ShowMessageInMainThread(UnsavedText());
        return;
    }
    // Widgets may be touched only in the main thread. FWindow becomes null if the window is
    // destroyed meanwhile, hence the test inside the call.
    Synchronize([this] {
        if (FWindow)
            FWindow->setEnabled(false);
    });
    QString error;
    bool taken = false;
    try {
        std::unique_ptr<TSerixDBComServer> server = TSerixDBComServer::Connect();
        if (!server)
            ShowMessageInMainThread(NotRegisteredText());
        else
            taken = DatabaseCall(*server);
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    // Failures while closing the record are caught as well, so that the step enabling the window
    // is still reached.
    try {
        if (!error.isEmpty())
            ShowMessageInMainThread(ErrorLead() + error);
        else if (taken)
            // The window was disabled all along, so the record is still the controller's; a record
            // closed some other way is not found and nothing happens.
            Synchronize([this] {
                if (TFileController* controller = FileController())
                    controller->CloseRecord(FRecord);
            });
    } catch (const std::exception& e) {
        ShowMessageInMainThread(QString::fromUtf8(e.what()));
    }
    Synchronize([this] {
        if (FWindow)
            FWindow->setEnabled(true);
    });
}

bool TAddDatabaseThread::DatabaseCall(TSerixDBComServer& server)
{
    return server.AddSerixFile(GetFileName());
}

bool TUpdateDatabaseThread::DatabaseCall(TSerixDBComServer& server)
{
    return server.UpdateSerixFile(GetFileName());
}
