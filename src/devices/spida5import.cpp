/*
 * Imports patients and their blows from a Spida 5 Access database. The functions in Spida5Queries
 * read whole tables and do the joining, sorting and removal of duplicates in memory; Import offers
 * the patient names for choice, makes a record for the chosen patients, adds the blows and hands
 * the records out. The composed "patientname" links the three result sets to the choice. The
 * choice has to come first, as it fixes the positions used for records and for FInvalidGraph, and
 * the demographics come before the tests.
 */
#include "spida5import.h"

#include "DBUtils.h"
#include "Demographic.h"
#include "sxstrings.h"
#include "uspirometryblows.h"
#include "uspirometryrecord.h"
#include "uspirometrytimeline.h"

#include <QHash>
#include <QRegularExpression>

namespace
{

// last_name + ", " + first_name + ", " + cstr(dob), from the three fields at the indexes.
QVariant PatientName(const Jet::TRows& rows, const std::vector<QVariant>& row, int last, int first, int dob)
{
    // Rows are matched to a chosen patient by this text, so every query has to build it from the
    // same fields in the same order. The index arguments differ only because the column orders do.
    const QVariant separator = QStringLiteral(", ");
    return Jet::Concat({row[size_t(last)], separator, row[size_t(first)], separator,
                        Jet::CStr(row[size_t(dob)], rows.Types[size_t(dob)])});
}

QStringList TestColumns()
{
    // Tests relies on these positions: the id at 0, the date at 1 and the test columns from 2 on.
    QStringList columns{QStringLiteral("ID"), QStringLiteral("DATE")};
    for (int i = 1; i <= 30; ++i)
        columns << QStringLiteral("TEST%1").arg(i);
    return columns;
}

} // namespace

namespace Spida5Queries
{

std::unique_ptr<TMemoryDataSet> PatientNames(TAccessDatabase& database)
{
    const Jet::TRows patients =
        Jet::ReadRows(database, QStringLiteral("patient_details"),
                      {QStringLiteral("last_name"), QStringLiteral("first_name"), QStringLiteral("dob")});
    Jet::TRows rows{{QStringLiteral("patientname")}, {TFieldType::ftString}, {}};
    for (const std::vector<QVariant>& patient : patients.Rows)
        rows.Rows.push_back({PatientName(patients, patient, 0, 1, 2)});
    // Patients with equal names and date of birth become one entry in the choice.
    Jet::Distinct(rows);
    Jet::OrderBy(rows, {0});
    return Jet::ToDataSet(rows);
}

std::unique_ptr<TMemoryDataSet> Demographics(TAccessDatabase& database)
{
    Jet::TRows rows =
        Jet::ReadRows(database, QStringLiteral("patient_details"),
                      {QStringLiteral("id"), QStringLiteral("first_name"), QStringLiteral("last_name"),
                       QStringLiteral("dob"), QStringLiteral("medication"), QStringLiteral("height"),
                       QStringLiteral("sex"), QStringLiteral("weight"), QStringLiteral("race"),
                       QStringLiteral("smoker"), QStringLiteral("occupation")});
    // Names, types and every row get the new column at the same position, or the later columns
    // would be read under wrong names.
    rows.Names.insert(5, QStringLiteral("patientname"));
    rows.Types.insert(rows.Types.begin() + 5, TFieldType::ftString);
    // The types already hold the extra column here, but the date of birth at 3 lies before
    // position 5, so its index is still right.
    for (std::vector<QVariant>& row : rows.Rows)
        row.insert(row.begin() + 5, PatientName(rows, row, 2, 1, 3));
    return Jet::ToDataSet(rows);
}

// An inner join of patients, exams and results: a patient without exams, or an exam without
// matching results, gives no row.
std::unique_ptr<TMemoryDataSet> Tests(TAccessDatabase& database)
{
    const Jet::TRows patients = Jet::ReadRows(database, QStringLiteral("PATIENT_DETAILS"),
                                              {QStringLiteral("ID"), QStringLiteral("first_name"),
                                               QStringLiteral("last_name"), QStringLiteral("dob")});
    const Jet::TRows exams = Jet::ReadRows(database, QStringLiteral("EXAM_RESULTS"), TestColumns());
    // INDEX has to stay first: it is the join key at position 0, and the rest is appended as a
    // block from position 1.
    const QStringList resultColumns{
        QStringLiteral("INDEX"),      QStringLiteral("FEV1"),       QStringLiteral("FEV3"),
        QStringLiteral("FEV6"),       QStringLiteral("FVC"),        QStringLiteral("PEF"),
        QStringLiteral("FEF25"),      QStringLiteral("FEF50"),      QStringLiteral("FEF75"),
        QStringLiteral("FEF25-75"),   QStringLiteral("PIF"),        QStringLiteral("GRAPH_TYPE"),
        QStringLiteral("FVL_COUNT"),  QStringLiteral("VTL_COUNT"),  QStringLiteral("FVL_XSCALE"),
        QStringLiteral("FVL_YSCALE"), QStringLiteral("VTL_XSCALE"), QStringLiteral("VTL_YSCALE"),
        QStringLiteral("FVL"),        QStringLiteral("VTL")};
    const Jet::TRows results = Jet::ReadRows(database, QStringLiteral("TEST_RESULTS"), resultColumns);

    Jet::TRows rows;
    rows.Names =
        QStringList{QStringLiteral("patientname"), QStringLiteral("ID"),  QStringLiteral("first_name"),
                    QStringLiteral("last_name"),   QStringLiteral("dob"), QStringLiteral("INDEX"),
                    QStringLiteral("DATE")} +
        resultColumns.mid(1);
    // Same order as the names above: five patient columns, then INDEX from the results and DATE
    // from the exams. The other result columns follow.
    rows.Types = {TFieldType::ftString, patients.Types[0], patients.Types[1], patients.Types[2],
                  patients.Types[3],    results.Types[0],  exams.Types[1]};
    rows.Types.insert(rows.Types.end(), results.Types.begin() + 1, results.Types.end());

    // Lookup from patient id to exam positions, so that the table is not searched for each
    // patient. Rows with a null id are left out, as null matches nothing in a join.
    QHash<QString, std::vector<size_t>> examsByID;
    for (size_t i = 0; i < exams.Rows.size(); ++i)
        if (exams.Rows[i][0].isValid())
            examsByID[Jet::Key(exams.Rows[i][0])].push_back(i);
    QHash<QString, std::vector<size_t>> resultsByIndex;
    for (size_t i = 0; i < results.Rows.size(); ++i)
        if (results.Rows[i][0].isValid())
            resultsByIndex[Jet::Key(results.Rows[i][0])].push_back(i);

    for (const std::vector<QVariant>& patient : patients.Rows) {
        if (!patient[0].isValid())
            continue;
        const QVariant name = PatientName(patients, patient, 2, 1, 3);
        for (size_t e : examsByID.value(Jet::Key(patient[0]))) {
            const std::vector<QVariant>& exam = exams.Rows[e];
            // Every result named by any of the exam's tests, once, in table order.
            std::vector<size_t> matched;
            // Starts behind ID and DATE; unused test columns are null and skipped.
            for (size_t t = 2; t < exam.size(); ++t)
                if (exam[t].isValid())
                    for (size_t r : resultsByIndex.value(Jet::Key(exam[t])))
                        matched.push_back(r);
            // std::unique removes only neighbouring duplicates, hence the sort. Positions 7, 3, 7
            // become 3, 7, 7 and then 3, 7.
            std::sort(matched.begin(), matched.end());
            matched.erase(std::unique(matched.begin(), matched.end()), matched.end());
            for (size_t r : matched) {
                // The values follow the order of rows.Names, with INDEX taken from the result and
                // DATE from the exam.
                std::vector<QVariant> row{name,       patient[0],         patient[1], patient[2],
                                          patient[3], results.Rows[r][0], exam[1]};
                row.insert(row.end(), results.Rows[r].begin() + 1, results.Rows[r].end());
                rows.Rows.push_back(std::move(row));
            }
        }
    }
    // Column 1 is the patient's ID and column 6 the DATE, so each patient's rows stand together in
    // order of time.
    Jet::OrderBy(rows, {1, 6});
    return Jet::ToDataSet(rows);
}

} // namespace Spida5Queries

// ---------------------------------------------------------------------------------------------------

const QString TSpida5Import::DemographicsFailure =
    QStringLiteral("Could not read demographic information from this Spida 5 database file: ");
const QString TSpida5Import::InvalidGraphWarning = QStringLiteral(
    "Invalid graph data found. Some graphs will be missing some data points. This is a Spida5 problem with "
    "high peak flow readings. This problem only affects the graphs and not the readings.");

namespace
{

TRace Spida5Race(int code)
{
    switch (code) {
    case 0:
        return raceCaucasian;
    case 2:
        return raceBlackAfrican;
    case 3:
        return raceHispanic;
    case 4:
        return raceAsian;
    case 5:
        return raceOther;
    // A code without a case of its own gives an unknown race instead of stopping the import.
    default:
        return raceUnknown;
    }
}

} // namespace

std::unique_ptr<TSpirometryGraphContainer>
TSpida5Import::ReadCurve(const QString& text, int count, double xFactor, double yFactor, bool& invalid)
{
    static const QRegularExpression separators(QStringLiteral("[\\r\\n, ]+"));
    const QStringList numbers = text.split(separators, Qt::SkipEmptyParts);
    // Each point takes two numbers, so a count of 3 needs 6. A negative count is taken as 0, and
    // widening before doubling avoids an overflow. Surplus numbers are ignored.
    const qint64 wanted = 2 * qint64(std::max(count, 0));
    if (numbers.size() < wanted)
        throw EConvertError(QStringLiteral("The curve holds %1 numbers where %2 are expected")
                                .arg(numbers.size())
                                .arg(wanted));
    // The curve starts at the origin, so the graph has at least one point even when count is 0.
    std::vector<std::pair<Single, Single>> points{{0, 0}};
    for (qint64 i = 0; i < wanted; i += 2) {
        const int x = StrToInt(numbers[i]);
        const int y = StrToInt(numbers[i + 1]);
        // A point with a negative y is dropped and reported through the flag. The flag is never
        // cleared here, so one variable can serve several curves.
        if (y < 0) {
            invalid = true;
            continue;
        }
        points.emplace_back(Single(x * xFactor), Single(y * yFactor));
    }
    auto graph = std::make_unique<TSpirometryGraphXY>();
    // The size is known only now, after the negative points have dropped out, and is set before
    // the points are filled in.
    graph->SetCount(int(points.size()));
    for (size_t i = 0; i < points.size(); ++i) {
        graph->SetX(int(i), points[i].first);
        graph->SetY(int(i), points[i].second);
    }
    return TSpirometryGraphContainer::CreateWithGraph(std::move(graph));
}

void TSpida5Import::Import(const QString& fileName, const IProcessUserMessagePtr& messages,
                           TStringList& records)
{
    std::unique_ptr<TAccessDatabase> database = Connect(fileName);
    TStringList names;
    {
        std::unique_ptr<TMemoryDataSet> rows = Spida5Queries::PatientNames(*database);
        ColumnToStrings(names, *rows, QStringLiteral("patientname"), false, false);
    }
    QStringList list;
    for (int i = 0; i < names.GetCount(); ++i)
        list << names.GetString(i);
    // Without a choice the import ends here, with records unchanged.
    if (!ChoosePatients(list, messages))
        return;
    // One flag for each chosen patient, at the same position as the record; assign also clears
    // what an earlier import left.
    FInvalidGraph.assign(size_t(GetChosenNames().size()), false);
    try {
        ReadDemographics(*database, fileName);
    } catch (const std::exception& e) {
        // Records made before the failure are dropped, so that no half-filled ones remain when the
        // exception goes on to the caller.
        FreeRecords();
        messages->ProcessMessage(QString(), DemographicsFailure + QString::fromUtf8(e.what()), QString());
        throw;
    }
    // Outside the try above, so a failure in the tests is not reported as one of the demographics.
    WithProgress(int(GetChosenNames().size()), [&] { ReadTests(*database); });
    HandOutRecords(records, [this](int index, TSpirometryRecord& record) {
        // The warning comes once for each patient, however many curves lost points.
        if (FInvalidGraph[size_t(index)])
            ChildOf(index).ProcessMessage(QString(), InvalidGraphWarning, QString());
        // The age comes first, because predicted values depend on it.
        record.UpdateAgeFromDOB();
        if (record.GetDemographic()->CanCalculatePredicteds())
            record.GetDemographic()->CalculatePredicteds();
    });
}

void TSpida5Import::ReadDemographics(TAccessDatabase& database, const QString& fileName)
{
    std::unique_ptr<TMemoryDataSet> rows = Spida5Queries::Demographics(database);
    ForEachRow(
        [&](TDataSet& row) {
            // Rows of patients who were not chosen have no position and are skipped.
            const int index = IndexOfChosen(row.FieldByName(QStringLiteral("patientname")).AsString());
            if (index < 0)
                return;
            TSpirometryRecord& record = NewRecord(index);
            TDemographic* demographic = record.GetDemographic();
            demographic->SetFirstName(row.FieldByName(QStringLiteral("first_name")).AsString());
            demographic->SetFamilyName(row.FieldByName(QStringLiteral("last_name")).AsString());
            demographic->SetPatientID(row.FieldByName(QStringLiteral("id")).AsString());
            const QString occupation = row.FieldByName(QStringLiteral("occupation")).AsString();
            if (!occupation.isEmpty())
                demographic->AddJob(occupation);
            const QString medication = row.FieldByName(QStringLiteral("medication")).AsString();
            if (!medication.isEmpty())
                demographic->AddTreatment(medication);
            demographic->SetMeterType(mtMicroMedicalSpida5);
            const TField dob = row.FieldByName(QStringLiteral("dob"));
            // A null date would otherwise be stored as if it were a real date of birth.
            if (!dob.IsNull())
                demographic->SetDOB(dob.AsDateTime());
            // A stored 172 becomes 1.72; the weight below is divided in the same way, 7050 giving
            // 70.5.
            demographic->SetHeight(Single(row.FieldByName(QStringLiteral("height")).AsFloat() / 100));
            record.GetCorvaneHeader()->SetWeight(
                Single(row.FieldByName(QStringLiteral("weight")).AsFloat() / 100));
            // The test is for non-zero, so 1 and -1 both count as set; the smoker field is read
            // likewise.
            demographic->SetSex(row.FieldByName(QStringLiteral("sex")).AsFloat() != 0 ? sexFemale : sexMale);
            demographic->SetRace(Spida5Race(row.FieldByName(QStringLiteral("race")).AsInteger()));
            record.GetCorvaneHeader()->SetSmoker(row.FieldByName(QStringLiteral("smoker")).AsFloat() != 0);
            record.GetCorvaneHeader()->SetSourceFile(fileName);
        },
        *rows, false);
}

void TSpida5Import::ReadTests(TAccessDatabase& database)
{
    std::unique_ptr<TMemoryDataSet> rows = Spida5Queries::Tests(database);
    // Ten slots for the ten measures below; both lists go into the same AddBlow call and have to
    // stay equally long.
    static const std::vector<quint8> measureSlots{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    // Hundredths; flows in L/s.
    static const std::vector<TMeasureColumn> measures{
        {"PEF", 60},   {"FEV1", 1},   {"FEV3", 1},   {"FEV6", 1},      {"FVC", 1},
        {"FEF25", 60}, {"FEF50", 60}, {"FEF75", 60}, {"FEF25-75", 60}, {"PIF", 60}};
    // Works through the joined rows by patient name and INDEX. The first callback dates the
    // reading, the second adds the row's measures and two curves as a blow.
    ReadBlows(
        *rows, QStringLiteral("patientname"), {QStringLiteral("INDEX")},
        [](TDataSet& row, TSpirometryReadingContainer& reading) {
            reading.SetDateTime(row.FieldByName(QStringLiteral("DATE")).AsDateTime());
        },
        [this](TDataSet& row, int patient, TSpirometryReading& reading) {
            // Shared by both curves of the row, so either of them can set it.
            bool invalid = false;
            // With these factors the pair 35, 80 becomes 3.5 and 480.
            auto flowVolume =
                ReadCurve(row.FieldByName(QStringLiteral("FVL")).AsString(),
                          row.FieldByName(QStringLiteral("FVL_COUNT")).AsInteger(), 0.1, 6, invalid);
            // Here the pair 600, 25 becomes about 1 and 2.5.
            auto volumeTime = ReadCurve(row.FieldByName(QStringLiteral("VTL")).AsString(),
                                        row.FieldByName(QStringLiteral("VTL_COUNT")).AsInteger(),
                                        0.0016666667, 0.1, invalid);
            // Only ever set to true, so a later blow with complete curves does not cancel the
            // patient's warning.
            if (invalid)
                FInvalidGraph[size_t(patient)] = true;
            // A stored PEF of 800 is 8 L/s; the factor 60 and the divisor 100 make it 480 L/min,
            // while volumes have factor 1 and are only divided.
            reading.AddBlow(T3SNotSure, MeasureValues(row, measures, 100), measureSlots,
                            std::move(flowVolume), std::move(volumeTime));
        });
}
