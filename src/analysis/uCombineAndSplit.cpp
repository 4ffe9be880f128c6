/*
 * Builds one combined record out of several source records and cuts that record into date ranges,
 * scoring the results. Sources are gathered first; Combine then sorts them by time, copies the
 * earliest and appends the others one by one, merging headers before items. Split works from the
 * finished combined record, but goes back to the sorted sources for agents, treatments, exposure,
 * workplace and opinions, so Combine has to run before it. Problems such as overlapping dates set
 * a flag and raise an exception unless the matching Allow option is on. Sources are referenced
 * only; combined and split records are owned here.
 */
#include "uCombineAndSplit.h"

#include "Demographic.h"
#include "SerixAgent.h"
#include "SerixComment.h"
#include "SerixConstants.h"
#include "SerixOpinion.h"
#include "dates.h"
#include "interpretation.h"
#include "sxstrings.h"
#include "uCalculateSerix2bScore.h"
#include "uInterpreter.h"
#include "workexposures.h"

#include <algorithm>
#include <cmath>

namespace
{

const QString NoRecordsToCombine = QStringLiteral("No records to combine / split.");
const QString CannotCombineMeters = QStringLiteral("Cannot combine linear and non linear readings");
const QString EventsOutOfOrder =
    QStringLiteral("Event markers (Wake Up, Start Work etc) are not in the correct order.");
const QString DatesOverlap = QStringLiteral("Dates of files to combine are not allowed to overlap.");
const QString NoRecordsToSplit = QStringLiteral("No records to split.");
const QString InvalidTimeSpan = QStringLiteral("Invalid time span");
// TDateTime counts in days, so an hour is a twenty-fourth of one.
constexpr TDateTime OneHour = 1.0 / 24.0;
const QString VariousExposures = QStringLiteral("Various");
const QString VariousLinearMeters = QStringLiteral("Various linear meters");
const QString VariousNonLinearMeters = QStringLiteral("Various non-linear meters");

// The range test depends on the declaration order of TMeterType: a type placed between mtEasyOne
// and mtBrevo1 counts as linear without any change here.
bool IsLinearMeter(TMeterType type)
{
    return type == mtMiniWrightLinear || (type >= mtEasyOne && type <= mtBrevo1) || type == mtOtherLinear;
}

// Types whose values this code has no conversion for. mtMiniWrightNonLinear is deliberately
// absent: it can be linearised and so may join linear meters.
bool IsFixedNonLinearMeter(TMeterType type)
{
    return type == mtUnknown || type == mtOtherNonLinear || type == mtVarious;
}

// Earliest and latest item time. Inside an update batch a timeline is not kept in order, so every item
// is looked at.
struct TSpan {
    // First and Last mean something only while this is false. Their initial 0 is a valid
    // TDateTime, so callers must test Empty and not compare with 0.
    bool Empty = true;
    TDateTime First = 0;
    TDateTime Last = 0;
};

TSpan TimelineSpan(const TSpirometryListReadOnly& timeline)
{
    TSpan span;
    for (int i = 0; i < timeline.GetCount(); ++i) {
        const TDateTime t = timeline.GetTimelineItem(i)->GetDateTime();
        // Empty makes the first item set both bounds; without it the initial 0 would remain the
        // earliest time for any later date.
        if (span.Empty || t < span.First)
            span.First = t;
        if (span.Empty || t > span.Last)
            span.Last = t;
        span.Empty = false;
    }
    return span;
}

// Case-sensitive comparison that gives the first match or -1. The merging code uses it to keep a
// text from being listed twice, so "Baker" and "baker" count as two entries.
int IndexOfExact(const TVornStringListReadOnly& list, const QString& text)
{
    for (int i = 0; i < list.GetCount(); ++i)
        if (list.GetString(i) == text)
            return i;
    return -1;
}

// Adds copies of the agents the header lacks with all four fields equal.
void AddMissingAgents(TDemographic& header, const TSerixAgentListReadOnly& agents)
{
    // The header is searched again for each agent, so an agent that occurs twice in the source
    // list is still added once. The cast to the read-only type picks the read-only GetAgents for
    // the search.
    for (int i = 0; i < agents.GetCount(); ++i) {
        const TSerixAgentReadOnly* agent = agents.GetAgent(i);
        if (static_cast<const TDemographicReadOnly&>(header).GetAgents()->IndexOf(agent) >= 0)
            continue;
        // The header's list takes ownership of what it is given, so it gets a new container and
        // the source's agent stays where it is.
        auto copy = std::make_unique<TSerixAgentContainer>();
        copy->GetAgent()->Assign(*agent);
        header.GetAgents()->Add(std::move(copy));
    }
}

void AddMissingTreatments(TDemographic& header, const TVornStringListReadOnly& treatments)
{
    for (int i = 0; i < treatments.GetCount(); ++i)
        if (IndexOfExact(*header.GetTreatments(), treatments.GetString(i)) < 0)
            header.AddTreatment(treatments.GetString(i));
}

void AddCommentCopy(TSpirometryRecord& record, const TSerixCommentReadOnly& comment)
{
    // A deleted comment stays deleted: it must not start excluding readings again.
    record.GetComments()->Add(std::make_unique<TSerixCommentContainer>(
        comment.GetStartDate(), comment.GetEndDate(), comment.GetUsername(), comment.GetComment(),
        comment.GetDeleted(), comment.GetExcludeReadings()));
}

// The text is passed separately because the two callers differ: Append puts the source's dates in
// front of it, MakeSplitRecord hands it over unchanged.
void AddOpinionCopy(TSpirometryRecord& record, const TSerixOpinionReadOnly& opinion, const QString& text)
{
    auto item = std::make_unique<TSerixOpinionContainer>();
    TSerixOpinionBase* data = item->GetData();
    data->FUsername = opinion.GetUsername();
    data->FOpinion = text;
    // A date of 0 means the opinion has none, and the copy is then stamped with the current time.
    data->FDate = opinion.GetDate() == 0 ? Now() : opinion.GetDate();
    data->FScore = opinion.GetScore();
    data->FDeleted = opinion.GetDeleted();
    record.GetOpinions()->Add(std::move(item));
}

// The ten values of a Mini-Wright Non Linear reading made linear. A value of 0 is no measurement and
// stays 0.
void LineariseValues(TSpirometryReadingBase& reading, TMeterType meterType)
{
    // The slot number doubles as the TReadingType, so FValues must stay in the order of that
    // enumeration.
    for (int slot = 0; slot < ReadingTypeCount; ++slot) {
        const Single value = reading.FValues[slot];
        reading.FValues[slot] =
            value == 0 ? Single(0)
                       : Single(LineariseMeterReading(meterType, static_cast<TReadingType>(slot), value));
    }
}

// Brackets a record's update batch; closed also when the work inside raises.
template <class F> void InRecordBatch(const TSpirometryRecordReadOnly& record, F&& work)
{
    // The batch can be opened on a read-only record, which is why a const reference is enough.
    // EndUpdate is called on both paths, and the exception travels on to the caller.
    record.BeginUpdate();
    try {
        work();
    } catch (...) {
        record.EndUpdate();
        throw;
    }
    record.EndUpdate();
}

// The header counterpart of InRecordBatch: EndEdit is reached whether the work returns or raises,
// so a failed merge does not leave the header in edit state.
template <class F> void InHeaderEdit(TDemographic& header, F&& work)
{
    header.StartEdit();
    try {
        work();
    } catch (...) {
        header.EndEdit();
        throw;
    }
    header.EndEdit();
}

} // namespace

// The order of the tests decides the result. One mtUnknown gives mcLinearAndNonLinear even when it
// is the only meter; equal types, or an empty list, give mcSameMeter. After that, mtEasyOne with
// mtOtherNonLinear gives mcLinearAndNonLinear, mtEasyOne with mtMiniWrightNonLinear gives mcLinear
// because the latter can be converted, and mtMiniWrightNonLinear with mtOtherNonLinear gives
// mcNonLinear.
quint8 MeterCombination(const std::vector<TMeterType>& meterTypes)
{
    bool different = false;
    bool linear = false;
    bool fixedNonLinear = false;
    bool unknown = false;
    for (TMeterType type : meterTypes) {
        different = different || type != meterTypes.front();
        linear = linear || IsLinearMeter(type);
        fixedNonLinear = fixedNonLinear || IsFixedNonLinearMeter(type);
        unknown = unknown || type == mtUnknown;
    }
    if (unknown)
        return mcLinearAndNonLinear;
    if (!different)
        return mcSameMeter;
    if (fixedNonLinear && linear)
        return mcLinearAndNonLinear;
    if (fixedNonLinear)
        return mcNonLinear;
    if (linear)
        return mcLinear;
    return mcNonLinear;
}

// The split containers exist from the start, so the getters return empty lists before the first
// Split, and Split can set the current ones aside without a null check.
TCombineAndSplitRecords::TCombineAndSplitRecords(IProcessUserMessage* processor)
    : FCombinedRecord(std::make_unique<TSpirometryRecordContainer>()),
      FSplitRecords(std::make_unique<TSpirometryRecordReadOnlyObjectListContainer>()),
      FSplitScores(std::make_unique<TCalculateSerix2bScoreListContainer>()), FProcessor(processor)
{
}

TCombineAndSplitRecords::~TCombineAndSplitRecords()
{
    // Scores refer to their records' items, and the lists to the records: both go first.
    FCombinedScore.reset();
    // The records themselves, in FSplitRecordsOwned and FEarlierSplitRecords, are freed after this
    // body when the members are destroyed, so they outlive everything cleared here.
    FSplitScores.reset();
    FEarlierSplitScores.clear();
    FSplitRecords.reset();
    FEarlierSplitLists.clear();
}

// The list holds non-const pointers, hence the cast; the record is not modified through it. Adding
// a source does not update the combined record: Combine has to be called again.
void TCombineAndSplitRecords::AddRecord(const TSpirometryRecordReadOnly& record)
{
    FSources.GetList()->Add(const_cast<TSpirometryRecordReadOnly*>(&record));
}

void TCombineAndSplitRecords::AddRecordsOfPatient(const QString& fullName, const QString& patientID,
                                                  const TVornListReadOnly& records)
{
    // An id of nothing but spaces becomes empty here and switches to matching by name. With an id,
    // the name plays no part: " ab12 " finds each record whose id is "ab12" or "AB12", whatever it
    // is called.
    const QString id = UpperCase(Trim(patientID));
    const QString name = UpperCase(fullName);
    for (int i = 0; i < records.GetCount(); ++i) {
        const auto& record = VornCast<TSpirometryRecordReadOnly>(records.GetItem(i));
        const TDemographicReadOnly* header = record.GetDemographic();
        const bool matches =
            id.isEmpty() ? UpperCase(header->GetFullName()) == name && header->GetPatientID().isEmpty()
                         : UpperCase(header->GetPatientID()) == id;
        if (matches)
            AddRecord(record);
    }
}

// The records join any sources added earlier; nothing is cleared first. Exceptions from Combine
// reach the caller with the sources still in the list.
void TCombineAndSplitRecords::SetRecords(const TVornListReadOnly& records)
{
    for (int i = 0; i < records.GetCount(); ++i)
        AddRecord(VornCast<TSpirometryRecordReadOnly>(records.GetItem(i)));
    Combine();
}

// Combine calls this before sorting the sources. That is harmless, because whether all types are
// equal, and which kinds occur, does not depend on their order.
void TCombineAndSplitRecords::WorkOutMeterCombination()
{
    std::vector<TMeterType> types;
    const TSpirometryRecordReadOnlyObjectList* sources = FSources.GetList();
    for (int i = 0; i < sources->GetCount(); ++i)
        types.push_back(sources->GetRecord(i)->GetDemographic()->GetMeterType());
    FMeterCombination = MeterCombination(types);
    FLinearityConsistent = FMeterCombination != mcLinearAndNonLinear;
}

// Conversion is needed only where such a meter meets linear ones. If all sources use
// mtMiniWrightNonLinear the combination is mcSameMeter and their values stay as they were read.
bool TCombineAndSplitRecords::Linearises(const TSpirometryRecordReadOnly& source) const
{
    return FMeterCombination == mcLinear && source.GetDemographic()->GetMeterType() == mtMiniWrightNonLinear;
}

void TCombineAndSplitRecords::ApplyMeterCombination(TSpirometryRecord& combined)
{
    TDemographic* header = combined.GetDemographic();
    switch (FMeterCombination) {
    case mcLinear:
        header->SetMeterType(mtOtherLinear);
        header->SetMeterName(VariousLinearMeters);
        break;
    case mcNonLinear:
        header->SetMeterType(mtOtherNonLinear);
        header->SetMeterName(VariousNonLinearMeters);
        break;
    case mcLinearAndNonLinear:
        if (!FAllowLinearWithNonLinear)
            throw ECombineAndSplitException(CannotCombineMeters);
        header->SetMeterType(mtUnknown);
        break;
    // With mcSameMeter the meter type copied from the first source already holds for all of them.
    default:
        break;
    }
}

void TCombineAndSplitRecords::Combine()
{
    TSpirometryRecordReadOnlyObjectList* sources = FSources.GetList();
    if (sources->GetCount() == 0)
        throw ECombineAndSplitException(NoRecordsToCombine);
    // The old score refers to items of the combined record, so it must go before that record is
    // overwritten below.
    FCombinedScore.reset();
    FDatesOverlapped = false;
    FEventsInOrder = true;
    FScoreCalculated = true;
    WorkOutMeterCombination();
    // Append expects sources in time order: it measures the gap from the end of what is already
    // combined to the start of the next source. MakeSplitRecord relies on the same order when it
    // treats the sources of a range as one run.
    sources->SortBy(rstTimeAscending);

    const TSpirometryRecordReadOnly& first = *sources->GetRecord(0);
    // Starting again from the earliest source discards the result of a previous Combine, so
    // calling this repeatedly does not pile up items.
    FCombinedRecord->GetEditable()->AssignRecord(first, true);
    TSpirometryRecord& combined = *FCombinedRecord->GetRecord();
    // The copy must not keep the source's file name, or saving the combined record could be
    // directed at the source's file.
    combined.SetFileName(QString());
    combined.SetNeedsSaving(true);
    combined.SetFileNameChanged(true);
    if (Linearises(first)) {
        // The earliest source is linearised like every later one, so that the record holds one kind of
        // value.
        InRecordBatch(combined, [&] {
            TSpirometryList* timeline = combined.GetTimeline();
            for (int i = 0; i < timeline->GetCount(); ++i) {
                TSpirometryContainer* item = timeline->GetItemContainer(i);
                if (item->GetKind() != etReading)
                    continue;
                // The values pass through a temporary reading so that the same conversion serves
                // here and in Append. Items other than readings carry no meter values and are
                // skipped.
                TSpirometryReadingBase values;
                for (int slot = 0; slot < ReadingTypeCount; ++slot)
                    values.FValues[slot] = item->GetReading()->GetValue(slot);
                LineariseValues(values, mtMiniWrightNonLinear);
                for (int slot = 0; slot < ReadingTypeCount; ++slot)
                    item->GetReading()->SetValue(slot, values.FValues[slot]);
            }
        });
    }

    // The combined record is analysed with recommended settings and not with those that came along
    // from the first source.
    TInterpretation* settings = combined.GetDemographic()->GetInterpretation();
    settings->SetRecommended();
    TWorkExposureList* exposures = settings->GetWorkExposures();
    // Six colours are used in rotation, so exposure 0 and exposure 6 share one.
    for (int i = 0; i < exposures->GetCount(); ++i)
        exposures->GetItem(i)->SetColour(WorkExposureColours[i % 6]);

    // This comes before the appending, so a forbidden mix of meters raises while the combined
    // record still holds the first source alone.
    ApplyMeterCombination(combined);

    InRecordBatch(combined, [&] {
        for (int i = 1; i < sources->GetCount(); ++i)
            Append(*sources->GetRecord(i), combined);
    });
}

void TCombineAndSplitRecords::Append(const TSpirometryRecordReadOnly& source, TSpirometryRecord& combined)
{
    // Both checks come before anything is added, so a source that is refused leaves no trace in
    // the combined record. The flags are set before raising, which lets a caller see the cause in
    // either mode.
    const TSpirometryListReadOnly* items = source.GetTimeline();
    if (!items->EventsInCorrectOrder()) {
        FEventsInOrder = false;
        if (!FAllowEventsOutOfOrder)
            throw ECombineAndSplitException(EventsOutOfOrder);
    }

    // Both spans are taken before this source's items go in; afterwards the combined span would
    // include the source itself.
    const TSpan sourceSpan = TimelineSpan(*items);
    const TSpan combinedSpan =
        TimelineSpan(*static_cast<const TSpirometryRecordReadOnly&>(combined).GetTimeline());
    // The comparison is made on day numbers and not on exact times. A source or combined record
    // without items has no span and cannot overlap.
    if (!sourceSpan.Empty && !combinedSpan.Empty &&
        IntervalsOverlap(DayNumber(sourceSpan.First), DayNumber(sourceSpan.Last),
                         DayNumber(combinedSpan.First), DayNumber(combinedSpan.Last))) {
        FDatesOverlapped = true;
        if (!FAllowOverlappingDates)
            throw ECombineAndSplitException(DatesOverlap);
    }

    // Has to precede the item loop below, because it fills FExposureMap for this source.
    MergeHeader(source, combined);

    // A gap of more than a day is bridged by artificial events. If the combined items end at 10.5
    // and the source starts at 12.0, the discontinuity falls at 10.54, waking at 10.83 and going
    // to bed at 11.67. Since the gap exceeds 24 hours, waking comes at least 8 hours before
    // bedtime.
    if (!sourceSpan.Empty && !combinedSpan.Empty && sourceSpan.First > combinedSpan.Last + 1) {
        combined.AddEvent(etWakeUp, combinedSpan.Last + 8 * OneHour);
        combined.AddEvent(etDiscontinuity, combinedSpan.Last + OneHour);
        combined.AddEvent(etGoToBed, sourceSpan.First - 8 * OneHour);
    }

    const bool linearise = Linearises(source);
    const TMeterType meterType = source.GetDemographic()->GetMeterType();
    for (int i = 0; i < items->GetCount(); ++i) {
        auto copy = TSpirometryContainer::CreateCopy(*items->GetTimelineItem(i));
        // A start of work names its exposure by position in its own record's list, and positions
        // differ between records. If the source lists A, B and the combined record had only B, A
        // is added at 1 and the map is 1, 0, so index 1 becomes 0. An index outside the map falls
        // back to 0.
        if (copy->GetKind() == etStartWork) {
            auto* data = static_cast<TSpirometryStartWorkBase*>(copy->GetData());
            const int index = data->FWorkExposureIndex;
            data->FWorkExposureIndex =
                index >= 0 && index < int(FExposureMap.size()) ? FExposureMap[index] : 0;
        } else if (linearise && copy->GetKind() == etReading) {
            LineariseValues(*static_cast<TSpirometryReadingBase*>(copy->GetData()), meterType);
        }
        combined.AddItem(std::move(copy));
    }

    const TSerixCommentListReadOnly* comments = source.GetComments();
    for (int i = 0; i < comments->GetCount(); ++i)
        AddCommentCopy(combined, *comments->GetItem(i));
    // Once joined, opinions from different periods stand side by side, so each is prefixed with
    // the first and last day of the source it was written about.
    const QString dates = DateToText(DayNumber(sourceSpan.First)) + QStringLiteral(" - ") +
                          DateToText(DayNumber(sourceSpan.Last));
    const TSerixOpinionListReadOnly* opinions = source.GetOpinions();
    for (int i = 0; i < opinions->GetCount(); ++i) {
        const TSerixOpinionReadOnly* opinion = opinions->GetItem(i);
        AddOpinionCopy(combined, *opinion, dates + QStringLiteral(" - ") + opinion->GetOpinion());
    }
}

// Reconciles the headers field by field, and is called once for each source after the first. From
// the names down to the ranges, a value that differs is cleared or set to its "various" value, and
// it stays so: ages 40, 50, 40 give 0 after the second source, and the third still differs from 0.
void TCombineAndSplitRecords::MergeHeader(const TSpirometryRecordReadOnly& source,
                                          TSpirometryRecord& combined)
{
    const TDemographicReadOnly& s = *source.GetDemographic();
    TDemographic& c = *combined.GetDemographic();
    InHeaderEdit(c, [&] {
        // The map belongs to one source only; entries left from the previous one would shift all
        // positions.
        FExposureMap.clear();
        const TWorkExposureListReadOnly* sourceExposures = s.GetInterpretation()->GetWorkExposures();
        TWorkExposureList* exposures = c.GetInterpretation()->GetWorkExposures();
        for (int i = 0; i < sourceExposures->GetCount(); ++i) {
            const TWorkExposureReadOnly* exposure = sourceExposures->GetItem(i);
            // Exposures are matched by name. On a match the combined record's own included flag
            // and colour stay in force and the source's are ignored.
            int index = exposures->IndexOfName(exposure->GetName());
            if (index < 0) {
                c.AddWorkExposure(exposure->GetName(), exposure->GetIncluded(),
                                  WorkExposureColourFor(exposures->GetCount()));
                // The position is looked up again after the addition instead of being assumed to
                // be the last.
                index = exposures->IndexOfName(exposure->GetName());
            }
            FExposureMap.push_back(index);
        }

        AddMissingAgents(c, *s.GetAgents());
        AddMissingTreatments(c, *s.GetTreatments());
        const TVornStringListReadOnly* supplemental = s.GetSupplementalInformations();
        for (int i = 0; i < supplemental->GetCount(); ++i)
            c.AddSupplementalInformation(supplemental->GetString(i));

        // An empty exposure says nothing and is not a disagreement: "", "Flour", "", "Welding"
        // gives "Flour" after the second source, still "Flour" after the third, and "Various"
        // after the fourth.
        if (c.GetExposure().isEmpty())
            c.SetExposure(s.GetExposure());
        else if (!s.GetExposure().isEmpty() && s.GetExposure() != c.GetExposure())
            c.SetExposure(VariousExposures);
        if (c.GetWorkplace().isEmpty())
            c.SetWorkplace(s.GetWorkplace());
        else if (c.GetWorkplace() != s.GetWorkplace())
            c.SetWorkplace(QString());

        const TVornStringListReadOnly* jobs = s.GetJobs();
        for (int i = 0; i < jobs->GetCount(); ++i)
            if (IndexOfExact(*c.GetJobs(), jobs->GetString(i)) < 0)
                c.AddJob(jobs->GetString(i));
        const TVornStringListReadOnly* devSets = s.GetDevSets();
        for (int i = 0; i < devSets->GetCount(); ++i)
            if (IndexOfExact(*c.GetDevSets(), devSets->GetString(i)) < 0)
                c.AddDevSet(devSets->GetString(i));

        if (s.GetFirstName() != c.GetFirstName())
            c.SetFirstName(QString());
        if (s.GetMiddleNames() != c.GetMiddleNames())
            c.SetMiddleNames(QString());
        if (s.GetFamilyName() != c.GetFamilyName())
            c.SetFamilyName(QString());
        if (s.GetPatientID() != c.GetPatientID())
            c.SetPatientID(QString());
        if (s.GetDOB() != c.GetDOB())
            c.SetDOB(NoDate);
        if (s.GetAge() != c.GetAge())
            c.SetAge(0);
        if (s.GetRace() != c.GetRace())
            c.SetRace(raceVarious);
        if (s.GetInstruction() != c.GetInstruction())
            c.SetInstruction(itVarious);
        if (s.GetSex() != c.GetSex())
            c.SetSex(sexVarious);
        if (s.GetHeight() != c.GetHeight())
            c.SetHeight(0);
        // Other combinations keep the meter the combination gave.
        if (FMeterCombination == mcSameMeter && s.GetMeterName() != c.GetMeterName())
            c.SetMeterName(QString());
        if (s.GetConfoundingFactors() != c.GetConfoundingFactors())
            c.SetConfoundingFactors(cfVarious);
        if (s.GetHalfScale() != c.GetHalfScale())
            c.SetHalfScale(T3SNotSure);
        if (s.GetNegGS() != c.GetNegGS())
            c.SetNegGS(ngsVarious);
        if (s.GetPosGS() != c.GetPosGS())
            c.SetPosGS(pgsVarious);
        // Each reading type is judged by itself, and so are its three values: a differing
        // predicted value for one type leaves its ranges and the other types alone.
        for (int t = 0; t < ReadingTypeCount; ++t) {
            const auto type = static_cast<TReadingType>(t);
            if (s.GetPredicted(type) != c.GetPredicted(type))
                c.SetPredicted(type, 0);
            if (s.GetUpperRange(type) != c.GetUpperRange(type))
                c.SetUpperRange(type, 0);
            if (s.GetLowerRange(type) != c.GetLowerRange(type))
                c.SetLowerRange(type, 0);
        }
    });
}

// The score is kept until the next Combine, which frees it, so callers should not hold the pointer
// beyond that.
TCalculateSerix2bScore* TCombineAndSplitRecords::GetCombinedScore()
{
    if (!FCombinedScore) {
        try {
            FCombinedScore = MakeScore(*FCombinedRecord->GetRecordReadOnly());
            FScoreCalculated = true;
        } catch (...) {
            // Set before the exception is passed on, so GetScoreCalculated is right whether the
            // failure is raised or tolerated.
            FScoreCalculated = false;
            if (!FTolerateScoreFailure)
                throw;
        }
    }
    return FCombinedScore.get();
}

std::unique_ptr<TCalculateSerix2bScore>
TCombineAndSplitRecords::MakeScore(const TSpirometryRecordReadOnly& record) const
{
    auto score = std::make_unique<TCalculateSerix2bScore>();
    // The interpreter needs the record's own settings before the calculation starts. The score
    // keeps referring to the record, which must therefore outlive it.
    score->GetInterpreter().SetInterpretation(*record.GetDemographic()->GetInterpretation(), record);
    score->CalculateForRecord(record, FProcessor);
    return score;
}

void TCombineAndSplitRecords::SplitIntoRanges(const std::vector<TDateTime>& starts,
                                              const std::vector<TDateTime>& ends)
{
    // Checked before the old ranges are cleared, so a refused call leaves them as they were.
    // Surplus ends are ignored: two starts with three ends give two ranges.
    if (ends.size() < starts.size())
        throw ERangeError(SxMessages::RangeError);
    TVornDateRangeList* ranges = FSplitRanges.GetEditable();
    ranges->Clear();
    for (size_t i = 0; i < starts.size(); ++i)
        ranges->AddDateRange(QString(), starts[i], ends[i]);
    Split();
}

void TCombineAndSplitRecords::Split()
{
    // Tested before anything is set aside, so the previous split stays current when there is
    // nothing to cut.
    if (FCombinedRecord->GetRecordReadOnly()->GetTimeline()->GetCount() == 0)
        throw ECombineAndSplitException(NoRecordsToSplit);

    // Only the owning pointers move; the records, lists and scores stay at their addresses, which
    // keeps a caller's earlier pointers valid. Memory for earlier splits is therefore held until
    // this object is destroyed.
    FEarlierSplitScores.push_back(std::move(FSplitScores));
    FEarlierSplitLists.push_back(std::move(FSplitRecords));
    for (auto& record : FSplitRecordsOwned)
        FEarlierSplitRecords.push_back(std::move(record));
    FSplitRecordsOwned.clear();
    FSplitRecords = std::make_unique<TSpirometryRecordReadOnlyObjectListContainer>();
    FSplitScores = std::make_unique<TCalculateSerix2bScoreListContainer>();

    const TVornDateRangeListReadOnly* ranges = FSplitRanges.GetReadOnly();
    for (int i = 0; i < ranges->GetCount(); ++i) {
        const TVornDateRangeReadOnly* range = ranges->GetDateRange(i);
        // A start equal to the end is accepted and selects a single moment. For a reversed range
        // the exception comes after the ranges before it have been cut and listed, but before any
        // score is made.
        if (range->GetStartDate() > range->GetEndDate())
            throw ECombineAndSplitException(InvalidTimeSpan);
        auto record = MakeSplitRecord(*range);
        FSplitRecords->GetList()->Add(record->GetRecordReadOnly());
        FSplitRecordsOwned.push_back(std::move(record));
    }

    // Scores are made in the order of the records, so the same index fits both lists. A failed
    // analysis is raised here in any case; FTolerateScoreFailure applies to the combined score
    // alone.
    for (const auto& record : FSplitRecordsOwned)
        FSplitScores->GetList()->Add(MakeScore(*record->GetRecordReadOnly()));
}

std::unique_ptr<TSpirometryRecordContainer>
TCombineAndSplitRecords::MakeSplitRecord(const TVornDateRangeReadOnly& range)
{
    const TDateTime start = range.GetStartDate();
    const TDateTime end = range.GetEndDate();
    auto container = std::make_unique<TSpirometryRecordContainer>();

    // Finds the first and last source whose time span meets the range. As the sources are sorted,
    // everything between the two is taken to belong as well, whatever its own span.
    const TSpirometryRecordReadOnlyObjectList* sources = FSources.GetList();
    int firstSource = -1;
    int lastSource = -1;
    for (int i = 0; i < sources->GetCount(); ++i) {
        const TSpan span = TimelineSpan(*sources->GetRecord(i)->GetTimeline());
        if (!span.Empty && IntervalsOverlap(span.First, span.Last, start, end)) {
            if (firstSource < 0)
                firstSource = i;
            lastSource = i;
        }
    }
    // A range that touches no source still yields a record, an empty one, so that records and
    // ranges keep the same indexes.
    if (firstSource < 0)
        return container;

    const TSpirometryRecordReadOnly& combined = *FCombinedRecord->GetRecordReadOnly();
    TSpirometryRecord& record = *container->GetRecord();
    InRecordBatch(record, [&] {
        TDemographic& header = *record.GetDemographic();
        // The copied start-work items below carry positions in the combined record's list of work
        // exposures, so the header has to come from there and not from a source.
        header.AssignWithEdit(*combined.GetDemographic());
        InHeaderEdit(header, [&] {
            // These four describe all sources together in the combined header. They are emptied
            // and rebuilt from the sources of this range, so that a split record does not name
            // agents or workplaces of another period.
            header.SetWorkplace(QString());
            header.SetExposure(QString());
            header.ClearAgents();
            header.ClearTreatments();
            // Once two sources disagree about the exposure it stays empty.
            bool exposuresDiffer = false;
            for (int i = firstSource; i <= lastSource; ++i) {
                const TDemographicReadOnly& s = *sources->GetRecord(i)->GetDemographic();
                AddMissingAgents(header, *s.GetAgents());
                AddMissingTreatments(header, *s.GetTreatments());
                // With "Flour", "Welding", "Flour" the first source fills the field, the second
                // empties it and sets the flag, and the third finds the flag set and cannot fill
                // it again.
                if (!exposuresDiffer && header.GetExposure().isEmpty()) {
                    header.SetExposure(s.GetExposure());
                } else if (header.GetExposure() != s.GetExposure()) {
                    header.SetExposure(QString());
                    exposuresDiffer = true;
                }
                if (header.GetInstruction() != s.GetInstruction())
                    header.SetInstruction(itVarious);
                // Workplaces are listed, not cleared, when they differ: "Mill", "Bakery", "Mill"
                // becomes "Mill, Bakery".
                const QString workplace = s.GetWorkplace();
                if (!workplace.isEmpty() && !header.GetWorkplace().contains(workplace)) {
                    header.SetWorkplace(header.GetWorkplace().isEmpty()
                                            ? workplace
                                            : header.GetWorkplace() + QStringLiteral(", ") + workplace);
                }
            }
        });

        const TSpirometryListReadOnly* items = combined.GetTimeline();
        for (int i = 0; i < items->GetCount(); ++i) {
            const TSpirometryItemReadOnly* item = items->GetTimelineItem(i);
            // Both bounds are included, so an item exactly on the border of two adjoining ranges
            // goes into both. The time of day counts: an end of 12.0 leaves out an item at 12.5.
            if (item->GetDateTime() >= start && item->GetDateTime() <= end)
                record.AddItem(TSpirometryContainer::CreateCopy(*item));
        }

        // The combined record already holds the comments of all sources. One that reaches into the
        // range is copied whole, with its own dates, and not cut to the bounds.
        const TSerixCommentListReadOnly* comments = combined.GetComments();
        for (int i = 0; i < comments->GetCount(); ++i) {
            const TSerixCommentReadOnly* comment = comments->GetItem(i);
            if (IntervalsOverlap(comment->GetStartDate(), comment->GetEndDate(), start, end))
                AddCommentCopy(record, *comment);
        }
        // Taken from the sources because the combined record's copies of later sources have dates
        // put in front of the text. Opinions are not filtered by date: each one of a source in the
        // run is copied.
        for (int i = firstSource; i <= lastSource; ++i) {
            const TSerixOpinionListReadOnly* opinions = sources->GetRecord(i)->GetOpinions();
            for (int j = 0; j < opinions->GetCount(); ++j)
                AddOpinionCopy(record, *opinions->GetItem(j), opinions->GetItem(j)->GetOpinion());
        }
    });
    // Cutting at the bounds can separate an event from the one that ends it. The call stands after
    // the batch because the timeline is not kept in order while one is open.
    record.AddMissingEndEvents();
    return container;
}

// Each Split replaces the list, so ask again afterwards; a pointer obtained earlier goes on
// showing the earlier records.
const TSpirometryRecordReadOnlyObjectListReadOnly* TCombineAndSplitRecords::GetSplitRecords() const
{
    return FSplitRecords->GetReadOnly();
}

TCalculateSerix2bScoreListReadOnly* TCombineAndSplitRecords::GetSplitScores() const
{
    return FSplitScores->GetListReadOnly();
}
