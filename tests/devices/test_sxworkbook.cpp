// The spreadsheet client against a recording automation object and against our own workbook server:
// the members it calls, the macro arguments, .WK1 files read through libwps, and new workbooks written
// as .xlsx files, read back by the test's own reader.

#include "Com.h"
#include "answering.h"
#include "sxformat.h"
#include "wk1fixtures.h"
#include "xlsxreader.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{

// Notes every member called, with its arguments.
class TRecordingApplication : public IWorkbookApplication
{
public:
    // The list is held by reference and belongs to the fixture, so it stays readable after the
    // client has taken over or dropped this object, but it must outlive it.
    explicit TRecordingApplication(QStringList& calls) : FCalls(calls) {}

    bool GetVisible() const override { return FVisible; }
    void SetVisible(bool visible) override
    {
        FVisible = visible;
        // A bool is formatted as a number, so hiding notes "Visible 0" and showing notes "Visible
        // 1".
        FCalls << QStringLiteral("Visible %1").arg(visible);
    }
    void SetDisplayAlerts(bool value) override { FCalls << QStringLiteral("DisplayAlerts %1").arg(value); }
    void Quit() override { FCalls << QStringLiteral("Quit"); }
    QVariant Run(const QString& macro, const QStringList& arguments) override
    {
        // The macro name and its arguments are joined with single blanks, so a call without
        // arguments reads "Run Macro" with nothing trailing. The number of arguments is returned,
        // which lets a test check both how many arrived here and that the client hands the result
        // back.
        FCalls << (QStringList{QStringLiteral("Run"), macro} + arguments).join(u' ');
        return arguments.size();
    }
    void SetSheetsInNewWorkbook(int count) override
    {
        FCalls << QStringLiteral("SheetsInNewWorkbook %1").arg(count);
    }
    void WorkbooksAdd() override { FCalls << QStringLiteral("Workbooks.Add"); }
    void WorkbooksOpen(const QString& fileName, int updateLinks, bool readOnly) override
    {
        FCalls << QStringLiteral("Workbooks.Open %1 %2 %3").arg(fileName).arg(updateLinks).arg(readOnly);
    }
    void SetWorksheetName(int index, const QString& name) override
    {
        FCalls << QStringLiteral("Worksheets(%1).Name %2").arg(index).arg(name);
    }
    void SetCell(int row, int column, const TWorkbookValue& value) override
    {
        // The text goes in last, so a percent sign in it cannot be taken for a placeholder. A
        // number has an empty text, which leaves a blank at the end: 2.5 in cell (1, 1) reads
        // "Cells(1, 1) 1 2.5 ".
        FCalls << QStringLiteral("Cells(%1, %2) %3 %4 %5")
                      .arg(row)
                      .arg(column)
                      .arg(int(value.Kind))
                      .arg(value.Number)
                      .arg(value.Text);
    }
    // Reading is not noted and gives a default value; the tests that use this object only write
    // cells.
    TWorkbookValue GetCell(int, int) const override { return {}; }

private:
    QStringList& FCalls;
    bool FVisible = true;
};

// Records the files opened for the user.
class TRecordingOpener
{
public:
    // Installs an opener that notes the file and answers with the given result, so false plays a
    // desktop on which nothing opens the file. The opener captures this object, which therefore
    // must not be copied or moved. Files is declared before FPrevious and so exists before the
    // opener is installed.
    explicit TRecordingOpener(bool opens = true)
        : FPrevious(SetWorkbookOpener([this, opens](const QString& fileName) {
              Files << fileName;
              return opens;
          }))
    {
    }
    // The previous opener goes back in, since the installed one points into this object and would
    // be left dangling.
    ~TRecordingOpener() { SetWorkbookOpener(std::move(FPrevious)); }

    QStringList Files;

private:
    TWorkbookOpener FPrevious;
};

// Each test gets its own folder, call list and message box catcher. Clients are locals of the
// tests, so they are gone before the members that their factories capture.
class SpreadsheetClient : public ::testing::Test
{
protected:
    // A client whose automation object is our server writing into the test's folder.
    std::unique_ptr<TSXExcel97ComProgram> OurClient()
    {
        // The factory runs when the client starts, and only then is the server pointer set. The
        // client owns the server; the raw pointer is for looking inside it and is valid only as
        // long as the client keeps the object. Several tests look after Quit, so Quit must not
        // destroy it.
        auto client = std::make_unique<TSXExcel97ComProgram>([this] {
            auto made = std::make_unique<TWorkbookServer>([this] { return folder.path(); });
            server = made.get();
            return made;
        });
        client->Start();
        return client;
    }

    std::unique_ptr<TSXExcel97ComProgram> RecordingClient()
    {
        // Unlike OurClient this leaves the client unstarted, so that a test can also check what
        // happens before Start.
        return std::make_unique<TSXExcel97ComProgram>(
            [this] { return std::make_unique<TRecordingApplication>(calls); });
    }

    // Hidden files are included so that a leftover temporary file with a leading dot would show up
    // as well.
    QStringList Entries() const { return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden); }

    QTemporaryDir folder;
    TWorkbookServer* server = nullptr;
    QStringList calls;
    TAnsweringBoxes boxes;
};

// Runs the call and returns the message of the exception E it raises. If nothing is raised the
// test is marked as failed and an empty text comes back; an exception of another type is not
// caught here and fails the test by itself. E has to be named by the caller, while F is deduced.
template <class E, class F> QString MessageOfRaised(F&& call)
{
    try {
        call();
    } catch (const E& e) {
        return e.Message();
    }
    ADD_FAILURE() << "nothing raised";
    return {};
}

} // namespace

// The whole list is compared at the end, so an extra call or a changed order fails as much as a
// missing one. Start itself must leave no entry.
TEST_F(SpreadsheetClient, CallsTheAutomationObjectsMembersInOrder)
{
    auto client = RecordingClient();
    client->Start();
    client->SetVisible(false);
    client->NewWorkbookWithSheets({QStringLiteral("A"), QStringLiteral("B")});
    client->SetCellString(2, 3, QStringLiteral("x"));
    client->SetCellFloat(1, 1, 2.5);
    // Dates travel as day numbers with a kind of their own: 45000.5 is noon on day 45000 and is
    // noted with kind 2, where a plain number has kind 1 and a text kind 3.
    client->SetCellDate(1, 2, 45000.5);
    const QStringList texts{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three"),
                            QStringLiteral("four")};
    // The count decides how many texts are passed, not the length of the list: with four texts, 0
    // passes none and 3 passes the first three. The results 0 and 3 are the recording object's
    // argument counts.
    EXPECT_EQ(client->RunMacro(QStringLiteral("Macro"), texts, 0).toInt(), 0);
    EXPECT_EQ(client->RunMacro(QStringLiteral("Macro"), texts, 3).toInt(), 3);
    EXPECT_TRUE(client->OpenWorkbook(QStringLiteral("/data/a.WK1")));
    client->Quit();
    // The sheet count must be set before the workbook is added, because it applies to workbooks
    // made afterwards, and the sheets can be named only once they exist. The 0 and 1 after the
    // file name mean that links are not updated and that the file is opened read only. Alerts go
    // off before Quit, so that no question about unsaved work can hold it up.
    EXPECT_EQ(calls,
              (QStringList{"Visible 0", "SheetsInNewWorkbook 2", "Workbooks.Add", "Worksheets(1).Name A",
                           "Worksheets(2).Name B", "Cells(2, 3) 3 0 x", "Cells(1, 1) 1 2.5 ",
                           "Cells(1, 2) 2 45000.5 ", "Run Macro", "Run Macro one two three",
                           "Workbooks.Open /data/a.WK1 0 1", "DisplayAlerts 0", "Quit"}));
}

TEST_F(SpreadsheetClient, MacroCountsOutsideTheArguments)
{
    auto client = RecordingClient();
    client->Start();
    const QStringList texts{QStringLiteral("a"), QStringLiteral("b")};
    // Three arguments are asked for but the list holds two, so the client raises instead of
    // passing fewer.
    EXPECT_EQ(MessageOfRaised<ERangeError>([&] { client->RunMacro(QStringLiteral("M"), texts, 3); }),
              "Range check error");
    // Above 30, or below 0, nothing runs, even beyond the array.
    EXPECT_FALSE(client->RunMacro(QStringLiteral("M"), texts, 31).isValid());
    // A refused count gives an invalid variant and no exception, which a caller can tell apart
    // from a macro's result.
    EXPECT_FALSE(client->RunMacro(QStringLiteral("M"), texts, -1).isValid());
    // Thirty is the highest count that still runs.
    const QStringList thirty(30, QStringLiteral("t"));
    client->RunMacro(QStringLiteral("M"), thirty, 30);
    // One entry means that none of the three refused calls above reached the automation object.
    ASSERT_EQ(calls.size(), 1);
    // "Run M" holds no small t, so the letters counted are exactly the thirty arguments.
    EXPECT_EQ(calls[0].count(u't'), 30);
}

// Without an automation object the calls differ in how they fail: Quit does nothing, GetVisible
// and the open methods answer false, and writing a cell raises.
TEST_F(SpreadsheetClient, BeforeStartNothingIsDriven)
{
    auto client = RecordingClient();
    client->Quit();
    EXPECT_FALSE(client->GetVisible());
    EXPECT_FALSE(client->OpenWorkbook(QStringLiteral("/data/a.WK1")));
    EXPECT_FALSE(client->OpenReportTemplate());
    EXPECT_EQ(MessageOfRaised<EVornComException>([&] { client->SetCellString(1, 1, QStringLiteral("x")); }),
              TExcelComProgram::NotStarted);
    EXPECT_TRUE(calls.isEmpty());

    // The factory's own exception must not reach the caller as it is: Start turns it into
    // EVornComInvalidProgram with a message the user can act on, and "no server" does not appear
    // in it.
    TSXExcel97ComProgram failing([]() -> std::unique_ptr<IWorkbookApplication> {
        throw EVornComException(QStringLiteral("no server"));
    });
    EXPECT_EQ(MessageOfRaised<EVornComInvalidProgram>([&] { failing.Start(); }),
              "Couldn't Start Excel. Check that it is installed and that the version number is specified "
              "correctly in the options.");
}

TEST_F(SpreadsheetClient, ReadsTheCellsOfAWk1File)
{
    // The fixture covers the ways a cell can be stored: labels with different alignment prefixes,
    // numbers with a date or time format, an integer, a formula with its result and a plain
    // number. The prefix must not turn up in the text read back, so the label with the quote
    // prefix reads just "right".
    const QString name = WriteWk1File(folder, QStringLiteral("cells.WK1"),
                                      {Wk1Label(1, 1, QStringLiteral("Unit ID: 0042")),
                                       Wk1Label(2, 1, QStringLiteral("right"), QStringLiteral("\"")),
                                       Wk1Label(2, 2, QStringLiteral("3.5"), QStringLiteral("^")),
                                       Wk1Number(3, 1, 45000, QStringLiteral("date")),
                                       Wk1Number(3, 2, 0.5, QStringLiteral("time")), Wk1Integer(3, 3, -7),
                                       Wk1Formula(3, 4, 4.5), Wk1Number(3, 5, 8.25),
                                       Wk1Label(3, 6, QStringLiteral("Timeout"))});
    auto client = OurClient();
    client->SetVisible(false);
    ASSERT_TRUE(client->OpenWorkbook(name));
    const QString noDouble = QStringLiteral("Could not convert variant of type (String) into type (Double)");
    const QString noDate = QStringLiteral("Could not convert variant of type (String) into type (Date)");
    struct Case {
        int row, column;
        QString text;
        double number; // GetCellFloat and GetCellDate, when they give one
        bool isText, isNumericText;
    };
    // A date cell reads as a date without a time when its number is whole: 45000 gives 15/03/2023.
    // The number 0.5 is half of day zero, 30/12/1899, hence 12:00:00 on that day. The last two
    // rows lie outside the written cells and read as an empty text and as 0, without an exception.
    const Case cases[] = {
        {1, 1, "Unit ID: 0042", 0, true, false},
        {2, 1, "right", 0, true, false},
        {2, 2, "3.5", 3.5, true, true},
        {3, 1, "15/03/2023", 45000, false, false},
        {3, 2, "30/12/1899 12:00:00", 0.5, false, false},
        {3, 3, "-7", -7, false, false},
        {3, 4, "4.5", 4.5, false, false},
        {3, 5, "8.25", 8.25, false, false},
        {3, 6, "Timeout", 0, true, false},
        {4, 1, "", 0, false, false},
        {1, 200, "", 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.row << "," << c.column);
        EXPECT_EQ(client->GetCellString(c.row, c.column), c.text);
        // Cells that hold no text give the same value as a number and as a date, since a date is
        // its day number.
        if (!c.isText) {
            EXPECT_EQ(client->GetCellFloat(c.row, c.column), c.number);
            EXPECT_EQ(client->GetCellDate(c.row, c.column), c.number);
            continue;
        }
        // A text is never taken for a date, not even "3.5", which does convert to a number.
        EXPECT_EQ(MessageOfRaised<EVornComException>([&] { client->GetCellDate(c.row, c.column); }), noDate);
        if (c.isNumericText)
            EXPECT_EQ(client->GetCellFloat(c.row, c.column), c.number);
        else
            EXPECT_EQ(MessageOfRaised<EVornComException>([&] { client->GetCellFloat(c.row, c.column); }),
                      noDouble);
    }
    // Read only: showing it writes nothing.
    client->SetVisible(true);
    client->Quit();
    // The server is asked after Quit, which must leave the list of written files readable.
    EXPECT_TRUE(server->GetWrittenFiles().isEmpty());
}

TEST_F(SpreadsheetClient, AFileItCannotReadOpensNothing)
{
    QFile text(folder.filePath(QStringLiteral("notes.WK1")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("Unit ID: 12\r\nthis is a text file\r\n");
    // Closing flushes the text to disk before the client tries to read it.
    text.close();
    auto client = OurClient();
    // With no open attempt yet, the message is the bare NoWorkbook text; after a failed open it
    // also carries the file name and a reason.
    EXPECT_EQ(MessageOfRaised<EVornComException>([&] { client->GetCellString(1, 1); }),
              TWorkbookServer::NoWorkbook);
    for (const QString& name : {text.fileName(), folder.filePath(QStringLiteral("missing.WK1"))}) {
        // A failed open only returns false. The server keeps the cause and reports it when a cell
        // is next used, for an unreadable file and a missing one alike. The wording after "could
        // not be read: " is left open here.
        EXPECT_FALSE(client->OpenWorkbook(name));
        const QString message = MessageOfRaised<EVornComException>([&] { client->GetCellString(1, 1); });
        EXPECT_TRUE(
            message.startsWith(TWorkbookServer::NoWorkbook + ": \"" + name + "\" could not be read: "))
            << message.toStdString();
    }
    // No templates ship, and the server runs no macros.
    EXPECT_FALSE(client->OpenReportTemplate());
    EXPECT_FALSE(client->OpenMainDataTemplate());
    EXPECT_FALSE(client->OpenMainDataIndexTemplate());
    // The macro's name is appended to the message, so the user can see which one was asked for.
    EXPECT_EQ(MessageOfRaised<EVornComException>([&] { client->RunMacro(QStringLiteral("Auto"), {}, 0); }),
              TWorkbookServer::NoMacros + "Auto");
}

TEST_F(SpreadsheetClient, NewWorkbooksAreWrittenAsXlsxFilesWhenShown)
{
    const QList<QStringList> sheetLists{{QStringLiteral("Data")}, {QStringLiteral("A"), QStringLiteral("B")}};
    for (const QStringList& sheets : sheetLists) {
        SCOPED_TRACE(sheets.join(u',').toStdString());
        // A new opener in each round starts with an empty list, so the counts below concern this
        // round's workbook only.
        TRecordingOpener opener;
        auto client = OurClient();
        client->SetVisible(false);
        client->NewWorkbookWithSheets(sheets);
        client->SetCellString(1, 1, QStringLiteral("Surname"));
        // Quotes, angle brackets and the ampersand need escaping in XML, and the ë needs the right
        // encoding; the text must come back unchanged.
        client->SetCellString(1, 2, QStringLiteral("Zoë \"Q\" <&>"));
        client->SetCellFloat(2, 1, 510.25);
        client->SetCellDate(2, 2, EncodeDate(2024, 2, 29));
        client->SetCellDate(2, 3, EncodeDateTime(2024, 2, 29, 7, 30, 15, 0));
        client->SetCellString(3, 1, QStringLiteral("gone"));
        // Writing an empty text removes the cell. Six cells are filled, and after this five are
        // left, which is the count checked in the file.
        client->SetCellString(3, 1, QString());
        // Filling cells only changes the workbook in memory; showing it is what writes and opens
        // the file.
        EXPECT_TRUE(opener.Files.isEmpty());
        client->SetVisible(true);
        ASSERT_EQ(opener.Files.size(), 1);
        const QString file = opener.Files[0];
        EXPECT_EQ(QFileInfo(file).path(), folder.path());
        // The file is named after the first sheet, followed by a blank and the time.
        EXPECT_TRUE(QFileInfo(file).fileName().startsWith(sheets[0] + " "));
        EXPECT_TRUE(file.endsWith(".xlsx"));
        // Written once, and nothing beside it.
        client->SetVisible(true);
        EXPECT_EQ(opener.Files.size(), 1);
        // Both rounds use the same folder, and hidden files count too, so a temporary file left by
        // the writing would fail here.
        EXPECT_EQ(Entries(), QStringList{QFileInfo(file).fileName()});

        TXlsxReader reader;
        ASSERT_TRUE(reader.Read(file)) << reader.Error.toStdString();
        ASSERT_EQ(int(reader.Sheets.size()), sheets.size());
        for (int i = 0; i < sheets.size(); ++i)
            EXPECT_EQ(reader.Sheets[size_t(i)].Name, sheets[i]);
        const auto& cells = reader.Sheets[0].Cells;
        EXPECT_EQ(cells.size(), 5);
        EXPECT_EQ(cells.value({1, 1}).Text, "Surname");
        EXPECT_EQ(cells.value({1, 2}).Text, QStringLiteral("Zoë \"Q\" <&>"));
        EXPECT_FALSE(cells.value({2, 1}).IsText);
        EXPECT_EQ(cells.value({2, 1}).Number, 510.25);
        // A plain number carries no format, while a date gets one that depends on its time: a
        // whole day shows the date alone, and a fraction adds hours, minutes and seconds.
        EXPECT_EQ(cells.value({2, 1}).Format, "");
        EXPECT_EQ(cells.value({2, 2}).Number, EncodeDate(2024, 2, 29));
        EXPECT_EQ(cells.value({2, 2}).Format, "dd/mm/yyyy");
        // The time of day is a fraction of a day without an exact value, so a tolerance is used:
        // 1e-9 days is less than a tenth of a millisecond.
        EXPECT_NEAR(cells.value({2, 3}).Number, EncodeDateTime(2024, 2, 29, 7, 30, 15, 0), 1e-9);
        EXPECT_EQ(cells.value({2, 3}).Format, "dd/mm/yyyy hh:mm:ss");
        // Cells are written to the first sheet, so the others stay empty. With one sheet this loop
        // does nothing.
        for (size_t i = 1; i < reader.Sheets.size(); ++i)
            EXPECT_TRUE(reader.Sheets[i].Cells.isEmpty());
        // The next round expects to find only its own file in the folder.
        QFile::remove(file);
    }
}

TEST_F(SpreadsheetClient, AWrittenWorkbookNeverReplacesAFile)
{
    TRecordingOpener opener;
    auto client = OurClient();
    client->NewWorkbookWithSheets({QStringLiteral("Data")});
    client->SetCellFloat(1, 1, 1);
    // Every name the next seconds could give is taken.
    const TDateTime now = Now();
    QStringList taken;
    // One second is 1/86400 of a day, so the names cover the current second and the four after it.
    // The workbook has to be written within that time for its name to collide.
    for (int s = 0; s < 5; ++s) {
        QFile file(folder.filePath(QStringLiteral("Data ") +
                                   FormatDateTime(QStringLiteral("yyyy-mm-dd hh-nn-ss"), now + s / 86400.0) +
                                   QStringLiteral(".xlsx")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the user's own");
        taken << file.fileName();
    }
    client->SetVisible(true);
    ASSERT_EQ(opener.Files.size(), 1);
    // A taken name gets a number before the extension, starting at 2.
    EXPECT_TRUE(opener.Files[0].endsWith(" (2).xlsx")) << opener.Files[0].toStdString();
    for (const QString& name : taken) {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), "the user's own");
    }
    // The five files put there above and the new workbook.
    EXPECT_EQ(Entries().size(), 6);
}

TEST_F(SpreadsheetClient, AWorkbookNoProgramOpensIsNamedInAMessage)
{
    // The opener answers false, as when no program takes the file. The workbook is already written
    // by then and has to stay, and the message shows its path in the platform's own notation.
    TRecordingOpener opener(false);
    auto client = OurClient();
    client->NewWorkbookWithSheets({QStringLiteral("Pre Post Shift")});
    client->SetVisible(true);
    ASSERT_EQ(opener.Files.size(), 1);
    EXPECT_EQ(boxes.texts,
              QStringList{QDir::toNativeSeparators(opener.Files[0]) + TWorkbookServer::NotOpened});
    EXPECT_TRUE(QFileInfo::exists(opener.Files[0]));
}

TEST_F(SpreadsheetClient, AFolderItCannotWriteToLeavesNoFile)
{
    TRecordingOpener opener;
    // A path below a plain file cannot be made into a folder, whatever rights the test runs with,
    // so the write is sure to fail.
    QFile blocker(folder.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // OurClient writes into the test's folder, so this test builds its own client with the
    // impossible path.
    TSXExcel97ComProgram client([&] {
        return std::make_unique<TWorkbookServer>(
            [&] { return blocker.fileName() + QStringLiteral("/inside"); });
    });
    client.Start();
    client.NewWorkbookWithSheets({QStringLiteral("Data")});
    const QString message = MessageOfRaised<EVornComException>([&] { client.SetVisible(true); });
    EXPECT_TRUE(message.startsWith("The workbook could not be saved in")) << message.toStdString();
    EXPECT_TRUE(opener.Files.isEmpty());
    // Only the blocker remains: the failed save leaves no partial file.
    EXPECT_EQ(Entries(), QStringList{"blocker"});
}

TEST_F(SpreadsheetClient, QuitDropsUnwrittenWorkbooks)
{
    TRecordingOpener opener;
    auto client = OurClient();
    client->NewWorkbookWithSheets({QStringLiteral("Data")});
    client->SetCellString(1, 1, QStringLiteral("x"));
    // The workbook was never shown, so it exists in memory only and goes with Quit. Showing the
    // program afterwards finds nothing to write, open or report.
    client->Quit();
    EXPECT_FALSE(server->GetDisplayAlerts());
    EXPECT_TRUE(server->GetWorkbooks().empty());
    client->SetVisible(true);
    EXPECT_TRUE(opener.Files.isEmpty());
    EXPECT_TRUE(Entries().isEmpty());
    EXPECT_TRUE(boxes.texts.isEmpty());
}

TEST_F(SpreadsheetClient, SheetNamesAndCellsKeepTheSpreadsheetsRules)
{
    auto client = OurClient();
    // In turn: an empty name, one of 32 characters where 31 is the limit, names with a forbidden
    // character, and names with an apostrophe at either end. An apostrophe in the middle is not
    // tried.
    const QStringList refused{QString(),
                              QString(32, u'x'),
                              QStringLiteral("a:b"),
                              QStringLiteral("a/b"),
                              QStringLiteral("[x]"),
                              QStringLiteral("'x"),
                              QStringLiteral("x'")};
    for (const QString& name : refused) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_THROW(client->NewWorkbookWithSheets({name}), EVornComException);
    }
    // Names are compared without regard to case, so these two count as the same sheet.
    EXPECT_THROW(client->NewWorkbookWithSheets({QStringLiteral("Data"), QStringLiteral("DATA")}),
                 EVornComException);
    EXPECT_THROW(client->NewWorkbookWithSheets({}), EVornComException);
    // The longest name allowed is accepted, which also shows that the refusals above leave the
    // client usable.
    client->NewWorkbookWithSheets({QString(31, u'x')});
    // Rows run from 1 to 1048576 and columns from 1 to 16384; each pair is just one step outside
    // one of the four limits.
    for (auto [row, column] : {std::pair{0, 1}, {1, 0}, {1048577, 1}, {1, 16385}})
        EXPECT_THROW(client->SetCellFloat(row, column, 1), EVornComException) << row << "," << column;
    // The last cell of the sheet is still inside and keeps its value.
    client->SetCellFloat(1048576, 16384, 1);
    EXPECT_EQ(client->GetCellFloat(1048576, 16384), 1);
}
