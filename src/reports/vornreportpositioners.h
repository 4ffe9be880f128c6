#pragma once
// Cells as pages see them: where a cell was last drawn, the mouse handlers a generator attached to it,
// and the cells that own a live control (a button on a screen page).

#include <QSize>
#include <Qt>

#include <functional>
#include <memory>

class QWidget;
class TVornReportCell;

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

class TVornReportCell
{
public:
    virtual ~TVornReportCell();

    int GetX() const { return FX; }
    int GetY() const { return FY; }
    int GetWidth() const { return FWidth; }
    int GetHeight() const { return FHeight; }
    // The place and size of the last drawing.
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

// A cell that owns a live control; it draws nothing, it is placed where it was drawn.
class TVornReportWinControlScreenCell : public TVornReportCell
{
public:
    explicit TVornReportWinControlScreenCell(std::unique_ptr<IVornReportLiveControl> control);
    ~TVornReportWinControlScreenCell() override;
    IVornReportLiveControl& GetControl() const { return *FControl; }

private:
    std::unique_ptr<IVornReportLiveControl> FControl;
};
