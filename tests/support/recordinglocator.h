/*
 * Stores the four pointers of the latest hand-over and returns them from the matching getters, so
 * a test can see what was passed and how often. The pointers are null until the first hand-over
 * and are not deleted here.
 */
#pragma once
// A service locator for tests: keeps what the main window hands it and counts the hand-overs.

#include "services/ServerClientServices.h"

struct TRecordingLocator : ISerixServerServiceLocator {
    int set = 0;
    ISerixServerChannel* channel = nullptr;
    ISerixServerMessage* message = nullptr;
    ISerixServerMessage* soapMessage = nullptr;
    ISerixServerChannel* soapChannel = nullptr;

    // The SOAP pair comes message first, the reverse of the plain pair.
    void SetServices(ISerixServerChannel* c, ISerixServerMessage* m, ISerixServerMessage* sm,
                     ISerixServerChannel* sc) override
    {
        ++set;
        channel = c;
        message = m;
        soapMessage = sm;
        soapChannel = sc;
    }
    ISerixServerChannel* GetChannel() const override { return channel; }
    ISerixServerMessage* GetMessage() const override { return message; }
    ISerixServerChannel* GetSOAPChannel() const override { return soapChannel; }
    ISerixServerMessage* GetSOAPMessage() const override { return soapMessage; }
    // Lookups by format find nothing, whatever was handed over.
    ISerixServerChannel* GetChannelForFormat(const QString&) const override { return nullptr; }
    ISerixServerMessage* GetMessageForFormat(const QString&) const override { return nullptr; }
};
