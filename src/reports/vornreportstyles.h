#pragma once
// Report styles: numbered drawer styles (font, alignment, line spacing, brush, pen, spacings around
// cells, indentations, a default cell size and table-cell flags). Lengths are tenths of a millimetre.

#include "sxcanvas.h"
#include "vornlists.h"

#include <QBrush>
#include <QPen>

// The size types of cells (values of a width or height type).
enum TVornReportMeasurementType : quint8 {
    cmtPixels = 0,
    cmtTenthsOfMillimetre = 1,
    cmtPercentOfPageWidth = 2,
    cmtPercentOfRemainingWidth = 3,
    cmtPercentOfColumnShare = 4,
    cmtPercentOfRoomRightOfTable = 5,
    cmtStyle = 6,
    cmtPercentOfRowShortfall = 7,
};

enum TVornReportAlignment : quint8 { raLeft = 0, raRight = 1, raCentre = 2, raJustified = 3 };

class TVornReportTextStyle
{
public:
    TFont Font;
    qint32 LineSpacing = 1;
    quint8 Alignment = raLeft;
};

struct TVornReportSpacings {
    qint32 Left = 0;
    qint32 Right = 0;
    qint32 Top = 0;
    qint32 Bottom = 0;
    bool KeepLeftAtEdge = false;
    bool KeepTopAtEdge = false;
    bool OverflowAcross = false;
    bool OverflowDown = false;
};

struct TVornReportIndentations {
    qint32 Left = 0;
    qint32 Top = 0;
    bool ApplyWhenDown = false;
    bool ApplyWhenRight = false;

    void Clear() { *this = TVornReportIndentations(); }
};

struct TVornReportSizes {
    qint32 WidthValue = 0;
    qint32 HeightValue = 0;
    quint8 WidthType = cmtPixels;
    quint8 HeightType = cmtPixels;
};

class TVornReportDrawerStyle : public TVornObject
{
    SX_VORN_CLASS(TVornReportDrawerStyle)
public:
    TVornReportDrawerStyle();
    // Copies every part.
    TVornReportDrawerStyle(const TVornReportDrawerStyle& source) = default;
    TVornReportDrawerStyle& operator=(const TVornReportDrawerStyle& source) = default;
    void Assign(const TVornReportDrawerStyle& source) { *this = source; }

    TVornReportTextStyle TextStyle;
    QBrush Brush;
    QPen Pen;
    TVornReportSpacings Spacings;
    TVornReportIndentations Indentations;
    TVornReportSizes Sizes;
    quint8 CellFlags = 0;
};

// The drawer styles of a style, indexed from 0; an index outside raises the list's index error.
class TVornReportDrawerStyleList : public TVerySimpleList
{
    SX_VORN_CLASS(TVornReportDrawerStyleList)
public:
    TVornReportDrawerStyle* GetItem(int index) const;
};

class TVornReportStyle
{
public:
    TVornReportStyle();
    virtual ~TVornReportStyle();
    TVornReportStyle(const TVornReportStyle&) = delete;
    TVornReportStyle& operator=(const TVornReportStyle&) = delete;

    virtual int GetStyleCount() const { return 0; }
    // Empties the list and builds the styles for a device of that vertical resolution.
    virtual void Setup(int dpi);

    TVornReportDrawerStyle* GetDrawerStyle(int number) const { return FStyles.GetItem(number); }
    int GetCount() const { return FStyles.GetCount(); }
    void AddStyles(int count);
    void SetStyleFont(int number, int dpi, const QString& name, int size, TFontStyles style, int lineSpacing,
                      quint8 alignment, TColor colour);
    void SetStylePen(int number, TColor colour, int width, Qt::PenStyle style);
    // A null bitmap leaves the brush without one.
    void SetStyleBrush(int number, const QImage* bitmap, TColor colour, Qt::BrushStyle style);
    void SetStyleSpacings(int number, qint32 top, qint32 bottom, qint32 left, qint32 right,
                          bool keepLeftAtEdge, bool keepTopAtEdge, bool overflowAcross, bool overflowDown);
    void SetStyleIndentations(int number, qint32 left, qint32 top, bool applyWhenDown, bool applyWhenRight);
    // Neither type may be cmtStyle (EBadMeasurementType; nothing is stored).
    void SetStyleSizes(int number, qint32 widthValue, quint8 widthType, qint32 heightValue,
                       quint8 heightType);
    void SetStyleCellFlags(int number, quint8 flags);

protected:
    TVornReportDrawerStyleList FStyles;
};

// The engine's table of 28 styles.
class TVornReportStyleDefault : public TVornReportStyle
{
public:
    int GetStyleCount() const override { return TVornReportStyle::GetStyleCount() + 28; }
    void Setup(int dpi) override;
};

// The drawer's working copy of the current style and the indentations in force.
class TVornReportDrawerState : public TVornObject
{
    SX_VORN_CLASS(TVornReportDrawerState)
public:
    TVornReportDrawerStyle Style;
    TVornReportIndentations CurrentIndentations;

    void Assign(const TVornReportDrawerState& source);
    void AssignStyle(const TVornReportDrawerState& source) { Style = source.Style; }
    void AssignIndentations(const TVornReportDrawerState& source)
    {
        CurrentIndentations = source.CurrentIndentations;
    }
    void ClearIndentations() { CurrentIndentations.Clear(); }

    // A cell placed below the previous one: when the style's indentations apply then and its left one
    // differs from the one in force, the pixels to move right (negative: left) at that many pixels per
    // centimetre; the style's left indentation is in force from then on. Otherwise 0.
    int IndentWhenPlacedDown(double pixelsPerCmX);
    // The same for a cell placed right of the previous one, with the top indentation, downwards.
    int IndentWhenPlacedRight(double pixelsPerCmY);
};

// Tenths of a millimetre in pixels at that many pixels per centimetre: value x 0.01 x pixels per
// centimetre, rounded.
int TenthsOfMillimetreToPixels(qint32 value, double pixelsPerCm);

// Grey of the default styles: red, green and blue 150.
inline constexpr TColor clReportGrey = RGBToColor(150, 150, 150);
