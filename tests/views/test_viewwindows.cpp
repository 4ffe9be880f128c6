// The comments and opinions windows over a small record: rows per filter, details, the buttons, and
// Edit, Delete and Restore as the record shows them afterwards.

#include "SXCom.h"
#include "SerixComment.h"
#include "SerixOpinion.h"
#include "answering.h"
#include "modalwindows.h"
#include "ufEnterOpinion.h"
#include "ufViewComments.h"
#include "ufViewOpinions.h"
#include "ufenterserixComment.h"
#include "viewstesting.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace
{

// Opens the comments and opinions windows over a record prepared before each test, drives them
// with mouse clicks and compares rows, detail fields and button states. The filters split the
// entries into current ones and deleted ones, and the buttons follow the selected row. Edit,
// Delete and Restore change the record and rebuild the list, so tests read the rows again after
// each action. Deleted entries stay in the record, and an edit keeps the old entry as deleted
// beside the new one. Dialogs are handled by a callback that is registered before the click that
// opens them.
QStringList Row(const QTreeWidget* list, int row)
{
    QStringList texts;
    const QTreeWidgetItem* item = list->topLevelItem(row);
    for (int c = 0; c < list->columnCount(); ++c)
        texts << item->text(c);
    return texts;
}

// Puts the three enabled states into one string in a fixed order: "ED-" is a current entry, "--R"
// a deleted one and "---" no possible action.
QString Buttons(const TfViewRecordEntries& window)
{
    QString s;
    s += window.btnEdit->isEnabled() ? 'E' : '-';
    s += window.btnDelete->isEnabled() ? 'D' : '-';
    s += window.btnRestore->isEnabled() ? 'R' : '-';
    return s;
}

class ViewWindows : public ::testing::Test
{
protected:
    void SetUp() override
    {
        record = DayWorker();
        TSpirometryRecord* r = record->GetRecord();
        // The first comment stays current and is an exclusion; it starts at 09:00, which lets the
        // detail fields show a time as well as a date.
        r->AddComment(QStringLiteral("Dr Who"), QStringLiteral("Off sick"), true,
                      EncodeDate(2007, 1, 8) + EncodeTime(9, 0, 0, 0), EncodeDate(2007, 1, 9));
        r->AddComment(QStringLiteral("Dr Longer Name"), QStringLiteral("Holiday in the sun"), false,
                      EncodeDate(2007, 1, 15), EncodeDate(2007, 1, 19));
        // Index 1 is the second comment, so this must follow both additions. From here the record
        // has one current and one deleted comment.
        r->GetComments()->GetComment(1)->SetDeleted(true);
        r->AddOpinion(QStringLiteral("Dr No"), QStringLiteral("Looks occupational"),
                      EncodeDate(2007, 2, 1) + EncodeTime(10, 30, 0, 0), esProbable);
        // Differs from the authors of the entries, so a name taken from the options cannot be
        // mistaken for an entry's own.
        ProgramOptions().SetUserName(QStringLiteral("Dr Default"));
    }

    // The window is created without a record and gets it after being shown, which fills the list.
    // It keeps a pointer to the fixture's record, so it must not outlive the fixture.
    template <class W> std::unique_ptr<W> Open()
    {
        auto window = std::make_unique<W>();
        window->show();
        window->SetRecordContainer(record.get());
        DeliverQueued();
        return window;
    }

    // Questions are answered Yes, so Delete and Restore go ahead in these tests.
    TAnsweringBoxes boxes{IDYES};
    TAnsweringMessageAndUrl shown;
    std::unique_ptr<TSpirometryRecordContainer> record;
};

TEST_F(ViewWindows, CommentsPerFilterWithDetailsAndButtons)
{
    auto window = Open<TfViewComments>();
    EXPECT_EQ(window->windowTitle(), "Exclusions and Comments");
    EXPECT_EQ(window->size(), QSize(640, 480));
    QTreeWidget* list = window->lvComments;
    // The window starts on the current entries, so one of the two comments is listed.
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(Row(list, 0),
              QStringList({"8th to the 9th of January 2007", "Yes", "No", "Dr Who", "Off sick"}));
    // No row has been clicked yet: the first row is selected when the list is filled, and the
    // detail fields follow it.
    EXPECT_EQ(window->edtStartDate->text(), "08/01/2007 09:00:00");
    EXPECT_EQ(window->edtEndDate->text(), "09/01/2007 00:00:00");
    EXPECT_EQ(window->edtExcluded->text(), "Yes");
    EXPECT_EQ(window->edtDeleted->text(), "Current");
    EXPECT_EQ(window->edtUserName->text(), "Dr Who");
    EXPECT_EQ(window->mComment->toPlainText(), "Off sick");
    EXPECT_EQ(Buttons(*window), "ED-");

    QTest::mouseClick(window->rbPaperTrail, Qt::LeftButton);
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(3), "Dr Longer Name");
    EXPECT_EQ(window->edtDeleted->text(), "Paper Trail");
    EXPECT_EQ(Buttons(*window), "--R");
    // The comment column has to be at least as wide as its text in the list's own font.
    EXPECT_GE(list->columnWidth(4), list->fontMetrics().horizontalAdvance("Holiday in the sun"));

    QTest::mouseClick(window->rbAll, Qt::LeftButton);
    EXPECT_EQ(list->topLevelItemCount(), 2);

    // Restore rebuilds: both are current now, and "Deleted" shows nothing.
    list->setCurrentItem(list->topLevelItem(1));
    // Row 1 is the deleted comment and has to be selected first, because Restore is disabled for a
    // current one.
    QTest::mouseClick(window->btnRestore, Qt::LeftButton);
    EXPECT_FALSE(record->GetRecordReadOnly()->GetComments()->GetItem(1)->GetDeleted());
    QTest::mouseClick(window->rbPaperTrail, Qt::LeftButton);
    // Restoring left no deleted comment. With an empty list the details must be blank and the
    // buttons off, not left over from the row shown before.
    EXPECT_EQ(list->topLevelItemCount(), 0);
    EXPECT_EQ(window->edtUserName->text(), "");
    EXPECT_EQ(window->mComment->toPlainText(), "");
    EXPECT_EQ(Buttons(*window), "---");

    // Delete rebuilds the current list.
    QTest::mouseClick(window->rbCurrent, Qt::LeftButton);
    ASSERT_EQ(list->topLevelItemCount(), 2);
    // Acts on the first row, which is selected after the filter changed; that is the comment at
    // index 0.
    QTest::mouseClick(window->btnDelete, Qt::LeftButton);
    EXPECT_TRUE(record->GetRecordReadOnly()->GetComments()->GetItem(0)->GetDeleted());
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(3), "Dr Longer Name");
}

TEST_F(ViewWindows, EditThenAllShowsTheOldAndTheNewComment)
{
    auto window = Open<TfViewComments>();
    // Has to be in place before Edit is clicked, since the click returns only after the dialog has
    // closed.
    WhenOpen<TfenterSerixComment>([](TfenterSerixComment* dialog) {
        dialog->mComments->setPlainText(QStringLiteral("Off sick with flu"));
        QTest::mouseClick(dialog->btnOk, Qt::LeftButton);
    });
    QTest::mouseClick(window->btnEdit, Qt::LeftButton);
    QTreeWidget* list = window->lvComments;
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(4), "Off sick with flu");
    QTest::mouseClick(window->rbAll, Qt::LeftButton);
    // Two comments became three: the edited one is kept as deleted and its new text is added as a
    // current one.
    ASSERT_EQ(list->topLevelItemCount(), 3);
    QStringList deleted;
    for (int i = 0; i < 3; ++i)
        deleted << list->topLevelItem(i)->text(4) + '=' + list->topLevelItem(i)->text(2);
    // Sorted so that the order of rows does not matter. "Off sick with flu" comes before "Off
    // sick=" because a space sorts before an equals sign.
    deleted.sort();
    EXPECT_EQ(deleted, QStringList({"Holiday in the sun=Yes", "Off sick with flu=No", "Off sick=Yes"}));
}

TEST_F(ViewWindows, OpinionsWindowAndARecordOnlyToRead)
{
    auto window = Open<TfViewOpinions>();
    EXPECT_EQ(window->windowTitle(), "Opinions");
    QTreeWidget* list = window->lvOpinions;
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(Row(list, 0), QStringList({"Dr No", "Probable occupational asthma", "Looks occupational",
                                         "1st February 2007", "No"}));
    EXPECT_EQ(window->edtDate->text(), "01/02/2007 10:30:00");
    EXPECT_EQ(window->edtScore->text(), "Probable occupational asthma");
    EXPECT_EQ(window->edtDeleted->text(), "Current");
    EXPECT_EQ(window->mOpinion->toPlainText(), "Looks occupational");
    EXPECT_EQ(Buttons(*window), "ED-");

    WhenOpen<TfEnterOpinion>([](TfEnterOpinion* dialog) {
        dialog->mComments->setPlainText(QStringLiteral("Certain now"));
        QTest::mouseClick(dialog->btnOk, Qt::LeftButton);
    });
    QTest::mouseClick(window->btnEdit, Qt::LeftButton);
    QTest::mouseClick(window->rbAll, Qt::LeftButton);
    ASSERT_EQ(list->topLevelItemCount(), 2);
    // The old opinion is now deleted and listed first, with the new text in the row after it.
    EXPECT_EQ(list->topLevelItem(0)->text(4), "Yes");
    EXPECT_EQ(list->topLevelItem(1)->text(2), "Certain now");

    // Set while the window is open and after the edit, when there is one deleted and one current
    // opinion, so the loop below meets at least one row under each filter. Read-only must win over
    // both usual states, "ED-" and "--R".
    record->GetRecord()->SetReadOnly(true);
    for (QRadioButton* filter : {window->rbAll, window->rbPaperTrail, window->rbCurrent}) {
        QTest::mouseClick(filter, Qt::LeftButton);
        for (int row = 0; row < list->topLevelItemCount(); ++row) {
            list->setCurrentItem(list->topLevelItem(row));
            EXPECT_EQ(Buttons(*window), "---") << row;
        }
    }
}

} // namespace
