#include "uSerixServerMessages.h"

#include "SXCom.h"
#include "serixsecrets.h"
#include "vornencryption.h"

#include "Demographic.h"
#include "internetpersonaldetails.h"
#include "localbackups.h"
#include "personaldetailsfile.h"
#include "sxcp1252.h"
#include "uspirometryrecord.h"
#include "xmldocument.h"

#include <QBuffer>
#include <QScopeGuard>

namespace
{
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
    dynamic_cast<Tservicelogin_AsyncProxy&>(proxy).Invoke_login(FEmail, EncipheredLoginDigest(FPassword),
                                                                FVersion);
    return true;
}

bool TCallLoginBase::ReadReply(TSerixAsyncProxy& proxy)
{
    FMessageForUser = std::make_unique<tserixsays>();
    SetCurrentLoginInfo(nullptr);
    std::unique_ptr<tserixlogininfo> info;
    const bool result = dynamic_cast<Tservicelogin_AsyncProxy&>(proxy).Retrieve_login(info);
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
    ProgramOptions().SetUserEmail(FEmail);
    return TCallLoginBase::SendRequest(processor, proxy);
}

bool TCallLoginTest::ReadReply(TSerixAsyncProxy& proxy)
{
    FReplied = true;
    FMessageForUser = std::make_unique<tserixsays>();
    SetCurrentLoginInfo(nullptr);
    std::unique_ptr<tserixlogininfo> info;
    const bool result = dynamic_cast<Tservicelogin_AsyncProxy&>(proxy).Retrieve_login(info);
    if (result)
        SetCurrentLoginInfo(std::move(info));
    return result;
}

// ---- TCallCheckServerOnline ----

bool TCallCheckServerOnline::SendRequest(IProcessUserMessage&, TSerixAsyncProxy& proxy)
{
    dynamic_cast<Tservicelogin_AsyncProxy&>(proxy).Invoke_responding();
    return true;
}

bool TCallCheckServerOnline::ReadReply(TSerixAsyncProxy& proxy)
{
    FMessageForUser = std::make_unique<tserixsays>();
    FMessageForUser->text = dynamic_cast<Tservicelogin_AsyncProxy&>(proxy).Retrieve_responding();
    return true;
}

// ---- Record searches ----

namespace
{
Tserviceserix_AsyncProxy& Serix(TSerixAsyncProxy& proxy)
{
    return dynamic_cast<Tserviceserix_AsyncProxy&>(proxy);
}

void LoadRecordDocument(TSpirometryRecordContainer& container, const std::optional<QByteArray>& sxf,
                        IProcessUserMessage& processor, int options)
{
    QByteArray bytes = sxf.value_or(QByteArray());
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadOnly);
    TSpirometryRecord* record = container.GetRecord();
    record->SetLoadingOptions(options);
    record->LoadFromStream(stream, processor, false);
}
} // namespace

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
    if (!FRecords)
        FRecords = std::make_unique<tserixopenfiles>();
    if (FReceiver)
        FReceiver->TransferTSerixOpenFiles(*FRecords, processor);
    return true;
}

void TCallSearchRecords::FreeResults()
{
    TSerixServerProcessMessage::FreeResults();
    FRecords.reset();
}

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
    if (RefuseUnverifiedPatientDetails(FDetails, GetFailureTitle(),
                                       HelpPageLink(SerixSearchTexts::OpenReplyErrorHelpPage), processor))
        return false;
    FContainer.GetSaveable();
    LoadRecordDocument(FContainer, FSxf, processor, 0);
    TSpirometryRecord* record = FContainer.GetRecord();
    FDetails.ApplyToRecord(*record);
    record->GetDemographic()->SetInInternetDatabase(true);
    record->GetDemographic()->SetInternetRecordID(FDetails.GetInternetRecordID());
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
    return PersonalDetailsHash(workplace).remove(QLatin1Char('-'));
}

QByteArray BuildRecordUploadPayload(TSpirometryRecordContainer& container)
{
    TSpirometryRecordSaveable* record = container.GetSaveable();
    TXmlDocument document(QStringLiteral("serialspirometryrecords"));
    {
        const QString workplace = record->GetDemographic()->GetWorkplace();
        const auto restore = qScopeGuard([&] { record->GetDemographic()->SetWorkplace(workplace); });
        record->GetDemographic()->SetWorkplace(WorkplaceDigest(workplace));
        record->WriteRecordXML(*document.GetRoot());
        StripIdentifyingFields(document);
        document.GetRoot()->DeleteEmptyNodes();
    }
    return Encipher(document.WriteToBytes(TXmlLayout::Readable), RecordsPassPhrase());
}

bool TCallSaveSpirometryRecord::SendRequest(IProcessUserMessage& processor, TSerixAsyncProxy& proxy)
{
    if (!FContainer.GetRecordReadOnly()->FreeTextsHaveNoIdentifiers()) {
        processor.ProcessMessage(SerixUploadTexts::FailureTitle(), SerixUploadTexts::IdentifiableNotes(),
                                 HelpPageLink(SerixUploadTexts::IdentifiableNotesHelpPage));
        return false;
    }
    dynamic_cast<Tserviceserix_AsyncProxy&>(proxy).Invoke_saveserialspirometryrecord(
        BuildRecordUploadPayload(FContainer));
    return true;
}

bool TCallSaveSpirometryRecord::ReadReply(TSerixAsyncProxy& proxy)
{
    return dynamic_cast<Tserviceserix_AsyncProxy&>(proxy).Retrieve_saveserialspirometryrecord(
        FMessageForUser, FReplacedRecordID, FReplacedPatientID);
}

bool TCallSaveSpirometryRecord::AfterSuccess(IProcessUserMessage& processor)
{
    TSpirometryRecord* record = FContainer.GetRecord();
    TDemographic* header = record->GetDemographic();
    header->SetInternetRecordID(FReplacedRecordID);
    header->SetInternetPatientID(FReplacedPatientID);
    header->SetInInternetDatabase(true);
    TInternetPersonalDetails details;
    details.AssignFromRecord(*record);
    const bool stored = SavePersonalDetailsEntry(details, ProgramOptions().Getpersonaldetailsfilename(),
                                                 processor, SerixUploadTexts::DetailsNotSavedTitle(),
                                                 SerixUploadTexts::DetailsNotSaved());
    if (stored) {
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
    if (readOnly->GetDemographic()->GetInternetRecordID() < 0)
        return;
    QString message;
    const bool backedUp = CreateLocalBackup(*readOnly, message);
    processor.ProcessMessage(SerixUploadTexts::FailureTitle(), message,
                             HelpPageLink(SerixUploadTexts::BackupHelpPage));
    const bool stored =
        SaveRecordPersonalDetails(*readOnly, ProgramOptions().Getpersonaldetailsfilename(), processor);
    if (TSpirometryRecord* record = FContainer.GetRecord())
        record->SetNeedsSaving(!(backedUp && stored));
}
