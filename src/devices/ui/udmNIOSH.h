#pragma once
// "EasyOne database conversion": the EasyOne database import with its window.

#include "DeviceServices.h"
#include "accesspatientsform.h"

class TdmNIOSH : public TAccessPatientsForm
{
    Q_OBJECT
public:
    static const QString Caption;

    explicit TdmNIOSH(QWidget* parent = nullptr);

    // TEasyOneImport's Import with this window as the chooser.
    void Import(const QString& fileName, const IProcessUserMessagePtr& messages, TStringList& records);
};

// The record loader's EasyOne reader, as src/app registers it: each call makes the window and frees it.
class TdmNIOSHImport : public IdmNIOSH
{
public:
    void Import(const QString& fileName, const std::shared_ptr<IProcessUserMessage>& messages,
                TStringList& records) override;
};
