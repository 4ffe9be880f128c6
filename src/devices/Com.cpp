/*
 * Drives a workbook application through one automation object that Start obtains from the factory.
 * Start has to succeed first: calls that need the object reach it through Application(), which
 * throws while nothing is held, whereas GetVisible and Quit accept its absence. Cell writes wrap
 * the value in a TWorkbookValue of the matching kind, and cell reads convert back according to the
 * kind found. The template methods build a path under the program folder and report failure
 * through OpenWorkbook's false.
 */
#include "Com.h"

#include "FileIO.h"
#include "sxformat.h"
#include "sxstrings.h"

const QString MainDataTemplateFileName = QStringLiteral("MainDatav97.xlt");
const QString MainDataIndexTemplateFileName = QStringLiteral("MainDataIndexv97.xlt");

const QString TExcelComProgram::NotStarted = QStringLiteral("The spreadsheet program has not been started");

namespace
{
constexpr int MaxMacroArguments = 30;

[[noreturn]] void CannotConvert(const char* type)
{
    throw EVornComException(
        QStringLiteral("Could not convert variant of type (String) into type (%1)").arg(QLatin1String(type)));
}

QString TemplatePath(const QString& name)
{
    return IncludeTrailingBackslashTrimmed(GetProgramFolder()) + QStringLiteral("Templates/") + name;
}
} // namespace

TExcelComProgram::TExcelComProgram(TWorkbookApplicationFactory factory) : FFactory(std::move(factory))
{
    // An empty factory is replaced here, so Start can call FFactory without testing it.
    if (!FFactory)
        FFactory = CreateWorkbookServer;
}

TExcelComProgram::~TExcelComProgram() = default;

void TExcelComProgram::Start()
{
    try {
        TComProgram::Start();
        // The old object goes before the factory runs, so two are not held at once and a failed
        // restart leaves the client empty, not attached to the earlier program.
        FApplication.reset();
        FApplication = FFactory();
        if (!FApplication)
            throw EVornComException(NotStarted);
    } catch (const std::exception&) {
        // A null object from the factory ends up here too, so callers have one exception type to
        // handle; the original message is not passed on.
        throw EVornComInvalidProgram(StartFailure);
    }
}

IWorkbookApplication& TExcelComProgram::Application() const
{
    if (!FApplication)
        throw EVornComException(NotStarted);
    return *FApplication;
}

bool TExcelComProgram::GetVisible() const
{
    return FApplication && FApplication->GetVisible();
}

void TExcelComProgram::SetVisible(bool visible)
{
    Application().SetVisible(visible);
}

bool TExcelComProgram::OpenWorkbook(const QString& fileName)
{
    try {
        // Application() is called inside the try, so a program that was not started also gives
        // false.
        Application().WorkbooksOpen(fileName, 0, true);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void TExcelComProgram::Quit()
{
    if (!FApplication)
        return;
    // Alerts go off before quitting, since a prompt about unsaved changes would otherwise hold up
    // the exit. The object stays held until the next Start or the destructor.
    FApplication->SetDisplayAlerts(false);
    FApplication->Quit();
}

QVariant TExcelComProgram::RunMacro(const QString& name, const QStringList& arguments, int count)
{
    // This test comes before the one against the list: with three arguments, a count of 31 returns
    // an invalid QVariant, while a count of 5 raises ERangeError.
    if (count < 0 || count > MaxMacroArguments)
        return {};
    if (count > arguments.size())
        throw ERangeError(SxMessages::RangeError);
    return Application().Run(name, arguments.mid(0, count));
}

void TExcelComProgram::NewWorkbookWithSheets(const QStringList& sheetNames)
{
    IWorkbookApplication& application = Application();
    // The sheet count must be set before WorkbooksAdd, because the new workbook is created with
    // that many sheets. Worksheets are numbered from 1, so sheetNames[0] names sheet 1.
    application.SetSheetsInNewWorkbook(int(sheetNames.size()));
    application.WorkbooksAdd();
    for (int i = 0; i < sheetNames.size(); ++i)
        application.SetWorksheetName(i + 1, sheetNames[i]);
}

void TExcelComProgram::SetCellString(int row, int column, const QString& text)
{
    Application().SetCell(row, column, TWorkbookValue::OfText(text));
}

void TExcelComProgram::SetCellDate(int row, int column, TDateTime value)
{
    Application().SetCell(row, column, TWorkbookValue::OfDateTime(value));
}

void TExcelComProgram::SetCellFloat(int row, int column, double value)
{
    Application().SetCell(row, column, TWorkbookValue::OfNumber(value));
}

QString TExcelComProgram::GetCellString(int row, int column)
{
    // Date-times travel in Number like plain numbers, and only Kind tells which formatting
    // applies. An empty cell gives a null string.
    const TWorkbookValue value = Application().GetCell(row, column);
    switch (value.Kind) {
    case TWorkbookValue::vkNumber:
        return FloatToStr(value.Number);
    case TWorkbookValue::vkDateTime:
        return DateTimeToStr(value.Number);
    case TWorkbookValue::vkText:
        return value.Text;
    case TWorkbookValue::vkEmpty:
        break;
    }
    return {};
}

TDateTime TExcelComProgram::GetCellDate(int row, int column)
{
    const TWorkbookValue value = Application().GetCell(row, column);
    // Only text is refused: a plain number 2.5 is returned as the date-time 2.5.
    if (value.Kind == TWorkbookValue::vkText)
        CannotConvert("Date");
    return value.Number;
}

double TExcelComProgram::GetCellFloat(int row, int column)
{
    const TWorkbookValue value = Application().GetCell(row, column);
    if (value.Kind != TWorkbookValue::vkText)
        return value.Number;
    // The text "12" gives 12, whereas "12 kg" raises because the whole text has to be a number.
    double number = 0;
    if (!TryStrToFloat(value.Text, number))
        CannotConvert("Double");
    return number;
}

bool TSXExcel97ComProgram::OpenReportTemplate()
{
    return OpenWorkbook(TemplatePath(QStringLiteral("Report97.xlt")));
}

bool TSXExcel97ComProgram::OpenMainDataTemplate()
{
    return OpenWorkbook(TemplatePath(MainDataTemplateFileName));
}

bool TSXExcel97ComProgram::OpenMainDataIndexTemplate()
{
    return OpenWorkbook(TemplatePath(MainDataIndexTemplateFileName));
}

std::unique_ptr<TSpecificComObject> TSpreadsheetPrograms::CreateSXExcel97ComProgram()
{
    // The program is handed out unstarted, and the caller owns it and must call Start.
    return std::make_unique<TSXExcel97ComProgram>();
}
