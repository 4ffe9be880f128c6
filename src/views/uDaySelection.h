#pragma once
// The days a user picks on a daily graph, one flag per pseudo day of a score: a plain click picks one
// day, Ctrl adds or removes a day, Shift stretches from the anchor to the day clicked. The record report
// and serial plot windows keep one each; the graph's own geometry gives the day under the pointer and
// the rectangle of a run of days, and the highlight is painted from the flags.

#include "vorntypedlists.h"

#include <QPoint>
#include <QRect>
#include <Qt>

#include <functional>
#include <utility>
#include <vector>

class QPainter;
class TPseudoDayListReadOnly;
class TVornDateRangeList;

class TDaySelection
{
public:
    // First and last day of a run of consecutive selected days.
    using TRun = std::pair<int, int>;

    // Every day unselected, dayCount days; anchor 0, no extension.
    void Reset(int dayCount);
    int GetCount() const { return FFlags.GetReadOnly()->GetCount(); }
    bool IsSelected(int day) const;
    int GetAnchor() const { return FAnchor; }
    int GetExtension() const { return FExtension; }
    const TBooleanListContainer& GetFlags() const { return FFlags; }

    // A click on a day (-1: none) with the keyboard modifiers; true when the flags changed. Shift
    // without Ctrl stretches from the anchor (nothing on the anchor itself), Ctrl without Shift toggles
    // the day (a newly selected day becomes the anchor), neither selects the day alone, both do nothing.
    bool Click(int day, Qt::KeyboardModifiers modifiers);

    std::vector<TRun> Runs() const;
    bool AllSelected() const;

    // Per run, "Selected Days " + "" for the first, then 2, 3, ... + " (" + the days in words + ")"
    // from the start of its first day to the end of its last; a run that reaches the last day only when
    // some day is unselected.
    void AddSuggestedDateRanges(TVornDateRangeList& list, const TPseudoDayListReadOnly& days) const;

    // One focus rectangle per run: the rectangle the graph gives for its days, moved by the offset.
    void Paint(QPainter& painter, const std::function<QRect(int first, int last)>& runRect,
               QPoint offset) const;

private:
    void SetRange(int from, int to, bool value);

    TBooleanListContainer FFlags;
    int FAnchor = 0;
    int FExtension = -1;
};
