/*
 * Asks a question in a modal window and combines the clicked button with the "&All" box into one
 * raw answer. Once InstallYesNoCancelAllWindow has registered the presenter, AskYesNoCancelAll can
 * reach ShowQuestion through ShowCachedQuestion. The form comes from a cache and is used again, so
 * ShowQuestion sets the state that depends on the question anew. The buttons and reject end in
 * Answer, which stores the result before closing the window.
 */
#include "fYesNoCancelAll.h"

#include "sxstrings.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TfYesNoCancelAll::TfYesNoCancelAll()
    : LblText(new QLabel(this)), CbAll(new QCheckBox(QStringLiteral("&All"), this)),
      BtnYes(new QPushButton(QStringLiteral("&Yes"), this)),
      BtnNo(new QPushButton(QStringLiteral("&No"), this)),
      BtnCancel(new QPushButton(QStringLiteral("&Cancel"), this))
{
    setWindowTitle(QStringLiteral("Serix Utilities"));
    LblText->setWordWrap(true);
    LblText->setAlignment(Qt::AlignCenter);
    LblText->setTextFormat(Qt::PlainText);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CbAll);
    buttons->addStretch();
    buttons->addWidget(BtnYes);
    buttons->addWidget(BtnNo);
    buttons->addWidget(BtnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LblText);
    layout->addLayout(buttons);
    // Ties the window to the layout's size hint, so it grows with a long question and the user
    // can't resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumWidth(360);
    LblText->setMinimumWidth(340);
    connect(BtnYes, &QPushButton::clicked, this, [this] { Answer(ycaYes); });
    connect(BtnNo, &QPushButton::clicked, this, [this] { Answer(ycaNo); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { Answer(ycaCancel); });
    connect(CbAll, &QCheckBox::toggled, this, [this] { UpdateCancel(); });
}

int TfYesNoCancelAll::Ask(const QString& text, int defaultAnswer, const QString& key, const QString& caption,
                          bool allowCancelWithAll, bool allowCancel)
{
    return AskYesNoCancelAll(text, defaultAnswer, key, caption, allowCancelWithAll, allowCancel);
}

void TfYesNoCancelAll::UpdateCancel()
{
    // Ticking "&All" takes Cancel away unless the question allows cancelling everything.
    BtnCancel->setEnabled(FAllowCancel && (!CbAll->isChecked() || FAllowCancelWithAll));
}

void TfYesNoCancelAll::Answer(int raw)
{
    // The sum gives the matching answer to all only while ycaYes is 0 and the to-all values keep
    // the order of the single ones.
    FRawAnswer = CbAll->isChecked() ? raw + ycaYesToAll : raw;
    done(mrOK);
}

// Esc and the close button answer Cancel where Cancel is offered, and No otherwise.
void TfYesNoCancelAll::reject()
{
    Answer(BtnCancel->isEnabled() ? ycaCancel : ycaNo);
}

int TfYesNoCancelAll::ShowQuestion(const TYesNoCancelAllQuestion& question)
{
    FAllowCancel = question.AllowCancel;
    FAllowCancelWithAll = question.AllowCancelWithAll;
    CbAll->setEnabled(question.AllEnabled);
    // A default from the to-all range ticks the box in advance, but not where the box is disabled.
    CbAll->setChecked(question.AllEnabled && question.DefaultAnswer >= ycaYesToAll &&
                      question.DefaultAnswer <= ycaCancelToAll);
    // Needed even though the box's toggled signal calls it too: that signal stays silent when the
    // tick does not change, while the two flags may have. The default button below also depends on
    // the result.
    UpdateCancel();
    setWindowTitle(question.Caption.isEmpty() ? QStringLiteral("Serix Utilities") : question.Caption);
    LblText->setText(ShownText(question.Text));
    QPushButton* def = BtnYes;
    switch (CollapseAllChoice(question.DefaultAnswer)) {
    case ycaNo:
        def = BtnNo;
        break;
    case ycaCancel:
        def = BtnCancel->isEnabled() ? BtnCancel : BtnNo;
        break;
    default:
        break;
    }
    // Clears the mark on the other buttons as well, since the cached form still carries the
    // default of the previous question.
    for (QPushButton* b : {BtnYes, BtnNo, BtnCancel}) {
        b->setDefault(b == def);
        b->setAutoDefault(b == def);
    }
    // The window is not shown yet, so the focus request waits for the event loop that exec starts.
    QTimer::singleShot(0, def, [def] { def->setFocus(Qt::OtherFocusReason); });
    // Replaces the previous question's answer, so a window that closes without passing through
    // Answer counts as cancelled.
    FRawAnswer = ycaCancel;
    exec();
    return FRawAnswer;
}

namespace
{
int ShowCachedQuestion(const TYesNoCancelAllQuestion& question)
{
    TfYesNoCancelAll* form = TVornForm::GetCachedInstance<TfYesNoCancelAll>();
    int raw = ycaCancel;
    try {
        raw = form->ShowQuestion(question);
    } catch (...) {
        // The form goes back to the cache on failure too; the exception then continues to the
        // caller.
        form->HideAndRelease();
        throw;
    }
    form->HideAndRelease();
    return raw;
}
} // namespace

void InstallYesNoCancelAllWindow()
{
    SetYesNoCancelAllPresenter(ShowCachedQuestion);
}
