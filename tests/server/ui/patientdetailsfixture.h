/*
 * Builds patient-details files from short entries and reads them back for checking. A test
 * describes entries, WriteDetailsFile turns them into full details and saves them, and ReadBack
 * opens the result and splits it into patients and records that are looked up by server id.
 * Everything sits in an unnamed namespace, so each source file that includes this gets its own
 * copy.
 */
#pragma once
// Small patient-details files for the tests: entries written through the list save, and read back through
// the verifying reader.

#include "internetpersonaldetails.h"
#include "personaldetailsfile.h"
#include "sxformat.h"
#include "uusermessagestoreinmemory.h"
#include "xmldocument.h"

#include <QFile>
#include <QList>
#include <gtest/gtest.h>

#include <memory>

namespace
{
// A Start of 0 stands for "not given" and becomes 1 January 2020 in Details.
struct TEntry {
    qint32 PatientServerID;
    qint32 RecordServerID; // -1 for a patient alone
    QString PatientID;
    QString FirstName;
    QString FamilyName;
    bool ReadOnly = false;
    TDateTime Start = 0;
};

// Fills the fields a test does not name with fixed values. The end is always 27 days after the
// start, so the default entry runs from 1 to 28 January 2020. ReadOnly marks the patient and the
// record alike.
std::unique_ptr<TInternetPersonalDetails> Details(const TEntry& e)
{
    auto details = std::make_unique<TInternetPersonalDetails>();
    details->SetInternetPatientID(e.PatientServerID);
    details->SetInternetRecordID(e.RecordServerID);
    details->SetPatientID(e.PatientID);
    details->SetFirstName(e.FirstName);
    details->SetFamilyName(e.FamilyName);
    details->SetDOB(EncodeDate(1970, 5, 6));
    details->SetWorkplace(QStringLiteral("Bakery"));
    details->SetReadOnlyPatient(e.ReadOnly);
    details->SetReadOnlyRecord(e.ReadOnly);
    const TDateTime start = e.Start ? e.Start : EncodeDate(2020, 1, 1);
    details->SetStartDate(start);
    details->SetEndDate(start + 27);
    return details;
}

// A failed save ends only this function, as a fatal assertion does in a helper; the calling test
// runs on unless it checks for the failure itself.
void WriteDetailsFile(const QString& fileName, const QList<TEntry>& entries)
{
    // Removed first, so that nothing of an earlier file can influence the save.
    QFile::remove(fileName);
    TInternetPersonalDetailsList list;
    for (const TEntry& e : entries)
        list.Add(Details(e));
    TProcessUserMessagesStoreInMemory store(QStringLiteral("fixture"));
    ASSERT_TRUE(SavePersonalDetailsList(list, fileName, store, QString(), QString(), QString(), QString()));
}

// An unreadable file and an empty one both give an empty array.
QByteArray Bytes(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The entries of a file read back through the verifying reader; none when it does not verify.
struct TReadBack {
    std::unique_ptr<TInternetPersonalDetailsList> Patients;
    std::unique_ptr<TInternetPersonalDetailsList> Records;
    // The pointer belongs to the list in this object, so keep the TReadBack in a variable while
    // using it. Null means either that the file did not open or that the id is not in it.
    const TInternetPersonalDetails* Patient(qint32 id) const
    {
        const int i = Patients ? Patients->IndexOfInternetPatientID(id) : -1;
        return i >= 0 ? Patients->GetItem(i) : nullptr;
    }
    const TInternetPersonalDetails* Record(qint32 id) const
    {
        const int i = Records ? Records->IndexOfInternetRecordID(id) : -1;
        return i >= 0 ? Records->GetItem(i) : nullptr;
    }
};

TReadBack ReadBack(const QString& fileName)
{
    TProcessUserMessagesStoreInMemory store(QStringLiteral("read back"));
    TReadBack back;
    // When the file does not open, both lists stay null and each lookup gives null. The document
    // lives only within this block, while the lists are handed to the caller.
    if (std::unique_ptr<TXmlDocument> document = OpenPersonalDetailsFile(fileName, store)) {
        back.Patients = ReadPersonalDetailsPatients(*document, store);
        back.Records = ReadPersonalDetailsRecords(*document, store);
    }
    return back;
}

} // namespace
