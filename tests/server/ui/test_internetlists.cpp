/*
 * Checks the patient and record list frames, from the comparison of two cells up to loading a
 * whole list from the personal details file. The search and sort tests fill a frame with plain
 * text rows, drive it by keys or column clicks and read the outcome back from the tree that List()
 * returns. Later tests add rows from details objects, so that a row can also be found by its
 * server ids. The load test has to set the file name before any load and sets it back at its end.
 */
#include "answering.h"

#include "Demographic.h"
#include "FileController.h"
#include "internetpersonaldetails.h"
#include "personaldetailsfile.h"
#include "sxformat.h"
#include "uinternetlistframes.h"
#include "uusermessagestoreinmemory.h"

#include <QHeaderView>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace
{
using Kind = TInternetListColumnKind;

TEST(InternetListCompare, ComparesEachKindOfColumn)
{
    struct Case {
        Kind kind;
        const char* a;
        const char* b;
        int expected;
    };
    // Digits goes by the digits in a cell as a number: "B3" against "A12" is 3 against 12, so -1,
    // where text order would give 1. The twenty-digit pair is past a 64-bit integer and must still
    // differ in its last place. As a Date, "02/01/2020" comes after "31/12/2019" although its text
    // sorts first.
    const Case cases[] = {
        {Kind::Digits, "B3", "A12", -1},
        {Kind::Digits, "A12", "B3", 1},
        {Kind::Digits, "123456789012", "99", 1}, // longer than an int
        {Kind::Digits, "00012", "12", 0},
        {Kind::Digits, "", "abc", 0},
        {Kind::Digits, "x", "1", -1},
        {Kind::Digits, "98765432109876543210", "98765432109876543211", -1},
        {Kind::Name, "smith", "Smith", 0},
        {Kind::Name, "adams", "Brown", -1},
        {Kind::Name, "Zoe", "anne", 1},
        {Kind::Date, "02/01/2020", "31/12/2019", 1},
        {Kind::Date, "01/03/2020", "01/03/2020", 0},
        {Kind::Date, "15/06/1970", "01/01/2000", -1},
        {Kind::Date, "2 (3)", "01/01/2000", 1}, // not a date: as text
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompareInternetListCells(c.kind, c.a, c.b), c.expected) << c.a << " vs " << c.b;
}

// Adams on row 0 and Adler on row 3 share their first two letters, so only a third letter tells
// them apart.
void Fill(TfrInternetListFrame& frame)
{
    const QList<QStringList> rows = {
        {"101", "Anne", "Adams", "01/01/1970"}, {"102", "Bob", "Brown", "02/02/1971"},
        {"103", "Carl", "Clark", "03/03/1972"}, {"104", "Dora", "Adler", "04/04/1973"},
        {"105", "Eve", "Evans", "05/05/1974"},
    };
    for (const QStringList& row : rows)
        frame.AddRow(row, false);
}

// Gives -1 also when the current item is not selected, because a tree widget can keep a current
// item after its selection is gone.
int CurrentRow(const TfrInternetListFrame& frame)
{
    QTreeWidgetItem* item = frame.List()->currentItem();
    return item && item->isSelected() ? frame.List()->indexOfTopLevelItem(item) : -1;
}

// Each case runs on both kinds of list. The expected rows differ only for a text that matches
// nothing: the patient list keeps row 2 selected, while the record list ends without a selection.
TEST(InternetListSearch, KeysOverFiveRows)
{
    struct Case {
        const char* name;
        int clickRow; // -1: no click first
        QList<int> keys;
        const char* text;
        int patientRow; // the row selected afterwards
        int recordRow;
        const char* panel;
    };
    // In "wraps past the end" the click starts the search on the last row, so Adler on row 3 can
    // only be reached by going on from the top. After backspace the text is "e" again and row 0 is
    // expected, where Anne has an e inside the name, not row 4, where Eve begins with one. Escape
    // empties text and panel but leaves the row found for "ev" selected.
    const Case cases[] = {
        {"one letter", -1, {Qt::Key_C}, "c", 2, 2, " Searching For: c"},
        {"two letters", -1, {Qt::Key_A, Qt::Key_D}, "ad", 0, 0, " Searching For: ad"},
        {"wraps past the end", 4, {Qt::Key_A, Qt::Key_D, Qt::Key_L}, "adl", 3, 3, " Searching For: adl"},
        {"match after wrap", 3, {Qt::Key_B}, "b", 1, 1, " Searching For: b"},
        {"digits of the id", -1, {Qt::Key_1, Qt::Key_0, Qt::Key_5}, "105", 4, 4, " Searching For: 105"},
        {"no match", 2, {Qt::Key_Q}, "q", 2, -1, " Searching For: q"},
        {"backspace", -1, {Qt::Key_E, Qt::Key_Q, Qt::Key_Backspace}, "e", 0, 0, " Searching For: e"},
        {"escape clears", -1, {Qt::Key_E, Qt::Key_V, Qt::Key_Escape}, "", 4, 4, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TfrInternetPatientList patients;
        TfrInternetRecordList records;
        for (TfrInternetListFrame* frame :
             {static_cast<TfrInternetListFrame*>(&patients), static_cast<TfrInternetListFrame*>(&records)}) {
            Fill(*frame);
            frame->show();
            if (c.clickRow >= 0) {
                QTreeWidget* list = frame->List();
                QTreeWidgetItem* item = list->topLevelItem(c.clickRow);
                // Item views take mouse events on their viewport, and visualItemRect answers in
                // viewport coordinates, so the two belong together.
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
            }
            for (int key : c.keys)
                QTest::keyClick(frame->List(), Qt::Key(key));
            EXPECT_EQ(frame->GetSearchText(), c.text);
            EXPECT_EQ(frame->pincrementalsearch->text(), c.panel);
            EXPECT_EQ(CurrentRow(*frame), frame == &patients ? c.patientRow : c.recordRow);
        }
    }
}

// Return emits the tree's own itemDoubleClicked for the row found, here Dora on row 3 after "do",
// so one slot can serve both mouse and keyboard.
TEST(InternetListSearch, EnterOpensAndOffLeavesKeysToTheList)
{
    TfrInternetRecordList records;
    Fill(records);
    records.show();
    QSignalSpy opened(records.List(), &QTreeWidget::itemDoubleClicked);
    QTest::keyClick(records.List(), Qt::Key_D);
    QTest::keyClick(records.List(), Qt::Key_O);
    QTest::keyClick(records.List(), Qt::Key_Return);
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(records.List()->indexOfTopLevelItem(opened[0][0].value<QTreeWidgetItem*>()), 3);

    // Switching the search off hides the panel but keeps the text typed so far. The x must not be
    // added to it, which would give "dox".
    records.SetIncrementalSearch(false);
    EXPECT_TRUE(records.pincrementalsearch->isHidden());
    QTest::keyClick(records.List(), Qt::Key_X);
    EXPECT_EQ(records.GetSearchText(), "do");
}

QStringList Column(const TfrInternetListFrame& frame, int column)
{
    QStringList cells;
    for (int i = 0; i < frame.List()->topLevelItemCount(); ++i)
        cells << frame.List()->topLevelItem(i)->text(column);
    return cells;
}

// The list starts on column 2 in ascending order. A click on the column already in use turns the
// direction to -1, and a click on another column starts again at 1.
TEST(InternetListSort, HeaderClicksChooseColumnAndDirection)
{
    TfrInternetPatientList patients;
    patients.AddRow({"A12", "Anne", "smith", "01/01/1970"}, false);
    patients.AddRow({"B3", "bob", "Adams", "02/02/1960"}, true);
    patients.AddRow({"123456789012", "Carl", "brown", "03/03/1980"}, false);
    EXPECT_EQ(patients.GetSortColumn(), 2);
    patients.Resort();
    EXPECT_EQ(Column(patients, 2), (QStringList{"Adams", "brown", "smith"}));
    patients.ColumnClick(2);
    EXPECT_EQ(patients.GetSortDirection(), -1);
    EXPECT_EQ(Column(patients, 2), (QStringList{"smith", "brown", "Adams"}));
    patients.ColumnClick(0);
    EXPECT_EQ(patients.GetSortDirection(), 1);
    EXPECT_EQ(Column(patients, 0), (QStringList{"B3", "A12", "123456789012"}));
    patients.ColumnClick(3);
    EXPECT_EQ(Column(patients, 3), (QStringList{"02/02/1960", "01/01/1970", "03/03/1980"}));
    // Sorting by date brings B3, the row added as read-only, from the middle to the top, and its
    // icon has to move with it.
    EXPECT_FALSE(patients.List()->topLevelItem(0)->icon(0).isNull()); // the read-only row
    EXPECT_TRUE(patients.List()->topLevelItem(1)->icon(0).isNull());
}
} // namespace

namespace
{
// The record id is ten times the patient id, so patient 3 has record 30 and a mix-up of the two
// ids shows.
std::unique_ptr<TInternetPersonalDetails> Patient(qint32 serverID, const QString& id, const QString& first,
                                                  const QString& family, bool readOnly)
{
    auto details = std::make_unique<TInternetPersonalDetails>();
    details->SetInternetPatientID(serverID);
    details->SetInternetRecordID(serverID * 10);
    details->SetPatientID(id);
    details->SetFirstName(first);
    details->SetFamilyName(family);
    details->SetDOB(EncodeDate(1970, 6, 15));
    details->SetStartDate(EncodeDate(2020, 1, 2));
    details->SetEndDate(EncodeDate(2020, 2, 3));
    details->SetReadOnlyPatient(readOnly);
    return details;
}

// Both details objects are destroyed at the end of the inner block, so the later reads work only
// if the frame has made its own copies.
TEST(InternetListRows, EachRowOwnsACopyOfItsDetails)
{
    TfrInternetPatientList patients;
    patients.SetCheckBoxes(true);
    {
        auto a = Patient(7, "H1", "Anne", "Adams", true);
        auto b = Patient(9, "H2", "Bob", "Brown", false);
        patients.AddPatient(*a);
        patients.AddPatient(*b);
    } // the originals are gone
    QTreeWidgetItem* first = patients.List()->topLevelItem(0);
    EXPECT_EQ(first->text(0), "H1");
    EXPECT_EQ(first->text(3), "15/06/1970");
    EXPECT_FALSE(first->icon(0).isNull());
    EXPECT_EQ(patients.IndexOfServerPatientID(9), 1);
    EXPECT_EQ(patients.IndexOfServerPatientID(8), -1);
    ASSERT_NE(patients.DetailsAt(1), nullptr);
    EXPECT_EQ(patients.DetailsAt(1)->GetFamilyName(), "Brown");
    EXPECT_EQ(patients.DetailsAt(2), nullptr);

    // All three values have to match, without regard to case. "H2" with the family name Smith is
    // refused although the id and first name fit.
    EXPECT_FALSE(patients.SelectPatient("", "", ""));
    EXPECT_FALSE(patients.SelectPatient("H2", "bob", "Smith"));
    EXPECT_TRUE(patients.SelectPatient("h2", "BOB", "brown"));
    EXPECT_EQ(patients.SelectedDetails()->GetInternetPatientID(), 9);
    EXPECT_TRUE(patients.SelectServerPatientID(7));
    EXPECT_EQ(patients.SelectedDetails()->GetInternetPatientID(), 7);

    EXPECT_FALSE(patients.AnyChecked());
    patients.List()->topLevelItem(1)->setCheckState(0, Qt::Checked);
    EXPECT_TRUE(patients.AnyChecked());
    TfrInternetPatientList chosen;
    patients.CopyCheckedTo(chosen);
    ASSERT_EQ(chosen.List()->topLevelItemCount(), 1);
    EXPECT_EQ(chosen.DetailsAt(0)->GetPatientID(), "H2");

    patients.ClearRows();
    EXPECT_EQ(patients.List()->topLevelItemCount(), 0);
    EXPECT_FALSE(patients.HasSelection());

    TfrInternetRecordList records;
    records.AddRecord(*Patient(3, "H3", "Carl", "Clark", false));
    EXPECT_EQ(records.List()->topLevelItem(0)->text(3), "02/01/2020");
    EXPECT_EQ(records.List()->topLevelItem(0)->text(4), "03/02/2020");
    EXPECT_EQ(records.IndexOfServerRecordID(30), 0);
}
TEST(InternetListRows, ScrollRowToTopAndAutoSizeColumns)
{
    TfrInternetRecordList frame;
    frame.resize(320, 200);
    frame.show();
    QTreeWidget* list = frame.List();
    for (int i = 0; i < 40; ++i)
        frame.AddRow({QString::number(i), QStringLiteral("Bartholomew-Maximilian"), QStringLiteral("X"),
                      QStringLiteral("01/01/2020"), QStringLiteral("02/01/2020")},
                     false);
    // The row above the one asked for stays in view, so asking for 20 puts 19 at the top. Row 0
    // has none above it and comes first itself.
    frame.ScrollRowToTop(20);
    EXPECT_EQ(list->indexOfTopLevelItem(list->itemAt(QPoint(5, 1))), 19);
    frame.ScrollRowToTop(0);
    EXPECT_EQ(list->indexOfTopLevelItem(list->itemAt(QPoint(5, 1))), 0);

    // The bare content width is measured anew in each round, since check boxes take up room in
    // column 0. AutoSizeColumns must add 16 pixels to it, or 32 with check boxes.
    for (const bool checks : {false, true}) {
        frame.SetCheckBoxes(checks);
        list->resizeColumnToContents(0);
        const int content = list->columnWidth(0);
        frame.AutoSizeColumns();
        EXPECT_EQ(list->columnWidth(0), content + (checks ? 32 : 16));
        EXPECT_GE(list->columnWidth(1), list->fontMetrics().horizontalAdvance("Bartholomew-Maximilian"));
        // A short content leaves the header readable.
        EXPECT_GE(list->columnWidth(2), list->header()->sectionSizeHint(2));
    }
}

TEST(InternetPatientList, ShowsTheNamesOfAnOpenRecordAndTellsOfAMissingFile)
{
    QTemporaryDir home;
    const QString file = home.filePath("details.spd");
    SetPersonalDetailsFileName(file);
    TAnsweringMessageAndUrl popups;
    TfrInternetPatientList patients;
    // filePath only builds a name and creates nothing, so this first load finds no file. It must
    // fail with one message and no rows.
    EXPECT_FALSE(patients.LoadPatients());
    EXPECT_EQ(popups.texts.size(), 1);
    EXPECT_EQ(patients.List()->topLevelItemCount(), 0);

    TProcessUserMessagesStoreInMemory messages("details");
    for (const auto& details :
         {Patient(5, "H5", "Anne", "Adams", false), Patient(6, "H6", "Bob", "Brown", true)})
        ASSERT_TRUE(SavePersonalDetailsEntry(*details, file, messages, "title", "text"));
    // The record of patient 6 is open with names not saved yet.
    TFileController controller;
    auto open = std::make_unique<TSpirometryRecordContainer>();
    TDemographic* header = open->GetRecord()->GetDemographic();
    // The database mark and patient id 6 tie this open record to the saved entry of Bob Brown. The
    // load must then show Robert Browning, while patient 5, who has no open record, keeps the
    // names from the file.
    header->SetInInternetDatabase(true);
    header->SetInternetPatientID(6);
    header->SetPatientID("H6");
    header->SetFirstName("Robert");
    header->SetFamilyName("Browning");
    controller.AddRecord(std::move(open));
    controller.ListenToAllRecords();

    EXPECT_TRUE(patients.LoadPatients());
    QStringList rows;
    for (int i = 0; i < patients.List()->topLevelItemCount(); ++i)
        rows << patients.List()->topLevelItem(i)->text(1) + " " + patients.List()->topLevelItem(i)->text(2);
    EXPECT_EQ(rows, (QStringList{"Anne Adams", "Robert Browning"}));
    EXPECT_EQ(popups.texts.size(), 1);

    EXPECT_TRUE(patients.LoadPatients(
        [](const TInternetPersonalDetails& d) { return d.GetInternetPatientID() == 5; }));
    EXPECT_EQ(patients.List()->topLevelItemCount(), 1);
    EXPECT_EQ(patients.GetSearchText(), "");
    EXPECT_EQ(patients.pincrementalsearch->text(), "");

    TfrInternetRecordList records;
    // The file has two entries, but the load also returns false when the filter accepts none of
    // them.
    EXPECT_FALSE(records.LoadRecords([](const TInternetPersonalDetails&) { return false; }));
    EXPECT_TRUE(records.LoadRecords());
    EXPECT_EQ(records.List()->topLevelItemCount(), 2);
    // The name is kept outside the frames and would otherwise still point into the temporary
    // directory, which is deleted with home.
    SetPersonalDetailsFileName(QString());
}
} // namespace
