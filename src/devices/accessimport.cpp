/*
 * Loads database tables into memory, offers query-like operations on their rows, and builds
 * spirometry records for the patients the user picks. The Jet functions do the comparing, keying,
 * sorting and duplicate removal on plain variants. TAccessImport keeps the chosen names, their
 * records and their message targets in parallel, so one patient index serves all three.
 * ChoosePatients comes first because it sizes them; NewRecord then fills a slot, ReadBlows adds
 * readings to it, and HandOutRecords passes the finished records to the caller. Each record stays
 * inside an open batch of changes from NewRecord until it is handed out or freed.
 */
#include "accessimport.h"

#include "DBUtils.h"
#include "sxformat.h"
#include "sxstringlist.h"
#include "sxstrings.h"
#include "uspirometryrecord.h"
#include "uspirometrytimeline.h"
#include "vornlists.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace Jet
{

namespace
{

bool IsNumber(const QVariant& value)
{
    // Booleans count as numbers, so Compare finds true equal to 1.
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

QString Text(const QVariant& value)
{
    // Latin-1 maps each byte to one character, whereas QVariant's own conversion would read the
    // bytes as UTF-8 and could lose some.
    if (value.typeId() == QMetaType::QByteArray)
        return QString::fromLatin1(value.toByteArray());
    return value.toString();
}

} // namespace

TRows ReadRows(TAccessDatabase& database, const QString& table, const QStringList& columns)
{
    std::unique_ptr<TMemoryDataSet> data = database.ReadTable(table, columns);
    data->Open();
    TRows rows;
    rows.Names = columns;
    for (int i = 0; i < data->GetFieldCount(); ++i)
        rows.Types.push_back(data->FieldType(i));
    rows.Rows.reserve(size_t(data->GetRecordCount()));
    for (; !data->Eof(); data->Next()) {
        std::vector<QVariant> row;
        row.reserve(size_t(columns.size()));
        for (int i = 0; i < data->GetFieldCount(); ++i)
            row.push_back(data->Fields(i).GetValue());
        rows.Rows.push_back(std::move(row));
    }
    return rows;
}

std::unique_ptr<TMemoryDataSet> ToDataSet(const TRows& rows)
{
    auto data = std::make_unique<TMemoryDataSet>();
    for (int i = 0; i < rows.Names.size(); ++i)
        data->AddField(rows.Names[i], rows.Types[size_t(i)]);
    for (const std::vector<QVariant>& row : rows.Rows)
        data->AppendRow(row);
    return data;
}

int Compare(const QVariant& a, const QVariant& b)
{
    // An empty text ranks as null, and nulls sort before everything else: "" against 5 gives -1,
    // and "" against an invalid value gives 0. The number 0 is not null.
    const bool nullA = !a.isValid() || (!IsNumber(a) && Text(a).isEmpty());
    const bool nullB = !b.isValid() || (!IsNumber(b) && Text(b).isEmpty());
    if (nullA || nullB)
        return nullA == nullB ? 0 : (nullA ? -1 : 1);
    if (IsNumber(a) && IsNumber(b)) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // A number against a text is compared as text, so 10 meets "9" as "10".
    return AnsiCompareText(Text(a), Text(b));
}

bool Equal(const QVariant& a, const QVariant& b)
{
    // Validity is tested first because Compare returns 0 for two nulls: a missing value matches
    // nothing here, not even another missing value, yet two empty texts are equal.
    return a.isValid() && b.isValid() && Compare(a, b) == 0;
}

QString Key(const QVariant& value)
{
    // The prefixes keep the number 5 and the text "5" apart, although Compare finds them equal.
    // Seventeen digits distinguish any two different doubles, and an integer 5 and a double 5.0
    // share the key "n5". Missing and empty values share "t".
    if (IsNumber(value))
        return QStringLiteral("n") + QString::number(value.toDouble(), 'g', 17);
    if (!value.isValid())
        return QStringLiteral("t");
    return QStringLiteral("t") + Text(value).toCaseFolded();
}

QString Key(const std::vector<QVariant>& values)
{
    // The values 5 and "AB" give "2:n5" and "3:tab", joined as "2:n53:tab".
    QString key;
    for (const QVariant& value : values) {
        const QString part = Key(value);
        // Length-prefixed, so that no text can pass for two fields.
        key += QString::number(part.size()) + QLatin1Char(':') + part;
    }
    return key;
}

QVariant Concat(const std::vector<QVariant>& parts)
{
    QString text;
    for (const QVariant& part : parts) {
        // One missing part makes the whole result missing, while an empty text merely adds
        // nothing.
        if (!part.isValid())
            return {};
        text += Text(part);
    }
    return text;
}

QVariant CStr(const QVariant& value, TFieldType type)
{
    if (!value.isValid())
        return {};
    // A date-time is held as a plain double, so only the column's type tells it from a number. The
    // time is written just when there is one: 2.0 gives the date alone, 2.5 adds noon.
    if (type == TFieldType::ftDateTime) {
        const TDateTime when = value.toDouble();
        QString text = FormatDateTime(QStringLiteral("dd/mm/yyyy"), when);
        if (TimeOfDayMSecs(when) != 0)
            text += FormatDateTime(QStringLiteral(" hh:nn:ss"), when);
        return text;
    }
    if (type == TFieldType::ftBoolean)
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (type == TFieldType::ftFloat)
        return FloatToStr(value.toDouble());
    return Text(value);
}

void OrderBy(TRows& rows, const std::vector<int>& fields)
{
    // The first field listed weighs most and later ones only break ties. Rows equal in all of them
    // keep their previous order, which a plain sort would not guarantee.
    std::stable_sort(rows.Rows.begin(), rows.Rows.end(),
                     [&](const std::vector<QVariant>& a, const std::vector<QVariant>& b) {
                         for (int field : fields) {
                             const int c = Compare(a[size_t(field)], b[size_t(field)]);
                             if (c != 0)
                                 return c < 0;
                         }
                         return false;
                     });
}

void Distinct(TRows& rows)
{
    QSet<QString> seen;
    std::vector<std::vector<QVariant>> kept;
    for (std::vector<QVariant>& row : rows.Rows)
        if (!seen.contains(Key(row))) {
            // The key must be taken before the row is moved out. The first of several equal rows
            // is kept, in its original place.
            seen.insert(Key(row));
            kept.push_back(std::move(row));
        }
    rows.Rows = std::move(kept);
}

} // namespace Jet

// ---------------------------------------------------------------------------------------------------

const QString TAccessImport::CancelledMessage = QStringLiteral("Cancelled by user");

TAccessImport::TAccessImport(TAccessImportHooks hooks) : FHooks(std::move(hooks)) {}

TAccessImport::~TAccessImport()
{
    // Records not handed out still have an open batch, which FreeRecords closes before destroying
    // them.
    FreeRecords();
}

std::unique_ptr<TAccessDatabase> TAccessImport::Connect(const QString& fileName) const
{
    return std::make_unique<TAccessDatabase>(fileName);
}

bool TAccessImport::ChoosePatients(const QStringList& names, const IProcessUserMessagePtr& messages)
{
    // The previous choice is dropped before asking, so a cancelled dialog leaves no patients
    // chosen. A missing hook counts as cancelling.
    FreeRecords();
    FChosen.clear();
    FChildren.clear();
    QStringList chosen;
    if (!FHooks.ChoosePatients || !FHooks.ChoosePatients(names, chosen)) {
        messages->ProcessMessage(QString(), CancelledMessage, QString());
        messages->AddRememberedText(QStringLiteral("error"));
        return false;
    }
    FChosen = chosen;
    FRecords.resize(size_t(FChosen.size()));
    // Message targets that can nest give each patient a child of its own; otherwise all patients
    // share the one passed in.
    auto nestable = std::dynamic_pointer_cast<IProcessUserMessageNestable>(messages);
    for (const QString& name : FChosen)
        FChildren.push_back(nestable ? IProcessUserMessagePtr(nestable->CreateChild(name)) : messages);
    return true;
}

int TAccessImport::IndexOfChosen(const QString& name) const
{
    // Case is ignored, and of names chosen twice the first index is returned.
    for (int i = 0; i < FChosen.size(); ++i)
        if (AnsiSameText(FChosen[i], name))
            return i;
    return -1;
}

TSpirometryRecord& TAccessImport::NewRecord(int index)
{
    auto container = std::make_unique<TSpirometryRecordContainer>();
    TSpirometryRecord* record = container->GetRecord();
    // This batch is closed later by HandOutRecords or FreeRecord. The index must be that of a
    // chosen patient, as it is not checked here; a record already in the slot is freed.
    record->BeginUpdate();
    FreeRecord(FRecords[size_t(index)]);
    FRecords[size_t(index)] = std::move(container);
    return *record;
}

TSpirometryRecord* TAccessImport::RecordOf(int index) const
{
    // The -1 that IndexOfChosen gives for an unchosen name is accepted here, so callers need only
    // test for null.
    if (index < 0 || !FRecords[size_t(index)])
        return nullptr;
    return FRecords[size_t(index)]->GetRecord();
}

IProcessUserMessage& TAccessImport::ChildOf(int index) const
{
    return *FChildren[size_t(index)];
}

void TAccessImport::FreeRecords()
{
    for (std::unique_ptr<TSpirometryRecordContainer>& record : FRecords)
        FreeRecord(record);
}

void TAccessImport::FreeRecord(std::unique_ptr<TSpirometryRecordContainer>& record)
{
    if (!record)
        return;
    // Its batch of changes closes first: a record is not freed in the middle of one.
    try {
        // An exception is swallowed so that the record is still freed; it would otherwise end the
        // program when coming from the destructor.
        record->GetRecord()->EndUpdate();
    } catch (...) {
    }
    record.reset();
}

void TAccessImport::WithProgress(int max, const std::function<void()>& step)
{
    if (FHooks.StartProgress)
        FHooks.StartProgress(max);
    try {
        RunThenClose(step, [this] {
            if (FHooks.FinishProgress)
                FHooks.FinishProgress();
        });
    } catch (...) {
        // Half-built records are discarded before the error goes on to the caller. The slots
        // remain, merely empty, so patient indexes still fit.
        FreeRecords();
        throw;
    }
}

void TAccessImport::StepProgress() const
{
    if (FHooks.StepProgress)
        FHooks.StepProgress();
}

bool TAccessImport::NextPatient(TPatientRun& run, const QString& name) const
{
    // Started lets an empty first name count as a new patient, though it equals the empty initial
    // name.
    if (run.Started && AnsiSameText(run.Name, name))
        return false;
    run.Started = true;
    run.Name = name;
    // The lookup and the progress step happen once per run of equal names, so rows should arrive
    // grouped by patient: a name that returns later counts as new again.
    run.Index = IndexOfChosen(name);
    if (run.Index >= 0)
        StepProgress();
    return true;
}

std::vector<Single> TAccessImport::MeasureValues(TDataSet& row, const std::vector<TMeasureColumn>& columns,
                                                 double divisor)
{
    // A stored 250 with divisor 100 and factor 60 becomes 150. A stored 0 with a negative factor
    // gives -0, which the added 0.0 turns into 0. The divisor must not be 0.
    std::vector<Single> values;
    values.reserve(columns.size());
    // 0 + keeps a stored 0 from becoming -0.
    for (const TMeasureColumn& measure : columns)
        values.push_back(Single(0.0 + row.FieldByName(QLatin1String(measure.Column)).AsFloat() / divisor *
                                          measure.Factor));
    return values;
}

void TAccessImport::ReadBlows(
    TDataSet& rows, const QString& nameField, const QStringList& testFields,
    const std::function<void(TDataSet& row, TSpirometryReadingContainer& reading)>& startReading,
    const std::function<void(TDataSet& row, int patient, TSpirometryReading& reading)>& addBlow)
{
    TPatientRun run;
    TSpirometryReading* reading = nullptr;
    QString test;
    // The recalculation waits until all blows of a reading are in. Clearing the pointer makes a
    // second call harmless and stops the next patient's blows from joining this reading.
    auto finish = [&] {
        if (reading)
            reading->RecalculateFromBlows();
        reading = nullptr;
    };
    ForEachRow(
        [&](TDataSet& row) {
            // A new patient starts a new reading even when the test numbers repeat.
            if (NextPatient(run, row.FieldByName(nameField).AsString()))
                finish();
            // Rows of patients who were not chosen, or who have no record, are skipped.
            TSpirometryRecord* record = RecordOf(run.Index);
            if (!record)
                return;
            std::vector<QVariant> values;
            for (const QString& field : testFields)
                values.push_back(row.FieldByName(field).GetValue());
            const QString key = Jet::Key(values);
            // Only the latest key is remembered, so the rows must be ordered by test: tests 1, 1,
            // 2, 1 of one patient make three readings, not two.
            if (!reading || key != test) {
                finish();
                auto item = std::make_unique<TSpirometryReadingContainer>();
                // The reading's own fields are filled before the record takes ownership of the
                // container; from then on only the pointer AddItem leads to is used.
                startReading(row, *item);
                reading = record->AddItem(std::move(item))->GetReading();
                test = key;
            }
            // The row that opened a reading also carries its first blow, so this runs for both new
            // and continued readings.
            addBlow(row, run.Index, *reading);
        },
        rows, false);
    // The last reading has no following row to close it.
    finish();
}

void TAccessImport::HandOutRecords(TStringList& records,
                                   const std::function<void(int index, TSpirometryRecord&)>& last)
{
    for (int i = 0; i < FChosen.size(); ++i) {
        TSpirometryRecord* record = RecordOf(i);
        if (!record)
            continue;
        // The callback runs while the batch is still open, so its changes belong to the same
        // batch.
        if (last)
            last(i, *record);
        record->EndUpdate();
        record->SetNeedsSaving(true);
        // Release passes ownership out of this object, and the record travels as the object beside
        // its title.
        records.AddObject(record->GetTitleWithDates(), FRecords[size_t(i)].release());
    }
    // The slots are emptied but keep their number, so the chosen patients' indexes stay valid and
    // a second call hands out nothing.
    FRecords.clear();
    FRecords.resize(size_t(FChosen.size()));
}
