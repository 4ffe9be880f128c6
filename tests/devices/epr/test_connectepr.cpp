// The program options' start-up connection on the real module: the test databases, and SQL Server
// through QODBC and FreeTDS at a closed loopback port (no SQL Server runs here).

#include "answering.h"
#include "eprmodulefixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{

const QString EPRFailure = "Cannot connect to the EPR, please check the connection string. ";

// ConnectEPR is given no module, so the fixture registers its own in the IdmEPR slot; that is how
// the checks on module see what the options did. The boxes record the messages that would be
// shown.
class ConnectEPROnModule : public EPRModuleTest
{
protected:
    TAnsweringBoxes boxes;
    std::unique_ptr<TScopedService<IdmEPR>> slot;

    void SetUp() override
    {
        // The base creates the module, so it has to run before the registration.
        EPRModuleTest::SetUp();
        slot = std::make_unique<TScopedService<IdmEPR>>(module);
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the registration goes before the base lets go of the module and
        // its database.
        slot.reset();
        EPRModuleTest::TearDown();
    }
};

TEST_P(ConnectEPROnModule, VersionsAndRootPath)
{
    // Version text, whether the options count as connected, and the boxes shown. "2" is what SetUp
    // stored; "x" is no number, and "3" is beyond what the program accepts.
    const std::tuple<const char*, bool, QStringList> cases[] = {
        {"2", true, {}},
        {"x", false, {"The database does not contain a valid version. Please get Vorn to sort it out."}},
        {"3",
         false,
         {"The database has been changed. Please upgrade to the latest version of Serix to access the EPR."}},
    };
    for (const auto& [version, connected, messages] : cases) {
        SCOPED_TRACE(version);
        // The boxes collect texts over the whole test, so each case starts from an empty list.
        boxes.texts.clear();
        // The module is still open from the case before, so the result depends on ConnectEPR
        // reading the configuration anew.
        db->Exec("UPDATE tblConfiguration SET varvalue = ? WHERE varname = ?", {version, "minversion"});
        TProgramOptions options(nullptr);
        options.SetUse(true);
        options.SetEPRConnectionString(db->GetConnectionString());
        options.SetDemographicConnectionString(db->GetConnectionString());
        options.ConnectEPR();
        EXPECT_EQ(options.GetEPRConnected(), connected);
        EXPECT_EQ(options.GetEPRRootPath(), "/srv/epr files");
        EXPECT_EQ(boxes.texts, messages);
        // A refused version still leaves both databases open and the root path read; only the
        // connected flag and the message differ.
        EXPECT_TRUE(module->cEPR().isOpen());
        EXPECT_TRUE(module->cDemographic().isOpen());
    }
    // The stored option keeps no login.
    EXPECT_FALSE(module->GetEPRConnectionString().contains(TestPassword));
}

SX_EPR_BACKENDS(ConnectEPROnModule);

// A loopback port that nothing listens on.
int ClosedPort()
{
    // Port 0 lets the system pick a free port, getsockname tells which, and closing the socket
    // without a listen leaves nothing to accept a connection. The result is in host byte order,
    // ready for the connection string.
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &size);
    close(s);
    return ntohs(address.sin_port);
}

TEST(EPRSqlServer, AClosedPortGivesFreeTDSsText)
{
    QTemporaryDir folder;
    StartProgramSettings(folder.filePath("settings.ini"));
    ProgramInformation()->WriteString(TdmEPR::LoginKey, TdmEPR::EPRPasswordName, TestPassword);
    const QString connection =
        QStringLiteral("Persist Security Info=True;Initial Catalog=peakflow;Data Source=127.0.0.1,%1")
            .arg(ClosedPort());

    // The module is first opened directly to learn the driver's own text, which the second half
    // then expects inside the options' message box.
    auto module = std::make_shared<TdmEPR>();
    module->SetEPRConnectionString(connection);
    QString driverText;
    try {
        module->OpenEPRDatabase();
        FAIL() << "connected";
    } catch (const EDatabaseError& e) {
        driverText = e.Message();
    }
    EXPECT_TRUE(driverText.contains("Unable to connect") || driverText.contains("FreeTDS"))
        << driverText.toStdString();
    // The password was written to the settings above, so a driver text that echoed the login would
    // show it here.
    EXPECT_FALSE(driverText.contains(TestPassword));
    EXPECT_FALSE(module->cEPR().isOpen());

    TScopedService<IdmEPR> slot(module);
    TAnsweringBoxes boxes;
    TProgramOptions options(nullptr);
    options.SetUse(true);
    options.SetEPRConnectionString(connection);
    options.ConnectEPR();
    EXPECT_FALSE(options.GetEPRConnected());
    // The demographic database, on its designed string, is not reached either.
    ASSERT_EQ(boxes.texts.size(), 2);
    // The same connection string was used both times, so the driver's text can be compared whole
    // after the prefix.
    EXPECT_EQ(boxes.texts[0], EPRFailure + driverText);
    EXPECT_TRUE(boxes.texts[1].startsWith(
        "Cannot connect to the Demographic database, please check the connection string. "));
    for (const QString& text : boxes.texts + boxes.captions)
        EXPECT_FALSE(text.contains(TestPassword));
    // The options give the string back exactly as it was set, with no login added.
    EXPECT_EQ(options.GetEPRConnectionString(), connection);
}

} // namespace
