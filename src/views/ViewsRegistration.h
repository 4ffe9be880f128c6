#pragma once
// The record windows and dialogs of this library as the main window and the reports reach them
// through the service registry.

#include "services/ViewServices.h"

class TViewCommentsMaker : public IfViewComments
{
public:
    TVornMDIChild* Create(TVornMDIFrame* frame, TSpirometryRecordContainer* record) override;
};

class TViewOpinionsMaker : public IfViewOpinions
{
public:
    TVornMDIChild* Create(TVornMDIFrame* frame, TSpirometryRecordContainer* record) override;
};

class TSerixReportMaker : public IfSerixReport
{
public:
    TVornMDIChild* Create(TVornMDIFrame* frame, TSpirometryRecordContainer* record) override;
};

class TSerixReportCombinedMaker : public IfSerixReportCombined
{
public:
    TVornMDIChild* Create(TVornMDIFrame* frame, TSpirometryRecordContainer* record) override;
};

class TSerialPlotMaker : public IfSerialPlot
{
public:
    TVornMDIChild* Create(TVornMDIFrame* frame, TSpirometryRecordContainer* record) override;
};

class TMaxMinMeanGraphMaker : public IMaxMinMeanGraph
{
public:
    TVornMDIChild* Create(TVornMDIFrame* frame, TSpirometryRecordContainer* record) override;
};

class TAverageWorkplaceMaker : public IFAverageWorkplace
{
public:
    TVornMDIChild* Create(TVornMDIFrame* frame, TSpirometryRecordContainer* record) override;
};

// The data sheet: a window for the record, switched to editing and shown at a week on request.
class TMDEMaker : public IfMDE
{
public:
    TVornMDIChild* Create(TVornMDIFrame* frame, TSpirometryRecordContainer* record) override;
    void SetEditing(TVornMDIChild* sheet) override;
    void ShowWeek(TVornMDIChild* sheet, TDateTime start) override;
};

// "Serix Comment" from the form cache, given back after use.
class TSerixCommentDialogs : public IfEnterCommentsForDateRange, public IfenterSerixComment
{
public:
    int Execute(QWidget* owner, TCommentEntry& entry) override;
    bool EditComment(QWidget* owner, TSpirometryRecordContainer& record,
                     const TSerixCommentReadOnly& comment) override;
};

class TOpinionDialogs : public IfEnterOpinion, public IfEditOpinion
{
public:
    int Execute(QWidget* owner, TOpinionEntry& entry) override;
    bool EditOpinion(QWidget* owner, TSpirometryRecordContainer& record,
                     const TSerixOpinionReadOnly& opinion) override;
};

class TInterpretationModeDialogs : public IfInterpretationMode
{
public:
    int Execute(QWidget* owner, const TInterpretationReadOnly& shown,
                TInterpretationContainer& result) override;
};

class TCheckAllOutliersDialogs : public Ifcheckalloutliers
{
public:
    bool Execute(QWidget* owner, TSpirometryRecordContainer& record,
                 const TCalculateSerix2bScore& score) override;
};

// "Patient Demographics" and "Many Patient Data Entry".
class THeaderDataDialogs : public IfHeaderDataEntry, public IfAllPatientHeaderDataEntry
{
public:
    int EditRecord(QWidget* owner, TSpirometryRecordContainer& record, const QString& userName) override;
    int Execute(QWidget* owner) override;
};

// Puts this library's windows and dialogs in their slots of the registry.
void RegisterViewServices();
