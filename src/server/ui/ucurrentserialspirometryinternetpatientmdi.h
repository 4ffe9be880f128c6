#pragma once
// The base of the child windows that show one server patient: they follow the patient-change notifier,
// told the current patient when it switches and when its details change, and tell the main window the
// patient they show.

#include "services/ServerClientServices.h"
#include "uVornMDIChild.h"

#include <memory>

class TAnonymousPatientDetailsReadOnly;
class TInternetPersonalDetails;
class TPatientChangeNotifier;

class TfCurrentSerialSpirometryInternetPatientMDI : public TVornMDIChild,
                                                    public ICurrentSerialSpirometryInternetPatientMDI
{
    Q_OBJECT
public:
    // Registers with the program's notifier at once. The notifier calls back straight away with its
    // current patient; that first call reaches PatientChanged once the window is built, when it is first
    // shown or, should it not be shown, on the next turn of the event loop.
    explicit TfCurrentSerialSpirometryInternetPatientMDI(TVornMDIFrame* frame = nullptr);
    ~TfCurrentSerialSpirometryInternetPatientMDI() override;

    // The server patient the window last showed, -1 before any.
    qint32 GetInternetPatientID() const override { return FInternetPatientID; }

    // The current server patient's details and whether they could be loaded, from the notifier.
    TInternetPersonalDetails& GetPersonalDetails() const;
    TAnonymousPatientDetailsReadOnly* GetAnonymousDetails() const;
    bool GetPatientLoaded() const;
    TPatientChangeNotifier* GetPatientNotifier() const { return FNotifier.get(); }

protected:
    // The notifier's patient: the same one as last time runs PatientDetailsChanged, another is stored
    // and runs PatientSwitched.
    virtual void PatientChanged(qint32 patientID);
    // Both empty in the base.
    virtual void PatientDetailsChanged();
    virtual void PatientSwitched();

    void setVisible(bool visible) override;

private:
    void NotifierCalled(QWidget* window, qint32 patientID);
    void DeliverFirstCall();

    std::shared_ptr<TPatientChangeNotifier> FNotifier;
    qint32 FInternetPatientID = -1;
    bool FRegistered = false;
    // Calls that came while the window was being built wait for DeliverFirstCall.
    bool FBuilt = false;
    bool FCallOwed = false;
    qint32 FOwedPatientID = -1;
};
