/*
 * Builds and serves the numbered styles that a report draws with, and turns style lengths into
 * device pixels. Setup clears the list; the default table then appends its rows with AddStyles and
 * fills them through the SetStyle methods, which look the style up by number first, so a number
 * outside the list raises the index error before anything changes. The drawer state holds a copy
 * of one style together with the indentations in force, and its two indent methods return only the
 * step from the old indentation to the new one.
 */
#include "vornreportstyles.h"

#include "vornreportengine.h"

#include <cmath>

TVornReportDrawerStyle::TVornReportDrawerStyle()
    : Brush(Qt::white, Qt::SolidPattern), Pen(Qt::black, 1, Qt::SolidLine)
{
}

TVornReportDrawerStyle* TVornReportDrawerStyleList::GetItem(int index) const
{
    return static_cast<TVornReportDrawerStyle*>(TVerySimpleList::GetItem(index));
}

TVornReportStyle::TVornReportStyle() = default;
TVornReportStyle::~TVornReportStyle() = default;

// A derived class calls this first and appends its own styles afterwards, so running Setup again
// replaces the list instead of doubling it. The resolution is not used here.
void TVornReportStyle::Setup(int /*dpi*/)
{
    FStyles.Clear();
}

void TVornReportStyle::AddStyles(int count)
{
    for (int i = 0; i < count; ++i)
        FStyles.Add(std::make_unique<TVornReportDrawerStyle>());
}

void TVornReportStyle::SetStyleFont(int number, int dpi, const QString& name, int size, TFontStyles style,
                                    int lineSpacing, quint8 alignment, TColor colour)
{
    TVornReportTextStyle& text = GetDrawerStyle(number)->TextStyle;
    text.Font = MakeFont(name, size, dpi, style, colour);
    text.LineSpacing = lineSpacing;
    text.Alignment = alignment;
}

void TVornReportStyle::SetStylePen(int number, TColor colour, int width, Qt::PenStyle style)
{
    QPen& pen = GetDrawerStyle(number)->Pen;
    pen.setColor(ColorToQColor(colour));
    pen.setWidth(width);
    pen.setStyle(style);
}

// Builds a new brush, so a texture from an earlier call does not linger. Setting a texture image
// switches a QBrush to the texture pattern, so the style passed here shows only when there is no
// bitmap.
void TVornReportStyle::SetStyleBrush(int number, const QImage* bitmap, TColor colour, Qt::BrushStyle style)
{
    QBrush& brush = GetDrawerStyle(number)->Brush;
    brush = QBrush(ColorToQColor(colour), style);
    if (bitmap && !bitmap->isNull())
        brush.setTextureImage(*bitmap);
}

void TVornReportStyle::SetStyleSpacings(int number, qint32 top, qint32 bottom, qint32 left, qint32 right,
                                        bool keepLeftAtEdge, bool keepTopAtEdge, bool overflowAcross,
                                        bool overflowDown)
{
    // The parameters run top, bottom, left, right, but TVornReportSpacings is filled by position
    // and begins with left and right, so the values are reordered here.
    GetDrawerStyle(number)->Spacings = {left,          right,          top,         bottom, keepLeftAtEdge,
                                        keepTopAtEdge, overflowAcross, overflowDown};
}

void TVornReportStyle::SetStyleIndentations(int number, qint32 left, qint32 top, bool applyWhenDown,
                                            bool applyWhenRight)
{
    TVornReportIndentations& i = GetDrawerStyle(number)->Indentations;
    i.Left = left;
    i.Top = top;
    i.ApplyWhenDown = applyWhenDown;
    i.ApplyWhenRight = applyWhenRight;
}

void TVornReportStyle::SetStyleSizes(int number, qint32 widthValue, quint8 widthType, qint32 heightValue,
                                     quint8 heightType)
{
    TVornReportSizes& sizes = GetDrawerStyle(number)->Sizes;
    // cmtStyle sends a cell to its style for the size, so a style holding it would refer to
    // itself.
    if (widthType == cmtStyle || heightType == cmtStyle)
        throw EBadMeasurementType(QStringLiteral("Cannot set size types of cmtStyle for the Style's size"));
    sizes.WidthValue = widthValue;
    sizes.WidthType = widthType;
    sizes.HeightValue = heightValue;
    sizes.HeightType = heightType;
}

void TVornReportStyle::SetStyleCellFlags(int number, quint8 flags)
{
    GetDrawerStyle(number)->CellFlags = flags;
}

namespace
{
enum TBrushKind { bkClear, bkSolidBlack, bkSolidGrey };

// One row of DefaultStyles, filled by position, so the field order must match the table's columns.
// Spacings, indentation and cell size are tenths of a millimetre.
struct TDefaultStyle {
    int size;
    TFontStyles style;
    quint8 alignment;
    qint32 top, bottom, left, right;
    bool keepTopAtEdge;
    qint32 indentation;
    bool applyWhenDown;
    TBrushKind brush;
    TColor pen;
    qint32 cellSize;
};

constexpr TColor Grey = clReportGrey;

// The row index is the style number as long as the base class adds no styles. The third row, for
// example, is style 2: size 14 bold, 40 (4 mm) above it and a left indentation of 120 (12 mm). The
// count 28 also stands in Setup and GetStyleCount and must change with the table.
const TDefaultStyle DefaultStyles[28] = {
    {10, 0, raJustified, 20, 0, 20, 0, false, 0, false, bkClear, clBlack, 10},
    {16, fsBold, raLeft, 50, 0, 0, 0, false, 0, true, bkClear, clBlack, 20},
    {14, fsBold, raLeft, 40, 0, 0, 0, false, 120, true, bkClear, clBlack, 17},
    {13, fsBold, raLeft, 35, 0, 0, 0, false, 220, true, bkClear, clBlack, 15},
    {12, fsBold, raLeft, 30, 0, 0, 0, false, 300, true, bkClear, clBlack, 13},
    {11, fsBold, raLeft, 25, 0, 0, 0, false, 360, true, bkClear, clBlack, 12},
    {10, fsBold, raLeft, 22, 0, 0, 0, false, 410, true, bkClear, clBlack, 11},
    {10, fsBold, raLeft, 20, 0, 0, 0, false, 0, false, bkClear, clBlack, 10},
    {10, fsItalic, raLeft, 20, 0, 0, 0, false, 0, false, bkClear, clBlack, 10},
    {8, 0, raLeft, 20, 0, 0, 0, false, 0, false, bkClear, clBlack, 10},
    {10, 0, raLeft, 10, 30, 0, 0, false, 0, false, bkSolidBlack, clBlack, 10},
    {10, 0, raLeft, 10, 40, 0, 0, false, 0, false, bkSolidBlack, clBlack, 10},
    {10, 0, raLeft, 10, 35, 0, 0, false, 0, false, bkSolidBlack, clBlack, 10},
    {10, 0, raLeft, 10, 30, 0, 0, false, 0, false, bkSolidBlack, clBlack, 10},
    {10, 0, raLeft, 10, 25, 0, 0, false, 0, false, bkSolidBlack, clBlack, 10},
    {10, 0, raLeft, 10, 22, 0, 0, false, 0, false, bkSolidBlack, clBlack, 10},
    {10, 0, raLeft, 20, 0, 20, 0, false, 0, false, bkClear, clBlack, 10},
    {10, 0, raLeft, 1, 1, 20, 20, false, 0, false, bkClear, clBlack, 10},
    {12, fsBold, raLeft, 1, 1, 20, 20, false, 0, false, bkClear, clBlack, 20},
    {11, fsBold, raLeft, 1, 1, 20, 20, false, 0, false, bkClear, clBlack, 17},
    {10, fsBold, raLeft, 1, 1, 20, 20, false, 0, false, bkSolidGrey, Grey, 15},
    {10, 0, raLeft, 0, 0, 0, 0, false, 0, false, bkSolidGrey, Grey, 10},
    {10, 0, raLeft, 0, 0, 0, 0, false, 0, false, bkSolidGrey, Grey, 3},
    {10, 0, raLeft, 0, 0, 0, 0, false, 0, false, bkSolidGrey, Grey, 1},
    {8, 0, raLeft, 0, 20, 0, 0, false, 0, false, bkClear, clBlack, 10},
    {8, 0, raLeft, 20, 0, 0, 0, true, 0, false, bkClear, clBlack, 20},
    {10, 0, raLeft, 0, 20, 0, 0, false, 0, false, bkSolidBlack, clBlack, 10},
    {10, 0, raLeft, 20, 0, 0, 0, true, 0, false, bkSolidBlack, clBlack, 20},
};
} // namespace

void TVornReportStyleDefault::Setup(int dpi)
{
    TVornReportStyle::Setup(dpi);
    const int first = GetCount();
    AddStyles(28);
    for (int i = 0; i < 28; ++i) {
        const TDefaultStyle& d = DefaultStyles[i];
        const int n = first + i;
        SetStyleFont(n, dpi, QStringLiteral("Arial"), d.size, d.style, 1, d.alignment, clBlack);
        SetStylePen(n, d.pen, 1, Qt::SolidLine);
        switch (d.brush) {
        case bkClear:
            // Qt::NoBrush is what makes the table drawing skip its fills; the white passed with it
            // is not painted.
            SetStyleBrush(n, nullptr, clWhite, Qt::NoBrush);
            break;
        case bkSolidBlack:
            SetStyleBrush(n, nullptr, clBlack, Qt::SolidPattern);
            break;
        case bkSolidGrey:
            SetStyleBrush(n, nullptr, Grey, Qt::SolidPattern);
            break;
        }
        SetStyleSpacings(n, d.top, d.bottom, d.left, d.right, false, d.keepTopAtEdge, false, false);
        SetStyleIndentations(n, d.indentation, 0, d.applyWhenDown, false);
        SetStyleSizes(n, d.cellSize, cmtTenthsOfMillimetre, d.cellSize, cmtTenthsOfMillimetre);
        SetStyleCellFlags(n, 0);
    }
}

void TVornReportDrawerState::Assign(const TVornReportDrawerState& source)
{
    Style = source.Style;
    CurrentIndentations = source.CurrentIndentations;
}

// There are 100 tenths of a millimetre in a centimetre, hence 0.01. In the default rounding mode a
// tie goes to the even pixel: 25 at 50 pixels per centimetre is 12.5 and gives 12.
int TenthsOfMillimetreToPixels(qint32 value, double pixelsPerCm)
{
    return static_cast<int>(std::nearbyint(value * 0.01 * pixelsPerCm));
}

int TVornReportDrawerState::IndentWhenPlacedDown(double pixelsPerCmX)
{
    const TVornReportIndentations& wanted = Style.Indentations;
    if (!wanted.ApplyWhenDown || wanted.Left == CurrentIndentations.Left)
        return 0;
    // From 120 in force to 220 wanted at 40 pixels per centimetre the step is 100 tenths, so 40
    // pixels; going back to 0 afterwards gives -88. The new value is stored even when the step
    // rounds to 0.
    const int dx = TenthsOfMillimetreToPixels(wanted.Left - CurrentIndentations.Left, pixelsPerCmX);
    CurrentIndentations.Left = wanted.Left;
    return dx;
}

int TVornReportDrawerState::IndentWhenPlacedRight(double pixelsPerCmY)
{
    const TVornReportIndentations& wanted = Style.Indentations;
    // The default styles leave ApplyWhenRight false, so with them this returns 0.
    if (!wanted.ApplyWhenRight || wanted.Top == CurrentIndentations.Top)
        return 0;
    const int dy = TenthsOfMillimetreToPixels(wanted.Top - CurrentIndentations.Top, pixelsPerCmY);
    CurrentIndentations.Top = wanted.Top;
    return dy;
}
