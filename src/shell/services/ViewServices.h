#pragma once
// Services of the graphs, record windows and record dialogs, as the main window and its commands reach
// them. Each window slot makes one kind of child window; the window carries its kind (with the kinds it
// derives from), by which the main window finds an open one before it makes another. With a slot empty
// the command of that window or dialog is disabled, and the main window makes none.

#include "sxdatetime.h"

#include <QList>
#include <QString>

#include <functional>

class QObject;
class QWidget;
class TCalculateSerix2bScore;
class TInterpretationContainer;
class TInterpretationReadOnly;
class TSerixCommentReadOnly;
class TSerixOpinionReadOnly;
class TSpirometryRecordContainer;
class TVornDateRangeList;
class TVornMDIChild;
class TVornMDIFrame;

enum class TViewWindowKind {
    MaxMinMeanGraph,     // "Max / Min / Mean Graph" (the daily graph)
    SerixReport,         // "Serix Report"
    SerixReportCombined, // "Combined Report"
    SerialPlot,          // "Serial Plot"
    MDE,                 // "Data Sheet"
    ViewComments,        // "Exclusions and Comments"
    ViewOpinions,        // "Opinions"
    AverageWorkplace,    // "Average Workplace"
    MarginalDecisions,   // "Marginal "Interpretation" Decisions"
    InternetPatient,     // a window that shows one server patient
};

// Marks a window with its own kind and the kinds of the windows it derives from.
void SetViewWindowKinds(QObject& window, const QList<TViewWindowKind>& kinds);
// True when the window was marked with the kind, as its own or one it derives from.
bool IsViewWindowOfKind(const QObject* window, TViewWindowKind kind);

// Makes a child window of its kind in the frame; the caller shows it. The record windows are made with
// the current record (none for the windows that show no record; the comments and opinions windows are
// given it afterwards through SetRecordContainer), and mark themselves with their kinds.
class IViewWindowMaker
{
public:
    virtual ~IViewWindowMaker() = default;
    virtual TVornMDIChild* Create(TVornMDIFrame* frame, TSpirometryRecordContainer* record) = 0;
};

class IMaxMinMeanGraph : public IViewWindowMaker
{
public:
    static constexpr TViewWindowKind Kind = TViewWindowKind::MaxMinMeanGraph;
};
class IfSerixReport : public IViewWindowMaker
{
public:
    static constexpr TViewWindowKind Kind = TViewWindowKind::SerixReport;
};
// Also a listener of the file controller from its creation to its destruction.
class IfSerixReportCombined : public IViewWindowMaker
{
public:
    static constexpr TViewWindowKind Kind = TViewWindowKind::SerixReportCombined;
};
class IfSerialPlot : public IViewWindowMaker
{
public:
    static constexpr TViewWindowKind Kind = TViewWindowKind::SerialPlot;
};
class IfViewComments : public IViewWindowMaker
{
public:
    static constexpr TViewWindowKind Kind = TViewWindowKind::ViewComments;
};
class IfViewOpinions : public IViewWindowMaker
{
public:
    static constexpr TViewWindowKind Kind = TViewWindowKind::ViewOpinions;
};
// Draws over every open record and closes itself when none is left.
class IFAverageWorkplace : public IViewWindowMaker
{
public:
    static constexpr TViewWindowKind Kind = TViewWindowKind::AverageWorkplace;
};
// The data sheet; a new record's sheet is switched to editing and shows the week that starts at a date
// (clamped to the record's dates).
class IfMDE : public IViewWindowMaker
{
public:
    static constexpr TViewWindowKind Kind = TViewWindowKind::MDE;
    virtual void SetEditing(TVornMDIChild* sheet) = 0;
    virtual void ShowWeek(TVornMDIChild* sheet, TDateTime start) = 0;
};

// The record drop-down, from the form cache: given the current record and what to do with the record
// chosen. The main window sizes, places and shows its widget as a pop-up and gives it back with Release.
class IRecordList
{
public:
    virtual ~IRecordList() = default;
    virtual QWidget* GetWidget() = 0;
    virtual void SetRecordContainer(TSpirometryRecordContainer* record) = 0;
    virtual void SetOnChoose(std::function<void(TSpirometryRecordContainer* record)> choose) = 0;
};
class Ifrecordlist
{
public:
    virtual ~Ifrecordlist() = default;
    virtual IRecordList* Take() = 0;
    virtual void Release(IRecordList* list) = 0;
};

// "Patient Demographics" for the record, with the user's name as the default author: 1 when the record
// was changed and saved back.
class IfHeaderDataEntry
{
public:
    virtual ~IfHeaderDataEntry() = default;
    virtual int EditRecord(QWidget* owner, TSpirometryRecordContainer& record, const QString& userName) = 0;
};

// Header data for several open records in one dialog (the file controller's records and chooser).
class IfAllPatientHeaderDataEntry
{
public:
    virtual ~IfAllPatientHeaderDataEntry() = default;
    virtual int Execute(QWidget* owner) = 0;
};

// "Serix Comment": the entry is shown and, after OK, read back (OK validates it).
struct TCommentEntry {
    TSpirometryRecordContainer* Record = nullptr;
    TVornDateRangeList* SuggestedRanges = nullptr; // the caller's, may be filled
    QString Author;
    QString Comment;
    bool Exclude = false;
    TDateTime Start = 0;
    TDateTime End = 0;
};
class IfEnterCommentsForDateRange
{
public:
    virtual ~IfEnterCommentsForDateRange() = default;
    virtual int Execute(QWidget* owner, TCommentEntry& entry) = 0;
};

// Edits a comment of the record: on OK a new comment with the entered texts and the old one marked
// deleted, and the entered name becomes the user's name. True on OK.
class IfenterSerixComment
{
public:
    virtual ~IfenterSerixComment() = default;
    virtual bool EditComment(QWidget* owner, TSpirometryRecordContainer& record,
                             const TSerixCommentReadOnly& comment) = 0;
};

// "Enter Opinion": the entry is shown and, after the dialog, read back.
struct TOpinionEntry {
    TSpirometryRecordContainer* Record = nullptr;
    QString Caption;
    QString Label;
    QString Author;
    QString Opinion;
    int Score = 0; // 0..6
};
class IfEnterOpinion
{
public:
    virtual ~IfEnterOpinion() = default;
    virtual int Execute(QWidget* owner, TOpinionEntry& entry) = 0;
};

// As IfenterSerixComment for an opinion; the new opinion keeps the old one's date.
class IfEditOpinion
{
public:
    virtual ~IfEditOpinion() = default;
    virtual bool EditOpinion(QWidget* owner, TSpirometryRecordContainer& record,
                             const TSerixOpinionReadOnly& opinion) = 0;
};

// "Outlying readings": on OK every outlying reading of the score that has a source reading is marked
// "Checked and Good" and the statement becomes a comment over the record's whole days. True on OK.
class Ifcheckalloutliers
{
public:
    virtual ~Ifcheckalloutliers() = default;
    virtual bool Execute(QWidget* owner, TSpirometryRecordContainer& record,
                         const TCalculateSerix2bScore& score) = 0;
};

// The "Interpretation" mode dialog: shows the settings and, after OK, reads them back into the result.
class IfInterpretationMode
{
public:
    virtual ~IfInterpretationMode() = default;
    virtual int Execute(QWidget* owner, const TInterpretationReadOnly& shown,
                        TInterpretationContainer& result) = 0;
};
