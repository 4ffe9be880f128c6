#pragma once
// What the audit reports drew on their first page: every text with its place and whether it stands on a
// light-blue field; rows of a page are the texts at about the same height.

#include "sxmetafile.h"
#include "ucreatesentrypatientreport.h"

#include <QList>
#include <QRect>
#include <QStringList>

#include <algorithm>

struct TDrawnText {
    QString Text;
    QPoint At;
    bool OnLightBlue = false;
};

// A fill or rectangle in the current brush that is the light blue of a missing value.
inline bool IsLightBlueField(const TMetafileRecord& r, const QBrush& brush)
{
    return (r.Op == TMetafileOp::moFillRect || r.Op == TMetafileOp::moRectangle) &&
           brush.style() == Qt::SolidPattern && QColorToColor(brush.color()) == clSentryLightBlue;
}

inline QList<TDrawnText> DrawnTexts(const TMetafile& page)
{
    QList<QRect> blue;
    QList<TDrawnText> texts;
    QBrush brush;
    for (const TMetafileRecord& r : page.GetRecords()) {
        if (r.Op == TMetafileOp::moBrush)
            brush = r.Brush;
        if (IsLightBlueField(r, brush))
            blue << r.Rect;
        if (r.Op == TMetafileOp::moText) {
            const bool onBlue = std::any_of(blue.begin(), blue.end(),
                                            [&](const QRect& rect) { return rect.contains(r.From); });
            texts << TDrawnText{r.Text, r.From, onBlue};
        }
    }
    return texts;
}

// How many light-blue fields the page has.
inline int LightBlueFields(const TMetafile& page)
{
    int count = 0;
    QBrush brush;
    for (const TMetafileRecord& r : page.GetRecords()) {
        if (r.Op == TMetafileOp::moBrush)
            brush = r.Brush;
        if (IsLightBlueField(r, brush))
            ++count;
    }
    return count;
}

inline const TDrawnText* FindText(const QList<TDrawnText>& texts, const QString& text, int occurrence = 0)
{
    for (const TDrawnText& t : texts)
        if (t.Text == text && occurrence-- == 0)
            return &t;
    return nullptr;
}

// The texts of the row of a text, left to right, each with "*" when it is on light blue.
inline QStringList RowOf(const QList<TDrawnText>& texts, const QString& text, int occurrence = 0)
{
    const TDrawnText* anchor = FindText(texts, text, occurrence);
    if (!anchor)
        return {};
    QList<TDrawnText> row;
    for (const TDrawnText& t : texts)
        if (std::abs(t.At.y() - anchor->At.y()) < 8)
            row << t;
    std::sort(row.begin(), row.end(),
              [](const TDrawnText& a, const TDrawnText& b) { return a.At.x() < b.At.x(); });
    QStringList out;
    for (const TDrawnText& t : row)
        out << t.Text + (t.OnLightBlue ? QStringLiteral("*") : QString());
    return out;
}
