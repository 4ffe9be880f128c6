/*
 * Picks an installer name by the machine's word size, looks for that file beside this program and
 * then along PATH, runs it and waits for it to end. Run turns the outcome into the exit code: 0
 * also when no installer is found, 1 when the start could not be prepared or memory ran out. The
 * child's own exit status is not passed on.
 */
#include "DriverInstallerApp.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <new>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

CDriverInstallerApp theApp;

// The program's version block: readelf -p .sxversion drvinst.
[[gnu::used, gnu::section(".sxversion")]] static const char VersionBlock[] =
    "FileVersion=" SX_DRVINST_VERSION "\0"
    "ProductVersion=" SX_DRVINST_VERSION "\0"
    "FileDescription=Corvane Driver Installer\0"
    "ProductName=Corvane Driver Installer\0"
    "InternalName=drvinst\0"
    "OriginalFilename=drvinst";

bool Is64BitMachine(std::string_view machine)
{
    // "x86_64", "aarch64" and "ppc64le" contain 64, while "i686" and "armv7l" do not; s390x is a
    // 64-bit machine without the digits in its name.
    return machine.find("64") != std::string_view::npos || machine == "s390x";
}

bool Is64BitWindows()
{
    utsname name{};
    // If the system gives no answer, the machine counts as 32-bit and "dpinst" is looked for.
    if (uname(&name) != 0)
        return false;
    return Is64BitMachine(name.machine);
}

const char* DriverInstallerName(bool is64Bit)
{
    return is64Bit ? "dpinstx64" : "dpinst";
}

namespace
{

bool IsExecutableFile(const std::string& path)
{
    struct stat st {
    };
    // Directories can carry the execute bit too, so a regular file is required; stat follows
    // symbolic links, so a link to a program qualifies.
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::string ProgramFolder()
{
    std::vector<char> buffer(PATH_MAX + 1);
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    // readlink cuts a long path silently and adds no terminator, so a completely filled buffer is
    // treated as a failure.
    if (length <= 0 || static_cast<size_t>(length) >= buffer.size())
        return {};
    std::string path(buffer.data(), static_cast<size_t>(length));
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos || path[0] != '/')
        return {};
    // "/opt/app/drvinst" gives "/opt/app", and "/drvinst" gives "/" rather than an empty string.
    return path.substr(0, slash == 0 ? 1 : slash);
}

std::string InFolder(const std::string& folder, const char* name)
{
    // The folder must not be empty, since back() needs a character; both searches in
    // FindDriverInstaller check this first.
    return folder.back() == '/' ? folder + name : folder + '/' + name;
}

// Starts the file at path and waits for it; false when the file actions could not be prepared.
bool SpawnAndWait(const std::string& path, const char* name)
{
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return false;
    // Only standard input, output and error reach the installer.
    if (posix_spawn_file_actions_addclosefrom_np(&actions, 3) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return false;
    }
    // argv takes writable characters, so the name is copied into a string that lives past the
    // spawn.
    std::string arg0(name);
    char* argv[] = {arg0.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environ) == 0) {
        int status = 0;
        // A signal can interrupt the wait, which is then taken up again so that the child is still
        // waited for.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    return true;
}

} // namespace

std::string FindDriverInstaller(const char* name)
{
    const std::string beside = ProgramFolder();
    if (!beside.empty() && IsExecutableFile(InFolder(beside, name)))
        return InFolder(beside, name);
    const char* path = std::getenv("PATH");
    if (path == nullptr)
        return {};
    const std::string_view entries(path);
    size_t start = 0;
    // An empty or relative entry would depend on the current directory and is skipped: of
    // "/usr/bin::bin:/opt", only "/usr/bin" and "/opt" are tried. The last entry sets start past
    // the end, which stops the loop.
    while (start <= entries.size()) {
        size_t end = entries.find(':', start);
        if (end == std::string_view::npos)
            end = entries.size();
        const std::string folder(entries.substr(start, end - start));
        if (!folder.empty() && folder[0] == '/' && IsExecutableFile(InFolder(folder, name)))
            return InFolder(folder, name);
        start = end + 1;
    }
    return {};
}

bool CDriverInstallerApp::InitInstance()
{
    try {
        const char* name = DriverInstallerName(Is64BitWindows());
        const std::string path = FindDriverInstaller(name);
        // Having no installer to run counts as success.
        if (path.empty())
            return true;
        return SpawnAndWait(path, name);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

int CDriverInstallerApp::Run()
{
    return InitInstance() ? 0 : 1;
}
