#pragma once
// Services of the records-server client, as the record model, the record loader, the main window, its
// commands, the patient-change notifier and the test-script runner reach them. Each slot is an interface
// named I + the module's class without its "T" (ServiceRegistry.h); the server client implements and
// src/app registers them. With a slot empty nobody is logged on, and every call reports NoServerClient
// to its processor and fails.

#include "sxdatetime.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>

class IProcessUserMessage;
class QWidget;
class TAnonymousPatientDetailsContainer;
class TInternetPersonalDetails;
class TInternetPersonalDetailsList;
class TSpirometryRecordContainer;
class TSpirometryRecordSaveable;
class TXmlDocument;

// What a call reports when the build has no server client.
struct TNoServerClient {
    static QString Title() { return QStringLiteral("Records server"); }
    static QString Text() { return QStringLiteral("This build of Serix has no records-server client."); }
};

enum class TSerixServerFormat { Binary, SOAP };

// What a channel got for one request: a response of the server (whatever its HTTP status), or none.
struct TSerixServerChannelReply {
    // An HTTP response came. Refused, reset, name look-up, TLS failure and time-out are none.
    bool Answered = false;
    int Status = 0;
    QByteArray ContentType;
    QByteArray Body;
    // Why there was no response, for the report of the call.
    QString Error;
};

// The transport objects of one wire format: the main window owns them (server start-up), the locator
// hands them out, the server client sends through them. A channel posts one request at a time to its
// target and belongs to the thread that made it.
class ISerixServerChannel
{
public:
    using TDone = std::function<void(const TSerixServerChannelReply& reply)>;
    // Bytes of the reply received so far and the whole (-1 while unknown).
    using TProgress = std::function<void(qint64 received, qint64 total)>;

    virtual ~ISerixServerChannel() = default;
    virtual QString GetTargetUrl() const = 0;
    // Posts the request; done runs once, later, on the channel's thread. Raises when a request is
    // still running. Progress counts the reply's bytes, upload progress the request's (sent, whole).
    virtual void Dispatch(const QByteArray& request, const QByteArray& contentType, TDone done,
                          TProgress progress = {}, TProgress uploadProgress = {}) = 0;
    // The same, waiting in a local event loop.
    virtual TSerixServerChannelReply Send(const QByteArray& request, const QByteArray& contentType) = 0;
    virtual bool IsBusy() const = 0;
    // Drops the running request; its done runs with no response.
    virtual void Abort() = 0;
};

// The message of one wire format. The codec is the server client's; the message runs the read hook
// over every reply before the codec reads it.
class ISerixServerMessage
{
public:
    virtual ~ISerixServerMessage() = default;
    virtual TSerixServerFormat GetFormat() const = 0;
    // Raises what the hook raises (a page of HTML instead of a reply: ESerixServerHTMLReply).
    virtual void ReadFromStream(const QByteArray& reply) const = 0;
};

// Objects of the server client that the shell only passes along: a call object (a TCall... class), the
// proxy factory of a service and a receiver of search results.
class ISerixServerProcessMessage;
class ISerixServerCreateProxy;
class ITransferTSerixOpenFiles;
using ISerixServerProcessMessagePtr = std::shared_ptr<ISerixServerProcessMessage>;
using ISerixServerCreateProxyPtr = std::shared_ptr<ISerixServerCreateProxy>;
using ITransferTSerixOpenFilesPtr = std::shared_ptr<ITransferTSerixOpenFiles>;

// The log-on information of the last successful log-on.
struct TSerixLoginInfo {
    QString SessionID;
    QString UserID;
    QString Roles;
};

// CurrentLoginInfo: empty before a log-on and after a failed one.
class ICurrentLoginInfo
{
public:
    virtual ~ICurrentLoginInfo() = default;
    virtual std::optional<TSerixLoginInfo> Get() const = 0;
};

// The module initialisation: registers the record types and proxies once; withdrawn at exit.
class Iserix_Intf
{
public:
    virtual ~Iserix_Intf() = default;
    virtual void Register() = 0;
    virtual void Unregister() = 0;
};

// TSerixServerServiceLocator. The objects stay the main window's.
class ISerixServerServiceLocator
{
public:
    virtual ~ISerixServerServiceLocator() = default;
    virtual void SetServices(ISerixServerChannel* channel, ISerixServerMessage* message,
                             ISerixServerMessage* soapMessage, ISerixServerChannel* soapChannel) = 0;
    virtual ISerixServerChannel* GetChannel() const = 0;
    virtual ISerixServerMessage* GetMessage() const = 0;
    virtual ISerixServerChannel* GetSOAPChannel() const = 0;
    virtual ISerixServerMessage* GetSOAPMessage() const = 0;
    // "BIN" or "SOAP" in any case; any other raises "<name> is not a valid message format, use "BIN" or
    // "SOAP"".
    virtual ISerixServerChannel* GetChannelForFormat(const QString& format) const = 0;
    virtual ISerixServerMessage* GetMessageForFormat(const QString& format) const = 0;
};

// One run of a call (TSerixServerAsyncCall): Execute sends, waits modally over the owner (which may be
// none) and reports every outcome to the processor; then the caller reads the result.
class ISerixServerAsyncCall
{
public:
    virtual ~ISerixServerAsyncCall() = default;
    virtual void Execute(QWidget* owner) = 0;
    virtual bool GetSucceeded() const = 0;
    virtual bool GetServerMessageShown() const = 0;
    // The server's message for the user from the reply, empty before one was read.
    virtual QString GetMessageForUser() const = 0;
};

class ISerixServerAsyncCalls
{
public:
    virtual ~ISerixServerAsyncCalls() = default;
    virtual std::unique_ptr<ISerixServerAsyncCall> Create(std::shared_ptr<IProcessUserMessage> processor,
                                                          ISerixServerCreateProxyPtr factory,
                                                          ISerixServerProcessMessagePtr call,
                                                          ISerixServerChannel* channel,
                                                          ISerixServerMessage* message) = 0;
};

// TServiceAuthenticationProxy, TServiceSerixProxy and TTransferTSerixOpenFilesDoNothing.
class ISerixServerProxies
{
public:
    virtual ~ISerixServerProxies() = default;
    virtual ISerixServerCreateProxyPtr CreateServiceAuthenticationProxy() = 0;
    virtual ISerixServerCreateProxyPtr CreateServiceSerixProxy() = 0;
    virtual ITransferTSerixOpenFilesPtr CreateTransferTSerixOpenFilesDoNothing() = 0;
};

// The call objects. Objects passed by reference stay the caller's and must outlive the call's run. A call
// this build does not have gives null, and running it reports NoServerClient.
class ISerixServerCalls
{
public:
    virtual ~ISerixServerCalls() = default;
    virtual ISerixServerProcessMessagePtr
    CallBackupPersonalDetails(const QString& description, const QString& passPhrase, TXmlDocument& document)
    {
        return nullptr;
    }
    virtual ISerixServerProcessMessagePtr CallCheckServerOnline() { return nullptr; }
    virtual ISerixServerProcessMessagePtr CallGetAuditDetails(const QList<qint32>& recordIDs,
                                                              TXmlDocument& document,
                                                              const QList<qint32>& patientIDs)
    {
        return nullptr;
    }
    virtual ISerixServerProcessMessagePtr CallListPersonalDetailsBackups() { return nullptr; }
    virtual ISerixServerProcessMessagePtr CallListRecordsByAgent(ITransferTSerixOpenFilesPtr receiver,
                                                                 const QString& agent)
    {
        return nullptr;
    }
    virtual ISerixServerProcessMessagePtr
    CallListRecordsByNegativeGoldStandard(ITransferTSerixOpenFilesPtr receiver, int restDaysRequired)
    {
        return nullptr;
    }
    virtual ISerixServerProcessMessagePtr CallListRecordsByUser(ITransferTSerixOpenFilesPtr receiver,
                                                                qint32 userID)
    {
        return nullptr;
    }
    virtual ISerixServerProcessMessagePtr CallListRecordsByCurrentUser(ITransferTSerixOpenFilesPtr receiver)
    {
        return nullptr;
    }
    virtual ISerixServerProcessMessagePtr
    CallListRecordsByPositiveGoldStandard(ITransferTSerixOpenFilesPtr receiver)
    {
        return nullptr;
    }
    virtual ISerixServerProcessMessagePtr
    CallOpenPatientAnonymousDetails(TAnonymousPatientDetailsContainer& anonymous,
                                    TInternetPersonalDetailsList& personalList,
                                    TInternetPersonalDetails& personal)
    {
        return nullptr;
    }
    virtual ISerixServerProcessMessagePtr
    CallOpenPatientAnonymousDetailsAndCreatePersonalDetails(TAnonymousPatientDetailsContainer& anonymous,
                                                            TInternetPersonalDetails& personal)
    {
        return nullptr;
    }
    virtual ISerixServerProcessMessagePtr
    CallOpenPatientsLatestSpirometryRecord(qint32 patientID, TSpirometryRecordContainer& record)
    {
        return nullptr;
    }
    virtual ISerixServerProcessMessagePtr CallOpenSpirometryRecord(TInternetPersonalDetails& personal,
                                                                   TSpirometryRecordContainer& record)
    {
        return nullptr;
    }
    virtual ISerixServerProcessMessagePtr CallRestorePersonalDetails(qint32 backupID,
                                                                     const QString& passPhrase)
    {
        return nullptr;
    }
    virtual ISerixServerProcessMessagePtr
    CallSavePatientAnonymousDetails(TAnonymousPatientDetailsContainer& anonymous,
                                    TInternetPersonalDetails& personal)
    {
        return nullptr;
    }
    virtual ISerixServerProcessMessagePtr CallSaveSpirometryRecord(TSpirometryRecordContainer& record)
    {
        return nullptr;
    }
};

// The windows and dialogs, one slot each; a command whose window's slot is empty is disabled. Modal ones
// are taken from the form cache, given back after, and answer their modal result (1 OK, 2 Cancel).
class ISerixServerModalWindow
{
public:
    virtual ~ISerixServerModalWindow() = default;
    virtual int Execute(QWidget* owner) = 0;
};

// "Serix Audit Scheme" for a server patient: 2 when the patient's details could not be loaded.
class Ifanonymouspatientdetails
{
public:
    virtual ~Ifanonymouspatientdetails() = default;
    virtual int Execute(QWidget* owner, qint32 patientID) = 0;
};

// The chooser of a server patient's audit details, after the patient-details check.
class Ifchoosepatientanonymousdetails
{
public:
    virtual ~Ifchoosepatientanonymousdetails() = default;
    virtual int Execute(QWidget* owner, qint32 patientID) = 0;
};

// "Choose Patient": starts at the id and writes the chosen one back; 2 when the patient-details checks fail.
class Ifchooseinternetpatient
{
public:
    virtual ~Ifchooseinternetpatient() = default;
    virtual int Execute(QWidget* owner, qint32& patientID) = 0;
};

// "Encryption Details": given the log-on user's name; after OK the backup's description and pass phrase.
class Ifencryptdetails
{
public:
    virtual ~Ifencryptdetails() = default;
    virtual int Execute(QWidget* owner, const QString& userName, QString& description,
                        QString& passPhrase) = 0;
};

// "Login": performs the log-on when confirmed; 1 when logged on; the texts typed are given back.
class Ifinternetdatabaselogin
{
public:
    virtual ~Ifinternetdatabaselogin() = default;
    virtual int Execute(QWidget* owner, QString& email, QString& password) = 0;
};

// "Open file(s)", then "Opening Records": every chosen record is admitted (CheckNewRecord) and put among
// the records in use. Answers the number opened; the chosen server record ids in the dialog's order.
class Ifopeninternet
{
public:
    virtual ~Ifopeninternet() = default;
    virtual int Execute(QWidget* owner, QList<qint32>& chosenRecordIDs) = 0;
};

// "Restore Personal Details file", "Import Patient Details", "Export Patient Details", "Export Patient
// Details for open records", "Remove patients / records from the patient details file", "Connection
// Checker", "Save All" (every open record that needs saving) and "Save Local Backups" (the ".seb" files of
// the backup folder, after the patient-details check).
class Ifrestorepersonaldetails : public ISerixServerModalWindow
{
};
class Ifimportpatientdetails : public ISerixServerModalWindow
{
};
class Ifexportpatientdetails : public ISerixServerModalWindow
{
};
class IfExportPatientDetailsOpenRecords : public ISerixServerModalWindow
{
};
class Ifdeleteinternetpatientsandrecords : public ISerixServerModalWindow
{
};
class IfSerixServerConnectionChecker : public ISerixServerModalWindow
{
};
class Ifsaveall : public ISerixServerModalWindow
{
};
class Ifsavelocalbackups : public ISerixServerModalWindow
{
};
// The server load test.
class Iftestloadtest : public ISerixServerModalWindow
{
};

// "Save to different patient" for the record's saveable view: 1 when the user chose another patient.
class IfSaveAsDifferentInternetPatient
{
public:
    virtual ~IfSaveAsDifferentInternetPatient() = default;
    virtual int Execute(QWidget* owner, TSpirometryRecordSaveable& record, qint32 currentPatientID) = 0;
};

// "Save files from Serix 2 Beta version": the chosen folder after OK; then the upload window for it.
class Ifsaveserix2filessetup
{
public:
    virtual ~Ifsaveserix2filessetup() = default;
    virtual int Execute(QWidget* owner, QString& folder) = 0;
};
class Ifsaveserix2files
{
public:
    virtual ~Ifsaveserix2files() = default;
    virtual void Execute(QWidget* owner, const QString& folder) = 0;
};

// Windows that are not modal: the audit reports (the caller's workspace takes them) and the open-and-save
// tests (owned by the application).
class ISerixServerWindow
{
public:
    virtual ~ISerixServerWindow() = default;
    virtual QWidget* Create() = 0;
};
class IfSentryReportPatient : public ISerixServerWindow
{
};
class IfSentryReportUser : public ISerixServerWindow
{
};
class Iftestopenandsavemessages : public ISerixServerWindow
{
};
class Iftestgetandsetanonymousdata : public ISerixServerWindow
{
};

// The child windows that show one server patient (TfCurrentSerialSpirometryInternetPatientMDI) implement
// this beside their widget class; the main window reads the active window's patient.
class ICurrentSerialSpirometryInternetPatientMDI
{
public:
    virtual ~ICurrentSerialSpirometryInternetPatientMDI() = default;
    virtual qint32 GetInternetPatientID() const = 0;
};

// SaveRecord: saves the record where its flags say, inside its update bracket, and clears its
// needs-saving flag when that worked; problems go to the processor; true when saved.
class ISaveRecord
{
public:
    virtual ~ISaveRecord() = default;
    virtual bool SaveRecord(TSpirometryRecordContainer& record, IProcessUserMessage& processor,
                            bool newRecord) = 0;
    // The start date the user chose for the last new record saved; 0 when none was asked.
    virtual TDateTime GetNewRecordStartDate() const { return 0; }
};

// Whether the user is logged on to the records server.
bool IsLoggedOnToSerixServer();

// Runs a call made by the server client over the locator's binary channel and message (or the SOAP ones)
// with the records service's proxies (or the log-in service's). Without the client, or with a slot it needs
// empty, the processor gets NoServerClient and the outcome is a failure.
struct TSerixServerCallOutcome {
    bool Succeeded = false;
    bool ServerMessageShown = false;
    QString MessageForUser;
};
enum class TSerixServerService { Authentication, Serix };
TSerixServerCallOutcome
RunSerixServerCall(const std::shared_ptr<IProcessUserMessage>& processor,
                   const std::function<ISerixServerProcessMessagePtr(ISerixServerCalls&)>& make,
                   QWidget* owner, TSerixServerService service = TSerixServerService::Serix,
                   TSerixServerFormat format = TSerixServerFormat::Binary);
