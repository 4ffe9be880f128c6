/*
 * Checks the window that waits for a server reply and the message box with a link, without a
 * records server. A canned HTTP peer supplies the replies and their delays; TWaitFixture joins it
 * to a channel and the cached wait window, and Run sends one call through them. Tests that open
 * the box queue what to do in it before calling ShowMessageAndUrl, which blocks until it is
 * closed. Presenters, waiter, intervals and form cache are global, so tests that change them put
 * them back.
 */
#include "cannedhttppeer.h"
#include "modalwindows.h"

#include "FormCaching.h"
#include "SerixServerChannels.h"
#include "ServiceRegistry.h"
#include "messageandurl.h"
#include "sxmessagebox.h"
#include "sxurl.h"
#include "uSerixServerMessages.h"
#include "uroasyncwait.h"
#include "ushowmessageandurl.h"
#include "uusermessagestoreinmemory.h"
#include "xmldocument.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace
{
// A minimal call to send through the channel: it asks the login service whether it responds and
// keeps the answer. The casts are to a reference, so a proxy of another type throws instead of
// giving null.
class TResponding : public TSerixServerProcessMessage
{
public:
    bool SendRequest(IProcessUserMessage&, TSerixAsyncProxy& proxy) override
    {
        dynamic_cast<Tservicelogin_AsyncProxy&>(proxy).Invoke_responding();
        return true;
    }
    bool ReadReply(TSerixAsyncProxy& proxy) override
    {
        Answer = dynamic_cast<Tservicelogin_AsyncProxy&>(proxy).Retrieve_responding();
        return true;
    }
    QString GetSendErrorHelpUrl() override { return {}; }
    QString GetReplyErrorHelpUrl() override { return {}; }
    QString GetFailureTitle() override { return QStringLiteral("Failed"); }
    QString GetSuccessTitle() override { return QStringLiteral("Done"); }
    QString Answer;
};

// The heights the wait window takes while it shows, looked at every few milliseconds.
class THeights : public QObject
{
public:
    QList<int> Seen;
    QPointer<QWidget> Window;
    QTimer Look;
    THeights()
    {
        Look.setInterval(2);
        // Notes a height only when it differs from the last one, so the list holds the sequence of
        // heights and not one entry per look. A hidden or deleted window is passed over.
        connect(&Look, &QTimer::timeout, this, [this] {
            if (!Window || !Window->isVisible())
                return;
            if (Seen.isEmpty() || Seen.last() != Window->height())
                Seen << Window->height();
        });
        Look.start();
    }
};

struct TWaitFixture {
    TCannedHttpPeer Peer;
    TSerixServerHTTPChannel Channel;
    TSerixServerMessage Message{TSerixServerFormat::Binary};
    THeights Heights;
    Tfroasyncwait* Window;

    TWaitFixture()
    {
        Channel.SetTargetUrl(Peer.Url());
        InstallAsyncWaitWindow();
        // Fetched from the form cache before any call, so that Heights watches the same instance
        // the waiter uses later, then hidden and released again.
        Window = TVornForm::GetCachedInstance<Tfroasyncwait>();
        Heights.Window = Window;
        Window->HideAndRelease();
    }
    ~TWaitFixture()
    {
        // The waiter, the intervals and the cache outlive the fixture, so a test that shortened
        // the steps would otherwise change the next one.
        SetAsyncReplyWaiter(nullptr);
        Tfroasyncwait::SetIntervals(50, 1000, 5000);
        FormCache().Clear();
    }
    QString Run()
    {
        // The reply has to be in place before Execute, which does not return until the call is
        // over. An empty store means that no error was reported on the way.
        Peer.Respond(
            200, "application/binary",
            EncodeSerixReply(SerixOperation("servicelogin", "responding"), {TSerixValue::AnsiString("yes")}),
            Delay);
        auto call = std::make_shared<TResponding>();
        auto store = std::make_shared<TProcessUserMessagesStoreInMemory>(QStringLiteral("t"));
        TSerixServerAsyncCall run(store, &Message, &Channel, call,
                                  std::make_shared<TServiceAuthenticationProxy>());
        run.Execute(nullptr);
        EXPECT_TRUE(run.GetSucceeded());
        EXPECT_TRUE(store->GetMessages().empty());
        return call->Answer;
    }
    int Delay = 0;
};
} // namespace

TEST(WaitWindow, AQuickReplyNeverShowsItAndTheCursorComesBack)
{
    TWaitFixture f;
    EXPECT_EQ(f.Run(), "yes");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The window may be up while the reply is awaited, but at a height of at most 1, which leaves
    // practically nothing to see.
    for (int h : f.Heights.Seen)
        EXPECT_LE(h, 1);
    EXPECT_FALSE(f.Window->isVisible());
}

TEST(WaitWindow, StepsThroughItsHeightsAndIgnoresCloseRequests)
{
    TWaitFixture f;
    // The steps sum to 10 + 150 + 300 = 460, less than the delay of 700, so the last height is
    // reached before the reply comes. The requests to close at 80 fall after the first step and
    // long before the reply.
    Tfroasyncwait::SetIntervals(10, 150, 300);
    f.Delay = 700;
    bool stayed = false;
    QTimer::singleShot(80, [&] {
        QCloseEvent close;
        QApplication::sendEvent(f.Window, &close);
        QTest::keyClick(f.Window, Qt::Key_Escape);
        QTest::keyClick(f.Window, Qt::Key_F4, Qt::AltModifier);
        stayed = f.Window->isVisible();
        EXPECT_NE(QApplication::overrideCursor(), nullptr);
    });
    EXPECT_EQ(f.Run(), "yes");
    EXPECT_TRUE(stayed);
    // The window steps through 0, 54 and 91; a height seen after these must be 1.
    EXPECT_EQ(f.Heights.Seen.mid(0, 3), (QList<int>{0, 54, 91}));
    for (int h : f.Heights.Seen.mid(3))
        EXPECT_EQ(h, 1);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(WaitWindow, WithoutACompositorOnlyTheCircleAndTheBandShow)
{
    // The mask is for a screen where no compositor runs, so this is a condition of the test and
    // not a result.
    ASSERT_FALSE(Tfroasyncwait::CompositorRuns());
    Tfroasyncwait window;
    window.setFixedHeight(91);
    // A hidden window gets its resize event when shown; hand it over now.
    QResizeEvent resized(window.size(), QSize(294, 202));
    QCoreApplication::sendEvent(&window, &resized);
    const QRegion shape = window.mask();
    EXPECT_EQ(shape, window.ShapeRegion());
    EXPECT_TRUE(shape.contains(QPoint(140, 28))); // the circle's centre
    EXPECT_TRUE(shape.contains(QPoint(5, 75)));   // the progress band
    EXPECT_FALSE(shape.contains(QPoint(5, 5)));   // beside the circle, above the band
    EXPECT_FALSE(shape.contains(QPoint(110, 2))); // the circle's corner
}

TEST(WaitWindow, ProgressTexts)
{
    Tfroasyncwait window;
    // The direction counts as much as the numbers: 1000 of 1000 means waiting for the server when
    // sending, but still shows the count when receiving.
    const struct {
        TSerixProgressDirection direction;
        qint64 done, total;
        const char* text;
    } cases[] = {
        {TSerixProgressDirection::Sending, 500, 1000, "Uploading message 500 of 1000"},
        {TSerixProgressDirection::Sending, 1000, 1000, "Server processing message ..."},
        {TSerixProgressDirection::Receiving, 1000, 1000, "Downloading reply 1000 of 1000"},
    };
    EXPECT_EQ(window.lprogress->text(), "Uploading ...");
    for (const auto& c : cases) {
        window.ProgressHandler(c.direction, c.done, c.total);
        EXPECT_EQ(window.lprogress->text(), c.text);
    }
}

TEST(WaitWindow, ShowsWhatAReadReplyRaisesOnceTheResultsAreFreed)
{
    TWaitFixture f;
    // The reply itself is complete but its XML breaks off inside a tag, so the failure comes only
    // when the call reads its results into the document.
    f.Peer.Respond(200, "application/binary",
                   EncodeSerixReply(SerixOperation("serviceserix", "getAuditData"),
                                    {TSerixValue::Boolean(true), TSerixValue::Object(tserixsays()),
                                     TSerixValue::Binary(QByteArray("<auditdata><category"))}));
    QStringList events;
    class TAudit : public TCallGetAuditDetails
    {
    public:
        using TCallGetAuditDetails::TCallGetAuditDetails;
        void FreeResults() override
        {
            TCallGetAuditDetails::FreeResults();
            Events->append(QStringLiteral("FreeResults"));
        }
        QStringList* Events = nullptr;
    };
    TXmlDocument document(QStringLiteral("before"));
    auto call = std::make_shared<TAudit>(QList<qint32>{1}, document, QList<qint32>{2});
    call->Events = &events;
    const TMessageBoxPresenter previous =
        SetMessageBoxPresenter([&](const QString&, const QString& text, unsigned flags) {
            events << text;
            return DefaultAnswer(flags);
        });
    auto store = std::make_shared<TProcessUserMessagesStoreInMemory>(QStringLiteral("t"));
    TSerixServerAsyncCall run(store, &f.Message, &f.Channel, call, std::make_shared<TServiceSerixProxy>());
    run.Execute(nullptr);
    // Put back before the assertions, because the presenter refers to the local events and an
    // ASSERT that fails leaves the test at once.
    SetMessageBoxPresenter(previous);
    EXPECT_FALSE(run.GetSucceeded());
    EXPECT_TRUE(store->GetMessages().empty());
    ASSERT_EQ(events.size(), 2);
    // The results are freed before the message shows, and the document keeps its old root, so a
    // failed read does not half replace it.
    EXPECT_EQ(events[0], "FreeResults");
    EXPECT_FALSE(events[1].isEmpty());
    EXPECT_EQ(document.GetRoot()->GetName(), "before");
}

TEST(MessageBoxWithLink, LayoutFromFontAndScreen)
{
    const QFontMetrics metrics(QFont(QStringLiteral("Tahoma"), 8));
    const QSize screen(1280, 1024);
    const TMessageAndUrlLayout one =
        LayoutMessageAndUrl(metrics, screen, QStringLiteral("All saved."), "http://x", 17);
    EXPECT_EQ(one.MessagePanel.width(), 300);
    EXPECT_EQ(one.MessageArea, one.MessagePanel);
    EXPECT_FALSE(one.Scrolls);
    // 332 is the panel's 300 plus 16 on both sides; the same 16 stands above the message, with 15
    // between it and the link.
    EXPECT_EQ(one.Client.width(), 332);
    EXPECT_EQ(one.LinkTop, 16 + one.MessageArea.height() + 15);

    QStringList lines;
    for (int i = 0; i < 400; ++i)
        lines << QStringLiteral("Line %1 of a very long report from the records server.").arg(i);
    const TMessageAndUrlLayout tall = LayoutMessageAndUrl(metrics, screen, lines.join('\n'), "http://x", 17);
    EXPECT_TRUE(tall.Scrolls);
    // Nine tenths of the height of 1024 is 921.6, cut to 921. The text is taller, so the panel
    // keeps its full height inside a lower area, which is widened by the 17 given for the scroll
    // bar.
    EXPECT_LE(tall.Client.height(), int(1024 * 0.9));
    EXPECT_EQ(tall.MessageArea.width(), tall.MessagePanel.width() + 17);
    EXPECT_GT(tall.MessagePanel.height(), tall.MessageArea.height());
    EXPECT_LE(tall.Client.width(), 1280);
}

TEST(MessageBoxWithLink, ShowsTheLinkWithBlanksOpensItAsGivenAndOffersTheChecker)
{
    InstallShowMessageAndUrl();
    QStringList opened;
    TUrlOpener previous = SetUrlOpener([&](const QUrl& url) {
        opened << url.toString();
        return true;
    });
    struct TChecker : IfSerixServerConnectionChecker {
        int Runs = 0;
        int Execute(QWidget*) override { return ++Runs, 1; }
    };
    auto checker = std::make_shared<TChecker>();
    TScopedService<IfSerixServerConnectionChecker> slot(checker);
    const QString noAnswer = SerixServerCallTexts::NoAnswer();
    struct TCase {
        QString message;
        QString link;
        bool cancel;
        bool checkerShown;
        int answer;
        bool escape = false;
    };
    // The checker is offered when the text is exactly NoAnswer: one added blank hides it. The file
    // link must not be opened, and Escape answers 2 even where no Cancel button shows.
    const TCase cases[] = {
        {noAnswer, "http://x/a_b", false, true, 1},
        {noAnswer + " ", "http://x/a_b", true, false, 2},
        {"Text <b>not bold</b>", "file:///bin/sh", true, false, 1},
        {"Text <b>not bold</b>", "https://example.org/help/7", false, false, 2, true},
    };
    for (const TCase& c : cases) {
        opened.clear();
        WhenOpen<Tfshowmessageandurl>([&](Tfshowmessageandurl* box) {
            EXPECT_EQ(box->windowTitle(), "Caption");
            // Blanks replace the underscores just for display: a_b is shown as "a b" but opened
            // with its underscore.
            EXPECT_EQ(box->lblurl->text(), QString(c.link).replace('_', ' '));
            EXPECT_EQ(box->lblurl->textFormat(), Qt::PlainText);
            EXPECT_EQ(box->lmessage->textFormat(), Qt::PlainText);
            EXPECT_EQ(box->bconnectionchecker->isVisible(), c.checkerShown);
            EXPECT_EQ(box->bCancel->isVisible(), c.cancel);
            if (!c.checkerShown && !c.message.startsWith(noAnswer))
                EXPECT_EQ(box->sbmessage->width(), 300);
            QTest::mouseClick(box->lblurl, Qt::LeftButton);
            if (c.checkerShown)
                QTest::mouseClick(box->bconnectionchecker, Qt::LeftButton);
            EXPECT_TRUE(box->isVisible());
            if (c.escape)
                QTest::keyClick(box, Qt::Key_Escape);
            else
                QTest::mouseClick(c.answer == 1 ? box->OK : box->bCancel, Qt::LeftButton);
        });
        EXPECT_EQ(ShowMessageAndUrl("Caption", c.message, c.link, c.cancel), c.answer);
        EXPECT_EQ(opened, c.link.startsWith("http") ? QStringList{c.link} : QStringList{});
    }
    // One of the four cases shows the checker, and all four use one cached form.
    EXPECT_EQ(checker->Runs, 1);
    EXPECT_EQ(FormCache().GetCount(), 1);
    // The opener holds a reference to the local list, so the earlier one is put back before the
    // test ends.
    SetUrlOpener(std::move(previous));
    SetMessageAndUrlPresenter(nullptr);
    FormCache().Clear();
}

TEST(MessageBoxWithLink, AnOverflowingMessageScrollsWithItsButtonsVisible)
{
    InstallShowMessageAndUrl();
    QStringList lines;
    for (int i = 0; i < 600; ++i)
        lines << QStringLiteral("Line %1").arg(i);
    WhenOpen<Tfshowmessageandurl>([&](Tfshowmessageandurl* box) {
        const QRect screen = box->screen()->availableGeometry();
        EXPECT_LE(box->height(), screen.height() * 0.9 + 1);
        EXPECT_TRUE(box->sbmessage->verticalScrollBar()->isVisible());
        EXPECT_TRUE(box->OK->isVisible());
        EXPECT_TRUE(box->rect().contains(box->OK->geometry()));
        // The panel is taller than the area it scrolls in while OK stays inside the box, so the
        // button lies outside the scrolled part.
        EXPECT_GT(box->pmessage->height(), box->sbmessage->height());
        QTest::mouseClick(box->OK, Qt::LeftButton);
    });
    EXPECT_EQ(ShowMessageAndUrl("Caption", lines.join("\r\n"), "http://x/help", false), 1);
    SetMessageAndUrlPresenter(nullptr);
    FormCache().Clear();
}

TEST(MessageBoxWithLink, ShowsATextWithCrBreaksOnThreeLinesAndKeepsIt)
{
    InstallShowMessageAndUrl();
    const QString one = QStringLiteral("Patient 12 has changed");
    // Two carriage returns make three lines, the middle one empty, hence the height of at least
    // three line spacings. The box turns them into line feeds for its label.
    const QString three = QStringLiteral("Patient 12 has changed\r\rDo you wish to save it?");
    int heights[2] = {};
    int index = 0;
    for (const QString& text : {one, three}) {
        WhenOpen<Tfshowmessageandurl>([&](Tfshowmessageandurl* box) {
            EXPECT_EQ(box->lmessage->text(), QString(text).replace('\r', '\n'));
            heights[index] = box->lmessage->height();
            if (index == 1)
                EXPECT_GE(box->lmessage->height(), 3 * box->lmessage->fontMetrics().lineSpacing());
            QTest::mouseClick(box->OK, Qt::LeftButton);
        });
        EXPECT_EQ(ShowMessageAndUrl("Caption", text, "https://example.org/help", false), 1);
        ++index;
    }
    EXPECT_GT(heights[1], heights[0]);
    SetMessageAndUrlPresenter(nullptr);
    FormCache().Clear();
}
