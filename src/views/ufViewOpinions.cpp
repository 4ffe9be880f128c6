/*
 * Fills the general window of record entries with the expert opinions of the current record. The
 * base class asks by index, and each override looks the opinion up again in the record, so none is
 * held between calls. Display uses the read-only record; changing the deletion mark goes through
 * the writable one, and editing is handed to the opinion dialog.
 */
#include "ufViewOpinions.h"

#include "SerixConstants.h"
#include "SerixOpinion.h"
#include "dates.h"
#include "services/ViewServices.h"
#include "ufEnterOpinion.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTreeWidget>

// The titles match the order of the texts in RowTexts: user name, score, opinion, date, deleted.
// The two must be changed together.
TfViewOpinions::TfViewOpinions(TVornMDIFrame* frame)
    : TfViewRecordEntries(frame,
                          {QStringLiteral("User Name"), QStringLiteral("Score"), QStringLiteral("Opinion"),
                           QStringLiteral("Date"), QStringLiteral("Deleted")},
                          {100, 120, 300, 145, 55}, {0, 2, 3})
{
    setObjectName(QStringLiteral("fViewOpinions"));
    setWindowTitle(QStringLiteral("Opinions"));
    SetViewWindowKinds(*this, {TViewWindowKind::ViewOpinions});
    gbOpinions->setObjectName(QStringLiteral("gbOpinions"));
    lvOpinions->setObjectName(QStringLiteral("lvOpinions"));
    mOpinion->setObjectName(QStringLiteral("mOpinion"));
    edtDate = AddDetail("edtDate", QStringLiteral("Date / Time opinion entered"));
    edtDeleted = AddDetail("edtDeleted", QStringLiteral("Current comment or deleted?"));
    edtUserName = AddDetail("edtUserName", QStringLiteral("User name of person entering comment"));
    edtScore = AddDetail("edtScore", QStringLiteral("Score"));
    // Comes last, once the boxes that ShowEntry and ClearEntry write to exist.
    BuildList();
}

int TfViewOpinions::EntryCount() const
{
    // Deleted opinions are counted as well, so an index here is a position in the record's full
    // list and can be passed on unchanged to GetItem and GetOpinion.
    return GetRecord()->GetOpinions()->GetCount();
}

bool TfViewOpinions::EntryDeleted(int index) const
{
    return GetRecord()->GetOpinions()->GetItem(index)->GetDeleted();
}

QStringList TfViewOpinions::RowTexts(int index) const
{
    const TSerixOpinionReadOnly* opinion = GetRecord()->GetOpinions()->GetItem(index);
    // The score is shown as the text the opinion gives for it, not as its number; ShowEntry uses
    // the same text.
    return {opinion->GetUsername(), opinion->GetScoreText(), opinion->GetOpinion(),
            DateToWords(opinion->GetDate(), true, true, QStringLiteral("mmmm"), QStringLiteral("yyyy")),
            YesNo(opinion->GetDeleted())};
}

void TfViewOpinions::ShowEntry(int index)
{
    const TSerixOpinionReadOnly* opinion = GetRecord()->GetOpinions()->GetItem(index);
    edtDate->setText(DateTimeToText(opinion->GetDate()));
    edtDeleted->setText(PaperTrailOrCurrent(opinion->GetDeleted()));
    edtUserName->setText(opinion->GetUsername());
    edtScore->setText(opinion->GetScoreText());
    mOpinion->setPlainText(opinion->GetOpinion());
}

void TfViewOpinions::ClearEntry()
{
    for (QLineEdit* box : {edtDate, edtDeleted, edtUserName, edtScore})
        box->clear();
}

void TfViewOpinions::EditEntry(int index)
{
    // An accepted edit adds a new opinion and marks the old one deleted. An index held from before
    // the edit therefore should not be taken to mean the edited text.
    TfEnterOpinion::EditOpinion(*GetRecordContainer(), *GetRecord()->GetOpinions()->GetItem(index));
}

void TfViewOpinions::SetEntryDeleted(int index, bool deleted)
{
    // GetOpinion on the writable list gives the opinion that can be changed, where GetItem above
    // serves reading. Passing false takes the mark off again.
    GetWritableRecord()->GetOpinions()->GetOpinion(index)->SetDeleted(deleted);
}
