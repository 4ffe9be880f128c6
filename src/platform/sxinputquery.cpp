#include "sxinputquery.h"

namespace
{
TInputQueryPresenter& InputPresenter()
{
    static TInputQueryPresenter presenter;
    return presenter;
}

TColorDialogPresenter& ColourPresenter()
{
    static TColorDialogPresenter presenter;
    return presenter;
}
} // namespace

TInputQueryPresenter SetInputQueryPresenter(TInputQueryPresenter presenter)
{
    TInputQueryPresenter previous = std::move(InputPresenter());
    InputPresenter() = std::move(presenter);
    return previous;
}

bool InputQuery(const QString& caption, const QString& prompt, QString& value)
{
    if (!InputPresenter())
        return false;
    QString answer = value;
    if (!InputPresenter()(caption, prompt, answer))
        return false;
    value = answer;
    return true;
}

TColorDialogPresenter SetColorDialogPresenter(TColorDialogPresenter presenter)
{
    TColorDialogPresenter previous = std::move(ColourPresenter());
    ColourPresenter() = std::move(presenter);
    return previous;
}

bool ExecuteColorDialog(TColor& colour)
{
    if (!ColourPresenter())
        return false;
    TColor answer = colour;
    if (!ColourPresenter()(answer))
        return false;
    colour = answer;
    return true;
}
