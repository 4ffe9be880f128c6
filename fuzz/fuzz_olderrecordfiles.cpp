// The older text record files. An input is the record file's bytes, then, after the first NUL byte, the
// day file's bytes (no NUL: no day file); a first line "SD1" makes it a ".SD1" file. They are read into
// a record with the steps of a load. The load may end only with the errors a damaged record file gives;
// a damaged day file never ends it, the record always keeps a work exposure, and a record that was read
// must write as a record file that reads back to the same record.

#include "Demographic.h"
#include "FileIO.h"
#include "SerixConstants.h"
#include "fuzzrecords.h"
#include "interpretation.h"
#include "olderrecordfiles.h"
#include "uiusermessageprocessor.h"
#include "uspirometryrecord.h"
#include "workexposures.h"
#include "xmldocument.h"

#include <QFile>
#include <QTemporaryDir>

using namespace SxFuzz;

namespace
{

// An unknown item code ends the load with the platform's range error, a time before 1900 with the
// record model's error.
const std::initializer_list<const char*> kRefusals = {"Exception", "ESDFException", "ERangeError"};

const QTemporaryDir& Folder()
{
    static QTemporaryDir dir;
    return dir;
}

void WriteFile(const QString& name, const QByteArray& bytes)
{
    QFile file(name);
    Check(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "cannot write a file for the reader");
    file.write(bytes);
}

bool HasExposureNamedTwice(const TWorkExposureList& exposures)
{
    QStringList names;
    for (int i = 0; i < exposures.GetCount(); ++i)
        names << exposures.GetItem(i)->GetName().toUpper();
    return names.removeDuplicates() > 0;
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
    QByteArray input = Bytes(data, size);
    const bool sd1 = input.startsWith("SD1\n");
    if (sd1)
        input.remove(0, 4);
    const qsizetype split = input.indexOf('\0');

    const QString base = Folder().filePath(QStringLiteral("input"));
    for (const char* extension : {".SDF", ".SD1", ".DIF"})
        QFile::remove(base + QLatin1String(extension));
    const QString name = base + (sd1 ? QStringLiteral(".SD1") : QStringLiteral(".SDF"));
    WriteFile(name, split < 0 ? input : input.left(split));
    if (split >= 0)
        WriteFile(base + QStringLiteral(".DIF"), input.mid(split + 1));

    TCheckMessages messages;
    TSpirometryRecordContainer record;
    TSpirometryRecord* r = record.GetEditable();
    TOlderFileRecordParts parts{*r->GetDemographic(), *r->GetTimeline(), *r->GetComments(),
                                *r->GetOpinions()};
    std::vector<int> excludedDays;
    TTextFile file;
    OpenTextForReading(file, name);
    if (!Refuses(
            kRefusals, [&] { ReadOlderFiles(parts, file, name, sd1, messages, excludedDays); },
            "reading older files"))
        return 0;
    Check(r->GetDemographic()->GetInterpretation()->GetWorkExposures()->GetCount() >= 1,
          "a record without a work exposure");
    const int days = r->GetTimeline()->GetDayCount();
    for (int offset : excludedDays)
        Check(offset >= 0 && offset < days, "an excluded day outside the record");

    // The rest of a load.
    Refuses(
        {},
        [&] {
            if (!excludedDays.empty())
                r->AddCommentsForExcludedDays(excludedDays);
            r->ValidateWorkExposures(messages);
        },
        "the steps after reading older files");

    // The reader renames an exposure given twice, so every record read must come back the same.
    Check(!HasExposureNamedTwice(*r->GetDemographic()->GetInterpretation()->GetWorkExposures()),
          "an exposure name is given twice after the read");
    CheckReadsBack(record, messages);
    return 0;
}
