/*
 * Declares the settings data, a read view, an editable view and the container that ties them
 * together. The data object owns the fields, the exposure list and the notifier, and both views
 * reach it through FData, so a change made through one view is seen by the others on the same
 * data. Setters go through SetInEdit, and EndEdit of the editable view tells the notifier's
 * listeners. Callers that change several settings can put BeginUpdates and EndUpdates around them
 * to have the messages gathered.
 */
#pragma once
// The interpretation settings of a record: how its readings are to be analysed, which interpretation
// steps run with which parameters, and which work exposures take part. They are not items of a list:
// the editable view announces every closed edit bracket itself through the data's notifier.

#include "SerixConstants.h"
#include "vornlists.h"
#include "vorntypes.h"
#include "workexposures.h"

#include <QString>
#include <memory>

class IProcessUserMessage;
class TXmlNode;

// The shared data behind the views. Its fields are public and writing one directly tells nobody,
// so changes that listeners must hear of belong in the setters of TInterpretation.
class TInterpretationBase : public TVornBaseListObject
{
    SX_VORN_CLASS(TInterpretationBase)
public:
    TInterpretationBase();
    ~TInterpretationBase() override;
    // The notifier's address is registered with this object's own exposure list, so a member-wise
    // copy would make no sense. Settings move between objects through the views' Assign.
    TInterpretationBase(const TInterpretationBase&) = delete;
    TInterpretationBase& operator=(const TInterpretationBase&) = delete;

    // Listeners are attached here and not to a view, so they outlive any single view. The exposure
    // list calls this object too, which is why the destructor unregisters it before freeing the
    // notifier.
    std::unique_ptr<TNotifier> FNotifier;
    // Fresh data starts as not sure, which is not the recommended value; SetRecommended makes it
    // T3SYes.
    T3S FLinear = T3SNotSure;
    bool FDayInterpretation = false;
    bool FExcludeMarkedRanges = false;
    bool FExcludeMarkedReadings = false;
    bool FTwoFiveTwo = false;
    // Also decides how the random error values are formatted in the summary text.
    TReadingType FReadingType = rtPEF;
    bool FWakeBed = false;
    bool FExcludeDaysWithFewReadings = false;
    // As with the other fields ending in At, this is the parameter of the switch above it. It
    // keeps its value while the switch is off, so test the switch before using it.
    qint32 FExcludeDaysWithFewReadingsAt = 0;
    bool FCurbLongRest = false;
    qint32 FCurbLongRestAt = 0;
    bool FCurbLongWork = false;
    qint32 FCurbLongWorkAt = 0;
    bool FCurbLongDayShifts = false;
    qint32 FCurbLongDayShiftsAt = 0;
    bool FCurbLongAfternoonShifts = false;
    qint32 FCurbLongAfternoonShiftsAt = 0;
    bool FCurbLongNightShifts = false;
    qint32 FCurbLongNightShiftsAt = 0;
    bool FLeftCurbLongRest = false;
    qint32 FLeftCurbLongRestAt = 0;
    bool FLeftCurbLongWork = false;
    qint32 FLeftCurbLongWorkAt = 0;
    bool FCurbWorkDays = false;
    qint32 FCurbWorkDaysAt = 0;
    bool FCurbRestDays = false;
    qint32 FCurbRestDaysAt = 0;
    bool FCurbReadings = false;
    qint32 FCurbReadingsAt = 0;
    bool FLeftTrimLongOffs = false;
    qint32 FLeftTrimLongOffsAt = 0;
    // Has no switch of its own; the summary shows it only together with FLeftTrimLongOffs.
    qint32 FLongOffLength = 0;
    bool FRandomErrorAbsolute = false;
    // Held as a distance below zero: the summary text puts the minus sign in front of it.
    float FRandomErrorAbsoluteLowerRange = 0;
    float FRandomErrorAbsoluteUpperRange = 0;
    float FRandomErrorAbsoluteSteps = 0;
    // Empty means that no measure is required; anything in it makes the settings count as
    // research.
    TReadingTypes FMustHaveMeasures;
    // Created in the constructor and kept for the object's whole life; copying and reading change
    // the list's entries and not the list itself.
    std::unique_ptr<TWorkExposureListContainer> FWorkExposures;
};

// A switch with its parameter: Get<Name> and Get<Name>At.
#define SX_INTERPRETATION_GETTERS(Name)                                                                      \
    bool Get##Name() const                                                                                   \
    {                                                                                                        \
        return FData->F##Name;                                                                               \
    }                                                                                                        \
    qint32 Get##Name##At() const                                                                             \
    {                                                                                                        \
        return FData->F##Name##At;                                                                           \
    }

// Gives the getters, comparisons and output. FData is not const here, so Assign can write the data
// although this is the read view.
class TInterpretationReadOnly : public TVornAccessListObjectOf<TInterpretationBase>
{
    SX_VORN_CLASS(TInterpretationReadOnly)
public:
    using TVornAccessListObjectOf::TVornAccessListObjectOf;

    T3S GetLinear() const { return FData->FLinear; }
    bool GetDayInterpretation() const { return FData->FDayInterpretation; }
    bool GetExcludeMarkedRanges() const { return FData->FExcludeMarkedRanges; }
    bool GetExcludeMarkedReadings() const { return FData->FExcludeMarkedReadings; }
    bool GetTwoFiveTwo() const { return FData->FTwoFiveTwo; }
    TReadingType GetReadingType() const { return FData->FReadingType; }
    bool GetWakeBed() const { return FData->FWakeBed; }
    // Each of these lines makes two getters, here GetExcludeDaysWithFewReadings and
    // GetExcludeDaysWithFewReadingsAt. The names are pasted onto F, so the data must have both
    // fields spelled exactly so.
    SX_INTERPRETATION_GETTERS(ExcludeDaysWithFewReadings)
    SX_INTERPRETATION_GETTERS(CurbLongRest)
    SX_INTERPRETATION_GETTERS(CurbLongWork)
    SX_INTERPRETATION_GETTERS(CurbLongDayShifts)
    SX_INTERPRETATION_GETTERS(CurbLongAfternoonShifts)
    SX_INTERPRETATION_GETTERS(CurbLongNightShifts)
    SX_INTERPRETATION_GETTERS(LeftCurbLongRest)
    SX_INTERPRETATION_GETTERS(LeftCurbLongWork)
    SX_INTERPRETATION_GETTERS(CurbWorkDays)
    SX_INTERPRETATION_GETTERS(CurbRestDays)
    SX_INTERPRETATION_GETTERS(CurbReadings)
    SX_INTERPRETATION_GETTERS(LeftTrimLongOffs)
    qint32 GetLongOffLength() const { return FData->FLongOffLength; }
    bool GetRandomErrorAbsolute() const { return FData->FRandomErrorAbsolute; }
    float GetRandomErrorAbsoluteLowerRange() const { return FData->FRandomErrorAbsoluteLowerRange; }
    float GetRandomErrorAbsoluteUpperRange() const { return FData->FRandomErrorAbsoluteUpperRange; }
    float GetRandomErrorAbsoluteSteps() const { return FData->FRandomErrorAbsoluteSteps; }
    TReadingTypes GetMustHaveMeasures() const { return FData->FMustHaveMeasures; }
    // Returns the list owned by the data, so the pointer must not be kept longer than the data
    // object.
    TWorkExposureListReadOnly* GetWorkExposures() const { return FData->FWorkExposures->GetListReadOnly(); }

    // Copies every field of the other, the work exposures by the list's assign; no bracket.
    void Assign(const TVornAccessListObject& source) override;
    // Tests whether every setting and every exposure agrees; listeners are not part of the
    // comparison.
    bool SameAs(const TInterpretationReadOnly& other) const;
    bool IsAsRecommended() const;
    bool IsAsRecommendedForBasicMode() const;
    // True when a research switch is on or a measure is required; 252 alone does not make it true.
    bool IsResearchInterpretation() const;
    QString GetSummaryText() const;
    // Appends "interpretation" with the settings a record file keeps.
    void WriteToXML(TXmlNode& parent) const;
};

#undef SX_INTERPRETATION_GETTERS

// A switch with its parameter: Set<Name> and Set<Name>At.
#define SX_INTERPRETATION_SETTERS(Name)                                                                      \
    void Set##Name(bool value)                                                                               \
    {                                                                                                        \
        SetInEdit(FData->F##Name, value);                                                                    \
    }                                                                                                        \
    void Set##Name##At(qint32 value)                                                                         \
    {                                                                                                        \
        SetInEdit(FData->F##Name##At, value);                                                                \
    }

// Adds setters and change messages to the read view. Its own Assign takes another view and
// announces the copy, while the inherited one copies silently.
class TInterpretation : public TInterpretationReadOnly
{
    SX_VORN_CLASS(TInterpretation)
public:
    using TInterpretationReadOnly::TInterpretationReadOnly;

    // The inherited bracket, then code 1 from the data's notifier.
    void EndEdit() override;

    // The listener is stored with the data, so it can be registered through one view and
    // unregistered through another view of the same data.
    int RegisterClient(const TListChangeEvent& event) { return FData->FNotifier->RegisterClient(event); }
    void UnregisterClient(const TListChangeEvent& event) { FData->FNotifier->UnregisterClient(event); }
    // Needs a matching EndUpdates, also when the work between them throws; the copying methods use
    // RunThenClose for this.
    void BeginUpdates() { FData->FNotifier->BeginUpdates(); }
    void EndUpdates() { FData->FNotifier->EndUpdates(); }
    TNotifier* GetNotifier() const { return FData->FNotifier.get(); }

    // Each does nothing when the value is the one held; otherwise one bracket, which announces code 1.
    void SetLinear(T3S value) { SetInEdit(FData->FLinear, value); }
    void SetDayInterpretation(bool value) { SetInEdit(FData->FDayInterpretation, value); }
    void SetExcludeMarkedRanges(bool value) { SetInEdit(FData->FExcludeMarkedRanges, value); }
    void SetExcludeMarkedReadings(bool value) { SetInEdit(FData->FExcludeMarkedReadings, value); }
    void SetTwoFiveTwo(bool value) { SetInEdit(FData->FTwoFiveTwo, value); }
    void SetReadingType(TReadingType value) { SetInEdit(FData->FReadingType, value); }
    void SetWakeBed(bool value) { SetInEdit(FData->FWakeBed, value); }
    // Makes two setters, each with an edit of its own, so changing a switch and its parameter
    // gives two messages unless BeginUpdates is in force.
    SX_INTERPRETATION_SETTERS(ExcludeDaysWithFewReadings)
    SX_INTERPRETATION_SETTERS(CurbLongRest)
    SX_INTERPRETATION_SETTERS(CurbLongWork)
    SX_INTERPRETATION_SETTERS(CurbLongDayShifts)
    SX_INTERPRETATION_SETTERS(CurbLongAfternoonShifts)
    SX_INTERPRETATION_SETTERS(CurbLongNightShifts)
    SX_INTERPRETATION_SETTERS(LeftCurbLongRest)
    SX_INTERPRETATION_SETTERS(LeftCurbLongWork)
    SX_INTERPRETATION_SETTERS(CurbWorkDays)
    SX_INTERPRETATION_SETTERS(CurbRestDays)
    SX_INTERPRETATION_SETTERS(CurbReadings)
    SX_INTERPRETATION_SETTERS(LeftTrimLongOffs)
    void SetLongOffLength(qint32 value) { SetInEdit(FData->FLongOffLength, value); }
    void SetRandomErrorAbsolute(bool value) { SetInEdit(FData->FRandomErrorAbsolute, value); }
    void SetRandomErrorAbsoluteLowerRange(float value)
    {
        SetInEdit(FData->FRandomErrorAbsoluteLowerRange, value);
    }
    void SetRandomErrorAbsoluteUpperRange(float value)
    {
        SetInEdit(FData->FRandomErrorAbsoluteUpperRange, value);
    }
    void SetRandomErrorAbsoluteSteps(float value) { SetInEdit(FData->FRandomErrorAbsoluteSteps, value); }
    void SetMustHaveMeasures(TReadingTypes value) { SetInEdit(FData->FMustHaveMeasures, value); }

    // Hides the read view's getter of the same name and returns the editable list. Changes made to
    // it reach this object's listeners with the list's own codes, without a bracket here.
    TWorkExposureList* GetWorkExposures() const { return FData->FWorkExposures->GetList(); }
    TWorkExposureListContainer* GetWorkExposureListContainer() const { return FData->FWorkExposures.get(); }

    // Copies everything and announces a single code 4.
    void Assign(const TInterpretationReadOnly& other);
    // Copies every setting but the exposures; each own exposure takes the included flag of the other's
    // exposure of the same name. One code 4.
    void AssignKeepingExposures(const TInterpretationReadOnly& other);
    // Switches linear, day interpretation and both marked exclusions on and the filters off; the
    // exposures keep their flags.
    void SetRecommended();
    // Switches day interpretation, the marked exclusions and the filters off, and includes every
    // exposure.
    void SetNoInterpretation();
    // Reads an "interpretation" element into settings that already hold values.
    void ReadFromXML(const TXmlNode& node, IProcessUserMessage& processor);

private:
    // Defined in the source file and private, so it can only be used by the methods written there.
    template <class F> void InBracket(F&& step);
};

#undef SX_INTERPRETATION_SETTERS

class TInterpretationContainer
    : public TVornContainerListObjectOf<TInterpretationBase, TInterpretationReadOnly, TInterpretation>
{
    SX_VORN_CLASS(TInterpretationContainer)
public:
    // Hands a newly made data object to the base, so settings start with the field defaults above
    // and not with the recommended values.
    TInterpretationContainer();
    TInterpretation* GetInterpretation() const { return GetEditable(); }
};
