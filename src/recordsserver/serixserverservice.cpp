/*
 * Answers Serix requests: Handle decodes the body into a TContext, Dispatch picks a handler by
 * service and operation name, and the handler leaves its encoded reply or fault in the context's
 * Answer. Apart from the login service and quit, operations pass through Serix, which demands a
 * live session and sets the account and centre that the later store calls work with. A refusal is
 * a normal reply whose first value is false, while faults stand for errors, missing sessions and
 * unknown operations. Uploaded records and patient data are deciphered and checked before they are
 * stored. Times come from the clock given to the constructor.
 */
#include "serixserverservice.h"

#include "AnonymousPatientDetails.h"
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

#include <algorithm>
#include <set>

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

// The message object that many replies carry next to their result; without arguments it tells the
// user nothing.
TSerixValue Says(const QString& text = QString(), const QString& url = QString())
{
    tserixsays says;
    says.text = text;
    says.url = url;
    return TSerixValue::Object(says);
}

// Sixteen random bytes give 32 hexadecimal characters. Without random bytes it throws, and Handle
// turns that into a fault instead of starting a session with a guessable id.
QString NewSessionId()
{
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        throw Exception(QStringLiteral("No random bytes for a session."));
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(bytes), sizeof bytes).toHex());
}

// A missing value and a failed deciphering both come back as nullopt, so callers need one test,
// and bad data from a client becomes a refusal and not a fault.
std::optional<QByteArray> Decipher(const std::optional<QByteArray>& binary, const QString& passPhrase)
{
    if (!binary)
        return std::nullopt;
    // QBuffer wants a pointer to an array it may change, hence the copy.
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

// Deletes by name until DeleteNode returns false, so that an element repeated in an upload cannot
// leave an old value beside the new one.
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

// Readings and the days that have at least one.
std::pair<int, int> ReadingsOf(const TSpirometryRecordReadOnly& record)
{
    const TSpirometryListReadOnly* timeline = record.GetTimeline();
    int readings = 0;
    std::set<qint64> days;
    for (int i = 0; i < timeline->GetCount(); ++i) {
        const TSpirometryItemReadOnly* item = timeline->GetTimelineItem(i);
        if (!item->IsReading())
            continue;
        ++readings;
        // The set merges readings of the same day: three on Monday and two on Tuesday give 5
        // readings and 2 days.
        days.insert(DayNumber(item->GetDateTime()));
    }
    return {readings, int(days.size())};
}

// A record that cannot be interpreted can still be saved; it then counts as having no rest days.
// The interpretation has to be set before the pseudo days are built, and the raw days are read
// after that.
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

// Holds one request and its growing answer. It lives on the stack of Handle, so the handlers keep
// nothing about a request in the service itself.
struct TSerixServerService::TContext {
    TSerixRequest Request;
    TSerixAnswer Answer;
    qint32 Centre = 0;

    // A parameter that is not there makes at() throw, which Handle turns into a fault.
    const TSerixValue& In(int index) const { return Request.Values.at(size_t(index)); }
    // The values are encoded against the operation, so a handler must give the same kinds in the
    // same order for success and for refusal.
    void Reply(const TSerixValues& outs, const QString& outcome)
    {
        Answer.Status = 200;
        Answer.Body = EncodeSerixReply(*Request.Operation, outs);
        Answer.Outcome = outcome;
    }
    // Replaces whatever status and body were set before, so it can also be used after a handler
    // has failed half-way. The outcome stays in the Answer and is not part of the body.
    void Fault(const QString& faultClass, const QString& message, const QString& outcome)
    {
        Answer.Status = SerixWire::FaultStatus;
        Answer.Body = EncodeSerixFault(faultClass, message);
        Answer.Outcome = outcome;
    }
    QString ClientId() const { return SerixClientIdText(Request.ClientId); }
};

// The clock gives milliseconds since the epoch. An empty function selects the system's time;
// another one lets the caller decide when sessions run out and what dates are stored.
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
        // Decoding failed, so there is no operation whose name could be given.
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
        // The client gets a fixed text while the store's own message goes to the outcome. The next
        // handler differs: it sends the message of an Exception to the client as it is.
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

// Operations of the login service need no session. Names are compared exactly, and an unknown one
// ends in a fault here or at the end of Serix.
void TSerixServerService::Dispatch(TContext& context)
{
    const TSerixOperation& operation = *context.Request.Operation;
    const QString name = QString::fromLatin1(operation.Name);
    if (QString::fromLatin1(operation.ServiceName) == QLatin1String(servicelogin().Name)) {
        if (name == QLatin1String("login"))
            return Login(context);
        if (name == QLatin1String("logout")) {
            // Without a client id there is no session to end, and the outcome is still ok. No
            // reply is encoded for this operation.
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
        // Handled before Serix, so that a client whose session has run out can still quit without
        // a fault.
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

// Checks version, client id and password in that order, then ties a new session to the client id.
// An unknown address and a wrong password get the same text and outcome, so the reply does not
// tell which of them was wrong.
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
    // A session is stored under the client id, so without one there would be nothing to find it by
    // later.
    if (context.Request.ClientId.isNull())
        return refuse(SerixServerTexts::NoClientId, QStringLiteral("refused: no client id"));

    const std::optional<QByteArray> digest = Decipher(password, LoginPassPhrase());
    const std::optional<TSerixAccount> account = FStore.FindAccount(email);
    bool right = false;
    if (account) {
        // The digest is tested first because deciphering may have given none. The account's own
        // salt and iterations are used, so accounts made with other counts still work.
        right =
            digest && SameHash(HashLoginDigest(*digest, account->Salt, account->Iterations), account->Hash);
        // Set before the result is acted on, so a refused attempt on a known address also names
        // its account in the Answer.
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
    // Later requests are matched by client id, not by the session id sent back. The time given
    // here is where the idle period starts.
    FStore.BindSession(context.ClientId(), account->Id, info.sessionid, FClock());
    context.Reply({TSerixValue::Boolean(true), TSerixValue::Object(info)}, QStringLiteral("ok"));
}

// The gate for operations that need a session. It resolves client id to session to account, and a
// break at the first step gives another fault class than one at the later two.
void TSerixServerService::Serix(TContext& context)
{
    if (context.Request.ClientId.isNull())
        return context.Fault(SerixWire::NotAuthenticatedClass, SerixServerTexts::NotLoggedIn,
                             QStringLiteral("not authenticated"));
    // Widened to 64 bits before multiplying: the 31536000 seconds that --idle allows make
    // 31536000000 milliseconds, too many for an int.
    const std::optional<qint32> accountId =
        FStore.LiveSession(context.ClientId(), FClock(), qint64(FSettings.IdleSeconds) * 1000);
    // Read again for each request, so a removed account is turned away at its next one, with the
    // same fault as a session that has ended.
    const std::optional<TSerixAccount> account = accountId ? FStore.AccountById(*accountId) : std::nullopt;
    if (!account)
        return context.Fault(SerixWire::SessionNotFoundClass, SerixServerTexts::SessionNotFound,
                             QStringLiteral("no session"));
    // SaveRecord and SetPatientData take the creator from here and the centre from the next line,
    // so both must be set before an operation is chosen.
    context.Answer.Account = account->Id;
    context.Centre = account->Centre;

    const QString name = QString::fromLatin1(context.Request.Operation->Name);
    // An empty list is a success with 0 found, not a refusal.
    auto found = [&](const std::vector<TSerixFoundRecord>& records) {
        context.Reply({TSerixValue::Boolean(true), TSerixValue::Object(OpenFiles(records)), Says()},
                      QStringLiteral("ok, %1 found").arg(records.size()));
    };
    // The shared ending of operations that return a file: nullopt becomes a refusal with the given
    // text and a null binary.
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
        // An account of another centre gives the same empty list as one that does not exist, so
        // the reply does not reveal it.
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
    // The centre goes along with the id, and a record that the lookup does not give back is
    // answered as unknown.
    if (name == QLatin1String("getspirometryrecord"))
        return document(FStore.RecordDocument(context.In(0).AsInteger(), context.Centre),
                        SerixServerTexts::UnknownRecord);
    if (name == QLatin1String("getpatientslastspirometryrecord"))
        return document(FStore.LatestRecordOfPatient(context.In(0).AsInteger(), context.Centre),
                        SerixServerTexts::NoRecords);
    if (name == QLatin1String("backupPersonalDetailsFile")) {
        // Backups belong to the account and not to the centre. The content is kept as sent,
        // without deciphering or checking, and a null value is stored as an empty one.
        FStore.AddBackup(account->Id, ServerTime(), context.In(0).AsAnsiString(),
                         context.In(1).AsBinary().value_or(QByteArray()));
        return context.Reply({TSerixValue::Boolean(true), Says()}, QStringLiteral("ok"));
    }
    if (name == QLatin1String("listPersonalDetailsFileBackupsForUser")) {
        tserixpersonaldetailsfilebackups backups;
        for (const TSerixStoredBackup& stored : FStore.Backups(account->Id)) {
            tserixpersonaldetailsfilebackup backup;
            backup.backupid = stored.Id;
            backup.backupdate = stored.Made;
            backup.backupdescription = stored.Description;
            backups.Add(backup);
        }
        return context.Reply({TSerixValue::Boolean(true), TSerixValue::Object(backups), Says()},
                             QStringLiteral("ok, %1 found").arg(backups.Count()));
    }
    if (name == QLatin1String("restorePersonalDetailsFile"))
        return document(FStore.BackupContent(context.In(0).AsInteger(), account->Id),
                        SerixServerTexts::UnknownBackup);
    if (name == QLatin1String("getPatientData")) {
        const qint32 patient = context.In(0).AsInteger();
        // Keeps two cases apart: an unknown patient is refused, while a known one without data
        // gets an empty document and a success.
        if (!FStore.PatientOfCentre(patient, context.Centre))
            return document(std::nullopt, SerixServerTexts::UnknownPatient);
        const std::optional<QByteArray> data = FStore.PatientData(patient, context.Centre);
        // There is a document in either case here, so the refusal text is not used and stays
        // empty.
        return document(data ? *data : EmptyPatientData(), QString());
    }
    if (name == QLatin1String("setPatientData"))
        return SetPatientData(context);
    if (name == QLatin1String("getusers"))
        return Users(context);
    if (name == QLatin1String("getAuditData"))
        return AuditData(context);
    context.Fault(QString(), SerixServerTexts::NotAvailable, QStringLiteral("not available"));
}

// Takes a record in two forms: the XML tree, which is what gets stored, and the parsed record,
// from which the searchable facts are drawn. Every refusal comes before the store is asked to
// write.
void TSerixServerService::SaveRecord(TContext& context)
{
    // Refusals carry the same four values as a success, with 0 for both ids.
    auto refuse = [&](const QString& text, const QString& outcome) {
        context.Reply(
            {TSerixValue::Boolean(false), Says(text), TSerixValue::Integer(0), TSerixValue::Integer(0)},
            outcome);
    };
    const std::optional<QByteArray> plain = Decipher(context.In(0).AsBinary(), RecordsPassPhrase());
    if (!plain)
        return refuse(SerixServerTexts::UnreadableRecord, QStringLiteral("refused: unreadable"));

    // Declared outside the try block because header points into this tree and withIds writes it
    // out later.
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
    // Looks at every element of each name, so a filled one cannot hide behind an empty one.
    // Elements that are present but empty are accepted.
    for (const char* name : IdentifyingElements)
        for (const TXmlNode* node : header->FindNodes(QString::fromLatin1(name)))
            if (!node->IsEmpty())
                return refuse(SerixServerTexts::IdentifyingRecord, QStringLiteral("refused: identifying"));

    const TSpirometryRecordReadOnly& read = *record.GetRecord();
    const TDemographicReadOnly& demographic = *read.GetDemographic();
    const qint32 recordId = demographic.GetInternetRecordID();
    const qint32 patientId = demographic.GetInternetPatientID();
    // A negative id means that the record, or below the patient, is not in the database yet. An id
    // of 0 or more must belong to the account's centre, or an upload could overwrite the record of
    // another one.
    if (recordId >= 0 && !FStore.RecordOfCentre(recordId, context.Centre))
        return refuse(SerixServerTexts::UnknownRecord, QStringLiteral("refused: unknown record"));
    if (patientId >= 0 && !FStore.PatientOfCentre(patientId, context.Centre))
        return refuse(SerixServerTexts::UnknownPatient, QStringLiteral("refused: unknown patient"));

    TSerixStoredRecord stored;
    stored.Patient = patientId;
    stored.Centre = context.Centre;
    stored.Creator = context.Answer.Account;
    const TSpirometryListReadOnly* timeline = read.GetTimeline();
    // These facts are stored beside the document, so that searches and audits can work without
    // parsing it again.
    stored.FirstDay = timeline->GetFirstDate();
    stored.LastDay = timeline->GetLastDate();
    stored.PositiveReason = demographic.GetPosGS();
    stored.NegativeReason = demographic.GetNegGS();
    stored.RestDays = RestDaysOf(read);
    // ReadingsOf returns readings first and days second; the order in the tie must match.
    std::tie(stored.Readings, stored.ReadingDays) = ReadingsOf(read);
    stored.Uploaded = ServerTime();
    const TSerixAgentListReadOnly* agents = demographic.GetAgents();
    for (int i = 0; i < agents->GetCount(); ++i)
        stored.Agents << agents->GetAgent(i)->GetName();

    // The store calls this with the final ids, which for a new record do not exist before then. It
    // changes the uploaded tree in place and returns the bytes to keep, so the stored document and
    // its row carry the same ids.
    auto withIds = [&](qint32 id, qint32 patient) {
        SetHeaderValue(*header, QStringLiteral("ininternetdatabase"), XmlBoolToText(true));
        SetHeaderValue(*header, QStringLiteral("internetrecordid"), QString::number(id));
        SetHeaderValue(*header, QStringLiteral("internetpatientid"), QString::number(patient));
        return document.WriteToBytes(TXmlLayout::Readable);
    };
    // Returns the record id first and the patient id second. Both go back to the client, and an
    // upload that carries that record id replaces this record.
    const std::pair<qint32, qint32> ids =
        recordId >= 0 ? FStore.ReplaceRecord(recordId, stored, withIds) : FStore.AddRecord(stored, withIds);
    context.Reply({TSerixValue::Boolean(true), Says(), TSerixValue::Integer(ids.first),
                   TSerixValue::Integer(ids.second)},
                  recordId >= 0 ? QStringLiteral("ok, replaced") : QStringLiteral("ok, new"));
}

// Local time as a day number plus a fraction of a day, so noon adds 0.5. The clock's milliseconds
// are kept.
TDateTime TSerixServerService::ServerTime() const
{
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(FClock());
    const QDate d = now.date();
    const QTime t = now.time();
    return EncodeDate(d.year(), d.month(), d.day()) + EncodeTime(t.hour(), t.minute(), t.second(), t.msec());
}

// Has the patients and patient elements that SetPatientData demands of an upload, but nothing
// filled in.
QByteArray TSerixServerService::EmptyPatientData()
{
    const std::unique_ptr<TXmlDocument> document = CreateAnonymousDetailsDocument();
    document->GetRoot()->FindNode(QStringLiteral("patients"))->NodeNew(QStringLiteral("patient"));
    return document->WriteToBytes(TXmlLayout::Readable);
}

// Stores the deciphered document as it was sent, after checking its outline: root name, version
// and at least one patient. A refusal returns 0 as the patient id.
void TSerixServerService::SetPatientData(TContext& context)
{
    auto refuse = [&](const QString& text, const QString& outcome) {
        context.Reply({TSerixValue::Boolean(false), Says(text), TSerixValue::Integer(0)}, outcome);
    };
    const qint32 patient = context.In(0).AsInteger();
    const std::optional<QByteArray> plain = Decipher(context.In(1).AsBinary(), AnonymousDetailsPassPhrase());
    bool readable = false;
    if (plain) {
        try {
            TXmlDocument document;
            document.LoadFromBytes(*plain);
            const TXmlNode* root = document.GetRoot();
            const TXmlNode* version = root->FindNode(QStringLiteral("version"));
            const TXmlNode* patients = root->FindNode(QStringLiteral("patients"));
            // An older or equal version is accepted and a newer one refused, as this program may
            // not understand it. Both elements are tested for null before they are used.
            readable = root->GetName() == QLatin1String("anonymousdetails") && version &&
                       version->GetValueAsInteger() <= AnonymousDetailsDocumentVersion && patients &&
                       patients->FindNode(QStringLiteral("patient"));
        } catch (const std::exception&) {
            readable = false;
        }
    }
    // readable can be true only when plain holds a value, so plain may be dereferenced from here
    // on.
    if (!readable)
        return refuse(SerixServerTexts::UnreadablePatientData, QStringLiteral("refused: unreadable"));
    // A negative id asks for a new patient and skips the test; the id that the store returns is
    // sent back.
    if (patient >= 0 && !FStore.PatientOfCentre(patient, context.Centre))
        return refuse(SerixServerTexts::UnknownPatient, QStringLiteral("refused: unknown patient"));
    const qint32 id =
        FStore.SetPatientData(patient, context.Centre, context.Answer.Account, ServerTime(), *plain);
    context.Reply({TSerixValue::Boolean(true), Says(), TSerixValue::Integer(id)},
                  patient >= 0 ? QStringLiteral("ok, replaced") : QStringLiteral("ok, new"));
}

void TSerixServerService::Users(TContext& context)
{
    tserixuseractivities users;
    for (const TSerixUserActivity& stored : FStore.Users(context.Centre)) {
        tserixuseractivity user;
        user.username = stored.Name;
        user.userid = stored.Id;
        user.useremail = stored.Email;
        user.numspirometryrecords = stored.Records;
        user.numauditrecords = stored.AnonymousDetails;
        user.dateoffirstrecord = stored.FirstUpload;
        user.dateoflastrecord = stored.LastUpload;
        users.Add(user);
    }
    context.Reply({TSerixValue::Boolean(true), TSerixValue::Object(users), Says()},
                  QStringLiteral("ok, %1 found").arg(users.Count()));
}

namespace
{
// Distinct ids of at least 1, in the order given.
std::vector<qint32> AuditIds(const TSerixValue& value)
{
    std::vector<qint32> ids;
    std::set<qint32> seen;
    // The cast gives null for a missing object or one of another type, and the list then stays
    // empty, so the audit counts nothing instead of failing.
    if (const auto* list = dynamic_cast<const integers*>(value.AsObject()))
        for (int i = 0; i < list->Count(); ++i) {
            const qint32 id = list->GetItems(i);
            // The range test comes first, so invalid ids are not remembered. The input 5, 0, 5, 2
            // gives 5, 2, and a record sent twice is counted once.
            if (id >= 1 && seen.insert(id).second)
                ids.push_back(id);
        }
    return ids;
}

// Writes both numbers and leaves the division to the reader. With nothing to count the denominator
// is 0 and is written so.
void AddData(TXmlNode& datas, const QString& title, int numerator, int denominator,
             const QString& datatype = QStringLiteral("fraction"))
{
    TXmlNode* data = datas.NodeNew(QStringLiteral("data"));
    data->SetAttribute(QStringLiteral("title"), title);
    data->SetAttribute(QStringLiteral("datatype"), datatype);
    data->SetAttribute(QStringLiteral("numerator"), QString::number(numerator));
    data->SetAttribute(QStringLiteral("denominator"), QString::number(denominator));
}

// Returns the element that AddData fills. It belongs to the document, so the reference holds as
// long as the document does.
TXmlNode& AddCategory(TXmlNode& root, const QString& name, const QString& hint)
{
    TXmlNode* category = root.NodeNew(QStringLiteral("category"));
    category->SetAttribute(QStringLiteral("name"), name);
    TXmlNode* datas = category->NodeNew(QStringLiteral("datas"));
    category->NodeNew(QStringLiteral("hints"))->WriteString(QStringLiteral("hint"), hint);
    return *datas;
}
} // namespace

// Counts over the given records and patients and writes three categories: record details, clinical
// details and audit. Ids that are not found in the account's centre are passed over and do not
// enter the denominators.
void TSerixServerService::AuditData(TContext& context)
{
    using namespace SerixAuditTitles;
    const std::vector<qint32> recordIds = AuditIds(context.In(0));
    const std::vector<qint32> patientIds = AuditIds(context.In(1));

    int records = 0, fourWeeks = 0, fourADay = 0, readings = 0, readingDays = 0, agent = 0;
    for (qint32 id : recordIds) {
        std::optional<TSerixAuditRecord> record = FStore.AuditRecord(id, context.Centre);
        if (!record)
            continue;
        if (!record->Readings) {
            // Kept before readings were counted: counted once now.
            record->Readings = std::make_pair(0, 0);
            if (const std::optional<QByteArray> bytes = FStore.RecordDocument(id, context.Centre)) {
                try {
                    TXmlDocument document;
                    document.LoadFromBytes(*bytes);
                    TSpirometryRecordContainer container;
                    TProcessUserMessagesStoreInMemory messages{QString()};
                    container.GetRecord()->ReadXMLDocument(document, messages, false);
                    record->Readings = ReadingsOf(*container.GetRecordReadOnly());
                } catch (const std::exception&) {
                }
            }
            // Stored even when the document was missing or could not be read. The zeros set above
            // then stay, and the next audit does not try again.
            FStore.SetRecordReadings(id, record->Readings->first, record->Readings->second);
        }
        ++records;
        const auto [count, days] = *record->Readings;
        // Both end days count, hence the 1: a record from day 100 to day 127 spans 28 days and
        // passes, one to day 126 does not.
        if (DayNumber(record->LastDay) - DayNumber(record->FirstDay) + 1 >= 28)
            ++fourWeeks;
        // An average over the days that have readings: 40 readings on 10 days pass, 39 do not.
        // Without the first test a record with no readings would pass, as 0 >= 0.
        if (days > 0 && count >= 4 * days)
            ++fourADay;
        readings += count;
        readingDays += days;
        if (record->NamesAnAgent)
            ++agent;
    }

    // The places in both arrays follow the titles of ClinicalItems and VisitItems, so a new item
    // must be added at the same place in the array and in the list. Facts start as false, which is
    // how a patient without data is counted.
    struct TPatientFacts {
        bool Clinical[9] = {};
        bool ByVisit3[6] = {};
    };
    std::vector<TPatientFacts> patients;
    for (qint32 id : patientIds) {
        if (!FStore.PatientOfCentre(id, context.Centre))
            continue;
        TPatientFacts facts;
        if (const std::optional<QByteArray> bytes = FStore.PatientData(id, context.Centre)) {
            try {
                TXmlDocument document;
                document.LoadFromBytes(*bytes);
                TAnonymousPatientDetailsContainer container;
                const TXmlNode* list = document.GetRoot()->FindNode(QStringLiteral("patients"));
                // Without a patient element the container keeps its initial values, and those are
                // what get judged below.
                if (const TXmlNode* patient = list ? list->FindNode(QStringLiteral("patient")) : nullptr)
                    container.GetEditable()->ReadFromXML(*patient);
                const TAnonymousPatientDetailsReadOnly& d = *container.GetReadOnly();
                // Asks whether an item was filled in, not what it says: any answer other than not
                // sure counts. For the first exposure both NoDate and 0 stand for no date.
                const bool clinical[] = {d.GetSmoking() != stUnknown,
                                         d.GetAtopy() != T4SNotSure,
                                         d.GetPreExistingAsthma() != T4SNotSure,
                                         d.GetImprovingWeekends() != T4SNotSure,
                                         d.GetImprovingHolidays() != T4SNotSure,
                                         !d.GetPD20AtWork().trimmed().isEmpty(),
                                         !d.GetPD20AwayFromWork().trimmed().isEmpty(),
                                         d.GetFirstExposure() != NoDate && d.GetFirstExposure() != 0,
                                         d.GetOAMoreLikelyThanNot() != T4SNotSure};
                std::copy(std::begin(clinical), std::end(clinical), facts.Clinical);
                const TVisitStatus visits[] = {d.GetOccupationHistory(), d.GetFEV1FVC(),
                                               d.GetSerialPEFs(),        d.GetSpecificIgE(),
                                               d.GetEmploymentAdvice(),  d.GetCompensationAdvice()};
                // Rests on the order of the enumeration: values from vsByVisit1 up to vsByVisit3
                // count, those before or after do not.
                for (size_t i = 0; i < std::size(visits); ++i)
                    facts.ByVisit3[i] = visits[i] >= vsByVisit1 && visits[i] <= vsByVisit3;
            } catch (const std::exception&) {
                // Drops facts already copied before the failure. The patient is still added below
                // and so stays in the denominator.
                facts = TPatientFacts();
            }
        }
        patients.push_back(facts);
    }

    TXmlDocument document(QStringLiteral("auditdata"));
    TXmlNode& root = *document.GetRoot();
    TXmlNode& recordDatas = AddCategory(root, RecordDetails(), RecordHint());
    AddData(recordDatas, FourWeeks(), fourWeeks, records);
    AddData(recordDatas, FourReadingsADay(), fourADay, records);
    // An average over the records together, not a mean of their averages: 30 readings on 10 days
    // and 50 on 10 give 80 over 20, which is 4.
    AddData(recordDatas, ReadingsPerDay(), readings, readingDays, QStringLiteral("average"));
    AddData(recordDatas, NamingAnAgent(), agent, records);
    const int count = int(patients.size());
    TXmlNode& clinicalDatas = AddCategory(root, ClinicalDetails(), ClinicalHint());
    const QStringList clinical = ClinicalItems();
    // The index picks both the title and the fact, so the list may hold no more than the nine
    // places of Clinical.
    for (int i = 0; i < clinical.size(); ++i)
        AddData(clinicalDatas, clinical[i],
                int(std::count_if(patients.begin(), patients.end(),
                                  [&](const TPatientFacts& p) { return p.Clinical[i]; })),
                count);
    TXmlNode& auditDatas = AddCategory(root, Audit(), AuditHint());
    const QStringList visits = VisitItems();
    // Same pairing as above, here limited to the six places of ByVisit3.
    for (int i = 0; i < visits.size(); ++i)
        AddData(auditDatas, visits[i],
                int(std::count_if(patients.begin(), patients.end(),
                                  [&](const TPatientFacts& p) { return p.ByVisit3[i]; })),
                count);
    // The outcome gives the records and patients that were counted, which can be fewer than the
    // ids asked for.
    context.Reply({TSerixValue::Boolean(true), Says(),
                   TSerixValue::Binary(document.WriteToBytes(TXmlLayout::Readable))},
                  QStringLiteral("ok, %1 records, %2 patients").arg(records).arg(count));
}
