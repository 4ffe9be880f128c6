// The EPR module on a real database of each backend: snapshots, configuration, the filling of a new
// record's data, the lookup values and the procedures whose bodies are ours.

#include "eprmodulefixture.h"

#include "sxstringlist.h"

#include <QDateTime>

namespace
{

// UTC has no skipped hours, so any wall-clock time can be stored as written. In local time, 01:30
// on 29 March 2020 does not exist in the UK and would be moved.
QDateTime At(int year, int month, int day, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::UTC);
}

TEST_P(EPRModuleTest, OpensTheSnapshotsAndReadsTheConfiguration)
{
    // Added out of order, so the sorted list expected further down cannot come from the order of
    // insertion.
    for (const char* name : {"beta", "Alpha", "gamma", "alpha 2"})
        db->AddLookup("tblSetsConstrain", name);
    db->AddLookup("tblMeters", "EasyOne");
    module->OpenEPRDatabase();

    for (TEPRSnapshot* ds : {&module->dsAgentsConstrain, &module->dsJobsConstrain,
                             &module->dsTreatmentsConstrain, &module->dsDevSetsConstrain, &module->dsRace,
                             &module->dsCompany, &module->dsConfound, &module->dsPosGS, &module->dsNegGS,
                             &module->dsMeter, &module->dsExposure, &module->dsConfiguration})
        EXPECT_TRUE(ds->GetActive()) << ds->GetTableName().toStdString();
    EXPECT_EQ(module->dsDevSetsConstrain.GetRecordCount(), 4);
    EXPECT_EQ(module->dsMeter.GetKind(), "meter");

    // SetUp stored the name as "RootPath", so both spellings here depend on a comparison that
    // ignores case. A name with no row gives an empty text and no error.
    EXPECT_EQ(module->GetConfigurationValue("ROOTPATH"), "/srv/epr files");
    EXPECT_EQ(module->GetSetting("rootpath"), "/srv/epr files");
    EXPECT_EQ(module->GetSetting("minversion"), "2");
    EXPECT_EQ(module->GetSetting("nothing"), "");

    TStringList sets;
    // An entry from before has to vanish: ListDevelopmentSets replaces the list's contents and
    // does not append to them.
    sets.Add("stale");
    module->ListDevelopmentSets(sets);
    EXPECT_EQ(Strings(sets), QStringList({"Alpha", "alpha 2", "beta", "gamma"}));

    // Reconnecting takes the snapshots again.
    db->AddLookup("tblSetsConstrain", "delta");
    // The row added just above is missing from the old snapshot, so a count of 5 shows that the
    // table was read again.
    module->Reconnect();
    EXPECT_EQ(module->dsDevSetsConstrain.GetRecordCount(), 5);
}

TEST_P(EPRModuleTest, AFailedOpenReportsTheDriversText)
{
    // Each backend needs its own kind of failure. PostgreSQL is asked for a database the server
    // does not have; SQLite would create a missing file, so its path goes through a folder that
    // does not exist.
    module->SetEPRConnectionString(GetParam() == TEPRBackend::PostgreSQL
                                       ? "Provider=PostgreSQL;Data Source=" + pgtest::SocketFolder() +
                                             ";Initial Catalog=no_such_database"
                                       : "Provider=SQLite;Data Source=" + folder.filePath("none/epr.sqlite"));
    try {
        module->OpenEPRDatabase();
        FAIL() << "opened";
    } catch (const EDatabaseError& e) {
        // The wording is the driver's and differs by backend, so the test asks only for some text
        // that does not hold the password.
        EXPECT_FALSE(e.Message().isEmpty());
        EXPECT_FALSE(e.Message().contains(TestPassword));
    }
    // A database without the EPR's tables fails on the first snapshot.
    if (GetParam() == TEPRBackend::SQLite) {
        // Here the folder exists, so SQLite opens a new empty file and the error comes from
        // reading a table.
        module->SetEPRConnectionString("Provider=SQLite;Data Source=" + folder.filePath("empty.sqlite"));
        EXPECT_THROW(module->OpenEPRDatabase(), EDatabaseError);
    }
}

// Rows of one patient: a requested record, plotted records of several dates, their child rows and the
// demographic row.
class FillNewRecordDataTest : public EPRModuleTest
{
protected:
    // Record ids set by SeedPatient. The last three are plotted records named by the order of
    // their start dates, while requested is the unplotted record that is to be filled in.
    int requested = 0, early = 0, middle = 0, late = 0;

    // The three named arguments overwrite equal keys in more, which is a copy, so the caller's map
    // stays as it was. The result is the new row's recordid.
    int Record(const QString& pid, const QDateTime& start, int plotted, QVariantMap more = {})
    {
        more["pid"] = pid;
        more["startdate"] = start;
        more["plotted"] = plotted;
        return db->Insert("tblMain", more, "recordid");
    }

    // Sets up rows that compete for each field, so that the test can tell which record a value was
    // taken from. Lookup rows come first because the records refer to them by id.
    void SeedPatient()
    {
        const int meter = db->AddLookup("tblMeters", "Mini-Wright Linear");
        const int acme = db->AddLookup("tblCompanies", "Acme");
        const int oldCo = db->AddLookup("tblCompanies", "OldCo");
        // A lookup row whose name is the text "NULL", not a missing value. The filling has to pass
        // over it by its name.
        const int nullCompany = db->AddLookup("tblCompanies", "NULL");
        const int caucasian = db->AddLookup("tblRace", "Caucasian");
        const int martian = db->AddLookup("tblRace", "Martian");
        const int high = db->AddLookup("tblExposureLevels", "High");
        // Of the five gold standards, "Unknown", "NOT A POSITIVE GOLD STANDARD" and "null" are
        // expected to be left out of the result; "Serial PEF" and "Stopped exposure" come through
        // in lower case.
        const int unknownPos = db->AddLookup("tblPosGS", "Unknown");
        const int notPos = db->AddLookup("tblPosGS", "NOT A POSITIVE GOLD STANDARD");
        const int serial = db->AddLookup("tblPosGS", "Serial PEF");
        const int nullNeg = db->AddLookup("tblNegGS", "null");
        const int stopped = db->AddLookup("tblNegGS", "Stopped exposure");

        // A wall-clock time that some zones skip (the clocks went forward in the UK at 01:00 that day).
        requested = Record("P1", At(2020, 3, 29, 1, 30), 0,
                           {{"firstname", "Ann"},
                            {"surname", "Lee"},
                            {"relativepath", "P1\\"},
                            {"filename", "k1"},
                            {"height", 1.9},
                            {"meter", meter}});
        // The plotted records go in as middle, late, early, so the order of the rows differs from
        // that of the dates and a result that follows the wrong one shows.
        middle = Record("P1", At(2019, 1, 1), 1,
                        {{"height", 1.65},
                         {"company", acme},
                         {"race", caucasian},
                         {"exposure", high},
                         {"posgs", unknownPos},
                         {"neggs", stopped}});
        late = Record("P1", At(2019, 6, 1), 1,
                      {{"height", 1.6},
                       {"company", nullCompany},
                       {"race", martian},
                       {"posgs", serial},
                       {"neggs", nullNeg}});
        early = Record("P1", At(2018, 1, 1), 1, {{"height", 1.5}, {"company", oldCo}, {"posgs", notPos}});
        // Another patient with the greatest height and the latest plotted date: a query that
        // forgot the PID would give a height of 2.0 and the company "OldCo".
        Record("P9", At(2021, 1, 1), 1, {{"height", 2.0}, {"company", oldCo}});

        const int baker = db->AddLookup("tblJobsConstrain", "Baker");
        const int cleaner = db->AddLookup("tblJobsConstrain", "Cleaner");
        // The late record's job is inserted before the middle one's, so row order alone would list
        // Cleaner first. The exposedid values 0, 1 and 2 check that anything but zero counts as
        // exposed.
        db->Insert("tblJobs", {{"recordid", late}, {"jobid", cleaner}, {"exposedid", 0}}, "id");
        db->Insert("tblJobs", {{"recordid", middle}, {"jobid", baker}, {"exposedid", 1}}, "id");
        db->Insert("tblJobs", {{"recordid", late}, {"jobid", baker}, {"exposedid", 2}}, "id");

        const int flour = db->AddLookup("tblAgentsConstrain", "Flour");
        const int latex = db->AddLookup("tblAgentsConstrain", "Latex");
        // Flour appears in two records with different results, and the earlier record's are the
        // ones expected to stay.
        db->Insert(
            "tblAgents",
            {{"recordid", middle}, {"agentid", flour}, {"challengeresult", int(crLate)}, {"igeresult", 1}},
            "id");
        db->Insert(
            "tblAgents",
            {{"recordid", late}, {"agentid", flour}, {"challengeresult", int(crNegative)}, {"igeresult", 2}},
            "id");
        db->Insert("tblAgents",
                   {{"recordid", late}, {"agentid", latex}, {"challengeresult", 0}, {"igeresult", 0}}, "id");

        const int steroid = db->AddLookup("tblTreatmentsConstrain", "Inhaled steroid");
        const int salbutamol = db->AddLookup("tblTreatmentsConstrain", "Salbutamol");
        db->Insert("tblTreatments", {{"recordid", late}, {"treatmentid", steroid}}, "id");
        // Belongs to the middle record, so it must not appear among the treatments, which come
        // from the late one.
        db->Insert("tblTreatments", {{"recordid", middle}, {"treatmentid", salbutamol}}, "id");
        const int set = db->AddLookup("tblSetsConstrain", "Bakeries 2019");
        db->Insert("tblSets", {{"recordid", late}, {"setid", set}}, "id");

        // The names differ from the record's "Ann" and "Lee" in case and in outer spaces, which
        // NamesMatchDemographic has to overlook.
        db->Insert("tblPatient",
                   {{"patient_id", "P1"},
                    {"dob", At(1970, 5, 6)},
                    {"forename1", " ANN"},
                    {"surname", "lee "},
                    {"ethnic_group_code", "A"},
                    {"sex_code", "F"}},
                   "patient_id");
    }
};

TEST_P(FillNewRecordDataTest, APatientWithPlottedRecords)
{
    SeedPatient();
    Open();
    TNewRecordData data;
    module->FillNewRecordData(data, requested, "P1");

    EXPECT_EQ(data.PatientID, "P1");
    EXPECT_EQ(data.RecordID, requested);
    EXPECT_EQ(data.FirstName, "Ann");
    EXPECT_EQ(data.Surname, "Lee");
    // The stored time comes back to the minute even though some zones skip it, so no conversion to
    // local time may happen on the way.
    EXPECT_EQ(data.StartDate, EncodeDateTime(2020, 3, 29, 1, 30, 0, 0));
    EXPECT_EQ(data.RelativePath, "P1\\");
    EXPECT_EQ(data.FileName, "k1");
    EXPECT_EQ(data.MeterName, "Mini-Wright Linear");
    EXPECT_EQ(data.MeterType, StringToMeterType("Mini-Wright Linear"));
    // The requested row's height gives way to the largest of the plotted records.
    EXPECT_FLOAT_EQ(data.Height, 1.65f);
    // The later record's company is "NULL", so the earlier one's stays; the latest race wins.
    EXPECT_EQ(data.CompanyName, "Acme");
    EXPECT_EQ(data.RaceName, "Martian");
    // Only the middle record has an exposure; the late record's missing one does not clear it.
    EXPECT_EQ(data.ExposureName, "High");
    EXPECT_EQ(Strings(data.GetGoldStandards()), QStringList({"stopped exposure", "serial pef"}));

    // Jobs follow the dates of their records and then the order of rows: Baker from the middle
    // record, then Cleaner and Baker from the late one. Unlike agents, a repeated job is kept.
    ASSERT_EQ(data.GetJobs().size(), 3);
    EXPECT_EQ(data.GetJobs()[0].Name, "Baker");
    EXPECT_TRUE(data.GetJobs()[0].Exposed);
    EXPECT_EQ(data.GetJobs()[1].Name, "Cleaner");
    EXPECT_FALSE(data.GetJobs()[1].Exposed);
    EXPECT_EQ(data.GetJobs()[2].Name, "Baker");
    EXPECT_TRUE(data.GetJobs()[2].Exposed); // non-zero

    // A repeated agent is listed once, with the first row's results.
    ASSERT_EQ(data.GetAgents().GetCount(), 2);
    EXPECT_EQ(data.GetAgents().GetAgent(0)->GetName(), "Flour");
    // From the middle record's row, crLate with 1; the late record's crNegative with 2 is dropped.
    EXPECT_EQ(data.GetAgents().GetAgent(0)->GetChallengeResult(), crLate);
    EXPECT_EQ(data.GetAgents().GetAgent(0)->GetIgEResult(), T3SYes);
    EXPECT_EQ(data.GetAgents().GetAgent(1)->GetName(), "Latex");

    // Treatments and sets of the latest plotted record only.
    EXPECT_EQ(Strings(data.GetTreatments()), QStringList({"Inhaled steroid"}));
    EXPECT_EQ(Strings(data.GetDevSets()), QStringList({"Bakeries 2019"}));

    EXPECT_EQ(data.DateOfBirth, EncodeDate(1970, 5, 6));
    // The demographic name is kept as stored, leading space included; only the comparison evens it
    // out.
    EXPECT_EQ(data.DemographicFirstName, " ANN");
    EXPECT_EQ(data.Sex, sexFemale);
    // "Martian" is no race the system knows; the ethnic code maps.
    EXPECT_EQ(data.Race, raceCaucasian);
    EXPECT_TRUE(data.NamesMatchDemographic());
    // A different surname is enough to make the match fail, though the first names still agree.
    data.Surname = "Leigh";
    EXPECT_FALSE(data.NamesMatchDemographic());
}

TEST_P(FillNewRecordDataTest, APatientWithoutPlottedRecords)
{
    // The row has a height of 1.8, but the height expected below is 0: the requested record's own
    // height is not a fallback.
    const int requestedRow = Record("P2", At(2022, 2, 2), 0, {{"height", 1.8}, {"firstname", "Bo"}});
    const int treatment = db->AddLookup("tblTreatmentsConstrain", "Read for no record");
    // The procedures are asked for record -1; a row filed under it shows that they were.
    db->Insert("tblTreatments", {{"recordid", -1}, {"treatmentid", treatment}}, "id");
    db->Insert("tblPatient", {{"patient_id", "P2"}, {"ethnic_group_code", "ZZ"}, {"sex_code", ""}},
               "patient_id");
    Open();

    struct Case {
        const char* sex;
        TSex expected;
    };
    // Either case of the letter is taken, and both an unlisted letter and an empty code give
    // sexUnknown.
    for (const Case& c :
         {Case{"M", sexMale}, Case{"f", sexFemale}, Case{"U", sexUnknown}, Case{"", sexUnknown}}) {
        // Changed while the module is open, so each pass shows that FillNewRecordData reads the
        // patient's row afresh.
        db->Exec("UPDATE tblPatient SET sex_code = ? WHERE patient_id = ?", {c.sex, "P2"});
        TNewRecordData data;
        // FillNewRecordData has to empty the list itself, as the count of 0 below checks.
        data.GoldStandards().Add("left over");
        module->FillNewRecordData(data, requestedRow, "P2");
        EXPECT_EQ(data.Sex, c.expected) << c.sex;
        EXPECT_EQ(data.Height, 0.0f);
        // The exposure is the one name with a default text when there is no plotted record;
        // company and race stay empty.
        EXPECT_EQ(data.ExposureName, "Original");
        EXPECT_EQ(data.CompanyName, "");
        EXPECT_EQ(data.RaceName, "");
        EXPECT_EQ(data.GetGoldStandards().GetCount(), 0);
        EXPECT_EQ(Strings(data.GetTreatments()), QStringList({"Read for no record"}));
        EXPECT_EQ(data.GetDevSets().GetCount(), 0);
        EXPECT_EQ(data.Race, TRace(0)); // neither a race name nor a code that maps
        EXPECT_EQ(data.MeterType, TMeterType(0));
        // The names still come from the requested row, which needs no plotted record.
        EXPECT_EQ(data.FirstName, "Bo");
    }

    // A PID that neither database knows leaves the demographic fields empty.
    TNewRecordData none;
    module->FillNewRecordData(none, 999999, "nobody");
    EXPECT_EQ(none.DemographicSurname, "");
    // Zero stands for no date of birth.
    EXPECT_EQ(none.DateOfBirth, 0.0);
    EXPECT_EQ(none.Sex, sexUnknown);
}

TEST_P(FillNewRecordDataTest, AValueFromOutsideIsOnlyEverBound)
{
    SeedPatient();
    Open();
    TNewRecordData data;
    // Pasted into SQL text, this value would close the quote and make the condition true for every
    // row. Bound as a parameter it is just a PID that no row has, so no jobs, company or height
    // are found.
    module->FillNewRecordData(data, requested, "P1' OR '1'='1");
    EXPECT_EQ(data.GetJobs().size(), 0);
    EXPECT_EQ(data.CompanyName, "");
    EXPECT_EQ(data.Height, 0.0f);
}

// The two companies are added before the open, so the first snapshot holds both. The confirm
// dialog is created but not registered; a test that wants it asked puts it in the service slot
// itself.
class LookupValueTest : public EPRModuleTest
{
protected:
    std::shared_ptr<TAnsweringConfirm> confirm = std::make_shared<TAnsweringConfirm>();
    int acme = 0;
    void SetUp() override
    {
        EPRModuleTest::SetUp();
        acme = db->AddLookup("tblCompanies", "Acme Bakeries");
        db->AddLookup("tblCompanies", "Zenith Foods");
        module->OpenEPRDatabase();
    }
};

TEST_P(LookupValueTest, LocateIgnoresCaseAndRequeriesOnAMiss)
{
    EXPECT_TRUE(module->LocateValue(module->dsCompany, "name", "ACME bakeries"));
    EXPECT_EQ(module->dsCompany.FieldByName("id").AsInteger(), acme);
    // The whole value has to match: the beginning of "Acme Bakeries" is not enough.
    EXPECT_FALSE(module->LocateValue(module->dsCompany, "name", "Acme"));

    // Another user of the EPR adds a company after the snapshot was taken.
    const int other = db->AddLookup("tblCompanies", "Orion Mills");
    // The snapshot does not follow the table, so it still has two rows. The next LocateValue
    // misses, reads the table again and then finds the third.
    EXPECT_EQ(module->dsCompany.GetRecordCount(), 2);
    EXPECT_TRUE(module->LocateValue(module->dsCompany, "name", "orion mills"));
    EXPECT_EQ(module->dsCompany.FieldByName("id").AsInteger(), other);
}

TEST_P(LookupValueTest, ResolveValueOutcomes)
{
    TScopedService<IfConfirmNewValue> slot(confirm);
    // The comparison minds case, so the count for "acme BAKERIES" is 0 although "Acme Bakeries" is
    // there. That is how a row added in another spelling would be noticed.
    auto countOf = [&](const QString& name) {
        return db->Count("SELECT COUNT(*) FROM tblCompanies WHERE name = ?", {name});
    };
    // What is typed and how the dialog answers, then what is expected: whether it was asked at
    // all, the text and go-on flag that come back, and whether a row is added.
    struct Case {
        const char* name;
        const char* value;
        TAnsweringConfirm::TAnswer answer;
        bool asked;
        const char* text;
        bool goOn;
        bool newRow;
    };
    // A name found in another case is settled without a question and keeps the typed spelling. An
    // answer naming an existing row takes that row's text and id. Removal empties the text but
    // lets the caller go on, while cancelling sets goOn to false.
    const Case cases[] = {
        {"found in another case", "acme BAKERIES", {}, false, "acme BAKERIES", true, false},
        {"another spelling", "Acme Bakers", {"Acme Bakeries"}, true, "Acme Bakeries", true, false},
        {"new", "Harbour Fish", {"Harbour Fish"}, true, "Harbour Fish", true, true},
        {"removed", "Typo Ltd", {"", true}, true, "", true, false},
        {"cancelled", "Maybe Ltd", {"Maybe Ltd", false, true}, true, "Maybe Ltd", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        confirm->Asked.clear();
        confirm->Answer = [&](const QString&) { return c.answer; };
        // "before" and 77 are markers: they show whether ResolveValue wrote the text and the id or
        // left them alone.
        QString text = "before";
        bool goOn = true;
        qint32 id = 77;
        module->ResolveValue(c.value, "name", text, true, goOn, id, module->dsCompany, "company");
        EXPECT_EQ(confirm->Asked, c.asked ? QStringList{QString(c.value) + " as company"} : QStringList());
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(goOn, c.goOn);
        // Both ways of naming the existing company lead to its one row.
        if (QString(c.name) == "found in another case" || QString(c.name) == "another spelling") {
            EXPECT_EQ(id, acme);
        }
        if (c.newRow) {
            EXPECT_EQ(countOf(c.value), 1);
            EXPECT_NE(id, 77);
            // The snapshot holds it at once, under the same id.
            ASSERT_TRUE(module->dsCompany.Locate("name", c.value));
            EXPECT_EQ(module->dsCompany.FieldByName("id").AsInteger(), id);
        } else {
            EXPECT_EQ(countOf(c.value), 0);
        }
        // With no row chosen there is no id to give, so the caller's value stays.
        if (!c.goOn || QString(c.name) == "removed") {
            EXPECT_EQ(id, 77);
        }
    }
    // The dialog lists the table's values.
    EXPECT_TRUE(confirm->Shown.contains("Acme Bakeries"));
    // Shown is refilled at each question, so this is the list of the last case asked, and the row
    // added by the "new" case is already in it.
    EXPECT_TRUE(confirm->Shown.contains("Harbour Fish"));
}

TEST_P(LookupValueTest, ARefusedInsertReachesTheCaller)
{
    TScopedService<IfConfirmNewValue> slot(confirm);
    // The confirm dialog has no Answer set and so returns the value unchanged. The name is thereby
    // accepted, and it is the database that refuses the insert.
    const QString tooLong(60, u'x'); // the table holds names of up to 50 characters
    QString text;
    bool goOn = true;
    qint32 id = 5;
    EXPECT_THROW(module->ResolveValue(tooLong, "name", text, false, goOn, id, module->dsCompany, "company"),
                 EDatabaseError);
    // After the error nothing is half done: the id is untouched, the snapshot has no row for the
    // name, and the table still has its two companies.
    EXPECT_EQ(id, 5);
    EXPECT_FALSE(module->dsCompany.Locate("name", tooLong));
    EXPECT_EQ(db->Count("SELECT COUNT(*) FROM tblCompanies"), 2);
}

TEST_P(LookupValueTest, WithoutADialogNothingIsAdded)
{
    QString text;
    bool goOn = true;
    qint32 id = 5;
    // No dialog is registered in this test. An unknown value then counts as not confirmed: goOn
    // turns false and no row is added.
    module->ResolveValue("Unconfirmed", "name", text, false, goOn, id, module->dsCompany, "company");
    EXPECT_FALSE(goOn);
    EXPECT_EQ(db->Count("SELECT COUNT(*) FROM tblCompanies"), 2);
}

TEST_P(EPRModuleTest, OurProceduresRunInTheCallersTransaction)
{
    Open();
    const int meter = db->AddLookup("tblMeters", "EasyOne");
    QVariantList add;
    // Arguments go by position, so the list is built by walking the contract. Named parameters get
    // test values, other texts are empty, other numbers are 0, and any other date stays an invalid
    // variant.
    for (const TProcedureParameter& p : ProcedureContract("spAddPeakFlowRecord").Parameters) {
        QVariant v;
        if (p.Name == "@pid")
            v = "123456";
        else if (p.Name == "@filename")
            v = "k20";
        else if (p.Name == "@meter")
            v = meter;
        else if (p.Name == "@plotted")
            v = 1;
        else if (p.Name == "@startdate")
            v = EncodeDateTime(2021, 4, 5, 6, 7, 8, 0);
        else if (p.Type == QMetaType::QString)
            v = QString();
        else if (p.Type != QMetaType::QDateTime)
            v = 0;
        add << v;
    }
    // The zero-based place of @recordid, into which the procedure writes the new record's id. The
    // assertion below stops the test if the contract's order changes, before a wrong element is
    // read.
    const int recordIdAt = 38;
    ASSERT_EQ(ProcedureContract("spAddPeakFlowRecord").Parameters[recordIdAt].Name, "@recordid");
    module->RunProcedure("spAddPeakFlowRecord", add);
    const int recordId = add[recordIdAt].toInt();
    EXPECT_GT(recordId, 0);
    EXPECT_EQ(db->Count("SELECT COUNT(*) FROM tblMain WHERE pid = ? AND filename = ?", {"123456", "k20"}), 1);
    // The database holds the wall-clock time, whatever the machine's zone.
    const QString stored =
        db->Exec(GetParam() == TEPRBackend::PostgreSQL
                     ? "SELECT to_char(startdate, 'YYYY-MM-DD HH24:MI:SS') FROM tblMain WHERE recordid = ?"
                     : "SELECT replace(substr(startdate, 1, 19), 'T', ' ') FROM tblMain WHERE recordid = ?",
                 {recordId})
            .toString();
    // PostgreSQL formats the timestamp itself; for SQLite the first 19 characters of the stored
    // text are taken and the T replaced by a space. Both give one comparable string, with no date
    // conversion by a driver in between.
    EXPECT_EQ(stored, "2021-04-05 06:07:08");

    QVariantList check{recordId};
    auto rows = module->RunProcedure("spgetChecks", check);
    ASSERT_EQ(rows->GetRecordCount(), 1);
    EXPECT_EQ(rows->FieldByName("filename").AsString(), "k20");

    // The update marks the row plotted; a rolled-back one leaves no trace.
    db->Exec("UPDATE tblMain SET plotted = 0 WHERE recordid = ?", {recordId});
    // Built from the contract like the list above. The names are tested before the types, since
    // @surname is itself a text and would otherwise be sent empty.
    QVariantList update;
    for (const TProcedureParameter& p : ProcedureContract("spUpdatePeakFlowRecord").Parameters)
        update << (p.Name == "@recordid"            ? QVariant(recordId)
                   : p.Name == "@surname"           ? QVariant("Rowe")
                   : p.Type == QMetaType::QString   ? QVariant(QString())
                   : p.Type == QMetaType::QDateTime ? QVariant()
                                                    : QVariant(0));
    // The transaction is opened on the module's own connection. If either procedure committed by
    // itself, the rollback could not undo it and the two counts after it would differ from 0.
    ASSERT_TRUE(module->cEPR().transaction());
    module->RunProcedure("spUpdatePeakFlowRecord", update);
    QVariantList agent{recordId, 3, 1};
    module->RunProcedure("spAddAgent", agent);
    ASSERT_TRUE(module->cEPR().rollback());
    // Count returns the number the query selects, so here it is the value of plotted and not a
    // number of rows.
    EXPECT_EQ(db->Count("SELECT plotted FROM tblMain WHERE recordid = ?", {recordId}), 0);
    EXPECT_EQ(db->Count("SELECT COUNT(*) FROM tblAgents"), 0);

    // The same two calls again, this time committed, which shows that the zeros above came from
    // the rollback and not from calls that did nothing.
    ASSERT_TRUE(module->cEPR().transaction());
    module->RunProcedure("spUpdatePeakFlowRecord", update);
    module->RunProcedure("spAddAgent", agent);
    ASSERT_TRUE(module->cEPR().commit());
    EXPECT_EQ(db->Count("SELECT plotted FROM tblMain WHERE recordid = ?", {recordId}), 1);
    EXPECT_EQ(db->Exec("SELECT surname FROM tblMain WHERE recordid = ?", {recordId}).toString(), "Rowe");
    // The last of the three values passed to spAddAgent ends up in confirmedid.
    EXPECT_EQ(db->Count("SELECT confirmedid FROM tblAgents WHERE recordid = ?", {recordId}), 1);

    // A text longer than its parameter is refused, not cut short.
    QVariantList opinion{recordId, QString(1001, u'o'), "", "me", EncodeDate(2021, 1, 1)};
    // The refusal has to be an error before anything is stored, so the table stays empty.
    EXPECT_THROW(module->RunProcedure("spAddOpinion", opinion), EDatabaseError);
    EXPECT_EQ(db->Count("SELECT COUNT(*) FROM tblOpinions"), 0);

    // An unknown PID gives no row.
    db->Insert("tblPidCheck", {{"pid", "123456"}, {"forename1", "Jo"}, {"surname", "Rowe"}}, "pid");
    QVariantList pid{"123456"};
    EXPECT_EQ(module->RunProcedure("spGetPidCheck", pid)->GetRecordCount(), 1);
    pid = {"654321"};
    EXPECT_EQ(module->RunProcedure("spGetPidCheck", pid)->GetRecordCount(), 0);
}

TEST_P(EPRModuleTest, OneModuleForTheRunKeptOpenWhenGivenBack)
{
    TdmEPR* instance = TdmEPR::GetCachedForm();
    ASSERT_EQ(instance, TdmEPR::GetCachedForm());
    // Kept so that it can be put back at the end, because the cached module outlives this test.
    const QString designed = instance->GetEPRConnectionString();
    EXPECT_TRUE(designed.startsWith("Persist Security Info=True;Initial Catalog=peakflow;Data Source="));
    instance->SetEPRConnectionString(db->GetConnectionString());
    instance->OpenEPRDatabase();
    // Giving the module back neither closes nor replaces it: the next GetCachedForm still has the
    // open connection and its configuration.
    TdmEPR::ReleaseCachedForm(instance);
    EXPECT_TRUE(TdmEPR::GetCachedForm()->cEPR().isOpen());
    EXPECT_EQ(TdmEPR::GetCachedForm()->GetSetting("rootpath"), "/srv/epr files");
    // Restoring the string also leaves the shared module closed, as the same test for the other
    // backend expects to find it when it runs in the same process.
    instance->SetEPRConnectionString(designed); // closes it
    EXPECT_FALSE(instance->cEPR().isOpen());
}

// A fixture derived from EPRModuleTest is a suite of its own, so each needs its own line here;
// without one its tests would have no backend to run on.
SX_EPR_BACKENDS(EPRModuleTest);
SX_EPR_BACKENDS(FillNewRecordDataTest);
SX_EPR_BACKENDS(LookupValueTest);

} // namespace
