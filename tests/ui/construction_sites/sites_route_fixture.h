#pragma once
// The construction-site routes in a router of their own, signed in as a dispatcher on the test
// server, starting on the site list.
#include "app/routes.h"
#include "features/clients/data/repositories/client_repository.h"
#include "features/construction_sites/data/repositories/construction_site_repository.h"
#include "features/construction_sites/presentation/pages/construction_site_list_page.h"
#include "support/route_fixture.h"

struct SitesRoute
    : testsupport::RouteFixture<ConstructionSiteListPage, ConstructionSiteRepository, ClientRepository> {
    SitesRoute()
        : RouteFixture({.initialLocation = QStringLiteral("/construction-sites"),
                        .shellRoutes = {constructionSitesRoute(), clientsRoute()},
                        .awaitList = false})
    {
    }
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
