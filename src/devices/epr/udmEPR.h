#pragma once
// The EPR data module: the connections to the hospital's EPR database of peak-flow records and to its
// demographic database, snapshots of the EPR's lookup tables, its stored procedures, the filling of
// what both databases know of a requested record, and the resolving of header texts to lookup ids.
//
// The module has no window: GetCachedForm gives the run's one instance, and giving it back keeps its
// connections open. Main thread only.

#include "DBUtils.h"
#include "DeviceServices.h"
#include "eprsql.h"
#include "sxdataset.h"
#include "uiusermessageprocessor.h"
#include "uobjectsepr.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <array>
#include <memory>
#include <vector>

class TCalculateSerix2bScore;
class TCombineAndSplitRecords;
class TMetafile;
class TSpirometryRecordContainer;
class TStringList;

// The pages of a record's screen report that the EPR keeps, by section: graph, average by hour, from
// waking, Nth day of period, conclusions; none for a section without a page.
using TEPRReportPages = std::array<std::shared_ptr<const TMetafile>, 5>;
// Builds and draws the screen report of the record with its score (opinions and comments, complex scores
// hidden as the options say, messages dropped) on the screen's reference device.
TEPRReportPages BuildEPRReportPages(TSpirometryRecordContainer& container,
                                    const TCalculateSerix2bScore& score);

struct TEPRSaveTexts {
    static QString AlreadyInDatabase();
    static QString FileNameInDatabase();
    static QString FilesExist();
    static QString NotInDatabase();
    static QString NoSuchRecord(qint32 id);
    static QString FileNameMismatch(const QString& key, const QString& stored);
    static QString CannotCreateFolder();
    static QString TooManyDigits(const QString& key);
    static QString TooLong(const QString& parameter, int size);
    static QString ResearchRecord(const QString& pid);
    static QString NameMismatch(const QString& fullName, const QString& forename, const QString& surname);
    static QString WrongLocation(const QString& folder);
    static QString RepairedPID(const QString& before, const QString& after);
    static QString FalseOpinion(const QString& text);
    static QString UnknownSet(const QString& set);
    static QString Salbutamol();
    static QString UnknownTreatment(const QString& treatment);
    static QString CombineFailed(const QString& message);
    static QString Continue();
    static QString OldDatabaseNotice();
};

// A static snapshot of one table, taken when the EPR database is opened; Requery takes it again.
class TEPRSnapshot : public TMemoryDataSet
{
public:
    TEPRSnapshot(const QString& tableName, const QString& columns, const QString& kind);

    const QString& GetTableName() const { return FTableName; }
    // What the confirm dialog calls a value of the table ("development set").
    const QString& GetKind() const { return FKind; }

    // Reads the rows on the connection and opens the snapshot.
    void Load(const QSqlDatabase& connection);
    void Requery();
    // Stands on the first row whose field equals the value without regard to case.
    bool Locate(const QString& field, const QString& value);
    void AppendValues(const QVariantMap& values);

private:
    QString FTableName;
    QString FColumns;
    QString FKind;
    QString FConnectionName;
};

// The rows a run query answers, as an open in-memory dataset.
std::unique_ptr<TMemoryDataSet> QueryToDataSet(QSqlQuery& query);
// Prepares the statement, binds the values in their order and runs it; a failure raises EDatabaseError.
void ExecBound(QSqlQuery& query, const QString& text, const QVariantList& values);
// Date-times as the drivers give them (a date-time, a date, ISO text, or a day number) and as they
// are bound (the wall-clock time, with no zone conversion).
TDateTime VariantToDateTime(const QVariant& value);
QVariant DateTimeToVariant(TDateTime value);
// The driver's message of a failure.
QString DatabaseErrorText(const class QSqlError& error);

class TdmEPR : public IdmEPR
{
public:
    // The logins, settings of the deployment in "Options\EPR": given to the driver at open only.
    static const QString LoginKey;
    static const QString EPRUserIDName, EPRPasswordName, DemographicUserIDName, DemographicPasswordName;

    TdmEPR();
    ~TdmEPR() override;
    TdmEPR(const TdmEPR&) = delete;
    TdmEPR& operator=(const TdmEPR&) = delete;

    // The run's one module, made on first use.
    static TdmEPR* GetCachedForm();
    static std::shared_ptr<TdmEPR> GetShared();
    // Giving the module back keeps it and its connections as they are.
    static void ReleaseCachedForm(TdmEPR*) {}

    // IdmEPR
    QString GetEPRConnectionString() const override { return FEPRConnectionString; }
    void SetEPRConnectionString(const QString& text) override;
    QString GetDemographicConnectionString() const override { return FDemographicConnectionString; }
    void SetDemographicConnectionString(const QString& text) override;
    void ConnectEPRDatabase() override { OpenEPRDatabase(); }
    void ConnectDemographicDatabase() override { OpenDemographicDatabase(); }
    QString GetSetting(const QString& name) override { return GetConfigurationValue(name); }
    // Store a record not yet in the EPR as a new EPR record (its file moved into the EPR folder), or a
    // record held in the EPR over its row and files. False when the user stopped; checks raise EEPR.
    bool AddRecord(TSpirometryRecordContainer& container) override;
    bool UpdateRecord(TSpirometryRecordContainer& container) override;

    // Opens cEPR with the EPR login, then the snapshots in their fixed order; raises EDatabaseError.
    void OpenEPRDatabase();
    void OpenDemographicDatabase();
    void Reconnect();
    void CloseEPRDatabase();
    void CloseDemographicDatabase();

    QSqlDatabase cEPR() const;
    QSqlDatabase cDemographic() const;
    TEPRBackend GetEPRBackend() const { return FEPRBackend; }
    TEPRBackend GetDemographicBackend() const { return FDemographicBackend; }
    // The query of the statements the module and the EPR windows run on cEPR.
    QSqlQuery qTemp() const;

    // The varvalue of the tblConfiguration row whose varname equals the name in any case; empty when
    // there is none.
    QString GetConfigurationValue(const QString& name);
    // The development sets' names, sorted without regard to case.
    void ListDevelopmentSets(TStringList& strings);
    void FillNewRecordData(TNewRecordData& data, qint32 recordId, const QString& pid);

    // Finds the value in the field in any case, re-querying the snapshot once on a miss.
    bool LocateValue(TEPRSnapshot& dataSet, const QString& field, const QString& value);
    // Inserts the value into the table and the snapshot, which then stands on it; answers its id.
    qint32 InsertValue(TEPRSnapshot& dataSet, const QString& field, const QString& value,
                       const QString& idField = QStringLiteral("id"));
    // Turns a header text into the id of its lookup row, asking the user about a value the table
    // lacks: a cancel clears goOn and leaves the id; a removal empties the text.
    void ResolveValue(const QString& value, const QString& field, QString& text, bool allowRemoval,
                      bool& goOn, qint32& id, TEPRSnapshot& dataSet, const QString& kind,
                      const QString& idField = QStringLiteral("id"));

    // Runs a procedure of the contract with its parameters in declared order; in-out parameters get
    // their returned values. Answers the result rows (an empty dataset when it has none).
    std::unique_ptr<TMemoryDataSet> RunProcedure(const QString& component, QVariantList& values);

    // Lookup tables.
    TEPRSnapshot dsAgentsConstrain;
    TEPRSnapshot dsJobsConstrain;
    TEPRSnapshot dsTreatmentsConstrain;
    TEPRSnapshot dsDevSetsConstrain;
    TEPRSnapshot dsRace;
    TEPRSnapshot dsCompany;
    TEPRSnapshot dsConfound;
    TEPRSnapshot dsPosGS;
    TEPRSnapshot dsNegGS;
    TEPRSnapshot dsMeter;
    TEPRSnapshot dsExposure;
    TEPRSnapshot dsConfiguration;

    // The steps of a save, on the state of the save under way.
    void PrepareRecord(TSpirometryRecordContainer& container);
    QString RepairPatientID();
    void CheckPatientID();
    void CheckRecordAgainstEPR();
    bool FileNameInEPR();
    bool FilesExist();
    void RemoveFalseOpinions();
    void RemoveUnknownSets();
    void CleanTreatments();
    void CalculateScore();
    void CombinePatientRecords();
    bool ResolveLookupValues();
    void WriteCombinedPicture();
    void WritePictures();
    void WriteRecordFile();
    void WriteNewRows(int copyInNotes, int stored);
    void WriteUpdatedRows();
    void DeleteRecordChildren();
    qint32 AddMainRow(int copyInNotes, int stored);
    void UpdateMainRow();
    void SetCombinedPictureRow();
    void AddTreatmentRows();
    void AddAgentRows();
    void AddSetRows();
    void AddJobRows();
    void AddOpinionRows();
    void AddErrorRows();

    // The main-row values by parameter name, as the add (or update) procedure takes them.
    QVariantMap MainRowValues(bool add, int copyInNotes, int stored) const;
    // The EPR root folder on this machine, "/" separated with a trailing "/".
    QString RootFolder();

    // The state of the save under way (kept until the next one).
    TDatabasePeakFlowData FIDs;
    TDatabaseErrorList FProblems;
    QString FFileKey;
    QString FPID;
    qint32 FKeyDigits = 0;
    TSpirometryRecordContainer* FContainer = nullptr;
    std::unique_ptr<TCalculateSerix2bScore> FScore;
    std::vector<std::unique_ptr<TSpirometryRecordContainer>> FRecordList;
    std::shared_ptr<TProcessMessageSupress> FNoMessages;
    std::unique_ptr<TCombineAndSplitRecords> FCombiner;
    bool FCombinedOK = false;
    bool FPIDValid = false;
    bool FCombinationRan = false;
    QString FRelativeFolder;
    QString FEPRFolder; // on this machine
    std::array<QString, 5> FPictureNames;
    QString FCombinedPictureName;
    QStringList FWrittenFiles;

private:
    void EnsureEPRFolder();
    void AddChildRows();
    // The combination of the patient's records; a failure becomes the combining problem.
    void CombineWhenPIDValid();
    void CheckSizes();
    void RunStep(const QString& component, QVariantList values);

    void Open(const QString& name, const QString& connectionString, const QString& userId,
              const QString& password, TEPRBackend& backend);

    QString FEPRConnectionString;
    QString FDemographicConnectionString;
    QString FEPRName;
    QString FDemographicName;
    TEPRBackend FEPRBackend = TEPRBackend::SqlServer;
    TEPRBackend FDemographicBackend = TEPRBackend::SqlServer;
};
