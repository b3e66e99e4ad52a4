#pragma once
// The vehicle routes in a router of their own, signed in as a dispatcher on the test server,
// starting on the vehicle list.
#include "app/routes.h"
#include "features/pricing/data/repositories/pricing_repository.h"
#include "features/tours/data/repositories/tour_repository.h"
#include "features/vehicles/data/repositories/vehicle_repository.h"
#include "features/vehicles/presentation/pages/vehicle_list_page.h"
#include "support/route_fixture.h"

struct VehiclesRoute
    : testsupport::RouteFixture<VehicleListPage, VehicleRepository, PricingRepository, TourRepository> {
    explicit VehiclesRoute(QSize windowSize = {1000, 800})
        : RouteFixture({.initialLocation = QStringLiteral("/vehicles"),
                        .shellRoutes = {vehiclesRoute()},
                        .windowSize = windowSize,
                        .awaitList = false})
    {
    }
};

// A vehicles record made by the fixture's administrator.
inline QJsonObject createVehicleRecord(const QString &nickname, const QJsonObject &extra = {})
{
    QJsonObject body{{QStringLiteral("nickname"), nickname},
                     {QStringLiteral("type"), QStringLiteral("abroller")}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        body.insert(it.key(), it.value());
    return testsupport::TestServer::shared().createRecord(QStringLiteral("vehicles"), body);
}
