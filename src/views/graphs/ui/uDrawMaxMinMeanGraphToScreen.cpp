/*
 * Records a graph into a picture once and lets a panel replay it at each repaint. Show hands the
 * data to the base class and goes on to ShowWithData, which starts an empty picture of the panel's
 * size, fills the background and has DrawAll record the parts. FCanvas points into the object that
 * FPictureCanvas owns, so NewPicture replaces the two together. AfterConstruction is what ties
 * PaintPanel to the panel.
 */
#include "uDrawMaxMinMeanGraphToScreen.h"

#include "VornPanel.h"
#include "sxmetafile.h"

#include <QScrollArea>

#include <algorithm>

TDrawMaxMinMeanGraphToScreen::TDrawMaxMinMeanGraphToScreen(TVornPanel* panel, QScrollArea* scrollBox,
                                                           TReferenceDevice device)
    : TDrawMaxMinMeanGraph(nullptr), FPanel(panel), FScrollBox(scrollBox), FDevice(std::move(device))
{
}

TDrawMaxMinMeanGraphToScreen::~TDrawMaxMinMeanGraphToScreen()
{
    // FPictureCanvas is destroyed before the base destructor runs, so the pointer into it is
    // cleared here and the base class is not left with a dangling one.
    FCanvas = nullptr;
}

void TDrawMaxMinMeanGraphToScreen::AfterConstruction()
{
    TDrawMaxMinMeanGraph::AfterConstruction();
    NewPicture();
    if (FPanel && !FPanel->OnPaint)
        FPanel->OnPaint = [this](TVornPanel* sender) {
            if (QPainter* painter = sender->GetCanvas())
                PaintPanel(*painter);
        };
}

void TDrawMaxMinMeanGraphToScreen::NewPicture()
{
    const int width = FPanel ? FPanel->width() : 0;
    const int height = FPanel ? FPanel->height() : 0;
    // The old canvas goes before the picture it records into is replaced. A caller that still
    // holds the old picture from GetPicture keeps it alive through its shared pointer.
    FCanvas = nullptr;
    FPictureCanvas.reset();
    FPicture = std::make_shared<TMetafile>(width, height, FDevice.DpiX, FDevice.DpiY);
    FPictureCanvas = std::make_unique<TMetafileCanvas>(FPicture, FDevice);
    FCanvas = FPictureCanvas.get();
}

void TDrawMaxMinMeanGraphToScreen::PaintPanel(QPainter& painter) const
{
    if (FPicture && FPicture->GetWidth() > 0 && FPicture->GetHeight() > 0)
        FPicture->Play(painter, QRectF(0, 0, FPicture->GetWidth(), FPicture->GetHeight()));
}

bool TDrawMaxMinMeanGraphToScreen::Show(const TSpirometryRecordReadOnly* record,
                                        const TCalculateSerix2bScore* score, const QImage* watermark,
                                        Single scaleFactor, bool resize, bool draw, bool hideComplexes,
                                        const TCalculateSerix2bScore* uninterpretedScore)
{
    if (!record)
        return true;
    SetData(record, score, &FPopup, hideComplexes, uninterpretedScore);
    return ShowWithData(watermark, scaleFactor, resize, draw);
}

bool TDrawMaxMinMeanGraphToScreen::ShowWithData(const QImage* watermark, Single scaleFactor, bool resize,
                                                bool draw)
{
    if (!FRecord)
        return true;
    NewPicture();
    FillArea(FPicture->GetWidth(), FPicture->GetHeight());
    bool shown = false;
    if (FValid && draw) {
        DrawAll(resize, watermark, scaleFactor);
        shown = true;
    } else if (FPanel) {
        // With nothing drawn the panel collapses but keeps its width, which the next picture is
        // made with.
        FPanel->resize(FPanel->width(), 0);
    }
    if (FPanel)
        FPanel->update();
    return shown;
}

void TDrawMaxMinMeanGraphToScreen::DrawAll(bool resize, const QImage* watermark, Single scaleFactor)
{
    FWatermark = watermark;
    FScaleFactor = scaleFactor;
    PrepareMetrics();
    if (resize && FPanel) {
        // The larger of graph and visible area wins: a graph of 300 in an area of 420 gives 420, a
        // graph of 600 gives 600.
        int height = GetHeight();
        const int boxHeight = FScrollBox ? FScrollBox->viewport()->height() : 0;
        if (height < boxHeight)
            height = boxHeight;
        if (boxHeight < height && GetHeight() < height)
            height = GetHeight();
        FPanel->resize(FPanel->width(), height);
        // The picture was made at the panel's height before the resize, which is 0 after a call
        // that drew nothing, so it may have to grow before the plot is recorded.
        if (height > FPicture->GetHeight()) {
            // The taller panel shows the background below what was cleared before.
            FPicture->SetSize(FPicture->GetWidth(), height);
            FillArea(FPicture->GetWidth(), height);
        }
    }
    DrawPlot();
    DrawValueAxis();
    DrawDV();
    DrawTable();
    DrawLegend();
    DrawWatermark();
}

void TDrawMaxMinMeanGraphToScreen::GetAvailableSize()
{
    FAvailableWidth = FPanel ? FPanel->width() : 0;
    FAvailableHeight = FPanel ? FPanel->height() : 0;
}
