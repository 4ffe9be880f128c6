// "Patient Demographics" over a small record, filled by its controls' names as the user fills it: what
// reaches the record on OK and what never does, the date-of-birth and meter rules, the lists and their
// refusals, the work exposures and the EPR pickers.

#include "Demographic.h"
#include "IntegerEdit.h"
#include "SXCom.h"
#include "SerixConstants.h"
#include "ServiceRegistry.h"
#include "VornListBox.h"
#include "answering.h"
#include "interpretation.h"
#include "modalwindows.h"
#include "sxdataset.h"
#include "uAddWorkExposure.h"
#include "uHeaderDataEntry.h"
#include "ufEPRSelectValue.h"
#include "ufeditagent.h"
#include "ufrAgents.h"
#include "ufrJobs.h"
#include "viewstesting.h"
#include "workexposures.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cmath>

namespace
{

using TAct = std::function<void(TfHeaderDataEntry*)>;

// EditHeaderData returns only when the dialog has closed, so the act is handed to WhenOpen first
// and must itself end by closing the dialog through OK or Cancel. The result is the dialog's modal
// result, which the tests compare with mrOK or mrCancel.
int Edit(TSpirometryRecordContainer& record, const TAct& act)
{
    WhenOpen<TfHeaderDataEntry>(act);
    return TfHeaderDataEntry::EditHeaderData(record, QStringLiteral("Dr Who"));
}

// Clicking the real button, instead of calling its handler, keeps the enabled state in play: a
// disabled button ignores the click and the dialog would stay open.
void PressOk(TfHeaderDataEntry* dialog)
{
    QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
}

// Counts notifications whatever their change code, so a count of zero means the record announced
// no change of any kind. It keeps a reference to the record and removes itself in the destructor,
// so it must be declared after the record and go before it.
class TCountingListener : public ISpirometryRecordListener
{
public:
    explicit TCountingListener(TSpirometryRecordContainer& record) : FRecord(record)
    {
        record.GetRecordReadOnly()->AddListener(this);
        // Set back to zero after registering, so a notification sent in answer to AddListener
        // itself would not be counted.
        count = 0;
    }
    ~TCountingListener() override { FRecord.GetRecordReadOnly()->RemoveListener(this); }
    void RecordNotification(TSpirometryRecordContainer*, TRecordChangeCode) override { ++count; }
    int count = 0;

private:
    TSpirometryRecordContainer& FRecord;
};

// The mode lives in the shared options and would carry over into later tests. Restoring it in the
// destructor also covers a test that leaves early through a failed ASSERT.
class TUserInterfaceModeScope
{
public:
    // The old mode is read in the initialiser, before the body overwrites it; the other way round
    // the scope would restore the new mode.
    explicit TUserInterfaceModeScope(TUserInterfaceMode mode) : FKept(SerixOptions().GetUIMode())
    {
        SerixOptions().SetUIMode(mode);
    }
    ~TUserInterfaceModeScope() { SerixOptions().SetUIMode(FKept); }

private:
    TUserInterfaceMode FKept;
};

// Texts in row order, without the check states, so tests of ticks have to look at the items
// themselves.
QStringList Lines(const QListWidget& list)
{
    QStringList lines;
    for (int i = 0; i < list.count(); ++i)
        lines << list.item(i)->text();
    return lines;
}

// The reference points into the record and is valid only while that record lives. Going through
// the read-only side keeps the checks from changing what they check.
const TDemographicReadOnly& Header(const TSpirometryRecordContainer& record)
{
    return *record.GetRecordReadOnly()->GetDemographic();
}

// The height of 1.756 is the trap here. The box shows 1.76, so a dialog that wrote its texts back
// without comparing would alter the record although the user touched nothing. Both interface modes
// are run, as they show different tabs.
TEST(HeaderDataEntry, OkWithoutChangesCopiesNothingBackAndCancelNeverDoes)
{
    for (TUserInterfaceMode mode : {uimBasic, uimResearch}) {
        SCOPED_TRACE(int(mode));
        TUserInterfaceModeScope scope(mode);
        auto record = DayWorker();
        record->GetRecord()->GetDemographic()->SetHeight(1.756f);
        // Cleared after SetHeight and before the listener is attached, so the preparation counts
        // neither as something to save nor as a notification.
        record->GetRecord()->SetNeedsSaving(false);
        TCountingListener listener(*record);
        const int result = Edit(*record, [mode](TfHeaderDataEntry* dialog) {
            EXPECT_EQ(dialog->windowTitle(), "Patient Demographics");
            EXPECT_EQ(dialog->edtFirstName->text(), "Test");
            EXPECT_EQ(dialog->pcMain->currentWidget(), dialog->tsPatient);
            // The further use tab is there in research mode and hidden in basic mode.
            EXPECT_EQ(dialog->pcMain->isTabVisible(dialog->pcMain->indexOf(dialog->tsFurtherUse)),
                      mode == uimResearch);
            // Two decimals are shown, so 1.756 is rounded to 1.76 on screen while the record keeps
            // the third decimal.
            EXPECT_EQ(dialog->neHeight->text(), "1.76");
            EXPECT_EQ(dialog->nePredicted->text(), "500");
            PressOk(dialog);
        });
        EXPECT_EQ(result, mrOK);
        EXPECT_FALSE(record->GetRecordReadOnly()->GetNeedsSaving());
        EXPECT_EQ(listener.count, 0);
        // Still 1.756 and not the 1.76 of the box: the untouched text was not read back as a new
        // height.
        EXPECT_FLOAT_EQ(Header(*record).GetHeight(), 1.756f);

        // The second edit uses the same record and listener, so the count must still be zero after
        // a changed name has been cancelled.
        const int cancelled = Edit(*record, [](TfHeaderDataEntry* dialog) {
            dialog->edtFirstName->setText(QStringLiteral("Changed"));
            QTest::mouseClick(dialog->CancelBtn, Qt::LeftButton);
        });
        EXPECT_EQ(cancelled, mrCancel);
        EXPECT_EQ(Header(*record).GetFirstName(), "Test");
        EXPECT_EQ(listener.count, 0);
    }
}

// One field of several kinds is changed in a single edit: plain text, a limited text, a height and
// two lists. The loop repeats it for the three sexes, to show that each choice comes back as the
// same text.
TEST(HeaderDataEntry, EditedFieldsReachTheRecordOnOkWithEachSexAsChosen)
{
    for (const char* sex : {"Unknown", "Male", "Female"}) {
        SCOPED_TRACE(sex);
        auto record = DayWorker();
        // The flag is cleared before the edit, so finding it set afterwards can only come from the
        // dialog's OK.
        record->GetRecord()->SetNeedsSaving(false);
        const int result = Edit(*record, [sex](TfHeaderDataEntry* dialog) {
            dialog->edtFirstName->setText(QStringLiteral("Ann"));
            // Sixteen characters go in, an X and fifteen digits. The record ends up with the X and
            // the first thirteen digits, so the surplus is cut from the end.
            dialog->PatientID->setText(QStringLiteral("X123456789012345"));
            dialog->cbSex->setCurrentText(QLatin1String(sex));
            dialog->neHeight->setText(QStringLiteral("1.62"));
            dialog->edtWorkplace->setText(QStringLiteral("Mill"));
            dialog->cbExposures->setCurrentText(QStringLiteral("Increased"));
            PressOk(dialog);
        });
        EXPECT_EQ(result, mrOK);
        const TDemographicReadOnly& header = Header(*record);
        EXPECT_EQ(header.GetFirstName(), "Ann");
        EXPECT_EQ(header.GetPatientID(), "X1234567890123"); // 14 characters at most
        EXPECT_EQ(header.GetSexText(), QLatin1String(sex));
        EXPECT_FLOAT_EQ(header.GetHeight(), 1.62f);
        EXPECT_EQ(header.GetWorkplace(), "Mill");
        EXPECT_EQ(header.GetExposure(), "Increased");
        EXPECT_TRUE(record->GetRecordReadOnly()->GetNeedsSaving());
    }
}

// The age is the number of days from birth to the first reading divided by 365.25, with the
// fraction dropped. A record without readings counts to today instead. A future date is refused,
// and then both the date and the age in the record stay as they were.
TEST(HeaderDataEntry, ADateOfBirthNotInTheFutureSetsTheAgeFromTheFirstReading)
{
    const TDateTime today = Date();
    struct TCase {
        bool empty;
        // The first two dates sit on either side of a birthday: 14610 / 365.25 is exactly 40,
        // while one day fewer, 14609 / 365.25, is about 39.997 and is cut to 39. Rounding instead
        // of truncating would give 40 for both.
        QDate picked;
        bool stored;
        int age; // -1: the record's own age stays
    } cases[] = {
        {false, QDate(1967, 1, 1), true, 40}, // 14610 days before 1 January 2007
        {false, QDate(1967, 1, 2), true, 39},
        {false, QDate(2100, 1, 1), false, -1}, // in the future
        {true, QDate(2000, 6, 1), true,
         int(std::trunc((today - EncodeDate(2000, 6, 1)) / 365.25))}, // no readings: to today
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.picked.toString().toStdString());
        // A new container has no readings, which is what makes the last case count to today. The
        // others use the day worker, whose first reading fixes the age whenever the test runs.
        auto record = c.empty ? std::make_unique<TSpirometryRecordContainer>() : DayWorker();
        // Differs from the 40 and 39 expected above, so a calculated age cannot be mistaken for
        // the one already stored. The future date must leave this 33 alone.
        record->GetRecord()->GetDemographic()->SetAge(33);
        const int result = Edit(*record, [&c](TfHeaderDataEntry* dialog) {
            EXPECT_TRUE(dialog->neAge->isEnabled()); // no date of birth yet
            dialog->dtpDOB->setDate(c.picked);
            // Runs the date rule on the picked date, so that the age box is up to date before the
            // checks below read it.
            dialog->dtpDOBChange();
            // An accepted date of birth locks the age box, since the age then follows from the
            // date. After a refused date the age can still be typed.
            EXPECT_EQ(dialog->neAge->isEnabled(), !c.stored);
            if (c.stored)
                EXPECT_EQ(dialog->neAge->text(), QString::number(c.age));
            PressOk(dialog);
        });
        EXPECT_EQ(result, mrOK);
        const TDemographicReadOnly& header = Header(*record);
        if (c.stored) {
            EXPECT_EQ(header.GetDOB(), EncodeDate(c.picked.year(), c.picked.month(), c.picked.day()));
            EXPECT_EQ(header.GetAge(), c.age);
        } else {
            // The refused date is not stored even though OK was pressed: the record still has no
            // date of birth and keeps its 33.
            EXPECT_EQ(header.GetDOB(), NoDate);
            EXPECT_EQ(header.GetAge(), 33);
        }
    }
}

// The first three cases press OK with the state as shown and must not mark the record for saving.
// The last two choose another state, which must reach the record and mark it.
TEST(HeaderDataEntry, HalfScaleShowsGreyWhenNotSureAndGoesBackAsShown)
{
    struct TCase {
        T3S stored;
        Qt::CheckState shown;
        Qt::CheckState chosen;
        T3S result;
    } cases[] = {
        {T3SYes, Qt::Checked, Qt::Checked, T3SYes},
        {T3SNo, Qt::Unchecked, Qt::Unchecked, T3SNo},
        {T3SNotSure, Qt::PartiallyChecked, Qt::PartiallyChecked, T3SNotSure},
        {T3SNotSure, Qt::PartiallyChecked, Qt::Checked, T3SYes},
        {T3SYes, Qt::Checked, Qt::Unchecked, T3SNo},
    };
    for (const TCase& c : cases) {
        // The tens are the stored value and the units the chosen check state, so a failure message
        // identifies the case by one number.
        SCOPED_TRACE(int(c.stored) * 10 + int(c.chosen));
        auto record = DayWorker();
        record->GetRecord()->GetDemographic()->SetHalfScale(c.stored);
        record->GetRecord()->SetNeedsSaving(false);
        Edit(*record, [&c](TfHeaderDataEntry* dialog) {
            EXPECT_EQ(dialog->cbHalfScale->checkState(), c.shown);
            // The grey state is on offer only if the record holds it. Starting from yes or no, the
            // box has two states, so a user's clicks cannot turn a known answer into "not sure".
            EXPECT_EQ(dialog->cbHalfScale->isTristate(), c.stored == T3SNotSure);
            dialog->cbHalfScale->setCheckState(c.chosen);
            PressOk(dialog);
        });
        EXPECT_EQ(Header(*record).GetHalfScale(), c.result);
        // Not sure left grey keeps the flag clear; not sure turned into a tick sets it.
        EXPECT_EQ(record->GetRecordReadOnly()->GetNeedsSaving(), c.stored != c.result);
    }
}

// One set of boxes serves all the reading types, so switching the type has to put away the numbers
// on screen before it loads those of the next type. The test goes from PEF to FEV1 and back, then
// presses OK while PEF is shown.
TEST(HeaderDataEntry, EachReadingTypeKeepsTheValuesTypedForIt)
{
    TUserInterfaceModeScope scope(uimResearch);
    auto record = DayWorker();
    Edit(*record, [](TfHeaderDataEntry* dialog) {
        EXPECT_EQ(dialog->GetShownReadingType(), rtPEF);
        // The box changes its mode with the type: whole numbers for PEF, decimals for FEV1. An
        // FEV1 of 3.25 could not be entered in integer mode.
        EXPECT_EQ(dialog->nePredicted->GetMode(), neetInteger);
        dialog->nePredicted->setText(QStringLiteral("520"));
        // The reading type itself is used as the index, so the order of the list has to follow the
        // order of the enumeration.
        dialog->cbReadingTypes->setCurrentIndex(rtFEV1);
        // Setting the index from code does not emit Qt's activated signal, which is kept for a
        // user's choice, so the handler is called here directly. It must follow the new index,
        // because it reads the type from the list.
        dialog->cbReadingTypesSelect();
        EXPECT_EQ(dialog->GetShownReadingType(), rtFEV1);
        EXPECT_EQ(dialog->nePredicted->GetMode(), neetFloat);
        EXPECT_EQ(dialog->nePredicted->text(), "0.00");
        dialog->nePredicted->setText(QStringLiteral("3.25"));
        dialog->neLowerRange->setText(QStringLiteral("2.10"));
        dialog->neUpperRange->setText(QStringLiteral("3.90"));
        dialog->cbReadingTypes->setCurrentIndex(rtPEF);
        dialog->cbReadingTypesSelect();
        // 520 is the number typed before the switch and not the record's 500, so it was kept
        // without OK having been pressed.
        EXPECT_EQ(dialog->nePredicted->text(), "520");
        PressOk(dialog);
    });
    const TDemographicReadOnly& header = Header(*record);
    EXPECT_EQ(header.GetPredicted(rtPEF), 520);
    // At the time of OK the boxes show PEF numbers again. The FEV1 values can reach the record
    // only if they were put away when the type was switched.
    EXPECT_FLOAT_EQ(header.GetPredicted(rtFEV1), 3.25f);
    EXPECT_FLOAT_EQ(header.GetLowerRange(rtFEV1), 2.1f);
    EXPECT_FLOAT_EQ(header.GetUpperRange(rtFEV1), 3.9f);
}

// The interval boxes stay empty until ShowConfidenceInterval is called, so opening the dialog does
// not by itself show a result.
TEST(HeaderDataEntry, TheConfidenceIntervalIsShownOnlyWhenAskedFor)
{
    auto record = DayWorker();
    Edit(*record, [](TfHeaderDataEntry* dialog) {
        EXPECT_EQ(dialog->neLower95->text(), "");
        dialog->ShowConfidenceInterval();
        const double lower = dialog->neLower95->text().toDouble();
        const double upper = dialog->neUpper95->text().toDouble();
        // The readings lie between 400 and 520.
        EXPECT_GT(lower, 300);
        // 460 lies midway between 400 and 520. Requiring the lower limit below it and the upper
        // one above it fixes their order and loosely their size, without tying the test to an
        // exact statistical result.
        EXPECT_LT(lower, 460);
        EXPECT_GT(upper, 460);
        EXPECT_LT(upper, 620);
        QTest::mouseClick(dialog->CancelBtn, Qt::LeftButton);
    });
    EXPECT_EQ(Header(*record).GetInterpretation()->GetReadingType(), rtPEF);
}

// A meter from the list already has its name, so the free name is open only for the two "Other"
// entries. The test walks from a listed meter to an other one, to a listed one and back to an
// other one.
TEST(HeaderDataEntry, TheMeterNameIsOnlyForTheOtherMeters)
{
    auto record = DayWorker();
    Edit(*record, [](TfHeaderDataEntry* dialog) {
        EXPECT_EQ(dialog->cbMeterType->currentText(), "Mini-Wright Linear");
        EXPECT_FALSE(dialog->edtMeterName->isEnabled());
        dialog->cbMeterType->setCurrentText(QStringLiteral("Other Linear"));
        // Follows the changed text by hand, as the enabled state and the content of the name box
        // are settled in this handler.
        dialog->cbMeterTypeClick();
        EXPECT_TRUE(dialog->edtMeterName->isEnabled());
        dialog->edtMeterName->setText(QStringLiteral("Home made"));
        dialog->cbMeterType->setCurrentText(QStringLiteral("EasyOne"));
        dialog->cbMeterTypeClick();
        EXPECT_FALSE(dialog->edtMeterName->isEnabled());
        // Changing to a listed meter empties the name as well as locking it; otherwise "Home made"
        // could be stored beside an EasyOne.
        EXPECT_EQ(dialog->edtMeterName->text(), "");
        dialog->cbMeterType->setCurrentText(QStringLiteral("Other Non Linear"));
        dialog->cbMeterTypeClick();
        // Typed a second time because the step through EasyOne has cleared it.
        dialog->edtMeterName->setText(QStringLiteral("Home made"));
        PressOk(dialog);
    });
    EXPECT_EQ(Header(*record).GetMeterType(), mtOtherNonLinear);
    EXPECT_EQ(Header(*record).GetMeterName(), "Home made");
}

// The first click finds the day worker without all three values, so it shows a message and leaves
// the predicted value at 500. The second click comes after they are filled in and calculates.
// Cancel then has to drop the calculated values too.
TEST(HeaderDataEntry, CalculatePredictedsNeedsAgeSexAndHeight)
{
    auto record = DayWorker();
    // Created before the dialog opens, so that it is in place to answer the message box raised by
    // the first click.
    TAnsweringBoxes boxes;
    Edit(*record, [](TfHeaderDataEntry* dialog) {
        QTest::mouseClick(dialog->btnCalculate2, Qt::LeftButton);
        EXPECT_EQ(dialog->nePredicted->text(), "500");
        dialog->neAge->setText(QStringLiteral("40"));
        dialog->cbSex->setCurrentText(QStringLiteral("Male"));
        dialog->neHeight->setText(QStringLiteral("1.80"));
        QTest::mouseClick(dialog->btnCalculate2, Qt::LeftButton);
        // The dialog calculates in a working record of its own. The new value can therefore be
        // seen here while the caller's record still has 500, as the last check confirms.
        const TDemographicReadOnly& working = Header(*dialog->GetWorkingRecord());
        EXPECT_NE(working.GetPredicted(rtPEF), 500);
        // Formatted by the same function for the reading type, so the check does not depend on the
        // number of decimals and shows that the box was refreshed after the calculation.
        EXPECT_EQ(dialog->nePredicted->text(), FormatReadingTypeValue(rtPEF, working.GetPredicted(rtPEF)));
        QTest::mouseClick(dialog->CancelBtn, Qt::LeftButton);
    });
    // Exactly one message in the list also proves that the second click raised none.
    EXPECT_EQ(boxes.texts,
              QStringList{"The age, sex and height must be entered to calculate the predicted values."});
    EXPECT_EQ(Header(*record).GetPredicted(rtPEF), 500);
}

// Adding ignores case in both lists: "beta blockers" and "set a" are refused. Renaming a treatment
// compares exactly, so "oral steroids" is accepted beside "Oral Steroids". Giving a line its own
// name back is no repeat.
TEST(HeaderDataEntry, TreatmentsAndDevelopmentSetsRefuseRepeatsAsEachRuleSays)
{
    TUserInterfaceModeScope scope(uimResearch);
    const QString treatmentRefused = QStringLiteral(", has already been entered");
    // "lines" is what the list must show after the action and also what the record must hold after
    // OK. An empty "shown" means that no message may appear.
    struct TCase {
        const char* list; // "treatments" or "sets"
        const char* action;
        QString typed; // the menu entry for "menu"
        QStringList lines;
        QString shown;
    } cases[] = {
        {"treatments", "menu", "Nasal Steroids", {"Oral Steroids", "Beta Blockers", "Nasal Steroids"}, ""},
        {"treatments",
         "menu",
         "Oral Steroids",
         {"Oral Steroids", "Beta Blockers"},
         "Treatment: Oral Steroids, has already been entered"},
        {"treatments",
         "other",
         "beta blockers",
         {"Oral Steroids", "Beta Blockers"},
         "Treatment: beta blockers, has already been entered"},
        {"treatments", "other", "Inhaler X", {"Oral Steroids", "Beta Blockers", "Inhaler X"}, ""},
        {"treatments", "rename", "Beta Blockers", {"Oral Steroids", "Beta Blockers"}, ""},
        {"treatments",
         "rename",
         "Oral Steroids",
         {"Oral Steroids", "Beta Blockers"},
         "Treatment: Oral Steroids, has already been entered"},
        {"treatments", "rename", "oral steroids", {"Oral Steroids", "oral steroids"}, ""},
        {"sets", "other", "set a", {"Set A", "Set B"}, "Set: set a, has already been entered"},
        {"sets", "rename", "Set A", {"Set A", "Set B"}, "Set: Set A, has already been entered"},
        {"sets", "rename", "Set C", {"Set A", "Set C"}, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.list) + " " + c.action + " " + c.typed.toStdString());
        const bool treatments = QLatin1String(c.list) == QLatin1String("treatments");
        auto record = DayWorker();
        TDemographic* header = record->GetRecord()->GetDemographic();
        header->AddTreatment(QStringLiteral("Oral Steroids"));
        header->AddTreatment(QStringLiteral("Beta Blockers"));
        header->AddDevSet(QStringLiteral("Set A"));
        header->AddDevSet(QStringLiteral("Set B"));
        TAnsweringBoxes boxes;
        // Supplies the typed name when the dialog asks for one. A menu entry carries its own name,
        // which is why the prompts are not checked for that action.
        TAnsweringInputQueries input({c.typed});
        Edit(*record, [&](TfHeaderDataEntry* dialog) {
            TVornCheckListBox* list = treatments ? dialog->clbTreatments : dialog->clbDevSets;
            const QString action = QLatin1String(c.action);
            if (action == "menu") {
                // Entries are found by their text. If none matched, nothing would be triggered and
                // both menu cases would fail, one for the missing line and the other for the
                // missing message.
                for (QAction* entry : dialog->pmTreatments->actions())
                    if (entry->text() == c.typed)
                        entry->trigger();
            } else if (action == "other") {
                (treatments ? dialog->actnAddT : dialog->actnDropDownDS)->trigger();
            } else {
                // Renaming works on the second line, "Beta Blockers" or "Set B". So "Oral
                // Steroids" and "Set A" clash with the first line, while "Beta Blockers" is the
                // line's own name.
                list->setCurrentRow(1);
                (treatments ? dialog->actnRenameT : dialog->actnRenameDS)->trigger();
            }
            EXPECT_EQ(Lines(*list), c.lines);
            PressOk(dialog);
        });
        EXPECT_EQ(boxes.texts, c.shown.isEmpty() ? QStringList() : QStringList{c.shown});
        // The record is compared with the same lines as the list, so a refused name must not slip
        // in through OK either.
        EXPECT_EQ(StringsOf(treatments ? *Header(*record).GetTreatments() : *Header(*record).GetDevSets()),
                  c.lines);
        if (QLatin1String(c.action) != QLatin1String("menu"))
            EXPECT_EQ(input.prompts, QStringList{treatments ? "Treatment:" : "Development Set:"});
    }
}

// The day worker starts with one exposure, "Bakery". The steps build on each other: a refused
// repeat, an accepted addition, a cancelled removal and a rename. The final list can be right only
// if the first and third left nothing behind.
TEST(HeaderDataEntry, WorkExposuresAddEditAndRemoveThroughTheRecord)
{
    auto record = DayWorker();
    // Message boxes are answered with Cancel, which is what makes the removal further down come to
    // nothing.
    TAnsweringBoxes boxes(IDCANCEL);
    Edit(*record, [&boxes](TfHeaderDataEntry* dialog) {
        dialog->clbWorkExposures->setCurrentRow(0);
        EXPECT_TRUE(dialog->actnRenameWE->isEnabled());
        EXPECT_FALSE(dialog->actnRemoveWE->isEnabled()); // the only one
        // The act is armed before the trigger, since triggering opens the exposure dialog and
        // comes back after it has closed.
        auto add = [dialog](const QString& name) {
            WhenOpen<TfNewWorkExposure>([name](TfNewWorkExposure* exposure) {
                EXPECT_EQ(exposure->GetWorkExposureName(), "");
                // Expected on both calls. The refused "bakery" adds no line, so the next new
                // exposure is still the one at index 1 and is offered the same colour.
                EXPECT_EQ(exposure->GetWorkExposureColour(), WorkExposureColourFor(1));
                exposure->edtWorkExposure->setText(name);
                QTest::mouseClick(exposure->btnOK, Qt::LeftButton);
            });
            dialog->actnAddWE->trigger();
        };
        add(QStringLiteral("bakery"));
        // "bakery" is refused beside "Bakery", so the comparison ignores case.
        EXPECT_EQ(boxes.texts, QStringList{AlreadyEnteredMessage("bakery")});
        add(QStringLiteral("Ovens"));
        EXPECT_EQ(Lines(*dialog->clbWorkExposures), (QStringList{"Bakery", "Ovens"}));
        dialog->clbWorkExposures->setCurrentRow(0);
        // With a second exposure in the list there is one for the work periods to fall back on, so
        // removal is now allowed.
        EXPECT_TRUE(dialog->actnRemoveWE->isEnabled());
        dialog->actnRemoveWE->trigger(); // the question is cancelled
        // The refusal from the first addition is still in the list, hence last(). The question
        // names both the exposure to go and the one that takes over its work periods.
        EXPECT_EQ(boxes.texts.last(),
                  "If you delete \"Bakery\" then any work periods using it will be reset to \"Ovens\"");
        EXPECT_EQ(dialog->clbWorkExposures->count(), 2);
        // Selected afresh, so the rename acts on "Bakery" whatever the cancelled removal did to
        // the selection.
        dialog->clbWorkExposures->setCurrentRow(0);
        WhenOpen<TfNewWorkExposure>([](TfNewWorkExposure* exposure) {
            EXPECT_EQ(exposure->GetWorkExposureName(), "Bakery");
            // The dialog opens with the exposure's own colour and not with the one offered for a
            // new entry.
            EXPECT_EQ(exposure->GetWorkExposureColour(), 255);
            exposure->edtWorkExposure->setText(QStringLiteral("Flour store"));
            QTest::mouseClick(exposure->btnOK, Qt::LeftButton);
        });
        dialog->actnRenameWE->trigger();
        PressOk(dialog);
    });
    const TWorkExposureListReadOnly* exposures = Header(*record).GetInterpretation()->GetWorkExposures();
    ASSERT_EQ(exposures->GetCount(), 2);
    EXPECT_EQ(exposures->GetItem(0)->GetName(), "Flour store");
    EXPECT_EQ(exposures->GetItem(1)->GetName(), "Ovens");
    // The colour offered when "Ovens" was added is stored with it, although the test never touched
    // the colour button.
    EXPECT_EQ(exposures->GetItem(1)->GetColour(), WorkExposureColourFor(1));
}

// Texts can still be typed into a read-only record's dialog, but with saving and OK disabled the
// test leaves through Cancel, and the typed name is lost.
TEST(HeaderDataEntry, AReadOnlyRecordCannotBeSaved)
{
    auto record = DayWorker();
    record->GetRecord()->SetReadOnly(true);
    const int result = Edit(*record, [](TfHeaderDataEntry* dialog) {
        EXPECT_FALSE(dialog->actnSave->isEnabled());
        EXPECT_FALSE(dialog->OKBtn->isEnabled());
        dialog->edtFirstName->setText(QStringLiteral("Changed"));
        QTest::mouseClick(dialog->CancelBtn, Qt::LeftButton);
    });
    EXPECT_EQ(result, mrCancel);
    EXPECT_EQ(Header(*record).GetFirstName(), "Test");
    EXPECT_TRUE(record->GetRecordReadOnly()->GetIsReadOnly());
}

// Stands in for the lists of an EPR system. The pointers it hands out refer to its own members, so
// it has to stay alive while a dialog may read them; the test holds it by shared pointer for its
// whole length.
class TFakeEPRLists : public IEPRValueLists
{
public:
    TFakeEPRLists()
    {
        // The field must exist before rows are appended, as each row gives one value per field.
        // The development sets get the field but no rows.
        for (TMemoryDataSet* set : {&jobs, &treatments, &sets, &companies})
            set->AddField(QStringLiteral("name"), TFieldType::ftString);
        jobs.AppendRow({QStringLiteral("Welder")});
        treatments.AppendRow({QStringLiteral("Inhaled Steroids")});
        companies.AppendRow({QStringLiteral("Acme Bakery")});
    }
    bool IsConnected() override { return connected; }
    TDataSet* GetJobs() override { return &jobs; }
    TDataSet* GetTreatments() override { return &treatments; }
    TDataSet* GetDevelopmentSets() override { return &sets; }
    TDataSet* GetCompanies() override { return &companies; }

    // Read at each IsConnected call, so the test can cut the connection between two dialogs
    // without registering another object.
    bool connected = true;
    TMemoryDataSet jobs, treatments, sets, companies;
};

// Mode, switch and connection must all be on. The first case has them so, and each further case
// turns off one of the three, which shows that none of them can be left out.
TEST(HeaderDataEntry, TheEPRPickersShowOnlyInEPRModeWithTheListsConnected)
{
    auto lists = std::make_shared<TFakeEPRLists>();
    Services().Register<IEPRValueLists>(lists);
    // Both settings are shared by the whole program, so their values are kept here and put back
    // after the loop.
    const bool use = ProgramOptions().GetUse();
    const bool eprSwitch = EPRSwitch();
    struct TCase {
        bool use, on, connected, offered;
    } cases[] = {
        {true, true, true, true},
        {false, true, true, false},
        {true, false, true, false},
        {true, true, false, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.use) + std::to_string(c.on) + std::to_string(c.connected));
        ProgramOptions().SetUse(c.use);
        // EPRSwitch returns a reference, so the assignment changes the switch itself.
        EPRSwitch() = c.on;
        lists->connected = c.connected;
        auto record = DayWorker();
        Edit(*record, [&c](TfHeaderDataEntry* dialog) {
            // isHidden tells whether the widget itself was hidden. isVisible would also be false
            // for a widget on a tab that is not in front, and the checks would fail for the wrong
            // reason.
            EXPECT_EQ(!dialog->sbaddtreatmentepr->isHidden(), c.offered);
            // The plain button and its EPR counterpart replace each other, so the user has one way
            // to add and not two.
            EXPECT_EQ(!dialog->tbAddTreatment->isHidden(), !c.offered);
            EXPECT_EQ(!dialog->sbchooseworkplace->isHidden(), c.offered);
            EXPECT_EQ(!dialog->frJobs->btnAddJobEPR->isHidden(), c.offered);
            EXPECT_EQ(!dialog->frJobs->btnAddJob->isHidden(), !c.offered);
            if (c.offered) {
                for (QAction* pick : {dialog->actnAddTreatmentEPR, dialog->actnChooseWorkplaceEPR,
                                      dialog->frJobs->actnAddJobEPR}) {
                    // Armed again for each action, because each one opens a picker of its own.
                    WhenOpen<Tfeprselectvalue>([](Tfeprselectvalue* picker) {
                        // Row 0 is the single row that the fake put into the list concerned.
                        picker->clbExisting->setCurrentRow(0);
                        QTest::mouseClick(picker->bOk, Qt::LeftButton);
                    });
                    pick->trigger();
                }
            }
            PressOk(dialog);
        });
        if (c.offered) {
            // Equality with a one-line list also shows that the pick was added once and that
            // nothing else came with it.
            EXPECT_EQ(StringsOf(*Header(*record).GetTreatments()), QStringList{"Inhaled Steroids"});
            EXPECT_EQ(Header(*record).GetWorkplace(), "Acme Bakery");
            EXPECT_EQ(StringsOf(*Header(*record).GetJobs()), QStringList{"Welder"});
            // A job picked from the EPR arrives ticked.
            EXPECT_TRUE(Header(*record).GetJobs()->GetBoolean(0));
        }
    }
    ProgramOptions().SetUse(use);
    EPRSwitch() = eprSwitch;
    // Taken out again so that dialogs opened by later tests do not find the fake lists.
    Services().Unregister<IEPRValueLists>();
}

// The frames edit the header through the same OK as the dialog's own fields. The job name is asked
// for by an input query and the agent by a dialog, so the first is answered by the object above
// and the second needs its own WhenOpen.
TEST(HeaderDataEntry, AgentsAndJobsEditedInTheFramesReachTheRecord)
{
    auto record = DayWorker();
    TAnsweringInputQueries input({QStringLiteral("Baker")});
    Edit(*record, [](TfHeaderDataEntry* dialog) {
        dialog->frJobs->actnAddJob->trigger();
        WhenOpen<Tfeditagent>([](Tfeditagent* agent) {
            agent->edtAgent->setText(QStringLiteral("Flour"));
            QTest::mouseClick(agent->bOk, Qt::LeftButton);
        });
        dialog->frAgents->actnAddNewAgent->trigger();
        PressOk(dialog);
    });
    EXPECT_EQ(StringsOf(*Header(*record).GetJobs()), QStringList{"Baker"});
    // An ASSERT, because the next line reads the first agent and must not run on an empty list.
    ASSERT_EQ(Header(*record).GetAgents()->GetCount(), 1);
    EXPECT_EQ(Header(*record).GetAgents()->GetAgent(0)->GetName(), "Flour");
    EXPECT_TRUE(record->GetRecordReadOnly()->GetNeedsSaving());
}

} // namespace
