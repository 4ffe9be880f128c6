#pragma once
// The proxy factories of the two services, the receiver of search results and the operations of the
// program (the TCall... classes).

#include "userixservercallasync.h"

class TServiceAuthenticationProxy : public ISerixServerCreateProxy
{
public:
    void CreateProxy(ISerixServerMessage* message, ISerixServerChannel* channel,
                     TSerixAsyncProxyPtr& proxy) override
    {
        proxy = Coservicelogin_Async(message, channel);
    }
};

class TServiceSerixProxy : public ISerixServerCreateProxy
{
public:
    void CreateProxy(ISerixServerMessage* message, ISerixServerChannel* channel,
                     TSerixAsyncProxyPtr& proxy) override
    {
        proxy = Coserviceserix_Async(message, channel);
    }
};

// Takes the records a search found (possibly none) and the processor of the call.
class ITransferTSerixOpenFiles
{
public:
    virtual ~ITransferTSerixOpenFiles() = default;
    virtual void TransferTSerixOpenFiles(const tserixopenfiles& records, IProcessUserMessage& processor) = 0;
};

class TTransferTSerixOpenFilesDoNothing : public ITransferTSerixOpenFiles
{
public:
    void TransferTSerixOpenFiles(const tserixopenfiles&, IProcessUserMessage&) override {}
};

// ---- Log-on and online check ----

namespace SerixLoginTexts
{
inline QString FailureTitle()
{
    return QStringLiteral("Could not log in");
}
inline QString SuccessTitle()
{
    return QStringLiteral("Log in successfull");
}
inline QString OnlineFailureTitle()
{
    return QStringLiteral("Could not verify that the Serix Server is working");
}
inline QString OnlineSuccessTitle()
{
    return QStringLiteral("Serix Server Online");
}
} // namespace SerixLoginTexts

// The enciphered login digest of a password as the login operation sends it: salt, vector, then the
// ciphertext of the 47 characters of LoginPasswordDigest under the login pass phrase.
QByteArray EncipheredLoginDigest(const QString& password);

// login of the servicelogin proxy.
class TCallLoginBase : public TSerixServerProcessMessage
{
public:
    TCallLoginBase(const QString& email, const QString& password, qint32 version);

    bool SendRequest(IProcessUserMessage& processor, TSerixAsyncProxy& proxy) override;
    // CurrentLoginInfo becomes the reply's logininfo when Result is true and stays empty otherwise; the
    // server's words go to the user either way.
    bool ReadReply(TSerixAsyncProxy& proxy) override;
    QString GetSendErrorHelpUrl() override { return {}; }
    QString GetReplyErrorHelpUrl() override { return {}; }
    QString GetFailureTitle() override { return SerixLoginTexts::FailureTitle(); }
    QString GetSuccessTitle() override { return SerixLoginTexts::SuccessTitle(); }

protected:
    QString FEmail;
    QString FPassword;
    qint32 FVersion;
};

// The program version a log-on names.
inline constexpr qint32 SerixLoginVersion = 2;

// The log-on of the user: the e-mail address is kept in the program options first.
class TCallLogin : public TCallLoginBase
{
public:
    using TCallLoginBase::TCallLoginBase;
    bool SendRequest(IProcessUserMessage& processor, TSerixAsyncProxy& proxy) override;
};

// The connection checker's log-on: the server's words are not shown.
class TCallLoginTest : public TCallLoginBase
{
public:
    using TCallLoginBase::TCallLoginBase;
    bool ReadReply(TSerixAsyncProxy& proxy) override;
    bool GetReplied() const { return FReplied; }

private:
    bool FReplied = false;
};

// responding: the server answers with a text, which becomes the message for the user.
class TCallCheckServerOnline : public TSerixServerProcessMessage
{
public:
    bool SendRequest(IProcessUserMessage& processor, TSerixAsyncProxy& proxy) override;
    bool ReadReply(TSerixAsyncProxy& proxy) override;
    QString GetSendErrorHelpUrl() override { return {}; }
    QString GetReplyErrorHelpUrl() override { return {}; }
    QString GetFailureTitle() override { return SerixLoginTexts::OnlineFailureTitle(); }
    QString GetSuccessTitle() override { return SerixLoginTexts::OnlineSuccessTitle(); }
};

// ---- Record searches and downloads ----

class TSpirometryRecordContainer;
class TInternetPersonalDetails;

namespace SerixSearchTexts
{
inline QString FailureTitle()
{
    return QStringLiteral("Could not search for records");
}
inline QString SuccessTitle()
{
    return QStringLiteral("Records searched successfully");
}
inline QString OpenFailureTitle()
{
    return QStringLiteral("Failed to open record");
}
inline QString OpenSuccessTitle()
{
    return QStringLiteral("Record opened successfully");
}
inline QString LatestFailureTitle()
{
    return QStringLiteral("Could not open patient's last record");
}
inline QString LatestSuccessTitle()
{
    return QStringLiteral("Opened patient's last record successfully");
}
constexpr int SearchSendErrorHelpPage = 4470;
constexpr int SearchReplyErrorHelpPage = 4467;
constexpr int OpenSendErrorHelpPage = 4476;
constexpr int OpenReplyErrorHelpPage = 4461;
} // namespace SerixSearchTexts

// A search of the records service: the list found goes to the receiver, an empty one too.
class TCallSearchRecords : public TSerixServerProcessMessage
{
public:
    explicit TCallSearchRecords(ITransferTSerixOpenFilesPtr receiver) : FReceiver(std::move(receiver)) {}

    bool SendRequest(IProcessUserMessage& processor, TSerixAsyncProxy& proxy) override;
    bool ReadReply(TSerixAsyncProxy& proxy) override;
    bool AfterSuccess(IProcessUserMessage& processor) override;
    void FreeResults() override;
    QString GetSendErrorHelpUrl() override;
    QString GetReplyErrorHelpUrl() override;
    QString GetFailureTitle() override { return SerixSearchTexts::FailureTitle(); }
    QString GetSuccessTitle() override { return SerixSearchTexts::SuccessTitle(); }

protected:
    virtual void Invoke(Tserviceserix_AsyncProxy& proxy) = 0;
    virtual bool Retrieve(Tserviceserix_AsyncProxy& proxy) = 0;

    std::unique_ptr<tserixopenfiles> FRecords;
    ITransferTSerixOpenFilesPtr FReceiver;
};

class TCallListRecordsByCurrentUser : public TCallSearchRecords
{
public:
    using TCallSearchRecords::TCallSearchRecords;

protected:
    void Invoke(Tserviceserix_AsyncProxy& proxy) override;
    bool Retrieve(Tserviceserix_AsyncProxy& proxy) override;
};

class TCallListRecordsByUser : public TCallSearchRecords
{
public:
    TCallListRecordsByUser(ITransferTSerixOpenFilesPtr receiver, qint32 userID)
        : TCallSearchRecords(std::move(receiver)), FUserID(userID)
    {
    }

protected:
    void Invoke(Tserviceserix_AsyncProxy& proxy) override;
    bool Retrieve(Tserviceserix_AsyncProxy& proxy) override;

private:
    qint32 FUserID;
};

class TCallListRecordsByPositiveGoldStandard : public TCallSearchRecords
{
public:
    using TCallSearchRecords::TCallSearchRecords;

protected:
    void Invoke(Tserviceserix_AsyncProxy& proxy) override;
    bool Retrieve(Tserviceserix_AsyncProxy& proxy) override;
};

class TCallListRecordsByNegativeGoldStandard : public TCallSearchRecords
{
public:
    TCallListRecordsByNegativeGoldStandard(ITransferTSerixOpenFilesPtr receiver, qint32 restDaysRequired)
        : TCallSearchRecords(std::move(receiver)), FRestDaysRequired(restDaysRequired)
    {
    }

protected:
    void Invoke(Tserviceserix_AsyncProxy& proxy) override;
    bool Retrieve(Tserviceserix_AsyncProxy& proxy) override;

private:
    qint32 FRestDaysRequired;
};

// The agent goes as ANSI text: characters Windows-1252 lacks arrive as "?".
class TCallListRecordsByAgent : public TCallSearchRecords
{
public:
    TCallListRecordsByAgent(ITransferTSerixOpenFilesPtr receiver, const QString& agent)
        : TCallSearchRecords(std::move(receiver)), FAgent(agent)
    {
    }

protected:
    void Invoke(Tserviceserix_AsyncProxy& proxy) override;
    bool Retrieve(Tserviceserix_AsyncProxy& proxy) override;

private:
    QString FAgent;
};

// getspirometryrecord of the details' server record id; the record is joined with its details only when
// their patient part is present and untouched.
class TCallOpenSpirometryRecord : public TSerixServerProcessMessage
{
public:
    TCallOpenSpirometryRecord(TInternetPersonalDetails& details, TSpirometryRecordContainer& container)
        : FContainer(container), FDetails(details)
    {
    }

    bool SendRequest(IProcessUserMessage& processor, TSerixAsyncProxy& proxy) override;
    bool ReadReply(TSerixAsyncProxy& proxy) override;
    bool AfterSuccess(IProcessUserMessage& processor) override;
    void FreeResults() override;
    QString GetSendErrorHelpUrl() override;
    QString GetReplyErrorHelpUrl() override;
    QString GetFailureTitle() override { return SerixSearchTexts::OpenFailureTitle(); }
    QString GetSuccessTitle() override { return SerixSearchTexts::OpenSuccessTitle(); }

private:
    std::optional<QByteArray> FSxf;
    TSpirometryRecordContainer& FContainer;
    TInternetPersonalDetails& FDetails;
};

// The latest record of a server patient, read only and without names.
class TCallOpenPatientsLatestSpirometryRecord : public TSerixServerProcessMessage
{
public:
    TCallOpenPatientsLatestSpirometryRecord(qint32 patientID, TSpirometryRecordContainer& container)
        : FContainer(container), FPatientID(patientID)
    {
    }

    bool SendRequest(IProcessUserMessage& processor, TSerixAsyncProxy& proxy) override;
    bool ReadReply(TSerixAsyncProxy& proxy) override;
    bool AfterSuccess(IProcessUserMessage& processor) override;
    void FreeResults() override;
    QString GetSendErrorHelpUrl() override { return {}; }
    QString GetReplyErrorHelpUrl() override { return {}; }
    QString GetFailureTitle() override { return SerixSearchTexts::LatestFailureTitle(); }
    QString GetSuccessTitle() override { return SerixSearchTexts::LatestSuccessTitle(); }

private:
    std::optional<QByteArray> FSxf;
    TSpirometryRecordContainer& FContainer;
    qint32 FPatientID;
};

// ---- Record upload ----

namespace SerixUploadTexts
{
inline QString FailureTitle()
{
    return QStringLiteral("Failed to save record");
}
inline QString SuccessTitle()
{
    return QStringLiteral("Record saved successfully");
}
inline QString IdentifiableNotes()
{
    return QStringLiteral(
        "The comments and / or opinions contain details that could be used to identify the "
        "patient (the patient's name or ID). The Serix database is anonymous. Please remove "
        "these details and save again.");
}
inline QString DetailsNotSaved()
{
    return QStringLiteral(
        "The anonymous parts of the record have been saved to the Serix Server successfully "
        "but the patient details could not be saved");
}
inline QString DetailsNotSavedTitle()
{
    return QStringLiteral("Cannot save record");
}
constexpr int IdentifiableNotesHelpPage = 4456;
constexpr int SendErrorHelpPage = 4457;
constexpr int ReplyErrorHelpPage = 4459;
constexpr int BackupHelpPage = 4678;
} // namespace SerixUploadTexts

// The digest that stands for a workplace on the server: MD5 over the 7-bit form of the text (one "?"
// per character outside ASCII), 32 upper-case hexadecimal digits.
QString WorkplaceDigest(const QString& workplace);

// The document of a record as the server gets it, enciphered under the records pass phrase: root
// "serialspirometryrecords", the workplace replaced by its digest, the identifying fields and every empty
// element removed. The record's workplace is its own again afterwards, whatever happened. Raises when the
// record cannot be saved.
QByteArray BuildRecordUploadPayload(TSpirometryRecordContainer& container);

// saveserialspirometryrecord: uploads the record and takes the server's ids for it.
class TCallSaveSpirometryRecord : public TSerixServerProcessMessage
{
public:
    explicit TCallSaveSpirometryRecord(TSpirometryRecordContainer& container) : FContainer(container) {}

    // Refuses a record whose notes name its patient: nothing is sent.
    bool SendRequest(IProcessUserMessage& processor, TSerixAsyncProxy& proxy) override;
    bool ReadReply(TSerixAsyncProxy& proxy) override;
    // The server's ids into the record and its details into the patient-details file; only when they
    // were stored does the record need no saving and its local backup go.
    bool AfterSuccess(IProcessUserMessage& processor) override;
    QString GetSendErrorHelpUrl() override;
    QString GetReplyErrorHelpUrl() override;
    QString GetFailureTitle() override { return SerixUploadTexts::FailureTitle(); }
    QString GetSuccessTitle() override { return SerixUploadTexts::SuccessTitle(); }

    qint32 GetReplacedPatientID() const { return FReplacedPatientID; }
    qint32 GetReplacedRecordID() const { return FReplacedRecordID; }

protected:
    TSpirometryRecordContainer& FContainer;
    qint32 FReplacedPatientID = -1;
    qint32 FReplacedRecordID = -1;
};

// The same, writing a local encrypted backup when a record already on the server could not be saved.
class TCallSaveSpirometryRecordWithLocalBackup : public TCallSaveSpirometryRecord
{
public:
    using TCallSaveSpirometryRecord::TCallSaveSpirometryRecord;
    // The record stays unsaved unless the backup was written and its details stored.
    void AfterFailure(IProcessUserMessage& processor) override;
};

// ---- Personal-details backups ----

class TXmlDocument;

namespace SerixBackupTexts
{
inline QString BackupFailureTitle()
{
    return QStringLiteral("Could not backup patient details");
}
inline QString BackupSuccessTitle()
{
    return QStringLiteral("Patient details backed up successfully");
}
inline QString ListFailureTitle()
{
    return QStringLiteral("Could not list your backups");
}
inline QString ListSuccessTitle()
{
    return QStringLiteral("Backups listed successfully");
}
inline QString RestoreFailureTitle()
{
    return QStringLiteral("Could not retrieve the backup");
}
inline QString RestoreSuccessTitle()
{
    return QStringLiteral("Patient details restored successfully");
}
inline QString WrongPassPhrase()
{
    return QStringLiteral("Could not decrypt the file with this passphrase.");
}
constexpr int BackupSendErrorHelpPage = 4473;
constexpr int BackupReplyErrorHelpPage = 4464;
constexpr int ListSendErrorHelpPage = 4475;
constexpr int ListReplyErrorHelpPage = 4466;
constexpr int RestoreSendErrorHelpPage = 4474;
constexpr int RestoreReplyErrorHelpPage = 4465;
} // namespace SerixBackupTexts

// backupPersonalDetailsFile: the document's XML text enciphered under the user's own pass phrase, with
// the description. The document stays the caller's and must outlive the call.
class TCallBackupPersonalDetails : public TSerixServerProcessMessage
{
public:
    TCallBackupPersonalDetails(const QString& description, const QString& passPhrase, TXmlDocument& document)
        : FDescription(description), FDocument(document), FPassPhrase(passPhrase)
    {
    }

    bool SendRequest(IProcessUserMessage& processor, TSerixAsyncProxy& proxy) override;
    bool ReadReply(TSerixAsyncProxy& proxy) override;
    QString GetSendErrorHelpUrl() override;
    QString GetReplyErrorHelpUrl() override;
    QString GetFailureTitle() override { return SerixBackupTexts::BackupFailureTitle(); }
    QString GetSuccessTitle() override { return SerixBackupTexts::BackupSuccessTitle(); }

private:
    QString FDescription;
    TXmlDocument& FDocument;
    QString FPassPhrase;
};

// The enciphered form of a personal-details document as a backup carries it.
QByteArray EncipheredPersonalDetailsBackup(const TXmlDocument& document, const QString& passPhrase);

// listPersonalDetailsFileBackupsForUser: the user's backups, an empty list when there are none.
class TCallListPersonalDetailsBackups : public TSerixServerProcessMessage
{
public:
    bool SendRequest(IProcessUserMessage& processor, TSerixAsyncProxy& proxy) override;
    bool ReadReply(TSerixAsyncProxy& proxy) override;
    void FreeResults() override;
    QString GetSendErrorHelpUrl() override;
    QString GetReplyErrorHelpUrl() override;
    QString GetFailureTitle() override { return SerixBackupTexts::ListFailureTitle(); }
    QString GetSuccessTitle() override { return SerixBackupTexts::ListSuccessTitle(); }

    // Until FreeResults; nothing before a reply was read.
    const tserixpersonaldetailsfilebackups* GetBackups() const { return FBackups.get(); }

protected:
    std::unique_ptr<tserixpersonaldetailsfilebackups> FBackups;
};

// restorePersonalDetailsFile: the backup deciphered with the pass phrase typed now into a document of
// the call's own, kept until FreeResults (a subclass that keeps it copies or saves it in AfterSuccess).
// A wrong pass phrase, like any backup that does not read as a personal-details document, ends in one
// message.
class TCallRestorePersonalDetails : public TSerixServerProcessMessage
{
public:
    TCallRestorePersonalDetails(qint32 backupID, const QString& passPhrase);
    ~TCallRestorePersonalDetails() override;

    bool SendRequest(IProcessUserMessage& processor, TSerixAsyncProxy& proxy) override;
    bool ReadReply(TSerixAsyncProxy& proxy) override;
    bool AfterSuccess(IProcessUserMessage& processor) override;
    void FreeResults() override;
    QString GetSendErrorHelpUrl() override;
    QString GetReplyErrorHelpUrl() override;
    QString GetFailureTitle() override { return SerixBackupTexts::RestoreFailureTitle(); }
    QString GetSuccessTitle() override { return SerixBackupTexts::RestoreSuccessTitle(); }

    TXmlDocument* GetDocument() const { return FDocument.get(); }

protected:
    qint32 FBackupID;
    std::optional<QByteArray> FMangledFile;
    std::unique_ptr<TXmlDocument> FDocument;
    QString FPassPhrase;
};

// ---- Anonymous details and audit data ----

class TAnonymousPatientDetailsContainer;
class TInternetPersonalDetailsList;

namespace SerixAnonymousTexts
{
inline QString OpenFailureTitle()
{
    return QStringLiteral("Failed to load clinical / audit details");
}
inline QString OpenSuccessTitle()
{
    return QStringLiteral("Loaded Clinical / Audit details successfully");
}
inline QString SaveFailureTitle()
{
    return QStringLiteral("Failed to save clinical / audit details");
}
inline QString SaveSuccessTitle()
{
    return QStringLiteral("Saved Clinical / Audit details successfully");
}
inline QString AuditFailureTitle()
{
    return QStringLiteral("Failed to get anonymous audit details");
}
inline QString AuditSuccessTitle()
{
    return QStringLiteral("Anonymous audit details retrieved successfully");
}
inline QString InvalidFormat()
{
    return QStringLiteral("Invalid XML Format for anonymous patient details.");
}
inline QString NewerVersion()
{
    return QStringLiteral(
        "These patient details are for a newer version of Serix than the one you are using. Please upgrade "
        "your Serix software if you wish to open them.");
}
inline QString WorkplacesFailed(const QString& message)
{
    return QStringLiteral("Could not update the patient details for this record. Serix does not expect to "
                          "show this message outside of testing. Error returned: ") +
           message;
}
inline QString DetailsNotSaved()
{
    return QStringLiteral("The anonymous details have been successfully saved to the Serix Server, but the "
                          "patient details could not be saved");
}
inline QString DetailsNotSavedTitle()
{
    return QStringLiteral("Cannot save audit / clinical details");
}
constexpr int OpenSendErrorHelpPage = 4471;
constexpr int OpenReplyErrorHelpPage = 4462;
constexpr int SaveSendErrorHelpPage = 4472;
constexpr int SaveReplyErrorHelpPage = 4463;
constexpr int AuditSendErrorHelpPage = 4793;
constexpr int AuditReplyErrorHelpPage = 4794;
} // namespace SerixAnonymousTexts

// The newest "version" of an anonymous-details document this program reads.
inline constexpr int AnonymousDetailsVersion = 3;

// True, after reporting why under the title and link, when the document must not be read: its root's
// "version" is not a whole number, or is newer than this program's.
bool RejectNewerAnonymousDetails(const TXmlDocument& document, const QString& title, const QString& link,
                                 IProcessUserMessage& processor);

// getPatientData of the details' server patient: the anonymous details are reset, given the audit
// workplace of the details and the workplaces of the patient's records in the list, and then, for
// untouched details and a document this program reads, the document's details and the patient id.
// The container, the list and the details stay the caller's.
class TCallOpenPatientAnonymousDetails : public TSerixServerProcessMessage
{
public:
    TCallOpenPatientAnonymousDetails(TAnonymousPatientDetailsContainer& container,
                                     TInternetPersonalDetailsList& records, TInternetPersonalDetails& details)
        : FContainer(container), FDetails(details), FRecords(&records)
    {
    }

    bool SendRequest(IProcessUserMessage& processor, TSerixAsyncProxy& proxy) override;
    bool ReadReply(TSerixAsyncProxy& proxy) override;
    // A document that does not parse raises.
    bool AfterSuccess(IProcessUserMessage& processor) override;
    void FreeResults() override;
    QString GetSendErrorHelpUrl() override;
    QString GetReplyErrorHelpUrl() override;
    QString GetFailureTitle() override { return SerixAnonymousTexts::OpenFailureTitle(); }
    QString GetSuccessTitle() override { return SerixAnonymousTexts::OpenSuccessTitle(); }

protected:
    // The records are set before AfterSuccess runs.
    TCallOpenPatientAnonymousDetails(TAnonymousPatientDetailsContainer& container,
                                     TInternetPersonalDetails& details)
        : FContainer(container), FDetails(details)
    {
    }

    std::optional<QByteArray> FDocument;
    TAnonymousPatientDetailsContainer& FContainer;
    TInternetPersonalDetails& FDetails;
    TInternetPersonalDetailsList* FRecords = nullptr;
};

// The same, with the records of the patient-details file read once the reply has come; the call fails
// when they cannot be read. Nothing is added to the file.
class TCallOpenPatientAnonymousDetailsAndCreatePersonalDetails : public TCallOpenPatientAnonymousDetails
{
public:
    TCallOpenPatientAnonymousDetailsAndCreatePersonalDetails(TAnonymousPatientDetailsContainer& container,
                                                             TInternetPersonalDetails& details)
        : TCallOpenPatientAnonymousDetails(container, details)
    {
    }
    bool AfterSuccess(IProcessUserMessage& processor) override;
};

// setPatientData: the anonymous details enciphered under the anonymous-details pass phrase, the
// workplace (only it) as its digest and given back afterwards whatever happened; a patient not yet on the
// server goes as -1. The id the server answers lands in the details, the anonymous details and the
// patient-details file.
class TCallSavePatientAnonymousDetails : public TSerixServerProcessMessage
{
public:
    TCallSavePatientAnonymousDetails(TAnonymousPatientDetailsContainer& container,
                                     TInternetPersonalDetails& details)
        : FContainer(container), FDetails(details)
    {
    }

    bool SendRequest(IProcessUserMessage& processor, TSerixAsyncProxy& proxy) override;
    bool ReadReply(TSerixAsyncProxy& proxy) override;
    bool AfterSuccess(IProcessUserMessage& processor) override;
    QString GetSendErrorHelpUrl() override;
    QString GetReplyErrorHelpUrl() override;
    QString GetFailureTitle() override { return SerixAnonymousTexts::SaveFailureTitle(); }
    QString GetSuccessTitle() override { return SerixAnonymousTexts::SaveSuccessTitle(); }

    qint32 GetReturnedPatientID() const { return FReturnedPatientID; }

private:
    TAnonymousPatientDetailsContainer& FContainer;
    TInternetPersonalDetails& FDetails;
    qint32 FReturnedPatientID = -1;
};

// The anonymous-details document of the container as the server gets it, enciphered. Raises when the
// details cannot be written; the workplace is the container's own again either way.
QByteArray BuildAnonymousDetailsPayload(TAnonymousPatientDetailsContainer& container);

// getAuditData of the record and patient ids, each list in its order; the audit document the server
// answers is loaded into the caller's document (one that does not parse raises). The lists are copied;
// the document stays the caller's and must outlive the call.
class TCallGetAuditDetails : public TSerixServerProcessMessage
{
public:
    TCallGetAuditDetails(const QList<qint32>& recordIDs, TXmlDocument& document,
                         const QList<qint32>& patientIDs)
        : FRecordIDs(recordIDs), FPatientIDs(patientIDs), FDocument(document)
    {
    }

    bool SendRequest(IProcessUserMessage& processor, TSerixAsyncProxy& proxy) override;
    bool ReadReply(TSerixAsyncProxy& proxy) override;
    bool AfterSuccess(IProcessUserMessage& processor) override;
    void FreeResults() override;
    QString GetSendErrorHelpUrl() override;
    QString GetReplyErrorHelpUrl() override;
    QString GetFailureTitle() override { return SerixAnonymousTexts::AuditFailureTitle(); }
    QString GetSuccessTitle() override { return SerixAnonymousTexts::AuditSuccessTitle(); }

private:
    QList<qint32> FRecordIDs;
    QList<qint32> FPatientIDs;
    TXmlDocument& FDocument;
    std::optional<QByteArray> FAuditData;
};

// The call objects for the shell.
class TSerixServerCalls : public ISerixServerCalls
{
public:
    ISerixServerProcessMessagePtr CallBackupPersonalDetails(const QString& description,
                                                            const QString& passPhrase,
                                                            TXmlDocument& document) override
    {
        return std::make_shared<TCallBackupPersonalDetails>(description, passPhrase, document);
    }
    ISerixServerProcessMessagePtr CallListPersonalDetailsBackups() override
    {
        return std::make_shared<TCallListPersonalDetailsBackups>();
    }
    ISerixServerProcessMessagePtr CallRestorePersonalDetails(qint32 backupID,
                                                             const QString& passPhrase) override
    {
        return std::make_shared<TCallRestorePersonalDetails>(backupID, passPhrase);
    }
    ISerixServerProcessMessagePtr
    CallOpenPatientAnonymousDetails(TAnonymousPatientDetailsContainer& anonymous,
                                    TInternetPersonalDetailsList& personalList,
                                    TInternetPersonalDetails& personal) override
    {
        return std::make_shared<TCallOpenPatientAnonymousDetails>(anonymous, personalList, personal);
    }
    ISerixServerProcessMessagePtr
    CallOpenPatientAnonymousDetailsAndCreatePersonalDetails(TAnonymousPatientDetailsContainer& anonymous,
                                                            TInternetPersonalDetails& personal) override
    {
        return std::make_shared<TCallOpenPatientAnonymousDetailsAndCreatePersonalDetails>(anonymous,
                                                                                          personal);
    }
    ISerixServerProcessMessagePtr
    CallSavePatientAnonymousDetails(TAnonymousPatientDetailsContainer& anonymous,
                                    TInternetPersonalDetails& personal) override
    {
        return std::make_shared<TCallSavePatientAnonymousDetails>(anonymous, personal);
    }
    ISerixServerProcessMessagePtr CallGetAuditDetails(const QList<qint32>& recordIDs, TXmlDocument& document,
                                                      const QList<qint32>& patientIDs) override
    {
        return std::make_shared<TCallGetAuditDetails>(recordIDs, document, patientIDs);
    }
    ISerixServerProcessMessagePtr CallCheckServerOnline() override
    {
        return std::make_shared<TCallCheckServerOnline>();
    }
    ISerixServerProcessMessagePtr CallSaveSpirometryRecord(TSpirometryRecordContainer& record) override
    {
        return std::make_shared<TCallSaveSpirometryRecord>(record);
    }
    ISerixServerProcessMessagePtr CallListRecordsByAgent(ITransferTSerixOpenFilesPtr receiver,
                                                         const QString& agent) override
    {
        return std::make_shared<TCallListRecordsByAgent>(std::move(receiver), agent);
    }
    ISerixServerProcessMessagePtr CallListRecordsByNegativeGoldStandard(ITransferTSerixOpenFilesPtr receiver,
                                                                        int restDaysRequired) override
    {
        return std::make_shared<TCallListRecordsByNegativeGoldStandard>(std::move(receiver),
                                                                        restDaysRequired);
    }
    ISerixServerProcessMessagePtr CallListRecordsByUser(ITransferTSerixOpenFilesPtr receiver,
                                                        qint32 userID) override
    {
        return std::make_shared<TCallListRecordsByUser>(std::move(receiver), userID);
    }
    ISerixServerProcessMessagePtr CallListRecordsByCurrentUser(ITransferTSerixOpenFilesPtr receiver) override
    {
        return std::make_shared<TCallListRecordsByCurrentUser>(std::move(receiver));
    }
    ISerixServerProcessMessagePtr
    CallListRecordsByPositiveGoldStandard(ITransferTSerixOpenFilesPtr receiver) override
    {
        return std::make_shared<TCallListRecordsByPositiveGoldStandard>(std::move(receiver));
    }
    ISerixServerProcessMessagePtr
    CallOpenPatientsLatestSpirometryRecord(qint32 patientID, TSpirometryRecordContainer& record) override
    {
        return std::make_shared<TCallOpenPatientsLatestSpirometryRecord>(patientID, record);
    }
    ISerixServerProcessMessagePtr CallOpenSpirometryRecord(TInternetPersonalDetails& personal,
                                                           TSpirometryRecordContainer& record) override
    {
        return std::make_shared<TCallOpenSpirometryRecord>(personal, record);
    }
};

class TSerixServerProxies : public ISerixServerProxies
{
public:
    ISerixServerCreateProxyPtr CreateServiceAuthenticationProxy() override
    {
        return std::make_shared<TServiceAuthenticationProxy>();
    }
    ISerixServerCreateProxyPtr CreateServiceSerixProxy() override
    {
        return std::make_shared<TServiceSerixProxy>();
    }
    ITransferTSerixOpenFilesPtr CreateTransferTSerixOpenFilesDoNothing() override
    {
        return std::make_shared<TTransferTSerixOpenFilesDoNothing>();
    }
};
