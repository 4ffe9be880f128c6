#pragma once
// What the two Access database imports (EasyOne, Spida 5) share: the database's own rules for the
// queries they run, rebuilt over the tables TAccessDatabase reads, and the steps around the queries:
// the user's choice of patients, one record per chosen patient, the progress bar, and handing the
// records out. The windows give the choice and the bar as callbacks, so everything here runs headless.

#include "sxaccess.h"
#include "sxdataset.h"
#include "sxmath.h"
#include "uiusermessageprocessor.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class TSpirometryReading;
class TSpirometryReadingContainer;
class TSpirometryRecord;
class TSpirometryRecordContainer;
class TStringList;

// The database's rules. Text is compared, grouped, made distinct and ordered without regard to case;
// a null text counts as the empty text there. Nulls order first; numbers compare as numbers.
namespace Jet
{

// The rows of a query or a table: field names and types, and one value per field in each row.
struct TRows {
    QStringList Names;
    std::vector<TFieldType> Types;
    std::vector<std::vector<QVariant>> Rows;
};

// Reads the columns of every row of the table, in table order (a missing table or column raises).
TRows ReadRows(TAccessDatabase& database, const QString& table, const QStringList& columns);
std::unique_ptr<TMemoryDataSet> ToDataSet(const TRows& rows);

int Compare(const QVariant& a, const QVariant& b);
// "=" of a condition: never true when either side is null.
bool Equal(const QVariant& a, const QVariant& b);
// The key under which DISTINCT and GROUP BY put a value together with the equal ones.
QString Key(const QVariant& value);
QString Key(const std::vector<QVariant>& values);
// "+" of texts: null when any part is null.
QVariant Concat(const std::vector<QVariant>& parts);
// cstr() of a value of the type; a date-time gives "dd/mm/yyyy", then " hh:nn:ss" when its time is not 0.
QVariant CStr(const QVariant& value, TFieldType type);

// ORDER BY: a stable sort of the rows by the fields (ties keep their order).
void OrderBy(TRows& rows, const std::vector<int>& fields);
// DISTINCT: the first row of each set of equal rows, in the order of those first rows.
void Distinct(TRows& rows);

} // namespace Jet

// What the windows give an import. Only the chooser is needed.
struct TAccessImportHooks {
    // Shows the names, all checked; gives the checked ones in the order of the list and true when the
    // user confirms, false when the user cancels.
    std::function<bool(const QStringList& names, QStringList& chosen)> ChoosePatients;
    std::function<void(int max)> StartProgress;
    std::function<void()> StepProgress;
    std::function<void()> FinishProgress;
};

class TAccessImport
{
public:
    static const QString CancelledMessage;

    explicit TAccessImport(TAccessImportHooks hooks);
    virtual ~TAccessImport();
    TAccessImport(const TAccessImport&) = delete;
    TAccessImport& operator=(const TAccessImport&) = delete;

    // Appends each chosen patient's record (its title with dates, its TSpirometryRecordContainer* as the
    // object, which the list's owner frees). Raises when the database cannot be read; a cancelled choice
    // reports CancelledMessage with "error" and appends nothing.
    virtual void Import(const QString& fileName, const IProcessUserMessagePtr& messages,
                        TStringList& records) = 0;

    const QStringList& GetChosenNames() const { return FChosen; }

protected:
    // Opens the file; raises EAccessError when it is no Access database.
    std::unique_ptr<TAccessDatabase> Connect(const QString& fileName) const;
    // Asks the user; false after reporting the cancel. Each chosen name gets a child processor of its
    // own when the processor nests.
    bool ChoosePatients(const QStringList& names, const IProcessUserMessagePtr& messages);
    // The index of the chosen name equal to the text without regard to case, -1 when none.
    int IndexOfChosen(const QString& name) const;
    // A new record with an open batch of changes for the chosen patient (one made before is freed).
    TSpirometryRecord& NewRecord(int index);
    // The chosen patient's record, null when none was made.
    TSpirometryRecord* RecordOf(int index) const;
    IProcessUserMessage& ChildOf(int index) const;
    void FreeRecords();
    // Runs the step with the bar started from 0 to max, finished also when the step raises; the records
    // made are freed when it raises.
    void WithProgress(int max, const std::function<void()>& step);
    void StepProgress() const;
    // A query's rows come patient after patient. Gives true when the row's name starts a new patient
    // (names compared without regard to case); the run then holds the name's index among the chosen,
    // and the bar steps for a chosen one.
    struct TPatientRun {
        bool Started = false;
        QString Name;
        int Index = -1;
    };
    bool NextPatient(TPatientRun& run, const QString& name) const;

    // A column of one of the ten measures (in measure order) and its factor.
    struct TMeasureColumn {
        const char* Column;
        double Factor;
    };
    // The row's ten measures: each column's value / divisor x its factor.
    static std::vector<Single> MeasureValues(TDataSet& row, const std::vector<TMeasureColumn>& columns,
                                             double divisor);
    // Rows of blows, patient by patient, become readings of the chosen patients: a row whose test (the
    // fields' values) differs from the row before, or whose patient does, starts a reading that startReading
    // dates; addBlow adds the row's blow. Each reading gets its best values once its last blow is in.
    void
    ReadBlows(TDataSet& rows, const QString& nameField, const QStringList& testFields,
              const std::function<void(TDataSet& row, TSpirometryReadingContainer& reading)>& startReading,
              const std::function<void(TDataSet& row, int patient, TSpirometryReading& reading)>& addBlow);
    // Each chosen patient's record in order: what the import does last, then its batch closed, marked as
    // needing saving, and appended.
    void HandOutRecords(TStringList& records, const std::function<void(int index, TSpirometryRecord&)>& last);

private:
    static void FreeRecord(std::unique_ptr<TSpirometryRecordContainer>& record);

    TAccessImportHooks FHooks;
    QStringList FChosen;
    std::vector<std::unique_ptr<TSpirometryRecordContainer>> FRecords;
    std::vector<IProcessUserMessagePtr> FChildren;
};
