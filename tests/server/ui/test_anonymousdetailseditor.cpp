/*
 * Checks how the anonymous-details editor carries values between its data and its controls. One
 * test sends four-state answers through a combo box and back; the other follows jobs from a
 * patient's records through the offer, the button and the list into the patient's own jobs.
 */
#include "AnonymousPatientDetails.h"
#include "VornListBox.h"
#include "sxexceptions.h"
#include "uanonymouspatientdetails.h"
#include "ufrJobs.h"
#include "vornlists.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace
{
TEST(AnonymousDetailsEditor, FourStateAnswersShowByIndexAndStoreByText)
{
    QComboBox box;
    box.addItems({"Unknown", "Atopic", "Non Atopic"});
    struct Case {
        T4S shown;
        int index;
        T4S stored;
    };
    // The last two cases do not survive the round trip: T4SVarious and the out-of-range 7 select
    // nothing (index -1), and an empty selection is stored as T4SNotSure.
    for (const Case& c : {Case{T4SNotSure, 0, T4SNotSure}, Case{T4SYes, 1, T4SYes}, Case{T4SNo, 2, T4SNo},
                          Case{T4SVarious, -1, T4SNotSure}, Case{T4S(7), -1, T4SNotSure}}) {
        ShowT4S(box, c.shown);
        EXPECT_EQ(box.currentIndex(), c.index) << int(c.shown);
        EXPECT_EQ(StoredT4S(box), c.stored) << int(c.shown);
    }
}

TEST(AnonymousDetailsEditor, RecordJobsAreOfferedAndAddedOnRequest)
{
    Tfanonymouspatientdetails editor;
    editor.FillLists();
    ASSERT_TRUE(editor.LoadPatient(-1));
    EXPECT_TRUE(editor.lexistingjobs->isHidden());
    editor.GetAnonymous().GetEditable()->GetRecordJobs()->Add(QStringLiteral("Baker"));
    editor.GetAnonymous().GetEditable()->GetRecordJobs()->Add(QStringLiteral("Miller"));
    // The jobs were added straight to the data, so the controls must be refreshed before the offer
    // can appear. Only jobs were added, hence the button for agents stays hidden.
    editor.DetailsToControls();
    EXPECT_FALSE(editor.lexistingjobs->isHidden());
    EXPECT_FALSE(editor.btnAddExistingJobs->isHidden());
    EXPECT_TRUE(editor.btnAddExistingAgents->isHidden());
    EXPECT_EQ(editor.lexistingjobs->text(),
              "Serix has found 2 jobs from this patient's records. Click on \"Add "
              "Existing\" to auto fill these.");
    editor.btnAddExistingJobs->click();
    EXPECT_EQ(editor.frJobs->clbJobs->count(), 2);
    // The click fills only the list on screen; the patient's jobs are read after the controls have
    // been written back.
    editor.ControlsToDetails();
    EXPECT_EQ(editor.GetAnonymous().GetReadOnly()->GetJobs()->GetJoinedText(), "Baker, Miller");
}
} // namespace
