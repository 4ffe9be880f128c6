#pragma once
// Fakes of the device and database services (src/shell/services/DeviceServices.h). Put one in its slot
// for a test with TScopedService<I>.

#include "services/DeviceServices.h"
#include "services/ServiceRegistry.h"

#include <QMap>
#include <QStringList>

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
};

// A spreadsheet client that keeps its cells in memory.
class TFakeSpreadsheet : public TSpecificComObject
{
public:
    bool Started = false;
    bool Visible = false;
    QStringList Sheets;
    QMap<QPair<int, int>, QVariant> Cells;

    void Start() override { Started = true; }
    void Quit() override { Started = false; }
    bool GetVisible() const override { return Visible; }
    void SetVisible(bool visible) override { Visible = visible; }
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
};

// Hands out TFakeSpreadsheet clients and counts them.
class TFakeSpreadsheetPrograms : public ISpreadsheetPrograms
{
public:
    int Made = 0;
    std::unique_ptr<TSpecificComObject> CreateSXExcel97ComProgram() override
    {
        ++Made;
        return std::make_unique<TFakeSpreadsheet>();
    }
};
