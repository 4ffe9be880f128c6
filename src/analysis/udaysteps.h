#pragma once
// Which days the steps on days remove, and the waking-to-bed spans of the wake-bed step, over plain
// data: the days' types or reading counts in list order, or the kinds of all items in order.

#include "SerixConstants.h"

#include <utility>
#include <vector>

enum TDayCurbDirection {
    cdForward,  // in each run, the days after the first `limit` go
    cdBackward, // in each run, the days before the last `limit` go
    cdWhole     // over the whole list, only the first `limit` passing days stay
};

// A day's test for a curb.
enum TDayCurbTest { ctRest, ctWork, ctDayShift, ctAfternoonShift, ctNightShift };

bool PassesCurbTest(TDayCurbTest test, TDayType type);

// Indices of the days removed, ascending. A run is a maximal sequence of adjacent passing days.
std::vector<int> CurbDeletions(const std::vector<TDayType>& types, TDayCurbTest test,
                               TDayCurbDirection direction, int limit);
// The first days of each rest run at least `longOffLength` long: `trimmed` of them, or the whole run.
std::vector<int> LeftTrimDeletions(const std::vector<TDayType>& types, int longOffLength, int trimmed);
// The days with fewer readings than the threshold.
std::vector<int> FewReadingsDeletions(const std::vector<int>& readingCounts, int threshold);
// The spans from a Wake Up to the next Go To Bed (item indices, both included), each search starting
// after the previous span's Go To Bed.
std::vector<std::pair<int, int>> WakeBedSpans(const std::vector<TEventType>& kinds);
