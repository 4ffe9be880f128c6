#pragma once
// The texts of values in the record files and the other XML documents of the record model.

#include "sxdatetime.h"
#include "vorntypes.h"

#include <QString>

// At most 6 significant digits, "." as the separator, trailing zeros dropped, no digit before the
// point below 1 (".85"), "0" for zero, "-" before negatives; mantissa "E" exponent ("1E-3",
// "1.23457E8") when the magnitude, rounded to 6 digits, is below 0.01 or has more than 8 integer
// digits. A value that is not finite raises EInvalidOp.
QString XmlFloatToText(long double value);
// Decimal syntax only, "," read as "." and blanks around it allowed; no "nan", "inf" or hex forms,
// nothing beyond the range of a double. Anything else raises EConvertError
// "Cannot convert value to float".
long double XmlTextToFloat(const QString& text);

QString XmlIntegerToText(qint64 value);
// The platform's integer conversion (EConvertError "'x' is not a valid integer value").
qint32 XmlTextToInteger(const QString& text);

// "yyyy-mm-ddThh:nn:ss.zzzZ" of the stored local time (the "Z" is only a mark, nothing is converted
// to UTC), or "yyyy-mm-dd" when the time, rounded to the millisecond, is midnight.
QString XmlDateTimeToText(TDateTime value);
// By position: year 1-4, month 6-7, day 9-10 and, when the text is longer than 16 characters, hour
// 12-13, minute 15-16, second 18-19, millisecond 21-23 (second and millisecond 0 when they are not
// numbers); a shorter text gives midnight. Raises EConvertError when the other fields are not
// numbers or do not form a date and time.
TDateTime XmlTextToDateTime(const QString& text);

QString XmlBoolToText(bool value); // "true", "false"
// By the first character, upper-cased: "1", "T", "Y" true; "0", "F", "N" false; anything else
// (an empty text too) raises EConvertError "Cannot convert value to bool".
bool XmlTextToBool(const QString& text);

// Three- and four-state answers as "Not Sure", "Yes", "No" (and "Various"), compared exactly; another
// text, or a value outside the states, raises "Error in T3S value" / "Error in T4S value".
QString XmlT3SToText(T3S value);
T3S XmlTextToT3S(const QString& text);
QString XmlT4SToText(T4S value);
T4S XmlTextToT4S(const QString& text);
