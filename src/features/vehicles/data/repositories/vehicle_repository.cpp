/*
 * Reads and writes the vehicles collection through the client held by the base class, turning the
 * records into models.
 */
#include "features/vehicles/data/repositories/vehicle_repository.h"

using namespace Qt::StringLiterals;

namespace
{
const QString vehiclesCollection = u"vehicles"_s;
}

QCoro::Task<QList<VehicleModel>> VehicleRepository::getAll() const
{
    pb::QueryOptions options;
    options.sort = u"nickname"_s;
    // These are the relations fromRecord looks for; without them the driver's name and the truck
    // configuration stay unset.
    options.expand = u"assigned_user,truck_configuration"_s;
    const auto records = co_await pb().collection(vehiclesCollection).getFullList(options);
    co_return pb::modelsOf<VehicleModel>(records);
}

QCoro::Task<QList<VehicleModel>> VehicleRepository::getTrucks() const
{
    pb::QueryOptions options;
    // The server filters by the stored type names, so this text must follow any change to them.
    options.filter = u"type = \"abroller\" || type = \"absetzer\""_s;
    options.sort = u"nickname"_s;
    const auto records = co_await pb().collection(vehiclesCollection).getFullList(options);
    co_return pb::modelsOf<VehicleModel>(records);
}

QCoro::Task<VehicleModel> VehicleRepository::create(QJsonObject body) const
{
    // Not a coroutine itself: the caller awaits the task of createModel directly.
    return createModel<VehicleModel>(vehiclesCollection, std::move(body));
}

QCoro::Task<VehicleModel> VehicleRepository::update(QString id, QJsonObject body) const
{
    return updateModel<VehicleModel>(vehiclesCollection, std::move(id), std::move(body));
}

QCoro::Task<> VehicleRepository::remove(QString id) const
{
    // As a coroutine parameter, id lives until the request has ended.
    co_await pb().collection(vehiclesCollection).remove(id);
}
