#pragma once
// The interpreter: turns a serial record and a set of interpretation settings into the final list of
// pseudo days, through eighteen interpretation steps in a fixed order.

#include "SerixComment.h"
#include "SerixConstants.h"
#include "interpretation.h"
#include "uDayInterpretations.h"
#include "uPartialInterpretation.h"
#include "uReadingInterpretations.h"
#include "uspirometrytimeline.h"

#include <QString>
#include <array>
#include <memory>

class IProcessUserMessage;
class TSpirometryRecordReadOnly;

// What the interpreter reads of a record: its timeline, its comments and, from its header, the meter
// and the predicted value and normal limits of a reading type.
class IInterpretedRecord
{
public:
    virtual ~IInterpretedRecord() = default;
    virtual const TSpirometryListReadOnly& GetTimelineItems() const = 0;
    virtual const TSerixCommentListReadOnly& GetCommentItems() const = 0;
    virtual TMeterType GetMeterType() const = 0;
    virtual T3S GetMeterLinearity() const { return MeterTypeLinearity(GetMeterType()); }
    virtual Single GetPredictedValue(TReadingType type) const = 0;
    virtual Single GetLowerLimit(TReadingType type) const = 0;
    virtual Single GetUpperLimit(TReadingType type) const = 0;
};

// A serial record as the interpreter reads it: the header's meter and its predicted value and normal
// limits (0 in Basic mode) for a reading type. The record must outlive this view.
class TInterpretedSerialRecord : public IInterpretedRecord
{
public:
    explicit TInterpretedSerialRecord(const TSpirometryRecordReadOnly& record) : FRecord(record) {}
    const TSpirometryListReadOnly& GetTimelineItems() const override;
    const TSerixCommentListReadOnly& GetCommentItems() const override;
    TMeterType GetMeterType() const override;
    T3S GetMeterLinearity() const override;
    Single GetPredictedValue(TReadingType type) const override;
    Single GetLowerLimit(TReadingType type) const override;
    Single GetUpperLimit(TReadingType type) const override;

private:
    const TSpirometryRecordReadOnly& FRecord;
};

// Bit 0: the readings may be shown as the meter recorded them; bit 1: they may be shown linear.
using TLinearisationOptions = quint8;
enum : TLinearisationOptions { loNonLinear = 1, loLinear = 2 };

// The interpreter's steps in their order (1 to 18).
enum TInterpretationStep : int {
    isRandomErrorAbsolute = 1,
    isLinearise,
    isMustHaveMeasures,
    isWakeBed,
    isExcludeDaysWithFewReadings,
    isLeftTrimLongOff,
    isCurbLongRest,
    isCurbLongWork,
    isCurbLongDayShifts,
    isCurbLongAfternoonShifts,
    isCurbLongNightShifts,
    isLeftCurbLongRest,
    isLeftCurbLongWork,
    isCurbWorkDays,
    isCurbRestDays,
    isCurbReadings,
    isDayInterpretation,
    isTwoFiveTwo
};
inline constexpr int InterpretationStepCount = 18;

// Days further apart than this are refused: a mistyped year would otherwise make millions of days.
inline constexpr qint64 MaximumRecordSpanDays = 36600;

class TInterpreter
{
public:
    TInterpreter();
    ~TInterpreter();
    TInterpreter(const TInterpreter&) = delete;
    TInterpreter& operator=(const TInterpreter&) = delete;

    // The settings become a copy of the given ones, fitted to the record.
    void SetInterpretation(const TInterpretationReadOnly& settings, const IInterpretedRecord& record);
    TLinearisationOptions GetLinearisationOptions(const IInterpretedRecord& record) const;
    // The same for a serial record.
    void SetInterpretation(const TInterpretationReadOnly& settings, const TSpirometryRecordReadOnly& record);
    TLinearisationOptions GetLinearisationOptions(const TSpirometryRecordReadOnly& record) const;
    void Interpret(const TSpirometryRecordReadOnly& record, IProcessUserMessage* sink);
    void BuildPseudoDays(const TSpirometryRecordReadOnly& record);
    // Rebuilds the raw days and the result. A failing step is reported in the error text, switched off
    // in the interpreter's settings, and hands its input on unchanged; the other steps still run. An
    // error of the build leaves at once, the previous result kept.
    void Interpret(const IInterpretedRecord& record, IProcessUserMessage* sink);
    // Raises EInterpretationError for a record that spans more than 100 years; other errors (an item
    // before 1900, a work exposure index outside the list) are those of the lists.
    void BuildPseudoDays(const IInterpretedRecord& record);

    // Null before the first Interpret.
    TPseudoDayListReadOnly* GetPseudoDays() const { return FResult ? FResult->GetReadOnly() : nullptr; }
    TPseudoDayListReadOnly* GetRawDays() const { return FRawDays.GetReadOnly(); }
    TInterpretationReadOnly* GetInterpretationReadOnly() const { return FInterpretation.GetReadOnly(); }
    TInterpretation* GetInterpretation() const { return FInterpretation.GetInterpretation(); }
    const QString& GetErrorText() const { return FErrorText; }

    // The step at its place in the order (1 to 18).
    TPartialInterpretation* GetStep(int order) const;
    // Puts another step at a place in the order; the interpreter still decides from its settings
    // whether it runs, and what a failure switches off.
    void ReplaceStep(int order, std::unique_ptr<TPartialInterpretation> step);
    TRandomErrorAbsoluteInterpretation* GetRandomErrorStep() const;
    // The day interpretation of the last run of that step; none before it first ran.
    TKestinInterpretation* GetKestinInterpretation() const;

private:
    bool IsSwitchedOn(int order, const IInterpretedRecord& record) const;
    void SetParameters(int order, const IInterpretedRecord& record);
    void SwitchOff(int order, const IInterpretedRecord& record);

    TInterpretationContainer FInterpretation;
    std::array<std::unique_ptr<TPartialInterpretation>, InterpretationStepCount> FSteps;
    TPseudoDayListContainer FRawDays;
    std::unique_ptr<TPseudoDayListContainer> FResult;
    QString FErrorText;
};
