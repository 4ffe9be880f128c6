/*
 * Runs Corvane databases through the application's shared Patients() object in both directions:
 * loading a database into records, and exporting records into a new one. The database modules are
 * registered as services for the length of a test, and each dialog's answer is arranged with
 * WhenOpen before the call that opens it. Main form, export settings and cached forms outlive a
 * test, so each test resets those it used.
 */
#include "answering.h"
#include "corvanefixtures.h"
#include "modalwindows.h"

#include "DoAll.h"
#include "FileController.h"
#include "FormCaching.h"
#include "IntegerEdit.h"
#include "Patients.h"
#include "VornListBox.h"
#include "VornThread.h"
#include "services/ServiceRegistry.h"
#include "uAutoFilenames.h"
#include "udmCorvaneDBv2.h"
#include "uocfchoose.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace CorvaneFixtures;

namespace
{
// Stands in for the main window during loading. It offers no progress bar, so the loader has to
// cope with a null one.
class TNoBarsMainForm : public IPatientsMainForm
{
public:
    TVornProgressBar* GetFreeProgressBar() override { return nullptr; }
    void AddRecentFile(const QString&) override {}
    void BeginBusy() override {}
    void EndBusy() override {}
    void BeginRecordsHeld() override {}
    void EndRecordsHeld() override {}
};
} // namespace

// The record loader tries version 2, then version 1, and names the records by the options chosen.
TEST(CorvaneLoader, ADatabaseOfThreePatientsOpensAfterTheFileNameOptions)
{
    TAnsweringBoxes boxes{IDYES};
    TNoBarsMainForm mainForm;
    Patients().SetMainForm(&mainForm);
    TScopedService<IdmCorvaneDBv2> slot2(std::make_shared<TdmCorvaneDBv2>());
    TScopedService<IdmCorvaneDB> slot1(std::make_shared<TdmCorvaneDB>());
    for (int version : {1, 2}) {
        SCOPED_TRACE(version);
        TCorvaneDatabase db(version);
        for (const char* id : {"A1", "B2", "C3"}) {
            db.AddPatient(id, "Pat", id);
            db.AddTest(id, "08:00", {{"Good", 1}, {"PEF", 420.0}});
        }
        const QString out = db.Folder() + QStringLiteral("/records/");
        // LoadFiles opens this dialog itself and waits for it, so the answer must be in place
        // beforehand.
        WhenOpen<TAutoFilenames>([&](TAutoFilenames* form) {
            form->EdtDirectory->setText(out);
            form->EdtPrefix->setText(QStringLiteral("Corv"));
            // Numbering starts at the given number and goes up by one per record: three patients
            // from 5 on give Corv5, Corv6 and Corv7.
            form->EdtFirstNumber->SetIntegerValue(5);
            form->accept();
        });
        TFileController controller;
        Patients().LoadFiles({db.GetFileName()}, nullptr, nullptr, 0, *controller.DstList);
        ASSERT_EQ(controller.DstList->count(), 3);
        QStringList names;
        for (int i = 0; i < 3; ++i) {
            const TSpirometryRecordReadOnly* record =
                RecordOfEntry(*controller.DstList, i)->GetRecordReadOnly();
            names << record->GetFileName();
            EXPECT_EQ(record->GetTimeline()->GetReadingCount(), 1);
        }
        // Sorting makes the check independent of the order in which the patients were loaded.
        names.sort();
        EXPECT_EQ(names, (QStringList{out + "Corv5.sxf", out + "Corv6.sxf", out + "Corv7.sxf"}));
        controller.CloseAll();
    }
    // The main form is a local object while Patients() lives on, so the pointer has to be
    // withdrawn before the test returns.
    Patients().SetMainForm(nullptr);
    FormCache().Clear();
}

namespace
{
// ExportRecord requires a thread object. This one is not started, as the export runs in the test's
// own thread.
class TIdleThread : public TVornThread
{
protected:
    void run() override {}
};

// Builds a record with a single wake-up event and no reading. The event gives the record a date
// for its title.
std::unique_ptr<TSpirometryRecordContainer> Patient(const QString& id, const QString& first)
{
    auto container = std::make_unique<TSpirometryRecordContainer>();
    TSpirometryRecord* record = container->GetRecord();
    record->GetDemographic()->SetPatientID(id);
    record->GetDemographic()->SetFirstName(first);
    record->GetTimeline()->AddEvent(etWakeUp, EncodeDate(2024, 3, 4) + EncodeTime(7, 0, 0, 0));
    return container;
}
} // namespace

// The export run of the main window over the real module of version 2.
TEST(CorvaneExportRun, TheSummaryListsConvertedAndRefusedRecords)
{
    TScopedService<IdmCorvaneDBv2> slot(std::make_shared<TdmCorvaneDBv2>());
    QTemporaryDir dir;
    // This is a reference to the shared settings, so version and file name set here are what
    // AskExport and the export use. Version is put back to 0 at the end.
    TExportNewCorvaneInfo& info = Patients().GetExportInfo();
    info.Version = 2;
    info.FileName = dir.filePath(QStringLiteral("run.db"));
    WhenOpen<TOCFileChoose>([](TOCFileChoose* dialog) { dialog->BtnOK->click(); });
    ASSERT_TRUE(Patients().AskExport());
    const auto ann = Patient("A1", "Ann");
    const auto bob = Patient("A1", "Bob");
    const auto nobody = Patient("", "Cy");
    // Calls handed over are executed on the spot, since no second thread is involved.
    const THandOver direct = [](const std::function<void()>& call) { call(); };
    TIdleThread thread;
    // The order matters, because a record is compared with those exported before it. True does not
    // mean converted: all three calls return it, yet the summary counts 1 converted and 2 refused.
    for (const auto* record : {&ann, &bob, &nobody})
        EXPECT_TRUE(Patients().ExportRecord(**record, direct, thread));
    const QStringList summary = Patients().ExportSummary();
    EXPECT_TRUE(summary.contains(" 1\tfile(s) converted successfully"));
    EXPECT_TRUE(
        summary.contains(" 2\tfile(s) that had the same Patient ID as a previous file but a different "
                         "name and hence were not converted"));
    EXPECT_TRUE(summary.contains("   " + ann->GetRecordReadOnly()->GetTitleWithDates()));
    EXPECT_TRUE(summary.contains("   " + bob->GetRecordReadOnly()->GetTitleWithDates()));
    // The summary is read before the export is finished and its lists are freed.
    GetService<IdmCorvaneDBv2>()->FinishExport();
    Patients().FreeExportLists();
    info.Version = 0;
    FormCache().Clear();
    // The chosen name run.db leads to a folder "run" that holds the database files.
    EXPECT_TRUE(QFileInfo(dir.filePath("run/EPFMTst.db")).exists());
}
