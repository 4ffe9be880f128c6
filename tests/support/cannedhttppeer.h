/*
 * Each accepted socket gathers its bytes in a buffer of its own until the headers and the body
 * announced by Content-Length are complete; only then is the request counted, its body kept and an
 * answer chosen. A route for the request's path wins over the mode left by the last call of
 * Respond, Raw, Reset or Silent. Mode and routes are looked up when the request completes, so a
 * test sets them before its client sends.
 */
#pragma once
// An HTTP peer on 127.0.0.1 that answers every request with what the test set: a response, bytes that
// are no HTTP at all, a reset, or nothing for a while; a request for a routed path gets its route's
// response instead. It runs in the test thread's event loop.

#include <QByteArray>
#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

class TCannedHttpPeer : public QObject
{
public:
    enum class TMode { Respond, Raw, Reset, Silent };

    TCannedHttpPeer()
    {
        // Port 0 lets the system pick a free port, so peers of tests running side by side do not
        // collide; Port() reads the one it chose.
        FServer.listen(QHostAddress::LocalHost, 0);
        connect(&FServer, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = FServer.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Read(socket); });
            }
        });
    }

    quint16 Port() const { return FServer.serverPort(); }
    QString Url() const
    {
        return QStringLiteral("http://127.0.0.1:%1/cgi-bin/serixserver.exe/BIN").arg(Port());
    }

    void Respond(int status, QByteArray contentType, QByteArray body, int delayMs = 0)
    {
        FMode = TMode::Respond;
        FStatus = status;
        FContentType = std::move(contentType);
        FBody = std::move(body);
        FDelayMs = delayMs;
    }
    void Raw(QByteArray bytes)
    {
        FMode = TMode::Raw;
        FBody = std::move(bytes);
    }
    // Headers are whole lines, each ending in CR LF ("Location: /x\r\n").
    void Route(const QByteArray& path, int status, QByteArray headers = {}, QByteArray body = {})
    {
        FRoutes.insert(path, TRoute{status, std::move(headers), std::move(body)});
    }
    QString BaseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(Port()); }
    void Reset() { FMode = TMode::Reset; }
    void Silent() { FMode = TMode::Silent; }

    int Requests() const { return FRequests; }
    const QByteArray& LastRequestBody() const { return FLastBody; }

private:
    void Read(QTcpSocket* socket)
    {
        QByteArray& buffer = FBuffers[socket];
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        qint64 length = 0;
        // Splitting at LF leaves a CR at the end of each line, which trimmed() takes off:
        // "Content-Length: 12\r" gives 12. Without the header the length stays 0 and the body is
        // taken as empty.
        for (const QByteArray& line : buffer.left(end).split('\n'))
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        // The body starts 4 bytes after `end`, past the blank line: with end 100 and length 12 the
        // request is whole at 116 bytes. Until then the buffer waits for the next readyRead.
        if (buffer.size() < end + 4 + length)
            return;
        FLastBody = buffer.mid(end + 4, length);
        const QList<QByteArray> requestLine = buffer.left(buffer.indexOf("\r\n")).split(' ');
        const QByteArray path = requestLine.size() > 1 ? requestLine[1] : QByteArray();
        // `buffer` refers into this hash and must not be used below; the path and FLastBody are
        // copies.
        FBuffers.remove(socket);
        ++FRequests;
        if (FRoutes.contains(path)) {
            const TRoute& route = FRoutes[path];
            socket->write("HTTP/1.1 " + QByteArray::number(route.Status) + " Routed\r\n" + route.Headers +
                          "Content-Length: " + QByteArray::number(route.Body.size()) +
                          "\r\nConnection: close\r\n\r\n" + route.Body);
            socket->disconnectFromHost();
            return;
        }
        switch (FMode) {
        case TMode::Respond: {
            QByteArray response = "HTTP/1.1 " + QByteArray::number(FStatus) +
                                  " Canned\r\nContent-Type: " + FContentType +
                                  "\r\nContent-Length: " + QByteArray::number(FBody.size()) +
                                  "\r\nConnection: close\r\n\r\n" + FBody;
            // The response is captured by value, so a later Respond() does not change one already
            // waiting. With the socket as context, the timer does nothing if the socket is
            // destroyed first.
            QTimer::singleShot(FDelayMs, socket, [socket, response] {
                socket->write(response);
                socket->disconnectFromHost();
            });
            break;
        }
        case TMode::Raw:
            socket->write(FBody);
            socket->disconnectFromHost();
            break;
        case TMode::Reset:
            socket->abort();
            break;
        case TMode::Silent:
            // The connection stays open and unanswered, so the client waits until it gives up; the
            // request has been counted all the same.
            break;
        }
    }

    struct TRoute {
        int Status = 200;
        QByteArray Headers;
        QByteArray Body;
    };

    QTcpServer FServer;
    QHash<QByteArray, TRoute> FRoutes;
    TMode FMode = TMode::Silent;
    int FStatus = 200;
    QByteArray FContentType;
    QByteArray FBody;
    int FDelayMs = 0;
    int FRequests = 0;
    QByteArray FLastBody;
    QHash<QTcpSocket*, QByteArray> FBuffers;
};
