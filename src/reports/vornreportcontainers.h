#pragma once
// Container cells: cells that hold document objects and lay them out inside their own content area,
// side by side, one below the other, or flowing in rows of a given width. The contents are measured at
// offsets from the container's content origin (their own positioners are not used), so that the whole
// container is placed, kept on a page and drawn as one cell.

#include "vornreportcommands.h"
#include "vornreportengine.h"

#include <functional>
#include <memory>
#include <vector>

class TVornReportContainerCell : public TVornReportCell
{
public:
    TVornReportContainerCell(bool splitAcross, bool splitDown);
    ~TVornReportContainerCell() override;

    bool SplitAcross;
    bool SplitDown;
    bool CanSplitAcross() override { return SplitAcross; }
    bool CanSplitDown() override { return SplitDown; }
    // Lays the contents out for that position; the base gives the interpreter the position's drawer.
    virtual void Arrange(const TVornReportPosition& position);

protected:
    TVornReportCommandInterpreter& GetInterpreter() const { return *FInterpreter; }

private:
    std::unique_ptr<TVornReportCommandInterpreter> FInterpreter;
};

// One contained object and what its last measuring found (sizes -1 until measured).
struct TVornReportContainedDocumentObjectData {
    std::unique_ptr<TVornReportDocumentObject> Object;
    TVornReportPosition Start;
    TVornReportPosition EndBelow;
    TVornReportPosition EndRight;
    TVornReportPosition EndCorner;
    TVornReportPosition ContentOrigin;
    int ContentHeight = -1;
    int ContentWidth = -1;
    int TotalHeight = -1;
    int TotalWidth = -1;

    void Reset();
    // Setting another object frees the one it replaces.
    void SetObject(std::unique_ptr<TVornReportDocumentObject> object);
};

// The size questions of a container: each holds when it holds for every part (so an empty container
// answers true); both table-free questions hold when every part is table free both ways.
template <class Part> class TVornReportContainerOf : public TVornReportContainerCell
{
public:
    using TVornReportContainerCell::TVornReportContainerCell;

    bool IsWidthResolvable(TVornReportDrawer& drawer) override
    {
        return EveryPart([&](Part& p) { return p.IsWidthResolvable(drawer); });
    }
    bool IsHeightResolvable(TVornReportDrawer& drawer) override
    {
        return EveryPart([&](Part& p) { return p.IsHeightResolvable(drawer); });
    }
    bool IsWidthNotTableMinimum(TVornReportDrawer& drawer) override
    {
        return EveryPart([&](Part& p) { return p.IsWidthNotTableMinimum(drawer); });
    }
    bool IsHeightNotTableMinimum(TVornReportDrawer& drawer) override
    {
        return EveryPart([&](Part& p) { return p.IsHeightNotTableMinimum(drawer); });
    }
    bool IsWidthTableFree(TVornReportDrawer& drawer) override
    {
        return EveryPart([&](Part& p) { return p.IsWidthTableFree(drawer) && p.IsHeightTableFree(drawer); });
    }
    bool IsHeightTableFree(TVornReportDrawer& drawer) override { return IsWidthTableFree(drawer); }

protected:
    virtual bool EveryPart(const std::function<bool(Part&)>& test) const = 0;
};

class TVornReportContainerListCell : public TVornReportContainerOf<TVornReportDocumentObject>
{
public:
    TVornReportContainerListCell(bool splitAcross, bool splitDown,
                                 std::vector<std::unique_ptr<TVornReportDocumentObject>> objects);

    int GetCount() const { return static_cast<int>(FContents.size()); }
    const TVornReportContainedDocumentObjectData& GetContained(int index) const
    {
        return FContents.at(static_cast<size_t>(index));
    }
    // Frees the object it replaces.
    void SetContained(int index, std::unique_ptr<TVornReportDocumentObject> object);

    void Prepare(TVornReportDrawer& drawer) override;
    int GetContentWidth(const TVornReportPosition& position) override;
    int GetContentHeight(const TVornReportPosition& position) override;
    void DrawAtPosition(TVornReportPosition& position, int width, int height) override;
    // Pushes the drawer state, lays out (LayOut) and pops it again.
    void Arrange(const TVornReportPosition& position) override;

protected:
    // Lays the contents out from the position; sets FWidth and FHeight.
    virtual void LayOut(const TVornReportPosition& position) = 0;
    // Measures a contained object at an offset from the position, reusing the last measuring when it
    // started there and does not depend on a table.
    void MeasureAt(const TVornReportPosition& position, TVornReportContainedDocumentObjectData& data, int dx,
                   int dy);
    bool EveryPart(const std::function<bool(TVornReportDocumentObject&)>& test) const override;

    std::vector<TVornReportContainedDocumentObjectData> FContents;
    TVornReportPosition FScratch;
    int FWidth = 0;
    int FHeight = 0;
};

// Side by side from left to right.
class TVornReportHorizontalList : public TVornReportContainerListCell
{
public:
    using TVornReportContainerListCell::TVornReportContainerListCell;

protected:
    void LayOut(const TVornReportPosition& position) override;
};

// One below the other.
class TVornReportVerticalList : public TVornReportContainerListCell
{
public:
    using TVornReportContainerListCell::TVornReportContainerListCell;

protected:
    void LayOut(const TVornReportPosition& position) override;
};

// Left to right, a new row when the next object would end beyond the width; an object wider than the
// width sits alone in its row.
class TVornReportArrangeHorizontal : public TVornReportContainerListCell
{
public:
    TVornReportArrangeHorizontal(quint8 widthType, qint32 widthValue, bool splitAcross, bool splitDown,
                                 std::vector<std::unique_ptr<TVornReportDocumentObject>> objects);

    quint8 WidthType;
    qint32 WidthValue;
    bool IsWidthResolvable(TVornReportDrawer& drawer) override
    {
        return SizeTypeResolvable(drawer, WidthType);
    }
    int GetContentWidth(const TVornReportPosition& position) override;

protected:
    void LayOut(const TVornReportPosition& position) override;
};

using TVornReportObjects = std::vector<std::unique_ptr<TVornReportDocumentObject>>;

std::unique_ptr<TVornReportHorizontalList> MakeHorizontalList(bool splitAcross, bool splitDown,
                                                              TVornReportObjects objects);
std::unique_ptr<TVornReportVerticalList> MakeVerticalList(bool splitAcross, bool splitDown,
                                                          TVornReportObjects objects);
std::unique_ptr<TVornReportArrangeHorizontal> MakeArrangeHorizontal(quint8 widthType, qint32 widthValue,
                                                                    bool splitAcross, bool splitDown,
                                                                    TVornReportObjects objects);
void AddArrangeHorizontal(TVornReportDocument& document, quint8 widthType, qint32 widthValue, int type,
                          quint16 modifiers, bool splitAcross, bool splitDown, TVornReportObjects objects);
