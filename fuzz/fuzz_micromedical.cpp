// The Micro Medical export: the input is the .WK1 file, opened through the spreadsheet client and our
// workbook server. The import raises nothing; its only messages are the A1 message and its unexpected
// error; at most one record is handed out, a closed Micro Medical record with finite readings that writes
// as a record file that reads back to the same record.

#include "Com.h"
#include "Demographic.h"
#include "SerixConstants.h"
#include "fuzzrecords.h"
#include "sxstringlist.h"
#include "uMicroMedical.h"
#include "uspirometrytimeline.h"

#include <cmath>

using namespace SxFuzz;

namespace
{
class TImportMessages : public TProcessUserMessage
{
public:
    void ProcessMessage(const QString&, const QString& text, const QString&) override
    {
        Trace(text);
        Check(text == TMicroMedical::NotAnExport || (text.startsWith(TMicroMedical::UnexpectedError) &&
                                                     text.size() > TMicroMedical::UnexpectedError.size()),
              "a message that is not the import's");
        ++Count;
    }
    int Count = 0;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString file = WriteInputFile(QStringLiteral("export.WK1"), Bytes(data, size));
    auto messages = std::make_shared<TImportMessages>();
    TStringList records;
    Refuses(
        {},
        [&] {
            TSXExcel97ComProgram client(
                [] { return std::make_unique<TWorkbookServer>([] { return QString(); }); });
            client.Start();
            client.SetVisible(false);
            TMicroMedical().Import(file, records, client, messages);
            client.Quit();
        },
        "importing a Micro Medical export");
    Check(records.GetCount() + messages->Count == 1, "not either one record or one message");
    Check(records.GetCount() == 0 || !messages->ContainsText(QStringLiteral("error")),
          "a record handed out with an error");

    TCheckMessages readBack;
    CheckHandedOutRecords(records, mtOtherLinear, {0, 1, 4}, readBack);
    return 0;
}
