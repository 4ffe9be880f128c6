/*
 * Imports the chosen patients of an EasyOne Access database. The EasyOneQueries functions join,
 * group and sort whole tables in memory, and TEasyOneImport walks their rows. ReadDemographics
 * must run first, because it creates the records; the later passes add events and readings only
 * where a record exists. Rows must arrive sorted by name, since a new patient is noticed by
 * comparing a row with the one before. A failure while reading frees the records made so far;
 * otherwise they go to the caller's list at the end.
 */
#include "easyoneimport.h"

#include "DBUtils.h"
#include "Demographic.h"
#include "sxstrings.h"
#include "uspirometryblows.h"
#include "uspirometryrecord.h"
#include "uspirometrytimeline.h"

#include <QHash>

#include <optional>

namespace EasyOneQueries
{

std::unique_ptr<TMemoryDataSet> PatientNames(TAccessDatabase& database)
{
    Jet::TRows rows = Jet::ReadRows(database, QStringLiteral("TestDescr"), {QStringLiteral("name")});
    // Names that differ only in case become one entry, spelt as in the first row that has it;
    // sorting afterwards does not change which spelling is kept.
    Jet::Distinct(rows);
    Jet::OrderBy(rows, {0});
    return Jet::ToDataSet(rows);
}

std::unique_ptr<TMemoryDataSet> Demographics(TAccessDatabase& database)
{
    // The columns are matched to the group's short names and types by position, so both lists must
    // keep the same order.
    const Jet::TRows tests =
        Jet::ReadRows(database, QStringLiteral("TestDescr"),
                      {QStringLiteral("Name"), QStringLiteral("birthdate"), QStringLiteral("height"),
                       QStringLiteral("weight"), QStringLiteral("gender"), QStringLiteral("smoker"),
                       QStringLiteral("ethnic"), QStringLiteral("asthma")});
    // first() of each column is the group's first row in table order.
    Jet::TRows groups{{QStringLiteral("name"), QStringLiteral("bd"), QStringLiteral("h"), QStringLiteral("w"),
                       QStringLiteral("g"), QStringLiteral("s"), QStringLiteral("e"), QStringLiteral("a")},
                      tests.Types,
                      {}};
    // Only the first row of each name is taken, whole: if "Ann" has height 160 and a later "ANN"
    // has 162, 160 stays. A null in that first row is not filled from later ones.
    QSet<QString> seen;
    for (const std::vector<QVariant>& row : tests.Rows) {
        const QString key = Jet::Key(row[0]);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        groups.Rows.push_back(row);
    }
    Jet::OrderBy(groups, {0});
    return Jet::ToDataSet(groups);
}

std::unique_ptr<TMemoryDataSet> EventTimes(TAccessDatabase& database)
{
    Jet::TRows rows =
        Jet::ReadRows(database, QStringLiteral("TestDescr"),
                      {QStringLiteral("Date"), QStringLiteral("PatientID"), QStringLiteral("Name")});
    // By name, then by date: ReadEventTimes judges each test's typed times against those of the
    // patient's earlier tests, so the order in time matters.
    Jet::OrderBy(rows, {2, 0});
    return Jet::ToDataSet(rows);
}

std::unique_ptr<TMemoryDataSet> GradedTestTimes(TAccessDatabase& database)
{
    const Jet::TRows grades =
        Jet::ReadRows(database, QStringLiteral("prepost"),
                      {QStringLiteral("recnum"), QStringLiteral("sernr"), QStringLiteral("qcgrade")});
    const Jet::TRows tests = Jet::ReadRows(
        database, QStringLiteral("TestDescr"),
        {QStringLiteral("name"), QStringLiteral("date"), QStringLiteral("recnum"), QStringLiteral("sernr")});
    Jet::TRows rows{{QStringLiteral("name"), QStringLiteral("date"), QStringLiteral("qcgrade")},
                    {tests.Types[0], tests.Types[1], grades.Types[2]},
                    {}};
    // Indexes the tests by record and serial number, so that each grade finds its tests without
    // scanning the table again. Rows with a null in either are left out on both sides, because a
    // null never equals anything in a join condition.
    QHash<QString, std::vector<size_t>> testsByKey;
    for (size_t i = 0; i < tests.Rows.size(); ++i) {
        const std::vector<QVariant>& test = tests.Rows[i];
        if (test[2].isValid() && test[3].isValid())
            testsByKey[Jet::Key({test[2], test[3]})].push_back(i);
    }
    for (const std::vector<QVariant>& grade : grades.Rows) {
        if (!grade[0].isValid() || !grade[1].isValid())
            continue;
        // Equal is false for a null grade, so ungraded rows drop out here as well.
        if (!Jet::Equal(grade[2], 3) && !Jet::Equal(grade[2], 11))
            continue;
        // The key must be built in the same order as in the index, recnum before sernr. A grade
        // without a matching test gets an empty list and adds no row.
        for (size_t i : testsByKey.value(Jet::Key({grade[0], grade[1]})))
            rows.Rows.push_back({tests.Rows[i][0], tests.Rows[i][1], grade[2]});
    }
    // Repeated matches with the same name, date and grade shrink to one row, so they do not become
    // repeated events. Grades 3 and 11 on the same date remain two rows.
    Jet::Distinct(rows);
    Jet::OrderBy(rows, {0});
    return Jet::ToDataSet(rows);
}

std::unique_ptr<TMemoryDataSet> Trials(TAccessDatabase& database)
{
    const Jet::TRows tests = Jet::ReadRows(database, QStringLiteral("TestDescr"),
                                           {QStringLiteral("Name"), QStringLiteral("AutoQCOn"),
                                            QStringLiteral("SerNr"), QStringLiteral("RecNum")});
    const QStringList trialColumns{
        QStringLiteral("SerNr"),   QStringLiteral("RecNum"),  QStringLiteral("Date"),
        QStringLiteral("PEF"),     QStringLiteral("FEV1"),    QStringLiteral("FEV6"),
        QStringLiteral("FVC"),     QStringLiteral("FEF25"),   QStringLiteral("FEF50"),
        QStringLiteral("FEF75"),   QStringLiteral("FEF2575"), QStringLiteral("FEV3"),
        QStringLiteral("PIF"),     QStringLiteral("Accept"),  QStringLiteral("CuFVLen"),
        QStringLiteral("CurveFV"), QStringLiteral("CuVTLen"), QStringLiteral("CurveVT"),
        QStringLiteral("PrePost")};
    const Jet::TRows trials = Jet::ReadRows(database, QStringLiteral("Trial"), trialColumns);
    // PrePost is needed only for the condition and stands last, at index 18, so taking the first
    // 18 columns drops it from the result. A column added to the list must go before it.
    const int prePost = int(trialColumns.size()) - 1;

    Jet::TRows rows;
    rows.Names =
        QStringList{QStringLiteral("Name"), QStringLiteral("AutoQCOn")} + trialColumns.mid(0, prePost);
    rows.Types = {tests.Types[0], tests.Types[1]};
    rows.Types.insert(rows.Types.end(), trials.Types.begin(), trials.Types.begin() + prePost);

    QHash<QString, std::vector<size_t>> trialsByKey;
    for (size_t i = 0; i < trials.Rows.size(); ++i) {
        const std::vector<QVariant>& trial = trials.Rows[i];
        // Only trials whose PrePost is 0 are indexed; a null there fails the comparison too.
        if (trial[0].isValid() && trial[1].isValid() && Jet::Equal(trial[size_t(prePost)], 0))
            trialsByKey[Jet::Key({trial[0], trial[1]})].push_back(i);
    }
    for (const std::vector<QVariant>& test : tests.Rows) {
        if (!test[2].isValid() || !test[3].isValid())
            continue;
        for (size_t i : trialsByKey.value(Jet::Key({test[2], test[3]}))) {
            std::vector<QVariant> row{test[0], test[1]};
            row.insert(row.end(), trials.Rows[i].begin(), trials.Rows[i].begin() + prePost);
            rows.Rows.push_back(std::move(row));
        }
    }
    // Name, SerNr and RecNum. This brings the blows of one test together, which ReadBlows needs to
    // put them in one reading; the stable sort leaves blows of the same test in table order.
    Jet::OrderBy(rows, {0, 2, 3});
    return Jet::ToDataSet(rows);
}

} // namespace EasyOneQueries

// ---------------------------------------------------------------------------------------------------

namespace
{

TRace EasyOneRace(int code)
{
    switch (code) {
    case 0:
        return raceBlackAfrican;
    case 1:
        return raceCaucasian;
    case 2:
        return raceHispanic;
    case 3:
        return raceAsian;
    case 4:
        return raceOther;
    default:
        return raceUnknown;
    }
}

// Two digits, or -1.
int TwoDigits(const QString& text, int from)
{
    // The length test keeps the indexes inside the text. isDigit also accepts digits of other
    // scripts, which lie above '9' and would give wrong values in the subtraction below.
    if (text.size() < from + 2 || !text[from].isDigit() || !text[from + 1].isDigit() ||
        text[from].unicode() > '9' || text[from + 1].unicode() > '9')
        return -1;
    return (text[from].unicode() - '0') * 10 + (text[from + 1].unicode() - '0');
}

qint64 FloorDiv(qint64 a, qint64 b)
{
    // C++ division rounds towards zero, but times before day 0 need rounding down. For -1 ms the
    // quotient 0 is lowered to -1, so TimeOfDay gives 86399999, the last millisecond of the day
    // before.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

qint64 TimeOfDay(qint64 msecs)
{
    return msecs - FloorDiv(msecs, MSecsPerDay) * MSecsPerDay;
}

qint64 DayOf(qint64 msecs)
{
    return FloorDiv(msecs, MSecsPerDay);
}

} // namespace

TDateTime TEasyOneImport::HHMMToTime(const QString& text)
{
    const int hours = TwoDigits(text, 0);
    const int minutes = TwoDigits(text, 2);
    // 0 stands for no usable time, so "0000" gives the same result as blank or malformed text, and
    // ReadEventTimes treats them alike.
    if (hours < 0 || minutes < 0 || hours > 23 || minutes > 59)
        return 0;
    return hours / HoursPerDay + minutes / MinsPerDay;
}

std::unique_ptr<TSpirometryGraphContainer> TEasyOneImport::ReadCurve(const QByteArray& bytes, int count,
                                                                     double scale, double spacing)
{
    // The stored count is limited to the whole samples present: a count of 10 with 7 bytes gives
    // 3, and a negative count gives an empty graph.
    const int samples = std::clamp(count, 0, int(bytes.size() / 2));
    auto graph = std::make_unique<TSpirometryGraphFixedSpacing>();
    graph->SetSpacing(Single(spacing));
    graph->SetFirstX(0);
    graph->SetCount(samples);
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    for (int i = 0; i < samples; ++i) {
        // Samples are signed 16-bit values, low byte first: FE FF is -2, which at scale 0.6
        // becomes 1.2. Subtracting from 0.0 instead of negating keeps a zero sample from becoming
        // -0.
        const auto sample = qint16(quint16(data[2 * i]) | quint16(data[2 * i + 1]) << 8);
        graph->SetY(i, Single(0.0 - scale * sample));
    }
    return TSpirometryGraphContainer::CreateWithGraph(std::move(graph));
}

void TEasyOneImport::Import(const QString& fileName, const IProcessUserMessagePtr& messages,
                            TStringList& records)
{
    std::unique_ptr<TAccessDatabase> database = Connect(fileName);
    TStringList names;
    {
        std::unique_ptr<TMemoryDataSet> rows = EasyOneQueries::PatientNames(*database);
        ColumnToStrings(names, *rows, QStringLiteral("name"), false, false);
    }
    QStringList list;
    for (int i = 0; i < names.GetCount(); ++i)
        list << names.GetString(i);
    if (!ChoosePatients(list, messages))
        return;
    // When the user confirms with no name checked, the tables are not read and no record is made.
    if (!GetChosenNames().isEmpty()) {
        // This step runs outside WithProgress, which frees the records itself on a failure, so the
        // same has to be done by hand here.
        try {
            ReadDemographics(*database);
        } catch (...) {
            FreeRecords();
            throw;
        }
        // Each of the three passes steps the bar once for a chosen patient it meets, so 4 patients
        // give a maximum of 12. ReadDemographics looks names up with IndexOfChosen and does not
        // move the bar.
        WithProgress(3 * int(GetChosenNames().size()), [&] {
            ReadEventTimes(*database);
            ReadGradedTestTimes(*database);
            ReadTrials(*database);
        });
    }
    HandOutRecords(records, nullptr);
}

void TEasyOneImport::ReadDemographics(TAccessDatabase& database)
{
    std::unique_ptr<TMemoryDataSet> rows = EasyOneQueries::Demographics(database);
    ForEachRow(
        [&](TDataSet& row) {
            const QString name = row.FieldByName(QStringLiteral("name")).AsString();
            const int index = IndexOfChosen(name);
            if (index < 0)
                return;
            // Demographics has one row per name, so each chosen patient gets a single record here,
            // and the later passes find it by the same index.
            TSpirometryRecord& record = NewRecord(index);
            TDemographic* demographic = record.GetDemographic();
            demographic->SetFullName(name);
            demographic->SetMeterType(mtEasyOne);
            const TField bd = row.FieldByName(QStringLiteral("bd"));
            // A missing birth date leaves the field untouched instead of storing a converted null.
            if (!bd.IsNull())
                demographic->SetDOB(bd.AsDateTime());
            // Centimetres become metres: 172 is stored as 1.72.
            demographic->SetHeight(Single(row.FieldByName(QStringLiteral("h")).AsFloat() / 100));
            record.GetCorvaneHeader()->SetWeight(Single(row.FieldByName(QStringLiteral("w")).AsFloat()));
            demographic->SetSex(row.FieldByName(QStringLiteral("g")).AsFloat() != 0 ? sexFemale : sexMale);
            demographic->SetRace(EasyOneRace(row.FieldByName(QStringLiteral("e")).AsInteger()));
            record.GetCorvaneHeader()->SetSmoker(row.FieldByName(QStringLiteral("s")).AsFloat() != 0);
            // Comes last because the predicted values are worked out from the demographic data set
            // above.
            if (demographic->CanCalculatePredicteds())
                demographic->CalculatePredicteds();
        },
        *rows, false);
}

void TEasyOneImport::ReadEventTimes(TAccessDatabase& database)
{
    std::unique_ptr<TMemoryDataSet> rows = EasyOneQueries::EventTimes(database);
    TPatientRun run;
    // The last time of each kind typed in, and where the last start work went; none at each new name.
    std::optional<qint64> wake, start, placedStart, end;
    ForEachRow(
        [&](TDataSet& row) {
            // Times kept from one patient must not suppress or shift the events of the next.
            if (NextPatient(run, row.FieldByName(QStringLiteral("Name")).AsString())) {
                wake.reset();
                start.reset();
                placedStart.reset();
                end.reset();
            }
            TSpirometryRecord* record = RecordOf(run.Index);
            if (!record)
                return;
            const TDateTime date = row.FieldByName(QStringLiteral("Date")).AsDateTime();
            const qint64 now = DateTimeToMSecs(date);
            // Splits the test's moment into its time of day and the start of its day, to which the
            // typed times are added.
            const qint64 testTime = TimeOfDay(now);
            const qint64 day = now - testTime;
            const QString patientID = row.FieldByName(QStringLiteral("PatientID")).AsString();
            // PatientID holds three HHMM texts: "070008301700" means wake up 07:00, start work
            // 08:30 and end work 17:00. The order matters, since start work is placed against this
            // row's wake up and end work against its start.
            for (int group = 0; group < 3; ++group) {
                std::optional<qint64>& kept = group == 0 ? wake : (group == 1 ? start : end);
                const TDateTime t = HHMMToTime(Copy(patientID, 1 + 4 * group, 4));
                if (t == 0) {
                    // A blank time forgets the earlier one, so the same time typed again later
                    // makes a new event. Without a placed start, the end of work is not shifted.
                    kept.reset();
                    if (group == 1)
                        placedStart.reset();
                    continue;
                }
                const qint64 time = TimeOfDayMSecs(t);
                // A time left unchanged from test to test makes one event a day. With 07:00 typed
                // on Monday, a second Monday test adds nothing, nor does one on Tuesday at 06:00,
                // before that time has come; one on Tuesday at 10:00 adds Tuesday's event. A
                // difference of up to a minute counts as unchanged.
                const bool add = !kept || std::abs(TimeOfDay(*kept) - time) > MSecsPerMinute ||
                                 (DayOf(*kept) != DayOf(day) && testTime > time);
                if (!add)
                    continue;
                // The time is kept as typed, before the shifts below, so that the next row is
                // compared with what was entered and not with the corrected time.
                kept = day + time;
                qint64 at = *kept;
                if (group == 0) {
                    record->AddEvent(etWakeUp, MSecsToDateTime(at));
                    continue;
                }
                // Start work after wake up, end work after start work: a time later than the test and
                // more than a day after the one before is of the day before; a morning time before the
                // one before is of the afternoon.
                const std::optional<qint64>& before = group == 1 ? wake : placedStart;
                // With work started on Monday at 09:00 and a test on Tuesday at 06:00, an end
                // typed as 14:00 would lie 29 hours after the start, so it moves back to Monday
                // 14:00.
                if (at > now && before && at - *before > MSecsPerDay)
                    at -= MSecsPerDay;
                // With a start at 13:00, an end typed as 05:00 on the same day becomes 17:00.
                // Times after noon are left alone.
                if (before && *before > at && TimeOfDay(at) <= MSecsPerDay / 2)
                    at += MSecsPerDay / 2;
                if (group == 1) {
                    // Stored after both shifts, because the end of work has to be measured from
                    // where the start was really placed.
                    placedStart = at;
                    record->AddEvent(etStartWork, MSecsToDateTime(at));
                } else {
                    record->AddEvent(etEndWork, MSecsToDateTime(at));
                }
            }
        },
        *rows, false);
}

void TEasyOneImport::ReadGradedTestTimes(TAccessDatabase& database)
{
    std::unique_ptr<TMemoryDataSet> rows = EasyOneQueries::GradedTestTimes(database);
    TPatientRun run;
    ForEachRow(
        [&](TDataSet& row) {
            // The result is not needed, as nothing is kept per patient here, but the call updates
            // the index used below and steps the bar.
            NextPatient(run, row.FieldByName(QStringLiteral("name")).AsString());
            if (TSpirometryRecord* record = RecordOf(run.Index))
                record->AddEvent(etGoToBed, row.FieldByName(QStringLiteral("date")).AsDateTime());
        },
        *rows, false);
}

void TEasyOneImport::ReadTrials(TAccessDatabase& database)
{
    std::unique_ptr<TMemoryDataSet> rows = EasyOneQueries::Trials(database);
    // Slots and measure columns pair up by position, so both lists must stay the same length and
    // in measure order, which differs from the column order of the query.
    static const std::vector<quint8> measureSlots{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    // Stored with their sign changed, flows in L/s.
    static const std::vector<TMeasureColumn> measures{
        {"PEF", -60},   {"FEV1", -1},   {"FEV3", -1},   {"FEV6", -1},     {"FVC", -1},
        {"FEF25", -60}, {"FEF50", -60}, {"FEF75", -60}, {"FEF2575", -60}, {"PIF", -60}};
    // A change of SerNr or RecNum starts a new reading even within one patient. It takes its date
    // from the first blow's row.
    ReadBlows(
        *rows, QStringLiteral("Name"), {QStringLiteral("SerNr"), QStringLiteral("RecNum")},
        [](TDataSet& row, TSpirometryReadingContainer& reading) {
            reading.SetDateTime(row.FieldByName(QStringLiteral("Date")).AsDateTime());
            reading.GetReading()->SetStatus(
                row.FieldByName(QStringLiteral("AutoQCOn")).AsBoolean() ? rsCheckedAndBad : rsCheckedAndGood);
        },
        [](TDataSet& row, int, TSpirometryReading& reading) {
            // The divisor 1 leaves the measures to their factors alone. The curves have their own
            // scale and spacing: a CurveFV sample of -850 gives 510 at 0.6, and a CurveVT sample
            // of -250 gives 2.5 at 0.01.
            reading.AddBlow(row.FieldByName(QStringLiteral("Accept")).AsBoolean() ? T3SYes : T3SNo,
                            MeasureValues(row, measures, 1), measureSlots,
                            ReadCurve(row.FieldByName(QStringLiteral("CurveFV")).AsBytes(),
                                      row.FieldByName(QStringLiteral("CuFVLen")).AsInteger(), 0.6, 0.03),
                            ReadCurve(row.FieldByName(QStringLiteral("CurveVT")).AsBytes(),
                                      row.FieldByName(QStringLiteral("CuVTLen")).AsInteger(), 0.01, 0.001));
        });
}
