#pragma once
// The vehicle routes in a router of their own, signed in as a dispatcher on the test server,
// starting on the vehicle list.
#include "app/routes.h"
#include "features/pricing/data/repositories/pricing_repository.h"
#include "features/tours/data/repositories/tour_repository.h"
#include "features/vehicles/data/repositories/vehicle_repository.h"
#include "features/vehicles/presentation/pages/vehicle_list_page.h"
#include "support/route_fixture.h"
#include "support/seed.h"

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

// A vehicle made by the fixture's administrator as the form saves it: an Abroller without a driver.
inline VehicleModel createVehicleRecord(const QString &nickname)
{
    return testsupport::seed<VehicleModel>(testsupport::TestServer::shared(), QStringLiteral("vehicles"),
                                           vehicleFormBody({.nickname = nickname}));
}
