#pragma once
// The interpretation steps that change which pseudo days the analysis sees: the days rebuilt from
// waking to going to bed, and the removal of days with few readings, of the start of long offs and of
// the days beyond a curb on long stretches of work or rest.

#include "uPartialInterpretation.h"
#include "udaysteps.h"
#include "ukestininterpretation.h"

#include <memory>

// Each day runs from a Wake Up to the next Go To Bed; items outside such spans are left out.
class TWakeBedInterpretation : public TPartialInterpretation
{
public:
    QString ClassName() const override { return QStringLiteral("TWakeBedInterpretation"); }
    // Raises EInterpretationError when the events are out of order.
    void Manipulate() override;
};

class TExcludeDaysWithFewReadingsInterpretation : public TPartialInterpretation
{
public:
    QString ClassName() const override { return QStringLiteral("TExcludeDaysWithFewReadingsInterpretation"); }
    void SetThreshold(qint32 value) { FThreshold = value; }
    void Manipulate() override;

private:
    qint32 FThreshold = 0;
};

class TLeftTrimLongOffInterpretation : public TPartialInterpretation
{
public:
    QString ClassName() const override { return QStringLiteral("TLeftTrimLongOffInterpretation"); }
    void SetParameters(qint32 longOffLength, qint32 daysTrimmed)
    {
        FLongOffLength = longOffLength;
        FDaysTrimmed = daysTrimmed;
    }
    void Manipulate() override;

private:
    qint32 FLongOffLength = 0;
    qint32 FDaysTrimmed = 0;
};

// The curbs: days that pass a test are removed by a direction and a limit in days.
class TCurbDaysInterpretation : public TPartialInterpretation
{
public:
    void SetLimit(qint32 value) { FLimit = value; }
    qint32 GetLimit() const { return FLimit; }
    void Manipulate() override;

protected:
    TCurbDaysInterpretation(TDayCurbTest test, TDayCurbDirection direction)
        : FTest(test), FDirection(direction)
    {
    }

private:
    TDayCurbTest FTest;
    TDayCurbDirection FDirection;
    qint32 FLimit = 0;
};

#define SX_DAY_CURB(Name, Test, Direction)                                                                   \
    class Name : public TCurbDaysInterpretation                                                              \
    {                                                                                                        \
    public:                                                                                                  \
        Name() : TCurbDaysInterpretation(Test, Direction) {}                                                 \
        QString ClassName() const override { return QStringLiteral(#Name); }                                 \
    };

SX_DAY_CURB(TCurbLongRestInterpretation, ctRest, cdForward)
SX_DAY_CURB(TCurbLongWorkInterpretation, ctWork, cdForward)
SX_DAY_CURB(TCurbLongDayShiftsInterpretation, ctDayShift, cdForward)
SX_DAY_CURB(TCurbLongAfternoonShiftsInterpretation, ctAfternoonShift, cdForward)
SX_DAY_CURB(TCurbLongNightShiftsInterpretation, ctNightShift, cdForward)
SX_DAY_CURB(TLeftCurbLongRestInterpretation, ctRest, cdBackward)
SX_DAY_CURB(TLeftCurbLongWorkInterpretation, ctWork, cdBackward)
SX_DAY_CURB(TCurbWorkDaysInterpretation, ctWork, cdWhole)
SX_DAY_CURB(TCurbRestDaysInterpretation, ctRest, cdWhole)
#undef SX_DAY_CURB

// The days replaced by the periods between wakings that the diary's event patterns give.
class TDayInterpretation : public TPartialInterpretation
{
public:
    QString ClassName() const override { return QStringLiteral("TDayInterpretation"); }
    // Raises EInterpretationError when the events are out of order (the output then holds copies of
    // the input). When a waking reading could not be created, the input is passed through.
    void Manipulate() override;
    // A waking reading could not be created in the last run, so the input was passed through.
    bool GetDidNotInterpret() const override { return FKestin && FKestin->GetDidNotInterpret(); }
    // None before the first run.
    TKestinInterpretation* GetKestinInterpretation() const { return FKestin.get(); }

private:
    std::unique_ptr<TKestinInterpretation> FKestin;
};
