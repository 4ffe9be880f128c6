/*
 * Each page change resolves the panels afresh by name, all of them before the first is touched, so
 * a bad name throws while the old page is still up. The others are then hidden and disabled, the
 * chosen one is shown, and OnPageChanged runs last, when GetPageIndex already gives the new value.
 */
#include "VornPageControl.h"

#include "ComponentUtils.h"
#include "sxexceptions.h"

#include <vector>

TVornPageControl::TVornPageControl(QWidget* owner) : QObject(owner), FOwner(owner) {}

void TVornPageControl::SetPanelsList(const QStringList& names)
{
    FPanelsList = names;
    FPageIndex = 0;
}

void TVornPageControl::SetPageIndex(int index)
{
    if (FPanelsList.isEmpty()) {
        FPageIndex = 0;
        return;
    }
    if (index < 0 || index >= FPanelsList.size())
        throw Exception(QStringLiteral("Page Index out of bounds: ") + QString::number(index));
    std::vector<QWidget*> panels;
    for (const QString& name : FPanelsList) {
        QWidget* panel = FOwner ? FOwner->findChild<QWidget*>(name) : nullptr;
        if (!panel)
            throw Exception(QStringLiteral("Invalid name for panel ot different owner: ") + name);
        panels.push_back(panel);
    }
    for (int i = 0; i < int(panels.size()); ++i) {
        QWidget* panel = panels[size_t(i)];
        if (i == index)
            continue;
        panel->setVisible(false);
        panel->setEnabled(false);
        PropagateEnabled(panel);
    }
    QWidget* chosen = panels[size_t(index)];
    chosen->raise();
    chosen->setEnabled(true);
    chosen->setVisible(true);
    PropagateEnabled(chosen);
    // Setting the current index again refreshes the panels but raises no event; this includes page
    // 0 right after SetPanelsList.
    if (index != FPageIndex) {
        FPageIndex = index;
        if (OnPageChanged)
            OnPageChanged(this);
    }
}
