/*
 * Supplies the wire tests with their expected values and with access to the stored files. Short
 * builder functions wrap plain values as TSerixValue, and Cases() and Faults() use them to list
 * what each message holds. Values are matched to parameters by position, so each list has to
 * follow the declared order of its operation. The same tables serve encoding and decoding, so a
 * changed value also needs its file written again.
 */
#pragma once
// The golden messages of tests/fixtures/wire: the values each request and reply fixture carries.

#include "serixwire.h"

#include <QDir>
#include <QFile>

namespace WireFixtures
{

inline const QUuid ClientId{QStringLiteral("{6f9619ff-8b86-d011-b42d-00c04fc964ff}")};

inline TSerixValue I(qint32 v)
{
    return TSerixValue::Integer(v);
}
inline TSerixValue B(bool v)
{
    return TSerixValue::Boolean(v);
}
inline TSerixValue S(const QString& v)
{
    return TSerixValue::AnsiString(v);
}
inline TSerixValue Bytes(const QByteArray& v)
{
    return TSerixValue::Binary(v);
}
// An absent Binary, which differs from Bytes(QByteArray()), a present one of length zero.
inline TSerixValue NoBinary()
{
    return TSerixValue::Binary(std::nullopt);
}
// An absent object; Says() without arguments is a present one whose two texts are empty.
inline TSerixValue Nothing()
{
    return TSerixValue::Object(nullptr);
}
inline TSerixValue Says(const QString& text = {}, const QString& url = {})
{
    tserixsays says;
    says.text = text;
    says.url = url;
    return TSerixValue::Object(says);
}
// The minutes are called n because m is already the month.
inline TDateTime At(int y, int m, int d, int h = 0, int n = 0, int s = 0, int ms = 0)
{
    return EncodeDateTime(y, m, d, h, n, s, ms);
}
inline tserixopenfile OpenFile(qint32 id, TDateTime start, TDateTime end)
{
    tserixopenfile f;
    f.recordid = id;
    f.startdate = start;
    f.enddate = end;
    return f;
}
// An empty list gives an array without items, which is still an object on the wire.
inline TSerixValue OpenFiles(std::initializer_list<tserixopenfile> files)
{
    tserixopenfiles array;
    for (const tserixopenfile& f : files)
        array.Add(f);
    return TSerixValue::Object(array);
}
inline TSerixValue Integers(std::initializer_list<qint32> values)
{
    integers array;
    for (qint32 v : values)
        array.Add(v);
    return TSerixValue::Object(array);
}
// Bytes 0..n-1 as a stand-in for an enciphered payload.
inline QByteArray Ramp(int n)
{
    QByteArray r;
    // The cast keeps the low eight bits: the first bytes are 11, 48 and 85, and at i = 7 the sum
    // 270 becomes 14. The content is the same on each run, and a shorter result is the start of a
    // longer one.
    for (int i = 0; i < n; ++i)
        r += static_cast<char>(i * 37 + 11);
    return r;
}

struct TCase {
    const char* Service;
    const char* Operation;
    // In the order of the operation's in parameters; Outs likewise starts with Result where there
    // is one.
    TSerixValues Ins;
    TSerixValues Outs; // empty for the one-way operations

    // Looks the operation up by both names on each call and throws when the contract lacks the
    // pair, so a misspelt row shows at once.
    const TSerixOperation& Op() const
    {
        return SerixOperation(QLatin1String(Service), QLatin1String(Operation));
    }
    QString Name() const { return Op().ElementName(); }
};

// Builds the whole list anew on each call. Tests take the first entry as login and the entry at
// index 4 as saveserialspirometryrecord, so new cases belong after those.
inline std::vector<TCase> Cases()
{
    const QByteArray record = "<?xml version=\"1.0\"?>\n<serialspirometryrecords/>\n";
    tserixlogininfo login;
    login.sessionid = QStringLiteral("8d3f61a2c4e94b0d");
    login.userid = QStringLiteral("17");
    login.roles = QStringLiteral("clinician");
    // The line break holds a carriage return, which survives XML parsing only when it is escaped.
    login.messageforuser = QStringLiteral("Welcome back.\r\nThe server is up until 22:00.");
    login.urlforuser = QStringLiteral("https://serix.example/news?a=1&b=2");

    tserixpersonaldetailsfilebackups backups;
    tserixpersonaldetailsfilebackup backup;
    backup.backupid = 3;
    backup.backupdate = At(2009, 3, 21, 14, 5, 0, 250);
    backup.backupdescription = QStringLiteral("weekly");
    backups.Add(backup);
    // The same variable fills the second item, so a field not set again here would keep the value
    // of the first.
    backup.backupid = 4;
    // Day zero of TDateTime, so a zero date has to be written as a date and not treated as
    // missing.
    backup.backupdate = At(1899, 12, 30);
    backup.backupdescription = QString();
    backups.Add(backup);

    tserixuseractivities users;
    tserixuseractivity user;
    user.username = QStringLiteral("Anne O'Neil");
    user.userid = 17;
    user.useremail = QStringLiteral("anne@clinic.example");
    user.numspirometryrecords = 12;
    user.numauditrecords = 3;
    user.dateoffirstrecord = At(2020, 2, 29, 8);
    user.dateoflastrecord = At(3000, 1, 1);
    users.Add(user);

    // Shared by three searches. The dates reach from day zero to the year 3000, and one ends at
    // the last millisecond of its day, which rounding would push into the next.
    const TSerixValue searchFound =
        OpenFiles({OpenFile(101, At(2024, 1, 10), At(2024, 2, 6, 23, 59, 59, 999)),
                   OpenFile(102, At(1899, 12, 30), At(3000, 1, 1))});

    // The rows also cover the edges: a negative id, the largest 32-bit Integer, empty arrays, a
    // missing Binary and a missing list beside a false Result, and texts with markup characters.
    return {
        {"servicelogin",
         "login",
         {S("anne.o'neil@clinic.example"), Bytes(Ramp(71)), I(2)},
         {B(true), TSerixValue::Object(login)}},
        {"servicelogin", "logout", {}, {}},
        {"servicelogin", "responding", {}, {S("The Serix Server is responding.")}},
        {"servicelogin", "checkdatabase", {}, {B(true)}},
        {"serviceserix", "saveserialspirometryrecord", {Bytes(Ramp(40))}, {B(true), Says(), I(101), I(57)}},
        {"serviceserix", "searchbycurrentuser", {}, {B(true), searchFound, Says()}},
        {"serviceserix", "getspirometryrecord", {I(12345)}, {B(true), Bytes(record), Says()}},
        {"serviceserix",
         "getpatientslastspirometryrecord",
         {I(57)},
         {B(false), NoBinary(), Says(QStringLiteral("This patient has no records."))}},
        {"serviceserix",
         "backupPersonalDetailsFile",
         {S(QStringLiteral("weekly <copy> & \"Zo\u00eb \u20ac\"")), Bytes(Ramp(30))},
         {B(true), Says()}},
        {"serviceserix", "restorePersonalDetailsFile", {I(3)}, {B(true), Bytes(Ramp(30)), Says()}},
        {"serviceserix",
         "listPersonalDetailsFileBackupsForUser",
         {},
         {B(true), TSerixValue::Object(backups), Says()}},
        {"serviceserix", "getPatientData", {I(57)}, {B(true), Bytes("<anonymousdetails/>"), Says()}},
        {"serviceserix", "setPatientData", {I(-1), Bytes(Ramp(25))}, {B(true), Says(), I(57)}},
        {"serviceserix", "getusers", {}, {B(true), TSerixValue::Object(users), Says()}},
        {"serviceserix", "searchbyuser", {I(17)}, {B(true), OpenFiles({}), Says()}},
        {"serviceserix", "searchbynegativegoldstandard", {I(2)}, {B(true), searchFound, Says()}},
        {"serviceserix",
         "searchbypositivegoldstandard",
         {},
         {B(false), Nothing(),
          Says(QStringLiteral("The search failed."), QStringLiteral("https://serix.example/help_4459"))}},
        {"serviceserix",
         "searchbyagent",
         {S(QStringLiteral("flour </html>"))},
         {B(true), searchFound, Says()}},
        {"serviceserix", "quit", {}, {}},
        {"serviceserix",
         "getAuditData",
         {Integers({1, 2, 2147483647}), Integers({})},
         {B(true), Says(), Bytes("<audit><category name=\"Record Details\"/></audit>")}},
    };
}

struct TFault {
    const char* File;
    // Left empty for a fault without a special class, which the decoder reports as a general
    // server fault.
    QString Class;
    QString Message;
};

inline std::vector<TFault> Faults()
{
    return {
        {"fault.enotauthenticated.xml", SerixWire::NotAuthenticatedClass, QStringLiteral("Not logged in.")},
        {"fault.sessionnotfound.xml", SerixWire::SessionNotFoundClass, QStringLiteral("Session not found.")},
        {"fault.xml", QString(), QStringLiteral("The database is <down> & \"busy\".")},
    };
}

inline QString Path(const QString& name)
{
    return QStringLiteral(SX_FIXTURES_DIR "/wire/") + name;
}

inline QByteArray Read(const QString& name)
{
    QFile file(Path(name));
    // A missing file gives a readable text instead of an exception, so a failed comparison shows
    // which fixture is absent.
    if (!file.open(QIODevice::ReadOnly))
        return "(missing " + name.toUtf8() + ")";
    return file.readAll();
}

// SX_WRITE_WIRE_FIXTURES=1 writes the fixtures instead of comparing them (only for a deliberate change of
// the wire).
inline bool Writing()
{
    // Being set is enough: a value of 0 or an empty one also switches to writing.
    return qEnvironmentVariableIsSet("SX_WRITE_WIRE_FIXTURES");
}

inline void Write(const QString& name, const QByteArray& bytes)
{
    QDir().mkpath(QStringLiteral(SX_FIXTURES_DIR "/wire"));
    QFile file(Path(name));
    // Truncating keeps the tail of a longer old message out of the file. Text mode is not used, so
    // line ends are stored exactly as encoded.
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
}

} // namespace WireFixtures
