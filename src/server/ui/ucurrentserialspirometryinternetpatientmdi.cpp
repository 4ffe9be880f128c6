/*
 * Ties a child window to the patient-change notifier for the window's lifetime and sorts the
 * notifier's calls into a switch of patient and a change to the patient already shown. Calls that
 * arrive during construction are held back, because a virtual call made from this constructor
 * would run the base version and not the derived window's.
 */
#include "ucurrentserialspirometryinternetpatientmdi.h"

#include "FileController.h"
#include "PatientChangeNotifier.h"

#include <QTimer>

TfCurrentSerialSpirometryInternetPatientMDI::TfCurrentSerialSpirometryInternetPatientMDI(TVornMDIFrame* frame)
    : TVornMDIChild(frame), FNotifier(TPatientChangeNotifier::Create(FileController()))
{
    FNotifier->RegisterClient(
        TPatientChangedEvent(this, &TfCurrentSerialSpirometryInternetPatientMDI::NotifierCalled), this);
    FRegistered = true;
    // With the window as context object, Qt drops this call if the window is destroyed first.
    QTimer::singleShot(0, this, [this] { DeliverFirstCall(); });
}

TfCurrentSerialSpirometryInternetPatientMDI::~TfCurrentSerialSpirometryInternetPatientMDI()
{
    if (FRegistered)
        try {
            // An exception leaving a destructor would end the program, so standard ones are
            // swallowed.
            FNotifier->UnregisterClient(
                TPatientChangedEvent(this, &TfCurrentSerialSpirometryInternetPatientMDI::NotifierCalled),
                this);
        } catch (const std::exception&) {
        }
}

TInternetPersonalDetails& TfCurrentSerialSpirometryInternetPatientMDI::GetPersonalDetails() const
{
    return FNotifier->GetPersonalDetails();
}

TAnonymousPatientDetailsReadOnly* TfCurrentSerialSpirometryInternetPatientMDI::GetAnonymousDetails() const
{
    return FNotifier->GetAnonymousDetails();
}

bool TfCurrentSerialSpirometryInternetPatientMDI::GetPatientLoaded() const
{
    return FNotifier->GetDetailsLoaded();
}

void TfCurrentSerialSpirometryInternetPatientMDI::PatientChanged(qint32 patientID)
{
    // The stored id starts at -1, so a first call with -1 counts as a change of details, not as a
    // switch.
    if (patientID == FInternetPatientID) {
        PatientDetailsChanged();
        return;
    }
    FInternetPatientID = patientID;
    PatientSwitched();
}

void TfCurrentSerialSpirometryInternetPatientMDI::PatientDetailsChanged() {}

void TfCurrentSerialSpirometryInternetPatientMDI::PatientSwitched() {}

void TfCurrentSerialSpirometryInternetPatientMDI::setVisible(bool visible)
{
    if (visible)
        DeliverFirstCall();
    TVornMDIChild::setVisible(visible);
}

void TfCurrentSerialSpirometryInternetPatientMDI::NotifierCalled(QWidget*, qint32 patientID)
{
    if (!FBuilt) {
        // Only the latest id is kept: after calls for 7 and then 9, just 9 is delivered.
        FCallOwed = true;
        FOwedPatientID = patientID;
        return;
    }
    PatientChanged(patientID);
}

void TfCurrentSerialSpirometryInternetPatientMDI::DeliverFirstCall()
{
    if (FBuilt)
        return;
    // Set before delivering, so that a notifier call made meanwhile goes straight through and the
    // later of timer and setVisible does nothing.
    FBuilt = true;
    if (FCallOwed) {
        FCallOwed = false;
        PatientChanged(FOwedPatientID);
    }
}
