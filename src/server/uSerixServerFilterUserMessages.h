#pragma once
// A user-message processor that drops the messages whose title, text or link is on its lists and passes
// every other one on unchanged.

#include "uiusermessageprocessor.h"

#include <QStringList>

class TSerixServerFilterUserMessages : public TProcessUserMessagePassThrough
{
public:
    // Each list is a comma text (quoted items may hold commas); an empty text is an empty list.
    TSerixServerFilterUserMessages(const QString& titles, const QString& texts, const QString& links,
                                   IProcessUserMessagePtr next);

    void ProcessMessage(const QString& title, const QString& text, const QString& link) override;

private:
    QStringList FTitles;
    QStringList FTexts;
    QStringList FLinks;
};
