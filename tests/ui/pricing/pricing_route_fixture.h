#pragma once
// The /pricing route in a router of its own, signed in as a dispatcher on the test server, with
// the price lists loaded.
#include "app/routes.h"
#include "core/router/router.h"
#include "core/router/router_view.h"
#include "core/state/service_registry.h"
#include "core/widgets/form/form.h"
#include "core/widgets/form/text_form_field.h"
#include "core/widgets/state_panel.h"
#include "features/articles/data/repositories/article_repository.h"
#include "features/pricing/data/repositories/pricing_repository.h"
#include "features/pricing/presentation/pages/pricing_list_page.h"
#include "support/signed_in_client.h"
#include "support/test_server.h"
#include "support/wait.h"

#include <QLineEdit>
#include <QMainWindow>
#include <QTest>
#include <memory>

struct PricingRoute {
    testsupport::SignedInClient user{QStringLiteral("dispatcher")};
    ServiceRegistry registry;
    std::unique_ptr<Router> router;
    QMainWindow window;

    PricingRoute()
    {
        pb::PbClient *client = user.client.get();
        registry.registerLazy<PricingRepository>(
            [client] { return std::make_shared<PricingRepository>(*client); });
        registry.registerLazy<ArticleRepository>(
            [client] { return std::make_shared<ArticleRepository>(*client); });
        RouterConfig config;
        config.initialLocation = QStringLiteral("/pricing");
        config.shellRoutes = {pricingRoute()};
        config.registry = &registry;
        router = std::make_unique<Router>(std::move(config));
        window.setCentralWidget(new RouterView(*router));
        window.resize(900, 900);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        EXPECT_TRUE(waitLoaded());
    }
    ~PricingRoute()
    {
        window.close();
        router.reset();
        QTest::qWait(50);
    }

    PricingListPage *listPage() const { return qobject_cast<PricingListPage *>(router->pages().value(0)); }
    bool waitLoaded() const
    {
        return testsupport::waitFor(
            [this] { return listPage() && listPage()->panel()->face() == StatePanel::Face::Content; });
    }
    template <class Page> Page *top() const { return qobject_cast<Page *>(router->topPage()); }
    template <class Page> Page *open(const QString &location, std::any payload = {})
    {
        router->push(location, std::move(payload));
        EXPECT_TRUE(testsupport::waitFor([this] { return top<Page>() != nullptr; }));
        return top<Page>();
    }
};

// The text field of a form.
inline QLineEdit *lineOf(Form *form, const QString &key)
{
    return static_cast<TextFormField *>(form->field(key))->lineEdit();
}

// The record as the server holds it.
inline QJsonObject stored(const QString &collection, const QString &id)
{
    return testsupport::TestServer::shared().getRecord(collection, id);
}
