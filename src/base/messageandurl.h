#pragma once
// The modal window that shows a message with a clickable help link. The window itself belongs to the
// widget layer, which installs it; without it the message goes to a plain message box.

#include <QString>

#include <functional>

using TMessageAndUrlPresenter =
    std::function<int(const QString& caption, const QString& text, const QString& link, bool showCancel)>;

// Installs the window and returns the previous one.
TMessageAndUrlPresenter SetMessageAndUrlPresenter(TMessageAndUrlPresenter presenter);

// Shows the message and returns the window's modal result: 1 for OK, 2 for Cancel.
int ShowMessageAndUrl(const QString& caption, const QString& text, const QString& link, bool showCancel);
