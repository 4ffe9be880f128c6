#pragma once
// A small page printer: a document of pages, each drawn on its own canvas, shown one at a time zoomed
// in a scroll box, and printed with copies, collation, a range of pages and to a file.

#include "sxmetafile.h"
#include "sxprinting.h"

#include <QScrollArea>

#include <memory>
#include <vector>

class TPagePrinterView;

enum class TPagePrinterZoom { pzPercentage, pzWidth, pzHeight, pzPage };

class TPagePrinter : public QScrollArea
{
    Q_OBJECT
public:
    explicit TPagePrinter(QWidget* parent = nullptr);
    ~TPagePrinter() override;

    // The paper and orientation of the pages and the resolution they are drawn at.
    TPageSetup Setup;
    int Dpi = 300;
    // The title of the print job.
    QString Title;

    // Print choices.
    int Copies = 1;
    bool Collate = false;
    bool PrintToFile = false;
    QString FileName;
    int FromPage = 1;
    int ToPage = 1;

    // Drops every page.
    void Clear();
    // Starts a document with its first page.
    void BeginDoc();
    void NewPage();
    void EndDoc();
    bool IsDrawing() const { return FDrawing; }
    // The canvas of the page being drawn.
    TCanvas& GetCanvas();
    QSize GetPageSizePixels() const;

    int GetPageCount() const { return static_cast<int>(FPages.size()); }
    const std::shared_ptr<TMetafile>& GetPage(int number) const
    {
        return FPages.at(static_cast<size_t>(number - 1));
    }
    // From 1; 0 without pages.
    int GetCurrentPage() const { return FCurrentPage; }
    // Clamped to the pages.
    void SetCurrentPage(int number);

    TPagePrinterZoom GetZoomType() const { return FZoom; }
    int GetZoomPercent() const { return FZoomPercent; }
    void SetZoomPercent(int percent);
    void SetZoomType(TPagePrinterZoom zoom);
    double GetScale() const { return FScale; }

    // Prints pages FromPage to ToPage on the printer of the choices (or into FileName); copies and
    // collation made here.
    void Print(const TPrintChoices& choices);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void LayOut();

    std::vector<std::shared_ptr<TMetafile>> FPages;
    std::unique_ptr<TMetafileCanvas> FCanvas;
    bool FDrawing = false;
    int FCurrentPage = 0;
    TPagePrinterZoom FZoom = TPagePrinterZoom::pzPage;
    int FZoomPercent = 100;
    double FScale = 1;
    TPagePrinterView* FView;
};
