// The slots that the start-up fills with this library, used as the main window and the reports use them.

#include "Demographic.h"
#include "SerixConstants.h"
#include "ServiceRegistry.h"
#include "ViewsRegistration.h"
#include "answering.h"
#include "interpretation.h"
#include "modalwindows.h"
#include "uHeaderDataEntry.h"
#include "uInterpretationMode.h"
#include "ufEnterOpinion.h"
#include "ufViewComments.h"
#include "ufViewOpinions.h"
#include "ufenterserixComment.h"
#include "viewstesting.h"
#include "vorntypedlists.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace
{

// Fixture whose SetUp fills the slots and whose TearDown empties them again. Google Test runs
// TearDown even when an ASSERT has ended a test early, so no test depends on registrations left by
// another.
class Registration : public ::testing::Test
{
protected:
    void SetUp() override { RegisterViewServices(); }
    void TearDown() override { ClearViewServices(); }
    // As a member it exists before SetUp runs and until after TearDown. The texts it gathers let a
    // test show that no message box came up.
    TAnsweringBoxes boxes{IDYES};
};

// Five of the slots are only checked for being filled. The two viewers are also created through
// theirs, because a slot holding the wrong window's factory would pass a null check too.
TEST_F(Registration, EveryWindowAndDialogIsInItsSlot)
{
    EXPECT_NE(GetService<Ifcheckalloutliers>(), nullptr);
    EXPECT_NE(GetService<IfenterSerixComment>(), nullptr);
    EXPECT_NE(GetService<IfEditOpinion>(), nullptr);
    EXPECT_NE(GetService<IfAllPatientHeaderDataEntry>(), nullptr);
    EXPECT_NE(GetService<IEPRValueLists>(), nullptr);
    // The unique_ptr takes over the new window, so it is deleted when the test ends.
    std::unique_ptr<TVornMDIChild> comments(GetService<IfViewComments>()->Create(nullptr, nullptr));
    EXPECT_TRUE(IsViewWindowOfKind(comments.get(), TViewWindowKind::ViewComments));
    EXPECT_NE(dynamic_cast<TfViewComments*>(comments.get()), nullptr);
    std::unique_ptr<TVornMDIChild> opinions(GetService<IfViewOpinions>()->Create(nullptr, nullptr));
    EXPECT_TRUE(IsViewWindowOfKind(opinions.get(), TViewWindowKind::ViewOpinions));
}

TEST_F(Registration, PatientDemographicsThroughItsSlotWithTheUsersName)
{
    auto record = DayWorker();
    // The handler is set up before EditRecord, because that call returns only with the dialog's
    // result, after the click on OK has closed it.
    WhenOpen<TfHeaderDataEntry>([](TfHeaderDataEntry* dialog) {
        EXPECT_EQ(dialog->GetUserName(), "Dr Who");
        dialog->edtFamilyName->setText(QStringLiteral("Nightworker"));
        QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
    });
    EXPECT_EQ(GetService<IfHeaderDataEntry>()->EditRecord(nullptr, *record, QStringLiteral("Dr Who")), mrOK);
    // Read back from the record passed in, which shows that OK wrote the new name through to it.
    EXPECT_EQ(record->GetRecordReadOnly()->GetDemographic()->GetFamilyName(), "Nightworker");
}

TEST_F(Registration, ANewCommentThroughItsSlot)
{
    auto record = DayWorker();
    TVornDateRangeListContainer ranges;
    // Dates count in days and times are fractions of one, so the sum is 23:00 on the 28th.
    ranges.GetEditable()->AddDateRange(QStringLiteral("Whole Record"), EncodeDate(2007, 1, 1),
                                       EncodeDate(2007, 1, 28) + EncodeTime(23, 0, 0, 0));
    TCommentEntry entry;
    // The entry holds plain pointers to the record and the ranges, so both locals must live until
    // Execute returns.
    entry.Record = record.get();
    entry.SuggestedRanges = ranges.GetEditable();
    entry.Author = QStringLiteral("Dr Who");
    WhenOpen<TfenterSerixComment>([](TfenterSerixComment* dialog) {
        EXPECT_EQ(dialog->GetUserName(), "Dr Who");
        // The first range is current on opening, so the click on sbAddDates needs no selection
        // before it. The handler types no text, so the comment checked below comes from that
        // click.
        EXPECT_EQ(dialog->lbSuggestedDates->currentRow(), 0);
        QTest::mouseClick(dialog->sbAddDates, Qt::LeftButton);
        dialog->cbExclude->setChecked(true);
        QTest::mouseClick(dialog->btnOk, Qt::LeftButton);
    });
    ASSERT_EQ(GetService<IfEnterCommentsForDateRange>()->Execute(nullptr, entry), mrOK);
    EXPECT_EQ(entry.Comment, "1st to the 28th of January");
    EXPECT_TRUE(entry.Exclude);
    EXPECT_DOUBLE_EQ(entry.Start, EncodeDate(2007, 1, 1));
    // The end carries the fraction 23/24, so it is compared within 1e-9 of a day, under a tenth of
    // a millisecond. The start is a whole day and can be compared more tightly.
    EXPECT_NEAR(entry.End, EncodeDate(2007, 1, 28) + EncodeTime(23, 0, 0, 0), 1e-9);
    EXPECT_TRUE(boxes.texts.isEmpty());
}

TEST_F(Registration, ANewOpinionAndTheInterpretationThroughTheirSlots)
{
    auto record = DayWorker();
    TOpinionEntry entry;
    entry.Record = record.get();
    entry.Caption = QStringLiteral("Add Opinion");
    entry.Label = QStringLiteral("Opinion:");
    entry.Author = QStringLiteral("Dr Who");
    entry.Score = esNoScoreEntered;
    WhenOpen<TfEnterOpinion>([](TfEnterOpinion* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Add Opinion");
        EXPECT_EQ(dialog->GetScore(), esNoScoreEntered);
        // A score other than the starting one, so the value found in the entry afterwards must
        // have come from the dialog. OK is accepted here with no opinion text.
        dialog->SetScore(esUnlikely);
        QTest::mouseClick(dialog->btnOk, Qt::LeftButton);
    });
    ASSERT_EQ(GetService<IfEnterOpinion>()->Execute(nullptr, entry), mrOK);
    EXPECT_EQ(entry.Score, esUnlikely);
    EXPECT_EQ(entry.Opinion, "");

    // The options are shared by all tests in the process, so the mode is put back at the end. From
    // here on only EXPECT is used: a failing ASSERT would return early and skip that restore.
    const TUserInterfaceMode kept = SerixOptions().GetUIMode();
    SerixOptions().SetUIMode(uimResearch);
    TInterpretationContainer shown;
    shown.GetInterpretation()->SetReadingType(rtFVC);
    TInterpretationContainer result;
    WhenOpen<TfInterpretationMode>([](TfInterpretationMode* dialog) {
        dialog->findChild<QCheckBox*>(QStringLiteral("cbDay"))->setChecked(true);
        QTest::mouseClick(dialog->btnOk, Qt::LeftButton);
    });
    EXPECT_EQ(GetService<IfInterpretationMode>()->Execute(nullptr, *shown.GetReadOnly(), result), mrOK);
    EXPECT_EQ(result.GetReadOnly()->GetReadingType(), rtFVC);
    EXPECT_TRUE(result.GetReadOnly()->GetDayInterpretation());

    // Rejecting must leave the caller's container alone: rtFVC is in the shown settings, so
    // finding it in the untouched one would mean they were copied despite the cancel.
    WhenOpen<TfInterpretationMode>([](TfInterpretationMode* dialog) { dialog->reject(); });
    TInterpretationContainer untouched;
    EXPECT_EQ(GetService<IfInterpretationMode>()->Execute(nullptr, *shown.GetReadOnly(), untouched),
              mrCancel);
    EXPECT_FALSE(untouched.GetReadOnly()->GetReadingType() == rtFVC);
    SerixOptions().SetUIMode(kept);
}

} // namespace
