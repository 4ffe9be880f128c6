/*
 * Lets the user pick one server patient from the patient-details file and offers that dialog to
 * other code as a service. The id travels both ways through one field: the caller's value presets
 * it, showing the dialog loads the list and selects that patient, Ok or a double-click stores the
 * selected id, and the caller reads the field back after closing. The dialog comes from a cache
 * and is used again, so its list is loaded at each show and emptied at each hide. Derived choosers
 * change which patients are offered and what a choice does through two virtual methods.
 */
#include "uchooseinternetpatient.h"

#include "ServerClientServices.h"
#include "ServiceRegistry.h"
#include "internetpersonaldetails.h"
#include "personaldetailsfile.h"
#include "processmessageinpopup.h"
#include "ucachedmodal.h"

#include <QAction>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace
{
class TChooseServerPatient : public Ifchooseinternetpatient
{
public:
    int Execute(QWidget* owner, qint32& patientID) override { return ChooseServerPatient(owner, patientID); }
};
} // namespace

bool PatientDetailsFileUsable()
{
    TProcessMessageInPopup processor;
    const QString fileName = PersonalDetailsFileName();
    // The existence test runs only when the first check has passed; both report through the same
    // pop-up processor.
    return CheckPersonalDetailsFile(fileName, processor) && PersonalDetailsFileExists(fileName, processor);
}

TfInternetPatientDialog::TfInternetPatientDialog(const QString& caption)
{
    setWindowTitle(caption);
    pcPatients = new QTabWidget(this);
    tsPatients = new QWidget(pcPatients);
    frPatients = new TfrInternetPatientList(tsPatients);
    ppage = new QVBoxLayout(tsPatients);
    ppage->addWidget(frPatients, 1);
    pcPatients->addTab(tsPatients, QStringLiteral("Patients"));

    actnOk = new QAction(QStringLiteral("Ok"), this);
    actnOk->setObjectName(QStringLiteral("actnOk"));
    bok = new QPushButton(actnOk->text(), this);
    bok->setDefault(true);
    bcancel = new QPushButton(QStringLiteral("Cancel"), this);
    connect(bok, &QPushButton::clicked, actnOk, &QAction::trigger);
    // A QPushButton does not follow an action by itself, so both values are copied on each change;
    // other code need only alter actnOk.
    connect(actnOk, &QAction::changed, bok, [this] {
        bok->setEnabled(actnOk->isEnabled());
        bok->setText(actnOk->text());
    });
    connect(bcancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pcPatients);
    pbuttons = new QHBoxLayout;
    pbuttons->addStretch();
    pbuttons->addWidget(bok);
    pbuttons->addWidget(bcancel);
    layout->addLayout(pbuttons);
    resize(433, 422);
}

void TfInternetPatientDialog::hideEvent(QHideEvent* event)
{
    frPatients->ClearPatients();
    TVornForm::hideEvent(event);
}

bool TfInternetPatientDialog::LoadOrCancel(const TInternetDetailsFilter& filter)
{
    if (frPatients->LoadPatients(filter))
        return true;
    // LoadList gets here from showEvent, before the dialog's event loop runs, so the cancel is
    // queued and takes effect once that loop handles events.
    QMetaObject::invokeMethod(
        this, [this] { SetModalResult(mrCancel); }, Qt::QueuedConnection);
    return false;
}

Tfchooseinternetpatient::Tfchooseinternetpatient() : TfInternetPatientDialog(QStringLiteral("Choose Patient"))
{
    frPatients->SetIncrementalSearch(true);
    bhelp = CreateHelpButton(this);
    pbuttons->addWidget(bhelp);
    connect(actnOk, &QAction::triggered, this, &Tfchooseinternetpatient::OkExecute);
    connect(frPatients->List(), &QTreeWidget::itemSelectionChanged, this,
            &Tfchooseinternetpatient::UpdateActions);
    connect(frPatients->List(), &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* row) {
        if (row && row->isSelected())
            OkExecute();
    });
    UpdateActions();
}

void Tfchooseinternetpatient::AcceptChoice()
{
    SetModalResult(mrOK);
}

bool Tfchooseinternetpatient::AcceptsPatient(const TInternetPersonalDetails&)
{
    return true;
}

void Tfchooseinternetpatient::UpdateActions()
{
    actnOk->setEnabled(frPatients->HasSelection());
}

void Tfchooseinternetpatient::OkExecute()
{
    const TInternetPersonalDetails* details = frPatients->SelectedDetails();
    if (!details)
        return;
    // AcceptChoice is virtual, so the id must be in place before an override runs.
    FChosenID = details->GetInternetPatientID();
    AcceptChoice();
}

bool Tfchooseinternetpatient::LoadList()
{
    // Going through the virtual AcceptsPatient lets a derived chooser narrow the list without
    // replacing the loading.
    if (!LoadOrCancel([this](const TInternetPersonalDetails& details) { return AcceptsPatient(details); }))
        return false;
    // A preset id with no row in the list is dropped, so the caller cannot get back a patient that
    // was not offered.
    if (FChosenID != -1 && !frPatients->SelectServerPatientID(FChosenID))
        FChosenID = -1;
    QTreeWidget* list = frPatients->List();
    // Falls back to the first row so that Ok can be used at once; FChosenID stays -1 until the
    // choice is accepted.
    if (!frPatients->HasSelection() && list->topLevelItemCount() > 0) {
        list->setCurrentItem(list->topLevelItem(0));
        list->topLevelItem(0)->setSelected(true);
    }
    frPatients->AutoSizeColumns();
    UpdateActions();
    return true;
}

void Tfchooseinternetpatient::showEvent(QShowEvent* event)
{
    SetHelpUrl(QString());
    TVornForm::showEvent(event);
    LoadList();
    frPatients->List()->setFocus();
}

void Tfchooseinternetpatient::keyPressEvent(QKeyEvent* event)
{
    // Keys the list did not take still reach its search; Escape cancels.
    if (event->key() != Qt::Key_Escape && !frPatients->List()->hasFocus() && !event->text().isEmpty() &&
        event->text()[0].isPrint()) {
        QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text());
        QCoreApplication::sendEvent(frPatients->List(), &copy);
        return;
    }
    // Enter arrives here too: its text is a carriage return, which is not printable, so the search
    // does not swallow it.
    TVornForm::keyPressEvent(event);
}

int ChooseServerPatient(QWidget* owner, qint32& patientID)
{
    if (!PatientDetailsFileUsable())
        return mrCancel;
    auto& dialog = *TVornForm::GetCachedInstance<Tfchooseinternetpatient>();
    // The id is written back whatever the modal result: after Cancel the caller holds its preset
    // id, or -1 when the loaded list had no such patient.
    return ExecuteAndRelease(
        dialog, owner, [&] { dialog.SetChosenID(patientID); },
        [&](int) { patientID = dialog.GetChosenID(); });
}

void RegisterChooseServerPatient()
{
    Services().Register<Ifchooseinternetpatient>(std::make_shared<TChooseServerPatient>());
}

void UnregisterChooseServerPatient()
{
    Services().Unregister<Ifchooseinternetpatient>();
}
