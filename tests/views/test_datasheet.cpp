// The data sheet window over small records: where readings and events land in the week grid, headers,
// colours, hints and the blow box, navigation by keys, the edit modes, and the printed data sheet as a
// PDF and in the preview.

#include "Demographic.h"
#include "FileController.h"
#include "IntegerEdit.h"
#include "MRUSettings.h"
#include "MainForm.h"
#include "SerixConstants.h"
#include "ViewsRegistration.h"
#include "answering.h"
#include "datasheettesting.h"
#include "datetimeindicator.h"
#include "interpretation.h"
#include "modalwindows.h"
#include "services/ReportServices.h"
#include "sxformat.h"
#include "sxpageprinter.h"
#include "uMDE.h"
#include "uPrintMDE.h"
#include "uPrintPreview.h"
#include "uVornMDIFrame.h"
#include "viewstesting.h"
#include "vorntypedlists.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

#include <set>

namespace
{

// Opens the data sheet over records built item by item and checks what the user sees in its grid
// of hour rows and seven day columns. A test builds a record with RecordOf or DayWorker, opens the
// sheet on it, then drives it by focus, keys, buttons or actions and reads the cells, icons,
// colours and labels back. A time belongs to the row of its nearest hour, and the midnight row
// closes a day, so times just after midnight appear under the day before; screen and paper share
// this rule. The sheet on screen starts at the record's first day, while printed pages start on a
// Monday. Printing is checked by reading the PDF with external tools or by asking the page printer
// for its texts.
TEST_F(DataSheet, ReadingsAndEventsLandInTheirHourRows)
{
    // At takes the days after Monday, then the hour and minute. The two readings at 7:00 and 7:10
    // of day 4 are meant to share a cell, as are the wake up and start of work around 9 am on day
    // 5.
    auto record = RecordOf({
        {At(0, 12, 0), etReading, 400},
        {At(1, 0, 10), etReading, 310}, // the first half hour belongs to the day before
        {At(2, 0, 30), etReading, 320}, // so does 00:30 exactly
        {At(3, 0, 40), etReading, 330},
        {At(3, 23, 40), etReading, 340},
        {At(4, 7, 0), etReading, 350},
        {At(4, 7, 10), etReading, 360},
        {At(4, 12, 0), etReading, 370, rsCheckedAndGood},
        {At(4, 17, 0), etReading, 380, rsCheckedAndBad},
        {At(5, 8, 55), etWakeUp},
        {At(5, 9, 5), etStartWork},
        {At(5, 15, 0), etEndWork},
        {At(6, 10, 0), etMedication},
    });
    TfMDE* sheet = Open(record.get());
    EXPECT_EQ(sheet->windowTitle(), "Data Sheet");
    EXPECT_EQ(sheet->GetStartDate(), Monday);
    // Label 0 heads the hour column, so the label of a day is one ahead of its cell column:
    // HeaderLabels[1] belongs to column 0.
    EXPECT_EQ(sheet->HeaderLabels[0]->text(), "Time");
    EXPECT_EQ(sheet->HeaderLabels[1]->text(), "Mon 01 Jan");
    EXPECT_EQ(sheet->HeaderLabels[7]->text(), "Sun 07 Jan");
    EXPECT_EQ(sheet->lblYear->text(), "2007");
    // Row r stands for r + 1 o'clock, and the last row is the midnight that ends the day.
    EXPECT_EQ(sheet->LeftHourLabels[0]->text(), "1 am");
    EXPECT_EQ(sheet->LeftHourLabels[22]->text(), "11 pm");
    EXPECT_EQ(sheet->LeftHourLabels[23]->text(), "12 am");

    // Noon is row 11. Tuesday 00:10 goes to Monday's last row (23, 0), while Thursday 00:40 is
    // nearer to 1 am and opens its own day at (0, 3). The empty cells at the end are the places
    // where a wrong rounding or day would have put a reading.
    struct {
        int row, column;
        const char* text;
    } const cells[] = {
        {11, 0, "400"}, {23, 0, "310"}, {23, 1, "320"}, {0, 3, "330"}, {23, 3, "340"}, {6, 4, "Overlap"},
        {11, 4, "370"}, {16, 4, "380"}, {0, 1, ""},     {22, 0, ""},   {0, 2, ""},
    };
    for (const auto& c : cells)
        EXPECT_EQ(Cell(sheet, c.row, c.column)->text(), c.text) << c.row << " " << c.column;

    // Italics mark a reading that has been checked, and a bad one is struck out as well; the
    // unchecked reading at (11, 0) stays upright.
    EXPECT_FALSE(Cell(sheet, 11, 0)->font().italic());
    EXPECT_TRUE(Cell(sheet, 11, 4)->font().italic());
    EXPECT_FALSE(Cell(sheet, 11, 4)->font().strikeOut());
    EXPECT_TRUE(Cell(sheet, 16, 4)->font().italic());
    EXPECT_TRUE(Cell(sheet, 16, 4)->font().strikeOut());

    // 8:55 and 9:05 are both nearest to 9 am, so they share row 8 and one icon stands for several
    // events. An index of -1 means that the cell has no icon.
    EXPECT_EQ(Icon(sheet, 8, 5)->GetILIndex(), TfMDE::eiSeveral);
    EXPECT_EQ(Icon(sheet, 14, 5)->GetILIndex(), TfMDE::eiEndWork);
    EXPECT_EQ(Icon(sheet, 9, 6)->GetILIndex(), TfMDE::eiMedication);
    EXPECT_EQ(Icon(sheet, 11, 0)->GetILIndex(), -1);

    // Hints list every item of the cell.
    EXPECT_EQ(Cell(sheet, 6, 4)->toolTip(), "350, 05 January 7:00 am\n360, 05 January 7:10 am");
    EXPECT_EQ(Icon(sheet, 8, 5)->toolTip(), "Wake Up, 6 January 8:55 am\nStart Work, 6 January 9:05 am");
    // The work period from 09:05 to 15:00 takes the exposure's colour, both ends included by cell time.
    EXPECT_EQ(sheet->CellColours[8][5], clWhite); // 9 am is before the start
    EXPECT_EQ(sheet->CellColours[9][5], 255);     // 10 am
    EXPECT_EQ(sheet->CellColours[14][5], 255);    // 3 pm, the end's own hour
    EXPECT_EQ(sheet->CellColours[15][5], clWhite);

    // The focused cell's times, stepped through its readings.
    Focus(Cell(sheet, 6, 4));
    EXPECT_EQ(sheet->lblReadingTime->text(), "07:00");
    EXPECT_TRUE(sheet->sbrtup->isEnabled());
    // The button goes round: from 07:00 to 07:10, then back to the first reading.
    QTest::mouseClick(sheet->sbrtup, Qt::LeftButton);
    EXPECT_EQ(sheet->lblReadingTime->text(), "07:10");
    QTest::mouseClick(sheet->sbrtup, Qt::LeftButton);
    EXPECT_EQ(sheet->lblReadingTime->text(), "07:00");
    EXPECT_EQ(sheet->lblEventTime->text(), "");
    Focus(Cell(sheet, 8, 5));
    EXPECT_EQ(sheet->lblEventTime->text(), "08:55");
    // Readings and events are stepped separately; a cell that holds events but no reading leaves
    // the reading button disabled.
    EXPECT_FALSE(sheet->sbrtup->isEnabled());
    QTest::mouseClick(sheet->sbetup, Qt::LeftButton);
    EXPECT_EQ(sheet->lblEventTime->text(), "09:05");

    // Each column's time indicators carry the day's readings and events.
    EXPECT_EQ(sheet->TimeIndicators[4][0]->GetIndicatedDateTimes()->GetReadOnly()->GetCount(), 4);
    // The second index chooses the kind: 0 for the day's readings, four on Friday, and 1 for its
    // events, three on Saturday.
    EXPECT_EQ(sheet->TimeIndicators[5][1]->GetIndicatedDateTimes()->GetReadOnly()->GetCount(), 3);
}

TEST_F(DataSheet, AnEmptyRecordShowsTodaysWeekEmpty)
{
    auto record = RecordOf({});
    TfMDE* sheet = Open(record.get());
    // Without items the week begins today, whatever the weekday; the printed sheet goes back to
    // the Monday instead.
    EXPECT_EQ(sheet->GetStartDate(), Date());
    EXPECT_EQ(sheet->HeaderLabels[1]->text(), FormatDateTime(QStringLiteral("ddd dd mmm"), Date()));
    for (int r = 0; r < TfMDE::RowCount; ++r)
        for (int c = 0; c < TfMDE::ColumnCount; ++c) {
            // ASSERT instead of EXPECT, so that a general failure ends at the first wrong cell and
            // does not report one after another.
            ASSERT_TRUE(Cell(sheet, r, c)->text().isEmpty());
            ASSERT_EQ(Icon(sheet, r, c)->GetILIndex(), -1);
            ASSERT_EQ(sheet->CellColours[r][c], clWhite);
        }
    EXPECT_FALSE(sheet->actnFirst->isEnabled());
    EXPECT_FALSE(sheet->actnLast->isEnabled());
}

TEST_F(DataSheet, KeysMoveTheWeekFreelyWhileEditingAndWithinTheRecordOtherwise)
{
    auto record = RecordOf({{At(0, 12, 0), etReading, 400}, {At(3, 12, 0), etReading, 410}});
    TfMDE* sheet = Open(record.get());
    ASSERT_EQ(sheet->GetEditMode(), TfMDE::emEditing);
    TNumericEdit* cell = Cell(sheet, 5, 2);
    cell->setFocus();
    // The record runs from Monday to Thursday, Monday + 3. Ctrl+L shows that last day in the
    // seventh column, hence 3 - 6, three days before the record begins. Ctrl+H returns to the
    // first day, and Ctrl+J then moves to the day before it, which is allowed while editing.
    struct {
        QKeySequence keys;
        TDateTime start;
    } const steps[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_K), Monday + 1},
        {QKeySequence(Qt::CTRL | Qt::Key_K), Monday + 2},
        {QKeySequence(Qt::CTRL | Qt::Key_J), Monday + 1},
        {QKeySequence(Qt::CTRL | Qt::Key_L), Monday + 3 - 6},
        {QKeySequence(Qt::CTRL | Qt::Key_H), Monday},
        {QKeySequence(Qt::CTRL | Qt::Key_J), Monday - 1},
    };
    for (const auto& step : steps) {
        QTest::keySequence(cell, step.keys);
        EXPECT_EQ(sheet->GetStartDate(), step.start) << step.keys.toString().toStdString();
    }
    // A week forward from Monday - 1 is Monday + 6, past the last reading, so the noon cell is
    // empty.
    sheet->actnNextWeek->trigger();
    EXPECT_EQ(sheet->GetStartDate(), Monday + 6);
    EXPECT_EQ(Cell(sheet, 11, 0)->text(), "");

    // Outside Editing a four-day record keeps to its last day - 6.
    sheet->SetReadOnly(true);
    sheet->actnFirst->trigger();
    // The record is shorter than a week, so its first and last allowed starts are the same day,
    // Friday 29 December 2006. First, next week and Ctrl+J therefore all end up there.
    EXPECT_EQ(sheet->GetStartDate(), Monday + 3 - 6);
    sheet->actnNextWeek->trigger();
    EXPECT_EQ(sheet->GetStartDate(), Monday + 3 - 6);
    // Three days precede Monday in this week, which puts its reading in column 3 and Thursday's in
    // the last column.
    EXPECT_EQ(Cell(sheet, 11, 3)->text(), "400");
    EXPECT_EQ(Cell(sheet, 11, 6)->text(), "410");
    QTest::keySequence(Cell(sheet, 0, 0), QKeySequence(Qt::CTRL | Qt::Key_J));
    EXPECT_EQ(sheet->GetStartDate(), Monday + 3 - 6);
}

TEST_F(DataSheet, EditModesFollowTheRecordAndTheSettings)
{
    auto record = DayWorker();
    // The lock belongs to the record and is set before the sheet opens. The sheet starts in Read
    // Only without a message; only the attempt to leave that mode brings one up.
    record->GetRecord()->SetReadOnly(true);
    TfMDE* sheet = Open(record.get());
    EXPECT_EQ(sheet->GetEditMode(), TfMDE::emReadOnly);
    EXPECT_EQ(sheet->lblEditing->text(), "Read Only");
    EXPECT_TRUE(Cell(sheet, 0, 0)->isReadOnly());
    EXPECT_TRUE(boxes.texts.isEmpty());
    sheet->sbReadOnly->click();
    EXPECT_EQ(sheet->GetEditMode(), TfMDE::emReadOnly);
    // The click would have released the button. The refusal has to press it again so that it keeps
    // showing the actual mode.
    EXPECT_TRUE(sheet->sbReadOnly->isChecked());
    EXPECT_EQ(boxes.texts, QStringList{"This record is read only, editing is not allowed."});
    EXPECT_EQ(sheet->sbReadOnly->toolTip(), "Allow / Disallow editing");
    // Closes the first sheet without asking and lets the queued events run before another sheet is
    // opened in the same frame.
    sheet->CloseWithoutQuery();
    DeliverQueued();

    // Settings that interpret leave Editing; asking for it again is refused.
    SerixOptions().SetUIMode(uimAdvanced);
    auto editable = DayWorker();
    sheet = Open(editable.get());
    ASSERT_EQ(sheet->GetEditMode(), TfMDE::emEditing);
    EXPECT_EQ(sheet->lblEditing->text(), "Editing");
    EXPECT_FALSE(Cell(sheet, 0, 0)->isReadOnly());
    EXPECT_TRUE(sheet->FNoEventOrderWarning);
    EXPECT_FALSE(sheet->IsInterpretationCustom());
    // Works on a copy of the sheet's settings, changes one flag and hands the copy back. That
    // single difference makes the interpretation custom and takes the sheet out of Editing.
    TInterpretationContainer settings;
    sheet->GetOwnInterpretation(*settings.GetInterpretation());
    settings.GetInterpretation()->SetDayInterpretation(true);
    sheet->SetOwnInterpretation(*settings.GetReadOnly());
    EXPECT_TRUE(sheet->IsInterpretationCustom());
    EXPECT_EQ(sheet->GetEditMode(), TfMDE::emReadOnly);
    EXPECT_TRUE(Cell(sheet, 0, 0)->isReadOnly());
    // Cleared because the message from the read-only record is still in the list, and the
    // comparison is with the whole list.
    boxes.texts.clear();
    sheet->sbReadOnly->click();
    EXPECT_EQ(boxes.texts,
              QStringList{"Editing is only allowed if all the work exposures are ticked and none of the "
                          "interpretation items are ticked and if the Patient is not read only."});

    // Pseudo days make the columns and rows an order, and the warnings of their interpretation are shown.
    EXPECT_TRUE(sheet->GetPseudoDayMode());
    EXPECT_FALSE(sheet->FNoEventOrderWarning);
    EXPECT_FALSE(sheet->FNoMissingDataWarning);
    EXPECT_EQ(sheet->HeaderLabels[0]->text(), "Order");
    // The first pseudo day is counted from 0 and shown from 1, so with a value of 0 the first two
    // columns read "Pseudo 1" and "Pseudo 2".
    EXPECT_EQ(sheet->HeaderLabels[1]->text(),
              QStringLiteral("Pseudo %1").arg(sheet->GetFirstPseudoDay() + 1));
    EXPECT_EQ(sheet->HeaderLabels[2]->text(),
              QStringLiteral("Pseudo %1").arg(sheet->GetFirstPseudoDay() + 2));
    EXPECT_EQ(sheet->LeftHourLabels[0]->text(), "1");
    EXPECT_EQ(sheet->LeftHourLabels[23]->text(), "24");
    // Pseudo days are not calendar days, so there is no year to show.
    EXPECT_EQ(sheet->lblYear->text(), "");
}

TEST_F(DataSheet, AReadingWithBlowsOpensTheBlowBox)
{
    auto record = RecordOf({{At(0, 12, 0), etReading, 400}, {At(1, 12, 0), etReading, 410}});
    TSpirometryReading* reading = record->GetRecord()->GetTimeline()->GetReading(1);
    // Values and types are paired by position: 410 is the rtPEF value and 3.5 the rtFEV1 value of
    // this blow.
    reading->AddBlow(T3SYes, {410, 3.5f}, {rtPEF, rtFEV1}, nullptr, nullptr);
    reading->AddBlow(T3SYes, {400, 3.4f}, {rtPEF, rtFEV1}, nullptr, nullptr);
    TfMDE* sheet = Open(record.get());
    EXPECT_FALSE(sheet->sbBlowGraphs->isVisible());
    Focus(Cell(sheet, 11, 1));
    EXPECT_TRUE(sheet->sbBlowGraphs->isVisible());
    // Showing the box must leave the sheet wide enough for it, otherwise its right edge would be
    // cut off.
    EXPECT_GE(sheet->width(), sheet->sbBlowGraphs->geometry().right());
    ASSERT_NE(sheet->GetBlowPage(), nullptr);
    // The report of the cell's one reading: its table of blows.
    const QStringList texts = sheet->GetBlowPage()->Texts();
    EXPECT_TRUE(texts.contains("Reading"));
    EXPECT_TRUE(texts.contains("410"));
    EXPECT_TRUE(texts.contains("3.40"));
    // Monday's reading has no blows, so moving there must hide the box again.
    Focus(Cell(sheet, 11, 0));
    EXPECT_FALSE(sheet->sbBlowGraphs->isVisible());
}

TEST_F(DataSheet, AnotherRecordReplacesTheWeekWhole)
{
    // The first record leaves marks where the second has nothing: an overlapped cell at 1 am and a
    // wake up icon on Tuesday at 7 am. Anything that survives the change of record shows up there.
    auto first =
        RecordOf({{At(0, 1, 0), etReading, 300}, {At(0, 1, 10), etReading, 305}, {At(1, 7, 0), etWakeUp}});
    auto second = RecordOf({{At(14, 12, 0), etReading, 410}});
    second->GetRecord()->GetTimeline()->GetReading(0)->AddBlow(T3SYes, {410}, {rtPEF}, nullptr, nullptr);
    TfMDE* sheet = Open(first.get());
    // Focus on the overlapped cell also fills the time label, so the change of record happens
    // while the sheet holds details of a cell.
    Focus(Cell(sheet, 0, 0));
    EXPECT_EQ(Cell(sheet, 0, 0)->text(), "Overlap");
    EXPECT_EQ(sheet->lblReadingTime->text(), "01:00");
    sheet->SetRecordContainer(second.get());
    DeliverQueued();
    EXPECT_EQ(sheet->GetStartDate(), Monday + 14);
    EXPECT_EQ(Cell(sheet, 0, 0)->text(), "");
    EXPECT_EQ(Icon(sheet, 6, 1)->GetILIndex(), -1);
    EXPECT_EQ(Cell(sheet, 11, 0)->text(), "410");
    // The new record's reading has a blow, so the sheet must have room for the blow box although
    // the record before it needed none.
    EXPECT_GE(sheet->width(), sheet->sbBlowGraphs->geometry().right());
}

TEST_F(DataSheet, ShowsWhatTheOtherRecordWindowsRefuseWithoutWarnings)
{
    // Bed before waking and a range far beyond the feasible one.
    auto record = RecordOf({{At(0, 7, 0), etGoToBed},
                            {At(0, 8, 0), etWakeUp},
                            {At(0, 9, 0), etReading, 60},
                            {At(0, 12, 0), etReading, 2400},
                            {At(1, 12, 0), etReading, 400}});
    TfMDE* sheet = Open(record.get());
    // The sheet accepts the range from 60 to 2400 and goes on to show the values, since it is the
    // place where such readings can be seen.
    EXPECT_TRUE(sheet->GetRangeFeasible());
    EXPECT_FALSE(sheet->GetEventsInOrder());
    EXPECT_EQ(Cell(sheet, 11, 0)->text(), "2400");
    // The wrong order is known to the sheet, as the check on GetEventsInOrder shows, but it must
    // not appear in the warning text.
    EXPECT_FALSE(sheet->GetWarningText().contains("not in the correct order"));
}

TEST_F(DataSheet, AWeekForALook)
{
    auto record = DayWorker();
    TfMDE* sheet = Open(record.get());
    // The week starts on a Wednesday, so column 0 is 3 January and column 3 is Saturday the 6th, a
    // rest day.
    sheet->ShowWeekStarting(EncodeDate(2007, 1, 3));
    DeliverQueued();
    EXPECT_EQ(sheet->CellColours[9][0], 255);
    // The rest days' 520 at 5 pm lie outside the score's range of readings: bold.
    EXPECT_EQ(Cell(sheet, 16, 3)->text(), "520");
    EXPECT_TRUE(Cell(sheet, 16, 3)->font().bold());
    EXPECT_FALSE(Cell(sheet, 16, 0)->font().bold());
    // The picture stays in the build folder to be looked at; the test itself checks only that it
    // could be written.
    const QString file = QDir(QStringLiteral(SX_BINARY_DIR)).filePath(QStringLiteral("datasheet-week.png"));
    EXPECT_TRUE(sheet->grab().save(file));
}

TEST_F(DataSheet, TheFocusedCellsWorkPeriodAndSuggestedDates)
{
    auto record = DayWorker();
    TfMDE* sheet = Open(record.get());
    ASSERT_EQ(sheet->GetEditMode(), TfMDE::emEditing);
    Focus(Cell(sheet, 10, 2)); // Wednesday 11 am, at work
    EXPECT_EQ(sheet->mWorkExposure->toPlainText(), "Bakery");
    // The tag holds the index of the work period shown, here the first one. Outside work it is -1,
    // the text is empty and the button is hidden.
    EXPECT_EQ(sheet->mWorkExposure->property("Tag").toInt(), 0);
    EXPECT_FALSE(sheet->sbWEUP->isHidden());
    Focus(Cell(sheet, 18, 2)); // 7 pm, after work
    EXPECT_EQ(sheet->mWorkExposure->toPlainText(), "");
    EXPECT_EQ(sheet->mWorkExposure->property("Tag").toInt(), -1);
    EXPECT_TRUE(sheet->sbWEUP->isHidden());

    TVornDateRangeListContainer ranges;
    // The ranges depend on the focus, which is still in Wednesday's column, so the current day is
    // 3 January. The week is named up to the 8th although its last column is headed the 7th; the
    // last row of that column takes times up to 00:30 on the 8th.
    sheet->AddSuggestedDateRanges(*ranges.GetEditable());
    QStringList texts;
    for (int i = 0; i < ranges.GetEditable()->GetCount(); ++i)
        texts << ranges.GetEditable()->GetDateRange(i)->GetText();
    EXPECT_EQ(texts, (QStringList{"Current Day (3rd January)", "Current Week (1st to the 8th of January)",
                                  "Whole Record (1st to the 28th of January)"}));
}

TEST_F(DataSheet, TheDayInterpretationOverlay)
{
    SerixOptions().SetUIMode(uimAdvanced);
    auto record = DayWorker();
    TfMDE* sheet = Open(record.get());
    // isVisibleTo asks whether the box would show inside the sheet, whatever the state of the
    // windows around it.
    EXPECT_TRUE(sheet->cbDayInterp->isVisibleTo(sheet));
    EXPECT_FALSE(sheet->actnOverlayDay->isEnabled()); // only when Read Only
    sheet->SetReadOnly(true);
    ASSERT_TRUE(sheet->actnOverlayDay->isEnabled());
    sheet->actnOverlayDay->setChecked(true);
    // Gathers the colours of the whole grid, so the overlay can be checked for being present or
    // absent without fixing which cells it covers.
    std::set<TColor> colours;
    for (const auto& row : sheet->CellColours)
        for (TColor colour : row)
            colours.insert(colour);
    EXPECT_TRUE(colours.count(0x808000));
    EXPECT_TRUE(colours.count(0xC08000));
    EXPECT_FALSE(colours.count(255)) << "the work periods are not shown under the overlay";
    // Taking the overlay off must bring the work periods back: Monday 11 am has the exposure's
    // colour again.
    sheet->actnOverlayDay->setChecked(false);
    EXPECT_EQ(sheet->CellColours[10][0], 255);
}

TEST_F(DataSheet, TheNavigationPanelFoldsAwayAndPopsUpAtTheBottomEdge)
{
    auto record = DayWorker();
    TfMDE* sheet = Open(record.get());
    // The ampersand is doubled because Qt takes a single one as the mark of a shortcut letter.
    EXPECT_EQ(sheet->actnTogglePanel->text(), "Show Patient && Interpretation");
    ASSERT_TRUE(sheet->pnlNavigation->isVisible());
    sheet->actnTogglePanel->setChecked(false);
    EXPECT_FALSE(sheet->pnlNavigation->isVisible());
    // With the panel folded away, a pointer 4 pixels above the lower edge brings it up, and one in
    // the middle of the sheet lets it go again.
    QTest::mouseMove(sheet, QPoint(100, sheet->height() - 4));
    EXPECT_TRUE(sheet->pnlNavigation->isVisible());
    QTest::mouseMove(sheet, QPoint(100, sheet->height() / 2));
    EXPECT_FALSE(sheet->pnlNavigation->isVisible());

    // Separators are listed as "-", so the comparison covers the grouping of the commands as well
    // as their order.
    const auto captions = [](const QMenu* menu) {
        QStringList texts;
        for (QAction* action : menu->actions())
            texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
        return texts;
    };
    EXPECT_EQ(captions(sheet->pmAll), (QStringList{"Go to start",
                                                   "Go back a week",
                                                   "Go back a day",
                                                   "Go forward a day",
                                                   "Go forward a week",
                                                   "Go to end",
                                                   "-",
                                                   "Show Day Interpretation",
                                                   "Go To Next Invalid Event",
                                                   "Distribute Overlapped Readings / Events",
                                                   "Correct events at Start / End",
                                                   "Insert Discontinuity",
                                                   "Go To Next Blow Outside Confidence Interval",
                                                   "Exclude / Comment on Blow",
                                                   "-",
                                                   "Move / Set &Start Date",
                                                   "Insert Hour",
                                                   "Insert Day",
                                                   "Delete Hour",
                                                   "Delete Day"}));
    // This menu repeats commands of the full one in an order of its own, without the moves through
    // the weeks and without the day interpretation.
    EXPECT_EQ(
        captions(sheet->pmAdditional),
        (QStringList{"Go To Next Invalid Event", "Correct events at Start / End",
                     "Distribute Overlapped Readings / Events", "Insert Discontinuity",
                     "Go To Next Blow Outside Confidence Interval", "Exclude / Comment on Blow", "-",
                     "Insert Day", "Insert Hour", "Delete Hour", "Delete Day", "Move / Set &Start Date"}));
    // The time operations in Editing only; no discontinuity before the first cell.
    EXPECT_EQ(sheet->actnInsertDay->isEnabled(), sheet->GetEditMode() == TfMDE::emEditing);
    EXPECT_FALSE(sheet->actnDiscontinuity->isEnabled());
}

TEST(DataSheetColours, SelectedCellsArePaled)
{
    // Lightness is drawn towards the middle from both ends: white falls from 255 to 191 and black
    // rises from 0 to 63. Pure red already lies in the middle, (255 + 0) / 2, and stays there with
    // (160 + 96) / 2 = 128, so only its saturation drops.
    struct {
        TColor colour;
        TColor pale;
    } const cases[] = {
        {clWhite, RGBToColor(191, 191, 191)},
        {RGBToColor(255, 0, 0), RGBToColor(160, 96, 96)}, // saturation down by three quarters
        {RGBToColor(0, 0, 0), RGBToColor(63, 63, 63)},
        {RGBToColor(100, 120, 110), RGBToColor(118, 118, 118)}, // a saturation of 23 drops to 0
    };
    for (const auto& c : cases)
        EXPECT_EQ(PaleColour(c.colour), c.pale) << std::hex << c.colour;
}

// ---------------------------------------------------------------------------------------------------
// The printed data sheet

QString PdfText(const QString& file, int page = 0)
{
    // The layout option keeps texts at their place on the page, so a row's label and its cells can
    // be read from the same part of the output. Page 0 leaves out the range and reads the whole
    // file.
    QStringList arguments{QStringLiteral("-layout")};
    if (page > 0)
        arguments << "-f" << QString::number(page) << "-l" << QString::number(page);
    // The dash sends the text to standard output, where it is read without a file in between.
    arguments << file << "-";
    QProcess text;
    text.start(QStringLiteral("pdftotext"), arguments);
    // Also fails when the tool cannot be started, since there is then no process to wait for.
    EXPECT_TRUE(text.waitForFinished(10000));
    return QString::fromUtf8(text.readAllStandardOutput());
}

int PdfPages(const QString& file)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {file});
    EXPECT_TRUE(info.waitForFinished(10000));
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                                              .match(QString::fromUtf8(info.readAllStandardOutput()));
    // -1 stands for output without a page count, as when the file is missing, and cannot be
    // mistaken for a real number of pages.
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// Wednesday 3 to Tuesday 9 January 2007: two readings in the 7 am hour of the Wednesday, one at 00:10 on
// Monday the 8th, and a wake up and start work in one hour of the Thursday.
std::unique_ptr<TSpirometryRecordContainer> PrintedWeek()
{
    // The items fit into seven days but cross a Monday, so they take two printed pages. The
    // reading on Monday at 00:10 sits exactly at that border.
    return RecordOf({
        {At(2, 7, 0), etReading, 432},
        {At(2, 7, 20), etReading, 440},
        {At(3, 6, 50), etWakeUp},
        {At(3, 7, 10), etStartWork},
        {At(3, 15, 0), etEndWork},
        {At(7, 0, 10), etReading, 377},
        {At(8, 21, 0), etReading, 455},
    });
}

TEST_F(DataSheet, PrintsAPagePerWeekFromMonday)
{
    // Kept in the build folder for a look.
    const QString file = QDir(QStringLiteral(SX_BINARY_DIR)).filePath(QStringLiteral("datasheet-print.pdf"));
    // Removed first so that a PDF left by an earlier run cannot satisfy the checks if nothing is
    // printed.
    QFile::remove(file);
    TAnsweringPrintDialogs dialogs;
    frame.Dialog.Choices.OutputFileName = file;
    auto record = PrintedWeek();
    TfMDE* sheet = Open(record.get());
    sheet->Print();
    ASSERT_EQ(dialogs.asked.size(), 1);
    // The number of pages is known before the dialog opens, because the dialog offers the range 1
    // to 2.
    EXPECT_EQ(dialogs.asked[0].MinPage, 1);
    EXPECT_EQ(dialogs.asked[0].MaxPage, 2);
    ASSERT_EQ(PdfPages(file), 2);

    const QString first = PdfText(file, 1);
    const QString second = PdfText(file, 2);
    EXPECT_TRUE(first.contains("01/01/2007")) << first.toStdString();
    EXPECT_TRUE(first.contains("07/01/2007"));
    EXPECT_TRUE(second.contains("08/01/2007"));
    for (const char* label :
         {"Date", "Start work time", "End work time", "Jobs done", "Treatment with", "times"})
        EXPECT_TRUE(first.contains(label)) << label;
    const QString footer = FormatDateTime(QStringLiteral("dd/mm/yyyy"), Date()) +
                           QStringLiteral(", Page 1 of 2, Test Sheet, S0001, sheet");
    EXPECT_TRUE(first.contains(footer)) << first.toStdString();
    EXPECT_TRUE(second.contains(QStringLiteral(", Page 2 of 2, ")));

    // The text of the page from a row's label to the next one (overlapping texts come out on lines of
    // their own).
    const auto row = [&first](const QString& label, const QString& next) {
        // Anchored to the start of a line so that the label is met as a row heading and not within
        // other text.
        const QRegularExpression from(QStringLiteral("^") + label + QStringLiteral("\\b"),
                                      QRegularExpression::MultilineOption);
        const int start = first.indexOf(from);
        return first.mid(start, first.indexOf(next, start + label.size()) - start).simplified();
    };
    // The 7 am row: the Wednesday's first value and "Over"; the Thursday's two events "w" and "X ".
    const QString seven = row(QStringLiteral("7 am"), QStringLiteral("8 am"));
    // Split into words, because a search for the bare letters "X" and "w" could succeed inside
    // another word.
    for (const char* text : {"432", "Over", "X", "w"})
        EXPECT_TRUE(seven.split(u' ').contains(text)) << seven.toStdString() << " lacks " << text;
    // 440 is the second reading of the overlapped hour. Paper has no stepping through a cell, so
    // "Over" is the sign that a value was left out.
    EXPECT_FALSE(first.contains(QStringLiteral("440")));
    // Monday 00:10 is in the 12 am row of the Sunday before, on the first page only.
    EXPECT_EQ(row(QStringLiteral("12 am"), FormatDateTime(QStringLiteral("dd/mm/yyyy"), Date()))
                  .split(u' ')
                  .mid(0, 3),
              (QStringList{"12", "am", "377"}));
    EXPECT_FALSE(second.contains(QStringLiteral("377")));
    EXPECT_TRUE(second.contains(QStringLiteral("455")));

    // The chosen pages, each as often as asked.
    dialogs.onPrint = [](TPrintChoices& choices, TPageSetup&) {
        // Two copies of page 2 again make a file of two pages, the same count as before. The
        // footers tell the two jobs apart, and they still say "Page 2 of 2", the number within the
        // whole sheet.
        choices.PageRange = true;
        choices.FromPage = choices.ToPage = 2;
        choices.Copies = 2;
    };
    sheet->Print();
    ASSERT_EQ(PdfPages(file), 2);
    EXPECT_TRUE(PdfText(file, 1).contains(QStringLiteral(", Page 2 of 2, ")));
    EXPECT_TRUE(PdfText(file, 2).contains(QStringLiteral(", Page 2 of 2, ")));
}

TEST_F(DataSheet, ThePreviewShowsTheSamePages)
{
    auto record = PrintedWeek();
    TfMDE* sheet = Open(record.get());
    int pages = 0;
    // Registered before PrintPreview, which returns only after the callback has closed the window.
    // If the callback did not run, pages would still be 0 and the last check would fail.
    WhenOpen<TPrintPreviewFrm>([&](TPrintPreviewFrm* preview) {
        pages = preview->PagePrinter->GetPageCount();
        EXPECT_EQ(preview->PagePrinter->GetPage(1)->Texts().count(QStringLiteral("Over")), 1);
        QTest::mouseClick(preview->btnClose, Qt::LeftButton);
    });
    sheet->PrintPreview();
    EXPECT_EQ(pages, 2);
}

TEST(PrintedDataSheet, ARecordWithoutItemsPrintsTodaysWeekBlank)
{
    auto record = RecordOf({});
    TPagePrinter printer;
    // Draws straight into a page printer, without a window, a dialog or a PDF.
    TPrintMDE().Print(*record->GetRecordReadOnly(), printer);
    ASSERT_EQ(printer.GetPageCount(), 1);
    // DayOfWeek counts from Sunday as 1, so Monday is 2. The loop steps back six days at most and
    // stays put when today is a Monday.
    TDateTime monday = Date();
    while (DayOfWeek(monday) != 2)
        monday -= 1;
    const QStringList texts = printer.GetPage(1)->Texts();
    EXPECT_TRUE(texts.contains(FormatDateTime(QStringLiteral("dd/mm/yyyy"), monday)))
        << texts.join(",").toStdString();
    EXPECT_TRUE(texts.contains(FormatDateTime(QStringLiteral("dd/mm/yyyy"), monday + 6)));
    EXPECT_EQ(printer.Title, "Data Sheet");
}

TEST(DataSheetCells, TimesFallInTheRowOfTheirNearestHour)
{
    // The time is rounded to an hour and the row is that hour less one; hour 0 becomes the last
    // row of the day before. A half goes to the even hour: 0:30 to 0, 1:30 to 2 and 2:30 also to
    // 2, so the last two both give row 1. 23:40 becomes 24, which is row 23 of the same day.
    struct {
        int hour, minute, dayOffset, row;
    } const cases[] = {
        {0, 10, -1, 23}, {0, 30, -1, 23}, {0, 40, 0, 0},   {1, 29, 0, 0},   {1, 30, 0, 1},
        {2, 30, 0, 1},   {7, 0, 0, 6},    {23, 29, 0, 22}, {23, 40, 0, 23},
    };
    for (const auto& c : cases) {
        // A day in the middle of the week, so that an offset of -1 can be told from the day
        // itself.
        const TDataSheetCell cell = DataSheetCellOf(Monday + 3 + EncodeTime(c.hour, c.minute, 0, 0));
        EXPECT_EQ(cell.Day, DayNumber(Monday + 3 + c.dayOffset)) << c.hour << ":" << c.minute;
        EXPECT_EQ(cell.Row, c.row) << c.hour << ":" << c.minute;
    }
}

// ---------------------------------------------------------------------------------------------------
// Through the main window

TEST(DataSheetInTheMainWindow, OneSheetShownAgainAndANewRecordInEditing)
{
    TMainWindowWithRecord main(DayWorker());
    QAction* dataSheet = main.Command("actnNewDataSheet");
    ASSERT_NE(dataSheet, nullptr);
    EXPECT_EQ(dataSheet->text(), "Data &Sheet");
    ASSERT_TRUE(dataSheet->isEnabled());
    dataSheet->trigger();
    // The first sheet has to be in place before the command is given again; the second call must
    // then find it and not make another.
    DeliverQueued();
    dataSheet->trigger();
    DeliverQueued();
    const QList<TfMDE*> sheets = main.Form->findChildren<TfMDE*>();
    ASSERT_EQ(sheets.size(), 1);
    EXPECT_EQ(sheets[0]->GetStartDate(), EncodeDate(2007, 1, 1));
    EXPECT_EQ(sheets[0]->HeaderLabels[1]->text(), "Mon 01 Jan");

    auto added = RecordOf({{EncodeDate(2008, 3, 3) + EncodeTime(9, 0, 0, 0), etReading, 400}});
    // The record's one reading is from 3 March 2008, but the date passed along is 5 May. The sheet
    // must follow the date and not go to the first item.
    main.Form->AddNewRecord(std::move(added), EncodeDate(2008, 5, 5));
    DeliverQueued();
    // Still a single sheet: the open one takes over the new record, which is why sheets[0] can be
    // used for the checks below.
    ASSERT_EQ(main.Form->findChildren<TfMDE*>().size(), 1);
    EXPECT_EQ(sheets[0]->GetEditMode(), TfMDE::emEditing);
    EXPECT_EQ(sheets[0]->GetStartDate(), EncodeDate(2008, 5, 5));
}

} // namespace
