/*
 * Gathers database problems as list items, sets up the id lists of a peak-flow record, and walks
 * dataset rows. The column functions build on each other: ColumnToStrings clears the target and
 * calls AddColumnToStrings, which sorts if asked and passes ForEachRow a callback that adds one
 * text per row.
 */
#include "DBUtils.h"

void TDatabaseErrorList::AddError(const QString& text, bool first, bool second, bool third)
{
    Add(std::make_unique<TDatabaseError>(text, first, second, third));
}

TDatabaseError* TDatabaseErrorList::GetError(int index) const
{
    return CheckedCast<TDatabaseError>(GetItem(index));
}

QString TDatabaseErrorList::GetText() const
{
    QString result;
    for (int i = 0; i < GetCount(); ++i) {
        if (i > 0)
            result += QStringLiteral("\r\n");
        result += GetError(i)->GetText();
    }
    return result;
}

// All six lists exist from construction on, so ids can be added without null tests.
TDatabasePeakFlowData::TDatabasePeakFlowData()
    : FAgentIDs(std::make_unique<TIntegerListContainer>()),
      FTreatmentIDs(std::make_unique<TIntegerListContainer>()),
      FDevelopmentSetIDs(std::make_unique<TIntegerListContainer>()),
      FJobIDs(std::make_unique<TIntegerListContainer>()),
      FAgentConfirmedIDs(std::make_unique<TIntegerListContainer>()),
      FJobExposedIDs(std::make_unique<TIntegerListContainer>())
{
}

TDatabasePeakFlowData::~TDatabasePeakFlowData() = default;

void ForEachRow(const TDataSetRowCallback& callback, TDataSet& dataSet, bool reopen)
{
    if (reopen)
        dataSet.Close();
    if (!dataSet.GetActive())
        dataSet.Open();
    // An already open dataset is rewound, and it is left open at its end. The callback must not
    // move the cursor, or Next would skip or repeat rows.
    dataSet.First();
    while (!dataSet.Eof()) {
        callback(dataSet);
        dataSet.Next();
    }
}

void AddColumnToStrings(TStringList& strings, TDataSet& dataSet, const QString& fieldName, bool reopen,
                        bool sort)
{
    // A dataset that cannot sort is read in its own order, with no error.
    if (sort && dataSet.CanSort()) {
        if (!dataSet.GetActive())
            dataSet.Open();
        dataSet.Sort(fieldName);
    }
    ForEachRow([&](TDataSet& rows) { strings.Add(rows.FieldByName(fieldName).AsString()); }, dataSet, reopen);
}

void ColumnToStrings(TStringList& strings, TDataSet& dataSet, const QString& fieldName, bool reopen,
                     bool sort)
{
    strings.Clear();
    AddColumnToStrings(strings, dataSet, fieldName, reopen, sort);
}
