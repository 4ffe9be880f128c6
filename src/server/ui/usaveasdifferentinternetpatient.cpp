/*
 * Lets the user move a record to another server patient, with a tick in a confirm box needed
 * before OK is enabled. SaveUnderAnotherPatient hands the record to a cached dialog, and OkExecute
 * writes the chosen patient's part into it. Selection and tick changes both lead to UpdateActions,
 * which alone decides what is shown and whether OK can be used. Because the dialog is reused,
 * SetRecord and showEvent have to clear what an earlier use left behind. The dialog only borrows
 * the record.
 */
#include "usaveasdifferentinternetpatient.h"

#include "ServerClientServices.h"
#include "ServiceRegistry.h"
#include "internetpersonaldetails.h"
#include "ucachedmodal.h"
#include "uspirometryrecord.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QTreeWidget>

namespace
{
class TSaveUnderAnotherPatient : public IfSaveAsDifferentInternetPatient
{
public:
    int Execute(QWidget* owner, TSpirometryRecordSaveable& record, qint32 currentPatientID) override
    {
        return SaveUnderAnotherPatient(owner, record, currentPatientID);
    }
};
} // namespace

TfSaveAsDifferentInternetPatient::TfSaveAsDifferentInternetPatient()
    : TfInternetPatientDialog(QStringLiteral("Save to different patient"))
{
    lsamepatient = new QLabel(QStringLiteral("The record is already saved to this patient."), tsPatients);
    lsamepatient->setObjectName(QStringLiteral("lsamepatient"));
    lsamepatient->setWordWrap(true);
    cbconfirm = new QCheckBox(tsPatients);
    cbconfirm->setObjectName(QStringLiteral("cbconfirm"));
    lconfirm = new QLabel(tsPatients);
    lconfirm->setObjectName(QStringLiteral("lconfirm"));
    lconfirm->setWordWrap(true);
    // A QLabel has no clicked signal, so its mouse events are watched through eventFilter.
    lconfirm->installEventFilter(this);
    ppage->addWidget(lsamepatient);
    auto* confirmRow = new QHBoxLayout;
    confirmRow->addWidget(cbconfirm, 0, Qt::AlignTop);
    confirmRow->addWidget(lconfirm, 1);
    ppage->addLayout(confirmRow);

    connect(actnOk, &QAction::triggered, this, &TfSaveAsDifferentInternetPatient::OkExecute);
    connect(frPatients->List(), &QTreeWidget::itemSelectionChanged, this,
            &TfSaveAsDifferentInternetPatient::SelectionChanged);
    connect(cbconfirm, &QCheckBox::toggled, this, &TfSaveAsDifferentInternetPatient::UpdateActions);
    UpdateActions();
}

// Resets the chosen ID to -1, so GetChosenID gives a patient only after OkExecute has accepted one
// for this record.
void TfSaveAsDifferentInternetPatient::SetRecord(TSpirometryRecordSaveable* record, qint32 currentPatientID)
{
    FRecord = record;
    FCurrentPatientID = currentPatientID;
    FChosenID = -1;
}

QString TfSaveAsDifferentInternetPatient::ConfirmCaption(const TInternetPersonalDetails& details)
{
    return QStringLiteral("Please confirm that you want to save this record. The patient details will change "
                          "to ") +
           QLatin1Char('"') + details.GetDescription() + QLatin1Char('"');
}

void TfSaveAsDifferentInternetPatient::SelectionChanged()
{
    if (const TInternetPersonalDetails* details = frPatients->SelectedDetails()) {
        // A tick given for one patient must not count for the next one selected. Unticking emits
        // toggled only if the box was ticked, so UpdateActions is still called explicitly below.
        cbconfirm->setChecked(false);
        lconfirm->setText(ConfirmCaption(*details));
    }
    UpdateActions();
}

// With a current patient of 7, selecting 7 shows the "already saved" label and keeps OK disabled.
// Selecting 9 shows the confirm row instead, and OK is enabled once the box is ticked. With no
// selection both are hidden and OK is disabled.
void TfSaveAsDifferentInternetPatient::UpdateActions()
{
    const TInternetPersonalDetails* details = frPatients->SelectedDetails();
    const bool same = details && details->GetInternetPatientID() == FCurrentPatientID;
    const bool confirmShown = details && !same;
    lsamepatient->setVisible(same);
    cbconfirm->setVisible(confirmShown);
    lconfirm->setVisible(confirmShown);
    actnOk->setEnabled(confirmShown && cbconfirm->isChecked());
}

void TfSaveAsDifferentInternetPatient::OkExecute()
{
    // Works out the enabled state afresh, so the test below rests on the present selection and
    // tick.
    UpdateActions();
    TInternetPersonalDetails* details = frPatients->SelectedDetails();
    if (!details || !actnOk->isEnabled() || !FRecord)
        return;
    FChosenID = details->GetInternetPatientID();
    details->ApplyPatientPart(*FRecord);
    SetModalResult(mrOK);
}

bool TfSaveAsDifferentInternetPatient::eventFilter(QObject* watched, QEvent* event)
{
    // Toggling emits toggled and so updates OK as a click on the box itself would. The event still
    // goes on to the base class.
    if (watched == lconfirm && event->type() == QEvent::MouseButtonRelease && cbconfirm->isEnabled())
        cbconfirm->toggle();
    return TVornForm::eventFilter(watched, event);
}

void TfSaveAsDifferentInternetPatient::showEvent(QShowEvent* event)
{
    TVornForm::showEvent(event);
    // The cached dialog may still hold the tick from its last showing.
    cbconfirm->setChecked(false);
    // The predicate accepts only patients that are not read-only.
    LoadOrCancel([](const TInternetPersonalDetails& details) { return !details.GetReadOnlyPatient(); });
    frPatients->AutoSizeColumns();
    UpdateActions();
    frPatients->List()->setFocus();
}

int SaveUnderAnotherPatient(QWidget* owner, TSpirometryRecordSaveable& record, qint32 currentPatientID)
{
    // The caller gets the same mrCancel as when the user cancels, and the record is left
    // untouched.
    if (!PatientDetailsFileUsable())
        return mrCancel;
    auto& dialog = *TVornForm::GetCachedInstance<TfSaveAsDifferentInternetPatient>();
    return ExecuteAndRelease(
        dialog, owner, [&] { dialog.SetRecord(&record, currentPatientID); },
        [&](int) { dialog.SetRecord(nullptr, -1); });
}

void RegisterSaveUnderAnotherPatient()
{
    Services().Register<IfSaveAsDifferentInternetPatient>(std::make_shared<TSaveUnderAnotherPatient>());
}

void UnregisterSaveUnderAnotherPatient()
{
    Services().Unregister<IfSaveAsDifferentInternetPatient>();
}
