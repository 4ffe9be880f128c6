/*
 * The constructor makes a database with the EPR schema and leaves two ways into it: a connection
 * string for the code under test and a Qt connection of the test's own. AddLookup, Insert and
 * Count all go through Exec on that second connection. Failures to open, prepare or execute are
 * thrown as std::runtime_error, so a broken setup stops the test at once. The destructor gives up
 * the connection before the members holding the database and the folder are destroyed.
 */
#pragma once
// An EPR database for one test, on PostgreSQL (a database of the test cluster copied from the template
// sx_epr, which the fixture makes from postgres.sql) or SQLite (a temporary file made from sqlite.sql),
// with a connection of its own to seed rows and play the other users of the EPR.

#include "eprsql.h"
#include "pgtestcluster.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QTemporaryDir>
#include <QUuid>
#include <QVariant>

#include <memory>
#include <ostream>
#include <stdexcept>

inline const char* BackendName(TEPRBackend backend)
{
    return backend == TEPRBackend::PostgreSQL ? "PostgreSQL"
           : backend == TEPRBackend::SQLite   ? "SQLite"
                                              : "SqlServer";
}

// GoogleTest uses this overload when it prints a backend, so a failing parameterised test shows
// "SQLite" and not a bare number.
inline void PrintTo(TEPRBackend backend, std::ostream* os)
{
    *os << BackendName(backend);
}

class TEPRTestDatabase
{
public:
    // Qt keeps connection names in one list for the whole process; the UUID lets several of these
    // objects exist at once without replacing each other's connection.
    explicit TEPRTestDatabase(TEPRBackend backend)
        : FBackend(backend),
          FConnection(QStringLiteral("epr_test_") + QUuid::createUuid().toString(QUuid::Id128))
    {
        if (backend == TEPRBackend::PostgreSQL) {
            FPostgres = std::make_unique<pgtest::TDatabase>(QStringLiteral("sx_epr"));
            FConnectionString = QStringLiteral("Provider=PostgreSQL;Data Source=%1;Initial Catalog=%2")
                                    .arg(pgtest::SocketFolder(), FPostgres->GetName());
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), FConnection);
            // A host name that is a folder path makes the PostgreSQL client connect through the
            // Unix socket in it, not over TCP.
            db.setHostName(pgtest::SocketFolder());
            db.setDatabaseName(FPostgres->GetName());
            db.setUserName(QStringLiteral("postgres"));
            if (!db.open())
                throw std::runtime_error(db.lastError().text().toStdString());
            // Holds for this session alone: times with a zone are shown and read here in UTC,
            // whatever the server's default.
            if (!QSqlQuery(db).exec(QStringLiteral("SET TIME ZONE 'UTC'")))
                throw std::runtime_error("SET TIME ZONE failed");
        } else {
            const QString file = FFolder.filePath(QStringLiteral("epr.sqlite"));
            FConnectionString = QStringLiteral("Provider=SQLite;Data Source=") + file;
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), FConnection);
            db.setDatabaseName(file);
            if (!db.open())
                throw std::runtime_error(db.lastError().text().toStdString());
            QFile script(QStringLiteral(SX_EPR_SCHEMA_DIR "/sqlite.sql"));
            if (!script.open(QIODevice::ReadOnly))
                throw std::runtime_error("no sqlite.sql");
            // The SQLite driver runs one statement per query, so the script is cut at every
            // semicolon. sqlite.sql must therefore have no semicolon inside a string, a comment or
            // a trigger body.
            for (const QString& statement : QString::fromUtf8(script.readAll()).split(u';')) {
                QString sql;
                // Only lines that are wholly comment are dropped. The line break is put back so
                // that a comment after code on a line still ends there.
                for (const QString& line : statement.split(u'\n'))
                    if (!line.trimmed().startsWith(QLatin1String("--")))
                        sql += line + u'\n';
                // The text after the last semicolon is usually blank and is no statement to run.
                if (!sql.trimmed().isEmpty())
                    Exec(sql);
            }
        }
    }
    ~TEPRTestDatabase()
    {
        // The handle is a temporary that is gone before removeDatabase, which wants no user of the
        // connection left. A copy taken from Other() must not outlive this object either.
        QSqlDatabase::database(FConnection, false).close();
        QSqlDatabase::removeDatabase(FConnection);
    }

    TEPRBackend GetBackend() const { return FBackend; }
    const QString& GetConnectionString() const { return FConnectionString; }
    // `false` keeps Qt from opening a closed connection again on its own.
    QSqlDatabase Other() const { return QSqlDatabase::database(FConnection, false); }

    // Runs a statement with its values bound in order; answers the first column of the first row.
    QVariant Exec(const QString& sql, const QVariantList& values = {}) const
    {
        QSqlQuery query(Other());
        if (!query.prepare(sql))
            throw std::runtime_error(sql.toStdString() + ": " + query.lastError().text().toStdString());
        for (const QVariant& v : values)
            query.addBindValue(v);
        if (!query.exec())
            throw std::runtime_error(sql.toStdString() + ": " + query.lastError().text().toStdString());
        // Without a row the answer is an invalid QVariant, which the int helpers below turn into
        // 0.
        return query.next() ? query.value(0) : QVariant();
    }

    int AddLookup(const QString& table, const QString& name) const
    {
        return Exec(InsertReturningIdText(FBackend, table, {QStringLiteral("name")}, QStringLiteral("id")),
                    {name})
            .toInt();
    }

    // A row of the table from column names and values; answers the id the insert returned.
    int Insert(const QString& table, const QVariantMap& row, const QString& idColumn) const
    {
        // A QVariantMap iterates in key order and keys() answers in the same order, so values and
        // columns match: {"b": 2, "a": 1} gives the columns a, b and the values 1, 2.
        QVariantList values;
        for (auto it = row.begin(); it != row.end(); ++it)
            values << it.value();
        return Exec(InsertReturningIdText(FBackend, table, row.keys(), idColumn), values).toInt();
    }

    int Count(const QString& sql, const QVariantList& values = {}) const { return Exec(sql, values).toInt(); }

private:
    TEPRBackend FBackend;
    QTemporaryDir FFolder;
    std::unique_ptr<pgtest::TDatabase> FPostgres;
    QString FConnection;
    QString FConnectionString;
};
