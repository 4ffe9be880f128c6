/*
 * Judges whether the record behind a calculated score holds enough data for the main score, the
 * ABC score and the timepoint analysis, and words the verdicts for the user. CheckQuality does all
 * the work in one pass over the score it is given and leaves flags, texts and date lists in
 * fields. It also writes quality flags into the score's own periods and complexes. The getters
 * just hand out the stored results and throw until a check has completed.
 */
#include "uSerixQuality.h"

#include "SerixConstants.h"
#include "Strings.h"
#include "sdfexceptions.h"
#include "sxformat.h"
#include "sxstrings.h"
#include "uCalculateSerix2bScore.h"

#include <cstdlib>

namespace
{

const QString OptimalScoreText = QStringLiteral("The data is of optimal quality for Serix2 analysis.");
// The suboptimal text is built as this opening, the collected reasons and the tail. Each reason
// therefore starts with a space and has no full stop.
const QString SuboptimalScoreText =
    QStringLiteral("The data is of suboptimal quality for Serix 2 analysis because");
const QString SuboptimalScoreTail =
    QStringLiteral(". This reduces the sensitivity and specificty to 64% and 83% respectively.");
const QString FewReadingsReason =
    QStringLiteral(" there are not at least 4 readings per (interpreted) day on at least 75% of days");
const QString FewComplexesReason =
    QStringLiteral(" there are less than 3 consecutive complexes with work periods 3 days long or more");

constexpr int FewReadingsPerDay = 4;
// Inclusive: a work period of 2 days is short, one of 3 days is long enough.
constexpr int ShortWorkPeriodDays = 2;
constexpr int ConsecutiveQualityComplexes = 3;
// Shares must exceed this value; equalling it is not enough.
constexpr Single RoundingShare = 0.95f;

} // namespace

QString QualityDateRangeText(TDateTime start, TDateTime end)
{
    return FormatDateTime(QStringLiteral("dd/mm/yyyy"), start) + QStringLiteral(" - ") +
           FormatDateTime(QStringLiteral("dd/mm/yyyy"), end);
}

// FQualityCalculated is set as the last act of CheckQuality, so a first check that ends in an
// exception leaves the getters locked.
void TSerixQuality::Require() const
{
    if (!FQualityCalculated)
        throw EQualityNotCalculated(
            QStringLiteral("Requesting quality information before calling CheckQuality"));
}

QString TSerixQuality::GetScoreQualityText() const
{
    Require();
    return FScoreQualityText;
}

QString TSerixQuality::GetTimepointVerdict() const
{
    Require();
    return FTimepointVerdict;
}

QString TSerixQuality::GetTimepointQualityText() const
{
    Require();
    return FTimepointQualityText;
}

QString TSerixQuality::GetABCQualityText() const
{
    Require();
    return FABCQualityText;
}

QString TSerixQuality::GetSlopeText() const
{
    Require();
    return FSlopeText;
}

QString TSerixQuality::GetRoundingText() const
{
    Require();
    return FRoundingText;
}

bool TSerixQuality::GetScoreQualityOptimal() const
{
    Require();
    return FScoreQualityOptimal;
}

bool TSerixQuality::GetABCQualityOptimal() const
{
    Require();
    return FABCQualityOptimal;
}

bool TSerixQuality::GetTimepointQualityOptimal() const
{
    Require();
    return FTimepointQualityOptimal;
}

// This and the two list getters below return references to the fields, so a later CheckQuality
// changes the contents a caller is holding. Copy the list to keep it.
const QStringList& TSerixQuality::GetDaysWithFewReadings() const
{
    Require();
    return FDaysWithFewReadings;
}

const QStringList& TSerixQuality::GetShortWorkPeriods() const
{
    Require();
    return FShortWorkPeriods;
}

const QStringList& TSerixQuality::GetNonQualityComplexes() const
{
    Require();
    return FNonQualityComplexes;
}

// The order of the checks matters. CheckPeriods must come before CheckComplexes, which reads the
// flags it sets on the periods, and the reason text must be empty before CheckDays and
// CheckComplexes add to it. The ABC and timepoint checks at the end have results of their own and
// do not affect the main verdict.
void TSerixQuality::CheckQuality(TCalculateSerix2bScore& score)
{
    FScore = &score;
    FDaysWithFewReadings.clear();
    FShortWorkPeriods.clear();
    FNonQualityComplexes.clear();
    FDayIndicesWithFewReadings.clear();
    FScoreQualityText.clear();

    const TXYAnalysisReadOnly& xy = *score.GetXYAnalysis();
    FSlope = 0;
    // A regression line needs at least two points; with fewer, the slope stays 0.
    if (xy.GetCount() > 1) {
        Extended slope = 0, intercept = 0;
        xy.getLinearRegression(slope, intercept);
        FSlope = slope;
    }

    // Both results are stored before they are combined. Calling the checks inside the && would
    // skip CheckComplexes after a failed CheckDays, losing its reason, its date list and the flags
    // on the complexes.
    const bool daysPass = CheckDays();
    CheckPeriods();
    const bool complexesPass = CheckComplexes();
    FScoreQualityOptimal = daysPass && complexesPass;
    // On the right-hand side FScoreQualityText still holds just the reasons; the assignment
    // replaces them with the full sentence.
    FScoreQualityText = FScoreQualityOptimal ? OptimalScoreText
                                             : SuboptimalScoreText + FScoreQualityText + SuboptimalScoreTail;

    CheckRounding();

    const TReadingType type = score.GetPseudoDays()->GetReadingType();
    const QString slope = FormatReadingTypeValue(type, FSlope);
    long double readBack = 0;
    FSlopeText.clear();
    // The formatted slope is read back so that the decision rests on what the user would see: a
    // slope so small that it is displayed as zero gives no sentence.
    if (TryStrToFloat(slope.trimmed(), readBack) && readBack != 0)
        FSlopeText = QStringLiteral("The record is sloping at ") + slope + QStringLiteral(" ") +
                     ReadingTypeUnits(type) + QStringLiteral(" per day.");

    if (FRoundedTo50)
        FRoundingText = QStringLiteral("Serix thinks that this record has been rounded to the nearest 50.");
    else if (FRoundedTo25)
        FRoundingText = QStringLiteral("Serix thinks that this record has been rounded to the nearest 25.");
    else
        FRoundingText.clear();

    CheckABCQuality();
    CheckTimepointQuality();
    FQualityCalculated = true;
}

// The first reason goes in as it is and a later one is preceded by " and", so two failures read as
// one sentence.
void TSerixQuality::AppendReason(const QString& reason)
{
    if (!FScoreQualityText.isEmpty())
        FScoreQualityText += QStringLiteral(" and");
    FScoreQualityText += reason;
}

// Passes when at most a quarter of the days have fewer than 4 readings. With 20 days, 5 such days
// give exactly 0.25 and pass, while 6 give 0.3 and fail. Summaries and pseudo days are matched by
// index.
bool TSerixQuality::CheckDays()
{
    const TAverageEverythingByDayListReadOnly& summaries = *FScore->GetDaySummaries();
    const TPseudoDayListReadOnly& days = *FScore->GetPseudoDays();
    const int count = summaries.GetCount();
    for (int i = 0; i < count; ++i) {
        if (summaries.GetItem(i)->GetReadingStatistics()->GetCount() >= FewReadingsPerDay)
            continue;
        // The index is recorded even when no pseudo day matches it, because the share below is
        // worked out from this list and not from the list of date texts.
        FDayIndicesWithFewReadings.append(i);
        if (i < days.GetCount()) {
            const TPseudoDayReadOnly& day = *days.GetPseudoDay(i);
            FDaysWithFewReadings.append(QualityDateRangeText(day.GetStartTime(), day.GetEndTime()));
        }
    }
    // Without this exit the share would be 0 / 0, a NaN that compares as not above 0.25, and a
    // record with no days would pass.
    if (count == 0)
        return false;
    if (Extended(FDayIndicesWithFewReadings.size()) / count > 0.25L) {
        AppendReason(FewReadingsReason);
        return false;
    }
    return true;
}

// Only work periods can fail; periods of other kinds count as quality whatever their length. The
// flag is written in both cases, so nothing from an earlier check remains. The date text is added
// just when both day indices lie within the pseudo days.
void TSerixQuality::CheckPeriods()
{
    const TPeriodList& periods = *FScore->GetPeriodsEditable();
    const TPseudoDayListReadOnly& days = *FScore->GetPseudoDays();
    for (int i = 0; i < periods.GetCount(); ++i) {
        TOnePeriod* period = periods.GetItem(i);
        const bool shortWork = period->GetDayKind() == dkWork && period->GetDayCount() <= ShortWorkPeriodDays;
        period->SetIsQuality(!shortWork);
        if (shortWork) {
            const int first = period->GetFirstDayIndex(), last = period->GetLastDayIndex();
            if (first >= 0 && last < days.GetCount())
                FShortWorkPeriods.append(QualityDateRangeText(days.GetPseudoDay(first)->GetStartTime(),
                                                              days.GetPseudoDay(last)->GetEndTime()));
        }
    }
}

// A complex has quality when its three periods do, and the check passes when at least 3 such
// complexes follow each other without a break.
bool TSerixQuality::CheckComplexes()
{
    const TComplexList& complexes = *FScore->GetComplexesEditable();
    const TPseudoDayListReadOnly& days = *FScore->GetPseudoDays();
    int run = 0, longest = 0;
    for (int i = 0; i < complexes.GetCount(); ++i) {
        TOneComplex* complex = complexes.GetItem(i);
        const bool quality = complex->GetPeriod(0)->GetIsQuality() && complex->GetPeriod(1)->GetIsQuality() &&
                             complex->GetPeriod(2)->GetIsQuality();
        complex->SetIsQuality(quality);
        if (quality) {
            // Neighbouring complexes overlap: this one continues the run if its first period is
            // the second period of the one before. If the previous complex has period 5 in second
            // place, this one must start with period 5; otherwise the run restarts at 1. Testing i
            // == 0 first avoids asking for the item before the first.
            if (i == 0 || complex->GetPeriodIndex(0) == complexes.GetItem(i - 1)->GetPeriodIndex(1))
                ++run;
            else
                run = 1;
            longest = std::max(longest, run);
        } else {
            run = 0;
            const int first = complex->GetPeriod(0)->GetFirstDayIndex();
            const int last = complex->GetPeriod(2)->GetLastDayIndex();
            if (first >= 0 && last < days.GetCount())
                FNonQualityComplexes.append(QualityDateRangeText(days.GetPseudoDay(first)->GetStartTime(),
                                                                 days.GetPseudoDay(last)->GetEndTime()));
        }
    }
    if (longest < ConsecutiveQualityComplexes) {
        AppendReason(FewComplexesReason);
        return false;
    }
    return true;
}

void TSerixQuality::CheckRounding()
{
    // A verdict of an earlier check must not survive this one.
    FRoundedTo50 = false;
    FRoundedTo25 = false;
    const TNumberFrequency& units = *FScore->GetDigitFrequencies().GetUnits();
    const TNumberFrequency& tens = *FScore->GetDigitFrequencies().GetTens();
    // A multiple of 25 or 50 ends in 0 or 5, so a record that fails here can be neither and both
    // flags stay false.
    if (units.GetFrequency(0) + units.GetFrequency(5) <= RoundingShare)
        return;
    // The 50 test comes first because tens digits of 0 and 5 would satisfy the 25 test as well.
    // Values 400, 425, 450 and 475 have a 0-or-5 share of just 0.5 in the tens, but 0, 2, 5 and 7
    // together make 1.0, so they count as rounded to 25.
    if (tens.GetFrequency(0) + tens.GetFrequency(5) > RoundingShare)
        FRoundedTo50 = true;
    else if (tens.GetFrequency(0) + tens.GetFrequency(2) + tens.GetFrequency(5) + tens.GetFrequency(7) >
             RoundingShare)
        FRoundedTo25 = true;
}

// The shorter the record, the more readings per day it needs. With 15 day shift days, 8 rest days
// ask for a mean of 4.5, 5 rest days for 6.5 and 3 rest days for 7.5; below 8 day shift days or 3
// rest days no mean is enough. The branches depend on their order, as the last one takes whatever
// the others leave.
void TSerixQuality::CheckABCQuality()
{
    const TPeriodLengthsByShift& lengths = FScore->GetShiftData().GetPeriodLengths();
    const Extended dayShiftDays = lengths.GetDayShift()->GetTotal();
    const Extended restDays = lengths.GetRest()->GetTotal();
    const Extended mean = FScore->GetDaySummaries()->GetReadingsPerDay()->GetMean();

    QString reason;
    if (dayShiftDays >= 15 && restDays >= 8) {
        // The limit lies half a reading below the number in the text, so a mean of 4.5 already
        // counts as 5. The reason is set in either case but used only when the check fails.
        FABCQualityOptimal = mean >= 4.5L;
        reason = QStringLiteral("there are less than 5 readings per day");
    } else if (dayShiftDays >= 15 && restDays >= 5) {
        FABCQualityOptimal = mean >= 6.5L;
        reason = QStringLiteral("there are less than 7 readings per day");
    } else if (dayShiftDays < 8 || restDays < 3) {
        FABCQualityOptimal = false;
        reason = QStringLiteral("there are less than 3 rest days or less than 8 day shift days.");
    } else {
        FABCQualityOptimal = mean >= 7.5L;
        reason = QStringLiteral("there are less than 8 readings per day");
    }
    FABCQualityText =
        FABCQualityOptimal
            ? QStringLiteral("The data is of optimal quality for the ABC score")
            : QStringLiteral("The record is of suboptimal quality for the ABC score because ") + reason;
}

// Needs at least 4 comparisons on the day shift and similar usual waking times on rest and day
// shift days. Both conditions are tested even if the first fails, so that the text can name both
// reasons.
void TSerixQuality::CheckTimepointQuality()
{
    const TAveragePefByHourByShiftReadOnly& hourly = *FScore->GetAveragePefByHourByShift();
    const TAverageWorkPefByHourReadOnly& dayShift = *hourly.GetDayShift();
    FTimepointQualityOptimal = true;
    FTimepointVerdict.clear();
    QStringList reasons;
    if (dayShift.GetComparisonCount() < 4) {
        reasons << QStringLiteral("number of readings");
        FTimepointQualityOptimal = false;
    }
    const qint32 restWaking = hourly.GetModeWakingTimes().GetRest(0)->GetMode();
    const qint32 dayShiftWaking = hourly.GetModeWakingTimes().GetDayShift(0)->GetMode();
    // A difference of exactly 2 is accepted: modes 8 and 6 pass, 8 and 5 do not.
    if (std::abs(restWaking - dayShiftWaking) > 2) {
        reasons << QStringLiteral("waking time differences");
        FTimepointQualityOptimal = false;
    }
    if (FTimepointQualityOptimal) {
        const QString drops = IntToStr(dayShift.GetSignificantDropCount());
        // The verdict is worked out only for data that passed both tests. The number of
        // significant drops is shown in brackets except for a negative result, and a value that is
        // neither yes nor no becomes "Not Sure".
        switch (dayShift.GetAnySignificantDrop()) {
        case T3SYes:
            FTimepointVerdict = QStringLiteral("Positive (") + drops + QStringLiteral(")");
            break;
        case T3SNo:
            FTimepointVerdict = QStringLiteral("Negative");
            break;
        default:
            FTimepointVerdict = QStringLiteral("Not Sure (") + drops + QStringLiteral(")");
            break;
        }
        FTimepointQualityText = QStringLiteral("The data is of optimal quality for timepoint analysis");
    } else {
        const QString joined = JoinAsSentence(QString(), QString(), QStringLiteral(" and "), reasons);
        FTimepointVerdict =
            QStringLiteral("Timepoint analysis not available due to ") + joined + QStringLiteral(".");
        FTimepointQualityText =
            QStringLiteral("The data is of suboptimal quality for timepoint analysis due to ") + joined +
            QStringLiteral(".");
    }
}
