/*
 * Runs the EasyOne import with a patient window as its chooser and progress source. The window is
 * a local of the outer Import, so it outlives the import whose hooks point to it.
 */
#include "udmNIOSH.h"

#include "easyoneimport.h"

#include <QApplication>

const QString TdmNIOSH::Caption = QStringLiteral("EasyOne database conversion");

TdmNIOSH::TdmNIOSH(QWidget* parent) : TAccessPatientsForm(Caption, parent) {}

void TdmNIOSH::Import(const QString& fileName, const IProcessUserMessagePtr& messages, TStringList& records)
{
    TEasyOneImport import(Hooks());
    import.Import(fileName, messages, records);
}

void TdmNIOSHImport::Import(const QString& fileName, const std::shared_ptr<IProcessUserMessage>& messages,
                            TStringList& records)
{
    TdmNIOSH module(QApplication::activeWindow());
    module.Import(fileName, messages, records);
}
