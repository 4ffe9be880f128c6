// Typing into the data sheet, its keyboard walk, event markers typed with Enter, marks dragged on the
// time indicators, work exposures stepped, the editing commands, and commits before commands elsewhere.

#include "datasheettesting.h"
#include "datetimeindicator.h"
#include "modalwindows.h"
#include "sxformat.h"
#include "ufEnterReadingComment.h"
#include "workexposures.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace
{

// The text holds the weekday and the time but no date, so the same weekday and time in two
// different weeks give equal text. "Mon 12:00" is the form the expected lists use.
QString Clock(TDateTime time)
{
    return FormatDateTime(QStringLiteral("ddd hh:nn"), time);
}

// The readings' values of the type and the events of the record, each with its time.
QStringList Readings(const TSpirometryRecordContainer& record, TReadingType type = rtPEF)
{
    // Entries come out in timeline order, so a test that compares the whole list checks the order
    // of the items as well as their values. A reading of 0 is listed like any other.
    QStringList texts;
    const TSpirometryListReadOnly* timeline = record.GetRecordReadOnly()->GetTimeline();
    // The index counts timeline items, readings and events together, so the kind is tested before
    // GetReading(i) is used with that same index.
    for (int i = 0; i < timeline->GetCount(); ++i)
        if (timeline->GetTimelineItem(i)->IsReading())
            texts << Clock(timeline->GetTimelineItem(i)->GetDateTime()) + QLatin1Char(' ') +
                         QString::number(timeline->GetReading(i)->GetValue(type));
    return texts;
}

QStringList Events(const TSpirometryRecordContainer& record)
{
    // Each entry ends in the marker letter of its event: w for a wake-up, s and e for start and
    // end of work, b for going to bed, i for a medication and d for a discontinuity. The order is
    // again that of the timeline.
    QStringList texts;
    const TSpirometryListReadOnly* timeline = record.GetRecordReadOnly()->GetTimeline();
    for (int i = 0; i < timeline->GetCount(); ++i)
        if (timeline->GetTimelineItem(i)->IsEvent())
            texts << Clock(timeline->GetTimelineItem(i)->GetDateTime()) + QLatin1Char(' ') +
                         timeline->GetTimelineItem(i)->GetMarker();
    return texts;
}

// Cells are addressed by row and column, both from 0. Row r stands for the hour r + 1 and takes in
// about half an hour on either side: row 6 is 7 am, row 11 is noon, and row 23 is midnight at the
// end of the column's day, so it also holds 00:20 of the next date. Columns count days from the
// sheet's start date. The helpers send key and mouse events, so values reach the record through
// the sheet's own handlers.
class DataSheetEntry : public DataSheet
{
protected:
    // Replaces the cell's text as typed and leaves the cell with Down.
    static void Type(TNumericEdit* cell, const QString& text)
    {
        Focus(cell);
        // Ctrl+A and Backspace empty the cell before the new text is typed. They are needed even
        // for an empty text, where keyClicks sends nothing and the Backspace alone clears the
        // cell.
        QTest::keyClick(cell, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(cell, Qt::Key_Backspace);
        QTest::keyClicks(cell, text);
    }
    // Down moves the focus to the next cell, and leaving is what commits the value. The queue is
    // then delivered so that the record and the cells can be checked straight after the call. Use
    // Type alone where the value must stay uncommitted.
    static void TypeAndLeave(TNumericEdit* cell, const QString& text)
    {
        Type(cell, text);
        QTest::keyClick(cell, Qt::Key_Down);
        DeliverQueued();
    }

    // Drags the indicator's mark at the time to the new time with the left button held.
    static void Drag(TDateTimeIndicator* indicator, TDateTime from, TDateTime to)
    {
        const TVornDTMarkListReadOnly* marks = indicator->GetIndicatedDateTimes()->GetReadOnly();
        // Stays -1 when no mark has the time, which the assertion below catches. Times are
        // compared in whole milliseconds because TDateTime is a floating-point number of days. If
        // several marks share the time, the last one is taken.
        int at = -1;
        for (int i = 0; i < marks->GetCount(); ++i)
            if (DateTimeToMSecs(marks->GetMark(i)->GetDateTime()) == DateTimeToMSecs(from))
                at = marks->GetMark(i)->GetPosition();
        // A failed ASSERT returns from this helper but not from the test that called it, so the
        // test goes on and its later expectations run against an unchanged record.
        ASSERT_GE(at, 0) << Clock(from).toStdString();
        const double span = indicator->GetEndDT() - indicator->GetStartDT();
        const QPoint start(2, at);
        // The time is turned into a pixel by its share of the indicator's span, counted from
        // GetIndicatorHeight. A time halfway between start and end lands at GetIndicatorHeight
        // plus half of GetScaleHeight. Rounding to a whole pixel means the drop can miss the
        // requested time by some minutes.
        const QPoint end(
            2, indicator->GetIndicatorHeight() +
                   int(std::lround((to - indicator->GetStartDT()) / span * indicator->GetScaleHeight())));
        QTest::mousePress(indicator, Qt::LeftButton, Qt::NoModifier, start);
        // A move during a drag names no button as its cause but lists the left one as held down.
        // The event is built by hand so that this held button is part of it.
        QMouseEvent move(QEvent::MouseMove, QPointF(end), indicator->mapToGlobal(QPointF(end)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(indicator, &move);
        QTest::mouseRelease(indicator, Qt::LeftButton, Qt::NoModifier, end);
        DeliverQueued();
    }
};

// One table serves both reading types. The outer loop opens a fresh record and sheet for a type
// and picks out the rows meant for it.
TEST_F(DataSheetEntry, TypedValuesAreStoredByTheReadingTypeAndTheTimesTenRule)
{
    enum { lt60, lt90 };
    struct TCase {
        TReadingType type;
        bool x10;
        int limit;
        const char* text;
        const char* stored; // "" when nothing is stored
    };
    // A PEF value is multiplied by ten when the box is checked and the value is below the chosen
    // limit. With the limit at 60, 59 becomes 590 but 60 stays 60; with the limit at 90, 60
    // becomes 600 and 95 stays 95. FEV1 values are stored as typed whatever the boxes say. A 0 or
    // an empty text typed into an empty cell stores nothing.
    const TCase cases[] = {
        {rtPEF, true, lt60, "45", "450"},  {rtPEF, true, lt60, "59", "590"},
        {rtPEF, true, lt60, "60", "60"},   {rtPEF, true, lt60, "89", "89"},
        {rtPEF, true, lt90, "45", "450"},  {rtPEF, true, lt90, "60", "600"},
        {rtPEF, true, lt90, "89", "890"},  {rtPEF, true, lt90, "95", "95"},
        {rtPEF, true, lt60, "95", "95"},   {rtPEF, true, lt90, "59", "590"},
        {rtPEF, false, lt60, "45", "45"},  {rtPEF, false, lt90, "89", "89"},
        {rtPEF, true, lt90, "0", ""},      {rtPEF, true, lt90, "", ""},
        {rtFEV1, true, lt60, "45", "45"},  {rtFEV1, true, lt90, "2.5", "2.5"},
        {rtFEV1, false, lt90, "59", "59"}, {rtFEV1, true, lt90, "0", ""},
    };
    SerixOptions().SetUIMode(uimAdvanced); // where other reading types are shown
    for (const TReadingType type : {rtPEF, rtFEV1}) {
        auto record = RecordOf({{At(6, 12, 0), etReading, 400}});
        // The type is set before the sheet is opened. The one reading, on Sunday noon, lies in
        // column 6, out of the way of the typed cells in columns 0 and 1.
        record->GetRecord()->GetDemographic()->GetInterpretation()->SetReadingType(type);
        TfMDE* sheet = Open(record.get());
        ASSERT_EQ(sheet->GetEditMode(), TfMDE::emEditing);
        int n = 0;
        for (const TCase& c : cases) {
            if (c.type != type)
                continue;
            // Even rows are used, ten to a column, so the Down that leaves a cell lands on an odd
            // row that no case types into. Case 9 goes to row 18 of column 0 and case 10 to row 0
            // of column 1.
            const int row = 2 * n % 20;
            const int column = n / 10;
            ++n;
            // Both settings are made before the typing because the value is converted when the
            // cell is left.
            sheet->chkx10->setChecked(c.x10);
            (c.limit == lt60 ? sheet->rblt60 : sheet->rblt90)->setChecked(true);
            TypeAndLeave(Cell(sheet, row, column), QString::fromLatin1(c.text));
            const TDateTime time = sheet->CellTime(row, column);
            const QStringList stored = Readings(*record, type).filter(Clock(time));
            // For a case that stores nothing, the filtered list is empty and joins to an empty
            // string, which QString treats as equal to the null string used here.
            const QString expected = *c.stored ? Clock(time) + QLatin1Char(' ') + c.stored : QString();
            EXPECT_EQ(stored.join(','), expected) << type << " " << c.text << " x10 " << c.x10;
        }
        // The sheet works on a raw pointer to the record, which is destroyed at the end of this
        // pass, so the sheet is closed and the queue delivered first.
        sheet->CloseWithoutQuery();
        DeliverQueued();
    }
    // Both boxes keep what they were given.
    auto record = RecordOf({});
    // The last case of the loop checked the times-ten box and chose the limit of 90. A sheet
    // opened on another record shows the same, so the settings outlive the sheet they were made
    // in.
    TfMDE* sheet = Open(record.get());
    EXPECT_TRUE(sheet->chkx10->isChecked());
    EXPECT_TRUE(sheet->rblt90->isChecked());
}

TEST_F(DataSheetEntry, ReadingsOverTheLimitAreRefusedAndTheTextIsKept)
{
    // The first text is the largest signed 32-bit number and the second no longer fits in 32 bits,
    // so a number that fits and one that would overflow are both tried.
    for (const char* text : {"2147483647", "9999999999"}) {
        auto record = RecordOf({{At(0, 12, 0), etReading, 400}});
        TfMDE* sheet = Open(record.get());
        TNumericEdit* cell = Cell(sheet, 11, 0);
        Type(cell, QString::fromLatin1(text));
        // Return does two things in a cell: it commits the text and then cycles the event marker.
        // The refusal has to stop the second step too, which the empty event list below shows.
        QTest::keyClick(cell, Qt::Key_Return);
        DeliverQueued();
        EXPECT_EQ(boxes.texts, QStringList{"Readings over 2147483647are not allowed"});
        EXPECT_EQ(cell->text(), text);
        EXPECT_TRUE(sheet->GetCellDirty());
        EXPECT_EQ(Readings(*record), QStringList{"Mon 12:00 400"});
        EXPECT_TRUE(Events(*record).isEmpty()) << "a refused value cycles no marker";
        // Tried again when the cell is left.
        QTest::keyClick(cell, Qt::Key_Down);
        DeliverQueued();
        EXPECT_EQ(boxes.texts.size(), 2);
        EXPECT_TRUE(cell->hasFocus());
        EXPECT_EQ(Readings(*record), QStringList{"Mon 12:00 400"});
        // The next pass expects exactly one message, so the two of this pass are dropped. The
        // sheet is then closed without its query because the refused text is still in the cell,
        // and an ordinary close would try to commit it.
        boxes.texts.clear();
        sheet->CloseWithoutQuery();
        DeliverQueued();
    }
}

TEST_F(DataSheetEntry, ACellsReadingsAreReplacedMergedOrCleared)
{
    // A reading of 0, a medication and a discontinuity earlier in the week, which the sheet shows
    // differently from the timeline.
    auto record = RecordOf({
        {At(0, 8, 0), etReading, 0},
        {At(0, 9, 0), etMedication},
        {At(0, 10, 0), etDiscontinuity},
        {At(1, 12, 10), etReading, 400},
        {At(2, 7, 0), etReading, 380},
        {At(2, 7, 20), etReading, 390},
        {At(3, 12, 0), etReading, 410},
        {At(3, 13, 0), etReading, 420},
        {At(3, 17, 0), etReading, 430},
    });
    TfMDE* sheet = Open(record.get());
    ASSERT_EQ(sheet->GetEditMode(), TfMDE::emEditing);
    EXPECT_EQ(Cell(sheet, 6, 2)->text(), "Overlap");

    // The values typed here have three digits, so the times-ten rule leaves them alone. What is
    // tested is the effect on the readings already in the cell: 450 replaces 400 and keeps the
    // time 12:10, while 500 replaces the readings at 07:00 and 07:20 with a single one at 07:00.
    TypeAndLeave(Cell(sheet, 11, 1), QStringLiteral("450")); // one reading: its value, at its time
    TypeAndLeave(Cell(sheet, 6, 2), QStringLiteral("500"));  // two become one at the hour
    TypeAndLeave(Cell(sheet, 11, 3), QString());             // cleared
    TypeAndLeave(Cell(sheet, 12, 3), QStringLiteral("0"));   // nothing changes
    TypeAndLeave(Cell(sheet, 23, 4), QStringLiteral("300")); // 12 am: midnight of the next day
    TypeAndLeave(Cell(sheet, 6, 5), QStringLiteral("310"));  // 7 am
    EXPECT_EQ(Readings(*record),
              (QStringList{"Mon 08:00 0", "Tue 12:10 450", "Wed 07:00 500", "Thu 13:00 420", "Thu 17:00 430",
                           "Sat 00:00 300", "Sat 07:00 310"}));
    EXPECT_EQ(Events(*record), (QStringList{"Mon 09:00 i", "Mon 10:00 d"}));
    // The typed 0 has been replaced on screen by the stored 420, so an entry that changes nothing
    // does not stay visible in the cell.
    EXPECT_EQ(Cell(sheet, 12, 3)->text(), "420");
    EXPECT_EQ(Cell(sheet, 6, 2)->text(), "500");
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join('\n').toStdString();

    // A pasted sign is not a number.
    Focus(Cell(sheet, 16, 3));
    Cell(sheet, 16, 3)->selectAll();
    // insert puts the text in at once instead of key by key, as pasting does. On leaving, the
    // stored 430 is kept and shown again.
    Cell(sheet, 16, 3)->insert(QStringLiteral("-45"));
    QTest::keyClick(Cell(sheet, 16, 3), Qt::Key_Down);
    DeliverQueued();
    EXPECT_EQ(Readings(*record).filter("Thu 17"), QStringList{"Thu 17:00 430"});
    EXPECT_EQ(Cell(sheet, 16, 3)->text(), "430");
}

TEST_F(DataSheetEntry, AReadingBefore1900IsRefusedAndTheRecordKept)
{
    // Day 2.0 of TDateTime is 1 January 1900 and day 1.0 the day before it. With the week starting
    // at 1.0, ten past midnight on 1 January falls in row 23 of column 0, while row 0 of that
    // column is 1 am on 31 December 1899, which is refused.
    auto record = RecordOf({{EncodeDate(1900, 1, 1) + EncodeTime(0, 10, 0, 0), etReading, 400}});
    TfMDE* sheet = Open(record.get());
    sheet->ShowWeekStarting(1.0);
    ASSERT_EQ(sheet->GetStartDate(), 1.0);
    EXPECT_EQ(Cell(sheet, 23, 0)->text(), "400");
    TypeAndLeave(Cell(sheet, 0, 0), QStringLiteral("350"));
    EXPECT_EQ(boxes.texts, QStringList{"Dates before 1900 are not allowed."});
    EXPECT_EQ(Readings(*record).size(), 1);
    EXPECT_EQ(Cell(sheet, 0, 0)->text(), "");
    // Focused again after the message.
    EXPECT_TRUE(Cell(sheet, 0, 0)->hasFocus());
}

// The next marker follows from the last wake, work or bed event before the cell; a medication in
// between is passed over. Offsets from the full hour keep the markers in order around a reading at
// that hour: s one minute before, e one minute after, w two minutes before and b two minutes
// after. At 10 am that gives 09:59 for s and 10:02 for b.
TEST_F(DataSheetEntry, EnterCyclesTheEventMarkerAfterTheDayEventBefore)
{
    auto record = RecordOf({
        {At(0, 8, 0), etReading, 0},
        {At(0, 9, 0), etMedication},
        {At(0, 6, 30), etWakeUp},
        {At(1, 7, 10), etWakeUp},
        {At(1, 7, 20), etStartWork},
        {At(1, 14, 0), etMedication},
    });
    TfMDE* sheet = Open(record.get());
    TNumericEdit* cell = Cell(sheet, 9, 0); // Monday 10 am, after the wake-up
    Focus(cell);
    QTest::keyClick(cell, Qt::Key_Return);
    EXPECT_EQ(Events(*record).filter("Mon"), (QStringList{"Mon 06:30 w", "Mon 09:00 i", "Mon 09:59 s"}));
    EXPECT_EQ(Icon(sheet, 9, 0)->GetILIndex(), TfMDE::eiStartWork);
    // The keypad's Plus and Enter act as Return does. The cycle here runs from start of work to
    // bed to no marker, and each step removes the marker set by the step before.
    QTest::keyClick(cell, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(Events(*record).filter("Mon"), (QStringList{"Mon 06:30 w", "Mon 09:00 i", "Mon 10:02 b"}));
    QTest::keyClick(cell, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(Events(*record).filter("Mon"), (QStringList{"Mon 06:30 w", "Mon 09:00 i"}));
    EXPECT_EQ(Icon(sheet, 9, 0)->GetILIndex(), -1);

    // Start of work and bed again at noon; after the bed a wake-up two minutes early.
    Focus(Cell(sheet, 11, 0));
    QTest::keyClick(Cell(sheet, 11, 0), Qt::Key_Return);
    EXPECT_EQ(Events(*record).filter("Mon 11"), QStringList{"Mon 11:59 s"});
    QTest::keyClick(Cell(sheet, 11, 0), Qt::Key_Return);
    Focus(Cell(sheet, 13, 0));
    QTest::keyClick(Cell(sheet, 13, 0), Qt::Key_Return);
    EXPECT_EQ(Events(*record).filter("Mon"),
              (QStringList{"Mon 06:30 w", "Mon 09:00 i", "Mon 12:02 b", "Mon 13:58 w"}));

    // A medication gives way to the first marker after none; two events in a cell both go.
    Focus(Cell(sheet, 13, 1));
    QTest::keyClick(Cell(sheet, 13, 1), Qt::Key_Return);
    // The event before 14:00 is the start of work at 07:20, so the cycle begins with an end of
    // work, one minute after the hour. The medication it replaces is gone from the record.
    EXPECT_EQ(Events(*record).filter("Tue"), (QStringList{"Tue 07:10 w", "Tue 07:20 s", "Tue 14:01 e"}));
    Focus(Cell(sheet, 6, 1));
    QTest::keyClick(Cell(sheet, 6, 1), Qt::Key_Return);
    EXPECT_EQ(Events(*record).filter("Tue"), (QStringList{"Tue 14:01 e"}));
    EXPECT_EQ(Readings(*record), QStringList{"Mon 08:00 0"});
}

TEST_F(DataSheetEntry, TheKeyboardWalk)
{
    auto record = RecordOf({{At(3, 12, 0), etReading, 400}});
    TfMDE* sheet = Open(record.get());
    // Ctrl with a digit goes to the next cell of that hour, morning or evening, with 0 standing
    // for 10: from row 6, Ctrl+7 goes to row 18, and from there to row 6 of the next day. Time
    // runs on from the bottom of a column to the top of the next. A move past the last or first
    // column shifts the sheet by a day and keeps the column, so from row 23 of column 6, Down
    // leads to row 0 of column 6 with days at 1.
    struct {
        int row, column;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int toRow, toColumn;
        int days; // the sheet's move
    } const cases[] = {
        {2, 0, Qt::Key_7, Qt::ControlModifier, 6, 0, 0},
        {6, 0, Qt::Key_7, Qt::ControlModifier, 18, 0, 0},
        {18, 0, Qt::Key_7, Qt::ControlModifier, 6, 1, 0},
        {2, 2, Qt::Key_0, Qt::ControlModifier, 9, 2, 0},
        {9, 2, Qt::Key_0, Qt::ControlModifier, 21, 2, 0},
        {21, 2, Qt::Key_0, Qt::ControlModifier, 9, 3, 0},
        {0, 1, Qt::Key_3, Qt::ControlModifier | Qt::KeypadModifier, 2, 1, 0},
        {20, 1, Qt::Key_9, Qt::ControlModifier | Qt::KeypadModifier, 8, 2, 0},
        {21, 6, Qt::Key_9, Qt::ControlModifier, 8, 6, 1},
        {5, 1, Qt::Key_Up, Qt::NoModifier, 4, 1, 0},
        {5, 1, Qt::Key_Down, Qt::NoModifier, 6, 1, 0},
        {5, 1, Qt::Key_PageUp, Qt::NoModifier, 6, 1, 0},
        {5, 1, Qt::Key_PageDown, Qt::NoModifier, 7, 1, 0},
        {23, 1, Qt::Key_PageDown, Qt::NoModifier, 1, 2, 0},
        {0, 3, Qt::Key_Up, Qt::NoModifier, 23, 2, 0},
        {5, 3, Qt::Key_Left, Qt::ShiftModifier, 5, 2, 0},
        {5, 3, Qt::Key_Right, Qt::ShiftModifier, 5, 4, 0},
        {5, 3, Qt::Key_Left, Qt::NoModifier, 5, 3, 0},
        {5, 0, Qt::Key_Left, Qt::ShiftModifier, 5, 0, -1},
        {23, 6, Qt::Key_Down, Qt::NoModifier, 0, 6, 1},
        {0, 0, Qt::Key_Up, Qt::NoModifier, 23, 0, -1},
    };
    for (const auto& c : cases) {
        // Some cases shift the sheet, so the week is set back before each one; otherwise the
        // expected start dates would depend on the order of the table.
        sheet->ShowWeekStarting(Monday);
        Focus(Cell(sheet, c.row, c.column));
        QTest::keyClick(Cell(sheet, c.row, c.column), c.key, c.modifiers);
        DeliverQueued();
        EXPECT_EQ(sheet->FocusedCell(), std::pair(c.toRow, c.toColumn))
            << c.row << " " << c.column << " " << QKeySequence(c.key | c.modifiers).toString().toStdString();
        EXPECT_EQ(sheet->GetStartDate(), Monday + c.days) << c.row << " " << c.column;
    }
    // The 400 of Thursday moves with the sheet.
    sheet->ShowWeekStarting(Monday);
    Focus(Cell(sheet, 23, 6));
    QTest::keyClick(Cell(sheet, 23, 6), Qt::Key_Down);
    // The sheet now starts on Tuesday, so Thursday has moved from column 3 to column 2.
    EXPECT_EQ(Cell(sheet, 11, 2)->text(), "400");

    // Shift starts a selection that follows the focus; a key without Shift ends it.
    sheet->ShowWeekStarting(Monday);
    Focus(Cell(sheet, 5, 1));
    QTest::keyClick(Cell(sheet, 5, 1), Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(Cell(sheet, 6, 1), Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_TRUE(sheet->GetSelectionExists());
    // The selection covers whole cells. From row 5 to row 7 it runs from half an hour before 6 am
    // to half an hour after 8 am.
    EXPECT_EQ(DateTimeToMSecs(sheet->GetSelectionStart()), DateTimeToMSecs(At(1, 5, 30)));
    EXPECT_EQ(DateTimeToMSecs(sheet->GetSelectionEnd()), DateTimeToMSecs(At(1, 8, 30)));
    EXPECT_NE(sheet->CellColours[6][1], clWhite);
    QTest::keyClick(Cell(sheet, 7, 1), Qt::Key_Up);
    EXPECT_FALSE(sheet->GetSelectionExists());
    EXPECT_EQ(sheet->CellColours[6][1], clWhite);
}

TEST_F(DataSheetEntry, DraggedMarksMoveTheirItemsUnlessTheRecordWouldMoveThemElsewhere)
{
    auto record = RecordOf({
        {At(0, 12, 0), etReading, 400},
        {At(1, 6, 50), etWakeUp},
        {At(1, 7, 30), etReading, 410},
    });
    TfMDE* sheet = Open(record.get());
    // The first index chooses the readings' indicator with 0 or the events' with 1; the second is
    // the column of the day.
    TDateTimeIndicator* readings = sheet->TimeIndicators[0][0];
    Drag(readings, At(0, 12, 0), At(0, 15, 0));
    const TDateTime dropped = readings->GetDragDateTime();
    // A drop is only as exact as a pixel, so five minutes of error are allowed, written as a
    // fraction of a day. The stored time must still equal the indicator's own drag time to the
    // millisecond.
    EXPECT_LT(std::abs(dropped - At(0, 15, 0)), 5.0 / 1440);
    EXPECT_EQ(DateTimeToMSecs(record->GetRecordReadOnly()->GetTimeline()->GetFirstDateTime()),
              DateTimeToMSecs(dropped));
    EXPECT_EQ(Cell(sheet, 14, 0)->text(), "400");
    EXPECT_EQ(Cell(sheet, 11, 0)->text(), "");
    EXPECT_TRUE(boxes.texts.isEmpty());

    // The wake-up dropped after the reading of its hour would go before it, the reading at :30 with
    // it: both stay where they were.
    Drag(sheet->TimeIndicators[1][1], At(1, 6, 50), At(1, 7, 47));
    EXPECT_EQ(boxes.texts,
              QStringList{"Serix enforces Bed events to go after bed readings and Wake events to go before "
                          "waking readings. Your change was about to break this so Serix hasn't allowed it"});
    EXPECT_EQ(Events(*record), QStringList{"Tue 06:50 w"});
    EXPECT_EQ(Readings(*record).filter("Tue"), QStringList{"Tue 07:30 410"});

    // Outside Editing the marks stay.
    boxes.texts.clear();
    sheet->SetReadOnly(true);
    Drag(sheet->TimeIndicators[1][1], At(1, 6, 50), At(1, 9, 0));
    EXPECT_EQ(Events(*record), QStringList{"Tue 06:50 w"});
    EXPECT_TRUE(boxes.texts.isEmpty());
}

TEST_F(DataSheetEntry, AMarkDraggedBefore1900IsRefused)
{
    const TDateTime early = EncodeDate(1900, 1, 1) + EncodeTime(0, 10, 0, 0);
    auto record = RecordOf({{early, etReading, 400}});
    TfMDE* sheet = Open(record.get());
    sheet->ShowWeekStarting(1.0);
    // The target 1.5 is noon on 31 December 1899. The refusal matches that for typed values, and
    // the reading keeps its time.
    Drag(sheet->TimeIndicators[0][0], early, 1.5);
    EXPECT_EQ(boxes.texts, QStringList{"Dates before 1900 are not allowed."});
    EXPECT_EQ(DateTimeToMSecs(record->GetRecordReadOnly()->GetTimeline()->GetFirstDateTime()),
              DateTimeToMSecs(early));
}

TEST_F(DataSheetEntry, WorkExposureStepsWrapAndRecolourThePeriod)
{
    auto record = RecordOf({{At(0, 7, 0), etWakeUp},
                            {At(0, 8, 0), etStartWork},
                            {At(0, 16, 0), etEndWork},
                            {At(0, 23, 0), etGoToBed}});
    // The two exposures added here follow one that the list already holds, Bakery at index 0, so
    // stepping goes round three entries.
    TWorkExposureList* exposures =
        record->GetRecord()->GetDemographic()->GetInterpretation()->GetWorkExposures();
    exposures->AddWorkExposure(QStringLiteral("Office"), true, 0x00FF00);
    exposures->AddWorkExposure(QStringLiteral("Laboratory"), true, 0xFF0000);
    TfMDE* sheet = Open(record.get());
    ASSERT_EQ(sheet->GetEditMode(), TfMDE::emEditing);
    TNumericEdit* cell = Cell(sheet, 10, 0);
    Focus(cell);
    const auto exposure = [&] {
        // The argument is a position in the timeline: 0 is the wake-up and 1 the start of work,
        // which carries the exposure for the whole work period.
        return record->GetRecordReadOnly()->GetTimeline()->GetStartWork(1)->GetWorkExposureIndex();
    };
    // sbWEUP raises the index and wraps from 2 to 0; sbWEDOWN lowers it and wraps from 0 to 2.
    // With the keys, Ctrl+Down raises the index and Ctrl+Up lowers it. The steps build on each
    // other, so their order matters.
    struct {
        std::function<void()> step;
        int index;
        const char* name;
        TColor colour;
    } const steps[] = {
        {[&] { QTest::mouseClick(sheet->sbWEUP, Qt::LeftButton); }, 1, "Office", 0x00FF00},
        {[&] { QTest::mouseClick(sheet->sbWEUP, Qt::LeftButton); }, 2, "Laboratory", 0xFF0000},
        {[&] { QTest::mouseClick(sheet->sbWEUP, Qt::LeftButton); }, 0, "Bakery", 255},
        {[&] { QTest::mouseClick(sheet->sbWEDOWN, Qt::LeftButton); }, 2, "Laboratory", 0xFF0000},
        {[&] { QTest::keyClick(cell, Qt::Key_Down, Qt::ControlModifier); }, 0, "Bakery", 255},
        {[&] { QTest::keyClick(cell, Qt::Key_Up, Qt::ControlModifier); }, 2, "Laboratory", 0xFF0000},
    };
    for (const auto& s : steps) {
        s.step();
        EXPECT_EQ(exposure(), s.index);
        EXPECT_EQ(sheet->mWorkExposure->toPlainText(), s.name);
        // Rows 10 and 14 are 11 am and 3 pm, inside the work period from 8 am to 4 pm, and take
        // the exposure's colour. Row 17 is 6 pm, after work, and stays white.
        EXPECT_EQ(sheet->CellColours[10][0], s.colour);
        EXPECT_EQ(sheet->CellColours[14][0], s.colour);
        EXPECT_EQ(sheet->CellColours[17][0], clWhite);
    }
    EXPECT_TRUE(cell->hasFocus());
    // Outside a work period nothing changes.
    Focus(Cell(sheet, 20, 0));
    QTest::keyClick(Cell(sheet, 20, 0), Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(exposure(), 2);
}

TEST_F(DataSheetEntry, ADiscontinuityAtTheCellsHourOrItsEventsRemoved)
{
    auto record =
        RecordOf({{At(0, 12, 0), etReading, 400}, {At(2, 7, 10), etWakeUp}, {At(2, 7, 20), etStartWork}});
    TfMDE* sheet = Open(record.get());
    Focus(Cell(sheet, 0, 0));
    EXPECT_FALSE(sheet->actnDiscontinuity->isEnabled()) << "row 0 of the first column";
    Focus(Cell(sheet, 4, 1));
    ASSERT_TRUE(sheet->actnDiscontinuity->isEnabled());
    // This cell holds no reading to comment on, though a discontinuity can be put there.
    EXPECT_FALSE(sheet->actnReadingComment->isEnabled());
    sheet->actnDiscontinuity->trigger();
    EXPECT_EQ(Events(*record), (QStringList{"Tue 05:00 d", "Wed 07:10 w", "Wed 07:20 s"}));
    EXPECT_EQ(Icon(sheet, 4, 1)->GetILIndex(), TfMDE::eiDiscontinuity);
    Focus(Cell(sheet, 6, 2));
    // In a cell that already has events the same command removes them and inserts nothing: the
    // wake-up and the start of work both go.
    sheet->actnDiscontinuity->trigger();
    EXPECT_EQ(Events(*record), QStringList{"Tue 05:00 d"});
    EXPECT_TRUE(boxes.texts.isEmpty());
    // Without a cell the command asks for one.
    sheet->rblt60->setFocus();
    // Called directly instead of through the action, so that the method's own answer to a missing
    // cell is reached.
    sheet->InsertDiscontinuity();
    EXPECT_EQ(
        boxes.texts,
        QStringList{"Please click in the box for the date and time that you wish to add the continuity"});
    EXPECT_EQ(Events(*record), QStringList{"Tue 05:00 d"});
}

TEST_F(DataSheetEntry, TidyingClosesTheRecordAndDistributingSpacesItsItems)
{
    SerixOptions().SetUIMode(uimAdvanced); // where both commands are offered
    auto record = RecordOf({
        {At(0, 8, 0), etStartWork},
        {At(0, 12, 0), etReading, 400},
        {At(0, 16, 0), etEndWork},
        {At(1, 7, 0), etReading, 380},
        {At(1, 7, 10), etReading, 390},
    });
    TfMDE* sheet = Open(record.get());
    ASSERT_TRUE(sheet->actnTidyEvents->isEnabled());
    EXPECT_TRUE(sheet->actnNextInvalidEvent->isEnabled());
    sheet->actnTidyEvents->trigger();
    // The missing ends are filled in two hours outside the record: a wake-up at 06:00 before work
    // at 08:00, and a bed at 09:10 after the last reading at 07:10. With nothing invalid left,
    // both commands are disabled.
    EXPECT_EQ(Events(*record), (QStringList{"Mon 06:00 w", "Mon 08:00 s", "Mon 16:00 e", "Tue 09:10 b"}));
    EXPECT_FALSE(sheet->actnTidyEvents->isEnabled());
    EXPECT_FALSE(sheet->actnNextInvalidEvent->isEnabled());

    // The readings at 07:00 and 07:10 share the 7 am cell. Distributing moves them apart, so that
    // 7 am and 8 am show one value each.
    EXPECT_EQ(Cell(sheet, 6, 1)->text(), "Overlap");
    ASSERT_TRUE(sheet->actnDistributeEvents->isEnabled());
    sheet->actnDistributeEvents->trigger();
    EXPECT_EQ(Cell(sheet, 6, 1)->text(), "380");
    EXPECT_EQ(Cell(sheet, 7, 1)->text(), "390");
    EXPECT_TRUE(boxes.texts.isEmpty());
    // Neither command outside Editing.
    sheet->SetReadOnly(true);
    EXPECT_FALSE(sheet->actnDistributeEvents->isEnabled());
}

TEST_F(DataSheetEntry, TheJumpsToTheNextInvalidEventAndTheNextOutlier)
{
    SerixOptions().SetUIMode(uimAdvanced); // where the outliers' command is offered
    // Two wake-ups in a row on the first day and in the third week; one outlying reading.
    std::vector<TFixtureItem> items;
    for (int d = 0; d < 21; ++d) {
        items.push_back({At(d, 7, 0), etWakeUp});
        items.push_back({At(d, 12, 0), etReading, 400});
        items.push_back({At(d, 22, 0), etGoToBed});
    }
    items.push_back({At(16, 9, 0), etWakeUp});
    items.push_back({At(0, 9, 0), etWakeUp});
    items.push_back({At(18, 0, 20), etReading, 900}); // in the 12 am row of the day before
    auto record = RecordOf(items);
    TfMDE* sheet = Open(record.get());
    Focus(Cell(sheet, 3, 1));
    ASSERT_TRUE(sheet->actnNextInvalidEvent->isEnabled());
    sheet->actnNextInvalidEvent->trigger();
    // The jump puts the day it finds in column 1, with the day before it in column 0. The second
    // wake-up of day 16 is at 9 am, hence a start at day 15 and row 8.
    EXPECT_EQ(sheet->GetStartDate(), Monday + 15);
    EXPECT_EQ(sheet->FocusedCell(), std::pair(8, 1));
    // None later: the first from the start.
    sheet->ShowWeekStarting(Monday + 17);
    Focus(Cell(sheet, 0, 0));
    sheet->actnNextInvalidEvent->trigger();
    // The search has wrapped to day 0, and the sheet again starts one day earlier, even though
    // that lies before the first item of the record.
    EXPECT_EQ(sheet->GetStartDate(), Monday - 1);
    EXPECT_EQ(sheet->FocusedCell(), std::pair(8, 1));

    ASSERT_TRUE(sheet->actnNextExtremeValue->isEnabled());
    sheet->actnNextExtremeValue->trigger();
    // 00:20 on day 18 belongs to the midnight row of day 17, so day 17 is the one in column 1 and
    // the sheet starts at day 16.
    EXPECT_EQ(sheet->GetStartDate(), Monday + 16);
    EXPECT_EQ(sheet->FocusedCell(), std::pair(23, 1));
    EXPECT_EQ(Cell(sheet, 23, 1)->text(), "900");
    EXPECT_TRUE(Cell(sheet, 23, 1)->font().bold());
}

TEST_F(DataSheetEntry, ACommentOnABlowStoresStatusNameAndText)
{
    auto record = RecordOf({{At(0, 12, 0), etReading, 400}});
    TfMDE* sheet = Open(record.get());
    Focus(Cell(sheet, 11, 0));
    ASSERT_TRUE(sheet->actnReadingComment->isEnabled());
    QString caption, label;
    // The answer is set up before the trigger because the dialog runs within it. The caption and
    // label are copied out by reference, since the dialog's widgets are not to be read after it
    // has closed.
    WhenOpen<TfEnterReadingComments>([&](TfEnterReadingComments* dialog) {
        caption = dialog->windowTitle();
        label = dialog->lblComments->text();
        // The status is used directly as the index in the box, so the entries must stand in the
        // order of the enumeration.
        dialog->cbStatus->setCurrentIndex(rsCheckedAndSuspect);
        dialog->edtName->setText(QStringLiteral("Dr Peak"));
        dialog->mComments->setPlainText(QStringLiteral("Coughed during the blow"));
        QTest::mouseClick(dialog->btnOk, Qt::LeftButton);
    });
    sheet->actnReadingComment->trigger();
    EXPECT_EQ(caption, "Enter comment for reading");
    EXPECT_EQ(label, "Comment");
    const TSpirometryReadingReadOnly* reading = record->GetRecordReadOnly()->GetTimeline()->GetReading(0);
    EXPECT_EQ(reading->GetStatus(), rsCheckedAndSuspect);
    EXPECT_EQ(reading->GetUserName(), "Dr Peak");
    EXPECT_EQ(reading->GetComment(), "Coughed during the blow");
    EXPECT_TRUE(Cell(sheet, 11, 0)->font().italic());

    // Cancel changes nothing.
    WhenOpen<TfEnterReadingComments>([&](TfEnterReadingComments* dialog) {
        EXPECT_EQ(dialog->mComments->toPlainText(), "Coughed during the blow");
        dialog->cbStatus->setCurrentIndex(rsCheckedAndBad);
        QTest::mouseClick(dialog->btnCancel, Qt::LeftButton);
    });
    sheet->actnReadingComment->trigger();
    // The reading is fetched again from the record, not read through the pointer taken before the
    // second dialog.
    EXPECT_EQ(record->GetRecordReadOnly()->GetTimeline()->GetReading(0)->GetStatus(), rsCheckedAndSuspect);
}

TEST_F(DataSheetEntry, ClosingCommitsTheTypedValue)
{
    auto record = RecordOf({{At(0, 12, 0), etReading, 400}});
    TfMDE* sheet = Open(record.get());
    // The cell is not left, so the value is still pending when the sheet is closed. It is stored
    // as 420 because 42 is under the times-ten limit.
    Type(Cell(sheet, 13, 0), QStringLiteral("42"));
    ASSERT_TRUE(sheet->GetCellDirty());
    EXPECT_TRUE(sheet->close());
    DeliverQueued();
    EXPECT_EQ(Readings(*record), (QStringList{"Mon 12:00 400", "Mon 14:00 420"}));
}

TEST(DataSheetEntryInTheMainWindow, ACommandShortcutCommitsTheTypedValueFirst)
{
    TMainWindowWithRecord main(RecordOf({{At(0, 12, 0), etReading, 400}}));
    QAction* dataSheet = main.Command("actnNewDataSheet");
    ASSERT_NE(dataSheet, nullptr);
    dataSheet->trigger();
    DeliverQueued();
    const QList<TfMDE*> sheets = main.Form->findChildren<TfMDE*>();
    ASSERT_EQ(sheets.size(), 1);
    // Cells are found by object name; "15" is row 15 of the first column, which is 4 pm.
    TNumericEdit* cell = sheets[0]->findChild<TNumericEdit*>(QStringLiteral("15"));
    ASSERT_NE(cell, nullptr);
    cell->setFocus();
    DeliverQueued();
    QTest::keyClicks(cell, QStringLiteral("38"));
    ASSERT_TRUE(sheets[0]->GetCellDirty());
    // The shortcut belongs to the main window and moves no focus by itself as Down does, so the
    // typed 38 has to be committed by way of the command. It arrives as 380 at 16:00.
    QTest::keySequence(cell, dataSheet->shortcut());
    DeliverQueued();
    EXPECT_EQ(Readings(*main.Record), (QStringList{"Mon 12:00 400", "Mon 16:00 380"}));
}

} // namespace
