/*
 * Fills the general window of record entries with the comments of the current record. The base
 * class works by index, and the overrides here turn that index into a comment of the record for
 * the list row, the detail boxes, the edit dialog and the deletion mark. Reading goes through the
 * read-only record, and only SetEntryDeleted asks for the writable one. Each override fetches the
 * comment afresh, so no pointer to one is kept between calls.
 */
#include "ufViewComments.h"

#include "SerixComment.h"
#include "SerixConstants.h"
#include "dates.h"
#include "services/ViewServices.h"
#include "ufenterserixComment.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTreeWidget>

// The titles are in the order in which RowTexts returns its texts: dates, excluded, deleted, user
// name, comment. A column added or moved here needs the same change there.
TfViewComments::TfViewComments(TVornMDIFrame* frame)
    : TfViewRecordEntries(frame,
                          {QStringLiteral("Dates"), QStringLiteral("Excluded"), QStringLiteral("Deleted"),
                           QStringLiteral("User Name"), QStringLiteral("Comments")},
                          {145, 60, 55, 80, 142}, {0, 3, 4})
{
    setObjectName(QStringLiteral("fViewComments"));
    setWindowTitle(QStringLiteral("Exclusions and Comments"));
    SetViewWindowKinds(*this, {TViewWindowKind::ViewComments});
    // These names are references to the base's widgets, so this names the widgets the base
    // created.
    gbComments->setObjectName(QStringLiteral("gbComments"));
    lvComments->setObjectName(QStringLiteral("lvComments"));
    mComment->setObjectName(QStringLiteral("mComment"));
    edtStartDate = AddDetail("edtStartDate", QStringLiteral("Start of date / time range "));
    edtEndDate = AddDetail("edtEndDate", QStringLiteral("End of date / time range"));
    edtExcluded = AddDetail("edtExcluded", QStringLiteral("Readings excluded between these dates?"));
    edtDeleted = AddDetail("edtDeleted", QStringLiteral("Current comment or deleted?"));
    edtUserName = AddDetail("edtUserName", QStringLiteral("User name of person entering comment"));
    // Called after the detail boxes are made, because ShowEntry and ClearEntry write through their
    // pointers, which have no value until then.
    BuildList();
}

int TfViewComments::EntryCount() const
{
    // Counts deleted comments too, as they stay in the list with a mark. The index passed to the
    // other overrides is a position in this full list.
    return GetRecord()->GetComments()->GetCount();
}

bool TfViewComments::EntryDeleted(int index) const
{
    return GetRecord()->GetComments()->GetItem(index)->GetDeleted();
}

QStringList TfViewComments::RowTexts(int index) const
{
    const TSerixCommentReadOnly* comment = GetRecord()->GetComments()->GetItem(index);
    // The row puts both ends of the range into one phrase, while ShowEntry gives each end a box of
    // its own.
    return {DateRangeToWords(comment->GetStartDate(), comment->GetEndDate(), true, true,
                             QStringLiteral("mmmm"), QStringLiteral("yyyy")),
            YesNo(comment->GetExcludeReadings()), YesNo(comment->GetDeleted()), comment->GetUsername(),
            comment->GetComment()};
}

void TfViewComments::ShowEntry(int index)
{
    const TSerixCommentReadOnly* comment = GetRecord()->GetComments()->GetItem(index);
    edtStartDate->setText(DateTimeToText(comment->GetStartDate()));
    edtEndDate->setText(DateTimeToText(comment->GetEndDate()));
    edtExcluded->setText(YesNo(comment->GetExcludeReadings()));
    // The row answers "Deleted" with yes or no; the box words the same flag as paper trail or
    // current.
    edtDeleted->setText(PaperTrailOrCurrent(comment->GetDeleted()));
    edtUserName->setText(comment->GetUsername());
    mComment->setPlainText(comment->GetComment());
}

void TfViewComments::ClearEntry()
{
    for (QLineEdit* box : {edtStartDate, edtEndDate, edtExcluded, edtDeleted, edtUserName})
        box->clear();
}

void TfViewComments::EditEntry(int index)
{
    // The dialog gets the record's container as well as the comment, since the comment passed is
    // read-only and cannot be changed through itself.
    TfenterSerixComment::EditComment(*GetRecordContainer(), *GetRecord()->GetComments()->GetItem(index));
}

void TfViewComments::SetEntryDeleted(int index, bool deleted)
{
    // Sets the mark either way, so the same call deletes and restores. The comment is not taken
    // out of the list, and the indexes of the others stay as they are.
    GetWritableRecord()->GetComments()->GetComment(index)->SetDeleted(deleted);
}
