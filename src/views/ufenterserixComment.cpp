/*
 * Adds a check for personal details to the date range comment dialog and uses that dialog to edit
 * an existing comment. EditComment finds the comment in the record, loads it into a cached dialog,
 * and on OK adds a new comment in its place rather than changing the old one.
 */
#include "ufenterserixComment.h"

#include "HelpPages.h"
#include "SXCom.h"
#include "SerixComment.h"
#include "personaldetailsfile.h"
#include "uspirometryrecord.h"

TfenterSerixComment::TfenterSerixComment(QWidget* parent) : TfEnterCommentsForDateRange(parent)
{
    setObjectName(QStringLiteral("fenterSerixComment"));
    setWindowTitle(QStringLiteral("Serix Comment"));
    SetHelpUrl(HelpPageLink(HelpPages::EnterComment));
}

TValidationResult TfenterSerixComment::Validate(QString& message)
{
    // Called in a statement of its own so that the base check runs first; both checks write to the
    // same message, and C++ does not fix the order of arguments.
    const TValidationResult inherited = TfEnterCommentsForDateRange::Validate(message);
    return CombineValidation(inherited, ValidatePersonalDetails(GetRecord(), GetComment(), message));
}

bool TfenterSerixComment::EditComment(TSpirometryRecordContainer& record,
                                      const TSerixCommentReadOnly& comment)
{
    const TSerixCommentListReadOnly* comments = record.GetRecordReadOnly()->GetComments();
    // Searched by address, so two comments with equal text are not mixed up. A comment that is not
    // in this record ends the edit before any dialog appears.
    const int index = IndexByIdentity(*comments, &comment);
    if (index < 0)
        return false;

    auto* dialog = GetCachedInstance<TfenterSerixComment>();
    dialog->SetUserName(ProgramOptions().GetUserName());
    // The cached dialog may still hold the ranges of an earlier use.
    dialog->GetSuggestedRanges()->Clear();
    dialog->GetSuggestedRanges()->AddDateRange(QStringLiteral("Existing Dates"), comment.GetStartDate(),
                                               comment.GetEndDate());
    dialog->SetStartDate(comment.GetStartDate());
    dialog->SetEndDate(comment.GetEndDate());
    dialog->SetExclude(comment.GetExcludeReadings());
    dialog->SetComment(comment.GetComment());
    dialog->SetRecord(&record);
    dialog->SetDatesAdded(true);
    const bool ok = dialog->exec() == mrOK;
    // The answers are copied out before the dialog is released and may be used again elsewhere.
    const QString name = dialog->GetUserName();
    const QString text = dialog->GetComment();
    const bool exclude = dialog->GetExclude();
    const TDateTime start = dialog->GetStartDate();
    const TDateTime end = dialog->GetEndDate();
    dialog->SetRecord(nullptr);
    dialog->HideAndRelease();
    if (!ok)
        return false;

    TSpirometryRecord* editable = record.GetRecord();
    TSerixCommentList* list = editable->GetComments();
    // The index came from the read-only list, so both lists must have the same order.
    TSerixComment* old = list->GetComment(index);
    ReplaceEntry(*list, *old, [&] { editable->AddComment(name, text, exclude, start, end); });
    ProgramOptions().SetUserName(name);
    return true;
}
