#pragma once
// The equipment routes in a router of their own, signed in as a dispatcher on the test server,
// starting on the equipment list.
#include "app/routes.h"
#include "features/equipment/data/repositories/equipment_repository.h"
#include "features/equipment/presentation/pages/equipment_list_page.h"
#include "features/equipment_rentals/data/repositories/equipment_rental_repository.h"
#include "support/route_fixture.h"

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

// An equipment record made by the fixture's administrator: at the home yard unless extra says
// otherwise.
inline QJsonObject createEquipmentRecord(const QString &identifier, const QJsonObject &extra = {})
{
    QJsonObject body{{QStringLiteral("identifier"), identifier},
                     {QStringLiteral("name"), QString(QStringLiteral("Gerät ") + identifier)},
                     {QStringLiteral("category"), QStringLiteral("bagger")},
                     {QStringLiteral("status"), QStringLiteral("verfuegbar")},
                     {QStringLiteral("is_at_homebase"), true}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        body.insert(it.key(), it.value());
    return testsupport::TestServer::shared().createRecord(QStringLiteral("equipment"), body);
}
