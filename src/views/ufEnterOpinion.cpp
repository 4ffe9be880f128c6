/*
 * Builds the opinion dialog by adding a score box to the comment dialog, and carries one edit of
 * an existing opinion from lookup to replacement. EditOpinion finds the opinion in the record,
 * fills the cached dialog, runs it modally and copies the answers out before it asks for the
 * writable record. The position in the score box is the score itself, so nothing translates
 * between the two.
 */
#include "ufEnterOpinion.h"

#include "HelpPages.h"
#include "SXCom.h"
#include "SerixOpinion.h"
#include "personaldetailsfile.h"
#include "uspirometryrecord.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

TfEnterOpinion::TfEnterOpinion(QWidget* parent) : TEnterComments(parent)
{
    setObjectName(QStringLiteral("fEnterOpinion"));
    setWindowTitle(QStringLiteral("Enter Opinion"));
    gbComments->setTitle(QStringLiteral("Opinion"));
    lblVerdict = new QLabel(QStringLiteral("Score"), gbComments);
    cbVerdict = new QComboBox(gbComments);
    cbVerdict->setObjectName(QStringLiteral("cbVerdict"));
    // The order of these items is the numbering of the scores: index 0 is "Inadequate / Too
    // difficult to score", 5 is "Definite occupational asthma" and 6 is "No score entered". Moving
    // or inserting an item would change what GetScore returns and what SetScore shows.
    cbVerdict->addItems({QStringLiteral("Inadequate / Too difficult to score"),
                         QStringLiteral("No evidence of occupational asthma on this record"),
                         QStringLiteral("Occupational asthma unlikely but may need more investigation"),
                         QStringLiteral("50 Percent chance of occupational asthma"),
                         QStringLiteral("Probable occupational asthma"),
                         QStringLiteral("Definite occupational asthma"), QStringLiteral("No score entered")});
    cbVerdict->setMaxVisibleItems(7);
    lblVerdict->setBuddy(cbVerdict);
    FExtras->addWidget(lblVerdict);
    FExtras->addWidget(cbVerdict);
    SetHelpUrl(HelpPageLink(HelpPages::EnterOpinion));
}

int TfEnterOpinion::GetScore() const
{
    return cbVerdict->currentIndex();
}

void TfEnterOpinion::SetScore(int score)
{
    cbVerdict->setCurrentIndex(score);
}

TValidationResult TfEnterOpinion::Validate(QString& message)
{
    const TValidationResult inherited = TEnterComments::Validate(message);
    // The personal details check runs whatever the inherited check returned, and the two results
    // are then combined.
    return CombineValidation(inherited, ValidatePersonalDetails(GetRecord(), GetComment(), message));
}

TValidationResult TfEnterOpinion::ValidateComment(QString&)
{
    // Accepts any text, also an empty one, so an opinion can consist of its score alone.
    return vrAccept;
}

bool TfEnterOpinion::EditOpinion(TSpirometryRecordContainer& record, const TSerixOpinionReadOnly& opinion)
{
    const TSerixOpinionListReadOnly* opinions = record.GetRecordReadOnly()->GetOpinions();
    // Found by identity, not by content, so two opinions with equal text are not confused. A
    // negative index means the opinion is not in this record, and no dialog is shown.
    const int index = IndexByIdentity(*opinions, &opinion);
    if (index < 0)
        return false;

    auto* dialog = GetCachedInstance<TfEnterOpinion>();
    dialog->Setup(QStringLiteral("Edit Opinion"), QStringLiteral("Opinion:"), opinion.GetUsername());
    dialog->SetComment(opinion.GetOpinion());
    dialog->SetScore(opinion.GetScore());
    dialog->SetRecord(&record);
    const bool ok = dialog->exec() == mrOK;
    // The answers are copied out before the release, because the dialog is a shared cached
    // instance. It is also detached from the record, so it keeps no pointer to it between uses.
    const QString name = dialog->GetUserName();
    const QString text = dialog->GetComment();
    const auto score = static_cast<TExpertScore>(dialog->GetScore());
    dialog->SetRecord(nullptr);
    dialog->HideAndRelease();
    if (!ok)
        return false;

    TSpirometryRecord* editable = record.GetRecord();
    TSerixOpinionList* list = editable->GetOpinions();
    TSerixOpinion* old = list->GetOpinion(index);
    // The old date is taken before the replacement and given to the new entry, so an edit does not
    // redate the opinion.
    const TDateTime date = opinion.GetDate();
    ReplaceEntry(*list, *old, [&] { editable->AddOpinion(name, text, date, score); });
    ProgramOptions().SetUserName(name);
    return true;
}
