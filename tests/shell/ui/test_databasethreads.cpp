/*
 * Runs the add and update commands against a stub database program on a private D-Bus session bus,
 * then checks what the program was asked, which boxes appeared and whether the record stayed open.
 * The fixture opens one record in a file controller and shows a plain window as the parent. A test
 * then starts the program itself, installs an activation file so that the bus can start it, or
 * does neither. Run waits for the worker object to be deleted before the results are compared.
 * TearDown has to free the bus name, because the tests use the same bus one after another.
 */
#include "answering.h"
#include "filecontrollertestsupport.h"
#include "privatesessionbus.h"

#include "FileController.h"
#include "SerixDBComServer.h"
#include "uDatabaseThreads.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/prctl.h>

namespace
{
const QString ServiceProgram = QStringLiteral(SX_SERIXDB_TEST_SERVICE);

class DatabaseThreadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed assertion here skips the test body, so no test goes on with a null Record.
        ASSERT_TRUE(PrivateSessionBus().Error().isEmpty()) << PrivateSessionBus().Error().toStdString();
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected());
        ASSERT_TRUE(FDir.isValid());
        FileName = FDir.filePath(QStringLiteral("Anne Example.SXF"));
        Record = Add(FileName);
        window.show();
    }
    void TearDown() override
    {
        // This covers just the program begun by StartService. One started by the bus is no child
        // of FService and has to be ended by its test.
        if (FService.state() != QProcess::NotRunning) {
            FService.terminate();
            FService.waitForFinished(5000);
        }
        // An activation file left behind would let the bus start the program for a later test that
        // expects none. Where nothing was installed the removal simply returns false.
        QFile::remove(ActivationFile());
        // The name is free again before the next test.
        QTRY_VERIFY(
            !QDBusConnection::sessionBus().interface()->isServiceRegistered(SerixDB::Service).value());
    }

    TSpirometryRecordContainer* Add(const QString& fileName)
    {
        // The raw pointer is taken before the move empties the unique_ptr. Once a command has
        // closed the record it must not be used, so tests ask RecordOpen instead.
        auto record = MakeRecord({.fileName = fileName, .fullName = QStringLiteral("Anne Example")});
        TSpirometryRecordContainer* raw = record.get();
        controller.AddRecord(std::move(record));
        controller.ListenToAllRecords();
        return raw;
    }

    QStringList ServiceArgs(const QString& answer, const QString& errorText = QString()) const
    {
        // InstallService joins these arguments with plain spaces, so none that goes that way may
        // contain one. Error texts with spaces are passed through StartService, which hands over a
        // list.
        QStringList args = {QStringLiteral("--answer"), answer, QStringLiteral("--log"), LogFile()};
        if (!errorText.isEmpty())
            args << QStringLiteral("--error-text") << errorText;
        return args;
    }
    // The records-database program, running before the command.
    void StartService(const QString& answer, const QString& errorText = QString())
    {
        // Runs in the child between fork and exec: the kernel then sends it SIGTERM when its
        // parent dies, so a crashed test run does not leave the program holding the bus name.
        FService.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        FService.start(ServiceProgram, ServiceArgs(answer, errorText));
        // Waiting for the line "ready" keeps a command from being issued before the program
        // reports that it is up. A failed assertion leaves this helper but not the calling test.
        ASSERT_TRUE(FService.waitForReadyRead(10000)) << FService.readAllStandardError().toStdString();
        ASSERT_EQ(FService.readLine().trimmed(), QByteArray("ready"));
    }
    // Installed for the bus to start, not running.
    void InstallService(const QString& answer)
    {
        QFile file(ActivationFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("[D-BUS Service]\nName=%1\nExec=%2 %3\n")
                       .arg(SerixDB::Service, ServiceProgram, ServiceArgs(answer).join(QLatin1Char(' ')))
                       .toUtf8());
        file.close();
        // The bus reads its service folder again.
        QDBusConnection::sessionBus().interface()->call(QStringLiteral("ReloadConfig"));
    }
    QString ActivationFile() const
    {
        return PrivateSessionBus().ServiceFolder() + QStringLiteral("/org.serix.SerixDB.service");
    }
    QString LogFile() const { return FDir.filePath(QStringLiteral("calls.log")); }
    QStringList Calls() const
    {
        // A log that cannot be opened counts as no calls, which is the normal case when the
        // program was never asked.
        QFile file(LogFile());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    template <class T> void Run()
    {
        // The QPointer turns null when the thread object is deleted. The macro keeps processing
        // events while it waits, for at most 20 seconds.
        QPointer<TDatabaseThread> thread = TDatabaseThread::Start<T>(Record, &window);
        QTRY_VERIFY_WITH_TIMEOUT(thread.isNull(), 20000);
    }
    bool RecordOpen() const { return controller.GetTotalCount() == 1; }

    QTemporaryDir FDir;
    QProcess FService;
    TAnsweringBoxes boxes;
    TFileController controller;
    QWidget window;
    QString FileName;
    TSpirometryRecordContainer* Record = nullptr;
};
} // namespace

TEST_F(DatabaseThreadTest, AnUnsavedRecordIsNotHandedOverByEitherCommand)
{
    StartService(QStringLiteral("true"));
    // The program would answer true, so an empty call log shows that the refusal comes before
    // anything is sent over the bus.
    Record->GetRecord()->SetNeedsSaving(true);
    Run<TAddDatabaseThread>();
    Run<TUpdateDatabaseThread>();
    const QString text = QStringLiteral("You must save this file before you can add it to the database.");
    EXPECT_EQ(boxes.texts, QStringList({text, text}));
    EXPECT_TRUE(Calls().isEmpty());
    EXPECT_TRUE(RecordOpen());
    EXPECT_TRUE(window.isEnabled());
}

TEST_F(DatabaseThreadTest, WithoutTheProgramTheUserIsToldOnceAndTheWindowIsUsable)
{
    Run<TAddDatabaseThread>();
    EXPECT_EQ(boxes.texts,
              QStringList{QStringLiteral("Database is not registered, unable to update database")});
    EXPECT_TRUE(RecordOpen());
    EXPECT_TRUE(window.isEnabled());
}

TEST_F(DatabaseThreadTest, ARecordTheDatabaseTookIsClosed)
{
    StartService(QStringLiteral("true"));
    Run<TAddDatabaseThread>();
    EXPECT_EQ(Calls(), QStringList{QStringLiteral("AddSerixFile ") + FileName});
    EXPECT_TRUE(boxes.texts.isEmpty());
    EXPECT_FALSE(RecordOpen());
    EXPECT_TRUE(window.isEnabled());
}

TEST_F(DatabaseThreadTest, FalseLeavesTheRecordOpenSilently)
{
    StartService(QStringLiteral("false"));
    Run<TUpdateDatabaseThread>();
    EXPECT_EQ(Calls(), QStringList{QStringLiteral("UpdateSerixFile ") + FileName});
    EXPECT_TRUE(boxes.texts.isEmpty());
    EXPECT_TRUE(RecordOpen());
    EXPECT_TRUE(window.isEnabled());
}

TEST_F(DatabaseThreadTest, AnErrorOfTheDatabaseIsShownWhileTheWindowIsStillDisabled)
{
    StartService(QStringLiteral("error"), QStringLiteral("The Serix Files folder is full"));
    // Starts as true so that the check below also fails if no box was ever shown.
    bool enabledWhileShown = true;
    boxes.onAsk = [&] { enabledWhileShown = window.isEnabled(); };
    Run<TUpdateDatabaseThread>();
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Database error: The Serix Files folder is full")});
    EXPECT_FALSE(enabledWhileShown);
    EXPECT_TRUE(RecordOpen());
    EXPECT_TRUE(window.isEnabled());
}

TEST_F(DatabaseThreadTest, TheBusStartsTheProgramWhenItIsInstalled)
{
    InstallService(QStringLiteral("true"));
    Run<TAddDatabaseThread>();
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join('|').toStdString();
    EXPECT_EQ(Calls(), QStringList{QStringLiteral("AddSerixFile ") + FileName});
    EXPECT_FALSE(RecordOpen());
    // The program the bus started for this test stops with it.
    const QDBusReply<uint> pid = QDBusConnection::sessionBus().interface()->servicePid(SerixDB::Service);
    ASSERT_TRUE(pid.isValid());
    ::kill(pid_t(pid.value()), SIGTERM);
}

TEST_F(DatabaseThreadTest, TheFileNameIsTakenWhenTheCommandStarts)
{
    StartService(QStringLiteral("true"));
    QPointer<TDatabaseThread> thread;
    {
        // Built by hand instead of through Start, which leaves a gap between construction and
        // start for the rename. Free-on-terminate must be set here, or the pointer would never
        // become null.
        auto* made = new TAddDatabaseThread(Record, &window);
        made->SetFreeOnTerminate(true);
        thread = made;
        // Renamed after the command: the worker hands over the name it was given.
        Record->GetRecord()->SetFileName(FDir.filePath(QStringLiteral("renamed.SXF")));
        made->start();
    }
    QTRY_VERIFY_WITH_TIMEOUT(thread.isNull(), 20000);
    EXPECT_EQ(Calls(), QStringList{QStringLiteral("AddSerixFile ") + FileName});
}
