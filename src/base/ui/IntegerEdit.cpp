/*
 * Filters typed keys down to digits, plus a point in float mode, and converts between the text and
 * a number. The text is the only store of the value: getters parse it each time and setters format
 * into it. With focus refused, mouse presses go to the callbacks instead of the line edit.
 */
#include "IntegerEdit.h"

#include "sxformat.h"
#include "sxstrings.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include <cmath>

TNumericEdit::TNumericEdit(QWidget* parent) : QLineEdit(parent) {}

bool TNumericEdit::AcceptsCharacter(QChar c, TNumericEditType mode)
{
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        return true;
    if (c == QChar(8))
        return true;
    return mode == neetFloat && c == QLatin1Char('.');
}

void TNumericEdit::keyPressEvent(QKeyEvent* event)
{
    const QString text = event->text();
    const bool isCharacter = !text.isEmpty() && (text[0].isPrint() || text[0] == QChar(8));
    // Arrow keys carry no printable text and Ctrl or Alt combinations are let through, so
    // shortcuts such as Ctrl+V still work; pasted text is not filtered here.
    if (isCharacter && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
        !AcceptsCharacter(text[0], FMode)) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

int TNumericEdit::GetIntegerValue() const
{
    qint32 value = 0;
    return TryStrToInt(Trim(text()), value) ? value : 0;
}

void TNumericEdit::SetIntegerValue(int value)
{
    // Unreadable text also reads as 0, so 0 is always written; any other value equal to the
    // current one leaves the text as typed.
    if (value != GetIntegerValue() || value == 0)
        setText(Format(FIntegerFormat, {value}));
}

float TNumericEdit::GetFloatValue() const
{
    long double value = 0;
    return TryStrToFloat(Trim(text()), value) ? float(value) : 0.0f;
}

void TNumericEdit::SetFloatValue(float value)
{
    if (value != GetFloatValue() || value == 0)
        setText(Format(FFloatFormat, {value}));
}

float TNumericEdit::GetValue() const
{
    return FMode == neetFloat ? GetFloatValue() : float(GetIntegerValue());
}

void TNumericEdit::SetValue(float value)
{
    if (FMode == neetFloat)
        SetFloatValue(value);
    else
        SetIntegerValue(int(std::trunc(value)));
}

void TNumericEdit::SetAllowFocus(bool value)
{
    // Needed because a second false would save the arrow cursor and Qt::NoFocus over the values to
    // restore.
    if (value == FAllowFocus)
        return;
    FAllowFocus = value;
    if (!value) {
        FSavedCursor = cursor();
        FSavedPolicy = focusPolicy();
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::ArrowCursor);
        // Changing the policy does not take away focus the edit already has.
        if (hasFocus())
            clearFocus();
    } else {
        setFocusPolicy(FSavedPolicy);
        setCursor(FSavedCursor);
    }
}

void TNumericEdit::mousePressEvent(QMouseEvent* event)
{
    if (FAllowFocus) {
        QLineEdit::mousePressEvent(event);
        return;
    }
    event->accept();
    if (OnMouseDown)
        OnMouseDown(this, event->button(), event->position().toPoint());
    if (OnClick)
        OnClick(this);
}

void TNumericEdit::mouseReleaseEvent(QMouseEvent* event)
{
    if (FAllowFocus)
        QLineEdit::mouseReleaseEvent(event);
    else
        event->accept();
}

void TNumericEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (FAllowFocus)
        QLineEdit::mouseDoubleClickEvent(event);
    else
        event->accept();
}
