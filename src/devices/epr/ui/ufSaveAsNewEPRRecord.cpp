/*
 * Lets a record that is already loaded go through the new-record wizard and be saved into the EPR.
 * EditRecord refuses a record already held there, then lends the record to the wizard through
 * FRecord for as long as the dialog runs. FillFromNewRecordData shows the record's own values and
 * takes a value from the request data where the record has none. BuildWarnings compares the two
 * sources and must come after the fill, because it reads some of the filled controls. Both return
 * early while FRecord is null.
 */
#include "ufSaveAsNewEPRRecord.h"

#include "Demographic.h"
#include "VornListBox.h"
#include "uspirometryrecord.h"
#include "uspirometrytimeline.h"
#include "vornlists.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

namespace
{
// The no-date value of a record's date of birth.
bool NoDateOfBirth(TDateTime value)
{
    // Zero and 1 January 3000 both mean that no date was entered; DateOf drops the time of day, so
    // 3000-01-01 12:00 counts as well.
    return value == 0 || DateOf(value) == EncodeDate(3000, 1, 1);
}
} // namespace

QString TSaveAsNewEPRRecordTexts::AlreadyInEPR()
{
    return QStringLiteral("This peak flow record is already in the EPR");
}

TfSaveAsNewEPRRecord::TfSaveAsNewEPRRecord(QWidget* parent) : TfNewEPRRecord(parent)
{
    setObjectName(QStringLiteral("fSaveAsNewEPRRecord"));
    setWindowTitle(QStringLiteral("Save into EPR"));
    actnSave->setText(QStringLiteral("Save To EPR"));
    // The button copies the action's caption, so the action's text has to be set first.
    OKBtn->setText(actnSave->text());
}

int TfSaveAsNewEPRRecord::EditRecord(TSpirometryRecordContainer& record)
{
    // Checked before FRecord is set, so a refused record leaves the form's state untouched.
    if (record.GetRecordReadOnly()->GetDemographic()->GetInEPRDatabase())
        throw EEPR(TSaveAsNewEPRRecordTexts::AlreadyInEPR());
    // Borrowed, not owned. It has to be set before the base EditRecord runs, since the overridden
    // fill and warnings read the record through it.
    FRecord = record.GetRecordReadOnly();
    int result = mrCancel;
    // The second function drops the borrowed pointer, so that the form does not keep a pointer to
    // the caller's record after the run. The result stays mrCancel unless the base call assigns
    // another.
    RunThenClose([&] { result = TfNewEPRRecord::EditRecord(record); }, [this] { FRecord = nullptr; });
    return result;
}

// Each test looks at the loaded record, not at the controls, so a value the record holds is kept
// even when the request has a different one; BuildWarnings reports many of those differences.
void TfSaveAsNewEPRRecord::FillFromNewRecordData()
{
    if (!FWorkingRecord || !FRecord)
        return;
    const TNewRecordData& data = *FData;
    const TDemographicReadOnly& record = *FRecord->GetDemographic();
    // Has to come first: it puts the record's values into the controls, and would overwrite the
    // request's values if it ran after them.
    RecordToControls();
    FWorkingRecord->GetRecord()->GetDemographic()->SetEPRRecordID(data.RecordID);
    // The name is replaced as a whole, and only when the full name is blank. A record with just a
    // family name keeps its empty first name, so that names of two people are never mixed. The
    // middle names are cleared because none are taken from the request here.
    if (record.GetFullName().trimmed().isEmpty()) {
        edtFirstName->setText(data.FirstName);
        edtMiddleNames->clear();
        edtFamilyName->setText(data.Surname);
    }
    if (record.GetPatientID().isEmpty())
        PatientID->setText(data.PatientID);
    // A request without a date of birth leaves the control as it is, and BuildWarnings then asks
    // for the date.
    if (NoDateOfBirth(record.GetDOB()) && data.DateOfBirth > 0)
        SetDateOfBirth(data.DateOfBirth);
    if (record.GetRace() == TRace(0))
        SetRace(data.Race);
    if (record.GetSex() == sexUnknown)
        SetSex(data.Sex);
    if (record.GetMeterType() == TMeterType(0))
        SetMeterType(data.MeterType);
    if (record.GetHeight() == 0)
        SetHeight(data.Height);
    if (record.GetWorkplace().isEmpty())
        edtWorkplace->setText(data.CompanyName);
    if (record.GetExposure().isEmpty()) {
        // findText gives -1 for a level that is not in the list, which selects no entry; the edit
        // text set next still shows the level's name.
        cbExposures->setCurrentIndex(cbExposures->findText(data.ExposureName));
        cbExposures->setEditText(data.ExposureName);
    }
    if (record.GetJobs()->GetCount() == 0)
        ReplaceJobs();
    ShowJobs();
    if (record.GetTreatments()->GetCount() == 0) {
        clbTreatments->clear();
        for (int i = 0; i < data.GetTreatments().GetCount(); ++i)
            clbTreatments->AddItem(data.GetTreatments().GetString(i));
    }
    // Development sets are merged rather than replaced: the record's own sets stay and missing
    // ones are appended. With A and B held and B and C requested, the list becomes A, B, C. The
    // comparison is exact, so a different letter case counts as another set.
    for (int i = 0; i < data.GetDevSets().GetCount(); ++i) {
        const QString set = data.GetDevSets().GetString(i);
        bool held = false;
        for (int j = 0; j < clbDevSets->count() && !held; ++j)
            held = clbDevSets->item(j)->text() == set;
        if (!held)
            clbDevSets->AddItem(set);
    }
    UpdateActions();
}

// Disagreements go mostly to clbBigDealWarnings through mustTick, while gaps and values taken over
// from the request go to clbWarnings through check. Both lists are emptied first, so a repeated
// call does not double the entries.
void TfSaveAsNewEPRRecord::BuildWarnings()
{
    clbBigDealWarnings->clear();
    clbWarnings->clear();
    if (!FRecord)
        return;
    const TNewRecordData& data = *FData;
    const TDemographicReadOnly& record = *FRecord->GetDemographic();
    const QString r = QStringLiteral("\r");
    auto mustTick = [this](const QString& text) { clbBigDealWarnings->AddItem(text); };
    auto check = [this](const QString& text) { clbWarnings->AddItem(text); };
    auto quoted = [](const QString& text) { return QStringLiteral("\"") + text + QStringLiteral("\""); };
    auto same = [](const QString& a, const QString& b) { return a.toLower() == b.toLower(); };

    // Compares the controls, not the record, so a name just filled in from the request raises no
    // warning. Letter case is ignored: "Smith" matches "SMITH". The message itself quotes the
    // record's own values.
    if (!same(edtFirstName->text(), data.FirstName) || !same(edtFamilyName->text(), data.Surname) ||
        !same(PatientID->text(), data.PatientID))
        mustTick(QStringLiteral("Patient Name and PID for this patient do not match with database ") + r +
                 QStringLiteral(" - This Patient: ") + record.GetPatientID() + QStringLiteral(", ") +
                 record.GetFamilyName() + QStringLiteral(", ") + record.GetFirstName() + r +
                 QStringLiteral(" - Database: ") + data.PatientID + QStringLiteral(", ") + data.Surname +
                 QStringLiteral(", ") + data.FirstName);
    if (!data.NamesMatchDemographic())
        mustTick(QStringLiteral("Patient Name and PID on database do not match with HISS ") + r +
                 QStringLiteral(" - HISS: ") + data.DemographicSurname + QStringLiteral(", ") +
                 data.DemographicFirstName + r + QStringLiteral(" - Database: ") + data.Surname +
                 QStringLiteral(", ") + data.FirstName);
    if (data.GetGoldStandards().GetCount() > 0)
        mustTick(TNewEPRRecordTexts::GoldStandards(data.GetGoldStandards()));
    if (data.GetDevSets().GetCount() > 0)
        mustTick(
            QStringLiteral("Previous development sets added which may or may not be appropriate for this "
                           "record. Please check."));
    // Only the days are compared, so 08:00 and 17:00 on one date agree. A request without a start
    // date is not checked.
    if (data.StartDate > 0 && DateOf(data.StartDate) != DateOf(FRecord->GetTimeline()->GetFirstDate()))
        check(QStringLiteral("The start date does not match. Please check that this is the correct record."));

    // Zero stands for no known type. Both zero gives a mild check with the request's meter name;
    // record 2 against request 3, or against 0, gives a strong warning; record 0 against request 3
    // gives none, as the fill has taken 3. Sex and race below follow the same pattern.
    if (record.GetMeterType() == TMeterType(0) && data.MeterType == TMeterType(0))
        check(QStringLiteral("Please check the type of meter - could not find a match with ") +
              quoted(data.MeterName));
    else if (record.GetMeterType() != TMeterType(0) && record.GetMeterType() != data.MeterType)
        mustTick(QStringLiteral("Meter type does not match, please check"));

    if (record.GetSex() == sexUnknown && data.Sex == sexUnknown)
        check(QStringLiteral("Please check the patient's gender - could not find a match with ") +
              quoted(data.SexCode));
    else if (record.GetSex() != sexUnknown && record.GetSex() != data.Sex)
        mustTick(QStringLiteral("Patient gender does not match with HISS, please check"));

    // Collects whichever descriptions of the race exist, each on its own line, for use by either
    // of the two race messages.
    QString suffix;
    if (record.GetRace() != TRace(0))
        suffix += r + QStringLiteral(" This Patient: ") + record.GetRaceText();
    if (!data.EthnicGroupCode.isEmpty())
        suffix += r + QStringLiteral(" HISS: ") + data.EthnicGroupCode;
    if (!TNewEPRRecordTexts::NotUnknown(data.RaceName).isEmpty())
        suffix += r + QStringLiteral(" Database: ") + data.RaceName;
    if (record.GetRace() == TRace(0) && data.Race == TRace(0))
        check(QStringLiteral("Please check the patient's race - could not find a match") + suffix);
    else if (record.GetRace() != TRace(0) && record.GetRace() != data.Race)
        mustTick(QStringLiteral("Patient race does not match with HISS, please check") + suffix);

    // Uses the same test as the fill, so the text says "entered" exactly when the request's date
    // was put into the control.
    if (NoDateOfBirth(record.GetDOB()))
        check(data.DateOfBirth > 0 ? QStringLiteral("DOB entered as for previous record, please check")
                                   : QStringLiteral("Please enter patient's date of birth"));
    if (record.GetHeight() == 0)
        check(data.Height > 0 ? QStringLiteral("Height entered as for previous record, please check")
                              : QStringLiteral("Please enter patient's height"));

    // The fill runs for any record without treatments, but the message appears only if the request
    // had some to add.
    if (data.GetTreatments().GetCount() > 0 && record.GetTreatments()->GetCount() == 0)
        check(QStringLiteral("Treatments added as for the previous record. Please check."));
    if (!data.GetJobs().isEmpty() && record.GetJobs()->GetCount() == 0)
        check(QStringLiteral("Jobs added as for the previous record. Please check."));
    if (data.GetAgents().GetCount() > 0 && record.GetAgents()->GetCount() == 0)
        check(QStringLiteral("Agents added as for the previous record. Please check."));
    if (!data.CompanyName.isEmpty() && record.GetWorkplace().isEmpty())
        check(QStringLiteral("Workplace entered as for the previous record (") + quoted(data.CompanyName) +
              QStringLiteral("). Please check."));
    if (!data.ExposureName.isEmpty() && record.GetExposure().isEmpty())
        check(QStringLiteral("Please check Exposure Level (") + quoted(data.ExposureName) +
              QStringLiteral(")"));
}

bool TSaveAsNewEPRRecordDialogs::EditRecord(TSpirometryRecordContainer& record, TEPRRequest& request)
{
    // The form type passed here makes the shared request handling use this form's overrides.
    return EditForRequest<TfSaveAsNewEPRRecord>(record, request);
}
