// The XML layer's document reader. A document it accepts must be writable in both layouts, and our own
// output must read back to the same bytes; reading from bytes and from a device must agree.

#include "fuzzsupport.h"
#include "xmldocument.h"

#include <QBuffer>

using namespace SxFuzz;

namespace
{

// Loads the input twice, from bytes and from a device, and then uses written bytes as the measure
// of whether two trees are equal. The compact form of the first tree is the reference that the
// device tree, the reparsed readable form and the clone are compared with. A refused input ends
// the run once both readers have agreed on refusing it.
QByteArray Written(const TXmlDocument& doc, TXmlLayout layout)
{
    QByteArray out;
    Refuses(
        {}, [&] { out = doc.WriteToBytes(layout); }, "writing a document that was read");
    return out;
}

// The first output is compared with a second output made from it, so differences between the
// original input and our own layout do not count.
void CheckRoundTrip(const TXmlDocument& doc, TXmlLayout layout)
{
    const QByteArray first = Written(doc, layout);
    TXmlDocument again;
    Refuses(
        {}, [&] { again.LoadFromBytes(first); }, "reading our own output");
    CheckSame(first, Written(again, layout), "our own output did not read back to the same bytes");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = Bytes(data, size);

    // The named root marks the old tree: if a failed load had cleared or partly replaced it, the
    // name check would notice.
    TXmlDocument doc("previous");
    const bool read = Refuses(
        {"EXmlError"}, [&] { doc.LoadFromBytes(input); }, "LoadFromBytes");
    if (!read) {
        Check(doc.GetRoot() && doc.GetRoot()->GetName() == QLatin1String("previous"),
              "a failed read did not keep the old tree");
    }

    QBuffer device;
    device.setData(input);
    device.open(QIODevice::ReadOnly);
    TXmlDocument fromDevice;
    const bool readDevice = Refuses(
        {"EXmlError"}, [&] { fromDevice.LoadFromDevice(device); }, "LoadFromDevice");
    // From here on the one flag answers for both documents.
    Check(read == readDevice, "reading from bytes and from a device disagree");
    if (!read)
        return 0;

    const QByteArray compact = Written(doc, TXmlLayout::Compact);
    Check(Written(fromDevice, TXmlLayout::Compact) == compact,
          "reading from bytes and from a device gave different trees");
    CheckRoundTrip(doc, TXmlLayout::Readable);
    CheckRoundTrip(doc, TXmlLayout::Compact);

    // Both layouts hold the same tree.
    TXmlDocument readable;
    Refuses(
        {}, [&] { readable.LoadFromBytes(Written(doc, TXmlLayout::Readable)); }, "reading our own output");
    Check(Written(readable, TXmlLayout::Compact) == compact, "the two layouts hold different trees");

    TXmlDocument copy;
    copy.SetRoot(doc.GetRoot()->Clone());
    Check(Written(copy, TXmlLayout::Compact) == compact, "a clone writes differently");

    // Comes last because it changes the tree that the compact bytes were taken from; the pruned
    // tree is checked only against itself.
    doc.GetRoot()->DeleteEmptyNodes();
    CheckRoundTrip(doc, TXmlLayout::Readable);
    return 0;
}
