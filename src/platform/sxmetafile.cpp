/*
 * Replays a recorded list of drawing records through QPainter, and renders the same list as text,
 * image, SVG or PDF. TMetafile::Play maps the picture onto a target and feeds the records in order
 * to a TMetafilePlayer. State records only change the player's fields, which later drawing records
 * read, so the order of the list is part of the picture. The exports run Play on a device that
 * writes into a TSafeFileReplace, and commit the file only after painting has ended. Recording is
 * the reverse path: the canvas appends each record to a metafile it shares.
 */
#include "sxmetafile.h"

#include "sxexceptions.h"
#include "sxsafefile.h"

#include <QFontMetricsF>
#include <QPageSize>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QSvgGenerator>

#include <cmath>

bool DeviceHasRasterOps(QPainter& painter)
{
    // The PDF engine claims raster operations but writes none; only the raster engine carries them out.
    const QPaintEngine* engine = painter.paintEngine();
    // A painter without an engine, such as one that is not active, counts as having none.
    return engine && engine->type() == QPaintEngine::Raster;
}

// ---------------------------------------------------------------------------------------------------

TMetafilePlayer::TMetafilePlayer(QPainter& painter)
    : FPainter(painter), FRasterOps(DeviceHasRasterOps(painter))
{
    // This saved state holds the clip the painter came with. Clip records return to it, so exactly
    // one save of the player stays open between records.
    FPainter.save();
}

TMetafilePlayer::~TMetafilePlayer()
{
    // Pops the player's one open save, so the player must end before its owner restores the
    // painter.
    FPainter.restore();
}

QPen TMetafilePlayer::StrokePen() const
{
    QPen pen(FPen);
    const int width = std::max(1, FPen.width());
    // Only thin pens keep their dashes; a dashed pen of width 3 is drawn solid.
    if (width > 1 && pen.style() != Qt::NoPen)
        pen.setStyle(Qt::SolidLine);
    // A cosmetic pen would keep its width on the device. This one grows and shrinks with the scale
    // Play sets, and width 0 counts as 1.
    pen.setCosmetic(false);
    pen.setWidth(width);
    pen.setCapStyle(width > 1 ? Qt::RoundCap : Qt::FlatCap);
    pen.setJoinStyle(width > 1 ? Qt::RoundJoin : Qt::MiterJoin);
    return pen;
}

// A pixel (x, y) is the square from (x, y) to (x + 1, y + 1). A thin line runs through the centres of
// its pixels from the first to the one before the end.
void TMetafilePlayer::DrawLine(QPointF from, QPointF to)
{
    const QPen pen = StrokePen();
    FPainter.setPen(pen);
    FPainter.setBrush(Qt::NoBrush);
    const QPointF centre(0.5, 0.5);
    // A wide line runs from centre to centre; its round caps cover both end pixels.
    if (pen.width() > 1) {
        FPainter.drawLine(from + centre, to + centre);
        return;
    }
    const QPointF d = to - from;
    const qreal steps = std::max(std::abs(d.x()), std::abs(d.y()));
    // A thin line with equal ends covers no pixel, and the division below needs a length.
    if (steps == 0)
        return;
    // Half a step along the longer axis, taken off both ends. From (0,0) to (4,0) there are 4
    // steps and half is (0.5,0), so the stroke runs from (0,0.5) to (4,0.5): pixels 0 to 3 are
    // covered and pixel 4 is left out.
    const QPointF half = d / steps * 0.5;
    FPainter.drawLine(from + centre - half, to + centre - half);
}

void TMetafilePlayer::Play(const TMetafileRecord& r)
{
    switch (r.Op) {
    case TMetafileOp::moPen:
        FPen = r.Pen;
        return;
    case TMetafileOp::moBrush:
        FBrush = r.Brush;
        return;
    case TMetafileOp::moFont:
        FFont = r.Font;
        return;
    case TMetafileOp::moBkMode:
        FBkMode = r.BkMode;
        return;
    case TMetafileOp::moClip:
        FClip = r.Clip;
        // Clips are set by intersection and can only shrink, so the old one is dropped by going
        // back to the state saved in the constructor. The new save keeps that state available for
        // the next clip record. Pen, brush and font live in the player's fields and survive the
        // restore.
        FPainter.restore();
        FPainter.save();
        if (FClip)
            FPainter.setClipRect(QRectF(*FClip), Qt::IntersectClip);
        return;
    case TMetafileOp::moLine:
        if (FPen.style() != Qt::NoPen)
            DrawLine(r.From, r.To);
        return;
    case TMetafileOp::moPolyline:
        if (FPen.style() == Qt::NoPen)
            return;
        // A wide polyline is stroked as one path, so that its corners get the pen's round joins.
        if (std::max(1, FPen.width()) > 1) {
            QPainterPath path;
            path.moveTo(QPointF(r.Points.first()) + QPointF(0.5, 0.5));
            for (int i = 1; i < r.Points.size(); ++i)
                path.lineTo(QPointF(r.Points[i]) + QPointF(0.5, 0.5));
            FPainter.setPen(StrokePen());
            FPainter.setBrush(Qt::NoBrush);
            FPainter.drawPath(path);
            return;
        }
        // Each thin segment leaves out its end pixel and the next one starts there, so corners are
        // painted once and the last point stays unpainted.
        for (int i = 1; i < r.Points.size(); ++i)
            DrawLine(r.Points[i - 1], r.Points[i]);
        return;
    case TMetafileOp::moPolygon: {
        // The fill goes first and without a pen, so the outline drawn afterwards lies on top of
        // it.
        FPainter.setPen(Qt::NoPen);
        FPainter.setBrush(FBrush);
        FPainter.drawPolygon(QPolygonF(r.Points), Qt::OddEvenFill);
        if (FPen.style() == Qt::NoPen)
            return;
        // The modulo closes the outline: with three points the segments are 0-1, 1-2 and 2-0.
        for (int i = 0; i < r.Points.size(); ++i)
            DrawLine(r.Points[i], r.Points[(i + 1) % r.Points.size()]);
        return;
    }
    case TMetafileOp::moRectangle:
    case TMetafileOp::moEllipse: {
        const QRectF area(r.Rect);
        const bool ellipse = r.Op == TMetafileOp::moEllipse;
        // The fill takes the whole rectangle, and the outline then covers its border pixels.
        if (FBrush.style() != Qt::NoBrush) {
            FPainter.setPen(Qt::NoPen);
            FPainter.setBrush(FBrush);
            if (ellipse)
                FPainter.drawEllipse(area);
            else
                FPainter.fillRect(area, FBrush);
        }
        if (FPen.style() == Qt::NoPen)
            return;
        // Moving both sides in by half a pixel would leave an outline of no width or height here,
        // so the line is filled directly in the pen's colour.
        if (r.Rect.width() <= 1 || r.Rect.height() <= 1) {
            FPainter.fillRect(area, FPen.color());
            return;
        }
        QPen pen = StrokePen();
        pen.setJoinStyle(ellipse ? Qt::RoundJoin : Qt::MiterJoin);
        pen.setCapStyle(Qt::SquareCap);
        FPainter.setPen(pen);
        FPainter.setBrush(Qt::NoBrush);
        // Puts the middle of the stroke on the centres of the border pixels. For a rectangle from
        // 0 to 10 the outline runs from 0.5 to 9.5, and a pen of width 1 covers exactly 0 to 1 and
        // 9 to 10. A pen of width 3 reaches from -1 to 2, beyond the rectangle.
        const QRectF outline = area.adjusted(0.5, 0.5, -0.5, -0.5);
        if (ellipse)
            FPainter.drawEllipse(outline);
        else
            FPainter.drawRect(outline);
        return;
    }
    case TMetafileOp::moFillRect:
        // The pen plays no part here, unlike in moRectangle.
        if (FBrush.style() != Qt::NoBrush)
            FPainter.fillRect(QRectF(r.Rect), FBrush);
        return;
    case TMetafileOp::moText: {
        const QFont font = ToQFont(FFont);
        const QFontMetricsF metrics(font);
        // Keeps the translation, rotation and font of this text from reaching later records. The
        // pair is balanced within the case, so the next clip record still restores the
        // constructor's state.
        FPainter.save();
        // The origin moves to the text's top-left corner first, which makes that corner the pivot
        // of the rotation.
        FPainter.translate(r.From);
        // Escapement counts tenths of a degree anticlockwise, while the painter turns clockwise:
        // 900 becomes rotate(-90) and the text runs upwards.
        if (FFont.Escapement != 0)
            FPainter.rotate(-FFont.Escapement / 10.0);
        // The background must be painted before the glyphs. It takes the current brush's colour,
        // or white when the brush is clear, and turns with the text.
        if (FBkMode == TBkMode::bkOpaque) {
            const QRectF cell(0, 0, metrics.horizontalAdvance(r.Text), metrics.ascent() + metrics.descent());
            FPainter.fillRect(cell, FBrush.style() == Qt::NoBrush ? QColor(Qt::white) : FBrush.color());
        }
        FPainter.setFont(font);
        FPainter.setPen(ColorToQColor(FFont.Color));
        // The painter places text by its baseline, whereas the record gives the top, hence the
        // shift by the ascent.
        FPainter.drawText(QPointF(0, metrics.ascent()), r.Text);
        FPainter.restore();
        return;
    }
    case TMetafileOp::moImage:
        StretchDrawImage(FPainter, r.Source, r.Rect, r.Rop, r.Image);
        return;
    case TMetafileOp::moMetafile:
        // The nested picture gets a player of its own, so it starts with default pen, brush and
        // font instead of the current ones. The current clip still holds, because the new player
        // intersects with what the painter has.
        if (r.Nested)
            r.Nested->Play(FPainter, QRectF(r.Rect));
        return;
    }
}

// ---------------------------------------------------------------------------------------------------

TMetafile::TMetafile(int width, int height, int dpiX, int dpiY)
    : FWidth(std::max(0, width)), FHeight(std::max(0, height)), FDpiX(dpiX), FDpiY(dpiY)
{
}

void TMetafile::SetSize(int width, int height)
{
    // The records stay as they are; Play then maps them by the new size, so an enlarged picture
    // shows its old content smaller within the same target.
    FWidth = std::max(0, width);
    FHeight = std::max(0, height);
}

bool TMetafile::HasDrawing() const
{
    for (const TMetafileRecord& r : FRecords) {
        // Relies on the order of TMetafileOp: state changes stand before moLine and drawing
        // operations from it onwards. A new operation must be inserted on the right side. A nested
        // metafile counts even when it is empty.
        if (r.Op >= TMetafileOp::moLine)
            return true;
    }
    return false;
}

QStringList TMetafile::Texts() const
{
    QStringList texts;
    for (const TMetafileRecord& r : FRecords) {
        if (r.Op == TMetafileOp::moText)
            texts.append(r.Text);
        else if (r.Op == TMetafileOp::moMetafile && r.Nested)
            texts.append(r.Nested->Texts());
    }
    return texts;
}

namespace
{
QString ColourText(const QColor& colour)
{
    // The mask drops the top byte, so the number always fits the six padded digits: 0xFF gives
    // $0000FF.
    return QStringLiteral("$%1").arg(QColorToColor(colour) & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
}

QString PenStyleText(Qt::PenStyle style)
{
    switch (style) {
    case Qt::NoPen:
        return QStringLiteral("clear");
    case Qt::DashLine:
        return QStringLiteral("dash");
    case Qt::DotLine:
        return QStringLiteral("dot");
    case Qt::DashDotLine:
        return QStringLiteral("dashdot");
    case Qt::DashDotDotLine:
        return QStringLiteral("dashdotdot");
    default:
        return QStringLiteral("solid");
    }
}

QString RectText(const QRect& r)
{
    // Prints the edges with right and bottom exclusive. QRect::right() would be one less: left 10
    // and width 5 give 15 here, not 14.
    return QStringLiteral("%1 %2 %3 %4")
        .arg(r.left())
        .arg(r.top())
        .arg(r.left() + r.width())
        .arg(r.top() + r.height());
}

QString RopText(TRasterOp rop)
{
    switch (rop) {
    case SRCAND:
        return QStringLiteral("SRCAND");
    case SRCPAINT:
        return QStringLiteral("SRCPAINT");
    case SRCINVERT:
        return QStringLiteral("SRCINVERT");
    default:
        return QStringLiteral("SRCCOPY");
    }
}

QString PointsText(const QPolygon& points)
{
    QStringList parts;
    for (const QPoint& p : points)
        parts.append(QStringLiteral("%1,%2").arg(p.x()).arg(p.y()));
    return parts.join(QLatin1Char(' '));
}

// Recurses into nested metafiles, adding two spaces per level; the lines of a nested picture
// directly follow the line of its record.
void DumpInto(const TMetafile& metafile, const QString& indent, QStringList& lines)
{
    for (const TMetafileRecord& r : metafile.GetRecords()) {
        QString line;
        switch (r.Op) {
        case TMetafileOp::moPen:
            line = QStringLiteral("Pen %1 %2 %3")
                       .arg(PenStyleText(r.Pen.style()))
                       .arg(r.Pen.width())
                       .arg(ColourText(r.Pen.color()));
            break;
        case TMetafileOp::moBrush:
            line = r.Brush.style() == Qt::NoBrush
                       ? QStringLiteral("Brush clear")
                       : QStringLiteral("Brush solid %1").arg(ColourText(r.Brush.color()));
            break;
        case TMetafileOp::moFont: {
            // Letters appear in the fixed order B, I, U, S, so equal styles give equal text; a
            // plain font prints empty brackets.
            QString style;
            if (r.Font.Style & fsBold)
                style += QLatin1Char('B');
            if (r.Font.Style & fsItalic)
                style += QLatin1Char('I');
            if (r.Font.Style & fsUnderline)
                style += QLatin1Char('U');
            if (r.Font.Style & fsStrikeOut)
                style += QLatin1Char('S');
            line = QStringLiteral("Font \"%1\" %2 [%3] %4 %5")
                       .arg(r.Font.Name)
                       .arg(r.Font.Height)
                       .arg(style, ColourText(ColorToQColor(r.Font.Color)))
                       .arg(r.Font.Escapement);
            break;
        }
        case TMetafileOp::moBkMode:
            line = r.BkMode == TBkMode::bkOpaque ? QStringLiteral("BkMode opaque")
                                                 : QStringLiteral("BkMode transparent");
            break;
        case TMetafileOp::moClip:
            line = r.Clip ? QStringLiteral("Clip ") + RectText(*r.Clip) : QStringLiteral("Clip none");
            break;
        case TMetafileOp::moLine:
            line = QStringLiteral("Line %1 %2 %3 %4")
                       .arg(r.From.x())
                       .arg(r.From.y())
                       .arg(r.To.x())
                       .arg(r.To.y());
            break;
        case TMetafileOp::moPolyline:
            line = QStringLiteral("Polyline ") + PointsText(r.Points);
            break;
        case TMetafileOp::moPolygon:
            line = QStringLiteral("Polygon ") + PointsText(r.Points);
            break;
        case TMetafileOp::moRectangle:
            line = QStringLiteral("Rectangle ") + RectText(r.Rect);
            break;
        case TMetafileOp::moFillRect:
            line = QStringLiteral("FillRect ") + RectText(r.Rect);
            break;
        case TMetafileOp::moEllipse:
            line = QStringLiteral("Ellipse ") + RectText(r.Rect);
            break;
        case TMetafileOp::moText:
            line = QStringLiteral("Text %1 %2 \"%3\"").arg(r.From.x()).arg(r.From.y()).arg(r.Text);
            break;
        case TMetafileOp::moImage:
            line = QStringLiteral("Image %1 from %2 of %3x%4 %5")
                       .arg(RectText(r.Rect), RectText(r.Source))
                       .arg(r.Image.width())
                       .arg(r.Image.height())
                       .arg(RopText(r.Rop));
            break;
        case TMetafileOp::moMetafile:
            // A record without a nested picture is still listed, with size 0x0.
            line = QStringLiteral("Metafile %1 of %2x%3")
                       .arg(RectText(r.Rect))
                       .arg(r.Nested ? r.Nested->GetWidth() : 0)
                       .arg(r.Nested ? r.Nested->GetHeight() : 0);
            break;
        }
        lines.append(indent + line);
        if (r.Op == TMetafileOp::moMetafile && r.Nested)
            DumpInto(*r.Nested, indent + QStringLiteral("  "), lines);
    }
}
} // namespace

QStringList TMetafile::Dump() const
{
    QStringList lines;
    DumpInto(*this, QString(), lines);
    return lines;
}

void TMetafile::Play(QPainter& painter, const QRectF& target) const
{
    // An empty picture has nothing to stretch, and the scale below divides by both sizes.
    if (FWidth <= 0 || FHeight <= 0)
        return;
    painter.save();
    painter.translate(target.topLeft());
    // A picture 200 wide played into a target 100 wide gets scale 0.5; the two axes are
    // independent, so the picture may be distorted.
    painter.scale(target.width() / FWidth, target.height() / FHeight);
    {
        // The inner block ends the player, whose destructor pops its own save, before the restore
        // below pops the one made here.
        TMetafilePlayer player(painter);
        for (const TMetafileRecord& r : FRecords)
            player.Play(r);
    }
    painter.restore();
}

QImage TMetafile::ToImage(double scale) const
{
    // The small subtraction absorbs floating-point noise: 100 * 1.1 comes out slightly above 110
    // and would otherwise be rounded up to 111. An empty picture still gives an image of one
    // pixel.
    const int width = std::max(1, static_cast<int>(std::ceil(FWidth * scale - 1e-9)));
    const int height = std::max(1, static_cast<int>(std::ceil(FHeight * scale - 1e-9)));
    QImage image(width, height, QImage::Format_RGB32);
    // Dots per metre are dpi / 0.0254, so 96 dpi gives 3780. Scaling them along with the pixels
    // keeps the physical size.
    image.setDotsPerMeterX(static_cast<int>(std::lround(FDpiX * scale / 0.0254)));
    image.setDotsPerMeterY(static_cast<int>(std::lround(FDpiY * scale / 0.0254)));
    // A new QImage holds undefined pixels until it is filled.
    image.fill(Qt::white);
    QPainter painter(&image);
    // The target is the exact size, not the rounded one, so the scale is not bent by rounding the
    // image up.
    Play(painter, QRectF(0, 0, FWidth * scale, FHeight * scale));
    painter.end();
    return image;
}

void TMetafile::SaveToPng(const QString& fileName, double scale) const
{
    TSafeFileReplace file(fileName);
    // Failure leaves through the exception, so Commit is not reached.
    if (!ToImage(scale).save(&file.Device(), "PNG"))
        throw EInOutError(QStringLiteral("Cannot write the picture to ") + fileName);
    file.Commit();
}

void TMetafile::SaveToSvg(const QString& fileName) const
{
    TSafeFileReplace file(fileName);
    QSvgGenerator generator;
    generator.setOutputDevice(&file.Device());
    generator.setSize(QSize(FWidth, FHeight));
    // A view box equal to the size makes one SVG unit one picture pixel.
    generator.setViewBox(QRect(0, 0, FWidth, FHeight));
    generator.setResolution(FDpiX);
    QPainter painter;
    if (!painter.begin(&generator))
        throw EInOutError(QStringLiteral("Cannot write the picture to ") + fileName);
    Play(painter, QRectF(0, 0, FWidth, FHeight));
    // The generator writes its document when painting ends, so this must come before Commit.
    painter.end();
    file.Commit();
}

void TMetafile::SaveToPdf(const QString& fileName) const
{
    TSafeFileReplace file(fileName);
    {
        QPdfWriter writer(&file.Device());
        writer.setResolution(FDpiX);
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        // Page size in points: 960 pixels at 96 dpi give 720 points, or 10 inches. ExactMatch
        // keeps Qt from swapping in a standard paper size that is close.
        writer.setPageSize(QPageSize(QSizeF(FWidth * 72.0 / FDpiX, FHeight * 72.0 / FDpiY), QPageSize::Point,
                                     QString(), QPageSize::ExactMatch));
        QPainter painter;
        if (!painter.begin(&writer))
            throw EInOutError(QStringLiteral("Cannot write the picture to ") + fileName);
        Play(painter, QRectF(0, 0, FWidth, FHeight));
        // Ending the painter finishes the document, and the block destroys the writer before the
        // file beneath it is committed.
        painter.end();
    }
    file.Commit();
}

// ---------------------------------------------------------------------------------------------------

TMetafileCanvas::TMetafileCanvas(std::shared_ptr<TMetafile> metafile, TReferenceDevice device)
    : TCanvas(std::move(device)), FMetafile(std::move(metafile))
{
}

void TMetafileCanvas::Emit(const TMetafileRecord& record)
{
    // Appends to the shared list, after whatever earlier canvases recorded there.
    FMetafile->Add(record);
}
