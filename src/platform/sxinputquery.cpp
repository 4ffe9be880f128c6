/*
 * Keeps one replaceable callback for each of three dialogs and passes questions to it. A query
 * works on a copy of the caller's value and writes it back only when the callback returns true.
 * The callbacks are shared by the whole process without a lock, so installing and asking must not
 * overlap across threads.
 */
#include "sxinputquery.h"

namespace
{
// Built on first use, so a presenter can be installed even during static initialisation.
TInputQueryPresenter& InputPresenter()
{
    static TInputQueryPresenter presenter;
    return presenter;
}

TInputQueryPresenter& MaskedInputPresenter()
{
    static TInputQueryPresenter presenter;
    return presenter;
}

bool Ask(const TInputQueryPresenter& presenter, const QString& caption, const QString& prompt, QString& value)
{
    if (!presenter)
        return false;
    QString answer = value;
    if (!presenter(caption, prompt, answer))
        return false;
    value = answer;
    return true;
}

TColorDialogPresenter& ColourPresenter()
{
    static TColorDialogPresenter presenter;
    return presenter;
}
} // namespace

TInputQueryPresenter SetInputQueryPresenter(TInputQueryPresenter presenter)
{
    // The old presenter is moved out before the slot is overwritten, so the caller can put it back
    // later.
    TInputQueryPresenter previous = std::move(InputPresenter());
    InputPresenter() = std::move(presenter);
    return previous;
}

bool InputQuery(const QString& caption, const QString& prompt, QString& value)
{
    return Ask(InputPresenter(), caption, prompt, value);
}

TInputQueryPresenter SetMaskedInputQueryPresenter(TInputQueryPresenter presenter)
{
    TInputQueryPresenter previous = std::move(MaskedInputPresenter());
    MaskedInputPresenter() = std::move(presenter);
    return previous;
}

bool MaskedInputQuery(const QString& caption, const QString& prompt, QString& value)
{
    return Ask(MaskedInputPresenter(), caption, prompt, value);
}

TColorDialogPresenter SetColorDialogPresenter(TColorDialogPresenter presenter)
{
    TColorDialogPresenter previous = std::move(ColourPresenter());
    ColourPresenter() = std::move(presenter);
    return previous;
}

bool ExecuteColorDialog(TColor& colour)
{
    // Calling an empty std::function would throw, so a missing presenter counts as Cancel.
    if (!ColourPresenter())
        return false;
    TColor answer = colour;
    if (!ColourPresenter()(answer))
        return false;
    colour = answer;
    return true;
}
