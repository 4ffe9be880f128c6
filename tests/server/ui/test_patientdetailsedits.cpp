/*
 * Drives the removal, import and export dialogs against a small details file in a temporary folder
 * and then reads the files back to see what was really written. The fixture writes the file and
 * points the global settings at it; a test ticks rows, fills in a file name and clicks, while
 * doubles answer the message boxes and record their texts. The import wizard runs through steps 0
 * to 3: choose file, record conflicts, patient conflicts and results, with the write happening on
 * leaving step 2. Failure cases compare the file's bytes before and after. TearDown resets the
 * global file name, lock wait and form cache.
 */
#include "answering.h"
#include "fixturerecords.h"
#include "modalwindows.h"
#include "patientdetailsfixture.h"

#include "Demographic.h"
#include "FileController.h"
#include "FormCaching.h"
#include "SXCom.h"
#include "VornPageControl.h"
#include "WizardStep.h"
#include "internetpersonaldetails.h"
#include "personaldetailsfile.h"
#include "sxexceptions.h"
#include "sxformat.h"
#include "sxsafefile.h"
#include "udeleteinternetpatientsandrecords.h"
#include "uffadinghint.h"
#include "uimportexportpatientdetails.h"
#include "uspirometryrecord.h"
#include "uusermessagestoreinmemory.h"
#include "xmldocument.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLockFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace
{
// With a record number of 0 or more the row is found by that number and patientID is ignored: (1,
// 12) finds record 12. Without one the row is found by patient. Returns null when the list has no
// such row.
QTreeWidgetItem* RowOf(const TfrInternetListFrame& frame, qint32 patientID, qint32 recordID = -1)
{
    const int index =
        recordID >= 0 ? frame.IndexOfServerRecordID(recordID) : frame.IndexOfServerPatientID(patientID);
    return index >= 0 ? frame.List()->topLevelItem(index) : nullptr;
}

// A missing row counts as not ticked. A true result therefore also proves that the row exists,
// while a false one doesn't.
bool Ticked(const QTreeWidgetItem* row)
{
    return row && row->checkState(0) == Qt::Checked;
}

class PatientDetailsEdits : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FFile = FHome.filePath(QStringLiteral("details.spd"));
        ProgramOptions().Setpersonaldetailsfilename(FFile);
        SetPersonalDetailsFileName(FFile);
        // Four records for three patients: Anne has two, so ticking can be tested with part of a
        // patient's records, and Cath's is read only, which matters for the export.
        WriteDetailsFile(FFile, {{1, 11, "A1", "Anne", "Adams"},
                                 {1, 12, "A1", "Anne", "Adams"},
                                 {2, 21, "B2", "Bob", "Brown"},
                                 {3, 31, "C3", "Cath", "Clark", true}});
    }
    void TearDown() override
    {
        // Cached forms would otherwise carry their state into the next test.
        FormCache().Clear();
        SetPersonalDetailsFileName(QString());
        // The removal test lowers this global wait to 50, so it is raised again for the tests that
        // follow.
        SetPersonalDetailsLockWait(10000);
    }

    QTemporaryDir FHome;
    QString FFile;
    // Holds the open records for the last export test; the other tests leave it empty.
    TFileController FController;
    TAnsweringMessageAndUrl FPopups;
    TAnsweringBoxes FBoxes;
};

// ---- Removal ----

TEST_F(PatientDetailsEdits, TickingAPatientTicksItsRecordsAndTheLastRecordTicksItsPatient)
{
    // Shown without exec, so the test keeps control and can tick rows directly.
    Tfdeleteinternetpatientsandrecords dialog;
    dialog.show();
    ASSERT_EQ(dialog.frPatients->List()->topLevelItemCount(), 3);
    ASSERT_EQ(dialog.frRecords->List()->topLevelItemCount(), 4);
    EXPECT_FALSE(dialog.actnDelete->isEnabled());

    // Sets off the dialog's own handler, which ticks records 11 and 12 of this patient but not
    // Bob's 21.
    RowOf(*dialog.frPatients, 1)->setCheckState(0, Qt::Checked);
    EXPECT_TRUE(Ticked(RowOf(*dialog.frRecords, 1, 11)));
    EXPECT_TRUE(Ticked(RowOf(*dialog.frRecords, 1, 12)));
    EXPECT_FALSE(Ticked(RowOf(*dialog.frRecords, 2, 21)));
    // Hints pile up in the shared form, so the newest one is looked at.
    EXPECT_EQ(GetFadingHintForm()->GetMessages().last(),
              QStringLiteral("2 records for this patient have also been ticked."));
    EXPECT_TRUE(dialog.actnDelete->isEnabled());

    // Unticking unticks nothing else.
    RowOf(*dialog.frPatients, 1)->setCheckState(0, Qt::Unchecked);
    EXPECT_TRUE(Ticked(RowOf(*dialog.frRecords, 1, 11)));
    // Leaves Anne with 11 ticked and 12 unticked, the starting point for the step where her last
    // record is ticked.
    RowOf(*dialog.frRecords, 1, 12)->setCheckState(0, Qt::Unchecked);
    EXPECT_FALSE(Ticked(RowOf(*dialog.frPatients, 1)));

    // The last unticked record of a patient ticks the patient; one of two does not.
    RowOf(*dialog.frRecords, 1, 12)->setCheckState(0, Qt::Checked);
    EXPECT_TRUE(Ticked(RowOf(*dialog.frPatients, 1)));
    EXPECT_EQ(GetFadingHintForm()->GetMessages().last(), QStringLiteral("Patient also ticked"));
    // Bob has a single record, so this one tick is already his last and ticks him too.
    RowOf(*dialog.frRecords, 2, 21)->setCheckState(0, Qt::Checked);
    EXPECT_TRUE(Ticked(RowOf(*dialog.frPatients, 2)));
    dialog.hide();
}

TEST_F(PatientDetailsEdits, RemovingAPatientAloneLeavesItsRecordsAndTheFileVerifies)
{
    Tfdeleteinternetpatientsandrecords dialog;
    dialog.show();
    RowOf(*dialog.frPatients, 2)->setCheckState(0, Qt::Checked);
    // Ticking patient 2 also ticked record 21. Unticking it again leaves the patient marked alone.
    RowOf(*dialog.frRecords, 2, 21)->setCheckState(0, Qt::Unchecked);
    // One of Anne's two records, so she isn't ticked along with it. The marks are now one patient
    // and one record, as the captions below say.
    RowOf(*dialog.frRecords, 1, 11)->setCheckState(0, Qt::Checked);

    QString patientCaption;
    QString recordCaption;
    // The confirmation is modal and opens inside trigger(), so its handler is armed first. The
    // captions are copied out while that dialog still exists.
    WhenOpen<Tfdeleteinternetpatientsandrecordsconfirm>(
        [&](Tfdeleteinternetpatientsandrecordsconfirm* confirm) {
            patientCaption = confirm->lpatientcaption->text();
            recordCaption = confirm->lrecordcaption->text();
            confirm->bremove->click();
        });
    dialog.actnDelete->trigger();
    EXPECT_EQ(patientCaption, QStringLiteral("You have marked the following 1 patients for removal."));
    EXPECT_EQ(recordCaption, QStringLiteral("You have marked the following 1 records for removal."));
    ASSERT_FALSE(FBoxes.texts.isEmpty());
    EXPECT_EQ(
        FBoxes.texts.last(),
        QStringLiteral("1 patients and 1 records successfully removed from your patient details file."));
    EXPECT_EQ(dialog.result(), mrOK);

    const TReadBack back = ReadBack(FFile);
    ASSERT_TRUE(back.Patients && back.Records);
    EXPECT_EQ(back.Patient(2), nullptr);
    // Bob's record outlives his patient entry, because the two were ticked separately. Anne loses
    // record 11 and keeps both her entry and record 12.
    ASSERT_NE(back.Record(21), nullptr);
    EXPECT_EQ(back.Record(11), nullptr);
    EXPECT_NE(back.Record(12), nullptr);
    EXPECT_NE(back.Patient(1), nullptr);
}

TEST_F(PatientDetailsEdits, RemovalWhileAnotherSaveHoldsTheFileChangesNoByte)
{
    Tfdeleteinternetpatientsandrecords dialog;
    dialog.show();
    RowOf(*dialog.frPatients, 1)->setCheckState(0, Qt::Checked);
    const QByteArray before = Bytes(FFile);
    // Plays the part of another save by holding the lock file that belongs to the details file.
    // tryLock(0) doesn't wait, since nobody else should have it.
    QLockFile other(FFile + QStringLiteral(".lock"));
    ASSERT_TRUE(other.tryLock(0));
    // Keeps the test short: the removal gives up after this wait and not after the usual one.
    SetPersonalDetailsLockWait(50);

    // Called directly, which skips the confirmation dialog.
    EXPECT_FALSE(dialog.RemoveTicked());
    ASSERT_EQ(FPopups.captions.size(), 1);
    EXPECT_EQ(FPopups.captions[0], QStringLiteral("Cannot delete"));
    // Compares the start alone, because the text goes on with the message of the underlying error.
    EXPECT_TRUE(FPopups.texts[0].startsWith(
        QStringLiteral("Cannot delete the patients and/or records as the patient details file could not be "
                       "opened, message returned: ")));
    EXPECT_EQ(Bytes(FFile), before);
    dialog.hide();
}

// ---- Import ----

class PatientDetailsImport : public PatientDetailsEdits
{
protected:
    // Uses one fixed name next to the details file, so a second call in the same test replaces the
    // first import file.
    QString ImportFile(const QList<TEntry>& entries)
    {
        const QString name = FHome.filePath(QStringLiteral("import.spd"));
        WriteDetailsFile(name, entries);
        return name;
    }
};

TEST_F(PatientDetailsImport, IdenticalEntriesImportNothing)
{
    const QString name = FHome.filePath(QStringLiteral("copy.spd"));
    // A byte copy, so every entry matches one that the user already has.
    ASSERT_TRUE(QFile::copy(FFile, name));
    Tfimportpatientdetails wizard;
    wizard.show();
    EXPECT_EQ(wizard.lExistingPatientDetailsFilename->text(), FFile);
    // Next stays disabled until a file is named.
    EXPECT_FALSE(wizard.bnext->isEnabled());
    wizard.edtpersonalfile->setText(name);
    ASSERT_TRUE(wizard.bnext->isEnabled());
    wizard.bnext->click();
    ASSERT_EQ(wizard.wizard->GetActiveStep(), 1);
    EXPECT_EQ(wizard.frRecordConflicts->List()->topLevelItemCount(), 0);
    wizard.bnext->click();
    EXPECT_EQ(wizard.frPatientConflicts->List()->topLevelItemCount(), 0);
    wizard.bnext->click();
    ASSERT_EQ(wizard.wizard->GetActiveStep(), 3);
    EXPECT_EQ(wizard.frPatientsImported->List()->topLevelItemCount(), 0);
    EXPECT_EQ(wizard.frRecordsImported->List()->topLevelItemCount(), 0);
    // With nothing new and no conflicts the wizard still reaches the results step and says so in a
    // box.
    EXPECT_EQ(FBoxes.texts,
              QStringList{QStringLiteral("Nothing found to import from this patient details file")});
    EXPECT_TRUE(wizard.bfinish->isEnabled());
    wizard.hide();
}

TEST_F(PatientDetailsImport, TickedConflictsReplaceUntickedOnesKeepAndTheShorterFileVerifies)
{
    WriteDetailsFile(FFile, {{1, 11, "A1", "Annabelle-Louise", "Adams-Fotheringham", true},
                             {2, 21, "B2", "Bob", "Brown", true},
                             {4, 41, "D4", "Dora", "Dean", true}});
    // Against the user's file, patients 1, 2 and 4 have other first names, record 41 has another
    // date and patient 5 is new. The read-only flags differ for patient 1 and agree for patient 2,
    // which shows how they are combined.
    const QString name = ImportFile({{1, 11, "A1", "Ann", "Adams", false},
                                     {2, 21, "B2", "Bo", "Brown", true},
                                     {4, 41, "D4", "Dorothy", "Dean", false, EncodeDate(2021, 3, 1)},
                                     {5, 51, "E5", "Eve", "Evans"}});
    Tfimportpatientdetails wizard;
    wizard.show();
    wizard.edtpersonalfile->setText(name);
    wizard.bnext->click();
    ASSERT_EQ(wizard.wizard->GetActiveStep(), 1);
    // Record 41's dates differ; the others' record parts are the same.
    ASSERT_EQ(wizard.frRecordConflicts->List()->topLevelItemCount(), 1);
    // The incoming value comes first and the user's own follows in brackets.
    EXPECT_EQ(wizard.frRecordConflicts->List()->topLevelItem(0)->text(3),
              QStringLiteral("01/03/2021 (01/01/2020)"));
    // Conflicts start unticked, so doing nothing keeps the user's data.
    EXPECT_FALSE(Ticked(wizard.frRecordConflicts->List()->topLevelItem(0)));
    wizard.bnext->click();
    ASSERT_EQ(wizard.frPatientConflicts->List()->topLevelItemCount(), 3);
    QTreeWidgetItem* anne = RowOf(*wizard.frPatientConflicts, 1);
    ASSERT_NE(anne, nullptr);
    EXPECT_EQ(anne->text(1), QStringLiteral("Ann (Annabelle-Louise)"));
    // Equal values are shown twice in the same form.
    EXPECT_EQ(anne->text(0), QStringLiteral("A1 (A1)"));
    // Patients 1 and 2 are to be replaced. Patient 4 and record 41 stay unticked and have to
    // survive unchanged.
    anne->setCheckState(0, Qt::Checked);
    RowOf(*wizard.frPatientConflicts, 2)->setCheckState(0, Qt::Checked);
    wizard.bnext->click();
    ASSERT_EQ(wizard.wizard->GetActiveStep(), 3);
    EXPECT_EQ(wizard.frPatientsImported->List()->topLevelItemCount(), 3); // 1, 2 and the new 5
    EXPECT_EQ(wizard.frRecordsImported->List()->topLevelItemCount(), 1);  // 51
    EXPECT_TRUE(FBoxes.texts.isEmpty());

    const TReadBack back = ReadBack(FFile);
    ASSERT_TRUE(back.Patients && back.Records) << FPopups.texts.join(" | ").toStdString();
    ASSERT_NE(back.Patient(1), nullptr);
    EXPECT_EQ(back.Patient(1)->GetFirstName(), QStringLiteral("Ann"));
    EXPECT_FALSE(back.Patient(1)->GetReadOnlyPatient()); // only the user's was read only
    EXPECT_EQ(back.Patient(2)->GetFirstName(), QStringLiteral("Bo"));
    EXPECT_TRUE(back.Patient(2)->GetReadOnlyPatient()); // both were
    // The unticked conflicts kept the user's values: still Dora, and record 41 still starts in
    // 2020 and not in 2021.
    EXPECT_EQ(back.Patient(4)->GetFirstName(), QStringLiteral("Dora"));
    EXPECT_EQ(back.Record(41)->GetStartDate(), EncodeDate(2020, 1, 1));
    ASSERT_NE(back.Record(51), nullptr);
    EXPECT_EQ(back.Record(51)->GetFirstName(), QStringLiteral("Eve"));
    // Patients 1, 2, 4 and 5, with records 11, 21, 41 and 51. Replacing an entry adds no
    // duplicate.
    EXPECT_EQ(back.Patients->GetCount(), 4);
    EXPECT_EQ(back.Records->GetCount(), 4);

    // Back from the results starts again.
    wizard.bprevious->click();
    // Previous jumps from step 3 to step 0 and not to step 2, because the file has already been
    // written.
    EXPECT_EQ(wizard.wizard->GetActiveStep(), 0);
    EXPECT_EQ(wizard.pages->currentWidget(), wizard.tsChooseFile);
    wizard.hide();
}

TEST_F(PatientDetailsImport, AMergedFileShorterThanBeforeReadsBackWhole)
{
    // The long names make the old file larger than the merged one. If the new text were written
    // over the old without cutting it off, a tail of the old file would remain.
    WriteDetailsFile(FFile, {{1, 11, "A1", "Annabelle-Louise", "Adams-Fotheringham"}});
    const qint64 sizeBefore = Bytes(FFile).size();
    const QString name = ImportFile({{1, 11, "A1", "Ann", "Adams"}});
    Tfimportpatientdetails wizard;
    wizard.show();
    wizard.edtpersonalfile->setText(name);
    wizard.bnext->click();
    // The record part is the same on both sides, so step 1 has nothing to decide and this click
    // leads on to the patient conflict.
    wizard.bnext->click();
    RowOf(*wizard.frPatientConflicts, 1)->setCheckState(0, Qt::Checked);
    wizard.bnext->click();
    ASSERT_EQ(wizard.wizard->GetActiveStep(), 3);
    const QByteArray after = Bytes(FFile);
    EXPECT_LT(after.size(), sizeBefore);
    // Trimmed first, so a final line break after the closing tag is allowed.
    EXPECT_TRUE(after.trimmed().endsWith("</personaldetails>"));
    const TReadBack back = ReadBack(FFile);
    ASSERT_NE(back.Patient(1), nullptr) << FPopups.texts.join(" | ").toStdString();
    EXPECT_EQ(back.Patient(1)->GetFamilyName(), QStringLiteral("Adams"));
    wizard.hide();
}

TEST_F(PatientDetailsImport, AFailedWriteStaysOnPatientConflictsAndLeavesTheFile)
{
    const QByteArray before = Bytes(FFile);
    const QString name = ImportFile({{5, 51, "E5", "Eve", "Evans"}});
    Tfimportpatientdetails wizard;
    wizard.show();
    wizard.edtpersonalfile->setText(name);
    wizard.bnext->click();
    wizard.bnext->click();
    // Fails the save at its last moment, just before the new file takes the place of the old one.
    TSafeFileReplace::SetBeforeReplaceHook([] { throw EInOutError("disk gone"); });
    wizard.bnext->click();
    // The hook is static, so it is removed at once. Left in place it would also break the second
    // try below and the saves of later tests.
    TSafeFileReplace::SetBeforeReplaceHook({});
    // The error was caught and shown, and the wizard didn't move on to the results.
    EXPECT_EQ(wizard.wizard->GetActiveStep(), 2);
    EXPECT_EQ(FPopups.captions, QStringList{QStringLiteral("Could not save the patient details")});
    EXPECT_EQ(Bytes(FFile), before);
    EXPECT_EQ(wizard.frPatientsImported->List()->topLevelItemCount(), 0);
    // The entries read from the import file are kept, so the user can press Next again without
    // choosing the file anew.
    ASSERT_NE(wizard.GetImportPatients(), nullptr);

    // The lists are still there for another try.
    wizard.bnext->click();
    EXPECT_EQ(wizard.wizard->GetActiveStep(), 3);
    EXPECT_NE(ReadBack(FFile).Record(51), nullptr);
    wizard.hide();
}

TEST_F(PatientDetailsImport, AFileThatDoesNotVerifyStaysOnChooseFile)
{
    const QString name = ImportFile({{5, 51, "E5", "Eve", "Evans"}});
    QByteArray bytes = Bytes(name);
    // The same length and still well-formed XML, so the change can be noticed by verifying the
    // contents but not by parsing alone.
    bytes.replace("Evans", "Evens");
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // Closed so that the bytes are on disk before the wizard opens the file.
    file.close();
    Tfimportpatientdetails wizard;
    wizard.show();
    wizard.edtpersonalfile->setText(name);
    wizard.bnext->click();
    EXPECT_EQ(wizard.wizard->GetActiveStep(), 0);
    EXPECT_EQ(FPopups.captions, QStringList{QStringLiteral("Patient details file corrupted")});
    wizard.hide();
}

// ---- Export ----

TEST_F(PatientDetailsEdits, ExportWritesTheTickedRecordsStillInTheFileAnonymisedAndReadOnly)
{
    Tfexportpatientdetails dialog;
    dialog.show();
    // Read-only records are not offered.
    EXPECT_EQ(dialog.frRecords->List()->topLevelItemCount(), 3);
    // Record 31 is the read-only one, which is why three of the four records are listed.
    EXPECT_EQ(dialog.frRecords->IndexOfServerRecordID(31), -1);
    EXPECT_TRUE(dialog.cbanonymous->isChecked());
    EXPECT_TRUE(dialog.cbreadonly->isChecked());
    EXPECT_FALSE(dialog.actnExport->isEnabled());
    // Typing outside the file box searches the list.
    QTest::keyClicks(&dialog, QStringLiteral("bro"));
    EXPECT_EQ(dialog.frRecords->GetSearchText(), QStringLiteral("bro"));
    // Ticks every row, record 12 included, although that record is about to vanish from the file.
    for (int i = 0; i < dialog.frRecords->List()->topLevelItemCount(); ++i)
        dialog.frRecords->List()->topLevelItem(i)->setCheckState(0, Qt::Checked);
    // Record 12 leaves the file after the list was shown.
    WriteDetailsFile(FFile, {{1, 11, "A1", "Anne", "Adams"}, {2, 21, "B2", "Bob", "Brown"}});
    const QString target = FHome.filePath(QStringLiteral("export.spd"));
    dialog.edtpersonalfile->setText(target);
    // A ticked record and a file name are both present now; before either was there the action was
    // disabled.
    ASSERT_TRUE(dialog.actnExport->isEnabled());
    dialog.actnExport->trigger();
    EXPECT_EQ(dialog.result(), mrOK);
    EXPECT_EQ(FPopups.captions, QStringList{QStringLiteral("New patient details file created")});
    EXPECT_EQ(FPopups.texts, QStringList{QStringLiteral("Patient details exported successfully")});

    const TReadBack back = ReadBack(target);
    ASSERT_TRUE(back.Records);
    // Three were ticked and two written: the export goes by the file as it is now and drops record
    // 12.
    EXPECT_EQ(back.Records->GetCount(), 2);
    EXPECT_EQ(back.Record(12), nullptr);
    const TInternetPersonalDetails* bob = back.Record(21);
    ASSERT_NE(bob, nullptr);
    EXPECT_EQ(bob->GetFirstName(), QStringLiteral("Anonymous"));
    EXPECT_EQ(bob->GetFamilyName(), QStringLiteral("Anonymous"));
    // The patient's own ID "B2" is replaced as well, by the patient number 2, since it could
    // identify him just as the names could.
    EXPECT_EQ(bob->GetPatientID(), QStringLiteral("2"));
    EXPECT_TRUE(bob->GetReadOnlyRecord());
    EXPECT_TRUE(bob->GetReadOnlyPatient());
    EXPECT_TRUE(bob->GetWorkplace().isEmpty());
    dialog.hide();
}

TEST_F(PatientDetailsEdits, ExportCancelledOverAnExistingFileOrAimedAtTheFileInUseWritesNothing)
{
    const QString target = FHome.filePath(QStringLiteral("theirs.spd"));
    {
        // The inner block closes the file, so its bytes are on disk before the dialog looks at it.
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep these bytes");
    }
    const QByteArray own = Bytes(FFile);
    Tfexportpatientdetails dialog;
    dialog.show();
    dialog.frRecords->List()->topLevelItem(0)->setCheckState(0, Qt::Checked);
    dialog.edtpersonalfile->setText(target);
    // Answers the overwrite question with Cancel. The existing file keeps its bytes and the dialog
    // stays open for another name.
    FBoxes.answer = IDCANCEL;
    dialog.actnExport->trigger();
    ASSERT_EQ(FBoxes.texts.size(), 1);
    EXPECT_EQ(FBoxes.texts[0],
              QLatin1Char('"') + target + QStringLiteral("\" already exists, do you want to overwrite it?"));
    EXPECT_EQ(Bytes(target), QByteArray("keep these bytes"));
    EXPECT_TRUE(dialog.isVisible());

    dialog.edtpersonalfile->setText(FFile);
    // Any question would now be answered with OK, so it is the refusal of the file in use that
    // stops the export and not a cancelled box.
    FBoxes.answer = IDOK;
    dialog.actnExport->trigger();
    EXPECT_EQ(FPopups.captions, QStringList{QStringLiteral("Cannot export the patient details")});
    EXPECT_EQ(Bytes(FFile), own);
    dialog.hide();
}

TEST_F(PatientDetailsEdits, ExportOfOpenRecordsTakesThoseOnTheServer)
{
    {
        TfExportPatientDetailsOpenRecords dialog;
        // No handler is armed here: with nothing to export, exec has to show its message and
        // return by itself.
        EXPECT_EQ(dialog.exec(), mrCancel);
        EXPECT_EQ(
            FBoxes.texts,
            QStringList{QStringLiteral(
                "There are no open records that are on the Serix Server so there is nothing to export")});
    }
    // One record without a server number and one with number 77, so the count of 1 below proves
    // that the first is left out.
    for (qint32 id : {-1, 77}) {
        auto container = std::make_unique<TSpirometryRecordContainer>();
        MakeDayWorkerRecord(*container->GetRecord());
        TDemographic* header = container->GetRecord()->GetDemographic();
        header->SetFullName(QStringLiteral("Gail Green"));
        header->SetInternetRecordID(id);
        header->SetInternetPatientID(id < 0 ? -1 : 7);
        // Ownership moves to the controller, and header is not used after this.
        FController.AddRecord(std::move(container));
    }
    // Announced once, after both records are in and before the dialog counts them.
    FController.Changed();
    TfExportPatientDetailsOpenRecords dialog;
    dialog.show();
    EXPECT_EQ(dialog.lNumberToExport->text(),
              QStringLiteral("You have 1 open records which will be exported."));
    const QString target = FHome.filePath(QStringLiteral("open.spd"));
    dialog.edtpersonalfile->setText(target);
    // Turned off so that the real name reaches the file. "Gail Green" is split, and "Gail" comes
    // back as the first name.
    dialog.cbanonymous->setChecked(false);
    dialog.actnExport->trigger();
    const TReadBack back = ReadBack(target);
    ASSERT_NE(back.Record(77), nullptr);
    EXPECT_EQ(back.Record(77)->GetFirstName(), QStringLiteral("Gail"));
    EXPECT_TRUE(back.Record(77)->GetReadOnlyRecord());
    dialog.hide();
}
} // namespace
