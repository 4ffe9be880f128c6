/*
 * Decides which server addresses may be used, sends requests to them and checks the replies for
 * HTML. A channel accepts a target in SetTargetUrl, and Dispatch passes the request to a transport
 * made on first use; Send is Dispatch with a local event loop around it. TSerixServerChannels owns
 * a binary and a SOAP channel with their messages, and gives them to the service locator only once
 * both targets have been accepted.
 */
#include "SerixServerChannels.h"

#include "HelpPages.h"
#include "SXCom.h"
#include "messageandurl.h"
#include "personaldetailsfile.h"
#include "services/ServiceRegistry.h"

#include "SerixServerHTTPTransport.h"

#include <QEventLoop>
#include <QUrl>

#include <arpa/inet.h>

bool IsSecureServerUrl(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    return IsLoopbackHost(url.host());
}

bool IsLoopbackHost(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    // Characters outside Latin-1 turn into question marks, which inet_pton rejects. An embedded
    // NUL must be refused here, because inet_pton would stop at it and judge only the part in
    // front.
    const QByteArray text = host.toLatin1();
    if (text.contains('\0'))
        return false;
    in_addr v4{};
    if (inet_pton(AF_INET, text.constData(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, text.constData(), &v6) == 1)
        return IN6_IS_ADDR_LOOPBACK(&v6) || (IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127);
    return false;
}

void SerixServerPreProcessMessage(const QByteArray& reply)
{
    // Letters A to Z only, as the original's lower-casing did.
    const QByteArray text = reply.toLower();
    const qsizetype close = text.indexOf("</html>");
    if (close < 0)
        return;
    // One is taken off because sizeof counts the terminating NUL, leaving 7. For "x<html>a</html>"
    // start is 1, close is 8 and end is 15, so 14 characters are raised.
    const qsizetype end = close + qsizetype(sizeof("</html>") - 1);
    qsizetype start = text.indexOf("<html>");
    // The search is for the bare tag, so an opening tag with attributes is not found and the text
    // is taken from the start, as it is when the tag appears only after the closing one.
    if (start < 0 || start > close)
        start = 0;
    throw ESerixServerHTMLReply(QString::fromUtf8(text.mid(start, end - start)));
}

QString ShownServerReplyText(const QString& text)
{
    constexpr qsizetype MaxShown = 2000;
    return text.size() <= MaxShown ? text : text.left(MaxShown);
}

TSerixServerHTTPChannel::TSerixServerHTTPChannel(QObject* parent) : QObject(parent) {}

TSerixServerHTTPChannel::~TSerixServerHTTPChannel() = default;

ISerixServerHTTPTransport& TSerixServerHTTPChannel::Transport()
{
    if (!FTransport)
        FTransport = NewSerixServerHTTPTransport();
    return *FTransport;
}

void TSerixServerHTTPChannel::SetSslConfiguration(const QSslConfiguration& configuration)
{
    Transport().SetSslConfiguration(configuration);
}

void TSerixServerHTTPChannel::SetTargetUrl(const QString& url)
{
    // Strict mode rejects a malformed address that the tolerant mode would try to repair.
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty())
        throw ESerixServerChannelError(QStringLiteral("\"%1\" is not a valid address").arg(url));
    if (!IsSecureServerUrl(parsed))
        throw ESerixServerChannelError(
            QStringLiteral("\"%1\" is not a secure address: use https, or http on this computer only")
                .arg(url));
    // Assigned only after both checks, which is what leaves the former target in place on a
    // refusal.
    FTargetUrl = url;
}

void TSerixServerHTTPChannel::Dispatch(const QByteArray& request, const QByteArray& contentType, TDone done,
                                       TProgress progress, TProgress uploadProgress)
{
    // The transport keeps the callbacks of a single request, so a second one must be refused
    // before it can replace them.
    if (IsBusy())
        throw ESerixServerChannelError(QStringLiteral("A request to the server is already running"));
    // Fetched before the busy flag is set: if making the transport raises, the channel is not left
    // busy for good.
    ISerixServerHTTPTransport& transport = Transport();
    FBusy = true;
    transport.Post(
        FTargetUrl, request, contentType, FTimeOut, MaxReplySize,
        [this, done = std::move(done)](const TSerixServerChannelReply& reply) {
            // Cleared before the callback, so that the callback can dispatch the next request on
            // this channel.
            FBusy = false;
            if (done)
                done(reply);
        },
        std::move(progress), std::move(uploadProgress));
}

TSerixServerChannelReply TSerixServerHTTPChannel::Send(const QByteArray& request,
                                                       const QByteArray& contentType)
{
    TSerixServerChannelReply result;
    bool over = false;
    QEventLoop loop;
    Dispatch(request, contentType, [&](const TSerixServerChannelReply& reply) {
        result = reply;
        over = true;
        loop.quit();
    });
    // If the callback has already run, its quit came before the loop started and had no effect;
    // entering the loop then would wait for an answer already received.
    if (!over)
        loop.exec();
    return result;
}

void TSerixServerHTTPChannel::Abort()
{
    // Without a transport no request was ever sent, so none is made just to abort it.
    if (FTransport)
        FTransport->Abort();
}

void TSerixServerMessage::ReadFromStream(const QByteArray& reply) const
{
    if (OnReadFromStream)
        OnReadFromStream(reply);
}

TSerixServerChannels::TSerixServerChannels()
{
    // Only the binary channel gets a target here. Its plain http address passes the check because
    // the host is loopback; the SOAP channel has no target until the first successful
    // configuration.
    ROChannel.SetTargetUrl(InitialTarget());
    ROMessage.OnReadFromStream = SerixServerPreProcessMessage;
    ROSOAPMessage.OnReadFromStream = SerixServerPreProcessMessage;
}

bool TSerixServerChannels::ConfigureServerChannels(const QString& address)
{
    const QString kept = ROChannel.GetTargetUrl();
    try {
        // The binary target changes before the ending is tested, so a well-formed address with the
        // wrong ending has already replaced it and the handler must put the kept one back.
        ROChannel.SetTargetUrl(address);
        if (!address.endsWith(QLatin1String("/bin"), Qt::CaseInsensitive))
            throw ESerixServerChannelError(QStringLiteral("The address does not end in /bin"));
        // Cutting three characters removes "bin" in whatever case and keeps the slash, so an
        // address ending in /bin becomes one ending in /SOAP.
        ROSOAPChannel.SetTargetUrl(address.left(address.size() - 3) + QStringLiteral("SOAP"));
    } catch (const Exception&) {
        ShowMessageAndUrl(InvalidUrlCaption(), InvalidUrlText(), HelpPageLink(HelpPages::ServerAddress),
                          false);
        try {
            ROChannel.SetTargetUrl(kept);
        } catch (const Exception&) {
        }
        return false;
    }
    // The locator receives pointers to members of this object. When no locator is registered the
    // targets are still set and the result is still true.
    if (ISerixServerServiceLocator* locator = GetService<ISerixServerServiceLocator>())
        locator->SetServices(&ROChannel, &ROMessage, &ROSOAPMessage, &ROSOAPChannel);
    return true;
}

bool TSerixServerChannels::ConfigureServerChannels()
{
    return ConfigureServerChannels(ProgramOptions().Getwebserviceurl());
}
