#pragma once
// The day interpretation by event patterns: the periods between wakings cut from the sequence of the
// patient's diary events, each classified as rest, a shift or no data, with explanations of the
// marginal decisions.

#include "SerixConstants.h"
#include "sxdatetime.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class TSpirometryItemReadOnly;
class TPseudoDayListReadOnly;
class TPseudoDayList;

// One event of the diary (Wake Up, Start Work, End Work, Go To Bed or Discontinuity).
class TEventData
{
public:
    quint8 Kind = 0;
    qint32 ItemIndex = -1;
    TDateTime Time = 0;
    qint32 ReadingsBefore = 0;
    bool HasWakingReading = false;
    bool WakingReadingCreated = false;
    Single WakingValue = -1;
    Single RestWakingValue = -1;
    bool AfterStartWork = false;
    quint8 PeriodClass = 0; // 1 work followed, 2 bed without work or discontinuity, 0 neither
    quint8 PreviousPeriodClass = 0;
    qint32 ReadingItemIndex = -1;
};

class TEventDataList
{
public:
    int GetCount() const { return int(FItems.size()); }
    TEventData* GetItem(int index) const;
    int Add(std::unique_ptr<TEventData> item);
    // The next entry after `index` that is a Wake Up, or -1; -1 starts at the beginning.
    int FindNextWaking(int index) const;
    void Clear() { FItems.clear(); }

private:
    std::vector<std::unique_ptr<TEventData>> FItems;
};

enum TExplanationKind : qint32 {
    ekComplexExcluded,
    ekComplexCreated,
    ekFirstDayLeftOut,
    ekLeftOut,
    ekKeptIn,
    ekUnusuallyShort,
    ekUnusuallyLong,
    ekCombination
};

QString ExplanationKindText(qint32 kind);

class TExplanationObject
{
public:
    TDateTime StartTime = 0;
    TDateTime EndTime = 0;
    QString Text;
    qint32 Kind = 0;
    qint32 Sequence = 0;
};

class TExplanationList
{
public:
    int GetCount() const { return int(FItems.size()); }
    TExplanationObject* GetItem(int index) const;
    int Add(std::unique_ptr<TExplanationObject> item);
    // By start time, earlier first; equal start times keep their order.
    void Sort();
    void Clear() { FItems.clear(); }

private:
    std::vector<std::unique_ptr<TExplanationObject>> FItems;
};

// An item of the interpretation's own list: a copy of an input item (Source) or one made here.
struct TKestinItem {
    TEventType Kind = etNoEvent;
    TDateTime Time = 0;
    Single Value = 0;                                // interpreted readings
    const TSpirometryItemReadOnly* Source = nullptr; // the input item this copies; none when made here
};

// The waking that closes a period, as a handler hands it to the day it makes.
struct TKestinWaking {
    bool HasWakingReading = false;
    bool Created = false;
    Single Value = 0;
    bool TakenAfterStartWork = false;
    TDateTime WakeUpTime = 0;
    TDateTime ReadingTime = 0;
};

// One output period as the handlers decide it; events are added when the days are filled.
struct TKestinDay {
    TDateTime StartTime = 0;
    TDateTime EndTime = 0;
    TDayType DayType = dtNoData;
    qint32 Sequence = 0;
    std::vector<int> Readings; // indices into the own items
    bool HasCreatedReading = false;
    TDateTime CreatedTime = 0;
    Single CreatedValue = 0;
    bool HasWaking = false;
    TKestinWaking Waking;
    std::vector<int> Events;       // indices into the own items, set by the filling
    std::vector<int> RecordEvents; // indices into the record events, set by the filling
};

// The letter string of a list of events: "R", then W S E B D for Wake Up, Start Work, End Work, Go To
// Bed and Discontinuity.
QString EventLetters(const TEventDataList& events);

// The patterns in their search order. `order` is the row (1..13), `index` the event that the
// pattern's first letter stands for (-1 for "R"), `length` the pattern's length.
using TPatternCall = std::function<void(int order, int index, int length)>;
void SearchEventPatterns(const QString& letters, int maxEventsToBed, const TPatternCall& call);

using TShiftClassifier = std::function<TDayType(TDateTime start, TDateTime end)>;

class TKestinInterpretation
{
public:
    // The whole day interpretation of the input's collected items into the output, which takes the
    // input's settings with the day-interpretation flag added.
    void InterpretDays(const TPseudoDayListReadOnly& input, TPseudoDayList& output);
    // Runs the interpretation over the items of the input days in list order and the record's events.
    // The items must be in timeline order.
    void InterpretItems(const std::vector<TKestinItem>& items, const std::vector<TKestinItem>& recordEvents,
                        const TShiftClassifier& classify);

    bool GetDidNotInterpret() const { return FDidNotInterpret; }
    bool GetWorkWakingMissing() const { return FWorkWakingMissing; }
    bool GetRestWakingMissing() const { return FRestWakingMissing; }
    int GetMaxEventsToBed() const { return FMaxEventsToBed; }
    const TEventDataList& GetEventData() const { return FEventData; }
    const TExplanationList& GetExplanations() const { return FExplanations; }
    const std::vector<TKestinItem>& GetOwnItems() const { return FItems; }
    const std::vector<TKestinItem>& GetRecordEvents() const { return FRecordEvents; }
    // The periods in start order, filled with their events.
    const std::vector<TKestinDay>& GetDays() const { return FDays; }
    QString GetLetters() const { return EventLetters(FEventData); }

private:
    void AddClosingEvents();
    void BuildEventData();
    void DropWakingReadings();
    void CreateWakingReadings();
    void Reindex();
    void SetRestWakingValues();
    // The value of the nearest recorded waking reading of a waking whose previous period had the class.
    bool InterpolateWakingValue(int waking, int periodClass, Single& value) const;
    void SortItems();
    void FillDays();

    void HandlePattern(int order, int index, int length);
    void RestMorningAfterRest(int i);              // 1
    void RestBetweenWakings(int opening, int seq); // 2, 3
    void WorkPeriod(int i, int pairs, int seq);    // 4, 7
    void ShortRest(int i, int pairs);              // 5
    void RestMorningBeforeWork(int w);             // 6
    void RestAfterWork(int i, int pairs);          // 8
    void RestDayRemoved(int i, int pairs);         // 12
    void NoDataPeriod(int i);                      // 9
    void RestBeforeShift(int w, int first, qint64 start, int last, qint64 end, double shortFrom,
                         double minimum,
                         int seq); // 5, 6

    // Handler helpers (times in milliseconds).
    TEventData& Ev(int i) const { return *FEventData.GetItem(i); }
    qint64 EvMs(int i) const;
    qint64 ItemMs(int index) const;
    int FirstItemAtOrAfter(qint64 ms) const;
    int LastItemBefore(qint64 ms) const;
    int CountInterpretedReadings(int from, int to) const;
    void StartAfterWakingReading(int w, int& index, qint64& ms) const;
    qint64 DayBoundary(int s1, int lastEnd) const;
    TKestinWaking WakingRecordOf(int w, bool rest) const;
    TKestinDay& AddDay(qint64 startMs, qint64 endMs, TDayType type, int seq);
    void AddReadings(TKestinDay& day, int from, int to) const;
    void Explain(qint64 startMs, qint64 endMs, qint32 kind, int seq, const QString& text);
    void ExplainUnusual(qint64 startMs, qint64 endMs, int seq);
    void ExplainNoWakingReading(qint64 startMs, qint64 endMs, int w, bool startWorkSentence, int seq);

    std::vector<TKestinItem> FItems;
    std::vector<TKestinItem> FRecordEvents;
    TEventDataList FEventData;
    int FMaxEventsToBed = 0;
    TExplanationList FExplanations;
    std::vector<TKestinDay> FDays;
    TShiftClassifier FClassify;
    bool FDidNotInterpret = false;
    bool FWorkWakingMissing = false;
    bool FRestWakingMissing = false;
};
