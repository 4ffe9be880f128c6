#pragma once
// The form cache: up to ten forms kept for reuse by exact class.

#include "CachedForms.h"

#include <QtGlobal>

#include <vector>

class TFormCache
{
public:
    static constexpr int Capacity = 10;

    TFormCache() = default;
    TFormCache(const TFormCache&) = delete;
    TFormCache& operator=(const TFormCache&) = delete;
    ~TFormCache();

    TCachedForm* GetForm(std::type_index formClass, const TCachedFormFactory& create);
    void ReleaseForm(TCachedForm* form);
    void FreeForm(TCachedForm* form);
    // Destroys every form, in use or not.
    void Clear();

    int GetCount() const { return int(FEntries.size()); }
    bool Contains(const TCachedForm* form) const;
    bool IsInUse(const TCachedForm* form) const;

private:
    struct TEntry {
        std::unique_ptr<TCachedForm> form;
        bool inUse = false;
        quint64 givenBack = 0; // 0 until first given back
    };
    std::vector<TEntry> FEntries;
    // Forms handed out while all entries were in use; destroyed when given back.
    std::vector<std::unique_ptr<TCachedForm>> FOutside;
    // Give-backs are ordered by a counter rather than the clock, so that two within one clock tick
    // still have an order.
    quint64 FClock = 0;
};

// The program's one cache (emptied before the application object goes).
TFormCache& FormCache();
