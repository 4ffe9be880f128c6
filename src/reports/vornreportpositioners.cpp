/*
 * Moves a drawing position over a grid of pages, measures cells at it and paints them in pieces
 * that fit the pages. A move past an edge asks the drawer for the neighbouring page, so even
 * measuring can bring pages into being. A positioner takes its starting point from the layout's
 * end positions and then adjusts it with modifiers; MeasureCell works out sizes and new end
 * positions, and DrawInParts splits the painting. Spacings and style-based sizes come from the
 * drawer's state at the moment of the call, so the right style must be selected before measuring.
 */
#include "vornreportpositioners.h"

#include <algorithm>

#include "vornreportengine.h"
#include "vornreporttables.h"

#include <cmath>

namespace
{
// Under the default floating-point rounding mode a half goes to the even neighbour: 2.5 gives 2
// and 3.5 gives 4.
int RoundHalfEven(double value)
{
    return static_cast<int>(std::nearbyint(value));
}

// A page whose drawable area has no room can never be left by a move or filled by a part.
void CheckRoom(const TVornReportPage& page)
{
    // The loops below subtract the remaining room on each page; with no room there would be
    // nothing to subtract and they would go on to new pages without end.
    if (page.GetWidth() <= 0 || page.GetHeight() <= 0)
        throw EInvalidPageMargins(VornReportMessages::InvalidPageMargins);
}
} // namespace

// Leaves this position as it is, but the copy moves through MoveBy, so crossing an edge still
// calls GetOrCreatePage on the drawer.
TVornReportPosition TVornReportPosition::Moved(int dx, int dy) const
{
    TVornReportPosition moved = *this;
    moved.MoveBy(dx, dy);
    return moved;
}

// Changes the page only; X and Y keep their old values, which belong to the page just left, so
// callers set the coordinate that crossed the edge.
void TVornReportPosition::GoTo(int column, int row)
{
    PageColumn = column;
    PageRow = row;
    Page = Drawer->GetOrCreatePage(column, row);
}

// Moves across first and then down, so the vertical move runs in the column the horizontal one
// reached. With X = 90 on a printer page 100 wide, dx = 30 uses up the 10 pixels left, goes to the
// next column at X = 0 and ends at X = 20. Screen pages are never beyond an edge, so there X
// simply grows.
void TVornReportPosition::MoveBy(int dx, int dy)
{
    if (dx > 0) {
        while (Page->IsBeyondRight(X, dx)) {
            CheckRoom(*Page);
            // Must be read before NextPageRight, which replaces the page and sets X to 0.
            const int remaining = Page->RemainingWidth(X);
            NextPageRight(false);
            dx -= remaining;
        }
    } else if (dx < 0) {
        while (Page->IsBeyondRight(X, dx) || X + dx < 0) {
            // The first column is a stop, not an error: a move further left ends at X = 0 and the
            // rest of dx is dropped.
            if (PageColumn == 0) {
                X = 0;
                dx = 0;
                break;
            }
            // Spends the distance to the left edge before changing page. From X = 10 with dx =
            // -30, dx becomes -20 and X becomes the width of the previous page, so on a page 100
            // wide the move ends at X = 80.
            dx += X;
            PreviousPageRight();
        }
    }
    X += dx;
    if (dy > 0) {
        while (Page->IsBeyondBottom(Y, dy)) {
            CheckRoom(*Page);
            const int remaining = Page->RemainingHeight(Y);
            NextPageDown(false);
            dy -= remaining;
        }
    } else if (dy < 0) {
        while (Page->IsBeyondBottom(Y, dy) || Y + dy < 0) {
            if (PageRow == 0) {
                Y = 0;
                dy = 0;
                break;
            }
            dy += Y;
            PreviousPageDown();
        }
    }
    Y += dy;
}

// Keeps X and the column. Explicit page breaks pass true and so empty the watermark bitmaps at the
// new position; pages reached by overflow in MoveBy or DrawInParts pass false and leave them
// alone.
void TVornReportPosition::NextPageDown(bool clearWatermarks)
{
    GoTo(PageColumn, PageRow + 1);
    Y = 0;
    if (clearWatermarks)
        Drawer->SetWatermarkBitmaps({}, *this);
}

void TVornReportPosition::NextPageRight(bool clearWatermarks)
{
    GoTo(PageColumn + 1, PageRow);
    X = 0;
    if (clearWatermarks)
        Drawer->SetWatermarkBitmaps({}, *this);
}

void TVornReportPosition::ToLeftOfReport(bool clearWatermarks)
{
    GoTo(0, PageRow);
    X = 0;
    if (clearWatermarks)
        Drawer->SetWatermarkBitmaps({}, *this);
}

// Lands on the bottom edge of the page above, so that a caller can go on subtracting from there.
// Unlike MoveBy, which checks the row first and stops at 0, a direct call in row 0 throws.
void TVornReportPosition::PreviousPageDown()
{
    if (PageRow - 1 < 0)
        throw EBeforeFirstPage(QStringLiteral("Illegal attemp to acces a page before the first one."));
    GoTo(PageColumn, PageRow - 1);
    Y = Page->GetHeight();
}

void TVornReportPosition::PreviousPageRight()
{
    if (PageColumn - 1 < 0)
        throw EBeforeFirstPage(QStringLiteral("Illegal attempt to access a page before the first one."));
    GoTo(PageColumn - 1, PageRow);
    X = Page->GetWidth();
}

// A page that grows to its content is never too small, but centring on it never moves the content back
// past where it stands.
void TVornReportPosition::CentreWidth(int width)
{
    // Content that does not fit before the right edge leaves X unchanged. With 100 pixels
    // remaining and a width of 43, half of 57 is 28.5 and X moves by 28. On a screen page the test
    // always passes and the remaining width may be less than the content, which is why the shift
    // is held at 0 or more.
    if (!Page->IsBeyondRight(X, width))
        X += std::max(0, RoundHalfEven((Page->RemainingWidth(X) - width) / 2.0));
}

void TVornReportPosition::CentreHeight(int height)
{
    if (!Page->IsBeyondBottom(Y, height))
        Y += std::max(0, RoundHalfEven((Page->RemainingHeight(Y) - height) / 2.0));
}

// Only X changes here; the page and Y stay, and the step to the next page is left to whatever
// measures or draws the object afterwards.
void TVornReportPosition::LeftIfDown(int height)
{
    if (Page->IsBeyondBottom(Y, height))
        X = 0;
}

// Centres only after a page change, in the full height of the new page, since NextPageDown sets Y
// to 0. An object that still fits on the present page stays where it is.
void TVornReportPosition::CentreHeightIfDown(int height)
{
    if (Page->IsBeyondBottom(Y, height)) {
        NextPageDown(false);
        CentreHeight(height);
    }
}

// Widens the extent recorded in the page and never shrinks it; a position without a page is
// ignored. The method is const because the page changes, not the position.
void TVornReportPosition::TrackExtent() const
{
    if (!Page)
        return;
    Page->SetMaxX(std::max(Page->GetMaxX(), X));
    Page->SetMaxY(std::max(Page->GetMaxY(), Y));
}

// The spacing depends on X as well as on the style, so the same cell can get another value
// elsewhere on the page; call it at the point where the spacing starts.
int TVornReportPosition::LeftSpacing() const
{
    return LeftSpacingAt(Drawer->GetState().Style.Spacings, *Page, X);
}

int TVornReportPosition::RightSpacing() const
{
    return RightSpacingAt(Drawer->GetState().Style.Spacings, *Page, X);
}

int TVornReportPosition::TopSpacing() const
{
    return TopSpacingAt(Drawer->GetState().Style.Spacings, *Page, Y);
}

int TVornReportPosition::BottomSpacing() const
{
    return BottomSpacingAt(Drawer->GetState().Style.Spacings, *Page, Y);
}

// ---------------------------------------------------------------------------------------------------

namespace
{
quint8 StyleSizeType(TVornReportDrawer& drawer, bool width)
{
    const TVornReportSizes& sizes = drawer.GetState().Style.Sizes;
    return width ? sizes.WidthType : sizes.HeightType;
}

// A style whose own size type is cmtStyle would refer to itself and the lookups below would
// recurse without end, so they raise this instead.
[[noreturn]] void RaiseStyleOfStyle()
{
    throw EBadMeasurementType(QStringLiteral("Cannot set size types of cmtStyle for the Style's size"));
}
} // namespace

// Tells whether a size of this type can be worked out in the drawer's present state. Pixels always
// can, the page-based types depend on the drawer's answer, and types that need a table fall to the
// default and give false. A style is followed one level at most, because a style of a style
// throws.
bool SizeTypeResolvable(TVornReportDrawer& drawer, quint8 type)
{
    switch (type) {
    case cmtPixels:
        return true;
    case cmtTenthsOfMillimetre:
        return drawer.PageGrowsAcross();
    case cmtPercentOfPageWidth:
        return drawer.IsPageWidthResolvable();
    case cmtPercentOfRemainingWidth:
        return drawer.IsRemainingWidthResolvable();
    case cmtStyle: {
        const quint8 styleType = drawer.GetState().Style.Sizes.WidthType;
        if (styleType == cmtStyle)
            throw EVornReportException(QStringLiteral("The Width Type of a style cannot also be cmtStyle"));
        return SizeTypeResolvable(drawer, styleType);
    }
    default:
        return false;
    }
}

// False for cmtPercentOfColumnShare alone, whether the cell names it directly or gets it through
// the style.
bool SizeTypeNotTableMinimum(TVornReportDrawer& drawer, quint8 type, bool width)
{
    if (type == cmtStyle) {
        const quint8 styleType = StyleSizeType(drawer, width);
        if (styleType == cmtStyle)
            RaiseStyleOfStyle();
        return SizeTypeNotTableMinimum(drawer, styleType, width);
    }
    return type != cmtPercentOfColumnShare;
}

bool SizeTypeTableFree(TVornReportDrawer& drawer, quint8 type, bool width)
{
    if (type == cmtStyle) {
        const quint8 styleType = StyleSizeType(drawer, width);
        if (styleType == cmtStyle)
            RaiseStyleOfStyle();
        return SizeTypeTableFree(drawer, styleType, width);
    }
    // The three types that SizeOfType hands to the current table cell; a new table-based type has
    // to be added in both places.
    return type != cmtPercentOfColumnShare && type != cmtPercentOfRoomRightOfTable &&
           type != cmtPercentOfRowShortfall;
}

// Turns a type and value into pixels at the given position. Except for pixels, the value counts in
// hundredths: as tenths of a millimetre, 25 is 0.25 cm, which at 40 pixels per cm gives 10. As a
// percentage of the remaining width, 50 with 301 pixels left gives 150.5, rounded to 150.
int SizeOfType(const TVornReportPosition& position, TVornReportCell& cell, quint8 type, qint32 value,
               bool width)
{
    const double f = value / 100.0;
    TVornReportPage& page = *position.Page;
    switch (type) {
    case cmtPixels:
        return value;
    case cmtTenthsOfMillimetre:
        return RoundHalfEven(f * page.GetPixelsPerCmX());
    case cmtPercentOfPageWidth:
        // The spacings on both sides are taken off, so the fraction covers the cell together with
        // its spacing.
        return page.WidthFraction(f) - position.LeftSpacing() - position.RightSpacing();
    case cmtPercentOfRemainingWidth:
        return RoundHalfEven(page.RemainingWidth(position.X) * f);
    case cmtStyle: {
        const TVornReportSizes& sizes = position.Drawer->GetState().Style.Sizes;
        const quint8 styleType = width ? sizes.WidthType : sizes.HeightType;
        if (styleType == cmtStyle)
            RaiseStyleOfStyle();
        // Both type and value come from the style here; the value passed in is ignored.
        return SizeOfType(position, cell, styleType, width ? sizes.WidthValue : sizes.HeightValue, width);
    }
    case cmtPercentOfColumnShare:
    case cmtPercentOfRoomRightOfTable:
    case cmtPercentOfRowShortfall: {
        // These sizes exist only relative to a table, so without a current table cell there is
        // nothing to measure against and the call throws.
        TVornReportTableCell* table = position.Drawer->getCurTableCell();
        if (!table)
            throw EBadMeasurementType(
                type == cmtPercentOfRoomRightOfTable
                    ? QStringLiteral("Table width types can only be used for cells within a table")
                    : QStringLiteral("Table height types can only be used for cells within a table"));
        return table->TableSizeOfType(position, cell, type, f, width);
    }
    default:
        throw EBadMeasurementType(QStringLiteral("Invalid width type: %1").arg(type));
    }
}

// ---------------------------------------------------------------------------------------------------

TVornReportCell::~TVornReportCell() = default;

void TVornReportCell::SetDrawn(int x, int y, int width, int height)
{
    FX = x;
    FY = y;
    FWidth = width;
    FHeight = height;
}

bool TVornReportCell::WidthTypeNotTableMinimum(TVornReportDrawer& drawer, quint8 type)
{
    return SizeTypeNotTableMinimum(drawer, type, true);
}

bool TVornReportCell::HeightTypeNotTableMinimum(TVornReportDrawer& drawer, quint8 type)
{
    return SizeTypeNotTableMinimum(drawer, type, false);
}

bool TVornReportCell::WidthTypeTableFree(TVornReportDrawer& drawer, quint8 type)
{
    return SizeTypeTableFree(drawer, type, true);
}

bool TVornReportCell::HeightTypeTableFree(TVornReportDrawer& drawer, quint8 type)
{
    return SizeTypeTableFree(drawer, type, false);
}

// Each piece is measured where it will stand, because spacing and content size may depend on the
// position. At X = 10 with a left spacing of 5 and a content of 40, the content is measured at 15
// and the right spacing at 55, provided no page edge lies between.
int TVornReportCell::GetTotalWidth(const TVornReportPosition& position)
{
    const int left = position.LeftSpacing();
    const int content = GetContentWidth(position.Moved(left, 0));
    return left + content + position.Moved(left + content, 0).RightSpacing();
}

int TVornReportCell::GetTotalHeight(const TVornReportPosition& position)
{
    const int top = position.TopSpacing();
    const int content = GetContentHeight(position.Moved(0, top));
    return top + content + position.Moved(0, top + content).BottomSpacing();
}

// Records the rectangle and registers the cell before painting, with the page the cell starts on.
// A cell split over several pages is therefore registered on the first one only, with its whole
// width and height.
void TVornReportCell::DrawAtPosition(TVornReportPosition& position, int width, int height)
{
    SetDrawn(position.X, position.Y, width, height);
    position.Page->AddLiveCell(this);
    DrawInParts(position, width, height,
                [this](TVornReportPosition& at, int xOffset, int partHeight, int partWidth, int yOffset) {
                    DrawPart(at, xOffset, partHeight, partWidth, yOffset);
                });
}

// Calls the painter once for each piece, with the piece's size and its offset within the whole.
// The caller's position is copied and does not move. A width of 150 starting at X = 60 on printer
// pages 100 wide gives pieces of 40, 100 and 10 at offsets 0, 40 and 140.
void DrawInParts(const TVornReportPosition& position, int width, int height,
                 const TVornReportPartPainter& part)
{
    if (!position.Page->IsBeyondRight(position.X, width) &&
        !position.Page->IsBeyondBottom(position.Y, height)) {
        TVornReportPosition at = position;
        // The page has to be made current before the painter draws, here and for each piece below,
        // as it may have been closed since its last use.
        at.Drawer->MakeCurrent(at.Page);
        part(at, 0, height, width, 0);
        return;
    }
    // Page by page, a column of parts at a time. A part is never empty: where nothing remains at the
    // position the next page comes first.
    TVornReportPosition at = position;
    for (int d = 0; d < width;) {
        CheckRoom(*at.Page);
        if (at.Page->RemainingWidth(at.X) <= 0)
            at.NextPageRight(false);
        const int partWidth = std::min(at.Page->RemainingWidth(at.X), width - d);
        // Remembers the top of this strip. The inner loop may walk down several pages, and the
        // next strip has to start again from the same row and Y, one page to the right.
        const TVornReportPosition columnStart = at;
        for (int c = 0; c < height;) {
            CheckRoom(*at.Page);
            if (at.Page->RemainingHeight(at.Y) <= 0)
                at.NextPageDown(false);
            const int partHeight = std::min(at.Page->RemainingHeight(at.Y), height - c);
            at.Drawer->MakeCurrent(at.Page);
            part(at, d, partHeight, partWidth, c);
            c += partHeight;
            // Moves on only while something is left to paint; otherwise a cell ending exactly at
            // the bottom edge would ask for one more page with nothing on it.
            if (c < height)
                at.NextPageDown(false);
        }
        d += partWidth;
        if (d < width) {
            at = columnStart;
            at.NextPageRight(false);
        }
    }
}

// Measures the cell with its spacings, pushes one that may not be split to the next page when it
// does not fit, and derives the three end positions from the unchanged start. The push happens
// once in each direction, so content larger than a whole page still overflows after it.
TVornReportCellMeasure MeasureCell(TVornReportCell& cell, const TVornReportPosition& start)
{
    TVornReportCellMeasure m;
    m.Start = start;
    TVornReportPosition at = start;
    const int left = at.LeftSpacing();
    const int top = at.TopSpacing();
    at.MoveBy(left, top);
    m.ContentHeight = cell.GetContentHeight(at);
    m.ContentWidth = cell.GetContentWidth(at);
    // One pixel more than the remaining room carries the move over the edge: at X = 70 on a page
    // 100 wide the jump is 31 and the content starts at X = 1 of the next page.
    const int jumpAcross = cell.CanSplitAcross() || !at.Page->IsBeyondRight(at.X, m.ContentWidth)
                               ? 0
                               : at.Page->RemainingWidth(at.X) + 1;
    const int jumpDown = cell.CanSplitDown() || !at.Page->IsBeyondBottom(at.Y, m.ContentHeight)
                             ? 0
                             : at.Page->RemainingHeight(at.Y) + 1;
    at.MoveBy(jumpAcross, jumpDown);
    // After a jump the remaining room and the page are different, so sizes that the cell does not
    // report as resolvable are measured again at the new place.
    if (jumpAcross != 0 || jumpDown != 0) {
        if (!cell.IsWidthResolvable(*at.Drawer))
            m.ContentWidth = cell.GetContentWidth(at);
        if (!cell.IsHeightResolvable(*at.Drawer))
            m.ContentHeight = cell.GetContentHeight(at);
    }
    m.ContentOrigin = at;
    const int right = at.RightSpacing();
    const int bottom = at.BottomSpacing();
    // The jump counts as part of the total, so that moving from the start by the total ends behind
    // the content on its new page. From X = 65 with a left spacing of 5, a jump of 31, a content
    // of 60 and a right spacing of 5, the total is 101 and EndRight lies at X = 66 there.
    m.TotalWidth = std::max(0, left + jumpAcross + m.ContentWidth + right);
    m.TotalHeight = std::max(0, top + jumpDown + m.ContentHeight + bottom);
    m.EndBelow = start.Moved(0, m.TotalHeight);
    m.EndRight = start.Moved(m.TotalWidth, 0);
    m.EndCorner = start.Moved(m.TotalWidth, m.TotalHeight);
    return m;
}

TVornReportNoNaturalSizeCell::TVornReportNoNaturalSizeCell(quint8 widthType, qint32 widthValue,
                                                           quint8 heightType, qint32 heightValue)
    : HeightType(heightType), WidthType(widthType), HeightValue(heightValue), WidthValue(widthValue)
{
}

int TVornReportNoNaturalSizeCell::GetContentWidth(const TVornReportPosition& position)
{
    return SizeOfType(position, *this, WidthType, WidthValue, true);
}

int TVornReportNoNaturalSizeCell::GetContentHeight(const TVornReportPosition& position)
{
    return SizeOfType(position, *this, HeightType, HeightValue, false);
}

TVornReportWinControlScreenCell::TVornReportWinControlScreenCell(
    std::unique_ptr<IVornReportLiveControl> control)
    : FControl(std::move(control))
{
}

TVornReportWinControlScreenCell::~TVornReportWinControlScreenCell() = default;

// A live control has a size on screen pages only; elsewhere it measures 0 and takes no room of its
// own.
int TVornReportWinControlScreenCell::GetContentWidth(const TVornReportPosition& position)
{
    return position.Page->IsScreenPage() ? FControl->GetSize().width() : 0;
}

int TVornReportWinControlScreenCell::GetContentHeight(const TVornReportPosition& position)
{
    return position.Page->IsScreenPage() ? FControl->GetSize().height() : 0;
}

// Paints nothing and is not split: the cell's rectangle is recorded and the cell is listed with
// the screen page, which places the real control later. On other pages it does nothing.
void TVornReportWinControlScreenCell::DrawAtPosition(TVornReportPosition& position, int width, int height)
{
    auto* screen = dynamic_cast<TVornReportScreenPage*>(position.Page);
    if (!screen)
        return;
    SetDrawn(position.X, position.Y, width, height);
    screen->AddControl(this);
}

// ---------------------------------------------------------------------------------------------------

TVornReportPositionerFromLastCell::~TVornReportPositionerFromLastCell() = default;

void TVornReportPositionerFromLastCell::AddModifier(std::unique_ptr<TVornReportChangePosition> modifier)
{
    FModifiers.push_back(std::move(modifier));
}

// PlaceCell has to come first because it overwrites layout.Current, which the modifiers then
// change one after another, each starting from the result of the one before.
void TVornReportPositionerFromLastCell::Position(TVornReportLayout& layout, TVornReportDisplayObject& object)
{
    PlaceCell(layout);
    for (const auto& modifier : FModifiers)
        modifier->Apply(layout.Current, object);
}

// Starts at the end below and shifts sideways by the state's indent. A negative indent may go back
// into the previous column, but in the first one it stops at X = 0.
void TVornReportCellPositionerDown::PlaceCell(TVornReportLayout& layout)
{
    layout.Current = layout.EndBelow;
    TVornReportPosition& at = layout.Current;
    const int dx = at.Drawer->GetState().IndentWhenPlacedDown(at.Page->GetPixelsPerCmX());
    if (dx == 0)
        return;
    try {
        at.MoveBy(dx, 0);
    } catch (const EBeforeFirstPage&) {
        at.Page = at.Drawer->GetOrCreatePage(0, at.PageRow);
        at.PageColumn = 0;
        at.X = 0;
    }
}

// The counterpart for placing to the right: starts at EndRight and applies the indent downwards,
// with row 0 as the limit for a negative one.
void TVornReportCellPositionerRight::PlaceCell(TVornReportLayout& layout)
{
    layout.Current = layout.EndRight;
    TVornReportPosition& at = layout.Current;
    const int dy = at.Drawer->GetState().IndentWhenPlacedRight(at.Page->GetPixelsPerCmY());
    if (dy == 0)
        return;
    try {
        at.MoveBy(0, dy);
    } catch (const EBeforeFirstPage&) {
        at.Page = at.Drawer->GetOrCreatePage(at.PageColumn, 0);
        at.PageRow = 0;
        at.Y = 0;
    }
}

namespace
{
// The total width includes the spacings at the present position, so centring treats the cell and
// its spacing as one block.
int ObjectWidth(TVornReportPosition& position, TVornReportDisplayObject& object)
{
    return object.GetCell().GetTotalWidth(position);
}

int ObjectHeight(TVornReportPosition& position, TVornReportDisplayObject& object)
{
    return object.GetCell().GetTotalHeight(position);
}

// Wraps a function as a modifier, so a new flag needs only another case in MakeModifier.
class TModifier : public TVornReportChangePosition
{
public:
    explicit TModifier(std::function<void(TVornReportPosition&, TVornReportDisplayObject&)> apply)
        : FApply(std::move(apply))
    {
    }
    void Apply(TVornReportPosition& position, TVornReportDisplayObject& object) override
    {
        FApply(position, object);
    }

private:
    std::function<void(TVornReportPosition&, TVornReportDisplayObject&)> FApply;
};

// Expects exactly one bit; a combination of bits matches no single flag and gives null, which
// CreatePositioner skips.
std::unique_ptr<TVornReportChangePosition> MakeModifier(quint16 bit)
{
    using P = TVornReportPosition&;
    using O = TVornReportDisplayObject&;
    switch (bit) {
    case cpPageDown:
        return std::make_unique<TModifier>([](P p, O) { p.NextPageDown(true); });
    case cpPageRight:
        return std::make_unique<TModifier>([](P p, O) { p.NextPageRight(true); });
    case cpLeftOfReport:
        return std::make_unique<TModifier>([](P p, O) { p.ToLeftOfReport(true); });
    case cpLeftOfPage:
        return std::make_unique<TModifier>([](P p, O) { p.X = 0; });
    case cpTopOfPage:
        return std::make_unique<TModifier>([](P p, O) { p.Y = 0; });
    case cpCenterWidth:
        return std::make_unique<TModifier>([](P p, O o) { p.CentreWidth(ObjectWidth(p, o)); });
    case cpCenterHeight:
        return std::make_unique<TModifier>([](P p, O o) { p.CentreHeight(ObjectHeight(p, o)); });
    case cpCenter:
        // Height goes first, so the width is measured at the Y already centred.
        return std::make_unique<TModifier>([](P p, O o) {
            p.CentreHeight(ObjectHeight(p, o));
            p.CentreWidth(ObjectWidth(p, o));
        });
    case cpLeftIfDown:
        return std::make_unique<TModifier>([](P p, O o) { p.LeftIfDown(ObjectHeight(p, o)); });
    case cpCenterHeightIfDown:
        return std::make_unique<TModifier>([](P p, O o) { p.CentreHeightIfDown(ObjectHeight(p, o)); });
    default:
        return nullptr; // bits above the ten modifiers change nothing
    }
}
} // namespace

// Type 0 places below, type 1 to the right, and any other value throws before a modifier is made.
std::unique_ptr<TVornReportPositionerFromLastCell> CreatePositioner(int type, quint16 modifiers)
{
    std::unique_ptr<TVornReportPositionerFromLastCell> positioner;
    if (type == 0)
        positioner = std::make_unique<TVornReportCellPositionerDown>();
    else if (type == 1)
        positioner = std::make_unique<TVornReportCellPositionerRight>();
    else
        throw EUnknownType(QStringLiteral("CreatePositioner: Unknown position type: %1").arg(type));
    // Modifiers are added from the lowest bit up, and Position applies them in that order: for 5
    // the modifier of bit 1 comes before that of bit 4. The numeric values of the flags therefore
    // decide the result when several are combined.
    for (int bit = 0; bit < 16; ++bit) {
        if (modifiers & (1u << bit)) {
            if (auto modifier = MakeModifier(static_cast<quint16>(1u << bit)))
                positioner->AddModifier(std::move(modifier));
        }
    }
    // Keeps the bits as they were given, including those for which no modifier was made.
    positioner->ModifierBits = modifiers;
    return positioner;
}
