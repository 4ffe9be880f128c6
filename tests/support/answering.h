#pragma once
// Answers message boxes for the tests and records what they asked.

#include "sxmessagebox.h"

#include <QString>
#include <QStringList>

#include <functional>

class TAnsweringBoxes
{
public:
    explicit TAnsweringBoxes(int answer = IDOK)
        : FPrevious(
              SetMessageBoxPresenter([this](const QString& caption, const QString& text, unsigned flags) {
                  captions.append(caption);
                  texts.append(text);
                  this->flags.append(flags);
                  if (onAsk)
                      onAsk();
                  return this->answer;
              })),
          answer(answer)
    {
    }
    ~TAnsweringBoxes() { SetMessageBoxPresenter(std::move(FPrevious)); }

private:
    TMessageBoxPresenter FPrevious;

public:
    int answer;
    std::function<void()> onAsk;
    QStringList captions;
    QStringList texts;
    QList<unsigned> flags;
};
