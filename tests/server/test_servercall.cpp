/*
 * Runs the client's server calls against a real server process and against a peer that plays back
 * fixed HTTP replies, checking which messages reach the user and which follow-up steps run.
 * TGetRecordCall is the request under test and logs its steps, TTransport holds the channel and
 * message it travels over, and Reply builds the bytes for the peer. TSerixServerAsyncCall joins
 * these in the large table of outcomes. Other tests drive the proxies directly, where a request is
 * invoked, events are pumped until the answer is in, and only then is it retrieved.
 */
#include "cannedhttppeer.h"
#include "serixrawclient.h"
#include "serixserverprocess.h"
#include "servercallmessages.h"

#include "SerixServerChannels.h"
#include "personaldetailsfile.h"
#include "uSerixServerMessages.h"
#include "uSerixServerServiceLocator.h"
#include "userixservercallasync.h"
#include "uusermessagestoreinmemory.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include "sxmessagebox.h"
#include <gtest/gtest.h>

namespace
{
// getspirometryrecord of a record id, recording which of the failure and clean-up steps ran.
class TGetRecordCall : public TSerixServerProcessMessage
{
public:
    // The "result false" case sends the same number by hand to learn the server's refusal, so the
    // two must stay equal.
    qint32 RecordId = 999;
    // The defaults describe a call that goes well; a case changes just the switch it is about.
    bool SendResult = true;
    bool SendRaises = false;
    bool AfterSuccessResult = true;
    bool AfterSuccessRaises = false;
    // Steps are added in the order they run. Sending and reading are not logged, so an empty list
    // means that the call ended before any follow-up step.
    QStringList Ran;

    // Ends in one of three ways: it raises, it refuses, or it starts the request. A refusal has to
    // give its own message, since the "send refuses" case expects that one and no general failure
    // text beside it.
    bool SendRequest(IProcessUserMessage& processor, TSerixAsyncProxy& proxy) override
    {
        if (SendRaises)
            throw Exception(QStringLiteral("cannot write"));
        if (!SendResult) {
            processor.ProcessMessage(QStringLiteral("Own"), QStringLiteral("refused"), QString());
            return false;
        }
        // The cast to a reference raises if the proxy belongs to another service, so a wrong
        // pairing cannot go unnoticed.
        dynamic_cast<Tserviceserix_AsyncProxy&>(proxy).Invoke_getspirometryrecord(RecordId);
        return true;
    }
    // Passes on the server's own result flag. False therefore means that a reply was read but the
    // server refused, while an unreadable reply leaves by an exception.
    bool ReadReply(TSerixAsyncProxy& proxy) override
    {
        return dynamic_cast<Tserviceserix_AsyncProxy&>(proxy).Retrieve_getspirometryrecord(FSxf,
                                                                                           FMessageForUser);
    }
    bool AfterSuccess(IProcessUserMessage&) override
    {
        // Logged before the possible raise, so the step shows in the list even when it fails.
        Ran << QStringLiteral("AfterSuccess");
        if (AfterSuccessRaises)
            throw Exception(QStringLiteral("load failed"));
        return AfterSuccessResult;
    }
    void AfterFailure(IProcessUserMessage&) override { Ran << QStringLiteral("AfterFailure"); }
    // Calls the base version as well, because the override would otherwise keep it from running.
    void FreeResults() override
    {
        TSerixServerProcessMessage::FreeResults();
        FSxf.reset();
        Ran << QStringLiteral("FreeResults");
    }
    // The two links differ so that a test can tell whether an error was reported while sending or
    // while reading the reply.
    QString GetSendErrorHelpUrl() override { return QStringLiteral("send-help"); }
    QString GetReplyErrorHelpUrl() override { return QStringLiteral("reply-help"); }
    QString GetFailureTitle() override { return QStringLiteral("Failed"); }
    QString GetSuccessTitle() override { return QStringLiteral("Done"); }

    // Filled by ReadReply and emptied by FreeResults, so the bytes are there for AfterSuccess in
    // between.
    std::optional<QByteArray> FSxf;
};

// Fails before there is a proxy to send with, so neither the failure step nor the clean-up is
// expected to run.
class TRaisingFactory : public ISerixServerCreateProxy
{
public:
    void CreateProxy(ISerixServerMessage*, ISerixServerChannel*, TSerixAsyncProxyPtr&) override
    {
        throw Exception(QStringLiteral("no proxy today"));
    }
};

// Builds a reply in the order in which the operation's values are read: result, document, message.
// The document is a mere filler; the cases vary the result and the message.
QByteArray Reply(bool result, const QString& text, const QString& url = QString())
{
    tserixsays says;
    says.text = text;
    says.url = url;
    return EncodeSerixReply(
        SerixOperation("serviceserix", "getspirometryrecord"),
        {TSerixValue::Boolean(result), TSerixValue::Binary(QByteArray("<x/>")), TSerixValue::Object(says)});
}

// Calls are given pointers to these two members, so the transport has to outlive each call that
// uses it.
struct TTransport {
    TSerixServerHTTPChannel Channel;
    TSerixServerMessage Message{TSerixServerFormat::Binary};
    explicit TTransport(const QString& url)
    {
        Channel.SetTargetUrl(url);
        // Two seconds keep the case with the silent peer short.
        Channel.SetTimeOut(2000);
        Message.OnReadFromStream = SerixServerPreProcessMessage;
    }
};
} // namespace

// Two rows, "result false" and "garbage", have no messages in the table because their texts are
// known only at run time. The loop treats them separately, by name, so renaming a row means
// changing the loop too.
TEST(ServerCall, EveryOutcomeGivesItsMessagesAndSteps)
{
    TSerixServerProcess server;
    ASSERT_TRUE(server.Error().isEmpty()) << server.Error().toStdString();
    TCannedHttpPeer peer;
    quint16 deadPort;
    {
        // Port 0 lets the system pick a free port. The block's end closes the listener, so
        // connecting to that port is then refused.
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost, 0);
        deadPort = closed.serverPort();
    }
    const QString deadUrl = QStringLiteral("http://127.0.0.1:%1/BIN").arg(deadPort);

    // The refusal the real server gives for a record it does not have, to this program's client id.
    TSerixRawClient raw(server.Port(), server.BasePath(), SerixProgramClientId());
    // Filled by the setup of "result false" and read after its call has run.
    TSerixValues refusal;
    const QString html = QStringLiteral("<HTML lang=\"en\"><body>Proxy says no</body></html>");
    const QString noAnswerLink = HelpPageLink(4458);
    const QString sessionLink = HelpPageLink(4460);

    struct TCase {
        const char* name;
        // May be left empty, as may tune; the loop tests both before calling them.
        std::function<void()> setUp; // before the call
        // A function, so that the address is fetched only after setUp has prepared the peer.
        std::function<QString()> url;
        std::function<void(TGetRecordCall&)> tune;
        std::vector<TTriple> messages;
        // Empty where no request went out: the failure step and the clean-up belong to calls that
        // were sent.
        QStringList ran;
        bool succeeded;
        // True only where the call succeeded and the server's text was not empty. A success
        // without a text gives no message at all.
        bool shown;
        bool factoryRaises = false;
    };
    const QString serverText = QStringLiteral("Record 12 was saved by you_2 last week");
    std::vector<TCase> cases = {
        {"factory raises",
         {},
         [&] { return server.BinUrl(); },
         {},
         {{"Failed", "Unexpected Error: no proxy today", "send-help"}},
         {},
         false,
         false,
         true},
        {"send raises",
         {},
         [&] { return server.BinUrl(); },
         [](TGetRecordCall& c) { c.SendRaises = true; },
         {{"Failed", "Unexpected Error: cannot write", "send-help"}},
         {},
         false,
         false},
        {"send refuses",
         {},
         [&] { return server.BinUrl(); },
         [](TGetRecordCall& c) { c.SendResult = false; },
         {{"Own", "refused", ""}},
         {},
         false,
         false},
        {"refused connection",
         {},
         [&] { return deadUrl; },
         {},
         {{"Failed", SerixServerCallTexts::NoAnswer(), noAnswerLink}},
         {"AfterFailure", "FreeResults"},
         false,
         false},
        {"reset",
         [&] { peer.Reset(); },
         [&] { return peer.Url(); },
         {},
         {{"Failed", SerixServerCallTexts::NoAnswer(), noAnswerLink}},
         {"AfterFailure", "FreeResults"},
         false,
         false},
        {"slow reply times out",
         [&] { peer.Silent(); },
         [&] { return peer.Url(); },
         {},
         {{"Failed", SerixServerCallTexts::NoAnswer(), noAnswerLink}},
         {"AfterFailure", "FreeResults"},
         false,
         false},
        {"session not found",
         {},
         [&] { return server.BinUrl(); },
         {},
         {{"Failed", SerixServerCallTexts::SessionNotFound(), sessionLink}},
         {"AfterFailure", "FreeResults"},
         false,
         false},
        {"result false",
         [&] {
             // This log-on uses the program's own client id, so the tested call gets past the
             // session check and reaches the record lookup. "session not found" must therefore
             // stay ahead of this row.
             raw.Login(server.Options().Email, server.Options().Password);
             refusal = raw.Serix("getspirometryrecord", {TSerixValue::Integer(999)});
         },
         [&] { return server.BinUrl(); },
         {},
         {},
         {"AfterFailure", "FreeResults"},
         false,
         false},
        {"html page",
         [&] { peer.Respond(502, "text/html", html.toUtf8()); },
         [&] { return peer.Url(); },
         {},
         {{"Failed", SerixServerCallTexts::Intercepted() + "\r\n\r\n" + html.toLower(), ""}},
         {"AfterFailure", "FreeResults"},
         false,
         false},
        {"garbage",
         [&] { peer.Respond(200, "application/binary", "\x01\x02 not a message"); },
         [&] { return peer.Url(); },
         {},
         {},
         {"AfterFailure", "FreeResults"},
         false,
         false},
        {"not authenticated",
         [&] {
             // A fault is raised as an exception while the reply is read. Its text gets the prefix
             // "Unexpected Error: " and the link for reply errors, unlike a plain refusal, which
             // shows the server's text as it stands.
             peer.Respond(500, "text/xml",
                          EncodeSerixFault(QStringLiteral("enotauthenticated"), "Log in first"));
         },
         [&] { return peer.Url(); },
         {},
         {{"Failed", "Unexpected Error: Log in first", "reply-help"}},
         {"AfterFailure", "FreeResults"},
         false,
         false},
        {"result false without a text",
         [&] { peer.Respond(200, "application/binary", Reply(false, "")); },
         [&] { return peer.Url(); },
         {},
         {{"Failed", "", ""}},
         {"AfterFailure", "FreeResults"},
         false,
         false},
        {"after success refuses",
         [&] { peer.Respond(200, "application/binary", Reply(true, serverText)); },
         [&] { return peer.Url(); },
         [](TGetRecordCall& c) { c.AfterSuccessResult = false; },
         {},
         {"AfterSuccess", "FreeResults"},
         false,
         false},
        {"success with a server text",
         [&] { peer.Respond(200, "application/binary", Reply(true, serverText, "u")); },
         [&] { return peer.Url(); },
         {},
         {{"Done", serverText, "u"}},
         {"AfterSuccess", "FreeResults"},
         true,
         true},
        {"success without a text",
         [&] { peer.Respond(200, "application/binary", Reply(true, "")); },
         [&] { return peer.Url(); },
         {},
         {},
         {"AfterSuccess", "FreeResults"},
         true,
         false},
    };
    for (TCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.setUp)
            c.setUp();
        // Each case gets a new channel, so a timeout or a reset in one row cannot affect the next.
        TTransport transport(c.url());
        auto call = std::make_shared<TGetRecordCall>();
        if (c.tune)
            c.tune(*call);
        auto store = std::make_shared<TProcessUserMessagesStoreInMemory>(QStringLiteral("t"));
        // The two factories have different types, so one branch is converted explicitly to give
        // the conditional a common type.
        ISerixServerCreateProxyPtr factory =
            c.factoryRaises ? ISerixServerCreateProxyPtr(std::make_shared<TRaisingFactory>())
                            : std::make_shared<TServiceSerixProxy>();
        TSerixServerAsyncCall run(store, &transport.Message, &transport.Channel, call, factory);
        // Returns when the call has ended, so the checks below need no waiting.
        run.Execute(nullptr);
        std::vector<TTriple> expected = c.messages;
        if (QLatin1String(c.name) == QLatin1String("result false")) {
            // The message is the third value of the reply, the same place Reply gives it. An
            // omitted object is null and is caught by the assertion below.
            const tserixsays* says =
                refusal.at(2).AsObject() ? static_cast<const tserixsays*>(refusal.at(2).AsObject()) : nullptr;
            ASSERT_TRUE(says);
            ASSERT_FALSE(says->text.isEmpty());
            // The expected text comes from the server itself, so a change of its wording does not
            // break this row.
            expected = {{"Failed", says->text, says->url}};
        }
        if (QLatin1String(c.name) == QLatin1String("garbage")) {
            // The decoder's wording is left open; only the prefix, the link and the single message
            // are fixed.
            ASSERT_EQ(store->GetMessages().size(), 1u);
            EXPECT_TRUE(store->GetMessages()[0]->GetText().startsWith("Unexpected Error: "));
            EXPECT_EQ(store->GetMessages()[0]->GetLink(), "reply-help");
        } else {
            EXPECT_EQ(Triples(*store), expected);
        }
        EXPECT_EQ(call->Ran, c.ran);
        EXPECT_EQ(run.GetSucceeded(), c.succeeded);
        EXPECT_EQ(run.GetServerMessageShown(), c.shown);
        // Every outcome must release the channel, or the next request over it would be turned away
        // as busy.
        EXPECT_FALSE(transport.Channel.IsBusy());
    }
}

// An exception from AfterSuccess goes to a message box and not to the message store. The call then
// counts as failed, yet AfterFailure does not run, while the results are still freed.
TEST(ServerCall, FreeResultsRunsWhenAfterSuccessRaisesAndTheCallbackRunsOnce)
{
    TCannedHttpPeer peer;
    peer.Respond(200, "application/binary", Reply(true, ""));
    TTransport transport(peer.Url());
    auto call = std::make_shared<TGetRecordCall>();
    call->AfterSuccessRaises = true;
    auto store = std::make_shared<TProcessUserMessagesStoreInMemory>(QStringLiteral("t"));
    QStringList shown;
    // Replaces the real message box, which would wait for a user, and collects the texts instead.
    TMessageBoxPresenter previous =
        SetMessageBoxPresenter([&](const QString&, const QString& text, unsigned flags) {
            shown << text;
            return DefaultAnswer(flags);
        });
    TSerixServerAsyncCall run(store, &transport.Message, &transport.Channel, call,
                              std::make_shared<TServiceSerixProxy>());
    run.Execute(nullptr);
    // Put back before the test ends, because the replacement refers to the local list.
    SetMessageBoxPresenter(previous);
    EXPECT_EQ(call->Ran, (QStringList{"AfterSuccess", "FreeResults"}));
    EXPECT_EQ(shown, QStringList{"load failed"});
    EXPECT_FALSE(run.GetSucceeded());
    EXPECT_TRUE(store->GetMessages().empty());
    // The failure comes after the reply was read and must not cause the request to be sent again.
    EXPECT_EQ(peer.Requests(), 1);
}

TEST(ServerCall, AsyncProxyRefusesASecondRequestAndAMismatchedRetrieve)
{
    TSerixServerProcess server;
    ASSERT_TRUE(server.Error().isEmpty()) << server.Error().toStdString();
    TTransport transport(server.BinUrl());
    auto proxy = Coservicelogin_Async(&transport.Message, &transport.Channel);
    EXPECT_EQ(proxy->GetServiceName(), "servicelogin");
    proxy->Invoke_login(server.Options().Email, TSerixRawClient::LoginPassword(server.Options().Password), 2);
    // The answer can arrive only when events are processed, so the proxy is sure to be busy here
    // and the second request must be refused.
    EXPECT_TRUE(proxy->GetBusy());
    try {
        proxy->Invoke_login(QString(), QByteArray(), 2);
        ADD_FAILURE() << "no busy error";
    } catch (const EROChannelBusy& e) {
        EXPECT_EQ(e.Message(), "There's already an async request to login in progress.");
    }
    // Retrieving before the answer is in raises. The parameter is a non-const reference that a
    // temporary cannot bind to; dereferencing the outer pointer gives an object that lasts until
    // the statement ends.
    EXPECT_THROW(proxy->Retrieve_login(*std::make_unique<std::unique_ptr<tserixlogininfo>>()), EROAsyncError);
    QElapsedTimer timer;
    timer.start();
    // The reply comes in through the event loop, so a plain sleep would never see it. The timer
    // stops the wait after ten seconds.
    while (!proxy->GetAnswerReceived() && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(proxy->GetAnswerReceived());
    try {
        // The answer has arrived, so only the name is wrong now. The refused retrieval must leave
        // the answer in place, since Retrieve_login takes it below.
        proxy->Retrieve_responding();
        ADD_FAILURE() << "no mismatch error";
    } catch (const EROAsyncError& e) {
        EXPECT_EQ(e.Message(), "Call to Retrieve_responding does not match previous call to Invoke_login.");
    }
    auto info = std::make_unique<tserixlogininfo>();
    std::unique_ptr<tserixlogininfo> logininfo = std::move(info);
    EXPECT_TRUE(proxy->Retrieve_login(logininfo));
    ASSERT_TRUE(logininfo);
    EXPECT_FALSE(logininfo->sessionid.isEmpty());
}

// In this operation the message comes before the data, the other way round from
// getspirometryrecord, so the order of the values matters here.
TEST(ServerCall, AuditReplyIsReadResultMessageThenDataAndOmittedObjectsStayEmpty)
{
    TCannedHttpPeer peer;
    tserixsays says;
    says.text = QStringLiteral("two records");
    const TSerixOperation& audit = SerixOperation("serviceserix", "getAuditData");
    TTransport transport(peer.Url());
    struct TCase {
        TSerixValues outs;
        bool hasSays;
        std::optional<QByteArray> data;
    };
    // The second row leaves out both the message and the data, which is not the same as sending
    // empty ones.
    const TCase cases[] = {
        {{TSerixValue::Boolean(true), TSerixValue::Object(says), TSerixValue::Binary(QByteArray("<audit/>"))},
         true,
         QByteArray("<audit/>")},
        {{TSerixValue::Boolean(true), TSerixValue::Object(std::unique_ptr<TSerixComplex>()),
          TSerixValue::Binary(std::nullopt)},
         false,
         std::nullopt},
    };
    for (const TCase& c : cases) {
        peer.Respond(200, "application/binary", EncodeSerixReply(audit, c.outs));
        // A new proxy on the same transport for each row, which works only if the previous request
        // has released the channel.
        auto serix = Coserviceserix_Async(&transport.Message, &transport.Channel);
        integers none;
        serix->Invoke_getAuditData(none, none);
        QElapsedTimer timer;
        timer.start();
        while (serix->GetBusy() && timer.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Both variables start with contents, so the second row proves that an omitted value
        // clears what was there and does not merely leave it.
        std::unique_ptr<tserixsays> got = std::make_unique<tserixsays>();
        std::optional<QByteArray> data = QByteArray("stale");
        EXPECT_TRUE(serix->Retrieve_getAuditData(got, data));
        EXPECT_EQ(bool(got), c.hasSays);
        if (got)
            EXPECT_EQ(got->text, says.text);
        EXPECT_EQ(data, c.data);
        // The empty id lists went as empty arrays.
        const TSerixRequest sent = DecodeSerixRequest(peer.LastRequestBody());
        // Asserted first, since the lines below index into the values.
        ASSERT_EQ(sent.Values.size(), 2u);
        ASSERT_TRUE(sent.Values[0].AsObject());
        EXPECT_EQ(static_cast<const integers*>(sent.Values[0].AsObject())->Count(), 0);
    }
}

TEST(ServerCall, LocatorHandsOutThePairOfAFormat)
{
    std::shared_ptr<TSerixServerServiceLocator> locator = TSerixServerServiceLocator::NewInstance();
    // Asking again gives the same object, so services set through one pointer are seen through the
    // other.
    EXPECT_EQ(locator, TSerixServerServiceLocator::NewInstance());
    TSerixServerChannels channels;
    // Mind the order: the first pair is channel then message, the second is message then channel.
    // The locator gets addresses of a local object, which are good only within this test.
    locator->SetServices(&channels.ROChannel, &channels.ROMessage, &channels.ROSOAPMessage,
                         &channels.ROSOAPChannel);
    // The format's name is matched without regard to case, as "soap" here and "Bin" below show.
    EXPECT_EQ(locator->GetMessageForFormat("soap"), &channels.ROSOAPMessage);
    EXPECT_EQ(locator->GetChannelForFormat("Bin"), &channels.ROChannel);
    try {
        locator->GetChannelForFormat("XML");
        ADD_FAILURE() << "no format error";
    } catch (const ESerixServerFormatError& e) {
        EXPECT_EQ(e.Message(), "XML is not a valid message format, use \"BIN\" or \"SOAP\"");
    }
}

// Proxies can be created by name only between Register and Unregister, so the order of the steps
// is part of the test.
TEST(ServerCall, RegistrationInOrderAndTheSyncProxyOnAWorkerThread)
{
    Tserix_Intf unit;
    unit.Register();
    // The whole list is compared in order, so a new type or proxy has to be added here at its
    // place.
    EXPECT_EQ(SerixRegisteredNames(),
              (QStringList{"tserixlogininfo", "tserixsays", "tserixopenfile",
                           "tserixpersonaldetailsfilebackup", "tserixuseractivity", "tserixopenfiles",
                           "tserixpersonaldetailsfilebackups", "tserixuseractivities", "integers",
                           "enotauthenticated", "Tservicelogin_Proxy", "Tserviceserix_Proxy"}));
    TSerixServerProcess server;
    ASSERT_TRUE(server.Error().isEmpty()) << server.Error().toStdString();
    QString answer;
    QString error;
    // The transport is built inside the thread that uses it, because Qt's network objects belong
    // to the thread that creates them.
    std::unique_ptr<QThread> worker(QThread::create([&] {
        // An exception that left the thread's function would end the program, so its text is
        // carried out in a variable.
        try {
            TTransport transport(server.BinUrl());
            // Found by the interface id with an empty service name; the second creation below does
            // the reverse, so both ways of looking up are tried.
            std::unique_ptr<TSerixSyncProxy> proxy =
                CreateSerixSyncProxy(QString(), QString::fromLatin1(servicelogin().SyncInterfaceId),
                                     &transport.Message, &transport.Channel);
            answer = dynamic_cast<Tservicelogin_Proxy&>(*proxy).responding();
            CreateSerixSyncProxy("serviceserix", QString(), &transport.Message, &transport.Channel);
        } catch (const Exception& e) {
            error = e.Message();
        }
    }));
    worker->start();
    // The thread must have finished before its two results are read; the wait is also why they
    // need no lock.
    ASSERT_TRUE(worker->wait(20000));
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_FALSE(answer.isEmpty());
    unit.Unregister();
    EXPECT_TRUE(SerixRegisteredNames().isEmpty());
    TSerixServerChannels channels;
    // The same name worked above, so the exception shows that unregistering took it away.
    EXPECT_THROW(CreateSerixSyncProxy("serviceserix", QString(), &channels.ROMessage, &channels.ROChannel),
                 Exception);
}

TEST(ServerCall, SupressingProcessorSwallowsEverythingNested)
{
    TProcessMessageSupress quiet;
    quiet.ProcessMessage("a", "b", "c");
    // The child must be of the silent kind too, or messages given to a nested processor would come
    // through.
    IProcessUserMessageNestablePtr child = quiet.CreateChild("x");
    EXPECT_NE(dynamic_cast<TProcessMessageSupress*>(child.get()), nullptr);
    EXPECT_EQ(quiet.GetChildCount(), 1);
}
