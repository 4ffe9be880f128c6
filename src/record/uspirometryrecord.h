#pragma once
// The serial record: one patient's header, timeline, comments and opinions, with the flags that govern
// editing and saving, the update batches and listeners through which windows and the file controller
// follow it, the operations of editors, importers and the server client, its record file, and the
// lists of records with their searches and sort orders.

#include "SerixComment.h"
#include "SerixConstants.h"
#include "SerixOpinion.h"
#include "sxdatetime.h"
#include "sxmath.h"
#include "sxstringlist.h"
#include "uspirometrytimeline.h"
#include "vornlists.h"

#include <QString>
#include <memory>
#include <vector>

class IProcessUserMessage;
class QIODevice;
class TCorvaneHeader;
class TDemographic;
class TDemographicContainer;
class TDemographicReadOnly;
class TReadOnlyCorvaneHeader;
class TSpirometryRecordContainer;
class TTextFile;
class TXmlDocument;
class TXmlNode;

// What a record tells its listeners.
using TRecordChangeCode = quint8;
enum : TRecordChangeCode {
    rcHeader = 0,   // the file name changed through SetFileName, or the header changed
    rcTimeline = 1, // the timeline changed
    rcComments = 2, // the comments or the opinions changed
    rcGeneral = 3,  // an item added, the end of an update batch, a listener just registered
    rcDestroyed = 4 // the record is being destroyed
};

// A listener is not owned; it removes itself before it is destroyed.
class ISpirometryRecordListener
{
public:
    virtual ~ISpirometryRecordListener() = default;
    virtual void RecordNotification(TSpirometryRecordContainer* record, TRecordChangeCode code) = 0;
};

// Loading options (bits of the record loader).
enum : int { loReadOnly = 1, loAdmitWhenInDatabase = 2, loNotInRecentFiles = 4 };

class TSpirometryRecordBase : public TVornBaseListObject
{
    SX_VORN_CLASS(TSpirometryRecordBase)
public:
    TSpirometryRecordBase();
    ~TSpirometryRecordBase() override;

    QString FFileName;
    bool FNeedsSaving = false;
    bool FFileNameChanged = false;
    std::unique_ptr<TDemographicContainer> FHeader;
    std::unique_ptr<TCorvaneHeader> FCorvaneHeader;
    bool FReadOnly = false;
    bool FCanBeSaved = true;
    bool FAddToRecentFiles = true;
    std::unique_ptr<TSerixCommentReadOnlyObjectListContainer> FActiveComments;
    std::unique_ptr<TSerixCommentListContainer> FComments;
    std::unique_ptr<TSerixOpinionReadOnlyObjectListContainer> FActiveOpinions;
    std::unique_ptr<TSerixOpinionListContainer> FOpinions;
    TSpirometryRecordContainer* FContainer = nullptr;
    std::unique_ptr<TSpirometryListContainer> FTimeline;
    std::vector<ISpirometryRecordListener*> FListeners;
    int FUpdateCount = 0;
    TStringList FOpinionsText;
};

class TSpirometryRecordReadOnly : public TVornAccessListObjectOf<TSpirometryRecordBase>
{
    SX_VORN_CLASS(TSpirometryRecordReadOnly)
public:
    using TVornAccessListObjectOf::TVornAccessListObjectOf;

    // Copies another record: file name and flags, header, device header, comments, opinions, timeline,
    // and last the needs-saving flag as the other record gives it.
    void Assign(const TVornAccessListObject& source) override;

    TSpirometryRecordContainer* GetContainer() const { return FData->FContainer; }
    QString GetFileName() const { return FData->FFileName; }
    // Needs saving and can be saved.
    bool GetNeedsSaving() const { return FData->FNeedsSaving && FData->FCanBeSaved; }
    bool GetIsReadOnly() const { return FData->FReadOnly; }
    bool GetFileNameChanged() const { return FData->FFileNameChanged; }
    bool GetAddToRecentFiles() const { return FData->FAddToRecentFiles; }
    bool GetCanBeSaved() const { return FData->FCanBeSaved; }
    // Can be saved and not read only.
    bool IsSaveable() const { return FData->FCanBeSaved && !FData->FReadOnly; }

    TDemographicReadOnly* GetDemographic() const;
    const TReadOnlyCorvaneHeader* GetCorvaneHeader() const;
    TSpirometryListReadOnly* GetTimeline() const;
    TSerixCommentListReadOnly* GetComments() const;
    TSerixOpinionListReadOnly* GetOpinions() const;
    // The comments and opinions that are not deleted.
    TSerixCommentReadOnlyObjectListReadOnly* GetCommentsReadOnlyObjectList() const;
    TSerixOpinionReadOnlyObjectListReadOnly* GetOpinionsReadOnlyObjectList() const;
    // One line per active opinion: its text, then " (" + user name + ")" when there is a user name.
    const TStringList& GetOpinionsText() const;

    // Full name and patient id (or "No name or hospital number"), then the file name without folder
    // and extension.
    QString GetDisplayName() const;
    QString GetTitleWithDates() const;
    // As GetDisplayName with the file name as stored.
    QString GetDisplayNameWithFile() const;
    bool SamePatient(const TSpirometryRecordReadOnly& other) const;
    bool SameRecord(const TSpirometryRecordReadOnly& other) const;
    // None of the patient id and the names occurs in the text (both lower-cased).
    bool TextHasNoIdentifiers(const QString& text) const;
    // Active comments, active opinions and the comments of readings hold no identifier.
    bool FreeTextsHaveNoIdentifiers() const;

    void BeginUpdate() const;
    void EndUpdate() const;
    // Registers a listener and tells it code 3 at once.
    void AddListener(ISpirometryRecordListener* listener) const;
    void RemoveListener(ISpirometryRecordListener* listener) const;
    int GetListenerCount() const { return int(FData->FListeners.size()); }
    int GetUpdateCount() const { return FData->FUpdateCount; }
    // Calls every listener from the last registered to the first, unless a batch is open and the call
    // is not forced.
    void NotifyListeners(TRecordChangeCode code, bool forced = false) const;

    // Appends "serialspirometryrecord" with the version, the header with the active comments and
    // opinions, and the timeline.
    void WriteRecordXML(TXmlNode& parent) const;
    // The record's element with all but the timeline; returns it.
    TXmlNode* WriteRecordHeaderXML(TXmlNode& parent) const;
    // A whole record document ("serialspirometryrecords"), empty elements removed.
    TXmlDocument CreateRecordDocument() const;

    // Makes the document a clipboard snippet of the stretch from start to end (both inclusive): the
    // control with the stretch and the work exposures, and the timeline with the events and the readings
    // as the flags ask.
    void WriteSnippet(TXmlDocument& document, bool events, bool readings, TDateTime start,
                      TDateTime end) const;
};

// The stretch a snippet was copied from.
struct TSnippetStretch {
    TDateTime Start = 0;
    TDateTime End = 0;
};

class TSpirometryRecord : public TSpirometryRecordReadOnly
{
    SX_VORN_CLASS(TSpirometryRecord)
public:
    using TSpirometryRecordReadOnly::TSpirometryRecordReadOnly;

    TDemographic* GetDemographic() const;
    TCorvaneHeader* GetCorvaneHeader() const;
    TSpirometryList* GetTimeline() const;
    TSerixCommentList* GetComments() const;
    TSerixOpinionList* GetOpinions() const;

    // A new name sets file name changed and tells code 0; the same name does nothing.
    void SetFileName(const QString& name);
    void SetNeedsSaving(bool value) { FData->FNeedsSaving = value; }
    void SetReadOnly(bool value) { FData->FReadOnly = value; }
    void SetFileNameChanged(bool value) { FData->FFileNameChanged = value; }
    void SetAddToRecentFiles(bool value) { FData->FAddToRecentFiles = value; }
    void SetLoadingOptions(int options);

    // The timeline's AddItem (an item before 1900 raises and nothing is told); code 3.
    TSpirometryContainer* AddItem(std::unique_ptr<TSpirometryContainer> item);
    TSpirometryContainer* AddEvent(int kind, TDateTime time);
    TSpirometryContainer* AddReading(TDateTime time, const std::vector<quint8>& measureSlots,
                                     const std::vector<Single>& values);
    void AddComment(const QString& userName, const QString& comment, bool excludeReadings, TDateTime start,
                    TDateTime end);
    // A date of 0 becomes now.
    void AddOpinion(const QString& userName, const QString& opinion, TDateTime date, TExpertScore score);
    void AssignRecord(const TSpirometryRecordReadOnly& other, bool clearReadOnly);

    // Closes a record that stops or starts mid-day with end work / go to bed and start work / wake up.
    void AddMissingEndEvents();
    void UpdateAgeFromDOB();
    // Start-work events with an exposure index outside the list are reported and get index 0.
    void ValidateWorkExposures(IProcessUserMessage& processor);
    // Asks the user first; the only exposure is refused with a message.
    void DeleteWorkExposure(int index);
    void ReassignWorkExposureIndexes(int deletedIndex);
    void AddCommentsForExcludedDays(const std::vector<int>& dayOffsets);
    void RebuildActiveComments();
    void RebuildActiveOpinions();
    void MarkCommentsChanged();

    // Reads the file named by the record's file name. The file is parsed and read into a fresh record
    // first, so a file that cannot be read leaves this record as it was.
    void LoadFromFile(IProcessUserMessage& processor);
    // Returns whether the document came from a newer version when asked to report it (the record then
    // stays editable).
    bool LoadFromStream(QIODevice& stream, IProcessUserMessage& processor, bool reportNewerVersion);
    bool ReadXMLDocument(const TXmlDocument& document, IProcessUserMessage& processor,
                         bool reportNewerVersion);
    void ReadRecordXML(const TXmlNode& root, IProcessUserMessage& processor);

    // A snippet's control: its stretch, and its work exposures merged into the interpretation settings
    // (only names the record lacks are added). A missing control or child raises EInvalidXML.
    TSnippetStretch ReadSnippetControl(const TXmlDocument& document, IProcessUserMessage& processor);
    // Pastes the snippet's events and readings, as the flags ask, with the start of its stretch at the
    // paste time, after merging its work exposures. The whole snippet is read and checked first: one
    // that cannot be pasted raises EInvalidXML (or its item's error) and changes nothing.
    void insertXMLRecordsSnippet(const TXmlDocument& document, bool events, TDateTime pasteTime,
                                 bool readings, IProcessUserMessage& processor);

    // The older text record files (olderrecordfiles.cpp). ReadSDFFile reads the file named by the
    // record's file name, a ".SD1" file when its extension says so; the record's name ends in ".SDF".
    void ReadSDFFile(IProcessUserMessage& processor);
    void LoadSDF(TTextFile& file, IProcessUserMessage& processor, bool isSD1);
    void ReadSDFItems(const QString& fileName, TTextFile& file, IProcessUserMessage& processor);
    void ReadDIF(const QString& recordFileName, IProcessUserMessage& processor,
                 std::vector<int>& excludedDays);

    // The record's change callbacks.
    void CommentsChanged(TListChange change);
    void OpinionsChanged(TListChange change);
    void HeaderChanged(TListChange change);
    void TimelineChanged(TListChange change);

private:
    // Reads a parsed document into a fresh record and, when that worked, copies it into this one.
    void ReadDocumentWhole(const TXmlDocument& document, IProcessUserMessage& processor);
};

class TSpirometryRecordSaveable : public TSpirometryRecord
{
    SX_VORN_CLASS(TSpirometryRecordSaveable)
public:
    using TSpirometryRecord::TSpirometryRecord;

    // Replaces the record's file whole (a failed save leaves the old file), then clears needs saving
    // and file name changed. Characters that XML cannot hold are written as "?" and reported to the
    // processor, or in a message box when there is none. Errors of the file system raise.
    bool SaveToFile(IProcessUserMessage* processor = nullptr);
};

class TSpirometryRecordContainer
    : public TVornContainerListObjectOf<TSpirometryRecordBase, TSpirometryRecordReadOnly, TSpirometryRecord>
{
    SX_VORN_CLASS(TSpirometryRecordContainer)
public:
    TSpirometryRecordContainer();
    ~TSpirometryRecordContainer() override;

    TSpirometryRecordReadOnly* GetRecordReadOnly() const { return GetReadOnly(); }
    // Raises "This record is read only." for a read-only record.
    TSpirometryRecord* GetRecord() const;
    // Raises "This record cannot be saved." unless the record is saveable.
    TSpirometryRecordSaveable* GetSaveable() const;

    TDateTime GetFirstDate() const;
    TDateTime GetFirstDateTime() const;
    TDateTime GetLastDate() const;
    TDateTime GetLastDateTime() const;

private:
    std::unique_ptr<TSpirometryRecordSaveable> FSaveable;
};

// Removes the identifying children of the header from a record document (the copy sent to the records
// server); a document without record or header raises EInvalidXML.
void StripIdentifyingFields(TXmlDocument& document);

// The version written to record files; a file of a greater version opens read only.
inline constexpr int RecordFileVersion = 2;

// ---------------------------------------------------------------------------------------------------
// Record lists

// Sort orders of record lists.
using TRecordSortType = quint8;
enum : TRecordSortType {
    rstNameThenTimeAscending = 0,
    rstNameThenTimeDescending = 1,
    rstTimeAscending = 2,
    rstTimeDescending = 3
};
// -1, 0 or 1 for two records in a sort order; 0 for an order that does not sort.
int CompareRecords(const TSpirometryRecordReadOnly& a, const TSpirometryRecordReadOnly& b,
                   TRecordSortType sortType);

class TSpirometryRecordListBaseReadOnly : public TVornListBaseReadOnly
{
    SX_VORN_CLASS(TSpirometryRecordListBaseReadOnly)
public:
    using TVornListBaseReadOnly::TVornListBaseReadOnly;

    enum : quint8 { smFileName = 0, smPatientID = 1, smInternetPatientID = 2 };

    bool IsEqual(const TVornAccessListObject* a, const TVornAccessListObject* b) const override;
    bool MatchesSearch(const TVornAccessListObject* item) const override;

    // The searches set these on the list's rules, which are otherwise read only.
    void SetSearch(quint8 mode, const QString& text, qint32 id) const;
    quint8 GetSearchMode() const { return FSearchMode; }

private:
    mutable quint8 FSearchMode = smFileName;
    mutable QString FSoughtFileName;
    mutable QString FSoughtPatientID;
    mutable qint32 FSoughtInternetPatientID = -1;
};

class TSpirometryRecordListBase : public TVornListBase
{
    SX_VORN_CLASS(TSpirometryRecordListBase)
public:
    using TVornListBase::TVornListBase;
    std::unique_ptr<TVornContainerListObject> CreateCopy(const TVornAccessListObject* item) const override;
};

// The searches of both record list views.
template <class TBase> class TSpirometryRecordListQueries : public TBase
{
public:
    using TBase::TBase;

    TSpirometryRecordReadOnly* GetRecordReadOnly(int index) const
    {
        return static_cast<TSpirometryRecordReadOnly*>(this->GetItem(index));
    }
    // The first record from `start` whose file name without folder and extension is the text (exact).
    int IndexOfFileName(const QString& text, int start = 0) const
    {
        Rules()->SetSearch(TSpirometryRecordListBaseReadOnly::smFileName, text, -1);
        return this->FindMatching(start);
    }
    int IndexOfPatientID(const QString& text, int start = 0) const
    {
        Rules()->SetSearch(TSpirometryRecordListBaseReadOnly::smPatientID, text, -1);
        return this->FindMatching(start);
    }
    int IndexOfInternetPatientID(qint32 id, int start = 0) const
    {
        Rules()->SetSearch(TSpirometryRecordListBaseReadOnly::smInternetPatientID, QString(), id);
        return this->FindMatching(start);
    }

private:
    const TSpirometryRecordListBaseReadOnly* Rules() const
    {
        return static_cast<const TSpirometryRecordListBaseReadOnly*>(this->GetReadOnlyBase());
    }
};

class TSpirometryRecordListReadOnly
    : public TSpirometryRecordListQueries<TVornSupportsReadOnlyObjectListReadOnly>
{
    SX_VORN_CLASS(TSpirometryRecordListReadOnly)
public:
    using TSpirometryRecordListQueries::TSpirometryRecordListQueries;
    TSpirometryRecordReadOnly* GetItem(int index) const override;
    TSpirometryRecordReadOnly* GetRecord(int index) const { return GetItem(index); }
};

class TSpirometryRecordList : public TSpirometryRecordListQueries<TVornList>
{
    SX_VORN_CLASS(TSpirometryRecordList)
public:
    using TSpirometryRecordListQueries::TSpirometryRecordListQueries;

    TSpirometryRecordContainer* GetContainer(int index) const;
    // The editable view; raises for a read-only record.
    TSpirometryRecord* GetRecord(int index) const;
    void Add(std::unique_ptr<TSpirometryRecordContainer> record) { TVornList::Add(std::move(record)); }
    using TVornList::Add;
    // Stores the sort type (low 7 bits) and sorts again.
    void SortBy(TRecordSortType sortType);
    void Sort() override;
};

class TSpirometryRecordListContainer
    : public TVornListContainerOf<TSpirometryRecordListBaseReadOnly, TSpirometryRecordListBase,
                                  TSpirometryRecordListReadOnly, TSpirometryRecordList>
{
    SX_VORN_CLASS(TSpirometryRecordListContainer)
public:
    TSpirometryRecordList* GetList() const { return GetEditable(); }
    TSpirometryRecordListReadOnly* GetListReadOnly() const { return GetReadOnly(); }
};

// References to record views owned elsewhere, never freed.
class TSpirometryRecordReadOnlyObjectListReadOnly : public TSpirometryRecordListReadOnly
{
    SX_VORN_CLASS(TSpirometryRecordReadOnlyObjectListReadOnly)
public:
    using TSpirometryRecordListReadOnly::TSpirometryRecordListReadOnly;
};

class TSpirometryRecordReadOnlyObjectList : public TSpirometryRecordListQueries<TVornReadOnlyObjectList>
{
    SX_VORN_CLASS(TSpirometryRecordReadOnlyObjectList)
public:
    using TSpirometryRecordListQueries::TSpirometryRecordListQueries;

    TSpirometryRecordReadOnly* GetItem(int index) const override;
    TSpirometryRecordReadOnly* GetRecord(int index) const { return GetItem(index); }
    int Add(TSpirometryRecordReadOnly* record) { return TVornReadOnlyObjectList::Add(record); }
    void AddList(const TVornListReadOnly& other);
    void SortBy(TRecordSortType sortType);
    void Sort() override;
};

class TSpirometryRecordReadOnlyObjectListContainer
    : public TVornReadOnlyObjectListContainerOf<TSpirometryRecordListBaseReadOnly,
                                                TSpirometryRecordReadOnlyObjectListReadOnly,
                                                TSpirometryRecordReadOnlyObjectList>
{
    SX_VORN_CLASS(TSpirometryRecordReadOnlyObjectListContainer)
public:
    TSpirometryRecordReadOnlyObjectList* GetList() const { return GetEditable(); }
    TSpirometryRecordReadOnly* GetRecord(int index) const { return GetEditable()->GetRecord(index); }
};
