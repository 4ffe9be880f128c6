#pragma once
// The small answer types the record model stores, and their conversions to and from caller-given texts.

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Any byte value can be held; the conversions refuse the ones outside the named states.
enum T3S : quint8 { T3SNotSure = 0, T3SYes = 1, T3SNo = 2 };
enum T4S : quint8 { T4SNotSure = 0, T4SYes = 1, T4SNo = 2, T4SVarious = 3 };
enum TSex : quint8 { sexUnknown = 0, sexMale = 1, sexFemale = 2, sexVarious = 3 };

inline constexpr const char* SexNames[4] = {"Unknown", "Male", "Female", "Various"};

T3S BooleanToT3S(bool value);
bool T3SToBoolean(T3S value);
T3S CombineT3S(T3S a, T3S b);
QString T3SToText(T3S value, const QString& notSure, const QString& yes, const QString& no);
T3S TextToT3S(const QString& text, const QString& notSure, const QString& yes, const QString& no);
void AddStateNames(QStringList& list, const QString& s0, const QString& s1, const QString& s2,
                   const QString& s3 = QString());

QString T4SToText(T4S value, const QString& s0, const QString& s1, const QString& s2, const QString& s3);
T4S TextToT4S(const QString& text, const QString& s0, const QString& s1, const QString& s2,
              const QString& s3);

// The texts default to the unit's own names.
QString SexToText(TSex value, const QString& s0 = SexNames[0], const QString& s1 = SexNames[1],
                  const QString& s2 = SexNames[2], const QString& s3 = SexNames[3]);
TSex TextToSex(const QString& text, const QString& s0 = SexNames[0], const QString& s1 = SexNames[1],
               const QString& s2 = SexNames[2], const QString& s3 = SexNames[3]);
void AddSexNames(QStringList& list, bool includeVarious);
