#pragma once
// Number and date formatting with the original's rules, never the system locale: "." as the
// decimal separator, halves of the last shown digit rounded away from zero, English names.

#include "sxdatetime.h"

#include <QString>
#include <initializer_list>

// One argument of Format: an integer, a floating-point value or a text.
class TVarRec {
public:
    enum class Kind { Integer, Float, String };
    TVarRec(int v) : FKind(Kind::Integer), FInt(v) {}
    TVarRec(unsigned v) : FKind(Kind::Integer), FInt(v) {}
    TVarRec(long v) : FKind(Kind::Integer), FInt(v) {}
    TVarRec(long long v) : FKind(Kind::Integer), FInt(v) {}
    TVarRec(unsigned long v) : FKind(Kind::Integer), FInt(static_cast<qint64>(v)) {}
    TVarRec(float v) : FKind(Kind::Float), FFloat(v) {}
    TVarRec(double v) : FKind(Kind::Float), FFloat(v) {}
    TVarRec(long double v) : FKind(Kind::Float), FFloat(v) {}
    TVarRec(const QString& v) : FKind(Kind::String), FString(v) {}
    TVarRec(const char* v) : FKind(Kind::String), FString(QString::fromUtf8(v)) {}
    TVarRec(QChar v) : FKind(Kind::String), FString(v) {}

    Kind GetKind() const { return FKind; }
    qint64 AsInteger() const { return FInt; }
    long double AsFloat() const { return FFloat; }
    const QString& AsString() const { return FString; }

private:
    Kind FKind;
    qint64 FInt = 0;
    long double FFloat = 0;
    QString FString;
};

// %[index:][-][width][.prec]type with types d u e f g n s x, "%%" and a final lone "%" a per-cent sign;
// raises EConvertError "Format '...' invalid or incompatible with argument" on a mismatch.
QString Format(const QString& format, std::initializer_list<TVarRec> args);

// The original's FormatFloat pictures: 0 # . , E+ E- e+ e- 'quoted' "quoted" and ; sections.
QString FormatFloat(const QString& format, long double value);
QString IntToHexText(qint64 value, int digits);

enum class TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber };
QString FloatToStrF(long double value, TFloatFormat format, int precision, int digits);
// General form with `precision` significant digits and at least `expDigits` exponent digits.
QString FloatToStrGeneral(long double value, int precision, int expDigits);
// What writing a real number to a text file without width or precision gives: a blank or "-", one
// digit, ".", fourteen decimals, "E", the exponent's sign and four digits (" 4.56250000000000E+0002").
// Not-a-number and the infinities, which have no digits, are written " NAN", " +INF" and " -INF".
QString DefaultRealText(long double value);

// Module settings of the original's formatter (start-up sets ShortDateFormat to "dd/mm/yyyy").
struct TFormatSettings {
    QString ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    QString LongDateFormat = QStringLiteral("dd mmmm yyyy");
    QString ShortTimeFormat = QStringLiteral("hh:nn");
    QString LongTimeFormat = QStringLiteral("hh:nn:ss");
    QChar DateSeparator = QLatin1Char('/');
    QChar TimeSeparator = QLatin1Char(':');
    QString TimeAMString = QStringLiteral("AM");
    QString TimePMString = QStringLiteral("PM");
};
TFormatSettings& FormatSettings();

QString FormatDateTime(const QString& format, TDateTime value);
// Short date and long time; the time is left out at exactly midnight.
QString DateTimeToStr(TDateTime value);
QString DateToStr(TDateTime value);
QString TimeToStr(TDateTime value);

QString ShortMonthName(int month); // 1..12
QString LongMonthName(int month);
QString ShortDayName(int dayOfWeek); // 1 Sunday .. 7
QString LongDayName(int dayOfWeek);
