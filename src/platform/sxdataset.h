#pragma once
// Datasets as the class library had them: a cursor over rows of named fields that can be opened,
// closed, walked from the first row to the end, and read field by field with typed values and null.
// An in-memory dataset holds its rows itself; only datasets that say so can be sorted by a field
// (the ADO-like ones).

#include "sxdatetime.h"
#include "sxexceptions.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

SX_DECLARE_EXCEPTION(EDatabaseError, Exception)

enum class TFieldType { ftString, ftMemo, ftSmallint, ftInteger, ftBoolean, ftFloat, ftDateTime, ftBlob };

class TDataSet;

// One field of the current row. A null value is an invalid QVariant; date-times are TDateTime
// values (days since 1899-12-30) held as double.
class TField
{
public:
    TField(TDataSet& dataSet, int index) : FDataSet(&dataSet), FIndex(index) {}

    QString GetFieldName() const;
    TFieldType GetDataType() const;
    int GetIndex() const { return FIndex; }
    QVariant GetValue() const;
    bool IsNull() const { return !GetValue().isValid(); }

    // Null gives "", 0, false, 0.0 and empty bytes. A text that is no number raises EConvertError.
    QString AsString() const;
    qint32 AsInteger() const;
    double AsFloat() const;
    bool AsBoolean() const;
    TDateTime AsDateTime() const;
    QByteArray AsBytes() const;

private:
    TDataSet* FDataSet;
    int FIndex;
};

class TDataSet
{
public:
    TDataSet() = default;
    virtual ~TDataSet() = default;
    TDataSet(const TDataSet&) = delete;
    TDataSet& operator=(const TDataSet&) = delete;

    // Opening moves to the first row. Opening an open dataset does nothing.
    void Open();
    void Close();
    bool GetActive() const { return FActive; }
    void SetActive(bool value) { value ? Open() : Close(); }

    void First();
    void Next();
    bool Eof() const;
    int GetRecNo() const { return FRow; } // 0-based
    int GetRecordCount() const;

    int GetFieldCount() const;
    TField Fields(int index);
    // Names are compared without regard to case; FieldByName raises EDatabaseError
    // "Field 'name' not found" when there is none.
    int IndexOfField(const QString& name) const;
    TField FieldByName(const QString& name);

    // Only ADO-like datasets can be sorted; Sort raises EDatabaseError on the others.
    virtual bool CanSort() const { return false; }
    // Sorts the rows by a field, ascending, nulls first, keeping the order of equal rows.
    void Sort(const QString& fieldName);

    virtual QString FieldName(int index) const = 0;
    virtual TFieldType FieldType(int index) const = 0;
    virtual int FieldCount() const = 0;

protected:
    // Called by Open before the dataset becomes active; may raise.
    virtual void DoOpen() {}
    virtual void DoClose() {}
    virtual int RowCount() const = 0;
    virtual QVariant Value(int row, int field) const = 0;
    virtual void DoSort(int field);

private:
    friend class TField;
    void CheckActive() const;

    bool FActive = false;
    int FRow = 0;
};

// A dataset over rows held in memory. Columns are set up before rows are added.
class TMemoryDataSet : public TDataSet
{
public:
    explicit TMemoryDataSet(bool sortable = false) : FSortable(sortable) {}

    void AddField(const QString& name, TFieldType type);
    // The row must hold one value per field (invalid QVariant for null); raises EDatabaseError otherwise.
    void AppendRow(std::vector<QVariant> values);
    void ClearRows() { FRows.clear(); }

    bool CanSort() const override { return FSortable; }
    QString FieldName(int index) const override;
    TFieldType FieldType(int index) const override;
    int FieldCount() const override { return int(FFields.size()); }

    // Makes Open raise this message (a connection that fails).
    void SetOpenError(const QString& message) { FOpenError = message; }

protected:
    void DoOpen() override;
    int RowCount() const override { return int(FRows.size()); }
    QVariant Value(int row, int field) const override;
    void DoSort(int field) override;

private:
    struct TFieldDef {
        QString Name;
        TFieldType Type;
    };
    std::vector<TFieldDef> FFields;
    std::vector<std::vector<QVariant>> FRows;
    bool FSortable;
    QString FOpenError;
};
