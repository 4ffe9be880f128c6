// The record file: the record document, its reader and writer, and the copy without identifying fields.

#include "Demographic.h"
#include "interpretation.h"
#include "sdfexceptions.h"
#include "sxdatetime.h"
#include "sxmath.h"
#include "sxmessagebox.h"
#include "uiusermessageprocessor.h"
#include "uspirometryrecord.h"
#include "workexposures.h"
#include "xmldocument.h"

#include <QIODevice>
#include <cmath>

namespace
{
// These names are shared by the writer, the reader and StripIdentifyingFields. Changing one
// changes the file format, and files saved under the old name would then be reported as having no
// record or no demographic.
const QString RecordsElement = QStringLiteral("serialspirometryrecords");
const QString RecordElement = QStringLiteral("serialspirometryrecord");
const QString HeaderElement = QStringLiteral("demographic");
const QString NoRecordText = QStringLiteral("Invalid XML: serialspirometryrecord node missing.");
const QString NoHeaderText = QStringLiteral("Invalid XML: demographic node missing.");

void Report(IProcessUserMessage& processor, const QString& text)
{
    processor.ProcessMessage(QString(), text, QString());
}
} // namespace

// Returns the record element still open, so that the caller can append the timeline after the
// version and header. WriteRecordXML and SaveToFile both start here, which keeps their headers the
// same.
TXmlNode* TSpirometryRecordReadOnly::WriteRecordHeaderXML(TXmlNode& parent) const
{
    TXmlNode* record = parent.NodeNew(RecordElement);
    record->WriteInteger(QStringLiteral("version"), RecordFileVersion);
    TXmlNode* header = record->NodeNew(HeaderElement);
    GetDemographic()->WriteToXML(*header);
    GetCommentsReadOnlyObjectList()->WriteToXML(*header);
    GetOpinionsReadOnlyObjectList()->WriteToXML(*header);
    return record;
}

void TSpirometryRecordReadOnly::WriteRecordXML(TXmlNode& parent) const
{
    TXmlNode* record = WriteRecordHeaderXML(parent);
    // Start-work items hold an exposure index, but the file stores the exposure's name. This
    // adapter lets them look the name up while they are written.
    const TWorkExposureItemRecord exposures(*GetDemographic()->GetInterpretation()->GetWorkExposures());
    GetTimeline()->WriteToXML(*record, &exposures);
}

TXmlDocument TSpirometryRecordReadOnly::CreateRecordDocument() const
{
    TXmlDocument document(RecordsElement);
    WriteRecordXML(*document.GetRoot());
    // Elements without content are dropped, so the readers must treat a missing element as an
    // empty one.
    document.GetRoot()->DeleteEmptyNodes();
    return document;
}

bool TSpirometryRecordSaveable::SaveToFile(IProcessUserMessage* processor)
{
    // The timeline's items are written one at a time, never held as a tree together: the bytes are
    // those of CreateRecordDocument's.
    const TSpirometryRecordReadOnly& written = *this;
    TXmlDocument document(RecordsElement);
    TXmlNode* record = written.WriteRecordHeaderXML(*document.GetRoot());
    // Empty nodes go before the timeline element is added below. That element has no children in
    // this tree, so deleting afterwards would remove it as well.
    document.GetRoot()->DeleteEmptyNodes();
    const TWorkExposureItemRecord exposures(
        *written.GetDemographic()->GetInterpretation()->GetWorkExposures());
    const TSpirometryListReadOnly* timeline = written.GetTimeline();
    TXmlStreamedChildren items;
    items.Element = record->NodeNew(QStringLiteral("timeline"));
    items.Count = timeline->GetCount();
    // The lambda captures by reference and runs inside document.SaveToFile, so timeline and
    // exposures must stay alive until that call returns.
    items.Write = [&](int index, TXmlNode& element) {
        timeline->GetTimelineItem(index)->WriteToXML(element, &exposures);
    };
    TXmlReplacements replaced;
    document.SaveToFile(GetFileName(), TXmlLayout::Readable, &replaced, &items);
    // Reached only when the write did not throw; a failed save leaves the record marked as
    // unsaved.
    FData->FNeedsSaving = false;
    FData->FFileNameChanged = false;
    if (!replaced.IsEmpty()) {
        if (processor)
            Report(*processor, replaced.Message());
        else
            ShowMessage(replaced.Message());
    }
    return true;
}

// Reads into this record directly, reporting a missing element through the processor instead of
// throwing. The demographic comes first because it holds the work exposures that the timeline's
// start-work items are matched against by name.
void TSpirometryRecord::ReadRecordXML(const TXmlNode& root, IProcessUserMessage& processor)
{
    const TXmlNode* record = root.FindNode(RecordElement);
    if (!record) {
        Report(processor, NoRecordText);
        return;
    }
    const TXmlNode* header = record->FindNode(HeaderElement);
    if (!header) {
        Report(processor, NoHeaderText);
        return;
    }
    GetDemographic()->ReadFromXML(*header, processor);
    GetComments()->ReadFromXML(header->FindNode(QStringLiteral("comments")), &processor);
    GetOpinions()->ReadFromXML(header->FindNode(QStringLiteral("opinions")), &processor);
    if (const TXmlNode* timeline = record->FindNode(QStringLiteral("timeline"))) {
        const TWorkExposureItemRecord exposures(
            *TSpirometryRecordReadOnly::GetDemographic()->GetInterpretation()->GetWorkExposures());
        GetTimeline()->ReadFromXML(*timeline, &exposures, processor);
    }
    const TXmlNode* version = record->FindNode(QStringLiteral("version"));
    if (!version) {
        Report(processor, QStringLiteral("Invalid XML: version node missing."));
        return;
    }
    // The version is checked after the contents are read, so a newer file is still loaded, but the
    // record becomes read only.
    if (version->GetValueAsInteger() > RecordFileVersion) {
        Report(processor,
               QStringLiteral("This file was saved by a newer version of Serix so has been opened as "
                              "read only to avoid overwriting any extra information from the newer "
                              "version."));
        FData->FReadOnly = true;
    }
}

void TSpirometryRecord::ReadDocumentWhole(const TXmlDocument& document, IProcessUserMessage& processor)
{
    // Reading goes into a scratch record first. If it throws, the exception leaves before this
    // record's contents are touched.
    TSpirometryRecordContainer scratch;
    TSpirometryRecord* read = scratch.GetEditable();
    if (document.GetRoot()) {
        read->BeginUpdate();
        try {
            read->ReadRecordXML(*document.GetRoot(), processor);
        } catch (...) {
            read->EndUpdate();
            throw;
        }
        read->EndUpdate();
    } else {
        Report(processor, NoRecordText);
    }
    // What was read replaces the contents in one batch; this record keeps its own name and options,
    // and becomes read only when the file says so.
    const QString fileName = GetFileName();
    const bool fileNameChanged = GetFileNameChanged();
    const bool addToRecentFiles = GetAddToRecentFiles();
    // Read-only status is combined, not replaced: a record that was already read only stays so,
    // whatever the file's version.
    const bool readOnly = GetIsReadOnly() || read->GetIsReadOnly();
    // A file holds neither the device header nor the flags from the patient-details file.
    TCorvaneHeader deviceHeader;
    deviceHeader.Assign(*FData->FCorvaneHeader);
    const TBaseDemographic& mine = *GetDemographic()->GetData();
    // The flags are copied by value now, because mine refers to the live demographic data that the
    // Assign below overwrites.
    const bool detailsFlags[] = {mine.FReadOnlyRecord,      mine.FReadOnlyPatient,
                                 mine.FPatientDetailsFound, mine.FPatientDetailsValid,
                                 mine.FRecordDetailsFound,  mine.FRecordDetailsValid};
    BeginUpdate();
    try {
        // Assign, with the timeline's items handed over rather than copied.
        FData->FHeader->GetReadOnly()->Assign(*read->GetDemographic());
        FData->FComments->GetEditable()->Assign(*read->GetComments());
        FData->FOpinions->GetEditable()->Assign(*read->GetOpinions());
        GetTimeline()->TakeItems(*read->GetTimeline());
        FData->FCorvaneHeader->Assign(deviceHeader);
        TDemographic* target = GetDemographic();
        target->SetReadOnlyRecord(detailsFlags[0]);
        target->SetReadOnlyPatient(detailsFlags[1]);
        target->SetPatientDetailsFound(detailsFlags[2]);
        target->SetPatientDetailsValid(detailsFlags[3]);
        target->SetRecordDetailsFound(detailsFlags[4]);
        target->SetRecordDetailsValid(detailsFlags[5]);
    } catch (...) {
        EndUpdate();
        throw;
    }
    FData->FFileName = fileName;
    FData->FFileNameChanged = fileNameChanged;
    FData->FAddToRecentFiles = addToRecentFiles;
    FData->FReadOnly = readOnly;
    // The record counts as changed after a read. LoadFromFile clears this flag afterwards, while
    // the stream and document readers leave it set.
    FData->FNeedsSaving = true;
    EndUpdate();
}

void TSpirometryRecord::LoadFromFile(IProcessUserMessage& processor)
{
    TXmlDocument document;
    document.LoadFromFile(GetFileName());
    ReadDocumentWhole(document, processor);
    ValidateWorkExposures(processor);
    const TDemographicReadOnly* header = TSpirometryRecordReadOnly::GetDemographic();
    // The age is in whole years at the first day of the timeline, with the fraction cut off: 7305
    // days / 365.25 gives 20, while 7304 days gives 19. A birth date that is not entered, not
    // positive or not in the past leaves the age alone.
    const TDateTime dob = header->GetDOB();
    if (header->GetDOBEntered() && dob < Now() && dob > 0)
        GetDemographic()->SetAge(int(Trunc(std::fabs(GetTimeline()->GetFirstDate() - dob) / 365.25L)));
    // Cleared last, since the read above sets FNeedsSaving.
    FData->FNeedsSaving = false;
    FData->FFileNameChanged = false;
}

bool TSpirometryRecord::LoadFromStream(QIODevice& stream, IProcessUserMessage& processor,
                                       bool reportNewerVersion)
{
    TXmlDocument document;
    document.LoadFromDevice(stream);
    return ReadXMLDocument(document, processor, reportNewerVersion);
}

// With reportNewerVersion the read-only flag is returned to the caller and cleared, so the record
// stays editable. Without it the result is false and the flag stays on the record.
bool TSpirometryRecord::ReadXMLDocument(const TXmlDocument& document, IProcessUserMessage& processor,
                                        bool reportNewerVersion)
{
    ReadDocumentWhole(document, processor);
    if (!reportNewerVersion)
        return false;
    const bool newer = FData->FReadOnly;
    FData->FReadOnly = false;
    return newer;
}

// Edits the document in place. Unlike ReadRecordXML, a missing record or header raises EInvalidXML
// here, so the caller can't mistake an unprocessed document for a finished one.
void StripIdentifyingFields(TXmlDocument& document)
{
    TXmlNode* record = document.GetRoot() ? document.GetRoot()->FindNode(RecordElement) : nullptr;
    if (!record)
        throw EInvalidXML(NoRecordText);
    TXmlNode* header = record->FindNode(HeaderElement);
    if (!header)
        throw EInvalidXML(NoHeaderText);
    // DeleteNode is repeated until it finds nothing more, so repeated elements of the same name go
    // too.
    for (const char* name : {"patientid", "height", "firstname", "familyname", "middlenames", "dob"})
        while (header->DeleteNode(QString::fromLatin1(name))) {
        }
}
