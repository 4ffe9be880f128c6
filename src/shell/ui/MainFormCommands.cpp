// The main window's commands: the actions with their rules, the menus, the tool bar and what each
// command does.

#include "About.h"
#include "Demographic.h"
#include "HelpPages.h"
#include "MRUFileList.h"
#include "MainForm.h"
#include "PatientChangeNotifier.h"
#include "RecordFileSaving.h"
#include "SXCom.h"
#include "VornListBox.h"
#include "dates.h"
#include "internetpersonaldetails.h"
#include "interpretation.h"
#include "messageandurl.h"
#include "personaldetailsfile.h"
#include "processmessageinpopup.h"
#include "services/DeviceServices.h"
#include "services/ServerClientServices.h"
#include "services/ServiceRegistry.h"
#include "services/ViewServices.h"
#include "sxexceptions.h"
#include "sxmessagebox.h"
#include "sxurl.h"
#include "uCurrentPatientKeepsInterpretationMDI.h"
#include "uCurrentPatientMDI.h"
#include "uDatabaseThreads.h"
#include "uRunTestScript.h"
#include "ufMarginalInterpretationDecisions.h"
#include "ufOptions.h"
#include "umemo.h"
#include "uusermessageaddtomemo.h"
#include "vorntypedlists.h"
#include "workexposures.h"
#include "xmldocument.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>

namespace
{
// Runs the step, then the closing step, also when the step raises.
template <class F, class G> void Bracketed(F&& step, G&& close)
{
    // The closing step sits in a destructor, so it runs both on a normal return and while an
    // exception unwinds. A destructor is noexcept by default, so an exception leaving close()
    // would end the program: steps passed as close must not throw.
    struct TGuard {
        G& close;
        ~TGuard() { close(); }
    } guard{close};
    step();
}

bool AtLeast(TUserInterfaceMode level)
{
    return SerixOptions().IsUserInterfaceModeAtLeast(level);
}

// The chooser, then on OK a bulk run over the records chosen.
void RunOverChosenRecords(TFileController& controller, const QString& caption, const QString& useLabel,
                          const QString& dontUseLabel, TDoAllCallbacks callbacks)
{
    // Cancelling the chooser drops the callbacks unused. A caller therefore does its own
    // preparation before this call, as actn5370v2Execute does with the export version.
    if (controller.ChooseRecords(caption, useLabel, dontUseLabel) == QDialog::Accepted)
        controller.DoOnChosenRecords(std::move(callbacks));
}

bool IsReadOnly(const TSpirometryRecordContainer* record)
{
    return record->GetRecordReadOnly()->GetIsReadOnly();
}

// The images of the commands, drawn here.
enum class TGlyph {
    // Each value needs its case in GlyphIcon. The switch there has no default, so a value without
    // a case would give a fully transparent icon.
    NewRecord,
    Open,
    Save,
    Cut,
    Copy,
    Paste,
    Demographics,
    DataSheet,
    Report,
    Interpretation,
    AuditData,
    AuditPatient,
    AuditCenter,
    Preview,
    Print,
    Help,
    Previous,
    Next,
};

// Draws on a transparent 24 by 24 pixel canvas, and the coordinates in the cases are pixels of it.
// The cases share one painter that starts with the blue ink pen. A pen, brush or font set in a
// case or by a helper stays set for whatever is drawn after it, so the order of the calls within a
// case matters.
QIcon GlyphIcon(TGlyph glyph)
{
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(40, 60, 110);
    const QColor paper(250, 250, 245);
    const QColor accent(200, 60, 40);
    p.setPen(QPen(ink, 1.4));
    // A sheet of paper with its top right corner cut off by 5 pixels. For QRectF(5, 2, 14, 20) the
    // outline runs from (5, 2) to (14, 2), slants to (19, 7) and goes down to (19, 22). It sets
    // the paper brush and draws with the current pen.
    auto page = [&](QRectF r) {
        QPainterPath path;
        path.moveTo(r.left(), r.top());
        path.lineTo(r.right() - 5, r.top());
        path.lineTo(r.right(), r.top() + 5);
        path.lineTo(r.right(), r.bottom());
        path.lineTo(r.left(), r.bottom());
        path.closeSubpath();
        p.setBrush(paper);
        p.drawPath(path);
    };
    // Lines of text start 5 pixels below the top, lie 3.5 apart and are inset by 3 at both sides.
    // In the copy image the top is 7 and the count 3, which gives y = 12, 15.5 and 19, still above
    // the sheet's bottom at 22.
    auto lines = [&](QRectF r, int count) {
        for (int i = 0; i < count; ++i) {
            const qreal y = r.top() + 5 + i * 3.5;
            p.drawLine(QPointF(r.left() + 3, y), QPointF(r.right() - 3, y));
        }
    };
    // The head is a circle from 8 to 2 pixels above the point, and the shoulders are the upper
    // half of a 12 pixel circle below it. Qt counts chord angles in sixteenths of a degree, so 180
    // * 16 is a half circle. For the point (8, 14) the head spans y 6 to 12 and the shoulders 13
    // to 19.
    auto person = [&](QPointF at, QColor colour) {
        p.setBrush(colour);
        p.drawEllipse(QRectF(at.x() - 3, at.y() - 8, 6, 6));
        p.drawChord(QRectF(at.x() - 6, at.y() - 1, 12, 12), 0, 180 * 16);
    };
    // Writes into the bottom right corner of the canvas. It leaves the accent pen and the small
    // bold font set in the painter, so the cases that use it call it last.
    auto letter = [&](const QString& text) {
        QFont font = p.font();
        font.setBold(true);
        font.setPixelSize(9);
        p.setFont(font);
        p.setPen(accent);
        p.drawText(QRectF(12, 13, 12, 11), Qt::AlignCenter, text);
    };
    switch (glyph) {
    case TGlyph::NewRecord:
        page(QRectF(5, 2, 14, 20));
        p.setPen(QPen(accent, 2));
        p.drawLine(QPointF(16, 15), QPointF(16, 21));
        p.drawLine(QPointF(13, 18), QPointF(19, 18));
        break;
    case TGlyph::Open: {
        p.setBrush(QColor(240, 200, 90));
        QPolygonF back({{2, 6}, {9, 6}, {11, 8}, {20, 8}, {20, 19}, {2, 19}});
        p.drawPolygon(back);
        p.setBrush(QColor(250, 220, 120));
        p.drawPolygon(QPolygonF({{5, 11}, {23, 11}, {20, 19}, {2, 19}}));
        break;
    }
    case TGlyph::Save:
        p.setBrush(QColor(70, 100, 170));
        p.drawRoundedRect(QRectF(3, 3, 18, 18), 2, 2);
        p.setBrush(paper);
        p.drawRect(QRectF(7, 3, 10, 7));
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(QRectF(6, 13, 12, 8));
        break;
    case TGlyph::Cut:
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(3, 14, 7, 7));
        p.drawEllipse(QRectF(14, 14, 7, 7));
        p.setPen(QPen(ink, 1.8));
        p.drawLine(QPointF(8, 15), QPointF(17, 2));
        p.drawLine(QPointF(16, 15), QPointF(7, 2));
        break;
    case TGlyph::Copy:
        page(QRectF(3, 2, 12, 15));
        page(QRectF(9, 7, 12, 15));
        lines(QRectF(9, 7, 12, 15), 3);
        break;
    case TGlyph::Paste:
        p.setBrush(QColor(180, 130, 70));
        p.drawRoundedRect(QRectF(3, 4, 15, 18), 2, 2);
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(QRectF(7, 2, 7, 4));
        page(QRectF(10, 9, 12, 13));
        break;
    case TGlyph::Demographics:
        p.setBrush(paper);
        p.drawRoundedRect(QRectF(2, 4, 20, 16), 2, 2);
        person(QPointF(8, 14), QColor(120, 160, 220));
        p.drawLine(QPointF(14, 10), QPointF(20, 10));
        p.drawLine(QPointF(14, 14), QPointF(20, 14));
        break;
    case TGlyph::DataSheet:
        p.setBrush(paper);
        p.drawRect(QRectF(2, 3, 20, 18));
        // One loop draws three lines each way, at y = 7.5, 12 and 16.5 and at x = 7, 12 and 17.
        // With the 20 by 18 frame that makes a grid of four by four cells.
        for (int i = 1; i < 4; ++i) {
            p.drawLine(QPointF(2, 3 + i * 4.5), QPointF(22, 3 + i * 4.5));
            p.drawLine(QPointF(2 + i * 5, 3), QPointF(2 + i * 5, 21));
        }
        break;
    case TGlyph::Report:
        page(QRectF(4, 2, 16, 20));
        lines(QRectF(4, 2, 16, 20), 2);
        p.setPen(QPen(accent, 1.6));
        p.drawPolyline(QPolygonF({{7, 19}, {10, 14}, {13, 17}, {17, 11}}));
        break;
    case TGlyph::Interpretation:
        p.setBrush(Qt::NoBrush);
        p.drawLine(QPointF(3, 3), QPointF(3, 21));
        p.drawLine(QPointF(3, 21), QPointF(21, 21));
        p.setPen(QPen(accent, 1.8));
        p.drawPolyline(QPolygonF({{4, 8}, {8, 12}, {12, 9}, {16, 16}, {21, 13}}));
        p.setPen(QPen(QColor(60, 150, 60), 1.2, Qt::DashLine));
        p.drawLine(QPointF(4, 14), QPointF(21, 14));
        break;
    case TGlyph::AuditData:
        person(QPointF(9, 14), QColor(120, 160, 220));
        letter(QStringLiteral("D"));
        break;
    case TGlyph::AuditPatient:
        page(QRectF(2, 2, 14, 18));
        person(QPointF(9, 13), QColor(120, 160, 220));
        letter(QStringLiteral("R"));
        break;
    case TGlyph::AuditCenter:
        p.setBrush(QColor(220, 220, 210));
        p.drawPolygon(QPolygonF({{2, 10}, {10, 3}, {18, 10}}));
        p.drawRect(QRectF(4, 10, 12, 10));
        letter(QStringLiteral("C"));
        break;
    case TGlyph::Preview:
        page(QRectF(3, 2, 14, 19));
        // The alpha of 200 lets the page drawn before it show through the lens.
        p.setBrush(QColor(200, 230, 250, 200));
        p.setPen(QPen(ink, 1.8));
        p.drawEllipse(QRectF(10, 10, 8, 8));
        p.drawLine(QPointF(17, 17), QPointF(22, 22));
        break;
    case TGlyph::Print:
        page(QRectF(6, 2, 12, 9));
        p.setBrush(QColor(170, 170, 180));
        p.drawRoundedRect(QRectF(2, 9, 20, 9), 2, 2);
        p.setBrush(paper);
        p.drawRect(QRectF(6, 15, 12, 7));
        break;
    case TGlyph::Help: {
        p.setBrush(QColor(60, 110, 200));
        p.drawEllipse(QRectF(2, 2, 20, 20));
        QFont font = p.font();
        font.setBold(true);
        font.setPixelSize(15);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRectF(2, 2, 20, 20), Qt::AlignCenter, QStringLiteral("?"));
        break;
    }
    case TGlyph::Previous:
    case TGlyph::Next: {
        // The two images mirror each other about x = 12. The person at 7 becomes 17, and the arrow
        // from 13 to its tip at 22 becomes 11 to 2. A change to one needs the mirrored change to
        // the other.
        const bool next = glyph == TGlyph::Next;
        person(QPointF(next ? 7 : 17, 13), QColor(120, 160, 220));
        p.setBrush(QColor(60, 150, 60));
        p.setPen(Qt::NoPen);
        p.drawPolygon(next ? QPolygonF({{13, 8}, {22, 14}, {13, 20}})
                           : QPolygonF({{11, 8}, {2, 14}, {11, 20}}));
        break;
    }
    }
    return QIcon(pixmap);
}

// The focused text editor of the window, for the standard edit commands.
struct TFocusedEdit {
    // At most one of the three pointers is set, since no object is of two of these classes. With
    // no focused widget, or one of another kind, all three stay null, because qobject_cast passes
    // null through.
    QLineEdit* Line = nullptr;
    QTextEdit* Text = nullptr;
    QPlainTextEdit* Plain = nullptr;
    explicit TFocusedEdit(QWidget* focus)
        : Line(qobject_cast<QLineEdit*>(focus)), Text(qobject_cast<QTextEdit*>(focus)),
          Plain(qobject_cast<QPlainTextEdit*>(focus))
    {
    }
    bool Any() const { return Line || Text || Plain; }
    // Without an editor the answer is true, so a caller that forgets Any() still does not find
    // something it may change. HasSelection answers false for the same case.
    bool ReadOnly() const
    {
        return Line ? Line->isReadOnly() : Text ? Text->isReadOnly() : Plain ? Plain->isReadOnly() : true;
    }
    bool HasSelection() const
    {
        return Line    ? Line->hasSelectedText()
               : Text  ? Text->textCursor().hasSelection()
               : Plain ? Plain->textCursor().hasSelection()
                       : false;
    }
};
} // namespace

// ---------------------------------------------------------------------------------------------------
// Making the commands

QAction* TMainForm::AddCommand(const char* name, const QString& caption, const QKeySequence& shortcut,
                               TUserInterfaceMode level, std::function<bool()> enabled,
                               std::function<void()> run, std::function<bool()> visible)
{
    // The window owns the action as its parent. Adding the action to the window as well lets its
    // shortcut work without a menu, which Action1 and the other command in no menu depend on.
    auto* action = new QAction(caption, this);
    action->setObjectName(QLatin1String(name));
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    // The status tip is the caption without its access key marks: "Lo&g On to the Serix Server"
    // becomes "Log On to the Serix Server".
    QString hint = caption;
    hint.remove(QLatin1Char('&'));
    action->setStatusTip(hint);
    addAction(action);
    // An empty run handler gets no connection here. The four edit commands and actnMaxSpace make
    // use of that and connect slots of their own, which then have to call BeforeCommand
    // themselves.
    if (run)
        connect(action, &QAction::triggered, this, [this, action, run = std::move(run)] {
            BeforeCommand(action);
            run();
        });
    // The rules are stored here and not asked yet; UpdateCommands asks them on each update. A new
    // command therefore keeps Qt's default state, visible and enabled, until the first update has
    // run.
    FCommands.push_back({action, level, std::move(enabled), std::move(visible)});
    return action;
}

// Makes the commands with their shortcuts, lowest user levels and rules, and then their tool-bar
// images. It has to run before BuildMenus and BuildToolBar, which read the action members set
// here. The small lambdas at the top are rules shared by several commands. Those that end up in a
// command are captured by value, because the stored rules are called long after this method has
// returned.
void TMainForm::BuildActions()
{
    const auto any = uimBasic;
    const auto advanced = uimAdvanced;
    const auto research = uimResearch;
    const QKeySequence none;
    auto key = [](int combination) { return QKeySequence(combination); };
    auto current = [this] { return FCurrentRecord != nullptr; };
    auto currentEditable = [this] { return FCurrentRecord && !IsReadOnly(FCurrentRecord); };
    auto loggedOn = [] { return IsLoggedOnToSerixServer(); };
    auto several = [this] { return GetRecordCount() > 1; };
    auto editable = [this] { return HasEditableRecord(); };
    auto childActive = [this] { return GetActiveChild() != nullptr; };
    auto childExists = [this] { return !GetOpenChildren().isEmpty(); };
    auto childrenSeveral = [this] { return GetOpenChildren().size() > 1; };
    auto printable = [this] { return PrintableActiveChild() != nullptr; };
    // Close and Close All also close windows that show no record, so one open child is enough for
    // them even when no record is current.
    auto currentOrChild = [this] { return FCurrentRecord || !GetOpenChildren().isEmpty(); };
    // Takes a service pointer of whichever type the slot holds. A command whose rule uses it turns
    // grey while its slot is empty and comes back at the next update once the slot is filled.
    auto has = [](auto* slot) { return slot != nullptr; };
    // The slot is passed as a function and looked up when the command runs. Passing the pointer
    // itself would fix the value found while the commands were being built, and a service
    // registered later would not be seen.
    auto modal = [this](auto slot) {
        return [this, slot] {
            if (auto* window = slot())
                ShowModalSlot(window);
        };
    };
    // The log-on is tested first, so the slot is not even asked for while the user is logged off.
    auto loggedOnWith = [loggedOn](std::function<bool()> slot) {
        return [loggedOn, slot] { return loggedOn() && slot(); };
    };

    // File
    actnNewInternetRecord =
        AddCommand("actnNewInternetRecord", QStringLiteral("N&ew Record"), key(Qt::CTRL | Qt::Key_N), any,
                   loggedOn, [this] { actnNewInternetRecordExecute(); });
    // In EPR mode this command stays in the menu but is grey. actnOpenEPR, which is shown in that
    // mode alone, takes its place.
    actnopeninternet = AddCommand(
        "actnopeninternet", QStringLiteral("&Open"), key(Qt::CTRL | Qt::Key_O), any,
        [loggedOn, has] {
            return loggedOn() && !ProgramOptions().GetEPRMode() && has(GetService<Ifopeninternet>());
        },
        [this] { actnopeninternetExecute(); });
    // The last argument decides whether the command is shown and the rule before it whether it can
    // be used. In EPR mode without a connection it is therefore visible but grey; outside EPR mode
    // it is hidden.
    actnOpenEPR = AddCommand(
        "actnOpenEPR", QStringLiteral("Open From EPR"), none, any,
        [has] { return ProgramOptions().GetEPRConnected() && has(GetService<IfOpenEPRRecord>()); },
        [this] { actnOpenEPRExecute(); }, [] { return ProgramOptions().GetEPRMode(); });
    actnClose = AddCommand("actnClose", QStringLiteral("&Close"), none, any, currentOrChild,
                           [this] { actnCloseExecute(); });
    actnCloseAll = AddCommand("actnCloseAll", QStringLiteral("Clos&e All"), none, any, currentOrChild,
                              [this] { actnCloseAllExecute(); });
    // The handler tests the current record again, because a record can go between the last update
    // of the rule and the moment the command runs. The false tells SaveRecord that the record is
    // not a new one.
    actnSave = AddCommand(
        "actnSave", QStringLiteral("&Save"), key(Qt::CTRL | Qt::Key_S), any,
        [this] { return FCurrentRecord && RecordSaveableHere(*FCurrentRecord->GetRecordReadOnly()); },
        [this] {
            if (FCurrentRecord)
                SaveRecord(*FCurrentRecord, false);
        });
    // RunCloseQuery reads the enabled state of this command to find out whether to ask about
    // saving. A change to this rule therefore also changes when the program asks before it closes.
    // One saveable record among the open ones is enough.
    actnSaveAll = AddCommand(
        "actnSaveAll", QStringLiteral("Save A&ll"), none, any,
        [this] {
            for (int i = 0; i < GetRecordCount(); ++i)
                if (RecordSaveableHere(*GetRecord(i)->GetRecordReadOnly()))
                    return true;
            return false;
        },
        [this] { actnSaveAllExecute(); });
    actnSaveToInternet = AddCommand(
        "actnSaveToInternet", QStringLiteral("Save To Serix Server"), none, research,
        [loggedOn, currentEditable] { return loggedOn() && currentEditable(); },
        [this] { actnSaveToInternetExecute(); });
    actnsavealltointernet = AddCommand(
        "actnsavealltointernet", QStringLiteral("Save All To Serix Server"), none, research,
        [loggedOn, current] { return loggedOn() && current(); }, [this] { actnsavealltointernetExecute(); });
    actnSaveToDifferentInternetPatient = AddCommand(
        "actnSaveToDifferentInternetPatient", QStringLiteral("Save to Different Patient"), none, any,
        [this, loggedOn, has] {
            if (!loggedOn() || !FCurrentRecord || !has(GetService<IfSaveAsDifferentInternetPatient>()))
                return false;
            const TSpirometryRecordReadOnly* record = FCurrentRecord->GetRecordReadOnly();
            return record->GetDemographic()->GetInInternetDatabase() && record->IsSaveable();
        },
        [this] { actnSaveToDifferentInternetPatientExecute(); });
    actnAddHistoricalRecordToEPR = AddCommand(
        "actnAddHistoricalRecordToEPR", QStringLiteral("Add Historical Record to EPR"), none, any,
        [this, has] {
            return ProgramOptions().GetEPRConnected() && FCurrentRecord && !IsReadOnly(FCurrentRecord) &&
                   has(GetService<IdmEPR>());
        },
        [this] { actnAddHistoricalRecordToEPRExecute(); }, [] { return ProgramOptions().GetEPRMode(); });
    actnNewEPRRecord = AddCommand(
        "actnNewEPRRecord", QStringLiteral("New EPR Record"), none, any,
        [has] { return ProgramOptions().GetEPRConnected() && has(GetService<IfNewEPRRecord>()); },
        [this] { actnNewEPRRecordExecute(); }, [] { return ProgramOptions().GetEPRMode(); });
    actnSaveAsNewEPRRecord = AddCommand(
        "actnSaveAsNewEPRRecord", QStringLiteral("Save as New EPR Record"), none, any,
        [currentEditable, has] { return currentEditable() && has(GetService<IfSaveAsNewEPRRecord>()); },
        [this] { actnSaveAsNewEPRRecordExecute(); }, [] { return ProgramOptions().GetEPRMode(); });
    actninternetlogin = AddCommand("actninternetlogin", QStringLiteral("Lo&g On to the Serix Server"), none,
                                   any, {}, [this] { actninternetloginExecute(); });
    actnPrintSetup = AddCommand("actnPrintSetup", QStringLiteral("Pr&int Setup"), none, any, printable,
                                [this] { PrintSetupActiveChild(); });
    actnPrintPreview = AddCommand("actnPrintPreview", QStringLiteral("&Print PreView"), none, any, printable,
                                  [this] { PrintPreviewActiveChild(); });
    actnPrint = AddCommand("actnPrint", QStringLiteral("Prin&t"), key(Qt::CTRL | Qt::Key_P), any, printable,
                           [this] { PrintActiveChild(); });
    // close() sends the window a close event, so leaving through the menu meets the same question
    // as the window's own close button.
    actnExit = AddCommand("actnExit", QStringLiteral("E&xit"), key(Qt::ALT | Qt::Key_F4), any, {},
                          [this] { close(); });

    // Edit: the active child first, then the focused editor.
    auto edit = [this](const char* name, const QString& caption, QKeySequence shortcut) {
        // Both the rule and the handler are left empty. UpdateCommands sends these four commands
        // to UpdateEditAction instead of asking a rule, and the handler needs the action itself,
        // which does not exist until AddCommand has returned it.
        QAction* action = AddCommand(name, caption, shortcut, uimBasic, {}, {});
        connect(action, &QAction::triggered, this, [this, action] {
            BeforeCommand(action);
            ExecuteEditAction(action);
        });
        return action;
    };
    EditCut1 = edit("EditCut1", QStringLiteral("Cu&t"), key(Qt::CTRL | Qt::Key_X));
    EditCopy1 = edit("EditCopy1", QStringLiteral("&Copy"), key(Qt::CTRL | Qt::Key_C));
    EditPaste1 = edit("EditPaste1", QStringLiteral("&Paste"), key(Qt::CTRL | Qt::Key_V));
    EditDelete1 = edit("EditDelete1", QStringLiteral("&Delete"), key(Qt::Key_Delete));
    // This rule has a second task: it keeps the interpretation panels of the status bar up to
    // date. That part stands before the first return, so the panels are refreshed at each update
    // even when the command ends up disabled.
    actnChooseInterpretation = AddCommand(
        "actnChooseInterpretation", QStringLiteral("C&hoose \"Interpretation\""), none, any,
        [this, has] {
            const TSpirometryRecordReadOnly* record =
                FCurrentRecord ? FCurrentRecord->GetRecordReadOnly() : nullptr;
            auto* keeps =
                qobject_cast<TfCurrentSerialSpirometryRecordKeepsInterpretationMDI*>(GetActiveChild());
            // The status bar follows the window's settings or the record's.
            if (record)
                ShowInterpretationState(record, keeps && keeps->KeepsOwnInterpretation()
                                                    ? keeps->GetInterpretation()
                                                    : record->GetDemographic()->GetInterpretation());
            else
                ShowInterpretationState(nullptr, nullptr);
            if (!has(GetService<IfInterpretationMode>()))
                return false;
            // While such a window is active it decides alone. If it keeps settings of its own the
            // command is allowed even over a read-only record, because
            // actnChooseInterpretationExecute then changes the window's settings and not the
            // record's. If it keeps none the command is off.
            if (keeps)
                return keeps->KeepsOwnInterpretation();
            return record && !record->GetIsReadOnly();
        },
        [this] { actnChooseInterpretationExecute(); });
    actnAddComment = AddCommand(
        "actnAddComment", QStringLiteral("Add &Exclusion / Comment"), none, advanced,
        [currentEditable, has] {
            return currentEditable() && has(GetService<IfEnterCommentsForDateRange>());
        },
        [this] { AddComment(); });
    actnAddOpinion = AddCommand(
        "actnAddOpinion", QStringLiteral("Add Op&inion"), none, advanced,
        [currentEditable, has] { return currentEditable() && has(GetService<IfEnterOpinion>()); },
        [this] { AddOpinion(); });
    actnSupplementalInfo = AddCommand(
        "actnSupplementalInfo", QStringLiteral("&Supplemental Information"), none, research,
        [currentEditable, has] { return currentEditable() && has(GetService<IfUserValues>()); },
        [this] { actnSupplementalInfoExecute(); });
    actnOptions = AddCommand("actnOptions", QStringLiteral("&Options"), none, any, {},
                             [this] { actnOptionsExecute(); });

    // View
    actnHeaderData = AddCommand(
        "actnHeaderData", QStringLiteral("&Patient Demographics"), key(Qt::CTRL | Qt::Key_D), any,
        [this, has] {
            // A dynamic_cast of a null active child gives null, so with no window open this part
            // of the rule passes and the current record and the slot decide.
            return FCurrentRecord &&
                   !dynamic_cast<ICurrentSerialSpirometryInternetPatientMDI*>(GetActiveChild()) &&
                   has(GetService<IfHeaderDataEntry>());
        },
        [this] { actnHeaderDataExecute(); });
    // Adds a command that needs a current record, unless it is given another rule;
    // actnAverageWorkplace passes the one that asks for more than one record. The helper itself
    // may capture by reference, since it is used during this call alone, but the rule and the slot
    // go by value into the lambda that is kept.
    auto view = [&](const char* name, const QString& caption, QKeySequence shortcut, TUserInterfaceMode level,
                    std::function<bool()> slot, std::function<void()> run, std::function<bool()> rule = {}) {
        if (!rule)
            rule = current;
        return AddCommand(
            name, caption, shortcut, level, [rule, slot] { return rule() && slot(); }, std::move(run));
    };
    actnNewDataSheet = view(
        "actnNewDataSheet", QStringLiteral("Data &Sheet"), key(Qt::CTRL | Qt::Key_E), any,
        [has] { return has(GetService<IfMDE>()); },
        [this] {
            if (TFileController* controller = FileController();
                controller && controller->RequireLoadedRecords())
                ShowDataSheet();
        });
    actnReport = view(
        "actnReport", QStringLiteral("Serix &Report"), key(Qt::CTRL | Qt::Key_R), any,
        [has] { return has(GetService<IfSerixReport>()); },
        [this] { ShowRecordViewCommand<IfSerixReport>(); });
    actnCombinedReport = view(
        "actnCombinedReport", QStringLiteral("Serix Combined Report"), none, any,
        [has] { return has(GetService<IfSerixReportCombined>()); },
        [this] { ShowRecordViewCommand<IfSerixReportCombined>(); });
    actnViewClinicalAuditData =
        AddCommand("actnViewClinicalAuditData", QStringLiteral("Serix Audit Patient Data"),
                   key(Qt::CTRL | Qt::Key_A), any, loggedOnWith([has] {
                       // Either service is enough, because actnViewClinicalAuditDataExecute uses
                       // the first for the patient of the active window and the second when a
                       // patient has still to be chosen.
                       return has(GetService<Ifanonymouspatientdetails>()) ||
                              has(GetService<Ifchoosepatientanonymousdetails>());
                   }),
                   [this] { actnViewClinicalAuditDataExecute(); });
    actnPatientSentryReport = AddCommand(
        "actnPatientSentryReport", QStringLiteral("Serix A&udit Patient Report"), key(Qt::CTRL | Qt::Key_F),
        any, loggedOnWith([has] { return has(GetService<IfSentryReportPatient>()); }),
        [this] { actnPatientSentryReportExecute(); });
    actnUserSentryReport = AddCommand("actnUserSentryReport", QStringLiteral("Serix Audi&t Center Report"),
                                      key(Qt::CTRL | Qt::ALT | Qt::Key_F), any,
                                      loggedOnWith([has] { return has(GetService<IfSentryReportUser>()); }),
                                      [this] { actnUserSentryReportExecute(); });
    actnDailyPef = view(
        "actnDailyPef", QStringLiteral("&Daily Graph"), none, advanced,
        [has] { return has(GetService<IMaxMinMeanGraph>()); },
        [this] { ShowRecordViewCommand<IMaxMinMeanGraph>(); });
    // No slot is involved: actnInterpretationInfoExecute makes the window itself. The slot test is
    // therefore one that always passes, and the current record alone decides.
    actnInterpretationInfo = view(
        "actnInterpretationInfo", QStringLiteral("&Interpretation Information"), none, advanced,
        [] { return true; }, [this] { actnInterpretationInfoExecute(); });
    actnSerialPlot = view(
        "actnSerialPlot", QStringLiteral("S&erial Plot"), none, any,
        [has] { return has(GetService<IfSerialPlot>()); }, [this] { ShowRecordViewCommand<IfSerialPlot>(); });
    actnViewComments = view(
        "actnViewComments", QStringLiteral("Ex&clusions / Comments"), none, research,
        [has] { return has(GetService<IfViewComments>()); },
        [this] { ShowRecordViewCommand<IfViewComments>(); });
    actnViewOpinions = view(
        "actnViewOpinions", QStringLiteral("&Opinions"), none, research,
        [has] { return has(GetService<IfViewOpinions>()); },
        [this] { ShowRecordViewCommand<IfViewOpinions>(); });
    actnAverageWorkplace = view(
        "actnAverageWorkplace", QStringLiteral("Dai&ly Workplace Graph"), none, research,
        [has] { return has(GetService<IFAverageWorkplace>()); },
        [this] { ShowRecordViewCommand<IFAverageWorkplace>(); }, several);
    // The command is connected by hand because its slot needs the new checked state, which a
    // handler given to AddCommand does not receive. Qt has already toggled the check mark when
    // triggered arrives, so the argument is the mode wanted. UpdateActions later sets the mark
    // from FFullScreen again, which corrects it when the mode was changed in another way.
    actnMaxSpace = AddCommand("actnMaxSpace", QStringLiteral("&Full Screen"), none, research, {}, {});
    actnMaxSpace->setCheckable(true);
    connect(actnMaxSpace, &QAction::triggered, this, [this](bool checked) {
        BeforeCommand(actnMaxSpace);
        SetFullScreenMode(checked);
    });
    // Stepping needs at least two records, the same limit that StepRecord tests. Ctrl+Q and Ctrl+W
    // belong to the previous and next record here, so they are not free for quitting or closing.
    actnPreviousRecord = AddCommand("actnPreviousRecord", QStringLiteral("Previo&us Patient"),
                                    key(Qt::CTRL | Qt::Key_Q), any, several, [this] { StepRecord(-1); });
    actnNextRecord = AddCommand("actnNextRecord", QStringLiteral("Ne&xt Patient"), key(Qt::CTRL | Qt::Key_W),
                                any, several, [this] { StepRecord(1); });
    actnChoosepatient = AddCommand(
        "actnChoosepatient", QStringLiteral("Choose Patient"), none, any,
        [several, has] { return several() && has(GetService<Ifrecordlist>()); },
        [this] { ChooseRecordExecute(); });

    // Tools
    actnBackupPersonalDetails =
        AddCommand("actnBackupPersonalDetails", QStringLiteral("Bac&kup Patient Details"), none, any,
                   loggedOnWith([has] { return has(GetService<Ifencryptdetails>()); }),
                   [this] { actnBackupPersonalDetailsExecute(); });
    actnRestorePersonalDetailsFile =
        AddCommand("actnRestorePersonalDetailsFile", QStringLiteral("Rest&ore Patient Details"), none, any,
                   loggedOnWith([has] { return has(GetService<Ifrestorepersonaldetails>()); }),
                   modal([] { return GetService<Ifrestorepersonaldetails>(); }));
    actnSaveLocalBackups =
        AddCommand("actnSaveLocalBackups", QStringLiteral("Sa&ve local backups"), none, any,
                   loggedOnWith([has] { return has(GetService<Ifsavelocalbackups>()); }),
                   modal([] { return GetService<Ifsavelocalbackups>(); }));
    actnSetEvents = AddCommand(
        "actnSetEvents", QStringLiteral("&Add standard event times"), none, any,
        [editable] { return editable() && TPatients::CanAskEventOptions(); },
        [this] { actnSetEventsExecute(); });
    actnManyRecordEntry = AddCommand(
        "actnManyRecordEntry", QStringLiteral("Many Pati&ent Header Data Entry"), none, research,
        [several, has] { return several() && has(GetService<IfAllPatientHeaderDataEntry>()); },
        [this] {
            if (IfAllPatientHeaderDataEntry* entry = GetService<IfAllPatientHeaderDataEntry>())
                entry->Execute(this);
        });
    actnInterpretAll = AddCommand(
        "actnInterpretAll", QStringLiteral("Inte&rpret All Files"), none, research,
        [current, has] { return current() && has(GetService<IfInterpretationMode>()); },
        [this] { actnInterpretAllExecute(); });
    actnAnonymise = AddCommand("actnAnonymise", QStringLiteral("A&nonymise All Patients"), none, research,
                               editable, [this] { actnAnonymiseExecute(); });
    actnListDemographics =
        AddCommand("actnListDemographics", QStringLiteral("E&xport All Open Patients to CSV (for Excel)"),
                   none, research, current, [this] { ExportDemographics(); });
    actnImportSuppInfo = AddCommand(
        "actnImportSuppInfo", QStringLiteral("Import &Supplemental Information from CSV"), none, research,
        [has] { return has(GetService<IfImportSuppInfo>()); },
        [this] {
            if (IfImportSuppInfo* import = GetService<IfImportSuppInfo>())
                import->Execute(this);
        });
    actnTidyStartEnd =
        AddCommand("actnTidyStartEnd", QStringLiteral("Ti&dy Events at Start / End for All Files"), none,
                   research, editable, [this] { actnTidyStartEndExecute(); });
    actnListBlowDataSequential2 = AddCommand(
        "actnListBlowDataSequential2", QStringLiteral("Export This Patient Blo&w Data - One line per blow"),
        none, research, current, [this] { ExportAllRecords(BlowExportWriter()); });
    actnListBlowDataSequential = AddCommand(
        "actnListBlowDataSequential", QStringLiteral("Export This Patient &Blow Data - One line per reading"),
        none, research, current, [this] { ExportAllRecords(ReadingExportWriter()); });
    actnListBlowDataTabulated =
        AddCommand("actnListBlowDataTabulated", QStringLiteral("Export A&ll Open Patients Blow Data Summary"),
                   none, research, current, [this] { ExportAllRecords(SummaryExportWriter()); });
    actn5370v2 = AddCommand(
        "actn5370v2", QStringLiteral("Create Corvane 5370 v&2 Database"), none, research,
        [current] { return current() && TPatients::CanExportCorvane(2); }, [this] { actn5370v2Execute(); });
    actnRunTestScript =
        AddCommand("actnRunTestScript", QStringLiteral("Run &Test Script"),
                   key(Qt::CTRL | Qt::ALT | Qt::Key_T), research, {}, [this] { actnRunTestScriptExecute(); });
    // Shared by the two spreadsheet exports below. A reported Excel version of 0 turns both of
    // them off, whatever records are open.
    auto spreadsheet = [current] { return current() && ProgramOptions().GetExcelVersion() != 0; };
    actnPrePostShift = AddCommand("actnPrePostShift", QStringLiteral("&Pre Post Shift Readings"), none,
                                  research, spreadsheet, [this] { ExportPrePostShift(); });
    actnTorqwell = AddCommand("actnTorqwell", QStringLiteral("Torqwell Spreadsheet"), none, research,
                              spreadsheet, [this] { ExportTorqwellSpreadsheet(); });
    actnTansyResearch =
        AddCommand("actnTansyResearch", QStringLiteral("C&ustom Research"), none, research, {}, [] {});
    actnTestOpenAndSaveAnonymousDetails = AddCommand(
        "actnTestOpenAndSaveAnonymousDetails", QStringLiteral("Test Open And Save Anon&ymous Details"), none,
        research, loggedOnWith([has] { return has(GetService<Iftestgetandsetanonymousdata>()); }), [] {
            if (Iftestgetandsetanonymousdata* test = GetService<Iftestgetandsetanonymousdata>())
                if (QWidget* window = test->Create())
                    window->show();
        });
    actnTestOpenAndSaveInternetRecords = AddCommand(
        "actnTestOpenAndSaveInternetRecords", QStringLiteral("Test Open And Save Serix Server Re&cords"),
        none, research, loggedOnWith([has] { return has(GetService<Iftestopenandsavemessages>()); }), [] {
            if (Iftestopenandsavemessages* test = GetService<Iftestopenandsavemessages>())
                if (QWidget* window = test->Create())
                    window->show();
        });
    actnLoadTestInternetDatabase =
        AddCommand("actnLoadTestInternetDatabase", QStringLiteral("Load Test Serix Server"), none, research,
                   loggedOnWith([has] { return has(GetService<Iftestloadtest>()); }),
                   modal([] { return GetService<Iftestloadtest>(); }));
    // Here loggedOn is passed as the visibility rule, so the command disappears while the user is
    // logged off instead of turning grey. Both services have to be there, because the handler gets
    // a folder from the first and hands it to the second.
    actnSaveSerix2BetaFiles = AddCommand(
        "actnSaveSerix2BetaFiles", QStringLiteral("Save old Serix 2 Beta &Files"), none, any,
        [has] { return has(GetService<Ifsaveserix2filessetup>()) && has(GetService<Ifsaveserix2files>()); },
        [this] { actnSaveSerix2BetaFilesExecute(); }, loggedOn);
    actnExportPatientDetails = AddCommand(
        "actnExportPatientDetails", QStringLiteral("Export Pat&ient Details"), none, any,
        [has] { return has(GetService<Ifexportpatientdetails>()); },
        [this] {
            if (PatientDetailsCheck(true, false))
                ShowModalSlot(GetService<Ifexportpatientdetails>());
        });
    actnExportPatientDetailsOpenRecords = AddCommand(
        "actnExportPatientDetailsOpenRecords", QStringLiteral("Export Patient Details for all Open Records"),
        none, any,
        [current, has] { return current() && has(GetService<IfExportPatientDetailsOpenRecords>()); },
        modal([] { return GetService<IfExportPatientDetailsOpenRecords>(); }));
    actnImportPatientDetails = AddCommand(
        "actnImportPatientDetails", QStringLiteral("I&mport Patient Details"), none, any,
        [has] { return has(GetService<Ifimportpatientdetails>()); },
        [this] {
            if (PatientDetailsCheck(true, false))
                ShowModalSlot(GetService<Ifimportpatientdetails>());
        });
    actnRemovePatientsAndRecords = AddCommand(
        "actnRemovePatientsAndRecords", QStringLiteral("Delete Patients / Records"), none, any,
        [has] { return has(GetService<Ifdeleteinternetpatientsandrecords>()); },
        [this] {
            TProcessMessageInPopup processor;
            if (PersonalDetailsFileExists(PersonalDetailsFileName(), processor))
                ShowModalSlot(GetService<Ifdeleteinternetpatientsandrecords>());
        });
    // The thread is given the container itself and not a copy of the record, so the container has
    // to outlive it. RunCloseQuery refuses to go on while a database thread is alive for that
    // reason.
    actnAddToDatabase =
        AddCommand("actnAddToDatabase", QStringLiteral("Add to &Database"), none, research, current, [this] {
            if (FCurrentRecord)
                TDatabaseThread::Start<TAddDatabaseThread>(FCurrentRecord, this);
        });
    actnUpdateInDatabase = AddCommand(
        "actnUpdateInDatabase", QStringLiteral("Update in &Database"), none, research, current, [this] {
            if (FCurrentRecord)
                TDatabaseThread::Start<TUpdateDatabaseThread>(FCurrentRecord, this);
        });
    actnSerixServerConnectionChecker = AddCommand(
        "actnSerixServerConnectionChecker", QStringLiteral("Connection Checker"), none, any,
        [has] { return has(GetService<IfSerixServerConnectionChecker>()); },
        modal([] { return GetService<IfSerixServerConnectionChecker>(); }));
    actnQueryServerAlive = AddCommand(
        "actnQueryServerAlive", QStringLiteral("C&heck Serix Server is Online"), none, research,
        [has] { return has(GetService<ISerixServerCalls>()); }, [this] { actnQueryServerAliveExecute(); });
    actnShutdownSerixServer = AddCommand(
        "actnShutdownSerixServer", QStringLiteral("Shutdown Serix Server"), none, research, {}, [] {},
        [] { return false; });

    // Window
    actnCascade = AddCommand("actnCascade", QStringLiteral("&Cascade"), none, any, childActive,
                             [this] { GetMdiArea()->cascadeSubWindows(); });
    // The caption and the argument name different things. Tile Vertical makes upright strips,
    // which lie next to each other along the horizontal axis, so it passes Qt::Horizontal. Tile
    // Horizontal is the other way round.
    actnTileVertical = AddCommand("actnTileVertical", QStringLiteral("Tile &Vertical"), none, any,
                                  childrenSeveral, [this] { TileChildren(Qt::Horizontal); });
    actnTileHorizontal = AddCommand("actnTileHorizontal", QStringLiteral("Tile &Horizontal"), none, any,
                                    childrenSeveral, [this] { TileChildren(Qt::Vertical); });
    actnMinimiseAll = AddCommand("actnMinimiseAll", QStringLiteral("Minimise A&ll"), none, any, childExists,
                                 [this] { MinimiseAllChildren(); });
    actnArrangeIcons = AddCommand("actnArrangeIcons", QStringLiteral("&Arrange Icons"), none, any,
                                  childExists, [this] { ArrangeIcons(); });
    actnPrevious = AddCommand("actnPrevious", QStringLiteral("&Previous"), key(Qt::CTRL | Qt::Key_U), any,
                              childrenSeveral, [this] { PreviousWindow(); });
    actnNext = AddCommand("actnNext", QStringLiteral("&Next"), key(Qt::CTRL | Qt::Key_I), any,
                          childrenSeveral, [this] { NextWindow(); });
    actnMinimise = AddCommand("actnMinimise", QStringLiteral("&Minimise"), none, any, childActive,
                              [this] { SetActiveChildState(Qt::WindowMinimized); });
    actnRestore = AddCommand("actnRestore", QStringLiteral("&Restore"), none, any, childActive,
                             [this] { SetActiveChildState(Qt::WindowNoState); });
    actnMaximise = AddCommand("actnMaximise", QStringLiteral("Maximi&se"), none, any, childActive,
                              [this] { SetActiveChildState(Qt::WindowMaximized); });
    actnCloseWindow = AddCommand("actnCloseWindow", QStringLiteral("Cl&ose"), none, any, childActive, [this] {
        if (QMdiSubWindow* window = GetMdiArea()->activeSubWindow())
            window->close();
    });
    actnMinimiseApp = AddCommand("actnMinimiseApp", QStringLiteral("M&inimise Application"),
                                 key(Qt::CTRL | Qt::Key_F9), any, {}, [this] { showMinimized(); });
    actnMaximiseApp = AddCommand("actnMaximiseApp", QStringLiteral("Ma&ximise Application"),
                                 key(Qt::CTRL | Qt::Key_F10), any, {}, [this] { showMaximized(); });
    actnMaximiseAllScreens =
        AddCommand("actnMaximiseAllScreens", QStringLiteral("Maximis&e across all screens"), none, any, {},
                   [this] { MaximiseAcrossAllScreens(); });

    // Help
    actnHelp = AddCommand("actnHelp", QStringLiteral("&Contents"), key(Qt::Key_F1), any, {},
                          [this] { ShowContextHelp(); });
    actnHelpAbout =
        AddCommand("actnHelpAbout", QStringLiteral("&About"), none, any, {}, [] { ShowAboutBox(); });
    actnWebsiteHome =
        AddCommand("actnWebsiteHome", QStringLiteral("Serix Website - &Home"), none, any, {},
                   [] { OpenWebUrl(ProgramOptions().GetHelpSiteAddress() + QLatin1Char('/')); });
    actnWebsiteSerix = AddCommand(
        "actnWebsiteSerix", QStringLiteral("Serix Website - &Serix program section"), none, any, {},
        [] { OpenWebUrl(ProgramOptions().GetHelpSiteAddress() + QStringLiteral("/serix.aspx")); });
    actnWebsiteOA = AddCommand(
        "actnWebsiteOA", QStringLiteral("Serix Website - Occupational asthma section"), none, any, {},
        [] { OpenWebUrl(ProgramOptions().GetHelpSiteAddress() + QStringLiteral("/specialists.aspx")); });

    // In no menu.
    Action1 = AddCommand("actnuiepr", QStringLiteral("actnuiepr"), key(Qt::CTRL | Qt::ALT | Qt::Key_E), any,
                         {}, [] { EPRSwitch() = !EPRSwitch(); });
    actnCreateExceptionToTestEurekaLog =
        AddCommand("actnCreateExceptionToTestEurekaLog", QStringLiteral("actnCreateExceptionToTestEurekaLog"),
                   key(Qt::CTRL | Qt::ALT | Qt::Key_L), any, {}, [] {
                       throw Exception(QStringLiteral(
                           "This is a test exception to make sure that EurekaLog is working properly"));
                   });

    // Images of the tool-bar commands.
    const std::pair<QAction*, TGlyph> images[] = {
        {actnNewInternetRecord, TGlyph::NewRecord},
        {actnopeninternet, TGlyph::Open},
        {actnSave, TGlyph::Save},
        {EditCut1, TGlyph::Cut},
        {EditCopy1, TGlyph::Copy},
        {EditPaste1, TGlyph::Paste},
        {actnHeaderData, TGlyph::Demographics},
        {actnNewDataSheet, TGlyph::DataSheet},
        {actnReport, TGlyph::Report},
        {actnChooseInterpretation, TGlyph::Interpretation},
        {actnViewClinicalAuditData, TGlyph::AuditData},
        {actnPatientSentryReport, TGlyph::AuditPatient},
        {actnUserSentryReport, TGlyph::AuditCenter},
        {actnPrintPreview, TGlyph::Preview},
        {actnPrint, TGlyph::Print},
        {actnHelp, TGlyph::Help},
        {actnPreviousRecord, TGlyph::Previous},
        {actnNextRecord, TGlyph::Next},
    };
    // Commands missing from the table have no icon. A command added to the tool bar without an
    // entry here would be shown there by its text.
    for (const auto& [action, glyph] : images)
        action->setIcon(GlyphIcon(glyph));
    // Set explicitly, these icons appear in the Edit menu even where the application as a whole
    // hides icons in menus.
    for (QAction* action : {EditCut1, EditCopy1, EditPaste1})
        action->setIconVisibleInMenu(true);
}

void TMainForm::BuildMenus()
{
    mbMain = menuBar();
    mbMain->setObjectName(QStringLiteral("mbMain"));
    // A null pointer in the list stands for a separator. For that reason the action members have
    // to be set by BuildActions before this method runs.
    auto fill = [](QMenu* menu, std::initializer_list<QAction*> actions) {
        for (QAction* action : actions)
            if (action)
                menu->addAction(action);
            else
                menu->addSeparator();
    };
    mnuFile = mbMain->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuFile->addAction(actnNewInternetRecord);
    // The submenu is added by hand between the first command and the rest, because fill takes
    // actions alone and Reopen has to follow New Record directly.
    mnuReopen = mnuFile->addMenu(QStringLiteral("&Reopen"));
    mnuReopen->setObjectName(QStringLiteral("mnuReopen"));
    fill(mnuFile, {actnopeninternet,
                   actnClose,
                   actnCloseAll,
                   actnSave,
                   actnSaveAll,
                   actnSaveToInternet,
                   actnsavealltointernet,
                   actnSaveToDifferentInternetPatient,
                   nullptr,
                   actnOpenEPR,
                   actnNewEPRRecord,
                   actnSaveAsNewEPRRecord,
                   actnAddHistoricalRecordToEPR,
                   nullptr,
                   actninternetlogin,
                   nullptr,
                   actnPrintSetup,
                   actnPrintPreview,
                   actnPrint,
                   nullptr,
                   actnExit});
    mnuEdit = mbMain->addMenu(QStringLiteral("&Edit"));
    mnuEdit->setObjectName(QStringLiteral("mnuEdit"));
    fill(mnuEdit, {EditCut1, EditCopy1, EditPaste1, EditDelete1, nullptr, actnChooseInterpretation,
                   actnAddComment, actnAddOpinion, actnSupplementalInfo, actnOptions});
    mnuView = mbMain->addMenu(QStringLiteral("&View"));
    mnuView->setObjectName(QStringLiteral("mnuView"));
    fill(mnuView, {actnHeaderData, actnNewDataSheet, actnReport, actnCombinedReport, nullptr,
                   actnViewClinicalAuditData, actnPatientSentryReport, actnUserSentryReport, nullptr,
                   actnDailyPef, actnInterpretationInfo, actnSerialPlot, actnViewComments, actnViewOpinions,
                   actnAverageWorkplace, actnMaxSpace});
    mnuTools = mbMain->addMenu(QStringLiteral("&Tools"));
    mnuTools->setObjectName(QStringLiteral("mnuTools"));
    fill(mnuTools, {actnBackupPersonalDetails,
                    actnRestorePersonalDetailsFile,
                    actnSaveLocalBackups,
                    actnSetEvents,
                    actnManyRecordEntry,
                    actnInterpretAll,
                    actnAnonymise,
                    actnListDemographics,
                    actnImportSuppInfo,
                    actnTidyStartEnd,
                    actnListBlowDataSequential2,
                    actnListBlowDataSequential,
                    actnListBlowDataTabulated,
                    actn5370v2,
                    actnRunTestScript,
                    actnPrePostShift,
                    actnTorqwell,
                    actnTansyResearch,
                    actnTestOpenAndSaveAnonymousDetails,
                    actnTestOpenAndSaveInternetRecords,
                    actnLoadTestInternetDatabase,
                    actnSaveSerix2BetaFiles,
                    actnExportPatientDetails,
                    actnExportPatientDetailsOpenRecords,
                    actnImportPatientDetails,
                    actnRemovePatientsAndRecords,
                    actnAddToDatabase,
                    actnUpdateInDatabase,
                    actnSerixServerConnectionChecker,
                    actnQueryServerAlive,
                    actnShutdownSerixServer});
    mnuWindow = mbMain->addMenu(QStringLiteral("&Window"));
    mnuWindow->setObjectName(QStringLiteral("mnuWindow"));
    fill(mnuWindow,
         {actnCascade, actnTileVertical, actnTileHorizontal, actnMinimiseAll, nullptr, actnArrangeIcons,
          nullptr, actnPrevious, actnNext, actnMinimise, actnRestore, actnMaximise, actnCloseWindow, nullptr,
          actnMinimiseApp, actnMaximiseApp, actnMaximiseAllScreens});
    mnuHelp = mbMain->addMenu(QStringLiteral("&Help"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    fill(mnuHelp, {actnHelp, actnHelpAbout, nullptr, actnWebsiteHome, actnWebsiteSerix, actnWebsiteOA});
    // Updating just before a menu opens means that its entries reflect the present state and not
    // that of the last idle moment. The Window menu is left out because it has a handler of its
    // own below, which does the same first.
    for (QMenu* menu : {mnuFile, mnuEdit, mnuView, mnuTools, mnuHelp})
        connect(menu, &QMenu::aboutToShow, this, &TMainForm::UpdateActions);

    // The window menu ends with the list of child windows, the active one checked.
    connect(mnuWindow, &QMenu::aboutToShow, this, [this] {
        UpdateActions();
        // The window entries of the previous opening are recognised by their property and deleted;
        // otherwise the list would grow each time the menu opens. actions() returns a list of its
        // own, so deleting an action, which also takes it out of the menu, does not disturb the
        // loop. The fixed commands lack the property and stay.
        for (QAction* action : mnuWindow->actions())
            if (action->property("sxWindowEntry").toBool())
                delete action;
        const QList<QMdiSubWindow*> windows = GetChildWindowOrder();
        if (windows.isEmpty())
            return;
        QAction* separator = mnuWindow->addSeparator();
        separator->setProperty("sxWindowEntry", true);
        int number = 0;
        for (QMdiSubWindow* window : windows) {
            ++number;
            // The first nine windows get their digit as an access key, so a second window titled
            // "Serial Plot" reads "&2 Serial Plot". From the tenth on the title stands alone,
            // since one key press cannot name a number of two digits.
            QAction* entry = mnuWindow->addAction(
                (number < 10 ? QStringLiteral("&%1 ").arg(number) : QString()) + window->windowTitle());
            entry->setProperty("sxWindowEntry", true);
            entry->setCheckable(true);
            entry->setChecked(window == GetMdiArea()->currentSubWindow());
            // The window may be gone by the time its entry is chosen. The QPointer is null then
            // and the click does nothing, where a plain pointer would dangle.
            QPointer<QMdiSubWindow> target(window);
            connect(entry, &QAction::triggered, this, [this, target] {
                if (target)
                    GetMdiArea()->setActiveSubWindow(target);
            });
        }
    });
}

void TMainForm::BuildToolBar()
{
    // Null entries become separators, as in the menus. The cast is needed because a braced list in
    // a range-based for must have a single element type, and a bare nullptr would not match
    // QAction*.
    for (QAction* action : {actnNewInternetRecord,
                            actnopeninternet,
                            actnSave,
                            static_cast<QAction*>(nullptr),
                            EditCut1,
                            EditCopy1,
                            EditPaste1,
                            static_cast<QAction*>(nullptr),
                            actnHeaderData,
                            actnNewDataSheet,
                            actnReport,
                            actnChooseInterpretation,
                            static_cast<QAction*>(nullptr),
                            actnViewClinicalAuditData,
                            actnPatientSentryReport,
                            actnUserSentryReport,
                            static_cast<QAction*>(nullptr),
                            actnPrintPreview,
                            actnPrint,
                            static_cast<QAction*>(nullptr),
                            actnHelp,
                            static_cast<QAction*>(nullptr),
                            actnPreviousRecord,
                            actnNextRecord})
        if (action)
            tbMain->addAction(action);
        else
            tbMain->addSeparator();
}

// ---------------------------------------------------------------------------------------------------
// The idle update

void TMainForm::UpdateActions()
{
    // The order of the steps matters. This run also serves a queued request, so the timer is
    // stopped first. amMainUpdate comes before the rules of the commands, and the record panel
    // reads the enabled state that UpdateCommands has just set. HoldCommands comes last, since the
    // steps before it could otherwise enable again what it has disabled.
    FUpdateTimer->stop();
    amMainUpdate();
    UpdateCommands();
    pcurrentrecord->SetClickable(actnChoosepatient->isEnabled());
    pCurrentPatient->SetClickable(Services().Has<Ifchooseinternetpatient>());
    actnMaxSpace->setChecked(FFullScreen);

    // Entries whose action is gone are dropped, and the rest run from a copy, so an update may add
    // further entries without invalidating the loop. The action is tested again before each call,
    // because an earlier update may have deleted it.
    std::erase_if(FActionUpdates, [](const auto& entry) { return !entry.first; });
    const auto updates = FActionUpdates;
    for (const auto& [action, update] : updates)
        if (action && update)
            update();
    if (FRecordsHeld > 0)
        HoldCommands();
}

void TMainForm::UpdateCommands()
{
    // A command is shown when the user level reaches its own and its visibility rule agrees; an
    // empty rule counts as yes, both here and for enabling. Enabling rules are asked for hidden
    // commands too, so a rule has to cope with being called at each update. The loop walks
    // FCommands itself, so no rule may add a command.
    for (const TCommand& command : FCommands) {
        const bool visible = AtLeast(command.Level) && (!command.Visible || command.Visible());
        command.Action->setVisible(visible);
        if (command.Action == EditCut1 || command.Action == EditCopy1 || command.Action == EditPaste1 ||
            command.Action == EditDelete1)
            UpdateEditAction(command.Action);
        else
            command.Action->setEnabled(!command.Enabled || command.Enabled());
    }
}

void TMainForm::UpdateEditAction(QAction* action)
{
    // The active child is asked first. When it returns true, the state it has given the action is
    // kept and the focused editor is not looked at.
    if (TVornMDIChild* child = GetActiveChild(); child && child->UpdateAction(action))
        return;
    const TFocusedEdit edit(focusWidget());
    bool enabled = false;
    // Copy needs a selection and nothing more, so it also works in a read-only editor. Paste needs
    // a writable editor and text on the clipboard, whose mime data is tested for null first. Cut
    // and delete need a selection in a writable editor. With no editor in focus the action is
    // disabled.
    if (edit.Any()) {
        if (action == EditCopy1)
            enabled = edit.HasSelection();
        else if (action == EditPaste1)
            enabled = !edit.ReadOnly() && QGuiApplication::clipboard()->mimeData() &&
                      QGuiApplication::clipboard()->mimeData()->hasText();
        else
            enabled = edit.HasSelection() && !edit.ReadOnly();
    }
    action->setEnabled(enabled);
}

void TMainForm::ExecuteEditAction(QAction* action)
{
    // The same order as in UpdateEditAction: the active child first, then the focused editor. The
    // two methods have to agree on it, or a command could be enabled for one target and carried
    // out on another.
    if (TVornMDIChild* child = GetActiveChild(); child && child->ExecuteAction(action))
        return;
    const TFocusedEdit edit(focusWidget());
    // QLineEdit is treated apart because it has a del() of its own. QTextEdit and QPlainTextEdit
    // have none and share the lambda below.
    if (edit.Line) {
        if (action == EditCut1)
            edit.Line->cut();
        else if (action == EditCopy1)
            edit.Line->copy();
        else if (action == EditPaste1)
            edit.Line->paste();
        else if (!edit.Line->isReadOnly())
            edit.Line->del();
        return;
    }
    // textCursor() returns a copy of the cursor, but removing the selection through that copy
    // still changes the document, so the cursor need not be set back. The parameter is auto
    // because the two editor classes offer the same calls without a common base that declares
    // them.
    auto run = [action, this](auto* editor) {
        if (action == EditCut1)
            editor->cut();
        else if (action == EditCopy1)
            editor->copy();
        else if (action == EditPaste1)
            editor->paste();
        else if (!editor->isReadOnly())
            editor->textCursor().removeSelectedText();
    };
    if (edit.Text)
        run(edit.Text);
    else if (edit.Plain)
        run(edit.Plain);
}

// ---------------------------------------------------------------------------------------------------
// Records and saving

bool TMainForm::RecordSaveableHere(const TSpirometryRecordReadOnly& record) const
{
    // A record held in the EPR can be saved in EPR mode alone, while one that is not held there
    // can be saved in either mode. In both cases it must have changes and must not be read-only.
    // Save, Save All and, through Save All, the question before closing all rest on this test.
    return record.GetNeedsSaving() && !record.GetIsReadOnly() &&
           (!record.GetDemographic()->GetInEPRDatabase() || ProgramOptions().GetEPRMode());
}

bool TMainForm::PatientDetailsCheck(bool exists, bool createIfMissing)
{
    // Three steps, each of which can refuse. The check of the file is always made; exists also
    // demands that the file is there; createIfMissing leaves the last word to
    // ConfirmPersonalDetailsFile. So (false, false) runs the check alone, (true, false) suits
    // commands that read the file, and (false, true) those about to save many records.
    const QString fileName = PersonalDetailsFileName();
    TProcessMessageInPopup processor;
    if (!CheckPersonalDetailsFile(fileName, processor))
        return false;
    if (exists && !PersonalDetailsFileExists(fileName, processor))
        return false;
    return !createIfMissing || ConfirmPersonalDetailsFile(fileName);
}

void TMainForm::ShowModalSlot(ISerixServerModalWindow* window)
{
    // A null window is accepted and ignored, so callers can pass the result of GetService without
    // a test of their own.
    if (window)
        window->Execute(this);
}

bool TMainForm::SaveRecord(TSpirometryRecordContainer& record, bool newRecord)
{
    // For a record marked as held in the Internet database, the file of patient details is dealt
    // with before the save begins. A refusal returns false with nothing written. A new record
    // skips the confirmation here; other records need it.
    if (record.GetRecordReadOnly()->GetDemographic()->GetInInternetDatabase()) {
        if (!PatientDetailsCheck(false, false))
            return false;
        if (!newRecord && !ConfirmPersonalDetailsFile(PersonalDetailsFileName()))
            return false;
    }
    TProcessMessageInPopup processor;
    bool saved = false;
    BeginBusy();
    // The :: is needed: inside the class the method's own name hides the free function that does
    // the saving. Bracketed ends the busy state even when the save raises, so the window does not
    // stay busy.
    Bracketed([&] { saved = ::SaveRecord(record, processor, newRecord); }, [this] { EndBusy(); });
    if (saved)
        pHint->setText(QStringLiteral("Record saved successfully"));
    // Requested after a failed save as well, so that the commands follow whatever state the record
    // is left in.
    QueueUpdate();
    return saved;
}

void TMainForm::actnNewInternetRecordExecute()
{
    if (!PatientDetailsCheck(false, false))
        return;
    // The local pointer owns the record until the save has succeeded. If the save is refused or
    // fails, the record is destroyed on return and has never been among the open ones. It is
    // marked for the Internet database beforehand, because SaveRecord chooses its checks by that
    // mark.
    auto record = std::make_unique<TSpirometryRecordContainer>();
    TDemographic* header = record->GetRecord()->GetDemographic();
    header->SetMeterType(mtBrevo1);
    header->SetInInternetDatabase(true);
    if (!SaveRecord(*record, true))
        return;
    // The record opens at the start date chosen in the server's new-record dialog.
    const ISaveRecord* saving = GetService<ISaveRecord>();
    // Zero stands for no chosen date. That happens without the saving service as well as when it
    // reports none, and then the record's own first date is used. Both are read here because the
    // record is moved away in the last statement.
    const TDateTime chosen = saving ? saving->GetNewRecordStartDate() : 0;
    const TDateTime start = chosen > 0 ? chosen : record->GetFirstDate();
    AddNewRecord(std::move(record), start);
}

void TMainForm::actnopeninternetExecute()
{
    Ifopeninternet* open = GetService<Ifopeninternet>();
    if (!open || !PatientDetailsCheck(true, false))
        return;
    // The dialog fills the list with record ids. A result of zero or less ends the command before
    // the list is looked at.
    QList<qint32> chosen;
    if (open->Execute(this, chosen) <= 0)
        return;
    // The first open record whose id was chosen becomes current, in the order of the open records
    // and not of the choice. With ids 7 and 3 chosen and 3 open before 7, the record with id 3 is
    // shown. If none of the chosen ones is open, nothing is shown.
    for (int i = 0; i < GetRecordCount(); ++i) {
        TSpirometryRecordContainer* record = GetRecord(i);
        if (chosen.contains(record->GetRecordReadOnly()->GetDemographic()->GetInternetRecordID())) {
            SetCurrentRecord(record);
            ShowViewWindow<IfSerixReport>();
            return;
        }
    }
}

// The record is saved as a new EPR record and closed; a refusal of the EPR is shown and keeps it open.
void TMainForm::actnAddHistoricalRecordToEPRExecute()
{
    IdmEPR* module = GetService<IdmEPR>();
    // The container is kept in a local variable because the current record could change while the
    // module runs. The comparison before closing makes sure that the record closed is the one that
    // was added.
    TSpirometryRecordContainer* record = FCurrentRecord;
    if (!module || !record)
        return;
    bool added = false;
    BeginBusy();
    try {
        Bracketed([&] { added = module->AddRecord(*record); }, [this] { EndBusy(); });
    } catch (const Exception& e) {
        // By the time the message appears, the unwinding has already run EndBusy, so the box is
        // not shown while the window counts as busy. The return leaves the record open.
        MessageBoxWithAppTitle(e.Message(), MB_OK | MB_ICONERROR);
        return;
    }
    if (added && FCurrentRecord == record)
        if (TFileController* controller = FileController())
            controller->CloseRecord(record);
}

namespace
{
// The record bound to the request: its file is the request's, not yet written.
void TakeRequestFile(TSpirometryRecordContainer& record, const TEPRRequest& request)
{
    TSpirometryRecord* editable = record.GetRecord();
    const TSpirometryRecordReadOnly* view = record.GetRecordReadOnly();
    // The name and its changed mark are set between BeginUpdate and EndUpdate, so that they belong
    // to one update of the record. The two calls have to balance.
    view->BeginUpdate();
    RunThenClose(
        [&] {
            editable->SetFileName(request.FilePath);
            editable->SetFileNameChanged(true);
        },
        [view] { view->EndUpdate(); });
}

// The wizard binds the record to a request and the record takes the request's file; a refusal is shown.
template <class Wizard>
bool BindToRequest(Wizard& wizard, TSpirometryRecordContainer& record, TEPRRequest& request)
{
    // The record takes over the request's file name after the wizard has agreed and not before, so
    // a refusal or an error leaves the name as it was. It is a template because the two EPR
    // dialogs are separate interfaces that share the form of EditRecord. False means that the
    // caller must stop.
    try {
        if (!wizard.EditRecord(record, request))
            return false;
    } catch (const Exception& e) {
        MessageBoxWithAppTitle(e.Message(), MB_OK | MB_ICONERROR);
        return false;
    }
    TakeRequestFile(record, request);
    return true;
}
} // namespace

void TMainForm::actnNewEPRRecordExecute()
{
    IfNewEPRRecord* dialog = GetService<IfNewEPRRecord>();
    if (!dialog)
        return;
    // Owned here until AddNewRecord takes it over. When the dialog is refused, the return destroys
    // the record and nothing has been added to the open ones.
    auto record = std::make_unique<TSpirometryRecordContainer>();
    TEPRRequest request;
    if (!BindToRequest(*dialog, *record, request))
        return;
    // The id comes from the request, which BindToRequest has filled by now. It has to be set
    // before the next statement moves the record away.
    record->GetRecord()->GetDemographic()->SetEPRRecordID(request.RecordID);
    AddNewRecord(std::move(record), request.StartDate);
}

void TMainForm::actnSaveAsNewEPRRecordExecute()
{
    IfSaveAsNewEPRRecord* dialog = GetService<IfSaveAsNewEPRRecord>();
    TSpirometryRecordContainer* record = FCurrentRecord;
    if (!dialog || !record)
        return;
    TEPRRequest request;
    if (!BindToRequest(*dialog, *record, request))
        return;
    // Marked as held in the EPR, the record goes to the EPR's update.
    SaveRecord(*record, false);
}

void TMainForm::actnCloseExecute()
{
    TVornMDIChild* child = GetActiveChild();
    // A window that does not show a record is closed by itself, and the records stay as they are.
    // With a record window active, or no window at all, the command means the current record
    // instead.
    if (child && !qobject_cast<TfCurrentSerialSpirometryRecordMDI*>(child)) {
        // The surrounding MDI window is closed when there is one, so that its frame goes together
        // with the child.
        if (QMdiSubWindow* window = child->GetSubWindow())
            window->close();
        else
            child->close();
        return;
    }
    TFileController* controller = FileController();
    if (!controller || !FCurrentRecord)
        return;
    // The position has to be noted before CloseRecord, because closing changes which record is
    // current. The recent files are held in an update during the closing, and Bracketed ends that
    // update even if closing raises.
    RememberCurrentPosition();
    FRecentFiles->BeginUpdate();
    Bracketed([&] { controller->CloseRecord(FCurrentRecord); }, [this] { FRecentFiles->EndUpdate(); });
}

void TMainForm::actnCloseAllExecute()
{
    // A false answer stops here, before a window has been closed. After a true one the records are
    // already closed, and the loop below closes the windows that remain.
    if (!CloseQuery())
        return;
    for (TVornMDIChild* child : GetOpenChildren()) {
        if (QMdiSubWindow* window = child->GetSubWindow())
            window->close();
        else
            child->close();
    }
    QueueUpdate();
}

void TMainForm::actnSaveAllExecute()
{
    // With this service present it does the whole job and the loop further down is not reached,
    // not even after a refused check of the patient details.
    if (Ifsaveall* saveAll = GetService<Ifsaveall>()) {
        if (PatientDetailsCheck(false, true))
            saveAll->Execute(this);
        return;
    }
    // Without the server client each record that needs saving is saved where its flags say.
    std::vector<TSpirometryRecordContainer*> records;
    // The records to save are collected first, so that the saving does not run while the open
    // records are being walked by index. The result of each save is not looked at, so one failure
    // does not keep the others from being saved.
    for (int i = 0; i < GetRecordCount(); ++i)
        if (RecordSaveableHere(*GetRecord(i)->GetRecordReadOnly()))
            records.push_back(GetRecord(i));
    for (TSpirometryRecordContainer* record : records)
        SaveRecord(*record, false);
}

void TMainForm::actnSaveToInternetExecute()
{
    // The check comes before the mark, so a refusal leaves the record unmarked.
    if (!FCurrentRecord || IsReadOnly(FCurrentRecord) || !PatientDetailsCheck(false, false))
        return;
    // Set before the save, because SaveRecord looks at this mark to decide whether the file of
    // patient details must be confirmed.
    FCurrentRecord->GetRecord()->GetDemographic()->SetInInternetDatabase(true);
    SaveRecord(*FCurrentRecord, false);
}

void TMainForm::actnsavealltointernetExecute()
{
    // Asked before the loop, so that a refusal returns while no record has been marked yet.
    if (!PatientDetailsCheck(false, true))
        return;
    // A read-only record cannot be marked; it is left as it is.
    for (int i = 0; i < GetRecordCount(); ++i)
        if (!IsReadOnly(GetRecord(i)))
            GetRecord(i)->GetRecord()->GetDemographic()->SetInInternetDatabase(true);
    actnSaveAllExecute();
}

void TMainForm::actnSaveToDifferentInternetPatientExecute()
{
    // The rule is worked out again and the result tested, since the enabled state may be older
    // than the last change to the record and this method can also be called without going through
    // the action.
    UpdateActions();
    if (!actnSaveToDifferentInternetPatient->isEnabled() || !FCurrentRecord)
        return;
    IfSaveAsDifferentInternetPatient* dialog = GetService<IfSaveAsDifferentInternetPatient>();
    const qint32 patient = FCurrentRecord->GetRecordReadOnly()->GetDemographic()->GetInternetPatientID();
    // The service dialogs answer with 1 for OK, the value of QDialog::Accepted. Other answers, and
    // an empty slot, leave the method without saving.
    if (dialog && dialog->Execute(this, *FCurrentRecord->GetSaveable(), patient) == 1)
        SaveRecord(*FCurrentRecord, false);
}

// ---------------------------------------------------------------------------------------------------
// Edit

void TMainForm::actnChooseInterpretationExecute()
{
    TFileController* controller = FileController();
    IfInterpretationMode* dialog = GetService<IfInterpretationMode>();
    if (!controller || !controller->RequireLoadedRecords() || !dialog)
        return;
    // The dialog edits this copy. Neither a window nor a record is touched until the dialog has
    // been accepted.
    TInterpretationContainer scratch;
    if (auto* keeps =
            qobject_cast<TfCurrentSerialSpirometryRecordKeepsInterpretationMDI*>(GetActiveChild())) {
        if (!keeps->KeepsOwnInterpretation())
            return;
        keeps->GetOwnInterpretation(*scratch.GetInterpretation());
        // The dialog takes the settings to show and the copy to edit as two objects. This second
        // copy keeps the starting values while scratch is being changed. In the branch for the
        // current record below, the record's own settings play that part.
        TInterpretationContainer shown;
        shown.GetInterpretation()->Assign(*scratch.GetReadOnly());
        if (dialog->Execute(this, *shown.GetReadOnly(), scratch) == 1)
            keeps->SetOwnInterpretation(*scratch.GetReadOnly());
        return;
    }
    if (!FCurrentRecord)
        return;
    const TInterpretationReadOnly* current =
        FCurrentRecord->GetRecordReadOnly()->GetDemographic()->GetInterpretation();
    scratch.GetInterpretation()->Assign(*current);
    // Besides cancelling, an accepted dialog whose settings equal the present ones also ends here,
    // so a record is not updated for nothing.
    if (dialog->Execute(this, *current, scratch) != 1 || scratch.GetReadOnly()->SameAs(*current))
        return;
    const TSpirometryRecordReadOnly* record = FCurrentRecord->GetRecordReadOnly();
    TSpirometryRecord* editable = FCurrentRecord->GetRecord();
    record->BeginUpdate();
    Bracketed([&] { editable->GetDemographic()->SetInterpretation(*scratch.GetReadOnly()); },
              [record] { record->EndUpdate(); });
}

void TMainForm::AddComment()
{
    IfEnterCommentsForDateRange* dialog = GetService<IfEnterCommentsForDateRange>();
    if (!dialog)
        return;
    TCommentEntry entry;
    entry.Author = ProgramOptions().GetUserName();
    TVornDateRangeListContainer ranges;
    // The entry gets a list that belongs to the local container, so the container has to live
    // until the dialog has returned.
    entry.SuggestedRanges = ranges.GetEditable();
    TSpirometryRecordContainer* target = FCurrentRecord;
    // An active record window supplies both the suggested ranges and the record, which need not be
    // the current one. Otherwise the current record is used with a single suggestion that spans it
    // from its first to its last time, labelled "Whole Record (" followed by the range in words
    // and a closing bracket.
    if (auto* window = qobject_cast<TfCurrentSerialSpirometryRecordMDI*>(GetActiveChild())) {
        window->AddSuggestedDateRanges(*entry.SuggestedRanges);
        target = window->GetRecordContainer();
    } else if (target) {
        const TDateTime first = target->GetFirstDateTime();
        const TDateTime last = target->GetLastDateTime();
        entry.SuggestedRanges->AddDateRange(
            QStringLiteral("Whole Record (") +
                DateRangeToWords(first, last, true, false, QStringLiteral("mmmm"), QStringLiteral("yyyy")) +
                QLatin1Char(')'),
            first, last);
    }
    // Tested after the target is known, because the active window's record can be read-only while
    // the current one is not.
    if (!target || IsReadOnly(target))
        return;
    entry.Comment.clear();
    entry.Exclude = false;
    entry.Record = target;
    if (dialog->Execute(this, entry) != 1)
        return;
    target->GetRecord()->AddComment(entry.Author, entry.Comment, entry.Exclude, entry.Start, entry.End);
    // The name entered becomes the user name, so the next comment or opinion dialog starts with it
    // filled in.
    ProgramOptions().SetUserName(entry.Author);
}

void TMainForm::AddOpinion()
{
    IfEnterOpinion* dialog = GetService<IfEnterOpinion>();
    if (!dialog || !FCurrentRecord || IsReadOnly(FCurrentRecord))
        return;
    TOpinionEntry entry;
    entry.Caption = QStringLiteral("Add Opinion");
    entry.Label = QStringLiteral("Opinion:");
    entry.Author = ProgramOptions().GetUserName();
    entry.Score = 6;
    entry.Record = FCurrentRecord;
    // The entry goes both ways: it carries the starting values into the dialog and what was
    // entered back out. No opinion is added unless the answer is 1, and the score is then
    // converted to TExpertScore without a range check.
    const int answer = dialog->Execute(this, entry);
    if (answer == 1)
        FCurrentRecord->GetRecord()->AddOpinion(entry.Author, entry.Opinion, 0,
                                                static_cast<TExpertScore>(entry.Score));
    ProgramOptions().SetUserName(entry.Author);
}

void TMainForm::actnSupplementalInfoExecute()
{
    if (IfUserValues* dialog = GetService<IfUserValues>();
        dialog && FCurrentRecord && !IsReadOnly(FCurrentRecord))
        dialog->Execute(this, *FCurrentRecord->GetRecord());
}

void TMainForm::actnOptionsExecute()
{
    // The form is a cached one that may have been used before, so its targets are set before each
    // run. The answer is copied out first because the form must not be touched after
    // ReleaseCachedForm. The new options are applied after an accepted dialog alone, while the
    // commands are updated in either case.
    auto* dialog = TVornForm::GetCachedInstance<TfOptions>();
    dialog->SetTargets(&ProgramOptions(), &SerixOptions(), FRecentFiles.get());
    const int answer = dialog->exec();
    ReleaseCachedForm(dialog);
    if (answer == QDialog::Accepted)
        OptionsChanged();
    QueueUpdate();
}

// ---------------------------------------------------------------------------------------------------
// View

void TMainForm::actnHeaderDataExecute()
{
    TFileController* controller = FileController();
    if (!controller || !controller->RequireLoadedRecords() || !FCurrentRecord)
        return;
    IfHeaderDataEntry* dialog = GetService<IfHeaderDataEntry>();
    // Sharing follows an accepted dialog alone, so cancelling leaves the patient's other open
    // records as they are.
    if (dialog && dialog->EditRecord(this, *FCurrentRecord, ProgramOptions().GetUserName()) == 1)
        ShareHeaderDataWithSamePatient();
}

void TMainForm::ShareHeaderDataWithSamePatient()
{
    TFileController* controller = FileController();
    TPatientChangeNotifier* notifier = controller ? controller->GetPatientNotifier() : nullptr;
    if (!FCurrentRecord || !notifier)
        return;
    const TDemographicReadOnly* header = FCurrentRecord->GetRecordReadOnly()->GetDemographic();
    const qint32 patient = header->GetInternetPatientID();
    if (!header->GetInInternetDatabase() || patient == notifier->GetCurrentPatientID())
        return;
    // The details are read once from the current record, and their patient part is then written to
    // the other open records of the same patient. Records outside the Internet database and
    // read-only ones are passed over. If the current record belongs to patient 12 and three others
    // to 12, to 12 but read-only, and to 9, just the first of these is changed.
    TInternetPersonalDetails details;
    details.AssignFromRecord(*FCurrentRecord->GetRecordReadOnly());
    for (int i = 0; i < GetRecordCount(); ++i) {
        TSpirometryRecordContainer* record = GetRecord(i);
        const TDemographicReadOnly* other = record->GetRecordReadOnly()->GetDemographic();
        if (record != FCurrentRecord && other->GetInInternetDatabase() &&
            other->GetInternetPatientID() == patient && !IsReadOnly(record))
            details.ApplyPatientPart(*record->GetRecord());
    }
}

void TMainForm::actnInterpretationInfoExecute()
{
    TFileController* controller = FileController();
    if (!controller || !controller->RequireLoadedRecords())
        return;
    ShowOrCreate(TViewWindowKind::MarginalDecisions, [this]() -> TVornMDIChild* {
        auto* window = new TfMarginalInterpretationDecisions(this, FCurrentRecord);
        // ShowOrCreate finds a window by its kind. Without this mark the next run would not
        // recognise the window and would make another one.
        SetViewWindowKinds(*window, {TViewWindowKind::MarginalDecisions});
        return window;
    });
}

void TMainForm::actnViewClinicalAuditDataExecute()
{
    TFileController* controller = FileController();
    TPatientChangeNotifier* notifier = controller ? controller->GetPatientNotifier() : nullptr;
    // An id of -1 means that the active window has no patient.
    qint32 patient = GetActivePatientID();
    // With a patient from the active window and the patient client registered, the editor opens
    // for that patient directly. In the remaining cases the chooser opens, starting at the active
    // patient or, when there is none, at the notifier's current one.
    if (patient != -1 && FPatientClientRegistered) {
        if (Ifanonymouspatientdetails* editor = GetService<Ifanonymouspatientdetails>())
            editor->Execute(this, patient);
        return;
    }
    if (patient == -1 && notifier)
        patient = notifier->GetCurrentPatientID();
    if (!PatientDetailsCheck(false, false))
        return;
    if (Ifchoosepatientanonymousdetails* chooser = GetService<Ifchoosepatientanonymousdetails>())
        chooser->Execute(this, patient);
}

void TMainForm::actnPatientSentryReportExecute()
{
    TFileController* controller = FileController();
    TPatientChangeNotifier* notifier = controller ? controller->GetPatientNotifier() : nullptr;
    IfSentryReportPatient* reports = GetService<IfSentryReportPatient>();
    if (!reports)
        return;
    // The question is asked when the active window has no patient. The chooser starts at the
    // notifier's patient and writes the choice back into the variable; cancelling ends the
    // command. The choice is given to the notifier before the report window is shown or made
    // below, so that the patient is already set by then.
    if (GetActivePatientID() == -1) {
        Ifchooseinternetpatient* chooser = GetService<Ifchooseinternetpatient>();
        qint32 patient = notifier ? notifier->GetCurrentPatientID() : -1;
        if (!chooser || chooser->Execute(this, patient) != 1)
            return;
        if (notifier)
            notifier->SetPatient(patient);
    }
    ShowOrCreate(TViewWindowKind::InternetPatient,
                 [reports]() -> TVornMDIChild* { return qobject_cast<TVornMDIChild*>(reports->Create()); });
}

void TMainForm::actnUserSentryReportExecute()
{
    // This window is found by a property that the command sets on it, not by a window kind. The
    // first child carrying it is brought to the front, and a new one is made when none has it, so
    // repeated use does not pile up windows.
    for (TVornMDIChild* child : GetOpenChildren())
        if (child->property("sxSentryReportUser").toBool()) {
            if (QMdiSubWindow* window = child->GetSubWindow())
                GetMdiArea()->setActiveSubWindow(window);
            child->show();
            return;
        }
    // The cast gives null when the service returns nothing or something that is not an MDI child,
    // and then the command does nothing.
    if (IfSentryReportUser* reports = GetService<IfSentryReportUser>())
        if (auto* child = qobject_cast<TVornMDIChild*>(reports->Create())) {
            child->setProperty("sxSentryReportUser", true);
            child->show();
        }
}

void TMainForm::StepRecord(int step)
{
    const int count = GetRecordCount();
    if (count < 2)
        return;
    const int index = IndexOfCurrentRecord();
    // Adding the count keeps the sum from going negative, so the steps wrap round at both ends.
    // With four records, index 0 and step -1 give (0 - 1 + 4) % 4 = 3, and index 3 and step 1 give
    // 8 % 4 = 0. If no record is current the step starts from index 0.
    SelectRecord(((index < 0 ? 0 : index) + step + count) % count);
}

// ---------------------------------------------------------------------------------------------------
// Tools

void TMainForm::actnBackupPersonalDetailsExecute()
{
    try {
        if (!PatientDetailsCheck(true, false))
            return;
        TProcessMessageInPopup processor;
        std::unique_ptr<TXmlDocument> document =
            OpenPersonalDetailsFile(PersonalDetailsFileName(), processor);
        if (!document)
            return;
        Ifencryptdetails* dialog = GetService<Ifencryptdetails>();
        if (!dialog)
            return;
        QString description;
        QString passPhrase;
        // A missing log-on service and a service without a log-on are treated alike: the dialog
        // then gets an empty user id.
        const std::optional<TSerixLoginInfo> login =
            GetService<ICurrentLoginInfo>() ? GetService<ICurrentLoginInfo>()->Get() : std::nullopt;
        if (dialog->Execute(this, login ? login->UserID : QString(), description, passPhrase) != 1)
            return;
        // The lambda holds references to the description, the pass phrase and the document, all of
        // them local here. The call therefore has to be finished with them before this method
        // returns.
        const TSerixServerCallOutcome outcome = RunSerixServerCall(
            std::make_shared<TProcessMessageInPopup>(),
            [&](ISerixServerCalls& calls) {
                return calls.CallBackupPersonalDetails(description, passPhrase, *document);
            },
            this);
        if (outcome.Succeeded && !outcome.MessageForUser.isEmpty())
            ShowMessage(outcome.MessageForUser);
    } catch (const std::exception& error) {
        ShowMessageAndUrl(QStringLiteral("Could not backup patient details"),
                          QStringLiteral("Unexpected error: ") + QString::fromUtf8(error.what()),
                          HelpPageLink(4473), false);
    }
}

void TMainForm::actnQueryServerAliveExecute()
{
    // This call names its service and format explicitly, where the backup above leaves both to the
    // defaults of RunSerixServerCall.
    const TSerixServerCallOutcome outcome = RunSerixServerCall(
        std::make_shared<TProcessMessageInPopup>(),
        [](ISerixServerCalls& calls) { return calls.CallCheckServerOnline(); }, this,
        TSerixServerService::Authentication, TSerixServerFormat::SOAP);
    if (outcome.Succeeded)
        ShowMessage(outcome.MessageForUser);
}

void TMainForm::actnSaveSerix2BetaFilesExecute()
{
    Ifsaveserix2filessetup* setup = GetService<Ifsaveserix2filessetup>();
    Ifsaveserix2files* upload = GetService<Ifsaveserix2files>();
    if (!setup || !upload || !PatientDetailsCheck(false, false))
        return;
    QString folder;
    // The file of patient details is confirmed after a folder has been chosen, so cancelling the
    // first dialog does not lead to a further question.
    if (setup->Execute(this, folder) == 1 && ConfirmPersonalDetailsFile(PersonalDetailsFileName()))
        upload->Execute(this, folder);
}

void TMainForm::actnSetEventsExecute()
{
    TFileController* controller = FileController();
    if (!controller || !controller->RequireLoadedRecords() || !FCurrentRecord)
        return;
    // Below the research level the events go to the current record without a question. From that
    // level on the user picks the records in the chooser.
    if (!AtLeast(uimResearch)) {
        controller->DoOnRecord(FCurrentRecord, Patients().StandardEventsCallbacks());
        return;
    }
    RunOverChosenRecords(*controller, QStringLiteral("Please select files to add events to"),
                         QStringLiteral("Add events to these files"),
                         QStringLiteral("Don't add events to these files"),
                         Patients().StandardEventsCallbacks());
}

void TMainForm::actn5370v2Execute()
{
    TFileController* controller = FileController();
    if (!controller)
        return;
    // Set ahead of taking the export callbacks below, so that the run started with them exports
    // version 2.
    Patients().GetExportInfo().Version = 2;
    RunOverChosenRecords(*controller, QStringLiteral("Please select files to convert to Corvane v2 format"),
                         QStringLiteral("Convert these files"), QStringLiteral("Don't convert these files"),
                         Patients().ExportCallbacks());
}

void TMainForm::actnInterpretAllExecute()
{
    TFileController* controller = FileController();
    IfInterpretationMode* dialog = GetService<IfInterpretationMode>();
    if (!controller || !dialog)
        return;
    TInterpretationContainer scratch;
    TWorkExposureList* exposures = scratch.GetInterpretation()->GetWorkExposures();
    // Collects the work exposures of the open records into one list for the dialog, each name
    // once. The first record with a name decides whether it is included and in what colour. If one
    // record has Work and Home and the next Work and Office, Office is all the second one adds.
    for (int i = 0; i < GetRecordCount(); ++i) {
        const TWorkExposureListReadOnly* own =
            GetRecord(i)->GetRecordReadOnly()->GetDemographic()->GetInterpretation()->GetWorkExposures();
        for (int j = 0; j < own->GetCount(); ++j) {
            const TWorkExposureReadOnly* exposure = own->GetItem(j);
            if (exposures->IndexOfName(exposure->GetName()) < 0)
                exposures->AddWorkExposure(exposure->GetName(), exposure->GetIncluded(),
                                           exposure->GetColour());
        }
    }
    // Holds the starting values for the dialog to show, while the user's changes go into scratch.
    TInterpretationContainer shown;
    shown.GetInterpretation()->Assign(*scratch.GetReadOnly());
    if (dialog->Execute(this, *shown.GetReadOnly(), scratch) != 1)
        return;
    bool skipped = false;
    // The controller stays in an update for the whole loop, and Bracketed ends it even if a record
    // raises half-way. Otherwise the controller would be left inside an update that is never
    // closed.
    controller->BeginUpdate();
    Bracketed(
        [&] {
            // Each writable record gets the same complete settings, replacing those it had, and
            // not just the exposures merged above. Read-only records are passed over and mentioned
            // in the closing message.
            for (int i = 0; i < GetRecordCount(); ++i) {
                TSpirometryRecordContainer* record = GetRecord(i);
                if (IsReadOnly(record))
                    skipped = true;
                else
                    record->GetRecord()->GetDemographic()->SetInterpretation(*scratch.GetReadOnly());
            }
        },
        [controller] { controller->EndUpdate(); });
    ShowMessage(QStringLiteral("Interpretation set for all open files.") +
                (skipped ? QStringLiteral(" Read-only records were left unchanged.") : QString()));
}

void TMainForm::actnAnonymiseExecute()
{
    TFileController* controller = FileController();
    if (!controller)
        return;
    // One run, so that every patient gets an alias of their own: the records not in use, then those in use.
    TSpirometryRecordReadOnlyObjectListContainer records;
    bool skipped = false;
    // The casts bring the two lists to one pointer type, which a braced list in a range-based for
    // needs. The order of the braces is the order in which the records are collected.
    for (QListWidget* list :
         {static_cast<QListWidget*>(controller->SrcList), static_cast<QListWidget*>(controller->DstList)})
        for (int i = 0; i < list->count(); ++i) {
            // An entry may have no record behind it; such an entry is skipped and does not count
            // as read-only.
            TSpirometryRecordContainer* record = RecordOfEntry(*list, i);
            if (!record)
                continue;
            if (IsReadOnly(record))
                skipped = true;
            else
                records.GetEditable()->Add(record->GetRecordReadOnly());
        }
    Patients().Anonymise(*records.GetReadOnly());
    if (skipped)
        ShowMessage(QStringLiteral("Read-only records were left unchanged."));
}

void TMainForm::actnTidyStartEndExecute()
{
    // Read-only records are passed over, since their editable side must not be asked for.
    for (int i = 0; i < GetRecordCount(); ++i)
        if (!IsReadOnly(GetRecord(i)))
            GetRecord(i)->GetRecord()->AddMissingEndEvents();
}

void TMainForm::actnRunTestScriptExecute()
{
    if (odTestScript->exec() != QDialog::Accepted || odTestScript->selectedFiles().isEmpty())
        return;
    const QString fileName = odTestScript->selectedFiles().constFirst();
    TFrmMemo* memo = TFrmMemo::GetResultsForm();
    memo->setWindowTitle(QStringLiteral("Results of running test script"));
    memo->show();
    bool success = false;
    // The step runs the script and shows the outcome, and the closing step hides the memo form and
    // gives it back to the cache, also when the script raises. The processor writes into the
    // form's memo. It is local to the step, so it is gone before the form is released.
    Bracketed(
        [&] {
            TProcessMessageInMemo processor(memo->Memo, QString());
            TRunTestScript script;
            success = script.Run(fileName, processor);
            ShowMessage(success ? QStringLiteral("Tests run successfully.")
                                : QStringLiteral("One or more tests failed."));
            memo->hide();
            memo->ShowResults();
        },
        [memo] {
            memo->hide();
            ReleaseCachedForm(memo);
        });
}

// ---------------------------------------------------------------------------------------------------
// Window

void TMainForm::TileChildren(Qt::Orientation orientation)
{
    // Side by side (horizontal) or one above the other (vertical), in the frame's order; minimised
    // windows stay as they are.
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* window : GetChildWindowOrder())
        if (window->isVisible() && !window->isMinimized())
            windows.append(window);
    if (windows.isEmpty())
        return;
    const QRect area = GetMdiArea()->viewport()->rect();
    const int count = int(windows.size());
    for (int i = 0; i < count; ++i) {
        QMdiSubWindow* window = windows.at(i);
        // A maximised window has to return to its normal state first, or the geometry set below
        // would not fit the state it is in.
        window->showNormal();
        if (orientation == Qt::Horizontal) {
            // Both edges come from the same formula, so the right edge of one window is the left
            // edge of the next and rounding leaves no gap. A width of 1000 for three windows gives
            // edges at 0, 333, 666 and 1000, so the last is 334 wide. The rows further down are
            // worked out the same way.
            const int x0 = area.width() * i / count;
            const int x1 = area.width() * (i + 1) / count;
            window->setGeometry(x0, 0, x1 - x0, area.height());
        } else {
            const int y0 = area.height() * i / count;
            const int y1 = area.height() * (i + 1) / count;
            window->setGeometry(0, y0, area.width(), y1 - y0);
        }
    }
}

void TMainForm::MinimiseAllChildren()
{
    // The order is copied before the first window is minimised, because minimising moves the
    // activation on and could change the order during the loop. Going from the back leaves the
    // front window until last.
    const QList<QMdiSubWindow*> windows = GetChildWindowOrder();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        (*it)->showMinimized();
}

void TMainForm::ArrangeIcons()
{
    // The minimised windows in a row along the bottom of the client area.
    const QRect area = GetMdiArea()->viewport()->rect();
    int x = 0;
    // QRect counts its last pixel as bottom, so an area 600 high gives 599. A window 30 high then
    // goes to 599 - 30 + 1 = 570 and covers the rows 570 to 599.
    int y = area.bottom();
    for (QMdiSubWindow* window : GetChildWindowOrder()) {
        if (!window->isMinimized())
            continue;
        const QSize size = window->size();
        // Starts a new row above when the next window would pass the right edge. With a width of
        // 1000 and windows 160 wide, six fit and the seventh would end at 1120, so it wraps. The
        // test for x > 0 leaves a window wider than the area in its row, where wrapping would gain
        // nothing.
        if (x > 0 && x + size.width() > area.width()) {
            x = 0;
            y -= size.height();
        }
        window->move(x, y - size.height() + 1);
        x += size.width();
    }
}

void TMainForm::SetActiveChildState(Qt::WindowStates state)
{
    QMdiSubWindow* window = GetMdiArea()->activeSubWindow();
    if (!window)
        return;
    // A state other than minimised or maximised means the normal one, which is what actnRestore
    // asks for with Qt::WindowNoState.
    if (state == Qt::WindowMinimized)
        window->showMinimized();
    else if (state == Qt::WindowMaximized)
        window->showMaximized();
    else
        window->showNormal();
}

void TMainForm::MaximiseAcrossAllScreens()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The maximised and full-screen states are cleared first, because a window in one of them
    // takes its size from the state and not from the geometry set next. The other state flags are
    // kept.
    setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
    setGeometry(0, 0, screen->size().width(), screen->size().height());
}
