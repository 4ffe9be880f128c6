/*
 * Converts between date-times held as day counts and calendar fields or whole milliseconds.
 * Encoding checks the fields and counts days with DaysFromCivil; decoding goes through SplitValue,
 * which rounds to the millisecond first, so the date and time parts taken from one value agree.
 * Below zero the day part is negative while the time still runs forward from midnight, so code
 * that joins the two subtracts the time. For example, -1.25 is 1899-12-29 at 06:00.
 */
#include "sxdatetime.h"
#include "sxexceptions.h"

#include <QDateTime>
#include <cmath>

namespace {
// Days from 0001-01-01 (day 1) to 1899-12-30, as the original's DateDelta.
constexpr qint64 DateDelta = 693594;

const int kMonthDays[2][12] = {{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
                               {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};

// Day count from 0001-01-01 = 1.
qint64 DaysFromCivil(int y, int m, int d)
{
    const bool leap = IsLeapYear(y);
    qint64 days = d;
    for (int i = 0; i < m - 1; ++i)
        days += kMonthDays[leap ? 1 : 0][i];
    // Leap days are added for the years before y; the current year's own is already in the month
    // lengths. 1899-12-30 gives 364 + 1898 * 365 + 474 - 18 + 4 = 693594, which is DateDelta.
    const qint64 yy = y - 1;
    return days + yy * 365 + yy / 4 - yy / 100 + yy / 400;
}

void CivilFromDays(qint64 dayCount, int& year, int& month, int& day)
{
    // dayCount counts from 0001-01-01 = 1.
    qint64 t = dayCount - 1;
    // These are 365, 1461, 36524 and 146097 days: a century lacks one leap day and the 400-year
    // cycle gets it back.
    constexpr qint64 D1 = 365, D4 = D1 * 4 + 1, D100 = D4 * 25 - 1, D400 = D100 * 4 + 1;
    qint64 y = 1;
    y += (t / D400) * 400;
    t %= D400;
    qint64 i = t / D100;
    qint64 d = t % D100;
    // The last day of a 400-year cycle divides into a fifth century. For 0400-12-31 t is 146096,
    // so i is 4 and d is 0; stepping back to 3 and 36524 keeps the day in year 400.
    if (i == 4) {
        --i;
        d += D100;
    }
    y += i * 100;
    y += (d / D4) * 4;
    d %= D4;
    i = d / D1;
    d %= D1;
    // In the same way 31 December of a leap year has d = 1460, which gives four years and no rest;
    // it becomes three years and day index 365.
    if (i == 4) {
        --i;
        d += D1;
    }
    y += i;
    const bool leap = IsLeapYear(static_cast<int>(y));
    int m = 0;
    while (d >= kMonthDays[leap ? 1 : 0][m]) {
        d -= kMonthDays[leap ? 1 : 0][m];
        ++m;
    }
    year = static_cast<int>(y);
    month = m + 1;
    day = static_cast<int>(d) + 1;
}

// llround of a value of 0 or more (halves up) without the library call, which the sorts and comparisons
// of times would make for every item; the fraction x - floor(x) is exact below 2^52.
qint64 RoundNonNegative(double x)
{
    const double whole = std::floor(x);
    return static_cast<qint64>(x - whole >= 0.5 ? whole + 1 : whole);
}

// Splits a value into its calendar day (DateDelta-relative day count) and milliseconds of the day,
// rounding the whole value to the millisecond and carrying into the date.
void SplitValue(TDateTime value, qint64& day, qint64& ms)
{
    // This check must come before the casts, because converting NaN or a huge double to an integer
    // is undefined. 9999-12-31 is 2958465, so the limit lies above the dates that can be encoded.
    if (!std::isfinite(value) || std::fabs(value) > 3.0e6)
        throw EConvertError(QStringLiteral("Invalid date-time value"));
    const double whole = std::trunc(value);
    day = static_cast<qint64>(whole);
    ms = RoundNonNegative(std::fabs(value - whole) * static_cast<double>(MSecsPerDay));
    // Rounding can reach a full day. The carry adds a day below zero too, since later days lie
    // towards zero: -1.9999999999 becomes day 0 at midnight.
    if (ms >= MSecsPerDay) {
        ms -= MSecsPerDay;
        day += 1;
    }
    // A negative value's fraction is its time after midnight of that (earlier) day.
}
} // namespace

bool IsLeapYear(int year) { return (year % 4 == 0) && ((year % 100 != 0) || (year % 400 == 0)); }

int DaysInAMonth(int year, int month)
{
    if (month < 1 || month > 12)
        return 0;
    return kMonthDays[IsLeapYear(year) ? 1 : 0][month - 1];
}

bool TryEncodeDate(int year, int month, int day, TDateTime& result)
{
    // DaysInAMonth is asked last, once the month is known to be valid. On failure result is left
    // untouched.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInAMonth(year, month))
        return false;
    result = static_cast<double>(DaysFromCivil(year, month, day) - DateDelta);
    return true;
}

bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& result)
{
    // Hour 24 is refused, so the result stays below 1 and cannot move a date it is added to.
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 ||
        msec > 999)
        return false;
    result = (hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + msec) / static_cast<double>(MSecsPerDay);
    return true;
}

TDateTime EncodeDate(int year, int month, int day)
{
    TDateTime r;
    if (!TryEncodeDate(year, month, day, r))
        throw EConvertError(QStringLiteral("Invalid argument to date encode"));
    return r;
}

TDateTime EncodeTime(int hour, int minute, int second, int msec)
{
    TDateTime r;
    if (!TryEncodeTime(hour, minute, second, msec, r))
        throw EConvertError(QStringLiteral("Invalid argument to time encode"));
    return r;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec)
{
    const TDateTime d = EncodeDate(year, month, day);
    const TDateTime t = EncodeTime(hour, minute, second, msec);
    // For 1899-12-29 06:00 d is -1 and t is 0.25, giving -1.25; adding would give -0.75, which
    // reads as 18:00 on 1899-12-30.
    return d >= 0 ? d + t : d - t;
}

TDecodedDateTime DecodeDateTime(TDateTime value)
{
    qint64 day, ms;
    SplitValue(value, day, ms);
    TDecodedDateTime r;
    CivilFromDays(day + DateDelta, r.Year, r.Month, r.Day);
    r.Hour = static_cast<int>(ms / MSecsPerHour);
    r.Minute = static_cast<int>((ms / MSecsPerMinute) % 60);
    r.Second = static_cast<int>((ms / 1000) % 60);
    r.MSec = static_cast<int>(ms % 1000);
    // 0001-01-01 was a Monday; DateDelta-relative day 0 (1899-12-30) was a Saturday.
    r.DayOfWeek = static_cast<int>(((day + DateDelta) % 7 + 7) % 7) + 1;
    return r;
}

void DecodeDate(TDateTime value, int& year, int& month, int& day)
{
    const TDecodedDateTime d = DecodeDateTime(value);
    year = d.Year;
    month = d.Month;
    day = d.Day;
}

void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& msec)
{
    const TDecodedDateTime d = DecodeDateTime(value);
    hour = d.Hour;
    minute = d.Minute;
    second = d.Second;
    msec = d.MSec;
}

int YearOf(TDateTime value) { return DecodeDateTime(value).Year; }
int MonthOf(TDateTime value) { return DecodeDateTime(value).Month; }
int DayOf(TDateTime value) { return DecodeDateTime(value).Day; }
int DayOfWeek(TDateTime value) { return DecodeDateTime(value).DayOfWeek; }

TDateTime DateOf(TDateTime value)
{
    qint64 day, ms;
    SplitValue(value, day, ms);
    return static_cast<double>(day);
}

TDateTime TimeOf(TDateTime value)
{
    return static_cast<double>(TimeOfDayMSecs(value)) / static_cast<double>(MSecsPerDay);
}

TDateTime IncMonth(TDateTime value, int months)
{
    TDecodedDateTime d = DecodeDateTime(value);
    // Months are counted from year 0, so a step across a year end needs no special case. January
    // 2023 plus one is 24277, which splits into year 2023 and month index 1.
    qint64 total = static_cast<qint64>(d.Year) * 12 + (d.Month - 1) + months;
    int year = static_cast<int>(total / 12);
    int month = static_cast<int>(total % 12) + 1;
    // Integer division truncates towards zero, so a negative total is floored by hand to keep the
    // month in 1 to 12. EncodeDate then raises, as the year is below 1.
    if (total < 0) {
        year = static_cast<int>((total - 11) / 12);
        month = static_cast<int>(total - static_cast<qint64>(year) * 12) + 1;
    }
    // 31 January 2023 plus one month becomes 28 February.
    const int day = std::min(d.Day, DaysInAMonth(year, month));
    const TDateTime date = EncodeDate(year, month, day);
    const TDateTime time = std::fabs(value - std::trunc(value));
    return date >= 0 ? date + time : date - time;
}

TDateTime IncYear(TDateTime value, int years) { return IncMonth(value, years * 12); }

qint64 DateTimeToMSecs(TDateTime value)
{
    qint64 day, ms;
    SplitValue(value, day, ms);
    // Here the time is added for negative days as well, which makes the scale linear: -1.25 gives
    // -86400000 + 21600000 = -64800000.
    return day * MSecsPerDay + ms;
}

TDateTime MSecsToDateTime(qint64 msecs)
{
    qint64 day = msecs / MSecsPerDay;
    qint64 ms = msecs % MSecsPerDay;
    // The remainder takes the sign of msecs, so it is moved into the day before. For -64800000
    // that gives day -1 and 21600000 ms, which the last line joins to -1.25.
    if (ms < 0) {
        ms += MSecsPerDay;
        --day;
    }
    const double time = static_cast<double>(ms) / static_cast<double>(MSecsPerDay);
    return day >= 0 ? static_cast<double>(day) + time : static_cast<double>(day) - time;
}

qint32 TimeOfDayMSecs(TDateTime value)
{
    qint64 day, ms;
    SplitValue(value, day, ms);
    return static_cast<qint32>(ms);
}

qint64 DayNumber(TDateTime value)
{
    qint64 day, ms;
    SplitValue(value, day, ms);
    return day;
}

// Subtracting the raw doubles would go wrong when one of them has a negative day, so both are
// first put on the linear scale.
qint64 DurationMSecs(TDateTime from, TDateTime to) { return DateTimeToMSecs(to) - DateTimeToMSecs(from); }

TDateTime Now()
{
    // The clock is read once, so the date and the time belong to the same moment even at midnight.
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    return EncodeDate(d.year(), d.month(), d.day()) + EncodeTime(t.hour(), t.minute(), t.second(), t.msec());
}

TDateTime Date() { return std::trunc(Now()); }

QDate DateTimeToQDate(TDateTime value)
{
    int year, month, day;
    DecodeDate(value, year, month, day);
    return QDate(year, month, day);
}

TDateTime QDateToDateTime(const QDate& date)
{
    // An invalid QDate has year 0, so EncodeDate raises EConvertError for it.
    return EncodeDate(date.year(), date.month(), date.day());
}
