// The SQL the EPR module speaks without a server: connection strings, the drivers they pick, the
// procedure contract and the backends' dialect rows.

#include "eprsql.h"
#include "sxdataset.h"

#include <gtest/gtest.h>

namespace
{

// The parsed result is compared whole, so an extra, missing or altered attribute fails the case.
TEST(EPRConnectionString, Parsing)
{
    // Spaces around names and values are trimmed, and an empty piece or one without an equals sign
    // ("junk") is dropped, so the second text yields two attributes. A value in single or double
    // quotes may hold a semicolon, and its own quote character is written twice: "a;b""c" in
    // double quotes becomes a;b"c. An empty text gives no attributes and no error.
    const std::pair<const char*, TConnectionAttributes> cases[] = {
        {"Persist Security Info=True;Initial Catalog=peakflow;Data Source=srv",
         {{"Persist Security Info", "True"}, {"Initial Catalog", "peakflow"}, {"Data Source", "srv"}}},
        {" Data Source = srv,1433 ; ;junk;Initial Catalog=x;",
         {{"Data Source", "srv,1433"}, {"Initial Catalog", "x"}}},
        {"Password=\"a;b\"\"c\";User ID='o''k'", {{"Password", "a;b\"c"}, {"User ID", "o'k"}}},
        {"", {}},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(ParseConnectionString(text), expected) << text;
    // Lookup ignores case, so an attribute stored as "initial catalog" is found under "Initial
    // Catalog".
    EXPECT_EQ(ConnectionAttribute(ParseConnectionString("initial catalog=pf"), "Initial Catalog"), "pf");
}

// For SQL Server the complete ODBC string travels in DatabaseName, which Qt's QODBC driver accepts
// in place of a data source name. The text is compared exactly, so the order of the attributes
// counts as well as their values.
TEST(EPRConnectionString, SqlServerOdbcString)
{
    struct Case {
        const char* connection;
        const char* user;
        const char* password;
        const char* odbc;
    };
    const Case cases[] = {
        {"Persist Security Info=True;Initial Catalog=peakflow;Data Source=eprserver", "sa", "lanternix",
         "DRIVER={FreeTDS};SERVER=eprserver;DATABASE=peakflow;TDS_Version=7.4;ClientCharset=UTF-8;"
         "UID={sa};PWD={lanternix};"},
        {"Provider=SQLOLEDB.1;Data Source=10.1.2.3,1500;Initial Catalog=Demographics;Encryption=require", "u",
         "p",
         "DRIVER={FreeTDS};SERVER=10.1.2.3;PORT=1500;DATABASE=Demographics;TDS_Version=7.4;ClientCharset=UTF-"
         "8;"
         "Encryption=require;UID={u};PWD={p};"},
        // A login in the stored string is not used; the settings' login may hold any character.
        {"Data Source=h;User ID=old;Password=old", "o;ne", "p}w;x=1",
         "DRIVER={FreeTDS};SERVER=h;TDS_Version=7.4;ClientCharset=UTF-8;UID={o;ne};PWD={p}}w;x=1};"},
        // An attribute value that would end the attribute is braced.
        {"Data Source=h;App=a;b=c", "u", "p",
         "DRIVER={FreeTDS};SERVER=h;TDS_Version=7.4;ClientCharset=UTF-8;App=a;b=c;UID={u};PWD={p};"},
        {"Data Source=h;App=\"x;DATABASE=master\"", "u", "p",
         "DRIVER={FreeTDS};SERVER=h;TDS_Version=7.4;ClientCharset=UTF-8;App={x;DATABASE=master};UID={u};PWD={"
         "p};"},
    };
    for (const Case& c : cases) {
        const TDriverConnection d = DriverConnectionFor(c.connection, c.user, c.password);
        EXPECT_EQ(d.Backend, TEPRBackend::SqlServer);
        EXPECT_EQ(d.Driver, "QODBC");
        EXPECT_EQ(d.DatabaseName, c.odbc) << c.connection;
        // The login is already in UID and PWD, so the separate fields stay empty.
        EXPECT_TRUE(d.UserName.isEmpty() && d.Password.isEmpty());
    }
}

TEST(EPRConnectionString, ProviderPicksTheDriver)
{
    // PostgreSQL gets separate fields instead of one string. The part before the comma is the
    // host, which may be a socket directory, and the part after it is the port as a number.
    TDriverConnection pg = DriverConnectionFor(
        "Provider=PostgreSQL;Data Source=/tmp/sock,5433;Initial Catalog=pf", "user", "secret");
    EXPECT_EQ(pg.Backend, TEPRBackend::PostgreSQL);
    EXPECT_EQ(pg.Driver, "QPSQL");
    EXPECT_EQ(pg.HostName, "/tmp/sock");
    EXPECT_EQ(pg.Port, 5433);
    EXPECT_EQ(pg.DatabaseName, "pf");
    EXPECT_EQ(pg.UserName, "user");
    EXPECT_EQ(pg.Password, "secret");

    // For SQLite the Data Source is the database file itself, so it lands in DatabaseName.
    TDriverConnection lite = DriverConnectionFor("Provider=sqlite;Data Source=/data/epr.db", "u", "p");
    EXPECT_EQ(lite.Backend, TEPRBackend::SQLite);
    EXPECT_EQ(lite.Driver, "QSQLITE");
    EXPECT_EQ(lite.DatabaseName, "/data/epr.db");

    // An unknown provider is an error and does not fall back to SQL Server, which is chosen when
    // no provider is named at all.
    EXPECT_THROW(DriverConnectionFor("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=x.mdb", "u", "p"),
                 EDatabaseError);
    // The text after the comma must be a number; "h,port" throws.
    EXPECT_THROW(DriverConnectionFor("Provider=PostgreSQL;Data Source=h,port", "u", "p"), EDatabaseError);
}

// A call has one placeholder for each parameter in the contract, so adding or removing a parameter
// changes the text. Component and procedure names need not match: spFullDemographic calls
// pr_GetPatient.
TEST(EPRProcedures, CallTextsFromTheContract)
{
    const std::pair<const char*, const char*> cases[] = {
        {"spFullDemographic", "{call pr_GetPatient(?)}"},
        {"spGetPidCheck", "{call pf_GetPidCheck(?)}"},
        {"spgetJobs", "{call pf_getPatientJobs(?)}"},
        {"spgetChecks", "{call pf_getRecordCheckData(?)}"},
        {"spSetCombinedPic", "{call pf_setCombinedPic(?, ?, ?)}"},
        {"spAddOpinion", "{call pf_AddOpinion(?, ?, ?, ?, ?)}"},
        {"spUpdatePeakFlowRecord", "{call pf_upatePeakFlowRecord(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                   "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                   "?, ?, ?, ?, ?, ?, ?, ?)}"},
    };
    for (const auto& [component, call] : cases)
        EXPECT_EQ(ProcedureCallText(ProcedureContract(component)), call) << component;
    // An unknown component name throws, so a mistyped one fails before any call text is built.
    EXPECT_THROW(ProcedureContract("spNoSuch"), EDatabaseError);
}

// The question marks in a call carry no names, so values are matched by position and the declared
// order is part of the contract.
TEST(EPRProcedures, ParametersInDeclaredOrder)
{
    // Flattens a contract to one line such as "@pid QString(12), @anyerrors uchar", so that order,
    // type and size are checked in a single comparison. A size of zero is left out, and only
    // InputOutput parameters get a mark.
    auto signature = [](const char* component) {
        QStringList parts;
        for (const TProcedureParameter& p : ProcedureContract(component).Parameters) {
            QString part = p.Name + u' ' + QMetaType(p.Type).name();
            if (p.Size)
                part += u'(' + QString::number(p.Size) + u')';
            if (p.Direction == TParameterDirection::InputOutput)
                part += QStringLiteral(" inout");
            parts << part;
        }
        return parts.join(", ");
    };
    const std::pair<const char*, const char*> cases[] = {
        {"spFullDemographic", "@Patient_ID QString(15)"},
        {"spgetAgents", "@pid QString(50)"},
        {"spGetTreatments", "@recordid int"},
        {"spSetCombinedPic", "@pid QString(12), @anyerrors uchar, @combinedpic QString(50)"},
        {"spAddAgent", "@recordid int, @agentid int, @confirmedid int"},
        {"spAddJob", "@recordid int, @jobid int, @exposedid int"},
        {"spAddDevSet", "@recordid int, @setid int"},
        {"spAddTreatment", "@recordid int, @treatmentid int"},
        {"spAddOpinion", "@recordid int, @opinion QString(1000), @score QString(250), @username QString(50), "
                         "@opiniondate QDateTime"},
        {"spAddError",
         "@recordid int, @error QString(250), @errordate QDateTime, @deleteonsave uchar, @combined uchar"},
    };
    for (const auto& [component, expected] : cases)
        EXPECT_EQ(signature(component), expected) << component;

    // The main row: the add procedure declares every parameter, the update one leaves six out.
    const QString add = signature("spAddPeakFlowRecord");
    EXPECT_TRUE(
        add.startsWith("@pid QString(12), @firstname QString(50), @surname QString(50), @race int, "
                       "@height double, @visittype int, @relativepath QString(50), @filename QString(50), "
                       "@ifilename int, @usernamemodified QString(50), @plotted int, @plotdate QDateTime, "
                       "@copyinnotes int, @stored int, @quality int"))
        << add.toStdString();
    // The add procedure has @recordid as inout, while the update procedure below takes it as plain
    // input.
    EXPECT_TRUE(add.endsWith("@datasheetpic QString(50), @recordid int inout, @nonhospitalrecord short"))
        << add.toStdString();
    // Forty here less the six missing from the update contract gives 34, the number of question
    // marks expected in its call text above.
    EXPECT_EQ(ProcedureContract("spAddPeakFlowRecord").Parameters.size(), 40);
    const QString update = signature("spUpdatePeakFlowRecord");
    // The added space makes the search match a complete parameter name, not the start of a longer
    // one.
    for (const char* absent : {"@filename", "@ifilename", "@plotted", "@plotdate", "@copyinnotes", "@stored"})
        EXPECT_FALSE(update.contains(QString(absent) + u' ')) << absent;
    // With @filename and @ifilename gone, @usernamemodified must follow @relativepath directly,
    // which shows that the rest kept its order.
    EXPECT_TRUE(update.contains("@visittype int, @relativepath QString(50), @usernamemodified QString(50)"));
    EXPECT_TRUE(update.endsWith("@recordid int, @nonhospitalrecord short"));
}

// SQL Server returns the new id through an OUTPUT clause, which has to stand before VALUES, while
// PostgreSQL and SQLite put RETURNING at the end. Each column gets one placeholder, as the
// two-column SQLite row shows.
TEST(EPRDialect, InsertReturningIdAndContains)
{
    EXPECT_EQ(InsertReturningIdText(TEPRBackend::SqlServer, "tblRace", {"name"}, "id"),
              "INSERT INTO tblRace (name) OUTPUT INSERTED.id VALUES (?)");
    EXPECT_EQ(InsertReturningIdText(TEPRBackend::PostgreSQL, "tblRace", {"name"}, "id"),
              "INSERT INTO tblRace (name) VALUES (?) RETURNING id");
    EXPECT_EQ(InsertReturningIdText(TEPRBackend::SQLite, "tblMain", {"pid", "plotted"}, "recordid"),
              "INSERT INTO tblMain (pid, plotted) VALUES (?, ?) RETURNING recordid");

    // The condition lowers the column and ContainsPattern lowers the search text, so the two must
    // be used together for a match that ignores case. The C++ literal '\\' is a single backslash
    // in the SQL.
    EXPECT_EQ(ContainsCondition("m.pid"), "LOWER(m.pid) LIKE ? ESCAPE '\\'");
    // Percent, underscore, opening bracket and the backslash itself are escaped so that they match
    // literally: "50%" becomes %50\%%, where only the outer percent signs are wildcards. The
    // bracket matters because it opens a character set in SQL Server's LIKE.
    const std::pair<const char*, const char*> patterns[] = {{"Smith", "%smith%"},
                                                            {"50%", "%50\\%%"},
                                                            {"a_b", "%a\\_b%"},
                                                            {"[x]", "%\\[x]%"},
                                                            {"c:\\d", "%c:\\\\d%"}};
    for (const auto& [text, pattern] : patterns)
        EXPECT_EQ(ContainsPattern(text), pattern) << text;
}

} // namespace
