// The record file: a document is read into a new record as the server client reads one. Bad content must
// be refused with one of the reader's errors, and a record that was read must write, read back and
// write again to the same bytes.

#include "fuzzsupport.h"
#include "uiusermessageprocessor.h"
#include "uspirometryrecord.h"
#include "xmldocument.h"

#include <QBuffer>

using namespace SxFuzz;

namespace
{

struct TQuiet : TProcessUserMessage {
    void ProcessMessage(const QString&, const QString&, const QString&) override {}
};

// Converters of the header raise the plain exception; numbers the platform's conversion and range
// errors; unknown items the record model's own.
const std::initializer_list<const char*> kRefusals = {"Exception",     "EConvertError", "ERangeError",
                                                      "ESDFException", "EInvalidXML",   "EXmlError"};

bool Read(TSpirometryRecordContainer& record, const QByteArray& bytes)
{
    QByteArray data = bytes;
    QBuffer stream(&data);
    stream.open(QIODevice::ReadOnly);
    TQuiet messages;
    return Refuses(
        kRefusals, [&] { record.GetEditable()->LoadFromStream(stream, messages, true); }, "LoadFromStream");
}

QByteArray Written(const TSpirometryRecordContainer& record)
{
    QByteArray bytes;
    Refuses(
        {}, [&] { bytes = record.GetReadOnly()->CreateRecordDocument().WriteToBytes(TXmlLayout::Readable); },
        "writing a record that was read");
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TSpirometryRecordContainer record;
    if (!Read(record, Bytes(data, size)))
        return 0;
    const QByteArray first = Written(record);

    TSpirometryRecordContainer again;
    Check(Read(again, first), "a written record was refused");
    const QByteArray second = Written(again);
    TSpirometryRecordContainer third;
    Check(Read(third, second), "a record written twice was refused");
    Check(Written(third) == second, "a written record did not read back to the same bytes");
    return 0;
}
