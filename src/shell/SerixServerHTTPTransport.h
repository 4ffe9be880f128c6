#pragma once
// What the records-server channel needs of HTTP: one POST at a time to its target, its progress, and the
// reply or why there was none. Qt Network's transport is built from SerixServerHTTPTransport.cpp alone
// (Qt and inline headers only), so a program can keep Qt Network out of its start and load it with the
// first call (sxscript).

#include "services/ServerClientServices.h"

#include <memory>

class QSslConfiguration;

class ISerixServerHTTPTransport
{
public:
    using TDone = ISerixServerChannel::TDone;
    using TProgress = ISerixServerChannel::TProgress;

    virtual ~ISerixServerHTTPTransport() = default;
    // Server certificates are checked against the system's authorities and the configuration's.
    virtual void SetSslConfiguration(const QSslConfiguration& configuration) = 0;
    // `done` comes once, from the event loop, unless the transport is freed first. Replies longer than
    // `maxReplySize` are dropped as no response.
    virtual void Post(const QString& url, const QByteArray& request, const QByteArray& contentType,
                      int timeOut, qint64 maxReplySize, TDone done, TProgress progress,
                      TProgress uploadProgress) = 0;
    virtual void Abort() = 0;
};

// Qt Network's transport. Raises ESerixServerChannelError where it cannot be had.
std::unique_ptr<ISerixServerHTTPTransport> NewSerixServerHTTPTransport();
