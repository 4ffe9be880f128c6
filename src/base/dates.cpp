/*
 * Puts durations and date ranges into English words and provides small range tests and hour
 * conversions. A TDateTime is used as a count of days whose fraction is the time of day.
 * DateToWords passes one date as both ends of a range, and DateRangeToWords takes its day numbers
 * from DayWithOrdinalSuffix. Nothing is kept between calls.
 */
#include "dates.h"
#include "sxformat.h"
#include "sxmath.h"

#include <cmath>

// Splits the duration from the largest unit down, then joins the selected units that are not zero.
// An unselected unit is dropped, not carried into a smaller one: 1.5 days with only hours selected
// gives "12 hours". A zero or negative duration gives an empty text.
QString TimeSpanToWords(TDateTime duration, bool years, bool months, bool days, bool hours, bool minutes,
                        bool seconds, bool milliseconds)
{
    TDateTime d = duration;
    int parts[7] = {0, 0, 0, 0, 0, 0, 0};
    // The duration is stepped back like a date, so the lengths of years and months follow the
    // calendar. Testing the result before each step keeps d from going below zero.
    while (d >= 0 && IncMonth(d, -12) >= 0) {
        ++parts[0];
        d = IncMonth(d, -12);
    }
    while (d >= 0 && IncMonth(d, -1) >= 0) {
        ++parts[1];
        d = IncMonth(d, -1);
    }
    while (d >= 1) {
        ++parts[2];
        d -= 1;
    }
    // The fraction is read to the whole millisecond, so 1.5 h is not 1 h 29 min 59.999 s.
    qint64 ms = d > 0 ? std::llround(d * static_cast<double>(MSecsPerDay)) : 0;
    // Rounding can fill up the day: 0.999999999 becomes 86400000 ms, which must count as one more
    // day, not as 24 hours.
    if (ms >= MSecsPerDay) {
        ++parts[2];
        ms -= MSecsPerDay;
    }
    parts[3] = static_cast<int>(ms / MSecsPerHour);
    parts[4] = static_cast<int>((ms / MSecsPerMinute) % 60);
    parts[5] = static_cast<int>((ms / 1000) % 60);
    parts[6] = static_cast<int>(ms % 1000);
    const bool include[7] = {years, months, days, hours, minutes, seconds, milliseconds};
    static const char* const kOne[7] = {"year", "month", "day", "hour", "minute", "second", "millisecond"};
    static const char* const kMany[7] = {"years", "months", "days", "hours", "minutes", "seconds", "milliseconds"};
    // Index of the last unit to be printed, which is joined with "and" while earlier ones get
    // commas, as in "1 day, 2 hours and 5 minutes".
    int closing = -1;
    for (int i = 0; i < 7; ++i) {
        if (!include[i])
            parts[i] = 0;
        if (parts[i] != 0)
            closing = i;
    }
    QString text;
    bool first = true;
    for (int i = 0; i < 7; ++i) {
        if (parts[i] == 0)
            continue;
        if (!first)
            text += i == closing ? QStringLiteral(" and ") : QStringLiteral(", ");
        first = false;
        text += QString::number(parts[i]) + QLatin1Char(' ') +
                QLatin1String(parts[i] == 1 ? kOne[i] : kMany[i]);
    }
    return text;
}

QString DateRangeToWords(TDateTime start, TDateTime end, bool alwaysShowMonth, bool alwaysShowYear,
                         const QString& monthFormat, const QString& yearFormat)
{
    const TDecodedDateTime s = DecodeDateTime(start);
    const TDecodedDateTime e = DecodeDateTime(end);
    QString text = DayWithOrdinalSuffix(s.Day);
    // Comparing day numbers ignores the time, so two moments of one day read as a single date.
    if (DayNumber(start) == DayNumber(end)) {
        if (alwaysShowMonth)
            text += QLatin1Char(' ') + FormatDateTime(monthFormat, start);
        if (alwaysShowYear)
            text += QLatin1Char(' ') + FormatDateTime(yearFormat, start);
        return text;
    }
    // The start names its month or year only where it differs from the end; the two flags affect
    // the end alone. With full month names, 3 to 5 May gives "3rd to the 5th", or "3rd to the 5th
    // of May" when the month is always shown.
    const bool monthsDiffer = s.Month != e.Month;
    const bool yearsDiffer = s.Year != e.Year;
    if (monthsDiffer)
        text += QLatin1Char(' ') + FormatDateTime(monthFormat, start);
    if (yearsDiffer)
        text += QLatin1Char(' ') + FormatDateTime(yearFormat, start);
    text += QStringLiteral(" to the ") + DayWithOrdinalSuffix(e.Day);
    if (monthsDiffer || alwaysShowMonth)
        text += QStringLiteral(" of ") + FormatDateTime(monthFormat, end);
    if (yearsDiffer || alwaysShowYear)
        text += QLatin1Char(' ') + FormatDateTime(yearFormat, end);
    return text;
}

QString DateToWords(TDateTime date, bool showMonth, bool showYear, const QString& monthFormat,
                    const QString& yearFormat)
{
    return DateRangeToWords(date, date, showMonth, showYear, monthFormat, yearFormat);
}

QString DayWithOrdinalSuffix(int day)
{
    const int lastTwo = std::abs(day) % 100;
    const int last = std::abs(day) % 10;
    const char* suffix = "th";
    // 10 to 19 keep "th" whatever their last digit: 11th and 112th, but 21st and 102nd.
    if (lastTwo < 10 || lastTwo > 19) {
        if (last == 1)
            suffix = "st";
        else if (last == 2)
            suffix = "nd";
        else if (last == 3)
            suffix = "rd";
    }
    return QString::number(day) + QLatin1String(suffix);
}

bool IsInRange(TDateTime value, TDateTime low, TDateTime high) { return low <= value && value <= high; }

bool IntervalsOverlap(TDateTime start1, TDateTime end1, TDateTime start2, TDateTime end2)
{
    // Both ends count, so intervals that merely touch overlap. The last two tests find a second
    // interval lying wholly inside the first, such as 3 to 5 within 1 to 10.
    return IsInRange(start1, start2, end2) || IsInRange(end1, start2, end2) || IsInRange(start2, start1, end1) ||
           IsInRange(end2, start1, end1);
}

bool IsValidYear(int value) { return value >= 100 && value <= 9999; }
bool IsValidMonth(int value) { return value >= 1 && value <= 12; }
// The month is not considered, so 31 passes for every month.
bool IsValidDay(int value) { return value >= 1 && value <= 31; }
bool IsValidHour(int value) { return value >= 0 && value <= 23; }
bool IsValidMinute(int value) { return value >= 0 && value <= 59; }
bool IsValidSecond(int value) { return value >= 0 && value <= 59; }

int HourOfDayRounded(TDateTime value)
{
    // Dropping the sign and the whole days leaves the time of day. The result runs from 0 to 24,
    // as 23:45 rounds up to 24.
    const long double a = std::fabs(static_cast<long double>(value));
    return static_cast<int>(Round((a - std::truncl(a)) * 24.0L));
}

int HourNumber(TDateTime value)
{
    const long double v = value;
    const long double whole = std::truncl(v);
    // The fraction counts forward even before day zero: -1.25 gives -24 + 6 = -18, and 2.5 gives
    // 60.
    const long double frac = std::fabs(v - whole);
    return static_cast<int>(static_cast<qint64>(whole) * 24 + Round(frac * 24.0L));
}
