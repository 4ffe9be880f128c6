/*
 * Overrides the two notification hooks to append a line to Calls, so a test can compare the order
 * as well as the content: patient 5 named Smith gives "switched 5" and "details 5 Smith".
 */
#pragma once
// A server-patient window that writes down what the notifier told it.

#include "internetpersonaldetails.h"
#include "ucurrentserialspirometryinternetpatientmdi.h"

#include <QStringList>

class TStubPatientWindow : public TfCurrentSerialSpirometryInternetPatientMDI
{
public:
    QStringList Calls;

protected:
    void PatientSwitched() override { Calls << QStringLiteral("switched %1").arg(GetInternetPatientID()); }
    void PatientDetailsChanged() override
    {
        Calls << QStringLiteral("details %1 %2")
                     .arg(GetInternetPatientID())
                     .arg(GetPersonalDetails().GetFamilyName());
    }
};
