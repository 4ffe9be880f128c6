// The average workplace window over the open records of a file controller: its lists of workplaces
// and supplemental names, the filters the user sets on the "Options" tab, the records it leaves out,
// closing with the last record, Copy and printing.

#include "../reports/recordreporttesting.h"
#include "Demographic.h"
#include "FileController.h"
#include "ValueListEditor.h"
#include "ViewsRegistration.h"
#include "VornListBox.h"
#include "VornPanel.h"
#include "answering.h"
#include "copytesting.h"
#include "datasheettesting.h"
#include "fixturerecords.h"
#include "sxmetafile.h"
#include "sxrendertools.h"
#include "uAverageWorkplace.h"
#include "uVornMDIFrame.h"
#include "ufAverageWorkplace.h"
#include "viewstesting.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace
{

QStringList Texts(const QListWidget& list)
{
    QStringList texts;
    for (int i = 0; i < list.count(); ++i)
        texts << list.item(i)->text();
    return texts;
}

class AverageWorkplaceWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame.resize(1200, 800);
        frame.show();
    }
    void TearDown() override
    {
        for (QMdiSubWindow* window : frame.GetMdiArea()->subWindowList())
            delete window;
    }

    // A day worker's four weeks from Monday 1 January 2007 under the name, at the workplace, with the
    // supplemental informations ("name=value"); an empty record when told.
    TSpirometryRecordContainer* Add(const QString& name, const QString& workplace,
                                    const QStringList& informations = {}, bool empty = false)
    {
        auto record = std::make_unique<TSpirometryRecordContainer>();
        TSpirometryRecord& r = *record->GetRecord();
        if (empty)
            SetFixturePatient(r, name, QStringLiteral("E0001"), 500, QStringLiteral("Bakery"), 255);
        else
            MakeDayWorkerRecordFrom(r, EncodeDate(2007, 1, 1));
        r.GetDemographic()->SetFullName(name);
        r.GetDemographic()->SetWorkplace(workplace);
        for (const QString& information : informations)
            r.GetDemographic()->AddSupplementalInformation(information);
        TSpirometryRecordContainer* added = record.get();
        controller.AddRecord(std::move(record), true);
        return added;
    }
    // Four workers at the bakery: the fewest whose days the graph draws.
    void AddBakers()
    {
        for (const char* name : {"Able Baker", "Bert Baker", "Carl Baker", "Dora Baker"})
            Add(QString::fromLatin1(name), QStringLiteral("Bakery"));
    }
    TFAverageWorkplace* Open()
    {
        controller.ListenToAllRecords();
        auto* window = new TFAverageWorkplace(&frame);
        window->show();
        DeliverQueued();
        return window;
    }
    static void ClickTab(TFAverageWorkplace* window, QWidget* tab)
    {
        QTabBar* bar = window->pgAll->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(window->pgAll->indexOf(tab)).center());
    }
    static QStringList ModelNames(TFAverageWorkplace* window)
    {
        QStringList names;
        const TSpirometryRecordReadOnlyObjectListReadOnly& records = *window->GetModel().GetRecords();
        for (int i = 0; i < records.GetCount(); ++i)
            names << records.GetRecord(i)->GetDemographic()->GetFullName();
        return names;
    }

    TAnsweringBoxes boxes{IDOK};
    TAnsweringMessageAndUrl popups;
    TSheetFrame frame;
    TFileController controller;
};

// Four records of one workplace make one entry, ticked; the seven measures, the first chosen; the graph
// of all records on a panel of the page and 20 pixels all round.
TEST_F(AverageWorkplaceWindow, OneEntryPerWorkplaceAndTheGraphOfAllRecords)
{
    AddBakers();
    Add(QStringLiteral("Eric Miller"), QStringLiteral("Mill"));
    TFAverageWorkplace* window = Open();
    EXPECT_EQ(window->windowTitle(), "Average Workplace");
    EXPECT_TRUE(IsViewWindowOfKind(window, TViewWindowKind::AverageWorkplace));
    EXPECT_EQ(window->GetPageOrientation(), TPrinterOrientation::poLandscape);
    EXPECT_TRUE(window->GetCanPrint());
    EXPECT_EQ(window->pgAll->tabText(0), "Graph");
    EXPECT_EQ(window->pgAll->tabText(1), "Options");
    EXPECT_EQ(window->pgAll->currentWidget(), window->tsDaily);

    ASSERT_EQ(window->cbMeasure->count(), 7);
    for (int code = 0; code < 7; ++code)
        EXPECT_EQ(window->cbMeasure->itemText(code), TAverageWorkplace::getMeasureName(code));
    EXPECT_EQ(window->cbMeasure->currentIndex(), 0);

    EXPECT_EQ(Texts(*window->clbWorkplaces), QStringList({"Bakery", "Mill"}));
    for (int i = 0; i < window->clbWorkplaces->count(); ++i)
        EXPECT_EQ(window->clbWorkplaces->item(i)->checkState(), Qt::Checked);
    EXPECT_EQ(window->vleSuppInfo->rowCount(), 0);
    EXPECT_EQ(window->lbexcludedrecords->count(), 0);
    EXPECT_EQ(ModelNames(window),
              QStringList({"Able Baker", "Bert Baker", "Carl Baker", "Dora Baker", "Eric Miller"}));
    EXPECT_EQ(window->GetModel().GetUsedRecordCount(), 5) << popups.texts.join("; ").toStdString();
    EXPECT_FALSE(window->GetMeasureChanged());
    EXPECT_FALSE(window->GetFilterChanged());

    const std::shared_ptr<TMetafile> page = window->GetPageMetafile();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(window->pnlDaily->size(), QSize(page->GetWidth() + 40, page->GetHeight() + 40));
    EXPECT_TRUE(page->Texts().contains(window->GetModel().GetMeasure(0)->GetCaption()));
    EXPECT_FALSE(window->lblNoDays->isVisible());
    EXPECT_TRUE(window->pnlDaily->isVisible());

    // The window's slot makes it.
    RegisterViewServices();
    TVornMDIChild* made = GetService<IFAverageWorkplace>()->Create(&frame, nullptr);
    EXPECT_NE(qobject_cast<TFAverageWorkplace*>(made), nullptr);
    ClearViewServices();
}

// With the only workplace unticked, leaving "Options" shows the message and stays there; ticked again,
// the graph comes back. A new measure alone redraws without recalculating.
TEST_F(AverageWorkplaceWindow, LeavingOptionsWithNoRecordShowsTheMessageAndStays)
{
    AddBakers();
    TFAverageWorkplace* window = Open();
    ASSERT_EQ(window->clbWorkplaces->count(), 1);
    ClickTab(window, window->tsOptions);
    ASSERT_EQ(window->pgAll->currentWidget(), window->tsOptions);

    window->clbWorkplaces->item(0)->setCheckState(Qt::Unchecked);
    EXPECT_TRUE(window->GetFilterChanged());
    EXPECT_TRUE(window->GetMeasureChanged());
    ClickTab(window, window->tsDaily);
    EXPECT_EQ(boxes.texts, QStringList{"No records to show data for."});
    EXPECT_EQ(window->pgAll->currentWidget(), window->tsOptions);
    EXPECT_TRUE(ModelNames(window).isEmpty());

    boxes.texts.clear();
    window->clbWorkplaces->item(0)->setCheckState(Qt::Checked);
    ClickTab(window, window->tsDaily);
    EXPECT_TRUE(boxes.texts.isEmpty());
    EXPECT_EQ(window->pgAll->currentWidget(), window->tsDaily);
    EXPECT_EQ(ModelNames(window).size(), 4);
    EXPECT_FALSE(window->GetFilterChanged());
    EXPECT_FALSE(window->GetMeasureChanged());

    ClickTab(window, window->tsOptions);
    window->cbMeasure->setCurrentIndex(3);
    EXPECT_TRUE(window->GetMeasureChanged());
    EXPECT_FALSE(window->GetFilterChanged());
    ClickTab(window, window->tsDaily);
    EXPECT_EQ(window->GetModel().GetSelectedMeasureCode(), 3);
    ASSERT_NE(window->GetPageMetafile(), nullptr);
    EXPECT_TRUE(window->GetPageMetafile()->Texts().contains(window->GetModel().GetMeasure(3)->GetCaption()));
    EXPECT_TRUE(boxes.texts.isEmpty());
}

// A supplemental row with "Yes" keeps the record with "yes" and drops the one with another value and
// the one without that name; rows with no value filter nothing.
TEST_F(AverageWorkplaceWindow, ASupplementalValueFiltersIgnoringCase)
{
    Add(QStringLiteral("Able Baker"), QStringLiteral("Bakery"), {"Smoker=yes", "Shift=day"});
    Add(QStringLiteral("Bert Baker"), QStringLiteral("Bakery"), {"Smoker=no"});
    Add(QStringLiteral("Carl Baker"), QStringLiteral("Bakery"));
    TFAverageWorkplace* window = Open();
    ASSERT_EQ(window->vleSuppInfo->GetKeys(), QStringList({"Smoker", "Shift"}));
    EXPECT_EQ(window->vleSuppInfo->GetValue("Smoker"), "");
    EXPECT_EQ(ModelNames(window).size(), 3);

    ClickTab(window, window->tsOptions);
    window->vleSuppInfo->SetValue(QStringLiteral("Smoker"), QStringLiteral("Yes"));
    EXPECT_TRUE(window->GetFilterChanged());
    ClickTab(window, window->tsDaily);
    EXPECT_EQ(window->pgAll->currentWidget(), window->tsDaily);
    EXPECT_EQ(ModelNames(window), QStringList{"Able Baker"});
    EXPECT_TRUE(boxes.texts.isEmpty());
}

// New records and workplaces come into the lists ticked and unvalued; what the user chose stays, and
// the model follows the filters at once.
TEST_F(AverageWorkplaceWindow, TheListsKeepTheUsersChoicesWhenRecordsCome)
{
    Add(QStringLiteral("Able Baker"), QStringLiteral("Bakery"), {"Smoker=yes"});
    Add(QStringLiteral("Carl Miller"), QStringLiteral("Mill"), {"Smoker=yes"});
    Add(QStringLiteral("Dora Miller"), QStringLiteral("Mill"), {"Smoker=no"});
    TFAverageWorkplace* window = Open();
    ClickTab(window, window->tsOptions);
    window->clbWorkplaces->item(1)->setCheckState(Qt::Unchecked);
    window->vleSuppInfo->SetValue(QStringLiteral("Smoker"), QStringLiteral("YES"));

    Add(QStringLiteral("Eric Dairyman"), QStringLiteral("Dairy"), {"Smoker=Yes", "Shift=night"});
    controller.ListenToAllRecords();
    ASSERT_EQ(Texts(*window->clbWorkplaces), QStringList({"Bakery", "Mill", "Dairy"}));
    EXPECT_EQ(window->clbWorkplaces->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(window->clbWorkplaces->item(1)->checkState(), Qt::Unchecked);
    EXPECT_EQ(window->clbWorkplaces->item(2)->checkState(), Qt::Checked);
    EXPECT_EQ(window->vleSuppInfo->GetKeys(), QStringList({"Smoker", "Shift"}));
    EXPECT_EQ(window->vleSuppInfo->GetValue("Smoker"), "YES");
    EXPECT_EQ(window->vleSuppInfo->GetValue("Shift"), "");
    EXPECT_EQ(ModelNames(window), QStringList({"Able Baker", "Eric Dairyman"}));
    EXPECT_FALSE(window->GetFilterChanged());
}

// A record the recommended settings cannot interpret is listed by its title and dates; closing the
// records one by one rebuilds the lists, and closing the last closes the window.
TEST_F(AverageWorkplaceWindow, ExcludedRecordsAreListedAndTheLastRecordClosesTheWindow)
{
    TSpirometryRecordContainer* good = Add(QStringLiteral("Able Baker"), QStringLiteral("Bakery"));
    TSpirometryRecordContainer* empty = Add(QStringLiteral("Bert Empty"), QStringLiteral("Mill"), {}, true);
    const QString emptyTitle = empty->GetRecordReadOnly()->GetTitleWithDates();
    QPointer<TFAverageWorkplace> window = Open();
    EXPECT_EQ(Texts(*window->lbexcludedrecords), QStringList{emptyTitle});
    EXPECT_EQ(window->GetModel().GetUsedRecordCount(), 1);
    // One worker is too few for any day of the graph.
    EXPECT_TRUE(window->lblNoDays->isVisible());
    EXPECT_FALSE(window->pnlDaily->isVisible());
    EXPECT_EQ(window->lblNoDays->text(), "No day has readings of at least 4 workers to show.");

    controller.CloseRecord(empty);
    DeliverQueued();
    ASSERT_FALSE(window.isNull());
    EXPECT_EQ(Texts(*window->clbWorkplaces), QStringList{"Bakery"});
    EXPECT_EQ(window->lbexcludedrecords->count(), 0);

    controller.CloseRecord(good);
    DeliverQueued();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(frame.GetMdiArea()->subWindowList().isEmpty());
}

// A record changed while another window is active is taken in when the user comes back.
TEST_F(AverageWorkplaceWindow, AChangedRecordIsTakenInOnReturn)
{
    TSpirometryRecordContainer* first = Add(QStringLiteral("Able Baker"), QStringLiteral("Bakery"));
    Add(QStringLiteral("Bert Baker"), QStringLiteral("Bakery"));
    TFAverageWorkplace* window = Open();
    auto* other = new TVornMDIChild(&frame);
    other->show();
    frame.GetMdiArea()->setActiveSubWindow(other->GetSubWindow());
    DeliverQueued();
    ASSERT_FALSE(window->IsActiveChild());

    first->GetRecord()->GetDemographic()->SetWorkplace(QStringLiteral("Mill"));
    DeliverQueued();
    EXPECT_EQ(Texts(*window->clbWorkplaces), QStringList{"Bakery"});
    frame.GetMdiArea()->setActiveSubWindow(window->GetSubWindow());
    DeliverQueued();
    EXPECT_EQ(Texts(*window->clbWorkplaces), QStringList({"Mill", "Bakery"}));
}

// Copy: the page as PNG at its own size and as SVG, then its size in words. Printed through the
// answering print dialog: a landscape page with the graph's texts, the printed graph freed afterwards.
TEST_F(AverageWorkplaceWindow, CopyAndPrint)
{
    AddBakers();
    TFAverageWorkplace* window = Open();
    QGuiApplication::clipboard()->clear();
    QAction* copy = CopyAction(window);
    ASSERT_TRUE(window->UpdateAction(copy));
    EXPECT_TRUE(copy->isEnabled());
    ASSERT_TRUE(window->ExecuteAction(copy));
    const std::shared_ptr<TMetafile> page = window->GetPageMetafile();
    ASSERT_NE(page, nullptr);
    ExpectPageOnClipboard(*page, boxes.texts);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("workplace.pdf"));
    TAnsweringPrintDialogs dialogs;
    frame.Dialog.Choices.OutputFileName = file;
    dialogs.onPrint = [&](TPrintChoices& choices, TPageSetup&) { choices.OutputFileName = file; };
    window->Print();
    EXPECT_EQ(dialogs.shown, QStringList{"print"});
    const QStringList size = PdfInfo(file, QStringLiteral("Page size")).split(QLatin1Char(' '));
    ASSERT_GE(size.size(), 3) << size.join(' ').toStdString();
    EXPECT_GT(size[0].toDouble(), size[2].toDouble()) << size.join(' ').toStdString();
    EXPECT_EQ(PdfInfo(file, QStringLiteral("Pages")), "1");
    const QString text = PdfText(file).simplified();
    EXPECT_TRUE(text.contains("Hours Exposed:")) << text.toStdString();
    EXPECT_TRUE(text.contains(window->GetModel().GetMeasure(0)->GetCaption())) << text.toStdString();
    EXPECT_EQ(window->GetPrinterReport().GetGraph(), nullptr);

    // The preview's page-setup change builds it again.
    TVornReportDocument* document = nullptr;
    IVornReportPrinterDrawer* drawer = nullptr;
    TVornReportStyle* style = nullptr;
    window->BuildPrinterReport(window->dPageSetup, document, drawer, style);
    EXPECT_EQ(document, &window->GetPrinterReport().GetDocument());
    EXPECT_NE(drawer, nullptr);
    EXPECT_EQ(style, &window->GetPrinterReport().GetStyle());
}

// "Dai&ly Workplace Graph" opens one window over every open record, and shows it again when asked
// once more.
TEST(AverageWorkplaceCommand, TheMainWindowOpensOneWindowOverTheOpenRecords)
{
    const TUserInterfaceMode kept = SerixOptions().GetUIMode();
    SerixOptions().SetUIMode(uimResearch);
    {
        auto first = std::make_unique<TSpirometryRecordContainer>();
        MakeDayWorkerRecord(*first->GetRecord());
        TMainWindowWithRecord main(std::move(first));
        auto second = std::make_unique<TSpirometryRecordContainer>();
        MakeDayWorkerRecordFrom(*second->GetRecord(), EncodeDate(2007, 2, 5));
        second->GetRecord()->SetFileName(main.Dir.filePath("second.SXF"));
        main.Controller->AddRecord(std::move(second), true);
        main.Controller->ListenToAllRecords();
        main.Form->UpdateActions();
        QAction* command = main.Command("actnAverageWorkplace");
        ASSERT_NE(command, nullptr);
        ASSERT_TRUE(command->isEnabled());
        command->trigger();
        DeliverQueued();
        command->trigger();
        DeliverQueued();
        const QList<TFAverageWorkplace*> windows = main.Form->findChildren<TFAverageWorkplace*>();
        ASSERT_EQ(windows.size(), 1);
        EXPECT_EQ(windows[0]->GetModel().GetRecords()->GetCount(), 2);
        EXPECT_TRUE(windows[0]->IsActiveChild());
    }
    SerixOptions().SetUIMode(kept);
}

} // namespace
