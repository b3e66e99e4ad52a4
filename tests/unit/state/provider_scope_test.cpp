// Lookup by type: the shared services of the registry (made at first lookup, then shared) and the
// page scopes in front of it.
#include "core/state/cubit.h"
#include "core/state/provider_scope.h"
#include "core/state/service_registry.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace
{

// Lookup goes by type, so each stub needs a type of its own. The pointers in the dependent stubs
// let a test compare whether two services got the same instance.
struct PbClientStub {
};
struct AuthRepositoryStub {
    std::shared_ptr<PbClientStub> client;
};
struct ClientRepositoryStub {
    std::shared_ptr<PbClientStub> client;
};
struct ProxyStub {
};
struct InvoiceClientsStub {
    std::shared_ptr<ProxyStub> proxy;
};
struct InvoiceDocumentsStub {
    std::shared_ptr<ProxyStub> proxy;
};

// Registers the stubs the way start-up registers its services, counting each maker's runs.
struct StartUp {
    ServiceRegistry registry;
    QHash<QString, int> made;

    StartUp()
    {
        // Made at once and captured by both repository makers. It is not registered itself, so the
        // registry never lists it.
        auto client = std::make_shared<PbClientStub>();
        // The makers hold this and run later, so a StartUp must stay where it was built.
        registry.registerLazy<AuthRepositoryStub>([this, client] {
            ++made[u"auth"_s];
            return std::make_shared<AuthRepositoryStub>(AuthRepositoryStub{client});
        });
        registry.registerLazy<ClientRepositoryStub>([this, client] {
            ++made[u"clients"_s];
            return std::make_shared<ClientRepositoryStub>(ClientRepositoryStub{client});
        });
        registry.registerLazy<ProxyStub>([this] {
            ++made[u"proxy"_s];
            return std::make_shared<ProxyStub>();
        });
        registry.registerLazy<InvoiceClientsStub>([this] {
            ++made[u"invoiceClients"_s];
            // Looks up the proxy while this service is still being made. If the proxy does not
            // exist yet, it is made and listed first.
            return std::make_shared<InvoiceClientsStub>(InvoiceClientsStub{registry.get<ProxyStub>()});
        });
        registry.registerLazy<InvoiceDocumentsStub>([this] {
            ++made[u"invoiceDocuments"_s];
            return std::make_shared<InvoiceDocumentsStub>(InvoiceDocumentsStub{registry.get<ProxyStub>()});
        });
    }
};

struct Count {
    int value = 0;
    bool operator==(const Count &) const = default;
};

class CounterCubit : public Cubit<Count>
{
public:
    // Builds on the current state, so on a closed cubit, which takes no state, the value stays as
    // it was.
    void increment() { setState(Count{state().value + 1}); }
};

// Has the same state type as CounterCubit, so only the cubit's own type can keep the two apart in
// a lookup.
class OtherCubit : public Cubit<Count>
{
};

// "ProxyStub" for "(anonymous namespace)::ProxyStub".
QList<QString> shortNames(const QList<QString> &names)
{
    // Section -1 is the piece after the last "::", and a name without one is kept whole. This
    // keeps the expected lists free of the namespace.
    QList<QString> result;
    for (const auto &name : names)
        result.append(name.section(u"::"_s, -1));
    return result;
}

// Gives the text of a logic_error, or a fixed sentence when nothing was thrown, which then fails
// the substring check with a readable message. An exception of another kind passes through and
// fails the test.
std::string messageOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const std::logic_error &error) {
        return error.what();
    }
    return "no exception";
}

} // namespace

TEST(ServiceRegistry, MakesEachServiceAtItsFirstLookupAndSharesIt)
{
    StartUp start;
    EXPECT_TRUE(start.registry.createdOrder().isEmpty()) << "registering makes nothing";
    EXPECT_EQ(shortNames(start.registry.registeredOrder()),
              (QList<QString>{u"AuthRepositoryStub"_s, u"ClientRepositoryStub"_s, u"ProxyStub"_s,
                              u"InvoiceClientsStub"_s, u"InvoiceDocumentsStub"_s}));

    const auto auth = start.registry.get<AuthRepositoryStub>();
    EXPECT_EQ(shortNames(start.registry.createdOrder()), QList<QString>{u"AuthRepositoryStub"_s});

    const auto clients = start.registry.get<ClientRepositoryStub>();
    // Compares pointers, so an equal copy would not pass. The counts below confirm that the second
    // lookups ran no maker.
    EXPECT_EQ(start.registry.get<ClientRepositoryStub>(), clients);
    EXPECT_EQ(start.registry.get<AuthRepositoryStub>(), auth);
    EXPECT_EQ(auth->client, clients->client) << "repositories share the one client";
    EXPECT_EQ(start.made.value(u"auth"_s), 1);
    EXPECT_EQ(start.made.value(u"clients"_s), 1);
    EXPECT_EQ(start.made.value(u"proxy"_s), 0) << "nobody asked for it";
}

TEST(ServiceRegistry, DependentsShareOneInstanceWhicheverComesFirst)
{
    struct Case {
        const char *name;
        // Brings one service to life before the common lookups, so each row starts the same small
        // graph from another end.
        std::function<void(ServiceRegistry &)> firstLookup;
    };
    const QList<Case> cases = {
        {"proxy first", [](ServiceRegistry &r) { r.get<ProxyStub>(); }},
        {"clients first", [](ServiceRegistry &r) { r.get<InvoiceClientsStub>(); }},
        {"documents first", [](ServiceRegistry &r) { r.get<InvoiceDocumentsStub>(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // New for each row, or the instances of the row before would hide the effect of the order.
        StartUp start;
        c.firstLookup(start.registry);
        const auto clients = start.registry.get<InvoiceClientsStub>();
        const auto documents = start.registry.get<InvoiceDocumentsStub>();
        EXPECT_EQ(clients->proxy, documents->proxy);
        EXPECT_EQ(clients->proxy, start.registry.get<ProxyStub>());
        EXPECT_EQ(start.made.value(u"proxy"_s), 1);
        // A service is listed once it is complete, so what it was made from comes before it.
        const auto order = shortNames(start.registry.createdOrder());
        // Proxy, clients and documents; the two repositories are not asked for. The count also
        // matters because indexOf gives -1 for a missing name, which would pass the comparisons
        // below.
        EXPECT_EQ(order.size(), 3);
        EXPECT_LT(order.indexOf(u"ProxyStub"_s), order.indexOf(u"InvoiceClientsStub"_s));
        EXPECT_LT(order.indexOf(u"ProxyStub"_s), order.indexOf(u"InvoiceDocumentsStub"_s));
    }
}

TEST(ServiceRegistry, ProgrammingErrorsNameTheType)
{
    ServiceRegistry registry;
    EXPECT_THAT(messageOf([&] { registry.get<ProxyStub>(); }),
                ::testing::AllOf(::testing::HasSubstr("ProxyStub"), ::testing::HasSubstr("not registered")));

    // The first registration succeeds; the second for the same type is refused with a message
    // naming it.
    registry.registerLazy<ProxyStub>([] { return std::make_shared<ProxyStub>(); });
    EXPECT_THAT(
        messageOf([&] { registry.registerLazy<ProxyStub>([] { return std::make_shared<ProxyStub>(); }); }),
        ::testing::HasSubstr("ProxyStub"));

    // This maker asks for the very service it is making. The registry has to notice that and
    // throw, or the lookups would nest without end.
    registry.registerLazy<InvoiceClientsStub>([&registry] {
        registry.get<InvoiceClientsStub>();
        return std::make_shared<InvoiceClientsStub>();
    });
    EXPECT_THAT(messageOf([&] { registry.get<InvoiceClientsStub>(); }),
                ::testing::AllOf(::testing::HasSubstr("InvoiceClientsStub"), ::testing::HasSubstr("itself")));

    // A maker that returns a null pointer counts as an error too, so a lookup does not hand out
    // null.
    registry.registerLazy<InvoiceDocumentsStub>([] { return std::shared_ptr<InvoiceDocumentsStub>(); });
    EXPECT_THAT(messageOf([&] { registry.get<InvoiceDocumentsStub>(); }),
                ::testing::HasSubstr("InvoiceDocumentsStub"));
}

TEST(ServiceRegistry, ResetForgetsRegistrationsAndInstances)
{
    StartUp start;
    // The pointer returned by get() is gone at the end of this statement, so only the registry's
    // own services still hold the proxy. That makes its expiry proof that reset() let go of them.
    const std::weak_ptr<ProxyStub> proxy = start.registry.get<InvoiceClientsStub>()->proxy;
    start.registry.reset();
    EXPECT_TRUE(proxy.expired());
    EXPECT_TRUE(start.registry.registeredOrder().isEmpty());
    EXPECT_TRUE(start.registry.createdOrder().isEmpty());
    EXPECT_FALSE(start.registry.contains<ProxyStub>());
}

TEST(ProviderScope, LooksInItselfThenItsParentsThenTheRegistry)
{
    StartUp start;
    int shellMade = 0;
    int pageMade = 0;
    int firstRuns = 0;

    // Only the outermost scope is given the registry. The page and the detail reach it through
    // their parents.
    ProviderScope shell(nullptr, &start.registry);
    shell.provide<CounterCubit>(
        [&shellMade] {
            ++shellMade;
            return std::make_shared<CounterCubit>();
        },
        [&firstRuns](CounterCubit &cubit) {
            // Runs once, on the cubit just made, so the value goes from 0 to 1 before the first
            // lookup returns.
            ++firstRuns;
            cubit.increment();
        });
    ProviderScope page(&shell);
    page.provide<OtherCubit>([&pageMade] {
        ++pageMade;
        return std::make_shared<OtherCubit>();
    });
    ProviderScope detail(&page);

    EXPECT_EQ(shellMade, 0) << "nothing is made before it is looked up";
    // Passes the detail and the page, which do not provide the type, and is made in the shell. The
    // shell keeps it, so lookups from all three scopes give the same cubit.
    const auto counter = detail.lookup<CounterCubit>();
    EXPECT_EQ(counter->state().value, 1) << "the first operation ran on the new cubit";
    EXPECT_EQ(page.lookup<CounterCubit>(), counter);
    EXPECT_EQ(shell.lookup<CounterCubit>(), counter);
    EXPECT_EQ(detail.lookup<OtherCubit>(), page.lookup<OtherCubit>());
    // No scope provides this type, so the search ends at the registry and gives its shared
    // instance.
    EXPECT_EQ(detail.lookup<ClientRepositoryStub>(), start.registry.get<ClientRepositoryStub>());
    EXPECT_EQ(shellMade, 1);
    EXPECT_EQ(pageMade, 1);
    EXPECT_EQ(firstRuns, 1);

    // The search only goes outwards. The shell does not have the type, and neither does the
    // registry behind it, so the lookup throws.
    EXPECT_THROW(shell.lookup<OtherCubit>(), std::logic_error) << "a parent does not see its children";
}

TEST(ProviderScope, ANearerScopeHidesTheSameTypeFurtherOut)
{
    ProviderScope outer;
    outer.provide<CounterCubit>([] { return std::make_shared<CounterCubit>(); });
    ProviderScope inner(&outer);
    inner.provide<CounterCubit>([] { return std::make_shared<CounterCubit>(); });
    // Each scope makes its own cubit, so the inner lookup must stop at the inner scope instead of
    // going on to its parent.
    EXPECT_NE(inner.lookup<CounterCubit>(), outer.lookup<CounterCubit>());
}

TEST(ProviderScope, ClosesTheCubitsItMadeWhenItGoes)
{
    // Declared outside the block to keep the cubit alive after its page, so that its closed state
    // can still be read.
    std::shared_ptr<CounterCubit> made;
    // Never handed to the page, so it must stay open although the page provides the same type.
    std::shared_ptr<OtherCubit> foreign = std::make_shared<OtherCubit>();
    {
        ProviderScope page;
        page.provide<CounterCubit>([] { return std::make_shared<CounterCubit>(); });
        page.provide<OtherCubit>([] { return std::make_shared<OtherCubit>(); }); // never looked up
        made = page.lookup<CounterCubit>();
        EXPECT_FALSE(made->isClosed());
    }
    EXPECT_TRUE(made->isClosed());
    // Would set 1 on an open cubit. The closed one drops it and the value stays 0.
    made->increment();
    EXPECT_EQ(made->state().value, 0);
    EXPECT_FALSE(foreign->isClosed());
}
