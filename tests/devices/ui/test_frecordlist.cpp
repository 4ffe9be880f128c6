// The record drop-down under the main window's record panel, on the offscreen platform.

#include "answering.h"
#include "filecontrollertestsupport.h"

#include "FileController.h"
#include "MRUSettings.h"
#include "MainForm.h"
#include "VornListBox.h"
#include "ufrecordlist.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace
{

// Drives a real main window and file controller with made-up records, opens the record drop-down
// through the panel's action, and checks where it appears, what it lists and how it closes. Open
// fills the controller and refreshes the actions; DropDown then triggers the action and hooks the
// choice callback, which notes the record in chosen and makes it current. The tests compare
// chosen, the form's modal result and the main window's current record afterwards. The main window
// has to be listening to the controller before records are added, and the list has to be given
// back before the window or the records go.
class RecordListTest : public ::testing::Test
{
protected:
    RecordListTest()
        : lists(std::make_shared<TRecordListForms>()),
          main(std::make_shared<TMRUSettings>(settingsDir.filePath("mru.ini")))
    {
        controller.AddListener(&main);
        main.resize(900, 600);
        main.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&main));
    }
    // Runs before the members are destroyed. They go in reverse order of declaration, main before
    // controller, so without RemoveListener the controller would outlive a listener it still
    // points to.
    ~RecordListTest() override
    {
        main.ReleaseRecordList();
        controller.RemoveListener(&main);
    }

    // Adds to what is already open and replaces nothing: two calls of Open(1) leave two records.
    // Names and dates start afresh on each call.
    void Open(int count)
    {
        for (int i = 0; i < count; ++i) {
            // Padding to two digits keeps text order equal to opening order: i = 1 gives "Patient
            // 02" and i = 9 gives "Patient 10". The dates move on by a day per record, so the
            // titles differ in those as well.
            const QString name = QStringLiteral("Patient %1").arg(i + 1, 2, 10, QChar('0'));
            controller.AddRecord(MakeRecord({.fileName = "/r/" + name + ".SXF",
                                             .patientID = {},
                                             .fullName = name,
                                             .first = EncodeDate(2024, 1, 1) + i,
                                             .last = EncodeDate(2024, 2, 1) + i}));
        }
        controller.ListenToAllRecords();
        main.UpdateActions();
    }
    TSpirometryRecordContainer* Record(int index) const { return controller.getAllRecord(index); }

    // What a click on the record panel does.
    Tfrecordlist* DropDown()
    {
        // Returns null when no list came up, so callers assert on the result first. The tests also
        // read the form after GetRecordList has turned null, so it has to outlive being given
        // back.
        main.actnChoosepatient->trigger();
        auto* form = dynamic_cast<Tfrecordlist*>(main.GetRecordList());
        if (form) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(form));
            form->SetOnChoose([this](TSpirometryRecordContainer* record) {
                chosen << record;
                main.SetCurrentRecord(record);
            });
        }
        return form;
    }
    // A click on the main window as the window system delivers it, so that an open pop-up sees it.
    void ClickMainAt(QWidget* widget, QPoint at)
    {
        // The event goes to the native window instead of the widget, hence the point is translated
        // from the widget's coordinates to the main window's. Processing events afterwards lets
        // queued work finish before a test looks at the result.
        QTest::mouseClick(main.windowHandle(), Qt::LeftButton, {}, widget->mapTo(&main, at));
        QApplication::processEvents();
    }
    QPoint EntryCentre(Tfrecordlist* form, int row)
    {
        // In viewport coordinates, which is why the mouse events of the tests go to the list's
        // viewport.
        return form->patients->visualItemRect(form->patients->item(row)).center();
    }

    QTemporaryDir settingsDir;
    TAnsweringBoxes boxes;
    TScopedService<Ifrecordlist> lists;
    TFileController controller;
    TMainForm main;
    QList<TSpirometryRecordContainer*> chosen;
};

TEST_F(RecordListTest, ThirtyRecordsGiveA240PixelListThatScrollsWithTheCurrentRecordOnTop)
{
    Open(30);
    // Row 10 of 30 has 19 entries below it, enough to scroll it to the top. A record near the end
    // could not get there.
    main.SetCurrentRecord(Record(10));
    Tfrecordlist* form = DropDown();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->height(), 240);
    EXPECT_EQ(form->width(), main.pcurrentrecord->width());
    // Directly below the panel, give or take the offscreen platform's frame margin of 2 pixels.
    const QPoint below = main.pcurrentrecord->mapToGlobal(QPoint(0, main.pcurrentrecord->height()));
    // The Manhattan length adds both axes, so 2 pixels across and 2 down make the 4 allowed here.
    EXPECT_LE((form->pos() - below).manhattanLength(), 4);
    ASSERT_EQ(form->patients->count(), 30);
    for (int i = 0; i < 30; ++i) {
        EXPECT_EQ(form->patients->item(i)->text(), Record(i)->GetRecordReadOnly()->GetTitleWithDates()) << i;
        EXPECT_EQ(form->patients->item(i)->data(Qt::UserRole).value<TSpirometryRecordContainer*>(),
                  Record(i));
    }
    EXPECT_EQ(form->patients->currentRow(), 10);
    EXPECT_TRUE(form->patients->verticalScrollBar()->isVisible());
    EXPECT_EQ(form->patients->indexAt(QPoint(2, 2)).row(), 10) << "the current record is the top entry";
    EXPECT_TRUE(form->patients->hasFocus());
}

TEST_F(RecordListTest, AFewRecordsAllShowWithoutScrolling)
{
    for (int count : {2, 3, 5}) {
        // Open adds, so without closing first the passes would see 2, 5 and 10 records instead of
        // 2, 3 and 5.
        controller.CloseAll();
        Open(count);
        main.SetCurrentRecord(Record(count - 1));
        Tfrecordlist* form = DropDown();
        ASSERT_TRUE(form) << count;
        const int rowHeight = form->patients->sizeHintForRow(0);
        // The height follows the number of rows: with rows of 16 pixels, 3 records would give 3 *
        // 16 + 4 = 52.
        EXPECT_EQ(form->height(), count * rowHeight + 4) << count;
        EXPECT_EQ(form->patients->currentRow(), count - 1) << count;
        EXPECT_FALSE(form->patients->verticalScrollBar()->isVisible()) << count;
        // The last record is current, yet the first entry stays on top because there is nothing to
        // scroll.
        EXPECT_EQ(form->patients->indexAt(QPoint(2, 2)).row(), 0) << count;
        // The last entry shows in full height; a title wider than the panel (beside the full tool bar)
        // may run past the right edge.
        EXPECT_LE(form->patients->visualItemRect(form->patients->item(count - 1)).bottom(),
                  form->patients->viewport()->rect().bottom())
            << count;
        // The entries hold record pointers, so the list goes before the next pass closes those
        // records.
        main.ReleaseRecordList();
    }
}

TEST_F(RecordListTest, ChoosePatientNeedsTwoRecords)
{
    Open(1);
    EXPECT_FALSE(main.actnChoosepatient->isEnabled());
    ClickMainAt(main.pcurrentrecord, main.pcurrentrecord->rect().center());
    EXPECT_EQ(main.GetRecordList(), nullptr);

    // A second record beside the first, which enables the action.
    Open(1);
    EXPECT_TRUE(main.actnChoosepatient->isEnabled());
    ClickMainAt(main.pcurrentrecord, main.pcurrentrecord->rect().center());
    ASSERT_TRUE(main.GetRecordList());
    EXPECT_TRUE(main.GetRecordList()->GetWidget()->isVisible());
}

TEST_F(RecordListTest, EnterAClickAndADoubleClickChooseTheRecord)
{
    const struct {
        const char* Name;
        std::function<void(Tfrecordlist*, QPoint)> Choose;
    } cases[] = {
        {"click", [](Tfrecordlist* f,
                     QPoint at) { QTest::mouseClick(f->patients->viewport(), Qt::LeftButton, {}, at); }},
        {"double-click",
         [](Tfrecordlist* f, QPoint at) {
             // As the window system delivers one: the double-click event comes after a whole click.
             QWidget* viewport = f->patients->viewport();
             QTest::mousePress(viewport, Qt::LeftButton, {}, at);
             QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
             QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
             QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
         }},
        {"Enter",
         [](Tfrecordlist* f, QPoint) {
             // Two steps down from row 0, the current record, reach row 2, the same entry that the
             // mouse cases hit.
             QTest::keyClick(f->patients, Qt::Key_Down);
             QTest::keyClick(f->patients, Qt::Key_Down);
             QTest::keyClick(f->patients, Qt::Key_Return);
         }},
    };
    Open(5);
    for (const auto& c : cases) {
        main.SetCurrentRecord(Record(0));
        chosen.clear();
        Tfrecordlist* form = DropDown();
        ASSERT_TRUE(form) << c.Name;
        c.Choose(form, EntryCentre(form, 2));
        QApplication::processEvents();
        // Comparing the whole list also proves that the record was reported once, although a
        // double-click contains a complete click.
        EXPECT_EQ(chosen, QList<TSpirometryRecordContainer*>{Record(2)}) << c.Name;
        EXPECT_EQ(main.GetCurrentRecord(), Record(2)) << c.Name;
        EXPECT_FALSE(form->isVisible()) << c.Name;
        EXPECT_EQ(form->GetModalResult(), mrOK) << c.Name;
        EXPECT_EQ(main.GetRecordList(), nullptr) << c.Name << ": given back";
        EXPECT_EQ(main.pcurrentrecord->GetTag(), 0) << c.Name;
    }
}

TEST_F(RecordListTest, LeavingItKeepsTheCurrentRecord)
{
    // Every way out except Esc ends with mrOK although nothing was chosen. The modal result
    // therefore does not tell whether a record was picked; the callback does.
    const struct {
        const char* Name;
        std::function<void(Tfrecordlist*)> Leave;
        int Result;
    } cases[] = {
        {"Esc", [](Tfrecordlist* f) { QTest::keyClick(f->patients, Qt::Key_Escape); }, mrCancel},
        {"a click outside",
         [this](Tfrecordlist*) { ClickMainAt(main.GetMdiArea(), main.GetMdiArea()->rect().center()); }, mrOK},
        {"a click on the record panel",
         [this](Tfrecordlist*) { ClickMainAt(main.pcurrentrecord, main.pcurrentrecord->rect().center()); },
         mrOK},
        {"the list losing the focus",
         [](Tfrecordlist* f) {
             // sendEvent delivers at once and does not take ownership, so the event may live on
             // the stack.
             QFocusEvent focusOut(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
             QApplication::sendEvent(f->patients, &focusOut);
         },
         mrOK},
    };
    Open(6);
    main.SetCurrentRecord(Record(3));
    for (const auto& c : cases) {
        Tfrecordlist* form = DropDown();
        ASSERT_TRUE(form) << c.Name;
        // Moves the highlight from row 3 to row 4, so that a list which took the highlighted entry
        // on leaving would change the current record.
        QTest::keyClick(form->patients, Qt::Key_Down);
        c.Leave(form);
        QApplication::processEvents();
        EXPECT_FALSE(form->isVisible()) << c.Name;
        EXPECT_EQ(form->GetModalResult(), c.Result) << c.Name;
        EXPECT_TRUE(chosen.isEmpty()) << c.Name;
        EXPECT_EQ(main.GetCurrentRecord(), Record(3)) << c.Name;
        EXPECT_EQ(main.GetRecordList(), nullptr) << c.Name << ": given back, and not opened again";
        EXPECT_EQ(main.pcurrentrecord->GetTag(), 0) << c.Name;
    }
    // The panel opens it again afterwards.
    ClickMainAt(main.pcurrentrecord, main.pcurrentrecord->rect().center());
    ASSERT_TRUE(main.GetRecordList());
    EXPECT_TRUE(main.GetRecordList()->GetWidget()->isVisible());
}

} // namespace
