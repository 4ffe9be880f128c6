// The agents and jobs frames, the agent and work exposure dialogs and the value picker, driven as the
// user meets them in the header dialog.

#include "Demographic.h"
#include "SXCom.h"
#include "SerixAgent.h"
#include "VornListBox.h"
#include "answering.h"
#include "modalwindows.h"
#include "sxdataset.h"
#include "uAddWorkExposure.h"
#include "ufEPRSelectValue.h"
#include "ufeditagent.h"
#include "ufrAgents.h"
#include "ufrJobs.h"
#include "viewstesting.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace
{

// The container is filled through its writable agent first and then moved into the list, which
// owns it from there on. The order of the calls gives the indexes that the tests use.
void AddAgent(TSerixAgentList& list, const QString& name, bool confirmed, T3S ige, TChallengeResult challenge)
{
    auto agent = std::make_unique<TSerixAgentContainer>();
    agent->GetAgent()->SetName(name);
    agent->GetAgent()->SetConfirmed(confirmed);
    agent->GetAgent()->SetIgEResult(ige);
    agent->GetAgent()->SetChallengeResult(challenge);
    list.Add(std::move(agent));
}

// The texts of the four columns. The row must exist, as topLevelItem returns null outside the
// range.
QStringList Row(const QTreeWidget& view, int row)
{
    QStringList texts;
    for (int c = 0; c < 4; ++c)
        texts << view.topLevelItem(row)->text(c);
    return texts;
}

// Three agents under two names. The two called "Flour" have different results, so a test can tell
// which of them a row shows, and "Enzyme" makes list index and row number differ. Members are
// built in order of declaration and destroyed in reverse, so the header outlives the frame that
// points into it.
struct TAgentsFixture {
    TDemographicContainer header;
    TSerixAgentList* agents = header.GetDemographic()->GetAgents();
    TfrAgents frame;
    TAgentsFixture()
    {
        AddAgent(*agents, "Flour", true, T3SYes, crLate);
        AddAgent(*agents, "Flour", false, T3SNo, crNegative);
        AddAgent(*agents, "Enzyme", false, T3SNotSure, crNotDone);
        // The frame gets the list itself and not the header. Refreshing comes last, when both the
        // list and its content are in place.
        frame.SetAgents(agents);
        frame.RefreshAgents();
    }
};

// A repeated name gives one row, filled from its first agent: "Flour" shows Late and not the
// negative challenge of the second one. With no row selected, rename and delete are disabled.
TEST(AgentsFrame, OneRowPerNameWithItsResultsAndColumns)
{
    TAgentsFixture f;
    QTreeWidget* view = f.frame.lvagents;
    EXPECT_EQ(view->headerItem()->text(0), "Agent");
    EXPECT_EQ(view->headerItem()->text(3), "Challenge");
    EXPECT_EQ(view->columnWidth(0), 60);
    EXPECT_EQ(view->columnWidth(1), 65);
    EXPECT_EQ(view->columnWidth(2), 35);
    EXPECT_EQ(view->columnWidth(3), 65);
    ASSERT_EQ(view->topLevelItemCount(), 2);
    EXPECT_EQ(Row(*view, 0), (QStringList{"Flour", "yes", "+ve", "Late"}));
    // An IgE result that is not sure appears as an empty cell, unlike a challenge that was not
    // done, which is spelt out.
    EXPECT_EQ(Row(*view, 1), (QStringList{"Enzyme", "no", "", "Not done"}));
    EXPECT_FALSE(f.frame.actnRenameAgent->isEnabled());
    EXPECT_FALSE(f.frame.actnDeleteAgent->isEnabled());
}

// A row number is not an index into the agents, because repeated names share a row. Each block
// starts from a fresh fixture, so the edit, the removal and the refused removal do not affect each
// other.
TEST(AgentsFrame, EditAndRemoveActOnTheSelectedRowsAgent)
{
    {
        // The second row shows the third agent.
        TAgentsFixture f;
        f.frame.lvagents->setCurrentItem(f.frame.lvagents->topLevelItem(1));
        ASSERT_TRUE(f.frame.actnRenameAgent->isEnabled());
        WhenOpen<Tfeditagent>([](Tfeditagent* dialog) {
            EXPECT_EQ(dialog->windowTitle(), "Agent");
            EXPECT_EQ(dialog->edtAgent->text(), "Enzyme");
            // The dialog has words for the result that the list leaves blank.
            EXPECT_EQ(dialog->cbIge->currentText(), "Not done");
            dialog->edtAgent->setText(QStringLiteral("Amylase"));
            dialog->cbconfirmed->setChecked(true);
            dialog->cbIge->setCurrentText(QStringLiteral("Positive"));
            dialog->cbChallenge->setCurrentText(QStringLiteral("Dual"));
            QTest::mouseClick(dialog->bOk, Qt::LeftButton);
        });
        f.frame.actnRenameAgent->trigger();
        const TSerixAgentReadOnly* agent = f.agents->GetAgent(2);
        EXPECT_EQ(agent->GetName(), "Amylase");
        EXPECT_TRUE(agent->GetConfirmed());
        EXPECT_EQ(agent->GetIgEResult(), T3SYes);
        EXPECT_EQ(agent->GetChallengeResult(), crDual);
        // Index 1 is the second "Flour", the agent that would have been changed had row 1 been
        // taken for an index.
        EXPECT_EQ(f.agents->GetAgent(1)->GetName(), "Flour");
        EXPECT_EQ(Row(*f.frame.lvagents, 1), (QStringList{"Amylase", "yes", "+ve", "Dual"}));
    }
    {
        TAgentsFixture f;
        f.frame.lvagents->setCurrentItem(f.frame.lvagents->topLevelItem(1));
        f.frame.actnDeleteAgent->trigger();
        ASSERT_EQ(f.agents->GetCount(), 2);
        EXPECT_EQ(f.agents->GetAgent(0)->GetName(), "Flour");
        EXPECT_EQ(f.agents->GetAgent(1)->GetName(), "Flour");
        // Two agents remain but one row, since both are called "Flour".
        EXPECT_EQ(f.frame.lvagents->topLevelItemCount(), 1);
    }
    {
        TAgentsFixture f;
        TAnsweringBoxes boxes;
        // Called directly because the action is disabled without a selection and trigger would do
        // nothing. The handler checks for itself and asks for a choice instead of removing
        // something.
        f.frame.actnDeleteAgentExecute();
        EXPECT_EQ(boxes.texts, QStringList{"Please choose an agent to delete"});
        EXPECT_EQ(f.agents->GetCount(), 3);
    }
}

// The count tells the story: three agents, still three after Cancel, four after OK, and five after
// merging two of which one name is already present.
TEST(AgentsFrame, AddKeepsTheAgentOnlyOnOkAndMergeAddsMissingNames)
{
    TAgentsFixture f;
    WhenOpen<Tfeditagent>([](Tfeditagent* dialog) {
        dialog->edtAgent->setText(QStringLiteral("Latex"));
        QTest::mouseClick(dialog->bCancel, Qt::LeftButton);
    });
    f.frame.actnAddNewAgent->trigger();
    EXPECT_EQ(f.agents->GetCount(), 3);
    WhenOpen<Tfeditagent>([](Tfeditagent* dialog) {
        // The name typed into the cancelled dialog must not turn up in the next one.
        EXPECT_EQ(dialog->edtAgent->text(), "");
        dialog->edtAgent->setText(QStringLiteral("Latex"));
        QTest::mouseClick(dialog->bOk, Qt::LeftButton);
    });
    f.frame.actnAddNewAgent->trigger();
    ASSERT_EQ(f.agents->GetCount(), 4);
    EXPECT_EQ(f.agents->GetAgent(3)->GetName(), "Latex");

    TDemographicContainer other;
    // Confirmed here but not in the fixture, so it would show if the merge replaced the frame's
    // own "Enzyme".
    AddAgent(*other.GetDemographic()->GetAgents(), "Enzyme", true, T3SYes, crEarly);
    AddAgent(*other.GetDemographic()->GetAgents(), "Isocyanate", true, T3SNo, crPositive);
    f.frame.MergeAgents(*other.GetDemographicReadOnly()->GetAgents());
    ASSERT_EQ(f.agents->GetCount(), 5);
    EXPECT_EQ(f.agents->GetAgent(4)->GetName(), "Isocyanate");
    EXPECT_FALSE(f.agents->GetAgent(2)->GetConfirmed()); // the own Enzyme stays
    // Row 3 shows the agent at index 4, because the two "Flour" agents take one row.
    EXPECT_EQ(Row(*f.frame.lvagents, 3), (QStringList{"Isocyanate", "yes", "-ve", "Positive"}));
}

// One ticked and one unticked job, with a counter for changes to the header. The destructor body
// runs before the members go, so the header still exists when the client is unregistered.
struct TJobsFixture {
    TDemographicContainer header;
    TVornStringList* jobs = header.GetDemographic()->GetJobs();
    TfrJobs frame;
    int changes = 0;
    TJobsFixture()
    {
        // Add returns the index of the new line, which SetBoolean needs to set the tick of that
        // same line.
        jobs->SetBoolean(jobs->Add(QStringLiteral("Baker")), true);
        jobs->SetBoolean(jobs->Add(QStringLiteral("Cleaner")), false);
        frame.SetJobs(jobs);
        frame.LoadJobs();
        // Registered after the jobs are added and loaded, so the counter starts at zero for the
        // test.
        header.GetDemographic()->RegisterClient(TListChangeEvent(this, &TJobsFixture::Changed));
    }
    ~TJobsFixture()
    {
        // The event is built anew from the same object and method, which is how the header finds
        // the registration to remove.
        header.GetDemographic()->UnregisterClient(TListChangeEvent(this, &TJobsFixture::Changed));
    }
    void Changed(TListChange) { ++changes; }
};

// Ticks are held in the list until SaveJobs. The first save finds nothing different and must not
// announce a change; the second follows a new tick and must.
TEST(JobsFrame, TicksAreExposedAndSavedBackOnlyWhenChanged)
{
    TJobsFixture f;
    TVornCheckListBox* list = f.frame.clbJobs;
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(list->item(1)->checkState(), Qt::Unchecked);
    EXPECT_TRUE(f.frame.actnAddJob->isVisible());
    EXPECT_FALSE(f.frame.actnAddJobEPR->isVisible());
    f.frame.SaveJobs();
    EXPECT_EQ(f.changes, 0);
    list->item(1)->setCheckState(Qt::Checked);
    f.frame.SaveJobs();
    // More than zero and not an exact number, as one save may notify more than once.
    EXPECT_GT(f.changes, 0);
    ASSERT_EQ(f.jobs->GetCount(), 2);
    EXPECT_EQ(f.jobs->GetString(1), "Cleaner");
    EXPECT_TRUE(f.jobs->GetBoolean(1));
}

// Adding compares with all the lines, while renaming leaves out the line being renamed. That is
// why "CLEANER" may replace "Cleaner", but "baker" is refused beside "Baker".
TEST(JobsFrame, AddAndRenameRefuseANameAnotherLineHoldsIgnoringCase)
{
    // The message quotes the name as typed, in small letters, and not the line it clashes with.
    const QString refusal = QStringLiteral("Job \"baker\" has already been entered.");
    struct TCase {
        const char* action; // "add" or "rename" (the second line)
        QString typed;
        QStringList lines;
        QStringList shown;
    } cases[] = {
        {"add", "Driver", {"Baker", "Cleaner", "Driver"}, {}},
        {"add", "baker", {"Baker", "Cleaner"}, {refusal}},
        {"rename", "Cleaner", {"Baker", "Cleaner"}, {}},
        {"rename", "CLEANER", {"Baker", "CLEANER"}, {}},
        {"rename", "baker", {"Baker", "Cleaner"}, {refusal}},
        {"rename", "Porter", {"Baker", "Porter"}, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " " + c.typed.toStdString());
        TJobsFixture f;
        TAnsweringBoxes boxes;
        TAnsweringInputQueries input({c.typed});
        if (QLatin1String(c.action) == QLatin1String("add")) {
            f.frame.actnAddJob->trigger();
            // Adding starts from an empty query, while renaming offers the present name for
            // editing.
            EXPECT_EQ(input.presets, QStringList{""});
        } else {
            f.frame.clbJobs->setCurrentRow(1);
            f.frame.actnRenameJob->trigger();
            EXPECT_EQ(input.presets, QStringList{"Cleaner"});
        }
        EXPECT_EQ(input.prompts, QStringList{"Job:"});
        QStringList lines;
        for (int i = 0; i < f.frame.clbJobs->count(); ++i)
            lines << f.frame.clbJobs->item(i)->text();
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(boxes.texts, c.shown);
    }
}

// Deleting becomes possible once a line is current. Removing the first of the two moves "Cleaner"
// up to index 0.
TEST(JobsFrame, RemoveNeedsASelectedLine)
{
    TJobsFixture f;
    EXPECT_FALSE(f.frame.actnDeleteJob->isEnabled());
    f.frame.clbJobs->setCurrentRow(0);
    ASSERT_TRUE(f.frame.actnDeleteJob->isEnabled());
    f.frame.actnDeleteJob->trigger();
    ASSERT_EQ(f.frame.clbJobs->count(), 1);
    EXPECT_EQ(f.frame.clbJobs->item(0)->text(), "Cleaner");
}

// The button is used twice: first the colour dialog gives no new colour and 255 must stay, then it
// gives one that must be taken. The inner block ends the first answering object before the second
// is created.
TEST(WorkExposureDialog, TheColourButtonTakesTheChosenColourOnlyOnOk)
{
    TfNewWorkExposure dialog;
    EXPECT_EQ(dialog.windowTitle(), "Work Exposure");
    dialog.SetWorkExposure(QStringLiteral("Ovens"), 255);
    {
        TAnsweringColourDialog colours;
        QTest::mouseClick(dialog.btnChooseColour, Qt::LeftButton);
        // The colour dialog opens on the exposure's present colour.
        EXPECT_EQ(colours.presets, QList<TColor>{255});
        EXPECT_EQ(dialog.GetWorkExposureColour(), 255);
    }
    TAnsweringColourDialog colours(0x00FF8000);
    QTest::mouseClick(dialog.btnChooseColour, Qt::LeftButton);
    EXPECT_EQ(dialog.GetWorkExposureColour(), 0x00FF8000);
    // The sample next to the button has to follow the choice, and the conversion from TColor is
    // the same one that other code can call.
    EXPECT_EQ(dialog.sColour->palette().color(QPalette::Window), ColorToQColor(0x00FF8000));
    EXPECT_EQ(dialog.GetWorkExposureName(), "Ovens");
}

// Rows are numbered from 1 in "id", with the texts in "name". Both fields are added before the
// rows, which give their values in that order. The caller owns the data set and must keep it while
// a picker uses it.
std::unique_ptr<TMemoryDataSet> Values(const QStringList& names)
{
    auto dataSet = std::make_unique<TMemoryDataSet>();
    dataSet->AddField(QStringLiteral("id"), TFieldType::ftInteger);
    dataSet->AddField(QStringLiteral("name"), TFieldType::ftString);
    for (int i = 0; i < names.count(); ++i)
        dataSet->AppendRow({i + 1, names[i]});
    return dataSet;
}

// The cases run on one open picker, so each of them sets the radio button, the text and the
// selection completely. OK counts only what belongs to the checked side: a selected line does not
// help when a new text is wanted and the text is empty.
TEST(ValuePicker, OkOnlyWithANewTextOrAChosenLine)
{
    auto jobs = Values({"Baker", "Welder"});
    Tfeprselectvalue picker;
    // A plain pointer to a data set declared before the picker, which therefore outlives it.
    // Source and noun are set before show, so that the window's texts and lines can be checked
    // right after it.
    picker.ValueDataSet = jobs.get();
    picker.ValueNoun = QStringLiteral("Job");
    picker.show();
    EXPECT_EQ(picker.windowTitle(), "Choose Job");
    EXPECT_EQ(picker.rbnew->text(), "Or enter a new Job");
    EXPECT_EQ(picker.rbexisting->text(), "Choose a Job");
    EXPECT_TRUE(picker.rbexisting->isChecked());
    ASSERT_EQ(picker.clbExisting->count(), 2);
    struct TCase {
        bool fresh;
        QString text;
        int line;
        bool ok;
    } cases[] = {
        {false, "", -1, false},
        {false, "", 1, true},
        {true, "", 1, false},
        {true, "Porter", -1, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " " + std::to_string(c.line));
        (c.fresh ? picker.rbnew : picker.rbexisting)->setChecked(true);
        picker.edtNew->setText(c.text);
        // Takes away the line chosen by the case before, which would otherwise still be selected.
        picker.clbExisting->clearSelection();
        if (c.line >= 0)
            picker.clbExisting->item(c.line)->setSelected(true);
        EXPECT_EQ(picker.bOk->isEnabled(), c.ok);
        EXPECT_EQ(picker.edtNew->isEnabled(), c.fresh);
        EXPECT_EQ(picker.clbExisting->isEnabled(), !c.fresh);
    }
    // Relies on the last case, which leaves the new side checked with "Porter" typed and OK
    // enabled.
    QTest::mouseClick(picker.bOk, Qt::LeftButton);
    EXPECT_EQ(picker.ChosenValue, "Porter");
    EXPECT_EQ(picker.result(), mrOK);
}

// The first run leaves a typed text behind on purpose; the second must open with an empty box and
// the existing side checked.
TEST(ValuePicker, FromTheCacheItStartsAfreshEachTime)
{
    auto companies = Values({"Acme Bakery"});
    for (int run = 0; run < 2; ++run) {
        WhenOpen<Tfeprselectvalue>([](Tfeprselectvalue* picker) {
            EXPECT_EQ(picker->edtNew->text(), "");
            EXPECT_TRUE(picker->rbexisting->isChecked());
            picker->rbnew->setChecked(true);
            picker->edtNew->setText(QStringLiteral("typed"));
            picker->clbExisting->setCurrentRow(0);
            // Going back to the existing side after typing shows that the checked side decides:
            // the result is the chosen line and not "typed".
            picker->rbexisting->setChecked(true);
            QTest::mouseClick(picker->bOk, Qt::LeftButton);
        });
        QString chosen;
        EXPECT_TRUE(Tfeprselectvalue::ChooseValue(*companies, QStringLiteral("Workplace"), chosen));
        EXPECT_EQ(chosen, "Acme Bakery");
    }
}

} // namespace
