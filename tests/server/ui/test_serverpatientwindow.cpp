/*
 * Sends patient changes through a notifier and compares the calls that stub windows log. A window
 * registers as it is made, gets its first call only once it is built, and takes itself off when
 * closed or deleted. The order of the steps matters, since the first window's expected list holds
 * its calls from the start.
 */
#include "notifiedpatient.h"
#include "stubpatientwindow.h"

#include "AnonymousPatientDetails.h"
#include "PatientChangeNotifier.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

namespace
{
using TPatient = TNotifiedPatient;

class ServerPatientWindow : public TPatientNotifierTest
{
};

TEST_F(ServerPatientWindow, FollowsTheNotifierAndUnregistersOnClose)
{
    const TPatient smith(318, QStringLiteral("Smith")), jones(400, QStringLiteral("Jones"));
    auto* first = new TStubPatientWindow;
    EXPECT_EQ(Notifier->GetClientCount(), 1);
    first->show();
    // The call made at registration reaches the built window: no patient yet, so nothing switched.
    EXPECT_EQ(first->Calls, QStringList{QStringLiteral("details -1 ")});
    EXPECT_EQ(first->GetInternetPatientID(), -1);

    Set(smith);
    // The same id with another name is a change of details, not of patient, so the window logs
    // "details 318 Smyth" and no second switch.
    TPatient renamed(318, QStringLiteral("Smyth"));
    Notifier->DetailsChanged(pdcBoth, &renamed.Personal, renamed.Anonymous.GetReadOnly());
    Set(jones);
    EXPECT_EQ(first->Calls,
              (QStringList{QStringLiteral("details -1 "), QStringLiteral("switched 318"),
                           QStringLiteral("details 318 Smyth"), QStringLiteral("switched 400")}));
    EXPECT_EQ(first->GetInternetPatientID(), 400);
    EXPECT_EQ(static_cast<ICurrentSerialSpirometryInternetPatientMDI*>(first)->GetInternetPatientID(), 400);
    EXPECT_TRUE(first->GetPatientLoaded());
    EXPECT_EQ(first->GetAnonymousDetails()->GetDatabasePatientID(), 400);

    // A window made while a patient is current switches to it once built, in its own override.
    auto* second = new TStubPatientWindow;
    EXPECT_EQ(second->Calls, QStringList());
    QApplication::processEvents();
    EXPECT_EQ(second->Calls, QStringList{QStringLiteral("switched 400")});
    EXPECT_EQ(Notifier->GetClientCount(), 2);

    // Closing deletes the window later, from the event loop, so the guarded pointer is waited on
    // before the count is read.
    QPointer<TStubPatientWindow> closing = first;
    first->close();
    QTRY_VERIFY(closing.isNull());
    EXPECT_EQ(Notifier->GetClientCount(), 1);
    Set(smith);
    EXPECT_EQ(second->Calls.last(), QStringLiteral("switched 318"));
    delete second;
    EXPECT_EQ(Notifier->GetClientCount(), 0);
}
} // namespace
