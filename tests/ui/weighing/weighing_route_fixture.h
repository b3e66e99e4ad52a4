#pragma once
// The weighing routes in a router of their own, signed in as a dispatcher on the test server,
// starting on the overview "Waage".
#include "app/routes.h"
#include "features/pricing/data/repositories/pricing_repository.h"
#include "features/weighing/data/repositories/inventory_repository.h"
#include "features/weighing/data/repositories/weighing_repository.h"
#include "features/weighing/presentation/pages/weighing_page.h"
#include "support/route_fixture.h"

#include <QDir>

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
        const QString dir = qEnvironmentVariable("BRANTEL_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        const QSize before = window.size();
        for (const int width : {1280, 600}) {
            window.resize(width, 800);
            testsupport::settle();
            window.grab().save(dir + QStringLiteral("/weighing_%1_%2.png").arg(name).arg(width));
            if (dialog)
                dialog->grab().save(dir + QStringLiteral("/weighing_%1_dialog_%2.png").arg(name).arg(width));
        }
        window.resize(before);
        testsupport::settle();
    }
};
