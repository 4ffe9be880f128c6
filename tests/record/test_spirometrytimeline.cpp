/*
 * Tests the timeline, the sorted list of events and readings of a record, through its edits,
 * searches, XML and text forms. Most tests build a list with the helpers at the top, apply one
 * operation and compare the items as short lines of kind and time. Adding an item can move its
 * neighbours, because the list sorts itself and shifts wake-ups and go-to-beds that share an hour
 * with a reading, so many times here are chosen to cause or prevent such a move. Errors are
 * compared as text with their class name, since users see the messages. Observers of a list must
 * outlive it, which fixes the order of some declarations.
 */
#include "uspirometrytimeline.h"

#include "FileIO.h"
#include "sdfexceptions.h"
#include "sxformat.h"
#include "uusermessagestoreinmemory.h"
#include "workexposures.h"
#include "xmldocument.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{
// Runs the function and gives the class and message of a library exception as one text, so a test
// can compare both at once. Exceptions of other types pass through and fail the test.
template <typename F> QString ErrorOf(F f)
{
    try {
        f();
    } catch (const Exception& e) {
        return e.ClassName() + ": " + e.Message();
    }
    return QStringLiteral("no error");
}

TDateTime At(int day, int hour, int minute, int second = 0, int ms = 0)
{
    return EncodeDate(2008, 3, day) + EncodeTime(hour, minute, second, ms);
}

// Leaves out the month and the fraction of a second. Times that were shifted by minutes are sums
// of floating-point numbers, and comparing them as text avoids a difference in the last digits.
QString Clock(TDateTime t)
{
    return FormatDateTime("dd hh:nn:ss", t);
}

// The timeline as "kind@dd hh:nn:ss" lines, in list order.
template <class TList> QStringList Items(const TList& list)
{
    // Works for the timeline and for lists of references to its items, as both have GetCount and
    // GetTimelineItem. The kind is given as its number: 1 is a wake-up, 2 start work, 3 end work,
    // 4 go to bed and 6 a reading.
    QStringList out;
    for (int i = 0; i < list.GetCount(); ++i)
        out << QString::number(list.GetTimelineItem(i)->GetKind()) + "@" +
                   Clock(list.GetTimelineItem(i)->GetDateTime());
    return out;
}

// Adds a reading with a value in slot 0, a number of blows of 0 and no quality marks. The list
// owns the item; the pointer is for looking at it afterwards.
TSpirometryContainer* AddPef(TSpirometryList& list, TDateTime t, Single pef)
{
    return list.AddReading(t, 0, {0}, {pef}, {});
}

// Keeps the announcements of a list in the order they came. It has to be declared before the list,
// so that it is still there when the list announces its end.
struct TRecorder {
    std::vector<TListChange> codes;
    void OnChange(TListChange c) { codes.push_back(c); }
};

// A small list of exposure names for the XML tests, which lets a test set names that suit it
// without building a whole header.
class TExposures : public ISpirometryItemRecord
{
public:
    QStringList names{"Unknown Exposure", "Welding"};
    QString GetWorkExposureName(int index) const override
    {
        // An index outside the list is an error and gives no empty name, so an item with a wrong
        // exposure index cannot be written unnoticed.
        if (index < 0 || index >= names.size())
            throw EListError(SxMessages::ListIndexError(index));
        return names[index];
    }
    int IndexOfWorkExposureName(const QString& name) const override
    {
        // Ignores case and returns the first match, or -1 for an unknown name. On -1 the reader of
        // a start of work reports the name and uses exposure 0.
        for (int i = 0; i < names.size(); ++i)
            if (names[i].compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
};

QStringList Texts(const TProcessUserMessagesStoreInMemory& store)
{
    QStringList out;
    for (const auto& m : store.GetMessages())
        out << m->GetText();
    return out;
}
} // namespace

TEST(TimelineAdjustment, EventsStampedWithAReadingMoveToItsSide)
{
    // A wake-up in the same hour as a reading belongs before it, a go-to-bed after it. With the
    // reading at 7:03 the wake-up goes from 7:05 to 7:02. A reading on the half hour moves as
    // well: 7:30 becomes 7:32 with the wake-up at 7:31, and 22:30 becomes 22:28 with the go-to-bed
    // at 22:29, so both stay in one half of the hour.
    struct Case {
        const char* name;
        int eventKind;
        TDateTime reading, event;
        const char* readingAfter;
        const char* eventAfter;
    } cases[] = {
        {"wake after reading", etWakeUp, At(5, 7, 3), At(5, 7, 5), "05 07:03:00", "05 07:02:00"},
        {"reading on the half hour", etWakeUp, At(5, 7, 30), At(5, 7, 40), "05 07:32:00", "05 07:31:00"},
        {"wake already first", etWakeUp, At(5, 7, 5), At(5, 7, 5), "05 07:05:00", "05 07:05:00"},
        {"other day", etWakeUp, At(4, 7, 3), At(5, 7, 5), "04 07:03:00", "05 07:05:00"},
        {"other hour", etWakeUp, At(5, 6, 10), At(5, 7, 5), "05 06:10:00", "05 07:05:00"},
        {"bed before reading", etGoToBed, At(5, 22, 10), At(5, 22, 0), "05 22:10:00", "05 22:11:00"},
        {"bed, reading on the half hour", etGoToBed, At(5, 22, 30), At(5, 22, 25), "05 22:28:00",
         "05 22:29:00"},
        {"bed other day", etGoToBed, At(6, 22, 10), At(5, 22, 0), "06 22:10:00", "05 22:00:00"},
    };
    // A pair in different hours or on different days is left alone. So is a wake-up at the same
    // time as a reading, as it already sorts first.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSpirometryListContainer timeline;
        TSpirometryList& list = *timeline.GetEditable();
        TSpirometryContainer* reading = AddPef(list, c.reading, 400);
        TSpirometryContainer* event = list.AddEvent(c.eventKind, c.event);
        // The pointers taken before the adjustment are used after it: the items change their times
        // and places but are not replaced.
        EXPECT_EQ(Clock(reading->GetDateTime()), c.readingAfter);
        EXPECT_EQ(Clock(event->GetDateTime()), c.eventAfter);
    }
}

// One pass left events that the next pass, run when the saved record was read again, moved: a record
// must come out of the adjustment as a timeline that another adjustment leaves alone.
TEST(TimelineAdjustment, LeavesNothingThatAnotherAdjustmentWouldMove)
{
    struct Case {
        const char* name;
        // In the third case the go-to-bed would land on 22:11, after the first reading but before
        // the one at 22:11:30, so it has to go on to 22:12:30. In the fourth the wake-up would
        // land on 7:02:20, still after the reading at 7:02, and ends at 7:01.
        std::vector<std::pair<int, TDateTime>> items;
        QStringList after;
    } cases[] = {
        {"two go-to-beds before one reading",
         {{etGoToBed, At(5, 22, 0)}, {etGoToBed, At(5, 22, 5)}, {etReading, At(5, 22, 10)}},
         {"6@05 22:10:00", "4@05 22:11:00", "4@05 22:11:00"}},
        {"two wake-ups after one reading",
         {{etReading, At(5, 7, 3)}, {etWakeUp, At(5, 7, 5)}, {etWakeUp, At(5, 7, 10)}},
         {"1@05 07:02:00", "1@05 07:02:00", "6@05 07:03:00"}},
        {"go-to-bed put after one reading and before the next in the hour",
         {{etGoToBed, At(5, 22, 5)}, {etReading, At(5, 22, 10)}, {etReading, At(5, 22, 11, 30)}},
         {"6@05 22:10:00", "6@05 22:11:30", "4@05 22:12:30"}},
        {"wake-up put before one reading and after the previous in the hour",
         {{etReading, At(5, 7, 2)}, {etReading, At(5, 7, 3, 20)}, {etWakeUp, At(5, 7, 5)}},
         {"1@05 07:01:00", "6@05 07:02:00", "6@05 07:03:20"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSpirometryListContainer timeline;
        TSpirometryList& list = *timeline.GetEditable();
        // Inside a batch the adjustment waits, so all items are in the list before it runs once,
        // as happens when a record is read. Added one by one, the items would be adjusted after
        // each step and could end elsewhere.
        list.BeginUpdates();
        for (const auto& [kind, time] : c.items)
            kind == etReading ? AddPef(list, time, 400) : list.AddEvent(kind, time);
        list.EndUpdates();
        EXPECT_EQ(Items(list), c.after);
        // The result goes through a copy into a new list and must come out with the same times.
        TSpirometryListContainer again;
        again.GetEditable()->Assign(*timeline.GetReadOnly());
        EXPECT_EQ(Items(*again.GetEditable()), c.after);
    }
}

TEST(TimelineAdjustment, RunsWithTheNotifierFrozenAndOnceAtTheEndOfABatch)
{
    TRecorder recorder; // outlives the list, which announces its end
    TSpirometryListContainer timeline;
    TSpirometryList& list = *timeline.GetEditable();
    // Registered before the first item, so that the announcements of both additions are recorded,
    // along with whatever the adjustment might let through.
    list.RegisterClient(TListChangeEvent(&recorder, &TRecorder::OnChange));
    AddPef(list, At(5, 7, 3), 400);
    TSpirometryContainer* wake = list.AddEvent(etWakeUp, At(5, 7, 5));
    // The wake-up's own move is an edit that must not be announced.
    for (TListChange c : recorder.codes)
        EXPECT_NE(c, lcEdited);
    EXPECT_EQ(Clock(wake->GetDateTime()), "05 07:02:00");

    recorder.codes.clear();
    list.BeginUpdates();
    TSpirometryContainer* bed = list.AddEvent(etGoToBed, At(5, 22, 0));
    AddPef(list, At(5, 22, 10), 380);
    // The reading at 22:10 shares the hour with this go-to-bed, yet inside the batch nothing moves
    // and nothing is announced. Code that runs within a batch must not count on adjusted times.
    EXPECT_EQ(Clock(bed->GetDateTime()), "05 22:00:00");
    EXPECT_TRUE(recorder.codes.empty());
    list.EndUpdates();
    // The whole batch is announced as a single reset, not as two additions, so an observer has to
    // read the list again instead of following single changes.
    EXPECT_EQ(recorder.codes, std::vector<TListChange>{lcReset});
    EXPECT_EQ(Clock(bed->GetDateTime()), "05 22:11:00");
}

TEST(TimelineOrder, EqualTimesAreOrderedByKind)
{
    TSpirometryListContainer timeline;
    TSpirometryList& list = *timeline.GetEditable();
    const TDateTime t = At(5, 12, 0);
    // The kinds are added in an order far from the expected one, so the result cannot come from
    // the order of adding. The lambda makes an item, gives it the shared time and hands its
    // ownership to the list.
    for (int kind : {etDiscontinuity, etGoToBed, etEndWork, etMedication, etReading, etStartWork, etWakeUp})
        list.AddItem([&] {
            auto c = TSpirometryContainer::FactoryCreate(kind);
            c->SetDateTime(t);
            return c;
        }());
    QStringList kinds;
    for (int i = 0; i < list.GetCount(); ++i)
        kinds << QString::number(list.GetTimelineItem(i)->GetKind());
    // At one time the order is wake-up, start work, reading, medication, end work, go to bed,
    // discontinuity. This follows the course of a day and not the numbers of the kinds, as the 6
    // in third place shows.
    EXPECT_EQ(kinds.join(","), "1,2,6,5,3,4,8");
    // Less than a millisecond apart counts as the same time.
    auto wake = TSpirometryContainer::FactoryCreate(etWakeUp);
    // The wake-up is 0.4 milliseconds later than the reading and still sorts first, so the kind
    // decides. Without this tolerance, rounding in a stored time could swap two items.
    wake->SetDateTime(t + 0.4 / MSecsPerDay);
    auto reading = TSpirometryContainer::FactoryCreate(etReading);
    reading->SetDateTime(t);
    EXPECT_LT(CompareTimelineItems(*wake->GetReadOnly(), *reading->GetReadOnly()), 0);
    auto second = TSpirometryContainer::FactoryCreate(etInterpretedReading);
    second->SetDateTime(t);
    // An interpreted reading ranks the same as an ordinary one. Neither has an event name, and
    // asking for it throws.
    EXPECT_EQ(CompareTimelineItems(*second->GetReadOnly(), *reading->GetReadOnly()), 0);
    EXPECT_EQ(reading->GetReadOnly()->GetMarker(), "r");
    EXPECT_EQ(ErrorOf([&] { second->GetReadOnly()->GetEventName(); }),
              "ESDFException: Not an event marker: 7");
}

TEST(TimelineEventOrder, SequenceCheckGivesFlagAndFirstOffender)
{
    struct Case {
        const char* name;
        std::vector<int> kinds;
        bool inOrder;
        // The offender is given by its place in the kinds, which the test turns into a time. An
        // end of work as the last event is itself the offender, as no go-to-bed follows it. An
        // empty list is the odd one: it is not in order, but there is no offender to name.
        int offender; // index into kinds, -1 for time 0
    } cases[] = {
        {"full day", {etWakeUp, etStartWork, etEndWork, etGoToBed}, true, -1},
        {"ends with end work", {etWakeUp, etStartWork, etEndWork}, false, 2},
        {"wake then end work", {etWakeUp, etEndWork, etGoToBed}, false, 1},
        {"empty", {}, false, -1},
        {"medication ignored", {etWakeUp, etMedication, etStartWork, etEndWork, etGoToBed}, true, -1},
        {"discontinuity", {etWakeUp, etDiscontinuity, etGoToBed}, true, -1},
        {"two wake-ups", {etWakeUp, etWakeUp, etGoToBed}, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSpirometryListContainer timeline;
        TSpirometryList& list = *timeline.GetEditable();
        std::vector<TDateTime> times;
        for (size_t i = 0; i < c.kinds.size(); ++i) {
            // The events lie two hours apart from 6:00, so the third is at 10:00. There are no
            // readings, so nothing is moved and the stored times stay valid for the comparison.
            times.push_back(At(5, 6 + 2 * int(i), 0));
            list.AddEvent(c.kinds[i], times.back());
        }
        EXPECT_EQ(list.EventsInCorrectOrder(), c.inOrder);
        // Time 0 has two meanings here: as the argument it starts from the beginning, and as the
        // result it says that no offender was found.
        EXPECT_EQ(list.FirstInvalidEventAfter(0), c.offender < 0 ? 0.0 : times[c.offender]);
    }
    // Offenders up to the limit are passed over.
    TSpirometryListContainer timeline;
    TSpirometryList& list = *timeline.GetEditable();
    list.AddEvent(etEndWork, At(5, 6, 0));
    list.AddEvent(etWakeUp, At(5, 7, 0));
    list.AddEvent(etEndWork, At(5, 8, 0));
    list.AddEvent(etGoToBed, At(5, 22, 0));
    EXPECT_EQ(list.FirstInvalidEventAfter(0), At(5, 6, 0));
    EXPECT_EQ(list.FirstInvalidEventAfter(At(5, 6, 0)), At(5, 7, 0)); // a wake-up after end work
    // The end of work at 8:00 follows a wake-up without a start of work between them. Passing the
    // last result as the next limit walks through the offenders, since one exactly at the limit is
    // not returned again.
    EXPECT_EQ(list.FirstInvalidEventAfter(At(5, 7, 0)), At(5, 8, 0));
    EXPECT_EQ(list.FirstInvalidEventAfter(At(5, 8, 0)), 0.0);
}

TEST(TimelineSearch, FindsByKindTimeAndWindow)
{
    TSpirometryListContainer timeline;
    TSpirometryList& list = *timeline.GetEditable();
    list.AddEvent(etWakeUp, At(5, 7, 0));        // 0
    AddPef(list, At(5, 8, 0), 400);              // 1
    list.AddEvent(etDiscontinuity, At(5, 9, 0)); // 2
    list.AddStartWork(0, At(5, 10, 0));          // 3
    AddPef(list, At(5, 11, 0), 410);             // 4
    const TSpirometryListReadOnly& view = *timeline.GetReadOnly();

    // The start index is not part of the search, so -1 begins at the first item. The result is -1
    // when nothing is found, and must not be passed on as a new start without a check, as that
    // would begin again.
    EXPECT_EQ(view.FindNext(ReadingEvents, -1), 1);
    EXPECT_EQ(view.FindNext(ReadingEvents, 1), 4);
    EXPECT_EQ(view.FindNext(ReadingEvents, 4), -1);
    // For a backward search, -1 means from the end, so the last reading is found.
    EXPECT_EQ(view.FindPrevious(ReadingEvents, -1), 4);
    EXPECT_EQ(view.FindPrevious(ReadingEvents, 4), 1);
    EXPECT_EQ(view.FindPrevious(ReadingEvents, 1), -1);
    EXPECT_EQ(view.FindNextEvent(0), 3); // discontinuities are not events to step to
    EXPECT_EQ(view.FindPreviousEvent(3), 0);
    EXPECT_EQ(view.FindNext(TEventTypes::FromBits(286), -1), 0);
    // Both limits are exclusive: the reading at exactly 8:00 is not after 8:00, and the one at
    // exactly 11:00 is not before 11:00.
    EXPECT_EQ(view.FindNextAfter(ReadingEvents, -1, At(5, 8, 0)), 4);
    EXPECT_EQ(view.FindPreviousBefore(ReadingEvents, -1, At(5, 11, 0)), 1);
    // At 9:30 the neighbours are the discontinuity at 9:00, index 2, and the start of work at
    // 10:00, index 3. A time past the end gives the last item here, while the search in the other
    // direction gives -1.
    EXPECT_EQ(view.IndexAtOrBefore(At(5, 9, 30)), 2);
    EXPECT_EQ(view.IndexAtOrBefore(At(5, 6, 0)), -1);
    EXPECT_EQ(view.IndexAtOrBefore(At(6, 0, 0)), 4);
    EXPECT_EQ(view.IndexAtOrAfter(At(5, 9, 30)), 3);
    EXPECT_EQ(view.IndexAtOrAfter(At(5, 12, 0)), -1);
    // Times less than a second apart match: 0.9 seconds finds the reading and a full second does
    // not.
    EXPECT_EQ(view.IndexOfDateTime(At(5, 8, 0) + 0.9 / 86400), 1);
    EXPECT_EQ(view.IndexOfDateTime(At(5, 8, 0) + 1.0 / 86400), -1);
    EXPECT_EQ(view.GetReadingCount(), 2);
    // The three events are the wake-up, the discontinuity and the start of work. The discontinuity
    // counts here although stepping from event to event passes over it.
    EXPECT_EQ(view.GetEventCount(), 3);
    EXPECT_EQ(view.GetDayCount(), 1);
    EXPECT_EQ(view.GetFirstDate(), EncodeDate(2008, 3, 5));
    EXPECT_EQ(view.GetStartWork(3)->GetWorkExposureIndex(), 0);
    // Item 0 is a wake-up. The typed getters throw for an item of another kind instead of
    // returning null, so callers check the kind first.
    EXPECT_EQ(ErrorOf([&] { view.GetReading(0); }), "EInvalidCast: Invalid class typecast");

    // An empty timeline answers with 0 or -1 and does not throw, so callers can ask before they
    // know whether there are items.
    TSpirometryListContainer empty;
    EXPECT_EQ(empty.GetReadOnly()->GetDayCount(), 0);
    EXPECT_EQ(empty.GetReadOnly()->GetFirstDateTime(), 0.0);
    EXPECT_EQ(empty.GetReadOnly()->IndexAtOrBefore(At(5, 0, 0)), -1);
}

TEST(TimelineSearch, WindowPassingMidnight)
{
    TSpirometryListContainer timeline;
    TSpirometryList& list = *timeline.GetEditable();
    // The times sit on and around the edges of a window from 22:30 to about 00:30, with one at
    // noon well outside it.
    for (TDateTime t : {At(5, 22, 30), At(5, 23, 0), At(6, 0, 15), At(6, 0, 30), At(6, 12, 0)}) {
        auto c = std::make_unique<TSpirometryInterpretedReadingContainer>();
        c->SetDateTime(t);
        list.AddItem(std::move(c));
    }
    AddPef(list, At(5, 23, 30), 400); // not an interpreted reading
    QStringList seen;
    // Just the time of day of the start counts, as 1 March is days before the items. The end is a
    // fraction of a day, and above 1 it reaches past midnight: 1.0208 is about 00:29:57. The item
    // at 22:30 is left out, so the start is exclusive, and 00:30 is just past the end.
    timeline.GetReadOnly()->ForEachInterpretedReadingInWindow(
        At(1, 22, 30), 1.0208,
        [&](const TSpirometryItemReadOnly& item) { seen << Clock(item.GetDateTime()); });
    EXPECT_EQ(seen, QStringList({"05 23:00:00", "06 00:15:00"}));
}

TEST(TimelinePeriods, InsertAndDeleteMoveTheRest)
{
    TSpirometryListContainer timeline;
    TSpirometryList& list = *timeline.GetEditable();
    list.AddEvent(etWakeUp, At(4, 7, 0));
    AddPef(list, At(5, 0, 0), 400);
    list.AddEvent(etGoToBed, At(5, 23, 0));
    AddPef(list, At(6, 8, 0), 410);
    // The day runs from its midnight up to the next one, so the reading at 0:00 goes with the
    // go-to-bed at 23:00. What follows moves back a day, 6 March 8:00 to 5 March 8:00, and what
    // lies before stays.
    list.DeleteDay(EncodeDate(2008, 3, 5));
    EXPECT_EQ(Items(list), QStringList({"1@04 07:00:00", "6@05 08:00:00"}));
    list.InsertHour(At(5, 0, 0));
    EXPECT_EQ(Items(list), QStringList({"1@04 07:00:00", "6@05 09:00:00"}));
    // The wake-up lies exactly at the start of the deleted hour and is removed. The later reading
    // moves back from 9:00 to 8:00, which undoes the inserted hour.
    list.DeleteHour(At(4, 7, 0));
    EXPECT_EQ(Items(list), QStringList({"6@05 08:00:00"}));

    TSpirometryListContainer leap;
    leap.GetEditable()->AddEvent(etWakeUp, EncodeDate(2008, 2, 29) + EncodeTime(12, 0, 0, 0));
    // A year after 29 February 2008 there is no such day, so the item lands on 28 February 2009.
    // Deleting a year brings it to 28 February 2008 and not to the 29th: the two edits do not
    // cancel out.
    leap.GetEditable()->InsertYear(EncodeDate(2008, 2, 29));
    EXPECT_EQ(leap.GetReadOnly()->GetFirstDateTime(), EncodeDate(2009, 2, 28) + EncodeTime(12, 0, 0, 0));
    leap.GetEditable()->DeleteYear(EncodeDate(2008, 1, 1));
    EXPECT_EQ(leap.GetReadOnly()->GetFirstDateTime(), EncodeDate(2008, 2, 28) + EncodeTime(12, 0, 0, 0));

    // The whole timeline moves so that its first item falls on the given date. The time of day,
    // 8:00, is kept.
    list.SetStartDate(EncodeDate(2010, 1, 1));
    EXPECT_EQ(list.GetFirstDateTime(), EncodeDate(2010, 1, 1) + EncodeTime(8, 0, 0, 0));
}

TEST(TimelinePeriods, RefusedShiftChangesNothing)
{
    // The earliest date allowed. The items below sit close to it, so that a move backwards has to
    // be refused.
    const TDateTime day0 = EncodeDate(1900, 1, 1);
    struct Case {
        const char* name;
        // Each edit would move some item before 1900. In the last case the deleted year runs from
        // the middle of June 1899 to the middle of June 1900, and the item on day 181, 1 July
        // 1900, would land in July 1899.
        std::function<void(TSpirometryList&)> edit;
    } cases[] = {
        {"shift by days", [&](TSpirometryList& l) { l.ShiftByDaysFrom(-1, day0); }},
        {"shift by months", [&](TSpirometryList& l) { l.ShiftByPeriodFrom(-1, 0, 0, day0); }},
        // Deleting the day from the evening before would drop the morning and then fail to move the
        // evening item before 1900.
        {"delete day", [&](TSpirometryList& l) { l.DeleteDay(day0 - 0.5); }},
        {"delete year", [&](TSpirometryList& l) { l.DeleteYear(day0 - 200); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TRecorder recorder;
        TSpirometryListContainer timeline, before;
        TSpirometryList& list = *timeline.GetEditable();
        list.AddEvent(etWakeUp, day0 + 0.25);
        AddPef(list, day0 + 0.75, 400);
        AddPef(list, day0 + 181, 405);
        AddPef(list, day0 + 400, 410);
        before.GetEditable()->Assign(list);
        // Registered after the items are in and the copy is made, so that whatever it records
        // would come from the refused edit.
        list.RegisterClient(TListChangeEvent(&recorder, &TRecorder::OnChange));
        EXPECT_EQ(ErrorOf([&] { c.edit(list); }), "Exception: Dates before 1900 are not allowed");
        // The items that the edit would have deleted are still there. The dates therefore have to
        // be checked before the first item is removed or moved.
        EXPECT_TRUE(list.SameItems(*before.GetReadOnly()));
        EXPECT_TRUE(recorder.codes.empty());
    }
}

TEST(TimelinePeriods, DistributeSpreadsCloseItems)
{
    TSpirometryListContainer timeline;
    TSpirometryList& list = *timeline.GetEditable();
    AddPef(list, At(5, 8, 0), 400);
    AddPef(list, At(5, 8, 10), 410);
    list.AddEvent(etStartWork, At(5, 9, 5));
    list.AddEvent(etEndWork, At(5, 9, 6));
    AddPef(list, At(5, 12, 0), 420);
    // The reading at 8:10 is too close to the one at 8:00 and goes to an hour and a second after
    // it. The end of work likewise goes to an hour and a second after the start. The start of work
    // stays at 9:05, five minutes after the moved reading, so readings and events are spaced
    // separately.
    list.DistributeOverlappedItems();
    EXPECT_EQ(Items(list), QStringList({"6@05 08:00:00", "6@05 09:00:01", "2@05 09:05:00", "3@05 10:05:01",
                                        "6@05 12:00:00"}));
}

TEST(TimelineItems, MessagesAndLimits)
{
    TSpirometryListContainer timeline;
    TSpirometryList& list = *timeline.GetEditable();
    // The value 1.5 is noon on 31 December 1899. The message for an event ends with a full stop
    // and the one for a reading does not; both are compared to the letter.
    EXPECT_EQ(ErrorOf([&] { list.AddEvent(etWakeUp, 1.5); }),
              "Exception: Dates before 1900 are not allowed.");
    EXPECT_EQ(ErrorOf([&] { AddPef(list, 1.5, 400); }), "Exception: Dates before 1900 are not allowed");
    EXPECT_EQ(list.GetCount(), 0);
    TSpirometryContainer* reading = AddPef(list, At(5, 8, 0), 400);
    // NaN is not less than any number, so a plain comparison with the lower limit would let it
    // through. It must be refused like an early date, and the old time stays.
    EXPECT_EQ(ErrorOf([&] { reading->SetDateTime(std::nan("")); }),
              "Exception: Dates before 1900 are not allowed");
    EXPECT_EQ(reading->GetDateTime(), At(5, 8, 0));
    // A float cannot hold 2147483647 and rounds it to 2147483648, which is over the limit. There
    // is no such check downwards, as -5 is accepted.
    EXPECT_EQ(ErrorOf([&] { reading->GetReading()->SetValue(0, 2147483647.0f); }),
              "Exception: Readings over 2147483647are not allowed");
    reading->GetReading()->SetValue(0, -5);
    EXPECT_EQ(reading->GetReading()->GetValue(0), -5.0f);
    EXPECT_EQ(ErrorOf([&] { reading->GetReading()->GetValue(11); }), "ERangeError: Range check error");
    EXPECT_EQ(ErrorOf([&] { reading->GetStartWork(); }), "EInvalidCast: Invalid class typecast");

    // The codes of the text format differ from the numbers of the kinds: code 0 is a start of
    // work, which is kind 2. Code 8 fails with an error that names type 0, and code 9 is out of
    // range. The name "Reading" fails because of its capital letter.
    EXPECT_EQ(ErrorOf([] { TSpirometryContainer::FactoryCreateFromSDFCode(8); }),
              "ESDFException: Unknown Event Type 0 in FactoryCreate.");
    EXPECT_EQ(ErrorOf([] { TSpirometryContainer::FactoryCreateFromSDFCode(9); }),
              "ERangeError: Range check error");
    EXPECT_EQ(ErrorOf([] { TSpirometryContainer::FactoryCreate("Reading"); }),
              "ESDFException: Unknown Event Type Reading in FactoryCreate.");
    EXPECT_EQ(TSpirometryContainer::FactoryCreateFromSDFCode(0)->GetKind(), etStartWork);

    const char* markers[] = {"n", "w", "s", "e", "b", "i", "r", "ir", "d"};
    // Indexed by kind. A null pointer marks a kind without an event name, which is kind 0 and both
    // sorts of reading; for these the call must throw.
    const char* names[] = {nullptr,    "Wake Up",   "Start Work",
                           "End Work", "Go To Bed", "Taken Medication",
                           nullptr,    nullptr,     "Discontinuity in Record"};
    // Goes one past the last kind, so 9 must fail in both functions. Just the chosen side of each
    // conditional is evaluated, so the arrays are not read beyond their end.
    for (int kind = 0; kind <= 9; ++kind) {
        SCOPED_TRACE(kind);
        const QString bad = "ESDFException: Not an event marker: " + QString::number(kind);
        EXPECT_EQ(kind < 9 ? EventMarker(kind) : ErrorOf([&] { EventMarker(kind); }),
                  kind < 9 ? markers[kind] : bad);
        EXPECT_EQ(kind < 9 && names[kind] ? EventNameOfKind(kind) : ErrorOf([&] { EventNameOfKind(kind); }),
                  kind < 9 && names[kind] ? QString(names[kind]) : bad);
    }
}

TEST(TimelineItems, BlowEditsAreEditsOfTheirReading)
{
    TRecorder recorder;
    TSpirometryListContainer timeline;
    TSpirometryList& list = *timeline.GetEditable();
    TSpirometryReading* reading = AddPef(list, At(5, 8, 0), 400)->GetReading();
    reading->AddBlow(T3SYes, {410}, {0}, nullptr, nullptr);
    list.RegisterClient(TListChangeEvent(&recorder, &TRecorder::OnChange));
    // The edit is made on the blow, two levels below the list, and still arrives as an edit of the
    // timeline. Without this the record would not learn that it has changed.
    reading->GetBlows()->GetEditableBlow(0)->SetValue(0, 430);
    EXPECT_EQ(recorder.codes.back(), lcEdited);
    // The reading keeps its 400 until it is told to recalculate, and then takes 430 from its one
    // blow. Editing a blow does not do this by itself.
    reading->RecalculateFromBlows();
    EXPECT_EQ(reading->GetValue(0), 430.0f);
    EXPECT_TRUE(list.HasBlows());
    EXPECT_EQ(list.MeasuresPresent(), TMeasureSlots(1));

    // A copy of the timeline holds copies of the blows.
    TSpirometryListContainer copy;
    copy.GetEditable()->Assign(list);
    EXPECT_TRUE(copy.GetReadOnly()->SameItems(list));
    // The change is made in the copy alone. If the two lists shared their blows, both would change
    // and still compare equal.
    copy.GetEditable()->GetReading(0)->GetBlows()->GetEditableBlow(0)->SetValue(0, 500);
    EXPECT_FALSE(copy.GetReadOnly()->SameItems(list));
}

TEST(TimelineItems, AReadingWithoutBlowsIsLikeOneWithAnEmptyBlowList)
{
    TSpirometryListContainer plain, asked;
    const TSpirometryReading* bare = AddPef(*plain.GetEditable(), At(5, 8, 0), 400)->GetReading();
    TSpirometryReading* reading = AddPef(*asked.GetEditable(), At(5, 8, 0), 400)->GetReading();
    // Asking a reading for its blows must not change what it equals or how it is written. The
    // comparison is made in both directions, as a test for a missing list could be right on one
    // side only.
    EXPECT_EQ(reading->GetBlows()->GetCount(), 0);
    EXPECT_TRUE(plain.GetReadOnly()->SameItems(*asked.GetReadOnly()));
    EXPECT_TRUE(asked.GetReadOnly()->SameItems(*plain.GetReadOnly()));
    // The timeline is written without a list of exposures, which works here because it holds no
    // start of work that needs a name.
    auto written = [](const TSpirometryListContainer& timeline) {
        TXmlDocument doc("root");
        timeline.GetReadOnly()->WriteToXML(*doc.GetRoot(), nullptr);
        return doc.WriteToString(TXmlLayout::Compact);
    };
    EXPECT_EQ(written(plain), written(asked));

    // A copy of a reading without blows takes the blows of the copy away.
    reading->AddBlow(T3SYes, {410}, {0}, nullptr, nullptr);
    EXPECT_FALSE(asked.GetReadOnly()->SameItems(*plain.GetReadOnly()));
    // Assigning from a reading without blows must clear those of the target. If the assignment
    // skipped a missing list, the blow of 410 would stay behind.
    reading->Assign(*bare);
    EXPECT_EQ(reading->GetBlowCount(), 0);
    EXPECT_TRUE(asked.GetReadOnly()->SameItems(*plain.GetReadOnly()));
    EXPECT_EQ(bare->GetBlowCount(), 0);
}

TEST(TimelineXml, RoundTripAndWrittenForms)
{
    TWorkExposureListContainer exposureList;
    exposureList.GetList()->AddWorkExposure("Unknown Exposure", true, 255);
    exposureList.GetList()->AddWorkExposure("Welding", true, 255);
    TWorkExposureItemRecord exposures(*exposureList.GetListReadOnly());
    TSpirometryListContainer timeline;
    TSpirometryList& list = *timeline.GetEditable();
    // The items are added out of order, the start of work first and the midnight reading after it.
    // The expected text has them sorted by time.
    list.AddStartWork(1, At(5, 9, 0));
    AddPef(list, EncodeDate(2008, 3, 5), 0);
    TSpirometryReading* rich =
        list.AddReading(At(5, 7, 30), 3, {0, 1, 4}, {450, 3.25f, 0.85f}, {T3SYes, T3SNotSure, T3SNo})
            ->GetReading();
    rich->SetComment(rsCheckedAndSuspect, "", "");
    auto curve = std::make_unique<TSpirometryGraphFixedSpacing>();
    // The first x and the first y are left unset and appear as 0 in the text.
    curve->SetSpacing(0.01f);
    curve->SetCount(2);
    curve->SetY(1, 1.5f);
    // These values have more digits than are shown to the user. The file gets 455 and 3.26, so the
    // round trip of a blow is exact just to the displayed digits.
    rich->AddBlow(T3SYes, {455.4f, 3.256f}, {0, 1},
                  TSpirometryGraphContainer::CreateWithGraph(std::move(curve)), nullptr);

    TXmlDocument doc("root");
    timeline.GetReadOnly()->WriteToXML(*doc.GetRoot(), &exposures);
    // The timeline writes elements that may be empty, and this step takes them out, which gives
    // the form found in a file. The text is compared after it.
    doc.GetRoot()->DeleteEmptyNodes();
    EXPECT_EQ(
        doc.WriteToString(TXmlLayout::Compact),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><root><timeline>"
        "<reading><datetime>2008-03-05</datetime><values><pef>0</pef></values></reading>"
        "<reading><datetime>2008-03-05T07:30:00.000Z</datetime><nblows>3</nblows>"
        "<qualitycriteria><pef>Yes</pef><fvc>No</fvc></qualitycriteria>"
        "<values><pef>450</pef><fev1>3.25</fev1><fvc>.85</fvc></values>"
        "<comment><status>Checked and Suspect</status></comment>"
        "<blows><blow><quality>Yes</quality><values><pef>455</pef><fev1>3.26</fev1></values>"
        "<fvloop><fixedspace><firstx>0</firstx><spacingx>.01</spacingx><yvalues><y>0</y><y>1.5</y></yvalues>"
        "</fixedspace></fvloop></blow></blows></reading>"
        "<startwork><datetime>2008-03-05T09:00:00.000Z</datetime><exposure>Welding</exposure></startwork>"
        "</timeline></root>");

    TProcessUserMessagesStoreInMemory messages("read");
    TSpirometryListContainer back;
    back.GetEditable()->ReadFromXML(*doc.GetRoot()->FindNode("timeline"), &exposures, messages);
    EXPECT_TRUE(Texts(messages).isEmpty());
    ASSERT_EQ(back.GetCount(), 3);
    // The blow's values were written in their display forms.
    const TSpirometryReadingReadOnly* read = back.GetReadOnly()->GetReading(1);
    EXPECT_EQ(read->GetBlows()->GetBlow(0)->GetValue(1), 3.26f);
    EXPECT_EQ(read->GetQuality(4), T3SNo);
    EXPECT_EQ(read->GetValue(4), 0.85f);
    // The file holds the name Welding and not its index. Reading looks the name up again, so the
    // list of exposures must be the same, or at least hold that name, for the index to come back.
    EXPECT_EQ(back.GetReadOnly()->GetStartWork(2)->GetWorkExposureIndex(), 1);
}

// An exposure without a name writes an empty "exposure", which the file drops; the work period fell
// back to the first exposure when the file was read again.
TEST(TimelineXml, AStartWorkOfAnExposureWithoutANameReadsBackToIt)
{
    TExposures exposures;
    exposures.names = {"Day", "", "Night"};
    TSpirometryListContainer timeline;
    timeline.GetEditable()->AddStartWork(1, At(5, 9, 0));
    TXmlDocument doc("root");
    timeline.GetReadOnly()->WriteToXML(*doc.GetRoot(), &exposures);
    // This is the step that loses the information: the empty exposure element goes, and the start
    // of work is left with its date alone.
    doc.GetRoot()->DeleteEmptyNodes();

    TProcessUserMessagesStoreInMemory messages("read");
    TSpirometryListContainer back;
    back.GetEditable()->ReadFromXML(*doc.GetRoot()->FindNode("timeline"), &exposures, messages);
    // A missing element is first taken as the exposure with the empty name, which is index 1 here.
    // The message and the fall back to exposure 0 come when no exposure has an empty name, as in
    // the next test.
    EXPECT_EQ(Texts(messages), QStringList());
    ASSERT_EQ(back.GetCount(), 1);
    EXPECT_EQ(back.GetReadOnly()->GetStartWork(0)->GetWorkExposureIndex(), 1);
}

TEST(TimelineXml, BadItemsAreReportedAndPassedOver)
{
    TExposures exposures;
    TXmlDocument doc;
    // The messages count these items from 0, so the unknown exposure is record 3. In the last
    // reading the first blow has a value that is no number, which is reported and passed over,
    // while the second blow has no values and makes the whole reading fail. The first blow's
    // element is called "x" and is read all the same.
    doc.LoadFromString(
        "<timeline>"
        "<wakeup><datetime>2008-03-05T07:00:00.000Z</datetime></wakeup>"
        "<wakeup></wakeup>"
        "<gotobed><datetime>1899-12-30</datetime></gotobed>"
        "<startwork><datetime>2008-03-05T09:00:00.000Z</datetime><exposure>Baking</exposure></startwork>"
        "<reading><datetime>2008-03-05T10:00:00.000Z</datetime></reading>"
        "<startwork><datetime>2008-03-05T11:00:00.000Z</datetime></startwork>"
        "<reading><datetime>2008-03-05T12:00:00.000Z</datetime><values><pef>3000000000</pef></values></"
        "reading>"
        "<reading><datetime>2008-03-05T13:00:00.000Z</datetime><values><pef>400</pef></values>"
        "<blows><x><values><pef>abc</pef><fev1>2.5</fev1></values></x><blow/></blows></reading>"
        "</timeline>");
    TProcessUserMessagesStoreInMemory messages("read");
    TSpirometryListContainer timeline;
    timeline.GetEditable()->ReadFromXML(*doc.GetRoot(), &exposures, messages);
    EXPECT_EQ(
        Texts(messages),
        QStringList({
            "Unknown error when reading record 1: TReadOnlySDFRecord.ReadFromXML: No datetime node",
            "Invalid date (before 1900) in record 2",
            "Invalid XML: Invalid Exposure Node Baking in sxf file at 05/03/2008 09:00. The first work "
            "exposure will be used",
            "Unknown error when reading record 4: TSDFReading.ReadDescendantFromXML: no values node",
            "InvalidXML: Exposure node missing under startwork at 05/03/2008 11:00 in sxf file. The first "
            "work exposure will be used",
            "Unknown error when reading record 6: Readings over 2147483647are not allowed",
            "Cannot convert Pef reading (abc) for blow 0 at 05/03/2008 13:00",
            "Unknown error when reading record 7: TSDFBlow.ReadFromXML: values node not found",
        }));
    // Three items remain. The starts of work with an unknown or missing exposure are kept, while
    // an item without a usable date, or a reading that fails in any part, is dropped whole.
    EXPECT_EQ(Items(*timeline.GetReadOnly()),
              QStringList({"1@05 07:00:00", "2@05 09:00:00", "2@05 11:00:00"}));

    // An unknown element name is not treated as one bad item: it throws and ends the read, because
    // the names are compared with case.
    TXmlDocument capital;
    capital.LoadFromString("<timeline><Reading><datetime>2008-03-05</datetime></Reading></timeline>");
    EXPECT_EQ(ErrorOf([&] { timeline.GetEditable()->ReadFromXML(*capital.GetRoot(), &exposures, messages); }),
              "ESDFException: Unknown Event Type Reading in FactoryCreate.");
}

TEST(TimelineText, ItemLines)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("items.sdf");
    {
        TSpirometryListContainer timeline;
        TSpirometryList& list = *timeline.GetEditable();
        // Slot 2 is set because its column is not the third: in the full line the 4 stands in the
        // ninth place after the code. The columns do not follow the slot numbers, so the reader
        // and the writer must share one order.
        list.AddReading(At(5, 7, 30, 15), 0, {0, 1, 2}, {450, 3.25f, 4}, {});
        list.AddStartWork(2, At(5, 9, 0));
        TTextFile out;
        out.OpenForWriting(name);
        list.GetTimelineItem(0)->WriteToText(out);
        list.GetTimelineItem(0)->WriteShortText(out);
        list.GetTimelineItem(1)->WriteToText(out);
        list.GetTimelineItem(1)->WriteShortText(out);
        // A line made by hand, with a word where the second value belongs, for the last part of
        // the test.
        out.Write("05 03 2008 10 00 00  5 410 bad 3\r\n");
        out.Close();
    }
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLatin1(file.readAll()).split("\r\n");
    EXPECT_EQ(lines[0], "05 03 2008 07 30 15  5  450.00000  3.25000  0.00000  0.00000  0.00000  0.00000  "
                        "0.00000  0.00000  4.00000  0.00000");
    EXPECT_EQ(lines[1], "05 03 2008 07 30 15  5  450.00000");
    // A start of work has code 0 followed by the exposure index, 2. The short form below leaves
    // out the index but keeps the blank before it.
    EXPECT_EQ(lines[2], "05 03 2008 09 00 00  0 2");
    EXPECT_EQ(lines[3], "05 03 2008 09 00 00  0 ");

    TTextFile in;
    in.OpenForReading(name);
    // The fields are taken from the file in sequence: the date, then the code that decides which
    // item to create, then the rest by that item. None of these steps can be swapped or left out.
    EXPECT_EQ(ReadDateTimeField(in), At(5, 7, 30, 15));
    auto reading = TSpirometryContainer::FactoryCreateFromSDFCode(ReadIntegerOrZero(in));
    EXPECT_EQ(reading->GetEditable()->ReadFromText(in), 1);
    EXPECT_EQ(reading->GetReadOnly()->AsReading()->GetValue(2), 4.0f);
    // Reading an item stops before the end of its line. Four skips therefore pass the rest of the
    // first line and the three lines after it, and reach the line made by hand.
    for (int i = 0; i < 4; ++i)
        in.SkipLine();
    ReadDateTimeField(in);
    ReadIntegerOrZero(in);
    reading = TSpirometryContainer::FactoryCreateFromSDFCode(5);
    reading->GetEditable()->ReadFromText(in);
    // A bad value after PEF leaves it and the rest at 0.
    EXPECT_EQ(reading->GetReadOnly()->AsReading()->GetValue(0), 410.0f);
    EXPECT_EQ(reading->GetReadOnly()->AsReading()->GetValue(1), 0.0f);
}

TEST(TimelineItemViews, ReferenceListsSortAndSearchLikeTheTimeline)
{
    TSpirometryListContainer timeline;
    TSpirometryList& list = *timeline.GetEditable();
    list.AddEvent(etWakeUp, At(5, 7, 0));
    AddPef(list, At(5, 8, 0), 400);
    list.AddEvent(etGoToBed, At(5, 22, 0));
    {
        // The list of references lives in its own block, so it is destroyed before the timeline is
        // counted at the end.
        TSpirometryItemReadOnlyObjectListContainer day;
        TSpirometryItemReadOnlyObjectList& items = *day.GetEditable();
        // Two items are added by hand in the wrong order, then all three of the timeline again.
        // Duplicates are kept, which makes five, and the order is wrong until Sort is called:
        // unlike the timeline, this list does not sort itself.
        items.Add(list.GetTimelineItem(2));
        items.Add(list.GetTimelineItem(0));
        items.AddList(*timeline.GetReadOnly());
        EXPECT_EQ(day.GetCount(), 5);
        items.Sort();
        EXPECT_EQ(Items(*day.GetReadOnly()), QStringList({"1@05 07:00:00", "1@05 07:00:00", "6@05 08:00:00",
                                                          "4@05 22:00:00", "4@05 22:00:00"}));
        // The same address, so the list refers to the timeline's own item and holds no copy. The
        // timeline must therefore outlive it.
        EXPECT_EQ(day.GetReadOnly()->GetTimelineItem(2), list.GetTimelineItem(1));
        EXPECT_EQ(day.GetReadOnly()->FindNext(GoToBedEvents, -1), 3);
        // Searching back from index 2 finds the nearer of the two wake-ups, at index 1, and not
        // the first one.
        EXPECT_EQ(items.FindPrevious(WakeUpEvents, 2), 1);
    }
    EXPECT_EQ(list.GetCount(), 3); // the references freed nothing
}
