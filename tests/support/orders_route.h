#pragma once
// The orders routes for fixtures whose page is pushed on top of them: over a blank start page,
// since the offer list would read every offer of the shared server.
#include "app/placeholder_page.h"
#include "app/routes.h"
#include "support/route_fixture.h"

namespace testsupport
{

inline RouteOptions ordersRouteOptions(const QString &role = QStringLiteral("dispatcher"),
                                       QUrl clientUrl = {})
{
    return RouteOptions{
        .initialLocation = QStringLiteral("/start"),
        .shellRoutes = {placeholderRoute(QStringLiteral("/start"), QStringLiteral("Start")), ordersRoute()},
        .role = role,
        .windowSize = {1280, 800},
        .clientUrl = std::move(clientUrl),
        .awaitList = false};
}

} // namespace testsupport
