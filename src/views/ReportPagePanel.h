#pragma once
// The scroll box of a report window that shows the first page of its screen report on a white panel,
// 20 pixels in from each side; and the main window's "&Copy" for a window that copies that page.

#include <QScrollArea>

#include <memory>

class QAction;
class TMetafile;
class TVornPanel;
class TVornReportDrawer;

class TReportPagePanel : public QScrollArea
{
public:
    explicit TReportPagePanel(QWidget* parent = nullptr);

    TVornPanel* GetPanel() const { return FPanel; }
    // Page 0 of the drawer's pages (none without a drawer or a page): the panel is sized to it and the
    // box shown, or the box hidden without one; then the panel repaints.
    void ShowFirstPage(const TVornReportDrawer* drawer);
    // The panel keeps its size and the box its visibility, but nothing is drawn until the next page.
    void ForgetPage();
    const std::shared_ptr<TMetafile>& GetPage() const { return FPage; }

    static constexpr int PageMargin = 20;

private:
    void Paint();

    TVornPanel* FPanel;
    std::shared_ptr<TMetafile> FPage;
};

// The main window's "&Copy" (the action named EditCopy1).
bool IsPageCopyAction(const QAction* action);
// "&Copy" is always enabled in such a window; false for any other action.
bool UpdatePageCopyAction(QAction* action);
// Copies the page (nothing without one) as CopyMetafileToClipboard does; false for any other action.
bool ExecutePageCopyAction(QAction* action, const TMetafile* page);
