// The new-record wizards over a real EPR of each backend: the list of received requests, what choosing
// one fills and warns, the warnings step passed over, saving with the must-tick warnings, and a loaded
// record saved into the EPR keeping what it has.

#include "eprmodulefixture.h"

#include "Demographic.h"
#include "FileController.h"
#include "MRUSettings.h"
#include "MainForm.h"
#include "VornListBox.h"
#include "VornPageControl.h"
#include "WizardStep.h"
#include "answering.h"
#include "fixturerecords.h"
#include "modalwindows.h"
#include "sxrendertools.h"
#include "ufSaveAsNewEPRRecord.h"
#include "uspirometryrecord.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <functional>

namespace
{
// Returns the item texts in row order, so one comparison covers content, order and count. Tick
// states are not part of the result; tests that need them go to the items.
QStringList Lines(const QListWidget& list)
{
    QStringList lines;
    for (int i = 0; i < list.count(); ++i)
        lines << list.item(i)->text();
    return lines;
}

// Midnight in UTC, for the date columns of the inserted rows. At(2024, 3, 4) is what the list
// later shows as 04/03/2024.
QDateTime At(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(0, 0), Qt::UTC);
}

// Holds the interface mode of the shared options for one scope. The destructor puts the old mode
// back even when an assertion leaves the scope early, so one case cannot change the mode of the
// next.
class TModeScope
{
public:
    explicit TModeScope(TUserInterfaceMode mode) : FKept(SerixOptions().GetUIMode())
    {
        // FKept was read in the initialiser list, before this line overwrites the mode; setting it
        // first would keep the new mode as the old one.
        SerixOptions().SetUIMode(mode);
    }
    ~TModeScope() { SerixOptions().SetUIMode(FKept); }

private:
    TUserInterfaceMode FKept;
};

// A request with nothing to warn about: every value found, no lists, no workplace or exposure.
void Quiet(TNewRecordData& data)
{
    // The request's name and the demographic name are made equal, since a difference between the
    // two is itself a must-tick warning.
    data.FirstName = data.DemographicFirstName = "Ann";
    data.Surname = data.DemographicSurname = "Lee";
    data.PatientID = "P1";
    data.StartDate = EncodeDate(2024, 3, 4);
    data.DateOfBirth = EncodeDate(1970, 5, 6);
    // Height, like the two dates above, must not be zero: zero counts as missing and brings a
    // "Please enter" warning.
    data.Height = 1.7f;
    data.Race = raceCaucasian;
    data.Sex = sexFemale;
    data.MeterType = mtMiniWrightLinear;
    // These texts are quoted inside the warnings. They are emptied because the same data object is
    // reused from case to case: a code left from an earlier case would add a HISS line to the text
    // expected by "race unknown".
    data.ExposureName.clear();
    data.CompanyName.clear();
    data.EthnicGroupCode.clear();
    data.RaceName.clear();
    data.MeterName.clear();
    data.SexCode.clear();
    // The cases append to these lists, so what one case added has to go before the next one, or
    // its "added as for the previous record" warnings would show up again.
    data.Jobs().clear();
    data.Agents().Clear();
    data.Treatments().Clear();
    data.DevSets().Clear();
    data.GoldStandards().Clear();
}

// Puts a wizard over a real database. A test inserts requests and patients, opens the EPR, then
// drives the dialog through Run. Requests may also be inserted after Open, as each dialog reads
// its list anew.
class NewEPRRecordTest : public EPRModuleTest
{
protected:
    QTemporaryDir files;
    QString root;
    // The id of the meter's lookup row, valid after SetUp. A request that carries it in its meter
    // column has a meter the wizard can match.
    int meter = 0;
    // Collects the texts of the message boxes. Tests clear it just before the click they check, so
    // that earlier messages do not count.
    TAnsweringBoxes boxes;

    void SetUp() override
    {
        // The base class comes first, because the database used below is its work.
        EPRModuleTest::SetUp();
        // The wizards read the run's one module.
        module = TdmEPR::GetShared();
        // Both connections lead to the same test database, so tblMain and tblPatient lie side by
        // side and one db object fills both.
        module->SetEPRConnectionString(db->GetConnectionString());
        module->SetDemographicConnectionString(db->GetConnectionString());
        root = files.filePath("root") + "/";
        QDir().mkpath(root);
        // The root ends in a slash, so tests build the expected paths by plain joining: root +
        // "P1/kP1.sxf".
        db->Exec("UPDATE tblConfiguration SET varvalue = ? WHERE varname = 'RootPath'", {root});
        meter = db->AddLookup("tblMeters", "Mini-Wright Linear");
        db->AddLookup("tblRace", "Caucasian");
    }

    void TearDown() override
    {
        // The module is shared by the whole run and outlives the test, so its two connections are
        // closed here, before the base class takes down its own part.
        module->CloseEPRDatabase();
        module->CloseDemographicDatabase();
        EPRModuleTest::TearDown();
    }

    // Inserts a row into tblMain and returns its recordid. Without extra values the row is one the
    // wizard lists: received, not deleted and not plotted. The map is taken by value, so filling
    // in the defaults leaves the caller's map alone.
    int Request(const QString& pid, const QString& first, const QString& surname, QVariantMap more = {})
    {
        more["pid"] = pid;
        more["firstname"] = first;
        more["surname"] = surname;
        // The defaults test for the key, not for the value. A caller can therefore store a null on
        // purpose: {"plotted", QVariant()} stays null and does not become 0.
        if (!more.contains("received"))
            more["received"] = 1;
        if (!more.contains("deleted"))
            more["deleted"] = 0;
        if (!more.contains("plotted"))
            more["plotted"] = 0;
        if (!more.contains("startdate"))
            more["startdate"] = At(2024, 3, 4);
        // Folder and key are set last and replace anything passed in: PID "P1" gives "P1\" and
        // "kP1". A test that needs another file name has to update the row afterwards.
        more["relativepath"] = pid + "\\";
        more["filename"] = "k" + pid;
        return db->Insert("tblMain", more, "recordid");
    }

    // Inserts the patient as the hospital system (HISS in the warnings) knows them. Date of birth
    // and ethnic code are fixed, and there is no height, which is why a chosen request still asks
    // for one.
    void Patient(const QString& pid, const QString& first, const QString& surname, const QString& sex)
    {
        db->Insert("tblPatient",
                   {{"patient_id", pid},
                    {"dob", At(1970, 5, 6)},
                    {"forename1", first},
                    {"surname", surname},
                    {"ethnic_group_code", "A"},
                    {"sex_code", sex}},
                   "patient_id");
    }

    // T is the dialog expected to open and S the class that opens it. Both are named by the
    // caller, which lets a lambda taking TfNewEPRRecord* also serve the save-as dialog.
    template <class T, class S>
    bool Run(TSpirometryRecordContainer& record, const std::function<void(T*)>& act, TEPRRequest& request)
    {
        // The action is registered first, because EditRecord comes back only when the dialog has
        // closed. The action therefore has to end with a click that closes it, Cancel or OK.
        WhenOpen<T>(act);
        S dialogs;
        return dialogs.EditRecord(record, request);
    }

    // Rows count from 0 in the order shown, which is by surname. Making the row current is what
    // fills the header pages and builds the warnings.
    static void Choose(TfNewEPRRecord* dialog, int row)
    {
        dialog->lvPatients->setCurrentItem(dialog->lvPatients->topLevelItem(row));
    }

    // Does by hand what the idle loop does in the running program. Without it a test would read,
    // or click, buttons still in the state of the previous step.
    static void Idle(TfNewEPRRecord* dialog) { dialog->wsNew->DoIdle(); }

    // Next up to the last step, the buttons brought up to date as the idle loop does.
    static void ToLastStep(TfNewEPRRecord* dialog)
    {
        // The steps run from 0 to 6, so six clicks are enough, or five when the warnings step is
        // passed over. The bound of 7 ends the loop if Next refuses to move, and the assertion
        // below then reports it.
        for (int i = 0; i < 7 && dialog->wsNew->GetActiveStep() < 6; ++i) {
            Idle(dialog);
            QTest::mouseClick(dialog->btnNext, Qt::LeftButton);
        }
        // One more pass after the last click, so that the OK button is up to date for the caller.
        Idle(dialog);
        // A failed ASSERT leaves only this helper; the calling test carries on, with the failure
        // recorded.
        ASSERT_EQ(dialog->wsNew->GetActiveStep(), 6);
    }
};

// Three rows each break one condition of the list, so the first dialog has to be empty; the second
// shows two good rows in their order.
TEST_P(NewEPRRecordTest, OnlyReceivedRequestsNotYetPlottedAreListedByName)
{
    Request("P3", "Cy", "Plotted", {{"plotted", 1}});
    Request("P4", "Di", "Deleted", {{"deleted", 1}});
    Request("P5", "Ed", "Waiting", {{"received", 0}});
    Open();
    TSpirometryRecordContainer record;
    TEPRRequest request;
    const bool done = Run<TfNewEPRRecord, TNewEPRRecordDialogs>(
        record,
        [](TfNewEPRRecord* dialog) {
            EXPECT_EQ(dialog->windowTitle(), "New EPR Record");
            EXPECT_EQ(dialog->lvPatients->topLevelItemCount(), 0);
            EXPECT_EQ(dialog->pcData->currentWidget(), dialog->tsChoosePatient);
            Idle(dialog);
            // With no patient chosen Next is disabled, and a click on a disabled button does
            // nothing: the wizard stays on step 0.
            EXPECT_FALSE(dialog->btnNext->isEnabled());
            EXPECT_FALSE(dialog->OKBtn->isEnabled());
            QTest::mouseClick(dialog->btnNext, Qt::LeftButton);
            EXPECT_EQ(dialog->wsNew->GetActiveStep(), 0);
            QTest::mouseClick(dialog->CancelBtn, Qt::LeftButton);
        },
        request);
    EXPECT_FALSE(done);

    // Inserted in the opposite order to the one expected. Abel coming before Zed shows sorting by
    // surname, since record id, PID and first name would all put Zed first.
    const int zed = Request("P1", "Ann", "Zed");
    // A null in plotted counts as not plotted, so this row is listed as well.
    const int abel = Request("P2", "Bo", "Abel", {{"plotted", QVariant()}, {"requestdate", At(2024, 2, 1)}});
    Run<TfNewEPRRecord, TNewEPRRecordDialogs>(
        record,
        [&](TfNewEPRRecord* dialog) {
            ASSERT_EQ(dialog->lvPatients->topLevelItemCount(), 2);
            QTreeWidgetItem* first = dialog->lvPatients->topLevelItem(0);
            // Column 0 of each row carries the recordid as user data; it ties the line on screen
            // to its row in tblMain.
            EXPECT_EQ(first->data(0, Qt::UserRole).toInt(), abel);
            EXPECT_EQ(dialog->lvPatients->topLevelItem(1)->data(0, Qt::UserRole).toInt(), zed);
            QStringList texts;
            for (int c = 0; c < 5; ++c)
                texts << first->text(c);
            // Dates read day, month, year: 4 March 2024 is 04/03/2024 and the request date, 1
            // February, is 01/02/2024.
            EXPECT_EQ(texts, QStringList({"P2", "Bo Abel", "04/03/2024", "01/02/2024", ""}));
            QTest::mouseClick(dialog->CancelBtn, Qt::LeftButton);
        },
        request);
}

TEST_P(NewEPRRecordTest, AChosenRequestFillsTheHeaderAndAQuietOneSkipsTheWarnings)
{
    // The names differ from those of the patient below only in case and outer blanks.
    const int id = Request("P1", " ann ", "LEE ");
    Patient("P1", "Ann", "Lee", "F");
    Open();
    TSpirometryRecordContainer record;
    TEPRRequest request;
    Run<TfNewEPRRecord, TNewEPRRecordDialogs>(
        record,
        [&](TfNewEPRRecord* dialog) {
            Choose(dialog, 0);
            EXPECT_EQ(dialog->GetRequestRecordID(), id);
            // Names that differ only in case and blanks need no tick.
            EXPECT_EQ(Lines(*dialog->clbBigDealWarnings), QStringList());
            // The field keeps the request's own spelling, trailing blank included; only the
            // comparison ignores it.
            EXPECT_EQ(dialog->edtFamilyName->text(), "LEE ");
            EXPECT_EQ(dialog->PatientID->text(), "P1");
            // Sex and date of birth were not in the request and come from the patient row ("F", 6
            // May 1970), while the start date is the request's.
            EXPECT_EQ(dialog->cbSex->currentText(), "Female");
            EXPECT_EQ(dialog->dtpDOB->date(), QDate(1970, 5, 6));
            EXPECT_EQ(dialog->dtpStartDate->date(), QDate(2024, 3, 4));
            EXPECT_TRUE(Lines(*dialog->clbWarnings).contains("Please enter patient's height"));

            // With warnings the step shows them.
            Idle(dialog);
            QTest::mouseClick(dialog->btnNext, Qt::LeftButton);
            Idle(dialog);
            EXPECT_EQ(dialog->pcData->currentWidget(), dialog->tsWarnings);
            // The picture is for a person to look at; nothing compares it.
            dialog->grab().save(ArtifactPath("neweprrecord-warnings.png"));
            QTest::mouseClick(dialog->btnPrevious, Qt::LeftButton);

            // GetNewRecordData gives access to the dialog's own data, but a change to it does not
            // reach the lists until BuildWarnings runs again.
            Quiet(dialog->GetNewRecordData());
            dialog->BuildWarnings();
            // An ASSERT, because a single warning left over would bring back the warnings step and
            // make the step numbers below meaningless.
            ASSERT_EQ(dialog->clbWarnings->count() + dialog->clbBigDealWarnings->count(), 0);
            Idle(dialog);
            QTest::mouseClick(dialog->btnNext, Qt::LeftButton);
            Idle(dialog);
            // One click leads from step 0 to step 2: step 1, the warnings, is passed over when
            // both lists are empty. Previous passes over it in the same way.
            EXPECT_EQ(dialog->wsNew->GetActiveStep(), 2);
            EXPECT_EQ(dialog->pcData->currentWidget(), dialog->tsPatient);
            QTest::mouseClick(dialog->btnPrevious, Qt::LeftButton);
            EXPECT_EQ(dialog->wsNew->GetActiveStep(), 0);
            QTest::mouseClick(dialog->CancelBtn, Qt::LeftButton);
        },
        request);
}

// "Leigh" in the request against "Lee" in HISS gives exactly one must-tick warning, which then
// holds up the save until its box is ticked.
TEST_P(NewEPRRecordTest, SavingWaitsForEveryMustTickWarning)
{
    const int id = Request("P1", "Ann", "Leigh");
    Patient("P1", "Ann", "Lee", "M");
    Open();
    TSpirometryRecordContainer record;
    TEPRRequest request;
    const bool done = Run<TfNewEPRRecord, TNewEPRRecordDialogs>(
        record,
        [&](TfNewEPRRecord* dialog) {
            Choose(dialog, 0);
            ASSERT_EQ(
                Lines(*dialog->clbBigDealWarnings),
                QStringList({"Patient Name and PID do not match with HISS \r - HISS: Lee, Ann\r - Database: "
                             "Leigh, Ann"}));
            Idle(dialog);
            QTest::mouseClick(dialog->btnNext, Qt::LeftButton);
            dialog->grab().save(ArtifactPath("neweprrecord-musttick.png"));
            ToLastStep(dialog);
            Idle(dialog);
            // OK is enabled although the box is not ticked yet. The ticks are checked on the
            // click, which answers with a message and leaves the dialog open.
            ASSERT_TRUE(dialog->OKBtn->isEnabled());
            EXPECT_EQ(dialog->OKBtn->text(), "&Finished");
            boxes.texts.clear();
            QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
            EXPECT_EQ(boxes.texts,
                      QStringList{
                          "Please check the warnings and tick the boxes to indicate that you have done so."});
            EXPECT_TRUE(dialog->isVisible());
            // With the only must-tick box ticked, the same click now saves and closes the dialog.
            dialog->clbBigDealWarnings->item(0)->setCheckState(Qt::Checked);
            QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
        },
        request);
    ASSERT_TRUE(done);
    const TDemographicReadOnly& header = *record.GetRecordReadOnly()->GetDemographic();
    EXPECT_TRUE(header.GetInEPRDatabase());
    EXPECT_EQ(header.GetEPRRecordID(), id);
    // The request's surname wins over the one in HISS, while the sex, which the request lacks,
    // comes from the patient's "M".
    EXPECT_EQ(header.GetFamilyName(), "Leigh");
    EXPECT_EQ(header.GetSex(), sexMale);
    EXPECT_EQ(request.RecordID, id);
    // Root, the stored folder "P1\" with its separator turned round, the key "kP1" and the ending
    // .sxf.
    EXPECT_EQ(request.FilePath, root + "P1/kP1.sxf");
    EXPECT_EQ(request.StartDate, EncodeDate(2024, 3, 4));
}

TEST_P(NewEPRRecordTest, AFileOfTheRequestOutsideTheRootIsRefused)
{
    const int id = Request("P1", "Ann", "Lee");
    // The name is changed after the insert because Request sets its own.
    db->Exec("UPDATE tblMain SET filename = ? WHERE recordid = ?", {"../../escape", id});
    // The patient agrees with the request, so no must-tick warning gets in the way and the message
    // about the file name is the only one.
    Patient("P1", "Ann", "Lee", "F");
    Open();
    TSpirometryRecordContainer record;
    TEPRRequest request;
    const bool done = Run<TfNewEPRRecord, TNewEPRRecordDialogs>(
        record,
        [&](TfNewEPRRecord* dialog) {
            Choose(dialog, 0);
            ToLastStep(dialog);
            boxes.texts.clear();
            // The save is refused with a message, not an exception, and the dialog stays open, so
            // Cancel is still there to close it.
            dialog->actnSaveExecute();
            EXPECT_EQ(boxes.texts.size(), 1);
            EXPECT_TRUE(boxes.texts.value(0).contains("not a plain file name"));
            QTest::mouseClick(dialog->CancelBtn, Qt::LeftButton);
        },
        request);
    EXPECT_FALSE(done);
    EXPECT_FALSE(record.GetRecordReadOnly()->GetDemographic()->GetInEPRDatabase());
}

// The warnings of a new record over values of the request, the texts as the user reads them.
TEST_P(NewEPRRecordTest, TheWarningsOfANewRecord)
{
    // This request only makes the dialog usable; the values under test are written into its data
    // case by case.
    Request("P1", "Ann", "Lee");
    Open();
    // Ten letters over the length shown: the warning is expected to hold the first 50 and "...",
    // while the short "serial pef" appears whole.
    const QString longName = QString(60, u'g');
    // Each case is a change to quiet data and the two lists it should give, compared with their
    // order: mustTick holds what needs a tick before saving, check what is only shown.
    struct TCase {
        const char* name;
        TUserInterfaceMode mode;
        std::function<void(TNewRecordData&)> change;
        QStringList mustTick, check;
    } cases[] = {
        {"quiet", uimBasic, [](TNewRecordData&) {}, {}, {}},
        {"race",
         uimBasic,
         [](TNewRecordData& d) {
             // Zero stands for a race that found no match. The code and the name then each add a
             // line of their own to the warning.
             d.Race = TRace(0);
             d.EthnicGroupCode = "ZZ";
             d.RaceName = "Martian";
         },
         {},
         {"Please check the patient's race - could not find a match\r HISS: ZZ\r Database: Martian"}},
        {"race unknown",
         uimBasic,
         [](TNewRecordData& d) {
             // The name "UNKNOWN" tells the user nothing, so no Database line follows, and without
             // a code there is no HISS line either.
             d.Race = TRace(0);
             d.RaceName = "UNKNOWN";
         },
         {},
         {"Please check the patient's race - could not find a match"}},
        {"meter and sex",
         uimBasic,
         [](TNewRecordData& d) {
             d.MeterType = TMeterType(0);
             d.MeterName = "Wright";
             d.Sex = sexUnknown;
             d.SexCode = "X";
         },
         {},
         {"Please check the meter - could not find a match with \"Wright\"",
          "Please check the patient's gender - could not find a match with \"X\""}},
        {"missing",
         uimBasic,
         [](TNewRecordData& d) {
             // A zero date or height counts as not entered.
             d.StartDate = 0;
             d.DateOfBirth = 0;
             d.Height = 0;
         },
         {},
         {"Please enter start date of the record", "Please enter patient's date of birth",
          "Please enter patient's height"}},
        {"previous",
         uimBasic,
         [](TNewRecordData& d) {
             d.Treatments().Add("Inhaled steroid");
             d.Jobs().append({"Baker", true});
             d.Agents().Add(std::make_unique<TSerixAgentContainer>());
             d.CompanyName = "Acme";
             d.ExposureName = "High";
         },
         {},
         {"Treatments added as for the previous record. Please check.",
          "Jobs added as for the previous record. Please check.",
          "Agents added as for the previous record. Please check.",
          "Workplace entered as for the previous record (\"Acme\"). Please check.",
          "Please check Exposure Level (\"High\")"}},
        {"research basic",
         uimBasic,
         [&](TNewRecordData& d) {
             // The same kind of entries as in the "research" case below, but in basic mode, where
             // they bring no warning at all.
             d.GoldStandards().Add(longName);
             d.DevSets().Add("Set A");
         },
         {},
         {}},
        {"research",
         uimResearch,
         [&](TNewRecordData& d) {
             d.GoldStandards().Add(longName);
             d.GoldStandards().Add("serial pef");
             d.DevSets().Add("Set A");
         },
         {"Previous gold standard records, this record will probably be a gold standard as well. Please "
          "check.\r - " +
              QString(50, u'g') + "...\r - serial pef",
          "Previous development sets which may or may not be appropriate for this record. Please check."},
         {}},
    };
    TSpirometryRecordContainer record;
    TEPRRequest request;
    Run<TfNewEPRRecord, TNewEPRRecordDialogs>(
        record,
        [&](TfNewEPRRecord* dialog) {
            for (const TCase& c : cases) {
                SCOPED_TRACE(c.name);
                // Has to live until BuildWarnings has run, as the mode decides whether gold
                // standards and sets are mentioned.
                TModeScope mode(c.mode);
                // One dialog serves all cases, so each starts by wiping what the one before it
                // set.
                Quiet(dialog->GetNewRecordData());
                c.change(dialog->GetNewRecordData());
                dialog->BuildWarnings();
                // EXPECT, not ASSERT: a failing case must not keep the others, or the Cancel that
                // closes the dialog, from running.
                EXPECT_EQ(Lines(*dialog->clbBigDealWarnings), c.mustTick);
                EXPECT_EQ(Lines(*dialog->clbWarnings), c.check);
            }
            QTest::mouseClick(dialog->CancelBtn, Qt::LeftButton);
        },
        request);
}

// The same database and helpers for the second wizard, which starts from a record that already has
// values of its own.
class SaveAsNewEPRRecordTest : public NewEPRRecordTest
{
protected:
    // The day worker with everything the request could give.
    static std::unique_ptr<TSpirometryRecordContainer> Loaded()
    {
        auto record = std::make_unique<TSpirometryRecordContainer>();
        MakeDayWorkerRecord(*record->GetRecord());
        TDemographic* h = record->GetRecord()->GetDemographic();
        h->SetPatientID("P1");
        // This and the sex differ from what the tests' patient row holds (1970, "F"), so a test
        // can tell whether the record kept its own value.
        h->SetDOB(EncodeDate(1960, 1, 2));
        h->SetSex(sexMale);
        h->SetRace(raceAsian);
        h->SetHeight(1.8f);
        h->SetWorkplace("Mill");
        h->SetExposure("None");
        return record;
    }
};

TEST_P(SaveAsNewEPRRecordTest, ALoadedRecordKeepsWhatItHasAndIsWarnedWhereItDisagrees)
{
    // Start date and meter agree with the loaded record, so the list of plain warnings stays
    // empty. Sex "F" and ethnic code "A" disagree with it and give the two must-tick warnings.
    const int id = Request("P1", "Test", "Dayworker", {{"startdate", At(2007, 1, 1)}, {"meter", meter}});
    Patient("P1", "Test", "Dayworker", "F");
    Open();
    auto record = Loaded();
    TEPRRequest request;
    const bool done = Run<TfSaveAsNewEPRRecord, TSaveAsNewEPRRecordDialogs>(
        *record,
        [&](TfNewEPRRecord* dialog) {
            EXPECT_EQ(dialog->windowTitle(), "Save into EPR");
            EXPECT_EQ(dialog->OKBtn->text(), "Save To EPR");
            Choose(dialog, 0);
            // The record's own 1960 stays, although the patient row says 1970.
            EXPECT_EQ(dialog->dtpDOB->date(), QDate(1960, 1, 2));
            EXPECT_EQ(dialog->cbSex->currentText(), "Male");
            EXPECT_EQ(dialog->cbRace->currentText(), RaceToString(raceAsian));
            EXPECT_EQ(dialog->cbMeterType->currentText(), MeterTypeToString(mtMiniWrightLinear));
            EXPECT_EQ(dialog->edtWorkplace->text(), "Mill");
            EXPECT_EQ(Lines(*dialog->clbBigDealWarnings),
                      QStringList({"Patient gender does not match with HISS, please check",
                                   "Patient race does not match with HISS, please check\r This Patient: " +
                                       RaceToString(raceAsian) + "\r HISS: A"}));
            EXPECT_EQ(Lines(*dialog->clbWarnings), QStringList());
            // Every must-tick box needs its tick, or OK would answer with the message and leave
            // the dialog open.
            for (int i = 0; i < dialog->clbBigDealWarnings->count(); ++i)
                dialog->clbBigDealWarnings->item(i)->setCheckState(Qt::Checked);
            ToLastStep(dialog);
            QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
        },
        request);
    ASSERT_TRUE(done);
    const TDemographicReadOnly& header = *record->GetRecordReadOnly()->GetDemographic();
    EXPECT_TRUE(header.GetInEPRDatabase());
    EXPECT_EQ(header.GetEPRRecordID(), id);
    EXPECT_EQ(header.GetDOB(), EncodeDate(1960, 1, 2));
    EXPECT_EQ(header.GetSex(), sexMale);
    EXPECT_EQ(header.GetRace(), raceAsian);
    EXPECT_FLOAT_EQ(header.GetHeight(), 1.8f);

    // Held in the EPR, it is refused before anything shows.
    try {
        // No action is registered for a dialog here: the refusal has to come before one opens.
        TSaveAsNewEPRRecordDialogs().EditRecord(*record, request);
        ADD_FAILURE() << "no refusal";
    } catch (const EEPR& e) {
        EXPECT_EQ(e.Message(), "This peak flow record is already in the EPR");
    }
}

TEST_P(SaveAsNewEPRRecordTest, TheWarningsOfALoadedRecord)
{
    Request("P1", "Test", "Dayworker");
    Open();
    // The two changes act at different times: record before the dialog opens, request on the
    // dialog's data after a row is chosen.
    struct TCase {
        const char* name;
        std::function<void(TDemographic&)> record;
        std::function<void(TNewRecordData&)> request;
        QStringList mustTick, check;
    } cases[] = {
        {"agrees", [](TDemographic&) {}, [](TNewRecordData&) {}, {}, {}},
        {"another patient",
         [](TDemographic& h) { h.SetPatientID("P9"); },
         [](TNewRecordData&) {},
         {"Patient Name and PID for this patient do not match with database \r - This Patient: P9, "
          "Dayworker, "
          "Test\r - Database: P1, Dayworker, Test"},
         {}},
        {"start and meter",
         [](TDemographic& h) { h.SetMeterType(TMeterType(0)); },
         [](TNewRecordData& d) {
             d.StartDate = EncodeDate(2007, 2, 1);
             d.MeterType = TMeterType(0);
             d.MeterName = "Wright";
         },
         {},
         {"The start date does not match. Please check that this is the correct record.",
          "Please check the type of meter - could not find a match with \"Wright\""}},
        {"meter differs",
         [](TDemographic&) {},
         [](TNewRecordData& d) { d.MeterType = mtEasyOne; },
         {"Meter type does not match, please check"},
         {}},
        {"missing in the record",
         [](TDemographic& h) {
             // A date of birth in the future counts as missing, just like the zero height and the
             // empty texts, so the request's value is taken and the user is told.
             h.SetDOB(EncodeDate(3000, 1, 1));
             h.SetHeight(0);
             h.SetWorkplace("");
             h.SetExposure("");
         },
         [](TNewRecordData& d) {
             d.CompanyName = "Acme";
             d.ExposureName = "High";
             d.Treatments().Add("Inhaled steroid");
         },
         {},
         {"DOB entered as for previous record, please check",
          "Height entered as for previous record, please check",
          "Treatments added as for the previous record. Please check.",
          "Workplace entered as for the previous record (\"Acme\"). Please check.",
          "Please check Exposure Level (\"High\")"}},
        {"sets and golds in any mode",
         [](TDemographic&) {},
         [](TNewRecordData& d) {
             // No mode is set in this test: for a loaded record these two warnings do not wait for
             // research mode.
             d.DevSets().Add("Set A");
             d.GoldStandards().Add("serial pef");
         },
         {"Previous gold standard records, this record will probably be a gold standard as well. Please "
          "check.\r - serial pef",
          "Previous development sets added which may or may not be appropriate for this record. Please "
          "check."},
         {}},
    };
    // Each case gets a record and a dialog of its own, since the change to the record has to be
    // there before the dialog opens.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto record = Loaded();
        c.record(*record->GetRecord()->GetDemographic());
        TEPRRequest request;
        Run<TfSaveAsNewEPRRecord, TSaveAsNewEPRRecordDialogs>(
            *record,
            [&](TfNewEPRRecord* dialog) {
                Choose(dialog, 0);
                TNewRecordData& d = dialog->GetNewRecordData();
                Quiet(d);
                // After Quiet the request is made to agree with Loaded, value by value. The case's
                // own change comes last, so the warnings expected are those of that change alone.
                d.FirstName = d.DemographicFirstName = "Test";
                d.Surname = d.DemographicSurname = "Dayworker";
                d.StartDate = EncodeDate(2007, 1, 1);
                d.DateOfBirth = EncodeDate(1960, 1, 2);
                d.Height = 1.8f;
                d.Sex = sexMale;
                d.Race = raceAsian;
                c.request(d);
                dialog->BuildWarnings();
                EXPECT_EQ(Lines(*dialog->clbBigDealWarnings), c.mustTick);
                EXPECT_EQ(Lines(*dialog->clbWarnings), c.check);
                QTest::mouseClick(dialog->CancelBtn, Qt::LeftButton);
            },
            request);
    }
}

// Tests belong to the fixture they name and are not inherited, so the derived fixture needs its
// own line to run on the backends.
SX_EPR_BACKENDS(NewEPRRecordTest);
SX_EPR_BACKENDS(SaveAsNewEPRRecordTest);

// The main window's commands on the EPR of each backend, saved through the EPR module.
class MainWindowEPRRecordTest : public NewEPRRecordTest
{
protected:
    // The slots hold the services for the length of a test: SetUp puts them in place before the
    // program connects, and TearDown takes them away in reverse order.
    std::shared_ptr<TAnsweringConfirm> confirm = std::make_shared<TAnsweringConfirm>();
    std::unique_ptr<TScopedService<IfConfirmNewValue>> confirmSlot;
    std::unique_ptr<TScopedService<IdmEPR>> moduleSlot;
    std::unique_ptr<TScopedService<IfNewEPRRecord>> newSlot;
    std::unique_ptr<TScopedService<IfSaveAsNewEPRRecord>> saveAsSlot;
    TAnsweringYesNoCancelAll questions;
    std::unique_ptr<TFileController> controller;
    std::unique_ptr<TMainForm> form;

    void SetUp() override
    {
        NewEPRRecordTest::SetUp();
        confirmSlot = std::make_unique<TScopedService<IfConfirmNewValue>>(confirm);
        // The main window gets the very module the fixture opened, so its saves land in the test's
        // database.
        moduleSlot = std::make_unique<TScopedService<IdmEPR>>(module);
        newSlot = std::make_unique<TScopedService<IfNewEPRRecord>>(std::make_shared<TNewEPRRecordDialogs>());
        saveAsSlot = std::make_unique<TScopedService<IfSaveAsNewEPRRecord>>(
            std::make_shared<TSaveAsNewEPRRecordDialogs>());
        ProgramOptions().SetEPRConnectionString(db->GetConnectionString());
        ProgramOptions().SetDemographicConnectionString(db->GetConnectionString());
        ProgramOptions().SetUse(true);
        ProgramOptions().ConnectEPR();
        // Without a connection the EPR commands could not be tried, so SetUp stops here.
        ASSERT_TRUE(ProgramOptions().GetEPRConnected());
        controller = std::make_unique<TFileController>();
        // The list of recent files goes into the temporary folder, away from the user's own.
        form = std::make_unique<TMainForm>(std::make_shared<TMRUSettings>(files.filePath("mru.ini")));
        controller->AddListener(form.get());
    }

    void TearDown() override
    {
        // The form goes before the controller it listens to, the reverse of SetUp.
        form.reset();
        controller.reset();
        // The program options outlive the test. They are emptied and ConnectEPR is run again, so
        // the next test does not start with this database.
        ProgramOptions().SetUse(false);
        ProgramOptions().SetEPRConnectionString(QString());
        ProgramOptions().SetDemographicConnectionString(QString());
        ProgramOptions().ConnectEPR();
        saveAsSlot.reset();
        newSlot.reset();
        moduleSlot.reset();
        confirmSlot.reset();
        NewEPRRecordTest::TearDown();
    }

    // A patient the EPR knows, with a plotted record of a job.
    int Patient2(const QString& pid)
    {
        Patient(pid, "Test", "Dayworker", "M");
        db->Exec("INSERT INTO tblPidCheck (pid, forename1, surname) VALUES (?, 'Test', 'Dayworker')", {pid});
        // Already plotted, so the wizard does not list it; it only serves as the patient's
        // previous record, from which the job is taken.
        const int old = Request(pid, "Test", "Dayworker", {{"plotted", 1}, {"startdate", At(2006, 1, 1)}});
        const int baker = db->AddLookup("tblJobsConstrain", "Baker");
        db->Insert("tblJobs", {{"recordid", old}, {"jobid", baker}, {"exposedid", 1}}, "id");
        // The open request, and the id returned: the tests follow this row, not the older one.
        return Request(pid, "Test", "Dayworker", {{"startdate", At(2007, 1, 1)}, {"meter", meter}});
    }

    static void Finish(TfNewEPRRecord* dialog)
    {
        // Row 0 is the right one as long as a single request is open. That holds for the second
        // save too, because the first request is plotted by then.
        Choose(dialog, 0);
        for (int i = 0; i < dialog->clbBigDealWarnings->count(); ++i)
            dialog->clbBigDealWarnings->item(i)->setCheckState(Qt::Checked);
        ToLastStep(dialog);
        QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
    }

    int Rows(const QString& sql, const QVariantList& values) { return db->Count(sql, values); }
};

TEST_P(MainWindowEPRRecordTest, ANewRecordAndALoadedOneGoIntoTheirRequests)
{
    const int first = Patient2("P1");
    Open();
    QAction* add = form->findChild<QAction*>("actnNewEPRRecord");
    // Brings the commands' visible and enabled states up to date, which the test has to do itself
    // before it reads them.
    form->UpdateActions();
    ASSERT_TRUE(add->isVisible() && add->isEnabled());
    WhenOpen<TfNewEPRRecord>([](TfNewEPRRecord* dialog) { Finish(dialog); });
    add->trigger();
    TSpirometryRecordContainer* record = form->GetCurrentRecord();
    ASSERT_NE(record, nullptr);
    // The record has its path in the EPR before anything is saved; the file written later ends in
    // .SXF.
    EXPECT_EQ(record->GetRecordReadOnly()->GetFileName(), root + "P1/kP1.sxf");
    EXPECT_EQ(record->GetRecordReadOnly()->GetDemographic()->GetEPRRecordID(), first);
    // The readings the user enters, then "&Save".
    for (int d = 0; d < 3; ++d)
        record->GetRecord()->GetTimeline()->AddReading(EncodeDate(2007, 1, 1) + d + 0.5, 1, {rtPEF},
                                                       {Single(450)}, {T3SYes});
    // Marks the record as changed, so that the Save command is enabled after the next update.
    record->GetRecord()->SetNeedsSaving(true);
    form->UpdateActions();
    QAction* save = form->findChild<QAction*>("actnSave");
    ASSERT_TRUE(save->isEnabled());
    save->trigger();
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM tblMain WHERE recordid = ? AND plotted = 1", {first}), 1);
    // The request had no job of its own: this row is the "Baker" of the patient's 2006 record,
    // carried over by the wizard and written with the save.
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM tblJobs WHERE recordid = ?", {first}), 1);
    EXPECT_TRUE(QFile::exists(root + "P1/kP1.SXF"));

    // A loaded record saved into the next request.
    const int second = Patient2("P2");
    auto loaded = std::make_unique<TSpirometryRecordContainer>();
    MakeDayWorkerRecord(*loaded->GetRecord());
    loaded->GetRecord()->GetDemographic()->SetPatientID("P2");
    loaded->GetRecord()->SetFileName(files.filePath("old.sxf"));
    // Kept before the move, as the controller owns the record from the next line on and the form
    // still has to be told which one to show.
    TSpirometryRecordContainer* mine = loaded.get();
    controller->AddRecord(std::move(loaded), true);
    controller->ListenToAllRecords();
    controller->Changed();
    form->SetCurrentRecord(mine);
    form->UpdateActions();
    QAction* saveAs = form->findChild<QAction*>("actnSaveAsNewEPRRecord");
    ASSERT_TRUE(saveAs->isEnabled());
    WhenOpen<TfSaveAsNewEPRRecord>([](TfSaveAsNewEPRRecord* dialog) { Finish(dialog); });
    saveAs->trigger();
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM tblMain WHERE recordid = ? AND plotted = 1", {second}), 1);
    EXPECT_TRUE(QFile::exists(root + "P2/kP2.SXF"));
    boxes.texts.clear();
    // The record is now held in the EPR, so the command answers with a message and opens no
    // dialog; that is why no action is registered for one.
    saveAs->trigger();
    EXPECT_EQ(boxes.texts, QStringList{"This peak flow record is already in the EPR"});
}

SX_EPR_BACKENDS(MainWindowEPRRecordTest);
} // namespace
