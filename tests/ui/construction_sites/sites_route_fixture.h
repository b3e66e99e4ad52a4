#pragma once
// The construction-site routes in a router of their own, signed in as a dispatcher on the test
// server, starting on the site list.
#include "app/routes.h"
#include "core/router/router.h"
#include "core/router/router_view.h"
#include "core/state/service_registry.h"
#include "core/widgets/notices.h"
#include "features/clients/data/repositories/client_repository.h"
#include "features/construction_sites/data/repositories/construction_site_repository.h"
#include "support/signed_in_client.h"
#include "support/test_server.h"
#include "support/wait.h"

#include <QMainWindow>
#include <QTest>
#include <memory>

struct SitesRoute {
    testsupport::SignedInClient user{QStringLiteral("dispatcher")};
    ServiceRegistry registry;
    std::unique_ptr<Router> router;
    QMainWindow window;

    SitesRoute()
    {
        pb::PbClient *client = user.client.get();
        registry.registerLazy<ConstructionSiteRepository>(
            [client] { return std::make_shared<ConstructionSiteRepository>(*client); });
        registry.registerLazy<ClientRepository>([client] { return std::make_shared<ClientRepository>(*client); });
        RouterConfig config;
        config.initialLocation = QStringLiteral("/construction-sites");
        config.shellRoutes = {constructionSitesRoute(), clientsRoute()};
        config.registry = &registry;
        router = std::make_unique<Router>(std::move(config));
        window.setCentralWidget(new RouterView(*router));
        window.resize(1000, 800);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    ~SitesRoute()
    {
        window.close();
        router.reset();
        QTest::qWait(50);
    }

    template <class P> P *top() const { return qobject_cast<P *>(router->topPage()); }
    QString notice() { return Notices::currentText(&window); }
};

// A construction_sites record made by the fixture's administrator, with the given keys on top of
// a plain address.
inline QJsonObject createSiteRecord(const QString &nickname, const QJsonObject &extra = {})
{
    QJsonObject body{{QStringLiteral("nickname"), nickname},
                     {QStringLiteral("street"), QStringLiteral("Ringstraße")},
                     {QStringLiteral("postal_code"), QStringLiteral("04109")},
                     {QStringLiteral("city"), QStringLiteral("Leipzig")},
                     {QStringLiteral("status"), QStringLiteral("geplant")}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        body.insert(it.key(), it.value());
    return testsupport::TestServer::shared().createRecord(QStringLiteral("construction_sites"), body);
}
