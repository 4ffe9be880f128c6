// drvinst copied into temporary folders beside fake installers, and the stand-in installer under
// DESTDIR. Nothing here installs anything on the machine.

#include "DriverInstallerApp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{

// Compared byte for byte with the installed file, so a change to the installed text, even to its
// comment line, has to be made here too.
const char* const Rule = "# SXutil: the logged-in user may use USB serial ports (peak-flow meters).\n"
                         "SUBSYSTEM==\"tty\", SUBSYSTEMS==\"usb\", TAG+=\"uaccess\"\n";

// Creates the missing parent folders first, as opening a file does not. The permissions replace
// the old ones entirely: without executable the script ends up readable and writable by its owner
// but cannot be started. A failed ASSERT leaves only this function, not the calling test.
void WriteScript(const QString& path, const QByteArray& body, bool executable = true)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n" + body);
    file.close();
    QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
    if (executable)
        permissions |= QFile::ExeOwner;
    ASSERT_TRUE(file.setPermissions(permissions));
}

// A file that cannot be opened reads as empty. Run relies on this: when no fake was started there
// is no mark file, and the list of marks comes out empty.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A fake installer: one line per start in the mark file, with its path, its number of arguments, its
// folder, a variable of the environment and whether descriptor 7 reached it.
const QByteArray FakeInstaller = "if [ -n \"${SX_FAKE_SLEEP:-}\" ]; then /bin/sleep \"$SX_FAKE_SLEEP\"; fi\n"
                                 "if [ -e /proc/$$/fd/7 ]; then fd7=open; else fd7=closed; fi\n"
                                 "echo \"$0|$#|$(pwd)|${SX_FAKE_VALUE:-}|$fd7\" >>\"$SX_FAKE_MARK\"\n"
                                 "exit 3\n";

// Writes both names, so the tests work whichever width the running kernel has. The script calls
// sleep by its full path and otherwise needs only the shell, so it runs under the narrow PATH
// values the tests set.
void WriteFakeInstallers(const QString& folder)
{
    WriteScript(folder + "/dpinst", FakeInstaller);
    WriteScript(folder + "/dpinstx64", FakeInstaller);
}

// The default of -1 stays when drvinst does not finish in time and is also set when it crashes, so
// a check for 0 fails in both cases.
struct TRun {
    int ExitCode = -1;
    QByteArray Output;
    QStringList Marks;
};

// drvinst copied into its own folder; it runs with descriptor 7 open, from a folder of its own.
struct TDrvinstFolder {
    // Keeps the program's folder and the folder it is started from apart, so a test can tell
    // "beside the program" from "in the current folder". QFile::copy creates no folders, so bin
    // has to exist before the copy.
    TDrvinstFolder()
    {
        Program = Dir.filePath("bin/drvinst");
        QDir().mkpath(Dir.filePath("bin"));
        QDir().mkpath(Dir.filePath("work"));
        EXPECT_TRUE(QFile::copy(SX_DRVINST, Program));
        EXPECT_TRUE(QFile(Program).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    QString Bin() const { return Dir.filePath("bin"); }
    QString Work() const { return Dir.filePath("work"); }
    QString Mark() const { return Dir.filePath("marks"); }

    // Starts drvinst through /bin/sh with the given PATH, waits up to 20 seconds and collects its
    // exit code, output and the marks of the fakes. prefix goes before the program on the command
    // line, as in "setarch linux32 drvinst"; extra holds NAME=value settings, added last so that
    // they win over the inherited environment.
    TRun Run(const QString& path, const QStringList& prefix = {}, const QStringList& extra = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PATH", path);
        env.insert("SX_FAKE_MARK", Mark());
        // Splits at the first equals sign only, so a value may contain further ones: "A=b=c" sets
        // A to "b=c".
        for (const QString& item : extra)
            env.insert(item.section('=', 0, 0), item.section('=', 1));
        QProcess process;
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(Work());
        process.setProcessChannelMode(QProcess::MergedChannels);
        // The word after the script becomes $0, so "$@" is exactly the prefix and the program. The
        // shell opens descriptor 7 and then replaces itself by exec, which hands the open
        // descriptor on to drvinst.
        QStringList args{"-c", "exec 7</dev/null; exec \"$@\"", "sh"};
        args << prefix << Program;
        process.start("/bin/sh", args);
        TRun run;
        if (!process.waitForFinished(20000))
            return run;
        run.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.Output = process.readAll();
        const QString marks = QString::fromUtf8(ReadAll(Mark()));
        run.Marks = marks.split('\n', Qt::SkipEmptyParts);
        // The fakes append to the mark file, so it is removed to let the next Run in the same
        // folder count from nothing.
        QFile::remove(Mark());
        return run;
    }

    QTemporaryDir Dir;
    QString Program;
};

// Starts "true" under the 32-bit personality. A missing setarch, a refusal by the kernel or a
// crash gives a result other than 0, and the caller then skips its 32-bit part.
bool CanRunLinux32()
{
    return QProcess::execute("setarch", {"linux32", "true"}) == 0;
}

} // namespace

TEST(DriverInstaller, MachineNamesOfSixtyFourBitKernels)
{
    // Includes names that are easily misjudged: armv8l is 32-bit despite its v8, s390 differs from
    // s390x by one letter, and an empty name counts as 32-bit.
    const struct {
        const char* Machine;
        bool Is64Bit;
    } cases[] = {
        {"x86_64", true},  {"aarch64", true}, {"ppc64le", true}, {"ppc64", true}, {"s390x", true},
        {"riscv64", true}, {"mips64", true},  {"sparc64", true}, {"i686", false}, {"i386", false},
        {"armv7l", false}, {"armv8l", false}, {"s390", false},   {"ppc", false},  {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Is64BitMachine(c.Machine), c.Is64Bit) << c.Machine;
    EXPECT_STREQ(DriverInstallerName(true), "dpinstx64");
    EXPECT_STREQ(DriverInstallerName(false), "dpinst");
}

TEST(DriverInstaller, StartsTheInstallerOfTheRunningKernelsWidth)
{
    TDrvinstFolder folder;
    WriteFakeInstallers(folder.Bin());
    // The test asks the same question in its own process, so the expected name follows the machine
    // it runs on.
    const QString expected = folder.Bin() + (Is64BitWindows() ? "/dpinstx64" : "/dpinst");
    TRun run = folder.Run("/usr/bin:/bin");
    EXPECT_EQ(run.ExitCode, 0);
    ASSERT_EQ(run.Marks.size(), 1);
    EXPECT_EQ(run.Marks[0].section('|', 0, 0), expected);

    // The skip ends the test here, after the run with the kernel's own width has been checked.
    if (!CanRunLinux32())
        GTEST_SKIP() << "setarch linux32 does not run here";
    // Under linux32 the kernel reports a 32-bit machine name to the process, so the same program
    // in the same folder must now choose dpinst.
    run = folder.Run("/usr/bin:/bin", {"setarch", "linux32"});
    EXPECT_EQ(run.ExitCode, 0);
    ASSERT_EQ(run.Marks.size(), 1);
    EXPECT_EQ(run.Marks[0].section('|', 0, 0), folder.Bin() + "/dpinst");
}

TEST(DriverInstaller, WaitsForTheInstallerAndGivesItNoArgumentTheCallersFolderAndEnvironment)
{
    TDrvinstFolder folder;
    WriteFakeInstallers(folder.Bin());
    // The mark is written only after a second; the installer's status 3 is not looked at.
    const TRun run = folder.Run("/usr/bin:/bin", {}, {"SX_FAKE_SLEEP=1", "SX_FAKE_VALUE=a b;c"});
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Output, QByteArray());
    // Run reads the marks as soon as drvinst ends. A drvinst that did not wait would leave none,
    // as the fake is still asleep then.
    ASSERT_EQ(run.Marks.size(), 1);
    // The fields are path, argument count, folder, variable and descriptor state. The variable's
    // value has a space and a semicolon, which a shell in between would split, but no bar, so
    // there are five fields.
    const QStringList fields = run.Marks[0].split('|');
    ASSERT_EQ(fields.size(), 5);
    EXPECT_EQ(fields[1], "0");
    // Canonical paths are compared because the temporary folder may be reached through a symbolic
    // link.
    EXPECT_EQ(QFileInfo(fields[2]).canonicalFilePath(), QFileInfo(folder.Work()).canonicalFilePath());
    EXPECT_EQ(fields[3], "a b;c");
    EXPECT_EQ(fields[4], "closed") << "only standard input, output and error reach the installer";
}

TEST(DriverInstaller, LooksBesideItselfThenInAbsolutePathEntriesOnly)
{
    // Every folder below that holds fakes holds both names.
    const struct {
        const char* Name;
        bool Beside;
        bool BesideExecutable;
        const char* Path;    // "@" stands for the test's folder
        const char* Started; // relative to the test's folder; empty: none
    } cases[] = {
        {"beside wins over the current folder and PATH", true, true, ".::@/abs", "bin"},
        {"the current folder and relative PATH entries are never searched", false, true,
         ":.:rel:./rel:/usr/bin:/bin", ""},
        {"an absolute PATH entry when none lies beside", false, true, "rel:@/none:@/abs:/bin", "abs"},
        {"a copy beside that cannot be run is passed over", true, false, "@/abs", "abs"},
        {"none at all", false, true, "/usr/bin:/bin", ""},
    };
    for (const auto& c : cases) {
        TDrvinstFolder folder;
        const QString root = folder.Dir.path();
        // The current folder and its rel folder hold working fakes in each case, so a wrong search
        // there would leave a mark with the wrong path instead of going unnoticed.
        WriteFakeInstallers(folder.Work());
        WriteFakeInstallers(folder.Work() + "/rel");
        WriteFakeInstallers(root + "/abs");
        if (c.Beside) {
            WriteScript(folder.Bin() + "/dpinst", FakeInstaller, c.BesideExecutable);
            WriteScript(folder.Bin() + "/dpinstx64", FakeInstaller, c.BesideExecutable);
        }
        const TRun run = folder.Run(QString(c.Path).replace("@", root));
        EXPECT_EQ(run.ExitCode, 0) << c.Name;
        EXPECT_EQ(run.Output, QByteArray()) << c.Name;
        // Finding no installer is not an error for the caller: the exit code is still 0 and
        // nothing is printed, as checked just above.
        if (*c.Started == 0) {
            EXPECT_EQ(run.Marks, QStringList()) << c.Name;
            continue;
        }
        ASSERT_EQ(run.Marks.size(), 1) << c.Name;
        // The mark begins with the path the fake was started by. Only its folder is compared, so
        // the result does not depend on the kernel's width.
        EXPECT_EQ(QFileInfo(run.Marks[0].section('|', 0, 0)).path(), root + "/" + c.Started) << c.Name;
    }
}

TEST(DriverInstaller, CarriesItsVersionBlock)
{
    const QByteArray program = ReadAll(SX_DRVINST);
    for (const char* entry :
         {"FileVersion=1.0.0.1", "ProductVersion=1.0.0.1", "FileDescription=Corvane Driver Installer",
          "ProductName=Corvane Driver Installer", "InternalName=drvinst", "OriginalFilename=drvinst"})
        EXPECT_TRUE(program.contains(QByteArray(entry) + '\0')) << entry;
}

TEST(DriverPackageInstaller, PutsTheRuleUnderDestdirAndLeavesUdevAlone)
{
    QTemporaryDir dir;
    const QString dest = dir.filePath("dest");
    const QString udevMark = dir.filePath("udevadm-called");
    WriteScript(dir.filePath("fakebin/udevadm"), "echo \"$@\" >>'" + udevMark.toUtf8() + "'\n");
    WriteScript(dir.filePath("fakebin/pkexec"), "echo \"$@\" >>'" + udevMark.toUtf8() + "'\n");
    const QString rule = dest + "/etc/udev/rules.d/70-sxutil-meters.rules";

    // Once started by drvinst from its folder, as it is installed; then again on its own.
    TDrvinstFolder folder;
    ASSERT_TRUE(QFile::copy(SX_DPINST, folder.Bin() + "/dpinst"));
    ASSERT_TRUE(QFile::copy(SX_DPINSTX64, folder.Bin() + "/dpinstx64"));
    const QString path = dir.filePath("fakebin") + ":" + qEnvironmentVariable("PATH");
    // The real installers write no marks, so this run is judged by the rule file instead.
    TRun run = folder.Run(path, {}, {"DESTDIR=" + dest});
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Output, QByteArray());
    EXPECT_EQ(ReadAll(rule), QByteArray(Rule));
    // The mask keeps the read, write and execute flags of owner, user, group and others. The
    // expected value is mode 0644; Qt reports the current user's rights apart from the owner's, so
    // both appear.
    EXPECT_EQ(QFileInfo(rule).permissions() & 0x7777, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser |
                                                          QFile::WriteUser | QFile::ReadGroup |
                                                          QFile::ReadOther);

    // Both installers now run over the rule already in place, which must keep the same text and
    // mode.
    for (const char* installer : {SX_DPINSTX64, SX_DPINST}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PATH", path);
        env.insert("DESTDIR", dest);
        QProcess process;
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(installer, {});
        ASSERT_TRUE(process.waitForFinished(20000)) << installer;
        EXPECT_EQ(process.exitCode(), 0) << installer;
        EXPECT_EQ(process.readAll(), QByteArray()) << installer;
        EXPECT_EQ(ReadAll(rule), QByteArray(Rule)) << installer;
        EXPECT_EQ(QFileInfo(rule).permissions() & 0x7777, QFile::ReadOwner | QFile::WriteOwner |
                                                              QFile::ReadUser | QFile::WriteUser |
                                                              QFile::ReadGroup | QFile::ReadOther);
    }
    // Hidden entries are listed too, so a temporary or backup file left beside the rule would show
    // up.
    EXPECT_EQ(
        QDir(dest + "/etc/udev/rules.d").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList{"70-sxutil-meters.rules"});
    EXPECT_FALSE(QFileInfo::exists(udevMark)) << "udevadm or pkexec was called";
}
