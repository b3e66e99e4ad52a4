#pragma once
// The rental routes in a router of their own, signed in as a dispatcher on the test server,
// starting on the rental list.
#include "app/routes.h"
#include "features/clients/data/repositories/client_repository.h"
#include "features/construction_sites/data/repositories/construction_site_repository.h"
#include "features/equipment/data/repositories/equipment_repository.h"
#include "features/equipment_rentals/data/repositories/equipment_rental_repository.h"
#include "features/equipment_rentals/presentation/pages/equipment_rental_list_page.h"
#include "support/route_fixture.h"

struct RentalsRoute
    : testsupport::RouteFixture<EquipmentRentalListPage, EquipmentRentalRepository, EquipmentRepository,
                                ClientRepository, ConstructionSiteRepository> {
    explicit RentalsRoute(QUrl clientUrl = {}, QSize windowSize = {1000, 800})
        : RouteFixture({.initialLocation = QStringLiteral("/equipment-rentals"),
                        .shellRoutes = {equipmentRentalsRoute()},
                        .windowSize = windowSize,
                        .clientUrl = std::move(clientUrl),
                        .awaitList = false})
    {
    }
};
