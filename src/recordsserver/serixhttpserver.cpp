/*
 * Accepts HTTP connections, plain or over TLS, turns oversized requests away while they are still
 * arriving and answers the complete ones. Listen sets up the TCP server, and Received is hooked
 * onto new sockets ahead of Qt's HTTP layer. That layer calls handleRequest, which passes a POST
 * at a message target to the service and otherwise serves small pages or a 404. The two stages
 * share a byte counter kept on the socket: Received adds to it and RequestDone clears it, so that
 * requests on a reused connection are counted separately.
 */
#include "serixhttpserver.h"

#include "serixserverservice.h"
#include "serixwire.h"

#include <QDateTime>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpSocket>

namespace
{
// Names the dynamic property that holds the bytes counted so far for the current request; it is
// absent until the first piece arrives.
const char* const ReceivedProperty = "serixReceived";
// Room for the request line and headers beyond the largest body.
constexpr qint64 HeaderAllowance = 64 * 1024;

QByteArray Header(const QHttpServerRequest& request, const QByteArray& name)
{
    // The first header of that name wins; a missing one gives an empty array.
    for (const auto& header : request.headers())
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return header.second;
    return QByteArray();
}

// "text/xml; charset=utf-8" -> "text/xml"
QByteArray MediaType(const QByteArray& contentType)
{
    const int semicolon = contentType.indexOf(';');
    return (semicolon < 0 ? contentType : contentType.left(semicolon)).trimmed().toLower();
}

QByteArray Page(const QString& title, const QString& text)
{
    // The two-argument form of arg replaces both markers in one pass, so a "%2" inside the title
    // stays as it is.
    return QStringLiteral(
               "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>%1</title></head>"
               "<body><h1>%1</h1><p>%2</p></body></html>\n")
        .arg(title.toHtmlEscaped(), text.toHtmlEscaped())
        .toUtf8();
}

// The Content-Length of the headers received so far; -1 when they are not complete or name none.
qint64 ContentLength(const QByteArray& head)
{
    const int end = head.indexOf("\r\n\r\n");
    if (end < 0)
        return -1;
    // Splitting at LF leaves a CR at the end of each line, which trimmed() removes: " 1200\r" is
    // read as 1200. A length that is not a number counts as none.
    for (const QByteArray& line : head.left(end).split('\n')) {
        const int colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare("content-length", Qt::CaseInsensitive) == 0) {
            bool ok = false;
            const qint64 length = line.mid(colon + 1).trimmed().toLongLong(&ok);
            return ok ? length : -1;
        }
    }
    return -1;
}
} // namespace

void TSerixTcpServer::RequestDone(QTcpSocket* socket)
{
    // Setting an invalid QVariant removes a dynamic property.
    socket->setProperty(ReceivedProperty, QVariant());
}

// Takes the place of QTcpServer's own handling so that Guard can connect before
// addPendingConnection makes the socket available to the HTTP layer. Qt runs slots in the order
// they were connected, which puts Received first.
void TSerixTcpServer::incomingConnection(qintptr descriptor)
{
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    Guard(socket, FRefused);
    addPendingConnection(socket);
}

namespace
{
void Received(QTcpSocket* socket, const std::function<void()>& refused)
{
    const QVariant counted = socket->property(ReceivedProperty);
    // Adds the unread bytes to the earlier total. Each byte is counted once as long as the HTTP
    // layer, whose handler runs next, empties the socket after each piece.
    const qint64 received = counted.toLongLong() + socket->bytesAvailable();
    socket->setProperty(ReceivedProperty, received);
    qint64 declared = -1;
    // peek leaves the bytes in place for the HTTP layer. The headers are looked for near the start
    // of a request; when no length is found, declared stays -1 and the running total alone sets
    // the limit.
    if (!counted.isValid() || counted.toLongLong() < HeaderAllowance)
        declared = ContentLength(socket->peek(HeaderAllowance));
    // A declared length is compared with the message limit itself, so a request can be refused
    // before its body arrives. The total includes the request line and headers, hence the
    // allowance.
    if (declared > SerixWire::MaxMessageSize || received > SerixWire::MaxMessageSize + HeaderAllowance) {
        // Written by hand, as the HTTP layer has no request to answer yet. The flush must come
        // before abort, which drops whatever is still unsent; readAll discards the input that was
        // not read.
        socket->write("HTTP/1.1 413 Payload Too Large\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        socket->flush();
        socket->disconnectFromHost();
        socket->readAll();
        socket->abort();
        if (refused)
            refused();
    }
}
} // namespace

void TSerixTcpServer::Guard(QTcpSocket* socket, std::function<void()> refused)
{
    // Connected before the HTTP layer's own handler, so it sees every piece first; the socket is the
    // context, as a TLS server drops its own connections to a socket once it is encrypted.
    QObject::connect(socket, &QTcpSocket::readyRead, socket,
                     [socket, refused = std::move(refused)] { Received(socket, refused); });
}

TSerixHttpServer::TSerixHttpServer(TSerixServerService& service, QString base,
                                   std::function<void(const QString&)> log, QObject* parent)
    : QAbstractHttpServer(parent), FService(service), FBase(std::move(base)), FLog(std::move(log))
{
    // handleRequest adds its own slash: "/serix/" becomes "/serix", and "/" becomes empty, so
    // targets then sit directly under the root.
    while (FBase.endsWith('/'))
        FBase.chop(1);
}

quint16 TSerixHttpServer::Listen(const QHostAddress& address, quint16 port, const QSslConfiguration* tls)
{
    auto refused = [this] { Log(QStringLiteral("HTTP"), QStringLiteral("413 refused unread")); };
    if (tls) {
        auto* server = new QSslServer(this);
        server->setSslConfiguration(*tls);
        // QSslServer creates its sockets itself, so the guard is attached when the handshake
        // starts, before there is any decrypted data to read.
        connect(server, &QSslServer::startedEncryptionHandshake, this,
                [refused](QSslSocket* socket) { TSerixTcpServer::Guard(socket, refused); });
        connect(server, &QSslServer::errorOccurred, this, [this](QSslSocket*, QAbstractSocket::SocketError) {
            Log(QStringLiteral("TLS"), QStringLiteral("handshake failed"));
        });
        if (!server->listen(address, port)) {
            delete server;
            return 0;
        }
        // bind comes after a successful listen, because QAbstractHttpServer expects a server that
        // is already listening.
        bind(server);
        // The actual port is returned, so a caller that passes port 0 learns which one the system
        // chose.
        return server->serverPort();
    }
    auto* server = new TSerixTcpServer(refused, this);
    if (!server->listen(address, port)) {
        delete server;
        return 0;
    }
    bind(server);
    return server->serverPort();
}

void TSerixHttpServer::Log(const QString& operation, const QString& outcome)
{
    if (FLog)
        FLog(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs) + ' ' + operation + ' ' + outcome);
}

bool TSerixHttpServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket)
{
    // The request has arrived in full, so the counter is cleared before the next one on this
    // connection is counted.
    TSerixTcpServer::RequestDone(socket);
    QHttpServerResponder responder = makeResponder(request, socket);
    const QString path = request.url().path();
    const QByteArray html = "text/html; charset=utf-8";

    std::optional<TSerixFormat> format;
    // Exactly one path segment may follow the base. With the base "/serix", "/serix/BIN" qualifies
    // and "/serix/a/BIN" does not.
    if (path.startsWith(FBase + '/', Qt::CaseInsensitive) && !path.mid(FBase.size() + 1).contains('/'))
        format = SerixWire::FormatOfPath(path);

    const auto method = request.method();
    if (method == QHttpServerRequest::Method::Post && format) {
        // Parameters such as the charset are left out of the comparison. A missing header gives an
        // empty type and is refused as well. The refusal is a SOAP fault with status 500 for
        // either format, and the service is not called.
        if (MediaType(Header(request, "Content-Type")) != MediaType(SerixWire::ContentType(*format))) {
            responder.write(
                EncodeSerixFault(QString(), QStringLiteral("The content type is not that of this target.")),
                SerixWire::SoapContentType, QHttpServerResponder::StatusCode::InternalServerError);
            Log(QStringLiteral("POST"), QStringLiteral("refused: content type"));
            return true;
        }
        const TSerixAnswer answer = FService.Handle(request.body());
        const auto status = static_cast<QHttpServerResponder::StatusCode>(answer.Status);
        // Without a body only the status is sent, with no content type.
        if (answer.Body.isEmpty())
            responder.write(status);
        else
            responder.write(answer.Body, SerixWire::ContentType(*format), status);
        // The account is added when it is not zero, as in "account 7".
        Log(answer.Operation +
                (answer.Account ? QStringLiteral(" account %1").arg(answer.Account) : QString()),
            answer.Outcome);
        return true;
    }
    // A message target opened with GET shows the same status page as the root. Other paths, apart
    // from the sign-in page, fall through to the 404 below.
    if (method == QHttpServerRequest::Method::Get || method == QHttpServerRequest::Method::Head) {
        if (format || path == QLatin1String("/") || path.isEmpty()) {
            responder.write(
                Page(QStringLiteral("Serix Server"), QStringLiteral("The Serix Server is running.")), html);
            Log(QStringLiteral("GET"), QStringLiteral("200"));
            return true;
        }
        // Compared with the whole path, so this page sits at the root whatever the base is.
        if (path.compare(QLatin1String("/signin.aspx"), Qt::CaseInsensitive) == 0) {
            responder.write(
                Page(QStringLiteral("Accounts of the Serix Server"),
                     QStringLiteral("Accounts are made by the administrator of this server with the "
                                    "command: serixserver user add EMAIL")),
                html);
            Log(QStringLiteral("GET"), QStringLiteral("200"));
            return true;
        }
    }
    responder.write(Page(QStringLiteral("Not found"), QStringLiteral("There is nothing here.")), html,
                    QHttpServerResponder::StatusCode::NotFound);
    Log(QStringLiteral("HTTP"), QStringLiteral("404"));
    return true;
}

// Qt calls this when handleRequest returns false. That function returns true on each of its paths,
// but the base class requires an implementation.
void TSerixHttpServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket)
{
    makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
}
