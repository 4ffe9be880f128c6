#pragma once
// Services of the records-server client, as the record model, the record loader, the main window, its
// commands, the patient-change notifier and the test-script runner reach them. Each slot is an interface
// named I + the module's class without its "T" (ServiceRegistry.h); the server client implements and
// src/app registers them. With a slot empty nobody is logged on, and every call reports NoServerClient
// to its processor and fails.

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

// The transport objects of one wire format: the main window owns them (server start-up), the locator
// hands them out, the server client sends through them.
class ISerixServerChannel
{
public:
    virtual ~ISerixServerChannel() = default;
};

class ISerixServerMessage
{
public:
    virtual ~ISerixServerMessage() = default;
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

// The call objects. Objects passed by reference stay the caller's and must outlive the call's run.
class ISerixServerCalls
{
public:
    virtual ~ISerixServerCalls() = default;
    virtual ISerixServerProcessMessagePtr CallBackupPersonalDetails(const QString& description,
                                                                    const QString& passPhrase,
                                                                    TXmlDocument& document) = 0;
    virtual ISerixServerProcessMessagePtr CallCheckServerOnline() = 0;
    virtual ISerixServerProcessMessagePtr CallGetAuditDetails(const QList<qint32>& recordIDs,
                                                              TXmlDocument& document,
                                                              const QList<qint32>& patientIDs) = 0;
    virtual ISerixServerProcessMessagePtr CallListPersonalDetailsBackups() = 0;
    virtual ISerixServerProcessMessagePtr CallListRecordsByAgent(ITransferTSerixOpenFilesPtr receiver,
                                                                 const QString& agent) = 0;
    virtual ISerixServerProcessMessagePtr
    CallListRecordsByNegativeGoldStandard(ITransferTSerixOpenFilesPtr receiver, int restDaysRequired) = 0;
    virtual ISerixServerProcessMessagePtr CallListRecordsByUser(ITransferTSerixOpenFilesPtr receiver,
                                                                qint32 userID) = 0;
    virtual ISerixServerProcessMessagePtr
    CallListRecordsByCurrentUser(ITransferTSerixOpenFilesPtr receiver) = 0;
    virtual ISerixServerProcessMessagePtr
    CallListRecordsByPositiveGoldStandard(ITransferTSerixOpenFilesPtr receiver) = 0;
    virtual ISerixServerProcessMessagePtr
    CallOpenPatientAnonymousDetails(TAnonymousPatientDetailsContainer& anonymous,
                                    TInternetPersonalDetailsList& personalList,
                                    TInternetPersonalDetails& personal) = 0;
    virtual ISerixServerProcessMessagePtr
    CallOpenPatientAnonymousDetailsAndCreatePersonalDetails(TAnonymousPatientDetailsContainer& anonymous,
                                                            TInternetPersonalDetails& personal) = 0;
    virtual ISerixServerProcessMessagePtr
    CallOpenPatientsLatestSpirometryRecord(qint32 patientID, TSpirometryRecordContainer& record) = 0;
    virtual ISerixServerProcessMessagePtr CallOpenSpirometryRecord(TInternetPersonalDetails& personal,
                                                                   TSpirometryRecordContainer& record) = 0;
    virtual ISerixServerProcessMessagePtr CallRestorePersonalDetails(qint32 backupID,
                                                                     const QString& passPhrase) = 0;
    virtual ISerixServerProcessMessagePtr
    CallSavePatientAnonymousDetails(TAnonymousPatientDetailsContainer& anonymous,
                                    TInternetPersonalDetails& personal) = 0;
    virtual ISerixServerProcessMessagePtr CallSaveSpirometryRecord(TSpirometryRecordContainer& record) = 0;
};

// The windows and dialogs. Modal ones answer their modal result (1 OK, 2 Cancel); each is taken from the
// form cache and given back.
class ISerixServerWindows
{
public:
    virtual ~ISerixServerWindows() = default;
    // "Serix Audit Scheme": 2 when the patient's details could not be loaded.
    virtual int ShowAnonymousPatientDetails(QWidget* owner, qint32 patientID) = 0;
    virtual int ChoosePatientAnonymousDetails(QWidget* owner, qint32 patientID) = 0;
    // "Choose Patient": the chosen id is written back; 2 when the patient-details checks fail.
    virtual int ChooseInternetPatient(QWidget* owner, qint32& patientID) = 0;
    // "Encryption Details": the backup's description and pass phrase after OK.
    virtual int EncryptDetails(QWidget* owner, const QString& userName, QString& description,
                               QString& passPhrase) = 0;
    // "Login": performs the log-on; 1 when logged on. The texts typed are given back.
    virtual int Login(QWidget* owner, QString& email, QString& password) = 0;
    // "Open file(s)" then "Opening Records": each chosen record is admitted (CheckNewRecord) and put among
    // the records in use; answers the number opened and gives the chosen server record ids in order.
    virtual int OpenInternetRecords(QWidget* owner, QList<qint32>& chosenRecordIDs) = 0;
    virtual int RestorePersonalDetails(QWidget* owner) = 0;
    virtual int ImportPatientDetails(QWidget* owner) = 0;
    virtual int ExportPatientDetails(QWidget* owner) = 0;
    virtual int ExportPatientDetailsOpenRecords(QWidget* owner) = 0;
    virtual int DeleteInternetPatientsAndRecords(QWidget* owner) = 0;
    virtual int ConnectionChecker(QWidget* owner) = 0;
    // "Save All": every open record that needs saving.
    virtual int SaveAll(QWidget* owner) = 0;
    // "Save to different patient": 1 when the user chose another patient.
    virtual int SaveAsDifferentInternetPatient(QWidget* owner, TSpirometryRecordSaveable& record,
                                               qint32 currentPatientID) = 0;
    // "Save Local Backups": uploads the ".seb" files of the backup folder.
    virtual int SaveLocalBackups(QWidget* owner) = 0;
    // "Save files from Serix 2 Beta version": the chosen folder after OK; then the upload window.
    virtual int SaveSerix2FilesSetup(QWidget* owner, QString& folder) = 0;
    virtual void SaveSerix2Files(QWidget* owner, const QString& folder) = 0;
    // The audit report windows, owned by the caller (the main window's workspace).
    virtual QWidget* CreateSentryReportPatient() = 0;
    virtual QWidget* CreateSentryReportUser() = 0;
    // The server test windows: two non-modal ones and the modal load test.
    virtual void ShowTestOpenAndSaveMessages() = 0;
    virtual void ShowTestGetAndSetAnonymousData() = 0;
    virtual int ShowTestLoadTest(QWidget* owner) = 0;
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
enum class TSerixServerFormat { Binary, SOAP };
TSerixServerCallOutcome
RunSerixServerCall(const std::shared_ptr<IProcessUserMessage>& processor,
                   const std::function<ISerixServerProcessMessagePtr(ISerixServerCalls&)>& make,
                   QWidget* owner, TSerixServerService service = TSerixServerService::Serix,
                   TSerixServerFormat format = TSerixServerFormat::Binary);
