#pragma once
// "Spida 5 database conversion": the Spida 5 database import with its window.

#include "DeviceServices.h"
#include "accesspatientsform.h"

class TdmSpida5 : public TAccessPatientsForm
{
    Q_OBJECT
public:
    static const QString Caption;

    explicit TdmSpida5(QWidget* parent = nullptr);

    // TSpida5Import's Import with this window as the chooser.
    void Import(const QString& fileName, const IProcessUserMessagePtr& messages, TStringList& records);
};

// The record loader's Spida 5 reader, as src/app registers it: each call makes the window and frees it.
class TdmSpida5Import : public IdmSpida5
{
public:
    void Import(const QString& fileName, const std::shared_ptr<IProcessUserMessage>& messages,
                TStringList& records) override;
};
