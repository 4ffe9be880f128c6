#pragma once
// Date-time values as the original held them: days since 1899-12-30 00:00 as a double, the fraction
// being the time of day. A negative value's time is its fraction taken as an absolute value.

#include <QtGlobal>

class QDate;

using TDateTime = double;

constexpr qint64 MSecsPerDay = 86400000;
constexpr qint32 MSecsPerHour = 3600000;
constexpr qint32 MSecsPerMinute = 60000;
constexpr double HoursPerDay = 24.0;
constexpr double MinsPerDay = 1440.0;

struct TDecodedDateTime {
    int Year = 0, Month = 0, Day = 0;
    int Hour = 0, Minute = 0, Second = 0, MSec = 0;
    int DayOfWeek = 0; // 1 Sunday .. 7 Saturday
};

bool IsLeapYear(int year);
int DaysInAMonth(int year, int month);

// Raise EConvertError on an impossible date or time.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int msec);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec);
bool TryEncodeDate(int year, int month, int day, TDateTime& result);
bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& result);

// Decoding rounds the whole value to the millisecond first, so 23:59:59.9996 is the next day at
// 00:00:00.000.
TDecodedDateTime DecodeDateTime(TDateTime value);
void DecodeDate(TDateTime value, int& year, int& month, int& day);
void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& msec);

int YearOf(TDateTime value);
int MonthOf(TDateTime value);
int DayOf(TDateTime value);
// 1 Sunday .. 7 Saturday, as the original's DayOfWeek.
int DayOfWeek(TDateTime value);

// The calendar date (midnight) and the time of day of a value, after rounding to the millisecond.
TDateTime DateOf(TDateTime value);
TDateTime TimeOf(TDateTime value);

// For date pickers: the calendar date of a value, and a date as the value of its midnight.
QDate DateTimeToQDate(TDateTime value);
TDateTime QDateToDateTime(const QDate& date);

// Adds months, clamping the day to the last day of the target month; the time is kept.
TDateTime IncMonth(TDateTime value, int months = 1);
TDateTime IncYear(TDateTime value, int years = 1);

// Whole milliseconds. Compare times of day and durations with these, never as raw fractions.
qint64 DateTimeToMSecs(TDateTime value);      // since the epoch, calendar-linear
TDateTime MSecsToDateTime(qint64 msecs);      // inverse of DateTimeToMSecs
qint32 TimeOfDayMSecs(TDateTime value);       // 0 .. 86399999
qint64 DayNumber(TDateTime value);            // calendar day since the epoch (may be negative)
qint64 DurationMSecs(TDateTime from, TDateTime to);
constexpr qint32 HoursMinutesToMSecs(int hours, int minutes = 0)
{
    return hours * MSecsPerHour + minutes * MSecsPerMinute;
}

TDateTime Now();
TDateTime Date();
