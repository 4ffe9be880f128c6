#pragma once
// How the EPR module speaks to its databases: the connection options of a stored connection string,
// the driver each backend takes, the SQL that differs between the backends and the contract of every
// stored procedure the module calls.
//
// The hospital's databases are SQL Server, reached through QODBC over FreeTDS; there each procedure is
// the database's own and is called as {call name(?, ...)}. An EPR on PostgreSQL or SQLite is ours: the
// module runs each procedure's body itself, as bound statements in the caller's transaction.

#include <QList>
#include <QMetaType>
#include <QPair>
#include <QString>
#include <QStringList>

enum class TEPRBackend { SqlServer, PostgreSQL, SQLite };

// The attributes of an ADO-style connection string ("Name=value;..."), in their order. Values may be
// quoted with " or '; a doubled quote inside stands for one.
using TConnectionAttributes = QList<QPair<QString, QString>>;
TConnectionAttributes ParseConnectionString(const QString& text);
// The value of the attribute, found without regard to case; empty when absent.
QString ConnectionAttribute(const TConnectionAttributes& attributes, const QString& name);

// What the module needs to open one connection: the Qt driver and its settings. The login is given at
// open and never kept in the stored connection string.
struct TDriverConnection {
    TEPRBackend Backend = TEPRBackend::SqlServer;
    QString Driver;       // "QODBC", "QPSQL" or "QSQLITE"
    QString DatabaseName; // the ODBC connection string, the PostgreSQL database or the SQLite file
    QString HostName;
    int Port = -1;
    QString UserName;
    QString Password;
};

// Provider absent or "SQLOLEDB": SQL Server over FreeTDS; "PostgreSQL"; "SQLite". Any other provider
// raises EDatabaseError.
TDriverConnection DriverConnectionFor(const QString& connectionString, const QString& userId,
                                      const QString& password);
// An ODBC attribute value as the driver reads it: braced, with "}" doubled, when it holds anything
// but letters, digits, ".", "-", "_", "\" and ",".
QString OdbcValue(const QString& value);
// The ODBC string of the SQL Server connection: the FreeTDS driver, SERVER and PORT from "Data Source"
// (host[,port]), DATABASE from "Initial Catalog", TDS_Version 7.4, ClientCharset UTF-8, the other
// attributes passed on, and the login brace-quoted.
QString SqlServerOdbcString(const TConnectionAttributes& attributes, const QString& userId,
                            const QString& password);

// The SQL of the backend for an insert that returns the new row's id.
QString InsertReturningIdText(TEPRBackend backend, const QString& table, const QStringList& columns,
                              const QString& idColumn);

// "contains" searches: the condition on a column, and the bound value for a text the user typed, in
// lower case with "%", "_", "[" and "\" escaped. SQLite's LOWER folds ASCII letters only.
QString ContainsCondition(const QString& column);
QString ContainsPattern(const QString& text);

// ---------------------------------------------------------------------------------------------------
// Procedures

enum class TParameterDirection { Input, InputOutput };

struct TProcedureParameter {
    QString Name; // with the "@"
    QMetaType::Type Type;
    int Size; // the most characters of a text, 0 otherwise
    TParameterDirection Direction = TParameterDirection::Input;
};

enum class TEPRConnection { EPR, Demographic };

struct TProcedureContract {
    QString Component; // the module's name for it (spgetSets)
    QString Procedure; // the database's name ("pf_getSets;1")
    TEPRConnection Connection;
    QList<TProcedureParameter> Parameters; // in declared order, the return value left out
    QStringList Columns;                   // of the result rows
    // Our body: statements with a named placeholder (":pid") per parameter. A statement that begins
    // "INSERT" and has "RETURNING" gives the in-out parameter its value; the last SELECT gives the rows.
    QStringList Body;
};

// The main-row parameters of the add and update procedures in declared order, and which declares each.
struct TMainRowParameter {
    TProcedureParameter Parameter;
    bool Add;
    bool Update;
};
const QList<TMainRowParameter>& MainRowParameters();

const QList<TProcedureContract>& ProcedureContracts();
// Raises EDatabaseError for a name that is no component.
const TProcedureContract& ProcedureContract(const QString& component);
// The database's procedure name without its group number (";1" is the plain name).
QString PlainProcedureName(const QString& procedure);
// "{call pf_getSets(?)}": one marker per parameter; the return value is not bound.
QString ProcedureCallText(const TProcedureContract& contract);
