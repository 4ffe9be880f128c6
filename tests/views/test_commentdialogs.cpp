// The comment, opinion, blow-comment and statement dialogs: their validation as the user meets it on
// "&Ok", the suggested ranges, and the edits that keep the paper trail.

#include "Demographic.h"
#include "SXCom.h"
#include "SerixComment.h"
#include "SerixOpinion.h"
#include "answering.h"
#include "interpretation.h"
#include "modalwindows.h"
#include "uCalculateSerix2bScore.h"
#include "uEnterComments.h"
#include "uextremereadings.h"
#include "ufEnterOpinion.h"
#include "ufEnterReadingComment.h"
#include "ufcheckalloutliers.h"
#include "ufenterserixComment.h"
#include "uspirometrytimeline.h"
#include "viewstesting.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{

// Drives the dialogs as a user would: a test hands over a record, fills the controls, clicks the
// OK button, then checks whether the dialog closed, which message boxes appeared and what the
// record holds. TAnsweringBoxes answers those boxes with a given code and collects their texts, so
// a refusal is seen as a text plus a dialog that is still open. The first tests and the
// DateRangeDialog fixture show their dialogs directly. The two edit tests go through static
// functions that open the dialog themselves, so a callback must be registered with WhenOpen before
// the call. Accepted edits also change the user name in the shared program options.
const QString Personal =
    QStringLiteral("The comment contains personal details for the patient (the patient's "
                   "name or ID). Please reword the comment without these details");

// Fills the dialog by its controls' names and presses "&Ok".
template <class D> void FillAndOk(D& dialog, const QString& name, const QString& text)
{
    // The callers judge acceptance by visibility, so the dialog has to be shown first: one that
    // was not yet shown would look as if it had been accepted and closed.
    dialog.show();
    // The template relies on the object names edtName, mComments and btnOk; findChild compares
    // them case-sensitively and gives null for a missing one. The outlier dialog, with its edtname
    // and mstatement, is therefore filled by hand in its own test.
    dialog.template findChild<QLineEdit*>(QStringLiteral("edtName"))->setText(name);
    dialog.template findChild<QPlainTextEdit*>(QStringLiteral("mComments"))->setPlainText(text);
    // The click is delivered synchronously, so validation and its message boxes are over when this
    // returns and the caller can check the outcome at once.
    QTest::mouseClick(dialog.template findChild<QPushButton*>(QStringLiteral("btnOk")), Qt::LeftButton);
}

// One row of the validation table. The outcome is held in two independent fields: closed with an
// empty shown demands silent acceptance, while not closed demands exactly the one text in shown.
struct TTextCase {
    const char* dialog; // "comments", "opinion", "blow"
    QString name;
    QString text;
    bool closed;
    QString shown; // the refusal shown, empty when none
};

// Kinds other than "opinion" and "blow" fall through to the plain TEnterComments. The result is
// held by the base type, so one loop can fill and check the three dialogs alike.
std::unique_ptr<TEnterComments> MakeDialog(const char* kind)
{
    // Wrapped in QLatin1String so that the characters are compared, not the addresses of two C
    // strings.
    if (QLatin1String(kind) == QLatin1String("opinion"))
        return std::make_unique<TfEnterOpinion>();
    if (QLatin1String(kind) == QLatin1String("blow"))
        return std::make_unique<TfEnterReadingComments>();
    return std::make_unique<TEnterComments>();
}

TEST(CommentDialogs, NameAndTextAreValidatedAsEachDialogSays)
{
    // Name and text faults are gathered into a single box, name first, with a blank line between
    // them. The comment dialog needs both fields, the opinion dialog only the name, and the blow
    // dialog neither. Personal details are found whatever their case: "DAYWORKER" is refused here
    // and "Dayworker" in the outlier test below.
    const TTextCase cases[] = {
        {"comments", "", "", false, "Please enter your name\r\n\r\nPlease enter a comment"},
        {"comments", "Dr Who", "", false, "Please enter a comment"},
        {"comments", "Dr Who", "Fine record", true, ""},
        // The base dialog does not look for personal details.
        {"comments", "Dr Who", "Test Dayworker", true, ""},
        {"opinion", "Dr Who", "", true, ""},
        {"opinion", "", "", false, "Please enter your name"},
        {"opinion", "Dr Who", "Seen with DAYWORKER today", false, Personal},
        {"opinion", "", "t0001 again", false, "Please enter your name\r\n\r\n" + Personal},
        // An empty middle name never matches.
        {"opinion", "Dr Who", "Nothing personal here", true, ""},
        {"blow", "", "", true, ""},
        {"blow", "", "blown by test", false, Personal},
    };
    // Declared outside the loop because the dialogs receive a raw pointer to it and must not
    // outlive it.
    auto record = DayWorker();
    for (const TTextCase& c : cases) {
        SCOPED_TRACE(std::string(c.dialog) + " / " + c.name.toStdString() + " / " + c.text.toStdString());
        // A new recorder for each row keeps the boxes of one row out of the comparison for the
        // next.
        TAnsweringBoxes boxes;
        std::unique_ptr<TEnterComments> dialog = MakeDialog(c.dialog);
        dialog->SetRecord(record.get());
        FillAndOk(*dialog, c.name, c.text);
        EXPECT_EQ(!dialog->isVisible(), c.closed);
        // Checked besides visibility, since a refusal must also leave the result at mrNone and not
        // at a code that a caller would take for acceptance.
        EXPECT_EQ(dialog->result(), c.closed ? mrOK : mrNone);
        EXPECT_EQ(boxes.texts, c.shown.isEmpty() ? QStringList() : QStringList{c.shown});
        if (!c.closed) {
            EXPECT_EQ(dialog->GetComment(), c.text); // a refusal keeps what was typed
            EXPECT_EQ(dialog->GetUserName(), c.name);
        }
    }
}

TEST(CommentDialogs, CombinedResultsRefuseFirstThenWarn)
{
    // The three arrays are read in parallel, so a new case needs an entry in each and a higher
    // loop bound. The severer result wins in either order: warn with refuse at index 3 and refuse
    // with accept at index 4 both give refuse.
    const TValidationResult a[] = {vrAccept, vrAccept, vrWarn, vrWarn, vrRefuse, vrAccept};
    const TValidationResult b[] = {vrAccept, vrWarn, vrWarn, vrRefuse, vrAccept, vrRefuse};
    const TValidationResult expected[] = {vrAccept, vrWarn, vrWarn, vrRefuse, vrRefuse, vrRefuse};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(CombineValidation(a[i], b[i]), expected[i]) << i;
}

TEST(CommentDialogs, TheBlowDialogShowsTheReadingsStatusAndComment)
{
    TfEnterReadingComments dialog;
    EXPECT_EQ(dialog.cbStatus->count(), 4);
    EXPECT_EQ(dialog.cbStatus->itemText(3), "Checked and Bad");
    EXPECT_EQ(dialog.lblNote->text(),
              "Setting to \"Checked and Bad\" will exclude the reading from the analysis");
    auto record = DayWorker();
    TSpirometryList* timeline = record->GetRecord()->GetTimeline();
    // The timeline mixes events with readings, so the first reading is searched for. The loop has
    // no upper bound and relies on the record having at least one reading; the index found serves
    // both the editable and the read-only view.
    int index = 0;
    while (!record->GetRecordReadOnly()->GetTimeline()->GetTimelineItem(index)->IsReading())
        ++index;
    timeline->GetReading(index)->SetComment(rsCheckedAndSuspect, QStringLiteral("Nurse"),
                                            QStringLiteral("coughed"));
    dialog.LoadFromReading(record->GetRecordReadOnly()->GetTimeline()->GetTimelineItem(index)->AsReading());
    EXPECT_EQ(dialog.GetStatus(), rsCheckedAndSuspect);
    EXPECT_EQ(dialog.GetComment(), "coughed");
    // Loading null into the dialog that still shows the nurse's comment proves that the fields are
    // reset, not merely left as they were.
    dialog.LoadFromReading(nullptr);
    EXPECT_EQ(dialog.GetStatus(), rsUnchecked);
    EXPECT_EQ(dialog.GetComment(), "");
}

// The date-range dialog over a record, with two suggestions.
class DateRangeDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        record = DayWorker();
        dialog.SetRecord(record.get());
        // Both ranges are in place before show(), after which the tests expect the list filled and
        // its first row chosen. The first range ends at 23:59:59 so that the whole of 7 January
        // belongs to it.
        dialog.GetSuggestedRanges()->AddDateRange(QStringLiteral("First week"), EncodeDate(2007, 1, 1),
                                                  EncodeDate(2007, 1, 7) + EncodeTime(23, 59, 59, 0));
        dialog.GetSuggestedRanges()->AddDateRange(QStringLiteral("Second day"),
                                                  EncodeDate(2007, 1, 2) + EncodeTime(6, 30, 0, 0),
                                                  EncodeDate(2007, 1, 2) + EncodeTime(18, 0, 0, 0));
        dialog.show();
    }

    // Declared before the dialog so that it is destroyed after it; the dialog holds a raw pointer
    // to this record.
    std::unique_ptr<TSpirometryRecordContainer> record;
    TfenterSerixComment dialog;
};

TEST_F(DateRangeDialog, SuggestionsAndPickersFollowEachOther)
{
    ASSERT_EQ(dialog.lbSuggestedDates->count(), 2);
    EXPECT_EQ(dialog.lbSuggestedDates->currentRow(), 0);
    EXPECT_DOUBLE_EQ(dialog.GetStartDate(), EncodeDate(2007, 1, 1));
    // Dates are doubles counting days, and adding a time of day can round. One second is about
    // 1.2e-5 of a day, so a tolerance of 1e-9 still catches an error of a single second.
    EXPECT_NEAR(dialog.GetEndDate(), EncodeDate(2007, 1, 7) + EncodeTime(23, 59, 59, 0), 1e-9);

    QListWidgetItem* second = dialog.lbSuggestedDates->item(1);
    // An item view takes its mouse events on the viewport, and visualItemRect gives viewport
    // coordinates.
    QTest::mouseClick(dialog.lbSuggestedDates->viewport(), Qt::LeftButton, {},
                      dialog.lbSuggestedDates->visualItemRect(second).center());
    EXPECT_NEAR(dialog.GetStartDate(), EncodeDate(2007, 1, 2) + EncodeTime(6, 30, 0, 0), 1e-9);
    EXPECT_NEAR(dialog.GetEndDate(), EncodeDate(2007, 1, 2) + EncodeTime(18, 0, 0, 0), 1e-9);
    EXPECT_EQ(dialog.lbSuggestedDates->currentRow(), 1);

    // A suggestion is selected only while the pickers match it: one second past 18:00:00 clears
    // the row to -1, and putting the second back selects row 1 again.
    dialog.dtpToTime->setTime(QTime(18, 0, 1));
    EXPECT_EQ(dialog.lbSuggestedDates->currentRow(), -1);
    dialog.dtpToTime->setTime(QTime(18, 0, 0));
    EXPECT_EQ(dialog.lbSuggestedDates->currentRow(), 1);

    // The words go in at the caret.
    dialog.mComments->setPlainText(QStringLiteral("Off sick  at home"));
    QTextCursor caret = dialog.mComments->textCursor();
    // "Off sick " has nine characters, so position 9 lies between the two spaces and the inserted
    // words get one on either side. The range starts and ends on one day, hence a single date
    // without times. textCursor() gives a copy, which must be set back to take effect.
    caret.setPosition(9);
    dialog.mComments->setTextCursor(caret);
    QTest::mouseClick(dialog.sbAddDates, Qt::LeftButton);
    EXPECT_TRUE(dialog.GetDatesAdded());
    EXPECT_EQ(dialog.GetComment(), "Off sick 2nd January at home");

    // Hiding ends a use of the dialog: the flag and the suggestions are dropped, so a dialog that
    // is shown again needs its ranges added anew.
    dialog.hide();
    EXPECT_FALSE(dialog.GetDatesAdded());
    EXPECT_EQ(dialog.GetSuggestedRanges()->GetCount(), 0);
}

TEST_F(DateRangeDialog, OkRefusesWarnsOrAccepts)
{
    const QString notAdded =
        QStringLiteral("You have not added the dates to the text of the comment. This is not "
                       "compulsory, but is usually a good idea.");
    const QString ask = QStringLiteral("\r\rDo you wish to save the comment anyway?");
    // The missing dates are only a warning. Alone, it gets the question appended and the answer
    // decides; together with a refusal, as in "nothing", it is listed without the question and the
    // dialog stays open even though the box is answered with Yes.
    struct {
        const char* what;
        QString name, text;
        bool endBeforeStart, datesAdded;
        int answer;
        bool closed;
        QStringList shown;
    } cases[] = {
        {"all given", "Dr Who", "Holiday", false, true, IDYES, true, {}},
        {"end before start",
         "Dr Who",
         "Holiday",
         true,
         true,
         IDYES,
         false,
         {"Please ensure the End Date is after the start date."}},
        {"nothing",
         "",
         "",
         false,
         false,
         IDYES,
         false,
         {"Please enter your name.\r\rPlease enter a comment.\r\r" + notAdded}},
        {"no dates, Yes", "Dr Who", "Holiday", false, false, IDYES, true, {notAdded + ask}},
        {"no dates, No", "Dr Who", "Holiday", false, false, IDNO, false, {notAdded + ask}},
        {"names the patient", "Dr Who", "Test was away", false, true, IDYES, false, {Personal}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TAnsweringBoxes boxes(c.answer);
        // Shown before the values are set, so that the show() inside FillAndOk finds the dialog
        // already visible and causes no further show event.
        dialog.show();
        dialog.SetStartDate(EncodeDate(2007, 1, 3));
        // The start is 3 January, so an end on the 2nd gives the reversed range and one on the 4th
        // a valid one.
        dialog.SetEndDate(EncodeDate(2007, 1, c.endBeforeStart ? 2 : 4));
        dialog.SetDatesAdded(c.datesAdded);
        FillAndOk(dialog, c.name, c.text);
        EXPECT_EQ(!dialog.isVisible(), c.closed);
        EXPECT_EQ(boxes.texts, c.shown);
        if (!c.closed)
            EXPECT_EQ(dialog.GetComment(), c.text);
        // A refused dialog is still open here; hiding it lets the next row start from a closed
        // one.
        dialog.hide();
    }
}

// A record that already holds one comment and one opinion. The counts in the tests therefore begin
// at 1, and an edit that keeps the old entry must bring them to 2.
class Edits : public ::testing::Test
{
protected:
    void SetUp() override
    {
        record = DayWorker();
        TSpirometryRecord* r = record->GetRecord();
        r->AddComment(QStringLiteral("Dr Who"), QStringLiteral("Off sick"), true, EncodeDate(2007, 1, 8),
                      EncodeDate(2007, 1, 9));
        r->AddOpinion(QStringLiteral("Dr No"), QStringLiteral("Looks occupational"), EncodeDate(2007, 2, 1),
                      esProbable);
        // The options outlive a single test and the edits overwrite this name with the one typed,
        // so it is set again to keep the tests independent of their order.
        ProgramOptions().SetUserName(QStringLiteral("Dr Default"));
    }

    std::unique_ptr<TSpirometryRecordContainer> record;
    TAnsweringBoxes boxes{IDYES};
};

TEST_F(Edits, EditingACommentKeepsTheOldOneDeleted)
{
    // Registered before EditComment is called, because that call does not return until its dialog
    // has been closed.
    WhenOpen<TfenterSerixComment>([](TfenterSerixComment* dialog) {
        EXPECT_EQ(dialog->GetUserName(), "Dr Default");
        EXPECT_EQ(dialog->lbSuggestedDates->item(0)->text(), "Existing Dates");
        EXPECT_TRUE(dialog->cbExclude->isChecked());
        EXPECT_DOUBLE_EQ(dialog->GetStartDate(), EncodeDate(2007, 1, 8));
        FillAndOk(*dialog, QStringLiteral("Dr Edit"), QStringLiteral("Off sick all week"));
    });
    const TSerixCommentListReadOnly* comments = record->GetRecordReadOnly()->GetComments();
    ASSERT_TRUE(TfenterSerixComment::EditComment(*record, *comments->GetItem(0)));
    // The new text does not mention the dates, yet no box may appear: the warning about dates that
    // were not added is not expected in this edit.
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join('|').toStdString();
    ASSERT_EQ(comments->GetCount(), 2);
    // The position of the new comment in the list is not assumed. The deleted one of the two is
    // found by its flag and 1 - old is the other: 0 gives 1 and 1 gives 0.
    int old = comments->GetItem(0)->GetDeleted() ? 0 : 1;
    EXPECT_TRUE(comments->GetItem(old)->GetDeleted());
    EXPECT_EQ(comments->GetItem(old)->GetComment(), "Off sick");
    const TSerixCommentReadOnly* edited = comments->GetItem(1 - old);
    EXPECT_FALSE(edited->GetDeleted());
    EXPECT_EQ(edited->GetComment(), "Off sick all week");
    EXPECT_EQ(edited->GetUsername(), "Dr Edit");
    EXPECT_TRUE(edited->GetExcludeReadings());
    EXPECT_DOUBLE_EQ(edited->GetEndDate(), EncodeDate(2007, 1, 9));
    EXPECT_EQ(ProgramOptions().GetUserName(), "Dr Edit");
}

TEST_F(Edits, EditingAnOpinionKeepsItsDateAndCancelChangesNothing)
{
    const TSerixOpinionListReadOnly* opinions = record->GetRecordReadOnly()->GetOpinions();
    WhenOpen<TfEnterOpinion>([](TfEnterOpinion* dialog) { dialog->reject(); });
    // Cancelling comes first: the count of 1 checked after it is also the starting point for the
    // real edit that follows.
    EXPECT_FALSE(TfEnterOpinion::EditOpinion(*record, *opinions->GetItem(0)));
    EXPECT_EQ(opinions->GetCount(), 1);

    WhenOpen<TfEnterOpinion>([](TfEnterOpinion* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Edit Opinion");
        EXPECT_EQ(dialog->lblComments->text(), "Opinion:");
        EXPECT_EQ(dialog->GetUserName(), "Dr No"); // the opinion's own author
        EXPECT_EQ(dialog->GetScore(), esProbable);
        dialog->SetScore(esDefinite);
        FillAndOk(*dialog, QStringLiteral("Dr Yes"), QStringLiteral("Definitely"));
    });
    ASSERT_TRUE(TfEnterOpinion::EditOpinion(*record, *opinions->GetItem(0)));
    ASSERT_EQ(opinions->GetCount(), 2);
    // Unlike in the comment test, the order is part of the expectation: the old opinion stays
    // first and the new one follows it.
    EXPECT_TRUE(opinions->GetItem(0)->GetDeleted());
    const TSerixOpinionReadOnly* edited = opinions->GetItem(1);
    EXPECT_FALSE(edited->GetDeleted());
    EXPECT_EQ(edited->GetOpinion(), "Definitely");
    EXPECT_EQ(edited->GetScore(), esDefinite);
    EXPECT_DOUBLE_EQ(edited->GetDate(), EncodeDate(2007, 2, 1));
    EXPECT_EQ(ProgramOptions().GetUserName(), "Dr Yes");
}

TEST_F(Edits, CheckAllMarksTheOutliersGoodAndCommentsOverTheWholeDays)
{
    // Takes the record's own interpretation settings and then switches the interpretations off, so
    // that the outliers are calculated on the readings under those settings.
    TInterpretationContainer settings;
    settings.GetInterpretation()->Assign(*record->GetRecordReadOnly()->GetDemographic()->GetInterpretation());
    settings.GetInterpretation()->SetNoInterpretation();
    TCalculateSerix2bScore score;
    score.GetInterpreter().SetInterpretation(*settings.GetReadOnly(), *record->GetRecordReadOnly());
    score.CalculateForRecord(*record->GetRecordReadOnly(), nullptr);
    const TSerixExtremeReadings& outliers = score.GetExtremeReadings();
    // Stops the test when there are no outliers: GetReading(0) below needs one, and the count of
    // good readings would otherwise prove nothing.
    ASSERT_GT(outliers.GetCount(), 0);
    // One outlier was marked suspect before: it becomes good too.
    const TSpirometryReadingReadOnly* suspect = outliers.GetReading(0)->GetReading();
    const TSpirometryListReadOnly* timeline = record->GetRecordReadOnly()->GetTimeline();
    // The outlier gives only read-only access to its reading. The same object is found in the
    // read-only timeline by its address, and its index then leads to the editable reading.
    for (int i = 0; i < timeline->GetCount(); ++i)
        if (timeline->GetItem(i) == suspect)
            record->GetRecord()->GetTimeline()->GetReading(i)->SetStatus(rsCheckedAndSuspect);

    Tfcheckalloutliers dialog;
    dialog.SetRecord(record.get());
    dialog.SetScore(&score);
    dialog.show();
    EXPECT_EQ(dialog.edtname->text(), "Dr Default");
    EXPECT_EQ(dialog.mstatement->toPlainText(), "All outlying readings checked.");

    // A statement that names the patient is refused and the dialog stays.
    dialog.mstatement->setPlainText(QStringLiteral("Checked with Mr Dayworker"));
    QTest::mouseClick(dialog.btnOk, Qt::LeftButton);
    EXPECT_EQ(boxes.texts, QStringList{Personal});
    EXPECT_TRUE(dialog.isVisible());
    // Still just the comment from the fixture, so the refused statement has left no trace in the
    // record.
    EXPECT_EQ(record->GetRecordReadOnly()->GetComments()->GetCount(), 1);

    dialog.mstatement->setPlainText(QStringLiteral("All outlying readings checked."));
    dialog.edtname->setText(QStringLiteral("Dr Check"));
    QTest::mouseClick(dialog.btnOk, Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    // Outliers without a source cannot be marked and are taken off: with 5 outliers of which 1 has
    // no source, 4 must be good.
    EXPECT_EQ(outliers.CountByStatus().Good, outliers.GetCount() - outliers.CountByStatus().WithoutSource);

    const TSerixCommentListReadOnly* comments = record->GetRecordReadOnly()->GetComments();
    ASSERT_EQ(comments->GetCount(), 2);
    const TSerixCommentReadOnly* statement =
        comments->GetItem(0)->GetUsername() == "Dr Check" ? comments->GetItem(0) : comments->GetItem(1);
    EXPECT_EQ(statement->GetComment(), "All outlying readings checked.");
    EXPECT_FALSE(statement->GetExcludeReadings());
    // The statement covers the four weeks from midnight on 1 January to the last second of 28
    // January. The end is compared as text, which avoids a rounding difference in its time part.
    EXPECT_DOUBLE_EQ(statement->GetStartDate(), EncodeDate(2007, 1, 1));
    EXPECT_EQ(DateTimeToText(statement->GetEndDate()), "28/01/2007 23:59:59");
    EXPECT_EQ(ProgramOptions().GetUserName(), "Dr Check");
}

} // namespace
