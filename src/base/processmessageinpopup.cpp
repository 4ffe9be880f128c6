/*
 * Hands each message straight to the message window, without queuing or storing any.
 */
#include "processmessageinpopup.h"

#include "messageandurl.h"
#include "sxmessagebox.h"

void TProcessMessageInPopup::ProcessMessage(const QString& title, const QString& text, const QString& link)
{
    ShowMessageAndUrl(title.isEmpty() ? ApplicationTitle() : title, text, link, false);
}
