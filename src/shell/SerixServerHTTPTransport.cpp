/*
 * Carries one HTTP POST at a time on a QNetworkAccessManager. Post stores the callbacks and limits
 * in members and connects the reply's signals; completion, time-out, an oversized reply and Abort
 * all end in Finished, which sorts out the result and calls the done callback. FReply is set only
 * while a request runs. Post does not check for a running request, so the caller must wait for the
 * callback before posting again.
 */
#include "SerixServerHTTPTransport.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslConfiguration>
#include <QUrl>

namespace
{
class TQtHTTPTransport final : public QObject, public ISerixServerHTTPTransport
{
public:
    TQtHTTPTransport() : FManager(new QNetworkAccessManager(this))
    {
        // No cache, no cookies kept across calls beyond the manager's own, no redirects followed: a
        // redirect is the server's answer.
        FManager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    }

    ~TQtHTTPTransport() override
    {
        if (FReply) {
            // Disconnecting comes first because abort emits finished, which would otherwise run
            // Finished and the caller's callback on an object being destroyed.
            FReply->disconnect(this);
            FReply->abort();
        }
    }

    void SetSslConfiguration(const QSslConfiguration& configuration) override
    {
        FSsl = std::make_unique<QSslConfiguration>(configuration);
        // A connection made before keeps the configuration it was made with.
        FManager->clearConnectionCache();
    }

    void Post(const QString& url, const QByteArray& request, const QByteArray& contentType, int timeOut,
              qint64 maxReplySize, TDone done, TProgress progress, TProgress uploadProgress) override
    {
        QNetworkRequest http{QUrl(url)};
        http.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
        // This limits the time without any data moving, not the whole request, so a slow reply
        // that keeps arriving is not cut off.
        http.setTransferTimeout(timeOut);
        if (FSsl)
            http.setSslConfiguration(*FSsl);
        FTimeOut = timeOut;
        FMaxReplySize = maxReplySize;
        FDone = std::move(done);
        FProgress = std::move(progress);
        FUploadProgress = std::move(uploadProgress);
        // Reset for each request, or one oversized reply would make the later ones be reported as
        // too long.
        FTooLarge = false;
        FReply = FManager->post(http, request);
        // TLS errors are never ignored: the reply then fails as no response.
        connect(FReply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
            // A reply of exactly the limit still passes. The flag is set before the abort because
            // the abort leads straight into Finished, which reads it.
            if (received > FMaxReplySize && FReply) {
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
        connect(FReply, &QNetworkReply::finished, this, [this] { Finished(); });
    }

    void Abort() override
    {
        // The abort still goes through Finished, so the done callback is called for an aborted
        // request too.
        if (FReply)
            FReply->abort();
    }

private:
    void Finished()
    {
        QNetworkReply* reply = FReply;
        if (!reply)
            return;
        // Cleared before the callback runs, so the transport is already free for a new Post; a
        // repeated finished signal finds null and returns.
        FReply = nullptr;
        // Deletion is deferred because this code runs inside a signal of the reply itself.
        reply->deleteLater();
        TSerixServerChannelReply outcome;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // Tested before the status, since an oversized reply has usually delivered its status line
        // already and would pass as answered.
        if (FTooLarge) {
            outcome.Error = QStringLiteral("The server's reply is longer than %1 bytes").arg(FMaxReplySize);
        } else if (status.isValid() && status.toInt() > 0) {
            // Whatever HTTP status arrives counts as an answer, including 404, 500 or a redirect;
            // judging it is left to the caller.
            outcome.Answered = true;
            outcome.Status = status.toInt();
            outcome.ContentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
            outcome.Body = reply->readAll();
        } else if (reply->error() == QNetworkReply::OperationCanceledError) {
            outcome.Error =
                QStringLiteral("The server did not answer within %1 seconds").arg(FTimeOut / 1000.0);
        } else {
            outcome.Error = reply->errorString();
        }
        // The callback is moved out and the members are emptied before it is called. It may post
        // again and store new callbacks, which clearing afterwards would wipe out.
        TDone done = std::move(FDone);
        FDone = nullptr;
        FProgress = nullptr;
        FUploadProgress = nullptr;
        if (done)
            done(outcome);
    }

    std::unique_ptr<QSslConfiguration> FSsl;
    QNetworkAccessManager* FManager;
    // A QPointer turns null by itself if the reply is destroyed, so the null checks hold in that
    // case too.
    QPointer<QNetworkReply> FReply;
    TDone FDone;
    TProgress FProgress;
    TProgress FUploadProgress;
    int FTimeOut = 0;
    qint64 FMaxReplySize = 0;
    bool FTooLarge = false;
};
} // namespace

std::unique_ptr<ISerixServerHTTPTransport> NewSerixServerHTTPTransport()
{
    return std::make_unique<TQtHTTPTransport>();
}
