// SXutil: the program for serial peak-flow records.

#include "SXutilStart.h"

#include "ufCrashReport.h"

int main(int argc, char* argv[])
{
    // Events are handed out under the crash reporter: an error that escapes a command is shown and
    // the program goes on.
    TSerixApplication app(argc, argv);
    return RunSXutil();
}
