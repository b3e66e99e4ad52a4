#pragma once
// What a tour stands on, created as the vehicle and site forms create them: for tests that need a
// vehicle or a site of a name and nothing more.
#include "features/shared/data/models/construction_site_model.h"
#include "features/vehicles/data/models/vehicle_model.h"
#include "test_server.h"

#include <QString>

namespace testsupport
{

// A vehicle of the type under the nickname; its id.
inline QString newVehicle(const QString &nickname, VehicleType type = VehicleType::abroller)
{
    VehicleFormValues vehicle;
    vehicle.type = type;
    vehicle.nickname = nickname;
    return idOf(TestServer::shared().createRecord(QStringLiteral("vehicles"), vehicleFormBody(vehicle)));
}

// A new site under the nickname in the status (its wire string), without client or address; its id.
inline QString newSite(const QString &nickname, const QString &status = QStringLiteral("geplant"))
{
    ConstructionSiteInput site;
    site.nickname = nickname;
    site.status = status;
    return idOf(TestServer::shared().createRecord(QStringLiteral("construction_sites"),
                                                  constructionSiteBody(site, true)));
}

} // namespace testsupport
