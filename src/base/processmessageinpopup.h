#pragma once
// The processor that shows each message at once in the message window with its link; the one most
// commands make when they run one operation in the foreground. Main thread only.

#include "uiusermessageprocessor.h"

class TProcessMessageInPopup : public TProcessUserMessage
{
public:
    TProcessMessageInPopup() = default;
    // An empty title is replaced by the application's title; returns when the user closes the window.
    void ProcessMessage(const QString& title, const QString& text, const QString& link) override;
};
