#pragma once
// The interpretation steps that change or remove the interpreted readings inside the pseudo days
// without changing the days themselves.

#include "SerixConstants.h"
#include "uPartialInterpretation.h"

#include <functional>

// Disturbs every interpreted reading by a random multiple of the step size, from -lower range to about
// +upper range; a research aid.
class TRandomErrorAbsoluteInterpretation : public TPartialInterpretation
{
public:
    // A uniform random integer in 0 .. n.
    using TRandomSource = std::function<qint32(qint32 n)>;

    QString ClassName() const override { return QStringLiteral("TRandomErrorAbsoluteInterpretation"); }
    void SetParameters(Single steps, Single upperRange, Single lowerRange);
    // Tests give a source of their own; without one, each run seeds a generator from the clock.
    void SetRandomSource(TRandomSource source) { FRandomSource = std::move(source); }
    // A step size of 0 fails in the division; a draw count that is negative or beyond an integer is
    // refused.
    void Manipulate() override;

private:
    Single FSteps = 0;
    Single FUpperRange = 0;
    Single FLowerRange = 0;
    TRandomSource FRandomSource;
};

// Converts the readings of a Mini-Wright Non Linear peak-flow meter to a linear scale.
class TLineariseInterpretation : public TPartialInterpretation
{
public:
    QString ClassName() const override { return QStringLiteral("TLineariseInterpretation"); }
    void SetMeterType(TMeterType value) { FMeterType = value; }
    bool GetLinearised() const { return FLinearised; }
    void PassThrough() override;
    void Manipulate() override;

private:
    TMeterType FMeterType = mtUnknown;
    bool FLinearised = false;
};

// Drops the interpreted readings whose source reading holds 0 for a required measure.
class TMustHaveMeasuresInterpretation : public TPartialInterpretation
{
public:
    QString ClassName() const override { return QStringLiteral("TMustHaveMeasuresInterpretation"); }
    void SetMeasures(TReadingTypes value) { FMeasures = value; }
    void Manipulate() override;

private:
    TReadingTypes FMeasures;
};

// Keeps at most `limit` readings a day, spread as evenly as possible over the day.
class TCurbReadingsInterpretation : public TPartialInterpretation
{
public:
    QString ClassName() const override { return QStringLiteral("TCurbReadingsInterpretation"); }
    void SetLimit(qint32 value) { FLimit = value; }
    // Raises EInterpretationError for a limit below 1, and for a day whose readings would have to be
    // curbed but all share one time.
    void Manipulate() override;

private:
    qint32 FLimit = 0;
};
