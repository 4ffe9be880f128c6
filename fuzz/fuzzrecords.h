#pragma once
// Shared by the fuzz targets of the record readers: a record as its record file is written, and the
// check that the record file written reads back to the same record.

#include "Demographic.h"
#include "fuzzsupport.h"
#include "sxstringlist.h"
#include "uspirometryrecord.h"
#include "uspirometrytimeline.h"
#include "xmldocument.h"

#include <cmath>
#include <initializer_list>
#include <memory>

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

// Takes the records a reader handed out (each entry's object a TSpirometryRecordContainer): each is
// closed, of the meter type, with finite values in the measure slots of every reading, and reads back.
inline void CheckHandedOutRecords(const TStringList& records, TMeterType meterType,
                                  std::initializer_list<int> measureSlots, IProcessUserMessage& messages)
{
    for (int i = 0; i < records.GetCount(); ++i) {
        std::unique_ptr<TSpirometryRecordContainer> record(
            static_cast<TSpirometryRecordContainer*>(records.GetObject(i)));
        const TSpirometryRecordReadOnly* r = record->GetRecordReadOnly();
        Check(r->GetUpdateCount() == 0, "a record handed out with its batch of changes open");
        Check(r->GetDemographic()->GetMeterType() == meterType, "a record of another meter");
        const TSpirometryListReadOnly* timeline = r->GetTimeline();
        for (int j = 0; j < timeline->GetCount(); ++j) {
            const TSpirometryReadingReadOnly* reading = timeline->GetReading(j);
            for (int slot : measureSlots)
                Check(std::isfinite(reading->GetValue(slot)), "a reading without finite values");
        }
        CheckReadsBack(*record, messages);
    }
}

} // namespace SxFuzz
