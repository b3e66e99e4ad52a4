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

// A construction_sites record made by the fixture's administrator from the given values, on a
// plain address when they bring none.
inline QJsonObject createSiteRecord(const QString &nickname, ConstructionSiteInput values = {})
{
    values.nickname = nickname;
    if (values.street.isEmpty()) {
        values.street = QStringLiteral("Ringstraße");
        values.postalCode = QStringLiteral("04109");
        values.city = QStringLiteral("Leipzig");
    }
    return testsupport::TestServer::shared().createRecord(QStringLiteral("construction_sites"),
                                                          constructionSiteBody(values, true));
}
