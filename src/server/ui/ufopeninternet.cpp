/*
 * Lets the user pick records from a list and opens the chosen ones with a progress display. The
 * simple page lists records loaded at each showing; the advanced page builds its list from
 * searches. Each search first fills the hidden list lvNew, then CombineResults merges that into
 * frAdvanced in the way the radio buttons say. Pressing Open copies the selected rows' details
 * into FChosenRecords, because hiding the dialog clears the lists, and Execute then reads those
 * copies. UpdateActions keeps the buttons in step with the boxes and the selection.
 */
#include "ufopeninternet.h"

#include "MainForm.h"
#include "ServerClientServices.h"
#include "ServiceRegistry.h"
#include "internetpersonaldetails.h"
#include "personaldetailsfile.h"
#include "processmessageinpopup.h"
#include "sxdatetime.h"
#include "ufopeninternetprogress.h"
#include "ulistrecordsinframe.h"
#include "uspirometryrecord.h"

#include <QAction>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace
{
constexpr int OpenHelpPage = 4484;

// Gives the start of that day, with no time part.
TDateTime FromQDate(const QDate& date)
{
    return EncodeDate(date.year(), date.month(), date.day());
}

// A push button that shows and runs an action.
void BindButton(QPushButton* button, QAction* action)
{
    button->setText(action->text());
    // Text and state are copied once here because the changed signal tells only of later changes.
    button->setEnabled(action->isEnabled());
    QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
    // The button is the context object, so the connection ends when the button is destroyed and
    // the captured pointer is not used after that.
    QObject::connect(action, &QAction::changed, button, [button, action] {
        button->setText(action->text());
        button->setEnabled(action->isEnabled());
    });
}

void SetUpFrame(TfrInternetRecordList* frame)
{
    frame->SetIncrementalSearch(false);
    // Allows several rows to be chosen with Ctrl and Shift.
    frame->List()->setSelectionMode(QAbstractItemView::ExtendedSelection);
}

class TOpenInternet : public Ifopeninternet
{
public:
    // Returns what OpenRecordsWithProgress reports, or 0 when the user cancels. The caller's list
    // of IDs is replaced only after Open; a cancel leaves it as it was.
    int Execute(QWidget* owner, QList<qint32>& chosenRecordIDs) override
    {
        auto* dialog = TVornForm::GetCachedInstance<Tfopeninternet>();
        int opened = 0;
        try {
            CentreOnOwner(*dialog, MainForm() ? MainForm() : owner);
            if (dialog->exec() == mrOK) {
                // A reference into the dialog, not a copy, so the records are opened before the
                // dialog is released. The dialog is already hidden here and its lists are empty,
                // but this one is kept.
                const TInternetPersonalDetailsList& chosen = dialog->ChosenRecords();
                chosenRecordIDs.clear();
                for (int i = 0; i < chosen.GetCount(); ++i)
                    chosenRecordIDs << chosen.GetItem(i)->GetInternetRecordID();
                opened = OpenRecordsWithProgress(chosen, loNotInRecentFiles);
            }
        } catch (...) {
            dialog->HideAndRelease();
            throw;
        }
        dialog->HideAndRelease();
        return opened;
    }
};
} // namespace

// Order matters here: actions come before the pages and buttons that show them, the tab widget
// before AddSearchPage fills it, and every control before ApplyMode and UpdateActions, which touch
// them all, run at the end.
Tfopeninternet::Tfopeninternet() : FChosenRecords(std::make_unique<TInternetPersonalDetailsList>())
{
    setWindowTitle(QStringLiteral("Open file(s)"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    SetHelpUrl(HelpPageLink(OpenHelpPage));
    setFixedSize(444, 546);
    // The sizes of the dialog and its columns suit this font.
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSize(8);
    setFont(tahoma);

    auto makeAction = [this](const char* name, const QString& caption) {
        auto* action = new QAction(caption, this);
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    actnSearchByID = makeAction("actnSearchByID", QStringLiteral("Go"));
    actnSearchByName = makeAction("actnSearchByName", QStringLiteral("Go"));
    actnSearchByCompany = makeAction("actnSearchByCompany", QStringLiteral("Go"));
    actnSearchByDate = makeAction("actnSearchByDate", QStringLiteral("Go"));
    actnpidlist = makeAction("actnpidlist", QStringLiteral("Go"));
    actnSearchByUserID = makeAction("actnSearchByUserID", QStringLiteral("Go"));
    actnOpen = makeAction("actnOpen", QStringLiteral("Open"));
    actnAdvancedMode = makeAction("actnAdvancedMode", QStringLiteral("Advanced"));

    // The simple page.
    psimple = new QWidget(this);
    lsimple = new QLabel(
        QStringLiteral("All of the records in your patient details file are shown in the list below. Select "
                       "then ones you want and then click \"Open\", or double click on a record. To see more "
                       "advanced searching options please click on the \"Advanced\" button at the bottom of "
                       "the page."),
        psimple);
    lsimple->setWordWrap(true);
    frSimple = new TfrInternetRecordList(psimple);
    auto* simpleLayout = new QVBoxLayout(psimple);
    simpleLayout->setContentsMargins(0, 0, 0, 0);
    simpleLayout->addWidget(lsimple);
    simpleLayout->addWidget(frSimple, 1);

    // The advanced page.
    padvanced = new QWidget(this);
    pcSearch = new QTabWidget(padvanced);
    pcSearch->setFixedHeight(124);
    edtPID = new QLineEdit;
    tsID = AddSearchPage(QStringLiteral("PID"), QStringLiteral("Search by Patient ID"), actnSearchByID);
    // The cast holds because AddSearchPage gives each page a grid. Row 0 has the label and column
    // 2 the Go button, so the box takes row 1 across columns 0 and 1.
    static_cast<QGridLayout*>(tsID->layout())->addWidget(edtPID, 1, 0, 1, 2);

    TabSheet1 =
        AddSearchPage(QStringLiteral("Name"), QStringLiteral("Search by Patient Name"), actnSearchByName);
    edtFamilyName = new QLineEdit;
    edtFirstName = new QLineEdit;
    // A box under the page's label with its caption before it.
    auto addRow = [](QWidget* page, int row, const QString& caption, QWidget* box) {
        // Same grid as above: caption in column 0, and the box in column 1, which takes the spare
        // width.
        auto* grid = static_cast<QGridLayout*>(page->layout());
        grid->addWidget(new QLabel(caption), row, 0);
        grid->addWidget(box, row, 1);
    };
    addRow(TabSheet1, 1, QStringLiteral("Family Name"), edtFamilyName);
    addRow(TabSheet1, 2, QStringLiteral("First Name"), edtFirstName);

    tsCompany = AddSearchPage(QStringLiteral("Company"), QStringLiteral("Search by Company Name"),
                              actnSearchByCompany);
    edtCompany = new QLineEdit;
    static_cast<QGridLayout*>(tsCompany->layout())->addWidget(edtCompany, 1, 0, 1, 2);

    tsDate = AddSearchPage(QStringLiteral("Date"), QStringLiteral("Search for records in date range"),
                           actnSearchByDate);
    auto makeDate = [](const QDate& date) {
        auto* picker = new QDateEdit(date);
        picker->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        picker->setCalendarPopup(true);
        // These two limits are tied to UpdateActions, which disables the date search when "from"
        // is at the lowest date or "to" is at the highest.
        picker->setMinimumDate(QDate(1899, 12, 30));
        picker->setMaximumDate(QDate(3000, 1, 1));
        return picker;
    };
    // The range starts as the last year: on 15 March 2024 it would run from 15 March 2023. It is
    // set only when the dialog is built, so dates the user picks stay while the cached dialog
    // lives.
    const QDate today = QDate::currentDate();
    dtpFrom = makeDate(today.addYears(-1));
    dtpTo = makeDate(today);
    addRow(tsDate, 1, QStringLiteral("Start date after"), dtpFrom);
    addRow(tsDate, 2, QStringLiteral("End date before"), dtpTo);

    tsmatchids = AddSearchPage(QStringLiteral("PID List"), QStringLiteral("Search by List of Patient ID's"),
                               actnpidlist);
    mpidlist = new QPlainTextEdit;
    // Tab leaves the box instead of being typed into the list.
    mpidlist->setTabChangesFocus(true);
    static_cast<QGridLayout*>(tsmatchids->layout())->addWidget(mpidlist, 1, 0, 1, 2);

    // This page has no box to fill, so its action is never disabled by UpdateActions.
    tsmine = AddSearchPage(QStringLiteral("Mine"), QStringLiteral("Search for records that I have worked on"),
                           actnSearchByUserID);

    rgCombine = new QGroupBox(padvanced);
    rbNewList = new QRadioButton(QStringLiteral("Start a new list"), rgCombine);
    rbAddList = new QRadioButton(QStringLiteral("Add to the list"), rgCombine);
    rbAndList = new QRadioButton(QStringLiteral("Remove non matching items from list"), rgCombine);
    rbAndNotList = new QRadioButton(QStringLiteral("Remove matching items from list"), rgCombine);
    rbNewList->setChecked(true);
    auto* modes = new QGridLayout(rgCombine);
    modes->setContentsMargins(8, 4, 8, 4);
    modes->addWidget(rbNewList, 0, 0);
    modes->addWidget(rbAddList, 1, 0);
    modes->addWidget(rbAndList, 0, 1);
    modes->addWidget(rbAndNotList, 1, 1);

    frAdvanced = new TfrInternetRecordList(padvanced);
    lvNew = new TfrInternetRecordList(padvanced);
    // Holds the results of one search until they are merged. It stays hidden and is in no layout.
    lvNew->hide();
    auto* advancedLayout = new QVBoxLayout(padvanced);
    advancedLayout->setContentsMargins(0, 0, 0, 0);
    advancedLayout->addWidget(pcSearch);
    advancedLayout->addWidget(rgCombine);
    advancedLayout->addWidget(frAdvanced, 1);

    for (TfrInternetRecordList* frame : {frSimple, frAdvanced, lvNew})
        SetUpFrame(frame);
    for (TfrInternetRecordList* frame : {frSimple, frAdvanced}) {
        // A double click opens through the same action as the button, and only when that is
        // enabled.
        connect(frame->List(), &QTreeWidget::itemDoubleClicked, this, [this] {
            if (actnOpen->isEnabled())
                actnOpen->trigger();
        });
        connect(frame->List(), &QTreeWidget::itemSelectionChanged, this, &Tfopeninternet::UpdateActions);
    }

    badvanced = new QPushButton(this);
    BindButton(badvanced, actnAdvancedMode);
    bopen = new QPushButton(this);
    BindButton(bopen, actnOpen);
    bopen->setDefault(true);
    bcancel = new QPushButton(QStringLiteral("Cancel"), this);
    bhelp = CreateHelpButton(this);
    for (QPushButton* button : {badvanced, bopen, bcancel, bhelp})
        button->setFixedSize(75, 25);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(badvanced);
    buttons->addStretch(1);
    buttons->addWidget(bopen);
    buttons->addWidget(bcancel);
    buttons->addWidget(bhelp);

    auto* form = new QVBoxLayout(this);
    form->setContentsMargins(8, 8, 8, 8);
    form->addWidget(psimple, 1);
    form->addWidget(padvanced, 1);
    form->addLayout(buttons);

    connect(bcancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    connect(actnOpen, &QAction::triggered, this, &Tfopeninternet::OpenExecute);
    connect(actnAdvancedMode, &QAction::triggered, this, [this] {
        // The mode is kept in the cached dialog, so the next showing starts on the page used last.
        FAdvanced = !FAdvanced;
        ApplyMode();
    });
    connect(actnSearchByID, &QAction::triggered, this, [this] {
        // The text is copied into the filter, so the search works on what was typed when Go was
        // pressed. The name, company and date searches do likewise.
        const QString pid = edtPID->text();
        RunLocalSearch([pid](const TInternetPersonalDetails& d) { return MatchesPID(d, pid); });
    });
    connect(actnSearchByName, &QAction::triggered, this, [this] {
        const QString family = edtFamilyName->text(), first = edtFirstName->text();
        RunLocalSearch(
            [family, first](const TInternetPersonalDetails& d) { return MatchesName(d, family, first); });
    });
    connect(actnSearchByCompany, &QAction::triggered, this, [this] {
        const QString company = edtCompany->text();
        RunLocalSearch([company](const TInternetPersonalDetails& d) { return MatchesCompany(d, company); });
    });
    connect(actnSearchByDate, &QAction::triggered, this, [this] {
        const TDateTime from = FromQDate(dtpFrom->date()), to = FromQDate(dtpTo->date());
        RunLocalSearch([from, to](const TInternetPersonalDetails& d) { return MatchesDates(d, from, to); });
    });
    connect(actnpidlist, &QAction::triggered, this, &Tfopeninternet::SearchByPIDList);
    connect(actnSearchByUserID, &QAction::triggered, this, &Tfopeninternet::SearchByUserID);
    for (QLineEdit* box : {edtPID, edtFamilyName, edtFirstName, edtCompany})
        connect(box, &QLineEdit::textChanged, this, &Tfopeninternet::UpdateActions);
    for (QDateEdit* picker : {dtpFrom, dtpTo})
        connect(picker, &QDateEdit::dateChanged, this, &Tfopeninternet::UpdateActions);
    connect(mpidlist, &QPlainTextEdit::textChanged, this, &Tfopeninternet::UpdateActions);
    // Enter in these boxes must start their own search, which eventFilter sees to. The list of IDs
    // is left out, as Enter starts a new line there.
    for (QWidget* box :
         std::initializer_list<QWidget*>{edtPID, edtFamilyName, edtFirstName, edtCompany, dtpFrom, dtpTo})
        box->installEventFilter(this);

    ApplyMode();
    UpdateActions();
}

Tfopeninternet::~Tfopeninternet() = default;

// Builds a page with its label and Go button and adds it to the tabs. Callers put their boxes in
// rows 1 and 2, and rely on the layout being a QGridLayout.
QWidget* Tfopeninternet::AddSearchPage(const QString& caption, const QString& label, QAction* action)
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(8, 6, 8, 6);
    grid->addWidget(new QLabel(label), 0, 0, 1, 2);
    auto* go = new QToolButton;
    // The tool button takes its text and enabled state from the action and follows it, so
    // UpdateActions need only change the action.
    go->setDefaultAction(action);
    go->setAutoRaise(true);
    go->setMinimumWidth(40);
    grid->addWidget(go, 0, 2, 3, 1, Qt::AlignTop);
    grid->setColumnStretch(1, 1);
    // The empty row 3 takes the spare height and keeps the boxes at the top.
    grid->setRowStretch(3, 1);
    pcSearch->addTab(page, caption);
    return page;
}

void Tfopeninternet::showEvent(QShowEvent* event)
{
    TVornForm::showEvent(event);
    pcSearch->setCurrentIndex(0);
    // The simple list is loaded afresh at each showing, so it can show records added since the
    // last one. The advanced list starts empty, because hideEvent has cleared it.
    frSimple->ClearRows();
    frSimple->LoadRecords();
    ApplyMode();
    UpdateActions();
}

// Empties all three lists, which ends any use of their details; what Open needs has been copied by
// then.
void Tfopeninternet::hideEvent(QHideEvent* event)
{
    for (TfrInternetRecordList* frame : {frSimple, frAdvanced, lvNew})
        frame->ClearRows();
    TVornForm::hideEvent(event);
}

// Shows one page and hides the other. The button's caption names the mode it leads to, not the
// present one. Actions are updated because Open depends on the list now in use.
void Tfopeninternet::ApplyMode()
{
    actnAdvancedMode->setText(FAdvanced ? QStringLiteral("Simple") : QStringLiteral("Advanced"));
    padvanced->setVisible(FAdvanced);
    psimple->setVisible(!FAdvanced);
    UpdateActions();
}

void Tfopeninternet::UpdateActions()
{
    actnSearchByID->setEnabled(!edtPID->text().isEmpty());
    // One of the two names is enough to search by.
    actnSearchByName->setEnabled(!edtFamilyName->text().isEmpty() || !edtFirstName->text().isEmpty());
    actnSearchByCompany->setEnabled(!edtCompany->text().isEmpty());
    // "From" must be later than day zero of TDateTime, 30 December 1899, and "to" earlier than 1
    // January 3000. So 31 December 2999 still allows the search, while the next day disables it.
    actnSearchByDate->setEnabled(FromQDate(dtpFrom->date()) > 0 && dtpTo->date() < QDate(3000, 1, 1));
    actnpidlist->setEnabled(!mpidlist->toPlainText().isEmpty());
    actnOpen->setEnabled(ActiveFrame()->HasSelection());
}

bool Tfopeninternet::eventFilter(QObject* watched, QEvent* event)
{
    // Maps the box that has the key to its page's search. Keys in other widgets, and other keys,
    // go on to the base class.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            QAction* search = nullptr;
            if (watched == edtPID)
                search = actnSearchByID;
            else if (watched == edtFamilyName || watched == edtFirstName)
                search = actnSearchByName;
            else if (watched == edtCompany)
                search = actnSearchByCompany;
            else if (watched == dtpFrom || watched == dtpTo)
                search = actnSearchByDate;
            if (search) {
                // The key runs the page's search, never the default button.
                if (search->isEnabled())
                    search->trigger();
                // Consumed even when the search is disabled: Enter in an empty PID box does
                // nothing, where the default button would have opened the selected rows.
                return true;
            }
        }
    }
    return TVornForm::eventFilter(watched, event);
}

// Mode 0 means that the radio buttons decide; any other value is taken as a TCombineMode. With
// "Add to the list" checked, mode 0 becomes Add, and with none of the last three checked it
// becomes NewList. The leading :: reaches the free function, which this method's name would
// otherwise hide.
void Tfopeninternet::CombineResults(int mode)
{
    if (mode == 0)
        mode = rbAddList->isChecked()      ? int(TCombineMode::Add)
               : rbAndList->isChecked()    ? int(TCombineMode::RemoveNonMatching)
               : rbAndNotList->isChecked() ? int(TCombineMode::RemoveMatching)
                                           : int(TCombineMode::NewList);
    ::CombineResults(*frAdvanced, *lvNew, TCombineMode(mode));
}

// The common path of the searches that need no server: matching records go into lvNew, are merged
// into the advanced list, and that list is sorted again because its rows may have changed. Open is
// updated last, when the selection is final.
void Tfopeninternet::RunLocalSearch(const TInternetDetailsFilter& filter)
{
    TfrInternetRecordList::LoadRecordsInto(*lvNew, filter);
    CombineResults();
    frAdvanced->Resort();
    UpdateActions();
}

void Tfopeninternet::SearchByPIDList()
{
    const QStringList tokens = SplitPIDList(mpidlist->toPlainText());
    // Puts the list back as it was understood, one ID to a line, so the user can see how the text
    // was split. The filter uses the same tokens.
    mpidlist->setPlainText(tokens.join(QLatin1Char('\n')));
    RunLocalSearch([tokens](const TInternetPersonalDetails& d) { return MatchesPIDList(d, tokens); });
    // The results are already merged, so the hidden list need not keep them.
    lvNew->ClearRows();
}

// Asks the server instead of filtering locally. The receiver writes the rows into lvNew, and they
// are merged only if the whole call succeeds.
void Tfopeninternet::SearchByUserID()
{
    auto receiver = std::make_shared<TListRecordsInFrame>(*lvNew);
    const TSerixServerCallOutcome outcome = RunSerixServerCall(
        std::make_shared<TProcessMessageInPopup>(),
        [&](ISerixServerCalls& calls) { return calls.CallListRecordsByCurrentUser(receiver); }, this);
    if (outcome.Succeeded) {
        CombineResults();
        frAdvanced->Resort();
    } else {
        // Drops rows that may have arrived before the failure; the advanced list stays as it was.
        lvNew->ClearRows();
    }
    UpdateActions();
}

// Walks the rows from top to bottom, so the records are kept in list order and not in the order of
// clicking: with rows 1 and 3 of four selected, the result is those two, row 1 first.
void Tfopeninternet::CollectChosenRecords()
{
    // The list belongs to the cached dialog and may still hold the choice of an earlier use.
    FChosenRecords->Clear();
    const TfrInternetRecordList* frame = ActiveFrame();
    QTreeWidget* rows = frame->List();
    for (int i = 0; i < rows->topLevelItemCount(); ++i) {
        if (!rows->topLevelItem(i)->isSelected())
            continue;
        // The row number serves both the tree and the frame's details. A selected row without
        // details is passed over.
        if (const TInternetPersonalDetails* details = frame->DetailsAt(i)) {
            auto copy = std::make_unique<TInternetPersonalDetails>();
            // A copy of its own, owned by FChosenRecords, stays valid when the frame's rows are
            // cleared.
            copy->Assign(*details);
            FChosenRecords->Add(std::move(copy));
        }
    }
}

void Tfopeninternet::OpenExecute()
{
    // Must come before the result is set: that ends the dialog, and hiding it clears the rows the
    // choice is read from.
    CollectChosenRecords();
    SetModalResult(mrOK);
}

// Makes the dialog available under its interface; the class behind it can't be named outside this
// source.
void RegisterOpenInternet()
{
    Services().Register<Ifopeninternet>(std::make_shared<TOpenInternet>());
}
