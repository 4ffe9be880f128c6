// The data sheet's time operations: hours, days and years inserted and deleted at a cell, the record
// moved to a start date, selections by keyboard, Cut, Copy, Paste and Delete through the record's
// clipboard snippets, and the meter imports.

#include "WindowsAPI.h"
#include "datasheettesting.h"
#include "modalwindows.h"
#include "recordclipboard.h"
#include "services/DeviceServices.h"
#include "sxformat.h"
#include "ufSnippetSpace.h"

#include <QAction>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QDateEdit>
#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

namespace
{

// Gives weekday and time without the date, so the same hour one or more whole weeks apart reads
// alike. Tests that care about the date itself compare TDateTime values instead.
QString Clock(TDateTime time)
{
    return FormatDateTime(QStringLiteral("ddd hh:nn"), time);
}

// Each item of the record as "ddd hh:nn" and its reading's value or event's marker.
QStringList Items(const TSpirometryRecordContainer& record)
{
    // One index serves both lookups: i is the item's place in the whole timeline, and
    // GetReading(i) is asked only once IsReading() has held for that same place. Expected lists
    // therefore name readings and events in timeline order, for example "Tue 09:00 420" or "Tue
    // 22:00 b".
    QStringList texts;
    const TSpirometryListReadOnly* timeline = record.GetRecordReadOnly()->GetTimeline();
    for (int i = 0; i < timeline->GetCount(); ++i) {
        const TSpirometryItemReadOnly* item = timeline->GetTimelineItem(i);
        texts << Clock(item->GetDateTime()) + QLatin1Char(' ') +
                     (item->IsReading() ? QString::number(timeline->GetReading(i)->GetValue(rtPEF))
                                        : item->GetMarker());
    }
    return texts;
}

// Answers the next dialog of the type: the button (by object name) checked, then OK or Cancel.
template <class T> void Answer(QStringList checks, bool ok)
{
    // Must be called before the action that opens the dialog. T needs members btnOK and btnCancel,
    // so TfChooseDate, whose button is btnOk, is handled with WhenOpen directly. Each name has to
    // belong to a radio button of the dialog, because the found pointer is used at once. An empty
    // list accepts or cancels the dialog with its choices as they stand.
    WhenOpen<T>([checks, ok](T* dialog) {
        for (const QString& name : checks)
            dialog->template findChild<QRadioButton*>(name)->setChecked(true);
        (ok ? dialog->btnOK : dialog->btnCancel)->click();
    });
}

// Adds two things to the DataSheet fixture: a clipboard emptied after each test and selection by
// real key presses.
class DataSheetTime : public DataSheet
{
protected:
    void TearDown() override
    {
        // The clipboard is shared by the whole process, so a snippet left here would still be
        // found by the next test and could enable Paste there.
        QGuiApplication::clipboard()->clear();
        DataSheet::TearDown();
    }
    // Selects the cells from one to the other in the first column by Shift+Down.
    static void SelectDown(TfMDE* sheet, int fromRow, int steps)
    {
        // The focused cell is the anchor and counts as selected, so steps presses cover steps + 1
        // rows: from row 10 with 3 steps the selection spans rows 10 to 13.
        Focus(Cell(sheet, fromRow, 0));
        // The focus widget is looked up again for each press, so the keys follow the focus if a
        // press moves it to another cell.
        for (int i = 0; i < steps; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::ShiftModifier);
        DeliverQueued();
    }
};

// Readings on Monday to Thursday of the fixtures' week, with a bedtime at Tuesday 22:00.
std::unique_ptr<TSpirometryRecordContainer> Week()
{
    // The first argument of At is the day counted from Monday. The hours match cells of the sheet:
    // Tuesday 08:00, 09:00 and 20:00 are rows 7, 8 and 19 of column 1. The caller owns the record
    // and sheets get a plain pointer to it, so it has to outlive them.
    return RecordOf({{At(0, 12, 0), etReading, 400},
                     {At(1, 8, 0), etReading, 410},
                     {At(1, 9, 0), etReading, 420},
                     {At(1, 20, 0), etReading, 430},
                     {At(1, 22, 0), etGoToBed},
                     {At(2, 9, 0), etReading, 440},
                     {At(3, 10, 0), etReading, 450}});
}

// Each case starts from a new Week(), runs one action and compares the whole timeline, so items
// that should have stayed put are checked along with those that moved.
TEST_F(DataSheetTime, PeriodEditsAtTheActiveCellOrFromTheStart)
{
    struct TCase {
        const char* action;
        // Row r stands for the hour r + 1 and column 0 is Monday, so row 8, column 1 is Tuesday
        // 09:00 and row 19, column 1 is Tuesday 20:00.
        int row, column; // -1: no cell focused
        QStringList expected;
    };
    // With no cell focused the edit starts at the beginning, so all seven items move. Deleting the
    // hour at Tuesday 09:00 drops the 420 reading and brings later items an hour forward, 20:00 to
    // 19:00. The year inserted at Thursday 01:00 moves just the last reading; 365 days are 52
    // weeks and one day, so Thursday is shown as Friday.
    const TCase cases[] = {
        // The cell labelled 9 am of Tuesday: Tuesday 09:00 to Wednesday 08:59:59 goes, the rest a day
        // earlier.
        {"actnDelDay", 8, 1, {"Mon 12:00 400", "Tue 08:00 410", "Tue 09:00 440", "Wed 10:00 450"}},
        {"actnInsHour",
         -1,
         -1,
         {"Mon 13:00 400", "Tue 09:00 410", "Tue 10:00 420", "Tue 21:00 430", "Tue 23:00 b", "Wed 10:00 440",
          "Thu 11:00 450"}},
        {"actnInsDay",
         19,
         1,
         {"Mon 12:00 400", "Tue 08:00 410", "Tue 09:00 420", "Wed 20:00 430", "Wed 22:00 b", "Thu 09:00 440",
          "Fri 10:00 450"}},
        {"actnDelHour",
         8,
         1,
         {"Mon 12:00 400", "Tue 08:00 410", "Tue 19:00 430", "Tue 21:00 b", "Wed 08:00 440",
          "Thu 09:00 450"}},
        {"actnInsyear",
         0,
         3,
         {"Mon 12:00 400", "Tue 08:00 410", "Tue 09:00 420", "Tue 20:00 430", "Tue 22:00 b", "Wed 09:00 440",
          "Fri 10:00 450"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.action);
        auto record = Week();
        TfMDE* sheet = Open(record.get());
        ASSERT_EQ(sheet->GetEditMode(), TfMDE::emEditing);
        if (c.row >= 0)
            Focus(Cell(sheet, c.row, c.column));
        QAction* action = sheet->findChild<QAction*>(QString::fromLatin1(c.action));
        ASSERT_NE(action, nullptr);
        ASSERT_TRUE(action->isEnabled());
        action->trigger();
        DeliverQueued();
        EXPECT_EQ(Items(*record), c.expected);
        // Outside Editing none of them.
        sheet->SetReadOnly(true);
        EXPECT_FALSE(action->isEnabled());
        // Deleting the parent takes the sheet with it, while the record it points to still exists;
        // the record goes at the end of this pass.
        delete sheet->parentWidget();
    }
}

// Covers three outcomes of the same dialog: accepted with items in the record, cancelled, and
// accepted with an empty record.
TEST_F(DataSheetTime, MoveStartDateMovesTheFirstDayOrShowsThatWeek)
{
    auto record = RecordOf({{At(0, 12, 0), etReading, 400}, {At(2, 9, 0), etReading, 440}});
    TfMDE* sheet = Open(record.get());
    const TDateTime chosen = EncodeDate(2007, 3, 14);
    WhenOpen<TfChooseDate>([chosen](TfChooseDate* dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Please select date ..."));
        // The dialog opens on the date of the first item's day, which the checks below then
        // replace.
        EXPECT_EQ(dialog->GetDate(), Monday);
        dialog->SetDate(chosen);
        dialog->btnOk->click();
    });
    sheet->actnMoveStartDate->trigger();
    DeliverQueued();
    const TSpirometryListReadOnly* timeline = record->GetRecordReadOnly()->GetTimeline();
    // The shift is a whole number of days: the first item's day becomes the chosen date, times of
    // day stay, and the gap of two days between the items is kept.
    EXPECT_EQ(timeline->GetTimelineItem(0)->GetDateTime(), chosen + EncodeTime(12, 0, 0, 0));
    EXPECT_EQ(timeline->GetTimelineItem(1)->GetDateTime(), chosen + 2 + EncodeTime(9, 0, 0, 0));
    EXPECT_EQ(sheet->GetStartDate(), chosen);

    // Cancel changes nothing.
    WhenOpen<TfChooseDate>([](TfChooseDate* dialog) {
        dialog->SetDate(Monday);
        dialog->btnCancel->click();
    });
    sheet->actnMoveStartDate->trigger();
    DeliverQueued();
    EXPECT_EQ(timeline->GetTimelineItem(0)->GetDateTime(), chosen + EncodeTime(12, 0, 0, 0));

    // With no items there is nothing to move, so the choice can show only in the sheet's start
    // date. A day other than the earlier one is picked, so that the result cannot be mistaken for
    // the first sheet's.
    auto empty = RecordOf({});
    TfMDE* blank = Open(empty.get());
    ASSERT_EQ(blank->GetEditMode(), TfMDE::emEditing);
    WhenOpen<TfChooseDate>([chosen](TfChooseDate* dialog) {
        dialog->SetDate(chosen + 1);
        dialog->btnOk->click();
    });
    blank->actnMoveStartDate->trigger();
    DeliverQueued();
    EXPECT_EQ(blank->GetStartDate(), chosen + 1);
}

// One sheet is put through combinations of four conditions, and the enabled state of four commands
// is compared for each.
TEST_F(DataSheetTime, EditCommandsFollowSelectionModeClipboardAndFocus)
{
    TMainWindowWithRecord main(Week());
    main.Command("actnNewDataSheet")->trigger();
    DeliverQueued();
    TfMDE* sheet = main.Form->findChild<TfMDE*>();
    ASSERT_NE(sheet, nullptr);
    struct TCase {
        // The first four are set up by the loop, the next four are expected. In the cases below
        // Copy needs a selection, Cut and Delete a selection and Editing, and Paste a snippet,
        // Editing and a focused cell, with or without a selection.
        bool selection, editing, snippet, focus;
        bool cut, copy, paste, del;
    };
    const TCase cases[] = {
        {false, true, false, true, false, false, false, false},
        {true, true, false, true, true, true, false, true},
        {true, false, false, true, false, true, false, false},
        {false, true, true, true, false, false, true, false},
        {false, true, true, false, false, false, false, false},
        {false, false, true, true, false, false, false, false},
        {true, true, true, true, true, true, true, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.selection << c.editing << c.snippet << c.focus);
        sheet->SetReadOnly(!c.editing);
        ASSERT_EQ(sheet->GetEditMode(), c.editing ? TfMDE::emEditing : TfMDE::emReadOnly);
        // Clears what an earlier case put there; otherwise a case without a snippet would still
        // find one.
        QGuiApplication::clipboard()->clear();
        if (c.snippet)
            CopyRecordItemsToClipboard(*main.Record->GetRecordReadOnly(), true, true, Monday, Monday + 7);
        if (c.focus) {
            Focus(Cell(sheet, 11, 0));
        } else {
            // Moves the focus to a control that is not a cell, which leaves Paste without a
            // target.
            Focus(sheet->chkx10);
        }
        DeliverQueued();
        // The sheet is reused for all cases, so the previous selection is dropped before this case
        // makes its own, or goes without.
        sheet->ClearSelection();
        if (c.selection) {
            sheet->StartKeyboardSelection(10, 0);
            sheet->SetSelectionEnd(sheet->CellTime(12, 0));
        }
        // The enabled states are refreshed here, after all four conditions are in place, and read
        // straight afterwards.
        main.Form->UpdateActions();
        EXPECT_EQ(main.Command("EditCut1")->isEnabled(), c.cut);
        EXPECT_EQ(main.Command("EditCopy1")->isEnabled(), c.copy);
        EXPECT_EQ(main.Command("EditPaste1")->isEnabled(), c.paste);
        EXPECT_EQ(main.Command("EditDelete1")->isEnabled(), c.del);
    }
}

// The same Ctrl+C gives two results: the cell's text while nothing is selected, and a record
// snippet once a selection exists.
TEST_F(DataSheetTime, ShiftArrowsSelectAndCtrlCCopiesTheSnippetOrTheText)
{
    TMainWindowWithRecord main(Week());
    main.Command("actnNewDataSheet")->trigger();
    DeliverQueued();
    TfMDE* sheet = main.Form->findChild<TfMDE*>();
    ASSERT_NE(sheet, nullptr);
    // Fixes the week shown, so that row 11, column 0 is Monday 12:00 and holds the 400 reading.
    sheet->ShowWeekStarting(Monday);
    TNumericEdit* noon = Cell(sheet, 11, 0);

    // Without a selection the cell's own copy: its text.
    Focus(noon);
    QTest::keyClick(noon, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(noon, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("400"));
    EXPECT_FALSE(ClipboardHasRecordItems());

    // Kept from before the selection, to check both the paler colour while selected and its return
    // afterwards. CellColours is indexed by row, then column.
    const TColor plain = sheet->CellColours[10][0];
    SelectDown(sheet, 10, 3);
    EXPECT_TRUE(sheet->GetSelectionExists());
    // A cell reaches half an hour to either side of its hour. Row 10 is 11:00 and starts at 10:30;
    // three steps down, row 13 is 14:00 and ends at 14:30.
    EXPECT_EQ(Clock(sheet->GetSelectionStart()), "Mon 10:30");
    EXPECT_EQ(Clock(sheet->GetSelectionEnd()), "Mon 14:30");
    EXPECT_EQ(sheet->CellColours[10][0], PaleColour(plain));
    main.Form->UpdateActions();
    EXPECT_TRUE(main.Command("EditCopy1")->isEnabled());

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
    DeliverQueued();
    EXPECT_TRUE(ClipboardHasRecordItems());

    // A plain arrow ends it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_FALSE(sheet->GetSelectionExists());
    EXPECT_EQ(sheet->CellColours[10][0], plain);
}

// The steps build on one another: each expected list starts from the record as the previous step
// left it.
TEST_F(DataSheetTime, CutDeleteAndPasteWithTheDialogsChoices)
{
    auto record = Week();
    TfMDE* sheet = Open(record.get());
    // The cells of Tuesday 20:00 to 22:00 (19:30 to 22:30: a reading and the bedtime).
    auto select = [sheet] {
        sheet->StartKeyboardSelection(19, 1);
        sheet->SetSelectionEnd(sheet->CellTime(21, 1));
    };
    // These actions belong to no window and differ in nothing but their object names, so
    // ExecuteAction has to tell the commands apart by name.
    QAction cut, del, paste;
    cut.setObjectName(QStringLiteral("EditCut1"));
    del.setObjectName(QStringLiteral("EditDelete1"));
    paste.setObjectName(QStringLiteral("EditPaste1"));

    // Cancel changes nothing.
    const QStringList before = Items(*record);
    select();
    // Closing up would change later times if it were accepted, so an unchanged list shows that
    // Cancel was honoured.
    Answer<TfCutRemoveSpace>({"rbBackward"}, false);
    // True means the command was recognised, not that anything was cut: it is returned for a
    // cancelled dialog too. The selection survives the cancel, and the next cut uses it without
    // selecting again.
    ASSERT_TRUE(sheet->ExecuteAction(&cut));
    DeliverQueued();
    EXPECT_EQ(Items(*record), before);
    EXPECT_FALSE(ClipboardHasRecordItems());

    // "Readings Only" with "Do not move Cells": the readings go, the event and later times stay. The
    // dialog is back at its defaults.
    WhenOpen<TfCutRemoveSpace>([](TfCutRemoveSpace* dialog) {
        EXPECT_TRUE(dialog->rbNoMove->isChecked());
        EXPECT_TRUE(dialog->rbeventsandreadings->isChecked());
        dialog->rbreadings->setChecked(true);
        dialog->btnOK->click();
    });
    ASSERT_TRUE(sheet->ExecuteAction(&cut));
    DeliverQueued();
    // Of the two items between 19:30 and 22:30 the 430 reading is gone and the bedtime remains.
    EXPECT_EQ(Items(*record), (QStringList{"Mon 12:00 400", "Tue 08:00 410", "Tue 09:00 420", "Tue 22:00 b",
                                           "Wed 09:00 440", "Thu 10:00 450"}));
    EXPECT_TRUE(ClipboardHasRecordItems());
    EXPECT_FALSE(sheet->GetSelectionExists());

    // Delete with closing up, leaving the clipboard alone.
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    select();
    Answer<TfCutRemoveSpace>({"rbBackward"}, true);
    ASSERT_TRUE(sheet->ExecuteAction(&del));
    DeliverQueued();
    // The removed stretch of 19:30 to 22:30 is three hours long, so Wednesday 09:00 becomes 06:00
    // and Thursday 10:00 becomes 07:00. Items before it keep their times.
    EXPECT_EQ(Items(*record), (QStringList{"Mon 12:00 400", "Tue 08:00 410", "Tue 09:00 420", "Wed 06:00 440",
                                           "Thu 07:00 450"}));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
    EXPECT_FALSE(sheet->GetSelectionExists());

    // The paste dialog keeps what was chosen last.
    CopyRecordItemsToClipboard(*record->GetRecordReadOnly(), true, true, At(0, 11, 30), At(0, 12, 30));
    Focus(Cell(sheet, 4, 3));
    WhenOpen<TfInsertPasteSpace>([](TfInsertPasteSpace* dialog) {
        EXPECT_TRUE(dialog->rbForward->isChecked());
        EXPECT_TRUE(dialog->rbeventsandreadings->isChecked());
        // The choice is made and then cancelled, yet the next dialog must open with it. This
        // differs from the cut dialog, which came back at its defaults.
        dialog->rbNoMove->setChecked(true);
        dialog->btnCancel->click();
    });
    ASSERT_TRUE(sheet->ExecuteAction(&paste));
    DeliverQueued();
    WhenOpen<TfInsertPasteSpace>([](TfInsertPasteSpace* dialog) {
        EXPECT_TRUE(dialog->rbNoMove->isChecked());
        dialog->btnOK->click();
    });
    ASSERT_TRUE(sheet->ExecuteAction(&paste));
    DeliverQueued();
    // Row 4, column 3 is Thursday 05:00, whose cell starts at 04:30. The snippet's 11:30 lands
    // there and its 12:00 reading at 05:00. A single pasted 400 also shows that the cancelled
    // paste added nothing, and 07:00 stays because cells were not to move.
    EXPECT_EQ(Items(*record), (QStringList{"Mon 12:00 400", "Tue 08:00 410", "Tue 09:00 420", "Wed 06:00 440",
                                           "Thu 05:00 400", "Thu 07:00 450"}));
}

TEST_F(DataSheetTime, OneAmToThreeAmPastedAtEightAmPutsOneOClockAtEight)
{
    auto record = RecordOf({{At(0, 1, 0), etReading, 300},
                            {At(0, 2, 0), etReading, 310},
                            {At(0, 3, 0), etReading, 320},
                            {At(2, 12, 0), etReading, 500}});
    TfMDE* sheet = Open(record.get());
    QAction copy, paste;
    copy.setObjectName(QStringLiteral("EditCopy1"));
    paste.setObjectName(QStringLiteral("EditPaste1"));
    // Rows 0 to 2 are 01:00 to 03:00, so the snippet starts at 00:30, half an hour before its
    // first reading.
    SelectDown(sheet, 0, 2);
    EXPECT_EQ(Clock(sheet->GetSelectionStart()), "Mon 00:30");
    EXPECT_EQ(Clock(sheet->GetSelectionEnd()), "Mon 03:30");
    ASSERT_TRUE(sheet->ExecuteAction(&copy));
    ASSERT_TRUE(ClipboardHasRecordItems());
    // Row 7, column 2 is Wednesday 08:00 and its cell starts at 07:30. Lining up 00:30 with 07:30
    // puts 01:00 at 08:00; lining it up with 08:00 would put the reading at 08:30.
    Focus(Cell(sheet, 7, 2));
    Answer<TfInsertPasteSpace>({"rbNoMove"}, true);
    ASSERT_TRUE(sheet->ExecuteAction(&paste));
    DeliverQueued();
    EXPECT_EQ(Items(*record), (QStringList{"Mon 01:00 300", "Mon 02:00 310", "Mon 03:00 320", "Wed 08:00 300",
                                           "Wed 09:00 310", "Wed 10:00 320", "Wed 12:00 500"}));
}

TEST_F(DataSheetTime, ClipboardFailuresAndForeignSnippetsChangeNothing)
{
    auto record = Week();
    TfMDE* sheet = Open(record.get());
    const QStringList before = Items(*record);
    QAction cut, paste;
    cut.setObjectName(QStringLiteral("EditCut1"));
    paste.setObjectName(QStringLiteral("EditPaste1"));

    // The sheet copies through this replaceable member, so a locked clipboard can be imitated by
    // throwing from it.
    sheet->CopyToClipboard = [](const TSpirometryRecordReadOnly&, bool, bool, TDateTime, TDateTime) {
        throw Exception(QStringLiteral("locked"));
    };
    sheet->StartKeyboardSelection(7, 1);
    sheet->SetSelectionEnd(sheet->CellTime(8, 1));
    Answer<TfCutRemoveSpace>({}, true);
    // The exception does not leave ExecuteAction: the command still counts as handled and the user
    // gets one message. The record must stay whole, since readings cut without a copy would be
    // lost.
    ASSERT_TRUE(sheet->ExecuteAction(&cut));
    DeliverQueued();
    EXPECT_EQ(boxes.texts, QStringList{"Unable to open the clipboard, it has probably been locked by another "
                                       "program."});
    EXPECT_EQ(Items(*record), before);

    // A document of the record format with another root.
    boxes.texts.clear();
    // The buffer reads from this array without taking it over, so the array has to live as long as
    // the stream.
    QByteArray bytes("<other/>");
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadOnly);
    // Stored under the record's own format, the bytes are taken for a snippet, and the paste fails
    // on their content.
    CopyStreamToClipboard(GetRecordClipboardFormat(), stream);
    Focus(Cell(sheet, 4, 3));
    Answer<TfInsertPasteSpace>({}, true);
    ASSERT_TRUE(sheet->ExecuteAction(&paste));
    DeliverQueued();
    // The message may arrive through either collector, so the two are added up. This has to be an
    // ASSERT, because front() in the next check needs a list that is not empty.
    ASSERT_EQ(boxes.texts.size() + shown.texts.size(), 1);
    EXPECT_TRUE((boxes.texts + shown.texts).front().contains(QStringLiteral("root")))
        << (boxes.texts + shown.texts).front().toStdString();
    EXPECT_EQ(Items(*record), before);
}

// Stands in for both meter services at once. The one Execute overrides both interfaces, so runs
// through either are counted together.
class TFakeMeter : public Ifmwd, public Ifbrevo1tcomport
{
public:
    explicit TFakeMeter(TDateTime answer) : Answer(answer) {}
    TDateTime Execute(QWidget*, TSpirometryRecord& record) override
    {
        // A time above zero is added to the record as a reading and returned; zero stands for an
        // import that brought nothing and leaves the record as it was.
        if (Answer > 0)
            record.GetTimeline()->AddReading(Answer, 1, {rtPEF}, {510}, {T3SYes});
        ++Runs;
        return Answer;
    }
    // Public so that a test can change the outcome between two runs of the same object.
    TDateTime Answer;
    // Goes up on empty imports as well, which lets a test tell "ran and found nothing" from "did
    // not run".
    int Runs = 0;
};

TEST_F(DataSheetTime, MeterImportsShowTheWeekOfTheEarliestReading)
{
    auto record = Week();
    TfMDE* sheet = Open(record.get());
    // Neither meter service is registered yet, so the imports are disabled and the panel takes no
    // width.
    EXPECT_FALSE(sheet->actnImportBrevo1->isEnabled());
    EXPECT_FALSE(sheet->actnImportMWD->isEnabled());
    EXPECT_TRUE(sheet->pnlmwd->isHidden());
    EXPECT_EQ(sheet->pnlmwd->width(), 0);
    EXPECT_EQ(sheet->sbbrevo1->toolTip(), QStringLiteral("Import Readings from Brevo-1 Meter"));

    // Three weeks after the fixtures' Monday and well past the last item of Week(), so the sheet
    // must change weeks to show it.
    const TDateTime later = Monday + 21 + EncodeTime(7, 15, 0, 0);
    auto meter = std::make_shared<TFakeMeter>(later);
    Services().Register<Ifmwd>(meter);
    Services().Register<Ifbrevo1tcomport>(meter);
    // The sheet takes notice of the newly registered services on this update; the import actions
    // are checked after it.
    sheet->UpdateGrid();
    ASSERT_TRUE(sheet->actnImportMWD->isEnabled());
    ASSERT_TRUE(sheet->actnImportBrevo1->isEnabled());
    sheet->actnImportMWD->trigger();
    DeliverQueued();
    EXPECT_EQ(meter->Runs, 1);
    // The start date is the Monday of the new reading's week, without its 07:15.
    EXPECT_EQ(sheet->GetStartDate(), Monday + 21);

    // Nothing imported: the week stays.
    meter->Answer = 0;
    // Uses the button and the other service this time. Runs reaching 2 proves the import was
    // started although the week stays.
    sheet->sbbrevo1->click();
    DeliverQueued();
    EXPECT_EQ(meter->Runs, 2);
    EXPECT_EQ(sheet->GetStartDate(), Monday + 21);

    // A read-only record takes no import.
    record->GetRecord()->SetReadOnly(true);
    sheet->UpdateGrid();
    EXPECT_FALSE(sheet->actnImportMWD->isEnabled());
    // The registrations belong to neither sheet nor record, so they are taken back here; the
    // checks at the start of this test count on none being present.
    Services().Unregister<Ifmwd>();
    Services().Unregister<Ifbrevo1tcomport>();
}

// A mouse event on the widget at the point, with the left button held during moves.
void Mouse(QWidget* widget, QEvent::Type type, QPoint point)
{
    // Qt separates the button that caused an event from those held during it. A move has no
    // causing button, and a release names the left button while no longer listing it as held.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent mouse(type, point, widget->mapToGlobal(point), button, held, Qt::NoModifier);
    // sendEvent delivers at once and does not take ownership, so the event can live on the stack
    // and its effects can be checked on return.
    QApplication::sendEvent(widget, &mouse);
}

// The point is in the widget's own coordinates, as Mouse expects; geometry() would give it in the
// parent's.
QPoint Centre(QWidget* widget)
{
    return widget->rect().center();
}

TEST_F(DataSheetTime, DragsSelectFromTwoCellsAndScrollBeyondTheSide)
{
    // The second item, nine days after Monday, sets how far the scrolling at the end may go.
    auto record = RecordOf({{At(0, 12, 0), etReading, 400}, {At(9, 12, 0), etReading, 450}});
    TfMDE* sheet = Open(record.get());
    ASSERT_TRUE(sheet->GetNoInterpretation());
    struct TCase {
        int toRow, toColumn;
        bool exists;
        const char *start, *end;
    };
    // The order is by time, not by row: from row 10 on Monday to row 8 on Tuesday runs forward,
    // from 10:30 to 09:30 the next day.
    const TCase cases[] = {
        {10, 0, false, "", ""},                  // one cell, one hour
        {11, 0, true, "Mon 10:30", "Mon 12:30"}, // two cells
        {8, 1, true, "Mon 10:30", "Tue 09:30"},  // across a day
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.toRow);
        TNumericEdit* from = Cell(sheet, 10, 0);
        TNumericEdit* to = Cell(sheet, c.toRow, c.toColumn);
        // The target's centre is in pnlMain's coordinates and is converted to those of the pressed
        // edit for the events that follow, where it may lie outside that edit.
        Mouse(from, QEvent::MouseButtonPress, Centre(from));
        EXPECT_TRUE(sheet->GetMouseSelecting());
        // The edit that took the press gets the moves.
        Mouse(from, QEvent::MouseMove, from->mapFrom(sheet->pnlMain, to->geometry().center()));
        Mouse(from, QEvent::MouseButtonRelease, from->mapFrom(sheet->pnlMain, to->geometry().center()));
        EXPECT_FALSE(sheet->GetMouseSelecting());
        EXPECT_EQ(sheet->GetSelectionExists(), c.exists);
        if (c.exists) {
            EXPECT_EQ(Clock(sheet->GetSelectionStart()), c.start);
            EXPECT_EQ(Clock(sheet->GetSelectionEnd()), c.end);
        }
    }

    // Past the right edge: a day per tick, up to the last item's day, until the release.
    sheet->ShowWeekStarting(Monday);
    TNumericEdit* from = Cell(sheet, 10, 6);
    // Twenty pixels to the right of the last column at the height of row 10, which is the overflow
    // checked below. These events go to pnlMain itself, so its coordinates are used unconverted.
    const QPoint beyond(Cell(sheet, 10, 6)->geometry().right() + 20, from->geometry().center().y());
    Mouse(sheet->pnlMain, QEvent::MouseButtonPress, from->geometry().center());
    Mouse(sheet->pnlMain, QEvent::MouseMove, beyond);
    EXPECT_EQ(sheet->GetPointerOverflow(), 20);
    // The move scrolls one day by itself, before any tick of the timer.
    EXPECT_EQ(sheet->GetStartDate(), Monday + 1);
    ASSERT_TRUE(sheet->tmrAutoScroll->isActive());
    EXPECT_EQ(sheet->tmrAutoScroll->interval(), 400);
    // Ticks are called directly rather than waited for. From Monday + 1 eight of them reach Monday
    // + 9, the last item's day, and the remaining four must change nothing.
    for (int tick = 0; tick < 12; ++tick)
        sheet->AutoScroll();
    EXPECT_EQ(sheet->GetStartDate(), Monday + 9);
    Mouse(sheet->pnlMain, QEvent::MouseButtonRelease, beyond);
    EXPECT_FALSE(sheet->tmrAutoScroll->isActive());
    EXPECT_TRUE(sheet->GetSelectionExists());
    // The start is held as a time and not as a cell: it is still the Sunday where the drag began,
    // although the view has moved on nine days.
    EXPECT_EQ(Clock(sheet->GetSelectionStart()), "Sun 10:30");
}

} // namespace
