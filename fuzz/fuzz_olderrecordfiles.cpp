// The older text record files. An input is the record file's bytes, then, after the first NUL byte, the
// day file's bytes (no NUL: no day file). The load may end only with the errors a damaged record file
// gives; a damaged day file never ends it, and the record always keeps a work exposure.

#include "Demographic.h"
#include "FileIO.h"
#include "SerixComment.h"
#include "SerixOpinion.h"
#include "fuzzsupport.h"
#include "interpretation.h"
#include "olderrecordfiles.h"
#include "uiusermessageprocessor.h"
#include "uspirometrytimeline.h"
#include "workexposures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace SxFuzz;

namespace
{

struct TQuiet : TProcessUserMessage {
    void ProcessMessage(const QString&, const QString& text, const QString&) override
    {
        Check(!text.isEmpty(), "an empty message");
    }
};

const QTemporaryDir& Folder()
{
    static QTemporaryDir dir;
    return dir;
}

void WriteFile(const QString& name, const QByteArray& bytes)
{
    QFile out(name);
    Check(out.open(QIODevice::WriteOnly | QIODevice::Truncate), "cannot write an input file");
    out.write(bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = Bytes(data, size);
    const qsizetype split = input.indexOf('\0');
    const QString sdf = Folder().filePath(QStringLiteral("input.SDF"));
    const QString dif = Folder().filePath(QStringLiteral("input.DIF"));
    WriteFile(sdf, split < 0 ? input : input.left(split));
    if (split < 0)
        QFile::remove(dif);
    else
        WriteFile(dif, input.mid(split + 1));

    TDemographicContainer header;
    TSpirometryListContainer timeline;
    TSerixCommentListContainer comments;
    TSerixOpinionListContainer opinions;
    TOlderFileRecordParts parts{*header.GetDemographic(), *timeline.GetEditable(), *comments.GetList(),
                                *opinions.GetList()};
    TQuiet processor;
    std::vector<int> excludedDays;
    TTextFile file;
    OpenTextForReading(file, sdf);
    const bool read = Refuses(
        {"Exception", "ESDFException", "ERangeError"},
        [&] { ReadOlderFiles(parts, file, sdf, false, processor, excludedDays); }, "a load");
    if (read) {
        Check(header.GetDemographic()->GetInterpretation()->GetWorkExposures()->GetCount() >= 1,
              "a record without a work exposure");
        const int days = timeline.GetEditable()->GetDayCount();
        for (int offset : excludedDays)
            Check(offset >= 0 && offset < days, "an excluded day outside the record");
    }
    return 0;
}
