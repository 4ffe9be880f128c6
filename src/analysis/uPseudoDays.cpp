/*
 * Derives what is known about a day from its items and carries days from list to list. Shift kinds
 * come from the work events, wakings from the wake-ups and the readings that follow them, and
 * explanations from all of these together. The derived values are stored in the day, so they have
 * to be updated again after its items change. Lists either own copies of days or refer to days
 * owned elsewhere, with the settings kept beside them in the list's base object.
 */
#include "uPseudoDays.h"

#include "sxexceptions.h"
#include "sxformat.h"
#include "sxstrings.h"

#include <set>
#include <typeinfo>

namespace
{

// Borders of the shift kinds in milliseconds since midnight, the unit in which the classifiers
// below compare.
constexpr qint32 H2 = HoursMinutesToMSecs(2);
constexpr qint32 H3 = HoursMinutesToMSecs(3);
constexpr qint32 H11 = HoursMinutesToMSecs(11);
constexpr qint32 H12 = HoursMinutesToMSecs(12);
constexpr qint32 H18 = HoursMinutesToMSecs(18);
constexpr qint32 H19 = HoursMinutesToMSecs(19);
constexpr qint32 H23 = HoursMinutesToMSecs(23);
// 90 minutes are 5,400,000 ms; FindWakingReading treats this as an exclusive limit.
constexpr qint64 WakingReadingWindowMSecs = 90 * qint64(MSecsPerMinute);

const QString CR = QStringLiteral("\r");

bool IsWorkEvent(TEventType kind)
{
    return kind == etStartWork || kind == etEndWork;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Kinds of day and wakings

QString DayKindText(TDayKind kind)
{
    switch (kind) {
    case dkBlank:
        return QStringLiteral("blank");
    case dkWork:
        return QStringLiteral("work");
    case dkRest:
        return QStringLiteral("rest");
    }
    // Reached only by a value outside the enumeration, such as one cast from a raw number.
    throw ERangeError(SxMessages::RangeError);
}

TDayKind DayKindOfDayType(TDayType type)
{
    switch (type) {
    case dtNoData:
        return dkBlank;
    case dtRest:
        return dkRest;
    case dtDay:
    case dtAfternoon:
    case dtNight:
    case dtWork:
        return dkWork;
    }
    throw ERangeError(SxMessages::RangeError);
}

QString WakingSourceText(TWakingSource source)
{
    switch (source) {
    case wsPossiblyCreated:
        return QStringLiteral("Possibly Created");
    case wsCreated:
        return QStringLiteral("Created");
    case wsRecorded:
        return QStringLiteral("Recorded");
    }
    throw ERangeError(SxMessages::RangeError);
}

// The borders 02:00, 11:00 and 18:00 belong to the earlier-tested kind or the range they close:
// 11:00 is a day shift, 11:01 an afternoon and 18:00 still an afternoon. What is left runs across
// midnight, so 18:01 and 01:59 are both nights.
TDayType ClassifyShiftKindByStart(TDateTime start)
{
    const qint32 f = TimeOfDayMSecs(start);
    if (f >= H2 && f <= H11)
        return dtDay;
    if (f > H11 && f <= H18)
        return dtAfternoon;
    return dtNight;
}

// Used when only the end is known. An end at 19:00 is still a day shift and one at 23:00 still an
// afternoon; 23:30 and 06:00 both fall through to night.
TDayType ClassifyShiftKindByEnd(TDateTime end)
{
    const qint32 f = TimeOfDayMSecs(end);
    if (f >= H12 && f <= H19)
        return dtDay;
    if (f > H19 && f <= H23)
        return dtAfternoon;
    return dtNight;
}

TDayType ClassifyShiftKind(TDateTime start, TDateTime end)
{
    const TDayType byStart = ClassifyShiftKindByStart(start);
    // Only a start in the afternoon range needs the end to settle it; for day and night starts the
    // end is ignored.
    if (byStart != dtAfternoon)
        return byStart;
    // A shift from 17:00 stays an afternoon when it ends at 22:00 the same day or at 01:00 the
    // next, but one that ends at 05:00 the next day is a night.
    if (TimeOfDayMSecs(end) < H3 || DayNumber(end) == DayNumber(start))
        return dtAfternoon;
    return dtNight;
}

TDayType DecideDayType(TDateTime start, TDateTime end, TDateTime disc)
{
    // A discontinuity outranks the work events, so a day that has one gives No Data even with a
    // complete shift in it.
    if (disc != -1)
        return dtNoData;
    if (start != -1 && end != -1)
        return ClassifyShiftKind(start, end);
    if (start != -1)
        return ClassifyShiftKindByStart(start);
    if (end != -1)
        return ClassifyShiftKindByEnd(end);
    // No work event and no discontinuity: a day of rest. DecideDayTypeOfItems keeps days without
    // events from getting here.
    return dtRest;
}

TDayType DecideDayTypeOfItems(const TSpirometryListReadOnly& items)
{
    bool anyEvent = false;
    TDateTime start = -1, end = -1, disc = -1;
    for (int i = 0; i < items.GetCount(); ++i) {
        const TSpirometryItemReadOnly* item = items.GetTimelineItem(i);
        if (!item || !item->IsEvent())
            continue;
        // Set by events of other kinds too, so a day with events but no work becomes rest instead
        // of No Data.
        anyEvent = true;
        switch (item->GetKind()) {
        case etStartWork:
            // The first start is kept while each later end overwrites the one before. Work from
            // 08:00 to 12:00 and from 13:00 to 17:00 is therefore judged as one shift from 08:00
            // to 17:00.
            if (start == -1)
                start = item->GetDateTime();
            break;
        case etEndWork:
            end = item->GetDateTime();
            break;
        case etDiscontinuity:
            disc = item->GetDateTime();
            break;
        default:
            break;
        }
    }
    return anyEvent ? DecideDayType(start, end, disc) : dtNoData;
}

void TWaking::Assign(const TReadOnlyWaking& source)
{
    FHasWakingReading = source.GetHasWakingReading();
    FWakeUpIndex = source.GetWakeUpIndex();
    FWakeUpTime = source.GetWakeUpTime();
    FReadingIndex = source.GetReadingIndex();
    FReadingTime = source.GetReadingTime();
    FReadingValue = source.GetReadingValue();
    FHowObtained = source.GetHowObtained();
    FTakenAfterStartWork = source.GetTakenAfterStartWork();
}

TWaking* TWakingList::GetWaking(int index) const
{
    // The cast is unchecked, so whatever is put in this list must be a TWaking; CopyItem keeps to
    // that by creating one whatever it copies from.
    return static_cast<TWaking*>(GetItem(index));
}

TWaking* TWakingList::Add(std::unique_ptr<TWaking> waking)
{
    TWaking* raw = waking.get();
    TVerySimpleList::Add(std::move(waking));
    return raw;
}

TWaking* TWakingList::Insert(int index, std::unique_ptr<TWaking> waking)
{
    TWaking* raw = waking.get();
    TVerySimpleList::Insert(index, raw);
    // Released only after the insert has returned: if it throws, the waking is still owned here
    // and is freed.
    waking.release();
    return raw;
}

std::unique_ptr<TVornObject> TWakingList::CopyItem(const TVornObject* item) const
{
    // Accepts an editable or a read-only waking. A null item also fails the cast and raises
    // EInvalidCast.
    const auto* waking = dynamic_cast<const TReadOnlyWaking*>(item);
    if (!waking)
        throw EInvalidCast(SxMessages::InvalidCast);
    auto copy = std::make_unique<TWaking>();
    copy->Assign(*waking);
    return copy;
}

// ---------------------------------------------------------------------------------------------------
// One pseudo day

void TPseudoDayReadOnly::Assign(const TVornAccessListObject& source)
{
    const auto& from = VornCast<TPseudoDayReadOnly>(&source);
    // A day assigned to itself would otherwise have its lists replaced from themselves.
    if (&from == this)
        return;
    FData->FItems.GetEditable()->AssignWithoutOwner(*from.GetItems());
    FData->FRecordEvents.GetEditable()->AssignItems(*from.GetRecordEvents());
    FData->FWakings.Assign(from.GetWakings());
    FData->FDayType = from.GetDayType();
    FData->FRecordedDayType = from.GetRecordedDayType();
    FData->FReadingsExcluded = from.GetReadingsExcluded();
    FData->FComments.GetList()->AssignItems(*from.GetComments());
    FData->FSequence = from.GetSequence();
    FData->FPeriodLength = from.GetPeriodLength();
    FData->FMergedDays = from.GetMergedDays();
    FData->FStartTime = from.GetStartTime();
    FData->FEndTime = from.GetEndTime();
}

bool TPseudoDayReadOnly::SameAs(const TPseudoDayReadOnly& other) const
{
    // Times are compared as whole milliseconds, so a difference below that does not make two days
    // unequal. The list's IsEqual rests on this method, so whatever is left out here does not
    // count as a change there either.
    return GetItems()->SameItems(*other.GetItems()) &&
           GetRecordEvents()->SameItems(*other.GetRecordEvents()) && GetDayType() == other.GetDayType() &&
           GetRecordedDayType() == other.GetRecordedDayType() &&
           GetReadingsExcluded() == other.GetReadingsExcluded() && GetSequence() == other.GetSequence() &&
           DateTimeToMSecs(GetStartTime()) == DateTimeToMSecs(other.GetStartTime()) &&
           DateTimeToMSecs(GetEndTime()) == DateTimeToMSecs(other.GetEndTime()) &&
           GetPeriodLength() == other.GetPeriodLength() && GetMergedDays() == other.GetMergedDays();
}

const TSpirometryItemReadOnly* TPseudoDayReadOnly::ItemAt(int index) const
{
    return IsValidItemIndex(index) ? GetItems()->GetTimelineItem(index) : nullptr;
}

const TSpirometryInterpretedReadingReadOnly* TPseudoDayReadOnly::InterpretedReadingAt(int index) const
{
    const TSpirometryItemReadOnly* item = ItemAt(index);
    return item && item->GetKind() == etInterpretedReading ? item->AsInterpretedReading() : nullptr;
}

int TPseudoDayReadOnly::FindWakingReading(int wakeUpIndex) const
{
    const TSpirometryItemReadOnly* wake = ItemAt(wakeUpIndex);
    if (!wake)
        return -1;
    // Both kinds are searched, so this works on plain readings and on interpreted ones alike. A
    // further wake-up does not stop the search: wake-ups at 06:00 and 06:30 both find a reading at
    // 07:00.
    const int reading = GetItems()->FindNext(TEventTypes{etReading, etInterpretedReading}, wakeUpIndex);
    if (reading < 0)
        return -1;
    // Only the first reading is tested, as later ones lie further off still. After a wake-up at
    // 07:00 a reading at 08:29 counts and one at 08:30 does not.
    return DurationMSecs(wake->GetDateTime(), ItemAt(reading)->GetDateTime()) < WakingReadingWindowMSecs
               ? reading
               : -1;
}

bool TPseudoDayReadOnly::HasWakingWithoutReading() const
{
    for (int i = 0; i < GetWakings().GetCount(); ++i)
        if (!GetWakings().GetWaking(i)->GetHasWakingReading())
            return true;
    return false;
}

bool TPseudoDayReadOnly::HasCreatedWaking() const
{
    for (int i = 0; i < GetWakings().GetCount(); ++i)
        if (GetWakings().GetWaking(i)->GetHowObtained() == wsCreated)
            return true;
    return false;
}

bool TPseudoDayReadOnly::IsWakingReading(int itemIndex) const
{
    // A waking without a reading holds the index -1, which a negative argument would match.
    if (itemIndex < 0)
        return false;
    for (int i = 0; i < GetWakings().GetCount(); ++i)
        if (GetWakings().GetWaking(i)->GetReadingIndex() == itemIndex)
            return true;
    return false;
}

QString TPseudoDayReadOnly::GetExplanation(quint8 flags, TReadingType readingType) const
{
    // Without flags the text opens with the date, so the times need none. With flags the day is
    // shown as a range that may cross midnight, and each time carries its own date.
    const QString timeFormat =
        flags == 0 ? QStringLiteral("h:nn am/pm") : QStringLiteral("d mmmm h:nn am/pm");
    auto time = [&](TDateTime t) { return FormatDateTime(timeFormat, t); };

    QString text;
    if (flags == 0)
        text = FormatDateTime(QStringLiteral("d mmmm yyyy"), GetStartTime());
    else
        text = time(GetStartTime()) + QStringLiteral(" - ") + time(GetEndTime());
    text += QStringLiteral(".\r\r") + GetDayTypeText() + QStringLiteral(".\r\r");
    if (GetReadingsExcluded())
        text += QStringLiteral("Some / All readings excluded.\r\r");

    const TWakingList& wakings = GetWakings();
    // Nothing more is written about wakings in this case, since the loop below does not run.
    if (wakings.GetCount() == 0)
        text += QStringLiteral("Patient did not wake up today.");
    for (int i = 0; i < wakings.GetCount(); ++i) {
        const TWaking* waking = wakings.GetWaking(i);
        if (i > 0)
            text += CR;
        // The item at the stored index comes first. When a step has removed that item, the time
        // kept in the waking stands in for it; a kept time of 0 means there is none and the phrase
        // is left out.
        if (const TSpirometryItemReadOnly* wake = ItemAt(waking->GetWakeUpIndex()))
            text += QStringLiteral("Wake up at ") + time(wake->GetDateTime()) + QStringLiteral(", ");
        else if (waking->GetWakeUpTime() != 0)
            text += QStringLiteral("Wake up at ") + time(waking->GetWakeUpTime()) + QStringLiteral(", ");
        if (!waking->GetHasWakingReading()) {
            text += QStringLiteral("No waking reading.");
            continue;
        }
        text += WakingSourceText(waking->GetHowObtained()) + QStringLiteral(" waking reading of ") +
                FormatReadingTypeValue(readingType, waking->GetReadingValue());
        if (const TSpirometryItemReadOnly* reading = ItemAt(waking->GetReadingIndex()))
            text += QStringLiteral(" taken at ") + time(reading->GetDateTime());
        else if (waking->GetReadingTime() != 0)
            text += QStringLiteral(" taken at ") + time(waking->GetReadingTime());
        // Each branch ends the sentence with a full stop, so nothing may be added to it after the
        // switch.
        switch (waking->GetTakenAfterStartWork()) {
        case T3SNotSure:
            text += QStringLiteral(" which might have been taken after starting work.");
            break;
        case T3SYes:
            text += QStringLiteral(" which was taken after starting work.");
            break;
        default:
            text += QStringLiteral(".");
            break;
        }
    }
    // The flags are tested bit by bit: a value of 3 adds both the sequence passage and the 252
    // passage.
    if (flags & efDayInterpreted)
        text += QStringLiteral("\r\rDay Interpreted using sequence ") + IntToStr(GetSequence()) +
                QStringLiteral(".");
    if (flags & efTwoFiveTwo) {
        text += QStringLiteral("\r\r252 Manipulated from a ") + IntToStr(GetPeriodLength()) +
                QStringLiteral(" day ") + DayKindText(GetDayKind()) + QStringLiteral(" period");
        // Merged counts of 0 and 1 just close the sentence. A length of 4 with 2 merged days in a
        // work period reads "from a 4 day work period by merging 2 days."
        text += GetMergedDays() < 2
                    ? QStringLiteral(".")
                    : QStringLiteral(" by merging ") + IntToStr(GetMergedDays()) + QStringLiteral(" days.");
    }
    if (GetComments()->GetCount() > 0)
        text += QStringLiteral("\r\r") + GetComments()->GetCommentsText();
    return text;
}

void TPseudoDay::AttachedToList()
{
    TPseudoDayReadOnly::AttachedToList();
    GetItems()->SetOwnerItem(this);
}

void TPseudoDay::UpdateTimes()
{
    // The qualified call gives the read-only view; a plain GetItems() in this class would return
    // the editable list. The first and last items are taken by position, so the items have to be
    // in time order.
    const TSpirometryListReadOnly* items = TPseudoDayReadOnly::GetItems();
    StartEdit();
    if (items->GetCount() == 0) {
        FData->FStartTime = 0;
        FData->FEndTime = 0;
    } else {
        // From the first item to the last, so that a day that runs from waking to going to bed
        // ends when it ends, not at midnight before it.
        FData->FStartTime = items->GetTimelineItem(0)->GetDateTime();
        FData->FEndTime = items->GetTimelineItem(items->GetCount() - 1)->GetDateTime();
    }
    EndEdit();
}

void TPseudoDay::BuildWakings()
{
    const TSpirometryListReadOnly* items = TPseudoDayReadOnly::GetItems();
    StartEdit();
    // The wakings are built anew, which drops those that a step has created or changed by hand.
    // Call this before such steps, not after them.
    FData->FWakings.Clear();
    for (int a = 0; a < items->GetCount(); ++a) {
        const TSpirometryItemReadOnly* wake = items->GetTimelineItem(a);
        if (wake->GetKind() != etWakeUp)
            continue;
        auto waking = std::make_unique<TWaking>();
        waking->SetWakeUpIndex(a);
        waking->SetWakeUpTime(wake->GetDateTime());
        // Replaces the default of not sure; it stays No when there is no reading or no work event
        // before it.
        waking->SetTakenAfterStartWork(T3SNo);
        const int b = FindWakingReading(a);
        waking->SetHasWakingReading(b != -1);
        if (b != -1) {
            const TSpirometryItemReadOnly* reading = ItemAt(b);
            waking->SetReadingIndex(b);
            waking->SetReadingTime(reading->GetDateTime());
            waking->SetHowObtained(wsRecorded);
            const TSpirometryInterpretedReadingReadOnly* interpreted = InterpretedReadingAt(b);
            // A plain reading gives 0 here. RefreshWakingValues puts the value in once an
            // interpreted reading stands at this index.
            waking->SetReadingValue(interpreted ? interpreted->GetValue() : 0);
            // After starting work when the nearest work event before the reading is a Start Work.
            for (int k = b - 1; k >= 0; --k) {
                const TEventType kind = items->GetTimelineItem(k)->GetKind();
                if (IsWorkEvent(kind)) {
                    // With Start Work at 06:00, End Work at 14:00 and a reading at 15:00, the
                    // search backwards meets End Work first and the answer is No.
                    waking->SetTakenAfterStartWork(kind == etStartWork ? T3SYes : T3SNo);
                    break;
                }
            }
        }
        // Wake-ups without a reading are added too; HasWakingWithoutReading depends on finding
        // them.
        FData->FWakings.Add(std::move(waking));
    }
    EndEdit();
}

void TPseudoDay::RefreshWakingValues()
{
    StartEdit();
    for (int i = 0; i < FData->FWakings.GetCount(); ++i) {
        TWaking* waking = FData->FWakings.GetWaking(i);
        // The match is by index alone. After items are removed the wakings' indices must be moved
        // along first, or a waking may take the value of another reading.
        const TSpirometryInterpretedReadingReadOnly* reading =
            InterpretedReadingAt(waking->GetReadingIndex());
        waking->SetReadingValue(reading ? reading->GetValue() : 0);
    }
    EndEdit();
}

TPseudoDayContainer::TPseudoDayContainer() : TVornContainerListObjectOf(std::make_unique<TPseudoDayBase>()) {}

TPseudoDayContainer::TPseudoDayContainer(TDateTime date) : TPseudoDayContainer()
{
    GetData()->FStartTime = date;
    // One millisecond short of the next midnight, because AttachComments counts both bounds as
    // inside: a comment that starts at that midnight then belongs to the next day only.
    GetData()->FEndTime = MSecsToDateTime(DateTimeToMSecs(date) + MSecsPerDay - 1);
}

TPseudoDayContainer::TPseudoDayContainer(const TPseudoDayReadOnly& source) : TPseudoDayContainer()
{
    GetEditable()->Assign(source);
}

// ---------------------------------------------------------------------------------------------------
// Lists of pseudo days

bool TPseudoDayListBaseReadOnly::IsEqual(const TVornAccessListObject* a, const TVornAccessListObject* b) const
{
    return VornCast<TPseudoDayReadOnly>(a).SameAs(VornCast<TPseudoDayReadOnly>(b));
}

TPseudoDayReadOnly* TPseudoDayListReadOnly::GetPseudoDay(int index) const
{
    // The forms a slot takes, a day's container or a view of a day, known without a search of the
    // class tree; anything else goes the general way.
    CheckIndex(index);
    if (TVornObject* slot = (*FList)[index]) {
        // The comparison is with the exact dynamic type, so an object of a class derived from
        // these takes the general way below, as does an empty slot, which ends as null.
        const std::type_info& type = typeid(*slot);
        if (type == typeid(TPseudoDayContainer))
            return static_cast<TPseudoDayContainer*>(slot)->GetReadOnly();
        if (type == typeid(TPseudoDayReadOnly) || type == typeid(TPseudoDay))
            return static_cast<TPseudoDayReadOnly*>(slot);
    }
    TVornAccessListObject* item = TVornSupportsReadOnlyObjectListReadOnly::GetItem(index);
    return item ? const_cast<TPseudoDayReadOnly*>(&VornCast<TPseudoDayReadOnly>(item)) : nullptr;
}

void TPseudoDayListReadOnly::CollectItems() const
{
    TSpirometryItemReadOnlyObjectList* all = Settings()->FAllItems.GetEditable();
    TSpirometryItemReadOnlyObjectList* events = Settings()->FAllRecordEvents.GetEditable();
    // Cleared first, so that collecting twice does not list the items twice. The method is const
    // because the collected lists live in the settings object, and all views that share that
    // object see the change.
    all->Clear();
    events->Clear();
    for (int d = 0; d < GetCount(); ++d) {
        const TPseudoDayReadOnly* day = GetPseudoDay(d);
        all->AddList(*day->GetItems());
        events->AddList(*day->GetRecordEvents());
    }
}

void TPseudoDayListReadOnly::ForgetCollectedItems() const
{
    Settings()->FAllItems.GetEditable()->Clear();
    Settings()->FAllRecordEvents.GetEditable()->Clear();
}

QString TPseudoDayListReadOnly::GetDayExplanation(int dayIndex) const
{
    if (dayIndex < 0 || dayIndex >= GetCount())
        return QString();
    return GetPseudoDay(dayIndex)->GetExplanation(GetExplanationFlags(), GetReadingType());
}

TReadingExplanation TPseudoDayListReadOnly::GetReadingExplanation(int dayIndex, int itemIndex,
                                                                  bool withTime) const
{
    TReadingExplanation result;
    if (dayIndex < 0 || dayIndex >= GetCount())
        return result;
    const TPseudoDayReadOnly* day = GetPseudoDay(dayIndex);
    const TSpirometryInterpretedReadingReadOnly* reading = day->InterpretedReadingAt(itemIndex);
    if (!reading)
        return result;
    // Null for a reading that was created and has no recorded one behind it; then there is neither
    // a time nor a comment to show.
    const TSpirometryReadingReadOnly* source = reading->GetReading();
    result.Text = FormatReadingTypeValue(GetReadingType(), reading->GetValue());
    if (withTime) {
        if (source)
            result.Text += QStringLiteral(", ") +
                           FormatDateTime(QStringLiteral("dd mmmm h:nn am/pm"), source->GetDateTime());
        else
            result.Text += QStringLiteral(", this reading has been Created");
    }
    if (day->IsWakingReading(itemIndex)) {
        result.Text += QStringLiteral(", this is a waking reading");
        result.Notable = true;
    }
    // The nearest earlier event of these kinds decides: a Start Work there means that the shift
    // was still running at the reading.
    const int before = day->GetItems()->FindPrevious(NextOrPreviousEvents, itemIndex);
    if (before >= 0 && day->ItemAt(before)->GetKind() == etStartWork)
        result.Text += QStringLiteral(", at work");
    if (source && source->HasComment()) {
        result.Text += QStringLiteral(". ") + source->GetComment();
        result.Notable = true;
    }
    return result;
}

void TPseudoDayListReadOnly::FindNextItemAcrossDays(TEventTypes kinds, int& dayIndex, int& itemIndex) const
{
    // A finished search hands back -1 for both, and passing that pair in again keeps it so. A
    // caller can therefore loop with the same two variables until the day is negative.
    if (dayIndex < 0) {
        dayIndex = itemIndex = -1;
        return;
    }
    while (dayIndex < GetCount()) {
        const int found = GetPseudoDay(dayIndex)->GetItems()->FindNext(kinds, itemIndex);
        if (found >= 0) {
            itemIndex = found;
            return;
        }
        ++dayIndex;
        // The given item index applies to the first day only. If nothing follows item 4 of day 0,
        // the search goes on in day 1 from before its first item.
        itemIndex = -1;
    }
    dayIndex = itemIndex = -1;
}

int TPseudoDayListReadOnly::CountShiftKinds() const
{
    // A set, so repeats count once: Day, Day, Night and Rest give 2, as rest days are passed over.
    std::set<TDayType> types;
    for (int d = 0; d < GetCount(); ++d) {
        const TPseudoDayReadOnly* day = GetPseudoDay(d);
        if (day->GetDayKind() == dkWork)
            types.insert(day->GetDayType());
    }
    return static_cast<int>(types.size());
}

TPseudoDay* TPseudoDayList::GetPseudoDay(int index) const
{
    CheckIndex(index);
    return static_cast<TPseudoDayContainer*>(GetContainer(index))->GetDay();
}

TPseudoDay* TPseudoDayList::AddDay(std::unique_ptr<TPseudoDayContainer> day)
{
    // Taken before the move, after which the list owns the container and `day` is empty.
    TPseudoDay* raw = day->GetDay();
    Add(std::move(day));
    return raw;
}

void TPseudoDayList::Sort()
{
    SortWith([](TVornContainerListObject* a, TVornContainerListObject* b) {
        const qint64 ta = DateTimeToMSecs(static_cast<TPseudoDayReadOnly*>(a->GetReadOnly())->GetStartTime());
        const qint64 tb = DateTimeToMSecs(static_cast<TPseudoDayReadOnly*>(b->GetReadOnly())->GetStartTime());
        // Compared instead of subtracted: a difference of more than about 24 days in milliseconds
        // does not fit a 32-bit int.
        return ta < tb ? -1 : (ta > tb ? 1 : 0);
    });
}

void TPseudoDayList::AssignWithSettings(const TPseudoDayListReadOnly& source)
{
    // With the same list on both sides, the Clear below would remove the days that are to be
    // copied.
    if (source.GetList() == GetList())
        return;
    // The collected items refer to items of the days about to be removed, so they have to go
    // first.
    GetListReadOnly()->ForgetCollectedItems();
    InUpdateBracket([&] {
        Clear();
        for (int d = 0; d < source.GetCount(); ++d)
            AddDay(std::make_unique<TPseudoDayContainer>(*source.GetPseudoDay(d)));
    });
    CopySettings(source);
}

namespace
{
// The collected items are left out on purpose of their contents: they refer to the source's days,
// which the receiving list may not hold. Both kinds of list share this one function, so a new
// setting needs to be added only here.
void CopyListSettings(TPseudoDayListBaseReadOnly& to, const TPseudoDayListBaseReadOnly& from)
{
    to.FExplanationFlags = from.FExplanationFlags;
    to.FReadingType = from.FReadingType;
    to.FLowerLimit = from.FLowerLimit;
    to.FUpperLimit = from.FUpperLimit;
    to.FPredictedValue = from.FPredictedValue;
}
} // namespace

void TPseudoDayList::CopySettings(const TPseudoDayListReadOnly& source)
{
    CopyListSettings(*Settings(), *source.Settings());
}

void TPseudoDayList::UpdateDayTypes()
{
    for (int d = 0; d < GetCount(); ++d)
        GetPseudoDay(d)->UpdateDayType();
}

void TPseudoDayList::UpdateRecordedDayTypes()
{
    // Judged from the record's own events and not from the items, so changes a step makes to the
    // items do not alter this type.
    for (int d = 0; d < GetCount(); ++d)
        GetPseudoDay(d)->UpdateRecordedDayType();
}

void TPseudoDayList::BuildAllWakings()
{
    for (int d = 0; d < GetCount(); ++d)
        GetPseudoDay(d)->BuildWakings();
}

void TPseudoDayList::UpdateAllTimes()
{
    for (int d = 0; d < GetCount(); ++d)
        GetPseudoDay(d)->UpdateTimes();
}

void TPseudoDayList::AttachComments(const TSerixCommentListReadOnly& comments)
{
    for (int d = 0; d < GetCount(); ++d) {
        TPseudoDay* day = GetPseudoDay(d);
        // The overlap is measured against the day's stored times, so these must be set before
        // comments are attached.
        const qint64 start = DateTimeToMSecs(day->GetStartTime());
        const qint64 end = DateTimeToMSecs(day->GetEndTime());
        day->StartEdit();
        // Emptied first, so that a second run does not attach the same comments twice.
        day->GetComments()->Clear();
        for (int c = 0; c < comments.GetCount(); ++c) {
            TSerixCommentReadOnly* comment = comments.GetItem(c);
            // A deleted comment is listed in the record but no longer acts.
            if (!comment || comment->GetDeleted())
                continue;
            const qint64 from = DateTimeToMSecs(comment->GetStartDate());
            const qint64 to = DateTimeToMSecs(comment->GetEndDate());
            // The first two tests catch a comment that starts or ends within the day, the last two
            // one that covers it. For a comment from 1 to 10 March and a day on 5 March, neither
            // end of the comment lies in the day, but the day's start lies in the comment.
            const bool overlap = (from >= start && from <= end) || (to >= start && to <= end) ||
                                 (start >= from && start <= to) || (end >= from && end <= to);
            if (!overlap)
                continue;
            day->GetComments()->Add(comment);
            if (comment->GetExcludeReadings())
                day->GetData()->FReadingsExcluded = true;
        }
        day->EndEdit();
    }
}

void TPseudoDayReadOnlyObjectList::Sort()
{
    // Only the references change places; the list that owns the days keeps its own order.
    SortWith([](TVornAccessListObject* a, TVornAccessListObject* b) {
        const qint64 ta = DateTimeToMSecs(VornCast<TPseudoDayReadOnly>(a).GetStartTime());
        const qint64 tb = DateTimeToMSecs(VornCast<TPseudoDayReadOnly>(b).GetStartTime());
        return ta < tb ? -1 : (ta > tb ? 1 : 0);
    });
}

void TPseudoDayReadOnlyObjectList::AssignWithSettings(const TPseudoDayListReadOnly& source)
{
    // The collected items belong to the days referred to until now, so they are dropped before the
    // references are replaced.
    Settings()->FAllItems.GetEditable()->Clear();
    Settings()->FAllRecordEvents.GetEditable()->Clear();
    AssignItems(source);
    CopySettings(source);
}

void TPseudoDayReadOnlyObjectList::CopySettings(const TPseudoDayListReadOnly& source)
{
    // The values are copied, so a limit changed later in the source does not show here until this
    // is called again.
    CopyListSettings(*Settings(), *source.Settings());
}
