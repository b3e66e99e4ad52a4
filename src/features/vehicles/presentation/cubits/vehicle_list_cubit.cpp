/*
 * Runs the repository's calls and turns their outcome into list states; a successful delete is
 * followed by a fresh read if a list was asked for before.
 */
#include "features/vehicles/presentation/cubits/vehicle_list_cubit.h"

#include "core/utils/text_search.h"
#include "features/vehicles/data/repositories/vehicle_repository.h"

QList<VehicleModel> filterVehicles(const QList<VehicleModel> &vehicles, const QString &query)
{
    return keepMatching(vehicles, query, [](const VehicleModel &vehicle) {
        return QStringList{vehicle.nickname, vehicle.numberPlate};
    });
}

VehicleListCubit::VehicleListCubit(std::shared_ptr<VehicleRepository> repository)
    : Cubit<VehicleListState>(VehicleListInitial{}), m_repository(std::move(repository))
{
}

QCoro::Task<> VehicleListCubit::loadVehicles()
{
    // Set before the read starts, so a load that fails still counts as listed.
    m_listed = true;
    return guardedRun<VehicleListLoading, VehicleListLoaded, VehicleListError>(m_repository->getAll());
}

QCoro::Task<std::optional<QString>> VehicleListCubit::deleteVehicle(QString id)
{
    // Keeps the cubit alive across the awaits, even if the caller's pointer goes away meanwhile.
    const auto self = shared_from_this();
    const auto refusal = co_await attempt<VehicleListError>(m_repository->remove(std::move(id)));
    if (refusal)
        co_return refusal;
    if (m_listed)
        co_await loadVehicles();
    co_return std::nullopt;
}
