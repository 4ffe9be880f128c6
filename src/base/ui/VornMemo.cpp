/*
 * Lets a text editor turn the keyboard focus and mouse presses away, and later gives back the
 * focus policy and cursor it had. SetAllowFocus sets the flag that both mouse handlers test first.
 */
#include "VornMemo.h"

#include <QMouseEvent>

TVornMemo::TVornMemo(QWidget* parent) : QPlainTextEdit(parent) {}

void TVornMemo::SetAllowFocus(bool value)
{
    // Also protects the saved state: a second false would save NoFocus and the arrow as what to
    // restore.
    if (value == FAllowFocus)
        return;
    FAllowFocus = value;
    if (!value) {
        FSavedCursor = viewport()->cursor();
        FSavedPolicy = focusPolicy();
        setFocusPolicy(Qt::NoFocus);
        viewport()->setCursor(Qt::ArrowCursor);
        // Changing the policy does not take the focus from a widget that already has it.
        if (hasFocus())
            clearFocus();
    } else {
        setFocusPolicy(FSavedPolicy);
        viewport()->setCursor(FSavedCursor);
    }
}

void TVornMemo::mousePressEvent(QMouseEvent* event)
{
    if (!FAllowFocus) {
        // Accepted, so that the press is not passed on to the parent widget.
        event->accept();
        return;
    }
    QPlainTextEdit::mousePressEvent(event);
}

void TVornMemo::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!FAllowFocus) {
        event->accept();
        return;
    }
    QPlainTextEdit::mouseDoubleClickEvent(event);
}
