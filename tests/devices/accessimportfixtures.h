/*
 * Builds the table descriptions an import test needs from row structs, of which a test sets just
 * the fields it cares about, and runs an import over the resulting file. EasyOneTables and
 * Spida5Tables turn the rows into JSON arrays whose cells go by position, so the order of a row's
 * values has to match the column list beside it. TImportRun::Run writes that JSON as a database in
 * its own temporary folder and gives the chooser's hooks to the import. The test then reads what
 * was shown, reported and appended from Chooser, Messages and Records, and Events turns a record's
 * timeline into comparable text.
 */
#pragma once
// EasyOne and Spida 5 databases for the import tests, as row lists turned into the Jet 4 writer's
// description (accessfixtures.h). A field left at its default holds a plain value of a healthy file.

#include "accessfixtures.h"
#include "accessimport.h"
#include "sxdatetime.h"
#include "sxformat.h"
#include "uspirometryrecord.h"
#include "uspirometrytimeline.h"
#include "uusermessagestoreinmemory.h"
#include "vornlists.h"

#include <QJsonArray>
#include <QStringList>

namespace AccessImportFixtures
{

// Being a QJsonValue, it lets "empty ? Null() : text" have one common type, to which the text is
// converted.
inline QJsonValue Null()
{
    return QJsonValue(QJsonValue::Null);
}

// Seconds and milliseconds are zero, so a test states times to the minute, which is also as fine
// as Events prints them.
inline QJsonValue When(int year, int month, int day, int hour = 0, int minute = 0)
{
    return EncodeDateTime(year, month, day, hour, minute, 0, 0);
}

// 16-bit little-endian samples as the writer's hex text.
inline QString Samples(const std::vector<int>& samples)
{
    QByteArray bytes;
    // The low byte goes first, and the masks take the two's complement of a negative sample: 258
    // gives "0201" and -2 gives "feff". Bits above the sixteenth are dropped.
    for (int sample : samples) {
        bytes += char(sample & 0xFF);
        bytes += char((sample >> 8) & 0xFF);
    }
    return QString::fromLatin1(bytes.toHex());
}

// The QJsonValue fields can be set to Null() by a test; the plainly typed ones cannot. SerNr 1 and
// RecNum 1 are also the defaults of TTrialRow and TGradeRow, so default rows of the three tables
// carry the same pair.
struct TTestRow {
    QJsonValue Name = QStringLiteral("Jo Smith");
    QJsonValue Date = When(2024, 3, 5, 10);
    QString PatientID = QStringLiteral("____________");
    int SerNr = 1;
    int RecNum = 1;
    bool AutoQCOn = false;
    QJsonValue BirthDate = When(1970, 6, 1);
    double Height = 175;
    double Weight = 70;
    int Gender = 0;
    int Smoker = 0;
    int Ethnic = 1;
};

// FVLength and VTLength are not derived from FV and VT, so a test that gives a curve sets its
// length too, and can make the two disagree.
struct TTrialRow {
    int SerNr = 1;
    int RecNum = 1;
    QJsonValue Date = When(2024, 3, 5, 10);
    int PrePost = 0;
    // Negative like the fixed values EasyOneTables puts in the other measurement columns of this
    // table.
    double PEF = -8.5;
    double FEV1 = -3.2;
    bool Accept = true;
    int FVLength = 0;
    QString FV;
    int VTLength = 0;
    QString VT;
};

// RecNum comes before SerNr here, as in the prepost columns but unlike the other two structs: {2,
// 1, 4} means RecNum 2, SerNr 1, grade 4.
struct TGradeRow {
    int RecNum = 1;
    int SerNr = 1;
    int Grade = 3;
};

// All three tables are written even when a list is empty, so a test without trials or grades still
// gets a database with the full set of tables and columns.
inline QJsonArray EasyOneTables(const std::vector<TTestRow>& tests, const std::vector<TTrialRow>& trials = {},
                                const std::vector<TGradeRow>& grades = {})
{
    QJsonArray testRows, trialRows, gradeRows;
    // The closing false fills the asthma column, which has no field in TTestRow.
    for (const TTestRow& t : tests)
        testRows.append(QJsonArray{t.Name, t.Date, t.PatientID, t.SerNr, t.RecNum, t.AutoQCOn, t.BirthDate,
                                   t.Height, t.Weight, t.Gender, t.Smoker, t.Ethnic, false});
    // The eight fixed numbers fall to FEV6, FVC, FEF25, FEF50, FEF75, FEF2575, FEV3 and PIF in
    // that order. An empty curve text becomes a null cell, not an empty one.
    for (const TTrialRow& t : trials)
        trialRows.append(QJsonArray{t.SerNr, t.RecNum, t.Date, t.PrePost, t.PEF, t.FEV1, -4.0, -4.1, -7.0,
                                    -5.0, -2.0, -4.5, -3.9, -6.0, t.Accept, t.FVLength,
                                    t.FV.isEmpty() ? Null() : t.FV, t.VTLength,
                                    t.VT.isEmpty() ? Null() : t.VT});
    for (const TGradeRow& g : grades)
        gradeRows.append(QJsonArray{g.RecNum, g.SerNr, g.Grade});
    // A column added here needs a value at the same place in the row arrays above, or the later
    // cells shift into the wrong columns.
    return {AccessTable("TestDescr",
                        {AccessColumn("Name", "text", 100), AccessColumn("Date", "datetime"),
                         AccessColumn("PatientID", "text", 20), AccessColumn("SerNr", "long"),
                         AccessColumn("RecNum", "long"), AccessColumn("AutoQCOn", "boolean"),
                         AccessColumn("birthdate", "datetime"), AccessColumn("height", "double"),
                         AccessColumn("weight", "double"), AccessColumn("gender", "integer"),
                         AccessColumn("smoker", "byte"), AccessColumn("ethnic", "integer"),
                         AccessColumn("asthma", "boolean")},
                        testRows),
            AccessTable("Trial",
                        {AccessColumn("SerNr", "long"), AccessColumn("RecNum", "long"),
                         AccessColumn("Date", "datetime"), AccessColumn("PrePost", "integer"),
                         AccessColumn("PEF", "single"), AccessColumn("FEV1", "single"),
                         AccessColumn("FEV6", "single"), AccessColumn("FVC", "single"),
                         AccessColumn("FEF25", "single"), AccessColumn("FEF50", "single"),
                         AccessColumn("FEF75", "single"), AccessColumn("FEF2575", "single"),
                         AccessColumn("FEV3", "single"), AccessColumn("PIF", "single"),
                         AccessColumn("Accept", "boolean"), AccessColumn("CuFVLen", "integer"),
                         AccessColumn("CurveFV", "ole"), AccessColumn("CuVTLen", "integer"),
                         AccessColumn("CurveVT", "ole")},
                        trialRows),
            AccessTable("prepost",
                        {AccessColumn("recnum", "long"), AccessColumn("sernr", "long"),
                         AccessColumn("qcgrade", "integer")},
                        gradeRows)};
}

// Measurements are whole numbers here, to suit the long and integer columns, where TTestRow has
// doubles. Occupation is written only when Spida5Tables is called with withOccupation.
struct TPatientRow {
    QJsonValue ID = QStringLiteral("P1");
    QJsonValue FirstName = QStringLiteral("Jo");
    QJsonValue LastName = QStringLiteral("Smith");
    QJsonValue DOB = When(1970, 6, 1);
    QJsonValue Medication = QStringLiteral("inhaler");
    int Height = 175;
    int Sex = 1;
    int Weight = 7050;
    int Race = 0;
    bool Smoker = false;
    QJsonValue Occupation = QStringLiteral("baker");
};

// The ID repeats the default patient's, and the single entry in Tests equals the default Index of
// TResultRow, so default rows of the three structs carry matching keys.
struct TExamRow {
    QJsonValue ID = QStringLiteral("P1");
    QJsonValue Date = When(2024, 3, 5, 9);
    std::vector<int> Tests{1};
};

// An empty FVL or VTL is written as empty text, where EasyOneTables would write null.
struct TResultRow {
    int Index = 1;
    int PEF = 850;
    int FEV1 = 320;
    int FVLCount = 0;
    QString FVL;
    int VTLCount = 0;
    QString VTL;
};

inline QJsonArray Spida5Tables(const std::vector<TPatientRow>& patients, const std::vector<TExamRow>& exams,
                               const std::vector<TResultRow>& results, bool withOccupation = true)
{
    QJsonArray patientColumns{AccessColumn("ID", "text", 20),        AccessColumn("first_name", "text", 50),
                              AccessColumn("last_name", "text", 50), AccessColumn("dob", "datetime"),
                              AccessColumn("medication", "memo"),    AccessColumn("height", "long"),
                              AccessColumn("sex", "integer"),        AccessColumn("weight", "long"),
                              AccessColumn("race", "integer"),       AccessColumn("smoker", "boolean")};
    // The column and its cell are left out together, here and in the patient loop below; dropping
    // just one would leave rows and columns of different lengths.
    if (withOccupation)
        patientColumns.append(AccessColumn("occupation", "text", 50));
    QJsonArray patientRows, examRows, resultRows;
    for (const TPatientRow& p : patients) {
        QJsonArray row{p.ID,     p.FirstName, p.LastName, p.DOB,  p.Medication,
                       p.Height, p.Sex,       p.Weight,   p.Race, p.Smoker};
        if (withOccupation)
            row.append(p.Occupation);
        patientRows.append(row);
    }
    QJsonArray examColumns{AccessColumn("ID", "text", 20), AccessColumn("DATE", "datetime")};
    for (int i = 1; i <= 30; ++i)
        examColumns.append(AccessColumn(QStringLiteral("TEST%1").arg(i), "long"));
    for (const TExamRow& e : exams) {
        QJsonArray row{e.ID, e.Date};
        // The list is padded to thirty cells: Tests {4, 7} gives TEST1 = 4, TEST2 = 7 and null in
        // TEST3 to TEST30. Entries past the thirtieth are ignored.
        for (int i = 0; i < 30; ++i)
            row.append(i < int(e.Tests.size()) ? QJsonValue(e.Tests[size_t(i)]) : Null());
        examRows.append(row);
    }
    QJsonArray resultColumns;
    for (const char* name :
         {"INDEX", "FEV1", "FEV3", "FEV6", "FVC", "PEF", "FEF25", "FEF50", "FEF75", "FEF25-75", "PIF",
          "GRAPH_TYPE", "FVL_COUNT", "VTL_COUNT", "FVL_XSCALE", "FVL_YSCALE", "VTL_XSCALE", "VTL_YSCALE"})
        resultColumns.append(AccessColumn(QString::fromLatin1(name), "long"));
    resultColumns.append(AccessColumn("FVL", "memo"));
    resultColumns.append(AccessColumn("VTL", "memo"));
    // FEV1 stands before PEF as in the column list, although TResultRow declares them the other
    // way round. The four numbers before the curves are the scales: 10 and 6 for FVL, 10 and 1 for
    // VTL.
    for (const TResultRow& r : results)
        resultRows.append(QJsonArray{r.Index, r.FEV1, 350, 400, 410,   r.PEF,      700,
                                     500,     200,    450, 600, 1,     r.FVLCount, r.VTLCount,
                                     10,      6,      10,  1,   r.FVL, r.VTL});
    return {AccessTable("PATIENT_DETAILS", patientColumns, patientRows),
            AccessTable("EXAM_RESULTS", examColumns, examRows),
            AccessTable("TEST_RESULTS", resultColumns, resultRows)};
}

// A chooser that keeps the names the test keeps (all when none are named) and records what it was shown.
struct TChooser {
    QStringList Shown;
    QStringList Keep;
    // False makes the chooser decline, yet the chosen list is still filled.
    bool Confirm = true;
    // Minus one marks progress that never started, which a start with a maximum of 0 would
    // otherwise look like.
    int StartedAt = -1;
    int Steps = 0;
    int Finished = 0;

    // The lambdas hold this, so the chooser must stay in place for as long as the hooks can be
    // called.
    TAccessImportHooks Hooks()
    {
        TAccessImportHooks hooks;
        hooks.ChoosePatients = [this](const QStringList& names, QStringList& chosen) {
            Shown = names;
            // The chosen names keep the order they were shown in, and an entry of Keep that was
            // not shown has no effect.
            for (const QString& name : names)
                if (Keep.isEmpty() || Keep.contains(name))
                    chosen << name;
            return Confirm;
        };
        hooks.StartProgress = [this](int max) { StartedAt = max; };
        hooks.StepProgress = [this] { ++Steps; };
        hooks.FinishProgress = [this] { ++Finished; };
        return hooks;
    }
};

// The records an import appended, owned by the test.
struct THandedOut {
    TStringList List;
    ~THandedOut() { FreeStringListObjects(List); }
    int Count() const { return List.GetCount(); }
    TSpirometryRecord& Record(int index) const
    {
        // The cast is unchecked: every object in the list has to be a TSpirometryRecordContainer.
        // The reference is good only while this struct lives, since its destructor frees the
        // containers.
        return *static_cast<TSpirometryRecordContainer*>(List.GetObject(index))->GetRecord();
    }
};

// One import of a database the test describes, with the chooser and what the import reported and appended.
template <class TImport> struct TImportRun {
    QTemporaryDir Dir;
    QString Path;
    TChooser Chooser;
    std::shared_ptr<TProcessUserMessagesStoreInMemory> Messages =
        std::make_shared<TProcessUserMessagesStoreInMemory>(QStringLiteral("Import"));
    THandedOut Records;

    // Set Chooser.Keep and Chooser.Confirm before the call. Run resets nothing, so a second call
    // reuses the file name and the same chooser counts, messages and record list.
    void Run(const QJsonArray& tables)
    {
        Path = WriteAccessFile(Dir, QStringLiteral("database.mdb"), tables);
        TImport import(Chooser.Hooks());
        import.Import(Path, Messages, Records.List);
    }
};

// "kind dd/mm/yyyy hh:nn" per event of the record, in timeline order.
inline QStringList Events(const TSpirometryRecordReadOnly& record)
{
    // Items that are not events are skipped, so positions in the result are not timeline indexes.
    // An event of kind K at ten on 5 March 2024 gives "K 05/03/2024 10:00"; in the format mm is
    // the month and nn the minutes.
    QStringList events;
    const TSpirometryListReadOnly* timeline = record.GetTimeline();
    for (int i = 0; i < timeline->GetCount(); ++i) {
        const TSpirometryItemReadOnly* item = timeline->GetTimelineItem(i);
        if (item->IsEvent())
            events << QStringLiteral("%1 %2")
                          .arg(item->GetKind())
                          .arg(FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), item->GetDateTime()));
    }
    return events;
}

} // namespace AccessImportFixtures
