#include "ufCRPreview.h"

#include "modalwindows.h"
#include "reporttestdocuments.h"
#include "services/ServiceRegistry.h"
#include "sxmetafile.h"
#include "sxprinting.h"
#include "uVornMDIChild.h"
#include "uVornMDIFrame.h"
#include "vornreportprinterdrawer.h"

#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace
{
class TStubFrame : public TVornMDIFrame
{
public:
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
        drawer.SetPrintTarget(&target);
        drawer.SetErrorSink([](const QString& m) { ADD_FAILURE() << m.toStdString(); });
    }
    void PrintPreview() override { PreviewReport(&drawer, document.get(), &style, false, false); }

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

        form->ZoomCombo->textActivated("25%");
        EXPECT_EQ(preview.GetZoomType(), TVornReportZoomType::cztPercentage);
        EXPECT_DOUBLE_EQ(preview.GetScale(), 0.25);
        // A4 at 300 dpi.
        EXPECT_EQ(preview.size(), QSize(preview.Chrome() + 620, preview.Chrome() + 877));

        form->ZoomCombo->textActivated("200%");
        EXPECT_GT(form->Previewer->verticalScrollBar()->maximum(), 0);
        form->Previewer->verticalScrollBar()->setValue(100);
        QTest::mouseClick(form->btnNext, Qt::LeftButton);
        EXPECT_EQ(preview.GetPageNumber(), 1);
        EXPECT_EQ(form->Previewer->verticalScrollBar()->value(), 0);

        form->resize(900, 700);
        QApplication::processEvents();
        form->ZoomCombo->textActivated("Whole Page");
        preview.SetPageNumber(0);
        const QImage grab = preview.grab().toImage();
        EXPECT_TRUE(grab.save(OutFile("preview-page1.png")));

        // Without a shadow the corners the shadow would take are the border's.
        QImage image(preview.size(), QImage::Format_RGB32);
        const int W = preview.width(), H = preview.height(), B = preview.BorderSize;
        for (int shadow : {4, 0}) {
            preview.ShadowSize = shadow;
            preview.ShadowColor = Qt::red;
            preview.BorderColor = Qt::blue;
            image.fill(Qt::green);
            QPainter painter(&image);
            preview.DrawPage(painter, 0, 0);
            painter.end();
            const bool shadowed = image.pixelColor(W - B - 2, H / 2) == QColor(Qt::red);
            EXPECT_EQ(shadowed, shadow > 0);
            EXPECT_EQ(image.pixelColor(1, 1), QColor(Qt::blue));
            EXPECT_EQ(image.pixelColor(W / 2, B + 3), QColor(Qt::white));
        }
        QTest::mouseClick(form->btnClose, Qt::LeftButton);
    });
    window->PrintPreview();
    EXPECT_TRUE(acted);
    window->CloseWithoutQuery();
    QApplication::processEvents();
}
