/*
 * Builds a request as bytes, sends it over a fresh local TCP connection and parses what comes back
 * into a status, headers and body. The POST and GET helpers go through the byte builder to the
 * exchange, which also takes hand-made bytes. Failures show as status 0 in the reply, not as
 * exceptions.
 */
#pragma once
// A bare HTTP/1.1 client for tests: one request per connection to 127.0.0.1, bounded in time.

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QPair>
#include <QTcpSocket>

struct TRawHttpReply {
    // 0 when no response came (refused, reset, time-out).
    int Status = 0;
    QList<QPair<QByteArray, QByteArray>> Headers;
    QByteArray Body;

    // The name matches in any case and the first of repeated headers wins; a missing header and an
    // empty one both give an empty result.
    QByteArray Header(const QByteArray& name) const
    {
        for (const auto& header : Headers)
            if (header.first.compare(name, Qt::CaseInsensitive) == 0)
                return header.second;
        return QByteArray();
    }
};

// Sends the bytes as they are and reads until the server closes or the whole body has come.
inline TRawHttpReply RawHttpExchange(quint16 port, const QByteArray& request, int timeoutMs = 10000)
{
    TRawHttpReply reply;
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!socket.waitForConnected(timeoutMs))
        return reply;
    // Starts after the connection is made, so connecting has its own time limit and sending and
    // reading share a second one.
    QElapsedTimer timer;
    timer.start();
    qint64 written = 0;
    while (written < request.size() && socket.state() == QAbstractSocket::ConnectedState &&
           timer.elapsed() < timeoutMs) {
        // Hands over at most 1 MiB at a time, so that an early answer is noticed between pieces of
        // a large request.
        const qint64 n =
            socket.write(request.constData() + written, qMin<qint64>(request.size() - written, 1 << 20));
        if (n < 0)
            break;
        written += n;
        while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(100) && timer.elapsed() < timeoutMs) {
        }
        if (socket.bytesAvailable() > 0)
            break; // the server answered before the whole request went
    }
    QByteArray data;
    qint64 headerEnd = -1;
    // Stays -1 without a usable Content-Length; the body then runs until the server closes or time
    // is up.
    qint64 length = -1;
    while (timer.elapsed() < timeoutMs) {
        data += socket.readAll();
        if (headerEnd < 0) {
            headerEnd = data.indexOf("\r\n\r\n");
            if (headerEnd >= 0) {
                const QList<QByteArray> lines = data.left(headerEnd).split('\n');
                const QList<QByteArray> statusLine = lines.value(0).trimmed().split(' ');
                // "HTTP/1.1 404 Not Found" gives 404; a line without a second word gives 0.
                reply.Status = statusLine.value(1).toInt();
                for (qsizetype i = 1; i < lines.size(); ++i) {
                    const int colon = lines[i].indexOf(':');
                    if (colon > 0)
                        reply.Headers.append(
                            {lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed()});
                }
                bool ok = false;
                length = reply.Header("Content-Length").toLongLong(&ok);
                if (!ok)
                    length = -1;
            }
        }
        // The 4 is the blank line's bytes: with the header end at 100 and a length of 20, reading
        // stops at 124 bytes.
        if (headerEnd >= 0 && length >= 0 && data.size() - headerEnd - 4 >= length)
            break;
        // Bytes that arrived along with the close are still buffered, so they are taken in another
        // round first.
        if (socket.state() != QAbstractSocket::ConnectedState && socket.bytesAvailable() == 0)
            break;
        socket.waitForReadyRead(100);
    }
    // Without a complete header block it counts as no response; a body cut short keeps its status.
    if (headerEnd < 0)
        reply.Status = 0;
    else
        reply.Body = data.mid(headerEnd + 4, length >= 0 ? length : -1);
    return reply;
}

inline QByteArray RawHttpRequestBytes(const QByteArray& method, const QByteArray& path,
                                      const QByteArray& contentType, const QByteArray& body)
{
    QByteArray request = method + ' ' + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    if (!contentType.isEmpty())
        request += "Content-Type: " + contentType + "\r\n";
    // An empty POST still states a length of 0, so the server need not wait for a body.
    if (method != "GET" || !body.isEmpty())
        request += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    return request + "\r\n" + body;
}

inline TRawHttpReply RawHttpPost(quint16 port, const QByteArray& path, const QByteArray& contentType,
                                 const QByteArray& body)
{
    return RawHttpExchange(port, RawHttpRequestBytes("POST", path, contentType, body));
}

inline TRawHttpReply RawHttpGet(quint16 port, const QByteArray& path)
{
    return RawHttpExchange(port, RawHttpRequestBytes("GET", path, QByteArray(), QByteArray()));
}
