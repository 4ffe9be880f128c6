/*
 * Keeps accounts, sessions, patients, records, backups and upload times in one SQLite file. The
 * constructor makes and opens the file, turns foreign keys on and migrates the schema, so the
 * other methods can rely on the current tables. Statements go through TQuery, which turns a
 * database failure into ESerixStoreError, and writes that must stand or fall together share a
 * TTransaction, which rolls back unless Commit succeeds. Documents are looked up by id and centre
 * together, so an id of another centre gives the same empty answer as an unknown one.
 */
#include "serixserverstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

#include <limits>

namespace
{
// Each migration runs in one transaction and takes the schema to its number (its index + 1).
const std::vector<std::vector<const char*>>& Migrations()
{
    // Databases already at a number do not run its list again, so a schema change belongs in a new
    // list at the end, together with a higher SchemaVersion. Migrate uses SchemaVersion to index
    // this vector, so it must not exceed the number of lists.
    static const std::vector<std::vector<const char*>> migrations = {
        {
            "CREATE TABLE centres (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL UNIQUE)",
            "CREATE TABLE accounts (id INTEGER PRIMARY KEY AUTOINCREMENT, email TEXT NOT NULL UNIQUE,"
            " name TEXT NOT NULL, centre INTEGER NOT NULL REFERENCES centres(id), roles TEXT NOT NULL,"
            " salt BLOB NOT NULL, iterations INTEGER NOT NULL, hash BLOB NOT NULL)",
            "CREATE TABLE sessions (clientid TEXT PRIMARY KEY,"
            " account INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,"
            " sessionid TEXT NOT NULL, lastseen INTEGER NOT NULL)",
            "CREATE TABLE patients (id INTEGER PRIMARY KEY AUTOINCREMENT,"
            " centre INTEGER NOT NULL REFERENCES centres(id))",
            "CREATE TABLE records (id INTEGER PRIMARY KEY AUTOINCREMENT,"
            " patient INTEGER NOT NULL REFERENCES patients(id), centre INTEGER NOT NULL REFERENCES "
            "centres(id),"
            " creator INTEGER REFERENCES accounts(id) ON DELETE SET NULL, firstday REAL NOT NULL,"
            " lastday REAL NOT NULL, positivereason INTEGER NOT NULL, negativereason INTEGER NOT NULL,"
            " restdays INTEGER NOT NULL, document BLOB NOT NULL)",
            "CREATE TABLE recordagents (record INTEGER NOT NULL REFERENCES records(id) ON DELETE CASCADE,"
            " name TEXT NOT NULL)",
            "CREATE INDEX recordsbycentre ON records (centre, id)",
            "CREATE INDEX recordsbypatient ON records (patient, firstday)",
            "CREATE INDEX agentsbyrecord ON recordagents (record)",
        },
        {
            // Counts of readings: NULL for records kept before they were counted.
            "ALTER TABLE records ADD COLUMN readings INTEGER",
            "ALTER TABLE records ADD COLUMN readingdays INTEGER",
            "CREATE TABLE patientdata (patient INTEGER PRIMARY KEY REFERENCES patients(id),"
            " creator INTEGER REFERENCES accounts(id) ON DELETE SET NULL, document BLOB NOT NULL)",
            "CREATE TABLE backups (id INTEGER PRIMARY KEY AUTOINCREMENT,"
            " account INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE, made REAL NOT NULL,"
            " description TEXT NOT NULL, content BLOB NOT NULL)",
            "CREATE INDEX backupsbyaccount ON backups (account, made)",
            "CREATE TABLE uploads (account INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,"
            " made REAL NOT NULL)",
            "CREATE INDEX uploadsbyaccount ON uploads (account)",
        },
    };
    return migrations;
}

// Gives an address one spelling for storing and for lookup. The UNIQUE column compares case, so
// without this the same address in other capitals could become a second account.
QString Lower(const QString& email)
{
    return email.trimmed().toLower();
}
} // namespace

// A prepared statement that raises on failure.
class TSerixServerStore::TQuery
{
public:
    // The false keeps Qt from opening the connection here; the constructor of the store has done
    // that already.
    TQuery(const QString& connection, const char* sql) : FQuery(QSqlDatabase::database(connection, false))
    {
        if (!FQuery.prepare(QString::fromLatin1(sql)))
            Fail();
    }
    // Texts and bytes are never bound as NULL, even when they are null.
    TQuery& Bind(const QVariant& value)
    {
        // Qt passes a null text or byte array on as SQL NULL, which the NOT NULL columns would
        // refuse, so a non-null empty one takes its place.
        if (value.typeId() == QMetaType::QString && value.toString().isNull())
            FQuery.addBindValue(QString(QLatin1String("")));
        else if (value.typeId() == QMetaType::QByteArray && value.toByteArray().isNull())
            FQuery.addBindValue(QByteArray(""));
        else
            FQuery.addBindValue(value);
        // Values fill the question marks in the order of the calls, so a chain of Bind must follow
        // the order in the SQL.
        return *this;
    }
    TQuery& Run()
    {
        if (!FQuery.exec())
            Fail();
        return *this;
    }
    // A result starts before its first row, so Next must have returned true before Value is read.
    bool Next() { return FQuery.next(); }
    QVariant Value(int index) const { return FQuery.value(index); }
    // SQLite ids have 64 bits, those of the program 32. Casting 2147483648 would give a negative
    // number, which WriteRecord takes to mean a patient not yet stored, so it raises instead. A
    // missing id converts to 0 and raises too.
    qint32 LastId()
    {
        const qint64 id = FQuery.lastInsertId().toLongLong();
        if (id <= 0 || id > std::numeric_limits<qint32>::max())
            throw ESerixStoreError(QStringLiteral("The database has run out of ids."));
        return qint32(id);
    }
    // Meaningful only after Run. For an UPDATE it counts the rows matched by the WHERE, even if
    // their values stay the same.
    int Affected() const { return FQuery.numRowsAffected(); }

private:
    [[noreturn]] void Fail() const
    {
        throw ESerixStoreError(QStringLiteral("Database error: ") + FQuery.lastError().text());
    }
    QSqlQuery FQuery;
};

namespace
{
// Commits at Commit, rolls back when left otherwise.
class TTransaction
{
public:
    // SQLite does not nest transactions, so a method holding one of these must not call another
    // that opens its own. Helpers called inside one, such as FindAccount, CentreId and AddUpload,
    // open none.
    explicit TTransaction(const QString& connection) : FDatabase(QSqlDatabase::database(connection, false))
    {
        if (!FDatabase.transaction())
            throw ESerixStoreError(QStringLiteral("Database error: ") + FDatabase.lastError().text());
    }
    ~TTransaction()
    {
        // Also reached by an early return or an exception, so callers need no rollback code of
        // their own.
        if (!FDone)
            FDatabase.rollback();
    }
    void Commit()
    {
        if (!FDatabase.commit())
            throw ESerixStoreError(QStringLiteral("Database error: ") + FDatabase.lastError().text());
        // Set only after the commit has succeeded, so a failed one is still rolled back by the
        // destructor.
        FDone = true;
    }

private:
    QSqlDatabase FDatabase;
    bool FDone = false;
};
} // namespace

// Qt keeps connections by name for the whole process. The UUID gives each store its own, so that a
// second store does not replace the connection of the first.
TSerixServerStore::TSerixServerStore(const QString& fileName)
    : FConnection(QStringLiteral("serixstore-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    const QFileInfo info(fileName);
    if (!QDir().mkpath(info.absolutePath()))
        throw ESerixStoreError(QStringLiteral("serixserver: cannot make the folder of ") + fileName);
    // SQLite takes an empty file as a new database. Making it here lets the permissions be set
    // before the first table or row is written.
    if (!info.exists()) {
        QFile file(fileName);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            throw ESerixStoreError(QStringLiteral("serixserver: cannot make the database ") + fileName);
    }
    QFile::setPermissions(fileName, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), FConnection);
    database.setDatabaseName(fileName);
    // Waits up to 5000 milliseconds for a lock held by another connection before a statement
    // fails.
    database.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!database.open()) {
        const QString text = database.lastError().text();
        // The handle must be let go before removeDatabase, which otherwise finds the connection
        // still in use. The error text is copied first because it is read through that handle.
        database = QSqlDatabase();
        QSqlDatabase::removeDatabase(FConnection);
        throw ESerixStoreError(
            QStringLiteral("serixserver: cannot open the database %1: %2").arg(fileName, text));
    }
    try {
        TQuery(FConnection, "PRAGMA foreign_keys = ON").Run();
        // With the write-ahead log, readers can carry on while another connection writes.
        TQuery(FConnection, "PRAGMA journal_mode = WAL").Run();
        Migrate();
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the connection is
        // taken down here before the exception goes on.
        database.close();
        database = QSqlDatabase();
        QSqlDatabase::removeDatabase(FConnection);
        throw;
    }
}

TSerixServerStore::~TSerixServerStore()
{
    {
        // The inner block ends the life of the handle before removeDatabase is called.
        QSqlDatabase database = QSqlDatabase::database(FConnection, false);
        database.close();
    }
    QSqlDatabase::removeDatabase(FConnection);
}

int TSerixServerStore::GetSchemaVersion()
{
    // Makes the table on first use, so a new database can be asked for its version like an old
    // one.
    TQuery(FConnection, "CREATE TABLE IF NOT EXISTS schemaversion (version INTEGER NOT NULL)").Run();
    TQuery query(FConnection, "SELECT MAX(version) FROM schemaversion");
    query.Run();
    // MAX over an empty table gives one row holding NULL, which converts to 0: no migration has
    // run yet.
    return query.Next() ? query.Value(0).toInt() : 0;
}

void TSerixServerStore::Migrate()
{
    const int version = GetSchemaVersion();
    if (version > SchemaVersion)
        throw ESerixStoreError(
            QStringLiteral("serixserver: the database has schema version %1, made by a newer serixserver; "
                           "this one knows versions up to %2.")
                .arg(version)
                .arg(SchemaVersion));
    const auto& migrations = Migrations();
    // Starts after the stored version: a database at version 1 begins with next = 2 and runs
    // migrations[1]; one already at SchemaVersion runs nothing.
    for (int next = version + 1; next <= SchemaVersion; ++next) {
        TTransaction transaction(FConnection);
        for (const char* sql : migrations[size_t(next - 1)])
            TQuery(FConnection, sql).Run();
        // Recorded in the same transaction as the schema change. If a statement fails, both are
        // undone and the next start tries this migration again from its beginning.
        TQuery(FConnection, "INSERT INTO schemaversion (version) VALUES (?)").Bind(next).Run();
        transaction.Commit();
    }
}

bool TSerixServerStore::Check()
{
    try {
        // Runs a real query, so it tests the file and the schema and not merely whether the
        // connection is open. COUNT gives a row even for an empty table, so having no accounts
        // still passes.
        TQuery query(FConnection, "SELECT COUNT(*) FROM accounts");
        query.Run();
        return query.Next();
    } catch (const ESerixStoreError&) {
        return false;
    }
}

namespace
{
// Reads the columns by position, so the SELECT lists in FindAccount and AccountById must both keep
// this order.
TSerixAccount AccountOf(const std::function<QVariant(int)>& value)
{
    TSerixAccount a;
    a.Id = value(0).toInt();
    a.Email = value(1).toString();
    a.Name = value(2).toString();
    a.Centre = value(3).toInt();
    a.Roles = value(4).toString();
    a.Salt = value(5).toByteArray();
    a.Iterations = value(6).toInt();
    a.Hash = value(7).toByteArray();
    return a;
}
} // namespace

std::optional<TSerixAccount> TSerixServerStore::FindAccount(const QString& email)
{
    TQuery query(
        FConnection,
        "SELECT id, email, name, centre, roles, salt, iterations, hash FROM accounts WHERE email = ?");
    query.Bind(Lower(email)).Run();
    if (!query.Next())
        return std::nullopt;
    return AccountOf([&](int i) { return query.Value(i); });
}

std::optional<TSerixAccount> TSerixServerStore::AccountById(qint32 id)
{
    TQuery query(FConnection,
                 "SELECT id, email, name, centre, roles, salt, iterations, hash FROM accounts WHERE id = ?");
    query.Bind(id).Run();
    if (!query.Next())
        return std::nullopt;
    return AccountOf([&](int i) { return query.Value(i); });
}

bool TSerixServerStore::HasAccounts()
{
    TQuery query(FConnection, "SELECT 1 FROM accounts LIMIT 1");
    query.Run();
    return query.Next();
}

// Finds the centre or makes it. Names are compared exactly, so a different capital makes another
// centre. AddAccount calls it inside its transaction, so a new centre disappears again if the
// account cannot be stored.
qint32 TSerixServerStore::CentreId(const QString& name)
{
    {
        TQuery query(FConnection, "SELECT id FROM centres WHERE name = ?");
        query.Bind(name).Run();
        if (query.Next())
            return query.Value(0).toInt();
    }
    TQuery insert(FConnection, "INSERT INTO centres (name) VALUES (?)");
    insert.Bind(name).Run();
    return insert.LastId();
}

qint32 TSerixServerStore::AddAccount(const TSerixAccount& account, const QString& centreName)
{
    TTransaction transaction(FConnection);
    // The UNIQUE column would refuse a duplicate as well; asking first gives a message that an
    // administrator can understand.
    if (FindAccount(account.Email))
        throw ESerixStoreError(
            QStringLiteral("serixserver: an account of that e-mail address exists already."));
    // The centre comes from the name passed in; the Id and Centre fields of account are not used.
    const qint32 centre = CentreId(centreName);
    TQuery insert(FConnection, "INSERT INTO accounts (email, name, centre, roles, salt, iterations, hash)"
                               " VALUES (?, ?, ?, ?, ?, ?, ?)");
    insert.Bind(Lower(account.Email))
        .Bind(account.Name)
        .Bind(centre)
        .Bind(account.Roles)
        .Bind(account.Salt)
        .Bind(account.Iterations)
        .Bind(account.Hash)
        .Run();
    const qint32 id = insert.LastId();
    transaction.Commit();
    return id;
}

bool TSerixServerStore::SetPassword(const QString& email, const QByteArray& salt, int iterations,
                                    const QByteArray& hash)
{
    // One statement replaces all three values, so a hash is not left beside the salt or iteration
    // count of an earlier password.
    TQuery query(FConnection, "UPDATE accounts SET salt = ?, iterations = ?, hash = ? WHERE email = ?");
    query.Bind(salt).Bind(iterations).Bind(hash).Bind(Lower(email)).Run();
    // False means that no account has this address.
    return query.Affected() > 0;
}

bool TSerixServerStore::RemoveAccount(const QString& email)
{
    TTransaction transaction(FConnection);
    const std::optional<TSerixAccount> account = FindAccount(email);
    // Leaves before Commit, so the transaction is rolled back with nothing changed.
    if (!account)
        return false;
    TQuery(FConnection, "DELETE FROM sessions WHERE account = ?").Bind(account->Id).Run();
    // The records stay with their centre and only lose their creator, so RecordsByCreator no
    // longer finds them.
    TQuery(FConnection, "UPDATE records SET creator = NULL WHERE creator = ?").Bind(account->Id).Run();
    // The foreign keys do the rest: backups and uploads of the account go with it, and its patient
    // data stays with an empty creator.
    TQuery(FConnection, "DELETE FROM accounts WHERE id = ?").Bind(account->Id).Run();
    transaction.Commit();
    return true;
}

void TSerixServerStore::BindSession(const QString& clientId, qint32 account, const QString& sessionId,
                                    qint64 nowMs)
{
    TTransaction transaction(FConnection);
    // The client id is the primary key, so an earlier session of this client has to go first. The
    // transaction brings it back if the insert fails. Sessions of the same account under other
    // client ids are left alone.
    TQuery(FConnection, "DELETE FROM sessions WHERE clientid = ?").Bind(clientId).Run();
    TQuery(FConnection, "INSERT INTO sessions (clientid, account, sessionid, lastseen) VALUES (?, ?, ?, ?)")
        .Bind(clientId)
        .Bind(account)
        .Bind(sessionId)
        .Bind(nowMs)
        .Run();
    transaction.Commit();
}

std::optional<qint32> TSerixServerStore::LiveSession(const QString& clientId, qint64 nowMs, qint64 idleMs)
{
    TQuery query(FConnection, "SELECT account, lastseen FROM sessions WHERE clientid = ?");
    query.Bind(clientId).Run();
    if (!query.Next())
        return std::nullopt;
    const qint32 account = query.Value(0).toInt();
    const qint64 lastSeen = query.Value(1).toLongLong();
    // With idleMs 1800000 and lastSeen 10000000, a call at 11800000 is still in time and one at
    // 11800001 is too late. The second test covers a clock set back: down to 8200000 the session
    // holds, below that it ends, so it cannot live on until the clock has caught up.
    if (nowMs - lastSeen > idleMs || nowMs < lastSeen - idleMs) {
        EndSession(clientId);
        return std::nullopt;
    }
    // Each accepted call restarts the idle time, so the limit counts from the last call and not
    // from the log-on.
    TQuery(FConnection, "UPDATE sessions SET lastseen = ? WHERE clientid = ?")
        .Bind(nowMs)
        .Bind(clientId)
        .Run();
    return account;
}

// An unknown client id deletes nothing and is not an error.
void TSerixServerStore::EndSession(const QString& clientId)
{
    TQuery(FConnection, "DELETE FROM sessions WHERE clientid = ?").Bind(clientId).Run();
}

bool TSerixServerStore::PatientOfCentre(qint32 patient, qint32 centre)
{
    // Gives false both for an unknown patient and for one of another centre, so the caller cannot
    // tell them apart.
    TQuery query(FConnection, "SELECT 1 FROM patients WHERE id = ? AND centre = ?");
    query.Bind(patient).Bind(centre).Run();
    return query.Next();
}

bool TSerixServerStore::RecordOfCentre(qint32 record, qint32 centre)
{
    TQuery query(FConnection, "SELECT 1 FROM records WHERE id = ? AND centre = ?");
    query.Bind(record).Bind(centre).Run();
    return query.Next();
}

// A negative Patient in record asks for a new patient. The pair returned holds the record id and
// the patient id, in the order in which document receives them.
std::pair<qint32, qint32>
TSerixServerStore::AddRecord(TSerixStoredRecord record,
                             const std::function<QByteArray(qint32, qint32)>& document)
{
    return WriteRecord(std::nullopt, std::move(record), document);
}

std::pair<qint32, qint32>
TSerixServerStore::ReplaceRecord(qint32 id, TSerixStoredRecord record,
                                 const std::function<QByteArray(qint32, qint32)>& document)
{
    return WriteRecord(id, std::move(record), document);
}

std::pair<qint32, qint32>
TSerixServerStore::WriteRecord(std::optional<qint32> id, TSerixStoredRecord record,
                               const std::function<QByteArray(qint32, qint32)>& document)
{
    // Patient, record, agents, document and upload are written as one unit. The document callback
    // runs inside it, so an exception from there also undoes the new patient and record.
    TTransaction transaction(FConnection);
    // With Patient at -1 and 42 as the next free id, the record is stored under patient 42, and 42
    // goes to document and back to the caller.
    if (record.Patient < 0) {
        TQuery insert(FConnection, "INSERT INTO patients (centre) VALUES (?)");
        insert.Bind(record.Centre).Run();
        record.Patient = insert.LastId();
    }
    qint32 recordId = 0;
    if (id) {
        recordId = *id;
        // The creator is not among the columns set, so a replaced record stays with the account
        // that first saved it, whoever replaces it.
        TQuery(FConnection, "UPDATE records SET patient = ?, firstday = ?, lastday = ?, positivereason = ?,"
                            " negativereason = ?, restdays = ?, readings = ?, readingdays = ?"
                            " WHERE id = ? AND centre = ?")
            .Bind(record.Patient)
            .Bind(record.FirstDay)
            .Bind(record.LastDay)
            .Bind(record.PositiveReason)
            .Bind(record.NegativeReason)
            .Bind(record.RestDays)
            .Bind(record.Readings)
            .Bind(record.ReadingDays)
            .Bind(recordId)
            .Bind(record.Centre)
            .Run();
        // The new list of agents replaces the old one; without this, the names of both would be
        // found by RecordsByAgent.
        TQuery(FConnection, "DELETE FROM recordagents WHERE record = ?").Bind(recordId).Run();
    } else {
        TQuery insert(FConnection,
                      "INSERT INTO records (patient, centre, creator, firstday, lastday, positivereason,"
                      " negativereason, restdays, readings, readingdays, document)"
                      " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        // The document cannot be made before the record has its id, yet its column is NOT NULL, so
        // an empty one holds the place until the UPDATE below.
        insert.Bind(record.Patient)
            .Bind(record.Centre)
            .Bind(record.Creator)
            .Bind(record.FirstDay)
            .Bind(record.LastDay)
            .Bind(record.PositiveReason)
            .Bind(record.NegativeReason)
            .Bind(record.RestDays)
            .Bind(record.Readings)
            .Bind(record.ReadingDays)
            .Bind(QByteArray(""))
            .Run();
        recordId = insert.LastId();
    }
    for (const QString& agent : record.Agents)
        TQuery(FConnection, "INSERT INTO recordagents (record, name) VALUES (?, ?)")
            .Bind(recordId)
            .Bind(agent)
            .Run();
    // Both ids are final here, so the document can carry them.
    TQuery(FConnection, "UPDATE records SET document = ? WHERE id = ?")
        .Bind(document(recordId, record.Patient))
        .Bind(recordId)
        .Run();
    // Replacing a record counts as an upload too, for the account given in record.Creator.
    AddUpload(record.Creator, record.Uploaded);
    transaction.Commit();
    return {recordId, record.Patient};
}

std::optional<QByteArray> TSerixServerStore::RecordDocument(qint32 id, qint32 centre)
{
    TQuery query(FConnection, "SELECT document FROM records WHERE id = ? AND centre = ?");
    query.Bind(id).Bind(centre).Run();
    if (!query.Next())
        return std::nullopt;
    return query.Value(0).toByteArray();
}

std::optional<QByteArray> TSerixServerStore::LatestRecordOfPatient(qint32 patient, qint32 centre)
{
    // The latest is the one with the latest first day, not the one saved last. Of two starting on
    // the same day, the higher id wins.
    TQuery query(FConnection, "SELECT document FROM records WHERE patient = ? AND centre = ?"
                              " ORDER BY firstday DESC, id DESC LIMIT 1");
    query.Bind(patient).Bind(centre).Run();
    if (!query.Next())
        return std::nullopt;
    return query.Value(0).toByteArray();
}

// Takes a query that is bound but not yet run, selecting id, firstday and lastday in this order.
std::vector<TSerixFoundRecord> TSerixServerStore::Found(TQuery& query)
{
    query.Run();
    std::vector<TSerixFoundRecord> found;
    while (query.Next())
        found.push_back({query.Value(0).toInt(), query.Value(1).toDouble(), query.Value(2).toDouble()});
    return found;
}

std::vector<TSerixFoundRecord> TSerixServerStore::RecordsByCreator(qint32 centre, qint32 creator)
{
    TQuery query(FConnection,
                 "SELECT id, firstday, lastday FROM records WHERE centre = ? AND creator = ? ORDER BY id");
    query.Bind(centre).Bind(creator);
    return Found(query);
}

std::vector<TSerixFoundRecord> TSerixServerStore::RecordsWithPositiveReason(qint32 centre, int lowest,
                                                                            int highest)
{
    // BETWEEN includes both ends: 2 and 4 find reasons 2, 3 and 4. If lowest is above highest,
    // nothing is found.
    TQuery query(FConnection, "SELECT id, firstday, lastday FROM records WHERE centre = ?"
                              " AND positivereason BETWEEN ? AND ? ORDER BY id");
    query.Bind(centre).Bind(lowest).Bind(highest);
    return Found(query);
}

std::vector<TSerixFoundRecord> TSerixServerStore::RecordsWithNegativeReason(qint32 centre, int lowest,
                                                                            int highest, int restDays)
{
    // Both conditions must hold: the reason lies within the limits, ends included, and the record
    // has at least restDays rest days.
    TQuery query(FConnection, "SELECT id, firstday, lastday FROM records WHERE centre = ?"
                              " AND negativereason BETWEEN ? AND ? AND restdays >= ? ORDER BY id");
    query.Bind(centre).Bind(lowest).Bind(highest).Bind(restDays);
    return Found(query);
}

std::vector<TSerixFoundRecord> TSerixServerStore::RecordsByAgent(qint32 centre, const QString& text)
{
    // Compared here rather than in SQL, so that case is ignored beyond ASCII as well.
    TQuery query(FConnection, "SELECT records.id, records.firstday, records.lastday, recordagents.name"
                              " FROM records JOIN recordagents ON recordagents.record = records.id"
                              " WHERE records.centre = ? ORDER BY records.id");
    query.Bind(centre).Run();
    std::vector<TSerixFoundRecord> found;
    while (query.Next()) {
        const qint32 id = query.Value(0).toInt();
        // The join gives one row per agent, and the ORDER BY keeps the rows of a record together,
        // so comparing with the last one found is enough to list it once. If record 7 names
        // "Flour" and "Flour dust", the text "flour" adds 7 at the first row and skips the second.
        if ((found.empty() || found.back().Id != id) &&
            query.Value(3).toString().contains(text, Qt::CaseInsensitive))
            found.push_back({id, query.Value(1).toDouble(), query.Value(2).toDouble()});
    }
    return found;
}

// Opens no transaction because WriteRecord and SetPatientData call it inside theirs, so an upload
// is counted only if the save succeeds.
void TSerixServerStore::AddUpload(qint32 account, TDateTime made)
{
    TQuery(FConnection, "INSERT INTO uploads (account, made) VALUES (?, ?)").Bind(account).Bind(made).Run();
}

qint32 TSerixServerStore::AddBackup(qint32 account, TDateTime made, const QString& description,
                                    const QByteArray& content)
{
    // Each call adds a backup, even with the same description. It leaves the uploads table alone,
    // so backups do not show in the upload times given by Users.
    TQuery insert(FConnection,
                  "INSERT INTO backups (account, made, description, content) VALUES (?, ?, ?, ?)");
    insert.Bind(account).Bind(made).Bind(description).Bind(content).Run();
    return insert.LastId();
}

std::vector<TSerixStoredBackup> TSerixServerStore::Backups(qint32 account)
{
    // Newest first, with the higher id first among equal times. The contents are left out so that
    // a list does not load them; BackupContent fetches a single one.
    TQuery query(FConnection, "SELECT id, made, description FROM backups WHERE account = ?"
                              " ORDER BY made DESC, id DESC");
    query.Bind(account).Run();
    std::vector<TSerixStoredBackup> backups;
    while (query.Next())
        backups.push_back({query.Value(0).toInt(), query.Value(1).toDouble(), query.Value(2).toString()});
    return backups;
}

std::optional<QByteArray> TSerixServerStore::BackupContent(qint32 id, qint32 account)
{
    // Backups belong to an account and not to a centre, so a colleague's backup is reported as not
    // found.
    TQuery query(FConnection, "SELECT content FROM backups WHERE id = ? AND account = ?");
    query.Bind(id).Bind(account).Run();
    if (!query.Next())
        return std::nullopt;
    return query.Value(0).toByteArray();
}

qint32 TSerixServerStore::SetPatientData(qint32 patient, qint32 centre, qint32 account, TDateTime made,
                                         const QByteArray& document)
{
    TTransaction transaction(FConnection);
    // As in WriteRecord, a negative id asks for a new patient, whose id is returned.
    if (patient < 0) {
        TQuery insert(FConnection, "INSERT INTO patients (centre) VALUES (?)");
        insert.Bind(centre).Run();
        patient = insert.LastId();
    }
    // The patient is the primary key, so there is one document per patient and a second save
    // overwrites it. The creator stays the account that saved first, and Users goes on counting
    // the details for that account.
    TQuery(FConnection, "INSERT INTO patientdata (patient, creator, document) VALUES (?, ?, ?)"
                        " ON CONFLICT (patient) DO UPDATE SET document = excluded.document")
        .Bind(patient)
        .Bind(account)
        .Bind(document)
        .Run();
    // Counted for the account saving now, which may differ from the creator kept in patientdata.
    AddUpload(account, made);
    transaction.Commit();
    return patient;
}

std::optional<QByteArray> TSerixServerStore::PatientData(qint32 patient, qint32 centre)
{
    // The patientdata table has no centre of its own, so the join takes it from the patient.
    TQuery query(FConnection, "SELECT patientdata.document FROM patientdata JOIN patients"
                              " ON patients.id = patientdata.patient WHERE patient = ? AND centre = ?");
    query.Bind(patient).Bind(centre).Run();
    if (!query.Next())
        return std::nullopt;
    return query.Value(0).toByteArray();
}

std::vector<TSerixUserActivity> TSerixServerStore::Users(qint32 centre)
{
    // Separate subqueries keep the counts apart; joining the tables would multiply them, 3 records
    // and 4 uploads giving 12. They also keep accounts that have saved nothing in the list, with
    // counts of 0.
    TQuery query(FConnection, "SELECT id, name, email,"
                              " (SELECT COUNT(*) FROM records WHERE records.creator = accounts.id),"
                              " (SELECT COUNT(*) FROM patientdata WHERE patientdata.creator = accounts.id),"
                              " (SELECT MIN(made) FROM uploads WHERE uploads.account = accounts.id),"
                              " (SELECT MAX(made) FROM uploads WHERE uploads.account = accounts.id)"
                              " FROM accounts WHERE centre = ? ORDER BY id");
    query.Bind(centre).Run();
    std::vector<TSerixUserActivity> users;
    while (query.Next()) {
        TSerixUserActivity user;
        user.Id = query.Value(0).toInt();
        user.Name = query.Value(1).toString();
        user.Email = query.Value(2).toString();
        user.Records = query.Value(3).toInt();
        user.AnonymousDetails = query.Value(4).toInt();
        // MIN and MAX give NULL for an account without uploads; the field then keeps its initial
        // value, where converting would give 0, which is a valid date.
        if (!query.Value(5).isNull())
            user.FirstUpload = query.Value(5).toDouble();
        if (!query.Value(6).isNull())
            user.LastUpload = query.Value(6).toDouble();
        users.push_back(user);
    }
    return users;
}

std::optional<TSerixAuditRecord> TSerixServerStore::AuditRecord(qint32 id, qint32 centre)
{
    TQuery query(FConnection, "SELECT firstday, lastday, readings, readingdays,"
                              " EXISTS (SELECT 1 FROM recordagents WHERE recordagents.record = records.id)"
                              " FROM records WHERE id = ? AND centre = ?");
    query.Bind(id).Bind(centre).Run();
    if (!query.Next())
        return std::nullopt;
    TSerixAuditRecord record;
    record.Id = id;
    record.FirstDay = query.Value(0).toDouble();
    record.LastDay = query.Value(1).toDouble();
    // Left unset unless both counts are there, so a record that was never counted can be told from
    // one with 0 readings.
    if (!query.Value(2).isNull() && !query.Value(3).isNull())
        record.Readings = std::make_pair(query.Value(2).toInt(), query.Value(3).toInt());
    record.NamesAnAgent = query.Value(4).toBool();
    return record;
}

void TSerixServerStore::SetRecordReadings(qint32 id, int readings, int readingDays)
{
    // Fills in the counts of a record that is already stored, leaving its document and the upload
    // times as they were. AuditRecord returns them from then on.
    TQuery(FConnection, "UPDATE records SET readings = ?, readingdays = ? WHERE id = ?")
        .Bind(readings)
        .Bind(readingDays)
        .Bind(id)
        .Run();
}
