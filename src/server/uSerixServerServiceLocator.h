#pragma once
// The binary and the SOAP message-and-channel pairs the main window configures, handed to every caller.

#include "services/ServerClientServices.h"
#include "sxexceptions.h"

SX_DECLARE_EXCEPTION(ESerixServerFormatError, Exception)

class TSerixServerServiceLocator : public ISerixServerServiceLocator
{
public:
    // The one instance, made on first use; the last reference given up frees it.
    static std::shared_ptr<TSerixServerServiceLocator> NewInstance();

    void SetServices(ISerixServerChannel* channel, ISerixServerMessage* message,
                     ISerixServerMessage* soapMessage, ISerixServerChannel* soapChannel) override;
    ISerixServerChannel* GetChannel() const override { return FChannel; }
    ISerixServerMessage* GetMessage() const override { return FMessage; }
    ISerixServerChannel* GetSOAPChannel() const override { return FSOAPChannel; }
    ISerixServerMessage* GetSOAPMessage() const override { return FSOAPMessage; }
    ISerixServerChannel* GetChannelForFormat(const QString& format) const override;
    ISerixServerMessage* GetMessageForFormat(const QString& format) const override;

    static QString FormatError(const QString& format)
    {
        return format + QStringLiteral(" is not a valid message format, use \"BIN\" or \"SOAP\"");
    }

private:
    // True for the SOAP pair; raises for a name that is neither.
    static bool IsSOAP(const QString& format);

    ISerixServerChannel* FChannel = nullptr;
    ISerixServerMessage* FMessage = nullptr;
    ISerixServerChannel* FSOAPChannel = nullptr;
    ISerixServerMessage* FSOAPMessage = nullptr;
};
