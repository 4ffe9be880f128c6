// "Many Patient Data Entry" over three small records of three patients held by a file controller: the
// chooser, the combined form, the confirmation and the results, answered as the user answers them.

#include "Demographic.h"
#include "FileController.h"
#include "IntegerEdit.h"
#include "SerixConstants.h"
#include "VornListBox.h"
#include "answering.h"
#include "modalwindows.h"
#include "ufAllPatientHeaderDataEntry.h"
#include "ufrJobs.h"
#include "umanypatientdataentry.h"
#include "umemo.h"
#include "uoconfirm.h"
#include "uspirometrytimeline.h"
#include "viewstesting.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace
{

// What differs from one test patient to the next; SmallRecord gives everything else the same
// value. The two text pointers are not owned and have to refer to text that outlives the call, as
// string literals do.
struct TPatient {
    const char* name;
    const char* id;
    TSex sex;
    int age;
    QStringList jobs;
};

// Three days of two readings each, from the given day.
std::unique_ptr<TSpirometryRecordContainer> SmallRecord(const TPatient& patient, TDateTime first)
{
    auto record = std::make_unique<TSpirometryRecordContainer>();
    TSpirometryRecord* editable = record->GetRecord();
    TDemographic* header = editable->GetDemographic();
    header->SetFullName(QLatin1String(patient.name));
    header->SetPatientID(QLatin1String(patient.id));
    header->SetSex(patient.sex);
    header->SetAge(patient.age);
    // The meter, the instruction and the exposure are the same in every record. The shared meter
    // lets the records be combined, and the shared instruction is what the combined form shows in
    // place of "Various".
    header->SetMeterType(mtMiniWrightLinear);
    header->SetInstruction(itByNurse);
    header->SetExposure(QStringLiteral("None"));
    for (const QString& job : patient.jobs)
        header->AddJob(job);
    // The hour is added as a fraction of a day. The values rise by one a day: 450 twice on the
    // first day, then 451 twice and 452 twice, six readings in all.
    TSpirometryList* timeline = editable->GetTimeline();
    for (int d = 0; d < 3; ++d)
        for (int hour : {8, 20})
            timeline->AddReading(first + d + EncodeTime(hour, 0, 0, 0), 1, {rtPEF}, {Single(450 + d)},
                                 {T3SYes});
    editable->SetFileName(QStringLiteral("/nowhere/") + QLatin1String(patient.id) + QStringLiteral(".SXF"));
    // Comes after all the setters, so that a record starts out as saved whatever they did to the
    // flag. Unchanged relies on this.
    editable->SetNeedsSaving(false);
    return record;
}

// Each test sets up answers for the dialogs it expects, runs the operation and compares the
// records with the copies in before. The controller owns the records, so the pointers in records
// are valid only as long as it lives. Both lists keep the order of the patients in SetUp: index 0
// is A1, 1 is B2 and 2 is C3.
class ManyPatientDataEntry : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const TPatient patients[] = {
            {"Alan Able", "A1", sexMale, 30, {"Baker", "Cleaner"}},
            {"Beth Baker", "B2", sexFemale, 40, {"Cleaner"}},
            {"Carl Cole", "C3", sexMale, 50, {"Baker"}},
        };
        // Each patient starts a week after the one before, on 3, 10 and 17 March 2008. With three
        // days each, no two records overlap in time.
        TDateTime first = EncodeDate(2008, 3, 3);
        for (const TPatient& patient : patients) {
            auto record = SmallRecord(patient, first);
            records.push_back(record.get());
            controller.AddRecord(std::move(record), true);
            first += 7;
        }
        controller.ListenToAllRecords();
        // The copies are separate containers, filled once the controller holds all the records, so
        // a change made by the operation cannot reach them.
        for (TSpirometryRecordContainer* record : records) {
            auto copy = std::make_unique<TSpirometryRecordContainer>();
            copy->GetRecord()->AssignRecord(*record->GetRecordReadOnly(), true);
            before.push_back(std::move(copy));
        }
    }

    const TDemographicReadOnly& Header(int index) const
    {
        return *records[index]->GetRecordReadOnly()->GetDemographic();
    }
    // Asks for two things: a header equal to the copy and a clear saving flag. The flag also
    // catches an operation that marks the record as changed without altering its header. The
    // readings are not compared.
    bool Unchanged(int index) const
    {
        return Header(index).EqualTo(*before[index]->GetRecordReadOnly()->GetDemographic()) &&
               !records[index]->GetRecordReadOnly()->GetNeedsSaving();
    }

    // Answers the chooser with OK and runs the operation.
    void Run()
    {
        // A test sets up its answers for the later dialogs before it calls Run, so the chooser's
        // answer is added last although the chooser opens first. This works because an answer is
        // tied to the class of its dialog, not to the order in which it was added.
        WhenNextOpen<TFileController>(
            [](TFileController* chooser) { QTest::mouseClick(chooser->btnOK, Qt::LeftButton); });
        TManyPatientDataEntry().Run();
        DeliverQueued();
    }

    // Triggers the entry directly without opening the menu. A caption that matches no entry does
    // nothing here, so a misspelt one shows only in the checks that follow.
    static void AddTreatment(TfHeaderDataEntry* form, const QString& caption)
    {
        for (QAction* entry : form->pmTreatments->actions())
            if (entry->text() == caption)
                entry->trigger();
    }

    TAnsweringBoxes boxes;
    TFileController controller;
    std::vector<TSpirometryRecordContainer*> records;
    std::vector<std::unique_ptr<TSpirometryRecordContainer>> before;
};

TEST_F(ManyPatientDataEntry, ChangesReachEveryRecordThatTheyConcernAndAreListedUnderIt)
{
    // The handlers below write into these through references while the operation runs, and the
    // values are checked after Run. They therefore have to be declared outside the handlers.
    QString confirmation;
    bool cancelIsDefault = false;
    QStringList results;
    WhenNextOpen<TfAllPatientHeaderDataEntry>([](TfAllPatientHeaderDataEntry* form) {
        EXPECT_EQ(form->windowTitle(), "Set All Patient Data");
        EXPECT_EQ(form->lblSex->text(), "Set Sex");
        EXPECT_EQ(form->lblNegGS->text(), "SetNegative Gold Standard");
        // The patients are of both sexes, so the box stands on "Various", an extra entry at its
        // end. The instruction is the same for all three, so its own text is shown.
        EXPECT_EQ(form->cbSex->currentText(), "Various");
        EXPECT_EQ(form->cbSex->itemText(form->cbSex->count() - 1), "Various");
        EXPECT_EQ(form->cbInstruction->currentText(), InstructionTypeToString(itByNurse));
        EXPECT_TRUE(form->neLower95->isHidden());
        AddTreatment(form, QStringLiteral("Oral Steroids"));
        const int baker = form->frJobs->IndexOfJob(QStringLiteral("Baker"));
        ASSERT_GE(baker, 0);
        // The delete action works on the current row of the list, so the job has to be selected
        // first.
        form->frJobs->clbJobs->setCurrentRow(baker);
        form->frJobs->actnDeleteJob->trigger();
        QTest::mouseClick(form->OKBtn, Qt::LeftButton);
    });
    WhenNextOpen<TOperationConfirm>([&](TOperationConfirm* confirm) {
        confirmation = confirm->LblDescription->text();
        // Whether Cancel is the default is noted while the dialog is open, because the last check
        // of this test finds OK as the default again in the same cached dialog.
        cancelIsDefault = confirm->BtnCancel->isDefault() && !confirm->BtnOK->isDefault();
        EXPECT_EQ(confirm->LblNumber->text(), "You have chosen to perform this operation on 3 files.");
        QTest::mouseClick(confirm->BtnOK, Qt::LeftButton);
    });
    WhenNextOpen<TFrmMemo>([&](TFrmMemo* memo) {
        results = memo->GetLines();
        QTest::mouseClick(memo->BtnOK, Qt::LeftButton);
    });
    Run();

    EXPECT_EQ(confirmation, "You will be applying the following changes\n\nTreatments\nJobs");
    EXPECT_TRUE(cancelIsDefault);
    // The expected lines follow the controller's order of the records, not the order in SetUp. A1
    // and C3 give five lines each: title, blank, treatment, job, blank. B2 never had the job Baker
    // and gives four, so there are 14 lines in all.
    QStringList expected;
    for (int i = 0; i < controller.GetDestCount(); ++i) {
        const TSpirometryRecordReadOnly* record = controller.getDestRecord(i)->GetRecordReadOnly();
        expected << record->GetTitleWithDates() << ""
                 << "Treatment added: Oral Steroids";
        if (record->GetDemographic()->GetPatientID() != "B2")
            expected << "Job removed: Baker";
        expected << "";
    }
    EXPECT_EQ(results, expected);
    const TSex sexes[] = {sexMale, sexFemale, sexMale};
    // Baker is taken out of each list: "Baker, Cleaner" becomes "Cleaner", "Cleaner" stays, and a
    // lone "Baker" leaves an empty list.
    const QStringList jobs[] = {{"Cleaner"}, {"Cleaner"}, {}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Header(i).GetSex(), sexes[i]);
        EXPECT_EQ(StringsOf(*Header(i).GetTreatments()), QStringList{"Oral Steroids"});
        EXPECT_EQ(StringsOf(*Header(i).GetJobs()), jobs[i]);
        // Sex and age were not touched in the form, so each record has to keep its own instead of
        // receiving a common value.
        EXPECT_EQ(Header(i).GetAge(), before[i]->GetRecordReadOnly()->GetDemographic()->GetAge());
        EXPECT_TRUE(records[i]->GetRecordReadOnly()->GetNeedsSaving());
    }
    // The confirmation's own default is OK again for its other callers.
    EXPECT_TRUE(TVornForm::GetCachedInstance<TOperationConfirm>()->BtnOK->isDefault());
}

TEST_F(ManyPatientDataEntry, VariousInstructionAndLevelOfExposureChangeNothing)
{
    WhenNextOpen<TfAllPatientHeaderDataEntry>([](TfAllPatientHeaderDataEntry* form) {
        // The records share the instruction "by nurse", so this is a real change of the box.
        // "Various" still means that each record keeps what it has, and it must not count as a
        // change.
        form->cbInstruction->setCurrentText(QStringLiteral("Various"));
        form->cbExposures->setCurrentText(QStringLiteral("Various"));
        QTest::mouseClick(form->OKBtn, Qt::LeftButton);
    });
    Run();
    // The operation ends with this message, so no answers are set up for the confirmation or the
    // results.
    EXPECT_EQ(boxes.texts, QStringList{"No Changes"});
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(Unchanged(i)) << i;
}

TEST_F(ManyPatientDataEntry, CancelAtAnyQuestionLeavesEveryRecordAsItWas)
{
    // Stage 0 cancels the chooser, stage 1 the form and stage 2 the confirmation. The chooser is
    // answered here and not through Run, which would press OK.
    for (int stage = 0; stage < 3; ++stage) {
        SCOPED_TRACE(stage);
        WhenNextOpen<TFileController>([stage](TFileController* chooser) {
            QTest::mouseClick(stage == 0 ? chooser->btnCancel : chooser->btnOK, Qt::LeftButton);
        });
        // Only the dialogs that a stage reaches are given an answer. In stage 1 the form is edited
        // before it is cancelled, so changes already entered have to be dropped.
        if (stage >= 1)
            WhenNextOpen<TfAllPatientHeaderDataEntry>([stage](TfAllPatientHeaderDataEntry* form) {
                AddTreatment(form, QStringLiteral("Beta Blockers"));
                form->edtWorkplace->setText(QStringLiteral("Mill"));
                QTest::mouseClick(stage == 1 ? form->CancelBtn : form->OKBtn, Qt::LeftButton);
            });
        if (stage == 2)
            WhenNextOpen<TOperationConfirm>(
                [](TOperationConfirm* confirm) { QTest::mouseClick(confirm->BtnCancel, Qt::LeftButton); });
        TManyPatientDataEntry().Run();
        DeliverQueued();
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(Unchanged(i)) << i;
    }
    // Checked once for the three stages together: cancelling brings up no message at any of them.
    EXPECT_EQ(boxes.texts, QStringList());
}

TEST_F(ManyPatientDataEntry, AReadOnlyRecordIsLeftAndSaidSo)
{
    // Only the middle record is locked, so the operation has to pass over it and still go on to
    // the last one.
    records[1]->GetRecord()->SetReadOnly(true);
    QStringList results;
    WhenNextOpen<TfAllPatientHeaderDataEntry>([](TfAllPatientHeaderDataEntry* form) {
        AddTreatment(form, QStringLiteral("Beta Blockers"));
        QTest::mouseClick(form->OKBtn, Qt::LeftButton);
    });
    WhenNextOpen<TOperationConfirm>(
        [](TOperationConfirm* confirm) { QTest::mouseClick(confirm->BtnOK, Qt::LeftButton); });
    WhenNextOpen<TFrmMemo>([&](TFrmMemo* memo) {
        results = memo->GetLines();
        QTest::mouseClick(memo->BtnOK, Qt::LeftButton);
    });
    Run();
    const QString title = records[1]->GetRecordReadOnly()->GetTitleWithDates();
    // The place of the title is looked up because the results follow the controller's order. The
    // four lines from there are the whole entry: title, blank, the notice, blank. The treatment is
    // then counted twice, once for each of the other two records.
    const int at = results.indexOf(title);
    ASSERT_GE(at, 0);
    EXPECT_EQ(results.mid(at, 4), (QStringList{title, "", "Read-only records were left unchanged.", ""}));
    EXPECT_EQ(results.count(QStringLiteral("Treatment added: Beta Blockers")), 2);
    EXPECT_TRUE(Unchanged(1));
    EXPECT_EQ(StringsOf(*Header(0).GetTreatments()), QStringList{"Beta Blockers"});
}

TEST_F(ManyPatientDataEntry, APickedDateOfBirthIsSetOnEveryRecordWithItsOwnAge)
{
    WhenNextOpen<TfAllPatientHeaderDataEntry>([](TfAllPatientHeaderDataEntry* form) {
        form->dtpDOB->setDate(QDate(1970, 5, 17));
        // The form's change method is called directly, standing in for the user's pick of a date.
        form->dtpDOBChange();
        QTest::mouseClick(form->OKBtn, Qt::LeftButton);
    });
    QString confirmation;
    WhenNextOpen<TOperationConfirm>([&](TOperationConfirm* confirm) {
        confirmation = confirm->LblDescription->text();
        QTest::mouseClick(confirm->BtnOK, Qt::LeftButton);
    });
    WhenNextOpen<TFrmMemo>([](TFrmMemo* memo) { QTest::mouseClick(memo->BtnOK, Qt::LeftButton); });
    Run();
    EXPECT_EQ(confirmation, "You will be applying the following changes\n\nDOB");
    // The ages given in SetUp stay. Worked out from the new date, all three would be 37, since in
    // March 2008 the birthday on 17 May had not yet come, so these values show that the age is not
    // derived again.
    const int ages[] = {30, 40, 50};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Header(i).GetDOB(), EncodeDate(1970, 5, 17)) << i;
        EXPECT_EQ(Header(i).GetAge(), ages[i]) << i;
    }
}

TEST_F(ManyPatientDataEntry, RecordsThatCannotBeCombinedAreSaidSoAndLeft)
{
    // Every other record has a linear meter, so this one makes the set impossible to combine.
    records[2]->GetRecord()->GetDemographic()->SetMeterType(mtUnknown);
    // The flag is cleared and the copy given the same meter, so that the test's own edit does not
    // count as a change in Unchanged.
    records[2]->GetRecord()->SetNeedsSaving(false);
    before[2]->GetRecord()->GetDemographic()->SetMeterType(mtUnknown);
    Run();
    EXPECT_EQ(boxes.texts, QStringList{"Cannot combine linear and non linear readings"});
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(Unchanged(i)) << i;
}

} // namespace
