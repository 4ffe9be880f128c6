/*
 * Checks three small parts of the user interface: the about box and its version strings, the
 * watermark pictures with the choice among them by shape, and the hand-outs through which other
 * code reaches the main window's hint and progress bar. The about box is modal and is examined
 * from a timer while it is open; the other tests call the code directly.
 */
#include "About.h"
#include "MainWindowHandOuts.h"
#include "SerixConstants.h"
#include "VornProgressBar.h"
#include "WatermarkBitmaps.h"
#include "sxmessagebox.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

TEST(AboutBox, ListsTheTwelveVersionStringsInKeyOrder)
{
    QStringList lines;
    QString caption, title;
    bool iconShown = false;
    // Queued before the box opens, because ShowAboutBox blocks until it closes; the timer fires
    // inside the box's own event loop, and the click on OK lets the call return.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<TAboutBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        caption = box->windowTitle();
        // Copied out, since the box is not available once ShowAboutBox has returned.
        lines = box->Memo->toPlainText().split(QLatin1Char('\n'));
        title = box->ProductName->text();
        // A missing picture is accepted only when the application has no window icon to show.
        iconShown = !box->ProgramIcon->pixmap().isNull() || QApplication::windowIcon().isNull();
        QTest::mouseClick(box->OKButton, Qt::LeftButton);
    });
    ShowAboutBox();

    EXPECT_EQ(caption, QStringLiteral("About Serix Utilities"));
    EXPECT_EQ(title, ApplicationTitle());
    EXPECT_TRUE(iconShown);
    const QStringList keys = {"Comments",     "CompanyName",    "FileDescription", "FileVersion",
                              "InternalName", "LegalCopyright", "LegalTrademarks", "OriginalFilename",
                              "PrivateBuild", "ProductName",    "ProductVersion",  "SpecialBuild"};
    // Stops the test on a wrong count, before the lines are indexed.
    ASSERT_EQ(lines.size(), keys.size()) << lines.join('|').toStdString();
    for (int i = 0; i < keys.size(); ++i)
        EXPECT_TRUE(lines[i].startsWith(keys[i] + QStringLiteral(": "))) << lines[i].toStdString();
    // Empty values are listed too.
    EXPECT_EQ(lines[0], QStringLiteral("Comments: "));
    EXPECT_EQ(lines[3], QStringLiteral("FileVersion: " SX_TEST_PROJECT_VERSION));
    EXPECT_EQ(lines[10], QStringLiteral("ProductVersion: " SX_TEST_PROJECT_VERSION));
    EXPECT_TRUE(QApplication::activeModalWidget() == nullptr);
}

TEST(Watermarks, EightPicturesFromTheWidestToTheTallest)
{
    TSerixOptions options;
    LoadWatermarkBitmaps(options);
    // Widths fall from 250 to 100 while heights rise from 97 to 246, so the index follows the
    // shape.
    const QSize sizes[] = {{250, 97},  {247, 130}, {238, 159}, {221, 186},
                           {199, 210}, {171, 229}, {138, 240}, {100, 246}};
    ASSERT_EQ(options.GetWatermarkCount(), 8);
    for (int i = 0; i < 8; ++i) {
        ASSERT_NE(options.GetWatermark(i), nullptr);
        EXPECT_EQ(options.GetWatermark(i)->size(), sizes[i]) << i;
    }
    // The report picks by shape: a wide area gets the widest, a tall one the tallest.
    EXPECT_EQ(options.GetHalfScaleBitmap(500, 190).size(), sizes[0]);
    // 100 by 250 has a ratio of 0.40, close to the 0.41 of 100 by 246; 500 by 190 has 2.63, close
    // to the 2.58 of 250 by 97.
    EXPECT_EQ(options.GetHalfScaleBitmap(100, 250).size(), sizes[7]);

    EXPECT_EQ(PatternBitmap().size(), QSize(8, 8));
    EXPECT_EQ(ProgramIcon().size(), QSize(64, 64));
}

TEST(MainWindowHandOuts, ReachTheMainWindowWhileItIsThere)
{
    // With no hand-outs set the hint is dropped and the progress bar is null.
    SetMainHint(QStringLiteral("nobody hears this"));
    EXPECT_EQ(GetMainProgressBar(), nullptr);

    QStringList hints;
    TVornProgressBar free;
    TVornProgressBar* bar = &free;
    SetMainWindowHandOuts([&](const QString& text) { hints << text; }, [&] { return bar; });
    SetMainHint(QStringLiteral("1 record loaded."));
    EXPECT_EQ(hints, QStringList{QStringLiteral("1 record loaded.")});
    EXPECT_EQ(GetMainProgressBar(), bar);

    // Empty functions clear the hand-outs. This must come before the test ends, because the
    // earlier ones refer to its local variables.
    SetMainWindowHandOuts({}, {});
    SetMainHint(QStringLiteral("gone"));
    EXPECT_EQ(hints.size(), 1);
    EXPECT_EQ(GetMainProgressBar(), nullptr);
}
