#pragma once
// The records-database program, a peer outside the system, reached on the session bus: the service
// "org.serix.SerixDB" with the object "/TSerixDBComServer", whose methods AddSerixFile and
// UpdateSerixFile take a saved record file's full name and answer true when the record was taken
// (docs/serixdb.md). Usable from any thread; each user makes and frees its own object.

#include "sxexceptions.h"

#include <QString>

#include <memory>

// The peer answered an error; the message is its own.
SX_DECLARE_EXCEPTION(ESerixDBError, Exception)

namespace SerixDB
{
inline const QString Service = QStringLiteral("org.serix.SerixDB");
inline const QString Path = QStringLiteral("/TSerixDBComServer");
inline const QString Interface = QStringLiteral("org.serix.SerixDB.TSerixDBComServer");
// A call waits this long for its answer.
constexpr int CallTimeOut = 120000;
} // namespace SerixDB

class TSerixDBComServer
{
public:
    // The program that owns the name on the bus, or the one the bus starts when it is installed for
    // activation; null when neither, or when there is no session bus.
    static std::unique_ptr<TSerixDBComServer> Connect();

    // True when the peer answered true; ESerixDBError when it answered an error or none.
    bool AddSerixFile(const QString& fileName);
    bool UpdateSerixFile(const QString& fileName);

private:
    TSerixDBComServer() = default;
    bool Call(const QString& method, const QString& fileName);
};
