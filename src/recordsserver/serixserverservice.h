#pragma once
// The operations of the records server: one request message in, one answer out. The HTTP side
// (serixhttpserver.h) hands over the bodies; everything here is independent of the transport.

#include "serixserversettings.h"

#include <QByteArray>
#include <QString>

#include <functional>

class TSerixServerStore;
struct TSerixOperation;

struct TSerixAnswer {
    int Status = 200;
    // Empty for a one-way request.
    QByteArray Body;
    // For the request log: the operation, the account and the outcome; never payloads or addresses.
    QString Operation;
    qint32 Account = 0;
    QString Outcome;
};

namespace SerixServerTexts
{
inline const QString Responding = QStringLiteral("The Serix Server is responding.");
inline const QString WrongLogin = QStringLiteral("The e-mail address or the password is not right.");
inline const QString WrongVersion = QStringLiteral("This version of Serix is not supported by this server.");
inline const QString UnreadableRecord = QStringLiteral("The Serix Server could not read this record.");
inline const QString IdentifyingRecord =
    QStringLiteral("This record holds details that identify the patient.");
inline const QString UnknownRecord = QStringLiteral("This record is not on the Serix Server.");
inline const QString UnknownPatient = QStringLiteral("This patient is not on the Serix Server.");
inline const QString NoRecords = QStringLiteral("This patient has no records.");
inline const QString NotLoggedIn = QStringLiteral("Not logged in.");
inline const QString SessionNotFound = QStringLiteral("Session not found.");
inline const QString NoClientId = QStringLiteral("The request carries no client id.");
inline const QString NotAvailable = QStringLiteral("This operation is not available on this server yet.");
inline const QString DatabaseFailed = QStringLiteral("The Serix Server could not use its database.");
} // namespace SerixServerTexts

// The version of the program a login must name.
inline constexpr int SupportedSerixVersion = 2;

class TSerixServerService
{
public:
    // The store is borrowed. The clock gives milliseconds since the epoch (tests may stop it).
    TSerixServerService(TSerixServerStore& store, const TSerixServerSettings& settings,
                        std::function<qint64()> clock = {});

    TSerixAnswer Handle(const QByteArray& body);

private:
    struct TContext;
    void Dispatch(TContext& context);
    void Login(TContext& context);
    void Serix(TContext& context);
    void SaveRecord(TContext& context);

    TSerixServerStore& FStore;
    TSerixServerSettings FSettings;
    std::function<qint64()> FClock;
};
