/*
 * Applies drawing commands to the drawer's state and builds such commands for documents, lists and
 * tables. The style commands change all or part of the state's Style and then hand the complete
 * style to the current page through SelectStyle, so that what is measured or drawn there next uses
 * it. Orientation and watermarks bypass the style and go straight to the drawer. The Make
 * functions return a command the caller owns, while the Add functions give one to a document or
 * object list.
 */
#include "vornreportcommands.h"

// A layout made by a container carries an interpreter, and the command then runs against the
// interpreter's drawer. Without one it runs against the layout's own drawer. Both ways end in the
// same Execute override.
void TVornReportCommandObject::Draw(TVornReportLayout& layout)
{
    if (layout.Interpreter)
        layout.Interpreter->Execute(*this, layout.Current);
    else
        Execute(layout.Current, layout.GetDrawer());
}

void TVornReportCommandInterpreter::Execute(TVornReportCommandObject& command, TVornReportPosition& position)
{
    command.Execute(position, FDrawer);
}

namespace
{
// The current page takes the state's style.
void SelectStyle(TVornReportPosition& position, TVornReportDrawer& drawer)
{
    // The page must be current before it takes the style, and the state must already hold the new
    // value, so the commands call this as their last step.
    drawer.MakeCurrent(position.Page);
    position.Page->SelectDrawerStyle(drawer.GetState().Style);
}
} // namespace

void TVornReportSetListOfCommands::Execute(TVornReportPosition& position, TVornReportDrawer& drawer)
{
    for (const auto& command : FCommands)
        command->Execute(position, drawer);
}

void TVornReportSetStyle::Execute(TVornReportPosition& position, TVornReportDrawer& drawer)
{
    // -1 means no style: the state and the page stay as earlier commands left them.
    if (Style == -1)
        return;
    // The whole style is copied, so an alignment, spacing, brush or pen set by an earlier command
    // is lost. A command that adjusts one of these has to come after this one.
    drawer.GetState().Style = *drawer.GetStyle()->GetDrawerStyle(Style);
    SelectStyle(position, drawer);
}

void TVornReportSetTextAlignment::Execute(TVornReportPosition& position, TVornReportDrawer& drawer)
{
    drawer.GetState().Style.TextStyle.Alignment = Alignment;
    SelectStyle(position, drawer);
}

void TVornReportSetSpacings::Execute(TVornReportPosition& position, TVornReportDrawer& drawer)
{
    drawer.GetState().Style.Spacings = Spacings;
    SelectStyle(position, drawer);
}

void TVornReportSetIndentationFromStyle::Execute(TVornReportPosition& position, TVornReportDrawer& drawer)
{
    // The numbered style is used as a source for its indentations alone; alignment, spacings,
    // brush and pen of the current style stay.
    drawer.GetState().Style.Indentations = drawer.GetStyle()->GetDrawerStyle(Style)->Indentations;
    SelectStyle(position, drawer);
}

void TVornReportSetBrush::Execute(TVornReportPosition& position, TVornReportDrawer& drawer)
{
    drawer.GetState().Style.Brush = Brush;
    SelectStyle(position, drawer);
}

void TVornReportSetPen::Execute(TVornReportPosition& position, TVornReportDrawer& drawer)
{
    drawer.GetState().Style.Pen = Pen;
    SelectStyle(position, drawer);
}

// The position is not used and no style is selected again, unlike in the style commands.
void TVornReportSetOrientation::Execute(TVornReportPosition&, TVornReportDrawer& drawer)
{
    drawer.SetOrientation(Landscape);
}

void TVornReportSetWatermark::Execute(TVornReportPosition& position, TVornReportDrawer& drawer)
{
    drawer.SetWatermarkBitmaps(Bitmaps, position);
}

// Ownership of the commands moves into the list in the given order. The list's Execute
// dereferences each entry, so none may be null.
std::unique_ptr<TVornReportSetListOfCommands>
MakeListOfCommands(std::vector<std::unique_ptr<TVornReportCommandObject>> commands)
{
    auto list = std::make_unique<TVornReportSetListOfCommands>();
    for (auto& command : commands)
        list->Add(std::move(command));
    return list;
}

std::unique_ptr<TVornReportCommandObject> MakeStyleCommand(int style)
{
    return std::make_unique<TVornReportSetStyle>(style);
}

std::unique_ptr<TVornReportCommandObject> MakeTextAlignmentCommand(quint8 alignment)
{
    return std::make_unique<TVornReportSetTextAlignment>(alignment);
}

std::unique_ptr<TVornReportCommandObject> MakeSpacingsCommand(qint32 left, qint32 right, qint32 top,
                                                              qint32 bottom, bool keepLeftAtEdge,
                                                              bool keepTopAtEdge, bool overflowAcross,
                                                              bool overflowDown)
{
    // The eight values fill TVornReportSpacings by position, so the order here must follow the
    // order of its fields.
    return std::make_unique<TVornReportSetSpacings>(TVornReportSpacings{
        left, right, top, bottom, keepLeftAtEdge, keepTopAtEdge, overflowAcross, overflowDown});
}

std::unique_ptr<TVornReportCommandObject> MakeBrushCommand(TColor colour, Qt::BrushStyle style,
                                                           const QImage* bitmap)
{
    QBrush brush(ColorToQColor(colour), style);
    // setTextureImage also switches the brush to Qt::TexturePattern, so a usable bitmap overrides
    // the style passed in. A null pointer or a null image leaves the plain coloured brush.
    if (bitmap && !bitmap->isNull())
        brush.setTextureImage(*bitmap);
    return std::make_unique<TVornReportSetBrush>(brush);
}

std::unique_ptr<TVornReportCommandObject> MakePenCommand(TColor colour, Qt::PenStyle style, int width)
{
    // Width 0 gives Qt's cosmetic pen, which stays one pixel wide under any scaling.
    return std::make_unique<TVornReportSetPen>(QPen(QBrush(ColorToQColor(colour)), width, style));
}

std::unique_ptr<TVornReportCommandObject> MakeIndentationCommand(int style)
{
    return std::make_unique<TVornReportSetIndentationFromStyle>(style);
}

std::unique_ptr<TVornReportCommandObject> MakeWatermarkCommand(std::vector<const QImage*> bitmaps)
{
    return std::make_unique<TVornReportSetWatermark>(std::move(bitmaps));
}

void AddStyleCommand(TVornReportDocument& document, int style)
{
    document.Add(MakeStyleCommand(style));
}

void AddStyleCommand(TVornReportDocumentObjectList& list, int style)
{
    list.Add(MakeStyleCommand(style));
}

void AddOrientationCommand(TVornReportDocument& document, bool landscape)
{
    document.Add(std::make_unique<TVornReportSetOrientation>(landscape));
}

void AddSpacingsCommand(TVornReportDocument& document, qint32 left, qint32 right, qint32 top, qint32 bottom,
                        bool keepLeftAtEdge, bool keepTopAtEdge, bool overflowAcross, bool overflowDown)
{
    document.Add(MakeSpacingsCommand(left, right, top, bottom, keepLeftAtEdge, keepTopAtEdge, overflowAcross,
                                     overflowDown));
}

void AddWatermarkCommand(TVornReportDocument& document, std::vector<const QImage*> bitmaps)
{
    document.Add(MakeWatermarkCommand(std::move(bitmaps)));
}
