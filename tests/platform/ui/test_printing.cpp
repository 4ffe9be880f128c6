/*
 * Runs print jobs through the recording, PDF file and printer targets and checks the pages they
 * produce. PrintPages drives all three in the same order: BeginDoc, drawing on the canvas, a new
 * page or a device reset between pages, then EndDoc. The recording target is judged by its log and
 * metafiles, the other two by reading their PDF back. Presenters and the file hook are shared by
 * the process, so the tests that set them put them back.
 */
#include "sxexceptions.h"
#include "sxmetafile.h"
#include "sxprinterui.h"
#include "sxprinting.h"
#include "sxsafefile.h"

#include "sxrendertools.h"

#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{
// Prints one page per text; a page whose text starts with "L" is landscape, changed by a device reset.
void PrintPages(TPrintTarget& target, const QStringList& texts)
{
    target.BeginDoc();
    for (int i = 0; i < texts.size(); ++i) {
        // BeginDoc has already opened the first page, so a new one is asked for from the second
        // text on. The first page therefore keeps the target's own orientation, even if its text
        // starts with "L".
        if (i > 0) {
            if (texts[i].startsWith('L') != texts[i - 1].startsWith('L'))
                target.ResetDeviceNewPage(texts[i].startsWith('L') ? TPrinterOrientation::poLandscape
                                                                   : TPrinterOrientation::poPortrait);
            else
                target.NewPage();
        }
        // Fetched again for each page, after any reset, so that drawing and resolution belong to
        // the current page.
        TCanvas& canvas = target.GetCanvas();
        canvas.Font() = MakeFont("Arial", 24, canvas.GetDpiY());
        // One resolution's worth of pixels is one inch, so the text starts an inch from the left
        // and top at any dpi.
        canvas.TextOut(canvas.GetDpiX(), canvas.GetDpiY(), texts[i]);
        canvas.Brush().setStyle(Qt::NoBrush);
        canvas.Rectangle(QRect(QPoint(0, 0), target.GetPaperSize()));
    }
    target.EndDoc();
}

QByteArray Contents(const QString& name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

TEST(PageSetup, MarginsBecomePixelsByTheDialogsUnits)
{
    TPageSetup setup;
    // Metric margins are in hundredths of a millimetre: 25 / 25.4 * 600 = 590.55, rounded to 591.
    EXPECT_EQ(setup.MarginPixels(2500, 600), 591); // 25 mm
    setup.Units = TMarginUnits::muInches;
    // Inch margins are in thousandths, so 1000 is one inch, or 300 pixels.
    EXPECT_EQ(setup.MarginPixels(1000, 300), 300);
    // A4 is 210 by 297 mm: 210 / 25.4 * 300 = 2480.3 and 297 / 25.4 * 300 = 3507.9.
    EXPECT_EQ(setup.PortraitPaperPixels(300), QSize(2480, 3508));
    setup.Paper = QPageSize(QPageSize::Letter);
    EXPECT_EQ(setup.PortraitPaperPixels(100), QSize(850, 1100));
}

TEST(PrintDialogs, GoThroughTheInstalledPresenters)
{
    TPrintChoices choices;
    TPageSetup setup;
    EXPECT_FALSE(ExecutePrintDialog(choices, setup)); // nobody to ask: Cancel
    EXPECT_FALSE(ExecutePageSetupDialog(setup));
    auto previous = SetPrintDialogPresenter([](TPrintChoices& c, TPageSetup& s) {
        c.PageRange = true;
        c.FromPage = 2;
        c.ToPage = c.MaxPage;
        s.Orientation = TPrinterOrientation::poLandscape;
        return true;
    });
    // Set before the dialog runs, because the presenter copies MaxPage into ToPage.
    choices.MaxPage = 5;
    EXPECT_TRUE(ExecutePrintDialog(choices, setup));
    EXPECT_EQ(choices.FromPage, 2);
    EXPECT_EQ(choices.ToPage, 5);
    EXPECT_EQ(setup.Orientation, TPrinterOrientation::poLandscape);
    SetPrintDialogPresenter(previous);

    // An accepted dialog doesn't guarantee a target: callers must be ready for null.
    EXPECT_EQ(CreatePrintTarget(choices, setup), nullptr); // no printer and no file
    QTemporaryDir dir;
    choices.OutputFileName = dir.filePath("out.pdf");
    auto target = CreatePrintTarget(choices, setup);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->GetOrientation(), TPrinterOrientation::poLandscape);
    EXPECT_EQ(target->GetPaperSize(), QSize(7016, 4961)); // A4 landscape at 600 dpi
}

TEST(RecordingPrintTarget, LogsJobsAndKeepsTheirPages)
{
    TRecordingPrintTarget::TOptions options;
    options.DeviceCollate = true;
    TRecordingPrintTarget target(options);
    target.SetTitle("Report");
    PrintPages(target, {"one", "Ltwo", "three"});
    // NewPage leaves no line in the log. Here both page changes switch orientation, so they appear
    // as resets within one job.
    EXPECT_EQ(target.GetLog(), (QStringList{"BeginDoc Report portrait", "ResetDevice landscape",
                                            "ResetDevice portrait", "EndDoc"}));
    ASSERT_EQ(target.GetPages().size(), 3u);
    EXPECT_EQ(target.GetPages()[1].Orientation, TPrinterOrientation::poLandscape);
    // Landscape puts the long side of A4 across: 297 mm at 300 dpi is 3508 pixels.
    EXPECT_EQ(target.GetPages()[1].Metafile->GetWidth(), 3508);
    EXPECT_EQ(target.GetPages()[2].Metafile->Texts(), QStringList{"three"});
    EXPECT_EQ(target.GetDeviceCollate(), std::optional<bool>(true));

    target.BeginDoc();
    target.GetCanvas().TextOut(0, 0, "dropped");
    target.Abort();
    EXPECT_FALSE(target.IsPrinting());
    // Abort drops the page of its own job and leaves the three from the finished one.
    EXPECT_EQ(target.GetPages().size(), 3u);
    EXPECT_EQ(target.GetLog().last(), "Abort");

    TRecordingPrintTarget::TOptions refusing;
    refusing.CanReset = false;
    TRecordingPrintTarget strict(refusing);
    strict.BeginDoc();
    // A device that can't reset raises, and a caller must then start a separate job for the other
    // orientation.
    EXPECT_THROW(strict.ResetDeviceNewPage(TPrinterOrientation::poLandscape), EInOutError);
}

TEST(PdfFilePrintTarget, WritesEveryJobIntoOneFileAndNeverLosesAnEarlierOne)
{
    QTemporaryDir dir;
    const QString name = ArtifactPath("pdf-target.pdf");
    // Removes the output of an earlier run, so the page count comes from this test alone.
    QFile::remove(name);
    TPdfFilePrintTarget target(name, TPageSetup(), 150);
    target.SetTitle("Two jobs");
    PrintPages(target, {"first", "second"});
    // Set between jobs: PrintPages resets from its second page on, and this job has one page. It
    // is added after the first two, as page 3.
    target.SetOrientation(TPrinterOrientation::poLandscape); // a second job, as when the printer cannot reset
    PrintPages(target, {"Lthird"});
    EXPECT_EQ(PdfInfo(name, "Pages"), "3");
    // A4 in points is 595 by 842, so a width of 595 means portrait and 842 landscape.
    EXPECT_TRUE(PdfInfo(name, "size", 1).startsWith("595")) << PdfInfo(name, "size", 1).toStdString();
    EXPECT_TRUE(PdfInfo(name, "size", 3).startsWith("842")) << PdfInfo(name, "size", 3).toStdString();
    EXPECT_TRUE(PdfText(name, 2).contains("second"));
    EXPECT_TRUE(PdfText(name, 3).contains("Lthird"));
    const QByteArray written = Contents(name);

    target.BeginDoc();
    target.GetCanvas().TextOut(0, 0, "aborted");
    target.Abort();
    // Compared byte by byte, so even a rewrite with the same pages would show.
    EXPECT_EQ(Contents(name), written);

    TSafeFileReplace::SetBeforeReplaceHook([] { throw EInOutError("disk gone"); });
    // The hook makes the replacement fail at the last step, after the fourth page has been drawn;
    // the file must still hold the earlier jobs.
    EXPECT_THROW(PrintPages(target, {"fourth"}), EInOutError);
    TSafeFileReplace::SetBeforeReplaceHook({});
    EXPECT_EQ(Contents(name), written);
}

TEST(PrinterPrintTarget, PrintsThePagesAskedForOnTheWholeSheet)
{
    const QString name = ArtifactPath("printer-target.pdf");
    QFile::remove(name);
    TPrintChoices choices;
    choices.OutputFileName = name;
    TPageSetup setup;
    TPrinterPrintTarget target(MakePrinter(choices, setup));
    EXPECT_EQ(target.GetPhysicalOffset(), QPoint(0, 0));
    EXPECT_EQ(target.GetDevice().DpiX, target.GetPrinter().resolution());
    const int dpi = target.GetDevice().DpiX;
    // 210 mm in inches times dpi, with a hundredth of an inch allowed for rounding by the printer.
    EXPECT_NEAR(target.GetPaperSize().width(), 210 / 25.4 * dpi, dpi / 100.0);
    target.SetTitle("Printed report");
    PrintPages(target, {"alpha", "beta", "Lgamma"});
    EXPECT_FALSE(target.IsPrinting());
    EXPECT_EQ(PdfInfo(name, "Pages"), "3");
    EXPECT_EQ(PdfInfo(name, "Title"), "Printed report");
    EXPECT_TRUE(PdfText(name, 2).contains("beta"));
    // Text is read per page, so this shows that "alpha" stayed on page 1.
    EXPECT_FALSE(PdfText(name, 2).contains("alpha"));
    EXPECT_TRUE(PdfInfo(name, "size", 3).startsWith("842")) << PdfInfo(name, "size", 3).toStdString();
    // The frame drawn round the sheet reaches its corner: full-page mode puts the origin there.
    const QImage first = PdfPageImage(name, 1, 50, "printer-target-1");
    ASSERT_FALSE(first.isNull());
    // Column 0 at half height lies on the frame's left side; a margin added by the printer would
    // leave it white.
    EXPECT_LT(qGray(first.pixel(0, first.height() / 2)), 128);
}
