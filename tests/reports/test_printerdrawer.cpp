/*
 * Checks how a prepared report becomes printed sheets: which pages go out, in what order, on which
 * orientation and in how many jobs. A document is first laid out with PrepareForPrinter, which
 * fixes margins, header and footer heights and the page pictures; Print then sends those pages to
 * the print target. The bench wires a drawer to a recording target, so tests compare its log, the
 * received sheets, the waits and the errors. The last test prints to a real PDF file instead and
 * reads it back with command line tools.
 */
#include "vornreportprinterdrawer.h"

#include "reporttestcells.h"
#include "reporttestdocuments.h"
#include "sxmetafile.h"
#include "sxprinting.h"

#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace
{
// A drawer on a recording printer (A4 at 300 dpi, fake metrics) with 25 mm margins.
struct TPrinterBench {
    explicit TPrinterBench(TRecordingPrintTarget::TOptions options = {}) : Target(options)
    {
        Target.SetTitle(QStringLiteral("Serix report"));
        // The drawer gets the target by pointer and both callbacks capture this bench, so a bench
        // is built in place and not copied or moved. The replaced wait only notes the
        // milliseconds, so a pause between jobs costs the tests no time.
        Drawer.SetPrintTarget(&Target);
        Drawer.SetErrorSink([this](const QString& m) { Errors << m; });
        Drawer.SetWait([this](int ms) { Waits << ms; });
        Setup.Units = TMarginUnits::muMillimetres;
    }
    void Prepare(TVornReportDocument& document) { Drawer.PrepareForPrinter(document, Style, Setup); }
    // Per sheet received: its body number.
    QString Sheets() const
    {
        QStringList sheets;
        for (const TPrintedPage& page : Target.GetPages())
            sheets << BodyNumbers(page.Metafile->Texts());
        return sheets.join(QLatin1Char(' '));
    }

    TRecordingPrintTarget Target;
    TVornReportPrinterDrawer Drawer;
    TVornReportStyleDefault Style;
    TPageSetup Setup;
    QStringList Errors;
    QList<int> Waits;
};

// The printer starts with 3 copies set, so the later check for 1 copy fails if a run leaves that
// setting alone. An empty deviceCollate stands for a printer that states no collation of its own.
TRecordingPrintTarget::TOptions Printer(bool canReset = true, std::optional<bool> deviceCollate = {})
{
    TRecordingPrintTarget::TOptions options;
    options.CanReset = canReset;
    options.DeviceCollate = deviceCollate;
    options.Copies = 3;
    return options;
}
} // namespace

TEST(ReportPrinterDrawer, PrintOrdersRangesAndJobs)
{
    // One print run and its expected result. A first and last of -1 print the whole report. The
    // sheets are body numbers in the order received, so a copy shows as a repeated number. An
    // empty log is not compared, except that an empty sheet list also demands that the printer's
    // log stays empty, with no job begun.
    struct Case {
        const char* name;
        std::vector<bool> landscape;
        int first, last, copies;
        bool collate, reverse, separate, canReset;
        std::optional<bool> deviceCollate;
        QString sheets;
        QStringList log;
    };
    // Three pages in two copies make six sheets but only five NewPage entries, because BeginDoc
    // already opens the first sheet.
    const QStringList oneJob3 = {"BeginDoc Serix report portrait",
                                 "NewPage portrait",
                                 "NewPage portrait",
                                 "NewPage portrait",
                                 "NewPage portrait",
                                 "NewPage portrait",
                                 "EndDoc"};
    const std::vector<bool> three(3, false), five(5, false);
    // Without collation each page is repeated before the next, "1 1 2 2 3 3"; with it the whole
    // range is repeated, and reverse turns the order within each copy. A last page of 99 is cut to
    // the 5 that exist, while 4 to 2 prints nothing. A change of orientation shows as ResetDevice
    // in place of NewPage, or as a second job when separate jobs are asked for or the printer
    // cannot reset.
    const Case cases[] = {
        {"copies not collated", three, 1, 3, 2, false, false, false, true, {}, "1 1 2 2 3 3", oneJob3},
        {"collated in reverse", three, 1, 3, 2, true, true, false, true, {}, "3 2 1 3 2 1", oneJob3},
        {"the device's collation wins", three, -1, -1, 2, false, false, false, true, true, "1 2 3 1 2 3",
         oneJob3},
        {"last beyond the count", five, 1, 99, 1, false, false, false, true, {}, "1 2 3 4 5", {}},
        {"empty range", five, 4, 2, 1, false, false, false, true, {}, "", {}},
        {"orientation changed within the job",
         {false, true},
         1,
         2,
         1,
         false,
         false,
         false,
         true,
         {},
         "1 2",
         {"BeginDoc Serix report portrait", "ResetDevice landscape", "EndDoc"}},
        {"separate jobs asked for",
         {false, true},
         1,
         2,
         1,
         false,
         false,
         true,
         true,
         {},
         "1 2",
         {"BeginDoc Serix report portrait", "EndDoc", "BeginDoc Serix report landscape", "EndDoc"}},
        {"a printer that cannot reset",
         {false, true},
         1,
         2,
         1,
         false,
         false,
         false,
         false,
         {},
         "1 2",
         {"BeginDoc Serix report portrait", "EndDoc", "BeginDoc Serix report landscape", "EndDoc"}},
        {"reverse starts with the last page's orientation",
         {false, true},
         1,
         2,
         1,
         false,
         true,
         false,
         true,
         {},
         "2 1",
         {"BeginDoc Serix report landscape", "ResetDevice portrait", "EndDoc"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPrinterBench bench(Printer(c.canReset, c.deviceCollate));
        auto document = MakePagedDocument(c.landscape);
        bench.Prepare(*document);
        ASSERT_EQ(bench.Drawer.GetPageCount(), int(c.landscape.size()));
        bench.Drawer.Print(c.separate, c.first, c.last, c.copies, c.collate, c.reverse);
        EXPECT_EQ(bench.Sheets(), c.sheets);
        if (!c.log.isEmpty())
            EXPECT_EQ(bench.Target.GetLog(), c.log);
        if (c.sheets.isEmpty())
            EXPECT_TRUE(bench.Target.GetLog().isEmpty());
        // The drawer waits 1000 ms between two jobs, not after the last one, so two EndDoc entries
        // go with exactly one wait.
        const bool twoJobs = c.log.count("EndDoc") == 2;
        EXPECT_EQ(bench.Waits, twoJobs ? QList<int>{1000} : QList<int>{});
        for (const TPrintedPage& page : bench.Target.GetPages())
            EXPECT_EQ(page.Title, "Serix report");
        // Copies are made here; the printer is left as it was.
        EXPECT_EQ(bench.Target.GetCopies(), 1);
        // Some cases end on a landscape sheet, so portrait here means that the orientation was put
        // back after printing.
        EXPECT_EQ(bench.Target.GetOrientation(), TPrinterOrientation::poPortrait);
        EXPECT_TRUE(bench.Errors.isEmpty()) << bench.Errors.join("\n").toStdString();
    }
}

TEST(ReportPrinterDrawer, PagesHeadersFootersAndMacros)
{
    TPrinterBench bench;
    auto document = MakePagedDocument({false, false, true});
    // The total is known only once all pages are laid out, yet the header of the first page must
    // already show 3.
    AddText(document->GetHeader(), QStringLiteral("Header of {$PGC}"));
    bench.Prepare(*document);
    TVornReportPrinterDrawer& drawer = bench.Drawer;
    // 25 mm at 300 dpi; the fake measurer's line of a 10 pt font.
    EXPECT_EQ(drawer.MarginLeft, 295);
    EXPECT_EQ(drawer.MarginBottom, 295);
    EXPECT_EQ(QSize(drawer.PortraitPaperWidth, drawer.PortraitPaperHeight), QSize(2480, 3508));
    EXPECT_EQ(QSize(drawer.LandscapePaperWidth, drawer.LandscapePaperHeight), QSize(3508, 2480));
    EXPECT_GT(drawer.PortraitFooterHeight, 0);
    // The footer takes the same height in both orientations, although the landscape line is wider.
    EXPECT_EQ(drawer.PortraitFooterHeight, drawer.LandscapeFooterHeight);
    ASSERT_EQ(drawer.GetPageCount(), 3);
    for (int i = 0; i < 3; ++i) {
        const TVornReportPrinterPage& page = *drawer.GetPrinterPage(i);
        SCOPED_TRACE(i);
        EXPECT_EQ(page.IsLandscape(), i == 2);
        const QStringList texts = page.GetMetafile()->Texts();
        EXPECT_TRUE(texts.contains(QStringLiteral("Page %1 of 3").arg(i + 1)))
            << texts.join('|').toStdString();
        EXPECT_TRUE(texts.contains("Header of 3"));
        // The page's picture covers the area between the margins.
        EXPECT_EQ(page.GetMetafile()->GetWidth(), (i == 2 ? 3508 : 2480) - 590);
    }
    // Macros are replaced in the header and footer only; the same marks in body text are printed
    // as they stand.
    EXPECT_TRUE(drawer.GetPrinterPage(0)->GetMetafile()->Texts().contains("{$PG} and {$PGC} stay"));

    bench.Drawer.Print(false, 1, 1, 1, false, false);
    ASSERT_EQ(bench.Target.GetPages().size(), 1u);
    // The page goes on the sheet at the margins.
    const TMetafileRecord& placed = bench.Target.GetPages()[0].Metafile->GetRecords().back();
    EXPECT_EQ(placed.Op, TMetafileOp::moMetafile);
    EXPECT_EQ(placed.Rect.topLeft(), QPoint(295, 295));
    // The body sits below the header on the page.
    const TMetafileRecord& body = drawer.GetPrinterPage(0)->GetMetafile()->GetRecords().back();
    EXPECT_EQ(body.Op, TMetafileOp::moMetafile);
    EXPECT_EQ(body.Rect.top(), drawer.PortraitHeaderHeight);
    EXPECT_GT(drawer.PortraitHeaderHeight, 0);
}

TEST(ReportPrinterDrawer, MarginsTooBigAreRefusedBeforeLayout)
{
    // Top and bottom of 100 mm with a 15 mm header leave no body on a landscape A4 sheet; a header that
    // does not fit between the margins at all is too big as well.
    for (int margin : {10000, 10300}) {
        SCOPED_TRACE(margin);
        TPrinterBench bench;
        // Margins are in hundredths of a millimetre. Of the 210 mm height of a landscape sheet,
        // 10000 leaves 10 mm and 10300 leaves 4 mm, both less than the header's 177 pixels, which
        // are 15 mm at 300 dpi. A portrait sheet of 297 mm would have room, so the refusal shows
        // that the landscape sheet counts too.
        bench.Setup.MarginTop = bench.Setup.MarginBottom = margin;
        auto document = MakePagedDocument(2);
        document->GetHeader().Add(MakeDisplayObject(std::make_unique<TTestCell>(100, 177), 0, 0));
        // The refusal reaches the caller as an exception and does not go through the error sink,
        // which must stay empty.
        EXPECT_EQ(RaisedMessage([&] { bench.Prepare(*document); }),
                  "EInvalidPageMargins: " + VornReportMessages::InvalidPageMargins);
        EXPECT_EQ(bench.Drawer.GetPageCount(), 0);
        EXPECT_TRUE(bench.Errors.isEmpty());
    }
    // Left and right margins wider than a portrait sheet but not a landscape one: the drawer was last
    // prepared in landscape, the printer is now portrait.
    {
        TPrinterBench bench([] {
            TRecordingPrintTarget::TOptions options;
            options.Orientation = TPrinterOrientation::poLandscape;
            return options;
        }());
        auto document = MakePagedDocument(2);
        bench.Prepare(*document);
        EXPECT_EQ(bench.Drawer.GetPageCount(), 2);
        bench.Target.SetOrientation(TPrinterOrientation::poPortrait);
        // Together 220 mm: more than the 210 mm width of a portrait sheet, less than the 297 mm of
        // a landscape one. A check against the width kept from the first preparation would let
        // these margins pass.
        bench.Setup.MarginLeft = bench.Setup.MarginRight = 11000;
        EXPECT_EQ(RaisedMessage([&] { bench.Prepare(*document); }),
                  "EInvalidPageMargins: " + VornReportMessages::InvalidPageMargins);
        EXPECT_TRUE(bench.Errors.isEmpty());
    }
}

TEST(ReportPrinterDrawer, PrintableSizeAndAJobLeftRunning)
{
    TPrinterBench bench;
    auto document = MakePagedDocument(2);
    TPrintDialog dialog;
    const QSize size = bench.Drawer.GetPrintableSize(*document, bench.Style, bench.Setup, dialog);
    // No header was added, so only the margins and the footer reduce the height. The footer height
    // is read after the call, which has measured it by then.
    EXPECT_EQ(size, QSize(2480 - 590, 3508 - 590 - bench.Drawer.PortraitFooterHeight));

    bench.Prepare(*document);
    // Opens a job behind the drawer's back. Print must abort it before beginning its own, and the
    // aborted job must add no sheet to the result.
    bench.Target.BeginDoc();
    bench.Drawer.Print(false, 1, 2, 1, false, false);
    EXPECT_EQ(bench.Target.GetLog().mid(0, 2), QStringList({"BeginDoc Serix report portrait", "Abort"}));
    EXPECT_EQ(bench.Sheets(), "1 2");
}

TEST(ReportPrinterDrawer, PrintsToAPdfFileWithLandscapePages)
{
    const QString file = QStringLiteral(SX_BINARY_DIR "/tests/reports/printed-report.pdf");
    TPageSetup setup;
    TPdfFilePrintTarget target(file, setup, 300);
    target.SetTitle(QStringLiteral("Serix report"));
    TVornReportPrinterDrawer drawer;
    drawer.SetPrintTarget(&target);
    drawer.SetErrorSink([](const QString& m) { ADD_FAILURE() << m.toStdString(); });
    TVornReportStyleDefault style;
    auto document = MakePagedDocument({false, true, true, false});
    drawer.PrepareForPrinter(*document, style, setup);
    drawer.Print(false, -1, -1, 1, false, false);

    QProcess info;
    // The page range makes pdfinfo list the size of every page. The sizes are in points, so A4 is
    // 595 x 842 and a landscape page has the two swapped.
    info.start(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), "1", "-l", "4", file});
    // This also fails when the tool cannot be started, so the test needs pdfinfo, and pdftotext
    // further down, on the machine.
    ASSERT_TRUE(info.waitForFinished(10000));
    const QString out = QString::fromUtf8(info.readAllStandardOutput());
    EXPECT_TRUE(out.contains(QRegularExpression("Pages:\\s+4"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QRegularExpression("Page    2 size:  842 x 595"))) << out.toStdString();
    // Page 4 follows two landscape pages, so this shows that the orientation is turned back within
    // the job.
    EXPECT_TRUE(out.contains(QRegularExpression("Page    4 size:  595 x 842"))) << out.toStdString();
    for (int page = 1; page <= 4; ++page) {
        QProcess text;
        text.start(QStringLiteral("pdftotext"),
                   {"-f", QString::number(page), "-l", QString::number(page), file, "-"});
        ASSERT_TRUE(text.waitForFinished(10000));
        const QString words = QString::fromUtf8(text.readAllStandardOutput());
        EXPECT_TRUE(words.contains(QStringLiteral("Page %1 of 4").arg(page))) << words.toStdString();
        EXPECT_TRUE(words.contains(QStringLiteral("Body %1").arg(page)));
    }
}
