#pragma once
// The main window's transport to the records server: a binary and a SOAP channel over HTTP with their
// messages, their targets following the server-address option, and the check of every reply before the
// server client's codec reads it.

#include "services/ServerClientServices.h"
#include "sxexceptions.h"

#include <QObject>
#include <QString>

#include <memory>

class ISerixServerHTTPTransport;
class QSslConfiguration;
class QUrl;

// A target the channel refuses: malformed, not https, or http to a host other than this computer.
SX_DECLARE_EXCEPTION(ESerixServerChannelError, Exception)
// A reply that holds a page of HTML (a web server or proxy answered instead of the records server).
// Its message is the page, whole; show it as plain text only (ShownServerReplyText).
SX_DECLARE_EXCEPTION(ESerixServerHTMLReply, Exception)

// Passwords and records travel over the channels: https, or http to a loopback host only.
bool IsSecureServerUrl(const QUrl& url);
// "localhost" in any case, or an IPv4 or IPv6 address of this computer (an IPv4-mapped one too).
bool IsLoopbackHost(const QString& host);

// The read hook of both messages: raises ESerixServerHTMLReply when the reply, in lower case, holds
// "</html>", with the lower-cased text from the first "<html>" (or from the start when there is none)
// to the end of the first "</html>". Otherwise the reply passes unchanged.
void SerixServerPreProcessMessage(const QByteArray& reply);

// At most the first 2,000 characters of a reply's text, as a window shows it.
QString ShownServerReplyText(const QString& text);

class TSerixServerHTTPChannel : public QObject, public ISerixServerChannel
{
    Q_OBJECT
public:
    static constexpr int DefaultTimeOut = 30000;
    // Longer replies are dropped as no response; the wire itself refuses them.
    static constexpr qint64 MaxReplySize = 64 * 1024 * 1024;

    explicit TSerixServerHTTPChannel(QObject* parent = nullptr);
    ~TSerixServerHTTPChannel() override;

    QString GetTargetUrl() const override { return FTargetUrl; }
    // Raises ESerixServerChannelError for a target it refuses and keeps the one it had.
    void SetTargetUrl(const QString& url);
    int GetTimeOut() const { return FTimeOut; }
    void SetTimeOut(int milliseconds) { FTimeOut = milliseconds; }
    // Server certificates are always checked against the system's authorities, and those of the
    // configuration when one is set (a test's own authority).
    bool GetTrustInvalidCA() const { return false; }
    void SetSslConfiguration(const QSslConfiguration& configuration);

    void Dispatch(const QByteArray& request, const QByteArray& contentType, TDone done,
                  TProgress progress = {}, TProgress uploadProgress = {}) override;
    TSerixServerChannelReply Send(const QByteArray& request, const QByteArray& contentType) override;
    bool IsBusy() const override { return FBusy; }
    void Abort() override;

    // A call that needs a log-on: nothing is done, so the call fails and the server client reports it.
    void ROChannelLoginNeeded() {}

private:
    // Made with the first request or certificate configuration.
    ISerixServerHTTPTransport& Transport();

    QString FTargetUrl;
    int FTimeOut = DefaultTimeOut;
    std::unique_ptr<ISerixServerHTTPTransport> FTransport;
    bool FBusy = false;
};

// The binary and the SOAP message. Our wire has one envelope for both targets (no compression, no
// envelopes of the transport), so the format names only the target and the content type.
class TSerixServerMessage : public ISerixServerMessage
{
public:
    using TReadHook = std::function<void(const QByteArray& reply)>;

    explicit TSerixServerMessage(TSerixServerFormat format) : FFormat(format) {}
    TSerixServerFormat GetFormat() const override { return FFormat; }
    void ReadFromStream(const QByteArray& reply) const override;

    TReadHook OnReadFromStream;

private:
    TSerixServerFormat FFormat;
};

// The four transport objects of the main window. The binary channel starts at the local server's
// target; the first configuration replaces it.
class TSerixServerChannels
{
public:
    static QString InitialTarget() { return QStringLiteral("http://127.0.0.1:8099/BIN"); }
    static QString InvalidUrlCaption() { return QStringLiteral("Invalid \"URL of the Serix Server\""); }
    static QString InvalidUrlText()
    {
        return QStringLiteral(
            "Please type in a valid url, click on the link below to see what this should be.");
    }

    TSerixServerChannels();
    TSerixServerChannels(const TSerixServerChannels&) = delete;
    TSerixServerChannels& operator=(const TSerixServerChannels&) = delete;

    // Sets both targets from the address (the binary one as it is, the SOAP one with "SOAP" for its last
    // three characters) and hands the four objects to the service locator. An address that does not end
    // in "/bin" in any case, or that a channel refuses, shows the invalid-URL message; the binary target
    // is then the one it was and the locator keeps what it had. True when configured.
    bool ConfigureServerChannels(const QString& address);
    // From the server-address option.
    bool ConfigureServerChannels();

    TSerixServerHTTPChannel ROChannel;
    TSerixServerMessage ROMessage{TSerixServerFormat::Binary};
    TSerixServerHTTPChannel ROSOAPChannel;
    TSerixServerMessage ROSOAPMessage{TSerixServerFormat::SOAP};
};
