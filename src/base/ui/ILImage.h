#pragma once
// A control that shows one picture of an image list.

#include <QColor>
#include <QPixmap>
#include <QSize>
#include <QWidget>

#include <vector>

// Pictures of one size.
struct TImageList {
    QSize size;
    std::vector<QPixmap> images;
};

class TILImage : public QWidget
{
    Q_OBJECT
public:
    explicit TILImage(QWidget* parent = nullptr);

    QColor GetBGColor() const { return FBGColor; }
    void SetBGColor(const QColor& value);
    const TImageList* GetImageList() const { return FImageList; }
    // Sizes the control to the list's pictures.
    void SetImageList(const TImageList* list);
    int GetILIndex() const { return FILIndex; }
    void SetILIndex(int value);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor FBGColor;
    const TImageList* FImageList = nullptr;
    int FILIndex = -1;
};
