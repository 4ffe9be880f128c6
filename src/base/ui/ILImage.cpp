#include "ILImage.h"

#include <QPainter>

TILImage::TILImage(QWidget* parent) : QWidget(parent), FBGColor(palette().color(QPalette::Button)) {}

void TILImage::SetBGColor(const QColor& value)
{
    if (value == FBGColor)
        return;
    FBGColor = value;
    update();
}

void TILImage::SetImageList(const TImageList* list)
{
    if (list == FImageList)
        return;
    FImageList = list;
    if (list)
        resize(list->size);
    update();
}

void TILImage::SetILIndex(int value)
{
    if (value == FILIndex)
        return;
    FILIndex = value;
    update();
}

void TILImage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), FBGColor);
    if (FImageList && FILIndex >= 0 && FILIndex < int(FImageList->images.size()))
        painter.drawPixmap(0, 0, FImageList->images[size_t(FILIndex)]);
}
