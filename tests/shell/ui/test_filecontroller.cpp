/*
 * Tests the file controller: which new records it admits beside the open ones, how records move
 * between its two lists, when listeners are told, and how closing and destruction go. Records are
 * handed over to the controller, which shows unused ones in SrcList and those in use in DstList,
 * while the test keeps a raw pointer for comparison. Message boxes are answered by a stub and
 * closing is done by a recording closer, so the tests read lists of texts and calls. Some tests
 * build a controller of their own, where a fresh one per case or its destruction matters.
 */
#include "answering.h"
#include "filecontrollertestsupport.h"

#include "FileController.h"
#include "PatientChangeNotifier.h"
#include "VornListBox.h"
#include "sxexceptions.h"
#include "uiusermessageprocessor.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
// Collects what CheckNewRecord reports. Title and link are joined, so one comparison with an empty
// string shows that both are empty.
class TMessages : public TProcessUserMessage
{
public:
    QStringList texts;
    QStringList titlesAndLinks;
    void ProcessMessage(const QString& title, const QString& text, const QString& link) override
    {
        texts << text;
        titlesAndLinks << title + link;
    }
};

class FileControllerTest : public ::testing::Test
{
protected:
    // The closer is declared before the controller and so outlives it, which matters because the
    // controller's destructor still calls it.
    FileControllerTest() { controller.SetRecordCloser(&closer); }

    // With inUse left at true the record goes into DstList, otherwise into SrcList. The pointer
    // returned is valid until the controller closes the record.
    TSpirometryRecordContainer* Add(const TRecordSpec& spec, bool inUse = true)
    {
        auto record = MakeRecord(spec);
        TSpirometryRecordContainer* raw = record.get();
        controller.AddRecord(std::move(record), inUse);
        return raw;
    }
    void AddUnused(int count)
    {
        // The names run A, B, C and so on, which gives distinct files and a known sort order for
        // up to 26 records.
        for (int i = 0; i < count; ++i)
            Add({.fileName = QStringLiteral("/r/%1.SXF").arg(char('A' + i)),
                 .fullName = QString(char('A' + i))},
                false);
        controller.ListenToAllRecords();
    }

    TAnsweringBoxes boxes;
    TRecordingCloser closer;
    TFileController controller;
};
} // namespace

TEST_F(FileControllerTest, AdmissionOfANewRecordAgainstTheOpenOnes)
{
    // The id -1 does not identify a record: two of these are both admitted, with a clash warning,
    // while two records with id 57 are taken as the same one and the second is refused.
    const TRecordSpec serverNew{.onServer = true, .serverRecordID = -1, .serverPatientID = 8};
    const TRecordSpec server57{.onServer = true, .serverRecordID = 57, .serverPatientID = 9};
    const TRecordSpec fileX{.fileName = "/a/X.SXF"};
    // The default dates end on 10 January 2024. A record from the 10th to the 20th therefore
    // shares one day and clashes, and one from the 11th does not.
    const TRecordSpec patient{.fileName = "/a/P1.SXF", .patientID = "H1", .fullName = "Ann Smith"};
    const QString clash =
        "Data for the same patient during the same dates has already been loaded. Clashes with ";
    // Admission and message are separate results: a clash gives a message and still admits the
    // record, while a refusal gives a message and false.
    struct TCase {
        const char* name;
        TRecordSpec open;
        TRecordSpec next;
        bool inDatabase;
        int options;
        bool admitted;
        QString message; // "" none; a trailing "+" adds the open record's title
    };
    const std::vector<TCase> cases = {
        {"a record not yet on the server, twice", serverNew, serverNew, false, 0, true, clash + "+"},
        {"server record 57 again", server57, server57, false, 0, false,
         "This record has already been opened"},
        {"the same name in another folder",
         fileX,
         {.fileName = "/b/X.SXF"},
         false,
         0,
         false,
         "This record has already been opened"},
        {"a name differing only in case", fileX, {.fileName = "/b/x.SXF"}, false, 0, true, ""},
        {"the same patient, dates touching on one day",
         patient,
         {.fileName = "/a/P2.SXF",
          .patientID = "H1",
          .fullName = "Ann Smith",
          .first = EncodeDate(2024, 1, 10),
          .last = EncodeDate(2024, 1, 20)},
         false,
         0,
         true,
         clash + "+"},
        {"the same patient on the next day",
         patient,
         {.fileName = "/a/P2.SXF",
          .patientID = "H1",
          .fullName = "Ann Smith",
          .first = EncodeDate(2024, 1, 11),
          .last = EncodeDate(2024, 1, 20)},
         false,
         0,
         true,
         ""},
        {"the same dates, no patient id",
         {.fileName = "/a/P1.SXF", .fullName = "Ann Smith"},
         {.fileName = "/a/P2.SXF", .fullName = "Ann Smith"},
         false,
         0,
         true,
         ""},
        {"in the records database",
         fileX,
         {.fileName = "/b/Y.SXF"},
         true,
         0,
         false,
         "This file is in the Serix Database and is not to be modified externally."},
        {"in the records database, admitted by bit 2",
         fileX,
         {.fileName = "/b/Y.SXF"},
         true,
         loAdmitWhenInDatabase,
         true,
         ""},
        {"in the records database, other bits",
         fileX,
         {.fileName = "/b/Y.SXF"},
         true,
         loReadOnly | loNotInRecentFiles,
         false,
         "This file is in the Serix Database and is not to be modified externally."},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TFileController fc;
        auto open = MakeRecord(c.open);
        // The title has to be read before the move below, after which open is empty.
        const QString openTitle = open->GetRecordReadOnly()->GetTitleWithDates();
        fc.AddRecord(std::move(open), false);
        auto next = MakeRecord(c.next);
        next->GetRecord()->GetDemographic()->SetInRecordsDatabase(c.inDatabase);
        TMessages messages;
        EXPECT_EQ(fc.CheckNewRecord(*next->GetRecordReadOnly(), messages, c.options), c.admitted);
        QString expected = c.message;
        // For a clash the "+" is chopped off and the open record's title put in its place, so the
        // expected text ends with the title the user would see in the list.
        if (expected.endsWith('+'))
            expected = expected.chopped(1) + openTitle;
        EXPECT_EQ(messages.texts, expected.isEmpty() ? QStringList() : QStringList{expected});
        for (const QString& titleAndLink : messages.titlesAndLinks)
            EXPECT_EQ(titleAndLink, QString());
    }
}

TEST_F(FileControllerTest, TheClashWarningNamesTheFirstClashNotInUseFirst)
{
    const TRecordSpec a{.fileName = "/a/A.SXF", .patientID = "H1", .fullName = "Ann Smith"};
    TSpirometryRecordContainer* inUse = Add(a, true);
    // Both open records clash with the new one: A has the same default dates, and B covers 5 to 6
    // January, inside them. B is named although A was added first, because the records not in use
    // are searched first, and a single message is given for the two.
    TSpirometryRecordContainer* notInUse = Add({.fileName = "/a/B.SXF",
                                                .patientID = "H1",
                                                .fullName = "Ann Smith",
                                                .first = EncodeDate(2024, 1, 5),
                                                .last = EncodeDate(2024, 1, 6)},
                                               false);
    auto next = MakeRecord({.fileName = "/a/C.SXF", .patientID = "H1", .fullName = "Ann Smith"});
    TMessages messages;
    EXPECT_TRUE(controller.CheckNewRecord(*next->GetRecordReadOnly(), messages, 0));
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_TRUE(messages.texts[0].endsWith(notInUse->GetRecordReadOnly()->GetTitleWithDates()));
    EXPECT_FALSE(messages.texts[0].endsWith(inUse->GetRecordReadOnly()->GetTitleWithDates()));
}

TEST_F(FileControllerTest, IsFileOpenComparesWholeNamesExactly)
{
    // The whole path counts here, unlike in CheckNewRecord, which refuses the same file name even
    // from another folder.
    Add({.fileName = "/a/X.SXF"});
    EXPECT_TRUE(controller.IsFileOpen("/a/X.SXF"));
    EXPECT_FALSE(controller.IsFileOpen("/a/x.SXF"));
    EXPECT_FALSE(controller.IsFileOpen("/b/X.SXF"));
}

TEST_F(FileControllerTest, HeldNotificationsReachNoListenerAndTheTextsWaitForTheEnd)
{
    // Both listeners write to one log, so the order between them can be checked as well.
    // AddListener itself sends RecordsChanged to the newcomer, which accounts for the two entries
    // before any record exists.
    QStringList log;
    TLoggingListener first("first", log), second("second", log);
    controller.AddListener(&first);
    controller.AddListener(&second);
    EXPECT_EQ(log, QStringList({"first.RecordsChanged", "second.RecordsChanged"}));
    TSpirometryRecordContainer* a = Add({.fileName = "/r/A.SXF", .fullName = "Ann"});
    TSpirometryRecordContainer* b = Add({.fileName = "/r/B.SXF", .fullName = "Bob"});
    controller.ListenToAllRecords();
    const QStringList before = EntryTexts(*controller.DstList);
    log.clear();

    controller.BeginUpdate();
    // The events lie in February and March, after the records' own dates, so both titles change.
    // While the update is held the list keeps the old texts.
    a->GetRecord()->AddEvent(etGoToBed, EncodeDate(2024, 2, 1) + EncodeTime(22, 0, 0, 0));
    b->GetRecord()->AddEvent(etGoToBed, EncodeDate(2024, 3, 1) + EncodeTime(22, 0, 0, 0));
    EXPECT_EQ(log, QStringList());
    EXPECT_EQ(EntryTexts(*controller.DstList), before);

    controller.EndUpdate();
    // The two held changes arrive as one RecordsChanged per listener, not as one for each record.
    EXPECT_EQ(log, QStringList({"first.RecordsChanged", "second.RecordsChanged"}));
    EXPECT_EQ(EntryTexts(*controller.DstList), QStringList({a->GetRecordReadOnly()->GetTitleWithDates(),
                                                            b->GetRecordReadOnly()->GetTitleWithDates()}));
    EXPECT_NE(EntryTexts(*controller.DstList), before);

    // Not held: every listener in order, with the record and its code.
    log.clear();
    a->GetRecord()->AddEvent(etGoToBed, EncodeDate(2024, 4, 1) + EncodeTime(22, 0, 0, 0));
    // One AddEvent may send several notifications, so the log is read in pairs: the entry of
    // first, then the same entry of second. For "first.RecordChanged 3", mid(5) leaves
    // ".RecordChanged 3", to which "second" is put in front.
    ASSERT_FALSE(log.isEmpty());
    ASSERT_EQ(log.size() % 2, 0);
    for (int i = 0; i < log.size(); i += 2) {
        EXPECT_TRUE(log[i].startsWith("first.RecordChanged ")) << log[i].toStdString();
        EXPECT_EQ(log[i + 1], "second" + log[i].mid(5));
    }
    EXPECT_EQ(log.last(), "second.RecordChanged 3");
    EXPECT_EQ(second.lastRecord, a);
    EXPECT_EQ(controller.DstList->item(0)->text(), a->GetRecordReadOnly()->GetTitleWithDates());

    controller.RemoveListener(&first);
    controller.RemoveListener(&first); // unknown now: ignored
    log.clear();
    controller.Changed();
    EXPECT_EQ(log, QStringList({"second.RecordsChanged"}));
    // The listeners are locals that die before the fixture's controller, so both must be off its
    // list when the test ends.
    controller.RemoveListener(&second);
}

TEST_F(FileControllerTest, TheListsOfAllRecordsAndRecordsInUseFollowTheListBoxes)
{
    // The names separate the possible orders: by first name it is Amy, Bob, Zed, by surname it
    // would be Zed, Amy, Bob, which is also the order of adding.
    TSpirometryRecordContainer* zed = Add({.fileName = "/r/1.SXF", .fullName = "Zed Able"}, true);
    TSpirometryRecordContainer* amy = Add({.fileName = "/r/2.SXF", .fullName = "Amy Baker"}, false);
    TSpirometryRecordContainer* bob = Add({.fileName = "/r/3.SXF", .fullName = "Bob Cole"}, true);
    controller.ListenToAllRecords();
    EXPECT_EQ(controller.GetSrcCount(), 1);
    EXPECT_EQ(controller.GetDestCount(), 2);
    EXPECT_EQ(controller.GetTotalCount(), 3);
    // Sorted by first name.
    ASSERT_EQ(controller.GetAllRecords()->GetCount(), 3);
    EXPECT_EQ(controller.getAllRecord(0), amy);
    EXPECT_EQ(controller.getAllRecord(1), bob);
    EXPECT_EQ(controller.getAllRecord(2), zed);
    // In the list box's order, which sorts by title.
    ASSERT_EQ(controller.GetDestRecords()->GetCount(), 2);
    EXPECT_EQ(controller.getDestRecord(0), bob);
    EXPECT_EQ(controller.getDestRecord(1), zed);
}

TEST_F(FileControllerTest, TheChooser)
{
    // Nothing open.
    EXPECT_EQ(controller.ChooseRecords("Choose", "Yes", "No"), mrCancel);
    EXPECT_EQ(boxes.texts, QStringList({TFileController::NotLoadedText()}));
    EXPECT_FALSE(controller.RequireLoadedRecords());
    EXPECT_FALSE(controller.RequireChosenRecords());
    EXPECT_EQ(boxes.texts.last(), TFileController::NotChosenText());
    boxes.texts.clear();

    // One record, not in use: moved into use, nothing shown.
    TSpirometryRecordContainer* only = Add({.fileName = "/r/A.SXF"}, false);
    EXPECT_EQ(controller.ChooseRecords("Choose", "Yes", "No"), mrOK);
    EXPECT_FALSE(controller.isVisible());
    EXPECT_EQ(controller.GetDestCount(), 1);
    EXPECT_EQ(controller.getDestRecord(0), only);
    EXPECT_TRUE(boxes.texts.isEmpty());

    // Two records, none in use: OK keeps the chooser open with the message; then one chosen.
    controller.actnAllLeft->trigger();
    Add({.fileName = "/r/B.SXF"}, false);
    bool shownWithTexts = false;
    bool stillOpenAfterOK = false;
    // ChooseRecords does not return until the chooser closes, so the clicks are queued beforehand
    // and run inside its event loop.
    QTimer::singleShot(0, &controller, [&] {
        shownWithTexts = controller.isVisible() && controller.windowTitle() == "Choose" &&
                         controller.YesLabel->text() == "Yes" && controller.NoLabel->text() == "No";
        QTest::mouseClick(controller.btnOK, Qt::LeftButton);
        stillOpenAfterOK = controller.isVisible();
        controller.SrcList->setCurrentRow(1, QItemSelectionModel::ClearAndSelect);
        // Shortcuts fire in the active window only, so the chooser is made active before Ctrl+K is
        // sent.
        QApplication::setActiveWindow(&controller);
        QTest::keyClick(controller.SrcList, Qt::Key_K, Qt::ControlModifier); // ">"
        // Without a chosen record the second OK would leave the chooser open and the test would
        // hang. Rejecting ends the loop, and the check for mrOK then fails.
        if (controller.GetDestCount() == 0)
            controller.reject(); // the shortcut did not work
        QTest::mouseClick(controller.btnOK, Qt::LeftButton);
    });
    EXPECT_EQ(controller.ChooseRecords("Choose", "Yes", "No"), mrOK);
    EXPECT_TRUE(shownWithTexts);
    EXPECT_TRUE(stillOpenAfterOK);
    EXPECT_EQ(boxes.texts, QStringList({TFileController::NotChosenText()}));
    EXPECT_EQ(controller.GetDestCount(), 1);
    EXPECT_EQ(controller.GetDestRecords()->GetCount(), 1);

    QTimer::singleShot(0, &controller, [&] { QTest::mouseClick(controller.btnCancel, Qt::LeftButton); });
    EXPECT_EQ(controller.ChooseRecords("Choose", "Yes", "No"), mrCancel);
}

TEST_F(FileControllerTest, MoveCommandsSelectTheFirstSelectedPositionAfterwards)
{
    // After a move the selection goes to the lowest position that was selected, limited to the
    // last row left. Moving rows 1 and 3 leaves A and C with row 1, C, selected; moving row 3
    // leaves three rows, so the selection falls back to row 2. With nothing selected nothing moves
    // and row 0 is selected.
    const struct {
        const char* name;
        QList<int> selected;
        QList<int> moved; // rows of the four entries "A".."D"
        int selectedAfter;
    } cases[] = {
        {"rows 1 and 3", {1, 3}, {1, 3}, 1},
        {"the last row", {3}, {3}, 2},
        {"nothing selected", {}, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TFileController fc;
        for (int i = 0; i < 4; ++i)
            fc.AddRecord(MakeRecord({.fileName = QStringLiteral("/r/%1.SXF").arg(char('A' + i)),
                                     .fullName = QString(char('A' + i))}),
                         false);
        const QStringList texts = EntryTexts(*fc.SrcList);
        fc.SrcList->clearSelection();
        for (int row : c.selected)
            fc.SrcList->item(row)->setSelected(true);
        fc.actnOneRight->trigger();
        // The expected remainder is the full list less the moved texts. The four titles differ, so
        // removeOne takes the right entry.
        QStringList moved, kept = texts;
        for (int row : c.moved) {
            moved << texts[row];
            kept.removeOne(texts[row]);
        }
        EXPECT_EQ(EntryTexts(*fc.DstList), moved);
        EXPECT_EQ(EntryTexts(*fc.SrcList), kept);
        EXPECT_EQ(SelectedRows(*fc.SrcList), QList<int>({c.selectedAfter}));
        EXPECT_EQ(fc.GetDestRecords()->GetCount(), moved.size());
    }
}

TEST_F(FileControllerTest, MoveCommandsTheirWordsAndWhenTheyAreEnabled)
{
    const struct {
        QAction* action;
        const char* caption;
        const char* hint;
        const char* shortcut;
    } commands[] = {
        {controller.actnAllLeft, "<<", "Move All Files From Right To Left", "Ctrl+H"},
        {controller.actnOneLeft, "<", "Move Selected Files From Right To Left", "Ctrl+J"},
        {controller.actnOneRight, ">", "Move Selected Files From Left To Right", "Ctrl+K"},
        {controller.actnAllRight, ">>", "Move All Files From Left To Right", "Ctrl+L"},
    };
    for (const auto& c : commands) {
        EXPECT_EQ(c.action->text(), c.caption);
        EXPECT_EQ(c.action->toolTip(), c.hint);
        EXPECT_EQ(c.action->shortcut(), QKeySequence(c.shortcut));
        EXPECT_FALSE(c.action->isEnabled());
    }
    // Three unused records and none in use: the commands to the right come on and those to the
    // left stay off.
    AddUnused(3);
    EXPECT_FALSE(controller.actnAllLeft->isEnabled());
    EXPECT_FALSE(controller.actnOneLeft->isEnabled());
    EXPECT_TRUE(controller.actnOneRight->isEnabled());
    EXPECT_TRUE(controller.actnAllRight->isEnabled());

    controller.actnAllRight->trigger();
    EXPECT_EQ(controller.GetSrcCount(), 0);
    EXPECT_EQ(controller.GetDestCount(), 3);
    EXPECT_TRUE(controller.actnAllLeft->isEnabled());
    EXPECT_FALSE(controller.actnAllRight->isEnabled());
    EXPECT_FALSE(controller.actnOneRight->isEnabled());

    controller.actnAllLeft->trigger();
    EXPECT_EQ(controller.GetSrcCount(), 3);
    EXPECT_EQ(SelectedRows(*controller.DstList), QList<int>());
    EXPECT_FALSE(controller.actnOneLeft->isEnabled());
}

TEST_F(FileControllerTest, DeleteClosesTheSelectedEntriesOnlyWhenThereAreAny)
{
    QStringList log;
    TLoggingListener listener("listener", log);
    AddUnused(4);
    controller.AddListener(&listener);
    // Selection and log are emptied, so that what follows comes from the Delete key alone.
    controller.SrcList->clearSelection();
    log.clear();

    QTest::keyClick(controller.SrcList, Qt::Key_Delete);
    EXPECT_EQ(closer.calls, QStringList());
    EXPECT_EQ(controller.GetSrcCount(), 4);
    EXPECT_EQ(log, QStringList());

    const QStringList texts = EntryTexts(*controller.SrcList);
    // Rows 1 and 2 go in one call to the closer and one notification. The selection stays at
    // position 1, which now holds the former row 3.
    controller.SrcList->item(1)->setSelected(true);
    controller.SrcList->item(2)->setSelected(true);
    QTest::keyClick(controller.SrcList, Qt::Key_Delete);
    EXPECT_EQ(closer.calls, QStringList({"CloseSelected SrcList"}));
    EXPECT_EQ(EntryTexts(*controller.SrcList), QStringList({texts[0], texts[3]}));
    EXPECT_EQ(SelectedRows(*controller.SrcList), QList<int>({1}));
    EXPECT_EQ(log, QStringList({"listener.RecordsChanged"}));
    EXPECT_EQ(controller.GetAllRecords()->GetCount(), 2);
    controller.RemoveListener(&listener);
}

TEST_F(FileControllerTest, ClosingGoesThroughTheRecordLoader)
{
    QStringList log;
    TLoggingListener listener("listener", log);
    TSpirometryRecordContainer* unused = Add({.fileName = "/r/A.SXF", .fullName = "A"}, false);
    Add({.fileName = "/r/B.SXF", .fullName = "B"}, true);
    Add({.fileName = "/r/C.SXF", .fullName = "C"}, false);
    controller.ListenToAllRecords();
    controller.AddListener(&listener);

    // Kept by the user: still open, and the lists are rebuilt all the same.
    closer.keep = true;
    log.clear();
    EXPECT_FALSE(controller.CloseRecord(unused));
    EXPECT_EQ(closer.calls, QStringList({"CloseRecordAt SrcList 0"}));
    EXPECT_EQ(log, QStringList({"listener.RecordsChanged"}));
    closer.keep = false;
    // The record is gone after this, so the pointer must not be used again.
    EXPECT_TRUE(controller.CloseRecord(unused));
    EXPECT_EQ(controller.GetAllRecords()->GetCount(), 2);

    closer.calls.clear();
    log.clear();
    controller.CloseAll();
    // One DropAll on DstList leaves the controller empty, although C was in SrcList until then.
    // DropAll is a different call from the CloseAll that destruction makes first.
    EXPECT_EQ(closer.calls, QStringList({"DropAll DstList"}));
    EXPECT_EQ(controller.GetTotalCount(), 0);
    EXPECT_EQ(controller.GetAllRecords()->GetCount(), 0);
    EXPECT_EQ(controller.GetUpdateCount(), 0);
    EXPECT_FALSE(log.isEmpty());
    EXPECT_EQ(log.last(), "listener.RecordsChanged");
    controller.RemoveListener(&listener);
}

TEST(FileController, AFailingCloseStillEndsTheHeldUpdate)
{
    // Throws in the middle of CloseAll. If the update count stayed above zero, later changes would
    // be held back from the listeners for good.
    struct TFailingCloser : TRecordingCloser {
        void DropAll(QListWidget&) override { throw Exception("disk gone"); }
    } closer;
    TFileController fc;
    fc.SetRecordCloser(&closer);
    fc.AddRecord(MakeRecord({.fileName = "/r/A.SXF"}), true);
    EXPECT_THROW(fc.CloseAll(), Exception);
    EXPECT_EQ(fc.GetUpdateCount(), 0);
    // The destructor can call DropAll too, and an exception leaving a destructor would end the
    // program, so the closer is taken off first.
    fc.SetRecordCloser(nullptr);
}

TEST(FileController, AtDestructionTheOpenRecordsCloseWithTheQuestion)
{
    TRecordingCloser closer;
    {
        // The inner scope ends the controller's life before the checks, so that the calls made by
        // its destructor can be read.
        TFileController fc;
        fc.SetRecordCloser(&closer);
        fc.AddRecord(MakeRecord({.fileName = "/r/A.SXF"}), false);
        fc.AddRecord(MakeRecord({.fileName = "/r/B.SXF"}), true);
        EXPECT_EQ(FileController(), &fc);
    }
    EXPECT_EQ(closer.calls, QStringList({"CloseAll SrcList", "CloseAll DstList"}));
    EXPECT_EQ(FileController(), nullptr);

    // What the user still kept cannot outlive the controller.
    closer.calls.clear();
    // With keep set the record survives both CloseAll calls, so a DropAll follows for the list
    // that still holds one. SrcList is empty and gets none.
    closer.keep = true;
    {
        TFileController fc;
        fc.SetRecordCloser(&closer);
        fc.AddRecord(MakeRecord({.fileName = "/r/A.SXF"}), true);
    }
    EXPECT_EQ(closer.calls, QStringList({"CloseAll SrcList", "CloseAll DstList", "DropAll DstList"}));
}

TEST(FileController, OneNotifierSharedByItsHoldersGoesWithTheLastReference)
{
    std::shared_ptr<TPatientChangeNotifier> kept;
    {
        TFileController fc;
        ASSERT_NE(fc.GetPatientNotifier(), nullptr);
        EXPECT_EQ(TPatientChangeNotifier::Instance().get(), fc.GetPatientNotifier());
        // Create hands back the notifier that already exists instead of making a second one, so
        // pointers compared across holders are equal.
        EXPECT_EQ(TPatientChangeNotifier::Create(&fc).get(), fc.GetPatientNotifier());
        kept = TPatientChangeNotifier::Instance();
    }
    // A window's reference keeps it past the controller; the next controller shares it.
    ASSERT_NE(kept, nullptr);
    {
        TFileController fc;
        EXPECT_EQ(fc.GetPatientNotifier(), kept.get());
        // The local reference goes while fc still lives, which makes fc the last holder. Instance
        // is then empty once fc has been destroyed.
        kept.reset();
    }
    EXPECT_EQ(TPatientChangeNotifier::Instance(), nullptr);
}
