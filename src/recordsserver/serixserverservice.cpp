#include "serixserverservice.h"

#include "Demographic.h"
#include "SerixAgent.h"
#include "SerixConstants.h"
#include "serixserverpasswords.h"
#include "serixserverstore.h"
#include "serixwire.h"
#include "uInterpreter.h"
#include "uPseudoDays.h"
#include "uspirometryrecord.h"
#include "uspirometrytimeline.h"
#include "uusermessagestoreinmemory.h"
#include "vornencryption.h"
#include "xmldocument.h"
#include "xmlvalues.h"

#include <QBuffer>
#include <QDateTime>

#include <openssl/rand.h>

namespace
{
// The elements of a record's header that name the patient; uploads must come without them.
const char* const IdentifyingElements[] = {"patientid",  "height",      "firstname",
                                           "familyname", "middlenames", "dob"};

QString OperationName(const TSerixOperation& operation)
{
    return operation.ElementName();
}

TSerixValue Says(const QString& text = QString(), const QString& url = QString())
{
    tserixsays says;
    says.text = text;
    says.url = url;
    return TSerixValue::Object(says);
}

QString NewSessionId()
{
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        throw Exception(QStringLiteral("No random bytes for a session."));
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(bytes), sizeof bytes).toHex());
}

std::optional<QByteArray> Decipher(const std::optional<QByteArray>& binary, const QString& passPhrase)
{
    if (!binary)
        return std::nullopt;
    QByteArray source = *binary;
    QBuffer in(&source);
    in.open(QIODevice::ReadOnly);
    QBuffer out;
    out.open(QIODevice::ReadWrite);
    try {
        DecryptStream(in, out, passPhrase);
    } catch (const Exception&) {
        return std::nullopt;
    }
    return out.data();
}

void SetHeaderValue(TXmlNode& header, const QString& name, const QString& value)
{
    while (header.DeleteNode(name)) {
    }
    header.WriteString(name, value);
}

tserixopenfiles OpenFiles(const std::vector<TSerixFoundRecord>& found)
{
    tserixopenfiles files;
    for (const TSerixFoundRecord& record : found) {
        tserixopenfile file;
        file.recordid = record.Id;
        file.startdate = record.FirstDay;
        file.enddate = record.LastDay;
        files.Add(file);
    }
    return files;
}

int RestDaysOf(const TSpirometryRecordReadOnly& record)
{
    try {
        TInterpreter interpreter;
        interpreter.SetInterpretation(*record.GetDemographic()->GetInterpretation(), record);
        interpreter.BuildPseudoDays(record);
        const TPseudoDayListReadOnly* days = interpreter.GetRawDays();
        int rest = 0;
        for (int i = 0; i < days->GetCount(); ++i)
            if (days->GetPseudoDay(i)->GetDayKind() == dkRest)
                ++rest;
        return rest;
    } catch (const Exception&) {
        return 0;
    }
}
} // namespace

struct TSerixServerService::TContext {
    TSerixRequest Request;
    TSerixAnswer Answer;
    qint32 Centre = 0;

    const TSerixValue& In(int index) const { return Request.Values.at(size_t(index)); }
    void Reply(const TSerixValues& outs, const QString& outcome)
    {
        Answer.Status = 200;
        Answer.Body = EncodeSerixReply(*Request.Operation, outs);
        Answer.Outcome = outcome;
    }
    void Fault(const QString& faultClass, const QString& message, const QString& outcome)
    {
        Answer.Status = SerixWire::FaultStatus;
        Answer.Body = EncodeSerixFault(faultClass, message);
        Answer.Outcome = outcome;
    }
    QString ClientId() const { return SerixClientIdText(Request.ClientId); }
};

TSerixServerService::TSerixServerService(TSerixServerStore& store, const TSerixServerSettings& settings,
                                         std::function<qint64()> clock)
    : FStore(store), FSettings(settings), FClock(std::move(clock))
{
    if (!FClock)
        FClock = [] { return QDateTime::currentMSecsSinceEpoch(); };
}

TSerixAnswer TSerixServerService::Handle(const QByteArray& body)
{
    TContext context;
    try {
        context.Request = DecodeSerixRequest(body);
    } catch (const ESerixWireError& error) {
        context.Answer.Operation = QStringLiteral("-");
        context.Answer.Status = SerixWire::FaultStatus;
        context.Answer.Body = EncodeSerixFault(QString(), error.Message());
        context.Answer.Outcome = QStringLiteral("undecodable");
        return context.Answer;
    }
    context.Answer.Operation = OperationName(*context.Request.Operation);
    try {
        Dispatch(context);
    } catch (const ESerixStoreError& error) {
        context.Fault(QString(), SerixServerTexts::DatabaseFailed,
                      QStringLiteral("database error: ") + error.Message());
    } catch (const Exception& error) {
        context.Fault(QString(), error.Message(), QStringLiteral("error"));
    } catch (const std::exception& error) {
        context.Fault(QString(), QStringLiteral("The Serix Server could not answer this request."),
                      QStringLiteral("error: ") + QString::fromLocal8Bit(error.what()));
    }
    return context.Answer;
}

void TSerixServerService::Dispatch(TContext& context)
{
    const TSerixOperation& operation = *context.Request.Operation;
    const QString name = QString::fromLatin1(operation.Name);
    if (QString::fromLatin1(operation.ServiceName) == QLatin1String(servicelogin().Name)) {
        if (name == QLatin1String("login"))
            return Login(context);
        if (name == QLatin1String("logout")) {
            if (!context.Request.ClientId.isNull())
                FStore.EndSession(context.ClientId());
            context.Answer.Outcome = QStringLiteral("ok");
            return;
        }
        if (name == QLatin1String("responding"))
            return context.Reply({TSerixValue::AnsiString(SerixServerTexts::Responding)},
                                 QStringLiteral("ok"));
        if (name == QLatin1String("checkdatabase")) {
            const bool ok = FStore.Check();
            return context.Reply({TSerixValue::Boolean(ok)},
                                 ok ? QStringLiteral("ok") : QStringLiteral("failed"));
        }
    } else {
        if (name == QLatin1String("quit")) {
            if (!context.Request.ClientId.isNull())
                FStore.EndSession(context.ClientId());
            context.Answer.Outcome = QStringLiteral("ok");
            return;
        }
        return Serix(context);
    }
    context.Fault(QString(), SerixServerTexts::NotAvailable, QStringLiteral("not available"));
}

void TSerixServerService::Login(TContext& context)
{
    const QString email = context.In(0).AsAnsiString();
    const std::optional<QByteArray> password = context.In(1).AsBinary();
    const qint32 version = context.In(2).AsInteger();

    auto refuse = [&](const QString& text, const QString& outcome) {
        tserixlogininfo info;
        info.messageforuser = text;
        context.Reply({TSerixValue::Boolean(false), TSerixValue::Object(info)}, outcome);
    };
    if (version != SupportedSerixVersion)
        return refuse(SerixServerTexts::WrongVersion, QStringLiteral("refused: version"));
    if (context.Request.ClientId.isNull())
        return refuse(SerixServerTexts::NoClientId, QStringLiteral("refused: no client id"));

    const std::optional<QByteArray> digest = Decipher(password, LoginPassPhrase());
    const std::optional<TSerixAccount> account = FStore.FindAccount(email);
    bool right = false;
    if (account) {
        right =
            digest && SameHash(HashLoginDigest(*digest, account->Salt, account->Iterations), account->Hash);
        context.Answer.Account = account->Id;
    } else {
        // The same work as for a known address, so that the time taken does not tell which are known.
        static const QByteArray salt = NewPasswordSalt();
        HashLoginDigest(digest.value_or(QByteArray()), salt, DefaultPasswordIterations);
    }
    if (!right)
        return refuse(SerixServerTexts::WrongLogin, QStringLiteral("refused"));

    tserixlogininfo info;
    info.sessionid = NewSessionId();
    info.userid = QString::number(account->Id);
    info.roles = account->Roles;
    info.messageforuser = FSettings.LoginMessage;
    info.urlforuser = FSettings.LoginUrl;
    FStore.BindSession(context.ClientId(), account->Id, info.sessionid, FClock());
    context.Reply({TSerixValue::Boolean(true), TSerixValue::Object(info)}, QStringLiteral("ok"));
}

void TSerixServerService::Serix(TContext& context)
{
    if (context.Request.ClientId.isNull())
        return context.Fault(SerixWire::NotAuthenticatedClass, SerixServerTexts::NotLoggedIn,
                             QStringLiteral("not authenticated"));
    const std::optional<qint32> accountId =
        FStore.LiveSession(context.ClientId(), FClock(), qint64(FSettings.IdleSeconds) * 1000);
    const std::optional<TSerixAccount> account = accountId ? FStore.AccountById(*accountId) : std::nullopt;
    if (!account)
        return context.Fault(SerixWire::SessionNotFoundClass, SerixServerTexts::SessionNotFound,
                             QStringLiteral("no session"));
    context.Answer.Account = account->Id;
    context.Centre = account->Centre;

    const QString name = QString::fromLatin1(context.Request.Operation->Name);
    auto found = [&](const std::vector<TSerixFoundRecord>& records) {
        context.Reply({TSerixValue::Boolean(true), TSerixValue::Object(OpenFiles(records)), Says()},
                      QStringLiteral("ok, %1 found").arg(records.size()));
    };
    auto document = [&](const std::optional<QByteArray>& sxf, const QString& refusal) {
        if (sxf)
            context.Reply({TSerixValue::Boolean(true), TSerixValue::Binary(*sxf), Says()},
                          QStringLiteral("ok"));
        else
            context.Reply({TSerixValue::Boolean(false), TSerixValue::Binary(std::nullopt), Says(refusal)},
                          QStringLiteral("refused"));
    };

    if (name == QLatin1String("saveserialspirometryrecord"))
        return SaveRecord(context);
    if (name == QLatin1String("searchbycurrentuser"))
        return found(FStore.RecordsByCreator(context.Centre, account->Id));
    if (name == QLatin1String("searchbyuser")) {
        const std::optional<TSerixAccount> other = FStore.AccountById(context.In(0).AsInteger());
        return found(other && other->Centre == context.Centre
                         ? FStore.RecordsByCreator(context.Centre, other->Id)
                         : std::vector<TSerixFoundRecord>());
    }
    if (name == QLatin1String("searchbypositivegoldstandard"))
        return found(
            FStore.RecordsWithPositiveReason(context.Centre, pgsBronchialChallenge, pgsReasonUnknown));
    if (name == QLatin1String("searchbynegativegoldstandard"))
        return found(FStore.RecordsWithNegativeReason(context.Centre, ngsRelocated, ngsReasonUnknown,
                                                      context.In(0).AsInteger()));
    if (name == QLatin1String("searchbyagent"))
        return found(FStore.RecordsByAgent(context.Centre, context.In(0).AsAnsiString()));
    if (name == QLatin1String("getspirometryrecord"))
        return document(FStore.RecordDocument(context.In(0).AsInteger(), context.Centre),
                        SerixServerTexts::UnknownRecord);
    if (name == QLatin1String("getpatientslastspirometryrecord"))
        return document(FStore.LatestRecordOfPatient(context.In(0).AsInteger(), context.Centre),
                        SerixServerTexts::NoRecords);
    context.Fault(QString(), SerixServerTexts::NotAvailable, QStringLiteral("not available"));
}

void TSerixServerService::SaveRecord(TContext& context)
{
    auto refuse = [&](const QString& text, const QString& outcome) {
        context.Reply(
            {TSerixValue::Boolean(false), Says(text), TSerixValue::Integer(0), TSerixValue::Integer(0)},
            outcome);
    };
    const std::optional<QByteArray> plain = Decipher(context.In(0).AsBinary(), RecordsPassPhrase());
    if (!plain)
        return refuse(SerixServerTexts::UnreadableRecord, QStringLiteral("refused: unreadable"));

    TXmlDocument document;
    TSpirometryRecordContainer record;
    TXmlNode* header = nullptr;
    try {
        document.LoadFromBytes(*plain);
        TXmlNode* root = document.GetRoot();
        TXmlNode* element = root ? root->FindNode(QStringLiteral("serialspirometryrecord")) : nullptr;
        header = element ? element->FindNode(QStringLiteral("demographic")) : nullptr;
        if (!header)
            return refuse(SerixServerTexts::UnreadableRecord, QStringLiteral("refused: unreadable"));
        TProcessUserMessagesStoreInMemory messages{QString()};
        record.GetRecord()->ReadXMLDocument(document, messages, false);
    } catch (const std::exception&) {
        return refuse(SerixServerTexts::UnreadableRecord, QStringLiteral("refused: unreadable"));
    }
    for (const char* name : IdentifyingElements)
        for (const TXmlNode* node : header->FindNodes(QString::fromLatin1(name)))
            if (!node->IsEmpty())
                return refuse(SerixServerTexts::IdentifyingRecord, QStringLiteral("refused: identifying"));

    const TSpirometryRecordReadOnly& read = *record.GetRecord();
    const TDemographicReadOnly& demographic = *read.GetDemographic();
    const qint32 recordId = demographic.GetInternetRecordID();
    const qint32 patientId = demographic.GetInternetPatientID();
    if (recordId >= 0 && !FStore.RecordOfCentre(recordId, context.Centre))
        return refuse(SerixServerTexts::UnknownRecord, QStringLiteral("refused: unknown record"));
    if (patientId >= 0 && !FStore.PatientOfCentre(patientId, context.Centre))
        return refuse(SerixServerTexts::UnknownPatient, QStringLiteral("refused: unknown patient"));

    TSerixStoredRecord stored;
    stored.Patient = patientId;
    stored.Centre = context.Centre;
    stored.Creator = context.Answer.Account;
    const TSpirometryListReadOnly* timeline = read.GetTimeline();
    stored.FirstDay = timeline->GetFirstDate();
    stored.LastDay = timeline->GetLastDate();
    stored.PositiveReason = demographic.GetPosGS();
    stored.NegativeReason = demographic.GetNegGS();
    stored.RestDays = RestDaysOf(read);
    const TSerixAgentListReadOnly* agents = demographic.GetAgents();
    for (int i = 0; i < agents->GetCount(); ++i)
        stored.Agents << agents->GetAgent(i)->GetName();

    auto withIds = [&](qint32 id, qint32 patient) {
        SetHeaderValue(*header, QStringLiteral("ininternetdatabase"), XmlBoolToText(true));
        SetHeaderValue(*header, QStringLiteral("internetrecordid"), QString::number(id));
        SetHeaderValue(*header, QStringLiteral("internetpatientid"), QString::number(patient));
        return document.WriteToBytes(TXmlLayout::Readable);
    };
    const std::pair<qint32, qint32> ids =
        recordId >= 0 ? FStore.ReplaceRecord(recordId, stored, withIds) : FStore.AddRecord(stored, withIds);
    context.Reply({TSerixValue::Boolean(true), Says(), TSerixValue::Integer(ids.first),
                   TSerixValue::Integer(ids.second)},
                  recordId >= 0 ? QStringLiteral("ok, replaced") : QStringLiteral("ok, new"));
}
