/*
 * Keeps forms alive between uses and hands them out again by exact class. GetForm looks for a free
 * entry of the class; otherwise it makes a form and puts it in a new entry, in place of the free
 * entry given back longest ago, or in FOutside when all entries are busy. A form handed out comes
 * back through ReleaseForm, which keeps it if it has an entry, or FreeForm, which destroys it.
 */
#include "CachedForms.h"

#include "FormCaching.h"

#include <QCoreApplication>

#include <algorithm>

TCachedForm::TCachedForm(QWidget* parent) : QDialog(parent) {}

void TCachedForm::FormCreate()
{
    if (OnCreate)
        OnCreate(this);
}

void TCachedForm::accept()
{
    done(mrOK);
}

void TCachedForm::reject()
{
    // QDialog::reject would give 0, which is mrNone here, so the result is set to 2 explicitly.
    done(mrCancel);
}

TFormCache::~TFormCache()
{
    Clear();
}

void TFormCache::Clear()
{
    FEntries.clear();
    FOutside.clear();
}

TCachedForm* TFormCache::GetForm(std::type_index formClass, const TCachedFormFactory& create)
{
    const quint64 walkStart = ++FClock;
    TEntry* oldestFree = nullptr;
    for (TEntry& entry : FEntries) {
        if (entry.inUse)
            continue;
        if (std::type_index(typeid(*entry.form)) == formClass) {
            entry.inUse = true;
            try {
                entry.form->FormCreate();
            } catch (...) {
                // Without this, an entry whose handler throws would stay marked busy and not be
                // handed out again.
                entry.inUse = false;
                throw;
            }
            return entry.form.get();
        }
        // Stamps only grow, so of free entries stamped 4 and 7 the one stamped 4 is picked.
        if (entry.givenBack < walkStart && (!oldestFree || entry.givenBack < oldestFree->givenBack))
            oldestFree = &entry;
    }
    std::unique_ptr<TCachedForm> form = create();
    // Runs before the cache changes: if it throws, the new form is destroyed and no entry is lost.
    form->FormCreate();
    TCachedForm* result = form.get();
    if (int(FEntries.size()) < Capacity) {
        FEntries.push_back(TEntry{std::move(form), true, 0});
    } else if (oldestFree) {
        oldestFree->form = std::move(form);
        oldestFree->inUse = true;
        oldestFree->givenBack = 0;
    } else {
        FOutside.push_back(std::move(form));
    }
    return result;
}

void TFormCache::ReleaseForm(TCachedForm* form)
{
    for (TEntry& entry : FEntries) {
        if (entry.form.get() == form) {
            entry.inUse = false;
            entry.givenBack = ++FClock;
            return;
        }
    }
    FreeForm(form);
}

void TFormCache::FreeForm(TCachedForm* form)
{
    auto entry = std::find_if(FEntries.begin(), FEntries.end(),
                              [form](const TEntry& e) { return e.form.get() == form; });
    if (entry != FEntries.end()) {
        FEntries.erase(entry);
        return;
    }
    auto outside = std::find_if(FOutside.begin(), FOutside.end(),
                                [form](const std::unique_ptr<TCachedForm>& f) { return f.get() == form; });
    if (outside != FOutside.end()) {
        FOutside.erase(outside);
        return;
    }
    // A form the cache does not know is deleted here, so it must come from new; null does nothing.
    std::unique_ptr<TCachedForm> notCached(form);
}

bool TFormCache::Contains(const TCachedForm* form) const
{
    return std::any_of(FEntries.begin(), FEntries.end(),
                       [form](const TEntry& e) { return e.form.get() == form; });
}

bool TFormCache::IsInUse(const TCachedForm* form) const
{
    for (const TEntry& e : FEntries)
        if (e.form.get() == form)
            return e.inUse;
    return std::any_of(FOutside.begin(), FOutside.end(),
                       [form](const std::unique_ptr<TCachedForm>& f) { return f.get() == form; });
}

namespace
{
void ClearFormCache()
{
    FormCache().Clear();
}
} // namespace

TFormCache& FormCache()
{
    static TFormCache cache;
    static bool hooked = false;
    // Widgets must be gone before the application object, so the cache is emptied by a post
    // routine. A call made before the application exists leaves the hook to a later call.
    if (!hooked && QCoreApplication::instance()) {
        qAddPostRoutine(ClearFormCache);
        hooked = true;
    }
    return cache;
}

TCachedForm* GetCachedForm(std::type_index formClass, const TCachedFormFactory& create)
{
    return FormCache().GetForm(formClass, create);
}

void ReleaseCachedForm(TCachedForm* form)
{
    FormCache().ReleaseForm(form);
}

void FreeCachedForm(TCachedForm* form)
{
    FormCache().FreeForm(form);
}
