/*
 * Draws glyph tiles and shows one picture of an image list on a plain background. The setters ask
 * for a repaint only when a value changed; paintEvent then reads the colour, list and index
 * together.
 */
#include "ILImage.h"

#include <QPainter>

QPixmap GlyphTile(int size, const QColor& colour, const QString& glyph)
{
    QPixmap pixmap(size, size);
    // A new QPixmap holds undefined pixels, so the corners outside the tile must be cleared.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(colour.darker(130));
    painter.setBrush(colour);
    // For size 64 the inset is 3, the tile 58 wide, the corner radius 12 and the font 40 pixels.
    const qreal inset = size * 3 / 64.0;
    painter.drawRoundedRect(QRectF(inset, inset, size - 2 * inset, size - 2 * inset), size * 3 / 16.0,
                            size * 3 / 16.0);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(size * 5 / 8);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, glyph);
    return pixmap;
}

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
    // Only the pointer is kept, so the list must outlive its use here.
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
