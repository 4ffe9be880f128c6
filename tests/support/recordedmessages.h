#pragma once
// A user-message sink that keeps "title: text" of every message instead of showing it.

#include "uiusermessageprocessor.h"

#include <QStringList>

class TRecordedMessages : public TProcessUserMessage
{
public:
    void ProcessMessage(const QString& title, const QString& text, const QString&) override
    {
        Texts << title + QStringLiteral(": ") + text;
    }
    QStringList Texts;
};
