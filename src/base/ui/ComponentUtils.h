#pragma once
// Enabled state of controls and the controls inside them.

class QAction;
class QPushButton;
class QWidget;

// Gives every control inside the widget, at every depth, the widget's own enabled state.
void PropagateEnabled(QWidget* control);
// The control and each of its parents up to the top are enabled.
bool IsEffectivelyEnabled(const QWidget* control);

// A push button standing for an action: the action's caption and enabled state, and a click triggers it.
QPushButton* ActionButton(QAction* action, QWidget* parent);
