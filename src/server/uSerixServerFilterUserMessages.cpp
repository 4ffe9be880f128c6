/*
 * Splits three comma texts into lists once, at construction, then checks each message against them
 * and either drops it or leaves it to the base class to pass on.
 */
#include "uSerixServerFilterUserMessages.h"

#include "Strings.h"

namespace
{
QStringList CommaTextList(const QString& commaText)
{
    QStringList list;
    ParseCSVLine(commaText, list);
    return list;
}
} // namespace

TSerixServerFilterUserMessages::TSerixServerFilterUserMessages(const QString& titles, const QString& texts,
                                                               const QString& links,
                                                               IProcessUserMessagePtr next)
    : TProcessUserMessagePassThrough(std::move(next)), FTitles(CommaTextList(titles)),
      FTexts(CommaTextList(texts)), FLinks(CommaTextList(links))
{
}

void TSerixServerFilterUserMessages::ProcessMessage(const QString& title, const QString& text,
                                                    const QString& link)
{
    // One match is enough, but it must cover the whole string, case aside: an item "Error" drops
    // "ERROR" and lets "Error 5" through.
    if (FTitles.contains(title, Qt::CaseInsensitive) || FTexts.contains(text, Qt::CaseInsensitive) ||
        FLinks.contains(link, Qt::CaseInsensitive))
        return;
    TProcessUserMessagePassThrough::ProcessMessage(title, text, link);
}
