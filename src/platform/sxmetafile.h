#pragma once
// The recorded picture: a display list drawn on a reference device, replayed onto any painter at any size
// and exported as PNG, SVG or PDF. Tests read what was drawn from its records or its dump. Every record
// is one the enhanced metafile can express, so the list can also be written as one.

#include "sxcanvas.h"

#include <QStringList>

#include <vector>

class QPaintDevice;

enum class TMetafileOp {
    moPen,
    moBrush,
    moFont,
    moBkMode,
    moClip,
    moLine,
    moPolyline,
    moPolygon,
    moRectangle,
    moFillRect,
    moEllipse,
    moText,
    moImage,
    moMetafile,
};

struct TMetafileRecord {
    TMetafileOp Op = TMetafileOp::moLine;
    QPen Pen;
    QBrush Brush;
    TFont Font;
    TBkMode BkMode = TBkMode::bkOpaque;
    std::optional<QRect> Clip;
    // Lines: From to To. Shapes, images, metafiles: Rect (the destination). Text: From (top-left).
    QPoint From;
    QPoint To;
    QRect Rect;
    QRect Source;
    QPolygon Points;
    QString Text;
    QImage Image;
    TRasterOp Rop = SRCCOPY;
    std::shared_ptr<const TMetafile> Nested;
};

class TMetafile
{
public:
    // A picture of width x height pixels of a device of the given resolutions.
    TMetafile(int width, int height, int dpiX = 96, int dpiY = 96);

    int GetWidth() const { return FWidth; }
    int GetHeight() const { return FHeight; }
    void SetSize(int width, int height);
    int GetDpiX() const { return FDpiX; }
    int GetDpiY() const { return FDpiY; }

    const std::vector<TMetafileRecord>& GetRecords() const { return FRecords; }
    int GetRecordCount() const { return static_cast<int>(FRecords.size()); }
    void Add(TMetafileRecord record) { FRecords.push_back(std::move(record)); }
    void Clear() { FRecords.clear(); }
    // True when something was drawn (state changes alone draw nothing).
    bool HasDrawing() const;

    // The texts drawn, in order, those of nested metafiles included.
    QStringList Texts() const;
    // One line per record; nested metafiles indented below their record.
    QStringList Dump() const;

    // Plays the whole picture stretched into the target (in the painter's coordinates).
    void Play(QPainter& painter, const QRectF& target) const;
    // The picture on white at scale times its size.
    QImage ToImage(double scale = 1.0) const;
    // Exports; each replaces the file whole or leaves an earlier one untouched (EInOutError).
    void SaveToPng(const QString& fileName, double scale = 1.0) const;
    void SaveToSvg(const QString& fileName) const;
    // One page of the picture's physical size (pixels / dpi).
    void SaveToPdf(const QString& fileName) const;
    // An enhanced metafile in device pixels, its frame from the resolutions (sxmetafileemf.cpp).
    void SaveToFile(const QString& fileName) const;
    QByteArray ToEmf() const;

private:
    int FWidth;
    int FHeight;
    int FDpiX;
    int FDpiY;
    std::vector<TMetafileRecord> FRecords;
};

// A canvas recording into a metafile. Several canvases may record into the same metafile one after the
// other (a reopened page continues its list).
class TMetafileCanvas : public TCanvas
{
public:
    TMetafileCanvas(std::shared_ptr<TMetafile> metafile, TReferenceDevice device);
    const std::shared_ptr<TMetafile>& GetMetafile() const { return FMetafile; }

protected:
    void Emit(const TMetafileRecord& record) override;

private:
    std::shared_ptr<TMetafile> FMetafile;
};

// Carries out records on a painter; keeps the state records set. Clips are intersected with the clip the
// painter had when the player was made, so "no clip" returns to that.
class TMetafilePlayer
{
public:
    explicit TMetafilePlayer(QPainter& painter);
    ~TMetafilePlayer();
    TMetafilePlayer(const TMetafilePlayer&) = delete;
    TMetafilePlayer& operator=(const TMetafilePlayer&) = delete;

    void Play(const TMetafileRecord& record);

private:
    void DrawLine(QPointF from, QPointF to);
    QPen StrokePen() const;

    QPainter& FPainter;
    bool FRasterOps;
    QPen FPen;
    QBrush FBrush;
    TFont FFont;
    TBkMode FBkMode = TBkMode::bkOpaque;
    std::optional<QRect> FClip;
};

// Whether the device's paint engine has raster operations (images and windows do; PDF, SVG and
// printers do not).
bool DeviceHasRasterOps(QPainter& painter);
