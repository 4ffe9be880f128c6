/*
 * Shows a record's entries in a list filtered to current, deleted or all, with the selected
 * entry's details and its edit, delete and restore buttons below. BuildList refills the list after
 * a record change, a filter click, a delete or a restore, and ends in SelectionChanged, which
 * fills the details and sets the buttons. Each row carries its entry's index, and the buttons act
 * through that index, so it must match the record's entries whenever a button is used.
 */
#include "uViewRecordEntries.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

QString YesNo(bool value)
{
    return value ? QStringLiteral("Yes") : QStringLiteral("No");
}

QString PaperTrailOrCurrent(bool deleted)
{
    return deleted ? QStringLiteral("Paper Trail") : QStringLiteral("Current");
}

// Builds the controls but does not fill the list. The widths apply to columns from 0 up; columns
// named in widened are fitted to their contents again on each fill, which replaces their starting
// width.
TfViewRecordEntries::TfViewRecordEntries(TVornMDIFrame* frame, const QStringList& columns,
                                         const QList<int>& widths, const QList<int>& widened)
    : TfCurrentSerialSpirometryRecordMDI(frame), FWidened(widened)
{
    auto* client = new QWidget(this);
    setCentralWidget(client);

    gbList = new QGroupBox(QStringLiteral("Exclusions / Comments"), client);
    lvList = new QTreeWidget(gbList);
    lvList->setRootIsDecorated(false);
    lvList->setItemsExpandable(false);
    lvList->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvList->setSelectionMode(QAbstractItemView::SingleSelection);
    lvList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvList->setHeaderLabels(columns);
    for (int i = 0; i < widths.size(); ++i)
        lvList->setColumnWidth(i, widths[i]);
    rbCurrent = new QRadioButton(QStringLiteral("Current"), gbList);
    rbCurrent->setObjectName(QStringLiteral("rbCurrent"));
    rbPaperTrail = new QRadioButton(QStringLiteral("Deleted"), gbList);
    rbPaperTrail->setObjectName(QStringLiteral("rbPaperTrail"));
    rbAll = new QRadioButton(QStringLiteral("All"), gbList);
    rbAll->setObjectName(QStringLiteral("rbAll"));
    rbCurrent->setChecked(true);
    auto* filter = new QButtonGroup(this);
    for (QRadioButton* button : {rbCurrent, rbPaperTrail, rbAll}) {
        filter->addButton(button);
        // Connected to clicked, which setChecked does not emit, so checking a button from code
        // does not refill the list.
        connect(button, &QRadioButton::clicked, this, &TfViewRecordEntries::BuildList);
    }
    auto* radios = new QHBoxLayout;
    radios->addStretch();
    radios->addWidget(rbCurrent);
    radios->addWidget(rbPaperTrail);
    radios->addWidget(rbAll);
    radios->addStretch();
    auto* listLayout = new QVBoxLayout(gbList);
    listLayout->addWidget(lvList, 1);
    listLayout->addLayout(radios);

    gbDetails = new QGroupBox(QStringLiteral("Details"), client);
    gbDetails->setObjectName(QStringLiteral("gbDetails"));
    FDetails = new QFormLayout;
    FMemo = new QPlainTextEdit(gbDetails);
    FMemo->setReadOnly(true);
    FMemo->setMaximumHeight(64);
    btnEdit = new QPushButton(QStringLiteral("&Edit"), gbDetails);
    btnEdit->setObjectName(QStringLiteral("btnEdit"));
    btnDelete = new QPushButton(QStringLiteral("Delete"), gbDetails);
    btnDelete->setObjectName(QStringLiteral("btnDelete"));
    btnRestore = new QPushButton(QStringLiteral("Restore"), gbDetails);
    btnRestore->setObjectName(QStringLiteral("btnRestore"));
    connect(btnEdit, &QPushButton::clicked, this, &TfViewRecordEntries::btnEditClick);
    connect(btnDelete, &QPushButton::clicked, this, &TfViewRecordEntries::btnDeleteClick);
    connect(btnRestore, &QPushButton::clicked, this, &TfViewRecordEntries::btnRestoreClick);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnEdit);
    buttons->addWidget(btnDelete);
    buttons->addWidget(btnRestore);
    auto* detailsLayout = new QVBoxLayout(gbDetails);
    detailsLayout->addLayout(FDetails);
    detailsLayout->addWidget(FMemo);
    detailsLayout->addLayout(buttons);

    auto* layout = new QVBoxLayout(client);
    layout->addWidget(gbList, 1);
    layout->addWidget(gbDetails);

    connect(lvList, &QTreeWidget::itemSelectionChanged, this, &TfViewRecordEntries::SelectionChanged);
}

// Rows appear in the order of the calls, above the memo. The box is a child of gbDetails, which
// deletes it, so the returned pointer is only for filling it.
QLineEdit* TfViewRecordEntries::AddDetail(const char* name, const QString& label)
{
    auto* box = new QLineEdit(gbDetails);
    box->setObjectName(QLatin1String(name));
    box->setReadOnly(true);
    FDetails->addRow(label, box);
    return box;
}

// The base class handles the change first. Other codes leave the list and its selection as they
// are, since a rebuild moves the selection back to the first row.
void TfViewRecordEntries::RecordChanged(TRecordChangeCode code)
{
    TfCurrentSerialSpirometryRecordMDI::RecordChanged(code);
    if (code == rcComments || code == rcGeneral)
        BuildList();
}

void TfViewRecordEntries::BuildList()
{
    // Clearing and selecting below would each run SelectionChanged, partly on a half-built list.
    // The signals stay blocked until the function returns, which is why it is called by hand at
    // the end.
    const QSignalBlocker blocker(lvList);
    lvList->clear();
    if (GetRecord()) {
        for (int i = 0; i < EntryCount(); ++i) {
            const bool deleted = EntryDeleted(i);
            if ((rbCurrent->isChecked() && deleted) || (rbPaperTrail->isChecked() && !deleted))
                continue;
            auto* item = new QTreeWidgetItem(lvList, RowTexts(i));
            // The row number is not enough, as the filter skips entries: with entries 0, 1 and 2
            // and entry 1 deleted, Current shows two rows and the second one holds index 2.
            item->setData(0, Qt::UserRole, i);
        }
    }
    // Done after the rows are in, because the fit is measured on their contents.
    for (int column : FWidened)
        lvList->resizeColumnToContents(column);
    if (lvList->topLevelItemCount() > 0)
        lvList->setCurrentItem(lvList->topLevelItem(0));
    SelectionChanged();
}

// The entry's index in the record, not its row, or -1 when nothing is selected.
int TfViewRecordEntries::SelectedIndex() const
{
    const QList<QTreeWidgetItem*> selected = lvList->selectedItems();
    return selected.isEmpty() ? -1 : selected.first()->data(0, Qt::UserRole).toInt();
}

void TfViewRecordEntries::SelectionChanged()
{
    const int index = SelectedIndex();
    // The index was stored when the list was built, so it is checked against the present record
    // and count before use. The record is tested before EntryCount is called.
    if (index < 0 || !GetRecord() || index >= EntryCount()) {
        ClearEntry();
        FMemo->clear();
        btnEdit->setEnabled(false);
        btnDelete->setEnabled(false);
        btnRestore->setEnabled(false);
        return;
    }
    ShowEntry(index);
    const bool readOnly = GetRecord()->GetIsReadOnly();
    const bool deleted = EntryDeleted(index);
    // A deleted entry can only be restored and a current one only edited or deleted; a read-only
    // record allows none of these.
    btnEdit->setEnabled(!readOnly && !deleted);
    btnDelete->setEnabled(!readOnly && !deleted);
    btnRestore->setEnabled(!readOnly && deleted);
}

// Does not rebuild the list itself, unlike delete and restore; row texts are written only in
// BuildList.
void TfViewRecordEntries::btnEditClick()
{
    const int index = SelectedIndex();
    if (index >= 0)
        EditEntry(index);
}

void TfViewRecordEntries::btnDeleteClick()
{
    const int index = SelectedIndex();
    if (index < 0)
        return;
    // The entry is marked, not removed, so the indexes of the others hold. After the rebuild its
    // row is gone under Current but remains under All.
    SetEntryDeleted(index, true);
    BuildList();
}

void TfViewRecordEntries::btnRestoreClick()
{
    const int index = SelectedIndex();
    if (index < 0)
        return;
    // The reverse of delete: the row leaves the Deleted filter, and the first remaining row is
    // selected.
    SetEntryDeleted(index, false);
    BuildList();
}

void TfViewRecordEntries::showEvent(QShowEvent* event)
{
    TfCurrentSerialSpirometryRecordMDI::showEvent(event);
    // A window gets this event each time it is shown. The starting size is set only the first
    // time, so a size the user chose survives hiding and showing.
    if (FShown)
        return;
    FShown = true;
    resize(640, 480);
}
