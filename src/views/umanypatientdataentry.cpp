/*
 * Edits the headers of many patient records at once. Run combines the chosen records into one,
 * lets the user edit a copy of it, and compares the copy with the untouched combination to learn
 * what the user changed. ChangedFields turns the differences into a list to confirm, and
 * ApplyChanges then writes just those differences to each record and collects lines for a report.
 * The combined header is the baseline throughout, so values that differ between records survive
 * unless the user changed that field. Both methods use the table in PlainFields, so they agree on
 * what a changed field is.
 */
#include "umanypatientdataentry.h"

#include "Demographic.h"
#include "FileController.h"
#include "SerixAgent.h"
#include "processmessageinpopup.h"
#include "sxmessagebox.h"
#include "uCombineAndSplit.h"
#include "ufAllPatientHeaderDataEntry.h"
#include "umemo.h"
#include "uoconfirm.h"
#include "uspirometryrecord.h"
#include "workexposures.h"

#include <QPushButton>

namespace
{
// The text counterpart of the various values of the enumerated fields, used for the level of
// exposure.
const QString VariousText = QStringLiteral("Various");

// All four values must match. An agent whose confirmed flag or a test result was edited therefore
// counts as a different agent, even under the same name.
bool SameAgent(const TSerixAgentReadOnly& a, const TSerixAgentReadOnly& b)
{
    return a.GetName() == b.GetName() && a.GetConfirmed() == b.GetConfirmed() &&
           a.GetIgEResult() == b.GetIgEResult() && a.GetChallengeResult() == b.GetChallengeResult();
}

int IndexOfAgent(const TSerixAgentListReadOnly& list, const TSerixAgentReadOnly& agent)
{
    for (int i = 0; i < list.GetCount(); ++i)
        if (SameAgent(*list.GetAgent(i), agent))
            return i;
    return -1;
}

// Compares pair by pair in list order; the equal counts checked first keep the index valid for
// both lists.
bool SameAgents(const TSerixAgentListReadOnly& a, const TSerixAgentListReadOnly& b)
{
    if (a.GetCount() != b.GetCount())
        return false;
    for (int i = 0; i < a.GetCount(); ++i)
        if (!SameAgent(*a.GetAgent(i), *b.GetAgent(i)))
            return false;
    return true;
}

const TWorkExposureListReadOnly* Exposures(const TDemographicReadOnly& header)
{
    return header.GetInterpretation()->GetWorkExposures();
}

// Compares the names by position and ignores case, so "Days" and "days" are the same exposure
// here.
bool SameExposureNames(const TWorkExposureListReadOnly& a, const TWorkExposureListReadOnly& b)
{
    if (a.GetCount() != b.GetCount())
        return false;
    for (int i = 0; i < a.GetCount(); ++i)
        if (a.GetItem(i)->GetName().compare(b.GetItem(i)->GetName(), Qt::CaseInsensitive) != 0)
            return false;
    return true;
}

// The plain fields, each with its label in the change list and in the results, whether it changed, and
// how it is set on a record. "Various" in the edited header leaves a field as it is.
struct TPlainField {
    // The text shown to the user before the changes are confirmed.
    const char* changeLabel;
    // Also the key by which ApplyChanges finds the field, so it must match an entry of ResultOrder
    // letter for letter. A field without such an entry would be announced in the confirmation but
    // never applied.
    const char* resultLabel;
    // Compares the edited header with the combined one, never with a single record, so the answer
    // is the same for all records of a run.
    std::function<bool(const TDemographicReadOnly& edited, const TDemographicReadOnly& combined)> changed;
    // Copies the value without a test of its own; the caller asks changed first.
    std::function<void(TDemographic& record, const TDemographicReadOnly& edited)> set;
};

// The getter is captured by value because the returned function is stored in the table and
// outlives this call.
template <class Get> auto Differs(Get get)
{
    return [get](const TDemographicReadOnly& e, const TDemographicReadOnly& c) { return get(e) != get(c); };
}

// For fields that have a various value. With sexVarious in the edited header the result is false
// whatever the combined header holds; if the user replaces it with a definite value, the two
// differ and the result is true.
template <class Get, class V> auto DiffersUnless(Get get, V various)
{
    return [get, various](const TDemographicReadOnly& e, const TDemographicReadOnly& c) {
        return get(e) != various && get(e) != get(c);
    };
}

const std::vector<TPlainField>& PlainFields()
{
    using D = const TDemographicReadOnly&;
    // Built at the first call and kept, so callers may hold the reference. A new plain field needs
    // its row here and its result label in ResultOrder.
    static const std::vector<TPlainField> fields = {
        {"First Name", "First Name", Differs([](D h) { return h.GetFirstName(); }),
         [](TDemographic& r, D e) { r.SetFirstName(e.GetFirstName()); }},
        {"Middle Names", "Middle Names", Differs([](D h) { return h.GetMiddleNames(); }),
         [](TDemographic& r, D e) { r.SetMiddleNames(e.GetMiddleNames()); }},
        {"Family Name", "Family Name", Differs([](D h) { return h.GetFamilyName(); }),
         [](TDemographic& r, D e) { r.SetFamilyName(e.GetFamilyName()); }},
        {"Patient ID", "Patient ID", Differs([](D h) { return h.GetPatientID(); }),
         [](TDemographic& r, D e) { r.SetPatientID(e.GetPatientID()); }},
        {"DOB", "DOB", Differs([](D h) { return h.GetDOB(); }),
         [](TDemographic& r, D e) { r.SetDOB(e.GetDOB()); }},
        {"Age", "Age", Differs([](D h) { return h.GetAge(); }),
         [](TDemographic& r, D e) { r.SetAge(e.GetAge()); }},
        {"Race", "Race", DiffersUnless([](D h) { return h.GetRace(); }, raceVarious),
         [](TDemographic& r, D e) { r.SetRace(e.GetRace()); }},
        {"Sex", "Sex", DiffersUnless([](D h) { return h.GetSex(); }, sexVarious),
         [](TDemographic& r, D e) { r.SetSex(e.GetSex()); }},
        {"Height", "Height", Differs([](D h) { return h.GetHeight(); }),
         [](TDemographic& r, D e) { r.SetHeight(e.GetHeight()); }},
        {"Meter Type", "Meter Type", DiffersUnless([](D h) { return h.GetMeterType(); }, mtVarious),
         [](TDemographic& r, D e) { r.SetMeterType(e.GetMeterType()); }},
        {"Meter Name", "Meter Name", Differs([](D h) { return h.GetMeterName(); }),
         [](TDemographic& r, D e) { r.SetMeterName(e.GetMeterName()); }},
        {"Confounding Factors", "Confounding Factors",
         DiffersUnless([](D h) { return h.GetConfoundingFactors(); }, cfVarious),
         [](TDemographic& r, D e) { r.SetConfoundingFactors(e.GetConfoundingFactors()); }},
        {"Half Scale", "Half Scale", Differs([](D h) { return h.GetHalfScale(); }),
         [](TDemographic& r, D e) { r.SetHalfScale(e.GetHalfScale()); }},
        {"Workplace", "Workplace", Differs([](D h) { return h.GetWorkplace(); }),
         [](TDemographic& r, D e) { r.SetWorkplace(e.GetWorkplace()); }},
        {"Patient Instruction", "Patient Instruction",
         DiffersUnless([](D h) { return h.GetInstruction(); }, itVarious),
         [](TDemographic& r, D e) { r.SetInstruction(e.GetInstruction()); }},
        {"Level of Exposure", "Level Of Exposure",
         DiffersUnless([](D h) { return h.GetExposure(); }, VariousText),
         [](TDemographic& r, D e) { r.SetExposure(e.GetExposure()); }},
        {"Positive Gold Standard", "Positive Gold Standard",
         DiffersUnless([](D h) { return h.GetPosGS(); }, pgsVarious),
         [](TDemographic& r, D e) { r.SetPosGS(e.GetPosGS()); }},
        {"Negative Gold Standard", "Negative Gold Standard",
         DiffersUnless([](D h) { return h.GetNegGS(); }, ngsVarious),
         [](TDemographic& r, D e) { r.SetNegGS(e.GetNegGS()); }},
    };
    return fields;
}

// The order in which the results list the plain fields.
const char* const ResultOrder[] = {"First Name",
                                   "Middle Names",
                                   "Family Name",
                                   "Patient ID",
                                   "DOB",
                                   "Age",
                                   "Race",
                                   "Sex",
                                   "Height",
                                   "Meter Type",
                                   "Meter Name",
                                   "Patient Instruction",
                                   "Confounding Factors",
                                   "Half Scale",
                                   "Workplace",
                                   "Level Of Exposure",
                                   "Positive Gold Standard",
                                   "Negative Gold Standard"};

// Removes the combined list's strings that the edited list lacks (from the last to the first) where the
// record has them, then adds the edited list's strings that the combined list lacks.
void ApplyStrings(TVornStringList& record, const TVornStringListReadOnly& edited,
                  const TVornStringListReadOnly& combined, const QString& kind, QStringList& results)
{
    // Example: combined A, B, C, edited A, C, D and a record with B, E. B is gone from the edited
    // list and is deleted, D is new and is added, and the record ends with E, D. It is not given A
    // or C, since the user did not add those.
    const QStringList editedStrings = StringsOf(edited);
    const QStringList combinedStrings = StringsOf(combined);
    for (int i = combinedStrings.count() - 1; i >= 0; --i) {
        const QString& text = combinedStrings[i];
        if (editedStrings.contains(text))
            continue;
        // The record's strings are read afresh each time because earlier deletions move the
        // positions. A record without the string is no error; it just gets no result line.
        const int index = StringsOf(record).indexOf(text);
        if (index < 0)
            continue;
        record.Delete(index);
        results << kind + QStringLiteral(" removed: ") + text;
    }
    for (int i = 0; i < edited.GetCount(); ++i) {
        const QString text = edited.GetString(i);
        if (combinedStrings.contains(text))
            continue;
        // Add tells where the string went, so the flag is set on the right entry.
        const int index = record.Add(text);
        record.SetBoolean(index, edited.GetBoolean(i));
        results << kind + QStringLiteral(" added: ") + text;
    }
}

// Works like ApplyStrings but compares whole agents. If the user confirms an agent that was
// unconfirmed, the old form is removed where the record holds exactly that, and the confirmed form
// is added as a new agent, so the report can show both lines for one name.
void ApplyAgents(TDemographic& header, const TSerixAgentListReadOnly& edited,
                 const TSerixAgentListReadOnly& combined, QStringList& results)
{
    TSerixAgentList* agents = header.GetAgents();
    for (int i = combined.GetCount() - 1; i >= 0; --i) {
        const TSerixAgentReadOnly* agent = combined.GetAgent(i);
        if (IndexOfAgent(edited, *agent) >= 0)
            continue;
        // The cast selects the read-only GetAgents, whose list type is the one IndexOfAgent takes.
        // The index found is then used on the editable list, while deleting goes through agents.
        const int index = IndexOfAgent(*static_cast<const TDemographicReadOnly&>(header).GetAgents(), *agent);
        if (index < 0)
            continue;
        agents->Delete(index);
        results << QStringLiteral("Agent removed: ") + agent->GetName();
    }
    for (int i = 0; i < edited.GetCount(); ++i) {
        const TSerixAgentReadOnly* agent = edited.GetAgent(i);
        if (IndexOfAgent(combined, *agent) >= 0)
            continue;
        // A fresh copy for each record, as the list takes ownership of it and the edited header
        // must keep its agent for the next record.
        auto copy = std::make_unique<TSerixAgentContainer>();
        copy->GetAgent()->Assign(*agent);
        agents->Add(std::move(copy));
        results << QStringLiteral("Agent added: ") + agent->GetName();
    }
}

void ApplyWorkExposures(TSpirometryRecord& record, const TWorkExposureListReadOnly& edited,
                        const TWorkExposureListReadOnly& combined, QStringList& results)
{
    TDemographic* header = record.GetDemographic();
    // Kept for reading only: it finds names and shows the current count, while the changes
    // themselves go through the record and the header.
    const TWorkExposureList* exposures = header->GetInterpretation()->GetWorkExposures();
    for (int i = combined.GetCount() - 1; i >= 0; --i) {
        const QString name = combined.GetItem(i)->GetName();
        if (edited.IndexOfName(name) >= 0)
            continue;
        // Looked up in this record, whose positions need not be those of the combined list.
        const int index = exposures->IndexOfName(name);
        if (index < 0)
            continue;
        // The record asks before it deletes, and keeps its last exposure.
        const int before = exposures->GetCount();
        record.DeleteWorkExposure(index);
        // The count tells whether the deletion took place, so an exposure that was kept is not
        // reported as removed.
        if (exposures->GetCount() < before)
            results << QStringLiteral("Work Exposure removed: ") + name;
    }
    for (int i = 0; i < edited.GetCount(); ++i) {
        const TWorkExposureReadOnly* exposure = edited.GetItem(i);
        if (combined.IndexOfName(exposure->GetName()) >= 0)
            continue;
        const int before = exposures->GetCount();
        header->AddWorkExposure(exposure->GetName(), exposure->GetIncluded(), exposure->GetColour());
        // Reported only when the list really grew, by the same before and after test as for
        // removal.
        if (exposures->GetCount() > before)
            results << QStringLiteral("Work Exposure added: ") + exposure->GetName();
    }
}
} // namespace

// Has to notice whatever ApplyChanges should write, because Run stops with "No Changes" when this
// list is empty. A new kind of value needs adding to both methods.
QStringList TManyPatientDataEntry::ChangedFields(const TDemographicReadOnly& edited,
                                                 const TDemographicReadOnly& combined)
{
    QStringList changes;
    for (const TPlainField& field : PlainFields())
        if (field.changed(edited, combined))
            changes << QString::fromLatin1(field.changeLabel);
    if (StringsOf(*edited.GetTreatments()) != StringsOf(*combined.GetTreatments()))
        changes << QStringLiteral("Treatments");
    if (StringsOf(*edited.GetJobs()) != StringsOf(*combined.GetJobs()))
        changes << QStringLiteral("Jobs");
    if (!SameAgents(*edited.GetAgents(), *combined.GetAgents()))
        changes << QStringLiteral("Agents");
    if (!SameExposureNames(*Exposures(edited), *Exposures(combined)))
        changes << QStringLiteral("Work Exposures");
    if (StringsOf(*edited.GetDevSets()) != StringsOf(*combined.GetDevSets()))
        changes << QStringLiteral("Development Sets");
    // The reading types are gathered into two flags, so the confirmation shows at most one line
    // for predicteds and one for ranges, however many types differ. The results later name each
    // type.
    bool predicteds = false;
    bool ranges = false;
    for (int t = 0; t < ReadingTypeCount; ++t) {
        const auto type = static_cast<TReadingType>(t);
        predicteds = predicteds || edited.GetPredicted(type) != combined.GetPredicted(type);
        ranges = ranges || edited.GetUpperRange(type) != combined.GetUpperRange(type) ||
                 edited.GetLowerRange(type) != combined.GetLowerRange(type);
    }
    if (predicteds)
        changes << QStringLiteral("Predicteds");
    if (ranges)
        changes << QStringLiteral("Acceptable Ranges");
    return changes;
}

// What to write is decided against the combined header, not the record. If the combined height is
// 170 and the edited one 175, each record gets 175, even one that had 180; if the edited height is
// still 170, the record with 180 keeps it.
void TManyPatientDataEntry::ApplyChanges(TSpirometryRecord& record, const TDemographicReadOnly& edited,
                                         const TDemographicReadOnly& combined, QStringList& results)
{
    TDemographic* header = record.GetDemographic();
    // The outer loop sets the order of the report and the inner one finds the field for the label.
    // Patient Instruction, for example, is 15th in the table but comes 12th in the results.
    for (const char* label : ResultOrder)
        for (const TPlainField& field : PlainFields())
            if (qstrcmp(field.resultLabel, label) == 0 && field.changed(edited, combined)) {
                field.set(*header, edited);
                results << QString::fromLatin1(label);
            }
    ApplyStrings(*header->GetTreatments(), *edited.GetTreatments(), *combined.GetTreatments(),
                 QStringLiteral("Treatment"), results);
    ApplyStrings(*header->GetJobs(), *edited.GetJobs(), *combined.GetJobs(), QStringLiteral("Job"), results);
    ApplyAgents(*header, *edited.GetAgents(), *combined.GetAgents(), results);
    // Takes the whole record and not just its header, since deleting an exposure is done by the
    // record.
    ApplyWorkExposures(record, *Exposures(edited), *Exposures(combined), results);
    ApplyStrings(*header->GetDevSets(), *edited.GetDevSets(), *combined.GetDevSets(),
                 QStringLiteral("Development Set"), results);
    // The predicted value and the two limits are tested separately, so a change to the upper limit
    // of one type leaves its lower limit and the other types as each record had them.
    for (int t = 0; t < ReadingTypeCount; ++t) {
        const auto type = static_cast<TReadingType>(t);
        const QString name = ReadingTypeShortName(type);
        if (edited.GetPredicted(type) != combined.GetPredicted(type)) {
            header->SetPredicted(type, edited.GetPredicted(type));
            results << QStringLiteral("Predicted ") + name;
        }
        if (edited.GetUpperRange(type) != combined.GetUpperRange(type)) {
            header->SetUpperRange(type, edited.GetUpperRange(type));
            results << QStringLiteral("Upper Acceptable range ") + name;
        }
        if (edited.GetLowerRange(type) != combined.GetLowerRange(type)) {
            header->SetLowerRange(type, edited.GetLowerRange(type));
            results << QStringLiteral("Lower Acceptable Range ") + name;
        }
    }
}

void TManyPatientDataEntry::Run()
{
    TFileController* controller = FileController();
    // A missing controller ends the run before the record chooser is asked for.
    if (!controller ||
        controller->ChooseRecords(QStringLiteral("Many Patient Data Entry"), QStringLiteral("Edit"),
                                  QStringLiteral("Keep the same")) != mrOK)
        return;

    TProcessMessageInPopup messages;
    // The combiner is given the address of messages, which is declared before it and so is
    // destroyed after it.
    TCombineAndSplitRecords combiner(&messages);
    // These permissions must be set before SetRecords, which does the combining and can throw.
    combiner.SetAllowOverlappingDates(true);
    combiner.SetAllowEventsOutOfOrder(true);
    combiner.SetTolerateScoreFailure(true);
    try {
        combiner.SetRecords(*controller->GetDestRecords());
    } catch (const Exception& error) {
        // Records the combiner refuses (meters that do not go together) are left as they are.
        ShowMessage(error.Message());
        return;
    }
    // Points into the combiner, which has to stay alive until the last record has been changed.
    const TDemographicReadOnly* combined = combiner.GetCombinedRecordReadOnly()->GetDemographic();

    TSpirometryRecordContainer edited;
    // The form edits this copy, so the combined record keeps its first values and can serve as the
    // baseline for both the comparison and the changes.
    edited.GetRecord()->AssignRecord(*combiner.GetCombinedRecordReadOnly(), true);
    TfAllPatientHeaderDataEntry* form = TfAllPatientHeaderDataEntry::GetCachedForm();
    // Starts as cancel, so nothing is applied unless the form returns OK.
    int answer = mrCancel;
    RunThenClose([&] { answer = form->EditRecord(edited); }, [form] { form->HideAndRelease(); });
    if (answer != mrOK)
        return;
    const TDemographicReadOnly* header = edited.GetRecordReadOnly()->GetDemographic();

    const QStringList changes = ChangedFields(*header, *combined);
    if (changes.isEmpty()) {
        ShowMessage(QStringLiteral("No Changes"));
        return;
    }

    auto* confirm = TVornForm::GetCachedInstance<TOperationConfirm>();
    // Makes Cancel the default button, so that pressing Enter by habit does not change many
    // records. The dialog is cached, so the closing step below puts the usual default back for its
    // next user.
    confirm->BtnOK->setDefault(false);
    confirm->BtnCancel->setDefault(true);
    RunThenClose(
        [&] {
            answer = confirm->Confirm(controller->GetDestCount(), true,
                                      QStringLiteral("You will be applying the following changes\r\n\r\n") +
                                          changes.join(QStringLiteral("\r\n")));
        },
        [confirm] {
            confirm->BtnCancel->setDefault(false);
            confirm->BtnOK->setDefault(true);
            confirm->HideAndRelease();
        });
    if (answer != mrOK)
        return;

    QStringList results;
    // One bracket around all records, with a bracket for each record inside it.
    controller->BeginUpdate();
    RunThenClose(
        [&] {
            for (int i = 0; i < controller->GetDestCount(); ++i) {
                TSpirometryRecordContainer* record = controller->getDestRecord(i);
                const TSpirometryRecordReadOnly* view = record->GetRecordReadOnly();
                results << view->GetTitleWithDates() << QString();
                // A read-only record still has its title in the report, with a note instead of
                // changes, and the loop goes on with the next.
                if (view->GetIsReadOnly()) {
                    results << QStringLiteral("Read-only records were left unchanged.") << QString();
                    continue;
                }
                // Opened only after the read-only test, so the continue above cannot leave a
                // bracket unclosed.
                view->BeginUpdate();
                RunThenClose([&] { ApplyChanges(*record->GetRecord(), *header, *combined, results); },
                             [view] { view->EndUpdate(); });
                results << QString();
            }
        },
        [controller] { controller->EndUpdate(); });

    // Shown after the controller's bracket is closed, so the report does not hold up the update
    // while the user reads it.
    TFrmMemo* memo = TFrmMemo::GetResultsForm();
    memo->SetLines(results);
    RunThenClose([memo] { memo->ShowResults(); }, [memo] { memo->HideAndRelease(); });
}
