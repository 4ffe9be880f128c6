#pragma once
// A control that shows one picture of an image list.

#include <QColor>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QWidget>

#include <vector>

// Pictures of one size.
struct TImageList {
    QSize size;
    std::vector<QPixmap> images;
};

// A picture the program draws for itself: a white sign on a rounded tile of the colour, size pixels
// square.
QPixmap GlyphTile(int size, const QColor& colour, const QString& glyph);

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
