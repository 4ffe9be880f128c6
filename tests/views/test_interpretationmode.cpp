// The interpretation dialog: every setting through ShowSettings and StoreSettings, and what the
// dialog stores outside Research mode.

#include "SerixConstants.h"
#include "interpretation.h"
#include "uInterpretationMode.h"
#include "workexposures.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QListWidget>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace
{

// Gives the settings a value for nearly every control of the dialog. The whole-number limits are 2
// to 14, each used once, so two controls wired to each other's setting would store a visibly wrong
// number instead of passing by chance.
void Unusual(TInterpretation& s)
{
    s.SetReadingType(rtFEV1);
    s.SetLinear(T3SYes);
    s.SetDayInterpretation(true);
    s.SetExcludeMarkedRanges(true);
    s.SetExcludeMarkedReadings(true);
    s.SetTwoFiveTwo(true);
    s.SetWakeBed(true);
    s.SetCurbLongRest(true);
    s.SetCurbLongRestAt(3);
    s.SetCurbLongWork(true);
    s.SetCurbLongWorkAt(4);
    s.SetCurbReadings(true);
    s.SetCurbReadingsAt(5);
    // Here and for the left curb of long work only the limit is set, not a switch, so a limit has
    // to survive the round trip without its switch being turned on here.
    s.SetCurbRestDaysAt(6);
    s.SetCurbWorkDays(true);
    s.SetCurbWorkDaysAt(7);
    s.SetExcludeDaysWithFewReadings(true);
    s.SetExcludeDaysWithFewReadingsAt(2);
    s.SetLeftTrimLongOffs(true);
    s.SetLeftTrimLongOffsAt(8);
    s.SetLongOffLength(9);
    s.SetLeftCurbLongRest(true);
    s.SetLeftCurbLongRestAt(10);
    s.SetLeftCurbLongWorkAt(11);
    s.SetCurbLongDayShifts(true);
    s.SetCurbLongDayShiftsAt(12);
    s.SetCurbLongAfternoonShifts(true);
    s.SetCurbLongAfternoonShiftsAt(13);
    s.SetCurbLongNightShifts(true);
    s.SetCurbLongNightShiftsAt(14);
    s.SetRandomErrorAbsolute(true);
    s.SetRandomErrorAbsoluteLowerRange(0.25f);
    s.SetRandomErrorAbsoluteUpperRange(1.5f);
    s.SetRandomErrorAbsoluteSteps(0.05f);
    s.SetMustHaveMeasures({rtPEF, rtFVC});
    TWorkExposureList* exposures = s.GetWorkExposures();
    // The count is read again on each pass because every deletion at index 0 shortens the list.
    // Emptying it first makes the two entries below the whole list, which the count of 2 in the
    // Research test relies on.
    while (exposures->GetCount() > 0)
        exposures->Delete(0);
    exposures->AddWorkExposure(QStringLiteral("Bakery"), true, 255);
    exposures->AddWorkExposure(QStringLiteral("Flour store"), false, 65280);
}

// The tests fill given, pass it through the dialog with ShowSettings and StoreSettings, and
// compare what arrives in stored. The dialog is built before the test body picks a mode, so the
// mode has to take effect after construction.
class InterpretationMode : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The mode belongs to options that outlive the test, so it is remembered here and put back
        // in TearDown, which also runs when an assertion ends the test early.
        kept = SerixOptions().GetUIMode();
        Unusual(*given.GetInterpretation());
    }
    void TearDown() override { SerixOptions().SetUIMode(kept); }

    TUserInterfaceMode kept = uimBasic;
    TInterpretationContainer given;
    TInterpretationContainer stored;
    TfInterpretationMode dialog;
};

TEST_F(InterpretationMode, ResearchModeStoresWhatItShowed)
{
    SerixOptions().SetUIMode(uimResearch);
    dialog.ShowSettings(*given.GetReadOnly());
    dialog.show();
    EXPECT_TRUE(dialog.pcPages->isTabVisible(3));
    EXPECT_TRUE(dialog.padvancedmode->isVisibleTo(&dialog));
    // The FEV1 steps of 0.05 need two decimals: a spin box rounds its value to its decimals, so
    // with none it would hold 0 and store that.
    EXPECT_EQ(dialog.nerandomerrorabsolutesteps->decimals(), 2);
    EXPECT_EQ(dialog.clbWorkExposures->count(), 2);
    dialog.StoreSettings(*stored.GetInterpretation());
    EXPECT_TRUE(stored.GetReadOnly()->SameAs(*given.GetReadOnly()));
    // These two are checked on their own as well, so the test does not lean on SameAs to notice
    // them.
    EXPECT_EQ(stored.GetReadOnly()->GetMustHaveMeasures(), TReadingTypes({rtPEF, rtFVC}));
    EXPECT_FLOAT_EQ(stored.GetReadOnly()->GetRandomErrorAbsoluteSteps(), 0.05f);
}

TEST_F(InterpretationMode, OutsideResearchTheReadingTypeIsPEFAndTheControlsAreHidden)
{
    SerixOptions().SetUIMode(uimAdvanced);
    dialog.ShowSettings(*given.GetReadOnly());
    dialog.show();
    EXPECT_FALSE(dialog.pcPages->isTabVisible(1));
    EXPECT_FALSE(dialog.padvancedmode->isVisibleTo(&dialog));
    EXPECT_FALSE(dialog.padvancedmode2->isVisibleTo(&dialog));
    dialog.StoreSettings(*stored.GetInterpretation());
    // The settings shown hold rtFEV1, so PEF shows that the reading type is not passed through in
    // this mode, while the next check shows that another setting still is.
    EXPECT_EQ(stored.GetReadOnly()->GetReadingType(), rtPEF);
    EXPECT_TRUE(stored.GetReadOnly()->GetTwoFiveTwo());
}

TEST_F(InterpretationMode, GreyLinearAndAnUntickedExposure)
{
    SerixOptions().SetUIMode(uimResearch);
    // Replaces the T3SYes and rtFEV1 of Unusual. It has to happen before ShowSettings, which fills
    // the controls from these values.
    given.GetInterpretation()->SetLinear(T3SNotSure);
    given.GetInterpretation()->SetReadingType(rtPEF);
    dialog.ShowSettings(*given.GetReadOnly());
    EXPECT_EQ(dialog.cbLinear->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(dialog.nerandomerrorabsolutesteps->decimals(), 0);
    // Both ticks are the reverse of what was shown: Bakery was included and Flour store was not.
    // Row i of the list has to land on exposure i for both checks below to hold.
    dialog.clbWorkExposures->item(0)->setCheckState(Qt::Unchecked);
    dialog.clbWorkExposures->item(1)->setCheckState(Qt::Checked);
    dialog.StoreSettings(*stored.GetInterpretation());
    EXPECT_EQ(stored.GetReadOnly()->GetLinear(), T3SNotSure);
    const TWorkExposureListReadOnly* exposures = stored.GetReadOnly()->GetWorkExposures();
    EXPECT_FALSE(exposures->GetItem(0)->GetIncluded());
    EXPECT_TRUE(exposures->GetItem(1)->GetIncluded());

    // The same dialog stores a second time into the same settings without being shown again, so
    // the earlier T3SNotSure has to be overwritten from the control's present state.
    dialog.cbLinear->setCheckState(Qt::Unchecked);
    dialog.StoreSettings(*stored.GetInterpretation());
    EXPECT_EQ(stored.GetReadOnly()->GetLinear(), T3SNo);
}

} // namespace
