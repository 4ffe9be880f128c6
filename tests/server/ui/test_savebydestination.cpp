// Saving a record where its header says, against a real records server: the file, the server, the EPR
// outside EPR mode, nothing to save, a failed upload and a failed file save.

#include "loggedonwindows.h"

#include "Demographic.h"
#include "RecordFileSaving.h"
#include "ServerClientServices.h"
#include "answering.h"
#include "fakedeviceservices.h"
#include "fixturerecords.h"
#include "localbackups.h"
#include "modalwindows.h"
#include "personaldetailsfile.h"
#include "ufNewInternetRecord.h"
#include "usaverecordbydestination.h"
#include "uspirometryrecord.h"

#include <QFile>
#include <QFileDialog>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
// Stands for the two header flags that MakeRecord() sets. File means that neither is set.
enum class TWhere { File, Server, EPR };

class SaveByDestination : public TLoggedOnWindows
{
protected:
    void SetUp() override
    {
        TLoggedOnWindows::SetUp();
        // An ASSERT that fails in the base SetUp() leaves only that function, so without this
        // check the set-up would go on with a half-built fixture.
        if (HasFatalFailure())
            return;
        // The program options outlive the test, so the old mode is kept here and put back in
        // TearDown(). Each test starts outside EPR mode.
        FOldEPRMode = ProgramOptions().GetEPRMode();
        ProgramOptions().SetUse(false);
    }
    void TearDown() override
    {
        ProgramOptions().SetUse(FOldEPRMode);
        TLoggedOnWindows::TearDown();
    }
    void MakeRecord(TSpirometryRecordContainer& container, TWhere where)
    {
        MakeDayWorkerRecord(*container.GetRecord());
        TDemographic* header = container.GetRecord()->GetDemographic();
        // Both flags are written each time, so nothing in the fixture record can add a second
        // destination.
        header->SetInInternetDatabase(where == TWhere::Server);
        header->SetInEPRDatabase(where == TWhere::EPR);
        // Every record gets a file name, whatever its destination. A file save then needs no
        // dialog, and the other destinations can be checked for not having written the file.
        container.GetRecord()->SetFileName(FHome->FilePath(QStringLiteral("record.sxf")));
        container.GetRecord()->SetNeedsSaving(true);
    }
    bool Save(TSpirometryRecordContainer& container)
    {
        // A new store for each save, so Messages() tells of the latest save only. It also means
        // that Messages() must not be called before the first Save().
        FStore = std::make_shared<TProcessUserMessagesStoreInMemory>(QStringLiteral("save"));
        const TDemographicReadOnly* header = container.GetRecordReadOnly()->GetDemographic();
        // A record new to the server asks for its patient: a new one here.
        if (header->GetInInternetDatabase() && header->GetInternetPatientID() == -1 &&
            container.GetRecordReadOnly()->GetNeedsSaving())
            WhenOpen<TfNewInternetRecord>([](TfNewInternetRecord* wizard) { wizard->actnSaveExecute(); });
        ISaveRecord* slot = GetService<ISaveRecord>();
        EXPECT_NE(slot, nullptr);
        // The EXPECT above reports a missing service but does not stop, so the pointer is tested
        // again before it is used.
        return slot && slot->SaveRecord(container, *FStore, false);
    }
    QStringList Messages() const
    {
        QStringList texts;
        for (const auto& m : FStore->GetMessages())
            texts << m->GetTitle() + ": " + m->GetText();
        return texts;
    }
    int StoredRecords()
    {
        const QVariantList count = FServer.QueryColumn(QStringLiteral("SELECT COUNT(*) FROM records"));
        // One row whenever the database could be read.
        EXPECT_EQ(count.size(), 1);
        // value(0) gives an invalid variant for an empty list, which turns into 0, so a failed
        // query is reported above and does not crash here.
        return count.value(0).toInt();
    }

    bool FOldEPRMode = false;
    std::shared_ptr<TProcessUserMessagesStoreInMemory> FStore;
};

TEST_F(SaveByDestination, EachDestinationAnswersWhetherTheRecordWasSaved)
{
    const struct {
        TWhere where;
        bool saved;
        bool stillNeedsSaving;
        // The number of records this case adds, not the total. The running sum over the three
        // cases is 0, 1, 1.
        int onServer;
        const char* message;
    } cases[] = {
        {TWhere::File, true, false, 0, nullptr},
        {TWhere::Server, true, false, 1, nullptr},
        {TWhere::EPR, false, true, 0,
         "Cannot Save Record: This record needs to be saved to the EPR and the program is not in EPR mode"},
    };
    int uploaded = 0;
    for (const auto& c : cases) {
        // All cases share one file name, so what the file case wrote must go before the next case
        // checks that no file was made.
        QFile::remove(FHome->FilePath(QStringLiteral("record.sxf")));
        TSpirometryRecordContainer container;
        MakeRecord(container, c.where);
        SCOPED_TRACE(static_cast<int>(c.where));
        EXPECT_EQ(Save(container), c.saved);
        // A refused destination is a failure, not a cancelled save, so the mark stays off even in
        // the EPR case.
        EXPECT_FALSE(ServerClient::SaveRecordCancelled());
        const TSpirometryRecordReadOnly* record = container.GetRecordReadOnly();
        EXPECT_EQ(record->GetNeedsSaving(), c.stillNeedsSaving);
        uploaded += c.onServer;
        EXPECT_EQ(StoredRecords(), uploaded);
        EXPECT_EQ(QFile::exists(FHome->FilePath(QStringLiteral("record.sxf"))), c.where == TWhere::File);
        if (c.where == TWhere::Server) {
            EXPECT_GT(record->GetDemographic()->GetInternetRecordID(), 0);
            EXPECT_GT(record->GetDemographic()->GetInternetPatientID(), 0);
        }
        // The first upload also tells of the new patient-details file.
        EXPECT_EQ(Messages().filter(TSaveRecordTexts::CannotSaveTitle()),
                  c.message ? QStringList{QString(c.message)} : QStringList());
    }
}

TEST_F(SaveByDestination, InEPRModeTheEPRSaveDecidesAlongsideTheServer)
{
    ProgramOptions().SetUse(true);
    auto epr = std::make_shared<TFakeEPR>();
    // Puts the fake in place of the EPR module for this scope, so each case decides through its
    // update function how the EPR save ends.
    TScopedService<IdmEPR> module(epr);
    const struct {
        const char* what;
        bool onServer;
        std::function<bool(TSpirometryRecordContainer&)> update;
        bool saved;
        const char* message;
    } cases[] = {
        {"saved", false, [](TSpirometryRecordContainer&) { return true; }, true, nullptr},
        {"stopped", false, [](TSpirometryRecordContainer&) { return false; }, false, nullptr},
        {"raised", false,
         [](TSpirometryRecordContainer&) -> bool { throw Exception(QStringLiteral("no row")); }, false,
         "Cannot Save Record: Unexpected Error: no row"},
        {"server and EPR", true, [](TSpirometryRecordContainer&) { return true; }, true, nullptr},
        {"server but not EPR", true, [](TSpirometryRecordContainer&) { return false; }, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TSpirometryRecordContainer container;
        MakeRecord(container, TWhere::EPR);
        // MakeRecord() sets only the EPR flag. Adding the server flag here gives a record with two
        // destinations, which is new to the server and so brings up the wizard.
        container.GetRecord()->GetDemographic()->SetInInternetDatabase(c.onServer);
        int updates = 0;
        // Replaced for every case, since it refers to the case and the counter of this turn of the
        // loop.
        epr->OnUpdateRecord = [&](TSpirometryRecordContainer& record) {
            ++updates;
            return c.update(record);
        };
        EXPECT_EQ(Save(container), c.saved);
        // Just one EPR update for each save, also when the server is a destination or the update
        // throws.
        EXPECT_EQ(updates, 1);
        // With both destinations, a good upload is not enough: in "server but not EPR" the record
        // still needs saving.
        EXPECT_EQ(container.GetRecordReadOnly()->GetNeedsSaving(), !c.saved);
        EXPECT_EQ(Messages().filter(TSaveRecordTexts::CannotSaveTitle()),
                  c.message ? QStringList{QString(c.message)} : QStringList());
        EXPECT_FALSE(QFile::exists(FHome->FilePath(QStringLiteral("record.sxf"))));
    }
}

TEST_F(SaveByDestination, ACancelledFileDialogMarksTheSaveCancelled)
{
    TSpirometryRecordContainer container;
    MakeRecord(container, TWhere::File);
    // Without a file name the save has to ask for one, which brings up the file dialog.
    container.GetRecord()->SetFileName(QString());
    WhenOpen<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
    EXPECT_FALSE(Save(container));
    // Both a cancelled and a failed save answer false. This mark tells them apart, and no message
    // is stored because the user chose to stop.
    EXPECT_TRUE(ServerClient::SaveRecordCancelled());
    EXPECT_TRUE(container.GetRecordReadOnly()->GetNeedsSaving());
    EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(SaveByDestination, ARecordNeedingNoSavingIsNotSent)
{
    TSpirometryRecordContainer container;
    MakeRecord(container, TWhere::Server);
    container.GetRecord()->SetNeedsSaving(false);
    // The answer is false although nothing went wrong: it means that no save took place. The empty
    // message list below is what sets it apart from a failure.
    EXPECT_FALSE(Save(container));
    EXPECT_EQ(StoredRecords(), 0);
    EXPECT_TRUE(Messages().isEmpty());
    EXPECT_FALSE(container.GetRecordReadOnly()->GetNeedsSaving());
}

// The backup holds the changes and is offered at the next log-on, so the record needs no saving.
TEST_F(SaveByDestination, AFailedUploadLeavesABackupThatHoldsTheChanges)
{
    TSpirometryRecordContainer container;
    MakeRecord(container, TWhere::Server);
    // The first save has to succeed, because it gives the record the server ID after which the
    // backup is named.
    ASSERT_TRUE(Save(container));
    const qint32 id = container.GetRecordReadOnly()->GetDemographic()->GetInternetRecordID();
    // The good upload cleared the flag. Unless it is set again, the second save would stop before
    // it reached the network.
    container.GetRecord()->SetNeedsSaving(true);

    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    // The port was free a moment ago and is closed on the next line, so the call is refused at
    // once. It is read before the close, after which it would be 0.
    FClient->Channel.SetTargetUrl(QStringLiteral("http://127.0.0.1:%1/BIN").arg(closed.serverPort()));
    closed.close();
    // Save() answers false because the server did not get the record, even though the backup
    // clears the need to save.
    EXPECT_FALSE(Save(container));
    EXPECT_TRUE(QFile::exists(LocalBackupFileName(id)));
    EXPECT_FALSE(container.GetRecordReadOnly()->GetNeedsSaving());
    EXPECT_FALSE(Messages().isEmpty());
    // Read from the server's database directly, so the changed client address does not matter. The
    // one record is from the first save.
    EXPECT_EQ(StoredRecords(), 1);
}

TEST_F(SaveByDestination, AFileThatCannotBeWrittenIsReportedAndTheOldOneKept)
{
    TSpirometryRecordContainer container;
    MakeRecord(container, TWhere::File);
    // The folder "missing" is never created, so the file cannot be opened for writing.
    const QString name = FHome->FilePath(QStringLiteral("missing/record.sxf"));
    container.GetRecord()->SetFileName(name);
    EXPECT_FALSE(Save(container));
    EXPECT_TRUE(container.GetRecordReadOnly()->GetNeedsSaving());
    ASSERT_EQ(Messages().size(), 1);
    // Only the fixed beginning is compared, as the rest is the text of the error itself.
    EXPECT_TRUE(Messages()[0].startsWith(QStringLiteral("Cannot Save Record: Unexpected Error: ")))
        << Messages()[0].toStdString();
    EXPECT_FALSE(QFile::exists(name));
}
} // namespace
