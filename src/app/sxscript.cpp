// sxscript SCRIPT: runs a test script and writes every line of the runner to standard output, then
// the verdict; exits 0 when every test passed and 1 otherwise.

#include "uRunTestScript.h"
#include "uiusermessageprocessor.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>
#include <malloc.h>

namespace
{
class TProcessMessageToStream : public TProcessUserMessage
{
public:
    explicit TProcessMessageToStream(QTextStream& out) : FOut(out) {}
    void ProcessMessage(const QString& title, const QString& text, const QString& link) override
    {
        if (!title.isEmpty())
            FOut << title << ": ";
        FOut << text;
        if (!link.isEmpty())
            FOut << " (" << link << ")";
        FOut << '\n';
        FOut.flush();
    }

private:
    QTextStream& FOut;
};
} // namespace

int main(int argc, char* argv[])
{
    // A script builds and frees records and scores of many thousand small objects at a time; without
    // the allocator's fast bins their frees are not gathered again and again when a large block goes.
    mallopt(M_MXFAST, 0);
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        QTextStream(stderr) << "usage: sxscript SCRIPT\n";
        return 2;
    }
    TProcessMessageToStream processor(out);
    bool success = false;
    {
        TRunTestScript runner;
        success = runner.Run(args.at(1), processor);
    }
    out << (success ? "Tests run successfully." : "One or more tests failed.") << '\n';
    return success ? 0 : 1;
}
