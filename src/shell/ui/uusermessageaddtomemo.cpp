/*
 * Appends the parts of a message to a memo as prefixed lines, then gives the memo the focus with
 * its cursor at the end.
 */
#include "uusermessageaddtomemo.h"

#include "sxstrings.h"

#include <QPlainTextEdit>
#include <QTextCursor>

TProcessMessageInMemo::TProcessMessageInMemo(QPlainTextEdit* memo, QString prefix)
    : FMemo(memo), FPrefix(std::move(prefix))
{
}

void TProcessMessageInMemo::ProcessMessage(const QString& title, const QString& text, const QString& link)
{
    for (const QString* part : {&title, &text, &link})
        if (!part->isEmpty())
            FMemo->appendPlainText(ShownText(FPrefix + *part));
    FMemo->setFocus(Qt::OtherFocusReason);
    QTextCursor cursor = FMemo->textCursor();
    cursor.movePosition(QTextCursor::End);
    FMemo->setTextCursor(cursor);
    FMemo->ensureCursorVisible();
    // Paints at once, without waiting for the event loop, so the lines appear during a long
    // operation.
    FMemo->repaint();
}
