/*
 * Copies or reads enabled state across a widget tree and ties a button to an action.
 */
#include "ComponentUtils.h"

#include <QAction>
#include <QPushButton>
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
    // The walk includes the control itself, and a null control counts as not enabled.
    for (const QWidget* w = control; w; w = w->parentWidget())
        if (w->testAttribute(Qt::WA_Disabled))
            return false;
    return control != nullptr;
}

QPushButton* ActionButton(QAction* action, QWidget* parent)
{
    auto* button = new QPushButton(action->text(), parent);
    button->setEnabled(action->isEnabled());
    // The button is the context object, so the connection ends when the button is destroyed.
    QObject::connect(action, &QAction::changed, button, [button, action] {
        button->setText(action->text());
        button->setEnabled(action->isEnabled());
    });
    QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
    return button;
}
