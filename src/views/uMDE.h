#pragma once
// "Data Sheet": one week of the current record as a grid of 7 day columns by 24 hour rows, one cell per
// clock hour, where readings and event markers are shown and typed in. It keeps interpretation
// settings of its own, normally the record's "no interpretation" settings, so that the grid shows the
// raw timeline.

#include "ILImage.h"
#include "sxcolor.h"
#include "sxdatetime.h"
#include "uCurrentPatientKeepsInterpretationMDI.h"

#include <QEvent>
#include <QObject>

#include <functional>

#include <memory>
#include <utility>
#include <vector>

class QAction;
class QActionGroup;
class QCheckBox;
class QKeyEvent;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QRadioButton;
class QScrollArea;
class QTimer;
class QToolBar;
class QToolButton;
class TDateTimeIndicator;
class TNumericEdit;
class TPagePrinter;
class TCalculateSerix2bScore;
class TMetafile;
class TMetafileCanvas;
class TPseudoDayListReadOnly;
class TReadingBlowsReport;
class TSpirometryList;
class TSpirometryListReadOnly;
class TSpirometryContainer;
class TSpirometryReadingReadOnly;
class TSpirometryRecord;
class TVornContainerListObject;
class TVornPanel;

// The colour of a cell inside a selection: luminance halfway towards 127; saturation down by three
// quarters when above 53, else by 40 (not below 0); on the 0-255 scale of hue, luminance, saturation.
TColor PaleColour(TColor colour);

// Tells of every move of the pointer in the application (the folded navigation panel pops up near the
// window's bottom edge).
class TPointerWatch : public QObject
{
public:
    explicit TPointerWatch(std::function<void()> moved) : FMoved(std::move(moved)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseMove)
            FMoved();
        return false;
    }

private:
    std::function<void()> FMoved;
};

class TfMDE : public TfCurrentSerialSpirometryRecordKeepsInterpretationMDI
{
    Q_OBJECT
public:
    static constexpr int RowCount = 24;
    static constexpr int ColumnCount = 7;
    enum TEditMode { emUndecided = 0, emEditing = 1, emReadOnly = 2 };
    enum TEventIcon { eiWakeUp, eiStartWork, eiEndWork, eiGoToBed, eiMedication, eiSeveral, eiDiscontinuity };

    // The read-only flag is taken and not used: the record's own flag decides.
    TfMDE(TVornMDIFrame* frame, bool readOnly, TSpirometryRecordContainer* record);
    ~TfMDE() override;

    // The record-window operations.
    void Print() override;
    void PrintPreview() override;
    void SetFullScreen() override;
    void MarkStale() override;
    void RefreshRecord() override;
    void Recalculate() override;
    bool IsInterpretationCustom() const override;
    void AddSuggestedDateRanges(TVornDateRangeList& list) const override;
    bool KeepsOwnInterpretation() const override;
    void UpdateDisplay() override;
    // Every command of the main window first commits a pending cell edit.
    void BeforeCommand(QAction* action) override;

    // The main window's: the whole day of the date becomes the first column, then clamped and shown.
    void ShowWeekStarting(TDateTime date);
    // True: Read Only; false: tries Editing.
    void SetReadOnly(bool flag);

    // Edit modes.
    void SetEditingMode();
    void SetReadOnlyMode();
    void ApplyEditMode();
    void CheckEditMode();
    void ChangeEditMode();
    // The window has a record and shows it with the record's no-interpretation settings.
    bool MayEdit() const;

    // The grid. A cell outside the week answers column -1 with row 23 (before it) or column 7 with row
    // 0 (after it).
    std::pair<int, int> TimeToCell(TDateTime time) const; // (row, column)
    TDateTime CellTime(int row, int column) const;
    // The day whose column holds the first (last) displayed item.
    TDateTime FirstDay() const;
    TDateTime LastDay() const;
    // Refills the grid and every label from the displayed items.
    void UpdateGrid();
    // After every move: outside Editing the first day shown is kept between the record's first day and
    // its last day - 6.
    void ClampAndShow();
    // The focused cell, or (-1, -1).
    std::pair<int, int> FocusedCell() const;
    static int CellTag(int row, int column) { return column * 100 + row; }
    // The cell that is the window's own focus (kept while another window or a menu has the keyboard),
    // or (-1, -1).
    std::pair<int, int> ActiveCell() const;

    // Entry. Each change goes to the record's editable view inside one update bracket.
    // Stores the cell's typed text as readings when it is dirty; false when the value was refused and the
    // text stays for another try.
    bool CommitCell(int row, int column);
    void CommitPendingEdit();
    // The cell's next event marker in the cycle of the day events before it.
    void CycleEventMarker(int row, int column);
    // A mark of a time indicator dropped at the time: its item goes there.
    void MarkMoved(TDateTimeIndicator* sender, TVornContainerListObject* object, TDateTime time);
    void NextExposure();
    void PreviousExposure();
    // Gives the start of work opening the active cell's work period the exposure of mWorkExposure's Tag.
    void ChangeWorkExposure();
    // Shows the week of the time (its day second when outside the week shown) and focuses its cell.
    void GoToTime(TDateTime time);

    // The actions of the editing commands.
    void InsertDiscontinuity();
    void CommentOnBlow();
    void TidyEvents();
    void DistributeEvents();
    void GoToNextInvalidEvent();
    void GoToNextExtremeValue();
    void UpdateEditActions();

    // The time structure. An operation's time is the active cell's, 0 without one.
    TDateTime OperationTime() const;
    // Runs the period edit of the record's timeline at the operation's time.
    void EditPeriod(void (TSpirometryList::*edit)(TDateTime));
    // "Move / Set &Start Date".
    void ChooseStartDate();
    // The items of the kinds from the selection's start to its end, optionally closing up the span.
    void DeleteSelection(bool events, bool readings, bool closeUp);
    // The main window's Cut, Copy, Paste and Delete, on the selection and at the active cell.
    bool UpdateAction(QAction* action) override;
    bool ExecuteAction(QAction* action) override;
    void CutSelection();
    void CopySelection();
    void PasteAtCell();
    void DeleteSelectionAsked();
    // The meter imports; an earliest time imported above 0 shows its week.
    void ImportFromMeter(bool brevo1);
    // The clipboard step of Cut and Copy (the record format's writer); it raises when the clipboard
    // cannot be written.
    std::function<void(const TSpirometryRecordReadOnly&, bool, bool, TDateTime, TDateTime)> CopyToClipboard;

    // Handlers of the cell edits and event icons.
    void EditChanged(int row, int column);
    void EditEntered(int row, int column);
    void EditExited(int row, int column);
    void EditClicked(int row, int column);
    void EventClicked(int row, int column);
    // A key pressed in a cell; true when the walk used it.
    bool NavigateGrid(int row, int column, const QKeyEvent& key);

    // Keyboard selections: one starts at a cell, follows the focus, and any key without Shift ends it.
    void StartKeyboardSelection(int row, int column);
    void SetSelectionEnd(TDateTime time);
    void ClearSelection();
    // Mouse selections on the grid panel (points in its coordinates); the cells' and icons' mouse events
    // come here too.
    std::pair<int, int> CellAtPoint(QPoint point) const; // (row, column)
    void PanelMouseDown(Qt::MouseButton button, QPoint point);
    void PanelMouseMove(QPoint point);
    void PanelMouseUp();
    // A step of the scrolling while a drag is beyond the grid's side (each tick of tmrAutoScroll).
    void AutoScroll();
    bool GetMouseSelecting() const { return FMouseSelecting; }
    int GetPointerOverflow() const { return FPointerOverflow; }
    QTimer* tmrAutoScroll;
    bool GetSelectionExists() const { return FSelectionExists; }
    TDateTime GetSelectionStart() const { return FSelectionStart; }
    TDateTime GetSelectionEnd() const { return FSelectionEnd; }

    TDateTime GetStartDate() const { return FStartDate; }
    int GetEditMode() const { return FEditMode; }
    bool GetPseudoDayMode() const { return FPseudoDayMode; }
    bool GetNoInterpretation() const { return FNoInterpretation; }
    bool GetCellDirty() const { return FCellDirty; }
    int GetFirstPseudoDay() const { return FFirstPseudoDay; }
    const TSpirometryListReadOnly* GetDisplayedItems() const { return FDisplayedItems; }
    const TPseudoDayListReadOnly* GetPseudoDays() const { return FPseudoDays; }
    const TImageList& GetEventImages() const { return ilEvents; }
    TReadingBlowsReport* GetBlowReport() const { return FBlowReport.get(); }
    // The first page of the blow box's report; none without one.
    std::shared_ptr<const TMetafile> GetBlowPage() const;
    // The data sheet's page drawing (the printer's and the preview's).
    void DrawPrintout(TPagePrinter& printer) const;

    // Grid model, [row][column].
    TNumericEdit* CellEdits[RowCount][ColumnCount] = {};
    TILImage* EventIcons[RowCount][ColumnCount] = {};
    int EventIconIndex[RowCount][ColumnCount] = {};
    std::vector<int> ReadingItems[RowCount][ColumnCount];
    std::vector<int> EventItems[RowCount][ColumnCount];
    std::vector<std::pair<int, int>> ReadingPairs[RowCount][ColumnCount];
    std::vector<std::pair<int, int>> EventPairs[RowCount][ColumnCount];
    QLabel* HeaderLabels[ColumnCount + 1] = {};
    QLabel* LeftHourLabels[RowCount] = {};
    QLabel* RightHourLabels[RowCount] = {};
    // [column][0] readings, [column][1] events.
    TDateTimeIndicator* TimeIndicators[ColumnCount][2] = {};
    // The colour each cell was given.
    TColor CellColours[RowCount][ColumnCount] = {};

    QScrollArea* sbMain;
    QWidget* pnlClient;
    QWidget* pnlMain;
    TNumericEdit* edtMeasure;
    QScrollArea* sbBlowGraphs;
    TVornPanel* pBlowGraphs;
    QWidget* pnlNavigation;
    QWidget* pnlBrevo1;
    QToolButton* sbbrevo1;
    QWidget* pnlmwd;
    QToolButton* sbmwd;
    QWidget* pnlbottomright;
    QLabel* lblYear;
    QLabel* lblEditing;
    QToolButton* sbReadOnly;
    QToolButton* sbWEUP;
    QToolButton* sbWEDOWN;
    QLabel* lreading;
    QLabel* lblEvent;
    QToolButton* sbrtup;
    QToolButton* sbrtdown;
    QToolButton* sbetup;
    QToolButton* sbetdown;
    QLabel* lblReadingTime;
    QLabel* lblEventTime;
    QCheckBox* chkx10;
    QRadioButton* rblt60;
    QRadioButton* rblt90;
    QPlainTextEdit* mWorkExposure;
    QToolBar* tbDatesEvents;
    QToolButton* tbAdditional;
    QCheckBox* cbDayInterp;
    QToolBar* ActionToolBar1;
    QToolButton* bhelp;
    QMenu* pmAll;
    QMenu* pmAdditional;

    // Navigation (alDataSheetNav).
    QAction* actnFirst;
    QAction* actnPrevWeek;
    QAction* actnPrevDay;
    QAction* actnNextDay;
    QAction* actnNextWeek;
    QAction* actnLast;
    // alMisc and the editing and time-structure commands.
    QAction* actnTogglePanel;
    QAction* actnOverlayDay;
    QAction* actnNextInvalidEvent;
    QAction* actnDistributeEvents;
    QAction* actnTidyEvents;
    QAction* actnDiscontinuity;
    QAction* actnNextExtremeValue;
    QAction* actnReadingComment;
    QAction* actnMoveStartDate;
    QAction* actnInsertHour;
    QAction* actnInsertDay;
    QAction* actnDeleteHour;
    QAction* actnDeleteDay;
    QAction* actnInsertYear;
    QAction* actnDeleteYear;
    // ActionManager1.
    QAction* actnImportBrevo1;
    QAction* actnImportMWD;

    int CurrentReadingIndex = 0;
    int CurrentEventIndex = 0;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool CloseQuery() override;

private:
    void BuildGrid();
    void BuildNavigation();
    void BuildActions();
    QAction* MakeAction(const char* name, const QString& caption, const QString& hint);
    void MoveStart(TDateTime days);
    void GoToFirst();
    void GoToLast();
    void UpdateActions();
    void UpdateInsertDelete();
    // Whether the sheet's edit command of the action is enabled now.
    bool EditCommandEnabled(const QString& name) const;
    // "EditCut1" for Ctrl+X, and so on for Ctrl+C, Ctrl+V and Del; empty for any other key.
    static QString EditCommandOfKey(const QKeyEvent& key);

    // The record's items behind displayed items (none for an item that is not the one shown).
    TSpirometryContainer* SourceContainer(int displayedIndex) const;
    std::vector<TSpirometryContainer*> SourceContainers(const std::vector<int>& displayed) const;
    TReadingType ReadingType() const;
    // Runs the step on the record's editable view inside one update bracket; an error is told and
    // false returned. Steps check what may fail before they change anything.
    bool ChangeRecord(const std::function<void(TSpirometryRecord&)>& step);
    // Shows the message; the cell (when given and still Editing) then has the focus again.
    void Tell(const QString& text, std::pair<int, int> cell);
    // The time the searches of the commands start from: half an hour after the active cell's time.
    TDateTime SearchStart() const;

    // The grid update's steps.
    void ClearCellLists();
    void ClearGrid();
    void FillByDate();
    void FillByPseudoDay();
    void PlaceReading(int row, int column, const TSpirometryItemReadOnly& item,
                      std::pair<int, int>& previous);
    void PlaceEvent(int row, int column, const TSpirometryItemReadOnly& item, std::pair<int, int>& previous);
    void ClearCellsBetween(std::pair<int, int> from, std::pair<int, int> to, bool readings);
    void SetHeaders();
    void SetHints();
    void ShowWorkExposure(int row, int column);
    void ShowCellTimes(int row, int column);
    void ShowBlowGraphs(int row, int column);
    void ColourCells();
    void ColourByDate();
    void ColourByPseudoDay();
    bool ColourByDayInterpretation();
    // The span from the anchor to the time, each end half an hour out, recoloured.
    void SetSelectionSpan(TDateTime time);
    void SetCellColour(int row, int column, TColor colour);
    TColor ExposureColour(int index) const;
    void SetEditTypes();

    void PaintBlowGraphs();
    void PointerMoved();
    void SizeClient();
    void PlacePanels();
    bool RecordHasBlows() const;

    TDateTime FStartDate = 1;
    int FEditMode = emUndecided;
    bool FCellDirty = false;
    bool FPseudoDayMode = false;
    bool FNoInterpretation = false;
    int FFirstPseudoDay = 0;
    const TPseudoDayListReadOnly* FPseudoDays = nullptr;
    const TSpirometryListReadOnly* FDisplayedItems = nullptr;
    bool FOverlayDayChecked = false;
    bool FOverlayShown = false;
    std::unique_ptr<TCalculateSerix2bScore> FOverlayScore;
    // Selections are made by the time operations; the colours already pale them.
    TDateTime FSelectionStart = 0;
    TDateTime FSelectionEnd = 0;
    bool FSelectionExists = false;
    // A keyboard selection is running.
    bool FSelecting = false;
    bool FMouseSelecting = false;
    bool FAutoScrolling = false;
    int FPointerOverflow = 0;
    QPoint FLastPoint;
    TDateTime FSelectionAnchor = 0;
    // The cell whose text was typed into.
    std::pair<int, int> FEditedCell{-1, -1};
    // The cell last entered, until it is left.
    std::pair<int, int> FEnteredCell{-1, -1};
    // The report draws on the screen's device through a canvas of its own.
    std::shared_ptr<TMetafile> FBlowScratch;
    std::unique_ptr<TMetafileCanvas> FBlowCanvas;
    std::unique_ptr<TReadingBlowsReport> FBlowReport;
    bool FBlowsShown = false;
    bool FFirstShown = false;
    bool FPanelPopped = false;
    // The cell whose reading and event times are shown.
    std::pair<int, int> FTimesCell{0, 0};
    int FNavigationHeight = 0;
    int FColumnWidth = 0;
    int FCellHeight = 0;
    TImageList ilEvents;
    std::unique_ptr<TPointerWatch> FPointerWatch;
    QMetaObject::Connection FFocusWatch;
};
