#pragma once
// The EasyOne spirometer's Access database: one record per chosen patient with the demographics, the
// day's events typed into the test's patient id as HHMM groups (wake up, start work, end work), go to
// bed at graded tests, and one reading per test with its blows and their curves.

#include "accessimport.h"
#include "sxdatetime.h"

#include <QByteArray>

class TSpirometryGraphContainer;

// The queries, each over the database's tables, rows and fields named as the import reads them.
namespace EasyOneQueries
{
// "name": distinct, ordered by name.
std::unique_ptr<TMemoryDataSet> PatientNames(TAccessDatabase& database);
// name, bd, h, w, g, s, e, a: one row per name with the first test's values.
std::unique_ptr<TMemoryDataSet> Demographics(TAccessDatabase& database);
// Date, PatientID, Name, ordered by name and date.
std::unique_ptr<TMemoryDataSet> EventTimes(TAccessDatabase& database);
// name, date, qcgrade of the tests graded 3 or 11, distinct, ordered by name.
std::unique_ptr<TMemoryDataSet> GradedTestTimes(TAccessDatabase& database);
// The tests' trials before any drug (PrePost 0), ordered by name, SerNr and RecNum.
std::unique_ptr<TMemoryDataSet> Trials(TAccessDatabase& database);
} // namespace EasyOneQueries

class TEasyOneImport : public TAccessImport
{
public:
    using TAccessImport::TAccessImport;

    void Import(const QString& fileName, const IProcessUserMessagePtr& messages,
                TStringList& records) override;

    // "HHMM" as a time of day; 0 (none) when the hours or the minutes are not two digits of a time.
    static TDateTime HHMMToTime(const QString& text);
    // A fixed-spacing curve from x 0 of little-endian 16-bit samples, y = -(scale x sample); at most as
    // many samples as the bytes hold.
    static std::unique_ptr<TSpirometryGraphContainer> ReadCurve(const QByteArray& bytes, int count,
                                                                double scale, double spacing);

private:
    void ReadDemographics(TAccessDatabase& database);
    void ReadEventTimes(TAccessDatabase& database);
    void ReadGradedTestTimes(TAccessDatabase& database);
    void ReadTrials(TAccessDatabase& database);
};
