/*
 * Callers choose with flags which units or date parts appear, and supply the formats in which
 * months and years are written.
 */
#pragma once
// Durations and date ranges in English words, and small date tests.

#include "sxdatetime.h"

#include <QString>

QString TimeSpanToWords(TDateTime duration, bool years, bool months, bool days, bool hours, bool minutes,
                        bool seconds, bool milliseconds);
QString DateRangeToWords(TDateTime start, TDateTime end, bool alwaysShowMonth, bool alwaysShowYear,
                         const QString& monthFormat, const QString& yearFormat);
// Gives the same words as a range that starts and ends on this date.
QString DateToWords(TDateTime date, bool showMonth, bool showYear, const QString& monthFormat,
                    const QString& yearFormat);
QString DayWithOrdinalSuffix(int day);

// Both limits belong to the range; if low is above high, no value is inside.
bool IsInRange(TDateTime value, TDateTime low, TDateTime high);
bool IntervalsOverlap(TDateTime start1, TDateTime end1, TDateTime start2, TDateTime end2);

// Accepts 100 to 9999.
bool IsValidYear(int value);
bool IsValidMonth(int value);
bool IsValidDay(int value);
bool IsValidHour(int value);
bool IsValidMinute(int value);
bool IsValidSecond(int value);

int HourOfDayRounded(TDateTime value);
int HourNumber(TDateTime value);
