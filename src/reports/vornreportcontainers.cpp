/*
 * Measures and draws cells that hold other document objects. Prepare discards earlier
 * measurements; a size question or a draw then runs Arrange, which supplies the interpreter,
 * protects the drawer state and calls the subclass's LayOut. LayOut decides the offsets and lets
 * MeasureAt measure each object, with the result kept beside the object for reuse. Drawing
 * arranges once more for the final position and starts each object at its stored content origin. A
 * slot without an object takes no room.
 */
#include "vornreportcontainers.h"

TVornReportContainerCell::TVornReportContainerCell(bool splitAcross, bool splitDown)
    : SplitAcross(splitAcross), SplitDown(splitDown)
{
}

TVornReportContainerCell::~TVornReportContainerCell() = default;

void TVornReportContainerCell::Arrange(const TVornReportPosition& position)
{
    // The interpreter holds its drawer by reference and cannot be redirected, so another drawer
    // needs a new one. GetInterpreter dereferences this pointer, hence Arrange has to run before
    // it is used.
    if (!FInterpreter || &FInterpreter->GetDrawer() != position.Drawer)
        FInterpreter = std::make_unique<TVornReportCommandInterpreter>(*position.Drawer);
}

// ---------------------------------------------------------------------------------------------------

void TVornReportContainedDocumentObjectData::Reset()
{
    Start.Reset();
    EndBelow.Reset();
    EndRight.Reset();
    EndCorner.Reset();
    ContentOrigin.Reset();
    // -1 marks the sizes as not measured. Zero would not do, because a command has a measured size
    // of 0.
    ContentHeight = ContentWidth = TotalHeight = TotalWidth = -1;
}

void TVornReportContainedDocumentObjectData::SetObject(std::unique_ptr<TVornReportDocumentObject> object)
{
    Object = std::move(object);
    // The old measurements belong to the replaced object; without this MeasureAt could reuse them
    // for the new one.
    Reset();
}

TVornReportContainerListCell::TVornReportContainerListCell(bool splitAcross, bool splitDown,
                                                           TVornReportObjects objects)
    : TVornReportContainerOf(splitAcross, splitDown)
{
    FContents.resize(objects.size());
    for (size_t i = 0; i < objects.size(); ++i)
        FContents[i].SetObject(std::move(objects[i]));
}

void TVornReportContainerListCell::SetContained(int index, std::unique_ptr<TVornReportDocumentObject> object)
{
    // An index out of range throws. Nothing is laid out here; the next size question or draw
    // arranges the contents again.
    FContents.at(static_cast<size_t>(index)).SetObject(std::move(object));
}

bool TVornReportContainerListCell::EveryPart(
    const std::function<bool(TVornReportDocumentObject&)>& test) const
{
    for (const auto& data : FContents) {
        // Empty slots are passed over, and the first part that fails the test ends the search.
        if (data.Object && !test(*data.Object))
            return false;
    }
    return true;
}

void TVornReportContainerListCell::Prepare(TVornReportDrawer& drawer)
{
    FScratch.Reset();
    for (auto& data : FContents) {
        // Cells must be prepared before they are measured, since text cells measure the text left
        // after macro substitution. Commands have no cell and fall through the cast.
        if (auto* display = dynamic_cast<TVornReportDisplayObject*>(data.Object.get()))
            display->GetCell().Prepare(drawer);
        data.Reset();
    }
}

void TVornReportContainerListCell::MeasureAt(const TVornReportPosition& position,
                                             TVornReportContainedDocumentObjectData& data, int dx, int dy)
{
    FScratch = position.Moved(dx, dy);
    TVornReportDrawer& drawer = *position.Drawer;
    // The sizes of an empty slot stay -1, which the LayOut loops clamp to 0 when they advance.
    if (!data.Object)
        return;
    // A measurement is reused when the object starts at the same place, has been measured since
    // the last Reset, and depends on no table in either direction. A table can change a size
    // without moving the start, so such objects are measured each time.
    if (FScratch == data.Start && data.TotalWidth >= 0 && data.Object->IsWidthTableFree(drawer) &&
        data.Object->IsHeightTableFree(drawer))
        return;
    data.Start = FScratch;
    TVornReportLayout layout;
    layout.StartAt(FScratch);
    layout.Interpreter = &GetInterpreter();
    data.Object->Measure(layout);
    if (auto* display = dynamic_cast<TVornReportDisplayObject*>(data.Object.get())) {
        const TVornReportCellMeasure& m = display->GetMeasured();
        data.ContentOrigin = m.ContentOrigin;
        data.EndBelow = m.EndBelow;
        data.EndRight = m.EndRight;
        data.EndCorner = m.EndCorner;
        data.ContentWidth = m.ContentWidth;
        data.ContentHeight = m.ContentHeight;
        data.TotalWidth = m.TotalWidth;
        data.TotalHeight = m.TotalHeight;
    } else {
        // Commands take no room; they act when the container draws.
        data.ContentOrigin = data.EndBelow = data.EndRight = data.EndCorner = FScratch;
        data.ContentWidth = data.ContentHeight = data.TotalWidth = data.TotalHeight = 0;
    }
}

void TVornReportContainerListCell::Arrange(const TVornReportPosition& position)
{
    // This has to come first, because LayOut measures through the interpreter it creates.
    TVornReportContainerCell::Arrange(position);
    TVornReportDrawer& drawer = *position.Drawer;
    // Measuring may alter the drawer state. The push and pop undo that, also when LayOut throws,
    // so that asking for a size leaves the state as it was.
    drawer.PushState();
    try {
        LayOut(position);
    } catch (...) {
        drawer.PopState();
        throw;
    }
    drawer.PopState();
}

int TVornReportContainerListCell::GetContentWidth(const TVornReportPosition& position)
{
    // Arranging on each question stays cheap, because MeasureAt skips table-free objects whose
    // start has not changed.
    Arrange(position);
    return FWidth;
}

int TVornReportContainerListCell::GetContentHeight(const TVornReportPosition& position)
{
    Arrange(position);
    return FHeight;
}

void TVornReportContainerListCell::DrawAtPosition(TVornReportPosition& position, int width, int height)
{
    // The final position may differ from the one last measured, and the content origins used below
    // must belong to this one.
    Arrange(position);
    SetDrawn(position.X, position.Y, width, height);
    for (auto& data : FContents) {
        if (!data.Object)
            continue;
        TVornReportLayout layout;
        layout.StartAt(data.ContentOrigin);
        layout.Interpreter = &GetInterpreter();
        // No state is pushed around this loop, so a contained command changes the drawing of the
        // objects after it.
        data.Object->Draw(layout);
        // Reports the far corner of the object's outer box, measured from its start and not from
        // its content origin.
        data.Start.Moved(std::max(0, data.TotalWidth), std::max(0, data.TotalHeight)).TrackExtent();
    }
}

// Adds up the widths and keeps the greatest height: objects of 40 x 10 and 60 x 25 start at x = 0
// and 40 and give a list of 100 x 25.
void TVornReportHorizontalList::LayOut(const TVornReportPosition& position)
{
    int x = 0;
    FHeight = 0;
    for (auto& data : FContents) {
        MeasureAt(position, data, x, 0);
        x += std::max(0, data.TotalWidth);
        FHeight = std::max(FHeight, data.TotalHeight);
    }
    FWidth = x;
}

// Adds up the heights and keeps the greatest width: objects of 40 x 10 and 60 x 25 start at y = 0
// and 10 and give a list of 60 x 35.
void TVornReportVerticalList::LayOut(const TVornReportPosition& position)
{
    int y = 0;
    FWidth = 0;
    for (auto& data : FContents) {
        MeasureAt(position, data, 0, y);
        y += std::max(0, data.TotalHeight);
        FWidth = std::max(FWidth, data.TotalWidth);
    }
    FHeight = y;
}

TVornReportArrangeHorizontal::TVornReportArrangeHorizontal(quint8 widthType, qint32 widthValue,
                                                           bool splitAcross, bool splitDown,
                                                           TVornReportObjects objects)
    : TVornReportContainerListCell(splitAcross, splitDown, std::move(objects)), WidthType(widthType),
      WidthValue(widthValue)
{
}

int TVornReportArrangeHorizontal::GetContentWidth(const TVornReportPosition& position)
{
    Arrange(position);
    return SizeOfType(position, *this, WidthType, WidthValue, true);
}

// With a width of 100, objects of 60 x 10, 50 x 20 and 30 x 5 flow like this: the second would end
// at 110 and moves to (0, 10), the third follows it at (50, 10), and the height is 10 + 20 = 30.
void TVornReportArrangeHorizontal::LayOut(const TVornReportPosition& position)
{
    // Asked from SizeOfType and not from GetContentWidth, which calls Arrange and would lead back
    // here without end.
    const int w = SizeOfType(position, *this, WidthType, WidthValue, true);
    int y = 0;
    int h = 0;
    int x = 0;
    for (auto& data : FContents) {
        MeasureAt(position, data, x, y);
        if (x + data.TotalWidth > w) {
            // Measured again because an object's size can depend on where it starts. For an object
            // at the start of the very first row h is still 0, so an overwide one stays where it
            // is and leaves no blank row above.
            MeasureAt(position, data, 0, y + h);
            y += h;
            x = 0;
            h = 0;
        }
        h = std::max(h, data.TotalHeight);
        x += std::max(0, data.TotalWidth);
    }
    FWidth = w;
    // The last row has not been added to y yet. The width is the full given width, even when the
    // rows are shorter.
    FHeight = y + h;
}

std::unique_ptr<TVornReportHorizontalList> MakeHorizontalList(bool splitAcross, bool splitDown,
                                                              TVornReportObjects objects)
{
    // The vector holds unique pointers, so it can only be moved along, and the container becomes
    // the owner of the objects.
    return std::make_unique<TVornReportHorizontalList>(splitAcross, splitDown, std::move(objects));
}

std::unique_ptr<TVornReportVerticalList> MakeVerticalList(bool splitAcross, bool splitDown,
                                                          TVornReportObjects objects)
{
    return std::make_unique<TVornReportVerticalList>(splitAcross, splitDown, std::move(objects));
}

std::unique_ptr<TVornReportArrangeHorizontal> MakeArrangeHorizontal(quint8 widthType, qint32 widthValue,
                                                                    bool splitAcross, bool splitDown,
                                                                    TVornReportObjects objects)
{
    return std::make_unique<TVornReportArrangeHorizontal>(widthType, widthValue, splitAcross, splitDown,
                                                          std::move(objects));
}

void AddArrangeHorizontal(TVornReportDocument& document, quint8 widthType, qint32 widthValue, int type,
                          quint16 modifiers, bool splitAcross, bool splitDown, TVornReportObjects objects)
{
    // The type and modifiers apply to the container as a whole; the objects inside are placed by
    // its LayOut.
    document.Add(MakeDisplayObject(
        MakeArrangeHorizontal(widthType, widthValue, splitAcross, splitDown, std::move(objects)), type,
        modifiers));
}
