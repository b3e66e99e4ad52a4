#pragma once
// The equipment routes in a router of their own, signed in as a dispatcher on the test server,
// starting on the equipment list.
#include "app/routes.h"
#include "features/equipment/data/repositories/equipment_repository.h"
#include "features/equipment/presentation/pages/equipment_list_page.h"
#include "features/equipment_rentals/data/repositories/equipment_rental_repository.h"
#include "support/route_fixture.h"
#include "support/seed.h"

struct EquipmentRoute
    : testsupport::RouteFixture<EquipmentListPage, EquipmentRepository, EquipmentRentalRepository> {
    explicit EquipmentRoute(QUrl clientUrl = {}, QSize windowSize = {1000, 800})
        : RouteFixture({.initialLocation = QStringLiteral("/equipment"),
                        .shellRoutes = {equipmentRoute()},
                        .windowSize = windowSize,
                        .clientUrl = std::move(clientUrl),
                        .awaitList = false})
    {
    }
};

// An equipment record made by the fixture's administrator as the form saves it: a digger at the
// home yard, named after its number, unless the values say otherwise.
inline EquipmentModel createEquipmentRecord(const QString &identifier, EquipmentFormValues values = {})
{
    values.identifier = identifier;
    if (values.name.isEmpty())
        values.name = QStringLiteral("Gerät ") + identifier;
    return testsupport::seed<EquipmentModel>(testsupport::TestServer::shared(), QStringLiteral("equipment"),
                                             equipmentFormBody(values));
}
