/*
 * Answers whether a user is logged on and carries one server call from creation to result, looking
 * the client's services up in the registry each time. The caller's function makes the call object,
 * which is then paired with a proxy factory, a channel and a message and executed.
 */
#include "ServerClientServices.h"

#include "ServiceRegistry.h"
#include "uiusermessageprocessor.h"

bool IsLoggedOnToSerixServer()
{
    ICurrentLoginInfo* login = GetService<ICurrentLoginInfo>();
    return login && login->Get().has_value();
}

TSerixServerCallOutcome
RunSerixServerCall(const std::shared_ptr<IProcessUserMessage>& processor,
                   const std::function<ISerixServerProcessMessagePtr(ISerixServerCalls&)>& make,
                   QWidget* owner, TSerixServerService service, TSerixServerFormat format)
{
    TSerixServerCallOutcome outcome;
    ISerixServerCalls* calls = GetService<ISerixServerCalls>();
    ISerixServerProxies* proxies = GetService<ISerixServerProxies>();
    ISerixServerAsyncCalls* runs = GetService<ISerixServerAsyncCalls>();
    ISerixServerServiceLocator* locator = GetService<ISerixServerServiceLocator>();
    // Checked before make runs, because make needs calls and the run needs the other three.
    if (!calls || !proxies || !runs || !locator) {
        processor->ProcessMessage(TNoServerClient::Title(), TNoServerClient::Text(), QString());
        return outcome;
    }
    ISerixServerProcessMessagePtr call = make(*calls);
    if (!call) {
        processor->ProcessMessage(TNoServerClient::Title(), TNoServerClient::Text(), QString());
        return outcome;
    }
    // One flag picks both channel and message, so the two cannot come from different wire formats.
    const bool soap = format == TSerixServerFormat::SOAP;
    std::unique_ptr<ISerixServerAsyncCall> run =
        runs->Create(processor,
                     service == TSerixServerService::Serix ? proxies->CreateServiceSerixProxy()
                                                           : proxies->CreateServiceAuthenticationProxy(),
                     std::move(call), soap ? locator->GetSOAPChannel() : locator->GetChannel(),
                     soap ? locator->GetSOAPMessage() : locator->GetMessage());
    run->Execute(owner);
    // Read only after Execute has finished waiting, and copied because the run is destroyed on
    // return.
    outcome.Succeeded = run->GetSucceeded();
    outcome.ServerMessageShown = run->GetServerMessageShown();
    outcome.MessageForUser = run->GetMessageForUser();
    return outcome;
}
