/*
 * Holds two replaceable callables that the free functions forward to; setting empty ones detaches
 * them.
 */
#include "MainWindowHandOuts.h"

namespace
{
TMainHintHandler& Hint()
{
    // Built on first use, so even a call during static initialisation finds a constructed handler.
    static TMainHintHandler handler;
    return handler;
}
TMainProgressBarSource& Bars()
{
    static TMainProgressBarSource source;
    return source;
}
} // namespace

void SetMainWindowHandOuts(TMainHintHandler hint, TMainProgressBarSource progressBars)
{
    Hint() = std::move(hint);
    Bars() = std::move(progressBars);
}

void SetMainHint(const QString& text)
{
    if (Hint())
        Hint()(text);
}

TVornProgressBar* GetMainProgressBar()
{
    // Null without a source, so callers must check.
    return Bars() ? Bars()() : nullptr;
}
