#pragma once
// Answers message boxes, the message window with a link and the print dialogs for the tests, and
// records what they asked.

#include "messageandurl.h"
#include "sxinputquery.h"
#include "sxmessagebox.h"
#include "sxprinting.h"
#include "uYesNoCancelAll.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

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

// Answers the message window with a link (ShowMessageAndUrl) and records what it showed.
class TAnsweringMessageAndUrl
{
public:
    explicit TAnsweringMessageAndUrl(int answer = 1)
        : FPrevious(SetMessageAndUrlPresenter(
              [this](const QString& caption, const QString& text, const QString& link, bool showCancel) {
                  captions.append(caption);
                  texts.append(text);
                  links.append(link);
                  cancels.append(showCancel);
                  return this->answer;
              })),
          answer(answer)
    {
    }
    ~TAnsweringMessageAndUrl() { SetMessageAndUrlPresenter(std::move(FPrevious)); }

private:
    TMessageAndUrlPresenter FPrevious;

public:
    int answer;
    QStringList captions;
    QStringList texts;
    QStringList links;
    QList<bool> cancels;
};

// Answers the print and page-setup dialogs: each runs its change on the values and answers OK, unless
// told to cancel. Records "print" and "page setup" for each dialog shown.
class TAnsweringPrintDialogs
{
public:
    TAnsweringPrintDialogs()
        : FPreviousPrint(SetPrintDialogPresenter([this](TPrintChoices& choices, TPageSetup& setup) {
              shown.append(QStringLiteral("print"));
              asked.append(choices);
              if (onPrint)
                  onPrint(choices, setup);
              return printOK;
          })),
          FPreviousPageSetup(SetPageSetupPresenter([this](TPageSetup& setup) {
              shown.append(QStringLiteral("page setup"));
              if (onPageSetup)
                  onPageSetup(setup);
              return pageSetupOK;
          }))
    {
    }
    ~TAnsweringPrintDialogs()
    {
        SetPrintDialogPresenter(std::move(FPreviousPrint));
        SetPageSetupPresenter(std::move(FPreviousPageSetup));
    }

private:
    TPrintDialogPresenter FPreviousPrint;
    TPageSetupPresenter FPreviousPageSetup;

public:
    bool printOK = true;
    bool pageSetupOK = true;
    std::function<void(TPrintChoices&, TPageSetup&)> onPrint;
    std::function<void(TPageSetup&)> onPageSetup;
    QStringList shown;
    QList<TPrintChoices> asked; // as the print dialog was given them
};

// Answers the questions with to-all answers and records their texts.
class TAnsweringYesNoCancelAll
{
public:
    explicit TAnsweringYesNoCancelAll(int answer = ycaYes)
        : FPrevious(SetYesNoCancelAllPresenter([this](const TYesNoCancelAllQuestion& question) {
              questions << question.Text;
              return this->answer;
          })),
          answer(answer)
    {
    }
    ~TAnsweringYesNoCancelAll() { SetYesNoCancelAllPresenter(std::move(FPrevious)); }

private:
    TYesNoCancelAllPresenter FPrevious;

public:
    int answer;
    QStringList questions;
};

// Answers the input boxes in turn: each answer is the text typed before OK, or nothing for Cancel; with
// the answers used up every box is cancelled. Records the captions, prompts and preset values.
class TAnsweringInputQueries
{
public:
    explicit TAnsweringInputQueries(QList<std::optional<QString>> answers = {})
        : FPrevious(
              SetInputQueryPresenter([this](const QString& caption, const QString& prompt, QString& value) {
                  captions.append(caption);
                  prompts.append(prompt);
                  presets.append(value);
                  if (this->answers.isEmpty())
                      return false;
                  const std::optional<QString> next = this->answers.takeFirst();
                  if (next)
                      value = *next;
                  return next.has_value();
              })),
          answers(std::move(answers))
    {
    }
    ~TAnsweringInputQueries() { SetInputQueryPresenter(std::move(FPrevious)); }

private:
    TInputQueryPresenter FPrevious;

public:
    QList<std::optional<QString>> answers;
    QStringList captions;
    QStringList prompts;
    QStringList presets;
};

// Answers the colour dialog with a colour (OK), or cancels it without one; records the preset colours.
class TAnsweringColourDialog
{
public:
    explicit TAnsweringColourDialog(std::optional<TColor> answer = std::nullopt)
        : FPrevious(SetColorDialogPresenter([this](TColor& colour) {
              presets.append(colour);
              if (!this->answer)
                  return false;
              colour = *this->answer;
              return true;
          })),
          answer(answer)
    {
    }
    ~TAnsweringColourDialog() { SetColorDialogPresenter(std::move(FPrevious)); }

private:
    TColorDialogPresenter FPrevious;

public:
    std::optional<TColor> answer;
    QList<TColor> presets;
};
