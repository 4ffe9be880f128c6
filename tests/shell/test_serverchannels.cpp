/*
 * Drives the binary and the SOAP channel of TSerixServerChannels against a canned peer, a real
 * server process and plain sockets. ConfigureServerChannels takes the address of the binary
 * endpoint, derives the SOAP address from it and passes both channels and both messages to the
 * registered locator; an address it refuses ends in a dialog. A reply body goes from a channel to
 * ReadFromStream of its message, which raises on a page of HTML. Dispatch reports through
 * callbacks, while Send returns the reply itself.
 */
#include "answering.h"
#include "cannedhttppeer.h"
#include "recordinglocator.h"
#include "serixserverprocess.h"

#include "HelpPages.h"
#include "SerixServerChannels.h"
#include "personaldetailsfile.h"
#include "serixwire.h"
#include "services/ServiceRegistry.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

namespace
{
const QString Good = QStringLiteral("https://records.example/cgi-bin/serixserver.exe/BIN");
} // namespace

TEST(ServerChannels, StartAtTheLocalServerWithTheReplyCheckOnBothMessages)
{
    TSerixServerChannels channels;
    EXPECT_EQ(channels.ROChannel.GetTargetUrl(), QStringLiteral("http://127.0.0.1:8099/BIN"));
    EXPECT_EQ(channels.ROChannel.GetTimeOut(), 30000);
    EXPECT_EQ(channels.ROSOAPChannel.GetTimeOut(), 30000);
    EXPECT_FALSE(channels.ROChannel.GetTrustInvalidCA());
    EXPECT_EQ(channels.ROMessage.GetFormat(), TSerixServerFormat::Binary);
    EXPECT_EQ(channels.ROSOAPMessage.GetFormat(), TSerixServerFormat::SOAP);
    for (const TSerixServerMessage* message : {&channels.ROMessage, &channels.ROSOAPMessage})
        EXPECT_THROW(message->ReadFromStream("<html><body>Bad gateway</body></html>"), ESerixServerHTMLReply);
}

// The check of an http target's host needs no Qt Network; it agrees with QHostAddress on the hosts a
// URL can hold (QUrl writes an IPv4 host in its dotted form).
TEST(ServerChannels, LoopbackHostsAreThoseQtNetworkCallLoopback)
{
    for (const char* host : {"127.0.0.1",          "127.1",           "0x7f.0.0.1",
                             "2130706433",         "127.255.255.254", "128.0.0.1",
                             "10.0.0.7",           "[::1]",           "[0:0:0:0:0:0:0:1]",
                             "[::ffff:127.0.0.1]", "[::ffff:7f00:1]", "[::ffff:10.0.0.1]",
                             "[::127.0.0.1]",      "[::2]",           "[fe80::1%25lo]",
                             "localhost",          "LocalHost",       "localhost.example",
                             "127.0.0.1.",         "records.example"}) {
        SCOPED_TRACE(host);
        const QUrl url(QStringLiteral("http://%1:8099/BIN").arg(QLatin1String(host)), QUrl::StrictMode);
        ASSERT_TRUE(url.isValid());
        QHostAddress address;
        // QHostAddress parses numeric addresses and looks up no names, so localhost is compared by
        // name first. For records.example setAddress fails and isLoopback is not asked.
        const bool loopback = url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ||
                              (address.setAddress(url.host()) && address.isLoopback());
        EXPECT_EQ(IsSecureServerUrl(url), loopback);
    }
    EXPECT_FALSE(IsLoopbackHost(QStringLiteral("127.0.0.1\u0000.records.example")));
    EXPECT_FALSE(IsLoopbackHost(QString()));
}

TEST(ServerChannels, TargetsFollowTheServerAddress)
{
    struct TCase {
        QString address;
        bool accepted;
        QString soap; // when accepted
    };
    const TCase cases[] = {
        {Good, true, QStringLiteral("https://records.example/cgi-bin/serixserver.exe/SOAP")},
        {QStringLiteral("https://records.example/serixserver.exe/Bin"), true,
         QStringLiteral("https://records.example/serixserver.exe/SOAP")},
        {QStringLiteral("http://127.0.0.1:8123/cgi-bin/serixserver.exe/BIN"), true,
         QStringLiteral("http://127.0.0.1:8123/cgi-bin/serixserver.exe/SOAP")},
        {QStringLiteral("http://localhost:8099/x/bin"), true, QStringLiteral("http://localhost:8099/x/SOAP")},
        {QStringLiteral("http://[::1]:8099/bin"), true, QStringLiteral("http://[::1]:8099/SOAP")},
        {QStringLiteral("https://records.example/cgi-bin/serixserver.exe/bin/"), false, {}},
        {QStringLiteral("https://records.example/cgi-bin/serixserver.exe/BINARY"), false, {}},
        {QStringLiteral("http://records.example/cgi-bin/serixserver.exe/BIN"), false, {}},
        {QStringLiteral("http://10.0.0.7/cgi-bin/serixserver.exe/BIN"), false, {}},
        {QStringLiteral("ftp://127.0.0.1/bin"), false, {}},
        {QStringLiteral("records.example/bin"), false, {}},
        {QStringLiteral("https:///bin"), false, {}},
        {QString(), false, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        // Each case has a new locator, so its count starts afresh, and the scoped slot takes it
        // out of the registry before the next case.
        auto locator = std::make_shared<TRecordingLocator>();
        TScopedService<ISerixServerServiceLocator> slot(locator);
        TAnsweringMessageAndUrl box;
        TSerixServerChannels channels;
        // An earlier configuration that worked.
        ASSERT_TRUE(channels.ConfigureServerChannels(QStringLiteral("https://old.example/BIN")));
        ASSERT_EQ(locator->set, 1);

        EXPECT_EQ(channels.ConfigureServerChannels(c.address), c.accepted);
        if (c.accepted) {
            EXPECT_TRUE(box.texts.isEmpty());
            // The address is kept as typed: a path ending in /Bin is not rewritten to /BIN.
            EXPECT_EQ(channels.ROChannel.GetTargetUrl(), c.address);
            EXPECT_EQ(channels.ROSOAPChannel.GetTargetUrl(), c.soap);
            EXPECT_EQ(locator->set, 2);
            // The locator receives the addresses of members of channels, not copies, so channels
            // has to outlive their use.
            EXPECT_EQ(locator->channel, &channels.ROChannel);
            EXPECT_EQ(locator->message, &channels.ROMessage);
            EXPECT_EQ(locator->soapMessage, &channels.ROSOAPMessage);
            EXPECT_EQ(locator->soapChannel, &channels.ROSOAPChannel);
        } else {
            EXPECT_EQ(box.captions, QStringList{QStringLiteral("Invalid \"URL of the Serix Server\"")});
            EXPECT_EQ(box.texts,
                      QStringList{QStringLiteral("Please type in a valid url, click on the link below "
                                                 "to see what this should be.")});
            EXPECT_EQ(box.links, QStringList{HelpPageLink(4647)});
            EXPECT_EQ(box.cancels, QList<bool>{false});
            // A refused address changes nothing: both targets still come from old.example and the
            // locator is not called a second time.
            EXPECT_EQ(channels.ROChannel.GetTargetUrl(), QStringLiteral("https://old.example/BIN"));
            EXPECT_EQ(channels.ROSOAPChannel.GetTargetUrl(), QStringLiteral("https://old.example/SOAP"));
            EXPECT_EQ(locator->set, 1);
        }
    }
}

TEST(ServerChannels, WithoutALocatorTheTargetsStillChange)
{
    // This test fills no locator slot. The locator is told about the channels but is not needed to
    // set their targets.
    TSerixServerChannels channels;
    EXPECT_TRUE(channels.ConfigureServerChannels(Good));
    EXPECT_EQ(channels.ROChannel.GetTargetUrl(), Good);
}

TEST(ServerChannels, AReplyHoldingAPageOfHtmlRaisesWithThePage)
{
    struct TCase {
        QByteArray reply;
        QString message; // empty: the reply passes
    };
    // The closing tag triggers the error, so a page that is never closed passes. The text is put
    // in lower case and cut after the first closing tag; it begins at the plain opening tag if
    // that comes earlier. The second case thus loses its leading 502 and everything after the
    // first page end. In the third the opening tag comes too late, so the text begins with the
    // reply.
    const TCase cases[] = {
        // The opening tag has attributes, so there is no "<html>": from the start of the reply.
        {"<!DOCTYPE html>\n<HTML lang=\"en\"><body>Proxy Error</body></html>\ntrailer",
         QStringLiteral("<!doctype html>\n<html lang=\"en\"><body>proxy error</body></html>")},
        {"502 <HTML><p>Bad Gateway</p></HTML> and </html> again",
         QStringLiteral("<html><p>bad gateway</p></html>")},
        {"text </html> before <html>", QStringLiteral("text </html>")},
        {"<?xml version=\"1.0\"?><soap:Envelope><soap:Body/></soap:Envelope>", QString()},
        {"<html><body>never closed", QString()},
        {QByteArray(), QString()},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.reply.toStdString());
        if (c.message.isEmpty()) {
            EXPECT_NO_THROW(SerixServerPreProcessMessage(c.reply));
            continue;
        }
        try {
            SerixServerPreProcessMessage(c.reply);
            // ADD_FAILURE notes the missing error and goes on, where FAIL would return and skip
            // the remaining cases.
            ADD_FAILURE() << "no error";
        } catch (const ESerixServerHTMLReply& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
}

TEST(ServerChannels, ShownReplyTextIsCutTo2000Characters)
{
    // The page has 6 + 3000 + 7 = 3013 characters, so the cut keeps the opening tag and 1994 of
    // the x's and drops the closing tag.
    const QString page =
        QStringLiteral("<html>") + QString(3000, QLatin1Char('x')) + QStringLiteral("</html>");
    EXPECT_EQ(ShownServerReplyText(page), page.left(2000));
    EXPECT_EQ(ShownServerReplyText(QStringLiteral("short")), QStringLiteral("short"));
}

TEST(ServerChannels, CallsOfTheWireGoThroughBothChannelsToTheRealServer)
{
    TSerixServerProcess server;
    ASSERT_TRUE(server.Error().isEmpty()) << server.Error().toStdString();
    TSerixServerChannels channels;
    ASSERT_TRUE(channels.ConfigureServerChannels(server.BinUrl()));
    ASSERT_EQ(channels.ROSOAPChannel.GetTargetUrl(), server.SoapUrl());

    const TSerixOperation& responding = SerixOperation("servicelogin", "responding");
    // The same request bytes travel on both routes; the target and the content type are what
    // differ.
    const QByteArray request = EncodeSerixRequest(responding, SerixProgramClientId(), {});
    struct TRoute {
        TSerixServerHTTPChannel* channel;
        TSerixServerMessage* message;
        TSerixFormat format;
    };
    for (const TRoute& route :
         {TRoute{&channels.ROChannel, &channels.ROMessage, TSerixFormat::Bin},
          TRoute{&channels.ROSOAPChannel, &channels.ROSOAPMessage, TSerixFormat::Soap}}) {
        const TSerixServerChannelReply reply =
            route.channel->Send(request, SerixWire::ContentType(route.format));
        ASSERT_TRUE(reply.Answered) << reply.Error.toStdString();
        EXPECT_EQ(reply.Status, 200);
        // This returns quietly for a proper reply; a page of HTML would raise and fail the test
        // before the decoding.
        route.message->ReadFromStream(reply.Body);
        const TSerixValues outs = DecodeSerixReply(responding, reply.Body);
        ASSERT_EQ(outs.size(), 1u);
        EXPECT_FALSE(outs[0].AsAnsiString().isEmpty());
        EXPECT_FALSE(route.channel->IsBusy());
    }

    // A fault is a response too: the server client reads it.
    const TSerixServerChannelReply fault =
        channels.ROChannel.Send("not a message", SerixWire::BinContentType);
    // Answered says that an HTTP response arrived, not that the call succeeded; the status tells
    // those apart.
    EXPECT_TRUE(fault.Answered);
    EXPECT_EQ(fault.Status, SerixWire::FaultStatus);
}

TEST(ServerChannels, NoResponseWhenRefusedOrSilent)
{
    // A port nobody listens on.
    quint16 closedPort = 0;
    {
        // Listening without a port number lets the system choose a free one. The probe closes at
        // the end of the block, so connections to that port are then refused.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        closedPort = probe.serverPort();
    }
    TSerixServerHTTPChannel channel;
    channel.SetTargetUrl(QStringLiteral("http://127.0.0.1:%1/BIN").arg(closedPort));
    TSerixServerChannelReply refused = channel.Send("x", "application/binary");
    EXPECT_FALSE(refused.Answered);
    EXPECT_FALSE(refused.Error.isEmpty());

    // A server that takes the connection and never answers: the time-out ends the call.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    QList<QTcpSocket*> held;
    // The accepted sockets are kept and never written to, so the client stays connected and waits.
    // They are children of the QTcpServer and are deleted with it.
    QObject::connect(&silent, &QTcpServer::newConnection, [&] { held << silent.nextPendingConnection(); });
    channel.SetTargetUrl(QStringLiteral("http://127.0.0.1:%1/BIN").arg(silent.serverPort()));
    channel.SetTimeOut(300);
    const TSerixServerChannelReply timedOut = channel.Send("x", "application/binary");
    EXPECT_FALSE(timedOut.Answered);
    EXPECT_EQ(timedOut.Error, QStringLiteral("The server did not answer within 0.3 seconds"));

    // One request at a time.
    channel.Dispatch("x", "application/binary", [](const TSerixServerChannelReply&) {});
    // No event loop has run since Dispatch, so the request is still open.
    EXPECT_TRUE(channel.IsBusy());
    // A second request raises; it is neither queued nor allowed to replace the first.
    EXPECT_THROW(channel.Dispatch("y", "application/binary", {}), ESerixServerChannelError);
    bool ended = false;
    channel.Abort();
    channel.Dispatch("z", "application/binary",
                     [&](const TSerixServerChannelReply& r) { ended = !r.Answered; });
    // The callback of an aborted request still runs, with Answered false, and does so before Abort
    // returns: no event loop runs between this line and the check of ended.
    channel.Abort();
    EXPECT_TRUE(ended);
}

TEST(ServerChannels, ProgressCountsTheRequestSentAndTheReplyReceived)
{
    TCannedHttpPeer peer;
    const QByteArray body(50000, 'r');
    peer.Respond(200, "application/binary", body);
    TSerixServerHTTPChannel channel;
    channel.SetTargetUrl(peer.Url());
    const QByteArray request(400000, 'q');
    QList<std::pair<qint64, qint64>> sent, received;
    QEventLoop loop;
    TSerixServerChannelReply reply;
    // The callbacks are, in order, the end of the request, the progress of the reply and the
    // progress of the request. The last two have the same signature, so swapping them would still
    // compile.
    channel.Dispatch(
        request, "application/binary",
        [&](const TSerixServerChannelReply& r) {
            reply = r;
            loop.quit();
        },
        [&](qint64 done, qint64 total) {
            received << std::pair{done, total};
        },
        [&](qint64 done, qint64 total) {
            sent << std::pair{done, total};
        });
    // The callbacks run inside this loop, and the one for the end of the request leaves it.
    loop.exec();
    ASSERT_TRUE(reply.Answered);
    EXPECT_EQ(peer.LastRequestBody().size(), request.size());
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_EQ(sent.last(), (std::pair<qint64, qint64>{request.size(), request.size()}));
    // How many reports come is left open; they must carry the full total and never go backwards.
    for (qsizetype i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i].second, request.size());
        if (i > 0)
            EXPECT_GE(sent[i].first, sent[i - 1].first);
    }
    ASSERT_FALSE(received.isEmpty());
    EXPECT_EQ(received.last().first, body.size());
}
