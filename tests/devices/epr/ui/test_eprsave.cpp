// Saving records into the EPR on a real database of each backend: the record's file and report pictures
// under a temporary root, the main row, the child rows and the problems, and the mends of the save.

#include "eprmodulefixture.h"

#include "Demographic.h"
#include "SerixOpinion.h"
#include "WindowsAPI.h"
#include "emfwalker.h"
#include "eprpaths.h"
#include "fixturerecords.h"
#include "sxmessagebox.h"
#include "sxrendertools.h"
#include "uYesNoCancelAll.h"
#include "uiusermessageprocessor.h"
#include "uspirometryrecord.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QSvgRenderer>

namespace
{
TEST(EPRPaths, RelativeFoldersFromThePIDOrTheKey)
{
    const struct {
        const char* pid;
        const char* key;
        const char* folder;
    } cases[] = {
        {"1", "abcde", "nopatientid\\ab\\cd\\"},
        {"12", "k", "12\\"},
        {"123", "k", "12\\3\\"},
        {"12345", "k", "12\\34\\5\\"},
        {"1234567", "k", "12\\34\\56\\"},
        {"", "A12", "nopatientid\\A1\\"},
        {"", "abcdefgh", "nopatientid\\ab\\cd\\ef\\"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EPRRelativeFolder(c.pid, c.key), QString(c.folder)) << c.pid << " " << c.key;
}

TEST(EPRPaths, FoldersStayInsideTheRoot)
{
    EXPECT_EQ(EPRFolderInsideRoot("/srv/epr/", "12\\34\\"), QString("/srv/epr/12/34/"));
    for (const char* relative : {"..\\", "..\\..\\", "12\\.\\", "\\etc\\", "/etc/", "C:\\x\\", "a/../../b/"})
        EXPECT_THROW(EPRFolderInsideRoot("/srv/epr/", relative), EEPR) << relative;
    // A Windows root is the deployment's local one.
    QTemporaryDir dir;
    StartProgramSettings(dir.filePath("settings.ini"));
    ProgramInformation()->WriteString(TdmEPR::LoginKey, "LocalRootPath", "/mnt/epr");
    EXPECT_EQ(EPRLocalRoot("\\\\server\\epr"), QString("/mnt/epr/"));
    EXPECT_EQ(EPRLocalRoot("D:\\EPR\\"), QString("/mnt/epr/"));
    EXPECT_EQ(EPRLocalRoot("/srv/epr"), QString("/srv/epr/"));
}

// The user's answers: message boxes and the remembered-answer question, each recorded.
struct TAnswers {
    int Box = IDYES;
    int Question = ycaYes;
    QStringList Asked;
    TMessageBoxPresenter OldBox;
    TYesNoCancelAllPresenter OldQuestion;
    TAnswers()
    {
        OldBox = SetMessageBoxPresenter([this](const QString& caption, const QString& text, unsigned) {
            Asked << caption + ": " + text;
            return Box;
        });
        OldQuestion = SetYesNoCancelAllPresenter([this](const TYesNoCancelAllQuestion& q) {
            Asked << q.Text;
            return Question;
        });
    }
    ~TAnswers()
    {
        SetMessageBoxPresenter(OldBox);
        SetYesNoCancelAllPresenter(OldQuestion);
    }
};

// Watermark pictures in the options, taken away after the test.
struct TWatermarks {
    TWatermarks()
    {
        SerixOptions().SetWatermarkCount(1);
        auto image = std::make_unique<QImage>(20, 20, QImage::Format_RGB32);
        image->fill(QColor(235, 235, 235));
        SerixOptions().SetWatermark(0, std::move(image));
    }
    ~TWatermarks() { SerixOptions().SetWatermarkCount(0); }
};

class EPRSaveTest : public EPRModuleTest
{
protected:
    QTemporaryDir files;
    QString root;
    QString old;
    std::shared_ptr<TAnsweringConfirm> confirm = std::make_shared<TAnsweringConfirm>();
    std::unique_ptr<TScopedService<IfConfirmNewValue>> slot;
    TAnswers answers;

    void SetUp() override
    {
        EPRModuleTest::SetUp();
        root = files.filePath("epr root") + "/";
        old = files.filePath("old") + "/";
        QDir().mkpath(root);
        QDir().mkpath(old);
        db->Exec("UPDATE tblConfiguration SET varvalue = ? WHERE varname = 'RootPath'", {root});
        db->Exec("INSERT INTO tblPidCheck (pid, forename1, surname) VALUES ('123456', 'Test', 'Dayworker')");
        slot = std::make_unique<TScopedService<IfConfirmNewValue>>(confirm);
        // Every value the day worker has is known; a test that wants a question removes one.
        TSpirometryRecordContainer sample;
        MakeRecord(*sample.GetRecord(), "123456", 0, mtMiniWrightLinear);
        const TDemographicReadOnly& h = *sample.GetRecordReadOnly()->GetDemographic();
        db->AddLookup("tblRace", h.GetRaceText());
        db->AddLookup("tblConfound", h.GetConfoundingFactorsText());
        db->AddLookup("tblPosGS", h.GetPosGSText());
        db->AddLookup("tblNegGS", h.GetNegGSText());
        db->AddLookup("tblMeters", h.GetMeterTypeText());
        db->AddLookup("tblMeters", MeterTypeToString(mtOtherNonLinear));
        db->AddLookup("tblCompanies", "Bakery Ltd");
        for (const char* t : {"Inhaled short acting b-agonist", "Inhaled steroid"})
            db->AddLookup("tblTreatmentsConstrain", t);
        db->AddLookup("tblAgentsConstrain", "Flour");
        db->AddLookup("tblJobsConstrain", "Baker");
        db->AddLookup("tblSetsConstrain", "Set A");
        Open();
    }

    void TearDown() override
    {
        slot.reset();
        EPRModuleTest::TearDown();
    }

    // The day worker's four weeks, shifted by weeks, of the PID; with a job, an agent, treatments, a set and
    // an opinion.
    static void MakeRecord(TSpirometryRecord& record, const QString& pid, int weeks, TMeterType meter)
    {
        MakeDayWorkerRecordFrom(record, EncodeDate(2007, 1, 1) + 7 * weeks);
        TDemographic* h = record.GetDemographic();
        h->SetPatientID(pid);
        h->SetMeterType(meter);
        h->SetWorkplace("Bakery Ltd");
        h->AddJob("Baker");
        h->GetJobs()->SetBoolean(0, true);
        h->AddAgent("Flour");
        h->GetAgents()->GetAgent(0)->SetConfirmed(true);
        h->AddTreatment("inhaled Salbutamol");
        h->AddTreatment("Inhaled steroid");
        h->AddTreatment("Unknown");
        h->AddDevSet("Set A");
        h->AddDevSet("Unknown - Unknown");
        record.AddOpinion("Dr Who", "Occupational asthma likely", EncodeDate(2007, 2, 1), esProbable);
        record.AddOpinion("", TEPRSaveTexts::OldDatabaseNotice(), EncodeDate(2007, 2, 1), esNoScoreEntered);
    }

    // A record file in the old folder, loaded.
    std::unique_ptr<TSpirometryRecordContainer>
    OldRecord(const QString& key, const QString& pid, int weeks = 0, TMeterType meter = mtMiniWrightLinear)
    {
        const QString file = old + key + ".sxf";
        WriteRecordFile(file, [&](TSpirometryRecord& r) { MakeRecord(r, pid, weeks, meter); });
        auto container = std::make_unique<TSpirometryRecordContainer>();
        container->GetRecord()->SetFileName(file);
        TProcessMessageSupress none;
        container->GetRecord()->LoadFromFile(none);
        return container;
    }

    int Rows(const QString& table, const QString& where = "1 = 1", const QVariantList& values = {})
    {
        return db->Count("SELECT COUNT(*) FROM " + table + " WHERE " + where, values);
    }

    QVariantMap MainRow(const QString& filename)
    {
        QSqlQuery q(db->Other());
        q.prepare("SELECT * FROM tblMain WHERE filename = ?");
        q.addBindValue(filename);
        EXPECT_TRUE(q.exec());
        QVariantMap row;
        if (q.next())
            for (int i = 0; i < q.record().count(); ++i)
                row[q.record().fieldName(i)] = q.value(i);
        return row;
    }

    QStringList Errors(const QString& where = "1 = 1")
    {
        QSqlQuery q(db->Other());
        EXPECT_TRUE(
            q.exec("SELECT error, deleteonsave, combined FROM tblErrors WHERE " + where + " ORDER BY id"));
        QStringList errors;
        while (q.next())
            errors << q.value(0).toString() + " " + q.value(1).toString() + q.value(2).toString();
        return errors;
    }
};

TEST_P(EPRSaveTest, AddsAHospitalRecordWithItsFilesAndRows)
{
    TWatermarks watermarks;
    auto record = OldRecord("dw2007", " BCC 123/456 ");
    record->GetRecord()->GetDemographic()->SetHalfScale(T3SYes);
    ASSERT_TRUE(module->AddRecord(*record));

    const QString folder = root + "12/34/56/";
    EXPECT_FALSE(QFile::exists(old + "dw2007.sxf"));
    EXPECT_EQ(record->GetRecordReadOnly()->GetFileName(), folder + "dw2007.SXF");
    EXPECT_TRUE(record->GetRecordReadOnly()->GetDemographic()->GetInEPRDatabase());
    EXPECT_EQ(record->GetRecordReadOnly()->GetDemographic()->GetPatientID(), "123456");
    EXPECT_FALSE(record->GetRecordReadOnly()->GetAddToRecentFiles());

    // The record file reads back.
    TSpirometryRecordContainer back;
    back.GetRecord()->SetFileName(folder + "dw2007.SXF");
    TProcessMessageSupress none;
    back.GetRecord()->LoadFromFile(none);
    EXPECT_TRUE(back.GetRecordReadOnly()->GetDemographic()->GetInEPRDatabase());
    EXPECT_EQ(back.GetRecordReadOnly()->GetDemographic()->GetTreatments()->GetJoinedText(),
              record->GetRecordReadOnly()->GetDemographic()->GetTreatments()->GetJoinedText());

    // Six pictures, each a whole enhanced metafile with the page's texts.
    bool upward = false, watermark = false;
    for (const QString& name : {"dw2007daily.emf", "dw2007hourly.emf", "dw2007hourlyfw.emf",
                                "dw2007shift.emf", "dw2007conclusions.emf", "123456dailyc.emf"}) {
        const TEmfWalk walk = WalkEmfFile(folder + name);
        ASSERT_TRUE(walk.Valid) << name.toStdString() << ": " << walk.Problem.toStdString();
        EXPECT_FALSE(walk.Texts.isEmpty()) << name.toStdString();
        EXPECT_TRUE(walk.Faces.contains("Arial")) << name.toStdString();
        upward = upward || std::count(walk.Escapements.begin(), walk.Escapements.end(), 900) > 0;
        watermark = watermark || std::count(walk.Rops.begin(), walk.Rops.end(), 0x008800C6u) > 0;
    }
    EXPECT_TRUE(upward);
    EXPECT_TRUE(watermark);
    EXPECT_TRUE(
        WalkEmfFile(folder + "dw2007conclusions.emf").Texts.join(' ').contains("Occupational asthma likely"));
    const QString svg = files.filePath("daily.svg");
    RunTool("emf2svg-conv", {"-i", folder + "dw2007daily.emf", "-o", svg});
    QFile svgFile(svg);
    ASSERT_TRUE(svgFile.open(QIODevice::ReadOnly));
    const QStringList texts = WalkEmfFile(folder + "dw2007daily.emf").Texts;
    const QString svgText = QString::fromUtf8(svgFile.readAll());
    for (const QString& text : texts.mid(0, 5))
        EXPECT_TRUE(svgText.contains(text.toHtmlEscaped())) << text.toStdString();
    // For a look: pages as another reader plays the files (it draws a watermark over the page, as it
    // knows no raster operations).
    for (const char* page : {"daily", "conclusions"}) {
        const QString pageSvg = files.filePath(QString(page) + ".svg");
        RunTool("emf2svg-conv", {"-i", folder + "dw2007" + page + ".emf", "-o", pageSvg});
        QSvgRenderer renderer(pageSvg);
        QImage image(renderer.defaultSize(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        renderer.render(&painter);
        painter.end();
        image.save(ArtifactPath(QString("epr-dw2007%1-emf2svg.png").arg(page)));
    }

    // The main row holds the contract's values.
    const QVariantMap row = MainRow("dw2007");
    ASSERT_FALSE(row.isEmpty());
    const qint32 id = row["recordid"].toInt();
    EXPECT_EQ(record->GetRecordReadOnly()->GetDemographic()->GetEPRRecordID(), id);
    const QVariantMap expected = {
        {"pid", "123456"},
        {"firstname", "Test"},
        {"surname", "Dayworker"},
        {"visittype", 1},
        {"relativepath", "12\\34\\56\\"},
        {"ifilename", 2007},
        {"plotted", 1},
        {"copyinnotes", 1},
        {"stored", 1},
        {"serix2bdesc", "Serix 2b score, all complexes"},
        {"orrindesc", "Orrin score on interpreted data"},
        {"hourlydesc", "Area difference (L/Min) between average work and rest graphs by time of day"},
        {"hasopinion", 1},
        {"dailypic", "dw2007daily.emf"},
        {"hourlypic", "dw2007hourly.emf"},
        {"hourlyfwpic", "dw2007hourlyfw.emf"},
        {"shifttrendspic", "dw2007shift.emf"},
        {"conclusionspic", "dw2007conclusions.emf"},
        {"datasheetpic", ""},
        {"nonhospitalrecord", 0},
        {"usernamemodified", GetCurrentUserAndDomain()},
    };
    EXPECT_EQ(row["company"].toInt(), db->Count("SELECT id FROM tblCompanies WHERE name = 'Bakery Ltd'"));
    for (auto it = expected.begin(); it != expected.end(); ++it)
        EXPECT_EQ(row[it.key()].toString(), it.value().toString()) << it.key().toStdString();
    EXPECT_EQ(VariantToDateTime(row["startdate"]), EncodeDate(2007, 1, 1));
    EXPECT_EQ(VariantToDateTime(row["enddate"]), EncodeDate(2007, 1, 28));

    // Children: the salbutamol renamed and "Unknown" gone, the set cleaned, one true opinion.
    EXPECT_EQ(Rows("tblTreatments", "recordid = ?", {id}), 2);
    EXPECT_EQ(Rows("tblAgents", "recordid = ? AND confirmedid = 1", {id}), 1);
    EXPECT_EQ(Rows("tblJobs", "recordid = ? AND exposedid = 1", {id}), 1);
    EXPECT_EQ(Rows("tblSets", "recordid = ?", {id}), 1);
    EXPECT_EQ(Rows("tblOpinions", "recordid = ? AND opinion = 'Occupational asthma likely'", {id}), 1);
    EXPECT_EQ(Rows("tblOpinions"), 1);
    EXPECT_EQ(Errors(),
              QStringList({
                  R"(Patient ID repaired from " BCC 123/456 " to "123456" 00)",
                  "False Opinion from old database removed: " + TEPRSaveTexts::OldDatabaseNotice() + " 00",
                  "Unknown set in historical record removed: Unknown - Unknown 00",
                  "Inhaled Salbutamol treatment in historical record changed to inhaled short acting "
                  "b-agonist 00",
                  "Unknown treatment in historical record removed: Unknown 00",
              }));
    // The problems were shown, then the question.
    ASSERT_EQ(answers.Asked.size(), 1);
    EXPECT_TRUE(answers.Asked[0].endsWith("\r\nDo you wish to continue?"));

    // Held in the EPR: a second add is refused before anything is written.
    EXPECT_THROW(module->AddRecord(*record), EEPR);
}

TEST_P(EPRSaveTest, ResearchRecordsNoAndCancelAndTheMends)
{
    // A research record: no combination, flagged, its problem deleted on the next save.
    auto research = OldRecord("res1", "999");
    ASSERT_TRUE(module->AddRecord(*research));
    QVariantMap row = MainRow("res1");
    EXPECT_EQ(row["nonhospitalrecord"].toInt(), 1);
    EXPECT_EQ(row["anyerrors"].toInt(), 0);
    EXPECT_EQ(row["combinedpic"].toString(), "");
    EXPECT_FALSE(QFile::exists(root + "99/9/999dailyc.emf"));
    EXPECT_TRUE(Errors("deleteonsave = 1").first().startsWith("999: This is not a valid Patient ID"));

    // No to the problems: nothing written, the record where it was.
    answers.Box = IDNO;
    auto declined = OldRecord("no1", "123456");
    const int rows = Rows("tblMain");
    EXPECT_FALSE(module->AddRecord(*declined));
    EXPECT_EQ(Rows("tblMain"), rows);
    EXPECT_TRUE(QFile::exists(old + "no1.sxf"));
    EXPECT_FALSE(QDir(root + "12/34/56").exists());
    EXPECT_FALSE(declined->GetRecordReadOnly()->GetDemographic()->GetInEPRDatabase());
    answers.Box = IDYES;

    // Cancel of a new value: the lookup transaction rolled back, nothing else written.
    db->Exec("DELETE FROM tblCompanies");
    db->Exec("INSERT INTO tblJobsConstrain (name) VALUES ('Other')");
    module->Reconnect();
    confirm->Answer = [](const QString& v) {
        return TAnsweringConfirm::TAnswer{v, false, v == "Bakery Ltd"};
    };
    auto cancelled = OldRecord("cancel1", "123456");
    EXPECT_FALSE(module->AddRecord(*cancelled));
    EXPECT_EQ(Rows("tblMain"), rows);
    EXPECT_EQ(Rows("tblCompanies"), 0);
    EXPECT_TRUE(QFile::exists(old + "cancel1.sxf"));
    confirm->Answer = nullptr;

    // Mends: key digits beyond 32 bits, a folder outside the root and a name longer than its column are
    // refused before anything is written.
    const struct {
        const char* key;
        const char* pid;
        const char* first;
        QString message;
    } refused[] = {
        {"r20071231235959", "123456", "Test", TEPRSaveTexts::TooManyDigits("r20071231235959")},
        {"dots", "....", "Test", TEPRPathTexts::OutsideRoot()},
        {"long", "123456", "Bartholomew-Maximilian Alexander Fitzgerald-Smythe-Wellington",
         TEPRSaveTexts::TooLong("@firstname", 50)},
    };
    for (const auto& c : refused) {
        auto record = OldRecord(c.key, c.pid);
        record->GetRecord()->GetDemographic()->SetFirstName(c.first);
        try {
            module->AddRecord(*record);
            ADD_FAILURE() << c.key << " was saved";
        } catch (const EEPR& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
        EXPECT_TRUE(QFile::exists(old + c.key + ".sxf")) << c.key;
    }
    EXPECT_EQ(Rows("tblMain"), rows);
    EXPECT_FALSE(QDir(files.filePath("old/..")).exists("...."));

    // A failed second transaction: the record goes back to its file, the written files are removed, and
    // a retry works.
    // Statements PostgreSQL does not prepare run as they are.
    auto ddl = [&](const char* sql) { ASSERT_TRUE(QSqlQuery(db->Other()).exec(sql)) << sql; };
    ddl("ALTER TABLE tblOpinions RENAME TO tblOpinionsAway");
    auto failing = OldRecord("fail1", "123456");
    EXPECT_ANY_THROW(module->AddRecord(*failing));
    EXPECT_FALSE(failing->GetRecordReadOnly()->GetDemographic()->GetInEPRDatabase());
    EXPECT_EQ(failing->GetRecordReadOnly()->GetFileName(), old + "fail1.sxf");
    EXPECT_TRUE(QFile::exists(old + "fail1.sxf"));
    EXPECT_TRUE(QDir(root + "12/34/56").entryList(QDir::Files).isEmpty());
    ddl("ALTER TABLE tblOpinionsAway RENAME TO tblOpinions");
    EXPECT_TRUE(module->AddRecord(*failing));
    EXPECT_EQ(Rows("tblMain", "filename = 'fail1'"), 1);
}

TEST_P(EPRSaveTest, CombiningLeavesOutOverlapsAndMixedMetersAreFlagged)
{
    // A plotted record that overlaps, one stored outside the root, one of a non-linear meter after them.
    ASSERT_TRUE(module->AddRecord(*OldRecord("first", "123456")));
    EXPECT_EQ(MainRow("first")["anyerrors"].toInt(), 0);

    ASSERT_TRUE(module->AddRecord(*OldRecord("overlap", "123456", 2)));
    // Set before the new row is added: the earlier rows of the patient carry the combined picture.
    EXPECT_EQ(MainRow("first")["combinedpic"].toString(), "12\\34\\56\\123456dailyc.emf");
    // The first record's row carries the patient's flag.
    EXPECT_EQ(MainRow("first")["anyerrors"].toInt(), 1);

    db->Exec("DELETE FROM tblMain WHERE filename = 'overlap'");
    db->Exec("UPDATE tblMain SET plotted = 1");
    ASSERT_TRUE(module->AddRecord(*OldRecord("later", "123456", 8, mtOtherNonLinear)));
    EXPECT_EQ(MainRow("first")["anyerrors"].toInt(), 1);

    db->Exec("DELETE FROM tblMain WHERE filename = 'later'");
    ASSERT_TRUE(module->AddRecord(*OldRecord("linear", "123456", 16)));
    EXPECT_EQ(MainRow("first")["anyerrors"].toInt(), 0);
    // A stored folder outside the root counts as a record that failed to load.
    db->Exec("UPDATE tblMain SET relativepath = '..\\..\\' WHERE filename = 'first'");
    ASSERT_TRUE(module->AddRecord(*OldRecord("after", "123456", 24)));
    EXPECT_EQ(MainRow("first")["anyerrors"].toInt(), 1);
}

TEST_P(EPRSaveTest, UpdatesRepairFirstMoveToTheStoredFolderAndReplaceTheirProblems)
{
    auto record = OldRecord("upd1", "123456");
    ASSERT_TRUE(module->AddRecord(*record));
    const qint32 id = MainRow("upd1")["recordid"].toInt();
    ASSERT_GT(id, 0);
    // Not held in the EPR.
    auto loose = OldRecord("loose", "123456");
    EXPECT_THROW(module->UpdateRecord(*loose), EEPR);

    // A PID with a stray blank is repaired before it is checked: still a hospital record.
    TSpirometryRecord* r = record->GetRecord();
    r->GetDemographic()->SetPatientID("123456 ");
    // The file lies elsewhere: it goes into the stored folder, with the problem.
    const QString moved = files.filePath("moved") + "/upd1.SXF";
    QDir().mkpath(files.filePath("moved"));
    r->SetFileName(moved);
    ASSERT_TRUE(module->UpdateRecord(*record));
    const QString folder = root + "12/34/56/";
    EXPECT_EQ(r->GetFileName(), folder + "upd1.SXF");
    EXPECT_EQ(MainRow("upd1")["nonhospitalrecord"].toInt(), 0);
    EXPECT_EQ(r->GetDemographic()->GetPatientID(), "123456");
    EXPECT_TRUE(
        Errors("recordid = " + QString::number(id))
            .contains("This file is set to be saved in the wrong location. This has been updated to: " +
                      folder + " 00"));
    EXPECT_EQ(Rows("tblTreatments", "recordid = ?", {id}), 2);
    EXPECT_EQ(answers.Asked.size(), 2);

    // The same problems twice: the delete-on-save rows replaced, not added to.
    db->Exec("DELETE FROM tblPidCheck");
    module->Reconnect();
    ASSERT_TRUE(module->UpdateRecord(*record));
    ASSERT_TRUE(module->UpdateRecord(*record));
    EXPECT_EQ(Rows("tblErrors", "recordid = ? AND deleteonsave = 1", {id}), 1);
    EXPECT_EQ(MainRow("upd1")["nonhospitalrecord"].toInt(), 1);
    EXPECT_EQ(Rows("tblTreatments", "recordid = ?", {id}), 2);

    // No to the remembered-answer question: nothing written.
    answers.Question = ycaNo;
    const int errors = Rows("tblErrors");
    EXPECT_FALSE(module->UpdateRecord(*record));
    EXPECT_EQ(Rows("tblErrors"), errors);
    answers.Question = ycaYes;

    // A wrong stored key and a stored folder outside the root are refused.
    db->Exec("UPDATE tblMain SET relativepath = '..\\' WHERE recordid = ?", {id});
    EXPECT_THROW(module->UpdateRecord(*record), EEPR);
    db->Exec("UPDATE tblMain SET filename = 'other' WHERE recordid = ?", {id});
    try {
        module->UpdateRecord(*record);
        ADD_FAILURE();
    } catch (const EEPR& e) {
        EXPECT_EQ(e.Message(), "Filename (upd1) does not match EPR (other).");
    }
}

SX_EPR_BACKENDS(EPRSaveTest);
} // namespace
