/*
 * Turns a timeline of readings, wakings, work and bedtimes into rest, work and no-data days, with
 * explanations for periods left out or barely kept. InterpretDays copies the input into plain
 * items, InterpretItems plans the days, and InterpretDays then builds the output from the plans.
 * Planning fills in waking readings, writes the events as a string of letters and runs a handler
 * for each pattern found in it. The stages share FItems and FEventData, whose entries hold indices
 * into FItems, so adding or erasing items calls for Reindex before a handler runs.
 */
#include "ukestininterpretation.h"

#include "dates.h"
#include "sxexceptions.h"
#include "sxformat.h"
#include "uPseudoDays.h"
#include "uspirometrytimeline.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr qint64 Second = 1000;
constexpr qint64 Day = MSecsPerDay;
constexpr qint64 WakingWindow = 90 * MSecsPerMinute;

constexpr qint64 Hours(double h)
{
    // Fractions of an hour are allowed: 6.5 gives 23,400,000 milliseconds.
    return qint64(h * MSecsPerHour);
}

bool IsReadingKind(int kind)
{
    return kind == etReading || kind == etInterpretedReading;
}

// These kinds get an entry in FEventData. BuildEventData and Reindex must apply the same test,
// because Reindex pairs the nth such item with the nth entry. Medication is kept out, so it never
// interrupts a pattern.
bool IsSequenceKind(int kind)
{
    return kind == etWakeUp || kind == etStartWork || kind == etEndWork || kind == etGoToBed ||
           kind == etDiscontinuity;
}

bool IsEventKind(int kind)
{
    return IsSequenceKind(kind) || kind == etMedication;
}

QString TimeText(qint64 ms)
{
    return FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), MSecsToDateTime(ms));
}

QString DurationWords(qint64 ms)
{
    return TimeSpanToWords(double(ms) / double(Day), true, true, true, true, true, false, false);
}

// Items at the same time are ordered by event rank, and items that tie on both keep their order.
// New items are appended before sorting, so they land behind existing ones of equal time and rank.
void SortByTimeline(std::vector<TKestinItem>& items)
{
    std::stable_sort(items.begin(), items.end(), [](const TKestinItem& a, const TKestinItem& b) {
        const qint64 ta = DateTimeToMSecs(a.Time);
        const qint64 tb = DateTimeToMSecs(b.Time);
        if (ta != tb)
            return ta < tb;
        return EventRank(a.Kind) < EventRank(b.Kind);
    });
}

} // namespace

// ---------------------------------------------------------------------------------------------------

TEventData* TEventDataList::GetItem(int index) const
{
    if (index < 0 || index >= GetCount())
        RaiseListIndexError(index);
    return FItems[size_t(index)].get();
}

int TEventDataList::Add(std::unique_ptr<TEventData> item)
{
    FItems.push_back(std::move(item));
    return GetCount() - 1;
}

int TEventDataList::FindNextWaking(int index) const
{
    // An index of -1 searches from the first entry.
    for (int i = std::max(index + 1, 0); i < GetCount(); ++i)
        if (FItems[size_t(i)]->Kind == etWakeUp)
            return i;
    return -1;
}

QString ExplanationKindText(qint32 kind)
{
    switch (kind) {
    case ekComplexExcluded:
        return QStringLiteral("Complex Excluded");
    case ekComplexCreated:
        return QStringLiteral("Complex Created");
    case ekFirstDayLeftOut:
        return QStringLiteral("First day left out");
    case ekLeftOut:
        return QStringLiteral("Left Out");
    case ekKeptIn:
        return QStringLiteral("Kept In");
    case ekUnusuallyShort:
        return QStringLiteral("Unusually Short");
    case ekUnusuallyLong:
        return QStringLiteral("Unusually Long");
    case ekCombination:
        return QStringLiteral("Combination");
    default:
        return QStringLiteral("Type not known");
    }
}

TExplanationObject* TExplanationList::GetItem(int index) const
{
    if (index < 0 || index >= GetCount())
        RaiseListIndexError(index);
    return FItems[size_t(index)].get();
}

int TExplanationList::Add(std::unique_ptr<TExplanationObject> item)
{
    FItems.push_back(std::move(item));
    return GetCount() - 1;
}

void TExplanationList::Sort()
{
    std::stable_sort(FItems.begin(), FItems.end(), [](const auto& a, const auto& b) {
        return DateTimeToMSecs(a->StartTime) < DateTimeToMSecs(b->StartTime);
    });
}

// The leading R marks the start of the record, which lets a pattern demand that nothing comes
// before it. It also shifts everything by one: the letter at position p belongs to event p - 1.
QString EventLetters(const TEventDataList& events)
{
    QString letters = QStringLiteral("R");
    for (int i = 0; i < events.GetCount(); ++i) {
        switch (events.GetItem(i)->Kind) {
        case etWakeUp:
            letters += QLatin1Char('W');
            break;
        case etStartWork:
            letters += QLatin1Char('S');
            break;
        case etEndWork:
            letters += QLatin1Char('E');
            break;
        case etGoToBed:
            letters += QLatin1Char('B');
            break;
        default:
            letters += QLatin1Char('D');
            break;
        }
    }
    return letters;
}

// Reports matches as event indices, one less than the letter position; a pattern that begins with
// R at the start of the record reports -1. In "RWBWS" the pattern "WBWS" is found at 1 and
// reported as event 0. Searching on from at + 1 lets matches overlap, so a waking that closes one
// period can open the next.
void SearchEventPatterns(const QString& letters, int maxEventsToBed, const TPatternCall& call)
{
    auto search = [&](int order, const QString& pattern) {
        for (int at = letters.indexOf(pattern); at >= 0; at = letters.indexOf(pattern, at + 1))
            call(order, at - 1, int(pattern.size()));
    };
    // Puts k start and end work pairs behind the first letter: "WBWS" with k = 2 becomes
    // "WSESEBWS". At most maxEventsToBed events lie between a waking and its bedtime, so a value
    // of 4 tries one and two pairs and longer ones could not match.
    auto searchWithWork = [&](int order, const QString& base) {
        for (int k = 1; 2 * k <= maxEventsToBed; ++k)
            search(order, base.left(1) + QStringLiteral("SE").repeated(k) + base.mid(1));
    };
    // One stretch of events may match several orders, each giving a different period: 5 and 6 look
    // for the same letters, one for the work period and one for the short rest after it. Matches
    // arrive order by order, not by time, so the caller sorts the days afterwards.
    search(1, QStringLiteral("WBWS"));
    search(2, QStringLiteral("WBWBW"));
    search(3, QStringLiteral("RWBW"));
    search(4, QStringLiteral("DBWBW"));
    searchWithWork(5, QStringLiteral("WBWS"));
    searchWithWork(6, QStringLiteral("WBWS"));
    search(7, QStringLiteral("RWS"));
    search(8, QStringLiteral("DBWS"));
    searchWithWork(9, QStringLiteral("WBWB"));
    searchWithWork(10, QStringLiteral("WBWD"));
    searchWithWork(11, QStringLiteral("WBWBW"));
    searchWithWork(12, QStringLiteral("WBWBWS"));
    search(13, QStringLiteral("WDBW"));
}

// ---------------------------------------------------------------------------------------------------
// Preparation

void TKestinInterpretation::InterpretItems(const std::vector<TKestinItem>& items,
                                           const std::vector<TKestinItem>& recordEvents,
                                           const TShiftClassifier& classify)
{
    FItems = items;
    FRecordEvents = recordEvents;
    FClassify = classify;
    FEventData.Clear();
    FExplanations.Clear();
    FDays.clear();
    FMaxEventsToBed = 0;
    FDidNotInterpret = FWorkWakingMissing = FRestWakingMissing = false;

    // The order of these steps matters. Closing events must exist before the events are indexed.
    // Unsuitable waking readings go before substitutes are made, so that a dropped one can be
    // replaced. Both steps shift items, which Reindex repairs. The rest waking values must be set
    // before the search, because RestBeforeShift reads them from within it.
    AddClosingEvents();
    BuildEventData();
    DropWakingReadings();
    CreateWakingReadings();
    Reindex();
    SetRestWakingValues();
    SearchEventPatterns(GetLetters(), FMaxEventsToBed,
                        [this](int order, int index, int length) { HandlePattern(order, index, length); });
    // FillDays shares out events by walking the days' end times, so the days have to be in time
    // order first.
    std::stable_sort(FDays.begin(), FDays.end(), [](const TKestinDay& a, const TKestinDay& b) {
        return DateTimeToMSecs(a.StartTime) < DateTimeToMSecs(b.StartTime);
    });
    FillDays();
    FExplanations.Sort();
}

void TKestinInterpretation::SortItems()
{
    SortByTimeline(FItems);
}

// Adds a waking 8 hours and a bedtime 16 hours after the last event, so that patterns ending in a
// waking can also match the final period: a last bedtime at 22:00 gives a waking at 06:00 and a
// bedtime at 14:00. A record without events gets neither. The range test relies on the order of
// the event kinds, and "last" means last in the list, so the items must come in time order.
void TKestinInterpretation::AddClosingEvents()
{
    for (int i = int(FItems.size()) - 1; i >= 0; --i) {
        const int kind = FItems[size_t(i)].Kind;
        if (kind >= etWakeUp && kind <= etMedication) {
            const qint64 last = DateTimeToMSecs(FItems[size_t(i)].Time);
            FItems.push_back({etWakeUp, MSecsToDateTime(last + Hours(8)), 0, nullptr});
            FItems.push_back({etGoToBed, MSecsToDateTime(last + Hours(16)), 0, nullptr});
            SortItems();
            return;
        }
    }
}

// Makes one entry per sequence event and sorts the period after each waking into a class: 1 once
// work starts, 2 when a bedtime comes with neither work nor a discontinuity before it, otherwise
// 0. Each waking also receives the class of the period before it, as that is the period its waking
// reading speaks for. The first waking has no period before it and gets 0.
void TKestinInterpretation::BuildEventData()
{
    TEventData* waking = nullptr;
    bool discontinuity = false;
    bool readingConsidered = false;
    quint8 lastClass = 0;
    for (int i = 0; i < int(FItems.size()); ++i) {
        const TKestinItem& item = FItems[size_t(i)];
        if (IsSequenceKind(item.Kind)) {
            auto entry = std::make_unique<TEventData>();
            entry->Kind = item.Kind;
            entry->ItemIndex = i;
            entry->Time = item.Time;
            // The raw pointer stays valid while later entries are added, because the list holds
            // the entries through unique pointers.
            TEventData* added = entry.get();
            FEventData.Add(std::move(entry));
            switch (item.Kind) {
            case etWakeUp:
                if (waking)
                    lastClass = waking->PeriodClass;
                added->PreviousPeriodClass = lastClass;
                waking = added;
                discontinuity = false;
                readingConsidered = false;
                break;
            case etStartWork:
                if (waking)
                    waking->PeriodClass = 1;
                break;
            case etDiscontinuity:
                discontinuity = true;
                break;
            case etGoToBed:
                if (waking && waking->PeriodClass == 0 && !discontinuity)
                    waking->PeriodClass = 2;
                break;
            default:
                break;
            }
        } else if (item.Kind == etInterpretedReading && waking && !readingConsidered) {
            // The first interpreted reading after a waking decides: if it comes more than 90
            // minutes later, the waking has no reading and later ones are not tried. A class
            // already at 1 means that work started before the reading was taken.
            readingConsidered = true;
            if (DateTimeToMSecs(item.Time) - DateTimeToMSecs(waking->Time) <= WakingWindow) {
                waking->HasWakingReading = true;
                waking->WakingValue = item.Value;
                waking->ReadingItemIndex = i;
                waking->AfterStartWork = waking->PeriodClass == 1;
            }
        }
    }
}

// Removes a waking reading when the class of the period before it is unknown, or when that period
// was rest and work had started before the reading. The reading leaves FItems altogether, so no
// day will contain it. Going backwards keeps the reading indices of earlier wakings valid; the
// indices behind an erased item are stale until Reindex.
void TKestinInterpretation::DropWakingReadings()
{
    for (int j = FEventData.GetCount() - 1; j >= 0; --j) {
        TEventData& e = Ev(j);
        if (e.Kind != etWakeUp || !e.HasWakingReading)
            continue;
        if (e.PreviousPeriodClass == 0 || (e.PreviousPeriodClass == 2 && e.AfterStartWork)) {
            FItems.erase(FItems.begin() + e.ReadingItemIndex);
            e.HasWakingReading = false;
            e.WakingValue = -1;
            e.ReadingItemIndex = -1;
        }
    }
}

// Takes over the value of the nearest waking in time with the same previous class; nothing is
// averaged. Created values are not usable, so one substitute never becomes the source of another.
// With candidates 24 hours before and 48 hours after, the earlier wins; at equal distance the
// later one does. Without a candidate, value is left untouched.
bool TKestinInterpretation::InterpolateWakingValue(int waking, int periodClass, Single& value) const
{
    if (periodClass == 0)
        return false;
    auto usable = [&](int j) {
        const TEventData& e = Ev(j);
        return e.Kind == etWakeUp && e.PreviousPeriodClass == periodClass && e.HasWakingReading &&
               !e.WakingReadingCreated;
    };
    int earlier = -1;
    for (int j = waking - 1; j >= 0 && earlier < 0; --j)
        if (usable(j))
            earlier = j;
    int later = -1;
    for (int j = waking + 1; j < FEventData.GetCount() && later < 0; ++j)
        if (usable(j))
            later = j;
    if (earlier < 0 && later < 0)
        return false;
    int chosen = later;
    if (later < 0)
        chosen = earlier;
    else if (earlier >= 0 && EvMs(later) - EvMs(waking) > EvMs(waking) - EvMs(earlier))
        chosen = earlier;
    value = Ev(chosen).WakingValue;
    return true;
}

// Gives wakings without a reading a created one, placed 1 second after the waking so that it sorts
// behind it. When the class of the previous period is known but no value can be found, the flags
// record whether a work or a rest waking was missing. A class of 0 sets no flag. The new items are
// added after the loop, and ReadingItemIndex is left for Reindex to fill.
void TKestinInterpretation::CreateWakingReadings()
{
    FDidNotInterpret = FWorkWakingMissing = FRestWakingMissing = false;
    std::vector<TKestinItem> created;
    for (int j = 0; j < FEventData.GetCount(); ++j) {
        TEventData& e = Ev(j);
        if (e.Kind != etWakeUp || e.HasWakingReading)
            continue;
        Single value = 0;
        if (InterpolateWakingValue(j, e.PreviousPeriodClass, value)) {
            e.HasWakingReading = true;
            e.WakingReadingCreated = true;
            e.WakingValue = value;
            created.push_back({etInterpretedReading, MSecsToDateTime(EvMs(j) + Second), value, nullptr});
        } else if (e.PreviousPeriodClass != 0) {
            FDidNotInterpret = true;
            if (e.PreviousPeriodClass == 1)
                FWorkWakingMissing = true;
            else
                FRestWakingMissing = true;
        }
    }
    FItems.insert(FItems.end(), created.begin(), created.end());
    SortItems();
}

// Renews the item indices after readings were erased or inserted. The steps in between touch only
// readings, so the events still come in the order of their entries and can be paired by counting.
// ReadingsBefore becomes the number of readings since the previous sequence event.
void TKestinInterpretation::Reindex()
{
    int j = 0;
    int readings = 0;
    for (int i = 0; i < int(FItems.size()); ++i) {
        const int kind = FItems[size_t(i)].Kind;
        if (IsReadingKind(kind)) {
            ++readings;
        } else if (IsSequenceKind(kind) && j < FEventData.GetCount()) {
            TEventData& e = Ev(j++);
            e.ItemIndex = i;
            e.ReadingsBefore = readings;
            readings = 0;
        }
    }
    FMaxEventsToBed = 0;
    for (int w = 0; w < FEventData.GetCount(); ++w) {
        TEventData& e = Ev(w);
        if (e.Kind != etWakeUp)
            continue;
        if (e.HasWakingReading) {
            e.ReadingItemIndex = -1;
            for (int i = e.ItemIndex + 1; i < int(FItems.size()); ++i) {
                if (ItemMs(i) - EvMs(w) > WakingWindow)
                    break;
                // Readings of both kinds count here, and the first within 90 minutes is taken. The
                // index may remain -1, which is why several handlers test it as well as
                // HasWakingReading.
                if (IsReadingKind(FItems[size_t(i)].Kind)) {
                    e.ReadingItemIndex = i;
                    break;
                }
            }
        }
        // Counted only when the going to bed comes before the next waking.
        for (int m = w + 1; m < FEventData.GetCount() && Ev(m).Kind != etWakeUp; ++m)
            if (Ev(m).Kind == etGoToBed) {
                // For the events W S E S E B this is 5 - 0 - 1 = 4, enough for two work pairs in
                // the pattern search.
                FMaxEventsToBed = std::max(FMaxEventsToBed, m - w - 1);
                break;
            }
    }
}

// Stores the nearest recorded rest waking value on wakings that do not follow a rest period, for
// use when a rest is cut out between such a waking and a shift. If there is none, the field is not
// written; RestBeforeShift reads -1 as no value.
void TKestinInterpretation::SetRestWakingValues()
{
    for (int j = 0; j < FEventData.GetCount(); ++j) {
        TEventData& e = Ev(j);
        if (e.Kind != etWakeUp || e.PreviousPeriodClass == 2)
            continue;
        Single value = -1;
        if (InterpolateWakingValue(j, 2, value))
            e.RestWakingValue = value;
    }
}

// Hands each event to one day: a day takes what is left up to and including its end time, and the
// next carries on from there. Events before the first day therefore fall to the first, those in a
// gap to the day after it, and the last day takes the remainder whatever its end time. FItems and
// FRecordEvents are separate lists and need their own cursors.
void TKestinInterpretation::FillDays()
{
    int next = 0;
    int nextRecord = 0;
    const int count = int(FItems.size());
    const int recordCount = int(FRecordEvents.size());
    for (size_t d = 0; d < FDays.size(); ++d) {
        TKestinDay& day = FDays[d];
        const bool last = d + 1 == FDays.size();
        const qint64 end = DateTimeToMSecs(day.EndTime);
        int close = next - 1;
        if (last)
            close = count - 1;
        else
            while (close + 1 < count && ItemMs(close + 1) <= end)
                ++close;
        for (int i = next; i <= close; ++i)
            if (IsEventKind(FItems[size_t(i)].Kind))
                day.Events.push_back(i);
        next = std::max(next, close + 1);

        int closeRecord = nextRecord - 1;
        if (last)
            closeRecord = recordCount - 1;
        else
            while (closeRecord + 1 < recordCount &&
                   DateTimeToMSecs(FRecordEvents[size_t(closeRecord + 1)].Time) <= end)
                ++closeRecord;
        for (int i = nextRecord; i <= closeRecord; ++i)
            day.RecordEvents.push_back(i);
        nextRecord = std::max(nextRecord, closeRecord + 1);
    }
}

// ---------------------------------------------------------------------------------------------------
// Handler helpers

qint64 TKestinInterpretation::EvMs(int i) const
{
    return DateTimeToMSecs(Ev(i).Time);
}

qint64 TKestinInterpretation::ItemMs(int index) const
{
    return DateTimeToMSecs(FItems[size_t(index)].Time);
}

// Returns the item count when all items are earlier. LastItemBefore with the same time gives the
// item just in front, so the two split the timeline without sharing an item, as a work period and
// the rest after it require.
int TKestinInterpretation::FirstItemAtOrAfter(qint64 ms) const
{
    int i = 0;
    while (i < int(FItems.size()) && ItemMs(i) < ms)
        ++i;
    return i;
}

int TKestinInterpretation::LastItemBefore(qint64 ms) const
{
    int i = int(FItems.size()) - 1;
    while (i >= 0 && ItemMs(i) >= ms)
        --i;
    return i;
}

int TKestinInterpretation::CountInterpretedReadings(int from, int to) const
{
    int n = 0;
    for (int i = std::max(from, 0); i <= to && i < int(FItems.size()); ++i)
        if (FItems[size_t(i)].Kind == etInterpretedReading)
            ++n;
    return n;
}

// A waking reading closes the period before its waking, so the next period starts at the item
// behind it and 1 second later: waking at 07:00 with a reading at 07:20 gives 07:20:01. Without a
// reading, the waking itself is the reference.
void TKestinInterpretation::StartAfterWakingReading(int w, int& index, qint64& ms) const
{
    const TEventData& e = Ev(w);
    index = e.ItemIndex + 1;
    ms = EvMs(w);
    if (e.HasWakingReading && e.ReadingItemIndex >= 0) {
        index = std::max(e.ItemIndex, e.ReadingItemIndex) + 1;
        ms = std::max(ms, ItemMs(e.ReadingItemIndex));
    }
    ms += Second;
}

// A work day lasts whole days of 24 hours from its first start of work until past its last end.
// Work from Monday 08:00 to Tuesday 10:00 ends after Tuesday 08:00, so the boundary moves to
// Wednesday 08:00. An end exactly on the boundary also moves it.
qint64 TKestinInterpretation::DayBoundary(int s1, int lastEnd) const
{
    qint64 r = EvMs(s1) + Day;
    while (EvMs(lastEnd) >= r)
        r += Day;
    return r;
}

TKestinWaking TKestinInterpretation::WakingRecordOf(int w, bool rest) const
{
    const TEventData& e = Ev(w);
    TKestinWaking waking;
    waking.HasWakingReading = e.HasWakingReading;
    waking.Created = e.WakingReadingCreated;
    waking.Value = e.WakingValue;
    // Whether work had started first is noted for work periods alone; for a rest period it is
    // reported as false.
    waking.TakenAfterStartWork = !rest && e.AfterStartWork;
    waking.WakeUpTime = e.Time;
    if (e.ReadingItemIndex >= 0)
        waking.ReadingTime = FItems[size_t(e.ReadingItemIndex)].Time;
    return waking;
}

// The reference points into FDays and may dangle after the next AddDay, so a handler has to finish
// with its day before adding another.
TKestinDay& TKestinInterpretation::AddDay(qint64 startMs, qint64 endMs, TDayType type, int seq)
{
    TKestinDay day;
    day.StartTime = MSecsToDateTime(startMs);
    day.EndTime = MSecsToDateTime(endMs);
    day.DayType = type;
    day.Sequence = seq;
    FDays.push_back(std::move(day));
    return FDays.back();
}

// Collects readings of both kinds with both ends included; events reach a day through FillDays
// instead.
void TKestinInterpretation::AddReadings(TKestinDay& day, int from, int to) const
{
    for (int i = std::max(from, 0); i <= to && i < int(FItems.size()); ++i)
        if (IsReadingKind(FItems[size_t(i)].Kind))
            day.Readings.push_back(i);
}

void TKestinInterpretation::Explain(qint64 startMs, qint64 endMs, qint32 kind, int seq, const QString& text)
{
    auto explanation = std::make_unique<TExplanationObject>();
    explanation->StartTime = MSecsToDateTime(startMs);
    explanation->EndTime = MSecsToDateTime(endMs);
    explanation->Text = text;
    explanation->Kind = kind;
    explanation->Sequence = seq;
    FExplanations.Add(std::move(explanation));
}

// Adds a remark at 6.5 hours or less and at 29.5 hours or more, and does not affect whether the
// day is kept.
void TKestinInterpretation::ExplainUnusual(qint64 startMs, qint64 endMs, int seq)
{
    const qint64 length = endMs - startMs;
    if (length <= Hours(6.5))
        Explain(startMs, endMs, ekUnusuallyShort, seq,
                QStringLiteral("This period is only ") + DurationWords(length) +
                    QStringLiteral(" which is unusually short."));
    if (length >= Hours(29.5))
        Explain(startMs, endMs, ekUnusuallyLong, seq,
                QStringLiteral("This period is encompasses ") + DurationWords(length) +
                    QStringLiteral(" which is unusually long."));
}

void TKestinInterpretation::ExplainNoWakingReading(qint64 startMs, qint64 endMs, int w,
                                                   bool startWorkSentence, int seq)
{
    QString text =
        QStringLiteral("This period has not been included because there is no waking reading and it "
                       "was not possible to Create one. To include this period please add a reading "
                       "within 90 minutes of ") +
        TimeText(EvMs(w)) + QStringLiteral(".");
    // The check on the next event comes first because w may be the last entry.
    if (startWorkSentence && w + 1 < FEventData.GetCount() && Ev(w + 1).Kind == etStartWork)
        text += QStringLiteral(" This reading must be before starting work at ") + TimeText(EvMs(w + 1)) +
                QStringLiteral(".");
    Explain(startMs, endMs, ekLeftOut, seq, text);
}

namespace
{

QString TooShortText(qint64 length, qint64 required)
{
    return QStringLiteral("This period has NOT been included in the interpretation because it is marginally "
                          "too short (") +
           DurationWords(length) + QStringLiteral("). To be included it must be ") + DurationWords(required) +
           QStringLiteral(" long or more.");
}

QString MarginallyKeptText(qint64 length, qint64 required)
{
    return QStringLiteral("This period has been included in the interpretation but is only marginally long "
                          "enough (") +
           DurationWords(length) + QStringLiteral("). To be excluded it must be less than ") +
           DurationWords(required) + QStringLiteral(" long.");
}

QString StartToBedTooShortText(qint64 length, qint64 required)
{
    return QStringLiteral("This period has NOT been included in the interpretation because the time from the "
                          "start of the period to going to bed is marginally too short (") +
           DurationWords(length) + QStringLiteral("). To be included it must be ") + DurationWords(required) +
           QStringLiteral(" long or more.");
}

QString StartToBedKeptText(qint64 length, qint64 required)
{
    return QStringLiteral(
               "This period has been included in the interpretation but the time from the start of "
               "the period to going to bed is only marginally long enough (") +
           DurationWords(length) + QStringLiteral("). To be excluded it must be less than ") +
           DurationWords(required) + QStringLiteral(" long.");
}

QString ShortRestRemovedText(qint64 end, qint64 moveTo)
{
    return QStringLiteral(
               "This time span includes a short rest period which the interpretation has removed. If "
               "this had been included an extra complex would have resulted. To force the intepreter "
               "to Create a rest period move the start work marker and associated readings at ") +
           TimeText(end) + QStringLiteral(" to ") + TimeText(moveTo);
}

QString ShortRestKeptText(qint64 end, qint64 moveTo)
{
    return QStringLiteral(
               "This time span includes a short rest period which the interpretation has included. "
               "If this had been excluded it would result in one less complex. To force the "
               "intepreter to exclude this rest period move the start work marker and associated "
               "readings at ") +
           TimeText(end) + QStringLiteral(" to ") + TimeText(moveTo);
}

QString NoRestWakingText(bool capital)
{
    return QStringLiteral("This period has been excluded because no rest waking reading could be Created. ") +
           (capital ? QStringLiteral("Make") : QStringLiteral("make")) +
           QStringLiteral(
               " sure there is at least one rest waking reading for the patient. This should be a "
               "reading on the day after a rest day within 90 minutes of waking and before starting "
               "work.");
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// The handlers

void TKestinInterpretation::HandlePattern(int order, int index, int length)
{
    // Converts the index of a match into the waking or work block the handler expects. For order 3
    // the index belongs to the R, so adding 1 gives the waking behind it. The number of work pairs
    // follows from the length: "WSESEBWS" has 8 letters, of which 4 are fixed, leaving (8 - 4) / 2
    // = 2 pairs.
    switch (order) {
    case 1:
        RestMorningAfterRest(index);
        break;
    case 2:
        RestBetweenWakings(index + 2, 2);
        break;
    case 3:
        RestBetweenWakings(index + 1, 3);
        break;
    case 4:
        RestBetweenWakings(index + 2, 3);
        break;
    case 5:
        WorkPeriod(index, (length - 4) / 2, 4);
        break;
    case 6:
        ShortRest(index, (length - 4) / 2);
        break;
    case 7:
        RestMorningBeforeWork(index + 1);
        break;
    case 8:
        RestMorningBeforeWork(index + 2);
        break;
    case 9:
    case 10:
        WorkPeriod(index, (length - 4) / 2, 7);
        break;
    case 11:
        RestAfterWork(index, (length - 5) / 2);
        break;
    case 12:
        RestDayRemoved(index, (length - 6) / 2);
        break;
    case 13:
        NoDataPeriod(index);
        break;
    default:
        break;
    }
}

// W1 B W2 S: the rest morning before work after a rest day.
void TKestinInterpretation::RestMorningAfterRest(int i)
{
    const int w2 = i + 2;
    const int s = i + 3;
    const qint64 start = EvMs(w2);
    const qint64 end = EvMs(s) - 1;
    const qint64 length = end - start;
    // The period ends 1 millisecond before work starts, and the limits are lowered by the same
    // amount. Work starting exactly 7.5 hours after the waking thus gives 7.5 hours less 1
    // millisecond and is still left out. Between 6.5 and 7.5 hours this is explained; a shorter
    // period is dropped without a word.
    if (length >= Hours(6.5) - 1 && length <= Hours(7.5) - 1)
        Explain(start, end, ekLeftOut, 1, TooShortText(length, Hours(7.5)));
    if (length <= Hours(7.5) - 1)
        return;
    const TEventData& closing = Ev(w2);
    if (!closing.HasWakingReading) {
        ExplainNoWakingReading(start, end, w2, false, 1);
        return;
    }
    if (length <= Hours(8.5) - 1)
        Explain(start, end, ekKeptIn, 1, MarginallyKeptText(length, Hours(7.5)));
    ExplainUnusual(start, end, 1);
    TKestinDay& day = AddDay(start, end, dtRest, 1);
    // The day's one reading is the created one, so there is nothing measured to show. The day
    // stays in the list to cover its time, but without readings or a waking.
    if (closing.WakingReadingCreated && Ev(s).ReadingsBefore == 1)
        return;
    AddReadings(day, closing.ItemIndex, Ev(s).ItemIndex - 1);
    day.HasWaking = true;
    day.Waking = WakingRecordOf(w2, true);
}

// A rest day from after one waking's reading to the next waking's reading.
void TKestinInterpretation::RestBetweenWakings(int opening, int seq)
{
    // The bedtime lies between the two wakings, so the closing one is two events on. The day
    // starts behind the opening waking's reading and includes the closing one, so consecutive rest
    // days meet without sharing a reading.
    const int closingIndex = opening + 2;
    int first = 0;
    qint64 start = 0;
    StartAfterWakingReading(opening, first, start);
    const TEventData& closing = Ev(closingIndex);
    if (!closing.HasWakingReading || closing.ReadingItemIndex < 0) {
        ExplainNoWakingReading(start, EvMs(closingIndex), closingIndex, true, seq);
        return;
    }
    const int last = closing.ReadingItemIndex;
    const qint64 end = ItemMs(last);
    ExplainUnusual(start, end, seq);
    TKestinDay& day = AddDay(start, end, dtRest, seq);
    // With no interpreted reading besides the created one, the day is kept as a bare time span.
    if (closing.WakingReadingCreated && CountInterpretedReadings(first, last) <= 1)
        return;
    AddReadings(day, first, last);
    day.HasWaking = true;
    day.Waking = WakingRecordOf(closingIndex, true);
}

// W (S E)^pairs B W2, then S (sequence 4) or B or D (sequence 7): the work period.
void TKestinInterpretation::WorkPeriod(int i, int pairs, int seq)
{
    // With i = 0 and two pairs, the first start of work is event 1, the last end 4, the bedtime 5,
    // the closing waking 6 and the event after it 7. That last index is read only for sequence 4,
    // where the pattern guarantees that it is a start of work.
    const int w1 = i;
    const int s1 = i + 1;
    const int lastEnd = i + 2 * pairs;
    const int w2 = i + 2 * pairs + 2;
    const int finalStart = i + 2 * pairs + 3;

    int first = Ev(s1).ItemIndex;
    qint64 start = EvMs(s1);
    // The day normally opens with the start of work. A waking reading taken after that start still
    // belongs to the previous period, so the day then begins behind it.
    if (Ev(w1).HasWakingReading && Ev(w1).ReadingItemIndex >= Ev(s1).ItemIndex)
        StartAfterWakingReading(w1, first, start);

    const qint64 r = DayBoundary(s1, lastEnd);
    int last = LastItemBefore(r);
    qint64 end = r - Second;
    const TEventData& closing = Ev(w2);
    // The closing waking reading belongs to this work period even when it falls after the 24-hour
    // boundary, so the day is stretched to include it. Work starting at 08:00 with a closing
    // reading at 09:10 the next day ends at 09:10, not at 07:59:59.
    if (closing.HasWakingReading && closing.ReadingItemIndex > last) {
        last = closing.ReadingItemIndex;
        end = ItemMs(last);
    }
    // Another shift follows, and this day must stop 1 second before it starts, even if the
    // boundary or the waking reading lies later.
    if (seq == 4) {
        last = std::min(last, Ev(finalStart).ItemIndex - 1);
        end = std::min(end, EvMs(finalStart) - Second);
    }
    if (last >= 0 && FItems[size_t(last)].Kind == etStartWork)
        --last;

    // Several work pairs count as one shift, classified from the first start to the last end.
    const TDayType type = FClassify(Ev(s1).Time, Ev(lastEnd).Time);
    if (!closing.HasWakingReading) {
        ExplainNoWakingReading(start, end, w2, false, seq);
        return;
    }
    ExplainUnusual(start, end, seq);
    TKestinDay& day = AddDay(start, end, type, seq);
    if (CountInterpretedReadings(first, last) == 1 && closing.WakingReadingCreated)
        return;
    AddReadings(day, first, last);
    day.HasWaking = true;
    day.Waking = WakingRecordOf(w2, false);
}

// W (S E)^pairs B W2 S: the short rest between two work periods.
void TKestinInterpretation::ShortRest(int i, int pairs)
{
    const int s1 = i + 1;
    const int lastEnd = i + 2 * pairs;
    const int w2 = i + 2 * pairs + 2;
    const int s = i + 2 * pairs + 3;

    // The rest can begin no sooner than the work day's 24-hour boundary, and no sooner than the
    // closing waking's reading, which WorkPeriod has already taken; the later of the two applies.
    const qint64 r = DayBoundary(s1, lastEnd);
    int first = FirstItemAtOrAfter(r);
    qint64 start = r;
    int afterFirst = 0;
    qint64 afterStart = 0;
    StartAfterWakingReading(w2, afterFirst, afterStart);
    if (afterStart > start) {
        first = afterFirst;
        start = afterStart;
    }
    // Sequence 5 needs about 9.5 hours of rest and explains a refusal from 4.5 hours upwards.
    RestBeforeShift(w2, first, start, Ev(s).ItemIndex - 1, EvMs(s) - 1, 4.5, 9.5, 5);
}

// W S opening the record or after a discontinuity and a going to bed: the rest morning before work.
void TKestinInterpretation::RestMorningBeforeWork(int w)
{
    const int s = w + 1;
    int first = 0;
    qint64 start = 0;
    StartAfterWakingReading(w, first, start);
    RestBeforeShift(w, first, start, Ev(s).ItemIndex - 1, EvMs(s) - 1, 6.5, 7.5, 6);
}

// The rest period from waking w up to a shift: kept as a day of `minimum` hours or more, with the rest
// waking value as its created reading; left out (and explained) when shorter or without that value.
void TKestinInterpretation::RestBeforeShift(int w, int first, qint64 start, int last, qint64 end,
                                            double shortFrom, double minimum, int seq)
{
    // Length runs to 1 millisecond before the shift, hence the - 1 on the limits below.
    const qint64 length = end - start;
    const Single rest = Ev(w).RestWakingValue;
    const bool hasRest = rest != -1;

    // The second explanation names the start of work that would turn this rest into a day, half an
    // hour beyond the minimum: a rest beginning at 08:00 with a minimum of 9.5 hours names 18:00.
    if (length >= Hours(shortFrom) - 1 && length <= Hours(minimum) - 1 && hasRest) {
        Explain(start, end, ekLeftOut, seq, TooShortText(length, Hours(minimum)));
        Explain(start, end, ekComplexExcluded, seq, ShortRestRemovedText(end, start + Hours(minimum + 0.5)));
    }
    if (length <= Hours(minimum) - 1)
        return;
    // Checked after the length, so a rest that is too short gets no remark about a missing value.
    if (!hasRest) {
        Explain(start, end, ekLeftOut, seq, NoRestWakingText(seq == 6));
        return;
    }
    if (length <= Hours(minimum + 1) - 1)
        Explain(start, end, ekKeptIn, seq, MarginallyKeptText(length, Hours(minimum)));
    ExplainUnusual(start, end, seq);
    // The counterpart for a kept rest names a start of work half an hour under the minimum: for a
    // beginning at 08:00 and 9.5 hours, 17:00.
    Explain(start, end, ekComplexCreated, seq, ShortRestKeptText(end, start + Hours(minimum - 0.5)));
    TKestinDay& day = AddDay(start, end, dtRest, seq);
    if (CountInterpretedReadings(first, last) == 0)
        return;
    AddReadings(day, first, last);
    // The waking before this rest speaks for the period before it, not for the rest itself, so a
    // rest waking value is put in its place. It is placed 1 second behind the first item, or
    // behind the start when no item is left. The waking must carry exactly this time, because
    // InterpretDays finds the reading in the finished day by its time.
    day.HasCreatedReading = true;
    day.CreatedValue = rest;
    day.CreatedTime = MSecsToDateTime((first < int(FItems.size()) ? ItemMs(first) : start) + Second);
    day.HasWaking = true;
    day.Waking = WakingRecordOf(w, true);
    day.Waking.HasWakingReading = true;
    day.Waking.Created = true;
    day.Waking.Value = rest;
    day.Waking.ReadingTime = day.CreatedTime;
}

// W (S E)^pairs B1 W2 B2 W3: the rest day after work.
void TKestinInterpretation::RestAfterWork(int i, int pairs)
{
    const int s1 = i + 1;
    const int lastEnd = i + 2 * pairs;
    const int w2 = i + 2 * pairs + 2;
    const int b2 = i + 2 * pairs + 3;
    const int w3 = i + 2 * pairs + 4;

    const qint64 r = DayBoundary(s1, lastEnd);
    int first = FirstItemAtOrAfter(r);
    qint64 start = r;
    const TEventData& morning = Ev(w2);
    // A morning reading at or after the boundary belongs to the work period, so the rest begins 1
    // millisecond behind it; an earlier one lies within the work day and changes nothing.
    if (morning.HasWakingReading && morning.ReadingItemIndex >= 0 && ItemMs(morning.ReadingItemIndex) >= r) {
        first = morning.ReadingItemIndex + 1;
        start = ItemMs(morning.ReadingItemIndex) + 1;
    }
    // What counts is the time up to the bedtime, not the whole length of the day. From 3.5 hours
    // the rest is kept, and from 2.5 hours a refusal is explained. A bedtime before the start
    // gives a negative value and is refused silently.
    const qint64 toBed = EvMs(b2) - start;
    const TEventData& closing = Ev(w3);
    const bool hasClosing = closing.HasWakingReading && closing.ReadingItemIndex >= 0;
    // Without a closing reading, these two only give the explanation its time span.
    const int last = hasClosing ? closing.ReadingItemIndex : Ev(w3).ItemIndex;
    const qint64 end = hasClosing ? ItemMs(last) : EvMs(w3);

    if (toBed >= Hours(2.5) && toBed <= Hours(3.5) - 1 && hasClosing)
        Explain(start, end, ekLeftOut, 8, StartToBedTooShortText(toBed, Hours(3.5)));
    if (toBed <= Hours(3.5) - 1)
        return;
    if (!hasClosing) {
        ExplainNoWakingReading(start, end, w3, true, 8);
        return;
    }
    if (toBed <= Hours(4.5) - 1)
        Explain(start, end, ekKeptIn, 8, StartToBedKeptText(toBed, Hours(3.5)));
    ExplainUnusual(start, end, 8);
    TKestinDay& day = AddDay(start, end, dtRest, 8);
    if (closing.WakingReadingCreated && CountInterpretedReadings(first, last) <= 1)
        return;
    AddReadings(day, first, last);
    day.HasWaking = true;
    day.Waking = WakingRecordOf(w3, true);
}

// W (S E)^pairs B1 W2 B2 W3 S: a rest day too short to stand between two work periods.
void TKestinInterpretation::RestDayRemoved(int i, int pairs)
{
    const int s1 = i + 1;
    const int lastEnd = i + 2 * pairs;
    const int w2 = i + 2 * pairs + 2;
    const int b2 = i + 2 * pairs + 3;
    const int w3 = i + 2 * pairs + 4;
    const int s = i + 2 * pairs + 5;

    // Adds no day, just an explanation of why none appears. The last four events also match order
    // 1 and the events without the final start match order 11, so this speaks up only when both
    // fail on length: less than 3.5 hours to bed, and no more than 7.5 hours from the last waking
    // to work. The start is worked out as in RestAfterWork, so the two must stay in agreement.
    const qint64 r = DayBoundary(s1, lastEnd);
    qint64 start = r;
    const TEventData& morning = Ev(w2);
    if (morning.HasWakingReading && morning.ReadingItemIndex >= 0 && ItemMs(morning.ReadingItemIndex) >= r)
        start = ItemMs(morning.ReadingItemIndex) + 1;
    const qint64 toBed = EvMs(b2) - start;
    const qint64 end = EvMs(s) - 1;
    if (!Ev(w3).HasWakingReading || end - EvMs(w3) > Hours(7.5) - 1 || toBed > Hours(3.5) - 1)
        return;
    Explain(start, end, ekComplexExcluded, 0,
            QStringLiteral(
                "This time span originally included a rest day which has been removed as it is "
                "considered to be exposed from the previous day at work. This has resulted in one less "
                "complex than might be expected. To force the intepreter to Create a rest period "
                "either move bed marker at ") +
                TimeText(EvMs(b2)) + QStringLiteral(" to ") + TimeText(start + Hours(3.5) + Hours(0.5)) +
                QStringLiteral(" or move the wake ") +
                QStringLiteral("marker and associated waking reading at ") + TimeText(EvMs(w3)) +
                QStringLiteral(" to ") + TimeText(EvMs(s) - Hours(7.5) - Hours(0.5)));
}

// W D B W2: no data from the waking before the discontinuity to the next waking.
void TKestinInterpretation::NoDataPeriod(int i)
{
    // The events are waking, discontinuity, bedtime, waking. The day receives no readings, and of
    // its waking just the time is filled in.
    const int w2 = i + 3;
    TKestinDay& day = AddDay(EvMs(i), EvMs(w2), dtNoData, 9);
    day.HasWaking = true;
    day.Waking.WakeUpTime = Ev(w2).Time;
}

// ---------------------------------------------------------------------------------------------------
// Pseudo days

namespace
{

// Returns the first item of a fitting kind at exactly this millisecond, or -1, which the waking
// then stores as its index.
int IndexOfItemAt(const TSpirometryListReadOnly& items, TEventTypes kinds, TDateTime time)
{
    const qint64 ms = DateTimeToMSecs(time);
    for (int i = 0; i < items.GetCount(); ++i) {
        const TSpirometryItemReadOnly* item = items.GetTimelineItem(i);
        if (kinds.Contains(item->GetKind()) && DateTimeToMSecs(item->GetDateTime()) == ms)
            return i;
    }
    return -1;
}

// Items from the input are copied, so the output has its own. Closing events and created readings
// have no source and are built from their kind, time and value.
std::unique_ptr<TSpirometryContainer> MadeItem(const TKestinItem& item)
{
    if (item.Source)
        return TSpirometryContainer::CreateCopy(*item.Source);
    auto made = TSpirometryContainer::FactoryCreate(item.Kind);
    made->SetDateTime(item.Time);
    if (item.Kind == etInterpretedReading)
        made->GetInterpretedReading()->SetValue(item.Value);
    return made;
}

} // namespace

void TKestinInterpretation::InterpretDays(const TPseudoDayListReadOnly& input, TPseudoDayList& output)
{
    std::vector<TKestinItem> items;
    // The copies keep pointers to the input's items, which MadeItem reads near the end, so the
    // input must stay alive and unchanged until the output is built.
    const TSpirometryItemReadOnlyObjectListReadOnly& all = *input.GetAllItems();
    for (int i = 0; i < all.GetCount(); ++i) {
        const TSpirometryItemReadOnly* item = all.GetTimelineItem(i);
        TKestinItem copy{item->GetKind(), item->GetDateTime(), 0, item};
        if (item->GetKind() == etInterpretedReading)
            copy.Value = item->AsInterpretedReading()->GetValue();
        items.push_back(copy);
    }
    std::vector<TKestinItem> recordEvents;
    const TSpirometryItemReadOnlyObjectListReadOnly& events = *input.GetAllRecordEvents();
    for (int i = 0; i < events.GetCount(); ++i) {
        const TSpirometryItemReadOnly* item = events.GetTimelineItem(i);
        recordEvents.push_back({item->GetKind(), item->GetDateTime(), 0, item});
    }

    output.GetListReadOnly()->ForgetCollectedItems();
    output.Clear();
    output.CopySettings(input);
    // The flags of the input are carried over, with the mark for interpreted days added.
    output.SetExplanationFlags(quint8(input.GetExplanationFlags() | efDayInterpreted));
    InterpretItems(items, recordEvents,
                   [](TDateTime start, TDateTime end) { return ClassifyShiftKind(start, end); });

    std::vector<std::unique_ptr<TPseudoDayContainer>> built;
    for (const TKestinDay& plan : FDays) {
        auto container = std::make_unique<TPseudoDayContainer>();
        TPseudoDay* day = container->GetDay();
        TPseudoDayBase* data = day->GetData();
        data->FStartTime = plan.StartTime;
        data->FEndTime = plan.EndTime;
        data->FDayType = plan.DayType;
        data->FSequence = plan.Sequence;
        TSpirometryList* dayItems = day->GetItems();
        dayItems->BeginUpdates();
        try {
            for (int i : plan.Readings)
                dayItems->AddItem(MadeItem(FItems[size_t(i)]));
            if (plan.HasCreatedReading)
                dayItems->AddItem(
                    MadeItem({etInterpretedReading, plan.CreatedTime, plan.CreatedValue, nullptr}));
            for (int i : plan.Events)
                dayItems->AddItem(MadeItem(FItems[size_t(i)]));
        } catch (...) {
            dayItems->EndUpdates();
            throw;
        }
        dayItems->EndUpdates();
        // Record events are passed on by their source pointers rather than made anew like the
        // day's items.
        for (int i : plan.RecordEvents)
            day->GetRecordEvents()->Add(FRecordEvents[size_t(i)].Source);
        if (plan.HasWaking) {
            // The indices are looked up once the day holds all its items, since a later addition
            // could move them. The wake up index can be -1, because FillDays assigns events by end
            // time and may have given the waking to another day.
            const TSpirometryListReadOnly& kept = *day->TPseudoDayReadOnly::GetItems();
            auto waking = std::make_unique<TWaking>();
            waking->SetHasWakingReading(plan.Waking.HasWakingReading);
            waking->SetHowObtained(plan.Waking.Created ? wsCreated : wsRecorded);
            waking->SetReadingValue(plan.Waking.Value);
            waking->SetTakenAfterStartWork(plan.Waking.TakenAfterStartWork ? T3SYes : T3SNo);
            waking->SetWakeUpTime(plan.Waking.WakeUpTime);
            waking->SetWakeUpIndex(IndexOfItemAt(kept, WakeUpEvents, plan.Waking.WakeUpTime));
            if (plan.Waking.HasWakingReading) {
                waking->SetReadingTime(plan.Waking.ReadingTime);
                waking->SetReadingIndex(IndexOfItemAt(kept, TEventTypes{etReading, etInterpretedReading},
                                                      plan.Waking.ReadingTime));
            }
            data->FWakings.Insert(0, std::move(waking));
        }
        built.push_back(std::move(container));
    }
    for (auto& day : built)
        output.AddDay(std::move(day));
    output.Sort();
    output.UpdateRecordedDayTypes();
}
