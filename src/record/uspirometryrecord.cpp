/*
 * Holds a spirometry record's parts (patient header, comments, opinions, timeline) in one data
 * object that a read-only view, an editable view and a container share. The container registers
 * the editable view's callbacks with the parts. A change in a part thus marks the record as
 * needing saving, refreshes the lists of undeleted comments or opinions, and reaches the record's
 * listeners with a change code. BeginUpdate and EndUpdate must be paired; between them notices are
 * held back, and the outermost EndUpdate sends a single general one. The record lists at the end
 * compare, search, copy and sort whole records through the same views.
 */
#include "uspirometryrecord.h"

#include "Demographic.h"
#include "FileIO.h"
#include "interpretation.h"
#include "sdfexceptions.h"
#include "sxexceptions.h"
#include "sxformat.h"
#include "sxmessagebox.h"
#include "sxstrings.h"
#include "uiusermessageprocessor.h"
#include "workexposures.h"
#include "xmldocument.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace
{
// TDateTime counts in days, so an hour is 1/24 of a day and a second 1/86400.
constexpr TDateTime OneHour = 1.0 / 24.0;
constexpr TDateTime OneSecond = 1.0 / 86400.0;

// Cuts a text comparison down to -1, 0 or 1, so that CompareRecords returns the same three values
// for names as for times.
int Sign(int value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

// Time differences are compared as singles.
int CompareTimes(TDateTime a, TDateTime b)
{
    // The subtraction comes first and only its result is narrowed. Two times one second apart near
    // day 45000 still differ by about 0.0000116; narrowed beforehand they would become equal, as
    // singles of that size lie minutes apart.
    const Single difference = Single(a - b);
    return difference < 0 ? -1 : (difference > 0 ? 1 : 0);
}

// An empty timeline counts as time 0, so in an ascending time sort such a record comes before
// those with a positive first time.
TDateTime FirstItemTime(const TSpirometryRecordReadOnly& record)
{
    const TSpirometryListReadOnly* timeline = record.GetTimeline();
    return timeline->GetCount() > 0 ? timeline->GetTimelineItem(0)->GetDateTime() : 0;
}

// Uses the mean year of 365.25 days and drops the fraction: 7300 days give 19.99 and so 19, 7305
// days give 20. The order of the two dates does not matter.
int WholeYears(TDateTime a, TDateTime b)
{
    return int(Trunc(std::fabs(a - b) / 365.25L));
}
} // namespace

// ---------------------------------------------------------------------------------------------------
// Data

TSpirometryRecordBase::TSpirometryRecordBase()
    : FHeader(std::make_unique<TDemographicContainer>()), FCorvaneHeader(std::make_unique<TCorvaneHeader>()),
      FActiveComments(std::make_unique<TSerixCommentReadOnlyObjectListContainer>()),
      FComments(std::make_unique<TSerixCommentListContainer>()),
      FActiveOpinions(std::make_unique<TSerixOpinionReadOnlyObjectListContainer>()),
      FOpinions(std::make_unique<TSerixOpinionListContainer>()),
      FTimeline(std::make_unique<TSpirometryListContainer>())
{
}

TSpirometryRecordBase::~TSpirometryRecordBase() = default;

// ---------------------------------------------------------------------------------------------------
// Read-only view

void TSpirometryRecordReadOnly::Assign(const TVornAccessListObject& source)
{
    const auto& from = VornCast<TSpirometryRecordReadOnly>(&source);
    // Compares the data and not the views, because two different views can stand over the same
    // record.
    if (from.FData == FData)
        return;
    FData->FFileName = from.GetFileName();
    FData->FFileNameChanged = from.GetFileNameChanged();
    FData->FReadOnly = from.GetIsReadOnly();
    FData->FAddToRecentFiles = from.GetAddToRecentFiles();
    FData->FHeader->GetReadOnly()->Assign(*from.GetDemographic());
    FData->FCorvaneHeader->Assign(*from.GetCorvaneHeader());
    // The lists of undeleted comments and opinions are not copied, since they are built from the
    // source's own items. This record's change callbacks refill them from its own lists. Listeners
    // and the update count also stay as they are.
    FData->FComments->GetEditable()->Assign(*from.GetComments());
    FData->FOpinions->GetEditable()->Assign(*from.GetOpinions());
    FData->FTimeline->GetEditable()->Assign(*from.GetTimeline());
    // Comes last because the callbacks of the parts set this flag to true; one that runs during
    // the copying above is overruled here by the source's value.
    FData->FNeedsSaving = from.GetNeedsSaving();
}

TDemographicReadOnly* TSpirometryRecordReadOnly::GetDemographic() const
{
    return FData->FHeader->GetReadOnly();
}

const TReadOnlyCorvaneHeader* TSpirometryRecordReadOnly::GetCorvaneHeader() const
{
    return FData->FCorvaneHeader.get();
}

TSpirometryListReadOnly* TSpirometryRecordReadOnly::GetTimeline() const
{
    return FData->FTimeline->GetReadOnly();
}

TSerixCommentListReadOnly* TSpirometryRecordReadOnly::GetComments() const
{
    return FData->FComments->GetReadOnly();
}

TSerixOpinionListReadOnly* TSpirometryRecordReadOnly::GetOpinions() const
{
    return FData->FOpinions->GetReadOnly();
}

// Gives the undeleted comments only, as last gathered by RebuildActiveComments; GetComments also
// gives those marked as deleted.
TSerixCommentReadOnlyObjectListReadOnly* TSpirometryRecordReadOnly::GetCommentsReadOnlyObjectList() const
{
    return FData->FActiveComments->GetReadOnly();
}

TSerixOpinionReadOnlyObjectListReadOnly* TSpirometryRecordReadOnly::GetOpinionsReadOnlyObjectList() const
{
    return FData->FActiveOpinions->GetReadOnly();
}

// The result is a buffer inside the record's data that each call clears and refills, so a
// reference kept from an earlier call shows the new lines.
const TStringList& TSpirometryRecordReadOnly::GetOpinionsText() const
{
    TStringList& lines = FData->FOpinionsText;
    lines.Clear();
    const TSerixOpinionReadOnlyObjectListReadOnly* active = GetOpinionsReadOnlyObjectList();
    for (int i = 0; i < active->GetCount(); ++i) {
        const TSerixOpinionReadOnly* opinion = active->GetItem(i);
        QString line = opinion->GetOpinion();
        // The name is added before the text is split, so it ends up on the last line: "Line one",
        // a break and "Line two" by user "ab" become "Line one" and "Line two (ab)".
        if (!opinion->GetUsername().isEmpty())
            line += QStringLiteral(" (") + opinion->GetUsername() + QStringLiteral(")");
        // The lines are set as one text, so line breaks inside an opinion make lines of their own.
        const QStringList parts = line.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
        // The pattern tries the two-character break first, so it counts as one break and not two.
        // Empty parts are kept, which preserves blank lines within an opinion.
        for (const QString& part : parts)
            lines.Add(part);
    }
    return lines;
}

namespace
{
// Joins whichever of the two fields is filled: both give "name, 123", a lone number gives "123"
// without a comma, and two empty fields give the fixed text.
QString NameAndPatientID(const TDemographicReadOnly& header)
{
    QString text;
    const QString fullName = header.GetFullName();
    if (!fullName.isEmpty())
        text = fullName;
    const QString patientID = header.GetPatientID();
    if (!patientID.isEmpty()) {
        if (!text.isEmpty())
            text += QStringLiteral(", ");
        text += patientID;
    }
    if (text.isEmpty())
        text = QStringLiteral("No name or hospital number");
    return text;
}
} // namespace

QString TSpirometryRecordReadOnly::GetDisplayName() const
{
    return NameAndPatientID(*GetDemographic()) + QStringLiteral(", ") +
           FileNameWithoutExtension(GetFileName());
}

QString TSpirometryRecordReadOnly::GetTitleWithDates() const
{
    return GetDisplayName() + QStringLiteral(": ") + DateToStr(GetTimeline()->GetFirstDate()) +
           QStringLiteral(" - ") + DateToStr(GetTimeline()->GetLastDate());
}

// Unlike GetDisplayName, this keeps the file name exactly as stored, extension included.
QString TSpirometryRecordReadOnly::GetDisplayNameWithFile() const
{
    return NameAndPatientID(*GetDemographic()) + QStringLiteral(", ") + GetFileName();
}

// Full name and patient ID must both agree, ignoring case. Two empty fields agree as well.
bool TSpirometryRecordReadOnly::SamePatient(const TSpirometryRecordReadOnly& other) const
{
    return SameText(GetDemographic()->GetFullName(), other.GetDemographic()->GetFullName()) &&
           SameText(GetDemographic()->GetPatientID(), other.GetDemographic()->GetPatientID());
}

// Compares the content and the file name, not the state: the read-only, needs-saving and
// recent-files flags play no part. The record lists use this as their test for equal items.
bool TSpirometryRecordReadOnly::SameRecord(const TSpirometryRecordReadOnly& other) const
{
    return GetFileName() == other.GetFileName() && GetDemographic()->EqualTo(*other.GetDemographic()) &&
           GetTimeline()->SameItems(*other.GetTimeline()) && GetComments()->SameAs(*other.GetComments()) &&
           GetOpinions()->SameAs(*other.GetOpinions());
}

// Looks for each field anywhere in the text, even inside a word, so the first name "Ann" makes
// "annual check" fail. It may therefore reject a harmless text.
bool TSpirometryRecordReadOnly::TextHasNoIdentifiers(const QString& text) const
{
    // Letters outside ASCII are folded too: a name missed here would go to the server.
    const QString lowered = text.toLower();
    const TDemographicReadOnly* header = GetDemographic();
    for (const QString& field : {header->GetPatientID(), header->GetFirstName(), header->GetMiddleNames(),
                                 header->GetFamilyName()}) {
        // An empty field has to be skipped: every text contains the empty string, so a header
        // without middle names would make every text fail.
        if (!field.isEmpty() && lowered.contains(field.toLower()))
            return false;
    }
    return true;
}

// Covers undeleted comments, undeleted opinions and the comments of readings, and stops at the
// first text that fails. Comments and opinions marked as deleted are not looked at.
bool TSpirometryRecordReadOnly::FreeTextsHaveNoIdentifiers() const
{
    const TSerixCommentReadOnlyObjectListReadOnly* comments = GetCommentsReadOnlyObjectList();
    for (int i = 0; i < comments->GetCount(); ++i)
        if (!TextHasNoIdentifiers(comments->GetItem(i)->GetComment()))
            return false;
    const TSerixOpinionReadOnlyObjectListReadOnly* opinions = GetOpinionsReadOnlyObjectList();
    for (int i = 0; i < opinions->GetCount(); ++i)
        if (!TextHasNoIdentifiers(opinions->GetItem(i)->GetOpinion()))
            return false;
    const TSpirometryListReadOnly* timeline = GetTimeline();
    for (int i = 0; i < timeline->GetCount(); ++i) {
        const TSpirometryItemReadOnly* item = timeline->GetTimelineItem(i);
        // The kind is tested first, so that AsReading is asked only of items that are readings.
        if (item->GetKind() == etReading && !TextHasNoIdentifiers(item->AsReading()->GetComment()))
            return false;
    }
    return true;
}

// Brackets may be nested; each call needs its own EndUpdate, on the error path too. The timeline
// and the header open a bracket of their own along with the record's.
void TSpirometryRecordReadOnly::BeginUpdate() const
{
    ++FData->FUpdateCount;
    FData->FTimeline->GetEditable()->BeginUpdates();
    FData->FHeader->GetEditable()->BeginUpdates();
}

// Closes the brackets of the timeline and the header while the record's count is still above 0.
// Callbacks that run at that moment are thus held back by NotifyListeners, and listeners get one
// rcGeneral instead of a series of notices.
void TSpirometryRecordReadOnly::EndUpdate() const
{
    // The count is lowered also when closing a bracket raises, so the record is never left in a batch.
    struct TLower {
        int& Count;
        ~TLower() { --Count; }
    };
    {
        TLower lower{FData->FUpdateCount};
        try {
            FData->FTimeline->GetEditable()->EndUpdates();
        } catch (...) {
            // The header's bracket is closed even if the timeline's raises, otherwise the header
            // would stay in its batch. The error then goes on to the caller and no notice is sent.
            FData->FHeader->GetEditable()->EndUpdates();
            throw;
        }
        FData->FHeader->GetEditable()->EndUpdates();
    }
    // Only the outermost bracket notifies: with two open, the first EndUpdate lowers the count to
    // 1 and stays silent, the second reaches 0.
    if (FData->FUpdateCount == 0)
        NotifyListeners(rcGeneral);
}

// A listener is stored once however often it is added, but each call tells it rcGeneral at once,
// even inside a batch, so that it can show the current state. The record keeps a bare pointer and
// does not own the listener, which must remove itself before it goes.
void TSpirometryRecordReadOnly::AddListener(ISpirometryRecordListener* listener) const
{
    if (!listener)
        return;
    auto& listeners = FData->FListeners;
    if (std::find(listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back(listener);
    listener->RecordNotification(FData->FContainer, rcGeneral);
}

// Removing a listener that is not registered changes nothing.
void TSpirometryRecordReadOnly::RemoveListener(ISpirometryRecordListener* listener) const
{
    auto& listeners = FData->FListeners;
    listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
}

void TSpirometryRecordReadOnly::NotifyListeners(TRecordChangeCode code, bool forced) const
{
    // Notices inside a batch are dropped and not queued; the rcGeneral of the last EndUpdate
    // stands in for them. The container's destructor forces its notice through, as no later one
    // would follow.
    if (FData->FUpdateCount > 0 && !forced)
        return;
    // A listener may remove itself (or another) while it is told; one removed is not told any more.
    const std::vector<ISpirometryRecordListener*> snapshot = FData->FListeners;
    // The latest listener is told first. One added during the round is not in the snapshot, but
    // AddListener has already told it.
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
        const auto& current = FData->FListeners;
        if (std::find(current.begin(), current.end(), *it) != current.end())
            (*it)->RecordNotification(FData->FContainer, code);
    }
}

// ---------------------------------------------------------------------------------------------------
// Editable view

TDemographic* TSpirometryRecord::GetDemographic() const
{
    return FData->FHeader->GetEditable();
}

TCorvaneHeader* TSpirometryRecord::GetCorvaneHeader() const
{
    return FData->FCorvaneHeader.get();
}

TSpirometryList* TSpirometryRecord::GetTimeline() const
{
    return FData->FTimeline->GetEditable();
}

TSerixCommentList* TSpirometryRecord::GetComments() const
{
    return FData->FComments->GetEditable();
}

TSerixOpinionList* TSpirometryRecord::GetOpinions() const
{
    return FData->FOpinions->GetEditable();
}

// Setting the same name again does nothing. A new name sets FFileNameChanged but leaves the
// needs-saving flag alone.
void TSpirometryRecord::SetFileName(const QString& name)
{
    if (name == FData->FFileName)
        return;
    FData->FFileNameChanged = true;
    FData->FFileName = name;
    NotifyListeners(rcHeader);
}

// The recent-files flag follows the option both ways, whereas the read-only flag can only be
// switched on here. AssignRecord with clearReadOnly switches it off.
void TSpirometryRecord::SetLoadingOptions(int options)
{
    FData->FAddToRecentFiles = (options & loNotInRecentFiles) == 0;
    if (options & loReadOnly)
        FData->FReadOnly = true;
}

// The timeline takes ownership, and the returned pointer refers to the item it now holds.
TSpirometryContainer* TSpirometryRecord::AddItem(std::unique_ptr<TSpirometryContainer> item)
{
    TSpirometryContainer* added = GetTimeline()->AddItem(std::move(item));
    FData->FNeedsSaving = true;
    NotifyListeners(rcGeneral);
    return added;
}

// The time is set before the item is handed over, so the timeline receives it complete.
TSpirometryContainer* TSpirometryRecord::AddEvent(int kind, TDateTime time)
{
    std::unique_ptr<TSpirometryContainer> item = TSpirometryContainer::FactoryCreate(kind);
    item->SetDateTime(time);
    return AddItem(std::move(item));
}

TSpirometryContainer* TSpirometryRecord::AddReading(TDateTime time, const std::vector<quint8>& measureSlots,
                                                    const std::vector<Single>& values)
{
    // Each value needs a slot, or the loop below would read past the end of measureSlots. Surplus
    // slots are ignored: slots 0 and 3 with the single value 450 set slot 0 only.
    if (measureSlots.size() < values.size())
        throw ERangeError(SxMessages::RangeError);
    auto item = std::make_unique<TSpirometryReadingContainer>();
    item->SetDateTime(time);
    for (size_t k = 0; k < values.size(); ++k)
        item->GetReading()->SetValue(measureSlots[k], values[k]);
    return AddItem(std::move(item));
}

// Neither marks the record nor notifies by itself; that is left to the comment list's change
// callback, which leads to RebuildActiveComments.
void TSpirometryRecord::AddComment(const QString& userName, const QString& comment, bool excludeReadings,
                                   TDateTime start, TDateTime end)
{
    GetComments()->Add(
        std::make_unique<TSerixCommentContainer>(start, end, userName, comment, false, excludeReadings));
}

void TSpirometryRecord::AddOpinion(const QString& userName, const QString& opinion, TDateTime date,
                                   TExpertScore score)
{
    auto item = std::make_unique<TSerixOpinionContainer>();
    TSerixOpinionBase* data = item->GetData();
    data->FUsername = userName;
    data->FOpinion = opinion;
    // A date of 0 stands for the current time.
    data->FDate = date == 0 ? Now() : date;
    data->FScore = score;
    GetOpinions()->Add(std::move(item));
}

// The batch turns the changes of all parts into one notice. If the copying raises, the bracket is
// still closed before the error goes on.
void TSpirometryRecord::AssignRecord(const TSpirometryRecordReadOnly& other, bool clearReadOnly)
{
    BeginUpdate();
    try {
        Assign(other);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
    // Has to follow the copying, because Assign takes over the source's read-only flag.
    if (clearReadOnly)
        FData->FReadOnly = false;
}

// Completes the first and last day with the events they lack. If the last event is a start of work
// and the last item is at 17:00, work ends at 18:00 and bedtime is 19:00. If the first event is an
// end of work and the first item is at 09:00, work starts at 08:00 and waking is 07:00. A timeline
// without events is left alone.
void TSpirometryRecord::AddMissingEndEvents()
{
    const TSpirometryList* timeline = GetTimeline();
    const int last = timeline->FindPreviousEvent(-1);
    if (last >= 0) {
        const TEventType kind = timeline->GetTimelineItem(last)->GetKind();
        if (kind != etGoToBed) {
            // Read once, before anything is added, since each added event moves the timeline's
            // last time.
            const TDateTime t = timeline->GetLastDateTime() + OneHour;
            if (kind == etStartWork)
                AddEvent(etEndWork, t);
            AddEvent(etGoToBed, t + OneHour);
        }
    }
    // Searched only now, after the additions above, because an index found earlier might no longer
    // fit the timeline.
    const int first = timeline->FindNextEvent(-1);
    if (first >= 0) {
        const TEventType kind = timeline->GetTimelineItem(first)->GetKind();
        if (kind != etWakeUp) {
            const TDateTime t = timeline->GetFirstDateTime() - OneHour;
            if (kind == etEndWork)
                AddEvent(etStartWork, t);
            AddEvent(etWakeUp, t - OneHour);
        }
    }
}

// This is the age at the first item of the timeline, not the age today.
void TSpirometryRecord::UpdateAgeFromDOB()
{
    GetDemographic()->SetAge(WholeYears(GetDemographic()->GetDOB(), FirstItemTime(*this)));
}

void TSpirometryRecord::ValidateWorkExposures(IProcessUserMessage& processor)
{
    // The qualified call picks the read-only header, as this method only reads the exposures and
    // changes nothing but the timeline.
    const TWorkExposureListReadOnly* exposures =
        TSpirometryRecordReadOnly::GetDemographic()->GetInterpretation()->GetWorkExposures();
    const int count = exposures->GetCount();
    TSpirometryList* timeline = GetTimeline();
    for (int i = 0; i < timeline->GetCount(); ++i) {
        if (timeline->GetTimelineItem(i)->GetKind() != etStartWork)
            continue;
        TSpirometryStartWork* start = timeline->GetStartWork(i);
        const qint32 index = start->GetWorkExposureIndex();
        // Valid indexes run from 0 to count - 1: with three exposures, both -1 and 3 are reported
        // and reset to 0. With none, every start of work is reported, with an empty name.
        if (index >= 0 && index < count)
            continue;
        const QString name = count > 0 ? exposures->GetItem(0)->GetName() : QString();
        processor.ProcessMessage(
            QString(),
            QStringLiteral("Invalid work exposure found in file for work period starting at ") +
                FormatDateTime(QStringLiteral("dd/mm/yyyy"), start->GetDateTime()) +
                QStringLiteral(". Work ") + QStringLiteral("Exposure reset to ") + name + QStringLiteral("."),
            QString());
        start->SetWorkExposureIndex(0);
    }
}

void TSpirometryRecord::DeleteWorkExposure(int index)
{
    TWorkExposureList* exposures = GetDemographic()->GetInterpretation()->GetWorkExposures();
    const int count = exposures->GetCount();
    if (index < 0 || index >= count)
        throw EListError(QStringLiteral("Index ") + IntToStr(index) + QStringLiteral(" out of bounds"));
    const QString name = exposures->GetItem(index)->GetName();
    // Every start-work event needs an exposure to fall back on, so the last one stays.
    if (count == 1) {
        MessageBoxWithAppTitle(QStringLiteral("\"") + name +
                                   QStringLiteral("\" is the only work exposure of this record, so it cannot "
                                                  "be deleted. Add another work exposure first."),
                               MB_OK | MB_ICONWARNING);
        return;
    }
    // Names the exposure that will be first after the deletion: item 1 if item 0 goes, otherwise
    // item 0. It must match ReassignWorkExposureIndexes, which sends the affected work periods to
    // index 0.
    const QString replacement = exposures->GetItem(index == 0 ? 1 : 0)->GetName();
    const int answer = MessageBoxWithAppTitle(QStringLiteral("If you delete \"") + name +
                                                  QStringLiteral("\" then any work periods using it will be "
                                                                 "reset to \"") +
                                                  replacement + QStringLiteral("\""),
                                              MB_OKCANCEL);
    if (answer != IDOK)
        return;
    // The indexes are adjusted only after the deletion. Until then the events still hold the old
    // numbering, which is what the next call expects.
    exposures->Delete(index);
    ReassignWorkExposureIndexes(index);
}

// Must run exactly once per deletion, as it shifts the indexes each time. After deleting 1 out of
// 0 to 3, index 0 stays, 1 becomes 0, 2 becomes 1 and 3 becomes 2.
void TSpirometryRecord::ReassignWorkExposureIndexes(int deletedIndex)
{
    BeginUpdate();
    try {
        TSpirometryList* timeline = GetTimeline();
        for (int i = 0; i < timeline->GetCount(); ++i) {
            if (timeline->GetTimelineItem(i)->GetKind() != etStartWork)
                continue;
            TSpirometryStartWork* start = timeline->GetStartWork(i);
            const qint32 index = start->GetWorkExposureIndex();
            if (index == deletedIndex)
                start->SetWorkExposureIndex(0);
            else if (index > deletedIndex)
                start->SetWorkExposureIndex(index - 1);
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// Adds one comment without user or text for each day, set to exclude its readings. With a first
// day of 45000, offset 2 covers 45002 from 00:00:00 to 23:59:59, so it does not touch the next
// day.
void TSpirometryRecord::AddCommentsForExcludedDays(const std::vector<int>& dayOffsets)
{
    const TDateTime firstDay = std::trunc(GetTimeline()->GetFirstDate());
    for (int offset : dayOffsets) {
        const TDateTime start = firstDay + offset;
        AddComment(QString(), QString(), true, start, start + 1 - OneSecond);
    }
}

// Starts from an empty list each time, so a comment since marked as deleted drops out and none
// appears twice. The full list keeps the deleted ones.
void TSpirometryRecord::RebuildActiveComments()
{
    TSerixCommentReadOnlyObjectList* active = FData->FActiveComments->GetList();
    active->Clear();
    const TSerixCommentListReadOnly* all = FData->FComments->GetReadOnly();
    for (int i = 0; i < all->GetCount(); ++i)
        if (!all->GetItem(i)->GetDeleted())
            active->Add(all->GetItem(i));
    MarkCommentsChanged();
}

void TSpirometryRecord::RebuildActiveOpinions()
{
    TSerixOpinionReadOnlyObjectList* active = FData->FActiveOpinions->GetList();
    active->Clear();
    const TSerixOpinionListReadOnly* all = FData->FOpinions->GetReadOnly();
    for (int i = 0; i < all->GetCount(); ++i)
        if (!all->GetItem(i)->GetDeleted())
            active->Add(all->GetItem(i));
    MarkCommentsChanged();
}

// Serves comments and opinions alike, so listeners get rcComments for both. The flag is set even
// in a batch, where the notice itself is dropped.
void TSpirometryRecord::MarkCommentsChanged()
{
    FData->FNeedsSaving = true;
    NotifyListeners(rcComments);
}

void TSpirometryRecord::CommentsChanged(TListChange change)
{
    // A list that is being destroyed must not be read again. In the container's destructor the
    // list of undeleted comments is already gone by then, so rebuilding it would use a null
    // pointer.
    if (change != lcDestroyed)
        RebuildActiveComments();
}

void TSpirometryRecord::OpinionsChanged(TListChange change)
{
    // The same rule as for comments: the undeleted opinions are released before the full list.
    if (change != lcDestroyed)
        RebuildActiveOpinions();
}

void TSpirometryRecord::HeaderChanged(TListChange change)
{
    if (change == lcDestroyed)
        return;
    FData->FNeedsSaving = true;
    NotifyListeners(rcHeader);
}

void TSpirometryRecord::TimelineChanged(TListChange change)
{
    // The timeline's end during destruction is not a change to save or report.
    if (change == lcDestroyed)
        return;
    FData->FNeedsSaving = true;
    NotifyListeners(rcTimeline);
}

// ---------------------------------------------------------------------------------------------------
// Container

TSpirometryRecordContainer::TSpirometryRecordContainer()
    : TVornContainerListObjectOf(std::make_unique<TSpirometryRecordBase>())
{
    TSpirometryRecordBase* data = GetData();
    FSaveable = std::make_unique<TSpirometryRecordSaveable>(data);
    // Listeners receive this pointer with each notice, so it must be set before the first one is
    // added.
    data->FContainer = this;
    // The callbacks below are bound to this editable view, so it has to outlive the four parts it
    // registers with.
    TSpirometryRecord* record = GetEditable();
    data->FComments->GetEditable()->RegisterClient(
        TListChangeEvent(record, &TSpirometryRecord::CommentsChanged));
    data->FOpinions->GetEditable()->RegisterClient(
        TListChangeEvent(record, &TSpirometryRecord::OpinionsChanged));
    data->FHeader->GetEditable()->RegisterClient(TListChangeEvent(record, &TSpirometryRecord::HeaderChanged));
    data->FTimeline->GetEditable()->RegisterClient(
        TListChangeEvent(record, &TSpirometryRecord::TimelineChanged));
}

TSpirometryRecordContainer::~TSpirometryRecordContainer()
{
    TSpirometryRecordBase* data = GetData();
    // Listeners hear of the end while the record can still be asked (a window unregisters itself
    // then), even inside an open batch.
    try {
        // Forced, because an open batch would otherwise swallow the notice. An error from a
        // listener is caught here, since an exception leaving a destructor ends the program.
        GetReadOnly()->NotifyListeners(rcDestroyed, true);
    } catch (...) {
    }
    data->FListeners.clear();
    // The parts go while the views their callbacks name still exist.
    data->FActiveComments.reset();
    // The collections of undeleted items go before the full lists whose items they were filled
    // with.
    data->FActiveOpinions.reset();
    data->FComments.reset();
    data->FOpinions.reset();
    data->FTimeline.reset();
    data->FHeader.reset();
    data->FCorvaneHeader.reset();
    FSaveable.reset();
}

// The guarded way to the editable view: it raises for a read-only record, whereas GetEditable does
// not check.
TSpirometryRecord* TSpirometryRecordContainer::GetRecord() const
{
    if (GetData()->FReadOnly)
        throw Exception(QStringLiteral("This record is read only."));
    return GetEditable();
}

// The container keeps ownership of the returned object, which works on the same data as the views.
TSpirometryRecordSaveable* TSpirometryRecordContainer::GetSaveable() const
{
    if (!GetReadOnly()->IsSaveable())
        throw Exception(QStringLiteral("This record cannot be saved."));
    return FSaveable.get();
}

TDateTime TSpirometryRecordContainer::GetFirstDate() const
{
    return GetReadOnly()->GetTimeline()->GetFirstDate();
}

TDateTime TSpirometryRecordContainer::GetFirstDateTime() const
{
    return GetReadOnly()->GetTimeline()->GetFirstDateTime();
}

TDateTime TSpirometryRecordContainer::GetLastDate() const
{
    return GetReadOnly()->GetTimeline()->GetLastDate();
}

TDateTime TSpirometryRecordContainer::GetLastDateTime() const
{
    return GetReadOnly()->GetTimeline()->GetLastDateTime();
}

// ---------------------------------------------------------------------------------------------------
// Record lists

int CompareRecords(const TSpirometryRecordReadOnly& a, const TSpirometryRecordReadOnly& b,
                   TRecordSortType sortType)
{
    // Names are compared by first name, then patient ID, then family name, and the time decides
    // only if all three are equal.
    switch (sortType) {
    case rstNameThenTimeAscending:
    case rstNameThenTimeDescending: {
        const TDemographicReadOnly* ha = a.GetDemographic();
        const TDemographicReadOnly* hb = b.GetDemographic();
        int result = CompareText(ha->GetFirstName(), hb->GetFirstName());
        if (result == 0)
            result = CompareText(ha->GetPatientID(), hb->GetPatientID());
        if (result == 0)
            result = CompareText(ha->GetFamilyName(), hb->GetFamilyName());
        if (result != 0)
            return Sign(result);
        const int time = CompareTimes(FirstItemTime(a), FirstItemTime(b));
        // Only the time is reversed; names run upwards in both orders. The descending type thus
        // lists each patient's latest record first while the patients stay in alphabetical order.
        return sortType == rstNameThenTimeAscending ? time : -time;
    }
    case rstTimeAscending:
        return CompareTimes(FirstItemTime(a), FirstItemTime(b));
    case rstTimeDescending:
        return -CompareTimes(FirstItemTime(a), FirstItemTime(b));
    // An unknown sort type treats all records as equal.
    default:
        return 0;
    }
}

bool TSpirometryRecordListBaseReadOnly::IsEqual(const TVornAccessListObject* a,
                                                const TVornAccessListObject* b) const
{
    return VornCast<TSpirometryRecordReadOnly>(a).SameRecord(VornCast<TSpirometryRecordReadOnly>(b));
}

// Compares with what SetSearch stored last, so the mode and the sought value must be set before a
// search. Texts must match exactly, including case, and a sought file name must come without its
// extension.
bool TSpirometryRecordListBaseReadOnly::MatchesSearch(const TVornAccessListObject* item) const
{
    const auto& record = VornCast<TSpirometryRecordReadOnly>(item);
    switch (FSearchMode) {
    case smFileName:
        return FileNameWithoutExtension(record.GetFileName()) == FSoughtFileName;
    case smPatientID:
        return record.GetDemographic()->GetPatientID() == FSoughtPatientID;
    case smInternetPatientID:
        return record.GetDemographic()->GetInternetPatientID() == FSoughtInternetPatientID;
    default:
        return false;
    }
}

// Only the value belonging to the mode is replaced. An unknown mode stores the number, but
// MatchesSearch then finds nothing.
void TSpirometryRecordListBaseReadOnly::SetSearch(quint8 mode, const QString& text, qint32 id) const
{
    FSearchMode = mode;
    if (mode == smFileName)
        FSoughtFileName = text;
    else if (mode == smPatientID)
        FSoughtPatientID = text;
    else
        FSoughtInternetPatientID = id;
}

std::unique_ptr<TVornContainerListObject>
TSpirometryRecordListBase::CreateCopy(const TVornAccessListObject* item) const
{
    auto copy = std::make_unique<TSpirometryRecordContainer>();
    // The copy is a full record with its own container and no listeners. Passing false lets it
    // keep the source's read-only flag.
    copy->GetEditable()->AssignRecord(VornCast<TSpirometryRecordReadOnly>(item), false);
    return copy;
}

TSpirometryRecordReadOnly* TSpirometryRecordListReadOnly::GetItem(int index) const
{
    return const_cast<TSpirometryRecordReadOnly*>(
        &VornCast<TSpirometryRecordReadOnly>(TVornSupportsReadOnlyObjectListReadOnly::GetItem(index)));
}

TSpirometryRecordContainer* TSpirometryRecordList::GetContainer(int index) const
{
    return CheckedCast<TSpirometryRecordContainer>(TVornListReadOnly::GetContainer(index));
}

// Raises for a record marked read-only; GetContainer gives access to it without that check.
TSpirometryRecord* TSpirometryRecordList::GetRecord(int index) const
{
    return GetContainer(index)->GetRecord();
}

void TSpirometryRecordList::SortBy(TRecordSortType sortType)
{
    // The mask clears bit 7 and anything above it, so 130 would be stored as 2.
    SetSortType(sortType & 0x7F);
    Resort();
}

void TSpirometryRecordList::Sort()
{
    const int sortType = GetSortType();
    // Any other sort type leaves the records in their present order.
    if (sortType < rstNameThenTimeAscending || sortType > rstTimeDescending)
        return;
    // This list holds containers, so the comparison goes through the read-only view of each.
    SortWith([sortType](TVornContainerListObject* a, TVornContainerListObject* b) {
        return CompareRecords(VornCast<TSpirometryRecordReadOnly>(a->GetReadOnly()),
                              VornCast<TSpirometryRecordReadOnly>(b->GetReadOnly()),
                              TRecordSortType(sortType));
    });
}

TSpirometryRecordReadOnly* TSpirometryRecordReadOnlyObjectList::GetItem(int index) const
{
    return const_cast<TSpirometryRecordReadOnly*>(
        &VornCast<TSpirometryRecordReadOnly>(TVornReadOnlyObjectList::GetItem(index)));
}

void TSpirometryRecordReadOnlyObjectList::AddList(const TVornListReadOnly& other)
{
    for (int i = 0; i < other.GetCount(); ++i)
        Add(const_cast<TSpirometryRecordReadOnly*>(&VornCast<TSpirometryRecordReadOnly>(other.GetItem(i))));
}

void TSpirometryRecordReadOnlyObjectList::SortBy(TRecordSortType sortType)
{
    SetSortType(sortType & 0x7F);
    Sort();
}

void TSpirometryRecordReadOnlyObjectList::Sort()
{
    const int sortType = GetSortType();
    if (sortType < rstNameThenTimeAscending || sortType > rstTimeDescending)
        return;
    // Here the items are the views themselves and are compared directly, by the same rules as in
    // the list of containers.
    SortWith([sortType](TVornAccessListObject* a, TVornAccessListObject* b) {
        return CompareRecords(VornCast<TSpirometryRecordReadOnly>(a), VornCast<TSpirometryRecordReadOnly>(b),
                              TRecordSortType(sortType));
    });
}
