/*
 * Reads, creates and appends to Paradox tables through pxlib. Opening a table first walks the raw
 * header and block chain with CheckRawTable, then lets pxlib open the file, then has CheckHeader
 * compare pxlib's view with the file size and build the column list and offsets. Value decodes a
 * whole record by that list and keeps it for further calls on the same row; Insert encodes in the
 * other direction and drops the kept row. The code page from the header serves text both ways, and
 * failures are raised as EParadoxError.
 */
#include "sxparadox.h"

#include "sxcp1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

extern "C" {
#include <paradox.h>
}

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iconv.h>

namespace
{
// Days from 0001-01-01 (day 1) to 1899-12-30, where date-times start.
constexpr qint64 ParadoxDateDelta = 693594;

// pxlib calls this with the pointer given to PX_new3, here a QString that must live as long as the
// document. A later error replaces an earlier one; warnings are dropped.
void HandleError(pxdoc_t*, int level, const char* message, void* data)
{
    if (level == PX_Warning || !data)
        return;
    *static_cast<QString*>(data) = QString::fromUtf8(message);
}

// Converts all of the bytes or nothing: an unknown code page, an invalid character or a full
// output buffer leaves ok false and the result empty. Empty input is a success, which is why
// callers test ok and not the result.
QByteArray Iconv(const QByteArray& bytes, const char* to, const char* from, bool& ok)
{
    ok = false;
    iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1))
        return {};
    // iconv wants a pointer to writable input, so it works on a copy.
    QByteArray in = bytes;
    QByteArray out(in.size() * 4 + 8, '\0');
    char* inPtr = in.data();
    size_t inLeft = size_t(in.size());
    char* outPtr = out.data();
    size_t outLeft = size_t(out.size());
    const size_t result = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (result == size_t(-1) || inLeft != 0)
        return {};
    ok = true;
    // outLeft is the space not used: a 48-byte buffer with 38 left holds 10 bytes of text.
    out.truncate(out.size() - int(outLeft));
    return out;
}

// The width may be at most 8, or the first bytes are shifted out. The bytes 80 05 give 0x8005.
quint64 BigEndian(const char* data, int width)
{
    quint64 value = 0;
    for (int i = 0; i < width; ++i)
        value = (value << 8) | quint8(data[i]);
    return value;
}

// Starts at the last byte, the highest one, so 00 08 gives 0x0800, or 2048. The caller must have
// made sure that offset + width lies within the bytes.
quint32 LittleEndian(const QByteArray& bytes, int offset, int width)
{
    quint32 value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | quint8(bytes[offset + i]);
    return value;
}

// The checks of the raw header and of the chain of data blocks that pxlib walks when it opens a file,
// made before pxlib sees it: an empty reason when both are sound.
QString CheckRawTable(QFile& file)
{
    const qint64 size = file.size();
    // All header fields used below lie within these 0x78 bytes, so this one length check covers
    // every read from head.
    const QByteArray head = file.read(0x78);
    if (head.size() < 0x78)
        return QStringLiteral("no table header");
    const int recordSize = int(LittleEndian(head, 0x00, 2));
    const int headerSize = int(LittleEndian(head, 0x02, 2));
    const int blockKB = quint8(head[0x05]);
    const int fileBlocks = int(LittleEndian(head, 0x0C, 2));
    const int firstBlock = int(LittleEndian(head, 0x0E, 2));
    const int fields = int(LittleEndian(head, 0x21, 2));
    // Encrypted blocks would not be what the walk below reads; tables of the diary are never encrypted.
    // The first key; from version 4 on, 0xFF00FF00 there says the key is the second one.
    const quint32 key = LittleEndian(head, 0x25, 4);
    if ((key == 0xFF00FF00u && quint8(head[0x39]) >= 5 ? LittleEndian(head, 0x5C, 4) : key) != 0)
        return QStringLiteral("the table is encrypted");
    if (blockKB != 1 && blockKB != 2 && blockKB != 4 && blockKB != 8 && blockKB != 16 && blockKB != 32)
        return QStringLiteral("block size %1").arg(blockKB);
    // The header must have room for its fixed part and two bytes per field: 10 fields need at
    // least 140 bytes.
    if (recordSize < 1 || fields < 1 || fields > 255 || headerSize < 0x78 + 2 * fields || headerSize > size)
        return QStringLiteral("the header does not fit the file");
    const qint64 blockSize = qint64(blockKB) * 1024;
    // Counted in 64 bits: three blocks of 2 KB need 6144 bytes after the header.
    if (qint64(fileBlocks) * blockSize > size - headerSize)
        return QStringLiteral("the file is shorter than its header says");
    // Each block once, each within the file.
    std::vector<bool> seen(size_t(fileBlocks) + 1, false);
    // Block numbers start at 1 and 0 ends the chain, so a table without data has a first block of
    // 0 and skips the loop. Entry 0 of seen stays unused. A number past the last block or one met
    // before stops the walk, which therefore always ends.
    for (int block = firstBlock, walked = 0; block != 0; ++walked) {
        if (block > fileBlocks || seen[size_t(block)] || walked >= fileBlocks)
            return QStringLiteral("the chain of data blocks is broken");
        seen[size_t(block)] = true;
        // With a header of 2048 bytes and blocks of 2 KB, block 3 starts at 2048 + 2 * 2048 =
        // 6144.
        if (!file.seek(headerSize + qint64(block - 1) * blockSize))
            return QStringLiteral("the chain of data blocks is broken");
        const QByteArray blockHead = file.read(6);
        if (blockHead.size() < 6)
            return QStringLiteral("the chain of data blocks is broken");
        // The first two bytes of a block's six-byte head are the number of the next block.
        block = int(LittleEndian(blockHead, 0, 2));
    }
    return {};
}

bool AllZero(const char* data, int width)
{
    for (int i = 0; i < width; ++i)
        if (data[i] != 0)
            return false;
    return true;
}
} // namespace

// Always gives a text: a code page iconv does not know, or bytes that are invalid in it, fall back
// to code page 1252.
QString DecodeCodePage(const QByteArray& bytes, int codePage)
{
    if (codePage != 1252) {
        bool ok = false;
        const QByteArray text = Iconv(bytes, "UTF-8", QStringLiteral("CP%1").arg(codePage).toLatin1(), ok);
        if (ok)
            return QString::fromUtf8(text);
    }
    return Cp1252ToUnicode(bytes);
}

// TRANSLIT lets iconv put a similar character where the code page lacks one. When the conversion
// still fails, the text is encoded as 1252, the same fallback DecodeCodePage uses.
QByteArray EncodeCodePage(const QString& text, int codePage)
{
    if (codePage != 1252) {
        bool ok = false;
        const QByteArray bytes =
            Iconv(text.toUtf8(), QStringLiteral("CP%1//TRANSLIT").arg(codePage).toLatin1(), "UTF-8", ok);
        if (ok)
            return bytes;
    }
    return UnicodeToCp1252(text);
}

// The fixed width of a type in bytes. 0 means that the type has none: text takes its width from
// the column, and a type byte from a file that matches no known type ends here too.
int ParadoxTypeWidth(TParadoxType type)
{
    switch (type) {
    case TParadoxType::ptDate:
        return 4;
    case TParadoxType::ptShort:
        return 2;
    case TParadoxType::ptNumber:
        return 8;
    case TParadoxType::ptAlpha:
        break;
    }
    return 0;
}

// Compares the names in the folder itself, so PATIENTS.DB is found for "patients" on a file system
// that tells case apart. Returns an empty string when there is no such file.
QString FindParadoxTable(const QString& folder, const QString& tableName)
{
    const QString wanted = tableName + QStringLiteral(".db");
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files))
        if (name.compare(wanted, Qt::CaseInsensitive) == 0)
            return dir.filePath(name);
    return {};
}

void CreateParadoxTable(const QString& fileName, const std::vector<TParadoxColumn>& columns, int codePage)
{
    // Declared before the document because pxlib's error handler writes to it until PX_delete.
    QString error;
    pxdoc_t* px = PX_new3(HandleError, nullptr, nullptr, nullptr, &error);
    if (!px)
        throw EParadoxError(QStringLiteral("Cannot create the table ") + fileName);
    // pxlib frees the field list with the document.
    auto* fields =
        static_cast<pxfield_t*>(px->malloc(px, sizeof(pxfield_t) * columns.size(), "CreateParadoxTable"));
    for (size_t i = 0; i < columns.size(); ++i) {
        const TParadoxColumn& column = columns[i];
        // Column names are written in code page 1252 whatever the table's own code page is;
        // CheckHeader reads them back the same way.
        fields[i].px_fname = PX_strdup(px, UnicodeToCp1252(column.Name).constData());
        fields[i].px_ftype = char(column.Type);
        // The caller's Width counts only for text; the other types take their fixed width, which
        // CheckHeader insists on when the table is opened.
        fields[i].px_flen =
            column.Type == TParadoxType::ptAlpha ? column.Width : ParadoxTypeWidth(column.Type);
        fields[i].px_fdc = 0;
    }
    const QByteArray path = QFile::encodeName(fileName);
    const bool created =
        PX_create_file(px, fields, int(columns.size()), path.constData(), pxfFileTypNonIndexDB) == 0;
    if (created) {
        // Stored in the header, from which CheckHeader later takes the code page for the table's
        // text.
        PX_set_value(px, "codepage", float(codePage));
        PX_set_parameter(px, "tablename",
                         QFile::encodeName(QFileInfo(fileName).completeBaseName()).constData());
        PX_close(px);
    }
    // The document is freed on both paths before the error is raised.
    PX_delete(px);
    if (!created)
        throw EParadoxError(QStringLiteral("Cannot create the table %1: %2").arg(fileName, error));
}

// What one open table holds. Error is the target of pxlib's error handler, so the struct stays at
// one address on the heap until Px is deleted.
struct TParadoxTable::TDoc {
    pxdoc_t* Px = nullptr;
    FILE* File = nullptr;
    QString Error;
};

TParadoxTable::TParadoxTable(const QString& fileName, bool writable) : FFileName(fileName), FDoc(new TDoc)
{
    // The destructor does not run when a constructor throws, so whatever has been opened by then
    // is released here.
    try {
        const QFileInfo info(fileName);
        if (!info.isFile())
            Fail(QStringLiteral("the file does not exist"));
        {
            // The inner block closes this handle before the file is opened again for pxlib.
            QFile raw(fileName);
            if (!raw.open(QIODevice::ReadOnly))
                Fail(QStringLiteral("the file cannot be opened"));
            const QString reason = CheckRawTable(raw);
            if (!reason.isEmpty())
                Fail(reason);
        }
        // "r+b" allows writing without emptying the file, as "w+b" would.
        FDoc->File = std::fopen(QFile::encodeName(fileName).constData(), writable ? "r+b" : "rb");
        if (!FDoc->File)
            Fail(QStringLiteral("the file cannot be opened"));
        FDoc->Px = PX_new3(HandleError, nullptr, nullptr, nullptr, &FDoc->Error);
        if (FDoc->Px)
            FDoc->Px->warnings = 0;
        // pxlib works on a FILE opened here, so closing it remains the task of Release.
        if (!FDoc->Px || PX_open_fp(FDoc->Px, FDoc->File) < 0)
            Fail(FDoc->Error.isEmpty() ? QStringLiteral("no table header") : FDoc->Error);
        CheckHeader(info.size());
    } catch (...) {
        Release();
        throw;
    }
}

TParadoxTable::~TParadoxTable()
{
    Release();
}

// Copes with a table that is only partly open and may be called twice. PX_close is called only
// once a header exists, and the file is closed last because pxlib uses it until then.
void TParadoxTable::Release()
{
    if (!FDoc)
        return;
    if (FDoc->Px) {
        if (FDoc->Px->px_head)
            PX_close(FDoc->Px);
        PX_delete(FDoc->Px);
    }
    if (FDoc->File)
        std::fclose(FDoc->File);
    delete FDoc;
    FDoc = nullptr;
}

void TParadoxTable::Fail(const QString& reason) const
{
    throw EParadoxError(QStringLiteral("%1 is not a table that can be read: %2").arg(FFileName, reason));
}

// Fills FColumns and FOffsets and makes sure that every later read by them stays within a record.
// It runs once, at the end of the constructor.
void TParadoxTable::CheckHeader(qint64 fileSize)
{
    const pxhead_t* head = FDoc->Px->px_head;
    if (!head)
        Fail(QStringLiteral("no table header"));
    if (head->px_filetype != pxfFileTypIndexDB && head->px_filetype != pxfFileTypNonIndexDB)
        Fail(QStringLiteral("not a table of rows"));
    const int blockKB = head->px_maxtablesize;
    if (blockKB != 1 && blockKB != 2 && blockKB != 4 && blockKB != 8 && blockKB != 16 && blockKB != 32)
        Fail(QStringLiteral("block size %1").arg(blockKB));
    if (head->px_numfields < 1 || head->px_numfields > 255 || !head->px_fields)
        Fail(QStringLiteral("%1 columns").arg(head->px_numfields));
    int offset = 0;
    for (int i = 0; i < head->px_numfields; ++i) {
        const pxfield_t& field = head->px_fields[i];
        TParadoxColumn column;
        column.Name = field.px_fname ? Cp1252ToUnicode(QByteArray(field.px_fname)) : QString();
        // The type byte is cast unchecked; the switch below turns away all but the four known
        // types.
        column.Type = TParadoxType(quint8(field.px_ftype));
        column.Width = field.px_flen;
        const int expected = ParadoxTypeWidth(column.Type);
        switch (column.Type) {
        case TParadoxType::ptAlpha:
            if (column.Width < 1 || column.Width > 255)
                Fail(QStringLiteral("column %1 has width %2").arg(i + 1).arg(column.Width));
            break;
        case TParadoxType::ptDate:
        case TParadoxType::ptShort:
        case TParadoxType::ptNumber:
            if (column.Width != expected)
                Fail(QStringLiteral("column %1 has width %2").arg(i + 1).arg(column.Width));
            break;
        default:
            Fail(QStringLiteral("column %1 has type %2").arg(i + 1).arg(int(quint8(field.px_ftype))));
        }
        FColumns.push_back(column);
        // Columns lie one after another without gaps: a date, a text of 20 and a number start at
        // 0, 4 and 24 in a record of 32 bytes.
        FOffsets.push_back(offset);
        offset += column.Width;
    }
    FRecordSize = head->px_recordsize;
    // Value reads into a buffer of FRecordSize bytes, so the widths must add up to exactly that.
    // As each width is at least 1, this also rules out a division by zero below.
    if (offset != FRecordSize)
        Fail(QStringLiteral("columns of %1 bytes in rows of %2").arg(offset).arg(FRecordSize));
    const qint64 blockSize = qint64(blockKB) * 1024;
    const qint64 dataSize = fileSize - head->px_headersize;
    if (head->px_headersize <= 0 || dataSize < 0 || qint64(head->px_fileblocks) * blockSize > dataSize)
        Fail(QStringLiteral("the file is shorter than its header says"));
    // Each block loses six bytes to its head and holds whole rows only: 2 KB blocks with rows of
    // 100 bytes take (2048 - 6) / 100 = 20 rows, so three blocks hold at most 60.
    if (head->px_numrecords < 0 || qint64(head->px_numrecords) * FRecordSize > dataSize ||
        qint64(head->px_numrecords) > qint64(head->px_fileblocks) * ((blockSize - 6) / FRecordSize))
        Fail(QStringLiteral("%1 rows do not fit in the file").arg(head->px_numrecords));
    FCodePage = head->px_doscodepage;
}

QString TParadoxTable::FieldName(int index) const
{
    return FColumns.at(size_t(index)).Name;
}

// Matches what Decode returns: dates as day numbers for ftDateTime, numbers as doubles. An index
// out of range raises std::out_of_range.
TFieldType TParadoxTable::FieldType(int index) const
{
    switch (FColumns.at(size_t(index)).Type) {
    case TParadoxType::ptAlpha:
        return TFieldType::ftString;
    case TParadoxType::ptDate:
        return TFieldType::ftDateTime;
    case TParadoxType::ptShort:
        return TFieldType::ftSmallint;
    case TParadoxType::ptNumber:
        break;
    }
    return TFieldType::ftFloat;
}

int TParadoxTable::RowCount() const
{
    return PX_get_num_records(FDoc->Px);
}

// Turns the stored bytes of one column into a value; an invalid QVariant stands for null.
QVariant TParadoxTable::Decode(const char* data, const TParadoxColumn& column) const
{
    // Stored big-endian with the sign bit set for values not below 0; all zero is null.
    const int width = column.Type == TParadoxType::ptAlpha ? column.Width : ParadoxTypeWidth(column.Type);
    if (column.Type == TParadoxType::ptAlpha) {
        // Text shorter than the column is followed by zeros, but text that fills it has no
        // terminator, so the search must stop at the width.
        const int length = int(strnlen(data, size_t(width)));
        if (length == 0)
            return {};
        return DecodeCodePage(QByteArray(data, length), FCodePage);
    }
    // A real 0 is not lost here, because its sign bit is set: a short 0 is stored as 80 00.
    if (AllZero(data, width))
        return {};
    const quint64 raw = BigEndian(data, width);
    switch (column.Type) {
    case TParadoxType::ptShort:
        // 0x8005 becomes 5, and 0x7FFF becomes 0xFFFF, which is -1.
        return int(qint16(quint16(raw ^ 0x8000u)));
    case TParadoxType::ptDate: {
        // A day outside the years 1-9999 is no date; it reads as none.
        const qint64 day = qint32(quint32(raw ^ 0x80000000u));
        if (day < 1 || day > ParadoxDateDelta + 2958465)
            return {};
        // Moves the count to start at 1899-12-30: day 730120, which is 2000-01-01, becomes 36526.
        return double(day - ParadoxDateDelta);
    }
    default: {
        // Numbers not below 0 have only the sign bit flipped, negative ones all bits, so that the
        // stored bytes sort in numeric order. 1.0 is stored as BF F0 and six zero bytes, -1.0 as
        // 40 0F and six bytes FF.
        const quint64 bits = (raw & 0x8000000000000000ull) ? (raw ^ 0x8000000000000000ull) : ~raw;
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    }
}

QVariant TParadoxTable::Value(int row, int field) const
{
    // Reading the fields of one row in turn fetches and decodes the record once.
    if (row != FCachedRow) {
        std::vector<char> buffer(size_t(FRecordSize), '\0');
        if (row < 0 || row >= RowCount() || !PX_get_record(FDoc->Px, row, buffer.data()))
            throw EParadoxError(QStringLiteral("Row %1 of %2 cannot be read").arg(row + 1).arg(FFileName));
        // Cleared only after the record has been read, so a failed read leaves the kept row and
        // its number matching.
        FCachedValues.clear();
        for (size_t i = 0; i < FColumns.size(); ++i)
            FCachedValues.push_back(Decode(buffer.data() + FOffsets[i], FColumns[i]));
        FCachedRow = row;
    }
    return FCachedValues.at(size_t(field));
}

// Adds one row from name and value pairs. Everything is checked and encoded before pxlib is
// called, so a bad name or value leaves the table unchanged.
void TParadoxTable::Insert(const std::vector<std::pair<QString, QVariant>>& values)
{
    pxdoc_t* px = FDoc->Px;
    std::vector<pxval_t> cells(FColumns.size());
    // Holds the encoded text that the cells point to until the row is written. It has its full
    // size from the start, so the pointers stay valid.
    std::vector<QByteArray> texts(FColumns.size());
    // Each cell starts as null, and columns the caller does not name stay that way.
    for (pxval_t& cell : cells) {
        std::memset(&cell, 0, sizeof cell);
        cell.isnull = 1;
    }
    for (const auto& [name, value] : values) {
        const int index = IndexOfField(name);
        if (index < 0)
            throw EParadoxError(QStringLiteral("Field '%1' not found").arg(name));
        const TParadoxColumn& column = FColumns[size_t(index)];
        pxval_t& cell = cells[size_t(index)];
        cell.type = int(column.Type);
        if (!value.isValid())
            continue;
        switch (column.Type) {
        case TParadoxType::ptAlpha:
            // Cut to the column's width after encoding, since the width counts bytes and not
            // characters. A text that comes out empty is left null, which is also how Decode reads
            // an empty column.
            texts[size_t(index)] = EncodeCodePage(value.toString(), FCodePage).left(column.Width);
            if (texts[size_t(index)].isEmpty())
                continue;
            cell.value.str.val = texts[size_t(index)].data();
            cell.value.str.len = int(texts[size_t(index)].size());
            break;
        case TParadoxType::ptDate: {
            // Drops the time of day: 36526.75 becomes 36526 and is stored as day 730120. The
            // limits are those of Decode, from day 1 to the end of the year 9999.
            const double day = std::floor(value.toDouble());
            if (!std::isfinite(day) || day < 1 - ParadoxDateDelta || day > 2958465)
                throw EParadoxError(QStringLiteral("Invalid date for field '%1'").arg(column.Name));
            cell.value.lval = long(day) + long(ParadoxDateDelta);
            break;
        }
        case TParadoxType::ptShort: {
            // -32768 is refused because its stored form would be two zero bytes, which Decode
            // reads as null.
            const qlonglong number = value.toLongLong();
            if (number < -32767 || number > 32767)
                throw EParadoxError(
                    QStringLiteral("%1 is not a valid value for field '%2'").arg(number).arg(column.Name));
            cell.value.lval = long(number);
            break;
        }
        case TParadoxType::ptNumber:
            cell.value.dval = value.toDouble();
            if (!std::isfinite(cell.value.dval))
                throw EParadoxError(QStringLiteral("Invalid number for field '%1'").arg(column.Name));
            break;
        }
        // Reached only when a value was set; the continue statements above leave the cell null.
        cell.isnull = 0;
    }
    std::vector<pxval_t*> row;
    for (pxval_t& cell : cells)
        row.push_back(&cell);
    // Keeps a message from an earlier call out of the error raised below.
    FDoc->Error.clear();
    if (PX_insert_record(px, row.data()) < 0)
        throw EParadoxError(QStringLiteral("Cannot add a row to %1: %2").arg(FFileName, FDoc->Error));
    // Makes the next Value call read its record again, since the kept values date from before the
    // insertion.
    FCachedRow = -1;
}
