/*
 * Builds screen reports from small records and checks their pages, document dump, live buttons,
 * mouse handling and printed counterpart. TScreenReport owns the record, score, messages, canvas
 * and generator; its Build scores the record, builds the document and draws it, so a test changes
 * the record or generator first, then builds, then looks at pages and buttons. Tests that click a
 * button first place the controls on a TPageView, which stands in for the report window. Dialogs
 * are replaced by fakes that record what they were given, and message boxes by helpers that answer
 * at once, so a click returns without a person.
 */
#include "recordreporttesting.h"

#include "MRUSettings.h"
#include "MainForm.h"
#include "SXCom.h"
#include "SerixConstants.h"
#include "answering.h"
#include "services/ServiceRegistry.h"
#include "services/ViewServices.h"
#include "sxformat.h"
#include "sxmetafile.h"
#include "sxprinting.h"
#include "sxrendertools.h"
#include "uCreateSerixScreenReport.h"
#include "ukestininterpretation.h"
#include "vornreportprinterdrawer.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace
{
void FourWeeks(TSpirometryRecord& record)
{
    MakeWeekdayWorkRecord(record, QStringLiteral("Test Baker"), QStringLiteral("T0009"), 28);
}

// Four weeks with everything that has a button: a three-line comment, a comment without text, an
// opinion, an outlying reading and settings that are not the recommended ones.
void EveryButton(TSpirometryRecord& record)
{
    FourWeeks(record);
    // This reading of 150 is the outlying one; the conclusions mention it beside "Check All".
    record.GetTimeline()->AddReading(EncodeDate(2007, 1, 9) + EncodeTime(19, 0, 0, 0), 1, {rtPEF}, {150},
                                     {T3SYes});
    // Switching the day interpretation off is what takes the settings away from the recommended
    // ones, which brings up the warning and its button.
    record.GetDemographic()->GetInterpretation()->SetDayInterpretation(false);
    // The tests count buttons by position: "Edit" and "Delete" number 0 belong to the opinion, 1
    // to the three-line comment and 2 to the comment without text. Changing what is added here
    // shifts those numbers.
    AddOpinion(record, QStringLiteral("Occupational"));
    AddComment(record, QStringLiteral("Cold on Monday\r\nBetter by Friday\r\nBack at work"));
    AddComment(record, QString());
}

// Two weeks of a day worker with one short rest between two work days: back to bed two hours after
// waking on the 9th, up again at 15:00 and at work at 16:00; the day interpretation removes that rest day
// and explains why.
void ShortRestDay(TSpirometryRecord& record)
{
    SetFixturePatient(record, QStringLiteral("Test Baker"), QStringLiteral("T0009"), 500,
                      QStringLiteral("Bakery"), 255);
    TSpirometryList* timeline = record.GetTimeline();
    // Days count from 0 at 1 January 2007, so at(8, 15) is 15:00 on the 9th.
    auto at = [](int d, int h, int m = 0) { return EncodeDate(2007, 1, 1) + d + EncodeTime(h, m, 0, 0); };
    auto reading = [&](TDateTime time, Single value) {
        timeline->AddReading(time, 1, {rtPEF}, {value}, {T3SYes});
    };
    for (int d = 0; d < 14; ++d) {
        // 1 January 2007 was a Monday, so remainders 0 to 4 are Monday to Friday and 5 and 6 the
        // weekend.
        const bool work = d % 7 < 5;
        timeline->AddEvent(etWakeUp, at(d, 7));
        // Day 8 is Tuesday the 9th. It has two wake-ups and two bedtimes, and the events are added
        // in time order; the continue below keeps the normal day's events from being added on top.
        if (d == 8) {
            reading(at(d, 7, 15), 480);
            timeline->AddEvent(etGoToBed, at(d, 9));
            timeline->AddEvent(etWakeUp, at(d, 15));
            reading(at(d, 15, 15), 480);
            timeline->AddStartWork(0, at(d, 16));
            reading(at(d, 20), 420);
            timeline->AddEvent(etEndWork, at(d, 23));
            timeline->AddEvent(etGoToBed, at(d, 23, 30));
            continue;
        }
        if (work)
            timeline->AddStartWork(0, at(d, 8));
        // The first reading is at 7:15, after the 7:00 wake-up. A work day reads 500 at 7:15 and
        // then 420 at 12:00, 17:00 and 22:00; a day off reads 500 throughout.
        for (int h : {7, 12, 17, 22})
            reading(at(d, h, h == 7 ? 15 : 0), work && h > 7 ? 420 : 500);
        if (work)
            timeline->AddEvent(etEndWork, at(d, 16));
        timeline->AddEvent(etGoToBed, at(d, 23));
    }
}

// A cell whose measuring fails: the layout stops with one error.
class TFailingCell : public TVornReportSizeToStaticContentCell
{
public:
    // The width alone throws; the height is an ordinary number, so the failure comes when the
    // layout asks how wide the cell is.
    int GetContentWidth(const TVornReportPosition&) override
    {
        throw Exception(QStringLiteral("cannot measure"));
    }
    int GetContentHeight(const TVornReportPosition&) override { return 10; }
};

// The real generator with two switches. Both are read while the document is being built, so they
// have to be set before Build; with both false it behaves like its base class.
class TTestScreenGenerator : public TSerixScreenReportGenerator
{
public:
    bool SkipGraphSection = false;
    bool FailDrawing = false;

protected:
    bool AddGraphSection() override
    {
        // With the switch on, the base class is not called at all and false is returned, so the
        // graph section never reaches the document and the later pages move up by one.
        return !SkipGraphSection && TSerixScreenReportGenerator::AddGraphSection();
    }
    void AddDailyGraph() override
    {
        TSerixScreenReportGenerator::AddDailyGraph();
        // The failing cell comes after the real daily graph, so the document is otherwise a normal
        // one when its layout breaks down.
        if (FailDrawing)
            FDocument->Add(MakeDisplayObject(std::make_unique<TFailingCell>(), 0, 0));
    }
};

struct TScreenReport {
    // Takes any callable, a lambda or a plain function such as EveryButton, and runs it on the
    // container's record before anything is built.
    template <class F> explicit TScreenReport(F&& make) { make(*Container.GetRecord()); }
    // A string literal fits the template above too, but this overload wins: turning an array into
    // a pointer counts as an exact match, and a non-template is then preferred.
    explicit TScreenReport(const char* fixture)
    {
        // LoadFromFile is given only the message list, so the file name has to be set on the
        // record first.
        Container.GetRecord()->SetFileName(QStringLiteral(SX_FIXTURES_DIR "/scripts/") +
                                           QString::fromUtf8(fixture));
        Container.GetRecord()->LoadFromFile(Messages);
    }

    TSpirometryRecord& Record() { return *Container.GetRecord(); }
    // The tests read and listen through this view and make their changes through Record().
    const TSpirometryRecordReadOnly& View() { return *Container.GetRecordReadOnly(); }

    // Scores the record as it is now (or leaves the score uncalculated) and builds and draws; the last
    // score stays alive until the build that replaces it is done.
    TTestScreenGenerator& Build(bool calculate = true)
    {
        auto score = std::make_unique<TCalculateSerix2bScore>();
        // The scorer takes over the record's own settings before it calculates, so a test that
        // alters the settings sees them in the next Build.
        score->GetInterpreter().SetInterpretation(*View().GetDemographic()->GetInterpretation(), View());
        // Without the calculation the score is still handed to the generator, and the report then
        // consists of the conclusions page alone.
        if (calculate)
            score->CalculateForRecord(View(), &Messages);
        // The sink captures this, so the struct must stay at its address once built. Errors is not
        // cleared between builds; the layout error test relies on the running total.
        Generator.SetDrawErrorSink([this](const QString& message) { Errors << message; });
        Generator.BuildForScreen(Container, *score, &Messages, Canvas, false);
        // Moving the pointer leaves the score object at the same address, so whatever the
        // generator kept of it during the build stays valid for the drawing below.
        Scored = std::move(score);
        Generator.DrawForScreen();
        return Generator;
    }

    QStringList Dump() const { return TReportDumper().Document(*Generator.GetDocument()); }

    // Gives the page's buttons in the order of its controls, and an empty list for a page that is
    // absent. The callers use the entries unchecked, so every control on these pages has to be a
    // TVornReportButton.
    std::vector<TVornReportButton*> Buttons(TVornReportScreenPage* page) const
    {
        std::vector<TVornReportButton*> buttons;
        if (page) {
            for (TVornReportWinControlScreenCell* cell : page->GetControls())
                buttons.push_back(dynamic_cast<TVornReportButton*>(&cell->GetControl()));
        }
        return buttons;
    }
    // The graph page's buttons come before those of the conclusions; Button and Captions count and
    // list in this order.
    std::vector<TVornReportButton*> AllButtons() const
    {
        std::vector<TVornReportButton*> all;
        for (TVornReportScreenPage* page : {Generator.GetGraphPage(), Generator.GetConclusionsPage()}) {
            for (TVornReportButton* button : Buttons(page))
                all.push_back(button);
        }
        return all;
    }
    QPushButton* Button(const QString& caption, int nth = 0) const
    {
        for (TVornReportButton* button : AllButtons()) {
            // The count goes down only when the caption matches. Asking for "Delete" with nth 1
            // passes the first match, which lowers nth to 0, and returns the second; with too few
            // matches the result is null.
            if (button->GetButton()->text() == caption && nth-- == 0)
                return button->GetButton();
        }
        return nullptr;
    }
    // Repeated captions are kept, so the list shows how many buttons of each kind are in the given
    // state.
    QStringList Captions(bool enabled) const
    {
        QStringList captions;
        for (TVornReportButton* button : AllButtons()) {
            if (button->GetButton()->isEnabled() == enabled)
                captions << button->GetButton()->text();
        }
        return captions;
    }

    // Members are destroyed in reverse order: the generator goes first, while the canvas,
    // messages, score and record it was given still exist. Keep Generator last.
    TSpirometryRecordContainer Container;
    std::unique_ptr<TCalculateSerix2bScore> Scored;
    TRecordReportMessages Messages;
    TMetafileCanvas Canvas{std::make_shared<TMetafile>(1, 1), ScreenReferenceDevice()};
    QStringList Errors;
    TTestScreenGenerator Generator;
};

// A page drawn at an offset on a panel that also carries its live controls, passing the mouse on to the
// page as the report window does.
class TPageView : public QWidget
{
public:
    // Not owned. A rebuild replaces the pages, so a test that builds again has to set this to the
    // new page.
    TVornReportScreenPage* Page = nullptr;
    // Matches the (20, 20) that most tests pass when showing the controls; the two must agree for
    // the buttons to lie over their cells in the picture.
    QPoint Offset{20, 20};

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        // The target rectangle has the page's own size, so the picture is played without scaling
        // and page coordinates differ from widget coordinates by the offset alone.
        if (Page)
            Page->GetMetafile()->Play(painter, QRectF(Offset, QSizeF(Page->GetWidth(), Page->GetHeight())));
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        // Takes the offset off, so the page gets its own coordinates. Page must be set before a
        // press arrives, whereas painting also works without one.
        const QPoint at = event->position().toPoint() - Offset;
        Page->MouseDown(event->button(), event->modifiers(), at.x(), at.y());
    }
};

// The record's notifications, by code.
class TListener : public ISpirometryRecordListener
{
public:
    void RecordNotification(TSpirometryRecordContainer*, TRecordChangeCode code) override
    {
        Codes << code;
        // The code is stored before the callback runs, so a callback can already see it. Calling
        // an empty std::function would throw, hence the test.
        if (OnChange)
            OnChange();
    }
    QList<int> Codes;
    std::function<void()> OnChange;
};

// One object serves both the dialog for a new comment and the editor, so a test finds everything
// about comments in one place.
struct TComments : IfEnterCommentsForDateRange, IfenterSerixComment {
    int Execute(QWidget*, TCommentEntry& entry) override
    {
        // The container's address is kept, which lets a test check that the dialog got the
        // report's own record.
        Added << entry.Record;
        entry.Author = QStringLiteral("dr add");
        entry.Comment = QStringLiteral("Added from the report");
        entry.Start = EncodeDate(2007, 1, 3);
        entry.End = EncodeDate(2007, 1, 4);
        // With this result the caller takes the entry: the button test finds a further comment
        // with the text set above.
        return 1;
    }
    bool EditComment(QWidget*, TSpirometryRecordContainer& record,
                     const TSerixCommentReadOnly& comment) override
    {
        Edited << &record;
        Texts << comment.GetComment();
        // Nothing is edited; the tests look only at which record and comment the editor was opened
        // with.
        return false;
    }
    QList<TSpirometryRecordContainer*> Added;
    QList<TSpirometryRecordContainer*> Edited;
    QStringList Texts;
};

struct TOpinions : IfEnterOpinion, IfEditOpinion {
    // Leaves the entry untouched. No test presses "Add Opinion"; this fills the slot so that the
    // button can be enabled.
    int Execute(QWidget*, TOpinionEntry&) override { return 2; }
    bool EditOpinion(QWidget*, TSpirometryRecordContainer&, const TSerixOpinionReadOnly& opinion) override
    {
        Texts << opinion.GetOpinion();
        return false;
    }
    QStringList Texts;
};

// Keeps the addresses it was given and not copies, so a test can check identity. They are good
// only while the report lives.
struct TCheckAll : Ifcheckalloutliers {
    bool Execute(QWidget*, TSpirometryRecordContainer& record, const TCalculateSerix2bScore& score) override
    {
        Record = &record;
        Score = &score;
        return false;
    }
    TSpirometryRecordContainer* Record = nullptr;
    const TCalculateSerix2bScore* Score = nullptr;
};

// The record dialogs' slots filled with fakes for a scope.
struct TDialogSlots {
    std::shared_ptr<TComments> Comments = std::make_shared<TComments>();
    std::shared_ptr<TOpinions> Opinions = std::make_shared<TOpinions>();
    std::shared_ptr<TCheckAll> CheckAll = std::make_shared<TCheckAll>();
    TScopedService<IfEnterCommentsForDateRange> S1{Comments};
    TScopedService<IfenterSerixComment> S2{Comments};
    TScopedService<IfEnterOpinion> S3{Opinions};
    TScopedService<IfEditOpinion> S4{Opinions};
    TScopedService<Ifcheckalloutliers> S5{CheckAll};
};

// A main window for the add buttons, with the report's record current.
struct TMainWindow {
    explicit TMainWindow(TSpirometryRecordContainer& record)
    {
        Form = std::make_unique<TMainForm>(std::make_shared<TMRUSettings>(Dir.filePath("mru.ini")));
        Form->SetCurrentRecord(&record);
    }
    // Declared before the form so that the directory with the settings file outlives it.
    QTemporaryDir Dir;
    std::unique_ptr<TMainForm> Form;
};

// Takes away the leading blanks of the dump's lines, for comparisons in which the depth of a line
// does not matter.
QStringList Trimmed(const QStringList& lines)
{
    QStringList trimmed;
    for (const QString& line : lines)
        trimmed << line.trimmed();
    return trimmed;
}

// The mode is an option of the whole program. The destructor puts it back even when a failed
// ASSERT leaves the test early; it sets Basic and not the former mode, so tests are expected to
// start in Basic.
struct TMode {
    explicit TMode(TUserInterfaceMode mode) { SerixOptions().SetUIMode(mode); }
    ~TMode() { SerixOptions().SetUIMode(uimBasic); }
};
} // namespace

// One page per section added, numbered in section order; the getters give nothing for an absent
// section, and nothing at all before a build.
TEST(ScreenReport, EachSectionAddedHasItsPage)
{
    {
        TTestScreenGenerator unbuilt;
        EXPECT_EQ(unbuilt.GetConclusionsPageIndex(), -1);
        EXPECT_EQ(unbuilt.GetConclusionsPageMetafile(), nullptr);
        EXPECT_EQ(unbuilt.GetGraphPage(), nullptr);
        EXPECT_EQ(unbuilt.GetDrawer(), nullptr);
    }
    struct Case {
        bool SkipGraphSection;
        bool Calculate;
        std::array<int, 5> Pages; // graph, clock hour, from waking, Nth day, conclusions
    };
    // In the second row the graph section is left out, so its index is -1 and the others run from
    // 0 to 3. In the last row nothing was calculated and the conclusions are page 0.
    const Case cases[] = {
        {false, true, {0, 1, 2, 3, 4}},
        {true, true, {-1, 0, 1, 2, 3}},
        {false, false, {-1, -1, -1, -1, 0}},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh report, so no page or switch is carried over from the case
        // before.
        TScreenReport report([](TSpirometryRecord& r) { FourWeeks(r); });
        report.Generator.SkipGraphSection = c.SkipGraphSection;
        TTestScreenGenerator& generator = report.Build(c.Calculate);
        const std::array<int, 5> pages = {generator.GetGraphPageIndex(), generator.GetHourlyPageIndex(),
                                          generator.GetHourlyFromWakePageIndex(),
                                          generator.GetNthDayPageIndex(),
                                          generator.GetConclusionsPageIndex()};
        EXPECT_EQ(pages, c.Pages) << c.SkipGraphSection << c.Calculate;
        const std::array<std::shared_ptr<TMetafile>, 5> pictures = {
            generator.GetGraphPageMetafile(), generator.GetHourlyPageMetafile(),
            generator.GetHourlyFromWakePageMetafile(), generator.GetNthDayPageMetafile(),
            generator.GetConclusionsPageMetafile()};
        int shown = 0;
        for (size_t i = 0; i < pages.size(); ++i) {
            // A picture must exist exactly where the index is not negative, and the line below it
            // checks that it is the picture of that very page.
            EXPECT_EQ(pictures[i] != nullptr, pages[i] >= 0) << i;
            if (pages[i] >= 0)
                EXPECT_EQ(pictures[i], generator.GetDrawer()->GetPage(pages[i])->GetMetafile()) << i;
            // The comparison adds 1 for each page present: 5, 4 and 1 for the three cases.
            // Comparing the sum with the drawer's count shows that no page exists beyond these
            // five.
            shown += pages[i] >= 0;
        }
        EXPECT_EQ(generator.GetDrawer()->GetPageCount(), shown);
        EXPECT_EQ(generator.GetGraphPage() != nullptr, pages[0] >= 0);
        EXPECT_TRUE(report.Errors.isEmpty()) << report.Errors.join('\n').toStdString();
    }
}

// The screen's comments and opinions: the add buttons always, then each entry's text beside its Edit
// and Delete buttons; a comment's buttons span all its lines, and a comment without a line still has
// its one row.
TEST(ScreenReport, CommentsAndOpinionsHaveTheirButtons)
{
    TScreenReport report(EveryButton);
    report.Build();
    const QStringList dump = report.Dump();
    const QString probable = ExpertScoreText(esProbable);
    // The second table has five rows: one for the opinion, whose score and text are stacked in one
    // cell, three for the lines of the first comment and one for the comment without text. "3x1"
    // marks the buttons that span the three lines.
    const QStringList expected = {"Style 1",
                                  "down LeftOfPage: Paragraph \"Opinions And Comments\"",
                                  "Style 10",
                                  "down: Rectangle 100x0",
                                  "Style 0",
                                  "Spacings 0,20,0,20",
                                  "TableObject keep 0",
                                  "down: Table 1x2",
                                  "[0,0] Button \"Add Comment\"",
                                  "[0,1] Button \"Add Opinion\"",
                                  "Spacings 0,0,0,0",
                                  "TableObject keep 0",
                                  "down: Table 5x3",
                                  "[0,0] {Style 0; Spacings 0,20,0,0} Vertical",
                                  "down: Shrinking \"" + probable + "\"",
                                  "down: Shrinking \"Occupational\"",
                                  "[0,1] {Spacings 0,0,0,0} Button \"Edit\"",
                                  "[0,2] Button \"Delete\"",
                                  "[1,0] {Style 0; Spacings 0,20,0,0} Shrinking \"Cold on Monday\"",
                                  "[1,1 3x1] {Spacings 0,0,0,0} Button \"Edit\"",
                                  "[1,2 3x1] Button \"Delete\"",
                                  "[2,0] {Style 0; Spacings 0,20,0,0} Shrinking \"Better by Friday\"",
                                  "[3,0] {Style 0; Spacings 0,20,0,0} Shrinking \"Back at work\"",
                                  "[4,0] {Style 0; Spacings 0,20,0,0} Shrinking \"\"",
                                  "[4,1] {Spacings 0,0,0,0} Button \"Edit\"",
                                  "[4,2] Button \"Delete\""};
    // The expected block begins with the style line just before the heading. A missing heading
    // makes indexOf give -1 and this -2, which the assertion below catches before the list is
    // read.
    const int at = dump.indexOf(QStringLiteral("down LeftOfPage: Paragraph \"Opinions And Comments\"")) - 1;
    ASSERT_GE(at, 0) << dump.join('\n').toStdString();
    QStringList block;
    // Stops at the end of the dump as well, so a block cut short shows up as a difference and not
    // as a read past the end.
    for (int i = at; i < dump.size() && block.size() < expected.size(); ++i)
        block << dump[i].trimmed();
    EXPECT_EQ(block, expected) << block.join('\n').toStdString();

    // Only the printer's report leaves an empty list out.
    TScreenReport none([](TSpirometryRecord& r) { FourWeeks(r); });
    none.Build();
    const QStringList empty = Trimmed(none.Dump());
    const int buttons = empty.indexOf(QStringLiteral("[0,1] Button \"Add Opinion\""));
    ASSERT_GT(buttons, 0);
    // The two lines after the last add button must already belong to what follows; a table for the
    // entries would show up here.
    EXPECT_EQ(empty.mid(buttons + 1, 2), QStringList({"Spacings 0,0,0,0", "Orientation portrait"}));
}

// The conclusions: the outlying readings with "Check All", the warning with "Set as recommended", and
// in Basic mode the paragraph on help with the report after the score details; in Advanced mode the
// day interpretation's explanations follow the quality part and the help paragraph goes.
TEST(ScreenReport, ConclusionsHaveTheirButtonsAndTheHelpParagraph)
{
    // Has to be set before the build, since the help paragraph ends with the clinic: the help
    // text, a blank and then "Clinic X, 2 Test Lane".
    ProgramOptions().SetReferralClinic(QStringLiteral("Clinic X, 2 Test Lane"));
    TScreenReport report(EveryButton);
    report.Build();
    const QStringList dump = Trimmed(report.Dump());
    const QString help = ProgramOptions().GetReportHelpText() + QStringLiteral(" Clinic X, 2 Test Lane");
    // The wording comes from the report's own score, so the test checks where the text is placed.
    // The assertion below rules out an empty summary, with which there would be no outlying
    // readings to show.
    const QString outliers = report.Generator.GetUninterpretedScore()->GetExtremeReadings().GetSummaryText();
    ASSERT_FALSE(outliers.isEmpty());
    const QStringList expected = {
        "[0,0] {Spacings 0,20,0,0} Paragraph \"" + outliers + " " +
            report.Generator.GetUninterpretedScore()->GetExtremeReadingsBoundsText() +
            " Please check these readings.\"",
        "[0,1] {Spacings 0,0,0,0} Button \"Check All\"",
        "[0,0] {Spacings 0,20,0,0} Paragraph \"The \"interpretation\" is not as recommended by Serix\"",
        "[0,1] {Spacings 0,0,0,0} Button \"Set as recommended\"",
        "Spacings 0,0,20,0",
        "down: Paragraph \"" + help + "\""};
    for (const QString& line : expected)
        EXPECT_TRUE(dump.contains(line)) << line.toStdString() << "\n" << dump.join('\n').toStdString();
    // This beginning of the warning must not appear on the screen, which has the sentence beside
    // the button instead.
    EXPECT_FALSE(dump.join('\n').contains(QStringLiteral("Warning - the \"interpretation\"")));

    // Must come before the second build, and stays in force until the end of the test.
    TMode advanced(uimAdvanced);
    TScreenReport explained(ShortRestDay);
    explained.Build();
    // The explanations are read from the score that Build kept, the same one the report was made
    // from.
    const TKestinInterpretation* days = explained.Scored->GetInterpreter().GetKestinInterpretation();
    ASSERT_TRUE(days);
    QStringList shown;
    for (int i = 0; i < days->GetExplanations().GetCount(); ++i) {
        const TExplanationObject& e = *days->GetExplanations().GetItem(i);
        // Only kinds 0 and 1 are expected as paragraphs, each as first date, last date and text,
        // with the dates as day and month.
        if (e.Kind == 0 || e.Kind == 1)
            shown << "down: Paragraph \"" + FormatDateTime("dd/mm", e.StartTime) + " - " +
                         FormatDateTime("dd/mm", e.EndTime) + ", " + e.Text + "\"";
    }
    // Without an explanation the loop below would check nothing and still pass.
    ASSERT_FALSE(shown.isEmpty());
    const QStringList advancedDump = explained.Dump();
    // These lines are compared untrimmed, so the paragraphs have to stand at the outermost level
    // of the dump.
    for (const QString& line : shown)
        EXPECT_TRUE(advancedDump.contains(line)) << line.toStdString();
    EXPECT_FALSE(advancedDump.join('\n').contains(ProgramOptions().GetReportHelpText()));
    // Takes the clinic out again, because the options are shared with the tests that run later.
    ProgramOptions().SetDefaults();
}

// Without the record dialogs and the main window the buttons that need them are disabled; with them
// every button is enabled, until a read-only record disables them all.
TEST(ScreenReport, ButtonsAreEnabledOnlyWhereTheyCanRun)
{
    {
        TScreenReport report(EveryButton);
        report.Build();
        // The three "Edit" buttons are those of the opinion and the two comments. "Delete" and
        // "Set as recommended" work on the record itself and need no dialog slot, so they stay
        // enabled.
        EXPECT_EQ(report.Captions(false),
                  QStringList({"Add Comment", "Add Opinion", "Edit", "Edit", "Edit", "Check All"}));
        EXPECT_EQ(report.Captions(true), QStringList({"Delete", "Delete", "Delete", "Set as recommended"}));
    }
    TDialogSlots dialogs;
    TScreenReport report(EveryButton);
    TMainWindow window(report.Container);
    report.Build();
    EXPECT_EQ(report.Captions(false), QStringList());
    // Ten buttons: two to add, three "Edit", three "Delete", "Check All" and "Set as recommended".
    EXPECT_EQ(report.Captions(true).size(), 10);

    report.Record().SetReadOnly(true);
    // The report is built again so that its buttons reflect the read-only record.
    report.Build();
    EXPECT_EQ(report.Captions(true), QStringList());
    EXPECT_EQ(report.Captions(false).size(), 10);
}

// The conclusions' controls placed at (20, 20) on a panel sit at their cells' places; the panel is
// drawn to a picture to look at.
TEST(ScreenReport, ControlsSitWhereTheirCellsWereDrawn)
{
    TDialogSlots dialogs;
    TScreenReport report(EveryButton);
    report.Build();
    TPageView view;
    view.Page = report.Generator.GetConclusionsPage();
    ASSERT_TRUE(view.Page);
    // Leaves a margin of 20 on each side of the page, in keeping with the offset.
    view.resize(view.Page->GetWidth() + 40, view.Page->GetHeight() + 40);
    report.Generator.ShowConclusionsPageControls(20, 20, &view);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // "Check All" and "Set as recommended" are the only controls of this page.
    ASSERT_EQ(view.Page->GetControls().size(), 2u);
    for (TVornReportWinControlScreenCell* cell : view.Page->GetControls()) {
        QPushButton* button = dynamic_cast<TVornReportButton&>(cell->GetControl()).GetButton();
        EXPECT_EQ(button->parentWidget(), &view);
        EXPECT_TRUE(button->isVisible());
        // A cell at (300, 50) on the page must have its button at (320, 70) on the panel.
        EXPECT_EQ(button->pos(), QPoint(20 + cell->GetX(), 20 + cell->GetY()));
        // The buttons stand in the column to the right of their texts, hence in the right half of
        // the page.
        EXPECT_GT(cell->GetX(), view.Page->GetWidth() / 2) << button->text().toStdString();
        // A button narrower than its size hint would cut off its caption.
        EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
    }
    EXPECT_TRUE(view.grab().save(ArtifactPath(QStringLiteral("screenreport-conclusions.png"))));

    TPageView graphs;
    graphs.Page = report.Generator.GetGraphPage();
    graphs.resize(graphs.Page->GetWidth() + 40, graphs.Page->GetHeight() + 40);
    report.Generator.ShowGraphPageControls(20, 20, &graphs);
    // Two add buttons and an "Edit" and a "Delete" for each of three entries make eight. The panel
    // is never shown here, as grab also draws a hidden widget.
    EXPECT_EQ(graphs.Page->GetControls().size(), 8u);
    EXPECT_TRUE(graphs.grab().save(ArtifactPath(QStringLiteral("screenreport-graphs.png"))));
}

// A press on the daily graph reaches the window's handler with the point relative to the graph.
TEST(ScreenReport, TheDailyGraphPassesTheMouseOn)
{
    TScreenReport report([](TSpirometryRecord& r) { FourWeeks(r); });
    QList<QPoint> pressed;
    TVornReportCell* sender = nullptr;
    // Set before the build, like the other settings of the generator. The handler also keeps the
    // cell, so the test can tell which one passed the press on.
    report.Generator.GetMouseEvents().OnMouseDown = [&](TVornReportCell* cell, Qt::MouseButton button,
                                                        Qt::KeyboardModifiers, int x, int y) {
        sender = cell;
        if (button == Qt::LeftButton)
            pressed << QPoint(x, y);
    };
    report.Build();
    TPageView view;
    view.Page = report.Generator.GetGraphPage();
    ASSERT_TRUE(view.Page);
    view.resize(view.Page->GetWidth() + 40, view.Page->GetHeight() + 40);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    TVornReportCell* graph = nullptr;
    for (TVornReportCell* cell : view.Page->GetDrawnCells()) {
        // The daily graph is recognised by its pointer to the generator's own set of mouse events.
        if (cell->GetMouseEvents() == &report.Generator.GetMouseEvents())
            graph = cell;
    }
    ASSERT_TRUE(graph);
    // The view takes off the 20 and the page the graph's position, so of the whole sum only (30,
    // 40) must reach the handler.
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(20 + graph->GetX() + 30, 20 + graph->GetY() + 40));
    EXPECT_EQ(pressed, QList<QPoint>{QPoint(30, 40)});
    EXPECT_EQ(sender, graph);
    // Below the graph nothing answers.
    QTest::mouseClick(&view, Qt::LeftButton, {},
                      QPoint(20 + graph->GetX() + 30, 20 + graph->GetY() + graph->GetHeight() + 5));
    // Still one press in the list: a point five below the graph's lower edge belongs to no cell
    // that answers.
    EXPECT_EQ(pressed.size(), 1);
}

// "Delete" asks with the entry's text; Yes marks the entry deleted through the editable record, which
// tells its listeners, No changes nothing.
TEST(ScreenReport, DeleteAsksAndMarksTheEntryDeleted)
{
    struct Case {
        int Answer;
        int Nth; // of the "Delete" buttons: the opinion's, then the comments'
        QString Question;
    };
    const Case cases[] = {
        {IDYES, 0, "Do you wish to delete this opinion?\r\n\r\nOccupational"},
        {IDYES, 1,
         "Do you wish to delete this comment?\r\n\r\nCold on Monday\r\nBetter by Friday\r\nBack at work"},
        {IDNO, 1,
         "Do you wish to delete this comment?\r\n\r\nCold on Monday\r\nBetter by Friday\r\nBack at work"},
    };
    for (const Case& c : cases) {
        TScreenReport report(EveryButton);
        report.Build();
        TListener listener;
        report.View().AddListener(&listener);
        // Emptied after registering, so that only what the click causes is counted.
        listener.Codes.clear();
        TPageView view;
        view.Page = report.Generator.GetGraphPage();
        report.Generator.ShowGraphPageControls(20, 20, &view);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        // Has to exist before the click, since the question is asked inside it and must be
        // answered there.
        TAnsweringBoxes boxes(c.Answer);
        QTest::mouseClick(report.Button(QStringLiteral("Delete"), c.Nth), Qt::LeftButton);
        EXPECT_EQ(boxes.texts, QStringList{c.Question});
        EXPECT_EQ(boxes.captions, QStringList{"Confirm"});
        // A deleted entry is only marked and keeps its place, so item 0 is still the one whose
        // button was pressed.
        const bool deleted = c.Nth == 0 ? report.View().GetOpinions()->GetItem(0)->GetDeleted()
                                        : report.View().GetComments()->GetItem(0)->GetDeleted();
        EXPECT_EQ(deleted, c.Answer == IDYES) << c.Nth;
        // Asks only whether the code is among those received; others may come with it.
        EXPECT_EQ(listener.Codes.contains(rcComments), c.Answer == IDYES) << c.Nth;
        // The record was given the listener's address, and the listener ends before the report
        // does, so it has to be taken off first.
        report.View().RemoveListener(&listener);
    }
}

// A click whose change makes the window rebuild the report (here twice over) inside the click: the
// clicked button outlives it hidden and goes with a later build.
TEST(ScreenReport, AClickThatRebuildsTheReportLeavesNothingDangling)
{
    TScreenReport report(EveryButton);
    report.Build();
    TPageView view;
    view.Page = report.Generator.GetGraphPage();
    report.Generator.ShowGraphPageControls(0, 0, &view);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    int rebuilds = 0;
    TListener listener;
    // Runs inside the click on "Delete". After the build the view gets the new page and the new
    // buttons are placed on it, as the former ones belong to the replaced layout.
    listener.OnChange = [&] {
        ++rebuilds;
        report.Build();
        view.Page = report.Generator.GetGraphPage();
        report.Generator.ShowGraphPageControls(0, 0, &view);
    };
    report.View().AddListener(&listener);
    // Leaves out any notification that came with registering.
    rebuilds = 0;
    TAnsweringBoxes boxes(IDYES);
    // A QPointer turns null when its object is destroyed, which makes the end of the clicked
    // button visible to the test.
    QPointer<QPushButton> clicked = report.Button(QStringLiteral("Delete"), 1);
    ASSERT_TRUE(clicked);
    QTest::mouseClick(clicked, Qt::LeftButton);
    EXPECT_GE(rebuilds, 1);
    // Taken off before the further builds below, so that the callback no longer takes part.
    report.View().RemoveListener(&listener);
    // Objects passed to deleteLater go only when their event is handled. No event loop runs here,
    // so these events are sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Now only the comment without a line has its Delete button.
    EXPECT_EQ(report.Button(QStringLiteral("Delete"), 2), nullptr);
    // Number 0 is still the opinion's button; number 1 is now that of the comment without text.
    ASSERT_TRUE(report.Button(QStringLiteral("Delete"), 1));
    report.Build();
    report.Build();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The button may live on through the rebuilds within its own click, but after two more builds
    // and the pending deletions it has to be gone.
    EXPECT_TRUE(clicked.isNull());
    EXPECT_TRUE(report.View().GetComments()->GetItem(0)->GetDeleted());
}

// "Add Comment" runs the main window's command on the record, "Edit" opens the editor with the entry
// of the editable record, "Check All" the outliers dialog with the uninterpreted score.
TEST(ScreenReport, TheButtonsOpenTheirDialogs)
{
    TDialogSlots dialogs;
    TScreenReport report(EveryButton);
    // "Add Comment" runs through the main window, so the window must exist and have the record as
    // its current one.
    TMainWindow window(report.Container);
    report.Build();
    TPageView view;
    view.Page = report.Generator.GetGraphPage();
    report.Generator.ShowGraphPageControls(20, 20, &view);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QTest::mouseClick(report.Button(QStringLiteral("Add Comment")), Qt::LeftButton);
    EXPECT_EQ(dialogs.Comments->Added, QList<TSpirometryRecordContainer*>{&report.Container});
    // The record began with two comments, and the one filled in by the fake is the third.
    ASSERT_EQ(report.View().GetComments()->GetCount(), 3);
    EXPECT_EQ(report.View().GetComments()->GetItem(2)->GetComment(), "Added from the report");

    // Nothing rebuilds the report after the comment was added, so the buttons still stand for the
    // entries of the first build: 1 is the three-line comment and 0 the opinion.
    QTest::mouseClick(report.Button(QStringLiteral("Edit"), 1), Qt::LeftButton);
    EXPECT_EQ(dialogs.Comments->Texts, QStringList{"Cold on Monday\r\nBetter by Friday\r\nBack at work"});
    EXPECT_EQ(dialogs.Comments->Edited, QList<TSpirometryRecordContainer*>{&report.Container});
    QTest::mouseClick(report.Button(QStringLiteral("Edit"), 0), Qt::LeftButton);
    EXPECT_EQ(dialogs.Opinions->Texts, QStringList{"Occupational"});

    // "Check All" is on the other page; its controls are put on the same visible view so that it
    // can be clicked.
    report.Generator.ShowConclusionsPageControls(20, 20, &view);
    QTest::mouseClick(report.Button(QStringLiteral("Check All")), Qt::LeftButton);
    EXPECT_EQ(dialogs.CheckAll->Record, &report.Container);
    // Compares addresses: the dialog must get the very score object the generator holds, not an
    // equal one.
    EXPECT_EQ(dialogs.CheckAll->Score, report.Generator.GetUninterpretedScore());
}

// "Set as recommended": a record whose meter is not known and whose events are out of order gets both
// reasons in one box and keeps its settings; one without waking readings is told day interpretation
// cannot run; otherwise the record takes the recommended settings and tells its listeners.
TEST(ScreenReport, SetAsRecommendedSaysWhyNotOrSetsTheRecommendedSettings)
{
    const QString meter =
        "Serix needs to know which type of peak flow meter the patient used. Please click \"View "
        "- Patient Demographics\" to type this in and try again.";
    // The adjacent literals join into one sentence, and the double blank before "show" is part of
    // the expected text.
    const QString events =
        "The events (\"Wake Up\", \"Start Work\" etc) are not in the correct order. Please click \"View - "
        "Data "
        "Sheet\" to make corrections. The record must start with a \"Wake Up\" event and finish with a \"Go "
        "To "
        "Bed\" Event. Once in the data sheet you can click on \"Additional - Go to next invalid event\" and "
        "Serix will  show you roughly where the problem is. Keep doing this until the \"Additional - go to "
        "next "
        "invalid event\" option is greyed out and then try again.";
    const QString waking =
        "In order to perform \"Pseudo Day Interpretation\" Serix needs to have readings within 90 minutes of "
        "waking up. This record does not have enough of these. This is not an issue that can be fixed, so "
        "its "
        "best not to worry about it. The results are nearly as good even without the \"Pseudo Day "
        "Interpretation\".";
    using TMake = void (*)(TSpirometryRecord&);
    struct Case {
        // A plain function pointer is enough, since lambdas without a capture convert to it and
        // EveryButton fits as it is.
        TMake Make;
        QString Message; // empty: set
    };
    const Case cases[] = {
        {[](TSpirometryRecord& r) {
             EveryButton(r);
             r.GetDemographic()->SetMeterType(mtUnknown);
             // An end of work at 23:30 on Monday the 8th comes after that day's work is over and
             // upsets the order of events. With the unknown meter above, both messages are
             // expected, separated by an empty line.
             r.GetTimeline()->AddEvent(etEndWork, EncodeDate(2007, 1, 8) + EncodeTime(23, 30, 0, 0));
         },
         meter + "\r\n\r\n" + events},
        {[](TSpirometryRecord& r) {
             EveryButton(r);
             // This meter type gets the same message as an unknown one, and the events are left in
             // order, so it is the only reason given.
             r.GetDemographic()->SetMeterType(mtOtherNonLinear);
         },
         meter},
        {[](TSpirometryRecord& r) {
             SetFixturePatient(r, QStringLiteral("Test Late"), QStringLiteral("T0011"), 500,
                               QStringLiteral("Bakery"), 255);
             TSpirometryList* timeline = r.GetTimeline();
             for (int d = 0; d < 28; ++d) {
                 const TDateTime date = EncodeDate(2007, 1, 1) + d;
                 // Waking at 5:00 with the first reading at 12:00 leaves seven hours between them,
                 // far more than 90 minutes. The events are in order, so the lack of waking
                 // readings is the one reason expected.
                 timeline->AddEvent(etWakeUp, date + EncodeTime(5, 0, 0, 0));
                 if (d % 7 < 5)
                     timeline->AddStartWork(0, date + EncodeTime(8, 0, 0, 0));
                 for (int h : {12, 17, 21})
                     timeline->AddReading(date + EncodeTime(h, 0, 0, 0), 1, {rtPEF},
                                          {d % 7 < 5 ? Single(420) : Single(500)}, {T3SYes});
                 if (d % 7 < 5)
                     timeline->AddEvent(etEndWork, date + EncodeTime(16, 0, 0, 0));
                 timeline->AddEvent(etGoToBed, date + EncodeTime(23, 0, 0, 0));
             }
             // Starts from settings that are not recommended, so the check further down can tell
             // that a refusal left them alone.
             r.GetDemographic()->GetInterpretation()->SetDayInterpretation(false);
         },
         waking},
        {EveryButton, QString()},
    };
    for (const Case& c : cases) {
        TScreenReport report(c.Make);
        report.Build();
        TListener listener;
        report.View().AddListener(&listener);
        listener.Codes.clear();
        // Created before the call, because a refusal opens its box within it.
        TAnsweringMessageAndUrl boxes;
        // Called directly and not by a click, so no view or placed control is needed.
        report.Generator.SetAsRecommended();
        const TInterpretationReadOnly& settings = *report.View().GetDemographic()->GetInterpretation();
        if (c.Message.isEmpty()) {
            EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join('\n').toStdString();
            EXPECT_TRUE(settings.IsAsRecommended());
            // The record must announce the change, while a refusal below must send no notification
            // at all.
            EXPECT_FALSE(listener.Codes.isEmpty());
        } else {
            EXPECT_EQ(boxes.captions, QStringList{"Cannot set as recommended"});
            // Comparing with a list of one text also proves that two reasons share a single box.
            EXPECT_EQ(boxes.texts, QStringList{c.Message});
            EXPECT_EQ(boxes.links, QStringList{ProgramOptions().GetSetAsRecommendedHelpLink()});
            EXPECT_EQ(boxes.cancels, QList<bool>{false});
            // Each record that is refused had this switched off when it was made, so it must still
            // be off.
            EXPECT_FALSE(settings.GetDayInterpretation());
            EXPECT_TRUE(listener.Codes.isEmpty());
        }
        report.View().RemoveListener(&listener);
    }
}

// A layout that fails is reported once: the final pass is not run after a failed measuring pass.
TEST(ScreenReport, ALayoutErrorIsShownOnce)
{
    TScreenReport report([](TSpirometryRecord& r) { FourWeeks(r); });
    report.Generator.FailDrawing = true;
    report.Build();
    EXPECT_EQ(report.Errors.size(), 1) << report.Errors.join('\n').toStdString();
    // Only the end is compared: the message of the exception comes last, in quotes, after a text
    // of the report's own.
    EXPECT_TRUE(report.Errors.value(0).endsWith(QStringLiteral("\"cannot measure\"")));
    EXPECT_TRUE(report.Generator.GetDrawFailed());
    // After a failed drawing there is no picture for the conclusions.
    EXPECT_EQ(report.Generator.GetConclusionsPageMetafile(), nullptr);
    report.Generator.FailDrawing = false;
    report.Build();
    // Errors keeps its entry from the first build, so a count of one means that the second build
    // added none and the generator recovered.
    EXPECT_EQ(report.Errors.size(), 1);
    EXPECT_NE(report.Generator.GetConclusionsPageMetafile(), nullptr);
}

namespace
{
// True when no pixel shows a colour. An image without pixels passes too, so callers check first
// that they have one.
bool IsGrey(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The spread between the strongest and the weakest channel measures colour: (120, 110,
            // 100) has 20 and counts as grey, (200, 100, 100) has 100 and does not. The margin
            // lets slight tints pass.
            if (std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 24)
                return false;
        }
    }
    return true;
}
} // namespace

// The day worker's report printed to PDF: the clock-hour and from-waking sheet is black and white where
// the screen's page has colour, and the texts of the screen's conclusions (less the help paragraph,
// and the range of the outlying readings, which only the screen has) are all on paper.
TEST(ScreenReport, ThePrinterReportIsBlackAndWhiteWithTheScreensConclusions)
{
    const QString file = ArtifactPath(QStringLiteral("printer-report.pdf"));
    TPageSetup setup;
    TPdfFilePrintTarget target(file, setup, 150);
    TScreenReport screen("dayworker.sxf");
    // Built first because the printer's report is made from this record and this score, so both
    // reports show the same results.
    screen.Build();
    ASSERT_TRUE(screen.Errors.isEmpty()) << screen.Errors.join('\n').toStdString();

    TSerixPrinterReportGenerator printer;
    // As with the screen's generator, there is no drawer before a build.
    EXPECT_EQ(printer.GetDrawer(), nullptr);
    printer.SetMessageSink(&screen.Messages);
    printer.BuildForPrinter(screen.Container, *screen.Scored, false, target.GetDevice());
    TVornReportPrinterDrawer* drawer = printer.GetDrawer();
    ASSERT_TRUE(drawer);
    QStringList errors;
    // The error sink and the target are given to the drawer before it prepares the pages, so
    // errors of the layout are collected and checked before printing.
    drawer->SetErrorSink([&](const QString& m) { errors << m; });
    drawer->SetPrintTarget(&target);
    drawer->PrepareForPrinter(*printer.GetDocument(), printer.GetStyle(), setup);
    ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    ASSERT_EQ(drawer->GetPageCount(), 4);
    drawer->Print(false, -1, -1, 1, false, false);

    // Pages count from 1, and the second sheet carries the clock-hour and from-waking graphs.
    const QImage sheet = PdfPageImage(file, 2, 40, QStringLiteral("printer-report-2"));
    ASSERT_FALSE(sheet.isNull());
    EXPECT_TRUE(IsGrey(sheet));
    const TMetafile& hourly = *screen.Generator.GetHourlyPageMetafile();
    QImage onScreen(hourly.GetWidth(), hourly.GetHeight(), QImage::Format_RGB32);
    onScreen.fill(Qt::white);
    QPainter painter(&onScreen);
    hourly.Play(painter, QRectF(0, 0, hourly.GetWidth(), hourly.GetHeight()));
    // The painter has to finish before the image's pixels are read.
    painter.end();
    // The counterpart on the screen must fail the same check, which also shows that IsGrey does
    // notice colour.
    EXPECT_FALSE(IsGrey(onScreen));
    // The pictures of all four pages are made for looking at; nothing is checked on them here.
    for (int page = 1; page <= 4; ++page)
        PdfPageImage(file, page, 50, QStringLiteral("printer-report-%1").arg(page));

    // Runs of blanks and line breaks become one blank here and in each piece below, so a different
    // wrapping on paper does not matter.
    const QString paper = PdfText(file).simplified();
    // Joins the texts that are expected on the screen only. A drawn piece found anywhere in this
    // string is left out of the comparison, which also covers a paragraph drawn in several lines.
    const QString screenOnly = ProgramOptions().GetReportHelpText() + QLatin1Char(' ') +
                               ProgramOptions().GetReferralClinic() + QLatin1Char(' ') +
                               screen.Generator.GetUninterpretedScore()->GetExtremeReadingsBoundsText() +
                               QStringLiteral(" Please check these readings.");
    const QStringList texts = screen.Generator.GetConclusionsPageMetafile()->Texts();
    // Makes sure the loop below has a page full of texts to compare.
    ASSERT_GT(texts.size(), 30);
    for (const QString& text : texts) {
        const QString piece = text.simplified();
        if (!piece.isEmpty() && !screenOnly.contains(piece))
            EXPECT_TRUE(paper.contains(piece)) << piece.toStdString();
    }
    EXPECT_TRUE(paper.contains(QStringLiteral("Patient Details")));
}
