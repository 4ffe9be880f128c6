// The XML record file. A file is loaded as the program loads one, and read from a stream as the server
// client reads one; both must agree. A load that fails must raise one of the errors the reader
// documents and leave the record as it was. A record that was read must write as a record file, and
// that file must load again and write the same bytes.

#include "SerixConstants.h"
#include "fuzzrecords.h"
#include "uiusermessageprocessor.h"
#include "uspirometryrecord.h"
#include "xmldocument.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

using namespace SxFuzz;

namespace
{

// Converters of the header raise the plain exception; numbers the platform's conversion and range
// errors, and a single out of range its overflow; unknown items the record model's own.
const std::initializer_list<const char*> kRefusals = {
    "EXmlError", "ESDFException", "EInvalidXML", "EConvertError", "ERangeError", "EOverflow", "Exception"};

QString TempFile(const char* name)
{
    static QTemporaryDir dir;
    return dir.filePath(QLatin1String(name));
}

void WriteFile(const QString& name, const QByteArray& bytes)
{
    QFile file(name);
    Check(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "cannot write a file for the reader");
    file.write(bytes);
}

QByteArray Written(const TSpirometryRecordContainer& record)
{
    return WrittenRecord(record, "writing a record that was read");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The higher mode hands the settings and limits to the writer as they were read.
    SerixOptions().SetUIMode(uimAdvanced);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString name = TempFile("input.sxf");
    WriteFile(name, Bytes(data, size));

    TCheckMessages messages;
    TSpirometryRecordContainer record;
    record.GetEditable()->SetFileName(name);
    const QByteArray before = Written(record);
    const bool loaded = Refuses(
        kRefusals, [&] { record.GetEditable()->LoadFromFile(messages); }, "LoadFromFile");

    QByteArray bytes = Bytes(data, size);
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadOnly);
    TSpirometryRecordContainer streamed;
    const bool read = Refuses(
        kRefusals, [&] { streamed.GetEditable()->LoadFromStream(stream, messages, true); }, "LoadFromStream");
    Check(loaded == read, "loading a file and reading a stream disagree");

    if (!loaded) {
        CheckSame(before, Written(record), "a load that failed changed the record");
        return 0;
    }

    const QByteArray first = Written(record);
    const QString again = TempFile("again.sxf");
    WriteFile(again, first);
    TSpirometryRecordContainer reread;
    reread.GetEditable()->SetFileName(again);
    Refuses(
        {}, [&] { reread.GetEditable()->LoadFromFile(messages); }, "loading a record file we wrote");
    CheckSame(first, Written(reread), "a record file we wrote did not load to the same record");
    return 0;
}
