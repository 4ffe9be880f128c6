#pragma once
// The operations of the records server: one request message in, one answer out. The HTTP side
// (serixhttpserver.h) hands over the bodies; everything here is independent of the transport.

#include "serixserversettings.h"
#include "sxdatetime.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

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
inline const QString UnknownBackup = QStringLiteral("This backup is not on the Serix Server.");
inline const QString UnreadablePatientData = QStringLiteral("The Serix Server could not read these details.");
inline const QString NoRecords = QStringLiteral("This patient has no records.");
inline const QString NotLoggedIn = QStringLiteral("Not logged in.");
inline const QString SessionNotFound = QStringLiteral("Session not found.");
inline const QString NoClientId = QStringLiteral("The request carries no client id.");
inline const QString NotAvailable = QStringLiteral("This operation is not available on this server yet.");
inline const QString DatabaseFailed = QStringLiteral("The Serix Server could not use its database.");
} // namespace SerixServerTexts

// The audit document's categories and the titles of its data items.
namespace SerixAuditTitles
{
inline QString RecordDetails()
{
    return QStringLiteral("Record Details");
}
inline QString ClinicalDetails()
{
    return QStringLiteral("Clinical Details");
}
inline QString Audit()
{
    return QStringLiteral("Audit");
}
inline QString FourWeeks()
{
    return QStringLiteral("Records of four weeks or more");
}
inline QString FourReadingsADay()
{
    return QStringLiteral("Records with four or more readings a day");
}
inline QString ReadingsPerDay()
{
    return QStringLiteral("Readings per day");
}
inline QString NamingAnAgent()
{
    return QStringLiteral("Records naming an agent");
}
// In the order of the patient's clinical fields: smoking, atopy, pre-existing asthma, improving at
// weekends, on holidays, PD20 at work, away from work, first exposure, more likely than not.
inline QStringList ClinicalItems()
{
    return {QStringLiteral("Smoking history entered"),
            QStringLiteral("Atopy entered"),
            QStringLiteral("Pre-existing asthma entered"),
            QStringLiteral("Improvement at weekends entered"),
            QStringLiteral("Improvement on holidays entered"),
            QStringLiteral("PD20 at work entered"),
            QStringLiteral("PD20 away from work entered"),
            QStringLiteral("Date of first exposure entered"),
            QStringLiteral("Occupational asthma more likely than not entered")};
}
// The visit steps: occupational history, FEV1 / FVC, serial peak flows, specific IgE, employment
// advice, compensation advice.
inline QStringList VisitItems()
{
    return {QStringLiteral("Full Occupational History by visit 3"),
            QStringLiteral("FEV1 / FVC by visit 3"),
            QStringLiteral("Serial Peak Flows by visit 3"),
            QStringLiteral("Specific IgE by visit 3"),
            QStringLiteral("Employment Advice by visit 3"),
            QStringLiteral("Compensation Advice by visit 3")};
}
inline QString RecordHint()
{
    return QStringLiteral("Counted over the records asked for that are on the Serix Server.");
}
inline QString ClinicalHint()
{
    return QStringLiteral("Counted over the patients asked for; a patient without clinical / audit details "
                          "has nothing entered.");
}
inline QString AuditHint()
{
    return QStringLiteral("Counted over the patients asked for: the steps recorded as done by visit 1, 2 "
                          "or 3.");
}
} // namespace SerixAuditTitles

// The newest anonymous-details document the server keeps.
inline constexpr int AnonymousDetailsDocumentVersion = 3;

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
    void SetPatientData(TContext& context);
    void Users(TContext& context);
    void AuditData(TContext& context);
    // The server's clock as a civil date and time.
    TDateTime ServerTime() const;
    // What a patient without anonymous details has: one empty "patient".
    static QByteArray EmptyPatientData();

    TSerixServerStore& FStore;
    TSerixServerSettings FSettings;
    std::function<qint64()> FClock;
};
