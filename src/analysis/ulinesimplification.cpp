/*
 * Picks the troughs out of a series in one pass. A three-state machine tracks the running high and
 * low by index, and a turn counts only once the value has moved by the threshold from the last
 * extreme. Only the turn from falling to rising stores a point, so a low that starts the first
 * rise and a low still open at the end are left out.
 */
#include "ulinesimplification.h"

void TPeakTroughLineSimplification::Simplify(const TVornFloatPointListReadOnly& points)
{
    TVornFloatPointList* result = FPoints.GetEditable();
    result->Clear();

    enum class TState { Undecided, Rising, Falling };
    TState state = TState::Undecided;
    const Extended threshold = FThreshold;
    const int count = points.GetCount();
    auto y = [&points](int i) { return points.GetPoint(i)->GetY(); };
    int hi = 0;
    int lo = 0;
    const TVornFloatPointReadOnly* candidate = nullptr;

    for (int i = 0; i < count; ++i) {
        const Extended yi = y(i);
        switch (state) {
        case TState::Undecided:
            if (y(hi) >= yi + threshold)
                state = TState::Falling;
            else if (yi >= y(lo) + threshold)
                state = TState::Rising;
            if (yi > y(hi))
                hi = i;
            else if (yi < y(lo))
                lo = i;
            candidate = points.GetPoint(i);
            break;
        case TState::Rising:
            if (yi > y(hi)) {
                hi = i;
                candidate = points.GetPoint(i);
            } else if (y(hi) >= yi + threshold) {
                state = TState::Falling;
                lo = i;
                candidate = points.GetPoint(i);
            }
            break;
        case TState::Falling:
            // With a positive threshold the first of several equal lows stays the candidate.
            if (yi < y(lo)) {
                lo = i;
                candidate = points.GetPoint(i);
            } else if (yi >= y(lo) + threshold) {
                // With a threshold of 10, the values 50, 30, 45 store 30 here, since 45 >= 30 +
                // 10.
                if (candidate)
                    result->AddContainer(std::make_unique<TVornFloatPointContainer>(*candidate));
                state = TState::Rising;
                hi = i;
                candidate = points.GetPoint(i);
            }
            break;
        }
    }
}
