/*
 * One process-wide presenter sits behind a function, and each cursor object copies it when built,
 * so its show and hide calls reach the same presenter even if another is installed meanwhile.
 */
#include "sxbusycursor.h"

#include <utility>

namespace
{
TBusyCursorPresenter& Presenter()
{
    static TBusyCursorPresenter presenter;
    return presenter;
}
} // namespace

TBusyCursorPresenter SetBusyCursorPresenter(TBusyCursorPresenter presenter)
{
    TBusyCursorPresenter previous = std::move(Presenter());
    Presenter() = std::move(presenter);
    return previous;
}

TBusyCursor::TBusyCursor() : FPresenter(Presenter())
{
    if (FPresenter)
        FPresenter(true);
}

TBusyCursor::~TBusyCursor()
{
    if (FPresenter)
        FPresenter(false);
}
