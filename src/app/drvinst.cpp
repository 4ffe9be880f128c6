// drvinst: starts the meters' driver package installer that fits the running kernel and waits for it.

#include "DriverInstallerApp.h"

int main()
{
    return theApp.Run();
}
