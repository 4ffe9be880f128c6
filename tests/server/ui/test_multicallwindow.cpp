/*
 * Tests the window that works through a list of items one timer step at a time and sorts the
 * results into a success and a failure branch. A small subclass takes its items as flags and
 * completes each step at once, so no server is needed. StartTestRun prepares the cached form and
 * shows it, which starts the run; the tests then wait for IsFinished or call tnextTimer
 * themselves. Tests that use the cached form release it at the end, so that the next one does not
 * inherit its settings.
 */
#include "treetexts.h"

#include "FormCaching.h"
#include "sxurl.h"
#include "uperformmultipleasyncmessages.h"
#include "uusermessagestoreinmemory.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace
{
// Items that succeed or fail by a list of flags; the closing step keeps its totals line.
class TfTestRun : public Tfperformmultipleasyncmessages
{
public:
    std::vector<bool> Items;
    QStringList Done;
    QString Closing;
    int FinishCount = 0;

protected:
    void StartRun() override
    {
        // The total has to be known before the base class starts the run, because it decides when
        // the run is over.
        SetTotal(int(Items.size()));
        Tfperformmultipleasyncmessages::StartRun();
    }
    void FinishRun() override
    {
        ++FinishCount;
        Closing = QStringLiteral("%1 items done out of %2").arg(FNumberDoneWell).arg(GetTotal());
    }
    void ShowItemProgress(int index) override
    {
        lprogresscount->setText(QStringLiteral("Doing %1 of %2").arg(index + 1).arg(GetTotal()));
    }
    // Does its work within the call, and SetReadyForNext at the end lets the next timer step take
    // the next item. The count of items done well is raised here and not by ReportResult. A failed
    // item puts its message into the store, from which ReportResult makes the lines below the
    // item.
    void DoItem(int index) override
    {
        Done << QString::number(index);
        TProcessUserMessagesStoreInMemory store(QStringLiteral("item"));
        if (Items[size_t(index)]) {
            ++FNumberDoneWell;
            ReportResult(true, QStringLiteral("Item %1").arg(index), store);
        } else {
            store.ProcessMessage(QStringLiteral("t"), QStringLiteral("refused\r\nby the server"), QString());
            ReportResult(false, QStringLiteral("Item %1").arg(index), store);
        }
        SetReadyForNext();
    }
    QString SuccessBranchTitle() const override { return QStringLiteral("Done"); }
    QString FailureBranchTitle() const override { return QStringLiteral("Not done"); }
};

// The form comes from the cache and may have run before, so the subclass's own records are emptied
// here. The interval must be set before show, as showing the form sets the run going.
TfTestRun* StartTestRun(std::vector<bool> items, int stepInterval = 1)
{
    auto* form = Tfperformmultipleasyncmessages::GetInstance<TfTestRun>();
    form->Items = std::move(items);
    form->Done.clear();
    form->FinishCount = 0;
    form->tnext.setInterval(stepInterval);
    form->show();
    return form;
}

TEST(MultiCallWindow, HasItsControlsWithTheHiddenOnesHidden)
{
    auto* form = Tfperformmultipleasyncmessages::GetInstance<TfTestRun>();
    EXPECT_EQ(form->size(), QSize(335, 249));
    EXPECT_FALSE(form->bok->isEnabled());
    EXPECT_TRUE(form->bok->isDefault());
    EXPECT_EQ(form->Button1->text(), "Cancel");
    EXPECT_EQ(form->Button2->text(), "Pause");
    EXPECT_EQ(form->Button3->text(), "Restart");
    // isHidden tells whether a widget was hidden explicitly. isVisible would be false for every
    // control here, because the form itself is not shown.
    for (QWidget* hidden : {static_cast<QWidget*>(form->Button1), static_cast<QWidget*>(form->Button2),
                            static_cast<QWidget*>(form->Button3), static_cast<QWidget*>(form->edtIndex)})
        EXPECT_TRUE(hidden->isHidden());
    // The form's own interval, which shows only on a form that StartTestRun has not yet changed.
    EXPECT_EQ(form->tnext.interval(), 100);
    EXPECT_EQ(form->thavearest.interval(), 5000);
    EXPECT_FALSE(form->thavearest.isActive());
    ReleaseCachedForm(form);
}

TEST(MultiCallWindow, AnEmptyListFinishesAtOnce)
{
    TfTestRun* form = StartTestRun({});
    // With no items there is nothing to step through, but the closing step must still run once and
    // enable the button.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->IsFinished(); }, 2000));
    EXPECT_EQ(form->FinishCount, 1);
    EXPECT_EQ(form->Closing, "0 items done out of 0");
    EXPECT_TRUE(form->bok->isEnabled());
    EXPECT_EQ(form->tvresults->topLevelItemCount(), 0);
    form->bok->click();
    EXPECT_FALSE(form->isVisible());
    ReleaseCachedForm(form);
}

TEST(MultiCallWindow, RunsEveryItemInOrderIntoTheTwoBranches)
{
    // Items 0 and 2 go to the first branch and item 1 to the second, hence 2 done out of 3. The
    // message of item 1 holds a line break and becomes two lines below it.
    TfTestRun* form = StartTestRun({true, false, true});
    EXPECT_FALSE(form->bok->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->IsFinished(); }, 2000));
    EXPECT_EQ(form->Done, (QStringList{"0", "1", "2"}));
    EXPECT_EQ(form->Closing, "2 items done out of 3");
    EXPECT_EQ(form->FinishCount, 1);
    EXPECT_EQ(form->pProgress->value(), 3);
    EXPECT_EQ(form->lprogresscount->text(), "Doing 3 of 3");
    ASSERT_EQ(form->tvresults->topLevelItemCount(), 2);
    const QTreeWidgetItem* done = form->tvresults->topLevelItem(0);
    const QTreeWidgetItem* failed = form->tvresults->topLevelItem(1);
    EXPECT_EQ(done->text(0), "Done");
    EXPECT_TRUE(done->isExpanded());
    EXPECT_EQ(ChildTexts(done), (QStringList{"Item 0", "Item 2"}));
    EXPECT_EQ(failed->text(0), "Not done");
    EXPECT_EQ(ChildTexts(failed), (QStringList{"Item 1"}));
    EXPECT_EQ(ChildTexts(failed->child(0)), (QStringList{"refused", "by the server"}));
    EXPECT_EQ(form->GetSuccessLineCount(), 2);
    EXPECT_EQ(form->GetFailureLineCount(), 1);
    form->bok->click();

    // A second run from the cache starts clean.
    form = StartTestRun({false});
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->IsFinished(); }, 2000));
    // Only the failure branch is there: the old branches were removed, and a branch appears only
    // once it has a result. The count of items done well has also gone back to 0.
    ASSERT_EQ(form->tvresults->topLevelItemCount(), 1);
    EXPECT_EQ(form->tvresults->topLevelItem(0)->text(0), "Not done");
    EXPECT_EQ(form->Closing, "0 items done out of 1");
    form->bok->click();
    ReleaseCachedForm(form);
}

TEST(MultiCallWindow, APausedStepChangesNothingUntilRestarted)
{
    // Steps are driven by hand.
    TfTestRun* form = StartTestRun({true, true, true}, 3600 * 1000);
    // The interval of one hour keeps the timer from firing during the test, but the run still has
    // to start before steps can be made by hand.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->GetTotal() == 3; }, 2000));
    form->tnextTimer();
    EXPECT_EQ(form->Done, (QStringList{"0"}));
    form->Button2->click();
    const QString countLine = form->lprogresscount->text();
    for (int i = 0; i < 3; ++i)
        form->tnextTimer();
    EXPECT_EQ(form->Done, (QStringList{"0"}));
    EXPECT_EQ(form->lprogresscount->text(), countLine);
    EXPECT_EQ(form->lpaused->text(), "Paused");
    // The index of the item that comes next. Three steps while paused leave it at 1, so the first
    // step after the restart does item 1 and reads "Doing 2 of 3".
    EXPECT_EQ(form->edtIndex->text(), "1");
    form->Button3->click();
    form->tnextTimer();
    EXPECT_EQ(form->lpaused->text(), "");
    EXPECT_EQ(form->Done, (QStringList{"0", "1"}));
    EXPECT_EQ(form->lprogresscount->text(), "Doing 2 of 3");
    // Cancel takes effect at the next step, which finishes the run in place of doing item 2.
    form->Button1->click(); // cancel
    form->tnextTimer();
    EXPECT_TRUE(form->IsFinished());
    EXPECT_EQ(form->Done, (QStringList{"0", "1"}));
    EXPECT_TRUE(form->bok->isEnabled());
    form->bok->click();
    ReleaseCachedForm(form);
}

TEST(MultiCallWindow, ReportResultSkipsEmptyTextsAndPutsLinksAfterTexts)
{
    auto window = std::make_unique<TfTestRun>();
    TfTestRun* form = window.get();
    TProcessUserMessagesStoreInMemory store(QStringLiteral("store"));
    store.ProcessMessage(QStringLiteral("Title one"), QStringLiteral("first\r\nsecond"),
                         QStringLiteral("http://127.0.0.1/help"));
    // A message without text adds nothing, not even its link, so "skipped" is missing from the
    // lines expected below. Markup in the third message has to stay as plain text.
    store.ProcessMessage(QStringLiteral("Title two"), QString(), QStringLiteral("http://127.0.0.1/skipped"));
    store.ProcessMessage(QStringLiteral("Title three"), QStringLiteral("<b>third</b>"), QString());
    form->ReportResult(false, QStringLiteral("Record A"), store);
    const QTreeWidgetItem* line = form->tvresults->topLevelItem(0)->child(0);
    EXPECT_EQ(line->text(0), "Record A");
    EXPECT_EQ(ChildTexts(line), (QStringList{"first", "second", "http://127.0.0.1/help", "<b>third</b>"}));
    EXPECT_TRUE(line->isExpanded());

    // Only web lines open.
    QStringList opened;
    // The opener refers to the local list, so the previous one must be put back before the test
    // ends.
    TUrlOpener previous = SetUrlOpener([&](const QUrl& url) {
        opened << url.toString();
        return true;
    });
    emit form->tvresults->itemDoubleClicked(line->child(2), 0);
    emit form->tvresults->itemDoubleClicked(line->child(0), 0);
    QTreeWidgetItem* file =
        new QTreeWidgetItem(const_cast<QTreeWidgetItem*>(line), QStringList{"file:///etc/passwd"});
    emit form->tvresults->itemDoubleClicked(file, 0);
    // Begins with "http" but is no web address, so a test of the first letters alone would wrongly
    // open it. The parent given to the constructor owns the new item.
    QTreeWidgetItem* fake =
        new QTreeWidgetItem(const_cast<QTreeWidgetItem*>(line), QStringList{"httpnot a link"});
    emit form->tvresults->itemDoubleClicked(fake, 0);
    SetUrlOpener(previous);
    EXPECT_EQ(opened, (QStringList{"http://127.0.0.1/help"}));
}
} // namespace
