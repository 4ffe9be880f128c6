#pragma once
// Paradox tables through pxlib: a table file opened as a dataset of its rows (columns found by name
// without regard to case, null read as 0 or empty), rows appended, and tables created without keys.
// Only the four column types the Corvane 5370 tables use are known: text, date, short and number.
// Every header is checked before a row is read, since pxlib walks a row by the widths it gives.

#include "sxdataset.h"

#include <QString>
#include <QVariant>

#include <utility>
#include <vector>

SX_DECLARE_EXCEPTION(EParadoxError, EDatabaseError)

enum class TParadoxType : quint8 { ptAlpha = 0x01, ptDate = 0x02, ptShort = 0x03, ptNumber = 0x06 };

struct TParadoxColumn {
    QString Name;
    TParadoxType Type;
    int Width = 0; // of a text column, 1-255; the others have their type's width
};

// The width a column of the type takes in a row; 0 for text.
int ParadoxTypeWidth(TParadoxType type);

// Writes a new table of the columns, without rows or keys, in the code page; raises EParadoxError.
void CreateParadoxTable(const QString& fileName, const std::vector<TParadoxColumn>& columns,
                        int codePage = 1252);

// The table file of that name (".db" added) in the folder, found without regard to case; empty when
// there is none.
QString FindParadoxTable(const QString& folder, const QString& tableName);

class TParadoxTable : public TDataSet
{
public:
    // Opens and checks the file, writable when asked; opening it as a dataset is left to Open. Raises
    // EParadoxError naming the file when it is not a table of the known kinds.
    TParadoxTable(const QString& fileName, bool writable);
    ~TParadoxTable() override;

    const std::vector<TParadoxColumn>& GetColumns() const { return FColumns; }
    int GetCodePage() const { return FCodePage; }
    QString GetFileName() const { return FFileName; }

    // Appends a row: texts (cut to their width), dates (TDateTime), whole numbers and numbers by column
    // name; columns left out stay null. An unknown column or a value out of its column's range raises
    // before anything is written.
    void Insert(const std::vector<std::pair<QString, QVariant>>& values);

    QString FieldName(int index) const override;
    TFieldType FieldType(int index) const override;
    int FieldCount() const override { return int(FColumns.size()); }

protected:
    int RowCount() const override;
    QVariant Value(int row, int field) const override;

private:
    struct TDoc;
    void Release();
    void CheckHeader(qint64 fileSize);
    void Fail(const QString& reason) const;
    QVariant Decode(const char* data, const TParadoxColumn& column) const;

    QString FFileName;
    TDoc* FDoc = nullptr;
    std::vector<TParadoxColumn> FColumns;
    std::vector<int> FOffsets;
    int FRecordSize = 0;
    int FCodePage = 0;
    mutable int FCachedRow = -1;
    mutable std::vector<QVariant> FCachedValues;
};

// Text in and out of a code page ("CP" + number as iconv knows it; 1252 by our own table).
QString DecodeCodePage(const QByteArray& bytes, int codePage);
QByteArray EncodeCodePage(const QString& text, int codePage);
