/*
 * Saves records and checks where they go and what the user is asked. SaveRecordFile settles a file
 * name, asks before it replaces a file and writes, while SaveRecord chooses between file, records
 * server and EPR by the flags of the record and reports failures as messages. A test prepares the
 * answer to the dialog or the question first, then saves, and compares the result, the record's
 * name and needs-saving flag, and the file on disk. The default directory, the file prefix and the
 * question presenter are shared by the whole program, so the fixture keeps the old values and puts
 * them back.
 */
#include "answering.h"
#include "fakedeviceservices.h"
#include "filecontrollertestsupport.h"
#include "modalwindows.h"

#include "Demographic.h"
#include "RecordFileSaving.h"
#include "SXCom.h"
#include "SerixFileDialogs.h"
#include "services/ServerClientServices.h"
#include "services/ServiceRegistry.h"
#include "uYesNoCancelAll.h"
#include "uiusermessageprocessor.h"
#include "uspirometryrecord.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace
{
// Collects what SaveRecord reports as single strings, so that title and text are compared
// together.
class TMessages : public TProcessUserMessage
{
public:
    QStringList lines; // title: text
    void ProcessMessage(const QString& title, const QString& text, const QString&) override
    {
        lines << title + QStringLiteral(": ") + text;
    }
};

class RecordFileSavingTest : public ::testing::Test
{
protected:
    RecordFileSavingTest()
        : FDirectory(ProgramOptions().GetDefaultDirectory()), FPrefix(ProgramOptions().GetFilePrefix())
    {
        ProgramOptions().SetDefaultDirectory(dir.path() + u'/');
        // The names offered for new records start with this prefix, as in A1 and A2.
        ProgramOptions().SetFilePrefix(QStringLiteral("A"));
        FPrevious = SetYesNoCancelAllPresenter([this](const TYesNoCancelAllQuestion& question) {
            questions << question.Text;
            // Read when the question comes, so a test can change answer between two saves.
            return answer;
        });
    }
    ~RecordFileSavingTest() override
    {
        SetYesNoCancelAllPresenter(std::move(FPrevious));
        ProgramOptions().SetDefaultDirectory(FDirectory);
        ProgramOptions().SetFilePrefix(FPrefix);
    }

    QString Path(const QString& name) const { return dir.filePath(name); }
    static QByteArray Bytes(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Answers the record save dialog with a name (Cancel when empty) and notes what it offered.
    void WhenAsked(const QString& name)
    {
        // This has to be called before the save, which stays in the dialog until the handler
        // closes it.
        WhenOpen<QFileDialog>([this, name](QFileDialog* dialog) {
            // value(0) gives an empty string when nothing is selected, where at(0) would be out of
            // range.
            offered = dialog->selectedFiles().value(0);
            title = dialog->windowTitle();
            if (name.isEmpty()) {
                dialog->reject();
                return;
            }
            // Typed, as a user does.
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(edit, nullptr);
            edit->setText(name);
            // QFileDialog makes accept protected, so it is called by name through the slot it
            // inherits from QDialog; the dialog's own version still runs.
            QMetaObject::invokeMethod(dialog, "accept");
        });
    }
    std::unique_ptr<TSpirometryRecordContainer> NewRecord()
    {
        auto record = MakeRecord({.patientID = QStringLiteral("P1"), .fullName = QStringLiteral("Ann Bee")});
        // Set by hand, so that a test can see a successful save clear the flag and a failed one
        // leave it.
        record->GetEditable()->SetNeedsSaving(true);
        return record;
    }

    QTemporaryDir dir;
    TAnsweringBoxes boxes;
    int answer = ycaNo;
    QStringList questions;
    QString offered, title;

private:
    QString FDirectory, FPrefix;
    TYesNoCancelAllPresenter FPrevious;
};
} // namespace

TEST_F(RecordFileSavingTest, ANewRecordIsNamedInTheDialog)
{
    // The temporary QFile leaves an empty file behind. Number 1 is then taken, despite the
    // different case of the extension, and the dialog offers A2.sxf.
    QFile(Path(QStringLiteral("A1.SXF"))).open(QIODevice::WriteOnly);
    auto record = NewRecord();
    WhenAsked(QString());
    EXPECT_FALSE(SaveRecordFile(*record));
    EXPECT_EQ(QFileInfo(offered).fileName(), QStringLiteral("A2.sxf"));
    EXPECT_EQ(title, QStringLiteral("Please enter a filename ..."));
    EXPECT_EQ(record->GetRecordReadOnly()->GetFileName(), QString());
    EXPECT_TRUE(record->GetRecordReadOnly()->GetNeedsSaving());

    struct Case {
        const char* chosen;
        const char* saved;
    };
    // An sxf extension stays as typed in whatever case. Another extension is replaced, so text.txt
    // becomes text.sxf, and a name without one gets .SXF added.
    const Case cases[] = {{"upper.SXF", "upper.SXF"},
                          {"mixed.sXf", "mixed.sXf"},
                          {"text.txt", "text.sxf"},
                          {"bare", "bare.SXF"}};
    for (const Case& c : cases) {
        // Each case needs a new record, as one that already has a name would be saved without the
        // dialog.
        auto record = NewRecord();
        WhenAsked(Path(QString::fromLatin1(c.chosen)));
        EXPECT_TRUE(SaveRecordFile(*record)) << c.chosen;
        EXPECT_EQ(record->GetRecordReadOnly()->GetFileName(), Path(QString::fromLatin1(c.saved))) << c.chosen;
        EXPECT_FALSE(record->GetRecordReadOnly()->GetNeedsSaving()) << c.chosen;
        EXPECT_FALSE(record->GetRecordReadOnly()->GetFileNameChanged()) << c.chosen;
        EXPECT_TRUE(QFileInfo::exists(Path(QString::fromLatin1(c.saved)))) << c.chosen;
    }
    EXPECT_TRUE(questions.isEmpty());
}

TEST_F(RecordFileSavingTest, AnExistingFileIsReplacedOnlyWhenTheUserAgrees)
{
    const QString existing = Path(QStringLiteral("kept.sxf"));
    {
        // The inner block closes the file, so its text is on disk before the save looks at it.
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the old record");
    }
    auto record = NewRecord();
    WhenAsked(existing);
    answer = ycaNo;
    EXPECT_FALSE(SaveRecordFile(*record));
    EXPECT_EQ(questions, QStringList{existing + QStringLiteral(" already exists, Overwrite?")});
    EXPECT_EQ(Bytes(existing), QByteArray("the old record"));
    EXPECT_TRUE(record->GetRecordReadOnly()->GetNeedsSaving());

    // The record has its name now: the next save asks again, and Yes writes it.
    questions.clear();
    answer = ycaYes;
    EXPECT_TRUE(SaveRecordFile(*record));
    EXPECT_EQ(questions.size(), 1);
    EXPECT_TRUE(Bytes(existing).contains("serialspirometryrecord"));
    EXPECT_FALSE(record->GetRecordReadOnly()->GetNeedsSaving());

    // Saved again under the name it has, it is written without a question.
    questions.clear();
    // Without a change the bytes could come out the same, and the comparison below would not show
    // that the file was written.
    record->GetRecord()->AddEvent(etWakeUp, EncodeDate(2024, 1, 5) + EncodeTime(7, 0, 0, 0));
    const QByteArray before = Bytes(existing);
    // The question belongs to a name the record has not yet been saved under. The save before
    // settled that, so the file is now replaced unasked.
    EXPECT_TRUE(SaveRecordFile(*record));
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_NE(Bytes(existing), before);
}

TEST_F(RecordFileSavingTest, ARecordLoadedFromAnOlderFileGoesToARecordFile)
{
    auto record = NewRecord();
    TSpirometryRecord* editable = record->GetEditable();
    editable->SetFileName(Path(QStringLiteral("old.SDF")));
    // The name counts as unchanged, but writing old.SDF as old.sxf gives the record a new name, so
    // the existing old.sxf is still asked about. Answering No keeps that file, though the record
    // has the new name by then.
    editable->SetFileNameChanged(false);
    {
        QFile file(Path(QStringLiteral("old.sxf")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("another record");
    }
    answer = ycaNo;
    EXPECT_FALSE(SaveRecordFile(*record));
    EXPECT_EQ(record->GetRecordReadOnly()->GetFileName(), Path(QStringLiteral("old.sxf")));
    EXPECT_EQ(questions.size(), 1);
    EXPECT_EQ(Bytes(Path(QStringLiteral("old.sxf"))), QByteArray("another record"));
}

TEST_F(RecordFileSavingTest, AReadOnlyRecordIsRefusedAfterItIsNamed)
{
    auto record = NewRecord();
    record->GetEditable()->SetReadOnly(true);
    WhenAsked(Path(QStringLiteral("readonly.sxf")));
    // The refusal comes as an exception and not as a false result, so getting past the call is the
    // failure here.
    try {
        SaveRecordFile(*record);
        FAIL() << "saved";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("This record cannot be saved."));
    }
    EXPECT_EQ(record->GetRecordReadOnly()->GetFileName(), Path(QStringLiteral("readonly.sxf")));
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("readonly.sxf"))));
}

namespace
{
class TFakeSaveRecord : public ISaveRecord
{
public:
    QStringList calls;
    bool SaveRecord(TSpirometryRecordContainer& record, IProcessUserMessage&, bool newRecord) override
    {
        // The flag is logged as 0 or 1, after the file name and a space.
        calls << QStringLiteral("%1 %2").arg(record.GetRecordReadOnly()->GetFileName()).arg(newRecord);
        return true;
    }
};
} // namespace

TEST_F(RecordFileSavingTest, SaveRecordWhereTheFlagsSay)
{
    TMessages messages;
    auto file = NewRecord();
    file->GetEditable()->SetFileName(Path(QStringLiteral("file.sxf")));
    // With neither database flag set, the record is written to its file. No such file exists yet,
    // so the answer No, which the fixture gives by default, does not get in the way.
    EXPECT_TRUE(SaveRecord(*file, messages, false));
    EXPECT_FALSE(file->GetRecordReadOnly()->GetNeedsSaving());
    EXPECT_EQ(file->GetRecordReadOnly()->GetUpdateCount(), 0);
    EXPECT_TRUE(QFileInfo::exists(Path(QStringLiteral("file.sxf"))));

    // Without the records-server client a record of the server is refused.
    {
        auto record = NewRecord();
        record->GetEditable()->SetFileName(Path(QStringLiteral("kept.sxf")));
        record->GetEditable()->GetDemographic()->SetInInternetDatabase(true);
        record->GetEditable()->SetNeedsSaving(true);
        messages.lines.clear();
        EXPECT_FALSE(SaveRecord(*record, messages, false));
        EXPECT_EQ(messages.lines,
                  QStringList{QStringLiteral(
                      "Cannot Save Record: This build of Serix can save records to files only.")});
        EXPECT_TRUE(record->GetRecordReadOnly()->GetNeedsSaving());
        // The record has a file name, yet a refused server record is not written to a file
        // instead.
        EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("kept.sxf"))));
    }

    // A record of the EPR goes to the EPR module's update in EPR mode; a failure keeps it needing saving.
    auto epr = std::make_shared<TFakeEPR>();
    // A null update marks the cases in which the module must not be reached, and the same field
    // decides below whether a call is expected. An update that returns false stops the save
    // silently, while an exception is reported with its text. Either way the record goes on
    // needing saving.
    const struct {
        const char* what;
        bool eprMode;
        bool registered;
        std::function<bool(TSpirometryRecordContainer&)> update;
        bool saved;
        QString message;
    } cases[] = {
        {"not in EPR mode", false, true, nullptr, false,
         "Cannot Save Record: This record needs to be saved to the EPR and the program is not in EPR mode"},
        {"saved", true, true, [](TSpirometryRecordContainer&) { return true; }, true, QString()},
        {"stopped by the user", true, true, [](TSpirometryRecordContainer&) { return false; }, false,
         QString()},
        {"refused", true, true,
         [](TSpirometryRecordContainer&) -> bool {
             throw Exception(QStringLiteral("Filename (a) does not match EPR (b)."));
         },
         false, "Cannot Save Record: Unexpected Error: Filename (a) does not match EPR (b)."},
        {"no module", true, false, nullptr, false,
         "Cannot Save Record: Unexpected Error: This build of Serix can save records to files only."},
    };
    for (const auto& c : cases) {
        ProgramOptions().SetUse(c.eprMode);
        // The pointer allows the module to be registered in some cases only. It is declared inside
        // the loop, so the registration ends with each round and "no module" really runs without
        // one.
        std::unique_ptr<TScopedService<IdmEPR>> module;
        if (c.registered)
            module = std::make_unique<TScopedService<IdmEPR>>(epr);
        epr->OnUpdateRecord = c.update;
        epr->Calls.clear();
        auto record = NewRecord();
        record->GetEditable()->GetDemographic()->SetInEPRDatabase(true);
        record->GetEditable()->SetNeedsSaving(true);
        messages.lines.clear();
        EXPECT_EQ(SaveRecord(*record, messages, false), c.saved) << c.what;
        EXPECT_EQ(messages.lines, c.message.isEmpty() ? QStringList() : QStringList{c.message}) << c.what;
        EXPECT_EQ(record->GetRecordReadOnly()->GetNeedsSaving(), !c.saved) << c.what;
        EXPECT_EQ(epr->Calls, c.update ? QStringList{"UpdateRecord"} : QStringList()) << c.what;
        EXPECT_EQ(record->GetRecordReadOnly()->GetUpdateCount(), 0) << c.what;
    }
    // The fixture does not restore this option, so the test switches it off itself.
    ProgramOptions().SetUse(false);

    // A failing write is reported and keeps the record needing saving.
    auto unwritable = NewRecord();
    // The folder does not exist and saving does not create it, so the file cannot be opened for
    // writing.
    unwritable->GetEditable()->SetFileName(Path(QStringLiteral("no folder/x.sxf")));
    messages.lines.clear();
    EXPECT_FALSE(SaveRecord(*unwritable, messages, false));
    EXPECT_EQ(messages.lines.size(), 1);
    EXPECT_TRUE(unwritable->GetRecordReadOnly()->GetNeedsSaving());

    auto client = std::make_shared<TFakeSaveRecord>();
    // Registered only now, because the case of a refused server record above needs the client to
    // be absent.
    TScopedService<ISaveRecord> slot(client);
    auto server = NewRecord();
    server->GetEditable()->GetDemographic()->SetInInternetDatabase(true);
    EXPECT_TRUE(SaveRecord(*server, messages, true));
    // The record reaches the client without a file name, as a server record is not asked for one,
    // and with newRecord passed on as 1.
    EXPECT_EQ(client->calls, QStringList{QStringLiteral(" 1")});
}
