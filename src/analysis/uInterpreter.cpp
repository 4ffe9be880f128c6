/*
 * Runs a record through a chain of steps, each of which reads the pseudo days that the one before
 * it hands on. BuildPseudoDays first splits the timeline into raw calendar days, leaving out what
 * the settings exclude. Interpret then gives each step its input, parameters and message sink, and
 * either runs it or lets it pass its input through. The last output and the record's comments go
 * into a new result. SetInterpretation has to come before Interpret for the settings to fit the
 * record, and a step that fails can alter those same settings through SwitchOff.
 */
#include "uInterpreter.h"

#include "Demographic.h"
#include "sdfexceptions.h"
#include "sxformat.h"
#include "sxstrings.h"
#include "u252Interpretation.h"
#include "uspirometryrecord.h"

#include <vector>

namespace
{

const QString RandomErrorPrefix =
    QStringLiteral("Error while adding a random absolute error to the readings: ");

// The steps whose own work is built elsewhere, by their place in the order.
const char* PendingStepClass(int order)
{
    return order == isTwoFiveTwo ? "T252Interpretation" : nullptr;
}

} // namespace

const TSpirometryListReadOnly& TInterpretedSerialRecord::GetTimelineItems() const
{
    return *FRecord.GetTimeline();
}

const TSerixCommentListReadOnly& TInterpretedSerialRecord::GetCommentItems() const
{
    return *FRecord.GetComments();
}

TMeterType TInterpretedSerialRecord::GetMeterType() const
{
    return FRecord.GetDemographic()->GetMeterType();
}

T3S TInterpretedSerialRecord::GetMeterLinearity() const
{
    return FRecord.GetDemographic()->GetMeterLinearity();
}

Single TInterpretedSerialRecord::GetPredictedValue(TReadingType type) const
{
    return FRecord.GetDemographic()->GetPredicted(type);
}

Single TInterpretedSerialRecord::GetLowerLimit(TReadingType type) const
{
    return FRecord.GetDemographic()->GetLowerRange(type);
}

Single TInterpretedSerialRecord::GetUpperLimit(TReadingType type) const
{
    return FRecord.GetDemographic()->GetUpperRange(type);
}

void TInterpreter::SetInterpretation(const TInterpretationReadOnly& settings,
                                     const TSpirometryRecordReadOnly& record)
{
    SetInterpretation(settings, TInterpretedSerialRecord(record));
}

TLinearisationOptions TInterpreter::GetLinearisationOptions(const TSpirometryRecordReadOnly& record) const
{
    return GetLinearisationOptions(TInterpretedSerialRecord(record));
}

void TInterpreter::Interpret(const TSpirometryRecordReadOnly& record, IProcessUserMessage* sink)
{
    Interpret(TInterpretedSerialRecord(record), sink);
}

void TInterpreter::BuildPseudoDays(const TSpirometryRecordReadOnly& record)
{
    BuildPseudoDays(TInterpretedSerialRecord(record));
}

// Fills the places by number, so the order of the cases has no effect: isCurbReadings stands
// fourth in the switch but is step 16 and runs after the curbs on days.
TInterpreter::TInterpreter()
{
    for (int order = 1; order <= InterpretationStepCount; ++order) {
        std::unique_ptr<TPartialInterpretation> step;
        switch (order) {
        case isRandomErrorAbsolute:
            step = std::make_unique<TRandomErrorAbsoluteInterpretation>();
            break;
        case isLinearise:
            step = std::make_unique<TLineariseInterpretation>();
            break;
        case isMustHaveMeasures:
            step = std::make_unique<TMustHaveMeasuresInterpretation>();
            break;
        case isCurbReadings:
            step = std::make_unique<TCurbReadingsInterpretation>();
            break;
        case isWakeBed:
            step = std::make_unique<TWakeBedInterpretation>();
            break;
        case isExcludeDaysWithFewReadings:
            step = std::make_unique<TExcludeDaysWithFewReadingsInterpretation>();
            break;
        case isLeftTrimLongOff:
            step = std::make_unique<TLeftTrimLongOffInterpretation>();
            break;
        case isCurbLongRest:
            step = std::make_unique<TCurbLongRestInterpretation>();
            break;
        case isCurbLongWork:
            step = std::make_unique<TCurbLongWorkInterpretation>();
            break;
        case isCurbLongDayShifts:
            step = std::make_unique<TCurbLongDayShiftsInterpretation>();
            break;
        case isCurbLongAfternoonShifts:
            step = std::make_unique<TCurbLongAfternoonShiftsInterpretation>();
            break;
        case isCurbLongNightShifts:
            step = std::make_unique<TCurbLongNightShiftsInterpretation>();
            break;
        case isLeftCurbLongRest:
            step = std::make_unique<TLeftCurbLongRestInterpretation>();
            break;
        case isLeftCurbLongWork:
            step = std::make_unique<TLeftCurbLongWorkInterpretation>();
            break;
        case isCurbWorkDays:
            step = std::make_unique<TCurbWorkDaysInterpretation>();
            break;
        case isCurbRestDays:
            step = std::make_unique<TCurbRestDaysInterpretation>();
            break;
        case isDayInterpretation:
            step = std::make_unique<TDayInterpretation>();
            break;
        case isTwoFiveTwo:
            step = std::make_unique<T252Interpretation>();
            break;
        default:
            step = std::make_unique<TPendingInterpretation>(QString::fromLatin1(PendingStepClass(order)));
            break;
        }
        // Orders count from 1 and the array from 0, so isWakeBed, order 4, goes to index 3.
        FSteps[order - 1] = std::move(step);
    }
}

TInterpreter::~TInterpreter() = default;

TPartialInterpretation* TInterpreter::GetStep(int order) const
{
    if (order < 1 || order > InterpretationStepCount)
        RaiseListIndexError(order);
    return FSteps[order - 1].get();
}

// Checks both arguments before the old step is destroyed, so a refused call leaves the chain as it
// was. A null step is refused because Interpret uses every place without testing it.
void TInterpreter::ReplaceStep(int order, std::unique_ptr<TPartialInterpretation> step)
{
    GetStep(order);
    if (!step)
        throw EInterpretationError(QStringLiteral("TInterpreter.ReplaceStep: no step for place ") +
                                   IntToStr(order));
    FSteps[order - 1] = std::move(step);
}

TRandomErrorAbsoluteInterpretation* TInterpreter::GetRandomErrorStep() const
{
    return dynamic_cast<TRandomErrorAbsoluteInterpretation*>(GetStep(isRandomErrorAbsolute));
}

// The object belongs to the step, which makes a new one when it runs again on events in the
// correct order, so the pointer must not be kept across a further Interpret.
TKestinInterpretation* TInterpreter::GetKestinInterpretation() const
{
    return static_cast<TDayInterpretation*>(GetStep(isDayInterpretation))->GetKestinInterpretation();
}

// Depends on the reading type in the interpreter's own settings as well as on the meter. For
// mtMiniWrightNonLinear, rtPEF gives 1 | 2 = 3, so both forms may be shown, while other reading
// types give 1. mtUnknown and mtVarious give 0, and meters not named here count as linear and give
// 2.
TLinearisationOptions TInterpreter::GetLinearisationOptions(const IInterpretedRecord& record) const
{
    switch (record.GetMeterType()) {
    case mtMiniWrightNonLinear:
        return GetInterpretationReadOnly()->GetReadingType() == rtPEF
                   ? TLinearisationOptions(loNonLinear | loLinear)
                   : TLinearisationOptions(loNonLinear);
    case mtOtherNonLinear:
        return loNonLinear;
    case mtUnknown:
    case mtVarious:
        return 0;
    default:
        return loLinear;
    }
}

void TInterpreter::SetInterpretation(const TInterpretationReadOnly& settings,
                                     const IInterpretedRecord& record)
{
    TInterpretation* own = GetInterpretation();
    // The copy comes first because GetLinearisationOptions takes the reading type from these
    // settings, and the corrections below must act on the new values.
    own->Assign(settings);
    // The wake-bed and day steps raise an error for events that are out of order, so leaving them
    // on would only add to the error text.
    if (!record.GetTimelineItems().EventsInCorrectOrder()) {
        own->SetDayInterpretation(false);
        own->SetExcludeMarkedRanges(false);
        own->SetExcludeMarkedReadings(false);
        own->SetTwoFiveTwo(false);
        own->SetCurbLongRest(false);
        own->SetWakeBed(false);
    }
    const TLinearisationOptions options = GetLinearisationOptions(record);
    // Fits the wish to what the meter allows. With options 1, T3SYes becomes T3SNo; with options
    // 2, T3SNo becomes T3SYes. With options 0, T3SYes goes to T3SNo, back to T3SYes in the second
    // test, and ends as T3SNotSure in the third.
    if (own->GetLinear() == T3SYes && !(options & loLinear))
        own->SetLinear(T3SNo);
    if (own->GetLinear() == T3SNo && !(options & loNonLinear))
        own->SetLinear(T3SYes);
    if (options == 0)
        own->SetLinear(T3SNotSure);
}

bool TInterpreter::IsSwitchedOn(int order, const IInterpretedRecord& record) const
{
    const TInterpretationReadOnly& s = *GetInterpretationReadOnly();
    switch (order) {
    case isRandomErrorAbsolute:
        return s.GetRandomErrorAbsolute();
    case isLinearise:
        // Asking for linear values is not enough: unless the meter's linearity is T3SNo there is
        // nothing to convert, and the readings pass through.
        return s.GetLinear() == T3SYes && record.GetMeterLinearity() == T3SNo;
    case isMustHaveMeasures:
        // The set has no flag of its own; an empty one means off, which is why SwitchOff stores an
        // empty set.
        return !s.GetMustHaveMeasures().IsEmpty();
    case isWakeBed:
        return s.GetWakeBed();
    case isExcludeDaysWithFewReadings:
        return s.GetExcludeDaysWithFewReadings();
    case isLeftTrimLongOff:
        return s.GetLeftTrimLongOffs();
    case isCurbLongRest:
        return s.GetCurbLongRest();
    case isCurbLongWork:
        return s.GetCurbLongWork();
    case isCurbLongDayShifts:
        return s.GetCurbLongDayShifts();
    case isCurbLongAfternoonShifts:
        return s.GetCurbLongAfternoonShifts();
    case isCurbLongNightShifts:
        return s.GetCurbLongNightShifts();
    case isLeftCurbLongRest:
        return s.GetLeftCurbLongRest();
    case isLeftCurbLongWork:
        return s.GetLeftCurbLongWork();
    case isCurbWorkDays:
        return s.GetCurbWorkDays();
    case isCurbRestDays:
        return s.GetCurbRestDays();
    case isCurbReadings:
        return s.GetCurbReadings();
    case isDayInterpretation:
        return s.GetDayInterpretation();
    case isTwoFiveTwo:
        return s.GetTwoFiveTwo();
    default:
        return false;
    }
}

// Called for every step before it is known whether the step will run, so a step holds no limits
// from earlier settings. The casts are unchecked, so a step put in by ReplaceStep must be of the
// class cast to at its place. Steps that take no parameters, such as isWakeBed, fall to the
// default.
void TInterpreter::SetParameters(int order, const IInterpretedRecord& record)
{
    const TInterpretationReadOnly& s = *GetInterpretationReadOnly();
    switch (order) {
    case isRandomErrorAbsolute:
        GetRandomErrorStep()->SetParameters(s.GetRandomErrorAbsoluteSteps(),
                                            s.GetRandomErrorAbsoluteUpperRange(),
                                            s.GetRandomErrorAbsoluteLowerRange());
        break;
    case isLinearise:
        static_cast<TLineariseInterpretation*>(GetStep(order))->SetMeterType(record.GetMeterType());
        break;
    case isMustHaveMeasures:
        static_cast<TMustHaveMeasuresInterpretation*>(GetStep(order))->SetMeasures(s.GetMustHaveMeasures());
        break;
    case isCurbReadings:
        static_cast<TCurbReadingsInterpretation*>(GetStep(order))->SetLimit(s.GetCurbReadingsAt());
        break;
    case isExcludeDaysWithFewReadings:
        static_cast<TExcludeDaysWithFewReadingsInterpretation*>(GetStep(order))
            ->SetThreshold(s.GetExcludeDaysWithFewReadingsAt());
        break;
    case isLeftTrimLongOff:
        static_cast<TLeftTrimLongOffInterpretation*>(GetStep(order))
            ->SetParameters(s.GetLongOffLength(), s.GetLeftTrimLongOffsAt());
        break;
    case isCurbLongRest:
        static_cast<TCurbDaysInterpretation*>(GetStep(order))->SetLimit(s.GetCurbLongRestAt());
        break;
    case isCurbLongWork:
        static_cast<TCurbDaysInterpretation*>(GetStep(order))->SetLimit(s.GetCurbLongWorkAt());
        break;
    case isCurbLongDayShifts:
        static_cast<TCurbDaysInterpretation*>(GetStep(order))->SetLimit(s.GetCurbLongDayShiftsAt());
        break;
    case isCurbLongAfternoonShifts:
        static_cast<TCurbDaysInterpretation*>(GetStep(order))->SetLimit(s.GetCurbLongAfternoonShiftsAt());
        break;
    case isCurbLongNightShifts:
        static_cast<TCurbDaysInterpretation*>(GetStep(order))->SetLimit(s.GetCurbLongNightShiftsAt());
        break;
    case isLeftCurbLongRest:
        static_cast<TCurbDaysInterpretation*>(GetStep(order))->SetLimit(s.GetLeftCurbLongRestAt());
        break;
    case isLeftCurbLongWork:
        static_cast<TCurbDaysInterpretation*>(GetStep(order))->SetLimit(s.GetLeftCurbLongWorkAt());
        break;
    case isCurbWorkDays:
        static_cast<TCurbDaysInterpretation*>(GetStep(order))->SetLimit(s.GetCurbWorkDaysAt());
        break;
    case isCurbRestDays:
        static_cast<TCurbDaysInterpretation*>(GetStep(order))->SetLimit(s.GetCurbRestDaysAt());
        break;
    default:
        break;
    }
}

// Changes only the failed step's own setting; the later steps are still judged by theirs. The step
// then stays off in further runs until the settings are set again. isRandomErrorAbsolute is the
// exception: its setting is left alone, so the next run tries it again.
void TInterpreter::SwitchOff(int order, const IInterpretedRecord& record)
{
    TInterpretation& s = *GetInterpretation();
    switch (order) {
    case isRandomErrorAbsolute:
        break; // stays on
    case isLinearise:
        // If the step had been running, the meter's linearity was T3SNo, so the setting becomes
        // T3SNo too. It then describes the unconverted readings that are handed on, and
        // IsSwitchedOn answers false next time.
        s.SetLinear(record.GetMeterLinearity());
        break;
    case isMustHaveMeasures:
        s.SetMustHaveMeasures(TReadingTypes());
        break;
    case isWakeBed:
        s.SetWakeBed(false);
        break;
    case isExcludeDaysWithFewReadings:
        s.SetExcludeDaysWithFewReadings(false);
        break;
    case isLeftTrimLongOff:
        s.SetLeftTrimLongOffs(false);
        break;
    case isCurbLongRest:
        s.SetCurbLongRest(false);
        break;
    case isCurbLongWork:
        s.SetCurbLongWork(false);
        break;
    case isCurbLongDayShifts:
        s.SetCurbLongDayShifts(false);
        break;
    case isCurbLongAfternoonShifts:
        s.SetCurbLongAfternoonShifts(false);
        break;
    case isCurbLongNightShifts:
        s.SetCurbLongNightShifts(false);
        break;
    case isLeftCurbLongRest:
        s.SetLeftCurbLongRest(false);
        break;
    case isLeftCurbLongWork:
        s.SetLeftCurbLongWork(false);
        break;
    case isCurbWorkDays:
        s.SetCurbWorkDays(false);
        break;
    case isCurbRestDays:
        s.SetCurbRestDays(false);
        break;
    case isCurbReadings:
        s.SetCurbReadings(false);
        break;
    case isDayInterpretation:
        s.SetDayInterpretation(false);
        break;
    case isTwoFiveTwo:
        s.SetTwoFiveTwo(false);
        break;
    default:
        break;
    }
}

void TInterpreter::Interpret(const IInterpretedRecord& record, IProcessUserMessage* sink)
{
    // Errors gather over one run only. Each failing step adds its message and a line end, so after
    // a run that returns, an empty text means that no step raised an error.
    FErrorText.clear();
    TPseudoDayList* raw = FRawDays.GetEditable();
    raw->BeginUpdates();
    try {
        BuildPseudoDays(record);
    } catch (...) {
        // The steps' references into the raw days are gone with them.
        for (auto& step : FSteps)
            step->ClearOutputs();
        raw->EndUpdates();
        throw;
    }
    raw->EndUpdates();

    // The output of one step becomes the input of the next. If steps 1 to 3 are off and step 4 is
    // on, step 4 works on the raw days as they were built.
    TPseudoDayListReadOnly* input = FRawDays.GetReadOnly();
    for (int order = 1; order <= InterpretationStepCount; ++order) {
        TPartialInterpretation* step = GetStep(order);
        step->SetInput(input);
        step->SetMessageSink(sink);
        try {
            // Stands inside the try block, so an error over a parameter is treated like a failure
            // of the step's own work. The input is set before the block because the handler passes
            // it on.
            SetParameters(order, record);
            if (IsSwitchedOn(order, record)) {
                step->Manipulate();
                // The step has already passed its input through without raising an error, so the
                // setting is corrected here and the error text gains nothing.
                if (order == isDayInterpretation && step->GetDidNotInterpret())
                    GetInterpretation()->SetDayInterpretation(false);
            } else {
                step->PassThrough();
            }
        } catch (const Exception& e) {
            FErrorText += (order == isRandomErrorAbsolute ? RandomErrorPrefix : QString()) + e.Message() +
                          QStringLiteral("\r\n");
            SwitchOff(order, record);
            // Whatever the step left half done, the next step reads the step's own input.
            step->PassThrough();
        }
        input = step->GetOutput();
    }

    // The new result is finished before it replaces the old one, so an error while it is filled or
    // the comments are attached leaves the previous result in place.
    auto result = std::make_unique<TPseudoDayListContainer>();
    result->GetEditable()->AssignWithSettings(*input);
    result->GetEditable()->AttachComments(record.GetCommentItems());
    FResult = std::move(result);
}

// Makes one raw day for each calendar date from the first item to the last, and fills it with what
// the settings let through. The days are gathered in built and join the raw list only when the
// whole timeline has been read, so an error while items are read leaves the raw list empty, not
// half filled.
void TInterpreter::BuildPseudoDays(const IInterpretedRecord& record)
{
    const TSpirometryListReadOnly& timeline = record.GetTimelineItems();
    const TSerixCommentListReadOnly& comments = record.GetCommentItems();
    const TInterpretationReadOnly& settings = *GetInterpretationReadOnly();
    const int count = timeline.GetCount();
    if (count > 0) {
        const TDateTime first = timeline.GetTimelineItem(0)->GetDateTime();
        const TDateTime last = timeline.GetTimelineItem(count - 1)->GetDateTime();
        // Tested before the old raw days are cleared. Only the two ends are compared: a difference
        // of exactly 36600 days is accepted, 36601 is refused.
        if (DayNumber(last) - DayNumber(first) > MaximumRecordSpanDays)
            throw EInterpretationError(
                QStringLiteral("TInterpreter.BuildPseudoDays: the record spans more than 100 years, from ") +
                DateToText(first) + QStringLiteral(" to ") + DateToText(last) +
                QStringLiteral("; check the dates of its first and last items"));
    }

    TPseudoDayList* days = FRawDays.GetEditable();
    days->GetListReadOnly()->ForgetCollectedItems();
    days->Clear();
    const TReadingType readingType = settings.GetReadingType();
    days->SetExplanationFlags(0);
    days->SetReadingType(readingType);
    days->SetPredictedValue(record.GetPredictedValue(readingType));
    days->SetLowerLimit(record.GetLowerLimit(readingType));
    days->SetUpperLimit(record.GetUpperLimit(readingType));
    // An empty timeline gives a list without days that still carries the reading type, predicted
    // value and limits.
    if (count == 0)
        return;

    std::vector<std::unique_ptr<TPseudoDayContainer>> built;
    // Only the newest day is in an update. Opening a day ends the update of the one before it, and
    // closeDay ends that of the last.
    auto openDay = [&](qint64 dayNumber) {
        if (!built.empty())
            built.back()->GetDay()->GetItems()->EndUpdates();
        built.push_back(std::make_unique<TPseudoDayContainer>(TDateTime(dayNumber)));
        built.back()->GetDay()->GetItems()->BeginUpdates();
    };
    auto closeDay = [&] {
        if (!built.empty())
            built.back()->GetDay()->GetItems()->EndUpdates();
    };

    const TWorkExposureListReadOnly* exposures = settings.GetWorkExposures();
    qint64 current = DayNumber(timeline.GetTimelineItem(0)->GetDateTime());
    openDay(current);
    // Pairs an end of work with the start before it. An excluded start sets the flag, the next end
    // is dropped, and the flag is cleared for the work after that. If an included start comes
    // before that end, the flag is cleared early and the end is kept. An end with no start before
    // it is kept as well.
    bool skipEndWork = false;
    int commentCursor = 0;
    try {
        for (int i = 0; i < count; ++i) {
            const TSpirometryItemReadOnly* item = timeline.GetTimelineItem(i);
            const qint64 date = DayNumber(item->GetDateTime());
            // An item dated before the current day joins it; the current day never goes back.
            while (date > current)
                openDay(++current);
            TPseudoDay* day = built.back()->GetDay();
            TSpirometryList* items = day->GetItems();
            switch (item->GetKind()) {
            case etWakeUp:
            case etGoToBed:
            case etMedication:
            case etDiscontinuity:
                items->AddItem(TSpirometryContainer::CreateCopy(*item));
                break;
            case etReading: {
                const TSpirometryReadingReadOnly* reading = timeline.GetReading(i);
                // Either setting can exclude a reading by itself. Nothing of the reading is added
                // to the items, so the flag on the day is what tells that some were left out.
                const bool excluded =
                    (settings.GetExcludeMarkedRanges() &&
                     comments.IsInExcludedRange(commentCursor, reading->GetDateTime())) ||
                    (settings.GetExcludeMarkedReadings() && reading->GetStatus() == rsCheckedAndBad);
                if (excluded) {
                    day->GetData()->FReadingsExcluded = true;
                    break;
                }
                // Carries the value of the chosen reading type only, so another reading type needs
                // the days to be built again.
                auto interpreted = std::make_unique<TSpirometryInterpretedReadingContainer>();
                interpreted->SetDateTime(reading->GetDateTime());
                TSpirometryInterpretedReading* view = interpreted->GetInterpretedReading();
                view->SetValue(reading->GetValue(readingType));
                view->SetReading(reading);
                items->AddItem(std::move(interpreted));
                break;
            }
            case etStartWork: {
                const int exposure = timeline.GetStartWork(i)->GetWorkExposureIndex();
                if (exposures->GetItem(exposure)->GetIncluded()) {
                    items->AddItem(TSpirometryContainer::CreateCopy(*item));
                    skipEndWork = false;
                } else {
                    skipEndWork = true;
                }
                break;
            }
            case etEndWork:
                if (!skipEndWork)
                    items->AddItem(TSpirometryContainer::CreateCopy(*item));
                skipEndWork = false;
                break;
            default:
                break; // the record's interpreted readings are not taken
            }
            // Stands after the switch, so an item that a case left out, such as the start of work
            // with an excluded exposure, still reaches this test. The record events can therefore
            // hold more than the day's items show.
            if (item->IsEvent())
                day->GetRecordEvents()->Add(item);
        }
    } catch (...) {
        closeDay();
        throw;
    }
    closeDay();

    for (auto& day : built)
        days->AddDay(std::move(day));
    // These calls work on the days in the list, so they wait until the last one is added. The
    // wake-bed step makes the same three calls, in the same order, for the days it rebuilds.
    days->UpdateDayTypes();
    days->UpdateRecordedDayTypes();
    days->BuildAllWakings();
}
