#pragma once
// The current server patient: its personal details (from an open record or the local patient-details
// file) and anonymous details (from the records server), copied into the patient's other open server
// records when they change, and the windows told the patient id. One instance for the program, shared by
// whoever holds a reference. Main thread only.

#include "FileController.h"
#include "uiknowsobject.h"

#include <QPointer>
#include <QtGlobal>

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <typeinfo>
#include <vector>

class QWidget;
class TAnonymousPatientDetailsContainer;
class TAnonymousPatientDetailsReadOnly;
class TInternetPersonalDetails;

// A client callback: a window's routine taking the window and the patient id. Two callbacks are the
// same when both the object and the routine are equal.
class TPatientChangedEvent
{
public:
    TPatientChangedEvent() = default;
    template <class T>
    TPatientChangedEvent(T* object, void (T::*method)(QWidget* window, qint32 patientID))
        : FObject(object), FMethodType(&typeid(method)),
          FCall([object, method](QWidget* window, qint32 id) { (object->*method)(window, id); })
    {
        static_assert(sizeof(method) <= sizeof(FMethod));
        std::memcpy(FMethod.data(), &method, sizeof(method));
    }

    bool SameAs(const TPatientChangedEvent& other) const
    {
        return FObject == other.FObject && FMethodType == other.FMethodType && FMethod == other.FMethod;
    }
    void operator()(QWidget* window, qint32 patientID) const
    {
        if (FCall)
            FCall(window, patientID);
    }

private:
    const void* FObject = nullptr;
    const std::type_info* FMethodType = nullptr;
    std::array<unsigned char, 2 * sizeof(void*)> FMethod{};
    std::function<void(QWidget*, qint32)> FCall;
};

class TPatientNotificationObject
{
public:
    TPatientNotificationObject(TPatientChangedEvent callback, QWidget* window)
        : FCallback(std::move(callback)), FWindow(window)
    {
    }
    const TPatientChangedEvent& GetCallback() const { return FCallback; }
    QWidget* GetWindow() const { return FWindow; }

private:
    TPatientChangedEvent FCallback;
    QWidget* FWindow;
};

// What changed, for DetailsChanged.
enum : int {
    pdcPersonal = 0,  // the personal details
    pdcAnonymous = 1, // the anonymous details
    pdcFile = 2,      // the patient-details file
    pdcServer = 3,    // the server's copy
    pdcBoth = 4       // both details
};

class TPatientChangeNotifier : public TIKnowsObject, public IFileControllerListener
{
public:
    // The program's notifier, made on first use and then registered with the file controller; every
    // holder keeps one reference, and the last one gone unregisters and frees it.
    static std::shared_ptr<TPatientChangeNotifier> Create(TFileController* fileController);
    // The instance while someone holds it, else null.
    static std::shared_ptr<TPatientChangeNotifier> Instance();

    ~TPatientChangeNotifier() override;

    QString ClassName() const { return QStringLiteral("TPatientChangeNotifier"); }

    void SetPatient(qint32 patientID, const TInternetPersonalDetails* personal = nullptr,
                    const TAnonymousPatientDetailsReadOnly* anonymous = nullptr);
    void LoadPatient(qint32 patientID, const TInternetPersonalDetails* personal = nullptr,
                     const TAnonymousPatientDetailsReadOnly* anonymous = nullptr);
    void DetailsChanged(int kind, const TInternetPersonalDetails* personal,
                        const TAnonymousPatientDetailsReadOnly* anonymous);
    void CopyDetailsToRecords();
    void RegisterClient(const TPatientChangedEvent& callback, QWidget* window);
    // Raises when no client has both the callback and the window.
    void UnregisterClient(const TPatientChangedEvent& callback, QWidget* window);
    void NotifyClients();

    TAnonymousPatientDetailsReadOnly* GetAnonymousDetails() const;
    TInternetPersonalDetails& GetPersonalDetails() const { return *FPersonalDetails; }
    bool GetPatientReadOnly() const;
    qint32 GetCurrentPatientID() const { return FCurrentPatientID; }
    bool GetDetailsLoaded() const { return FDetailsLoaded; }
    bool GetPending() const { return FPending; }
    bool GetPropagationOn() const { return FPropagationOn; }
    int GetClientCount() const { return int(FClients.size()); }

    void RecordsChanged() override {}
    void RecordChanged(TSpirometryRecordContainer* record, TRecordChangeCode code) override;

private:
    TPatientChangeNotifier();
    enum class TFileRead { Found, Missing, Unreadable };
    // Checks the file, reads its patients and copies the patient's entry when found.
    TFileRead ReadPatientFromFile(qint32 patientID, bool reportMissing);
    bool FetchFromServer();

    QPointer<TFileController> FFileController;
    std::vector<std::unique_ptr<TPatientNotificationObject>> FClients;
    std::unique_ptr<TInternetPersonalDetails> FPersonalDetails;
    std::unique_ptr<TAnonymousPatientDetailsContainer> FAnonymousDetails;
    bool FDetailsLoaded = false;
    qint32 FCurrentPatientID = -1;
    qint32 FSourceRecordID = -1;
    bool FPropagationOn = true;
    bool FPending = false;
};
