#pragma once
// drvinst: starts the meters' driver package installer that fits the running kernel, waits until it
// has finished, and ends. It reads no argument, shows nothing and writes nothing.

#include <string>
#include <string_view>

// Whether a kernel machine name (uname -m) is a 64-bit one: it holds "64" (x86_64, aarch64, ppc64le)
// or is "s390x".
bool Is64BitMachine(std::string_view machine);
// The running kernel's answer, so a 32-bit build on a 64-bit kernel says 64-bit; uname failing says
// 32-bit.
bool Is64BitWindows();

// "dpinstx64" for a 64-bit kernel, "dpinst" otherwise.
const char* DriverInstallerName(bool is64Bit);

// Where the installer of that name is started from: the copy beside the program (the folder of
// /proc/self/exe), else one in an absolute entry of PATH. The current folder and relative entries of
// PATH are never looked at. Empty when there is none.
std::string FindDriverInstaller(const char* name);

class CDriverInstallerApp
{
public:
    CDriverInstallerApp() = default;
    virtual ~CDriverInstallerApp() = default;
    CDriverInstallerApp(const CDriverInstallerApp&) = delete;
    CDriverInstallerApp& operator=(const CDriverInstallerApp&) = delete;

    // Starts the installer with its name as the only argument, the caller's environment and folder and
    // only standard input, output and error, and waits for it without a time-out. An installer that
    // is missing or cannot be started is passed over silently. False only when the command could not
    // be prepared.
    virtual bool InitInstance();

    // The program's exit status: 0 once it got as far as trying, 1 otherwise. The installer's own
    // status is not looked at.
    int Run();
};

// The program's one application object; main() runs it.
extern CDriverInstallerApp theApp;
