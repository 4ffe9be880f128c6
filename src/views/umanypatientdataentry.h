#pragma once
// "Many Patient Data Entry": sets header fields on many open records at once. The user picks the
// records, edits one header combined from them, confirms the changed fields, and every chosen record
// receives exactly those; a results window lists what was set, added and removed under each record.

#include <QStringList>

class TDemographicReadOnly;
class TSpirometryRecord;

class TManyPatientDataEntry
{
public:
    // The whole operation over the file controller's records.
    void Run();

    // The labels of the fields in which the edited header differs from the combined one, in order. A
    // field left at "Various" counts as unchanged.
    static QStringList ChangedFields(const TDemographicReadOnly& edited,
                                     const TDemographicReadOnly& combined);
    // Applies to the record every change from the combined header to the edited one, adding a line to the
    // results for each.
    static void ApplyChanges(TSpirometryRecord& record, const TDemographicReadOnly& edited,
                             const TDemographicReadOnly& combined, QStringList& results);
};
