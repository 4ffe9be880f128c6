#include "SerixServerChannels.h"

#include "HelpPages.h"
#include "SXCom.h"
#include "messageandurl.h"
#include "personaldetailsfile.h"
#include "services/ServiceRegistry.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QUrl>

bool IsSecureServerUrl(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    if (url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    QHostAddress address;
    return address.setAddress(url.host()) && address.isLoopback();
}

void SerixServerPreProcessMessage(const QByteArray& reply)
{
    // Letters A to Z only, as the original's lower-casing did.
    const QByteArray text = reply.toLower();
    const qsizetype close = text.indexOf("</html>");
    if (close < 0)
        return;
    const qsizetype end = close + qsizetype(sizeof("</html>") - 1);
    qsizetype start = text.indexOf("<html>");
    if (start < 0 || start > close)
        start = 0;
    throw ESerixServerHTMLReply(QString::fromUtf8(text.mid(start, end - start)));
}

QString ShownServerReplyText(const QString& text)
{
    constexpr qsizetype MaxShown = 2000;
    return text.size() <= MaxShown ? text : text.left(MaxShown);
}

TSerixServerHTTPChannel::TSerixServerHTTPChannel(QObject* parent)
    : QObject(parent), FManager(new QNetworkAccessManager(this))
{
    // No cache, no cookies kept across calls beyond the manager's own, no redirects followed: a
    // redirect is the server's answer.
    FManager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

TSerixServerHTTPChannel::~TSerixServerHTTPChannel()
{
    if (FReply) {
        FReply->disconnect(this);
        FReply->abort();
    }
}

void TSerixServerHTTPChannel::SetSslConfiguration(const QSslConfiguration& configuration)
{
    FSsl = std::make_unique<QSslConfiguration>(configuration);
    // A connection made before keeps the configuration it was made with.
    FManager->clearConnectionCache();
}

void TSerixServerHTTPChannel::SetTargetUrl(const QString& url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty())
        throw ESerixServerChannelError(QStringLiteral("\"%1\" is not a valid address").arg(url));
    if (!IsSecureServerUrl(parsed))
        throw ESerixServerChannelError(
            QStringLiteral("\"%1\" is not a secure address: use https, or http on this computer only")
                .arg(url));
    FTargetUrl = url;
}

void TSerixServerHTTPChannel::Dispatch(const QByteArray& request, const QByteArray& contentType, TDone done,
                                       TProgress progress, TProgress uploadProgress)
{
    if (IsBusy())
        throw ESerixServerChannelError(QStringLiteral("A request to the server is already running"));
    QNetworkRequest http{QUrl(FTargetUrl)};
    http.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    http.setTransferTimeout(FTimeOut);
    if (FSsl)
        http.setSslConfiguration(*FSsl);
    FDone = std::move(done);
    FProgress = std::move(progress);
    FUploadProgress = std::move(uploadProgress);
    FTooLarge = false;
    FReply = FManager->post(http, request);
    // TLS errors are never ignored: the reply then fails as no response.
    connect(FReply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        if (received > MaxReplySize && FReply) {
            FTooLarge = true;
            FReply->abort();
            return;
        }
        if (FProgress)
            FProgress(received, total);
    });
    connect(FReply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64 total) {
        // Qt ends an upload with (0, 0).
        if (FUploadProgress && total > 0)
            FUploadProgress(sent, total);
    });
    connect(FReply, &QNetworkReply::finished, this, &TSerixServerHTTPChannel::Finished);
}

void TSerixServerHTTPChannel::Finished()
{
    QNetworkReply* reply = FReply;
    if (!reply)
        return;
    FReply = nullptr;
    reply->deleteLater();
    TSerixServerChannelReply outcome;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (FTooLarge) {
        outcome.Error = QStringLiteral("The server's reply is longer than %1 bytes").arg(MaxReplySize);
    } else if (status.isValid() && status.toInt() > 0) {
        outcome.Answered = true;
        outcome.Status = status.toInt();
        outcome.ContentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        outcome.Body = reply->readAll();
    } else if (reply->error() == QNetworkReply::OperationCanceledError) {
        outcome.Error = QStringLiteral("The server did not answer within %1 seconds").arg(FTimeOut / 1000.0);
    } else {
        outcome.Error = reply->errorString();
    }
    TDone done = std::move(FDone);
    FDone = nullptr;
    FProgress = nullptr;
    FUploadProgress = nullptr;
    if (done)
        done(outcome);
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
    if (!over)
        loop.exec();
    return result;
}

void TSerixServerHTTPChannel::Abort()
{
    if (FReply)
        FReply->abort();
}

void TSerixServerMessage::ReadFromStream(const QByteArray& reply) const
{
    if (OnReadFromStream)
        OnReadFromStream(reply);
}

TSerixServerChannels::TSerixServerChannels()
{
    ROChannel.SetTargetUrl(InitialTarget());
    ROMessage.OnReadFromStream = SerixServerPreProcessMessage;
    ROSOAPMessage.OnReadFromStream = SerixServerPreProcessMessage;
}

bool TSerixServerChannels::ConfigureServerChannels(const QString& address)
{
    const QString kept = ROChannel.GetTargetUrl();
    try {
        ROChannel.SetTargetUrl(address);
        if (!address.endsWith(QLatin1String("/bin"), Qt::CaseInsensitive))
            throw ESerixServerChannelError(QStringLiteral("The address does not end in /bin"));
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
    if (ISerixServerServiceLocator* locator = GetService<ISerixServerServiceLocator>())
        locator->SetServices(&ROChannel, &ROMessage, &ROSOAPMessage, &ROSOAPChannel);
    return true;
}

bool TSerixServerChannels::ConfigureServerChannels()
{
    return ConfigureServerChannels(ProgramOptions().Getwebserviceurl());
}
