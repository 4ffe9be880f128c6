// The Piko-1 text export. An input is the file's bytes. The reader never raises for what a file holds;
// every reading it makes is one blow at a whole minute with finite PEF and FEV1, and the record it makes
// writes as a record file that reads back to the same record.

#include "Demographic.h"
#include "FileIO.h"
#include "fuzzrecords.h"
#include "piko1file.h"
#include "sxdatetime.h"

#include <cmath>

using namespace SxFuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString fileName = WriteInputFile(QStringLiteral("input.PK1"), Bytes(data, size));
    TCheckMessages messages;
    TSpirometryRecordContainer record;
    TTextFile file;
    OpenTextForReading(file, fileName);
    Refuses(
        {}, [&] { ReadPiko1File(file, *record.GetEditable(), messages); }, "reading a Piko-1 export");

    const TSpirometryRecordReadOnly* r = record.GetRecordReadOnly();
    Check(r->GetDemographic()->GetMeterType() == mtFerrarisPiko1, "a Piko-1 record of another meter");
    const TSpirometryListReadOnly* timeline = r->GetTimeline();
    for (int i = 0; i < timeline->GetCount(); ++i) {
        const TSpirometryReadingReadOnly* reading = timeline->GetReading(i);
        Check(reading->GetNBlows() == 1, "a reading of more than one blow");
        Check(std::isfinite(reading->GetValue(0)) && std::isfinite(reading->GetValue(1)),
              "a reading without finite values");
        const TDecodedDateTime t = DecodeDateTime(timeline->GetTimelineItem(i)->GetDateTime());
        Check(t.Year >= 1900 && t.Second == 0 && t.MSec == 0, "a reading before 1900 or between two minutes");
    }

    CheckReadsBack(record, messages);
    return 0;
}
