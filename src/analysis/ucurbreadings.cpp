#include "ucurbreadings.h"

#include "sxexceptions.h"
#include "sxformat.h"
#include "sdfexceptions.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{

const QString CurbPrefix = QStringLiteral("TCurbReadingsInterpretation.Manipulate: ");

// The polygon's first and last vertex: the first and the last reading of the day.
constexpr QPoint Rim{1000, 0};

// Twice the signed area the shoelace formula adds for the edge from a to b.
qint64 Cross(const QPoint& a, const QPoint& b)
{
    return static_cast<qint64>(a.x()) * b.y() - static_cast<qint64>(b.x()) * a.y();
}

// Of all choices of count of the points (1 <= count < points.size()), taken in order between the two rim
// vertices, the one whose polygon has the largest area, the last in lexicographic order among equals;
// nothing when every such area is below 0. The result is 1-based: point i is reading position i.
//
// The doubled area is a sum over consecutive vertices, so best[r][j], the largest sum from vertex j
// through r more vertices after it to the closing rim vertex, satisfies
// best[r][j] = max over i > j of Cross(v[j], v[i]) + best[r - 1][i]. Walking from the front and always
// taking the largest i that still reaches the optimum gives the lexicographically last optimal choice.
// Sums are compared exactly; a best area kept as a single would choose the same, as every area is a
// multiple of 1/2 and the areas that can become the best (never below 0) stay under about 3.2e6 for
// vertices within 1000 of the centre going once round it, well inside the single's exact range of 2^23.
std::vector<qint32> ChooseInnerPoints(const std::vector<QPoint>& points, int count)
{
    const int m = static_cast<int>(points.size());
    auto vertex = [&](int i) { return i == 0 ? Rim : points[i - 1]; };
    constexpr qint64 Unreachable = std::numeric_limits<qint64>::min();

    std::vector<std::vector<qint64>> best(count + 1, std::vector<qint64>(m + 1, Unreachable));
    for (int j = 0; j <= m; ++j)
        best[0][j] = Cross(vertex(j), Rim);
    for (int r = 1; r <= count; ++r) {
        // Only the polygon's first vertex starts the full count; inner vertices start shorter tails.
        const int jFirst = r == count ? 0 : 1;
        const int jLast = r == count ? 0 : m - r;
        for (int j = jFirst; j <= jLast; ++j) {
            const QPoint from = vertex(j);
            qint64 b = Unreachable;
            for (int i = j + 1; i <= m - r + 1; ++i)
                b = std::max(b, Cross(from, vertex(i)) + best[r - 1][i]);
            best[r][j] = b;
        }
    }

    std::vector<qint32> chosen;
    if (best[count][0] < 0)
        return chosen;
    chosen.reserve(count);
    int j = 0;
    for (int r = count; r >= 1; --r) {
        const QPoint from = vertex(j);
        for (int i = m - r + 1; i > j; --i) {
            if (Cross(from, vertex(i)) + best[r - 1][i] == best[r][j]) {
                chosen.push_back(i);
                j = i;
                break;
            }
        }
    }
    return chosen;
}

} // namespace

QPoint CurbCirclePoint(qint64 offsetMSecs, qint64 spanMSecs)
{
    if (spanMSecs == 0)
        throw EInvalidOp(SxMessages::InvalidOp);
    const double angle = static_cast<double>(offsetMSecs) / static_cast<double>(spanMSecs) * 360 * 0.017453;
    return {static_cast<qint32>(std::trunc(std::cos(angle) * 1000)),
            static_cast<qint32>(std::trunc(std::sin(angle) * 1000))};
}

std::vector<qint32> CurbReadingPositions(const std::vector<TDateTime>& times, qint32 limit)
{
    if (limit < 1)
        throw EInterpretationError(
            CurbPrefix +
            QStringLiteral("the number of readings a day keeps must be at least 1, not %1").arg(limit));

    const int d = static_cast<int>(times.size());
    std::vector<qint32> kept;
    if (d <= limit) {
        for (int p = 0; p < d; ++p)
            kept.push_back(p);
        return kept;
    }

    std::vector<qint64> ms(d);
    for (int p = 0; p < d; ++p)
        ms[p] = DateTimeToMSecs(times[p]);
    const qint64 t0 = ms.front();
    const qint64 t1 = ms.back();
    if (t0 == t1)
        throw EInterpretationError(
            CurbPrefix +
            QStringLiteral("the first and the last of the day's %1 readings share one time, %2, so "
                           "the %3 to keep can not be spread over the day")
                .arg(d)
                .arg(FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), times.front()))
                .arg(limit));

    kept.push_back(0);
    if (limit < 4) {
        if (limit >= 3) {
            // The inner reading nearest the midpoint: the last at or before it, or the first after it when
            // that one is strictly nearer. Times are doubled so that the midpoint is a whole number.
            const qint64 twiceMid = t0 + t1;
            int before = -1;
            int after = -1;
            for (int p = 1; p <= d - 2; ++p) {
                if (2 * ms[p] <= twiceMid)
                    before = p;
                else if (after < 0)
                    after = p;
            }
            if (before < 0 || (after >= 0 && 2 * ms[after] - twiceMid < twiceMid - 2 * ms[before]))
                kept.push_back(after);
            else
                kept.push_back(before);
        }
        if (limit > 1)
            kept.push_back(d - 1);
        return kept;
    }

    std::vector<QPoint> points;
    points.reserve(d - 2);
    for (int p = 1; p <= d - 2; ++p)
        points.push_back(CurbCirclePoint(ms[p] - t0, t1 - t0));
    const std::vector<qint32> inner = ChooseInnerPoints(points, limit - 2);
    kept.insert(kept.end(), inner.begin(), inner.end());
    kept.push_back(d - 1);
    return kept;
}
