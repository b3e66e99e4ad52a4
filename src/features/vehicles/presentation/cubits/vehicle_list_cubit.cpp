#include "features/vehicles/presentation/cubits/vehicle_list_cubit.h"

#include "features/vehicles/data/repositories/vehicle_repository.h"

QList<VehicleModel> filterVehicles(const QList<VehicleModel> &vehicles, const QString &query)
{
    if (query.isEmpty())
        return vehicles;
    const QString needle = query.toLower();
    QList<VehicleModel> kept;
    for (const auto &vehicle : vehicles) {
        if (vehicle.nickname.toLower().contains(needle) || vehicle.numberPlate.toLower().contains(needle))
            kept.append(vehicle);
    }
    return kept;
}

VehicleListCubit::VehicleListCubit(std::shared_ptr<VehicleRepository> repository)
    : Cubit<VehicleListState>(VehicleListInitial{}), m_repository(std::move(repository))
{
}

QCoro::Task<> VehicleListCubit::loadVehicles()
{
    m_listed = true;
    return guardedRun<VehicleListLoading, VehicleListLoaded, VehicleListError>(m_repository->getAll());
}

QCoro::Task<std::optional<QString>> VehicleListCubit::deleteVehicle(QString id)
{
    const auto self = shared_from_this();
    const auto refusal = co_await attempt<VehicleListError>(m_repository->remove(std::move(id)));
    if (refusal)
        co_return refusal;
    if (m_listed)
        co_await loadVehicles();
    co_return std::nullopt;
}
