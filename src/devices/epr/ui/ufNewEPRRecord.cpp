/*
 * Turns the header dialog into a wizard that starts from a received request. Showing it lists the
 * requests; selecting a row loads a new FData, resets the working record from the source record,
 * fills the controls and builds two lists of warnings. FRequestChosen is the gate: until a request
 * has been loaded, the wizard may not leave its first step and saving does nothing. Saving checks
 * the must-tick warnings and the file path, marks the header with the request's record id and
 * leaves the rest to the base dialog. Afterwards EditForRequest reads path, start date and record
 * id from the same dialog.
 */
#include "ufNewEPRRecord.h"

#include "DBUtilsWidgets.h"
#include "Demographic.h"
#include "IntegerEdit.h"
#include "SXCom.h"
#include "SerixAgent.h"
#include "VornListBox.h"
#include "VornPageControl.h"
#include "WizardStep.h"
#include "eprpaths.h"
#include "sxdataset.h"
#include "sxformat.h"
#include "sxmessagebox.h"
#include "sxstrings.h"
#include "uHeaderDataEntryWizard.h"
#include "udmEPR.h"
#include "ufrAgents.h"
#include "ufrJobs.h"
#include "uspirometryrecord.h"
#include "vornlists.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSqlError>
#include <QSqlQuery>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace
{
// The first three positions in the step list given to wsNew. They match the tab order because the
// constructor inserts two pages at 0 and 1, which moves the header dialog's first page to 2; a
// further page in front would mean changing these values.
enum { StepChoosePatient, StepWarnings, StepPatientInfo };

// A warning's line breaks ("\r") shown as breaks, long lines wrapped, with its tick box.
class TWarningDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Draws through the style instead of calling the base paint, because the base paint runs
    // initStyleOption again on its own copy and would bring back the text with the unshown "\r".
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt = Prepared(option, index);
        const QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
    }

    // Measures the same prepared option that paint draws, so the row height agrees with the
    // wrapped text.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt = Prepared(option, index);
        const QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
        // Wrapping needs a known width before lines can be counted, so the viewport's width is
        // used; a narrower list then gives the same warning a taller row.
        if (const auto* view = qobject_cast<const QAbstractItemView*>(opt.widget))
            opt.rect.setWidth(view->viewport()->width());
        return style->sizeFromContents(QStyle::CT_ItemViewItem, &opt, QSize(), opt.widget);
    }

private:
    QStyleOptionViewItem Prepared(const QStyleOptionViewItem& option, const QModelIndex& index) const
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // Has to follow initStyleOption, which sets the text from the model and would undo the
        // replacement. "A\rB" is drawn on two lines while the item itself keeps its "\r".
        opt.text.replace(u'\r', QChar::LineSeparator);
        opt.features |= QStyleOptionViewItem::WrapText;
        return opt;
    }
};

// Gives back the widget it has named, so that creating, naming and storing it fit in one
// expression and the type is kept.
template <class W> W* Named(W* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}
} // namespace

QString TNewEPRRecordTexts::BigDealCaption()
{
    return TNewRecordWizardTexts::BigDealCaption();
}

QString TNewEPRRecordTexts::WarningsCaption()
{
    return TNewRecordWizardTexts::WarningsCaption();
}

QString TNewEPRRecordTexts::TickTheBoxes()
{
    return TNewRecordWizardTexts::TickTheBoxes();
}

QString TNewEPRRecordTexts::FileNameNotPlain(const QString& name)
{
    return QStringLiteral("The file name of this request is not a plain file name: ") + name;
}

// Starts a new line with "\r" for each name, which TWarningDelegate later shows as a break. An
// empty list would give the bare sentence, but BuildWarnings asks for this text only when there
// are names.
QString TNewEPRRecordTexts::GoldStandards(const TStringList& names)
{
    QString text = QStringLiteral("Previous gold standard records, this record will probably be a gold "
                                  "standard as well. Please check.");
    for (int i = 0; i < names.GetCount(); ++i) {
        const QString name = names.GetString(i);
        text += QStringLiteral("\r") + QStringLiteral(" - ") + name.left(50);
        // A name of exactly 50 characters is shown whole without dots; one of 51 shows its first
        // 50 and then "...".
        if (name.size() > 50)
            text += QStringLiteral("...");
    }
    return text;
}

// Gives an empty string for an empty name and for "unknown" in any letter case, otherwise the name
// unchanged. BuildWarnings takes the empty result as the sign to leave out the database line.
QString TNewEPRRecordTexts::NotUnknown(const QString& raceName)
{
    return !raceName.isEmpty() && raceName.toLower() != QLatin1String("unknown") ? raceName : QString();
}

// ---------------------------------------------------------------------------------------------------

TfNewEPRRecord::TfNewEPRRecord(QWidget* parent)
    : TfHeaderDataEntry(parent), FData(std::make_unique<TNewRecordData>())
{
    setObjectName(QStringLiteral("fNewEPRRecord"));
    setWindowTitle(QStringLiteral("New EPR Record"));
    actnSave->setText(QStringLiteral("&Finished"));
    OKBtn->setText(actnSave->text());
    // pcData is a second name for the base dialog's own tab widget, so the pages inserted below
    // and the header pages are driven by the wizard as one page control.
    pcData = pcMain;

    tsChoosePatient = Named(new QWidget, "tsChoosePatient");
    lvPatients = Named(new QTreeWidget(tsChoosePatient), "lvPatients");
    lvPatients->setHeaderLabels({QStringLiteral("ID"), QStringLiteral("Name"), QStringLiteral("Start"),
                                 QStringLiteral("Requested"), QStringLiteral("Received")});
    lvPatients->setRootIsDecorated(false);
    lvPatients->setSelectionMode(QAbstractItemView::SingleSelection);
    lvPatients->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    lblStartDate = Named(new QLabel(QStringLiteral("Start Date"), tsChoosePatient), "lblStartDate");
    dtpStartDate = Named(new QDateEdit(tsChoosePatient), "dtpStartDate");
    auto* choose = new QVBoxLayout(tsChoosePatient);
    choose->addWidget(lvPatients, 1);
    AddStartDateRow(*choose, *lblStartDate, *dtpStartDate, QStringLiteral("dd/MM/yyyy"));

    tsWarnings = Named(new QWidget, "tsWarnings");
    lblBigDealWarnings =
        Named(new QLabel(TNewEPRRecordTexts::BigDealCaption(), tsWarnings), "lblBigDealWarnings");
    lblBigDealWarnings->setWordWrap(true);
    clbBigDealWarnings = Named(new TVornCheckListBox(tsWarnings), "clbBigDealWarnings");
    clbBigDealWarnings->setWordWrap(true);
    clbBigDealWarnings->setItemDelegate(new TWarningDelegate(clbBigDealWarnings));
    lblWarnings = Named(new QLabel(TNewEPRRecordTexts::WarningsCaption(), tsWarnings), "lblWarnings");
    clbWarnings = Named(new TVornCheckListBox(tsWarnings), "clbWarnings");
    clbWarnings->setWordWrap(true);
    clbWarnings->setItemDelegate(new TWarningDelegate(clbWarnings));
    LayOutWarningsPage(*tsWarnings, *lblBigDealWarnings, *clbBigDealWarnings, *lblWarnings, *clbWarnings);

    // These go in front so that the header dialog's pages keep their order behind them. The tab
    // order has to agree with the step captions given to wsNew below and with the step constants
    // at the top.
    pcData->insertTab(0, tsChoosePatient, QStringLiteral("Choose Patient"));
    pcData->insertTab(1, tsWarnings, QStringLiteral("Warnings"));

    wsNew = Named(new TWizardStep(this), "wsNew");
    wsNew->SetSteps({QStringLiteral("Choose Patient"), QStringLiteral("Warnings"),
                     QStringLiteral("Patient Info"), QStringLiteral("Record Info"),
                     QStringLiteral("Workplace"), QStringLiteral("Readings"), QStringLiteral("Research")});
    btnPrevious = Named(new QPushButton(QStringLiteral("Previous"), this), "btnPrevious");
    btnNext = Named(new QPushButton(QStringLiteral("Next"), this), "btnNext");
    wsNew->SetFinish(OKBtn);
    wsNew->SetWinPageControl(pcData);
    // The wizard's own Previous and Next, so that the warnings step is passed over when it has nothing.
    connect(btnPrevious, &QPushButton::clicked, this, [this] { GoToStep(wsNew->GetActiveStep() - 1); });
    connect(btnNext, &QPushButton::clicked, this, [this] { GoToStep(wsNew->GetActiveStep() + 1); });
    wsNew->OnStepChanged = [this](TWizardStep* sender) {
        // No step past the first without a request.
        return sender->GetActiveStep() == StepChoosePatient || FRequestChosen;
    };
    // Next is off on the last step, and on the first step for as long as no request has been
    // loaded.
    wsNew->OnValidate = [this](TWizardStep* sender) {
        const int step = sender->GetActiveStep();
        const int last = int(sender->GetSteps().size()) - 1;
        btnPrevious->setEnabled(step > 0);
        btnNext->setEnabled(step < last && (step != StepChoosePatient || FRequestChosen));
        // The button's present state is one of the conditions, so this line can switch it off but
        // never on: what was decided for the finish button before is narrowed, not replaced.
        OKBtn->setEnabled(OKBtn->isEnabled() && actnSave->isEnabled() && FRequestChosen);
    };

    PlaceWizardBesidePages(*this, *wsNew, *btnPrevious, *btnNext);
    resize(760, 520);

    // Follows the selection rather than mouse clicks, so moving through the list with the arrow
    // keys loads a request as well.
    connect(lvPatients, &QTreeWidget::itemSelectionChanged, this, &TfNewEPRRecord::lvPatientsSelectItem);
}

TfNewEPRRecord::~TfNewEPRRecord() = default;

TdmEPR* TfNewEPRRecord::GetModule() const
{
    return TdmEPR::GetCachedForm();
}

// The base call shows the dialog, and showEvent may store an exception in FShowError meanwhile. Qt
// does not support exceptions that pass through its event loop, so the error is kept there and
// raised here, once the base call has returned.
int TfNewEPRRecord::EditRecord(TSpirometryRecordContainer& record)
{
    FShowError = nullptr;
    const int result = TfHeaderDataEntry::EditRecord(record);
    if (FShowError) {
        // The member is emptied before the rethrow, so the cached dialog does not hold on to the
        // exception object after the caller has dealt with it.
        std::exception_ptr error = FShowError;
        FShowError = nullptr;
        std::rethrow_exception(error);
    }
    return result;
}

void TfNewEPRRecord::showEvent(QShowEvent* event)
{
    TfHeaderDataEntry::showEvent(event);
    // A spontaneous show comes from the window system, for instance when a minimised window is
    // restored. The request chosen so far has to survive that, so the reset below is for shows
    // made by the program.
    if (event->spontaneous())
        return;
    // The dialog comes from the form cache and may have been used before, so the last choice, its
    // data and its warnings are dropped before the list is read again.
    FRequestChosen = false;
    FData = std::make_unique<TNewRecordData>();
    clbBigDealWarnings->clear();
    clbWarnings->clear();
    dtpStartDate->setDate(DateTimeToQDate(Date()));
    try {
        FillRequests();
    } catch (...) {
        // The caller hears of it once the dialog is closed.
        FShowError = std::current_exception();
        // Queued so that the cancel is carried out after this show event has returned, not in the
        // middle of showing the dialog.
        QMetaObject::invokeMethod(
            this, [this] { SetModalResult(mrCancel); }, Qt::QueuedConnection);
    }
    // A wizard left on a later step is sent back to the first. One that is already there has no
    // step to change, so it is given the page control again instead; the first tab is then made
    // current in both cases.
    if (wsNew->GetActiveStep() != StepChoosePatient)
        wsNew->SetActiveStep(StepChoosePatient);
    else
        wsNew->SetWinPageControl(pcData);
    pcData->setCurrentWidget(tsChoosePatient);
    lvPatients->setFocus();
}

// Goes through two data sets: the query's own columns first, then a reshaped set with what
// lvPatients shows. A failing query raises EDatabaseError, which showEvent stores and EditRecord
// raises again after the dialog has closed.
void TfNewEPRRecord::FillRequests()
{
    BeginBusy();
    RunThenClose(
        [&] {
            lvPatients->clear();
            TdmEPR* module = GetModule();
            QSqlQuery query = module->qTemp();
            // plotted is tested for NULL as well, because in SQL a comparison with NULL is never
            // true and such requests would be missing from the list. The record id comes last in
            // the order so that patients of the same name are listed in a fixed order.
            if (!query.exec(
                    QStringLiteral("SELECT recordid, pid, firstname, surname, startdate, requestdate, "
                                   "receivedate FROM tblMain "
                                   "WHERE received = 1 AND deleted = 0 AND (plotted = 0 OR plotted IS NULL) "
                                   "ORDER BY surname, firstname, recordid")))
                throw EDatabaseError(DatabaseErrorText(query.lastError()));
            const std::unique_ptr<TMemoryDataSet> rows = QueryToDataSet(query);
            // The list's rows: the key kept as data, the name joined, the dates as dates on every backend.
            TMemoryDataSet requests;
            requests.AddField(QStringLiteral("recordid"), TFieldType::ftInteger);
            requests.AddField(QStringLiteral("pid"), TFieldType::ftString);
            requests.AddField(QStringLiteral("name"), TFieldType::ftString);
            for (const char* date : {"startdate", "requestdate", "receivedate"})
                requests.AddField(QLatin1String(date), TFieldType::ftDateTime);
            // Turns a missing value and a date of 0 alike into an invalid QVariant, so the row has
            // no date there instead of 30/12/1899, the day that TDateTime counts as 0.
            auto date = [&](const char* field) {
                const QVariant value = rows->FieldByName(QLatin1String(field)).GetValue();
                const TDateTime at = value.isValid() ? VariantToDateTime(value) : 0;
                return at != 0 ? QVariant(at) : QVariant();
            };
            // The values have to come in the order in which the fields were added above: key,
            // patient id, joined name, then the three dates.
            for (rows->First(); !rows->Eof(); rows->Next())
                requests.AppendRow({rows->FieldByName(QStringLiteral("recordid")).AsInteger(),
                                    rows->FieldByName(QStringLiteral("pid")).AsString(),
                                    rows->FieldByName(QStringLiteral("firstname")).AsString() +
                                        QStringLiteral(" ") +
                                        rows->FieldByName(QStringLiteral("surname")).AsString(),
                                    date("startdate"), date("requestdate"), date("receivedate")});
            // The record id in field 0 becomes the row's key, which lvPatientsSelectItem reads
            // through ListViewKeyRole. The shown columns begin with pid, so text(0) of a row is
            // the patient id.
            FillListView(lvPatients, requests, true, 0, -1, 0, true, false, 0);
        },
        [this] { EndBusy(); });
}

void TfNewEPRRecord::lvPatientsSelectItem()
{
    // The signal also comes when a row loses its selection, so the current item must be checked
    // for being selected. Without a working record there would be nothing to fill.
    QTreeWidgetItem* item = lvPatients->currentItem();
    if (!item || !item->isSelected() || !FWorkingRecord)
        return;
    BeginBusy();
    try {
        RunThenClose(
            [&] {
                // A new data each time: nothing of another patient stays.
                FRequestChosen = false;
                FData = std::make_unique<TNewRecordData>();
                GetModule()->FillNewRecordData(*FData, item->data(0, ListViewKeyRole).toInt(), item->text(0));
                // Set only after FillNewRecordData has returned. If that raises, the flag stays
                // false, so the wizard's step check and actnSaveExecute both refuse to go on with
                // half-loaded data.
                FRequestChosen = true;
                // The order matters: the reset removes what an earlier choice left in the record
                // and the controls, the fill then writes the new values, and the warnings describe
                // the same FData.
                RestartFromSource();
                FillFromNewRecordData();
                BuildWarnings();
            },
            [this] { EndBusy(); });
    } catch (const Exception& e) {
        ShowMessage(e.Message());
    }
}

// Without this reset, fields that FillFromNewRecordData does not write would keep what was entered
// or calculated for the patient chosen before.
void TfNewEPRRecord::RestartFromSource()
{
    if (!FWorkingRecord || !FSourceRecord)
        return;
    TSpirometryRecord* working = FWorkingRecord->GetRecord();
    working->AssignRecord(*FSourceRecord->GetRecordReadOnly(), true);
    // Cleared after the assignment, so that the fresh copy does not count as a change by the user.
    working->SetNeedsSaving(false);
    RecordToControls();
}

// The function passed in is asked at the moment of the move, since both lists change with the
// chosen request. With both empty, Next on step 0 leads to step 2 and Previous on step 2 leads
// back to 0.
void TfNewEPRRecord::GoToStep(int step)
{
    GoToStepPassingOverWarnings(*wsNew, step, StepWarnings, [this] {
        return clbBigDealWarnings->count() == 0 && clbWarnings->count() == 0;
    });
}

// ---------------------------------------------------------------------------------------------------
// Filling

void TfNewEPRRecord::SetDateOfBirth(TDateTime value)
{
    dtpDOB->setDate(DateTimeToQDate(value));
    // Called directly, so it runs even when the control already held this date and Qt therefore
    // sends no change signal.
    DateOfBirthChanged();
}

// The entry is found by its text. A sex that is not in the list gives -1 from findText and leaves
// nothing selected, which FillFromNewRecordData treats like the entry at index 0: no sex to
// calculate with.
void TfNewEPRRecord::SetSex(TSex sex)
{
    cbSex->setCurrentIndex(cbSex->findText(SexToText(sex)));
}

void TfNewEPRRecord::SetRace(TRace race)
{
    cbRace->setCurrentIndex(cbRace->findText(RaceToString(race)));
}

void TfNewEPRRecord::SetMeterType(TMeterType type)
{
    cbMeterType->setCurrentIndex(cbMeterType->findText(MeterTypeToString(type)));
    // Called by hand because setting the index from code is not a user's choice, and Qt sends
    // activated only for those.
    cbMeterTypeClick();
}

void TfNewEPRRecord::SetHeight(float height)
{
    // Typed, not shown: the height counts as entered.
    neHeight->setText(Format(neHeight->GetFloatFormat(), {height}));
}

void TfNewEPRRecord::ReplaceJobs()
{
    TVornStringList* jobs = FWorkingRecord->GetRecord()->GetDemographic()->GetJobs();
    jobs->Clear();
    // A record holds a job once: the first of its rows gives the exposed flag.
    for (const TNewRecordJob& job : FData->GetJobs()) {
        // Two rows for the same job, the first exposed and the second not, leave one entry that is
        // flagged as exposed.
        if (jobs->FindString(job.Name, 0, 0) >= 0)
            continue;
        const int at = jobs->Add(job.Name);
        jobs->SetBoolean(at, job.Exposed);
    }
}

// Expects the state RestartFromSource leaves behind: a value that is skipped here, such as a
// missing date of birth, stays as the source record has it. Jobs and agents go into the working
// record first and are then shown from there.
void TfNewEPRRecord::FillFromNewRecordData()
{
    if (!FWorkingRecord)
        return;
    const TNewRecordData& data = *FData;
    edtFirstName->setText(data.FirstName);
    edtMiddleNames->clear();
    edtFamilyName->setText(data.Surname);
    PatientID->setText(data.PatientID);
    // A missing start date is shown as today. BuildWarnings looks at data.StartDate and not at
    // this control, so the user is still asked to enter the date.
    dtpStartDate->setDate(DateTimeToQDate(data.StartDate > 0 ? data.StartDate : Date()));
    if (data.DateOfBirth > 0)
        SetDateOfBirth(data.DateOfBirth);
    SetRace(data.Race);
    SetHeight(data.Height);
    SetSex(data.Sex);
    SetMeterType(data.MeterType);
    // Calculated only when date of birth, sex and height are all present; the selection counts as
    // a sex from index 1 on.
    if (data.DateOfBirth > 0 && cbSex->currentIndex() > 0 && data.Height > 0)
        btnCalculateClick();
    edtWorkplace->setText(data.CompanyName);
    // The index is -1 when the exposure is not in the list; setting the edit text afterwards shows
    // the name all the same.
    cbExposures->setCurrentIndex(cbExposures->findText(data.ExposureName));
    cbExposures->setEditText(data.ExposureName);

    ReplaceJobs();
    ShowJobs();
    FWorkingRecord->GetRecord()->GetDemographic()->GetAgents()->AssignFrom(data.GetAgents());
    ShowAgents();
    clbTreatments->clear();
    for (int i = 0; i < data.GetTreatments().GetCount(); ++i)
        clbTreatments->AddItem(data.GetTreatments().GetString(i));
    // Below research mode the development sets are left alone, and BuildWarnings leaves out their
    // warning under the same condition.
    if (SerixOptions().IsUserInterfaceModeAtLeast(uimResearch)) {
        clbDevSets->clear();
        for (int i = 0; i < data.GetDevSets().GetCount(); ++i)
            clbDevSets->AddItem(data.GetDevSets().GetString(i));
    }
    UpdateActions();
}

// What goes through mustTick blocks actnSaveExecute until it is ticked; what goes through check is
// a reminder. The tests read FData and not the controls, so correcting a field later does not take
// its warning away. When nothing is added to either list, GoToStep passes over the page.
void TfNewEPRRecord::BuildWarnings()
{
    clbBigDealWarnings->clear();
    clbWarnings->clear();
    const TNewRecordData& data = *FData;
    const QString r = QStringLiteral("\r");
    auto mustTick = [this](const QString& text) { clbBigDealWarnings->AddItem(text); };
    auto check = [this](const QString& text) { clbWarnings->AddItem(text); };
    auto quoted = [](const QString& text) { return QStringLiteral("\"") + text + QStringLiteral("\""); };
    const bool research = SerixOptions().IsUserInterfaceModeAtLeast(uimResearch);

    if (!data.NamesMatchDemographic())
        mustTick(QStringLiteral("Patient Name and PID do not match with HISS ") + r +
                 QStringLiteral(" - HISS: ") + data.DemographicSurname + QStringLiteral(", ") +
                 data.DemographicFirstName + r + QStringLiteral(" - Database: ") + data.Surname +
                 QStringLiteral(", ") + data.FirstName);
    if (research && data.GetGoldStandards().GetCount() > 0)
        mustTick(TNewEPRRecordTexts::GoldStandards(data.GetGoldStandards()));
    if (research && data.GetDevSets().GetCount() > 0)
        mustTick(
            QStringLiteral("Previous development sets which may or may not be appropriate for this record. "
                           "Please check."));
    // The race value 0 stands for no match. The details are added only where they say something:
    // with an empty ethnic code and the name "Unknown" the first sentence stands alone.
    if (data.Race == TRace(0)) {
        QString text = QStringLiteral("Please check the patient's race - could not find a match");
        if (!data.EthnicGroupCode.isEmpty())
            text += r + QStringLiteral(" HISS: ") + data.EthnicGroupCode;
        if (!TNewEPRRecordTexts::NotUnknown(data.RaceName).isEmpty())
            text += r + QStringLiteral(" Database: ") + data.RaceName;
        check(text);
    }
    if (data.MeterType == TMeterType(0))
        check(QStringLiteral("Please check the meter - could not find a match with ") +
              quoted(data.MeterName));
    if (data.Sex == sexUnknown)
        check(QStringLiteral("Please check the patient's gender - could not find a match with ") +
              quoted(data.SexCode));
    // Written as !(x > 0), which holds for 0, for negative values and also for NaN, where x <= 0
    // would be false. The next two tests do the same.
    if (!(data.StartDate > 0))
        check(QStringLiteral("Please enter start date of the record"));
    if (!(data.DateOfBirth > 0))
        check(QStringLiteral("Please enter patient's date of birth"));
    if (!(data.Height > 0))
        check(QStringLiteral("Please enter patient's height"));
    if (data.GetTreatments().GetCount() > 0)
        check(QStringLiteral("Treatments added as for the previous record. Please check."));
    if (!data.GetJobs().isEmpty())
        check(QStringLiteral("Jobs added as for the previous record. Please check."));
    if (data.GetAgents().GetCount() > 0)
        check(QStringLiteral("Agents added as for the previous record. Please check."));
    if (!data.CompanyName.isEmpty())
        check(QStringLiteral("Workplace entered as for the previous record (") + quoted(data.CompanyName) +
              QStringLiteral("). Please check."));
    if (!data.ExposureName.isEmpty())
        check(QStringLiteral("Please check Exposure Level (") + quoted(data.ExposureName) +
              QStringLiteral(")"));
}

// ---------------------------------------------------------------------------------------------------
// Saving

bool TfNewEPRRecord::BigDealWarningsTicked() const
{
    return AllTicked(*clbBigDealWarnings);
}

// The checks come before the header is touched, so a refused save leaves the record unmarked and
// the user can put things right in the open dialog.
void TfNewEPRRecord::actnSaveExecute()
{
    if (!FWorkingRecord || !FRequestChosen)
        return;
    if (!BigDealWarningsTicked()) {
        ShowMessage(TNewEPRRecordTexts::TickTheBoxes());
        return;
    }
    // Called for its exception alone; the path is dropped. EditForRequest builds it again after
    // the dialog has ended, when it would be too late for the user to choose another request.
    try {
        GetRequestFilePath();
    } catch (const Exception& e) {
        ShowMessage(e.Message());
        return;
    }
    // Both marks are set before the base save runs, so that they are already in the working record
    // when it is taken over.
    TDemographic* header = FWorkingRecord->GetRecord()->GetDemographic();
    header->SetInEPRDatabase(true);
    header->SetEPRRecordID(FData->RecordID);
    TfHeaderDataEntry::actnSaveExecute();
}

QString TfNewEPRRecord::GetRequestFilePath()
{
    const QString name = FData->FileName;
    // Each refused form could lead out of the request's folder or name no file: a separator, a
    // drive colon, "." or "..", with or without blanks around them, and an empty name. So "1234"
    // passes and "../1234" raises EEPR.
    if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') || name.contains(u':') ||
        name.trimmed() == QLatin1String(".") || name.trimmed() == QLatin1String(".."))
        throw EEPR(TNewEPRRecordTexts::FileNameNotPlain(name));
    // The name is added without a separator, so the folder has to come back with one at its end. A
    // folder outside the root raises here.
    return EPRFolderInsideRoot(GetModule()->RootFolder(), TrimRight(FData->RelativePath)) + name +
           QStringLiteral(".sxf");
}

TDateTime TfNewEPRRecord::GetStartDate() const
{
    return QDateToDateTime(dtpStartDate->date());
}

qint32 TfNewEPRRecord::GetRequestRecordID() const
{
    return FData->RecordID;
}

// ---------------------------------------------------------------------------------------------------

bool TNewEPRRecordDialogs::EditRecord(TSpirometryRecordContainer& record, TEPRRequest& request)
{
    return EditForRequest<TfNewEPRRecord>(record, request);
}
