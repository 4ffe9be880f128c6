/*
 * Drives the options dialog against real option objects and checks what reaches them. SetTargets()
 * names the objects, showing the dialog fills its controls from them, and OK writes the controls
 * back. Nothing reaches the ini file until the options are saved and the store is flushed, which
 * the last test does without a dialog. Every test has its own temporary directory, while the EPR
 * switch and the name of the personal details file are shared by the whole program and have to be
 * put back.
 */
#include "MRUFileList.h"
#include "MRUSettings.h"
#include "SXCom.h"
#include "SerixConstants.h"
#include "answering.h"
#include "fakedeviceservices.h"
#include "personaldetailsfile.h"
#include "sxmessagebox.h"
#include "ufOptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace
{

class OptionsDialog : public ::testing::Test
{
protected:
    // The SERIX folder below this directory is not created by the tests, so a missing file is the
    // normal starting state.
    QTemporaryDir dir;
    QString FileName() const { return dir.filePath("SERIX/SXutil.ini"); }
    TAnsweringBoxes boxes;
    QStringList& shown = boxes.texts;
    // One test turns the switch off. Resetting it here works even when that test stops early.
    void TearDown() override { EPRSwitch() = true; }
};

TEST_F(OptionsDialog, ShowsItsPagesAndFillsTheControls)
{
    TProgramInformation store(FileName());
    TProgramOptions options(&store);
    options.SetUserName("kept");
    TSerixOptions analysis;
    analysis.SetDefaults();
    TfOptions dialog;
    dialog.SetTargets(&options, &analysis, nullptr);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Please select options ...");
    // Tabs and controls are asked in different ways: isTabVisible() tells whether a tab is offered
    // at all, and isHidden() whether a control was itself hidden. isVisible() would also be false
    // for a control on a page that is merely not the current one.
    EXPECT_FALSE(dialog.pcOptions->isTabVisible(dialog.pcOptions->indexOf(dialog.tsGeneral)));
    EXPECT_FALSE(dialog.pcOptions->isTabVisible(dialog.pcOptions->indexOf(dialog.tsFiles)));
    EXPECT_FALSE(dialog.pcOptions->isTabVisible(dialog.pcOptions->indexOf(dialog.tsEPR)));
    EXPECT_TRUE(dialog.pcOptions->isTabVisible(dialog.pcOptions->indexOf(dialog.tsSerialPlot)));
    EXPECT_EQ(dialog.pcOptions->currentWidget(), dialog.tsInternet);
    EXPECT_EQ(dialog.eCentimetresPerDay->text(), "3.00");
    EXPECT_EQ(dialog.eDaysPerGraph->text(), "7");
    EXPECT_EQ(dialog.cbUIMode->currentText(), "Basic Mode");
    EXPECT_EQ(dialog.eServerAddress->text(), "http://127.0.0.1:8099/cgi-bin/serixserver.exe/BIN");
    EXPECT_TRUE(dialog.cbExcelVersion->isHidden());
    // The controls are filled when the dialog is shown, so it is hidden and shown again to pick up
    // the new mode.
    dialog.hide();

    analysis.SetUIMode(uimResearch);
    dialog.show();
    EXPECT_FALSE(dialog.cbExcelVersion->isHidden());
    EXPECT_EQ(dialog.cbUIMode->currentText(), "Research Mode");
}

TEST_F(OptionsDialog, OKChangesTheObjectsNotTheFileAndConnectsOnce)
{
    auto module = std::make_shared<TFakeEPR>();
    // Puts the fake in the EPR slot for this test, so that connecting is counted on it and reaches
    // no database.
    TScopedService<IdmEPR> slot(module);
    TProgramInformation store(FileName());
    TProgramOptions options(&store);
    TSerixOptions analysis;
    analysis.SetDefaults();
    auto recentFiles = std::make_unique<TMRUFileList>(std::make_shared<TMRUSettings>(store.GetSettings()));
    int hooks = 0;
    TfOptions dialog;
    dialog.SetTargets(&options, &analysis, recentFiles.get());
    dialog.OnServerAddressChanged = [&hooks] { ++hooks; };
    dialog.show();

    // The inputs from here on are untidy on purpose. Trailing spaces go and a slash is added to
    // the directory, "0" and "x" both become 1 day, the unknown mode leaves Basic, and the server
    // address loses its outer spaces.
    dialog.eDefaultDirectory->setText("/data/records  ");
    dialog.eFilePrefix->setText("P");
    dialog.cbReversePrinting->setChecked(true);
    dialog.cbHideComplexScores->setChecked(true);
    dialog.eCentimetresPerDay->setText("2.50");
    dialog.eDaysPerGraph->setText("0");
    dialog.eDaysPerPageWidth->setText("x");
    dialog.eGraphsPerPageHeight->setText("3");
    dialog.cbUIMode->setCurrentText("Not a mode");
    dialog.eServerAddress->setText("  http://127.0.0.1:9000/cgi-bin/serixserver.exe/BIN ");
    dialog.ePersonalDetailsFile->setText("/data/details.spd");
    dialog.seMRUShown->setValue(6);
    // Ticking the box must put the default connection string into its field at once, before OK.
    QTest::mouseClick(dialog.cbUseEPR, Qt::LeftButton);
    EXPECT_EQ(dialog.eEPRConnectionString->text(), DefaultEPRConnectionString("localhost"));
    QTest::mouseClick(dialog.bOK, Qt::LeftButton);

    EXPECT_EQ(dialog.result(), 1);
    EXPECT_EQ(options.GetDefaultDirectory(), "/data/records/");
    EXPECT_EQ(options.GetFilePrefix(), "P");
    EXPECT_TRUE(options.GetReversePrinting());
    EXPECT_TRUE(options.GetUse());
    EXPECT_EQ(options.Getwebserviceurl(), "http://127.0.0.1:9000/cgi-bin/serixserver.exe/BIN");
    EXPECT_EQ(PersonalDetailsFileName(), "/data/details.spd");
    EXPECT_TRUE(analysis.GetHideComplexScores());
    EXPECT_FLOAT_EQ(analysis.GetSerialPlotCentimetresPerDay(), 2.5f);
    EXPECT_EQ(analysis.GetSerialPlotDaysPerScreen(), 1);
    EXPECT_EQ(analysis.GetSerialPlotDaysPerPage(), 1);
    EXPECT_EQ(analysis.GetSerialPlotGraphsPerPage(), 3);
    EXPECT_EQ(analysis.GetUIMode(), uimBasic);
    EXPECT_EQ(recentFiles->GetDisplayCount(), 6);
    EXPECT_EQ(module->Calls.count("ConnectEPRDatabase"), 1);
    EXPECT_EQ(module->Calls.count("ConnectDemographicDatabase"), 1);
    EXPECT_EQ(hooks, 1);
    EXPECT_TRUE(options.GetEPRConnected());
    EXPECT_TRUE(shown.isEmpty());
    // OK has changed the objects in memory, yet the file does not exist, because neither Save()
    // nor Flush() was called.
    EXPECT_FALSE(QFile::exists(FileName()));
    recentFiles.reset();
    // OK set this name for the whole program, so it is cleared for the tests that follow.
    SetPersonalDetailsFileName(QString());
}

TEST_F(OptionsDialog, WithTheEPRSwitchOffTheEPROptionsAreKept)
{
    TProgramOptions options(nullptr);
    options.SetEPRConnectionString("Data Source=epr");
    options.SetUse(true);
    // The switch must be off before the dialog is filled. OK then has to leave both EPR values as
    // they were instead of overwriting them from its controls.
    EPRSwitch() = false;
    TSerixOptions analysis;
    analysis.SetDefaults();
    TfOptions dialog;
    dialog.SetTargets(&options, &analysis, nullptr);
    dialog.show();
    QTest::mouseClick(dialog.bOK, Qt::LeftButton);
    EXPECT_EQ(options.GetEPRConnectionString(), "Data Source=epr");
    EXPECT_TRUE(options.GetUse());
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(OptionsDialog, RecentFilesAndOptionsShareTheFileEachKeyOnce)
{
    {
        TProgramInformation store(FileName());
        TProgramOptions options(&store);
        {
            // The list goes out of scope before the options are saved, so both have written to the
            // shared settings by the time of the flush.
            TMRUFileList recent(std::make_shared<TMRUSettings>(store.GetSettings()));
            recent.AddFile("/data/A1.sxf");
        }
        options.SetUserName("Dr Who");
        options.Save();
        ASSERT_TRUE(store.Flush());
    }
    QFile file(FileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // count() finds the text anywhere, so a longer key ending in "UserName=" would raise the count
    // as well.
    EXPECT_EQ(text.count("[SOFTWARE]"), 1) << text.toStdString();
    EXPECT_EQ(text.count("MRU\\Files\\0="), 1) << text.toStdString();
    EXPECT_EQ(text.count("UserName="), 1) << text.toStdString();

    // The first store is gone, so what this one returns can only have come from the file.
    TProgramInformation store(FileName());
    TMRUFileList recent(std::make_shared<TMRUSettings>(store.GetSettings()));
    EXPECT_EQ(recent.GetFiles(), QStringList({"/data/A1.sxf"}));
    TProgramOptions options(&store);
    EXPECT_EQ(options.GetUserName(), "Dr Who");
}

} // namespace
