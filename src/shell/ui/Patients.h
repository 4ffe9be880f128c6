#pragma once
// The program's one record loader: it reads record files by their extension, applies the caller's
// loading options, has the file controller admit each record and hands back the admitted ones; and it
// closes records for the file controller, asking first whether a changed record is to be saved. Main
// thread only.

#include "FileController.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class IProcessUserMessageNestable;
class IStoreUserMessages;
class QListWidget;
class QTreeWidget;
class TSpirometryRecordContainer;
class TStringList;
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

private:
    bool Finish(const std::shared_ptr<IStoreUserMessages>& store, QTreeWidget* tree);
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
};

// The program's loader, made on first use and kept for the run.
TPatients& Patients();
