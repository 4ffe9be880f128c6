#pragma once
// Access (Jet) databases, read only, through libmdb: the named tables of a file become in-memory
// datasets holding the columns asked for, in table order, with typed values. The file is opened by
// its path; there is no connection text that could carry anything else.

#include "sxdataset.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

SX_DECLARE_EXCEPTION(EAccessError, EDatabaseError)

class TAccessDatabase
{
public:
    static constexpr qint64 DefaultMaxValueBytes = 16 * 1024 * 1024;
    static constexpr qint64 DefaultMaxTableBytes = 512 * 1024 * 1024;

    // Opens the file read only and reads its catalog; raises EAccessError when libmdb cannot.
    explicit TAccessDatabase(const QString& fileName);
    // The same over a file's bytes held in memory (the bytes are kept while the database is open).
    static std::unique_ptr<TAccessDatabase> FromBytes(const QByteArray& bytes);
    ~TAccessDatabase();
    TAccessDatabase(const TAccessDatabase&) = delete;
    TAccessDatabase& operator=(const TAccessDatabase&) = delete;

    // The user tables, in catalog order.
    QStringList TableNames() const;
    bool HasTable(const QString& name) const;

    // Reads the columns (names in any case; fields are named as asked) of every row of the table.
    // Raises EAccessError naming a missing table or column, a value or table over its cap, or a
    // damaged page.
    std::unique_ptr<TMemoryDataSet> ReadTable(const QString& table, const QStringList& columns);

    void SetMaxValueBytes(qint64 value) { FMaxValueBytes = value; }
    void SetMaxTableBytes(qint64 value) { FMaxTableBytes = value; }

private:
    TAccessDatabase(void* handle, QByteArray bytes, const QString& name);
    void ReadCatalog();

    void* FHandle = nullptr; // libmdb's MdbHandle, an unnamed struct that cannot be declared here
    QByteArray FBytes;
    QString FName;
    QStringList FTables;
    qint64 FMaxValueBytes = DefaultMaxValueBytes;
    qint64 FMaxTableBytes = DefaultMaxTableBytes;
};
