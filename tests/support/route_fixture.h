#pragma once
// One feature's routes in a router of their own inside a window, signed in as a fresh user of one
// role, with the feature's repositories registered. A feature's page fixture derives from it.
#include "core/router/router.h"
#include "core/router/router_view.h"
#include "core/state/serial_work.h"
#include "core/state/service_registry.h"
#include "core/widgets/notices.h"
#include "core/widgets/state_panel.h"
#include "support/signed_in_client.h"
#include "support/test_server.h"
#include "support/wait.h"

#include <QMainWindow>
#include <QSize>
#include <QTest>
#include <any>
#include <memory>

namespace testsupport
{

// True once no request of the client is in flight, no list is still making its models off the
// main thread, and what was queued has run: a request an action set off has come back and been
// handled, and one not sent by then never is.
inline bool waitIdle(const pb::PbClient &client)
{
    settle();
    const bool idle =
        waitFor([&client] { return client.pendingRequests() == 0 && SerialWork::inProgress() == 0; }, 15000);
    settle();
    return idle;
}

struct RouteOptions {
    QString initialLocation = {};
    QList<RouteDef> shellRoutes = {};
    QString role = QStringLiteral("dispatcher");
    QSize windowSize{1000, 800};
    // Where the client sends its requests (a recording proxy, say); the server's own when empty.
    QUrl clientUrl = {};
    // Whether the constructor waits until the first page shows its content.
    bool awaitList = true;
};

// ListPage: the list at the initial location, the page itself or inside it (it has panel());
// Repositories: what the pages resolve from the registry, each built over the signed-in client.
template <class ListPage, class... Repositories> struct RouteFixture {
    TestServer &server;
    SignedInClient user;
    ServiceRegistry registry;
    std::unique_ptr<Router> router;
    QMainWindow window;

    explicit RouteFixture(RouteOptions options, TestServer &on = TestServer::shared())
        : server(on), user(options.role, on, options.clientUrl)
    {
        pb::PbClient *client = user.client.get();
        (registry.registerLazy<Repositories>([client] { return std::make_shared<Repositories>(*client); }),
         ...);
        RouterConfig config;
        config.initialLocation = options.initialLocation;
        config.shellRoutes = std::move(options.shellRoutes);
        config.registry = &registry;
        router = std::make_unique<Router>(std::move(config));
        window.setCentralWidget(new RouterView(*router));
        window.resize(options.windowSize);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        if (options.awaitList) {
            EXPECT_TRUE(waitLoaded());
        }
    }
    ~RouteFixture()
    {
        window.close();
        router.reset();
        settle();
    }
    RouteFixture(const RouteFixture &) = delete;
    RouteFixture &operator=(const RouteFixture &) = delete;

    ListPage *listPage() const
    {
        QWidget *first = router->pages().value(0);
        if (auto *page = qobject_cast<ListPage *>(first))
            return page;
        return first ? first->findChild<ListPage *>() : nullptr;
    }
    bool waitLoaded() const
    {
        // an empty list is loaded too: on a fresh server a test may be the first to run
        if constexpr (!requires(ListPage * page) { page->panel(); })
            return listPage() != nullptr;
        else
            return waitFor(
                [this] {
                    if (!listPage())
                        return false;
                    const auto face = listPage()->panel()->face();
                    return face == StatePanel::Face::Content || face == StatePanel::Face::Empty;
                },
                20000);
    }
    template <class Page> Page *top() const { return qobject_cast<Page *>(router->topPage()); }
    template <class Page> Page *open(const QString &location, std::any payload = {})
    {
        router->push(location, std::move(payload));
        EXPECT_TRUE(waitFor([this] { return top<Page>() != nullptr; }));
        return top<Page>();
    }
    QString notice() { return Notices::currentText(&window); }
    bool waitIdle() const { return testsupport::waitIdle(*user.client); }
};

} // namespace testsupport
