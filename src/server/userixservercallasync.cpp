/*
 * Runs a call to the Serix server from sending the request to reporting its outcome. Execute
 * creates a proxy, lets the call object send through it and waits; ReplyReceived then reads the
 * answer and passes messages to the processor. The waiting is replaceable: an installed waiter
 * takes over, otherwise a local event loop polls the proxy. A null proxy handed to the callback
 * means that no answer came. The current login is kept here as well, as one object shared by the
 * process.
 */
#include "userixservercallasync.h"

#include "SerixServerChannels.h"
#include "personaldetailsfile.h"
#include "sxmessagebox.h"

#include <QEventLoop>
#include <QTimer>

namespace SerixServerCallTexts
{
// The message box compares its message with this text to decide whether to offer the connection
// checker, so it must be passed on unaltered.
QString NoAnswer()
{
    return QStringLiteral(
        "Cannot communicate with the Serix server. There are only really three reasons why this could be "
        "happening. \r\n\r\n"
        "1. You cannot connect to the internet. \r\n\r\n"
        "2. The Serix server or website is having a problem. \r\n\r\n"
        "3. Your firewall is blocking the connection. \r\n\r\n"
        "Please open the \"Connection Checker\" or alternatively use the link below to work out what the "
        "problem is.");
}

QString SessionNotFound()
{
    return QStringLiteral(
        "The server has forgotten your login details. It autmatically does this after half an "
        "hour or so of inactivity as a security measure\r\n\r\n"
        "Please log on (use \"File - Log on to the Serix Server\"), try again and then "
        "everything will be alright.");
}

// ReplyReceived appends the returned page after a blank line, as the wording promises.
QString Intercepted()
{
    return QStringLiteral(
        "Serix thinks that communication with the Serix Server has been intercepted. This is almost "
        "certainly "
        "a firewall blocking access to the Serix Server. The HTML page returned is shown below. This is "
        "likely "
        "to be hard to read with funny \"<html>\" type stuff in. It is meant to be shown in your web browser "
        "(internet explorer or similar) where it would be easier to read. Serix doesn't show it in your web "
        "browser as a security measure in case it is malicious.");
}
} // namespace SerixServerCallTexts

// ---- Waiting ----

namespace
{
// A function-local static is created on first use, so a waiter can be installed even during static
// initialisation. It starts empty, which selects the headless wait.
TAsyncReplyWaiter& Waiter()
{
    static TAsyncReplyWaiter waiter;
    return waiter;
}
} // namespace

// Hands back the previous waiter so that a caller can put it back later.
TAsyncReplyWaiter SetAsyncReplyWaiter(TAsyncReplyWaiter waiter)
{
    TAsyncReplyWaiter previous = std::move(Waiter());
    Waiter() = std::move(waiter);
    return previous;
}

void WaitForAsyncReply(const TSerixAsyncProxyPtr& proxy, QWidget* form, const TAsyncReplyCallback& callback)
{
    if (Waiter())
        Waiter()(proxy, form, callback);
    else
        WaitForAsyncReplyHeadless(proxy, form, callback);
}

// A proxy that is no longer busy ends the wait even without an answer; otherwise a broken request
// would be polled for ever.
bool AsyncReplyWaitOver(const TSerixAsyncProxy* proxy)
{
    return !proxy || proxy->GetAnswerReceived() || !proxy->GetBusy();
}

// Passes the proxy on only if it holds an answer. A request that ended without one becomes null,
// which ReplyReceived reports as no answer.
void HandAsyncReply(const TSerixAsyncProxyPtr& proxy, const TAsyncReplyCallback& callback)
{
    callback(proxy && proxy->GetAnswerReceived() ? proxy : TSerixAsyncProxyPtr());
}

// Blocks the caller in a nested event loop that checks the proxy every 50 ms, while other events
// go on being handled. The form isn't used.
void WaitForAsyncReplyHeadless(const TSerixAsyncProxyPtr& proxy, QWidget*,
                               const TAsyncReplyCallback& callback)
{
    bool called = false;
    auto once = [&](const TSerixAsyncProxyPtr& given) {
        // Set before the callback runs, so a callback that throws still counts as called and the
        // handler at the end doesn't call it again.
        called = true;
        callback(given);
    };
    try {
        QEventLoop loop;
        QTimer poll;
        poll.setInterval(50);
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (!AsyncReplyWaitOver(proxy.get()))
                return;
            // Stopped before the callback, which may open a message box with its own event loop; a
            // running timer would then hand over the same reply again.
            poll.stop();
            // Exceptions must not pass through Qt's event dispatch, so they are shown here. The
            // loop is then still told to quit.
            try {
                HandAsyncReply(proxy, once);
            } catch (const Exception& e) {
                ShowMessage(e.Message());
            } catch (const std::exception& e) {
                ShowMessage(QString::fromUtf8(e.what()));
            }
            loop.quit();
        });
        poll.start();
        loop.exec();
    } catch (...) {
        // If the waiting itself fails, the callback still gets its one call, as for no answer.
        if (!called)
            callback(nullptr);
    }
}

// ---- The runner ----

TSerixServerAsyncCall::TSerixServerAsyncCall(std::shared_ptr<IProcessUserMessage> processor,
                                             ISerixServerMessage* message, ISerixServerChannel* channel,
                                             ISerixServerProcessMessagePtr call,
                                             ISerixServerCreateProxyPtr factory)
    : FProcessor(std::move(processor)), FMessage(message), FChannel(channel), FCall(std::move(call)),
      FFactory(std::move(factory))
{
}

// Every failure to set up or send ends in a message to the processor, and FSucceeded stays false
// unless ReplyReceived sets it.
void TSerixServerAsyncCall::Execute(QWidget* form)
{
    FSucceeded = false;
    try {
        // Thrown and caught within this method, so an incomplete call is reported like any other
        // send error. This is why the handlers test FCall for null.
        if (!FFactory || !FCall)
            throw Exception(QStringLiteral("The server call is incomplete"));
        FFactory->CreateProxy(FMessage, FChannel, FProxy);
        if (!FProxy)
            throw Exception(QStringLiteral("No proxy for the server call"));
        // SendRequest is given the processor and can report by itself, so a false result ends the
        // run without a further message.
        if (!FCall->SendRequest(*FProcessor, *FProxy)) {
            FProxy.reset();
            return;
        }
        // The callback holds a bare this, so the object must live until the waiter is done with
        // it.
        WaitForAsyncReply(FProxy, form, [this](const TSerixAsyncProxyPtr& proxy) { ReplyReceived(proxy); });
    } catch (const Exception& e) {
        FProxy.reset();
        FProcessor->ProcessMessage(FCall ? FCall->GetFailureTitle() : QString(),
                                   SerixServerCallTexts::UnexpectedError(e.Message()),
                                   FCall ? FCall->GetSendErrorHelpUrl() : QString());
    } catch (const std::exception& e) {
        FProxy.reset();
        FProcessor->ProcessMessage(FCall ? FCall->GetFailureTitle() : QString(),
                                   SerixServerCallTexts::UnexpectedError(QString::fromUtf8(e.what())),
                                   FCall ? FCall->GetSendErrorHelpUrl() : QString());
    }
    FProxy.reset();
}

// Three outcomes are told apart: no readable reply, a reply that reports failure, and success. The
// first gets a text chosen here, the second uses the server's own message, and the third shows a
// message only if the server sent one.
void TSerixServerAsyncCall::ReplyReceived(const TSerixAsyncProxyPtr& proxy)
{
    FProxy = proxy;
    FSucceeded = false;
    FServerMessageShown = false;
    try {
        bool failed = false;
        QString text;
        QString link;
        if (!FProxy) {
            failed = true;
            text = SerixServerCallTexts::NoAnswer();
            link = HelpPageLink(SerixServerCallTexts::NoAnswerHelpPage);
        } else {
            try {
                FSucceeded = FCall->ReadReply(*FProxy);
            } catch (const ESessionNotFound&) {
                // The first matching handler wins, so the particular exceptions have to stand
                // before Exception.
                failed = true;
                text = SerixServerCallTexts::SessionNotFound();
                link = HelpPageLink(SerixServerCallTexts::SessionNotFoundHelpPage);
            } catch (const ESerixServerNoAnswer&) {
                failed = true;
                text = SerixServerCallTexts::NoAnswer();
                link = HelpPageLink(SerixServerCallTexts::NoAnswerHelpPage);
            } catch (const ESerixServerHTMLReply& e) {
                failed = true;
                text = SerixServerCallTexts::Intercepted() + QStringLiteral("\r\n\r\n") + e.Message();
            } catch (const Exception& e) {
                failed = true;
                text = SerixServerCallTexts::UnexpectedError(e.Message());
                link = FCall->GetReplyErrorHelpUrl();
            } catch (const std::exception& e) {
                failed = true;
                text = SerixServerCallTexts::UnexpectedError(QString::fromUtf8(e.what()));
                link = FCall->GetReplyErrorHelpUrl();
            }
            if (failed)
                FSucceeded = false;
        }
        // The reply has been read by now, so the proxy isn't held while messages wait for the
        // user.
        FProxy.reset();
        if (const tserixsays* says = FCall->GetMessageForUser())
            FMessageForUserText = says->text;
        if (failed) {
            FProcessor->ProcessMessage(FCall->GetFailureTitle(), text, link);
            FCall->AfterFailure(*FProcessor);
        } else {
            if (FSucceeded) {
                // AfterSuccess can still turn the result into a failure. In that case neither the
                // success message nor AfterFailure follows.
                FSucceeded = FCall->AfterSuccess(*FProcessor);
            } else {
                const tserixsays* says = FCall->GetMessageForUser();
                FProcessor->ProcessMessage(FCall->GetFailureTitle(), says ? says->text : QString(),
                                           says ? says->url : QString());
                FCall->AfterFailure(*FProcessor);
            }
            // Asked for again after the follow-up steps, so the message is the one the call holds
            // now.
            const tserixsays* says = FCall->GetMessageForUser();
            if (FSucceeded && says && !says->text.isEmpty()) {
                FProcessor->ProcessMessage(FCall->GetSuccessTitle(), says->text, says->url);
                FServerMessageShown = true;
            }
        }
    } catch (...) {
        // What raised after the reply was read is no success.
        FSucceeded = false;
        FProxy.reset();
        FCall->FreeResults();
        throw;
    }
    // The error path above frees the results as well, so pointers from GetMessageForUser must not
    // be kept beyond this method.
    FCall->FreeResults();
}

// ---- CurrentLoginInfo ----

namespace
{
std::unique_ptr<tserixlogininfo>& LoginInfo()
{
    static std::unique_ptr<tserixlogininfo> info;
    return info;
}
} // namespace

// The pointer is borrowed and becomes invalid at the next SetCurrentLoginInfo. Null means that
// nobody is logged in.
const tserixlogininfo* CurrentLoginInfo()
{
    return LoginInfo().get();
}

// Takes ownership and destroys the previous login; passing null leaves none.
void SetCurrentLoginInfo(std::unique_ptr<tserixlogininfo> info)
{
    LoginInfo() = std::move(info);
}

// Builds a separate value from the stored login, so the caller doesn't depend on how long that
// object lives.
std::optional<TSerixLoginInfo> TCurrentLoginInfo::Get() const
{
    const tserixlogininfo* info = CurrentLoginInfo();
    if (!info)
        return std::nullopt;
    return TSerixLoginInfo{info->sessionid, info->userid, info->roles};
}
