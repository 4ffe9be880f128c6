#pragma once
// The records server's database: centres, accounts, sessions, patients and records, in SQLite or
// PostgreSQL through QtSql. The schema is made on first use and moved forward by numbered migrations; every
// statement takes its values as bound parameters.

#include "SerixConstants.h"
#include "sxdatetime.h"
#include "sxexceptions.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// The database could not be opened, moved to this schema, or did not run a statement.
SX_DECLARE_EXCEPTION(ESerixStoreError, Exception)

struct TSerixAccount {
    qint32 Id = 0;
    QString Email;
    QString Name;
    qint32 Centre = 0;
    QString Roles;
    QByteArray Salt;
    int Iterations = 0;
    QByteArray Hash;
};

// What the server keeps of a record besides its document; the searches read these.
struct TSerixStoredRecord {
    qint32 Patient = 0;
    qint32 Centre = 0;
    qint32 Creator = 0;
    TDateTime FirstDay = 0;
    TDateTime LastDay = 0;
    int PositiveReason = 0;
    int NegativeReason = 0;
    int RestDays = 0;
    QStringList Agents;
    int Readings = 0;
    // Days with at least one reading.
    int ReadingDays = 0;
    // By the server's clock.
    TDateTime Uploaded = 0;
    QByteArray Document;
};

struct TSerixFoundRecord {
    qint32 Id = 0;
    TDateTime FirstDay = 0;
    TDateTime LastDay = 0;
};

struct TSerixStoredBackup {
    qint32 Id = 0;
    TDateTime Made = 0;
    QString Description;
};

struct TSerixUserActivity {
    qint32 Id = 0;
    QString Name;
    QString Email;
    int Records = 0;
    int AnonymousDetails = 0;
    // Of the account's uploads of records and anonymous details; none: 3000-01-01.
    TDateTime FirstUpload = NoDate;
    TDateTime LastUpload = NoDate;
};

// What the audit counts of a record.
struct TSerixAuditRecord {
    qint32 Id = 0;
    TDateTime FirstDay = 0;
    TDateTime LastDay = 0;
    // Readings and days with readings; none for a record kept before they were counted.
    std::optional<std::pair<int, int>> Readings;
    bool NamesAnAgent = false;
};

// Where the records are kept: a SQLite file, or a PostgreSQL database named as
//   postgresql://[USER@][HOST][:PORT]/DATABASE[?host=SOCKET-FOLDER&port=PORT&user=USER]
// (HOST may also be a socket folder written with %2F). A password is never part of it.
struct TSerixDatabaseAddress {
    bool Postgres = false;
    QString File;
    // A name, an address or a socket folder; empty: the driver's default.
    QString Host;
    int Port = -1;
    QString Name;
    QString User;
    // For messages.
    QString Shown() const;
};

bool IsPostgresDatabaseAddress(const QString& text);
// Raises ESerixStoreError for a PostgreSQL address that is not valid or holds a password.
TSerixDatabaseAddress ParseSerixDatabaseAddress(const QString& text);

class TSerixServerStore
{
public:
    // The schema version this program makes and understands.
    static constexpr int SchemaVersion = 2;

    // Opens and migrates the database (a SQLite file is made when missing, readable by its owner only;
    // a PostgreSQL database must exist). A database of a newer schema is refused. The password is
    // PostgreSQL's; without one the driver reads PGPASSWORD.
    explicit TSerixServerStore(const QString& database, const QString& password = QString());
    ~TSerixServerStore();
    TSerixServerStore(const TSerixServerStore&) = delete;
    TSerixServerStore& operator=(const TSerixServerStore&) = delete;

    int GetSchemaVersion();
    // Whether a query runs.
    bool Check();

    // E-mail addresses are kept and looked up in lower case.
    std::optional<TSerixAccount> FindAccount(const QString& email);
    std::optional<TSerixAccount> AccountById(qint32 id);
    bool HasAccounts();
    // The centre is made when it is new. Raises ESerixStoreError for an address already known.
    qint32 AddAccount(const TSerixAccount& account, const QString& centreName);
    bool SetPassword(const QString& email, const QByteArray& salt, int iterations, const QByteArray& hash);
    // Ends the account's sessions; its records stay with the centre. False for an unknown address.
    bool RemoveAccount(const QString& email);

    void BindSession(const QString& clientId, qint32 account, const QString& sessionId, qint64 nowMs);
    // The account of a session seen within idleMs, which is renewed; a stale one is ended.
    std::optional<qint32> LiveSession(const QString& clientId, qint64 nowMs, qint64 idleMs);
    void EndSession(const QString& clientId);

    bool PatientOfCentre(qint32 patient, qint32 centre);
    bool RecordOfCentre(qint32 record, qint32 centre);
    // Adds a record, and first a patient for it when patient is below 0; returns the record's and the
    // patient's ids. One transaction.
    std::pair<qint32, qint32> AddRecord(TSerixStoredRecord record,
                                        const std::function<QByteArray(qint32, qint32)>& document);
    // Replaces a record kept; its creator stays.
    std::pair<qint32, qint32> ReplaceRecord(qint32 id, TSerixStoredRecord record,
                                            const std::function<QByteArray(qint32, qint32)>& document);
    std::optional<QByteArray> RecordDocument(qint32 id, qint32 centre);
    // The record of the patient with the latest first day (of equal ones, the highest id).
    std::optional<QByteArray> LatestRecordOfPatient(qint32 patient, qint32 centre);

    std::vector<TSerixFoundRecord> RecordsByCreator(qint32 centre, qint32 creator);
    std::vector<TSerixFoundRecord> RecordsWithPositiveReason(qint32 centre, int lowest, int highest);
    std::vector<TSerixFoundRecord> RecordsWithNegativeReason(qint32 centre, int lowest, int highest,
                                                             int restDays);
    // Agent names holding the text, case ignored.
    std::vector<TSerixFoundRecord> RecordsByAgent(qint32 centre, const QString& text);

    // Backups are the account's alone; they are kept as received.
    qint32 AddBackup(qint32 account, TDateTime made, const QString& description, const QByteArray& content);
    // Newest first.
    std::vector<TSerixStoredBackup> Backups(qint32 account);
    std::optional<QByteArray> BackupContent(qint32 id, qint32 account);

    // Keeps the document of a patient of the centre, first making the patient when patient is below 0;
    // returns the patient's id. One transaction.
    qint32 SetPatientData(qint32 patient, qint32 centre, qint32 account, TDateTime made,
                          const QByteArray& document);
    // Nothing when the patient is not the centre's or has no document.
    std::optional<QByteArray> PatientData(qint32 patient, qint32 centre);

    // The centre's accounts by id.
    std::vector<TSerixUserActivity> Users(qint32 centre);
    // Nothing when the record is not the centre's.
    std::optional<TSerixAuditRecord> AuditRecord(qint32 id, qint32 centre);
    void SetRecordReadings(qint32 id, int readings, int readingDays);

private:
    class TQuery;
    void Migrate();
    qint32 CentreId(const QString& name);
    std::vector<TSerixFoundRecord> Found(TQuery& query);
    void AddUpload(qint32 account, TDateTime made);
    std::pair<qint32, qint32> WriteRecord(std::optional<qint32> id, TSerixStoredRecord record,
                                          const std::function<QByteArray(qint32, qint32)>& document);

    QString FConnection;
    bool FPostgres = false;
};
