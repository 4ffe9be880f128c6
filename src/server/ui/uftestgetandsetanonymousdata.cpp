/*
 * Tests the server calls for anonymous details by fetching them for patients of the
 * patient-details file and saving them back. The base class drives the run through LoadItems,
 * FetchItem, ReturnItem and FreeItems. The patient list and a single container of anonymous
 * details are shared between these steps and exist only from LoadItems to FreeItems.
 */
#include "uftestgetandsetanonymousdata.h"

#include "AnonymousPatientDetails.h"
#include "internetpersonaldetails.h"
#include "personaldetailsfile.h"
#include "processmessageinpopup.h"
#include "uusermessagestoreinmemory.h"

#include <QApplication>

Tftestgetandsetanonymousdata::Tftestgetandsetanonymousdata()
{
    setWindowTitle(QStringLiteral("Test Open And Save Anonymous Details"));
}

// Defined here because the header only forward-declares the container type, and deleting it
// through unique_ptr needs the full type.
Tftestgetandsetanonymousdata::~Tftestgetandsetanonymousdata() = default;

int Tftestgetandsetanonymousdata::LoadItems()
{
    TProcessMessageInPopup processor;
    FPatients = LoadPersonalDetailsPatients(processor);
    // Gives the later steps a container to dereference even before the first fetch.
    FAnonymous = std::make_unique<TAnonymousPatientDetailsContainer>();
    // A list that could not be loaded counts as no items.
    return FPatients ? FPatients->GetCount() : 0;
}

// After this the item methods may not run until LoadItems has been called again, since they use
// both pointers unchecked.
void Tftestgetandsetanonymousdata::FreeItems()
{
    FAnonymous.reset();
    FPatients.reset();
}

QString Tftestgetandsetanonymousdata::FailureBranchTitle() const
{
    return QStringLiteral("Records that could not be tested");
}

// Labels the result lines of both fetching and saving, so the two can be matched by patient: id 42
// with description "Smith" gives "42 Smith".
QString Tftestgetandsetanonymousdata::ItemLine(int item) const
{
    const TInternetPersonalDetails* details = FPatients->GetItem(item);
    return QString::number(details->GetInternetPatientID()) + QLatin1Char(' ') + details->GetDescription();
}

bool Tftestgetandsetanonymousdata::FetchItem(int item)
{
    try {
        TInternetPersonalDetails* details = FPatients->GetItem(item);
        // A new container for each fetch keeps values of the previous patient from mixing with
        // this one's, even when the call fails part-way.
        FAnonymous = std::make_unique<TAnonymousPatientDetailsContainer>();
        auto store =
            std::make_shared<TProcessUserMessagesStoreInMemory>(QStringLiteral("Results of loading"));
        const TSerixServerCallOutcome outcome = RunSerixServerCall(
            store,
            [&](ISerixServerCalls& calls) {
                return calls.CallOpenPatientAnonymousDetailsAndCreatePersonalDetails(*FAnonymous, *details);
            },
            QApplication::activeWindow());
        ReportResult(outcome.Succeeded, ItemLine(item), *store);
        return outcome.Succeeded;
    } catch (const std::exception& e) {
        ReportException(ItemLine(item),
                        QStringLiteral("Unexpected error when getting these anonymous patient details: ") +
                            QString::fromUtf8(e.what()));
        return false;
    }
}

// Sends the shared container as it stands, under the details of the given item; nothing here
// changes or empties it.
bool Tftestgetandsetanonymousdata::ReturnItem(int item)
{
    // An exception becomes a failure line and a false result, as in FetchItem, so it does not
    // escape into the run.
    try {
        TInternetPersonalDetails* details = FPatients->GetItem(item);
        auto store = std::make_shared<TProcessUserMessagesStoreInMemory>(QStringLiteral("Results of saving"));
        const TSerixServerCallOutcome outcome = RunSerixServerCall(
            store,
            [&](ISerixServerCalls& calls) {
                return calls.CallSavePatientAnonymousDetails(*FAnonymous, *details);
            },
            this);
        ReportResult(outcome.Succeeded, ItemLine(item), *store);
        return outcome.Succeeded;
    } catch (const std::exception& e) {
        ReportException(ItemLine(item),
                        QStringLiteral("Unexpected error when saving these anonymous patient details: ") +
                            QString::fromUtf8(e.what()));
        return false;
    }
}

// The form is created without a parent and nothing here deletes it, so its lifetime is up to the
// caller.
QWidget* TTestGetAndSetAnonymousData::Create()
{
    return new Tftestgetandsetanonymousdata;
}
