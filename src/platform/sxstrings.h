#pragma once
// String routines with the original run time's rules: Trim removes characters <= U+0020 only,
// UpperCase/LowerCase/CompareText fold A-Z only, positions count from 1.

#include <QString>
#include <QStringList>

QString Trim(const QString& s);
QString TrimLeft(const QString& s);
QString TrimRight(const QString& s);

QString UpperCase(const QString& s); // A-Z only
QString LowerCase(const QString& s);
int CompareStr(const QString& a, const QString& b);  // case-sensitive, by code unit
int CompareText(const QString& a, const QString& b); // A-Z folded, by code unit
bool SameText(const QString& a, const QString& b);
// Case-insensitive by Unicode case folding (the original's locale-aware comparison, without a locale).
int AnsiCompareText(const QString& a, const QString& b);
bool AnsiSameText(const QString& a, const QString& b);

// 1-based: 0 when not found.
int Pos(const QString& sub, const QString& s);
int PosEx(const QString& sub, const QString& s, int offset = 1);
// 1-based copy; clamps like the original (index below 1 counts from 1, count beyond the end stops there).
QString Copy(const QString& s, int index, int count);
QString StringOfChar(QChar c, int count);
QString QuotedStr(const QString& s);

QString IntToStr(qint64 value);
QString IntToHex(qint64 value, int digits);
// Decimal integers with an optional sign; leading blanks allowed. Raise EConvertError
// "'x' is not a valid integer value".
qint32 StrToInt(const QString& s);
qint64 StrToInt64(const QString& s);
qint32 StrToIntDef(const QString& s, qint32 def);
bool TryStrToInt(const QString& s, qint32& value);
bool TryStrToInt64(const QString& s, qint64& value);

// Decimal numbers only ("." as the separator, optional exponent); no "nan", "inf" or hex forms.
// Raise EConvertError "'x' is not a valid floating point value".
long double StrToFloat(const QString& s);
long double StrToFloatDef(const QString& s, long double def);
bool TryStrToFloat(const QString& s, long double& value);
bool TryStrToFloat(const QString& s, double& value);
// The general form with 15 significant digits, as the original's FloatToStr.
QString FloatToStr(long double value);

QString BoolToStr(bool value, bool useTexts = false);
// "True" or "False" in any case, or a number where 0 is false; anything else raises EConvertError
// "'x' is not a valid boolean value".
bool StrToBool(const QString& s);
bool TryStrToBool(const QString& s, bool& value);

// A text of the program as a window shows it: CR LF, a lone CR and LF each become one LF, since the
// widgets break lines only at LF. Everything else is left as it is. Keep the text itself for storing,
// comparing, writing and logging; convert only where it is shown.
QString ShownText(const QString& text);
