/*
 * Lets a change of drawing state stand in a document like any other object: it has no size, places
 * nothing and acts when its turn to draw comes. Draw leads to Execute, either directly or through
 * a TVornReportCommandInterpreter that supplies the drawer. The concrete commands store their
 * values at construction and write them to the drawer when executed. Several commands can be
 * bundled into a list that is itself a command.
 */
#pragma once
// Commands: document objects that change the drawing state (style, alignment, spacings, indentations,
// brush, pen, orientation, watermarks) between the objects that draw.

#include "vornreportengine.h"

#include <QBrush>
#include <QImage>
#include <QPen>

// A concrete command has to supply Execute; the size questions, positioning, measuring and drawing
// are settled here.
class TVornReportCommandObject : public TVornReportDocumentObject
{
    SX_VORN_CLASS(TVornReportCommandObject)
public:
    // The size questions are all answered with true, so a command among the contents of a
    // container cannot turn the container's answer, which needs every part to agree, to false.
    bool IsWidthResolvable(TVornReportDrawer&) override { return true; }
    bool IsHeightResolvable(TVornReportDrawer&) override { return true; }
    bool IsWidthTableFree(TVornReportDrawer&) override { return true; }
    bool IsHeightTableFree(TVornReportDrawer&) override { return true; }
    bool IsWidthNotTableMinimum(TVornReportDrawer&) override { return true; }
    bool IsHeightNotTableMinimum(TVornReportDrawer&) override { return true; }
    // Nothing happens while positioning or measuring. In a container, which measures all its
    // contents before drawing them, a command therefore does not influence the sizes found in that
    // pass.
    void Position(TVornReportLayout&) override {}
    void Measure(TVornReportLayout&) override {}
    void Draw(TVornReportLayout& layout) override;
    // A command list calls this directly, without Draw, so an override must do its whole work from
    // these two arguments.
    virtual void Execute(TVornReportPosition& position, TVornReportDrawer& drawer) = 0;
};

// Serves the commands of a loop or a container for its drawer.
class TVornReportCommandInterpreter
{
public:
    // A reference is kept, so the drawer must outlive the interpreter and cannot be exchanged.
    // Containers build a new interpreter when they meet another drawer.
    explicit TVornReportCommandInterpreter(TVornReportDrawer& drawer) : FDrawer(drawer) {}
    void Execute(TVornReportCommandObject& command, TVornReportPosition& position);
    TVornReportDrawer& GetDrawer() const { return FDrawer; }

private:
    TVornReportDrawer& FDrawer;
};

// Fits wherever a single command is expected, such as the style command of a table cell, and may
// itself contain further lists.
class TVornReportSetListOfCommands : public TVornReportCommandObject
{
    SX_VORN_CLASS(TVornReportSetListOfCommands)
public:
    void Add(std::unique_ptr<TVornReportCommandObject> command) { FCommands.push_back(std::move(command)); }
    int GetCount() const { return static_cast<int>(FCommands.size()); }
    TVornReportCommandObject& GetCommand(int index) const
    {
        // An index outside 0 to GetCount() - 1 throws std::out_of_range; a negative one becomes a
        // huge unsigned value and throws too.
        return *FCommands.at(static_cast<size_t>(index));
    }
    void Execute(TVornReportPosition& position, TVornReportDrawer& drawer) override;

private:
    std::vector<std::unique_ptr<TVornReportCommandObject>> FCommands;
};

class TVornReportSetStyle : public TVornReportCommandObject
{
    SX_VORN_CLASS(TVornReportSetStyle)
public:
    explicit TVornReportSetStyle(int style) : Style(style) {}
    // Looked up in the drawer's style sheet when the command runs, not when it is built; -1
    // switches the command off.
    int Style;
    void Execute(TVornReportPosition& position, TVornReportDrawer& drawer) override;
};

class TVornReportSetTextAlignment : public TVornReportCommandObject
{
    SX_VORN_CLASS(TVornReportSetTextAlignment)
public:
    explicit TVornReportSetTextAlignment(quint8 alignment) : Alignment(alignment) {}
    // Paragraph layout tests this for raJustified, raRight and raCentre; with another value the
    // lines start at the left edge.
    quint8 Alignment;
    void Execute(TVornReportPosition& position, TVornReportDrawer& drawer) override;
};

class TVornReportSetSpacings : public TVornReportCommandObject
{
    SX_VORN_CLASS(TVornReportSetSpacings)
public:
    explicit TVornReportSetSpacings(const TVornReportSpacings& spacings) : Spacings(spacings) {}
    TVornReportSpacings Spacings;
    void Execute(TVornReportPosition& position, TVornReportDrawer& drawer) override;
};

// Mixes two styles: the current one stays in force but gets the indentations of the numbered one,
// which must exist in the drawer's style sheet when the command runs.
class TVornReportSetIndentationFromStyle : public TVornReportCommandObject
{
    SX_VORN_CLASS(TVornReportSetIndentationFromStyle)
public:
    explicit TVornReportSetIndentationFromStyle(int style) : Style(style) {}
    int Style;
    void Execute(TVornReportPosition& position, TVornReportDrawer& drawer) override;
};

class TVornReportSetBrush : public TVornReportCommandObject
{
    SX_VORN_CLASS(TVornReportSetBrush)
public:
    explicit TVornReportSetBrush(const QBrush& brush) : Brush(brush) {}
    // Held by value. A texture inside it shares the pixels of its image through Qt's implicit
    // sharing, so the QImage object handed to MakeBrushCommand is not needed afterwards.
    QBrush Brush;
    void Execute(TVornReportPosition& position, TVornReportDrawer& drawer) override;
};

class TVornReportSetPen : public TVornReportCommandObject
{
    SX_VORN_CLASS(TVornReportSetPen)
public:
    explicit TVornReportSetPen(const QPen& pen) : Pen(pen) {}
    QPen Pen;
    void Execute(TVornReportPosition& position, TVornReportDrawer& drawer) override;
};

class TVornReportSetOrientation : public TVornReportCommandObject
{
    SX_VORN_CLASS(TVornReportSetOrientation)
public:
    explicit TVornReportSetOrientation(bool landscape) : Landscape(landscape) {}
    bool Landscape;
    void Execute(TVornReportPosition& position, TVornReportDrawer& drawer) override;
};

class TVornReportSetWatermark : public TVornReportCommandObject
{
    SX_VORN_CLASS(TVornReportSetWatermark)
public:
    // The bitmaps are borrowed.
    explicit TVornReportSetWatermark(std::vector<const QImage*> bitmaps) : Bitmaps(std::move(bitmaps)) {}
    // Handed to the drawer when the command executes, so the images must live at least until then.
    std::vector<const QImage*> Bitmaps;
    void Execute(TVornReportPosition& position, TVornReportDrawer& drawer) override;
};

std::unique_ptr<TVornReportSetListOfCommands>
MakeListOfCommands(std::vector<std::unique_ptr<TVornReportCommandObject>> commands);
std::unique_ptr<TVornReportCommandObject> MakeStyleCommand(int style);
std::unique_ptr<TVornReportCommandObject> MakeTextAlignmentCommand(quint8 alignment);
// Left, right, top, bottom (not the style setter's order).
std::unique_ptr<TVornReportCommandObject> MakeSpacingsCommand(qint32 left, qint32 right, qint32 top,
                                                              qint32 bottom, bool keepLeftAtEdge,
                                                              bool keepTopAtEdge, bool overflowAcross,
                                                              bool overflowDown);
std::unique_ptr<TVornReportCommandObject> MakeBrushCommand(TColor colour, Qt::BrushStyle style,
                                                           const QImage* bitmap = nullptr);
std::unique_ptr<TVornReportCommandObject> MakePenCommand(TColor colour, Qt::PenStyle style, int width);
std::unique_ptr<TVornReportCommandObject> MakeIndentationCommand(int style);
std::unique_ptr<TVornReportCommandObject> MakeWatermarkCommand(std::vector<const QImage*> bitmaps);

// Both overloads append at the end, so the style affects what is added after this call.
void AddStyleCommand(TVornReportDocument& document, int style);
void AddStyleCommand(TVornReportDocumentObjectList& list, int style);
void AddOrientationCommand(TVornReportDocument& document, bool landscape);
// Takes the edges in the same order as MakeSpacingsCommand, followed by the same four flags.
void AddSpacingsCommand(TVornReportDocument& document, qint32 left, qint32 right, qint32 top, qint32 bottom,
                        bool keepLeftAtEdge, bool keepTopAtEdge, bool overflowAcross, bool overflowDown);
void AddWatermarkCommand(TVornReportDocument& document, std::vector<const QImage*> bitmaps);
