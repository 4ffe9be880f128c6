/*
 * Turns the answer and sex enums into caller-given texts and back, combines two three-state
 * answers, and fills lists with state names. Reading a text back relies on position: the candidate
 * texts are passed in the enum's numeric order, and the index found is cast straight to the value.
 * Writing goes through a switch over the named states, and a byte outside them throws. A new state
 * therefore has to be added to the enum, the switch and the candidate list at the same position.
 */
#include "vorntypes.h"

#include "sxexceptions.h"

namespace
{
// The index of the first text equal to the given one (case-sensitive), or -1.
int IndexOfText(const QString& text, std::initializer_list<const QString*> texts)
{
    // When two candidates are equal the first wins: if the texts for 0 and 2 are the same, that
    // text reads back as 0.
    int i = 0;
    for (const QString* t : texts) {
        if (*t == text)
            return i;
        ++i;
    }
    return -1;
}
} // namespace

T3S BooleanToT3S(bool value)
{
    return value ? T3SYes : T3SNo;
}

bool T3SToBoolean(T3S value)
{
    // T3SNotSure falls into the default along with bytes outside the named states, so a caller
    // that may hold an unsure answer has to deal with it first.
    switch (value) {
    case T3SYes:
        return true;
    case T3SNo:
        return false;
    default:
        throw Exception(QStringLiteral("Cannot convert a value of \"Not Sure\" to a boolean value"));
    }
}

T3S CombineT3S(T3S a, T3S b)
{
    // No is tested first because it outweighs doubt: No with Not Sure gives No, while Yes with Not
    // Sure gives Not Sure.
    if (a == T3SNo || b == T3SNo)
        return T3SNo;
    if (a == T3SNotSure || b == T3SNotSure)
        return T3SNotSure;
    return T3SYes;
}

QString T3SToText(T3S value, const QString& notSure, const QString& yes, const QString& no)
{
    switch (value) {
    case T3SNotSure:
        return notSure;
    case T3SYes:
        return yes;
    case T3SNo:
        return no;
    }
    throw Exception(QStringLiteral("Error in T3S value"));
}

T3S TextToT3S(const QString& text, const QString& notSure, const QString& yes, const QString& no)
{
    // The order here must stay that of the T3S values: a text equal to no is found at index 2,
    // which is T3SNo.
    const int i = IndexOfText(text, {&notSure, &yes, &no});
    if (i < 0)
        throw Exception(QStringLiteral("Error in T3S value"));
    return static_cast<T3S>(i);
}

void AddStateNames(QStringList& list, const QString& s0, const QString& s1, const QString& s2,
                   const QString& s3)
{
    // Replaces what the list held, whereas AddSexNames appends. An empty s3 leaves a three-state
    // list.
    list.clear();
    list << s0 << s1 << s2;
    if (!s3.isEmpty())
        list << s3;
}

QString T4SToText(T4S value, const QString& s0, const QString& s1, const QString& s2, const QString& s3)
{
    switch (value) {
    case T4SNotSure:
        return s0;
    case T4SYes:
        return s1;
    case T4SNo:
        return s2;
    case T4SVarious:
        return s3;
    }
    throw Exception(QStringLiteral("Error in T4S value"));
}

T4S TextToT4S(const QString& text, const QString& s0, const QString& s1, const QString& s2, const QString& s3)
{
    const int i = IndexOfText(text, {&s0, &s1, &s2, &s3});
    if (i < 0)
        throw Exception(QStringLiteral("Error in T4S value"));
    return static_cast<T4S>(i);
}

QString SexToText(TSex value, const QString& s0, const QString& s1, const QString& s2, const QString& s3)
{
    switch (value) {
    case sexUnknown:
        return s0;
    case sexMale:
        return s1;
    case sexFemale:
        return s2;
    case sexVarious:
        return s3;
    }
    throw Exception(QStringLiteral("Error in TSex value"));
}

TSex TextToSex(const QString& text, const QString& s0, const QString& s1, const QString& s2,
               const QString& s3)
{
    const int i = IndexOfText(text, {&s0, &s1, &s2, &s3});
    if (i < 0)
        throw Exception(QStringLiteral("Error in TSex value"));
    return static_cast<TSex>(i);
}

void AddSexNames(QStringList& list, bool includeVarious)
{
    list << QString::fromLatin1(SexNames[0]) << QString::fromLatin1(SexNames[1])
         << QString::fromLatin1(SexNames[2]);
    if (includeVarious)
        list << QString::fromLatin1(SexNames[3]);
}
