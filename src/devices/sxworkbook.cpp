/*
 * Keeps workbooks of cells in memory and moves them from and to spreadsheet files. Reading goes
 * from the file's bytes through libwps into a collector, which turns its callbacks into sheets;
 * writing goes through libxlsxwriter into a temporary file that is then renamed. The workbook
 * added or opened last is the active one, and its first sheet takes all cell access. Added
 * workbooks carry a flag until they are written, and setting the program visible is what writes
 * them. Every workbook in the list has at least one sheet, and the cell members and the file
 * naming rely on that.
 */
#include "sxworkbook.h"

#include "SXCom.h"
#include "sxexceptions.h"
#include "sxformat.h"
#include "sxmessagebox.h"
#include "sxstrings.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QUrl>

#include <librevenge-stream/librevenge-stream.h>
#include <librevenge/librevenge.h>
#include <libwps/libwps.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>

const QString TWorkbookServer::NoMacros = QStringLiteral("This spreadsheet program runs no macros: ");
const QString TWorkbookServer::NoWorkbook = QStringLiteral("No workbook is open");
const QString TWorkbookServer::NotReadable = QStringLiteral(" could not be read: ");
const QString TWorkbookServer::NotOpened = QStringLiteral(" was saved, but no program opened it.");

namespace
{

// The static lives inside a function, so it is constructed on first use, whatever order other
// static objects are set up in. The reference lets SetWorkbookOpener replace it.
TWorkbookOpener& Opener()
{
    static TWorkbookOpener opener;
    return opener;
}

bool OpenWithDesktop(const QString& fileName)
{
    // An empty std::function tests false, which selects the desktop.
    if (Opener())
        return Opener()(fileName);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
}

// Larger files are no spreadsheet of a meter's software.
constexpr qint64 MaxFileSize = 64 * 1024 * 1024;
// The most characters an .xlsx cell holds.
constexpr int MaxCellText = 32767;

// size() counts bytes, which is what fromUtf8 needs; a count of characters would cut off text
// beyond ASCII.
QString Utf8(const librevenge::RVNGString& text)
{
    return QString::fromUtf8(text.cstr(), qsizetype(text.size()));
}

// The cells libwps hands over, collected into sheets.
class TSheetCollector : public librevenge::RVNGSpreadsheetInterface
{
public:
    using RVNGPropertyList = librevenge::RVNGPropertyList;

    // Holds a reference to the caller's vector and appends to it, so the vector must outlive the
    // collector.
    explicit TSheetCollector(std::vector<TWorkbookSheet>& sheets) : FSheets(sheets) {}

    void openSheet(const RVNGPropertyList& props) override
    {
        TWorkbookSheet sheet;
        const auto* name = props["librevenge:sheet-name"];
        sheet.Name = name ? Utf8(name->getStr()) : QString();
        // A nameless sheet is named by its position: with two sheets collected already, the next
        // becomes "Sheet3".
        if (sheet.Name.isEmpty())
            sheet.Name = QStringLiteral("Sheet%1").arg(FSheets.size() + 1);
        FSheets.push_back(std::move(sheet));
    }
    void closeSheet() override {}

    void openSheetCell(const RVNGPropertyList& props) override
    {
        // The state is reset before any check, so a cell that is refused below cannot inherit the
        // text or value of the one before it. While FInCell stays false, Add and closeSheetCell
        // ignore the cell.
        FInCell = false;
        FText.clear();
        FValue = {};
        const auto* row = props["librevenge:row"];
        const auto* column = props["librevenge:column"];
        if (FSheets.empty() || !row || !column)
            return;
        // libwps counts rows and columns from 0, the workbook from 1: row 5, column 0 is stored as
        // (6, 1).
        FRow = row->getInt() + 1;
        FColumn = column->getInt() + 1;
        if (FRow < 1 || FRow > TWorkbookServer::MaxRows || FColumn < 1 ||
            FColumn > TWorkbookServer::MaxColumns)
            return;
        FInCell = true;
        const auto* type = props["librevenge:value-type"];
        const QString kind = type ? Utf8(type->getStr()) : QString();
        // A property that is absent counts as 0, so a time without seconds still gives a value.
        auto number = [&](const char* key) {
            const auto* p = props[key];
            return p ? p->getDouble() : 0.0;
        };
        if (kind == QLatin1String("date")) {
            TDateTime date;
            // Only the day is taken. A date that cannot be encoded leaves FValue empty, and
            // closeSheetCell then falls back to the cell's text.
            if (TryEncodeDate(int(number("librevenge:year")), int(number("librevenge:month")),
                              int(number("librevenge:day")), date))
                FValue = TWorkbookValue::OfDateTime(date);
        } else if (kind == QLatin1String("time")) {
            // A time is a fraction of a day: 6 hours 30 minutes gives 6/24 + 30/1440 = 0.2708.
            FValue = TWorkbookValue::OfDateTime(number("librevenge:hours") / 24 +
                                                number("librevenge:minutes") / (24 * 60) +
                                                number("librevenge:seconds") / (24 * 60 * 60));
        } else if (props["librevenge:value"] && kind != QLatin1String("string") &&
                   kind != QLatin1String("text")) {
            // Whatever else carries a value becomes a plain number, a cell without a value type
            // included. String and text cells are left to the text that follows.
            FValue = TWorkbookValue::OfNumber(number("librevenge:value"));
        }
    }
    // The cell is stored only here, because its text arrives after openSheetCell. A date, time or
    // number wins over the text; text counts only when there is no value. A cell with neither is
    // not stored, and a second cell at the same place replaces the first.
    void closeSheetCell() override
    {
        if (!FInCell)
            return;
        FInCell = false;
        if (FValue.Kind == TWorkbookValue::vkEmpty)
            FValue = TWorkbookValue::OfText(FText);
        // back() is valid here: FInCell is set only when a sheet has been opened.
        if (FValue.Kind != TWorkbookValue::vkEmpty)
            FSheets.back().Cells[{FRow, FColumn}] = FValue;
    }
    // A cell's text comes in pieces, with spaces, tabs and line breaks as calls of their own, so
    // each piece is appended in the order it arrives.
    void insertText(const librevenge::RVNGString& text) override { Add(Utf8(text)); }
    void insertSpace() override { Add(QStringLiteral(" ")); }
    void insertTab() override { Add(QStringLiteral("\t")); }
    void insertLineBreak() override { Add(QStringLiteral("\n")); }

    // Nothing else of a document makes a cell.
    void setDocumentMetaData(const RVNGPropertyList&) override {}
    void startDocument(const RVNGPropertyList&) override {}
    void endDocument() override {}
    void definePageStyle(const RVNGPropertyList&) override {}
    void defineEmbeddedFont(const RVNGPropertyList&) override {}
    void openPageSpan(const RVNGPropertyList&) override {}
    void closePageSpan() override {}
    void openHeader(const RVNGPropertyList&) override {}
    void closeHeader() override {}
    void openFooter(const RVNGPropertyList&) override {}
    void closeFooter() override {}
    void defineSheetNumberingStyle(const RVNGPropertyList&) override {}
    void openSheetRow(const RVNGPropertyList&) override {}
    void closeSheetRow() override {}
    void defineChartStyle(const RVNGPropertyList&) override {}
    void openChart(const RVNGPropertyList&) override {}
    void closeChart() override {}
    void openChartTextObject(const RVNGPropertyList&) override {}
    void closeChartTextObject() override {}
    void openChartPlotArea(const RVNGPropertyList&) override {}
    void closeChartPlotArea() override {}
    void insertChartAxis(const RVNGPropertyList&) override {}
    void openChartSerie(const RVNGPropertyList&) override {}
    void closeChartSerie() override {}
    void defineParagraphStyle(const RVNGPropertyList&) override {}
    void openParagraph(const RVNGPropertyList&) override {}
    void closeParagraph() override {}
    void defineCharacterStyle(const RVNGPropertyList&) override {}
    void openSpan(const RVNGPropertyList&) override {}
    void closeSpan() override {}
    void openLink(const RVNGPropertyList&) override {}
    void closeLink() override {}
    void defineSectionStyle(const RVNGPropertyList&) override {}
    void openSection(const RVNGPropertyList&) override {}
    void closeSection() override {}
    void insertField(const RVNGPropertyList&) override {}
    void openOrderedListLevel(const RVNGPropertyList&) override {}
    void openUnorderedListLevel(const RVNGPropertyList&) override {}
    void closeOrderedListLevel() override {}
    void closeUnorderedListLevel() override {}
    void openListElement(const RVNGPropertyList&) override {}
    void closeListElement() override {}
    void openFootnote(const RVNGPropertyList&) override {}
    void closeFootnote() override {}
    void openComment(const RVNGPropertyList&) override {}
    void closeComment() override {}
    void openFrame(const RVNGPropertyList&) override {}
    void closeFrame() override {}
    void insertBinaryObject(const RVNGPropertyList&) override {}
    void openTextBox(const RVNGPropertyList&) override {}
    void closeTextBox() override {}
    void openTable(const RVNGPropertyList&) override {}
    void openTableRow(const RVNGPropertyList&) override {}
    void closeTableRow() override {}
    void openTableCell(const RVNGPropertyList&) override {}
    void closeTableCell() override {}
    void insertCoveredTableCell(const RVNGPropertyList&) override {}
    void closeTable() override {}
    void openGroup(const RVNGPropertyList&) override {}
    void closeGroup() override {}
    void defineGraphicStyle(const RVNGPropertyList&) override {}
    void drawRectangle(const RVNGPropertyList&) override {}
    void drawEllipse(const RVNGPropertyList&) override {}
    void drawPolygon(const RVNGPropertyList&) override {}
    void drawPolyline(const RVNGPropertyList&) override {}
    void drawPath(const RVNGPropertyList&) override {}
    void drawConnector(const RVNGPropertyList&) override {}
    void insertEquation(const RVNGPropertyList&) override {}

private:
    void Add(const QString& text)
    {
        // Drops text outside an accepted cell, such as that of a page header.
        if (FInCell)
            FText += text;
    }

    std::vector<TWorkbookSheet>& FSheets;
    // FRow, FColumn, FValue and FText belong to the current cell and mean something only while
    // this is true.
    bool FInCell = false;
    int FRow = 0;
    int FColumn = 0;
    TWorkbookValue FValue;
    QString FText;
};

} // namespace

// Returns the opener that was in place, so that a caller can put it back afterwards. An empty
// opener brings back the desktop.
TWorkbookOpener SetWorkbookOpener(TWorkbookOpener opener)
{
    TWorkbookOpener previous = std::move(Opener());
    Opener() = std::move(opener);
    return previous;
}

TWorkbookServer::TWorkbookServer(std::function<QString()> folder) : FFolder(std::move(folder)) {}

void TWorkbookServer::SetVisible(bool visible)
{
    FVisible = visible;
    if (!visible)
        return;
    // Opened workbooks have Added false and are passed over, so a file that was read is not
    // written again.
    for (TWorkbook& workbook : FWorkbooks) {
        if (!workbook.Added)
            continue;
        // When writing raises, the flag is still set and the next SetVisible(true) tries this
        // workbook again; those already done in the loop are not repeated.
        const QString fileName = WriteNew(workbook);
        // Cleared before the file is opened, so a file that no program takes is reported but not
        // written a second time. Cells changed after this point stay in memory, as later calls
        // skip the workbook.
        workbook.Added = false;
        FWritten << fileName;
        if (!OpenWithDesktop(fileName))
            ShowMessage(QDir::toNativeSeparators(fileName) + NotOpened);
    }
}

// The list of written files, the sheet count for new workbooks and the alerts setting survive.
void TWorkbookServer::Quit()
{
    FWorkbooks.clear();
    FLastFailure.clear();
    FVisible = false;
}

QVariant TWorkbookServer::Run(const QString& macro, const QStringList&)
{
    throw EVornComException(NoMacros + macro);
}

void TWorkbookServer::SetSheetsInNewWorkbook(int count)
{
    // The lower limit of 1 guarantees an added workbook the first sheet that SetCell, GetCell and
    // WriteNew take without asking.
    if (count < 1 || count > 255)
        throw EVornComException(QStringLiteral("A new workbook has 1 to 255 sheets, not %1").arg(count));
    FSheetsInNewWorkbook = count;
}

// The new workbook goes to the end of the list and so becomes the active one. A count of 3 gives
// "Sheet1" to "Sheet3".
void TWorkbookServer::WorkbooksAdd()
{
    TWorkbook workbook;
    workbook.Added = true;
    for (int i = 1; i <= FSheetsInNewWorkbook; ++i)
        workbook.Sheets.push_back({QStringLiteral("Sheet%1").arg(i), {}});
    FWorkbooks.push_back(std::move(workbook));
}

void TWorkbookServer::WorkbooksOpen(const QString& fileName, int, bool)
{
    // Filled as a local, so a failed read leaves the list alone and the workbook active before
    // stays active.
    TWorkbook workbook;
    QString reason;
    if (!ReadSpreadsheetFile(fileName, workbook.Sheets, reason)) {
        // Kept as well as raised: if the caller swallows the exception and goes on to the cells
        // with no workbook open, Active repeats the reason.
        FLastFailure =
            QStringLiteral("\"%1\"").arg(QDir::toNativeSeparators(fileName)) + NotReadable + reason;
        throw EVornComException(FLastFailure);
    }
    FLastFailure.clear();
    FWorkbooks.push_back(std::move(workbook));
}

void TWorkbookServer::SetWorksheetName(int index, const QString& name)
{
    TWorkbook& workbook = Active();
    if (index < 1 || index > int(workbook.Sheets.size()))
        throw EVornComException(QStringLiteral("The workbook has no sheet %1").arg(index));
    // The rules of the spreadsheet file: 1 to 31 characters, none of : \ / ? * [ ], no apostrophe at
    // either end, and no two sheets of one name whatever the case.
    static const QString forbidden = QStringLiteral(":\\/?*[]");
    const bool valid = !name.isEmpty() && name.size() <= 31 && !name.startsWith(u'\'') &&
                       !name.endsWith(u'\'') &&
                       std::none_of(name.begin(), name.end(), [](QChar c) { return forbidden.contains(c); });
    if (!valid)
        throw EVornComException(QStringLiteral("\"%1\" is not a valid sheet name").arg(name));
    for (int i = 0; i < int(workbook.Sheets.size()); ++i) {
        // The sheet itself is left out of the comparison, so "Sheet1" can be renamed to "SHEET1".
        if (i != index - 1 && workbook.Sheets[size_t(i)].Name.compare(name, Qt::CaseInsensitive) == 0)
            throw EVornComException(QStringLiteral("Another sheet is named \"%1\"").arg(name));
    }
    // Reached only after every check, so a refused name leaves the old one in place.
    workbook.Sheets[size_t(index - 1)].Name = name;
}

void TWorkbookServer::CheckCell(int row, int column)
{
    if (row < 1 || row > MaxRows || column < 1 || column > MaxColumns)
        throw EVornComException(QStringLiteral("There is no cell at row %1, column %2").arg(row).arg(column));
}

TWorkbook& TWorkbookServer::Active()
{
    // Shares the const overload's checks. Casting const away is allowed because this object is not
    // const here.
    return const_cast<TWorkbook&>(std::as_const(*this).Active());
}

const TWorkbook& TWorkbookServer::Active() const
{
    if (FWorkbooks.empty())
        throw EVornComException(FLastFailure.isEmpty() ? NoWorkbook
                                                       : NoWorkbook + QStringLiteral(": ") + FLastFailure);
    return FWorkbooks.back();
}

void TWorkbookServer::SetCell(int row, int column, const TWorkbookValue& value)
{
    // The workbook is looked up before the cell is checked, so with none open the caller hears
    // that, even for a row out of range.
    TWorkbook& workbook = Active();
    CheckCell(row, column);
    auto& cells = workbook.Sheets.front().Cells;
    // An empty value removes the entry, so the map holds only cells with content and a missing key
    // means an empty cell.
    if (value.Kind == TWorkbookValue::vkEmpty)
        cells.erase({row, column});
    else
        cells[{row, column}] = value;
}

TWorkbookValue TWorkbookServer::GetCell(int row, int column) const
{
    const TWorkbook& workbook = Active();
    CheckCell(row, column);
    const auto& cells = workbook.Sheets.front().Cells;
    // find() adds nothing for a cell that is not there, as operator[] would.
    const auto found = cells.find({row, column});
    return found == cells.end() ? TWorkbookValue() : found->second;
}

// The sheets are emptied first and again when parsing fails, so false always comes with no sheets.
// The reason is set only on failure.
bool TWorkbookServer::ReadSpreadsheetFile(const QString& fileName, std::vector<TWorkbookSheet>& sheets,
                                          QString& reason)
{
    sheets.clear();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        reason = file.errorString();
        return false;
    }
    // Checked before readAll, so a huge file is not loaded into memory; the limit also keeps the
    // size within the unsigned cast below.
    if (file.size() > MaxFileSize) {
        reason = QStringLiteral("the file is too large for a spreadsheet");
        return false;
    }
    const QByteArray bytes = file.readAll();
    librevenge::RVNGStringStream stream(reinterpret_cast<const unsigned char*>(bytes.constData()),
                                        unsigned(bytes.size()));
    // These are only starting values; the detection below fills them in.
    libwps::WPSKind kind = libwps::WPS_TEXT;
    libwps::WPSCreator creator = libwps::WPS_MSWORKS;
    bool needsEncoding = false;
    const libwps::WPSConfidence confidence =
        libwps::WPSDocument::isFileFormatSupported(&stream, kind, creator, needsEncoding);
    if (confidence == libwps::WPS_CONFIDENCE_SUPPORTED_ENCRYPTION) {
        reason = QStringLiteral("the file is protected by a password");
        return false;
    }
    // Only full confidence is accepted, and the kind is checked too, since libwps also recognises
    // text documents and databases.
    if (confidence != libwps::WPS_CONFIDENCE_EXCELLENT || kind != libwps::WPS_SPREADSHEET) {
        reason = QStringLiteral("it is not a spreadsheet file of a kind this program reads");
        return false;
    }
    // Detection reads from the stream, so it is put back to the first byte for parsing.
    stream.seek(0, librevenge::RVNG_SEEK_SET);
    TSheetCollector collector(sheets);
    const libwps::WPSResult result = libwps::WPSDocument::parse(&stream, &collector, nullptr, nullptr);
    // Parsing can fail after some sheets were collected; they are dropped rather than handed out
    // in part. A file without sheets also counts as damaged, which keeps every opened workbook at
    // one sheet or more.
    if (result != libwps::WPS_OK || sheets.empty()) {
        sheets.clear();
        // Protection can also come to light only during parsing, so it is told apart from damage
        // here too.
        reason = result == libwps::WPS_ENCRYPTION_ERROR
                     ? QStringLiteral("the file is protected by a password")
                     : QStringLiteral("the spreadsheet is damaged");
        return false;
    }
    return true;
}

namespace
{

// Date-times as the spreadsheet's serial numbers, which count 29 February 1900 as a day.
bool SpreadsheetSerial(TDateTime value, double& serial)
{
    // 61 stays 61, 60 becomes 59 and 2 becomes 1, so no value lands on serial 60, the extra day.
    // 1.5 becomes 0.5, which is below 1 and gives false, as does a time without a date.
    serial = value >= 61 ? value : value - 1;
    return std::isfinite(value) && serial >= 1;
}

// Owns a libxlsxwriter workbook for the length of one write. Call Write once for each sheet, in
// the order of the tabs, then Close; nothing may be written after Close.
class TXlsxFile
{
public:
    explicit TXlsxFile(const QString& fileName)
    {
        lxw_workbook_options options{};
        const QByteArray name = QFile::encodeName(fileName);
        FWorkbook = workbook_new_opt(name.constData(), &options);
        if (!FWorkbook)
            throw EVornComException(QStringLiteral("The workbook could not be made"));
        // The formats belong to the workbook and are freed with it.
        FDate = workbook_add_format(FWorkbook);
        format_set_num_format(FDate, "dd/mm/yyyy");
        FDateTime = workbook_add_format(FWorkbook);
        format_set_num_format(FDateTime, "dd/mm/yyyy hh:mm:ss");
    }
    // Runs the close only when an exception skipped Close, to free the workbook; an error at this
    // point is not reported.
    ~TXlsxFile()
    {
        if (FWorkbook)
            workbook_close(FWorkbook);
    }

    void Write(const TWorkbookSheet& sheet)
    {
        // libxlsxwriter returns null for a name it refuses, a duplicate among them.
        lxw_worksheet* worksheet = workbook_add_worksheet(FWorkbook, sheet.Name.toUtf8().constData());
        if (!worksheet)
            throw EVornComException(QStringLiteral("\"%1\" is not a valid sheet name").arg(sheet.Name));
        for (const auto& [place, value] : sheet.Cells) {
            // The library counts from 0, so cell (1, 1) is written at (0, 0).
            const lxw_row_t row = lxw_row_t(place.first - 1);
            const lxw_col_t column = lxw_col_t(place.second - 1);
            lxw_error error = LXW_NO_ERROR;
            double serial = 0;
            switch (value.Kind) {
            case TWorkbookValue::vkEmpty:
                break;
            case TWorkbookValue::vkNumber:
                // A number cell of the file format cannot hold infinity or NaN, so these are
                // written as text.
                error = std::isfinite(value.Number)
                            ? worksheet_write_number(worksheet, row, column, value.Number, nullptr)
                            : WriteText(worksheet, row, column, FloatToStr(value.Number));
                break;
            case TWorkbookValue::vkDateTime:
                if (SpreadsheetSerial(value.Number, serial)) {
                    // Decoded from the original value; the serial differs from it by whole days at
                    // most, so the time of day is the same. A value exactly at midnight shows as a
                    // date alone.
                    const TDecodedDateTime t = DecodeDateTime(value.Number);
                    const bool midnight = t.Hour == 0 && t.Minute == 0 && t.Second == 0 && t.MSec == 0;
                    error =
                        worksheet_write_number(worksheet, row, column, serial, midnight ? FDate : FDateTime);
                } else {
                    // A date-time without a serial number, such as a time alone (0.25), keeps its
                    // readable form as text.
                    error = WriteText(worksheet, row, column, DateTimeToStr(value.Number));
                }
                break;
            case TWorkbookValue::vkText:
                error = WriteText(worksheet, row, column, value.Text);
                break;
            }
            if (error != LXW_NO_ERROR)
                throw EVornComException(QString::fromUtf8(lxw_strerror(error)));
        }
    }

    void Close()
    {
        // The library assembles the file only now, so a full disk or an unwritable path shows up
        // here rather than in Write.
        const lxw_error error = workbook_close(FWorkbook);
        // workbook_close frees the workbook even when it fails. The pointer is cleared before the
        // throw so that the destructor does not close it again.
        FWorkbook = nullptr;
        if (error != LXW_NO_ERROR)
            throw EVornComException(QString::fromUtf8(lxw_strerror(error)));
    }

private:
    // Without the cut, libxlsxwriter would refuse a text over the limit with an error and the
    // whole workbook would fail; a text of 40000 characters is written as its first 32767.
    static lxw_error WriteText(lxw_worksheet* worksheet, lxw_row_t row, lxw_col_t column, const QString& text)
    {
        // A longer text keeps its first characters, as the spreadsheet program itself would.
        return worksheet_write_string(worksheet, row, column, text.left(MaxCellText).toUtf8().constData(),
                                      nullptr);
    }

    lxw_workbook* FWorkbook = nullptr;
    lxw_format* FDate = nullptr;
    lxw_format* FDateTime = nullptr;
};

} // namespace

void TWorkbookServer::WriteXlsx(const TWorkbook& workbook, const QString& fileName)
{
    TXlsxFile file(fileName);
    for (const TWorkbookSheet& sheet : workbook.Sheets)
        file.Write(sheet);
    // Called explicitly because the destructor cannot report a failure.
    file.Close();
}

// Returns the full name of the file made. Each failure is raised with the folder in its message,
// and the temporary file is then removed by its own destructor.
QString TWorkbookServer::WriteNew(const TWorkbook& workbook)
{
    const QString folder = QDir::cleanPath(FFolder ? FFolder() : QString());
    // Builds the exception without throwing it, so that each throw stands visibly at its place.
    auto failed = [&](const QString& reason) {
        return EVornComException(QStringLiteral("The workbook could not be saved in \"%1\": %2")
                                     .arg(QDir::toNativeSeparators(folder), reason));
    };
    if (folder.isEmpty() || !QDir().mkpath(folder))
        throw failed(QStringLiteral("the folder cannot be made"));
    // Written under a name of its own first, so that the named file is whole or not there.
    QTemporaryFile part(folder + QStringLiteral("/.sxworkbook-XXXXXX.xlsx"));
    if (!part.open())
        throw failed(part.errorString());
    // Only the reserved name is needed; the handle is closed before libxlsxwriter opens the file
    // by that name.
    part.close();
    try {
        WriteXlsx(workbook, part.fileName());
    } catch (const EVornComException& e) {
        throw failed(e.Message());
    }
    // The time has hyphens instead of colons, which Windows does not allow in file names.
    const QString stem = folder + u'/' + workbook.Sheets.front().Name + u' ' +
                         FormatDateTime(QStringLiteral("yyyy-mm-dd hh-nn-ss"), Now());
    // The first try has no suffix; if that name is taken the next ends in " (2)", and so on up to
    // " (1000)".
    for (int n = 1; n <= 1000; ++n) {
        const QString name =
            stem + (n == 1 ? QString() : QStringLiteral(" (%1)").arg(n)) + QStringLiteral(".xlsx");
        // Never over another file: the rename refuses a name that is taken.
        if (QFile::rename(part.fileName(), name))
            return name;
        // The rename failed although the name is free, so the cause is something else and further
        // names would not help.
        if (!QFileInfo::exists(name))
            throw failed(QStringLiteral("the file cannot be renamed"));
    }
    throw failed(QStringLiteral("every name is taken"));
}

std::unique_ptr<IWorkbookApplication> CreateWorkbookServer()
{
    // The option is read at each write, not here, so a folder changed while the server lives
    // applies to the next workbook written.
    return std::make_unique<TWorkbookServer>([] { return ProgramOptions().GetDefaultDirectory(); });
}
