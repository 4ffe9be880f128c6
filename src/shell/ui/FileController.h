#pragma once
// The program-wide holder of the open records: two sorted list boxes of records in use and not in use,
// the admission check of a newly read record, listeners told when records come, go or change, closing,
// and the modal chooser of the records a bulk operation works on. Main thread only.

#include "DoAll.h"
#include "uspirometryrecord.h"
#include "uvornform.h"

#include <QMetaType>

#include <memory>
#include <vector>

class IProcessUserMessage;
class QAction;
class QLabel;
class QListWidget;
class QPushButton;
class QToolButton;
class QWidget;
class TPatientChangeNotifier;
class TVornListBox;

Q_DECLARE_METATYPE(TSpirometryRecordContainer*)

class IFileControllerListener
{
public:
    virtual ~IFileControllerListener() = default;
    // Once at registration and after every rebuild of the lists.
    virtual void RecordsChanged() = 0;
    // An open record announced a change while notifications were not held.
    virtual void RecordChanged(TSpirometryRecordContainer* record, TRecordChangeCode code) = 0;
};

// The record loader's closing operations on a list whose entries hold record containers. A closed
// entry is gone from the list and its container freed (DropRecordEntry).
class IRecordListCloser
{
public:
    virtual ~IRecordListCloser() = default;
    // Asks about a changed record; true when it was closed.
    virtual bool CloseRecordAt(QListWidget& list, int index) = 0;
    // Every entry from the last to the first, asking; a record the user keeps does not stop the others.
    virtual void CloseAll(QListWidget& list) = 0;
    // Every entry from the last to the first, without asking.
    virtual void DropAll(QListWidget& list) = 0;
    // Every selected entry from the last to the first, asking.
    virtual void CloseSelected(QListWidget& list) = 0;
};

// Entries of the two list boxes: the record's title with dates as text, the container as data.
TSpirometryRecordContainer* RecordOfEntry(const QListWidget& list, int index);
// Inserts after the entries whose text does not sort after the record's title (A-Z folded).
int AddRecordEntry(QListWidget& list, TSpirometryRecordContainer* record);
// Removes the list's file controller as the record's listener, deletes the entry and frees the container.
void DropRecordEntry(QListWidget& list, int index);

class TFileController : public TVornForm, public ISpirometryRecordListener
{
    Q_OBJECT
public:
    static QString NotLoadedText();
    static QString NotChosenText();

    explicit TFileController(QWidget* parent = nullptr);
    ~TFileController() override;

    // The closing operations of the record loader; without one, records close without a question.
    void SetRecordCloser(IRecordListCloser* closer) { FCloser = closer; }

    bool CheckNewRecord(const TSpirometryRecordReadOnly& record, IProcessUserMessage& processor,
                        int loadingOptions);
    bool IsFileOpen(const QString& fileName) const;

    // Puts a record among the records in use (or not in use) and takes it over; the caller then runs
    // ListenToAllRecords, as the loader does.
    void AddRecord(std::unique_ptr<TSpirometryRecordContainer> record, bool inUse = true);

    void AddListener(IFileControllerListener* listener);
    void RemoveListener(IFileControllerListener* listener);
    void BeginUpdate();
    void EndUpdate();
    int GetUpdateCount() const { return FUpdateCount; }
    void Changed();
    void ListenToAllRecords();

    bool CloseRecord(TSpirometryRecordContainer* record);
    void CloseAll();

    int ChooseRecords(const QString& caption, const QString& useLabel, const QString& dontUseLabel);
    // Bulk runs on a worker (TDoAll), which frees itself. The run over the records in use takes them in
    // the order of the list; with none in use it shows the message of RequireChosenRecords, starts
    // nothing and returns false.
    void DoOnRecord(TSpirometryRecordContainer* record, TDoAllCallbacks callbacks);
    bool DoOnChosenRecords(TDoAllCallbacks callbacks);
    bool RequireLoadedRecords();
    bool RequireChosenRecords();
    void SelectFirstUnused();

    int GetDestCount() const;
    int GetSrcCount() const;
    int GetTotalCount() const { return GetDestCount() + GetSrcCount(); }
    TSpirometryRecordListReadOnly* GetAllRecords() const { return FAllRecords->GetListReadOnly(); }
    TSpirometryRecordListReadOnly* GetDestRecords() const { return FDestRecords->GetListReadOnly(); }
    TSpirometryRecordContainer* getAllRecord(int index) const;
    TSpirometryRecordContainer* getDestRecord(int index) const;
    TPatientChangeNotifier* GetPatientNotifier() const { return FPatientNotifier.get(); }

    void RecordNotification(TSpirometryRecordContainer* record, TRecordChangeCode code) override;

    TVornListBox* SrcList;
    TVornListBox* DstList;
    QLabel* NoLabel;
    QLabel* YesLabel;
    QAction* actnAllLeft;
    QAction* actnOneLeft;
    QAction* actnOneRight;
    QAction* actnAllRight;
    QToolButton* IncludeBtn;
    QToolButton* IncAllBtn;
    QToolButton* ExcludeBtn;
    QToolButton* ExAllBtn;
    QPushButton* btnOK;
    QPushButton* btnCancel;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildForm();
    void MoveAll(TVornListBox* from, TVornListBox* to);
    void MoveSelected(TVornListBox* from, TVornListBox* to);
    void SelectPosition(TVornListBox* list, int position);
    void UpdateMoveActions();
    void DeletePressed(TVornListBox* list);
    void OKClick();
    bool IsAlreadyOpen(const TSpirometryRecordReadOnly& record) const;
    // The entries of both lists, those not in use first.
    std::vector<TSpirometryRecordContainer*> OpenRecords() const;
    void CloseAt(QListWidget& list, int index);
    void CloseAllIn(QListWidget& list, bool ask);
    void RefreshEntryTexts();
    void ResortEntries(QListWidget& list);

    IRecordListCloser* FCloser = nullptr;
    std::vector<IFileControllerListener*> FListeners;
    int FUpdateCount = 0;
    std::unique_ptr<TSpirometryRecordListContainer> FAllRecords;
    std::unique_ptr<TSpirometryRecordListContainer> FDestRecords;
    std::shared_ptr<TPatientChangeNotifier> FPatientNotifier;
};

// The program's file controller; null before it is made and after it is gone.
TFileController* FileController();
