#pragma once
// An edit box for a whole or decimal number without sign, that can refuse the keyboard focus.

#include <QCursor>
#include <QLineEdit>

#include <functional>

enum TNumericEditType { neetInteger, neetFloat };

class TNumericEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TNumericEdit(QWidget* parent = nullptr);

    TNumericEditType GetMode() const { return FMode; }
    void SetMode(TNumericEditType value) { FMode = value; }

    // 0 when the trimmed text is not a number.
    int GetIntegerValue() const;
    void SetIntegerValue(int value);
    float GetFloatValue() const;
    void SetFloatValue(float value);
    float GetValue() const;
    // In integer mode the value is truncated toward zero.
    void SetValue(float value);

    bool GetAllowFocus() const { return FAllowFocus; }
    void SetAllowFocus(bool value);
    QString GetIntegerFormat() const { return FIntegerFormat; }
    void SetIntegerFormat(const QString& value) { FIntegerFormat = value; }
    QString GetFloatFormat() const { return FFloatFormat; }
    void SetFloatFormat(const QString& value) { FFloatFormat = value; }

    // Raised for a click while the edit refuses the focus.
    std::function<void(TNumericEdit*, Qt::MouseButton, const QPoint&)> OnMouseDown;
    std::function<void(TNumericEdit*)> OnClick;

    // Whether a typed character is accepted in the mode.
    static bool AcceptsCharacter(QChar c, TNumericEditType mode);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    TNumericEditType FMode = neetInteger;
    bool FAllowFocus = true;
    QString FIntegerFormat = QStringLiteral("%d");
    QString FFloatFormat = QStringLiteral("%1.2f");
    QCursor FSavedCursor;
    Qt::FocusPolicy FSavedPolicy = Qt::StrongFocus;
};
