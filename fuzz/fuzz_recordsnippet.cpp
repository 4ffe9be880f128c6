// The record clipboard's snippet reader: any program can offer data under the record format. A snippet is
// pasted into a record, with and without making room. One that is refused must raise an error the reader
// documents and leave the record as it was; one that is pasted must add no more items than it holds,
// leave every start work referring to an exposure of the record, and copy out again.

#include "Demographic.h"
#include "fuzzsupport.h"
#include "interpretation.h"
#include "recordclipboard.h"
#include "uiusermessageprocessor.h"
#include "uspirometryrecord.h"
#include "workexposures.h"
#include "xmldocument.h"

using namespace SxFuzz;

namespace
{

class TCheckMessages : public TProcessUserMessage
{
public:
    void ProcessMessage(const QString&, const QString& text, const QString&) override
    {
        Trace(text);
        Check(!text.isEmpty(), "a message without a text");
    }
};

const std::initializer_list<const char*> kRefusals = {
    "EXmlError", "ESDFException", "EInvalidXML", "EConvertError", "ERangeError", "EOverflow", "Exception"};

TDateTime At(int day, int hour)
{
    return EncodeDate(2008, 3, day) + EncodeTime(hour, 0, 0, 0);
}

void FillTarget(TSpirometryRecord& record)
{
    record.GetDemographic()->AddWorkExposure(QStringLiteral("Welding"), true, 255);
    record.AddEvent(etWakeUp, At(5, 6));
    record.AddReading(At(5, 7), {0}, {450});
    record.GetTimeline()->AddStartWork(1, At(5, 8));
    record.AddReading(At(6, 9), {0}, {460});
}

QByteArray Written(const TSpirometryRecordReadOnly& record)
{
    QByteArray bytes;
    Refuses(
        {}, [&] { bytes = record.CreateRecordDocument().WriteToBytes(TXmlLayout::Compact); },
        "writing the record");
    return bytes;
}

void PasteInto(const TXmlDocument& document, int children, bool makeRoom)
{
    TCheckMessages messages;
    TSpirometryRecordContainer target;
    FillTarget(*target.GetRecord());
    const QByteArray before = Written(*target.GetReadOnly());
    const int count = target.GetReadOnly()->GetTimeline()->GetCount();
    const bool pasted = Refuses(
        kRefusals,
        [&] { PasteRecordSnippet(*target.GetRecord(), document, makeRoom, true, true, At(6, 0), messages); },
        "PasteRecordSnippet");
    const TSpirometryRecordReadOnly& record = *target.GetReadOnly();
    if (!pasted) {
        CheckSame(before, Written(record), "a snippet that was refused changed the record");
        return;
    }
    const TSpirometryListReadOnly& timeline = *record.GetTimeline();
    Check(timeline.GetCount() <= count + children, "more items pasted than the snippet holds");
    const int exposures = record.GetDemographic()->GetInterpretation()->GetWorkExposures()->GetCount();
    for (int i = 0; i < timeline.GetCount(); ++i) {
        if (timeline.GetTimelineItem(i)->GetKind() != etStartWork)
            continue;
        const int index = timeline.GetStartWork(i)->GetWorkExposureIndex();
        Check(index >= 0 && index < exposures, "a pasted start work refers to no exposure");
    }
    Written(record);
    TXmlDocument copy;
    Refuses(
        {},
        [&] {
            record.WriteSnippet(copy, true, true, timeline.GetFirstDateTime(), timeline.GetLastDateTime());
        },
        "copying the pasted record");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TXmlDocument document;
    if (!Refuses(
            {"EXmlError"}, [&] { document.LoadFromBytes(Bytes(data, size)); }, "LoadFromBytes"))
        return 0;
    const TXmlNode* root = document.GetRoot();
    const TXmlNode* timeline = root ? root->FindNode(QStringLiteral("timeline")) : nullptr;
    const int children = timeline ? timeline->GetNodeCount() : 0;
    PasteInto(document, children, false);
    PasteInto(document, children, true);
    return 0;
}
