/*
 * Edits a record's supplemental name and value pairs on one page and the pick lists that suggest
 * such values on the other. FormShow loads both into working state, FPickLists and the rows of
 * lvValues, and the buttons change only that state; OKClick alone writes it to the options and the
 * record. Each pick list change follows one order: Remember the rows and counts, change
 * FPickLists, then Refresh the boxes. Rows of the first page are edited in TfSupplementalInfo,
 * which is offered the pick lists as they stand in this dialog. The list rows must stay in step
 * with FPickLists, because a row number serves as the index.
 */
#include "ufUserValues.h"

#include "Demographic.h"
#include "sxinputquery.h"
#include "sxstringlist.h"
#include "ufSupplementalInfo.h"
#include "uspirometryrecord.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

QString TUserValuesTexts::NewPickList()
{
    return QStringLiteral("New Pick List");
}
QString TUserValuesTexts::ChangePickListName()
{
    return QStringLiteral("Change Pick List name");
}
QString TUserValuesTexts::NameOfInformation()
{
    return QStringLiteral("Name of Information:");
}
QString TUserValuesTexts::NewPickListValue()
{
    return QStringLiteral("New Pick List Value");
}
QString TUserValuesTexts::ChangePickListValue()
{
    return QStringLiteral("Change Pick List Value");
}
QString TUserValuesTexts::ValueOfInformation()
{
    return QStringLiteral("Value of Information:");
}

namespace
{
QPushButton* Button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

// The selection after a change of a list from the old count to the new.
int RestoredIndex(int oldIndex, int oldCount, int newCount)
{
    // An emptied list has no selection. A grown list selects its last row, where the new entry is:
    // 3 to 4 entries gives row 3. A shrunk list keeps the row, or moves to the new last one:
    // deleting row 2 of 3 gives row 1. An equal count, as after a rename or a cancelled prompt,
    // keeps the row.
    if (newCount <= 0)
        return -1;
    if (newCount > oldCount)
        return newCount - 1;
    if (newCount < oldCount)
        return std::min(oldIndex, newCount - 1);
    return oldIndex;
}
} // namespace

TfUserValues::TfUserValues(QWidget* parent) : TCachedForm(parent)
{
    setObjectName(QStringLiteral("fUserValues"));
    setWindowTitle(TSupplementalInfoTexts::Caption());
    resize(520, 420);
    pcPages = new QTabWidget(this);
    pcPages->setObjectName(QStringLiteral("pcPages"));

    auto* values = new QWidget(pcPages);
    lvValues = new QTreeWidget(values);
    lvValues->setObjectName(QStringLiteral("lvValues"));
    lvValues->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Value")});
    lvValues->setRootIsDecorated(false);
    lvValues->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvValues->setColumnWidth(0, 200);
    btnAddRow = Button(values, "btnAddRow", QStringLiteral("Add"));
    btnEditRow = Button(values, "btnEditRow", QStringLiteral("Edit"));
    btnRemoveRow = Button(values, "btnRemoveRow", QStringLiteral("Remove"));
    auto* valuesLayout = new QHBoxLayout(values);
    valuesLayout->addWidget(lvValues, 1);
    auto* rowButtons = new QVBoxLayout;
    for (QPushButton* b : {btnAddRow, btnEditRow, btnRemoveRow})
        rowButtons->addWidget(b);
    rowButtons->addStretch();
    valuesLayout->addLayout(rowButtons);
    pcPages->addTab(values, QStringLiteral("Values"));

    auto* lists = new QWidget(pcPages);
    lbPickListNames = new QListWidget(lists);
    lbPickListNames->setObjectName(QStringLiteral("lbPickListNames"));
    lbPickListValues = new QListWidget(lists);
    lbPickListValues->setObjectName(QStringLiteral("lbPickListValues"));
    btnAddName = Button(lists, "btnAddName", QStringLiteral("Add"));
    btnEditName = Button(lists, "btnEditName", QStringLiteral("Edit"));
    btnRemoveName = Button(lists, "btnRemoveName", QStringLiteral("Remove"));
    btnAddValue = Button(lists, "btnAddValue", QStringLiteral("Add"));
    btnEditValue = Button(lists, "btnEditValue", QStringLiteral("Edit"));
    btnRemoveValue = Button(lists, "btnRemoveValue", QStringLiteral("Remove"));
    cbRestrict = new QCheckBox(QStringLiteral("Restrict entry to values in the pick list"), lists);
    cbRestrict->setObjectName(QStringLiteral("cbRestrict"));
    auto* grid = new QGridLayout(lists);
    grid->addWidget(new QLabel(QStringLiteral("Name of information"), lists), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Pick List of values for this name"), lists), 0, 1);
    grid->addWidget(lbPickListNames, 1, 0);
    grid->addWidget(lbPickListValues, 1, 1);
    auto* nameButtons = new QHBoxLayout;
    for (QPushButton* b : {btnAddName, btnEditName, btnRemoveName})
        nameButtons->addWidget(b);
    auto* valueButtons = new QHBoxLayout;
    for (QPushButton* b : {btnAddValue, btnEditValue, btnRemoveValue})
        valueButtons->addWidget(b);
    grid->addLayout(nameButtons, 2, 0);
    grid->addLayout(valueButtons, 2, 1);
    grid->addWidget(cbRestrict, 3, 1);
    pcPages->addTab(lists, QStringLiteral("Pick Lists"));

    btnOK = Button(this, "btnOK", QStringLiteral("OK"));
    btnOK->setDefault(true);
    btnCancel = Button(this, "btnCancel", QStringLiteral("Cancel"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pcPages, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);

    connect(btnAddRow, &QPushButton::clicked, this, &TfUserValues::AddRow);
    connect(btnEditRow, &QPushButton::clicked, this, &TfUserValues::EditRow);
    connect(btnRemoveRow, &QPushButton::clicked, this, &TfUserValues::RemoveRows);
    connect(btnAddName, &QPushButton::clicked, this, &TfUserValues::AddName);
    connect(btnEditName, &QPushButton::clicked, this, &TfUserValues::EditName);
    connect(btnRemoveName, &QPushButton::clicked, this, &TfUserValues::RemoveName);
    connect(btnAddValue, &QPushButton::clicked, this, &TfUserValues::AddValue);
    connect(btnEditValue, &QPushButton::clicked, this, &TfUserValues::EditValue);
    connect(btnRemoveValue, &QPushButton::clicked, this, &TfUserValues::RemoveValue);
    // Connected to clicked, which only the user's action sends. ListValues sets the box by code,
    // and that must not count as a change of the restriction.
    connect(cbRestrict, &QCheckBox::clicked, this, &TfUserValues::RestrictClick);
    // Clearing and refilling the names also changes the current row; FFilling keeps NameClick out
    // until the list is complete.
    connect(lbPickListNames, &QListWidget::currentRowChanged, this, [this] {
        if (!FFilling)
            NameClick();
    });
    connect(btnOK, &QPushButton::clicked, this, &TfUserValues::OKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfUserValues::reject);
}

void TfUserValues::showEvent(QShowEvent* event)
{
    TCachedForm::showEvent(event);
    FormShow();
}

// Reloads everything on showing, so edits cancelled in an earlier run are dropped. The record has
// to be set before, since the rows come from it.
void TfUserValues::FormShow()
{
    FPickLists.AssignList(SerixOptions().GetKeyNameValues());
    FFilling = true;
    lbPickListNames->clear();
    for (int i = 0; i < FPickLists.GetCount(); ++i)
        lbPickListNames->addItem(FPickLists.GetItem(i)->GetName());
    lbPickListNames->setCurrentRow(FPickLists.GetCount() > 0 ? 0 : -1);
    FFilling = false;
    // The row change above was silenced, so the values of the first pick list are listed here.
    ListValues();
    lbPickListValues->setCurrentRow(lbPickListValues->count() > 0 ? 0 : -1);
    lvValues->clear();
    // Without a record the dialog still edits the pick lists, and the value rows stay empty.
    if (FRecord) {
        const TVornStringListReadOnly* entries = FRecord->GetDemographic()->GetSupplementalInformations();
        for (int i = 0; i < entries->GetCount(); ++i)
            lvValues->addTopLevelItem(
                new QTreeWidgetItem(QStringList{entries->GetName(i), entries->GetValueFromIndex(i)}));
    }
    pcPages->setCurrentIndex(0);
    lvValues->setFocus();
}

// Returns a pointer into FPickLists, or null when no name is selected. It stays owned by
// FPickLists and must not be used after that list has been deleted.
TKeyNameValues* TfUserValues::SelectedPickList() const
{
    const int row = lbPickListNames->currentRow();
    return row >= 0 && row < FPickLists.GetCount() ? FPickLists.GetItem(row) : nullptr;
}

// With no pick list selected, this empties the values and unticks the restriction. It does not
// choose a current value; the callers do that.
void TfUserValues::ListValues()
{
    const TKeyNameValues* list = SelectedPickList();
    lbPickListValues->clear();
    cbRestrict->setChecked(list && list->GetRestrict());
    for (int v = 0; list && v < list->GetValueCount(); ++v)
        lbPickListValues->addItem(list->GetValue(v));
}

// Must run before the change. Refresh compares these old counts with the new ones to tell an
// addition from a removal.
void TfUserValues::Remember()
{
    FNameIndex = lbPickListNames->currentRow();
    FValueIndex = lbPickListValues->currentRow();
    FNameCount = lbPickListNames->count();
    FValueCount = lbPickListValues->count();
}

void TfUserValues::Refresh()
{
    FFilling = true;
    lbPickListNames->clear();
    for (int i = 0; i < FPickLists.GetCount(); ++i)
        lbPickListNames->addItem(FPickLists.GetItem(i)->GetName());
    // Must use the counts from before the change; lbPickListNames has been rebuilt by now and can
    // no longer tell them.
    lbPickListNames->setCurrentRow(RestoredIndex(FNameIndex, FNameCount, FPickLists.GetCount()));
    FFilling = false;
    ListValues();
    // A different number of names means that another pick list is selected, so the old value row
    // has no meaning and the first value is taken. Otherwise the value row is restored: after
    // adding a value to 3 existing ones, row 3 is selected.
    if (FPickLists.GetCount() != FNameCount)
        lbPickListValues->setCurrentRow(lbPickListValues->count() > 0 ? 0 : -1);
    else
        lbPickListValues->setCurrentRow(RestoredIndex(FValueIndex, FValueCount, lbPickListValues->count()));
}

// A blank answer or a cancelled prompt adds nothing. Refresh still runs then and finds equal
// counts, so the selection stays where it was.
void TfUserValues::AddName()
{
    Remember();
    QString answer;
    if (InputQuery(TUserValuesTexts::NewPickList(), TUserValuesTexts::NameOfInformation(), answer) &&
        !answer.trimmed().isEmpty()) {
        auto list = std::make_unique<TKeyNameValues>();
        list->SetName(answer.trimmed());
        // Ownership moves to FPickLists, so the local pointer is empty from here on.
        FPickLists.Add(std::move(list));
    }
    Refresh();
}

void TfUserValues::EditName()
{
    TKeyNameValues* list = SelectedPickList();
    if (!list)
        return;
    // Renaming leaves both counts alone, so Refresh returns to the same name and the same value
    // row.
    Remember();
    QString answer = list->GetName();
    if (InputQuery(TUserValuesTexts::ChangePickListName(), TUserValuesTexts::NameOfInformation(), answer))
        list->SetName(answer.trimmed());
    Refresh();
}

void TfUserValues::RemoveName()
{
    if (!SelectedPickList())
        return;
    Remember();
    // Rows and list indexes agree at this point, so the row picks the list to delete. Refresh then
    // selects the next name, or the new last one if the last was deleted.
    FPickLists.Delete(lbPickListNames->currentRow());
    Refresh();
}

void TfUserValues::AddValue()
{
    TKeyNameValues* list = SelectedPickList();
    if (!list)
        return;
    Remember();
    QString answer;
    // Only the outer blanks are removed: " 5 mg " is stored as "5 mg". The new value goes to the
    // selected pick list, not to the record's rows.
    if (InputQuery(TUserValuesTexts::NewPickListValue(), TUserValuesTexts::ValueOfInformation(), answer) &&
        !answer.trimmed().isEmpty())
        list->AddValue(answer.trimmed());
    Refresh();
}

void TfUserValues::EditValue()
{
    TKeyNameValues* list = SelectedPickList();
    const int row = lbPickListValues->currentRow();
    // The row is -1 when nothing is selected; the upper limit keeps the index within the pick
    // list's own values.
    if (!list || row < 0 || row >= list->GetValueCount())
        return;
    Remember();
    QString answer = list->GetValue(row);
    if (InputQuery(TUserValuesTexts::ChangePickListValue(), TUserValuesTexts::ValueOfInformation(), answer))
        list->SetValue(row, answer.trimmed());
    Refresh();
}

void TfUserValues::RemoveValue()
{
    TKeyNameValues* list = SelectedPickList();
    const int row = lbPickListValues->currentRow();
    if (!list || row < 0 || row >= list->GetValueCount())
        return;
    Remember();
    // The value count falls by one while the name count stays, so Refresh keeps the name and
    // selects the value that moved up, or the new last one.
    list->DeleteValue(row);
    Refresh();
}

void TfUserValues::RestrictClick()
{
    TKeyNameValues* list = SelectedPickList();
    if (!list)
        return;
    Remember();
    // The click has already switched the box, so its new state is stored. Refresh then shows the
    // state read back from the pick list.
    list->SetRestrict(cbRestrict->isChecked());
    Refresh();
}

// Runs when the user picks another name. It starts at the first value, as a row from the previous
// pick list would not fit.
void TfUserValues::NameClick()
{
    ListValues();
    lbPickListValues->setCurrentRow(lbPickListValues->count() > 0 ? 0 : -1);
}

// Shared by adding and editing. name and value change only on OK, so a cancelled dialog leaves the
// caller's texts alone. openedName is the name the row had, or empty for a new row.
bool TfUserValues::AskRow(QString& name, QString& value, const QString& openedName)
{
    auto* dialog = GetCachedForm<TfSupplementalInfo>();
    // Includes the name of the row being edited; the opened name is what lets that row keep it.
    QStringList present;
    for (int i = 0; i < lvValues->topLevelItemCount(); ++i)
        present << lvValues->topLevelItem(i)->text(0);
    // Lends this dialog's working lists, so pick lists changed here can be used before OK has
    // stored them.
    dialog->SetPickLists(&FPickLists);
    dialog->SetPresentNames(present);
    dialog->SetName(openedName);
    dialog->SetValue(value);
    const bool ok = dialog->exec() == mrOK;
    if (ok) {
        name = dialog->GetName();
        value = dialog->GetValue();
    }
    // The form goes back to the cache and may outlive this dialog, so it must not keep a pointer
    // to FPickLists.
    dialog->SetPickLists(nullptr);
    ReleaseCachedForm(dialog);
    return ok;
}

void TfUserValues::AddRow()
{
    QString name, value;
    // The empty opened name makes the dialog refuse each name already in a row. The tree takes
    // ownership of the new item.
    if (AskRow(name, value, QString()))
        lvValues->addTopLevelItem(new QTreeWidgetItem(QStringList{name, value}));
}

void TfUserValues::EditRow()
{
    // Edits the current row alone, even when several rows are selected.
    QTreeWidgetItem* item = lvValues->currentItem();
    if (!item)
        return;
    QString name = item->text(0), value = item->text(1);
    if (AskRow(name, value, item->text(0))) {
        item->setText(0, name);
        item->setText(1, value);
    }
}

void TfUserValues::RemoveRows()
{
    // Goes from the end, because taking a row out moves the later ones up. With rows 1 and 2
    // selected, removing 1 first would put the old row 2 at index 1, and a forward loop would step
    // over it.
    for (int i = lvValues->topLevelItemCount() - 1; i >= 0; --i)
        if (lvValues->topLevelItem(i)->isSelected())
            delete lvValues->takeTopLevelItem(i);
}

// The pick lists are stored even without a record. The record receives the complete list in row
// order, so rows removed in the dialog are not in it.
void TfUserValues::OKClick()
{
    SerixOptions().GetKeyNameValues().AssignList(FPickLists);
    if (FRecord) {
        TStringList entries;
        for (int i = 0; i < lvValues->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = lvValues->topLevelItem(i);
            // Each entry is one "name=value" string, the form that FormShow splits again: Dose and
            // 5 mg become "Dose=5 mg".
            entries.Add(item->text(0) + u'=' + item->text(1));
        }
        FRecord->GetDemographic()->SetSupplementalInformations(entries);
    }
    SetModalResult(mrOK);
}

int TUserValuesDialogs::Execute(QWidget* /*owner*/, TSpirometryRecord& record)
{
    auto* dialog = GetCachedForm<TfUserValues>();
    // Set before exec, as FormShow reads the record when the dialog appears. It is cleared
    // afterwards because the record belongs to the caller, while the form returns to the cache.
    dialog->SetRecord(&record);
    const int result = dialog->exec();
    dialog->SetRecord(nullptr);
    ReleaseCachedForm(dialog);
    return result;
}
