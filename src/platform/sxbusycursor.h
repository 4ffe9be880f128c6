#pragma once
// The hourglass over the program's windows while a long step runs. The widget layer installs how it is
// shown; a program without a screen installs nothing and shows nothing.

#include <functional>

// Shows the hourglass (true) or takes back the one it showed (false).
using TBusyCursorPresenter = std::function<void(bool busy)>;

// Installs a presenter and returns the previous one.
TBusyCursorPresenter SetBusyCursorPresenter(TBusyCursorPresenter presenter);

// The hourglass for the life of the object, when a presenter is installed.
class TBusyCursor
{
public:
    TBusyCursor();
    ~TBusyCursor();
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;

private:
    TBusyCursorPresenter FPresenter;
};
