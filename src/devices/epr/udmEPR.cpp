/*
 * Connects to the EPR and demographic databases through named Qt connections, and turns query rows
 * into in-memory datasets. Opening the EPR connection also loads the lookup-table snapshots, which
 * later searches scan in memory and read again after a miss. Header texts are resolved to lookup
 * ids against those snapshots, with a dialog deciding what happens to unknown values. Stored
 * procedures run from a contract, as one call on SQL Server or as a list of plain statements on
 * other backends. The filling of a requested record builds on both, so the connections its
 * procedures name must be open first. Failures surface as exceptions, mostly EDatabaseError.
 */
#include "udmEPR.h"

#include "SXCom.h"
#include "ServiceRegistry.h"
#include "sxstringlist.h"
#include "sxstrings.h"
#include "uCalculateSerix2bScore.h"
#include "uCombineAndSplit.h"
#include "uspirometryrecord.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>

#include <algorithm>

// ---------------------------------------------------------------------------------------------------
// Values

TDateTime VariantToDateTime(const QVariant& value)
{
    // Zero stands for "no date": null values, blank text and invalid date-times all come back as
    // 0, so callers cannot tell them apart.
    if (!value.isValid() || value.isNull())
        return 0;
    QDateTime dt;
    switch (value.metaType().id()) {
    case QMetaType::QDateTime:
        dt = value.toDateTime();
        break;
    case QMetaType::QDate: {
        const QDate d = value.toDate();
        return EncodeDate(d.year(), d.month(), d.day());
    }
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
        // A number is already a day number with the time as its fraction, so it passes through
        // unchanged.
        return value.toDouble();
    default: {
        const QString text = Trim(value.toString());
        if (text.isEmpty())
            return 0;
        dt = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (!dt.isValid())
            dt = QDateTime::fromString(text, Qt::ISODate);
        if (!dt.isValid()) {
            // Last resort for text whose first ten characters are an ISO date but whose remainder
            // does not parse: "2021-03-04 morning" gives 4 March 2021 at midnight. Text without
            // such a start raises EConvertError.
            const QDate d = QDate::fromString(text.left(10), Qt::ISODate);
            if (!d.isValid())
                throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(text));
            return EncodeDate(d.year(), d.month(), d.day());
        }
    }
    }
    if (!dt.isValid())
        return 0;
    const QDate d = dt.date();
    const QTime t = dt.time();
    // The parts are taken in the value's own zone, with no conversion, so the clock time read is
    // the clock time kept.
    return EncodeDateTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec());
}

QVariant DateTimeToVariant(TDateTime value)
{
    const TDecodedDateTime d = DecodeDateTime(value);
    // Marking the value as UTC keeps each clock time representable. In local time, an hour skipped
    // by a daylight-saving change does not exist and could be shifted.
    return QDateTime(QDate(d.Year, d.Month, d.Day), QTime(d.Hour, d.Minute, d.Second, d.MSec), Qt::UTC);
}

QString DatabaseErrorText(const QSqlError& error)
{
    // The database's own text is preferred; the driver's text is used only when that is blank.
    // Both may be blank, and then the result is empty.
    QString text = Trim(error.databaseText());
    if (text.isEmpty())
        text = Trim(error.driverText());
    return text;
}

namespace
{
// Chooses the dataset field type from the driver's column type. Types not listed, such as times,
// become strings. The ftDateTime choice matters most, because StoredValue converts only those
// fields.
TFieldType FieldTypeOf(const QMetaType& type)
{
    switch (type.id()) {
    case QMetaType::Bool:
        return TFieldType::ftBoolean;
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::UChar:
    case QMetaType::SChar:
        return TFieldType::ftSmallint;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return TFieldType::ftInteger;
    case QMetaType::Double:
    case QMetaType::Float:
        return TFieldType::ftFloat;
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        return TFieldType::ftDateTime;
    case QMetaType::QByteArray:
        return TFieldType::ftBlob;
    default:
        return TFieldType::ftString;
    }
}

QVariant StoredValue(const QVariant& value, TFieldType type)
{
    // Typed nulls are reduced to an invalid QVariant, so a dataset holds just one form of null.
    // Date-times are stored as TDateTime rather than QDateTime.
    if (!value.isValid() || value.isNull())
        return QVariant();
    if (type == TFieldType::ftDateTime)
        return VariantToDateTime(value);
    return value;
}

// A value as the query gives it, date-times as their wall-clock time. The PostgreSQL driver binds a
// date-time as an instant and hands one out in local time; the wall clock is the instant's UTC reading.
QVariant QueryValue(const QSqlQuery& query, int column)
{
    QVariant value = query.value(column);
    // Example: a wall clock of 08:00 is held as the instant 08:00 UTC. On a machine one hour ahead
    // the driver hands out 09:00 local, and toUTC brings back 08:00. Other drivers' values are
    // left as they come.
    if (value.metaType().id() == QMetaType::QDateTime && query.driver() &&
        query.driver()->dbmsType() == QSqlDriver::PostgreSQL) {
        const QDateTime utc = value.toDateTime().toUTC();
        value = QDateTime(utc.date(), utc.time(), Qt::UTC);
    }
    return value;
}

// Moves the query's rows into the dataset; the fields are defined from the query's record when the
// dataset has none.
void ReadRows(QSqlQuery& query, TMemoryDataSet& dataSet)
{
    const QSqlRecord record = query.record();
    // A snapshot that is read again keeps its fields from the first load, so field indexes stay
    // the same over a requery.
    if (dataSet.FieldCount() == 0) {
        for (int i = 0; i < record.count(); ++i)
            dataSet.AddField(record.fieldName(i), FieldTypeOf(record.field(i).metaType()));
    }
    std::vector<int> columns;
    for (int f = 0; f < dataSet.FieldCount(); ++f) {
        // Columns are matched by name, so the order of the SELECT list need not follow the
        // dataset's fields. A field without a column raises before any row is fetched.
        const int column = record.indexOf(dataSet.FieldName(f));
        if (column < 0)
            throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(dataSet.FieldName(f)));
        columns.push_back(column);
    }
    while (query.next()) {
        std::vector<QVariant> row;
        row.reserve(columns.size());
        for (int f = 0; f < dataSet.FieldCount(); ++f)
            row.push_back(StoredValue(QueryValue(query, columns[f]), dataSet.FieldType(f)));
        dataSet.AppendRow(std::move(row));
    }
}

void Exec(QSqlQuery& query)
{
    if (!query.exec())
        throw EDatabaseError(DatabaseErrorText(query.lastError()));
}

void Prepare(QSqlQuery& query, const QString& text)
{
    // Forward-only has to be set before the query is prepared. The driver then need not cache the
    // rows, and the result can be walked just once with next().
    query.setForwardOnly(true);
    if (!query.prepare(text))
        throw EDatabaseError(DatabaseErrorText(query.lastError()));
}

QString NewConnectionName(const char* kind)
{
    // The counter is shared by both kinds of connection, so two modules in one process never
    // collide on a name. The first module gets sx_epr_cEPR_0 and sx_epr_cDemographic_1.
    static QAtomicInt counter;
    return QStringLiteral("sx_epr_%1_%2").arg(QLatin1String(kind)).arg(counter.fetchAndAddOrdered(1));
}

QString ReadLogin(const QString& name, const QString& defaultValue)
{
    TProgramInformation* store = ProgramInformation();
    if (!store)
        return defaultValue;
    // The value starts as the default, so a guarded read that ends without assigning anything
    // still yields the default.
    QString value = defaultValue;
    GuardedRead([&] { value = store->ReadString(TdmEPR::LoginKey, name, defaultValue); });
    return value;
}

// A message never shows the password, whatever the driver put in it.
QString WithoutSecret(QString text, const QString& secret)
{
    if (secret.size() >= 3)
        text.replace(secret, QStringLiteral("********"));
    return text;
}
} // namespace

void ExecBound(QSqlQuery& query, const QString& text, const QVariantList& values)
{
    // Preparing comes first because it discards values bound earlier. The values then fill the
    // statement's ? marks from left to right.
    Prepare(query, text);
    for (const QVariant& v : values)
        query.addBindValue(v);
    Exec(query);
}

std::unique_ptr<TMemoryDataSet> QueryToDataSet(QSqlQuery& query)
{
    // The query must already have run; the rows from its current position on are consumed. The
    // dataset is opened only once it is filled.
    auto dataSet = std::make_unique<TMemoryDataSet>(true);
    ReadRows(query, *dataSet);
    dataSet->Open();
    return dataSet;
}

// ---------------------------------------------------------------------------------------------------
// TEPRSnapshot

TEPRSnapshot::TEPRSnapshot(const QString& tableName, const QString& columns, const QString& kind)
    : TMemoryDataSet(true), FTableName(tableName), FColumns(columns), FKind(kind)
{
}

void TEPRSnapshot::Load(const QSqlDatabase& connection)
{
    // Only the connection's name is kept, not a handle. Requery therefore finds the current
    // connection after a reconnect, and no stored handle stands in the way of removing the old
    // one.
    FConnectionName = connection.connectionName();
    Requery();
}

void TEPRSnapshot::Requery()
{
    // The false argument stops Qt from opening a closed connection by itself, which it would try
    // without the login given to Open. Table and column names cannot be bound as parameters, so
    // they are joined in as text.
    QSqlQuery query(QSqlDatabase::database(FConnectionName, false));
    Prepare(query, QStringLiteral("SELECT ") + FColumns + QStringLiteral(" FROM ") + FTableName);
    Exec(query);
    // The old rows are dropped only after the query has run. If preparing or running it fails, the
    // snapshot keeps its previous rows and stays open.
    Close();
    ClearRows();
    ReadRows(query, *this);
    Open();
}

bool TEPRSnapshot::Locate(const QString& field, const QString& value)
{
    // A closed snapshot counts as a miss, while an unknown field name is an error. A successful
    // search leaves the cursor on the row, which callers rely on to read its id; a miss leaves it
    // at the end.
    if (!GetActive())
        return false;
    const int index = IndexOfField(field);
    if (index < 0)
        throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(field));
    for (First(); !Eof(); Next()) {
        if (Fields(index).AsString().compare(value, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void TEPRSnapshot::AppendValues(const QVariantMap& values)
{
    std::vector<QVariant> row;
    for (int f = 0; f < FieldCount(); ++f) {
        // A field that the map does not name gets a null. Keys are compared without regard to
        // case, and keys that match no field are ignored.
        QVariant value;
        for (auto it = values.begin(); it != values.end(); ++it) {
            if (it.key().compare(FieldName(f), Qt::CaseInsensitive) == 0)
                value = it.value();
        }
        row.push_back(value);
    }
    AppendRow(std::move(row));
}

// ---------------------------------------------------------------------------------------------------
// TdmEPR

const QString TdmEPR::LoginKey = QStringLiteral("Options\\EPR");
// Value names under LoginKey. OpenEPRDatabase reads the first pair and OpenDemographicDatabase the
// second.
const QString TdmEPR::EPRUserIDName = QStringLiteral("EPRUserID");
const QString TdmEPR::EPRPasswordName = QStringLiteral("EPRPassword");
const QString TdmEPR::DemographicUserIDName = QStringLiteral("DemographicUserID");
const QString TdmEPR::DemographicPasswordName = QStringLiteral("DemographicPassword");

namespace
{
// The column list shared by the lookup tables. ResolveValue and InsertValue use "id" as their
// default id field, so a table listed with IdName works with them as it stands.
const QString IdName = QStringLiteral("id, name");
}

// Construction only sets names and connection strings; no database is touched until one of the
// open methods is called. The kind text of each snapshot is its wording for the user, and
// dsConfiguration has none.
TdmEPR::TdmEPR()
    : dsAgentsConstrain(QStringLiteral("tblAgentsConstrain"), IdName, QStringLiteral("agent")),
      dsJobsConstrain(QStringLiteral("tblJobsConstrain"), IdName, QStringLiteral("job")),
      dsTreatmentsConstrain(QStringLiteral("tblTreatmentsConstrain"), IdName, QStringLiteral("treatment")),
      dsDevSetsConstrain(QStringLiteral("tblSetsConstrain"), IdName, QStringLiteral("development set")),
      dsRace(QStringLiteral("tblRace"), IdName, QStringLiteral("race")),
      dsCompany(QStringLiteral("tblCompanies"), IdName, QStringLiteral("company")),
      dsConfound(QStringLiteral("tblConfound"), IdName, QStringLiteral("confounding factor")),
      dsPosGS(QStringLiteral("tblPosGS"), IdName, QStringLiteral("positive gold standard reason")),
      dsNegGS(QStringLiteral("tblNegGS"), IdName, QStringLiteral("negative gold standard reason")),
      dsMeter(QStringLiteral("tblMeters"), IdName, QStringLiteral("meter")),
      dsExposure(QStringLiteral("tblExposureLevels"), IdName, QStringLiteral("exposure level")),
      dsConfiguration(QStringLiteral("tblConfiguration"), QStringLiteral("varname, varvalue"), QString()),
      FEPRName(NewConnectionName("cEPR")), FDemographicName(NewConnectionName("cDemographic"))
{
    // The designed strings, on the deployment's servers.
    FEPRConnectionString = DefaultEPRConnectionString(ProgramOptions().GetEPRServerName());
    FDemographicConnectionString =
        DefaultDemographicConnectionString(ProgramOptions().GetDemographicServerName());
}

TdmEPR::~TdmEPR()
{
    for (const QString& name : {FEPRName, FDemographicName}) {
        if (QSqlDatabase::contains(name)) {
            // The handle is a temporary that dies at the end of the statement. Qt requires every
            // handle and query on a connection to be gone before removeDatabase is called.
            QSqlDatabase::database(name, false).close();
            QSqlDatabase::removeDatabase(name);
        }
    }
}

std::shared_ptr<TdmEPR> TdmEPR::GetShared()
{
    // Created on the first call and held by this static for the rest of the run, so the plain
    // pointer from GetCachedForm is not the caller's to delete.
    static std::shared_ptr<TdmEPR> instance = std::make_shared<TdmEPR>();
    return instance;
}

TdmEPR* TdmEPR::GetCachedForm()
{
    return GetShared().get();
}

void TdmEPR::SetEPRConnectionString(const QString& text)
{
    // The open connection belongs to the old string, so it is closed here. The new string takes
    // effect at the next open, and until then the snapshots keep the rows they have.
    CloseEPRDatabase();
    FEPRConnectionString = text;
}

void TdmEPR::SetDemographicConnectionString(const QString& text)
{
    CloseDemographicDatabase();
    FDemographicConnectionString = text;
}

QSqlDatabase TdmEPR::cEPR() const
{
    // Gives the handle as it is, without opening it. Before the first open the name is not
    // registered and the handle is invalid, so callers that need a live connection check isOpen.
    return QSqlDatabase::database(FEPRName, false);
}

QSqlDatabase TdmEPR::cDemographic() const
{
    return QSqlDatabase::database(FDemographicName, false);
}

QSqlQuery TdmEPR::qTemp() const
{
    // Each call makes a new query, so a caller can read its rows while another method runs a
    // statement of its own.
    QSqlQuery query(cEPR());
    query.setForwardOnly(true);
    return query;
}

void TdmEPR::Open(const QString& name, const QString& connectionString, const QString& userId,
                  const QString& password, TEPRBackend& backend)
{
    const TDriverConnection c = DriverConnectionFor(connectionString, userId, password);
    // A connection left under this name by an earlier open is removed first, because the new one
    // may need a different driver. Queries and handles still held on the old connection must be
    // gone by now.
    if (QSqlDatabase::contains(name)) {
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }
    if (!QSqlDatabase::isDriverAvailable(c.Driver))
        throw EDatabaseError(QStringLiteral("The database driver %1 is not installed").arg(c.Driver));
    QSqlDatabase db = QSqlDatabase::addDatabase(c.Driver, name);
    db.setDatabaseName(c.DatabaseName);
    if (!c.HostName.isEmpty())
        db.setHostName(c.HostName);
    if (c.Port > 0)
        db.setPort(c.Port);
    if (c.Backend == TEPRBackend::SqlServer)
        db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=15"));
    backend = c.Backend;
    // Passing the login to open, rather than setting it on the connection, means Qt does not store
    // the password in the connection object.
    if (!db.open(c.UserName, c.Password)) {
        // The error text has to be read before the handle is let go. The handle is then reset
        // because removeDatabase needs the connection unused. After a failed open the name is no
        // longer registered.
        const QString text = WithoutSecret(DatabaseErrorText(db.lastError()), password);
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        throw EDatabaseError(text);
    }
    if (c.Backend == TEPRBackend::SQLite) {
        // SQLite leaves foreign keys unenforced by default, and the setting belongs to the
        // connection, so it is made at each open.
        QSqlQuery pragma(db);
        pragma.exec(QStringLiteral("PRAGMA foreign_keys = ON"));
    }
    if (c.Backend == TEPRBackend::PostgreSQL) {
        // Date-times are bound as UTC instants of their wall-clock time (see QueryValue).
        QSqlQuery zone(db);
        if (!zone.exec(QStringLiteral("SET TIME ZONE 'UTC'"))) {
            const QString text = DatabaseErrorText(zone.lastError());
            // The query is released before the connection closes, since it still holds a result on
            // it. Without the UTC session zone, date-times would be read and written shifted, so
            // the open fails as a whole.
            zone = QSqlQuery();
            db.close();
            throw EDatabaseError(text);
        }
    }
}

void TdmEPR::OpenEPRDatabase()
{
    const QString password = ReadLogin(EPRPasswordName, QStringLiteral("lanternix"));
    Open(FEPRName, FEPRConnectionString, ReadLogin(EPRUserIDName, QStringLiteral("sa")), password,
         FEPRBackend);
    const QSqlDatabase db = cEPR();
    // A snapshot that fails to load raises out of the loop: the connection stays open, and the
    // snapshots after it are not loaded.
    for (TEPRSnapshot* ds :
         {&dsAgentsConstrain, &dsNegGS, &dsConfound, &dsPosGS, &dsTreatmentsConstrain, &dsDevSetsConstrain,
          &dsCompany, &dsExposure, &dsMeter, &dsRace, &dsJobsConstrain, &dsConfiguration})
        ds->Load(db);
}

void TdmEPR::OpenDemographicDatabase()
{
    const QString password = ReadLogin(DemographicPasswordName, QStringLiteral("dovetal"));
    Open(FDemographicName, FDemographicConnectionString,
         ReadLogin(DemographicUserIDName, QStringLiteral("dovetal")), password, FDemographicBackend);
}

void TdmEPR::CloseEPRDatabase()
{
    // Closing keeps the name registered, so cEPR then answers a closed handle. Open removes the
    // registration when it connects again.
    if (QSqlDatabase::contains(FEPRName))
        QSqlDatabase::database(FEPRName, false).close();
}

void TdmEPR::CloseDemographicDatabase()
{
    if (QSqlDatabase::contains(FDemographicName))
        QSqlDatabase::database(FDemographicName, false).close();
}

void TdmEPR::Reconnect()
{
    // Opening again also reads the login settings afresh and reloads all the snapshots. The
    // demographic connection is not touched.
    CloseEPRDatabase();
    OpenEPRDatabase();
}

QString TdmEPR::GetConfigurationValue(const QString& name)
{
    // A closed snapshot raises instead of answering empty, because an empty answer means that the
    // setting has no row or no value.
    if (!dsConfiguration.GetActive())
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
    for (dsConfiguration.First(); !dsConfiguration.Eof(); dsConfiguration.Next()) {
        if (dsConfiguration.FieldByName(QStringLiteral("varname"))
                .AsString()
                .compare(name, Qt::CaseInsensitive) == 0)
            return dsConfiguration.FieldByName(QStringLiteral("varvalue")).AsString();
    }
    return QString();
}

void TdmEPR::ListDevelopmentSets(TStringList& strings)
{
    QStringList names;
    if (dsDevSetsConstrain.GetActive()) {
        const int field = dsDevSetsConstrain.IndexOfField(QStringLiteral("name"));
        for (dsDevSetsConstrain.First(); !dsDevSetsConstrain.Eof(); dsDevSetsConstrain.Next())
            names << dsDevSetsConstrain.Fields(field).AsString();
    }
    // The stable sort leaves names that differ only in case in their table order. Duplicates are
    // kept, and a closed snapshot gives an empty list.
    std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    strings.Clear();
    for (const QString& name : names)
        strings.Add(name);
}

bool TdmEPR::LocateValue(TEPRSnapshot& dataSet, const QString& field, const QString& value)
{
    // The second search finds values that were added to the table after the snapshot was taken. A
    // true miss thus costs one query and two scans, and a requery discards the cursor position.
    if (dataSet.Locate(field, value))
        return true;
    dataSet.Requery();
    return dataSet.Locate(field, value);
}

qint32 TdmEPR::InsertValue(TEPRSnapshot& dataSet, const QString& field, const QString& value,
                           const QString& idField)
{
    QSqlQuery query = qTemp();
    // The statement text depends on the backend, but in each case it has to answer one row holding
    // the new id. No check for an existing value is made here; ResolveValue calls this only after
    // a search has failed.
    Prepare(query, InsertReturningIdText(FEPRBackend, dataSet.GetTableName(), {field}, idField));
    query.addBindValue(value);
    Exec(query);
    if (!query.next())
        throw EDatabaseError(QStringLiteral("The new row of %1 gave no id").arg(dataSet.GetTableName()));
    const qint32 id = query.value(0).toInt();
    // The row is added to the snapshot directly, which saves a requery. Locate compares text, so
    // an id of 42 is searched as "42", and the cursor ends on the new row.
    dataSet.AppendValues({{idField, id}, {field, value}});
    dataSet.Locate(idField, QString::number(id));
    return id;
}

void TdmEPR::ResolveValue(const QString& value, const QString& field, QString& text, bool allowRemoval,
                          bool& goOn, qint32& id, TEPRSnapshot& dataSet, const QString& kind,
                          const QString& idField)
{
    // The text keeps the caller's spelling when the value is found: "Baker" matches a stored
    // "baker", gives that row's id and stays "Baker".
    text = value;
    if (LocateValue(dataSet, field, value)) {
        id = dataSet.FieldByName(idField).AsInteger();
        return;
    }
    QString result = value;
    bool removed = false;
    bool cancelled = true; // a build without the dialog cannot confirm anything
    if (IfConfirmNewValue* dialog = GetService<IfConfirmNewValue>())
        dialog->Ask(value, field, result, removed, allowRemoval, cancelled, dataSet, kind);
    if (cancelled) {
        // goOn is only ever cleared here, never set. A caller starts it as true and can test it
        // once after resolving several values. The id is left alone on a cancel and on a removal,
        // so it needs a starting value.
        goOn = false;
        return;
    }
    if (removed) {
        text.clear();
        return;
    }
    // A different result means the user chose an existing value, so it must be found and is never
    // inserted. The comparison is exact, so a change of case alone also takes this path and still
    // finds its row.
    if (result != value) {
        if (!LocateValue(dataSet, field, result))
            throw EEPR(QStringLiteral("The %1 \"%2\" is no longer in the database").arg(kind, result));
        text = result;
        id = dataSet.FieldByName(idField).AsInteger();
        return;
    }
    // Reached only when the dialog confirmed the value unchanged, so it becomes a new lookup row.
    id = InsertValue(dataSet, field, value, idField);
}

// ---------------------------------------------------------------------------------------------------
// Procedures

std::unique_ptr<TMemoryDataSet> TdmEPR::RunProcedure(const QString& component, QVariantList& values)
{
    const TProcedureContract& contract = ProcedureContract(component);
    // Values are matched to parameters by position alone, so a wrong count is refused before
    // anything runs.
    if (values.size() != contract.Parameters.size())
        throw EDatabaseError(QStringLiteral("%1 takes %2 parameters, not %3")
                                 .arg(component)
                                 .arg(contract.Parameters.size())
                                 .arg(values.size()));
    // A text the column cannot hold would be cut short without a word.
    for (int i = 0; i < values.size(); ++i) {
        const TProcedureParameter& p = contract.Parameters[i];
        // A Size of 0 means no limit is checked. With a Size of 10, a text of 11 characters
        // raises. All values are checked before the first statement, so a refusal leaves the
        // database unchanged.
        if (p.Size > 0 && values[i].toString().size() > p.Size)
            throw EDatabaseError(
                QStringLiteral("The value of %1 is longer than %2 characters").arg(p.Name).arg(p.Size));
    }
    const bool demographic = contract.Connection == TEPRConnection::Demographic;
    const QSqlDatabase db = demographic ? cDemographic() : cEPR();
    const TEPRBackend backend = demographic ? FDemographicBackend : FEPRBackend;
    if (!db.isOpen())
        throw EDatabaseError(QStringLiteral("The database connection is not open"));
    // Callers may give a date-time as a day number, which is turned into a real date-time here.
    // Nulls and values that already are date-times pass through. It reads values at the moment of
    // the call, so it sees ids returned by earlier statements.
    auto bound = [&](int i) -> QVariant {
        const QVariant& v = values[i];
        if (contract.Parameters[i].Type == QMetaType::QDateTime && v.isValid() && !v.isNull() &&
            v.metaType().id() != QMetaType::QDateTime)
            return DateTimeToVariant(v.toDouble());
        return v;
    };
    // The contract's columns are defined up front, so a procedure that yields no result set still
    // gives a dataset whose fields can be looked up by name.
    auto result = std::make_unique<TMemoryDataSet>(true);
    for (const QString& column : contract.Columns)
        result->AddField(column, TFieldType::ftString);

    if (backend == TEPRBackend::SqlServer) {
        QSqlQuery query(db);
        Prepare(query, ProcedureCallText(contract));
        for (int i = 0; i < values.size(); ++i) {
            const bool inOut = contract.Parameters[i].Direction == TParameterDirection::InputOutput;
            query.addBindValue(bound(i), inOut ? QSql::InOut : QSql::In);
        }
        Exec(query);
        if (query.isSelect() && !contract.Columns.isEmpty()) {
            auto rows = QueryToDataSet(query);
            // Closed again so that the single Open at the end applies to both the default dataset
            // and a fetched one.
            rows->Close();
            result = std::move(rows);
        }
        // Output values arrive after the result sets.
        while (query.nextResult()) {
        }
        for (int i = 0; i < values.size(); ++i) {
            // Only in-out parameters are copied back; the caller's other values stay as given.
            if (contract.Parameters[i].Direction == TParameterDirection::InputOutput)
                values[i] = query.boundValue(i);
        }
        result->Open();
        return result;
    }

    static const QRegularExpression placeholder(QStringLiteral(":([A-Za-z_][A-Za-z0-9_]*)"));
    for (const QString& statement : contract.Body) {
        QSqlQuery query(db);
        Prepare(query, statement);
        // Only the placeholders found in this statement are bound, since a statement may use just
        // some of the parameters. The first character of the parameter name is dropped for the
        // comparison, so @pid matches :pid. A repeated placeholder is simply bound again with the
        // same value.
        for (auto it = placeholder.globalMatch(statement); it.hasNext();) {
            const QString name = it.next().captured(1);
            for (int i = 0; i < values.size(); ++i) {
                if (contract.Parameters[i].Name.mid(1).compare(name, Qt::CaseInsensitive) == 0)
                    query.bindValue(u':' + name, bound(i));
            }
        }
        Exec(query);
        // The tests are case-sensitive and look at the very start of the text, so a body statement
        // must begin with INSERT or SELECT in capitals for its rows to be used.
        if (statement.startsWith(QLatin1String("INSERT")) &&
            statement.contains(QLatin1String(" RETURNING "))) {
            if (query.next()) {
                for (int i = 0; i < values.size(); ++i) {
                    if (contract.Parameters[i].Direction == TParameterDirection::InputOutput)
                        values[i] = query.value(0);
                }
            }
        } else if (statement.startsWith(QLatin1String("SELECT"))) {
            auto rows = QueryToDataSet(query);
            rows->Close();
            // When a body has several SELECT statements, the rows of the last one are the answer.
            result = std::move(rows);
        }
    }
    result->Open();
    return result;
}

// ---------------------------------------------------------------------------------------------------
// FillNewRecordData

namespace
{
bool IsNamed(const QString& name)
{
    // The lookup tables can hold the word "null" as a name; in any case of letters it counts as no
    // name.
    return !name.isEmpty() && LowerCase(name) != QLatin1String("null");
}
} // namespace

void TdmEPR::FillNewRecordData(TNewRecordData& data, qint32 recordId, const QString& pid)
{
    // Works in three stages: the requested record's own row, then a summary of the patient's
    // plotted records, then the procedures for jobs, agents, treatments, sets and demographic
    // details. Each procedure's contract picks its connection, and RunProcedure raises if that one
    // is not open.
    data.PatientID = pid;
    data.RecordID = recordId;

    QSqlQuery query = qTemp();
    Prepare(query, QStringLiteral(
                       "SELECT m.firstname, m.surname, m.startdate, m.relativepath, m.filename, m.height, "
                       "t.name AS metername FROM tblMain m LEFT OUTER JOIN tblMeters t ON t.id = m.meter "
                       "WHERE m.recordid = ?"));
    query.addBindValue(recordId);
    Exec(query);
    // A record id without a row is not an error: the fields read here keep what the caller passed
    // in.
    if (query.next()) {
        data.FirstName = query.value(0).toString();
        data.Surname = query.value(1).toString();
        data.StartDate = VariantToDateTime(QueryValue(query, 2));
        data.RelativePath = query.value(3).toString();
        data.FileName = query.value(4).toString();
        data.Height = query.value(5).toFloat();
        data.MeterName = query.value(6).toString();
    }
    // Releases the finished result so that the same query object can be prepared with the next
    // statement.
    query.finish();

    // These values stand if no plotted record supplies a better one.
    data.ExposureName = QStringLiteral("Original");
    data.CompanyName.clear();
    data.RaceName.clear();
    data.Height = 0;
    data.GoldStandards().Clear();

    // The order matters: rows run from oldest to newest, with the record id settling equal start
    // dates, so the last row read is the patient's latest plotted record.
    Prepare(query, QStringLiteral(
                       "SELECT m.recordid, m.height, r.name, c.name, e.name, p.name, n.name FROM tblMain m "
                       "LEFT OUTER JOIN tblRace r ON r.id = m.race "
                       "LEFT OUTER JOIN tblCompanies c ON c.id = m.company "
                       "LEFT OUTER JOIN tblExposureLevels e ON e.id = m.exposure "
                       "LEFT OUTER JOIN tblPosGS p ON p.id = m.posgs "
                       "LEFT OUTER JOIN tblNegGS n ON n.id = m.neggs "
                       "WHERE m.pid = ? AND m.plotted = 1 ORDER BY m.startdate, m.recordid"));
    query.addBindValue(pid);
    Exec(query);
    // Stays -1 when the patient has no plotted record, and the treatment and set procedures are
    // then asked for record -1.
    qint32 latest = -1;
    while (query.next()) {
        const float height = query.value(1).toFloat();
        // The greatest height is kept rather than the latest: 170, 172 and 171 give 172.
        if (height > data.Height)
            data.Height = height;
        const QString race = query.value(2).toString();
        const QString company = query.value(3).toString();
        const QString exposure = query.value(4).toString();
        // The newest usable name wins, and a blank never erases an earlier one: "A", "B", "null"
        // in date order gives "B". Company and exposure follow the same rule.
        if (IsNamed(race))
            data.RaceName = race;
        if (IsNamed(company))
            data.CompanyName = company;
        if (IsNamed(exposure))
            data.ExposureName = exposure;
        const QString positive = LowerCase(query.value(5).toString());
        // Entries that only say there is no gold standard are skipped. The rest are gathered from
        // all plotted records in lower case, not just from the latest.
        if (!positive.isEmpty() && positive != QLatin1String("unknown") &&
            positive != QLatin1String("not a positive gold standard") && positive != QLatin1String("null"))
            data.GoldStandards().Add(positive);
        const QString negative = LowerCase(query.value(6).toString());
        if (!negative.isEmpty() && negative != QLatin1String("unknown") &&
            negative != QLatin1String("not a negative gold standard") && negative != QLatin1String("null"))
            data.GoldStandards().Add(negative);
        latest = query.value(0).toInt();
    }
    query.finish();

    QVariantList byPid{pid};
    auto jobs = RunProcedure(QStringLiteral("spgetJobs"), byPid);
    data.Jobs().clear();
    for (jobs->First(); !jobs->Eof(); jobs->Next())
        data.Jobs().append({jobs->FieldByName(QStringLiteral("jobname")).AsString(),
                            jobs->FieldByName(QStringLiteral("exposed")).AsInteger() != 0});

    auto agents = RunProcedure(QStringLiteral("spgetAgents"), byPid);
    data.Agents().Clear();
    for (agents->First(); !agents->Eof(); agents->Next()) {
        const QString name = agents->FieldByName(QStringLiteral("agentname")).AsString();
        // The first row for an agent wins; later rows with the same name are dropped along with
        // their results.
        if (data.GetAgents().IndexOfName(name) >= 0)
            continue;
        const qint32 challenge = agents->FieldByName(QStringLiteral("challengeresult")).AsInteger();
        const qint32 ige = agents->FieldByName(QStringLiteral("igeresult")).AsInteger();
        auto agent = std::make_unique<TSerixAgentContainer>();
        agent->GetData()->FName = name;
        // The stored number is checked against the enum's range before the cast. A value of -1, or
        // one past the end, becomes crNotDone, and an IgE value out of range becomes T3SNotSure.
        agent->GetData()->FChallengeResult =
            challenge >= 0 && challenge < ChallengeResultCount ? TChallengeResult(challenge) : crNotDone;
        agent->GetData()->FIgEResult = ige >= 0 && ige <= T3SNo ? T3S(ige) : T3SNotSure;
        data.Agents().Add(std::move(agent));
    }

    QVariantList byRecord{latest};
    auto treatments = RunProcedure(QStringLiteral("spGetTreatments"), byRecord);
    data.Treatments().Clear();
    for (treatments->First(); !treatments->Eof(); treatments->Next())
        data.Treatments().Add(treatments->FieldByName(QStringLiteral("treatmentname")).AsString());

    // RunProcedure may overwrite in-out entries of the list it is given, so the record id is set
    // again for this call.
    byRecord = {latest};
    auto sets = RunProcedure(QStringLiteral("spgetSets"), byRecord);
    data.DevSets().Clear();
    for (sets->First(); !sets->Eof(); sets->Next())
        data.DevSets().Add(sets->FieldByName(QStringLiteral("setname")).AsString());

    QVariantList patient{pid};
    auto demographic = RunProcedure(QStringLiteral("spFullDemographic"), patient);
    demographic->First();
    // Only the first demographic row is used. A patient unknown to that database leaves these
    // fields as they were.
    if (!demographic->Eof()) {
        data.DateOfBirth = VariantToDateTime(demographic->FieldByName(QStringLiteral("dob")).GetValue());
        data.DemographicFirstName = demographic->FieldByName(QStringLiteral("forename1")).AsString();
        data.DemographicSurname = demographic->FieldByName(QStringLiteral("surname")).AsString();
        data.EthnicGroupCode = demographic->FieldByName(QStringLiteral("ethnic_group_code")).AsString();
        data.SexCode = demographic->FieldByName(QStringLiteral("sex_code")).AsString();
    }

    // An unrecognised meter name must not stop the filling, so a conversion error falls back to
    // the type numbered 0.
    try {
        data.MeterType = StringToMeterType(data.MeterName);
    } catch (const Exception&) {
        data.MeterType = TMeterType(0);
    }
    const QString sex = LowerCase(data.SexCode);
    // Only "m" and "f", in either case, are recognised; a blank or any other code gives
    // sexUnknown.
    data.Sex = sex == QLatin1String("m") ? sexMale : sex == QLatin1String("f") ? sexFemale : sexUnknown;
    data.Race = TRace(0);
    if (!data.RaceName.isEmpty()) {
        try {
            data.Race = StringToRace(data.RaceName);
        } catch (const Exception&) {
            data.Race = TRace(0);
        }
    }
    // The EPR's race name has priority, and the demographic ethnic code is tried only while the
    // race is still 0. If the name is missing or raises in conversion, a known code still gives a
    // race; if the code fails too, 0 remains.
    if (data.Race == 0 && !data.EthnicGroupCode.isEmpty()) {
        try {
            data.Race = EthnicCodeToRace(data.EthnicGroupCode);
        } catch (const Exception&) {
            data.Race = TRace(0);
        }
    }
}
