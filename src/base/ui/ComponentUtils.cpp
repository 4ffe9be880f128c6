#include "ComponentUtils.h"

#include <QWidget>

void PropagateEnabled(QWidget* control)
{
    if (!control)
        return;
    const bool enabled = !control->testAttribute(Qt::WA_Disabled);
    for (QWidget* child : control->findChildren<QWidget*>())
        child->setEnabled(enabled);
}

bool IsEffectivelyEnabled(const QWidget* control)
{
    for (const QWidget* w = control; w; w = w->parentWidget())
        if (w->testAttribute(Qt::WA_Disabled))
            return false;
    return control != nullptr;
}
