/*
 * Connects service interfaces to the windows and dialogs that carry them out, so callers can ask
 * the registry without including the window classes. Makers return a new window on each call. The
 * dialog classes borrow a cached form instead: they load it, run it modally, read the results,
 * clear its pointers to the caller's objects and release it. RegisterViewServices puts one shared
 * object of each class into the registry and has to run before these services are requested.
 */
#include "ViewsRegistration.h"

#include "ServiceRegistry.h"
#include "interpretation.h"
#include "uHeaderDataEntry.h"
#include "uInterpretationMode.h"
#include "uMDE.h"
#include "uSerialPlot.h"
#include "uSerixReport.h"
#include "ufAverageWorkplace.h"
#include "ufEPRSelectValue.h"
#include "ufEnterOpinion.h"
#include "ufSerixReportCombined.h"
#include "ufViewComments.h"
#include "ufViewOpinions.h"
#include "ufcheckalloutliers.h"
#include "ufenterserixComment.h"
#include "umanypatientdataentry.h"
#include "umaxMinMeanGraph.h"
#include "vorntypedlists.h"

// The record argument is not passed on, as this window's constructor takes the frame alone. The
// opinions and average workplace makers do the same.
TVornMDIChild* TViewCommentsMaker::Create(TVornMDIFrame* frame, TSpirometryRecordContainer*)
{
    return new TfViewComments(frame);
}

TVornMDIChild* TViewOpinionsMaker::Create(TVornMDIFrame* frame, TSpirometryRecordContainer*)
{
    return new TfViewOpinions(frame);
}

TVornMDIChild* TSerixReportMaker::Create(TVornMDIFrame* frame, TSpirometryRecordContainer* record)
{
    return new TfSerixReport(frame, record);
}

TVornMDIChild* TSerixReportCombinedMaker::Create(TVornMDIFrame* frame, TSpirometryRecordContainer* record)
{
    return new TfSerixReportCombined(frame, record);
}

TVornMDIChild* TSerialPlotMaker::Create(TVornMDIFrame* frame, TSpirometryRecordContainer* record)
{
    return new TfSerialPlot(frame, record);
}

TVornMDIChild* TMaxMinMeanGraphMaker::Create(TVornMDIFrame* frame, TSpirometryRecordContainer* record)
{
    return new TMaxMinMeanGraph(frame, record);
}

TVornMDIChild* TAverageWorkplaceMaker::Create(TVornMDIFrame* frame, TSpirometryRecordContainer*)
{
    return new TFAverageWorkplace(frame);
}

TVornMDIChild* TMDEMaker::Create(TVornMDIFrame* frame, TSpirometryRecordContainer* record)
{
    return new TfMDE(frame, false, record);
}

// The caller knows the sheet only as a general child window. The cast gives null for a null
// pointer or any other window type, and the call then does nothing; ShowWeek works the same way.
void TMDEMaker::SetEditing(TVornMDIChild* sheet)
{
    if (auto* dataSheet = qobject_cast<TfMDE*>(sheet))
        dataSheet->SetReadOnly(false);
}

void TMDEMaker::ShowWeek(TVornMDIChild* sheet, TDateTime start)
{
    if (auto* dataSheet = qobject_cast<TfMDE*>(sheet))
        dataSheet->ShowWeekStarting(start);
}

// Copies the entry into the cached form, runs it and copies the fields back. The copying back
// happens on cancel too, so a caller must check the result before using the entry. The parent
// widget is not used.
int TSerixCommentDialogs::Execute(QWidget*, TCommentEntry& entry)
{
    auto* dialog = TVornForm::GetCachedInstance<TfenterSerixComment>();
    TVornDateRangeList* ranges = dialog->GetSuggestedRanges();
    // The form is reused, so ranges from an earlier call must go even when this entry brings none.
    ranges->Clear();
    if (entry.SuggestedRanges)
        for (int i = 0; i < entry.SuggestedRanges->GetCount(); ++i) {
            const TVornDateRangeReadOnly* range = entry.SuggestedRanges->GetDateRange(i);
            // Copies the text and both dates, so the form's list does not depend on the entry's
            // list.
            ranges->AddDateRange(range->GetText(), range->GetStartDate(), range->GetEndDate());
        }
    dialog->SetUserName(entry.Author);
    dialog->SetComment(entry.Comment);
    dialog->SetExclude(entry.Exclude);
    dialog->SetStartDate(entry.Start);
    dialog->SetEndDate(entry.End);
    dialog->SetRecord(entry.Record);
    const int result = dialog->exec();
    entry.Author = dialog->GetUserName();
    entry.Comment = dialog->GetComment();
    entry.Exclude = dialog->GetExclude();
    entry.Start = dialog->GetStartDate();
    entry.End = dialog->GetEndDate();
    // The cached form outlives this call, while the record belongs to the caller; a pointer left
    // behind could dangle.
    dialog->SetRecord(nullptr);
    // Released last, after the fields have been read, because the next user of the form may
    // overwrite them.
    dialog->HideAndRelease();
    // Any answer other than mrOK, such as closing the window, is reported as mrCancel.
    return result == mrOK ? mrOK : mrCancel;
}

bool TSerixCommentDialogs::EditComment(QWidget*, TSpirometryRecordContainer& record,
                                       const TSerixCommentReadOnly& comment)
{
    return TfenterSerixComment::EditComment(record, comment);
}

// Follows the same steps as the comment dialog: the author, opinion and score are written back
// even on cancel, and the record is detached before the release.
int TOpinionDialogs::Execute(QWidget*, TOpinionEntry& entry)
{
    auto* dialog = TVornForm::GetCachedInstance<TfEnterOpinion>();
    dialog->Setup(entry.Caption, entry.Label, entry.Author);
    dialog->SetComment(entry.Opinion);
    dialog->SetScore(entry.Score);
    dialog->SetRecord(entry.Record);
    const int result = dialog->exec();
    entry.Author = dialog->GetUserName();
    entry.Opinion = dialog->GetComment();
    entry.Score = dialog->GetScore();
    dialog->SetRecord(nullptr);
    dialog->HideAndRelease();
    return result == mrOK ? mrOK : mrCancel;
}

bool TOpinionDialogs::EditOpinion(QWidget*, TSpirometryRecordContainer& record,
                                  const TSerixOpinionReadOnly& opinion)
{
    return TfEnterOpinion::EditOpinion(record, opinion);
}

// The settings shown and the settings changed are separate objects. The result is written only on
// mrOK, so after a cancel it keeps what it held before.
int TInterpretationModeDialogs::Execute(QWidget*, const TInterpretationReadOnly& shown,
                                        TInterpretationContainer& result)
{
    TfInterpretationMode* dialog = TfInterpretationMode::GetCachedForm();
    dialog->ShowSettings(shown);
    const int answer = dialog->exec();
    if (answer == mrOK)
        dialog->StoreSettings(*result.GetInterpretation());
    dialog->HideAndRelease();
    return answer == mrOK ? mrOK : mrCancel;
}

// The form gets the addresses of the caller's record and score, which must stay valid until exec
// returns. Both are cleared before the form goes back to the cache.
bool TCheckAllOutliersDialogs::Execute(QWidget*, TSpirometryRecordContainer& record,
                                       const TCalculateSerix2bScore& score)
{
    auto* dialog = TVornForm::GetCachedInstance<Tfcheckalloutliers>();
    dialog->SetRecord(&record);
    dialog->SetScore(&score);
    const int answer = dialog->exec();
    dialog->SetRecord(nullptr);
    dialog->SetScore(nullptr);
    dialog->HideAndRelease();
    return answer == mrOK;
}

int THeaderDataDialogs::EditRecord(QWidget*, TSpirometryRecordContainer& record, const QString& userName)
{
    return TfHeaderDataEntry::EditHeaderData(record, userName);
}

// Runs the data entry on a temporary object that is gone when the statement ends, and reports mrOK
// whenever Run returns.
int THeaderDataDialogs::Execute(QWidget*)
{
    TManyPatientDataEntry().Run();
    return mrOK;
}

void RegisterViewServices()
{
    Services().Register<IfViewComments>(std::make_shared<TViewCommentsMaker>());
    Services().Register<IfViewOpinions>(std::make_shared<TViewOpinionsMaker>());
    Services().Register<IfSerixReport>(std::make_shared<TSerixReportMaker>());
    Services().Register<IfSerixReportCombined>(std::make_shared<TSerixReportCombinedMaker>());
    Services().Register<IfSerialPlot>(std::make_shared<TSerialPlotMaker>());
    Services().Register<IMaxMinMeanGraph>(std::make_shared<TMaxMinMeanGraphMaker>());
    Services().Register<IFAverageWorkplace>(std::make_shared<TAverageWorkplaceMaker>());
    Services().Register<IfMDE>(std::make_shared<TMDEMaker>());
    // One object serves both comment interfaces, so it is created once and registered under each.
    // The opinion and header data dialogs below are shared the same way.
    auto comments = std::make_shared<TSerixCommentDialogs>();
    Services().Register<IfEnterCommentsForDateRange>(comments);
    Services().Register<IfenterSerixComment>(comments);
    auto opinions = std::make_shared<TOpinionDialogs>();
    Services().Register<IfEnterOpinion>(opinions);
    Services().Register<IfEditOpinion>(opinions);
    Services().Register<IfInterpretationMode>(std::make_shared<TInterpretationModeDialogs>());
    Services().Register<Ifcheckalloutliers>(std::make_shared<TCheckAllOutliersDialogs>());
    auto header = std::make_shared<THeaderDataDialogs>();
    Services().Register<IfHeaderDataEntry>(header);
    Services().Register<IfAllPatientHeaderDataEntry>(header);
    Services().Register<IEPRValueLists>(std::make_shared<TEPRModuleValueLists>());
}
