/*
 * Hands saved record files to another program over the D-Bus session bus. Connect makes sure the
 * service is running, starting it if need be, and only then gives out an object. The two public
 * methods differ just in the method name they pass to Call, which sends the message and waits. The
 * object holds no state, so each call fetches the session bus again.
 */
#include "SerixDBComServer.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QVariant>

std::unique_ptr<TSerixDBComServer> TSerixDBComServer::Connect()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return nullptr;
    QDBusConnectionInterface* daemon = bus.interface();
    if (!daemon)
        return nullptr;
    const QDBusReply<bool> running = daemon->isServiceRegistered(SerixDB::Service);
    if (!running.isValid() || !running.value()) {
        // A service that is not running is started only if the bus lists it as activatable;
        // otherwise there is nothing to start and the caller gets null.
        const QDBusReply<QStringList> installed = daemon->call(QStringLiteral("ListActivatableNames"));
        if (!installed.isValid() || !installed.value().contains(SerixDB::Service))
            return nullptr;
        const QDBusReply<void> started = daemon->startService(SerixDB::Service);
        if (!started.isValid())
            return nullptr;
    }
    // The constructor is private, so std::make_unique could not reach it.
    return std::unique_ptr<TSerixDBComServer>(new TSerixDBComServer());
}

bool TSerixDBComServer::AddSerixFile(const QString& fileName)
{
    return Call(QStringLiteral("AddSerixFile"), fileName);
}

bool TSerixDBComServer::UpdateSerixFile(const QString& fileName)
{
    return Call(QStringLiteral("UpdateSerixFile"), fileName);
}

// Blocks the calling thread until the peer answers, for up to 120000 ms, which is two minutes.
bool TSerixDBComServer::Call(const QString& method, const QString& fileName)
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(SerixDB::Service, SerixDB::Path, SerixDB::Interface, method);
    call << fileName;
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, SerixDB::CallTimeOut);
    if (reply.type() == QDBusMessage::ErrorMessage)
        throw ESerixDBError(reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage());
    if (reply.type() != QDBusMessage::ReplyMessage)
        throw ESerixDBError(QStringLiteral("The records database did not answer"));
    const QList<QVariant> answer = reply.arguments();
    // Anything but exactly one boolean argument counts as not taken: an integer 1, or true
    // followed by a second value, gives false and no exception.
    return answer.size() == 1 && answer.first().typeId() == QMetaType::Bool && answer.first().toBool();
}
