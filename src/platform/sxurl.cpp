/*
 * Accepts only http and https addresses with a host and passes them to a replaceable opener, or to
 * the desktop when none is set.
 */
#include "sxurl.h"

#include <QDesktopServices>

namespace
{
TUrlOpener& Opener()
{
    static TUrlOpener opener;
    return opener;
}
} // namespace

bool IsWebUrl(const QString& text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

bool OpenWebUrl(const QString& text)
{
    if (!IsWebUrl(text))
        return false;
    // Trimmed and parsed just as in IsWebUrl, so the address opened is the one that was checked.
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (Opener())
        return Opener()(url);
    return QDesktopServices::openUrl(url);
}

TUrlOpener SetUrlOpener(TUrlOpener opener)
{
    // Setting an empty opener brings the desktop's browser back.
    TUrlOpener previous = std::move(Opener());
    Opener() = std::move(opener);
    return previous;
}
