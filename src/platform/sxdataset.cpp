/*
 * Gives typed access to a table through a current row. TDataSet keeps the open flag and the row
 * number, while TMemoryDataSet supplies the stored fields and rows. A TField is just a dataset and
 * a column index, so it reads whichever row is current when asked, and its conversions all start
 * from GetValue. An invalid QVariant stands for null and converts to an empty, zero or false
 * result. In a memory dataset the fields have to be added before the rows.
 */
#include "sxdataset.h"

#include "sxformat.h"
#include "sxmath.h"
#include "sxstrings.h"

#include <algorithm>
#include <cmath>

namespace
{
bool IsText(TFieldType type)
{
    return type == TFieldType::ftString || type == TFieldType::ftMemo;
}
} // namespace

QString TField::GetFieldName() const
{
    return FDataSet->FieldName(FIndex);
}

TFieldType TField::GetDataType() const
{
    return FDataSet->FieldType(FIndex);
}

QVariant TField::GetValue() const
{
    // A closed dataset is reported first with its own message; the test below then catches an
    // empty one or a position past the last row.
    FDataSet->CheckActive();
    if (FDataSet->Eof())
        throw EDatabaseError(QStringLiteral("%1: Cannot perform this operation on a closed or empty dataset")
                                 .arg(GetFieldName()));
    return FDataSet->Value(FDataSet->FRow, FIndex);
}

QString TField::AsString() const
{
    const QVariant value = GetValue();
    if (!value.isValid())
        return {};
    switch (GetDataType()) {
    case TFieldType::ftBoolean:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case TFieldType::ftFloat:
        return FloatToStr(value.toDouble());
    case TFieldType::ftDateTime:
        return DateTimeToStr(value.toDouble());
    case TFieldType::ftBlob:
        // Latin-1 gives one character for each byte, so no byte is lost or merged.
        return QString::fromLatin1(value.toByteArray());
    default:
        return value.toString();
    }
}

qint32 TField::AsInteger() const
{
    const QVariant value = GetValue();
    const TFieldType type = GetDataType();
    if (!value.isValid())
        return 0;
    if (IsText(type))
        return StrToInt(value.toString());
    if (type == TFieldType::ftBoolean)
        return value.toBool() ? 1 : 0;
    if (type != TFieldType::ftFloat && type != TFieldType::ftDateTime)
        return value.toInt();
    const double d = value.toDouble();
    // Converting a double outside the integer range is undefined, so it is refused beforehand. NaN
    // would pass the size comparison, hence the separate finite test.
    if (!std::isfinite(d) || std::fabs(d) > 2147483647.0)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(FloatToStr(d)));
    return qint32(Round(d));
}

double TField::AsFloat() const
{
    const QVariant value = GetValue();
    const TFieldType type = GetDataType();
    if (!value.isValid())
        return 0;
    if (IsText(type))
        return double(StrToFloat(value.toString()));
    if (type == TFieldType::ftBoolean)
        return value.toBool() ? 1 : 0;
    return value.toDouble();
}

bool TField::AsBoolean() const
{
    const QVariant value = GetValue();
    const TFieldType type = GetDataType();
    if (!value.isValid())
        return false;
    if (!IsText(type))
        return type == TFieldType::ftFloat || type == TFieldType::ftDateTime ? value.toDouble() != 0
                                                                             : value.toBool();
    // As the class library's text fields: the first letter decides.
    const QString text = value.toString();
    // Empty text counts as false, "Yes" and "true" as true, "no" as false; "1" matches no letter
    // and raises the error.
    if (text.isEmpty())
        return false;
    if (QStringLiteral("TtYy").contains(text[0]))
        return true;
    if (QStringLiteral("FfNn").contains(text[0]))
        return false;
    throw EConvertError(QStringLiteral("'%1' is not a valid boolean value").arg(text));
}

TDateTime TField::AsDateTime() const
{
    const QVariant value = GetValue();
    if (!value.isValid())
        return 0;
    // Text is refused rather than parsed; other types are taken as the date number itself, so an
    // integer 2 gives 2.0.
    if (IsText(GetDataType()))
        throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(value.toString()));
    return value.toDouble();
}

QByteArray TField::AsBytes() const
{
    const QVariant value = GetValue();
    if (!value.isValid())
        return {};
    if (GetDataType() == TFieldType::ftBlob)
        return value.toByteArray();
    // Values other than blobs become the UTF-8 of their text: the integer 12 gives the two bytes
    // of "12".
    return AsString().toUtf8();
}

// ---------------------------------------------------------------------------------------------------

void TDataSet::Open()
{
    // Opening again changes nothing, so the current row is kept.
    if (FActive)
        return;
    DoOpen();
    // Set only after DoOpen has returned, so a failed opening leaves the dataset closed.
    FActive = true;
    FRow = 0;
}

void TDataSet::Close()
{
    if (!FActive)
        return;
    // Cleared before DoClose, so the dataset already counts as closed while its resources are
    // released.
    FActive = false;
    FRow = 0;
    DoClose();
}

void TDataSet::CheckActive() const
{
    if (!FActive)
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void TDataSet::First()
{
    CheckActive();
    FRow = 0;
}

void TDataSet::Next()
{
    CheckActive();
    // The row stops at the row count, one past the last: with 3 rows it goes 0, 1, 2, 3 and stays
    // there.
    if (FRow < RowCount())
        ++FRow;
}

// A closed dataset also counts as at its end, so a loop over it does not run, and RowCount is not
// asked.
bool TDataSet::Eof() const
{
    return !FActive || FRow >= RowCount();
}

int TDataSet::GetRecordCount() const
{
    CheckActive();
    return RowCount();
}

int TDataSet::GetFieldCount() const
{
    // Unlike the record count, this can be asked while the dataset is closed.
    return FieldCount();
}

TField TDataSet::Fields(int index)
{
    if (index < 0 || index >= FieldCount())
        RaiseListIndexError(index);
    return TField(*this, index);
}

// Case is ignored and the first of several equal names wins; -1 means none, which FieldByName
// turns into an error.
int TDataSet::IndexOfField(const QString& name) const
{
    for (int i = 0; i < FieldCount(); ++i)
        if (FieldName(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

TField TDataSet::FieldByName(const QString& name)
{
    const int index = IndexOfField(name);
    if (index < 0)
        throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(name));
    return TField(*this, index);
}

void TDataSet::Sort(const QString& fieldName)
{
    if (!CanSort())
        throw EDatabaseError(QStringLiteral("Operation not supported"));
    const int index = IndexOfField(fieldName);
    if (index < 0)
        throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(fieldName));
    DoSort(index);
    // The rows have moved, so the old row number would point at an arbitrary one.
    FRow = 0;
}

// What a dataset gets if it does not bring its own sorting.
void TDataSet::DoSort(int)
{
    throw EDatabaseError(QStringLiteral("Operation not supported"));
}

// ---------------------------------------------------------------------------------------------------

void TMemoryDataSet::AddField(const QString& name, TFieldType type)
{
    // Existing rows would be one value short for a new field, and Value would read past their end.
    if (!FRows.empty())
        throw EDatabaseError(QStringLiteral("Fields cannot be added to a dataset that holds rows"));
    FFields.push_back({name, type});
}

void TMemoryDataSet::AppendRow(std::vector<QVariant> values)
{
    // Keeps each row as long as the field list, which Value relies on. The values' types are not
    // compared with the fields.
    if (values.size() != FFields.size())
        throw EDatabaseError(
            QStringLiteral("A row of %1 values for %2 fields").arg(values.size()).arg(FFields.size()));
    FRows.push_back(std::move(values));
}

QString TMemoryDataSet::FieldName(int index) const
{
    if (index < 0 || index >= FieldCount())
        RaiseListIndexError(index);
    return FFields[size_t(index)].Name;
}

TFieldType TMemoryDataSet::FieldType(int index) const
{
    if (index < 0 || index >= FieldCount())
        RaiseListIndexError(index);
    return FFields[size_t(index)].Type;
}

void TMemoryDataSet::DoOpen()
{
    // A stored message makes Open fail with it, before the dataset becomes active.
    if (!FOpenError.isEmpty())
        throw EDatabaseError(FOpenError);
}

QVariant TMemoryDataSet::Value(int row, int field) const
{
    // Nothing is checked here: GetValue has ruled out a missing row, and TDataSet hands out fields
    // only with an index it has tested.
    return FRows[size_t(row)][size_t(field)];
}

void TMemoryDataSet::DoSort(int field)
{
    const TFieldType type = FFields[size_t(field)].Type;
    const bool textual = IsText(type);
    // Stable, so equal rows keep their order: sorting by a minor field and then by a major one
    // gives a two-level order.
    std::stable_sort(FRows.begin(), FRows.end(), [&](const auto& a, const auto& b) {
        const QVariant& x = a[size_t(field)];
        const QVariant& y = b[size_t(field)];
        // Nulls come first. Two nulls compare as equal, which the sort needs for a consistent
        // order.
        if (!x.isValid() || !y.isValid())
            return !x.isValid() && y.isValid();
        if (textual)
            return x.toString().compare(y.toString(), Qt::CaseInsensitive) < 0;
        if (type == TFieldType::ftBlob)
            return x.toByteArray() < y.toByteArray();
        // Numbers, booleans and dates all compare as doubles.
        return x.toDouble() < y.toDouble();
    });
}
