/*
 * Checks a group of small interface helpers: private clipboard data, enabled states passed down a
 * widget tree, remembered list contents, font fitting, drawing with a raster operation and message
 * boxes. Several of them keep state for the whole process, such as the saved list contents, the
 * application's name and the presenters that connect the helpers to real windows. The list tests
 * use that state to carry values from one widget to another, and the test that installs the
 * windows removes the presenters when it is done.
 */
#include "ComponentUtils.h"
#include "FormCaching.h"
#include "ValueListEditor.h"
#include "VornPanel.h"
#include "VornSysUtilsWidgets.h"
#include "WindowsAPI.h"
#include "messageandurl.h"
#include "sxbusycursor.h"
#include "sxmessagebox.h"
#include "uYesNoCancelAll.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

TEST(Clipboard, AByteStreamRoundTripsUnderThePrivateType)
{
    const QString format = RegisterClipboardFormat(QStringLiteral("Serial Peak Flow Record"));
    QByteArray bytes("0123456789", 10);
    QBuffer out(&bytes);
    out.open(QIODevice::ReadWrite);
    // Position 4 shows that the copy takes the whole stream and not just the rest of it: all ten
    // digits arrive below. Afterwards the stream stands at 0.
    out.seek(4);
    CopyStreamToClipboard(format, out);
    EXPECT_EQ(out.pos(), 0);

    QBuffer in;
    in.open(QIODevice::ReadWrite);
    // Writing leaves the position at 2, and the paste goes in there, after "ab", before the stream
    // is set back to 0. The check with startsWith allows for further bytes behind the data.
    in.write("ab");
    CopyStreamFromClipboard(format, in);
    EXPECT_EQ(in.pos(), 0);
    EXPECT_TRUE(in.data().startsWith("ab0123456789"));

    QBuffer other;
    other.open(QIODevice::ReadWrite);
    // Nothing was copied under this type, so the stream gets no bytes.
    CopyStreamFromClipboard(QStringLiteral("application/x-sxutil-something-else"), other);
    EXPECT_TRUE(other.data().isEmpty());
}

TEST(PropagateEnabled, ReachesEveryDepthAndEnablesAgain)
{
    TVornPanel panel;
    auto* group = new QGroupBox(&panel);
    auto* button = new QPushButton(group);
    // Disabled on its own account, before the panel. The later call with an enabled panel switches
    // it on all the same, so a child's own earlier state is overwritten and not remembered.
    button->setEnabled(false);
    panel.setEnabled(false);
    PropagateEnabled(&panel);
    EXPECT_TRUE(button->testAttribute(Qt::WA_Disabled));
    EXPECT_FALSE(IsEffectivelyEnabled(button));
    panel.setEnabled(true);
    PropagateEnabled(&panel);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(IsEffectivelyEnabled(button));
    // Nothing is propagated this time; a disabled ancestor alone is enough to make the button
    // count as disabled.
    group->setEnabled(false);
    EXPECT_FALSE(IsEffectivelyEnabled(button));
}

TEST(CheckListMemory, RestoresRememberedStatesByTextIgnoringCase)
{
    QListWidget first;
    for (const auto& [text, state] : std::vector<std::pair<QString, Qt::CheckState>>{
             {"Alpha", Qt::Checked}, {"Beta", Qt::PartiallyChecked}, {"Gamma", Qt::Unchecked}}) {
        auto* item = new QListWidgetItem(text, &first);
        item->setCheckState(state);
    }
    SaveCheckListStates(&first);

    QListWidget second;
    // Order and case differ from the saved list, so rows must be matched by text and not by
    // number. The item gamma stays unchecked because its saved state wins over the given
    // Qt::Checked.
    for (const char* text : {"gamma", "BETA", "Delta", "alpha"})
        (new QListWidgetItem(QString::fromLatin1(text), &second))->setCheckState(Qt::Unchecked);
    RestoreCheckListStates(&second, Qt::Checked);
    EXPECT_EQ(second.item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(second.item(1)->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(second.item(2)->checkState(), Qt::Checked); // not remembered: the given state
    EXPECT_EQ(second.item(3)->checkState(), Qt::Checked);
}

TEST(ValueListMemory, RestoresValuesOfKeysTheEditorHas)
{
    TValueListEditor first;
    first.InsertRow(QStringLiteral("Port"), QStringLiteral("COM3"));
    first.InsertRow(QStringLiteral("Speed"), QStringLiteral("9600"));
    SaveValueListStrings(&first);
    EXPECT_EQ(first.GetStrings(), (QStringList{QStringLiteral("Port=COM3"), QStringLiteral("Speed=9600")}));

    TValueListEditor second;
    // The key matches "Speed" and takes 9600 but keeps its own spelling. Parity was not saved and
    // keeps None, and the saved Port is not added, as this editor has no such row.
    second.InsertRow(QStringLiteral("speed"), QStringLiteral("1200"));
    second.InsertRow(QStringLiteral("Parity"), QStringLiteral("None"));
    RestoreValueListValues(&second);
    EXPECT_EQ(second.GetStrings(),
              (QStringList{QStringLiteral("speed=9600"), QStringLiteral("Parity=None")}));
}

TEST(FitFontHeightToWidth, FindsTheLargestHeightThatFits)
{
    const QString text = QStringLiteral("Peak flow 550");
    // The starting heights lie on both sides of the answer, so the search has to be able to grow
    // as well as shrink the font.
    for (int start : {4, 12, 60, 300}) {
        for (int width : {40, 120, 400}) {
            QFont font;
            font.setPixelSize(start);
            FitFontHeightToWidth(font, text, width);
            const int h = font.pixelSize();
            EXPECT_GE(h, 1);
            EXPECT_LE(QFontMetrics(font).horizontalAdvance(text), width) << start << " " << width;
            QFont bigger = font;
            // One pixel more must be too wide; otherwise a height that merely fits would pass as
            // the largest.
            bigger.setPixelSize(h + 1);
            EXPECT_GT(QFontMetrics(bigger).horizontalAdvance(text), width) << start << " " << width;
        }
    }
    QFont font;
    font.setPixelSize(17);
    // An empty text has no width to fit, so the height stays as it was.
    FitFontHeightToWidth(font, QString(), 10);
    EXPECT_EQ(font.pixelSize(), 17);
    // No height fits a width of 0, so the search stops at 1, the smallest pixel size Qt accepts.
    FitFontHeightToWidth(font, text, 0);
    EXPECT_EQ(font.pixelSize(), 1);
}

TEST(StretchDrawBitmap, StretchesWithTheRasterOperation)
{
    QImage target(20, 10, QImage::Format_RGB32);
    target.fill(QColor(0xF0, 0x0F, 0xFF));
    QImage bitmap(2, 1, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so both are set here.
    bitmap.setPixelColor(0, 0, QColor(0xFF, 0xFF, 0x00));
    bitmap.setPixelColor(1, 0, QColor(0x00, 0xFF, 0xFF));
    {
        // The inner block ends the painter before the image is read.
        QPainter canvas(&target);
        StretchDrawBitmap(canvas, QRect(0, 0, 20, 10), bitmap, SRCAND);
    }
    // SRCAND combines the channels bit by bit: F0 & FF = F0, 0F & FF = 0F, FF & 00 = 00. Each
    // source pixel covers ten columns, and columns 2 and 17 are well away from the border at 10,
    // where scaling might blend the two.
    EXPECT_EQ(target.pixelColor(2, 5), QColor(0xF0, 0x0F, 0x00));
    EXPECT_EQ(target.pixelColor(17, 5), QColor(0x00, 0x0F, 0xFF));
}

TEST(MessageBoxes, DefaultAnswerIsTheDefaultButton)
{
    struct Case {
        unsigned flags;
        int expected;
    };
    // MB_DEFBUTTON2 and MB_DEFBUTTON3 count within the buttons shown, so the second of Yes and No
    // is No. Without such a flag the first button is the default, and an icon flag makes no
    // difference.
    const Case cases[] = {{MB_OK, IDOK},
                          {MB_YESNO | MB_DEFBUTTON2, IDNO},
                          {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
                          {MB_OKCANCEL | MB_ICONQUESTION, IDOK},
                          {MB_YESNO, IDYES}};
    for (const Case& c : cases)
        EXPECT_EQ(DefaultAnswer(c.flags), c.expected) << c.flags;
}

TEST(MessageBoxes, TheTitleIsTheDisplayNameOrElseTheApplicationsName)
{
    const QString name = QApplication::applicationName();
    QApplication::setApplicationName(QStringLiteral("sxtest"));
    EXPECT_EQ(ApplicationTitle(), QStringLiteral("sxtest"));
    QApplication::setApplicationDisplayName(QStringLiteral("Serix Utilities"));
    EXPECT_EQ(ApplicationTitle(), QStringLiteral("Serix Utilities"));
    // Clearing the display name lets the application name count again. Both belong to the process,
    // so the old name is put back as well.
    QApplication::setApplicationDisplayName(QString());
    QApplication::setApplicationName(name);
}

TEST(BaseWindows, InstallingPutsTheWindowsBehindTheQuestions)
{
    InstallBaseWindows();
    // Queued before the call that blocks, so that it runs in the box's own event loop and can
    // close it.
    QTimer::singleShot(0, [] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Caption"));
        QTest::keyClick(box, Qt::Key_Escape);
    });
    EXPECT_EQ(MessageBoxWithCaption(QStringLiteral("Caption"), QStringLiteral("Text"), MB_YESNOCANCEL),
              IDCANCEL);
    QTimer::singleShot(0, [] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        QTest::keyClick(box, Qt::Key_Escape);
    });
    // Escape answers ycaNo here, not the ycaYes that was passed in.
    EXPECT_EQ(AskYesNoCancelAll(QStringLiteral("Save?"), ycaYes, QString(), QString(), false, false), ycaNo);
    {
        // The cursor lasts as long as the object, so the inner block decides when it goes.
        TBusyCursor busy;
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // Without a presenter the object may still be created, but it leaves the cursor alone.
    SetBusyCursorPresenter(nullptr);
    {
        TBusyCursor busy;
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    // The other presenters go too, and then the cached windows, so that later tests start without
    // them.
    SetMessageBoxPresenter(nullptr);
    SetYesNoCancelAllPresenter(nullptr);
    SetMessageAndUrlPresenter(nullptr);
    FormCache().Clear();
}
