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

// Takes the records a search found.
class ITransferTSerixOpenFiles
{
public:
    virtual ~ITransferTSerixOpenFiles() = default;
    virtual void TransferTSerixOpenFiles(const tserixopenfiles& records) = 0;
};

class TTransferTSerixOpenFilesDoNothing : public ITransferTSerixOpenFiles
{
public:
    void TransferTSerixOpenFiles(const tserixopenfiles&) override {}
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

// The call objects for the shell.
class TSerixServerCalls : public ISerixServerCalls
{
public:
    ISerixServerProcessMessagePtr CallCheckServerOnline() override
    {
        return std::make_shared<TCallCheckServerOnline>();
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
