#pragma once
// The proxies of the records server's two services: the asynchronous ones the server calls of the
// program run (one request at a time, the reply read once it has come), the synchronous ones of the
// load test, and the registration of the contract's types and synchronous proxies.

#include "serixwire.h"
#include "services/ServerClientServices.h"

#include <QStringList>

#include <functional>
#include <memory>

// Invoke_ while the proxy's request is still outstanding.
SX_DECLARE_EXCEPTION(EROChannelBusy, Exception)
// Retrieve_ of another operation than the last one invoked, or before the answer came.
SX_DECLARE_EXCEPTION(EROAsyncError, Exception)
// The request got no HTTP response (refused, reset, name look-up, TLS failure, time-out).
SX_DECLARE_EXCEPTION(ESerixServerNoAnswer, Exception)

namespace SerixAsyncTexts
{
inline QString Busy(const QString& operation)
{
    return QStringLiteral("There's already an async request to %1 in progress.").arg(operation);
}
inline QString Mismatch(const QString& retrieved, const QString& invoked)
{
    return QStringLiteral("Call to Retrieve_%1 does not match previous call to Invoke_%2.")
        .arg(retrieved, invoked);
}
inline QString NotReceived(const QString& operation)
{
    return QStringLiteral("Answer for %1 has not been received yet.").arg(operation);
}
} // namespace SerixAsyncTexts

// The direction of a progress report of the channel.
enum class TSerixProgressDirection { Sending, Receiving };
using TSerixServerProgress =
    std::function<void(TSerixProgressDirection direction, qint64 done, qint64 total)>;
// Where the proxies of the binary channel report their progress (the wait window); returns the previous.
TSerixServerProgress SetSerixServerProgressHandler(ISerixServerChannel* channel,
                                                   TSerixServerProgress handler);

// The asynchronous state every proxy shares, and the sending and reading of one operation.
class TSerixAsyncProxy
{
public:
    TSerixAsyncProxy(const TSerixService& service, ISerixServerMessage* message,
                     ISerixServerChannel* channel);
    virtual ~TSerixAsyncProxy();
    TSerixAsyncProxy(const TSerixAsyncProxy&) = delete;
    TSerixAsyncProxy& operator=(const TSerixAsyncProxy&) = delete;

    QString GetServiceName() const { return QString::fromLatin1(FService.Name); }
    // The pack's asynchronous state, in its order.
    bool GetBusy() const { return FBusy; }
    QString GetMessageID() const { return FMessageID; }
    void SetMessageID(const QString& id) { FMessageID = id; }
    bool GetAnswerReceived() const { return FAnswerReceived; }
    std::function<void()> OnAnswerReceived;

    // The client id of the messages; the program's own unless set.
    QUuid ClientId;

protected:
    void Invoke(const char* operation, const TSerixValues& ins);
    // The out-parameters of the received reply, Result first; the reply is read once.
    TSerixValues Retrieve(const char* operation);

private:
    const TSerixService& FService;
    ISerixServerMessage* FMessage;
    ISerixServerChannel* FChannel;
    bool FBusy = false;
    bool FAnswerReceived = false;
    QString FMessageID;
    QString FInvoked;
    QByteArray FReply;
    QString FNoAnswer;
    // Cleared when the proxy goes, so that a late reply finds nothing.
    std::shared_ptr<TSerixAsyncProxy*> FSelf;
};
using TSerixAsyncProxyPtr = std::shared_ptr<TSerixAsyncProxy>;

// Takes a record or array out of a value: nothing when the reply omitted it.
template <class T> std::unique_ptr<T> TakeSerixObject(TSerixValue& value)
{
    return value.TakeObject<T>();
}

class Tservicelogin_AsyncProxy : public TSerixAsyncProxy
{
public:
    Tservicelogin_AsyncProxy(ISerixServerMessage* message, ISerixServerChannel* channel);

    void Invoke_login(const QString& email, const QByteArray& password, qint32 serixversion);
    void Invoke_logout();
    void Invoke_responding();
    void Invoke_checkdatabase();

    bool Retrieve_login(std::unique_ptr<tserixlogininfo>& logininfo);
    QString Retrieve_responding();
    bool Retrieve_checkdatabase();
};

class Tserviceserix_AsyncProxy : public TSerixAsyncProxy
{
public:
    using TSays = std::unique_ptr<tserixsays>;
    using TBinary = std::optional<QByteArray>;

    Tserviceserix_AsyncProxy(ISerixServerMessage* message, ISerixServerChannel* channel);

    void Invoke_saveserialspirometryrecord(const TBinary& sxf);
    void Invoke_searchbycurrentuser();
    void Invoke_getspirometryrecord(qint32 recordid);
    void Invoke_getpatientslastspirometryrecord(qint32 internetpatientid);
    void Invoke_backupPersonalDetailsFile(const QString& description, const TBinary& mangledfile);
    void Invoke_restorePersonalDetailsFile(qint32 backupid);
    void Invoke_listPersonalDetailsFileBackupsForUser();
    void Invoke_getPatientData(qint32 internetpatientid);
    void Invoke_setPatientData(qint32 internetpatientid, const TBinary& patientdata);
    void Invoke_getusers();
    void Invoke_searchbyuser(qint32 userid);
    void Invoke_searchbynegativegoldstandard(qint32 restdaysrequired);
    void Invoke_searchbypositivegoldstandard();
    void Invoke_searchbyagent(const QString& agent);
    void Invoke_quit();
    void Invoke_getAuditData(const integers& internetrecordids, const integers& internetpatientids);

    bool Retrieve_saveserialspirometryrecord(TSays& messageforuser, qint32& replacedrecordid,
                                             qint32& replacedinternetpatientid);
    bool Retrieve_searchbycurrentuser(std::unique_ptr<tserixopenfiles>& records, TSays& messageforuser);
    bool Retrieve_getspirometryrecord(TBinary& sxf, TSays& messageforuser);
    bool Retrieve_getpatientslastspirometryrecord(TBinary& sxf, TSays& messageforuser);
    bool Retrieve_backupPersonalDetailsFile(TSays& messageforuser);
    bool Retrieve_restorePersonalDetailsFile(TBinary& mangledfile, TSays& messageforuser);
    bool
    Retrieve_listPersonalDetailsFileBackupsForUser(std::unique_ptr<tserixpersonaldetailsfilebackups>& backups,
                                                   TSays& messageforuser);
    bool Retrieve_getPatientData(TBinary& patientdata, TSays& messageforuser);
    bool Retrieve_setPatientData(TSays& messageforuser, qint32& returnedinternetpatientid);
    bool Retrieve_getusers(std::unique_ptr<tserixuseractivities>& users, TSays& messageforuser);
    bool Retrieve_searchbyuser(std::unique_ptr<tserixopenfiles>& records, TSays& messageforuser);
    bool Retrieve_searchbynegativegoldstandard(std::unique_ptr<tserixopenfiles>& records,
                                               TSays& messageforuser);
    bool Retrieve_searchbypositivegoldstandard(std::unique_ptr<tserixopenfiles>& records,
                                               TSays& messageforuser);
    bool Retrieve_searchbyagent(std::unique_ptr<tserixopenfiles>& records, TSays& messageforuser);
    bool Retrieve_getAuditData(TSays& messageforuser, TBinary& auditdata);

private:
    bool RetrieveSearch(const char* operation, std::unique_ptr<tserixopenfiles>& records,
                        TSays& messageforuser);
    bool RetrieveDocument(const char* operation, TBinary& document, TSays& messageforuser);
};

std::shared_ptr<Tservicelogin_AsyncProxy> Coservicelogin_Async(ISerixServerMessage* message,
                                                               ISerixServerChannel* channel);
std::shared_ptr<Tserviceserix_AsyncProxy> Coserviceserix_Async(ISerixServerMessage* message,
                                                               ISerixServerChannel* channel);

// ---- Synchronous proxies: each call waits in a local event loop of the calling thread, on a channel of
// that thread. ----

class TSerixSyncProxy
{
public:
    TSerixSyncProxy(const TSerixService& service, ISerixServerMessage* message, ISerixServerChannel* channel);
    virtual ~TSerixSyncProxy() = default;
    QString GetServiceName() const { return QString::fromLatin1(FService.Name); }
    QUuid ClientId;

protected:
    TSerixValues Call(const char* operation, const TSerixValues& ins);

private:
    const TSerixService& FService;
    ISerixServerMessage* FMessage;
    ISerixServerChannel* FChannel;
};

class Tservicelogin_Proxy : public TSerixSyncProxy
{
public:
    Tservicelogin_Proxy(ISerixServerMessage* message, ISerixServerChannel* channel);
    bool login(const QString& email, const QByteArray& password, qint32 serixversion,
               std::unique_ptr<tserixlogininfo>& logininfo);
    void logout();
    QString responding();
    bool checkdatabase();
};

class Tserviceserix_Proxy : public TSerixSyncProxy
{
public:
    using TSays = std::unique_ptr<tserixsays>;
    using TBinary = std::optional<QByteArray>;

    Tserviceserix_Proxy(ISerixServerMessage* message, ISerixServerChannel* channel);
    bool saveserialspirometryrecord(const TBinary& sxf, TSays& messageforuser, qint32& replacedrecordid,
                                    qint32& replacedinternetpatientid);
    bool searchbycurrentuser(std::unique_ptr<tserixopenfiles>& records, TSays& messageforuser);
    bool getspirometryrecord(qint32 recordid, TBinary& sxf, TSays& messageforuser);
    bool getpatientslastspirometryrecord(qint32 internetpatientid, TBinary& sxf, TSays& messageforuser);
    bool backupPersonalDetailsFile(const QString& description, const TBinary& mangledfile,
                                   TSays& messageforuser);
    bool restorePersonalDetailsFile(qint32 backupid, TBinary& mangledfile, TSays& messageforuser);
    bool listPersonalDetailsFileBackupsForUser(std::unique_ptr<tserixpersonaldetailsfilebackups>& backups,
                                               TSays& messageforuser);
    bool getPatientData(qint32 internetpatientid, TBinary& patientdata, TSays& messageforuser);
    bool setPatientData(qint32 internetpatientid, const TBinary& patientdata, TSays& messageforuser,
                        qint32& returnedinternetpatientid);
    bool getusers(std::unique_ptr<tserixuseractivities>& users, TSays& messageforuser);
    bool searchbyuser(qint32 userid, std::unique_ptr<tserixopenfiles>& records, TSays& messageforuser);
    bool searchbynegativegoldstandard(qint32 restdaysrequired, std::unique_ptr<tserixopenfiles>& records,
                                      TSays& messageforuser);
    bool searchbypositivegoldstandard(std::unique_ptr<tserixopenfiles>& records, TSays& messageforuser);
    bool searchbyagent(const QString& agent, std::unique_ptr<tserixopenfiles>& records,
                       TSays& messageforuser);
    void quit();
    bool getAuditData(const integers& internetrecordids, const integers& internetpatientids,
                      TSays& messageforuser, TBinary& auditdata);

private:
    bool Search(const char* operation, const TSerixValues& ins, std::unique_ptr<tserixopenfiles>& records,
                TSays& messageforuser);
};

// ---- Registration ----

using TSerixSyncProxyFactory = std::function<std::unique_ptr<TSerixSyncProxy>(ISerixServerMessage* message,
                                                                              ISerixServerChannel* channel)>;

// The contract's types, its exception and the synchronous proxies, as registered now, in order.
QStringList SerixRegisteredNames();
// The synchronous proxy registered for the service name and interface identifier (either may be given
// alone, the other empty); raises Exception when none is.
std::unique_ptr<TSerixSyncProxy> CreateSerixSyncProxy(const QString& serviceName, const QString& interfaceId,
                                                      ISerixServerMessage* message,
                                                      ISerixServerChannel* channel);

class Tserix_Intf : public Iserix_Intf
{
public:
    void Register() override;
    void Unregister() override;
};
