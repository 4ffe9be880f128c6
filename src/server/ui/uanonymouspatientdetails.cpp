/*
 * Shows and saves one patient's audit details in a tabbed editor, and offers a chooser that opens
 * the editor for a picked or a new patient. EditAnonymousDetails takes the cached editor, fills
 * its lists, loads the patient and runs it, in that order, because loading selects entries in the
 * lists. The form works on its own FAnonymous and FPersonal, and ControlsToDetails writes the
 * controls back to them on OK. The save is a server call, and the ID it returns decides how the
 * change notifier is told. Patient ID -1 stands for a new patient.
 */
#include "uanonymouspatientdetails.h"

#include "AnonymousPatientDetails.h"
#include "FileController.h"
#include "IntegerEdit.h"
#include "MainWindowHandOuts.h"
#include "PatientChangeNotifier.h"
#include "SerixAgent.h"
#include "SerixConstants.h"
#include "ServerClientServices.h"
#include "ServiceRegistry.h"
#include "internetpersonaldetails.h"
#include "personaldetailsfile.h"
#include "processmessageinpopup.h"
#include "sxdatetime.h"
#include "sxexceptions.h"
#include "uSerixServerMessages.h"
#include "ucachedmodal.h"
#include "ufrAgents.h"
#include "ufrJobs.h"
#include "vornlists.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace
{
constexpr int AuditSchemeHelpPage = 4486;
// What the dates of a new patient show.
const QDate NewPatientDate(3000, 1, 1);

// Gives the widget back with its own type, so that making, naming and assigning fit in one
// expression.
template <class T> T* Named(T* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QLabel* Wrapped(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

// Clearing first lets a box be refilled when the form is used again. Qt selects entry 0 when items
// go into an empty box, so a caller that wants another selection, or none, must set the index
// afterwards.
void SetEntries(QComboBox* box, const QStringList& entries)
{
    box->clear();
    box->addItems(entries);
    // Seven entries ask for room for 7, so the list drops down without scrolling; an empty list
    // asks for 1.
    box->setMaxVisibleItems(std::max(1, int(entries.size())));
}

QComboBox* PickList(QWidget* parent, const char* name, const QStringList& entries = {})
{
    auto* box = Named(new QComboBox(parent), name);
    SetEntries(box, entries);
    return box;
}

QDateEdit* DatePicker(QWidget* parent, const char* name)
{
    auto* picker = Named(new QDateEdit(parent), name);
    picker->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    picker->setCalendarPopup(true);
    // The new-patient date is also the latest date the picker takes. With an earlier maximum, Qt
    // would pull that placeholder back to the maximum.
    picker->setDateRange(QDate(1899, 12, 30), NewPatientDate);
    return picker;
}

// The smoking type of the text, 0 for a text that is none.
TSmokingType StoredSmoking(const QString& text)
{
    try {
        return StringToSmokingType(text);
    } catch (const Exception& e) {
        // Only the conversion's own complaint, known by how its message starts, turns into
        // stUnknown; other exceptions go on to the caller. The test is on wording, so the two
        // texts must change together.
        if (!e.Message().startsWith(QStringLiteral("Cannot convert to a Smoking Type: ")))
            throw;
        return stUnknown;
    }
}

// With 3 and "agents" the text starts "Serix has found 3 agents from this patient's records."
// DetailsToControls hides the label when the count is 0.
QString FoundText(int count, const char* what)
{
    return QStringLiteral("Serix has found ") + QString::number(count) + QLatin1Char(' ') +
           QLatin1String(what) + QStringLiteral(" from this patient's records. ") +
           QStringLiteral("Click on \"Add Existing\" to auto fill these.");
}

// Lets callers open the editor through the service registry without knowing the form. It has no
// state, so one registered object serves all of them.
class TEditAnonymousDetails : public Ifanonymouspatientdetails
{
public:
    int Execute(QWidget* owner, qint32 patientID) override { return EditAnonymousDetails(owner, patientID); }
};

// Here patientID only sets the first choice in the chooser; the patient edited is the one chosen
// when the user accepts.
class TChooseAnonymousDetailsPatient : public Ifchoosepatientanonymousdetails
{
public:
    int Execute(QWidget* owner, qint32 patientID) override
    {
        return ChooseAnonymousDetailsPatient(owner, patientID);
    }
};
} // namespace

// Uses the value as the index, so the entries must stand in the order of the enum. A value above
// T4SNo, or one past the last entry, clears the selection: in a box of three entries, 3 gives -1.
void ShowT4S(QComboBox& box, T4S value)
{
    box.setCurrentIndex(value <= T4SNo && int(value) < box.count() ? int(value) : -1);
}

// Works from the text and not the index. The box's own first three entries are passed as the names
// to match, so the same code reads "Atopic" in one box and "Yes" in another.
T4S StoredT4S(const QComboBox& box)
{
    try {
        return TextToT4S(box.currentText(), box.itemText(0), box.itemText(1), box.itemText(2),
                         QStringLiteral("Various"));
    } catch (const Exception& e) {
        // Compared with the exact message, so a text that is refused this way becomes T4SNotSure
        // while other errors still reach the caller.
        if (e.Message() != QStringLiteral("Error in T4S value"))
            throw;
        return T4SNotSure;
    }
}

// ---- The editor ----

Tfanonymouspatientdetails::Tfanonymouspatientdetails()
    : FAnonymous(std::make_unique<TAnonymousPatientDetailsContainer>()),
      FPersonal(std::make_unique<TInternetPersonalDetails>())
{
    // The constructor only builds and connects the widgets. Patient values and the longer lists
    // come later from FillLists and LoadPatient, because the cached form is filled again for each
    // patient.
    setWindowTitle(QStringLiteral("Serix Audit Scheme"));
    SetHelpUrl(HelpPageLink(AuditSchemeHelpPage));
    pcData = Named(new QTabWidget(this), "pcData");

    // Patient
    tsPatient = new QWidget(pcData);
    PatientID = Named(new QLineEdit(tsPatient), "PatientID");
    PatientID->setMaxLength(14);
    PatientID->setToolTip(QStringLiteral("The patient ID (maximum of 14 characters)"));
    edtFirstName = Named(new QLineEdit(tsPatient), "edtFirstName");
    edtMiddleNames = Named(new QLineEdit(tsPatient), "edtMiddleNames");
    edtFamilyName = Named(new QLineEdit(tsPatient), "edtFamilyName");
    dtpDOB = DatePicker(tsPatient, "dtpDOB");
    neHeight = Named(new TNumericEdit(tsPatient), "neHeight");
    neHeight->SetMode(neetFloat);
    // Race and sex start empty here; FillLists supplies their entries before a patient is loaded.
    cbRace = PickList(tsPatient, "cbRace");
    cbSex = PickList(tsPatient, "cbSex");
    auto* patientForm = new QFormLayout;
    patientForm->addRow(QStringLiteral("Patient ID"), PatientID);
    patientForm->addRow(QStringLiteral("First &Name"), edtFirstName);
    patientForm->addRow(QStringLiteral("Middle Names"), edtMiddleNames);
    patientForm->addRow(QStringLiteral("Family Name"), edtFamilyName);
    patientForm->addRow(QStringLiteral("Date of Birth"), dtpDOB);
    patientForm->addRow(QStringLiteral("Height (m)"), neHeight);
    patientForm->addRow(QStringLiteral("Race"), cbRace);
    patientForm->addRow(QStringLiteral("Sex"), cbSex);
    auto* patientLayout = new QVBoxLayout(tsPatient);
    patientLayout->addLayout(patientForm);
    patientLayout->addStretch();
    patientLayout->addWidget(Wrapped(
        QStringLiteral("No personally identifiable details are ever sent to or stored on the Serix Server."),
        tsPatient));
    pcData->addTab(tsPatient, QStringLiteral("Patient"));

    // Clinical
    tsClinical = new QWidget(pcData);
    // The order counts: ShowT4S takes the value as the index, and StoredT4S passes entries 0, 1
    // and 2 as the three names. The atopy and asthma lists below keep the same order in other
    // words.
    const QStringList yesNo{QStringLiteral("Unknown"), QStringLiteral("Yes"), QStringLiteral("No")};
    cbsmokinghistory = PickList(tsClinical, "cbsmokinghistory");
    cbatopy = PickList(tsClinical, "cbatopy",
                       {QStringLiteral("Unknown"), QStringLiteral("Atopic"), QStringLiteral("Non Atopic")});
    cbpreviousasthma = PickList(tsClinical, "cbpreviousasthma",
                                {QStringLiteral("Unknown"), QStringLiteral("Pre Existing Asthma"),
                                 QStringLiteral("No Pre Existing Asthma")});
    edtpd20atwork = Named(new QLineEdit(tsClinical), "edtpd20atwork");
    edtpd20awayfromwork = Named(new QLineEdit(tsClinical), "edtpd20awayfromwork");
    dtpfirstexposure = DatePicker(tsClinical, "dtpfirstexposure");
    cbimprovingweekends = PickList(tsClinical, "cbimprovingweekends", yesNo);
    cbimprovingholidays = PickList(tsClinical, "cbimprovingholidays", yesNo);
    cboamorelikelythannot = PickList(tsClinical, "cboamorelikelythannot");
    cbregion = PickList(tsClinical, "cbregion",
                        {QStringLiteral("Worldwide (Serix Audit Scheme)"),
                         QStringLiteral("Midlands, UK (Sentry Surveillance Scheme)"),
                         QStringLiteral("Scotland (Scottish Sentry Surveillance Scheme)"),
                         QStringLiteral("South Africa (SORDSA Surveillance Scheme)"),
                         QStringLiteral("France (ONAP Surveillance Scheme)")});
    // A region that isn't listed can be typed. NoInsert keeps the typed text from becoming an
    // entry, and the save reads the text itself, so it needn't match one.
    cbregion->setEditable(true);
    cbregion->setInsertPolicy(QComboBox::NoInsert);
    auto* clinical = new QGridLayout(tsClinical);
    int row = 0;
    // Fills one grid row with the caption, the control and, if there is one, the note. It holds
    // row by reference and moves it on, so the order of the calls is the order on the page.
    auto addClinical = [&](const QString& caption, QWidget* control, const QString& note = QString()) {
        auto* label = Wrapped(caption, tsClinical);
        label->setBuddy(control);
        clinical->addWidget(label, row, 0);
        clinical->addWidget(control, row, 1);
        if (!note.isEmpty())
            clinical->addWidget(Wrapped(note, tsClinical), row, 2);
        ++row;
    };
    addClinical(QStringLiteral("Smoking History at Diagnosis"), cbsmokinghistory,
                QStringLiteral("(Ex-Smoker > 6 months)"));
    addClinical(QStringLiteral("Atopy (Positive skin prick test or Specific IgE to a common non occupational "
                               "allergen)"),
                cbatopy);
    addClinical(QStringLiteral("Pre Existing Asthma"), cbpreviousasthma);
    addClinical(QStringLiteral("PD20 At Work"), edtpd20atwork);
    addClinical(QStringLiteral("PD20 Away From Work"), edtpd20awayfromwork);
    addClinical(QStringLiteral("Date of First Exposure to the Causative Agent"), dtpfirstexposure);
    addClinical(QStringLiteral("Improves on days off"), cbimprovingweekends);
    addClinical(QStringLiteral("Improves on holiday"), cbimprovingholidays);
    addClinical(QStringLiteral("Occupational asthma more likely than not"), cboamorelikelythannot);
    addClinical(QStringLiteral("Region"), cbregion);
    // The ten calls above used rows 0 to 9, so this note goes in row 10 across columns 1 and 2.
    // After the increment row is 11, an empty row that takes the spare height below.
    clinical->addWidget(Wrapped(QStringLiteral("Please select the region. This will link to regional "
                                               "surveillance schemes, new ones can be added."),
                                tsClinical),
                        row++, 1, 1, 2);
    clinical->setColumnStretch(0, 2);
    clinical->setColumnStretch(1, 2);
    clinical->setColumnStretch(2, 1);
    clinical->setRowStretch(row, 1);
    pcData->addTab(tsClinical, QStringLiteral("Clinical"));

    // Audit
    tsAudit = new QWidget(pcData);
    auto* completed = new QGroupBox(QStringLiteral("When completed"), tsAudit);
    // These six boxes get the same visit statuses from FillLists, which reaches them through
    // AuditBoxes.
    cboccupationalhistory = PickList(completed, "cboccupationalhistory");
    cbfev1fvc = PickList(completed, "cbfev1fvc");
    cbserialpeakflows = PickList(completed, "cbserialpeakflows");
    cbspecificige = PickList(completed, "cbspecificige");
    cbemploymentadvice = PickList(completed, "cbemploymentadvice");
    cbcompensationadvice = PickList(completed, "cbcompensationadvice");
    auto* auditForm = new QFormLayout(completed);
    auditForm->addRow(QStringLiteral("Full Occupational History"), cboccupationalhistory);
    auditForm->addRow(QStringLiteral("FEV1 / FVC"), cbfev1fvc);
    auditForm->addRow(QStringLiteral("Serial Peak Flows"), cbserialpeakflows);
    auditForm->addRow(QStringLiteral("Specific IgE"), cbspecificige);
    auditForm->addRow(QStringLiteral("Employment Advice"), cbemploymentadvice);
    auditForm->addRow(QStringLiteral("Compensation Advice"), cbcompensationadvice);
    auto* auditLayout = new QVBoxLayout(tsAudit);
    auditLayout->addWidget(completed);
    auditLayout->addWidget(
        Wrapped(QStringLiteral(
                    "The Briitish Thoracic Society occupational asthma guidelines recommend collecting the "
                    "above data by the patient's second visit. Please record what has been done for this "
                    "patient by each visit. This can be used for your records and the aggregated data can "
                    "be used by Serix to report trends."),
                tsAudit));
    auditLayout->addStretch();
    pcData->addTab(tsAudit, QStringLiteral("Audit"));

    // Workplace
    tsWorkplace = new QWidget(pcData);
    cbWorkplace = Named(new QComboBox(tsWorkplace), "cbWorkplace");
    // The entries are only suggestions from the patient's records; another workplace can be typed
    // and is saved as text.
    cbWorkplace->setEditable(true);
    cbWorkplace->setInsertPolicy(QComboBox::NoInsert);
    frAgents = Named(new TfrAgents(tsWorkplace), "frAgents");
    frJobs = Named(new TfrJobs(tsWorkplace), "frJobs");
    frJobs->lblJobs->setText(QStringLiteral("Jobs"));
    frJobs->lblTick->setText(QStringLiteral("(tick if exposed)"));
    btnAddExistingAgents =
        Named(new QPushButton(QStringLiteral("Add Existing"), tsWorkplace), "btnAddExistingAgents");
    btnAddExistingJobs =
        Named(new QPushButton(QStringLiteral("Add Existing"), tsWorkplace), "btnAddExistingJobs");
    // Both labels stay without text until DetailsToControls knows how many agents and jobs the
    // records hold.
    lexistingagents = Named(Wrapped(QString(), tsWorkplace), "lexistingagents");
    lexistingjobs = Named(Wrapped(QString(), tsWorkplace), "lexistingjobs");
    connect(btnAddExistingAgents, &QPushButton::clicked, this, &Tfanonymouspatientdetails::AddExistingAgents);
    connect(btnAddExistingJobs, &QPushButton::clicked, this, &Tfanonymouspatientdetails::AddExistingJobs);
    auto* workplaceLayout = new QGridLayout(tsWorkplace);
    auto* workplaceRow = new QHBoxLayout;
    auto* workplaceLabel = new QLabel(QStringLiteral("Workplace"), tsWorkplace);
    workplaceLabel->setBuddy(cbWorkplace);
    workplaceRow->addWidget(workplaceLabel);
    workplaceRow->addWidget(cbWorkplace, 1);
    workplaceLayout->addLayout(workplaceRow, 0, 0, 1, 2);
    workplaceLayout->addWidget(frAgents, 1, 0);
    workplaceLayout->addWidget(frJobs, 1, 1);
    // The label takes the spare width and may wrap over several lines, while the button stays
    // level with its first line.
    auto existingRow = [&](QLabel* label, QPushButton* button, int column) {
        auto* row = new QHBoxLayout;
        row->addWidget(label, 1);
        row->addWidget(button, 0, Qt::AlignTop);
        workplaceLayout->addLayout(row, 2, column);
    };
    existingRow(lexistingagents, btnAddExistingAgents, 0);
    existingRow(lexistingjobs, btnAddExistingJobs, 1);
    workplaceLayout->addWidget(
        Wrapped(QStringLiteral("These details are stored on the Serix Server. Please leave "
                               "out any information that would identify an individual."),
                tsWorkplace),
        3, 0, 1, 2);
    workplaceLayout->setRowStretch(1, 1);
    workplaceLayout->setColumnStretch(0, 1);
    workplaceLayout->setColumnStretch(1, 1);
    pcData->addTab(tsWorkplace, QStringLiteral("Workplace"));

    actnSave = Named(new QAction(QStringLiteral("&OK"), this), "actnSave");
    bok = Named(new QPushButton(actnSave->text(), this), "bok");
    bok->setDefault(true);
    bcancel = Named(new QPushButton(QStringLiteral("&Cancel"), this), "bcancel");
    bhelp = CreateHelpButton(this);
    // Button and action are tied both ways: a click triggers the action, and a change of the
    // action copies its enabled state to the button. UpdateActions therefore sets only the action,
    // and a disabled action ignores the trigger.
    connect(bok, &QPushButton::clicked, actnSave, &QAction::trigger);
    connect(actnSave, &QAction::changed, bok, [this] { bok->setEnabled(actnSave->isEnabled()); });
    connect(actnSave, &QAction::triggered, this, &Tfanonymouspatientdetails::actnSaveExecute);
    connect(bcancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pcData);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bok);
    buttons->addWidget(bcancel);
    buttons->addWidget(bhelp);
    layout->addLayout(buttons);
    resize(640, 520);
}

Tfanonymouspatientdetails::~Tfanonymouspatientdetails()
{
    // The frames hold the lists of the details, which go first.
    frAgents->SetAgents(nullptr);
    frJobs->SetJobs(nullptr);
}

// The order is relied on: DetailsToControls pairs box i with entry i of its own array of statuses.
// Index 2, for example, is the serial peak flows in both. A box added or moved here needs the same
// change there.
QList<QComboBox*> Tfanonymouspatientdetails::AuditBoxes() const
{
    return {cboccupationalhistory, cbfev1fvc,          cbserialpeakflows,
            cbspecificige,         cbemploymentadvice, cbcompensationadvice};
}

// Must run before LoadPatient, since refilling a box drops its selection and loading looks up
// entries in these lists.
void Tfanonymouspatientdetails::FillLists()
{
    QStringList entries;
    SmokingTypesToStrings(entries, false);
    SetEntries(cbsmokinghistory, entries);
    RacesToStrings(entries, false);
    SetEntries(cbRace, entries);
    // The races are still in the list at this point and must not reach the sex box.
    entries.clear();
    AddSexNames(entries, false);
    SetEntries(cbSex, entries);
    VisitStatusesToStrings(entries);
    for (QComboBox* box : AuditBoxes())
        SetEntries(box, entries);
    // "Not Sure" takes the first place that "Unknown" has in the other three-way lists, so ShowT4S
    // and StoredT4S work on this box too.
    SetEntries(cboamorelikelythannot,
               {QStringLiteral("Not Sure"), QStringLiteral("Yes"), QStringLiteral("No")});
}

// Prepares the form for a new patient by wiping what the last one left in it. Race and sex start
// with nothing selected, so their text is empty until the user picks; the other fixed lists start
// on their first entry.
void Tfanonymouspatientdetails::ClearControls()
{
    for (QLineEdit* edit :
         {PatientID, edtFirstName, edtMiddleNames, edtFamilyName, edtpd20atwork, edtpd20awayfromwork})
        edit->clear();
    dtpDOB->setDate(NewPatientDate);
    dtpfirstexposure->setDate(NewPatientDate);
    // Has to follow the picker, as ControlsToDetails compares the two to tell whether the date of
    // birth was edited.
    FShownDOB = QDateToDateTime(NewPatientDate);
    neHeight->SetFloatValue(0);
    cbRace->setCurrentIndex(-1);
    cbSex->setCurrentIndex(-1);
    // The count is checked because a list without entries has no entry 0 to select.
    for (QComboBox* box : {cbsmokinghistory, cbatopy, cbpreviousasthma, cbimprovingweekends,
                           cbimprovingholidays, cboamorelikelythannot, cbregion})
        box->setCurrentIndex(box->count() > 0 ? 0 : -1);
    for (QComboBox* box : AuditBoxes())
        box->setCurrentIndex(box->count() > 0 ? 0 : -1);
    // The entries go as well as the text, since they are the workplaces from the last patient's
    // records.
    cbWorkplace->clear();
    cbWorkplace->setEditText(QString());
}

// Returns true when controls, frames and the read-only state all belong to patientID. On false the
// modal result is already mrCancel, and the caller has to release the form.
bool Tfanonymouspatientdetails::LoadPatient(qint32 patientID)
{
    FPatientID = patientID;
    // The frames point into lists owned by FAnonymous. They let go before that object is replaced
    // or overwritten, and get the lists back once the new details are in place.
    frAgents->SetAgents(nullptr);
    frJobs->SetJobs(nullptr);
    // New objects are made instead of clearing the old ones, so nothing of the last patient
    // survives, including the agents and jobs found in its records.
    if (patientID == -1) {
        FAnonymous = std::make_unique<TAnonymousPatientDetailsContainer>();
        FPersonal = std::make_unique<TInternetPersonalDetails>();
        ClearControls();
        // There is nothing to fetch for a new patient, so it counts as loaded and editable;
        // otherwise UpdateActions would keep OK disabled.
        FLoaded = true;
        FReadOnly = false;
        FPersonal->SetInternetPatientID(-1);
        FAnonymous->GetEditable()->SetDatabasePatientID(-1);
        frJobs->SetJobs(FAnonymous->GetEditable()->GetJobs());
        frJobs->LoadJobs();
        frAgents->SetAgents(FAnonymous->GetEditable()->GetAgents());
        frAgents->RefreshAgents();
        // A new patient has no records to take agents or jobs from, so the offers to add them are
        // hidden.
        lexistingagents->setVisible(false);
        btnAddExistingAgents->setVisible(false);
        lexistingjobs->setVisible(false);
        btnAddExistingJobs->setVisible(false);
        UpdateActions();
        return true;
    }
    const std::shared_ptr<TPatientChangeNotifier> notifier = TPatientChangeNotifier::Create(FileController());
    // Details already held for this patient are used again if they are loaded and the notifier has
    // clients. With patient 7 held in that state, opening 7 loads nothing, while opening 8 loads.
    if (notifier->GetCurrentPatientID() != patientID || !notifier->GetDetailsLoaded() ||
        notifier->GetClientCount() == 0)
        notifier->LoadPatient(patientID);
    // Asked again after the load, which may have left no details. In that case nothing is copied
    // into the form.
    FLoaded = notifier->GetDetailsLoaded();
    if (!FLoaded) {
        SetModalResult(mrCancel);
        return false;
    }
    // The details are assigned to the form's own objects, so the controls are later written to
    // these and not to the notifier's. The notifier hears of changes only after a successful save.
    FAnonymous->GetEditable()->AssignWithNotify(*notifier->GetAnonymousDetails());
    FPersonal->Assign(notifier->GetPersonalDetails());
    DetailsToControls();
    // Read after the assignment, because the flag comes with the personal details. A read-only
    // patient can be looked at, but OK stays disabled.
    FReadOnly = FPersonal->GetReadOnlyPatient();
    UpdateActions();
    return true;
}

// Needs the lists from FillLists and the loaded details. It reads through the read-only view, but
// gives the frames the editable lists, since the user changes those.
void Tfanonymouspatientdetails::DetailsToControls()
{
    const TInternetPersonalDetails& personal = *FPersonal;
    PatientID->setText(personal.GetPatientID());
    edtFirstName->setText(personal.GetFirstName());
    edtMiddleNames->setText(personal.GetMiddleNames());
    edtFamilyName->setText(personal.GetFamilyName());
    // Kept because the picker holds only the day. A value of 4 May 1960 13:30 shows as 04/05/1960,
    // and if the date isn't touched it is saved with the 13:30.
    FShownDOB = personal.GetDOB();
    dtpDOB->setDate(DateTimeToQDate(FShownDOB));
    neHeight->SetFloatValue(personal.GetPatientHeight());
    // findText gives -1 for a name that isn't in the list, which leaves the box with nothing
    // selected.
    cbSex->setCurrentIndex(cbSex->findText(personal.GetSex()));
    cbRace->setCurrentIndex(cbRace->findText(personal.GetRace()));

    const TAnonymousPatientDetailsReadOnly* anonymous = FAnonymous->GetReadOnly();
    const int smoking = int(anonymous->GetSmoking());
    // The value serves as the index, so the entries must be in the enum's order; one past the end
    // of the list clears the selection.
    cbsmokinghistory->setCurrentIndex(smoking < cbsmokinghistory->count() ? smoking : -1);
    ShowT4S(*cbatopy, anonymous->GetAtopy());
    ShowT4S(*cbpreviousasthma, anonymous->GetPreExistingAsthma());
    ShowT4S(*cbimprovingweekends, anonymous->GetImprovingWeekends());
    ShowT4S(*cbimprovingholidays, anonymous->GetImprovingHolidays());
    ShowT4S(*cboamorelikelythannot, anonymous->GetOAMoreLikelyThanNot());
    edtpd20atwork->setText(anonymous->GetPD20AtWork());
    edtpd20awayfromwork->setText(anonymous->GetPD20AwayFromWork());
    dtpfirstexposure->setDate(DateTimeToQDate(anonymous->GetFirstExposure()));
    cbregion->setEditText(anonymous->GetNotificationRegion());
    const TVisitStatus statuses[] = {anonymous->GetOccupationHistory(), anonymous->GetFEV1FVC(),
                                     anonymous->GetSerialPEFs(),        anonymous->GetSpecificIgE(),
                                     anonymous->GetEmploymentAdvice(),  anonymous->GetCompensationAdvice()};
    const QList<QComboBox*> boxes = AuditBoxes();
    // Matched by text with case ignored, so these boxes don't depend on the order of their
    // entries. A status whose text isn't listed leaves its box unselected.
    for (int i = 0; i < boxes.size(); ++i)
        boxes[i]->setCurrentIndex(boxes[i]->findText(VisitStatusToString(statuses[i]), Qt::MatchFixedString));

    QStringList workplaces;
    const TVornStringListReadOnly* found = anonymous->GetRecordWorkplaces();
    for (int i = 0; i < found->GetCount(); ++i)
        workplaces << found->GetString(i);
    // Ignoring case puts "bakery" before "Foundry"; a plain comparison would list the capitals
    // first.
    std::sort(workplaces.begin(), workplaces.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    // The edit text is set last because adding items to an empty box selects the first one and
    // shows its text. The stored workplace needn't be among the entries.
    cbWorkplace->clear();
    cbWorkplace->addItems(workplaces);
    cbWorkplace->setEditText(personal.GetAuditWorkplace());

    frJobs->SetJobs(FAnonymous->GetEditable()->GetJobs());
    frJobs->LoadJobs();
    frAgents->SetAgents(FAnonymous->GetEditable()->GetAgents());
    frAgents->RefreshAgents();
    // The counts are of what the records contain, not of what the patient's details already list.
    // A count of 0 hides both the label and its button.
    const int agents = anonymous->GetRecordAgents()->GetCount();
    const int jobs = anonymous->GetRecordJobs()->GetCount();
    lexistingagents->setText(FoundText(agents, "agents"));
    lexistingjobs->setText(FoundText(jobs, "jobs"));
    lexistingagents->setVisible(agents > 0);
    btnAddExistingAgents->setVisible(agents > 0);
    lexistingjobs->setVisible(jobs > 0);
    btnAddExistingJobs->setVisible(jobs > 0);
}

// The reverse of DetailsToControls, run when the user saves. If the save then stops, the form's
// objects keep these values, and the next attempt writes them again from the controls.
void Tfanonymouspatientdetails::ControlsToDetails()
{
    TInternetPersonalDetails& personal = *FPersonal;
    personal.SetFirstName(edtFirstName->text());
    personal.SetMiddleNames(edtMiddleNames->text());
    personal.SetFamilyName(edtFamilyName->text());
    personal.SetPatientID(PatientID->text());
    // A date of birth left as it was keeps its value whole.
    if (dtpDOB->date() != DateTimeToQDate(FShownDOB))
        personal.SetDOB(QDateToDateTime(dtpDOB->date()));
    else
        personal.SetDOB(FShownDOB);
    personal.SetPatientHeight(neHeight->GetFloatValue());
    personal.SetSex(cbSex->currentText());
    personal.SetRace(cbRace->currentText());
    personal.SetAuditWorkplace(cbWorkplace->currentText());

    TAnonymousPatientDetails* anonymous = FAnonymous->GetEditable();
    anonymous->SetSmoking(StoredSmoking(cbsmokinghistory->currentText()));
    anonymous->SetAtopy(StoredT4S(*cbatopy));
    anonymous->SetPreExistingAsthma(StoredT4S(*cbpreviousasthma));
    anonymous->SetImprovingWeekends(StoredT4S(*cbimprovingweekends));
    anonymous->SetImprovingHolidays(StoredT4S(*cbimprovingholidays));
    anonymous->SetOAMoreLikelyThanNot(StoredT4S(*cboamorelikelythannot));
    anonymous->SetPD20AtWork(edtpd20atwork->text());
    anonymous->SetPD20AwayFromWork(edtpd20awayfromwork->text());
    anonymous->SetFirstExposure(QDateToDateTime(dtpfirstexposure->date()));
    anonymous->SetNotificationRegion(cbregion->currentText());
    anonymous->SetOccupationHistory(StringToVisitStatus(cboccupationalhistory->currentText()));
    anonymous->SetFEV1FVC(StringToVisitStatus(cbfev1fvc->currentText()));
    anonymous->SetSerialPEFs(StringToVisitStatus(cbserialpeakflows->currentText()));
    anonymous->SetSpecificIgE(StringToVisitStatus(cbspecificige->currentText()));
    anonymous->SetEmploymentAdvice(StringToVisitStatus(cbemploymentadvice->currentText()));
    anonymous->SetCompensationAdvice(StringToVisitStatus(cbcompensationadvice->currentText()));
    // The frame stores its jobs in the list it got from SetJobs, which belongs to FAnonymous, so
    // this must come before the call that sends FAnonymous.
    frJobs->SaveJobs();
}

void Tfanonymouspatientdetails::UpdateActions()
{
    // OK needs both a finished load and a patient that isn't read-only. The button follows through
    // the action's changed signal.
    actnSave->setEnabled(FLoaded && !FReadOnly);
}

// Saves in steps, and each one that fails returns without a modal result, so the form stays open
// with the user's entries. mrOK is set only at the end, after the notifier has been told.
void Tfanonymouspatientdetails::actnSaveExecute()
{
    // The state is worked out again here, so a save that isn't allowed stops before the details
    // are touched.
    UpdateActions();
    if (!actnSave->isEnabled())
        return;
    ControlsToDetails();
    if (!ConfirmPersonalDetailsFile(PersonalDetailsFileName()))
        return;
    std::shared_ptr<TCallSavePatientAnonymousDetails> save;
    // The lambda makes the call and also keeps it in save under its own class, because the
    // returned patient ID is read from that class. Holding the shared pointer keeps the call alive
    // after the runner has finished.
    const TSerixServerCallOutcome outcome = RunSerixServerCall(
        std::make_shared<TProcessMessageInPopup>(),
        [&](ISerixServerCalls& calls) {
            ISerixServerProcessMessagePtr call =
                calls.CallSavePatientAnonymousDetails(*FAnonymous, *FPersonal);
            save = std::dynamic_pointer_cast<TCallSavePatientAnonymousDetails>(call);
            return call;
        },
        this);
    // Without success, or without the typed call, there is no ID to go on with, so neither the
    // notifier nor FPatientID changes.
    if (!outcome.Succeeded || !save)
        return;
    // Remembered before FPatientID takes the returned ID. A new patient goes from -1 to, say, 12,
    // so the notifier is given a new current patient with SetPatient; when 12 comes back as 12, it
    // is only told that the details changed.
    const qint32 previousID = FPatientID;
    FPatientID = save->GetReturnedPatientID();
    // The hint is left out when the server's own message has already been shown.
    if (!outcome.ServerMessageShown)
        SetMainHint(QStringLiteral("Details Saved"));
    const std::shared_ptr<TPatientChangeNotifier> notifier = TPatientChangeNotifier::Create(FileController());
    if (FPatientID == previousID)
        notifier->DetailsChanged(pdcBoth, FPersonal.get(), FAnonymous->GetReadOnly());
    else
        notifier->SetPatient(FPatientID, FPersonal.get(), FAnonymous->GetReadOnly());
    SetModalResult(mrOK);
}

// Takes the agents found in the records and merges them into the frame's list. Nothing is sent to
// the server until the user presses OK.
void Tfanonymouspatientdetails::AddExistingAgents()
{
    frAgents->MergeAgents(*FAnonymous->GetReadOnly()->GetRecordAgents());
}

void Tfanonymouspatientdetails::AddExistingJobs()
{
    frJobs->AddJobs(*FAnonymous->GetReadOnly()->GetRecordJobs());
}

// The cached form would come up on the tab where it was last left, so each showing goes back to
// the first tab and its first name box.
void Tfanonymouspatientdetails::showEvent(QShowEvent* event)
{
    TVornForm::showEvent(event);
    pcData->setCurrentWidget(tsPatient);
    edtFirstName->setFocus();
    UpdateActions();
}

// ---- The chooser ----

Tfchoosepatientanonymousdetails::Tfchoosepatientanonymousdetails()
{
    // The buttons come from the base chooser and only get other captions. "Done" fits because
    // viewing a patient doesn't close this window.
    actnOk->setText(QStringLiteral("View Details"));
    bcancel->setText(QStringLiteral("Done"));
    bnewpatient = Named(new QPushButton(QStringLiteral("New Patient"), this), "bnewpatient");
    connect(bnewpatient, &QPushButton::clicked, this, &Tfchoosepatientanonymousdetails::NewPatientExecute);
    pbuttons->insertWidget(1, bnewpatient);
}

// Sets no modal result, so the chooser stays open for another patient. After a save the list is
// loaded again to show the new details, with the edited patient set as the chosen one beforehand.
void Tfchoosepatientanonymousdetails::AcceptChoice()
{
    const qint32 patientID = GetChosenID();
    if (EditAnonymousDetails(this, patientID) != mrOK)
        return;
    SetChosenID(patientID);
    LoadList();
}

// Turns down read-only patients, for whom the editor would keep OK disabled.
bool Tfchoosepatientanonymousdetails::AcceptsPatient(const TInternetPersonalDetails& details)
{
    return !details.GetReadOnlyPatient();
}

// A cancelled new patient leaves the list as it was, so it is loaded again only after a save.
void Tfchoosepatientanonymousdetails::NewPatientExecute()
{
    if (EditAnonymousDetails(this, -1) == mrOK)
        LoadList();
}

void Tfchoosepatientanonymousdetails::showEvent(QShowEvent* event)
{
    Tfchooseinternetpatient::showEvent(event);
    pcPatients->setFocus();
}

// Callers test for mrOK, which the editor sets only after a successful save; a patient that can't
// be loaded gives mrCancel without the window being run.
int EditAnonymousDetails(QWidget* owner, qint32 patientID)
{
    auto& editor = *TVornForm::GetCachedInstance<Tfanonymouspatientdetails>();
    bool loaded = false;
    // The form is already taken from the cache here, and filling or loading may throw. Both early
    // ways out release it themselves, as only the normal path reaches ExecuteAndRelease.
    try {
        editor.FillLists();
        loaded = editor.LoadPatient(patientID);
    } catch (...) {
        editor.HideAndRelease();
        throw;
    }
    if (!loaded) {
        editor.HideAndRelease();
        return mrCancel;
    }
    return ExecuteAndRelease(editor, owner);
}

// The personal details file is checked before the chooser is taken from the cache, so the early
// return has no form to release.
int ChooseAnonymousDetailsPatient(QWidget* owner, qint32 patientID)
{
    TProcessMessageInPopup processor;
    if (!CheckPersonalDetailsFile(PersonalDetailsFileName(), processor))
        return mrCancel;
    auto& chooser = *TVornForm::GetCachedInstance<Tfchoosepatientanonymousdetails>();
    // The first choice is passed as a step for ExecuteAndRelease to carry out, and patientID is
    // captured by reference, so it has to run within this call.
    return ExecuteAndRelease(chooser, owner, [&] { chooser.SetChosenID(patientID); });
}

// Makes both windows available by interface. The registry is given shared pointers to the small
// adapters; the forms themselves are taken from the cache when a window is asked for.
void RegisterAnonymousDetailsWindows()
{
    Services().Register<Ifanonymouspatientdetails>(std::make_shared<TEditAnonymousDetails>());
    Services().Register<Ifchoosepatientanonymousdetails>(std::make_shared<TChooseAnonymousDetailsPatient>());
}

// Withdraws the two services in the reverse order of their registration; one added above needs its
// line here too.
void UnregisterAnonymousDetailsWindows()
{
    Services().Unregister<Ifchoosepatientanonymousdetails>();
    Services().Unregister<Ifanonymouspatientdetails>();
}
