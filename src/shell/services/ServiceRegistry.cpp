#include "ServiceRegistry.h"

std::shared_ptr<void> TServiceRegistry::GetShared(std::type_index type)
{
    std::function<std::shared_ptr<void>()> make;
    {
        std::lock_guard lock(FMutex);
        auto it = FSlots.find(type);
        if (it == FSlots.end())
            return nullptr;
        if (it->second.service || !it->second.make)
            return it->second.service;
        make = it->second.make;
    }
    // Made outside the lock: a module's construction may look up other services.
    std::shared_ptr<void> made = make();
    std::lock_guard lock(FMutex);
    auto it = FSlots.find(type);
    if (it == FSlots.end())
        return made;
    if (!it->second.service) {
        it->second.service = made;
        it->second.make = nullptr;
    }
    return it->second.service;
}

void TServiceRegistry::Clear()
{
    std::unordered_map<std::type_index, TSlot> slots;
    {
        std::lock_guard lock(FMutex);
        slots.swap(FSlots);
    }
    // Destroyed outside the lock, as a module's destructor may reach the registry.
}

TServiceRegistry& Services()
{
    static TServiceRegistry registry;
    return registry;
}
