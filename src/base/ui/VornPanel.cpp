/*
 * Each paint lends a stack painter to the OnPaint handler through FCanvas; without a handler no
 * painter is opened.
 */
#include "VornPanel.h"

#include <QMouseEvent>

TVornPanel::TVornPanel(QWidget* parent) : QFrame(parent) {}

void TVornPanel::paintEvent(QPaintEvent*)
{
    if (!OnPaint)
        return;
    QPainter painter(this);
    FCanvas = &painter;
    OnPaint(this);
    FCanvas = nullptr;
}

void TVornPanel::mousePressEvent(QMouseEvent* event)
{
    QFrame::mousePressEvent(event);
    if (FFocusOnClick)
        setFocus(Qt::MouseFocusReason);
}
