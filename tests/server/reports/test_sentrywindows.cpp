// The audit report windows offscreen: the patient report follows the patient-change notifier; the user
// report asks a real records server for the audit figures of its period; both copy, print to PDF and
// build for the page setup only when page scaling is on.

#include "answering.h"
#include "copytesting.h"
#include "serverclientfixture.h"
#include "sxrendertools.h"
#include "ui/notifiedpatient.h"

#include "AnonymousPatientDetails.h"
#include "PatientChangeNotifier.h"
#include "ReportPagePanel.h"
#include "SentryReportsRegistration.h"
#include "SerixConstants.h"
#include "ServiceRegistry.h"
#include "VornPanel.h"
#include "internetpersonaldetails.h"
#include "services/ViewServices.h"
#include "sxmetafile.h"
#include "uVornMDIFrame.h"
#include "ufsentryreportpatient.h"
#include "ufsentryreportuser.h"

#include <QApplication>
#include <QDateEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace
{
// A main frame that supplies a print dialog of its own, for the tests that print. The dialog is a
// member, so the pointer handed out is valid only as long as the frame; the tests declare the
// frame before the window they create on it.
class TPrintingFrame : public TVornMDIFrame
{
public:
    TPrintDialog dialog;
    TPrintDialog* GetPrintDialog() override { return &dialog; }
};

// Handling one event can post others, so a single pass may leave work behind. Three passes deliver
// such follow-up events, for instance after a window is shown or closed, without waiting on a
// timer.
void DeliverQueued()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// A window without a page gives an empty string, so a check on the text fails with a readable
// message and does not dereference null. The separator keeps neighbouring texts apart in that
// message.
QString PageText(const std::shared_ptr<TMetafile>& page)
{
    return page ? page->Texts().join(QLatin1Char('|')) : QString();
}

// Prints through the answering print dialog into a PDF file and answers its text.
template <class TWindow> QString PrintedText(TWindow& window, const QString& file)
{
    // The answering object has to exist before Print is called, as its callback runs inside that
    // call and writes the file name into the choices. The check that follows demands exactly one
    // dialog, the print one.
    TAnsweringPrintDialogs dialogs;
    dialogs.onPrint = [&](TPrintChoices& choices, TPageSetup&) { choices.OutputFileName = file; };
    window.Print();
    EXPECT_EQ(dialogs.shown, QStringList{"print"});
    // Text read from a PDF can be broken by line ends and runs of spaces. simplified() reduces
    // each run to one space, so phrases such as "Serix Audit Scheme" can be searched for whole.
    return PdfText(file).simplified();
}

// With page scaling off the page-setup hook leaves the three as they were; on, it gives the printer report.
template <class TWindow> void ExpectPageScalingHook(TWindow& window)
{
    // The option is shared by the whole process. It is saved here and put back at the end, and
    // since only EXPECT checks stand in between, a failed check does not skip the restoring line.
    const bool kept = SerixOptions().GetSerialPlotUsePageScaling();
    for (bool scaling : {false, true}) {
        SCOPED_TRACE(scaling);
        SerixOptions().SetSerialPlotUsePageScaling(scaling);
        // The hook receives these three by reference. Starting them at null in each round shows
        // whether it touched them: still null with scaling off, and pointing into the window's own
        // printer report with scaling on.
        TVornReportDocument* document = nullptr;
        IVornReportPrinterDrawer* drawer = nullptr;
        TVornReportStyle* style = nullptr;
        window.BuildPrinterReport(window.dPageSetup, document, drawer, style);
        if (scaling) {
            EXPECT_EQ(document, &window.GetPrinterReport().GetDocument());
            EXPECT_EQ(drawer, window.GetPrinterReport().GetPrinterDrawer());
            EXPECT_EQ(style, &window.GetPrinterReport().GetStyle());
            // Handing out the right address is not enough: the hook must also have filled the
            // document for the given page setup.
            EXPECT_GT(document->GetCount(), 0);
        } else {
            EXPECT_EQ(document, nullptr);
            EXPECT_EQ(drawer, nullptr);
            EXPECT_EQ(style, nullptr);
        }
    }
    SerixOptions().SetSerialPlotUsePageScaling(kept);
}

// ---------------------------------------------------------------------------------------------------
// The patient report

struct TPatient : TNotifiedPatient {
    // The first name is the same for each patient, so the page reads "Smith, Ann", "Smyth, Ann" or
    // "Jones, Ann", and the family name alone tells which patient or which edit is shown.
    TPatient(qint32 id, const QString& familyName) : TNotifiedPatient(id, familyName)
    {
        Personal.SetFirstName(QStringLiteral("Ann"));
        Personal.SetSex(QStringLiteral("Female"));
        Anonymous.GetEditable()->SetOAMoreLikelyThanNot(T4SYes);
    }
};

class SentryReportPatient : public TPatientNotifierTest
{
};

TEST_F(SentryReportPatient, FollowsTheNotifier)
{
    // The window opens before a patient is set, so the first page is the message for no patient.
    // The notifier calls further down must then replace that page without the window being
    // reopened.
    auto window = std::make_unique<TfSentryReportPatient>();
    window->show();
    DeliverQueued();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Sentry Report"));
    EXPECT_TRUE(window->GetHelpUrl().contains(QStringLiteral("4653")));
    EXPECT_TRUE(IsViewWindowOfKind(window.get(), TViewWindowKind::InternetPatient));
    EXPECT_EQ(PageText(window->GetPageMetafile()),
              QStringLiteral("No patient details available at the moment."));

    const TPatient smith(318, QStringLiteral("Smith"));
    Set(smith);
    EXPECT_TRUE(PageText(window->GetPageMetafile()).contains(QStringLiteral("Smith, Ann")));
    const std::shared_ptr<TMetafile> page = window->GetPageMetafile();
    // The panel is exactly the page plus one margin on each side, in both directions. A panel left
    // at its earlier size after a change of patient would cut the page off or leave a gap when
    // scrolled.
    EXPECT_EQ(window->pnlGraph->size(), QSize(page->GetWidth() + 2 * TReportPagePanel::PageMargin,
                                              page->GetHeight() + 2 * TReportPagePanel::PageMargin));
    EXPECT_TRUE(window->sbGraph->isVisible());
    window->grab().save(ArtifactPath(QStringLiteral("sentry-patient-window.png")));

    // The id stays 318 and only the name differs, so this is an edit of the patient on show. No
    // events are processed between the call and the check: the page has to be rebuilt within
    // DetailsChanged itself.
    TPatient renamed(318, QStringLiteral("Smyth"));
    Notifier->DetailsChanged(pdcBoth, &renamed.Personal, renamed.Anonymous.GetReadOnly());
    EXPECT_TRUE(PageText(window->GetPageMetafile()).contains(QStringLiteral("Smyth, Ann")));
    const TPatient jones(400, QStringLiteral("Jones"));
    Set(jones);
    EXPECT_TRUE(PageText(window->GetPageMetafile()).contains(QStringLiteral("Jones, Ann")));
    // The id has to move on with the page, or the window would show Jones while still answering
    // for 318.
    EXPECT_EQ(window->GetInternetPatientID(), 400);
}

TEST_F(SentryReportPatient, CopiesPrintsAndBuildsForThePageSetupOnlyWithPageScaling)
{
    TPrintingFrame frame;
    auto* window = new TfSentryReportPatient(&frame);
    window->show();
    DeliverQueued();
    const TPatient smith(318, QStringLiteral("Smith"));
    Set(smith);
    ASSERT_NE(window->GetPageMetafile(), nullptr);

    {
        // The boxes are answered only within this block. Their texts go to the clipboard check,
        // and the answering ends before the print steps, which use answering dialogs of their own.
        TAnsweringBoxes boxes{IDOK};
        QAction* copy = CopyAction(window);
        // The action is updated before it is executed, as a menu would do it: the window must
        // first claim the copy action and enable it, which needs a page to copy.
        EXPECT_TRUE(window->UpdateAction(copy));
        EXPECT_TRUE(copy->isEnabled());
        EXPECT_TRUE(window->ExecuteAction(copy));
        ExpectPageOnClipboard(*window->GetPageMetafile(), boxes.texts);
    }
    ExpectPageScalingHook(*window);

    const QString file = ArtifactPath(QStringLiteral("sentry-patient.pdf"));
    const QString text = PrintedText(*window, file);
    for (const char* expected : {"Serix Audit Scheme", "Patient Details", "[X]", "Smith, Ann"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    // Printing leaves the printer report empty, although the page-scaling check above had it
    // filled. Its contents have to be read from the PDF, not from this document after Print.
    EXPECT_EQ(window->GetPrinterReport().GetDocument().GetCount(), 0);
    PdfPageImage(file, 1, 100, QStringLiteral("sentry-patient-printed"));
    // The window is closed and its queued events are delivered while the frame is still alive,
    // since the frame is a local object that goes at the end of the test.
    window->CloseWithoutQuery();
    DeliverQueued();
}

// ---------------------------------------------------------------------------------------------------
// The user report against the records server

void WriteDetails(const QString& fileName)
{
    struct TRecord {
        qint32 Patient;
        qint32 Record;
        TDateTime Start;
    };
    // The dates decide the counts of new patients below. Patient 1 begins in 2022, patient 2 in
    // January 2024 with a second record in June, and patient 3 on 1 January 2025, the end date of
    // the first period shown.
    const TRecord records[] = {{1, 11, EncodeDate(2024, 1, 10)},
                               {1, 12, EncodeDate(2022, 6, 10)},
                               {2, 21, EncodeDate(2024, 1, 10)},
                               {2, 22, EncodeDate(2024, 6, 10)},
                               {3, 31, EncodeDate(2025, 1, 1)}};
    TInternetPersonalDetailsList list;
    for (const TRecord& r : records) {
        auto details = std::make_unique<TInternetPersonalDetails>();
        details->SetInternetPatientID(r.Patient);
        details->SetInternetRecordID(r.Record);
        details->SetPatientID(QStringLiteral("P%1").arg(r.Patient));
        details->SetFamilyName(QStringLiteral("Family%1").arg(r.Patient));
        // One workplace for all is enough for the table of common workplaces: patients 1 and 2
        // both have a record in 2024, and a workplace needs two patients to be listed.
        details->SetWorkplace(QStringLiteral("Bakery"));
        details->SetStartDate(r.Start);
        // Dates count in days, so adding 27 gives 28 days with both ends included: record 11 runs
        // from 10 January to 6 February 2024.
        details->SetEndDate(r.Start + 27);
        list.Add(std::move(details));
    }
    TProcessUserMessagesStoreInMemory store(QStringLiteral("fixture"));
    ASSERT_TRUE(SavePersonalDetailsList(list, fileName, store, QString(), QString(), QString(), QString()));
}

class SentryReportUser : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Server.Error().isEmpty()) << Server.Error().toStdString();
        // Logging on has to succeed and the details file has to be in place before a test creates
        // its window, because the constructor already builds the first report. A fatal failure in
        // SetUp keeps the test body from running.
        ASSERT_TRUE(Client.LogOn(Server));
        WriteDetails(Home.FilePath(QStringLiteral("details.spd")));
    }
    // The current login is global. It is cleared here, before the fixture's members are destroyed,
    // so nothing later reads a login belonging to a client that is gone.
    void TearDown() override { SetCurrentLoginInfo(nullptr); }

    // The order of these members matters: Client is constructed from Server, so Server has to come
    // first, and on destruction the client goes before the server it uses.
    TSerixServerProcess Server;
    TClientHome Home;
    TClientFixture Client{Server};
};

TEST_F(SentryReportUser, ShowsTheServersCategoriesAfterUpdateAndEnter)
{
    TAnsweringMessageAndUrl messages;
    TPrintingFrame frame;
    // The date passed in stands for today, so the result does not depend on the day of the run.
    // From 15 June 2025 the window proposes the last full calendar year, 1 January 2024 up to 1
    // January 2025.
    auto* window = new TfSentryReportUser(&frame, EncodeDate(2025, 6, 15));
    window->show();
    DeliverQueued();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Serix Audit Report"));
    EXPECT_TRUE(window->GetHelpUrl().contains(QStringLiteral("4795")));
    EXPECT_EQ(window->pButtons->width(), 224);
    EXPECT_EQ(window->dtpStartDate->date(), QDate(2024, 1, 1));
    EXPECT_EQ(window->dtpenddate->date(), QDate(2025, 1, 1));
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(window->GetOk());
    QString text = PageText(window->GetPageMetafile());
    for (const char* expected :
         {"Serix Audit Report for 01/01/2024 to 01/01/2025", "Records of four weeks or more",
          "Clinical Details", "Smoking history entered", "Audit", "Common Workplaces"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    // Records 11, 21 and 22 start in 2024; patient 2 is the only new one, with its two records.
    EXPECT_EQ(window->GetScreenReport().GetStatistics().GetCount(), 1);
    EXPECT_EQ(window->GetScreenReport().GetStatistics().GetMean(), 2);

    // With the start moved back to 2022 patient 1 becomes new as well, since record 12 of June
    // 2022 now lies in the period: two new patients in place of one.
    window->dtpStartDate->setDate(QDate(2022, 1, 1));
    QTest::mouseClick(window->bupdate, Qt::LeftButton);
    text = PageText(window->GetPageMetafile());
    EXPECT_TRUE(text.contains(QStringLiteral("Serix Audit Report for 01/01/2022 to 01/01/2025")));
    EXPECT_EQ(window->GetScreenReport().GetStatistics().GetCount(), 2);

    // One more day brings in record 31, which starts on 1 January 2025, so patient 3 makes it
    // three. The heading writes the day first: 02/01/2025 is 2 January.
    window->dtpenddate->setDate(QDate(2025, 1, 2));
    QTest::keyClick(window->dtpenddate, Qt::Key_Return);
    text = PageText(window->GetPageMetafile());
    EXPECT_TRUE(text.contains(QStringLiteral("Serix Audit Report for 01/01/2022 to 02/01/2025")));
    EXPECT_EQ(window->GetScreenReport().GetStatistics().GetCount(), 3);
    // Back at 2024 patient 1 is no longer new, while patients 2 and 3 are, which gives two. Return
    // was pressed in the end date and the keypad's Enter is pressed here in the start date; both
    // must rebuild the report.
    window->dtpStartDate->setDate(QDate(2024, 1, 1));
    QTest::keyClick(window->dtpStartDate, Qt::Key_Enter);
    EXPECT_EQ(window->GetScreenReport().GetStatistics().GetCount(), 2);
    EXPECT_TRUE(messages.texts.isEmpty());
    window->grab().save(ArtifactPath(QStringLiteral("sentry-user-window.png")));

    ExpectPageScalingHook(*window);
    const QString file = ArtifactPath(QStringLiteral("sentry-user.pdf"));
    const QString printed = PrintedText(*window, file);
    EXPECT_TRUE(printed.contains(QStringLiteral("Serix Audit Report for 01/01/2024 to 02/01/2025")))
        << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("Serix Audit Scheme")));
    EXPECT_EQ(window->GetPrinterReport().GetDocument().GetCount(), 0);
    PdfPageImage(file, 1, 100, QStringLiteral("sentry-user-printed"));
    window->CloseWithoutQuery();
    DeliverQueued();
}

TEST_F(SentryReportUser, WithTheServerStoppedOnlyTheMessage)
{
    // The server stops after the logon, so the client still has its login and the details file is
    // still there; only the request for the audit figures can fail. The message catcher is
    // declared before the window because the constructor already reports the failure.
    Server.Stop();
    TAnsweringMessageAndUrl messages;
    auto window = std::make_unique<TfSentryReportUser>(nullptr, EncodeDate(2025, 6, 15));
    EXPECT_FALSE(window->GetOk());
    EXPECT_EQ(PageText(window->GetPageMetafile()),
              QStringLiteral("No audit details available at the moment."));
    ASSERT_FALSE(messages.captions.isEmpty());
    EXPECT_EQ(messages.captions.first(), QStringLiteral("Failed to get anonymous audit details"));
}

TEST_F(SentryReportUser, AMissingPatientDetailsFileLeavesTheReportAsItWas)
{
    TAnsweringMessageAndUrl messages;
    auto window = std::make_unique<TfSentryReportUser>(nullptr, EncodeDate(2025, 6, 15));
    // Holding the page keeps it alive, so a rebuilt page could not turn up at the same address.
    // The comparison after Refresh therefore proves that the very same page was kept, not one with
    // equal text.
    const std::shared_ptr<TMetafile> before = window->GetPageMetafile();
    ASSERT_NE(before, nullptr);
    // Messages from opening the window are dropped, so the last check can be met only by what
    // Refresh reports.
    messages.texts.clear();
    QFile::remove(Home.FilePath(QStringLiteral("details.spd")));
    window->Refresh();
    EXPECT_EQ(window->GetPageMetafile(), before);
    EXPECT_FALSE(messages.texts.isEmpty());
}

TEST(SentryReports, RegisteredInTheirSlots)
{
    RegisterSentryReports();
    ASSERT_NE(GetService<IfSentryReportPatient>(), nullptr);
    ASSERT_NE(GetService<IfSentryReportUser>(), nullptr);
    // Create hands over a widget without a parent, so the test deletes it through the unique_ptr.
    // The user report is checked by its slot only: creating it would ask a server for figures, and
    // this test starts none.
    std::unique_ptr<QWidget> patient(GetService<IfSentryReportPatient>()->Create());
    EXPECT_NE(qobject_cast<TfSentryReportPatient*>(patient.get()), nullptr);
    UnregisterSentryReports();
    EXPECT_EQ(GetService<IfSentryReportPatient>(), nullptr);
    EXPECT_EQ(GetService<IfSentryReportUser>(), nullptr);
}
} // namespace
