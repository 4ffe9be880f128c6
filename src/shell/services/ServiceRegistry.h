#pragma once
// The one way the lower folders reach the modules above them (reports, views, server client, devices).
// Each service is an abstract class declared in one of the headers beside this one; src/app puts the
// real module in its slot at start-up, a test puts a fake there. An empty slot is a build or a test
// without that module: the caller takes its own failure path, or disables the command.

#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <typeindex>
#include <unordered_map>

class TServiceRegistry
{
public:
    TServiceRegistry() = default;
    TServiceRegistry(const TServiceRegistry&) = delete;
    TServiceRegistry& operator=(const TServiceRegistry&) = delete;

    // Puts the service in the slot of I, replacing what was there; null empties the slot. I is always
    // named (Register<IdmEPR>(module)): it is never deduced from the module's own class.
    template <class I> void Register(std::type_identity_t<std::shared_ptr<I>> service)
    {
        std::lock_guard lock(FMutex);
        auto& slot = FSlots[typeid(I)];
        slot.service = std::move(service);
        slot.make = nullptr;
    }

    // The service is made on the first Get and kept from then on.
    template <class I> void RegisterFactory(std::type_identity_t<std::function<std::shared_ptr<I>()>> make)
    {
        std::lock_guard lock(FMutex);
        auto& slot = FSlots[typeid(I)];
        slot.service.reset();
        slot.make = [make = std::move(make)]() -> std::shared_ptr<void> { return make(); };
    }

    template <class I> void Unregister()
    {
        std::lock_guard lock(FMutex);
        FSlots.erase(typeid(I));
    }

    // The service in the slot of I, null when the slot is empty. The registry keeps ownership.
    template <class I> I* Get() { return static_cast<I*>(GetShared(typeid(I)).get()); }
    template <class I> std::shared_ptr<I> GetShared()
    {
        return std::static_pointer_cast<I>(GetShared(typeid(I)));
    }
    template <class I> bool Has() const
    {
        std::lock_guard lock(FMutex);
        auto it = FSlots.find(typeid(I));
        return it != FSlots.end() && (it->second.service || it->second.make);
    }

    // Empties every slot (at exit, before the modules' libraries go).
    void Clear();

private:
    struct TSlot {
        std::shared_ptr<void> service;
        std::function<std::shared_ptr<void>()> make;
    };
    std::shared_ptr<void> GetShared(std::type_index type);

    mutable std::mutex FMutex;
    std::unordered_map<std::type_index, TSlot> FSlots;
};

// The program's registry.
TServiceRegistry& Services();

template <class I> I* GetService()
{
    return Services().Get<I>();
}

// Fills the slot of I for one scope and puts back what was there before (tests, or a run that lends a
// module for a while).
template <class I> class TScopedService
{
public:
    explicit TScopedService(std::type_identity_t<std::shared_ptr<I>> service)
        : FPrevious(Services().GetShared<I>())
    {
        Services().Register<I>(std::move(service));
    }
    ~TScopedService()
    {
        if (FPrevious)
            Services().Register<I>(std::move(FPrevious));
        else
            Services().Unregister<I>();
    }
    TScopedService(const TScopedService&) = delete;
    TScopedService& operator=(const TScopedService&) = delete;

private:
    std::shared_ptr<I> FPrevious;
};
