// The display list written as an enhanced metafile, in the metafile's device pixels (MM_TEXT), with the
// frame in hundredths of a millimetre from the reference resolutions. A nested metafile is written
// inline between SAVEDC and RESTOREDC under a world transform that stretches it into its rectangle.
// Clip regions are device coordinates, so those of nested pictures are transformed here.

#include "sxexceptions.h"
#include "sxmetafile.h"
#include "sxsafefile.h"

#include <QFontMetricsF>

#include <uemf.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
U_COLORREF ColourRef(const QColor& colour)
{
    // The record format has no alpha, so transparency is dropped.
    return colorref3_set(uint8_t(colour.red()), uint8_t(colour.green()), uint8_t(colour.blue()));
}

U_COLORREF ColourRef(TColor colour)
{
    return ColourRef(ColorToQColor(colour));
}

U_RECTL Box(int left, int top, int right, int bottom)
{
    return rectl_set(point32_set(left, top), point32_set(right, bottom));
}

U_RECTL Box(const QRect& r)
{
    // Right and bottom are exclusive here, as rectangle, ellipse and region records expect;
    // records that need inclusive bounds build their box themselves.
    return Box(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
}

uint32_t PenStyle(const QPen& pen)
{
    // Tested before the width, so that a wide clear pen stays invisible. Wide pens are solid, as
    // in TMetafilePlayer::StrokePen.
    if (pen.style() == Qt::NoPen)
        return U_PS_NULL;
    if (pen.width() > 1)
        return U_PS_SOLID;
    switch (pen.style()) {
    case Qt::DashLine:
        return U_PS_DASH;
    case Qt::DotLine:
        return U_PS_DOT;
    case Qt::DashDotLine:
        return U_PS_DASHDOT;
    case Qt::DashDotDotLine:
        return U_PS_DASHDOTDOT;
    default:
        return U_PS_SOLID;
    }
}

// A level of nesting: how its coordinates reach the device, the clip it inherits and the objects it
// made that are still selected.
struct TLevel {
    // A coordinate x of this level lies at OffsetX + x * ScaleX on the device; the outermost level
    // keeps the identity.
    double ScaleX = 1, ScaleY = 1, OffsetX = 0, OffsetY = 0;
    // In device coordinates; no value means unclipped, whereas an empty rectangle hides
    // everything.
    std::optional<QRect> Inherited;
    // Zero means that this level has not made such an object yet.
    uint32_t Pen = 0, Brush = 0, Font = 0;
    QPen CurrentPen;
    // The handles cannot be asked for their attributes, so Text and the moFillRect case read the
    // brush and font from these copies.
    QBrush CurrentBrush;
    TFont CurrentFont;
    TBkMode BkMode = TBkMode::bkOpaque;
};

// Builds the file in memory as one run of records. Write sets up the header and the outermost
// level, Records walks a list and calls itself through Nested, and each record passes through
// Append. The data and counters are not reset, so one writer serves one call of Write.
class TEmfWriter
{
public:
    explicit TEmfWriter(const TMetafile& metafile) : FMetafile(metafile)
    {
        if (emf_htable_create(128, 128, &FHandles) != 0)
            throw EOutOfMemory(QStringLiteral("Out of memory"));
    }
    ~TEmfWriter() { emf_htable_free(&FHandles); }
    TEmfWriter(const TEmfWriter&) = delete;
    TEmfWriter& operator=(const TEmfWriter&) = delete;

    QByteArray Write()
    {
        const int w = FMetafile.GetWidth();
        const int h = FMetafile.GetHeight();
        const int dpiX = std::max(1, FMetafile.GetDpiX());
        const int dpiY = std::max(1, FMetafile.GetDpiY());
        // Bounds are inclusive: a width of 100 gives 0 to 99.
        const U_RECTL bounds = Box(0, 0, std::max(0, w - 1), std::max(0, h - 1));
        // Hundredths of a millimetre: 96 pixels at 96 dpi are one inch, or 2540.
        const U_RECTL frame =
            Box(0, 0, int(std::lround(w * 2540.0 / dpiX)), int(std::lround(h * 2540.0 / dpiY)));
        const U_SIZEL device = sizel_set(w, h);
        const U_SIZEL millimetres =
            sizel_set(int(std::lround(w * 25.4 / dpiX)), int(std::lround(h * 25.4 / dpiY)));
        // Hundredths of a millimetre per pixel, about 26.46 at 96 dpi; the text records carry
        // these factors.
        FScaleX = 2540.0F / dpiX;
        FScaleY = 2540.0F / dpiY;
        // The header has to come first although its totals are not known yet; they are filled in
        // at the end.
        Append(U_EMRHEADER_set(bounds, frame, nullptr, 0, nullptr, device, millimetres, 0));
        Append(U_EMRSETMAPMODE_set(U_MM_TEXT));
        // The same rule as the odd-even fill TMetafilePlayer uses for polygons.
        Append(U_EMRSETPOLYFILLMODE_set(U_ALTERNATE));
        // Text records hold the top-left corner of the text, so no baseline shift is needed here.
        Append(U_EMRSETTEXTALIGN_set(U_TA_TOP | U_TA_LEFT));

        // The level must exist before Begin, which stores the selected objects in it.
        FLevels.push_back(TLevel());
        Begin();
        Records(FMetafile);
        End();

        EMFTRACK track{};
        Append(U_EMREOF_set(0, nullptr, &track));
        // The header's totals.
        const uint32_t bytes = uint32_t(FData.size());
        // Slot 0 of the handle table is reserved and counts too, hence one more than the highest
        // handle used.
        const uint16_t handles = uint16_t(FHandles->peak + 1);
        // The fields lie at offsets 48 (bytes), 52 (records) and 56 (handles) of the header. They
        // are written after the end record so that the totals include it.
        std::memcpy(FData.data() + 48, &bytes, 4);
        std::memcpy(FData.data() + 52, &FRecords, 4);
        std::memcpy(FData.data() + 56, &handles, 2);
        return FData;
    }

private:
    // Takes ownership of a malloc'ed record: copies its bytes, frees it and counts it. A null
    // pointer means the library could not build the record. Records added any other way would be
    // missing from the header's total.
    void Append(char* record)
    {
        if (!record)
            throw EOutOfMemory(QStringLiteral("Out of memory"));
        const auto* r = reinterpret_cast<const U_EMR*>(record);
        FData.append(record, int(r->nSize));
        std::free(record);
        ++FRecords;
    }

    TLevel& Level() { return FLevels.back(); }

    // The state the player starts a picture with.
    void Begin()
    {
        // Written out even though these are defaults, because a nested picture would otherwise
        // draw with the objects of the one around it. The clip is left alone: a nested picture
        // starts under the clip in force.
        SelectPen(QPen());
        SelectBrush(QBrush());
        SelectFont(TFont());
        SetBkMode(TBkMode::bkOpaque);
    }

    // Deletes what this level made; the caller restored the objects selected before.
    void End()
    {
        for (uint32_t* handle : {&Level().Pen, &Level().Brush, &Level().Font}) {
            if (*handle)
                Append(deleteobject_set(handle, FHandles));
        }
    }

    void Replace(uint32_t& current, uint32_t made)
    {
        // The new object is selected before the old one is deleted, since an object still in use
        // must not be deleted. On a level's first call current is 0, and the outer level's object
        // survives for RESTOREDC to bring back.
        Append(selectobject_set(made, FHandles));
        if (current)
            Append(deleteobject_set(&current, FHandles));
        current = made;
    }

    void SelectPen(const QPen& pen)
    {
        uint32_t made = 0;
        const U_LOGPEN logPen =
            logpen_set(PenStyle(pen), point32_set(std::max(0, pen.width()), 0), ColourRef(pen.color()));
        Append(createpen_set(&made, FHandles, logPen));
        Replace(Level().Pen, made);
        Level().CurrentPen = pen;
    }

    void SelectBrush(const QBrush& brush)
    {
        uint32_t made = 0;
        // Any brush other than a clear one is written as solid; patterns are reduced to their
        // colour.
        const bool solid = brush.style() != Qt::NoBrush;
        const U_LOGBRUSH logBrush = logbrush_set(solid ? U_BS_SOLID : U_BS_NULL,
                                                 ColourRef(solid ? brush.color() : QColor(Qt::white)), 0);
        Append(createbrushindirect_set(&made, FHandles, logBrush));
        Replace(Level().Brush, made);
        Level().CurrentBrush = brush;
    }

    void SelectFont(const TFont& font)
    {
        // A face name has 32 units including its terminator, so at most 31 are copied and the last
        // stays zero.
        std::vector<uint16_t> face(32, 0);
        const QString name = font.Name.left(31);
        for (int i = 0; i < name.size(); ++i)
            face[i] = name.at(i).unicode();
        // Escapement passes unchanged, as both sides count tenths of a degree anticlockwise; the
        // orientation of the glyphs has to match it.
        const U_LOGFONT logFont = logfont_set(
            font.Height, 0, font.Escapement, font.Escapement, (font.Style & fsBold) ? U_FW_BOLD : U_FW_NORMAL,
            (font.Style & fsItalic) ? 1 : 0, (font.Style & fsUnderline) ? 1 : 0,
            (font.Style & fsStrikeOut) ? 1 : 0, U_DEFAULT_CHARSET, U_OUT_DEFAULT_PRECIS,
            U_CLIP_DEFAULT_PRECIS, U_DEFAULT_QUALITY, U_DEFAULT_PITCH | U_FF_DONTCARE, face.data());
        uint32_t made = 0;
        Append(extcreatefontindirectw_set(&made, FHandles, reinterpret_cast<const char*>(&logFont), nullptr));
        Replace(Level().Font, made);
        Level().CurrentFont = font;
    }

    void SetBkMode(TBkMode mode)
    {
        Append(U_EMRSETBKMODE_set(mode == TBkMode::bkOpaque ? U_OPAQUE : U_TRANSPARENT));
        Level().BkMode = mode;
    }

    // Rounds outwards so that pixels only partly covered stay inside the clip. With offset 10 and
    // scale 0.5, left 5 and width 4 give 12.5 to 14.5, which becomes 12 to 15. The minimum and
    // maximum keep the edges in order when a scale is negative.
    QRect ToDevice(const QRect& r) const
    {
        const TLevel& l = FLevels.back();
        const double x1 = l.OffsetX + r.left() * l.ScaleX;
        const double y1 = l.OffsetY + r.top() * l.ScaleY;
        const double x2 = l.OffsetX + (r.left() + r.width()) * l.ScaleX;
        const double y2 = l.OffsetY + (r.top() + r.height()) * l.ScaleY;
        const int left = int(std::floor(std::min(x1, x2)));
        const int top = int(std::floor(std::min(y1, y2)));
        const int right = int(std::ceil(std::max(x1, x2)));
        const int bottom = int(std::ceil(std::max(y1, y2)));
        return QRect(left, top, right - left, bottom - top);
    }

    // Selects the clip, in device coordinates within the one the level inherits, and keeps it as FClip.
    void SetClip(const std::optional<QRect>& clip)
    {
        // RGN_COPY replaces the whole clip, so the limit set by the outer picture has to be worked
        // in here. If the two do not overlap, the result is an empty rectangle, which still counts
        // as a clip and hides everything.
        std::optional<QRect> device = Level().Inherited;
        if (clip)
            device = device ? device->intersected(ToDevice(*clip)) : ToDevice(*clip);
        FClip = device;
        if (!device) {
            // RGN_COPY without a region: no clip.
            const uint32_t record[4] = {U_EMR_EXTSELECTCLIPRGN, 16, 0, U_RGN_COPY};
            // Append releases records with free, so this handmade one of 16 bytes must come from
            // malloc.
            char* copy = static_cast<char*>(std::malloc(sizeof(record)));
            std::memcpy(copy, record, sizeof(record));
            Append(copy);
            return;
        }
        const U_RECTL box = Box(*device);
        U_RECTL rects[1] = {box};
        PU_RGNDATA region = rgndata_set(rgndataheader_set(1, box), rects);
        Append(U_EMREXTSELECTCLIPRGN_set(U_RGN_COPY, region));
        std::free(region);
    }

    void Text(const TMetafileRecord& r)
    {
        const TFont& font = Level().CurrentFont;
        // A font object carries no colour, so the colour is set anew before each text.
        Append(U_EMRSETTEXTCOLOR_set(ColourRef(font.Color)));
        // Transparent text does not use the background colour. The choice of colour matches the
        // player's.
        if (Level().BkMode == TBkMode::bkOpaque) {
            const QBrush& brush = Level().CurrentBrush;
            Append(U_EMRSETBKCOLOR_set(
                ColourRef(brush.style() == Qt::NoBrush ? QColor(Qt::white) : brush.color())));
        }
        const QFontMetricsF metrics(ToQFont(font));
        // Both buffers hold at least one element, so an empty text still yields valid pointers.
        std::vector<uint16_t> text(r.Text.size() + 1, 0);
        std::vector<uint32_t> advances(std::max<qsizetype>(1, r.Text.size()), 0);
        double position = 0;
        int placed = 0;
        for (int i = 0; i < r.Text.size(); ++i) {
            text[i] = r.Text.at(i).unicode();
            // Rounding the running position instead of each advance keeps errors from adding up.
            // Three characters of 6.4 end at 6.4, 12.8 and 19.2, rounded to 6, 13 and 19, so the
            // advances are 6, 7 and 6. Rounding them singly would give 18 in total.
            position += metrics.horizontalAdvance(r.Text.at(i));
            const int next = int(std::lround(position));
            // A negative difference would wrap to a huge unsigned advance.
            advances[i] = uint32_t(std::max(0, next - placed));
            placed = next;
        }
        const int height = int(std::ceil(metrics.ascent() + metrics.descent()));
        const U_RECTL cell = Box(r.From.x(), r.From.y(), r.From.x() + placed, r.From.y() + height);
        char* emrText = emrtext_set(point32_set(r.From.x(), r.From.y()), uint32_t(r.Text.size()), 2,
                                    text.data(), U_ETO_NONE, cell, advances.data());
        if (!emrText)
            throw EOutOfMemory(QStringLiteral("Out of memory"));
        char* record = U_EMREXTTEXTOUTW_set(cell, U_GM_COMPATIBLE, FScaleX, FScaleY,
                                            reinterpret_cast<PU_EMRTEXT>(emrText));
        std::free(emrText);
        Append(record);
    }

    void Image(const TMetafileRecord& r)
    {
        // An empty destination includes negative sizes, so mirrored images are not written.
        if (r.Image.isNull() || r.Rect.isEmpty())
            return;
        // Format_RGB32 rows are exactly four bytes per pixel without padding, which allows whole
        // rows to be copied.
        const QImage image = r.Image.convertToFormat(QImage::Format_RGB32);
        const int w = image.width();
        const int h = image.height();
        // Bottom-up rows of blue, green, red and a spare byte.
        QByteArray pixels(w * h * 4, Qt::Uninitialized);
        // Row 0 of the image becomes the last row of the data.
        for (int y = 0; y < h; ++y)
            std::memcpy(pixels.data() + (h - 1 - y) * w * 4, image.constScanLine(y), size_t(w) * 4);
        // An empty source rectangle stands for the whole image.
        const QRect source = r.Source.isEmpty() ? image.rect() : r.Source;
        PU_BITMAPINFO info = bitmapinfo_set(
            bitmapinfoheader_set(w, h, 1, 32, U_BI_RGB, uint32_t(pixels.size()), 0, 0, 0, 0), nullptr);
        const uint32_t rop = r.Rop == SRCAND      ? U_SRCAND
                             : r.Rop == SRCPAINT  ? U_SRCPAINT
                             : r.Rop == SRCINVERT ? U_SRCINVERT
                                                  : U_SRCCOPY;
        // The bounds are inclusive, hence the -1. The source's vertical position counts from the
        // bottom because the rows do: with h 100, a source at top 10 and height 20 starts at 70.
        char* record = U_EMRSTRETCHDIBITS_set(
            Box(r.Rect.left(), r.Rect.top(), r.Rect.left() + r.Rect.width() - 1,
                r.Rect.top() + r.Rect.height() - 1),
            point32_set(r.Rect.left(), r.Rect.top()), point32_set(r.Rect.width(), r.Rect.height()),
            point32_set(source.left(), h - (source.top() + source.height())),
            point32_set(source.width(), source.height()), U_DIB_RGB_COLORS, rop, info,
            uint32_t(pixels.size()), pixels.data());
        std::free(info);
        Append(record);
    }

    void Points(const TMetafileRecord& r, bool polygon)
    {
        if (r.Points.isEmpty())
            return;
        // The bounding rectangle of integer points has its right and bottom on the largest
        // coordinates, so they serve directly as inclusive bounds.
        const QRect b = r.Points.boundingRect();
        const U_RECTL bounds = Box(b.left(), b.top(), b.right(), b.bottom());
        bool small = true;
        // One coordinate outside -32767 to 32767 moves the whole shape to the 32-bit record, as
        // the short form would cut it off.
        for (const QPoint& p : r.Points)
            small = small && std::abs(p.x()) < 32768 && std::abs(p.y()) < 32768;
        if (small) {
            std::vector<U_POINT16> points;
            for (const QPoint& p : r.Points)
                points.push_back(point16_set(int16_t(p.x()), int16_t(p.y())));
            Append(polygon ? U_EMRPOLYGON16_set(bounds, uint32_t(points.size()), points.data())
                           : U_EMRPOLYLINE16_set(bounds, uint32_t(points.size()), points.data()));
            return;
        }
        std::vector<U_POINTL> points;
        for (const QPoint& p : r.Points)
            points.push_back(point32_set(p.x(), p.y()));
        Append(polygon ? U_EMRPOLYGON_set(bounds, uint32_t(points.size()), points.data())
                       : U_EMRPOLYLINE_set(bounds, uint32_t(points.size()), points.data()));
    }

    void Nested(const TMetafileRecord& r)
    {
        const TMetafile& nested = *r.Nested;
        // Both sizes are divisors below; an empty picture is left out as in TMetafile::Play.
        if (nested.GetWidth() <= 0 || nested.GetHeight() <= 0)
            return;
        const double sx = double(r.Rect.width()) / nested.GetWidth();
        const double sy = double(r.Rect.height()) / nested.GetHeight();
        // Saved before the transform changes, so that one RESTOREDC brings back the transform,
        // clip, background mode and selected objects together.
        Append(U_EMRSAVEDC_set());
        // Left multiplication applies the new transform before the existing one, which lets deeper
        // levels build on the outer ones.
        Append(U_EMRMODIFYWORLDTRANSFORM_set(
            xform_set(U_FLOAT(sx), 0, 0, U_FLOAT(sy), U_FLOAT(r.Rect.left()), U_FLOAT(r.Rect.top())),
            U_MWT_LEFTMULTIPLY));
        // This reference points into FLevels and is invalid once the vector grows, so it is read
        // only before push_back.
        const TLevel& outer = Level();
        TLevel inner;
        // Repeats the world transform in numbers for the clips. If the outer level has scale 0.5
        // and offset 10, a rectangle at left 20 starts at device position 10 + 20 * 0.5 = 20.
        inner.ScaleX = outer.ScaleX * sx;
        inner.ScaleY = outer.ScaleY * sy;
        inner.OffsetX = outer.OffsetX + r.Rect.left() * outer.ScaleX;
        inner.OffsetY = outer.OffsetY + r.Rect.top() * outer.ScaleY;
        // The clip in force at this moment, which may be narrower than the one the outer level
        // inherited.
        inner.Inherited = FClip;
        const std::optional<QRect> outerClip = FClip;
        FLevels.push_back(inner);
        Begin();
        Records(nested);
        // Must precede End: the restore deselects this level's objects, and only then may they be
        // deleted. The level is popped last because End reads its handles.
        Append(U_EMRRESTOREDC_set(-1));
        End();
        FLevels.pop_back();
        // RESTOREDC has put the device's clip back, and FClip has to follow it.
        FClip = outerClip;
    }

    void Records(const TMetafile& metafile)
    {
        for (const TMetafileRecord& r : metafile.GetRecords()) {
            switch (r.Op) {
            case TMetafileOp::moPen:
                SelectPen(r.Pen);
                break;
            case TMetafileOp::moBrush:
                SelectBrush(r.Brush);
                break;
            case TMetafileOp::moFont:
                SelectFont(r.Font);
                break;
            case TMetafileOp::moBkMode:
                SetBkMode(r.BkMode);
                break;
            case TMetafileOp::moClip:
                SetClip(r.Clip);
                break;
            case TMetafileOp::moLine:
                // LINETO draws from the current position, so the move is needed. Like the player's
                // thin line, it leaves out the end pixel.
                Append(U_EMRMOVETOEX_set(point32_set(r.From.x(), r.From.y())));
                Append(U_EMRLINETO_set(point32_set(r.To.x(), r.To.y())));
                break;
            case TMetafileOp::moPolyline:
                Points(r, false);
                break;
            case TMetafileOp::moPolygon:
                Points(r, true);
                break;
            case TMetafileOp::moRectangle:
                Append(U_EMRRECTANGLE_set(Box(r.Rect)));
                break;
            case TMetafileOp::moFillRect: {
                // Under a clear brush nothing is drawn, so the pen need not be switched.
                if (Level().CurrentBrush.style() == Qt::NoBrush)
                    break;
                // A rectangle without a pen fills one pixel less each way than its box.
                Append(selectobject_set(U_NULL_PEN, FHandles));
                // For left 0 and width 10 the box ends at 11, which fills pixels 0 to 9.
                Append(U_EMRRECTANGLE_set(Box(r.Rect.left(), r.Rect.top(), r.Rect.left() + r.Rect.width() + 1,
                                              r.Rect.top() + r.Rect.height() + 1)));
                // Later outlines need the level's pen again; Begin made one, so the handle is
                // valid.
                Append(selectobject_set(Level().Pen, FHandles));
                break;
            }
            case TMetafileOp::moEllipse:
                Append(U_EMRELLIPSE_set(Box(r.Rect)));
                break;
            case TMetafileOp::moText:
                Text(r);
                break;
            case TMetafileOp::moImage:
                Image(r);
                break;
            case TMetafileOp::moMetafile:
                if (r.Nested)
                    Nested(r);
                break;
            }
        }
    }

    const TMetafile& FMetafile;
    // Hands out the object numbers; its peak gives the handle count for the header.
    EMFHANDLES* FHandles = nullptr;
    QByteArray FData;
    // Includes the header and the end record.
    uint32_t FRecords = 0;
    U_FLOAT FScaleX = 1;
    U_FLOAT FScaleY = 1;
    std::vector<TLevel> FLevels;
    // The clip now selected, in device coordinates. All levels share it, so Nested saves and
    // resets it.
    std::optional<QRect> FClip;
};
} // namespace

QByteArray TMetafile::ToEmf() const
{
    return TEmfWriter(*this).Write();
}

void TMetafile::SaveToFile(const QString& fileName) const
{
    // Built completely before the file is opened, so a failure here does not touch the
    // destination.
    const QByteArray data = ToEmf();
    TSafeFileReplace file(fileName);
    // A short write counts as failure too, and leaves before Commit.
    if (file.Device().write(data) != data.size())
        throw EInOutError(QStringLiteral("Cannot write the picture to ") + fileName);
    file.Commit();
}
