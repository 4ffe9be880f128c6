/*
 * Runs a caller's callbacks over one record or a list of records in a worker thread, and hands
 * steps that touch forms to the main thread through Synchronize. The order is question, started,
 * per record, finished, ended; then the first error is shown and the hold on the records is
 * released. Exceptions are caught step by step and kept as text, so a failure in one step does not
 * prevent the closing ones.
 */
#include "DoAll.h"

#include "FileController.h"
#include "Patients.h"
#include "VornProgressBar.h"
#include "sxexceptions.h"
#include "sxmessagebox.h"
#include "vornlists.h"

#include <atomic>

namespace
{
// Counts existing objects, not running threads; atomic because objects may be made and destroyed
// in different threads.
std::atomic<int> LiveRuns{0};
}

TDoAll::TDoAll(TSpirometryRecordContainer* record, TDoAllCallbacks callbacks)
    : FSingleRecord(record), FCallbacks(std::move(callbacks)), FRunKind(rkOneRecord),
      FMainForm(Patients().GetMainForm())
{
    ++LiveRuns;
}

TDoAll::TDoAll(std::vector<TSpirometryRecordContainer*> records, TDoAllCallbacks callbacks,
               TFileController* controller)
    : FChosenRecords(std::move(records)), FCallbacks(std::move(callbacks)), FRunKind(rkChosenRecords),
      FController(controller), FMainForm(Patients().GetMainForm())
{
    ++LiveRuns;
}

TDoAll::~TDoAll()
{
    --LiveRuns;
}

int TDoAll::GetLiveCount()
{
    return LiveRuns;
}

QString TDoAll::ErrorText(const std::exception& error)
{
    if (const auto* own = dynamic_cast<const Exception*>(&error))
        return own->Message();
    return QString::fromUtf8(error.what());
}

void TDoAll::Run()
{
    // The records stay open and unchanged by the user until the run lets them go.
    if (FMainForm)
        FMainForm->BeginRecordsHeld();
    // Must be set before the start, as a short run could otherwise end first. After start() the
    // object may already be gone, so nothing here may use it.
    SetFreeOnTerminate(true);
    start();
}

void TDoAll::run()
{
    FCancelled = false;
    if (FRunKind == rkOneRecord)
        RunOneRecord();
    else
        RunChosenRecords();
    // Reached after a refused question too, so the hold taken in Run is matched by a release.
    Guarded([this] {
        Synchronize([this] {
            RunThenClose([this] { ShowError(); },
                         [this] {
                             if (FMainForm)
                                 FMainForm->EndRecordsHeld();
                         });
        });
    });
}

bool TDoAll::Guarded(const std::function<void()>& body)
{
    try {
        body();
        return true;
    } catch (const std::exception& e) {
        // The first error wins: if a record fails and the finished callback then fails as well,
        // the user sees the record's error.
        if (FError.isEmpty())
            FError = ErrorText(e);
    } catch (...) {
        if (FError.isEmpty())
            FError = QStringLiteral("Unexpected error");
    }
    return false;
}

void TDoAll::ShowError()
{
    if (!FError.isEmpty())
        ShowMessage(FError);
}

// The question in the main thread; false stops the run. A question that raises is a refusal after which
// only the ended callback, which frees what the question made, runs.
bool TDoAll::Ask(const std::function<bool()>& question)
{
    // A missing question counts as yes. After a plain no, none of the later callbacks runs, the
    // ended one included.
    const bool asked = Guarded([&] { Synchronize([&] { FAskedFirstResult = !question || question(); }); });
    if (!asked)
        RunEnded();
    return asked && FAskedFirstResult;
}

void TDoAll::RunFinishedAndEnded()
{
    if (FCallbacks.Finished)
        Guarded([this] { Synchronize(FCallbacks.Finished); });
    RunEnded();
}

void TDoAll::RunEnded()
{
    // Called in the worker thread, unlike Finished, so it must not touch forms directly.
    if (FCallbacks.Ended)
        Guarded(FCallbacks.Ended);
}

void TDoAll::RunOneRecord()
{
    // The per-record callback runs in the worker thread and uses this to have parts of its work
    // done in the main thread.
    const THandOver handOver = [this](const std::function<void()>& call) { Synchronize(call); };
    std::function<bool()> question;
    if (FCallbacks.AskedFirstForRecord)
        question = [this] { return FCallbacks.AskedFirstForRecord(*FSingleRecord); };
    if (!Ask(question))
        return;
    // If Started raises, the record is not processed, but Finished and Ended still run.
    Guarded([&] {
        if (FCallbacks.Started)
            FCallbacks.Started();
        if (FCallbacks.PerRecord)
            FCallbacks.PerRecord(*FSingleRecord, handOver, *this);
    });
    RunFinishedAndEnded();
}

void TDoAll::RunChosenRecords()
{
    const THandOver handOver = [this](const std::function<void()>& call) { Synchronize(call); };
    if (!Ask(FCallbacks.AskedFirstForChosenRecords))
        return;

    // Becomes true only once BeginUpdate has returned, so EndUpdate is not called without its
    // partner.
    bool updating = false;
    Guarded([&] {
        if (FCallbacks.Started)
            FCallbacks.Started();
        Synchronize([&] {
            if (FController) {
                FController->BeginUpdate();
                updating = true;
            }
            // There may be no bar, hence the checks below. Its range is the number of records, one
            // step for each completed: three records, three steps.
            FProgressBar = FMainForm ? FMainForm->GetFreeProgressBar() : nullptr;
            if (FProgressBar)
                FProgressBar->Start(0, int(FChosenRecords.size()), true, true, this);
        });
        for (TSpirometryRecordContainer* record : FChosenRecords) {
            // Looked at between records only: a cancel during the second of five lets the second
            // finish and the third never starts.
            Synchronize([this] { FCancelled = FProgressBar && FProgressBar->GetCancelled(); });
            if (FCancelled || isInterruptionRequested())
                break;
            // False ends the loop without an error message. An exception ends it too, since the
            // guard surrounds the whole loop and not the single record.
            if (FCallbacks.PerRecord && !FCallbacks.PerRecord(*record, handOver, *this))
                break;
            Synchronize([this] {
                if (FProgressBar)
                    FProgressBar->StepIt();
            });
        }
    });
    // The closing steps run whatever happened in the loop.
    Guarded([&] {
        // Done before the finished callback, which therefore runs after the controller's update
        // has been closed.
        Synchronize([&] {
            RunThenClose(
                [&] {
                    if (updating)
                        FController->EndUpdate();
                },
                [this] {
                    if (FProgressBar)
                        FProgressBar->Finish();
                });
        });
    });
    RunFinishedAndEnded();
}
