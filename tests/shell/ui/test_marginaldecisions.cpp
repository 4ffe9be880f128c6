// The marginal decisions window on the offscreen platform: its three pages, the list of explanations
// with their sub-items and the details shown for the selected one.
#include "Demographic.h"
#include "answering.h"
#include "fixturerecords.h"
#include "interpretation.h"
#include "uVornMDIFrame.h"
#include "ufMarginalInterpretationDecisions.h"
#include "ukestininterpretation.h"

#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>

namespace
{

// Lines "day hh:nn K [value]" from Monday 4 May 2009: W S E B for the events, R for a reading of PEF.
void AddDiary(TSpirometryRecord& record, std::initializer_list<const char*> lines)
{
    // Day 0 is this Monday and the day number is added as whole days, so "3 08:00 S" becomes a
    // work start at 08:00 on 7 May 2009.
    const TDateTime monday = EncodeDate(2009, 5, 4);
    for (const char* line : lines) {
        int day = 0, hour = 0, minute = 0;
        char kind = 0;
        float value = 0;
        // Four fields are the least a line can have, since the value is optional and stays 0 when
        // absent. The assertion returns from this helper alone: after a malformed line the
        // remaining lines are not added, but the calling test goes on.
        ASSERT_GE(std::sscanf(line, "%d %d:%d %c %f", &day, &hour, &minute, &kind, &value), 4) << line;
        const TDateTime time = monday + day + EncodeTime(hour, minute, 0, 0);
        TSpirometryList& timeline = *record.GetTimeline();
        switch (kind) {
        case 'W':
            timeline.AddEvent(etWakeUp, time);
            break;
        case 'S':
            timeline.AddStartWork(0, time);
            break;
        case 'E':
            timeline.AddEvent(etEndWork, time);
            break;
        case 'B':
            timeline.AddEvent(etGoToBed, time);
            break;
        // R is not checked for: a letter other than W, S, E or B also ends up here as a reading.
        default:
            timeline.AddReading(time, 1, {rtPEF}, {Single(value)}, {T3SYes});
        }
    }
}

// Work starts at 13:31 on the first day, a minute after the rest morning would have been left out; on
// the fifth day a night shift starts at 17:31.
void MakeMarginalRecord(TSpirometryRecord& record)
{
    // The lines "0 13:31 S" and "4 17:31 S" give the two marginal periods. The expected rows end
    // them at 13:30 and 17:30, so listed times are not the marker times to the minute. Moving a
    // marker here can change the rows, texts and sequence numbers compared below.
    record.GetDemographic()->SetMeterType(mtMiniWrightLinear);
    AddDiary(record, {"0 06:00 W",     "0 06:05 R 500", "0 10:00 R 490", "0 13:31 S",     "0 21:00 E",
                      "0 23:30 B",     "1 07:00 W",     "1 07:10 R 470", "1 23:00 B",     "2 07:00 W",
                      "2 07:10 R 480", "2 23:00 B",     "3 07:00 W",     "3 07:10 R 485", "3 08:00 S",
                      "3 16:00 E",     "3 23:00 B",     "4 07:00 W",     "4 07:10 R 470", "4 12:00 R 460",
                      "4 17:31 S",     "5 01:00 E",     "5 02:00 B",     "5 10:00 W",     "5 10:10 R 450",
                      "5 23:00 B",     "6 08:00 W",     "6 08:10 R 455", "6 23:00 B"});
}

QStringList Rows(const TfMarginalInterpretationDecisions& window)
{
    QStringList rows;
    for (int i = 0; i < window.lvMarginals->count(); ++i) {
        const QListWidgetItem& item = *window.lvMarginals->item(i);
        rows << (item.text() + " | " + TfMarginalInterpretationDecisions::SubItems(item).join(" | "));
    }
    return rows;
}

class MarginalDecisions : public ::testing::Test
{
protected:
    // The frame has to be really shown, because isVisible() is true for a child only when its
    // parents are visible too. If it is not exposed in time, the failed assertion keeps the test
    // body from running.
    void SetUp() override
    {
        frame.resize(900, 700);
        frame.show();
        frame.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    }

    // The window gets the record's address, so the caller must keep the record alive while it uses
    // the window. Processing events after the activation lets pending show and layout work finish
    // before anything is checked or clicked.
    TfMarginalInterpretationDecisions* Open(TSpirometryRecordContainer& record)
    {
        auto* window = new TfMarginalInterpretationDecisions(&frame, &record);
        window->show();
        frame.GetMdiArea()->setActiveSubWindow(window->GetSubWindow());
        QCoreApplication::processEvents();
        return window;
    }

    // Members are constructed in this order and destroyed in reverse, so both message catchers are
    // in place before the frame exists and outlast it.
    TAnsweringMessageAndUrl shown;
    TAnsweringBoxes boxes;
    TVornMDIFrame frame;
};

// The limit equals the period itself: 06:00 to 13:30 is 7 hours and 30 minutes. These texts are
// compared whole, so each letter and each space where the pieces join counts.
const QString KeptInSix =
    "This period has been included in the interpretation but is only marginally long "
    "enough (7 hours and 30 minutes). To be excluded it must be less than 7 hours and 30 "
    "minutes long.";
// The advised time is half an hour before the end of the period: 13:30 becomes 13:00 here, and
// 17:30 becomes 17:00 in CreatedFive.
const QString CreatedSix =
    "This time span includes a short rest period which the interpretation has included. "
    "If this had been excluded it would result in one less complex. To force the "
    "intepreter to exclude this rest period move the start work marker and associated "
    "readings at 04/05/2009 13:30 to 04/05/2009 13:00";
// 08:00 to 17:30 is 9 hours and 30 minutes. The diary has that day's wake-up at 07:00, so the
// listed start is not the wake-up marker.
const QString KeptInFive =
    "This period has been included in the interpretation but is only marginally long "
    "enough (9 hours and 30 minutes). To be excluded it must be less than 9 hours and 30 "
    "minutes long.";
const QString CreatedFive =
    "This time span includes a short rest period which the interpretation has included. "
    "If this had been excluded it would result in one less complex. To force the "
    "intepreter to exclude this rest period move the start work marker and associated "
    "readings at 08/05/2009 17:30 to 08/05/2009 17:00";

// Rows run by start time and not by sequence number, which is why 6 stands before 5; within one
// period Kept In precedes Complex Created. The list must stay below the four texts, as constants
// in one source file are initialised in the order they are written.
const QStringList MarginalRows = {
    "04/05 | 04/05/2009 06:00 | 04/05/2009 13:30 | Kept In | 6 | " + KeptInSix,
    "04/05 | 04/05/2009 06:00 | 04/05/2009 13:30 | Complex Created | 6 | " + CreatedSix,
    "08/05 | 08/05/2009 08:00 | 08/05/2009 17:30 | Kept In | 5 | " + KeptInFive,
    "08/05 | 08/05/2009 08:00 | 08/05/2009 17:30 | Complex Created | 5 | " + CreatedFive,
};

QStringList Details(const TfMarginalInterpretationDecisions& window)
{
    return {window.lblSequence->text(), window.lblType->text(), window.lblFrom->text(), window.lblTo->text(),
            window.mDetails->toPlainText()};
}

TEST_F(MarginalDecisions, ListsTheExplanationsByStartAndShowsTheSelectedOnesDetails)
{
    TSpirometryRecordContainer record;
    MakeMarginalRecord(*record.GetRecord());
    TfMarginalInterpretationDecisions* window = Open(record);
    EXPECT_EQ(window->windowTitle(), "Marginal \"Interpretation\" Decisions");
    EXPECT_EQ(window->GetPageIndex(), 0);
    EXPECT_TRUE(window->pnlMain->isVisible());
    EXPECT_FALSE(window->pnlNoWarnings->isVisible());
    EXPECT_EQ(Rows(*window), MarginalRows);
    EXPECT_TRUE(shown.texts.isEmpty() && boxes.texts.isEmpty());

    // One picture per kind, on the items and beside the details.
    const QListWidgetItem& kept = *window->lvMarginals->item(0);
    const QListWidgetItem& created = *window->lvMarginals->item(1);
    EXPECT_EQ(TfMarginalInterpretationDecisions::KindOf(kept), ekKeptIn);
    EXPECT_EQ(TfMarginalInterpretationDecisions::KindOf(created), ekComplexCreated);
    EXPECT_FALSE(kept.icon().isNull());
    // Pictures are compared as images, pixel by pixel, and at one size, since images of different
    // sizes are never equal.
    EXPECT_NE(kept.icon().pixmap(32).toImage(), created.icon().pixmap(32).toImage());

    // The first is selected.
    EXPECT_EQ(window->lvMarginals->currentRow(), 0);
    // Nothing has been clicked yet, so the window itself must have selected the first row and
    // filled in its details.
    EXPECT_EQ(Details(*window),
              QStringList({"6", "Kept In", "04/05/2009 06:00", "04/05/2009 13:30", KeptInSix}));
    EXPECT_EQ(window->iliWarning->pixmap().toImage(), kept.icon().pixmap(32).toImage());

    // visualItemRect() answers in viewport coordinates, so the click has to go to the viewport and
    // not to the list widget.
    const QRect last = window->lvMarginals->visualItemRect(window->lvMarginals->item(3));
    QTest::mouseClick(window->lvMarginals->viewport(), Qt::LeftButton, {}, last.center());
    EXPECT_EQ(window->lvMarginals->currentRow(), 3);
    EXPECT_EQ(Details(*window),
              QStringList({"5", "Complex Created", "08/05/2009 08:00", "08/05/2009 17:30", CreatedFive}));
}

TEST_F(MarginalDecisions, EventsOutOfOrderShowPageOneWithAnEmptyList)
{
    TSpirometryRecordContainer record;
    MakeMarginalRecord(*record.GetRecord());
    TfMarginalInterpretationDecisions* window = Open(record);
    ASSERT_EQ(window->lvMarginals->count(), 4);

    // A second wake-up without going to bed; the window follows the record.
    record.GetRecord()->AddEvent(etWakeUp, EncodeDate(2009, 5, 5) + EncodeTime(12, 0, 0, 0));
    // The diary already wakes at 07:00 on 5 May and goes to bed at 23:00, so the marker at 12:00
    // puts two wake-ups in a row. The page has to change without the test reopening or refreshing
    // the window.
    EXPECT_EQ(window->GetPageIndex(), 1);
    EXPECT_TRUE(window->pnlBadData->isVisible());
    EXPECT_FALSE(window->pnlMain->isVisible());
    EXPECT_EQ(window->lvMarginals->count(), 0);
    EXPECT_EQ(Details(*window), QStringList({"", "", "", "", ""}));
    EXPECT_TRUE(window->iliWarning->pixmap().isNull());
    const QList<QLabel*> texts = window->pnlBadData->findChildren<QLabel*>();
    QStringList shownTexts;
    for (const QLabel* label : texts)
        shownTexts << label->text();
    EXPECT_TRUE(shownTexts.contains("The event markers (WSEB) are in the wrong order."));
    EXPECT_TRUE(shownTexts.contains("Please correct them from the data sheet."));
    // No warning about the order beside the page.
    EXPECT_TRUE(shown.texts.isEmpty() && boxes.texts.isEmpty());
}

TEST_F(MarginalDecisions, ARecordWithoutExplanationsShowsPageTwo)
{
    TSpirometryRecordContainer record;
    MakeDayWorkerRecord(*record.GetRecord());
    TfMarginalInterpretationDecisions* window = Open(record);
    EXPECT_EQ(window->GetPageIndex(), 2);
    EXPECT_TRUE(window->pnlNoWarnings->isVisible());
    EXPECT_EQ(window->lvMarginals->count(), 0);
    // findChild() returns a single label, so this check relies on the message being the one it
    // finds on the page.
    EXPECT_EQ(window->pnlNoWarnings->findChild<QLabel*>()->text(),
              "The \"interpretation\" for this patient has no marginal cases.");
}

TEST_F(MarginalDecisions, TheListIsTheSameWhateverSettingsTheRecordHolds)
{
    // In Research mode the record's 252 setting holds.
    const TUserInterfaceMode mode = SerixOptions().GetUIMode();
    // The mode is shared by the whole test program. It is put back straight after the window
    // opens, before the checks, so later tests do not inherit Research mode.
    SerixOptions().SetUIMode(uimResearch);
    TSpirometryRecordContainer record;
    MakeMarginalRecord(*record.GetRecord());
    TDemographic& header = *record.GetRecord()->GetDemographic();
    TInterpretationContainer settings;
    TInterpretation& own = *settings.GetInterpretation();
    // Starting from a copy of the record's own settings means that just the five values set below
    // differ from those behind MarginalRows.
    own.Assign(*header.GetInterpretation());
    own.SetDayInterpretation(false);
    own.SetTwoFiveTwo(true);
    own.SetRandomErrorAbsolute(true);
    own.SetCurbLongWork(true);
    own.SetExcludeDaysWithFewReadings(true);
    header.SetInterpretation(*settings.GetReadOnly());
    TfMarginalInterpretationDecisions* window = Open(record);
    SerixOptions().SetUIMode(mode);
    EXPECT_EQ(Rows(*window), MarginalRows);
    // Still false: listing the explanations must not write other settings back into the record.
    EXPECT_FALSE(header.GetInterpretation()->GetDayInterpretation());
}

TEST_F(MarginalDecisions, ACalculationThatFailsIsShownAtOnceAndLeavesNoList)
{
    // More than a hundred years between the first and the last day.
    TSpirometryRecordContainer record;
    // 40000 days are about 109 years. The window then shows the same page as for a record without
    // marginal cases, so the single error caption is what tells the two apart.
    AddDiary(*record.GetRecord(),
             {"0 07:00 W", "0 07:10 R 400", "0 23:00 B", "40000 07:00 W", "40000 23:00 B"});
    TfMarginalInterpretationDecisions* window = Open(record);
    EXPECT_EQ(window->GetPageIndex(), 2);
    EXPECT_EQ(window->lvMarginals->count(), 0);
    ASSERT_EQ(shown.captions, QStringList({"Unexpected Calculation Error"}));
}

TEST_F(MarginalDecisions, WithoutARecordTheListIsEmpty)
{
    // Built directly, since Open() always passes a record. Page 0 with an empty list is expected
    // here, not page 2.
    auto* window = new TfMarginalInterpretationDecisions(&frame);
    window->show();
    EXPECT_EQ(window->GetPageIndex(), 0);
    EXPECT_EQ(window->lvMarginals->count(), 0);
    EXPECT_TRUE(window->GetHelpUrl().isEmpty());
}

} // namespace
