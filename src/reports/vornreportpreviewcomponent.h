#pragma once
// The preview of a printer page: the sheet scaled with its margins, an outline, a shadow and a border,
// in a scroll box that centres it while it is smaller.

#include <QColor>
#include <QPointer>
#include <QScrollArea>
#include <QWidget>

class TVornReportDrawer;
class TVornReportPage;

enum class TVornReportZoomType { cztPercentage, cztWidth, cztHeight, cztPage };

class TVornReportPrintPreview : public QWidget
{
    Q_OBJECT
public:
    explicit TVornReportPrintPreview(QWidget* parent = nullptr);

    // Borrowed; none shows nothing.
    void SetDrawer(TVornReportDrawer* drawer);
    TVornReportDrawer* GetDrawer() const { return FDrawer; }
    int GetPageNumber() const { return FPageNumber; }
    // Ignored without a drawer; clamped to the pages; a change scrolls back to the top left.
    void SetPageNumber(int value);
    int GetZoomPercent() const { return FZoomPercent; }
    // Zooms to the percentage.
    void SetZoomPercent(int value);
    TVornReportZoomType GetZoomType() const { return FZoomType; }
    void SetZoomType(TVornReportZoomType value);
    QAbstractScrollArea* GetScrollingWinControl() const { return FScrolling; }
    void SetScrollingWinControl(QAbstractScrollArea* control);
    double GetScale() const { return FScale; }

    QColor PaperColor = Qt::white;
    QColor BorderColor;
    int BorderSize = 20;
    QColor OutlineColor = Qt::black;
    int OutlineSize = 1;
    QColor ShadowColor;
    int ShadowSize = 4;

    // Border, outline and shadow across (the same down).
    int Chrome() const { return 2 * (BorderSize + OutlineSize) + ShadowSize; }
    // The page with its margins; 1 x 1 when the page number is out of range.
    QSize PageSize() const;
    void LayOut();
    // The page at the origin in the control's size; nothing without a page that has a picture.
    void DrawPage(QPainter& painter, int x, int y) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TVornReportPage* CurrentPage() const;
    int ClampedPage(int value) const;

    TVornReportDrawer* FDrawer = nullptr;
    QPointer<QAbstractScrollArea> FScrolling;
    int FZoomPercent = 25;
    TVornReportZoomType FZoomType = TVornReportZoomType::cztPage;
    int FPageNumber = 0;
    double FScale = 1;
};

// The scroll box of a preview control; the control lays itself out again on every resize.
class TCRPreview : public QScrollArea
{
    Q_OBJECT
public:
    explicit TCRPreview(QWidget* parent = nullptr);
    TVornReportPrintPreview* GetPreview() const { return FPreview; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    TVornReportPrintPreview* FPreview;
};
