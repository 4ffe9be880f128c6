#include "uSerixServerMessages.h"

#include "SXCom.h"
#include "serixsecrets.h"
#include "vornencryption.h"

#include <QBuffer>

QByteArray EncipheredLoginDigest(const QString& password)
{
    QByteArray plain = LoginPasswordDigest(password).toLatin1();
    QBuffer source(&plain);
    source.open(QIODevice::ReadOnly);
    QByteArray enciphered;
    QBuffer destination(&enciphered);
    destination.open(QIODevice::WriteOnly);
    EncryptStream(source, destination, LoginPassPhrase());
    return enciphered;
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
