/*
 * Checks CurbReadingPositions, which picks the readings a day keeps under a limit, in two ways:
 * against a hand-written table and against ExhaustiveCurb, a slow reference that tries the
 * combinations one after another. The table is run through both functions, so the reference is
 * held to it as well. Times go in as ascending TDateTime values and come back as ascending
 * zero-based positions. Limits 1 to 3 are settled by position and distance from the midpoint,
 * larger ones by the area of a polygon whose corners CurbCirclePoint supplies. Days that can not
 * be curbed are expected to raise EInterpretationError.
 */
#include "VornMath.h"
#include "sdfexceptions.h"
#include "ucurbreadings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

// Stands in the global namespace beside QPoint so that argument-dependent lookup from inside
// GoogleTest finds it; in the unnamed namespace below it would be missed.
static void PrintTo(const QPoint& p, std::ostream* os)
{
    *os << "(" << p.x() << ", " << p.y() << ")";
}

namespace
{

const TDateTime BaseDate = EncodeDate(2008, 3, 12);

// Times "hh:nn" or "hh:nn:ss" on one date.
std::vector<TDateTime> Day(std::initializer_list<const char*> clock)
{
    std::vector<TDateTime> times;
    for (const char* c : clock) {
        int h = 0, n = 0, s = 0;
        // Two numbers are enough: for "09:00" sscanf returns 2 and s keeps its 0, for "21:59:40"
        // it returns 3. A malformed text is reported but still adds a time, since EXPECT does not
        // leave the function.
        const int read = std::sscanf(c, "%d:%d:%d", &h, &n, &s);
        EXPECT_GE(read, 2) << c;
        times.push_back(BaseDate + EncodeTime(h, n, s, 0));
    }
    return times;
}

template <typename T> std::string Joined(const std::vector<T>& values)
{
    std::string text;
    for (const T& v : values)
        text += (text.empty() ? "" : " ") + std::to_string(v);
    return text;
}

// The choice made the long way: every combination of inner readings in lexicographic order, the best area
// held as a single, a combination taken when its area is at least the best so far.
std::vector<qint32> ExhaustiveCurb(const std::vector<TDateTime>& times, qint32 limit)
{
    const int d = static_cast<int>(times.size());
    std::vector<qint32> kept;
    // Also takes the empty day, so front() and back() below have a reading to look at.
    if (d <= limit) {
        for (int p = 0; p < d; ++p)
            kept.push_back(p);
        return kept;
    }
    std::vector<qint64> ms;
    for (TDateTime t : times)
        ms.push_back(DateTimeToMSecs(t));
    const qint64 t0 = ms.front();
    const qint64 t1 = ms.back();
    if (limit < 4) {
        kept.push_back(0);
        if (limit > 1)
            kept.push_back(d - 1);
        if (limit >= 3) {
            // Worked out in double so that an odd sum of milliseconds keeps its half.
            const double x = (static_cast<double>(t0) + static_cast<double>(t1)) / 2;
            const auto innerBegin = ms.begin() + 1;
            const auto innerEnd = ms.end() - 1;
            // The times ascend, so the first inner one later than x and, searched from the back,
            // the last one not later are the two nearest candidates. More than 3 readings means at
            // least two inner ones, so at least one of the searches succeeds.
            const auto after = std::find_if(innerBegin, innerEnd, [&](qint64 t) { return t > x; });
            const auto rbefore =
                std::find_if(std::make_reverse_iterator(innerEnd), std::make_reverse_iterator(innerBegin),
                             [&](qint64 t) { return t <= x; });
            qint32 chosen;
            // base() points one past the element a reverse iterator designates, hence the - 1. A
            // tie goes to the earlier reading: for 07:00, 12:00, 15:00, 20:00 the midpoint is
            // 13:30, both inner readings are 90 minutes away and position 1 is kept.
            if (after == innerEnd)
                chosen = static_cast<qint32>(rbefore.base() - 1 - ms.begin());
            else if (rbefore == std::make_reverse_iterator(innerBegin))
                chosen = static_cast<qint32>(after - ms.begin());
            else if (*after - x >= x - *rbefore)
                chosen = static_cast<qint32>(rbefore.base() - 1 - ms.begin());
            else
                chosen = static_cast<qint32>(after - ms.begin());
            kept.push_back(chosen);
            // The chosen position was appended after d - 1, as in 0, 4, 3, while the expected
            // lists ascend.
            std::sort(kept.begin(), kept.end());
        }
        return kept;
    }

    std::vector<qint32> innerPositions;
    std::vector<QPoint> points(d);
    for (int p = 1; p <= d - 2; ++p) {
        innerPositions.push_back(p);
        points[p] = CurbCirclePoint(ms[p] - t0, t1 - t0);
    }
    struct Search {
        // Starting at 0 bars negative areas. With inner readings at 21:59:40, 21:59:50 and 22:00
        // in a day from 07:00 to 22:00, the points are (999, -2), (999, -1) and (999, 0); each
        // pair turns clockwise from (1000, 0), so chosen stays empty and just the first and last
        // reading are kept.
        float best = 0;
        std::vector<qint32> chosen;
    } search;
    // The first and last reading take two places, so a limit of 5 leaves 3 to choose.
    std::vector<qint32> selection(limit - 2);
    ForEachCombination(
        innerPositions, selection,
        [&](Search& s, const std::vector<qint32>& combination) {
            // Both ends of the polygon are the point of offset 0, not the last reading's own
            // point, which truncation would put at (999, 0).
            std::vector<QPoint> polygon{{1000, 0}};
            for (qint32 p : combination)
                polygon.push_back(points[p]);
            polygon.push_back({1000, 0});
            const double area = PolygonArea(polygon);
            // With >= a later combination replaces an equal one: when 12:00 stands at positions 1
            // and 2 and 17:00 at 3, the pairs 1, 3 and 2, 3 have the same area and 2, 3 wins.
            if (area >= s.best) {
                s.best = static_cast<float>(area);
                s.chosen = combination;
            }
            return true;
        },
        search);
    kept.push_back(0);
    kept.insert(kept.end(), search.chosen.begin(), search.chosen.end());
    kept.push_back(d - 1);
    return kept;
}

} // namespace

TEST(CurbReadings, CirclePointsUseTheGivenFactorAndTruncate)
{
    struct Case {
        qint64 offset, span;
        QPoint point;
    };
    // With 0.017453 rather than pi/180 every quarter of the turn falls just short, and truncation toward
    // zero takes the last point to (999, 0), not (999, -1).
    const Case cases[] = {
        {0, 1000, {1000, 0}},   {250, 1000, {0, 999}},  {500, 1000, {-999, 0}},
        {750, 1000, {0, -999}}, {1000, 1000, {999, 0}}, {-250, 1000, {0, -999}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CurbCirclePoint(c.offset, c.span), c.point) << c.offset << "/" << c.span;
}

TEST(CurbReadings, KeepsTheSpecifiedReadings)
{
    struct Case {
        const char* what;
        std::vector<TDateTime> times;
        qint32 limit;
        std::vector<qint32> kept;
    };
    // In the limit 4 case with five readings, 09:00, 12:30 and 13:30 lie at 48, 132 and 156
    // degrees of the turn. The triangles they form with the start measure roughly 497,000 for the
    // first two, 644,000 for the outer two and 372,000 for the last two, so positions 1 and 3 are
    // kept.
    const Case cases[] = {
        {"midpoint 14:30, 13:30 nearer", Day({"07:00", "09:00", "12:30", "13:30", "22:00"}), 3, {0, 3, 4}},
        {"equally far before and after", Day({"07:00", "12:00", "15:00", "20:00"}), 3, {0, 1, 3}},
        {"after strictly nearer", Day({"07:00", "12:00", "14:00", "20:00"}), 3, {0, 2, 3}},
        {"one at the midpoint", Day({"07:00", "10:00", "14:30", "19:00", "22:00"}), 3, {0, 2, 4}},
        {"several at the midpoint: the last", Day({"07:00", "14:30", "14:30", "22:00"}), 3, {0, 2, 3}},
        {"inner all at the end", Day({"07:00", "22:00", "22:00", "22:00"}), 3, {0, 1, 3}},
        {"inner all at the start", Day({"07:00", "07:00", "07:00", "22:00"}), 3, {0, 2, 3}},
        {"limit 2", Day({"07:00", "09:00", "12:30", "22:00"}), 2, {0, 3}},
        {"limit 1", Day({"07:00", "09:00", "12:30", "22:00"}), 1, {0}},
        {"limit 4, five readings", Day({"07:00", "09:00", "12:30", "13:30", "22:00"}), 4, {0, 1, 3, 4}},
        {"limit 5, seven readings",
         Day({"07:00", "09:00", "12:30", "13:30", "16:00", "18:00", "22:00"}),
         5,
         {0, 1, 3, 5, 6}},
        {"equal areas: the last combination",
         Day({"07:00", "12:00", "12:00", "17:00", "22:00"}),
         4,
         {0, 2, 3, 4}},
        {"every area below 0: first and last only",
         Day({"07:00", "21:59:40", "21:59:50", "22:00", "22:00"}),
         4,
         {0, 4}},
        {"fewer readings than the limit", Day({"07:00", "12:00", "22:00"}), 4, {0, 1, 2}},
        {"as many readings as the limit", Day({"07:00", "12:00", "22:00"}), 3, {0, 1, 2}},
        {"one time, not curbed", Day({"07:00", "07:00", "07:00"}), 3, {0, 1, 2}},
        {"no readings", {}, 2, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CurbReadingPositions(c.times, c.limit), c.kept) << c.what;
        EXPECT_EQ(ExhaustiveCurb(c.times, c.limit), c.kept) << c.what << " (exhaustive)";
    }
}

TEST(CurbReadings, RefusesWhatCanNotBeCurbed)
{
    struct Case {
        std::vector<TDateTime> times;
        qint32 limit;
        QString detail;
    };
    // Each detail is a fragment to be found in the message, so one row can spell out the sentence
    // and others check a single part.
    const Case cases[] = {
        {Day({"07:00", "12:00"}), 0, "the number of readings a day keeps must be at least 1, not 0"},
        {{}, -1, "the number of readings a day keeps must be at least 1, not -1"},
        {Day({"07:00", "07:00"}), 1,
         "the first and the last of the day's 2 readings share one time, "
         "12/03/2008 07:00:00, so the 1 to keep can not be spread over the day"},
        {Day({"07:00", "07:00", "07:00"}), 2,
         "the first and the last of the day's 3 readings share one time"},
        {Day({"07:00", "07:00", "07:00", "07:00"}), 3, "the day's 4 readings share one time"},
        {Day({"07:00", "07:00", "07:00", "07:00", "07:00"}), 4, "the day's 5 readings share one time"},
        {Day({"09:15", "09:15", "09:15", "09:15", "09:15", "09:15"}), 5, "12/03/2008 09:15:00"},
    };
    const QString prefix = QStringLiteral("TCurbReadingsInterpretation.Manipulate: ");
    for (const Case& c : cases) {
        try {
            CurbReadingPositions(c.times, c.limit);
            ADD_FAILURE() << "not refused: limit " << c.limit;
        } catch (const EInterpretationError& e) {
            EXPECT_EQ(e.ClassName(), "EInterpretationError");
            EXPECT_TRUE(e.Message().startsWith(prefix)) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(c.detail)) << e.Message().toStdString();
        }
    }
}

TEST(CurbReadings, AgreesWithTheExhaustiveSearchOnRandomDays)
{
    // The fixed seed makes a failing day reproducible with the same standard library; the
    // distribution's results may differ between libraries.
    std::mt19937 rng(20081203);
    auto uniform = [&](qint64 lo, qint64 hi) { return std::uniform_int_distribution<qint64>(lo, hi)(rng); };
    const qint64 span = 16 * qint64(MSecsPerHour);
    const qint64 bunch = 90 * 1000;
    for (int n = 0; n < 12000; ++n) {
        // At most 16 readings keep the exhaustive search affordable: the costliest limit, 9, picks
        // 7 of 14 inner readings, which is 3432 combinations.
        const int d = static_cast<int>(uniform(1, 16));
        std::vector<qint64> offsets;
        switch (n % 6) {
        case 0: // anywhere, to the second
            for (int i = 0; i < d; ++i)
                offsets.push_back(uniform(0, span / 1000) * 1000);
            break;
        case 1: { // a few distinct times, repeated
            const qint64 choice[] = {uniform(0, span), uniform(0, span), uniform(0, span)};
            for (int i = 0; i < d; ++i)
                offsets.push_back(choice[uniform(0, 2)]);
            break;
        }
        case 2: { // bunched around one to three moments
            const int centres = static_cast<int>(uniform(1, 3));
            std::vector<qint64> centre;
            for (int i = 0; i < centres; ++i)
                centre.push_back(uniform(0, span));
            for (int i = 0; i < d; ++i)
                offsets.push_back(centre[uniform(0, centres - 1)] + uniform(0, bunch));
            break;
        }
        case 3: // bunched just before the last reading
            // For d = 1 the resize below cuts this pair back to the first reading.
            offsets = {0, span};
            for (int i = 2; i < d; ++i)
                offsets.push_back(span - uniform(0, bunch));
            offsets.resize(d);
            break;
        case 4: // bunched just after the first reading
            offsets.push_back(span);
            for (int i = 1; i < d; ++i)
                offsets.push_back(uniform(0, bunch));
            offsets.resize(d);
            break;
        default: // to the millisecond, now and then all at one time
            // One in ten of the days in this branch, 200 of the 12000, has all its offsets at 0
            // and so exercises the refusal.
            for (int i = 0; i < d; ++i)
                offsets.push_back(n % 60 == 5 ? 0 : uniform(0, span));
            break;
        }
        std::sort(offsets.begin(), offsets.end());
        std::vector<TDateTime> times;
        const TDateTime date = BaseDate + n % 500 + 7.0 / 24;
        for (qint64 o : offsets)
            times.push_back(date + static_cast<double>(o) / MSecsPerDay);
        const bool oneTime = DateTimeToMSecs(times.front()) == DateTimeToMSecs(times.back());

        // Going up to d + 1 covers a limit equal to the count and one above it, where the whole
        // day is kept. A one-time day with more readings than the limit must be refused and is not
        // passed to ExhaustiveCurb, whose circle would have a span of 0.
        for (qint32 limit = 1; limit <= d + 1; ++limit) {
            if (oneTime && d > limit) {
                EXPECT_THROW(CurbReadingPositions(times, limit), EInterpretationError);
                continue;
            }
            const std::vector<qint32> got = CurbReadingPositions(times, limit);
            const std::vector<qint32> want = ExhaustiveCurb(times, limit);
            // The first disagreement ends the test, so one fault does not flood the output with
            // thousands of days.
            if (got != want) {
                ADD_FAILURE() << "day " << n << ", limit " << limit << ", offsets " << Joined(offsets)
                              << ": kept " << Joined(got) << " instead of " << Joined(want);
                return;
            }
        }
    }
}
