// The EPR record search on a real database of each backend: searches, list modes, list searches,
// filters over record files under a temporary root, sorting and the hand-back of the chosen records.

#include "eprmodulefixture.h"

#include "SerixConstants.h"
#include "answering.h"
#include "fixturerecords.h"
#include "treetexts.h"
#include "ufOpenEPR.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

namespace
{

// Each test starts with a fresh form over seven seeded rows, of which five are plotted and not
// deleted. The form searches through the shared TdmEPR, not through the fixture's own db handle,
// so both must point at the same database.
class OpenEPRTest : public EPRModuleTest
{
protected:
    QTemporaryDir files;
    QString root;
    TEPRTestDatabase* seed = nullptr;
    std::unique_ptr<TfOpenEPRRecord> form;
    // Collects the texts of the form's message boxes. A test that counts them must clear texts
    // first, as they pile up over the whole test.
    TAnsweringBoxes boxes;
    TAnsweringMessageAndUrl popups;
    QMap<QString, int> ids; // by pid

    void SetUp() override
    {
        EPRModuleTest::SetUp();
        // The trailing slash matters: the root is stored in this form, and the tests build
        // expected paths by plain concatenation, as in root + "p/A1/fA10.SXF".
        root = files.filePath("epr root") + "/";
        QDir().mkpath(root);
        db->Exec("UPDATE tblConfiguration SET varvalue = ? WHERE varname = 'RootPath'", {root});
        const int bakery = db->AddLookup("tblCompanies", "Bakery Ltd");
        const int mill = db->AddLookup("tblCompanies", "Flour Mill");
        const int challenge =
            db->AddLookup("tblPosGS", PositiveGoldStandardReasonToString(pgsBronchialChallenge));
        const int notPositive = db->AddLookup("tblPosGS", PositiveGoldStandardReasonToString(pgsNotPositive));
        const int relocated = db->AddLookup("tblNegGS", NegativeGoldStandardReasonToString(ngsNotAtWork));
        const int notNegative = db->AddLookup("tblNegGS", NegativeGoldStandardReasonToString(ngsNotNegative));
        const int set = db->AddLookup("tblSetsConstrain", "Set A");
        db->AddLookup("tblSetsConstrain", "Set B");
        // The rows differ so that each search has a telling answer. Only A10 belongs to the mill,
        // and only A9 among the findable rows has opinion 0, which is what the opinion page looks
        // for. A1 and A2 would match many searches but for their deleted and plotted flags.
        struct {
            const char* pid;
            const char* first;
            const char* sur;
            int company, pos, neg, plotted, deleted, opinion;
            int start; // days after 1 January 2007
        } rows[] = {
            {"A9", "Ann", "Smith", bakery, challenge, notNegative, 1, 0, 0, 0},
            {"A10", "Bob", "Smithers", mill, notPositive, relocated, 1, 0, 1, 60},
            {"5%_", "Cy", "Jones", bakery, notPositive, relocated, 1, 0, 1, 120},
            {"5xx1", "Di", "Jones", bakery, notPositive, notNegative, 1, 0, 1, 180},
            {"A1", "Ed", "Gone", bakery, challenge, notNegative, 1, 1, 0, 0},
            {"A2", "Flo", "Unplotted", bakery, challenge, notNegative, 0, 0, 0, 0},
            // A positive reason without its row in tblPosGS.
            {"A3", "Gus", "Orphan", bakery, 999, relocated, 1, 0, 1, 0},
        };
        for (const auto& r : rows) {
            // Records run from noon on the start day to noon 27 days later. A10, with start 60,
            // runs from 2 March to 29 March 2007; 5%_, with start 120, from 1 May to 28 May.
            const TDateTime start = EncodeDate(2007, 1, 1) + r.start;
            const int id = db->Insert("tblMain",
                                      {{"pid", r.pid},
                                       {"firstname", r.first},
                                       {"surname", r.sur},
                                       {"company", r.company},
                                       {"posgs", r.pos},
                                       {"neggs", r.neg},
                                       {"plotted", r.plotted},
                                       {"deleted", r.deleted},
                                       {"hasopinion", r.opinion},
                                       {"quality", 3},
                                       {"filename", QString("f") + r.pid},
                                       {"relativepath", QString("p\\") + QString(r.pid).left(2) + "\\"},
                                       {"startdate", DateTimeToVariant(start + 0.5)},
                                       {"enddate", DateTimeToVariant(start + 27.5)}},
                                      "recordid");
            ids[r.pid] = id;
        }
        db->Exec("INSERT INTO tblSets (recordid, setid) VALUES (?, ?)", {ids["A10"], set});
        // The shared connection has to be open before the form is created and shown, because the
        // tests expect its combo boxes to be filled from the lookup tables with no further call.
        TdmEPR* shared = TdmEPR::GetCachedForm();
        shared->SetEPRConnectionString(db->GetConnectionString());
        shared->OpenEPRDatabase();
        form = std::make_unique<TfOpenEPRRecord>();
        form->show();
    }

    void TearDown() override
    {
        // The form goes first, while the connection it uses is still open. The base class comes
        // last, the reverse of SetUp.
        form.reset();
        TdmEPR::GetCachedForm()->CloseEPRDatabase();
        EPRModuleTest::TearDown();
    }

    QStringList PIDs() const { return ColumnTexts(form->lvPatients, TfOpenEPRRecord::colID); }

    void Go(int page, int mode = TfOpenEPRRecord::lmNew)
    {
        // The page must be in front before the click, since a button on a hidden tab page is no
        // real target for the mouse. A failed ASSERT leaves only this helper: the calling test
        // runs on and then compares an unchanged list.
        form->pcSearch->setCurrentIndex(page);
        form->SetListMode(mode);
        ASSERT_TRUE(form->btnGo[page]->isEnabled()) << page;
        QTest::mouseClick(form->btnGo[page], Qt::LeftButton);
    }

    void SearchPID(const QString& text, int mode = TfOpenEPRRecord::lmNew)
    {
        // The text comes before Go, because the button of this page is disabled while there is
        // nothing to search for.
        form->edtPID->setText(text);
        Go(TfOpenEPRRecord::pgPID, mode);
    }

    // The day worker's record as the file of the row.
    void WriteFile(const QString& pid)
    {
        // The folder must agree with the relativepath of the row, which also takes the first two
        // characters of the pid: A10 lies in p/A1/, A9 in p/A9/.
        const QString folder = root + "p/" + pid.left(2) + "/";
        QDir().mkpath(folder);
        // The lower case extension is deliberate test data: the form names a file it cannot find
        // with .SXF, so a returned .sxf proves that the name was looked up on disk.
        WriteRecordFile(folder + "f" + pid + ".sxf", [](TSpirometryRecord& r) { MakeDayWorkerRecord(r); });
    }
};

TEST_P(OpenEPRTest, ShowsItsColumnsAndPages)
{
    EXPECT_EQ(form->windowTitle(), "Open Record from EPR");
    QStringList headers;
    for (int c = 0; c < TfOpenEPRRecord::colCount; ++c)
        headers << form->lvPatients->headerItem()->text(c);
    EXPECT_EQ(headers,
              QStringList({"filename", "relativepath", "ID", "Name", "Start Date", "End Date", "Quality"}));
    // The file name and relative path stay in each row as data but take no width on the screen.
    EXPECT_EQ(form->lvPatients->columnWidth(0), 0);
    EXPECT_EQ(form->lvPatients->columnWidth(1), 0);
    EXPECT_EQ(form->pcSearch->count(), 14);
    EXPECT_EQ(form->cbDevSet->count(), 3); // empty, Set A, Set B
    EXPECT_EQ(form->cbDevSet->itemText(0), QString());
    EXPECT_EQ(form->cbPositiveGoldStandard->itemText(0), QString());
    EXPECT_EQ(form->cbPositiveGoldStandard->findText("Various"), -1);
    EXPECT_EQ(form->clbReadingTypes->count(), 10);
    // Nothing to search for, and no list to filter.
    EXPECT_FALSE(form->btnGo[TfOpenEPRRecord::pgPID]->isEnabled());
    // The opinion search takes no input, so it is ready at once. The filter pages stay disabled
    // until the list has rows.
    EXPECT_TRUE(form->btnGo[TfOpenEPRRecord::pgOpinion]->isEnabled());
    EXPECT_FALSE(form->btnGo[TfOpenEPRRecord::pgNumReadings]->isEnabled());
    form->pcSearch->setCurrentIndex(TfOpenEPRRecord::pgShifts);
    // With an empty list the explanation takes the place of the filter controls. Visibility is
    // asked relative to the form, so the answer does not depend on the form itself being shown.
    EXPECT_TRUE(form->pfilterexplanation->isVisibleTo(form.get()));
    EXPECT_FALSE(form->pfilter->isVisibleTo(form.get()));
}

TEST_P(OpenEPRTest, SearchesFindPlottedRecordsNotDeleted)
{
    // Case is ignored, and the rows come in text order of the pid, which puts A10 before A3.
    SearchPID("a");
    EXPECT_EQ(PIDs(), QStringList({"A10", "A3", "A9"})); // by pid: never A1 (deleted) nor A2 (unplotted)
    EXPECT_EQ(form->lvPatients->currentItem(), nullptr);
    const QTreeWidgetItem* row = form->lvPatients->topLevelItem(2);
    EXPECT_EQ(row->text(TfOpenEPRRecord::colName), "Smith, Ann");
    EXPECT_EQ(row->text(TfOpenEPRRecord::colStartDate), "01/01/2007");
    EXPECT_EQ(row->text(TfOpenEPRRecord::colEndDate), "28/01/2007");
    EXPECT_EQ(row->text(TfOpenEPRRecord::colFileName), "fA9");

    // Wildcards of the user's text are plain characters.
    SearchPID("5%_");
    EXPECT_EQ(PIDs(), QStringList{"5%_"});

    // Every case fills only the fields of its own page. The PID field still holds 5%_ throughout,
    // so a search that also took in the fields of other pages would find the wrong records.
    const struct {
        int page;
        std::function<void(TfOpenEPRRecord&)> fill;
        QStringList pids;
    } cases[] = {
        {TfOpenEPRRecord::pgName,
         [](TfOpenEPRRecord& f) { f.edtFamilyName->setText("SMITH"); },
         {"A9", "A10"}},
        {TfOpenEPRRecord::pgName,
         [](TfOpenEPRRecord& f) {
             // Both names must match: "smith" alone finds Smith and Smithers, and "bo" then leaves
             // only Bob Smithers.
             f.edtFirstName->setText("bo");
             f.edtFamilyName->setText("smith");
         },
         {"A10"}},
        {TfOpenEPRRecord::pgOpinion, [](TfOpenEPRRecord&) {}, {"A9"}},
        {TfOpenEPRRecord::pgSXF, [](TfOpenEPRRecord& f) { f.edtSDF->setText(" fA10 "); }, {"A10"}},
        {TfOpenEPRRecord::pgCompany, [](TfOpenEPRRecord& f) { f.edtCompany->setText("mill"); }, {"A10"}},
        {TfOpenEPRRecord::pgDate,
         [](TfOpenEPRRecord& f) {
             // A record must lie inside the range as a whole. 5%_ starts on 1 May but ends at noon
             // on 28 May, and is left out although the range ends on that day.
             f.dtpFrom->setDate(QDate(2007, 1, 1));
             f.dtpTo->setDate(QDate(2007, 5, 28));
         },
         {"A9", "A3", "A10"}},
        {TfOpenEPRRecord::pgDevSet, [](TfOpenEPRRecord& f) { f.cbDevSet->setCurrentText("Set A"); }, {"A10"}},
        // Only "Negative": A3's positive reason has no row, so it is left out.
        {TfOpenEPRRecord::pgGolds,
         [](TfOpenEPRRecord& f) {
             f.cbPositiveGoldStandard->setCurrentIndex(0);
             f.cbNegativeGoldStandard->setCurrentText(NegativeGoldStandardReasonToString(ngsNotAtWork));
         },
         {"5%_", "A10"}},
    };
    for (const auto& c : cases) {
        form->edtFirstName->clear();
        form->edtFamilyName->clear();
        c.fill(*form);
        Go(c.page);
        // Both lists are sorted because only the set of records matters here, not their order.
        QStringList got = PIDs(), want = c.pids;
        got.sort();
        want.sort();
        EXPECT_EQ(got, want) << c.page;
    }
}

TEST_P(OpenEPRTest, ListModesCombineSearches)
{
    SearchPID("A9");
    // Adding a record that is already listed must not list it twice.
    SearchPID("A9", TfOpenEPRRecord::lmAdd);
    SearchPID("A1", TfOpenEPRRecord::lmAdd); // A10 and A1 (deleted, not found)
    EXPECT_EQ(PIDs(), QStringList({"A9", "A10"}));
    // A search without hits removes nothing in this mode. With lmRemoveNonMatching it would have
    // nothing to keep.
    SearchPID("zz", TfOpenEPRRecord::lmRemoveMatching);
    EXPECT_EQ(PIDs(), QStringList({"A9", "A10"}));
    SearchPID("A10", TfOpenEPRRecord::lmRemoveNonMatching);
    EXPECT_EQ(PIDs(), QStringList{"A10"});
    // This brings back A3 and A9 after A10. The next search then takes out A10, as "10" matches
    // inside a pid and not just at its start.
    SearchPID("a", TfOpenEPRRecord::lmAdd);
    SearchPID("10", TfOpenEPRRecord::lmRemoveMatching);
    EXPECT_EQ(PIDs(), QStringList({"A3", "A9"}));
}

TEST_P(OpenEPRTest, ListSearchesRewriteTheMemoAndSearchEachWordExactly)
{
    // Commas, spaces, tabs and line ends all separate words, and runs such as ", " give no empty
    // word. "A" finds nothing, because here the whole pid must match, and A1 is deleted. Rows
    // follow the order of the words, not of the pids.
    form->mpidlist->setPlainText("A9, A1\tA10\r\nA3 A");
    Go(TfOpenEPRRecord::pgPIDList);
    EXPECT_EQ(form->mpidlist->toPlainText(), "A9\nA1\nA10\nA3\nA");
    EXPECT_EQ(PIDs(), QStringList({"A9", "A10", "A3"}));
    EXPECT_EQ(form->lvNew->topLevelItemCount(), 0);

    form->msdflist->setPlainText("fA3,fA9");
    Go(TfOpenEPRRecord::pgSXFList, TfOpenEPRRecord::lmRemoveMatching);
    EXPECT_EQ(form->msdflist->toPlainText(), "fA3\nfA9");
    EXPECT_EQ(PIDs(), QStringList{"A10"});
}

TEST_P(OpenEPRTest, SortingByIDComparesTheNumbers)
{
    SearchPID("A");
    // As text the order would be A10, A3, A9; by number 3, 9 and 10 it is A3, A9, A10.
    form->SortByColumn(TfOpenEPRRecord::colID);
    EXPECT_EQ(PIDs(), QStringList({"A3", "A9", "A10"}));
    form->SortByColumn(TfOpenEPRRecord::colName);
    EXPECT_EQ(PIDs(), QStringList({"A3", "A9", "A10"})); // Orphan, Smith, Smithers
    SearchPID("5");
    form->SortByColumn(TfOpenEPRRecord::colStartDate);
    EXPECT_EQ(PIDs(), QStringList({"5%_", "5xx1"}));
}

TEST_P(OpenEPRTest, FiltersOpenEachRecordAndKeepThoseThatPass)
{
    WriteFile("A9"); // A10's and A3's files are missing
    // The cases come in pairs around a limit: the written record passes with 4 readings and fails
    // with 5. The empty records of A10 and A3 fail wherever something must be present.
    const struct {
        int page;
        std::function<void(TfOpenEPRRecord&)> fill;
        QStringList pids;
    } cases[] = {
        {TfOpenEPRRecord::pgNumReadings, [](TfOpenEPRRecord& f) { f.neNumReadings->setValue(4); }, {"A9"}},
        {TfOpenEPRRecord::pgNumReadings, [](TfOpenEPRRecord& f) { f.neNumReadings->setValue(5); }, {}},
        {TfOpenEPRRecord::pgReadings,
         [](TfOpenEPRRecord& f) { f.clbReadingTypes->item(rtPEF)->setCheckState(Qt::Checked); },
         {"A9"}},
        {TfOpenEPRRecord::pgReadings,
         [](TfOpenEPRRecord& f) { f.clbReadingTypes->item(rtFEV1)->setCheckState(Qt::Checked); },
         {}},
        // Weekends: two rest days in a run, eight in all.
        {TfOpenEPRRecord::pgShifts,
         [](TfOpenEPRRecord& f) {
             // Consecutive asks for one unbroken run, so 2 passes and the 3 of the next case
             // fails.
             f.neShift[0]->setValue(2);
             f.cbConsecutive[0]->setChecked(true);
         },
         {"A9"}},
        {TfOpenEPRRecord::pgShifts,
         [](TfOpenEPRRecord& f) {
             f.neShift[0]->setValue(3);
             f.cbConsecutive[0]->setChecked(true);
         },
         {}},
        {TfOpenEPRRecord::pgShifts,
         [](TfOpenEPRRecord& f) {
             // Without the consecutive box the days are added up over the record, so 8 passes
             // although no run is longer than two days.
             f.neShift[0]->setValue(8);
             f.cbConsecutive[0]->setChecked(false);
         },
         {"A9"}},
        // The empty records of the missing files pass this one.
        {TfOpenEPRRecord::pgWaking,
         [](TfOpenEPRRecord& f) { f.cbWaking[0]->setChecked(true); },
         {"A10", "A3", "A9"}},
    };
    for (const auto& c : cases) {
        // Ticks stay on the form between cases; without this the FEV1 case would still ask for PEF
        // as well.
        for (int t = 0; t < form->clbReadingTypes->count(); ++t)
            form->clbReadingTypes->item(t)->setCheckState(Qt::Unchecked);
        // The previous filter has removed rows, perhaps all of them, so each case needs the full
        // list of A10, A3 and A9 again.
        form->edtPID->setText("A");
        Go(TfOpenEPRRecord::pgPID);
        ASSERT_EQ(PIDs().size(), 3);
        boxes.texts.clear();
        c.fill(*form);
        form->pcSearch->setCurrentIndex(c.page);
        ASSERT_TRUE(form->btnGo[c.page]->isEnabled()) << c.page;
        QTest::mouseClick(form->btnGo[c.page], Qt::LeftButton);
        EXPECT_EQ(PIDs(), c.pids) << c.page;
        // The two missing files, last row first.
        ASSERT_EQ(boxes.texts.size(), 2) << c.page;
        // The stored backslashes have become forward slashes. A3 is reported before A10 because
        // the rows are visited from the end, an order in which removing a row does not shift those
        // still to come.
        EXPECT_TRUE(
            boxes.texts[0].startsWith("Could not filter " + root + "p/A3/fA3.SXF, error returned was: "))
            << boxes.texts[0].toStdString();
        EXPECT_TRUE(boxes.texts[1].startsWith("Could not filter " + root + "p/A1/fA10.SXF"));
        EXPECT_FALSE(form->pbProgress->isVisible());
    }
}

TEST_P(OpenEPRTest, TheChosenRecordsComeBackWithTheirIDs)
{
    // The spaces around the name are dropped and the found row is selected without a click. The
    // path comes back even though no such file exists.
    form->SearchByFileName(" fA10 ");
    EXPECT_EQ(form->GetSelectedRecordIDs(), QList<qint32>{ids["A10"]});
    EXPECT_EQ(form->GetSelectedFiles(), QStringList{root + "p/A1/fA10.SXF"});

    WriteFile("A9");
    SearchPID("A");
    form->lvPatients->clearSelection();
    form->lvPatients->topLevelItem(0)->setSelected(true);
    form->lvPatients->topLevelItem(2)->setSelected(true);
    // The Select flag adds row 2 to the selection; the plain call could replace it and lose row 0.
    form->lvPatients->setCurrentItem(form->lvPatients->topLevelItem(2), 0, QItemSelectionModel::Select);
    ASSERT_TRUE(form->btnOpen->isEnabled());
    QTest::mouseClick(form->btnOpen, Qt::LeftButton);
    EXPECT_EQ(form->result(), 1);
    // The IDs follow the order of the rows, A10 before A9, and A3 between them is left out.
    EXPECT_EQ(form->GetSelectedRecordIDs(), QList<qint32>({ids["A10"], ids["A9"]}));
    // The stored case of the file name is found.
    EXPECT_EQ(form->GetSelectedFiles().last(), root + "p/A9/fA9.sxf");
}

TEST_P(OpenEPRTest, AFailingQuerySaysSo)
{
    // The connection is closed behind the form's back. TearDown closes it once more, so closing
    // twice must be allowed.
    TdmEPR::GetCachedForm()->CloseEPRDatabase();
    SearchPID("A");
    EXPECT_EQ(boxes.texts, QStringList{"Cannot connect to the database"});
    EXPECT_TRUE(PIDs().isEmpty());
    // The failure must leave the form usable, with one message and no rows.
    EXPECT_TRUE(form->isEnabled());
}

// TEST_P bodies run only when the suite is instantiated, which this does for the backends.
SX_EPR_BACKENDS(OpenEPRTest);

} // namespace
