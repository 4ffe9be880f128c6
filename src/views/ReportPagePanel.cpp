/*
 * Shows one recorded report page on a white panel inside a scroll area, and handles the copy
 * action for windows with such a page. ShowFirstPage picks the page and sizes the panel; the
 * panel's paint callback then replays it.
 */
#include "ReportPagePanel.h"

#include "VornPanel.h"
#include "sxmetafile.h"
#include "uCopyMetafile.h"
#include "vornreportengine.h"

#include <QAction>
#include <QPainter>

TReportPagePanel::TReportPagePanel(QWidget* parent) : QScrollArea(parent), FPanel(new TVornPanel)
{
    setObjectName(QStringLiteral("sbGraph"));
    FPanel->setObjectName(QStringLiteral("pnlGraph"));
    FPanel->setAutoFillBackground(false);
    FPanel->setFrameShape(QFrame::Box);
    FPanel->setLineWidth(1);
    QPalette palette = FPanel->palette();
    palette.setColor(QPalette::Window, Qt::white);
    FPanel->setPalette(palette);
    FPanel->OnPaint = [this](TVornPanel*) { Paint(); };
    // The scroll area takes ownership of the panel, which was created without a parent.
    setWidget(FPanel);
}

void TReportPagePanel::ShowFirstPage(const TVornReportDrawer* drawer)
{
    // The shared pointer keeps the page alive even if the drawer drops it.
    FPage = drawer && drawer->GetPageCount() > 0 ? drawer->GetPage(0)->GetMetafile() : nullptr;
    if (FPage) {
        // Margins count on both sides: a 600 by 800 page gives a panel of 640 by 840.
        FPanel->setFixedSize(FPage->GetWidth() + 2 * PageMargin, FPage->GetHeight() + 2 * PageMargin);
        show();
    } else {
        hide();
    }
    FPanel->update();
}

void TReportPagePanel::ForgetPage()
{
    FPage.reset();
    FPanel->update();
}

void TReportPagePanel::Paint()
{
    QPainter* painter = FPanel->GetCanvas();
    if (!painter || !FPage)
        return;
    // Only the clipped area is cleared; an empty clip rectangle means the whole panel.
    painter->fillRect(painter->clipBoundingRect().isEmpty() ? FPanel->rect()
                                                            : painter->clipBoundingRect().toRect(),
                      Qt::white);
    // Keeps painter changes made by the replay from leaking out.
    painter->save();
    FPage->Play(*painter, QRectF(PageMargin, PageMargin, FPage->GetWidth(), FPage->GetHeight()));
    painter->restore();
}

bool IsPageCopyAction(const QAction* action)
{
    return action && action->objectName() == QLatin1String("EditCopy1");
}

bool UpdatePageCopyAction(QAction* action)
{
    if (!IsPageCopyAction(action))
        return false;
    action->setEnabled(true);
    return true;
}

bool ExecutePageCopyAction(QAction* action, const TMetafile* page)
{
    if (!IsPageCopyAction(action))
        return false;
    CopyMetafileToClipboard(page);
    return true;
}
