#pragma once
// A panel that draws nothing itself: painting raises OnPaint.

#include <QFrame>
#include <QPainter>

#include <functional>

class TVornPanel : public QFrame
{
    Q_OBJECT
public:
    explicit TVornPanel(QWidget* parent = nullptr);

    bool GetFocusOnClick() const { return FFocusOnClick; }
    void SetFocusOnClick(bool value) { FFocusOnClick = value; }
    // The painter of the paint in progress; none outside OnPaint.
    QPainter* GetCanvas() const { return FCanvas; }

    std::function<void(TVornPanel* sender)> OnPaint;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool FFocusOnClick = false;
    QPainter* FCanvas = nullptr;
};
