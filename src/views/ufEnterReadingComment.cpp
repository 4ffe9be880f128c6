/*
 * Builds the dialog for the comment and check status of one blow on top of the general comment
 * dialog. FormCreate fills the status box in the numeric order of TReadingStatus, which lets
 * LoadFromReading and GetStatus use the box's index as the status. The name and the comment are
 * each accepted as they are, so what remains is the inherited check and the personal details
 * check.
 */
#include "ufEnterReadingComment.h"

#include "SerixConstants.h"
#include "uspirometrytimeline.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

TfEnterReadingComments::TfEnterReadingComments(QWidget* parent) : TEnterComments(parent)
{
    setObjectName(QStringLiteral("fEnterReadingComments"));
    setWindowTitle(QStringLiteral("Comments ..."));
    lblStatus = new QLabel(QStringLiteral("This blow is:"), gbComments);
    cbStatus = new QComboBox(gbComments);
    cbStatus->setObjectName(QStringLiteral("cbStatus"));
    lblStatus->setBuddy(cbStatus);
    // The note takes its wording from ReadingStatusToString, as the list does, so the quoted
    // status matches the entry to pick.
    lblNote =
        new QLabel(QStringLiteral("Setting to ") + QLatin1Char('"') + ReadingStatusToString(rsCheckedAndBad) +
                       QLatin1Char('"') + QStringLiteral(" will exclude the reading from the analysis"),
                   gbComments);
    lblNote->setWordWrap(true);
    FExtras->addWidget(lblStatus);
    FExtras->addWidget(cbStatus);
    FExtras->addWidget(lblNote);
    lblComments->setText(QStringLiteral("Comments for Blow"));
    // Must follow the creation of cbStatus, which FormCreate fills. Within this constructor the
    // call reaches this class's version, not that of a class derived from it.
    FormCreate();
}

void TfEnterReadingComments::FormCreate()
{
    TEnterComments::FormCreate();
    // Emptied first so that a second call does not list the statuses twice, which would break the
    // match of index and status.
    cbStatus->clear();
    for (int status = 0; status < ReadingStatusCount; ++status)
        cbStatus->addItem(ReadingStatusToString(static_cast<TReadingStatus>(status)));
    cbStatus->setCurrentIndex(0);
}

void TfEnterReadingComments::LoadFromReading(const TSpirometryReadingReadOnly* reading)
{
    cbStatus->setCurrentIndex(reading ? reading->GetStatus() : rsUnchecked);
    SetComment(reading ? reading->GetComment() : QString());
}

int TfEnterReadingComments::GetStatus() const
{
    return cbStatus->currentIndex();
}

TValidationResult TfEnterReadingComments::Validate(QString& message)
{
    // Both checks run, whatever the first one returns.
    const TValidationResult inherited = TEnterComments::Validate(message);
    return CombineValidation(inherited, ValidatePersonalDetails(GetRecord(), GetComment(), message));
}

TValidationResult TfEnterReadingComments::ValidateName(QString&)
{
    return vrAccept;
}

TValidationResult TfEnterReadingComments::ValidateComment(QString&)
{
    return vrAccept;
}
