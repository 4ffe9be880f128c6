/*
 * Sends a message with a link to the installed presenter, or to a plain message box when none is
 * set.
 */
#include "messageandurl.h"

#include "sxmessagebox.h"

namespace
{
TMessageAndUrlPresenter& Presenter()
{
    // A local static is built on first use, so a presenter can be installed even during static
    // initialisation.
    static TMessageAndUrlPresenter presenter;
    return presenter;
}
} // namespace

TMessageAndUrlPresenter SetMessageAndUrlPresenter(TMessageAndUrlPresenter presenter)
{
    TMessageAndUrlPresenter previous = std::move(Presenter());
    Presenter() = std::move(presenter);
    return previous;
}

int ShowMessageAndUrl(const QString& caption, const QString& text, const QString& link, bool showCancel)
{
    if (Presenter())
        return Presenter()(caption, text, link, showCancel);
    const QString shown = link.isEmpty() ? text : text + QStringLiteral("\n\n") + link;
    const int answer = MessageBoxWithCaption(caption, shown, showCancel ? MB_OKCANCEL : MB_OK);
    // Any answer other than Cancel counts as OK.
    return answer == IDCANCEL ? 2 : 1;
}
