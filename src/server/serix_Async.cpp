/*
 * Carries out the Serix server's login and record operations from the client side, in an
 * asynchronous and a synchronous form. Both look the operation up in its service description,
 * encode the arguments, pass the bytes to a channel and decode the reply into a list whose item 0
 * is the result and whose later items are the out parameters. An asynchronous call is an Invoke, a
 * wait for OnAnswerReceived and one Retrieve for the same operation; a synchronous one does it all
 * in Call. A process-wide hook passes on transfer progress, and a mutex-guarded registry lists
 * type names and creates synchronous proxies by service name or interface id.
 */
#include "serix_Async.h"

#include <QMutex>

#include <map>

namespace
{
// One hook serves the whole process, tied to a single channel: setting it for another channel
// replaces the handler of the first.
struct TProgressHook {
    ISerixServerChannel* Channel = nullptr;
    TSerixServerProgress Handler;
};
TProgressHook& ProgressHook()
{
    static TProgressHook hook;
    return hook;
}
void ReportProgress(ISerixServerChannel* channel, TSerixProgressDirection direction, qint64 done,
                    qint64 total)
{
    const TProgressHook& hook = ProgressHook();
    // Progress of a channel other than the hooked one is dropped. With the handler set for channel
    // A, bytes arriving on channel B report nothing.
    if (hook.Handler && hook.Channel == channel)
        hook.Handler(direction, done, total);
}

// Turns an operation name into its description. An unknown name throws here, before a request is
// encoded or sent. The result refers into the service's own table, so it is not to be kept longer
// than the service.
const TSerixOperation& OperationOf(const TSerixService& service, const char* operation)
{
    const TSerixOperation* op = service.FindOperation(operation);
    if (!op)
        throw Exception(QStringLiteral("%1 has no operation %2")
                            .arg(QString::fromLatin1(service.Name), QString::fromLatin1(operation)));
    return *op;
}

QByteArray ContentTypeOf(const ISerixServerMessage* message)
{
    // SOAP is declared only when the message says so; a null message or one of another format
    // counts as binary.
    return SerixWire::ContentType(
        message && message->GetFormat() == TSerixServerFormat::SOAP ? TSerixFormat::Soap : TSerixFormat::Bin);
}

// Proxies can be constructed with a null message or channel; the error comes at the first call,
// not at construction.
void CheckTransport(const ISerixServerMessage* message, const ISerixServerChannel* channel)
{
    if (!message || !channel)
        throw Exception(QStringLiteral("The connection to the Serix server has not been set up"));
}

// Passes the optional through as it is, so a missing document is not turned into an empty one at
// this point.
TSerixValue Binary(const std::optional<QByteArray>& value)
{
    return TSerixValue::Binary(value);
}
} // namespace

// Returns the previous handler but not the channel it belonged to, so a caller that wants to
// restore it must know that channel and pass it again. An empty handler switches reporting off.
TSerixServerProgress SetSerixServerProgressHandler(ISerixServerChannel* channel, TSerixServerProgress handler)
{
    TProgressHook& hook = ProgressHook();
    TSerixServerProgress previous = std::move(hook.Handler);
    hook.Channel = channel;
    hook.Handler = std::move(handler);
    return previous;
}

// ---- TSerixAsyncProxy ----

TSerixAsyncProxy::TSerixAsyncProxy(const TSerixService& service, ISerixServerMessage* message,
                                   ISerixServerChannel* channel)
    : ClientId(SerixProgramClientId()), FService(service), FMessage(message), FChannel(channel),
      FSelf(std::make_shared<TSerixAsyncProxy*>(this))
{
}

TSerixAsyncProxy::~TSerixAsyncProxy()
{
    *FSelf = nullptr;
    // The self pointer is cleared before the abort: should the channel report the broken call
    // through the answer callback, that callback finds null and leaves the half-destroyed proxy
    // alone. An idle proxy does not abort, since the channel may be in use by others.
    if (FBusy && FChannel)
        FChannel->Abort();
}

// Starts a call and returns without its answer, which arrives in the first callback below and
// waits in FReply until Retrieve. A finished hand-over is reported as complete sending progress: a
// request of 500 bytes gives 500 of 500.
void TSerixAsyncProxy::Invoke(const char* operation, const TSerixValues& ins)
{
    // A proxy carries one call at a time, because there is a single set of reply fields. The call
    // under way is not disturbed by the refusal.
    if (FBusy)
        throw EROChannelBusy(SerixAsyncTexts::Busy(QString::fromLatin1(operation)));
    CheckTransport(FMessage, FChannel);
    const TSerixOperation& op = OperationOf(FService, operation);
    const QByteArray request = EncodeSerixRequest(op, ClientId, ins);
    // Old results are dropped only now, after the checks, lookup and encoding that can throw. If
    // one of those fails, an earlier answer that has not been fetched can still be retrieved.
    FAnswerReceived = false;
    FReply.clear();
    FNoAnswer.clear();
    FInvoked = QString::fromLatin1(operation);
    // The callback may run after the proxy is gone, so it holds a weak reference rather than this.
    // The lock fails once the proxy's members are destroyed, and the null check covers the time
    // during its destructor.
    std::weak_ptr<TSerixAsyncProxy*> self = FSelf;
    // A local copy, so that neither the progress callback nor the report after Dispatch has to go
    // through the proxy, which may no longer exist by then.
    ISerixServerChannel* channel = FChannel;
    // Set before Dispatch because a channel may answer before Dispatch returns. Set afterwards, it
    // would overwrite the callback's false and leave the proxy busy for good.
    FBusy = true;
    try {
        FChannel->Dispatch(
            request, ContentTypeOf(FMessage),
            [self](const TSerixServerChannelReply& reply) {
                std::shared_ptr<TSerixAsyncProxy*> alive = self.lock();
                if (!alive || !*alive)
                    return;
                TSerixAsyncProxy& proxy = **alive;
                // Cleared before OnAnswerReceived runs, so that the handler can retrieve the
                // answer and invoke the next operation from within itself.
                proxy.FBusy = false;
                proxy.FAnswerReceived = reply.Answered;
                // Either the body or the error text is filled, never both; Retrieve tells the two
                // cases apart by FAnswerReceived. The text is kept rather than thrown, since there
                // is no caller here to catch it.
                if (reply.Answered)
                    proxy.FReply = reply.Body;
                else
                    proxy.FNoAnswer = reply.Error;
                if (proxy.OnAnswerReceived)
                    proxy.OnAnswerReceived();
            },
            [channel](qint64 received, qint64 total) {
                ReportProgress(channel, TSerixProgressDirection::Receiving, received, total);
            });
    } catch (...) {
        // No answer will come for a request that was not dispatched, so the proxy must be free
        // again. FInvoked keeps the operation's name, and a Retrieve for it then reports that
        // nothing was received.
        FBusy = false;
        throw;
    }
    // The request is handed over whole: from here the server works on it.
    ReportProgress(channel, TSerixProgressDirection::Sending, request.size(), request.size());
}

// Hands out the answer of the last Invoke, once. It does not wait: called too early it throws and
// leaves the pending call as it is.
TSerixValues TSerixAsyncProxy::Retrieve(const char* operation)
{
    const QString name = QString::fromLatin1(operation);
    // Asking for another operation than the one invoked throws without using up the answer. After
    // invoking getusers, retrieving searchbyuser fails, and retrieving getusers still works.
    if (name != FInvoked)
        throw EROAsyncError(SerixAsyncTexts::Mismatch(name, FInvoked));
    if (!FAnswerReceived) {
        // A call that ended without an answer throws the channel's error text, and does so again
        // on a repeated Retrieve, as nothing is cleared here. A call still running, or one that
        // failed with an empty text, falls through to the not-received error.
        if (!FBusy && !FNoAnswer.isEmpty())
            throw ESerixServerNoAnswer(FNoAnswer);
        throw EROAsyncError(SerixAsyncTexts::NotReceived(name));
    }
    // The answer is taken out before it is decoded, so a reply that fails to decode is spent as
    // well. A second Retrieve then fails on the name check, since FInvoked is empty.
    const QByteArray reply = std::exchange(FReply, QByteArray());
    FAnswerReceived = false;
    FInvoked.clear();
    // The message object reads the reply before the values are decoded from the same bytes; if it
    // throws, no values are returned.
    FMessage->ReadFromStream(reply);
    return DecodeSerixReply(OperationOf(FService, operation), reply);
}

// ---- servicelogin ----

Tservicelogin_AsyncProxy::Tservicelogin_AsyncProxy(ISerixServerMessage* message, ISerixServerChannel* channel)
    : TSerixAsyncProxy(servicelogin(), message, channel)
{
}

// The values go in the order of the operation's parameters; the position is what links a value to
// its parameter, as no names are passed. The same holds for the other Invoke methods.
void Tservicelogin_AsyncProxy::Invoke_login(const QString& email, const QByteArray& password,
                                            qint32 serixversion)
{
    Invoke("login", {TSerixValue::AnsiString(email), TSerixValue::Binary(password),
                     TSerixValue::Integer(serixversion)});
}
// There is no Retrieve for logout here. The proxy still counts as busy until the channel calls
// back, so another Invoke before that is refused.
void Tservicelogin_AsyncProxy::Invoke_logout()
{
    Invoke("logout", {});
}
void Tservicelogin_AsyncProxy::Invoke_responding()
{
    Invoke("responding", {});
}
void Tservicelogin_AsyncProxy::Invoke_checkdatabase()
{
    Invoke("checkdatabase", {});
}

// The object is reset before Retrieve, so that an exception leaves the caller with null and not
// with the details of an earlier login. The other Retrieve methods treat their objects and
// documents in the same way.
bool Tservicelogin_AsyncProxy::Retrieve_login(std::unique_ptr<tserixlogininfo>& logininfo)
{
    logininfo.reset();
    TSerixValues outs = Retrieve("login");
    // TakeObject moves the object out of the list and gives its ownership to the caller, so an
    // item can be taken once.
    logininfo = outs.at(1).TakeObject<tserixlogininfo>();
    return outs.at(0).AsBoolean();
}
QString Tservicelogin_AsyncProxy::Retrieve_responding()
{
    return Retrieve("responding").at(0).AsAnsiString();
}
bool Tservicelogin_AsyncProxy::Retrieve_checkdatabase()
{
    return Retrieve("checkdatabase").at(0).AsBoolean();
}

// ---- serviceserix ----

Tserviceserix_AsyncProxy::Tserviceserix_AsyncProxy(ISerixServerMessage* message, ISerixServerChannel* channel)
    : TSerixAsyncProxy(serviceserix(), message, channel)
{
}

void Tserviceserix_AsyncProxy::Invoke_saveserialspirometryrecord(const TBinary& sxf)
{
    Invoke("saveserialspirometryrecord", {Binary(sxf)});
}
void Tserviceserix_AsyncProxy::Invoke_searchbycurrentuser()
{
    Invoke("searchbycurrentuser", {});
}
void Tserviceserix_AsyncProxy::Invoke_getspirometryrecord(qint32 recordid)
{
    Invoke("getspirometryrecord", {TSerixValue::Integer(recordid)});
}
void Tserviceserix_AsyncProxy::Invoke_getpatientslastspirometryrecord(qint32 internetpatientid)
{
    Invoke("getpatientslastspirometryrecord", {TSerixValue::Integer(internetpatientid)});
}
// The description comes before the file in the request. A file without a value is passed on as
// such and not refused here.
void Tserviceserix_AsyncProxy::Invoke_backupPersonalDetailsFile(const QString& description,
                                                                const TBinary& mangledfile)
{
    Invoke("backupPersonalDetailsFile", {TSerixValue::AnsiString(description), Binary(mangledfile)});
}
void Tserviceserix_AsyncProxy::Invoke_restorePersonalDetailsFile(qint32 backupid)
{
    Invoke("restorePersonalDetailsFile", {TSerixValue::Integer(backupid)});
}
void Tserviceserix_AsyncProxy::Invoke_listPersonalDetailsFileBackupsForUser()
{
    Invoke("listPersonalDetailsFileBackupsForUser", {});
}
void Tserviceserix_AsyncProxy::Invoke_getPatientData(qint32 internetpatientid)
{
    Invoke("getPatientData", {TSerixValue::Integer(internetpatientid)});
}
// The id sent may differ from the one that comes back: the matching Retrieve returns an id of its
// own, which callers should read from there.
void Tserviceserix_AsyncProxy::Invoke_setPatientData(qint32 internetpatientid, const TBinary& patientdata)
{
    Invoke("setPatientData", {TSerixValue::Integer(internetpatientid), Binary(patientdata)});
}
void Tserviceserix_AsyncProxy::Invoke_getusers()
{
    Invoke("getusers", {});
}
void Tserviceserix_AsyncProxy::Invoke_searchbyuser(qint32 userid)
{
    Invoke("searchbyuser", {TSerixValue::Integer(userid)});
}
void Tserviceserix_AsyncProxy::Invoke_searchbynegativegoldstandard(qint32 restdaysrequired)
{
    Invoke("searchbynegativegoldstandard", {TSerixValue::Integer(restdaysrequired)});
}
void Tserviceserix_AsyncProxy::Invoke_searchbypositivegoldstandard()
{
    Invoke("searchbypositivegoldstandard", {});
}
void Tserviceserix_AsyncProxy::Invoke_searchbyagent(const QString& agent)
{
    Invoke("searchbyagent", {TSerixValue::AnsiString(agent)});
}
// Like logout, this has no Retrieve here, as no result is read back.
void Tserviceserix_AsyncProxy::Invoke_quit()
{
    Invoke("quit", {});
}
// Both lists are encoded inside Invoke, before it returns, so the caller's lists need to live no
// longer than this call. Records come first, patients second; both are of the same type, so a swap
// would compile.
void Tserviceserix_AsyncProxy::Invoke_getAuditData(const integers& internetrecordids,
                                                   const integers& internetpatientids)
{
    Invoke("getAuditData", {TSerixValue::Object(internetrecordids), TSerixValue::Object(internetpatientids)});
}

// Only the message is reset up front. If Retrieve throws, the two ids keep whatever the caller had
// in them, so they mean something only after a normal return.
bool Tserviceserix_AsyncProxy::Retrieve_saveserialspirometryrecord(TSays& messageforuser,
                                                                   qint32& replacedrecordid,
                                                                   qint32& replacedinternetpatientid)
{
    messageforuser.reset();
    TSerixValues outs = Retrieve("saveserialspirometryrecord");
    messageforuser = outs.at(1).TakeObject<tserixsays>();
    replacedrecordid = outs.at(2).AsInteger();
    replacedinternetpatientid = outs.at(3).AsInteger();
    return outs.at(0).AsBoolean();
}
// Shared by the searchby methods, whose replies have the same layout: result, records, message.
// The name passed must be the one invoked, or Retrieve throws.
bool Tserviceserix_AsyncProxy::RetrieveSearch(const char* operation,
                                              std::unique_ptr<tserixopenfiles>& records,
                                              TSays& messageforuser)
{
    records.reset();
    messageforuser.reset();
    TSerixValues outs = Retrieve(operation);
    records = outs.at(1).TakeObject<tserixopenfiles>();
    messageforuser = outs.at(2).TakeObject<tserixsays>();
    return outs.at(0).AsBoolean();
}
// For replies laid out as result, document, message. The document stays optional, so a caller must
// test it for a value before using it.
bool Tserviceserix_AsyncProxy::RetrieveDocument(const char* operation, TBinary& document,
                                                TSays& messageforuser)
{
    document.reset();
    messageforuser.reset();
    TSerixValues outs = Retrieve(operation);
    document = outs.at(1).AsBinary();
    messageforuser = outs.at(2).TakeObject<tserixsays>();
    return outs.at(0).AsBoolean();
}
bool Tserviceserix_AsyncProxy::Retrieve_searchbycurrentuser(std::unique_ptr<tserixopenfiles>& records,
                                                            TSays& messageforuser)
{
    return RetrieveSearch("searchbycurrentuser", records, messageforuser);
}
bool Tserviceserix_AsyncProxy::Retrieve_getspirometryrecord(TBinary& sxf, TSays& messageforuser)
{
    return RetrieveDocument("getspirometryrecord", sxf, messageforuser);
}
bool Tserviceserix_AsyncProxy::Retrieve_getpatientslastspirometryrecord(TBinary& sxf, TSays& messageforuser)
{
    return RetrieveDocument("getpatientslastspirometryrecord", sxf, messageforuser);
}
// The reply brings no document, just the result and the message, so the shared helper for
// documents does not fit.
bool Tserviceserix_AsyncProxy::Retrieve_backupPersonalDetailsFile(TSays& messageforuser)
{
    messageforuser.reset();
    TSerixValues outs = Retrieve("backupPersonalDetailsFile");
    messageforuser = outs.at(1).TakeObject<tserixsays>();
    return outs.at(0).AsBoolean();
}
bool Tserviceserix_AsyncProxy::Retrieve_restorePersonalDetailsFile(TBinary& mangledfile,
                                                                   TSays& messageforuser)
{
    return RetrieveDocument("restorePersonalDetailsFile", mangledfile, messageforuser);
}
bool Tserviceserix_AsyncProxy::Retrieve_listPersonalDetailsFileBackupsForUser(
    std::unique_ptr<tserixpersonaldetailsfilebackups>& backups, TSays& messageforuser)
{
    backups.reset();
    messageforuser.reset();
    TSerixValues outs = Retrieve("listPersonalDetailsFileBackupsForUser");
    backups = outs.at(1).TakeObject<tserixpersonaldetailsfilebackups>();
    messageforuser = outs.at(2).TakeObject<tserixsays>();
    return outs.at(0).AsBoolean();
}
bool Tserviceserix_AsyncProxy::Retrieve_getPatientData(TBinary& patientdata, TSays& messageforuser)
{
    return RetrieveDocument("getPatientData", patientdata, messageforuser);
}
// The message is item 1 and the patient id item 2. As the id is not reset, it is left unchanged
// when Retrieve throws.
bool Tserviceserix_AsyncProxy::Retrieve_setPatientData(TSays& messageforuser,
                                                       qint32& returnedinternetpatientid)
{
    messageforuser.reset();
    TSerixValues outs = Retrieve("setPatientData");
    messageforuser = outs.at(1).TakeObject<tserixsays>();
    returnedinternetpatientid = outs.at(2).AsInteger();
    return outs.at(0).AsBoolean();
}
bool Tserviceserix_AsyncProxy::Retrieve_getusers(std::unique_ptr<tserixuseractivities>& users,
                                                 TSays& messageforuser)
{
    users.reset();
    messageforuser.reset();
    TSerixValues outs = Retrieve("getusers");
    users = outs.at(1).TakeObject<tserixuseractivities>();
    messageforuser = outs.at(2).TakeObject<tserixsays>();
    return outs.at(0).AsBoolean();
}
bool Tserviceserix_AsyncProxy::Retrieve_searchbyuser(std::unique_ptr<tserixopenfiles>& records,
                                                     TSays& messageforuser)
{
    return RetrieveSearch("searchbyuser", records, messageforuser);
}
bool Tserviceserix_AsyncProxy::Retrieve_searchbynegativegoldstandard(
    std::unique_ptr<tserixopenfiles>& records, TSays& messageforuser)
{
    return RetrieveSearch("searchbynegativegoldstandard", records, messageforuser);
}
bool Tserviceserix_AsyncProxy::Retrieve_searchbypositivegoldstandard(
    std::unique_ptr<tserixopenfiles>& records, TSays& messageforuser)
{
    return RetrieveSearch("searchbypositivegoldstandard", records, messageforuser);
}
bool Tserviceserix_AsyncProxy::Retrieve_searchbyagent(std::unique_ptr<tserixopenfiles>& records,
                                                      TSays& messageforuser)
{
    return RetrieveSearch("searchbyagent", records, messageforuser);
}
// Here the message comes before the data, the reverse of RetrieveDocument, which would read items
// 1 and 2 as the wrong kinds. That is why this method unpacks its reply itself.
bool Tserviceserix_AsyncProxy::Retrieve_getAuditData(TSays& messageforuser, TBinary& auditdata)
{
    messageforuser.reset();
    auditdata.reset();
    TSerixValues outs = Retrieve("getAuditData");
    messageforuser = outs.at(1).TakeObject<tserixsays>();
    auditdata = outs.at(2).AsBinary();
    return outs.at(0).AsBoolean();
}

// The proxy keeps the plain pointers it is given and does not own them: message and channel must
// outlive it, as its destructor may still call the channel.
std::shared_ptr<Tservicelogin_AsyncProxy> Coservicelogin_Async(ISerixServerMessage* message,
                                                               ISerixServerChannel* channel)
{
    return std::make_shared<Tservicelogin_AsyncProxy>(message, channel);
}
std::shared_ptr<Tserviceserix_AsyncProxy> Coserviceserix_Async(ISerixServerMessage* message,
                                                               ISerixServerChannel* channel)
{
    return std::make_shared<Tserviceserix_AsyncProxy>(message, channel);
}

// ---- Synchronous proxies ----

TSerixSyncProxy::TSerixSyncProxy(const TSerixService& service, ISerixServerMessage* message,
                                 ISerixServerChannel* channel)
    : ClientId(SerixProgramClientId()), FService(service), FMessage(message), FChannel(channel)
{
}

// Sends the request and has the reply when it returns, so there is no busy flag or stored answer
// as in the asynchronous proxy. The lookup comes before the sending, so a wrong name causes no
// traffic.
TSerixValues TSerixSyncProxy::Call(const char* operation, const TSerixValues& ins)
{
    CheckTransport(FMessage, FChannel);
    const TSerixOperation& op = OperationOf(FService, operation);
    const TSerixServerChannelReply reply =
        FChannel->Send(EncodeSerixRequest(op, ClientId, ins), ContentTypeOf(FMessage));
    // A failed transport throws the same exception type as the asynchronous Retrieve, so callers
    // can treat both forms alike.
    if (!reply.Answered)
        throw ESerixServerNoAnswer(reply.Error);
    // A one-way operation has no reply to decode and yields an empty list. A wrapper that reads
    // item 0 must therefore belong to an operation that is not one-way.
    if (op.OneWay())
        return {};
    FMessage->ReadFromStream(reply.Body);
    return DecodeSerixReply(op, reply.Body);
}

Tservicelogin_Proxy::Tservicelogin_Proxy(ISerixServerMessage* message, ISerixServerChannel* channel)
    : TSerixSyncProxy(servicelogin(), message, channel)
{
}
// Same reply layout as the asynchronous login: item 0 tells whether it succeeded, item 1 holds the
// details. A false result is a normal return; a transport failure is an exception.
bool Tservicelogin_Proxy::login(const QString& email, const QByteArray& password, qint32 serixversion,
                                std::unique_ptr<tserixlogininfo>& logininfo)
{
    logininfo.reset();
    TSerixValues outs = Call("login", {TSerixValue::AnsiString(email), TSerixValue::Binary(password),
                                       TSerixValue::Integer(serixversion)});
    logininfo = outs.at(1).TakeObject<tserixlogininfo>();
    return outs.at(0).AsBoolean();
}
// The returned list is ignored, so this works whether or not the operation is one-way.
void Tservicelogin_Proxy::logout()
{
    Call("logout", {});
}
QString Tservicelogin_Proxy::responding()
{
    return Call("responding", {}).at(0).AsAnsiString();
}
bool Tservicelogin_Proxy::checkdatabase()
{
    return Call("checkdatabase", {}).at(0).AsBoolean();
}

Tserviceserix_Proxy::Tserviceserix_Proxy(ISerixServerMessage* message, ISerixServerChannel* channel)
    : TSerixSyncProxy(serviceserix(), message, channel)
{
}
// As in the asynchronous form, the two ids are written after the call has succeeded and are
// otherwise left alone.
bool Tserviceserix_Proxy::saveserialspirometryrecord(const TBinary& sxf, TSays& messageforuser,
                                                     qint32& replacedrecordid,
                                                     qint32& replacedinternetpatientid)
{
    messageforuser.reset();
    TSerixValues outs = Call("saveserialspirometryrecord", {Binary(sxf)});
    messageforuser = outs.at(1).TakeObject<tserixsays>();
    replacedrecordid = outs.at(2).AsInteger();
    replacedinternetpatientid = outs.at(3).AsInteger();
    return outs.at(0).AsBoolean();
}
// Synchronous counterpart of RetrieveSearch; it also takes the arguments, because sending and
// unpacking happen in one step. The outputs are cleared before Call, so an exception leaves no old
// search result behind.
bool Tserviceserix_Proxy::Search(const char* operation, const TSerixValues& ins,
                                 std::unique_ptr<tserixopenfiles>& records, TSays& messageforuser)
{
    records.reset();
    messageforuser.reset();
    TSerixValues outs = Call(operation, ins);
    records = outs.at(1).TakeObject<tserixopenfiles>();
    messageforuser = outs.at(2).TakeObject<tserixsays>();
    return outs.at(0).AsBoolean();
}
bool Tserviceserix_Proxy::searchbycurrentuser(std::unique_ptr<tserixopenfiles>& records,
                                              TSays& messageforuser)
{
    return Search("searchbycurrentuser", {}, records, messageforuser);
}
namespace
{
// Takes the list by value because TakeObject changes it. It does not reset its outputs: the Call
// in the argument has already run when the body starts, so a reset here would come too late if
// that call throws. Callers must clear both outputs first.
bool ReadDocument(TSerixValues outs, std::optional<QByteArray>& document, std::unique_ptr<tserixsays>& says)
{
    document = outs.at(1).AsBinary();
    says = outs.at(2).TakeObject<tserixsays>();
    return outs.at(0).AsBoolean();
}
} // namespace
// The resets have to stand before the return statement, for the reason given at ReadDocument; the
// other methods that use it follow the same pattern.
bool Tserviceserix_Proxy::getspirometryrecord(qint32 recordid, TBinary& sxf, TSays& messageforuser)
{
    sxf.reset();
    messageforuser.reset();
    return ReadDocument(Call("getspirometryrecord", {TSerixValue::Integer(recordid)}), sxf, messageforuser);
}
bool Tserviceserix_Proxy::getpatientslastspirometryrecord(qint32 internetpatientid, TBinary& sxf,
                                                          TSays& messageforuser)
{
    sxf.reset();
    messageforuser.reset();
    return ReadDocument(Call("getpatientslastspirometryrecord", {TSerixValue::Integer(internetpatientid)}),
                        sxf, messageforuser);
}
bool Tserviceserix_Proxy::backupPersonalDetailsFile(const QString& description, const TBinary& mangledfile,
                                                    TSays& messageforuser)
{
    messageforuser.reset();
    TSerixValues outs =
        Call("backupPersonalDetailsFile", {TSerixValue::AnsiString(description), Binary(mangledfile)});
    messageforuser = outs.at(1).TakeObject<tserixsays>();
    return outs.at(0).AsBoolean();
}
// The document is returned as the server sent it, still in the form it was backed up in; nothing
// here converts it.
bool Tserviceserix_Proxy::restorePersonalDetailsFile(qint32 backupid, TBinary& mangledfile,
                                                     TSays& messageforuser)
{
    mangledfile.reset();
    messageforuser.reset();
    return ReadDocument(Call("restorePersonalDetailsFile", {TSerixValue::Integer(backupid)}), mangledfile,
                        messageforuser);
}
bool Tserviceserix_Proxy::listPersonalDetailsFileBackupsForUser(
    std::unique_ptr<tserixpersonaldetailsfilebackups>& backups, TSays& messageforuser)
{
    backups.reset();
    messageforuser.reset();
    TSerixValues outs = Call("listPersonalDetailsFileBackupsForUser", {});
    backups = outs.at(1).TakeObject<tserixpersonaldetailsfilebackups>();
    messageforuser = outs.at(2).TakeObject<tserixsays>();
    return outs.at(0).AsBoolean();
}
bool Tserviceserix_Proxy::getPatientData(qint32 internetpatientid, TBinary& patientdata,
                                         TSays& messageforuser)
{
    patientdata.reset();
    messageforuser.reset();
    return ReadDocument(Call("getPatientData", {TSerixValue::Integer(internetpatientid)}), patientdata,
                        messageforuser);
}
// On a normal return the id comes from the reply even if the result is false, so check the result
// before relying on it.
bool Tserviceserix_Proxy::setPatientData(qint32 internetpatientid, const TBinary& patientdata,
                                         TSays& messageforuser, qint32& returnedinternetpatientid)
{
    messageforuser.reset();
    TSerixValues outs =
        Call("setPatientData", {TSerixValue::Integer(internetpatientid), Binary(patientdata)});
    messageforuser = outs.at(1).TakeObject<tserixsays>();
    returnedinternetpatientid = outs.at(2).AsInteger();
    return outs.at(0).AsBoolean();
}
bool Tserviceserix_Proxy::getusers(std::unique_ptr<tserixuseractivities>& users, TSays& messageforuser)
{
    users.reset();
    messageforuser.reset();
    TSerixValues outs = Call("getusers", {});
    users = outs.at(1).TakeObject<tserixuseractivities>();
    messageforuser = outs.at(2).TakeObject<tserixsays>();
    return outs.at(0).AsBoolean();
}
bool Tserviceserix_Proxy::searchbyuser(qint32 userid, std::unique_ptr<tserixopenfiles>& records,
                                       TSays& messageforuser)
{
    return Search("searchbyuser", {TSerixValue::Integer(userid)}, records, messageforuser);
}
bool Tserviceserix_Proxy::searchbynegativegoldstandard(qint32 restdaysrequired,
                                                       std::unique_ptr<tserixopenfiles>& records,
                                                       TSays& messageforuser)
{
    return Search("searchbynegativegoldstandard", {TSerixValue::Integer(restdaysrequired)}, records,
                  messageforuser);
}
bool Tserviceserix_Proxy::searchbypositivegoldstandard(std::unique_ptr<tserixopenfiles>& records,
                                                       TSays& messageforuser)
{
    return Search("searchbypositivegoldstandard", {}, records, messageforuser);
}
bool Tserviceserix_Proxy::searchbyagent(const QString& agent, std::unique_ptr<tserixopenfiles>& records,
                                        TSays& messageforuser)
{
    return Search("searchbyagent", {TSerixValue::AnsiString(agent)}, records, messageforuser);
}
// Ignores the reply like logout, but a missing connection or a transport failure still throws.
void Tserviceserix_Proxy::quit()
{
    Call("quit", {});
}
// The reply has the message at 1 and the data at 2, so ReadDocument, which expects them the other
// way round, cannot be used. The audit data is optional and can be without a value even when the
// call returns normally.
bool Tserviceserix_Proxy::getAuditData(const integers& internetrecordids, const integers& internetpatientids,
                                       TSays& messageforuser, TBinary& auditdata)
{
    messageforuser.reset();
    auditdata.reset();
    TSerixValues outs = Call(
        "getAuditData", {TSerixValue::Object(internetrecordids), TSerixValue::Object(internetpatientids)});
    messageforuser = outs.at(1).TakeObject<tserixsays>();
    auditdata = outs.at(2).AsBinary();
    return outs.at(0).AsBoolean();
}

// ---- Registration ----

namespace
{
// Describes either a plain type name or a synchronous proxy. Plain names leave the service, the
// interface id and Make empty, and an empty Make is what marks them as not creatable.
struct TRegistered {
    QString Name;
    // For the synchronous proxies.
    QString ServiceName;
    QString InterfaceId;
    TSerixSyncProxyFactory Make;
};
// The mutex guards Entries; the functions below take it before they read or change the list.
struct TRegistry {
    QMutex Mutex;
    std::vector<TRegistered> Entries;
};
// Created on first use, so registration may run during static initialisation without depending on
// the order of files.
TRegistry& Registry()
{
    static TRegistry registry;
    return registry;
}
} // namespace

// Returns a copy made under the lock, in the order of registration. It contains type names as well
// as proxies, and is empty before Register and after Unregister.
QStringList SerixRegisteredNames()
{
    TRegistry& registry = Registry();
    QMutexLocker lock(&registry.Mutex);
    QStringList names;
    for (const TRegistered& entry : registry.Entries)
        names << entry.Name;
    return names;
}

// Finds a proxy by service name, interface id or both, ignoring case. An empty argument matches
// everything, and the first match wins: with both empty the result is the login proxy, which is
// registered before the other one.
std::unique_ptr<TSerixSyncProxy> CreateSerixSyncProxy(const QString& serviceName, const QString& interfaceId,
                                                      ISerixServerMessage* message,
                                                      ISerixServerChannel* channel)
{
    // The factory is copied out and called after the lock is released, so no proxy is constructed
    // with the mutex held and the copy stays valid if the entries are withdrawn meanwhile.
    TSerixSyncProxyFactory make;
    {
        TRegistry& registry = Registry();
        QMutexLocker lock(&registry.Mutex);
        for (const TRegistered& entry : registry.Entries) {
            // Plain type entries must be passed over first; with an empty service name and
            // interface id they would otherwise match and end the search without a factory.
            if (!entry.Make)
                continue;
            if (!serviceName.isEmpty() && entry.ServiceName.compare(serviceName, Qt::CaseInsensitive) != 0)
                continue;
            if (!interfaceId.isEmpty() && entry.InterfaceId.compare(interfaceId, Qt::CaseInsensitive) != 0)
                continue;
            make = entry.Make;
            break;
        }
    }
    // Reached with an unknown name or id, with a pair that belongs to different services, or
    // before registration.
    if (!make)
        throw Exception(
            QStringLiteral("No proxy is registered for the service \"%1\" %2").arg(serviceName, interfaceId));
    return make(message, channel);
}

// Fills the registry once: a second call finds entries and returns, so no name appears twice. A
// full registration gives 12 entries, made up of nine types, one exception name and two proxies.
void Tserix_Intf::Register()
{
    TRegistry& registry = Registry();
    QMutexLocker lock(&registry.Mutex);
    if (!registry.Entries.empty())
        return;
    for (const TSerixTypeInfo* type :
         {&tserixlogininfo::Type(), &tserixsays::Type(), &tserixopenfile::Type(),
          &tserixpersonaldetailsfilebackup::Type(), &tserixuseractivity::Type(), &tserixopenfiles::Type(),
          &tserixpersonaldetailsfilebackups::Type(), &tserixuseractivities::Type(), &integers::Type()})
        registry.Entries.push_back({QString::fromLatin1(type->Name), {}, {}, {}});
    // Registered by name alone, like the types: it appears in the list of names but cannot be
    // created through the registry.
    registry.Entries.push_back({QStringLiteral("enotauthenticated"), {}, {}, {}});
    // The order of the two proxies matters to a lookup with empty arguments, which takes the first
    // one. The factory returns a proxy that borrows the message and channel passed to it.
    registry.Entries.push_back({QStringLiteral("Tservicelogin_Proxy"),
                                QString::fromLatin1(servicelogin().Name),
                                QString::fromLatin1(servicelogin().SyncInterfaceId),
                                [](ISerixServerMessage* message, ISerixServerChannel* channel) {
                                    return std::make_unique<Tservicelogin_Proxy>(message, channel);
                                }});
    registry.Entries.push_back({QStringLiteral("Tserviceserix_Proxy"),
                                QString::fromLatin1(serviceserix().Name),
                                QString::fromLatin1(serviceserix().SyncInterfaceId),
                                [](ISerixServerMessage* message, ISerixServerChannel* channel) {
                                    return std::make_unique<Tserviceserix_Proxy>(message, channel);
                                }});
}

// Empties the registry, after which Register fills it again. Proxies already created keep working,
// as they hold no reference to their entry.
void Tserix_Intf::Unregister()
{
    TRegistry& registry = Registry();
    QMutexLocker lock(&registry.Mutex);
    // Withdrawn in the order registered.
    while (!registry.Entries.empty())
        registry.Entries.erase(registry.Entries.begin());
}
