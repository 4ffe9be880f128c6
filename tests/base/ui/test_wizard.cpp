/*
 * Checks a page control that shows one of several named panels, and a wizard column that moves
 * through steps and drives that page control, a tab widget and three buttons. A step change is
 * passed on to the pages at once, while the buttons are brought up to date when the event loop is
 * idle, so tests call Idle before looking at them. The drawing of the column is tested apart from
 * any widget, as plain coordinates computed from the step names, active step, height and text
 * height.
 */
#include "VornPageControl.h"
#include "WizardStep.h"
#include "sxexceptions.h"

#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <gtest/gtest.h>

namespace
{
// Gives the message of the Exception thrown, or an empty string when nothing is thrown, so a
// missing refusal shows up as a failed comparison.
QString MessageOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const Exception& e) {
        return e.Message();
    }
    return QString();
}

// Lets the event loop reach an idle moment.
void Idle()
{
    QEventLoop loop;
    QTimer::singleShot(0, &loop, &QEventLoop::quit);
    loop.exec();
}

struct TWizardForm {
    TWizardForm()
    {
        for (int i = 0; i < 3; ++i) {
            auto* panel = new QWidget(&form);
            panel->setObjectName(QStringLiteral("Panel%1").arg(i));
            edits.push_back(new QLineEdit(panel));
            // Starts disabled so that an enabled edit later proves that the page control enabled
            // the contents of the shown panel.
            edits.back()->setEnabled(false);
        }
        pages = new TVornPageControl(&form);
        pages->SetPanelsList({"Panel0", "Panel1", "Panel2"});
        step = new TWizardStep(&form);
        step->SetSteps({"Choose", "Check", "Save"});
        previous = new QPushButton(QStringLiteral("Previous"), &form);
        next = new QPushButton(QStringLiteral("Next"), &form);
        finish = new QPushButton(QStringLiteral("Finish"), &form);
        step->SetPrevious(previous);
        step->SetNext(next);
        step->SetFinish(finish);
        form.show();
    }
    QWidget* Panel(int i) const { return form.findChild<QWidget*>(QStringLiteral("Panel%1").arg(i)); }
    QWidget form;
    std::vector<QLineEdit*> edits;
    TVornPageControl* pages;
    TWizardStep* step;
    QPushButton* previous;
    QPushButton* next;
    QPushButton* finish;
};
} // namespace

TEST(VornPageControl, ShowsOnePanelAndRefusesBadIndexesAndNames)
{
    TWizardForm w;
    int changes = 0;
    w.pages->OnPageChanged = [&](TVornPageControl*) { ++changes; };
    w.pages->SetPageIndex(1);
    EXPECT_EQ(changes, 1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(w.Panel(i)->isVisible(), i == 1) << i;
        EXPECT_EQ(w.edits[size_t(i)]->isEnabled(), i == 1) << i;
    }
    // Selecting the page already shown is not a change, so the handler's count stays at 1.
    w.pages->SetPageIndex(1);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(MessageOf([&] { w.pages->SetPageIndex(3); }), QStringLiteral("Page Index out of bounds: 3"));
    EXPECT_EQ(MessageOf([&] { w.pages->SetPageIndex(-1); }), QStringLiteral("Page Index out of bounds: -1"));

    // The panel exists but belongs to another form. The list accepts its name, and the refusal
    // comes at the next switch, even though index 0 names a valid panel.
    QWidget otherForm;
    (new QWidget(&otherForm))->setObjectName(QStringLiteral("Elsewhere"));
    w.pages->SetPanelsList({"Panel0", "Elsewhere"});
    EXPECT_EQ(w.pages->GetPageIndex(), 0);
    EXPECT_EQ(MessageOf([&] { w.pages->SetPageIndex(0); }),
              QStringLiteral("Invalid name for panel ot different owner: Elsewhere"));
    EXPECT_TRUE(w.Panel(1)->isVisible()) << "a refused switch changes nothing";

    w.pages->SetPanelsList({});
    // With an empty list there are no bounds to break: index 5 raises nothing and the index
    // remains 0.
    w.pages->SetPageIndex(5);
    EXPECT_EQ(w.pages->GetPageIndex(), 0);
}

TEST(WizardStep, ButtonsFollowTheStepsAtIdleTime)
{
    TWizardForm w;
    w.step->SetPageControl(w.pages);
    EXPECT_EQ(w.step->size(), QSize(130, 250));
    struct Case {
        QPushButton* click;
        int step;
        bool previous, next, finish;
    };
    const Case cases[] = {
        {nullptr, 0, false, true, false},    {w.next, 1, true, true, false},
        {w.next, 2, true, false, true},      {w.next, 2, true, false, true},
        {w.previous, 1, true, true, false},  {w.previous, 0, false, true, false},
        {w.previous, 0, false, true, false},
    };
    for (const Case& c : cases) {
        if (c.click) {
            // A disabled button ignores click(), so it is enabled by force. This shows that Next
            // on the last step and Previous on the first leave the step unchanged.
            c.click->setEnabled(true);
            c.click->click();
        }
        Idle();
        EXPECT_EQ(w.step->GetActiveStep(), c.step);
        EXPECT_EQ(w.previous->isEnabled(), c.previous) << c.step;
        EXPECT_EQ(w.next->isEnabled(), c.next) << c.step;
        EXPECT_EQ(w.finish->isEnabled(), c.finish) << c.step;
        EXPECT_TRUE(w.Panel(c.step)->isVisible());
    }
    // The handler runs after the normal rules have been applied, so it has the last word. On step
    // 0 Next would otherwise be enabled.
    w.step->OnValidate = [&](TWizardStep*) { w.next->setEnabled(false); };
    Idle();
    EXPECT_FALSE(w.next->isEnabled());
}

TEST(WizardStep, ARefusedChangeLeavesStepAndPages)
{
    TWizardForm w;
    w.step->SetPageControl(w.pages);
    QTabWidget tabs;
    for (int i = 0; i < 3; ++i)
        tabs.addTab(new QWidget, QStringLiteral("Tab %1").arg(i));
    w.step->SetWinPageControl(&tabs);
    EXPECT_TRUE(tabs.isTabVisible(0));
    EXPECT_FALSE(tabs.isTabVisible(1));
    w.step->SetActiveStep(2);
    // The last step is the one just left, here 0, not the highest one reached.
    EXPECT_EQ(w.step->GetLastStep(), 0);
    EXPECT_EQ(tabs.currentIndex(), 2);
    EXPECT_FALSE(tabs.isTabVisible(0));
    // While the handler runs, the active step is already the new one. Returning false for step 1
    // brings back step 2, with pages and tabs as they were.
    w.step->OnStepChanged = [](TWizardStep* s) { return s->GetActiveStep() != 1; };
    w.step->SetActiveStep(1);
    EXPECT_EQ(w.step->GetActiveStep(), 2);
    EXPECT_EQ(tabs.currentIndex(), 2);
    EXPECT_TRUE(w.Panel(2)->isVisible());
    // A step beyond the last is ignored without an exception, unlike a bad index on the page
    // control.
    w.step->SetActiveStep(5);
    EXPECT_EQ(w.step->GetActiveStep(), 2);
}

TEST(WizardStep, PictureOfTheColumn)
{
    // The height is divided into one row per step plus one each for Start and Finish, so no steps
    // give 250 / 2 = 125. The first text is centred in its row: (125 - 13) / 2 = 56.
    const TWizardStepPicture empty = WizardStepPicture({}, 0, 250, 13);
    ASSERT_EQ(empty.Texts.size(), 2u);
    EXPECT_EQ(empty.Texts[0].Text, QStringLiteral("Start"));
    EXPECT_EQ(empty.Texts[1].Text, QStringLiteral("Finish"));
    EXPECT_TRUE(empty.Ticks.empty());
    EXPECT_FALSE(empty.Highlight.has_value());
    // r = 125, y0 = 56, Finish at trunc(56 + 125) = 181.
    EXPECT_EQ(empty.Texts[0].TopLeft, QPoint(5, 56));
    EXPECT_EQ(empty.Texts[1].TopLeft, QPoint(5, 181));

    // Five rows of 50 put the first text at (50 - 13) / 2, cut to 18. Step 1 is in the third row,
    // at 18 + 2 * 50 = 118, and its tick is 13 / 2 = 6 lower, level with the middle of the text.
    const TWizardStepPicture three = WizardStepPicture({"a", "b", "c"}, 1, 250, 13);
    // r = 50, y0 = 18, yb = 200 + 18.
    EXPECT_EQ(three.Line, QLine(15, 18 + 13 + 2, 15, 218 - 2));
    ASSERT_EQ(three.Ticks.size(), 3u);
    EXPECT_EQ(three.Ticks[1], QLine(15, 118 + 6, 33, 118 + 6));
    ASSERT_TRUE(three.Highlight.has_value());
    EXPECT_EQ(*three.Highlight, QRect(15 - 6, 118, 13, 13));
    // Texts has Start first and Finish last, so step i is at index i + 1, whereas Ticks uses the
    // step number itself.
    ASSERT_EQ(three.Texts.size(), 5u);
    EXPECT_EQ(three.Texts[2].Text, QStringLiteral("b"));
    EXPECT_EQ(three.Texts[2].TopLeft, QPoint(35, 118));
    EXPECT_TRUE(three.Texts[2].Bold);
    EXPECT_FALSE(three.Texts[1].Bold);
    EXPECT_EQ(three.Texts[4].TopLeft, QPoint(5, 218));
}
