/*
 * Drives the patient choice windows of the EasyOne and Spida 5 imports, from a database file to
 * the records and messages that come out. A test writes a database into a temporary folder, uses
 * WhenOpen to arrange what happens in the window, and then runs the import, which returns once the
 * window is closed. The arrangement must therefore come first. The fixture hands out a progress
 * bar that keeps notes, and the last test reaches the windows through the general record loader.
 */
#include "Demographic.h"
#include "DeviceServices.h"
#include "MainWindowHandOuts.h"
#include "Patients.h"
#include "ServiceRegistry.h"
#include "VornListBox.h"
#include "VornProgressBar.h"
#include "accessimportfixtures.h"
#include "modalwindows.h"
#include "udmNIOSH.h"
#include "udmspida5.h"
#include "uusermessagestoreinmemory.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace AccessImportFixtures;

namespace
{

// A bar that remembers how it was started and how far it got.
class TRecordingBar : public TVornProgressBar
{
public:
    // The base class is still called, so that the bar moves as usual and Finish has a real value
    // to note.
    void Start(int min, int max, bool showCancel, bool showTimeLeft, QThread* thread = nullptr) override
    {
        started << QStringLiteral("%1..%2").arg(min).arg(max);
        TVornProgressBar::Start(min, max, showCancel, showTimeLeft, thread);
    }
    void Finish() override
    {
        // The value is taken before the base class finishes, so it shows how far the import got.
        finishedAt << PbWait->value();
        TVornProgressBar::Finish();
    }
    QStringList started;
    QList<int> finishedAt;
};

class AccessImportForms : public ::testing::Test
{
protected:
    AccessImportForms()
    {
        // The import gets its bar through this hand-out, which points into the fixture.
        SetMainWindowHandOuts(nullptr, [this] { return &bar; });
    }
    // The hand-out is withdrawn before the members are destroyed, so nobody can be given a bar
    // that is gone.
    ~AccessImportForms() override { SetMainWindowHandOuts(nullptr, nullptr); }

    // The patients are written out of alphabetical order so that the sorting of the list shows.
    // The only trial has record number 3, which makes it Bob Ray's, so he is the one who comes out
    // with a reading. Cy Doe keeps the default number.
    QString EasyOne()
    {
        TTestRow c, a, b;
        c.Name = "Cy Doe";
        a.Name = "Ann Lee";
        a.RecNum = 2;
        b.Name = "Bob Ray";
        b.RecNum = 3;
        TTrialRow trial;
        trial.RecNum = 3;
        return WriteAccessFile(dir, "easyone.mdb", EasyOneTables({c, a, b}, {trial}));
    }

    QTemporaryDir dir;
    TRecordingBar bar;
    std::shared_ptr<TProcessUserMessagesStoreInMemory> messages =
        std::make_shared<TProcessUserMessagesStoreInMemory>(QStringLiteral("Import"));
    THandedOut records;
};

// Checked is the expected state, so only unchecked items get a mark and a plain list of names
// means that all are checked.
QStringList Names(const TVornCheckListBox& list)
{
    QStringList names;
    for (int i = 0; i < list.count(); ++i)
        names << list.item(i)->text() + (list.item(i)->checkState() == Qt::Checked ? "" : " (unchecked)");
    return names;
}

} // namespace

TEST_F(AccessImportForms, UncheckingOnePatientHandsOutTheOthersInListOrder)
{
    const QString path = EasyOne();
    QStringList shown;
    WhenOpen<TdmNIOSH>([&](TdmNIOSH* form) {
        EXPECT_EQ(form->windowTitle(), "EasyOne database conversion");
        EXPECT_EQ(form->lblTitle->text(), "Please choose the patients to open from this database");
        EXPECT_TRUE(form->btnOK->isDefault());
        shown = Names(*form->clbPatientNames);
        form->clbPatientNames->setFocus();
        // Row 0 is Ann Lee, as the list is sorted. The list needs the focus first, since the space
        // key acts on its current row.
        form->clbPatientNames->setCurrentRow(0);
        QTest::keyClick(form->clbPatientNames, Qt::Key_Space);
        EXPECT_EQ(form->clbPatientNames->item(0)->checkState(), Qt::Unchecked);
        QTest::keyClick(form->clbPatientNames, Qt::Key_Return); // OK is the default button
    });
    TdmNIOSHImport().Import(path, messages, records.List);
    // The names were taken before the key press, so they show that every patient starts out
    // checked.
    EXPECT_EQ(shown, (QStringList{"Ann Lee", "Bob Ray", "Cy Doe"}));
    ASSERT_EQ(records.Count(), 2);
    EXPECT_EQ(records.Record(0).GetDemographic()->GetFullName(), "Bob Ray");
    EXPECT_EQ(records.Record(0).GetTimeline()->GetReadingCount(), 1);
    EXPECT_EQ(records.Record(1).GetDemographic()->GetFullName(), "Cy Doe");
    // The messages have one child store for each patient handed out, in the same order as the
    // records; the unchecked patient gets none.
    ASSERT_EQ(messages->GetChildCount(), 2);
    EXPECT_EQ(messages->GetStoreChild(0)->GetTitle(), "Bob Ray");
    EXPECT_EQ(messages->GetStoreChild(1)->GetTitle(), "Cy Doe");
    EXPECT_EQ(bar.started, QStringList{"0..6"});
    // The bar ends at 3 of 6 here and is not pushed to its maximum before Finish.
    EXPECT_EQ(bar.finishedAt, QList<int>{3});
}

TEST_F(AccessImportForms, CancelHandsOutNothing)
{
    const QString path = EasyOne();
    WhenOpen<TdmNIOSH>([](TdmNIOSH* form) { QTest::mouseClick(form->btnCancel, Qt::LeftButton); });
    TdmNIOSHImport().Import(path, messages, records.List);
    EXPECT_EQ(records.Count(), 0);
    ASSERT_EQ(messages->GetMessages().size(), 1u);
    EXPECT_EQ(messages->GetMessages()[0]->GetText(), "Cancelled by user");
    EXPECT_TRUE(messages->ContainsText("error"));
    EXPECT_EQ(messages->GetChildCount(), 0);
    // Cancelling comes before any conversion, so the bar is never started.
    EXPECT_TRUE(bar.started.isEmpty());

    // The window's close button is a Cancel too.
    const QString spida =
        WriteAccessFile(dir, "spida.mdb", Spida5Tables({TPatientRow{}}, {TExamRow{}}, {TResultRow{}}));
    WhenOpen<TdmSpida5>([](TdmSpida5* form) {
        EXPECT_EQ(form->windowTitle(), "Spida 5 database conversion");
        form->close();
    });
    // The first store already holds an error from the cancelled EasyOne import, so a new one is
    // needed to see this window's own.
    auto store = std::make_shared<TProcessUserMessagesStoreInMemory>(QStringLiteral("Import"));
    TdmSpida5Import().Import(spida, store, records.List);
    EXPECT_EQ(records.Count(), 0);
    EXPECT_TRUE(store->ContainsText("error"));
}

// The record loader tries EasyOne first, then Spida 5, and says when neither can read the file.
TEST_F(AccessImportForms, TheLoaderOpensASpida5DatabaseAfterEasyOneFails)
{
    // The loader finds the two importers as registered services; they are registered for this test
    // only.
    TScopedService<IdmNIOSH> niosh(std::make_shared<TdmNIOSHImport>());
    TScopedService<IdmSpida5> spida5(std::make_shared<TdmSpida5Import>());
    const QString path =
        WriteAccessFile(dir, "spida.MDB", Spida5Tables({TPatientRow{}}, {TExamRow{}}, {TResultRow{}}));
    QStringList shown;
    WhenOpen<TdmSpida5>([&](TdmSpida5* form) {
        shown = Names(*form->clbPatientNames);
        QTest::mouseClick(form->btnOK, Qt::LeftButton);
    });
    Patients().ReadFileByExtension(path, messages, 0, records.List);
    EXPECT_EQ(shown, QStringList{"Smith, Jo, 01/06/1970"});
    ASSERT_EQ(records.Count(), 1);
    EXPECT_EQ(records.Record(0).GetDemographic()->GetPatientID(), "P1");
    EXPECT_EQ(records.Record(0).GetTimeline()->GetReading(0)->GetValue(0), 510);
    // The failed EasyOne attempt must leave no error behind once Spida 5 has read the file.
    EXPECT_FALSE(messages->ContainsRecursive("error"));

    // The stated count matches the two points given, but the file is still refused.
    TResultRow shortCurve;
    shortCurve.FVL = "10,20";
    shortCurve.FVLCount = 2;
    const QString broken =
        WriteAccessFile(dir, "broken.MDB", Spida5Tables({TPatientRow{}}, {TExamRow{}}, {shortCurve}));
    WhenOpen<TdmSpida5>([](TdmSpida5* form) { QTest::mouseClick(form->btnOK, Qt::LeftButton); });
    auto store = std::make_shared<TProcessUserMessagesStoreInMemory>(QStringLiteral("Import"));
    Patients().ReadFileByExtension(broken, store, 0, records.List);
    // The one record is from the first file: the broken one adds nothing, and its store gets a
    // single message for both importers together.
    EXPECT_EQ(records.Count(), 1);
    ASSERT_EQ(store->GetMessages().size(), 1u);
    EXPECT_EQ(store->GetMessages()[0]->GetText(), "Serix can't convert this file");
    EXPECT_TRUE(store->ContainsText("error"));
}
