// The record clipboard: the snippet document, copying a stretch of a record into it and pasting it.

#include "recordclipboard.h"

#include "Demographic.h"
#include "WindowsAPI.h"
#include "interpretation.h"
#include "sdfexceptions.h"
#include "uiusermessageprocessor.h"
#include "uspirometryrecord.h"
#include "workexposures.h"
#include "xmldocument.h"

#include <QBuffer>
#include <memory>
#include <vector>

namespace
{
const QString SnippetElement = QStringLiteral("serialspirometryrecordsnippet");
const QString ControlElement = QStringLiteral("control");
const QString StartElement = QStringLiteral("clipboardstartdate");
const QString EndElement = QStringLiteral("clipboardenddate");
// WriteSnippet makes this element itself only for an empty list; otherwise the list's own
// WriteToXML does, and ReadControl finds it by this name.
const QString ExposuresElement = QStringLiteral("workexposures");
const QString TimelineElement = QStringLiteral("timeline");
const QString InsertError = QStringLiteral("TPeakFlowPatient.insertXMLRecordsSnippet: ");

// A record file holds years up to 9999; a later time would be saved as a date no file can hold.
void CheckStorable(TDateTime time)
{
    static const TDateTime last = EncodeDateTime(9999, 12, 31, 23, 59, 59, 999);
    if (time > last)
        throw EConvertError(QStringLiteral("Invalid date-time value"));
}

qint64 StretchLength(const TSnippetStretch& stretch)
{
    // Counted in whole milliseconds, so that no fraction of a day is rounded: 08:00 to 20:00 is
    // 43,200,000.
    return DateTimeToMSecs(stretch.End) - DateTimeToMSecs(stretch.Start);
}

bool Wanted(const TSpirometryItemReadOnly& item, bool events, bool readings)
{
    // With both flags off nothing is wanted.
    return (events && item.IsEvent()) || (readings && item.IsReading());
}

const TXmlNode& Required(const TXmlNode& parent, const QString& name)
{
    const TXmlNode* node = parent.FindNode(name);
    if (!node)
        throw EInvalidXML(InsertError + QStringLiteral("No ") + name + QStringLiteral(" node"));
    return *node;
}

// Exposures points into the document that was read, so this must not outlive it.
struct TSnippetControl {
    TSnippetStretch Stretch;
    const TXmlNode* Exposures = nullptr;
};

TSnippetControl ReadControl(const TXmlDocument& document)
{
    const TXmlNode* root = document.GetRoot();
    // Only the presence of a root is tested here, not its name; CheckSnippet tests the name before
    // it calls this.
    if (!root || !root->FindNode(ControlElement))
        throw EInvalidXML(InsertError + QStringLiteral("No control node"));
    const TXmlNode& control = *root->FindNode(ControlElement);
    TSnippetControl result;
    result.Stretch.Start = Required(control, StartElement).GetValueAsDateTime();
    result.Stretch.End = Required(control, EndElement).GetValueAsDateTime();
    result.Exposures = &Required(control, ExposuresElement);
    return result;
}

const TWorkExposureListReadOnly& RecordExposures(const TSpirometryRecordReadOnly& record)
{
    return *record.GetDemographic()->GetInterpretation()->GetWorkExposures();
}

// The record's exposures with those of a "workexposures" element merged in (names it lacks are added).
void MergeExposures(const TSpirometryRecordReadOnly& record, const TXmlNode& element,
                    TWorkExposureListContainer& merged, IProcessUserMessage& processor)
{
    // The merge works on a copy of the record's list, so a snippet refused later leaves the
    // record's own exposures alone.
    merged.GetList()->Assign(RecordExposures(record));
    merged.GetList()->ReadFromXML(element, true, processor);
}

// Adds the merged exposures the record lacks, through its header.
void AddMissingExposures(TSpirometryRecord& record, const TWorkExposureListReadOnly& merged)
{
    TDemographic& header = *record.GetDemographic();
    for (int i = 0; i < merged.GetCount(); ++i) {
        const TWorkExposureReadOnly& exposure = *merged.GetItem(i);
        // Looked up in the record's current list on each pass, so an exposure added earlier in the
        // loop counts as present.
        if (RecordExposures(record).IndexOfName(exposure.GetName()) < 0)
            header.AddWorkExposure(exposure.GetName(), exposure.GetIncluded(), exposure.GetColour());
    }
}

// A snippet read whole against a record, before the record is touched: its stretch, the record's
// work exposures with the snippet's merged in, and the items to add, each at its new time.
struct TCheckedSnippet {
    TSnippetStretch Stretch;
    TWorkExposureListContainer Exposures;
    // Owned here until ApplySnippet moves them into the record; after that the pointers are null,
    // so a checked snippet can be applied once.
    std::vector<std::unique_ptr<TSpirometryContainer>> Items;
};

// The first half of a paste: it reads the record but does not change it, and it raises here
// whatever makes the snippet unfit, so that ApplySnippet can start on a complete set of items.
std::unique_ptr<TCheckedSnippet> CheckSnippet(const TSpirometryRecordReadOnly& record,
                                              const TXmlDocument& document, bool makeRoom, bool events,
                                              bool readings, TDateTime pasteTime,
                                              IProcessUserMessage& processor)
{
    const TXmlNode* root = document.GetRoot();
    if (!root || root->GetName() != SnippetElement)
        throw EInvalidXML(InsertError + QStringLiteral("Invalid root node name - ") +
                          (root ? root->GetName() : QString()));
    const TXmlNode* timeline = root->FindNode(TimelineElement);
    if (!timeline)
        throw EInvalidXML(QStringLiteral("TSpirometryRecord.insertXMLRecordsSnippet: No records node"));
    const TSnippetControl control = ReadControl(document);

    auto snippet = std::make_unique<TCheckedSnippet>();
    snippet->Stretch = control.Stretch;
    MergeExposures(record, *control.Exposures, snippet->Exposures, processor);

    // Start-work events find their exposures by name in the merged list.
    const TWorkExposureItemRecord names(*snippet->Exposures.GetListReadOnly());
    // Measured from the start of the stretch, not from its first item, so the gap before that item
    // is kept. With a stretch from 1 March 08:00 pasted at 4 March 09:00 the offset is 73 hours,
    // and a reading of 1 March 10:00 lands on 4 March 11:00.
    const qint64 offset = DateTimeToMSecs(pasteTime) - DateTimeToMSecs(control.Stretch.Start);
    for (int i = 0; i < timeline->GetNodeCount(); ++i) {
        const TXmlNode& element = *timeline->GetNode(i);
        std::unique_ptr<TSpirometryContainer> item = TSpirometryContainer::FactoryCreate(element.GetName());
        item->GetEditable()->ReadFromXML(element, &names, processor);
        item->SetDateTime(MSecsToDateTime(DateTimeToMSecs(item->GetDateTime()) + offset));
        // Checked before the filter below, so an item that is not wanted also refuses the paste
        // when its new time is too late.
        CheckStorable(item->GetDateTime());
        if (Wanted(*item->GetReadOnly(), events, readings))
            snippet->Items.push_back(std::move(item));
    }
    const TSpirometryListReadOnly& own = *record.GetTimeline();
    // Only the record's last item needs the test: it has the latest time, and the items that move
    // all move by the same length. When it lies before the paste time nothing moves. For a last
    // item on 10 May, a paste on 8 May and a stretch of two days, 12 May is checked.
    if (makeRoom && own.GetCount() > 0 &&
        DateTimeToMSecs(own.GetLastDateTime()) >= DateTimeToMSecs(pasteTime))
        CheckStorable(
            MSecsToDateTime(DateTimeToMSecs(own.GetLastDateTime()) + StretchLength(snippet->Stretch)));
    return snippet;
}

// Makes room, merges the exposures and adds the items in one batch of the record. The shift checks
// every new time before it moves anything, and nothing after it can be refused.
void ApplySnippet(TSpirometryRecord& record, TCheckedSnippet& snippet, bool makeRoom, TDateTime pasteTime)
{
    record.BeginUpdate();
    RunThenClose(
        [&] {
            if (makeRoom) {
                // The shift is given in days: 43,200,000 ms over the 86,400,000 of a day is 0.5.
                // It has to come before the items are added, or the pasted ones would be moved
                // along with the record's own.
                record.GetTimeline()->ShiftByDaysFrom(
                    TDateTime(StretchLength(snippet.Stretch)) / TDateTime(MSecsPerDay), pasteTime);
            }
            const TWorkExposureListReadOnly& merged = *snippet.Exposures.GetListReadOnly();
            AddMissingExposures(record, merged);
            const TWorkExposureListReadOnly& exposures = RecordExposures(record);
            for (std::unique_ptr<TSpirometryContainer>& item : snippet.Items) {
                // The index was read against the merged list, and the record may hold the same
                // name at another place, so it is translated by name. This needs
                // AddMissingExposures to have run, or a new name would not be found. An index
                // outside the merged list is left as it is.
                if (item->GetKind() == etStartWork) {
                    TSpirometryStartWork* startWork = item->GetStartWork();
                    const int index = startWork->GetWorkExposureIndex();
                    if (index >= 0 && index < merged.GetCount())
                        startWork->SetWorkExposureIndex(
                            exposures.IndexOfName(merged.GetItem(index)->GetName()));
                }
                // Ownership passes to the record here, so the item's kind and exposure index must
                // be dealt with before this line.
                record.AddItem(std::move(item));
            }
        },
        [&] { record.EndUpdate(); });
}

} // namespace

void TSpirometryRecordReadOnly::WriteSnippet(TXmlDocument& document, bool events, bool readings,
                                             TDateTime start, TDateTime end) const
{
    const TSpirometryListReadOnly& timeline = *GetTimeline();
    const int first = timeline.IndexAtOrAfter(start);
    // When the stretch falls in a gap, say between items 3 and 4, first is 4 and last is 3, and
    // the loop below writes nothing.
    const int last = timeline.IndexAtOrBefore(end);

    TXmlNode* root = document.NewRoot(SnippetElement);
    TXmlNode* control = root->NodeNew(ControlElement);
    // The times asked for are written, not those of the first and last items: pasting measures its
    // offset from the start and makes room for the whole stretch.
    control->WriteDateTime(StartElement, start);
    control->WriteDateTime(EndElement, end);
    // Written even when empty, so that every snippet can be pasted.
    const TWorkExposureListReadOnly& exposures = RecordExposures(*this);
    if (exposures.GetCount() > 0)
        exposures.WriteToXML(*control);
    else
        control->NodeNew(ExposuresElement);

    // Made before the early return because CheckSnippet refuses a document that has no such node.
    TXmlNode* items = root->NodeNew(TimelineElement);
    if (first < 0)
        return;
    const TWorkExposureItemRecord names(exposures);
    for (int i = first; i <= last; ++i) {
        const TSpirometryItemReadOnly& item = *timeline.GetTimelineItem(i);
        if (Wanted(item, events, readings))
            item.WriteToXML(*items, &names);
    }
}

// Despite returning only the stretch, this changes the record: exposures the snippet names and the
// record lacks are added. The control node is read and merged before the first of them, so a
// missing node raises with the record unchanged. The timeline items are not looked at.
TSnippetStretch TSpirometryRecord::ReadSnippetControl(const TXmlDocument& document,
                                                      IProcessUserMessage& processor)
{
    const TSnippetControl control = ReadControl(document);
    TWorkExposureListContainer merged;
    MergeExposures(*this, *control.Exposures, merged, processor);
    AddMissingExposures(*this, *merged.GetListReadOnly());
    return control.Stretch;
}

void TSpirometryRecord::insertXMLRecordsSnippet(const TXmlDocument& document, bool events,
                                                TDateTime pasteTime, bool readings,
                                                IProcessUserMessage& processor)
{
    // The flags and the time stand in another order in the two signatures. No room is made here,
    // so pasted items mix with those already at these times.
    PasteRecordSnippet(*this, document, false, events, readings, pasteTime, processor);
}

QString GetRecordClipboardFormat()
{
    static const QString format = RegisterClipboardFormat(QStringLiteral("Serial Peak Flow Record"));
    return format;
}

bool ClipboardHasRecordItems()
{
    return IsClipboardFormatAvailable(GetRecordClipboardFormat());
}

void SnippetToClipboard(const TXmlDocument& document)
{
    QByteArray bytes = document.WriteToBytes(TXmlLayout::Compact);
    // QBuffer works on the array itself, not on a copy, so the bytes must outlive the stream.
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadOnly);
    CopyStreamToClipboard(GetRecordClipboardFormat(), stream);
}

void SnippetFromClipboard(TXmlDocument& document)
{
    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    CopyStreamFromClipboard(GetRecordClipboardFormat(), stream);
    // The document is touched only after the clipboard has been copied out whole. QBuffer's data()
    // gives all the bytes whatever the stream's position, so no seek is needed.
    document.LoadFromBytes(stream.data());
}

void CopyRecordItemsToClipboard(const TSpirometryRecordReadOnly& record, bool events, bool readings,
                                TDateTime start, TDateTime end)
{
    TXmlDocument document;
    record.WriteSnippet(document, events, readings, start, end);
    SnippetToClipboard(document);
}

void PasteRecordSnippet(TSpirometryRecord& record, const TXmlDocument& document, bool makeRoom, bool events,
                        bool readings, TDateTime pasteTime, IProcessUserMessage& processor)
{
    // Checking and applying are kept apart so that a refusal comes before the first change to the
    // record.
    std::unique_ptr<TCheckedSnippet> snippet =
        CheckSnippet(record, document, makeRoom, events, readings, pasteTime, processor);
    ApplySnippet(record, *snippet, makeRoom, pasteTime);
}

void PasteRecordItemsFromClipboard(TSpirometryRecord& record, bool makeRoom, bool events,
                                   IProcessUserMessage& processor, bool readings, TDateTime pasteTime)
{
    TXmlDocument document;
    // Only the fetch is guarded. Clipboard data that is no XML gives the same message as a locked
    // clipboard, while errors in the snippet's content are raised to the caller by the paste
    // below.
    try {
        SnippetFromClipboard(document);
    } catch (const std::exception&) {
        processor.ProcessMessage(
            QStringLiteral("Copy and paste error"),
            QStringLiteral("Unable to open the clipboard, it has probably been locked by another program."),
            QString());
        return;
    }
    PasteRecordSnippet(record, document, makeRoom, events, readings, pasteTime, processor);
}
