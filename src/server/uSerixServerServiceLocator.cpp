/*
 * Shares one locator among its callers and picks the binary or the SOAP channel and message by a
 * format name. SetServices stores plain pointers, so the getters give null until it has run. Both
 * format lookups go through IsSOAP, so a wrong name raises in either.
 */
#include "uSerixServerServiceLocator.h"

#include <QMutex>

std::shared_ptr<TSerixServerServiceLocator> TSerixServerServiceLocator::NewInstance()
{
    static QMutex mutex;
    // The weak reference doesn't keep the locator alive. The lock covers both the check and the
    // making, so two threads can't each make one.
    static std::weak_ptr<TSerixServerServiceLocator> instance;
    QMutexLocker lock(&mutex);
    std::shared_ptr<TSerixServerServiceLocator> shared = instance.lock();
    if (!shared) {
        shared = std::make_shared<TSerixServerServiceLocator>();
        instance = shared;
    }
    return shared;
}

void TSerixServerServiceLocator::SetServices(ISerixServerChannel* channel, ISerixServerMessage* message,
                                             ISerixServerMessage* soapMessage,
                                             ISerixServerChannel* soapChannel)
{
    FChannel = channel;
    FMessage = message;
    FSOAPMessage = soapMessage;
    FSOAPChannel = soapChannel;
}

bool TSerixServerServiceLocator::IsSOAP(const QString& format)
{
    // Case is ignored, so "soap" gives true.
    if (format.compare(QLatin1String("BIN"), Qt::CaseInsensitive) == 0)
        return false;
    if (format.compare(QLatin1String("SOAP"), Qt::CaseInsensitive) == 0)
        return true;
    throw ESerixServerFormatError(FormatError(format));
}

ISerixServerChannel* TSerixServerServiceLocator::GetChannelForFormat(const QString& format) const
{
    return IsSOAP(format) ? FSOAPChannel : FChannel;
}

ISerixServerMessage* TSerixServerServiceLocator::GetMessageForFormat(const QString& format) const
{
    return IsSOAP(format) ? FSOAPMessage : FMessage;
}
