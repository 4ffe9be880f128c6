// Supplemental information: the one-value dialog with the pick lists, the record's values and pick
// lists, and the CSV import over record files in temporary folders and, in EPR mode, the EPR.

#include "eprmodulefixture.h"

#include "Demographic.h"
#include "FileController.h"
#include "Patients.h"
#include "VornListBox.h"
#include "VornPageControl.h"
#include "WizardStep.h"
#include "answering.h"
#include "fixturerecords.h"
#include "modalwindows.h"
#include "ufImportSuppInfo.h"
#include "ufSupplementalInfo.h"
#include "ufUserValues.h"
#include "uiusermessageprocessor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

namespace
{

// The options' pick lists for one test: "Site" restricted to North and South, "Job" free with Baker.
struct TPickLists {
    // The lists go into the options shared by the whole program, in a fixed order: Site becomes
    // item 0 and Job item 1, and the tests below count on those positions.
    TPickLists()
    {
        auto site = std::make_unique<TKeyNameValues>();
        site->SetName("Site");
        site->SetRestrict(true);
        site->AddValue("North");
        site->AddValue("South");
        auto job = std::make_unique<TKeyNameValues>();
        job->SetName("Job");
        job->AddValue("Baker");
        // Emptied first, so that lists another test may have left behind cannot shift the
        // positions or add names to the ones expected here.
        SerixOptions().GetKeyNameValues().Clear();
        SerixOptions().GetKeyNameValues().Add(std::move(site));
        SerixOptions().GetKeyNameValues().Add(std::move(job));
    }
    // Leaves the shared options empty for the next test; lists that were there before the
    // constructor ran are not put back.
    ~TPickLists() { SerixOptions().GetKeyNameValues().Clear(); }
};

// Keeps the order of the lists, so a comparison also checks where a new or removed name ended up.
QStringList Names(const TKeyNameValuesList& lists)
{
    QStringList names;
    for (int i = 0; i < lists.GetCount(); ++i)
        names << lists.GetItem(i)->GetName();
    return names;
}

// Joins each entry as name=value in stored order. An entry with an empty value still shows, as
// "Site=", and so differs from an entry that is gone.
QStringList Entries(const TSpirometryRecordReadOnly& record)
{
    const TVornStringListReadOnly* list = record.GetDemographic()->GetSupplementalInformations();
    QStringList entries;
    for (int i = 0; i < list->GetCount(); ++i)
        entries << list->GetName(i) + "=" + list->GetValueFromIndex(i);
    return entries;
}

QStringList ComboItems(const QComboBox& combo)
{
    QStringList items;
    for (int i = 0; i < combo.count(); ++i)
        items << combo.itemText(i);
    return items;
}

TEST(SupplementalInfo, ARestrictedPickListOffersOnlyItsValues)
{
    TPickLists pickLists;
    TAnsweringBoxes boxes;
    TfSupplementalInfo form;
    // The pick lists, the present names and the name are set before the value, so that the value
    // meets the list of its own name: "East" against North and South.
    form.SetPickLists(&SerixOptions().GetKeyNameValues());
    form.SetPresentNames({"Site", "Job"});
    form.SetName("Site");
    form.SetValue("East"); // not among its values
    form.show();
    EXPECT_EQ(form.windowTitle(), "Supplemental Information");
    EXPECT_EQ(ComboItems(*form.cbName), QStringList({"Site", "Job"}));
    EXPECT_EQ(ComboItems(*form.cbValue), QStringList({"North", "South"}));
    EXPECT_TRUE(form.IsValueRestricted());
    EXPECT_FALSE(form.cbValue->isEditable());
    // "East" is not kept as typed text: the restricted combo box cannot show it, so the value
    // reads as empty instead of falling back to North.
    EXPECT_EQ(form.GetValue(), QString());

    // A free list keeps what was typed.
    form.cbValue->setCurrentIndex(1);
    form.cbName->setEditText("Job");
    EXPECT_FALSE(form.IsValueRestricted());
    EXPECT_EQ(ComboItems(*form.cbValue), QStringList{"Baker"});
    EXPECT_EQ(form.GetValue(), "South");
    // No pick list: free, empty.
    form.cbName->setEditText("Shift");
    EXPECT_TRUE(form.cbValue->isEditable());
    EXPECT_EQ(form.cbValue->count(), 0);

    // A null message means that OK accepts the name and closes the dialog. The dialog was opened
    // for "Site", so that name counts as its own although it is among the present names, while
    // "Job" belongs to another entry.
    const struct {
        const char* name;
        const char* message;
    } cases[] = {
        {"", "Please enter the name of the information"},
        {"Job", "This name is already present, please enter a different one"},
        {"Site", nullptr}, // its own name
        {"Shift", nullptr},
    };
    for (const auto& c : cases) {
        // The texts pile up over the cases, so each case starts with none. The dialog is shown
        // again because an accepted case has closed it: "Site" closes it before "Shift" is tried.
        boxes.texts.clear();
        form.show();
        form.cbName->setEditText(c.name);
        QTest::mouseClick(form.btnOK, Qt::LeftButton);
        EXPECT_EQ(boxes.texts, c.message ? QStringList{c.message} : QStringList()) << c.name;
        // A refused name must leave the dialog open for correction; only an accepted one hides it.
        EXPECT_EQ(form.isVisible(), c.message != nullptr) << c.name;
    }
    // The last case left the name at "Shift", which has no pick list, so the value must still be
    // free after the dialog was closed.
    EXPECT_TRUE(form.cbValue->isEditable());
}

class UserValuesTest : public ::testing::Test
{
protected:
    // Declaration order matters: the pick lists are in the options before the form is built, and
    // both they and the record outlive the form, since members are destroyed in reverse order.
    TPickLists pickLists;
    TSpirometryRecordContainer record;
    TfUserValues form;

    void SetUp() override
    {
        // The record gets one entry with a pick list, Site, and one without, Shoe, so the tests
        // see both kinds side by side.
        MakeDayWorkerRecord(*record.GetRecord());
        TStringList entries;
        entries.Add("Site=North");
        entries.Add("Shoe=9");
        record.GetRecord()->GetDemographic()->SetSupplementalInformations(entries);
        // The record is handed over before the form is shown, so the first display already has its
        // two entries.
        form.SetRecord(record.GetRecord());
        form.show();
    }
    // Reads the names from the widget, not from the options, so it shows the edits that are still
    // waiting for OK.
    QStringList ListNames() const
    {
        QStringList names;
        for (int i = 0; i < form.lbPickListNames->count(); ++i)
            names << form.lbPickListNames->item(i)->text();
        return names;
    }
};

TEST_F(UserValuesTest, ShowsTheRecordsValuesAndThePickLists)
{
    EXPECT_EQ(form.pcPages->currentIndex(), 0);
    // An assertion rather than an expectation, because the lines below use the second item, which
    // would be null with fewer rows.
    ASSERT_EQ(form.lvValues->topLevelItemCount(), 2);
    EXPECT_EQ(form.lvValues->topLevelItem(1)->text(0), "Shoe");
    EXPECT_EQ(form.lvValues->topLevelItem(1)->text(1), "9");
    EXPECT_EQ(ListNames(), QStringList({"Site", "Job"}));
    // The first name is selected without a click, so the values and the restriction shown below
    // are those of Site: two values, ticked.
    EXPECT_EQ(form.lbPickListNames->currentRow(), 0);
    EXPECT_EQ(form.lbPickListValues->count(), 2);
    EXPECT_EQ(form.lbPickListValues->currentRow(), 0);
    EXPECT_TRUE(form.cbRestrict->isChecked());
}

TEST_F(UserValuesTest, PickListEditsRestoreTheSelection)
{
    // One answer is used up by each query, in order: AddName gets "Shift" with blanks around it,
    // AddValue "Night", EditName only blanks, and the last AddName a cancel.
    TAnsweringInputQueries answers({"  Shift  ", "Night", "   ", std::nullopt});
    form.AddName();
    // The blanks around the typed name are trimmed before it is stored, and the new list goes to
    // the end.
    EXPECT_EQ(ListNames(), QStringList({"Site", "Job", "Shift"}));
    EXPECT_EQ(form.lbPickListNames->currentRow(), 2); // grown: the last
    EXPECT_EQ(form.lbPickListValues->count(), 0);
    form.AddValue();
    EXPECT_EQ(form.lbPickListValues->item(0)->text(), "Night");
    EXPECT_EQ(form.lbPickListValues->currentRow(), 0);
    // Edited to blanks: a pick list with an empty name.
    form.EditName();
    EXPECT_EQ(ListNames(), QStringList({"Site", "Job", ""}));
    EXPECT_EQ(answers.captions,
              QStringList({"New Pick List", "New Pick List Value", "Change Pick List name"}));
    EXPECT_EQ(answers.prompts,
              QStringList({"Name of Information:", "Value of Information:", "Name of Information:"}));
    // The edit query starts with the current name. It is the third query so far, so its preset is
    // the last one recorded.
    EXPECT_EQ(answers.presets.last(), "Shift");
    // Cancelled: no change.
    form.AddName();
    // Still three: Site, Job and the one with the empty name.
    EXPECT_EQ(ListNames().size(), 3);

    // Back to Site with South, its second value, selected. Removing South leaves only North, so
    // row 1 no longer exists and the selection moves to row 0.
    form.lbPickListNames->setCurrentRow(0);
    form.lbPickListValues->setCurrentRow(1);
    form.RemoveValue(); // shrunk: the old index or the last
    EXPECT_EQ(form.lbPickListValues->currentRow(), 0);
    form.cbRestrict->click();
    // The click reaches the form's working copy at once; the options are checked further down and
    // must still have the old setting.
    EXPECT_FALSE(form.GetWorkingPickLists().GetItem(0)->GetRestrict());
    // Removes the list with the empty name, row 2 of three. Two are left, so the selection falls
    // back to row 1, Job, whose first value is Baker.
    form.lbPickListNames->setCurrentRow(2);
    form.RemoveName();
    EXPECT_EQ(form.lbPickListNames->currentRow(), 1);
    EXPECT_EQ(form.lbPickListValues->currentRow(), 0); // the number of names changed: the first value
    // Nothing reaches the options before OK.
    EXPECT_EQ(SerixOptions().GetKeyNameValues().GetCount(), 2);
    // Site is still restricted in the options although the box was unticked above: the form edits
    // a copy of the lists.
    EXPECT_TRUE(SerixOptions().GetKeyNameValues().GetItem(0)->GetRestrict());
}

TEST_F(UserValuesTest, OKStoresValuesAndPickListsAndCancelNothing)
{
    // The handler is set up before AddRow because the dialog opens inside that call. It must press
    // OK itself, or the dialog would stay open and the call would not return.
    WhenOpen<TfSupplementalInfo>([](TfSupplementalInfo* one) {
        one->cbName->setEditText("Job");
        one->cbValue->setEditText("Baker");
        QTest::mouseClick(one->btnOK, Qt::LeftButton);
    });
    form.AddRow();
    // EditRow works on the current item, so Site is made current first; the handler then changes
    // its value from North to South.
    form.lvValues->setCurrentItem(form.lvValues->topLevelItem(0));
    WhenOpen<TfSupplementalInfo>([](TfSupplementalInfo* one) {
        EXPECT_EQ(one->GetName(), "Site");
        one->cbValue->setCurrentIndex(1);
        QTest::mouseClick(one->btnOK, Qt::LeftButton);
    });
    form.EditRow();
    // The Site row may still be selected from the edit. It is cleared so that only Shoe, row 1, is
    // removed. The form now holds Site=South and Job=Baker, while the record is untouched.
    form.lvValues->clearSelection();
    form.lvValues->topLevelItem(1)->setSelected(true);
    form.RemoveRows();

    // Cancel first: nothing changes.
    TAnsweringInputQueries answers({"Shift"});
    form.AddName();
    QTest::mouseClick(form.btnCancel, Qt::LeftButton);
    // None of the add, edit and remove steps has reached the record: the old value, the removed
    // entry and the order are all as in SetUp.
    EXPECT_EQ(Entries(*record.GetRecordReadOnly()), QStringList({"Site=North", "Shoe=9"}));
    EXPECT_EQ(Names(SerixOptions().GetKeyNameValues()), QStringList({"Site", "Job"}));

    // Showing the form again starts from the record and the options once more. Job can therefore
    // be added a second time without counting as present, and Site is North again in the final
    // result.
    form.show();
    WhenOpen<TfSupplementalInfo>([](TfSupplementalInfo* one) {
        one->cbName->setEditText("Job");
        one->cbValue->setEditText("Baker");
        QTest::mouseClick(one->btnOK, Qt::LeftButton);
    });
    form.AddRow();
    // The first answer was used up before the cancel, so the queue is filled again for this round.
    answers.answers = {"Shift"};
    form.AddName();
    // One press of OK stores both kinds of edits: the entries in the record and the pick lists in
    // the shared options.
    QTest::mouseClick(form.btnOK, Qt::LeftButton);
    EXPECT_EQ(Entries(*record.GetRecordReadOnly()), QStringList({"Site=North", "Shoe=9", "Job=Baker"}));
    EXPECT_EQ(Names(SerixOptions().GetKeyNameValues()), QStringList({"Site", "Job", "Shift"}));
}

TEST(SuppInfoFileKey, TakesTheBaseNameWithEitherSeparator)
{
    // Only the last extension is cut, so "a.b.sxf" gives "a.b", and a field without one stays
    // whole. Backslashes count as separators on every platform, because the CSV may come from
    // another system.
    const struct {
        const char* field;
        const char* key;
    } cases[] = {{"k1", "k1"},
                 {"k1.sxf", "k1"},
                 {"C:\\data\\k2.SXF", "k2"},
                 {"/srv/x/k3.sdf", "k3"},
                 {"..\\..\\k4.sxf", "k4"},
                 {"a.b.sxf", "a.b"}};
    for (const auto& c : cases)
        EXPECT_EQ(SuppInfoFileKey(c.field), QString(c.key)) << c.field;
}

// The import with a file controller of its own and record files in temporary folders.
class ImportSuppInfoTest : public ::testing::Test
{
protected:
    // Declared first and so destroyed last: the record files and the CSV stay on disk until the
    // form and the controller are gone.
    QTemporaryDir dir;
    QString folderA, folderB;
    std::unique_ptr<TFileController> controller;
    std::unique_ptr<TfImportSuppInfo> form;
    TAnsweringBoxes boxes;
    TAnsweringMessageAndUrl popups;

    void SetUp() override
    {
        folderA = dir.filePath("a");
        folderB = dir.filePath("b");
        // filePath only builds a name, so the two folders must be created before records can be
        // written into them.
        QDir().mkpath(folderA);
        QDir().mkpath(folderB);
        controller = std::make_unique<TFileController>();
        form = std::make_unique<TfImportSuppInfo>();
    }
    // Frees the form before the controller, while the answering boxes and popups still exist. Left
    // to the destructors, those two would go first, as they are declared later.
    void TearDown() override
    {
        form.reset();
        controller.reset();
    }

    static void WriteRecord(const QString& file, const QString& pid)
    {
        // The patient ID and name are set after the common values, so they replace them and files
        // from different folders can be told apart.
        WriteRecordFile(file, [&](TSpirometryRecord& r) {
            MakeDayWorkerRecord(r);
            r.GetDemographic()->SetPatientID(pid);
            r.GetDemographic()->SetFullName("Test " + pid);
        });
    }
    // An open record whose file is the given one.
    TSpirometryRecordContainer* Open(const QString& file, const QString& pid, const QStringList& entries = {})
    {
        WriteRecord(file, pid);
        auto record = std::make_unique<TSpirometryRecordContainer>();
        // LoadFromFile takes no path, so the file name has to be set first.
        record->GetRecord()->SetFileName(file);
        TProcessMessageSupress none;
        record->GetRecord()->LoadFromFile(none);
        TStringList list;
        for (const QString& e : entries)
            list.Add(e);
        // Set after loading, so the entries are in the open record but not in its file.
        record->GetRecord()->GetDemographic()->SetSupplementalInformations(list);
        // The pointer is taken before the move. The controller owns the record from then on, and
        // the caller may use the pointer only as long as the controller keeps it.
        TSpirometryRecordContainer* kept = record.get();
        controller->AddRecord(std::move(record));
        controller->ListenToAllRecords();
        return kept;
    }
    QString Csv(const QString& text)
    {
        // The name is the same for each call, so a second call replaces the contents under the
        // path the form already has. The steps test uses this to change the header without setting
        // the path again.
        const QString file = dir.filePath("values.csv");
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
        return file;
    }
    // Runs the wizard over the file to the results, ticking the named columns.
    QStringList Run(const QString& csv, const QStringList& ticked, bool overwrite,
                    const QStringList& folders = {})
    {
        // Hiding and showing starts the wizard over. A second run in the same test would otherwise
        // begin on the results page, where the first one ended.
        form->hide();
        form->show();
        // Showing the form puts the current folder into the list. It is cleared so that the search
        // covers only the folders given here, or none.
        form->clbFolders->clear();
        for (const QString& folder : folders)
            form->AddFolder(folder);
        form->edtcsv->setText(csv);
        // The Next button is enabled by the wizard's idle check. Calling it directly updates the
        // button without waiting for the event loop.
        form->WizardStep1->DoIdle();
        EXPECT_TRUE(form->btnNext->isEnabled());
        QTest::mouseClick(form->btnNext, Qt::LeftButton);
        // The columns exist only after the first Next has read the header. Each one is set either
        // way, because ticks of an earlier run stay on columns of the same name.
        for (int i = 0; i < form->clbColumns->count(); ++i)
            form->clbColumns->item(i)->setCheckState(
                ticked.contains(form->clbColumns->item(i)->text()) ? Qt::Checked : Qt::Unchecked);
        QTest::mouseClick(form->btnNext, Qt::LeftButton);
        QTest::mouseClick(form->btnNext, Qt::LeftButton);
        // Must be set before the next click, which runs the import and moves on to the results,
        // step 4 counted from 0.
        form->cbOverwrite->setChecked(overwrite);
        QTest::mouseClick(form->btnNext, Qt::LeftButton);
        EXPECT_EQ(form->WizardStep1->GetActiveStep(), 4);
        return form->mresults->toPlainText().split('\n');
    }
    // Looks for the record by the key of its file name, not by position, so a test need not know
    // in which order the import opened the files. Gives null if none matches.
    TSpirometryRecordContainer* OpenWithKey(const QString& key) const
    {
        for (int i = 0; i < controller->DstList->count(); ++i)
            if (TSpirometryRecordContainer* r = RecordOfEntry(*controller->DstList, i);
                SuppInfoFileKey(r->GetRecordReadOnly()->GetFileName()) == key)
                return r;
        return nullptr;
    }
};

TEST_F(ImportSuppInfoTest, TheWizardsStepsAndColumns)
{
    form->show();
    EXPECT_EQ(form->windowTitle(), "Import Supplemental Information");
    EXPECT_EQ(form->WizardStep1->GetSteps(), QStringList({"Choose Input File", "Choose Columns",
                                                          "Choose Input Folders", "Options", "Results"}));
    EXPECT_EQ(form->clbFolders->count(), 1); // the current folder
    EXPECT_EQ(form->clbFolders->item(0)->text(), QDir::currentPath());
    // A path to a file that does not exist keeps Next disabled, so the wizard cannot go on without
    // a readable input.
    form->edtcsv->setText(dir.filePath("none.csv"));
    form->WizardStep1->DoIdle();
    EXPECT_FALSE(form->btnNext->isEnabled());

    // Four fields: the quoted comma does not split "Job, main", and the trailing comma adds an
    // empty one. The first field names the record file and is not offered, which leaves three
    // columns.
    form->edtcsv->setText(Csv("file,\"Job, main\",Site,\n"));
    form->WizardStep1->DoIdle();
    QTest::mouseClick(form->btnNext, Qt::LeftButton);
    ASSERT_EQ(form->clbColumns->count(), 3);
    EXPECT_EQ(form->clbColumns->item(0)->text(), "Job, main");
    EXPECT_EQ(form->clbColumns->item(2)->text(), ""); // the trailing comma's field
    form->clbColumns->item(1)->setCheckState(Qt::Checked);
    // Back and on again with another header: ticks of the same names stay, new ones are unticked.
    QTest::mouseClick(form->btnPrevious, Qt::LeftButton);
    Csv("file,Site,Shoe\n");
    QTest::mouseClick(form->btnNext, Qt::LeftButton);
    ASSERT_EQ(form->clbColumns->count(), 2);
    // Site was ticked in row 1 and now stands in row 0, still ticked; row 1 is now Shoe and
    // unticked. The ticks follow the names, not the rows.
    EXPECT_EQ(form->clbColumns->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(form->clbColumns->item(1)->checkState(), Qt::Unchecked);

    QTest::mouseClick(form->btnNext, Qt::LeftButton);
    form->clbFolders->clearSelection();
    // Clearing the selection alone may leave a current row, so both are reset and the button has
    // no folder to act on.
    form->clbFolders->setCurrentRow(-1);
    QTest::mouseClick(form->btnDeleteFolder, Qt::LeftButton);
    EXPECT_EQ(boxes.texts, QStringList{"Please select a folder to remove."});
    EXPECT_EQ(form->clbFolders->count(), 1);
}

TEST_F(ImportSuppInfoTest, FindsOpensAndFillsTheRecordsOfTheLines)
{
    // k1 is open, with a Site, and a folder holds a file of the same key; k2 is in folder B twice.
    TSpirometryRecordContainer* k1 = Open(dir.filePath("k1.sxf"), "P1", {"Site=Old"});
    // The open record must win over this file of the same key: the result line below says "already
    // open", and P9 is never loaded.
    WriteRecord(folderA + "/k1.sxf", "P9");
    WriteRecord(folderB + "/k2.sxf", "P2");
    // An older record made of an SDF and a DIF file, next to the k2.sxf just written. The results
    // below expect the SDF to be the one opened.
    QFile::copy(QStringLiteral(SX_FIXTURES_DIR "/fuzz/fuzz_olderrecordfiles/curve-without-points.SDF"),
                folderB + "/k2.SDF");
    QFile::copy(QStringLiteral(SX_FIXTURES_DIR "/fuzz/fuzz_olderrecordfiles/curve-without-points.DIF"),
                folderB + "/k2.DIF");
    WriteRecord(folderB + "/k3.sxf", "P3");
    const QString csv = Csv("file,Job,Site\r\n"
                            "k1.sxf,Baker,North\r\n"
                            "only\r\n"
                            "C:\\data\\k2.sxf,Miller\r\n"
                            "nothere,1,2\r\n"
                            "/x/k3,\"Smith, J\",\"  \"\r\n");
    const QStringList memo = Run(csv, {"Job", "Site"}, false, {folderA, folderB});
    EXPECT_EQ(memo,
              QStringList({"2 - k1 - this file already open", "2 - Added: Job - Baker",
                           "2 - Didn't overwrite: Site - North", "3- No data for row",
                           "4 - k2.sdf - this file opened from " + folderB, "4 - Added: Job - Miller",
                           "5 - Can't find file: nothere", "6 - k3.sxf - this file opened from " + folderB,
                           "6 - Added: Job - Smith, J"}))
        << memo.join('\n').toStdString();
    EXPECT_EQ(Entries(*k1->GetRecordReadOnly()), QStringList({"Site=Old", "Job=Baker"}));
    // k1, k2 and k3: the line without data and the key that was not found open nothing.
    EXPECT_EQ(controller->DstList->count(), 3);
    ASSERT_NE(OpenWithKey("k3"), nullptr);
    EXPECT_EQ(Entries(*OpenWithKey("k3")->GetRecordReadOnly()), QStringList{"Job=Smith, J"});
    // The record came from a folder, so it has no EPR id.
    EXPECT_EQ(OpenWithKey("k3")->GetRecordReadOnly()->GetDemographic()->GetEPRRecordID(), 0);
    EXPECT_EQ(form->tvresults->topLevelItemCount(), 1);
    EXPECT_EQ(form->tvresults->topLevelItem(0)->text(0), "Results of loading");

    // Overwriting: a column past the end of a line is an empty value, written over the old one.
    const QStringList again = Run(Csv("file,Job,Site\nk1,Cook\n"), {"Job", "Site"}, true);
    EXPECT_EQ(again, QStringList({"2 - k1 - this file already open", "2 - Overwrote: Job - Cook",
                                  "2 - Overwrote: Site - "}));
    // Both entries are changed in place: the order stays, and the emptied Site remains as an entry
    // instead of being removed.
    EXPECT_EQ(Entries(*k1->GetRecordReadOnly()), QStringList({"Site=", "Job=Cook"}));
}

// In EPR mode a key found once in the EPR opens its file with the record's EPR id.
class ImportSuppInfoEPRTest : public EPRModuleTest
{
};

TEST_P(ImportSuppInfoEPRTest, ALineFindsItsRecordInTheEPR)
{
    QTemporaryDir files;
    const QString root = files.filePath("root") + "/";
    QDir().mkpath(root + "K5");
    // The database holds only relative paths, so the root folder in the configuration must point
    // at the temporary one before the import looks for the file.
    db->Exec("UPDATE tblConfiguration SET varvalue = ? WHERE varname = 'RootPath'", {root});
    // The row stores the file name without its extension and the folder with a backslash, while
    // the file on disk is K5/k5.SXF. The import has to bring the two together.
    const int id = db->Insert("tblMain",
                              {{"pid", "K5"},
                               {"firstname", "A"},
                               {"surname", "B"},
                               {"plotted", 1},
                               {"deleted", 0},
                               {"filename", "k5"},
                               {"relativepath", "K5\\"}},
                              "recordid");
    WriteRecordFile(root + "K5/k5.SXF", [](TSpirometryRecord& r) { MakeDayWorkerRecord(r); });
    // The cached EPR module is shared with the rest of the program, so it is connected here and
    // closed again at the end of the test.
    TdmEPR* shared = TdmEPR::GetCachedForm();
    shared->SetEPRConnectionString(db->GetConnectionString());
    shared->OpenEPRDatabase();
    // Kept so that the mode can be put back; it is a program-wide setting that later tests would
    // otherwise inherit.
    const bool mode = ProgramOptions().GetEPRMode();
    ProgramOptions().SetUse(true);
    TAnsweringBoxes boxes;
    {
        TFileController controller;
        TfImportSuppInfo form;
        form.show();
        // Without folders to search, k5 can be found only through the EPR.
        form.clbFolders->clear();
        QFile csv(files.filePath("v.csv"));
        ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
        csv.write("file,Job\nk5,Baker\nk6,Cook\n");
        // Closed now so that the text is written out before the form reads the file by its name.
        csv.close();
        form.edtcsv->setText(csv.fileName());
        form.WizardStep1->DoIdle();
        QTest::mouseClick(form.btnNext, Qt::LeftButton);
        form.clbColumns->item(0)->setCheckState(Qt::Checked);
        // From the columns over the folders and the options to the results; the third click runs
        // the import.
        for (int i = 0; i < 3; ++i)
            QTest::mouseClick(form.btnNext, Qt::LeftButton);
        EXPECT_EQ(form.mresults->toPlainText().split('\n'),
                  QStringList({"2 - k5 - this file opened from epr", "2 - Added: Job - Baker",
                               "3 - Can't find file: k6"}));
        ASSERT_EQ(controller.DstList->count(), 1);
        const TSpirometryRecordReadOnly* record = RecordOfEntry(*controller.DstList, 0)->GetRecordReadOnly();
        // The record must carry the id of the inserted row, which ties the opened file to its
        // entry in the EPR.
        EXPECT_EQ(record->GetDemographic()->GetEPRRecordID(), id);
        EXPECT_EQ(Entries(*record), QStringList{"Job=Baker"});
    }
    ProgramOptions().SetUse(mode);
    shared->CloseEPRDatabase();
}

SX_EPR_BACKENDS(ImportSuppInfoEPRTest);

} // namespace
