/*
 * Gives a new-record request its own empty lists and compares its two pairs of names.
 */
#include "uobjectsepr.h"

#include "sxstrings.h"

TNewRecordData::TNewRecordData()
    : FJobs(std::make_unique<TNewRecordJobs>()), FDevSets(std::make_unique<TStringList>()),
      FTreatments(std::make_unique<TStringList>()), FAgents(std::make_unique<TSerixAgentListContainer>()),
      FGoldStandards(std::make_unique<TStringList>())
{
}

TNewRecordData::~TNewRecordData() = default;

bool TNewRecordData::NamesMatchDemographic() const
{
    // Both names must match: " ann " equals "ANN", and two empty names are equal too.
    return LowerCase(Trim(FirstName)) == LowerCase(Trim(DemographicFirstName)) &&
           LowerCase(Trim(Surname)) == LowerCase(Trim(DemographicSurname));
}
