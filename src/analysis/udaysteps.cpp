/*
 * Picks days out of a list by index, and pairs wakings with bedtimes, on plain vectors that it
 * leaves unchanged. The functions share no state and can be called in any order. The deletion
 * functions return ascending indices into the list as passed in, so erasing from the front would
 * shift the later ones.
 */
#include "udaysteps.h"

#include <algorithm>

bool PassesCurbTest(TDayCurbTest test, TDayType type)
{
    switch (test) {
    case ctRest:
        return type == dtRest;
    case ctWork:
        return type == dtDay || type == dtAfternoon || type == dtNight || type == dtWork;
    case ctDayShift:
        return type == dtDay;
    case ctAfternoonShift:
        return type == dtAfternoon;
    case ctNightShift:
        return type == dtNight;
    }
    return false;
}

std::vector<int> CurbDeletions(const std::vector<TDayType>& types, TDayCurbTest test,
                               TDayCurbDirection direction, int limit)
{
    std::vector<int> doomed;
    const int n = int(types.size());
    if (direction == cdWhole) {
        // Failing days do not reset this count: rest, day, rest, rest tested for rest with limit 1
        // gives 2 and 3.
        int kept = 0;
        for (int i = 0; i < n; ++i)
            if (PassesCurbTest(test, types[size_t(i)]) && ++kept > limit)
                doomed.push_back(i);
        return doomed;
    }
    int run = 0;
    if (direction == cdForward) {
        for (int i = 0; i < n; ++i) {
            if (!PassesCurbTest(test, types[size_t(i)]))
                run = 0;
            else if (++run > limit)
                doomed.push_back(i);
        }
        return doomed;
    }
    // Walking from the end spares the last days of a run but collects indices downwards, hence the
    // reversal: a run at 0 to 4 with limit 2 collects 2, 1, 0.
    for (int i = n - 1; i >= 0; --i) {
        if (!PassesCurbTest(test, types[size_t(i)]))
            run = 0;
        else if (++run > limit)
            doomed.push_back(i);
    }
    std::reverse(doomed.begin(), doomed.end());
    return doomed;
}

std::vector<int> LeftTrimDeletions(const std::vector<TDayType>& types, int longOffLength, int trimmed)
{
    std::vector<int> doomed;
    if (trimmed == 0)
        return doomed;
    const int n = int(types.size());
    for (int i = 0; i < n;) {
        if (types[size_t(i)] != dtRest) {
            ++i;
            continue;
        }
        int end = i;
        while (end < n && types[size_t(end)] == dtRest)
            ++end;
        // A run at 3 to 7 with trimmed 2 loses 3 and 4; a larger trimmed stops at the run's end,
        // and a negative one removes nothing.
        if (end - i >= longOffLength)
            for (int j = i; j < std::min(end, i + std::max(trimmed, 0)); ++j)
                doomed.push_back(j);
        i = end;
    }
    return doomed;
}

std::vector<int> FewReadingsDeletions(const std::vector<int>& readingCounts, int threshold)
{
    std::vector<int> doomed;
    for (int i = 0; i < int(readingCounts.size()); ++i)
        if (readingCounts[size_t(i)] < threshold)
            doomed.push_back(i);
    return doomed;
}

std::vector<std::pair<int, int>> WakeBedSpans(const std::vector<TEventType>& kinds)
{
    std::vector<std::pair<int, int>> spans;
    const int n = int(kinds.size());
    int i = 0;
    for (;;) {
        while (i < n && kinds[size_t(i)] != etWakeUp)
            ++i;
        // Further wakings before the bedtime are passed over, so waking, waking, bed gives the
        // span 0 to 2.
        int bed = i + 1;
        while (bed < n && kinds[size_t(bed)] != etGoToBed)
            ++bed;
        if (i >= n || bed >= n)
            return spans;
        spans.emplace_back(i, bed);
        i = bed + 1;
    }
}
