/*
 * Shows a message with a clickable help link in a box sized to its text. LayoutMessageAndUrl works
 * out the geometry from font metrics and screen size without touching a widget; SetMessage applies
 * it and fills in the texts. ShowMessageAndUrlBox runs the cached box modally and reduces its
 * result to OK or Cancel. SetMessage has to come before each showing, because the reused box
 * otherwise keeps its previous text, link and buttons.
 */
#include "ushowmessageandurl.h"

#include "ServiceRegistry.h"
#include "messageandurl.h"
#include "services/ServerClientServices.h"
#include "sxstrings.h"
#include "sxurl.h"
#include "userixservercallasync.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

#include <climits>
#include <cmath>

namespace
{
QSize Wrapped(const QFontMetrics& metrics, const QString& text, int width)
{
    // The rectangle is so tall that only the width limits the text, and half of INT_MAX leaves
    // room for coordinate sums without overflow.
    return metrics.boundingRect(QRect(0, 0, width, INT_MAX / 2), Qt::TextWordWrap, text).size();
}
} // namespace

// Measures the text at a width of 300, then looks for a width that gives the same area in a shape
// about ratio times as wide as it is high. With ratio 4 and a height of 302, the width is sqrt(302
// * 300 * 4), about 602, and the height falls to roughly 150. Heights up to 75 give at most 300,
// which is the smallest width used.
TMessageAndUrlLayout LayoutMessageAndUrl(const QFontMetrics& metrics, const QSize& screen,
                                         const QString& message, const QString& shownLink, int scrollBarWidth,
                                         double ratio, int margin, int buttonHeight)
{
    TMessageAndUrlLayout layout;
    const int h300 = Wrapped(metrics, message, 300).height() + 2;
    int w = int(std::lround(std::sqrt(h300 * 300.0 * ratio)));
    // Keeps the box with both margins within 90 % of the screen's width. On a screen 1024 wide
    // with margins of 16, the text gets at most 921 - 32 = 889.
    if (margin + w + margin > screen.width() * 0.9)
        w = int(screen.width() * 0.9) - 2 * margin;
    if (w <= 300) {
        layout.MessagePanel = QSize(300, h300);
    } else {
        w = std::min(w, screen.width() - 2 * margin);
        const QSize measured = Wrapped(metrics, message, w);
        // A message of many short lines may need less than 300 even when measured at a larger
        // width. Its lines then break the same way at 300, so the measured height still holds.
        layout.MessagePanel = QSize(measured.width() <= 300 ? 300 : w, measured.height() + 2);
    }
    layout.MessageArea = layout.MessagePanel;
    layout.Link = QSize(layout.MessagePanel.width(),
                        Wrapped(metrics, shownLink, layout.MessagePanel.width()).height() + 2);
    // Captures the layout by reference, so each call sees the present height of the message area.
    auto clientHeight = [&] {
        return margin + layout.MessageArea.height() + 15 + layout.Link.height() + 15 + buttonHeight + 15;
    };
    const int highest = int(screen.height() * 0.9);
    if (clientHeight() > highest) {
        // Only the message area gives way; link and buttons keep their full height. On a screen
        // 768 high the limit is 691, so a box of 791 loses 100 from the message. The area never
        // goes below 0.
        layout.MessageArea.setHeight(std::max(layout.MessageArea.height() - (clientHeight() - highest), 0));
        // The scroll bar gets width of its own, so it doesn't cover the text, whose panel keeps
        // the width it was measured at.
        layout.MessageArea.setWidth(layout.MessageArea.width() + scrollBarWidth);
        layout.Scrolls = true;
    }
    // With margin 16, a message of 150, a link of 15 and buttons of 25, the link starts at 181,
    // the buttons at 211, and the client height is 251.
    layout.LinkTop = margin + layout.MessageArea.height() + 15;
    layout.ButtonsTop = layout.LinkTop + layout.Link.height() + 15;
    layout.Client = QSize(layout.MessageArea.width() + 2 * margin, layout.ButtonsTop + buttonHeight + 15);
    return layout;
}

Tfshowmessageandurl::Tfshowmessageandurl()
    : sbmessage(new QScrollArea(this)), pmessage(new QWidget), lmessage(new QLabel(pmessage)),
      lblurl(new QLabel(this)), OK(new QPushButton(QStringLiteral("OK"), this)),
      bCancel(new QPushButton(QStringLiteral("Cancel"), this)),
      bconnectionchecker(new QPushButton(QStringLiteral("Open Connection Checker"), this))
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSize(8);
    setFont(tahoma);
    resize(351, 221);
    sbmessage->setGeometry(16, 16, 305, 113);
    sbmessage->setFrameShape(QFrame::NoFrame);
    sbmessage->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sbmessage->setWidget(pmessage);
    // The panel keeps the size SetMessage gives it, which lets a message taller than the area
    // scroll.
    sbmessage->setWidgetResizable(false);
    lmessage->setWordWrap(true);
    // Messages can contain a returned HTML page, which must appear as text and not be rendered.
    lmessage->setTextFormat(Qt::PlainText);
    lmessage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lmessage->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblurl->setGeometry(16, 144, 305, 33);
    lblurl->setWordWrap(true);
    lblurl->setTextFormat(Qt::PlainText);
    lblurl->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont underlined = lblurl->font();
    underlined.setUnderline(true);
    lblurl->setFont(underlined);
    QPalette blue = lblurl->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    lblurl->setPalette(blue);
    lblurl->setCursor(Qt::PointingHandCursor);
    lblurl->installEventFilter(this);
    OK->setGeometry(16, 183, 75, 25);
    OK->setDefault(true);
    bCancel->setGeometry(97, 183, 75, 25);
    bconnectionchecker->setGeometry(178, 183, 143, 25);
    connect(OK, &QPushButton::clicked, this, [this] { SetModalResult(mrOK); });
    connect(bCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    connect(bconnectionchecker, &QPushButton::clicked, this, &Tfshowmessageandurl::bconnectioncheckerClick);
}

void Tfshowmessageandurl::FormCreate()
{
    TVornForm::FormCreate();
    Ratio = 4.0;
}

void Tfshowmessageandurl::SetMessage(const QString& caption, const QString& message, const QString& link,
                                     bool showCancel)
{
    setWindowTitle(caption);
    FLink = link;
    QString shownLink = link;
    // Only the displayed copy changes; FLink keeps the underscores that the address needs. The
    // spaces also give word wrap places to break a long link.
    shownLink.replace(QLatin1Char('_'), QLatin1Char(' '));
    const QString shownMessage = ShownText(message);
    // Used only if Qt reports no primary screen.
    QSize screen(1024, 768);
    if (const QScreen* s = QGuiApplication::primaryScreen())
        screen = s->availableGeometry().size();
    const TMessageAndUrlLayout layout =
        LayoutMessageAndUrl(QFontMetrics(lmessage->font()), screen, shownMessage, shownLink,
                            sbmessage->verticalScrollBar()->sizeHint().width(), Ratio, sbmessage->x());
    sbmessage->resize(layout.MessageArea);
    pmessage->resize(layout.MessagePanel);
    lmessage->resize(layout.MessagePanel);
    sbmessage->setVerticalScrollBarPolicy(layout.Scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    lblurl->setGeometry(sbmessage->x(), layout.LinkTop, layout.Link.width(), layout.Link.height());
    for (QPushButton* button : {OK, bCancel, bconnectionchecker})
        button->move(button->x(), layout.ButtonsTop);
    setFixedSize(layout.Client);
    lblurl->setText(shownLink);
    lmessage->setText(shownMessage);
    bCancel->setVisible(showCancel);
    // Compares the message as passed in, before ShownText, because the match must be exact. The
    // button also needs a registered checker to open.
    bconnectionchecker->setVisible(message == SerixServerCallTexts::NoAnswer() &&
                                   GetService<IfSerixServerConnectionChecker>() != nullptr);
}

bool Tfshowmessageandurl::eventFilter(QObject* watched, QEvent* event)
{
    // The event type is tested before the cast, which is valid only for mouse events.
    if (watched == lblurl && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // The link as given: only web addresses open.
        OpenWebUrl(FLink);
        return true;
    }
    return TVornForm::eventFilter(watched, event);
}

void Tfshowmessageandurl::bconnectioncheckerClick()
{
    // Looked up again at the click, since the service may have been unregistered after the box was
    // laid out.
    if (IfSerixServerConnectionChecker* checker = GetService<IfSerixServerConnectionChecker>())
        checker->Execute(this);
}

int ShowMessageAndUrlBox(const QString& caption, const QString& message, const QString& link, bool showCancel)
{
    Tfshowmessageandurl* box = TVornForm::GetCachedInstance<Tfshowmessageandurl>();
    int result = mrCancel;
    try {
        box->SetMessage(caption, message, link, showCancel);
        result = box->exec();
    } catch (...) {
        // The cached box has to be released on this path too before the exception goes on.
        box->HideAndRelease();
        throw;
    }
    box->HideAndRelease();
    // Any way of closing the box other than OK counts as Cancel.
    return result == mrOK ? mrOK : mrCancel;
}

void InstallShowMessageAndUrl()
{
    SetMessageAndUrlPresenter(ShowMessageAndUrlBox);
}
