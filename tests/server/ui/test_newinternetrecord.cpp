// The new-record wizard of the records server over patients uploaded first to a real server: the patient
// found by name and id, the warnings step passed over, both comparison tables, the must-tick warnings,
// the entered record restored, a patient without records, jobs and treatments taken once, and Finish.

#include "loggedonwindows.h"

#include "Demographic.h"
#include "ServerClientServices.h"
#include "VornListBox.h"
#include "VornPageControl.h"
#include "WizardStep.h"
#include "answering.h"
#include "fixturerecords.h"
#include "internetpersonaldetails.h"
#include "modalwindows.h"
#include "personaldetailsfile.h"
#include "uHeaderDataEntryWizard.h"
#include "ufNewInternetRecord.h"
#include "ufrJobs.h"
#include "uinternetlistframes.h"
#include "usaverecordbydestination.h"
#include "uspirometryrecord.h"

#include "IntegerEdit.h"
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace
{
// Header values for one test record. The defaults let a case give just the two or three names and
// the id, as Ann does. The brace lists fill the members by position, so a new member belongs at
// the end; put in the middle it would shift the values of Bob and of the longer cases.
struct TPatient {
    QString First, Middle, Surname, PID;
    TDateTime DOB = EncodeDate(1970, 5, 6);
    Single Height = 1.7f;
    TSex Sex = sexFemale;
    TRace Race = raceCaucasian;
    QString Exposure = QStringLiteral("None");
    // The name of a job with whether the patient is exposed in it, which becomes the tick in the
    // wizard's list.
    QList<std::pair<QString, bool>> Jobs;
    QStringList Treatments;
};

void MakeRecord(TSpirometryRecordContainer& container, const TPatient& p)
{
    // The ready-made day-worker record comes first and the patient's own header values are written
    // over it. In the other order the ready-made record could replace them.
    TSpirometryRecord* record = container.GetRecord();
    MakeDayWorkerRecord(*record);
    TDemographic* header = record->GetDemographic();
    header->SetFirstName(p.First);
    header->SetMiddleNames(p.Middle);
    header->SetFamilyName(p.Surname);
    header->SetPatientID(p.PID);
    header->SetDOB(p.DOB);
    header->SetHeight(p.Height);
    header->SetSex(p.Sex);
    header->SetRace(p.Race);
    header->SetExposure(p.Exposure);
    // Left empty so that the workplace comparison has nothing to say in most cases; the test that
    // needs a workplace sets Mill after this call.
    header->SetWorkplace(QString());
    // Add gives the index of the new job, and the exposed flag is stored at that same index.
    for (const auto& [name, exposed] : p.Jobs)
        header->GetJobs()->SetBoolean(header->GetJobs()->Add(name), exposed);
    for (const QString& treatment : p.Treatments)
        header->GetTreatments()->Add(treatment);
    // Both flags are set for uploads and for records taken through the wizard. NeedsSaving is read
    // again after a save: still true after a cancel, false once the record has been uploaded.
    header->SetInInternetDatabase(true);
    record->SetNeedsSaving(true);
}

QStringList Lines(const QListWidget& list)
{
    QStringList lines;
    for (int i = 0; i < list.count(); ++i)
        lines << list.item(i)->text();
    return lines;
}

// What the wizard's controls show of a record.
QStringList Shown(const TfNewInternetRecord& w)
{
    // Builds twelve strings in a fixed order, so that two states of the wizard can be compared as
    // a whole. Tests also read entries by number: 10 is the jobs and 11 the treatments, so a
    // control added here belongs after those two. A job ends in + when ticked and in - when not,
    // as in "baker-,Driver-".
    QStringList jobs;
    for (int i = 0; i < w.frJobs->clbJobs->count(); ++i)
        jobs << w.frJobs->clbJobs->item(i)->text() +
                    (w.frJobs->clbJobs->item(i)->checkState() == Qt::Checked ? "+" : "-");
    return {w.edtFirstName->text(),
            w.edtMiddleNames->text(),
            w.edtFamilyName->text(),
            w.PatientID->text(),
            w.dtpDOB->date().toString(Qt::ISODate),
            w.neHeight->text(),
            w.cbSex->currentText(),
            w.cbRace->currentText(),
            w.cbExposures->currentText(),
            w.edtWorkplace->text(),
            jobs.join(","),
            Lines(*w.clbTreatments).join(",")};
}

// Adds two things to the logged-on client and windows of its base: records put on the server
// beforehand, and a wizard worked from inside the modal call that opens it. The static helpers
// press the wizard's own buttons, so its step rules are tested along with the pages.
class NewInternetRecord : public TLoggedOnWindows
{
protected:
    // Uploads a record of the patient as a new server patient; its server patient id.
    qint32 Upload(const TPatient& p)
    {
        // The record is saved through the same server call that keeps a local backup, without the
        // wizard. The save writes the server's ids into this container, so the patient id is read
        // from it afterwards. The check is an EXPECT because a gtest ASSERT cannot be used in a
        // function that returns a value.
        TSpirometryRecordContainer container;
        MakeRecord(container, p);
        auto store = std::make_shared<TProcessUserMessagesStoreInMemory>(QStringLiteral("upload"));
        TSerixServerAsyncCall run(store, &FClient->Message, &FClient->Channel,
                                  std::make_shared<TCallSaveSpirometryRecordWithLocalBackup>(container),
                                  std::make_shared<TServiceSerixProxy>());
        run.Execute(nullptr);
        EXPECT_TRUE(run.GetSucceeded());
        return container.GetRecordReadOnly()->GetDemographic()->GetInternetPatientID();
    }

    // Saves the record as the program does, the wizard acted on once it is open.
    bool Save(TSpirometryRecordContainer& container, const std::function<void(TfNewInternetRecord*)>& act,
              bool askStartDate = false)
    {
        // A new store for each save, held in a member so that it outlives this call.
        FStore = std::make_shared<TProcessUserMessagesStoreInMemory>(QStringLiteral("save"));
        bool acted = false;
        // Registered before SaveRecord, which does not return while the wizard is open; the action
        // runs inside that call. A failed ASSERT in the action leaves only the action, so the
        // cancel after it still closes a wizard left open and lets SaveRecord return.
        WhenOpen<TfNewInternetRecord>([&](TfNewInternetRecord* w) {
            acted = true;
            act(w);
            if (w->isVisible())
                w->CancelBtn->click();
        });
        const bool saved = ServerClient::SaveRecord(container, *FStore, askStartDate);
        // Without this a wizard that did not open would skip the expectations inside the action
        // and the test would pass unnoticed.
        EXPECT_TRUE(acted);
        return saved;
    }

    // Runs the idle work of the step control by hand, because the simulated clicks follow one
    // another without waiting for the event loop to become idle.
    static void Idle(TfNewInternetRecord* w) { w->wsNew->DoIdle(); }
    static void Next(TfNewInternetRecord* w)
    {
        // Idle before the click brings the button up to date with what was just changed on the
        // page, and Idle after it lets the new step settle before the caller looks at it.
        Idle(w);
        QTest::mouseClick(w->btnNext, Qt::LeftButton);
        Idle(w);
    }
    static void Previous(TfNewInternetRecord* w)
    {
        Idle(w);
        QTest::mouseClick(w->btnPrevious, Qt::LeftButton);
        Idle(w);
    }
    static void Choose(TfNewInternetRecord* w, qint32 serverPatientID)
    {
        // A failed ASSERT ends this helper but not the test that called it; the expectations after
        // it then report what followed.
        ASSERT_TRUE(w->frPatients->SelectServerPatientID(serverPatientID));
    }
    static void ToLastStep(TfNewInternetRecord* w)
    {
        // Five presses lead from step 0 to step 5, and fewer when the warnings are passed over.
        // The limit of six ends the loop when a step refuses to be left, and the check after it
        // then fails instead of the test hanging.
        for (int i = 0; i < 6 && w->wsNew->GetActiveStep() < 5; ++i)
            Next(w);
        ASSERT_EQ(w->wsNew->GetActiveStep(), 5);
    }
    static void Finish(TfNewInternetRecord* w)
    {
        Idle(w);
        // A click on a disabled button does nothing, so the state is checked first. The wizard may
        // still be open afterwards, when a warning has not been ticked.
        ASSERT_TRUE(w->OKBtn->isEnabled());
        QTest::mouseClick(w->OKBtn, Qt::LeftButton);
    }

    std::shared_ptr<TProcessUserMessagesStoreInMemory> FStore;
    // Answers the message boxes that would otherwise wait for a user, and keeps their texts so
    // that a test can count them.
    TAnsweringBoxes FBoxes;
};

// Takes the defaults for everything after the id, so other tests can enter the same patient again
// and expect no differences.
const TPatient Ann{"Ann", "", "Lee", "P1"};
// Differs from Ann in all but race and exposure. One job is exposed and one is not, and there are
// two treatments, which gives the merging of lists something to add and something to recognise.
const TPatient Bob{"Bob",
                   "Roy",
                   "Hill",
                   "P2",
                   EncodeDate(1960, 1, 2),
                   1.8f,
                   sexMale,
                   raceCaucasian,
                   "None",
                   {{"Baker", true}, {"Driver", false}},
                   {"Oral Steroids", "Beta Blockers"}};

TEST_F(NewInternetRecord, OpensOnTheKnownPatientOfTheSameNamesAndID)
{
    const qint32 ann = Upload(Ann);
    Upload(Bob);
    // Letter case does not count: ANN, lee and p1 find Ann Lee, P1. The same names with P9 are not
    // enough, and a header without names and id is taken as a new patient.
    const struct {
        TPatient entered;
        bool known;
    } cases[] = {
        {{"ANN", "", "lee", "p1"}, true},
        {{"Ann", "", "Lee", "P9"}, false},
        {{"", "", "", ""}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entered.PID.toStdString());
        TSpirometryRecordContainer container;
        MakeRecord(container, c.entered);
        const bool saved = Save(container, [&](TfNewInternetRecord* w) {
            EXPECT_EQ(w->windowTitle(), "New Internet Record");
            EXPECT_EQ(w->wsNew->GetActiveStep(), 0);
            EXPECT_EQ(w->pcMain->currentWidget(), w->tsChoosePatient);
            for (int i = 0; i < w->pcMain->count(); ++i)
                EXPECT_EQ(w->pcMain->isTabVisible(i), i == 0) << i;
            EXPECT_EQ(w->frPatients->List()->topLevelItemCount(), 2);
            EXPECT_EQ(w->rbexistingpatient->isChecked(), c.known);
            EXPECT_EQ(w->rbnewpatient->isChecked(), !c.known);
            const TInternetPersonalDetails* row = w->frPatients->SelectedDetails();
            // With no row selected -1 is compared, so an unexpected lack of a selection fails the
            // check rather than reading through a null pointer.
            EXPECT_EQ(row ? row->GetInternetPatientID() : -1, c.known ? ann : -1);
            EXPECT_FALSE(w->dtpStartDate->isVisible());
            // Escape closes the wizard itself, so Save finds it no longer visible and does not
            // click Cancel as well.
            QTest::keyClick(w, Qt::Key_Escape);
        });
        EXPECT_FALSE(saved);
        // A cancel is told apart from a failed save by its own flag. The record stays marked for
        // saving and without a server record id, for which -1 stands.
        EXPECT_TRUE(ServerClient::SaveRecordCancelled());
        EXPECT_TRUE(container.GetRecordReadOnly()->GetNeedsSaving());
        EXPECT_EQ(container.GetRecordReadOnly()->GetDemographic()->GetInternetRecordID(), -1);
    }
}

TEST_F(NewInternetRecord, AnAgreeingPatientPassesOverTheWarningsBothWays)
{
    // The same values are uploaded and entered, so both comparisons find nothing. Step 1 would
    // show the warnings and is jumped in either direction: 0 to 2 on Next, 2 to 0 on Previous.
    const qint32 ann = Upload(Ann);
    TSpirometryRecordContainer container;
    MakeRecord(container, Ann);
    Save(container, [&](TfNewInternetRecord* w) {
        Choose(w, ann);
        Next(w);
        EXPECT_EQ(Lines(*w->clbBigDealWarnings), QStringList());
        EXPECT_EQ(Lines(*w->clbWarnings), QStringList());
        EXPECT_EQ(w->wsNew->GetActiveStep(), 2);
        EXPECT_EQ(w->pcMain->currentWidget(), w->tsPatient);
        Previous(w);
        EXPECT_EQ(w->wsNew->GetActiveStep(), 0);
        EXPECT_EQ(w->pcMain->currentWidget(), w->tsChoosePatient);
    });
}

TEST_F(NewInternetRecord, EachDifferenceGoesToItsListWithItsText)
{
    // Nothing is uploaded here. The two comparisons are called directly with objects made by hand,
    // so that every field they look at can differ at once.
    TSpirometryRecordContainer container;
    TPatient entered{"Ann", "Mary",    "Lee",         "P1",  EncodeDate(1970, 5, 6),
                     1.6f,  sexFemale, raceCaucasian, "None"};
    MakeRecord(container, entered);
    container.GetRecord()->GetDemographic()->SetWorkplace("Mill");

    // The patient-details side, and a previous record of another race, sex and exposure.
    TInternetPersonalDetails patient;
    patient.SetFirstName("Anne");
    patient.SetMiddleNames("May");
    patient.SetFamilyName("Leigh");
    patient.SetPatientID("P7");
    patient.SetDOB(EncodeDate(1971, 6, 7));
    patient.SetWorkplace("Bakery");
    // 1.625 has three decimals on purpose: the warnings show it as 1.63, and the height box later
    // holds 1.63 too.
    patient.SetPatientHeight(1.625f);
    TSpirometryRecordContainer previous;
    // Race, sex and exposure are compared with an earlier record; names, id, birth date, workplace
    // and height with the patient details. The warnings say "previous record" for workplace and
    // height all the same.
    TDemographic* before = previous.GetRecord()->GetDemographic();
    before->SetRace(raceAfroCaribbean);
    before->SetSex(sexMale);
    before->SetExposure("Increased");

    Save(container, [&](TfNewInternetRecord* w) {
        // The controls are copied into the working record before each comparison, so that the
        // second one starts from what the first has just put into them.
        w->ControlsToRecord(w->GetWorkingRecord());
        w->CompareWithChosenPatient(patient);
        w->ControlsToRecord(w->GetWorkingRecord());
        w->CompareWithPreviousRecord(*previous.GetRecordReadOnly());
        // The first five lines come from the patient details and the last two from the earlier
        // record, so the second comparison adds to the list and does not clear it. Dates are day
        // first: 06/05/1970 is 6 May.
        EXPECT_EQ(Lines(*w->clbBigDealWarnings),
                  (QStringList{"First name changed from Ann to Anne", "Surname changed from Lee to Leigh",
                               "Patient ID changed from P1 to P7",
                               "Date of Birth changed from 06/05/1970 to 07/06/1971",
                               "Height different to previous record (1.63) please check",
                               "Race changed from Caucasian to " + before->GetRaceText(),
                               "Sex changed from Female to Male"}));
        EXPECT_EQ(Lines(*w->clbWarnings),
                  (QStringList{"Middle names changed from \"Mary\" to \"May\"",
                               "Workplace different to previous record (Bakery) please check.",
                               "Exposure different to previous record (Increased) please check"}));
        // Names, id, birth date, sex and race are taken over from the chosen patient, which is why
        // their changes are announced.
        EXPECT_EQ(w->edtFirstName->text(), "Anne");
        EXPECT_EQ(w->edtMiddleNames->text(), "May");
        EXPECT_EQ(w->edtFamilyName->text(), "Leigh");
        EXPECT_EQ(w->PatientID->text(), "P7");
        EXPECT_EQ(w->dtpDOB->date(), QDate(1971, 6, 7));
        // The age follows the date of birth.
        EXPECT_EQ(w->neAge->text(), "35");
        // A workplace and an exposure already entered are kept, here Mill and None; the differing
        // values appear in the warnings only.
        EXPECT_EQ(w->edtWorkplace->text(), "Mill");
        EXPECT_EQ(w->cbSex->currentText(), "Male");
        EXPECT_EQ(w->cbRace->currentText(), before->GetRaceText());
        EXPECT_EQ(w->cbExposures->currentText(), "None");

        // An empty workplace, height and exposure are set from the patient and the previous record.
        w->rbnewpatient->click();
        // The click on new patient has put the entered record back and emptied both lists, so the
        // middle names can change from Mary again and the earlier warnings are not repeated.
        w->edtWorkplace->clear();
        w->neHeight->setText("0");
        // Taking away the selected entry is followed by clearing the edit text, so that no typed
        // or left-over text counts as an exposure.
        w->cbExposures->setCurrentIndex(-1);
        w->cbExposures->setEditText(QString());
        w->ControlsToRecord(w->GetWorkingRecord());
        w->CompareWithChosenPatient(patient);
        w->ControlsToRecord(w->GetWorkingRecord());
        w->CompareWithPreviousRecord(*previous.GetRecordReadOnly());
        // With no height entered there is nothing to contradict, so the height now goes to the
        // ordinary list and not to the one that must be ticked.
        EXPECT_EQ(Lines(*w->clbWarnings),
                  (QStringList{"Middle names changed from \"Mary\" to \"May\"",
                               "Workplace set from previous record (Bakery) please check",
                               "Height set from previous record (1.63) please check",
                               "Exposure set from previous record (Increased) please check"}));
        EXPECT_EQ(w->edtWorkplace->text(), "Bakery");
        EXPECT_EQ(w->cbExposures->currentText(), "Increased");
        EXPECT_EQ(w->neHeight->GetFloatValue(), 1.63f);
    });
}

TEST_F(NewInternetRecord, AnUntickedVeryImportantWarningBlocksFinishEveryTime)
{
    const qint32 bob = Upload(Bob);
    TSpirometryRecordContainer container;
    // Rob differs from the uploaded Bob, so the wizard cannot find him by itself and the test
    // chooses him. The changed first name belongs to the warnings that must be ticked.
    MakeRecord(container, {"Rob", "", "Hill", "P2"});
    const bool saved = Save(container, [&](TfNewInternetRecord* w) {
        Choose(w, bob);
        Next(w);
        ASSERT_EQ(w->wsNew->GetActiveStep(), 1);
        ASSERT_EQ(Lines(*w->clbBigDealWarnings).first(), "First name changed from Rob to Bob");
        ToLastStep(w);
        // Pressed twice to show that the check is made on each press: both bring the same message
        // and the wizard stays open. Ticking the whole list then lets the third press through.
        Finish(w);
        Finish(w);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(FBoxes.texts, QStringList(2, TNewRecordWizardTexts::TickTheBoxes()));
        for (int i = 0; i < w->clbBigDealWarnings->count(); ++i)
            w->clbBigDealWarnings->item(i)->setCheckState(Qt::Checked);
        Finish(w);
    });
    EXPECT_TRUE(saved);
    // Still two, so the third press asked nothing.
    EXPECT_EQ(FBoxes.texts.size(), 2);
    const TDemographicReadOnly* header = container.GetRecordReadOnly()->GetDemographic();
    EXPECT_EQ(header->GetInternetPatientID(), bob);
    EXPECT_GT(header->GetInternetRecordID(), 0);
    // The upload carries the chosen patient's name, not the Rob that was entered.
    EXPECT_EQ(header->GetFirstName(), "Bob");
    EXPECT_FALSE(container.GetRecordReadOnly()->GetNeedsSaving());
}

TEST_F(NewInternetRecord, ANewPatientGetsTheEnteredRecordBack)
{
    const qint32 bob = Upload(Bob);
    TSpirometryRecordContainer container;
    // Sex, race and exposure are left unset, so that going back must also restore empty choices
    // and not just filled ones.
    TPatient entered{"Cy", "Jo", "Dee", "P3", EncodeDate(1980, 3, 4), 1.55f, sexUnknown, raceUnknown, ""};
    entered.Jobs = {{"Welder", true}};
    entered.Treatments = {"Beta Blockers"};
    MakeRecord(container, entered);
    const bool saved = Save(
        container,
        [&](TfNewInternetRecord* w) {
            // Taken before a patient is chosen. The later check that the controls now differ is
            // needed, for otherwise their equality after going back would prove nothing.
            const QStringList asEntered = Shown(*w);
            Choose(w, bob);
            Next(w);
            ASSERT_EQ(w->wsNew->GetActiveStep(), 1);
            EXPECT_NE(Shown(*w), asEntered);
            Previous(w);
            // Choosing new patient undoes what the comparison with Bob put into the controls and
            // removes its warnings.
            w->rbnewpatient->click();
            EXPECT_EQ(Shown(*w), asEntered);
            EXPECT_EQ(w->clbBigDealWarnings->count() + w->clbWarnings->count(), 0);
            EXPECT_TRUE(w->dtpStartDate->isVisible());
            w->dtpStartDate->setDate(QDate(2024, 2, 5));
            ToLastStep(w);
            Finish(w);
        },
        true);
    EXPECT_TRUE(saved);
    // Only a day is chosen, so the time is midnight.
    EXPECT_EQ(ServerClient::NewRecordStartDate(), QDateTime(QDate(2024, 2, 5), QTime(0, 0)));
    // The main window opens the new record there.
    ASSERT_NE(GetService<ISaveRecord>(), nullptr);
    EXPECT_EQ(GetService<ISaveRecord>()->GetNewRecordStartDate(), EncodeDate(2024, 2, 5));
    const TDemographicReadOnly* header = container.GetRecordReadOnly()->GetDemographic();
    EXPECT_GT(header->GetInternetPatientID(), 0);
    // Together with the check above: the server made a patient of its own for Cy, although Bob had
    // been chosen on the way.
    EXPECT_NE(header->GetInternetPatientID(), bob);
    EXPECT_EQ(header->GetFirstName(), "Cy");
}

TEST_F(NewInternetRecord, APatientWithoutRecordsShowsNoPopUpAndNoRecordWarnings)
{
    // The patient is written straight into the patient-details file under ids made up for the
    // test. The wizard can therefore list patient 4242 while the server has no record of theirs to
    // compare with.
    TSpirometryRecordContainer listed;
    MakeRecord(listed, Ann);
    listed.GetRecord()->GetDemographic()->SetInternetPatientID(4242);
    listed.GetRecord()->GetDemographic()->SetInternetRecordID(4243);
    auto store = std::make_shared<TProcessUserMessagesStoreInMemory>(QStringLiteral("details"));
    ASSERT_TRUE(SaveRecordPersonalDetails(*listed.GetRecordReadOnly(), PersonalDetailsFileName(), *store));
    // Forgets messages from the preparation, so that the last check sees only those shown during
    // the wizard.
    FPopups->texts.clear();

    TSpirometryRecordContainer container;
    TPatient entered = Ann;
    // Another race and an empty exposure would each bring a warning if an earlier record were
    // compared. None appears and the warnings step is passed over.
    entered.Race = raceAfroCaribbean;
    entered.Exposure.clear();
    MakeRecord(container, entered);
    Save(container, [&](TfNewInternetRecord* w) {
        Choose(w, 4242);
        Next(w);
        EXPECT_EQ(w->wsNew->GetActiveStep(), 2);
        EXPECT_EQ(Lines(*w->clbWarnings), QStringList());
    });
    EXPECT_EQ(FPopups->texts, QStringList());
}

TEST_F(NewInternetRecord, JobsAndTreatmentsOfThePreviousRecordAreAddedOnce)
{
    const qint32 bob = Upload(Bob);
    TSpirometryRecordContainer container;
    TPatient entered = Bob;
    // The same job as Bob's Baker but in small letters and unexposed. It is recognised as present,
    // so the entered spelling and the empty tick both stay.
    entered.Jobs = {{"baker", false}};
    entered.Treatments = {"Beta Blockers"};
    MakeRecord(container, entered);
    const bool saved = Save(container, [&](TfNewInternetRecord* w) {
        Choose(w, bob);
        // Going back and on again compares once more. The second round must give the same two
        // warnings and the same lists, not Driver or Oral Steroids twice.
        for (int round = 0; round < 2; ++round) {
            Next(w);
            ASSERT_EQ(w->wsNew->GetActiveStep(), 1);
            EXPECT_EQ(Lines(*w->clbBigDealWarnings), QStringList());
            EXPECT_EQ(Lines(*w->clbWarnings), (QStringList{TNewInternetRecordTexts::JobsAdded(),
                                                           TNewInternetRecordTexts::TreatmentsAdded()}));
            // What was entered stays in front and what the earlier record adds follows it: Driver
            // after baker, Oral Steroids after Beta Blockers.
            EXPECT_EQ(Shown(*w)[10], "baker-,Driver-");
            EXPECT_EQ(Shown(*w)[11], "Beta Blockers,Oral Steroids");
            Previous(w);
        }
        Next(w);
        ToLastStep(w);
        Finish(w);
    });
    ASSERT_TRUE(saved);
    const TDemographicReadOnly* header = container.GetRecordReadOnly()->GetDemographic();
    EXPECT_EQ(header->GetInternetPatientID(), bob);
    EXPECT_EQ(StringsOf(*header->GetJobs()), (QStringList{"baker", "Driver"}));
    EXPECT_EQ(StringsOf(*header->GetTreatments()), (QStringList{"Beta Blockers", "Oral Steroids"}));
}
} // namespace

namespace
{
TEST_F(NewInternetRecord, TypingOnThePageSearchesThePatientsButNotInTheStartDate)
{
    Upload(Ann);
    const qint32 bob = Upload(Bob);
    TSpirometryRecordContainer container;
    // Di Fox matches neither uploaded patient, so the wizard starts on new patient and the change
    // to existing patient can only come from the typing.
    MakeRecord(container, {"Di", "", "Fox", "P4"});
    Save(
        container,
        [&](TfNewInternetRecord* w) {
            ASSERT_TRUE(w->rbnewpatient->isChecked());
            w->rbnewpatient->setFocus();
            // The keys go to the radio button, not to a search box, and still reach the search.
            // The text "hil" selects Hill and moves the choice to existing patient.
            QTest::keyClicks(w->rbnewpatient, "hil");
            EXPECT_EQ(w->frPatients->GetSearchText(), "hil");
            const TInternetPersonalDetails* row = w->frPatients->SelectedDetails();
            EXPECT_EQ(row ? row->GetInternetPatientID() : -1, bob);
            EXPECT_TRUE(w->rbexistingpatient->isChecked());
            // The date box needs its keys for itself, so the 3 must not be added to the search
            // text.
            w->dtpStartDate->setFocus();
            QTest::keyClicks(w->dtpStartDate, "3");
            EXPECT_EQ(w->frPatients->GetSearchText(), "hil");
        },
        true);
}
} // namespace

namespace
{
TEST_F(NewInternetRecord, AnEmptyNewRecordAsTheMainWindowMakesItIsUploadedAfterTheWizard)
{
    // Made without MakeRecord, so the header has no names, id or birth date from the test; the
    // container counts as needing a save from the start.
    TSpirometryRecordContainer container;
    TDemographic* header = container.GetRecord()->GetDemographic();
    header->SetMeterType(mtBrevo1);
    header->SetInInternetDatabase(true);
    ASSERT_TRUE(container.GetRecordReadOnly()->GetNeedsSaving());
    const bool saved = Save(
        container,
        [&](TfNewInternetRecord* w) {
            EXPECT_TRUE(w->dtpStartDate->isVisible());
            // The start date begins at today and is not touched, so the same day must come back at
            // the end.
            EXPECT_EQ(w->dtpStartDate->date(), QDate::currentDate());
            EXPECT_EQ(w->frPatients->List()->topLevelItemCount(), 0);
            // One name is enough to reach the last step and finish.
            w->edtFirstName->setText("Eve");
            ToLastStep(w);
            Finish(w);
        },
        true);
    EXPECT_TRUE(saved);
    // No patient-details file exists before this save, so the program asks once whether to create
    // one. The filter counts the captions that contain the question.
    EXPECT_EQ(FPopups->captions.filter("Create a new patient details file?").size(), 1);
    EXPECT_GT(container.GetRecordReadOnly()->GetDemographic()->GetInternetRecordID(), 0);
    EXPECT_EQ(container.GetRecordReadOnly()->GetDemographic()->GetFirstName(), "Eve");
    EXPECT_EQ(ServerClient::NewRecordStartDate().date(), QDate::currentDate());
}
} // namespace
