/*
 * Opens an Access database through libmdb and copies chosen columns of one table at a time into a
 * memory dataset. Both ways of opening, by path or from bytes, end in ReadCatalog, which checks
 * the catalog's own page map before libmdb reads it and collects the user table names. ReadTable
 * then finds the table in the catalog held by the handle, checks its definition, and passes the
 * columns of each fetched row to TValueReader. That reader works on libmdb's current page, so a
 * row's values must be taken before the next row is fetched. Damage, unknown names and exceeded
 * caps all end in EAccessError, never in a partial dataset.
 */
#include "sxaccess.h"

#include <QFile>
#include <QSet>
#include <QtEndian>

#include <mdbtools.h>

#include <cmath>
#include <cstring>

namespace
{

// Bytes that precede the data of an inline memo or OLE value. LongValue reads the first four as
// length and flags and the next four as a row pointer; it skips the last four.
constexpr int LongValueHeader = 12;

// Does not return, so a check can call it and the code after it may rely on the checked condition.
[[noreturn]] void Damaged(const QString& table, const QString& column)
{
    throw EAccessError(
        QStringLiteral("The value of column '%1' in table '%2' is damaged").arg(column, table));
}

// The cap is a parameter so that the message shows the limit in force, which SetMaxValueBytes can
// change.
[[noreturn]] void TooLarge(const QString& table, const QString& column, qint64 cap)
{
    throw EAccessError(QStringLiteral("The value of column '%1' in table '%2' is larger than %3 bytes")
                           .arg(column, table)
                           .arg(cap));
}

// Gives the dataset field type that fits what TValueReader::Read returns for the column. Money
// becomes a float because Read scales it to a double. An unknown type is declared as a string
// here, and Read raises only when a row holds a value in it, so such a column passes while it is
// empty.
TFieldType FieldTypeOf(int columnType)
{
    switch (columnType) {
    case MDB_BOOL:
        return TFieldType::ftBoolean;
    case MDB_BYTE:
    case MDB_INT:
        return TFieldType::ftSmallint;
    case MDB_LONGINT:
        return TFieldType::ftInteger;
    case MDB_MONEY:
    case MDB_FLOAT:
    case MDB_DOUBLE:
        return TFieldType::ftFloat;
    case MDB_DATETIME:
        return TFieldType::ftDateTime;
    case MDB_TEXT:
        return TFieldType::ftString;
    case MDB_MEMO:
        return TFieldType::ftMemo;
    case MDB_OLE:
    case MDB_BINARY:
        return TFieldType::ftBlob;
    default:
        return TFieldType::ftString;
    }
}

// Reads a column of the current row of one table.
class TValueReader
{
public:
    // Keeps the handle without owning it; the reader must not outlive the open database.
    TValueReader(MdbHandle* mdb, const QString& table, qint64 maxValueBytes)
        : FMdb(mdb), FTable(table), FMaxValueBytes(maxValueBytes)
    {
    }

    // Returns the value as a typed QVariant, or an invalid one for null, and adds the bytes it
    // took to the caller's running total. The column's start and length are those libmdb left for
    // the row last fetched.
    QVariant Read(MdbColumn* col, const QString& name, qint64& bytes)
    {
        // Has to come before the test for length 0, which would turn every Yes into null.
        if (col->col_type == MDB_BOOL)
            return QVariant(col->cur_value_len == 0); // libmdb keeps a Yes/No value as its null flag
        const int start = col->cur_value_start;
        const int len = col->cur_value_len;
        // A stored length of 0 is null for all other types, so a text of no characters also reads
        // as null.
        if (len == 0)
            return {};
        // The position comes from the file, so it must lie within the page before a pointer is
        // made from it. The sum is taken in 64 bits so that it cannot overflow.
        if (start < 0 || len < 0 || qint64(start) + len > qint64(FMdb->fmt->pg_size))
            Damaged(FTable, name);
        const unsigned char* data = FMdb->pg_buf + start;
        // Counts the bytes in the row. Memo and OLE values add their fetched size as well: a
        // 12-byte field leading to a 5000-byte memo adds 5012.
        bytes += len;
        switch (col->col_type) {
        case MDB_BYTE:
            return QVariant(int(data[0]));
        case MDB_INT:
            Need(len, 2, name);
            return QVariant(int(qFromLittleEndian<qint16>(data)));
        case MDB_LONGINT:
            Need(len, 4, name);
            return QVariant(qint32(qFromLittleEndian<qint32>(data)));
        // Money is a 64-bit whole number of ten-thousandths: 12500 reads as 1.25.
        case MDB_MONEY:
            Need(len, 8, name);
            return QVariant(double(qFromLittleEndian<qint64>(data)) / 10000.0);
        case MDB_FLOAT:
            Need(len, 4, name);
            return Finite(double(qFromLittleEndian<float>(data)), name);
        case MDB_DOUBLE:
            Need(len, 8, name);
            return Finite(qFromLittleEndian<double>(data), name);
        case MDB_DATETIME: {
            Need(len, 8, name);
            // The range test below is written as a negation so that a not-a-number, which fails
            // both comparisons, counts as damage too.
            const double value = qFromLittleEndian<double>(data);
            // Access keeps dates from the year 100 to 9999.
            if (!(value >= -657434.0 && value < 2958466.0))
                Damaged(FTable, name);
            return QVariant(value);
        }
        case MDB_TEXT:
            return QVariant(Text(reinterpret_cast<const char*>(data), len));
        case MDB_BINARY:
            return QVariant(QByteArray(reinterpret_cast<const char*>(data), len));
        // LongValue returns the bytes as stored; a memo still needs the same text conversion as a
        // short text column.
        case MDB_MEMO: {
            const QByteArray raw = LongValue(data, len, name);
            bytes += raw.size();
            return QVariant(Text(raw.constData(), int(raw.size())));
        }
        case MDB_OLE: {
            QByteArray raw = LongValue(data, len, name);
            bytes += raw.size();
            return QVariant(std::move(raw));
        }
        // Reached only with a value present, since nulls have returned above.
        default:
            throw EAccessError(
                QStringLiteral("Column '%1' in table '%2' is of a type that cannot be read (%3)")
                    .arg(name, FTable)
                    .arg(col->col_type));
        }
    }

private:
    // Access stores no infinities or not-a-numbers; one in a file is damage.
    QVariant Finite(double value, const QString& name) const
    {
        if (!std::isfinite(value))
            Damaged(FTable, name);
        return QVariant(value);
    }

    // Only a value shorter than its type is damage; from a longer one the caller takes the leading
    // bytes.
    void Need(int len, int size, const QString& name) const
    {
        if (len < size)
            Damaged(FTable, name);
    }

    // UTF-8 from the stored text (UCS-2, possibly compressed, or the old single-byte form).
    QString Text(const char* data, int len)
    {
        // Three bytes per stored byte is enough for UTF-8: a single-byte or compressed character
        // needs at most three, and a two-byte one has six. Ten stored bytes get a buffer of 46.
        QByteArray out(qsizetype(len) * 3 + 16, '\0');
        const int n = mdb_unicode2ascii(FMdb, data, size_t(len), out.data(), size_t(out.size()));
        // Keeps the reported length within the buffer; a negative result gives an empty text.
        out.truncate(qBound(0, n, int(out.size())));
        // Text ends at the first zero character, so padding after it does not reach the dataset.
        const qsizetype nul = out.indexOf('\0');
        if (nul >= 0)
            out.truncate(nul);
        return QString::fromUtf8(out);
    }

    // A memo or OLE value: inline in the row, on one page of its own, or on a chain of pages. The
    // chain is walked here, not by libmdb, so that a damaged file can neither loop nor grow without end.
    QByteArray LongValue(const unsigned char* field, int len, const QString& name)
    {
        if (len < LongValueHeader)
            Damaged(FTable, name);
        // The top two bits say where the value lies and the low 30 bits give its length.
        // 0x80000005 is an inline value of 5 bytes, which in a 17-byte field are the bytes from
        // offset 12 on.
        const quint32 header = qFromLittleEndian<quint32>(field);
        const qint32 pointer = qFromLittleEndian<qint32>(field + 4);
        const qint64 size = header & 0x3FFFFFFF;
        // Refuses a value by its declared length before any of its pages is read. The size
        // actually found is tested again below, because the two may differ in a damaged file.
        if (size > FMaxValueBytes)
            TooLarge(FTable, name, FMaxValueBytes);
        if (header & 0x80000000u)
            return QByteArray(reinterpret_cast<const char*>(field) + LongValueHeader, len - LongValueHeader);
        // The whole value is one row on another page, with no link in front of it.
        if (header & 0x40000000u) {
            const auto [row, rowLen] = FindRow(pointer, name);
            if (qint64(rowLen) > FMaxValueBytes)
                TooLarge(FTable, name, FMaxValueBytes);
            return QByteArray(reinterpret_cast<const char*>(row), qsizetype(rowLen));
        }
        // With both flags clear the value is a chain, and the rest of the top byte must be zero as
        // well.
        if ((header & 0xFF000000u) != 0)
            Damaged(FTable, name);
        QByteArray result;
        // Pointers already followed; meeting one again means the chain loops.
        QSet<qint32> seen;
        for (qint32 next = pointer; next != 0;) {
            if (seen.contains(next))
                Damaged(FTable, name);
            seen.insert(next);
            const auto [row, rowLen] = FindRow(next, name);
            // Each row of the chain starts with a four-byte pointer to the next one. A shorter row
            // would also make the unsigned rowLen - 4 wrap around to a huge length.
            if (rowLen < 4)
                Damaged(FTable, name);
            // Tested before appending, so the result never grows beyond the cap: a row of 104
            // bytes adds 100.
            if (result.size() + qint64(rowLen) - 4 > FMaxValueBytes)
                TooLarge(FTable, name, FMaxValueBytes);
            // A pointer of 0 ends the chain. The row lies in a libmdb page buffer, so both the
            // link and the data are taken before the next FindRow.
            next = qFromLittleEndian<qint32>(row);
            result.append(reinterpret_cast<const char*>(row) + 4, qsizetype(rowLen - 4));
        }
        return result;
    }

    // Finds the row a pointer names; libmdb takes the low byte as the row number and the rest as
    // the page, so 0x502 is row 2 of page 5. The result points into libmdb's buffer and holds only
    // until the next lookup.
    std::pair<const unsigned char*, size_t> FindRow(qint32 pointer, const QString& name)
    {
        void* buffer = nullptr;
        int offset = 0;
        size_t length = 0;
        if (pointer <= 0 || mdb_find_pg_row(FMdb, pointer, &buffer, &offset, &length) != 0 || !buffer)
            Damaged(FTable, name);
        // libmdb leaves the row's flag bits in the offset. 0x8F00 becomes 0x0F00, or 3840, and on
        // a page of 4096 bytes the row may then have at most 256.
        offset &= 0x1FFF;
        if (qint64(offset) + qint64(length) > qint64(FMdb->fmt->pg_size))
            Damaged(FTable, name);
        return {static_cast<const unsigned char*>(buffer) + offset, length};
    }

    MdbHandle* FMdb;
    QString FTable;
    qint64 FMaxValueBytes;
};

// libmdb walks the map of a table's pages without looking at its size first.
bool PageMapIsSound(const MdbTableDef* table)
{
    // A map needs its type byte, 0 or 1, and at least the four bytes that follow it.
    return table->usage_map && table->map_sz >= 5 && table->usage_map[0] <= 1;
}

MdbHandle* Mdb(void* handle)
{
    return static_cast<MdbHandle*>(handle);
}

} // namespace

// ReadCatalog closes the handle itself when it fails, because the destructor does not run for an
// object whose constructor threw.
TAccessDatabase::TAccessDatabase(const QString& fileName) : FName(fileName)
{
    FHandle = mdb_open(QFile::encodeName(fileName).constData(), MDB_NOFLAGS);
    if (!FHandle)
        throw EAccessError(QStringLiteral("'%1' cannot be opened as an Access database").arg(fileName));
    ReadCatalog();
}

// Takes over the handle and the bytes it reads from. Moving a QByteArray leaves its data where it
// is, so the address libmdb was given stays valid.
TAccessDatabase::TAccessDatabase(void* handle, QByteArray bytes, const QString& name)
    : FHandle(handle), FBytes(std::move(bytes)), FName(name)
{
    ReadCatalog();
}

std::unique_ptr<TAccessDatabase> TAccessDatabase::FromBytes(const QByteArray& bytes)
{
    // libmdb reads straight from this buffer, so it must be a copy that no change to the caller's
    // array can reach.
    QByteArray copy = bytes;
    copy.detach();
    MdbHandle* handle =
        copy.isEmpty() ? nullptr : mdb_open_buffer(copy.data(), size_t(copy.size()), MDB_NOFLAGS);
    if (!handle)
        throw EAccessError(QStringLiteral("The data cannot be opened as an Access database"));
    // The constructor closes the handle when the catalog cannot be read.
    return std::unique_ptr<TAccessDatabase>(new TAccessDatabase(handle, std::move(copy), QString()));
}

// The handle is closed in the body, before the members go, so FBytes outlives the last use libmdb
// makes of it.
TAccessDatabase::~TAccessDatabase()
{
    if (FHandle)
        mdb_close(Mdb(FHandle));
}

void TAccessDatabase::ReadCatalog()
{
    // The catalog is itself a table (MSysObjects, always on page 2); its page map is looked at here
    // because libmdb reads it without doing so.
    MdbCatalogEntry catalogEntry{};
    // Built by hand because no catalog has been read yet; mdb_read_table needs just enough of an
    // entry to find the page.
    catalogEntry.mdb = Mdb(FHandle);
    catalogEntry.object_type = MDB_TABLE;
    catalogEntry.table_pg = 2;
    std::strcpy(catalogEntry.object_name, "MSysObjects");
    MdbTableDef* catalogTable = mdb_read_table(&catalogEntry);
    const bool sound = catalogTable && PageMapIsSound(catalogTable);
    if (catalogTable)
        mdb_free_tabledef(catalogTable);
    // The catalog stays attached to the handle, where ReadTable looks tables up later. An unsound
    // map skips the read and ends in the same error as a failed one.
    GPtrArray* catalog = sound ? mdb_read_catalog(Mdb(FHandle), MDB_TABLE) : nullptr;
    if (!catalog) {
        mdb_close(Mdb(FHandle));
        FHandle = nullptr;
        throw EAccessError(
            FName.isEmpty()
                ? QStringLiteral("The catalog of the Access database cannot be read")
                : QStringLiteral("The catalog of the Access database '%1' cannot be read").arg(FName));
    }
    for (guint i = 0; i < catalog->len; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(catalog, i));
        // Leaves out Access's own system tables.
        if (mdb_is_user_table(entry))
            FTables.append(QString::fromUtf8(entry->object_name));
    }
}

QStringList TAccessDatabase::TableNames() const
{
    return FTables;
}

bool TAccessDatabase::HasTable(const QString& name) const
{
    return FTables.contains(name, Qt::CaseInsensitive);
}

std::unique_ptr<TMemoryDataSet> TAccessDatabase::ReadTable(const QString& tableName,
                                                           const QStringList& columns)
{
    MdbCatalogEntry* entry = nullptr;
    GPtrArray* catalog = Mdb(FHandle)->catalog;
    for (guint i = 0; catalog && i < catalog->len; ++i) {
        auto* candidate = static_cast<MdbCatalogEntry*>(g_ptr_array_index(catalog, i));
        if (mdb_is_user_table(candidate) &&
            QString::fromUtf8(candidate->object_name).compare(tableName, Qt::CaseInsensitive) == 0) {
            entry = candidate;
            break;
        }
    }
    if (!entry)
        throw EAccessError(QStringLiteral("Table '%1' not found in the database").arg(tableName));

    struct TTableFree {
        void operator()(MdbTableDef* t) const { mdb_free_tabledef(t); }
    };
    // Owned from here on, so every throw below frees the definition.
    std::unique_ptr<MdbTableDef, TTableFree> table(mdb_read_table(entry));
    if (!table)
        throw EAccessError(QStringLiteral("Table '%1' cannot be read").arg(tableName));
    if (!PageMapIsSound(table.get()))
        throw EAccessError(QStringLiteral("The definition of table '%1' is damaged").arg(tableName));
    // The column count is checked against libmdb's limit before the columns are read, and against
    // the number really read afterwards.
    if (table->num_cols > MDB_MAX_COLS || !mdb_read_columns(table.get()) ||
        table->columns->len != table->num_cols)
        throw EAccessError(QStringLiteral("The definition of table '%1' is damaged").arg(tableName));

    // Points into the table's own column list, in the order asked for, so that wanted[i],
    // columns[i] and the dataset's field i belong together. The pointers are valid only while
    // table lives.
    std::vector<MdbColumn*> wanted;
    auto result = std::make_unique<TMemoryDataSet>(true);
    for (const QString& name : columns) {
        MdbColumn* found = nullptr;
        for (guint i = 0; i < table->columns->len; ++i) {
            auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
            if (QString::fromUtf8(col->name).compare(name, Qt::CaseInsensitive) == 0) {
                found = col;
                break;
            }
        }
        if (!found)
            throw EAccessError(QStringLiteral("Column '%1' not found in table '%2'").arg(name, tableName));
        wanted.push_back(found);
        result->AddField(name, FieldTypeOf(found->col_type));
    }

    TValueReader reader(Mdb(FHandle), tableName, FMaxValueBytes);
    qint64 bytes = 0;
    // Compared after the loop with the row count in the table's definition: 97 rows read of 100
    // raise an error instead of returning a short table.
    unsigned int rows = 0;
    mdb_rewind_table(table.get());
    while (mdb_fetch_row(table.get())) {
        std::vector<QVariant> values;
        values.reserve(wanted.size());
        for (size_t i = 0; i < wanted.size(); ++i) {
            values.push_back(reader.Read(wanted[i], columns[qsizetype(i)], bytes));
            // Tested after each value, not each row, so the total passes the cap by one value at
            // most before reading stops.
            if (bytes > FMaxTableBytes)
                throw EAccessError(
                    QStringLiteral("Table '%1' is larger than %2 bytes").arg(tableName).arg(FMaxTableBytes));
        }
        result->AppendRow(std::move(values));
        ++rows;
    }
    // libmdb stops early, without a word, at a page it cannot read.
    if (rows < table->num_rows)
        throw EAccessError(QStringLiteral("Table '%1' is damaged: %2 of its %3 rows could be read")
                               .arg(tableName)
                               .arg(rows)
                               .arg(table->num_rows));
    return result;
}
