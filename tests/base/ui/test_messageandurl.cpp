/*
 * Runs a modal window with a text and a link through the plain function ShowMessageAndUrl, once
 * for each case. Installing the window first connects the function to it. In each round a callback
 * is prepared, the blocking call opens the window, and the callback checks the labels, follows the
 * link and closes the window, which gives the call its answer.
 */
#include "FormCaching.h"
#include "fmessageandurl.h"
#include "messageandurl.h"
#include "modalwindows.h"
#include "sxurl.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

TEST(MessageAndUrlWindow, ShowsTitleTextAndLinkAndAnswersOkOrCancel)
{
    InstallMessageAndUrlWindow();
    QStringList opened;
    TUrlOpener previous = SetUrlOpener([&](const QUrl& url) {
        opened.append(url.toString());
        return true;
    });
    struct Case {
        const char* link;
        bool showCancel;
        std::function<void(TfMessageAndUrl*)> close;
        int expected;
        bool clickable;
    };
    // A link that is not a web address is shown as plain text. Escape answers 2 even where the
    // Cancel button is hidden.
    const Case cases[] = {
        {"https://example.org/help/7", false,
         [](TfMessageAndUrl* f) { QTest::mouseClick(f->BtnOK, Qt::LeftButton); }, 1, true},
        {"http://example.org/a?b=c&d=e", true,
         [](TfMessageAndUrl* f) { QTest::mouseClick(f->BtnCancel, Qt::LeftButton); }, 2, true},
        {"file:///bin/sh", false, [](TfMessageAndUrl* f) { QTest::keyClick(f, Qt::Key_Escape); }, 2, false},
    };
    for (const Case& c : cases) {
        opened.clear();
        const QString link = QString::fromLatin1(c.link);
        // Must come before ShowMessageAndUrl, which does not return until the callback has closed
        // the window.
        WhenOpen<TfMessageAndUrl>([&](TfMessageAndUrl* f) {
            EXPECT_EQ(f->windowTitle(), QStringLiteral("Caption"));
            // The tags have to appear as typed, so the text must not be read as markup.
            EXPECT_EQ(f->LblText->text(), QStringLiteral("Text <b>not bold</b>"));
            EXPECT_EQ(f->LblText->textFormat(), Qt::PlainText);
            EXPECT_EQ(f->BtnCancel->isVisible(), c.showCancel);
            EXPECT_EQ(f->LblLink->textFormat(), c.clickable ? Qt::RichText : Qt::PlainText);
            // The signal is sent for the plain link too, so the handler itself has to refuse it;
            // hiding the link from the mouse would not be enough.
            emit f->LblLink->linkActivated(link);
            c.close(f);
        });
        EXPECT_EQ(ShowMessageAndUrl(QStringLiteral("Caption"), QStringLiteral("Text <b>not bold</b>"), link,
                                    c.showCancel),
                  c.expected)
            << c.link;
        EXPECT_EQ(opened, c.clickable ? QStringList{link} : QStringList{}) << c.link;
    }
    // Three rounds leave one entry, so the window is given back and reused each time.
    EXPECT_EQ(FormCache().GetCount(), 1);
    SetUrlOpener(std::move(previous));
    SetMessageAndUrlPresenter(nullptr);
    FormCache().Clear();
}
