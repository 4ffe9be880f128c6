#pragma once
// Positions on the grid of pages and their moves, the abstract report cell with its size questions and
// size types, the generic measuring of a cell and the drawing of a cell larger than a page in parts, the
// small cell classes, and the positioners that place each object from the one before.

#include <QSize>
#include <Qt>

#include <functional>
#include <memory>
#include <vector>

class QWidget;
class TVornReportCell;
class TVornReportDisplayObject;
class TVornReportDrawer;
class TVornReportPage;
class TVornReportTableCell;
struct TVornReportLayout;

// The handlers of a cell on a screen page; x and y are relative to the cell's top left corner.
// Unassigned handlers are skipped.
struct TMouseEvents {
    std::function<void(TVornReportCell* sender)> OnClick;
    std::function<void(TVornReportCell* sender)> OnDblClick;
    std::function<void(TVornReportCell* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x,
                       int y)>
        OnMouseDown;
    std::function<void(TVornReportCell* sender)> OnMouseEnter;
    std::function<void(TVornReportCell* sender)> OnMouseLeave;
    std::function<void(TVornReportCell* sender, Qt::KeyboardModifiers shift, int x, int y)> OnMouseMove;
    std::function<void(TVornReportCell* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x,
                       int y)>
        OnMouseUp;
};

// A place on the grid of pages: the page's column and row and the pixels inside its drawable area.
class TVornReportPosition
{
public:
    TVornReportDrawer* Drawer = nullptr;
    TVornReportPage* Page = nullptr;
    int PageColumn = 0;
    int PageRow = 0;
    int X = 0;
    int Y = 0;

    bool operator==(const TVornReportPosition& other) const = default;
    void Reset() { *this = TVornReportPosition(); }
    TVornReportPosition Moved(int dx, int dy) const;

    // Moves across page boundaries, first across, then down; a page reached for the first time is made.
    void MoveBy(int dx, int dy);
    void NextPageDown(bool clearWatermarks);
    void NextPageRight(bool clearWatermarks);
    void ToLeftOfReport(bool clearWatermarks);
    // EBeforeFirstPage before the first row or column.
    void PreviousPageDown();
    void PreviousPageRight();
    void CentreWidth(int width);
    void CentreHeight(int height);
    void LeftIfDown(int height);
    void CentreHeightIfDown(int height);
    // Raises the page's largest x and y to this position's.
    void TrackExtent() const;

    // The current drawer style's spacings here, in pixels.
    int LeftSpacing() const;
    int RightSpacing() const;
    int TopSpacing() const;
    int BottomSpacing() const;

private:
    void GoTo(int column, int row);
};

// The size types and what they answer.
bool SizeTypeResolvable(TVornReportDrawer& drawer, quint8 type);
bool SizeTypeNotTableMinimum(TVornReportDrawer& drawer, quint8 type, bool width);
bool SizeTypeTableFree(TVornReportDrawer& drawer, quint8 type, bool width);
// Pixels of a size of that type and value at the position (Part of the cell's content size).
int SizeOfType(const TVornReportPosition& position, TVornReportCell& cell, quint8 type, qint32 value,
               bool width);

class TVornReportCell
{
public:
    virtual ~TVornReportCell();

    virtual bool IsWidthResolvable(TVornReportDrawer& drawer) = 0;
    virtual bool IsHeightResolvable(TVornReportDrawer& drawer) = 0;
    virtual bool IsWidthNotTableMinimum(TVornReportDrawer& drawer) = 0;
    virtual bool IsHeightNotTableMinimum(TVornReportDrawer& drawer) = 0;
    virtual bool WidthTypeNotTableMinimum(TVornReportDrawer& drawer, quint8 type);
    virtual bool HeightTypeNotTableMinimum(TVornReportDrawer& drawer, quint8 type);
    virtual bool IsWidthTableFree(TVornReportDrawer& drawer) = 0;
    virtual bool IsHeightTableFree(TVornReportDrawer& drawer) = 0;
    virtual bool WidthTypeTableFree(TVornReportDrawer& drawer, quint8 type);
    virtual bool HeightTypeTableFree(TVornReportDrawer& drawer, quint8 type);
    virtual bool CanSplitAcross() = 0;
    virtual bool CanSplitDown() = 0;
    virtual void Prepare(TVornReportDrawer& drawer) {}
    // Records where and how big, registers with the page and draws, in page-sized parts when it is larger.
    virtual void DrawAtPosition(TVornReportPosition& position, int width, int height);
    // One part: the part's size, and where in the whole cell it starts.
    virtual void DrawPart(TVornReportPosition& position, int xOffset, int height, int width, int yOffset) {}
    virtual int GetTotalWidth(const TVornReportPosition& position);
    virtual int GetTotalHeight(const TVornReportPosition& position);
    virtual int GetContentWidth(const TVornReportPosition& position) = 0;
    virtual int GetContentHeight(const TVornReportPosition& position) = 0;

    int GetX() const { return FX; }
    int GetY() const { return FY; }
    int GetWidth() const { return FWidth; }
    int GetHeight() const { return FHeight; }
    void SetDrawn(int x, int y, int width, int height);
    // Borrowed; none when the cell has no handlers.
    TMouseEvents* GetMouseEvents() const { return FMouseEvents; }
    void SetMouseEvents(TMouseEvents* events) { FMouseEvents = events; }

private:
    int FX = 0;
    int FY = 0;
    int FWidth = 0;
    int FHeight = 0;
    TMouseEvents* FMouseEvents = nullptr;
};

// What measuring a cell at a position found.
struct TVornReportCellMeasure {
    TVornReportPosition Start;
    TVornReportPosition ContentOrigin;
    TVornReportPosition EndBelow;
    TVornReportPosition EndRight;
    TVornReportPosition EndCorner;
    int ContentWidth = 0;
    int ContentHeight = 0;
    int TotalWidth = 0;
    int TotalHeight = 0;
};
TVornReportCellMeasure MeasureCell(TVornReportCell& cell, const TVornReportPosition& start);

// Draws something of that size from the position in page-sized parts (each page clips its part): the
// part's size and where in the whole it starts. The pages reached are made current; nothing registers.
using TVornReportPartPainter =
    std::function<void(TVornReportPosition& at, int xOffset, int height, int width, int yOffset)>;
void DrawInParts(const TVornReportPosition& position, int width, int height,
                 const TVornReportPartPainter& part);

class TVornReportFixedSizeCell : public TVornReportCell
{
public:
    bool IsWidthResolvable(TVornReportDrawer&) override { return true; }
    bool IsHeightResolvable(TVornReportDrawer&) override { return true; }
    bool IsWidthNotTableMinimum(TVornReportDrawer&) override { return true; }
    bool IsHeightNotTableMinimum(TVornReportDrawer&) override { return true; }
    bool IsWidthTableFree(TVornReportDrawer&) override { return true; }
    bool IsHeightTableFree(TVornReportDrawer&) override { return true; }
};

class TVornReportSizeToStaticContentCell : public TVornReportFixedSizeCell
{
public:
    bool SplitAcross = false;
    bool SplitDown = false;
    bool CanSplitAcross() override { return SplitAcross; }
    bool CanSplitDown() override { return SplitDown; }
};

class TVornReportNoNaturalSizeCell : public TVornReportCell
{
public:
    TVornReportNoNaturalSizeCell(quint8 widthType, qint32 widthValue, quint8 heightType, qint32 heightValue);

    quint8 HeightType;
    quint8 WidthType;
    qint32 HeightValue;
    qint32 WidthValue;

    bool IsWidthResolvable(TVornReportDrawer& drawer) override
    {
        return SizeTypeResolvable(drawer, WidthType);
    }
    bool IsHeightResolvable(TVornReportDrawer& drawer) override
    {
        return SizeTypeResolvable(drawer, HeightType);
    }
    bool IsWidthNotTableMinimum(TVornReportDrawer& drawer) override
    {
        return WidthTypeNotTableMinimum(drawer, WidthType);
    }
    bool IsHeightNotTableMinimum(TVornReportDrawer& drawer) override
    {
        return HeightTypeNotTableMinimum(drawer, HeightType);
    }
    bool IsWidthTableFree(TVornReportDrawer& drawer) override
    {
        return WidthTypeTableFree(drawer, WidthType);
    }
    bool IsHeightTableFree(TVornReportDrawer& drawer) override
    {
        return HeightTypeTableFree(drawer, HeightType);
    }
    bool CanSplitAcross() override { return true; }
    bool CanSplitDown() override { return true; }
    int GetContentWidth(const TVornReportPosition& position) override;
    int GetContentHeight(const TVornReportPosition& position) override;
};

class TVornReportNoNaturalSizeSplitCell : public TVornReportNoNaturalSizeCell
{
public:
    using TVornReportNoNaturalSizeCell::TVornReportNoNaturalSizeCell;
    bool SplitAcross = false;
    bool SplitDown = false;
    bool CanSplitAcross() override { return SplitAcross; }
    bool CanSplitDown() override { return SplitDown; }
};

// A live control of a screen page. The widget layer implements it over a real widget, which the
// parent given to SetParent then shows.
class IVornReportLiveControl
{
public:
    virtual ~IVornReportLiveControl() = default;
    virtual QSize GetSize() const = 0;
    virtual void SetParent(QWidget* parent) = 0;
    virtual void SetPosition(int x, int y) = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual void SetEnabled(bool enabled) = 0;
};

// A cell that owns a live control: as big as the control on a screen page and nothing elsewhere; it
// draws nothing, the screen page places the control where the cell was drawn.
class TVornReportWinControlScreenCell : public TVornReportFixedSizeCell
{
public:
    explicit TVornReportWinControlScreenCell(std::unique_ptr<IVornReportLiveControl> control);
    ~TVornReportWinControlScreenCell() override;
    IVornReportLiveControl& GetControl() const { return *FControl; }

    bool CanSplitAcross() override { return false; }
    bool CanSplitDown() override { return false; }
    int GetContentWidth(const TVornReportPosition& position) override;
    int GetContentHeight(const TVornReportPosition& position) override;
    void DrawAtPosition(TVornReportPosition& position, int width, int height) override;

private:
    std::unique_ptr<IVornReportLiveControl> FControl;
};

// ---------------------------------------------------------------------------------------------------
// Positioners

class TVornReportChangePosition
{
public:
    virtual ~TVornReportChangePosition() = default;
    virtual void Apply(TVornReportPosition& position, TVornReportDisplayObject& object) = 0;
};

class TVornReportPositionerFromLastCell
{
public:
    virtual ~TVornReportPositionerFromLastCell();
    // Places the position from the previous object's ends, applying the style's indentations.
    virtual void PlaceCell(TVornReportLayout& layout) = 0;
    void Position(TVornReportLayout& layout, TVornReportDisplayObject& object);
    void AddModifier(std::unique_ptr<TVornReportChangePosition> modifier);
    int GetModifierCount() const { return static_cast<int>(FModifiers.size()); }
    // The modifier bits CreatePositioner was given.
    quint16 ModifierBits = 0;

private:
    std::vector<std::unique_ptr<TVornReportChangePosition>> FModifiers;
};

class TVornReportCellPositionerDown : public TVornReportPositionerFromLastCell
{
public:
    void PlaceCell(TVornReportLayout& layout) override;
};

class TVornReportCellPositionerRight : public TVornReportPositionerFromLastCell
{
public:
    void PlaceCell(TVornReportLayout& layout) override;
};

// The modifier bits, applied lowest first.
enum : quint16 {
    cpPageDown = 1,
    cpPageRight = 2,
    cpLeftOfReport = 4,
    cpLeftOfPage = 8,
    cpTopOfPage = 16,
    cpCenterWidth = 32,
    cpCenterHeight = 64,
    cpCenter = 128,
    cpLeftIfDown = 256,
    cpCenterHeightIfDown = 512,
};

// Type 0 places below the previous object, type 1 right of it; any other type raises EUnknownType.
std::unique_ptr<TVornReportPositionerFromLastCell> CreatePositioner(int type, quint16 modifiers);
