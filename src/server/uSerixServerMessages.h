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

// The call objects for the shell.
class TSerixServerCalls : public ISerixServerCalls
{
public:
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
