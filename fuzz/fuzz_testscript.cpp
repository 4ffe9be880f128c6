// The test-script language. An input is the script, then, after a NUL byte, a file of correct values
// ("values.txt"), then, after another, a record file ("record.sxf"); the same bytes also stand as an
// audit file ("audit.xml"). Each line's errors must reach the runner's output, never escape the run.

#include "fuzzsupport.h"
#include "uRunTestScript.h"
#include "uiusermessageprocessor.h"

#include <QFile>
#include <QTemporaryDir>

using namespace SxFuzz;

namespace
{

class TCountLines : public TProcessUserMessage
{
public:
    void ProcessMessage(const QString&, const QString& text, const QString&) override
    {
        Trace(text);
        ++Lines;
    }
    int Lines = 0;
};

const QTemporaryDir& Folder()
{
    static QTemporaryDir dir;
    return dir;
}

void WriteFile(const QString& name, const QByteArray& bytes)
{
    QFile file(Folder().filePath(name));
    Check(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "cannot write a file for the runner");
    file.write(bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QList<QByteArray> parts = Bytes(data, size).split('\0');
    // Scripts name files in their own folder; names that climb out of it are not tried here.
    if (parts.at(0).contains(".."))
        return 0;
    WriteFile(QStringLiteral("script.sts"), parts.at(0));
    WriteFile(QStringLiteral("values.txt"), parts.value(1));
    WriteFile(QStringLiteral("audit.xml"), parts.value(1));
    WriteFile(QStringLiteral("record.sxf"), parts.value(2));

    TCountLines output;
    TRunTestScript runner;
    bool passed = false;
    Refuses(
        {}, [&] { passed = runner.Run(Folder().filePath(QStringLiteral("script.sts")), output); }, "Run");
    Check(passed || output.Lines > 0, "a run failed without saying why");
    return 0;
}
