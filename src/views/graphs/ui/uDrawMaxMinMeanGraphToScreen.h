#pragma once
// The daily graph on a panel of a window, in a scroll area whose bar sets the first day shown. Each Show
// records the panel's picture afresh; the panel paints that picture, so repaints draw nothing new.

#include "processmessageinpopup.h"
#include "uDrawMaxMinMeanGraph.h"

#include <memory>

class QScrollArea;
class TMetafile;
class TMetafileCanvas;
class TVornPanel;

class TDrawMaxMinMeanGraphToScreen : public TDrawMaxMinMeanGraph
{
public:
    // Both borrowed; they must outlive the drawer. The device gives the resolution and the text metrics.
    TDrawMaxMinMeanGraphToScreen(TVornPanel* panel, QScrollArea* scrollBox,
                                 TReferenceDevice device = ScreenReferenceDevice());
    ~TDrawMaxMinMeanGraphToScreen() override;

    // Also makes the panel paint the picture, unless it paints something else already.
    void AfterConstruction() override;

    // True at once without a record. Otherwise recalculates (messages in a pop-up), clears the panel's
    // picture and, when the graph is valid and draw is asked, draws it all and answers true; else the
    // panel's height becomes 0 and the answer is false.
    virtual bool Show(const TSpirometryRecordReadOnly* record, const TCalculateSerix2bScore* score,
                      const QImage* watermark, Single scaleFactor, bool resize, bool draw, bool hideComplexes,
                      const TCalculateSerix2bScore* uninterpretedScore);
    // Show with the data last given, for a scroll step: no recalculation.
    virtual bool ShowWithData(const QImage* watermark, Single scaleFactor, bool resize, bool draw);
    // With resize, the panel takes the graph's height, or the scroll area's visible height when that is
    // more.
    virtual void DrawAll(bool resize, const QImage* watermark, Single scaleFactor);

    void GetAvailableSize() override;

    // What the panel shows; null before the first Show with a record.
    std::shared_ptr<const TMetafile> GetPicture() const { return FPicture; }
    // Plays the picture at the panel's origin.
    void PaintPanel(QPainter& painter) const;

private:
    void NewPicture();

    TVornPanel* FPanel;
    QScrollArea* FScrollBox;
    TReferenceDevice FDevice;
    TProcessMessageInPopup FPopup;
    std::shared_ptr<TMetafile> FPicture;
    std::unique_ptr<TMetafileCanvas> FPictureCanvas;
};
