/*
 * Carries the calls to the records server as objects that work in steps: SendRequest builds the
 * request and invokes it on the asynchronous proxy, ReadReply takes the answer into the object's
 * fields, and AfterSuccess brings those fields into the program's records, details or documents.
 * The steps depend on that order, and SendRequest and ReadReply of one call must use the same
 * operation, because the proxy refuses to retrieve another than the last one invoked. Records,
 * anonymous details, backups and the log-on digest are enciphered before they reach the proxy.
 * FreeResults drops what a reply left behind.
 */
#include "uSerixServerMessages.h"

#include "SXCom.h"
#include "serixsecrets.h"
#include "vornencryption.h"

#include "AnonymousPatientDetails.h"
#include "Demographic.h"
#include "internetpersonaldetails.h"
#include "localbackups.h"
#include "personaldetailsfile.h"
#include "sxcp1252.h"
#include "sxexceptions.h"
#include "uspirometryrecord.h"
#include "xmldocument.h"

#include <QBuffer>
#include <QScopeGuard>

namespace
{
// The plain bytes come by value because QBuffer needs a modifiable array to work on. The
// destination writes straight into enciphered, so that array can be returned without closing the
// buffer first.
QByteArray Encipher(QByteArray plain, const QString& passPhrase)
{
    QBuffer source(&plain);
    source.open(QIODevice::ReadOnly);
    QByteArray enciphered;
    QBuffer destination(&enciphered);
    destination.open(QIODevice::WriteOnly);
    EncryptStream(source, destination, passPhrase);
    return enciphered;
}
} // namespace

namespace
{
// The proxy of the service the call belongs to; a proxy of the other service is refused before
// anything is sent.
template <class P> P& ProxyOf(TSerixAsyncProxy& proxy, const char* service)
{
    // The cast is made on a pointer because it then gives null on a mismatch, which lets the
    // exception name both services; a cast to a reference would throw std::bad_cast instead.
    if (P* wanted = dynamic_cast<P*>(&proxy))
        return *wanted;
    throw EInvalidCast(QStringLiteral("The call needs a proxy of the service \"%1\", not of \"%2\"")
                           .arg(QLatin1String(service), proxy.GetServiceName()));
}

Tservicelogin_AsyncProxy& Login(TSerixAsyncProxy& proxy)
{
    return ProxyOf<Tservicelogin_AsyncProxy>(proxy, servicelogin().Name);
}

Tserviceserix_AsyncProxy& Serix(TSerixAsyncProxy& proxy)
{
    return ProxyOf<Tserviceserix_AsyncProxy>(proxy, serviceserix().Name);
}
} // namespace

// The password is digested first and the text of the digest is what gets enciphered. toLatin1
// keeps one byte per character, so the digest must stay within Latin-1 or characters would be
// lost.
QByteArray EncipheredLoginDigest(const QString& password)
{
    return Encipher(LoginPasswordDigest(password).toLatin1(), LoginPassPhrase());
}

// ---- TCallLoginBase ----

TCallLoginBase::TCallLoginBase(const QString& email, const QString& password, qint32 version)
    : FEmail(email), FPassword(password), FVersion(version)
{
}

bool TCallLoginBase::SendRequest(IProcessUserMessage&, TSerixAsyncProxy& proxy)
{
    Login(proxy).Invoke_login(FEmail, EncipheredLoginDigest(FPassword), FVersion);
    return true;
}

bool TCallLoginBase::ReadReply(TSerixAsyncProxy& proxy)
{
    FMessageForUser = std::make_unique<tserixsays>();
    // The earlier log-on is dropped before the answer is read, so that neither a refusal nor an
    // exception from Retrieve_login leaves the previous user's information current.
    SetCurrentLoginInfo(nullptr);
    std::unique_ptr<tserixlogininfo> info;
    const bool result = Login(proxy).Retrieve_login(info);
    // The server's text and link are copied for refused log-ons too, and before info is moved away
    // below. A reply without info leaves the message object as it was created.
    if (info) {
        FMessageForUser->text = info->messageforuser;
        FMessageForUser->url = info->urlforuser;
    }
    // Only a log-on the server accepted counts as one.
    if (result)
        SetCurrentLoginInfo(std::move(info));
    return result;
}

bool TCallLogin::SendRequest(IProcessUserMessage& processor, TSerixAsyncProxy& proxy)
{
    // Stored before the request goes out, so the address is kept even if the log-on then fails.
    ProgramOptions().SetUserEmail(FEmail);
    return TCallLoginBase::SendRequest(processor, proxy);
}

bool TCallLoginTest::ReadReply(TSerixAsyncProxy& proxy)
{
    // Set before the answer is taken, so it stays true even when Retrieve_login throws. Unlike the
    // base class, this version does not copy the server's text and link into FMessageForUser.
    FReplied = true;
    FMessageForUser = std::make_unique<tserixsays>();
    SetCurrentLoginInfo(nullptr);
    std::unique_ptr<tserixlogininfo> info;
    const bool result = Login(proxy).Retrieve_login(info);
    if (result)
        SetCurrentLoginInfo(std::move(info));
    return result;
}

// ---- TCallCheckServerOnline ----

bool TCallCheckServerOnline::SendRequest(IProcessUserMessage&, TSerixAsyncProxy& proxy)
{
    Login(proxy).Invoke_responding();
    return true;
}

bool TCallCheckServerOnline::ReadReply(TSerixAsyncProxy& proxy)
{
    FMessageForUser = std::make_unique<tserixsays>();
    // This operation has no success flag: an answer that can be retrieved at all is the success,
    // and its text becomes the message. Failure shows only as an exception from the proxy.
    FMessageForUser->text = Login(proxy).Retrieve_responding();
    return true;
}

// ---- Record searches ----

namespace
{
void LoadRecordDocument(TSpirometryRecordContainer& container, const std::optional<QByteArray>& sxf,
                        IProcessUserMessage& processor, int options)
{
    // A document the reply omitted is treated as an empty one and left to LoadFromStream to judge.
    // The local array must outlive the stream, which only points to it.
    QByteArray bytes = sxf.value_or(QByteArray());
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadOnly);
    TSpirometryRecord* record = container.GetRecord();
    // The options belong to the coming load and so have to be in place before LoadFromStream
    // starts.
    record->SetLoadingOptions(options);
    record->LoadFromStream(stream, processor, false);
}
} // namespace

// The searches share this step and ReadReply, which pick the right proxy; a subclass adds only
// Invoke and Retrieve, and the two must name the same operation.
bool TCallSearchRecords::SendRequest(IProcessUserMessage&, TSerixAsyncProxy& proxy)
{
    Invoke(Serix(proxy));
    return true;
}

bool TCallSearchRecords::ReadReply(TSerixAsyncProxy& proxy)
{
    return Retrieve(Serix(proxy));
}

bool TCallSearchRecords::AfterSuccess(IProcessUserMessage& processor)
{
    // A reply without a list counts as a search that found nothing: the receiver is still called,
    // with an empty list, and the dereference below never meets null.
    if (!FRecords)
        FRecords = std::make_unique<tserixopenfiles>();
    // The receiver is optional; without one the list just stays in FRecords until FreeResults.
    if (FReceiver)
        FReceiver->TransferTSerixOpenFiles(*FRecords, processor);
    return true;
}

void TCallSearchRecords::FreeResults()
{
    TSerixServerProcessMessage::FreeResults();
    FRecords.reset();
}

// Failures in sending and in the reply lead to different help pages, here and in the other calls
// that override this pair.
QString TCallSearchRecords::GetSendErrorHelpUrl()
{
    return HelpPageLink(SerixSearchTexts::SearchSendErrorHelpPage);
}

QString TCallSearchRecords::GetReplyErrorHelpUrl()
{
    return HelpPageLink(SerixSearchTexts::SearchReplyErrorHelpPage);
}

void TCallListRecordsByCurrentUser::Invoke(Tserviceserix_AsyncProxy& proxy)
{
    proxy.Invoke_searchbycurrentuser();
}
bool TCallListRecordsByCurrentUser::Retrieve(Tserviceserix_AsyncProxy& proxy)
{
    return proxy.Retrieve_searchbycurrentuser(FRecords, FMessageForUser);
}

void TCallListRecordsByUser::Invoke(Tserviceserix_AsyncProxy& proxy)
{
    proxy.Invoke_searchbyuser(FUserID);
}
bool TCallListRecordsByUser::Retrieve(Tserviceserix_AsyncProxy& proxy)
{
    return proxy.Retrieve_searchbyuser(FRecords, FMessageForUser);
}

void TCallListRecordsByPositiveGoldStandard::Invoke(Tserviceserix_AsyncProxy& proxy)
{
    proxy.Invoke_searchbypositivegoldstandard();
}
bool TCallListRecordsByPositiveGoldStandard::Retrieve(Tserviceserix_AsyncProxy& proxy)
{
    return proxy.Retrieve_searchbypositivegoldstandard(FRecords, FMessageForUser);
}

void TCallListRecordsByNegativeGoldStandard::Invoke(Tserviceserix_AsyncProxy& proxy)
{
    proxy.Invoke_searchbynegativegoldstandard(FRestDaysRequired);
}
bool TCallListRecordsByNegativeGoldStandard::Retrieve(Tserviceserix_AsyncProxy& proxy)
{
    return proxy.Retrieve_searchbynegativegoldstandard(FRecords, FMessageForUser);
}

void TCallListRecordsByAgent::Invoke(Tserviceserix_AsyncProxy& proxy)
{
    // The round trip through code page 1252 limits the text to characters that page can hold: "é"
    // comes back unchanged, while a Greek "Ω" cannot.
    proxy.Invoke_searchbyagent(Cp1252ToUnicode(UnicodeToCp1252(FAgent)));
}
bool TCallListRecordsByAgent::Retrieve(Tserviceserix_AsyncProxy& proxy)
{
    return proxy.Retrieve_searchbyagent(FRecords, FMessageForUser);
}

// ---- Record downloads ----

bool TCallOpenSpirometryRecord::SendRequest(IProcessUserMessage&, TSerixAsyncProxy& proxy)
{
    Serix(proxy).Invoke_getspirometryrecord(FDetails.GetInternetRecordID());
    return true;
}

bool TCallOpenSpirometryRecord::ReadReply(TSerixAsyncProxy& proxy)
{
    return Serix(proxy).Retrieve_getspirometryrecord(FSxf, FMessageForUser);
}

bool TCallOpenSpirometryRecord::AfterSuccess(IProcessUserMessage& processor)
{
    // Checked before the container is touched, so a refusal leaves the record that is open now as
    // it was.
    if (RefuseUnverifiedPatientDetails(FDetails, GetFailureTitle(),
                                       HelpPageLink(SerixSearchTexts::OpenReplyErrorHelpPage), processor))
        return false;
    // Called for its effect on the container, before the document is loaded into it; the returned
    // record is not used.
    FContainer.GetSaveable();
    LoadRecordDocument(FContainer, FSxf, processor, 0);
    TSpirometryRecord* record = FContainer.GetRecord();
    // Uploaded records have had their identifying fields stripped, so the local details are put in
    // here. That has to follow the load, which fills the record from the document.
    FDetails.ApplyToRecord(*record);
    record->GetDemographic()->SetInInternetDatabase(true);
    // The number is the one the request asked for, not one read from the document.
    record->GetDemographic()->SetInternetRecordID(FDetails.GetInternetRecordID());
    // Comes last, so that a change mark left by the load or the setters above does not make a
    // freshly fetched record look unsaved.
    record->SetNeedsSaving(false);
    return true;
}

void TCallOpenSpirometryRecord::FreeResults()
{
    TSerixServerProcessMessage::FreeResults();
    FSxf.reset();
}

QString TCallOpenSpirometryRecord::GetSendErrorHelpUrl()
{
    return HelpPageLink(SerixSearchTexts::OpenSendErrorHelpPage);
}

QString TCallOpenSpirometryRecord::GetReplyErrorHelpUrl()
{
    return HelpPageLink(SerixSearchTexts::OpenReplyErrorHelpPage);
}

bool TCallOpenPatientsLatestSpirometryRecord::SendRequest(IProcessUserMessage&, TSerixAsyncProxy& proxy)
{
    Serix(proxy).Invoke_getpatientslastspirometryrecord(FPatientID);
    return true;
}

bool TCallOpenPatientsLatestSpirometryRecord::ReadReply(TSerixAsyncProxy& proxy)
{
    return Serix(proxy).Retrieve_getpatientslastspirometryrecord(FSxf, FMessageForUser);
}

bool TCallOpenPatientsLatestSpirometryRecord::AfterSuccess(IProcessUserMessage& processor)
{
    // Loaded with the read-only option. In contrast to opening a chosen record, no local patient
    // details are checked or applied here, and the database numbers are not set.
    LoadRecordDocument(FContainer, FSxf, processor, loReadOnly);
    return true;
}

void TCallOpenPatientsLatestSpirometryRecord::FreeResults()
{
    TSerixServerProcessMessage::FreeResults();
    FSxf.reset();
}

// ---- Record upload ----

QString WorkplaceDigest(const QString& workplace)
{
    // Removes the hyphens from the text of the hash, so that "ab-12" would become "ab12". Records
    // and anonymous details both use this function, so a change here alters the workplace value in
    // both uploads.
    return PersonalDetailsHash(workplace).remove(QLatin1Char('-'));
}

QByteArray BuildRecordUploadPayload(TSpirometryRecordContainer& container)
{
    // Works on the live record rather than on a copy: its workplace is replaced by the digest
    // while the XML is written and put back when the block ends.
    TSpirometryRecordSaveable* record = container.GetSaveable();
    TXmlDocument document(QStringLiteral("serialspirometryrecords"));
    {
        const QString workplace = record->GetDemographic()->GetWorkplace();
        // Set up before the workplace is replaced, so the real one returns even if writing or
        // stripping throws. Otherwise the user's record would be left holding the digest.
        const auto restore = qScopeGuard([&] { record->GetDemographic()->SetWorkplace(workplace); });
        record->GetDemographic()->SetWorkplace(WorkplaceDigest(workplace));
        record->WriteRecordXML(*document.GetRoot());
        StripIdentifyingFields(document);
        // Runs after the stripping, so that nodes left empty by it are removed as well.
        document.GetRoot()->DeleteEmptyNodes();
    }
    // The document already holds the digest, so putting the real workplace back at the end of the
    // block does not change what is enciphered here.
    return Encipher(document.WriteToBytes(TXmlLayout::Readable), RecordsPassPhrase());
}

bool TCallSaveSpirometryRecord::SendRequest(IProcessUserMessage& processor, TSerixAsyncProxy& proxy)
{
    // Checked before the payload is built, so free text that may identify a patient stops the
    // upload as a whole.
    if (!FContainer.GetRecordReadOnly()->FreeTextsHaveNoIdentifiers()) {
        processor.ProcessMessage(SerixUploadTexts::FailureTitle(), SerixUploadTexts::IdentifiableNotes(),
                                 HelpPageLink(SerixUploadTexts::IdentifiableNotesHelpPage));
        // False says that no request was sent; the user has already been told why.
        return false;
    }
    Serix(proxy).Invoke_saveserialspirometryrecord(BuildRecordUploadPayload(FContainer));
    return true;
}

bool TCallSaveSpirometryRecord::ReadReply(TSerixAsyncProxy& proxy)
{
    return Serix(proxy).Retrieve_saveserialspirometryrecord(FMessageForUser, FReplacedRecordID,
                                                            FReplacedPatientID);
}

bool TCallSaveSpirometryRecord::AfterSuccess(IProcessUserMessage& processor)
{
    TSpirometryRecord* record = FContainer.GetRecord();
    TDemographic* header = record->GetDemographic();
    // The server's numbers go into the header first because the details entry is then filled from
    // the record. If the reply gives record 812 and patient 40, the entry stored below carries 812
    // and 40 too.
    header->SetInternetRecordID(FReplacedRecordID);
    header->SetInternetPatientID(FReplacedPatientID);
    header->SetInInternetDatabase(true);
    TInternetPersonalDetails details;
    details.AssignFromRecord(*record);
    const bool stored = SavePersonalDetailsEntry(details, ProgramOptions().Getpersonaldetailsfilename(),
                                                 processor, SerixUploadTexts::DetailsNotSavedTitle(),
                                                 SerixUploadTexts::DetailsNotSaved());
    // If the entry could not be stored, the record keeps its unsaved mark and its local backup,
    // although the upload itself succeeded and the header already has the new numbers.
    if (stored) {
        // Its details are in the file now: writing them back into the record (as the patient's other
        // windows do) changes nothing.
        header->SetPatientDetailsFound(true);
        header->SetPatientDetailsValid(true);
        header->SetRecordDetailsFound(true);
        header->SetRecordDetailsValid(true);
        record->SetNeedsSaving(false);
        DeleteLocalBackup(*record);
    }
    return stored;
}

QString TCallSaveSpirometryRecord::GetSendErrorHelpUrl()
{
    return HelpPageLink(SerixUploadTexts::SendErrorHelpPage);
}

QString TCallSaveSpirometryRecord::GetReplyErrorHelpUrl()
{
    return HelpPageLink(SerixUploadTexts::ReplyErrorHelpPage);
}

void TCallSaveSpirometryRecordWithLocalBackup::AfterFailure(IProcessUserMessage& processor)
{
    TSpirometryRecordReadOnly* readOnly = FContainer.GetRecordReadOnly();
    // A negative record number ends this silently, with no backup, no message and no change to the
    // unsaved mark: -1 returns here, while 0 and 17 go on.
    if (readOnly->GetDemographic()->GetInternetRecordID() < 0)
        return;
    QString message;
    const bool backedUp = CreateLocalBackup(*readOnly, message);
    // Shown whether or not the backup worked; CreateLocalBackup supplies the text for the outcome.
    processor.ProcessMessage(SerixUploadTexts::FailureTitle(), message,
                             HelpPageLink(SerixUploadTexts::BackupHelpPage));
    // Attempted even if the backup failed, as the two are stored independently of each other.
    const bool stored =
        SaveRecordPersonalDetails(*readOnly, ProgramOptions().Getpersonaldetailsfilename(), processor);
    // The unsaved mark is cleared only when both parts were stored: a backup without its details
    // still counts as unsaved. The container may have no editable record, and then there is
    // nothing to mark.
    if (TSpirometryRecord* record = FContainer.GetRecord())
        record->SetNeedsSaving(!(backedUp && stored));
}

// ---- Personal-details backups ----

QByteArray EncipheredPersonalDetailsBackup(const TXmlDocument& document, const QString& passPhrase)
{
    // The counterpart of TCallRestorePersonalDetails::AfterSuccess, which undoes these two steps
    // in reverse. It needs the same pass phrase, so a change to the format or the cipher must be
    // made on both sides.
    return Encipher(document.WriteToBytes(TXmlLayout::Readable), passPhrase);
}

bool TCallBackupPersonalDetails::SendRequest(IProcessUserMessage&, TSerixAsyncProxy& proxy)
{
    // The description is limited to code page 1252 as the agent of a search is; the document is
    // not affected, since it travels as enciphered bytes.
    Serix(proxy).Invoke_backupPersonalDetailsFile(Cp1252ToUnicode(UnicodeToCp1252(FDescription)),
                                                  EncipheredPersonalDetailsBackup(FDocument, FPassPhrase));
    return true;
}

bool TCallBackupPersonalDetails::ReadReply(TSerixAsyncProxy& proxy)
{
    return Serix(proxy).Retrieve_backupPersonalDetailsFile(FMessageForUser);
}

QString TCallBackupPersonalDetails::GetSendErrorHelpUrl()
{
    return HelpPageLink(SerixBackupTexts::BackupSendErrorHelpPage);
}

QString TCallBackupPersonalDetails::GetReplyErrorHelpUrl()
{
    return HelpPageLink(SerixBackupTexts::BackupReplyErrorHelpPage);
}

bool TCallListPersonalDetailsBackups::SendRequest(IProcessUserMessage&, TSerixAsyncProxy& proxy)
{
    Serix(proxy).Invoke_listPersonalDetailsFileBackupsForUser();
    return true;
}

bool TCallListPersonalDetailsBackups::ReadReply(TSerixAsyncProxy& proxy)
{
    const bool result =
        Serix(proxy).Retrieve_listPersonalDetailsFileBackupsForUser(FBackups, FMessageForUser);
    // Filled in even when the server refused, so FBackups can be read without a null check after
    // this step, until FreeResults clears it.
    if (!FBackups)
        FBackups = std::make_unique<tserixpersonaldetailsfilebackups>();
    return result;
}

void TCallListPersonalDetailsBackups::FreeResults()
{
    TSerixServerProcessMessage::FreeResults();
    FBackups.reset();
}

QString TCallListPersonalDetailsBackups::GetSendErrorHelpUrl()
{
    return HelpPageLink(SerixBackupTexts::ListSendErrorHelpPage);
}

QString TCallListPersonalDetailsBackups::GetReplyErrorHelpUrl()
{
    return HelpPageLink(SerixBackupTexts::ListReplyErrorHelpPage);
}

TCallRestorePersonalDetails::TCallRestorePersonalDetails(qint32 backupID, const QString& passPhrase)
    : FBackupID(backupID), FPassPhrase(passPhrase)
{
}

// Defined here, where xmldocument.h is included, because destroying the document held by FDocument
// needs its complete type.
TCallRestorePersonalDetails::~TCallRestorePersonalDetails() = default;

bool TCallRestorePersonalDetails::SendRequest(IProcessUserMessage&, TSerixAsyncProxy& proxy)
{
    // A fresh document for each request, so nothing from an earlier restore can remain in it.
    FDocument = std::make_unique<TXmlDocument>();
    Serix(proxy).Invoke_restorePersonalDetailsFile(FBackupID);
    return true;
}

bool TCallRestorePersonalDetails::ReadReply(TSerixAsyncProxy& proxy)
{
    return Serix(proxy).Retrieve_restorePersonalDetailsFile(FMangledFile, FMessageForUser);
}

bool TCallRestorePersonalDetails::AfterSuccess(IProcessUserMessage& processor)
{
    // FreeResults resets the document as well, so it may be gone by the time this step runs.
    if (!FDocument)
        FDocument = std::make_unique<TXmlDocument>();
    // The cipher cannot tell a wrong pass phrase: the bytes it gives do not read as a document, or not as
    // a personal-details one. A backup too short to be deciphered ends the same way.
    try {
        QByteArray enciphered = FMangledFile.value_or(QByteArray());
        QBuffer source(&enciphered);
        source.open(QIODevice::ReadOnly);
        QBuffer plain;
        plain.open(QIODevice::ReadWrite);
        DecryptStream(source, plain, FPassPhrase);
        // data() gives the whole content of the buffer wherever its position stands, so no rewind
        // is needed after DecryptStream has written to it.
        FDocument->LoadFromBytes(plain.data());
        // Swallows the messages of the check, so that the user sees only the one about the pass
        // phrase below.
        TProcessMessageSupress quiet;
        // Thrown to reach the handler below, which gives a document of the wrong kind the same
        // message and clean-up as bytes that cannot be read.
        if (IsCorruptedPersonalDetailsDocument(*FDocument, quiet))
            throw Exception(QStringLiteral("Could not decrypt the personal details using this passphrase"));
    } catch (const std::exception&) {
        // Loading may have succeeded before the check failed, so the document is emptied to keep
        // its content from being taken for a restored one.
        FDocument->Clear();
        processor.ProcessMessage(SerixBackupTexts::RestoreFailureTitle(), SerixBackupTexts::WrongPassPhrase(),
                                 HelpPageLink(SerixBackupTexts::RestoreReplyErrorHelpPage));
        return false;
    }
    return true;
}

void TCallRestorePersonalDetails::FreeResults()
{
    TSerixServerProcessMessage::FreeResults();
    FMangledFile.reset();
    FDocument.reset();
}

QString TCallRestorePersonalDetails::GetSendErrorHelpUrl()
{
    return HelpPageLink(SerixBackupTexts::RestoreSendErrorHelpPage);
}

QString TCallRestorePersonalDetails::GetReplyErrorHelpUrl()
{
    return HelpPageLink(SerixBackupTexts::RestoreReplyErrorHelpPage);
}

// ---- Anonymous details ----

bool RejectNewerAnonymousDetails(const TXmlDocument& document, const QString& title, const QString& link,
                                 IProcessUserMessage& processor)
{
    // The result is true for a refusal, the reverse of the steps above, and the user has then been
    // told. A document without a root is handled like one without a version.
    const TXmlNode* root = document.GetRoot();
    const TXmlNode* versionNode = root ? root->FindNode(QStringLiteral("version")) : nullptr;
    qint32 version = 0;
    try {
        // A missing version joins the path of one that is not a number, so both are reported as an
        // invalid format.
        if (!versionNode)
            throw EConvertError(QStringLiteral("no version"));
        version = versionNode->GetValueAsInteger();
    } catch (const EConvertError&) {
        processor.ProcessMessage(title, SerixAnonymousTexts::InvalidFormat(), link);
        return true;
    }
    // The program's own version and older ones pass; only a higher number is refused.
    if (version > AnonymousDetailsVersion) {
        processor.ProcessMessage(title, SerixAnonymousTexts::NewerVersion(), link);
        return true;
    }
    return false;
}

bool TCallOpenPatientAnonymousDetails::SendRequest(IProcessUserMessage&, TSerixAsyncProxy& proxy)
{
    Serix(proxy).Invoke_getPatientData(FDetails.GetInternetPatientID());
    return true;
}

bool TCallOpenPatientAnonymousDetails::ReadReply(TSerixAsyncProxy& proxy)
{
    return Serix(proxy).Retrieve_getPatientData(FDocument, FMessageForUser);
}

bool TCallOpenPatientAnonymousDetails::AfterSuccess(IProcessUserMessage& processor)
{
    TAnonymousPatientDetails* anonymous = FContainer.GetEditable();
    // Cleared before the reply is parsed, so details of the patient shown before cannot mix with
    // the new ones, even if parsing throws.
    anonymous->ClearWithEdit();
    TXmlDocument document;
    document.LoadFromBytes(FDocument.value_or(QByteArray()));

    // What the patient-details file knows comes first; a refusal below leaves only this.
    try {
        FDetails.CopyAuditWorkplaceTo(*anonymous);
        QStringList workplaces;
        // Without a list of records, only the audit workplace from the details is known.
        if (FRecords)
            FRecords->GetWorkplacesOfPatient(FDetails.GetInternetPatientID(), workplaces);
        for (const QString& workplace : workplaces)
            anonymous->GetRecordWorkplaces()->Add(workplace);
    } catch (const std::exception& e) {
        // A failure here is reported but does not stop the opening; the downloaded details are
        // still checked and read.
        processor.ProcessMessage(
            GetFailureTitle(), SerixAnonymousTexts::WorkplacesFailed(QString::fromUtf8(e.what())), QString());
    }

    const QString link = HelpPageLink(SerixAnonymousTexts::OpenReplyErrorHelpPage);
    if (RefuseUnverifiedPatientDetails(FDetails, GetFailureTitle(), link, processor))
        return false;
    if (RejectNewerAnonymousDetails(document, GetFailureTitle(), link, processor))
        return false;
    // The root needs no null check, because RejectNewerAnonymousDetails has already refused a
    // document without one.
    const TXmlNode* patients = document.GetRoot()->FindNode(QStringLiteral("patients"));
    const TXmlNode* patient = patients ? patients->FindNode(QStringLiteral("patient")) : nullptr;
    if (!patient) {
        processor.ProcessMessage(GetFailureTitle(), SerixAnonymousTexts::InvalidFormat(), link);
        return false;
    }
    anonymous->ReadFromXML(*patient);
    // Set after ReadFromXML, so that the number the request was made with prevails over one the
    // document may have brought.
    anonymous->SetDatabasePatientID(FDetails.GetInternetPatientID());
    return true;
}

void TCallOpenPatientAnonymousDetails::FreeResults()
{
    TSerixServerProcessMessage::FreeResults();
    FDocument.reset();
}

QString TCallOpenPatientAnonymousDetails::GetSendErrorHelpUrl()
{
    return HelpPageLink(SerixAnonymousTexts::OpenSendErrorHelpPage);
}

QString TCallOpenPatientAnonymousDetails::GetReplyErrorHelpUrl()
{
    return HelpPageLink(SerixAnonymousTexts::OpenReplyErrorHelpPage);
}

bool TCallOpenPatientAnonymousDetailsAndCreatePersonalDetails::AfterSuccess(IProcessUserMessage& processor)
{
    const std::unique_ptr<TInternetPersonalDetailsList> records = LoadPersonalDetailsRecords(processor);
    if (!records)
        return false;
    // Only lent to the base class for this call; the local records keeps the ownership.
    FRecords = records.get();
    // Declared after records and therefore run before its destruction, on an exception too, so
    // FRecords never points to a deleted list.
    const auto release = qScopeGuard([&] { FRecords = nullptr; });
    return TCallOpenPatientAnonymousDetails::AfterSuccess(processor);
}

QByteArray BuildAnonymousDetailsPayload(TAnonymousPatientDetailsContainer& container)
{
    const std::unique_ptr<TXmlDocument> document = CreateAnonymousDetailsDocument();
    TAnonymousPatientDetails* anonymous = container.GetEditable();
    QByteArray plain;
    {
        const QString workplace = anonymous->GetWorkplace();
        // The same temporary exchange as in BuildRecordUploadPayload: the guard comes first, so
        // the editable details get their real workplace back even if writing throws.
        const auto restore = qScopeGuard([&] { anonymous->SetWorkplace(workplace); });
        anonymous->SetWorkplace(WorkplaceDigest(workplace));
        // Relies on CreateAnonymousDetailsDocument providing the "patients" node, the same place
        // where opening looks for the patient.
        TXmlNode* patient =
            document->GetRoot()->FindNode(QStringLiteral("patients"))->NodeNew(QStringLiteral("patient"));
        anonymous->WriteToXML(*patient);
        plain = document->WriteToBytes(TXmlLayout::Readable);
    }
    return Encipher(plain, AnonymousDetailsPassPhrase());
}

bool TCallSavePatientAnonymousDetails::SendRequest(IProcessUserMessage&, TSerixAsyncProxy& proxy)
{
    // Built before the proxy is invoked, so an exception while writing or enciphering leaves no
    // request outstanding.
    const QByteArray payload = BuildAnonymousDetailsPayload(FContainer);
    Serix(proxy).Invoke_setPatientData(FContainer.GetReadOnly()->GetDatabasePatientID(), payload);
    return true;
}

bool TCallSavePatientAnonymousDetails::ReadReply(TSerixAsyncProxy& proxy)
{
    return Serix(proxy).Retrieve_setPatientData(FMessageForUser, FReturnedPatientID);
}

bool TCallSavePatientAnonymousDetails::AfterSuccess(IProcessUserMessage& processor)
{
    // Both places take the server's number before the entry is stored. If the reply says 57, the
    // entry is written with 57, and the next save sends 57 because SendRequest reads it from the
    // container. The container keeps it even if storing fails.
    FDetails.SetInternetPatientID(FReturnedPatientID);
    FContainer.GetEditable()->SetDatabasePatientID(FReturnedPatientID);
    return SavePersonalDetailsEntry(FDetails, ProgramOptions().Getpersonaldetailsfilename(), processor,
                                    SerixAnonymousTexts::DetailsNotSavedTitle(),
                                    SerixAnonymousTexts::DetailsNotSaved());
}

QString TCallSavePatientAnonymousDetails::GetSendErrorHelpUrl()
{
    return HelpPageLink(SerixAnonymousTexts::SaveSendErrorHelpPage);
}

QString TCallSavePatientAnonymousDetails::GetReplyErrorHelpUrl()
{
    return HelpPageLink(SerixAnonymousTexts::SaveReplyErrorHelpPage);
}

// ---- Audit data ----

bool TCallGetAuditDetails::SendRequest(IProcessUserMessage&, TSerixAsyncProxy& proxy)
{
    // The numbers are copied one by one into the contract's array type; an empty list is sent as
    // an empty array.
    integers records;
    for (qint32 id : FRecordIDs)
        records.Add(id);
    integers patients;
    for (qint32 id : FPatientIDs)
        patients.Add(id);
    Serix(proxy).Invoke_getAuditData(records, patients);
    return true;
}

bool TCallGetAuditDetails::ReadReply(TSerixAsyncProxy& proxy)
{
    return Serix(proxy).Retrieve_getAuditData(FMessageForUser, FAuditData);
}

bool TCallGetAuditDetails::AfterSuccess(IProcessUserMessage&)
{
    // The parsed document is separate from the reply's bytes, so it stays usable after
    // FreeResults, which drops only FAuditData. A reply without data is loaded as empty bytes.
    FDocument.LoadFromBytes(FAuditData.value_or(QByteArray()));
    return true;
}

void TCallGetAuditDetails::FreeResults()
{
    TSerixServerProcessMessage::FreeResults();
    FAuditData.reset();
}

QString TCallGetAuditDetails::GetSendErrorHelpUrl()
{
    return HelpPageLink(SerixAnonymousTexts::AuditSendErrorHelpPage);
}

QString TCallGetAuditDetails::GetReplyErrorHelpUrl()
{
    return HelpPageLink(SerixAnonymousTexts::AuditReplyErrorHelpPage);
}
