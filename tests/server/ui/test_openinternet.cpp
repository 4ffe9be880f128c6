/*
 * Works the open-records dialog, its searches and the progress window against a real server, on
 * records uploaded first. The windows are modal, so a test sets up a TWhenShown before the call
 * that opens them; it acts from inside that call, and its Acted flag shows afterwards that it did.
 * An upload also puts the patient into the details file in use at that moment, which is where the
 * dialog finds names for the server's records. The chosen records go on to the progress window,
 * which hands them to the file controller, where the tests look for them.
 */
#include "answering.h"
#include "fixturerecords.h"
#include "serverclientfixture.h"
#include "treetexts.h"

#include "Demographic.h"
#include "FileController.h"
#include "MRUSettings.h"
#include "MainForm.h"
#include "VornListBox.h"
#include "internetpersonaldetails.h"
#include "personaldetailsfile.h"
#include "sxexceptions.h"
#include "ufopeninternet.h"
#include "ufopeninternetprogress.h"

#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace
{
// Acts once on the modal window of the class as soon as it is up and the condition holds.
template <class T> class TWhenShown : public QObject
{
public:
    // Must be made before the call that opens the window, since that call blocks. It looks every
    // 10 ms; without a ready condition being visible is enough.
    TWhenShown(std::function<void(T*)> act, std::function<bool(T*)> ready = {})
        : FAct(std::move(act)), FReady(std::move(ready))
    {
        FLook.setInterval(10);
        connect(&FLook, &QTimer::timeout, this, [this] {
            // The cast gives null while another kind of window is in front, such as a message box,
            // and the timer then keeps looking.
            T* window = qobject_cast<T*>(QApplication::activeModalWidget());
            if (!window || !window->isVisible() || (FReady && !FReady(window)))
                return;
            // Stopped before the action runs, because the action may itself open a window with its
            // own event loop, in which the timer would fire again.
            FLook.stop();
            Acted = true;
            FAct(window);
        });
        FLook.start();
    }
    // Stays false when the window did not come up, so the tests check it after the blocking call.
    bool Acted = false;

private:
    std::function<void(T*)> FAct;
    std::function<bool(T*)> FReady;
    QTimer FLook;
};

// Clicks the middle of the row in the viewport, as a user would, so that the list handles the
// selection and the Control key itself. The row is its place in the current sort order.
void ClickRow(QTreeWidget* list, int row, Qt::KeyboardModifiers modifiers = {})
{
    const QRect rect = list->visualItemRect(list->topLevelItem(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, rect.center());
}

// A logged-on client of a real server, with its own patient-details file and a file controller.
class OpenInternet : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FServer.Error().isEmpty()) << FServer.Error().toStdString();
        // Points the user's data directory at the temporary one, so that files the program keeps
        // there do not touch the real ones. The old value is kept for TearDown.
        FOldDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", FHome.path().toLocal8Bit());
        // Named before the client logs on and before an upload, because uploads write their
        // patients into the file in use.
        UseDetailsFile(FHome.filePath(QStringLiteral("details.spd")));
        FClient = std::make_unique<TClientFixture>(FServer);
        ASSERT_TRUE(FClient->LogOn(FServer));
        // After the client, which installs the real message window.
        FPopups = std::make_unique<TAnsweringMessageAndUrl>();
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the answering window before the client, then the
        // details file and the data directory.
        FPopups.reset();
        FClient.reset();
        SetPersonalDetailsFileName(QString());
        qputenv("XDG_DATA_HOME", FOldDataHome);
    }
    static void UseDetailsFile(const QString& fileName)
    {
        // The program option and the name in use are set together so that they agree. Switching
        // the file decides where the next upload writes its patient and which patients the dialog
        // knows.
        ProgramOptions().Setpersonaldetailsfilename(fileName);
        SetPersonalDetailsFileName(fileName);
    }
    // Uploads a four-week record of the patient; its server record id.
    qint32 Upload(const QString& name, const QString& patientID, const QString& workplace)
    {
        TSpirometryRecordContainer container;
        MakeDayWorkerRecord(*container.GetRecord());
        TDemographic* header = container.GetRecord()->GetDemographic();
        header->SetFullName(name);
        header->SetPatientID(patientID);
        header->SetWorkplace(workplace);
        auto store = std::make_shared<TProcessUserMessagesStoreInMemory>(QStringLiteral("upload"));
        // The function handed over refers to the container in this scope. The outcome is there
        // when the call returns, and by then the save has written the server's record id into the
        // container.
        const TSerixServerCallOutcome outcome = RunSerixServerCall(
            store, [&](ISerixServerCalls& calls) { return calls.CallSaveSpirometryRecord(container); },
            nullptr);
        EXPECT_TRUE(outcome.Succeeded) << name.toStdString();
        return container.GetRecordReadOnly()->GetDemographic()->GetInternetRecordID();
    }

    // Declared before the client, so that it is destroyed after the client logged on to it.
    TSerixServerProcess FServer;
    QTemporaryDir FHome;
    QByteArray FOldDataHome;
    std::unique_ptr<TClientFixture> FClient;
    TFileController FController;
    std::unique_ptr<TAnsweringMessageAndUrl> FPopups;
};

TEST_F(OpenInternet, TheChosenRecordsOpenInRowOrderAndOneAlreadyOpenIsRefused)
{
    const qint32 adams =
        Upload(QStringLiteral("Anne Adams"), QStringLiteral("A12"), QStringLiteral("Bakery"));
    const qint32 brown = Upload(QStringLiteral("Bob Brown"), QStringLiteral("B3"), QStringLiteral("Foundry"));
    // Twelve digits do not fit into 32 bits, which the sorting by patient id below depends on.
    const qint32 clark =
        Upload(QStringLiteral("Carl Clark"), QStringLiteral("123456789012"), QStringLiteral("Mill"));
    // Stands for Bob Brown's record opened earlier. It carries the id the server gave to his
    // upload and belongs to the file controller, so choosing that row again must be refused.
    auto alreadyOpen = std::make_unique<TSpirometryRecordContainer>();
    MakeDayWorkerRecord(*alreadyOpen->GetRecord());
    alreadyOpen->GetRecord()->GetDemographic()->SetFullName(QStringLiteral("Bob Brown"));
    alreadyOpen->GetRecord()->GetDemographic()->SetInInternetDatabase(true);
    alreadyOpen->GetRecord()->GetDemographic()->SetInternetRecordID(brown);
    FController.AddRecord(std::move(alreadyOpen));

    TAnsweringBoxes boxes;
    TWhenShown<Tfopeninternet> choose([&](Tfopeninternet* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Open file(s)");
        EXPECT_EQ(dialog->size(), QSize(444, 546));
        EXPECT_EQ(dialog->GetHelpUrl(), HelpPageLink(4484));
        EXPECT_TRUE(dialog->lsimple->text().contains("Select then ones you want"));
        EXPECT_FALSE(dialog->GetAdvanced());
        EXPECT_TRUE(dialog->psimple->isVisible());
        EXPECT_FALSE(dialog->padvanced->isVisible());
        EXPECT_FALSE(dialog->actnOpen->isEnabled());
        QTreeWidget* rows = dialog->frSimple->List();
        EXPECT_EQ(ColumnTexts(rows, 2), (QStringList{"Adams", "Brown", "Clark"}));
        // By patient id the digits count as numbers, of any length.
        emit rows->header()->sectionClicked(0);
        // The numbers rise as 3, 12 and 123456789012. Sorted as text the digits-only id would come
        // first and A12 before B3.
        EXPECT_EQ(ColumnTexts(rows, 0), (QStringList{"B3", "A12", "123456789012"}));
        // The rows are picked as 2, 0, 1 with Control adding to the selection, so that the order
        // of clicking differs from the order of the rows; the records are still opened by row.
        ClickRow(rows, 2);
        ClickRow(rows, 0, Qt::ControlModifier);
        ClickRow(rows, 1, Qt::ControlModifier);
        EXPECT_TRUE(dialog->actnOpen->isEnabled());
        QTest::mouseClick(dialog->bopen, Qt::LeftButton);
    });
    QStringList opened, refused, refusal;
    QString countLine, caption;
    // The window is already up while the records are being fetched, so it is examined only once it
    // says it is finished.
    TWhenShown<Tfopeninternetprogress> progress(
        [&](Tfopeninternetprogress* window) {
            caption = window->windowTitle();
            countLine = window->lprogresscount->text();
            // The branches as they were first used: the refusal came first.
            QTreeWidget* tree = window->tvresults;
            ASSERT_EQ(tree->topLevelItemCount(), 2);
            EXPECT_EQ(tree->topLevelItem(0)->text(0), "Records that could not be opened");
            refused = ChildTexts(tree->topLevelItem(0));
            // The reason hangs below the refused record. Without one the list stays empty and the
            // comparison further down fails, instead of a null child being read.
            if (tree->topLevelItem(0)->childCount() > 0)
                refusal = ChildTexts(tree->topLevelItem(0)->child(0));
            EXPECT_EQ(tree->topLevelItem(1)->text(0), "Records opened successfully");
            opened = ChildTexts(tree->topLevelItem(1));
            window->bok->click();
        },
        [](Tfopeninternetprogress* window) { return window->IsFinished(); });

    QList<qint32> chosen;
    // The result counts the records opened, 2, while the list of chosen ids holds all three, the
    // refused one included.
    EXPECT_EQ(GetService<Ifopeninternet>()->Execute(nullptr, chosen), 2);
    EXPECT_TRUE(choose.Acted);
    EXPECT_TRUE(progress.Acted);
    EXPECT_EQ(chosen, (QList<qint32>{brown, adams, clark}));
    EXPECT_EQ(caption, "Opening Records");
    // The count runs over the chosen records, so the refused one takes a number too.
    EXPECT_EQ(countLine, "Opening 3 of 3");
    ASSERT_EQ(opened.size(), 2);
    EXPECT_TRUE(opened[0].startsWith("Anne Adams, A12")) << opened[0].toStdString();
    EXPECT_TRUE(opened[0].endsWith(": 01/01/2007 - 28/01/2007")) << opened[0].toStdString();
    EXPECT_TRUE(opened[1].startsWith("Carl Clark, 123456789012")) << opened[1].toStdString();
    ASSERT_EQ(refused.size(), 1);
    EXPECT_TRUE(refused[0].startsWith("Bob Brown, B3")) << refused[0].toStdString();
    EXPECT_EQ(refusal, QStringList{"This record has already been opened"});
    EXPECT_EQ(boxes.texts, QStringList{"2 records opened out of 3"});
    EXPECT_TRUE(FPopups->texts.isEmpty()) << FPopups->texts.join('|').toStdString();

    // Both are among the records in use, with their names, out of the recent-files list.
    ASSERT_EQ(FController.GetDestCount(), 3);
    QList<qint32> inUse;
    for (int i = 0; i < FController.GetDestCount(); ++i) {
        const TSpirometryRecordReadOnly* record = FController.getDestRecord(i)->GetRecordReadOnly();
        const qint32 id = record->GetDemographic()->GetInternetRecordID();
        inUse << id;
        // Bob Brown's record came from the test and not through the dialog, so what opening sets
        // does not apply to it.
        if (id != brown) {
            EXPECT_FALSE(record->GetAddToRecentFiles());
            EXPECT_FALSE(record->GetNeedsSaving());
            EXPECT_EQ(record->GetDemographic()->GetFamilyName(), id == adams ? "Adams" : "Clark");
        }
    }
    // Sorted because the order in the controller does not matter here. The expected list is in
    // order of upload and so relies on the server giving rising ids.
    std::sort(inUse.begin(), inUse.end());
    EXPECT_EQ(inUse, (QList<qint32>{adams, brown, clark}));
}

TEST_F(OpenInternet, MineAndTheLocalSearchesCombineIntoTheAdvancedList)
{
    Upload(QStringLiteral("Anne Adams"), QStringLiteral("A12"), QStringLiteral("Bakery"));
    Upload(QStringLiteral("Bob Brown"), QStringLiteral("B3"), QStringLiteral("Foundry"));
    // The details of this one go to another patient-details file.
    UseDetailsFile(FHome.filePath(QStringLiteral("elsewhere.spd")));
    // Uploaded by the same user but noted in the other details file. After switching back the
    // server still counts it among the user's records, while the dialog has no names for it.
    const qint32 stranger =
        Upload(QStringLiteral("Sam Stranger"), QStringLiteral("S9"), QStringLiteral("Bakery"));
    UseDetailsFile(FHome.filePath(QStringLiteral("details.spd")));

    TWhenShown<Tfopeninternet> search([&](Tfopeninternet* dialog) {
        EXPECT_EQ(dialog->pcSearch->currentWidget(), dialog->tsID);
        QTest::mouseClick(dialog->badvanced, Qt::LeftButton);
        EXPECT_TRUE(dialog->GetAdvanced());
        EXPECT_EQ(dialog->badvanced->text(), "Simple");
        EXPECT_TRUE(dialog->padvanced->isVisible());
        EXPECT_FALSE(dialog->psimple->isVisible());
        EXPECT_FALSE(dialog->lvNew->isVisible());
        QTreeWidget* rows = dialog->frAdvanced->List();
        EXPECT_EQ(rows->topLevelItemCount(), 0);

        dialog->pcSearch->setCurrentWidget(dialog->tsmine);
        EXPECT_TRUE(dialog->actnSearchByUserID->isEnabled());
        // Asks the server for the user's own records. The stranger is found, with "no data" where
        // the details file would give the patient.
        dialog->actnSearchByUserID->trigger();
        EXPECT_EQ(ColumnTexts(rows, 2), (QStringList{"Adams", "Brown", "no data"}));
        EXPECT_EQ(rows->topLevelItem(2)->text(0), "no data");
        EXPECT_EQ(rows->topLevelItem(2)->text(1), "no data");
        // The dates are there even so, which shows that they come with the server's answer and not
        // from the details file.
        EXPECT_EQ(rows->topLevelItem(2)->text(3), "01/01/2007");
        EXPECT_EQ(rows->topLevelItem(2)->text(4), "28/01/2007");
        EXPECT_EQ(dialog->frAdvanced->DetailsAt(2)->GetInternetRecordID(), stranger);
        EXPECT_EQ(dialog->lvNew->List()->topLevelItemCount(), 0);

        // Each search from its box with Enter, combined by the mode chosen; the list by surname.
        struct TCase {
            QRadioButton* mode;
            QLineEdit* box;
            const char* text;
            QStringList surnames;
        };
        // Each case starts from the list the one before it left, so their order matters. Excluding
        // zzz takes nothing away, excluding b3 takes Brown, and adding BRO brings him back.
        // Keeping only bak leaves Adams: the stranger's workplace is Bakery too, but the details
        // file does not know it. The last case starts a new list, where "o" finds Bob.
        const TCase cases[] = {
            {dialog->rbAndNotList, dialog->edtPID, "zzz", {"Adams", "Brown", "no data"}},
            {dialog->rbAndNotList, dialog->edtPID, "b3", {"Adams", "no data"}},
            {dialog->rbAddList, dialog->edtFamilyName, "BRO", {"Adams", "Brown", "no data"}},
            {dialog->rbAndList, dialog->edtCompany, "bak", {"Adams"}},
            {dialog->rbAndList, dialog->edtPID, "zzz", {}},
            {dialog->rbNewList, dialog->edtFirstName, "o", {"Brown"}},
        };
        for (const TCase& c : cases) {
            SCOPED_TRACE(c.text);
            c.mode->setChecked(true);
            // The boxes are emptied so that text from the case before does not take part in the
            // search.
            for (QLineEdit* box :
                 {dialog->edtPID, dialog->edtFamilyName, dialog->edtFirstName, dialog->edtCompany})
                box->clear();
            QTest::keyClicks(c.box, QString::fromLatin1(c.text));
            QTest::keyClick(c.box, Qt::Key_Return);
            EXPECT_EQ(ColumnTexts(rows, 2), c.surnames);
            // Enter in a search box runs the search and must not act as the Open button, which
            // would close the dialog.
            EXPECT_TRUE(dialog->isVisible());
        }
        // Empty boxes search nothing, and Enter in one does not open.
        dialog->edtFirstName->clear();
        EXPECT_FALSE(dialog->actnSearchByName->isEnabled());
        EXPECT_FALSE(dialog->actnSearchByID->isEnabled());
        QTest::keyClick(dialog->edtFirstName, Qt::Key_Return);
        EXPECT_TRUE(dialog->isVisible());

        // The list of ids: its tokens one a line.
        dialog->rbNewList->setChecked(true);
        // Comma, blank, line end and tab all separate ids. The unknown zz stays in the box
        // although it finds nothing.
        dialog->mpidlist->setPlainText(QStringLiteral("a12, zz\r\n\tb3 "));
        dialog->actnpidlist->trigger();
        EXPECT_EQ(dialog->mpidlist->toPlainText(), "a12\nzz\nb3");
        EXPECT_EQ(ColumnTexts(rows, 2), (QStringList{"Adams", "Brown"}));

        // Dates: the records within the range.
        dialog->rbAndList->setChecked(true);
        // Both records run from 1 to 28 January 2007 and so lie inside this range; the mode keeps
        // those of the list that also match.
        dialog->dtpFrom->setDate(QDate(2007, 1, 1));
        dialog->dtpTo->setDate(QDate(2007, 2, 1));
        QTest::keyClick(dialog->dtpTo, Qt::Key_Return);
        EXPECT_EQ(ColumnTexts(rows, 2), (QStringList{"Adams", "Brown"}));
        // One day later the records begin before the range. Overlapping it is not enough, so both
        // drop out.
        dialog->dtpFrom->setDate(QDate(2007, 1, 2));
        QTest::keyClick(dialog->dtpFrom, Qt::Key_Return);
        EXPECT_EQ(ColumnTexts(rows, 2), QStringList{});

        // A server that does not answer: told, and the list stays as it was.
        dialog->rbNewList->setChecked(true);
        // Leaves a list of one before the server goes away. The check for messages comes before
        // the stop, so that the only one expected afterwards is from the failed call.
        QTest::keyClicks(dialog->edtPID, QStringLiteral("a12"));
        QTest::keyClick(dialog->edtPID, Qt::Key_Return);
        EXPECT_TRUE(FPopups->texts.isEmpty()) << FPopups->texts.join('|').toStdString();
        FServer.Stop();
        // The mode is a new list, yet the failed search must not empty the old one: Adams stays.
        dialog->actnSearchByUserID->trigger();
        EXPECT_EQ(FPopups->texts, QStringList{SerixServerCallTexts::NoAnswer()});
        EXPECT_EQ(ColumnTexts(rows, 2), QStringList{"Adams"});
        EXPECT_EQ(dialog->lvNew->List()->topLevelItemCount(), 0);
        // Closes the dialog without opening anything, so Execute gives 0 and an empty list.
        QTest::keyClick(dialog->edtPID, Qt::Key_Escape);
    });
    QList<qint32> chosen;
    EXPECT_EQ(GetService<Ifopeninternet>()->Execute(nullptr, chosen), 0);
    EXPECT_TRUE(search.Acted);
    EXPECT_TRUE(chosen.isEmpty());

    // The cached dialog keeps its mode; its lists were emptied when it closed.
    auto* dialog = TVornForm::GetCachedInstance<Tfopeninternet>();
    EXPECT_TRUE(dialog->GetAdvanced());
    EXPECT_EQ(dialog->frAdvanced->List()->topLevelItemCount(), 0);
    EXPECT_EQ(dialog->frSimple->List()->topLevelItemCount(), 0);
    // Released so that another test does not get this dialog in its advanced mode; the first test
    // expects the simple one.
    ReleaseCachedForm(dialog);
}

TEST_F(OpenInternet, TheMainWindowsOpenRunsTheDialogAndMakesTheChosenRecordCurrent)
{
    Upload(QStringLiteral("Anne Adams"), QStringLiteral("A12"), QStringLiteral("Bakery"));
    const qint32 brown = Upload(QStringLiteral("Bob Brown"), QStringLiteral("B3"), QStringLiteral("Foundry"));
    TMainForm form(std::make_shared<TMRUSettings>(FHome.filePath(QStringLiteral("mru.ini"))));
    // The window learns of opened records from the controller. The controller outlives this local
    // window, so the listener is removed again before the test ends.
    FController.AddListener(&form);
    form.setGeometry(100, 80, 900, 700);
    // Brings the actions up to date at once, since the event loop has not run to do it.
    form.UpdateActions();
    QAction* open = form.findChild<QAction*>(QStringLiteral("actnopeninternet"));
    ASSERT_NE(open, nullptr);
    EXPECT_TRUE(open->isEnabled());

    TAnsweringBoxes boxes;
    TWhenShown<Tfopeninternet> choose([&](Tfopeninternet* dialog) {
        // A double click opens the row.
        QTreeWidget* rows = dialog->frSimple->List();
        ASSERT_EQ(ColumnTexts(rows, 2), (QStringList{"Adams", "Brown"}));
        const QPoint centre = rows->visualItemRect(rows->topLevelItem(1)).center();
        // A real double click starts with a single one that selects the row, so both are sent. The
        // Open button is not used.
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseDClick(rows->viewport(), Qt::LeftButton, {}, centre);
    });
    QPoint progressCentre;
    TWhenShown<Tfopeninternetprogress> progress(
        [&](Tfopeninternetprogress* window) {
            // Read while the window is still open, for comparison with the main window once
            // everything has closed.
            progressCentre = window->frameGeometry().center();
            window->bok->click();
        },
        [](Tfopeninternetprogress* window) { return window->IsFinished(); });
    // Returns only after the dialog, the progress window and the summary box have been closed.
    open->trigger();
    EXPECT_TRUE(choose.Acted);
    EXPECT_TRUE(progress.Acted);
    EXPECT_EQ(boxes.texts, QStringList{"1 records opened out of 1"});
    // Two pixels, across and down together, allow for the rounding when a window of odd size is
    // centred.
    EXPECT_LE((progressCentre - form.frameGeometry().center()).manhattanLength(), 2);
    ASSERT_NE(form.GetCurrentRecord(), nullptr);
    EXPECT_EQ(form.GetCurrentRecord()->GetRecordReadOnly()->GetDemographic()->GetInternetRecordID(), brown);
    FController.RemoveListener(&form);
}
// A failure after the file controller took the record over.
class TfTitleFails : public Tfopeninternetprogress
{
protected:
    // The title is asked for when a success is to be listed, which is after the controller has
    // taken the record. Throwing here places the error exactly between the two.
    QString SuccessBranchTitle() const override { throw Exception(QStringLiteral("no title")); }
};

TEST_F(OpenInternet, AnErrorAfterTheRecordWasTakenOverLeavesItWithTheFileController)
{
    const qint32 adams =
        Upload(QStringLiteral("Anne Adams"), QStringLiteral("A12"), QStringLiteral("Bakery"));
    auto messages = std::make_shared<TProcessUserMessagesStoreInMemory>(QStringLiteral("details"));
    // The upload wrote its patient into the details file, so the list read from it has that one
    // entry. The test owns the list, and the window works on it by pointer.
    const std::unique_ptr<TInternetPersonalDetailsList> records = LoadPersonalDetailsRecords(*messages);
    ASSERT_EQ(records->GetCount(), 1);

    TAnsweringBoxes boxes;
    QStringList failed, reasons;
    TWhenShown<Tfopeninternetprogress> done(
        [&](Tfopeninternetprogress* window) {
            // The title of the success branch could not be had, so the failure branch is the only
            // one.
            ASSERT_EQ(window->tvresults->topLevelItemCount(), 1);
            failed = ChildTexts(window->tvresults->topLevelItem(0));
            reasons = ChildTexts(window->tvresults->topLevelItem(0)->child(0));
            window->bok->click();
        },
        [](Tfopeninternetprogress* window) { return window->IsFinished(); });
    auto* window = Tfperformmultipleasyncmessages::GetInstance<TfTitleFails>();
    window->SetRecords(records.get(), loNotInRecentFiles);
    window->exec();
    // Not counted as opened, although the controller holds the record by now.
    EXPECT_EQ(window->GetNumberOpened(), 0);
    // Takes the list away from the window before the window is given back, as the list belongs to
    // this test.
    window->SetRecords(nullptr, 0);
    window->HideAndRelease();

    EXPECT_EQ(failed, QStringList{records->GetItem(0)->GetDescriptionWithDates()});
    // The text of the exception follows a general introduction, and a help link is added as a
    // second line below the record.
    EXPECT_EQ(reasons,
              (QStringList{"Unexpected error when opening this record: no title", HelpPageLink(4461)}));
    EXPECT_EQ(boxes.texts, QStringList{"0 records opened out of 1"});
    // The error does not take the record back: it is reported as failed, stays in use and is there
    // once.
    ASSERT_EQ(FController.GetDestCount(), 1);
    EXPECT_EQ(FController.getDestRecord(0)->GetRecordReadOnly()->GetDemographic()->GetInternetRecordID(),
              adams);
}
} // namespace
