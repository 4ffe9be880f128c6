/*
 * Shows a record's readings and events as a week of hour cells, or as numbered items of pseudo
 * days, and edits the record through those cells. Recalculate chooses the displayed items,
 * UpdateGrid spreads them over the cells and notes which items each cell holds, and the commands
 * lead from a cell through SourceContainer back to the record's own item. Changes made in the
 * cells go through ChangeRecord, which brackets them and reports errors; typed text waits as a
 * pending edit that commands commit first. The same cell times drive navigation, colouring and
 * selections, and the edit mode decides whether cells and marks can be changed.
 */
#include "uMDE.h"

#include "Demographic.h"
#include "HelpPages.h"
#include "IntegerEdit.h"
#include "SXCom.h"
#include "SerixConstants.h"
#include "VornPanel.h"
#include "dates.h"
#include "datetimeindicator.h"
#include "personaldetailsfile.h"
#include "processmessageinpopup.h"
#include "recordclipboard.h"
#include "sdfexceptions.h"
#include "services/DeviceServices.h"
#include "services/ServiceRegistry.h"
#include "services/ViewServices.h"
#include "sxformat.h"
#include "sxmessagebox.h"
#include "sxmetafile.h"
#include "sxpageprinter.h"
#include "sxstrings.h"
#include "uCalculateSerix2bScore.h"
#include "uPrintMDE.h"
#include "uPrintPreview.h"
#include "uReadingBlowsReport.h"
#include "uVornMDIFrame.h"
#include "ufEnterReadingComment.h"
#include "ufSnippetSpace.h"
#include "uspirometryblows.h"
#include "uspirometrytimeline.h"
#include "vorntypedlists.h"
#include "workexposures.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <tuple>

namespace
{
constexpr int LeftMargin = 5;
constexpr int TopMargin = 5;
constexpr int ColumnGap = 10;
constexpr int IconSize = 16;
constexpr int IndicatorWidth = 5;
// TDateTime counts days, so a half hour is 1/48. It is the distance from a cell's hour to the edge
// of the cell.
constexpr TDateTime HalfHour = 1.0 / 48;
constexpr TDateTime OneSecond = 1.0 / 86400;
// One and a half hours as part of a day. A selection of one cell spans one hour and stays below
// it; two cells span two hours and pass it, so only a selection of several cells is painted pale.
constexpr TDateTime PaleSelectionSpan = 0.0625;
// The two colours alternate over the pseudo days of the overlay, so that neighbouring days can be
// told apart.
constexpr TColor OverlayEven = 0x808000;
constexpr TColor OverlayOdd = 0xC08000;

// The four kinds that shape a day. Colouring by date and the marker cycle look at these alone, so
// medication and discontinuities do not interrupt a work period.
const TEventTypes DayEvents{etWakeUp, etStartWork, etEndWork, etGoToBed};

// The cycle of markers typed after each day event (none, wake up, start work, end work, go to bed): the
// next kind is the digit after the first of the current kind's; a kind outside the cycle stands before
// its first entry.
const char* const MarkerCycles[] = {"1010", "240240", "3030", "420420", "1010"};

// Steps through the cycle string of the reference event. After a wake up the string is 240240: no
// marker gives 2, 2 gives 4, and 4 gives 0, which removes the marker. The search finds the first
// occurrence, and the repeated half keeps the following digit inside the string. The reference is
// used as an array index without a check, so it must be 0 to 4.
int NextMarkerKind(int reference, int current)
{
    const QByteArray cycle(MarkerCycles[reference]);
    const int at = cycle.indexOf(char('0' + current));
    return (at < 0 ? cycle[0] : cycle[at + 1]) - '0';
}

// Minutes from the cell's hour to a new marker, so that a reading on the hour sorts after the day's wake
// up and start of work and before the end of work and bed.
int MarkerOffset(int kind)
{
    switch (kind) {
    case etWakeUp:
        return -2;
    case etStartWork:
        return -1;
    case etEndWork:
        return 1;
    case etGoToBed:
        return 2;
    // Reached for 0, where the cycle asks for no marker; the caller then adds nothing.
    default:
        return 0;
    }
}

const QString DatesBefore1900 = QStringLiteral("Dates before 1900 are not allowed.");

// The start of work opening the work period a time lies in: walking back from the last item at or before
// it, an end of work first means none.
template <class TList> int OpeningStartWorkIndex(const TList& list, TDateTime time)
{
    // Other kinds are stepped over. With work from 07:59 to 16:01, a cell at 10:00 or 16:00 finds
    // the start, while one at 17:00 meets the end of work first and gets -1. An index below zero,
    // for a time before the first item, skips the loop and also gives -1.
    for (int i = list.IndexAtOrBefore(time); i >= 0; --i) {
        const TEventType kind = list.GetTimelineItem(i)->GetKind();
        if (kind == etEndWork)
            return -1;
        if (kind == etStartWork)
            return i;
    }
    return -1;
}

// Deletes the items from the timeline, the last first.
void DeleteItems(TSpirometryList& timeline, const std::vector<TSpirometryContainer*>& items)
{
    std::vector<int> indexes;
    // Positions are looked up before anything is deleted, and containers the timeline does not
    // hold are passed over.
    for (TSpirometryContainer* item : items)
        if (const int i = timeline.IndexOfContainer(item); i >= 0)
            indexes.push_back(i);
    // Descending order keeps the remaining positions valid: deleting item 3 first would move item
    // 5 to position 4.
    std::sort(indexes.rbegin(), indexes.rend());
    for (int i : indexes)
        timeline.Delete(i);
}

bool IsReadingItem(const TSpirometryItemReadOnly& item)
{
    return item.GetKind() == etInterpretedReading || item.GetKind() == etReading;
}

// The recorded reading behind a displayed reading.
const TSpirometryReadingReadOnly* SourceReading(const TSpirometryItemReadOnly& item)
{
    // An interpreted reading is made from a recorded one. Comparisons of identity, the status of a
    // reading and its blows need the recorded one.
    if (item.GetKind() == etInterpretedReading)
        return item.AsInterpretedReading()->GetReading();
    if (item.GetKind() == etReading)
        return item.AsReading();
    return nullptr;
}

// An interpreted reading carries one value, already of the interpreted type, while a recorded one
// has to be asked for the type. The item must be a reading, since anything else falls through to
// AsReading.
Single DisplayedValue(const TSpirometryItemReadOnly& item, TReadingType type)
{
    if (item.GetKind() == etInterpretedReading)
        return item.AsInterpretedReading()->GetValue();
    return item.AsReading()->GetValue(type);
}

// Maps an event kind to its picture index. It throws for a reading, so callers test IsEvent first.
int EventPicture(const TSpirometryItemReadOnly& item)
{
    switch (item.GetKind()) {
    case etWakeUp:
        return TfMDE::eiWakeUp;
    case etStartWork:
        return TfMDE::eiStartWork;
    case etEndWork:
        return TfMDE::eiEndWork;
    case etGoToBed:
        return TfMDE::eiGoToBed;
    case etMedication:
        return TfMDE::eiMedication;
    case etDiscontinuity:
        return TfMDE::eiDiscontinuity;
    default:
        throw ESDFException(QStringLiteral("Not an event marker: ") + QString::number(int(item.GetKind())));
    }
}

// The event pictures: a letter on a coloured tile, a star for several events in one hour.
TImageList MakeEventImages()
{
    struct TPicture {
        const char* Text;
        QColor Colour;
    };
    // The position in this array is the picture index that EventPicture and PlaceEvent store for a
    // cell, so the order must agree with the ei constants.
    const TPicture pictures[] = {
        {"W", QColor(230, 160, 0)}, {"S", QColor(0, 140, 60)},   {"E", QColor(200, 40, 40)},
        {"B", QColor(40, 70, 190)}, {"M", QColor(140, 60, 160)}, {"*", QColor(90, 90, 90)},
        {"D", QColor(20, 20, 20)},
    };
    TImageList list;
    list.size = QSize(IconSize, IconSize);
    for (const TPicture& picture : pictures)
        list.images.push_back(GlyphTile(IconSize, picture.Colour, QString::fromLatin1(picture.Text)));
    return list;
}

QToolButton* MakeButton(QWidget* parent, const char* name, const QString& text, const QString& hint = {})
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(text);
    button->setToolTip(hint);
    return button;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

} // namespace

// Mixes a colour towards a dull middle tone for selected cells. Lightness goes half of the way to
// 127, so 40 becomes 83 and white's 255 becomes 191, a grey. Saturation drops to about a quarter
// above 53, so 200 becomes 50, and below that by 40 but not under 0.
TColor PaleColour(TColor colour)
{
    int h, s, l;
    ColorToQColor(colour).getHsl(&h, &s, &l);
    l += (127 - l) / 2;
    s = s > 53 ? s - 3 * s / 4 : std::max(0, s - 40);
    QColor pale;
    // Qt reports a hue of -1 for greys. Their saturation stays 0, so the 0 put in its place does
    // not show.
    pale.setHsl(h < 0 ? 0 : h, s, l);
    return QColorToColor(pale);
}

// ---------------------------------------------------------------------------------------------------
// Construction

TfMDE::TfMDE(TVornMDIFrame* frame, bool, TSpirometryRecordContainer* record)
    : TfCurrentSerialSpirometryRecordKeepsInterpretationMDI(frame), ilEvents(MakeEventImages())
{
    setObjectName(QStringLiteral("fMDE"));
    setWindowTitle(QStringLiteral("Data Sheet"));
    SetViewWindowKinds(*this, {TViewWindowKind::MDE});
    FCheckRange = false;
    FCheckLength = false;
    SetHelpUrl(HelpPageLink(HelpPages::DataSheet));

    sbMain = new QScrollArea(this);
    sbMain->setObjectName(QStringLiteral("sbMain"));
    // The scroll area must not stretch the client panel, because PlacePanels sets its size itself.
    sbMain->setWidgetResizable(false);
    sbMain->setFrameShape(QFrame::NoFrame);
    // A click on the panels' buttons leaves the focus in its cell.
    sbMain->setFocusPolicy(Qt::NoFocus);
    pnlClient = new QWidget;
    pnlClient->setObjectName(QStringLiteral("pnlClient"));
    sbMain->setWidget(pnlClient);
    setCentralWidget(sbMain);
    WatchScrolling(sbMain);

    // The order of the builders matters: the navigation bar uses the actions and the menu made
    // first, and takes its place and width from the grid panel.
    BuildActions();
    BuildGrid();
    // Presses on the bare panel between the cells start selections too, so the panel goes through
    // the same event filter as the cells and icons.
    pnlMain->installEventFilter(this);
    tmrAutoScroll = new QTimer(this);
    tmrAutoScroll->setObjectName(QStringLiteral("tmrAutoScroll"));
    connect(tmrAutoScroll, &QTimer::timeout, this, [this] { AutoScroll(); });
    BuildNavigation();

    // A popped-up bar is a child of the scrolled panel and was placed for the scroll position of
    // that moment. Scrolling would carry it away from the lower edge, so it is put away instead;
    // the next pointer move near the edge brings it back.
    const auto collapse = [this](QObject*) {
        if (!actnTogglePanel->isChecked() && FPanelPopped) {
            FPanelPopped = false;
            PlacePanels();
        }
    };
    OnHScroll = collapse;
    OnVScroll = collapse;
    FPointerWatch = std::make_unique<TPointerWatch>([this] { PointerMoved(); });
    // Installed on the application, so pointer moves over child widgets are noticed too. The
    // destructor has to take it off again.
    qApp->installEventFilter(FPointerWatch.get());
    // The commands of a cell follow the window's focus.
    FFocusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if ((old && isAncestorOf(old)) || (now && isAncestorOf(now)))
            UpdateEditActions();
    });

    // Neither mode yet: ApplyEditMode does nothing in this state, and the first call of either
    // mode setter is not taken for a repeat.
    FEditMode = emUndecided;
    SetCanPrint(true);
    SizeClient();
    // Comes last, since taking a record uses cells, labels and actions that must exist by now.
    if (record)
        SetRecordContainer(record);
}

TfMDE::~TfMDE()
{
    // The cells are destroyed after this window's own part.
    disconnect(FFocusWatch);
    qApp->removeEventFilter(FPointerWatch.get());
    // The report was built on the canvas's plain pointer, so it has to go before the canvas.
    FBlowReport.reset();
    FBlowCanvas.reset();
}

// Creates an action owned by this window. Without a hint the tooltip is the caption with its
// shortcut mark taken out, so "Move / Set &Start Date" shows as "Move / Set Start Date".
QAction* TfMDE::MakeAction(const char* name, const QString& caption, const QString& hint)
{
    auto* action = new QAction(caption, this);
    action->setObjectName(QString::fromLatin1(name));
    action->setToolTip(hint.isEmpty() ? QString(caption).remove(u'&') : hint);
    action->setStatusTip(hint);
    // With this context, and the action added to the window, a shortcut works while the focus is
    // inside this window, so several open data sheets do not compete for the same key.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(action);
    return action;
}

void TfMDE::BuildActions()
{
    actnFirst =
        MakeAction("actnFirst", QStringLiteral("Go to start"), QStringLiteral("Show first week of data"));
    actnFirst->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    actnPrevWeek = MakeAction("actnPrevWeek", QStringLiteral("Go back a week"),
                              QStringLiteral("Show previous week of data"));
    actnPrevDay = MakeAction("actnPrevDay", QStringLiteral("Go back a day"),
                             QStringLiteral("Show previous day of data"));
    actnPrevDay->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_J));
    actnNextDay = MakeAction("actnNextDay", QStringLiteral("Go forward a day"),
                             QStringLiteral("Show next day of data"));
    actnNextDay->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    actnNextWeek = MakeAction("actnNextWeek", QStringLiteral("Go forward a week"),
                              QStringLiteral("Show next week of data"));
    actnLast = MakeAction("actnLast", QStringLiteral("Go to end"), QStringLiteral("Show last week of data"));
    actnLast->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    const std::pair<QAction*, QStyle::StandardPixmap> pictures[] = {
        {actnFirst, QStyle::SP_MediaSkipBackward},   {actnPrevWeek, QStyle::SP_MediaSeekBackward},
        {actnPrevDay, QStyle::SP_ArrowLeft},         {actnNextDay, QStyle::SP_ArrowRight},
        {actnNextWeek, QStyle::SP_MediaSeekForward}, {actnLast, QStyle::SP_MediaSkipForward},
    };
    for (const auto& [action, picture] : pictures)
        action->setIcon(style()->standardIcon(picture));
    connect(actnFirst, &QAction::triggered, this, [this] { GoToFirst(); });
    connect(actnPrevWeek, &QAction::triggered, this, [this] { MoveStart(-7); });
    connect(actnPrevDay, &QAction::triggered, this, [this] { MoveStart(-1); });
    connect(actnNextDay, &QAction::triggered, this, [this] { MoveStart(1); });
    connect(actnNextWeek, &QAction::triggered, this, [this] { MoveStart(7); });
    connect(actnLast, &QAction::triggered, this, [this] { GoToLast(); });

    actnTogglePanel = MakeAction("actnTogglePanel", QStringLiteral("Show Patient && Interpretation"), {});
    actnTogglePanel->setCheckable(true);
    actnTogglePanel->setChecked(true);
    connect(actnTogglePanel, &QAction::toggled, this, [this] {
        // Docking or undocking by hand cancels a popped-up state, so PlacePanels starts from the
        // new choice alone.
        FPanelPopped = false;
        PlacePanels();
    });
    actnOverlayDay = MakeAction("actnOverlayDay", QStringLiteral("Show Day Interpretation"), {});
    actnOverlayDay->setCheckable(true);
    // The overlay is pure colouring, but going through UpdateGrid also brings the state of the
    // actions up to date.
    connect(actnOverlayDay, &QAction::toggled, this, [this] { UpdateGrid(); });

    // The editing commands; the time-structure commands come with the time operations.
    actnNextInvalidEvent = MakeAction("actnNextInvalidEvent", QStringLiteral("Go To Next Invalid Event"),
                                      QStringLiteral("Move to the next invalid event to make corrections"));
    actnDistributeEvents = MakeAction(
        "actnDistributeEvents", QStringLiteral("Distribute Overlapped Readings / Events"),
        QStringLiteral("Space readings and events so that they can be seen properly on the data sheet"));
    actnTidyEvents =
        MakeAction("actnTidyEvents", QStringLiteral("Correct events at Start / End"),
                   QStringLiteral("Add W/S to start of record and E/B to end of record as required"));
    actnDiscontinuity = MakeAction("actnDiscontinuity", QStringLiteral("Insert Discontinuity"), {});
    actnNextExtremeValue =
        MakeAction("actnNextExtremeValue", QStringLiteral("Go To Next Blow Outside Confidence Interval"), {});
    actnReadingComment = MakeAction("actnReadingComment", QStringLiteral("Exclude / Comment on Blow"), {});
    actnMoveStartDate = MakeAction("actnSetStartDate", QStringLiteral("Move / Set &Start Date"), {});
    actnInsertHour = MakeAction("actnInsHour", QStringLiteral("Insert Hour"), {});
    actnInsertDay =
        MakeAction("actnInsDay", QStringLiteral("Insert Day"), QStringLiteral("Insert a blafnk day"));
    actnDeleteHour = MakeAction("actnDelHour", QStringLiteral("Delete Hour"), {});
    actnDeleteDay = MakeAction("actnDelDay", QStringLiteral("Delete Day"),
                               QStringLiteral("Remove current day from the record"));
    actnInsertYear =
        MakeAction("actnInsyear", QStringLiteral("Insert Year"), QStringLiteral("Insert a blank year"));
    actnDeleteYear =
        MakeAction("actnDelYear", QStringLiteral("Delete Year"), QStringLiteral("Delete current year"));
    actnImportBrevo1 = MakeAction("actnImportBrevo1", QStringLiteral("Brevo-1"),
                                  QStringLiteral("Import Readings from Brevo-1 Meter"));
    actnImportMWD = MakeAction("actnImportMWD", QStringLiteral("MWD"),
                               QStringLiteral("Import Readings from Mini Wright Digital Meter"));
    // The six period commands differ just in the timeline method they pass; EditPeriod adds the
    // commit, the time of the cell and the bracket around the change.
    connect(actnInsertHour, &QAction::triggered, this, [this] { EditPeriod(&TSpirometryList::InsertHour); });
    connect(actnInsertDay, &QAction::triggered, this, [this] { EditPeriod(&TSpirometryList::InsertDay); });
    connect(actnInsertYear, &QAction::triggered, this, [this] { EditPeriod(&TSpirometryList::InsertYear); });
    connect(actnDeleteHour, &QAction::triggered, this, [this] { EditPeriod(&TSpirometryList::DeleteHour); });
    connect(actnDeleteDay, &QAction::triggered, this, [this] { EditPeriod(&TSpirometryList::DeleteDay); });
    connect(actnDeleteYear, &QAction::triggered, this, [this] { EditPeriod(&TSpirometryList::DeleteYear); });
    connect(actnMoveStartDate, &QAction::triggered, this, [this] { ChooseStartDate(); });
    connect(actnImportBrevo1, &QAction::triggered, this, [this] { ImportFromMeter(true); });
    connect(actnImportMWD, &QAction::triggered, this, [this] { ImportFromMeter(false); });
    // Cut and copy both call the clipboard routine through this member.
    CopyToClipboard = CopyRecordItemsToClipboard;
    connect(actnNextInvalidEvent, &QAction::triggered, this, [this] { GoToNextInvalidEvent(); });
    connect(actnDistributeEvents, &QAction::triggered, this, [this] { DistributeEvents(); });
    connect(actnTidyEvents, &QAction::triggered, this, [this] { TidyEvents(); });
    connect(actnDiscontinuity, &QAction::triggered, this, [this] { InsertDiscontinuity(); });
    connect(actnNextExtremeValue, &QAction::triggered, this, [this] { GoToNextExtremeValue(); });
    connect(actnReadingComment, &QAction::triggered, this, [this] { CommentOnBlow(); });
    // The editing commands start disabled. UpdateEditActions, UpdateInsertDelete and UpdateActions
    // enable them once a record, a mode and a cell allow it.
    for (QAction* action :
         {actnNextInvalidEvent, actnDistributeEvents, actnTidyEvents, actnDiscontinuity, actnNextExtremeValue,
          actnReadingComment, actnMoveStartDate, actnInsertHour, actnInsertDay, actnDeleteHour, actnDeleteDay,
          actnInsertYear, actnDeleteYear, actnImportBrevo1, actnImportMWD})
        action->setEnabled(false);

    // The context menu and the Additional menu hold the same action objects, so enabling or
    // disabling a command shows in both at once.
    pmAll = new QMenu(this);
    pmAll->setObjectName(QStringLiteral("pmAll"));
    pmAll->addActions({actnFirst, actnPrevWeek, actnPrevDay, actnNextDay, actnNextWeek, actnLast});
    pmAll->addSeparator();
    pmAll->addActions({actnOverlayDay, actnNextInvalidEvent, actnDistributeEvents, actnTidyEvents,
                       actnDiscontinuity, actnNextExtremeValue, actnReadingComment});
    pmAll->addSeparator();
    pmAll->addActions({actnMoveStartDate, actnInsertHour, actnInsertDay, actnDeleteHour, actnDeleteDay});

    pmAdditional = new QMenu(this);
    pmAdditional->setObjectName(QStringLiteral("pmAdditional"));
    pmAdditional->addActions({actnNextInvalidEvent, actnTidyEvents, actnDistributeEvents, actnDiscontinuity,
                              actnNextExtremeValue, actnReadingComment});
    pmAdditional->addSeparator();
    pmAdditional->addActions(
        {actnInsertDay, actnInsertHour, actnDeleteHour, actnDeleteDay, actnMoveStartDate});
}

// Lays the grid out by hand, since cell times, mouse positions and the time indicators depend on
// exact geometry. Text widths of the font give the sizes, and the rows and columns then follow at
// fixed distances. Each cell gets an edit box and an event icon, each column an indicator on
// either side.
void TfMDE::BuildGrid()
{
    pnlMain = new QWidget(pnlClient);
    pnlMain->setObjectName(QStringLiteral("pnlMain"));
    pnlMain->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(pnlMain, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { pmAll->popup(pnlMain->mapToGlobal(at)); });

    // This hidden box is only for measuring: its size hint gives the height of a cell. FocusedCell
    // and ActiveCell exclude it by name, because it has the type and parent of a cell but no cell
    // tag.
    edtMeasure = new TNumericEdit(pnlMain);
    edtMeasure->setObjectName(QStringLiteral("edtMeasure"));
    edtMeasure->setText(QStringLiteral("0000"));
    edtMeasure->hide();
    const QFontMetrics metrics(font());
    const int editWidth = metrics.horizontalAdvance(QStringLiteral("0000")) + 10;
    FCellHeight = edtMeasure->sizeHint().height();
    edtMeasure->resize(editWidth, FCellHeight);
    // A column is as wide as the longer of its header text and its content: indicator, gap, edit
    // box, gap, icon, one pixel and the second indicator. The same distances are used again below
    // to place the parts.
    FColumnWidth = std::max(metrics.horizontalAdvance(QStringLiteral("000 00 000")) + 4,
                            IndicatorWidth + 6 + editWidth + 3 + IconSize + 1 + IndicatorWidth);
    // One pixel less than the height, so that neighbouring boxes share a border line.
    const int pitch = FCellHeight - 1;
    const int hourWidth = metrics.horizontalAdvance(QStringLiteral("12 am")) + 6;

    for (int c = 0; c <= ColumnCount; ++c) {
        HeaderLabels[c] = MakeLabel(pnlMain, "", QString());
        HeaderLabels[c]->setObjectName(QStringLiteral("lblHeader%1").arg(c));
    }
    const int headerHeight = HeaderLabels[0]->sizeHint().height();
    const int firstRow = TopMargin + headerHeight + 10;
    const int gridLeft = LeftMargin + hourWidth;
    HeaderLabels[0]->setGeometry(LeftMargin, TopMargin, hourWidth, headerHeight);

    for (int c = 0; c < ColumnCount; ++c) {
        const int columnLeft = gridLeft + c * (FColumnWidth + ColumnGap);
        const int editLeft = columnLeft + IndicatorWidth + 6;
        HeaderLabels[c + 1]->setGeometry(columnLeft, TopMargin, FColumnWidth, headerHeight);
        HeaderLabels[c + 1]->setAlignment(Qt::AlignCenter);
        for (int r = 0; r < RowCount; ++r) {
            auto* edit = new TNumericEdit(pnlMain);
            // The tag is the cell's address. It is read back as row = tag % 100 and column = tag /
            // 100, so 305 means row 5 of column 3.
            const int tag = CellTag(r, c);
            edit->setObjectName(QString::number(tag));
            edit->setProperty("Tag", tag);
            edit->setGeometry(editLeft, firstRow + r * pitch, editWidth, FCellHeight);
            edit->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(edit, &QWidget::customContextMenuRequested, this,
                    [this, edit](const QPoint& at) { pmAll->popup(edit->mapToGlobal(at)); });
            // textEdited fires for typing and not for setText, so filling the grid does not mark a
            // cell as changed.
            connect(edit, &QLineEdit::textEdited, this, [this, r, c] { EditChanged(r, c); });
            edit->installEventFilter(this);
            // Cells stay read only until ApplyEditMode opens them.
            edit->setReadOnly(true);
            CellEdits[r][c] = edit;

            auto* icon = new TILImage(pnlMain);
            icon->setObjectName(QStringLiteral("Icon%1").arg(tag));
            icon->setProperty("Tag", tag);
            icon->SetImageList(&ilEvents);
            icon->SetBGColor(palette().color(QPalette::Window));
            icon->move(editLeft + editWidth + 3, firstRow + r * pitch + (FCellHeight - IconSize) / 2);
            icon->installEventFilter(this);
            EventIcons[r][c] = icon;
            // -1 means no picture; UpdateGrid passes the stored index on to the icon.
            EventIconIndex[r][c] = -1;
            CellColours[r][c] = clWhite;
        }
        const int top = firstRow;
        const int height = (RowCount - 1) * pitch + FCellHeight;
        // Side 0, left of the boxes, shows the marks of readings; side 1, right of the icons,
        // those of events. The fill methods rely on this order.
        for (int side = 0; side < 2; ++side) {
            auto* indicator = new TDateTimeIndicator(pnlMain);
            indicator->setObjectName(QStringLiteral("TimeIndicator%1%2").arg(c).arg(side));
            const int x = side == 0 ? editLeft - 6 : editLeft + editWidth + 3 + IconSize + 1;
            indicator->setGeometry(x, top, IndicatorWidth, height);
            indicator->SetIndicatorHeight(0);
            indicator->SetIndicatorDirection(side == 0 ? idLeft : idRight);
            indicator->SetScaleTop(top);
            indicator->SetScaleHeight(height);
            const QColor grey = palette().color(QPalette::Disabled, QPalette::WindowText);
            indicator->SetPen(QPen(grey, 1));
            indicator->SetIndicatorPen(QPen(grey, 2));
            indicator->SetIndicatorBrush(QBrush(grey));
            indicator->SetBrush(palette().brush(QPalette::Window));
            TimeIndicators[c][side] = indicator;
        }
    }
    const int rightLabels = gridLeft + ColumnCount * (FColumnWidth + ColumnGap);
    for (int r = 0; r < RowCount; ++r) {
        const QString text = DataSheetHourLabel(r);
        LeftHourLabels[r] = MakeLabel(pnlMain, "", text);
        LeftHourLabels[r]->setObjectName(QStringLiteral("lblHourLeft%1").arg(r));
        LeftHourLabels[r]->setGeometry(LeftMargin, firstRow + r * pitch, hourWidth - 4, FCellHeight);
        LeftHourLabels[r]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        RightHourLabels[r] = MakeLabel(pnlMain, "", text);
        RightHourLabels[r]->setObjectName(QStringLiteral("lblHourRight%1").arg(r));
        RightHourLabels[r]->setGeometry(rightLabels, firstRow + r * pitch, hourWidth, FCellHeight);
    }
    const int lastBottom = firstRow + (RowCount - 1) * pitch + FCellHeight;
    pnlMain->resize(rightLabels + hourWidth + 10, lastBottom + 5);

    sbBlowGraphs = new QScrollArea(pnlClient);
    sbBlowGraphs->setObjectName(QStringLiteral("sbBlowGraphs"));
    sbBlowGraphs->setWidgetResizable(false);
    sbBlowGraphs->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    sbBlowGraphs->setFocusPolicy(Qt::NoFocus);
    pBlowGraphs = new TVornPanel;
    pBlowGraphs->setObjectName(QStringLiteral("pBlowGraphs"));
    pBlowGraphs->OnPaint = [this](TVornPanel*) { PaintBlowGraphs(); };
    sbBlowGraphs->setWidget(pBlowGraphs);
    // Placed to the right of the grid panel, and moved again if BuildNavigation makes that panel
    // wider.
    sbBlowGraphs->setGeometry(pnlMain->width(), 10, 210 + 40, pnlMain->height() - 20);
    sbBlowGraphs->hide();
}

void TfMDE::BuildNavigation()
{
    pnlNavigation = new QWidget(pnlClient);
    pnlNavigation->setObjectName(QStringLiteral("pnlNavigation"));
    pnlNavigation->setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(pnlNavigation);
    layout->setContentsMargins(LeftMargin, 2, LeftMargin, 2);

    pnlBrevo1 = new QWidget(pnlNavigation);
    pnlBrevo1->setObjectName(QStringLiteral("pnlBrevo1"));
    sbbrevo1 = MakeButton(pnlBrevo1, "sbbrevo1", QStringLiteral("Brevo-1"),
                          QStringLiteral("Import Readings from Brevo-1 Meter"));
    // The default action gives the button its text, tooltip and enabled state, so disabling the
    // import action disables the button as well.
    sbbrevo1->setDefaultAction(actnImportBrevo1);
    auto* brevo = new QHBoxLayout(pnlBrevo1);
    brevo->setContentsMargins(0, 0, 0, 0);
    brevo->addWidget(sbbrevo1);
    pnlBrevo1->setFixedWidth(sbbrevo1->sizeHint().width());
    pnlmwd = new QWidget(pnlNavigation);
    pnlmwd->setObjectName(QStringLiteral("pnlmwd"));
    sbmwd = MakeButton(pnlmwd, "sbmwd", QStringLiteral("MWD"),
                       QStringLiteral("Import Readings from Mini Wright Digital Meter"));
    sbmwd->setDefaultAction(actnImportMWD);
    pnlmwd->setFixedWidth(0);
    pnlmwd->hide();

    auto* left = new QVBoxLayout;
    ActionToolBar1 = new QToolBar(pnlNavigation);
    ActionToolBar1->setObjectName(QStringLiteral("ActionToolBar1"));
    ActionToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ActionToolBar1->addActions({actnFirst, actnPrevWeek, actnPrevDay, actnNextDay, actnNextWeek, actnLast});
    tbDatesEvents = new QToolBar(pnlNavigation);
    tbDatesEvents->setObjectName(QStringLiteral("tbDatesEvents"));
    tbAdditional = MakeButton(tbDatesEvents, "tbAdditional", QStringLiteral("Additional"));
    tbAdditional->setMenu(pmAdditional);
    tbAdditional->setPopupMode(QToolButton::InstantPopup);
    tbDatesEvents->addWidget(tbAdditional);
    cbDayInterp = new QCheckBox(QStringLiteral("Show Day Interpretation"), pnlNavigation);
    cbDayInterp->setObjectName(QStringLiteral("cbDayInterp"));
    // The box drives the action by clicked, which only a user's click raises, and follows it by
    // toggled. Using toggled in both directions would let each side answer the other's change.
    connect(cbDayInterp, &QCheckBox::clicked, actnOverlayDay, &QAction::setChecked);
    connect(actnOverlayDay, &QAction::toggled, cbDayInterp, &QCheckBox::setChecked);
    // A change of the action's enabled state is told by its changed signal, so the box takes the
    // state over from there.
    connect(actnOverlayDay, &QAction::changed, cbDayInterp,
            [this] { cbDayInterp->setEnabled(actnOverlayDay->isEnabled()); });
    auto* toggle = new QCheckBox(actnTogglePanel->text(), pnlNavigation);
    toggle->setObjectName(QStringLiteral("chkTogglePanel"));
    toggle->setChecked(true);
    connect(toggle, &QCheckBox::clicked, actnTogglePanel, &QAction::setChecked);
    connect(actnTogglePanel, &QAction::toggled, toggle, &QCheckBox::setChecked);
    left->addWidget(ActionToolBar1);
    auto* tools = new QHBoxLayout;
    tools->addWidget(tbDatesEvents);
    tools->addWidget(cbDayInterp);
    tools->addStretch();
    left->addLayout(tools);
    left->addWidget(toggle);

    pnlbottomright = new QWidget(pnlNavigation);
    pnlbottomright->setObjectName(QStringLiteral("pnlbottomright"));
    auto* grid = new QGridLayout(pnlbottomright);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(2);
    lblYear = MakeLabel(pnlbottomright, "lblYear", QString());
    QFont bold = lblYear->font();
    bold.setBold(true);
    lblYear->setFont(bold);
    lblEditing = MakeLabel(pnlbottomright, "lblEditing", QStringLiteral("Read Only"));
    sbReadOnly = MakeButton(pnlbottomright, "sbReadOnly", QStringLiteral("Edit"),
                            QStringLiteral("Allow / Disallow editing"));
    // A pressed button means read only, so it starts pressed, and the mode setters press it again
    // when they refuse or end editing.
    sbReadOnly->setCheckable(true);
    sbReadOnly->setChecked(true);
    connect(sbReadOnly, &QToolButton::clicked, this, [this] { ChangeEditMode(); });
    sbWEUP = MakeButton(pnlbottomright, "sbWEUP", QString(), QStringLiteral("Next work exposure"));
    sbWEUP->setArrowType(Qt::UpArrow);
    sbWEDOWN = MakeButton(pnlbottomright, "sbWEDOWN", QString(), QStringLiteral("Previous work exposure"));
    sbWEDOWN->setArrowType(Qt::DownArrow);
    connect(sbWEUP, &QToolButton::clicked, this, [this] { NextExposure(); });
    connect(sbWEDOWN, &QToolButton::clicked, this, [this] { PreviousExposure(); });
    lreading = MakeLabel(pnlbottomright, "lreading", QStringLiteral("Reading"));
    lblEvent = MakeLabel(pnlbottomright, "lblEvent", QStringLiteral("Event"));
    sbrtup = MakeButton(pnlbottomright, "sbrtup", QString());
    sbrtup->setArrowType(Qt::UpArrow);
    sbrtdown = MakeButton(pnlbottomright, "sbrtdown", QString());
    sbrtdown->setArrowType(Qt::DownArrow);
    sbetup = MakeButton(pnlbottomright, "sbetup", QString());
    sbetup->setArrowType(Qt::UpArrow);
    sbetdown = MakeButton(pnlbottomright, "sbetdown", QString());
    sbetdown->setArrowType(Qt::DownArrow);
    // Moves the index without a check: it may become -1 or pass the last item. ShowCellTimes takes
    // the index by reference and wraps it round for the cell it last showed.
    const auto step = [this](int& index, int by) {
        index += by;
        ShowCellTimes(FTimesCell.first, FTimesCell.second);
    };
    connect(sbrtup, &QToolButton::clicked, this, [this, step] { step(CurrentReadingIndex, 1); });
    connect(sbrtdown, &QToolButton::clicked, this, [this, step] { step(CurrentReadingIndex, -1); });
    connect(sbetup, &QToolButton::clicked, this, [this, step] { step(CurrentEventIndex, -1); });
    connect(sbetdown, &QToolButton::clicked, this, [this, step] { step(CurrentEventIndex, 1); });
    lblReadingTime = MakeLabel(pnlbottomright, "lblReadingTime", QStringLiteral("00:00"));
    lblEventTime = MakeLabel(pnlbottomright, "lblEventTime", QStringLiteral("00:00"));
    chkx10 = new QCheckBox(QStringLiteral("x 10"), pnlbottomright);
    chkx10->setObjectName(QStringLiteral("chkx10"));
    chkx10->setChecked(true);
    rblt60 = new QRadioButton(QStringLiteral("< 60"), pnlbottomright);
    rblt60->setObjectName(QStringLiteral("rblt60"));
    rblt90 = new QRadioButton(QStringLiteral("< 90"), pnlbottomright);
    rblt90->setObjectName(QStringLiteral("rblt90"));
    rblt90->setChecked(true);
    mWorkExposure = new QPlainTextEdit(QStringLiteral("Normal Exposure"), pnlbottomright);
    mWorkExposure->setObjectName(QStringLiteral("mWorkExposure"));
    mWorkExposure->setReadOnly(true);
    // The Tag of this box holds the index of the exposure shown, with -1 for none. The two arrow
    // buttons step from it.
    mWorkExposure->setProperty("Tag", -1);
    mWorkExposure->setFixedHeight(QFontMetrics(font()).height() * 2 + 8);
    mWorkExposure->setFixedWidth(QFontMetrics(font()).horizontalAdvance(QStringLiteral("Normal Exposure")) +
                                 24);
    bhelp = MakeButton(pnlbottomright, "bhelp", QStringLiteral("Help"));
    connect(bhelp, &QToolButton::clicked, this, [this] { HelpClick(); });

    grid->addWidget(lblYear, 0, 0);
    grid->addWidget(lblEditing, 1, 0);
    grid->addWidget(sbReadOnly, 2, 0);
    grid->addWidget(lreading, 0, 1);
    grid->addWidget(lblReadingTime, 1, 1);
    auto* readingSteps = new QHBoxLayout;
    readingSteps->addWidget(sbrtup);
    readingSteps->addWidget(sbrtdown);
    grid->addLayout(readingSteps, 2, 1);
    grid->addWidget(lblEvent, 0, 2);
    grid->addWidget(lblEventTime, 1, 2);
    auto* eventSteps = new QHBoxLayout;
    eventSteps->addWidget(sbetup);
    eventSteps->addWidget(sbetdown);
    grid->addLayout(eventSteps, 2, 2);
    grid->addWidget(chkx10, 0, 3);
    grid->addWidget(rblt60, 1, 3);
    grid->addWidget(rblt90, 2, 3);
    grid->addWidget(mWorkExposure, 0, 4, 2, 1);
    auto* exposureSteps = new QHBoxLayout;
    exposureSteps->addWidget(sbWEUP);
    exposureSteps->addWidget(sbWEDOWN);
    exposureSteps->addStretch();
    grid->addLayout(exposureSteps, 2, 4);
    grid->addWidget(bhelp, 2, 5);

    layout->addWidget(pnlBrevo1, 0, Qt::AlignTop);
    layout->addWidget(pnlmwd);
    layout->addLayout(left);
    layout->addStretch();
    layout->addWidget(pnlbottomright);
    for (QAction* action : ActionToolBar1->actions())
        if (QWidget* button = ActionToolBar1->widgetForAction(action))
            button->setFixedHeight(mWorkExposure->height());
    // Measured once the bar is complete; PlacePanels uses this height whenever it shows the bar.
    FNavigationHeight = pnlNavigation->sizeHint().height();
    pnlNavigation->setGeometry(0, pnlMain->height(),
                               std::max(pnlMain->width(), pnlNavigation->sizeHint().width()),
                               FNavigationHeight);
    // PlacePanels gives the bar the width of the grid panel, so a grid narrower than the bar's
    // content is widened here. The blow graphs then move to the new right edge.
    if (pnlNavigation->width() > pnlMain->width())
        pnlMain->resize(pnlNavigation->width(), pnlMain->height());
    sbBlowGraphs->move(pnlMain->width(), 10);
}

// ---------------------------------------------------------------------------------------------------
// The record-window operations

void TfMDE::MarkStale()
{
    TfCurrentSerialSpirometryRecordKeepsInterpretationMDI::MarkStale();
    // The cells' lists point into the record and score left behind.
    ClearCellLists();
    FPseudoDays = nullptr;
    FOverlayScore.reset();
    const TSpirometryRecordReadOnly* record = GetRecord();
    // The window starts a new record with that record's settings for no interpretation, the state
    // in which MayEdit allows editing.
    if (record)
        GetOwnInterpretationEditable()->Assign(*record->GetDemographic()->GetNoInterpretation());
    // A first choice: the record's own timeline. Recalculate replaces it with the items collected
    // from the pseudo days.
    FDisplayedItems = record ? record->GetTimeline() : nullptr;
    FStartDate = FDisplayedItems && FDisplayedItems->GetCount() > 0 ? FirstDay() : DateOf(Date());
    // Back to undecided, so that RefreshRecord's call of a mode setter takes full effect and is
    // not returned from early as a repeat.
    FEditMode = emUndecided;
    const QMdiSubWindow* window = GetSubWindow();
    // Inside an MDI area the state belongs to the sub-window, otherwise to this window. A
    // minimized or maximized window must keep its size, so the fitting below is left out.
    const bool minOrMax =
        window ? (window->isMinimized() || window->isMaximized()) : (isMinimized() || isMaximized());
    if (minOrMax || !record)
        return;
    // Set before SizeClient, because PlacePanels adds the room for the blow graphs according to
    // this flag.
    FBlowsShown = RecordHasBlows();
    if (FBlowsShown) {
        SizeClient();
        ShowBlowGraphs(0, 0);
        ShowCellTimes(0, 0);
    } else {
        sbBlowGraphs->hide();
        SizeClient();
        if (FBlowReport)
            FBlowReport->Clear();
    }
}

// Text typed for the former content is dropped here, not committed. The mode setters return early
// when the mode does not change, so the grid is refilled at the end in either case.
void TfMDE::RefreshRecord()
{
    FCellDirty = false;
    TfCurrentSerialSpirometryRecordKeepsInterpretationMDI::RefreshRecord();
    const TSpirometryRecordReadOnly* record = GetRecord();
    if (record) {
        // A window that may not edit stays Read Only without a message; the message answers the user's
        // own request for Editing.
        if (record->GetIsReadOnly() || !MayEdit())
            SetReadOnlyMode();
        else
            SetEditingMode();
    }
    UpdateGrid();
}

void TfMDE::UpdateDisplay()
{
    // Covers the window without a record; with one, RefreshRecord fills the grid.
    if (!GetRecord())
        UpdateGrid();
}

// Rebuilds what the sheet displays after the record or the settings have changed. Pointers into
// the old score go first, the base then calculates, the exposures are matched to the record's, and
// last the pseudo days and their items are taken from the new score. The grid itself is not filled
// here.
void TfMDE::Recalculate()
{
    const TSpirometryRecordReadOnly* record = GetRecord();
    const auto pseudoDays = [this] {
        const TInterpretationReadOnly* settings = GetInterpretation();
        return settings && (settings->GetDayInterpretation() || settings->GetTwoFiveTwo());
    };
    // The base replaces the score: nothing may point into the old one meanwhile.
    ClearCellLists();
    FPseudoDays = nullptr;
    FOverlayScore.reset();
    FDisplayedItems = record ? record->GetTimeline() : nullptr;
    // Worked out before the base's run and again after it, so that the mode and the two warning
    // flags match the settings in force at both moments.
    FPseudoDayMode = pseudoDays();
    FNoEventOrderWarning = FNoMissingDataWarning = !FPseudoDayMode;
    TfCurrentSerialSpirometryRecordKeepsInterpretationMDI::Recalculate();
    if (record) {
        // The exposures follow the record's list; each keeps its included flag and colour here.
        TWorkExposureList* ours = GetOwnInterpretationEditable()->GetWorkExposures();
        // Example: the record lists A, B, C and this window has B, A. The list is rebuilt as A, B,
        // C; A and B keep the window's ticks and colours, and the new C takes the record's.
        const TWorkExposureListReadOnly* theirs =
            record->GetDemographic()->GetInterpretation()->GetWorkExposures();
        struct TKept {
            QString Name;
            bool Included;
            TColor Colour;
        };
        // Holds copies of names, flags and colours, because deleting the window's list below would
        // destroy the objects they came from.
        std::vector<TKept> kept;
        bool same = ours->GetCount() == theirs->GetCount();
        for (int i = 0; i < theirs->GetCount(); ++i) {
            const TWorkExposureReadOnly* exposure = theirs->GetItem(i);
            const int at = ours->IndexOfName(exposure->GetName());
            const TWorkExposureReadOnly* own = at >= 0 ? ours->GetItem(at) : exposure;
            kept.push_back({exposure->GetName(), own->GetIncluded(), own->GetColour()});
            // True just while every name sits at the same place in both lists. Then the list is
            // left as it is, with its ticks.
            same = same && at == i;
        }
        if (!same) {
            while (ours->GetCount() > 0)
                ours->Delete(0);
            for (const TKept& exposure : kept)
                ours->AddWorkExposure(exposure.Name, exposure.Included, exposure.Colour);
        }
        // Compared after the exposures have been matched, since they are part of the settings.
        // MayEdit reads the result.
        FNoInterpretation = record->GetDemographic()->IsNoInterpretation(*GetInterpretation());
    } else {
        FNoInterpretation = false;
    }
    FPseudoDayMode = pseudoDays();
    FNoEventOrderWarning = FNoMissingDataWarning = !FPseudoDayMode;
    if (record) {
        FPseudoDays = GetScore()->GetPseudoDays();
        // The days' items have to be collected before the joined list is fetched.
        FPseudoDays->CollectItems();
        FDisplayedItems = FPseudoDays->GetAllItems();
    }
    // The new settings may no longer allow editing; in that case the window falls back to read
    // only.
    CheckEditMode();
}

bool TfMDE::IsInterpretationCustom() const
{
    // Compares the settings as they are now, unlike FNoInterpretation, which holds the result of
    // the last Recalculate.
    const TSpirometryRecordReadOnly* record = GetRecord();
    return record && !record->GetDemographic()->IsNoInterpretation(*GetInterpretation());
}

void TfMDE::AddSuggestedDateRanges(TVornDateRangeList& list) const
{
    const auto words = [](TDateTime start, TDateTime end) {
        return DateRangeToWords(start, end, true, false, QStringLiteral("mmmm"), QStringLiteral("yyyy"));
    };
    const auto [row, column] = FocusedCell();
    if (FEditMode == emEditing && row >= 0) {
        // A day runs from its midnight to one second before the next, so that the words for the
        // range do not name the following day.
        const TDateTime day = FStartDate + column;
        list.AddDateRange(QStringLiteral("Current Day (") + words(day, day + 1 - OneSecond) +
                              QLatin1Char(')'),
                          day, day + 1 - OneSecond);
    }
    // Starts with the seven shown days and is cut down to the part the record covers: with the
    // sheet starting on 8 March and items from 10 to 14 March, the range runs from 10 to 14 March.
    // The base's suggestions follow after these.
    TDateTime first = FStartDate;
    TDateTime last = FStartDate + 7;
    if (const TSpirometryRecordReadOnly* record = GetRecord();
        record && record->GetTimeline()->GetCount() > 0) {
        first = std::max(record->GetTimeline()->GetFirstDateTime(), FStartDate);
        last = std::min(record->GetTimeline()->GetLastDateTime(), FStartDate + 7);
    }
    list.AddDateRange(QStringLiteral("Current Week (") + words(first, last) + QLatin1Char(')'), first, last);
    TfCurrentSerialSpirometryRecordKeepsInterpretationMDI::AddSuggestedDateRanges(list);
}

bool TfMDE::KeepsOwnInterpretation() const
{
    return SerixOptions().IsUserInterfaceModeAtLeast(uimAdvanced);
}

void TfMDE::DrawPrintout(TPagePrinter& printer) const
{
    if (const TSpirometryRecordReadOnly* record = GetRecord())
        TPrintMDE().Print(*record, printer);
}

// Draws the record twice. The first pass yields the number of pages, which the dialog needs in
// order to offer a page range; the second draws it again once copies, file and range are set.
// Pending text is committed first, so the print shows what was typed.
void TfMDE::Print()
{
    TPrintDialog* dialog = GetPrintDialog();
    if (!dialog)
        return;
    CommitPendingEdit();
    TPagePrinter printer;
    printer.Setup.Orientation = TPrinterOrientation::poPortrait;
    DrawPrintout(printer);
    const int pageCount = printer.GetPageCount();
    dialog->OfferPages(pageCount);
    if (!dialog->Execute())
        return;
    const TPrintChoices& choices = dialog->Choices;
    printer.Copies = choices.Copies;
    printer.Collate = choices.Collate;
    printer.PrintToFile = !choices.OutputFileName.isEmpty();
    printer.FileName = choices.OutputFileName;
    std::tie(printer.FromPage, printer.ToPage) = dialog->ChosenPages(pageCount);
    DrawPrintout(printer);
    printer.Print(choices);
}

// The preview form is a cached one and has to be released on both ways out, also when drawing or
// showing it throws.
void TfMDE::PrintPreview()
{
    CommitPendingEdit();
    auto* preview = TVornForm::GetCachedInstance<TPrintPreviewFrm>();
    preview->PagePrinter->Setup.Orientation = TPrinterOrientation::poPortrait;
    try {
        preview->ShowPreview([this](QObject*, TPagePrinter& printer) { DrawPrintout(printer); }, this);
    } catch (...) {
        preview->HideAndRelease();
        throw;
    }
    preview->HideAndRelease();
}

void TfMDE::SetFullScreen()
{
    TfCurrentSerialSpirometryRecordKeepsInterpretationMDI::SetFullScreen();
    const QMdiSubWindow* window = GetSubWindow();
    const bool full = window ? window->isMaximized() : isMaximized();
    // A maximized window undocks the navigation bar and a normal one docks it. Setting the action
    // just on a difference avoids placing the panels for nothing.
    if (full == actnTogglePanel->isChecked())
        actnTogglePanel->setChecked(!full);
}

// ---------------------------------------------------------------------------------------------------
// Edit modes

bool TfMDE::MayEdit() const
{
    // Editing needs the settings for no interpretation, because then the displayed items match the
    // record's timeline one for one. SourceContainer depends on that to find the item behind a
    // cell.
    return GetRecord() && FNoInterpretation;
}

void TfMDE::SetReadOnly(bool flag)
{
    if (flag)
        SetReadOnlyMode();
    else
        SetEditingMode();
}

// Refuses with a message when the record or the settings forbid editing. The click has already
// released the button by then, so it is pressed again.
void TfMDE::SetEditingMode()
{
    if (FEditMode == emEditing)
        return;
    const TSpirometryRecordReadOnly* record = GetRecord();
    if (record && record->GetIsReadOnly()) {
        ShowMessage(QStringLiteral("This record is read only, editing is not allowed."));
        sbReadOnly->setChecked(true);
        return;
    }
    if (!MayEdit()) {
        ShowMessage(
            QStringLiteral("Editing is only allowed if all the work exposures are ticked and none of the "
                           "interpretation items are ticked and if the Patient is not read only."));
        sbReadOnly->setChecked(true);
        return;
    }
    // The mode is set before the grid is filled, since FillByDate attaches the record's items to
    // the marks in this mode alone; without them a dragged mark would have nothing to move.
    // ApplyEditMode then connects the dragging and opens the cells.
    FEditMode = emEditing;
    sbReadOnly->setChecked(false);
    lblEditing->setText(QStringLiteral("Editing"));
    for (QToolButton* button : {sbWEUP, sbWEDOWN, sbrtup, sbrtdown, sbetup, sbetdown})
        button->show();
    UpdateGrid();
    ApplyEditMode();
    CellEdits[0][0]->setFocus();
}

void TfMDE::SetReadOnlyMode()
{
    if (FEditMode == emReadOnly)
        return;
    // Must come before the change of mode, because CommitCell drops typed text when the window is
    // not editing.
    if (FEditMode == emEditing && FocusedCell().first >= 0)
        CommitPendingEdit();
    FEditMode = emReadOnly;
    sbReadOnly->setChecked(true);
    lblEditing->setText(QStringLiteral("Read Only"));
    for (QToolButton* button : {sbWEUP, sbWEDOWN, sbetup, sbetdown, sbrtup, sbrtdown})
        button->hide();
    lblReadingTime->clear();
    lblEventTime->clear();
    (rblt60->isChecked() ? rblt60 : rblt90)->setFocus();
    ApplyEditMode();
    // Filled again so that the marks no longer carry items of the record.
    if (GetRecord())
        UpdateGrid();
}

// Brings the indicators and cells in line with the mode: marks report being dragged only while
// editing, and the boxes accept typing only then. They can take the focus in both modes, so a
// reader can still step through the cells.
void TfMDE::ApplyEditMode()
{
    if (FEditMode == emUndecided)
        return;
    const bool editing = FEditMode == emEditing;
    for (auto& column : TimeIndicators)
        for (TDateTimeIndicator* indicator : column) {
            if (editing)
                indicator->OnDateChange = [this](TDateTimeIndicator* sender, TVornContainerListObject* object,
                                                 TDateTime time) { MarkMoved(sender, object, time); };
            else
                indicator->OnDateChange = nullptr;
        }
    if (!editing && FocusedCell().first >= 0)
        CommitPendingEdit();
    for (auto& row : CellEdits)
        for (TNumericEdit* edit : row) {
            edit->SetAllowFocus(true);
            edit->setReadOnly(!editing);
        }
}

void TfMDE::CheckEditMode()
{
    if (FEditMode == emEditing && !MayEdit())
        SetReadOnlyMode();
}

void TfMDE::ChangeEditMode()
{
    if (FEditMode == emEditing)
        SetReadOnlyMode();
    else
        SetEditingMode();
    // The click toggled the button by itself; this sets it by the mode actually reached, which may
    // not be the one asked for.
    sbReadOnly->setChecked(FEditMode != emEditing);
}

// A command may read or replace the record, so the typed text is stored before it runs.
void TfMDE::BeforeCommand(QAction*)
{
    CommitPendingEdit();
}

// The commit has to happen here, since EditExited does nothing once the window is closing.
bool TfMDE::CloseQuery()
{
    CommitPendingEdit();
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Placing times

std::pair<int, int> TfMDE::TimeToCell(TDateTime time) const
{
    // A time outside the shown week yields the position just before the first cell, row 23 of
    // column -1, or just after the last, row 0 of column 7. Callers test the column before using
    // the pair as an index.
    const TDataSheetCell cell = DataSheetCellOf(time);
    const qint64 column = cell.Day - DayNumber(FStartDate);
    if (column < 0)
        return {23, -1};
    if (column > 6)
        return {0, 7};
    return {cell.Row, static_cast<int>(column)};
}

TDateTime TfMDE::CellTime(int row, int column) const
{
    // Row 0 is 1 am and row 23 the midnight that ends the day. With the sheet starting on 8 March,
    // row 7 of column 2 is 10 March, 08:00.
    return FStartDate + column + (row + 1) / 24.0;
}

TDateTime TfMDE::FirstDay() const
{
    // Without items today stands in, so that callers have a usable date. The items are in time
    // order, so the first one gives the day.
    if (!FDisplayedItems || FDisplayedItems->GetCount() == 0)
        return DateOf(Date());
    return DataSheetDayOf(FDisplayedItems->GetTimelineItem(0)->GetDateTime());
}

TDateTime TfMDE::LastDay() const
{
    if (!FDisplayedItems || FDisplayedItems->GetCount() == 0)
        return DateOf(Date());
    return DataSheetDayOf(FDisplayedItems->GetTimelineItem(FDisplayedItems->GetCount() - 1)->GetDateTime());
}

// Looks at the application's focus and gives -1, -1 when that is not a cell of this grid. While a
// menu or another window has the keyboard there is no focused cell; ActiveCell still finds it.
std::pair<int, int> TfMDE::FocusedCell() const
{
    QWidget* focus = QApplication::focusWidget();
    if (auto* edit = qobject_cast<TNumericEdit*>(focus);
        edit && edit->parentWidget() == pnlMain && edit != edtMeasure) {
        const int tag = edit->property("Tag").toInt();
        return {tag % 100, tag / 100};
    }
    return {-1, -1};
}

// ---------------------------------------------------------------------------------------------------
// Navigation

void TfMDE::MoveStart(TDateTime days)
{
    CommitPendingEdit();
    FStartDate += days;
    ClampAndShow();
}

void TfMDE::GoToFirst()
{
    CommitPendingEdit();
    if (!FDisplayedItems || FDisplayedItems->GetCount() == 0)
        return;
    FStartDate = FirstDay();
    ClampAndShow();
}

void TfMDE::GoToLast()
{
    CommitPendingEdit();
    if (!FDisplayedItems || FDisplayedItems->GetCount() == 0)
        return;
    // Puts the day of the last item into the seventh column.
    FStartDate = LastDay() - 6;
    ClampAndShow();
}

// Does not commit typed text; its callers do so first.
void TfMDE::ShowWeekStarting(TDateTime date)
{
    FStartDate = DateOf(date);
    ClampAndShow();
}

void TfMDE::ClampAndShow()
{
    // While reading, the week stays within the record; while editing, it may go beyond, so that
    // new days can be entered. The upper limit comes second and wins for records shorter than a
    // week: with items from 10 to 12 March the sheet starts on 6 March and the last day stands in
    // the last column.
    if (FEditMode != emEditing && FDisplayedItems && FDisplayedItems->GetCount() > 0) {
        FStartDate = std::max(FStartDate, FirstDay());
        FStartDate = std::min(FStartDate, LastDay() - 6);
    }
    // Day 1 of the TDateTime count is 31 December 1899, the earliest date the sheet starts on.
    if (FStartDate < 1.0)
        FStartDate = 1.0;
    // Moving the sheet drops a finished selection. One still being made by keyboard or mouse is
    // kept, because these move the sheet themselves at its edges.
    if (!FSelecting && !FMouseSelecting) {
        FSelectionExists = false;
        FSelectionStart = FSelectionEnd = 0;
    }
    UpdateGrid();
}

void TfMDE::UpdateActions()
{
    bool hasItems = false;
    // A list that raises here is dropped. UpdateGrid calls this method before it looks at the
    // items, so it then shows an empty grid.
    try {
        hasItems = FDisplayedItems && FDisplayedItems->GetCount() > 0;
    } catch (const Exception&) {
        FDisplayedItems = nullptr;
    }
    actnFirst->setEnabled(hasItems);
    actnLast->setEnabled(hasItems);
    const TSpirometryRecordReadOnly* record = GetRecord();
    const TInterpretationReadOnly* settings = GetInterpretation();
    // The overlay compares the plain record with its day interpretation, so it needs settings
    // without interpretation, the read-only mode and events in their correct order.
    actnOverlayDay->setEnabled(record && settings &&
                               settings->SameAs(*record->GetDemographic()->GetNoInterpretation()) &&
                               FEditMode == emReadOnly && record->GetTimeline()->EventsInCorrectOrder());
    // Importing asks for a writable record and a registered meter service, but not for the editing
    // mode.
    const bool writable = record && !record->GetIsReadOnly();
    actnImportBrevo1->setEnabled(writable && GetService<Ifbrevo1tcomport>());
    actnImportMWD->setEnabled(writable && GetService<Ifmwd>());
    UpdateInsertDelete();
}

void TfMDE::UpdateInsertDelete()
{
    const bool editing = FEditMode == emEditing && GetRecord();
    for (QAction* action : {actnInsertHour, actnInsertDay, actnInsertYear, actnDeleteHour, actnDeleteDay,
                            actnDeleteYear, actnMoveStartDate})
        action->setEnabled(editing);
}

// ---------------------------------------------------------------------------------------------------
// The grid update

void TfMDE::UpdateGrid()
{
    const bool advanced = SerixOptions().IsUserInterfaceModeAtLeast(uimAdvanced);
    cbDayInterp->setVisible(advanced);
    for (QAction* action : {actnNextExtremeValue, actnTidyEvents, actnOverlayDay, actnDistributeEvents})
        action->setVisible(advanced);
    // Has to run before the items are tested below, since it may set the displayed list to null.
    UpdateActions();

    const bool hasItems = FDisplayedItems && FDisplayedItems->GetCount() > 0;
    // Days from the first item to the sheet's first column. With the first item on 10 March and
    // the sheet on 12 March this is 2, and in pseudo-day mode the columns show Pseudo 3 to Pseudo
    // 9.
    FFirstPseudoDay = hasItems
                          ? static_cast<int>(DayNumber(FStartDate) -
                                             DayNumber(FDisplayedItems->GetTimelineItem(0)->GetDateTime()))
                          : 0;
    const auto [focusRow, focusColumn] = FocusedCell();
    ShowWorkExposure(focusRow, focusColumn);

    // The lists must be empty before a fill, because the fill methods append to them.
    ClearCellLists();
    if (!hasItems)
        ClearGrid();
    else if (FPseudoDayMode)
        FillByPseudoDay();
    else
        FillByDate();
    // The fill may change a cell's picture index several times, first to one event and then to the
    // star, so the icons receive the final value after it.
    for (int r = 0; r < RowCount; ++r)
        for (int c = 0; c < ColumnCount; ++c)
            EventIcons[r][c]->SetILIndex(EventIconIndex[r][c]);

    // From here on the steps read the cell lists, so they come after the fill: hints, blow graphs
    // and cell times look up the items noted per cell. Without a focused cell the first one is
    // shown.
    SetHints();
    const int row = focusRow >= 0 ? focusRow : 0;
    const int column = focusColumn >= 0 ? focusColumn : 0;
    ShowBlowGraphs(row, column);
    ShowCellTimes(row, column);
    ColourCells();
    SetEditTypes();
    // The cells now show what is stored. Text that was typed but not committed is lost by this
    // method, which is why commands commit first.
    FCellDirty = false;
    UpdateEditActions();
}

// The item lists hold indexes into FDisplayedItems and the pairs hold indexes into FPseudoDays.
// They have to be emptied whenever one of those two is replaced, or they would point at other
// items or past the end.
void TfMDE::ClearCellLists()
{
    for (int r = 0; r < RowCount; ++r)
        for (int c = 0; c < ColumnCount; ++c) {
            ReadingItems[r][c].clear();
            EventItems[r][c].clear();
            ReadingPairs[r][c].clear();
            EventPairs[r][c].clear();
        }
}

void TfMDE::ClearGrid()
{
    SetHeaders();
    for (int r = 0; r < RowCount; ++r)
        for (int c = 0; c < ColumnCount; ++c) {
            TNumericEdit* edit = CellEdits[r][c];
            edit->setText(QString());
            edit->setFont(font());
            edit->setToolTip(QString());
            EventIcons[r][c]->setToolTip(QString());
            EventIconIndex[r][c] = -1;
            // White has to be set here, because ColourCells returns at once when there are no
            // items.
            SetCellColour(r, c, clWhite);
        }
    for (auto& column : TimeIndicators)
        for (TDateTimeIndicator* indicator : column)
            indicator->GetIndicatedDateTimes()->GetEditable()->Clear();
}

// In pseudo-day mode a row is the position of an item in its day and not an hour, so rows are
// numbered from 1 and the year is left blank. The labels are set in both modes, since the window
// can switch between them.
void TfMDE::SetHeaders()
{
    if (FPseudoDayMode) {
        HeaderLabels[0]->setText(QStringLiteral("Order"));
        for (int c = 0; c < ColumnCount; ++c)
            HeaderLabels[c + 1]->setText(QStringLiteral("Pseudo ") +
                                         QString::number(FFirstPseudoDay + c + 1));
        for (int r = 0; r < RowCount; ++r) {
            LeftHourLabels[r]->setText(QString::number(r + 1));
            RightHourLabels[r]->setText(QString::number(r + 1));
        }
        lblYear->setText(QString());
        return;
    }
    HeaderLabels[0]->setText(QStringLiteral("Time"));
    for (int c = 0; c < ColumnCount; ++c)
        HeaderLabels[c + 1]->setText(FormatDateTime(QStringLiteral("ddd dd mmm"), FStartDate + c));
    for (int r = 0; r < RowCount; ++r) {
        LeftHourLabels[r]->setText(DataSheetHourLabel(r));
        RightHourLabels[r]->setText(DataSheetHourLabel(r));
    }
    lblYear->setText(FormatDateTime(QStringLiteral("yyyy"), FStartDate));
}

// With 24 rows, a reading in row 9 of column 1 is number 33 and the next one in row 12 number 36,
// so 34 and 35 are emptied. To reach the very first cell a fill starts from row -1 of column 0,
// and to reach the last it ends at row 24 of column 6; both lie outside the grid.
void TfMDE::ClearCellsBetween(std::pair<int, int> from, std::pair<int, int> to, bool readings)
{
    // Cells are numbered column by column; `from` and `to` themselves are left alone.
    const int first = from.second * RowCount + from.first + 1;
    const int last = to.second * RowCount + to.first - 1;
    for (int n = std::max(0, first); n <= std::min(last, RowCount * ColumnCount - 1); ++n) {
        const int r = n % RowCount;
        const int c = n / RowCount;
        if (readings) {
            CellEdits[r][c]->setText(QString());
            CellEdits[r][c]->setFont(font());
        } else {
            EventIconIndex[r][c] = -1;
        }
    }
}

void TfMDE::PlaceReading(int row, int column, const TSpirometryItemReadOnly& item,
                         std::pair<int, int>& previous)
{
    TNumericEdit* edit = CellEdits[row][column];
    QFont cellFont = edit->font();
    // A second reading in the same cell replaces the value by a word and keeps the font built up
    // so far, so a mark of the first reading stays visible. The first reading in a cell starts
    // from the plain font, and the cells skipped since the last reading are emptied.
    if (previous == std::pair(row, column)) {
        edit->setText(QStringLiteral("Overlap"));
    } else {
        const TReadingType type =
            FPseudoDays ? FPseudoDays->GetReadingType() : GetInterpretation()->GetReadingType();
        edit->setText(FormatReadingTypeValue(type, DisplayedValue(item, type)));
        ClearCellsBetween(previous, {row, column}, true);
        cellFont = font();
    }
    const TSerixExtremeReadings& outliers = GetScore()->GetExtremeReadings();
    const TSpirometryItemReadOnlyObjectListReadOnly* outlying = outliers.GetReadings();
    const TSpirometryReadingReadOnly* source = SourceReading(item);
    for (int i = 0; outlying && i < outlying->GetCount(); ++i) {
        const TSpirometryItemReadOnly* other = outlying->GetTimelineItem(i);
        // The outlier list may hold the displayed item itself or another item made from the same
        // recorded reading, so both are compared.
        if (other->GetItemData() == item.GetItemData() ||
            (source && SourceReading(*other) &&
             SourceReading(*other)->GetItemData() == source->GetItemData())) {
            cellFont.setBold(true);
            break;
        }
    }
    // Italic marks a checked reading, and a line through it one that was checked and found bad.
    // Both can come on top of the bold of an outlier.
    if (source && source->GetStatus() != rsUnchecked)
        cellFont.setItalic(true);
    if (source && source->GetStatus() == rsCheckedAndBad)
        cellFont.setStrikeOut(true);
    edit->setFont(cellFont);
    previous = {row, column};
}

void TfMDE::PlaceEvent(int row, int column, const TSpirometryItemReadOnly& item,
                       std::pair<int, int>& previous)
{
    const int picture = EventPicture(item);
    // Items arrive in time order, so events of one cell follow each other and comparing with the
    // last position is enough to notice a second one.
    if (previous == std::pair(row, column)) {
        EventIconIndex[row][column] = eiSeveral;
    } else {
        EventIconIndex[row][column] = picture;
        ClearCellsBetween(previous, {row, column}, false);
    }
    previous = {row, column};
}

void TfMDE::FillByDate()
{
    SetHeaders();
    const bool editing = FEditMode == emEditing;
    for (int c = 0; c < ColumnCount; ++c) {
        // A column covers the half hours around its cells: from 00:30:01 on its date to 00:29:59
        // on the next. The seconds keep the edges of neighbouring columns apart.
        const TDateTime start = CellTime(0, c) - HalfHour + OneSecond;
        for (TDateTimeIndicator* indicator : TimeIndicators[c]) {
            indicator->GetIndicatedDateTimes()->GetEditable()->Clear();
            indicator->SetStartDT(start);
            indicator->SetEndDT(start + 1 - 2 * OneSecond);
        }
    }
    // A mark carries the record's own item only while editing. MarkMoved needs it to know what was
    // dragged and ignores marks without one.
    const auto markObject = [&](int index) -> TVornContainerListObject* {
        return editing ? SourceContainer(index) : nullptr;
    };
    std::pair<int, int> lastReading{-1, 0};
    std::pair<int, int> lastEvent{-1, 0};
    for (int i = 0; i < FDisplayedItems->GetCount(); ++i) {
        const TSpirometryItemReadOnly* item = FDisplayedItems->GetTimelineItem(i);
        const auto [row, column] = TimeToCell(item->GetDateTime());
        if (column < 0)
            continue;
        // The items are in time order, so nothing after this one can fall into the week; earlier
        // ones are merely skipped.
        if (column > 6)
            break;
        if (IsReadingItem(*item)) {
            ReadingItems[row][column].push_back(i);
            TimeIndicators[column][0]->GetIndicatedDateTimes()->GetEditable()->AddMark(markObject(i),
                                                                                       item->GetDateTime());
            PlaceReading(row, column, *item, lastReading);
        } else if (item->IsEvent()) {
            EventItems[row][column].push_back(i);
            TimeIndicators[column][1]->GetIndicatedDateTimes()->GetEditable()->AddMark(markObject(i),
                                                                                       item->GetDateTime());
            PlaceEvent(row, column, *item, lastEvent);
        }
    }
    // Empties the cells after the last reading and the last event, or the whole grid where the
    // week has none.
    ClearCellsBetween(lastReading, {RowCount, ColumnCount - 1}, true);
    ClearCellsBetween(lastEvent, {RowCount, ColumnCount - 1}, false);
    if (!FPseudoDays)
        return;
    // A second walk notes for each cell the pseudo day and the position within it. SetHints needs
    // these pairs for the explanations and ShowBlowGraphs for the readings' blows.
    for (int d = 0; d < FPseudoDays->GetCount(); ++d) {
        const TSpirometryListReadOnly* items = FPseudoDays->GetPseudoDay(d)->GetItems();
        for (int j = 0; j < items->GetCount(); ++j) {
            const TSpirometryItemReadOnly* item = items->GetTimelineItem(j);
            const auto [row, column] = TimeToCell(item->GetDateTime());
            if (column < 0 || column > 6)
                continue;
            if (IsReadingItem(*item))
                ReadingPairs[row][column].emplace_back(d, j);
            else if (item->IsEvent())
                EventPairs[row][column].emplace_back(d, j);
        }
    }
}

void TfMDE::FillByPseudoDay()
{
    SetHeaders();
    for (int c = 0; c < ColumnCount; ++c) {
        const int d = FFirstPseudoDay + c;
        // Columns before the first or after the last pseudo day are left with an empty time range.
        const bool valid = FPseudoDays && d >= 0 && d < FPseudoDays->GetCount();
        for (TDateTimeIndicator* indicator : TimeIndicators[c]) {
            indicator->GetIndicatedDateTimes()->GetEditable()->Clear();
            indicator->SetStartDT(valid ? FPseudoDays->GetPseudoDay(d)->GetStartTime() : 0);
            indicator->SetEndDT(valid ? FPseudoDays->GetPseudoDay(d)->GetEndTime() : 0);
        }
    }
    std::pair<int, int> lastReading{-1, 0};
    std::pair<int, int> lastEvent{-1, 0};
    // Counts the items of the pseudo days passed, so offset + j is the index in the joined list:
    // after days of 5 and 7 items, item 2 of the next day is number 14. Days left of the first
    // column are not shown but must still be counted.
    int offset = 0;
    for (int d = 0; FPseudoDays && d < FPseudoDays->GetCount(); ++d) {
        const TSpirometryListReadOnly* items = FPseudoDays->GetPseudoDay(d)->GetItems();
        const int column = d - FFirstPseudoDay;
        if (column > 6)
            break;
        for (int j = 0; column >= 0 && j < items->GetCount(); ++j) {
            const TSpirometryItemReadOnly* item = items->GetTimelineItem(j);
            // A pseudo day with more items than rows puts the rest into the last row, where they
            // show as an overlap or a star.
            const int row = std::min(j, RowCount - 1);
            if (IsReadingItem(*item)) {
                ReadingItems[row][column].push_back(offset + j);
                ReadingPairs[row][column].emplace_back(d, j);
                // No item is attached, so marks cannot be dragged in this mode.
                TimeIndicators[column][0]->GetIndicatedDateTimes()->GetEditable()->AddMark(
                    nullptr, item->GetDateTime());
                PlaceReading(row, column, *item, lastReading);
            } else if (item->IsEvent()) {
                EventItems[row][column].push_back(offset + j);
                EventPairs[row][column].emplace_back(d, j);
                TimeIndicators[column][1]->GetIndicatedDateTimes()->GetEditable()->AddMark(
                    nullptr, item->GetDateTime());
                PlaceEvent(row, column, *item, lastEvent);
            }
        }
        offset += items->GetCount();
    }
    ClearCellsBetween(lastReading, {RowCount, ColumnCount - 1}, true);
    ClearCellsBetween(lastEvent, {RowCount, ColumnCount - 1}, false);
}

void TfMDE::SetHints()
{
    for (int c = 0; c < ColumnCount; ++c)
        HeaderLabels[c + 1]->setToolTip(
            FPseudoDays ? ShownText(FPseudoDays->GetDayExplanation(FFirstPseudoDay + c)) : QString());
    for (int r = 0; r < RowCount; ++r)
        for (int c = 0; c < ColumnCount; ++c) {
            QStringList readings;
            QStringList events;
            // The explanations come from the pseudo days; without them the hints are set to empty
            // texts, which also removes old ones.
            if (FPseudoDays) {
                for (const auto& [d, j] : ReadingPairs[r][c])
                    readings << FPseudoDays->GetReadingExplanation(d, j, true).Text;
                for (const auto& [d, j] : EventPairs[r][c]) {
                    const TSpirometryItemReadOnly* event =
                        FPseudoDays->GetPseudoDay(d)->GetItems()->GetTimelineItem(j);
                    events << event->GetEventName() +
                                  FormatDateTime(QStringLiteral(", d mmmm h:nn am/pm"), event->GetDateTime());
                }
            }
            CellEdits[r][c]->setToolTip(ShownText(readings.join(QLatin1Char('\n'))));
            EventIcons[r][c]->setToolTip(ShownText(events.join(QLatin1Char('\n'))));
        }
}

// Shows the exposure of the work period the cell lies in, but only while editing with a cell in
// focus; otherwise the box is empty, its Tag is -1 and the arrows are hidden. The Tag is refreshed
// here, and the arrow buttons step from this value.
void TfMDE::ShowWorkExposure(int row, int column)
{
    int exposure = -1;
    if (FEditMode == emEditing && row >= 0 && FDisplayedItems) {
        const int start = OpeningStartWorkIndex(*FDisplayedItems, CellTime(row, column));
        if (start >= 0)
            exposure = FDisplayedItems->GetStartWork(start)->GetWorkExposureIndex();
    }
    const TWorkExposureListReadOnly* exposures =
        GetInterpretation() ? GetInterpretation()->GetWorkExposures() : nullptr;
    // An index past the end of the list shows no name, though the Tag keeps it.
    const bool known = exposures && exposure >= 0 && exposure < exposures->GetCount();
    mWorkExposure->setPlainText(known ? exposures->GetItem(exposure)->GetName() : QString());
    mWorkExposure->setProperty("Tag", exposure);
    sbWEUP->setVisible(exposure >= 0);
    sbWEDOWN->setVisible(exposure >= 0);
}

void TfMDE::ShowCellTimes(int row, int column)
{
    // Remembered for the step buttons, which call this method again for the same cell after moving
    // an index.
    FTimesCell = {row, column};
    const auto show = [this](const std::vector<int>& items, int& index, QToolButton* up, QToolButton* down,
                             QLabel* label) {
        const int count = static_cast<int>(items.size());
        // Wraps round at both ends: with three readings, -1 becomes 2 and 3 becomes 0. For an
        // empty cell the index is not used, since the text depends on a count above 0.
        if (index < 0)
            index = count - 1;
        if (index >= count)
            index = 0;
        up->setEnabled(count >= 2);
        down->setEnabled(count >= 2);
        label->setText(
            count > 0 && FDisplayedItems
                ? FormatDateTime(QStringLiteral("hh:mm"),
                                 FDisplayedItems->GetTimelineItem(items[size_t(index)])->GetDateTime())
                : QString());
    };
    show(ReadingItems[row][column], CurrentReadingIndex, sbrtup, sbrtdown, lblReadingTime);
    show(EventItems[row][column], CurrentEventIndex, sbetup, sbetdown, lblEventTime);
}

void TfMDE::ShowBlowGraphs(int row, int column)
{
    // The report is made at the first showing of the window, so before that there is nothing to
    // draw on.
    if (!FBlowReport) {
        sbBlowGraphs->hide();
        return;
    }
    FBlowReport->Clear();
    int added = 0;
    for (const auto& [d, j] : FPseudoDays ? ReadingPairs[row][column] : std::vector<std::pair<int, int>>()) {
        const TSpirometryItemReadOnly* item = FPseudoDays->GetPseudoDay(d)->GetItems()->GetTimelineItem(j);
        const TSpirometryReadingReadOnly* source = SourceReading(*item);
        // Readings without recorded blows add nothing. If the cell has no others, the area is
        // hidden.
        if (source && source->GetBlows() && source->GetBlows()->GetCount() > 0) {
            FBlowReport->Build(*source);
            ++added;
        }
    }
    if (added == 0) {
        sbBlowGraphs->hide();
        return;
    }
    FBlowReport->Draw();
    const std::shared_ptr<const TMetafile> page = GetBlowPage();
    const QSize size = page ? QSize(page->GetWidth(), page->GetHeight()) : QSize();
    // The extra 20 pixels are the margin of 10 on each side that PaintBlowGraphs leaves round the
    // page.
    pBlowGraphs->resize(size + QSize(20, 20));
    sbBlowGraphs->setHorizontalScrollBarPolicy(size.width() + 20 > sbBlowGraphs->viewport()->width()
                                                   ? Qt::ScrollBarAsNeeded
                                                   : Qt::ScrollBarAlwaysOff);
    sbBlowGraphs->show();
    pBlowGraphs->update();
}

std::shared_ptr<const TMetafile> TfMDE::GetBlowPage() const
{
    const TVornReportScreenDrawer* drawer = FBlowReport ? FBlowReport->GetDrawer() : nullptr;
    // There is no page until something was drawn; callers have to accept null.
    if (!drawer || drawer->GetPageCount() == 0)
        return nullptr;
    return drawer->GetPage(0)->GetMetafile();
}

void TfMDE::PaintBlowGraphs()
{
    QPainter* painter = pBlowGraphs->GetCanvas();
    if (!painter)
        return;
    painter->fillRect(pBlowGraphs->rect(), Qt::white);
    const std::shared_ptr<const TMetafile> page = GetBlowPage();
    if (!page)
        return;
    page->Play(*painter, QRectF(10, 10, page->GetWidth(), page->GetHeight()));
}

TColor TfMDE::ExposureColour(int index) const
{
    const TWorkExposureListReadOnly* exposures =
        GetInterpretation() ? GetInterpretation()->GetWorkExposures() : nullptr;
    // White also serves for an index of -1, as used for a period without a start of work.
    if (!exposures || index < 0 || index >= exposures->GetCount())
        return clWhite;
    return exposures->GetItem(index)->GetColour();
}

// Changes a copy of the box's own palette, so the other colours stay, and keeps the colour in
// CellColours.
void TfMDE::SetCellColour(int row, int column, TColor colour)
{
    CellColours[row][column] = colour;
    TNumericEdit* edit = CellEdits[row][column];
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, ColorToQColor(colour));
    edit->setPalette(palette);
}

void TfMDE::ColourCells()
{
    if (!FDisplayedItems || FDisplayedItems->GetCount() == 0) {
        FOverlayShown = false;
        return;
    }
    if (FPseudoDayMode) {
        FOverlayShown = false;
        // Pseudo-day mode has its own colouring. Otherwise the overlay is tried first, and the
        // colouring by date follows when it is not shown.
        ColourByPseudoDay();
    } else if (!ColourByDayInterpretation()) {
        ColourByDate();
    }
}

void TfMDE::ColourByDate()
{
    // Every end of work with the start of work that opens its period (when the day event before it is
    // one): a cell lies in the period of the first end of work at or after its time.
    struct TPeriodEnd {
        // Whole milliseconds are compared here, because two TDateTime values for the same moment
        // can differ in their last digits.
        qint64 End;
        qint64 Start; // -1: no start of work before the end
        int Exposure;
    };
    std::vector<TPeriodEnd> ends;
    const qint64 weekEnd = DateTimeToMSecs(CellTime(RowCount - 1, ColumnCount - 1));
    int lastDayEvent = -1;
    for (int i = 0; i < FDisplayedItems->GetCount(); ++i) {
        const TSpirometryItemReadOnly* item = FDisplayedItems->GetTimelineItem(i);
        if (!DayEvents.Contains(item->GetKind()))
            continue;
        if (item->GetKind() == etEndWork) {
            // Only the day event directly before the end counts. If that is, say, a wake up, the
            // period has no known start and its cells stay white.
            const bool opened =
                lastDayEvent >= 0 && FDisplayedItems->GetTimelineItem(lastDayEvent)->GetKind() == etStartWork;
            const qint64 end = DateTimeToMSecs(item->GetDateTime());
            ends.push_back(
                {end,
                 opened ? DateTimeToMSecs(FDisplayedItems->GetTimelineItem(lastDayEvent)->GetDateTime()) : -1,
                 opened ? FDisplayedItems->GetStartWork(lastDayEvent)->GetWorkExposureIndex() : -1});
            // This end already covers the last cell of the week, so later ones cannot be the first
            // end at or after a shown time.
            if (end >= weekEnd)
                break;
        }
        lastDayEvent = i;
    }
    const bool paling = FSelectionEnd - FSelectionStart > PaleSelectionSpan;
    for (int r = 0; r < RowCount; ++r)
        for (int c = 0; c < ColumnCount; ++c) {
            const TDateTime time = CellTime(r, c);
            const qint64 at = DateTimeToMSecs(time);
            // The ends are in ascending order, so the search gives the first one at or after the
            // cell. With work from 07:59 to 16:01 the cells 8:00 to 16:00 are coloured; the cell
            // at 7:00 finds the same end, but its time lies before the start, so it stays white.
            const auto end = std::lower_bound(ends.begin(), ends.end(), at,
                                              [](const TPeriodEnd& e, qint64 t) { return e.End < t; });
            TColor colour = clWhite;
            if (end != ends.end() && end->Start >= 0 && end->Start <= at)
                colour = ExposureColour(end->Exposure);
            if (paling && FSelectionStart <= time && time <= FSelectionEnd)
                colour = PaleColour(colour);
            SetCellColour(r, c, colour);
        }
}

// Walks the items of each day in order. The colour begins with the start of work and is switched
// off after the cell of the end of work has been painted, so both ends show it. Items sharing the
// last row leave the colour of the last of them.
void TfMDE::ColourByPseudoDay()
{
    for (int c = 0; c < ColumnCount; ++c) {
        const int d = FFirstPseudoDay + c;
        const TSpirometryListReadOnly* items = FPseudoDays && d >= 0 && d < FPseudoDays->GetCount()
                                                   ? FPseudoDays->GetPseudoDay(d)->GetItems()
                                                   : nullptr;
        TColor colour = clWhite;
        for (int r = 0; r < RowCount; ++r)
            SetCellColour(r, c, clWhite);
        for (int j = 0; items && j < items->GetCount(); ++j) {
            const TSpirometryItemReadOnly* item = items->GetTimelineItem(j);
            if (item->GetKind() == etStartWork)
                colour = ExposureColour(items->GetStartWork(j)->GetWorkExposureIndex());
            SetCellColour(std::min(j, RowCount - 1), c, colour);
            if (item->GetKind() == etEndWork)
                colour = clWhite;
        }
    }
}

bool TfMDE::ColourByDayInterpretation()
{
    FOverlayDayChecked = actnOverlayDay->isChecked();
    // A ticked overlay is ignored while its command is disabled, for instance during editing.
    FOverlayShown = FOverlayDayChecked && actnOverlayDay->isEnabled();
    if (!FOverlayShown)
        return false;
    if (!FOverlayScore) {
        // Interpreted once per recalculation of the window.
        const TSpirometryRecordReadOnly* record = GetRecord();
        TInterpretationContainer settings;
        // A second set of settings and a score of its own are used, so the window's settings and
        // score stay as they are. Recalculate and MarkStale discard this score.
        settings.GetInterpretation()->Assign(*record->GetDemographic()->GetNoInterpretation());
        settings.GetInterpretation()->SetDayInterpretation(true);
        FOverlayScore = std::make_unique<TCalculateSerix2bScore>();
        TProcessMessageInPopup processor;
        try {
            FOverlayScore->GetInterpreter().SetInterpretation(*settings.GetReadOnly(), *record);
            FOverlayScore->CalculateForRecord(*record, &processor);
        } catch (const Exception& e) {
            ReportCalculationError(&processor, e);
        }
    }
    const TPseudoDayListReadOnly* days = FOverlayScore->GetPseudoDays();
    for (int r = 0; r < RowCount; ++r)
        for (int c = 0; c < ColumnCount; ++c)
            SetCellColour(r, c, clWhite);
    const qint64 weekStart = DateTimeToMSecs(CellTime(0, 0) - HalfHour);
    const qint64 weekEnd = DateTimeToMSecs(CellTime(RowCount - 1, ColumnCount - 1) + HalfHour);
    qint64 previousEnd = 0;
    for (int d = 0; days && d < days->GetCount(); ++d) {
        const TPseudoDayReadOnly* day = days->GetPseudoDay(d);
        const qint64 start = DateTimeToMSecs(day->GetStartTime());
        const qint64 end = DateTimeToMSecs(day->GetEndTime());
        const TColor colour = d % 2 == 0 ? OverlayEven : OverlayOdd;
        for (int r = 0; r < RowCount; ++r)
            for (int c = 0; c < ColumnCount; ++c) {
                const qint64 at = DateTimeToMSecs(CellTime(r, c));
                // Both ends count as inside. Where two days overlap, the later one paints over the
                // earlier.
                if (start <= at && at <= end)
                    SetCellColour(r, c, colour);
            }
        // A day that starts before the previous one ended is an overlap, and the cell where the
        // previous day ended turns red. Example: one day ends at 23:10 and the next starts at
        // 22:40, so the cell holding 23:10 is marked. The first day has no predecessor to compare
        // with.
        if (d > 0 && start < previousEnd && previousEnd >= weekStart && previousEnd < weekEnd) {
            const auto [row, column] = TimeToCell(MSecsToDateTime(previousEnd));
            if (column >= 0 && column <= 6)
                SetCellColour(row, column, clRed);
        }
        previousEnd = end;
    }
    return true;
}

// rtPEF is typed in whole numbers, the other types with decimals. The type comes from the pseudo
// days when there are some, like the values in the cells.
void TfMDE::SetEditTypes()
{
    const TReadingType type = FPseudoDays
                                  ? FPseudoDays->GetReadingType()
                                  : (GetInterpretation() ? GetInterpretation()->GetReadingType() : rtPEF);
    for (auto& row : CellEdits)
        for (TNumericEdit* edit : row)
            edit->SetMode(type == rtPEF ? neetInteger : neetFloat);
}

// ---------------------------------------------------------------------------------------------------
// Cells and icons

void TfMDE::EditEntered(int row, int column)
{
    // Lets the event filter recognise a focus that returns to the same cell, for which nothing is
    // entered anew.
    FEnteredCell = {row, column};
    // A keyboard selection moves the focus from cell to cell, so entering a cell must not end it;
    // otherwise a new cell drops the selection.
    if (!FSelecting)
        ClearSelection();
    if (!GetRecord())
        return;
    CurrentReadingIndex = 0;
    CurrentEventIndex = 0;
    ShowBlowGraphs(row, column);
    ShowCellTimes(row, column);
    // The cell left behind was committed on its exit, so nothing is pending for the new one.
    FCellDirty = false;
    ShowWorkExposure(row, column);
}

void TfMDE::EditExited(int, int)
{
    // A closing window committed when it was asked.
    if (!IsClosing())
        CommitPendingEdit();
}

void TfMDE::EditChanged(int row, int column)
{
    // The edited cell is kept apart from the focus, because the commit may come when the focus is
    // already elsewhere.
    FCellDirty = true;
    FEditedCell = {row, column};
}

// While editing, entering the cell has already shown its graphs and times. A click on a cell that
// has the focus then keeps the item chosen with the step buttons.
void TfMDE::EditClicked(int row, int column)
{
    if (FEditMode == emEditing)
        return;
    CurrentReadingIndex = 0;
    CurrentEventIndex = 0;
    ShowBlowGraphs(row, column);
    ShowCellTimes(row, column);
}

// An icon cannot take the focus itself. While editing, the click goes on to the cell's box, whose
// entry shows the details; otherwise they are shown directly.
void TfMDE::EventClicked(int row, int column)
{
    if (FEditMode == emEditing) {
        CellEdits[row][column]->setFocus();
        return;
    }
    CurrentReadingIndex = 0;
    CurrentEventIndex = 0;
    ShowCellTimes(row, column);
    ShowBlowGraphs(row, column);
}

void TfMDE::PointerMoved()
{
    // A docked bar needs no popping up. While undocked, the bar follows the pointer into and out
    // of the lowest 10 pixels of the window, and the panels are placed again only when that state
    // changes.
    if (actnTogglePanel->isChecked() || !isVisible())
        return;
    const QPoint at = mapFromGlobal(QCursor::pos());
    const bool near = rect().contains(at) && at.y() >= height() - 10;
    if (near != FPanelPopped) {
        FPanelPopped = near;
        PlacePanels();
    }
}

bool TfMDE::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // The panel itself, the cells and the icons count as the grid. Their mouse positions are
    // converted to the panel's coordinates, which CellAtPoint expects. The event is not consumed
    // here and goes on to the handling below.
    const bool onGrid =
        watched == pnlMain || (watched->parent() == pnlMain && watched->property("Tag").isValid());
    if (onGrid && (type == QEvent::MouseButtonPress || type == QEvent::MouseMove ||
                   type == QEvent::MouseButtonRelease)) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint point = static_cast<QWidget*>(watched)->mapTo(pnlMain, mouse->position().toPoint());
        if (type == QEvent::MouseButtonPress)
            PanelMouseDown(mouse->button(), point);
        else if (type == QEvent::MouseMove)
            PanelMouseMove(point);
        else if (mouse->button() == Qt::LeftButton)
            PanelMouseUp();
    }
    if (watched->parent() != pnlMain || !watched->property("Tag").isValid())
        return TfCurrentSerialSpirometryRecordKeepsInterpretationMDI::eventFilter(watched, event);
    const int tag = watched->property("Tag").toInt();
    const int row = tag % 100;
    const int column = tag / 100;
    // The icons carry the same tag as the boxes but have no focus or keys to handle, so only the
    // release of the mouse matters.
    if (!qobject_cast<TNumericEdit*>(watched)) {
        if (event->type() == QEvent::MouseButtonRelease)
            EventClicked(row, column);
        return false;
    }
    // A menu or another application taking the keyboard for a while neither leaves nor enters the
    // cell: it stays the window's focus, and what was typed stays pending. Nor does the focus that the
    // window's frame takes on a click and hands back.
    switch (event->type()) {
    case QEvent::FocusIn:
        if (FEnteredCell != std::pair(row, column))
            EditEntered(row, column);
        break;
    case QEvent::FocusOut: {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason)
            break;
        const QWidget* next = QApplication::focusWidget();
        if (!next || !next->isAncestorOf(static_cast<QWidget*>(watched)))
            FEnteredCell = {-1, -1};
        EditExited(row, column);
        break;
    }
    case QEvent::MouseButtonRelease:
        EditClicked(row, column);
        break;
    case QEvent::KeyPress:
        // A result of true stops the key, so the edit box does not also act on it; typed digits
        // come back as false and reach the box.
        return NavigateGrid(row, column, *static_cast<QKeyEvent*>(event));
    case QEvent::ShortcutOverride: {
        // The sheet's edit command takes its key while it is enabled; otherwise the edit box keeps it.
        const QString name = EditCommandOfKey(*static_cast<QKeyEvent*>(event));
        if (name.isEmpty() || !EditCommandEnabled(name))
            break;
        // The command may still be disabled from its last update, and a disabled action does not
        // answer its shortcut.
        if (QAction* command = window()->findChild<QAction*>(name))
            command->setEnabled(true);
        // Qt hands the key to the edit box if this event is accepted. Left ignored and stopped
        // here, it goes to the shortcut of the command instead.
        event->ignore();
        return true;
    }
    default:
        break;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------------
// Sizes

bool TfMDE::RecordHasBlows() const
{
    const TSpirometryRecordReadOnly* record = GetRecord();
    return record && record->GetTimeline()->HasBlows();
}

// Places the navigation bar in one of three states: docked below the grid, popped up over the
// lower edge of the visible part, or hidden. The client panel grows by the bar's height only when
// docked, so popping up does not change the scroll range.
void TfMDE::PlacePanels()
{
    const bool docked = actnTogglePanel->isChecked();
    const int navigationWidth = pnlMain->width();
    if (docked) {
        pnlNavigation->setGeometry(0, pnlMain->height(), navigationWidth, FNavigationHeight);
        pnlNavigation->show();
    } else if (FPanelPopped) {
        // The bar lies inside the scrolled panel, so the visible lower edge is the scroll offset
        // plus the height of the viewport.
        const int bottom = sbMain->verticalScrollBar()->value() + sbMain->viewport()->height();
        pnlNavigation->setGeometry(sbMain->horizontalScrollBar()->value(), bottom - FNavigationHeight,
                                   navigationWidth, FNavigationHeight);
        pnlNavigation->show();
        pnlNavigation->raise();
    } else {
        pnlNavigation->setGeometry(0, pnlMain->height(), navigationWidth, 0);
        pnlNavigation->hide();
    }
    // With blows the width runs to the right edge of their area plus 10 pixels, even while that
    // area is hidden for a cell without blows, so the width does not jump from cell to cell.
    const int width = FBlowsShown ? sbBlowGraphs->geometry().right() + 1 + 10 : pnlMain->width();
    pnlClient->resize(width, pnlMain->height() + (docked ? FNavigationHeight : 0));
    sbBlowGraphs->resize(sbBlowGraphs->width(), std::max(100, pnlClient->height() - 20));
}

void TfMDE::SizeClient()
{
    PlacePanels();
    const QSize client = pnlClient->size();
    resize(client);
    if (QMdiSubWindow* window = GetSubWindow(); window && !window->isMaximized() && !window->isMinimized()) {
        // The sub-window's size includes its frame and title. The difference between outer size
        // and contents is added so that the inside fits the client panel.
        const QSize frame = window->size() - window->contentsRect().size();
        window->resize(client + frame);
    }
}

void TfMDE::showEvent(QShowEvent* event)
{
    TfCurrentSerialSpirometryRecordKeepsInterpretationMDI::showEvent(event);
    // The part below is done once, at the first showing; later showings must not build a second
    // report or resize a window the user has sized.
    if (FFirstShown)
        return;
    FFirstShown = true;
    sbBlowGraphs->move(pnlMain->width(), 10);
    sbBlowGraphs->hide();
    sbReadOnly->hide();
    lblEditing->hide();
    // The report needs a canvas to be built on, and this tiny metafile just supplies one. The
    // graphs to paint come from the report's own pages.
    FBlowScratch = std::make_shared<TMetafile>(1, 1);
    FBlowCanvas = std::make_unique<TMetafileCanvas>(FBlowScratch, ScreenReferenceDevice());
    FBlowReport = std::make_unique<TReadingBlowsReport>(FBlowCanvas.get(), 210, 210);
    SizeClient();
    const auto [row, column] = FocusedCell();
    if (GetRecord())
        ShowBlowGraphs(row < 0 ? 0 : row, column < 0 ? 0 : column);
}

void TfMDE::resizeEvent(QResizeEvent* event)
{
    TfCurrentSerialSpirometryRecordKeepsInterpretationMDI::resizeEvent(event);
    // The popped-up bar is placed by the viewport's size, so it has to follow a resize.
    PlacePanels();
}

// ---------------------------------------------------------------------------------------------------
// Entry

std::pair<int, int> TfMDE::ActiveCell() const
{
    // Asks this window for its focus widget, which it remembers while a menu, a dialog or another
    // application has the keyboard. The commands use this method, so they still find the cell they
    // were called for.
    if (auto* edit = qobject_cast<TNumericEdit*>(focusWidget());
        edit && edit->parentWidget() == pnlMain && edit != edtMeasure) {
        const int tag = edit->property("Tag").toInt();
        return {tag % 100, tag / 100};
    }
    return {-1, -1};
}

TReadingType TfMDE::ReadingType() const
{
    if (FPseudoDays)
        return FPseudoDays->GetReadingType();
    return GetInterpretation() ? GetInterpretation()->GetReadingType() : rtPEF;
}

TSpirometryContainer* TfMDE::SourceContainer(int displayedIndex) const
{
    // Converts a displayed index to the record's own writable item. It gives null outside editing,
    // for a read-only record and for an index beyond either list, so callers must test the result.
    if (FEditMode != emEditing || !GetRecord() || GetRecord()->GetIsReadOnly() || !FDisplayedItems ||
        displayedIndex < 0 || displayedIndex >= FDisplayedItems->GetCount())
        return nullptr;
    const TSpirometryList* timeline = GetWritableRecord()->GetTimeline();
    if (displayedIndex >= timeline->GetCount())
        return nullptr;
    // With no interpretation the displayed items stand for the timeline's one for one, in its order;
    // an item that is not the one shown is never touched.
    const TSpirometryItemReadOnly* shown = FDisplayedItems->GetTimelineItem(displayedIndex);
    TSpirometryContainer* container = timeline->GetItemContainer(displayedIndex);
    const TSpirometryReadingReadOnly* reading = SourceReading(*shown);
    // A reading is recognised by its data object. An event has to agree in kind and in time,
    // compared in whole milliseconds.
    const bool same =
        reading ? reading->GetItemData() == container->GetData()
                : shown->GetKind() == container->GetKind() &&
                      DateTimeToMSecs(shown->GetDateTime()) == DateTimeToMSecs(container->GetDateTime());
    return same ? container : nullptr;
}

// Items without a match are left out, so the size of the result counts what can be changed and may
// be smaller than the number shown.
std::vector<TSpirometryContainer*> TfMDE::SourceContainers(const std::vector<int>& displayed) const
{
    std::vector<TSpirometryContainer*> containers;
    for (int index : displayed)
        if (TSpirometryContainer* container = SourceContainer(index))
            containers.push_back(container);
    return containers;
}

// Runs one change inside the record's update bracket. It returns false without running the step
// when there is no record or no editing, and after telling the error when an exception arises.
bool TfMDE::ChangeRecord(const std::function<void(TSpirometryRecord&)>& step)
{
    const TSpirometryRecordReadOnly* view = GetRecord();
    if (!view || FEditMode != emEditing)
        return false;
    // Taken before the step, because the change may refill the grid and move the focus, and an
    // error message has to send the user back to this cell.
    const std::pair<int, int> cell = ActiveCell();
    try {
        TSpirometryRecord* record = GetWritableRecord();
        view->BeginUpdate();
        // A failing step is the error told; the bracket is closed all the same.
        auto close = qScopeGuard([view] {
            try {
                view->EndUpdate();
            } catch (...) {
            }
        });
        step(*record);
        // The guard is for a failing step. On success it is called off and the bracket closed
        // openly, so that it is not closed twice and an error of the closing itself reaches the
        // handler below.
        close.dismiss();
        view->EndUpdate();
    } catch (const Exception& e) {
        Tell(e.Message(), cell);
        return false;
    }
    return true;
}

// Shows a message and then returns the focus to the cell, or leaves it alone for a row of -1.
void TfMDE::Tell(const QString& text, std::pair<int, int> cell)
{
    ShowMessage(text);
    if (cell.first < 0)
        return;
    QPointer<TNumericEdit> edit = CellEdits[cell.first][cell.second];
    // Deferred to the event loop, because the message can come up while the focus is just leaving
    // the cell, and setting it at once would be undone. The guarded pointer covers a window closed
    // in the meantime.
    QTimer::singleShot(0, this, [this, edit] {
        if (edit && FEditMode == emEditing)
            edit->setFocus();
    });
}

void TfMDE::CommitPendingEdit()
{
    if (FCellDirty && FEditedCell.first >= 0)
        CommitCell(FEditedCell.first, FEditedCell.second);
}

// Stores the typed text of a cell. It returns false only for a number that is too large, which
// keeps Enter from going on to the event marker; the other cases count as settled, also when the
// record refused the change.
bool TfMDE::CommitCell(int row, int column)
{
    if (!FCellDirty)
        return true;
    // Cleared before anything else, since a message takes the focus away and leaving the cell
    // would commit the same text again.
    FCellDirty = false;
    if (FEditMode != emEditing || !GetRecord() || row < 0 || column < 0)
        return true;
    TNumericEdit* edit = CellEdits[row][column];
    const std::vector<TSpirometryContainer*> readings = SourceContainers(ReadingItems[row][column]);
    if (Trim(edit->text()).isEmpty()) {
        // An emptied box deletes the readings of its cell, also when there are several behind the
        // word for an overlap.
        ChangeRecord([&](TSpirometryRecord& record) { DeleteItems(*record.GetTimeline(), readings); });
        return true;
    }
    const TReadingType type = ReadingType();
    Single value = edit->GetFloatValue();
    // Only typed characters are filtered: a pasted sign is not a number.
    if (value < 0)
        value = 0;
    // Flow readings can be typed without their last digit. With the limit at 60, 45 becomes 450
    // and 60 stays; with the limit at 90, 75 becomes 750.
    if (ReadingTypeIsFlow(type) && chkx10->isChecked() && value < (rblt60->isChecked() ? 60 : 90))
        value *= 10;
    if (double(value) >= 2147483647.0) {
        // The text stays pending for another try, also once the cell has the focus back.
        const auto keep = [this, row, column] {
            FCellDirty = true;
            FEditedCell = {row, column};
        };
        keep();
        Tell(QStringLiteral("Readings over ") + QStringLiteral("2147483647") +
                 QStringLiteral("are not allowed"),
             {row, column});
        // Tell has queued the return of the focus, and entering the cell clears the pending flag.
        // This call is queued behind it and sets the flag again, so the text is not forgotten.
        QTimer::singleShot(0, this, keep);
        return false;
    }
    const TDateTime time = CellTime(row, column);
    // The cell's time matters only when a new reading will be added. A single existing reading
    // keeps its own time, so it can be corrected without this test.
    if (value != 0 && readings.size() != 1 && !IsTimelineTime(time)) {
        Tell(DatesBefore1900, {row, column});
        UpdateGrid();
        return true;
    }
    // A value of 0 changes nothing; the closing bracket shows the cell as stored again.
    ChangeRecord([&](TSpirometryRecord& record) {
        if (value == 0)
            return;
        // One reading is changed in place and keeps its exact time. None, or several, are replaced
        // by a new reading at the cell's hour.
        if (readings.size() == 1) {
            readings[0]->GetReading()->SetValue(type, value);
            return;
        }
        DeleteItems(*record.GetTimeline(), readings);
        record.AddReading(time, {quint8(type)}, {value});
    });
    return true;
}

// Puts, changes or removes the event of a cell, one step for each press of Enter. A cell with two
// or more events is emptied first, since the cycle needs one current kind.
void TfMDE::CycleEventMarker(int row, int column)
{
    if (FEditMode != emEditing || !GetRecord())
        return;
    const std::vector<TSpirometryContainer*> events = SourceContainers(EventItems[row][column]);
    if (events.size() >= 2) {
        ChangeRecord([&](TSpirometryRecord& record) { DeleteItems(*record.GetTimeline(), events); });
        return;
    }
    const TDateTime time = CellTime(row, column);
    const TSpirometryListReadOnly* timeline = GetRecord()->GetTimeline();
    // Marks the place from which the previous day event is sought: the cell's own event, or else
    // the first item later than the cell's hour. It stays -1 when no item is later.
    int before = -1;
    if (!events.empty()) {
        before = timeline->IndexOfContainer(events[0]);
    } else {
        const qint64 at = DateTimeToMSecs(time);
        for (int i = 0; i < timeline->GetCount() && before < 0; ++i)
            if (DateTimeToMSecs(timeline->GetTimelineItem(i)->GetDateTime()) > at)
                before = i;
    }
    const int reference = timeline->FindPrevious(DayEvents, before);
    // Example: the day event before a cell at 8:00 is a wake up and the cell is empty. Enter puts
    // a start of work at 07:59, the next Enter a go to bed at 08:02, and a third leaves the cell
    // empty again.
    const int next = NextMarkerKind(reference >= 0 ? timeline->GetTimelineItem(reference)->GetKind() : 0,
                                    events.empty() ? 0 : events[0]->GetKind());
    // Minutes are added as milliseconds, so the marker falls exactly on a minute.
    const TDateTime at = MSecsToDateTime(DateTimeToMSecs(time) + qint64(MarkerOffset(next)) * 60000);
    if (next != 0 && !IsTimelineTime(at)) {
        Tell(DatesBefore1900, {row, column});
        return;
    }
    ChangeRecord([&](TSpirometryRecord& record) {
        DeleteItems(*record.GetTimeline(), events);
        if (next != 0)
            record.AddEvent(next, at);
    });
}

// Moves an item to where its mark was dragged. The record may shift events around readings; if it
// does not leave the item at the wanted time, the whole move is taken back and the reason told.
void TfMDE::MarkMoved(TDateTimeIndicator*, TVornContainerListObject* object, TDateTime time)
{
    if (FEditMode != emEditing || !object || !GetRecord())
        return;
    const std::pair<int, int> cell = ActiveCell();
    // Day 2 of the TDateTime count is 1 January 1900.
    if (time < 2.0) {
        Tell(DatesBefore1900, cell);
        return;
    }
    auto* moved = static_cast<TSpirometryContainer*>(object);
    bool refused = false;
    ChangeRecord([&](TSpirometryRecord& record) {
        TSpirometryList* timeline = record.GetTimeline();
        // The pointer comes from a mark, so it is looked up in the timeline before it is used.
        if (timeline->IndexOfContainer(moved) < 0)
            return;
        // The times of the whole timeline are noted, because the adjustment may move other items
        // besides the dragged one.
        std::vector<std::pair<TSpirometryContainer*, TDateTime>> before;
        before.reserve(size_t(timeline->GetCount()));
        for (int i = 0; i < timeline->GetCount(); ++i)
            before.emplace_back(timeline->GetItemContainer(i), timeline->GetItemContainer(i)->GetDateTime());
        moved->SetDateTime(time);
        // The adjustment of events around readings, as the bracket's end would make it.
        timeline->Changed(lcEdited);
        if (DateTimeToMSecs(moved->GetDateTime()) == DateTimeToMSecs(time))
            return;
        // The record would not take the item there: everything the step moved goes back.
        refused = true;
        for (const auto& [item, was] : before)
            if (DateTimeToMSecs(item->GetDateTime()) != DateTimeToMSecs(was))
                item->SetDateTime(was);
    });
    if (refused)
        Tell(
            QStringLiteral("Serix enforces Bed events to go after bed readings and Wake events to go before "
                           "waking readings. Your change was about to break this so Serix hasn't allowed it"),
            cell);
}

void TfMDE::NextExposure()
{
    // The commit must come before the Tag is read: it can refill the grid, which sets the Tag to
    // the cell's exposure again. The stepped value may lie past the end, and ChangeWorkExposure
    // wraps it.
    CommitPendingEdit();
    mWorkExposure->setProperty("Tag", mWorkExposure->property("Tag").toInt() + 1);
    ChangeWorkExposure();
}

void TfMDE::PreviousExposure()
{
    CommitPendingEdit();
    mWorkExposure->setProperty("Tag", mWorkExposure->property("Tag").toInt() - 1);
    ChangeWorkExposure();
}

void TfMDE::ChangeWorkExposure()
{
    const TSpirometryRecordReadOnly* record = GetRecord();
    if (FEditMode != emEditing || !record)
        return;
    const int count = record->GetDemographic()->GetInterpretation()->GetWorkExposures()->GetCount();
    int tag = mWorkExposure->property("Tag").toInt();
    // With three exposures, -1 becomes 2 and 3 becomes 0, so the arrows run round the list.
    if (tag < 0)
        tag = count - 1;
    else if (tag >= count)
        tag = 0;
    mWorkExposure->setProperty("Tag", tag);
    const auto [row, column] = ActiveCell();

    if (row < 0 || tag < 0)
        return;
    // Searched in the record's own timeline and not in the displayed list, since the index is used
    // on that timeline below.
    const int start = OpeningStartWorkIndex(*record->GetTimeline(), CellTime(row, column));
    if (start < 0)
        return;
    ChangeRecord([&](TSpirometryRecord& editable) {
        // The exposure is stored at the start of work, so the change covers the whole period and
        // not just this cell.
        editable.GetTimeline()->GetStartWork(start)->SetWorkExposureIndex(tag);
    });
}

void TfMDE::GoToTime(TDateTime time)
{
    auto [row, column] = TimeToCell(time);
    // A time outside the week moves the sheet so that its day comes second, with the day before it
    // in view. The cell is then worked out again, because ClampAndShow may have chosen another
    // start.
    if (column < 0 || column >= ColumnCount) {
        FStartDate = DataSheetDayOf(time) - 1;
        ClampAndShow();
        std::tie(row, column) = TimeToCell(time);
    }
    if (column >= 0 && column < ColumnCount)
        CellEdits[row][column]->setFocus();
}

TDateTime TfMDE::SearchStart() const
{
    const auto [row, column] = ActiveCell();
    // Half an hour past the cell's hour is the end of the cell, so a search goes on behind the
    // current one. Without a cell it begins where the first cell of the sheet begins.
    return (row >= 0 ? CellTime(row, column) : FStartDate) + HalfHour;
}

void TfMDE::UpdateEditActions()
{
    const TSpirometryRecordReadOnly* record = GetRecord();
    // These states depend on the focused cell as well as on the record, so they are refreshed by
    // focus changes and by each grid update.
    const bool editing = FEditMode == emEditing && record;
    const auto [row, column] = ActiveCell();
    const bool outOfOrder =
        editing && record->GetTimeline()->GetCount() > 0 && !record->GetTimeline()->EventsInCorrectOrder();
    actnDiscontinuity->setEnabled(editing && row >= 0 && CellTag(row, column) > 0);
    actnReadingComment->setEnabled(editing && row >= 0 && !ReadingItems[row][column].empty());
    actnTidyEvents->setEnabled(outOfOrder);
    actnDistributeEvents->setEnabled(editing);
    actnNextInvalidEvent->setEnabled(outOfOrder);
    actnNextExtremeValue->setEnabled(editing && GetScore() &&
                                     GetScore()->GetExtremeReadings().GetCount() > 0);
}

// ---------------------------------------------------------------------------------------------------
// The time structure, the selection's edit commands and the meter imports

TDateTime TfMDE::OperationTime() const
{
    const auto [row, column] = ActiveCell();
    return row >= 0 ? CellTime(row, column) : 0;
}

// Runs one of the timeline's insert or delete methods, given as a member pointer, for the time of
// the active cell. The time is taken after the commit and before the bracket, whose end may refill
// the grid.
void TfMDE::EditPeriod(void (TSpirometryList::*edit)(TDateTime))
{
    CommitPendingEdit();
    const TDateTime time = OperationTime();
    ChangeRecord([&](TSpirometryRecord& record) { (record.GetTimeline()->*edit)(time); });
}

void TfMDE::ChooseStartDate()
{
    CommitPendingEdit();
    if (!GetRecord() || FEditMode != emEditing)
        return;
    TfChooseDate* dialog = TfChooseDate::GetCachedInstance<TfChooseDate>();
    // The cached dialog is released on each way out, also when the choice is cancelled.
    auto release = qScopeGuard([dialog] { dialog->HideAndRelease(); });
    const bool hasItems = FDisplayedItems && FDisplayedItems->GetCount() > 0;
    dialog->SetDate(hasItems ? FDisplayedItems->GetTimelineItem(0)->GetDateTime() : FStartDate);
    if (dialog->exec() != QDialog::Accepted)
        return;
    const TDateTime date = dialog->GetDate();
    // Without items there is nothing to move, so the date just sets the week shown. Otherwise the
    // record's timeline takes the new date, and the sheet goes to its start if that succeeded.
    if (!hasItems) {
        ShowWeekStarting(date);
        return;
    }
    if (ChangeRecord([date](TSpirometryRecord& record) { record.GetTimeline()->SetStartDate(date); }))
        GoToFirst();
}

// The kinds from start to end go; closing up moves what follows back by the span.
static void RemoveSpan(TSpirometryList& timeline, bool events, bool readings, bool closeUp, TDateTime start,
                       TDateTime end)
{
    // Deleting comes first, because the shift moves later items into the span and they would be
    // deleted too. The shift is negative: removing 12:00 to 15:00 gives minus three hours, so an
    // item at 16:00 moves to 13:00.
    timeline.DeleteItemsInRange(events, readings, start, end);
    if (closeUp)
        timeline.ShiftByDaysFrom(start - end, start);
}

// Runs the cached dialog; true with the choice on OK.
template <class T> static bool AskSnippetChoice(TSnippetChoice& choice)
{
    T* dialog = T::template GetCachedInstance<T>();
    auto release = qScopeGuard([dialog] { dialog->HideAndRelease(); });
    if (dialog->exec() != QDialog::Accepted)
        return false;
    // Read while the dialog is still held; the guard releases it on return. A cancelled dialog
    // leaves the caller's choice as it was.
    choice = dialog->GetChoice();
    return true;
}

void TfMDE::DeleteSelection(bool events, bool readings, bool closeUp)
{
    // Copied before the bracket, whose end may refresh the window and clear the selection.
    const TDateTime start = FSelectionStart;
    const TDateTime end = FSelectionEnd;
    ChangeRecord([&](TSpirometryRecord& record) {
        RemoveSpan(*record.GetTimeline(), events, readings, closeUp, start, end);
    });
}

// Copying needs a selection and a record and works in read-only mode too. Pasting needs editing,
// an active cell and suitable clipboard content, but no selection. Cutting and deleting, the
// remaining names, need a selection and editing.
bool TfMDE::EditCommandEnabled(const QString& name) const
{
    const bool editing = FEditMode == emEditing && GetRecord();
    if (name == QLatin1String("EditCopy1"))
        return FSelectionExists && GetRecord();
    if (name == QLatin1String("EditPaste1"))
        return editing && ActiveCell().first >= 0 && ClipboardHasRecordItems();
    return FSelectionExists && editing;
}

QString TfMDE::EditCommandOfKey(const QKeyEvent& key)
{
    // The keypad mark is ignored, so the keypad's Delete works like the other one. Further
    // modifiers are not, so Shift+Delete is no command here.
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::NoModifier && key.key() == Qt::Key_Delete)
        return QStringLiteral("EditDelete1");
    if (modifiers != Qt::ControlModifier)
        return {};
    switch (key.key()) {
    case Qt::Key_X:
        return QStringLiteral("EditCut1");
    case Qt::Key_C:
        return QStringLiteral("EditCopy1");
    case Qt::Key_V:
        return QStringLiteral("EditPaste1");
    default:
        return {};
    }
}

static bool IsEditCommand(const QAction* action)
{
    const QString name = action->objectName();
    return name == QLatin1String("EditCut1") || name == QLatin1String("EditCopy1") ||
           name == QLatin1String("EditPaste1") || name == QLatin1String("EditDelete1");
}

// Settles the four edit commands by this window's selection and returns true, which marks them as
// handled; other actions are left to the base.
bool TfMDE::UpdateAction(QAction* action)
{
    if (!IsEditCommand(action))
        return TfCurrentSerialSpirometryRecordKeepsInterpretationMDI::UpdateAction(action);
    action->setEnabled(EditCommandEnabled(action->objectName()));
    return true;
}

bool TfMDE::ExecuteAction(QAction* action)
{
    if (!IsEditCommand(action))
        return TfCurrentSerialSpirometryRecordKeepsInterpretationMDI::ExecuteAction(action);
    const QString name = action->objectName();
    // Tested again at the moment of running, since the state may have changed after the last
    // update. True is returned even when nothing is done, so the command is not passed on.
    if (!EditCommandEnabled(name))
        return true;
    if (name == QLatin1String("EditCut1"))
        CutSelection();
    else if (name == QLatin1String("EditCopy1"))
        CopySelection();
    else if (name == QLatin1String("EditPaste1"))
        PasteAtCell();
    else
        DeleteSelectionAsked();
    return true;
}

static const QString ClipboardLocked =
    QStringLiteral("Unable to open the clipboard, it has probably been locked by another program.");

void TfMDE::CutSelection()
{
    CommitPendingEdit();
    TSnippetChoice choice;
    if (!AskSnippetChoice<TfCutRemoveSpace>(choice))
        return;
    const TSpirometryRecordReadOnly* view = GetRecord();
    const TDateTime start = FSelectionStart;
    const TDateTime end = FSelectionEnd;
    bool copied = false;
    ChangeRecord([&](TSpirometryRecord& record) {
        // The copy is made before the removal, and a failed copy leaves the step early. So nothing
        // is deleted that did not reach the clipboard, and the message follows after the bracket
        // has closed.
        try {
            CopyToClipboard(*view, choice.Events, choice.Readings, start, end);
        } catch (const std::exception&) {
            return;
        }
        copied = true;
        RemoveSpan(*record.GetTimeline(), choice.Events, choice.Readings, choice.MoveSpace, start, end);
    });
    if (!copied) {
        ShowMessage(ClipboardLocked);
        return;
    }
    ClearSelection();
}

// Copies events and readings alike without a question, and leaves the selection in place.
void TfMDE::CopySelection()
{
    CommitPendingEdit();
    try {
        CopyToClipboard(*GetRecord(), true, true, FSelectionStart, FSelectionEnd);
    } catch (const std::exception&) {
        ShowMessage(ClipboardLocked);
    }
}

void TfMDE::PasteAtCell()
{
    CommitPendingEdit();
    // A selection begins half an hour before the hour of its first cell, so the paste begins at
    // the same distance before the active cell. What was copied from 8:30 on for a cell at 9:00
    // goes in from 13:30 on for a cell at 14:00.
    const TDateTime at = OperationTime() - HalfHour;
    TSnippetChoice choice;
    if (!AskSnippetChoice<TfInsertPasteSpace>(choice))
        return;
    TProcessMessageInPopup popup;
    ChangeRecord([&](TSpirometryRecord& record) {
        PasteRecordItemsFromClipboard(record, choice.MoveSpace, choice.Events, popup, choice.Readings, at);
    });
}

void TfMDE::DeleteSelectionAsked()
{
    CommitPendingEdit();
    TSnippetChoice choice;
    if (!AskSnippetChoice<TfCutRemoveSpace>(choice))
        return;
    DeleteSelection(choice.Events, choice.Readings, choice.MoveSpace);
    ClearSelection();
}

// Works outside the editing mode and without ChangeRecord, so it tests for a read-only record and
// reports errors itself. The meter returns the earliest time it brought in; 0 leaves the sheet
// where it is.
void TfMDE::ImportFromMeter(bool brevo1)
{
    CommitPendingEdit();
    const TSpirometryRecordReadOnly* view = GetRecord();
    if (!view || view->GetIsReadOnly())
        return;
    TDateTime earliest = 0;
    try {
        TSpirometryRecord* record = GetWritableRecord();
        if (brevo1) {
            if (Ifbrevo1tcomport* meter = GetService<Ifbrevo1tcomport>())
                earliest = meter->Execute(this, *record);
        } else if (Ifmwd* meter = GetService<Ifmwd>()) {
            earliest = meter->Execute(this, *record);
        }
    } catch (const Exception& e) {
        ShowMessage(e.Message());
        return;
    }
    if (earliest > 0)
        ShowWeekStarting(earliest);
}

void TfMDE::InsertDiscontinuity()
{
    CommitPendingEdit();
    const auto [row, column] = ActiveCell();
    if (row < 0) {
        Tell(QStringLiteral(
                 "Please click in the box for the date and time that you wish to add the continuity"),
             {-1, -1});
        return;
    }
    const std::vector<TSpirometryContainer*> events = SourceContainers(EventItems[row][column]);
    const TDateTime time = CellTime(row, column);
    ChangeRecord([&](TSpirometryRecord& record) {
        // A cell with two or more events is emptied instead, as it is by CycleEventMarker.
        if (events.size() < 2)
            record.AddEvent(etDiscontinuity, time);
        else
            DeleteItems(*record.GetTimeline(), events);
    });
}

void TfMDE::CommentOnBlow()
{
    CommitPendingEdit();
    const auto [row, column] = ActiveCell();
    if (FEditMode != emEditing || row < 0 || ReadingItems[row][column].empty())
        return;
    // When several readings share the cell, the comment goes to the first of them.
    TSpirometryContainer* container = SourceContainer(ReadingItems[row][column].front());
    if (!container)
        return;
    auto* dialog = TVornForm::GetCachedInstance<TfEnterReadingComments>();
    // The dialog is cached and outlives this call, so the record is taken out of it before it is
    // released.
    const auto release = qScopeGuard([dialog] {
        dialog->SetRecord(nullptr);
        dialog->HideAndRelease();
    });
    dialog->Setup(QStringLiteral("Enter comment for reading"), QStringLiteral("Comment"),
                  ProgramOptions().GetUserName());
    dialog->SetRecord(GetRecordContainer());
    dialog->LoadFromReading(container->GetReading());
    if (dialog->exec() != mrOK)
        return;
    const auto status = static_cast<TReadingStatus>(dialog->GetStatus());
    const QString name = dialog->GetUserName();
    const QString comment = dialog->GetComment();
    ChangeRecord([&](TSpirometryRecord& record) {
        // The dialog ran its own event loop in the meantime, so the reading is looked up again
        // before it is written to.
        if (record.GetTimeline()->IndexOfContainer(container) >= 0)
            container->GetReading()->SetComment(status, name, comment);
    });
}

void TfMDE::TidyEvents()
{
    CommitPendingEdit();
    ChangeRecord([](TSpirometryRecord& record) { record.AddMissingEndEvents(); });
}

void TfMDE::DistributeEvents()
{
    CommitPendingEdit();
    ChangeRecord([](TSpirometryRecord& record) { record.GetTimeline()->DistributeOverlappedItems(); });
}

void TfMDE::GoToNextInvalidEvent()
{
    CommitPendingEdit();
    const TSpirometryRecordReadOnly* record = GetRecord();
    if (!record)
        return;
    const TSpirometryListReadOnly* timeline = record->GetTimeline();
    // Searches on from the active cell and, when nothing follows, once more from the beginning, so
    // repeated calls go round the record. A time of 0 means none was found.
    TDateTime time = timeline->FirstInvalidEventAfter(SearchStart());
    if (time == 0)
        time = timeline->FirstInvalidEventAfter(0);
    if (time != 0)
        GoToTime(time);
}

void TfMDE::GoToNextExtremeValue()
{
    CommitPendingEdit();
    if (!GetScore())
        return;
    const TSerixExtremeReadings& outliers = GetScore()->GetExtremeReadings();
    const int index = outliers.IndexOfNextAfter(SearchStart());
    // This search does not go round: past the last outlier the index is negative and the focus
    // stays where it is.
    if (index >= 0)
        GoToTime(outliers.GetReading(index)->GetDateTime());
}

// ---------------------------------------------------------------------------------------------------
// The keyboard walk and keyboard selections

bool TfMDE::NavigateGrid(int row, int column, const QKeyEvent& key)
{
    const Qt::KeyboardModifiers modifiers = key.modifiers();
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool control = modifiers & Qt::ControlModifier;
    const int code = key.key();
    // The plus key of the keypad counts as Enter, so readings and markers can be entered with one
    // hand.
    const bool enter = code == Qt::Key_Return || code == Qt::Key_Enter ||
                       (code == Qt::Key_Plus && (modifiers & Qt::KeypadModifier));
    // The typed reading is stored first. If it was refused, the marker is left alone, so the user
    // can correct the number.
    if (enter && CommitCell(row, column))
        CycleEventMarker(row, column);
    const bool moving = code == Qt::Key_Up || code == Qt::Key_Down || code == Qt::Key_Left ||
                        code == Qt::Key_Right || code == Qt::Key_PageUp || code == Qt::Key_PageDown;
    // A modifier pressed alone (the Ctrl of Ctrl+C) keeps the selection.
    const bool modifierOnly = code == Qt::Key_Control || code == Qt::Key_Shift || code == Qt::Key_Alt ||
                              code == Qt::Key_Meta || code == Qt::Key_AltGr;
    // A key without Shift ends a selection. A movement with Shift begins one at the cell being
    // left, unless one is already going on.
    if (!shift && !modifierOnly)
        ClearSelection();
    else if (moving && !FSelecting)
        StartKeyboardSelection(row, column);
    if (enter)
        return true;

    int toRow = row;
    int toColumn = column;
    if (control) {
        if (code == Qt::Key_Up) {
            PreviousExposure();
            return true;
        }
        if (code == Qt::Key_Down) {
            NextExposure();
            return true;
        }
        if (code < Qt::Key_0 || code > Qt::Key_9)
            return false;
        // The digit's hour: d am and d pm, 10 am and 10 pm for 0.
        const int digit = code - Qt::Key_0;
        const int am = digit == 0 ? 9 : digit - 1;
        const int pm = digit == 0 ? 21 : digit + 11;
        // Goes to the next of the digit's two hours. For 8 these are row 7 (8 am) and row 19 (8
        // pm): from row 3 to row 7, from row 10 to row 19, and from row 20 to row 7 of the next
        // day.
        if (row < am) {
            toRow = am;
        } else if (row < pm) {
            toRow = pm;
        } else {
            toRow = am;
            ++toColumn;
        }
    } else {
        switch (code) {
        case Qt::Key_Up:
            --toRow;
            break;
        case Qt::Key_Down:
        case Qt::Key_PageUp:
            ++toRow;
            break;
        case Qt::Key_PageDown:
            toRow += 2;
            break;
        case Qt::Key_Left:
        case Qt::Key_Right:
            // Without Shift these keys stay with the edit box, where they move the text cursor.
            if (!shift)
                return false;
            toColumn += code == Qt::Key_Left ? -1 : 1;
            break;
        default:
            return false;
        }
    }
    // Leaving a column at the top or bottom goes on in the neighbouring day: up from row 0 leads
    // to row 23 of the column before.
    if (toRow < 0) {
        toRow += RowCount;
        --toColumn;
    } else if (toRow >= RowCount) {
        toRow -= RowCount;
        ++toColumn;
    }
    // At the edge of the sheet the column stays and the sheet moves by a day beneath it, so the
    // walk goes on over the dates. Triggering the action also commits typed text through
    // MoveStart.
    if (toColumn < 0) {
        toColumn = 0;
        actnPrevDay->trigger();
    } else if (toColumn >= ColumnCount) {
        toColumn = ColumnCount - 1;
        actnNextDay->trigger();
    }
    // The focus change commits the cell left and enters the new one. The selection is extended
    // afterwards, so its colours go on top of the final grid.
    CellEdits[toRow][toColumn]->setFocus();
    if (FSelecting)
        SetSelectionEnd(CellTime(toRow, toColumn));
    return true;
}

void TfMDE::StartKeyboardSelection(int row, int column)
{
    // The anchor is the fixed end of the selection; the span is later laid between it and the cell
    // reached.
    FSelectionAnchor = CellTime(row, column);
    FSelecting = true;
}

void TfMDE::SetSelectionEnd(TDateTime time)
{
    // A keyboard selection counts from its first step, while a mouse selection has to be confirmed
    // when the button is released.
    FSelectionExists = true;
    SetSelectionSpan(time);
}

void TfMDE::SetSelectionSpan(TDateTime time)
{
    // The panel takes the focus when it lies outside this window, so the edit commands that follow
    // are directed here.
    if (QWidget* focus = QApplication::focusWidget(); !focus || !isAncestorOf(focus))
        pnlMain->setFocus();
    // The span covers both end cells fully and works in either direction: from an anchor at 11:00
    // back to 9:00 it runs from 8:30 to 11:30.
    FSelectionStart = std::min(FSelectionAnchor, time) - HalfHour;
    FSelectionEnd = std::max(FSelectionAnchor, time) + HalfHour;
    ColourCells();
}

std::pair<int, int> TfMDE::CellAtPoint(QPoint point) const
{
    const QRect first = CellEdits[0][0]->geometry();
    const int lastTop = CellEdits[RowCount - 1][0]->geometry().top();
    const int lastLeft = CellEdits[0][ColumnCount - 1]->geometry().left();
    const auto along = [](int at, int start, int size, int end, int steps) {
        if (end <= start)
            return 0;
        // Linear between the first and the last cell. With a row distance of 20, the first cell at
        // 40 and a height of 21, a point at 61 gives 1.0 and so row 1, and a point at 85 gives 2.2
        // and so row 2. Points outside are limited to the outermost cells, so a drag beyond the
        // grid still has a cell.
        const double place = double(at - start - size) * steps / (end - start) + 1;
        return std::clamp(static_cast<int>(place), 0, steps);
    };
    return {along(point.y(), first.top(), first.height(), lastTop, RowCount - 1),
            along(point.x(), first.left(), first.width(), lastLeft, ColumnCount - 1)};
}

void TfMDE::PanelMouseDown(Qt::MouseButton button, QPoint point)
{
    // Selections by mouse need cells that stand for hours and a record shown without
    // interpretation.
    if (button != Qt::LeftButton || FPseudoDayMode || !FNoInterpretation)
        return;
    const auto [row, column] = CellAtPoint(point);
    // Leaves a span of zero length, so a mere click selects nothing; the first movement lays the
    // real span.
    FSelectionStart = FSelectionEnd = FSelectionAnchor;
    FSelectionAnchor = CellTime(row, column);
    FMouseSelecting = true;
}

void TfMDE::PanelMouseMove(QPoint point)
{
    if (!FMouseSelecting)
        return;
    const int right = CellEdits[0][ColumnCount - 1]->geometry().right();
    const int left = CellEdits[0][0]->geometry().left();
    // Signed distance in pixels beyond the right or left edge of the grid, 0 inside it. AutoScroll
    // takes the direction from the sign and the speed from the size.
    FPointerOverflow = point.x() > right ? point.x() - right : point.x() < left ? point.x() - left : 0;
    FLastPoint = point;
    // Once scrolling has begun the timer carries it on; calling it for each mouse move would make
    // the sheet race.
    if (!FAutoScrolling)
        AutoScroll();
    const auto [row, column] = CellAtPoint(point);
    SetSelectionSpan(CellTime(row, column));
    // Dragging also marks text inside the box where it began. Once several cells are covered, that
    // marking is removed.
    if (FSelectionEnd - FSelectionStart > PaleSelectionSpan)
        if (auto* edit = qobject_cast<TNumericEdit*>(QApplication::focusWidget()); edit && isAncestorOf(edit))
            edit->deselect();
}

void TfMDE::AutoScroll()
{
    if (FPointerOverflow == 0 || !FMouseSelecting)
        return;
    // One day for each tick, held between the first and the last day of the record. ClampAndShow
    // may limit it further.
    TDateTime start = FStartDate + (FPointerOverflow > 0 ? 1 : -1);
    if (FDisplayedItems && FDisplayedItems->GetCount() > 0)
        start = std::clamp(start, FirstDay(), LastDay());
    if (start != FStartDate) {
        FStartDate = start;
        ClampAndShow();
    }
    // The days have moved under a pointer that may be resting, so the selection is extended again
    // from its last position.
    const auto [row, column] = CellAtPoint(FLastPoint);
    SetSelectionSpan(CellTime(row, column));
    // A zero interval would fire on every pass of the event loop.
    tmrAutoScroll->start(std::max(10, 500 - 5 * std::abs(FPointerOverflow)));
    FAutoScrolling = true;
}

void TfMDE::PanelMouseUp()
{
    if (!FMouseSelecting)
        return;
    tmrAutoScroll->stop();
    FAutoScrolling = false;
    FPointerOverflow = 0;
    FMouseSelecting = false;
    // One cell spans an hour and is given up as a click; two cells span two hours and are kept.
    // The small allowance absorbs rounding in the day fractions.
    if (FSelectionEnd - FSelectionStart >= 1.5 / 24 - 1e-9)
        FSelectionExists = true;
    else
        ClearSelection();
}

void TfMDE::ClearSelection()
{
    // Noted before the fields are reset: repainting is needed only if something was selected, and
    // this method runs on nearly every key.
    const bool shown = FSelectionExists || FSelecting || FSelectionStart != FSelectionEnd;
    FSelectionExists = false;
    FSelecting = false;
    FSelectionAnchor = FSelectionStart = FSelectionEnd = 0;
    if (shown)
        ColourCells();
}
