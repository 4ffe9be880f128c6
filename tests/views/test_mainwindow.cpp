// The main window's commands with this library's dialogs in their slots, as the start-up fills them.

#include "Demographic.h"
#include "FileController.h"
#include "MRUSettings.h"
#include "MainForm.h"
#include "SXCom.h"
#include "SerixComment.h"
#include "SerixConstants.h"
#include "ServiceRegistry.h"
#include "ViewsRegistration.h"
#include "answering.h"
#include "interpretation.h"
#include "modalwindows.h"
#include "uInterpretationMode.h"
#include "ufenterserixComment.h"
#include "viewstesting.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

TEST(MainWindowWithTheDialogs, AddCommentAndChooseInterpretationOpenThem)
{
    // The commands below find their dialogs through the registered services, so these are filled
    // before the main window is made and emptied again at the end of the test.
    RegisterViewServices();
    QTemporaryDir dir;
    TAnsweringBoxes boxes{IDYES};
    TAnsweringMessageAndUrl shown;
    const TUserInterfaceMode kept = SerixOptions().GetUIMode();
    SerixOptions().SetUIMode(uimAdvanced);
    ProgramOptions().SetUserName(QStringLiteral("Dr Old"));
    {
        auto controller = std::make_unique<TFileController>();
        auto form = std::make_unique<TMainForm>(std::make_shared<TMRUSettings>(dir.filePath("mru.ini")));
        controller->AddListener(form.get());
        auto owned = DayWorker();
        owned->GetRecord()->SetFileName(dir.filePath("dayworker.SXF"));
        // The plain pointer is taken before the container moves into the controller, which owns
        // the record from then on. It is used below to look at the results.
        TSpirometryRecordContainer* record = owned.get();
        controller->AddRecord(std::move(owned), true);
        controller->ListenToAllRecords();
        controller->Changed();
        form->UpdateActions();

        QAction* addComment = form->findChild<QAction*>(QStringLiteral("actnAddComment"));
        ASSERT_NE(addComment, nullptr);
        ASSERT_TRUE(addComment->isEnabled());
        // The answer is set up before the trigger, because the command returns only when its
        // dialog has been closed.
        WhenOpen<TfenterSerixComment>([](TfenterSerixComment* dialog) {
            EXPECT_EQ(dialog->GetUserName(), "Dr Old");
            EXPECT_EQ(dialog->lbSuggestedDates->item(0)->text(), "Whole Record (1st to the 28th of January)");
            dialog->edtName->setText(QStringLiteral("Dr New"));
            // Nothing is typed as the comment: the button writes the suggested dates. Of "Whole
            // Record (1st to the 28th of January)" only the part in brackets becomes the text.
            QTest::mouseClick(dialog->sbAddDates, Qt::LeftButton);
            QTest::mouseClick(dialog->btnOk, Qt::LeftButton);
        });
        addComment->trigger();
        const TSerixCommentListReadOnly* comments = record->GetRecordReadOnly()->GetComments();
        ASSERT_EQ(comments->GetCount(), 1);
        EXPECT_EQ(comments->GetItem(0)->GetComment(), "1st to the 28th of January");
        EXPECT_EQ(comments->GetItem(0)->GetUsername(), "Dr New");
        // The name typed in the dialog goes to two places, the comment itself and the program's
        // user name, which replaces "Dr Old".
        EXPECT_EQ(ProgramOptions().GetUserName(), "Dr New");

        QAction* choose = form->findChild<QAction*>(QStringLiteral("actnChooseInterpretation"));
        ASSERT_NE(choose, nullptr);
        // The actions are brought up to date again after the comment was added, before the state
        // of the next command is checked.
        form->UpdateActions();
        ASSERT_TRUE(choose->isEnabled());
        const bool before = record->GetRecordReadOnly()->GetDemographic()->GetInterpretation()->GetWakeBed();
        WhenOpen<TfInterpretationMode>([](TfInterpretationMode* dialog) {
            // The box is flipped, not set to a fixed value, so the stored setting must differ from
            // before whichever way it started.
            dialog->cbWakeBed->setChecked(!dialog->cbWakeBed->isChecked());
            QTest::mouseClick(dialog->btnOk, Qt::LeftButton);
        });
        choose->trigger();
        EXPECT_NE(record->GetRecordReadOnly()->GetDemographic()->GetInterpretation()->GetWakeBed(), before);

        // The window leaves the controller's listeners before it is destroyed, so the controller,
        // which lives on to the end of the block, holds no pointer to a window that is gone.
        controller->RemoveListener(form.get());
        form.reset();
    }
    SerixOptions().SetUIMode(kept);
    ClearViewServices();
}

} // namespace
