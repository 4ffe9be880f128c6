// Save All, the upload of local backups and of a folder of old record files, against a real server.
#include "answering.h"
#include "fixturerecords.h"
#include "loggedonwindows.h"
#include "modalwindows.h"
#include "treetexts.h"

#include "BrowseFolder.h"
#include "Demographic.h"
#include "FileController.h"
#include "SerixServerStartUp.h"
#include "localbackups.h"
#include "serix_Async.h"
#include "sxcp1252.h"
#include "usaveall.h"
#include "xmldocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <map>

namespace
{
// What a finished run window showed: its branches' lines, each line's children, the count line and the
// closing box.
struct TRunShown {
    QString Title;
    QString Count;
    // Keyed by a branch's own text, such as "Records saved successfully". A branch that the window
    // never showed has no entry, so at() throws for it and count() gives 0.
    std::map<QString, QStringList> Branches;
    // Keyed by the line's text alone, whichever branch it stands in. Two lines with the same text
    // would overwrite each other, so the tests give each record its own patient.
    std::map<QString, QStringList> Under;
    QStringList Boxes;
    // Stays -1 until the slot has returned.
    int Result = -1;
};

// Runs a window through its slot; once it has finished, reads it and closes it with OK.
// Message boxes before the window are answered with the answer given.
template <class T> TRunShown RunToTheEnd(const std::function<int()>& execute, int answer = IDOK)
{
    TRunShown shown;
    TAnsweringBoxes boxes(answer);
    // Registered before execute() is called, because the slot returns only after the window has
    // closed. The reader waits for IsFinished(), so it sees the tree complete, and it may use the
    // locals by reference because it runs inside execute().
    WhenNextOpen<T>(
        [&](T* window) {
            shown.Title = window->windowTitle();
            shown.Count = window->lprogresscount->text();
            // Copied before OK is clicked. The list holds every box answered since the start of
            // the run, those before the window included, in the order they came.
            shown.Boxes = boxes.texts;
            const QTreeWidget* tree = window->tvresults;
            for (int i = 0; i < tree->topLevelItemCount(); ++i) {
                const QTreeWidgetItem* branch = tree->topLevelItem(i);
                shown.Branches[branch->text(0)] = ChildTexts(branch);
                for (int j = 0; j < branch->childCount(); ++j)
                    shown.Under[branch->child(j)->text(0)] = ChildTexts(branch->child(j));
            }
            // Closes the window, which lets the blocked execute() below return its result.
            window->bok->click();
        },
        [](T* window) { return window->IsFinished(); });
    shown.Result = execute();
    return shown;
}

class SaveAllRuns : public TLoggedOnWindows
{
protected:
    // A record of its own patient, uploaded once, so that saving it again only sends it.
    static std::unique_ptr<TSpirometryRecordContainer> Uploaded(const QString& name, const QString& id)
    {
        // Each call builds the same day-worker record under another name and ID. The upload gives
        // it its server ID, which is what makes a later save an update and keeps the new-patient
        // question away.
        auto container = std::make_unique<TSpirometryRecordContainer>();
        MakeDayWorkerRecord(*container->GetRecord());
        container->GetRecord()->GetDemographic()->SetFullName(name);
        container->GetRecord()->GetDemographic()->SetPatientID(id);
        auto store = std::make_shared<TProcessUserMessagesStoreInMemory>(QStringLiteral("upload"));
        const bool sent =
            RunSerixServerCall(
                store, [&](ISerixServerCalls& calls) { return calls.CallSaveSpirometryRecord(*container); },
                nullptr)
                .Succeeded;
        // An ASSERT would not compile here, as it returns without a value and this function has to
        // return the container. A failed upload is therefore reported and the test runs on.
        EXPECT_TRUE(sent);
        return container;
    }
    // Opens the record in the file controller, changed since its last save or not.
    TSpirometryRecordContainer* Open(std::unique_ptr<TSpirometryRecordContainer> container, bool changed)
    {
        // The pointer is taken before the move. From then on FController owns the record, and the
        // pointer is good for as long as the controller keeps it.
        TSpirometryRecordContainer* record = container.get();
        FController.AddRecord(std::move(container));
        FController.ListenToAllRecords();
        if (changed)
            record->GetRecord()->AddComment(QStringLiteral("Dr"), QStringLiteral("reviewed"), false, 0, 0);
        // Set last and in both cases, so that the flag depends on the argument alone and not on
        // what the upload or the added comment did to it.
        record->GetRecord()->SetNeedsSaving(changed);
        return record;
    }
    static int ExecuteSaveAll() { return GetService<Ifsaveall>()->Execute(nullptr); }
    int RecordsOnServer()
    {
        // Counts the rows in the server's own database, not what the client believes it has sent.
        return int(FServer.QueryColumn(QStringLiteral("SELECT id FROM records")).size());
    }

    // Keeps the opened records alive for the whole test, so the raw pointers from Open() can still
    // be checked after the window has closed.
    TFileController FController;
};

TEST_F(SaveAllRuns, SaveAllSavesTheModifiedRecordsAndPassesOverTheUnchangedOne)
{
    TSpirometryRecordContainer* anne =
        Open(Uploaded(QStringLiteral("Anne Adams"), QStringLiteral("A1")), true);
    // The unchanged record stands between two changed ones, so the order check below also shows
    // that passing over it does not disturb its neighbours.
    TSpirometryRecordContainer* bob =
        Open(Uploaded(QStringLiteral("Bob Brown"), QStringLiteral("B2")), false);
    TSpirometryRecordContainer* cara =
        Open(Uploaded(QStringLiteral("Cara Clark"), QStringLiteral("C3")), true);
    // Taken after all three uploads, so a record that Save All inserted instead of updating would
    // raise the later count.
    const int before = RecordsOnServer();

    const TRunShown shown = RunToTheEnd<Tfsaveall>(ExecuteSaveAll);
    EXPECT_EQ(shown.Title, "Save All");
    EXPECT_EQ(shown.Result, mrOK);
    // The two totals differ on purpose: the box counts the 2 modified records, while the progress
    // line runs over all 3 open ones.
    EXPECT_EQ(shown.Boxes, QStringList{"2 records saved out of 2 modified records"});
    EXPECT_EQ(shown.Count, "Saving 3 of 3");
    const QString bobTitle = bob->GetRecordReadOnly()->GetTitleWithDates();
    // The lines come in the order the records were opened. Bob is listed among the successes too,
    // and only the line under him tells that nothing was sent.
    EXPECT_EQ(shown.Branches.at("Records saved successfully"),
              (QStringList{anne->GetRecordReadOnly()->GetTitleWithDates(), bobTitle,
                           cara->GetRecordReadOnly()->GetTitleWithDates()}));
    EXPECT_EQ(shown.Under.at(bobTitle), QStringList{"No changes made since last save"});
    EXPECT_EQ(shown.Branches.count("Records that could not be saved"), 0u);
    for (TSpirometryRecordContainer* record : {anne, bob, cara})
        EXPECT_FALSE(record->GetRecordReadOnly()->GetNeedsSaving());
    // Saved again in place, not as new records.
    EXPECT_EQ(RecordsOnServer(), before);
    EXPECT_TRUE(FPopups->texts.isEmpty()) << FPopups->texts.join('|').toStdString();
}

TEST_F(SaveAllRuns, SaveAllListsARefusedRecordWithTheRefusalAndCountsOnlyWhatWasSaved)
{
    TSpirometryRecordContainer* named =
        Open(Uploaded(QStringLiteral("Nora Named"), QStringLiteral("N1")), true);
    // The surname "Named" appears in the note in capitals, so the refusal must not depend on
    // letter case. Otto's record has no such note and shows that one refusal does not stop the
    // run.
    named->GetRecord()->AddComment(QStringLiteral("Dr"), QStringLiteral("seen by NAMED"), false, 0, 0);
    Open(Uploaded(QStringLiteral("Otto Other"), QStringLiteral("O2")), true);

    const TRunShown shown = RunToTheEnd<Tfsaveall>(ExecuteSaveAll);
    EXPECT_EQ(shown.Boxes, QStringList{"1 records saved out of 2 modified records"});
    const QString title = named->GetRecordReadOnly()->GetTitleWithDates();
    EXPECT_EQ(shown.Branches.at("Records that could not be saved"), QStringList{title});
    // Looks for the refusal among the lines under the record instead of demanding that it be the
    // only one.
    EXPECT_TRUE(shown.Under.at(title).contains(SerixUploadTexts::IdentifiableNotes()))
        << shown.Under.at(title).join('|').toStdString();
    EXPECT_EQ(shown.Branches.at("Records saved successfully").size(), 1);
    // A refused record has to stay modified, or its changes would be lost without a word when it
    // is closed.
    EXPECT_TRUE(named->GetRecordReadOnly()->GetNeedsSaving());
}

// The backup now holds the record's changes, so the record counts as saved and the message says why.
TEST_F(SaveAllRuns, SaveAllCountsARecordTheServerDidNotGetAsSavedToItsLocalBackup)
{
    TSpirometryRecordContainer* record =
        Open(Uploaded(QStringLiteral("Anne Adams"), QStringLiteral("A1")), true);
    // The local backup is named after the server's record ID, so the ID is needed for the file
    // check at the end.
    const qint32 id = record->GetRecordReadOnly()->GetDemographic()->GetInternetRecordID();
    QTcpServer closed;
    // Port 0 lets the system pick a free port. Once the listener is closed nothing answers there,
    // so the call fails at once with a refused connection instead of waiting for a timeout.
    closed.listen(QHostAddress::LocalHost, 0);
    FClient->Channel.SetTargetUrl(QStringLiteral("http://127.0.0.1:%1/BIN").arg(closed.serverPort()));
    // Closed only after the address has been built, since serverPort() gives 0 for a server that
    // is not listening.
    closed.close();

    const TRunShown shown = RunToTheEnd<Tfsaveall>(ExecuteSaveAll);
    EXPECT_EQ(shown.Boxes, QStringList{"1 records saved out of 1 modified records"});
    const QString title = record->GetRecordReadOnly()->GetTitleWithDates();
    EXPECT_EQ(shown.Branches.at("Records saved successfully"), QStringList{title});
    // Only the beginning of the line is matched, as the text goes on after these words.
    EXPECT_FALSE(shown.Under.at(title)
                     .filter(QRegularExpression("^A backup of the record has been created"))
                     .isEmpty())
        << shown.Under.at(title).join('|').toStdString();
    EXPECT_TRUE(QFileInfo::exists(LocalBackupFileName(id)));
    EXPECT_FALSE(record->GetRecordReadOnly()->GetNeedsSaving());
}

// ---- Local backups ----

// A log-on that went well.
struct TLoggedOn : Ifinternetdatabaselogin {
    // Leaves both strings as they are and shows no dialog. The 1 comes back as the result of the
    // log-on command, which the test checks.
    int Execute(QWidget*, QString&, QString&) override { return 1; }
};

TEST_F(SaveAllRuns, LocalBackupsAreUploadedAndOneThatIsNoBackupIsAFailureLineAndStays)
{
    QStringList titles;
    QList<qint32> ids;
    for (const auto& [name, id] : {std::pair{"Anne Adams", "A1"}, std::pair{"Bob Brown", "B2"}}) {
        auto record = Uploaded(QString::fromLatin1(name), QString::fromLatin1(id));
        // Added after the upload, so the backup differs from what the server holds.
        record->GetRecord()->AddComment(QStringLiteral("Dr"), QStringLiteral("changed offline"), false, 0, 0);
        QString message;
        ASSERT_TRUE(CreateLocalBackup(*record->GetRecordReadOnly(), message)) << message.toStdString();
        // Titles and IDs are noted in the order of creation, and the success branch is later
        // compared with the titles in that same order.
        titles << record->GetRecordReadOnly()->GetTitleWithDates();
        ids << record->GetRecordReadOnly()->GetDemographic()->GetInternetRecordID();
    }
    const QString bad = LocalBackupFolder() + QStringLiteral("/9.seb");
    {
        // The block ends the life of the QFile, which flushes and closes it before the backups are
        // listed.
        QFile file(bad);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray noise;
        // A fixed pattern, so each run gets the same bytes: 11, 84, 157, 230, then 303 % 256 = 47.
        // As 73 is odd, the first 256 bytes hold each value once, and the last 44 repeat the
        // start.
        for (int i = 0; i < 300; ++i)
            noise.append(char((i * 73 + 11) % 256));
        file.write(noise);
    }
    // Makes sure that all three files are there. If 9.seb had fallen on the name of a real backup,
    // only two would be left and the counts below would mean nothing.
    ASSERT_EQ(LocalBackupFiles().size(), 3);

    // Offered after a log-on.
    TScopedService<Ifinternetdatabaselogin> login(std::make_shared<TLoggedOn>());
    // The slot here is the whole log-on command, so the question about the backups comes before
    // the window. It is answered with IDYES because the default answer, IDOK, is not a yes.
    const TRunShown shown = RunToTheEnd<Tfsavelocalbackups>(
        [] {
            QString email, password;
            return int(RunServerLogOnCommand(nullptr, email, password));
        },
        IDYES);
    EXPECT_EQ(shown.Result, 1);
    EXPECT_EQ(shown.Title, "Save Local Backups");
    EXPECT_EQ(shown.Boxes,
              (QStringList{LocalBackupsQuestion(), "2 local backups saved to the Serix server out of 3"}));
    EXPECT_EQ(shown.Count, "Saving 3 of 3");
    EXPECT_EQ(shown.Branches.at("Local backups saved successfully"), titles);
    // No title can be had from the noise, so the line falls back on the file name without its
    // extension.
    EXPECT_EQ(shown.Branches.at("Local backups that could not be saved"), QStringList{"9"});
    ASSERT_EQ(shown.Under.at("9").size(), 1);
    EXPECT_TRUE(shown.Under.at("9")[0].startsWith("Unexpected error when saving this record: "))
        << shown.Under.at("9")[0].toStdString();
    // The window leaves the files alone; the upload removed the backups of the records it saved.
    EXPECT_TRUE(QFileInfo::exists(bad));
    for (qint32 id : ids)
        EXPECT_FALSE(QFileInfo::exists(LocalBackupFileName(id))) << id;
}

// ---- Old record files ----

class OldRecordFilesUpload : public SaveAllRuns
{
protected:
    // A record file of a patient: the header line and four items of 3 March 2008 (PEF only in ".sd1").
    QString Write(const QString& name, const QString& patient, const QString& id)
    {
        // The two-argument arg() fills %1 with the ID and %2 with the patient in one pass. The IDs
        // used are all seven characters long, so the columns after them stay in place.
        const QStringList lines = {
            QStringLiteral("01/03/2008 14/03/2008 %1        450 0 %2").arg(id, patient),
            QStringLiteral("03 03 2008 06 00 00  1"),
            QStringLiteral("03 03 2008 07 15 00  5 450"),
            QStringLiteral("03 03 2008 12 00 00  5 470"),
            QStringLiteral("03 03 2008 22 00 00  2"),
        };
        const QString path = FFolder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // Written as Windows-1252 with CRLF after each line, the last one included.
        file.write(UnicodeToCp1252(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
        return path;
    }
    // The sort goes by character code, capitals first: "A.SD1" comes before "A.sdf" because 'S' is
    // less than 's'. The expected lists rely on this.
    QStringList Files() const { return QDir(FFolder.path()).entryList(QDir::Files, QDir::Name); }
    TRunShown Upload()
    {
        return RunToTheEnd<Tfsaveserix2files>([this] {
            GetService<Ifsaveserix2files>()->Execute(nullptr, FFolder.path());
            // The slot's own result is dropped, so Result is 0 for these runs and says nothing
            // about the upload.
            return 0;
        });
    }
    // The meter types of the records the server keeps.
    QStringList StoredMeterTypes()
    {
        QStringList types;
        // Uses the test client's own channel and session, so it works only while that client is
        // logged on.
        Tserviceserix_Proxy service(&FClient->Message, &FClient->Channel);
        // Ordered by ID, so the types come in the order in which the records were stored.
        for (const QVariant& row :
             FServer.QueryColumn(QStringLiteral("SELECT id FROM records ORDER BY id"))) {
            const qint32 id = row.toInt();
            Tserviceserix_Proxy::TBinary sxf;
            Tserviceserix_Proxy::TSays says;
            EXPECT_TRUE(service.getspirometryrecord(id, sxf, says)) << id;
            if (!sxf)
                continue;
            TXmlDocument document;
            document.LoadFromBytes(*sxf);
            const TXmlNode* demographic = document.GetRoot()
                                              ->FindNode(QStringLiteral("serialspirometryrecord"))
                                              ->FindNode(QStringLiteral("demographic"));
            const TXmlNode* meter = demographic->FindNode(QStringLiteral("metertype"));
            // A record without a meter node adds an empty string instead of being left out, so the
            // list keeps one entry for each record read.
            types << (meter ? meter->GetValue() : QString());
        }
        return types;
    }

    // The folder and all in it are deleted when the fixture is destroyed, so each test starts with
    // an empty one.
    QTemporaryDir FFolder;
};

TEST_F(OldRecordFilesUpload, APairIsOneRecordReadFromItsSD1AndEveryUploadedFileIsRenamed)
{
    // The .sdf half of the pair names another patient. If the upload read it instead of the .sd1,
    // the saved title would carry W000001 and the check for A000001 would fail.
    Write(QStringLiteral("A.sdf"), QStringLiteral("Wrong Person"), QStringLiteral("W000001"));
    Write(QStringLiteral("A.sd1"), QStringLiteral("Anna Mary Adams"), QStringLiteral("A000001"));
    // Stands alone and has its extension in capitals, so it tests both a missing .sd1 and the
    // matching of extensions without regard to case.
    Write(QStringLiteral("B.SDF"), QStringLiteral("Bob Brown"), QStringLiteral("B000002"));
    EXPECT_EQ(OldRecordFileItems(FFolder.path()), (QStringList{"A", "B"}));

    const TRunShown shown = Upload();
    EXPECT_EQ(shown.Title, "Save files from Serix-2 beta Version");
    EXPECT_EQ(shown.Boxes, QStringList{"2 files saved to the Serix server out of 2"});
    EXPECT_EQ(shown.Count, "Saving 2 of 2");
    const QStringList saved = shown.Branches.at("Files saved successfully");
    ASSERT_EQ(saved.size(), 2);
    EXPECT_TRUE(saved[0].contains("A000001")) << saved[0].toStdString();
    EXPECT_TRUE(saved[1].contains("B000002")) << saved[1].toStdString();
    // The unread A.sdf is renamed with its partner; otherwise the next run would find it as a
    // single file and upload the wrong patient. ".old" is added to the full name, so removing it
    // gives the old name back.
    EXPECT_EQ(Files(), (QStringList{"A.sd1.old", "A.sdf.old", "B.SDF.old"}));
    // An unknown meter is not written.
    EXPECT_EQ(StoredMeterTypes(), (QStringList{"Mini-Wright Non Linear", ""}));
}

TEST_F(OldRecordFilesUpload, AfterTheSessionIsGoneNothingIsRenamedAndTheReasonIsListed)
{
    Write(QStringLiteral("A.sdf"), QStringLiteral("Anna Adams"), QStringLiteral("A000001"));
    Write(QStringLiteral("A.SD1"), QStringLiteral("Anna Adams"), QStringLiteral("A000001"));
    // Ends the session on the server while the client goes on as if it were logged on, so the
    // refusal comes only when the upload is tried.
    Tservicelogin_Proxy(&FClient->Message, &FClient->Channel).logout();

    const TRunShown shown = Upload();
    EXPECT_EQ(shown.Boxes, QStringList{"0 files saved to the Serix server out of 1"});
    const QStringList failed = shown.Branches.at("Files that could not be saved");
    ASSERT_EQ(failed.size(), 1);
    // The message has several lines and the tree shows them one by one, so only the part before
    // the first line break is looked for.
    EXPECT_TRUE(
        shown.Under.at(failed[0]).contains(SerixServerCallTexts::SessionNotFound().section("\r\n", 0, 0)))
        << shown.Under.at(failed[0]).join('|').toStdString();
    EXPECT_EQ(Files(), (QStringList{"A.SD1", "A.sdf"}));
}

TEST_F(OldRecordFilesUpload, AFileThatCannotBeReadIsAFailureLineWithTheHelpLinkAndStays)
{
    QFile file(FFolder.filePath(QStringLiteral("C.sdf")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The header is a good one, but the item's date lies in 1850, far outside the dates of the
    // header. The failure thus comes while reading, before a record exists, and the line is named
    // "C" after the file.
    file.write("01/03/2008 14/03/2008 C000003        450 0 Cy Cole\r\n01 01 1850 06 00 00  1\r\n");
    file.close();

    const TRunShown shown = Upload();
    EXPECT_EQ(shown.Boxes, QStringList{"0 files saved to the Serix server out of 1"});
    EXPECT_EQ(shown.Branches.at("Files that could not be saved"), QStringList{"C"});
    const QStringList under = shown.Under.at("C");
    // Checked with ASSERT because both entries are read by index below: first the reason, then the
    // help link.
    ASSERT_EQ(under.size(), 2);
    EXPECT_TRUE(under[0].startsWith("Unexpected error when saving this record: ")) << under[0].toStdString();
    EXPECT_EQ(under[1], HelpPageLink(4461));
    EXPECT_EQ(Files(), QStringList{"C.sdf"});
}

TEST_F(OldRecordFilesUpload, EachWindowWithNothingToDoSaysNoneOutOfNoneAtOnce)
{
    const struct {
        const char* name;
        // Kept as a function, so each window opens inside the loop, under the trace that names its
        // case.
        std::function<TRunShown()> run;
        QString closing;
    } cases[] = {
        {"save all", [] { return RunToTheEnd<Tfsaveall>(ExecuteSaveAll); },
         QStringLiteral("0 records saved out of 0 modified records")},
        {"local backups",
         [] {
             // Calls the slot directly and not through the log-on, so no question comes first and
             // the closing text is the only box.
             return RunToTheEnd<Tfsavelocalbackups>(
                 [] { return GetService<Ifsavelocalbackups>()->Execute(nullptr); });
         },
         QStringLiteral("0 local backups saved to the Serix server out of 0")},
        {"old files", [this] { return Upload(); },
         QStringLiteral("0 files saved to the Serix server out of 0")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TRunShown shown = c.run();
        EXPECT_EQ(shown.Boxes, QStringList{c.closing});
        // A branch appears only when it has a line to hold, so an empty run shows none.
        EXPECT_TRUE(shown.Branches.empty());
    }
}

// ---- The folder choice ----

class TAnsweredBrowser : public TBrowseFolder
{
public:
    QString startedAt;
    QString chosen;

protected:
    // Stands in for running the dialog: it notes the folder the dialog would have opened in, then
    // picks the prepared one. The note has to come first, as setDirectory() overwrites it.
    int RunDialog(QFileDialog& dialog) override
    {
        startedAt = dialog.directory().absolutePath();
        dialog.setDirectory(chosen);
        dialog.selectFile(chosen);
        return QDialog::Accepted;
    }
};

TEST_F(OldRecordFilesUpload, TheFolderChoiceKeepsAMissingFolderWithItsMessageAndGivesAnExistingOne)
{
    QDir(FFolder.path()).mkdir(QStringLiteral("old"));
    const QString old = FFolder.filePath(QStringLiteral("old"));
    TAnsweringBoxes boxes;
    QStringList stillOpen;
    QString startedAt;
    // All the steps run while Execute() further down is still waiting for the dialog. Findings go
    // into locals, because the dialog may be gone by the time Execute() returns.
    WhenNextOpen<Tfsaveserix2filessetup>([&](Tfsaveserix2filessetup* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Save files from Serix 2 Beta version");
        EXPECT_EQ(dialog->lfolder->text(), "Folder containing Serix 2 Beta files");
        EXPECT_EQ(dialog->bok->text(), "&Ok");
        EXPECT_TRUE(dialog->bok->isDefault());
        EXPECT_EQ(dialog->GetHelpUrl(), HelpPageLink(4566));
        EXPECT_TRUE(dialog->lrename->text().endsWith("then remove this extension."));
        dialog->edtfolder->setText(FFolder.filePath(QStringLiteral("missing")));
        dialog->bok->click();
        // After the refused folder the dialog must still be open with the text untouched. If it
        // had closed, the list would stay empty and the check at the end would fail.
        if (dialog->isVisible())
            stillOpen << dialog->edtfolder->text();
        auto browser = std::make_unique<TAnsweredBrowser>();
        // Ownership goes to the dialog, so a plain pointer is kept for setting the answer and
        // reading startedAt while the dialog lives.
        TAnsweredBrowser* answered = browser.get();
        answered->chosen = old;
        dialog->SetBrowseFolder(std::move(browser));
        dialog->edtfolder->setText(FFolder.path());
        dialog->sbbrowse->click();
        startedAt = answered->startedAt;
        dialog->bok->click();
    });
    QString folder;
    EXPECT_EQ(GetService<Ifsaveserix2filessetup>()->Execute(nullptr, folder), mrOK);
    EXPECT_EQ(boxes.texts, QStringList{"Please choose a valid directory."});
    EXPECT_EQ(stillOpen, QStringList{FFolder.filePath(QStringLiteral("missing"))});
    // Compared as QDir and not as text, so two spellings of the same path count as equal.
    EXPECT_EQ(QDir(startedAt), QDir(FFolder.path()));
    EXPECT_EQ(QDir(folder), QDir(old));
}
} // namespace
