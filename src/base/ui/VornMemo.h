#pragma once
// A memo that can refuse the keyboard focus.

#include <QCursor>
#include <QPlainTextEdit>

class TVornMemo : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit TVornMemo(QWidget* parent = nullptr);

    bool GetAllowFocus() const { return FAllowFocus; }
    // Without focus the memo is no tab stop, shows the arrow and ignores mouse clicks.
    void SetAllowFocus(bool value);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool FAllowFocus = true;
    QCursor FSavedCursor;
    Qt::FocusPolicy FSavedPolicy = Qt::StrongFocus;
};
