/*
 * Shows a message with an optional link in a cached modal window. InstallMessageAndUrlWindow
 * registers ShowMessageAndUrlWindow as the presenter, which borrows the form, fills it through
 * SetMessage, runs it and gives it back. A link becomes clickable only if IsWebUrl accepts it, and
 * a click goes to OpenWebUrl.
 */
#include "fmessageandurl.h"

#include "messageandurl.h"
#include "sxstrings.h"
#include "sxurl.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfMessageAndUrl::TfMessageAndUrl()
    : LblText(new QLabel(this)), LblLink(new QLabel(this)),
      BtnOK(new QPushButton(QStringLiteral("OK"), this)),
      BtnCancel(new QPushButton(QStringLiteral("Cancel"), this))
{
    LblText->setWordWrap(true);
    LblText->setTextFormat(Qt::PlainText);
    LblText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    LblLink->setWordWrap(true);
    // With this on, QLabel would open the link itself and not emit linkActivated, so OpenWebUrl
    // would be passed over.
    LblLink->setOpenExternalLinks(false);
    connect(LblLink, &QLabel::linkActivated, this, [](const QString& link) { OpenWebUrl(link); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LblText);
    layout->addWidget(LblLink);
    layout->addLayout(buttons);
    BtnOK->setDefault(true);
    connect(BtnOK, &QPushButton::clicked, this, &TfMessageAndUrl::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &TfMessageAndUrl::reject);
    setMinimumWidth(360);
}

void TfMessageAndUrl::FormCreate()
{
    TVornForm::FormCreate();
    // Starts the form blank, with the link row and Cancel hidden.
    SetMessage(QString(), QString(), QString(), false);
}

void TfMessageAndUrl::SetMessage(const QString& caption, const QString& text, const QString& link,
                                 bool showCancel)
{
    setWindowTitle(caption);
    LblText->setText(ShownText(text));
    if (IsWebUrl(link)) {
        // Both branches set the format, because the reused label keeps the one from the previous
        // message.
        LblLink->setTextFormat(Qt::RichText);
        // Passing both values to one arg call fills them in a single pass. With chained calls, the
        // "%2" inside a link holding "%2F" would be taken for the second placeholder. Escaping
        // turns a quote into &quot;, so it can't end the href attribute.
        LblLink->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                             .arg(link.trimmed().toHtmlEscaped(), link.trimmed().toHtmlEscaped()));
    } else {
        LblLink->setTextFormat(Qt::PlainText);
        LblLink->setText(ShownText(link));
    }
    LblLink->setVisible(!link.isEmpty());
    BtnCancel->setVisible(showCancel);
    // Fits the window to the new text, as it may still have the size of an earlier message.
    adjustSize();
}

int ShowMessageAndUrlWindow(const QString& caption, const QString& text, const QString& link, bool showCancel)
{
    TfMessageAndUrl* form = TVornForm::GetCachedInstance<TfMessageAndUrl>();
    int result = mrCancel;
    try {
        form->SetMessage(caption, text, link, showCancel);
        result = form->exec();
    } catch (...) {
        // Gives the form back before passing the exception on, just as the normal path does after
        // exec.
        form->HideAndRelease();
        throw;
    }
    form->HideAndRelease();
    return result;
}

void InstallMessageAndUrlWindow()
{
    SetMessageAndUrlPresenter(ShowMessageAndUrlWindow);
}
