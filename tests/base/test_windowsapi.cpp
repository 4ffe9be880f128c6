/*
 * Checks the system helpers against the machine and the running test program itself, so no fixed
 * user name or path is needed. The program's own canonical path serves as the process that must be
 * found. Paths use forward slashes throughout.
 */
#include "WindowsAPI.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <gtest/gtest.h>

TEST(WindowsAPI, FoldersHaveNoTrailingSeparator)
{
    for (const QString& folder : {GetAppDataFolder(), GetMyDocumentsFolder()}) {
        EXPECT_FALSE(folder.isEmpty());
        EXPECT_FALSE(folder.endsWith(QLatin1Char('/'))) << folder.toStdString();
    }
}

TEST(WindowsAPI, CurrentUserIsHostSlashUser)
{
    const QString account = GetCurrentUserAndDomain();
    const qsizetype slash = account.indexOf(QLatin1Char('/'));
    // This has to stop the test: a missing slash gives -1, which would pass the next check for any
    // nonempty account. Together the two checks require text on both sides of the slash.
    ASSERT_GT(slash, 0) << account.toStdString();
    EXPECT_LT(slash, account.size() - 1) << account.toStdString();
}

TEST(WindowsAPI, RunningProcessesIncludeThisOne)
{
    QStringList processes{QStringLiteral("kept")};
    GetRunningProcesses(processes);
    EXPECT_EQ(processes.first(), QStringLiteral("kept"));
    // The list holds paths with symbolic links resolved, hence the canonical path here.
    EXPECT_TRUE(processes.contains(QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath()));
}

TEST(WindowsAPI, IsProcessRunningMatchesByNameOrFullPath)
{
    const QFileInfo self(QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
    const QString upperName = self.fileName().toUpper();
    struct Case {
        QString name;
        bool fullPaths;
        bool expected;
    };
    // Matching ignores case in both modes. The flag decides whether the file name or the whole
    // path is compared, so a bare name fails against full paths, as does the same file name in
    // another folder.
    const Case cases[] = {
        {upperName, false, true},
        {self.filePath(), true, true},
        {self.filePath().toUpper(), true, true},
        {upperName, true, false},
        {QStringLiteral("/elsewhere/") + self.fileName(), true, false},
        {QStringLiteral("no-such-program-here"), false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsProcessRunning(c.name, c.fullPaths), c.expected)
            << c.name.toStdString() << " " << c.fullPaths;
}

TEST(WindowsAPI, ClipboardFormatIsAPrivateMimeType)
{
    // The name is lowercased, its spaces become hyphens, and a fixed prefix is put in front.
    EXPECT_EQ(RegisterClipboardFormat(QStringLiteral("Serial Peak Flow Record")),
              QStringLiteral("application/x-sxutil-serial-peak-flow-record"));
}
