/*
 * Fills, sorts, searches and filters the tree lists of patients and records that come from the
 * patient-details file. Loading turns each accepted entry into a row that owns its own details
 * object, and lookups, ticks and merges then work on the rows rather than on the file. Sorting
 * reads the cell text back, so cell format and column kind must agree. The search keeps a text and
 * a start row between key presses; clearing the rows resets both. CombineResults merges one record
 * list into another by record id, and the Matches functions at the end are the tests such filters
 * can use.
 */
#include "uinternetlistframes.h"

#include "FileController.h"
#include "internetpersonaldetails.h"
#include "personaldetailsfile.h"
#include "processmessageinpopup.h"
#include "sxformat.h"

#include <QCollator>
#include <QDate>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QRegularExpression>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace
{
int Sign(int value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

// Keeps the ASCII digits and drops leading zeros: "A-0012" becomes "12". Text without digits and
// text of zeros both become empty, so they compare as equal and sort before other numbers.
QString NumberDigits(const QString& text)
{
    QString digits;
    for (QChar c : text)
        if (c >= u'0' && c <= u'9')
            digits += c;
    qsizetype first = 0;
    while (first < digits.size() && digits[first] == u'0')
        ++first;
    return digits.mid(first);
}

// A row that sorts through its frame, because the tree's default compare is neither aware of the
// column kinds nor of the direction. Rows must be created as this type for sorting and DetailsAt
// to work.
class TListRow : public QTreeWidgetItem
{
public:
    TListRow(QTreeWidget* list, const QStringList& cells, const TfrInternetListFrame& frame)
        : QTreeWidgetItem(list, cells), FFrame(frame)
    {
    }
    bool operator<(const QTreeWidgetItem& other) const override
    {
        // The list sorts ascending; the compare carries the direction.
        return FFrame.CompareRows(*this, other) < 0;
    }

    // Owned by the row and freed with it; null for a row added by AddRow alone.
    std::unique_ptr<TInternetPersonalDetails> Details;

private:
    const TfrInternetListFrame& FFrame;
};

// CompareInternetListCells parses this day/month/year form back when sorting, so the two formats
// must change together.
QString DateCell(TDateTime value)
{
    return FormatDateTime(QStringLiteral("dd/mm/yyyy"), value);
}

// No painting while a list is refilled.
class TUpdateBracket
{
public:
    explicit TUpdateBracket(QWidget& list) : FList(list), FWasEnabled(list.updatesEnabled())
    {
        FList.setUpdatesEnabled(false);
    }
    // Puts back the earlier state rather than true, so a bracket inside another one does not turn
    // painting on too early.
    ~TUpdateBracket() { FList.setUpdatesEnabled(FWasEnabled); }
    TUpdateBracket(const TUpdateBracket&) = delete;
    TUpdateBracket& operator=(const TUpdateBracket&) = delete;

private:
    QWidget& FList;
    bool FWasEnabled;
};

// An empty filter accepts every entry.
bool Accepts(const TInternetDetailsFilter& filter, const TInternetPersonalDetails& details)
{
    return !filter || filter(details);
}
} // namespace

// Returns -1, 0 or 1, which lets CompareRows turn the order round by multiplying with the
// direction.
int CompareInternetListCells(TInternetListColumnKind kind, const QString& a, const QString& b)
{
    switch (kind) {
    case TInternetListColumnKind::Digits: {
        const QString x = NumberDigits(a), y = NumberDigits(b);
        // Without leading zeros the longer number is the larger, and equal lengths compare as
        // text. "99" comes before "100" because 2 < 3, and ids of any length work since nothing is
        // converted to an integer.
        if (x.size() != y.size())
            return x.size() < y.size() ? -1 : 1;
        return Sign(x.compare(y));
    }
    case TInternetListColumnKind::Name: {
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        return Sign(collator.compare(a, b));
    }
    case TInternetListColumnKind::Date: {
        const QDate x = QDate::fromString(a, QStringLiteral("dd/MM/yyyy"));
        const QDate y = QDate::fromString(b, QStringLiteral("dd/MM/yyyy"));
        // Real dates compare by day: 01/02/2020 comes after 31/01/2020, although its text sorts
        // first. If either cell does not parse, both are compared as plain text.
        if (x.isValid() && y.isValid()) {
            const qint64 days = y.daysTo(x);
            return days < 0 ? -1 : (days > 0 ? 1 : 0);
        }
        return Sign(a.compare(b));
    }
    }
    return 0;
}

// Looks for the text in any cell, ignoring case, and returns the row or -1. The search includes
// the start row and wraps: with 4 rows and start 2 it tries 2, 3, 0, 1.
int FindIncrementalMatch(const QList<QStringList>& rows, int start, const QString& text)
{
    // An empty text would be found in every cell, and without rows the index and the modulo below
    // would be invalid.
    if (rows.isEmpty() || text.isEmpty())
        return -1;
    const QString wanted = text.toUpper();
    if (start < 0 || start >= rows.size())
        start = 0;
    int row = start;
    do {
        for (const QString& cell : rows[row])
            if (cell.toUpper().contains(wanted))
                return row;
        row = (row + 1) % int(rows.size());
    } while (row != start);
    return -1;
}

// Columns and kinds run in parallel: the kind at an index decides how the column at that index
// sorts. A column without a kind does not sort.
TfrInternetListFrame::TfrInternetListFrame(const QList<std::pair<QString, int>>& columns,
                                           QList<TInternetListColumnKind> kinds, QWidget* parent)
    : QWidget(parent), FKinds(std::move(kinds))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    pincrementalsearch = new QLabel(this);
    // Typed characters are shown as they are; text that looks like markup is not interpreted.
    pincrementalsearch->setTextFormat(Qt::PlainText);
    pincrementalsearch->setFrameShape(QFrame::Panel);
    pincrementalsearch->setFrameShadow(QFrame::Sunken);
    pincrementalsearch->setMinimumHeight(19);
    layout->addWidget(pincrementalsearch);
    FList = new QTreeWidget(this);
    FList->setRootIsDecorated(false);
    FList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FList->setSelectionBehavior(QAbstractItemView::SelectRows);
    FList->setSelectionMode(QAbstractItemView::SingleSelection);
    FList->setAllColumnsShowFocus(true);
    // The selection shows the same when the list is not focused.
    QPalette palette = FList->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight,
                     palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Active, QPalette::HighlightedText));
    FList->setPalette(palette);
    QStringList captions;
    for (const auto& column : columns)
        captions << column.first;
    FList->setHeaderLabels(captions);
    for (int i = 0; i < columns.size(); ++i)
        FList->setColumnWidth(i, columns[i].second);
    FList->header()->setSectionsClickable(true);
    FList->header()->setSortIndicatorShown(false);
    // Sorting is done by ColumnClick and not by the tree's own header handling, so added rows stay
    // at the end until Resort runs.
    connect(FList->header(), &QHeaderView::sectionClicked, this, &TfrInternetListFrame::ColumnClick);
    // A click begins a new search from the clicked row.
    connect(FList, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) {
        FSearchStart = FList->indexOfTopLevelItem(item);
        FSearchText.clear();
    });
    // Key presses for the list reach eventFilter before the tree handles them.
    FList->installEventFilter(this);
    layout->addWidget(FList);
}

// Besides hiding the label, switching this off makes eventFilter leave the keys to the list.
void TfrInternetListFrame::SetIncrementalSearch(bool on)
{
    FIncrementalSearch = on;
    pincrementalsearch->setVisible(on);
}

bool TfrInternetListFrame::HasSelection() const
{
    return !FList->selectedItems().isEmpty();
}

QTreeWidgetItem* TfrInternetListFrame::AddRow(const QStringList& cells, bool readOnly)
{
    auto* row = new TListRow(FList, cells, *this);
    // An item shows a box once it has a check state, so the state is left unset when boxes are
    // off.
    if (FCheckBoxes)
        row->setCheckState(0, Qt::Unchecked);
    if (readOnly)
        row->setIcon(0, style()->standardIcon(QStyle::SP_MessageBoxInformation));
    return row;
}

// The row gets its own details object, so the caller may free the source afterwards, as
// LoadRecordsInto does. The cast holds because AddRow creates a TListRow.
QTreeWidgetItem* TfrInternetListFrame::AddDetailsRow(const QStringList& cells, bool readOnly,
                                                     const TInternetPersonalDetails& details)
{
    auto* row = static_cast<TListRow*>(AddRow(cells, readOnly));
    row->Details = std::make_unique<TInternetPersonalDetails>();
    row->Details->Assign(details);
    return row;
}

// Applies to present rows and, through the flag, to rows added later. Switching on also clears
// existing ticks.
void TfrInternetListFrame::SetCheckBoxes(bool on)
{
    FCheckBoxes = on;
    for (int i = 0; i < FList->topLevelItemCount(); ++i) {
        if (on)
            FList->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
        else
            FList->topLevelItem(i)->setData(0, Qt::CheckStateRole, QVariant());
    }
}

bool TfrInternetListFrame::AnyChecked() const
{
    for (int i = 0; i < FList->topLevelItemCount(); ++i)
        if (FCheckBoxes && FList->topLevelItem(i)->checkState(0) == Qt::Checked)
            return true;
    return false;
}

// Returns null for an index out of range or a row without details. The row keeps ownership, so the
// pointer is dead once the row is removed or the list cleared.
TInternetPersonalDetails* TfrInternetListFrame::DetailsAt(int index) const
{
    auto* row = dynamic_cast<TListRow*>(FList->topLevelItem(index));
    return row ? row->Details.get() : nullptr;
}

TInternetPersonalDetails* TfrInternetListFrame::SelectedDetails() const
{
    const QList<QTreeWidgetItem*> selected = FList->selectedItems();
    return selected.isEmpty() ? nullptr : DetailsAt(FList->indexOfTopLevelItem(selected.first()));
}

// Shared scan for both id lookups, with the getter choosing which id is compared. Returns the
// first match, or -1; rows without details are passed over.
int TfrInternetListFrame::IndexOfID(qint32 (TInternetPersonalDetails::*get)() const, qint32 id) const
{
    for (int i = 0; i < FList->topLevelItemCount(); ++i)
        if (const TInternetPersonalDetails* details = DetailsAt(i); details && (details->*get)() == id)
            return i;
    return -1;
}

int TfrInternetListFrame::IndexOfServerPatientID(qint32 id) const
{
    return IndexOfID(&TInternetPersonalDetails::GetInternetPatientID, id);
}

int TfrInternetListFrame::IndexOfServerRecordID(qint32 id) const
{
    return IndexOfID(&TInternetPersonalDetails::GetInternetRecordID, id);
}

// The index must be that of an existing row; callers look it up first.
void TfrInternetListFrame::SelectRow(int index)
{
    QTreeWidgetItem* item = FList->topLevelItem(index);
    FList->setCurrentItem(item);
    item->setSelected(true);
    FList->scrollToItem(item);
}

bool TfrInternetListFrame::SelectServerPatientID(qint32 id)
{
    const int index = IndexOfServerPatientID(id);
    if (index >= 0)
        SelectRow(index);
    return index >= 0;
}

// Matches the three whole cells, ignoring case, and selects the first such row. It relies on
// columns 0 to 2 being patient id, first name and surname, as in both lists below.
bool TfrInternetListFrame::SelectPatient(const QString& patientID, const QString& firstName,
                                         const QString& surname)
{
    // Three empty values would otherwise match a row whose cells are blank.
    if (patientID.isEmpty() && firstName.isEmpty() && surname.isEmpty())
        return false;
    for (int i = 0; i < FList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = FList->topLevelItem(i);
        if (row->text(0).compare(patientID, Qt::CaseInsensitive) == 0 &&
            row->text(1).compare(firstName, Qt::CaseInsensitive) == 0 &&
            row->text(2).compare(surname, Qt::CaseInsensitive) == 0) {
            SelectRow(i);
            return true;
        }
    }
    return false;
}

// Also frees the details held by the rows. The search is reset because its start is an index into
// the old rows.
void TfrInternetListFrame::ClearRows()
{
    FList->clear();
    ClearSearch();
}

void TfrInternetListFrame::ScrollRowToTop(int index)
{
    if (!FList->topLevelItem(index))
        return;
    // The row before it at the top: the row's top less one row height.
    FList->scrollToItem(FList->topLevelItem(std::max(0, index - 1)), QAbstractItemView::PositionAtTop);
}

void TfrInternetListFrame::AutoSizeColumns()
{
    // The tree's own sizing takes the larger of the cells and the header.
    for (int i = 0; i < FList->columnCount(); ++i)
        FList->resizeColumnToContents(i);
    // Extra room in the first column, more when it also holds the box. Repeated calls do not add
    // up, since the column is resized to its contents first.
    if (FList->columnCount() > 0)
        FList->setColumnWidth(0, FList->columnWidth(0) + (FCheckBoxes ? 32 : 16));
}

// A second click on the same column reverses the order; another column starts ascending.
void TfrInternetListFrame::ColumnClick(int column)
{
    if (column == FSortColumn) {
        FSortDirection = -FSortDirection;
    } else {
        FSortDirection = 1;
        FSortColumn = column;
    }
    Resort();
}

void TfrInternetListFrame::Resort()
{
    // The order passed stays ascending because CompareRows already applies the direction; passing
    // descending as well would reverse it twice.
    FList->sortItems(FSortColumn, Qt::AscendingOrder);
}

// With direction -1, "99" against "100" gives -1 * -1 = 1, so 100 is listed first. Without a
// usable sort column the rows count as equal.
int TfrInternetListFrame::CompareRows(const QTreeWidgetItem& a, const QTreeWidgetItem& b) const
{
    if (FSortColumn < 0 || FSortColumn >= FKinds.size() || a.columnCount() <= FSortColumn ||
        b.columnCount() <= FSortColumn)
        return 0;
    return CompareInternetListCells(FKinds[FSortColumn], a.text(FSortColumn), b.text(FSortColumn)) *
           FSortDirection;
}

void TfrInternetListFrame::ClearSearch()
{
    FSearchText.clear();
    // -1 stands for no start row; RunSearch turns it into the first row.
    FSearchStart = -1;
    pincrementalsearch->clear();
}

// Runs again from the same start row after each change of the text. A match does not move the
// start, so erasing a character can lead back to the earlier match.
void TfrInternetListFrame::RunSearch()
{
    if (FSearchStart == -1)
        FSearchStart = 0;
    if (FSearchText.isEmpty() || FList->topLevelItemCount() == 0) {
        pincrementalsearch->clear();
        FSearchText.clear();
        return;
    }
    pincrementalsearch->setText(QStringLiteral(" Searching For: ") + FSearchText);
    QList<QStringList> rows;
    for (int i = 0; i < FList->topLevelItemCount(); ++i) {
        QStringList cells;
        for (int c = 0; c < FList->columnCount(); ++c)
            cells << FList->topLevelItem(i)->text(c);
        rows << cells;
    }
    const int match = FindIncrementalMatch(rows, FSearchStart, FSearchText);
    if (match >= 0) {
        QTreeWidgetItem* item = FList->topLevelItem(match);
        FList->setCurrentItem(item);
        item->setSelected(true);
        FList->scrollToItem(item);
    } else {
        // The start row may lie past the end of a shorter list, so it is limited to the last row.
        // The text is kept, and the user can correct it with Backspace. Each list decides in
        // NoMatch what is then selected.
        NoMatch(std::min(FSearchStart, FList->topLevelItemCount() - 1));
    }
}

// Returning true keeps a key from the list, false lets it through.
bool TfrInternetListFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != FList || event->type() != QEvent::KeyPress || !FIncrementalSearch)
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Alt and Ctrl combinations are left for shortcuts and the list.
    if (key->modifiers() & (Qt::AltModifier | Qt::ControlModifier))
        return false;
    switch (key->key()) {
    case Qt::Key_Escape:
        // The first Escape ends a search in progress; with no text the key passes on, so it can
        // still act outside the search.
        if (FSearchText.isEmpty())
            return false;
        FSearchText.clear();
        RunSearch();
        return true;
    case Qt::Key_Backspace:
        FSearchText.chop(1);
        RunSearch();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter acts like a double click on the current row. The key is consumed even when there
        // is no current row.
        if (QTreeWidgetItem* item = FList->currentItem())
            emit FList->itemDoubleClicked(item, 0);
        return true;
    default:
        break;
    }
    // Space is printable, so during a search it joins the text instead of acting on the row.
    const QString text = key->text();
    if (text.isEmpty() || !text[0].isPrint())
        return false; // arrows and the like move in the list
    FSearchText += text;
    RunSearch();
    return true; // the list's own type-ahead never runs
}

// The column order is a contract: the SetItem methods and SelectPatient address cells by fixed
// index. lvpatients is the same tree as FList.
TfrInternetPatientList::TfrInternetPatientList(QWidget* parent)
    : TfrInternetListFrame({{"Patient ID", 75}, {"First Name", 95}, {"Surname", 95}, {"DOB", 70}},
                           {TInternetListColumnKind::Digits, TInternetListColumnKind::Name,
                            TInternetListColumnKind::Name, TInternetListColumnKind::Date},
                           parent),
      lvpatients(FList)
{
}

QTreeWidgetItem* TfrInternetPatientList::AddPatient(const TInternetPersonalDetails& details)
{
    return AddDetailsRow(
        {details.GetPatientID(), details.GetFirstName(), details.GetFamilyName(), DateCell(details.GetDOB())},
        details.GetReadOnlyPatient(), details);
}

// Adds new rows with their own details to the other list, without clearing that list first.
void TfrInternetPatientList::CopyCheckedTo(TfrInternetPatientList& other) const
{
    for (int i = 0; i < FList->topLevelItemCount(); ++i)
        if (FList->topLevelItem(i)->checkState(0) == Qt::Checked)
            if (const TInternetPersonalDetails* details = DetailsAt(i))
                other.AddPatient(*details);
}

// False means the file check failed, and the list is then left as it was. True does not promise
// any rows, since the filter may reject every entry.
bool TfrInternetPatientList::LoadPatients(const TInternetDetailsFilter& filter)
{
    TProcessMessageInPopup processor;
    if (!PersonalDetailsFileExists(PersonalDetailsFileName(), processor))
        return false;
    TUpdateBracket bracket(*FList);
    FillPatients(filter);
    return true;
}

// Replaces all rows. If the patients cannot be loaded the list ends up empty.
void TfrInternetPatientList::FillPatients(const TInternetDetailsFilter& filter)
{
    ClearRows();
    TProcessMessageInPopup processor;
    const std::unique_ptr<TInternetPersonalDetailsList> patients = LoadPersonalDetailsPatients(processor);
    const TSpirometryRecordListReadOnly* open =
        FileController() ? FileController()->GetAllRecords() : nullptr;
    for (int i = 0; patients && i < patients->GetCount(); ++i) {
        TInternetPersonalDetails* details = patients->GetItem(i);
        // The filter sees the details as loaded, before values from an open record replace them,
        // so a row may show a name that the filter did not test.
        if (!Accepts(filter, *details))
            continue;
        // An open record may carry names not saved yet.
        if (const int index = open ? open->IndexOfInternetPatientID(details->GetInternetPatientID(), 0) : -1;
            index >= 0)
            details->AssignFromRecord(*open->GetRecord(index));
        AddPatient(*details);
    }
    Resort();
    ClearSearch();
}

// This and the other SetItem methods change the cell text alone. The details held by the row stay
// as they were, and the list is not sorted again.
void TfrInternetPatientList::SetItemPatientID(QTreeWidgetItem* row, const QString& value)
{
    row->setText(0, value);
}

void TfrInternetPatientList::SetItemFirstName(QTreeWidgetItem* row, const QString& value)
{
    row->setText(1, value);
}

void TfrInternetPatientList::SetItemSurname(QTreeWidgetItem* row, const QString& value)
{
    row->setText(2, value);
}

void TfrInternetPatientList::SetItemDOB(QTreeWidgetItem* row, TDateTime value)
{
    row->setText(3, DateCell(value));
}

// Falls back to the row where the search started, so the list normally keeps a selection.
void TfrInternetPatientList::NoMatch(int startRow)
{
    FList->setCurrentItem(nullptr);
    if (QTreeWidgetItem* item = FList->topLevelItem(startRow)) {
        FList->setCurrentItem(item);
        item->setSelected(true);
    }
}

TfrInternetRecordList::TfrInternetRecordList(QWidget* parent)
    : TfrInternetListFrame(
          {{"Patient ID", 80}, {"First Name", 85}, {"Surname", 85}, {"Start Date", 75}, {"End Date", 75}},
          {TInternetListColumnKind::Digits, TInternetListColumnKind::Name, TInternetListColumnKind::Name,
           TInternetListColumnKind::Date, TInternetListColumnKind::Date},
          parent),
      lvRecords(FList)
{
}

// The icon follows the record's read-only flag, whereas the patient list uses the patient's.
QTreeWidgetItem* TfrInternetRecordList::AddRecord(const TInternetPersonalDetails& details)
{
    return AddDetailsRow({details.GetPatientID(), details.GetFirstName(), details.GetFamilyName(),
                          DateCell(details.GetStartDate()), DateCell(details.GetEndDate())},
                         details.GetReadOnlyRecord(), details);
}

// Adds to the rows already present, unlike LoadPatients, so a caller who wants a fresh list must
// clear it first. True when at least one row was added.
bool TfrInternetRecordList::LoadRecords(const TInternetDetailsFilter& filter)
{
    const int added = LoadRecordsInto(*this, filter);
    Resort();
    return added > 0;
}

// Returns the number of rows added, 0 when nothing could be loaded. It does not sort; that is left
// to the caller.
int TfrInternetRecordList::LoadRecordsInto(TfrInternetRecordList& view, const TInternetDetailsFilter& filter)
{
    TUpdateBracket bracket(*view.FList);
    TProcessMessageInPopup processor;
    const std::unique_ptr<TInternetPersonalDetailsList> records = LoadPersonalDetailsRecords(processor);
    int added = 0;
    for (int i = 0; records && i < records->GetCount(); ++i) {
        if (Accepts(filter, *records->GetItem(i))) {
            view.AddRecord(*records->GetItem(i));
            ++added;
        }
    }
    return added;
}

void TfrInternetRecordList::SetItemStartDate(QTreeWidgetItem* row, TDateTime value)
{
    row->setText(3, DateCell(value));
}

void TfrInternetRecordList::SetItemEndDate(QTreeWidgetItem* row, TDateTime value)
{
    row->setText(4, DateCell(value));
}

// Leaves nothing selected, unlike the patient list, which goes back to the start row.
void TfrInternetRecordList::NoMatch(int)
{
    FList->clearSelection();
}

// Merges by record id. With ids 1, 2, 3 in the list and 2, 3, 4 in fresh, Add gives 1, 2, 3, 4,
// RemoveMatching leaves 1, and RemoveNonMatching leaves 2, 3. The two must be different lists,
// because NewList clears the first before reading the second. Added rows go to the end unsorted.
void CombineResults(TfrInternetRecordList& list, TfrInternetRecordList& fresh, TCombineMode mode)
{
    QTreeWidget* rows = list.List();
    TUpdateBracket bracket(*rows);
    // A row without details counts as not in fresh, so RemoveNonMatching deletes it.
    auto inFresh = [&](int index) {
        const TInternetPersonalDetails* details = list.DetailsAt(index);
        return details && fresh.IndexOfServerRecordID(details->GetInternetRecordID()) >= 0;
    };
    switch (mode) {
    case TCombineMode::NewList:
        list.ClearRows();
        [[fallthrough]];
    case TCombineMode::Add:
        // NewList copies every row with details, repeated ids included. Add skips an id already
        // listed, which also covers one added earlier in this loop.
        for (int i = 0; i < fresh.List()->topLevelItemCount(); ++i)
            if (const TInternetPersonalDetails* details = fresh.DetailsAt(i))
                if (mode == TCombineMode::NewList ||
                    list.IndexOfServerRecordID(details->GetInternetRecordID()) < 0)
                    list.AddRecord(*details);
        break;
    case TCombineMode::RemoveNonMatching:
    case TCombineMode::RemoveMatching:
        // Runs backwards so that a removal does not shift the rows still to be visited. A taken
        // item belongs to the caller, hence the delete.
        for (int i = rows->topLevelItemCount() - 1; i >= 0; --i)
            if (inFresh(i) == (mode == TCombineMode::RemoveMatching))
                delete rows->takeTopLevelItem(i);
        break;
    }
    // Fresh is emptied in every mode, ready for the next set of results.
    fresh.ClearRows();
}

// Splits at any run of spaces, commas, tabs or line breaks: "12, 34" gives "12" and "34". An id
// that contains a space therefore becomes two entries.
QStringList SplitPIDList(const QString& text)
{
    static const QRegularExpression separators(QStringLiteral("[ ,\\r\\n\\t]+"));
    return text.split(separators, Qt::SkipEmptyParts);
}

// Needs the whole id, ignoring case: "12" does not match 123, though it does in MatchesPID. An
// empty list matches nothing.
bool MatchesPIDList(const TInternetPersonalDetails& details, const QStringList& ids)
{
    const QString id = details.GetPatientID().toLower();
    for (const QString& line : ids)
        if (line.trimmed().toLower() == id)
            return true;
    return false;
}

// Finds the text anywhere in the id; an empty text matches every entry.
bool MatchesPID(const TInternetPersonalDetails& details, const QString& pid)
{
    return details.GetPatientID().toLower().contains(pid.toLower());
}

// Both parts must match, and an empty part sets no condition, so two empty names accept every
// entry.
bool MatchesName(const TInternetPersonalDetails& details, const QString& familyName, const QString& firstName)
{
    if (!familyName.isEmpty() && !details.GetFamilyName().toLower().contains(familyName.toLower()))
        return false;
    return firstName.isEmpty() || details.GetFirstName().toLower().contains(firstName.toLower());
}

bool MatchesCompany(const TInternetPersonalDetails& details, const QString& company)
{
    return details.GetWorkplace().toLower().contains(company.toLower());
}

// The record must lie wholly within the range, limits included. For 10 to 20, a record from 10 to
// 20 passes and one from 12 to 21 does not; an end of 20.5 also fails, as fractions count.
bool MatchesDates(const TInternetPersonalDetails& details, double from, double to)
{
    return details.GetStartDate() >= from && details.GetEndDate() <= to;
}
