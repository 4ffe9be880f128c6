/*
 * Runs the wizard that starts a new internet record, optionally carrying over a patient already in
 * the patient-details file. Moving from the first page to the warnings page with an existing
 * patient selected applies that patient: the details from the file are compared with the entered
 * record, then the latest record is fetched from the server and compared too. Both comparisons
 * fill the entry controls and collect notes in two warning lists. A snapshot of the entered
 * record, shared by these methods, lets a choice be undone before another is applied. Finishing
 * requires the important warnings to be ticked.
 */
#include "ufNewInternetRecord.h"

#include "Demographic.h"
#include "HelpPages.h"
#include "IntegerEdit.h"
#include "SXCom.h"
#include "ServerClientServices.h"
#include "ServiceRegistry.h"
#include "VornListBox.h"
#include "VornPageControl.h"
#include "WizardStep.h"
#include "internetpersonaldetails.h"
#include "personaldetailsfile.h"
#include "processmessageinpopup.h"
#include "sxdatetime.h"
#include "sxexceptions.h"
#include "sxformat.h"
#include "sxmessagebox.h"
#include "uHeaderDataEntryWizard.h"
#include "uSerixServerFilterUserMessages.h"
#include "uSerixServerMessages.h"
#include "ufrAgents.h"
#include "ufrJobs.h"
#include "uinternetlistframes.h"
#include "userixservercallasync.h"
#include "uspirometryrecord.h"
#include "vornlists.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

namespace
{
// These numbers are used both as wizard steps and as positions in the step captions, and the two
// pages are inserted at tabs 0 and 1, so the three orders must stay in agreement.
enum { StepChoosePatient, StepWarnings };

template <class W> W* Named(W* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// A date of birth the record may hold: after day 0 and before the year 3000.
bool PlausibleDate(TDateTime value)
{
    return value > 0 && value < EncodeDate(3000, 1, 1);
}

QString DayText(TDateTime value)
{
    return FormatDateTime(QStringLiteral("dd/mm/yyyy"), value);
}

// Case is ignored, so "SMITH" and "Smith" count as one name and raise no warning.
bool SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// When the text is not among the entries findText gives -1, which clears the selection. An
// editable box then still shows the text, while a fixed one is left blank.
void SetComboText(QComboBox* box, const QString& text)
{
    box->setCurrentIndex(box->findText(text));
    if (box->isEditable())
        box->setEditText(text);
}
} // namespace

QString TNewInternetRecordTexts::JobsAdded()
{
    return QStringLiteral("Jobs added from the previous record. Please check.");
}

QString TNewInternetRecordTexts::TreatmentsAdded()
{
    return QStringLiteral("Treatments added from the previous record. Please check.");
}

// Ends in a colon and a space because FetchPreviousRecord appends the exception's message
// directly.
QString TNewInternetRecordTexts::LatestRecordError()
{
    return QStringLiteral("Unexpected error while retrieving the lastest record for this patient: ");
}

QString TNewInternetRecordTexts::NoRecords()
{
    return QStringLiteral("This patient has no records.");
}

// ---------------------------------------------------------------------------------------------------

TfNewInternetRecord::TfNewInternetRecord(QWidget* parent) : TfHeaderDataEntry(parent)
{
    setObjectName(QStringLiteral("fNewInternetRecord"));
    setWindowTitle(QStringLiteral("New Internet Record"));
    SetHelpUrl(HelpPageLink(HelpPages::NewServerRecord));
    actnSave->setText(QStringLiteral("Finished"));
    OKBtn->setText(actnSave->text());
    CancelBtn->setText(QStringLiteral("Cancel"));

    tsChoosePatient = Named(new QWidget, "tsChoosePatient");
    // Both radio buttons have the page as parent, which makes them exclusive: checking one
    // unchecks the other.
    rbnewpatient =
        Named(new QRadioButton(QStringLiteral("This is the first record I have entered for this patient"),
                               tsChoosePatient),
              "rbnewpatient");
    rbexistingpatient =
        Named(new QRadioButton(
                  QStringLiteral("This patient has previous records (please choose the patient below)"),
                  tsChoosePatient),
              "rbexistingpatient");
    frPatients = Named(new TfrInternetPatientList(tsChoosePatient), "frPatients");
    lblStartDate = Named(new QLabel(QStringLiteral("Start Date"), tsChoosePatient), "lblStartDate");
    dtpStartDate = Named(new QDateEdit(tsChoosePatient), "dtpStartDate");
    auto* choose = new QVBoxLayout(tsChoosePatient);
    choose->addWidget(rbnewpatient);
    choose->addWidget(rbexistingpatient);
    choose->addWidget(frPatients, 1);
    AddStartDateRow(*choose, *lblStartDate, *dtpStartDate, QStringLiteral("dd MMMM yyyy"));

    tsWarnings = Named(new QWidget, "tsWarnings");
    lblBigDealWarnings =
        Named(new QLabel(TNewRecordWizardTexts::BigDealCaption(), tsWarnings), "lblBigDealWarnings");
    lblBigDealWarnings->setWordWrap(true);
    // The entries here have boxes, and actnSaveExecute refuses to finish until they are ticked.
    // The plain list below it only informs.
    clbBigDealWarnings = Named(new TVornCheckListBox(tsWarnings), "clbBigDealWarnings");
    clbBigDealWarnings->SetMultiline(true);
    lblWarnings = Named(new QLabel(TNewRecordWizardTexts::WarningsCaption(), tsWarnings), "lblWarnings");
    clbWarnings = Named(new TVornListBox(tsWarnings), "clbWarnings");
    clbWarnings->SetMultiline(true);
    LayOutWarningsPage(*tsWarnings, *lblBigDealWarnings, *clbBigDealWarnings, *lblWarnings, *clbWarnings);

    // Inserted in front of the pages that the base form already has, so those move up by two and
    // follow the warnings.
    pcMain->insertTab(0, tsChoosePatient, QStringLiteral("Choose Patient"));
    pcMain->insertTab(1, tsWarnings, QStringLiteral("Warnings"));

    wsNew = Named(new TWizardStep(this), "wsNew");
    wsNew->SetSteps({QStringLiteral("Choose Patient"), QStringLiteral("Warnings"),
                     QStringLiteral("Patient Info"), QStringLiteral("Record Info"),
                     QStringLiteral("Workplace"), QStringLiteral("Readings")});
    btnPrevious = Named(new QPushButton(QStringLiteral("Previous"), this), "btnPrevious");
    btnNext = Named(new QPushButton(QStringLiteral("Next"), this), "btnNext");
    // Enter should move the wizard on rather than finish it, so the default button is changed from
    // the inherited one to Next.
    OKBtn->setDefault(false);
    btnNext->setDefault(true);
    wsNew->SetFinish(OKBtn);
    wsNew->SetWinPageControl(pcMain);
    // The wizard's own Previous and Next, so that an empty warnings step is passed over both ways.
    connect(btnPrevious, &QPushButton::clicked, this, [this] { GoToStep(wsNew->GetActiveStep() - 1); });
    connect(btnNext, &QPushButton::clicked, this, [this] { GoToStep(wsNew->GetActiveStep() + 1); });
    wsNew->OnStepChanged = [this](TWizardStep* sender) { return wsNewStepChanged(sender); };
    wsNew->OnValidate = [this](TWizardStep* sender) {
        const int step = sender->GetActiveStep();
        // With the six captions above this is 5, the Readings step, where Next is disabled and
        // Finished may become enabled.
        const int last = int(sender->GetSteps().size()) - 1;
        btnPrevious->setEnabled(step > 0);
        btnNext->setEnabled(step < last);
        // The action is brought up to date first, since its enabled state is read just below to
        // decide on the Finished button.
        actnSaveUpdate();
        // Finished only on the last step, and only when the record may be saved.
        OKBtn->setEnabled(step == last && actnSave->isEnabled());
    };

    PlaceWizardBesidePages(*this, *wsNew, *btnPrevious, *btnNext);
    resize(760, 520);

    // Picking a row implies an existing patient, so the user need not click the radio button as
    // well. Clearing the selection leaves the radio buttons as they are.
    connect(frPatients->List(), &QTreeWidget::itemSelectionChanged, this, [this] {
        if (frPatients->HasSelection())
            rbexistingpatient->setChecked(true);
        wsNew->DoIdle();
    });
    // Connected to clicked, not toggled, so only the user's own click undoes an applied patient.
    // The setChecked call in showEvent does not run the restore.
    connect(rbnewpatient, &QRadioButton::clicked, this, &TfNewInternetRecord::rbnewpatientClick);
    connect(rbexistingpatient, &QRadioButton::toggled, this, [this] { wsNew->DoIdle(); });
}

TfNewInternetRecord::~TfNewInternetRecord() = default;

QDateTime TfNewInternetRecord::GetStartDate() const
{
    return QDateTime(dtpStartDate->date(), QTime(0, 0));
}

bool TfNewInternetRecord::CanSave() const
{
    // On top of the base form's conditions, the patient question must be answered: either a first
    // record, or an existing patient with a row selected.
    return TfHeaderDataEntry::CanSave() &&
           (rbnewpatient->isChecked() || (rbexistingpatient->isChecked() && frPatients->HasSelection()));
}

void TfNewInternetRecord::showEvent(QShowEvent* event)
{
    TfHeaderDataEntry::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. Resetting the wizard then would throw away what the user has entered.
    if (event->spontaneous())
        return;
    ClearWarnings();
    FChosenPatient = nullptr;
    lblStartDate->setVisible(FAskForStartDate);
    dtpStartDate->setVisible(FAskForStartDate);
    dtpStartDate->setDate(QDate::currentDate());
    // No patient-details file yet: no patients, and nothing to tell. An unreadable one is reported and
    // leaves the list empty.
    if (QFileInfo::exists(PersonalDetailsFileName()))
        frPatients->FillPatients(
            [](const TInternetPersonalDetails& details) { return !details.GetReadOnlyPatient(); });
    else
        frPatients->ClearPatients();
    frPatients->AutoSizeColumns();
    // The first snapshot, taken before any patient is applied. RestoreEnteredRecord goes back to
    // it, and ApplyChosenPatient later replaces it with the current contents of the controls.
    if (FWorkingRecord) {
        FEnteredRecord = std::make_unique<TSpirometryRecordContainer>();
        FEnteredRecord->GetRecord()->AssignRecord(*FWorkingRecord->GetRecordReadOnly(), true);
    }
    // A first record is the starting assumption. It is set before the row lookup below, which
    // switches to an existing patient only when the working record's ID and names are found in the
    // list.
    rbnewpatient->setChecked(true);
    frPatients->List()->clearSelection();
    frPatients->List()->setCurrentItem(nullptr);
    const TDemographicReadOnly* header =
        FWorkingRecord ? FWorkingRecord->GetRecordReadOnly()->GetDemographic() : nullptr;
    if (header &&
        frPatients->SelectPatient(header->GetPatientID(), header->GetFirstName(), header->GetFamilyName()))
        rbexistingpatient->setChecked(true);
    // Going back to the first step does not apply a patient, because wsNewStepChanged acts only on
    // arrival at the warnings step.
    if (wsNew->GetActiveStep() != StepChoosePatient)
        wsNew->SetActiveStep(StepChoosePatient);
    else
        wsNew->SetWinPageControl(pcMain);
    pcMain->setCurrentWidget(tsChoosePatient);
    frPatients->List()->setFocus();
    wsNew->DoIdle();
}

void TfNewInternetRecord::hideEvent(QHideEvent* event)
{
    // The pointer was obtained from this list, so it is dropped before the list is emptied and
    // cannot be left pointing at a removed entry.
    FChosenPatient = nullptr;
    frPatients->ClearPatients();
    TfHeaderDataEntry::hideEvent(event);
}

void TfNewInternetRecord::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        SetModalResult(mrCancel);
        return;
    }
    // Typing anywhere on the first page goes to the patient list, so a patient can be sought
    // without clicking there first. Keys passed up by the date field or by the list itself are not
    // redirected, nor are Alt and Ctrl combinations, which keep their usual meaning.
    if (pcMain->currentWidget() == tsChoosePatient && !dtpStartDate->hasFocus() &&
        !frPatients->List()->hasFocus() && (!event->text().isEmpty() || event->key() == Qt::Key_Backspace) &&
        !(event->modifiers() & (Qt::AltModifier | Qt::ControlModifier))) {
        QCoreApplication::sendEvent(frPatients->List(), event);
        return;
    }
    TfHeaderDataEntry::keyPressEvent(event);
}

// ---------------------------------------------------------------------------------------------------
// Steps

void TfNewInternetRecord::GoToStep(int step)
{
    // The emptiness test is handed over as a function rather than a value because the lists are
    // filled during the step change itself. A result worked out before the move would describe the
    // previous patient's warnings.
    GoToStepPassingOverWarnings(*wsNew, step, StepWarnings, [this] {
        return clbBigDealWarnings->count() == 0 && clbWarnings->count() == 0;
    });
}

bool TfNewInternetRecord::wsNewStepChanged(TWizardStep* sender)
{
    // Only the move from the first page to the warnings applies a patient. Coming back to the
    // warnings from a later page leaves the lists, and the ticks already made in them, alone.
    if (sender->GetActiveStep() == StepWarnings && sender->GetLastStep() == StepChoosePatient &&
        rbexistingpatient->isChecked())
        if (TInternetPersonalDetails* patient = frPatients->SelectedDetails()) {
            // Undoes the previously applied patient first. If A was applied and the user goes back
            // and picks B, B is compared with what was entered and not with A's details, and A's
            // jobs do not stay in the record.
            RestoreEnteredRecord();
            ApplyChosenPatient(*patient);
        }
    return true;
}

void TfNewInternetRecord::ClearWarnings()
{
    clbBigDealWarnings->clear();
    clbWarnings->clear();
}

void TfNewInternetRecord::RestoreEnteredRecord()
{
    // The warnings belong to the applied patient, so they go even when there is no record or
    // snapshot to restore.
    ClearWarnings();
    if (!FWorkingRecord || !FEnteredRecord)
        return;
    FWorkingRecord->GetRecord()->AssignRecord(*FEnteredRecord->GetRecordReadOnly(), true);
    RecordToControls();
}

void TfNewInternetRecord::rbnewpatientClick()
{
    // Choosing a first record takes back whatever an existing patient had filled in.
    RestoreEnteredRecord();
    wsNew->DoIdle();
}

// ---------------------------------------------------------------------------------------------------
// Applying a patient

void TfNewInternetRecord::ApplyChosenPatient(TInternetPersonalDetails& patient)
{
    if (!FWorkingRecord)
        return;
    // The comparisons read the record, not the controls, so what the user has typed must be stored
    // there first.
    ControlsToRecord(FWorkingRecord.get());
    if (!FEnteredRecord)
        FEnteredRecord = std::make_unique<TSpirometryRecordContainer>();
    // The snapshot has to be taken before the comparisons change anything, or a later restore
    // would bring back the applied patient's values.
    FEnteredRecord->GetRecord()->AssignRecord(*FWorkingRecord->GetRecordReadOnly(), true);
    FChosenPatient = &patient;
    // The order matters: the file supplies the date of birth and perhaps the height, the previous
    // record may supply the sex, and the predicted values need all three.
    CompareWithChosenPatient(patient);
    FetchPreviousRecord(patient);
    CalculatePredictedsWhenKnown();
}

void TfNewInternetRecord::FetchPreviousRecord(const TInternetPersonalDetails& patient)
{
    ISerixServerServiceLocator* locator = GetService<ISerixServerServiceLocator>();
    // Without a server connection service the patient's file details still stand, and only the
    // comparison with the previous record is left out.
    if (!locator)
        return;
    TSpirometryRecordContainer previous;
    auto processor = std::make_shared<TSerixServerFilterUserMessages>(
        QString(), QStringLiteral("\"") + TNewInternetRecordTexts::NoRecords() + QStringLiteral("\""),
        QString(), std::make_shared<TProcessMessageInPopup>());
    TSerixServerAsyncCall run(
        processor, locator->GetMessage(), locator->GetChannel(),
        std::make_shared<TCallOpenPatientsLatestSpirometryRecord>(patient.GetInternetPatientID(), previous),
        std::make_shared<TServiceSerixProxy>());
    run.Execute(this);
    // A call that did not succeed leaves the wizard usable with the details from the file alone.
    if (!run.GetSucceeded())
        return;
    // An error during the comparison is shown and goes no further, so the wizard can continue.
    // Fields and warnings set before the error stay as they are.
    try {
        CompareWithPreviousRecord(*previous.GetRecordReadOnly());
    } catch (const Exception& e) {
        ShowMessage(TNewInternetRecordTexts::LatestRecordError() + e.Message());
    } catch (const std::exception& e) {
        ShowMessage(TNewInternetRecordTexts::LatestRecordError() + QString::fromLocal8Bit(e.what()));
    }
}

// Puts the patient's details from the file into the controls and notes the differences. Names,
// patient ID and a known date of birth replace what was entered, whereas workplace and height only
// fill a gap and otherwise keep the entered value.
void TfNewInternetRecord::CompareWithChosenPatient(const TInternetPersonalDetails& patient)
{
    if (!FWorkingRecord)
        return;
    const TDemographicReadOnly* header = FWorkingRecord->GetRecordReadOnly()->GetDemographic();
    auto mustTick = [this](const QString& text) { clbBigDealWarnings->AddItem(text); };
    auto check = [this](const QString& text) { clbWarnings->addItem(text); };
    // Filling an empty field is not a change: "" to "Ann" gives no warning, nor does "Ann" to
    // "ANN". "Ann" to "Anna" does, and so does "Ann" to an empty name.
    auto changed = [](const QString& old, const QString& now) {
        return !old.isEmpty() && !SameName(old, now);
    };
    const QString to = QStringLiteral(" to ");
    const QString quote = QStringLiteral("\"");

    if (changed(header->GetFirstName(), patient.GetFirstName()))
        mustTick(QStringLiteral("First name changed from ") + header->GetFirstName() + to +
                 patient.GetFirstName());
    // Set whether or not a warning was given, so the spelling and capitals in the file win.
    edtFirstName->setText(patient.GetFirstName());
    // Less serious than the other names, so it needs no tick. The quotation marks keep the message
    // readable when the new value is empty.
    if (changed(header->GetMiddleNames(), patient.GetMiddleNames()))
        check(QStringLiteral("Middle names changed from ") + quote + header->GetMiddleNames() + quote + to +
              quote + patient.GetMiddleNames() + quote);
    edtMiddleNames->setText(patient.GetMiddleNames());
    if (changed(header->GetFamilyName(), patient.GetFamilyName()))
        mustTick(QStringLiteral("Surname changed from ") + header->GetFamilyName() + to +
                 patient.GetFamilyName());
    edtFamilyName->setText(patient.GetFamilyName());
    if (changed(header->GetPatientID(), patient.GetPatientID()))
        mustTick(QStringLiteral("Patient ID changed from ") + header->GetPatientID() + to +
                 patient.GetPatientID());
    PatientID->setText(patient.GetPatientID());

    // A value of zero or less means the file has no date of birth, and the entered one is kept.
    if (patient.GetDOB() > 0) {
        const TDateTime dob = header->GetDOB();
        // The whole part of a TDateTime is the day and the fraction the time, so 30000.25 and
        // 30000.75 are the same date of birth.
        if (std::trunc(dob) != std::trunc(patient.GetDOB())) {
            // An entered date outside the plausible range is replaced without a warning, since
            // there was no real date to change from.
            if (PlausibleDate(dob))
                mustTick(QStringLiteral("Date of Birth changed from ") + DayText(dob) + to +
                         DayText(patient.GetDOB()));
            dtpDOB->setDate(DateTimeToQDate(patient.GetDOB()));
            DateOfBirthChanged();
        }
    }

    // Compared with case, unlike the names: "Mill" against "mill" gives a note. The entered
    // workplace is replaced only when it is empty.
    if (!patient.GetWorkplace().isEmpty()) {
        const QString workplace = header->GetWorkplace();
        if (workplace.isEmpty()) {
            check(QStringLiteral("Workplace set from previous record (") + patient.GetWorkplace() +
                  QStringLiteral(") please check"));
            edtWorkplace->setText(patient.GetWorkplace());
        } else if (workplace != patient.GetWorkplace()) {
            check(QStringLiteral("Workplace different to previous record (") + patient.GetWorkplace() +
                  QStringLiteral(") please check."));
        }
    }

    const Single height = patient.GetPatientHeight();
    // The margin absorbs rounding: 170 against 170.005 passes as equal, while 170 against 172 is
    // reported. A height of zero or less in the file is ignored.
    if (height > 0 && std::fabs(header->GetHeight() - height) > 0.01) {
        const QString shown = Format(QStringLiteral("%.2f"), {height});
        // A height already entered is kept and the difference must be ticked. Zero counts as not
        // entered, so the file's height is filled in with a plain note.
        if (header->GetHeight() != 0) {
            mustTick(QStringLiteral("Height different to previous record (") + shown +
                     QStringLiteral(") please check"));
        } else {
            check(QStringLiteral("Height set from previous record (") + shown +
                  QStringLiteral(") please check"));
            // Typed, not shown: the height counts as entered.
            neHeight->setText(Format(neHeight->GetFloatFormat(), {height}));
        }
    }
}

// Carries over what the patient-details comparison does not cover. A known race or sex from the
// previous record replaces the entered one, an exposure only fills a gap, and jobs, agents and
// treatments are added to those already present.
void TfNewInternetRecord::CompareWithPreviousRecord(const TSpirometryRecordReadOnly& previous)
{
    if (!FWorkingRecord)
        return;
    const TDemographicReadOnly* header = FWorkingRecord->GetRecordReadOnly()->GetDemographic();
    const TDemographicReadOnly* before = previous.GetDemographic();
    auto mustTick = [this](const QString& text) { clbBigDealWarnings->AddItem(text); };
    auto check = [this](const QString& text) { clbWarnings->addItem(text); };
    const QString to = QStringLiteral(" to ");

    // A warning needs both values to be known and different. An unknown race in the previous
    // record leaves the entered one untouched.
    if (header->GetRace() != raceUnknown && before->GetRace() != raceUnknown &&
        header->GetRace() != before->GetRace())
        mustTick(QStringLiteral("Race changed from ") + header->GetRaceText() + to + before->GetRaceText());
    if (before->GetRace() != raceUnknown)
        SetComboText(cbRace, before->GetRaceText());

    // The old text is read from the combo box, so the message must be built before SetComboText
    // below overwrites it.
    if (header->GetSex() != sexUnknown && before->GetSex() != sexUnknown &&
        header->GetSex() != before->GetSex())
        mustTick(QStringLiteral("Sex changed from ") + cbSex->currentText() + to + before->GetSexText());
    if (before->GetSex() != sexUnknown)
        SetComboText(cbSex, before->GetSexText());

    const QString exposure = header->GetExposure();
    if (!before->GetExposure().isEmpty() && exposure != before->GetExposure()) {
        if (exposure.isEmpty()) {
            check(QStringLiteral("Exposure set from previous record (") + before->GetExposure() +
                  QStringLiteral(") please check"));
            SetComboText(cbExposures, before->GetExposure());
        } else {
            check(QStringLiteral("Exposure different to previous record (") + before->GetExposure() +
                  QStringLiteral(") please check"));
        }
    }

    const TVornStringListReadOnly* jobs = before->GetJobs();
    if (jobs->GetCount() > 0) {
        // Given whenever the previous record has jobs, even if all of them turn out to be present
        // already.
        check(TNewInternetRecordTexts::JobsAdded());
        // The jobs are added to the record's own list and not to the frame. The frame is therefore
        // saved before the additions, and ShowJobs follows them.
        frJobs->SaveJobs();
        TVornStringList* own = FWorkingRecord->GetRecord()->GetDemographic()->GetJobs();
        for (int i = 0; i < jobs->GetCount(); ++i) {
            // A job known to either the frame or the record is skipped. Because each addition goes
            // into the record's list, a job repeated in the previous record is also found there
            // the second time.
            if (frJobs->IndexOfJob(jobs->GetString(i)) >= 0 || own->FindString(jobs->GetString(i), 0, 1) >= 0)
                continue;
            const int at = own->Add(jobs->GetString(i));
            // The boolean kept beside each job is copied too, at the index Add returned, which
            // need not equal the index in the previous record.
            own->SetBoolean(at, jobs->GetBoolean(i));
        }
        ShowJobs();
    }

    // Merged without a note in either warning list, unlike jobs and treatments.
    frAgents->MergeAgents(*before->GetAgents());

    const TVornStringListReadOnly* treatments = before->GetTreatments();
    if (treatments->GetCount() > 0) {
        check(TNewInternetRecordTexts::TreatmentsAdded());
        for (int i = 0; i < treatments->GetCount(); ++i) {
            const QString treatment = treatments->GetString(i);
            // MatchFixedString compares whole text without regard to case, so "Salbutamol" is not
            // added beside "salbutamol".
            if (clbTreatments->findItems(treatment, Qt::MatchFixedString).isEmpty())
                clbTreatments->AddItem(treatment);
        }
    }
    UpdateActions();
}

void TfNewInternetRecord::CalculatePredictedsWhenKnown()
{
    // Read from the controls, because the comparisons put their values there and not in the
    // record. A sex index of -1 or 0 counts as not chosen, and without a plausible date of birth
    // or a positive height the calculation is skipped.
    if (PlausibleDate(PickedDate()) && cbSex->currentIndex() > 0 && neHeight->GetFloatValue() > 0)
        btnCalculateClick();
}

// ---------------------------------------------------------------------------------------------------
// Finishing

bool TfNewInternetRecord::BigDealWarningsTicked() const
{
    return AllTicked(*clbBigDealWarnings);
}

void TfNewInternetRecord::actnSaveExecute()
{
    if (!FWorkingRecord)
        return;
    // Both this check and the file confirmation come before the header is touched, so a refusal
    // leaves the record unmarked and the wizard open.
    if (!BigDealWarningsTicked()) {
        ShowMessage(TNewRecordWizardTexts::TickTheBoxes());
        return;
    }
    if (!ConfirmPersonalDetailsFile(PersonalDetailsFileName()))
        return;
    TDemographic* header = FWorkingRecord->GetRecord()->GetDemographic();
    header->SetInInternetDatabase(true);
    // The patient applied on the way through the wizard takes precedence over the row now
    // selected. For a first record no internet patient ID is set here.
    if (rbexistingpatient->isChecked())
        if (const TInternetPersonalDetails* patient =
                FChosenPatient ? FChosenPatient : frPatients->SelectedDetails())
            header->SetInternetPatientID(patient->GetInternetPatientID());
    // Comes last, so that the inherited save runs with the database mark and the patient ID
    // already in the header.
    TfHeaderDataEntry::actnSaveExecute();
}
