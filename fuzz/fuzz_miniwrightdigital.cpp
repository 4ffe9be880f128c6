// The Mini Wright Digital export files. An input holds both files: "Demographic.csv" up to its first
// NUL byte, "Sessions.csv" after it. Every patient is chosen. The reader raises nothing for what the files
// hold; its only messages are its own two; every record handed out is a closed Mini-Wright Digital record
// with finite readings, and writes as a record file that reads back to the same record.

#include "Demographic.h"
#include "SerixConstants.h"
#include "fuzzrecords.h"
#include "miniwrightdigitalfiles.h"
#include "sxstringlist.h"
#include "uspirometrytimeline.h"

#include <cmath>

using namespace SxFuzz;

namespace
{
// A nestable processor whose messages, its children's included, are the reader's own.
class TReaderMessages : public TProcessUserMessageNestable
{
public:
    void ProcessMessage(const QString&, const QString& text, const QString&) override
    {
        Trace(text);
        Check(text.startsWith(TMiniWrightDigitalTexts::UnknownPatient()) ||
                  text.startsWith(TMiniWrightDigitalTexts::InvalidReading()),
              "a message that is not the reader's");
    }
    IProcessUserMessageNestablePtr CreateChild(const QString&) override
    {
        auto child = std::make_shared<TReaderMessages>();
        AddChild(child);
        return child;
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = Bytes(data, size);
    const qsizetype split = input.indexOf('\0');
    const QString demographic =
        WriteInputFile(QStringLiteral("Demographic.csv"), split < 0 ? input : input.left(split));
    const QString sessions =
        WriteInputFile(QStringLiteral("Sessions.csv"), split < 0 ? QByteArray() : input.mid(split + 1));

    auto messages = std::make_shared<TReaderMessages>();
    TStringList records;
    int offered = 0;
    Refuses(
        {},
        [&] {
            TMiniWrightDigitalFiles files;
            files.Import(demographic, sessions, records, messages,
                         [&](const QStringList& names, QList<bool>& chosen) {
                             offered = int(names.size());
                             Check(chosen.size() == names.size(), "a choice of another number of patients");
                             return true;
                         });
        },
        "reading Mini Wright Digital export files");
    Check(records.GetCount() == offered && messages->GetChildCount() == offered,
          "not one record and one child processor per patient");

    TCheckMessages readBack;
    CheckHandedOutRecords(records, mtMiniWrightDigital, {rtPEF, rtFEV1}, readBack);
    return 0;
}
