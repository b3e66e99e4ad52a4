#pragma once
// The client routes in a router of their own, signed in as a dispatcher, optionally through a
// recording proxy. Starts on the client list.
#include "app/routes.h"
#include "core/router/router.h"
#include "core/router/router_view.h"
#include "core/state/service_registry.h"
#include "core/widgets/notices.h"
#include "core/widgets/state_panel.h"
#include "features/clients/data/repositories/client_repository.h"
#include "features/clients/presentation/pages/client_detail_page.h"
#include "features/clients/presentation/pages/client_form_page.h"
#include "features/clients/presentation/pages/client_list_page.h"
#include "features/construction_sites/data/repositories/construction_site_repository.h"
#include "support/recording_proxy.h"
#include "support/signed_in_client.h"
#include "support/wait.h"

#include <QJsonDocument>
#include <QMainWindow>
#include <QTest>
#include <memory>

struct ClientsRoute {
    testsupport::TestServer &server;
    testsupport::RecordingProxy proxy;
    testsupport::SignedInClient user;
    ServiceRegistry registry;
    std::unique_ptr<Router> router;
    QMainWindow window;

    explicit ClientsRoute(testsupport::TestServer &on = testsupport::TestServer::shared())
        : server(on), proxy(QUrl(on.url())), user(QStringLiteral("dispatcher"), on, proxy.url())
    {
        pb::PbClient *client = user.client.get();
        registry.registerLazy<ClientRepository>([client] { return std::make_shared<ClientRepository>(*client); });
        registry.registerLazy<ConstructionSiteRepository>(
            [client] { return std::make_shared<ConstructionSiteRepository>(*client); });
        RouterConfig config;
        config.initialLocation = QStringLiteral("/clients");
        config.shellRoutes = {constructionSitesRoute(), clientsRoute()};
        config.registry = &registry;
        router = std::make_unique<Router>(std::move(config));
        window.setCentralWidget(new RouterView(*router));
        window.resize(1000, 800);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        EXPECT_TRUE(testsupport::waitFor(
            [this] { return listPage() && listPage()->panel()->face() == StatePanel::Face::Content; }, 20000));
    }
    ~ClientsRoute()
    {
        window.close();
        router.reset();
        QTest::qWait(50);
    }

    ClientListPage *listPage() const { return qobject_cast<ClientListPage *>(router->pages().value(0)); }
    ClientFormPage *formPage() const { return qobject_cast<ClientFormPage *>(router->topPage()); }
    ClientDetailPage *detailPage() const { return qobject_cast<ClientDetailPage *>(router->topPage()); }
    QString notice() { return Notices::currentText(&window); }

    // The bodies sent to create or change a client, oldest first.
    QList<QJsonObject> clientWrites() const
    {
        QList<QJsonObject> bodies;
        for (const auto &request : proxy.requests())
            if ((request.method == "POST" || request.method == "PATCH") &&
                request.path.startsWith("/api/collections/clients/records"))
                bodies.append(QJsonDocument::fromJson(request.body).object());
        return bodies;
    }
};

// The 36 keys every client save sends.
inline QStringList clientBodyKeys()
{
    QStringList keys{
        "name", "company_name", "is_company", "street", "house_number", "postal_code", "city", "ortsteil",
        "latitude", "longitude", "phone", "email", "fax", "website", "country", "bundesland",
        "regierungsbezirk", "kreis", "versandart", "price_group", "payment_method", "billing_cycle",
        "payment_term_days", "remuneration_method", "remuneration_term_days", "vat_id", "tax_number",
        "open_balance", "iban", "bic", "bank_name", "account_holder", "sepa_mandat", "sepa_mandat_reference",
        "sepa_mandat_date", "sepa_mandat_notes"};
    keys.sort();
    return keys;
}
