/*
 * Opens the two preview windows, the one for reports and the one for drawings on a page printer,
 * and works them by their buttons and zoom boxes. Both are modal, so each test hands its steps to
 * WhenOpen first; they run inside the call that shows the window and end by closing it or
 * printing. TPreviewingWindow supplies the report and builds it again on request, and its printed
 * pages are kept by a recording target. The page printer's output goes to a PDF whose text is read
 * back.
 */
#include "ufCRPreview.h"

#include "uPrintPreview.h"

#include "answering.h"
#include "modalwindows.h"
#include "reporttestdocuments.h"
#include "services/ServiceRegistry.h"
#include "sxmetafile.h"
#include "sxprinting.h"
#include "uVornMDIChild.h"
#include "uVornMDIFrame.h"
#include "vornreportprinterdrawer.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace
{
class TStubFrame : public TVornMDIFrame
{
public:
    // Held by the frame, so every request for a print dialog gets the same one.
    TPrintDialog dialog;
    TPrintDialog* GetPrintDialog() override { return &dialog; }
};

// A window whose report is three pages on the recording printer.
class TPreviewingWindow : public TVornMDIChild
{
public:
    explicit TPreviewingWindow(TVornMDIFrame* frame) : TVornMDIChild(frame)
    {
        SetCanPrint(true);
        // Printed pages go to the recording target instead of a printer, and an error reported by
        // the drawer fails the test.
        drawer.SetPrintTarget(&target);
        drawer.SetErrorSink([](const QString& m) { ADD_FAILURE() << m.toStdString(); });
    }
    void PrintPreview() override { PreviewReport(&drawer, document.get(), &style, reverse, false); }
    // Builds the report again as a four-page one.
    void BuildPrinterReport(TPageSetup&, TVornReportDocument*& built, IVornReportPrinterDrawer*&,
                            TVornReportStyle*&) override
    {
        ++rebuilds;
        // The assignment destroys the former document, so the caller must go on with the pointer
        // given back. The window keeps ownership; drawer and style are left as they were passed
        // in.
        document = MakePagedDocument(4);
        built = document.get();
    }
    bool reverse = false;
    int rebuilds = 0;

    // Declared before the drawer, which holds its address, so it is destroyed later.
    TRecordingPrintTarget target;
    TVornReportPrinterDrawer drawer;
    std::unique_ptr<TVornReportDocument> document = MakePagedDocument(3);
    TVornReportStyleDefault style;
};

QString OutFile(const char* name)
{
    return QStringLiteral(SX_BINARY_DIR "/tests/reports/") + name;
}
} // namespace

TEST(ReportPreview, OpensFromTheWindowAndShowsThePages)
{
    TStubFrame frame;
    TScopedService<IfCRPreview> slot(std::make_shared<TCRPreviewService>());
    auto* window = new TPreviewingWindow(&frame);
    // The checks run only if the preview opens. Without this flag a window that never appeared
    // would let the test pass.
    bool acted = false;
    WhenOpen<TfCRPreview>([&](TfCRPreview* form) {
        acted = true;
        EXPECT_EQ(form->windowTitle(), "Print Preview");
        EXPECT_TRUE(form->windowState() & Qt::WindowMaximized);
        EXPECT_EQ(form->ZoomCombo->count(), 11);
        EXPECT_EQ(form->ZoomCombo->currentText(), "Whole Page");
        EXPECT_EQ(form->btnClose->toolTip(), "Exit the preview");
        TVornReportPrintPreview& preview = *form->Previewer->GetPreview();
        ASSERT_EQ(preview.GetDrawer(), &window->drawer);
        EXPECT_EQ(preview.GetZoomType(), TVornReportZoomType::cztPage);

        // Pages count from 0 here and a number out of range is drawn to the nearest end: 99 gives
        // 2 of three pages, -5 gives 0.
        preview.SetPageNumber(99);
        EXPECT_EQ(preview.GetPageNumber(), 2);
        preview.SetPageNumber(-5);
        EXPECT_EQ(preview.GetPageNumber(), 0);
        QTest::mouseClick(form->btnLast, Qt::LeftButton);
        EXPECT_EQ(preview.GetPageNumber(), 2);
        QTest::mouseClick(form->btnNext, Qt::LeftButton);
        EXPECT_EQ(preview.GetPageNumber(), 2);
        QTest::mouseClick(form->btnFirst, Qt::LeftButton);
        EXPECT_EQ(preview.GetPageNumber(), 0);

        // The whole page fits the scroll box.
        const QSize client = form->Previewer->viewport()->size();
        EXPECT_LE(preview.width(), client.width());
        EXPECT_LE(preview.height(), client.height());

        // The signal is raised by hand, as if the user had picked the entry from the list.
        form->ZoomCombo->textActivated("25%");
        EXPECT_EQ(preview.GetZoomType(), TVornReportZoomType::cztPercentage);
        // A4 at 300 dpi is 2480 by 3508 pixels. A quarter of that is 620 by 877, to which the
        // preview adds its border and shadow.
        EXPECT_DOUBLE_EQ(preview.GetScale(), 0.25);
        // A4 at 300 dpi.
        EXPECT_EQ(preview.size(), QSize(preview.Chrome() + 620, preview.Chrome() + 877));

        form->ZoomCombo->textActivated("200%");
        EXPECT_GT(form->Previewer->verticalScrollBar()->maximum(), 0);
        // Scrolled down on purpose: a change of page must bring the view back to the top.
        form->Previewer->verticalScrollBar()->setValue(100);
        QTest::mouseClick(form->btnNext, Qt::LeftButton);
        EXPECT_EQ(preview.GetPageNumber(), 1);
        EXPECT_EQ(form->Previewer->verticalScrollBar()->value(), 0);

        form->resize(900, 700);
        // Lets the resize take effect before any size is read from the scroll box.
        QApplication::processEvents();
        form->ZoomCombo->textActivated("Whole Page");
        preview.SetPageNumber(0);
        // Narrower than the scroll box: centred across.
        const QSize box = form->Previewer->viewport()->size();
        EXPECT_LT(preview.width(), box.width());
        // The pixel of tolerance covers an odd remainder when the free width is halved.
        EXPECT_NEAR(preview.x(), (box.width() - preview.width()) / 2, 1);
        const QImage grab = preview.grab().toImage();
        EXPECT_TRUE(grab.save(OutFile("preview-page1.png")));

        // Without a shadow the corners the shadow would take are the border's.
        QImage image(preview.size(), QImage::Format_RGB32);
        const int W = preview.width(), H = preview.height(), B = preview.BorderSize;
        for (int shadow : {4, 0}) {
            preview.ShadowSize = shadow;
            preview.ShadowColor = Qt::red;
            preview.BorderColor = Qt::blue;
            // Green is used for no part of the page, so a spot left unpainted cannot pass for
            // border, shadow or paper.
            image.fill(Qt::green);
            QPainter painter(&image);
            preview.DrawPage(painter, 0, 0);
            // Ends the painting before the pixels are read from the image.
            painter.end();
            // Halfway down the right side, just inside the border's width: this spot is red only
            // while there is a shadow.
            const bool shadowed = image.pixelColor(W - B - 2, H / 2) == QColor(Qt::red);
            EXPECT_EQ(shadowed, shadow > 0);
            EXPECT_EQ(image.pixelColor(1, 1), QColor(Qt::blue));
            EXPECT_EQ(image.pixelColor(W / 2, B + 3), QColor(Qt::white));
        }
        QTest::mouseClick(form->btnClose, Qt::LeftButton);
    });
    // Returns only after the steps above have clicked the close button.
    window->PrintPreview();
    EXPECT_TRUE(acted);
    // The window is closed rather than deleted here, and the events are handled while the frame
    // still exists.
    window->CloseWithoutQuery();
    QApplication::processEvents();
}

TEST(ReportPreview, ThePagePrintersPreviewMovesWithinItsPagesAndPrintsCopies)
{
    const QString file = OutFile("page-printer.pdf");
    QFile::remove(file);
    auto* form = TVornForm::GetCachedInstance<TPrintPreviewFrm>();
    // The data sheet's drawing: three pages of a numbered line.
    const TPagePrinterDrawing drawing = [](QObject*, TPagePrinter& printer) {
        // The printer begins with a page of its own, so a new one is asked for only before sheets
        // 2 and 3.
        for (int n = 1; n <= 3; ++n) {
            if (n > 1)
                printer.NewPage();
            printer.GetCanvas().Font() = MakeFont("Arial", 12, printer.Dpi);
            printer.GetCanvas().TextOut(300, 300, QStringLiteral("Sheet %1").arg(n));
        }
    };
    // Stands in for the print dialog and accepts with pages 2 to 3, twice and collated. The
    // presenter is set for the whole program, so the former one is kept and put back afterwards.
    const TPrintDialogPresenter previous = SetPrintDialogPresenter([&](TPrintChoices& choices, TPageSetup&) {
        EXPECT_EQ(choices.MaxPage, 3);
        choices.Copies = 2;
        choices.Collate = true;
        choices.PageRange = true;
        choices.FromPage = 2;
        choices.ToPage = 3;
        choices.OutputFileName = file;
        return true;
    });
    WhenOpen<TPrintPreviewFrm>([&](TPrintPreviewFrm* window) {
        TPagePrinter& printer = *window->PagePrinter;
        EXPECT_EQ(printer.GetPageCount(), 3);
        // The page printer counts its pages from 1, unlike the report preview. At either end the
        // buttons leave the page where it is.
        EXPECT_EQ(printer.GetCurrentPage(), 1);
        EXPECT_EQ(window->ZoomCombo->currentText(), "Whole Page");
        QTest::mouseClick(window->btnPrevious, Qt::LeftButton);
        EXPECT_EQ(printer.GetCurrentPage(), 1);
        QTest::mouseClick(window->btnLast, Qt::LeftButton);
        EXPECT_EQ(printer.GetCurrentPage(), 3);
        QTest::mouseClick(window->btnNext, Qt::LeftButton);
        EXPECT_EQ(printer.GetCurrentPage(), 3);
        QTest::mouseClick(window->btnFirst, Qt::LeftButton);
        EXPECT_EQ(printer.GetCurrentPage(), 1);
        window->ZoomCombo->setCurrentText("50%");
        // Setting the text of a combo box does not raise this signal, which Qt keeps for the
        // user's own choice, so it is raised by hand.
        window->ZoomCombo->textActivated("50%");
        EXPECT_EQ(printer.GetZoomType(), TPagePrinterZoom::pzPercentage);
        QTest::mouseClick(window->btnPrint, Qt::LeftButton);
    });
    // Printing ends the preview with mrOK.
    EXPECT_EQ(form->ShowPreview(drawing, nullptr), mrOK);
    form->HideAndRelease();
    SetPrintDialogPresenter(previous);

    QProcess text;
    // The dash sends the extracted text to standard output instead of a file.
    text.start(QStringLiteral("pdftotext"), {file, "-"});
    ASSERT_TRUE(text.waitForFinished(10000));
    const QString words = QString::fromUtf8(text.readAllStandardOutput());
    // Two pages in two copies make four sheets.
    EXPECT_EQ(words.count(QRegularExpression("Sheet \\d")), 4) << words.toStdString();
    const QStringList order = [&] {
        QStringList found;
        QRegularExpressionMatchIterator it = QRegularExpression("Sheet (\\d)").globalMatch(words);
        while (it.hasNext())
            found << it.next().captured(1);
        return found;
    }();
    // Collated copies come out whole, one after the other; uncollated they would read 2, 2, 3, 3.
    EXPECT_EQ(order, QStringList({"2", "3", "2", "3"}));
}

TEST(ReportPreview, SetupRebuildsThroughTheWindowAndPrintPrintsTheChosenPages)
{
    TStubFrame frame;
    TScopedService<IfCRPreview> slot(std::make_shared<TCRPreviewService>());
    TAnsweringPrintDialogs dialogs;
    auto* window = new TPreviewingWindow(&frame);
    window->reverse = true;
    WhenOpen<TfCRPreview>([&](TfCRPreview* form) {
        TVornReportPrintPreview& preview = *form->Previewer->GetPreview();
        EXPECT_EQ(preview.GetDrawer()->GetPageCount(), 3);
        // A cancelled page setup changes nothing.
        dialogs.pageSetupOK = false;
        QTest::mouseClick(form->btnSetup, Qt::LeftButton);
        EXPECT_EQ(window->rebuilds, 0);
        dialogs.pageSetupOK = true;
        // The margin is in hundredths of a millimetre, so 1000 is 10 mm, and 10 / 25.4 * 300 gives
        // 118 dots.
        dialogs.onPageSetup = [](TPageSetup& setup) { setup.MarginLeft = 1000; };
        QTest::mouseClick(form->btnSetup, Qt::LeftButton);
        EXPECT_EQ(window->rebuilds, 1);
        EXPECT_EQ(window->drawer.MarginLeft, 118); // 10 mm at 300 dpi
        // The rebuilt document has four pages instead of three, so the count shows that the
        // preview took over the new one.
        EXPECT_EQ(preview.GetDrawer()->GetPageCount(), 4);

        dialogs.onPrint = [](TPrintChoices& choices, TPageSetup&) {
            EXPECT_EQ(choices.MaxPage, 4);
            choices.PageRange = true;
            choices.FromPage = 2;
            choices.ToPage = 3;
            choices.Copies = 2;
            choices.Collate = true;
        };
        QTest::mouseClick(form->btnPrint, Qt::LeftButton);
    });
    window->PrintPreview();
    // One rebuild came from the accepted page setup and the other followed with printing; the
    // cancelled setup added none.
    EXPECT_EQ(window->rebuilds, 2);
    QStringList sheets;
    for (const TPrintedPage& page : window->target.GetPages())
        sheets << BodyNumbers(page.Metafile->Texts());
    // Reversing applies inside each collated copy: pages 2 to 3 come out as 3, 2 and then again as
    // 3, 2.
    EXPECT_EQ(sheets, QStringList({"3", "2", "3", "2"}));
    window->CloseWithoutQuery();
    QApplication::processEvents();
}
