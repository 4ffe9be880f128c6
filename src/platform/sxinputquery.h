#pragma once
// The platform's input box and colour dialog. The widget layer installs the presenters that show them;
// tests install ones that answer at once. With no presenter nobody can answer, and both are cancelled.

#include "sxcolor.h"

#include <QString>

#include <functional>

// Shows the prompt with the value in an edit box; true on OK, with the value as the user left it.
using TInputQueryPresenter =
    std::function<bool(const QString& caption, const QString& prompt, QString& value)>;
// Installs a presenter and returns the previous one.
TInputQueryPresenter SetInputQueryPresenter(TInputQueryPresenter presenter);
// On Cancel the value stays as it was given.
bool InputQuery(const QString& caption, const QString& prompt, QString& value);
// The same with every typed character masked; it has its own presenter.
TInputQueryPresenter SetMaskedInputQueryPresenter(TInputQueryPresenter presenter);
bool MaskedInputQuery(const QString& caption, const QString& prompt, QString& value);

// Shows the colour dialog preset with the colour; true on OK, with the chosen colour.
using TColorDialogPresenter = std::function<bool(TColor& colour)>;
TColorDialogPresenter SetColorDialogPresenter(TColorDialogPresenter presenter);
// On Cancel the colour stays as it was given.
bool ExecuteColorDialog(TColor& colour);
