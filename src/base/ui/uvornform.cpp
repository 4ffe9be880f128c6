/*
 * Gives a dialog its help page and its busy state. The help address drives one action, and that
 * action drives the Help buttons, so SetHelpUrl alone shows or hides them together.
 */
#include "uvornform.h"

#include "sxurl.h"

#include <QApplication>
#include <QPushButton>
#include <QStyle>

TVornForm::TVornForm(QWidget* parent)
    : TCachedForm(parent), actnHelp(new QAction(QStringLiteral("Help"), this))
{
    setWindowIcon(QApplication::windowIcon());
    actnHelp->setObjectName(QStringLiteral("actnHelp"));
    actnHelp->setShortcut(QKeySequence(Qt::Key_F1));
    actnHelp->setShortcutContext(Qt::WindowShortcut);
    actnHelp->setIcon(style()->standardIcon(QStyle::SP_DialogHelpButton));
    addAction(actnHelp);
    connect(actnHelp, &QAction::triggered, this, [this] { HelpClick(); });
    // No address is set yet, so the action starts hidden and disabled.
    actnHelpUpdate();
}

void CentreOnOwner(QWidget& window, const QWidget* owner)
{
    if (!owner)
        return;
    // The window's move positions its frame, so the centring uses frame rectangles, title bars
    // included.
    QRect frame = window.frameGeometry();
    frame.moveCenter(owner->window()->frameGeometry().center());
    window.move(frame.topLeft());
}

QPushButton* TVornForm::CreateHelpButton(QWidget* parent)
{
    auto* button = new QPushButton(QStringLiteral("Help"), parent);
    connect(button, &QPushButton::clicked, actnHelp, &QAction::trigger);
    // The button is the context of this connection, so the connection ends when the button is
    // destroyed.
    connect(actnHelp, &QAction::changed, button,
            [this, button] { button->setVisible(actnHelp->isVisible()); });
    button->setVisible(actnHelp->isVisible());
    return button;
}

void TVornForm::HideAndRelease()
{
    hide();
    ReleaseCachedForm(this);
}

void TVornForm::SetHelpUrl(const QString& url)
{
    FHelpUrl = url;
    actnHelpUpdate();
}

void TVornForm::HelpClick()
{
    if (!FHelpUrl.isEmpty())
        OpenWebUrl(FHelpUrl);
}

void TVornForm::actnHelpUpdate()
{
    actnHelp->setVisible(!FHelpUrl.isEmpty());
    actnHelp->setEnabled(!FHelpUrl.isEmpty());
}

void BeginBusyBracket(QWidget& window, bool& busy)
{
    window.setEnabled(false);
    // Qt keeps override cursors on a stack. Pushing only on the first begin means begin, begin,
    // end pushes one cursor and pops one.
    if (!busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::changeOverrideCursor(Qt::WaitCursor);
    busy = true;
}

void EndBusyBracket(QWidget& window, bool& busy)
{
    // Without this test, an end without a begin would pop a cursor that other code had set.
    if (busy)
        QApplication::restoreOverrideCursor();
    busy = false;
    window.setEnabled(true);
}

void TVornForm::BeginBusy()
{
    BeginBusyBracket(*this, FBusy);
}

void TVornForm::EndBusy()
{
    EndBusyBracket(*this, FBusy);
}
