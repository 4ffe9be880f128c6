#pragma once
// Writes each message into a memo as it arrives, the last line kept in view.

#include "uiusermessageprocessor.h"

class QPlainTextEdit;

class TProcessMessageInMemo : public TProcessUserMessage
{
public:
    // The memo stays the caller's and must outlive the processor.
    TProcessMessageInMemo(QPlainTextEdit* memo, QString prefix);

    // One line, prefix + part, for each of title, text and link that is not empty.
    void ProcessMessage(const QString& title, const QString& text, const QString& link) override;

private:
    QPlainTextEdit* FMemo;
    QString FPrefix;
};
