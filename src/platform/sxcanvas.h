#pragma once
// Drawing with the original's canvas rules over QPainter: colours are TColor ($BBGGRR), text is placed by
// the top-left corner of its cell, rectangles and ellipses leave out their right and bottom edges, a line
// leaves out its end pixel, and font heights are signed pixel heights (negative: character height,
// positive: cell height). A canvas either records into a metafile (sxmetafile.h) or draws at once on a
// painter; both go through the same player, so the rules live in one place.

#include "sxcolor.h"

#include <QBrush>
#include <QFont>
#include <QImage>
#include <QPen>
#include <QPolygon>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QPainter;
class TMetafile;
struct TMetafileRecord;
enum class TMetafileOp;

// The raster operations of stretched bitmaps.
enum TRasterOp { SRCCOPY, SRCAND, SRCPAINT, SRCINVERT };

enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = unsigned;

// Whether text and dashed lines fill their background with the brush colour.
enum class TBkMode { bkTransparent, bkOpaque };

class TFont
{
public:
    QString Name = QStringLiteral("Arial");
    // Device pixels; negative = character height, positive = cell height (ascent + descent).
    int Height = -11;
    TFontStyles Style = 0;
    TColor Color = clBlack;
    int PixelsPerInch = 96;
    // Tenths of a degree: 0 or 900 (reading upwards).
    int Escapement = 0;

    // Points at the font's pixels per inch: Height = -round(size * ppi / 72).
    int GetSize() const;
    void SetSize(int points);
    // Keeps the point size: the height is worked out again for the new resolution.
    void SetPixelsPerInch(int ppi);

    bool operator==(const TFont& other) const = default;
};

// A font of the given points at a resolution.
TFont MakeFont(const QString& name, int points, int ppi, TFontStyles style = 0, TColor colour = clBlack);
// The Qt font that draws a TFont: its pixel size from the signed height, kerning off.
QFont ToQFont(const TFont& font);

// How a device measures text. The real one asks the font's metrics; the fake one gives fixed numbers so
// layouts can be checked exactly.
class ITextMeasurer
{
public:
    virtual ~ITextMeasurer() = default;
    // Width = the sum of the advances (no kerning); height = ascent + descent.
    virtual QSize TextExtent(const TFont& font, const QString& text) const = 0;
    virtual int Ascent(const TFont& font) const = 0;
};

class TQtTextMeasurer : public ITextMeasurer
{
public:
    QSize TextExtent(const TFont& font, const QString& text) const override;
    int Ascent(const TFont& font) const override;
};

// For a font whose character height is H pixels (the absolute height): every character advances H / 2,
// the ascent is H and the descent H / 4 (integer divisions, at least 1 each).
class TFakeTextMeasurer : public ITextMeasurer
{
public:
    QSize TextExtent(const TFont& font, const QString& text) const override;
    int Ascent(const TFont& font) const override;
};

// What drawing needs of a device: its resolutions and how it measures text.
struct TReferenceDevice {
    int DpiX = 96;
    int DpiY = 96;
    std::shared_ptr<const ITextMeasurer> Measurer;

    const ITextMeasurer& GetMeasurer() const;
};

// The screen: its logical resolution (96 on the offscreen platform) and real text metrics.
TReferenceDevice ScreenReferenceDevice();
// A device of the given resolution with real text metrics (printers, PDF files).
TReferenceDevice PrinterReferenceDevice(int dpi);
// A device of the given resolution with the fake measurer.
TReferenceDevice TestReferenceDevice(int dpi = 96);

class TCanvas
{
public:
    explicit TCanvas(TReferenceDevice device);
    virtual ~TCanvas();
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    const TReferenceDevice& GetDevice() const { return FDevice; }
    int GetDpiX() const { return FDevice.DpiX; }
    int GetDpiY() const { return FDevice.DpiY; }

    // The pen and brush may be changed in place; drawing takes them as they are then. Pens: solid, dash,
    // dot, dash-dot or none (a pen wider than one pixel draws solid); width 0 draws one pixel. Brushes:
    // solid or none. Selecting a brush sets the background mode: opaque for solid, transparent otherwise.
    QPen& Pen() { return FPen; }
    const QPen& GetPen() const { return FPen; }
    void SetPen(const QPen& pen) { FPen = pen; }
    QBrush& Brush() { return FBrush; }
    const QBrush& GetBrush() const { return FBrush; }
    void SetBrush(const QBrush& brush) { FBrush = brush; }
    TFont& Font() { return FFont; }
    const TFont& GetFont() const { return FFont; }
    void SetFont(const TFont& font) { FFont = font; }
    TBkMode GetBkMode() const;
    void SetBkMode(TBkMode mode);

    QPoint GetPenPos() const { return FPenPos; }
    void MoveTo(int x, int y) { FPenPos = QPoint(x, y); }
    void LineTo(int x, int y);
    void Polyline(const QPolygon& points);
    void Polygon(const QPolygon& points);
    void Rectangle(int x1, int y1, int x2, int y2);
    void Rectangle(const QRect& rect)
    {
        Rectangle(rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1);
    }
    // The brush only.
    void FillRect(const QRect& rect);
    void Ellipse(int x1, int y1, int x2, int y2);
    void TextOut(int x, int y, const QString& text);
    QSize TextExtent(const QString& text) const;
    int TextWidth(const QString& text) const { return TextExtent(text).width(); }
    int TextHeight(const QString& text) const { return TextExtent(text).height(); }

    // Drawing outside the clip rectangle is lost; none clips nothing.
    std::optional<QRect> GetClipRect() const { return FClip; }
    void SetClipRect(const std::optional<QRect>& clip);

    void StretchDraw(const QRect& dest, const QImage& image, TRasterOp rop = SRCCOPY);
    void StretchDrawRect(const QRect& source, const QRect& dest, const QImage& image,
                         TRasterOp rop = SRCCOPY);
    // The metafile's whole area stretched into the rectangle; the canvas keeps a share of it.
    void DrawMetafile(const QRect& dest, std::shared_ptr<const TMetafile> metafile);
    void Draw(int x, int y, std::shared_ptr<const TMetafile> metafile);

    // Runs once, before the first drawing (not before pen, brush, font or clip changes).
    void SetOnFirstDrawing(std::function<void()> handler) { FOnFirstDrawing = std::move(handler); }

protected:
    virtual void Emit(const TMetafileRecord& record) = 0;
    // Forgets what was last emitted, so the next drawing emits the whole state again.
    void ResetEmittedState();

private:
    void BeforeDrawing();
    void EmitState();
    void EmitPoints(TMetafileOp op, const QPolygon& points);
    void EmitRect(TMetafileOp op, const QRect& rect);

    TReferenceDevice FDevice;
    QPen FPen;
    QBrush FBrush;
    TFont FFont;
    std::optional<TBkMode> FExplicitBkMode;
    QPoint FPenPos;
    std::optional<QRect> FClip;
    std::function<void()> FOnFirstDrawing;

    bool FEmitted = false;
    QPen FEmittedPen;
    QBrush FEmittedBrush;
    TFont FEmittedFont;
    TBkMode FEmittedBkMode = TBkMode::bkOpaque;
};

// Draws at once on a painter (a window, a printer page). The painter's own state is left alone between
// drawings only in so far as the canvas sets pen, brush and font before each one.
class TPainterCanvas : public TCanvas
{
public:
    TPainterCanvas(QPainter& painter, TReferenceDevice device);
    ~TPainterCanvas() override;
    QPainter& GetPainter() { return FPainter; }

protected:
    void Emit(const TMetafileRecord& record) override;

private:
    QPainter& FPainter;
    std::unique_ptr<class TMetafilePlayer> FPlayer;
};

// Lowers the canvas font's height until the text is at most the width wide (a first guess in proportion,
// then halving between the last fitting and the last too-wide height). A text that fits already leaves
// the font alone. The height keeps its sign; it never goes below one pixel.
void ShrinkFontToFit(TCanvas& canvas, const QString& text, int width);

// Sets the font's pixel size to the largest at which the text is no wider than the width (never below 1);
// grows as well as shrinks. An empty text leaves the font as it is.
void FitFontPixelSizeToWidth(QFont& font, const QString& text, int width);

// Draws the source part of the image stretched into the destination with the raster operation. Devices
// without raster operations (PDF, SVG, printers) draw AND as black with the coverage 1 - grey / 255,
// which is AND for two-tone and grey pictures on white.
void StretchDrawImage(QPainter& painter, const QRect& source, const QRect& dest, TRasterOp rop,
                      const QImage& image);
