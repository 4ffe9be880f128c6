#pragma once
// The message box with a help link: a title, a message of any length (scrolled when it would make the
// box taller than 90 % of the screen), a clickable link, OK and optionally Cancel, and for the runner's
// no-answer text a button that opens the connection checker.

#include "uvornform.h"

#include <QFontMetrics>
#include <QSize>

class QLabel;
class QPushButton;
class QScrollArea;

// Where the parts of the box go, from the font's metrics and the screen's size alone.
struct TMessageAndUrlLayout {
    QSize MessageArea;  // the scroll box
    QSize MessagePanel; // the panel and label inside it
    bool Scrolls = false;
    QSize Link;
    int LinkTop = 0;
    int ButtonsTop = 0;
    QSize Client;
};
TMessageAndUrlLayout LayoutMessageAndUrl(const QFontMetrics& metrics, const QSize& screen,
                                         const QString& message, const QString& shownLink, int scrollBarWidth,
                                         double ratio = 4.0, int margin = 16, int buttonHeight = 25);

class Tfshowmessageandurl : public TVornForm
{
    Q_OBJECT
public:
    Tfshowmessageandurl();
    void FormCreate() override;

    // Fills and lays the box out; call before showing it.
    void SetMessage(const QString& caption, const QString& message, const QString& link, bool showCancel);
    const QString& GetLink() const { return FLink; }

    QScrollArea* sbmessage;
    QWidget* pmessage;
    QLabel* lmessage;
    QLabel* lblurl;
    QPushButton* OK;
    QPushButton* bCancel;
    QPushButton* bconnectionchecker;
    double Ratio = 4.0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void bconnectioncheckerClick();
    QString FLink;
};

// Shows the box from the form cache: 1 for OK, 2 for Cancel.
int ShowMessageAndUrlBox(const QString& caption, const QString& message, const QString& link,
                         bool showCancel);
// Makes ShowMessageAndUrl use the box.
void InstallShowMessageAndUrl();
