// The spreadsheet client in its slots as SXutil fills them: the record loader opens a Micro Medical
// export through it, and the pre/post-shift export writes its sheet into an .xlsx file the user gets.

#include "answering.h"
#include "fixturerecords.h"
#include "wk1fixtures.h"
#include "xlsxreader.h"

#include "Com.h"
#include "FileController.h"
#include "MainFormExports.h"
#include "Patients.h"
#include "SXCom.h"
#include "VornListBox.h"
#include "services/ServiceRegistry.h"
#include "uMicroMedical.h"
#include "uSpreadsheetServices.h"
#include "uusermessagestoreinmemory.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

// Points the program's default folder at a temporary one and swaps the workbook opener for one
// that only notes file names, so a test sees which files the user would be shown without any
// program starting. These settings live outside the fixture, so the destructor has to put them
// back for the tests that follow.
class SpreadsheetProgram : public ::testing::Test
{
protected:
    // The initialisers keep the old opener and folder before the body changes the folder. The
    // lambda holds this and fills opened, which is declared ahead of previousOpener and so already
    // exists.
    SpreadsheetProgram()
        : previousOpener(SetWorkbookOpener([this](const QString& fileName) {
              opened << fileName;
              return true;
          })),
          previousFolder(ProgramOptions().GetDefaultDirectory())
    {
        ProgramOptions().SetDefaultDirectory(dir.path() + QStringLiteral("/"));
        RegisterSpreadsheetServices();
    }
    // The opener must go back here, while the members still exist: the one installed by the
    // constructor writes into this object.
    ~SpreadsheetProgram() override
    {
        Services().Unregister<IMicroMedical>();
        Services().Unregister<ISpreadsheetPrograms>();
        ProgramOptions().SetDefaultDirectory(previousFolder);
        SetWorkbookOpener(std::move(previousOpener));
    }

    // Declared first, so the folder is removed only after the other members are destroyed.
    QTemporaryDir dir;
    QStringList opened;
    TWorkbookOpener previousOpener;
    QString previousFolder;
    TAnsweringBoxes boxes;
};

} // namespace

TEST_F(SpreadsheetProgram, TheLoaderOpensAMicroMedicalExport)
{
    const TDateTime day = EncodeDate(2024, 3, 5);
    // Row 6 is the one reading: date, time, nothing in column 3, then an integer, a formula result
    // and a plain number. Together the cells cover label, number, integer and formula records.
    const QString file = WriteWk1File(
        dir, QStringLiteral("export.WK1"),
        {Wk1Label(1, 1, QStringLiteral("Unit ID: 77")), Wk1Label(3, 1, QStringLiteral("Bob Jones")),
         Wk1Number(6, 1, day, QStringLiteral("date")), Wk1Number(6, 2, 0.375, QStringLiteral("time")),
         Wk1Integer(6, 4, 3), Wk1Formula(6, 5, 4.25), Wk1Number(6, 6, 8.5)});
    TFileController controller;
    EXPECT_TRUE(Patients().LoadFile(file, nullptr, -1, 0, *controller.DstList));
    ASSERT_EQ(controller.DstList->count(), 1);
    const TSpirometryRecordReadOnly& record = *RecordOfEntry(*controller.DstList, 0)->GetRecordReadOnly();
    EXPECT_EQ(controller.DstList->item(0)->text(), record.GetTitleWithDates());
    EXPECT_EQ(record.GetDemographic()->GetFullName(), "Bob Jones");
    EXPECT_EQ(record.GetDemographic()->GetPatientID(), "77");
    ASSERT_EQ(record.GetTimeline()->GetCount(), 1);
    const TSpirometryReadingReadOnly& reading = *record.GetTimeline()->GetReading(0);
    // 0.375 of a day is 09:00. Both it and the whole day number are exact in binary, so an
    // equality check is enough.
    EXPECT_EQ(reading.GetDateTime(), day + 0.375);
    // The number 8.5 in column 6 comes back times 60, as 510; the integer 3 in column 4 likewise
    // as 180. The formula's 4.25 keeps its value.
    EXPECT_EQ(reading.GetValue(0), 510);
    EXPECT_EQ(reading.GetValue(1), 180);
    EXPECT_EQ(reading.GetValue(4), Single(4.25));
    EXPECT_FALSE(Patients().GetLastResults()->HasMessages());
    // Reading writes nothing.
    EXPECT_TRUE(opened.isEmpty());
    // The .json file is the cell description that WriteWk1File leaves beside the workbook, so it
    // belongs in the list.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"export.WK1", "export.WK1.json"}));
    controller.CloseAll();
}

TEST_F(SpreadsheetProgram, ThePrePostShiftExportGivesTheUserAnXlsxFile)
{
    TSpirometryRecordContainer container;
    MakeDayWorkerRecord(*container.GetRecord());
    auto program = ProgramOptions().GetExcelProgram();
    ExportPrePostShiftTo(*program, {container.GetRecordReadOnly()});
    // Releases the program before the checks, so whatever it does on release has also happened by
    // then.
    program.reset();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(QFileInfo(opened[0]).path(), dir.path());
    EXPECT_TRUE(QFileInfo(opened[0]).fileName().startsWith("Pre Post Shift "));

    TXlsxReader reader;
    ASSERT_TRUE(reader.Read(opened[0])) << reader.Error.toStdString();
    ASSERT_EQ(reader.Sheets.size(), 1u);
    EXPECT_EQ(reader.Sheets[0].Name, "Pre Post Shift");
    const auto& cells = reader.Sheets[0].Cells;
    const QStringList headings{"Surname",
                               "First name",
                               "Patient ID",
                               "Shift",
                               "Start work Time",
                               "Pre shift reading time",
                               "Pre shift PEF",
                               "End work Time",
                               "Post shift reading time",
                               "Post shift reading"};
    for (int c = 0; c < headings.size(); ++c)
        EXPECT_EQ(cells.value({1, c + 1}).Text, headings[c]);
    // Twenty work days, one row each; the first Monday's shift.
    EXPECT_TRUE(cells.contains({21, 1}));
    // Row 1 holds the headings, so twenty days fill rows 2 to 21 and row 22 must be empty.
    EXPECT_FALSE(cells.contains({22, 1}));
    EXPECT_EQ(cells.value({2, 1}).Text, "Dayworker");
    EXPECT_EQ(cells.value({2, 3}).Text, "T0001");
    // 08:00 is a third of a day and has no exact binary value, hence the tolerance; 1e-9 of a day
    // is under 0.1 ms.
    EXPECT_NEAR(cells.value({2, 5}).Number, EncodeDate(2007, 1, 1) + EncodeTime(8, 0, 0, 0), 1e-9);
    EXPECT_EQ(cells.value({2, 5}).Format, "dd/mm/yyyy hh:mm:ss");
    EXPECT_EQ(cells.value({2, 7}).Number, 400);
    EXPECT_EQ(cells.value({2, 10}).Number, 420);
}
