/*
 * Lays a document out on a grid of pages and draws it object by object. DrawObjects passes one
 * layout along the list: an object is positioned from the corners its predecessor left, measured,
 * which writes its own corners back, and then drawn. A keep-together group measures its members
 * while it is being positioned, so it can move to a fresh page before they are drawn. Style and
 * indentation live in the drawer's FState, saved and restored through a stack. Draw then gathers
 * the non-blank pages, and the screen drawer records their extents to size the pages of its next
 * layout.
 */
#include "vornreportengine.h"

#include "sxformat.h"
#include "sxmessagebox.h"
#include "vornreportcommands.h"

void TVornReportLayout::StartAt(const TVornReportPosition& position)
{
    // All five corners start out equal, so the first object's positioner has a defined place to
    // work from before anything has been measured.
    Current = EndBelow = EndRight = EndCorner = Start = position;
}

TVornReportDocumentObject* TVornReportDocumentObjectList::GetItem(int index) const
{
    // The cast is unchecked: the list must hold nothing but document objects.
    return static_cast<TVornReportDocumentObject*>(TVerySimpleList::GetItem(index));
}

// ---------------------------------------------------------------------------------------------------

TVornReportDisplayObject::TVornReportDisplayObject(
    std::unique_ptr<TVornReportCell> cell, std::unique_ptr<TVornReportPositionerFromLastCell> positioner)
    : FCell(std::move(cell)), FPositioner(std::move(positioner))
{
}

TVornReportDisplayObject::~TVornReportDisplayObject() = default;

void TVornReportDisplayObject::Position(TVornReportLayout& layout)
{
    FPositioner->Position(layout, *this);
}

// Leaves the cell's corners in the layout for the next positioner and keeps them in FMeasured for
// Draw. Measuring again overwrites both, which lets a keep-together group lay the same object out
// twice.
void TVornReportDisplayObject::Measure(TVornReportLayout& layout)
{
    // Must come before measuring: a text cell substitutes its macros here, and the substituted
    // text can differ in width from the original.
    FCell->Prepare(layout.GetDrawer());
    FMeasured = MeasureCell(*FCell, layout.Current);
    layout.Start = FMeasured.Start;
    layout.Current = FMeasured.ContentOrigin;
    layout.EndBelow = FMeasured.EndBelow;
    layout.EndRight = FMeasured.EndRight;
    layout.EndCorner = FMeasured.EndCorner;
}

// Works from FMeasured alone and ignores the layout, so Measure must have run first. A group can
// therefore measure all its members before the first is drawn, although the layout has moved on by
// then.
void TVornReportDisplayObject::Draw(TVornReportLayout& layout)
{
    // A copy, because DrawAtPosition takes its position by non-const reference and FMeasured
    // should keep the measured origin.
    TVornReportPosition at = FMeasured.ContentOrigin;
    FCell->DrawAtPosition(at, FMeasured.ContentWidth, FMeasured.ContentHeight);
    FMeasured.EndCorner.TrackExtent();
}

std::unique_ptr<TVornReportDisplayObject> MakeDisplayObject(std::unique_ptr<TVornReportCell> cell, int type,
                                                            quint16 modifiers)
{
    auto positioner = CreatePositioner(type, modifiers);
    return std::make_unique<TVornReportDisplayObject>(std::move(cell), std::move(positioner));
}

void AddDisplayObject(TVornReportDocument& document, std::unique_ptr<TVornReportCell> cell,
                      std::unique_ptr<TVornReportPositionerFromLastCell> positioner)
{
    document.Add(std::make_unique<TVornReportDisplayObject>(std::move(cell), std::move(positioner)));
}

// ---------------------------------------------------------------------------------------------------

TVornReportKeepTogetherObject::TVornReportKeepTogetherObject(bool splitAcross, bool splitDown)
    : SplitAcross(splitAcross), SplitDown(splitDown)
{
}

TVornReportKeepTogetherObject::~TVornReportKeepTogetherObject() = default;

void TVornReportKeepTogetherObject::Add(std::unique_ptr<TVornReportDocumentObject> object)
{
    FMembers.push_back(std::move(object));
}

// Stops at the first member that fails the test. An empty group passes every test.
bool TVornReportKeepTogetherObject::Every(const std::function<bool(TVornReportDocumentObject&)>& test) const
{
    for (const auto& member : FMembers) {
        if (!test(*member))
            return false;
    }
    return true;
}

bool TVornReportKeepTogetherObject::IsWidthTableFree(TVornReportDrawer& drawer)
{
    return Every([&](TVornReportDocumentObject& o) {
        return o.IsHeightTableFree(drawer) && o.IsWidthTableFree(drawer);
    });
}

bool TVornReportKeepTogetherObject::IsHeightTableFree(TVornReportDrawer& drawer)
{
    return Every([&](TVornReportDocumentObject& o) { return o.IsHeightTableFree(drawer); });
}

bool TVornReportKeepTogetherObject::IsWidthNotTableMinimum(TVornReportDrawer& drawer)
{
    return Every([&](TVornReportDocumentObject& o) { return o.IsWidthNotTableMinimum(drawer); });
}

bool TVornReportKeepTogetherObject::IsHeightNotTableMinimum(TVornReportDrawer& drawer)
{
    return Every([&](TVornReportDocumentObject& o) { return o.IsHeightNotTableMinimum(drawer); });
}

// Measures the members in order and returns true if the group should be laid out again from
// groupStart, which it has then moved. The first member must already be positioned, as only its
// Measure is called here. Example: groupStart is at Y 700 in page row 0 and the third member ends
// in page row 1; without SplitDown, groupStart moves to the page below and the result is true.
bool TVornReportKeepTogetherObject::LayOut(TVornReportLayout& layout, TVornReportPosition& groupStart)
{
    bool crossedAcross = false;
    bool crossedDown = false;
    FMembers.front()->Measure(layout);
    for (size_t i = 1; i < FMembers.size(); ++i) {
        TVornReportDocumentObject& member = *FMembers[i];
        member.Position(layout);
        member.Measure(layout);
        // Commands take effect during layout because a change of style, such as a larger font,
        // alters the size of the members after it.
        if (auto* command = dynamic_cast<TVornReportCommandObject*>(&member))
            command->Execute(layout.Current, layout.GetDrawer());
        // The flags accumulate, so one member ending on another page is enough, whatever the later
        // ones do.
        crossedDown |= layout.EndCorner.PageRow != groupStart.PageRow;
        crossedAcross |= layout.EndCorner.PageColumn != groupStart.PageColumn;
    }
    bool restart = false;
    // A group already at the left edge stays where it is: a fresh page would give it no more
    // width. The test on Y below does the same for height. Both moves can happen in one call.
    if (crossedAcross && !SplitAcross && groupStart.X > 0) {
        groupStart.NextPageRight(false);
        restart = true;
    }
    if (crossedDown && !SplitDown && groupStart.Y > 0) {
        groupStart.NextPageDown(false);
        restart = true;
    }
    return restart;
}

// Does the group's measuring as well, since only a trial layout shows whether the group fits.
// There are at most two layouts, and FRestarts tells whether the second was needed (0 or 1). An
// empty group leaves the layout untouched.
void TVornReportKeepTogetherObject::Position(TVornReportLayout& layout)
{
    FRestarts = 0;
    if (FMembers.empty())
        return;
    if (!dynamic_cast<TVornReportDisplayObject*>(FMembers.front().get()))
        throw EKeepTogetherError(
            QStringLiteral("First object in Keep Together section must be a display object"));
    TVornReportDrawer& drawer = layout.GetDrawer();
    // Two states are saved: this outer one gives back the style once the group is laid out, the
    // inner one undoes what the members' commands changed during the first layout.
    drawer.PushState();
    // The first member's positioner runs only once. A restart begins at the moved groupStart, so
    // LayOut doesn't call it.
    FMembers.front()->Position(layout);
    TVornReportPosition groupStart = layout.Current;
    drawer.PushState();
    const TVornReportLayout before = layout;
    const bool restart = LayOut(layout, groupStart);
    // Without this, a second layout would start with the style left by the group's last command
    // and measure the first members wrongly.
    drawer.PopState();
    if (restart) {
        FRestarts = 1;
        // Brings back the corners from before the trial layout; only the current position differs,
        // now at the moved start.
        layout = before;
        layout.Current = groupStart;
        LayOut(layout, groupStart); // a second overflow is accepted: the group is cut
    }
    // Puts back the style from before the group, so drawing starts with the style that the first
    // member was measured in.
    drawer.PopStyle();
}

void TVornReportKeepTogetherObject::Draw(TVornReportLayout& layout)
{
    for (const auto& member : FMembers)
        member->Draw(layout);
}

// ---------------------------------------------------------------------------------------------------

TVornReportDocument::TVornReportDocument() = default;

TVornReportDocument::~TVornReportDocument() = default;

// Takes the pointer by reference so that a refused object stays with the caller: each check throws
// before anything is moved. While a section is open, objects go into its group and not into the
// document's list.
void TVornReportDocument::Add(std::unique_ptr<TVornReportDocumentObject>& object)
{
    if (!FKeepTogether) {
        TVornReportDocumentObjectList::Add(std::move(object));
        return;
    }
    if (dynamic_cast<TVornReportKeepTogetherObject*>(object.get()))
        throw EKeepTogetherError(QStringLiteral("Nested Keep Together sections are not allowed."));
    // Anything that is neither a display object nor a command counts as a table here.
    if (!dynamic_cast<TVornReportDisplayObject*>(object.get()) &&
        !dynamic_cast<TVornReportCommandObject*>(object.get()))
        throw EKeepTogetherError(QStringLiteral("Tables are not allowed within Keep Together sections."));
    if (FKeepTogether->GetCount() == 0 && !dynamic_cast<TVornReportDisplayObject*>(object.get()))
        throw EKeepTogetherError(
            QStringLiteral("First object in a Keep Together section must be a display object."));
    FKeepTogether->Add(std::move(object));
}

// For temporaries. Ownership passes to this call, so an object that is refused is destroyed when
// the exception leaves.
void TVornReportDocument::Add(std::unique_ptr<TVornReportDocumentObject>&& object)
{
    std::unique_ptr<TVornReportDocumentObject> held = std::move(object);
    Add(held);
}

// The group stays outside the document's list until EndKeepTogether. Drawing walks only that list,
// so a section must be closed for its members to appear.
void TVornReportDocument::StartKeepTogether(bool splitAcross, bool splitDown)
{
    if (FKeepTogether)
        throw EKeepTogetherError(QStringLiteral("Cannot nest KeepTogether sections."));
    FKeepTogether = std::make_unique<TVornReportKeepTogetherObject>(splitAcross, splitDown);
}

void TVornReportDocument::EndKeepTogether()
{
    if (!FKeepTogether)
        throw EKeepTogetherError(
            QStringLiteral("EndKeepTogether encountered without corresponding StartKeepTogether."));
    // Releasing the pointer also closes the section, so later objects go straight into the
    // document. The list's own Add is called because the document's Add is meant for objects
    // arriving from outside.
    TVornReportDocumentObjectList::Add(std::unique_ptr<TVornReportDocumentObject>(FKeepTogether.release()));
}

void TVornReportDocument::Clear()
{
    TVornReportDocumentObjectList::Clear();
    FHeader.Clear();
    FFooter.Clear();
    // Drops a section that is still open, along with its members, so that a new one can be
    // started.
    FKeepTogether.reset();
}

// ---------------------------------------------------------------------------------------------------

TVornReportDrawer::TVornReportDrawer() : FErrorSink([](const QString& message) { ShowMessage(message); }) {}

TVornReportDrawer::~TVornReportDrawer() = default;

void TVornReportDrawer::FreePages()
{
    // FFinalPages holds plain pointers to pages that FPages owns, so it is emptied before they are
    // freed.
    FFinalPages.clear();
    FPages.Clear();
}

// Resets what a previous layout may have left behind. One that ended in an exception skipped its
// pops, and its leftover states and table cells would upset the stacks of this one.
void TVornReportDrawer::BeginLayout(TVornReportStyle& style)
{
    FStyle = &style;
    FStyle->Setup(GetReferenceDevice().DpiY);
    FState.ClearIndentations();
    FStateStack.clear();
    FTableStack.clear();
}

void TVornReportDrawer::DrawObjects(TVornReportDocumentObjectList& objects, const TVornReportPosition& start)
{
    // The interpreter and the layout last for this call only; an object must not keep a pointer to
    // either.
    TVornReportCommandInterpreter interpreter(*this);
    TVornReportLayout layout;
    layout.StartAt(start);
    layout.Interpreter = &interpreter;
    for (int i = 0; i < objects.GetCount(); ++i) {
        TVornReportDocumentObject& object = *objects.GetItem(i);
        object.Position(layout);
        object.Measure(layout);
        object.Draw(layout);
    }
}

// Errors derived from Exception end here: the final pages are emptied, so no half-drawn report is
// offered, and the message goes to the error sink if one is set. Other exception types pass
// through to the caller.
void TVornReportDrawer::Draw(TVornReportDocument& document, TVornReportStyle& style)
{
    try {
        FreePages();
        BeginLayout(style);
        TVornReportPosition start;
        start.Drawer = this;
        start.Page = GetActivePage(0, 0);
        DrawObjects(document, start);
        FPages.CloseAll();
        // Pages are numbered row by row: in a grid of 2 rows and 3 columns, the first page of the
        // second row comes fourth. Gaps and blank pages are skipped, so an index into FFinalPages
        // says nothing about the grid position.
        for (int row = 0; row < FPages.GetRowCount(); ++row) {
            for (int column = 0; column < FPages.GetColumnCount(); ++column) {
                TVornReportPage* page = FPages.Get(column, row);
                if (page && !page->IsBlank())
                    FFinalPages.push_back(page);
            }
        }
        // Has to follow the loop above, since watermarks are drawn on the pages collected in
        // FFinalPages.
        AfterLayout();
    } catch (const Exception& e) {
        FFinalPages.clear();
        if (FErrorSink)
            FErrorSink(VornReportMessages::DrawingError + QLatin1Char('"') + e.Message() + QLatin1Char('"'));
    }
}

void TVornReportDrawer::DrawFinal(TVornReportDocument& document, TVornReportStyle& style)
{
    // Set before drawing because pages are told which pass they belong to when they are created.
    FFinalPass = true;
    Draw(document, style);
}

void TVornReportDrawer::DrawMeasuring(TVornReportDocument& document, TVornReportStyle& style)
{
    FFinalPass = false;
    Draw(document, style);
}

// Macro names are matched case-sensitively, and unknown ones stay in the text as written.
QString TVornReportDrawer::SubstituteMacros(const QString& text) const
{
    if (!text.contains(QLatin1String("{$")))
        return text;
    // The clock is read once for both macros, so a date and time in the same text can't fall on
    // either side of midnight.
    const TDateTime now = FClock ? FClock() : Now();
    QString result = text;
    result.replace(QStringLiteral("{$DATE}"), FormatDateTime(QStringLiteral("dd/mm/yyyy"), now));
    result.replace(QStringLiteral("{$TIME}"), FormatDateTime(QStringLiteral("hh:nn"), now));
    return result;
}

TVornReportPage* TVornReportDrawer::GetOrCreatePage(int column, int row)
{
    if (TVornReportPage* page = FPages.Get(column, row))
        return page;
    std::unique_ptr<TVornReportPage> page = CreatePage(column, row);
    // Taken before the move, which leaves the smart pointer empty.
    TVornReportPage* made = page.get();
    FPages.Put(column, row, std::move(page));
    return made;
}

// Unlike GetOrCreatePage, also touches the page in the cache, with the current style.
TVornReportPage* TVornReportDrawer::GetActivePage(int column, int row)
{
    TVornReportPage* page = GetOrCreatePage(column, row);
    FPages.Touch(page, &FState.Style);
    return page;
}

void TVornReportDrawer::MakeCurrent(TVornReportPage* page)
{
    FPages.Touch(page, &FState.Style);
}

// Table cells must leave in the reverse order of their entry; an empty stack is an error too.
void TVornReportDrawer::removeTableCell(TVornReportTableCell* table)
{
    if (FTableStack.empty() || FTableStack.back() != table)
        throw EVornReportException(QStringLiteral("TVornReportDrawer.removeTableCell: Trying to remove a "
                                                  "table cell that is not at the top of the stack."));
    FTableStack.pop_back();
}

// Each push needs one matching PopState, PopStyle or DropState. They differ in what comes back:
// the whole state, the style alone, or nothing.
void TVornReportDrawer::PushState()
{
    FStateStack.push_back(FState);
}

void TVornReportDrawer::PopState()
{
    if (FStateStack.empty())
        return;
    FState.Assign(FStateStack.back());
    FStateStack.pop_back();
    ReselectStyle();
}

// Restores the style but keeps the other parts of the current state, such as indentations, as they
// are now.
void TVornReportDrawer::PopStyle()
{
    if (FStateStack.empty())
        return;
    FState.AssignStyle(FStateStack.back());
    FStateStack.pop_back();
    ReselectStyle();
}

void TVornReportDrawer::DropState()
{
    if (!FStateStack.empty())
        FStateStack.pop_back();
}

// A restored style has to be selected again on the page in use, the cache's first entry. With an
// empty cache there is no page to update.
void TVornReportDrawer::ReselectStyle()
{
    TVornReportPageCacher& cache = FPages.GetCache();
    if (cache.GetCount() == 0)
        return;
    TVornReportPage* page = cache.GetItem(0);
    MakeCurrent(page);
    page->SelectDrawerStyle(FState.Style);
}

void TVornReportDrawer::SetWatermarkBitmaps(const std::vector<const QImage*>& bitmaps,
                                            const TVornReportPosition& position)
{
    // Kept for pages created later, while the page at the position, if there is one, gets the
    // bitmaps at once.
    FWatermarks.Assign(bitmaps);
    if (position.Page)
        position.Page->SetWatermarks(bitmaps);
}

// Each page is closed before the next is activated, so a long report doesn't hold all its pages
// open.
void TVornReportDrawer::DrawWatermarks()
{
    if (!FFinalPass)
        return;
    for (TVornReportPage* page : FFinalPages) {
        page->Activate();
        page->DrawWatermark();
        page->Close();
    }
}

// ---------------------------------------------------------------------------------------------------

TVornReportScreenDrawerBase::TVornReportScreenDrawerBase(TReferenceDevice device) : FDevice(std::move(device))
{
}

TVornReportScreenDrawer::TVornReportScreenDrawer(TReferenceDevice device, int defaultWidth, int defaultHeight)
    : TVornReportScreenDrawerBase(std::move(device)), FDefaultWidth(defaultWidth),
      FDefaultHeight(defaultHeight)
{
}

// Sizes a page by what the last layout recorded for the same grid cell. If row 0, column 1 reached
// 640 x 900 then, it is created at that size now; a cell outside the recorded grid gets the
// default size.
std::unique_ptr<TVornReportPage> TVornReportScreenDrawer::CreatePage(int column, int row)
{
    int width = FDefaultWidth;
    int height = FDefaultHeight;
    // A cell the last layout recorded as 0 x 0 is one it did not reach: it takes the default size too.
    if (row < FPageWidths.GetRowCount() && column < FPageWidths.GetColCount() &&
        (FPageWidths.GetValue(row, column) != 0 || FPageHeights.GetValue(row, column) != 0)) {
        width = FPageWidths.GetValue(row, column);
        height = FPageHeights.GetValue(row, column);
    }
    return std::make_unique<TVornReportScreenPage>(GetWatermarks(), IsFinalPass(), FDevice, width, height);
}

// Trims the pages to their content and remembers the extents for CreatePage. Gaps in the grid are
// recorded as 0 x 0.
void TVornReportScreenDrawer::AfterLayout()
{
    TVornReportPages& pages = GetPages();
    FPageWidths.SetRowCount(pages.GetRowCount());
    FPageWidths.SetColCount(pages.GetColumnCount());
    FPageHeights.SetRowCount(pages.GetRowCount());
    FPageHeights.SetColCount(pages.GetColumnCount());
    for (int row = 0; row < pages.GetRowCount(); ++row) {
        for (int column = 0; column < pages.GetColumnCount(); ++column) {
            // The cast holds because this drawer's CreatePage makes only screen pages.
            auto* page = static_cast<TVornReportScreenPage*>(pages.Get(column, row));
            FPageWidths.SetValue(row, column, page ? page->GetMaxX() : 0);
            FPageHeights.SetValue(row, column, page ? page->GetMaxY() : 0);
            if (page) {
                page->SetSize(page->GetMaxX(), page->GetMaxY());
                page->Activate();
            }
        }
    }
    // The loop left the pages active; they are closed before DrawWatermarks activates them again
    // one at a time, by now at their final size.
    pages.CloseAll();
    DrawWatermarks();
}

void TVornReportScreenDrawer::SetLiveControlsVisible(bool visible)
{
    for (int i = 0; i < GetPageCount(); ++i)
        static_cast<TVornReportScreenPage*>(GetPage(i))->SetControlsVisible(visible);
}

void TVornReportScreenDrawer::SetLiveControlsEnabled(bool enabled)
{
    for (int i = 0; i < GetPageCount(); ++i)
        static_cast<TVornReportScreenPage*>(GetPage(i))->SetControlsEnabled(enabled);
}
