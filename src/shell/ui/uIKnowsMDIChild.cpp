/*
 * Splits each message of a calculation into separate lines of the caller's list, from which record
 * windows build their warning text.
 */
#include "uIKnowsMDIChild.h"

#include "sxstringlist.h"

TProcessMessageInStrings::TProcessMessageInStrings(TStringList& strings, QString prefix)
    : FStrings(strings), FPrefix(std::move(prefix))
{
}

void TProcessMessageInStrings::ProcessMessage(const QString& title, const QString& text, const QString& link)
{
    for (const QString* part : {&title, &text, &link})
        if (!part->isEmpty())
            FStrings.Add(FPrefix + *part);
}
