/*
 * Turns a stored connection string into driver settings and holds the SQL and procedure contracts
 * used on the opened connection. ParseConnectionString splits the string, DriverConnectionFor
 * picks the backend from its Provider, and SqlServerOdbcString rebuilds the attributes for ODBC.
 * The contracts are built once from parameter lists, and those lists also yield the column names
 * and placeholders of most writing statements, so a parameter's name and its column must agree.
 * ProcedureCallText turns a contract into the call used on SQL Server, while Body carries the
 * statements for the other backends.
 */
#include "eprsql.h"

#include "sxdataset.h"
#include "sxstrings.h"

#include <QRegularExpression>

// Walks the text once, with p at the start of the next part. Each pass either skips a part without
// "=" or reads a name up to "=" and then its value, and leaves p just past the closing semicolon
// or at the end. Names that occur twice are both kept, in order.
TConnectionAttributes ParseConnectionString(const QString& text)
{
    TConnectionAttributes result;
    int p = 0;
    const int n = text.size();
    while (p < n) {
        const int eq = text.indexOf(u'=', p);
        const int semi = text.indexOf(u';', p);
        if (eq < 0 || (semi >= 0 && semi < eq)) {
            // A part without "=" carries no attribute.
            p = semi < 0 ? n : semi + 1;
            continue;
        }
        const QString name = Trim(text.mid(p, eq - p));
        p = eq + 1;
        while (p < n && text[p] == u' ')
            ++p;
        QString value;
        // Inside quotes a semicolon is plain text, so "a;b" in quotes stays one value, and 'it''s'
        // is read as it's. Spaces inside the quotes are kept, unlike those of an unquoted value.
        // Whatever stands between the closing quote and the next semicolon is dropped; without a
        // closing quote the value runs to the end of the text.
        if (p < n && (text[p] == u'"' || text[p] == u'\'')) {
            const QChar quote = text[p++];
            while (p < n) {
                if (text[p] == quote) {
                    if (p + 1 < n && text[p + 1] == quote) {
                        value += quote;
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                value += text[p++];
            }
            const int end = text.indexOf(u';', p);
            p = end < 0 ? n : end + 1;
        } else {
            const int end = text.indexOf(u';', p);
            value = Trim(text.mid(p, (end < 0 ? n : end) - p));
            p = end < 0 ? n : end + 1;
        }
        // A part such as "=x" has no name to look it up by and is left out.
        if (!name.isEmpty())
            result.append({name, value});
    }
    return result;
}

QString ConnectionAttribute(const TConnectionAttributes& attributes, const QString& name)
{
    // The first match wins when a name occurs more than once. A caller can't tell an absent
    // attribute from one with an empty value, as both give an empty string.
    for (const auto& [key, value] : attributes) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return QString();
}

namespace
{
bool IsOneOf(const QString& name, std::initializer_list<const char*> names)
{
    for (const char* n : names) {
        if (name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// "host,port" as the server's address.
void SplitHostPort(const QString& source, QString& host, int& port)
{
    // "db1,1433" gives host "db1" and port 1433, while "db1" alone leaves the port at -1, meaning
    // none was given. A comma promises a port, so "db1," raises just as "db1,0" and "db1,70000"
    // do.
    const int comma = source.lastIndexOf(u',');
    host = Trim(comma < 0 ? source : source.left(comma));
    port = -1;
    if (comma >= 0) {
        bool ok = false;
        const int value = Trim(source.mid(comma + 1)).toInt(&ok);
        if (!ok || value <= 0 || value > 65535)
            throw EDatabaseError(QStringLiteral("The port of the data source is not a number: ") + source);
        port = value;
    }
}
} // namespace

QString OdbcValue(const QString& value)
{
    // The star lets an empty value through without braces. The backslash and comma count as plain,
    // so a host written "srv\inst" passes unchanged, while "a}b" becomes "{a}}b}" and "a b"
    // becomes "{a b}".
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9._\\-\\\\,]*$"));
    if (plain.match(value).hasMatch())
        return value;
    QString escaped = value;
    escaped.replace(u'}', QStringLiteral("}}"));
    return u'{' + escaped + u'}';
}

QString SqlServerOdbcString(const TConnectionAttributes& attributes, const QString& userId,
                            const QString& password)
{
    QString host;
    int port = -1;
    SplitHostPort(ConnectionAttribute(attributes, QStringLiteral("Data Source")), host, port);
    QString text = QStringLiteral("DRIVER={FreeTDS};SERVER=") + OdbcValue(host) + u';';
    // Without a port the PORT attribute is left out altogether, so -1 never reaches the driver.
    if (port > 0)
        text += QStringLiteral("PORT=") + QString::number(port) + u';';
    const QString catalog = ConnectionAttribute(attributes, QStringLiteral("Initial Catalog"));
    if (!catalog.isEmpty())
        text += QStringLiteral("DATABASE=") + OdbcValue(catalog) + u';';
    text += QStringLiteral("TDS_Version=7.4;ClientCharset=UTF-8;");
    // The remaining attributes keep their order and go through OdbcValue on both sides, so a
    // semicolon inside a value can't start a new attribute.
    for (const auto& [name, value] : attributes) {
        // What ADO alone reads, what is mapped above and a login in the string (the settings' wins).
        if (IsOneOf(name, {"Provider", "Persist Security Info", "Data Source", "Initial Catalog", "User ID",
                           "UID", "Password", "PWD", "DRIVER", "SERVER", "PORT", "DATABASE", "TDS_Version",
                           "ClientCharset"}))
            continue;
        text += OdbcValue(name) + u'=' + OdbcValue(value) + u';';
    }
    // Always braced: a login may hold any character.
    auto braced = [](const QString& v) {
        QString escaped = v;
        escaped.replace(u'}', QStringLiteral("}}"));
        return u'{' + escaped + u'}';
    };
    text += QStringLiteral("UID=") + braced(userId) + QStringLiteral(";PWD=") + braced(password) + u';';
    return text;
}

TDriverConnection DriverConnectionFor(const QString& connectionString, const QString& userId,
                                      const QString& password)
{
    const TConnectionAttributes attributes = ParseConnectionString(connectionString);
    const QString provider = ConnectionAttribute(attributes, QStringLiteral("Provider"));
    TDriverConnection c;
    // The prefix test accepts a provider with a suffix, such as "SQLOLEDB.1"; the other two
    // providers must match in full, apart from case. For SQL Server the login travels inside
    // DatabaseName, so UserName, Password, HostName and Port keep their defaults.
    if (provider.isEmpty() || provider.startsWith(QLatin1String("SQLOLEDB"), Qt::CaseInsensitive)) {
        c.Backend = TEPRBackend::SqlServer;
        c.Driver = QStringLiteral("QODBC");
        c.DatabaseName = SqlServerOdbcString(attributes, userId, password);
        return c;
    }
    if (provider.compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) == 0) {
        c.Backend = TEPRBackend::PostgreSQL;
        c.Driver = QStringLiteral("QPSQL");
        // The PostgreSQL data source uses the same "host,port" form as SQL Server. Port stays -1
        // when the string names none, and a malformed one raises before any login is filled in.
        SplitHostPort(ConnectionAttribute(attributes, QStringLiteral("Data Source")), c.HostName, c.Port);
        c.DatabaseName = ConnectionAttribute(attributes, QStringLiteral("Initial Catalog"));
        c.UserName = userId;
        c.Password = password;
        return c;
    }
    if (provider.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0) {
        // Data Source is the file here. The user id and password given by the caller are not used
        // for this backend.
        c.Backend = TEPRBackend::SQLite;
        c.Driver = QStringLiteral("QSQLITE");
        c.DatabaseName = ConnectionAttribute(attributes, QStringLiteral("Data Source"));
        return c;
    }
    throw EDatabaseError(QStringLiteral("Provider cannot be found. It may not be properly installed: ") +
                         provider);
}

QString InsertReturningIdText(TEPRBackend backend, const QString& table, const QStringList& columns,
                              const QString& idColumn)
{
    // Only the values are bound. Table, column and id names go into the text as they are, so they
    // have to be names fixed in the program and not typed text.
    QStringList markers;
    for (int i = 0; i < columns.size(); ++i)
        markers << QStringLiteral("?");
    const QString head =
        QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + columns.join(", ") + u')';
    const QString values = QStringLiteral(" VALUES (") + markers.join(", ") + u')';
    // SQL Server wants the clause between the column list and VALUES, the others at the end. For
    // table t with columns a and b this gives "INSERT INTO t (a, b) OUTPUT INSERTED.id VALUES (?,
    // ?)" against "INSERT INTO t (a, b) VALUES (?, ?) RETURNING id".
    if (backend == TEPRBackend::SqlServer)
        return head + QStringLiteral(" OUTPUT INSERTED.") + idColumn + values;
    return head + values + QStringLiteral(" RETURNING ") + idColumn;
}

QString ContainsCondition(const QString& column)
{
    // The escape character named here must stay the one ContainsPattern puts in front of
    // wildcards. The lowered column also counts on the pattern being in lower case.
    return QStringLiteral("LOWER(") + column + QStringLiteral(") LIKE ? ESCAPE '\\'");
}

QString ContainsPattern(const QString& text)
{
    QString escaped;
    for (QChar c : text.toLower()) {
        // The backslash is escaped too, or a typed one would be taken as the start of an escape.
        // "[" opens a character set in SQL Server's LIKE. A typed "50%_A" becomes "%50\%\_a%", and
        // an empty text gives "%%", which matches any column value that is not null.
        if (c == u'%' || c == u'_' || c == u'[' || c == u'\\')
            escaped += u'\\';
        escaped += c;
    }
    return u'%' + escaped + u'%';
}

// ---------------------------------------------------------------------------------------------------
// Procedures

namespace
{
TProcedureParameter Text(const char* name, int size)
{
    return {QString::fromLatin1(name), QMetaType::QString, size};
}
TProcedureParameter Integer(const char* name)
{
    return {QString::fromLatin1(name), QMetaType::Int, 0};
}
TProcedureParameter Byte(const char* name)
{
    return {QString::fromLatin1(name), QMetaType::UChar, 0};
}
TProcedureParameter DateTime(const char* name)
{
    return {QString::fromLatin1(name), QMetaType::QDateTime, 0};
}

// The two flags are Add and Update, in that order. Each row has Add true, and AddPeakFlowRecord
// relies on this by taking the list whole. The sequence matters because calls carry unnamed
// markers, so a moved row would shift the values of those after it.
QList<TMainRowParameter> MakeMainRowParameters()
{
    auto real = [](const char* name) {
        return TProcedureParameter{QString::fromLatin1(name), QMetaType::Double, 0};
    };
    TProcedureParameter recordId = Integer("@recordid");
    return {
        {Text("@pid", 12), true, true},
        {Text("@firstname", 50), true, true},
        {Text("@surname", 50), true, true},
        {Integer("@race"), true, true},
        {real("@height"), true, true},
        {Integer("@visittype"), true, true},
        {Text("@relativepath", 50), true, true},
        {Text("@filename", 50), true, false},
        {Integer("@ifilename"), true, false},
        {Text("@usernamemodified", 50), true, true},
        {Integer("@plotted"), true, false},
        {DateTime("@plotdate"), true, false},
        {Integer("@copyinnotes"), true, false},
        {Integer("@stored"), true, false},
        {Integer("@quality"), true, true},
        {Integer("@company"), true, true},
        {Integer("@posgs"), true, true},
        {Integer("@neggs"), true, true},
        {Integer("@meter"), true, true},
        {Integer("@confound"), true, true},
        {Integer("@exposure"), true, true},
        {DateTime("@startdate"), true, true},
        {DateTime("@enddate"), true, true},
        {real("@serix2b"), true, true},
        {Text("@serix2bdesc", 100), true, true},
        {real("@orrinabs"), true, true},
        {real("@orrinpcnt"), true, true},
        {Text("@orrindesc", 100), true, true},
        {real("@hourly"), true, true},
        {Text("@hourlydesc", 100), true, true},
        {Integer("@hasopinion"), true, true},
        {Text("@interpretation", 250), true, true},
        {Text("@dailypic", 50), true, true},
        {Text("@hourlypic", 50), true, true},
        {Text("@hourlyfwpic", 50), true, true},
        {Text("@shifttrendspic", 50), true, true},
        {Text("@conclusionspic", 50), true, true},
        {Text("@datasheetpic", 50), true, true},
        {recordId, true, true},
        {{QStringLiteral("@nonhospitalrecord"), QMetaType::Short, 0}, true, true},
    };
}

} // namespace

const QList<TMainRowParameter>& MainRowParameters()
{
    // Built on the first call and kept for the life of the program, so references to the list stay
    // valid.
    static const QList<TMainRowParameter> parameters = MakeMainRowParameters();
    return parameters;
}

namespace
{
QString Column(const TProcedureParameter& p)
{
    // Drops the leading "@", so "@pid" names column pid here and placeholder ":pid" in the next
    // helper.
    return p.Name.mid(1);
}

QString Placeholder(const TProcedureParameter& p)
{
    return u':' + p.Name.mid(1);
}

// An insert of every parameter into the columns of the same names.
QString InsertBody(const char* table, const QList<TProcedureParameter>& parameters)
{
    // Both lists grow in the same loop, which keeps each value under its column. Parameters
    // recordid and setid on tblSets give "INSERT INTO tblSets (recordid, setid) VALUES (:recordid,
    // :setid)".
    QStringList columns, values;
    for (const TProcedureParameter& p : parameters) {
        columns << Column(p);
        values << Placeholder(p);
    }
    return QStringLiteral("INSERT INTO ") + QLatin1String(table) + QStringLiteral(" (") + columns.join(", ") +
           QStringLiteral(") VALUES (") + values.join(", ") + u')';
}

TProcedureContract AddPeakFlowRecord()
{
    TProcedureContract c{QStringLiteral("spAddPeakFlowRecord"),
                         QStringLiteral("pf_AddPeakFlowRecord;1"),
                         TEPRConnection::EPR,
                         {},
                         {},
                         {}};
    QList<TProcedureParameter> inserted;
    // The row is copied, not referenced, because the direction of the record id is changed for
    // this contract alone; the shared list keeps it as an input.
    for (TMainRowParameter row : MainRowParameters()) {
        // The id stays among the parameters but out of the insert, since the database assigns it
        // and RETURNING hands it back through this in-out parameter.
        if (row.Parameter.Name == QLatin1String("@recordid")) {
            row.Parameter.Direction = TParameterDirection::InputOutput;
            c.Parameters << row.Parameter;
            continue;
        }
        c.Parameters << row.Parameter;
        inserted << row.Parameter;
    }
    c.Body << InsertBody("tblMain", inserted) + QStringLiteral(" RETURNING recordid");
    return c;
}

TProcedureContract UpdatePeakFlowRecord()
{
    TProcedureContract c{QStringLiteral("spUpdatePeakFlowRecord"),
                         QStringLiteral("pf_upatePeakFlowRecord;1"),
                         TEPRConnection::EPR,
                         {},
                         {},
                         {}};
    QStringList sets;
    for (const TMainRowParameter& row : MainRowParameters()) {
        // Rows with Update false, such as the file name and the plot date, are neither declared
        // nor set, so an update leaves those columns as they were.
        if (!row.Update)
            continue;
        c.Parameters << row.Parameter;
        // The visit type is declared but never set by the caller.
        if (row.Parameter.Name != QLatin1String("@recordid") &&
            row.Parameter.Name != QLatin1String("@visittype"))
            sets << Column(row.Parameter) + QStringLiteral(" = ") + Placeholder(row.Parameter);
    }
    // The plotted parameter belongs to the add procedure only, so the loop skipped it and the
    // constant here doesn't set the column twice.
    sets << QStringLiteral("plotted = 1");
    c.Body << QStringLiteral("UPDATE tblMain SET ") + sets.join(", ") +
                  QStringLiteral(" WHERE recordid = :recordid");
    return c;
}

// The rows of a child table joined with its lookup table, for the patient's records in start order.
QString PatientChildren(const char* child, const char* lookup, const char* idColumn, const char* columns)
{
    // The inner joins give no row for a record without children or for a child whose lookup entry
    // is missing. A null deleted mark counts as not deleted. Ordering by c.id after the start date
    // keeps children of one record in a fixed order.
    return QStringLiteral(
               "SELECT %1 FROM tblMain m JOIN %2 c ON c.recordid = m.recordid JOIN %3 l ON l.id = c.%4 "
               "WHERE m.pid = :pid AND (m.deleted = 0 OR m.deleted IS NULL) ORDER BY m.startdate, c.id")
        .arg(QLatin1String(columns), QLatin1String(child), QLatin1String(lookup), QLatin1String(idColumn));
}

QString RecordChildren(const char* child, const char* lookup, const char* idColumn, const char* nameColumn)
{
    // Reads one record's children and, unlike PatientChildren, doesn't look at the record's
    // deleted mark. The alias has to equal the name listed in the contract's Columns.
    return QStringLiteral(
               "SELECT l.name AS %1 FROM %2 c JOIN %3 l ON l.id = c.%4 WHERE c.recordid = :recordid "
               "ORDER BY c.id")
        .arg(QLatin1String(nameColumn), QLatin1String(child), QLatin1String(lookup), QLatin1String(idColumn));
}

QList<TProcedureContract> MakeContracts()
{
    using C = TEPRConnection;
    QList<TProcedureContract> list;
    // The initialisers follow the field order of TProcedureContract: component, procedure,
    // connection, parameters, result columns, body. This is the one contract that runs on the
    // demographic connection; its placeholder keeps the capitals of "@Patient_ID" while the column
    // is patient_id.
    list << TProcedureContract{"spFullDemographic",
                               "pr_GetPatient;1",
                               C::Demographic,
                               {Text("@Patient_ID", 15)},
                               {"dob", "forename1", "surname", "ethnic_group_code", "sex_code"},
                               {"SELECT dob, forename1, surname, ethnic_group_code, sex_code FROM tblPatient "
                                "WHERE patient_id = :Patient_ID"}};
    list << TProcedureContract{"spGetPidCheck",
                               "pf_GetPidCheck",
                               C::EPR,
                               {Text("@pid", 50)},
                               {"forename1", "surname"},
                               {"SELECT forename1, surname FROM tblPidCheck WHERE pid = :pid"}};
    list << TProcedureContract{"spgetJobs",
                               "pf_getPatientJobs;1",
                               C::EPR,
                               {Text("@pid", 50)},
                               {"jobname", "exposed"},
                               {PatientChildren("tblJobs", "tblJobsConstrain", "jobid",
                                                "l.name AS jobname, c.exposedid AS exposed")}};
    list << TProcedureContract{
        "spgetAgents",
        "pf_getPatientAgents;1",
        C::EPR,
        {Text("@pid", 50)},
        {"agentname", "challengeresult", "igeresult"},
        {PatientChildren(
            "tblAgents", "tblAgentsConstrain", "agentid",
            "l.name AS agentname, c.challengeresult AS challengeresult, c.igeresult AS igeresult")}};
    list << TProcedureContract{
        "spGetTreatments",
        "pf_getTreatments;1",
        C::EPR,
        {Integer("@recordid")},
        {"treatmentname"},
        {RecordChildren("tblTreatments", "tblTreatmentsConstrain", "treatmentid", "treatmentname")}};
    list << TProcedureContract{
        "spgetSets", "pf_getSets;1",
        C::EPR,      {Integer("@recordid")},
        {"setname"}, {RecordChildren("tblSets", "tblSetsConstrain", "setid", "setname")}};
    list << TProcedureContract{"spgetChecks",
                               "pf_getRecordCheckData;1",
                               C::EPR,
                               {Integer("@recordid")},
                               {"filename", "relativepath"},
                               {"SELECT filename, relativepath FROM tblMain WHERE recordid = :recordid"}};
    list << AddPeakFlowRecord() << UpdatePeakFlowRecord();
    // The condition is on the patient, not on a record, so one call writes the same picture and
    // error mark to each tblMain row of that PID, deleted ones included.
    list << TProcedureContract{
        "spSetCombinedPic",
        "pf_setCombinedPic;1",
        C::EPR,
        {Text("@pid", 12), Byte("@anyerrors"), Text("@combinedpic", 50)},
        {},
        {"UPDATE tblMain SET anyerrors = :anyerrors, combinedpic = :combinedpic WHERE pid = :pid"}};
    // Adds a contract for a plain insert. Parameters and body come from one list, so a new column
    // needs only one more entry in the call below. The empty column list says that no rows come
    // back.
    auto writer = [&](const char* component, const char* procedure, const char* table,
                      QList<TProcedureParameter> parameters) {
        TProcedureContract c{component, procedure, C::EPR, parameters, {}, {InsertBody(table, parameters)}};
        list << c;
    };
    writer("spAddTreatment", "pf_AddTreatment;1", "tblTreatments",
           {Integer("@recordid"), Integer("@treatmentid")});
    writer("spAddAgent", "pf_AddAgent;1", "tblAgents",
           {Integer("@recordid"), Integer("@agentid"), Integer("@confirmedid")});
    writer("spAddDevSet", "pf_AddDevSet;1", "tblSets", {Integer("@recordid"), Integer("@setid")});
    writer("spAddJob", "pf_AddJob;1", "tblJobs",
           {Integer("@recordid"), Integer("@jobid"), Integer("@exposedid")});
    writer("spAddOpinion", "pf_AddOpinion;1", "tblOpinions",
           {Integer("@recordid"), Text("@opinion", 1000), Text("@score", 250), Text("@username", 50),
            DateTime("@opiniondate")});
    writer("spAddError", "pf_AddError;1", "tblErrors",
           {Integer("@recordid"), Text("@error", 250), DateTime("@errordate"), Byte("@deleteonsave"),
            Byte("@combined")});
    return list;
}
} // namespace

const QList<TProcedureContract>& ProcedureContracts()
{
    static const QList<TProcedureContract> contracts = MakeContracts();
    return contracts;
}

const TProcedureContract& ProcedureContract(const QString& component)
{
    // The comparison respects case, unlike the attribute lookup, and the component names mix
    // "spget" and "spGet", so callers must spell them exactly. The returned reference points into
    // the static list and stays valid.
    for (const TProcedureContract& c : ProcedureContracts()) {
        if (c.Component == component)
            return c;
    }
    throw EDatabaseError(QStringLiteral("No stored procedure is known as ") + component);
}

QString PlainProcedureName(const QString& procedure)
{
    // "pf_getSets;1" becomes "pf_getSets"; a name without a group number, such as
    // "pf_GetPidCheck", comes back unchanged.
    const int semi = procedure.indexOf(u';');
    return semi < 0 ? procedure : procedure.left(semi);
}

QString ProcedureCallText(const TProcedureContract& contract)
{
    // Markers are matched by position, so values must be bound in the order of
    // contract.Parameters. The three parameters of spAddJob give "{call pf_AddJob(?, ?, ?)}".
    QStringList markers;
    for (int i = 0; i < contract.Parameters.size(); ++i)
        markers << QStringLiteral("?");
    return QStringLiteral("{call ") + PlainProcedureName(contract.Procedure) + u'(' + markers.join(", ") +
           QStringLiteral(")}");
}
