/*
 * Checks the registry that hands out one service per interface type. A slot holds either a
 * finished object or a factory, which runs at the first Get. TScopedService fills a slot that
 * GetService reads and puts the former occupant back when it goes out of scope, so tests can nest
 * replacements.
 */
#include "services/ServiceRegistry.h"

#include <gtest/gtest.h>

namespace
{

class IGreeter
{
public:
    virtual ~IGreeter() = default;
    virtual QString Greet() const = 0;
};

class IOther
{
public:
    virtual ~IOther() = default;
};

class TGreeter : public IGreeter
{
public:
    explicit TGreeter(QString text) : FText(std::move(text)) {}
    QString Greet() const override { return FText; }

private:
    QString FText;
};

TEST(ServiceRegistry, SlotsAreKeyedByInterfaceAndEmptyUntilFilled)
{
    TServiceRegistry registry;
    EXPECT_EQ(registry.Get<IGreeter>(), nullptr);
    EXPECT_FALSE(registry.Has<IGreeter>());

    registry.Register<IGreeter>(std::make_shared<TGreeter>("first"));
    ASSERT_NE(registry.Get<IGreeter>(), nullptr);
    EXPECT_EQ(registry.Get<IGreeter>()->Greet(), "first");
    EXPECT_EQ(registry.Get<IOther>(), nullptr);

    // A second registration replaces the first; the caller need not unregister before it.
    registry.Register<IGreeter>(std::make_shared<TGreeter>("second"));
    EXPECT_EQ(registry.Get<IGreeter>()->Greet(), "second");

    registry.Unregister<IGreeter>();
    EXPECT_EQ(registry.Get<IGreeter>(), nullptr);
}

TEST(ServiceRegistry, FactoryMakesTheServiceOnFirstUseOnly)
{
    TServiceRegistry registry;
    int made = 0;
    registry.RegisterFactory<IGreeter>([&made] {
        ++made;
        return std::make_shared<TGreeter>("made");
    });
    // Has reports a service before the factory has run, so asking does not create one.
    EXPECT_TRUE(registry.Has<IGreeter>());
    EXPECT_EQ(made, 0);
    IGreeter* first = registry.Get<IGreeter>();
    IGreeter* second = registry.Get<IGreeter>();
    EXPECT_EQ(made, 1);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->Greet(), "made");

    registry.Clear();
    EXPECT_FALSE(registry.Has<IGreeter>());
}

TEST(ServiceRegistry, ScopedServiceRestoresThePreviousOccupant)
{
    EXPECT_EQ(GetService<IGreeter>(), nullptr);
    {
        TScopedService<IGreeter> outer(std::make_shared<TGreeter>("outer"));
        {
            TScopedService<IGreeter> inner(std::make_shared<TGreeter>("inner"));
            EXPECT_EQ(GetService<IGreeter>()->Greet(), "inner");
        }
        EXPECT_EQ(GetService<IGreeter>()->Greet(), "outer");
    }
    // The outer scope found an empty slot, so it leaves an empty one behind.
    EXPECT_EQ(GetService<IGreeter>(), nullptr);
}

} // namespace
