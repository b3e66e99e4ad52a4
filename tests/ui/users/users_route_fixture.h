#pragma once
// The /users route in a router of its own, signed in as an administrator on the test server,
// with the user list loaded.
#include "app/routes.h"
#include "core/router/router.h"
#include "core/router/router_view.h"
#include "core/state/service_registry.h"
#include "core/widgets/state_panel.h"
#include "features/users/data/repositories/user_repository.h"
#include "features/users/presentation/pages/user_list_page.h"
#include "support/signed_in_client.h"
#include "support/wait.h"

#include <QMainWindow>
#include <QTest>
#include <memory>

struct UsersRoute {
    testsupport::SignedInClient admin{QStringLiteral("admin")};
    ServiceRegistry registry;
    std::unique_ptr<Router> router;
    QMainWindow window;

    UsersRoute()
    {
        pb::PbClient *client = admin.client.get();
        registry.registerLazy<UserRepository>([client] { return std::make_shared<UserRepository>(*client); });
        RouterConfig config;
        config.initialLocation = QStringLiteral("/users");
        config.shellRoutes = {usersRoute()};
        config.registry = &registry;
        router = std::make_unique<Router>(std::move(config));
        window.setCentralWidget(new RouterView(*router));
        window.resize(900, 700);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        EXPECT_TRUE(testsupport::waitFor(
            [this] { return listPage() && listPage()->panel()->face() == StatePanel::Face::Content; }));
    }
    ~UsersRoute()
    {
        window.close();
        router.reset();
        QTest::qWait(50);
    }

    UserListPage *listPage() const { return qobject_cast<UserListPage *>(router->pages().value(0)); }
};
