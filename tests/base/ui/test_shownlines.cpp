// Texts that break their lines with CR, as the program's texts do, are shown on separate lines by every
// window that shows them, while what the windows keep stays as given.

#include "FormCaching.h"
#include "VornSysUtilsWidgets.h"
#include "fYesNoCancelAll.h"
#include "messageandurl.h"
#include "sxmessagebox.h"
#include "uffadinghint.h"
#include "umemo.h"
#include "uoconfirm.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace
{
const QString OneLine = QStringLiteral("Patient 12 has changed");
// Two CRs in a row make an empty middle line, so the text takes three lines.
const QString ThreeLines = QStringLiteral("Patient 12 has changed\r\rDo you wish to save it?");
const QString ThreeLinesShown = QStringLiteral("Patient 12 has changed\n\nDo you wish to save it?");

// Holds copies of the label's values, because the window is closed before the test compares them.
struct TShownLabel {
    QString text;
    int height = 0;
    int lineSpacing = 0;
    Qt::TextFormat format = Qt::AutoText;
};

TShownLabel Measure(const QLabel* label)
{
    return {label->text(), label->height(), label->fontMetrics().lineSpacing(), label->textFormat()};
}

// Once the modal window is open: measures its label, then closes the window.
template <class T>
void WhenOpen(TShownLabel& shown, const std::function<QLabel*(T*)>& label,
              const std::function<void(T*)>& close)
{
    // The zero timer fires once the modal window runs its event loop, so this has to be queued
    // before the blocking call that opens the window. T must be the class of that window. The
    // result is written through a reference and must outlive the call, while the two functions are
    // copied into the timer's lambda.
    QTimer::singleShot(0, [&shown, label, close] {
        T* window = qobject_cast<T*>(QApplication::activeModalWidget());
        ASSERT_NE(window, nullptr);
        shown = Measure(label(window));
        close(window);
    });
}

TShownLabel InQuestionWindow(const QString& text)
{
    TShownLabel shown;
    WhenOpen<TfYesNoCancelAll>(
        shown, [](TfYesNoCancelAll* f) { return f->LblText; },
        [](TfYesNoCancelAll* f) { QTest::mouseClick(f->BtnYes, Qt::LeftButton); });
    EXPECT_EQ(TfYesNoCancelAll::Ask(text, ycaYes, QString(), QString(), false, true), ycaYes);
    return shown;
}

TShownLabel InMessageBox(const QString& text)
{
    TShownLabel shown;
    // Qt gives the text label of a message box this object name, which is the way to reach it from
    // outside.
    WhenOpen<QMessageBox>(
        shown, [](QMessageBox* b) { return b->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")); },
        [](QMessageBox* b) { QTest::mouseClick(b->button(QMessageBox::No), Qt::LeftButton); });
    EXPECT_EQ(MessageBoxWithCaption(QStringLiteral("Caption"), text, MB_YESNO), IDNO);
    return shown;
}

TShownLabel InConfirmation(const QString& text)
{
    TShownLabel shown;
    WhenOpen<TOperationConfirm>(
        shown, [](TOperationConfirm* f) { return f->LblDescription; },
        [](TOperationConfirm* f) { QTest::mouseClick(f->BtnOK, Qt::LeftButton); });
    EXPECT_EQ(TVornForm::GetCachedInstance<TOperationConfirm>()->Confirm(3, true, text), 1);
    return shown;
}

TShownLabel InFadingHint(const QString& text)
{
    QWidget window;
    window.setGeometry(100, 100, 400, 300);
    auto* panel = new QWidget(&window);
    panel->setGeometry(20, 30, 360, 200);
    window.show();
    Tffadinghint hint;
    hint.ShowHint(text, panel);
    // Only the label gets converted line breaks. The stored message keeps its CRs, so it still
    // equals the text passed in.
    EXPECT_EQ(hint.GetMessages(), QStringList{text}) << "the hint keeps the text as given";
    return Measure(hint.LblMessage);
}

class ShownLines : public ::testing::Test
{
protected:
    void SetUp() override { InstallBaseWindows(); }
    // Presenters and cached forms are shared by the whole test program, so they are reset here to
    // keep one test's windows out of the next.
    void TearDown() override
    {
        SetMessageBoxPresenter(nullptr);
        SetYesNoCancelAllPresenter(nullptr);
        SetMessageAndUrlPresenter(nullptr);
        FormCache().Clear();
    }
};
} // namespace

TEST_F(ShownLines, WindowsShowATextWithCrBreaksOnThreeLines)
{
    const struct {
        const char* window;
        std::function<TShownLabel(const QString&)> show;
    } cases[] = {
        {"question with answers to all", InQuestionWindow},
        {"message box", InMessageBox},
        {"confirmation", InConfirmation},
        {"fading hint", InFadingHint},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        const TShownLabel one = c.show(OneLine);
        const TShownLabel three = c.show(ThreeLines);
        EXPECT_EQ(one.text, OneLine);
        EXPECT_EQ(three.text, ThreeLinesShown);
        // In plain text a line feed breaks the line, whereas rich text would treat it as a space.
        EXPECT_EQ(three.format, Qt::PlainText);
        EXPECT_GT(three.height, one.height);
        // Comparing with the line spacing proves that there is room for the empty line too. Being
        // taller than the one-line label could also mean just two lines.
        EXPECT_GE(three.height, 3 * three.lineSpacing);
    }
}

TEST_F(ShownLines, TheResultsWindowShowsEachLineOfALine)
{
    TFrmMemo* form = TFrmMemo::GetResultsForm();
    form->AddLine(QStringLiteral("Loaded a.sxf\r\rwith 2 warnings"));
    form->AddLine(QStringLiteral("Loaded b.sxf\r\n"));
    // The first text gives three lines. The second gives two, as CR LF counts as one break and
    // leaves an empty line after it, so the memo holds five.
    EXPECT_EQ(form->Memo->blockCount(), 5);
    EXPECT_EQ(form->GetLines(), (QStringList{"Loaded a.sxf", "", "with 2 warnings", "Loaded b.sxf", ""}));
    // SetLines replaces the five lines and splits at CR in the same way, so two strings become
    // three lines.
    form->SetLines({QStringLiteral("one\rtwo"), QStringLiteral("three")});
    EXPECT_EQ(form->GetLines(), (QStringList{"one", "two", "three"}));
}
