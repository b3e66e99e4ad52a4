#pragma once
// The weighing routes in a router of their own, signed in as a dispatcher on the test server,
// starting on the overview "Waage".
#include "app/routes.h"
#include "features/pricing/data/repositories/pricing_repository.h"
#include "features/weighing/data/repositories/inventory_repository.h"
#include "features/weighing/data/repositories/weighing_repository.h"
#include "features/weighing/presentation/pages/weighing_page.h"
#include "support/route_fixture.h"
#include "support/screenshots.h"

struct WeighingRoute
    : testsupport::RouteFixture<WeighingPage, WeighingRepository, InventoryRepository, PricingRepository> {
    explicit WeighingRoute(QUrl clientUrl = {}, QString location = QStringLiteral("/weighing"))
        : RouteFixture({.initialLocation = std::move(location),
                        .shellRoutes = {weighingRoute()},
                        .clientUrl = std::move(clientUrl),
                        .awaitList = false})
    {
    }
    // With BRANTEL_SCREENSHOT_DIR set, keeps the window (and an open dialog) at 1280 and 600 px
    // wide as PNG files, to look at as the operator would.
    void shoot(const QString &name, QWidget *dialog = nullptr)
    {
        testsupport::shoot(window, QStringLiteral("weighing_") + name, dialog);
    }
};
