#pragma once
// The patient and record lists of the local patient-details file: an incremental search over the rows and
// sorting by a header click.

#include "sxdatetime.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class TInternetPersonalDetails;
class QTreeWidget;
class QTreeWidgetItem;

// Which entries of the patient-details file a list shows; an empty filter takes every entry.
using TInternetDetailsFilter = std::function<bool(const TInternetPersonalDetails& details)>;

enum class TInternetListColumnKind { Digits, Name, Date };

// -1, 0 or 1. Digits compare as numbers of any length (a text without digits is 0); names by the user's
// locale ignoring case; dates as "dd/mm/yyyy", or as text when either cell is not such a date.
int CompareInternetListCells(TInternetListColumnKind kind, const QString& a, const QString& b);

// The first row from the start row on, wrapping, whose cells hold the text ignoring case; -1 when none.
int FindIncrementalMatch(const QList<QStringList>& rows, int start, const QString& text);

class TfrInternetListFrame : public QWidget
{
    Q_OBJECT
public:
    QLabel* pincrementalsearch;

    QTreeWidget* List() const { return FList; }
    void SetIncrementalSearch(bool on);
    bool GetIncrementalSearch() const { return FIncrementalSearch; }
    const QString& GetSearchText() const { return FSearchText; }
    int GetSortColumn() const { return FSortColumn; }
    int GetSortDirection() const { return FSortDirection; }
    bool HasSelection() const;

    void ColumnClick(int column);
    void Resort();
    // The compare of two rows in the sort column, times the direction; 0 leaves the pair unordered.
    int CompareRows(const QTreeWidgetItem& a, const QTreeWidgetItem& b) const;
    QTreeWidgetItem* AddRow(const QStringList& cells, bool readOnly);

    // Rows shown with check boxes, unticked.
    void SetCheckBoxes(bool on);
    bool AnyChecked() const;
    // The row's own copy of its details; nil for a row without.
    TInternetPersonalDetails* DetailsAt(int index) const;
    TInternetPersonalDetails* SelectedDetails() const;
    int IndexOfServerPatientID(qint32 id) const;
    int IndexOfServerRecordID(qint32 id) const;
    bool SelectServerPatientID(qint32 id);
    // Patient id, first name and surname all equal ignoring case; false when all three are empty.
    bool SelectPatient(const QString& patientID, const QString& firstName, const QString& surname);
    void ClearRows();
    // Brings the row near the top: the row before it is the first one shown.
    void ScrollRowToTop(int index);
    // Each column as wide as the wider of its content and its header; the first one wider still for the
    // image and the check box.
    void AutoSizeColumns();
    virtual void PrepareList() {}

protected:
    TfrInternetListFrame(const QList<std::pair<QString, int>>& columns, QList<TInternetListColumnKind> kinds,
                         QWidget* parent);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void RunSearch();
    virtual void NoMatch(int startRow) = 0;
    void ClearSearch();

    QTreeWidgetItem* AddDetailsRow(const QStringList& cells, bool readOnly,
                                   const TInternetPersonalDetails& details);
    void SelectRow(int index);

    QTreeWidget* FList;
    int FSearchStart = -1;

private:
    int IndexOfID(qint32 (TInternetPersonalDetails::*get)() const, qint32 id) const;

    QList<TInternetListColumnKind> FKinds;
    bool FIncrementalSearch = true;
    bool FCheckBoxes = false;
    QString FSearchText;
    int FSortColumn = 2;
    int FSortDirection = 1;
};

class TfrInternetPatientList : public TfrInternetListFrame
{
    Q_OBJECT
public:
    explicit TfrInternetPatientList(QWidget* parent = nullptr);
    QTreeWidget* lvpatients;
    QTreeWidgetItem* AddPatient(const TInternetPersonalDetails& details);
    void CopyCheckedTo(TfrInternetPatientList& other) const;
    // False, after telling the user, when there is no patient-details file; else fills the list.
    bool LoadPatients(const TInternetDetailsFilter& filter = {});
    // The patients of the patient-details file that the filter takes, with the names of an open record of
    // the same server patient where there is one; then sorted, with the search cleared.
    void FillPatients(const TInternetDetailsFilter& filter = {});
    void ClearPatients() { ClearRows(); }
    void SetItemPatientID(QTreeWidgetItem* row, const QString& value);
    void SetItemFirstName(QTreeWidgetItem* row, const QString& value);
    void SetItemSurname(QTreeWidgetItem* row, const QString& value);
    void SetItemDOB(QTreeWidgetItem* row, TDateTime value);

protected:
    void NoMatch(int startRow) override;
};

class TfrInternetRecordList : public TfrInternetListFrame
{
    Q_OBJECT
public:
    explicit TfrInternetRecordList(QWidget* parent = nullptr);
    QTreeWidget* lvRecords;
    QTreeWidgetItem* AddRecord(const TInternetPersonalDetails& details);
    // Fills this list (LoadRecordsInto), sorts it and tells whether any row was added.
    bool LoadRecords(const TInternetDetailsFilter& filter = {});
    // Adds to the view a row for every record of the patient-details file that the filter takes; the
    // number added (none when the file cannot be read, which the user is told).
    static int LoadRecordsInto(TfrInternetRecordList& view, const TInternetDetailsFilter& filter = {});
    void SetItemStartDate(QTreeWidgetItem* row, TDateTime value);
    void SetItemEndDate(QTreeWidgetItem* row, TDateTime value);

protected:
    void NoMatch(int startRow) override;
};

// How new search results join a record list: 1 starts a new list, 2 adds the records not yet in it,
// 3 removes the records not among the new ones, 4 removes those among them. The new results are emptied.
enum class TCombineMode { NewList = 1, Add = 2, RemoveNonMatching = 3, RemoveMatching = 4 };
void CombineResults(TfrInternetRecordList& list, TfrInternetRecordList& fresh, TCombineMode mode);

// The patient ids of a pasted list: split at blanks, commas, line ends and tabs.
QStringList SplitPIDList(const QString& text);
// Whether the record's patient id equals one of the ids, ignoring case.
bool MatchesPIDList(const TInternetPersonalDetails& details, const QStringList& ids);

// The local searches of the open dialog over the records of the patient-details file; texts match as
// parts, ignoring case. An empty name box places no condition.
bool MatchesPID(const TInternetPersonalDetails& details, const QString& pid);
bool MatchesName(const TInternetPersonalDetails& details, const QString& familyName,
                 const QString& firstName);
bool MatchesCompany(const TInternetPersonalDetails& details, const QString& company);
bool MatchesDates(const TInternetPersonalDetails& details, double from, double to);
