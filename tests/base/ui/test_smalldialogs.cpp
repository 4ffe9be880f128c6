/*
 * Runs the small modal windows of the program, which ask a question, confirm an operation, choose
 * a file or folder, generate file names or list results, and checks the file dialog filters. Each
 * window test first queues a function for the moment the window opens, then makes the blocking
 * call, whose result shows what the window returned. The queued function checks the controls and
 * closes the window as a user would. Forms come from a shared cache and are released after use,
 * and the fixture clears that cache after each test.
 */
#include "FormCaching.h"
#include "IntegerEdit.h"
#include "SerixFileDialogs.h"
#include "answering.h"
#include "fYesNoCancelAll.h"
#include "modalwindows.h"
#include "uAutoFilenames.h"
#include "umemo.h"
#include "uocdchoose.h"
#include "uocfchoose.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace
{
class SmallDialogs : public ::testing::Test
{
protected:
    void SetUp() override { InstallYesNoCancelAllWindow(); }
    void TearDown() override
    {
        // Both the presenter and the form cache are global, so leaving them set would carry this
        // test's windows into later ones.
        SetYesNoCancelAllPresenter(nullptr);
        FormCache().Clear();
    }
};
} // namespace

TEST_F(SmallDialogs, QuestionWindowAnswersWithAndWithoutAll)
{
    struct Case {
        const char* name;
        int defaultAnswer;
        QString key;
        bool allowCancelWithAll;
        bool allowCancel;
        std::function<void(TfYesNoCancelAll*)> act;
        int expected;
    };
    // The fields that matter are the default answer, the key and the two cancel flags. Without a
    // key there is nothing to remember an answer under, so the box for all is disabled.
    const Case cases[] = {
        {"yes", ycaNo, QStringLiteral("k1"), true, true,
         [](TfYesNoCancelAll* f) {
             EXPECT_TRUE(f->CbAll->isEnabled());
             EXPECT_FALSE(f->CbAll->isChecked());
             EXPECT_TRUE(f->BtnNo->isDefault());
             QTest::mouseClick(f->BtnYes, Qt::LeftButton);
         },
         ycaYes},
        {"no key", ycaYes, QString(), true, true,
         [](TfYesNoCancelAll* f) {
             EXPECT_FALSE(f->CbAll->isEnabled());
             EXPECT_TRUE(f->BtnYes->isDefault());
             QTest::mouseClick(f->BtnNo, Qt::LeftButton);
         },
         ycaNo},
        {"cancel not offered", ycaYes, QStringLiteral("k2"), true, false,
         [](TfYesNoCancelAll* f) {
             EXPECT_FALSE(f->BtnCancel->isEnabled());
             // Escape still closes the window when Cancel is not offered, and then counts as No.
             QTest::keyClick(f, Qt::Key_Escape);
         },
         ycaNo},
        {"cancel with all not allowed", ycaNoToAll, QStringLiteral("k3"), false, true,
         [](TfYesNoCancelAll* f) {
             // A default answer of the "to all" kind opens with the box ticked. As cancelling for
             // all is not allowed in this case, Cancel becomes available only after the tick is
             // removed.
             EXPECT_TRUE(f->CbAll->isChecked());
             EXPECT_FALSE(f->BtnCancel->isEnabled());
             f->CbAll->setChecked(false);
             EXPECT_TRUE(f->BtnCancel->isEnabled());
             QTest::mouseClick(f->BtnCancel, Qt::LeftButton);
         },
         ycaCancel},
    };
    for (const Case& c : cases) {
        // Queued before Ask, which does not return until the window has closed.
        WhenOpen<TfYesNoCancelAll>(c.act);
        EXPECT_EQ(TfYesNoCancelAll::Ask(QStringLiteral("Question"), c.defaultAnswer, c.key, QString(),
                                        c.allowCancelWithAll, c.allowCancel),
                  c.expected)
            << c.name;
    }
}

TEST_F(SmallDialogs, NoToAllIsNotAskedAgainWhileTheRunHoldsTheChoices)
{
    const QString key = QStringLiteral("recordclosequerysave");
    // Counts the windows that really open, which tells a remembered answer from one given again.
    int shown = 0;
    auto answerNoToAll = [&](TfYesNoCancelAll* f) {
        ++shown;
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Serix Utilities"));
        EXPECT_EQ(f->LblText->text(), QStringLiteral("a.sxf has changed\n\nDo you wish to save it?"));
        f->CbAll->setChecked(true);
        QTest::mouseClick(f->BtnNo, Qt::LeftButton);
    };
    {
        // Choices for all last as long as this holder. The braces end its life before the third
        // question, which therefore opens a window again.
        TAllChoicesHolder run;
        WhenOpen<TfYesNoCancelAll>(answerNoToAll);
        // The window was answered with the box ticked, yet the caller gets plain ycaNo and need
        // not deal with a separate value for all.
        EXPECT_EQ(TfYesNoCancelAll::Ask(QStringLiteral("a.sxf has changed\r\rDo you wish to save it?"),
                                        ycaYes, key, QString(), true, true),
                  ycaNo);
        // Nothing is queued for this call because the answer must come from the remembered choice
        // under the same key. An opened window would have nobody to close it.
        EXPECT_EQ(TfYesNoCancelAll::Ask(QStringLiteral("b.sxf"), ycaYes, key, QString(), true, true), ycaNo);
        EXPECT_EQ(shown, 1);
    }
    WhenOpen<TfYesNoCancelAll>([&](TfYesNoCancelAll* f) {
        ++shown;
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Save"));
        QTest::mouseClick(f->BtnYes, Qt::LeftButton);
    });
    EXPECT_EQ(TfYesNoCancelAll::Ask(QStringLiteral("c.sxf"), ycaYes, key, QStringLiteral("Save"), true, true),
              ycaYes);
    EXPECT_EQ(shown, 2);
}

TEST_F(SmallDialogs, ConfirmShowsTheNumberOnlyWhenAsked)
{
    TOperationConfirm* form = TVornForm::GetCachedInstance<TOperationConfirm>();
    form->SetHelpUrl(QStringLiteral("https://example.org/help/1"));
    // Both rounds use the same cached form, so the second also shows that the number panel folds
    // to height 0 after having been 25 high.
    for (bool showNumber : {true, false}) {
        WhenOpen<TOperationConfirm>([&](TOperationConfirm* f) {
            EXPECT_EQ(f->windowTitle(), QStringLiteral("Please confirm choice ..."));
            EXPECT_EQ(f->width(), 451);
            EXPECT_EQ(f->PnlNumber->height(), showNumber ? 25 : 0);
            // The text is set even when its panel has no height, so this holds in both rounds.
            EXPECT_EQ(f->LblNumber->text(),
                      QStringLiteral("You have chosen to perform this operation on 7 files."));
            EXPECT_EQ(f->PnlDescription->height(), f->LblDescription->height() + 15);
            // The form's height is the sum of its four panels, so it shrinks with the number panel
            // and follows the length of the description.
            EXPECT_EQ(f->height(), f->PnlNumber->height() + f->PnlDescription->height() +
                                       f->PnlMain->height() + f->PnlButtons->height());
            f->reject();
        });
        EXPECT_EQ(form->Confirm(7, showNumber, QStringLiteral("Interpret the records")), mrCancel);
        EXPECT_TRUE(form->GetHelpUrl().isEmpty()); // hiding clears it
    }
    form->HideAndRelease();
}

TEST_F(SmallDialogs, FileChoiceNeedsANameAndGetsTheDefaultExtensionAndAnAbsolutePath)
{
    TAnsweringBoxes boxes;
    TOCFileChoose* form = TVornForm::GetCachedInstance<TOCFileChoose>();
    WhenOpen<TOCFileChoose>([&](TOCFileChoose* f) {
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Please choose file ..."));
        // An empty name makes OK show a message and leave the window open, so the same function
        // can go on to enter a valid name.
        f->SetFilename(QString());
        QTest::mouseClick(f->BtnOK, Qt::LeftButton);
        EXPECT_TRUE(f->isVisible());
        EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Please enter a filename")});
        f->SetFilename(QStringLiteral("records.txt"));
        QTest::mouseClick(f->BtnOK, Qt::LeftButton);
    });
    EXPECT_EQ(form->Execute(3, true, QStringLiteral("Export"), QStringLiteral("The file to write"),
                            QStringLiteral("start.txt"), QStringLiteral("Serix Files (*.SXF)|*.SXF"),
                            QStringLiteral("db")),
              mrOK);
    // The default extension replaces the one typed instead of being added to it: records.txt
    // becomes records.db. A name without a folder is placed in the current directory.
    EXPECT_EQ(form->GetFilename(), QDir::currentPath() + QStringLiteral("/records.db"));
    form->HideAndRelease();
}

TEST_F(SmallDialogs, FolderChoiceKeepsATrailingSeparatorEvenWhenBrowsingIsCancelled)
{
    class TCancelledBrowser : public TBrowseFolder
    {
    protected:
        // Returns at once as if the user had cancelled, so no real folder dialog opens.
        int RunDialog(QFileDialog&) override { return QDialog::Rejected; }
    };
    TOCDirectoryChoose* form = TVornForm::GetCachedInstance<TOCDirectoryChoose>();
    form->SetBrowseFolder(std::make_unique<TCancelledBrowser>());
    WhenOpen<TOCDirectoryChoose>([](TOCDirectoryChoose* f) {
        f->DirectoryClick();
        // The two trailing spaces passed to Execute are gone and a separator has been added, and
        // the cancelled browsing leaves that text alone.
        EXPECT_EQ(f->EdtDirectory->text(), QStringLiteral("/tmp/records/"));
        f->accept();
    });
    EXPECT_EQ(form->Execute(2, false, QStringLiteral("/tmp/records  "), QStringLiteral("Where to"),
                            QStringLiteral("Copy")),
              mrOK);
    EXPECT_EQ(form->GetDirectory(), QStringLiteral("/tmp/records/"));
    form->HideAndRelease();
}

TEST_F(SmallDialogs, GenerateFindsTheFirstFreeNumber)
{
    QTemporaryDir dir;
    // Empty files are enough, since the search is for names in use. A1 and A2 make 3 the first
    // free number for prefix A, while B1 makes it 2 for prefix B.
    for (const char* name : {"A1.SXF", "A2.SXF", "B1.SXF"}) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    TAutoFilenames* form = TVornForm::GetCachedInstance<TAutoFilenames>();
    WhenOpen<TAutoFilenames>([](TAutoFilenames* f) {
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Please select file generation options"));
        EXPECT_EQ(f->LblFolderDescription->text(), AutoFilenamesFolderDescription);
        EXPECT_FALSE(f->PnlNumber->isVisible());
        EXPECT_EQ(f->EdtFirstNumber->text(), QStringLiteral("3"));
        QTest::keyClicks(f->EdtPrefix, QStringLiteral("../x"));
        // The field starts with the prefix A and refuses the slash, which would otherwise let a
        // prefix point into another folder. The dots are accepted.
        EXPECT_EQ(f->EdtPrefix->text(), QStringLiteral("A..x"));
        f->EdtPrefix->setText(QStringLiteral("B"));
        // The number is searched for again with the new prefix and replaces the 3 found when the
        // window opened.
        f->GenerateClick();
        EXPECT_EQ(f->GetFirstNumber(), 2);
        f->accept();
    });
    EXPECT_EQ(
        form->Execute(QStringLiteral("Convert"), dir.path(), QStringLiteral(".SXF"), QStringLiteral("A")),
        mrOK);
    EXPECT_EQ(form->GetPrefix(), QStringLiteral("B"));
    form->HideAndRelease();
}

TEST_F(SmallDialogs, ResultsWindowStartsEmptyAndIsReadOnly)
{
    TFrmMemo* form = TFrmMemo::GetResultsForm();
    form->AddLine(QStringLiteral("first run"));
    // The form goes back to the cache with a line in it, so the next request has to hand it out
    // emptied.
    form->HideAndRelease();
    form = TFrmMemo::GetResultsForm();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Results of operation ..."));
    EXPECT_TRUE(form->GetLines().isEmpty());
    form->AddLine(QStringLiteral("a.sxf saved"));
    form->AddLine(QStringLiteral("b.sxf saved"));
    WhenOpen<TFrmMemo>([](TFrmMemo* f) {
        EXPECT_TRUE(f->Memo->isReadOnly());
        EXPECT_EQ(f->Memo->geometry().left(), 8);
        EXPECT_EQ(f->Memo->geometry().top(), 9);
        QTest::mouseClick(f->BtnOK, Qt::LeftButton);
    });
    EXPECT_EQ(form->ShowResults(), mrOK);
    // The lines can still be read after the window has closed and stay until the form is requested
    // anew.
    EXPECT_EQ(form->GetLines(), (QStringList{QStringLiteral("a.sxf saved"), QStringLiteral("b.sxf saved")}));
    form->HideAndRelease();
}

TEST(FileDialogs, FiltersMatchEitherCase)
{
    // A pattern already in the description is replaced by the list of spellings, not repeated
    // beside it.
    EXPECT_EQ(QtNameFilters(QStringLiteral("Serix Files (*.SXF)|*.SXF")),
              QStringList{QStringLiteral("Serix Files (*.SXF *.sxf)")});
    EXPECT_EQ(QtNameFilters(QStringLiteral("Serix Patient Details File|*.SPD")),
              QStringList{QStringLiteral("Serix Patient Details File (*.SPD *.spd)")});
    // Each pattern is listed as given, in upper case and in lower case, without duplicates. So
    // *.Sd1 gives three entries, *.SDF gives two and *.* stays single.
    EXPECT_EQ(
        QtNameFilters(QStringLiteral("Old (*.SDF)|*.SDF;*.Sd1|All|*.*")),
        (QStringList{QStringLiteral("Old (*.SDF *.sdf *.Sd1 *.SD1 *.sd1)"), QStringLiteral("All (*.*)")}));
    QFileDialog& dialog = RecordSaveDialog();
    // Repeated calls return the same dialog object, so settings made on it persist between uses.
    EXPECT_EQ(&dialog, &RecordSaveDialog());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Please enter a filename ..."));
    EXPECT_EQ(dialog.defaultSuffix(), QStringLiteral("SXF"));
    EXPECT_EQ(PatientDetailsOpenDialog().acceptMode(), QFileDialog::AcceptOpen);
}
