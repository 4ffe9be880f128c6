#pragma once
// One conversation with the records server: the operation object (ISerixServerProcessMessage) writes its
// request and reads its reply; the runner (TSerixServerAsyncCall) sends it, waits for the reply and
// reports the outcome to the caller's processor. Also the log-on state of the program.

#include "serix_Async.h"
#include "uiusermessageprocessor.h"

#include <functional>
#include <memory>

class QWidget;

// The texts of the runner that the message box also knows.
namespace SerixServerCallTexts
{
// Five paragraphs; the message box offers the connection checker for exactly this text.
QString NoAnswer();
QString SessionNotFound();
QString Intercepted();
inline QString UnexpectedError(const QString& message)
{
    return QStringLiteral("Unexpected Error: ") + message;
}
constexpr int NoAnswerHelpPage = 4458;
constexpr int SessionNotFoundHelpPage = 4460;
} // namespace SerixServerCallTexts

class ISerixServerProcessMessage
{
public:
    virtual ~ISerixServerProcessMessage() = default;
    // True when a request is on its way; false when nothing was sent and the processor was told why.
    virtual bool SendRequest(IProcessUserMessage& processor, TSerixAsyncProxy& proxy) = 0;
    // Reads the reply into the operation's fields; the reply's Result.
    virtual bool ReadReply(TSerixAsyncProxy& proxy) = 0;
    // Acts on a successful reply; its result replaces the success.
    virtual bool AfterSuccess(IProcessUserMessage& processor) = 0;
    virtual void AfterFailure(IProcessUserMessage& processor) = 0;
    // Frees every reply object; always called last.
    virtual void FreeResults() = 0;
    virtual QString GetSendErrorHelpUrl() = 0;
    virtual QString GetReplyErrorHelpUrl() = 0;
    virtual QString GetFailureTitle() = 0;
    virtual QString GetSuccessTitle() = 0;
    // The reply's message, or nothing before one was read.
    virtual tserixsays* GetMessageForUser() = 0;
};

class ISerixServerCreateProxy
{
public:
    virtual ~ISerixServerCreateProxy() = default;
    // A fresh asynchronous proxy of one service on the message and channel.
    virtual void CreateProxy(ISerixServerMessage* message, ISerixServerChannel* channel,
                             TSerixAsyncProxyPtr& proxy) = 0;
};

// The base of every operation: holds the reply's message for the user.
class TSerixServerProcessMessage : public ISerixServerProcessMessage
{
public:
    void AfterFailure(IProcessUserMessage& processor) override {}
    // Subclasses holding more reply objects call this first.
    void FreeResults() override { FMessageForUser.reset(); }
    bool AfterSuccess(IProcessUserMessage& processor) override { return true; }
    tserixsays* GetMessageForUser() override { return FMessageForUser.get(); }

protected:
    std::unique_ptr<tserixsays> FMessageForUser;
};

// ---- Waiting for the reply ----

// Runs once with the proxy whose answer came, or with nothing when none can come.
using TAsyncReplyCallback = std::function<void(const TSerixAsyncProxyPtr& proxy)>;
using TAsyncReplyWaiter =
    std::function<void(const TSerixAsyncProxyPtr& proxy, QWidget* form, const TAsyncReplyCallback& callback)>;

// Returns when the callback has run. The wait window when the widget layer installed it, else a poll
// every 50 ms in a local event loop.
void WaitForAsyncReply(const TSerixAsyncProxyPtr& proxy, QWidget* form, const TAsyncReplyCallback& callback);
// Installs a waiter (null: the headless one) and returns the previous.
TAsyncReplyWaiter SetAsyncReplyWaiter(TAsyncReplyWaiter waiter);
void WaitForAsyncReplyHeadless(const TSerixAsyncProxyPtr& proxy, QWidget* form,
                               const TAsyncReplyCallback& callback);
// Whether the proxy's wait is over: its answer came, or it is no longer busy.
bool AsyncReplyWaitOver(const TSerixAsyncProxy* proxy);
// Hands the proxy (or nothing when its request ended without an answer) to the callback.
void HandAsyncReply(const TSerixAsyncProxyPtr& proxy, const TAsyncReplyCallback& callback);

// ---- The runner ----

class TSerixServerAsyncCall : public ISerixServerAsyncCall
{
public:
    TSerixServerAsyncCall(std::shared_ptr<IProcessUserMessage> processor, ISerixServerMessage* message,
                          ISerixServerChannel* channel, ISerixServerProcessMessagePtr call,
                          ISerixServerCreateProxyPtr factory);

    void Execute(QWidget* form) override;
    void ReplyReceived(const TSerixAsyncProxyPtr& proxy);
    bool GetSucceeded() const override { return FSucceeded; }
    bool GetServerMessageShown() const override { return FServerMessageShown; }
    QString GetMessageForUser() const override { return FMessageForUserText; }

private:
    std::shared_ptr<IProcessUserMessage> FProcessor;
    ISerixServerMessage* FMessage;
    ISerixServerChannel* FChannel;
    ISerixServerProcessMessagePtr FCall;
    ISerixServerCreateProxyPtr FFactory;
    bool FSucceeded = false;
    bool FServerMessageShown = false;
    QString FMessageForUserText;
    TSerixAsyncProxyPtr FProxy;
};

class TSerixServerAsyncCalls : public ISerixServerAsyncCalls
{
public:
    std::unique_ptr<ISerixServerAsyncCall> Create(std::shared_ptr<IProcessUserMessage> processor,
                                                  ISerixServerCreateProxyPtr factory,
                                                  ISerixServerProcessMessagePtr call,
                                                  ISerixServerChannel* channel,
                                                  ISerixServerMessage* message) override
    {
        return std::make_unique<TSerixServerAsyncCall>(std::move(processor), message, channel,
                                                       std::move(call), std::move(factory));
    }
};

// ---- CurrentLoginInfo: the reply of the last log-on; nothing while not logged on ----

const tserixlogininfo* CurrentLoginInfo();
void SetCurrentLoginInfo(std::unique_ptr<tserixlogininfo> info);

class TCurrentLoginInfo : public ICurrentLoginInfo
{
public:
    std::optional<TSerixLoginInfo> Get() const override;
};
