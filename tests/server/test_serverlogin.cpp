/*
 * Drives the log-on calls and the online check through the real call runner, against either a
 * canned HTTP peer or a server process. Each test pairs a channel and message with a call, runs it
 * to its end and then reads the outcome and the stored user messages. The canned peer serves to
 * take the request apart, while the real server shows which answers change the current log-on.
 * That log-on and the program options are shared by the whole process, so the test that changes
 * the log-on clears it at its end.
 */
#include "cannedhttppeer.h"
#include "serixserverprocess.h"
#include "servercallmessages.h"

#include "SXCom.h"
#include "SerixServerChannels.h"
#include "serixsecrets.h"
#include "uSerixServerMessages.h"
#include "userixservercallasync.h"
#include "uusermessagestoreinmemory.h"
#include "vornencryption.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace
{
// The channel and message must outlive the call that runs on them, because RunLogin hands over
// their plain addresses. The format has to suit the URL: Binary by default, SOAP when the target
// is the server's SOAP address.
struct TTransport {
    TSerixServerHTTPChannel Channel;
    TSerixServerMessage Message;
    TTransport(const QString& url, TSerixServerFormat format = TSerixServerFormat::Binary) : Message(format)
    {
        Channel.SetTargetUrl(url);
        Channel.SetTimeOut(5000);
        // Set before a call runs, so that the replies to all calls in these tests pass through the
        // same pre-processing.
        Message.OnReadFromStream = SerixServerPreProcessMessage;
    }
};

// What is left of a call once its runner is gone. The store is shared with the runner, so the
// messages can still be read after RunLogin returns.
struct TRun {
    std::shared_ptr<TProcessUserMessagesStoreInMemory> Store =
        std::make_shared<TProcessUserMessagesStoreInMemory>(QStringLiteral("t"));
    bool Succeeded = false;
};

// Runs the call in place: Execute has finished when GetSucceeded is read on the next line. The
// runner is destroyed on return, before the caller's transport, so its pointers into the transport
// do not dangle.
TRun RunLogin(TTransport& transport, ISerixServerProcessMessagePtr call)
{
    TRun run;
    TSerixServerAsyncCall async(run.Store, &transport.Message, &transport.Channel, std::move(call),
                                std::make_shared<TServiceAuthenticationProxy>());
    async.Execute(nullptr);
    run.Succeeded = async.GetSucceeded();
    return run;
}

// Expected only from the ordinary log-in; a refused test log-in gives the same title with an empty
// text.
const QString WrongLogin = QStringLiteral("The e-mail address or the password is not right.");
} // namespace

TEST(ServerLogin, SendsTheEmailTheEncipheredDigestOfThePasswordAndVersionTwo)
{
    TCannedHttpPeer peer;
    // The reply is a refusal, but this test never looks at the outcome. The peer only has to
    // answer in a form the call can read, so that the request can be examined afterwards.
    tserixlogininfo refused;
    refused.messageforuser = QStringLiteral("no");
    peer.Respond(200, "application/binary",
                 EncodeSerixReply(SerixOperation("servicelogin", "login"),
                                  {TSerixValue::Boolean(false), TSerixValue::Object(refused)}));
    struct TCase {
        QString password;
        QByteArray digest;
    };
    // The first digest is written out in full and so pins the format: 16 pairs of hex digits
    // joined by 15 dashes, 47 characters. The second is computed with LoginPasswordDigest, so that
    // case checks that this digest is what gets enciphered and sent.
    const std::vector<TCase> cases = {
        {QString(), "D4-1D-8C-D9-8F-00-B2-04-E9-80-09-98-EC-F8-42-7E"},
        // Hashed from the UTF-16LE bytes 0x4C 0x00 0x01 0x00 of "Ł" and "A".
        {QStringLiteral("\u0141A"), LoginPasswordDigest(QStringLiteral("\u0141A")).toLatin1()},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.password.toStdString());
        TTransport transport(peer.Url());
        RunLogin(transport, std::make_shared<TCallLoginTest>(QStringLiteral("a@b.example"), c.password, 2));
        const TSerixRequest request = DecodeSerixRequest(peer.LastRequestBody());
        // Compares addresses, not names: the decoder must point at the very object that
        // SerixOperation returns for this pair of names.
        ASSERT_EQ(request.Operation, &SerixOperation("servicelogin", "login"));
        EXPECT_EQ(request.Values.at(0).AsAnsiString(), "a@b.example");
        const std::optional<QByteArray>& binary = request.Values.at(1).AsBinary();
        // Has to be an ASSERT, since the lines below dereference the optional, which is undefined
        // when it is empty.
        ASSERT_TRUE(binary);
        // The digest text has 47 characters, so the enciphered value is 24 bytes longer than what
        // it carries.
        EXPECT_EQ(binary->size(), 71);
        EXPECT_EQ(Decipher(*binary, LoginPassPhrase()), c.digest);
        EXPECT_EQ(request.Values.at(2).AsInteger(), 2);
    }
    // "Ł" does not exist in Latin-1, where a conversion would typically put "?" in its place.
    // Differing digests show that the character was not lost in that way before hashing.
    EXPECT_NE(LoginPasswordDigest(QStringLiteral("\u0141A")), LoginPasswordDigest(QStringLiteral("?A")));
}

// Four cases cross the ordinary and the test log-in with a wrong and a right password. They differ
// in the messages: the test log-in stores none on success and only a title on refusal. They agree
// on the log-on itself, which is replaced on success and gone after a refusal.
TEST(ServerLogin, AgainstTheServerOnlyAnAcceptedLoginLogsOn)
{
    TSerixServerOptions options;
    // The server is started with a greeting of its own, so "Welcome back" in the accepted case
    // must have come from the server's reply.
    options.SettingsLines << QStringLiteral("login-message=Welcome back");
    TSerixServerProcess server(options);
    ASSERT_TRUE(server.Error().isEmpty()) << server.Error().toStdString();
    const QString email = server.Options().Email;
    // Emptied first, so that the check after the loop can pass only if one of the log-ins wrote
    // the address.
    ProgramOptions().SetUserEmail(QString());

    struct TCase {
        const char* name;
        bool test;
        QString password;
        bool succeeded;
        std::vector<TTriple> messages;
        bool loggedOn;
    };
    const std::vector<TCase> cases = {
        {"wrong password",
         false,
         QStringLiteral("wrong"),
         false,
         {{"Could not log in", WrongLogin, ""}},
         false},
        {"right password",
         false,
         server.Options().Password,
         true,
         {{"Log in successfull", "Welcome back", ""}},
         true},
        {"test login, wrong password",
         true,
         QStringLiteral("wrong"),
         false,
         {{"Could not log in", "", ""}},
         false},
        {"test login, right password", true, server.Options().Password, true, {}, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A log-on before each case: a refused one must not leave it in place.
        auto logOn = std::make_unique<tserixlogininfo>();
        logOn->sessionid = QStringLiteral("earlier");
        SetCurrentLoginInfo(std::move(logOn));
        TTransport transport(server.BinUrl());
        ISerixServerProcessMessagePtr call;
        // Kept beside the call because GetReplied is asked of the concrete type after the run. It
        // stays null for an ordinary log-in, which skips that check.
        std::shared_ptr<TCallLoginTest> test;
        if (c.test)
            call = test = std::make_shared<TCallLoginTest>(email, c.password, 2);
        else
            call = std::make_shared<TCallLogin>(email, c.password, 2);
        const TRun run = RunLogin(transport, call);
        EXPECT_EQ(run.Succeeded, c.succeeded);
        EXPECT_EQ(Triples(*run.Store), c.messages);
        // An ASSERT because the session id is read through this pointer next. The id must be
        // filled and differ from "earlier", which proves a new log-on and not the one put in place
        // above.
        ASSERT_EQ(CurrentLoginInfo() != nullptr, c.loggedOn);
        if (c.loggedOn) {
            EXPECT_FALSE(CurrentLoginInfo()->sessionid.isEmpty());
            EXPECT_NE(CurrentLoginInfo()->sessionid, "earlier");
        }
        // Expected for the wrong password too: a refusal is still a reply.
        if (test)
            EXPECT_TRUE(test->GetReplied());
    }
    // The log-on keeps the address typed; the test login does not touch it.
    EXPECT_EQ(ProgramOptions().GetUserEmail(), email);
    // The log-on belongs to the whole process and would otherwise be seen by tests that run later.
    SetCurrentLoginInfo(nullptr);
}

TEST(ServerLogin, OnlineCheckOverSoapGivesTheServersText)
{
    TSerixServerProcess server;
    ASSERT_TRUE(server.Error().isEmpty()) << server.Error().toStdString();
    TTransport transport(server.SoapUrl(), TSerixServerFormat::SOAP);
    const TRun run = RunLogin(transport, std::make_shared<TCallCheckServerOnline>());
    EXPECT_TRUE(run.Succeeded);
    EXPECT_EQ(Triples(*run.Store),
              (std::vector<TTriple>{{"Serix Server Online", "The Serix Server is responding.", ""}}));

    TCannedHttpPeer dead;
    // The address is taken only after the reset, and the check against it is expected to fail with
    // exactly one message.
    dead.Reset();
    TTransport none(dead.Url());
    const TRun failed = RunLogin(none, std::make_shared<TCallCheckServerOnline>());
    EXPECT_FALSE(failed.Succeeded);
    ASSERT_EQ(failed.Store->GetMessages().size(), 1u);
    EXPECT_EQ(failed.Store->GetMessages()[0]->GetTitle(),
              "Could not verify that the Serix Server is working");
}
