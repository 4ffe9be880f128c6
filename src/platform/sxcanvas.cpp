/*
 * Turns drawing calls into metafile records and fits fonts to widths. A drawing method first goes
 * through BeforeDrawing, which emits the pen, brush, font and background mode that differ from
 * those last emitted, and then passes its own record to the virtual Emit; TPainterCanvas plays
 * that record on its painter. Setters only store values, apart from the clip, which goes out at
 * once when state has been emitted before. Text is measured through the reference device, so
 * layout can be worked out without drawing anything.
 */
#include "sxcanvas.h"

#include "sxmetafile.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <climits>
#include <cmath>

namespace
{
// Multiplies in floating point, so the product cannot overflow, and rounds halves away from zero.
// A zero divisor gives 0.
int MulDivRounded(qint64 a, qint64 b, qint64 c)
{
    if (c == 0)
        return 0;
    return static_cast<int>(
        std::lround(static_cast<double>(a) * static_cast<double>(b) / static_cast<double>(c)));
}
} // namespace

// The sign is turned round: Height -11 at 96 pixels per inch gives 11 * 72 / 96 = 8.25, so 8
// points, while a cell height of +11 gives -8.
int TFont::GetSize() const
{
    return MulDivRounded(-Height, 72, PixelsPerInch);
}

void TFont::SetSize(int points)
{
    // 8 points at 96 pixels per inch is 10.67, stored as -11. Negative points give a positive cell
    // height, which keeps the round trip with GetSize.
    Height = -MulDivRounded(points, PixelsPerInch, 72);
}

void TFont::SetPixelsPerInch(int ppi)
{
    if (ppi == PixelsPerInch || ppi <= 0)
        return;
    // The size must be read before the resolution changes. From 96 to 600, Height -11 becomes 8
    // points and then -67; scaling the pixels directly would give -69.
    const int size = GetSize();
    PixelsPerInch = ppi;
    SetSize(size);
}

TFont MakeFont(const QString& name, int points, int ppi, TFontStyles style, TColor colour)
{
    TFont font;
    font.Name = name;
    // Must precede SetSize, which works out the height from this resolution.
    font.PixelsPerInch = ppi;
    font.SetSize(points);
    font.Style = style;
    font.Color = colour;
    return font;
}

QFont ToQFont(const TFont& font)
{
    QFont result(font.Name);
    result.setKerning(false);
    result.setBold(font.Style & fsBold);
    result.setItalic(font.Style & fsItalic);
    result.setUnderline(font.Style & fsUnderline);
    result.setStrikeOut(font.Style & fsStrikeOut);
    // Qt needs a pixel size above zero, so a height of 0 becomes 1.
    const int height = std::max(1, std::abs(font.Height));
    result.setPixelSize(height);
    if (font.Height > 0) {
        // A cell height: the character height is what is left once the font's own leading is taken off.
        const QFontMetricsF metrics(result);
        const qreal cell = metrics.ascent() + metrics.descent();
        // The metrics were taken at the cell height itself, so the ratio scales it down: with a
        // height of 20 and a measured cell of 25, the pixel size becomes 20 * 20 / 25 = 16.
        if (cell > 0)
            result.setPixelSize(std::max(1, static_cast<int>(std::lround(height * height / cell))));
    }
    return result;
}

QSize TQtTextMeasurer::TextExtent(const TFont& font, const QString& text) const
{
    const QFontMetricsF metrics(ToQFont(font));
    const qreal width = text.isEmpty() ? 0 : metrics.horizontalAdvance(text);
    // Partial pixels round up so the text is not cut, but the 0.01 absorbs floating-point noise:
    // 40.005 stays 40 while 40.2 becomes 41. An empty text is 0 wide and keeps its height.
    return QSize(static_cast<int>(std::ceil(width - 0.01)),
                 static_cast<int>(std::lround(metrics.ascent() + metrics.descent())));
}

int TQtTextMeasurer::Ascent(const TFont& font) const
{
    return static_cast<int>(std::lround(QFontMetricsF(ToQFont(font)).ascent()));
}

namespace
{
// A cell height of 20 gives 16, whose descent of 4 makes up the 20 again; -20 gives 20.
int FakeCharacterHeight(const TFont& font)
{
    const int h = std::max(1, std::abs(font.Height));
    // A positive height is the cell: ascent H plus descent H / 4.
    return font.Height > 0 ? std::max(1, h * 4 / 5) : h;
}
} // namespace

QSize TFakeTextMeasurer::TextExtent(const TFont& font, const QString& text) const
{
    const int h = FakeCharacterHeight(font);
    // With Height -11, three characters measure 3 * 5 = 15 wide and 11 + 2 = 13 high.
    return QSize(static_cast<int>(text.size()) * std::max(1, h / 2), h + std::max(1, h / 4));
}

int TFakeTextMeasurer::Ascent(const TFont& font) const
{
    return FakeCharacterHeight(font);
}

const ITextMeasurer& TReferenceDevice::GetMeasurer() const
{
    // Stands in for a device built without a measurer, so callers always get a usable reference.
    static const TQtTextMeasurer real;
    return Measurer ? *Measurer : real;
}

TReferenceDevice ScreenReferenceDevice()
{
    int dpiX = 96;
    int dpiY = 96;
    // Without a screen, or before the application object exists, 96 stays in force.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        dpiX = static_cast<int>(std::lround(screen->logicalDotsPerInchX()));
        dpiY = static_cast<int>(std::lround(screen->logicalDotsPerInchY()));
    }
    return {dpiX, dpiY, std::make_shared<TQtTextMeasurer>()};
}

TReferenceDevice PrinterReferenceDevice(int dpi)
{
    return {dpi, dpi, std::make_shared<TQtTextMeasurer>()};
}

TReferenceDevice TestReferenceDevice(int dpi)
{
    return {dpi, dpi, std::make_shared<TFakeTextMeasurer>()};
}

// ---------------------------------------------------------------------------------------------------

TCanvas::TCanvas(TReferenceDevice device) : FDevice(std::move(device))
{
    FPen = QPen(Qt::black, 1, Qt::SolidLine);
    FBrush = QBrush(Qt::white, Qt::SolidPattern);
    // Font heights are vertical, so the vertical resolution counts.
    FFont = MakeFont(QStringLiteral("Arial"), 8, FDevice.DpiY);
}

TCanvas::~TCanvas() = default;

TBkMode TCanvas::GetBkMode() const
{
    if (FExplicitBkMode)
        return *FExplicitBkMode;
    return FBrush.style() == Qt::NoBrush ? TBkMode::bkTransparent : TBkMode::bkOpaque;
}

void TCanvas::SetBkMode(TBkMode mode)
{
    FExplicitBkMode = mode;
}

// Only the flag is cleared; EmitState then ignores its remembered values and sends the clip again
// too, if one is set.
void TCanvas::ResetEmittedState()
{
    FEmitted = false;
}

void TCanvas::EmitState()
{
    // This has to come before the mode is worked out, or the mode set for the former brush would
    // be emitted with the new one. Before the first emission there is no earlier brush to compare
    // with.
    if (FEmitted && FEmittedBrush != FBrush)
        FExplicitBkMode.reset(); // a newly selected brush sets the mode again
    const TBkMode mode = GetBkMode();
    // Emits one state record when the value differs from the one last emitted.
    auto emitChanged = [this](TMetafileOp op, auto& emitted, const auto& current,
                              auto TMetafileRecord::*field) {
        // On the first pass even a value equal to the remembered default is sent, because the
        // receiver has not been told it yet.
        if (FEmitted && emitted == current)
            return;
        TMetafileRecord r;
        r.Op = op;
        r.*field = current;
        Emit(r);
        emitted = current;
    };
    emitChanged(TMetafileOp::moPen, FEmittedPen, FPen, &TMetafileRecord::Pen);
    emitChanged(TMetafileOp::moBrush, FEmittedBrush, FBrush, &TMetafileRecord::Brush);
    emitChanged(TMetafileOp::moFont, FEmittedFont, FFont, &TMetafileRecord::Font);
    emitChanged(TMetafileOp::moBkMode, FEmittedBkMode, mode, &TMetafileRecord::BkMode);
    // The clip is sent here on the first pass only; later changes are emitted by SetClipRect
    // itself.
    if (!FEmitted && FClip) {
        TMetafileRecord r;
        r.Op = TMetafileOp::moClip;
        r.Clip = FClip;
        Emit(r);
    }
    // Set last, since the tests above still need to know whether this was the first pass.
    FEmitted = true;
}

void TCanvas::BeforeDrawing()
{
    EmitState();
    if (FOnFirstDrawing) {
        // The handler is taken out and cleared before it runs, so drawing on this canvas from
        // inside it does not call it again.
        auto handler = std::move(FOnFirstDrawing);
        FOnFirstDrawing = nullptr;
        handler();
    }
}

void TCanvas::LineTo(int x, int y)
{
    BeforeDrawing();
    TMetafileRecord r;
    r.Op = TMetafileOp::moLine;
    // MoveTo emits nothing, so the record carries both ends of the line.
    r.From = FPenPos;
    r.To = QPoint(x, y);
    Emit(r);
    FPenPos = QPoint(x, y);
}

void TCanvas::EmitPoints(TMetafileOp op, const QPolygon& points)
{
    // Returning this early also leaves the state unsent and the first-drawing handler waiting.
    if (points.size() < 2)
        return;
    BeforeDrawing();
    TMetafileRecord r;
    r.Op = op;
    r.Points = points;
    Emit(r);
}

void TCanvas::Polyline(const QPolygon& points)
{
    EmitPoints(TMetafileOp::moPolyline, points);
}

void TCanvas::Polygon(const QPolygon& points)
{
    EmitPoints(TMetafileOp::moPolygon, points);
}

namespace
{
// Puts the corners in order and takes their distance as the size, which leaves the right and
// bottom edges out: x from 10 to 2 gives left 2 and width 8, covering pixels 2 to 9. Equal corners
// give an empty rectangle.
QRect FromCorners(int x1, int y1, int x2, int y2)
{
    return QRect(QPoint(std::min(x1, x2), std::min(y1, y2)), QSize(std::abs(x2 - x1), std::abs(y2 - y1)));
}
} // namespace

void TCanvas::EmitRect(TMetafileOp op, const QRect& rect)
{
    BeforeDrawing();
    TMetafileRecord r;
    r.Op = op;
    r.Rect = rect;
    Emit(r);
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2)
{
    EmitRect(TMetafileOp::moRectangle, FromCorners(x1, y1, x2, y2));
}

void TCanvas::FillRect(const QRect& rect)
{
    EmitRect(TMetafileOp::moFillRect, rect.normalized());
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2)
{
    EmitRect(TMetafileOp::moEllipse, FromCorners(x1, y1, x2, y2));
}

void TCanvas::TextOut(int x, int y, const QString& text)
{
    BeforeDrawing();
    TMetafileRecord r;
    r.Op = TMetafileOp::moText;
    r.From = QPoint(x, y);
    r.Text = text;
    Emit(r);
}

QSize TCanvas::TextExtent(const QString& text) const
{
    return FDevice.GetMeasurer().TextExtent(FFont, text);
}

void TCanvas::SetClipRect(const std::optional<QRect>& clip)
{
    FClip = clip ? std::optional<QRect>(clip->normalized()) : std::nullopt;
    // Once state is out, the change is emitted immediately, without running the first-drawing
    // handler. An empty value is emitted as well, to lift the former clip.
    if (!FEmitted)
        return; // emitted with the state before the first drawing
    TMetafileRecord r;
    r.Op = TMetafileOp::moClip;
    r.Clip = FClip;
    Emit(r);
}

void TCanvas::StretchDraw(const QRect& dest, const QImage& image, TRasterOp rop)
{
    StretchDrawRect(image.rect(), dest, image, rop);
}

void TCanvas::StretchDrawRect(const QRect& source, const QRect& dest, const QImage& image, TRasterOp rop)
{
    BeforeDrawing();
    TMetafileRecord r;
    r.Op = TMetafileOp::moImage;
    r.Source = source;
    r.Rect = dest;
    // QImage shares its pixels and copies on write, so later painting on the caller's image does
    // not alter the record.
    r.Image = image;
    r.Rop = rop;
    Emit(r);
}

void TCanvas::DrawMetafile(const QRect& dest, std::shared_ptr<const TMetafile> metafile)
{
    if (!metafile)
        return;
    BeforeDrawing();
    TMetafileRecord r;
    r.Op = TMetafileOp::moMetafile;
    r.Rect = dest;
    r.Nested = std::move(metafile);
    Emit(r);
}

void TCanvas::Draw(int x, int y, std::shared_ptr<const TMetafile> metafile)
{
    if (!metafile)
        return;
    // The size is read before the pointer is moved away in the next call.
    const QRect dest(x, y, metafile->GetWidth(), metafile->GetHeight());
    DrawMetafile(dest, std::move(metafile));
}

// ---------------------------------------------------------------------------------------------------

TPainterCanvas::TPainterCanvas(QPainter& painter, TReferenceDevice device)
    : TCanvas(std::move(device)), FPainter(painter), FPlayer(std::make_unique<TMetafilePlayer>(painter))
{
}

// Defined here because the header only forward-declares the player, and unique_ptr needs the
// complete type to delete it.
TPainterCanvas::~TPainterCanvas() = default;

void TPainterCanvas::Emit(const TMetafileRecord& record)
{
    FPlayer->Play(record);
}

// ---------------------------------------------------------------------------------------------------

void ShrinkFontToFit(TCanvas& canvas, const QString& text, int width)
{
    int textWidth = canvas.TextWidth(text);
    if (textWidth <= width)
        return;
    TFont& font = canvas.Font();
    const int sign = font.Height < 0 ? -1 : 1;
    // The search keeps tooWide at a height known not to fit and fits at one known to fit, and ends
    // when they are neighbours. With the fake measurer, ten characters at height 20 are 100 wide;
    // for a width of 65 it tries 13 (60, fits), 16 (80) and 14 (70), and settles on 13.
    int tooWide = std::max(1, std::abs(font.Height));
    int fits = 0; // no fitting height known yet
    auto tryHeight = [&](int h) {
        font.Height = sign * h;
        return canvas.TextWidth(text);
    };
    // The product is 64-bit to avoid overflow, and a negative width counts as 0.
    int guess =
        textWidth > 0 ? static_cast<int>(static_cast<qint64>(tooWide) * std::max(width, 0) / textWidth) : 1;
    guess = std::clamp(guess, 1, std::max(1, tooWide - 1));
    while (tooWide - fits > 1) {
        if (guess <= fits || guess >= tooWide)
            guess = fits + (tooWide - fits) / 2;
        if (guess < 1)
            break;
        if (tryHeight(guess) <= width)
            fits = guess;
        else
            tooWide = guess;
        guess = fits + (tooWide - fits) / 2;
    }
    // The last height tried may have been too wide, so the result is set again. If nothing fitted,
    // one pixel is used although the text may still be wider.
    font.Height = sign * std::max(1, fits);
}

void FitFontPixelSizeToWidth(QFont& font, const QString& text, int width)
{
    if (text.isEmpty())
        return;
    // A font sized in points reports a pixel size of -1; its line height then serves as the start.
    int height = font.pixelSize() > 0 ? font.pixelSize() : QFontMetrics(font).height();
    height = qMax(1, qAbs(height));
    // Measuring also changes the font, so each return leaves it at the height measured last.
    auto measure = [&](int h) {
        font.setPixelSize(h);
        return QFontMetrics(font).horizontalAdvance(text);
    };
    int textWidth = measure(height);
    int fits = 0;
    int tooWide = INT_MAX;
    for (int guard = 0; guard < 1000; ++guard) {
        // One pixel less is tried first: if that fits, the height above is known to be too wide
        // and the search is over.
        if (textWidth > width) {
            --height;
            if (height <= 1) {
                measure(1);
                return;
            }
            textWidth = measure(height);
            if (textWidth <= width)
                return;
            tooWide = height;
        }
        if (textWidth <= width) {
            fits = height;
            if (tooWide == fits + 1 || (tooWide != INT_MAX && tooWide <= fits + 1))
                return;
        }
        if (textWidth <= 0)
            return;
        // The guess is proportional, then kept strictly between the two bounds. If text is ten
        // times as wide as the font is high, height 20 and width 105 go 20, 19, 10, 11 and back to
        // 10, which is the answer.
        qint64 guess = qint64(height) * width / textWidth;
        if (guess <= fits)
            guess = fits + 1;
        if (guess >= tooWide)
            guess = qint64(tooWide) - 1;
        guess = qMin<qint64>(guess, 100000);
        height = int(qMax<qint64>(1, guess));
        textWidth = measure(height);
    }
}

namespace
{
QPainter::CompositionMode CompositionFor(TRasterOp rop)
{
    switch (rop) {
    case SRCAND:
        return QPainter::RasterOp_SourceAndDestination;
    case SRCPAINT:
        return QPainter::RasterOp_SourceOrDestination;
    case SRCINVERT:
        return QPainter::RasterOp_SourceXorDestination;
    // SRCCOPY lands here: the source simply replaces what is there.
    default:
        return QPainter::CompositionMode_Source;
    }
}

// Black with the coverage of the picture's darkness: over white paper it shows what AND shows.
QImage DarknessAsCoverage(const QImage& image)
{
    QImage result(image.size(), QImage::Format_ARGB32);
    // With 32 bits a pixel, the rows can be read as QRgb whatever format the picture came in.
    const QImage source = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < source.height(); ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        QRgb* out = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < source.width(); ++x)
            out[x] = qRgba(0, 0, 0, 255 - qGray(in[x]));
    }
    // Black becomes opaque, white fully transparent, and grey 128 gets coverage 127, which leaves
    // 128 on white paper.
    return result;
}
} // namespace

void StretchDrawImage(QPainter& painter, const QRect& source, const QRect& dest, TRasterOp rop,
                      const QImage& image)
{
    const QPainter::CompositionMode previous = painter.compositionMode();
    if (DeviceHasRasterOps(painter)) {
        painter.setCompositionMode(CompositionFor(rop));
        painter.drawImage(dest, image.convertToFormat(QImage::Format_RGB32), source);
    } else if (rop == SRCAND) {
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        // The source part is cut out first, so only its pixels are converted and the whole result
        // is stretched.
        painter.drawImage(dest, DarknessAsCoverage(image.copy(source)));
    } else {
        // Without raster operations, SRCPAINT and SRCINVERT are drawn like a plain copy.
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.drawImage(dest, image.convertToFormat(QImage::Format_RGB32), source);
    }
    // The painter belongs to the caller, so its mode is put back.
    painter.setCompositionMode(previous);
}
