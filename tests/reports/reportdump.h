/*
 * Turns a built document into indented lines by walking its objects and testing with dynamic_cast
 * what each one is. Document clears the lines and starts the walk at depth 0; Object picks the
 * kind, and Object, Cell and Table call one another for nested content, one depth further in. They
 * gather their lines in one shared member, while the helpers for commands, positions and spacings
 * just return text for a line. An object, cell or command that no test matches still leaves a text
 * with a question mark. The first match wins, so a derived class has to be tested before its base.
 */
#pragma once
// A report document as text, one object a line, nested objects indented: what a generator built (kinds,
// positions and modifiers, commands, table cells with their spans and commands, texts), without laying
// it out. Pictures are named by the map given, or "?".

#include "vornreportcommands.h"
#include "vornreportcontainers.h"
#include "vornreportdrawingobjects.h"
#include "vornreportengine.h"

#include <QMap>

#include <QStringList>
#include <typeinfo>

using TPictureNames = QMap<const TMetafile*, QString>;

inline QString ModifierNames(quint16 bits)
{
    // The name at index n stands for bit n, so the order here must follow the values of the
    // modifier bits. Bits 0x21, for example, are bits 0 and 5 and give "PageDown+CenterWidth".
    static const char* names[] = {"PageDown",   "PageRight",         "LeftOfReport", "LeftOfPage",
                                  "TopOfPage",  "CenterWidth",       "CenterHeight", "Center",
                                  "LeftIfDown", "CenterHeightIfDown"};
    QStringList parts;
    // Bits from 10 upwards have no name and are passed over; a value with just such bits gives an
    // empty text.
    for (int bit = 0; bit < 10; ++bit) {
        if (bits & (1u << bit))
            parts << QString::fromLatin1(names[bit]);
    }
    return parts.join(QLatin1Char('+'));
}

class TReportDumper
{
public:
    // Without a map each picture is shown as "?".
    explicit TReportDumper(TPictureNames names = {}) : FNames(std::move(names)) {}

    QStringList Document(TVornReportDocumentObjectList& list)
    {
        // Starting from an empty list lets one dumper serve several documents in turn.
        FLines.clear();
        List(list, 0);
        return FLines;
    }

private:
    // Two spaces a depth and none at depth 0. Skeleton and Block rely on this: they take a line
    // that starts with a space as part of the object above it.
    void Line(int depth, const QString& text) { FLines << QString(depth * 2, QLatin1Char(' ')) + text; }

    void List(TVornReportDocumentObjectList& list, int depth)
    {
        for (int i = 0; i < list.GetCount(); ++i)
            Object(*list.GetItem(i), depth);
    }

    static QString SpacingsText(const TVornReportSpacings& s)
    {
        // The numbers stand in the order left, right, top, bottom. The two keep flags add a word
        // when set, so plain spacings stay short.
        QString text =
            QStringLiteral("Spacings %1,%2,%3,%4").arg(s.Left).arg(s.Right).arg(s.Top).arg(s.Bottom);
        if (s.KeepLeftAtEdge)
            text += QStringLiteral(" keep-left");
        if (s.KeepTopAtEdge)
            text += QStringLiteral(" keep-top");
        return text;
    }

    // Returns the text instead of adding a line, because a command also appears inside the braces
    // of a table cell and within a list of commands.
    QString Command(TVornReportCommandObject& command)
    {
        if (auto* c = dynamic_cast<TVornReportSetStyle*>(&command))
            return QStringLiteral("Style %1").arg(c->Style);
        if (auto* c = dynamic_cast<TVornReportSetSpacings*>(&command))
            return SpacingsText(c->Spacings);
        if (auto* c = dynamic_cast<TVornReportSetIndentationFromStyle*>(&command))
            return QStringLiteral("Indentation %1").arg(c->Style);
        if (auto* c = dynamic_cast<TVornReportSetTextAlignment*>(&command))
            return QStringLiteral("Alignment %1").arg(c->Alignment);
        if (auto* c = dynamic_cast<TVornReportSetOrientation*>(&command))
            return c->Landscape ? QStringLiteral("Orientation landscape")
                                : QStringLiteral("Orientation portrait");
        if (auto* c = dynamic_cast<TVornReportSetWatermark*>(&command))
            return QStringLiteral("Watermark %1").arg(c->Bitmaps.size());
        // The colour is padded to six hexadecimal digits, so black shows as 000000; the number
        // after it is the Qt brush style, where the pen below has its width.
        if (auto* c = dynamic_cast<TVornReportSetBrush*>(&command))
            return QStringLiteral("Brush %1 %2")
                .arg(QColorToColor(c->Brush.color()), 6, 16, QLatin1Char('0'))
                .arg(int(c->Brush.style()));
        if (auto* c = dynamic_cast<TVornReportSetPen*>(&command))
            return QStringLiteral("Pen %1 %2")
                .arg(QColorToColor(c->Pen.color()), 6, 16, QLatin1Char('0'))
                .arg(c->Pen.width());
        // A list calls Command again for its members and joins them with semicolons, so it stays
        // on one line however deep the lists nest.
        if (auto* c = dynamic_cast<TVornReportSetListOfCommands*>(&command)) {
            QStringList parts;
            for (int i = 0; i < c->GetCount(); ++i)
                parts << Command(c->GetCommand(i));
            return parts.join(QStringLiteral("; "));
        }
        return QStringLiteral("Command ?");
    }

    QString Position(const TVornReportPositionerFromLastCell& positioner)
    {
        // A positioner that is not the one to the right is shown as "down", whatever its class.
        QString text = dynamic_cast<const TVornReportCellPositionerRight*>(&positioner)
                           ? QStringLiteral("right")
                           : QStringLiteral("down");
        // Without modifiers just the direction is written. With bit 0 set, a cell to the right
        // reads "right PageDown".
        if (positioner.ModifierBits)
            text += QLatin1Char(' ') + ModifierNames(positioner.ModifierBits);
        return text;
    }

    // The prefix holds what the caller knows of the cell, either its position or its place in a
    // table, and opens the cell's first line. Nested lines get prefixes of their own.
    void Cell(TVornReportCell& cell, int depth, const QString& prefix)
    {
        if (auto* c = dynamic_cast<TVornReportShrinkingParagraphCell*>(&cell))
            return Line(depth, prefix + QStringLiteral("Shrinking \"%1\"").arg(c->Text));
        if (auto* c = dynamic_cast<TVornReportParagraphCell*>(&cell))
            return Line(depth, prefix + QStringLiteral("Paragraph \"%1\"").arg(c->Text));
        if (auto* c = dynamic_cast<TVornReportSingleLineTextCell*>(&cell))
            return Line(depth, prefix + QStringLiteral("Text \"%1\"").arg(c->Text));
        // A picture is found by the address of its metafile, so the map has to be made from the
        // very objects that the document holds; an equal copy would show as "?".
        if (auto* c = dynamic_cast<TVornReportMetafileCell*>(&cell))
            return Line(depth, prefix + QStringLiteral("Picture ") +
                                   FNames.value(c->GetGraphic().get(), QStringLiteral("?")));
        if (auto* c = dynamic_cast<TVornReportRectangleCell*>(&cell))
            return Line(depth,
                        prefix + QStringLiteral("Rectangle %1x%2").arg(c->WidthValue).arg(c->HeightValue));
        if (dynamic_cast<TVornReportDoNothingCell*>(&cell))
            return Line(depth, prefix + QStringLiteral("Empty"));
        // Compares the exact class. A dynamic_cast would also take the classes derived from it,
        // which have to go on to the tests below.
        if (typeid(cell) == typeid(TVornReportNoNaturalSizeSplitCell))
            return Line(depth, prefix + QStringLiteral("Rule"));
        if (dynamic_cast<TVornReportBitmapCell*>(&cell))
            return Line(depth, prefix + QStringLiteral("Bitmap"));
        // The caption comes from the live button inside the cell; another kind of control gives
        // "?" as its caption.
        if (auto* c = dynamic_cast<TVornReportWinControlScreenCell*>(&cell)) {
            auto* button = dynamic_cast<TVornReportButton*>(&c->GetControl());
            return Line(depth, prefix + QStringLiteral("Button \"%1\"")
                                            .arg(button ? button->GetButton()->text() : QStringLiteral("?")));
        }
        if (auto* c = dynamic_cast<TVornReportTableCell*>(&cell))
            return Table(*c, depth, prefix);
        // The base class decides that the members are listed; the three tests inside choose the
        // name, with "List" for a container that is none of them.
        if (auto* c = dynamic_cast<TVornReportContainerListCell*>(&cell)) {
            QString kind = QStringLiteral("List");
            if (dynamic_cast<TVornReportHorizontalList*>(c))
                kind = QStringLiteral("Horizontal");
            else if (dynamic_cast<TVornReportVerticalList*>(c))
                kind = QStringLiteral("Vertical");
            else if (dynamic_cast<TVornReportArrangeHorizontal*>(c))
                kind = QStringLiteral("Arrange");
            Line(depth, prefix + kind);
            // Members go through Object, not Cell, so that their commands and positions are shown
            // as well.
            for (int i = 0; i < c->GetCount(); ++i)
                Object(*c->GetContained(i).Object, depth + 1);
            return;
        }
        Line(depth, prefix + QStringLiteral("Cell ?"));
    }

    void Table(TVornReportTableCell& table, int depth, const QString& prefix)
    {
        Line(depth,
             prefix + QStringLiteral("Table %1x%2").arg(table.GetRowCount()).arg(table.GetColumnCount()));
        for (int r = 0; r < table.GetRowCount(); ++r) {
            for (int c = 0; c < table.GetColumnCount(); ++c) {
                // A cell with spans fills several grid places but is written once, at its anchor;
                // the places it covers are skipped.
                if (!table.IsAnchor(r, c))
                    continue;
                const TVornReportTableCellData& data = table.GetData(r, c);
                QString where = QStringLiteral("[%1,%2").arg(r).arg(c);
                // Spans are written when they differ from 1x1, rows first: a cell at row 0, column
                // 1 over two columns starts with "[0,1 1x2]".
                if (data.RowSpan != 1 || data.ColSpan != 1)
                    where += QStringLiteral(" %1x%2").arg(data.RowSpan).arg(data.ColSpan);
                where += QStringLiteral("] ");
                if (data.StyleCommand)
                    where += QLatin1Char('{') + Command(*data.StyleCommand) + QStringLiteral("} ");
                // An anchor without a cell leaves no line, and its place and style command are
                // then not shown either.
                if (data.Cell)
                    Cell(*data.Cell, depth + 1, where);
            }
        }
    }

    // Commands become one line, display objects hand over to Cell with their position in front,
    // and groups and tables write a line of their own before their members.
    void Object(TVornReportDocumentObject& object, int depth)
    {
        if (auto* command = dynamic_cast<TVornReportCommandObject*>(&object))
            return Line(depth, Command(*command));
        if (auto* display = dynamic_cast<TVornReportDisplayObject*>(&object))
            return Cell(display->GetCell(), depth, Position(display->GetPositioner()) + QStringLiteral(": "));
        if (auto* group = dynamic_cast<TVornReportKeepTogetherObject*>(&object)) {
            Line(depth, QStringLiteral("KeepTogether"));
            for (int i = 0; i < group->GetCount(); ++i)
                Object(*group->GetMember(i), depth + 1);
            return;
        }
        if (auto* table = dynamic_cast<TVornReportTableObject*>(&object)) {
            Line(depth, QStringLiteral("TableObject keep %1").arg(table->KeepWithRows));
            // Header members come first, then the table, both one depth in, so a heading is read
            // as part of its table. Block depends on this when it walks back from a heading to the
            // object's own line.
            for (int i = 0; i < table->GetHeaderCount(); ++i)
                Object(*table->GetHeaderMember(i).Object, depth + 1);
            Object(table->GetTableObject(), depth + 1);
            return;
        }
        Line(depth, QStringLiteral("Object ?"));
    }

    // The keys are compared and not followed, so the map keeps no metafile alive.
    TPictureNames FNames;
    QStringList FLines;
};
