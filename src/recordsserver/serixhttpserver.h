#pragma once
// The HTTP side of the records server: POST of a message to <base>/BIN or <base>/SOAP, a few GET
// pages, 404 for the rest; every request is logged in one line without payloads or addresses.

#include <QAbstractHttpServer>
#include <QHostAddress>
#include <QTcpServer>

#include <functional>

class QSslConfiguration;
class TSerixServerService;
class QTextStream;

class TSerixHttpServer : public QAbstractHttpServer
{
    Q_OBJECT
public:
    // The service is borrowed; log gets one line per request.
    TSerixHttpServer(TSerixServerService& service, QString base, std::function<void(const QString&)> log,
                     QObject* parent = nullptr);

    // Listens on the address, over TLS when a configuration is given; returns the port, 0 when it could
    // not.
    quint16 Listen(const QHostAddress& address, quint16 port, const QSslConfiguration* tls = nullptr);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    void Log(const QString& operation, const QString& outcome);

    TSerixServerService& FService;
    QString FBase;
    std::function<void(const QString&)> FLog;
};

// Refuses a request whose body grows beyond the largest message before the HTTP layer buffers it.
class TSerixTcpServer : public QTcpServer
{
    Q_OBJECT
public:
    // refused is told of every connection refused so.
    TSerixTcpServer(std::function<void()> refused, QObject* parent)
        : QTcpServer(parent), FRefused(std::move(refused))
    {
    }
    // Counts anew for the next request on the connection.
    static void RequestDone(QTcpSocket* socket);
    // Watches a new connection; must come before the HTTP layer's own handler.
    static void Guard(QTcpSocket* socket, std::function<void()> refused);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    std::function<void()> FRefused;
};
