/*
 * Collects readings outside two bounds and words a summary of them, and separately looks for
 * stretches of days with low means. For the stretches, Calculate smooths the daily means over a
 * sliding window, simplifies that line, and hands over to FindPatterns, which widens each
 * remaining low point to the days around it. The results are three parallel lists of day indices
 * that GetPatternText turns into dates. Calculate keeps pointers to its arguments, so it has to
 * run before the text is asked for.
 */
#include "uextremereadings.h"

#include "sxformat.h"
#include "sxstrings.h"

void TSerixExtremeReadings::SetBounds(Single lower, Single upper)
{
    FLowerBound = lower;
    FUpperBound = upper;
}

// Values equal to a bound are not outlying. The address of the reading goes into the list, so
// SetBounds must come first and the reading must outlive its entry.
void TSerixExtremeReadings::AddIfOutlying(const TSpirometryInterpretedReadingReadOnly& reading)
{
    const Single value = reading.GetValue();
    if (value < FLowerBound || value > FUpperBound)
        GetEditable()->Add(&reading);
}

const TSpirometryInterpretedReadingReadOnly* TSerixExtremeReadings::GetReading(int index) const
{
    return GetReadOnly()->GetTimelineItem(index)->AsInterpretedReading();
}

int TSerixExtremeReadings::IndexOfNextAfter(TDateTime dateTime) const
{
    const int count = GetCount();
    if (count == 0)
        return -1;
    // Times are compared as whole milliseconds, and the search takes the first match in list
    // order; running off the end wraps round to index 0.
    const qint64 after = DateTimeToMSecs(dateTime);
    for (int i = 0; i < count; ++i)
        if (DateTimeToMSecs(GetReading(i)->GetDateTime()) > after)
            return i;
    return 0;
}

TExtremeReadingCounts TSerixExtremeReadings::CountByStatus() const
{
    TExtremeReadingCounts counts;
    for (int i = 0; i < GetCount(); ++i) {
        const TSpirometryReadingReadOnly* source = GetReading(i)->GetReading();
        if (!source) {
            ++counts.WithoutSource;
            continue;
        }
        switch (source->GetStatus()) {
        case rsUnchecked:
            ++counts.Unchecked;
            break;
        case rsCheckedAndGood:
            ++counts.Good;
            break;
        case rsCheckedAndSuspect:
            ++counts.Suspect;
            break;
        case rsCheckedAndBad:
            ++counts.Bad;
            break;
        // A status outside the four above is counted nowhere, so the fields need not add up to
        // GetCount().
        default:
            break;
        }
    }
    return counts;
}

QString TSerixExtremeReadings::GetSummaryText() const
{
    const int n = GetCount();
    const TExtremeReadingCounts counts = CountByStatus();
    // An empty list also ends here, as 0 equals 0. Unchecked readings do not, so they still
    // produce a sentence, though without a part of their own in the brackets.
    if (counts.Good + counts.WithoutSource == n)
        return QString();

    QString text = n > 1 ? QStringLiteral("There are ") : QString();
    text += n == 1 ? QStringLiteral("There is one outlying reading")
                   : IntToStr(n) + QStringLiteral(" ") + QStringLiteral("outlying readings");
    // With 5 readings, 2 of them bad, this gives "2 checked and bad quality"; with all 5 bad, "All
    // checked and bad quality"; a single reading gets the words alone.
    auto part = [n](int count, const QString& words) {
        if (count == n && n > 1)
            return QStringLiteral("All ") + words;
        if (n == 1)
            return words;
        return IntToStr(count) + QStringLiteral(" ") + words;
    };
    QStringList parts;
    if (counts.Bad != 0)
        parts << part(counts.Bad, QStringLiteral("checked and bad quality"));
    if (counts.Suspect != 0)
        parts << part(counts.Suspect, QStringLiteral("checked and suspect"));
    if (!parts.isEmpty())
        text += QStringLiteral(" (") + parts.join(QStringLiteral(", ")) + QStringLiteral(")");
    return text + QStringLiteral(".");
}

// ---------------------------------------------------------------------------------------------------

void TSerixSuspectPatternAnalysis::Calculate(const TCalculateSerix2bScore* score,
                                             const TPseudoDayListReadOnly& days,
                                             const TAverageEverythingByDayListReadOnly& summaries,
                                             const TXYAnalysisReadOnly& readings, Extended restMinusWork)
{
    FScore = score;
    FDays = &days;
    FSummaries = &summaries;
    FReadings = &readings;

    // The threshold is 1.96 standard deviations of the day means, raised by a positive rest minus
    // work value: a deviation of 10 and a difference of 5 give 24.6.
    Single threshold = Single(1.96L * summaries.GetDayMeans()->GetSD());
    if (restMinusWork > 0)
        threshold = Single(threshold + restMinusWork);
    FSimplification.SetThreshold(threshold);

    TVornFloatPointList* points = FPoints.GetEditable();
    points->Clear();
    const int dayCount = summaries.GetCount();
    // Windows overlap and shift by one day, so 10 days give starts 0 to 6. The x stored is the
    // window's first day, not its centre.
    for (int i = 0; i + WindowLength <= dayCount; ++i) {
        bool allHaveReadings = true;
        Extended sum = 0;
        for (int d = i; d < i + WindowLength; ++d) {
            const TAverageEverythingByDay* summary = summaries.GetItem(d);
            if (!summary->HasReadings())
                allHaveReadings = false;
            else
                sum += summary->GetReadingStatistics()->GetMean();
        }
        // One day without readings drops the whole window, and so does a sum of exactly 0.
        if (allHaveReadings && sum != 0)
            points->AddContainer(std::make_unique<TVornFloatPointContainer>(i, sum / WindowLength));
    }

    FSimplification.Simplify(*FPoints.GetReadOnly());
    FindPatterns(WindowLength);
}

void TSerixSuspectPatternAnalysis::FindPatterns(int windowLength)
{
    TIntegerList* starts = FPatternStartDays.GetEditable();
    TIntegerList* middles = FPatternMiddleDays.GetEditable();
    TIntegerList* ends = FPatternEndDays.GetEditable();
    starts->Clear();
    middles->Clear();
    ends->Clear();
    if (!FSummaries || !FReadings)
        return;

    const Extended limit = FReadings->GetLowerCIOfMeanY();
    const Extended mean = FReadings->GetMeanY();
    const int dayCount = FSummaries->GetCount();
    // A day without readings counts as mean 0 here, so it is not high unless the limit is
    // negative.
    auto high = [this, limit](int day) {
        const TAverageEverythingByDay* summary = FSummaries->GetItem(day);
        const Extended dayMean = summary->HasReadings() ? summary->GetReadingStatistics()->GetMean() : 0;
        return dayMean > limit;
    };

    const TVornFloatPointListReadOnly* troughs = FSimplification.GetPoints();
    for (int p = 0; p < troughs->GetCount(); ++p) {
        const TVornFloatPointReadOnly* point = troughs->GetPoint(p);
        if (point->GetY() > mean)
            continue;
        // Moves from the window's first day to its centre: x 3 with a window of 4 gives day 5.
        const int middle = int(Round(point->GetX() + windowLength / 2.0L));
        if (middle < 0 || middle >= dayCount)
            continue;
        // The stretch reaches back to just after the nearest pair of adjacent high days, since a
        // single high day does not end it. With days 2 and 3 high and middle 6, start is 4; with
        // no such pair it is day 0.
        int start = 0;
        for (int n = middle; n >= 1; --n) {
            if (high(n) && high(n - 1)) {
                start = std::min(n + 1, dayCount - 1);
                break;
            }
        }
        int end = dayCount - 1;
        for (int j = middle; j <= dayCount - 2; ++j) {
            if (high(j) && high(j + 1)) {
                end = std::max(j - 1, 0);
                break;
            }
        }
        // A dip between high days on both sides is no stretch at all.
        if (start > end)
            continue;
        // The three lists grow together, so one index names the same pattern in all of them.
        middles->Add(middle);
        starts->Add(start);
        ends->Add(end);
    }
}

QString TSerixSuspectPatternAnalysis::GetPatternText(int index) const
{
    // These indices come from the day summaries but are used on the pseudo days, so both lists
    // must run in step.
    const int start = FPatternStartDays.GetReadOnly()->GetValue(index);
    const int end = FPatternEndDays.GetReadOnly()->GetValue(index);
    return QStringLiteral("Possible infection from ") +
           FormatDateTime(QStringLiteral("dd/mm/yyyy"), FDays->GetPseudoDay(start)->GetStartTime()) +
           QStringLiteral(" to ") +
           FormatDateTime(QStringLiteral("dd/mm/yyyy"), FDays->GetPseudoDay(end)->GetEndTime());
}
