// The records server behind TLS with a certificate of the test's own authority: the client trusts only
// authorities it knows.

#include "serixserverprocess.h"

#include "SXCom.h"
#include "SerixServerChannels.h"
#include "uSerixServerMessages.h"
#include "userixservercallasync.h"
#include "uusermessagestoreinmemory.h"

#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>

#include <gtest/gtest.h>

namespace
{
// openssl makes a self-signed certificate for 127.0.0.1 in the folder; false when it could not.
bool MakeCertificate(const QString& folder)
{
    // The key is written without a passphrase (-nodes), so the server can load it unattended. The
    // address stands in subjectAltName as an IP entry because TLS clients match an address in the
    // URL against that entry.
    QProcess openssl;
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                              "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout",
                              folder + "/key.pem", "-out", folder + "/cert.pem"});
    // The order matters: the exit code means something only once the process has ended.
    // waitForFinished also gives false when openssl could not be started or took longer than 60
    // seconds.
    return openssl.waitForFinished(60000) && openssl.exitCode() == 0;
}

// Logs on twice over the same channel with the same account. Only the channel's TLS configuration
// changes in between, so the different outcomes can come only from the trusted authorities.
TEST(ServerTls, OnlyAKnownAuthorityLetsTheLogOnThrough)
{
    TSerixServerProcess server;
    ASSERT_TRUE(server.Error().isEmpty()) << server.Error().toStdString();
    ASSERT_TRUE(MakeCertificate(server.Folder()));
    // The server is started a second time, now with TLS, because its folder, where the certificate
    // is written, is known only once the object exists. The addresses are read after this start.
    ASSERT_TRUE(server.Start(
        {"--tls-cert", server.Folder() + "/cert.pem", "--tls-key", server.Folder() + "/key.pem"}))
        << server.Error().toStdString();
    ASSERT_TRUE(server.BaseUrl().startsWith("https://127.0.0.1:"));

    TSerixServerHTTPChannel channel;
    channel.SetTargetUrl(server.BinUrl());
    channel.SetTimeOut(10000);
    TSerixServerMessage message{TSerixServerFormat::Binary};
    message.OnReadFromStream = SerixServerPreProcessMessage;
    // Puts a new store into the caller's pointer for each attempt, so the messages checked after
    // an attempt are that attempt's own.
    const auto logOn = [&](std::shared_ptr<TProcessUserMessagesStoreInMemory>& store) {
        store = std::make_shared<TProcessUserMessagesStoreInMemory>(QStringLiteral("log on"));
        TSerixServerAsyncCall run(
            store, &message, &channel,
            std::make_shared<TCallLogin>(server.Options().Email, server.Options().Password, 2),
            std::make_shared<TServiceAuthenticationProxy>());
        run.Execute(nullptr);
        return run.GetSucceeded();
    };

    std::shared_ptr<TProcessUserMessagesStoreInMemory> store;
    EXPECT_FALSE(logOn(store));
    ASSERT_FALSE(store->GetMessages().empty());
    EXPECT_EQ(store->GetMessages()[0]->GetText(), SerixServerCallTexts::NoAnswer());
    // The first attempt must fail before any log-in reaches the server, not by being refused
    // there.
    EXPECT_FALSE(server.Log().contains("login"));

    // Starts from the default configuration and adds to it, so the usual authorities stay known. A
    // self-signed certificate is its own issuer, which is why the server's certificate itself can
    // serve as the authority.
    QSslConfiguration trusted = QSslConfiguration::defaultConfiguration();
    trusted.addCaCertificates(QSslCertificate::fromPath(server.Folder() + "/cert.pem"));
    channel.SetSslConfiguration(trusted);
    EXPECT_TRUE(logOn(store));
    SetCurrentLoginInfo(nullptr);
}
} // namespace
