// The exchange file of the Mini Wright Digital meter program, read into a record. An input is the file's
// bytes. The reader raises nothing for what the file holds; the results list and the messages hold only
// its own texts (and the text of an "Error" root); the record's readings are finite and at times from
// 1900 on, and it writes as a record file that reads back to the same record.

#include "SerixConstants.h"
#include "fuzzrecords.h"
#include "mwdexchange.h"
#include "sxdatetime.h"
#include "uspirometrytimeline.h"

#include <cmath>

using namespace SxFuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString fileName = WriteInputFile(QStringLiteral("mwd.xml"), Bytes(data, size));
    TSpirometryRecordContainer record;
    int shown = 0;
    TMwdReadState state;
    state.AddResult = [](const QString& line) {
        Trace(line);
        Check(line == TMwdTexts::NoValues() || line.startsWith(TMwdTexts::InvalidDateTime()) ||
                  line.startsWith(TMwdTexts::Loaded()) ||
                  (line.startsWith(QLatin1String("Reading ")) &&
                   line.endsWith(QLatin1String(", skipping this reading."))),
              "a results line that is not the reader's");
    };
    state.ShowMessage = [&](const QString& text) {
        Trace(text);
        ++shown;
    };
    Refuses(
        {}, [&] { ReadMeterProgramReadings(fileName, *record.GetEditable(), state); },
        "reading the meter program's exchange file");
    Check(shown >= 1 && shown <= 2, "not one closing message");

    const TSpirometryListReadOnly* timeline = record.GetRecordReadOnly()->GetTimeline();
    for (int i = 0; i < timeline->GetCount(); ++i) {
        const TSpirometryReadingReadOnly* reading = timeline->GetReading(i);
        Check(std::isfinite(reading->GetValue(rtPEF)) && std::isfinite(reading->GetValue(rtFEV1)),
              "a reading without finite values");
        Check(YearOf(timeline->GetTimelineItem(i)->GetDateTime()) >= 1900, "a reading before 1900");
    }
    Check(timeline->GetCount() == 0 || state.EarliestTime > 0, "readings without an earliest time");
    TCheckMessages messages;
    CheckReadsBack(record, messages);
    return 0;
}
