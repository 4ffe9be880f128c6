#pragma once
// The worker thread that runs one operation over one record or over the records in use, so that the
// main window stays responsive and the user can cancel between records. Windows, the file controller
// and the progress bar are reached only through the blocking hand-over; the record being worked on is
// changed only in code handed over to the main thread.

#include "VornThread.h"

#include <functional>
#include <vector>

class IPatientsMainForm;
class TFileController;
class TSpirometryRecordContainer;
class TVornProgressBar;

// Runs the call in the main thread and waits for it; an error it raises reaches the caller.
using THandOver = std::function<void(const std::function<void()>& call)>;

// The five callbacks of a run, each on the thread named. Any may be empty.
struct TDoAllCallbacks {
    // Main thread, before a one-record run; false refuses.
    std::function<bool(TSpirometryRecordContainer& record)> AskedFirstForRecord;
    // Main thread, before a run over the records in use; false refuses.
    std::function<bool()> AskedFirstForChosenRecords;
    // Worker, when the work starts.
    std::function<void()> Started;
    // Worker, once per record; false stops a run over the records in use.
    std::function<bool(TSpirometryRecordContainer& record, const THandOver& handOver, TVornThread& thread)>
        PerRecord;
    // Main thread, when the work has ended.
    std::function<void()> Finished;
    // Worker, last; frees what the question made.
    std::function<void()> Ended;
};

class TDoAll : public TVornThread
{
    Q_OBJECT
public:
    enum TRunKind : quint8 { rkOneRecord, rkChosenRecords };

    // A one-record run: no progress bar, the file controller's notifications not held.
    TDoAll(TSpirometryRecordContainer* record, TDoAllCallbacks callbacks);
    // A run over the records given (in that order), holding the controller's notifications and
    // borrowing a free progress bar of the main window.
    TDoAll(std::vector<TSpirometryRecordContainer*> records, TDoAllCallbacks callbacks,
           TFileController* controller);

    // Main thread: makes the main window hold (disabled, Cancel live) from now until the run has
    // ended; then starts the worker, which frees itself.
    void Run();

    TRunKind GetRunKind() const { return FRunKind; }
    bool GetCancelled() const { return FCancelled; }
    bool GetAskedFirstResult() const { return FAskedFirstResult; }
    TVornProgressBar* GetProgressBar() const { return FProgressBar; }

    // The message shown when a callback raised: the error's own text.
    static QString ErrorText(const std::exception& error);
    // Runs made and not yet freed.
    static int GetLiveCount();
    ~TDoAll() override;

protected:
    void run() override;

private:
    void RunOneRecord();
    void RunChosenRecords();
    // Runs the body; a raised error is kept to be shown once the run has closed.
    bool Guarded(const std::function<void()>& body);
    bool Ask(const std::function<bool()>& question);
    void RunFinishedAndEnded();
    void RunEnded();
    void ShowError();

    bool FCancelled = false;
    bool FAskedFirstResult = false;
    TVornProgressBar* FProgressBar = nullptr;
    TSpirometryRecordContainer* FSingleRecord = nullptr;
    std::vector<TSpirometryRecordContainer*> FChosenRecords;
    TDoAllCallbacks FCallbacks;
    TRunKind FRunKind;
    TFileController* FController = nullptr;
    IPatientsMainForm* FMainForm = nullptr;
    QString FError; // the first error raised, shown at the end
};
