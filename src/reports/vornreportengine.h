#pragma once
// The report engine: the errors, the document of objects a drawer lays out one after the other (each
// placed from the one before), display objects, keep-together groups, and the drawers that make pages
// on demand and list the pages that received content.

#include "VornSysUtils.h"
#include "sxdatetime.h"
#include "sxexceptions.h"
#include "vornlists.h"
#include "vornreportpages.h"
#include "vornreportpositioners.h"
#include "vornreportstyles.h"

#include <functional>
#include <memory>
#include <vector>

SX_DECLARE_EXCEPTION(EVornReportException, Exception)
SX_DECLARE_EXCEPTION(EUnknownType, EVornReportException)
SX_DECLARE_EXCEPTION(EPageCacheError, EVornReportException)
SX_DECLARE_EXCEPTION(EPageNotActive, EVornReportException)
SX_DECLARE_EXCEPTION(EBadlyFormedTable, EVornReportException)
SX_DECLARE_EXCEPTION(EBadMeasurementType, EVornReportException)
SX_DECLARE_EXCEPTION(EHeaderFooterError, EVornReportException)
SX_DECLARE_EXCEPTION(EInvalidPageMargins, EVornReportException)
SX_DECLARE_EXCEPTION(ELocaleInformation, EVornReportException)
SX_DECLARE_EXCEPTION(EBeforeFirstPage, EVornReportException)
SX_DECLARE_EXCEPTION(EKeepTogetherError, EVornReportException)

// The engine's out-of-memory error; its class name is the platform's, as the engine's own family
// member of that name.
class EVornReportOutOfMemory : public EVornReportException
{
public:
    using EVornReportException::EVornReportException;
    QString ClassName() const override { return QStringLiteral("EOutOfMemory"); }
};

namespace VornReportMessages
{
inline const QString InvalidPageMargins = QStringLiteral(
    "Margins are too big for the page and Header / Footer size. Please make them smaller and try again.");
inline const QString DrawingError =
    QStringLiteral("Unexpected error when drawing the report: Error returned: ");
} // namespace VornReportMessages

class TVornReportCommandInterpreter;

// The positions the object loop hands from one object to the next.
struct TVornReportLayout {
    TVornReportPosition Current;
    TVornReportPosition EndBelow;
    TVornReportPosition EndRight;
    TVornReportPosition EndCorner;
    TVornReportPosition Start;
    TVornReportCommandInterpreter* Interpreter = nullptr;

    void StartAt(const TVornReportPosition& position);
    TVornReportDrawer& GetDrawer() const { return *Current.Drawer; }
};

class TVornReportDocumentObject : public TVornObject
{
    SX_VORN_CLASS(TVornReportDocumentObject)
public:
    virtual bool IsWidthResolvable(TVornReportDrawer& drawer) = 0;
    virtual bool IsHeightResolvable(TVornReportDrawer& drawer) = 0;
    virtual bool IsWidthTableFree(TVornReportDrawer& drawer) = 0;
    virtual bool IsHeightTableFree(TVornReportDrawer& drawer) = 0;
    virtual bool IsWidthNotTableMinimum(TVornReportDrawer& drawer) = 0;
    virtual bool IsHeightNotTableMinimum(TVornReportDrawer& drawer) = 0;
    virtual void Position(TVornReportLayout& layout) = 0;
    virtual void Measure(TVornReportLayout& layout) = 0;
    virtual void Draw(TVornReportLayout& layout) = 0;
};

// An owning list of document objects.
class TVornReportDocumentObjectList : public TVerySimpleList
{
    SX_VORN_CLASS(TVornReportDocumentObjectList)
public:
    TVornReportDocumentObject* GetItem(int index) const;
    void Add(std::unique_ptr<TVornReportDocumentObject> object) { TVerySimpleList::Add(std::move(object)); }
};

class TVornReportHeaderFooter : public TVornReportDocumentObjectList
{
    SX_VORN_CLASS(TVornReportHeaderFooter)
};

// A cell and the rule that places it.
class TVornReportDisplayObject : public TVornReportDocumentObject
{
    SX_VORN_CLASS(TVornReportDisplayObject)
public:
    TVornReportDisplayObject(std::unique_ptr<TVornReportCell> cell,
                             std::unique_ptr<TVornReportPositionerFromLastCell> positioner);
    ~TVornReportDisplayObject() override;

    TVornReportCell& GetCell() const { return *FCell; }
    const TVornReportPositionerFromLastCell& GetPositioner() const { return *FPositioner; }
    const TVornReportCellMeasure& GetMeasured() const { return FMeasured; }

    bool IsWidthResolvable(TVornReportDrawer& drawer) override { return FCell->IsWidthResolvable(drawer); }
    bool IsHeightResolvable(TVornReportDrawer& drawer) override { return FCell->IsHeightResolvable(drawer); }
    bool IsWidthTableFree(TVornReportDrawer& drawer) override { return FCell->IsWidthTableFree(drawer); }
    bool IsHeightTableFree(TVornReportDrawer& drawer) override { return FCell->IsHeightTableFree(drawer); }
    bool IsWidthNotTableMinimum(TVornReportDrawer& drawer) override
    {
        return FCell->IsWidthNotTableMinimum(drawer);
    }
    bool IsHeightNotTableMinimum(TVornReportDrawer& drawer) override
    {
        return FCell->IsHeightNotTableMinimum(drawer);
    }
    void Position(TVornReportLayout& layout) override;
    void Measure(TVornReportLayout& layout) override;
    // Draws at the content origin that Measure found.
    void Draw(TVornReportLayout& layout) override;

private:
    std::unique_ptr<TVornReportCell> FCell;
    std::unique_ptr<TVornReportPositionerFromLastCell> FPositioner;
    TVornReportCellMeasure FMeasured;
};

// Objects kept on one page where they can be: the group moves to the next page once when it would be
// cut and does not start at the page's edge.
class TVornReportKeepTogetherObject : public TVornReportDocumentObject
{
    SX_VORN_CLASS(TVornReportKeepTogetherObject)
public:
    TVornReportKeepTogetherObject(bool splitAcross, bool splitDown);
    ~TVornReportKeepTogetherObject() override;

    bool SplitAcross;
    bool SplitDown;
    void Add(std::unique_ptr<TVornReportDocumentObject> object);
    int GetCount() const { return static_cast<int>(FMembers.size()); }
    TVornReportDocumentObject* GetMember(int index) const
    {
        return FMembers.at(static_cast<size_t>(index)).get();
    }
    // How often the last layout started again on a new page (0 or 1).
    int GetRestarts() const { return FRestarts; }

    bool IsWidthResolvable(TVornReportDrawer&) override { return false; }
    bool IsHeightResolvable(TVornReportDrawer&) override { return false; }
    bool IsWidthTableFree(TVornReportDrawer& drawer) override;
    bool IsHeightTableFree(TVornReportDrawer& drawer) override;
    bool IsWidthNotTableMinimum(TVornReportDrawer& drawer) override;
    bool IsHeightNotTableMinimum(TVornReportDrawer& drawer) override;
    void Position(TVornReportLayout& layout) override;
    void Measure(TVornReportLayout&) override {}
    void Draw(TVornReportLayout& layout) override;

private:
    // Lays the members out from the current position; true when the group would move.
    bool LayOut(TVornReportLayout& layout, TVornReportPosition& groupStart);
    bool Every(const std::function<bool(TVornReportDocumentObject&)>& test) const;

    std::vector<std::unique_ptr<TVornReportDocumentObject>> FMembers;
    int FRestarts = 0;
};

class TVornReportDocument : public TVornReportDocumentObjectList
{
    SX_VORN_CLASS(TVornReportDocument)
public:
    TVornReportDocument();
    ~TVornReportDocument() override;

    TVornReportHeaderFooter& GetHeader() { return FHeader; }
    TVornReportHeaderFooter& GetFooter() { return FFooter; }
    // To the body, or to the open keep-together group; a refused object stays the caller's (the pointer
    // is left as it was) and the document as it was.
    void Add(std::unique_ptr<TVornReportDocumentObject>& object);
    void Add(std::unique_ptr<TVornReportDocumentObject>&& object);
    void StartKeepTogether(bool splitAcross, bool splitDown);
    void EndKeepTogether();
    bool IsKeepTogetherOpen() const { return FKeepTogether != nullptr; }
    void Clear() override;

private:
    TVornReportHeaderFooter FHeader;
    TVornReportHeaderFooter FFooter;
    std::unique_ptr<TVornReportKeepTogetherObject> FKeepTogether;
};

std::unique_ptr<TVornReportDisplayObject> MakeDisplayObject(std::unique_ptr<TVornReportCell> cell, int type,
                                                            quint16 modifiers);
void AddDisplayObject(TVornReportDocument& document, std::unique_ptr<TVornReportCell> cell,
                      std::unique_ptr<TVornReportPositionerFromLastCell> positioner);

// ---------------------------------------------------------------------------------------------------
// Drawers

// Where layout errors go: by default the standard message box.
using TVornReportErrorSink = std::function<void(const QString& message)>;

class TVornReportDrawer
{
public:
    TVornReportDrawer();
    virtual ~TVornReportDrawer();
    TVornReportDrawer(const TVornReportDrawer&) = delete;
    TVornReportDrawer& operator=(const TVornReportDrawer&) = delete;

    virtual std::unique_ptr<TVornReportPage> CreatePage(int column, int row) = 0;
    virtual const TReferenceDevice& GetReferenceDevice() const = 0;
    virtual void SetOrientation(bool landscape) {}
    // The layout; an error ends it with one message to the error sink and no final pages.
    virtual void Draw(TVornReportDocument& document, TVornReportStyle& style);
    void DrawFinal(TVornReportDocument& document, TVornReportStyle& style);
    void DrawMeasuring(TVornReportDocument& document, TVornReportStyle& style);
    virtual bool IsRemainingWidthResolvable() const { return false; }
    virtual bool IsRemainingHeightResolvable() const { return false; }
    virtual bool IsPageWidthResolvable() const { return false; }
    virtual bool IsPageHeightResolvable() const { return false; }
    virtual bool PageGrowsAcross() const = 0;
    virtual bool PageGrowsDown() const = 0;
    // "{$DATE}" as dd/mm/yyyy and "{$TIME}" as hh:nn, every occurrence, case-sensitive.
    virtual QString SubstituteMacros(const QString& text) const;

    int GetPageCount() const { return static_cast<int>(FFinalPages.size()); }
    TVornReportPage* GetPage(int index) const { return FFinalPages.at(static_cast<size_t>(index)); }
    TVornReportPage* GetPageAt(int column, int row) const { return FPages.Get(column, row); }
    TVornReportPage* GetOrCreatePage(int column, int row);
    TVornReportPage* GetActivePage(int column, int row);
    void MakeCurrent(TVornReportPage* page);
    TVornReportPages& GetPages() { return FPages; }
    const TVornReportPages& GetPages() const { return FPages; }

    void PushTableCell(TVornReportTableCell* table) { FTableStack.push_back(table); }
    TVornReportTableCell* getCurTableCell() const
    {
        return FTableStack.empty() ? nullptr : FTableStack.back();
    }
    void removeTableCell(TVornReportTableCell* table);

    TVornReportDrawerState& GetState() { return FState; }
    TVornReportStyle* GetStyle() const { return FStyle; }
    void PushState();
    void PopState();
    void PopStyle();
    void DropState();
    // Makes the most recently used page current and selects the state's style on it.
    void ReselectStyle();

    TVornReportWatermarks& GetWatermarks() { return FWatermarks; }
    void SetWatermarkBitmaps(const std::vector<const QImage*>& bitmaps, const TVornReportPosition& position);
    void DrawWatermarks();

    bool IsFinalPass() const { return FFinalPass; }
    double DesignDpiX = 96;
    double DesignDpiY = 96;
    bool ScaleToDesign = false;

    void SetErrorSink(TVornReportErrorSink sink) { FErrorSink = std::move(sink); }
    // The clock of the date and time macros; none is the system's.
    void SetClock(std::function<TDateTime()> clock) { FClock = std::move(clock); }

protected:
    // Runs the object loop over a list from the position.
    void DrawObjects(TVornReportDocumentObjectList& objects, const TVornReportPosition& start);
    void FreePages();
    // To the error sink.
    void ReportError(const QString& message) const
    {
        if (FErrorSink)
            FErrorSink(message);
    }
    // Takes the style, sets it up for the device and starts from a clear drawing state.
    void BeginLayout(TVornReportStyle& style);
    // Runs at the end of a layout that did not fail, inside its error handling.
    virtual void AfterLayout() {}
    bool FFinalPass = false;

private:
    TVornReportStyle* FStyle = nullptr;
    TVornReportWatermarks FWatermarks;
    std::vector<TVornReportTableCell*> FTableStack;
    TVornReportDrawerState FState;
    std::vector<TVornReportDrawerState> FStateStack;
    TVornReportPages FPages;
    std::vector<TVornReportPage*> FFinalPages;
    TVornReportErrorSink FErrorSink;
    std::function<TDateTime()> FClock;
};

class TVornReportScreenDrawerBase : public TVornReportDrawer
{
public:
    explicit TVornReportScreenDrawerBase(TReferenceDevice device);
    const TReferenceDevice& GetReferenceDevice() const override { return FDevice; }
    bool PageGrowsAcross() const override { return true; }
    bool PageGrowsDown() const override { return true; }

protected:
    TReferenceDevice FDevice;
    TIntegerGrid FPageWidths;
    TIntegerGrid FPageHeights;
};

// Pages sized to their content: a measuring pass finds each page's extent on pages of the default size,
// the final pass lays out again on pages of exactly that size.
class TVornReportScreenDrawer : public TVornReportScreenDrawerBase
{
public:
    TVornReportScreenDrawer(TReferenceDevice device, int defaultWidth, int defaultHeight);
    std::unique_ptr<TVornReportPage> CreatePage(int column, int row) override;
    void SetLiveControlsVisible(bool visible);
    void SetLiveControlsEnabled(bool enabled);

protected:
    // Every page takes the extent its content reached.
    void AfterLayout() override;

private:
    int FDefaultWidth;
    int FDefaultHeight;
};
