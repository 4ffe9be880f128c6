#pragma once
// A child window that hands itself out as an interface without reference counting (as TfIKnowsForm
// does), and the processor with which record windows collect the messages of a calculation.

#include "uVornMDIChild.h"
#include "uiusermessageprocessor.h"

class TStringList;

class TFIKnowsMDIChild : public TVornMDIChild
{
    Q_OBJECT
public:
    using TVornMDIChild::TVornMDIChild;
};

class TProcessMessageInStrings : public TProcessUserMessage
{
public:
    // The list stays the caller's and must outlive the processor.
    TProcessMessageInStrings(TStringList& strings, QString prefix);

    // One line, prefix + part, for each of title, text and link that is not empty.
    void ProcessMessage(const QString& title, const QString& text, const QString& link) override;

private:
    TStringList& FStrings;
    QString FPrefix;
};
