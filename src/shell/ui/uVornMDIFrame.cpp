/*
 * Hosts child windows in a QMdiArea and works with two orders of them: the area's stacking order,
 * read topmost first to find the open children, and a first-seen order that next and previous step
 * through. A child is wrapped in a sub window that deletes itself on close, and an event filter
 * pulls that window back into view after its first show. Frames enter a shared list when
 * constructed and leave it when destroyed, which is how a default frame is found.
 */
#include "uVornMDIFrame.h"

#include "sxurl.h"
#include "uVornMDIChild.h"
#include "uvornform.h"

#include <QApplication>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTimer>

#include <algorithm>

namespace
{
// The list is a local static, so it is built at first use and does not depend on the order in
// which globals are initialised.
QList<QPointer<TVornMDIFrame>>& Frames()
{
    static QList<QPointer<TVornMDIFrame>> frames;
    return frames;
}
// The area places a new window where it overlaps the others least, even when that leaves part of it
// outside the area, out of reach. Once shown, such a window is moved back inside (and made smaller only
// when it is larger than the area), overlapping the others instead.
class TKeepInsideArea : public QObject
{
public:
    explicit TKeepInsideArea(QMdiSubWindow* window) : QObject(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only the first show counts: the filter takes itself off at once, so a window the user
        // later drags partly outside stays there.
        if (event->type() == QEvent::Show) {
            auto* window = static_cast<QMdiSubWindow*>(watched);
            window->removeEventFilter(this);
            // The zero timer lets the show finish before the geometry is read. The window is the
            // timer's context, so nothing runs if it is destroyed first.
            QTimer::singleShot(0, window, [window] { KeepInside(window); });
            // Deferred, because the object is still inside its own eventFilter call.
            deleteLater();
        }
        return false;
    }

private:
    static void KeepInside(QMdiSubWindow* window)
    {
        QMdiArea* area = window->mdiArea();
        if (!area || window->isMaximized() || window->isMinimized())
            return;
        const QRect inside = area->viewport()->rect();
        QRect geometry = window->geometry();
        // Size is cut before position, because std::clamp needs an upper bound that is not below
        // zero. In an area 800 wide, a window 500 wide at left 450 has the upper bound 300 and
        // moves to 300.
        geometry.setWidth(std::min(geometry.width(), inside.width()));
        geometry.setHeight(std::min(geometry.height(), inside.height()));
        geometry.moveLeft(std::clamp(geometry.left(), 0, inside.width() - geometry.width()));
        geometry.moveTop(std::clamp(geometry.top(), 0, inside.height() - geometry.height()));
        if (geometry != window->geometry())
            window->setGeometry(geometry);
    }
};
} // namespace

TVornMDIFrame::TVornMDIFrame(QWidget* parent) : TfIKnowsForm(parent), FMdiArea(new QMdiArea(this))
{
    FMdiArea->setObjectName(QStringLiteral("MDIClient"));
    setCentralWidget(FMdiArea);
    Frames().append(this);
}

// The override cursor belongs to the whole application, so a frame destroyed while busy has to
// give it back itself.
TVornMDIFrame::~TVornMDIFrame()
{
    Frames().removeAll(this);
    if (FBusy)
        QApplication::restoreOverrideCursor();
}

TVornMDIFrame* TVornMDIFrame::GetApplicationFrame()
{
    for (const QPointer<TVornMDIFrame>& frame : Frames())
        if (frame)
            return frame;
    return nullptr;
}

QMdiSubWindow* TVornMDIFrame::AddChildWindow(TVornMDIChild* child)
{
    auto* window = new QMdiSubWindow;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWidget(child);
    // Installed before the window is first shown, since the filter waits for that event; the
    // window owns the filter.
    window->installEventFilter(new TKeepInsideArea(window));
    FMdiArea->addSubWindow(window);
    // The window menu's Close keeps Ctrl+F4 only: Ctrl+W is the main window's Next Patient.
    if (QMenu* menu = window->systemMenu())
        for (QAction* action : menu->actions())
            if (action->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_W)))
                action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4));
    return window;
}

TVornMDIChild* TVornMDIFrame::GetActiveChild() const
{
    QMdiSubWindow* window = FMdiArea->currentSubWindow();
    return window ? qobject_cast<TVornMDIChild*>(window->widget()) : nullptr;
}

QList<TVornMDIChild*> TVornMDIFrame::GetOpenChildren() const
{
    // StackingOrder lists the bottom window first, hence the backward walk.
    QList<TVornMDIChild*> children;
    const QList<QMdiSubWindow*> windows = FMdiArea->subWindowList(QMdiArea::StackingOrder);
    for (auto it = windows.crbegin(); it != windows.crend(); ++it)
        if (auto* child = qobject_cast<TVornMDIChild*>((*it)->widget()); child && !child->IsClosing())
            children.append(child);
    return children;
}

QList<QMdiSubWindow*> TVornMDIFrame::GetChildWindowOrder()
{
    QList<QMdiSubWindow*> windows = FMdiArea->subWindowList(QMdiArea::StackingOrder);
    std::reverse(windows.begin(), windows.end());
    windows.erase(std::remove_if(windows.begin(), windows.end(),
                                 [](QMdiSubWindow* window) {
                                     auto* child = qobject_cast<TVornMDIChild*>(window->widget());
                                     return child && child->IsClosing();
                                 }),
                  windows.end());
    // FChildOrder keeps its sequence between calls; only vanished or closing windows leave it.
    // With A, B remembered, A closed and C new, the result is B, C, however they are stacked.
    std::erase_if(FChildOrder, [&windows](const QPointer<QMdiSubWindow>& window) {
        return !window || !windows.contains(window.data());
    });
    for (QMdiSubWindow* window : windows)
        if (std::find(FChildOrder.begin(), FChildOrder.end(), window) == FChildOrder.end())
            FChildOrder.emplace_back(window);
    QList<QMdiSubWindow*> order;
    for (const QPointer<QMdiSubWindow>& window : FChildOrder)
        order.append(window.data());
    return order;
}

void TVornMDIFrame::ShowChildAt(int step)
{
    const QList<QMdiSubWindow*> order = GetChildWindowOrder();
    if (order.isEmpty())
        return;
    const int count = int(order.size());
    const int active = int(order.indexOf(FMdiArea->currentSubWindow()));
    // Adding count keeps a backward step from going negative: with 3 windows and the first active,
    // (0 - 1 + 3) % 3 gives 2, the last. indexOf gives -1 when no listed window is current.
    int index;
    if (active < 0)
        index = step > 0 ? 0 : count - 1;
    else
        index = (active + step + count) % count;
    QMdiSubWindow* window = order[index];
    FMdiArea->setActiveSubWindow(window);
    window->raise();
}

void TVornMDIFrame::NextWindow()
{
    ShowChildAt(1);
}

void TVornMDIFrame::PreviousWindow()
{
    ShowChildAt(-1);
}

void TVornMDIFrame::BeginBusy()
{
    BeginBusyBracket(*this, FBusy);
}

void TVornMDIFrame::EndBusy()
{
    EndBusyBracket(*this, FBusy);
}

void TVornMDIFrame::HelpClick()
{
    ShowContextHelp();
}

void TVornMDIFrame::ShowContextHelp()
{
    ShowOwnHelp();
}

void TVornMDIFrame::ShowOwnHelp()
{
    if (!FHelpUrl.isEmpty())
        OpenWebUrl(FHelpUrl);
}

TPrintDialog* TVornMDIFrame::GetPrintDialog()
{
    return nullptr;
}

void TVornMDIFrame::BeforeCommand(QAction* action)
{
    for (TVornMDIChild* child : GetOpenChildren())
        child->BeforeCommand(action);
}

int TVornMDIFrame::UsableClientHeight() const
{
    return height();
}
