// Choosing a server patient, saving a record under another one and the audit-scheme editor, against a
// real records server with patients made on it first.
#include "fixturerecords.h"
#include "loggedonwindows.h"
#include "modalwindows.h"
#include "stubpatientwindow.h"

#include "AnonymousPatientDetails.h"
#include "Demographic.h"
#include "FileController.h"
#include "PatientChangeNotifier.h"
#include "VornListBox.h"
#include "internetpersonaldetails.h"
#include "personaldetailsfile.h"
#include "uanonymouspatientdetails.h"
#include "uchooseinternetpatient.h"
#include "ufrJobs.h"
#include "usaveasdifferentinternetpatient.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTcpServer>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace
{
// Sends the click to the viewport, because that is the widget on which an item view takes its
// mouse events and whose coordinates visualItemRect uses. The row must exist, as topLevelItem
// gives null past the end.
void ClickRow(QTreeWidget* list, int row)
{
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->topLevelItem(row)).center());
}

QStringList Surnames(QTreeWidget* list)
{
    QStringList names;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        names << list->topLevelItem(i)->text(2);
    return names;
}

// Works on the two places where a patient is kept: NewPatient makes it on the server, FilePatient
// and MakeReadOnly read and change the local entry, and ServerDetails asks the server again. Tests
// can thus check what was stored and not just what a dialog shows.
class ServerPatients : public TLoggedOnWindows
{
protected:
    // A patient made on the server, with its entry in the patient-details file; its server id.
    qint32 NewPatient(const QString& familyName, const QString& firstName, const QString& patientID,
                      T4S atopy = T4SNotSure)
    {
        TAnonymousPatientDetailsContainer anonymous;
        anonymous.GetEditable()->SetAtopy(atopy);
        anonymous.GetEditable()->SetSmoking(stExSmoker);
        TInternetPersonalDetails personal;
        personal.SetFamilyName(familyName);
        personal.SetFirstName(firstName);
        personal.SetPatientID(patientID);
        auto store = std::make_shared<TProcessUserMessagesStoreInMemory>(QStringLiteral("new patient"));
        // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns
        // a value. The lambda holds both containers by reference and the call puts the new id into
        // personal, so the id may be read only afterwards.
        EXPECT_TRUE(RunSerixServerCall(
                        store,
                        [&](ISerixServerCalls& calls) {
                            return calls.CallSavePatientAnonymousDetails(anonymous, personal);
                        },
                        nullptr)
                        .Succeeded);
        return personal.GetInternetPatientID();
    }
    // The patient's entry of the patient-details file.
    std::unique_ptr<TInternetPersonalDetails> FilePatient(qint32 patientID)
    {
        TProcessUserMessagesStoreInMemory store(QStringLiteral("read"));
        const std::unique_ptr<TInternetPersonalDetailsList> patients = LoadPersonalDetailsPatients(store);
        // A list that could not be loaded and a patient who is not in it both end as -1, and so as
        // a null result.
        const int index = patients ? patients->IndexOfInternetPatientID(patientID) : -1;
        if (index < 0)
            return nullptr;
        auto details = std::make_unique<TInternetPersonalDetails>();
        // The list goes at the return, so the caller gets an object of its own with the values of
        // the entry.
        details->Assign(*patients->GetItem(index));
        return details;
    }
    // Reads the entry, sets its flag and writes it back under the same id, with no call to the
    // server. A failed ASSERT here leaves just this helper, and the test that called it runs on.
    void MakeReadOnly(qint32 patientID)
    {
        std::unique_ptr<TInternetPersonalDetails> details = FilePatient(patientID);
        ASSERT_TRUE(details);
        details->SetReadOnlyPatient(true);
        TProcessUserMessagesStoreInMemory store(QStringLiteral("write"));
        ASSERT_TRUE(
            SavePersonalDetailsEntry(*details, PersonalDetailsFileName(), store, QString(), QString()));
    }
    // The server's anonymous details of the patient.
    std::unique_ptr<TAnonymousPatientDetailsContainer> ServerDetails(qint32 patientID)
    {
        // The result is never null: with no entry in the file the test is marked as failed and the
        // empty container is returned, so callers can dereference it directly.
        auto anonymous = std::make_unique<TAnonymousPatientDetailsContainer>();
        std::unique_ptr<TInternetPersonalDetails> personal = FilePatient(patientID);
        EXPECT_TRUE(personal);
        if (!personal)
            return anonymous;
        auto store = std::make_shared<TProcessUserMessagesStoreInMemory>(QStringLiteral("read back"));
        EXPECT_TRUE(RunSerixServerCall(
                        store,
                        [&](ISerixServerCalls& calls) {
                            return calls.CallOpenPatientAnonymousDetailsAndCreatePersonalDetails(*anonymous,
                                                                                                 *personal);
                        },
                        nullptr)
                        .Succeeded);
        return anonymous;
    }

    TFileController FController;
};

TEST_F(ServerPatients, ChoosingAPatientStartsFromThePresetOneOrTheFirstRow)
{
    const qint32 adams = NewPatient(QStringLiteral("Adams"), QStringLiteral("Anne"), QStringLiteral("A1"));
    const qint32 brown = NewPatient(QStringLiteral("Brown"), QStringLiteral("Bob"), QStringLiteral("B2"));
    Ifchooseinternetpatient* chooser = GetService<Ifchooseinternetpatient>();
    ASSERT_NE(chooser, nullptr);

    // A preset patient not in the list: none chosen and the first row selected; keys typed anywhere
    // search the list; a double-click on a row chooses it.
    WhenNextOpen<Tfchooseinternetpatient>([&](Tfchooseinternetpatient* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Choose Patient");
        EXPECT_EQ(dialog->size(), QSize(433, 422));
        EXPECT_EQ(dialog->pcPatients->tabText(0), "Patients");
        EXPECT_EQ(dialog->GetChosenID(), -1);
        QTreeWidget* list = dialog->frPatients->List();
        EXPECT_EQ(Surnames(list), (QStringList{"Adams", "Brown"}));
        EXPECT_EQ(list->currentItem(), list->topLevelItem(0));
        EXPECT_TRUE(dialog->actnOk->isEnabled());
        // The focus goes to a button first, so the typed keys reach the list only if the dialog
        // passes them on. "bro" matches Brown in row 1.
        dialog->bcancel->setFocus();
        QTest::keyClicks(dialog->bcancel, QStringLiteral("bro"));
        EXPECT_EQ(list->currentItem(), list->topLevelItem(1));
        list->clearSelection();
        EXPECT_FALSE(dialog->actnOk->isEnabled());
        // The selection was just cleared, so the row is clicked once before the double-click that
        // closes the dialog with mrOK.
        ClickRow(list, 1);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {},
                           list->visualItemRect(list->topLevelItem(1)).center());
    });
    // The id goes in as the preset and comes out as the choice. 99999 belongs to neither patient,
    // so it acts as an unknown preset and is replaced by Brown's id.
    qint32 id = 99999;
    EXPECT_EQ(chooser->Execute(nullptr, id), mrOK);
    EXPECT_EQ(id, brown);

    // A preset patient in the list is selected; Escape cancels; hiding cleared the list.
    Tfchooseinternetpatient* seen = nullptr;
    WhenNextOpen<Tfchooseinternetpatient>([&](Tfchooseinternetpatient* dialog) {
        // Kept for the check after Execute, which relies on the form being hidden and not deleted
        // when it closes.
        seen = dialog;
        QTreeWidget* list = dialog->frPatients->List();
        EXPECT_EQ(list->currentItem(), list->topLevelItem(0));
        // Row 0 is selected in both openings, so the chosen id tells them apart: -1 when the
        // preset was missing from the list, Adams's id when it was found.
        EXPECT_EQ(dialog->GetChosenID(), adams);
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    id = adams;
    EXPECT_EQ(chooser->Execute(nullptr, id), mrCancel);
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->frPatients->List()->topLevelItemCount(), 0);

    // Without the patient-details file there is nothing to show.
    QFile::remove(PersonalDetailsFileName());
    EXPECT_EQ(chooser->Execute(nullptr, id), mrCancel);
    EXPECT_EQ(FPopups->captions, QStringList{"Cannot find the patient details file"});
}

TEST_F(ServerPatients, SavingUnderAnotherPatientNeedsADifferentPatientAndTheTick)
{
    const qint32 adams = NewPatient(QStringLiteral("Adams"), QStringLiteral("Anne"), QStringLiteral("A1"));
    const qint32 brown = NewPatient(QStringLiteral("Brown"), QStringLiteral("Bob"), QStringLiteral("B2"));
    const qint32 clark = NewPatient(QStringLiteral("Clark"), QStringLiteral("Carl"), QStringLiteral("C3"));
    MakeReadOnly(clark);
    TSpirometryRecordContainer container;
    MakeDayWorkerRecord(*container.GetRecord());
    TDemographic* header = container.GetRecord()->GetDemographic();
    // The header makes the record one that is already saved to Adams, who is row 0. That gives the
    // dialog a row to refuse, and the old name makes the later change to Brown visible.
    header->SetInInternetDatabase(true);
    header->SetInternetPatientID(adams);
    header->SetFamilyName(QStringLiteral("Adams"));

    WhenNextOpen<TfSaveAsDifferentInternetPatient>([&](TfSaveAsDifferentInternetPatient* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Save to different patient");
        QTreeWidget* list = dialog->frPatients->List();
        EXPECT_EQ(Surnames(list), (QStringList{"Adams", "Brown"})); // never the read-only one
        ClickRow(list, 0);
        // On the row of the record's own patient the notice takes the place of the tick box and
        // its label, so nothing is left there to enable OK.
        EXPECT_TRUE(dialog->lsamepatient->isVisible());
        EXPECT_EQ(dialog->lsamepatient->text(), "The record is already saved to this patient.");
        EXPECT_FALSE(dialog->cbconfirm->isVisible());
        EXPECT_FALSE(dialog->lconfirm->isVisible());
        EXPECT_FALSE(dialog->bok->isEnabled());
        ClickRow(list, 1);
        EXPECT_FALSE(dialog->lsamepatient->isVisible());
        ASSERT_TRUE(dialog->cbconfirm->isVisible());
        EXPECT_FALSE(dialog->cbconfirm->isChecked());
        EXPECT_EQ(dialog->lconfirm->text(),
                  "Please confirm that you want to save this record. The patient details will change to \"" +
                      FilePatient(brown)->GetDescription() + "\"");
        EXPECT_FALSE(dialog->bok->isEnabled());
        // The first click ticks the box and the second clears it again, so the tick found after
        // the click on the label can only come from the label.
        dialog->cbconfirm->click();
        EXPECT_TRUE(dialog->bok->isEnabled());
        dialog->cbconfirm->click();
        QTest::mouseClick(dialog->lconfirm, Qt::LeftButton);
        EXPECT_TRUE(dialog->cbconfirm->isChecked());
        // Another row asks again.
        ClickRow(list, 0);
        // Brown had been confirmed before, but a tick holds only while its row stays selected, so
        // returning to him needs a new one.
        ClickRow(list, 1);
        EXPECT_FALSE(dialog->cbconfirm->isChecked());
        EXPECT_FALSE(dialog->bok->isEnabled());
        dialog->cbconfirm->click();
        dialog->bok->click();
    });
    IfSaveAsDifferentInternetPatient* save = GetService<IfSaveAsDifferentInternetPatient>();
    ASSERT_NE(save, nullptr);
    // Execute takes the id of the record's present patient and, on OK, rewrites the header in the
    // container. The checks below read that same container: id, both names and patient ID must
    // come from Brown together, since a half-changed header would mix two patients.
    EXPECT_EQ(save->Execute(nullptr, *container.GetSaveable(), adams), mrOK);
    const TDemographicReadOnly* written = container.GetRecordReadOnly()->GetDemographic();
    EXPECT_EQ(written->GetInternetPatientID(), brown);
    EXPECT_EQ(written->GetFamilyName(), "Brown");
    EXPECT_EQ(written->GetFirstName(), "Bob");
    EXPECT_EQ(written->GetPatientID(), "B2");
    EXPECT_FALSE(container.GetRecordReadOnly()->GetIsReadOnly());

    QFile::remove(PersonalDetailsFileName());
    EXPECT_EQ(save->Execute(nullptr, *container.GetSaveable(), brown), mrCancel);
}

TEST_F(ServerPatients, TheEditorStoresWhatItShowsAndATypedRegion)
{
    const qint32 various =
        NewPatient(QStringLiteral("Vance"), QStringLiteral("Vera"), QStringLiteral("V9"), T4SVarious);
    // Makes sure the server really holds T4SVarious before the editor opens. Otherwise the later
    // T4SNotSure could be the value it had from the start.
    ASSERT_EQ(ServerDetails(various)->GetReadOnly()->GetAtopy(), T4SVarious);
    Ifanonymouspatientdetails* editor = GetService<Ifanonymouspatientdetails>();
    ASSERT_NE(editor, nullptr);

    WhenNextOpen<Tfanonymouspatientdetails>([&](Tfanonymouspatientdetails* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Serix Audit Scheme");
        EXPECT_EQ(dialog->GetHelpUrl(), HelpPageLink(4486));
        EXPECT_EQ(dialog->pcData->currentWidget(), dialog->tsPatient);
        EXPECT_EQ(dialog->edtFamilyName->text(), "Vance");
        // T4SVarious has no entry in the box, so it shows as index -1 with empty text. Saving in
        // this state stores T4SNotSure, so the value changes although nobody touched the box.
        EXPECT_EQ(dialog->cbatopy->currentIndex(), -1);
        EXPECT_EQ(dialog->cbatopy->currentText(), "");
        EXPECT_EQ(dialog->cbsmokinghistory->currentText(), "Ex-Smoker");
        EXPECT_EQ(dialog->cbsmokinghistory->count(), 4); // no "Various"
        EXPECT_EQ(dialog->cbSex->count(), 3);
        EXPECT_EQ(dialog->cboccupationalhistory->currentText(), "Not sure");
        EXPECT_TRUE(dialog->actnSave->isEnabled());
        // An emptied smoking box stores 0 as well; a region of one's own is kept as typed.
        dialog->cbsmokinghistory->setCurrentIndex(-1);
        dialog->cbfev1fvc->setCurrentIndex(2);
        dialog->cbregion->setEditText(QStringLiteral("Wales (Our Own Scheme)"));
        dialog->bok->click();
    });
    EXPECT_EQ(editor->Execute(nullptr, various), mrOK);
    EXPECT_EQ(FClient->Hints, QStringList{"Details Saved"});
    const std::unique_ptr<TAnonymousPatientDetailsContainer> stored = ServerDetails(various);
    EXPECT_EQ(stored->GetReadOnly()->GetAtopy(), T4SNotSure);
    EXPECT_EQ(stored->GetReadOnly()->GetSmoking(), stUnknown);
    EXPECT_EQ(stored->GetReadOnly()->GetFEV1FVC(), vsByVisit2);
    EXPECT_EQ(stored->GetReadOnly()->GetNotificationRegion(), "Wales (Our Own Scheme)");

    WhenNextOpen<Tfanonymouspatientdetails>([&](Tfanonymouspatientdetails* dialog) {
        EXPECT_EQ(dialog->cbregion->currentText(), "Wales (Our Own Scheme)");
        EXPECT_EQ(dialog->cbfev1fvc->currentText(), "By Visit 2");
        EXPECT_TRUE(FPopups->texts.isEmpty()) << FPopups->texts.join('|').toStdString();
        // A save that fails keeps the editor open.
        QTcpServer closed;
        // Port 0 lets the system pick a free port. Its number has to be read before close, which
        // resets it; afterwards nothing listens there, and the connection is refused at once
        // instead of timing out.
        closed.listen(QHostAddress::LocalHost, 0);
        // The channel keeps this dead address for the rest of the test, so helpers that call the
        // server cannot be used from here on.
        FClient->Channel.SetTargetUrl(QStringLiteral("http://127.0.0.1:%1/BIN").arg(closed.serverPort()));
        closed.close();
        dialog->bok->click();
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(FPopups->captions.size(), 1);
        dialog->bcancel->click();
    });
    EXPECT_EQ(editor->Execute(nullptr, various), mrCancel);
    EXPECT_EQ(FClient->Hints, QStringList{"Details Saved"});
}

TEST_F(ServerPatients, AReadOnlyPatientIsOnlyShownAndAMissingOneNotAtAll)
{
    const qint32 clark = NewPatient(QStringLiteral("Clark"), QStringLiteral("Carl"), QStringLiteral("C3"));
    MakeReadOnly(clark);
    Ifanonymouspatientdetails* editor = GetService<Ifanonymouspatientdetails>();
    WhenNextOpen<Tfanonymouspatientdetails>([&](Tfanonymouspatientdetails* dialog) {
        EXPECT_EQ(dialog->edtFamilyName->text(), "Clark");
        EXPECT_TRUE(dialog->GetReadOnly());
        EXPECT_FALSE(dialog->actnSave->isEnabled());
        EXPECT_FALSE(dialog->bok->isEnabled());
        // Triggers the action directly instead of through its button, to show that this does not
        // save and close a read-only patient either.
        dialog->actnSave->trigger();
        EXPECT_TRUE(dialog->isVisible());
        dialog->bcancel->click();
    });
    EXPECT_EQ(editor->Execute(nullptr, clark), mrCancel);

    // A server patient the patient-details file does not hold.
    bool shown = false;
    // Watches for a dialog that should not open. The timer runs inside a modal dialog's event loop
    // too, so an editor opened by mistake is noted and rejected after about 10 ms, and the test
    // fails instead of hanging.
    QTimer look;
    look.setInterval(10);
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<Tfanonymouspatientdetails*>(QApplication::activeModalWidget())) {
            shown = true;
            dialog->reject();
        }
    });
    look.start();
    EXPECT_EQ(editor->Execute(nullptr, clark + 1000), mrCancel);
    look.stop();
    EXPECT_FALSE(shown);
    EXPECT_EQ(FPopups->captions, QStringList{"Could not load details"});
    EXPECT_EQ(FPopups->texts, QStringList{"Could not find this patient in the patient details file."});
}

TEST_F(ServerPatients, ANewPatientGetsTheServersIdAndBecomesCurrentInEveryWindow)
{
    const qint32 adams = NewPatient(QStringLiteral("Adams"), QStringLiteral("Anne"), QStringLiteral("A1"));
    auto* first = new TStubPatientWindow;
    auto* second = new TStubPatientWindow;
    first->show();
    second->show();
    TPatientChangeNotifier* notifier = FController.GetPatientNotifier();
    ASSERT_EQ(notifier->GetClientCount(), 2);

    // Opened from the chooser, which offers "New Patient".
    WhenNextOpen<Tfchoosepatientanonymousdetails>([&](Tfchoosepatientanonymousdetails* chooser) {
        EXPECT_EQ(chooser->bok->text(), "View Details");
        EXPECT_EQ(chooser->bcancel->text(), "Done");
        EXPECT_EQ(chooser->GetChosenID(), adams);
        // The second handler has to be queued inside the first, before New Patient is clicked,
        // because the editor opens on top of the running chooser.
        WhenNextOpen<Tfanonymouspatientdetails>([&](Tfanonymouspatientdetails* dialog) {
            EXPECT_EQ(dialog->edtFamilyName->text(), "");
            EXPECT_EQ(dialog->dtpDOB->date(), QDate(3000, 1, 1));
            EXPECT_EQ(dialog->dtpfirstexposure->date(), QDate(3000, 1, 1));
            EXPECT_EQ(dialog->cbSex->currentIndex(), -1);
            EXPECT_EQ(dialog->cbatopy->currentText(), "Unknown");
            EXPECT_TRUE(dialog->btnAddExistingAgents->isHidden());
            EXPECT_EQ(dialog->frJobs->clbJobs->count(), 0);
            dialog->edtFamilyName->setText(QStringLiteral("Newman"));
            dialog->edtFirstName->setText(QStringLiteral("Nora"));
            dialog->PatientID->setText(QStringLiteral("N4"));
            dialog->bok->click();
        });
        // The click returns only once the editor has closed, so the list can be checked straight
        // away and must already hold the new patient.
        chooser->bnewpatient->click();
        EXPECT_EQ(Surnames(chooser->frPatients->List()), (QStringList{"Adams", "Newman"}));
        chooser->bcancel->click();
    });
    EXPECT_EQ(GetService<Ifchoosepatientanonymousdetails>()->Execute(nullptr, adams), mrCancel);

    // Execute does not hand the new id to the test, so it is taken from the notifier. An id above
    // Adams's shows that the save assigned a new one, as it is neither -1 nor his.
    const qint32 newman = notifier->GetCurrentPatientID();
    EXPECT_GT(newman, adams);
    const std::unique_ptr<TInternetPersonalDetails> entry = FilePatient(newman);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->GetFamilyName(), "Newman");
    for (TStubPatientWindow* window : {first, second}) {
        EXPECT_EQ(window->GetInternetPatientID(), newman);
        EXPECT_EQ(window->Calls.last(), QStringLiteral("switched %1").arg(newman));
    }
    // Deleted by hand while the controller still exists, because a window takes itself off the
    // notifier as it goes.
    delete first;
    delete second;
    EXPECT_EQ(notifier->GetClientCount(), 0);
}
} // namespace
