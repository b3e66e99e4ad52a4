#include "features/dashboard/presentation/cubits/dashboard_cubit.h"

#include "features/construction_sites/data/repositories/construction_site_repository.h"
#include "features/containers/data/repositories/container_repository.h"
#include "features/shared/presentation/stock_map.h"
#include "features/vehicles/data/repositories/vehicle_repository.h"

bool DashboardState::ended() const
{
    return vehicles.ended() && sites.ended() && containers.ended() && homebaseCount.ended();
}

bool DashboardState::anyLoading() const
{
    return vehicles.loading || sites.loading || containers.loading || homebaseCount.loading;
}

QList<const VehicleModel *> DashboardState::vehiclesWithLocation() const
{
    QList<const VehicleModel *> placed;
    if (vehicles.value)
        for (const auto &vehicle : *vehicles.value)
            if (vehicle.hasPosition())
                placed.append(&vehicle);
    return placed;
}

QList<const ConstructionSiteModel *> DashboardState::activeSites() const
{
    QList<const ConstructionSiteModel *> active;
    if (sites.value) {
        active.reserve(sites.value->size());
        for (const auto &site : *sites.value)
            if (site.status == ConstructionSiteStatus::aktiv)
                active.append(&site);
    }
    return active;
}

QHash<QString, int> DashboardState::containerCountsBySite() const
{
    return containers.value ? countBySite(*containers.value) : QHash<QString, int>{};
}

DashboardCubit::DashboardCubit(std::shared_ptr<VehicleRepository> vehicles,
                               std::shared_ptr<ConstructionSiteRepository> sites,
                               std::shared_ptr<ContainerRepository> containers)
    : m_vehicles(std::move(vehicles)), m_sites(std::move(sites)), m_containers(std::move(containers))
{
}

QCoro::Task<> DashboardCubit::loadDashboard()
{
    const auto self = shared_from_this(); // the page may close while we wait
    DashboardState next;
    next.vehicles.loading = next.sites.loading = next.containers.loading = next.homebaseCount.loading = true;
    setState(std::move(next));
    // Tasks start when made: the four requests are on their way before the first wait.
    auto vehicles = read(DashboardPart::vehicles);
    auto sites = read(DashboardPart::sites);
    auto containers = read(DashboardPart::containers);
    auto count = read(DashboardPart::homebaseCount);
    co_await vehicles;
    co_await sites;
    co_await containers;
    co_await count;
}

QCoro::Task<> DashboardCubit::retry(DashboardPart part)
{
    const auto self = shared_from_this();
    DashboardState next = state();
    switch (part) {
    case DashboardPart::vehicles:
        next.vehicles.loading = true;
        break;
    case DashboardPart::sites:
        next.sites.loading = true;
        break;
    case DashboardPart::containers:
        next.containers.loading = true;
        break;
    case DashboardPart::homebaseCount:
        next.homebaseCount.loading = true;
        break;
    }
    setState(std::move(next));
    co_await read(part);
}

QCoro::Task<> DashboardCubit::read(DashboardPart part)
{
    switch (part) {
    case DashboardPart::vehicles:
        return readInto(&DashboardState::vehicles, part, m_vehicles->getAll());
    case DashboardPart::sites:
        return readInto(&DashboardState::sites, part, m_sites->getActive());
    case DashboardPart::containers:
        return readInto(&DashboardState::containers, part, m_containers->getPlaces());
    case DashboardPart::homebaseCount:
        break;
    }
    return readInto(&DashboardState::homebaseCount, part, m_containers->getHomebaseCount());
}

template <class T>
QCoro::Task<> DashboardCubit::readInto(DashboardRead<T> DashboardState::*field, DashboardPart part,
                                       QCoro::Task<T> task)
{
    const auto self = shared_from_this();
    const auto index = std::size_t(part);
    const int generation = ++m_generation[index];
    DashboardRead<T> outcome;
    try {
        auto value = co_await task; // a local: a braced temporary would be freed twice
        outcome.value = std::move(value);
    } catch (const std::exception &error) {
        outcome.error = QString::fromUtf8(error.what());
        if (outcome.error.isEmpty())
            outcome.error = QStringLiteral("unbekannter Fehler"); // an empty text would read as still running
    }
    if (generation != m_generation[index])
        co_return; // a later read of the same part is on its way
    DashboardState next = state();
    next.*field = std::move(outcome);
    setState(std::move(next));
}
