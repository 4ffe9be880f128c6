/*
 * Feeds short y series through TPeakTroughLineSimplification and checks which points it keeps: the
 * lows from which the series then climbs by at least the threshold. A helper gives each y its
 * index as x, runs one simplification and returns the kept y values, so a table row needs just a
 * threshold and two lists. A second test drives the object directly, to check a repeated run and
 * the identity of the kept points.
 */
#include "ulinesimplification.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

struct SimplifyCase {
    const char* name;
    Single threshold;
    std::vector<Extended> ys;
    std::vector<Extended> troughs; // y of the kept points
};

std::vector<Extended> Simplified(const SimplifyCase& c, std::vector<Extended>* xs = nullptr)
{
    TVornFloatPointListContainer input;
    for (std::size_t i = 0; i < c.ys.size(); ++i)
        input.GetEditable()->AddContainer(std::make_unique<TVornFloatPointContainer>(Extended(i), c.ys[i]));
    TPeakTroughLineSimplification simplification;
    simplification.SetThreshold(c.threshold);
    simplification.Simplify(*input.GetReadOnly());
    std::vector<Extended> ys;
    for (int i = 0; i < simplification.GetPoints()->GetCount(); ++i) {
        ys.push_back(simplification.GetPoints()->GetPoint(i)->GetY());
        if (xs)
            xs->push_back(simplification.GetPoints()->GetPoint(i)->GetX());
    }
    return ys;
}

TEST(PeakTroughLineSimplification, KeepsTroughsFollowedByARiseOfTheThreshold)
{
    // In the worked example 80 is kept because 95 lies 15 above it, and 70 because 90 lies 20
    // above. The rise is measured from the lowest point so far: in 70, 75, 72, 90 the step to 75
    // is too small, so 70 stays the candidate and 72 does not replace it.
    const SimplifyCase cases[] = {
        {"worked example", 10, {100, 80, 95, 70, 90}, {80, 70}},
        {"empty", 10, {}, {}},
        {"falling only", 10, {100, 90, 80, 70, 60}, {}},
        {"rise of exactly the threshold", 10, {100, 80, 90}, {80}},
        {"rise just short of the threshold", 10, {100, 80, 89.99}, {}},
        {"rising first, then a dip", 10, {50, 60, 70, 55, 65}, {55}},
        {"trough at the end is not kept", 10, {100, 80, 95, 60}, {80}},
        {"lowest point of a fall is the trough", 10, {100, 85, 70, 75, 72, 90}, {70}},
        {"flat series", 0.5f, {5, 5, 5, 5}, {}},
    };
    for (const SimplifyCase& c : cases)
        EXPECT_EQ(Simplified(c), c.troughs) << c.name;
}

TEST(PeakTroughLineSimplification, KeepsCopiesOfThePointsAndStartsAfresh)
{
    TVornFloatPointListContainer input;
    const Extended ys[] = {100, 80, 95};
    for (int i = 0; i < 3; ++i)
        input.GetEditable()->AddContainer(std::make_unique<TVornFloatPointContainer>(10 + i, ys[i]));
    TPeakTroughLineSimplification simplification;
    simplification.SetThreshold(10);
    simplification.Simplify(*input.GetReadOnly());
    // The second run must replace the first result; if it appended, the count would be 2.
    simplification.Simplify(*input.GetReadOnly());
    ASSERT_EQ(simplification.GetPoints()->GetCount(), 1);
    EXPECT_EQ(simplification.GetPoints()->GetPoint(0)->GetX(), 11);
    // Compares addresses, so a kept point must be a new object and not the input's own.
    EXPECT_NE(simplification.GetPoints()->GetPoint(0), input.GetReadOnly()->GetPoint(1));
}

} // namespace
