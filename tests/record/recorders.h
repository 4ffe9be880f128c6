#pragma once
// Test doubles shared by the record tests: a change listener and a message processor that record.

#include "uiusermessageprocessor.h"
#include "vornlists.h"

#include <QStringList>
#include <vector>

struct TChangeRecorder {
    std::vector<int> Codes;
    void OnChange(TListChange change) { Codes.push_back(change); }
    TListChangeEvent Event() { return TListChangeEvent(this, &TChangeRecorder::OnChange); }
};

class TRecordingProcessor : public TProcessUserMessage
{
public:
    QStringList Texts;
    void ProcessMessage(const QString& title, const QString& text, const QString& link) override
    {
        Texts << text;
    }
};
