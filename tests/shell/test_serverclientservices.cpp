/*
 * Checks what callers see of the records-server client through the service registry.
 * RunSerixServerCall needs the client's services in their slots, runs the given call and collects
 * its texts in the message store; when a service is missing it fails with one message instead. The
 * log-on state likewise comes from the ICurrentLoginInfo slot.
 */
#include "fakeserverclient.h"

#include "services/ServerClientServices.h"
#include "services/ServiceRegistry.h"
#include "uusermessagestoreinmemory.h"

#include <gtest/gtest.h>

namespace
{
// An empty info means that nobody is logged on.
struct TLoginInfo : ICurrentLoginInfo {
    std::optional<TSerixLoginInfo> info;
    std::optional<TSerixLoginInfo> Get() const override { return info; }
};

std::vector<QString> Triples(const TProcessUserMessagesStoreInMemory& store)
{
    std::vector<QString> triples;
    for (const auto& m : store.GetMessages())
        triples.push_back(m->GetTitle() + "|" + m->GetText() + "|" + m->GetLink());
    return triples;
}

// RunSerixServerCall receives this function and supplies the calls object, so the function itself
// never touches the registry.
ISerixServerProcessMessagePtr CheckOnline(ISerixServerCalls& calls)
{
    return calls.CallCheckServerOnline();
}
} // namespace

TEST(ServerClientServices, WithoutTheClientNobodyIsLoggedOnAndEveryCallFails)
{
    EXPECT_FALSE(IsLoggedOnToSerixServer());
    auto messages = std::make_shared<TProcessUserMessagesStoreInMemory>("calls");
    TSerixServerCallOutcome outcome = RunSerixServerCall(messages, CheckOnline, nullptr);
    EXPECT_FALSE(outcome.Succeeded);
    EXPECT_EQ(Triples(*messages),
              std::vector<QString>({"Records server|This build of Serix has no records-server client.|"}));
}

TEST(ServerClientServices, TheLogOnStateIsThePresenceOfTheLastLogOn)
{
    auto login = std::make_shared<TLoginInfo>();
    TScopedService<ICurrentLoginInfo> slot(login);
    EXPECT_FALSE(IsLoggedOnToSerixServer());
    login->info = TSerixLoginInfo{"s1", "u1", "doctor"};
    EXPECT_TRUE(IsLoggedOnToSerixServer());
}

TEST(ServerClientServices, ACallRunsThroughTheClientsSlots)
{
    TFakeServerClient server;
    // The answer plays the server: it adds one message and reports success, and both must reach
    // the caller.
    server.answer = [](IProcessUserMessage& processor) {
        processor.ProcessMessage("Serix Server Online", "hello", QString());
        return true;
    };
    auto messages = std::make_shared<TProcessUserMessagesStoreInMemory>("calls");
    TSerixServerCallOutcome outcome = RunSerixServerCall(
        messages, CheckOnline, nullptr, TSerixServerService::Authentication, TSerixServerFormat::SOAP);
    EXPECT_TRUE(outcome.Succeeded);
    EXPECT_EQ(server.calls, QStringList({"CheckServerOnline"}));
    EXPECT_EQ(Triples(*messages), std::vector<QString>({"Serix Server Online|hello|"}));

    // A call this build does not have.
    messages = std::make_shared<TProcessUserMessagesStoreInMemory>("calls");
    // It overrides nothing, so CallCheckServerOnline is the interface's own version, and the run
    // must end as it does without a client.
    struct TNoCalls : ISerixServerCalls {
    };
    {
        TScopedService<ISerixServerCalls> noCalls(std::make_shared<TNoCalls>());
        EXPECT_FALSE(RunSerixServerCall(messages, CheckOnline, nullptr).Succeeded);
    }
    EXPECT_EQ(Triples(*messages),
              std::vector<QString>({"Records server|This build of Serix has no records-server client.|"}));

    // One slot empty is a build without the client.
    Services().Unregister<ISerixServerServiceLocator>();
    messages = std::make_shared<TProcessUserMessagesStoreInMemory>("calls");
    EXPECT_FALSE(RunSerixServerCall(messages, CheckOnline, nullptr).Succeeded);
    // Still 1 from the first run: neither failing run reached the fake.
    EXPECT_EQ(server.calls.size(), 1);
    EXPECT_EQ(Triples(*messages).size(), 1u);
}
