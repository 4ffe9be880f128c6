/*
 * Loads patient files through Patients().LoadFiles and closes them again, using real files in a
 * temporary directory, fake device readers, a fake main form and canned answers instead of
 * dialogs. A test writes its files, calls Load, then compares the boolean result, the messages
 * kept in GetLastResults() and the records that landed in the controller's DstList. PatientsTest
 * serves the loading tests; PatientsClosingTest also makes Patients() the controller's record
 * closer, so that closing asks the save question and fills the recent files. Patients(), the
 * question presenter and the form cache outlive a test, so the fixture plugs itself in on
 * construction and must take itself out on destruction.
 */
#include "answering.h"
#include "fakedeviceservices.h"
#include "filecontrollertestsupport.h"
#include "modalwindows.h"

#include "Demographic.h"
#include "FileController.h"
#include "FormCaching.h"
#include "IntegerEdit.h"
#include "Patients.h"
#include "VornListBox.h"
#include "VornProgressBar.h"
#include "piko1file.h"
#include "uAutoFilenames.h"
#include "uYesNoCancelAll.h"
#include "uspirometryrecord.h"
#include "uusermessagestoreinmemory.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>

namespace
{
// Stands in for the main window: it logs the bracket calls in order and lends a real progress bar,
// so that a test can check both the calls and the state of the widgets.
class TFakeMainForm : public IPatientsMainForm
{
public:
    // Both widgets are children of window, which is declared before them: it exists when they are
    // created and deletes them in the end, so no destructor is needed here.
    TFakeMainForm() : bar(new TVornProgressBar(&window)), other(new QWidget(&window))
    {
        window.resize(400, 120);
    }

    TVornProgressBar* GetFreeProgressBar() override
    {
        // Counted even when no bar is given, so barsAsked tells how often a bar was asked for, not
        // how often one was lent.
        ++barsAsked;
        return giveBar ? bar : nullptr;
    }
    void AddRecentFile(const QString& fileName) override
    {
        // Names go to the front: adding c and then a leaves {a, c}, which lets a test read the
        // order of closing backwards. A name added twice stays in twice.
        if (!fileName.isEmpty())
            recent.prepend(fileName);
    }
    void BeginBusy() override { calls << QStringLiteral("BeginBusy"); }
    void EndBusy() override { calls << QStringLiteral("EndBusy"); }
    void BeginRecordsHeld() override { calls << QStringLiteral("BeginRecordsHeld"); }
    void EndRecordsHeld() override { calls << QStringLiteral("EndRecordsHeld"); }

    QWidget window;
    TVornProgressBar* bar;
    QWidget* other; // disabled while the bar runs
    bool giveBar = true;
    int barsAsked = 0;
    QStringList recent; // the front first
    QStringList calls;
};

// A store's messages, "[error]" when it remembers "error", then each child's lines after its title.
QStringList Lines(const IStoreUserMessages& store)
{
    QStringList lines;
    for (const auto& message : store.GetMessages())
        lines << message->GetText();
    // ContainsText answers for this store alone, not for its children: in
    // SeveralFilesWithTheProgressBar the marker shows up under the missing file and not at the top
    // level.
    if (store.ContainsText(QStringLiteral("error")))
        lines << QStringLiteral("[error]");
    for (int i = 0; i < store.GetChildCount(); ++i) {
        const IStoreUserMessagesPtr child = store.GetStoreChild(i);
        // Each level of the recursion puts one title in front, so a grandchild's text would read
        // "child: grandchild: text".
        for (const QString& line : Lines(*child))
            lines << child->GetTitle() + QStringLiteral(": ") + line;
    }
    return lines;
}

// A load that stores this message returns false even when the record opens, yet leaves no
// "[error]" line, as DayFilesReadTheirRecordFile expects.
const QString OldFormat = TPatientsTexts::OldFormat();
// Spelled out here instead of being fetched from the program's texts, so a change of the wording
// makes the tests fail.
const QString InDatabase =
    QStringLiteral("This file is in the Serix Database and is not to be modified externally.");

// Older record files of one patient.
QStringList OlderFileLines(const QString& patientID)
{
    // The patient ID at %1 is the only part that differs between callers, which is how a test
    // tells after loading which of two such files was read.
    return {QStringLiteral("01/03/2008 14/03/2008 %1        450 0 Jane Mary Doe").arg(patientID),
            QStringLiteral("03 03 2008 06 00 00  1"), QStringLiteral("03 03 2008 07 15 00  5 450"),
            QStringLiteral("03 03 2008 22 00 00  2")};
}

class PatientsTest : public ::testing::Test
{
protected:
    PatientsTest()
    {
        // Patients() keeps this pointer beyond the test, so the destructor has to take it back
        // before mainForm goes.
        Patients().SetMainForm(&mainForm);
        // The setter returns the presenter it replaces, which is kept to be put back later. The
        // lambda captures this and must not stay installed longer than the fixture lives.
        FPrevious = SetYesNoCancelAllPresenter([this](const TYesNoCancelAllQuestion& question) {
            questions << question.Text;
            // Answers are used up from the front, one per question. Falling back to Cancel keeps a
            // record open, so a question a test did not foresee shows up in the list of open files
            // as well as in questions.
            return answers.isEmpty() ? ycaCancel : answers.takeFirst();
        });
    }
    ~PatientsTest() override
    {
        // The body runs before any member is destroyed, so everything the shared objects point to
        // is still alive while they let go of it. The closer goes first: a record closed by the
        // controller after this no longer reaches Patients(), which is about to lose its main
        // form.
        controller.SetRecordCloser(nullptr);
        Patients().SetMainForm(nullptr);
        SetYesNoCancelAllPresenter(std::move(FPrevious));
        // The cache outlives the fixture, so forms made in one test would otherwise still be there
        // in the next.
        FormCache().Clear();
    }

    QString Path(const QString& name) const { return dir.filePath(name); }
    QString Write(const QString& name, const QStringList& lines)
    {
        QFile file(Path(name));
        // QFile does not create folders, so a name with a subfolder needs that folder beforehand.
        // A failure here is recorded but does not stop the test.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The last line gets no line end unless the caller adds an empty string after it, as
        // Piko1ExportsBecomeNewRecords does. Characters outside Latin-1 would be lost in the
        // conversion.
        file.write(lines.join(QStringLiteral("\r\n")).toLatin1());
        return Path(name);
    }
    QString WriteRecord(const QString& name, TRecordSpec spec)
    {
        // The spec is taken by value because its file name is filled in here; a name set by the
        // caller is overwritten. The record built from it serves only to make the file and is gone
        // on return, so tests get their own through Load.
        spec.fileName = Path(name);
        auto record = MakeRecord(spec);
        record->GetSaveable()->SaveToFile();
        return spec.fileName;
    }
    bool Load(const QStringList& files, int options = 0, const QList<qint32>* ids = nullptr)
    {
        // The null is the results tree, which only SeveralFilesWithTheProgressBar passes, by
        // calling LoadFiles itself. The options are lo... flags joined with |, 0 for none, and ids
        // carries the EPR record ids to give to the records.
        return Patients().LoadFiles(files, nullptr, ids, options, *controller.DstList);
    }
    // These are the results of the latest load, so they have to be read before the next one.
    QStringList Messages() const { return Lines(*Patients().GetLastResults()); }
    int Open() const { return controller.DstList->count(); }
    TSpirometryRecordContainer* Loaded(int index) const { return RecordOfEntry(*controller.DstList, index); }
    const TSpirometryRecordReadOnly& LoadedRecord(int index) const
    {
        // Nothing is checked on the way, so index has to be below Open().
        return *Loaded(index)->GetRecordReadOnly();
    }

    // Records a fake reader hands out: one per patient id, "db" ones held by the records database.
    static std::function<void(TStringList&)> Records(const QStringList& patientIDs)
    {
        // The list is captured by value, so the function stays good after the caller's list is
        // gone. It can serve several loads, since each call makes new records.
        return [patientIDs](TStringList& records) {
            for (const QString& id : patientIDs) {
                auto record = MakeRecord({.patientID = id, .fullName = QStringLiteral("Patient ") + id});
                // The file controller refuses a record on this flag unless it is loaded with
                // loAdmitWhenInDatabase, so an id such as "db2" picks a refusal and "p1" an
                // admission.
                record->GetEditable()->GetDemographic()->SetInRecordsDatabase(id.startsWith(u"db"));
                // RecordsKeepTheirFlagsThroughTheLoadingOptions relies on this: a record that
                // needs saving when the reader hands it over must still need it after loading.
                record->GetEditable()->SetNeedsSaving(true);
                // AddObject takes a plain pointer, so ownership is passed on by hand. Releasing
                // after the add means that the smart pointer still owns the record if building the
                // title or adding it throws.
                records.AddObject(record->GetRecordReadOnly()->GetTitleWithDates(), record.get());
                record.release();
            }
        };
    }

    QTemporaryDir dir;
    // Yes is needed by SeveralFilesWithTheProgressBar, where the progress bar asks for a
    // confirmation before it cancels.
    TAnsweringBoxes boxes{IDYES};
    TFakeMainForm mainForm;
    TFileController controller;
    QList<int> answers; // raw answers of the questions, Cancel when none is left
    QStringList questions;

private:
    TYesNoCancelAllPresenter FPrevious;
};

} // namespace

// A single file gets no results of its own level: the store is titled with the file name and has
// no children, and no progress bar is asked for.
TEST_F(PatientsTest, OneFileLoadsAsLoadFileDoes)
{
    // The mixed case shows that the extension is matched without regard to case.
    const QString name = WriteRecord(QStringLiteral("one.sXf"), {.patientID = QStringLiteral("P1")});
    EXPECT_TRUE(Load({name}));
    EXPECT_EQ(Patients().GetLastResults()->GetTitle(), name);
    EXPECT_EQ(Patients().GetLastResults()->GetChildCount(), 0);
    EXPECT_EQ(mainForm.barsAsked, 0);
    ASSERT_EQ(Open(), 1);
    EXPECT_EQ(LoadedRecord(0).GetFileName(), name);
    EXPECT_FALSE(LoadedRecord(0).GetNeedsSaving());
    EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(PatientsTest, FilesTheLoaderCannotRead)
{
    // The content is readable, but only the last extension counts, so ".bak" makes the type
    // unknown.
    Write(QStringLiteral("old.sdf.bak"), OlderFileLines(QStringLiteral("H123456")));
    Write(QStringLiteral("broken.SXF"), {QStringLiteral("<serialspirometryrecords>")});
    // These files do exist, which shows that they are refused for their type. Of the names in the
    // cases below, only missing.SXF is not written, and it gets the other message.
    for (const char* name : {"a.WK1", "a.DB", "a.MDB", "Sessions.csv", "a.txt", "noextension"})
        Write(QString::fromLatin1(name), {QStringLiteral("x")});
    const QString unknown = TPatientsTexts::UnknownType();
    struct Case {
        const char* name;
        QString message;
    };
    // Without the readers of the databases and exports, their files are of no known type.
    const Case cases[] = {
        {"old.sdf.bak", unknown},  {"a.WK1", unknown},
        {"a.DB", unknown},         {"a.MDB", unknown},
        {"Sessions.csv", unknown}, {"a.txt", unknown},
        {"noextension", unknown},  {"missing.SXF", TPatientsTexts::FileMissing()},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(Load({Path(QString::fromLatin1(c.name))})) << c.name;
        EXPECT_EQ(Messages(), (QStringList{c.message, QStringLiteral("[error]")})) << c.name;
    }
    // An older record file that cannot be read ends with what it raised.
    QStringList early = OlderFileLines(QStringLiteral("H123456"));
    // The reading of 1850 is what spoils the file: the same lines without it are read in
    // DayFilesReadTheirRecordFile.
    early << QStringLiteral("03 03 1850 06 00 00  1");
    EXPECT_FALSE(Load({Write(QStringLiteral("early.SDF"), early)}));
    QStringList messages = Messages();
    // The old-format message was stored before the reading failed, so it comes ahead of the error,
    // and Lines adds its marker after both.
    ASSERT_EQ(messages.size(), 3);
    EXPECT_EQ(messages[0], OldFormat);
    // Only the start is compared, as the text of the raised error follows it.
    EXPECT_TRUE(messages[1].startsWith(TPatientsTexts::Unexpected())) << messages[1].toStdString();
    EXPECT_EQ(messages[2], QStringLiteral("[error]"));

    // This file holds a start tag that is never closed. The failure is reported with the message
    // for SXF files, not as an unexpected error.
    EXPECT_FALSE(Load({Path(QStringLiteral("broken.SXF"))}));
    messages = Messages();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[0].startsWith(TPatientsTexts::SXFFailed())) << messages[0].toStdString();
    EXPECT_EQ(messages[1], QStringLiteral("[error]"));
    // Checked once for all the files above, since nothing was closed in between: none of them left
    // a record behind.
    EXPECT_EQ(Open(), 0);
}

TEST_F(PatientsTest, AnOpenFileIsRefusedEvenWhenChanged)
{
    const QString name = WriteRecord(QStringLiteral("open.SXF"), {.patientID = QStringLiteral("P1")});
    ASSERT_TRUE(Load({name}));
    // The added event makes the open record differ from its file. Loading the file again must not
    // replace that change or put a second copy beside it.
    Loaded(0)->GetRecord()->AddEvent(etWakeUp, EncodeDate(2024, 1, 5) + EncodeTime(7, 0, 0, 0));
    ASSERT_TRUE(LoadedRecord(0).GetNeedsSaving());
    EXPECT_FALSE(Load({name}));
    EXPECT_EQ(Messages(), (QStringList{TPatientsTexts::AlreadyOpen(), QStringLiteral("[error]")}));
    EXPECT_EQ(Open(), 1);
}

// A .DIF file leads to the record file of the same base name: d.sdf when it exists, otherwise
// d.SD1. The steps depend on their order, as each removes a file the one before it used, until
// neither is left. A read that opens the record still returns false, with the old-format message.
TEST_F(PatientsTest, DayFilesReadTheirRecordFile)
{
    Write(QStringLiteral("d.DIF"), {QStringLiteral("no special section")});
    // The two files hold different patient IDs, so the ID of the loaded record shows which of them
    // was read.
    const QString sdf = Write(QStringLiteral("d.sdf"), OlderFileLines(QStringLiteral("H111111")));
    const QString sd1 = Write(QStringLiteral("d.SD1"), OlderFileLines(QStringLiteral("H222222")));

    struct Case {
        QString remove;
        QString patient;
        QString fileName;
    };
    const Case cases[] = {{QString(), QStringLiteral("H111111"), sdf}, {sdf, QStringLiteral("H222222"), sd1}};
    for (const Case& c : cases) {
        // The first case removes nothing and finds d.sdf; the second removes it, and the same call
        // falls back to d.SD1.
        if (!c.remove.isEmpty())
            QFile::remove(c.remove);
        EXPECT_FALSE(Load({Path(QStringLiteral("d.DIF"))})) << c.patient.toStdString();
        EXPECT_EQ(Messages(), QStringList{OldFormat});
        ASSERT_EQ(Open(), 1);
        EXPECT_EQ(LoadedRecord(0).GetDemographic()->GetPatientID(), c.patient);
        // Named after the file read, which exists.
        EXPECT_EQ(LoadedRecord(0).GetFileName(), c.fileName);
        EXPECT_FALSE(LoadedRecord(0).GetFileNameChanged());
        EXPECT_FALSE(LoadedRecord(0).GetNeedsSaving());
        // Each case expects exactly one open record, so the one before has to go.
        controller.CloseAll();
    }
    QFile::remove(sd1);
    EXPECT_FALSE(Load({Path(QStringLiteral("d.DIF"))}));
    EXPECT_EQ(Messages(), (QStringList{TPatientsTexts::NoMainFileForDIF(), QStringLiteral("[error]")}));
}

TEST_F(PatientsTest, PatientsOfADatabaseTheFileControllerRefuses)
{
    auto niosh = std::make_shared<TFakeNIOSH>();
    // The reader is registered for as long as slot lives, which is what makes .MDB a known type in
    // this test.
    TScopedService<IdmNIOSH> slot(niosh);
    const QString name = Write(QStringLiteral("patients.MDB"), {QStringLiteral("x")});
    struct Case {
        QStringList patients;
        bool result;
        QStringList messages;
        int open;
    };
    // Each refused patient leaves one message and a summary may follow. Of {p1, db2, db3} one
    // opens, giving two refusals and SomeOpened(1, 3). When none of several opens, the summary is
    // NothingConverted, which brings the error marker. A single refused patient gets no summary,
    // and a load without refusals is the only one here that returns true.
    const Case cases[] = {
        {{"p1", "db2", "db3"}, false, {InDatabase, InDatabase, TPatientsTexts::SomeOpened(1, 3)}, 1},
        {{"db1", "db2", "db3"},
         false,
         {InDatabase, InDatabase, InDatabase, TPatientsTexts::NothingConverted(), "[error]"},
         0},
        {{"db1"}, false, {InDatabase}, 0},
        {{"p1", "p2"}, true, {}, 2},
    };
    for (const Case& c : cases) {
        niosh->Fill = Records(c.patients);
        EXPECT_EQ(Load({name}), c.result) << c.patients.join(u' ').toStdString();
        EXPECT_EQ(Messages(), c.messages) << c.patients.join(u' ').toStdString();
        EXPECT_EQ(Open(), c.open) << c.patients.join(u' ').toStdString();
        controller.CloseAll();
    }
    // The cases compare with the result of this same function and would pass with any wording, so
    // the wording is checked on its own.
    EXPECT_EQ(TPatientsTexts::SomeOpened(1, 3),
              QStringLiteral("Only 1 out of 3 patients opened from this file."));
}

TEST_F(PatientsTest, RecordsKeepTheirFlagsThroughTheLoadingOptions)
{
    const QString name = WriteRecord(QStringLiteral("flags.SXF"), {.patientID = QStringLiteral("P1")});
    const QList<qint32> ids{77};
    EXPECT_TRUE(Load({name}, loReadOnly | loAdmitWhenInDatabase | loNotInRecentFiles, &ids));
    ASSERT_EQ(Open(), 1);
    const TSpirometryRecordReadOnly& record = LoadedRecord(0);
    EXPECT_EQ(record.GetDemographic()->GetEPRRecordID(), 77);
    EXPECT_FALSE(record.GetNeedsSaving());
    // Although loReadOnly was passed, the record keeps the flag it had in its file.
    EXPECT_FALSE(record.GetIsReadOnly());
    // This option does reach the record. Closing then leaves its names out of the recent files, as
    // RecentFilesGetWhatWasReadAndTheDeviceDatabase shows.
    EXPECT_FALSE(record.GetAddToRecentFiles());
    controller.CloseAll();

    // What a reader made read only, or needing saving, stays so; a record of the records database is
    // admitted when the options say so.
    auto niosh = std::make_shared<TFakeNIOSH>();
    TScopedService<IdmNIOSH> slot(niosh);
    niosh->Fill = [base = Records({QStringLiteral("db1")})](TStringList& records) {
        base(records);
        // Set after base has added the record, which is the only one and so has index 0.
        TPatients::GetRecordContainer(records, 0)->GetEditable()->SetReadOnly(true);
    };
    // Without this option "db1" would be refused, and no record would be there to look at.
    EXPECT_TRUE(Load({Write(QStringLiteral("read only.MDB"), {QStringLiteral("x")})}, loAdmitWhenInDatabase));
    ASSERT_EQ(Open(), 1);
    EXPECT_TRUE(LoadedRecord(0).GetIsReadOnly());
    EXPECT_TRUE(LoadedRecord(0).GetData()->FNeedsSaving);
    // No ids were passed this time, and -1 is what a record then has.
    EXPECT_EQ(LoadedRecord(0).GetDemographic()->GetEPRRecordID(), -1);
    EXPECT_TRUE(LoadedRecord(0).GetAddToRecentFiles());
}

// Version 2 is asked first whether it can open the file, and version 1 only when it cannot. The
// reader that accepts fills the naming dialog with its folder and prefix, gets the user's values
// back through SetRecordNaming, and only then imports.
TEST_F(PatientsTest, CorvaneDatabasesOfEitherVersion)
{
    auto v2 = std::make_shared<TFakeCorvaneDB>();
    auto v1 = std::make_shared<TFakeCorvaneDB>();
    // Version 1 gets values of its own, so what the dialog shows tells which reader filled it.
    v1->Folder = QStringLiteral("/corvane/v1/");
    v1->Prefix = QStringLiteral("V");
    TScopedService<IdmCorvaneDBv2> slot2(v2);
    TScopedService<IdmCorvaneDB> slot1(v1);
    const QString name = Write(QStringLiteral("corvane.DB"), {QStringLiteral("x")});
    v1->Fill = v2->Fill = Records({QStringLiteral("c1")});

    struct Case {
        const char* name;
        bool v2Opens, v1Opens, confirm;
        QStringList v2Calls, v1Calls;
        QStringList messages;
        int open;
    };
    const QString canOpen = "CanOpen " + name, import = "Import " + name;
    // In "version 1" the first reader logs CanOpen alone, while the second logs CanOpen, the
    // naming typed into the dialog (/chosen/, B, 7) and Import. Cancelling stops before the naming
    // is set and leaves no message, whereas a file neither reader can open is reported as an
    // error.
    const Case cases[] = {
        {"version 2", true, true, true, {canOpen, "SetRecordNaming /chosen/ B 7", import}, {}, {}, 1},
        {"version 1", false, true, true, {canOpen}, {canOpen, "SetRecordNaming /chosen/ B 7", import}, {}, 1},
        {"cancelled", true, true, false, {canOpen}, {}, {}, 0},
        {"neither", false, false, true, {canOpen}, {canOpen}, {TPatientsTexts::NotCorvane(), "[error]"}, 0},
    };
    for (const Case& c : cases) {
        v2->Calls.clear();
        v1->Calls.clear();
        v2->CanOpen = c.v2Opens;
        v1->CanOpen = c.v1Opens;
        QStringList shown;
        // When no reader accepts the file no dialog comes up, so there is nothing to answer.
        if (c.v2Opens || c.v1Opens)
            WhenOpen<TAutoFilenames>([&, c](TAutoFilenames* form) {
                // What the dialog offers is noted before the lines below overwrite it.
                shown << form->LblDescription->text() << form->EdtDirectory->text()
                      << form->EdtPrefix->text();
                form->EdtDirectory->setText(QStringLiteral("/chosen/"));
                form->EdtPrefix->setText(QStringLiteral("B"));
                form->EdtFirstNumber->SetIntegerValue(7);
                c.confirm ? form->accept() : form->reject();
            });
        Load({name});
        EXPECT_EQ(v2->Calls, c.v2Calls) << c.name;
        EXPECT_EQ(v1->Calls, c.v1Calls) << c.name;
        EXPECT_EQ(Messages(), c.messages) << c.name;
        EXPECT_EQ(Open(), c.open) << c.name;
        if (c.v2Opens || c.v1Opens) {
            const TFakeCorvaneDB& used = c.v2Opens ? *v2 : *v1;
            EXPECT_EQ(shown, (QStringList{TPatientsTexts::CorvaneFileNames(), used.Folder, used.Prefix}))
                << c.name;
        }
        controller.CloseAll();
    }
    EXPECT_TRUE(TPatientsTexts::CorvaneFileNames().contains(QStringLiteral("it is neccesary to assign")));

    // A reader that gives each patient a processor of its own hears of that patient there.
    v2->CanOpen = true;
    // Messages now come under the title of the patient they concern. Both the refusal and the
    // summary are expected under "db2", the second patient.
    v2->ChildPerRecord = true;
    v2->Fill = Records({QStringLiteral("c1"), QStringLiteral("db2")});
    WhenOpen<TAutoFilenames>([](TAutoFilenames* form) { form->accept(); });
    EXPECT_FALSE(Load({name}));
    // Built with the same id and name as in Records, or the titles would differ. The record is a
    // temporary that lasts until the end of this statement, by which time the title has been
    // stored.
    const QString title =
        MakeRecord({.patientID = QStringLiteral("db2"), .fullName = QStringLiteral("Patient db2")})
            ->GetRecordReadOnly()
            ->GetTitleWithDates();
    EXPECT_EQ(Messages(),
              (QStringList{title + ": " + InDatabase, title + ": " + TPatientsTexts::SomeOpened(1, 2)}));
    EXPECT_EQ(Open(), 1);
}

// The spreadsheet program is started, kept hidden and told to quit around the reader's work.
// Program and reader keep separate logs, so the order between the two is not compared.
TEST_F(PatientsTest, SpreadsheetExportsThroughTheSpreadsheetProgram)
{
    auto reader = std::make_shared<TFakeMicroMedical>();
    auto programs = std::make_shared<TFakeSpreadsheetPrograms>();
    TScopedService<IMicroMedical> slot(reader);
    TScopedService<ISpreadsheetPrograms> programSlot(programs);
    reader->Fill = Records({QStringLiteral("m1")});
    const QString name = Write(QStringLiteral("micro.WK1"), {QStringLiteral("x")});

    EXPECT_TRUE(Load({name}));
    EXPECT_EQ(programs->Log, (QStringList{"Start", "SetVisible 0", "Quit"}));
    EXPECT_EQ(reader->Calls, QStringList{"MicroMedical " + name + " visible 0"});
    EXPECT_EQ(Open(), 1);
    controller.CloseAll();

    programs->Log.clear();
    // With a failing start the program is still told to quit, and the reader is not called: its
    // log keeps the one entry of the first load.
    programs->FailStart = true;
    EXPECT_FALSE(Load({name}));
    EXPECT_EQ(Messages(), (QStringList{TPatientsTexts::NoExcel(), "[error]"}));
    EXPECT_EQ(programs->Log, (QStringList{"Start", "Quit"}));
    EXPECT_EQ(reader->Calls.size(), 1);
}

// Both readers serve .MDB files. A failure of the NIOSH reader passes the file on to the Spida 5
// reader, and only when that fails too does the load fail.
TEST_F(PatientsTest, AccessDatabasesTrySpida5AfterNIOSH)
{
    auto niosh = std::make_shared<TFakeNIOSH>();
    auto spida5 = std::make_shared<TFakeSpida5>();
    TScopedService<IdmNIOSH> slot(niosh);
    TScopedService<IdmSpida5> slot5(spida5);
    const QString name = Write(QStringLiteral("access.MDB"), {QStringLiteral("x")});
    // This stays set for the second load, so both readers fail there.
    niosh->Failure = QStringLiteral("not a NIOSH database");
    spida5->Fill = Records({QStringLiteral("s1"), QStringLiteral("s2")});
    EXPECT_TRUE(Load({name}));
    EXPECT_EQ(Open(), 2);
    EXPECT_EQ(spida5->Calls, QStringList{"Spida5 " + name});
    controller.CloseAll();

    spida5->Failure = QStringLiteral("not a Spida 5 database");
    EXPECT_FALSE(Load({name}));
    // The readers' own errors are not shown.
    EXPECT_EQ(Messages(), (QStringList{TPatientsTexts::CannotConvert(), "[error]"}));
    EXPECT_EQ(Open(), 0);
}

// Either file of a pair leads to both. The given name keeps its spelling and the other is derived
// from it without regard to case: ward_DEMOGRAPHIC.csv gives ward_Sessions.csv as its partner. A
// .csv name with neither word in it does not reach the reader.
TEST_F(PatientsTest, MiniWrightDigitalFilesComeInPairs)
{
    auto reader = std::make_shared<TFakeMiniWrightDigital>();
    TScopedService<IfMiniWrightDigital> slot(reader);
    reader->Fill = Records({QStringLiteral("w1")});
    // Write cannot create this folder, and the case with the name in its folder part needs it.
    QDir(dir.path()).mkdir(QStringLiteral("Sessions.csv export"));
    struct Case {
        const char* name;
        const char* demographic; // empty: refused
        const char* sessions;
    };
    const Case cases[] = {
        {"Sessions.csv", "Demographic.csv", "Sessions.csv"},
        {"ward_sessions.CSV", "ward_Demographic.csv", "ward_sessions.CSV"},
        {"ward_DEMOGRAPHIC.csv", "ward_DEMOGRAPHIC.csv", "ward_Sessions.csv"},
        // Every occurrence of the name is replaced, as the pair's names are made.
        {"Sessions.csv export/Sessions.csv", "Demographic.csv export/Demographic.csv",
         "Sessions.csv export/Sessions.csv"},
        {"readings.csv", "", ""},
    };
    for (const Case& c : cases) {
        reader->Calls.clear();
        // Only the named file is written. The partner's name is passed to the reader without that
        // file being on disk.
        Load({Write(QString::fromLatin1(c.name), {QStringLiteral("x")})});
        if (*c.demographic) {
            EXPECT_EQ(reader->Calls, QStringList{"MiniWright " + Path(QString::fromLatin1(c.demographic)) +
                                                 " " + Path(QString::fromLatin1(c.sessions))})
                << c.name;
            EXPECT_TRUE(Messages().isEmpty()) << c.name;
            EXPECT_EQ(Open(), 1);
        } else {
            EXPECT_TRUE(reader->Calls.isEmpty()) << c.name;
            EXPECT_EQ(Messages(), (QStringList{TPatientsTexts::CannotConvert(), "[error]"})) << c.name;
        }
        controller.CloseAll();
    }
}

// Unlike the databases, this type needs no registered reader.
TEST_F(PatientsTest, Piko1ExportsBecomeNewRecords)
{
    const QString name =
        Write(QStringLiteral("meter.pk1"), {QStringLiteral("Date/Time,PEF,FEV1,"),
                                            QStringLiteral("01/02/2010 08:30,450,3.25,"), QString()});
    EXPECT_TRUE(Load({name}));
    ASSERT_EQ(Open(), 1);
    const TSpirometryRecordReadOnly& record = LoadedRecord(0);
    // The record does not take over the name of the export, so saving it cannot write over the
    // meter's file.
    EXPECT_EQ(record.GetFileName(), QString());
    EXPECT_EQ(record.GetDemographic()->GetMeterType(), mtFerrarisPiko1);
    EXPECT_EQ(MeterTypeToString(record.GetDemographic()->GetMeterType()), QStringLiteral("Ferraris Piko-1"));
    // Neither the column line nor the empty line at the end counts as a reading.
    EXPECT_EQ(record.GetTimeline()->GetReadingCount(), 1);
    // The day comes first: 01/02/2010 is 1 February. Read with the month first it would be 2
    // January, and the comparison would fail.
    EXPECT_EQ(record.GetTimeline()->GetFirstDateTime(), EncodeDate(2010, 2, 1) + EncodeTime(8, 30, 0, 0));
    controller.CloseAll();

    // The title pushes the column names down to the second line, which is enough for them to count
    // as missing.
    Write(QStringLiteral("title.PK1"), {QStringLiteral("Piko-1"), QStringLiteral("Date/Time,PEF,FEV1,"),
                                        QStringLiteral("01/02/2010 08:30,450,3.25,")});
    EXPECT_FALSE(Load({Path(QStringLiteral("title.PK1"))}));
    EXPECT_EQ(Messages(), (QStringList{TPiko1Texts::MissingColumns(), "[error]"}));
    // The record is admitted all the same, empty.
    EXPECT_EQ(Open(), 1);
}

TEST_F(PatientsTest, ARaisingReaderIsAnUnexpectedError)
{
    auto reader = std::make_shared<TFakeMiniWrightDigital>();
    TScopedService<IfMiniWrightDigital> slot(reader);
    // The loader catches what the reader raises and shows its text, whereas the errors of the .MDB
    // readers are replaced by a general message.
    reader->Failure = QStringLiteral("the pair does not match");
    EXPECT_FALSE(Load({Write(QStringLiteral("Sessions.csv"), {QStringLiteral("x")})}));
    EXPECT_EQ(Messages(), (QStringList{"Unexpected Error: the pair does not match", "[error]"}));
    EXPECT_EQ(Open(), 0);
}

TEST_F(PatientsTest, SeveralFilesWithTheProgressBar)
{
    const QString a = WriteRecord(QStringLiteral("a.SXF"), {.patientID = QStringLiteral("A")});
    const QString b = WriteRecord(QStringLiteral("b.SXF"), {.patientID = QStringLiteral("B")});
    const QString missing = Path(QStringLiteral("missing.SXF"));
    QTreeWidget tree;
    // Left over from an earlier load. The single top-level item found afterwards shows that the
    // tree is emptied first.
    tree.addTopLevelItem(new QTreeWidgetItem(QStringList{QStringLiteral("an earlier load")}));
    EXPECT_FALSE(Patients().LoadFiles({a, missing, b}, &tree, nullptr, 0, *controller.DstList));
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    QTreeWidgetItem* top = tree.topLevelItem(0);
    EXPECT_EQ(top->text(0), TPatientsTexts::ResultsOfLoading());
    // Three files give four children, because a count of the errors comes first. The missing file
    // is the second one and therefore child 2. The message store has no such extra entry and holds
    // three children.
    ASSERT_EQ(top->childCount(), 4);
    EXPECT_EQ(top->child(0)->text(0), QStringLiteral("error: 1"));
    EXPECT_EQ(top->child(2)->text(0), missing);
    EXPECT_EQ(top->child(2)->child(0)->text(0), TPatientsTexts::FileMissing());
    const IStoreUserMessages& store = *Patients().GetLastResults();
    EXPECT_EQ(store.GetTitle(), TPatientsTexts::ResultsOfLoading());
    ASSERT_EQ(store.GetChildCount(), 3);
    EXPECT_EQ(store.GetStoreChild(0)->GetTitle(), a);
    EXPECT_EQ(Messages(),
              (QStringList{missing + ": " + TPatientsTexts::FileMissing(), missing + ": [error]"}));
    EXPECT_EQ(Open(), 2);
    EXPECT_EQ(mainForm.barsAsked, 1);
    EXPECT_EQ(mainForm.bar->PbWait->maximum(), 3);
    // The missing file moves the bar on just as the loaded ones do.
    EXPECT_EQ(mainForm.bar->PbWait->value(), 3);
    EXPECT_FALSE(mainForm.bar->isVisible());
    EXPECT_TRUE(mainForm.other->isEnabled());
    controller.CloseAll();

    // Cancel takes effect between files; the window is disabled while they load.
    mainForm.window.show();
    bool disabled = false;
    // The timer is only queued here. It fires once the load handles events, when the window is
    // already disabled, and a has been read by the time the cancel takes effect. The captured
    // variables are still alive then, because Load runs within their scope.
    QTimer::singleShot(0, [&] {
        disabled = !mainForm.other->isEnabled();
        mainForm.bar->CancelClick();
    });
    // Cancelling does not count as a failure: the load returns true, with a open and b left out.
    EXPECT_TRUE(Load({a, b}));
    EXPECT_TRUE(disabled);
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Are you sure you wish to cancel the operation")});
    EXPECT_EQ(Open(), 1);
    EXPECT_EQ(LoadedRecord(0).GetFileName(), a);
    EXPECT_TRUE(mainForm.other->isEnabled());

    // Without a free bar the files load all the same.
    controller.CloseAll();
    mainForm.giveBar = false;
    EXPECT_TRUE(Load({a, b}));
    EXPECT_EQ(Open(), 2);
}

// ---------------------------------------------------------------------------------------------------
// Closing

namespace
{
class PatientsClosingTest : public PatientsTest
{
protected:
    // Without a closer, as in the loading tests, the controller drops records that need saving
    // without a question. With Patients() as the closer each of them goes through the save
    // question.
    PatientsClosingTest() { controller.SetRecordCloser(&Patients()); }

    // A record loaded from its file, changed when asked.
    TSpirometryRecordContainer* OpenRecord(const QString& name, bool change)
    {
        // The name serves as file name, patient ID and full name, so the records of one test are
        // easy to tell apart.
        const QString path = WriteRecord(name, {.patientID = name, .fullName = name});
        EXPECT_TRUE(Load({path}));
        TSpirometryRecordContainer* record = nullptr;
        // The record is looked up by its path because others may be open already. The result is
        // null when the file did not load.
        for (int i = 0; i < controller.DstList->count(); ++i)
            if (LoadedRecord(i).GetFileName() == path)
                record = Loaded(i);
        // The event makes the record need saving, which is what makes closing ask, and makes a
        // saved file differ from the one written above.
        if (record && change)
            record->GetRecord()->AddEvent(etWakeUp, EncodeDate(2024, 1, 5) + EncodeTime(7, 0, 0, 0));
        return record;
    }
    QStringList OpenFiles() const
    {
        QStringList names;
        for (int i = 0; i < controller.DstList->count(); ++i)
            names << QFileInfo(LoadedRecord(i).GetFileName()).fileName();
        return names;
    }
    static QString Question(const QString& name)
    {
        // Callers pass the whole path, since the question names the file together with its folder.
        return name + QStringLiteral(" has changed\r\rDo you wish to save it?");
    }
    static QByteArray Bytes(const QString& path)
    {
        QFile file(path);
        // A file that cannot be opened gives the same result as an empty one.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};
} // namespace

TEST_F(PatientsClosingTest, CancelKeepsARecordAndTheOthersClose)
{
    OpenRecord(QStringLiteral("a.SXF"), false);
    TSpirometryRecordContainer* b = OpenRecord(QStringLiteral("b.SXF"), true);
    OpenRecord(QStringLiteral("c.SXF"), false);
    // Cancel holds for b alone, so the closing goes on with the remaining records; ycaCancelToAll
    // would keep them too.
    answers = {ycaCancel};
    Patients().CloseAll(*controller.DstList);
    EXPECT_EQ(questions, QStringList{Question(Path(QStringLiteral("b.SXF")))});
    EXPECT_EQ(OpenFiles(), QStringList{QStringLiteral("b.SXF")});
    EXPECT_TRUE(b->GetRecordReadOnly()->GetNeedsSaving());
    // Only closed records are added. The list has a in front of c although c is later in the list
    // box, because closing runs from the last record to the first.
    EXPECT_EQ(mainForm.recent, (QStringList{Path(QStringLiteral("a.SXF")), Path(QStringLiteral("c.SXF"))}));
}

TEST_F(PatientsClosingTest, AnswersToTheSaveQuestion)
{
    struct Case {
        const char* name;
        QList<int> answers;
        QStringList left;
        bool saved;
    };
    // The number of answers is also the number of questions expected: a plain Yes or No is asked
    // for x and for y, while one answer for all settles both.
    const Case cases[] = {
        {"no", {ycaNo, ycaNo}, {}, false},
        {"yes", {ycaYes, ycaYes}, {}, true},
        {"no to all", {ycaNoToAll}, {}, false},
        {"cancel to all", {ycaCancelToAll}, {"x.SXF", "y.SXF"}, false},
    };
    for (const Case& c : cases) {
        ASSERT_NE(OpenRecord(QStringLiteral("x.SXF"), true), nullptr);
        OpenRecord(QStringLiteral("y.SXF"), true);
        // Taken while the change is only in memory, so the bytes differ later only if the record
        // was saved.
        const QByteArray before = Bytes(Path(QStringLiteral("x.SXF")));
        questions.clear();
        mainForm.calls.clear();
        answers = c.answers;
        Patients().CloseAll(*controller.DstList);
        EXPECT_EQ(OpenFiles(), c.left) << c.name;
        EXPECT_EQ(questions.size(), c.answers.size()) << c.name;
        EXPECT_EQ(Bytes(Path(QStringLiteral("x.SXF"))) != before, c.saved) << c.name;
        // One pair for each saved record, ended before the next begins, and none when nothing is
        // written.
        const QStringList busy{"BeginBusy", "EndBusy", "BeginBusy", "EndBusy"};
        EXPECT_EQ(mainForm.calls, c.saved ? busy : QStringList()) << c.name;
        // "cancel to all" leaves both records open. They are dropped without a question, so that
        // the same two names could be loaded again.
        Patients().DropAll(*controller.DstList);
    }
}

TEST_F(PatientsClosingTest, AFailingSaveKeepsTheRecordOpen)
{
    TSpirometryRecordContainer* record = OpenRecord(QStringLiteral("server.SXF"), true);
    // The flag sends the save to the records server. No client for it is registered here, so the
    // save fails.
    record->GetRecord()->GetDemographic()->SetInInternetDatabase(true);
    answers = {ycaYes};
    EXPECT_FALSE(controller.CloseRecord(record));
    EXPECT_EQ(OpenFiles(), QStringList{QStringLiteral("server.SXF")});
    EXPECT_EQ(boxes.captions, QStringList{QStringLiteral("Cannot Save Record")});
    EXPECT_EQ(boxes.texts,
              QStringList{QStringLiteral("This build of Serix can save records to files only.")});
    // The busy state ends even though the save failed, so the main form is not left busy.
    EXPECT_EQ(mainForm.calls, (QStringList{"BeginBusy", "EndBusy"}));
    EXPECT_TRUE(record->GetRecordReadOnly()->GetNeedsSaving());
}

// A record can add two names on closing: its own, if it has one that was not changed, and then
// that of the database it came from, which so ends up in front. loNotInRecentFiles keeps out both.
TEST_F(PatientsClosingTest, RecentFilesGetWhatWasReadAndTheDeviceDatabase)
{
    auto niosh = std::make_shared<TFakeNIOSH>();
    TScopedService<IdmNIOSH> slot(niosh);
    const QString database = Write(QStringLiteral("clinic.MDB"), {QStringLiteral("x")});
    struct Case {
        const char* name;
        QString fileName;
        bool nameChanged;
        int options;
        QStringList recent; // the front first
    };
    const QString own = Path(QStringLiteral("n1.SXF"));
    const Case cases[] = {
        {"name unchanged", own, false, 0, {database, own}},
        {"name changed", own, true, 0, {database}},
        {"no name", QString(), false, 0, {database}},
        {"not in the recent files", own, false, loNotInRecentFiles, {}},
    };
    for (const Case& c : cases) {
        // The case is captured by reference, which holds because each round sets a new function
        // before it loads.
        niosh->Fill = [&c, database](TStringList& records) {
            Records({QStringLiteral("n1")})(records);
            TSpirometryRecord* record = TPatients::GetRecordContainer(records, 0)->GetEditable();
            record->SetFileName(c.fileName);
            record->SetFileNameChanged(c.nameChanged);
            // Records leaves the record needing saving. Closing would then ask, get Cancel because
            // no answers are set, and keep the record open.
            record->SetNeedsSaving(false);
            record->GetCorvaneHeader()->SetSourceFile(database);
        };
        mainForm.recent.clear();
        ASSERT_TRUE(Load({database}, c.options)) << c.name;
        Patients().CloseAll(*controller.DstList);
        EXPECT_EQ(mainForm.recent, c.recent) << c.name;
    }

    // An older record file goes in under its own name.
    mainForm.recent.clear();
    const QString sd1 = Write(QStringLiteral("old.sd1"), OlderFileLines(QStringLiteral("H333333")));
    Load({sd1});
    Patients().CloseAll(*controller.DstList);
    EXPECT_EQ(mainForm.recent, QStringList{sd1});
}

TEST_F(PatientsClosingTest, ClosingSelectedRecordsAndDroppingThemAll)
{
    OpenRecord(QStringLiteral("a.SXF"), true);
    OpenRecord(QStringLiteral("b.SXF"), true);
    OpenRecord(QStringLiteral("c.SXF"), true);
    controller.DstList->item(0)->setSelected(true);
    controller.DstList->item(2)->setSelected(true);
    // No goes to c, which is asked first, and Cancel to a. So c closes, while a stays open beside
    // b, which was not selected and is not asked about.
    answers = {ycaNo, ycaCancel};
    // Going backwards means that removing an entry does not shift the positions of those still to
    // come.
    Patients().CloseSelected(*controller.DstList);
    // From the last to the first.
    EXPECT_EQ(questions, (QStringList{Question(Path(QStringLiteral("c.SXF"))),
                                      Question(Path(QStringLiteral("a.SXF")))}));
    EXPECT_EQ(OpenFiles(), (QStringList{QStringLiteral("a.SXF"), QStringLiteral("b.SXF")}));

    questions.clear();
    // Both remaining records still have unsaved changes, which DropAll throws away without asking.
    Patients().DropAll(*controller.DstList);
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(Open(), 0);
}
