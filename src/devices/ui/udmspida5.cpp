/*
 * Runs the Spida 5 import with a patient window that supplies its choice and progress hooks. The
 * window is a local of the outer Import and so stays alive until the import using those hooks
 * returns.
 */
#include "udmspida5.h"

#include "spida5import.h"

#include <QApplication>

const QString TdmSpida5::Caption = QStringLiteral("Spida 5 database conversion");

TdmSpida5::TdmSpida5(QWidget* parent) : TAccessPatientsForm(Caption, parent) {}

void TdmSpida5::Import(const QString& fileName, const IProcessUserMessagePtr& messages, TStringList& records)
{
    TSpida5Import import(Hooks());
    import.Import(fileName, messages, records);
}

void TdmSpida5Import::Import(const QString& fileName, const std::shared_ptr<IProcessUserMessage>& messages,
                             TStringList& records)
{
    TdmSpida5 module(QApplication::activeWindow());
    module.Import(fileName, messages, records);
}
