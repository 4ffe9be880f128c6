#pragma once
// The Spida 5 software's Access database: one record per chosen patient with the demographics and one
// reading per test result of the patient's examinations, each with one blow and its two curves. A
// patient is known by "last name, first name, date of birth" as the database writes it.

#include "accessimport.h"

#include <vector>

class TSpirometryGraphContainer;

namespace Spida5Queries
{
// "patientname": distinct, ordered by name.
std::unique_ptr<TMemoryDataSet> PatientNames(TAccessDatabase& database);
// Every patient row with its patientname, in table order.
std::unique_ptr<TMemoryDataSet> Demographics(TAccessDatabase& database);
// One row per examination and test result named in its TEST1 to TEST30, ordered by patient id and
// examination date.
std::unique_ptr<TMemoryDataSet> Tests(TAccessDatabase& database);
} // namespace Spida5Queries

class TSpida5Import : public TAccessImport
{
public:
    static const QString DemographicsFailure;
    static const QString InvalidGraphWarning;

    using TAccessImport::TAccessImport;

    void Import(const QString& fileName, const IProcessUserMessagePtr& messages,
                TStringList& records) override;

    // An x-y curve from (0, 0) and the count's pairs of whole numbers (separated by CR, LF, commas or
    // blanks) whose y is not negative, scaled; a negative y sets invalid. Fewer numbers than the count
    // asks for raise EConvertError.
    static std::unique_ptr<TSpirometryGraphContainer>
    ReadCurve(const QString& text, int count, double xFactor, double yFactor, bool& invalid);

private:
    void ReadDemographics(TAccessDatabase& database, const QString& fileName);
    void ReadTests(TAccessDatabase& database);

    std::vector<bool> FInvalidGraph;
};
