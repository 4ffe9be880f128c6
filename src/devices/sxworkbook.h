#pragma once
// Our own spreadsheet program, which the spreadsheet client drives in place of an automation server.
// It offers exactly the members the client uses and keeps workbooks of sheets of cells in memory.
// Workbooks.Open reads, read only, what libwps reads (Lotus .WK1 among them); Visible := true writes
// every workbook made by Workbooks.Add as an .xlsx file into a folder (the program options' default
// folder) and opens it with the desktop's program. Errors are EVornComException. Main thread only.

#include "DeviceServices.h"
#include "sxdatetime.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

// The value of one cell, as the automation object hands it over.
struct TWorkbookValue {
    enum TKind { vkEmpty, vkNumber, vkDateTime, vkText };
    TKind Kind = vkEmpty;
    double Number = 0; // the number, or the date-time of a DateTime
    QString Text;

    static TWorkbookValue OfNumber(double value) { return {vkNumber, value, {}}; }
    static TWorkbookValue OfDateTime(TDateTime value) { return {vkDateTime, value, {}}; }
    // An empty text leaves the cell empty.
    static TWorkbookValue OfText(const QString& text) { return {text.isEmpty() ? vkEmpty : vkText, 0, text}; }
    bool operator==(const TWorkbookValue&) const = default;
};

// The members of the automation object that the client uses; tests put a recording one in its place.
// Rows, columns and sheets count from 1; the cell members work on the active sheet of the active
// workbook (the one added or opened last).
class IWorkbookApplication
{
public:
    virtual ~IWorkbookApplication() = default;
    virtual bool GetVisible() const = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual void SetDisplayAlerts(bool value) = 0;
    virtual void Quit() = 0;
    virtual QVariant Run(const QString& macro, const QStringList& arguments) = 0;
    virtual void SetSheetsInNewWorkbook(int count) = 0;
    virtual void WorkbooksAdd() = 0;
    virtual void WorkbooksOpen(const QString& fileName, int updateLinks, bool readOnly) = 0;
    // Worksheets(index).Name := name, of the active workbook.
    virtual void SetWorksheetName(int index, const QString& name) = 0;
    virtual void SetCell(int row, int column, const TWorkbookValue& value) = 0;
    virtual TWorkbookValue GetCell(int row, int column) const = 0;
};

using TWorkbookApplicationFactory = std::function<std::unique_ptr<IWorkbookApplication>()>;

// Opens a written workbook with the desktop's program; true when one took it. Replaceable for tests.
using TWorkbookOpener = std::function<bool(const QString& fileName)>;
TWorkbookOpener SetWorkbookOpener(TWorkbookOpener opener);

struct TWorkbookSheet {
    QString Name;
    std::map<std::pair<int, int>, TWorkbookValue> Cells; // by (row, column)
};

struct TWorkbook {
    std::vector<TWorkbookSheet> Sheets;
    bool Added = false; // made by Workbooks.Add and not yet written
};

class TWorkbookServer : public IWorkbookApplication
{
public:
    static const QString NoMacros;    // followed by the macro's name
    static const QString NoWorkbook;  // a cell member with no workbook open
    static const QString NotReadable; // "... could not be read: " and the reason
    static const QString NotOpened;   // the written file's name, then this
    static constexpr int MaxRows = 1048576;
    static constexpr int MaxColumns = 16384;

    // The folder is asked for when a workbook is written.
    explicit TWorkbookServer(std::function<QString()> folder);

    bool GetVisible() const override { return FVisible; }
    // True writes and opens every added workbook not written yet; the message box names a file that no
    // program opened.
    void SetVisible(bool visible) override;
    void SetDisplayAlerts(bool value) override { FDisplayAlerts = value; }
    bool GetDisplayAlerts() const { return FDisplayAlerts; }
    // Drops every workbook, written or not, without a question.
    void Quit() override;
    // Runs no macros: raises NoMacros.
    QVariant Run(const QString& macro, const QStringList& arguments) override;
    void SetSheetsInNewWorkbook(int count) override;
    void WorkbooksAdd() override;
    // A file it cannot read opens nothing and raises; the reason is kept for the next cell member.
    void WorkbooksOpen(const QString& fileName, int updateLinks, bool readOnly) override;
    void SetWorksheetName(int index, const QString& name) override;
    void SetCell(int row, int column, const TWorkbookValue& value) override;
    TWorkbookValue GetCell(int row, int column) const override;

    const std::vector<TWorkbook>& GetWorkbooks() const { return FWorkbooks; }
    // The files written so far, in order.
    const QStringList& GetWrittenFiles() const { return FWritten; }

    // The sheets of a file libwps reads; false with the reason when it reads none.
    static bool ReadSpreadsheetFile(const QString& fileName, std::vector<TWorkbookSheet>& sheets,
                                    QString& reason);
    // Writes the workbook as an .xlsx file, whole or not at all; raises EVornComException.
    static void WriteXlsx(const TWorkbook& workbook, const QString& fileName);

private:
    TWorkbook& Active();
    const TWorkbook& Active() const;
    static void CheckCell(int row, int column);
    QString WriteNew(const TWorkbook& workbook);

    std::function<QString()> FFolder;
    std::vector<TWorkbook> FWorkbooks;
    bool FVisible = false;
    bool FDisplayAlerts = true;
    int FSheetsInNewWorkbook = 3;
    QString FLastFailure; // the file and reason of the last open that failed
    QStringList FWritten;
};

// The server the client makes at Start: writes into the program options' default folder.
std::unique_ptr<IWorkbookApplication> CreateWorkbookServer();
