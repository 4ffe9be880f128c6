#pragma once
// The program's one record loader: it reads record files by their extension, applies the caller's
// loading options, has the file controller admit each record and hands back the admitted ones; and it
// closes records for the file controller, asking first whether a changed record is to be saved. Main
// thread only.

#include "FileController.h"
#include "services/DeviceServices.h"
#include "sxstringlist.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class IProcessUserMessageNestable;
class IStoreUserMessages;
class QListWidget;
class QTreeWidget;
class TCalculateSerix2bScore;
class TSpirometryRecord;
class TSpirometryRecordContainer;
class TSpirometryRecordListReadOnly;
class TVornProgressBar;

// What the loader uses of the main window; the main window implements it and registers itself with
// Patients().SetMainForm.
class IPatientsMainForm
{
public:
    virtual ~IPatientsMainForm() = default;
    // A progress bar for a long operation, or none.
    virtual TVornProgressBar* GetFreeProgressBar() = 0;
    // Puts the file at the front of the recently used files; an empty name is ignored.
    virtual void AddRecentFile(const QString& fileName) = 0;
    virtual void BeginBusy() = 0;
    virtual void EndBusy() = 0;
    // While bulk runs hold open records the window takes no command and only the Cancel links of its
    // progress bars stay live. Nested: the window is itself again when the last run ends.
    virtual void BeginRecordsHeld() = 0;
    virtual void EndRecordsHeld() = 0;
};

struct TPatientsTexts {
    static QString ResultsOfLoading();
    static QString FileMissing();
    static QString AlreadyOpen();
    static QString UnknownType();
    static QString SXFFailed(); // followed by the message
    static QString OldFormat();
    static QString NoMainFileForDIF();
    static QString NotCorvane();
    static QString CorvaneFileNames();
    static QString NoExcel();
    static QString CannotConvert();
    static QString Piko1Failed(); // followed by the message
    static QString LoadingOptionsFailed();
    static QString NothingConverted();
    static QString SomeOpened(int admitted, int read);
    static QString Unexpected();      // followed by the message
    static QString ChangedQuestion(); // after the file name or title
    static QString CloseQuestionKey();
};

struct TOperationsTexts {
    static QString EventsFinished();
    static QString ExportOperation();
    static QString ExportFileDescription();
    static QString ExportFilter();
    static QString ExportOverwriteKey();
    static QString ExportInitialisingFailed();
};

// The state of an export into a new Corvane 5370 database. The four lists exist from the export's
// question to its end.
struct TExportNewCorvaneInfo {
    // 1 or 2: the database version the next export writes; set by the main window before a run.
    qint32 Version = 0;
    // The record being exported, handed to the main thread.
    TSpirometryRecord* Record = nullptr;
    // The database chosen for the last export, offered again at the next.
    QString FileName;
    std::unique_ptr<TStringList> Messages;  // problems met when the export started
    std::unique_ptr<TStringList> Converted; // titles of the records written
    std::unique_ptr<TStringList> Failed;    // titles of the records whose export raised
    std::unique_ptr<TStringList> SameId;    // titles not written: id under another name, or no id
};

// One edit of a record's timeline, worked out on the worker and applied in the main thread.
struct TStandardEventEdit {
    enum TKind : quint8 { seDelete, seAddEvent, seAddStartWork };
    TKind Kind = seAddEvent;
    TEventTypes Kinds;  // seDelete: the kinds deleted
    TDateTime From = 0; // seDelete: from, and up to (not including)
    TDateTime To = 0;   //
    int EventKind = 0;  // seAddEvent
    TDateTime Time = 0; // seAddEvent, seAddStartWork
};

// The edits that add the standard events to a record whose score has been calculated, in the order
// they are applied: the days from the last to the first, each first its deletions, then its events.
// The start-work events take the exposure index given when they are applied.
std::vector<TStandardEventEdit> PlanStandardEvents(const TSetEventsOptions& options,
                                                   const TCalculateSerix2bScore& score);
// Whether day n (from 0) of a pattern of work days then rest days is a work day; a pattern shorter than
// a day has none.
bool IsPatternWorkDay(int n, qint32 workDays, qint32 restDays);

class TPatients : public IRecordListCloser
{
public:
    TPatients() = default;
    TPatients(const TPatients&) = delete;
    TPatients& operator=(const TPatients&) = delete;

    void SetMainForm(IPatientsMainForm* mainForm) { FMainForm = mainForm; }
    IPatientsMainForm* GetMainForm() const { return FMainForm; }

    // Loads the files into the output list (one entry per admitted record: title with dates, container)
    // and fills the tree with what was reported; true when nothing at all was reported. One EPR record id
    // per file; none given means -1 for each.
    bool LoadFiles(const QStringList& fileNames, QTreeWidget* tree, const QList<qint32>* eprRecordIDs,
                   int loadingOptions, QListWidget& output);
    bool LoadFile(const QString& fileName, QTreeWidget* tree, qint32 eprRecordID, int loadingOptions,
                  QListWidget& output);
    // True when every record read from the file was admitted and nothing failed.
    bool LoadFileAndAdmit(const QString& fileName,
                          const std::shared_ptr<IProcessUserMessageNestable>& processor, qint32 eprRecordID,
                          int loadingOptions, QListWidget& output);
    // Appends the records read to the working list; problems go to the processor.
    void ReadFileByExtension(const QString& fileName,
                             const std::shared_ptr<IProcessUserMessageNestable>& processor,
                             int loadingOptions, TStringList& records);
    static TSpirometryRecordContainer* GetRecordContainer(const TStringList& records, int index);

    // The store that the last LoadFiles or LoadFile filled.
    std::shared_ptr<IStoreUserMessages> GetLastResults() const { return FLastResults; }

    // Closing.
    bool QuerySaveRecord(TSpirometryRecordContainer& record);
    bool CloseRecordAt(QListWidget& list, int index) override;
    bool DropRecordAt(QListWidget& list, int index);
    void CloseAll(QListWidget& list) override;
    void DropAll(QListWidget& list) override;
    void CloseSelected(QListWidget& list) override;

    // Operations over many records. Anonymise runs on the main thread; the others are the callbacks of
    // the bulk runs (TFileController::DoOnChosenRecords), each on the thread its run gives it.

    // Replaces the identifying header fields of every record in order; a read-only record raises "This
    // record is read only." and the records before it keep their changes.
    void Anonymise(const TSpirometryRecordListReadOnly& records);
    TSetEventsOptions& GetEventOptions() { return FEventOptions; }
    TExportNewCorvaneInfo& GetExportInfo() { return FExportInfo; }
    // Builds with the dialog and with the module of the version.
    static bool CanAskEventOptions();
    static bool CanExportCorvane(qint32 version);

    bool AskEventOptions();
    void PrepareEventTimes();
    // Works out the events on the worker and applies them in one hand-over inside the record's update
    // bracket, so its listeners hear of the change once, in the main thread. True.
    bool AddStandardEvents(TSpirometryRecordContainer& record, const THandOver& handOver,
                           TVornThread& thread);
    void ShowEventsFinished();
    bool AskExport();
    bool ExportRecord(TSpirometryRecordContainer& record, const THandOver& handOver, TVornThread& thread);
    void ShowExportResults();
    void FreeExportLists();
    // The summary lines of the export lists.
    QStringList ExportSummary() const;
    // The callbacks of the two runs.
    TDoAllCallbacks StandardEventsCallbacks();
    TDoAllCallbacks ExportCallbacks();

private:
    bool Finish(const std::shared_ptr<IStoreUserMessages>& store, QTreeWidget* tree);
    IdmCorvaneDB* ExportModule() const;
    void CloseEntry(QListWidget& list, int index);
    void CloseRecords(QListWidget& list, const std::vector<TSpirometryRecordContainer*>& records);

    void ReadSXF(const QString& fileName, IProcessUserMessage& processor, TStringList& records);
    void ReadOlderFile(const QString& fileName, bool isSD1, IProcessUserMessage& processor,
                       TStringList& records);
    bool ReadCorvane(const QString& fileName, const std::shared_ptr<IProcessUserMessageNestable>& processor,
                     TStringList& records);
    bool ReadMicroMedical(const QString& fileName,
                          const std::shared_ptr<IProcessUserMessageNestable>& processor,
                          TStringList& records);
    bool ReadAccess(const QString& fileName, const std::shared_ptr<IProcessUserMessageNestable>& processor,
                    TStringList& records);
    bool ReadMiniWrightDigital(const QString& fileName,
                               const std::shared_ptr<IProcessUserMessageNestable>& processor,
                               TStringList& records);
    void ReadPiko1(const QString& fileName, IProcessUserMessage& processor, TStringList& records);

    IPatientsMainForm* FMainForm = nullptr;
    std::shared_ptr<IStoreUserMessages> FLastResults;
    TSetEventsOptions FEventOptions;
    TExportNewCorvaneInfo FExportInfo;
};

// The program's loader, made on first use and kept for the run.
TPatients& Patients();
