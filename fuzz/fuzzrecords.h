#pragma once
// Shared by the fuzz targets of the record readers: a record as its record file is written, and the
// check that the record file written reads back to the same record.

#include "fuzzsupport.h"
#include "uspirometryrecord.h"
#include "xmldocument.h"

namespace SxFuzz
{

inline QByteArray WrittenRecord(const TSpirometryRecordContainer& record, const char* where)
{
    QByteArray bytes;
    Refuses(
        {}, [&] { bytes = record.GetReadOnly()->CreateRecordDocument().WriteToBytes(TXmlLayout::Readable); },
        where);
    return bytes;
}

inline void CheckReadsBack(const TSpirometryRecordContainer& record, IProcessUserMessage& messages)
{
    const QByteArray written = WrittenRecord(record, "writing a record that was read");
    TXmlDocument document;
    Refuses(
        {}, [&] { document.LoadFromBytes(written); }, "reading the record file written");
    TSpirometryRecordContainer reread;
    Refuses(
        {}, [&] { reread.GetEditable()->ReadXMLDocument(document, messages, false); },
        "reading the record file written");
    CheckSame(written, WrittenRecord(reread, "writing a record that was read back"),
              "the record file written did not read back to the same record");
}

} // namespace SxFuzz
