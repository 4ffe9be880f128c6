#pragma once
// Small utilities of the database importers and the EPR database: collected database problems, the
// ids of a peak-flow record being saved into the EPR, and walks over the rows of a dataset.

#include "sxdataset.h"
#include "sxstringlist.h"
#include "vornlists.h"
#include "vorntypedlists.h"

#include <QString>

#include <functional>
#include <memory>

class TDatabaseError : public TVornObject
{
    SX_VORN_CLASS(TDatabaseError)
public:
    TDatabaseError(const QString& text, bool first, bool second, bool third)
        : FText(text), FFirst(first), FSecond(second), FThird(third)
    {
    }

    const QString& GetText() const { return FText; }
    // The EPR stores the first two with each problem: delete on save and combined.
    bool GetFirst() const { return FFirst; }
    bool GetSecond() const { return FSecond; }
    bool GetThird() const { return FThird; }

private:
    QString FText;
    bool FFirst;
    bool FSecond;
    bool FThird;
};

class TDatabaseErrorList : public TVerySimpleList
{
    SX_VORN_CLASS(TDatabaseErrorList)
public:
    void AddError(const QString& text, bool first, bool second, bool third);
    TDatabaseError* GetError(int index) const;
    // The texts in order, joined by CR LF.
    QString GetText() const;
};

// The database ids the EPR collects for one peak-flow record while it saves it.
class TDatabasePeakFlowData : public TVornObject
{
    SX_VORN_CLASS(TDatabasePeakFlowData)
public:
    TDatabasePeakFlowData();
    ~TDatabasePeakFlowData() override;

    qint32 FEPRRecordID = 0;
    std::unique_ptr<TIntegerListContainer> FAgentIDs;
    std::unique_ptr<TIntegerListContainer> FTreatmentIDs;
    std::unique_ptr<TIntegerListContainer> FDevelopmentSetIDs;
    std::unique_ptr<TIntegerListContainer> FJobIDs;
    // Parallel to the agent ids: entry i belongs to agent i.
    std::unique_ptr<TIntegerListContainer> FAgentConfirmedIDs;
    // Parallel to the job ids.
    std::unique_ptr<TIntegerListContainer> FJobExposedIDs;
    qint32 FCompanyID = 0;
    qint32 FPositiveGoldStandardReasonID = 0;
    qint32 FNegativeGoldStandardReasonID = 0;
    qint32 FMeterID = 0;
    qint32 FConfoundingFactorID = 0;
    qint32 FExposureLevelID = 0;
    qint32 FRaceID = 0;
};

// Called on each row; what the caller passes through travels in the callback's captures.
using TDataSetRowCallback = std::function<void(TDataSet& dataSet)>;

// With reopen the dataset is closed first; it is opened when it is not, then walked from the first row.
void ForEachRow(const TDataSetRowCallback& callback, TDataSet& dataSet, bool reopen);
// Adds the field's text of every row; with sort, a dataset that can be sorted is sorted by the field first.
void AddColumnToStrings(TStringList& strings, TDataSet& dataSet, const QString& fieldName, bool reopen,
                        bool sort);
void ColumnToStrings(TStringList& strings, TDataSet& dataSet, const QString& fieldName, bool reopen,
                     bool sort);
