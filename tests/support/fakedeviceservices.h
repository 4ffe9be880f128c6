#pragma once
// Fakes of the device and database services (src/shell/services/DeviceServices.h). Put one in its slot
// for a test with TScopedService<I>.

#include "services/DeviceServices.h"
#include "services/ServiceRegistry.h"

#include "sxstringlist.h"
#include "uiusermessageprocessor.h"

#include <QMap>
#include <QStringList>

#include <functional>

// An EPR data module that records what it is asked and answers from its fields.
class TFakeEPR : public IdmEPR
{
public:
    QString EPRString = QStringLiteral("designed EPR");
    QString DemographicString = QStringLiteral("designed demographics");
    QMap<QString, QString> Settings{{QStringLiteral("rootpath"), QStringLiteral("/epr/root")},
                                    {QStringLiteral("minversion"), QStringLiteral("2")}};
    QString EPRFailure;         // raised by ConnectEPRDatabase when not empty
    QString DemographicFailure; // raised by ConnectDemographicDatabase when not empty
    QStringList Calls;

    QString GetEPRConnectionString() const override { return EPRString; }
    void SetEPRConnectionString(const QString& text) override
    {
        Calls << QStringLiteral("SetEPRConnectionString ") + text;
        EPRString = text;
    }
    QString GetDemographicConnectionString() const override { return DemographicString; }
    void SetDemographicConnectionString(const QString& text) override
    {
        Calls << QStringLiteral("SetDemographicConnectionString ") + text;
        DemographicString = text;
    }
    void ConnectEPRDatabase() override
    {
        Calls << QStringLiteral("ConnectEPRDatabase");
        if (!EPRFailure.isEmpty())
            throw Exception(EPRFailure);
    }
    void ConnectDemographicDatabase() override
    {
        Calls << QStringLiteral("ConnectDemographicDatabase");
        if (!DemographicFailure.isEmpty())
            throw Exception(DemographicFailure);
    }
    QString GetSetting(const QString& name) override
    {
        Calls << QStringLiteral("GetSetting ") + name;
        return Settings.value(name);
    }
    // The saves answer through these; without one they raise.
    std::function<bool(TSpirometryRecordContainer&)> OnAddRecord;
    std::function<bool(TSpirometryRecordContainer&)> OnUpdateRecord;
    bool AddRecord(TSpirometryRecordContainer& record) override
    {
        Calls << QStringLiteral("AddRecord");
        return OnAddRecord ? OnAddRecord(record) : IdmEPR::AddRecord(record);
    }
    bool UpdateRecord(TSpirometryRecordContainer& record) override
    {
        Calls << QStringLiteral("UpdateRecord");
        return OnUpdateRecord ? OnUpdateRecord(record) : IdmEPR::UpdateRecord(record);
    }
};

// A spreadsheet client that keeps its cells in memory.
class TFakeSpreadsheet : public TSpecificComObject
{
public:
    bool Started = false;
    bool Visible = true;
    bool FailStart = false;     // Start raises the start failure
    QStringList* Log = nullptr; // "Start", "SetVisible 0", "Quit" when given
    QStringList Sheets;
    QMap<QPair<int, int>, QVariant> Cells;

    void Start() override
    {
        Note(QStringLiteral("Start"));
        if (FailStart)
            throw EVornComInvalidProgram(StartFailure);
        Started = true;
    }
    void Quit() override
    {
        Note(QStringLiteral("Quit"));
        Started = false;
    }
    bool GetVisible() const override { return Visible; }
    void SetVisible(bool visible) override
    {
        Note(QStringLiteral("SetVisible %1").arg(visible));
        Visible = visible;
    }
    bool OpenWorkbook(const QString&) override { return false; }
    void NewWorkbookWithSheets(const QStringList& sheetNames) override { Sheets = sheetNames; }
    QVariant RunMacro(const QString&, const QStringList&, int) override { return {}; }
    void SetCellString(int row, int column, const QString& text) override { Cells[{row, column}] = text; }
    void SetCellDate(int row, int column, TDateTime value) override { Cells[{row, column}] = value; }
    void SetCellFloat(int row, int column, double value) override { Cells[{row, column}] = value; }
    QString GetCellString(int row, int column) override { return Cells.value({row, column}).toString(); }
    TDateTime GetCellDate(int row, int column) override { return Cells.value({row, column}).toDouble(); }
    double GetCellFloat(int row, int column) override { return Cells.value({row, column}).toDouble(); }
    bool OpenReportTemplate() override { return false; }
    bool OpenMainDataTemplate() override { return false; }
    bool OpenMainDataIndexTemplate() override { return false; }

private:
    void Note(const QString& call)
    {
        if (Log)
            *Log << call;
    }
};

// Hands out TFakeSpreadsheet clients and counts them.
class TFakeSpreadsheetPrograms : public ISpreadsheetPrograms
{
public:
    int Made = 0;
    bool FailStart = false;
    QStringList Log; // the calls of every client made
    std::unique_ptr<TSpecificComObject> CreateSXExcel97ComProgram() override
    {
        ++Made;
        auto client = std::make_unique<TFakeSpreadsheet>();
        client->FailStart = FailStart;
        client->Log = &Log;
        return client;
    }
};

// The readers of foreign files and databases: each notes its call in Calls, raises Failure when that is
// set, and otherwise lets Fill append the records the test makes.
struct TFakeImport {
    QStringList Calls;
    QString Failure;
    std::function<void(TStringList& records)> Fill;

    void Run(const QString& call, TStringList& records)
    {
        Calls << call;
        if (!Failure.isEmpty())
            throw Exception(Failure);
        if (Fill)
            Fill(records);
    }
};

// Both Corvane versions: register one in the slot of each version it stands for.
class TFakeCorvaneDB : public IdmCorvaneDBv2, public TFakeImport
{
public:
    bool CanOpen = true;
    bool ChildPerRecord = false; // one child processor per record appended, titled with the record
    QString Folder = QStringLiteral("/corvane/records/");
    QString Prefix = QStringLiteral("C");

    void SetRecordNaming(const QString& folder, const QString& prefix, int firstNumber) override
    {
        Calls << QStringLiteral("SetRecordNaming %1 %2 %3").arg(folder, prefix).arg(firstNumber);
    }
    QString GetRecordFolder() const override { return Folder; }
    QString GetRecordPrefix() const override { return Prefix; }
    QString CreateFailure; // raised by CreateDatabase when not empty
    // The export of one record; without one, a record goes nowhere.
    std::function<bool(const TSpirometryRecordReadOnly&, TStringList&, TStringList&)> Export;

    void CreateDatabase(const QString& fileName) override
    {
        Calls << "CreateDatabase " + fileName;
        if (!CreateFailure.isEmpty())
            throw Exception(CreateFailure);
    }
    bool CanOpenCorvaneDatabase(const QString& fileName) override
    {
        Calls << "CanOpen " + fileName;
        return CanOpen;
    }
    void FinishExport() override { Calls << QStringLiteral("FinishExport"); }
    bool ExportRecord(const TSpirometryRecordReadOnly& record, TStringList& sameId,
                      TStringList& converted) override
    {
        Calls << QStringLiteral("ExportRecord");
        return Export ? Export(record, sameId, converted) : true;
    }
    void Import(const QString& fileName, TStringList& records,
                const std::shared_ptr<IProcessUserMessageNestable>& processor) override
    {
        const int before = records.GetCount();
        Run("Import " + fileName, records);
        for (int i = before; ChildPerRecord && i < records.GetCount(); ++i)
            processor->CreateChild(records.GetString(i));
    }
};

// "Add Standard Event Times": answers Result; on OK it stores what Change makes of the options it was
// loaded with.
class TFakeSetEventOptions : public IfSetEventOptions
{
public:
    int Result = 1;
    std::function<void(TSetEventsOptions&)> Change;
    TSetEventsOptions Loaded;
    int Shown = 0;

    void LoadOptions(const TSetEventsOptions& options) override { Loaded = options; }
    void SaveOptions(TSetEventsOptions& options) override
    {
        options = Loaded;
        if (Change)
            Change(options);
    }
    int Execute(QWidget*) override
    {
        ++Shown;
        return Result;
    }
};

class TFakeNIOSH : public IdmNIOSH, public TFakeImport
{
public:
    void Import(const QString& fileName, const std::shared_ptr<IProcessUserMessage>&,
                TStringList& records) override
    {
        Run("NIOSH " + fileName, records);
    }
};

class TFakeSpida5 : public IdmSpida5, public TFakeImport
{
public:
    void Import(const QString& fileName, const std::shared_ptr<IProcessUserMessage>&,
                TStringList& records) override
    {
        Run("Spida5 " + fileName, records);
    }
};

class TFakeMiniWrightDigital : public IfMiniWrightDigital, public TFakeImport
{
public:
    void Import(const QString& demographicFileName, const QString& sessionsFileName, TStringList& records,
                const std::shared_ptr<IProcessUserMessageNestable>&) override
    {
        Run("MiniWright " + demographicFileName + " " + sessionsFileName, records);
    }
};

class TFakeMicroMedical : public IMicroMedical, public TFakeImport
{
public:
    void Import(const QString& fileName, TStringList& records, TSpecificComObject& spreadsheet,
                const std::shared_ptr<IProcessUserMessage>&) override
    {
        Run(QStringLiteral("MicroMedical %1 visible %2").arg(fileName).arg(spreadsheet.GetVisible()),
            records);
    }
};
