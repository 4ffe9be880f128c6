#pragma once
// The spreadsheet client: drives the spreadsheet program through the members of its automation object
// (sxworkbook.h), by default our own workbook server. Main thread only. EVornComException and
// EVornComInvalidProgram are declared beside the client's base, TSpecificComObject (DeviceServices.h).

#include "DeviceServices.h"
#include "sxworkbook.h"

// The templates of the main data, in the program folder's "Templates/".
extern const QString MainDataTemplateFileName;      // "MainDatav97.xlt"
extern const QString MainDataIndexTemplateFileName; // "MainDataIndexv97.xlt"

// Holds the automation object, empty until started. Implements Start only.
class TComProgram : public TSpecificComObject
{
public:
    // Nothing to initialise in this build.
    void Start() override {}

protected:
    std::unique_ptr<IWorkbookApplication> FApplication;
};

class TExcelComProgram : public TComProgram
{
public:
    // The factory makes the automation object at Start; by default our own workbook server.
    explicit TExcelComProgram(TWorkbookApplicationFactory factory = {});
    // Releases the automation object without quitting the program.
    ~TExcelComProgram() override;

    // Empties the held object and makes it anew; any failure raises EVornComInvalidProgram.
    void Start() override;
    bool GetVisible() const override;
    void SetVisible(bool visible) override;
    // Workbooks.Open(file name, no link updates, read only); false when that raises.
    bool OpenWorkbook(const QString& fileName) override;
    void Quit() override;
    // The first count texts as the macro's arguments. A count beyond the array raises ERangeError; one
    // outside 0 to 30 does nothing.
    QVariant RunMacro(const QString& name, const QStringList& arguments, int count) override;
    void NewWorkbookWithSheets(const QStringList& sheetNames) override;
    void SetCellString(int row, int column, const QString& text) override;
    void SetCellDate(int row, int column, TDateTime value) override;
    void SetCellFloat(int row, int column, double value) override;
    // Numbers as FloatToStr writes them, date-times as DateTimeToStr.
    QString GetCellString(int row, int column) override;
    // Empty is 0; a text raises.
    TDateTime GetCellDate(int row, int column) override;
    // Empty is 0; a text converts when it is a number in full, and raises otherwise.
    double GetCellFloat(int row, int column) override;

    static const QString NotStarted;

protected:
    IWorkbookApplication& Application() const;

private:
    TWorkbookApplicationFactory FFactory;
};

class TExcel97ComProgram : public TExcelComProgram
{
public:
    using TExcelComProgram::TExcelComProgram;
};

class TSXExcel97ComProgram : public TExcel97ComProgram
{
public:
    using TExcel97ComProgram::TExcel97ComProgram;

    bool OpenReportTemplate() override;
    bool OpenMainDataTemplate() override;
    bool OpenMainDataIndexTemplate() override;
};

// The spreadsheet programs the program options hand out.
class TSpreadsheetPrograms : public ISpreadsheetPrograms
{
public:
    std::unique_ptr<TSpecificComObject> CreateSXExcel97ComProgram() override;
};
