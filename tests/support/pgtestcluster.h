#pragma once
// The tests' PostgreSQL cluster: scripts/pgcluster.sh starts it as the ctest fixture "pgcluster" and
// writes its folder (data and socket, no TCP) into the build's pgcluster.state. A test makes a database
// of its own from a template and drops it at the end.

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QUuid>

#include <stdexcept>

namespace pgtest
{
inline QString StateFile()
{
    return QStringLiteral(SX_BINARY_DIR "/pgcluster.state");
}

// The cluster's socket folder; raises when no cluster runs (the test then fails, it never skips).
inline QString SocketFolder()
{
    QFile file(StateFile());
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            "no PostgreSQL test cluster: run the tests through ctest (fixture pgcluster), "
            "or scripts/pgcluster.sh start " +
            StateFile().toStdString());
    return QString::fromUtf8(file.readAll()).trimmed();
}

// Statements on the maintenance database; raises on failure.
inline void Maintain(const QString& statement)
{
    const QString name = QStringLiteral("pgtest_maintain_") + QUuid::createUuid().toString(QUuid::Id128);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(SocketFolder());
        db.setDatabaseName(QStringLiteral("postgres"));
        db.setUserName(QStringLiteral("postgres"));
        if (!db.open())
            throw std::runtime_error("cannot reach the test cluster: " + db.lastError().text().toStdString());
        QSqlQuery query(db);
        if (!query.exec(statement))
            throw std::runtime_error(statement.toStdString() + ": " + query.lastError().text().toStdString());
    }
    QSqlDatabase::removeDatabase(name);
}

// A database of its own, copied from the template; the name is made here, never taken from outside.
class TDatabase
{
public:
    explicit TDatabase(const QString& templateName)
        : FName(QStringLiteral("t_") + QUuid::createUuid().toString(QUuid::Id128))
    {
        Maintain(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(FName, templateName));
    }
    ~TDatabase()
    {
        try {
            Maintain(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(FName));
        } catch (const std::exception&) {
        }
    }
    TDatabase(const TDatabase&) = delete;
    TDatabase& operator=(const TDatabase&) = delete;

    const QString& GetName() const { return FName; }

private:
    QString FName;
};
} // namespace pgtest
