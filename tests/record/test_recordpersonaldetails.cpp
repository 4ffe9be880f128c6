// A record's personal details: taken from the record, written into it, saved in the patient-details
// file, and the record's local encrypted backup.
#include "Demographic.h"
#include "internetpersonaldetails.h"
#include "localbackups.h"
#include "personaldetailsfile.h"
#include "recorders.h"
#include "serixsecrets.h"
#include "uspirometryrecord.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{
// Gives the record identifiers, a full header and two events. The events matter as much as the
// header, because the details take their start and end dates from them.
void FillPatient(TSpirometryRecord* record)
{
    TDemographic* header = record->GetDemographic();
    header->SetInternetRecordID(101);
    header->SetInternetPatientID(5);
    header->SetPatientID("H123");
    header->SetFirstName("Ann");
    header->SetMiddleNames("Marie");
    header->SetFamilyName("Smith");
    header->SetWorkplace("Bakery");
    header->SetRace(raceAsian);
    header->SetSex(sexFemale);
    header->SetHeight(1.6f);
    header->SetDOB(EncodeDate(1970, 3, 15));
    header->SetReadOnlyPatient(true);
    // The times of day show that only the date part is kept: 07:00 on 1 January gives a start date
    // of plain 1 January.
    record->AddEvent(etWakeUp, EncodeDate(2024, 1, 1) + EncodeTime(7, 0, 0, 0));
    record->AddEvent(etGoToBed, EncodeDate(2024, 2, 1) + EncodeTime(22, 0, 0, 0));
}
} // namespace

TEST(RecordPersonalDetails, TakenFromTheRecordAndWrittenBack)
{
    TSpirometryRecordContainer source;
    FillPatient(source.GetRecord());
    TInternetPersonalDetails details;
    details.AssignFromRecord(*source.GetRecordReadOnly());
    EXPECT_EQ(details.GetInternetRecordID(), 101);
    EXPECT_EQ(details.GetInternetPatientID(), 5);
    // The description is made of family name, first name, patient ID and date of birth; the middle
    // name is left out.
    EXPECT_EQ(details.GetDescription(), "Smith, Ann, H123, 15/03/1970");
    // The details hold race and sex as texts, while the record holds enumeration values, so both
    // directions need a conversion.
    EXPECT_EQ(details.GetRace(), "Asian");
    EXPECT_EQ(details.GetSex(), "Female");
    EXPECT_EQ(details.GetPatientHeight(), 1.6f);
    EXPECT_EQ(details.GetRecordHeight(), 1.6f);
    EXPECT_EQ(details.GetStartDate(), EncodeDate(2024, 1, 1));
    EXPECT_EQ(details.GetEndDate(), EncodeDate(2024, 2, 1));
    EXPECT_TRUE(details.GetReadOnlyPatient());
    // In the details the two flags are separate: a read-only patient does not mark the record
    // entry. They come together only when the details are applied to a record.
    EXPECT_FALSE(details.GetReadOnlyRecord());
    // FillPatient sets none of these four flags; taking the details from a record sets them.
    EXPECT_TRUE(details.GetPatientFound() && details.GetPatientValid() && details.GetRecordFound() &&
                details.GetRecordValid());

    // Written into a record that knows age and height: predicted values follow, and the read-only patient
    // makes the record read only.
    TSpirometryRecordContainer target;
    target.GetRecord()->GetDemographic()->SetAge(54);
    target.GetRecord()->GetDemographic()->SetHeight(1.6f);
    details.ApplyToRecord(*target.GetEditable());
    // Points into the target record, so the later checks through it see the result of the second
    // ApplyToRecord as well.
    const TDemographicReadOnly* header = target.GetRecordReadOnly()->GetDemographic();
    EXPECT_EQ(header->GetFullName(), "Ann Marie Smith");
    EXPECT_EQ(header->GetPatientID(), "H123");
    EXPECT_EQ(header->GetInternetRecordID(), 101);
    EXPECT_EQ(header->GetInternetPatientID(), 5);
    EXPECT_EQ(header->GetWorkplace(), "Bakery");
    EXPECT_EQ(header->GetRace(), raceAsian);
    EXPECT_EQ(header->GetSex(), sexFemale);
    EXPECT_EQ(header->GetDOB(), EncodeDate(1970, 3, 15));
    EXPECT_TRUE(header->GetReadOnlyPatient());
    EXPECT_TRUE(header->GetPatientDetailsFound() && header->GetPatientDetailsValid() &&
                header->GetRecordDetailsFound() && header->GetRecordDetailsValid());
    // Only a positive value is required, so the test does not depend on the exact prediction
    // formula.
    EXPECT_GT(header->GetPredicted(rtPEF), 0);
    EXPECT_TRUE(target.GetRecordReadOnly()->GetIsReadOnly());

    // A record read back from the records server has no height: it gets the one kept here, and keeps the
    // predicted values it came with.
    TSpirometryRecordContainer fromServer;
    fromServer.GetRecord()->GetDemographic()->SetAge(56);
    fromServer.GetRecord()->GetDemographic()->SetPredicted(rtPEF, 394);
    // A record height of 0 counts as not known, so the patient's height of 1.6 is used instead.
    details.SetRecordHeight(0);
    details.ApplyToRecord(*fromServer.GetEditable());
    EXPECT_FLOAT_EQ(fromServer.GetRecordReadOnly()->GetDemographic()->GetHeight(), 1.6f);
    EXPECT_EQ(fromServer.GetRecordReadOnly()->GetDemographic()->GetPredicted(rtPEF), 394);
    TSpirometryRecordContainer ownHeight;
    // A known record height goes before the patient's: 1.65 is written although the patient's
    // height is still 1.6.
    details.SetRecordHeight(1.65f);
    details.ApplyToRecord(*ownHeight.GetEditable());
    EXPECT_FLOAT_EQ(ownHeight.GetRecordReadOnly()->GetDemographic()->GetHeight(), 1.65f);
    details.SetRecordHeight(1.6f);

    // Texts that are not known give Unknown; an editable entry never clears the read-only flag.
    details.SetRace("Martian");
    // Only the full texts are recognised, so "m" is not taken as male.
    details.SetSex("m");
    details.SetReadOnlyPatient(false);
    details.ApplyToRecord(*target.GetEditable());
    EXPECT_EQ(header->GetRace(), raceUnknown);
    EXPECT_EQ(header->GetSex(), sexUnknown);
    EXPECT_TRUE(target.GetRecordReadOnly()->GetIsReadOnly());
}

TEST(RecordPersonalDetails, WritingTheRecordsOwnDetailsBackChangesNothing)
{
    // A patient without a date of birth, as the new-record wizard leaves one: the audit scheme's save
    // writes the details into the open record again.
    TSpirometryRecordContainer record;
    TDemographic* header = record.GetRecord()->GetDemographic();
    header->SetInternetPatientID(7);
    header->SetFirstName("John");
    header->SetFamilyName("Baker");
    header->SetSex(sexMale);
    header->SetHeight(1.7f);
    header->SetInInternetDatabase(true);
    header->SetPatientDetailsFound(true);
    header->SetPatientDetailsValid(true);
    TInternetPersonalDetails details;
    details.AssignFromRecord(*record.GetRecordReadOnly());
    // The setters above may have marked the record as changed. Clearing the mark here means that a
    // set mark afterwards can only come from ApplyPatientPart.
    record.GetRecord()->SetNeedsSaving(false);
    details.ApplyPatientPart(*record.GetEditable());
    EXPECT_FALSE(record.GetRecordReadOnly()->GetNeedsSaving());
    // The missing date of birth must stay missing: writing the empty value back must not count as
    // entering a date.
    EXPECT_FALSE(record.GetRecordReadOnly()->GetDemographic()->GetDOBEntered());
}

TEST(RecordPersonalDetails, SavedInThePatientDetailsFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("details.spd");
    // LoadPersonalDetailsEntry takes no file name and reads from the one set here. The setting
    // outlives the test, so it is reset at the end, before the temporary folder is removed.
    SetPersonalDetailsFileName(file);
    TSpirometryRecordContainer record;
    FillPatient(record.GetRecord());
    TRecordingProcessor messages;
    EXPECT_TRUE(SaveRecordPersonalDetails(*record.GetRecordReadOnly(), file, messages));

    TInternetPersonalDetails back;
    // The record ID is the only thing filled in, and serves as the key by which the entry is
    // found.
    back.SetInternetRecordID(101);
    EXPECT_TRUE(LoadPersonalDetailsEntry(back, messages));
    // The dates of the first and last event follow the plain description, so the saved entry keeps
    // them too.
    EXPECT_EQ(back.GetDescriptionWithDates(), "Smith, Ann, H123, 15/03/1970, 01/01/2024, 01/02/2024");
    EXPECT_TRUE(back.GetPatientValid());
    EXPECT_TRUE(back.GetReadOnlyPatient());
    SetPersonalDetailsFileName(QString());
}

TEST(RecordPersonalDetails, FirstSaveMakesTheFilesFolder)
{
    // A fresh home has no Documents folder yet.
    QTemporaryDir home;
    // QTemporaryDir makes only the outer folder, so saving must create Documents before it can
    // write the file.
    const QString file = home.filePath("Documents/serixpatientdetails.spd");
    TSpirometryRecordContainer record;
    FillPatient(record.GetRecord());
    TRecordingProcessor messages;
    EXPECT_TRUE(SaveRecordPersonalDetails(*record.GetRecordReadOnly(), file, messages));
    EXPECT_TRUE(QFile::exists(file));
}

TEST(RecordPersonalDetails, LocalBackupHoldsTheWholeRecord)
{
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("XDG_DATA_HOME");
    // On Linux this variable decides where Qt places application data. Changing it before the
    // backup is made keeps the test's file out of the user's own data folder.
    qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
    TSpirometryRecordContainer record;
    FillPatient(record.GetRecord());
    QString message;
    CreateLocalBackup(*record.GetRecordReadOnly(), message);
    // Fatal on failure, since everything below reads this file.
    ASSERT_TRUE(QFile::exists(LocalBackupFileName(101))) << message.toStdString();

    QByteArray bytes;
    QBuffer plain(&bytes);
    plain.open(QIODevice::WriteOnly);
    ReadLocalBackup(LocalBackupFileName(101), plain);
    plain.close();
    // Reopening puts the position back at the start; after writing it stands at the end, where the
    // load would find nothing.
    plain.open(QIODevice::ReadOnly);
    TSpirometryRecordContainer back;
    TRecordingProcessor messages;
    // False goes with a successful load here: the name and both events are checked next.
    EXPECT_FALSE(back.GetRecord()->LoadFromStream(plain, messages, true));
    EXPECT_EQ(back.GetRecordReadOnly()->GetDemographic()->GetFullName(), "Ann Marie Smith");
    EXPECT_EQ(back.GetRecordReadOnly()->GetTimeline()->GetCount(), 2);

    // The record itself is passed, and its record ID of 101 leads to the file to remove.
    DeleteLocalBackup(*record.GetRecordReadOnly());
    EXPECT_FALSE(QFile::exists(LocalBackupFileName(101)));
    qputenv("XDG_DATA_HOME", oldHome);
}
