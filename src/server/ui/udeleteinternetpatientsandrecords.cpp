/*
 * Lets the user tick patients and records of the patient-details file, shows the ticked ones again
 * for confirmation, and then removes their entries from the XML document. The two lists work on
 * each other: ticking a patient ticks its records, and ticking a patient's last unticked record
 * ticks the patient, while unticking is not carried across. Each row remembers the tick last seen,
 * and FSuppress is set while code changes rows, so that one tick by the user does not set off a
 * chain of others. The numbers removed reach the closing message through two fields that are
 * filled only after a successful update.
 */
#include "udeleteinternetpatientsandrecords.h"

#include "ServerClientServices.h"
#include "ServiceRegistry.h"
#include "internetpersonaldetails.h"
#include "personaldetailsfile.h"
#include "processmessageinpopup.h"
#include "sxmessagebox.h"
#include "ucachedmodal.h"
#include "uffadinghint.h"
#include "xmldocument.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace
{
constexpr int RemoveHelpPage = 4704;
// The tick a row had when its change was last seen.
constexpr int SeenCheckRole = Qt::UserRole + 41;

QLabel* WrappedLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

bool IsChecked(const QTreeWidgetItem* row)
{
    // A row without a check box has no value in this role and counts as unticked.
    return row->data(0, Qt::CheckStateRole).isValid() && row->checkState(0) == Qt::Checked;
}

// True once when a row has been ticked since its change was last seen.
bool JustTicked(QTreeWidgetItem* row)
{
    // itemChanged reports any change to a row, not just its tick, so the current state is compared
    // with the stored one to find a new tick.
    const bool checked = IsChecked(row);
    const bool seen = row->data(0, SeenCheckRole).toBool();
    // Storing the role changes the row and so raises itemChanged again; the nested call finds both
    // states equal and stops there. An untick is stored as well, so that ticking the row again
    // counts as new.
    if (seen != checked)
        row->setData(0, SeenCheckRole, checked);
    return checked && !seen;
}

// The getter is passed as a member pointer so that one loop serves patient ids and record ids. The
// ids come in row order, and an id found on two ticked rows is listed twice.
QList<qint32> CheckedIDs(const TfrInternetListFrame& list, qint32 (TInternetPersonalDetails::*id)() const)
{
    QList<qint32> ids;
    for (int i = 0; i < list.List()->topLevelItemCount(); ++i)
        if (IsChecked(list.List()->topLevelItem(i)))
            if (const TInternetPersonalDetails* details = list.DetailsAt(i))
                ids << (details->*id)();
    return ids;
}

// Deletes at most one entry per id in the list, the first that matches. With ids 5 and 5 and two
// entries numbered 5, both go and the result is 2; with a single 5 the second entry stays. A
// document without a root or without the group gives 0.
int RemoveEntries(TXmlNode* root, const QString& group, const QString& entry, const QString& attribute,
                  const QList<qint32>& ids)
{
    TXmlNode* parent = root ? root->FindNode(group) : nullptr;
    if (!parent)
        return 0;
    int removed = 0;
    for (const qint32 id : ids) {
        for (int i = 0; i < parent->GetNodeCount(); ++i) {
            const TXmlNode* node = parent->GetNode(i);
            bool ok = false;
            // toInt returns 0 for text that is not a number, so without the test of ok an entry
            // with a missing or malformed attribute would match id 0.
            if (node->GetName() == entry && node->GetAttribute(attribute).trimmed().toInt(&ok) == id && ok) {
                parent->NodeDelete(i);
                ++removed;
                // Deleting moves the later entries down by one index, so the scan stops here and
                // starts again from 0 for the next id.
                break;
            }
        }
    }
    return removed;
}

QWidget* Page(QTabWidget* pages, const QString& caption, QLabel* top, QWidget* list, QLabel* bottom)
{
    auto* page = new QWidget(pages);
    auto* layout = new QVBoxLayout(page);
    // The three widgets were created as children of the dialog, before this page existed, and move
    // to the page here.
    top->setParent(page);
    list->setParent(page);
    bottom->setParent(page);
    layout->addWidget(top);
    layout->addWidget(list, 1);
    layout->addWidget(bottom);
    pages->addTab(page, caption);
    return page;
}

class TDeletePatientsAndRecords : public Ifdeleteinternetpatientsandrecords
{
public:
    int Execute(QWidget* owner) override { return RemovePatientsAndRecords(owner); }
};
} // namespace

// Adds to whatever rows the target already has, so it should start empty; the confirmation clears
// its lists when it hides.
void CopyCheckedRecordsTo(const TfrInternetRecordList& from, TfrInternetRecordList& to)
{
    for (int i = 0; i < from.List()->topLevelItemCount(); ++i)
        if (IsChecked(from.List()->topLevelItem(i)))
            if (const TInternetPersonalDetails* details = from.DetailsAt(i))
                to.AddRecord(*details);
}

QList<qint32> CheckedServerPatientIDs(const TfrInternetListFrame& list)
{
    return CheckedIDs(list, &TInternetPersonalDetails::GetInternetPatientID);
}

QList<qint32> CheckedServerRecordIDs(const TfrInternetListFrame& list)
{
    return CheckedIDs(list, &TInternetPersonalDetails::GetInternetRecordID);
}

// Changes only the document in memory; the caller has to write it out. The two id lists are
// applied independently: patient 7 with no record ids removes the patient's entry and leaves its
// entries under "records" in place. That case arises when the user ticks a patient and then
// unticks some of its records.
void RemovePersonalDetailsEntries(TXmlDocument& document, const QList<qint32>& patientIDs,
                                  const QList<qint32>& recordIDs, int& patientsRemoved, int& recordsRemoved)
{
    TXmlNode* root = document.GetRoot();
    patientsRemoved = RemoveEntries(root, QStringLiteral("patients"), QStringLiteral("patient"),
                                    QStringLiteral("internetpatientid"), patientIDs);
    recordsRemoved = RemoveEntries(root, QStringLiteral("records"), QStringLiteral("record"),
                                   QStringLiteral("internetrecordid"), recordIDs);
}

// ---- The confirmation ----

Tfdeleteinternetpatientsandrecordsconfirm::Tfdeleteinternetpatientsandrecordsconfirm()
{
    setWindowTitle(QStringLiteral("Please confirm removal ..."));
    SetHelpUrl(HelpPageLink(RemoveHelpPage));
    auto* pages = new QTabWidget(this);
    auto* page = new QWidget(pages);
    lpatientcaption = new QLabel(page);
    lpatientcaption->setObjectName(QStringLiteral("lpatientcaption"));
    frPatients = new TfrInternetPatientList(page);
    frPatients->SetIncrementalSearch(false);
    lrecordcaption = new QLabel(page);
    lrecordcaption->setObjectName(QStringLiteral("lrecordcaption"));
    frRecords = new TfrInternetRecordList(page);
    frRecords->SetIncrementalSearch(false);
    lundone = new QLabel(QStringLiteral("These changes cannot be undone"), page);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->addWidget(lpatientcaption);
    pageLayout->addWidget(frPatients, 1);
    pageLayout->addWidget(lrecordcaption);
    pageLayout->addWidget(frRecords, 1);
    pageLayout->addWidget(lundone);
    pages->addTab(page, QStringLiteral("Confirm Removal"));

    bcancel = new QPushButton(QStringLiteral("Cancel"), this);
    bcancel->setDefault(true);
    bremove = new QPushButton(QStringLiteral("Remove Ticked Patients And Records"), this);
    bhelp = CreateHelpButton(this);
    connect(bcancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    connect(bremove, &QPushButton::clicked, this, [this] { SetModalResult(mrOK); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bremove);
    buttons->addWidget(bcancel);
    buttons->addWidget(bhelp);
    layout->addLayout(buttons);
    resize(480, 460);
}

void Tfdeleteinternetpatientsandrecordsconfirm::showEvent(QShowEvent* event)
{
    // The numbers are taken from the rows present now, so both lists must be filled before the
    // dialog is shown. With three patients copied in, the text says 3 patients.
    lpatientcaption->setText(QStringLiteral("You have marked the following ") +
                             QString::number(frPatients->List()->topLevelItemCount()) +
                             QStringLiteral(" patients for removal."));
    lrecordcaption->setText(QStringLiteral("You have marked the following ") +
                            QString::number(frRecords->List()->topLevelItemCount()) +
                            QStringLiteral(" records for removal."));
    frPatients->AutoSizeColumns();
    frRecords->AutoSizeColumns();
    // Cancel has the focus as well as being the default button, so Enter or Space pressed straight
    // after opening removes nothing.
    bcancel->setFocus();
    TVornForm::showEvent(event);
}

void Tfdeleteinternetpatientsandrecordsconfirm::hideEvent(QHideEvent* event)
{
    frPatients->ClearRows();
    frRecords->ClearRows();
    TVornForm::hideEvent(event);
}

// ---- The removal dialog ----

Tfdeleteinternetpatientsandrecords::Tfdeleteinternetpatientsandrecords()
{
    setWindowTitle(QStringLiteral("Remove patients / records from the patient details file"));
    SetHelpUrl(HelpPageLink(RemoveHelpPage));
    pcDelete = new QTabWidget(this);
    lRecordsTick = WrappedLabel(
        QStringLiteral("Please tick the records that you wish to delete. If you tick all the records for a "
                       "patient then the patient will automatically ticked as well."),
        this);
    frRecords = new TfrInternetRecordList(this);
    frRecords->SetCheckBoxes(true);
    lRecordsRemoved = WrappedLabel(
        QStringLiteral("Any ticked records will be removed from your patient details file"), this);
    tsRecords = Page(pcDelete, QStringLiteral("Delete Records"), lRecordsTick, frRecords, lRecordsRemoved);
    lPatientsTick = WrappedLabel(
        QStringLiteral("Please tick the patients that you wish to delete. Every time you tick a patient any "
                       "records for that patient will be automatically ticked as well."),
        this);
    frPatients = new TfrInternetPatientList(this);
    frPatients->SetCheckBoxes(true);
    lPatientsRemoved = WrappedLabel(
        QStringLiteral("All ticked patients will be removed from your patient details file."), this);
    tsPatients =
        Page(pcDelete, QStringLiteral("Delete Patients"), lPatientsTick, frPatients, lPatientsRemoved);

    actnDelete = new QAction(QStringLiteral("Remove Ticked Patients and Records"), this);
    actnDelete->setObjectName(QStringLiteral("actnDelete"));
    bdelete = new QPushButton(actnDelete->text(), this);
    bcancel = new QPushButton(QStringLiteral("Cancel"), this);
    bcancel->setDefault(true);
    bhelp = CreateHelpButton(this);
    connect(bdelete, &QPushButton::clicked, actnDelete, &QAction::trigger);
    // Only the enabled state is copied, since the action's text is not changed after the button
    // has taken it.
    connect(actnDelete, &QAction::changed, bdelete, [this] { bdelete->setEnabled(actnDelete->isEnabled()); });
    connect(actnDelete, &QAction::triggered, this, &Tfdeleteinternetpatientsandrecords::DeleteExecute);
    connect(bcancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    // This signal also comes from changes made by code, such as one list ticking rows in the
    // other, so both handlers have to tell those from a tick by the user.
    connect(frPatients->List(), &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem* row) { PatientChanged(row); });
    connect(frRecords->List(), &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem* row) { RecordChanged(row); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pcDelete);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bdelete);
    buttons->addWidget(bcancel);
    buttons->addWidget(bhelp);
    layout->addLayout(buttons);
    resize(520, 480);
    UpdateActions();
}

void Tfdeleteinternetpatientsandrecords::showEvent(QShowEvent* event)
{
    // Reading the file again at each show means that no ticks carry over from the last use of the
    // cached dialog.
    LoadLists();
    bcancel->setFocus();
    TVornForm::showEvent(event);
}

void Tfdeleteinternetpatientsandrecords::hideEvent(QHideEvent* event)
{
    FSuppress = true;
    frPatients->ClearRows();
    frRecords->ClearRows();
    FSuppress = false;
    // A hint about rows that were also ticked may still be showing, and it means nothing once the
    // lists are gone.
    if (Tffadinghint* hint = GetFadingHintForm())
        hint->HideHint();
    TVornForm::hideEvent(event);
}

void Tfdeleteinternetpatientsandrecords::LoadLists()
{
    FSuppress = true;
    frPatients->ClearRows();
    frRecords->ClearRows();
    // Records are read only when the patients could be loaded, so a failed load is not followed by
    // a second attempt on the same file.
    if (frPatients->LoadPatients())
        frRecords->LoadRecords();
    frPatients->AutoSizeColumns();
    frRecords->AutoSizeColumns();
    FSuppress = false;
    UpdateActions();
}

void Tfdeleteinternetpatientsandrecords::UpdateActions()
{
    // Either kind of tick is enough, as records can be removed while their patient stays.
    actnDelete->setEnabled(frPatients->AnyChecked() || frRecords->AnyChecked());
}

// The patient is found by row position and its records by server patient id, so row i and
// DetailsAt(i) must belong together in both lists.
void Tfdeleteinternetpatientsandrecords::PatientChanged(QTreeWidgetItem* row)
{
    // JustTicked has to come first: it then notes the new state even while FSuppress is set. With
    // the operands swapped, a tick made by code would stay unseen, and the next change to that row
    // would be taken for a tick by the user.
    if (!JustTicked(row) || FSuppress) {
        UpdateActions();
        return;
    }
    FSuppress = true;
    const TInternetPersonalDetails* patient =
        frPatients->DetailsAt(frPatients->List()->indexOfTopLevelItem(row));
    int ticked = 0;
    int first = -1;
    QTreeWidget* records = frRecords->List();
    // Without details for the patient the loop does not run and no record is ticked.
    for (int i = 0; patient && i < records->topLevelItemCount(); ++i) {
        QTreeWidgetItem* record = records->topLevelItem(i);
        const TInternetPersonalDetails* details = frRecords->DetailsAt(i);
        // Records already ticked are passed over, so the hint counts only the new ones: for a
        // patient with four records, one of them ticked before, it says 3.
        if (!details || details->GetInternetPatientID() != patient->GetInternetPatientID() ||
            IsChecked(record))
            continue;
        record->setCheckState(0, Qt::Checked);
        // Called for its side effect, marking this tick as seen; the result is not needed.
        JustTicked(record);
        if (first < 0)
            first = i;
        ++ticked;
    }
    // Brings the first newly ticked record into view in the list on the other page.
    if (first >= 0)
        frRecords->ScrollRowToTop(first);
    if (ticked > 0)
        if (Tffadinghint* hint = GetFadingHintForm())
            hint->ShowHint(QString::number(ticked) +
                               QStringLiteral(" records for this patient have also been ticked."),
                           frRecords);
    FSuppress = false;
    UpdateActions();
}

// Counterpart of PatientChanged. It ticks the patient only when no record of that patient is left
// unticked, and it does nothing more when the patient has no row or is ticked already.
void Tfdeleteinternetpatientsandrecords::RecordChanged(QTreeWidgetItem* row)
{
    if (!JustTicked(row) || FSuppress) {
        UpdateActions();
        return;
    }
    FSuppress = true;
    const TInternetPersonalDetails* record =
        frRecords->DetailsAt(frRecords->List()->indexOfTopLevelItem(row));
    bool othersLeft = false;
    QTreeWidget* records = frRecords->List();
    for (int i = 0; record && i < records->topLevelItemCount(); ++i) {
        const TInternetPersonalDetails* details = frRecords->DetailsAt(i);
        // The row just ticked no longer counts as unticked. For a patient with records A and B,
        // ticking A finds B still open and leaves the patient alone; ticking B then finds none
        // open and ticks the patient.
        if (details && details->GetInternetPatientID() == record->GetInternetPatientID() &&
            !IsChecked(records->topLevelItem(i)))
            othersLeft = true;
    }
    if (record && !othersLeft) {
        const int index = frPatients->IndexOfServerPatientID(record->GetInternetPatientID());
        if (index >= 0 && !IsChecked(frPatients->List()->topLevelItem(index))) {
            QTreeWidgetItem* patient = frPatients->List()->topLevelItem(index);
            // FSuppress is still set, so this tick does not make PatientChanged go through the
            // records again.
            patient->setCheckState(0, Qt::Checked);
            JustTicked(patient);
            frPatients->ScrollRowToTop(index);
            if (Tffadinghint* hint = GetFadingHintForm())
                hint->ShowHint(QStringLiteral("Patient also ticked"), frPatients);
        }
    }
    FSuppress = false;
    UpdateActions();
}

void Tfdeleteinternetpatientsandrecords::DeleteExecute()
{
    // The confirmation belongs to the form cache and has to be given back on each way out: after a
    // removal, after Cancel or a failed removal, and when an exception passes through.
    auto* confirm = TVornForm::GetCachedInstance<Tfdeleteinternetpatientsandrecordsconfirm>();
    try {
        frPatients->CopyCheckedTo(*confirm->frPatients);
        CopyCheckedRecordsTo(*frRecords, *confirm->frRecords);
        // A hint left from the last tick would otherwise stay up beside the confirmation.
        if (Tffadinghint* hint = GetFadingHintForm())
            hint->HideHint();
        CentreOnOwner(*confirm, this);
        // The removal runs only after OK. If it fails, this dialog stays open with its ticks, so
        // the user can try again or cancel.
        if (confirm->exec() == mrOK && RemoveTicked()) {
            confirm->HideAndRelease();
            ShowMessage(QString::number(FPatientsRemoved) + QStringLiteral(" patients and ") +
                        QString::number(FRecordsRemoved) +
                        QStringLiteral(" records successfully removed from your patient details file."));
            SetModalResult(mrOK);
            return;
        }
    } catch (...) {
        confirm->HideAndRelease();
        throw;
    }
    confirm->HideAndRelease();
}

bool Tfdeleteinternetpatientsandrecords::RemoveTicked()
{
    TProcessMessageInPopup processor;
    const QString fileName = PersonalDetailsFileName();
    if (!PersonalDetailsFileExists(fileName, processor))
        return false;
    // Both start at 0, so an update that fails does not leave the numbers of an earlier removal
    // behind.
    FPatientsRemoved = 0;
    FRecordsRemoved = 0;
    // The ids come from the ticks in this dialog and not from the confirmation's copies, which are
    // cleared when it hides.
    const QList<qint32> patientIDs = CheckedServerPatientIDs(*frPatients);
    const QList<qint32> recordIDs = CheckedServerRecordIDs(*frRecords);
    // The callback counts into locals because the update can still fail after the document has
    // been changed; the fields take the numbers only on success.
    int patients = 0;
    int records = 0;
    const bool removed = UpdatePersonalDetailsFile(
        fileName, processor, QStringLiteral("Cannot delete"),
        QStringLiteral("Cannot delete the patients and/or records as the patient details file could not be "
                       "opened, message returned: "),
        [&](TXmlDocument& document, QIODevice& output) {
            // The entries must go before the document is written. The callback returns true even
            // when nothing matched, for instance because the entries had already gone, and the
            // numbers reported are then 0.
            RemovePersonalDetailsEntries(document, patientIDs, recordIDs, patients, records);
            WritePersonalDetailsDocument(output, document);
            return true;
        });
    if (removed) {
        FPatientsRemoved = patients;
        FRecordsRemoved = records;
    }
    return removed;
}

int RemovePatientsAndRecords(QWidget* owner)
{
    // Unlike ChooseServerPatient, this does not test the file before showing; LoadLists deals with
    // one that cannot be loaded once the dialog comes up.
    return ExecuteCachedModal<Tfdeleteinternetpatientsandrecords>(owner);
}

void RegisterDeletePatientsAndRecordsWindow()
{
    // The registry can supply this dialog only between this call and the matching Unregister.
    Services().Register<Ifdeleteinternetpatientsandrecords>(std::make_shared<TDeletePatientsAndRecords>());
}

void UnregisterDeletePatientsAndRecordsWindow()
{
    Services().Unregister<Ifdeleteinternetpatientsandrecords>();
}
