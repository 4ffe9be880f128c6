#pragma once
// Joins several records of one patient into one combined record in date order, reconciling their
// headers, work exposures, meters, events, comments and opinions, and cuts a combined record into
// date ranges, each a record of its own with its own analysis.

#include "sxdatetime.h"
#include "sxexceptions.h"
#include "uspirometryrecord.h"
#include "vornlists.h"
#include "vorntypedlists.h"

#include <QString>
#include <memory>
#include <vector>

class IProcessUserMessage;
class TCalculateSerix2bScore;
class TCalculateSerix2bScoreListContainer;
class TCalculateSerix2bScoreListReadOnly;

SX_DECLARE_EXCEPTION(ECombineAndSplitException, Exception)

// How the meters of the sources go together.
enum : quint8 {
    mcSameMeter = 0,         // every source has the first source's meter
    mcLinear = 1,            // linear meters, perhaps with Mini-Wright Non Linear ones linearised
    mcNonLinear = 2,         // non-linear meters only
    mcLinearAndNonLinear = 3 // linear with fixed non-linear meters, or an unknown meter
};

// The meter combination of records, in the order given (the first is the reference).
quint8 MeterCombination(const std::vector<TMeterType>& meterTypes);

class TCombineAndSplitRecords
{
public:
    // The processor is not owned and must outlive the object; it may be null.
    explicit TCombineAndSplitRecords(IProcessUserMessage* processor);
    ~TCombineAndSplitRecords();
    TCombineAndSplitRecords(const TCombineAndSplitRecords&) = delete;
    TCombineAndSplitRecords& operator=(const TCombineAndSplitRecords&) = delete;

    // Sources are referenced, never changed, and must outlive the object.
    void AddRecord(const TSpirometryRecordReadOnly& record);
    // With a patient id (trimmed): every record with that id; without: every record of that full name
    // and no id. Both compared in upper case.
    void AddRecordsOfPatient(const QString& fullName, const QString& patientID,
                             const TVornListReadOnly& records);
    // Adds every record of the list, then combines.
    void SetRecords(const TVornListReadOnly& records);
    void Combine();

    TSpirometryRecordReadOnly* GetCombinedRecordReadOnly() const
    {
        return FCombinedRecord->GetRecordReadOnly();
    }
    TSpirometryRecord* GetCombinedRecord() const { return FCombinedRecord->GetRecord(); }
    TSpirometryRecordContainer* GetCombinedRecordContainer() const { return FCombinedRecord.get(); }
    const TSpirometryRecordReadOnlyObjectListReadOnly* GetSources() const { return FSources.GetReadOnly(); }

    // Made on first request. A failed analysis is raised unless tolerated; then the result is null and
    // the next request tries again.
    TCalculateSerix2bScore* GetCombinedScore();

    // One range per start with the end of the same index; fewer ends than starts raise ERangeError.
    void SplitIntoRanges(const std::vector<TDateTime>& starts, const std::vector<TDateTime>& ends);
    // Splits over the split ranges. Records and scores of an earlier split are no longer listed but
    // stay alive until this object is freed, so views a caller still holds remain valid.
    void Split();
    const TSpirometryRecordReadOnlyObjectListReadOnly* GetSplitRecords() const;
    TCalculateSerix2bScoreListReadOnly* GetSplitScores() const;
    TVornDateRangeList* GetSplitRanges() const { return FSplitRanges.GetEditable(); }

    quint8 GetMeterCombination() const { return FMeterCombination; }
    bool GetLinearityConsistent() const { return FLinearityConsistent; }
    bool GetDatesOverlapped() const { return FDatesOverlapped; }
    bool GetEventsInOrder() const { return FEventsInOrder; }
    bool GetScoreCalculated() const { return FScoreCalculated; }

    bool GetAllowLinearWithNonLinear() const { return FAllowLinearWithNonLinear; }
    void SetAllowLinearWithNonLinear(bool value) { FAllowLinearWithNonLinear = value; }
    bool GetAllowOverlappingDates() const { return FAllowOverlappingDates; }
    void SetAllowOverlappingDates(bool value) { FAllowOverlappingDates = value; }
    bool GetAllowEventsOutOfOrder() const { return FAllowEventsOutOfOrder; }
    void SetAllowEventsOutOfOrder(bool value) { FAllowEventsOutOfOrder = value; }
    bool GetTolerateScoreFailure() const { return FTolerateScoreFailure; }
    void SetTolerateScoreFailure(bool value) { FTolerateScoreFailure = value; }

private:
    void WorkOutMeterCombination();
    void ApplyMeterCombination(TSpirometryRecord& combined);
    void Append(const TSpirometryRecordReadOnly& source, TSpirometryRecord& combined);
    void MergeHeader(const TSpirometryRecordReadOnly& source, TSpirometryRecord& combined);
    bool Linearises(const TSpirometryRecordReadOnly& source) const;
    std::unique_ptr<TSpirometryRecordContainer> MakeSplitRecord(const TVornDateRangeReadOnly& range);
    std::unique_ptr<TCalculateSerix2bScore> MakeScore(const TSpirometryRecordReadOnly& record) const;

    TSpirometryRecordReadOnlyObjectListContainer FSources;
    std::unique_ptr<TSpirometryRecordContainer> FCombinedRecord;
    std::unique_ptr<TCalculateSerix2bScore> FCombinedScore;
    // The records of the last split, owned here and referenced by the list.
    std::vector<std::unique_ptr<TSpirometryRecordContainer>> FSplitRecordsOwned;
    std::unique_ptr<TSpirometryRecordReadOnlyObjectListContainer> FSplitRecords;
    std::unique_ptr<TCalculateSerix2bScoreListContainer> FSplitScores;
    // Earlier splits, kept for callers that still hold them.
    std::vector<std::unique_ptr<TSpirometryRecordContainer>> FEarlierSplitRecords;
    std::vector<std::unique_ptr<TSpirometryRecordReadOnlyObjectListContainer>> FEarlierSplitLists;
    std::vector<std::unique_ptr<TCalculateSerix2bScoreListContainer>> FEarlierSplitScores;
    // While a source is appended: for each of its work exposures, its index in the combined record.
    std::vector<int> FExposureMap;
    quint8 FMeterCombination = mcSameMeter;
    TVornDateRangeListContainer FSplitRanges;
    bool FAllowLinearWithNonLinear = false;
    bool FLinearityConsistent = false;
    bool FAllowOverlappingDates = false;
    bool FDatesOverlapped = false;
    bool FAllowEventsOutOfOrder = false;
    bool FEventsInOrder = false;
    bool FTolerateScoreFailure = false;
    bool FScoreCalculated = false;
    IProcessUserMessage* FProcessor;
};
