/*
 * Steps through the bytes from offset 0, taking each record's type and size from its first eight
 * bytes, until the EOF record or the end of the data. What it gathers goes into a TEmfWalk, and
 * the header's own counts are then compared with what was walked. Valid is set only after that
 * comparison, so an early return leaves it false, with Problem set and the records read so far
 * still in the result.
 */
#pragma once
// Reads an enhanced metafile record by record, for tests: the header's checks, the texts drawn, the
// faces and escapements of the fonts made and the raster operations of the bitmaps.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstring>
#include <vector>

struct TEmfWalk {
    bool Valid = false;                  // " EMF" at 40, the header's byte and record counts right, EOF last
    QString Problem;                     // why not
    uint32_t Records = 0;                // as counted
    int Width = 0, Height = 0;           // szlDevice
    int FrameRight = 0, FrameBottom = 0; // rclFrame, 0.01 mm
    QStringList Texts;
    QStringList Faces;
    std::vector<int> Escapements;
    std::vector<int> FontHeights;
    std::vector<uint32_t> Rops;
    std::vector<uint32_t> Types;
    int Count(uint32_t type) const
    {
        int n = 0;
        for (uint32_t t : Types)
            n += t == type;
        return n;
    }
};

namespace emfwalk
{
// Record type numbers of the EMF format. The walk itself tells apart only Header, ExtCreateFont,
// ExtTextOutW, StretchDIBits and Eof; the others can be given to TEmfWalk::Count().
enum : uint32_t {
    Header = 1,
    Polygon16 = 86,
    Polyline16 = 87,
    Eof = 14,
    SaveDC = 33,
    RestoreDC = 34,
    ModifyWorldTransform = 36,
    SelectObject = 37,
    CreatePen = 38,
    CreateBrush = 39,
    Ellipse = 42,
    Rectangle = 43,
    LineTo = 54,
    FillRgn = 71,
    ExtSelectClipRgn = 75,
    StretchDIBits = 81,
    ExtCreateFont = 82,
    ExtTextOutW = 84,
};

// Copies the bytes because a text or field need not be aligned in memory. A field reaching past
// the end reads as 0.
inline uint32_t U32(const QByteArray& d, qsizetype at)
{
    uint32_t v = 0;
    if (at >= 0 && at + 4 <= d.size())
        std::memcpy(&v, d.constData() + at, 4);
    return v;
}

inline int32_t I32(const QByteArray& d, qsizetype at)
{
    return int32_t(U32(d, at));
}

// `count` is in UTF-16 units, not bytes. The text ends early at a NUL, as in a padded face name,
// or where the data ends.
inline QString Utf16(const QByteArray& d, qsizetype at, qsizetype count)
{
    QString s;
    for (qsizetype i = 0; i < count && at + 2 * i + 2 <= d.size(); ++i) {
        uint16_t c = 0;
        std::memcpy(&c, d.constData() + at + 2 * i, 2);
        if (c == 0)
            break;
        s += QChar(c);
    }
    return s;
}
} // namespace emfwalk

inline TEmfWalk WalkEmf(const QByteArray& d)
{
    using namespace emfwalk;
    TEmfWalk w;
    if (d.size() < 88 || U32(d, 0) != Header || d.mid(40, 4) != QByteArray(" EMF", 4)) {
        w.Problem = QStringLiteral("no EMF header");
        return w;
    }
    // The frame is left, top, right, bottom from offset 24, so right is 8 and bottom 12 bytes in.
    w.FrameRight = I32(d, 24 + 8);
    w.FrameBottom = I32(d, 24 + 12);
    w.Width = I32(d, 72);
    w.Height = I32(d, 76);
    qsizetype at = 0;
    uint32_t last = 0;
    while (at + 8 <= d.size()) {
        const uint32_t type = U32(d, at);
        const uint32_t size = U32(d, at + 4);
        // A size of 0 would keep `at` in place and the loop would never end; below 8 a record
        // cannot even hold its type and size.
        if (size < 8 || size % 4 != 0 || at + size > d.size()) {
            w.Problem = QStringLiteral("record %1 of type %2 has size %3").arg(w.Records).arg(type).arg(size);
            return w;
        }
        ++w.Records;
        w.Types.push_back(type);
        last = type;
        if (type == ExtCreateFont) {
            // The LOGFONTW starts at 12, after the record head and the font's handle: height at 0,
            // escapement at 8 and the 32-unit face name at 28 within it.
            w.FontHeights.push_back(I32(d, at + 12));
            w.Escapements.push_back(I32(d, at + 20));
            w.Faces << Utf16(d, at + 40, 32);
        } else if (type == ExtTextOutW) {
            const uint32_t chars = U32(d, at + 44);
            // The string's offset counts from the start of the record, not of the file.
            const uint32_t offset = U32(d, at + 48);
            w.Texts << Utf16(d, at + offset, chars);
        } else if (type == StretchDIBits) {
            w.Rops.push_back(U32(d, at + 68));
        }
        at += size;
        if (type == Eof)
            break;
    }
    // Bytes left over after the EOF record make `at` fall short: an EOF ending at 180 in a file of
    // 200 is reported even if the header says 200.
    if (at != d.size() || U32(d, 48) != uint32_t(d.size()))
        w.Problem = QStringLiteral("nBytes %1 of a file of %2").arg(U32(d, 48)).arg(d.size());
    else if (U32(d, 52) != w.Records)
        w.Problem = QStringLiteral("nRecords %1 of %2 records").arg(U32(d, 52)).arg(w.Records);
    else if (last != Eof)
        w.Problem = QStringLiteral("no EOF last");
    w.Valid = w.Problem.isEmpty();
    return w;
}

inline TEmfWalk WalkEmfFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        TEmfWalk w;
        w.Problem = QStringLiteral("cannot open ") + fileName;
        return w;
    }
    return WalkEmf(file.readAll());
}
