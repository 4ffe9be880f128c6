/*
 * Keeps the open records as entries of two sorted list boxes, SrcList for those not in use and
 * DstList for those in use. An entry carries the pointer to its record container, and dropping the
 * entry frees the container, so the list boxes are the real owners. FAllRecords and FDestRecords
 * are non-owning copies that Changed rebuilds from the boxes before it tells the listeners. Code
 * that adds, moves or closes entries therefore has to reach Changed, directly or through the
 * outermost EndUpdate, before anyone reads those copies again. A new record passes CheckNewRecord,
 * then AddRecord, then ListenToAllRecords.
 */
#include "FileController.h"

#include "Demographic.h"
#include "FileIO.h"
#include "PatientChangeNotifier.h"
#include "VornListBox.h"
#include "dates.h"
#include "sxmessagebox.h"
#include "sxstrings.h"
#include "uiusermessageprocessor.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace
{
// The first controller made takes this place, and only that one clears it again in its destructor;
// a second controller made meanwhile works but is not found through FileController.
TFileController* TheFileController = nullptr;

const QString AlreadyOpenText = QStringLiteral("This record has already been opened");
const QString InDatabaseText =
    QStringLiteral("This file is in the Serix Database and is not to be modified externally.");
const QString ClashText =
    QStringLiteral("Data for the same patient during the same dates has already been loaded. Clashes with ");

// Two records clash when they belong to the same patient and their date ranges overlap. If both
// are in the internet database the patient IDs there decide; otherwise patient ID and full name
// must both be filled in and equal. An empty ID or name proves nothing, so two records with blank
// headers do not clash.
bool Clash(const TSpirometryRecordReadOnly& a, const TSpirometryRecordReadOnly& b)
{
    const TDemographicReadOnly* ha = a.GetDemographic();
    const TDemographicReadOnly* hb = b.GetDemographic();
    if (ha->GetInInternetDatabase() && hb->GetInInternetDatabase()) {
        if (ha->GetInternetPatientID() != hb->GetInternetPatientID())
            return false;
    } else {
        if (ha->GetPatientID().isEmpty() || ha->GetPatientID() != hb->GetPatientID())
            return false;
        const QString name = ha->GetFullName();
        if (name.isEmpty() || name != hb->GetFullName())
            return false;
    }
    return IntervalsOverlap(a.GetTimeline()->GetFirstDate(), a.GetTimeline()->GetLastDate(),
                            b.GetTimeline()->GetFirstDate(), b.GetTimeline()->GetLastDate());
}

// Removes one registration. A listener that was added twice stays in the list once, and an unknown
// listener changes nothing.
void RemoveFirst(std::vector<IFileControllerListener*>& listeners, IFileControllerListener* listener)
{
    auto it = std::find(listeners.begin(), listeners.end(), listener);
    if (it != listeners.end())
        listeners.erase(it);
}
} // namespace

TSpirometryRecordContainer* RecordOfEntry(const QListWidget& list, int index)
{
    // QListWidget gives null for a row outside the list, so a bad index yields a null record here
    // instead of a crash.
    QListWidgetItem* entry = list.item(index);
    return entry ? entry->data(Qt::UserRole).value<TSpirometryRecordContainer*>() : nullptr;
}

int AddRecordEntry(QListWidget& list, TSpirometryRecordContainer* record)
{
    const QString text = record->GetRecordReadOnly()->GetTitleWithDates();
    int position = list.count();
    // Walks up from the end past the texts that sort after the new one, so equal titles keep their
    // order of arrival. With Adams, Brown, Clark and a new Brown, position goes from 3 to 2 and
    // stops there: the new entry lands between Brown and Clark. This relies on the list being
    // sorted already.
    while (position > 0 && CompareText(list.item(position - 1)->text(), text) > 0)
        --position;
    auto* entry = new QListWidgetItem(text);
    entry->setData(Qt::UserRole, QVariant::fromValue(record));
    list.insertItem(position, entry);
    return position;
}

void DropRecordEntry(QListWidget& list, int index)
{
    TSpirometryRecordContainer* record = RecordOfEntry(list, index);
    // The list normally sits in the controller's own window. A list in some other window falls
    // back to the program-wide controller, which may be null.
    auto* controller = qobject_cast<TFileController*>(list.window());
    if (!controller)
        controller = FileController();
    // The controller has to be taken off the record while the record still exists.
    if (record && controller)
        record->GetRecordReadOnly()->RemoveListener(controller);
    // The entry goes before the container, so that no row of the list holds a pointer to a freed
    // record, even for a moment.
    delete list.takeItem(index);
    delete record;
}

TFileController* FileController()
{
    return TheFileController;
}

QString TFileController::NotLoadedText()
{
    return QStringLiteral(
        "You have not loaded any files\r\rUse 'File - Open from Serix Server' to load some");
}

QString TFileController::NotChosenText()
{
    return QStringLiteral(
        "You have not selected any files\r\rUse the '<<', '>>', '<' and '>' buttons to choose files");
}

TFileController::TFileController(QWidget* parent) : TVornForm(parent)
{
    // The form comes first because all later work, including whatever the notifier sets off
    // through AddListener, reads the two list boxes.
    BuildForm();
    FAllRecords = std::make_unique<TSpirometryRecordListContainer>();
    // The list must not free what it holds: the containers belong to the list box entries, and
    // Changed clears and refills this list at each rebuild. Freeing here would destroy records
    // that are still open.
    FAllRecords->GetList()->SetFreeObjects(false);
    FAllRecords->GetList()->SortBy(rstNameThenTimeDescending);
    FDestRecords = std::make_unique<TSpirometryRecordListContainer>();
    FDestRecords->GetList()->SetFreeObjects(false);
    if (!TheFileController)
        TheFileController = this;
    // Last: the notifier registers itself as a listener.
    FPatientNotifier = TPatientChangeNotifier::Create(this);
}

// Closes what is left in two passes and then takes the members down in order. The first pass goes
// through the closer with asking; the second drops whatever is still listed without asking.
TFileController::~TFileController()
{
    // Records still open here were answered for by the close query; whatever the user kept cannot
    // outlive the controller.
    try {
        // An exception leaving a destructor ends the program, so errors raised while closing are
        // swallowed below.
        CloseAllIn(*SrcList, true);
        CloseAllIn(*DstList, true);
        for (TVornListBox* list : {SrcList, DstList})
            if (list->count() > 0)
                CloseAllIn(*list, false);
    } catch (...) {
    }
    // Both lists may still hold pointers to containers freed just above; they are emptied before
    // anything can read them.
    FAllRecords->GetList()->Clear();
    FDestRecords->GetList()->Clear();
    // The notifier is let go while the program-wide pointer still leads to this controller.
    FPatientNotifier.reset();
    if (TheFileController == this)
        TheFileController = nullptr;
}

// Builds actions, list boxes, buttons and layouts, then connects them. The actions exist before
// the list boxes because a change of rows calls UpdateMoveActions, which uses the actions.
void TFileController::BuildForm()
{
    setObjectName(QStringLiteral("FileController"));
    setWindowTitle(QStringLiteral("Please select files ..."));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);

    auto makeAction = [this](const char* name, const QString& caption, const QString& hint, Qt::Key key) {
        auto* action = new QAction(caption, this);
        action->setObjectName(QString::fromLatin1(name));
        action->setToolTip(hint);
        action->setStatusTip(hint);
        action->setShortcut(QKeySequence(Qt::CTRL | key));
        // The shortcut works wherever the focus is inside this window, for instance Ctrl+K in
        // either list.
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
        return action;
    };
    actnAllLeft = makeAction("actnAllLeft", QStringLiteral("<<"),
                             QStringLiteral("Move All Files From Right To Left"), Qt::Key_H);
    actnOneLeft = makeAction("actnOneLeft", QStringLiteral("<"),
                             QStringLiteral("Move Selected Files From Right To Left"), Qt::Key_J);
    actnOneRight = makeAction("actnOneRight", QStringLiteral(">"),
                              QStringLiteral("Move Selected Files From Left To Right"), Qt::Key_K);
    actnAllRight = makeAction("actnAllRight", QStringLiteral(">>"),
                              QStringLiteral("Move All Files From Left To Right"), Qt::Key_L);

    NoLabel = new QLabel(QStringLiteral("Don't use these files:"), this);
    NoLabel->setObjectName(QStringLiteral("NoLabel"));
    NoLabel->setToolTip(QStringLiteral(
        "The next operation (eg. Convert To Excel) will not be performed on the files in this listbox"));
    YesLabel = new QLabel(QStringLiteral("Use these files:"), this);
    YesLabel->setObjectName(QStringLiteral("YesLabel"));
    YesLabel->setToolTip(QStringLiteral(
        "The next operation (eg. Convert To Excel) will be performed on all the files in this listbox"));

    auto makeList = [this](const char* name) {
        auto* list = new TVornListBox(this);
        list->setObjectName(QString::fromLatin1(name));
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        list->OnDeletePressed = [this](TVornListBox* sender) { DeletePressed(sender); };
        // Tied to the model and not to the methods that move entries, so the buttons also follow
        // rows that a closer or DropRecordEntry adds or removes directly.
        connect(list->model(), &QAbstractItemModel::rowsInserted, this, [this] { UpdateMoveActions(); });
        connect(list->model(), &QAbstractItemModel::rowsRemoved, this, [this] { UpdateMoveActions(); });
        return list;
    };
    SrcList = makeList("SrcList");
    DstList = makeList("DstList");

    auto makeButton = [this](const char* name, QAction* action) {
        auto* button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(name));
        // The button takes its caption, hint and enabled state from the action and triggers it, so
        // UpdateMoveActions has to deal with the actions alone.
        button->setDefaultAction(action);
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        return button;
    };
    IncludeBtn = makeButton("IncludeBtn", actnOneRight);
    IncAllBtn = makeButton("IncAllBtn", actnAllRight);
    ExcludeBtn = makeButton("ExcludeBtn", actnOneLeft);
    ExAllBtn = makeButton("ExAllBtn", actnAllLeft);

    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    // Two list panels of equal width, the move buttons between them, the labels above each list.
    auto* lists = new QHBoxLayout;
    lists->setContentsMargins(4, 0, 0, 0);
    auto* left = new QVBoxLayout;
    left->addWidget(NoLabel);
    left->addWidget(SrcList);
    auto* middle = new QVBoxLayout;
    middle->setObjectName(QStringLiteral("MiddleButtonPanel"));
    middle->addStretch();
    for (QToolButton* button : {IncludeBtn, IncAllBtn, ExcludeBtn, ExAllBtn})
        middle->addWidget(button);
    middle->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(YesLabel);
    right->addWidget(DstList);
    lists->addLayout(left, 1);
    lists->addLayout(middle, 0);
    lists->addLayout(right, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    auto* form = new QVBoxLayout(this);
    form->setContentsMargins(0, 4, 4, 4);
    form->addLayout(lists, 1);
    form->addLayout(buttons);
    // Wide enough for a record's title with dates.
    resize(640, 400);

    connect(actnAllLeft, &QAction::triggered, this, [this] { MoveAll(DstList, SrcList); });
    connect(actnOneLeft, &QAction::triggered, this, [this] { MoveSelected(DstList, SrcList); });
    connect(actnOneRight, &QAction::triggered, this, [this] { MoveSelected(SrcList, DstList); });
    connect(actnAllRight, &QAction::triggered, this, [this] { MoveAll(SrcList, DstList); });
    connect(btnOK, &QPushButton::clicked, this, [this] { OKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
    // Both lists are empty at this point, so all four move actions start disabled.
    UpdateMoveActions();
}

void TFileController::showEvent(QShowEvent* event)
{
    TVornForm::showEvent(event);
    UpdateMoveActions();
}

// Decides whether a freshly read record may be added. A record already open is refused, and so is
// one marked as in the records database unless loAdmitWhenInDatabase is set. A clash only produces
// a message and the record is still admitted.
bool TFileController::CheckNewRecord(const TSpirometryRecordReadOnly& record, IProcessUserMessage& processor,
                                     int loadingOptions)
{
    if (IsAlreadyOpen(record)) {
        processor.ProcessMessage(QString(), AlreadyOpenText, QString());
        return false;
    }
    if (record.GetDemographic()->GetInRecordsDatabase() && !(loadingOptions & loAdmitWhenInDatabase)) {
        processor.ProcessMessage(QString(), InDatabaseText, QString());
        return false;
    }
    for (TSpirometryRecordContainer* open : OpenRecords()) {
        if (Clash(record, *open->GetRecordReadOnly())) {
            processor.ProcessMessage(QString(), ClashText + open->GetRecordReadOnly()->GetTitleWithDates(),
                                     QString());
            // One clash is enough for the message; further clashing records are not listed.
            break;
        }
    }
    return true;
}

// Chooses what identifies the record: its internet record ID if it comes from the internet
// database, otherwise its file name.
bool TFileController::IsAlreadyOpen(const TSpirometryRecordReadOnly& record) const
{
    const TDemographicReadOnly* header = record.GetDemographic();
    if (header->GetInInternetDatabase()) {
        const qint32 id = header->GetInternetRecordID();
        // A negative ID does not identify a stored record. Without this test two records that both
        // carry -1 would count as the same one.
        if (id < 0)
            return false;
        for (TSpirometryRecordContainer* open : OpenRecords())
            if (open->GetRecordReadOnly()->GetDemographic()->GetInternetRecordID() == id)
                return true;
        return false;
    }
    // A record without a file name cannot be matched, so several unsaved records can be open side
    // by side.
    if (record.GetFileName().isEmpty())
        return false;
    // The extension is left out on both sides, so the same record held under two extensions counts
    // as open.
    const QString name = FileNameWithoutExtension(record.GetFileName());
    for (TSpirometryRecordContainer* open : OpenRecords())
        if (FileNameWithoutExtension(open->GetRecordReadOnly()->GetFileName()) == name)
            return true;
    return false;
}

// Compares the whole name as written, with case and extension, which is stricter than the
// comparison in IsAlreadyOpen.
bool TFileController::IsFileOpen(const QString& fileName) const
{
    for (TSpirometryRecordContainer* open : OpenRecords())
        if (open->GetRecordReadOnly()->GetFileName() == fileName)
            return true;
    return false;
}

// Returns a snapshot, so callers can loop over it while the lists change. The pointers stay valid
// only until the record concerned is closed.
std::vector<TSpirometryRecordContainer*> TFileController::OpenRecords() const
{
    std::vector<TSpirometryRecordContainer*> records;
    for (const TVornListBox* list : {SrcList, DstList})
        for (int i = 0; i < list->count(); ++i)
            records.push_back(RecordOfEntry(*list, i));
    return records;
}

void TFileController::AddRecord(std::unique_ptr<TSpirometryRecordContainer> record, bool inUse)
{
    // With release the entry becomes the owner. Neither listeners nor the record lists learn of
    // the record here; that happens at the next Changed.
    AddRecordEntry(inUse ? *DstList : *SrcList, record.release());
}

void TFileController::AddListener(IFileControllerListener* listener)
{
    FListeners.push_back(listener);
    // The new listener is told at once, so it can build its first state from the same method that
    // serves later changes. Registering twice means being told twice.
    listener->RecordsChanged();
}

void TFileController::RemoveListener(IFileControllerListener* listener)
{
    RemoveFirst(FListeners, listener);
}

// Holds may be nested. Begin, Begin, End leaves the count at 1 and stays silent; the second End
// brings it to 0 and runs Changed once.
void TFileController::BeginUpdate()
{
    ++FUpdateCount;
}

void TFileController::EndUpdate()
{
    // A surplus EndUpdate is ignored, so the count cannot go negative and let a later BeginUpdate
    // pass without effect.
    if (FUpdateCount <= 0)
        return;
    if (--FUpdateCount == 0)
        Changed();
}

// Brings texts, record lists and listeners in line with the list boxes. It does not look at
// FUpdateCount: a direct call works even during a hold.
void TFileController::Changed()
{
    // Changes dropped while notifications were held show in the texts now.
    RefreshEntryTexts();
    TSpirometryRecordList* all = FAllRecords->GetList();
    all->Clear();
    for (TSpirometryRecordContainer* record : OpenRecords())
        all->Add(static_cast<TVornContainerListObject*>(record));
    // This list has an order of its own, by name and then latest first, so an index into it is not
    // a row of a list box. The list of records in use keeps the order of DstList.
    all->SortBy(rstNameThenTimeDescending);
    TSpirometryRecordList* dest = FDestRecords->GetList();
    dest->Clear();
    for (int i = 0; i < DstList->count(); ++i)
        dest->Add(static_cast<TVornContainerListObject*>(RecordOfEntry(*DstList, i)));
    // A listener may remove itself (or another) while being told.
    const std::vector<IFileControllerListener*> listeners = FListeners;
    // Loops over the copy but checks the live list before each call, since a listener removed
    // meanwhile may already be destroyed.
    for (IFileControllerListener* listener : listeners)
        if (std::find(FListeners.begin(), FListeners.end(), listener) != FListeners.end())
            listener->RecordsChanged();
}

void TFileController::ListenToAllRecords()
{
    BeginUpdate();
    RunThenClose(
        [this] {
            for (TSpirometryRecordContainer* record : OpenRecords()) {
                // Removing first keeps the controller registered once per record, however often
                // this runs. That is why it can be called for all records after each load.
                record->GetRecordReadOnly()->RemoveListener(this);
                record->GetRecordReadOnly()->AddListener(this);
            }
        },
        [this] { EndUpdate(); });
}

void TFileController::RecordNotification(TSpirometryRecordContainer* record, TRecordChangeCode code)
{
    // A change announced during a hold is dropped, not stored. The Changed at the end of the hold
    // refreshes the titles, but listeners then get RecordsChanged without record or code.
    if (FUpdateCount > 0)
        return;
    RefreshEntryTexts();
    const std::vector<IFileControllerListener*> listeners = FListeners;
    for (IFileControllerListener* listener : listeners)
        if (std::find(FListeners.begin(), FListeners.end(), listener) != FListeners.end())
            listener->RecordChanged(record, code);
}

void TFileController::RefreshEntryTexts()
{
    for (TVornListBox* list : {SrcList, DstList}) {
        for (int i = 0; i < list->count(); ++i) {
            const QString text = RecordOfEntry(*list, i)->GetRecordReadOnly()->GetTitleWithDates();
            // Setting an unchanged text would still announce an item change and cause a needless
            // repaint.
            if (list->item(i)->text() != text)
                list->item(i)->setText(text);
        }
        ResortEntries(*list);
    }
}

// Puts the entries back in order after titles have changed. It looks for the first pair out of
// order and leaves a sorted list untouched, which is the usual case.
void TFileController::ResortEntries(QListWidget& list)
{
    bool sorted = true;
    for (int i = 1; i < list.count() && sorted; ++i)
        sorted = CompareText(list.item(i - 1)->text(), list.item(i)->text()) <= 0;
    if (sorted)
        return;
    // takeItem detaches an item without deleting it, so this pointer stays good through the
    // rebuild.
    QListWidgetItem* current = list.currentItem();
    std::vector<QListWidgetItem*> entries;
    while (list.count() > 0)
        entries.push_back(list.takeItem(0));
    std::stable_sort(entries.begin(), entries.end(), [](QListWidgetItem* a, QListWidgetItem* b) {
        return CompareText(a->text(), b->text()) < 0;
    });
    for (QListWidgetItem* entry : entries) {
        const bool selected = entry->isSelected();
        list.addItem(entry);
        entry->setSelected(selected);
    }
    // NoUpdate moves the current row without touching the selection.
    if (current)
        list.setCurrentItem(current, QItemSelectionModel::NoUpdate);
}

void TFileController::CloseAt(QListWidget& list, int index)
{
    if (FCloser)
        FCloser->CloseRecordAt(list, index);
    else
        DropRecordEntry(list, index);
}

// With a closer set, the closer does the work, asking or not. Without one, entries are dropped
// from the last to the first, because removing a row shifts those below it; ask then has no
// effect.
void TFileController::CloseAllIn(QListWidget& list, bool ask)
{
    if (FCloser && ask)
        FCloser->CloseAll(list);
    else if (FCloser)
        FCloser->DropAll(list);
    else
        for (int i = list.count() - 1; i >= 0; --i)
            DropRecordEntry(list, i);
}

bool TFileController::CloseRecord(TSpirometryRecordContainer* record)
{
    for (TVornListBox* list : {DstList, SrcList}) {
        for (int i = 0; i < list->count(); ++i) {
            if (RecordOfEntry(*list, i) != record)
                continue;
            // A closer may leave the record open if the user keeps it, and the result says so.
            // Dropping without a closer succeeds by definition. After a true result the record
            // pointer is dead.
            const bool closed =
                FCloser ? FCloser->CloseRecordAt(*list, i) : (DropRecordEntry(*list, i), true);
            // Run even when the record was kept. After a close it takes the freed pointer out of
            // the record lists.
            Changed();
            return closed;
        }
    }
    return false;
}

// Closes all records without asking; closeEvent of the main window calls it after the user has
// already answered.
void TFileController::CloseAll()
{
    // Gathers the records in DstList first, so one list is left to empty. If SrcList is empty the
    // action is disabled and the trigger does nothing.
    actnAllRight->trigger();
    BeginUpdate();
    RunThenClose(
        [this] {
            CloseAllIn(*DstList, false);
            // Called inside the hold on purpose: it replaces the lists of freed containers
            // straight away.
            Changed();
        },
        [this] { EndUpdate(); });
    SelectPosition(DstList, 0);
}

void TFileController::DeletePressed(TVornListBox* list)
{
    // Noted before rows disappear. With rows 2 and 4 of five selected, first is 2; three rows
    // remain and row 2, once row 3, is selected next.
    const int first = list->GetFirstSelected();
    if (first < 0)
        return;
    if (FCloser)
        FCloser->CloseSelected(*list);
    else
        for (int i = list->count() - 1; i >= 0; --i)
            if (list->item(i)->isSelected())
                DropRecordEntry(*list, i);
    SelectPosition(list, first);
    Changed();
}

// Moves entries by deleting the old item and making a new one for the same container. The record
// itself is neither copied nor freed, and its title is read afresh for sorting.
void TFileController::MoveAll(TVornListBox* from, TVornListBox* to)
{
    while (from->count() > 0) {
        QListWidgetItem* entry = from->takeItem(from->count() - 1);
        AddRecordEntry(*to, entry->data(Qt::UserRole).value<TSpirometryRecordContainer*>());
        delete entry;
    }
    SelectPosition(from, 0);
    Changed();
}

void TFileController::MoveSelected(TVornListBox* from, TVornListBox* to)
{
    const int first = from->GetFirstSelected();
    // Runs backwards so that taking row 3 leaves row 1 where it was.
    for (int i = from->count() - 1; i >= 0; --i) {
        if (!from->item(i)->isSelected())
            continue;
        QListWidgetItem* entry = from->takeItem(i);
        AddRecordEntry(*to, entry->data(Qt::UserRole).value<TSpirometryRecordContainer*>());
        delete entry;
    }
    // With nothing selected, nothing moves and the first row is selected, ready for the next
    // press.
    SelectPosition(from, first < 0 ? 0 : first);
    Changed();
}

void TFileController::SelectPosition(TVornListBox* list, int position)
{
    if (isVisible())
        list->setFocus();
    // Also protects the clamp below, whose upper bound would be -1 for an empty list.
    if (list->count() == 0)
        return;
    position = std::clamp(position, 0, list->count() - 1);
    list->clearSelection();
    list->setCurrentRow(position, QItemSelectionModel::ClearAndSelect);
}

// The single-move actions depend on whether there are entries, not on a selection, so they stay
// enabled with nothing selected.
void TFileController::UpdateMoveActions()
{
    actnAllLeft->setEnabled(DstList->count() > 0);
    actnOneLeft->setEnabled(DstList->count() > 0);
    actnOneRight->setEnabled(SrcList->count() > 0);
    actnAllRight->setEnabled(SrcList->count() > 0);
}

// Shows the dialog only if there is a choice to make. No records gives a message and mrCancel; a
// single record is put in use and gives mrOK at once; two or more open the modal form.
int TFileController::ChooseRecords(const QString& caption, const QString& useLabel,
                                   const QString& dontUseLabel)
{
    if (GetTotalCount() == 0) {
        ShowMessage(NotLoadedText());
        return mrCancel;
    }
    if (GetTotalCount() == 1) {
        if (SrcList->count() == 1)
            MoveAll(SrcList, DstList);
        return mrOK;
    }
    setWindowTitle(caption);
    YesLabel->setText(useLabel);
    NoLabel->setText(dontUseLabel);
    UpdateMoveActions();
    return exec();
}

void TFileController::OKClick()
{
    // With no record in use the message appears and the dialog stays open for another try.
    if (RequireChosenRecords())
        accept();
}

// The worker frees itself when its run has ended, so no pointer is kept here.
void TFileController::DoOnRecord(TSpirometryRecordContainer* record, TDoAllCallbacks callbacks)
{
    (new TDoAll(record, std::move(callbacks)))->Run();
}

bool TFileController::DoOnChosenRecords(TDoAllCallbacks callbacks)
{
    if (!RequireChosenRecords())
        return false;
    // The run gets its own list of pointers in the order shown. Passing the controller as well
    // makes the run hold its notifications while it works.
    std::vector<TSpirometryRecordContainer*> records;
    for (int i = 0; i < DstList->count(); ++i)
        records.push_back(RecordOfEntry(*DstList, i));
    (new TDoAll(std::move(records), std::move(callbacks), this))->Run();
    return true;
}

bool TFileController::RequireLoadedRecords()
{
    if (GetTotalCount() > 0)
        return true;
    ShowMessage(NotLoadedText());
    return false;
}

bool TFileController::RequireChosenRecords()
{
    if (GetDestCount() > 0)
        return true;
    ShowMessage(NotChosenText());
    return false;
}

void TFileController::SelectFirstUnused()
{
    SelectPosition(SrcList, 0);
}

// Counts the rows as they are now, so between a move and the next Changed it can differ from the
// count of GetDestRecords.
int TFileController::GetDestCount() const
{
    return DstList->count();
}

int TFileController::GetSrcCount() const
{
    return SrcList->count();
}

// The index refers to the list as of the last Changed, sorted by name and then latest first.
TSpirometryRecordContainer* TFileController::getAllRecord(int index) const
{
    return FAllRecords->GetList()->GetContainer(index);
}

// The index follows the order of DstList as of the last Changed.
TSpirometryRecordContainer* TFileController::getDestRecord(int index) const
{
    return FDestRecords->GetList()->GetContainer(index);
}
