/*
 * Drives the widgets with simulated keys, clicks and paints, then checks their text, selection,
 * callbacks and pixels. The list box tests share a fixture that links a list to an edit, because
 * typing in one selects in the other and clicking writes back. Painting is checked by grabbing a
 * widget into an image. The folder browser runs with its dialog step replaced by a scripted
 * answer, so nobody has to respond to it.
 */
#include "BrowseFolder.h"
#include "ILImage.h"
#include "IntegerEdit.h"
#include "MultiLineComboBox.h"
#include "VornListBox.h"
#include "VornMemo.h"
#include "VornPanel.h"
#include "sxexceptions.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace
{
// A shown window with a linked list and edit. The window is the parent and deletes both, so the
// raw pointers do not own them; a test may delete one early, since Qt then takes it out of the
// parent.
struct TListWithEdit {
    TListWithEdit()
    {
        list = new TVornListBox(&window);
        edit = new TEditForList(&window);
        edit->move(0, 200);
        list->resize(200, 150);
        list->addItems({QStringLiteral("Alpha"), QStringLiteral("Abbey"), QStringLiteral("abc")});
        // One call links both directions: the list also reports this edit from GetEditForList().
        edit->SetListBox(list);
        window.resize(300, 300);
        window.show();
    }
    QWidget window;
    TVornListBox* list;
    TEditForList* edit;
};
} // namespace

TEST(VornListBox, TypingSelectsTheFirstItemBeginningWithTheText)
{
    TListWithEdit w;
    EXPECT_EQ(w.list->GetEditForList(), w.edit);
    struct Case {
        const char* typed;
        QString selected;
    };
    // The search ignores case and takes the first match in list order: "ab" stops at Abbey
    // although abc matches too, while "ABC" gets as far as abc. No match leaves nothing selected.
    const Case cases[] = {{"a", "Alpha"}, {"ab", "Abbey"}, {"ABC", "abc"}, {"x", ""}};
    for (const Case& c : cases) {
        w.edit->clear();
        QTest::keyClicks(w.edit, QString::fromLatin1(c.typed));
        EXPECT_EQ(w.list->GetSelectedText(), c.selected) << c.typed;
        EXPECT_EQ(w.list->GetFirstSelected(), c.selected.isEmpty() ? -1 : w.list->currentRow()) << c.typed;
    }
    // Unlike the search, this test of the whole text respects case.
    w.edit->setText(QStringLiteral("Abbey"));
    EXPECT_TRUE(w.edit->GetIsTextInList());
    w.edit->setText(QStringLiteral("abbey"));
    EXPECT_FALSE(w.edit->GetIsTextInList());
}

TEST(VornListBox, ClickWritesTheSelectedTextIntoTheEditAndReportsTheItem)
{
    TListWithEdit w;
    // Neither a row nor the usual -1 for "none", so a handler that never ran can be told apart.
    int clicked = -2;
    w.list->OnLeftItemMouseClick = [&](TVornListBox*, int item) { clicked = item; };
    // visualItemRect gives viewport coordinates, which is why the click goes to the viewport and
    // not to the list.
    const QPoint second = w.list->visualItemRect(w.list->item(1)).center();
    QTest::mouseClick(w.list->viewport(), Qt::LeftButton, {}, second);
    EXPECT_EQ(clicked, 1);
    EXPECT_EQ(w.edit->text(), QStringLiteral("Abbey"));
    EXPECT_EQ(w.list->GetSelectedText(), QStringLiteral("Abbey"));
}

TEST(VornListBox, DragStartsPastTheThresholdAndThenNoItemClick)
{
    struct Case {
        int threshold;
        int move;
        bool drag;
    };
    // The distance must exceed the threshold: with 5, a move of 5 is still a click and a move of 6
    // is a drag.
    const Case cases[] = {{0, 1, true}, {5, 5, false}, {5, 6, true}};
    for (const Case& c : cases) {
        // A new fixture for each case keeps the press and selection of one from affecting the
        // next.
        TListWithEdit w;
        w.list->SetDragThreshold(c.threshold);
        bool dragged = false;
        int clicked = -1;
        w.list->OnStartLeftDrag = [&](TVornListBox*) { dragged = true; };
        w.list->OnLeftItemMouseClick = [&](TVornListBox*, int item) { clicked = item; };
        const QPoint at = w.list->visualItemRect(w.list->item(0)).center();
        QTest::mousePress(w.list->viewport(), Qt::LeftButton, {}, at);
        // In a move event no button changes, so the button is NoButton, while the set of held
        // buttons must contain the left one for this to be a drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(at + QPoint(c.move, 0)),
                         w.list->viewport()->mapToGlobal(QPointF(at + QPoint(c.move, 0))), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w.list->viewport(), &move);
        QTest::mouseRelease(w.list->viewport(), Qt::LeftButton, {}, at + QPoint(c.move, 0));
        EXPECT_EQ(dragged, c.drag) << c.threshold << " " << c.move;
        // A gesture ends as a drag or as a click on row 0, never both; -1 means that the click
        // handler did not run.
        EXPECT_EQ(clicked, c.drag ? -1 : 0) << c.threshold << " " << c.move;
    }
}

TEST(VornListBox, DeleteKeyAndMissingListAndDestroyedPartner)
{
    TListWithEdit w;
    int deletes = 0;
    w.list->OnDeletePressed = [&](TVornListBox*) { ++deletes; };
    QTest::keyClick(w.list, Qt::Key_Delete);
    EXPECT_EQ(deletes, 1);

    // Destroying the list must clear the edit's pointer, or the calls below would use a dead
    // object.
    delete w.list;
    EXPECT_EQ(w.edit->GetListBox(), nullptr);
    // The unary plus turns each lambda into a plain function pointer; without it the three would
    // have different types and could not share one braced list.
    for (auto call :
         {+[](TEditForList* e) { e->Search(); }, +[](TEditForList* e) { (void)e->GetIsTextInList(); },
          +[](TEditForList* e) { e->WriteBack(); }}) {
        try {
            call(w.edit);
            // Records the failure without leaving the loop, so the remaining calls are still
            // tried.
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("ListBox has not been assigned"));
        }
    }
    QTest::keyClicks(w.edit, QStringLiteral("a")); // typing without a list does not raise
}

TEST(VornListBox, MultilineRowsAreAsHighAsTheWrappedText)
{
    TListWithEdit w;
    w.list->SetMultiline(true);
    w.list->addItem(QStringLiteral("a rather long entry that cannot fit on one line of a narrow list"));
    // Row 3 is the long entry, added after the fixture's three short ones.
    const QModelIndex longRow = w.list->model()->index(3, 0);
    const QModelIndex shortRow = w.list->model()->index(0, 0);
    QStyleOptionViewItem option;
    // The row height is measured with the option's font, so it must be the list's own for the
    // comparison below to hold.
    option.fontMetrics = w.list->fontMetrics();
    const int longHeight = w.list->itemDelegate()->sizeHint(option, longRow).height();
    const int shortHeight = w.list->itemDelegate()->sizeHint(option, shortRow).height();
    // A single line takes the font height plus 2 pixels; the long text must need more than two
    // lines.
    EXPECT_EQ(shortHeight, w.list->fontMetrics().height() + 2);
    EXPECT_GT(longHeight, 2 * w.list->fontMetrics().height());
}

TEST(VornCheckListBox, AnySelected)
{
    TVornCheckListBox list;
    list.AddItem(QStringLiteral("a"));
    EXPECT_FALSE(list.AnySelected());
    // A partly checked item counts as selected, whereas the first item, added without a state,
    // does not.
    list.AddItem(QStringLiteral("b"), Qt::PartiallyChecked);
    EXPECT_TRUE(list.AnySelected());
}

TEST(NumericEdit, RefusesWhatItDoesNotAccept)
{
    struct Case {
        TNumericEditType mode;
        const char* typed;
        const char* expected;
    };
    // Refused characters are dropped one by one and typing goes on. Both modes refuse letters and
    // the minus sign; the decimal point is kept in float mode alone, so "12a-3.5" becomes 1235 or
    // 123.5.
    const Case cases[] = {
        {neetInteger, "12a-3.5", "1235"},
        {neetFloat, "12a-3.5", "123.5"},
        {neetInteger, " +7e", "7"},
    };
    for (const Case& c : cases) {
        TNumericEdit edit;
        edit.SetMode(c.mode);
        QTest::keyClicks(&edit, QString::fromLatin1(c.typed));
        EXPECT_EQ(edit.text(), QString::fromLatin1(c.expected)) << c.typed;
    }
    TNumericEdit edit;
    QTest::keyClicks(&edit, QStringLiteral("123"));
    // Editing keys must get past the character filter.
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), QStringLiteral("12"));
}

TEST(NumericEdit, ReadsAndWritesValues)
{
    TNumericEdit edit;
    // setText is not filtered as typing is, so reading has to cope with bad text: "1a" gives 0 and
    // not 1, while surrounding spaces are accepted.
    edit.setText(QStringLiteral("1a"));
    EXPECT_EQ(edit.GetIntegerValue(), 0);
    edit.setText(QStringLiteral(" 42 "));
    EXPECT_EQ(edit.GetIntegerValue(), 42);
    edit.SetIntegerValue(42);
    EXPECT_EQ(edit.text(), QStringLiteral(" 42 ")); // unchanged value: text left alone
    edit.clear();
    // Empty text does not count as already holding 0, so the zero is written.
    edit.SetIntegerValue(0);
    EXPECT_EQ(edit.text(), QStringLiteral("0"));
    // In integer mode the fraction is cut off, not rounded: 7.9 becomes 7.
    edit.SetValue(7.9f);
    EXPECT_EQ(edit.text(), QStringLiteral("7"));

    edit.SetMode(neetFloat);
    edit.SetValue(2.5f);
    EXPECT_EQ(edit.text(), QStringLiteral("2.50"));
    EXPECT_FLOAT_EQ(edit.GetValue(), 2.5f);
    edit.setText(QStringLiteral("x"));
    EXPECT_EQ(edit.GetFloatValue(), 0.0f);
}

TEST(NumericEdit, WithoutFocusAClickIsReportedButDoesNotFocus)
{
    QWidget window;
    auto* edit = new TNumericEdit(&window);
    auto* memo = new TVornMemo(&window);
    memo->move(0, 50);
    window.show();
    // A widget has focus only in the active window; without this the hasFocus checks below would
    // pass whatever the clicks did.
    QApplication::setActiveWindow(&window);
    edit->SetAllowFocus(false);
    memo->SetAllowFocus(false);
    EXPECT_EQ(edit->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(edit->cursor().shape(), Qt::ArrowCursor);
    Qt::MouseButton button = Qt::NoButton;
    int clicks = 0;
    edit->OnMouseDown = [&](TNumericEdit*, Qt::MouseButton b, const QPoint&) { button = b; };
    edit->OnClick = [&](TNumericEdit*) { ++clicks; };
    // The right button counts as a click too: this is the edit's one click, and the next line
    // clicks the memo.
    QTest::mouseClick(edit, Qt::RightButton);
    QTest::mouseClick(memo->viewport(), Qt::LeftButton);
    EXPECT_EQ(button, Qt::RightButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(edit->hasFocus());
    EXPECT_FALSE(memo->hasFocus());
    // Allowing focus again restores both the focus policy and the text cursor.
    edit->SetAllowFocus(true);
    EXPECT_NE(edit->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(edit->cursor().shape(), Qt::IBeamCursor);
}

TEST(VornPanel, PaintsOnlyThroughItsEventAndTakesFocusOnClick)
{
    TVornPanel panel;
    panel.resize(20, 20);
    int paints = 0;
    panel.OnPaint = [&](TVornPanel* p) {
        ++paints;
        // The canvas exists just while the callback runs and is null again after the grab. A
        // failed ASSERT here leaves the lambda, not the test.
        ASSERT_NE(p->GetCanvas(), nullptr);
        p->GetCanvas()->fillRect(p->rect(), Qt::red);
    };
    // grab() paints even a widget that was never shown. How often it paints is not fixed, hence
    // "at least one" below.
    const QImage image = panel.grab().toImage();
    EXPECT_GE(paints, 1);
    EXPECT_EQ(image.pixelColor(10, 10), QColor(Qt::red));
    EXPECT_EQ(panel.GetCanvas(), nullptr);
    panel.SetFocusOnClick(true);
    panel.show();
    QApplication::setActiveWindow(&panel);
    QTest::mouseClick(&panel, Qt::LeftButton);
    EXPECT_TRUE(panel.hasFocus());
}

TEST(ILImage, PaintsTheBackgroundAndThePictureAtTheIndex)
{
    // Declared before the image, which receives a pointer to it, so the list is destroyed last.
    TImageList list{QSize(8, 8), {}};
    QPixmap green(8, 8);
    green.fill(Qt::green);
    list.images.push_back(green);
    TILImage image;
    image.SetBGColor(Qt::blue);
    // Attaching the list resizes the control to the picture size. With no index set yet, just the
    // background shows.
    image.SetImageList(&list);
    EXPECT_EQ(image.size(), QSize(8, 8));
    EXPECT_EQ(image.grab().toImage().pixelColor(4, 4), QColor(Qt::blue));
    image.SetILIndex(0);
    EXPECT_EQ(image.grab().toImage().pixelColor(4, 4), QColor(Qt::green));
    // The list holds one picture, so 5 is out of range; that paints the background alone and
    // raises nothing.
    image.SetILIndex(5);
    EXPECT_EQ(image.grab().toImage().pixelColor(4, 4), QColor(Qt::blue));
}

TEST(MultiLineComboBox, DropsDownAtItsWidth)
{
    TMultiLineComboBox combo;
    combo.SetDropDownWidth(321);
    combo.addItem(QStringLiteral("one"));
    combo.show();
    combo.showPopup();
    EXPECT_EQ(combo.view()->width(), 321);
    combo.hidePopup();
}

TEST(BrowseFolder, ShortensPathsForTheStatusLine)
{
    struct Case {
        const char* path;
        QChar separator;
        const char* expected;
    };
    // The limit is 35 characters. The first part stays, "..." replaces the middle, and as many
    // trailing parts as fit are kept. With "someone" the result is exactly 35 long and fits;
    // "clinician" would make it 37, so it is dropped. A path with a single folder has nothing to
    // leave out and stays as it is, even when too long.
    const Case cases[] = {
        {"C:\\Documents and Settings\\clinician\\My Documents\\Records", '\\',
         "C:\\...\\My Documents\\Records"},
        {"C:\\Documents and Settings\\someone\\My Documents\\Records", '\\',
         "C:\\...\\someone\\My Documents\\Records"},
        {"C:\\short", '\\', "C:\\short"},
        {"C:\\a folder name that is far longer than thirty-five", '\\',
         "C:\\a folder name that is far longer than thirty-five"},
        {"/home/clinician/Documents/serial records/2008", '/', "/.../Documents/serial records/2008"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShortenPathForDisplay(QString::fromLatin1(c.path), 35, c.separator),
                  QString::fromLatin1(c.expected))
            << c.path;
}

namespace
{
// Replaces the dialog step with a function, which must be set before Execute() because calling an
// empty std::function throws.
class TAnsweredBrowser : public TBrowseFolder
{
public:
    std::function<int(QFileDialog&)> answer;
    QString startedAt;

protected:
    int RunDialog(QFileDialog& dialog) override
    {
        // Taken before the answer runs, since selecting a file there can change the dialog's
        // directory.
        startedAt = dialog.directory().absolutePath();
        return answer(dialog);
    }
};
} // namespace

TEST(BrowseFolder, StartsAtTheDirectoryAndReturnsTheChoice)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("records"));
    const QString records = dir.path() + QStringLiteral("/records");

    TAnsweredBrowser browser;
    browser.RootFolder = foMyComputer;
    // A directory that does not exist makes the dialog start at the root folder, and a rejected
    // dialog leaves Directory as it was.
    browser.Directory = dir.path() + QStringLiteral("/missing");
    browser.answer = [](QFileDialog&) { return int(QDialog::Rejected); };
    EXPECT_FALSE(browser.Execute());
    EXPECT_EQ(browser.startedAt, QDir::rootPath());
    EXPECT_EQ(browser.Directory, dir.path() + QStringLiteral("/missing"));

    browser.Directory = dir.path();
    browser.answer = [&](QFileDialog& d) {
        d.selectFile(records);
        // accept() is protected in QFileDialog, so it is called by name through the meta-object;
        // result() then holds the code it set.
        QMetaObject::invokeMethod(&d, "accept");
        return d.result();
    };
    EXPECT_TRUE(browser.Execute());
    EXPECT_EQ(browser.startedAt, dir.path());
    EXPECT_EQ(browser.Directory, records);
}
