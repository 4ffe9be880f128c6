#pragma once
// The proxy factories of the two services and the receiver of search results.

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
