/*
 * Moves spirometry records between memory and a database of four Paradox tables: a patient table
 * and three companion tables in a folder named after it. Import opens the tables, builds a record
 * from each patient row, sorts the test rows into those records by patient id and hands them to
 * the caller's list. An export calls CreateDatabase, which copies the templates and opens them for
 * writing, then ExportRecord for each record, then FinishExport. Both directions share FTables and
 * FWriting. During an import FRecords and FGroups run in parallel, so one index finds a record and
 * its message group.
 */
#include "udmCorvaneDB.h"

#include "Demographic.h"
#include "FileIO.h"
#include "Strings.h"
#include "sxformat.h"
#include "sxmath.h"
#include "sxstringlist.h"
#include "sxstrings.h"
#include "uspirometryrecord.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>
#include <cstdio>

const QString TdmCorvaneDB::NotCorvaneTables =
    QStringLiteral("Database tables are not the format expected for a Corvane database");
const QString TdmCorvaneDB::UnexpectedError = QStringLiteral("Unexpected Error: ");
// Appended to the text of an exception, hence the leading blank.
const QString TdmCorvaneDB::WhileReadingPEF = QStringLiteral(" While reading in a PEF record");
const QString TdmCorvaneDB::InvalidPEFDate = QStringLiteral("Invalid date for PEF record - record ignored");

namespace
{
// Exception carries its text as a QString; the text of other exceptions is taken as UTF-8.
QString MessageOf(const std::exception& e)
{
    if (const auto* own = dynamic_cast<const Exception*>(&e))
        return own->Message();
    return QString::fromUtf8(e.what());
}

// Indexed by TCorvaneTable, so the order must match the enum. The patient table has no name here
// because the caller's file name says which file it is.
const char* const TableNames[] = {nullptr, "EPFMPAT", "EPFMSEQ", "EPFMTST"};
// The names the templates give the companion tables' files.
const char* const TemplateFileNames[] = {"default.db", "EPFMPat.db", "EPFMSeq.db", "EPFMTst.db"};

// The width counts bytes in the table's code page, not characters, which is why StoredText cuts
// the encoded text.
TParadoxColumn Alpha(const char* name, int width)
{
    return {QString::fromLatin1(name), TParadoxType::ptAlpha, width};
}
TParadoxColumn Date(const char* name)
{
    return {QString::fromLatin1(name), TParadoxType::ptDate, 4};
}
TParadoxColumn Short(const char* name)
{
    return {QString::fromLatin1(name), TParadoxType::ptShort, 2};
}
TParadoxColumn Number(const char* name)
{
    return {QString::fromLatin1(name), TParadoxType::ptNumber, 8};
}

// "h:nn" or "h:nn:ss", optionally followed by AM or PM.
bool TryReadTime(const QString& text, TDateTime& time)
{
    // Anchored at both ends, so any text after the time makes it unreadable. It checks digits
    // only: 25:00 matches and is left for TryEncodeTime to refuse.
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?\\s*(AM|PM)?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return false;
    int hour = match.captured(1).toInt();
    const int minute = match.captured(2).toInt();
    const int second = match.captured(3).isEmpty() ? 0 : match.captured(3).toInt();
    const QString half = match.captured(4).toUpper();
    if (!half.isEmpty()) {
        // With AM or PM the hour must be one of a 12-hour clock, so 0:30 AM and 13:00 PM are
        // refused.
        if (hour < 1 || hour > 12)
            return false;
        // The remainder handles twelve: 12 AM becomes 0, 12 PM becomes 12 and 3 PM becomes 15.
        hour = hour % 12 + (half == QLatin1String("PM") ? 12 : 0);
    }
    return TryEncodeTime(hour, minute, second, 0, time);
}

// Drops the seconds: 08:15:40 is stored as 08:15 and comes back from an import as 08:15:00.
QString HoursMinutes(TDateTime time)
{
    return FormatDateTime(QStringLiteral("hh:nn"), time);
}

// Copies over the target in one step, so that a failed copy leaves what was there.
void CopyOver(const QString& source, const QString& target)
{
    // The temporary file lies beside the target, so the rename stays within one folder and need
    // not move data between file systems.
    const QString temporary = target + QStringLiteral(".part");
    // QFile::copy does not overwrite, so a leftover of an interrupted copy has to go first.
    QFile::remove(temporary);
    if (!QFile::copy(source, temporary))
        throw Exception(QStringLiteral("Cannot copy %1 to %2").arg(source, target));
    // The template may be read only; the copy is the user's to write.
    QFile::setPermissions(temporary, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                         QFileDevice::ReadGroup | QFileDevice::ReadOther);
    // On POSIX systems std::rename replaces an existing target, which QFile::rename would refuse
    // to do.
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(temporary);
        throw Exception(QStringLiteral("Cannot copy %1 to %2").arg(source, target));
    }
}

// Only the last suffix is cut off: /data/clinic.db gives /data/clinic, and /data/a.b.db gives
// /data/a.b.
QString FolderOfTables(const QString& fileName)
{
    const QFileInfo info(fileName);
    return info.path() + u'/' + info.completeBaseName();
}
} // namespace

// Serves both directions: WriteCorvaneTemplate creates tables from this list, and Open demands
// each of its columns. A column added here is therefore also required of every database that is
// opened. The spelling of the names, such as "Bronchile", is part of the table format and must
// stay as it is.
std::vector<TParadoxColumn> CorvaneColumns(int version, TCorvaneTable table)
{
    std::vector<TParadoxColumn> columns;
    switch (table) {
    case ctPatient:
        columns = {Alpha("Patient Id", 13),
                   Alpha("Last Name", 21),
                   Alpha("Middle Name", 4),
                   Alpha("First Name", 16),
                   Alpha("Bronchile Provocation", 81),
                   Alpha("General Comments", 81),
                   Alpha("Refering Physician", 81),
                   Date("Birth Date"),
                   Short("Height"),
                   Short("Weight"),
                   Short("Race"),
                   Short("Sex"),
                   Short("Smoker"),
                   Short("Smoke Day"),
                   Short("Smoke Year"),
                   Short("Smoke Quit")};
        break;
    case ctEPFMPat:
        columns = {Alpha("Patient Id", 13), Short("LastSeqRef"),   Alpha("Alarm1", 6),
                   Alpha("Alarm2", 6),      Alpha("Alarm3", 6),    Alpha("Alarm4", 6),
                   Short("NumAlarms"),      Short("BestPEF"),      Short("NumZones"),
                   Number("ZoneGYLimit"),   Number("ZoneYRLimit"), Number("ZoneRPLimit"),
                   Short("ManualPEF"),      Short("Percent"),      Alpha("ActionG", 81),
                   Alpha("ActionY", 81),    Alpha("ActionR", 81),  Alpha("ActionP", 81)};
        // The temporary byte array lives until the end of the full expression, so the pointer is
        // valid while Alpha copies the name.
        for (int i = 1; i <= 6; ++i)
            columns.push_back(Alpha(QStringLiteral("Question%1").arg(i).toLatin1().constData(), 81));
        columns.push_back(Number("Questions"));
        columns.push_back(Short("SymptomScoring"));
        columns.push_back(Alpha("Unit Id", 8));
        columns.push_back(Short("Setup PatClear"));
        // Version 2 only adds columns at the end, here and in the test table, so a version 2 table
        // also passes the column check of version 1.
        if (version >= 2) {
            columns.push_back(Short("Altitude"));
            for (int i = 1; i <= 6; ++i)
                columns.push_back(Alpha(QStringLiteral("Event%1").arg(i).toLatin1().constData(), 81));
        }
        break;
    case ctEPFMSeq:
        columns = {Alpha("Patient Id", 13), Short("Sequence Ref"), Date("Load Date"),
                   Alpha("Load Time", 8),   Date("First Date"),    Alpha("First Time", 8),
                   Date("Last Date"),       Alpha("Last Time", 8), Short("Number of Events"),
                   Short("Just Tests")};
        break;
    case ctEPFMTst:
        columns = {Alpha("PatID", 13), Date("Date"),  Alpha("Time", 8), Number("PEF"),
                   Short("Repro"),     Short("Good"), Number("FEV1"),   Number("SeqRef")};
        for (int i = 1; i <= 6; ++i)
            columns.push_back(Short(QStringLiteral("Answer%1").arg(i).toLatin1().constData()));
        if (version >= 2)
            columns.push_back(Alpha("Blows", 1));
        break;
    }
    return columns;
}

// Lays the tables out as Open expects them: default.db in the folder itself and its three
// companions in the subfolder "default", which is what FolderOfTables gives for default.db.
void WriteCorvaneTemplate(const QString& folder, int version)
{
    const QString tables = folder + QStringLiteral("/default");
    if (!QDir().mkpath(tables))
        throw Exception(QStringLiteral("Cannot make the folder ") + tables);
    for (int t = ctPatient; t <= ctEPFMTst; ++t) {
        const QString name = (t == ctPatient ? folder : tables) + u'/' + QLatin1String(TemplateFileNames[t]);
        // Any earlier template is deleted, so the table is built anew with the columns of this
        // version.
        QFile::remove(name);
        CreateParadoxTable(name, CorvaneColumns(version, TCorvaneTable(t)));
    }
}

// Fills Corvanev1 and Corvanev2 below the templates folder; TemplateFolder points at the first of
// them.
void WriteCorvaneTemplates(const QString& programFolder)
{
    for (int version = 1; version <= 2; ++version)
        WriteCorvaneTemplate(programFolder + QStringLiteral("/Templates/Corvanev%1").arg(version), version);
}

TdmCorvaneDB::TdmCorvaneDB() = default;
TdmCorvaneDB::~TdmCorvaneDB() = default;

// Only stores the values; ReadPatientFields puts them together when an import reads a patient row.
void TdmCorvaneDB::SetRecordNaming(const QString& folder, const QString& prefix, int firstNumber)
{
    FOutputFolder = folder;
    FFilePrefix = prefix;
    FFirstFileNumber = firstNumber;
}

// The one way the other methods reach a table. With the database closed it raises an exception
// where a plain dereference would hit a null pointer.
TParadoxTable& TdmCorvaneDB::Table(TCorvaneTable table) const
{
    if (!FTables[table])
        throw Exception(QStringLiteral("The Corvane database is not open."));
    return *FTables[table];
}

// Gives the text as it would read back from the column: encoded, cut to the column's width in
// bytes and decoded again. A patient id of 15 single-byte characters comes back with its first 13.
// Searches must compare this form, or a long id would not be found in the row written for it. A
// column the table does not have leaves the text unchanged.
QString TdmCorvaneDB::StoredText(TCorvaneTable table, const QString& column, const QString& text) const
{
    const TParadoxTable& t = Table(table);
    const int index = t.IndexOfField(column);
    if (index < 0)
        return text;
    const int codePage = t.GetCodePage();
    return DecodeCodePage(EncodeCodePage(text, codePage).left(t.GetColumns()[size_t(index)].Width), codePage);
}

// ---------------------------------------------------------------------------------------------------
// Tables

void TdmCorvaneDB::Open(const QString& fileName)
{
    // Opening is all or nothing: earlier tables are closed first, and a failure at any of the four
    // closes those already opened.
    Close();
    try {
        const QString folder = FolderOfTables(fileName);
        for (int t = ctPatient; t <= ctEPFMTst; ++t) {
            QString path = fileName;
            if (t != ctPatient) {
                // Companions are looked up by table name in the folder, so their files need not be
                // spelt exactly as in TemplateFileNames.
                path = FindParadoxTable(folder, QLatin1String(TableNames[t]));
                if (path.isEmpty())
                    throw EParadoxError(
                        QStringLiteral("Table %1 not found in %2").arg(TableNames[t], folder));
            }
            // The access mode is fixed here, so FWriting must be set before Open is called.
            auto table = std::make_unique<TParadoxTable>(path, FWriting);
            // Only missing columns are an error; a table may have more than the list asks for.
            for (const TParadoxColumn& column : CorvaneColumns(GetVersion(), TCorvaneTable(t)))
                if (table->IndexOfField(column.Name) < 0)
                    throw EParadoxError(QStringLiteral("%1: Field '%2' not found").arg(path, column.Name));
            table->Open();
            FTables[t] = std::move(table);
        }
    } catch (...) {
        Close();
        throw;
    }
}

void TdmCorvaneDB::Close()
{
    for (auto& table : FTables)
        table.reset();
}

// Tries a complete Open, with the column checks. It closes the tables whatever the result, so a
// database that was open before the call is closed afterwards.
bool TdmCorvaneDB::CanOpenCorvaneDatabase(const QString& fileName)
{
    bool result = true;
    try {
        Open(fileName);
    } catch (const std::exception&) {
        result = false;
    }
    Close();
    return result;
}

// ---------------------------------------------------------------------------------------------------
// Reading

void TdmCorvaneDB::Import(const QString& fileName, TStringList& records,
                          const std::shared_ptr<IProcessUserMessageNestable>& messages)
{
    // Leaves nothing of an earlier import behind, even one that ended with an exception.
    FRecords.clear();
    FGroups.clear();
    Close();
    // Open hands this flag to the tables, and an import must not take over the setting of an
    // export.
    FWriting = false;
    try {
        Open(fileName);
    } catch (const std::exception&) {
        // The user gets this fixed text whatever the reason was; the exception's own message is
        // not passed on.
        messages->ProcessMessage(QString(), NotCorvaneTables, QString());
        messages->AddRememberedText(QStringLiteral("error"));
        Close();
        return;
    }
    // A plain pointer into the caller's shared object, set for the time of reading and cleared
    // below.
    FMessages = messages.get();
    // Ends the update that ReadPatientRow left open on each record. It has to run before
    // HandOutRecords, which takes the titles and gives the containers away.
    auto finish = [this] {
        for (const auto& container : FRecords) {
            container->GetRecordReadOnly()->EndUpdate();
            container->GetRecord()->SetNeedsSaving(true);
        }
    };
    RunThenClose(
        [&] {
            ReadPatients(*messages);
            ReadTests(*messages);
            finish();
            HandOutRecords(records);
        },
        [&] {
            // After a successful import FRecords is already empty and this does nothing. After a
            // failure it ends the open updates before the records are freed.
            finish();
            FRecords.clear();
        });
    FGroups.clear();
    FMessages = nullptr;
    Close();
}

void TdmCorvaneDB::ReadPatients(IProcessUserMessageNestable& messages)
{
    TParadoxTable& patients = Table(ctPatient);
    for (patients.First(); !patients.Eof(); patients.Next()) {
        const int row = patients.GetRecNo();
        // Each row gets its own message group, named by its record number, which later also takes
        // the messages about that patient's tests.
        IProcessUserMessageNestablePtr group = messages.CreateChild(IntToStr(row));
        const size_t before = FRecords.size();
        try {
            ReadPatientRow(row);
        } catch (const std::exception& e) {
            group->ProcessMessage(QString(), UnexpectedError + MessageOf(e), QString());
        }
        // A group is kept only if the row gave a record, which keeps the indexes of FGroups and
        // FRecords equal. If the second of three rows fails, records 0 and 1 belong to the groups
        // of rows 1 and 3.
        if (FRecords.size() > before)
            FGroups.push_back(group);
    }
}

void TdmCorvaneDB::ReadPatientRow(int row)
{
    auto container = std::make_unique<TSpirometryRecordContainer>();
    TSpirometryRecord* record = container->GetRecord();
    // On success the update stays open, so that the tests are added within it, and Import ends it.
    // A failed record does not get into FRecords, so its update must be ended here.
    record->BeginUpdate();
    try {
        ReadPatientFields(*record, row);
    } catch (...) {
        record->EndUpdate();
        throw;
    }
    FRecords.push_back(std::move(container));
}

void TdmCorvaneDB::ReadPatientFields(TSpirometryRecord& record, int row)
{
    TDataSet& patients = Table(ctPatient);
    auto field = [&](const char* name) { return patients.FieldByName(QLatin1String(name)); };
    TSpirometryRecord* const target = &record;
    TDemographic* demographic = target->GetDemographic();
    demographic->SetPatientID(field("Patient ID").AsString());
    demographic->SetMeterType(mtCorvaneDiary);
    demographic->SetFirstName(field("First Name").AsString());
    const QString middle = field("Middle Name").AsString();
    if (!middle.isEmpty())
        demographic->SetMiddleNames(middle);
    const QString last = field("Last Name").AsString();
    if (!last.isEmpty())
        demographic->SetFamilyName(last);

    TCorvaneHeader* device = target->GetCorvaneHeader();
    device->SetBronchialProvocation(field("Bronchile Provocation").AsString());
    device->SetGeneralComments(field("General Comments").AsString());
    device->SetReferringPhysician(field("Refering Physician").AsString());
    device->SetWeight(Single(field("Weight").AsInteger()));
    device->SetRace(field("Race").AsInteger());
    // Stored the other way round: 0 means a smoker. AddPatientRow writes it in the same sense.
    device->SetSmoker(field("Smoker").AsInteger() == 0);
    device->SetSmokeDay(field("Smoke Day").AsInteger());
    device->SetSmokeYear(field("Smoke Year").AsInteger());
    device->SetSmokeQuit(field("Smoke Quit").AsInteger());

    // A row without a date of birth leaves the record without one.
    const TField birth = field("Birth Date");
    if (!birth.IsNull())
        demographic->SetDOB(birth.AsDateTime());
    // The table holds whole hundredths: 172 is read as 1.72, and AddPatientRow multiplies by 100
    // again.
    demographic->SetHeight(Single(field("Height").AsInteger() / 100.0));
    // Any value but 0 reads as female; AddPatientRow writes 0 for male and 1 otherwise.
    demographic->SetSex(field("Sex").AsInteger() != 0 ? sexFemale : sexMale);

    // The number follows the table row, not the count of records: row 3 with first number 10 gives
    // 13. A row that fails leaves a gap in the numbers.
    target->SetFileName(IncludeTrailingBackslashTrimmed(FOutputFolder) + FFilePrefix +
                        IntToStr(row + FFirstFileNumber) + QStringLiteral(".sxf"));
}

// Goes through the test table once and gives each row to the record of its patient. The index of
// the last patient is kept, so a run of rows with one id needs a single search. A row that fails
// is reported and the loop goes on with the next.
void TdmCorvaneDB::ReadTests(IProcessUserMessageNestable& messages)
{
    TParadoxTable& tests = Table(ctEPFMTst);
    const int count = tests.GetRecordCount();
    if (FProgress.Start)
        FProgress.Start(0, count - 1);
    // Called once for each row on every path, failed rows and rows of unknown patients included,
    // so that the progress keeps pace with the table.
    auto step = [&] {
        if (FProgress.Step)
            FProgress.Step();
    };
    QString previous;
    int index = -1;
    for (tests.First(); !tests.Eof(); tests.Next()) {
        try {
            const QString patientID = tests.FieldByName(QStringLiteral("PatID")).AsString();
            // An index of -1 forces a new search even if the id is the same, so a row after a
            // failed one is not taken for a row without a patient.
            if (index < 0 || patientID != previous) {
                previous = patientID;
                index = IndexOfPatientID(patientID);
            }
        } catch (const std::exception& e) {
            // A row that cannot be read belongs to no patient.
            index = -1;
            messages.ProcessMessage(QString(), MessageOf(e) + WhileReadingPEF, QString());
            step();
            continue;
        }
        // Rows whose id has no record, for instance because the patient row failed, are passed
        // over without a message.
        if (index >= 0) {
            IProcessUserMessage& group = *FGroups[size_t(index)];
            try {
                ReadTestRow(*GetRecord(index), group);
            } catch (const std::exception& e) {
                group.ProcessMessage(QString(), MessageOf(e) + WhileReadingPEF, QString());
            }
        }
        step();
    }
    if (FProgress.Finish)
        FProgress.Finish();
}

TDateTime TdmCorvaneDB::ReadTestTime(TDataSet& row, IProcessUserMessage& messages) const
{
    const TField date = row.FieldByName(QStringLiteral("Date"));
    TDateTime time = 0;
    // The time is only parsed when there is a date. A missing date or an unreadable time leads to
    // the message below and a result of 0.
    if (!date.IsNull() && TryReadTime(row.FieldByName(QStringLiteral("Time")).AsString(), time))
        return date.AsDateTime() + time;
    messages.ProcessMessage(
        QString(), GetVersion() >= 2 ? QStringLiteral("Invalid date for PEF record") : InvalidPEFDate,
        QString());
    return 0;
}

// The reading of a blow row: PEF, FEV1, the status by Good and the blows by Repro.
std::unique_ptr<TSpirometryContainer> TdmCorvaneDB::ReadingOfRow(TDataSet& row, double pef, double fev1)
{
    auto item = TSpirometryContainer::FactoryCreate(etReading);
    TSpirometryReading* reading = item->GetReading();
    // Value 0 is PEF and value 1 is FEV1, the same places AddReadingRow takes them from.
    reading->SetValue(0, Single(pef));
    reading->SetValue(1, Single(fev1));
    reading->SetStatus(row.FieldByName(QStringLiteral("Good")).AsInteger() == 1 ? rsCheckedAndGood
                                                                                : rsCheckedAndBad);
    // Clamped before the conversion: 300 becomes 255, where a bare cast to quint8 would make it
    // 44.
    reading->SetNBlows(quint8(std::clamp(row.FieldByName(QStringLiteral("Repro")).AsInteger(), 0, 255)));
    return item;
}

// FEV1 exactly 20.0 is none.
double TdmCorvaneDB::FEV1OfRow(TDataSet& row)
{
    // 20.0 is the mark AddReadingRow writes when a reading has no FEV1. The exact comparison is
    // sound because 20 has an exact binary form.
    const double fev1 = row.FieldByName(QStringLiteral("FEV1")).AsFloat();
    return fev1 == 20.0 ? 0 : fev1;
}

void TdmCorvaneDB::ReadTestRow(TSpirometryRecord& record, IProcessUserMessage& messages)
{
    TDataSet& row = Table(ctEPFMTst);
    const TDateTime time = ReadTestTime(row, messages);
    const double pef = row.FieldByName(QStringLiteral("PEF")).AsFloat();
    std::unique_ptr<TSpirometryContainer> item;
    // Good tells the two kinds of row apart: any value but 0 is a blow, and 0 is an event whose
    // kind stands in the PEF column.
    if (row.FieldByName(QStringLiteral("Good")).AsInteger() != 0) {
        item = ReadingOfRow(row, pef, FEV1OfRow(row));
    } else {
        // The kind is stored plus 1, as AddEventRow writes it: a PEF of 3.0 gives kind 2.
        const double kind = std::trunc(pef) - 1;
        // Converting a double that does not fit an int is undefined, so infinities, NaN and values
        // of a million or more are replaced by -1 before the cast.
        item =
            TSpirometryContainer::FactoryCreate(std::isfinite(kind) && std::abs(kind) < 1e6 ? int(kind) : -1);
    }
    item->SetDateTime(time);
    AddToTimeline(record, std::move(item));
}

void TdmCorvaneDB::AddToTimeline(TSpirometryRecord& record, std::unique_ptr<TSpirometryContainer> item)
{
    record.GetTimeline()->AddItem(std::move(item));
}

void TdmCorvaneDB::HandOutRecords(TStringList& records)
{
    for (auto& container : FRecords) {
        // Taken before the release, after which the container pointer is null.
        const QString title = container->GetRecordReadOnly()->GetTitleWithDates();
        records.AddObject(title, container.release());
    }
    // Only null pointers are left by now. They must go, because Import runs its finish step over
    // FRecords once more and would dereference them.
    FRecords.clear();
}

// An index out of range raises through at(); a negative one turns into a huge size_t and raises as
// well.
TSpirometryRecord* TdmCorvaneDB::GetRecord(int index) const
{
    return FRecords.at(size_t(index))->GetRecord();
}

// The comparison is exact, and the first match wins: if two patient rows share an id, the tests of
// both go to the first record.
int TdmCorvaneDB::IndexOfPatientID(const QString& patientID) const
{
    for (size_t i = 0; i < FRecords.size(); ++i)
        if (FRecords[i]->GetRecordReadOnly()->GetDemographic()->GetPatientID() == patientID)
            return int(i);
    return -1;
}

// ---------------------------------------------------------------------------------------------------
// Writing

QString TdmCorvaneDB::TemplateFolder() const
{
    // Must end with a slash, because CopyTemplate appends "default" to it directly.
    return GetProgramFolder() + QStringLiteral("Templates/Corvanev1/");
}

// The patient template takes the caller's file name, while the companions keep their names in the
// folder beside it. For /data/clinic.db that gives /data/clinic.db and /data/clinic/EPFMPat.db,
// EPFMSeq.db and EPFMTst.db, which is where Open looks. Existing files of these names are
// replaced.
void TdmCorvaneDB::CopyTemplate(const QString& fileName)
{
    const QString templates = TemplateFolder();
    const QString folder = FolderOfTables(fileName);
    if (!QDir().mkpath(folder))
        throw Exception(QStringLiteral("Cannot make the folder ") + folder);
    for (int t = ctPatient; t <= ctEPFMTst; ++t) {
        const QString name = QLatin1String(TemplateFileNames[t]);
        // Searched by name without suffix; an empty result means the table was not found, and the
        // export stops before anything is copied for it.
        const QString source =
            FindParadoxTable(t == ctPatient ? templates : templates + QStringLiteral("default"),
                             QFileInfo(name).completeBaseName());
        if (source.isEmpty())
            throw Exception(QStringLiteral("The template %1 is missing from %2").arg(name, templates));
        CopyOver(source, t == ctPatient ? fileName : folder + u'/' + name);
    }
}

void TdmCorvaneDB::CreateDatabase(const QString& fileName)
{
    // The open tables may be the very files about to be replaced, so they are closed first.
    Close();
    CopyTemplate(fileName);
    // Set before Open, which passes it to the tables. It stays set until FinishExport.
    FWriting = true;
    Open(fileName);
}

// Closes the tables before the flag is reset, so a later Open works read only again.
void TdmCorvaneDB::FinishExport()
{
    Close();
    FWriting = false;
}

// True when the patient table has a row with the record's id and the same name. Both sides are
// compared as stored, so a name cut to its column width still matches. On true the table is left
// standing on the row found.
bool TdmCorvaneDB::FindPatient(const TSpirometryRecordReadOnly& record)
{
    const TDemographicReadOnly* header = record.GetDemographic();
    QString first, last, middle;
    SplitPersonName(header->GetFullName(), first, last, middle);
    auto stored = [&](const char* column, const QString& text) {
        return StoredText(ctPatient, QLatin1String(column), text);
    };
    // The full name split at its first and last blank, or the names as the patient row was written.
    const QStringList split{stored("First Name", first), stored("Middle Name", middle),
                            stored("Last Name", last)};
    // Needed beside the split because AddPatientRow writes these separate names. A family name of
    // two words is stored whole, whereas the split puts its first word into the middle name.
    const QStringList own{stored("First Name", header->GetFirstName()),
                          stored("Middle Name", header->GetMiddleNames()),
                          stored("Last Name", header->GetFamilyName())};
    const QString id = stored("Patient Id", header->GetPatientID());
    TParadoxTable& patients = Table(ctPatient);
    for (patients.First(); !patients.Eof(); patients.Next()) {
        if (patients.FieldByName(QStringLiteral("Patient Id")).AsString() != id)
            continue;
        const QStringList names{patients.FieldByName(QStringLiteral("First Name")).AsString(),
                                patients.FieldByName(QStringLiteral("Middle Name")).AsString(),
                                patients.FieldByName(QStringLiteral("Last Name")).AsString()};
        if (names == split || names == own)
            return true;
    }
    return false;
}

// One more than the highest reference of this patient, or 0 when there is none: rows with 0 and 1
// give 2. ExportRecord takes 0 as the sign of a patient not exported yet. References need not be
// in order in the table.
int TdmCorvaneDB::NextSequenceRef(const QString& patientID)
{
    const QString id = StoredText(ctEPFMSeq, QStringLiteral("Patient Id"), patientID);
    TParadoxTable& sequences = Table(ctEPFMSeq);
    int next = 0;
    for (sequences.First(); !sequences.Eof(); sequences.Next())
        if (sequences.FieldByName(QStringLiteral("Patient Id")).AsString() == id)
            next = std::max(next, sequences.FieldByName(QStringLiteral("Sequence Ref")).AsInteger() + 1);
    return next;
}

// Sends a record to one of two lists: sameId if it is refused, converted if it was written. The
// result is true in both cases, so the lists tell the outcome. A blank id is refused like an id
// already used under another name, since rows are linked to their patient by id alone.
bool TdmCorvaneDB::ExportRecord(const TSpirometryRecordReadOnly& record, TStringList& sameId,
                                TStringList& converted)
{
    const QString patientID = record.GetDemographic()->GetPatientID();
    bool refused = Trim(patientID).isEmpty();
    if (!refused) {
        // Refused when the id stands in the patient table under another full name.
        const QString id = StoredText(ctPatient, QStringLiteral("Patient Id"), patientID);
        TParadoxTable& patients = Table(ctPatient);
        bool known = false;
        for (patients.First(); !patients.Eof() && !known; patients.Next())
            known = patients.FieldByName(QStringLiteral("Patient Id")).AsString() == id;
        // A known id is no obstacle when the name agrees: the record then becomes a further
        // sequence of that patient.
        refused = known && !FindPatient(record);
    }
    if (refused) {
        sameId.Add(record.GetTitleWithDates());
        return true;
    }
    // Must be read before AddSequenceRow, whose new row would raise the number.
    const int sequence = NextSequenceRef(patientID);
    // The two patient rows are written with the first sequence only, so a second record of the
    // same patient adds just a sequence and its tests.
    if (sequence == 0) {
        AddPatientRow(record);
        AddEPFMPatRow(record);
    }
    AddSequenceRow(record, sequence);
    AddTests(record, sequence);
    converted.Add(record.GetTitleWithDates());
    return true;
}

void TdmCorvaneDB::AddPatientRow(const TSpirometryRecordReadOnly& record)
{
    const TDemographicReadOnly* header = record.GetDemographic();
    const TReadOnlyCorvaneHeader* device = record.GetCorvaneHeader();
    // Height and weight go into whole-number columns, so they are rounded, not cut. A height of
    // 1.15 held in single precision is slightly less than that, and truncating it after the
    // multiplication would give 114 in place of 115.
    TRow row{{QStringLiteral("Patient Id"), header->GetPatientID()},
             {QStringLiteral("First Name"), header->GetFirstName()},
             {QStringLiteral("Middle Name"), header->GetMiddleNames()},
             {QStringLiteral("Last Name"), header->GetFamilyName()},
             {QStringLiteral("Bronchile Provocation"), device->GetBronchialProvocation()},
             {QStringLiteral("General Comments"), device->GetGeneralComments()},
             {QStringLiteral("Refering Physician"), device->GetReferringPhysician()},
             {QStringLiteral("Height"), qlonglong(Round(Extended(header->GetHeight()) * 100))},
             {QStringLiteral("Weight"), qlonglong(Round(Extended(device->GetWeight())))},
             {QStringLiteral("Race"), device->GetRace()},
             {QStringLiteral("Sex"), header->GetSex() == sexMale ? 0 : 1},
             {QStringLiteral("Smoker"), device->GetSmoker() ? 0 : 1},
             {QStringLiteral("Smoke Day"), device->GetSmokeDay()},
             {QStringLiteral("Smoke Year"), device->GetSmokeYear()},
             {QStringLiteral("Smoke Quit"), device->GetSmokeQuit()}};
    // A record without a date of birth writes none.
    if (header->GetDOBEntered())
        row.emplace_back(QStringLiteral("Birth Date"), header->GetDOB());
    // The row goes in with a single Insert, after the optional birth date has been added to it.
    Table(ctPatient).Insert(row);
}

// Apart from the patient id everything here is a fixed default and nothing comes from the record.
// The zone limits 400, 250 and 150 are 80, 50 and 30 percent of the BestPEF of 500; they are
// written out as numbers, so changing BestPEF does not move them.
void TdmCorvaneDB::AddEPFMPatRow(const TSpirometryRecordReadOnly& record)
{
    TRow row{{QStringLiteral("Patient Id"), record.GetDemographic()->GetPatientID()},
             {QStringLiteral("LastSeqRef"), 0},
             {QStringLiteral("Alarm1"), QStringLiteral("08:00")},
             {QStringLiteral("Alarm2"), QStringLiteral("12:00")},
             {QStringLiteral("Alarm3"), QStringLiteral("16:00")},
             {QStringLiteral("Alarm4"), QStringLiteral("20:00")},
             {QStringLiteral("NumAlarms"), 0},
             {QStringLiteral("BestPEF"), 500},
             {QStringLiteral("NumZones"), 4},
             {QStringLiteral("ZoneGYLimit"), 400.0},
             {QStringLiteral("ZoneYRLimit"), 250.0},
             {QStringLiteral("ZoneRPLimit"), 150.0},
             {QStringLiteral("ManualPef"), 0},
             {QStringLiteral("Percent"), 0},
             {QStringLiteral("ActionG"), QStringLiteral("Please enter instructions for Green Zone.")},
             {QStringLiteral("ActionY"), QStringLiteral("Please enter instructions for Yellow Zone.")},
             {QStringLiteral("ActionR"), QStringLiteral("Please enter instructions for Red Zone.")},
             {QStringLiteral("ActionP"), QStringLiteral("Please enter instructions for Purple Zone.")},
             {QStringLiteral("Questions"), 19.0},
             {QStringLiteral("SymptomScoring"), 0},
             {QStringLiteral("Unit ID"), QStringLiteral("EP00000")},
             {QStringLiteral("Setup PatClear"), 1}};
    // Runs from 1 to 6 like the Question columns in CorvaneColumns; the two loops have to agree.
    for (int i = 1; i <= 6; ++i)
        row.emplace_back(QStringLiteral("Question%1").arg(i), QStringLiteral("Please enter question here."));
    Table(ctEPFMPat).Insert(row);
}

// Accepts every item. AddSequenceRow asks it which items count as events and may set the first and
// last date.
bool TdmCorvaneDB::CanWriteItem(const TSpirometryItemReadOnly&) const
{
    return true;
}

// Writes the summary of one export. Number of Events counts readings and other events together,
// Just Tests the readings alone: five items with three readings among them give 5 and 3.
void TdmCorvaneDB::AddSequenceRow(const TSpirometryRecordReadOnly& record, int sequence)
{
    const TSpirometryListReadOnly* timeline = record.GetTimeline();
    const TSpirometryItemReadOnly* first = nullptr;
    const TSpirometryItemReadOnly* last = nullptr;
    int events = 0;
    for (int i = 0; i < timeline->GetCount(); ++i) {
        const TSpirometryItemReadOnly* item = timeline->GetTimelineItem(i);
        if (!CanWriteItem(*item))
            continue;
        ++events;
        // First and last go by position in the timeline; the dates themselves are not compared.
        // With a single item both point to it.
        if (!first)
            first = item;
        last = item;
    }
    // Read once, so that the date and the time belong to the same moment even around midnight.
    const TDateTime now = Now();
    TRow row{{QStringLiteral("Patient ID"), record.GetDemographic()->GetPatientID()},
             {QStringLiteral("Sequence Ref"), sequence},
             {QStringLiteral("Load Date"), DateOf(now)},
             {QStringLiteral("Load Time"), HoursMinutes(now)},
             {QStringLiteral("Number of Events"), events},
             {QStringLiteral("Just Tests"), timeline->GetReadingCount()}};
    // An empty timeline has no first or last item, so these four columns are left out of the row.
    // Once first is set, last is set too.
    if (first) {
        row.emplace_back(QStringLiteral("First Date"), DateOf(first->GetDateTime()));
        row.emplace_back(QStringLiteral("First Time"), HoursMinutes(first->GetDateTime()));
        row.emplace_back(QStringLiteral("Last Date"), DateOf(last->GetDateTime()));
        row.emplace_back(QStringLiteral("Last Time"), HoursMinutes(last->GetDateTime()));
    }
    Table(ctEPFMSeq).Insert(row);
}

// Writes one row for each timeline item, in timeline order. Readings and events share the table,
// and the Good column written by the two methods tells an import which is which.
void TdmCorvaneDB::AddTests(const TSpirometryRecordReadOnly& record, int sequence)
{
    const TSpirometryListReadOnly* timeline = record.GetTimeline();
    for (int i = 0; i < timeline->GetCount(); ++i) {
        const TSpirometryItemReadOnly* item = timeline->GetTimelineItem(i);
        if (item->GetKind() == etReading)
            AddReadingRow(*item, record, sequence);
        else
            AddEventRow(*item, record, sequence);
    }
}

// Fills the columns that readings and events have in common. It only appends to the row; the
// caller adds PEF, FEV1, Repro and Good and does the insert.
void TdmCorvaneDB::FillTestRow(TRow& row, const TSpirometryItemReadOnly& item,
                               const TSpirometryRecordReadOnly& record, int sequence)
{
    row.emplace_back(QStringLiteral("PatID"), record.GetDemographic()->GetPatientID());
    // A Number column here, hence the double, while Sequence Ref in the sequence table is a Short.
    // Both must hold the same value, as it links a test to its sequence.
    row.emplace_back(QStringLiteral("SeqRef"), double(sequence));
    row.emplace_back(QStringLiteral("Date"), DateOf(item.GetDateTime()));
    row.emplace_back(QStringLiteral("Time"), HoursMinutes(item.GetDateTime()));
    for (int i = 1; i <= 6; ++i)
        row.emplace_back(QStringLiteral("Answer%1").arg(i), 99);
}

void TdmCorvaneDB::AddReadingRow(const TSpirometryItemReadOnly& item, const TSpirometryRecordReadOnly& record,
                                 int sequence)
{
    const TSpirometryReadingReadOnly* reading = item.AsReading();
    TRow row;
    FillTestRow(row, item, record, sequence);
    const double fev1 = reading->GetValue(1);
    row.emplace_back(QStringLiteral("PEF"), double(reading->GetValue(0)));
    // A missing FEV1, 0 or less, is written as 20.0, which FEV1OfRow turns back into 0.
    row.emplace_back(QStringLiteral("FEV1"), fev1 > 0 ? fev1 : 20.0);
    row.emplace_back(QStringLiteral("Repro"), 150);
    // Any value but 0 makes ReadTestRow take the row for a reading, and 1 gives it the status
    // checked and good.
    row.emplace_back(QStringLiteral("Good"), 1);
    Table(ctEPFMTst).Insert(row);
}

void TdmCorvaneDB::AddEventRow(const TSpirometryItemReadOnly& item, const TSpirometryRecordReadOnly& record,
                               int sequence)
{
    TRow row;
    FillTestRow(row, item, record, sequence);
    // The counterpart of ReadTestRow, which takes 1 off again: kind 2 is stored as 3.0.
    row.emplace_back(QStringLiteral("PEF"), double(item.GetKind() + 1));
    row.emplace_back(QStringLiteral("FEV1"), 0.0);
    row.emplace_back(QStringLiteral("Repro"), 0);
    // This 0 is what makes an import read the PEF column as a kind of event and not as a measured
    // value.
    row.emplace_back(QStringLiteral("Good"), 0);
    Table(ctEPFMTst).Insert(row);
}
