#pragma once
// Shared by the list tests: a listener that records the changes it is told, and the text of the
// exception a step raises.

#include "vornlists.h"

#include <QString>
#include <vector>

namespace ListTestSupport
{
struct TRecorder {
    std::vector<int> codes;
    void OnChange(TListChange change) { codes.push_back(change); }
};

template <class E, class F> QString MessageOf(F&& f)
{
    try {
        f();
    } catch (const E& e) {
        return e.ClassName() + QStringLiteral(": ") + e.Message();
    }
    return QStringLiteral("no exception");
}
} // namespace ListTestSupport
