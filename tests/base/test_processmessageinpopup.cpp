/*
 * Drives a message processor through its interface and checks what reaches the user, without
 * opening a window. A recording function stands in for the real presenter, and each test puts back
 * the presenter it got in exchange. The second test works one step lower: a message with a link
 * has to arrive at the message-box presenter as plain text.
 */
#include "messageandurl.h"
#include "processmessageinpopup.h"
#include "sxmessagebox.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace
{
struct TShown {
    QString caption, text, link;
    bool showCancel = true;
};
} // namespace

TEST(ProcessMessageInPopup, ShowsEachMessageAtOnceWithTheApplicationTitleForAnEmptyOne)
{
    QCoreApplication::setApplicationName(QStringLiteral("SXutil"));
    std::vector<TShown> shown;
    // The lambda refers to the local shown, so it must be taken out again before the function
    // ends; the setter hands back the former presenter for that.
    TMessageAndUrlPresenter previous =
        SetMessageAndUrlPresenter([&](const QString& c, const QString& t, const QString& l, bool cancel) {
            shown.push_back({c, t, l, cancel});
            return 1;
        });
    auto popup = std::make_shared<TProcessMessageInPopup>();
    IProcessUserMessagePtr processor = popup;
    processor->ProcessMessage(QString(), QStringLiteral("Record saved"), QString());
    processor->ProcessMessage(QStringLiteral("Could not log in"), QStringLiteral("Refused"),
                              QStringLiteral("https://example.org/help/7"));
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].caption, ApplicationTitle());
    EXPECT_EQ(shown[0].caption, QStringLiteral("SXutil"));
    EXPECT_EQ(shown[1].caption, QStringLiteral("Could not log in"));
    EXPECT_EQ(shown[1].link, QStringLiteral("https://example.org/help/7"));
    EXPECT_FALSE(shown[0].showCancel);
    EXPECT_FALSE(shown[1].showCancel);
    // Showing a message does not also remember it as a text.
    EXPECT_EQ(processor->GetTextCount(), 0);
    SetMessageAndUrlPresenter(std::move(previous));
}

TEST(ProcessMessageInPopup, WithoutTheWindowTheMessageGoesToAMessageBox)
{
    QStringList texts;
    TMessageBoxPresenter previous =
        SetMessageBoxPresenter([&](const QString&, const QString& text, unsigned) {
            texts.append(text);
            return IDCANCEL;
        });
    // IDCANCEL has the value 2, so the answer of the box comes back unchanged.
    EXPECT_EQ(
        ShowMessageAndUrl(QStringLiteral("c"), QStringLiteral("t"), QStringLiteral("http://x.org"), true), 2);
    EXPECT_EQ(texts, QStringList{QStringLiteral("t\n\nhttp://x.org")});
    SetMessageBoxPresenter(std::move(previous));
}
