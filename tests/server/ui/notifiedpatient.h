#pragma once
// A server patient as the patient-change notifier hands it to its windows, and a test that holds the
// notifier for the test, as the file controller holds it in the program.

#include "AnonymousPatientDetails.h"
#include "PatientChangeNotifier.h"
#include "internetpersonaldetails.h"

#include <gtest/gtest.h>

#include <memory>

struct TNotifiedPatient {
    TInternetPersonalDetails Personal;
    TAnonymousPatientDetailsContainer Anonymous;
    TNotifiedPatient(qint32 id, const QString& familyName)
    {
        Personal.SetInternetPatientID(id);
        Personal.SetFamilyName(familyName);
        Anonymous.GetEditable()->SetDatabasePatientID(id);
    }
};

class TPatientNotifierTest : public ::testing::Test
{
protected:
    std::shared_ptr<TPatientChangeNotifier> Notifier = TPatientChangeNotifier::Create(nullptr);

    void Set(const TNotifiedPatient& patient)
    {
        Notifier->SetPatient(patient.Personal.GetInternetPatientID(), &patient.Personal,
                             patient.Anonymous.GetReadOnly());
    }
};
