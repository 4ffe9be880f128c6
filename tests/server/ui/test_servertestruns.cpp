/*
 * Runs two test windows that go step by step through the records or patients of a logged-on client
 * against a real server, and reads their result trees. SetUp uploads two records first and keeps
 * their ids and titles at matching indexes. An item takes two steps, fetching and saving back, so
 * two items give a total of 4. Start shortens the timers and shows the window, the test waits for
 * IsFinished, and Close comes last.
 */
#include "fixturerecords.h"
#include "loggedonwindows.h"
#include "treetexts.h"

#include "Demographic.h"
#include "localbackups.h"
#include "personaldetailsfile.h"
#include "uftestgetandsetanonymousdata.h"
#include "uftestopenandsavemessages.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace
{
// A logged-on client of a real server with two records of two patients on it, in its own
// patient-details file and backup folder.
class ServerTestRuns : public TLoggedOnWindows
{
protected:
    void SetUp() override
    {
        TLoggedOnWindows::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it has to be
        // asked for here before anything is uploaded through a client that may not be ready.
        if (HasFatalFailure())
            return;
        Upload(MakeDayWorkerRecord);
        Upload(MakeNightWorkerRecord);
    }
    // The maker fills the record in place. Ids and title are read after the save, because the save
    // gives the header its server ids; entry n of the three lists belongs to the same upload.
    void Upload(void (*make)(TSpirometryRecord&))
    {
        TSpirometryRecordContainer container;
        make(*container.GetRecord());
        auto store = std::make_shared<TProcessUserMessagesStoreInMemory>(QStringLiteral("upload"));
        ASSERT_TRUE(RunSerixServerCall(
                        store,
                        [&](ISerixServerCalls& calls) { return calls.CallSaveSpirometryRecord(container); },
                        nullptr)
                        .Succeeded);
        const TDemographicReadOnly* header = container.GetRecordReadOnly()->GetDemographic();
        FRecordIDs << header->GetInternetRecordID();
        FPatientIDs << header->GetInternetPatientID();
        FTitles << container.GetRecordReadOnly()->GetTitleWithDates();
    }
    // Starts the window the slot makes, with short rests and steps.
    template <class T> T* Start(QWidget* window)
    {
        auto* run = dynamic_cast<T*>(window);
        EXPECT_NE(run, nullptr);
        // Both intervals are set before the window shows, so the run has them from the start.
        run->thavearest.setInterval(20);
        run->tnext.setInterval(5);
        run->show();
        return run;
    }
    static QStringList BranchLines(const QTreeWidget* tree, const QString& title)
    {
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            if (tree->topLevelItem(i)->text(0) == title)
                return ChildTexts(tree->topLevelItem(i));
        return {};
    }
    // Closes a finished window, which then goes.
    static void Close(QWidget* window, QPushButton* ok)
    {
        // A guarded pointer, because the window may be deleted some time after the click; the wait
        // allows 2 seconds for that.
        QPointer<QWidget> alive(window);
        ok->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return alive.isNull(); }, 2000));
    }

    QList<qint32> FRecordIDs;
    QList<qint32> FPatientIDs;
    QStringList FTitles;
};

TEST_F(ServerTestRuns, EachRecordIsOpenedThenSavedBackWithItsLocalBackup)
{
    // Backups that may exist already are removed, so the files found at the end must have been
    // written by this run.
    for (qint32 id : FRecordIDs)
        DeleteLocalBackup(id);
    TAnsweringBoxes boxes;
    auto* window = Start<Tftestopenandsavemessages>(TTestOpenAndSaveMessages().Create());
    EXPECT_EQ(window->windowTitle(), "Test Open And Save Serix Server Records");
    for (QWidget* shown :
         std::initializer_list<QWidget*>{window->Button1, window->Button2, window->Button3, window->edtIndex})
        EXPECT_TRUE(shown->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->IsFinished(); }, 30000));

    EXPECT_EQ(boxes.texts, QStringList{"4 records tested out of 4"});
    EXPECT_EQ(window->lprogresscount->text(), "Testing 4 of 4");
    EXPECT_EQ(BranchLines(window->tvresults, "Records tested successfully"),
              (QStringList{FTitles[0], FTitles[0], FTitles[1], FTitles[1]}));
    EXPECT_EQ(window->GetFailureLineCount(), 0);
    for (qint32 id : FRecordIDs)
        EXPECT_TRUE(QFileInfo::exists(LocalBackupFileName(id))) << id;
    EXPECT_TRUE(FPopups->texts.isEmpty()) << FPopups->texts.join('|').toStdString();
    Close(window, window->bok);
}

TEST_F(ServerTestRuns, ARecordMissingOnTheServerPassesOverItsSaveAndPausesUntilRestarted)
{
    {
        // The record is deleted straight in the server's database file, without the client
        // knowing. The braces end the connection and the query before removeDatabase, which must
        // not be called while either is in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("gone"));
        db.setDatabaseName(FServer.DatabaseFile());
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec(QStringLiteral("DELETE FROM records WHERE id = %1").arg(FRecordIDs[0])));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("gone"));
    DeleteLocalBackup(FRecordIDs[0]);

    TAnsweringBoxes boxes;
    auto* window = Start<Tftestopenandsavemessages>(TTestOpenAndSaveMessages().Create());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return window->IsPaused() && window->lpaused->text() == "Paused"; }, 30000));
    // Nothing moves while paused; the next step is the second record's open.
    QTest::qWait(100);
    // Steps count from 0: 0 and 1 open and save the first record, 2 and 3 the second. The failed
    // open at 0 passes over 1, so the run stands at 2.
    EXPECT_EQ(window->edtIndex->text(), "2");
    EXPECT_EQ(window->GetFailureLineCount(), 1);
    EXPECT_EQ(window->GetSuccessLineCount(), 0);
    const QStringList failed = BranchLines(window->tvresults, "Records that could not be opened");
    ASSERT_EQ(failed.size(), 1);
    EXPECT_TRUE(failed[0].startsWith("Dayworker, Test, T0001")) << failed[0].toStdString();
    EXPECT_FALSE(window->IsFinished());

    window->Button3->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->IsFinished(); }, 30000));
    // Just the second record's two steps count as tested; the failed open and the save passed over
    // appear in the total of 4 alone.
    EXPECT_EQ(boxes.texts, QStringList{"2 records tested out of 4"});
    EXPECT_EQ(BranchLines(window->tvresults, "Records tested successfully"),
              (QStringList{FTitles[1], FTitles[1]}));
    // The first record was neither opened nor saved, so it leaves no backup.
    EXPECT_FALSE(QFileInfo::exists(LocalBackupFileName(FRecordIDs[0])));
    EXPECT_TRUE(QFileInfo::exists(LocalBackupFileName(FRecordIDs[1])));
    Close(window, window->bok);
}

TEST_F(ServerTestRuns, EachPatientsAnonymousDetailsAreFetchedThenSavedBack)
{
    TAnsweringBoxes boxes;
    auto* window = Start<Tftestgetandsetanonymousdata>(TTestGetAndSetAnonymousData().Create());
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->IsFinished(); }, 30000));
    EXPECT_EQ(boxes.texts, QStringList{"4 records tested out of 4"});
    // A line is the patient's server id followed by a description, and it appears once for the
    // fetch and once for the save.
    const QString day = QString::number(FPatientIDs[0]) + QStringLiteral(" Dayworker, Test, T0001, No DOB");
    const QString night =
        QString::number(FPatientIDs[1]) + QStringLiteral(" Nightworker, Test, T0002, No DOB");
    EXPECT_EQ(BranchLines(window->tvresults, "Records tested successfully"),
              (QStringList{day, day, night, night}));
    EXPECT_TRUE(FPopups->texts.isEmpty()) << FPopups->texts.join('|').toStdString();
    Close(window, window->bok);
}
} // namespace
