#pragma once
// Graphs of whole records for the serial plot and average-by-hour tests: records read from the script
// fixtures or written here event by event, scored with their own settings, and what their metafiles
// drew with the pen and brush in force.

#include "graphtesting.h"

#include <QRegularExpression>

#include <memory>
#include <vector>

// A record read from the script fixtures, or built in the test, then scored.
struct TScoredFile {
    explicit TScoredFile(const char* fixture = nullptr)
    {
        if (fixture) {
            Container.GetRecord()->SetFileName(QStringLiteral(SX_FIXTURES_DIR "/scripts/") +
                                               QString::fromUtf8(fixture));
            Container.GetRecord()->LoadFromFile(Messages);
            Calculate();
        }
    }

    TSpirometryList& Timeline() { return *Container.GetRecord()->GetTimeline(); }
    void Reading(TDateTime time, Single value) { Timeline().AddReading(time, 1, {rtPEF}, {value}, {T3SYes}); }
    void Calculate()
    {
        const TSpirometryRecordReadOnly& view = *Container.GetRecordReadOnly();
        Score.GetInterpreter().SetInterpretation(*view.GetDemographic()->GetInterpretation(), view);
        Score.CalculateForRecord(view, &Messages);
    }
    const TSpirometryRecordReadOnly* Record() const { return Container.GetRecordReadOnly(); }

    TSpirometryRecordContainer Container;
    TCalculateSerix2bScore Score;
    TQuietMessages Messages;
};

// One drawing record with the pen and brush in force when it was drawn.
struct TDrawing {
    TMetafileOp Op;
    QRect Rect;
    QLine Line;
    QPolygon Points;
    QString Text;
    QPen Pen;
    QBrush Brush;
    TFont Font;
    std::optional<QRect> Clip;
};

inline std::vector<TDrawing> DrawingsOf(const TMetafile& metafile)
{
    std::vector<TDrawing> drawings;
    QPen pen;
    QBrush brush;
    TFont font;
    std::optional<QRect> clip;
    for (const TMetafileRecord& r : metafile.GetRecords()) {
        switch (r.Op) {
        case TMetafileOp::moPen:
            pen = r.Pen;
            break;
        case TMetafileOp::moBrush:
            brush = r.Brush;
            break;
        case TMetafileOp::moFont:
            font = r.Font;
            break;
        case TMetafileOp::moClip:
            clip = r.Clip;
            break;
        case TMetafileOp::moBkMode:
            break;
        default:
            drawings.push_back({r.Op, r.Rect, QLine(r.From, r.To), r.Points, r.Text, pen, brush, font, clip});
            if (r.Op == TMetafileOp::moText)
                drawings.back().Rect = QRect(r.From, QSize());
        }
    }
    return drawings;
}

inline TColor PenColour(const TDrawing& d)
{
    return QColorToColor(d.Pen.color());
}

inline TColor BrushColour(const TDrawing& d)
{
    return QColorToColor(d.Brush.color());
}

template <class Pred> std::vector<TDrawing> Where(const std::vector<TDrawing>& drawings, Pred pred)
{
    std::vector<TDrawing> out;
    for (const TDrawing& d : drawings) {
        if (pred(d))
            out.push_back(d);
    }
    return out;
}

// The dump without the pens, brushes and background modes, and with the colour left out of the fonts
// (a font that then says nothing new is left out too).
inline QStringList DumpWithoutColours(const TMetafile& metafile)
{
    static const QRegularExpression colour(QStringLiteral("\\$[0-9A-F]{6}"));
    QStringList lines;
    QString font;
    for (QString line : metafile.Dump()) {
        if (line.startsWith(QLatin1String("Pen ")) || line.startsWith(QLatin1String("Brush ")) ||
            line.startsWith(QLatin1String("BkMode ")))
            continue;
        if (line.startsWith(QLatin1String("Font "))) {
            line.replace(colour, QStringLiteral("$colour"));
            if (line == font)
                continue;
            font = line;
        }
        lines << line;
    }
    return lines;
}
