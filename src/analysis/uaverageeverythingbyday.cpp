/*
 * Builds one summary per pseudo day from readings and events, and gathers statistics across the
 * days. Prepare creates the summaries; then, day by day in ascending order, AddValue and AddEvent
 * fill a summary and FinishDay closes it before the next day's events are added. That order
 * matters because FinishDay places work or sleep still running at the day's end into the following
 * summary, where a later end event must find it open. Finalise comes last and completes the
 * figures across days.
 */
#include "uaverageeverythingbyday.h"

#include "uspirometrytimeline.h"

void TMeanExtendedByShiftReadOnly::Assign(const TVornAccessListObject& source)
{
    const TMeanExtendedByShiftBase* from = VornCast<TMeanExtendedByShiftReadOnly>(&source).GetData();
    // The data objects are compared, not the accessors, so copying between two accessors over the
    // same data does nothing.
    if (from == FData)
        return;
    for (std::size_t i = 0; i < FData->FStatistics.size(); ++i)
        FData->FStatistics[i].GetEditable()->Assign(*from->FStatistics[i].GetReadOnly());
}

TExtendedMaxMinMeanTotalSD* TMeanExtendedByShift::GetShift(TDayType type) const
{
    switch (type) {
    case dtDay:
        return GetDayShift();
    case dtAfternoon:
        return GetAfternoonShift();
    case dtNight:
        return GetNightShift();
    default:
        return nullptr;
    }
}

void TMeanExtendedByShift::Reset()
{
    for (auto& statistics : FData->FStatistics)
        statistics.GetEditable()->Reset();
}

void TMeanExtendedByShift::Finalise()
{
    for (auto& statistics : FData->FStatistics)
        statistics.GetEditable()->Finalise();
}

TMeanExtendedByShiftContainer::TMeanExtendedByShiftContainer()
    : TVornContainerListObjectOf(std::make_unique<TMeanExtendedByShiftBase>())
{
}

// ---------------------------------------------------------------------------------------------------

namespace
{

// Shared by the work and sleep lists, whose items both have End and GetLength. Times are in days,
// so stretches of 6 and 3 hours give 0.375.
template <class TList> TDateTime TotalLength(const TList& list)
{
    TDateTime total = 0;
    for (int i = 0; i < list.GetCount(); ++i) {
        const auto* stretch = list.GetItem(i);
        // End is 0 while a stretch is open; End - Start would then be a large negative number of
        // days and swamp the total.
        if (stretch->End != 0)
            total += stretch->GetLength();
    }
    return total;
}

} // namespace

TDateTime TWorkExposureLengthListReadOnly::GetTotalLength() const
{
    return TotalLength(*this);
}

TDateTime TSleepingLengthListReadOnly::GetTotalLength() const
{
    return TotalLength(*this);
}

// ---------------------------------------------------------------------------------------------------

void TAverageEverythingByDayList::Prepare(int n)
{
    Clear();
    TAverageEverythingByDayListBase* base = Base();
    base->FDayMaxima.GetEditable()->Reset();
    base->FDayMeans.GetEditable()->Reset();
    base->FDayMinima.GetEditable()->Reset();
    base->FReadingsPerDay.GetEditable()->Reset();
    base->FReadingsPerDayMode.GetEditable()->Reset();
    for (int i = 0; i < n; ++i)
        TVornSimpleList::Add(std::make_unique<TAverageEverythingByDay>());
}

void TAverageEverythingByDayList::AddValue(int day, Extended value)
{
    // Values must arrive before FinishDay, which finalises these statistics and copies their
    // results into the list-wide ones.
    GetItem(day)->FReadingStatistics.GetEditable()->Add(value);
}

void TAverageEverythingByDayList::AddEvent(int day, const TSpirometryItemReadOnly& item, int itemIndex,
                                           bool firstDay)
{
    TAverageEverythingByDay* summary = GetItem(day);
    TWorkExposureLengthList* work = summary->FWorkExposureLengths.GetEditable();
    TSleepingLengthList* sleep = summary->FSleepingLengths.GetEditable();
    const TDateTime time = item.GetDateTime();
    switch (item.GetKind()) {
    case etStartWork: {
        auto stretch = std::make_unique<TWorkExposureLength>();
        // The cast is unchecked and relies on the kind just tested: only a start-work item carries
        // an exposure index.
        stretch->WorkExposureIndex =
            static_cast<const TSpirometryStartWorkReadOnly&>(item).GetWorkExposureIndex();
        stretch->Start = time;
        stretch->End = 0;
        stretch->StartItemIndex = itemIndex;
        stretch->EndItemIndex = -1;
        // The open stretch is remembered by its index in the day's list. A second start before an
        // end replaces this index, so the earlier stretch keeps End 0 and adds nothing to the
        // total length.
        summary->FOpenWorkExposure = work->Add(std::move(stretch));
        break;
    }
    case etEndWork:
        // An end of work with no open stretch is ignored, on the first day too; sleep differs
        // there.
        if (summary->FOpenWorkExposure >= 0 && summary->FOpenWorkExposure < work->GetCount()) {
            TWorkExposureLength* open = work->GetItem(summary->FOpenWorkExposure);
            open->End = time;
            open->EndItemIndex = itemIndex;
            summary->FOpenWorkExposure = -1;
        }
        break;
    case etGoToBed: {
        auto stretch = std::make_unique<TSleepingLength>();
        stretch->Start = time;
        stretch->End = 0;
        stretch->StartItemIndex = itemIndex;
        stretch->EndItemIndex = -1;
        summary->FOpenSleeping = sleep->Add(std::move(stretch));
        break;
    }
    case etWakeUp:
        if (summary->FOpenSleeping >= 0 && summary->FOpenSleeping < sleep->GetCount()) {
            TSleepingLength* open = sleep->GetItem(summary->FOpenSleeping);
            open->End = time;
            open->EndItemIndex = itemIndex;
            summary->FOpenSleeping = -1;
        } else if (firstDay) {
            // On the first day a wake-up may belong to a sleep that began before the record. It is
            // taken to start at midnight of the same date, so waking at 07:00 gives 7 hours; the
            // start index stays -1 because no event opened it.
            auto stretch = std::make_unique<TSleepingLength>();
            stretch->Start = DateOf(time);
            stretch->End = time;
            stretch->StartItemIndex = -1;
            stretch->EndItemIndex = itemIndex;
            sleep->Add(std::move(stretch));
        }
        break;
    default:
        break;
    }
}

void TAverageEverythingByDayList::FinishDay(int day, TDateTime endTime, TDateTime nextStartTime)
{
    TAverageEverythingByDay* summary = GetItem(day);
    TExtendedMaxMinMeanTotalSD* readings = summary->FReadingStatistics.GetEditable();
    readings->Finalise();
    // A day without readings adds nothing, so it cannot pull the averages down: day maxima of 400,
    // none and 500 average 450, and the readings per day are averaged over two days.
    if (readings->GetCount() > 0) {
        TAverageEverythingByDayListBase* base = Base();
        base->FDayMaxima.GetEditable()->Add(readings->GetMax());
        base->FDayMeans.GetEditable()->Add(readings->GetMean());
        base->FDayMinima.GetEditable()->Add(readings->GetMin());
        base->FReadingsPerDay.GetEditable()->Add(readings->GetCount());
        base->FReadingsPerDayMode.GetEditable()->Add(readings->GetCount());
    }

    // Null for the last summary, whose open stretches are closed but not carried further.
    TAverageEverythingByDay* next = day + 1 < GetCount() ? GetItem(day + 1) : nullptr;

    TWorkExposureLengthList* work = summary->FWorkExposureLengths.GetEditable();
    qint32 carriedExposure = -1;
    bool carryWork = false;
    if (summary->FOpenWorkExposure >= 0 && summary->FOpenWorkExposure < work->GetCount()) {
        TWorkExposureLength* open = work->GetItem(summary->FOpenWorkExposure);
        // The item index stays -1, which tells a stretch cut by the day's end from one closed by
        // an event.
        open->End = endTime;
        carriedExposure = open->WorkExposureIndex;
        carryWork = true;
    }
    summary->FOpenWorkExposure = -1;
    if (next && carryWork) {
        auto stretch = std::make_unique<TWorkExposureLength>();
        stretch->WorkExposureIndex = carriedExposure;
        stretch->Start = nextStartTime;
        // Start and End are equal, so the carried stretch has length 0 until an end event or the
        // next FinishDay moves End. Work running over several days is thus passed on one day at a
        // time, keeping its exposure index.
        stretch->End = nextStartTime;
        stretch->StartItemIndex = -1;
        stretch->EndItemIndex = -1;
        next->FOpenWorkExposure = next->FWorkExposureLengths.GetEditable()->Add(std::move(stretch));
    }

    TSleepingLengthList* sleep = summary->FSleepingLengths.GetEditable();
    if (summary->FOpenSleeping >= 0 && summary->FOpenSleeping < sleep->GetCount()) {
        // Sleep is split at the day boundary in the same way as work: each day is credited only
        // with its own part.
        sleep->GetItem(summary->FOpenSleeping)->End = endTime;
        if (next) {
            auto stretch = std::make_unique<TSleepingLength>();
            stretch->Start = nextStartTime;
            stretch->End = nextStartTime;
            stretch->StartItemIndex = -1;
            stretch->EndItemIndex = 0;
            next->FOpenSleeping = next->FSleepingLengths.GetEditable()->Add(std::move(stretch));
        }
    }
    summary->FOpenSleeping = -1;
}

void TAverageEverythingByDayList::FinishDay(int day, const TPseudoDayListReadOnly& days)
{
    const TDateTime endTime = days.GetPseudoDay(day)->GetEndTime();
    // The last pseudo day has no successor, so 0 is passed; it goes unused as long as there are as
    // many summaries as pseudo days.
    const TDateTime nextStartTime =
        day + 1 < days.GetCount() ? days.GetPseudoDay(day + 1)->GetStartTime() : 0;
    FinishDay(day, endTime, nextStartTime);
}

void TAverageEverythingByDayList::Finalise()
{
    // Call after the last FinishDay, since that is where these five accumulators receive their
    // values. The readings of the single days were already finalised there.
    TAverageEverythingByDayListBase* base = Base();
    base->FDayMaxima.GetEditable()->Finalise();
    base->FDayMeans.GetEditable()->Finalise();
    base->FDayMinima.GetEditable()->Finalise();
    base->FReadingsPerDay.GetEditable()->Finalise();
    base->FReadingsPerDayMode.GetEditable()->Finalise();
}
