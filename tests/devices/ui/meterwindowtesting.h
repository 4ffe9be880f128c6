#pragma once
// What the meter windows' tests share: waiting on the event loop and the lines of a results list.

#include "brevo1meter/brevo1meterfixture.h"

#include <QPlainTextEdit>
#include <QStringList>

#include <functional>

namespace Brevo1Testing
{

inline bool WaitFor(const std::function<bool()>& condition, int ms = 5000)
{
    return TBrevo1MeterSimulator::WaitFor(condition, ms);
}

inline QStringList Lines(const QPlainTextEdit* memo)
{
    const QString text = memo->toPlainText();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

} // namespace Brevo1Testing
