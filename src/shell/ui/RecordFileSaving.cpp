/*
 * Saves a record by one of three routes: a registered client service when there is one, the EPR
 * module for a record flagged for the EPR alone, or a file. The file route settles the name and
 * extension first, since the overwrite check and the write both go by the record's file name. The
 * EPR and file routes run inside the record's update bracket and settle the needs-saving flag
 * after it closes. An Exception raised on either becomes a message to the processor and a false
 * result.
 */
#include "RecordFileSaving.h"

#include "Demographic.h"
#include "FileIO.h"
#include "SXCom.h"
#include "SerixFileDialogs.h"
#include "overwriting.h"
#include "services/DeviceServices.h"
#include "services/ServerClientServices.h"
#include "services/ServiceRegistry.h"
#include "uiusermessageprocessor.h"
#include "uspirometryrecord.h"

#include <QFileDialog>

#include <functional>

namespace
{
const QString RecordExtension = QStringLiteral(".sxf");

// Runs a step inside the record's update bracket, which is closed also when the step raises.
bool InRecordBracket(const TSpirometryRecordReadOnly& record, const std::function<bool()>& step)
{
    bool result = false;
    record.BeginUpdate();
    RunThenClose([&] { result = step(); }, [&] { record.EndUpdate(); });
    return result;
}
} // namespace

bool ChooseRecordFileName(TSpirometryRecordContainer& record, QFileDialog& dialog, const QString& extension)
{
    // A record that already has a name leaves here with its file-name-changed flag untouched, so a
    // plain save of it reaches the write without a question.
    if (!record.GetRecordReadOnly()->GetFileName().isEmpty())
        return true;
    // The overwrite check asks about an existing file; the dialog does not.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.selectFile(ProgramOptions().GetAutoFileName(extension));
    // Cancelling leaves the record unnamed and unchanged, and SaveRecordFile then stops before
    // writing.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    const QString chosen = dialog.selectedFiles().first();
    // Not the editable view: a read-only record is refused by the save that follows.
    TSpirometryRecord* editable = record.GetEditable();
    // Name and flag change in one bracket; the flag is what makes SaveRecordWithOverwriteCheck
    // ask. Coming from SaveRecord, this bracket opens inside the one held there, so brackets must
    // nest.
    return InRecordBracket(*editable, [&] {
        editable->SetFileName(chosen);
        editable->SetFileNameChanged(true);
        return true;
    });
}

bool SaveRecordFile(TSpirometryRecordContainer& record)
{
    if (!ChooseRecordFileName(record, RecordSaveDialog(), RecordExtension))
        return false;
    TSpirometryRecord* editable = record.GetEditable();
    // Settled before the overwrite check, which must see the final name: "walk.SXF" is kept,
    // "walk.dat" becomes "walk.sxf".
    const QString name = editable->GetFileName();
    // A name of another case would be another file here.
    if (ExtractExtension(name).compare(RecordExtension, Qt::CaseInsensitive) != 0)
        editable->SetFileName(ChangeExtension(name, RecordExtension));
    return SaveRecordWithOverwriteCheck(*record.GetSaveable());
}

bool SaveRecordWithOverwriteCheck(TSpirometryRecordSaveable& record)
{
    // With the flag unset, && skips the check and the record's own file is replaced silently. A
    // check result of 0 means go ahead.
    if (record.GetFileNameChanged() &&
        OverwriteCheck().Check(omAsk, record.GetFileName(), true, QStringLiteral("recordsaveoverwrite")) != 0)
        return false;
    return record.SaveToFile();
}

QString TSaveRecordTexts::CannotSaveTitle()
{
    return QStringLiteral("Cannot Save Record");
}

QString TSaveRecordTexts::FilesOnly()
{
    return QStringLiteral("This build of Serix can save records to files only.");
}

QString TSaveRecordTexts::NotInEPRMode()
{
    return QStringLiteral("This record needs to be saved to the EPR and the program is not in EPR mode");
}

QString TSaveRecordTexts::UnexpectedError()
{
    return QStringLiteral("Unexpected Error: ");
}

bool SaveRecordToEPR(TSpirometryRecordContainer& record)
{
    // Nothing to do counts as success, so true doesn't prove that anything was written.
    if (!record.GetRecordReadOnly()->GetDemographic()->GetInEPRDatabase())
        return true;
    IdmEPR* module = GetService<IdmEPR>();
    if (!module)
        throw Exception(TSaveRecordTexts::FilesOnly());
    return module->UpdateRecord(record);
}

bool SaveRecordInEPR(TSpirometryRecordContainer& record, IProcessUserMessage& processor, bool othersSaved)
{
    // Stays false through the refusal and the caught exception alike, so the flag below is settled
    // on each of these paths.
    bool saved = false;
    if (!ProgramOptions().GetEPRMode()) {
        processor.ProcessMessage(TSaveRecordTexts::CannotSaveTitle(), TSaveRecordTexts::NotInEPRMode(),
                                 QString());
    } else {
        try {
            saved = SaveRecordToEPR(record);
        } catch (const Exception& e) {
            processor.ProcessMessage(TSaveRecordTexts::CannotSaveTitle(),
                                     TSaveRecordTexts::UnexpectedError() + e.Message(), QString());
        }
    }
    // Saved, the record's file is written; otherwise it still needs saving.
    record.GetEditable()->SetNeedsSaving(!saved || !othersSaved);
    // Reports the EPR's outcome alone: with saved true and othersSaved false the record still
    // needs saving, yet the result is true.
    return saved;
}

bool SaveRecord(TSpirometryRecordContainer& record, IProcessUserMessage& processor, bool newRecord)
{
    // The client takes over the whole save: neither the bracket nor the needs-saving updates below
    // are applied around it.
    if (ISaveRecord* client = GetService<ISaveRecord>())
        return client->SaveRecord(record, processor, newRecord);
    const TDemographicReadOnly* header = record.GetRecordReadOnly()->GetDemographic();
    if (header->GetInEPRDatabase() && !header->GetInInternetDatabase()) {
        const bool saved =
            InRecordBracket(*record.GetRecordReadOnly(), [&] { return SaveRecordInEPR(record, processor); });
        // The bracket's end tells the record's listeners of the save, which would mark it changed.
        record.GetEditable()->SetNeedsSaving(!saved);
        return saved;
    }
    // Reached with the internet flag set, with or without the EPR flag; a record with neither flag
    // goes on to its file.
    if (header->GetInInternetDatabase() || header->GetInEPRDatabase()) {
        processor.ProcessMessage(TSaveRecordTexts::CannotSaveTitle(), TSaveRecordTexts::FilesOnly(),
                                 QString());
        return false;
    }
    try {
        // The bracket's end tells the record's listeners of the save, which would mark it changed.
        const bool saved =
            InRecordBracket(*record.GetRecordReadOnly(), [&] { return SaveRecordFile(record); });
        // A cancelled dialog or a kept file leaves the needs-saving flag as it was, whereas a
        // failed EPR save sets it.
        if (saved)
            record.GetEditable()->SetNeedsSaving(false);
        return saved;
    } catch (const Exception& e) {
        processor.ProcessMessage(TSaveRecordTexts::CannotSaveTitle(), e.Message(), QString());
        return false;
    }
}
