#include "uSerixServerMessages.h"

#include "SXCom.h"
#include "serixsecrets.h"
#include "vornencryption.h"

#include "Demographic.h"
#include "internetpersonaldetails.h"
#include "localbackups.h"
#include "personaldetailsfile.h"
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
