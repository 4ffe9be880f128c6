#pragma once
// Help pages and links in messages open only as web addresses.

#include <QString>
#include <QUrl>

#include <functional>

// An absolute http or https address with a host.
bool IsWebUrl(const QString& text);
// Opens the address when it is a web address; anything else is refused (false).
bool OpenWebUrl(const QString& text);

// Replaces what opens an address (the desktop's browser by default); returns the previous opener.
using TUrlOpener = std::function<bool(const QUrl&)>;
TUrlOpener SetUrlOpener(TUrlOpener opener);
